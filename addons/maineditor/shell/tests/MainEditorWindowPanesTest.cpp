// The mixer views, the tree frame and the library pop-ups in the form the main
// window drives them.
#include "MainEditorTestSupport.h"
#include "WindowTestAccess.h"
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/OnOffButton.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QPushButton>

#include <thread>
#include <vector>

namespace {

TEST(MainEditorMixerViews, SelectionChecksOneButtonAndFocusFollowsIt)
{
    QWidget top;
    auto* view = new MixerPartL(&top, nullptr);
    // The value -2 means that no button is checked, -1 the common button of the multi, and 0
    // upwards a strip.
    EXPECT_EQ(view->checkedSelect(), -2);
    view->setPart(9);
    EXPECT_EQ(view->checkedSelect(), 9);
    view->setMultiCommon();
    EXPECT_EQ(view->checkedSelect(), -1);
    // The buttons exclude each other: choosing the common one has to uncheck that of part 9.
    EXPECT_FALSE(view->selectButton(9)->isChecked());
    view->setPart(3);
    top.show();
    top.activateWindow();
    view->setFocusSelect();
    // Within a window, focusWidget names the child that last took the focus, so the check does not
    // depend on the platform really activating the window.
    EXPECT_EQ(top.focusWidget(), view->selectButton(3));

    auto* audio = new MixerADvNETS(&top, nullptr);
    audio->setPart(1); // only index 0 has a strip
    // An index without a strip leaves nothing checked and does not fall back to strip 0.
    EXPECT_EQ(audio->checkedSelect(), -2);
    audio->setPart(0);
    EXPECT_EQ(audio->checkedSelect(), 0);
    // Indexes count from 0 but the shown input number from 1.
    EXPECT_EQ(audio->bar()->audioInputNumber(), 1);
    auto* voice = new MixerVoiceS(&top, nullptr);
    voice->setVoicePart();
    EXPECT_EQ(voice->checkedSelect(), 0);
}

TEST(MainEditorMixerViews, StripsKnowTheirPartsAndCarryTheVoiceLibraryMark)
{
    MixerPartS view(nullptr, nullptr);
    for (int part = 0; part < 16; ++part) {
        ASSERT_NE(qobject_cast<MixerPartSBar*>(view.bar(part)), nullptr);
        EXPECT_EQ(view.bar(part)->part(), part);
    }
    // Valid strips are 0 to 15; one past the end answers null, so callers have to check.
    EXPECT_EQ(view.bar(16), nullptr);
    view.voiceLibraryOpen(4, true);
    EXPECT_TRUE(view.voiceLibraryMark(4));
    EXPECT_FALSE(view.voiceLibraryMark(5));
    view.voiceLibraryOpen(4, false);
    EXPECT_FALSE(view.voiceLibraryMark(4));
    // Must be ignored without touching memory outside the sixteen strips.
    view.voiceLibraryOpen(40, true); // no such strip
    view.multiLibraryOpen(true);
    EXPECT_TRUE(view.multiLibraryMark());
    MixerPartL large(nullptr, nullptr);
    EXPECT_NE(qobject_cast<MixerPartLBar*>(large.bar(0)), nullptr);
}

TEST(MainEditorMixerViews, StretchAndMasks)
{
    MixerPartL view(nullptr, nullptr);
    // Sets the size the mask is looked up by further down: full width, and 507 of the 522 pixels
    // in height.
    view.resize(805, 522);
    // The large view starts across the window.
    EXPECT_TRUE(view.isStretched());
    view.stretch(false);
    EXPECT_FALSE(view.isStretched());
    view.stretch(true);
    EXPECT_TRUE(view.isStretched());
    view.multiCompareMode(true);
    EXPECT_TRUE(view.isMultiCompareMasked());
    // The select buttons stay above the mask and usable.
    for (int part = 0; part < 16; ++part)
        EXPECT_TRUE(view.selectButton(part)->isEnabled());
    const QObjectList& children = view.children();
    const auto indexOf = [&](QObject* child) { return children.indexOf(child); };
    // Finds the mask by its looks, as a visible child with the expected rectangle that is no
    // button. A change in the view's layout therefore has to be followed here.
    auto* mask = [&]() -> QWidget* {
        for (QObject* child : children)
            if (auto* label = qobject_cast<QWidget*>(child); label && !label->isHidden() &&
                                                             label->geometry() == QRect(0, 0, 805, 507) &&
                                                             !qobject_cast<QAbstractButton*>(label))
                return label;
        return nullptr;
    }();
    ASSERT_NE(mask, nullptr);
    // Qt keeps siblings in stacking order with later children on top, so a higher index means the
    // button lies above the mask and can be clicked.
    EXPECT_GT(indexOf(view.selectButton(0)), indexOf(mask));
    view.multiCompareMode(false);
    EXPECT_FALSE(view.isMultiCompareMasked());
    // The mask is hidden and not deleted, so the pointer found earlier remains valid.
    EXPECT_TRUE(mask->isHidden());
    view.voiceCompareMode(true);
    EXPECT_TRUE(view.isVoiceCompareMasked());
}

TEST(MainEditorMixerViews, NoteCountsFromTheReceiveThreadAreKeptUnderTheLock)
{
    // The views count only with a memory API.
    maineditor_test::EditorCore editor;
    MixerPartS parts(nullptr, nullptr);
    MixerVoiceL voice(nullptr, nullptr);
    // Without this the counts would stay 0 and the test could not see lost updates.
    parts.setMemAPI(editor.core);
    voice.setMemAPI(editor.core);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads with 500 rounds each make 2000 per counter. An increment done without
            // the lock could be lost and leave the sum short.
            for (int i = 0; i < 500; ++i) {
                parts.updateNoteOn(2, true);
                voice.updateNoteOn(true);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(parts.noteCount(2), 2000);
    EXPECT_EQ(voice.noteCount(), 2000);
    parts.updateNoteOn(2, false);
    EXPECT_EQ(parts.noteCount(2), 1999);
    // Drops the whole count at once, from 1999 to 0, instead of taking off a single note.
    parts.noteStatusClear(2);
    EXPECT_EQ(parts.noteCount(2), 0);
    parts.updateNoteOn(2, false); // never below 0
    EXPECT_EQ(parts.noteCount(2), 0);
    // Part 16 lies just past the last strip; the update is ignored and its count reads 0.
    parts.updateNoteOn(16, true); // no such part
    EXPECT_EQ(parts.noteCount(16), 0);
    voice.noteStatusClear();
    EXPECT_EQ(voice.noteCount(), 0);
    // Runs events that are still pending while both views exist.
    QCoreApplication::processEvents();
}

TEST(MainEditorTreeAndInfo, ViewStateIsThirteenLittleEndianWords)
{
    TreeAndInfo tree(nullptr, nullptr);
    UINT8 record[TreeAndInfo::kViewStateBytes] = {};
    tree.saveViewState(record);
    // The first word tells which tree is shown: 0 multi, 1 part, 2 audio input, 3 none yet.
    EXPECT_EQ(record[0], 3); // no tree shown yet
    tree.setPart(6);
    EXPECT_EQ(tree.shownTree(), 1);
    EXPECT_EQ(tree.part(), 6);
    tree.setADvNET(1);
    EXPECT_EQ(tree.shownTree(), 2);
    tree.setMultiCommon();
    EXPECT_EQ(tree.shownTree(), 0);

    UINT8 in[TreeAndInfo::kViewStateBytes];
    // Just a filling. All thirteen words are then set below: word 0 to 1, words 5 to 11 from
    // partTree, and words 1 to 4 and 12 from otherTrees.
    for (int i = 0; i < TreeAndInfo::kViewStateBytes; ++i)
        in[i] = UINT8(i * 7 + 1);
    in[0] = 1;
    in[1] = in[2] = in[3] = 0;
    // The part tree's words are its selection, so they are in range: the
    // element level on element 7's amplitude scale, the effect selection 3.
    const SINT32 partTree[7] = {1, 0, 2, 2, 1, 6, 3};
    // Writes the lowest byte first. The 6 in partTree[5] belongs to word 10, so bytes 40 to 43
    // become 6, 0, 0, 0.
    for (int word = 5; word < 12; ++word)
        for (int byte = 0; byte < 4; ++byte)
            in[4 * word + byte] = UINT8(UINT32(partTree[word - 5]) >> (8 * byte));
    // So are the other trees': the multi group's multi name with the micro
    // tuning marked and the reverb; the audio input's no effect.
    const SINT32 otherTrees[5] = {1, 2, 2, 3, 4};
    const int otherWords[5] = {1, 2, 3, 4, 12};
    // The same byte order with scattered targets: the last value, 4, goes to word 12, which is
    // bytes 48 to 51.
    for (int i = 0; i < 5; ++i)
        for (int byte = 0; byte < 4; ++byte)
            in[4 * otherWords[i] + byte] = UINT8(UINT32(otherTrees[i]) >> (8 * byte));
    tree.restoreViewState(in);
    EXPECT_EQ(tree.shownTree(), 1);
    UINT8 out[TreeAndInfo::kViewStateBytes] = {};
    tree.saveViewState(out);
    // Saving right after restoring must give back all 52 bytes, thirteen words of four, including
    // the selections of the trees not shown.
    EXPECT_EQ(std::vector<UINT8>(out, out + 52), std::vector<UINT8>(in, in + 52));
}

TEST(MainEditorTreeAndInfo, MarksAndModes)
{
    TreeAndInfo tree(nullptr, nullptr);
    tree.waveLibraryOpen(true, 5);
    EXPECT_EQ(tree.waveLibraryElement(), 5);
    // Closing needs no element number; the mark goes back to -1, which means that no element is
    // open.
    tree.waveLibraryOpen(false);
    EXPECT_EQ(tree.waveLibraryElement(), -1);
    tree.arpeggioLibraryOpen(true);
    EXPECT_TRUE(tree.arpeggioLibraryMark());
    tree.voiceMode(true);
    EXPECT_TRUE(tree.isVoiceMode());
    tree.compareMode(true);
    EXPECT_TRUE(tree.isCompareMode());
    EXPECT_FALSE(tree.canCopyPage());
    EXPECT_FALSE(tree.canPastePage());
    EXPECT_TRUE(tree.slideScreenButton()->isCheckable());
    EXPECT_NE(tree.info(), nullptr);
}

TEST(MainEditorLibraryPopups, ListModesAndTargets)
{
    LibraryVoice_tollan voice(nullptr, nullptr);
    // Starts at -1, which is no mode, so the 0 below must come from viewMode, which answers
    // through its reference argument.
    int mode = -1;
    voice.viewMode(mode);
    EXPECT_EQ(mode, 0);
    voice.doBank();
    voice.viewMode(mode);
    EXPECT_EQ(mode, 2);
    // An unknown mode is ignored and the bank mode, 2, stays in force.
    voice.setViewMode(3); // no such mode
    voice.viewMode(mode);
    EXPECT_EQ(mode, 2);
    voice.doCategory();
    voice.viewMode(mode);
    EXPECT_EQ(mode, 1);
    voice.setPart(11, true);
    // Sets bank and number and must leave the part chosen just before untouched.
    voice.voiceChange(3, 17);
    EXPECT_EQ(voice.part(), 11);
    EXPECT_EQ(voice.bank(), 3);
    EXPECT_EQ(voice.number(), 17);
    LibraryArpeggio arpeggio(nullptr, nullptr);
    arpeggio.setPartSF(2, 4);
    EXPECT_EQ(arpeggio.arpeggioButton(), 4);
    LibraryWave wave(nullptr, nullptr);
    wave.setPartElement(1, 7);
    EXPECT_EQ(wave.element(), 7);
    LibraryPhrase phrase(nullptr, nullptr);
    phrase.setPart(9);
    EXPECT_EQ(phrase.part(), 9);
    phrase.allOpen();
    EXPECT_TRUE(phrase.allFoldersOpen());
    phrase.allClose();
    EXPECT_FALSE(phrase.allFoldersOpen());
}

TEST(MainEditorLibraryPopups, ExternalCloseIsOkExceptForTheMultiLibrary)
{
    auto window = std::make_unique<MainEditorIEditorExtensions_tollan>(false, nullptr, nullptr, nullptr, nullptr,
                                                                       Qt::WindowFlags());
    // Declared after its parent window, so it is destroyed first and takes itself off the parent's
    // child list. In the other order the window would try to delete an object on the stack.
    LibraryVoice_tollan voice(window.get(), window.get());
    voice.externalClose();
    EXPECT_TRUE(voice.isClosed());
    EXPECT_TRUE(voice.closedAccepted());
    LibraryMulti multi(window.get(), window.get());
    multi.externalClose();
    EXPECT_TRUE(multi.isClosed());
    // A close from outside counts as accepted for the voice library but as cancelled for the multi
    // library.
    EXPECT_FALSE(multi.closedAccepted());

    // Without an owner the pop-up closes its own widget.
    LibraryWave alone(nullptr, nullptr);
    // Shown first, since a widget that was never shown would be invisible even if cancel() did
    // nothing.
    alone.show();
    alone.cancel();
    EXPECT_FALSE(alone.isVisible());
    EXPECT_FALSE(alone.closedAccepted());
}

TEST(MainEditorEventFilters, TheWindowsOwnFilterTakesRightClicksOnly)
{
    // Without an owner no menu opens, but the right click is still consumed.
    CMixerOtherEventFilter filter(nullptr);
    QWidget target;
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    // A key press stands for all other events: the filter answers false and lets it through to the
    // target.
    QEvent key(QEvent::KeyPress);
    EXPECT_TRUE(filter.eventFilter(&target, &menu));
    EXPECT_FALSE(filter.eventFilter(&target, &key));
}

} // namespace
