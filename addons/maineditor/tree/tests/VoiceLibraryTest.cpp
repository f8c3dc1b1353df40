// The voice library on the real editor core and main editor: its two views made
// from the core's voice names, choosing a voice for a part, Cancel putting the
// part back, the audition switch, favourite marks and renaming.
#include "VoiceLibraryTestSupport.h"

#include "EditorSettings.h"
#include "console/TransferEnding.h"
#include "console/VornQObject.h"
#include "console/tests/FreedInWait.h"
#include "framework/utilities/testing/OutsideCheck.h"
#include "framework/utilities/testing/TestsFolder.h"
#include "widgets/NameEditor.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

namespace {

using namespace voice_test;
using NS_VoiceLibrary_tollan::CategoryEntry;

// Together these two numbers address one part's edit flag: they are the first two arguments of the
// core's read and write, and the part's index goes in as the third.
constexpr short kEditFlagBlock = 215;
constexpr short kEditFlagVoice = 4;
// The instrument's audition switch is parameter 1 of this block, read and written with 0 as the
// third argument because it belongs to no part.
constexpr short kAuditionBlock = 11;

// Bank 8 (the first user bank) holds the name texts of the table, voices 0 to 5.
const QStringList kNameTexts = {QStringLiteral("Pad"),        QStringLiteral("256:Pad"),
                                QStringLiteral("256:35:Pad"), QStringLiteral("35:35:Pad"),
                                QStringLiteral("35:256:Pad"), QStringLiteral("35:80:Pad")};

// Cancel puts the part back in both modes; voice mode edits part 0.
struct CancelModeCase {
    const char* name;
    // Goes straight into setMode: 1 is multi mode, 0 is voice mode. The helpers test for 0, so
    // another value would be treated like multi.
    int mode;
    int part;
};
// The voice row comes last, so a test that walks these rows ends in voice mode. SetUp writes mode
// 1 again, which is why the next test need not care.
constexpr CancelModeCase kCancelModes[] = {{"multi", 1, 2}, {"voice", 0, 0}};

// Editor and window are started once for the suite and shared, while the pop-up is made anew for
// each test. Part voices, favourite flags and user bank contents therefore live on from test to
// test, so a test must set the starting state it relies on instead of expecting a fresh core.
class VoiceLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    static void TearDownTestSuite() { stopShared(); }

    void SetUp() override
    {
        // A fatal assertion leaves a test before its own clean-up lines, and prefsOverride and
        // duringWait can refer to that test's locals. Putting the hooks back here keeps one failed
        // test from changing how the core answers the next one.
        editor().core->failingBankName = -1;
        editor().core->prefsOverride = nullptr;
        editor().core->duringWait = nullptr;
        editor().core->prepareBulkAnswer.reset();
        editor().core->sendNextBulkAnswer.reset();
        setMode(1);
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        settle();
        // Made only after mode and online state are written and their events have run, so the
        // pop-up starts from multi mode and offline. Tests that need another state change it
        // afterwards.
        popup = std::make_unique<LibraryVoice_tollan>(window(), window());
        popup->setMemAPI(editor().core);
    }
    void TearDown() override
    {
        // The pop-up goes before the online state is written, so it does not see that change.
        // Tests that gave the pop-up away with release() leave a null pointer here, for which
        // reset() does nothing.
        popup.reset();
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        settle();
    }

    static Editor& editor() { return *shared().editor; }
    static Window* window() { return shared().window.get(); }
    static void setMode(int mode)
    {
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, mode), S_OK);
        settle();
    }

    // Writes the table's name texts into bank 8 with the data of preset voice 0.
    static void writeNameTable()
    {
        QByteArray data;
        ASSERT_EQ(editor().core->MAPI_getBankVoiceParam(data, static_cast<VoiceBank::Bank>(0), 0), S_OK);
        for (int n = 0; n < kNameTexts.size(); ++n) {
            // Each slot is given its own copy of the data, so whatever a store did to the array it
            // is handed could not reach the next slot. All six voices then differ in their name
            // text alone.
            QByteArray copy = data;
            ASSERT_EQ(editor().core->MAPI_setBankVoiceParam(kNameTexts[n].toLatin1().constData(), copy,
                                                            static_cast<VoiceBank::Bank>(8), n),
                      S_OK);
        }
    }
    void selectOnPart(int part, unsigned bank, unsigned number)
    {
        // The library counts banks by index, but the voice change wants the bank's MSB and LSB, so
        // bankVoice translates first. The voice number is passed on as it is.
        const PartVoice voice = bankVoice(bank, number);
        ASSERT_EQ(editor().core->MAPI_voiceChange(part, unsigned(voice.msb), unsigned(voice.lsb), number, true,
                                                  false),
                  S_OK);
    }
    // Voice "Before" in slot `number` of user bank 2 (bank 9), and the library
    // shown for part 5 in its bank view.
    void showForRename(unsigned number)
    {
        // The voice is stored before the library builds its view, so that the row already reads
        // "Before". The index 4 given to setPart counts from 0, which makes it part 5.
        QByteArray data;
        ASSERT_EQ(editor().core->MAPI_getBankVoiceParam(data, static_cast<VoiceBank::Bank>(0), 0), S_OK);
        ASSERT_EQ(editor().core->MAPI_setBankVoiceParam("35:Before", data, static_cast<VoiceBank::Bank>(9),
                                                        int(number)),
                  S_OK);
        // Rename tests compare the field's geometry with the name's rectangle in the list, so the
        // pop-up needs a fixed size and must be on screen before rows are measured.
        popup->resize(515, 540);
        popup->show();
        popup->setPart(4, false);
        popup->setViewMode(2);
    }
    // The blocks Cancel puts back: the edited voice, the multi (its part's
    // voice parameters in multi mode), the arpeggio (its part's) and the
    // initial voice.
    static std::vector<QByteArray> partBlocks(const CancelModeCase& c)
    {
        // In voice mode the edited voice has index 0 whatever part the case names; in multi mode
        // each part has its own.
        const int edited = c.mode == 0 ? 0 : c.part;
        // The order of the four blocks is fixed, because callers compare two results index by
        // index and report a difference as "block i".
        std::vector<QByteArray> out(4);
        auto* core = editor().core;
        core->MAPI_getVoiceParam(out[0], edited);
        if (c.mode == 0) {
            core->MAPI_getMultiParam(out[1]);
            core->MAPI_getArpeggioParam(out[2]);
        } else {
            // Only the case's own part is read in multi mode, so what happens to the other parts
            // cannot make a before and after comparison fail.
            core->MAPI_getMultiWithVoiceParam(out[1], c.part);
            core->MAPI_getArpeggioPartParam(out[2], c.part);
        }
        core->MAPI_getInitialVoiceParam(edited, out[3]);
        return out;
    }
    // The case's part in its mode with voice 4 of bank 0, its voice block
    // written once and its edit flag clear. Written once, the voice block
    // carries the mark the core sets on every write: a voice change back alone
    // does not bring it back, the restore writes it too.
    void prepareCancelCase(const CancelModeCase& c)
    {
        // The mode comes first because the voice index used below depends on it, and the voice
        // change has to land in the mode the case is about.
        setMode(c.mode);
        selectOnPart(c.part, 0, 4);
        const int edited = c.mode == 0 ? 0 : c.part;
        QByteArray voice;
        editor().core->MAPI_getVoiceParam(voice, edited);
        editor().core->MAPI_setVoiceParam(voice, edited);
        // Cleared last, so that the flag is 0 whatever the voice change and the block write above
        // did to it. The Cancel tests later set it to 1 and expect this 0 back.
        ASSERT_EQ(editor().write(kEditFlagBlock, kEditFlagVoice, short(c.part), 0), S_OK);
    }
    int categoryEntriesOf(unsigned bank, unsigned number) const
    {
        // Counts rows, not voices: a voice listed under two categories gives 2, and one without a
        // category gives 0.
        return int(popup->categoryRowList().count(qMakePair(bank, number)));
    }

    // Tests about a library freed in a wait release() this pointer, so it can be null between two
    // rounds of their loops. Those tests make a new pop-up before they go on.
    std::unique_ptr<LibraryVoice_tollan> popup;
};

TEST(VoiceLibraryEntries, CategoryEntriesFollowTheNameTexts)
{
    NS_VoiceLibrary_tollan::VoiceList list;
    for (int n = 0; n < kNameTexts.size(); ++n)
        list[8][unsigned(n)] = kNameTexts[n];
    // Voice 2 has its second flag, voice 5 its first.
    auto favourites = [](unsigned, unsigned number, bool& first, bool& second) {
        // The flags differ by voice so that the expected rows can tell them apart: voice 5 has
        // only its first, voice 2 only its second, and a row that took the wrong one would show
        // the opposite mark.
        first = number == 5;
        second = number == 2;
    };
    // Rows are ordered by category: four times 35, then 80, then 256. A leading 1 marks a row
    // listed under the voice's second category, and 272 stands where a row has no other category
    // to name. For "256:35:Pad" the first is "No Assign", so the voice moves to 35 as a kind 1
    // row. Plain "Pad", voice 0, has no category and gives no row, so five voices make these six
    // rows.
    const std::vector<CategoryEntry> expected = {
        {1, 8, 2, 35, 272, QStringLiteral("Pad"), true},  // main 16: under the second, its flag
        {0, 8, 3, 35, 272, QStringLiteral("Pad"), false}, // the same category twice: once
        {0, 8, 4, 35, 272, QStringLiteral("Pad"), false}, // second "No Assign": once
        {0, 8, 5, 35, 80, QStringLiteral("Pad"), true},   // two categories: twice
        {1, 8, 5, 80, 35, QStringLiteral("Pad"), false},
        {0, 8, 1, 256, 272, QStringLiteral("Pad"), false}, // "No Assign" alone
    };
    EXPECT_EQ(NS_VoiceLibrary_tollan::categoryEntries(list, favourites), expected);

    // Order: category, then bank, then number, whatever the list's order.
    list.clear();
    // 16 and 17 both give main category 1 when divided by 16, so these texts also check that the
    // order goes by the full category number and not by the main one.
    list[10][3] = QStringLiteral("16:A");
    list[9][7] = QStringLiteral("16:B");
    list[9][2] = QStringLiteral("17:C");
    // An empty function is allowed for the favourites, as the order of the rows does not depend on
    // the marks.
    const auto sorted = NS_VoiceLibrary_tollan::categoryEntries(list, {});
    ASSERT_EQ(sorted.size(), 3u);
    // B (16, bank 9) precedes A (16, bank 10) although A was entered first. C comes last because
    // of its 17, even though its bank and number are the lowest.
    EXPECT_EQ(std::vector<unsigned>({sorted[0].bank, sorted[1].bank, sorted[2].bank}),
              std::vector<unsigned>({9, 10, 9}));
}

TEST(VoiceLibraryEntries, NameTextsSplitAtEveryColon)
{
    const auto none = NS_VoiceLibrary_tollan::splitVoiceNameText(QStringLiteral("Pad"));
    EXPECT_FALSE(none.hasFirst);
    EXPECT_EQ(none.name, QStringLiteral("Pad"));
    // Splitting at both colons gives "35", an empty second and an empty name. The second counts as
    // present although there is no text in it.
    const auto empty = NS_VoiceLibrary_tollan::splitVoiceNameText(QStringLiteral("35::"));
    EXPECT_TRUE(empty.hasFirst);
    EXPECT_TRUE(empty.hasSecond);
    EXPECT_EQ(empty.first, 35u);
    EXPECT_EQ(empty.name, QString());
}

TEST_F(VoiceLibrary, BothViewsShowTheCoresNameTextsAndTheMarksStayApart)
{
    // The names go into the bank before setPart and setViewMode fill the list, so no rebuild is
    // needed to see them.
    writeNameTable();
    ASSERT_EQ(editor().core->MAPI_setVoiceFavoritesFlag(8, 5, false, false), S_OK);
    popup->setPart(0, true);
    popup->setViewMode(2);
    CLibraryList_tollan* bank = popup->bankListView();
    // An index found in the row list also serves as the entry index in the list view. entryOf
    // gives a negative value when the voice is not listed, hence the check before the index is
    // used.
    const int pad = entryOf(popup->bankRowList(), 8, 0);
    ASSERT_GE(pad, 0);
    // The number column counts from 1, so voice 0 shows "1". A plain "Pad" has no categories, and
    // the columns after the number show dashes.
    EXPECT_EQ(bank->entryName(pad), QStringLiteral("Pad"));
    EXPECT_EQ(bank->entryColumns(pad),
              QStringList({QStringLiteral("1"), QStringLiteral("---"), QStringLiteral("---"), QStringLiteral("---")}));
    // "35:80:Pad": both categories, the second in its own column.
    QString main;
    QString second;
    // The core names main categories, which are the category number divided by 16: 35 / 16 gives 2
    // and 80 / 16 gives 5.
    editor().core->MAPI_getVoiceCategoryName(2, &main);
    editor().core->MAPI_getVoiceCategoryName(5, &second);
    const int twice = entryOf(popup->bankRowList(), 8, 5);
    EXPECT_EQ(bank->entryColumns(twice).at(1), main);
    EXPECT_EQ(bank->entryColumns(twice).at(3), second);
    EXPECT_EQ(bank->folderName(bank->entryFolder(pad)), QStringLiteral("Normal User 1"));
    EXPECT_TRUE(bank->folderFlag(bank->entryFolder(pad))) << "a writable bank";

    popup->setViewMode(1);
    EXPECT_EQ(categoryEntriesOf(8, 0), 0);
    EXPECT_EQ(categoryEntriesOf(8, 1), 1);
    EXPECT_EQ(categoryEntriesOf(8, 2), 1);
    EXPECT_EQ(categoryEntriesOf(8, 3), 1);
    EXPECT_EQ(categoryEntriesOf(8, 4), 1);
    EXPECT_EQ(categoryEntriesOf(8, 5), 2);
    CLibraryList_tollan* category = popup->categoryListView();
    QString noAssign;
    // 256 / 16 gives 16, the main category that "256:Pad" is filed under.
    editor().core->MAPI_getVoiceCategoryName(16, &noAssign);
    EXPECT_EQ(category->folderName(category->entryFolder(entryOf(popup->categoryRowList(), 8, 1))), noAssign);

    // The two listings of "35:80:Pad" mark the first and the second flag.
    const auto& entries = popup->categoryEntryList();
    int firstListing = -1;
    int secondListing = -1;
    // Voice 5 of bank 8 has two rows, and the row's kind tells them apart: kind 0 is the listing
    // under the first category, any other kind the one under the second.
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[std::size_t(i)].bank == 8 && entries[std::size_t(i)].number == 5)
            (entries[std::size_t(i)].kind == 0 ? firstListing : secondListing) = i;
    ASSERT_GE(firstListing, 0);
    ASSERT_GE(secondListing, 0);
    bool first = true;
    bool secondFlag = true;
    // Marking only the second listing must leave the first flag off. The next two calls turn this
    // round, first on and second off, so a version that writes both flags at once fails in one
    // half or the other.
    popup->favoriteChange(secondListing, true);
    editor().core->MAPI_getVoiceFavoritesFlag(8, 5, &first, &secondFlag);
    EXPECT_FALSE(first);
    EXPECT_TRUE(secondFlag);
    popup->favoriteChange(firstListing, true);
    popup->favoriteChange(secondListing, false);
    editor().core->MAPI_getVoiceFavoritesFlag(8, 5, &first, &secondFlag);
    EXPECT_TRUE(first);
    EXPECT_FALSE(secondFlag);

    // Rebuilt while the second listing is current, the view stays on it.
    selectOnPart(0, 8, 5);
    popup->updateListView();
    const int mainListing = category->currentEntry();
    EXPECT_EQ(popup->categoryRowList().at(mainListing), qMakePair(8u, 5u));
    category->setCurrentEntry(secondListing);
    popup->updateListView();
    EXPECT_EQ(category->currentEntry(), secondListing);
    // The core is shared, so the marks set here are taken off again before the next test.
    ASSERT_EQ(editor().core->MAPI_setVoiceFavoritesFlag(8, 5, false, false), S_OK);
}

TEST_F(VoiceLibrary, TheBankViewLeavesOutBanksWithoutANameAndKeepsDrumsApart)
{
    popup->setPart(0, true);
    popup->setViewMode(2);
    CLibraryList_tollan* bank = popup->bankListView();
    const int before = bank->entryCount();
    int gm = -1;
    int drum = -1;
    int preset = -1;
    // Keeps the first row of each of the three banks. An index stays at -1 if the bank has no
    // rows, and the assertions after the loop stop the test then.
    for (int i = 0; i < popup->bankRowList().size(); ++i) {
        const unsigned b = popup->bankRowList().at(i).first;
        if (b == 11 && gm < 0)
            gm = i;
        if (b == 13 && drum < 0)
            drum = i;
        if (b == 0 && preset < 0)
            preset = i;
    }
    ASSERT_GE(gm, 0);
    ASSERT_GE(drum, 0);
    ASSERT_GE(preset, 0);
    EXPECT_FALSE(bank->folderFlag(bank->entryFolder(preset)));

    // A normal voice and a drum voice never end up selected together.
    bank->selectEntries({preset});
    // The normal voices' group number is not fixed by this test, only that it differs from the
    // drum voices' group, which must be 1.
    const int normalGroup = bank->selectedGroup();
    bank->selectEntries({drum});
    EXPECT_NE(bank->selectedGroup(), normalGroup);
    EXPECT_EQ(bank->selectedGroup(), 1);

    // From here the core fails to name bank 11, and the rebuild must drop both its rows and its
    // folder. SetUp sets the value back to -1 for later tests.
    editor().core->failingBankName = 11;
    popup->updateListView();
    EXPECT_EQ(std::count_if(popup->bankRowList().cbegin(), popup->bankRowList().cend(),
                            [](const auto& row) { return row.first == 11; }),
              0);
    EXPECT_LT(bank->entryCount(), before);
    for (int f = 0; f < bank->folderCount(); ++f)
        EXPECT_NE(bank->folderName(f), QStringLiteral("Normal GM"));
}

TEST_F(VoiceLibrary, ChoicesWhileOneIsSentCollapseIntoTheLast)
{
    popup->setPart(3, true);
    popup->setViewMode(2);
    const int a = entryOf(popup->bankRowList(), 0, 1);
    const int b = entryOf(popup->bankRowList(), 0, 2);
    const int c = entryOf(popup->bankRowList(), 0, 3);
    ASSERT_GE(a, 0);
    std::vector<std::pair<int, unsigned>> sent;
    bool okWhileBusy = false;
    popup->sendVoiceChange = [&](int part, unsigned, unsigned, unsigned number) {
        sent.emplace_back(part, number);
        if (sent.size() == 1) {
            // Clicks and OK arrive while the instrument is asked.
            popup->programChange(b);
            popup->programChange(c);
            popup->decideClose();
            // Noted here, inside the send, because afterwards it could no longer be told whether
            // OK had closed the pop-up too early.
            okWhileBusy = popup->isClosed();
        }
        return S_OK;
    };
    // Returns with one change sent and the newest choice kept. That choice goes out later from the
    // event loop, so the test has to run events until the second send arrives; b is overwritten by
    // c and is not sent.
    popup->programChange(a);
    EXPECT_FALSE(okWhileBusy);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(popup->isChangePending());
    EXPECT_FALSE(popup->isClosed());
    ASSERT_TRUE(eventsUntil([&] { return sent.size() == 2; }));
    EXPECT_EQ(sent.back(), std::make_pair(3, 3u)) << "the last choice only";
    // OK went through once the change was sent.
    ASSERT_TRUE(eventsUntil([&] { return popup->isClosed(); }));
    EXPECT_TRUE(popup->closedAccepted());
    EXPECT_EQ(popup->part(), -1);
    // Lets any further waiting work run, so that a third send would show up in the count below.
    settle();
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(VoiceLibrary, CancelWaitsForTheChangeBeingSentAndThenRestores)
{
    // Voice 4 must be on the part before setPart, because the state found there is the one Cancel
    // goes back to.
    selectOnPart(3, 0, 4);
    popup->setPart(3, true);
    popup->setViewMode(2);
    const int a = entryOf(popup->bankRowList(), 0, 1);
    const int b = entryOf(popup->bankRowList(), 0, 2);
    int sends = 0;
    bool closedWhileBusy = false;
    popup->sendVoiceChange = [&](int part, unsigned msb, unsigned lsb, unsigned number) {
        if (++sends == 1) {
            popup->programChange(b);
            popup->cancelClose();
            closedWhileBusy = popup->isClosed();
        }
        // Passed on to the core this time, so the part really changes and Cancel has something to
        // undo. The restoring change does not come through this function, so the count stays at 2,
        // for a and b.
        return editor().core->MAPI_voiceChange(part, msb, lsb, number, true, false);
    };
    popup->programChange(a);
    EXPECT_FALSE(closedWhileBusy);
    ASSERT_TRUE(eventsUntil([&] { return popup->isClosed(); }));
    EXPECT_EQ(sends, 2) << "the waiting choice went first";
    EXPECT_FALSE(popup->closedAccepted());
    EXPECT_EQ(partVoice(3), bankVoice(0, 4));
}

TEST_F(VoiceLibrary, ARetryStillWaitingWhenThePopupGoesIsDropped)
{
    popup->setPart(3, true);
    popup->setViewMode(2);
    const int a = entryOf(popup->bankRowList(), 0, 1);
    const int b = entryOf(popup->bankRowList(), 0, 2);
    int sends = 0;
    LibraryVoice_tollan* raw = popup.get();
    // During the first send a second choice, OK and Cancel all arrive, so the pop-up has to put
    // them off. They are still waiting when it is destroyed below.
    popup->sendVoiceChange = [&](int, unsigned, unsigned, unsigned) {
        if (++sends == 1) {
            raw->programChange(b);
            raw->decideClose();
            raw->cancelClose();
        }
        return S_OK;
    };
    popup->programChange(a);
    ASSERT_TRUE(popup->isChangePending());
    popup.reset();
    // Past the retries' 100 ms: they went with the pop-up.
    bool past = false;
    // 250 ms is more than twice the retry time. A retry that outlived the pop-up would have run by
    // then and raised the count to 2.
    QTimer::singleShot(250, [&] { past = true; });
    ASSERT_TRUE(eventsUntil([&] { return past; }));
    EXPECT_EQ(sends, 1);
}

TEST_F(VoiceLibrary, MixingVoicesShowTheirMarkButCannotToggleIt)
{
    QByteArray data;
    ASSERT_EQ(editor().core->MAPI_getBankVoiceParam(data, static_cast<VoiceBank::Bank>(0), 0), S_OK);
    // Not every core accepts a voice into bank 15, and without one there is no mixing row to
    // press, so the test is skipped and not failed.
    if (editor().core->MAPI_setBankVoiceParam("35:Mixed", data, static_cast<VoiceBank::Bank>(15), 0) != S_OK)
        GTEST_SKIP() << "the core keeps no mixing voice here";
    writeNameTable();
    popup->resize(515, 540);
    popup->show();
    popup->setPart(0, true);
    popup->setViewMode(1);
    CLibraryList_tollan* category = popup->categoryListView();
    const int mixing = entryOf(popup->categoryRowList(), 15, 0);
    const int user = entryOf(popup->categoryRowList(), 8, 3);
    ASSERT_GE(mixing, 0);
    ASSERT_GE(user, 0);
    ASSERT_EQ(editor().core->MAPI_setVoiceFavoritesFlag(8, 3, false, false), S_OK);
    // Presses on the mark of one row. The entry is made current and events are run before its
    // rectangle is read, so that the position belongs to the list as it then stands. Press and
    // release are both sent, as for a real click.
    auto pressCheck = [&](int entry) {
        category->setCurrentEntry(entry);
        settle();
        const QRect rowRect = category->rowRect(category->entryRow(entry));
        const QPointF at(26, rowRect.center().y());
        QMouseEvent press(QEvent::MouseButtonPress, at, category->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(category, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, category->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(category, &release);
        settle();
    };
    const bool mixingBefore = category->isEntryChecked(mixing);
    pressCheck(mixing);
    EXPECT_EQ(category->isEntryChecked(mixing), mixingBefore);
    // The same position in a user voice's row does toggle the mark. This shows that the unchanged
    // mixing mark above was refused and not just missed by the press.
    pressCheck(user);
    EXPECT_TRUE(category->isEntryChecked(user));
    bool first = false;
    bool second = false;
    // Voice 3 is "35:35:Pad", which has one row of kind 0, so the press may set the first flag
    // only.
    editor().core->MAPI_getVoiceFavoritesFlag(8, 3, &first, &second);
    EXPECT_TRUE(first) << "a kind-0 listing marks the first flag";
    EXPECT_FALSE(second);
    ASSERT_EQ(editor().core->MAPI_setVoiceFavoritesFlag(8, 3, false, false), S_OK);
    popup->close();
}

TEST_F(VoiceLibrary, CancelPutsBackThePartAsItWasInBothModes)
{
    for (const CancelModeCase& c : kCancelModes) {
        SCOPED_TRACE(c.name);
        // A fatal assertion inside a helper leaves just the helper. This wrapper makes the test
        // stop as well, where it would otherwise compare blocks of a part that was not set up.
        ASSERT_NO_FATAL_FAILURE(prepareCancelCase(c));
        const std::vector<QByteArray> before = partBlocks(c);
        const PartVoice voiceBefore = partVoice(c.part);

        auto library = std::make_unique<LibraryVoice_tollan>(window(), window());
        library->setMemAPI(editor().core);
        library->setPart(c.part, false);
        library->setViewMode(2);
        // Two choices in a row, so that Cancel must return to the voice found at opening and not
        // to the one before the last choice.
        library->programChange(entryOf(library->bankRowList(), 1, 7));
        library->programChange(entryOf(library->bankRowList(), 2, 9));
        ASSERT_EQ(partVoice(c.part), bankVoice(2, 9));
        // Choosing alone may leave the flag at 0, the value expected after Cancel. Setting it to 1
        // makes the restoring visible.
        ASSERT_EQ(editor().write(kEditFlagBlock, kEditFlagVoice, short(c.part), 1), S_OK);
        library->cancelClose();
        EXPECT_EQ(partVoice(c.part), voiceBefore);
        EXPECT_EQ(editor().read(kEditFlagBlock, kEditFlagVoice, short(c.part)), 0);
        const std::vector<QByteArray> after = partBlocks(c);
        for (std::size_t i = 0; i < before.size(); ++i)
        {
            // Finds the first differing byte, for the failure text only. It stops at the shorter
            // block's end, so blocks that differ only in length report that length.
            int at = 0;
            while (at < std::min(after[i].size(), before[i].size()) && after[i][at] == before[i][at])
                ++at;
            EXPECT_EQ(after[i], before[i]) << "block " << i << " differs from " << at << " of " << before[i].size();
        }
        EXPECT_TRUE(library->isClosed());
        EXPECT_EQ(library->part(), -1);
        // Closed, a voice asked for changes nothing.
        library->voiceChange(3, 3);
        EXPECT_EQ(partVoice(c.part), voiceBefore);
    }
}

TEST_F(VoiceLibrary, CancelWithoutAChoiceRestoresNothing)
{
    selectOnPart(5, 0, 4);
    popup->setPart(5, false);
    // Changed elsewhere while the pop-up is open: Cancel leaves it.
    selectOnPart(5, 0, 6);
    // The flag is set as well, to show that Cancel without a choice writes neither the voice nor
    // the flag back. It still closes and empties the undo history.
    ASSERT_EQ(editor().write(kEditFlagBlock, kEditFlagVoice, 5, 1), S_OK);
    popup->cancelClose();
    EXPECT_EQ(partVoice(5), bankVoice(0, 6));
    EXPECT_EQ(editor().read(kEditFlagBlock, kEditFlagVoice, 5), 1);
    EXPECT_TRUE(popup->isClosed());
    EXPECT_NE(editor().core->MAPI_canUndoRedo(true), S_OK) << "the undo history is emptied";
}

TEST_F(VoiceLibrary, ASwitchedPartKeepsItsChoiceAndALaterCancelRestoresOnlyTheNewPart)
{
    selectOnPart(6, 0, 4);
    selectOnPart(7, 0, 4);
    popup->setPart(6, false);
    popup->setViewMode(2);
    popup->programChange(entryOf(popup->bankRowList(), 0, 10));
    EXPECT_TRUE(popup->okFlashLabel()->isHidden());
    // Going to another part with a choice made counts as OK for the old part: voice 10 stays on
    // part index 6, and what Cancel restores is from now on the state of part index 7.
    popup->setPart(7, false);
    EXPECT_FALSE(popup->okFlashLabel()->isHidden()) << "the OK image flashes";
    // The flashing image covers the OK button exactly, and it goes away by itself after a while,
    // so the next line runs events until it is hidden.
    EXPECT_EQ(popup->okFlashLabel()->geometry(), popup->closeOK->geometry());
    ASSERT_TRUE(eventsUntil([&] { return popup->okFlashLabel()->isHidden(); }));
    popup->programChange(entryOf(popup->bankRowList(), 0, 11));
    popup->cancelClose();
    EXPECT_EQ(partVoice(6), bankVoice(0, 10));
    EXPECT_EQ(partVoice(7), bankVoice(0, 4));
}

TEST_F(VoiceLibrary, TheAuditionSwitchIsAPreferenceSavedUnderTheEditorsNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Must come before any user-scope QSettings object is made, so that the preferences saved in
    // this test land in the temporary folder and not in the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    SavingPrefs prefs;
    prefs.values[0] = 0;
    prefs.values[521] = 0;
    // Value 541 is the audition switch: 1 here makes the button start checked, and each toggle
    // below writes it.
    prefs.values[541] = 1;
    // Set before the library gets the core, since it reads its starting state from the
    // preferences. The object is a local, so the override is taken back at the end of the test.
    editor().core->prefsOverride = &prefs;
    ASSERT_EQ(editor().write(kAuditionBlock, 1, 0, 0), S_OK);

    LibraryVoice_tollan library(window(), window());
    library.setMemAPI(editor().core);
    EXPECT_TRUE(library.buttonAudition->isChecked());
    EXPECT_EQ(editor().read(kAuditionBlock, 1, 0), 0) << "the start sends nothing";

    // The library is still hidden. Each toggle stores the preference and saves once, and the
    // instrument's switch follows the button.
    library.buttonAudition->setChecked(false);
    EXPECT_EQ(editor().read(kAuditionBlock, 1, 0), 0);
    EXPECT_EQ(prefs.values.value(541).toInt(), 0);
    EXPECT_EQ(prefs.saves, 1);
    EXPECT_EQ(prefs.organisation, QLatin1String(NS_EditorSettings_tollan::kSettingsOrganisation));
    EXPECT_EQ(prefs.application, QLatin1String("NeblaTollanEditor"));
    library.buttonAudition->setChecked(true);
    EXPECT_EQ(editor().read(kAuditionBlock, 1, 0), 1);
    EXPECT_EQ(prefs.saves, 2);
    {
        // Reads the saved value back through a separate QSettings object, so it is the stored
        // preference that is checked and not the in-memory one. The file name shows that the
        // temporary folder was used.
        QSettings stored(QSettings::UserScope, QString::fromLatin1(NS_EditorSettings_tollan::kSettingsOrganisation),
                         QString::fromLatin1(NS_EditorSettings_tollan::kSettingsApplication));
        EXPECT_EQ(stored.value(QStringLiteral("/preferences/enum541")).toInt(), 1);
        EXPECT_TRUE(stored.fileName().startsWith(folder.path()));
    }

    // Shown it switches the audition on, closed off again, and the favourites
    // filter goes off.
    ASSERT_EQ(editor().write(kAuditionBlock, 1, 0, 0), S_OK);
    library.show();
    settle();
    EXPECT_EQ(editor().read(kAuditionBlock, 1, 0), 1);
    library.buttonFavorite->setChecked(true);
    library.close();
    EXPECT_EQ(editor().read(kAuditionBlock, 1, 0), 0);
    EXPECT_FALSE(library.buttonFavorite->isChecked());
    // Unchecked, showing and closing leave the instrument's switch alone.
    library.buttonAudition->setChecked(false);
    // With the button unchecked the switch is set to 1 from elsewhere. Had showing or closing
    // written anything off, the value would now be 0.
    ASSERT_EQ(editor().write(kAuditionBlock, 1, 0, 1), S_OK);
    library.show();
    library.close();
    EXPECT_EQ(editor().read(kAuditionBlock, 1, 0), 1);
    ASSERT_EQ(editor().write(kAuditionBlock, 1, 0, 0), S_OK);
    editor().core->prefsOverride = nullptr;
}

TEST_F(VoiceLibrary, ClearAllFavoritesDropsTheWaitAtOnceOfflineAndSendsOnline)
{
    ASSERT_EQ(editor().core->MAPI_setVoiceFavoritesFlag(0, 3, true, true), S_OK);
    popup->setPart(0, true);
    popup->doClearAllFavorites();
    // Both start as true, so a read that leaves them alone cannot pass for cleared flags.
    bool first = true;
    bool second = true;
    editor().core->MAPI_getVoiceFavoritesFlag(0, 3, &first, &second);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(Access::waitShown(*window()));

    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    // Emptied after going online, so whatever is found on the ports below was sent by the
    // clearing. Either port may carry the start of the bulk, so one with content is enough.
    editor().editorPort.clear();
    editor().channelPort.clear();
    popup->doClearAllFavorites();
    EXPECT_TRUE(Access::waitShown(*window())) << "the wait stays until the bulk has gone";
    EXPECT_FALSE(editor().editorPort.written().empty() && editor().channelPort.written().empty())
        << "the favourites bulk starts";
    // No instrument answers here, so the bulk is ended by hand and the wait taken down. The window
    // is shared, and the next test would otherwise begin with both still in place.
    editor().core->MAPI_abortBulk();
    window()->waitBulk(false);
}

TEST_F(VoiceLibrary, ClearAllFavoritesOnlineDropsTheWaitWhenTheBulkCannotGo)
{
    struct Case {
        const char* name;
        // The answers the core is made to give when the bulk is prepared and when its next piece
        // is sent. std::nullopt forces no answer for that step.
        std::optional<HRESULT> prepare;
        std::optional<HRESULT> send;
        bool aborted;
    };
    // In the third row the send answers 1, which is neither S_OK nor a failure code: the transfer
    // is already over, so there is nothing to abort. The two failures must each abort exactly
    // once.
    const Case cases[] = {
        {"the bulk cannot be prepared", E_FAIL, std::nullopt, true},
        {"the transfer does not start", std::nullopt, E_FAIL, true},
        {"the transfer has ended at once", std::nullopt, 1, false},
    };
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    popup->setPart(0, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, because the flag must be cleared in the core even when the bulk
        // cannot go to the instrument.
        ASSERT_EQ(editor().core->MAPI_setVoiceFavoritesFlag(0, 3, true, false), S_OK);
        editor().core->prepareBulkAnswer = c.prepare;
        editor().core->sendNextBulkAnswer = c.send;
        editor().core->aborts = 0;
        popup->doClearAllFavorites();
        editor().core->prepareBulkAnswer.reset();
        editor().core->sendNextBulkAnswer.reset();

        bool first = true;
        bool second = true;
        editor().core->MAPI_getVoiceFavoritesFlag(0, 3, &first, &second);
        EXPECT_FALSE(first);
        EXPECT_FALSE(Access::waitShown(*window())) << "no bulk end will come to take it down";
        EXPECT_FALSE(editor().core->MAPI_isLockMenuBar());
        EXPECT_EQ(editor().core->aborts, c.aborted ? 1 : 0);
    }
    editor().core->MAPI_abortBulk();
    window()->waitBulk(false);
}

TEST_F(VoiceLibrary, RenameOnlyInWritableBanksAndTheVoiceBecomesThePartsVoice)
{
    showForRename(2);
    CLibraryList_tollan* bank = popup->bankListView();
    const int user = entryOf(popup->bankRowList(), 9, 2);
    const int preset = entryOf(popup->bankRowList(), 0, 2);
    ASSERT_GE(user, 0);
    // Bank 0 cannot be written. The rename must not open a field, and since the field is created
    // only when needed, a null pointer is as good as a hidden one.
    bank->setCurrentEntry(preset);
    popup->doRename(preset);
    EXPECT_TRUE(popup->nameEditorWidget() == nullptr || popup->nameEditorWidget()->isHidden());

    bank->setCurrentEntry(user);
    settle();
    const QRect name = bank->nameRect(user);
    ASSERT_TRUE(name.isValid());
    EXPECT_TRUE(popup->isUserEntryAt(bank->mapToGlobal(name.center())));
    EXPECT_EQ(popup->renameEntryIndex(), user);
    bank->setCurrentEntry(preset);
    settle();
    EXPECT_FALSE(popup->isUserEntryAt(bank->mapToGlobal(bank->nameRect(preset).center())));
    bank->setCurrentEntry(user);
    settle();

    popup->doRename(user);
    CNameEditor_tollan* field = popup->nameEditorWidget();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isHidden());
    EXPECT_FALSE(popup->coverWidget()->isHidden());
    // The name's rectangle is in the list's coordinates and the field lies beside the list, so it
    // is moved by the list's position. setLeft moves the left edge alone: a left of 100 becomes 98
    // and the field grows 2 pixels wider.
    QRect expected = bank->nameRect(user).translated(bank->pos());
    expected.setLeft(expected.left() - 2);
    EXPECT_EQ(field->geometry(), expected);
    EXPECT_EQ(field->text(), QStringLiteral("Before"));
    EXPECT_EQ(field->maxLength(), 20);
    // Escape waits while the field is open.
    popup->cancel();
    EXPECT_FALSE(popup->isClosed());

    // The qualified call goes to QLineEdit's own setText, whatever the derived field class does
    // under that name. The spaces are there to be trimmed on accepting.
    field->QLineEdit::setText(QStringLiteral("  Renamed "));
    popup->nameEditorAccept();
    EXPECT_TRUE(field->isHidden());
    EXPECT_TRUE(popup->coverWidget()->isHidden());
    QString text;
    ASSERT_EQ(editor().core->MAPI_getVoiceName(9, 2, &text), S_OK);
    // Stored as the list shows it: without the spaces around it, in the bank
    // and in the part's voice.
    EXPECT_TRUE(text.endsWith(QStringLiteral(":Renamed"))) << text.toStdString();
    QString partName;
    ASSERT_EQ(editor().core->MAPI_getStringParam(58, 1, 4, partName), S_OK); // the voice name
    EXPECT_EQ(partName.toStdString(), "Renamed") << "[" << partName.toStdString() << "]";
    EXPECT_EQ(partVoice(4), bankVoice(9, 2));
    EXPECT_EQ(bank->entryName(user), QStringLiteral("Renamed")) << "refreshed in place";
    EXPECT_EQ(popup->bankRowList().at(user), qMakePair(9u, 2u));
    popup->close();
}

// The rename's voice change and store wait for the instrument with events
// running: a library freed in either wait (its window closed) is not touched
// once the wait returns, and the rename is made all the same.
TEST_F(VoiceLibrary, ALibraryFreedWhileItsRenameWaitsIsNotTouchedAndTheNameIsStored)
{
    for (const char* wait : {"voiceChange", "store"}) {
        SCOPED_TRACE(wait);
        // The first round gave its pop-up away, so the second needs a new one.
        if (!popup)
            popup = std::make_unique<LibraryVoice_tollan>(window(), window());
        popup->setMemAPI(editor().core);
        showForRename(3);
        const int user = entryOf(popup->bankRowList(), 9, 3);
        ASSERT_GE(user, 0);
        popup->bankListView()->setCurrentEntry(user);
        settle();
        popup->doRename(user);
        ASSERT_NE(popup->nameEditorWidget(), nullptr);
        // Gives "Freed voice" and "Freed store". The names differ so that the second round cannot
        // pass on the text the first one stored in the same slot.
        const QString name = QStringLiteral("Freed ") + QLatin1String(wait).left(5);
        popup->nameEditorWidget()->QLineEdit::setText(name);

        // Taken before the wait, as this pointer turns null when the library is deleted and so
        // proves the deletion afterwards.
        const QPointer<LibraryVoice_tollan> library(popup.get());
        bool gone = false;
        editor().core->waiting = wait;
        // release() hands the library over to be freed inside the wait. Kept by the unique_ptr, it
        // would be deleted a second time.
        editor().core->duringWait = [&] { gone = wait_test::freedInAWait(editor().core, popup.release()); };
        library->nameEditorAccept();
        editor().core->duringWait = nullptr;
        EXPECT_TRUE(gone) << "the wait ran no deferred delete";
        EXPECT_TRUE(library.isNull());
        QString text;
        ASSERT_EQ(editor().core->MAPI_getVoiceName(9, 3, &text), S_OK);
        EXPECT_TRUE(text.endsWith(QLatin1Char(':') + name)) << text.toStdString();
    }
}

// A choice's voice change and Cancel's restoring one wait for the instrument
// with events running: a library freed meanwhile is not touched afterwards.
TEST_F(VoiceLibrary, ALibraryFreedWhileItsVoiceChangeWaitsIsNotTouchedAfterwards)
{
    struct Row {
        const char* name;
        std::function<void(LibraryVoice_tollan&)> act;
    };
    const Row rows[] = {
        {"a choice", [](LibraryVoice_tollan& library) {
             library.programChange(entryOf(library.bankRowList(), 0, 6));
         }},
        {"cancel after a choice", [](LibraryVoice_tollan& library) {
             // The choice goes to a function that returns at once, so it does not set off the
             // wait. The hook is then free for Cancel's own voice change, which is the wait this
             // row is about.
             library.sendVoiceChange = [](int, unsigned, unsigned, unsigned) { return S_OK; };
             library.programChange(entryOf(library.bankRowList(), 0, 6));
             library.sendVoiceChange = nullptr;
             library.cancelClose();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!popup)
            popup = std::make_unique<LibraryVoice_tollan>(window(), window());
        popup->setMemAPI(editor().core);
        popup->setPart(3, true);
        popup->setViewMode(2);
        const QPointer<LibraryVoice_tollan> library(popup.get());
        bool gone = false;
        bool once = false;
        editor().core->waiting = "voiceChange";
        // Two results are kept apart: whether a voice change waited at all, and whether the
        // library was really deleted in that wait. Without the first, a row that sent nothing
        // would be hard to tell from a delete that did not run.
        editor().core->duringWait = [&] {
            once = true;
            gone = wait_test::freedInAWait(editor().core, popup.release());
        };
        row.act(*library);
        EXPECT_TRUE(once) << "no voice change waited";
        EXPECT_TRUE(gone) << "the wait ran no deferred delete";
        EXPECT_TRUE(library.isNull());
        editor().core->duringWait = nullptr;
    }
}

// Cancel's voice change waits for the instrument with events running: a library
// freed meanwhile (its window closed) is not touched afterwards and still puts
// the part back as Cancel does in both modes: the voice, its parameter blocks
// and the edit flag as they were at opening, no undo history, the updates and
// sending let go (sending is held only after the wait).
TEST_F(VoiceLibrary, ALibraryFreedWhileCancelWaitsStillPutsThePartBack)
{
    for (const CancelModeCase& c : kCancelModes) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(prepareCancelCase(c));
        const std::vector<QByteArray> before = partBlocks(c);
        const PartVoice voiceBefore = partVoice(c.part);

        // Held by a plain pointer because the wait deletes it. After cancelClose only the QPointer
        // may be used.
        auto* library = new LibraryVoice_tollan(window(), window());
        library->setMemAPI(editor().core);
        library->setPart(c.part, false);
        library->setViewMode(2);
        library->programChange(entryOf(library->bankRowList(), 2, 9));
        ASSERT_EQ(partVoice(c.part), bankVoice(2, 9));
        ASSERT_EQ(editor().write(kEditFlagBlock, kEditFlagVoice, short(c.part), 1), S_OK);

        const QPointer<LibraryVoice_tollan> alive(library);
        bool gone = false;
        // Starts as true, so the check below fails if the hook never runs. It is read inside the
        // wait, because sending may be held only once the wait is over.
        bool stoppedInTheWait = true;
        // Armed after the choice above, so the voice change that waits is the one made by Cancel.
        editor().core->waiting = "voiceChange";
        editor().core->duringWait = [&] {
            stoppedInTheWait = editor().core->isStopSend();
            gone = wait_test::freedInAWait(editor().core, library);
        };
        library->cancelClose();
        editor().core->duringWait = nullptr;
        EXPECT_TRUE(gone) << "the wait ran no deferred delete";
        EXPECT_TRUE(alive.isNull());
        EXPECT_FALSE(stoppedInTheWait);
        EXPECT_EQ(partVoice(c.part), voiceBefore);
        EXPECT_EQ(editor().read(kEditFlagBlock, kEditFlagVoice, short(c.part)), 0)
            << "the part's edit flag was not put back";
        const std::vector<QByteArray> after = partBlocks(c);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << "block " << i;
        // The holds on updates and sending belong to the core, which lives on. If they stayed when
        // the library went, the tests that follow would run with them.
        EXPECT_TRUE(editor().core->MAPI_isUpdatesEnabled());
        EXPECT_FALSE(editor().core->isStopSend());
        EXPECT_NE(editor().core->MAPI_canUndoRedo(true), S_OK) << "the undo history is emptied";
    }
}

// A voice stored into a bank shows in the shown rows once the store ended,
// also when the instrument's answer came late; a store that failed leaves them.
TEST_F(VoiceLibrary, TheRowsShowAVoiceOnceItsStoreEnded)
{
    QByteArray data;
    ASSERT_EQ(editor().core->MAPI_getBankVoiceParam(data, static_cast<VoiceBank::Bank>(0), 0), S_OK);
    ASSERT_EQ(editor().core->MAPI_setBankVoiceParam("35:Before", data, static_cast<VoiceBank::Bank>(9), 2), S_OK);
    popup->resize(515, 540);
    popup->show();
    popup->setPart(4, false);
    popup->setViewMode(2);
    const int entry = entryOf(popup->bankRowList(), 9, 2);
    ASSERT_GE(entry, 0);
    ASSERT_EQ(popup->bankListView()->entryName(entry), QStringLiteral("Before"));
    struct Row {
        const char* name;
        Transfer::Outcome outcome;
        Transfer::Reason reason;
        const char* shown;
    };
    // The failed store must come first: its row still reads "Before" although the bank already
    // holds the new text. After the successful one the row reads "Stored Late", and a failure
    // could no longer be told apart.
    const Row rows[] = {
        {"failed", Transfer::Outcome::Failed, Transfer::Reason::NoAnswer, "Before"},
        {"done after all", Transfer::Outcome::Done, Transfer::Reason::AnsweredLate, "Stored Late"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The bank as the instrument's answer leaves it.
        const QByteArray text = QByteArray("35:Stored Late");
        QByteArray copy = data;
        // The qualified call runs the base class's store and passes by any override in the test's
        // core. The bank changes quietly, and the ending that makes the library look at it is sent
        // by hand below.
        ASSERT_EQ(editor().core->VornIMemAPI_tollan::MAPI_setBankVoiceParam(text.constData(), copy,
                                                                          static_cast<VoiceBank::Bank>(9), 2),
                  S_OK);
        Transfer::Ending ending{Transfer::Kind::StoreVoice, row.outcome, row.reason};
        // Names the slot as the library must read it back: USER2 is bank 9, and 003 counts from 1,
        // so it is voice number 2.
        ending.target = QStringLiteral("USER2:003");
        editor().core->companion()->emitTransferEnded(ending);
        EXPECT_EQ(popup->bankListView()->entryName(entry), QString::fromLatin1(row.shown));
    }
    popup->close();
}

// ---- The real main editor ---------------------------------------------------------------

class VoiceLibraryInTheEditor : public VoiceLibrary {
protected:
    void SetUp() override
    {
        VoiceLibrary::SetUp();
        Access::layoutSlideNow(*window()) = [this] { return now; };
    }
    void TearDown() override
    {
        // Order matters: an open library is cancelled first, then the slide that this starts is
        // finished while the fixture's clock is still in place. The clock is taken out next, as it
        // captures this fixture and the window outlives it, and only then does the base class
        // clean up.
        if (QWidget* open = Access::libraryCurrentPopup(*window()))
            qobject_cast<LibrarySuperClass_tollan*>(open)->cancel();
        finishSlide();
        Access::layoutSlideNow(*window()) = nullptr;
        VoiceLibrary::TearDown();
    }
    void finishSlide()
    {
        // Moves the clock far enough for a running slide to be past its end, so one step completes
        // it. A timer id of 0 means that nothing is sliding, and no step is made.
        now += 2000;
        if (Access::layoutSlideTimerId(*window()) != 0)
            Access::layoutSlideStep(*window());
        settle();
    }
    LibraryVoice_tollan* openWithCtrlL(int part)
    {
        // The part is selected first, because the library opens for the selected part. The result
        // is null when no voice library came up, so callers check it before use.
        window()->selectMultiPart(part);
        for (QAction* action : window()->actions())
            if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+L")))
                action->trigger();
        settle();
        finishSlide();
        return qobject_cast<LibraryVoice_tollan*>(Access::libraryVoicePopup(*window()));
    }
    // Clicks the first voice of bank 0 with the given number in the bank view.
    void clickVoice(LibraryVoice_tollan* library, unsigned number)
    {
        library->setViewMode(2);
        const int entry = entryOf(library->bankRowList(), 0, number);
        ASSERT_GE(entry, 0);
        // Making the entry current and running events before the click lets the list settle, so
        // the click meets the row where it then is.
        library->bankListView()->setCurrentEntry(entry);
        settle();
        clickEntry(library->bankListView(), entry);
        settle();
    }
    qint64 now = 10000;
};

TEST_F(VoiceLibraryInTheEditor, ACtrlLClickChoosesTheVoiceForThePartAndCancelRestoresIt)
{
    selectOnPart(2, 0, 4);
    LibraryVoice_tollan* library = openWithCtrlL(2);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->part(), 2);
    clickVoice(library, 12);
    EXPECT_EQ(partVoice(2), bankVoice(0, 12));
    QString name;
    ASSERT_EQ(editor().core->MAPI_getVoiceName(0, 12, &name), S_OK);
    MixerPartSBar* strip = Access::mixerPartS(*window())->sbar(2);
    ASSERT_NE(strip, nullptr);
    settle();
    // The core's text can carry categories, and section with -1 takes what follows the last colon:
    // "35:80:Pad" gives "Pad", which is what the strip shows.
    EXPECT_EQ(strip->labelVoiceName->text(), name.section(QLatin1Char(':'), -1));
    library->cancelClose();
    finishSlide();
    EXPECT_EQ(partVoice(2), bankVoice(0, 4));
}

TEST_F(VoiceLibraryInTheEditor, OnlineTheClickSendsTheBankAndProgramAsParameterChanges)
{
    selectOnPart(2, 0, 4);
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    LibraryVoice_tollan* library = openWithCtrlL(2);
    ASSERT_NE(library, nullptr);
    library->setViewMode(2);
    // Emptied after the library has opened, so that what the opening sent is not counted with the
    // click's messages.
    editor().editorPort.clear();
    clickVoice(library, 21);
    const auto written = editor().editorPort.written();
    QByteArray lines;
    // One message per line in hex, so the checking script can judge each on its own.
    for (const auto& message : written)
        lines += QByteArray(reinterpret_cast<const char*>(message.data()), qsizetype(message.size())).toHex() + '\n';
    // Decoded by mido, each of the three changes once, every message whole.
    outside_check::Check mido({"/usr/bin/python3", (testsFolder() / "voice_change_check.py").string()});
    mido.withInput(lines.toStdString());
    const PartVoice voice = bankVoice(0, 21);
    const int values[3] = {voice.msb, voice.lsb, voice.program};
    for (int i = 0; i < 3; ++i) {
        // Builds 37, the part, the parameter (1 to 3) and the value, two hex digits each. For part
        // index 2 and a program value of 21, which is 15 in hex, the third line to look for is
        // 37020315.
        const QString address = QStringLiteral("37%1%2%3")
                                    .arg(2, 2, 16, QLatin1Char('0'))
                                    .arg(1 + i, 2, 16, QLatin1Char('0'))
                                    .arg(values[i], 2, 16, QLatin1Char('0'));
        mido.expectLinesContaining(1, address.toStdString());
    }
    // No line may be reported as invalid, so a broken message fails the test even if the three
    // expected changes are all there.
    mido.expectLinesContaining(0, "invalid");
    mido.submit();
}

} // namespace
