/*
 * Drives the Store Voice page, its user bank list, the import lists and the store failure box
 * against a shared fake core that records what it is asked to do. A test seeds the fake
 * parameters, opens a page, triggers an action, then compares the recorded call strings and their
 * order. Closing goes through deferred deletion, so a test flushes posted DeferredDelete events
 * first and then asks a QPointer whether the page is gone. Some tests bypass the fake's overrides
 * with qualified calls, or emit transfer endings by hand, to reach the code behind them. The
 * helpers between the tests pump events, build endings, read menus and filter calls.
 */
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "ImportStoreTestSupport.h"

#include "addons/importstore/ImportList.h"
#include "addons/importstore/ImportStoreEventFilters.h"
#include "addons/importstore/ImportStoreIEditorExtensions.h"
#include "addons/importstore/ImportStoreMessages.h"
#include "addons/importstore/StoreDialog.h"
#include "addons/importstore/UserBankList.h"
#include "console/TimerThread.h"
#include "console/VornQObject.h"
#include "console/tests/FreedInWait.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <functional>

using namespace importstore_test;

namespace {

using StorePage = ImportStoreIEditorExtensions<StoreVoice>;

// Fixture that opens a page on a chosen voice. The core comes from the base class, so values a
// test writes into it have to be set before the page that depends on them is opened.
class StoreVoiceTest : public SharedCoreTest {
protected:
    // The current part 2 holds the voice at (msb, lsb, program).
    QPointer<StorePage> open(int msb, int lsb, int program) {
        // The last number of a key is the channel: the first line makes part 2 current, and the
        // next three describe the voice of channel 2. They are written before the page exists, so
        // whatever it reads while attaching already sees this voice.
        core().fakeParams[{216, 8, 0}] = 2;
        core().fakeParams[{45, 1, 2}] = msb;
        core().fakeParams[{45, 2, 2}] = lsb;
        core().fakeParams[{45, 3, 2}] = program;
        // The page has no parent and QPointer does not own it. A test must therefore either delete
        // it or let its deferred deletion run.
        auto* page = new StorePage(nullptr, nullptr);
        page->attachMemAPI(&core());
        return page;
    }
    // Pages and boxes that were closed but not yet deleted go here, before the base fixture tears
    // down what they were attached to.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SharedCoreTest::TearDown();
    }
};

} // namespace

// Checks the opening state for a storable voice: cursor on its slot, a list limited to storable
// banks of the same type, Store offered and the name editor set up.
TEST_F(StoreVoiceTest, TheListOpensOnTheCurrentVoicesSlotWithBanksOfItsTypeOnly) {
    QPointer<StorePage> page = open(63, 8, 3);
    StoreVoiceUserBankList* list = page->userBankList();
    ASSERT_NE(list, nullptr);
    int bank = -1, number = -1;
    ASSERT_TRUE(list->currentSlot(&bank, &number));
    // The bank number is asked from the core rather than written down, so the test holds whatever
    // number the core gives to 63/8.
    unsigned normal1 = 0;
    core().MAPI_getVoiceBankFromMSBLSB(63, 8, &normal1);
    EXPECT_EQ(bank, int(normal1));
    EXPECT_EQ(number, 3);
    const int type = core().MAPI_getVoiceBankType(VoiceBank::Bank(normal1));
    // Walks the whole list, not just the current bank: one entry from a bank of another type, or
    // from one that cannot be stored to, fails the test.
    for (int e = 0; e < list->libraryList()->entryCount(); ++e) {
        int b = -1;
        ASSERT_TRUE(list->slotOf(e, &b, nullptr));
        EXPECT_EQ(core().MAPI_getVoiceBankType(VoiceBank::Bank(b)), type);
        EXPECT_TRUE(core().MAPI_canStoreVoiceBank(VoiceBank::Bank(b)));
    }
    // isHidden() is used because the page was never shown. isVisible() would be false for a child
    // of an unshown page even when Store is offered.
    EXPECT_FALSE(page->btnStore->isHidden());
    EXPECT_EQ(page->storeNameEdit->maxLength(), 20);
    EXPECT_EQ(page->storeNameEdit->trancateMode(), CNameEditor_tollan::TrancateBothSpaces);
    // An empty report is the passing result; anything else is printed by the failed comparison.
    EXPECT_EQ(caption_state::report(*page, "storeSuperClass"), "");
    EXPECT_EQ(caption_state::reportUnreadable(*page, "storeSuperClass"), "");
    delete page;
}

// Bank 63/0 has no entry in the user list, so there is no target slot. The list then has no
// cursor, and accept() has to stop before the first call to the core.
TEST_F(StoreVoiceTest, APresetVoiceOpensWithoutACurrentSlotAndStoreHidden) {
    QPointer<StorePage> page = open(63, 0, 3);
    EXPECT_EQ(page->userBankList()->currentEntry(), -1);
    EXPECT_TRUE(page->btnStore->isHidden());
    EXPECT_EQ(caption_state::report(*page, "storeSuperClass"), "");
    page->accept();
    EXPECT_TRUE(core().calls().empty()) << "Return does nothing without a slot";
    delete page;
}

// Fixes the exact order after a successful store: the store itself, the two parameter writes, then
// the undo flush. The second round opens a new page and expects the same sequence again.
TEST_F(StoreVoiceTest, StoringByModeClearsThePartsFlagMarksTheDataAndFlushesUndo) {
    for (int round = 0; round < 2; ++round) {
        core().clearCalls();
        QPointer<StorePage> page = open(63, 8, 5);
        page->show();
        // The mode decides which store call is expected, so it is read before accept() runs.
        const bool wasVoiceMode = core().MAPI_isVoiceMode();
        page->accept();
        std::vector<std::string> expected;
        unsigned normal1 = 0;
        core().MAPI_getVoiceBankFromMSBLSB(63, 8, &normal1);
        // In voice mode the call carries bank and program; otherwise the part number 2 comes
        // first. With bank B and program 5 that is "storeVoice B 5" or "storeMixVoice 2 B 5".
        expected.push_back(wasVoiceMode ? "storeVoice " + std::to_string(normal1) + " 5"
                                        : "storeMixVoice 2 " + std::to_string(normal1) + " 5");
        // Block 215, parameter 4, channel 2: the channel is the part that was stored. The next
        // write goes to channel 0 instead.
        expected.push_back("set 215/4/2=0");
        expected.push_back("set 215/1/0=1");
        expected.push_back("flushUndo");
        EXPECT_EQ(core().calls(), expected) << round;
        // accept() only schedules the deletion, so without this flush the QPointer would still be
        // set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull()) << "the dialog closes once stored";
        // The expectation above does not end the test, so a page that wrongly survived is removed
        // before the next round.
        if (page) delete page;
    }
}

// Covers both modes: a failed store must stop the sequence after its first call, leave the page
// usable and show one box, and a second attempt on the same page must then run the full sequence.
TEST_F(StoreVoiceTest, AFailedStoreKeepsTheFlagsAndUndoAndTheDialogOpenAndSaysWhy) {
    unsigned normal1 = 0;
    core().MAPI_getVoiceBankFromMSBLSB(63, 8, &normal1);
    const struct {
        const char* name;
        int voiceMode;
        std::string store;
    } cases[] = {{"voice mode", 1, "storeVoice " + std::to_string(normal1) + " 5"},
                 {"multi mode", 0, "storeMixVoice 2 " + std::to_string(normal1) + " 5"}};
    for (const auto& c : cases) {
        core().clearCalls();
        core().voiceMode = c.voiceMode;
        // Set again in every case, because the retry further down leaves the result at S_OK.
        core().storeVoiceResult = E_FAIL;
        QPointer<StorePage> page = open(63, 8, 5);
        page->show();
        page->accept();
        // Exactly one call is expected. A parameter write or an undo flush after the failure would
        // make the list longer and fail here.
        EXPECT_EQ(core().calls(), std::vector<std::string>{c.store})
            << c.name << ": no flag cleared, nothing marked, undo kept";
        // Had the page closed itself, this flush would delete it and the next check would see a
        // null pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(page.isNull()) << c.name << ": the dialog stays open";
        const QList<QMessageBox*> boxes = warnings();
        // An assertion rather than an expectation, since the lines below index the first box.
        ASSERT_EQ(boxes.size(), 1) << c.name;
        EXPECT_EQ(boxes[0]->parentWidget(), page.data()) << c.name;
        // The text counts programs from one and pads to three digits: program 5 reads as 006.
        EXPECT_EQ(boxes[0]->text(), QStringLiteral("Store to USER1:006 failed: the editor could not carry it out "
                                                   "(%1). Try again.")
                                        .arg(errorText(E_FAIL)))
            << c.name;
        EXPECT_FALSE(errorText(E_FAIL).isEmpty());

        // Dismissed, the same dialog can try again.
        boxes[0]->button(QMessageBox::Ok)->click();
        // Removes the dismissed box, so that the last check of warnings() would see a new box
        // only.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(page.isNull()) << c.name;
        core().storeVoiceResult = S_OK;
        core().clearCalls();
        page->accept();
        EXPECT_EQ(core().calls(), (std::vector<std::string>{c.store, "set 215/4/2=0", "set 215/1/0=1", "flushUndo"}))
            << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull()) << c.name;
        EXPECT_TRUE(warnings().isEmpty()) << c.name;
        if (page) delete page;
    }
}

// The store waits for the instrument with events running: the dialog freed
// meanwhile (its window closed) is not touched once the wait returns, and the
// store made is marked as one made with the dialog open.
TEST_F(StoreVoiceTest, ADialogFreedWhileItsStoreWaitsIsNotTouchedAndTheStoreIsMarked) {
    // accept() is still on the stack when its page is freed in this test, so whatever it does
    // after the wait must not go through the page.
    QPointer<StorePage> page = open(63, 8, 5);
    page->show();
    bool gone = false;
    // Both members are set before accept(): the callback is run from inside the store's wait,
    // frees the page there and records whether that worked.
    core().waiting = "store";
    core().duringWait = [&] { gone = wait_test::freedInAWait(&core(), page); };
    // A plain pointer starts the call because the QPointer becomes null halfway through it.
    StorePage* const dialog = page.data();
    dialog->accept();
    // The callback captures locals of this test by reference, so it must not stay in the shared
    // core.
    core().duringWait = nullptr;
    EXPECT_TRUE(gone) << "the wait ran no deferred delete";
    EXPECT_TRUE(page.isNull());
    const std::vector<std::string> calls = core().calls();
    // Guards the indexing below. Four calls mean the store was followed by its complete marking
    // although the page was gone.
    ASSERT_EQ(calls.size(), 4u);
    // Only the beginning is compared, since the rest of the store call depends on the mode.
    EXPECT_EQ(calls[0].rfind("store", 0), 0u) << calls[0];
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()),
              (std::vector<std::string>{"set 215/4/2=0", "set 215/1/0=1", "flushUndo"}));
}

namespace {

// Runs the event loop in slices of up to 5 ms until the condition holds. Past the deadline the
// condition is asked once more, so an answer that arrived in the last slice still counts.
bool eventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > test_deadline::kMustComeMs) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Builds an ending as the core would report it. The target is the slot as text, such as USER1:006,
// and stays empty for kinds that name no slot.
Transfer::Ending storeEnding(Transfer::Kind kind, Transfer::Outcome outcome, Transfer::Reason reason,
                             const char* target = "") {
    Transfer::Ending ending{kind, outcome, reason};
    ending.target = QString::fromLatin1(target);
    return ending;
}

} // namespace

// A store's failure box follows the store: the instrument's answer, come after
// the editor stopped waiting, makes it say the store was made after all, and
// it no longer warns. Another store's end leaves it. The instrument is a
// scripted peer: nothing answers the request, then the answer arrives on the
// editor's port while the box is up.
TEST_F(StoreVoiceTest, AFailureBoxSaysTheStoreWasMadeAfterAllWhenItsLateAnswerComes) {
    // The wait for the answer lasts 30 ms.
    Vorn_Timing::setTimeScale(0.01);
    // The qualified name skips the fake's override and runs the base class's code, which is what
    // makes the real wait for an answer happen. The same parameter is set to 0 at the end of the
    // test.
    ASSERT_EQ(core().VornIMemAPI_tollan::MAPI_setIndParam(216, 3, 0, 2, 0xFFFFFFFFu, IMemAPI::EPostAction_Default),
              S_OK);
    const HRESULT stored = core().VornIMemAPI_tollan::MAPI_storeSystem();
    // Full speed comes back before anything is asserted, so a failure below cannot leave the
    // shortened waits to later tests.
    Vorn_Timing::setTimeScale(1.0);
    ASSERT_TRUE(FAILED(stored));
    QPointer<QMessageBox> box = NS_ImportStoreMessage_tollan::showStoreFailure(
        nullptr, &core(), stored, {Transfer::Kind::StoreGlobal, Transfer::Outcome::Failed});
    ASSERT_FALSE(box.isNull());
    const QString failed = QStringLiteral(
        "Store Global failed: the instrument does not answer. Check its power, ports and device number in Setup.");
    EXPECT_EQ(box->text(), failed);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);

    // Three endings that must not touch the box: two of other kinds, although both are done, and
    // one of the right kind that is still under way.
    for (const Transfer::Ending& other :
         {storeEnding(Transfer::Kind::StoreMixing, Transfer::Outcome::Done, Transfer::Reason::AnsweredLate),
          storeEnding(Transfer::Kind::StoreVoice, Transfer::Outcome::Done, Transfer::Reason::None, "USER1:006"),
          storeEnding(Transfer::Kind::StoreGlobal, Transfer::Outcome::UnderWay, Transfer::Reason::None)}) {
        core().companion()->emitTransferEnded(other);
        EXPECT_EQ(box->text(), failed) << Transfer::text(other).toStdString();
    }

    // The peer's late answer, handed to the core on port 1 as received data. No store is waiting
    // for it any more.
    const unsigned char answer[] = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x00, 0x07, 0x00, 0xF7};
    ASSERT_EQ(core().MAPI_readMIDIFromPort(1, answer, int(sizeof answer), false, false), S_OK);
    const QString after = QStringLiteral("Store Global done after all: the instrument answered after the editor "
                                         "stopped waiting. The edits stay marked: store again to clear the marks.");
    // A box that vanished also ends the loop, so that case fails at the next assertion at once
    // instead of using up the whole deadline.
    EXPECT_TRUE(eventsUntil([&] { return box.isNull() || box->text() == after; }));
    ASSERT_FALSE(box.isNull()) << "the box should stay and say what became of the store";
    EXPECT_EQ(box->text(), after);
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    box->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    // Undoes the setting made at the start, through the same base class call, because the core is
    // shared between tests.
    ASSERT_EQ(core().VornIMemAPI_tollan::MAPI_setIndParam(216, 3, 0, 0, 0xFFFFFFFFu, IMemAPI::EPostAction_Default),
              S_OK);
}

// The open user bank lists follow the stores: once a voice is in a slot (a
// store confirmed, late or not, or made off line), each shows the slot's new
// name; a store that failed or is under way changes nothing there.
TEST_F(StoreVoiceTest, TheOpenUserBankListsShowAVoiceOnceItsStoreEnded) {
    unsigned normal1 = 0;
    ASSERT_EQ(core().MAPI_getVoiceBankFromMSBLSB(63, 8, &normal1), S_OK);
    // Slots count from zero, so 8 is the slot the endings below call USER1:009. It is not the slot
    // the page opens on, which is 3.
    constexpr int kSlot = 8;
    QPointer<StorePage> page = open(63, 8, 3);
    ImportUserBankList imports(nullptr, &core());
    // One open list and the index of the watched slot in it.
    struct View {
        const char* name;
        CLibraryList_tollan* list;
        int entry;
    };
    // The entry is looked up in each list separately, because the same slot need not have the same
    // index in both.
    const View views[] = {
        {"Store Voice", page->userBankList()->libraryList(), page->userBankList()->entryOf(int(normal1), kSlot)},
        {"Import", imports.libraryList(), imports.entryOf(int(normal1), kSlot)},
    };
    for (const View& view : views) ASSERT_GE(view.entry, 0) << view.name;

    // The slot's data and name are read first: the loop rewrites the same data under new names,
    // and the end of the test puts the old name back.
    QByteArray voice;
    ASSERT_EQ(core().MAPI_getBankVoiceParam(voice, VoiceBank::Bank(normal1), kSlot), S_OK);
    QString original;
    ASSERT_EQ(core().MAPI_getVoiceName(normal1, unsigned(kSlot), &original), S_OK);
    // One ending, and whether the lists must show the new name after it.
    struct Row {
        const char* name;
        Transfer::Ending ending;
        bool shown;
    };
    // The two endings that change nothing come first, while the lists still show the original
    // name. The three that leave the voice in the slot follow.
    const Row rows[] = {
        {"failed", storeEnding(Transfer::Kind::StoreVoice, Transfer::Outcome::Failed, Transfer::Reason::NoAnswer,
                               "USER1:009"),
         false},
        {"under way", storeEnding(Transfer::Kind::StoreVoice, Transfer::Outcome::UnderWay, Transfer::Reason::None,
                                  "USER1:009"),
         false},
        {"done after all", storeEnding(Transfer::Kind::StoreVoice, Transfer::Outcome::Done,
                                       Transfer::Reason::AnsweredLate, "USER1:009"),
         true},
        {"done", storeEnding(Transfer::Kind::StoreVoice, Transfer::Outcome::Done, Transfer::Reason::None, "USER1:009"),
         true},
        {"in the editor only", storeEnding(Transfer::Kind::StoreVoice, Transfer::Outcome::DoneInEditorOnly,
                                           Transfer::Reason::NotSent, "USER1:009"),
         true},
    };
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One list's name serves as the old value for both, since every round requires the two to
        // agree.
        const QString before = views[0].list->entryName(views[0].entry);
        const QString name = QStringLiteral("Stored %1").arg(++round);
        const QByteArray text = "0:0:" + name.toLatin1();
        // The slot gets its new name before the ending is emitted. In round 1 it already holds
        // "Stored 1", yet the lists must keep the old name; in round 3 the ending must bring up
        // "Stored 3".
        ASSERT_EQ(core().VornIMemAPI_tollan::MAPI_setBankVoiceParam(text.constData(), voice, VoiceBank::Bank(normal1),
                                                                    kSlot),
                  S_OK);
        core().companion()->emitTransferEnded(row.ending);
        for (const View& view : views) {
            EXPECT_EQ(view.list->entryName(view.entry), row.shown ? name : before) << view.name;
        }
    }
    // Puts the original name back, so the shared core's bank is as it was before the loop.
    core().VornIMemAPI_tollan::MAPI_setBankVoiceParam(original.toLatin1().constData(), voice,
                                                      VoiceBank::Bank(normal1), kSlot);
    delete page;
}

// Cancelling outside a renaming closes the page and leaves no recorded call at all.
TEST_F(StoreVoiceTest, EscapeCloses) {
    QPointer<StorePage> page = open(63, 8, 1);
    page->show();
    page->cancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(core().calls().empty());
    if (page) delete page;
}

// ---- context menus ----

namespace {

// Returns the row texts in menu order and leaves separators out. Both optional results are added
// to, not reset, so a caller that reuses its variables must clear them between menus.
QStringList menuTexts(QMenu* menu, QList<bool>* enabled = nullptr, int* separators = nullptr) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            if (separators) ++*separators;
            continue;
        }
        texts << action->text();
        if (enabled) *enabled << action->isEnabled();
    }
    return texts;
}

} // namespace

// Checks rows, enabled states and separators in both views. The runner takes the place of the
// menu's own loop, so nothing blocks while the test looks inside.
TEST_F(StoreVoiceTest, ContextMenusShowTheirRowsAndOpenOnlyOnceAtATime) {
    ImportList list(nullptr, &core(), ImportList::kCategoryView, 1);
    CImportEventFilter* filter = list.eventFilterObject();
    QStringList texts;
    QList<bool> enabled;
    int separators = 0;
    int runs = 0;
    filter->setMenuRunner([&](QMenu* menu, const QPoint& position) {
        ++runs;
        texts = menuTexts(menu, &enabled, &separators);
        // A second request while this menu runs opens none.
        QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(1, 1), position);
        // The second request must be reported as handled without a new menu: the run count checked
        // later stays at 1.
        EXPECT_TRUE(filter->eventFilter(list.categoryView(), &again));
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(10, 10));
    EXPECT_TRUE(filter->eventFilter(list.categoryView(), &request));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("All &Open"), QStringLiteral("All C&lose"),
                                  QStringLiteral("C&ategory"), QStringLiteral("&Bank")}));
    // The row of the view already on show is disabled: Category here, and Bank after the switch
    // below.
    EXPECT_EQ(enabled, (QList<bool>{true, true, false, true}));
    EXPECT_EQ(separators, 1);

    list.setView(ImportList::kBankView);
    // Cleared because menuTexts appends; otherwise the second comparison would see eight values.
    enabled.clear();
    EXPECT_TRUE(filter->eventFilter(list.bankView(), &request));
    EXPECT_EQ(enabled, (QList<bool>{true, true, true, false}));

    ImportUserBankList users(nullptr, &core());
    CUserBankEventFilter* userFilter = users.eventFilterObject();
    separators = 0;
    userFilter->setMenuRunner([&](QMenu* menu, const QPoint&) { texts = menuTexts(menu, nullptr, &separators); });
    EXPECT_TRUE(userFilter->eventFilter(users.libraryList(), &request));
    // The user bank list offers only the two folder rows, with no view rows and hence no
    // separator.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("All &Open"), QStringLiteral("All C&lose")}));
    EXPECT_EQ(separators, 0);
}

TEST_F(StoreVoiceTest, TheMenusCategoryAndBankRowsClickTheDialogsButtons) {
    // Opened in the bank view, because the Category row is disabled while the category view is on
    // show.
    ImportList list(nullptr, &core(), ImportList::kBankView, 1);
    int categories = 0, banks = 0;
    QObject::connect(&list, &ImportList::clickCategory, [&] { ++categories; });
    QObject::connect(&list, &ImportList::clickBank, [&] { ++banks; });
    list.eventFilterObject()->setMenuRunner([](QMenu* menu, const QPoint&) {
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("C&ategory")) action->trigger();
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(10, 10));
    list.eventFilterObject()->eventFilter(list.bankView(), &request);
    EXPECT_EQ(categories, 1);
    EXPECT_EQ(banks, 0);
}

// ---- keys while renaming, and what closes or hides ----

namespace {

// The page's own key action: what the key does wherever the focus is inside.
QAction* keyAction(QWidget* page, const char* key) {
    for (QAction* action : page->actions())
        if (action->shortcut() == QKeySequence(QString::fromLatin1(key))) return action;
    // Null tells the caller that the page has no action for this key; the tests assert on it
    // before triggering.
    return nullptr;
}

// Sends the focus event straight to the editor, so renaming starts without depending on window
// activation. The text is set through the QLineEdit base to skip the editor's own handling.
void startRenaming(StorePage* page, const QString& typed) {
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(page->storeNameEdit, &in);
    page->storeNameEdit->QLineEdit::setText(typed);
}

// Keeps the calls beginning with "store", which covers both modes and drops parameter writes and
// undo flushes.
std::vector<std::string> storeCalls(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& call : calls)
        if (call.rfind("store", 0) == 0) out.push_back(call);
    return out;
}

} // namespace

// Return has two meanings on this page. While the name is being edited it only applies the trimmed
// text; the next one stores and closes.
TEST_F(StoreVoiceTest, ReturnWhileRenamingAppliesAndStaysASecondReturnStores) {
    QPointer<StorePage> page = open(63, 8, 6);
    page->show();
    QAction* enter = keyAction(page, "Return");
    ASSERT_NE(enter, nullptr);
    startRenaming(page, QStringLiteral("  Warm Strings  "));
    ASSERT_TRUE(page->storeNameEdit->isEditing());
    enter->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(page.isNull()) << "the first Return only ends the renaming";
    EXPECT_FALSE(page->storeNameEdit->isEditing());
    EXPECT_EQ(page->storeNameEdit->text(), QStringLiteral("Warm Strings")) << "trimmed at both ends";
    EXPECT_TRUE(storeCalls(core().calls()).empty());

    enter->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(storeCalls(core().calls()).size(), 1u);
    if (page) delete page;
}

// The first Escape puts the old name back and keeps the page; the second closes it. Neither may
// reach a store call.
TEST_F(StoreVoiceTest, EscapeWhileRenamingRestoresTheNameAndStaysASecondEscapeClosesWithoutStoring) {
    QPointer<StorePage> page = open(63, 8, 7);
    page->show();
    // Read before typing, as this is the text that Escape has to bring back.
    const QString before = page->storeNameEdit->text();
    QAction* escape = keyAction(page, "Escape");
    ASSERT_NE(escape, nullptr);
    startRenaming(page, QStringLiteral("Thrown Away"));
    escape->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(page.isNull()) << "the first Escape only ends the renaming";
    EXPECT_FALSE(page->storeNameEdit->isEditing());
    EXPECT_EQ(page->storeNameEdit->text(), before);

    escape->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(storeCalls(core().calls()).empty());
    if (page) delete page;
}

// The page must compare the reported mode with the one it opened on: a repeated 5 leaves even a
// half-typed name alone, while 1 closes it.
TEST_F(StoreVoiceTest, AHardwareModeChangeClosesWithoutStoringAndTheSameModeDoesNot) {
    const std::tuple<short, short, short> mode{216, 2, 0};
    // Set before open(), so that 5 is the mode the page starts from.
    core().fakeParams[mode] = 5;
    QPointer<StorePage> page = open(63, 8, 8);
    page->show();
    startRenaming(page, QStringLiteral("Half Typed"));
    // A report of the same mode changes nothing.
    QMetaObject::invokeMethod(page, "modeChanged");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page->storeNameEdit->isEditing());

    core().fakeParams[mode] = 1;
    QMetaObject::invokeMethod(page, "modeChanged");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(storeCalls(core().calls()).empty());
    if (page) delete page;
}

TEST_F(StoreVoiceTest, AVoiceTypeChangeHidesStoreAndItsGlowAndReturnThenStoresNothing) {
    QObject receiver;
    // The notifier is used to turn the parameter's name into its block, parameter and channel,
    // which then serve as the key into the fake parameters.
    CSimpleNotifier_tollan* notifier =
        CSimpleNotifier_tollan::Create(core(), &receiver, QStringLiteral("FEkVoiceCommon/kType"), 2, nullptr);
    ASSERT_NE(notifier, nullptr);
    const std::tuple<short, short, short> type{notifier->block, notifier->parameter, notifier->channel};
    core().fakeParams[type] = 0;
    QPointer<StorePage> page = open(63, 8, 9);
    ASSERT_FALSE(page->btnStore->isHidden());
    EXPECT_FALSE(page->frameEnter->isHidden());

    // Any difference from the type at opening is enough: Store and its frame hide, and accept()
    // then neither stores nor closes.
    core().fakeParams[type] = 1;
    QMetaObject::invokeMethod(page, "selectChanged");
    EXPECT_TRUE(page->btnStore->isHidden());
    EXPECT_TRUE(page->frameEnter->isHidden());
    page->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(storeCalls(core().calls()).empty());

    // Back to the type it opened with: Store returns.
    core().fakeParams[type] = 0;
    QMetaObject::invokeMethod(page, "selectChanged");
    EXPECT_FALSE(page->btnStore->isHidden());
    delete page;
}
