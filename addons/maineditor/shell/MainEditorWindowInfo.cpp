// The information panel and the note monitor of the main editor window.
#include "addons/maineditor/shell/MainEditorWindow.h"

void MainEditorIEditorExtensions_tollan::showInfoMessage(QString message)
{
    m_infoMessage = message;
}

void MainEditorIEditorExtensions_tollan::showInfoParam(TMemProxy* proxy)
{
    m_infoProxy = proxy;
}

void MainEditorIEditorExtensions_tollan::hideInfo()
{
    m_infoProxy = nullptr;
}

void MainEditorIEditorExtensions_tollan::updateInfo(bool) {}

void MainEditorIEditorExtensions_tollan::setInfoHideMessage(QString message)
{
    m_infoHideMessage = message;
}

void MainEditorIEditorExtensions_tollan::setNoteMonitor(bool) {}

void MainEditorIEditorExtensions_tollan::noteOnReceive(int, int, int) {}

void MainEditorIEditorExtensions_tollan::noteOffReceive(int, int, int) {}

void MainEditorIEditorExtensions_tollan::allNoteOff() {}
