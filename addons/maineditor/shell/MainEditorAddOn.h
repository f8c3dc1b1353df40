#pragma once
// The main editor add-on: the object the shell gets from vorn_factory, with
// its eight commands. Command 1 makes the main editor window; the others act
// on the memory API, on the last window made, or on the host's manual.
#include "IGenericEditorPlugin.h"
#include "platform/corefoundation/CFUUID.h"

#include <QPointer>

class MainEditorIEditorExtensions_tollan;

class mainEditorAddOn_tollan : public IGenericEditorPluginInterface {
public:
    static constexpr int kCommandCount = 8;

    // No factory of the system aggregates or registers its add-on object.
    mainEditorAddOn_tollan(IUnknown* outer, CFUUIDBytes factoryId, bool registerInstance);
    virtual ~mainEditorAddOn_tollan();

    mainEditorAddOn_tollan(const mainEditorAddOn_tollan&) = delete;
    mainEditorAddOn_tollan& operator=(const mainEditorAddOn_tollan&) = delete;

    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT attachEditor(IMemAPI* memory, IClientServices* services) override;
    HRESULT detachEditor() override;
    HRESULT optionalCall5(int code) override;
    int commandCount(int* result) override;
    AddOnMenuEntry* menuEntry(int index, int* result) override;
    HRESULT freeMenuEntry(AddOnMenuEntry* entry) override;
    QWidget* performCommand(int index, int* result) override;
    IEditorExtensions_tollan* editorExtensionsOf(QWidget* page, int* result) override;

    // The window of the last command 1, while it exists.
    MainEditorIEditorExtensions_tollan* currentMainWindow() const;

private:
    SINT32 referenceCount = 1;
    IUnknown* outer = nullptr;
    CFUUIDRef factoryInstance = nullptr;
    IClientServices* hostServices = nullptr;
    IMemAPI* memAPI = nullptr;
    QPointer<MainEditorIEditorExtensions_tollan> mainWindow;
};
