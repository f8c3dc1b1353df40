// The mixing and voice compares of the main window on the real editor core:
// which compare runs after a sequence of commands, what the panes, the menu
// check marks and the information panel show, and what reaches the core.
#include "CompareTestSupport.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/ModeSync.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "framework/memapi/MemProxy.h"
#include "framework/utilities/tests/ContrastRatio.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/Keyboard.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <string>
#include <vector>

namespace {

using Access = MainEditorWindowTestAccess;
using WindowInContainer = compare_test::SharedWindowInContainer;
using Strings = std::vector<std::string>;

// Address of the edited marks: the tests write 1 or 0 to this block, the parameter says which
// mark, and the channel is 0 for the multi or the part for a voice.
constexpr short kEditFlagBlock = 215;
constexpr short kEditFlagAll = 1;
constexpr short kEditFlagVoice = 4;

// What a row can do to the window. Multi and Voice are toggles, so the same step twice starts a
// compare and ends it again; the two Edit steps set the mark without which a compare does not
// start.
enum class Step { Multi, Voice, Cancel, VoiceChanged, EditVoice, EditMulti };

// One case: the window's state and the steps go in, and the fields from mixingOn on are what must
// hold after the last step.
struct CompareRow {
    const char* name;
    // In voice mode the voice mark and the voice compare belong to part 0, although the current
    // part is still 3.
    bool voiceMode;
    int tab;
    bool libraryShown;
    // Both marks are cleared before the first step, so a row that expects a compare needs its Edit
    // step before the toggle.
    std::vector<Step> steps;
    bool mixingOn;
    bool voiceOn;
    // The compare started last: 0 for mixing, 1 for voice, 2 when none has run. Ending a compare
    // does not reset it, so mixing followed by cancel still gives 0.
    int lastKind;
    // Names the compare that is still running; empty when none is.
    const char* hideMessage;
    // The exact calls in order, so an extra or swapped one fails the row. "compareVoice 3 1" is
    // part 3 switched on and "compareVoice 3 0" off again; an abort is logged as "compareAbort 3"
    // in place of the off call.
    Strings coreCalls;
};

// Part 3 is the current part; its voice and the multi are edited before the
// first step unless the row's steps edit them themselves.
const CompareRow kCompareRows[] = {
    {"mixing on", false, 1, false, {Step::EditMulti, Step::Multi}, true, false, 0, "Mixing Compare",
     {"compareMulti 1"}},
    {"mixing on and off", false, 1, false, {Step::EditMulti, Step::Multi, Step::Multi}, false, false, 0, "",
     {"compareMulti 1", "compareMulti 0"}},
    {"voice on", false, 1, false, {Step::EditVoice, Step::Voice}, false, true, 1, "Voice Compare",
     {"compareVoice 3 1"}},
    {"voice while mixing ends mixing first", false, 1, false,
     {Step::EditMulti, Step::Multi, Step::EditVoice, Step::Voice}, false, true, 1, "Voice Compare",
     {"compareMulti 1", "compareMulti 0", "compareVoice 3 1"}},
    {"mixing while voice ends voice first", false, 1, false,
     {Step::EditVoice, Step::Voice, Step::EditMulti, Step::Multi}, true, false, 0, "Mixing Compare",
     {"compareVoice 3 1", "compareVoice 3 0", "compareMulti 1"}},
    {"cancel ends the mixing compare", false, 1, false, {Step::EditMulti, Step::Multi, Step::Cancel}, false, false,
     0, "", {"compareMulti 1", "compareMulti 0"}},
    {"cancel ends the voice compare", false, 1, false, {Step::EditVoice, Step::Voice, Step::Cancel}, false, false, 1,
     "", {"compareVoice 3 1", "compareVoice 3 0"}},
    {"a changed voice aborts the voice compare", false, 1, false, {Step::EditVoice, Step::Voice, Step::VoiceChanged},
     false, false, 1, "", {"compareVoice 3 1", "compareAbort 3"}},
    {"a changed voice without a compare does nothing", false, 1, false, {Step::EditVoice, Step::VoiceChanged}, false,
     false, 2, "", {}},
    {"nothing edited: no mixing compare", false, 1, false, {Step::Multi}, false, false, 2, "", {}},
    {"nothing edited: no voice compare", false, 1, false, {Step::Voice}, false, false, 2, "", {}},
    {"no mixing compare in voice mode", true, 1, false, {Step::EditMulti, Step::Multi}, false, false, 2, "", {}},
    {"voice mode compares part 0", true, 1, false, {Step::EditVoice, Step::Voice}, false, true, 1, "Voice Compare",
     {"compareVoice 0 1"}},
    {"no voice compare on the audio-input tab", false, 2, false, {Step::EditVoice, Step::Voice}, false, false, 2, "",
     {}},
    {"no compare with a library shown", false, 1, true,
     {Step::EditVoice, Step::EditMulti, Step::Voice, Step::Multi}, false, false, 2, "", {}},
};

// One row on a new window over the program's logging core.
void runCompareRow(const CompareRow& row)
{
    {
        compare_test::SharedWindowInContainer host;
        auto& window = *host.window;
        // The state is set straight through the test access, not by user actions, so a row can
        // combine mode, tab and library freely.
        Access::currentPart(window) = 3;
        Access::voiceMode(window) = row.voiceMode;
        Access::selectedTab(window) = row.tab;
        Access::partLevel(window) = 1;
        Access::libraryShown(window) = row.libraryShown;
        // The mark has to go to the part that the compare will look at: a row with voiceMode marks
        // part 0, the others part 3, and compareVoicePart is checked against the same number
        // below.
        const short editedPart = row.voiceMode ? 0 : 3;
        // Attaching marks the multi edited; each row starts from nothing edited.
        ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagAll, 0, 0), S_OK);
        ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagVoice, editedPart, 0), S_OK);
        for (Step step : row.steps) {
            switch (step) {
            case Step::Multi:
                // With a voice compare running this first ends that one, then starts mixing: the
                // log reads "compareVoice 3 0" before "compareMulti 1".
                window.doMultiCompare();
                break;
            case Step::Voice:
                window.doVoiceCompare();
                break;
            case Step::Cancel:
                // Ends whichever of the two compares is running, so one step serves the rows for
                // both.
                window.cancelCompare();
                break;
            case Step::VoiceChanged:
                // The core's own notice is imitated by emitting its signal; the events are
                // processed at once so that whatever the signal posts is done before the next step
                // or the checks.
                emit host.core->companion()->voiceChanged(3);
                QCoreApplication::processEvents();
                break;
            case Step::EditVoice:
                ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagVoice, editedPart, 1), S_OK);
                break;
            case Step::EditMulti:
                ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagAll, 0, 1), S_OK);
                break;
            }
        }
        // EXPECT from here on, so one run of a row reports each value that differs and still
        // reaches the cancel at the end.
        EXPECT_EQ(window.mixingCompareOn(), row.mixingOn);
        EXPECT_EQ(window.voiceCompareOn(), row.voiceOn);
        EXPECT_EQ(window.lastCompareKind(), row.lastKind);
        EXPECT_EQ(Access::compareInfoHideMessage(window), QString::fromLatin1(row.hideMessage));
        // The filter keeps the three kinds of compare call and leaves out the stopSend calls
        // logged around a toggle, whose order has a test of its own.
        EXPECT_EQ(host.core->calls({"compare"}), row.coreCalls);
        // The check marks at Edit positions 13 and 14 follow the compares.
        EXPECT_EQ(host.services.editEntry(13)->isChecked(), row.mixingOn);
        EXPECT_EQ(host.services.editEntry(14)->isChecked(), row.voiceOn);
        // The part is judged just while a voice compare is on; the other rows make no claim about
        // it.
        if (row.voiceOn) {
            EXPECT_EQ(Access::compareVoicePart(window), editedPart);
        }
        // Offline: every toggle's wait overlay went down again.
        EXPECT_FALSE(Access::waitShown(window));
        // Sending must be on again after the last step; a toggle that stopped it and did not
        // resume would leave the core silent.
        EXPECT_FALSE(host.core->isStopSend());
        // A compare left on goes off through the window, as a user would end it.
        window.cancelCompare();
    }
}

TEST(CompareTest, SequencesOfCompareCommands)
{
    // Each row gets a new window on the program's core, put back into its initial
    // state (or started afresh) first.
    for (const CompareRow& row : kCompareRows) {
        SCOPED_TRACE(row.name);
        // A failed ASSERT returns from runCompareRow alone, so the rows after it still run.
        runCompareRow(row);
    }
}

TEST(CompareTest, AHeldLeftButtonChangesNothing)
{
    WindowInContainer host;
    auto& window = *host.window;
    Access::currentPart(window) = 3;
    // Both marks are set first, so that a refused compare can be due to the button and not to
    // missing edits.
    ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagAll, 0, 1), S_OK);
    ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagVoice, 3, 1), S_OK);
    Qt::MouseButtons held = Qt::LeftButton;
    // The window asks this function for the buttons instead of the real mouse. It captures held by
    // reference, so each later assignment to held changes the answer.
    Access::compareMouseButtons(window) = [&held] { return held; };

    window.doMultiCompare();
    window.doVoiceCompare();
    EXPECT_FALSE(window.mixingCompareOn());
    EXPECT_FALSE(window.voiceCompareOn());
    EXPECT_EQ(window.lastCompareKind(), 2);
    // Unfiltered on purpose: a refused compare must not even stop and resume sending.
    EXPECT_TRUE(host.core->calls().empty());

    // Another button does not hold the compares.
    held = Qt::RightButton;
    window.doMultiCompare();
    ASSERT_TRUE(window.mixingCompareOn());

    // A running compare is not ended while the button is held, not even by cancel.
    held = Qt::LeftButton;
    window.cancelCompare();
    // Without the held button this call would end the mixing compare, as the voice mark is set; so
    // both ways of ending it are tried here.
    window.doVoiceCompare();
    EXPECT_TRUE(window.mixingCompareOn());
    EXPECT_FALSE(window.voiceCompareOn());
    EXPECT_TRUE(host.services.editEntry(13)->isChecked());

    held = Qt::NoButton;
    window.cancelCompare();
    EXPECT_FALSE(window.mixingCompareOn());
    // One on and one off in the whole log: the attempts made while the button was held did not
    // reach the core.
    EXPECT_EQ(host.core->calls({"compare"}), (Strings{"compareMulti 1", "compareMulti 0"}));
}

TEST(CompareTest, EachCompareTellsExactlyItsPanes)
{
    WindowInContainer host;
    auto& window = *host.window;
    Access::currentPart(window) = 3;
    ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagVoice, 3, 1), S_OK);
    // Each mixer exists as an S and an L view, and both must be told, whichever is in front; the
    // loops below go over three pairs, six views.
    MixerViewBase_tollan* partViews[] = {Access::mixerPartS(window), Access::mixerPartL(window)};
    MixerViewBase_tollan* voiceViews[] = {Access::mixerVoiceS(window), Access::mixerVoiceL(window)};
    MixerViewBase_tollan* audioViews[] = {Access::mixerAudioInS(window), Access::mixerAudioInL(window)};
    // Asks for the label's own hidden flag, because isVisible would also be false when a parent is
    // not on screen, and this test does not show the container.
    auto coverShown = [&] { return !Access::modeSync(window)->coverLabel()->isHidden(); };

    window.doVoiceCompare();
    ASSERT_TRUE(window.voiceCompareOn());
    EXPECT_TRUE(Access::mixerPartS(window)->isVoiceCompareMasked());
    EXPECT_TRUE(Access::mixerPartL(window)->isVoiceCompareMasked());
    EXPECT_TRUE(Access::mixerVoiceS(window)->isVoiceCompareMasked());
    EXPECT_TRUE(Access::mixerVoiceL(window)->isVoiceCompareMasked());
    // The voice compare must not set the other compare's mask on any of the six views, the audio
    // inputs included.
    for (auto* views : {partViews, voiceViews, audioViews})
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(views[i]->isMultiCompareMasked());
    EXPECT_TRUE(coverShown());
    EXPECT_TRUE(Access::treeAndInfo(window)->isCompareMode());
    EXPECT_TRUE(Access::keyboardPanel(window)->keyboardInstrument->isCompareMode());

    // Set only now, with the voice compare still on, so that the next toggle has to change from
    // one compare to the other.
    ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagAll, 0, 1), S_OK);
    window.doMultiCompare();
    ASSERT_TRUE(window.mixingCompareOn());
    // The change takes the voice mask off before the multi mask counts; cover, tree and keyboard
    // stay in compare mode, since one compare replaces the other.
    EXPECT_FALSE(Access::mixerPartL(window)->isVoiceCompareMasked());
    EXPECT_FALSE(Access::mixerVoiceL(window)->isVoiceCompareMasked());
    for (auto* views : {partViews, voiceViews, audioViews})
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(views[i]->isMultiCompareMasked());
    EXPECT_TRUE(coverShown());
    EXPECT_TRUE(Access::treeAndInfo(window)->isCompareMode());
    EXPECT_TRUE(Access::keyboardPanel(window)->keyboardInstrument->isCompareMode());

    window.doMultiCompare();
    for (auto* views : {partViews, voiceViews, audioViews})
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(views[i]->isMultiCompareMasked());
    EXPECT_FALSE(coverShown());
    EXPECT_FALSE(Access::treeAndInfo(window)->isCompareMode());
    EXPECT_FALSE(Access::keyboardPanel(window)->keyboardInstrument->isCompareMode());
}

TEST(CompareTest, AToggleStopsMidiAroundTheCoreCallAndShowsTheWaitMeanwhile)
{
    WindowInContainer host;
    auto& window = *host.window;
    ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagAll, 0, 1), S_OK);
    // The calls nest: notes stop first and resume last, with sending stopped inside them and the
    // compare innermost. prepareBulk is in the filter to prove that nothing is resent offline.
    window.doMultiCompare();
    // Offline: the wait overlay goes up before MIDI stops and down after it resumes.
    EXPECT_EQ(host.core->calls({"stopSend", "compare", "stopNotes", "prepareBulk"}),
              (Strings{"stopNotes 1", "stopSend 1", "compareMulti 1", "stopSend 0", "stopNotes 0"}));
    EXPECT_FALSE(Access::waitShown(window));
}

TEST(CompareTest, OnlineAToggleResendsAsABulkAndTheWaitLastsUntilItsEnd)
{
    WindowInContainer host;
    auto& window = *host.window;
    // The offline test above has no such write; with it the same kind of toggle ends in a bulk.
    ASSERT_EQ(host.write(216, 3, 0, 2), S_OK);
    Access::currentPart(window) = 3;
    ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagVoice, 3, 1), S_OK);
    // The setup writes may have left entries and bytes behind; both are dropped so that what is
    // found below comes from the toggle.
    host.core->clearCalls();
    host.editorPort.clear();

    window.doVoiceCompare();
    ASSERT_TRUE(window.voiceCompareOn());
    // The bulk is prepared after sending has resumed, not while it is stopped. The stopNotes calls
    // are not in this filter, so their order is not judged here.
    EXPECT_EQ(host.core->calls({"stopSend", "compare", "prepareBulk"}),
              (Strings{"stopSend 1", "compareVoice 3 1", "stopSend 0", "prepareBulk 12"}));
    EXPECT_TRUE(Access::waitShown(window));
    EXPECT_FALSE(host.editorPort.written().empty());

    // The end of the bulk is emitted by hand, and the overlay may go down some events later, hence
    // the wait for the condition instead of a direct check.
    emit host.core->companion()->bulkEnd(true);
    EXPECT_TRUE(compare_test::compareEventsUntil([&] { return !Access::waitShown(window); }));
    // The test emitted bulkEnd itself, so the bulk prepared in the core is ended separately before
    // the voice change is tried.
    host.core->MAPI_abortBulk();

    // The abort after a voice change resends nothing and shows no wait.
    host.core->clearCalls();
    emit host.core->companion()->voiceChanged(3);
    EXPECT_TRUE(compare_test::compareEventsUntil([&] { return !window.voiceCompareOn(); }));
    // Unfiltered, so an abort that stopped sending or prepared a bulk would show up as an extra
    // entry.
    EXPECT_EQ(host.core->calls(), (Strings{"compareAbort 3"}));
    EXPECT_FALSE(Access::waitShown(window));
    EXPECT_FALSE(host.services.editEntry(14)->isChecked());
}

TEST(CompareTest, TheComparesCoreCallsRestoreTheEditedData)
{
    // The voice compare shows the stored voice and brings the edit back.
    WindowInContainer host;
    auto& window = *host.window;
    Access::currentPart(window) = 3;
    ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagVoice, 3, 1), S_OK);
    window.doVoiceCompare();
    // The edited mark serves as the witness: it is swapped along with the voice, so it reads 0
    // while the stored voice is in place and 1 once the edit is back.
    EXPECT_EQ(host.read(kEditFlagBlock, kEditFlagVoice, 3), 0);
    window.doVoiceCompare();
    EXPECT_FALSE(window.voiceCompareOn());
    EXPECT_EQ(host.read(kEditFlagBlock, kEditFlagVoice, 3), 1);
}

// While a compare runs the stored values show as they are, with no veil over
// them, and the controls whose stored value differs from the edit have a
// frame in the compare's colour round them that a user sees; the others none.
TEST(CompareTest, TheStoredValuesShowUnveiledAndWhatDiffersIsFramed)
{
    WindowInContainer host;
    auto& window = *host.window;
    // Visibility and the grabbed pictures both matter here, so the container gets the window's
    // size and is really shown, unlike in the other tests.
    host.container.resize(window.size());
    host.container.show();
    window.show();
    QCoreApplication::processEvents();
    // Two controls the window shows: two parts' levels in the mixer.
    QList<QWidget*> levels;
    for (QWidget* widget : window.findChildren<QWidget*>(QStringLiteral("sliderLevel"))) {
        // A cast across to the proxy base; it gives null for a widget of that name that is not
        // bound to the memory, which the condition then skips.
        auto* bound = dynamic_cast<TMemProxy_tollan*>(widget);
        if (widget->isVisible() && bound && bound->namedAddress() == QLatin1String("FEkMultiPartParam8/kVolume"))
            levels << widget;
    }
    // Fatal, because the two at() calls that follow need two entries.
    ASSERT_GE(levels.size(), 2);
    QWidget* edited = levels.at(0);
    QWidget* untouched = levels.at(1);
    auto* proxy = dynamic_cast<TMemProxy_tollan*>(edited);
    ASSERT_TRUE(proxy->connected);
    ASSERT_EQ(host.core->MAPI_initialMultiParam(), S_OK); // what is shown now is the stored state
    const int stored = host.read(proxy->block, proxy->parameter, proxy->channel);
    // Ten away from the stored value without going below zero: 100 becomes 90, 11 becomes 1, while
    // 10 becomes 20 and 0 becomes 10.
    ASSERT_EQ(host.write(proxy->block, proxy->parameter, proxy->channel, stored > 10 ? stored - 10 : stored + 10), S_OK);
    // The changed value is what gets framed, but this mark is what lets the compare start.
    ASSERT_EQ(host.write(kEditFlagBlock, kEditFlagAll, 0, 1), S_OK);
    QCoreApplication::processEvents();
    const QRect untouchedBox(untouched->mapTo(&window, QPoint(0, 0)), untouched->size());
    // Taken after the edit and before the compare, so the two pictures differ by the compare
    // alone. RGB32 on both sides leaves alpha out of the pixel comparison.
    const QImage before = window.grab().toImage().convertToFormat(QImage::Format_RGB32);

    window.doMultiCompare();
    ASSERT_TRUE(window.mixingCompareOn());
    QCoreApplication::processEvents();
    NS_MainEditor_tollan::CompareOverlay* overlay = window.compareOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    QList<QWidget*> marked;
    // The overlay keeps guarded pointers; they are unwrapped so that contains can compare plain
    // ones.
    for (const QPointer<QWidget>& widget : overlay->marked())
        marked << widget.data();
    EXPECT_TRUE(marked.contains(edited));
    EXPECT_FALSE(marked.contains(untouched));
    // The core really holds the stored value during the compare; it is not just drawn differently.
    EXPECT_EQ(host.read(proxy->block, proxy->parameter, proxy->channel), stored);

    const QImage during = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // No veil: what did not change is drawn as before, pixel for pixel.
    for (int y = untouchedBox.top(); y <= untouchedBox.bottom(); ++y)
        for (int x = untouchedBox.left(); x <= untouchedBox.right(); ++x)
            ASSERT_EQ(during.pixel(x, y), before.pixel(x, y)) << x << "," << y;
    // The frame round the edited control: the compare's colour, edged so it
    // stands out at 3:1 on what lies beside it.
    const QRect editedBox(edited->mapTo(&window, QPoint(0, 0)), edited->size());
    // The frame lies outside the control, so the sample is taken two pixels left of it at
    // mid-height: a left edge at 100 gives x = 98. The outline is sampled one pixel beyond the
    // frame's width.
    const QPoint band(editedBox.left() - 2, editedBox.center().y());
    EXPECT_EQ(QColor(during.pixel(band)), kColorMixingCompareMark);
    const QPoint edge(editedBox.left() - NS_MainEditor_tollan::CompareOverlay::kFrameWidth - 1, editedBox.center().y());
    EXPECT_EQ(QColor(during.pixel(edge)), NS_MainEditor_tollan::CompareOverlay::kOutline);
    // One of the two colours reaching 3:1 is enough. Each is measured against the earlier picture
    // at its own pixel, which is what lay there before the frame was drawn.
    EXPECT_GE(std::max(tollan_test::contrastRatio(kColorMixingCompareMark, QColor(before.pixel(band))),
                       tollan_test::contrastRatio(NS_MainEditor_tollan::CompareOverlay::kOutline, QColor(before.pixel(edge)))),
              3.0);

    window.doMultiCompare();
    EXPECT_FALSE(window.mixingCompareOn());
    EXPECT_FALSE(overlay->isVisible());
    // The edit is back: it was chosen to differ from the stored value, so reading the stored one
    // here would mean that it was lost.
    EXPECT_NE(host.read(proxy->block, proxy->parameter, proxy->channel), stored);
}

TEST(CompareTest, WithoutAMemoryNothingCompares)
{
    // Services and container are declared before the window, which gets pointers to both, so they
    // outlive it.
    compare_test::ContainerServices services;
    QWidget container;
    services.container = &container;
    MainEditorIEditorExtensions_tollan window(false, nullptr, &services, &container, "ignored", Qt::WindowFlags());
    window.doMultiCompare();
    window.doVoiceCompare();
    // Called with no compare running: all three must simply return and leave the state untouched.
    window.abortVoiceCompare();
    EXPECT_FALSE(window.mixingCompareOn());
    EXPECT_FALSE(window.voiceCompareOn());
    EXPECT_FALSE(services.editEntry(13)->isChecked());
    // The menu entry is still a check entry, so the unchecked state above is a real answer and not
    // that of a plain entry.
    EXPECT_TRUE(services.editEntry(13)->isCheckable());
}

} // namespace
