// The information panel of the main editor window on the real editor core:
// what it shows for a parameter, the controller-set targets of the assignable
// knobs and switches, fixed texts, the hold of an undo report and the hide message.
#include "MainEditorTestSupport.h"
#include "console/tests/SharedEditorCore.h"
#include "WindowTestAccess.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/LabelDisplay.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTimerEvent>

#include <memory>
#include <vector>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;

// The tests here drive an editor window attached to the shared core and compare the text of its
// information panel with text built from the same core. A test binds a proxy to a named address,
// hands it to the window, then changes values through the core or calls the window directly.
// Effects of direct calls are checked at once. Changes that reach the panel through the core come
// with the event loop, so those checks go through infoEventsUntil. It tests the condition before
// each pass of events and gives up when the deadline runs out.
template <typename Condition> bool infoEventsUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < test_deadline::kMustComeMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met by the last pass before the deadline
    // still counts.
    return condition();
}

// The program's shared editor core, in its initial state at each test's start.
class InfoPanelTest : public editor_test::SharedEditorCoreTest {
protected:
    // The window is built first and attached second; the events posted by either are handled here,
    // so they can't change the panel in the middle of a test.
    void SetUp() override {
        window =
            std::make_unique<Window>(false, nullptr, nullptr, nullptr, "info", Qt::WindowFlags(0x00100000));
        ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
        QCoreApplication::processEvents();
    }

    // Reads the label's text as it stands and processes no events, so a pending update is not seen
    // yet.
    QString panel() const { return Access::treeAndInfo(*window)->info()->displayText(); }

    // A proxy bound to a named address of the current part, as a widget would be.
    CSimpleNotifier_tollan* proxyFor(const char* name) {
        // The name is resolved for the part the window is on now; a proxy made before a change of
        // part would have been given the old one.
        auto* proxy = CSimpleNotifier_tollan::Create(*editor.core, &proxyOwner, QString::fromLatin1(name),
                                                     Access::currentPart(*window), nullptr);
        return proxy;
    }

    // Path, name and "  value" lines as the core words them.
    QString parameterLines(short block, short parameter, short part) const {
        // The raw value is read on every call, so calling this again after a write gives the new
        // expected text. An empty path or name drops its whole line, while the value line is
        // always there. Path P, name N and value 20 give "P\nN\n  20\n".
        QString path;
        QString name;
        QString value;
        editor.core->MAPI_getParamPath(block, parameter, part, path);
        editor.core->MAPI_getParamName(block, parameter, part, name, nullptr);
        editor.core->MAPI_getDisplayStringForValue(part, 0, &value, nullptr,
                                                   editor.read(block, parameter, part), 0, block, parameter);
        QString lines;
        if (!path.isEmpty()) lines += path + "\n";
        if (!name.isEmpty()) lines += name + "\n";
        return lines + "  " + value + "\n";
    }

    // Parameter 37 of block 59 is the destination of set 1 in setControllerSet (34 + 3 * 1). Its
    // wording serves for the destinations of all sets.
    QString destinationName(int destination) const {
        QString text;
        editor.core->MAPI_getDisplayStringForValue(short(Access::currentPart(*window)), 0, &text, nullptr,
                                                   destination, 0, 59, 37);
        return text;
    }

    // Sets count from 1. Set 1 uses parameters 36 and 37 for source and destination, set 6 uses 51
    // and 52. A failed assertion leaves only this helper, not the calling test, but the failure is
    // still recorded.
    void setControllerSet(int set, int source, int destination) {
        const auto part = short(Access::currentPart(*window));
        ASSERT_EQ(editor.write(59, short(33 + 3 * set), part, source), S_OK);
        ASSERT_EQ(editor.write(59, short(34 + 3 * set), part, destination), S_OK);
    }

    // Members are destroyed in reverse order, so the window goes before this owner. Keep it
    // declared above the window.
    QObject proxyOwner;
    std::unique_ptr<Window> window;
};

TEST_F(InfoPanelTest, AParameterShowsItsPathNameAndValueAndFollowsTheValue) {
    window->setInfoHideMessage(QStringLiteral("nothing"));
    CSimpleNotifier_tollan* proxy = proxyFor("00kMultiCommonParam8/kAssignableKnob1Value");
    // Written before the parameter is shown, so the first text already carries 20 and the later 90
    // is a real change.
    ASSERT_EQ(editor.write(37, 27, 0, 20), S_OK);
    window->showInfoParam(proxy);
    EXPECT_EQ(Access::infoNotifierCount(*window), 1);
    const QString first = panel();
    EXPECT_EQ(first, parameterLines(37, 27, 0));
    EXPECT_TRUE(first.endsWith("\n"));
    EXPECT_FALSE(first.contains("Target")); // no controller set names knob 1

    ASSERT_EQ(editor.write(37, 27, 0, 90), S_OK);
    EXPECT_TRUE(infoEventsUntil([&] { return panel() == parameterLines(37, 27, 0); }));
    // Both sides of the wait above come from the core, so this check shows that the text really
    // moved away from the one for 20.
    EXPECT_NE(panel(), first);

    // Hiding must drop the proxy and its notifier as well as the text, otherwise a later value
    // change could bring the parameter back.
    window->hideInfo();
    EXPECT_EQ(panel(), "nothing");
    EXPECT_EQ(Access::infoProxy(*window), nullptr);
    EXPECT_EQ(Access::infoNotifierCount(*window), 0);
}

// A name is text: its number does not change with it, the panel does.
TEST_F(InfoPanelTest, ANameShownFollowsTheNameAsItChanges) {
    // Block, parameter and channel are taken from the bound proxy, so the writes below go to the
    // very address the panel shows.
    CSimpleNotifier_tollan* proxy = proxyFor("00kMultiCommonName/kName");
    ASSERT_EQ(editor.core->MAPI_setStringParam(proxy->block, proxy->parameter, proxy->channel,
                                               QStringLiteral("Layered")),
              S_OK);
    window->showInfoParam(proxy);
    // The two leading spaces are those of the value line, so a match in the path or name line does
    // not count.
    ASSERT_TRUE(panel().contains(QStringLiteral("  Layered\n"))) << panel().toStdString();
    ASSERT_EQ(editor.core->MAPI_setStringParam(proxy->block, proxy->parameter, proxy->channel,
                                               QStringLiteral("Night Pad")),
              S_OK);
    EXPECT_TRUE(infoEventsUntil([&] { return panel().contains(QStringLiteral("  Night Pad\n")); }))
        << panel().toStdString();
    window->hideInfo();
}

// Each row sets up the six controller sets, shows switch 1 and builds the expected text by hand.
// Source 10 is the one that counts for this switch, as the rows with 7 and 11 show no target.
TEST_F(InfoPanelTest, ControllerSetTargetsShareLinesInSetOrder) {
    struct SetRow {
        int set;
        int source;
        int destination;
    };
    struct Row {
        const char* name;
        std::vector<SetRow> sets;
        std::vector<int> shown; // destinations in the order they appear
    };
    const std::vector<Row> rows = {
        {"sets 2 and 5 on one line; a destination 0 is left out",
         {{2, 10, 5}, {3, 10, 0}, {5, 10, 9}},
         {5, 9}},
        {"a third destination starts a new line", {{1, 10, 3}, {4, 10, 7}, {6, 10, 12}}, {3, 7, 12}},
        {"sources of other knobs do not count", {{1, 7, 3}, {2, 11, 4}}, {}},
        {"no set names the switch", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears all six sets first, so that no target of the row before leaks into this one.
        for (int set = 1; set <= 6; ++set)
            setControllerSet(set, 0, 0);
        for (const SetRow& set : row.sets)
            setControllerSet(set.set, set.source, set.destination);
        CSimpleNotifier_tollan* proxy = proxyFor("FEkAssignableSwitchParam8/kSw1");
        window->showInfoParam(proxy);
        // Twelve fits a source and a destination for each of six sets. The count holds even for
        // rows in which no set names the switch, since any set may come to name it later.
        EXPECT_EQ(Access::infoControllerSetNotifierCount(*window), 12);
        QString expected = parameterLines(14, 1, short(Access::currentPart(*window)));
        if (!row.shown.empty()) {
            expected += "Target";
            for (std::size_t i = 0; i < row.shown.size(); ++i) {
                const QString name = destinationName(row.shown[i]);
                // An empty name would leave only spaces in the expected text and make the
                // comparison say little.
                ASSERT_FALSE(name.isEmpty());
                // Even positions open a new line, odd ones continue it. Destinations 3, 7 and 12
                // give "Target\n  A  B\n  C\n", where A, B and C stand for their names.
                expected += (i % 2 == 0 ? "\n  " : "  ") + name;
            }
            expected += "\n";
        }
        EXPECT_EQ(panel(), expected);
        // Hidden before the proxy is deleted, so the window holds no pointer to it when the next
        // row starts.
        window->hideInfo();
        delete proxy;
    }
}

TEST_F(InfoPanelTest, TargetsFollowTheControllerSetsWhileShown) {
    for (int set = 1; set <= 6; ++set)
        setControllerSet(set, 0, 0);
    window->showInfoParam(proxyFor("FEkAssignableSwitchParam8/kSw2"));
    EXPECT_FALSE(panel().contains("Target"));
    // Set 4 writes parameters 45 and 46. Source 11 belongs to switch 2, the parameter shown, so
    // the target block must appear without another showInfoParam.
    setControllerSet(4, 11, 6);
    EXPECT_TRUE(infoEventsUntil([&] { return panel().endsWith("Target\n  " + destinationName(6) + "\n"); }))
        << panel().toStdString();
    // A plain parameter makes no controller-set notifiers.
    window->showInfoParam(proxyFor("FEkMultiPartParam8/kReceiveChannel"));
    // Showing another parameter replaces the notifiers of the one before, so the twelve of the
    // switch must be gone and only the value's own remains.
    EXPECT_EQ(Access::infoControllerSetNotifierCount(*window), 0);
    EXPECT_EQ(Access::infoNotifierCount(*window), 1);
}

TEST_F(InfoPanelTest, AFixedTextReplacesTheParameterViewAtOnceAndGoesWithTheHide) {
    window->setInfoHideMessage(QStringLiteral("idle"));
    CSimpleNotifier_tollan* proxy = proxyFor("00kMultiCommonParam8/kAssignableKnob2Value");
    window->showInfoParam(proxy);
    ASSERT_EQ(panel(), parameterLines(37, 28, 0));
    // No events are processed between this call and the check, so the text has to be replaced
    // directly.
    window->setParamInfoText(proxy, QStringLiteral("Knob 2\nturns what the set names"));
    EXPECT_EQ(panel(), "Knob 2\nturns what the set names");
    // A value change does not bring the parameter view back.
    ASSERT_EQ(editor.write(37, 28, 0, 33), S_OK);
    // Gives an update caused by the write its chance to overwrite the fixed text before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel(), "Knob 2\nturns what the set names");
    // Removing the text ends the whole display: the panel goes to the hide message, not back to
    // the parameter view.
    window->removeParamInfoText(proxy);
    EXPECT_EQ(panel(), "idle");
    EXPECT_EQ(Access::infoProxy(*window), nullptr);
    // Removing a text that is not there changes nothing.
    window->showInfoMessage(QStringLiteral("message"));
    window->removeParamInfoText(proxy);
    EXPECT_EQ(panel(), "message");
}

TEST_F(InfoPanelTest, AnUndoReportHoldsThePanelUntilItEnds) {
    window->setInfoHideMessage(QStringLiteral("idle"));
    window->showInfoMessage(QStringLiteral("Undo: Cutoff"));
    // One hour, so the timer can't run out during the test. Its id, put into the window's field,
    // is what marks the undo report as running.
    const int report = window->startTimer(60 * 60 * 1000);
    Access::infoTimerId(*window) = report;
    CSimpleNotifier_tollan* proxy = proxyFor("00kMultiCommonParam8/kAssignableKnob1Value");
    window->showInfoParam(proxy);
    EXPECT_EQ(panel(), "Undo: Cutoff");
    // While the report runs, neither hiding nor a new hide message may touch the text.
    window->hideInfo();
    window->setInfoHideMessage(QStringLiteral("Mixing Compare"));
    EXPECT_EQ(panel(), "Undo: Cutoff");
    // Shown again because the hide came in between; this is the parameter that must appear when
    // the report ends.
    window->showInfoParam(proxy);
    EXPECT_EQ(panel(), "Undo: Cutoff");

    // The end of the timer is delivered by hand with the matching id. sendEvent returns after the
    // window has handled it, so the checks need no waiting.
    QTimerEvent end(report);
    QCoreApplication::sendEvent(window.get(), &end);
    EXPECT_EQ(Access::infoTimerId(*window), 0);
    EXPECT_EQ(panel(), parameterLines(37, 27, 0));
}

TEST_F(InfoPanelTest, TheHideMessageShowsOnlyWhileNothingIsShown) {
    struct Row {
        const char* name;
        int shown; // 0 nothing, 1 a message, 2 a parameter
        const char* expected;
    };
    const Row rows[] = {
        {"idle panel", 0, "Voice Compare"},
        {"a message stays", 1, "message"},
        {"a parameter stays", 2, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        window->hideInfo();
        // Resets the message that the row before left behind, so that the text read into before
        // can't already be the one set below.
        window->setInfoHideMessage(QString());
        if (row.shown == 1) window->showInfoMessage(QStringLiteral("message"));
        if (row.shown == 2) window->showInfoParam(proxyFor("00kMultiCommonParam8/kAssignableKnob1Value"));
        const QString before = panel();
        window->setInfoHideMessage(QStringLiteral("Voice Compare"));
        // A row without an expected text must keep exactly what the panel showed before the
        // message changed.
        EXPECT_EQ(panel(), row.expected ? QString::fromLatin1(row.expected) : before);
        window->hideInfo();
        EXPECT_EQ(panel(), "Voice Compare");
    }
    // The panel is idle here after the last hide, so a changed message has to show at once.
    window->setInfoHideMessage(QStringLiteral("Mixing Compare"));
    EXPECT_EQ(panel(), "Mixing Compare");
    window->setInfoHideMessage(QString());
    EXPECT_EQ(panel(), "");
}

// The panel lies below the trees, whole inside its frame, and the compare
// messages fit on its first line.
TEST_F(InfoPanelTest, ThePanelSitsBelowTheTreesAndHoldsTheCompareMessagesWhole) {
    TreeAndInfo* frame = Access::treeAndInfo(*window);
    CLabelDisplay_tollan* info = frame->info();
    EXPECT_EQ(info->parentWidget(), frame);
    EXPECT_EQ(info->geometry(), QRect(21, 453, 173, 77));
    // The label's geometry is in the frame's coordinates, so it can be held directly against the
    // frame's own rectangle. Its right edge is at 21 + 173 = 194 and its lower edge at 453 + 77 =
    // 530.
    EXPECT_TRUE(frame->rect().contains(info->geometry()));
    EXPECT_EQ(info->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(info->foregroundColor(), QColor(96, 190, 240));
    for (const char* text : {"Mixing Compare", "Voice Compare"}) {
        SCOPED_TRACE(text);
        window->hideInfo();
        window->setInfoHideMessage(QString::fromLatin1(text));
        EXPECT_EQ(panel(), text);
        // Measured with the label's own font, so a change of font or size that makes a message too
        // wide for 173 pixels is caught.
        const QFontMetrics metrics(info->font());
        EXPECT_LE(metrics.horizontalAdvance(QString::fromLatin1(text)), info->width());
        EXPECT_LE(metrics.height(), info->height());
    }
    window->setInfoHideMessage(QString());
}

TEST_F(InfoPanelTest, AProxyWithoutAnAddressShowsTheHideMessage) {
    window->setInfoHideMessage(QStringLiteral("idle"));
    // Never bound to an address, so there is nothing to notify about and the panel must treat it
    // like the null pointer below.
    CSimpleNotifier_tollan unbound;
    window->showInfoParam(&unbound);
    EXPECT_EQ(panel(), "idle");
    EXPECT_EQ(Access::infoNotifierCount(*window), 0);
    window->showInfoParam(nullptr);
    EXPECT_EQ(panel(), "idle");
}

TEST_F(InfoPanelTest, AWidgetDeletedWhileShownLeavesTheHideMessageBehind) {
    window->setInfoHideMessage(QStringLiteral("idle"));
    CSimpleNotifier_tollan* proxy = proxyFor("00kMultiCommonParam8/kAssignableKnob1Value");
    window->showInfoParam(proxy);
    ASSERT_NE(panel(), "idle");
    // Deleted without a hideInfo first, as when a widget disappears while the panel still shows
    // its parameter.
    delete proxy;
    // The panel's own notifiers still report the value; nothing reads the gone widget.
    ASSERT_EQ(editor.write(37, 27, 0, 10), S_OK);
    EXPECT_TRUE(infoEventsUntil([&] { return panel() == "idle"; })) << panel().toStdString();
    EXPECT_EQ(Access::infoProxy(*window), nullptr);
    // A forced refresh must not bring the parameter back or reach for the deleted proxy.
    window->updateInfo(true);
    EXPECT_EQ(panel(), "idle");
}

} // namespace
