/*
 * Runs the amplitude page by linking sliders to the key follow graphs, controls to envelope
 * points, and the page's state to what is visible. Mouse and popup events go to one spotlight
 * group, which calls back to light a point on the envelope. Voice type, mode, element, pan switch
 * and half damper all lead to widgetShowHide, which works out the whole layout afresh on each
 * call.
 */
#include "addons/maineditor/element/ElementAmplitudeLevelPanAEG.h"

#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"

#include <QPixmap>

#include <initializer_list>

// The callback uses voiceAmplitude, which setupUi creates in the body below, so the group must not
// light a point before then.
ElementAmplitudeLevelPanAEG::ElementAmplitudeLevelPanAEG(MainEditorIEditorExtensions_tollan* owner)
    : CElementEditor_tollan(owner),
      m_group(this, [this](int point) { voiceAmplitude->setSpotlight(point); }) {
    setKeepOnReplace(true);
    setupUi(this);

    connect(levelKeyFollowSens, &CSlider_tollan::changePos, levelkeyFollowGraph,
            &CFollow_tollan::sensitivityParam);
    connect(timeCenterKey, &CSlider_tollan::changePos, timeKeyFollowGraph, &CFollow_tollan::centerNotePos);
    connect(timeKeyFollowSens, &CSlider_tollan::changePos, timeKeyFollowGraph,
            &CFollow_tollan::sensitivityParam);
    // The sustain time controls depend on this button, so each toggle lays the page out again.
    connect(halfDamper, &QAbstractButton::toggled, this, &ElementAmplitudeLevelPanAEG::widgetShowHide);

    // Points run 0 initial level, 1 attack, 2 decay 1, 3 decay 2, 4 release and 5 sustain. Time
    // and level of one stage share a point, as do a dial and its text: aegDecay1Time,
    // aegDecay1Level and both their texts light point 2.
    addSpotlightPopupTarget(aegInitLevel, 0);
    addSpotlightTarget(textAegInitLevel, 0);
    addSpotlightPopupTarget(aegAttackTime, 1);
    addSpotlightTarget(textAttackTime, 1);
    addSpotlightPopupTarget(aegAttackLevel, 1);
    addSpotlightTarget(textAegAttackLevel, 1);
    addSpotlightPopupTarget(aegDecay1Time, 2);
    addSpotlightTarget(textDecay1Time, 2);
    addSpotlightPopupTarget(aegDecay1Level, 2);
    addSpotlightTarget(textAegDecay1Level, 2);
    addSpotlightPopupTarget(aegDecay2Time, 3);
    addSpotlightTarget(textDecay2Time, 3);
    addSpotlightPopupTarget(aegDecay2Level, 3);
    addSpotlightTarget(textAegDecay2Level, 3);
    addSpotlightPopupTarget(aegReleaseTime, 4);
    addSpotlightTarget(textReleaseTime, 4);
    addSpotlightPopupTarget(aegSustainTime, 5);
    addSpotlightTarget(textAegSustainTime, 5);
}

ElementAmplitudeLevelPanAEG::~ElementAmplitudeLevelPanAEG() = default;

void ElementAmplitudeLevelPanAEG::addSpotlightTarget(QWidget* control, int point) {
    m_group.addTarget(control, point);
}

// The slots are passed as text and matched at run time, so their names and the spelling
// CPopupDial* must agree with the declarations in the header.
void ElementAmplitudeLevelPanAEG::addSpotlightPopupTarget(CPopupDial* dial, int point) {
    m_group.addPopupTarget(dial, point, SLOT(targetPopupOpened(CPopupDial*)),
                           SLOT(targetPopupClosed(CPopupDial*)));
}

void ElementAmplitudeLevelPanAEG::updateSpotlight() {
    m_group.updateSpotlight();
}

// The group only observes here: its result is ignored, and the base class decides whether the
// event is consumed.
bool ElementAmplitudeLevelPanAEG::eventFilter(QObject* watched, QEvent* event) {
    m_group.watch(watched, event);
    return CElementEditor_tollan::eventFilter(watched, event);
}

// The old notifier is released before a new one is made, so repeated calls do not pile up
// notifiers. With null memory the page is left without a new one.
void ElementAmplitudeLevelPanAEG::setMemAPI(IMemAPI* memory) {
    CElementEditor_tollan::setMemAPI(memory);
    releaseNotifier(voicePanNotifier);
    if (!memory) return;
    voicePanNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff"), part(), SLOT(widgetShowHide()));
}

// Another element can differ in voice type or pan switch, and the layout depends on both.
void ElementAmplitudeLevelPanAEG::setPartElement(int part, int element) {
    CElementEditor_tollan::setPartElement(part, element);
    widgetShowHide();
}

void ElementAmplitudeLevelPanAEG::updateMode() {
    CEditor::updateMode();
    widgetShowHide();
}

void ElementAmplitudeLevelPanAEG::updateVoiceType() {
    CElementEditor_tollan::updateVoiceType();
    widgetShowHide();
}

void ElementAmplitudeLevelPanAEG::widgetShowHide() {
    CEditorUpdateLock lock(this);
    CElementEditor_tollan::widgetShowHide();
    // Voice mode alone is enough to show pan. Outside it the part's switch decides, and without a
    // notifier pan stays hidden.
    const bool panShown = voiceMode() || (voicePanNotifier && voicePanNotifier->getValue() != 0);
    const bool normal = !voiceTypeFlag();
    const auto show = [](std::initializer_list<QWidget*> widgets, bool shown) {
        for (QWidget* widget : widgets)
            widget->setVisible(shown);
    };
    show({ampVelocityCurve, pixmapAmpCurve, textAmpVelocityCurve, ampOffset, textAmpOffset}, normal);
    show({levelkeyFollowGraph, levelKeyFollowSens, textLevelKeyFollowSensitivity}, normal);
    show({ampPan, textAmpPan, ampAlternatePan, textAmpAlternatePan, ampRandomPan, textAmpRandomPan},
         panShown);
    // Pan scaling needs both conditions: a drum voice can show the other pan controls but not this
    // pair.
    show({ampScallingPan, textAmpScallingPan}, panShown && normal);
    show({filterEG, pitchEG}, normal);
    // The envelope's type has to change along with the controls, since a drum voice loses the
    // release time and three of the level dials below.
    voiceAmplitude->setEnvelopeType(normal ? CEnvelopeEdit_tollan::EnvType(1)
                                           : CEnvelopeEdit_tollan::EnvType(4));
    show({aegReleaseTime, textReleaseTime, aegInitLevel, textAegInitLevel, aegAttackLevel, textAegAttackLevel,
          aegDecay2Level, textAegDecay2Level, halfDamper},
         normal);
    // The half damper button keeps its checked state while hidden, so testing it alone would show
    // sustain time for a drum voice.
    show({aegSustainTime, textAegSustainTime}, halfDamper->isChecked() && normal);
    // The captions are in the picture: one for each set of controls the state shows.
    const unsigned switches = (normal ? 0u : CaptionSwitch::drum) | (panShown ? CaptionSwitch::pan : 0u) |
                              (halfDamper->isChecked() ? CaptionSwitch::sustain : 0u);
    // The switches combine as bits. A normal element in voice mode with the half damper off gives
    // only the pan bit; turning the damper on adds the sustain bit.
    setBackgroundPicture(captionPicture(CaptionState::page, switches));
    show({aegTimeVeloSense, textAegTimeVeloSense, aegTimeVelocitySegment, timeKeyFollowGraph, timeCenterKey,
          timeKeyFollowSens, textTimeKeyFollowCenterNote, textTimeKeyFollowSensitivity},
         normal);
}

void ElementAmplitudeLevelPanAEG::targetPopupOpened(CPopupDial* pDial) {
    m_group.popupOpened(pDial);
}

void ElementAmplitudeLevelPanAEG::targetPopupClosed(CPopupDial* pDial) {
    m_group.popupClosed(pDial);
}
