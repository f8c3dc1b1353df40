#include "addons/maineditor/shell/MainEditorWindow.h"

#include "addons/maineditor/shell/MainEditorAddOn.h"

#include <QEvent>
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

bool MainEditorIEditorExtensions_tollan::eventFilter(QObject* watched, QEvent* event)
{
    // Installed by blockInput and the overlays: only key input is eaten.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        return true;
    return QFrame::eventFilter(watched, event);
}

void MainEditorIEditorExtensions_tollan::blockInput(QWidget* widget, bool block, QRect area)
{
    if (!widget)
        return;
    const bool all = !area.isValid();
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (!childWidget)
            continue;
        if (all)
            blockInput(childWidget, block, QRect());
        else if (childWidget->geometry().intersects(area))
            blockInput(childWidget, block, area.translated(-childWidget->pos()));
    }
    // The widget's own rectangle in its own coordinates is held against the area.
    if (all || area.contains(widget->rect())) {
        if (block)
            widget->installEventFilter(this);
        else
            widget->removeEventFilter(this);
    }
}

void MainEditorIEditorExtensions_tollan::installEventFilterTree(QWidget* widget, QObject* filter)
{
    if (!widget)
        return;
    for (QObject* child : widget->children())
        if (auto* childWidget = qobject_cast<QWidget*>(child))
            installEventFilterTree(childWidget, filter);
    widget->installEventFilter(filter);
}

void MainEditorIEditorExtensions_tollan::suspendUpdates()
{
    if (m_updateSuspendDepth > 0) {
        ++m_updateSuspendDepth;
        return;
    }
    m_updateSuspendDepth = 1;
    setUpdatesEnabled(false);
}

void MainEditorIEditorExtensions_tollan::resumeUpdates()
{
    if (m_updateSuspendDepth > 1) {
        --m_updateSuspendDepth;
        return;
    }
    m_updateSuspendDepth = 0;
    setUpdatesEnabled(true);
}

void MainEditorIEditorExtensions_tollan::setParamInfoText(TMemProxy_tollan* proxy, const QString& text)
{
    m_paramInfoTexts.insert(proxy, text);
}

void MainEditorIEditorExtensions_tollan::removeParamInfoText(TMemProxy_tollan* proxy)
{
    m_paramInfoTexts.remove(proxy);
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
