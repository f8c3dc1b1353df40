// The library pop-ups of the main editor window.
#include "addons/maineditor/shell/MainEditorWindow.h"

void MainEditorIEditorExtensions_tollan::voiceLibrary() {}

void MainEditorIEditorExtensions_tollan::arpeggioLibrary(int) {}

void MainEditorIEditorExtensions_tollan::waveLibrary(int) {}

void MainEditorIEditorExtensions_tollan::phraseLibrary() {}

void MainEditorIEditorExtensions_tollan::multiLibrary() {}

void MainEditorIEditorExtensions_tollan::cancelLibrary() {}
