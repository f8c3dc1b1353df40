// The phrase and multi libraries on the editor core: the phrase list and its
// current row, the undo step of OK and the write-back of Cancel, the keyboard's
// delayed commit; the multi list, and a multi loaded only on OK.
#include "addons/maineditor/tree/tests/LibraryTestCore.h"

#include "addons/maineditor/tree/LibraryMulti.h"
#include "addons/maineditor/tree/LibraryPhrase.h"
#include "framework/memapi/ParamInfo.h"

#include <QAbstractEventDispatcher>
#include <QDataStream>
#include <QKeyEvent>
#include <QTimerEvent>

// Named, as the test files are compiled together.
namespace phrase_multi_library_test {

using namespace library_test;
// Declared here, so that the names of other test files compiled with this one do not clash.
using library_test::kEditorStateBlock;
using library_test::kEditorStateOnline;
using library_test::settle;

// The expected call strings below spell this number out, as in "setIndParam 210 1 6 3", so a
// change here has to be made there as well.
constexpr short kPhraseBlock = 210;

// The event goes straight to the widget through sendEvent: it needs no keyboard focus and is
// handled before the call returns, so a test can look at the list's waiting commit right after it.
void pressKey(QWidget* widget, int code)
{
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Asks the event dispatcher of the current thread, which knows the timers registered for the
// object. A timer that has been stopped or replaced gives -1, so comparing the result with an
// interval also proves that the timer still runs.
int timerInterval(QObject* object, int timerId)
{
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(object))
        if (timer.timerId == timerId)
            return timer.interval;
    return -1;
}

// Delivers the expiry by hand, so that a test need not wait out the real interval. The real timer
// is not touched here; stopping it is left to the object that receives the event.
void fireTimer(QObject* object, int timerId)
{
    // Id 0 means that no timer runs. The assertion leaves only this helper: the calling test is
    // marked as failed but carries on after the call.
    ASSERT_NE(timerId, 0);
    QTimerEvent event(timerId);
    QCoreApplication::sendEvent(object, &event);
}

class LibraryPhraseTest : public LibraryPopupTest<LibraryPhrase> {
protected:
    // Writes to the editor directly, past the pop-up, so the value is in place before setPart
    // reads it and does not count as a choice. The part is the third argument, after the block and
    // a fixed 1.
    void holdPhrase(int part, int phrase) { ASSERT_EQ(editor().write(kPhraseBlock, 1, short(part), phrase), S_OK); }
    int heldPhrase(int part) { return editor().read(kPhraseBlock, 1, short(part)); }
};

TEST_F(LibraryPhraseTest, EntryIIsPhraseIPlusOneAndThePartsPhraseIsCurrent)
{
    QMap<unsigned, QString> phrases;
    core().MAPI_getPhraseList(phrases);
    CLibraryList_tollan* list = popup->libraryList();
    ASSERT_NE(list, nullptr);
    // The next test chooses entry 6, which is phrase 7, so a shorter list could not serve it.
    ASSERT_GE(phrases.size(), 7);
    ASSERT_EQ(list->entryCount(), phrases.size());
    for (int i = 0; i < list->entryCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->entryColumns(i), QStringList{QString::number(i + 1)});
        // The text has the form category number, colon, name: from "3:Abc" section 0 gives the
        // category 3 and section 1 the name "Abc". The folder is then checked against the name the
        // core gives for that number.
        const QString text = phrases.value(unsigned(i + 1));
        EXPECT_EQ(list->entryName(i), text.section(QLatin1Char(':'), 1, 1));
        QString category;
        ASSERT_EQ(core().MAPI_getPhraseCategoryName(text.section(QLatin1Char(':'), 0, 0).toUInt(), &category), S_OK);
        EXPECT_EQ(list->folderName(list->entryFolder(i)), category);
    }
    EXPECT_FALSE(popup->frameCategoryBankSelect->isVisibleTo(popup.get()));

    holdPhrase(3, 5);
    popup->setPart(3);
    EXPECT_EQ(list->currentEntry(), 4);
    EXPECT_EQ(popup->savedPhrase(), 5);
    // The model keeps phrases from 1; the core's answer 0 stands for none.
    core().heldValues[{kPhraseBlock, 1, 4}] = 0;
    popup->setPart(4);
    // With no phrase held no row may be current, above all not row 4 left over from part 3.
    EXPECT_EQ(list->currentEntry(), -1);
}

TEST_F(LibraryPhraseTest, TwoChoicesAndOkRecordOneStepBackToTheOpeningPhrase)
{
    holdPhrase(6, 2);
    popup->setPart(6);
    // Whatever opening the part called is dropped here, so that the writes compared below come
    // from the two choices and OK.
    core().clearCalls();
    popup->programChange(2);
    EXPECT_EQ(heldPhrase(6), 3);
    popup->programChange(6);
    EXPECT_EQ(heldPhrase(6), 7);
    popup->decideClose();
    // Each choice is written at once, entry 2 as phrase 3 and entry 6 as phrase 7, while the undo
    // step comes once and after both. The filter leaves out other calls the core may have
    // recorded.
    EXPECT_EQ(callsStartingWith(core().calls(), {"setIndParam", "pushUndoObject"}),
              (std::vector<std::string>{"setIndParam 210 1 6 3 dirty 1", "setIndParam 210 1 6 7 dirty 1",
                                        "pushUndoObject"}));
    const std::vector<QByteArray> pushed = core().pushedUndo();
    ASSERT_EQ(pushed.size(), 1u);
    QDataStream stream(pushed[0]);
    TParamInfoReader phrase(&stream);
    ASSERT_EQ(stream.status(), QDataStream::Ok);
    // The stream ends after one record, so the step holds the phrase alone.
    EXPECT_TRUE(stream.atEnd());
    // The record has the part as its channel and 1 as its parameter, the other way round from
    // write, which takes 1 first and then the part. The value is 2, the phrase held when the part
    // was set, and not the 3 chosen in between.
    EXPECT_EQ(std::tuple(phrase.block, phrase.channel, phrase.parameter, phrase.variant.toInt()),
              std::tuple(kPhraseBlock, short(6), short(1), 2));
    EXPECT_FALSE(popup->isChanged());

    // Undo brings the phrase of the opening moment back.
    ASSERT_EQ(core().MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(heldPhrase(6), 2);
}

TEST_F(LibraryPhraseTest, CancelWritesTheOpeningPhraseBackAndNothingElse)
{
    holdPhrase(1, 4);
    popup->setPart(1);
    // Entries 0 and 9 write phrases 1 and 10, so the opening phrase 4 is two choices back when
    // Cancel comes.
    popup->programChange(0);
    popup->programChange(9);
    core().clearCalls();
    popup->cancelClose();
    // The whole call list is compared, without a filter: one write and no undo step. Going back
    // through phrase 1 or recording the return would fail here.
    EXPECT_EQ(core().calls(), (std::vector<std::string>{"setIndParam 210 1 1 4 dirty 1"}));
    EXPECT_EQ(heldPhrase(1), 4);
    EXPECT_FALSE(popup->isChanged()) << "nothing is left to undo";
    EXPECT_TRUE(popup->isClosed());
    EXPECT_FALSE(popup->closedAccepted());
    // Without a choice Cancel writes nothing.
    popup->setPart(2);
    core().clearCalls();
    popup->cancelClose();
    EXPECT_TRUE(core().calls().empty());
}

TEST_F(LibraryPhraseTest, NoStepIsRecordedForThePartOfAClosedPopup)
{
    // Closed from outside after a choice: the close leaves part -1; the next
    // opening records nothing for it.
    holdPhrase(2, 1);
    popup->setPart(2);
    // Entry 4 writes phrase 5, and close, which is neither OK nor Cancel, leaves it standing. That
    // is why the second opening finds 5 as its saved phrase and no longer 1.
    popup->programChange(4);
    popup->close();
    EXPECT_EQ(popup->part(), -1);
    popup->setPart(2);
    EXPECT_TRUE(core().pushedUndo().empty());
    EXPECT_EQ(core().undoStackSize(), 0);
    EXPECT_EQ(popup->savedPhrase(), 5);

    // A choice for one part is recorded when another part takes the pop-up.
    popup->programChange(1);
    popup->setPart(3);
    ASSERT_EQ(core().pushedUndo().size(), 1u);
    QDataStream stream(core().pushedUndo()[0]);
    TParamInfoReader phrase(&stream);
    // Setting part 3 records the step for part 2, the part being left, with phrase 5, from which
    // the choice of entry 1 started.
    EXPECT_EQ(std::tuple(phrase.channel, phrase.variant.toInt()), std::tuple(short(2), 5));
}

TEST_F(LibraryPhraseTest, KeyboardBrowsingAppliesAPhraseOnlyOnceTheKeysRest)
{
    holdPhrase(5, 1);
    popup->setPart(5);
    CLibraryList_tollan* list = popup->libraryList();
    pressKey(list, Qt::Key_Down);
    const int first = list->clickCommitTimerId();
    ASSERT_NE(first, 0);
    // The first key gets the long wait of 550 ms and the key that follows while it waits gets 110
    // ms. Neither writes anything, so the part still holds phrase 1.
    EXPECT_EQ(timerInterval(list, first), 550);
    EXPECT_EQ(heldPhrase(5), 1) << "nothing applied while the keys move";
    pressKey(list, Qt::Key_Down);
    EXPECT_EQ(timerInterval(list, list->clickCommitTimerId()), 110);
    EXPECT_EQ(heldPhrase(5), 1);
    // Kept before the timer fires, because the expected phrase is worked out from it afterwards:
    // pending entry plus one.
    const int pending = list->pendingEntry();
    ASSERT_GE(pending, 0);
    fireTimer(list, list->clickCommitTimerId());
    EXPECT_EQ(heldPhrase(5), pending + 1);
    EXPECT_TRUE(popup->isChanged());

    // A key still waiting when OK is pressed is applied and recorded too.
    pressKey(list, Qt::Key_Down);
    const int waiting = list->pendingEntry();
    ASSERT_NE(waiting, pending);
    popup->decideClose();
    EXPECT_EQ(heldPhrase(5), waiting + 1);
    // Two phrases were applied, one by the timer and one by OK, yet there is one step and it leads
    // back to phrase 1, held when the part was set.
    ASSERT_EQ(core().pushedUndo().size(), 1u);
    QDataStream stream(core().pushedUndo()[0]);
    TParamInfoReader phrase(&stream);
    EXPECT_EQ(std::tuple(phrase.channel, phrase.variant.toInt()), std::tuple(short(5), 1));
}

class LibraryMultiTest : public LibraryPopupTest<LibraryMulti> {
protected:
    // The base SetUp has to run first, as popup and core() are used right after it. The calls are
    // cleared last, so that those made while showing the pop-up do not reach the tests.
    void SetUp() override
    {
        LibraryPopupTest::SetUp();
        popup->show();
        settle();
        core().clearCalls();
    }

    // The entry of the list showing the number text in the bank folder.
    int entryOf(const QString& bank, const QString& number)
    {
        // Folder and number are compared together because the numbers start again at 1 in each
        // bank; the number alone would find the first bank's entry. Without a match the answer is
        // -1, which the caller has to check.
        CLibraryList_tollan* list = popup->libraryList();
        for (int i = 0; i < list->entryCount(); ++i)
            if (list->folderName(list->entryFolder(i)) == bank && list->entryColumns(i) == QStringList{number})
                return i;
        return -1;
    }
};

TEST_F(LibraryMultiTest, TheListShowsEveryMultiByBankNumberedFromOne)
{
    QMap<unsigned, QMap<unsigned, QString>> multis;
    core().MAPI_getMultiList(multis);
    CLibraryList_tollan* list = popup->libraryList();
    // Runs on across the banks, while the shown number starts again in each. The two loops follow
    // the key order of the maps, so this also checks that the list keeps that order.
    int entry = 0;
    for (auto bank = multis.cbegin(); bank != multis.cend(); ++bank) {
        QString name;
        ASSERT_EQ(core().MAPI_getMultiBankName(bank.key(), &name), S_OK);
        EXPECT_EQ(name, QStringLiteral("Preset %1").arg(bank.key() + 1));
        for (auto multi = bank->cbegin(); multi != bank->cend(); ++multi, ++entry) {
            ASSERT_LT(entry, list->entryCount());
            EXPECT_EQ(list->folderName(list->entryFolder(entry)), name);
            EXPECT_EQ(list->entryName(entry), multi.value());
            EXPECT_EQ(list->entryColumns(entry), QStringList{QString::number(multi.key() + 1)});
            // The pop-up keeps the keys counted from 0, the list shows them plus one: the entry
            // shown as "1" under "Preset 2" is bank 1, number 0.
            EXPECT_EQ(popup->entries().at(entry), (LibraryMulti::MultiEntry{bank.key(), multi.key()}));
        }
    }
    // The loops only look at entries the core knows; equal counts prove that the list has no more
    // than those.
    EXPECT_EQ(entry, list->entryCount());
    EXPECT_EQ(list->currentEntry(), -1);
}

TEST_F(LibraryMultiTest, AClickSendsNothingAndOkLoadsTheChoiceEmptyingTheHistories)
{
    const int entry = entryOf(QStringLiteral("Preset 2"), QStringLiteral("1"));
    ASSERT_GE(entry, 0);
    // The editor is put online first, so that empty ports after the click mean something. Whatever
    // this sends is let through by settle and then cleared.
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    editor().channelPort.clear();
    editor().editorPort.clear();
    pushMarkerStep();
    core().clearCalls();
    popup->programChange(entry);
    EXPECT_TRUE(core().calls().empty());
    EXPECT_TRUE(editor().editorPort.written().empty());
    EXPECT_TRUE(editor().channelPort.written().empty());
    EXPECT_EQ(core().undoStackSize(), 1);

    popup->decideClose();
    // "Preset 2" and "1" become bank 1 and multi 0. The histories are flushed after the load, and
    // both calls are recorded as stopped; the checks below see that sending runs again and that no
    // override cursor is left.
    EXPECT_EQ(callsStartingWith(core().calls(), {"multiChange", "flushUndoBuffers"}),
              (std::vector<std::string>{"multiChange 1 0 waiting [stopped]", "flushUndoBuffers [stopped]"}));
    EXPECT_EQ(core().undoStackSize(), 0);
    EXPECT_EQ(core().MAPI_canUndoRedo(true), E_FAIL);
    EXPECT_EQ(core().MAPI_canUndoRedo(false), E_FAIL);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(core().isStopSend());
    EXPECT_TRUE(popup->closedAccepted());

    // The choice was loaded once: a later OK loads nothing.
    EXPECT_FALSE(popup->isChosen());
    core().clearCalls();
    popup->decideClose();
    EXPECT_TRUE(callsStartingWith(core().calls(), {"multiChange"}).empty());
}

TEST_F(LibraryMultiTest, CancelAndACloseFromOutsideLoadNothingAndKeepTheHistories)
{
    for (bool fromOutside : {false, true}) {
        SCOPED_TRACE(fromOutside);
        pushMarkerStep();
        // Read anew in each round, since the marker steps add up: the same pop-up and core serve
        // both rounds, and nothing here empties the history.
        const int undo = core().undoStackSize();
        popup->show();
        popup->programChange(3);
        core().clearCalls();
        if (fromOutside)
            popup->externalClose();
        else
            popup->cancel();
        EXPECT_TRUE(popup->isClosed());
        // A close from outside counts as not accepted for this library.
        EXPECT_FALSE(popup->closedAccepted());
        EXPECT_TRUE(core().calls().empty());
        EXPECT_EQ(core().undoStackSize(), undo);
        // The window closes it when it has slid out: the choice goes with it.
        popup->close();
        EXPECT_FALSE(popup->isChosen());
        popup->decideClose();
        EXPECT_TRUE(callsStartingWith(core().calls(), {"multiChange"}).empty());
    }
}

TEST_F(LibraryMultiTest, AKeyboardChoiceStillWaitingIsWhatOkLoads)
{
    CLibraryList_tollan* list = popup->libraryList();
    // The list opens without a current entry, so the key gets a known row to start from.
    list->setCurrentEntry(0);
    pressKey(list, Qt::Key_Down);
    const int waiting = list->pendingEntry();
    ASSERT_GT(waiting, 0);
    // A waiting key is not yet a choice; decideClose itself has to take it over before it loads.
    ASSERT_FALSE(popup->isChosen());
    popup->decideClose();
    const LibraryMulti::MultiEntry expected = popup->entries().at(waiting);
    EXPECT_EQ(callsStartingWith(core().calls(), {"multiChange"}),
              (std::vector<std::string>{"multiChange " + std::to_string(expected.bank) + " " +
                                        std::to_string(expected.number) + " waiting [stopped]"}));
}

TEST_F(LibraryMultiTest, AFailedLoadKeepsTheHistories)
{
    // The core refuses the load. The flush must then not follow, or the user would lose the undo
    // steps although the old multi is still in use.
    core().multiChangeAnswer = E_FAIL;
    pushMarkerStep();
    popup->programChange(0);
    popup->decideClose();
    EXPECT_EQ(callsStartingWith(core().calls(), {"multiChange", "flushUndoBuffers"}),
              (std::vector<std::string>{"multiChange 0 0 waiting [stopped]"}));
    EXPECT_EQ(core().undoStackSize(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The choice is used up even by a failed load, so a later OK does not try it again.
    EXPECT_FALSE(popup->isChosen());
}

// With null for both arguments the list stays empty, so index 0 is already out of range. The
// choice must be ignored, and OK still closes the pop-up as accepted.
TEST_F(LibraryMultiTest, WithoutAMemoryOkOnlyCloses)
{
    LibraryMulti bare(nullptr, nullptr);
    EXPECT_EQ(bare.libraryList()->entryCount(), 0);
    bare.programChange(0);
    bare.decideClose();
    EXPECT_TRUE(bare.isClosed());
    EXPECT_TRUE(bare.closedAccepted());
}

} // namespace phrase_multi_library_test
