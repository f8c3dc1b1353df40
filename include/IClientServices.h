#pragma once
// The shell's client services, reached through IMemAPI::MAPI_cs: the main
// widget, the add-ons, and the editor windows found and opened by an add-on's
// class id and command number. Add-ons are built separately against this
// header, so the order of the operations is part of the interface. The later
// operations answer E_NOTIMPL unless an implementation has them, so a partial
// stand-in keeps working.
#include "IUnknown.h"

#include <functional>

class IGenericEditorPluginInterface;
class QDataStream;
class QMenu;
class QObject;
class QPoint;
class QRect;
class QString;
class QUuid;
class QWidget;

class IClientServices {
public:
    virtual HRESULT mainWidget(QWidget** out) = 0;
    virtual HRESULT addOnDirectory(IGenericEditorPluginInterface* addOn, QString* out) = 0;
    virtual HRESULT addOnByClassId(const QUuid& classId, IGenericEditorPluginInterface** out) = 0;
    // The window registered for (command, classId), or null in *out; 0 for a
    // command of at least 1 and a given out.
    virtual HRESULT editorWindow(const QUuid& classId, int command, QWidget** out) = 0;
    virtual HRESULT embedEditor(QWidget* editor, QWidget* parent, const QPoint& position, bool show) = 0;
    // Performs the add-on's command; 0 when a window came back in *out.
    virtual HRESULT openEditor(const QUuid& classId, int command, QWidget** out, const QRect* geometry,
                               bool inMainWindow) = 0;
    // Closes the window; null closes all of them and deletes the hidden ones.
    virtual HRESULT closeEditor(QWidget*) { return E_NOTIMPL; }
    // Reopens the windows kept by the last save (true) or those waiting (false).
    virtual HRESULT reopenEditors(bool) { return E_NOTIMPL; }
    // The shell's menu of that title, made if missing.
    virtual HRESULT menu(const QString&, QMenu**) { return E_NOTIMPL; }
    virtual HRESULT menuById(int, QMenu**) { return E_NOTIMPL; }
    virtual HRESULT activeEditor(QWidget**) { return E_NOTIMPL; }
    virtual HRESULT refreshMIDIPorts() { return E_NOTIMPL; }
    virtual HRESULT closeHostWindow() { return E_NOTIMPL; }
    virtual HRESULT showHelp(const QString&) { return E_NOTIMPL; }
    // The open windows, written into or read from the caller's stream.
    virtual HRESULT saveWorkspace(QDataStream&) { return E_NOTIMPL; }
    virtual HRESULT loadWorkspace(QDataStream&) { return E_NOTIMPL; }
    // Re-reads the port lists of every MIDI proxy without holding up the
    // caller's thread; done runs later on context's thread once every list is
    // in, and not at all when context is gone by then.
    virtual HRESULT refreshMIDIPortsThen(QObject*, std::function<void()>) { return E_NOTIMPL; }
    // The initialisation component that owns the services; null when none.
    virtual IUnknown* initialiser() { return nullptr; }
    // The first non-zero answer of the add-ons to the argument, or 0.
    virtual int queryAddOns(int) { return 0; }

protected:
    ~IClientServices() = default;
};
