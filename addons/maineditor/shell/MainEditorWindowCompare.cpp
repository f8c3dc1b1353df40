// Compare, lock, job and bulk wait of the main editor window.
#include "addons/maineditor/shell/MainEditorWindow.h"

void MainEditorIEditorExtensions_tollan::selfCompare(bool on)
{
    m_instrumentCompareOn = on;
}

void MainEditorIEditorExtensions_tollan::selfAudition(bool on)
{
    m_instrumentAuditionOn = on;
}

void MainEditorIEditorExtensions_tollan::selfLock(bool on)
{
    m_lockShown = on;
}

void MainEditorIEditorExtensions_tollan::selfJob(bool on)
{
    m_jobShown = on;
}

void MainEditorIEditorExtensions_tollan::cancelCompare() {}

void MainEditorIEditorExtensions_tollan::abortVoiceCompare() {}

void MainEditorIEditorExtensions_tollan::waitBulk(bool on)
{
    m_waitShown = on;
}

void MainEditorIEditorExtensions_tollan::doMultiCompare() {}

void MainEditorIEditorExtensions_tollan::doVoiceCompare() {}
