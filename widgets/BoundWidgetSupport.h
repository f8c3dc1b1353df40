#pragma once
// Small pieces several bound widgets share: leaving the observer of their
// address, registering with the silence counter raised, finding the editor
// page a widget sits on, and reading a copy/paste stream handed to process().
#include "IMemAPI.h"

class QDataStream;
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

// The stream process() gets for copy and paste; null without data.
QDataStream* processStream(const Q_UINT8* rawData);

} // namespace NS_Widgets_tollan
