#include "addons/effects/toolkit/ZVornWrapper.h"

#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZHostTimeInfo.h"
#include "addons/effects/toolkit/ZVornBitmapImp.h"
#include "addons/effects/toolkit/ZVornMatrixMenuImp.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "addons/effects/toolkit/ZVornTextEditImp.h"

#include <QString>

ZVornWrapper::ZVornWrapper(ZVornWrapperPage* page) : m_page(page) {}

ZVornWrapper::~ZVornWrapper() {
    // The panel goes first: it still reads the model while it closes.
    setEditor(nullptr);
    setEffect(nullptr);
    m_storage = nullptr;
}

bool ZVornWrapper::notifyEditor(SINT32 code, void* data) {
    return m_editor ? m_editor->notify(code, data) : false;
}

bool ZVornWrapper::queryEditor(SINT32 code, void* data) {
    return m_editor ? m_editor->query(code, data) : false;
}

void ZVornWrapper::rangeChanged(SINT32) {
    // The model tells the panel itself (notification 12).
}

void ZVornWrapper::getHostInfo(void* record) {
    if (!record) return;
    auto* info = static_cast<ZHostTimeInfo*>(record);
    *info = ZHostTimeInfo{};
    info->flags = 2;
}

void ZVornWrapper::extensionA() {}

void ZVornWrapper::extensionB() {}

void ZVornWrapper::setEffect(ZEffect* effect) {
    if (effect == m_effect) return;
    if (ZEffect* old = m_effect) {
        // Closing the model deletes its storage; do not keep pointing at it.
        if (m_storage && m_storage == old->storage()) m_storage = nullptr;
        old->close();
        // Closing may already have replaced the model through this wrapper.
        if (m_effect == old) {
            m_effect = nullptr;
            delete old;
        }
    }
    m_effect = effect;
}

void ZVornWrapper::setStorage(ZParameterStorageBase* storage) {
    m_storage = storage;
}

void ZVornWrapper::setEditor(ZGuiEditor* editor) {
    if (editor == m_editor) return;
    if (ZGuiEditor* old = m_editor) {
        old->close();
        if (m_editor == old) {
            m_editor = nullptr;
            delete old;
        }
    }
    m_editor = editor;
}

bool ZVornWrapper::effectRequest(SINT32 code, void* data) {
    return m_effect ? m_effect->editorRequest(code, data) : false;
}

bool ZVornWrapper::getEffectProperty(SINT32 id, void* out) {
    // The panel asks only once the page has set the model; refuse rather than crash.
    return m_effect ? m_effect->getProperty(id, out) : false;
}

void ZVornWrapper::changeParameter(SINT32 index, float value) {
    if (!m_storage) return;
    auto* vornStorage = dynamic_cast<ZVornParameterStorage*>(m_storage);
    const SINT32 hostIndex = vornStorage ? vornStorage->hostIndexForEffect(index) : -1;
    if (static_cast<UINT32>(hostIndex) < static_cast<UINT32>(ZVornParameterStorage::kHostParameterCount)) {
        // The instrument answers with a parameter notification, which then sets the model.
        const float plain = m_storage->toPlain(index, value);
        if (m_page) m_page->sendParameter(hostIndex, static_cast<SINT32>(plain));
        return;
    }
    if (m_effect) m_effect->setParameter(index, value);
}

void ZVornWrapper::sizeChanged(SINT32, SINT32) {}

void ZVornWrapper::hostRequest(SINT32, void*) {}

ZBitmapImp* ZVornWrapper::createBitmapImp(SINT32 id) {
    auto* vornStorage = dynamic_cast<ZVornParameterStorage*>(m_storage);
    const char* path = vornStorage ? vornStorage->imagePath(id) : nullptr;
    if (!path) return nullptr;
    return new ZVornBitmapImp(id, QString::fromUtf8(path));
}

ZMatrixMenuImp* ZVornWrapper::createMatrixMenuImp() {
    return new ZVornMatrixMenuImp();
}

ZTextEditImp* ZVornWrapper::createTextEditImp() {
    return new ZVornTextEditImp();
}
