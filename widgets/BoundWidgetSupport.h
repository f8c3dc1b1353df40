#pragma once
// Small pieces several bound widgets share: leaving the observer of their
// address, registering with the silence counter raised, finding the editor
// page a widget sits on, and reading a copy/paste stream handed to process().
// The linked parameters of a widget (its "undoNamedAddressList" property) are
// kept by TUndoAddressList (widgets/UndoAddressList.h), shared by all widgets.
#include "IMemAPI.h"

#include <QList>

class QDataStream;
class QLoggingCategory;
class CSimpleNotifier_tollan;
class QWidget;
class TMemProxy_tollan;

namespace NS_Widgets_tollan {

// The dynamic property that marks a widget as an editor page, until pages
// are recognised by their page interface.
inline constexpr char kEditorPageProperty[] = "tollanEditorPage";

// Unregisters the proxy's current address when it has one and a memory,
// whether or not it counts as connected (some widgets register without
// that flag), and clears connected.
void leaveObserver(TMemProxy_tollan& proxy);

// Registers the proxy under its current address when it has one and a
// memory, with its silence counter raised for the call.
void registerSilenced(TMemProxy_tollan& proxy);

// The nearest of widget and its ancestors that is an editor page; null when
// there is none.
QWidget* nearestEditorPage(QWidget* widget);

// Registers observer under the address of every ready notifier whose key is not in
// keys yet, and adds those keys: a widget over several parameters observes each once.
void registerNotifierKeys(TMemProxy_tollan& observer, const QList<CSimpleNotifier_tollan*>& notifiers,
                          QList<UINT32>& keys);
// Unregisters observer from every key of keys, empties keys and clears connected.
void unregisterKeys(TMemProxy_tollan& observer, QList<UINT32>& keys);
// The stream process() gets for copy and paste; null without data.
QDataStream* processStream(const Q_UINT8* rawData);
// The value a widget shows after process() of the given kind, from its current
// value: a reset gives the default, the alternative reset the alternative default
// (the default when there is none), a paste the record's value when its parameter is
// identical to the widget's (else the current value); a copy writes the current
// value's record and hands its stream out through copied, for linked records.
int operationValue(TMemProxy_tollan& proxy, const Q_UINT8* rawData, int operation, int current,
                   const QLoggingCategory& log, QDataStream** copied = nullptr);

} // namespace NS_Widgets_tollan
