#pragma once
// The main editor add-on: the object the shell gets from vorn_factory, with
// its eight commands. Command 1 makes the main editor window; the others act
// on the memory API, on the last window made, or on the host's manual.
#include "addons/common/AddOnObject.h"

#include <QPointer>
#include <QStringList>

class MainEditorIEditorExtensions_tollan;

class mainEditorAddOn_tollan : public AddOnObject_tollan {
public:
    static constexpr int kCommandCount = 8;

    mainEditorAddOn_tollan(IUnknown* outer, CFUUIDBytes factoryId, bool registerInstance);

    HRESULT attachEditor(IMemAPI* memory, IClientServices* services) override;
    QWidget* performCommand(int index, int* result) override;

    // The window of the last command 1, while it exists.
    MainEditorIEditorExtensions_tollan* currentMainWindow() const;

    // The pictures the window asks for when it is made at start, the largest
    // first: vorn_factory queues them for the main thread's wait for the MIDI
    // ports' first lists.
    static QStringList startPictures();

protected:
    void describeCommand(int index, AddOnMenuEntry& entry) override;

private:
    QPointer<MainEditorIEditorExtensions_tollan> mainWindow;
};
