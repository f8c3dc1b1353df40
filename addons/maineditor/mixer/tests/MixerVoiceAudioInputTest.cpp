// The voice mixers and the audio-input mixers on the real editor core and the
// real main editor: start states, layouts, send dials, the large common rows,
// voice texts, selection, compare masks, context menus and the model.
#include "addons/maineditor/mixer/tests/MixerTestSupport.h"

#include "widgets/Fader.h"
#include "widgets/FocusMark.h"
#include "widgets/VPopup.h"

#include <QAbstractSlider>

#include <QMouseEvent>

#include <thread>

namespace {

using namespace mixer_test;

// Adds nothing to MixerViewTest; the name only groups these tests. Several of them run on the main
// window's own mixers and its core, so they read a parameter before writing it and put the old
// value back at the end. A new test that writes one should keep that pairing.
class MixerVoiceAudioInputTest : public MixerViewTest {};

// Compares the decoded pictures pixel by pixel, so two pixmaps loaded separately from one resource
// count as the same. A path that cannot be loaded gives a null image, which equals only another
// null one.
bool sameImage(const QPixmap& shown, const char* path)
{
    return shown.toImage() == QPixmap(QString::fromLatin1(path)).toImage();
}

// ---- start states and layouts -------------------------------------------------------------

TEST_F(MixerVoiceAudioInputTest, StartStatesAndUnchangedStretches)
{
    // None of these four views is shown, so isVisible() would be false for their children whatever
    // the layout. isHidden() is asked instead: it tells a child that was hidden by itself from one
    // that would appear along with its parent.
    MixerVoiceS voiceS(nullptr, nullptr);
    MixerVoiceL voiceL(nullptr, nullptr);
    MixerADvNETS audioS(nullptr, nullptr);
    MixerADvNETL audioL(nullptr, nullptr);
    EXPECT_FALSE(voiceS.isStretched());
    EXPECT_FALSE(audioS.isStretched());
    // The view and its strip each keep a stretch state of their own; here both must start out the
    // same, off in the small mixer and on in the large one.
    EXPECT_FALSE(audioS.bar()->isStretched());
    EXPECT_TRUE(voiceL.isStretched());
    EXPECT_TRUE(audioL.isStretched());
    EXPECT_TRUE(audioL.bar()->isStretched());
    EXPECT_FALSE(voiceS.backgroundS->isHidden());
    EXPECT_TRUE(voiceS.backgroundOP->isHidden());
    EXPECT_FALSE(voiceL.backgroundL->isHidden());
    EXPECT_TRUE(voiceL.backgroundM->isHidden());
    EXPECT_FALSE(audioL.backgroundL->isHidden());
    EXPECT_TRUE(audioL.backgroundM->isHidden());
    // Common to the four: the full 805 x 522 size even for the small views that start unstretched,
    // and one select button beside "G", since the voice and the audio input have a single row
    // each.
    for (MixerViewBase_tollan* view : std::initializer_list<MixerViewBase_tollan*>{&voiceS, &voiceL, &audioS, &audioL}) {
        EXPECT_EQ(view->size(), QSize(805, 522));
        EXPECT_EQ(view->commonSelectButton()->pos(), QPoint(3, 24));
        EXPECT_EQ(view->selectButtonCount(), 1);
        EXPECT_EQ(view->selectButton(0)->pos(), QPoint(3, 76));
    }
    EXPECT_EQ(voiceS.commonSelectButton()->label(), QStringLiteral("G"));
    EXPECT_EQ(voiceS.selectButton(0)->label(), QStringLiteral("V"));
    EXPECT_EQ(audioS.selectButton(0)->label(), QStringLiteral("vNET"));
    EXPECT_EQ(audioS.selectButton(0)->size(), QSize(48, 20));
    EXPECT_EQ(audioS.bar()->pos(), QPoint(2, 70));
    EXPECT_EQ(audioS.bar()->audioInputNumber(), 1);
    EXPECT_EQ(voiceS.tabButton(), voiceS.selectADvNET);
    EXPECT_EQ(audioS.tabButton(), audioS.selectPart);
    EXPECT_EQ(audioL.tabButton(), audioL.selectPart);

    // The current value changes nothing; a strip's own stretch lays it out again.
    voiceL.dialPan->hide();
    // Hiding the dial by hand is a probe. A layout pass at full width would show it again, so its
    // staying hidden proves that stretch() with the current value ran no layout.
    voiceL.stretch(true);
    EXPECT_TRUE(voiceL.dialPan->isHidden());
    audioL.lbar()->dialPan->hide();
    audioL.stretch(true);
    EXPECT_TRUE(audioL.lbar()->dialPan->isHidden());
    // The same value given to the strip directly does run its layout, so the dial hidden above
    // comes back. The view's check for an unchanged value therefore has no counterpart in the
    // strip.
    audioL.lbar()->stretch(true);
    EXPECT_FALSE(audioL.lbar()->dialPan->isHidden());
    voiceS.backgroundOP->show();
    // The probe the other way round: the background of the stretched layout is shown by hand while
    // the view is unstretched, and a layout pass would hide it.
    voiceS.stretch(false);
    EXPECT_FALSE(voiceS.backgroundOP->isHidden());
}

// ---- keys --------------------------------------------------------------------------------

// A view in a shown, active window with the focus mark, as the main window holds it.
template <class View> struct FocusedView {
    // Has to stay the first member: members are initialised in the order they are declared, and
    // both pointers below are built with &top as parent. As children of top the view and the mark
    // are deleted with it, so nothing here deletes them.
    QWidget top;
    View* view;
    CFocusMark_tollan* mark;
    FocusedView() : view(new View(&top, nullptr)), mark(new CFocusMark_tollan(&top))
    {
        top.resize(805, 522);
        top.show();
        // Keyboard focus exists only in the active window. Without this call and the event pass
        // after it QApplication::focusWidget() could be null, and the Tab walk would have no
        // widget to send its keys to.
        QApplication::setActiveWindow(&top);
        QCoreApplication::processEvents();
    }
};

// From the first stop Tab lands on each stop in turn and the focus mark goes
// round it, Shift+Tab walks back to the first, and each fader, dial and value
// among them changes with the arrow keys.
void expectTabWalk(const std::vector<QWidget*>& stops, const CFocusMark_tollan& mark)
{
    // An ASSERT in a helper leaves the helper only, and the calling test goes on. The check also
    // guards the walk back, where size() - 1 of an empty list would wrap round to a huge unsigned
    // number.
    ASSERT_FALSE(stops.empty());
    stops.front()->setFocus(Qt::TabFocusReason);
    for (std::size_t k = 0; k < stops.size(); ++k) {
        // The first stop was given the focus directly, so Tab is sent from the second on. It goes
        // to whatever holds the focus now, not to stops[k - 1], so the walk follows the real
        // chain.
        if (k > 0)
            mixerKeyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, stops[k]) << "Tab " << k << " landed on " << describeFocus(focus);
        EXPECT_EQ(mark.target(), focus) << "Tab " << k << ": no frame on " << describeFocus(focus);
    }
    // Starts where the forward walk ended, on the last stop. With 6 stops k runs from 5 down to 1
    // and the focus is expected on stops 4, 3, 2, 1 and 0.
    for (std::size_t k = stops.size() - 1; k > 0; --k) {
        // Qt turns Shift+Tab into Key_Backtab with the shift modifier still set, so both are sent
        // here.
        mixerKeyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), stops[k - 1]) << describeFocus(QApplication::focusWidget());
    }
    for (QWidget* stop : stops) {
        stop->setFocus(Qt::TabFocusReason);
        // The casts pick the stops that hold a number. Select and tab buttons match neither type
        // and are left with the focus checks above.
        if (auto* slider = qobject_cast<QAbstractSlider*>(stop)) {
            const int before = slider->value();
            // Up cannot move a control that already stands at its maximum, so that one gets Down.
            // Everywhere else Up has at least one step left, and the value must differ afterwards
            // whatever it was at the start.
            mixerKeyClick(slider, before >= slider->maximum() ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_NE(slider->value(), before) << describeFocus(stop);
        } else if (auto* fader = qobject_cast<CFader_tollan*>(stop)) {
            // CFader_tollan names its upper limit maxValue() and is reached only when the
            // QAbstractSlider cast fails, so it needs a branch of its own with the same choice of
            // key.
            const int before = fader->value();
            mixerKeyClick(fader, before >= fader->maxValue() ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_NE(fader->value(), before) << describeFocus(stop);
        }
    }
}

// The small voice mixer walks as the small part mixer does: the select button
// that is on, the common row's level fader and value, the voice row's pan,
// level fader and value; the rows themselves are no stops.
TEST_F(MixerVoiceAudioInputTest, SmallVoiceMixerTabStopsAtEveryControlEachMarkedAndTakingItsKeys)
{
    FocusedView<MixerVoiceS> shown;
    MixerVoiceS& view = *shown.view;
    // The order of this list is the order Tab must take. The button of the voice row is left out
    // on purpose: of the two select buttons just the checked one is a stop, and at the start that
    // is "G".
    std::vector<QWidget*> stops{view.commonSelectButton(), view.sliderMultiLevel, view.textMultiLevel,
                                view.dialVoicePan,         view.sliderVoiceLevel, view.textVoiceLevel};
    // Tests one bit, because a focus policy is a set of flags: Qt::StrongFocus is 11 and contains
    // Qt::TabFocus (1), while Qt::ClickFocus (2) does not. The tab button is expected last if it
    // takes Tab at all.
    if ((view.selectADvNET->focusPolicy() & Qt::TabFocus) != 0)
        stops.push_back(view.selectADvNET);
    expectTabWalk(stops, *shown.mark);
    // With the voice row selected, Tab comes to its button instead.
    view.setVoicePart();
    // Only the first stop changes; the rest of the chain has to be the same in both selections.
    // The values moved by the first walk do no harm, since the second one reads each value again
    // before its key.
    stops.front() = view.voiceSelectButton();
    expectTabWalk(stops, *shown.mark);
}

// The small audio-input mixer likewise: the select button that is on, the
// common row's level fader and value, the strip's pan, level fader and value.
TEST_F(MixerVoiceAudioInputTest, SmallAudioInputMixerTabStopsAtEveryControlEachMarkedAndTakingItsKeys)
{
    FocusedView<MixerADvNETS> shown;
    MixerADvNETS& view = *shown.view;
    MixerADvNETSBar* strip = view.sbar();
    // The view and its strip both have a sliderLevel and a textLevel. Those of the view belong to
    // the common row and come first, those of the strip follow its pan.
    std::vector<QWidget*> stops{view.commonSelectButton(), view.sliderLevel,   view.textLevel,
                                strip->dialPan,            strip->sliderLevel, strip->textLevel};
    if ((view.selectPart->focusPolicy() & Qt::TabFocus) != 0)
        stops.push_back(view.selectPart);
    expectTabWalk(stops, *shown.mark);
    view.setPart(0);
    stops.front() = view.selectButton(0);
    expectTabWalk(stops, *shown.mark);
}

// In each layout and mode the voice and audio-input mixers show the picture of
// their state of the table, and its captions name what they show.
TEST_F(MixerVoiceAudioInputTest, EachLayoutAndModeShowsTheCaptionsOfWhatItShows)
{
    MixerVoiceS voiceS(nullptr, nullptr);
    MixerVoiceL voiceL(nullptr, nullptr);
    MixerADvNETS audioS(nullptr, nullptr);
    MixerADvNETL audioL(nullptr, nullptr);
    // Going false, true, false takes each mode change in both directions, so a caption left over
    // from the mode before would be found. The inner loop does the same for the layout, which
    // makes nine states in a row on the same four views.
    for (bool voice : {false, true, false}) {
        for (bool stretched : {true, false, true}) {
            SCOPED_TRACE(std::string(voice ? "voice mode" : "multi mode") + (stretched ? ", stretched" : ", beside a page"));
            // Just the audio-input mixers are given the mode. The two voice mixers go through the
            // passes with changes of layout alone.
            audioS.voiceMode(voice);
            audioL.voiceMode(voice);
            for (MixerViewBase_tollan* view : std::initializer_list<MixerViewBase_tollan*>{&voiceS, &voiceL, &audioS, &audioL})
                view->stretch(stretched);
            // The report is text that names what is wrong, so an empty string is the pass, and a
            // failure prints the reason by itself.
            EXPECT_EQ(caption_state::report(voiceS, "MixerVoiceS"), "");
            EXPECT_EQ(caption_state::report(voiceL, "MixerVoiceL"), "");
            // The callback is asked for a strip by name and number. It ignores both, because this
            // mixer has a single strip to give.
            EXPECT_EQ(caption_state::reportWithStrips(audioS, "MixerADvNETS",
                                                      [&](const QString&, int) -> QWidget* { return audioS.sbar(); }),
                      "");
            EXPECT_EQ(caption_state::reportWithStrips(audioL, "MixerADvNETL",
                                                      [&](const QString&, int) -> QWidget* { return audioL.lbar(); }),
                      "");
        }
    }
}

// Sorts the widgets into three lists, those shown in both layouts, at full width only and beside a
// page only, and checks each list after every change. A new control of this view belongs in one of
// the lists.
TEST_F(MixerVoiceAudioInputTest, LargeVoiceMixerWalksItsLayoutTable)
{
    MixerVoiceL view(nullptr, nullptr);
    // Puts the highlight on the voice row, so that the selectVoice images in the loop have
    // something to show while the selectMulti ones stay hidden.
    view.setVoicePart();
    const std::vector<QWidget*> both = {view.dialEQGain1,      view.dialEQGain5,      view.labelVoiceLibrary,
                                        view.dialEQLowGain,    view.dialEQMidGain,    view.dialEQHighGain,
                                        view.selectADvNET,     view.frameVoicePart,   view.frameMultiCommon,
                                        view.selectButton(0), view.commonSelectButton()};
    const std::vector<QWidget*> fullOnly = {
        view.buttonInsertionEffect, view.buttonChorus,     view.chorusType,     view.buttonReverb,
        view.reverbType,            view.buttonMasterEffectL, view.masterEffectTypeL, view.sliderMultiLevel,
        view.textMultiLevel,        view.dialChorusSend,   view.dialReverbSend, view.dialPan,
        view.sliderVoiceLevel,      view.textVoiceLevel,   view.buttonArpeggio};
    const std::vector<QWidget*> sideOnly = {view.buttonMasterEffectM, view.masterEffectTypeM};
    // The large view starts stretched, and stretch() does nothing for the current value. With
    // false first both passes are real changes: to the narrow layout and back to the full one.
    for (bool full : {false, true}) {
        view.stretch(full);
        for (QWidget* widget : both)
            EXPECT_FALSE(widget->isHidden()) << full << widget->objectName().toStdString();
        for (QWidget* widget : fullOnly)
            EXPECT_EQ(widget->isHidden(), !full) << full << widget->objectName().toStdString();
        for (QWidget* widget : sideOnly)
            EXPECT_EQ(widget->isHidden(), full) << full << widget->objectName().toStdString();
        // The highlight on the checked row only, in the image of the layout.
        EXPECT_EQ(view.selectVoiceL->isHidden(), !full);
        // Each layout has its own highlight image for the same row. At full width the L image
        // shows and the M image is hidden; beside a page it is the reverse.
        EXPECT_EQ(view.selectVoiceM->isHidden(), full);
        EXPECT_TRUE(view.selectMultiL->isHidden());
        EXPECT_TRUE(view.selectMultiM->isHidden());
        EXPECT_EQ(view.backgroundL->isHidden(), !full);
    }
    view.setMultiCommon();
    EXPECT_FALSE(view.selectMultiL->isHidden());
    EXPECT_TRUE(view.selectVoiceL->isHidden());
    // The selection has to survive a change of layout: the common row was chosen at full width,
    // and its highlight must now come back in the M image with no new selection.
    view.stretch(false);
    EXPECT_FALSE(view.selectMultiM->isHidden());
    EXPECT_TRUE(view.selectMultiL->isHidden());
    EXPECT_TRUE(view.selectVoiceM->isHidden());
}

// Goes from full width to the narrow layout, then drives the strip by itself through its output
// cases, and at last brings the whole view back to full width to see that the strip's state is
// applied again.
TEST_F(MixerVoiceAudioInputTest, LargeAudioInputMixerLayoutsAndItsSendDials)
{
    MixerADvNETL view(nullptr, nullptr);
    view.setPart(0);
    MixerADvNETLBar* strip = view.lbar();
    // A precondition: the L highlight has to be on now, or finding it hidden after the stretch
    // below would prove nothing.
    ASSERT_FALSE(strip->selectL->isHidden());
    view.stretch(false);
    EXPECT_FALSE(view.backgroundM->isHidden());
    for (QWidget* widget : std::initializer_list<QWidget*>{view.buttonMasterEffectM, view.masterEffectTypeM,
                                                           view.dialEQGain1, view.dialEQGain3, view.dialEQGain5})
        EXPECT_FALSE(widget->isHidden()) << widget->objectName().toStdString();
    for (QWidget* widget : std::initializer_list<QWidget*>{view.buttonInsertionEffect, view.buttonChorus,
                                                           view.chorusType, view.buttonReverb, view.reverbType,
                                                           view.buttonMasterEffectL, view.masterEffectTypeL,
                                                           view.sliderLevel, view.textLevel})
        EXPECT_TRUE(widget->isHidden()) << widget->objectName().toStdString();
    // The strip shows no control beside a page, only its side highlight.
    for (QWidget* widget : std::initializer_list<QWidget*>{strip->dialChorusSend, strip->dialReverbSend,
                                                           strip->dialPan, strip->sliderLevel, strip->textLevel,
                                                           strip->popupOutputSelect})
        EXPECT_TRUE(widget->isHidden()) << widget->objectName().toStdString();
    EXPECT_FALSE(strip->selectM->isHidden());
    EXPECT_TRUE(strip->selectL->isHidden());

    // Sends: output 0 only, full width only; back to full width re-applies.
    struct Case {
        int output;
        bool stretched;
        bool visible;
    };
    // The send dials need both conditions. Output 1 at full width hides them although there is
    // room, and output 0 beside a page hides them although the output is right; only output 0 at
    // full width shows them.
    const Case cases[] = {{0, true, true}, {25, true, false}, {1, true, false}, {0, false, false}, {12, false, false}};
    for (const Case& c : cases) {
        // The stretch comes first because it applies the sends again by itself. The output is then
        // handed straight to the slot, so the state checked below is the one of this case.
        strip->stretch(c.stretched);
        strip->outputSelectChanged(c.output);
        EXPECT_EQ(!strip->dialChorusSend->isHidden(), c.visible) << c.output << " " << c.stretched;
        EXPECT_EQ(!strip->dialReverbSend->isHidden(), c.visible) << c.output << " " << c.stretched;
    }
    // The view has no memory API here, so the test gives the pop-up its range itself, with the
    // values 3 and 0 used below inside it.
    strip->popupOutputSelect->setRange(0, 25);
    strip->popupOutputSelect->setValue(3);
    // The view has been unstretched since the start of the test, and the last case left the strip
    // unstretched too, so this is a real change for both. Pan and output come back, but with
    // output 3 chosen the sends must not.
    view.stretch(true);
    EXPECT_FALSE(strip->dialPan->isHidden());
    EXPECT_FALSE(strip->popupOutputSelect->isHidden());
    EXPECT_TRUE(strip->dialChorusSend->isHidden());
    EXPECT_FALSE(strip->selectL->isHidden());
    EXPECT_TRUE(strip->selectM->isHidden());
    // Nothing but the pop-up's value changes here, so the dials can appear only if the pop-up
    // itself drives outputSelectChanged().
    strip->popupOutputSelect->setValue(0);
    EXPECT_FALSE(strip->dialChorusSend->isHidden());
    EXPECT_FALSE(strip->dialReverbSend->isHidden());
    for (QWidget* widget : std::initializer_list<QWidget*>{view.buttonInsertionEffect, view.chorusType,
                                                           view.reverbType, view.masterEffectTypeL, view.textLevel})
        EXPECT_FALSE(widget->isHidden()) << widget->objectName().toStdString();
    EXPECT_TRUE(view.buttonMasterEffectM->isHidden());
}

// ---- the large common rows ------------------------------------------------------------------

TEST_F(MixerVoiceAudioInputTest, LargeCommonRowsSelectorsUndoListsAndSwitches)
{
    // The two large mixers have no common type that holds these controls, so their pointers are
    // gathered here and one loop can check both. The L and M members are the same control in the
    // full and in the narrow layout.
    struct Row {
        const char* name;
        CVPopup_tollan *chorus, *reverb, *masterL, *masterM;
        COnOffButton_tollan *insertion, *chorusBypass, *reverbBypass, *effectL, *effectM;
    };
    MixerVoiceL* voice = Access::mixerVoiceL(window());
    MixerADvNETL* audio = Access::mixerAudioInL(window());
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(audio, nullptr);
    const Row rows[] = {
        {"voice", voice->chorusType, voice->reverbType, voice->masterEffectTypeL, voice->masterEffectTypeM,
         voice->buttonInsertionEffect, voice->buttonChorus, voice->buttonReverb, voice->buttonMasterEffectL,
         voice->buttonMasterEffectM},
        {"audio input", audio->chorusType, audio->reverbType, audio->masterEffectTypeL, audio->masterEffectTypeM,
         audio->buttonInsertionEffect, audio->buttonChorus, audio->buttonReverb, audio->buttonMasterEffectL,
         audio->buttonMasterEffectM},
    };
    // The chorus list begins with the template number and goes on with the 16 parameters, 17
    // entries in all; the reverb list has the 16 parameters alone. The lists are compared as
    // joined text, so their order counts too.
    QStringList chorus{QStringLiteral("00kMultiChorusParam16/kTemplateNumber")};
    QStringList reverbs;
    for (int n = 1; n <= 16; ++n) {
        chorus << QStringLiteral("00kMultiChorusParam16/kParameter%1").arg(n);
        reverbs << QStringLiteral("00kMultiReverbParam16/kParameter%1").arg(n);
    }
    for (const Row& row : rows) {
        // The reverb pop-up is left out of this loop because it must have no labels at all, which
        // is checked after it.
        for (CVPopup_tollan* popup : {row.chorus, row.masterL, row.masterM}) {
            const QStringList items = popup->labels().split(QLatin1Char(';'));
            // One label for each value, both ends included: a range of 0 to 3 needs four labels. A
            // missing or extra one would shift the text of the values behind it.
            EXPECT_EQ(items.size(), popup->maximum() - popup->minimum() + 1) << row.name;
            for (const QString& item : items)
                EXPECT_EQ(item.count(QLatin1Char(':')), 1) << row.name << " " << item.toStdString();
        }
        EXPECT_TRUE(row.reverb->labels().isEmpty()) << row.name;
        EXPECT_EQ(row.chorus->undoNamedAddressList(), chorus.join(QLatin1Char(';'))) << row.name;
        EXPECT_EQ(row.reverb->undoNamedAddressList(), reverbs.join(QLatin1Char(';'))) << row.name;
        const char* bypasses[] = {"00kEfBypassSwitchParam8/kInsertion", "00kEfBypassSwitchParam8/kChorus",
                                  "00kEfBypassSwitchParam8/kReverb"};
        // Has to stay in the same order as bypasses above, since index i pairs each parameter with
        // its button.
        COnOffButton_tollan* buttons[] = {row.insertion, row.chorusBypass, row.reverbBypass};
        for (int i = 0; i < 3; ++i) {
            const int old = get(QLatin1String(bypasses[i]));
            set(QLatin1String(bypasses[i]), 0);
            // The parameter is a bypass while the button says that the effect is on, so the two
            // are opposite: 0 checks the button and 1 unchecks it.
            EXPECT_TRUE(buttons[i]->isChecked()) << row.name << " " << bypasses[i];
            set(QLatin1String(bypasses[i]), 1);
            EXPECT_FALSE(buttons[i]->isChecked()) << row.name << " " << bypasses[i];
            set(QLatin1String(bypasses[i]), old);
        }
        const int master = get(QStringLiteral("00kMultiMasterEffectParam8/kOnOff"));
        // This switch is not inverted, unlike the bypasses: 1 is on. Both the L and the M button
        // have to follow it, including the one that the present layout hides.
        for (int value : {1, 0}) {
            set(QStringLiteral("00kMultiMasterEffectParam8/kOnOff"), value);
            EXPECT_EQ(row.effectL->isChecked(), value != 0) << row.name;
            EXPECT_EQ(row.effectM->isChecked(), value != 0) << row.name;
        }
        set(QStringLiteral("00kMultiMasterEffectParam8/kOnOff"), master);
    }
}

// ---- voice views ----------------------------------------------------------------------------

TEST_F(MixerVoiceAudioInputTest, VoiceViewsBeforeAndAfterTheMemoryApi)
{
    // The window is given but no memory API yet. In this state a note must not be counted, and
    // asking for the name must give the placeholder.
    MixerVoiceL view(nullptr, &window());
    view.updateNoteOn(true);
    view.noteStatusClear();
    EXPECT_EQ(view.noteCount(), 0);
    view.updateVoiceName();
    EXPECT_EQ(view.labelVoiceName->text(), QStringLiteral("---"));

    view.setMemAPI(&core());
    // Makes category 5 one without a short name in the test core, for the case below where the
    // second category has nothing to add to the label.
    core().noShortName = {5};
    const int first = get(QStringLiteral("00kVoiceCommonParam8/kVoiceCategory1Main"));
    const int second = get(QStringLiteral("00kVoiceCommonParam8/kVoiceCategory2Main"));
    set(QStringLiteral("00kVoiceCommonParam8/kVoiceCategory1Main"), 1);
    set(QStringLiteral("00kVoiceCommonParam8/kVoiceCategory2Main"), 2);
    // Categories 1 and 2 both have short names and are joined with a slash. Once the second is 5
    // the slash goes as well, leaving the first name alone.
    EXPECT_EQ(view.labelCategory->text(), shortName(1) + "/" + shortName(2));
    set(QStringLiteral("00kVoiceCommonParam8/kVoiceCategory2Main"), 5);
    EXPECT_EQ(view.labelCategory->text(), shortName(1));
    const QString text = view.infoText();
    // The category line ends straight after the first name, so the second category, now 5, is left
    // out of this text too.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Voice\n  ") + categoryName(1) + "\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nCtrl+L"))) << text.toStdString();
    EXPECT_EQ(text.split(QLatin1Char('\n')).size(), 5);
    // The window keeps its info texts by widget, and the voice's text is filed under
    // labelVoiceLibrary. It must have followed the category changes without a call from the test.
    EXPECT_EQ(Access::paramInfoTexts(window()).value(view.labelVoiceLibrary), text);
    EXPECT_FALSE(view.labelBank->text().isEmpty());
    EXPECT_NE(view.labelVoiceName->text(), QStringLiteral("---"));
    set(QStringLiteral("00kVoiceCommonParam8/kVoiceCategory1Main"), first);
    set(QStringLiteral("00kVoiceCommonParam8/kVoiceCategory2Main"), second);

    // The small view shows only the first short name.
    MixerVoiceS small(nullptr, &window());
    small.setMemAPI(&core());
    set(QStringLiteral("00kVoiceCommonParam8/kVoiceCategory1Main"), 1);
    set(QStringLiteral("00kVoiceCommonParam8/kVoiceCategory2Main"), 2);
    EXPECT_EQ(small.labelCategory->text(), shortName(1));
    // The short label has room for one category, but the info text still names both, joined with "
    // / ".
    EXPECT_TRUE(small.infoText().contains(categoryName(1) + " / " + categoryName(2)));
    set(QStringLiteral("00kVoiceCommonParam8/kVoiceCategory1Main"), first);
    set(QStringLiteral("00kVoiceCommonParam8/kVoiceCategory2Main"), second);

    // Part EQ pop-ups drop the unit; the master EQ keeps it.
    view.dialEQLowGain->setPopupLabelText(QStringLiteral("-3dB"));
    EXPECT_EQ(view.dialEQLowGain->labelText(), QStringLiteral("-3"));
    view.dialEQGain2->setPopupLabelText(QStringLiteral("-3dB"));
    EXPECT_EQ(view.dialEQGain2->labelText(), QStringLiteral("-3dB"));
}

// Runs on a shown window because childAt() has to find what really lies on top once the compare
// cover is up.
TEST_F(MixerVoiceAudioInputTest, VoiceSelectionAndTheWholeViewMask)
{
    QWidget top;
    // 543 is the view's 522 plus the 21 it is moved down by. The cover's rectangle below still
    // starts at 0,0, as it is measured inside the view and not in the window.
    top.resize(805, 543);
    auto* view = new MixerVoiceS(&top, &window());
    view->move(0, 21);
    top.show();
    QCoreApplication::processEvents();
    view->setMultiCommon();
    ASSERT_FALSE(view->selectMultiS->isHidden());
    // A press alone selects the voice row.
    emit view->selectButton(0)->pressed();
    // Emitting pressed() runs the connected slots but is no mouse press, so the button's checked
    // state is set by hand before partSelect() is called.
    view->selectButton(0)->setChecked(true);
    view->partSelect();
    EXPECT_EQ(view->checkedSelect(), 0);
    EXPECT_FALSE(view->selectVoiceS->isHidden());
    EXPECT_TRUE(view->selectMultiS->isHidden());

    view->multiCompareMode(true);
    QLabel* cover = view->compareCover();
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 805, 522));
    // The point lies in the foot of the view, below y = 507. Here the cover reaches down over it,
    // whereas in the audio-input mixer the cover stops above the tab button.
    EXPECT_EQ(view->childAt(QPoint(300, 512)), cover);
    // The select buttons have to lie above the cover, so that a row can still be chosen while
    // comparing; the click on "G" below relies on it.
    EXPECT_EQ(view->childAt(view->selectButton(0)->geometry().center()), view->selectButton(0));
    EXPECT_EQ(view->childAt(view->commonSelectButton()->geometry().center()), view->commonSelectButton());
    view->commonSelectButton()->click();
    EXPECT_EQ(view->checkedSelect(), -1);
    view->multiCompareMode(false);
    EXPECT_TRUE(cover->isHidden());
}

// Sends a real press and a real release, and sets the edit level back to 0 between them, so each
// of the two must ask for the voice part by itself.
TEST_F(MixerVoiceAudioInputTest, PressAndClickOfTheVoiceButtonEachAskForTheVoicePart)
{
    QWidget top;
    top.resize(805, 543);
    auto* view = new MixerVoiceS(&top, &window());
    view->move(0, 21);
    view->setMultiCommon();
    top.show();
    QCoreApplication::processEvents();
    // In voice mode the window's voice selection moves it to the voice level.
    Access::voiceMode(window()) = true;
    Access::editLevel(window()) = 0;
    CMixerPartSelect* voice = view->voiceSelectButton();
    const QPointF centre = QRectF(voice->rect()).center();
    // The buttons argument is the state after the event: the left button is down in the press and
    // none is in the release further on.
    QMouseEvent press(QEvent::MouseButtonPress, centre, voice->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(voice, &press);
    EXPECT_EQ(Access::editLevel(window()), 1) << "on press";
    Access::editLevel(window()) = 0;
    // The release falls inside the button, which is what makes Qt count the pair as a click.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, voice->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(voice, &release);
    EXPECT_EQ(Access::editLevel(window()), 1) << "on click";
    EXPECT_EQ(view->checkedSelect(), 0);
    EXPECT_FALSE(view->selectVoiceS->isHidden());
    EXPECT_TRUE(view->selectMultiS->isHidden());
    Access::voiceMode(window()) = false;
    // The window is shared with its other users, so it is put back on part 0 after voice mode is
    // switched off.
    window().selectMultiPart(0, true, false);
}

// ---- audio-input views ------------------------------------------------------------------------

TEST_F(MixerVoiceAudioInputTest, AudioInputSelectionBindingMarksAndModes)
{
    MixerADvNETS view(nullptr, &window());
    view.setMemAPI(&core());
    EXPECT_EQ(view.bar()->audioInputNumber(), 1);
    view.setMultiCommon();
    view.setPart(0);
    EXPECT_EQ(view.checkedSelect(), 0);
    EXPECT_TRUE(view.selectS->isHidden());
    EXPECT_FALSE(view.sbar()->selectS->isHidden());
    view.sbar()->selectS->hide(); // would come back on any re-evaluation
    // The view has a single row, so any part number leaves that row selected. As it was selected
    // already, nothing is evaluated again and the highlight hidden by hand stays hidden.
    view.setPart(3);
    EXPECT_EQ(view.checkedSelect(), 0);
    EXPECT_TRUE(view.sbar()->selectS->isHidden());
    view.sbar()->selectS->show();
    view.stretch(true);
    // A stretch does evaluate the highlight again, now in the OP image of the strip; the common
    // row's image stays hidden because the selection has not moved.
    EXPECT_FALSE(view.sbar()->selectOP->isHidden());
    EXPECT_TRUE(view.selectOP->isHidden());

    // The strip's pan is instance 1 of the audio-input part, the common row keeps 00.
    const IMemAPI::TSingleAddress pan = address(QStringLiteral("01kMultiAudioInputPartParam8/kPan"));
    // A control's binding is the three numbers of its address, so all three are compared. The
    // channel is where the instance in the leading two digits of the name must show.
    EXPECT_EQ(view.sbar()->dialPan->block, pan.block);
    EXPECT_EQ(view.sbar()->dialPan->parameter, pan.parameter);
    EXPECT_EQ(view.sbar()->dialPan->channel, pan.channel);
    const IMemAPI::TSingleAddress master = address(QStringLiteral("00kSystemParam8/kMasterVolume"));
    EXPECT_EQ(view.sliderLevel->channel, master.channel);

    // "G" follows the edit flag of everything; "vNET" never shows one.
    const int all = get(QStringLiteral("00kEditFlag/kAll"));
    set(QStringLiteral("00kEditFlag/kAll"), 1);
    EXPECT_TRUE(view.commonSelectButton()->editFlag());
    set(QStringLiteral("00kEditFlag/kAll"), 0);
    EXPECT_FALSE(view.commonSelectButton()->editFlag());
    view.selectButton(0)->setEditFlag(true);
    // editFlag() returns the stored state, not what is painted, so it is true here even though
    // this button draws no mark.
    EXPECT_TRUE(view.selectButton(0)->editFlag());
    set(QStringLiteral("00kEditFlag/kAll"), all);

    // Voice mode swaps the backgrounds, small and large.
    view.voiceMode(true);
    EXPECT_TRUE(view.isVoiceMode());
    EXPECT_TRUE(sameImage(view.backgroundOP->backgroundPixmap(), ":/img/mixer/nbqe_bak_voi_advnet_mix_op.png"));
    EXPECT_TRUE(sameImage(view.backgroundS->backgroundPixmap(), ":/img/mixer/nbqe_bak_voi_advnet_mix_s.png"));
    view.voiceMode(false);
    EXPECT_TRUE(sameImage(view.backgroundOP->backgroundPixmap(), ":/img/mixer/nbqe_bak_advnet_mix_op.png"));
    MixerADvNETL large(nullptr, nullptr);
    large.voiceMode(true);
    // The view has to hand the mode on to its strip as well as change its own backgrounds.
    EXPECT_TRUE(large.lbar()->isVoiceMode());
    EXPECT_TRUE(sameImage(large.backgroundL->backgroundPixmap(), ":/img/mixer/nbqe_bak_voi_advnet_mix_l.png"));
    EXPECT_TRUE(sameImage(large.backgroundM->backgroundPixmap(), ":/img/mixer/nbqe_bak_voi_advnet_mix_m.png"));
}

// The common row says beside its "G" what it edits, readable on its row: the
// voice mixers the global settings, the audio-input mixers the multi (its
// name, following it, as the part mixers show it) or, in voice mode, the
// global settings.
TEST_F(MixerVoiceAudioInputTest, TheCommonRowSaysWhatItEdits)
{
    MixerVoiceS voiceS(nullptr, &window());
    MixerVoiceL voiceL(nullptr, &window());
    MixerADvNETS audioS(nullptr, &window());
    MixerADvNETL audioL(nullptr, &window());
    const IMemAPI::TSingleAddress name = address(QStringLiteral("00kMultiCommonName/kName"));
    QString before;
    // The multi's name is kept here and written back in the last line, because the core outlives
    // the four views.
    ASSERT_EQ(core().MAPI_getStringParam(name.block, name.parameter, name.channel, before), S_OK);
    ASSERT_EQ(core().MAPI_setStringParam(name.block, name.parameter, name.channel, QStringLiteral("Layered")), S_OK);
    const std::initializer_list<MixerViewBase_tollan*> views{&voiceS, &voiceL, &audioS, &audioL};
    // The memory API is set after the first name was written, so "Layered" has to be read on
    // binding; "Night Pad" later on tests the following of a change.
    for (MixerViewBase_tollan* view : views) {
        view->setMemAPI(&core());
        ASSERT_NE(view->commonName(), nullptr);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(voiceS.commonName()->text(), QStringLiteral("Global"));
    EXPECT_EQ(voiceL.commonName()->text(), QStringLiteral("Global"));
    EXPECT_EQ(audioS.commonName()->text(), QStringLiteral("Layered"));
    EXPECT_EQ(audioL.commonName()->text(), QStringLiteral("Layered"));
    ASSERT_EQ(core().MAPI_setStringParam(name.block, name.parameter, name.channel, QStringLiteral("Night Pad")), S_OK);
    QCoreApplication::processEvents();
    EXPECT_EQ(audioS.commonName()->text(), QStringLiteral("Night Pad"));
    EXPECT_EQ(audioL.commonName()->text(), QStringLiteral("Night Pad"));
    EXPECT_EQ(voiceS.commonName()->text(), QStringLiteral("Global"));
    audioS.voiceMode(true);
    audioL.voiceMode(true);
    // Asked for straight after voiceMode(), with no event pass between, so the mode has to change
    // the text at once.
    EXPECT_EQ(audioS.commonName()->text(), QStringLiteral("Global"));
    EXPECT_EQ(audioL.commonName()->text(), QStringLiteral("Global"));

    // Drawn beside the button on the row, readable, in both modes.
    for (bool voice : {true, false}) {
        audioS.voiceMode(voice);
        audioL.voiceMode(voice);
        for (MixerViewBase_tollan* view : views) {
            SCOPED_TRACE(view->metaObject()->className());
            CExpress* label = view->commonName();
            EXPECT_FALSE(label->isHidden());
            // The label's geometry is relative to the row that holds it, while the button and the
            // grabbed picture are in the view's coordinates, so the corner is mapped over first.
            const QRect box(label->parentWidget()->mapTo(view, label->geometry().topLeft()), label->geometry().size());
            const QRect button = view->commonSelectButton()->geometry();
            // QRect::right() is left + width - 1. The button at x = 3, 26 wide, ends at 28, so the
            // label has to begin between 29 and 52.
            EXPECT_GT(box.left(), button.right());
            EXPECT_LE(box.left() - button.right(), 24);
            const QImage drawn = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const tollan_test::DrawnText read = tollan_test::textIn(drawn, box);
            EXPECT_GE(read.contrast, 4.5);
            EXPECT_GE(read.ink.height(), 7);
        }
    }
    ASSERT_EQ(core().MAPI_setStringParam(name.block, name.parameter, name.channel, before), S_OK);
}

TEST_F(MixerVoiceAudioInputTest, AudioInputMixingCompareLeavesThePartTabFree)
{
    QWidget top;
    top.resize(805, 543);
    auto* view = new MixerADvNETS(&top, &window());
    view->move(0, 21);
    view->setMultiCommon();
    top.show();
    QCoreApplication::processEvents();
    KeyRecorder keys;
    for (QObject* object : {static_cast<QObject*>(view->selectButton(0)), static_cast<QObject*>(view->selectPart)})
        keys.watch(object);
    view->multiCompareMode(true);
    // The mask is 507 high in a view of 522, which leaves the lowest 15 rows, 507 to 521, with the
    // tab button free.
    EXPECT_EQ(view->compareCover()->geometry(), QRect(0, 0, 805, 507));
    // Keys stop at the select buttons too; the tab below the mask keeps them.
    EXPECT_FALSE(keyReaches(keys, view->selectButton(0)));
    EXPECT_TRUE(keyReaches(keys, view->selectPart));
    EXPECT_EQ(view->childAt(QPoint(50, 512)), view->selectPart);
    // A point inside the strip's row, which begins at y = 70: there the mask lies on top of the
    // controls.
    EXPECT_EQ(view->childAt(QPoint(230, 82)), view->compareCover());
    EXPECT_EQ(view->childAt(view->selectButton(0)->geometry().center()), view->selectButton(0));
    int tabClicks = 0;
    QObject::connect(view->selectPart, &QAbstractButton::clicked, [&] { ++tabClicks; });
    view->selectPart->click();
    EXPECT_EQ(tabClicks, 1);
    // The mask keeps keys from the select button but not a click, so the row can still be chosen
    // during compare.
    view->selectButton(0)->click();
    EXPECT_EQ(view->checkedSelect(), 0);
    view->multiCompareMode(false);
    // Ending compare must give the button its keys back, not just hide the mask.
    EXPECT_TRUE(keyReaches(keys, view->selectButton(0)));
}

// ---- context menus ----------------------------------------------------------------------------

TEST_F(MixerVoiceAudioInputTest, RightClicksSelectTheirRowFirst)
{
    MixerVoiceS* voice = Access::mixerVoiceS(window());
    MixerADvNETS* audio = Access::mixerAudioInS(window());
    Access::selectedTab(window()) = 1;

    MenuRuns voiceRow;
    voiceRow.attach(voice->voiceBarEventFilter());
    // -1 is no level the test uses, so a menu that never opened cannot be taken for one opened at
    // level 0.
    int levelWhenShown = -1;
    // Reads the level while the menu is up. A check after the click could not tell whether the row
    // was selected before the menu or after it.
    voiceRow.during = [&] { levelWhenShown = Access::editLevel(window()); };
    Access::editLevel(window()) = 0;
    Access::voiceMode(window()) = true;
    rightClickOn(voice->labelVoiceLibrary);
    EXPECT_EQ(voiceRow.runs, 1);
    EXPECT_EQ(levelWhenShown, 1);
    EXPECT_EQ(voice->checkedSelect(), 0);

    MenuRuns common;
    common.attach(voice->multiBarEventFilter());
    rightClickOn(voice->sliderMultiLevel);
    EXPECT_EQ(common.runs, 1);
    // The voice row's click left the level at 1, so 0 here can only come from the click on the
    // common row.
    EXPECT_EQ(Access::editLevel(window()), 0);
    Access::voiceMode(window()) = false;

    MenuRuns strip;
    strip.attach(audio->audioInputBarEventFilter());
    Access::selectedTab(window()) = 2;
    // Starts from a level other than the expected 2, so that the click must have changed it.
    Access::editLevel(window()) = 3;
    rightClickOn(audio->sbar()->dialPan);
    EXPECT_EQ(strip.runs, 1);
    EXPECT_EQ(Access::editLevel(window()), 2);
    EXPECT_EQ(Access::currentAudioInputPart(window()), 0);
    Access::selectedTab(window()) = 1;
    window().selectMultiPart(0, true, false);
}

// ---- end to end -------------------------------------------------------------------------------

TEST_F(MixerVoiceAudioInputTest, EndToEndAudioInputFaderVoiceVolumeAndTheReceiveLight)
{
    // The small audio-input fader moves instance 1's volume, not instance 0's.
    MixerADvNETS* audio = Access::mixerAudioInS(window());
    const int volume1 = get(QStringLiteral("01kMultiAudioInputPartParam8/kVolume"));
    const int volume0 = get(QStringLiteral("00kMultiAudioInputPartParam8/kVolume"));
    // The new value has to differ from the present one, or the fader would have no change to
    // report: from 60 it goes to 61, from anything else to 60.
    const int wanted = volume1 == 60 ? 61 : 60;
    audio->sbar()->sliderLevel->setValue(wanted);
    QCoreApplication::processEvents();
    EXPECT_EQ(get(QStringLiteral("01kMultiAudioInputPartParam8/kVolume")), wanted);
    EXPECT_EQ(get(QStringLiteral("00kMultiAudioInputPartParam8/kVolume")), volume0);
    set(QStringLiteral("01kMultiAudioInputPartParam8/kVolume"), volume1);

    // The voice row's volume writes part 0's.
    MixerVoiceL* voice = Access::mixerVoiceL(window());
    const int part0 = get(QStringLiteral("00kMultiPartParam8/kVolume"));
    const int part1 = get(QStringLiteral("01kMultiPartParam8/kVolume"));
    const int level = part0 == 90 ? 91 : 90;
    // The voice row works on part 0, so part 1 is read too, to show that its volume is left alone.
    voice->sliderVoiceLevel->setValue(level);
    QCoreApplication::processEvents();
    EXPECT_EQ(get(QStringLiteral("00kMultiPartParam8/kVolume")), level);
    EXPECT_EQ(get(QStringLiteral("01kMultiPartParam8/kVolume")), part1);
    set(QStringLiteral("00kMultiPartParam8/kVolume"), part0);
    // The opposite direction: the old value was written to the parameter, and the fader has to
    // follow it.
    EXPECT_EQ(voice->sliderVoiceLevel->value(), part0);

    // In voice mode a note received on another thread lights "V".
    set(QStringLiteral("00kEditorState/kMode"), 0);
    QCoreApplication::processEvents();
    MixerVoiceS* small = Access::mixerVoiceS(window());
    small->noteStatusClear();
    // Part 0's own receive channel is read rather than assumed, since the voice row counts the
    // notes that reach that part.
    const int channel = get(QStringLiteral("00kMultiPartParam8/kReceiveChannel"));
    std::thread receiver([&] { core().receiveNoteOn(channel, 60, 100); });
    // Joined before the events are processed, so the note is certain to have been received by
    // then; the pass that follows lets the window's thread handle it and light the button.
    receiver.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(small->voiceSelectButton()->isLightOn());
    EXPECT_EQ(small->noteCount(), 1);
    std::thread release([&] { core().receiveNoteOff(channel, 60, 0); });
    release.join();
    QCoreApplication::processEvents();
    // Both voice mixers are cleared, so that no count or light from this note is left in the
    // shared window when the mode is set back.
    small->noteStatusClear();
    voice->noteStatusClear();
    set(QStringLiteral("00kEditorState/kMode"), 1);
    QCoreApplication::processEvents();
}

} // namespace
