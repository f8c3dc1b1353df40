#pragma once
// The About add-on: one command in the Help menu that makes the About page.
#include "IGenericEditorPlugin.h"
#include "platform/corefoundation/CFUUID.h"

// The add-on's class id, {B7E68A91-1308-F840-A182-1B9DA8F14BD8}.
inline constexpr Z_GUID kAboutAddOnClassId(0xB7E68A91, 0x1308, 0xF840, 0xA1, 0x82, 0x1B, 0x9D, 0xA8, 0xF1,
                                           0x4B, 0xD8);

class aboutAddOn : public IGenericEditorPluginInterface {
public:
    static constexpr int kCommandCount = 1;
    static constexpr UINT16 kMenuOrder = 500;
    static constexpr UINT16 kItemOrder = 200;

    // The shell's factory passes no outer object and does not register.
    aboutAddOn(IUnknown* outer, CFUUIDBytes factoryId, bool registerInstance);
    virtual ~aboutAddOn();

    aboutAddOn(const aboutAddOn&) = delete;
    aboutAddOn& operator=(const aboutAddOn&) = delete;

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

private:
    SINT32 referenceCount = 1;
    IUnknown* outer = nullptr;
    CFUUIDRef factoryInstance = nullptr;
    // The memory API is not kept: the shell attaches it to each page.
    IClientServices* hostServices = nullptr;
};
