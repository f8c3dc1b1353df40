#pragma once
// The shell's client services, reached through IMemAPI::MAPI_cs: the main
// widget, the add-ons, and the editor windows found and opened by an add-on's
// class id and command number. Add-ons are built separately against this
// header, so the order of the operations is part of the interface; only the
// leading operations are declared so far, later ones go after them.
#include "IUnknown.h"

class IGenericEditorPluginInterface;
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

protected:
    ~IClientServices() = default;
};
