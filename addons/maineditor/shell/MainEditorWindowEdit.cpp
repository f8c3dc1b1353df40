// Edit commands and menus of the main editor window.
#include "addons/maineditor/shell/MainEditorWindow.h"

void MainEditorIEditorExtensions_tollan::performUndoRedo(bool, QList<IMemAPI::TSingleBaseAddress>) {}

void MainEditorIEditorExtensions_tollan::updateMenuEnable(bool) {}

void MainEditorIEditorExtensions_tollan::doUndo() {}

void MainEditorIEditorExtensions_tollan::doRedo() {}

void MainEditorIEditorExtensions_tollan::doCopy() {}

void MainEditorIEditorExtensions_tollan::doPaste() {}

void MainEditorIEditorExtensions_tollan::doMultiInitialize() {}

void MainEditorIEditorExtensions_tollan::doVoiceInitialize() {}

void MainEditorIEditorExtensions_tollan::doGlobalStore() {}

void MainEditorIEditorExtensions_tollan::doMultiStore() {}

void MainEditorIEditorExtensions_tollan::doVoiceStore() {}

void MainEditorIEditorExtensions_tollan::cancel() {}

void MainEditorIEditorExtensions_tollan::doDrumInitializekey() {}

void MainEditorIEditorExtensions_tollan::doDrumInitializeKeyWithWav() {}

bool MainEditorIEditorExtensions_tollan::canDrumInitialize(QPoint)
{
    return false;
}
