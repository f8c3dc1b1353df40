/*
 * Wires the form's controls to the LFO graph and the EQ curve, and decides what the page shows.
 * Two spotlight groups share the work of pointing: pointer events reach them through eventFilter,
 * pop-up events through the four slots, and each group answers by calling back with a graph point
 * or band number. widgetShowHide is where EQ type and voice type meet. It runs again after a
 * change of EQ type, part, element or voice type, and takes its choices from elementEqRule. The
 * band marker is moved by showStateHandle alone, whether the EQ group or the curve asks for it.
 */
#include "addons/maineditor/element/ElementLFOEQ.h"

#include "framework/utilities/Utilities.h"
#include "widgets/Express.h"

#include <QEvent>
#include <QPixmap>

namespace {

constexpr int kElementLFOEQMarkerSize = 5;

} // namespace

// Type 0 shows both bands without resonance and sets the range 46 to 182. Type 1 shows the first
// band with resonance and sets 83 to 251. Another value gives the default rule, which hides the
// controls of both bands and sets no range.
ElementEqRule elementEqRule(int eqType) {
    switch (eqType) {
    case 0:
        return {true, true, false, true, 46, 182};
    case 1:
        return {true, false, true, true, 83, 251};
    default:
        return {};
    }
}

// The index into the table is the band number, so the entries must stay in band order and number
// kBandCount.
const std::array<EqHandleInfo, ElementLFOEQ::kBandCount>& ElementLFOEQ::eqHandleTable() {
    static const std::array<EqHandleInfo, kBandCount> table = {
        EqHandleInfo(QPoint(304, 363), QSize(5, 5), QColor(255, 0, 0), 0),
        EqHandleInfo(QPoint(446, 363), QSize(5, 5), QColor(204, 0, 255), 1),
    };
    return table;
}

// The callbacks name lfoGraph and c2BandEqCurve, which setupUi creates only later in the body.
// That works because they capture the page and read the members when called.
ElementLFOEQ::ElementLFOEQ(MainEditorIEditorExtensions_tollan* owner)
    : CElementEditor_tollan(owner), m_lfoGroup(this, [this](int point) { lfoGraph->setSpotlight(point); }),
      m_eqGroup(
          this, [this](int band) { c2BandEqCurve->setSpotlight(band); },
          [this](int band) { showStateHandle(band); }) {
    setKeepOnReplace(true);
    setupUi(this);

    bandMarker = new CExpress(this);
    bandMarker->setGeometry(0, 0, kElementLFOEQMarkerSize, kElementLFOEQMarkerSize);
    bandMarker->hide();

    using Slider = QAbstractSlider;
    // Connected ahead of widgetShowHide on the same signal: direct connections run in the order
    // they were made, so the curve has its new type before the page sets the range.
    connect(eqType, &Slider::valueChanged, c2BandEqCurve, &C2BandEqCurve_tollan::setTypeParameter);
    for (CRadioButton_tollan* wave : {lfoButton1, lfoButton2, lfoButton3})
        connect(wave, &CRadioButton_tollan::valueChanged, lfoGraph, &CCommonLFO_tollan::changeWave);
    connect(lfoSpeed, &CDial_tollan::memoryAPIValueChange, lfoGraph, &CCommonLFO_tollan::changeInterval);
    connect(eqType, &Slider::valueChanged, this, &ElementLFOEQ::widgetShowHide);
    connect(c2BandEqCurve, &CEqCurve_tollan::mouseOnHandle, this, &ElementLFOEQ::showStateHandle);

    addLFOSpotlightPopupTarget(lfoDelay, 0);
    addLFOSpotlightTarget(textLfoDelay, 0);
    addLFOSpotlightPopupTarget(lfoFadein, 1);
    addLFOSpotlightTarget(textFadein, 1);
    addEQSpotlightPopupTarget(lowFreq, 0);
    addEQSpotlightTarget(textLowFreq, 0);
    addEQSpotlightPopupTarget(lowGain, 0);
    addEQSpotlightTarget(textLowGain, 0);
    addEQSpotlightPopupTarget(resonance, 0);
    addEQSpotlightTarget(textResonance, 0);
    addEQSpotlightPopupTarget(highFreq, 1);
    addEQSpotlightTarget(textHighFreq, 1);
    addEQSpotlightPopupTarget(highGain, 1);
    addEQSpotlightTarget(textHighGain, 1);
}

ElementLFOEQ::~ElementLFOEQ() {
    // Deleting a child takes it out of its parent's list, so the base destructor does not delete
    // the marker a second time.
    delete bandMarker;
    bandMarker = nullptr;
}

void ElementLFOEQ::addLFOSpotlightTarget(QWidget* widget, int point) {
    m_lfoGroup.addTarget(widget, point);
}

void ElementLFOEQ::addLFOSpotlightPopupTarget(CPopupDial* dial, int point) {
    m_lfoGroup.addPopupTarget(dial, point, SLOT(targetLFOPopupOpened(CPopupDial*)),
                              SLOT(targetLFOPopupClosed(CPopupDial*)));
}

void ElementLFOEQ::addEQSpotlightTarget(QWidget* widget, int band) {
    m_eqGroup.addTarget(widget, band);
}

void ElementLFOEQ::addEQSpotlightPopupTarget(CPopupDial* dial, int band) {
    m_eqGroup.addPopupTarget(dial, band, SLOT(targetEQPopupOpened(CPopupDial*)),
                             SLOT(targetEQPopupClosed(CPopupDial*)));
}

bool ElementLFOEQ::eventFilter(QObject* watched, QEvent* event) {
    // The EQ group is asked only about events the LFO group did not take. The answer is not
    // returned, so the base class sees the event in either case.
    if (!m_lfoGroup.watch(watched, event)) m_eqGroup.watch(watched, event);
    return CElementEditor_tollan::eventFilter(watched, event);
}

void ElementLFOEQ::setPartElement(int part, int element) {
    CElementEditor_tollan::setPartElement(part, element);
    widgetShowHide();
}

void ElementLFOEQ::updateVoiceType() {
    CElementEditor_tollan::updateVoiceType();
    widgetShowHide();
}

void ElementLFOEQ::widgetShowHide() {
    CEditorUpdateLock lock(this);
    CElementEditor_tollan::widgetShowHide();
    const ElementEqRule rule = elementEqRule(eqType->value());
    // With EQ type 1 the curve gets 83 to 251, the low and resonance controls show and the high
    // ones hide, and the picture gets the peq caption but not twoband.
    if (rule.customRange) c2BandEqCurve->setCustomMinMax(true, rule.minimum, rule.maximum);
    LFOFrame->setVisible(!voiceTypeFlag());
    const auto show = [](std::initializer_list<QWidget*> widgets, bool shown) {
        for (QWidget* widget : widgets)
            widget->setVisible(shown);
    };
    show({lowFreq, textLowFreq, lowGain, textLowGain}, rule.firstBand);
    show({resonance, textResonance}, rule.resonance);
    show({highFreq, textHighFreq, highGain, textHighGain}, rule.secondBand);
    // The captions are in the picture: one for each set of controls the state shows.
    const unsigned switches = (voiceTypeFlag() ? CaptionSwitch::drum : 0u) | (rule.resonance ? CaptionSwitch::peq : 0u) |
                              (rule.secondBand ? CaptionSwitch::twoband : 0u);
    setBackgroundPicture(captionPicture(CaptionState::page, switches));
}

void ElementLFOEQ::showStateHandle(int band) {
    // A number outside 0 and 1, such as -1, means no band: the marker goes and the table is not
    // indexed.
    if (band < 0 || band >= kBandCount) {
        bandMarker->hide();
        return;
    }
    const EqHandleInfo& record = eqHandleTable()[std::size_t(band)];
    bandMarker->setBackgroundPixmap(record.pixmap);
    record.moveWidget(bandMarker);
    if (!bandMarker->isVisible()) bandMarker->show();
}

void ElementLFOEQ::targetLFOPopupOpened(CPopupDial* pDial) {
    m_lfoGroup.popupOpened(pDial);
}

void ElementLFOEQ::targetLFOPopupClosed(CPopupDial* pDial) {
    m_lfoGroup.popupClosed(pDial);
}

void ElementLFOEQ::targetEQPopupOpened(CPopupDial* pDial) {
    m_eqGroup.popupOpened(pDial);
}

void ElementLFOEQ::targetEQPopupClosed(CPopupDial* pDial) {
    m_eqGroup.popupClosed(pDial);
}
