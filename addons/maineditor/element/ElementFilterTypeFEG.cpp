/*
 * Turns filter type and voice type into a page layout through one rule table, and lights graph
 * handles for the controls in use. elementFilterRule is a plain function of its two arguments;
 * widgetShowHide applies its answer to the widgets, the graph and the caption picture. The filter
 * graph and the envelope have a spotlight group each, and events and popups are routed to the one
 * that owns the control.
 */
#include "addons/maineditor/element/ElementFilterTypeFEG.h"

#include "framework/utilities/Utilities.h"

#include <QEvent>
#include <QPixmap>

namespace {

// One-letter names for shown and hidden keep each rule's eight flags readable as one row, in the
// order given at ElementFilterRule.
constexpr bool S = true;
constexpr bool H = false;
using Caption = Ui::ElementFilterTypeFEG::CaptionSwitch;

} // namespace

// A drum voice ignores the filter type and gets curve 0. Otherwise the type itself is the curve
// number, and only the flags, label and caption are looked up.
ElementFilterRule elementFilterRule(bool drum, int filterType) {
    if (drum) return {{S, S, H, S, H, H, S, H}, 0, "", Caption::drum};
    // As unsigned, -1 becomes a very large number, matches no case and reaches the "above 18" row,
    // which shows everything. The graph still receives the signed value.
    const unsigned type = unsigned(filterType);
    const int graph = filterType;
    switch (type) {
    case 4:
        return {{S, S, H, S, S, S, S, S}, graph, "", Caption::lpfhpf};
    case 5:
        // Differs from type 4 in hiding the resonance group, the fourth flag.
        return {{S, S, H, H, S, S, S, S}, graph, "", Caption::lpf6hpf};
    case 9:
        // The only type with a label; for the others the text is cleared.
        return {{S, S, H, S, S, S, H, H}, graph, "Width"};
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        return {{S, S, S, S, S, S, H, H}, graph, "", Caption::dual};
    case 18:
        return {{H, H, H, H, H, H, H, H}, graph, "", Caption::thru};
    default:
        break;
    }
    // Types above 18 are caught here, so the last row serves only 0 to 3, 6 to 8 and 10 to 12. It
    // sets no caption switch.
    if (type > 18) return {{S, S, S, S, S, S, S, S}, graph, "", Caption::full};
    return {{S, S, H, S, S, S, H, H}, graph, ""};
}

ElementFilterTypeFEG::ElementFilterTypeFEG(MainEditorIEditorExtensions_tollan* owner)
    : CElementEditor_tollan(owner), m_typeGroup(this, [this](int handle) { filterGraph->setSpotlight(handle); }),
      m_fegGroup(this, [this](int handle) { filterEG->setSpotlight(handle); }) {
    setKeepOnReplace(true);
    setupUi(this);

    // A new filter type takes the same path as a new voice type and ends in widgetShowHide.
    connect(filterType, &QAbstractSlider::valueChanged, this, &ElementFilterTypeFEG::updateVoiceType);
    connect(cutoffKeyFollowSens, &CSlider_tollan::changePos, cutoffkeyFollowGraph,
            &CFollow_tollan::sensitivityParam);
    connect(hpfkeyFollow, &CSlider_tollan::changePos, hpfkeyFollowGraph, &CFollow_tollan::sensitivityParam);
    connect(timeCenterKey, &CSlider_tollan::changePos, timeFollowGraph, &CFollow_tollan::centerNotePos);
    connect(timeKeyFollowSens, &CSlider_tollan::changePos, timeFollowGraph,
            &CFollow_tollan::sensitivityParam);

    // Cutoff and resonance share handle 0 of the filter graph; distance has handle 1.
    registerTypeDialTarget(filterCutoff, 0);
    registerTypeTarget(textCutoffFrequency, 0);
    registerTypeDialTarget(filterResonance, 0);
    registerTypeTarget(textFilterResonance, 0);
    registerTypeDialTarget(filterDistance, 1);
    registerTypeTarget(textFilterDistance, 1);

    const std::array<CPopupDial*, 5> times = {fegHoldTime, fegAttackTime, fegDecay1Time, fegDecay2Time,
                                              fegReleaseTime};
    const std::array<QWidget*, 5> timeTexts = {textHoldTime, textAttackTime, textDecay1Time, textDecay2Time,
                                               textReleaseTime};
    const std::array<CPopupDial*, 5> levels = {fegHoldLevel, fegAttackLevel, fegDecay1Level, fegDecay2Level,
                                               fegReleaseLevel};
    const std::array<QWidget*, 5> levelTexts = {textFegHoldLevel, textFegAttackLevel, textFegDecay1Level,
                                                textFegDecay2Level, textFegReleaseLevel};
    // The four arrays run in the same stage order, so one index picks a whole stage: handle 2 gets
    // the time and level dials of decay 1 and both their texts.
    for (int handle = 0; handle < 5; ++handle) {
        const auto i = std::size_t(handle);
        registerFEGDialTarget(times[i], handle);
        registerFEGTarget(timeTexts[i], handle);
        registerFEGDialTarget(levels[i], handle);
        registerFEGTarget(levelTexts[i], handle);
    }
}

ElementFilterTypeFEG::~ElementFilterTypeFEG() = default;

void ElementFilterTypeFEG::registerTypeTarget(QWidget* widget, int handle) {
    m_typeGroup.addTarget(widget, handle);
}

void ElementFilterTypeFEG::registerTypeDialTarget(CPopupDial* dial, int handle) {
    m_typeGroup.addPopupTarget(dial, handle, SLOT(targetTypePopupOpened(CPopupDial*)),
                               SLOT(targetTypePopupClosed(CPopupDial*)));
}

void ElementFilterTypeFEG::registerFEGTarget(QWidget* widget, int handle) {
    m_fegGroup.addTarget(widget, handle);
}

// A popup slot receives only the dial, not its group, so each group needs its own pair of slots.
void ElementFilterTypeFEG::registerFEGDialTarget(CPopupDial* dial, int handle) {
    m_fegGroup.addPopupTarget(dial, handle, SLOT(targetFEGPopupOpened(CPopupDial*)),
                              SLOT(targetFEGPopupClosed(CPopupDial*)));
}

bool ElementFilterTypeFEG::eventFilter(QObject* watched, QEvent* event) {
    // The envelope group sees the event only if the filter graph's group did not claim it.
    if (!m_typeGroup.watch(watched, event)) m_fegGroup.watch(watched, event);
    return CElementEditor_tollan::eventFilter(watched, event);
}

void ElementFilterTypeFEG::setPartElement(int part, int element) {
    CElementEditor_tollan::setPartElement(part, element);
    widgetShowHide();
}

void ElementFilterTypeFEG::updateVoiceType() {
    CElementEditor_tollan::updateVoiceType();
    widgetShowHide();
}

void ElementFilterTypeFEG::widgetShowHide() {
    CEditorUpdateLock lock(this);
    CElementEditor_tollan::widgetShowHide();
    const bool drum = voiceTypeFlag();
    // The rule is worked out from the current values on every call, so no earlier layout has to be
    // undone.
    const ElementFilterRule rule = elementFilterRule(drum, filterType->value());
    resonanseWidth->setText(QString::fromLatin1(rule.label));
    filterGraph->setType(rule.graphType);
    filterType->setVisible(!drum);

    const auto show = [](std::initializer_list<QWidget*> widgets, bool shown) {
        for (QWidget* widget : widgets)
            widget->setVisible(shown);
    };
    show({filterCutoff, textCutoffFrequency}, rule.shown[0]);
    show({filterCutoffVeloSense, textFilterCutoffVelocitySensitivity}, rule.shown[1]);
    show({filterDistance, textFilterDistance}, rule.shown[2]);
    show({filterResonance, textFilterResonance}, rule.shown[3]);
    show({filterResonanceVeloSensitivity, textFilterResonanceVeloSensitivity}, rule.shown[4]);
    // Gain has no flag in the rule and follows the voice type alone. Type 18 hides all eight
    // groups, yet gain stays visible for a normal voice.
    show({filterGain, textFilterGain}, !drum);
    // Flag 6 is used before flag 5 here; the numbers follow the rule's order, not the order of
    // these lines.
    show({hpfCutoffFrequency, textHpfCutoff}, rule.shown[6]);
    show({cutoffkeyFollowGraph, textCutoffKeyFollowSensitivity, cutoffKeyFollowSens}, rule.shown[5]);
    show({hpfkeyFollowGraph, hpfkeyFollow, textHpfCutoffKeyFollowSensitivity}, rule.shown[7]);
    FEGFrame->setVisible(!drum);
    // The captions are in the picture: one for each set of controls the type shows.
    setBackgroundPicture(captionPicture(CaptionState::page, rule.caption));
}

void ElementFilterTypeFEG::targetTypePopupOpened(CPopupDial* pDial) {
    m_typeGroup.popupOpened(pDial);
}

void ElementFilterTypeFEG::targetTypePopupClosed(CPopupDial* pDial) {
    m_typeGroup.popupClosed(pDial);
}

void ElementFilterTypeFEG::targetFEGPopupOpened(CPopupDial* pDial) {
    m_fegGroup.popupOpened(pDial);
}

void ElementFilterTypeFEG::targetFEGPopupClosed(CPopupDial* pDial) {
    m_fegGroup.popupClosed(pDial);
}
