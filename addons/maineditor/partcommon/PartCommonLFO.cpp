/*
 * Binds the form's controls to the LFO graph and the step sliders through signals set up once in
 * the constructor. When memory, part, voice type or insertion effect type changes, the page
 * re-reads what depends on it, and the show-and-hide pass brings visibility, captions and the
 * graph's speed back into line. That pass reads the widgets' current values, so it has to run
 * after they are updated. A spotlight group shared by the dials and their text fields receives
 * pop-up and event-filter news and tells the graph which handle to light.
 */
#include "addons/maineditor/partcommon/PartCommonLFO.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"

#include <QEvent>
#include <QPixmap>

const std::array<PartCommonLFO::TemplateText, 8>& PartCommonLFO::templateTexts() {
    // Built on the first call and kept for the program's life. The entries are pointers to
    // members, not to widgets, so one table serves every page: the constructor and the destructor
    // apply it to their own buttons with this->*.
    static const std::array<TemplateText, 8> texts = {{
        {&Ui_PartCommonLFO::templateAll0, "User LFO Template\n  all 0"},
        {&Ui_PartCommonLFO::templateAllMinus64, "User LFO Template\n  all -64"},
        {&Ui_PartCommonLFO::templateAll63, "User LFO Template\n  all 63"},
        {&Ui_PartCommonLFO::templateSawup, "User LFO Template\n  saw Up"},
        {&Ui_PartCommonLFO::templateSawdown, "User LFO Template\n  saw down"},
        {&Ui_PartCommonLFO::templateEvenstep, "User LFO Template\n  even step"},
        {&Ui_PartCommonLFO::templateOddstep, "User LFO Template\n  odd step"},
        {&Ui_PartCommonLFO::templateRandom, "User LFO Template\n  random"},
    }};
    return texts;
}

// The spotlight callback reads lfoGraph when it is called, not when it is made. The group is
// constructed before setupUi has set that pointer, so a handle may be lit only after setupUi has
// run.
PartCommonLFO::PartCommonLFO(MainEditorIEditorExtensions_tollan* owner)
    : CPartEditor_tollan(owner), m_group(this, [this](int handle) { lfoGraph->setSpotlight(handle); }) {
    setKeepOnReplace(true);
    setupUi(this);

    using Slider = QAbstractSlider;
    connect(lfoSlope, &Slider::valueChanged, lfoGraph, &CCommonLFO_tollan::userSlope);
    connect(lfoTotalStep, &Slider::valueChanged, lfoGraph, &CCommonLFO_tollan::userStep);
    connect(userLfo, &CPluralSliders_tollan::sliderValueChanged, lfoGraph, &CCommonLFO_tollan::userValues);
    connect(lfoPhase, &CDial_tollan::memoryAPIValueChange, lfoGraph, &CCommonLFO_tollan::changePhase);
    // The slope goes to the graph and to the sliders. The slopeChanged connection further down
    // carries a slope back from the sliders to lfoSlope.
    connect(lfoSlope, &Slider::valueChanged, userLfo, &CPluralSliders_tollan::sliderSlopeChange);
    // Each template by its own slot, all alike, so that every button acts.
    connect(templateAll63, &QAbstractButton::clicked, userLfo, &CPluralSliders_tollan::sliderAll63);
    connect(templateAll0, &QAbstractButton::clicked, userLfo, &CPluralSliders_tollan::sliderDefault);
    connect(templateAllMinus64, &QAbstractButton::clicked, userLfo, &CPluralSliders_tollan::sliderAllMinus64);
    connect(templateSawup, &QAbstractButton::clicked, userLfo, &CPluralSliders_tollan::sliderSawup);
    connect(templateSawdown, &QAbstractButton::clicked, userLfo, &CPluralSliders_tollan::sliderSawdown);
    connect(templateEvenstep, &QAbstractButton::clicked, userLfo, &CPluralSliders_tollan::sliderEvenstep);
    connect(templateOddstep, &QAbstractButton::clicked, userLfo, &CPluralSliders_tollan::sliderOddstep);
    connect(templateRandom, &QAbstractButton::clicked, userLfo, &CPluralSliders_tollan::sliderRandom);
    connect(lfoTotalStep, &Slider::valueChanged, userLfo, &CPluralSliders_tollan::sliderStepChange);
    connect(lfoSpeed, &CDial_tollan::memoryAPIValueChange, lfoGraph, &CCommonLFO_tollan::changeInterval);
    for (CRadioButton_tollan* wave :
         {triRadio, triPlusRadio, sawupRadio, sawdownRadio, squ14Radio, squ132Radio, squRadio, squ23Radio,
          squ34Radio, trpzdRadio, sh1Radio, sh2Radio, userRadio})
        connect(wave, &CRadioButton_tollan::valueChanged, lfoGraph, &CCommonLFO_tollan::changeWave);
    connect(playMode, &Slider::valueChanged, lfoGraph, &CCommonLFO_tollan::changePlaymode);
    connect(tempoSpeed, &Slider::valueChanged, lfoGraph, &CCommonLFO_tollan::changeTempoSpeed);
    // The graph takes its period from any new tempo speed; with sync off the
    // free speed's period stands.
    connect(tempoSpeed, &Slider::valueChanged, this, [this] {
        // Qt runs directly connected slots in the order they were connected, so this runs after
        // changeTempoSpeed above and has the last word on the period. Connecting it earlier would
        // leave the tempo period standing with sync off.
        if (!lfoSync->isChecked()) lfoGraph->changeInterval(lfoSpeed->value());
    });
    connect(userLfo, &CPluralSliders_tollan::slopeChanged, lfoSlope, &CVPopup_tollan::valueChange);
    connect(lfoSync, &QAbstractButton::toggled, this, &PartCommonLFO::widgetShowHide);
    connect(lfoTotalStep, &Slider::valueChanged, this, &PartCommonLFO::widgetShowHide);
    connect(lfoBox1Destination, &Slider::valueChanged, this, &PartCommonLFO::widgetShowHide);
    connect(lfoBox2Destination, &Slider::valueChanged, this, &PartCommonLFO::widgetShowHide);
    connect(lfoBox3Destination, &Slider::valueChanged, this, &PartCommonLFO::widgetShowHide);

    // A dial and its text field share one handle number, so pointing at either lights the same
    // point: 0 delay, 1 fade-in, 2 hold, 3 fade-out.
    registerDialTarget(lfoDelay, 0);
    registerTarget(textDelay, 0);
    registerDialTarget(lfoFadein, 1);
    registerTarget(textFadein, 1);
    registerDialTarget(lfoHold, 2);
    registerTarget(textHold, 2);
    registerDialTarget(lfoFadeout, 3);
    registerTarget(textFadeout, 3);

    // The order counts: widgetShowHide takes the list index as the step number, starting from 0.
    stepTexts = {textUserLFO1,  textUserLFO2,  textUserLFO3,  textUserLFO4,  textUserLFO5,  textUserLFO6,
                 textUserLFO7,  textUserLFO8,  textUserLFO9,  textUserLFO10, textUserLFO11, textUserLFO12,
                 textUserLFO13, textUserLFO14, textUserLFO15, textUserLFO16};

    if (MainEditorIEditorExtensions_tollan* window = this->owner())
        for (const TemplateText& entry : templateTexts())
            window->setParamInfoText(this->*entry.button, QString::fromLatin1(entry.text));
}

// The texts are taken back here in the body, while the buttons that serve as their keys still
// exist. The base class deletes the child widgets later.
PartCommonLFO::~PartCommonLFO() {
    if (MainEditorIEditorExtensions_tollan* window = owner())
        for (const TemplateText& entry : templateTexts())
            window->removeParamInfoText(this->*entry.button);
}

void PartCommonLFO::registerTarget(QWidget* widget, int handle) {
    m_group.addTarget(widget, handle);
}

void PartCommonLFO::registerDialTarget(CPopupDial* dial, int handle) {
    m_group.addPopupTarget(dial, handle, SLOT(targetPopupOpened(CPopupDial*)),
                           SLOT(targetPopupClosed(CPopupDial*)));
}

// The old notifiers are released before the null test, so a null memory leaves the page without
// any instead of with ones bound to the former memory.
void PartCommonLFO::setMemAPI(IMemAPI* memory) {
    CPartEditor_tollan::setMemAPI(memory);
    releaseNotifiers(insertionTypeNotifiers);
    if (!memory) return;
    // Owned as the page's children; the next setPart binds them to the page's part.
    const char* const addresses[] = {"FE00kVoiceInsertionBlockParam16/kTypeIndex",
                                     "FE01kVoiceInsertionBlockParam16/kTypeIndex"};
    for (std::size_t i = 0; i < insertionTypeNotifiers.size(); ++i)
        insertionTypeNotifiers[i] = CSimpleNotifier_tollan::Create(*memory, this, QString::fromLatin1(addresses[i]), 0,
                                                                   SLOT(updateInsertionParam()));
}

void PartCommonLFO::setPart(int part) {
    // The base class goes first, so that the step count read below is the new part's.
    CPartEditor_tollan::setPart(part);
    // Graph and sliders take the part's steps and step count even when unchanged.
    userLfo->valueChange(false);
    const int steps = lfoTotalStep->value();
    lfoGraph->userStep(steps);
    userLfo->sliderStepChange(steps);
    widgetShowHide();
}

void PartCommonLFO::updateVoiceType() {
    CPartEditor_tollan::updateVoiceType();
    rereadDestinations();
    widgetShowHide();
}

void PartCommonLFO::updateInsertionParam() {
    rereadDestinations();
}

void PartCommonLFO::rereadDestinations() {
    for (CVPopup_tollan* destination : {lfoBox1Destination, lfoBox2Destination, lfoBox3Destination})
        destination->process(nullptr, 0, 0);
}

// Works out the whole visible state afresh from the current values, so it may be called from any
// of the connected signals, in any order and repeatedly.
void PartCommonLFO::widgetShowHide() {
    CEditorUpdateLock lock(this);
    CPartEditor_tollan::widgetShowHide();
    partCommonLFODrum->setVisible(!voiceTypeFlag());

    // The parameter's value is turned into a count first. A count of 8 shows the texts at index 0
    // to 7 and hides the other eight; a count above 16 leaves the texts as they are.
    const int steps = CPluralSliders_tollan::getSliderCount(lfoTotalStep->value());
    if (steps <= stepTexts.size())
        for (int i = 0; i < stepTexts.size(); ++i)
            stepTexts.at(i)->setVisible(i < steps);

    // The test is strictly greater: destination 31 hides the element switches of its box and 32
    // shows them.
    frameLFO1ElementSwMod->setVisible(lfoBox1Destination->value() > kLastCommonDestination);
    frameLFO2ElementSwMod->setVisible(lfoBox2Destination->value() > kLastCommonDestination);
    frameLFO3ElementSwMod->setVisible(lfoBox3Destination->value() > kLastCommonDestination);

    const bool sync = lfoSync->isChecked();
    tempoSpeed->setVisible(sync);
    for (QWidget* widget : {static_cast<QWidget*>(lfoSpeed), static_cast<QWidget*>(textLFOSpeed),
                            static_cast<QWidget*>(randomSpeed), static_cast<QWidget*>(textRandomSpeed)})
        widget->setVisible(!sync);

    // The captions are in the picture: one for each set of controls the state shows.
    const unsigned switches = (sync ? CaptionSwitch::tempo : 0u) |
                              (frameLFO1ElementSwMod->isHidden() ? 0u : CaptionSwitch::box1) |
                              (frameLFO2ElementSwMod->isHidden() ? 0u : CaptionSwitch::box2) |
                              (frameLFO3ElementSwMod->isHidden() ? 0u : CaptionSwitch::box3);
    // The switches were gathered with isHidden, which tells a frame's own state. isVisible would
    // be false for each frame while the page itself is not on screen, and the wrong captions would
    // be chosen.
    setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(captionPicture(CaptionState::page, switches)));

    if (sync)
        lfoGraph->changeTempoSpeed(tempoSpeed->value());
    else
        lfoGraph->changeInterval(lfoSpeed->value());
    // The flag is set before changeSpeed is called, and the period for the chosen kind of speed
    // has been handed over just above.
    lfoGraph->tempoSync = sync;
    lfoGraph->changeSpeed(sync);
}

void PartCommonLFO::targetPopupOpened(CPopupDial* pDial) {
    m_group.popupOpened(pDial);
}

void PartCommonLFO::targetPopupClosed(CPopupDial* pDial) {
    m_group.popupClosed(pDial);
}

bool PartCommonLFO::eventFilter(QObject* watched, QEvent* event) {
    // The group only observes: its outcome is not used, and the base class decides whether the
    // event is consumed.
    m_group.watch(watched, event);
    return CPartEditor_tollan::eventFilter(watched, event);
}
