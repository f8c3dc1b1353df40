#pragma once
// The editor's host wrapper of one effect page: owns the page's effect model
// and panel, knows the model's parameter storage, routes notifications
// between model and panel, sends the panel's changes of mapped parameters to
// the instrument through the page, and makes the panel's Qt back-ends.
#include "addons/effects/toolkit/ZEditorWrapper.h"
#include "addons/effects/toolkit/ZEffectWrapper.h"
#include "include/tollan_types.h"

class ZEffect;
class ZGuiEditor;
class ZParameterStorageBase;

// What the wrapper needs of its effect page.
class ZVornWrapperPage {
public:
    virtual ~ZVornWrapperPage() = default;
    // Writes the plain value of page parameter 0..15 to the instrument.
    virtual void sendParameter(SINT32 index, SINT32 value) = 0;
};

class ZVornWrapper : public ZEffectWrapper, public ZEditorWrapper {
public:
    // The page is not owned.
    explicit ZVornWrapper(ZVornWrapperPage* page);
    ~ZVornWrapper() override;

    ZVornWrapper(const ZVornWrapper&) = delete;
    ZVornWrapper& operator=(const ZVornWrapper&) = delete;

    // The model's view.
    bool notifyEditor(SINT32 code, void* data) override;
    bool queryEditor(SINT32 code, void* data) override;
    void rangeChanged(SINT32 index) override;
    void getHostInfo(void* record) override;

    virtual void extensionA();
    virtual void extensionB();
    // Takes ownership; the replaced model is closed and deleted.
    virtual void setEffect(ZEffect* effect);
    // Never owned: the model owns its storage.
    virtual void setStorage(ZParameterStorageBase* storage);
    // Takes ownership; the replaced panel is closed and deleted.
    virtual void setEditor(ZGuiEditor* editor);

    // The panel's view.
    bool effectRequest(SINT32 code, void* data) override;
    bool getEffectProperty(SINT32 id, void* out) override;
    void changeParameter(SINT32 index, float value) override;
    void sizeChanged(SINT32 width, SINT32 height) override;
    void hostRequest(SINT32 code, void* data) override;
    ZBitmapImp* createBitmapImp(SINT32 id) override;
    ZMatrixMenuImp* createMatrixMenuImp() override;
    ZTextEditImp* createTextEditImp() override;

    ZVornWrapperPage* getPage() const { return m_page; }
    ZEffect* getEffect() const { return m_effect; }
    ZParameterStorageBase* getStorage() const { return m_storage; }
    ZGuiEditor* getEditor() const { return m_editor; }

private:
    ZVornWrapperPage* m_page;
    ZEffect* m_effect = nullptr;                // owned
    ZParameterStorageBase* m_storage = nullptr; // the model's
    ZGuiEditor* m_editor = nullptr;             // owned
};
