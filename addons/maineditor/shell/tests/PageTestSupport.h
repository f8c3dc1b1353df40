#pragma once
// One editor core and one main editor window for a whole page test program: the
// pages are made on them per test, as the trees make them.
#include "framework/utilities/tests/QtTestEnvironment.h"

#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"
#include "addons/maineditor/shell/tests/WindowTestAccess.h"

#include "framework/appserver/AppServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace page_test {

using Window = MainEditorIEditorExtensions_tollan;
using Access = MainEditorWindowTestAccess;

using maineditor_test::kEditorStateBlock;
using maineditor_test::kEditorStateMode;
using maineditor_test::kEditorStateOnline;

struct Shared {
    CAppServertollan* server = nullptr;
    std::unique_ptr<maineditor_test::EditorCore> editor;
    std::unique_ptr<Window> window;
};

inline Shared& shared() {
    static Shared state;
    return state;
}

inline void startShared() {
    Shared& s = shared();
    if (s.editor) return;
    s.server = CAppServertollan::Instance();
    s.editor = std::make_unique<maineditor_test::EditorCore>();
    s.window =
        std::make_unique<Window>(false, nullptr, nullptr, nullptr, "ignored", Qt::WindowFlags(0x00100000));
    // Attached as the editor attaches it, so its tree frame has the memory too.
    s.window->attachMemAPI(s.editor->core);
    QCoreApplication::processEvents();
}

inline void stopShared() {
    maineditor_test::releaseShared(shared());
}

using maineditor_test::eventsUntil;

using maineditor_test::settle;

inline void setMode(int mode) {
    ASSERT_EQ(shared().editor->write(kEditorStateBlock, kEditorStateMode, 0, mode), S_OK);
    settle();
}

// Writes the parameter a bound widget or notifier reads, where it is bound now.
template <typename Bound> void writeBound(const Bound* bound, int value) {
    ASSERT_EQ(shared().editor->write(bound->block, bound->parameter, bound->channel, value), S_OK);
    settle();
}

// Whether the core's port to the instrument carried that message since it was
// last cleared.
inline bool sentToInstrument(maineditor_test::EditorCore& core, const std::vector<UINT8>& expected) {
    for (const auto& message : core.editorPort.written())
        if (message == expected) return true;
    return false;
}

// What the core's port carried, in hex, each message ended by ";" (for failure texts).
inline std::string sentMessages(maineditor_test::EditorCore& core) {
    std::string seen;
    for (const auto& message : core.editorPort.written()) {
        for (UINT8 byte : message)
            seen += QString::asprintf(" %02X", byte).toStdString();
        seen += ";";
    }
    return seen;
}

// A left click at a point of the widget, as the mouse gives it: press, then release.
inline void clickAt(QWidget* widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// The same click in the middle of the widget.
inline void clickMiddle(QWidget* widget) {
    clickAt(widget, QPointF(widget->width() / 2.0, widget->height() / 2.0));
}

// A page end-to-end test on the shared core and window: each test ends
// offline with nothing in the window's edit area.
class PageEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    void TearDown() override {
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        shared().window->edit(nullptr);
        leavePage();
        settle();
    }
    // Undoes what a test set up beyond the page, before the events settle.
    virtual void leavePage() {}

    static maineditor_test::EditorCore& editor() { return *shared().editor; }
};

// The shared core goes when the program ends, before the application does.
class SharedEnvironment : public ::testing::Environment {
public:
    void TearDown() override { stopShared(); }
};

inline ::testing::Environment* const g_sharedEnvironment =
    ::testing::AddGlobalTestEnvironment(new SharedEnvironment);

} // namespace page_test
