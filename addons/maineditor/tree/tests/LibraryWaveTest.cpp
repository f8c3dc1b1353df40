// The wave library on the editor core: its lists, the element's current row,
// what a choice writes, the one undo step of OK and the voice Cancel restores.
#include "addons/maineditor/tree/tests/LibraryTestCore.h"

#include "addons/maineditor/tree/LibraryWave.h"
#include "framework/memapi/ParamInfo.h"

#include <QDataStream>
#include <QStringList>

// Named, as the test files are compiled together.
namespace wave_library_test {

using namespace library_test;
// Declared here, so that the names of other test files compiled with this one do not clash.
using library_test::eventsUntil;
using library_test::kEditorStateBlock;
using library_test::kEditorStateMode;
using library_test::kEditorStateOnline;
using library_test::settle;
using library_test::shared;
using Wave = LibraryWave::WaveEntry;

// Preset waves 1 to 3 in bank 0, user waves 1 and 2 in bank 1.
const QMap<unsigned, QMap<unsigned, QString>> kWaves{
    {0, {{1, QStringLiteral("17:Grand")}, {2, QStringLiteral("Plain")}, {3, QStringLiteral("33:")}}},
    {1, {{1, QStringLiteral("18:Mine")}, {2, QStringLiteral("17:Also:Mine Too")}}},
};

// Fixture for the wave pop-up. An element's wave is a pair of parameters on the part's channel:
// parameter 2 of block 63 + element is the bank and parameter 1 of block 136 + element is the
// number, so element 1 uses blocks 64 and 137. The helpers go through editor() and core() instead
// of the pop-up, so the tests compare what the pop-up shows or writes with the values the core
// itself holds.
class LibraryWaveTest : public LibraryPopupTest<LibraryWave> {
protected:
    // Gives the element a wave without a choice in the pop-up. The tests call setPartElement()
    // afterwards, which makes this wave the current row and the one an undo step leads back to. A
    // failed ASSERT leaves only this helper, not the calling test.
    void holdWave(int part, int element, int bank, int number)
    {
        ASSERT_EQ(editor().write(short(63 + element), 2, short(part), bank), S_OK);
        ASSERT_EQ(editor().write(short(136 + element), 1, short(part), number), S_OK);
    }
    Wave heldWave(int part, int element)
    {
        return {uint32_t(editor().read(short(63 + element), 2, short(part))),
                uint32_t(editor().read(short(136 + element), 1, short(part)))};
    }
    int indexOf(const Wave& wave)
    {
        const QList<Wave>& entries = popup->categoryEntryWaves();
        return int(std::find(entries.begin(), entries.end(), wave) - entries.begin());
    }
    // The whole voice as one block, so that a comparison also covers parameters the pop-up does
    // not write itself.
    QByteArray voiceOf(int part)
    {
        QByteArray voice;
        core().MAPI_getVoiceParam(voice, part);
        return voice;
    }
};

// The names in kWaves cover the ways a wave name splits. The numbers 17 and 18 before the colon
// both lead to category 1 and 33 leads to category 2. "Plain" has no number and goes under "--",
// "33:" has no text and shows "---", and "17:Also:Mine Too" shows only what follows its second
// colon.
TEST_F(LibraryWaveTest, BothListsShowEveryWaveOfANamedBank)
{
    core().waveTable = kWaves;
    const QString preset = coreName(&VornIMemAPI_tollan::MAPI_getWaveBankName, 0);
    const QString user = coreName(&VornIMemAPI_tollan::MAPI_getWaveBankName, 1);
    const QString c1 = coreName(&VornIMemAPI_tollan::MAPI_getWaveCategoryName, 1);
    const QString c2 = coreName(&VornIMemAPI_tollan::MAPI_getWaveCategoryName, 2);
    // What both lists must show for one wave. The rows stand in the same sequence as order below,
    // because the loop uses one index for the cases and for the entries of both lists.
    struct Case {
        Wave wave;
        QString category;
        QString name;
        QString bank;
        QString number;
    } cases[] = {
        {{0, 1}, c1, "Grand", preset, "1"},   {{0, 2}, "--", "Plain", preset, "2"},
        {{0, 3}, c2, "---", preset, "3"},     {{1, 1}, c1, "Mine", user, "1"},
        {{1, 2}, c1, "Mine Too", user, "2"},
    };
    popup->setPartElement(1, 2);
    popup->setViewMode(2);
    const QList<Wave> order{{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}};
    ASSERT_EQ(popup->categoryEntryWaves(), order);
    ASSERT_EQ(popup->bankEntryWaves(), order);
    CLibraryList_tollan* byCategory = popup->categoryListView();
    CLibraryList_tollan* byBank = popup->bankListView();
    for (int i = 0; i < int(order.size()); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(byCategory->folderName(byCategory->entryFolder(i)), c.category);
        EXPECT_EQ(byCategory->entryName(i), c.name);
        // Each list leaves its own folder out of the columns: the category list shows bank and
        // number, the bank list number and category.
        EXPECT_EQ(byCategory->entryColumns(i), (QStringList{c.bank, c.number}));
        EXPECT_EQ(byBank->folderName(byBank->entryFolder(i)), c.bank);
        EXPECT_EQ(byBank->entryName(i), c.name);
        EXPECT_EQ(byBank->entryColumns(i), (QStringList{c.number, c.category}));
    }

    // A bank without a name stays out with all its waves.
    core().waveBanksWithoutName = {1};
    // Setting the same part and element again is enough to have the lists filled anew from the
    // changed core.
    popup->setPartElement(1, 2);
    EXPECT_EQ(popup->bankEntryWaves(), (QList<Wave>{{0, 1}, {0, 2}, {0, 3}}));
    // The unnamed bank does not stay behind as an empty folder either.
    EXPECT_EQ(byBank->folderCount(), 1);
}

TEST_F(LibraryWaveTest, TheCurrentRowIsTheElementsWave)
{
    // The core's own list: the element holds one of its waves.
    popup->setPartElement(4, 3);
    ASSERT_GE(popup->categoryEntryWaves().size(), 3);
    // A copy, as the entries are filled again by the later setPartElement() calls.
    const Wave held = popup->categoryEntryWaves().at(2);
    holdWave(4, 3, int(held.bank), int(held.number));
    ASSERT_EQ(heldWave(4, 3), held);
    // The parameters changed after the first call; this second one reads them and moves the
    // current row to index 2.
    popup->setPartElement(4, 3);
    EXPECT_EQ(popup->categoryListView()->currentEntry(), 2);
    popup->setViewMode(2);
    const int current = popup->bankListView()->currentEntry();
    // Guards the at() below, since -1 stands for no current row.
    ASSERT_GE(current, 0);
    EXPECT_EQ(popup->bankEntryWaves().at(current), held);

    // A pair that matches no entry: no current row.
    core().waveTable = QMap<unsigned, QMap<unsigned, QString>>{{0, {{held.number + 1, "17:Other"}}}};
    // The table now holds a single wave whose number is one above the held one, so the pair cannot
    // match whichever bank is held.
    popup->setPartElement(4, 3);
    EXPECT_EQ(popup->bankListView()->currentEntry(), -1);
}

// Two choices in a row are written at once, but OK records one step, and it holds the wave from
// before the first choice, not the one in between.
TEST_F(LibraryWaveTest, ChoicesWriteBothParametersAndOkRecordsOneStepBackToTheOpeningWave)
{
    popup->setPartElement(6, 1);
    const QList<Wave> waves = popup->categoryEntryWaves();
    ASSERT_GE(waves.size(), 4);
    holdWave(6, 1, int(waves.at(0).bank), int(waves.at(0).number));
    // Set again after holdWave(), so that the pop-up takes row 0 as the opening wave.
    popup->setPartElement(6, 1);
    core().clearCalls();
    popup->programChange(2);
    popup->programChange(3);
    EXPECT_EQ(heldWave(6, 1), waves.at(3));
    const auto writes = callsStartingWith(core().calls(), {"setIndParam"});
    const std::string b2 = std::to_string(waves.at(2).bank), n2 = std::to_string(waves.at(2).number);
    const std::string b3 = std::to_string(waves.at(3).bank), n3 = std::to_string(waves.at(3).number);
    // Each choice writes the bank first and then the number, to blocks 64 (63 + 1) and 137 (136 +
    // 1) on channel 6.
    EXPECT_EQ(writes, (std::vector<std::string>{"setIndParam 64 2 6 " + b2 + " dirty 1", "setIndParam 137 1 6 " + n2 + " dirty 1",
                                                "setIndParam 64 2 6 " + b3 + " dirty 1", "setIndParam 137 1 6 " + n3 + " dirty 1"}));
    popup->decideClose();

    const std::vector<QByteArray> pushed = core().pushedUndo();
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(core().undoStackSize(), 1);
    // The readers take their records from the stream as they are constructed, so their order here
    // is the order in the step: bank, then number. The atEnd() check proves that no third record
    // follows.
    QDataStream stream(pushed[0]);
    TParamInfoReader select(&stream);
    TParamInfoReader number(&stream);
    ASSERT_EQ(stream.status(), QDataStream::Ok);
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(std::tuple(select.block, select.channel, select.parameter, select.variant.toInt()),
              std::tuple(short(64), short(6), short(2), int(waves.at(0).bank)));
    EXPECT_EQ(std::tuple(number.block, number.channel, number.parameter, number.variant.toInt()),
              std::tuple(short(137), short(6), short(1), int(waves.at(0).number)));
}

TEST_F(LibraryWaveTest, CancelPutsTheWholeVoiceAndTheEditFlagBack)
{
    // The core's initial voice holds values that a block write brings into
    // range: written back once first, the voice reads back as written.
    QByteArray start = voiceOf(2);
    ASSERT_EQ(core().MAPI_setVoiceParam(start, 2), S_OK);
    // Clears the edit flag before the pop-up takes its target, so that the 1 found later comes
    // from the edits and the 0 after Cancel is a restored value.
    ASSERT_EQ(editor().write(215, 4, 2, 0), S_OK);
    popup->setPartElement(2, 0);
    const QByteArray before = voiceOf(2);
    popup->programChange(1);
    // Something else of the voice changes while the pop-up is open: element 1's wave.
    const int other = editor().read(137, 1, 2);
    // Picks 11 if the element already holds 10, so that the value changes in any case.
    ASSERT_EQ(editor().write(137, 1, 2, other == 10 ? 11 : 10), S_OK);
    // Without a real difference here the comparison after Cancel would prove nothing.
    ASSERT_NE(voiceOf(2), before);
    ASSERT_EQ(editor().read(215, 4, 2), 1) << "editing marks the voice";
    core().clearCalls();
    popup->cancelClose();
    EXPECT_TRUE(voiceOf(2) == before);
    EXPECT_EQ(editor().read(215, 4, 2), 0);
    // The voice block goes back first and the flag after it, both while sending is stopped; the
    // last check sees that stop lifted again. Restoring the whole block also undoes the change to
    // element 1, which the pop-up did not make.
    EXPECT_EQ(core().calls(), (std::vector<std::string>{"setVoiceParam 2 [stopped]", "setIndParam 215 4 2 0 dirty 1 [stopped]"}));
    EXPECT_TRUE(core().pushedUndo().empty());
    EXPECT_FALSE(core().isStopSend());
}

// A search that leaves one wave highlights it and writes nothing yet; Return
// (the pop-up's decision) or OK takes it, with OK's one undo step. A search
// that leaves several highlights none of them, and Return takes none.
TEST_F(LibraryWaveTest, ReturnOrOkTakesTheOneWaveASearchLeaves)
{
    popup->setPartElement(5, 2);
    const QList<Wave> waves = popup->categoryEntryWaves();
    CLibraryList_tollan* list = popup->categoryListView();
    int match = -1;
    for (int i = 0; i < list->entryCount(); ++i)
        if (list->entryName(i).contains(QStringLiteral("0017")))
            match = match < 0 ? i : -2;
    // Row 0 is excluded as well: it is the wave the element starts with, so taking it would change
    // nothing.
    ASSERT_GE(match, 1) << "one wave is named with 0017";
    struct Case {
        const char* label;
        bool byReturn;
    };
    for (const Case& c : {Case{"Return", true}, Case{"OK", false}}) {
        SCOPED_TRACE(c.label);
        // The first pass leaves the element on the match, so each pass starts again from row 0.
        holdWave(5, 2, int(waves.at(0).bank), int(waves.at(0).number));
        popup->setPartElement(5, 2);
        popup->show();
        core().clearCalls();
        // The qualified call runs QLineEdit's own setText(), whatever the class of searchWord
        // declares under that name.
        popup->searchWord->QLineEdit::setText(QStringLiteral("0017"));
        EXPECT_EQ(list->currentEntry(), match);
        EXPECT_TRUE(list->isEntrySelected(match));
        EXPECT_EQ(list->selectedCount(), 1);
        EXPECT_GE(list->entryRow(match), 0) << "its folder is open";
        EXPECT_TRUE(callsStartingWith(core().calls(), {"setIndParam"}).empty());
        if (c.byReturn)
            popup->decision();
        else
            popup->decideClose();
        EXPECT_TRUE(popup->isClosed());
        EXPECT_TRUE(popup->closedAccepted());
        EXPECT_EQ(heldWave(5, 2), waves.at(match));
        EXPECT_EQ(core().pushedUndo().size(), 1u);
        popup->close();
        core().clearCalls();
    }

    // Several matches: the element's own wave stays the highlighted one.
    holdWave(5, 2, int(waves.at(0).bank), int(waves.at(0).number));
    // Makes row 0 the current wave again, after the loop left the element on the match.
    popup->setPartElement(5, 2);
    popup->show();
    core().clearCalls();
    popup->searchWord->QLineEdit::setText(QStringLiteral("00"));
    EXPECT_EQ(list->onlySearchMatch(), -1);
    popup->decision();
    EXPECT_TRUE(popup->isClosed());
    EXPECT_EQ(heldWave(5, 2), waves.at(0));
    EXPECT_TRUE(callsStartingWith(core().calls(), {"setIndParam"}).empty());
    popup->close();
}

// Closing an untouched pop-up must leave no trace either way: OK adds no empty undo step, and
// Cancel does not write back a voice that never changed.
TEST_F(LibraryWaveTest, WithoutAChoiceNeitherOkNorCancelWritesOrRecords)
{
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        popup->setPartElement(3, 5);
        core().clearCalls();
        if (ok)
            popup->decideClose();
        else
            popup->cancelClose();
        EXPECT_TRUE(core().calls().empty());
        EXPECT_EQ(core().undoStackSize(), 0);
    }
}

// Elements run from 0 to 7 and parts from 0 to 15; the pairs lie just outside each end. Unchecked,
// element 8 would address blocks 71 and 144, which belong to no element.
TEST_F(LibraryWaveTest, ATargetOutsideTheElementsOfAPartTakesNoChoice)
{
    // The last valid element, read again at the end to show that element 8 was not pulled back to
    // 7.
    const Wave held = heldWave(0, 7);
    for (auto [part, element] : {std::pair{0, 8}, std::pair{0, -1}, std::pair{16, 0}, std::pair{-1, 0}}) {
        SCOPED_TRACE(std::to_string(part) + "/" + std::to_string(element));
        popup->setPartElement(part, element);
        EXPECT_EQ(popup->categoryListView()->currentEntry(), -1);
        core().clearCalls();
        popup->programChange(0);
        EXPECT_FALSE(popup->isChanged());
        EXPECT_TRUE(core().calls().empty());
        popup->decideClose();
        EXPECT_TRUE(core().pushedUndo().empty());
    }
    EXPECT_EQ(heldWave(0, 7), held);
}

TEST_F(LibraryWaveTest, TheRefreshButtonStaysHiddenOnline)
{
    // The state is written before the pop-up is made, and a pop-up of the test's own is used, so
    // that it meets this state from its construction on.
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    LibraryWave made(&window(), &window());
    made.setMemAPI(&core());
    // isHidden() suits a pop-up that was not shown: a child there counts as hidden only if it was
    // hidden itself, while isVisible() would be false for all of them. The last check shows the
    // difference.
    EXPECT_TRUE(made.frameRefresh->isHidden());
    EXPECT_TRUE(made.buttonRefresh->isHidden());
    EXPECT_TRUE(made.frameFavorite->isHidden());
    EXPECT_TRUE(made.frameAudition->isHidden());
    EXPECT_FALSE(made.frameCategoryBankSelect->isHidden());
}

} // namespace wave_library_test
