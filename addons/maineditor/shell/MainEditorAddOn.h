#pragma once
// The main editor add-on: the object the shell gets from vorn_factory, with
// its eight commands. Command 1 makes the main editor window; the others act
// on the memory API, on the last window made, or on the host's manual.
#include "addons/common/AddOnObject.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <mutex>

class MainEditorIEditorExtensions_tollan;

class mainEditorAddOn_tollan : public AddOnObject_tollan {
public:
    static constexpr int kCommandCount = 8;

    mainEditorAddOn_tollan(IUnknown* outer, CFUUIDBytes factoryId, bool registerInstance);
    ~mainEditorAddOn_tollan() override;

    HRESULT attachEditor(IMemAPI* memory, IClientServices* services) override;
    QWidget* performCommand(int index, int* result) override;

    // The window of the last command 1, while it exists.
    MainEditorIEditorExtensions_tollan* currentMainWindow() const;

    // The pictures the window asks for when it is made and first painted at start, the largest
    // first: vorn_factory queues them for the main thread's wait for the MIDI
    // ports' first lists.
    static QStringList startPictures();
    // The pack of the start pictures decoded, in the bundle's resources.
    static constexpr const char* kStartPicturePack = "main-editor-start.pictures";
    // The pictures the user's likely next actions ask for, none of them a start
    // picture: command 1 queues them to be decoded once the window is painted,
    // one a turn of the event loop.
    static QStringList aheadPictures();

    // Queues the making of the window for the same wait (after the pictures):
    // the first command 1 then hands out that window instead of making one.
    // Main thread.
    void prepareWindowAhead();
    // The window made ahead and not handed out yet.
    MainEditorIEditorExtensions_tollan* preparedWindow() const;

protected:
    void describeCommand(int index, AddOnMenuEntry& entry) override;

private:
    void prepareWindow();

    QPointer<MainEditorIEditorExtensions_tollan> mainWindow;
    // Made ahead, owned by the add-on until command 1 hands it out. Main thread;
    // the destructor reads it on whatever thread releases the add-on last, after
    // it has taken the link's mutex (the work writes it under that mutex).
    QPointer<MainEditorIEditorExtensions_tollan> m_preparedWindow;
    // What the queued work holds, weakly: work left when the add-on goes does
    // nothing. The work runs on the main thread under the mutex; the destructor,
    // on whatever thread, clears addOn under it, so it waits for a window being
    // made and no work starts after it.
    struct AheadLink {
        std::mutex mutex;
        mainEditorAddOn_tollan* addOn;
    };
    std::shared_ptr<AheadLink> m_ahead;
};
