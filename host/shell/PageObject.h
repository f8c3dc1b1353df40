#pragma once
// What the property page and the marshalled records need of the object the host
// hands the page with SetObjects (the initialisation component): its busy flag,
// the parameter memory, the user-interface server, the editor widget and the
// add-on menus. The page finds it by casting the handed object; any other kind
// of object is treated as none.
#include "IUnknown.h"

class IMemAPI;
class QWidget;
class CUserInterfaceServer_tollan;

class IPageObject_tollan {
public:
    // Set while one of the page's operations, or the server's reopening of the
    // editor windows, runs on the user-interface thread.
    virtual bool pageBusy() const = 0;
    virtual void setPageBusy(bool busy) = 0;
    // Null until the host connected the editor. Not counted for the caller.
    virtual IMemAPI* pageMemoryInterface() const = 0;
    // Null once the server is gone.
    virtual CUserInterfaceServer_tollan* pageUserInterfaceServer() const = 0;
    // The widget that holds the editor's pages, re-parented to parent (made on
    // first use); user-interface thread only.
    virtual QWidget* editorWidget(QWidget* parent) = 0;
    // The add-on menus in the server's menu bar, and optionalCall5 to every add-on.
    virtual void buildAddOnMenus(CUserInterfaceServer_tollan* server) = 0;
    virtual void notifyAddOns(int value) = 0;

protected:
    ~IPageObject_tollan() = default;
};
