// The hardware utility page on the real editor core: its form, that every
// control finds its parameter, the tune label, Store and the online guard.
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "SyncCoreFixture.h"

#include "addons/sync/SyncInitIEditorExtensions.h"
#include "addons/sync/Utility.h"
#include "console/tests/FreedInWait.h"
#include "framework/memapi/MemProxy.h"
#include "framework/memapi/SimpleNotifier.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>
#include <QSet>

namespace {

using UtilityPage = SyncInitIEditorExtensions<Utility_tollan>;

// Holds the page of the current test in a QPointer, because many of the tests end with the page
// destroying itself. Deleting through it in TearDown does nothing when the page is already gone.
class UtilityTest : public sync_test::SharedCoreTest {
protected:
    void TearDown() override {
        delete page.data();
        SharedCoreTest::TearDown();
    }
    // The caller gets a plain pointer that dangles once the page closes and its delete runs;
    // `page` is the one to test for null. Opening again overwrites `page` without deleting the old
    // one, so that must be gone first.
    UtilityPage* open() {
        // On line: the page stays open once attached.
        QObject receiver;
        // Made only to turn the named address into its block, parameter and channel numbers, which
        // together are the key into fakeParams.
        CSimpleNotifier_tollan* online =
            CSimpleNotifier_tollan::Create(core(), &receiver, QStringLiteral("00kEditorState/kOnline"), 0, nullptr);
        // Has to be in place before attachMemAPI, since a page that finds another state closes.
        core().fakeParams[{online->block, online->parameter, online->channel}] = Utility_tollan::kOnline;
        page = new UtilityPage(nullptr, nullptr);
        page->attachMemAPI(&core());
        return page;
    }
    int storeCalls() {
        // Counts the whole log, each match adding 1, so the exact counts expected by the tests
        // rely on it holding no earlier store.
        int n = 0;
        for (const std::string& call : core().calls()) n += call == "storeSystem";
        return n;
    }
    QPointer<UtilityPage> page;
};

TEST_F(UtilityTest, FormNamesAreUniqueAndEveryAddressResolvesInTheModel) {
    UtilityPage* dialog = open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("utility"));
    EXPECT_EQ(caption_state::report(*dialog, "utility"), "");
    EXPECT_EQ(caption_state::reportUnreadable(*dialog, "utility"), "");
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    EXPECT_EQ(dialog->btnClose->geometry(), QRect(77, 60, 21, 21));
    QSet<QString> names;
    // The total must come to 4 + 9 + 15 = 28. The loop skips controls with an empty address, so
    // one that lost its address shows up only in this count.
    int bound = 0;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        // Qt names its own inner widgets with a "qt_" prefix and may repeat those names, so they
        // are left out of the uniqueness check.
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))) continue;
        EXPECT_FALSE(names.contains(child->objectName())) << qPrintable(child->objectName());
        names.insert(child->objectName());
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(child);
        const QString address = proxy ? proxy->namedAddress() : QString();
        if (address.isEmpty()) continue;
        ++bound;
        EXPECT_TRUE(proxy->memAPIReady()) << qPrintable(child->objectName()) << " " << qPrintable(address);
    }
    // Master shift and tune (knob and text each), 9 other system controls, 5 per quick setup.
    EXPECT_EQ(bound, 4 + 9 + 3 * 5);
    EXPECT_EQ(dialog->quickSetup2MidiSync->namedAddress(),
              QStringLiteral("0001kSystemQuickSetupParam8/kMidiSync"));
    EXPECT_EQ(dialog->quickSetup3Name->maxLength(), 8);
}

TEST_F(UtilityTest, TuneShowsTheFrequency) {
    // A thousand steps make one semitone around 1024: 2024 gives 440 x 2^(1/12) = 466.2 and 24
    // gives 415.3. At 1124, a tenth of a semitone up, the result is 442.55, shown as 442.5.
    const std::pair<int, const char*> cases[] = {{1024, "440.0Hz"}, {2024, "466.2Hz"}, {24, "415.3Hz"}, {1124, "442.5Hz"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(Utility_tollan::tuneText(value), QString::fromLatin1(text));
    UtilityPage* dialog = open();
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        // The range has to admit every case, the highest being 2024, or setValue would clamp the
        // value and the label would show another frequency.
        dialog->tune->setRange(0, 2047);
        dialog->tune->setValue(value);
        EXPECT_EQ(dialog->labelTuneFreq->text(), QString::fromLatin1(text));
    }
    dialog->tune->setValue(1024);
}

TEST_F(UtilityTest, StoreCallsTheCoreOnceAndCloses) {
    UtilityPage* dialog = open();
    dialog->btnStore->click();
    EXPECT_EQ(storeCalls(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
}

// The store waits for the instrument with events running: the editor leaving
// the on-line state meanwhile (the instrument switched off) closes the page, the
// wait frees it, and Store touches nothing of it afterwards.
TEST_F(UtilityTest, APageFreedWhileTheStoreWaitsIsNotTouchedAfterwards) {
    UtilityPage* dialog = open();
    bool gone = false;
    core().duringStore = [&] {
        // Queued, so the slot runs from the events processed during the wait and not inside this
        // callback. The state 0 closes the page, and waitUntil then runs until its delete has been
        // carried out.
        QMetaObject::invokeMethod(dialog, "onlineChanged", Qt::QueuedConnection, Q_ARG(int, 0));
        gone = wait_test::waitUntil(&core(), [&] { return page.isNull(); });
    };
    dialog->btnStore->click();
    // The callback refers to locals of this test, so it must not stay in the core after they go
    // out of scope. `dialog` is already dangling here; only `page` may be asked.
    core().duringStore = nullptr;
    EXPECT_TRUE(gone) << "the wait ran no deferred delete";
    EXPECT_EQ(storeCalls(), 1);
    EXPECT_TRUE(page.isNull());
}

TEST_F(UtilityTest, StoreWithoutMemoryOnlyCloses) {
    // No core is attached, so accept() has nothing to store to and must still close the page.
    page = new UtilityPage(nullptr, nullptr);
    page->accept();
    EXPECT_EQ(storeCalls(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
}

TEST_F(UtilityTest, OnlyTheOnlineStateKeepsThePageOpen) {
    for (int state : {2, 0, 1, 3}) {
        SCOPED_TRACE(state);
        UtilityPage* dialog = open();
        dialog->onlineChanged(state);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(page.isNull(), state != Utility_tollan::kOnline);
        // Frees the page that stayed open for the on-line state before the next open() overwrites
        // the pointer; for the other states it is already null.
        delete page.data();
    }
}

TEST_F(UtilityTest, EscapeClosesWithoutStore) {
    UtilityPage* dialog = open();
    QAction* escape = nullptr;
    // The action is found by its shortcut and triggered directly, so the test needs neither
    // keyboard focus nor an active window.
    for (QAction* action : dialog->actions())
        if (action->shortcut() == QKeySequence(QStringLiteral("Escape"))) escape = action;
    ASSERT_NE(escape, nullptr);
    escape->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(storeCalls(), 0);
}

} // namespace
