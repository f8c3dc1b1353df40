// The arpeggio library on the editor core: its two lists from one table of
// type texts, the current row, what a choice sends, and what OK, Cancel and a
// change of the selected switch button do.
#include "addons/maineditor/tree/tests/LibraryTestCore.h"

#include "addons/maineditor/tree/LibraryArpeggio.h"
#include "console/tests/FreedInWait.h"
#include "framework/memapi/SimpleNotifier.h"
#include "instrument/convert/tests/MidoCheck.h"

#include <QPointer>
#include <QStringList>

// Named, as the test files are compiled together.
namespace arpeggio_library_test {

using namespace library_test;
// Declared here, so that the names of other test files compiled with this one do not clash.
using library_test::eventsUntil;
using library_test::kEditorStateBlock;
using library_test::kEditorStateMode;
using library_test::kEditorStateOnline;
using library_test::settle;
using library_test::shared;

// Block of the switch types: the parameter is the switch index plus one and the channel is the
// part, so part 2, switch 1 sits at parameter 2, channel 2.
constexpr short kAssignBlock = 54;

// What a list shows for one entry, gathered into one value so that a single comparison covers
// folder, name and columns together.
struct Row {
    QString folder;
    QString name;
    QStringList columns;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row;
// without it a failed comparison prints raw bytes instead of texts.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.folder.toStdString() << " / " << row.name.toStdString() << " / "
               << row.columns.join(QLatin1Char('|')).toStdString();
}

// The entry is an index into the view's key list, not a display row; the folder is looked up
// through the entry, since the list keeps folder names apart from entries.
Row rowOf(CLibraryList_tollan* list, int entry)
{
    return {list->folderName(list->entryFolder(entry)), list->entryName(entry), list->entryColumns(entry)};
}

// Both helpers address the same cell, so a test can put a type in before the popup opens and read
// back what a choice or a Cancel left there.
class LibraryArpeggioTest : public LibraryPopupTest<LibraryArpeggio> {
protected:
    // The switch's assign type, written as the core holds it.
    void holdType(int part, int sf, int key)
    {
        // A failed assertion here leaves only this helper; the calling test runs on.
        ASSERT_EQ(editor().write(kAssignBlock, short(sf + 1), short(part), key), S_OK);
        settle();
    }
    int heldType(int part, int sf) { return editor().read(kAssignBlock, short(sf + 1), short(part)); }
};

// One table of texts for every list test: preset types 1 to 4 and user types
// 8192 and 8193.
const QMap<unsigned, QString> kTypes{
    {1, QStringLiteral("81:Up Oct")},    // category 5, sub-category 1
    {2, QStringLiteral("Plain")},        // no colon
    {3, QStringLiteral("82:")},          // ends in a colon
    {4, QStringLiteral("80:Down:Soft")}, // more colons: the last part is the name
    {8192, QStringLiteral("33:User One")},
    {8193, QStringLiteral("81:User Two")},
};

// Every type is looked up in both views, which spread the same facts differently: the category
// view files by category and shows sub-category, bank and number, while the bank view files by
// bank and shows number, category and sub-category. Numbers count from 1 within a bank, so key
// 8192 shows as user number 1.
TEST_F(LibraryArpeggioTest, BothListsAreMadeFromOneTableOfTexts)
{
    // The table goes in before setPartSF(), which is where the popup takes up a changed table.
    core().arpeggioTable = kTypes;
    const QString preset = coreName(&VornIMemAPI_tollan::MAPI_getArpeggioBankName, 0);
    const QString user = coreName(&VornIMemAPI_tollan::MAPI_getArpeggioBankName, 1);
    // The code before the colon packs two numbers: the bits above the lowest four pick the
    // category and the lowest four the sub-category. Code 33 gives category 33 >> 4 = 2 and
    // sub-category 33 & 15 = 1.
    const auto category = [](unsigned code) {
        return coreName(&VornIMemAPI_tollan::MAPI_getArpeggioCategoryName, code >> 4);
    };
    const auto sub = [](unsigned code) {
        return coreName(&VornIMemAPI_tollan::MAPI_getArpeggioSubCategoryName, code & 15);
    };
    // Shown wherever a text gives nothing: for the category and sub-category of "Plain", which has
    // no code, and for the name of "82:", which has nothing after its colon.
    const QString none = QStringLiteral("---");
    struct Case {
        uint32_t key;
        Row category;
        Row bank;
    } cases[] = {
        {1, {category(81), "Up Oct", {sub(81), preset, "1"}}, {preset, "Up Oct", {"1", category(81), sub(81)}}},
        {2, {none, "Plain", {none, preset, "2"}}, {preset, "Plain", {"2", none, none}}},
        {3, {category(82), none, {sub(82), preset, "3"}}, {preset, none, {"3", category(82), sub(82)}}},
        {4, {category(80), "Soft", {sub(80), preset, "4"}}, {preset, "Soft", {"4", category(80), sub(80)}}},
        {8192, {category(33), "User One", {sub(33), user, "1"}}, {user, "User One", {"1", category(33), sub(33)}}},
        {8193, {category(81), "User Two", {sub(81), user, "2"}}, {user, "User Two", {"2", category(81), sub(81)}}},
        {0, {none, "Off", {none, preset, "-"}}, {preset, "Off", {"-", none, none}}},
    };
    holdType(3, 2, 0);
    popup->setPartSF(3, 2);
    popup->setViewMode(1);
    // Entries follow the ascending keys of the table, and key 0, the "Off" entry that the table
    // does not contain, is added last here but first in the bank view.
    ASSERT_EQ(popup->categoryEntryKeys(), (QList<uint32_t>{1, 2, 3, 4, 8192, 8193, 0}));
    popup->setViewMode(2);
    ASSERT_EQ(popup->bankEntryKeys(), (QList<uint32_t>{0, 1, 2, 3, 4, 8192, 8193}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The position of a key in a view's key list is its entry number there, and it differs
        // between views: key 1 is entry 0 by category and entry 1 by bank.
        const int inCategory = int(popup->categoryEntryKeys().indexOf(c.key));
        const int inBank = int(popup->bankEntryKeys().indexOf(c.key));
        EXPECT_EQ(rowOf(popup->categoryListView(), inCategory), c.category);
        EXPECT_EQ(rowOf(popup->bankListView(), inBank), c.bank);
    }
}

// Without a name for bank 1, both user types drop out of both views, leaving no empty folder
// behind. "Off" stays because it is filed under the preset bank.
TEST_F(LibraryArpeggioTest, ATypeWhoseBankHasNoNameIsLeftOut)
{
    core().arpeggioTable = kTypes;
    core().arpeggioBanksWithoutName = {1};
    popup->setPartSF(0, 0);
    EXPECT_EQ(popup->categoryEntryKeys(), (QList<uint32_t>{1, 2, 3, 4, 0}));
    popup->setViewMode(2);
    EXPECT_EQ(popup->bankEntryKeys(), (QList<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(popup->bankListView()->folderCount(), 1);
}

TEST_F(LibraryArpeggioTest, OffIsFirstInTheBankViewAndInFolderDashesInTheCategoryView)
{
    // Every type with a category code: the "---" folder holds "Off" alone and comes last.
    core().arpeggioTable = QMap<unsigned, QString>{{1, "81:Up"}, {2, "33:Down"}};
    // Type 0 is what makes "Off" the current entry when the popup opens.
    holdType(1, 4, 0);
    popup->setPartSF(1, 4);
    CLibraryList_tollan* byCategory = popup->categoryListView();
    const int off = byCategory->currentEntry();
    // The two table types take entries 0 and 1, so the added "Off" is entry 2.
    ASSERT_EQ(off, 2);
    EXPECT_EQ(byCategory->entryName(off), QStringLiteral("Off"));
    EXPECT_EQ(byCategory->folderName(byCategory->entryFolder(off)), QStringLiteral("---"));
    EXPECT_EQ(byCategory->entryFolder(off), byCategory->folderCount() - 1);

    popup->setViewMode(2);
    CLibraryList_tollan* byBank = popup->bankListView();
    EXPECT_EQ(byBank->currentEntry(), 0);
    EXPECT_EQ(byBank->entryName(0), QStringLiteral("Off"));
    EXPECT_EQ(byBank->folderMembers(byBank->entryFolder(0)).value(0), 0);

    // A type that the list lacks: no current row in either view.
    holdType(1, 4, 2);
    // The switch still holds type 2 while the table now ends at 1, so there is nothing to mark as
    // current.
    core().arpeggioTable = QMap<unsigned, QString>{{1, "81:Up"}};
    popup->setPartSF(1, 4);
    EXPECT_EQ(byBank->currentEntry(), -1);
    popup->setViewMode(1);
    EXPECT_EQ(byCategory->currentEntry(), -1);
    // The type it holds is current when the list has it.
    core().arpeggioTable = QMap<unsigned, QString>{{1, "81:Up"}, {2, "33:Down"}};
    // The same part and switch are set again so that the list picks up the new table and looks for
    // the held type once more.
    popup->setPartSF(1, 4);
    // Were no entry current, value(-1) would give 0, which differs from 2, so the check fails
    // without reading outside the list.
    EXPECT_EQ(popup->categoryEntryKeys().value(byCategory->currentEntry()), 2u);
}

// The sub-category names come from the core, so the expected order is computed from those texts
// and not written down; the test holds whatever the names are.
TEST_F(LibraryArpeggioTest, TheCategoryViewSortsByItsSubColumnKeepingKeyOrderForEqualTexts)
{
    // Sub-categories of codes 81, 82, 83 within category 5, added in key order
    // 83, 81, 82, 81.
    const QString s1 = coreName(&VornIMemAPI_tollan::MAPI_getArpeggioSubCategoryName, 1);
    const QString s2 = coreName(&VornIMemAPI_tollan::MAPI_getArpeggioSubCategoryName, 2);
    const QString s3 = coreName(&VornIMemAPI_tollan::MAPI_getArpeggioSubCategoryName, 3);
    // Codes 81 to 83 all give category 5, which puts the four types into one folder; taking the
    // members of entry 0's folder below relies on that.
    core().arpeggioTable = QMap<unsigned, QString>{{1, "83:A"}, {2, "81:B"}, {3, "82:C"}, {4, "81:D"}};
    popup->setPartSF(0, 0);
    CLibraryList_tollan* list = popup->categoryListView();
    list->allOpen();
    QList<std::pair<QString, QString>> shown; // (sub, name) in display order
    QList<int> entries = list->folderMembers(list->entryFolder(0));
    // Entry numbers follow the keys, not the screen, so the members are put in display order by
    // their rows before they are compared.
    std::sort(entries.begin(), entries.end(), [&](int a, int b) { return list->entryRow(a) < list->entryRow(b); });
    for (int entry : entries)
        shown.append({list->entryColumns(entry).value(0), list->entryName(entry)});
    // Listed in key order first, so that the stable sort leaves B (key 2) ahead of D (key 4),
    // which share sub-category 1.
    QList<std::pair<QString, QString>> expected{{s3, "A"}, {s1, "B"}, {s2, "C"}, {s1, "D"}};
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(shown, expected);
}

// The marker step stands for existing undo history. It survives an OK that follows no choice and
// is gone after an OK that follows one.
TEST_F(LibraryArpeggioTest, AChoiceChangesTheTypeAndOkEmptiesTheHistoriesOnlyAfterOne)
{
    core().arpeggioTable = kTypes;
    holdType(2, 1, 0);
    popup->setPartSF(2, 1);
    EXPECT_TRUE(popup->hasAssignParameter());
    popup->show();
    settle();

    // OK without a choice keeps the history.
    pushMarkerStep();
    popup->decideClose();
    EXPECT_EQ(core().undoStackSize(), 1);
    EXPECT_TRUE(popup->isClosed());
    EXPECT_TRUE(popup->closedAccepted());

    popup->setPartSF(2, 1);
    // programChange() takes an entry of the view being shown, not a type, hence the search for key
    // 3, which is entry 2 here.
    popup->programChange(int(popup->categoryEntryKeys().indexOf(3)));
    EXPECT_TRUE(popup->isChanged());
    EXPECT_EQ(heldType(2, 1), 3) << "offline the type goes into block 54, parameter sf + 1";
    popup->decideClose();
    // The exact list shows that the type was sent once, as part, switch and type, and that the
    // histories were emptied once and after it.
    EXPECT_EQ(callsStartingWith(core().calls(), {"arpeggioChange", "flushUndoBuffers"}),
              (std::vector<std::string>{"arpeggioChange 2 1 3", "flushUndoBuffers"}));
    EXPECT_EQ(core().undoStackSize(), 0);

    // Entries outside the list change nothing; the bank view takes its own keys.
    core().clearCalls();
    popup->setPartSF(2, 1);
    popup->programChange(-1);
    // One past the last entry, the nearest index that must be refused at the upper end.
    popup->programChange(int(popup->categoryEntryKeys().size()));
    EXPECT_FALSE(popup->isChanged());
    popup->setViewMode(2);
    // Entry 0 is "Off" in the bank view but type 1 in the category view, so the 0 sent below
    // proves that the index is resolved through the shown view's keys.
    popup->programChange(0);
    EXPECT_EQ(callsStartingWith(core().calls(), {"arpeggioChange"}),
              (std::vector<std::string>{"arpeggioChange 2 1 0"}));
    EXPECT_EQ(heldType(2, 1), 0);
}

// The restore after choices, as Cancel runs it, in each mode.
struct RestoreCase {
    const char* mode;
    int modeValue;
    int part;
    // Core calls expected from the voice change onwards, in order. A bare "voiceChange" is filled
    // in by the test, since the part's voice is known only at run time.
    std::vector<std::string> restore;
};

class LibraryArpeggioCancel : public LibraryArpeggioTest, public ::testing::WithParamInterface<RestoreCase> {};

// Compares both the path and the result: the order of the core calls that Cancel makes, then the
// switch's type, the edit flag, the voice and the arpeggio data against what was read before
// opening.
TEST_P(LibraryArpeggioCancel, CancelAfterThreeChoicesRestoresTheOpeningState)
{
    const RestoreCase& c = GetParam();
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, c.modeValue), S_OK);
    // The core takes up the mode only as events run, and the restore sequence depends on it, so
    // the popup must not open before the core reports the mode.
    ASSERT_TRUE(eventsUntil([&] { return core().MAPI_isVoiceMode() == (c.modeValue == 0); }));
    core().arpeggioTable = kTypes;
    holdType(c.part, 3, 1);
    // The edit flag is cleared before opening, so 0 is the value that Cancel has to bring back.
    ASSERT_EQ(editor().write(215, 4, short(c.part), 0), S_OK);
    const int msb = editor().read(45, 1, short(c.part));
    const int lsb = editor().read(45, 2, short(c.part));
    const int program = editor().read(45, 3, short(c.part));
    QByteArray arpeggio;
    core().MAPI_getArpeggioParam(arpeggio);
    core().clearCalls();

    popup->setPartSF(c.part, 3);
    // Three choices in a row, to tell a return to the opening type 1 from a return to the choice
    // before the last, 8192.
    for (uint32_t key : {2u, 8192u, 4u})
        popup->programChange(int(popup->categoryEntryKeys().indexOf(key)));
    popup->cancelClose();

    std::vector<std::string> restore;
    bool started = false;
    for (const std::string& call : core().calls()) {
        // Calls made by the choices come before the first voice change and are skipped; from there
        // on everything counts, so an extra call fails the test. With no voice change at all the
        // list stays empty and fails too.
        started = started || call.rfind("voiceChange", 0) == 0;
        if (started)
            restore.push_back(call);
    }
    std::vector<std::string> expected = c.restore;
    for (std::string& call : expected)
        if (call == "voiceChange")
            call = "voiceChange " + std::to_string(c.part) + " " + std::to_string(msb) + " " + std::to_string(lsb) +
                   " " + std::to_string(program) + " 1 0";
    EXPECT_EQ(restore, expected);
    EXPECT_EQ(heldType(c.part, 3), 1);
    EXPECT_EQ(editor().read(215, 4, short(c.part)), 0);
    EXPECT_EQ(editor().read(45, 1, short(c.part)), msb);
    EXPECT_EQ(editor().read(45, 2, short(c.part)), lsb);
    EXPECT_EQ(editor().read(45, 3, short(c.part)), program);
    QByteArray restored;
    core().MAPI_getArpeggioParam(restored);
    EXPECT_EQ(restored, arpeggio);
    // Cancel switches updates off and stops sending while it writes; both must be released at the
    // end.
    EXPECT_TRUE(core().MAPI_isUpdatesEnabled());
    EXPECT_FALSE(core().isStopSend());

    // Leaves the core in mode 1, so that the voice case does not pass voice mode on to whatever
    // runs next.
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, 1), S_OK);
    ASSERT_TRUE(eventsUntil([&] { return !core().MAPI_isVoiceMode(); }));
}

// Voice mode also puts back the initial arpeggio and multi data and ends with the whole multi,
// while multi mode restores only the one part's share of it. The mode names become part of the
// test names.
INSTANTIATE_TEST_SUITE_P(
    Modes, LibraryArpeggioCancel,
    ::testing::Values(
        RestoreCase{"multi",
                    1,
                    5,
                    {"voiceChange", "updates off [stopped]", "setInitialVoiceParam 5 [stopped]",
                     "setArpeggioParam [stopped]", "setVoiceParam 5 [stopped]", "setMultiWithVoiceParam 5 [stopped]",
                     "setIndParam 215 4 5 0 dirty 1 [stopped]", "updates on [stopped]"}},
        RestoreCase{"voice",
                    0,
                    0,
                    {"voiceChange", "updates off [stopped]", "setInitialVoiceParam 0 [stopped]",
                     "setInitialArpeggioParam [stopped]", "setInitialMultiParam [stopped]",
                     "setArpeggioParam [stopped]", "setVoiceParam 0 [stopped]", "setMultiParam [stopped]",
                     "setIndParam 215 4 0 0 dirty 1 [stopped]", "updates on [stopped]"}}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.mode); });

TEST_F(LibraryArpeggioTest, CancelWithoutAChoiceSendsAndWritesNothing)
{
    core().arpeggioTable = kTypes;
    popup->setPartSF(4, 0);
    // Online, a stray write would show up as bytes on a port; the logs are cleared afterwards so
    // that only what Cancel does is counted.
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    core().clearCalls();
    editor().channelPort.clear();
    editor().editorPort.clear();
    pushMarkerStep();
    popup->cancelClose();
    EXPECT_TRUE(core().calls().empty());
    EXPECT_TRUE(editor().channelPort.written().empty());
    EXPECT_TRUE(editor().editorPort.written().empty());
    EXPECT_EQ(core().undoStackSize(), 1);
    EXPECT_TRUE(popup->isClosed());
    EXPECT_FALSE(popup->closedAccepted());
}

// Cancel's voice change waits for the instrument with events running: a library
// freed meanwhile (its window closed) is not touched once the wait returns, and
// still puts the part back as Cancel does (the switch's type and the part's
// edit flag as they were at opening), under one stop of sending taken after the
// wait, and lets go of what it held on the core.
TEST_F(LibraryArpeggioTest, ALibraryFreedWhileCancelChangesTheVoiceStillPutsThePartBack)
{
    core().arpeggioTable = kTypes;
    holdType(5, 3, 1);
    ASSERT_EQ(editor().write(215, 4, 5, 0), S_OK);
    popup->setPartSF(5, 3);
    popup->programChange(int(popup->categoryEntryKeys().indexOf(2u)));
    ASSERT_TRUE(popup->isChanged());
    ASSERT_EQ(heldType(5, 3), 2);
    // Raised after the choice so that the flag differs from its opening value 0; otherwise a
    // Cancel that skipped it would pass unnoticed.
    ASSERT_EQ(editor().write(215, 4, 5, 1), S_OK);
    core().clearCalls();
    QPointer<LibraryArpeggio> library(popup.get());
    bool gone = false;
    // Both flags start at their failing value, so the test also fails if the hook below is not
    // run.
    bool stoppedInTheWait = true;
    core().duringVoiceChange = [&] {
        stoppedInTheWait = core().isStopSend();
        // release() gives up the fixture's ownership, as the library is deleted inside the wait
        // and must not be deleted again by the fixture.
        gone = wait_test::freedInAWait(&core(), popup.release());
    };
    // Called through the guarded pointer because the fixture's own is emptied during the call;
    // afterwards it may only be tested for null.
    library->cancelClose();
    // The hook holds references to locals of this test, so it is taken out before they go.
    core().duringVoiceChange = nullptr;
    EXPECT_TRUE(gone) << "the wait ran no deferred delete";
    EXPECT_TRUE(library.isNull());
    EXPECT_FALSE(stoppedInTheWait) << "sending was held across the wait";
    EXPECT_EQ(heldType(5, 3), 1) << "the switch keeps the type the library put there";
    EXPECT_EQ(editor().read(215, 4, 5), 0) << "the part's edit flag was not put back";
    EXPECT_EQ(callsStartingWith(core().calls(), {"setArpeggioParam", "setIndParam 215"}),
              (std::vector<std::string>{"setArpeggioParam [stopped]", "setIndParam 215 4 5 0 dirty 1 [stopped]"}));
    EXPECT_TRUE(core().MAPI_isUpdatesEnabled());
    EXPECT_FALSE(core().isStopSend());
}

TEST_F(LibraryArpeggioTest, AChangeOfTheSelectedSwitchClosesTheShownPopupAsOk)
{
    core().arpeggioTable = kTypes;
    popup->setPartSF(0, 0);
    CSimpleNotifier_tollan* selected = nullptr;
    // The popup's notifiers are told apart by block: the one outside the editor state block
    // watches the selected switch, and its address is used for the writes below.
    for (CSimpleNotifier_tollan* notifier : popup->findChildren<CSimpleNotifier_tollan*>())
        if (notifier->block != kEditorStateBlock)
            selected = notifier;
    ASSERT_NE(selected, nullptr);
    const int before = editor().read(selected->block, selected->parameter, selected->channel);

    // Hidden: ignored.
    ASSERT_TRUE(popup->isHidden());
    // Picks 2 if the value was 1 and 1 otherwise, so the write is a real change whatever the
    // selection was.
    ASSERT_EQ(editor().write(selected->block, selected->parameter, selected->channel, before == 1 ? 2 : 1), S_OK);
    settle();
    EXPECT_FALSE(popup->isClosed());

    popup->show();
    settle();
    popup->programChange(0);
    pushMarkerStep();
    // Going back to the first value is a change again, as the hidden step left another one there.
    ASSERT_EQ(editor().write(selected->block, selected->parameter, selected->channel, before), S_OK);
    ASSERT_TRUE(eventsUntil([&] { return popup->isClosed(); }));
    EXPECT_TRUE(popup->closedAccepted());
    EXPECT_EQ(core().undoStackSize(), 0) << "closed as OK after a choice";

    // Sliding out after Cancel (shown, under its cover), it is not closed again as OK.
    popup->hide();
    popup->show();
    settle();
    popup->programChange(1);
    popup->cancelClose();
    ASSERT_TRUE(popup->isVisible());
    // Pushed after Cancel, so a second close as OK would empty the history and show up in the size
    // below.
    pushMarkerStep();
    ASSERT_EQ(editor().write(selected->block, selected->parameter, selected->channel, before == 1 ? 2 : 1), S_OK);
    settle();
    EXPECT_FALSE(popup->closedAccepted());
    EXPECT_EQ(core().undoStackSize(), 1);
}

// Switch 5 has no type of its own. Switches 0 and 4 are set to 0 first, so a choice that landed on
// either of them would be seen.
TEST_F(LibraryArpeggioTest, ASwitchWithoutAnAssignParameterShowsNoTypeAndTakesNone)
{
    core().arpeggioTable = kTypes;
    holdType(0, 0, 0);
    holdType(0, 4, 0);
    popup->setPartSF(0, 5);
    EXPECT_FALSE(popup->hasAssignParameter());
    EXPECT_EQ(popup->categoryListView()->currentEntry(), -1);
    // Entry 0 of the category view is type 1, not "Off", so a wrongly accepted choice would write
    // something other than the 0 already held.
    popup->programChange(0);
    EXPECT_FALSE(popup->isChanged());
    EXPECT_TRUE(callsStartingWith(core().calls(), {"arpeggioChange"}).empty());
    EXPECT_EQ(heldType(0, 0), 0);
    EXPECT_EQ(heldType(0, 4), 0);
    // A valid switch after it reads its own parameter again.
    holdType(0, 4, 2);
    popup->setPartSF(0, 4);
    EXPECT_TRUE(popup->hasAssignParameter());
    EXPECT_EQ(popup->categoryEntryKeys().value(popup->categoryListView()->currentEntry()), 2u);
}

TEST_F(LibraryArpeggioTest, OnlineAChoiceLeavesAsOneParameterChangeWithTheTypeInTwoSevenBitBytes)
{
    // Type 300 needs both data bytes: 300 >> 7 is 2 and 300 & 127 is 44, hex 2C. A type below 128
    // would leave the upper byte at 0 and hide a mistake there.
    core().arpeggioTable = QMap<unsigned, QString>{{300, "81:Wide"}};
    popup->setPartSF(2, 1);
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    editor().channelPort.clear();
    editor().editorPort.clear();
    popup->programChange(0);
    // Messages of both ports are put together, so the count of one also rules out a second copy on
    // the other port.
    std::vector<cma_mido::Bytes> sent = editor().editorPort.written();
    for (const cma_mido::Bytes& message : editor().channelPort.written())
        sent.push_back(message);
    ASSERT_EQ(sent.size(), 1u);
    // A separate MIDI library reads the bytes, so the check does not depend on the program's own
    // idea of the message format.
    const cma_mido::MidoRun run = cma_mido::parseWithMido(sent);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    ASSERT_EQ(run.lines.size(), 1u);
    // Maker 43, model 7F 03, the address of part 2's SF2 type, then 300 as 02 2C.
    const std::string& line = run.lines[0];
    const std::string tail = "7F 03 38 02 3A 02 2C";
    ASSERT_EQ(line.rfind("sysex 43 ", 0), 0u) << line;
    // Checked before the subtraction below, which is unsigned and would wrap round on a shorter
    // line, making substr() throw.
    ASSERT_GE(line.size(), tail.size());
    // Only the start and the end of the message are compared; what stands between the maker and
    // the model is left open.
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
}

} // namespace arpeggio_library_test
