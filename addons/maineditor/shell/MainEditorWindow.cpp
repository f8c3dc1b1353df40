#include "addons/maineditor/shell/MainEditorWindow.h"

#include "addons/maineditor/shell/MainEditorAddOn.h"

#include <QVariant>

MainEditorIEditorExtensions_tollan::MainEditorIEditorExtensions_tollan(bool locked, mainEditorAddOn_tollan* owner,
                                                                       IClientServices* services, QWidget* parent,
                                                                       const char*, Qt::WindowFlags flags)
    : QFrame(parent, flags), m_hostServices(services), m_addOn(owner), m_locked(locked)
{
    setGeometry(0, 0, kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
}

MainEditorIEditorExtensions_tollan::~MainEditorIEditorExtensions_tollan() = default;

HRESULT MainEditorIEditorExtensions_tollan::savePrivateData(QVariant&)
{
    return S_OK;
}

HRESULT MainEditorIEditorExtensions_tollan::loadPrivateData(const QVariant&)
{
    return S_OK;
}

HRESULT MainEditorIEditorExtensions_tollan::attachMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
    return S_OK;
}

HRESULT MainEditorIEditorExtensions_tollan::pageStatus(IGenericEditorPluginInterface** addOn)
{
    if (addOn)
        *addOn = m_addOn;
    return m_addOn ? S_OK : E_FAIL;
}

void MainEditorIEditorExtensions_tollan::doCopy() {}

void MainEditorIEditorExtensions_tollan::doPaste() {}

void MainEditorIEditorExtensions_tollan::doMultiCompare() {}

void MainEditorIEditorExtensions_tollan::doVoiceCompare() {}

namespace NS_MainEditor_tollan {

MainEditorIEditorExtensions_tollan* createMainEditorWindow(mainEditorAddOn_tollan* owner, IClientServices* services)
{
    // 0x00100000: the flags the add-on has always passed.
    return new MainEditorIEditorExtensions_tollan(false, owner, services, nullptr, nullptr,
                                                  Qt::WindowFlags(0x00100000));
}

} // namespace NS_MainEditor_tollan
