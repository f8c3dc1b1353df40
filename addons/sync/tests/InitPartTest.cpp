// The initialise-part-voice page on the real editor core: its form, what
// Start hands the core for normal and drum voices, the voice-type guard and
// the notes the drum keyboard plays.
#include "SyncCoreFixture.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "addons/sync/InitPart.h"
#include "addons/sync/SyncEditorState.h"
#include "addons/sync/SyncInitAddOn.h"
#include "addons/sync/SyncInitIEditorExtensions.h"
#include "framework/memapi/SimpleNotifier.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSet>

namespace {

namespace es = NS_SyncEditorState_tollan;
using PartPage = SyncInitIEditorExtensions<InitPart>;

// A test opens the page for one part and voice type, changes the switches or plays keys, and
// compares the text of the calls that the core recorded. Part numbers and element indexes count
// from zero throughout.
class InitPartTest : public sync_test::SharedCoreTest {
protected:
    // The page must go before the base class tears down the core it is attached to; the pointer is
    // null if a test has deleted the page already.
    void TearDown() override {
        delete page.data();
        SharedCoreTest::TearDown();
    }
    // The model address of the edited part's voice type.
    std::tuple<short, short, short> voiceTypeAddress(int part) {
        // The notifier resolves the parameter's name for the given part, which spares the tests
        // fixed numbers. The three values are copied into the tuple, so nothing returned depends
        // on the local receiver.
        QObject receiver;
        CSimpleNotifier_tollan* notifier =
            CSimpleNotifier_tollan::Create(core(), &receiver, QStringLiteral("FEkVoiceCommon/kType"), part, nullptr);
        return {notifier->block, notifier->parameter, notifier->channel};
    }
    // The part and its voice type, 0 for normal and 1 for drum, must be in the core before
    // attaching, because the page picks the element or the key frame from them. An earlier page is
    // not deleted here.
    PartPage* open(int part, int voiceType) {
        core().fakeParams[{es::kBlock, es::kSelectPart, 0}] = part;
        core().fakeParams[voiceTypeAddress(part)] = voiceType;
        page = new PartPage(nullptr, nullptr);
        page->attachMemAPI(&core());
        // Drops whatever attaching recorded, so that tests see only the calls their own actions
        // cause.
        core().clearCalls();
        return page;
    }
    // Matches at the start of the text only, so "voiceInit" collects both the normal and the drum
    // form.
    std::vector<std::string> callsStarting(const char* prefix) {
        std::vector<std::string> out;
        for (const std::string& call : core().calls())
            if (call.rfind(prefix, 0) == 0) out.push_back(call);
        return out;
    }
    QPointer<PartPage> page;
};

TEST_F(InitPartTest, FormNamesAreUniqueAndPlacedAsDescribed) {
    PartPage* dialog = open(0, 0);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("initPart"));
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    // Geometry is relative to the parent, so the keyboard and the element buttons are measured
    // from their frames. Both frames have the same rectangle because only one of them shows,
    // depending on the voice type.
    const std::pair<QWidget*, QRect> rows[] = {
        {dialog->setupBackground, QRect(0, 0, 1014, 655)},     {dialog->closeButton, QRect(77, 60, 21, 21)},
        {dialog->drumkeyBackground, QRect(267, 163, 585, 209)}, {dialog->drumkeySelectKeyboard, QRect(6, 30, 677, 59)},
        {dialog->elementBackground, QRect(267, 163, 585, 209)}, {dialog->btnsElement, QRect(231, 35, 224, 22)},
        {dialog->btnAll, QRect(397, 179, 41, 17)},              {dialog->btnClear, QRect(446, 179, 41, 17)},
                  {dialog->btnStart, QRect(451, 449, 41, 17)},
        {dialog->btnWave, QRect(484, 244, 15, 15)},             {dialog->btnCommon, QRect(397, 244, 15, 15)},
    };
    for (const auto& [widget, geometry] : rows) {
        SCOPED_TRACE(qPrintable(widget->objectName()));
        EXPECT_EQ(widget->geometry(), geometry);
    }
    EXPECT_EQ(dialog->frameEnter->geometry(), QRect(449, 447, 45, 21));
    EXPECT_EQ(dialog->drumkeySelectKeyboard->parentWidget(), dialog->drumkeyBackground);
    EXPECT_EQ(dialog->btnsElement->parentWidget(), dialog->elementBackground);
    // The eighth button starts at 3 + 203 = 206 and ends at 220, within the group's width of 224.
    EXPECT_EQ(dialog->btnsElement->buttonRects().at(7), QRect(3 + 7 * 29, 3, 14, 14));
    // Both ends of the key range count, hence the added one.
    EXPECT_EQ(dialog->drumkeySelectKeyboard->drumKeyMax() - dialog->drumkeySelectKeyboard->drumKeyMin() + 1,
              InitPart::kDrumKeyCount);
    QSet<QString> names;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))) continue;
        EXPECT_FALSE(names.contains(child->objectName())) << qPrintable(child->objectName());
        names.insert(child->objectName());
    }
}

TEST_F(InitPartTest, NormalVoiceWithOnlyElementTwoAndNoCommon) {
    PartPage* dialog = open(4, 0);
    EXPECT_TRUE(dialog->drumkeyBackground->isHidden());
    EXPECT_FALSE(dialog->elementBackground->isHidden());
    dialog->clearClicked();
    dialog->btnWave->setChecked(true);
    dialog->btnsElement->setOn(true, 1);
    dialog->buttonChanged();
    EXPECT_FALSE(dialog->btnWave->isHidden());
    dialog->accept();
    // Part 4 is passed on as given. Wave is the only switch on and shows as the middle digit;
    // element 2 is index 1 and so the second of the eight digits.
    EXPECT_EQ(callsStarting("voiceInit"), std::vector<std::string>{"voiceInitNormal 4 010 01000000"});
}

TEST_F(InitPartTest, NoElementHidesWaveAndWithoutCommonStart) {
    PartPage* dialog = open(0, 0);
    dialog->btnsElement->setAllButtonOn(false);
    dialog->buttonChanged();
    EXPECT_TRUE(dialog->btnWave->isHidden());
    // Common is still on by default, and that alone is enough to keep Start.
    EXPECT_FALSE(dialog->btnStart->isHidden());
    // No buttonChanged() follows: the page reacts to the switch itself, and with neither an
    // element nor Common left Start and its frame go.
    dialog->btnCommon->setChecked(false);
    EXPECT_TRUE(dialog->btnStart->isHidden());
    EXPECT_TRUE(dialog->frameEnter->isHidden());
}

// Common's and Wave's captions stand in the frame of elements or keys that lies
// over that part of the background, readable in both modes and for both voice
// types, and Wave's only while Wave shows.
TEST_F(InitPartTest, CommonAndWaveAreCaptionedInEveryState) {
    for (int mode : {0, 1}) {
        for (int voiceType : {0, 1}) {
            SCOPED_TRACE(std::string(mode ? "multi" : "voice") + (voiceType ? ", drum voice" : ", normal voice"));
            core().fakeParams[{es::kBlock, es::kEditorMode, 0}] = mode;
            // Removes the page of the previous round, since open() would only overwrite the
            // pointer. On the first round it is null and nothing happens.
            delete page.data();
            PartPage* dialog = open(0, voiceType);
            // The first pair of reports covers the state with Wave showing, so the loop stops here
            // if it does not.
            ASSERT_FALSE(dialog->btnWave->isHidden());
            EXPECT_EQ(caption_state::report(*dialog, "initPart"), "");
            EXPECT_EQ(caption_state::reportUnreadable(*dialog, "initPart"), "");
            // Nothing chosen: Wave hides, and its caption with it.
            dialog->clearClicked();
            dialog->buttonChanged();
            ASSERT_TRUE(dialog->btnWave->isHidden());
            EXPECT_EQ(caption_state::report(*dialog, "initPart"), "");
            EXPECT_EQ(caption_state::reportUnreadable(*dialog, "initPart"), "");
        }
    }
}

// The frame of elements carries its captions and nothing else: below its
// lowest control and caption it is bare (no heading at its foot, far from the
// switches its caption beside them names already).
TEST_F(InitPartTest, TheElementFrameIsBareBelowItsControlsAndCaptions) {
    PartPage* dialog = open(0, 0);
    ASSERT_FALSE(dialog->elementBackground->isHidden());
    CaptionPage table;
    QString error;
    ASSERT_TRUE(caption_state::readTable(QStringLiteral("initPart"), table, error)) << error.toStdString();
    // Stays -1 when the table has no state of that name, which the assertion below turns into a
    // clear failure instead of a bad index.
    int state = -1;
    for (int i = 0; i < table.states.size(); ++i)
        if (table.states.at(i).name == QLatin1String("multiElements")) state = i;
    ASSERT_GE(state, 0);
    const QRect frame = dialog->elementBackground->geometry();
    int lowest = frame.top();
    for (const CaptionSeen& seen : captionSeen(table, state))
        if (frame.intersects(seen.box)) lowest = std::max(lowest, seen.box.bottom());
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        // The frame itself has to be skipped: its own bottom edge would otherwise count as the
        // lowest control and leave nothing to look at.
        if (!child->isVisibleTo(dialog) || child == dialog->elementBackground) continue;
        // Children may sit inside other widgets, so their corner is mapped to the dialog, the
        // coordinates the frame and the captions are compared in.
        const QRect at(child->mapTo(dialog, QPoint(0, 0)), child->size());
        // Only widgets lying wholly within the frame count. A mere overlap would let in the page
        // background, which reaches far below it.
        if (frame.contains(at)) lowest = std::max(lowest, at.bottom());
    }
    ASSERT_LT(lowest + 4, frame.bottom());
    const QImage drawn = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Leaves a margin for the frame's border and for the lowest control. The frame's last row is
    // 163 + 209 - 1 = 371, so the strip ends at row 368; at the sides it stays two pixels in.
    const QRect below(frame.left() + 2, lowest + 3, frame.width() - 4, frame.bottom() - lowest - 5);
    EXPECT_TRUE(tollan_test::textIn(drawn, below).ink.isEmpty())
        << "ink at " << tollan_test::textIn(drawn, below).ink.y();
}

TEST_F(InitPartTest, DrumVoiceInitialisesTheChosenKeys) {
    PartPage* dialog = open(2, 1);
    EXPECT_TRUE(dialog->elementBackground->isHidden());
    dialog->clearClicked();
    // Key 0 and key 72 are the two ends of the keyboard, so a count that is off by one at either
    // side would show.
    dialog->drumkeySelectKeyboard->setElementOnOff(0, true);
    dialog->drumkeySelectKeyboard->setElementOnOff(72, true);
    EXPECT_FALSE(dialog->btnWave->isHidden());
    dialog->accept();
    // One digit for each of the 73 keys, with index 0 and index 72 set to match the two keys
    // chosen.
    std::string keys(73, '0');
    keys.front() = keys.back() = '1';
    EXPECT_EQ(callsStarting("voiceInit"), std::vector<std::string>{"voiceInitDrum 2 000 " + keys});
}

TEST_F(InitPartTest, VoiceTypeChangeWithdrawsStart) {
    PartPage* dialog = open(1, 0);
    ASSERT_FALSE(dialog->btnStart->isHidden());
    // The core now says drum while the page was opened for a normal voice. The value is changed
    // behind the page's back, so buttonChanged() is needed to make it compare again.
    core().fakeParams[voiceTypeAddress(1)] = 1;
    dialog->buttonChanged();
    EXPECT_TRUE(dialog->btnStart->isHidden());
    // Calls accept() directly, past the hidden button, to show that the guard also holds there and
    // not just in what is visible.
    dialog->accept();
    EXPECT_TRUE(callsStarting("voiceInit").empty());
}

TEST_F(InitPartTest, KeysPlayOnThePartsChannelWithTheChosenVelocity) {
    struct Case {
        const char* name;
        int fixed;    // preference 530
        int velocity; // preference 531
        int channel;  // block 47 parameter 2
        int played;   // from the keyboard
        std::vector<std::string> midi;
    };
    // The status byte joins 9 for note-on or 8 for note-off with the channel: channel 3 gives 93
    // and 83. Velocity 90 is 5a. A fixed 0 is raised to 1, because in MIDI a note-on with velocity
    // 0 means note-off; 300 is cut to 127, or 7f. Channel 0x1B keeps its low four bits, 0x0B.
    const Case cases[] = {
        {"keyboard velocity", 0, 0, 3, 90, {"midi 93 24 5a", "midi 83 24 5a"}},
        {"fixed 100", 1, 100, 0, 30, {"midi 90 24 64", "midi 80 24 64"}},
        {"fixed 0 stays a note-on", 1, 0, 0, 30, {"midi 90 24 01", "midi 80 24 01"}},
        {"fixed above 127", 1, 300, 0, 30, {"midi 90 24 7f", "midi 80 24 7f"}},
        {"channel masked", 0, 0, 0x1B, 64, {"midi 9b 24 40", "midi 8b 24 40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The values are written directly, so the mutex is taken by hand; the braces release
            // it before the page is opened and uses the core.
            std::unique_lock lock(core().prefs.mutex);
            core().prefs.values[530] = c.fixed;
            core().prefs.values[531] = c.velocity;
        }
        // The last number of the key is the part, and must agree with the one given to open()
        // below.
        core().fakeParams[{47, 2, 6}] = c.channel;
        PartPage* dialog = open(6, 1);
        dialog->keyboardOn(0x24, c.played);
        dialog->keyboardOff(0x24, c.played);
        EXPECT_EQ(callsStarting("midi"), c.midi);
        delete page.data();
    }
}

TEST_F(InitPartTest, SecondKeyEndsTheFirstAndClosingEndsTheLast) {
    core().fakeParams[{47, 2, 0}] = 9;
    PartPage* dialog = open(0, 1);
    dialog->keyboardOn(36, 80);
    dialog->keyboardOn(38, 70);
    // Channel 9 gives 99 and 89. The second key first ends note 36 (24), carrying its own velocity
    // 70 (46), and only then starts note 38 (26), so two notes never sound together.
    const std::vector<std::string> played{"midi 99 24 50", "midi 89 24 46", "midi 99 26 46"};
    EXPECT_EQ(callsStarting("midi"), played);
    core().clearCalls();
    // Qt sends a hide event only to a widget that was visible, so the page has to be shown before
    // hiding can end the note.
    dialog->show();
    dialog->hide();
    // The note still sounding is 38, and it is ended with velocity 0 as no key release supplied
    // one.
    EXPECT_EQ(callsStarting("midi"), std::vector<std::string>{"midi 89 26 00"});
    EXPECT_FALSE(dialog->noteSounding());
}

TEST_F(InitPartTest, KeyOffWithNothingSoundingUsesChannelZero) {
    core().fakeParams[{47, 2, 0}] = 5;
    PartPage* dialog = open(0, 1);
    dialog->keyboardOff(200, 10);
    // The part is set to channel 5, but with no note started the status byte is plain 80. Note 200
    // is reduced to seven bits, 200 - 128 = 72, or 48; velocity 10 is 0a.
    EXPECT_EQ(callsStarting("midi"), std::vector<std::string>{"midi 80 48 0a"});
}

TEST_F(InitPartTest, AddOnKeepsTheSelectionUntilAttachedAgain) {
    auto* addOn = new SyncInitAddOn(nullptr, kIUnknownBytes, false);
    addOn->attachEditor(&core(), nullptr);
    core().fakeParams[voiceTypeAddress(0)] = 0;
    // Every call yields a new page that the test must delete; deleting it also hands its selection
    // to the add-on for the next one.
    auto openCommand = [&] {
        int result = -1;
        auto* dialog = dynamic_cast<PartPage*>(addOn->performCommand(SyncInitAddOn::kInitPartCommand, &result));
        dialog->attachMemAPI(&core());
        return dialog;
    };
    PartPage* first = openCommand();
    first->clearClicked();
    first->btnsElement->setOn(true, 7);
    // Set although the voice is normal and the keyboard hidden: the keys are remembered
    // independently of the type being edited.
    first->drumkeySelectKeyboard->setElementOnOff(10, true);
    delete first;
    PartPage* second = openCommand();
    QList<bool> eighth(8, false);
    eighth[7] = true;
    EXPECT_EQ(second->btnsElement->onOffStates(), eighth);
    EXPECT_FALSE(second->btnCommon->isChecked());
    const InitPartState_tollan state = second->saveState();
    EXPECT_TRUE(state.drumKeys[10]);
    EXPECT_FALSE(state.drumKeys[11]);
    delete second;
    // Attaching again discards the remembered selection, so the third page shows the defaults,
    // Common and all eight elements on.
    addOn->attachEditor(&core(), nullptr);
    PartPage* third = openCommand();
    EXPECT_TRUE(third->btnCommon->isChecked());
    EXPECT_EQ(third->btnsElement->onOffStates(), QList<bool>(8, true));
    delete third;
    addOn->Release();
}

} // namespace

namespace {

TEST_F(InitPartTest, WithoutTypeNotifierNothingIsOffered) {
    page = new PartPage(nullptr, nullptr);
    // Calls the attach step alone. With no voice type to check against, Start stays hidden and
    // accept() sends nothing.
    page->attached(); // no memory: no notifier for the voice type
    EXPECT_TRUE(page->btnStart->isHidden());
    page->accept();
    EXPECT_TRUE(callsStarting("voiceInit").empty());
}

} // namespace
