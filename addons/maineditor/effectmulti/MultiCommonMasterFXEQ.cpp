/*
 * Links the controls of five EQ bands to a highlight on the curve and a small marker on the page.
 * The constructor registers each dial and number with m_spotlight, which gets their events through
 * eventFilter() and the pop-up slots and answers through two callbacks: one lights the curve, the
 * other calls showStateHandle(). Separately, widgetShowHide() keeps the Q controls and the
 * captions in the background picture in step with the shape buttons.
 */
#include "addons/maineditor/effectmulti/MultiCommonMasterFXEQ.h"

#include "addons/maineditor/effectmulti/EffectParamVariants.h"
#include "framework/utilities/Utilities.h"
#include "widgets/Express.h"

#include <QPalette>
#include <QPixmap>

namespace {

constexpr int kMasterFXEQMarkerSize = 5;

} // namespace

// Band n has its marker at x = 189 + 66 * n, so band 3 is at 387; y is 381 for all five.
const std::array<EqHandleInfo, MultiCommonMasterFXEQ::kBandCount>& MultiCommonMasterFXEQ::eqHandleTable() {
    static const std::array<EqHandleInfo, kBandCount> table = {
        EqHandleInfo(QPoint(189, 381), QSize(5, 5), QColor(255, 0, 0), 0),
        EqHandleInfo(QPoint(255, 381), QSize(5, 5), QColor(255, 255, 0), 1),
        EqHandleInfo(QPoint(321, 381), QSize(5, 5), QColor(0, 255, 0), 2),
        EqHandleInfo(QPoint(387, 381), QSize(5, 5), QColor(0, 255, 255), 3),
        EqHandleInfo(QPoint(453, 381), QSize(5, 5), QColor(204, 0, 255), 4),
    };
    return table;
}

// The callbacks use masterEq and bandMarker, which exist only once the constructor body has made
// them, so m_spotlight must not call back before that.
MultiCommonMasterFXEQ::MultiCommonMasterFXEQ(MainEditorIEditorExtensions_tollan* owner)
    : CEditor(owner), m_spotlight(
                          this, [this](int band) { masterEq->setSpotlight(band); },
                          [this](int band) { showStateHandle(band); }) {
    setKeepOnReplace(true);
    setupUi(this);

    // The detail frame's picture fills it in every colour group.
    QPalette framePalette = masterFXBackground->palette();
    const QBrush picture(
        NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/editor/nbqe_bak_efc_detail_mul_com.png")));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        framePalette.setBrush(group, masterFXBackground->backgroundRole(), picture);
    masterFXBackground->setPalette(framePalette);
    // A plain child widget does not paint its palette's background brush unless this is on.
    masterFXBackground->setAutoFillBackground(true);

    masterEffectPanel = new EffectParamMaster(masterFXBackground);

    bandMarker = new CExpress(this);
    bandMarker->setGeometry(0, 0, kMasterFXEQMarkerSize, kMasterFXEQMarkerSize);
    bandMarker->hide();

    // Both buttons of a pair are connected. widgetShowHide() reads the state itself, so a second
    // run for the same change gives the same result.
    for (CRadioButton_tollan* shape : {lowShape1, highShape1, lowShape2, highShape2})
        connect(shape, &QAbstractButton::toggled, this, &MultiCommonMasterFXEQ::widgetShowHide);
    connect(masterEq, &CEqCurve_tollan::mouseOnHandle, this, &MultiCommonMasterFXEQ::showStateHandle);

    // Each row alternates dial and number, and the loop below relies on it: the cast of the even
    // columns to a dial is unchecked. In row 3, i = 4 registers highMidQ as a pop-up target and
    // textHighMidQ as a plain one, both for band 3.
    const std::array<std::array<QWidget*, 6>, kBandCount> bands = {{
        {lowFreq, textLowFreq, lowGain, textLowGain, lowQ, textLowQ},
        {lowMidFreq, textLowMidFreq, lowMidGain, textLowMidGain, lowMidQ, textLowMidQ},
        {midFreq, textMidFreq, midGain, textMidGain, midQ, textMidQ},
        {highMidFreq, textHighMidFreq, highMidGain, textHighMidGain, highMidQ, textHighMidQ},
        {highFreq, textHighFreq, highGain, textHighGain, highQ, textHighQ},
    }};
    for (int band = 0; band < kBandCount; ++band) {
        const auto& row = bands[std::size_t(band)];
        for (std::size_t i = 0; i < row.size(); i += 2) {
            addSpotlightPopupTarget(static_cast<CPopupDial*>(row[i]), band);
            addSpotlightTarget(row[i + 1], band);
        }
    }
}

MultiCommonMasterFXEQ::~MultiCommonMasterFXEQ() {
    // Deleting a child takes it off its parent's list, so the base destructor does not delete it
    // again.
    delete bandMarker;
    bandMarker = nullptr;
}

void MultiCommonMasterFXEQ::setMemAPI(IMemAPI* memory) {
    CEditor::setMemAPI(memory);
    masterEffectPanel->setMemAPI(memAPI());
    widgetShowHide();
}

void MultiCommonMasterFXEQ::widgetShowHide() {
    CEditorUpdateLock lock(this);
    CEditor::widgetShowHide();
    // Bands 1 and 5 have a Q only as peaks (shape 1).
    const bool lowPeak = lowShape1->isChecked();
    lowQ->setVisible(lowPeak);
    textLowQ->setVisible(lowPeak);
    const bool highPeak = highShape1->isChecked();
    highQ->setVisible(highPeak);
    textHighQ->setVisible(highPeak);
    // The Q's captions are in the picture: the one without a shelf's.
    const unsigned shelves = (lowPeak ? 0u : CaptionSwitch::lowShelf) | (highPeak ? 0u : CaptionSwitch::highShelf);
    setBackgroundPicture(captionPicture(CaptionState::page, shelves));
}

// A band outside 0 to 4, such as -1, hides the marker.
void MultiCommonMasterFXEQ::showStateHandle(int band) {
    if (band < 0 || band >= kBandCount) {
        bandMarker->hide();
        return;
    }
    EqHandleInfo record;
    // Looked up by the band field and not by index, so the order of the table does not matter. If
    // no entry matched, record would keep its default band, which the range check after the loop
    // tests.
    for (const EqHandleInfo& entry : eqHandleTable())
        if (entry.band == band) {
            record = entry;
            break;
        }
    if (record.band < 0 || record.band >= kBandCount) return;
    bandMarker->setBackgroundPixmap(record.pixmap);
    record.moveWidget(bandMarker);
    if (!bandMarker->isVisible()) bandMarker->show();
}

void MultiCommonMasterFXEQ::addSpotlightTarget(QWidget* control, int band) {
    m_spotlight.addTarget(control, band);
}

void MultiCommonMasterFXEQ::addSpotlightPopupTarget(CPopupDial* dial, int band) {
    // The slots are named as text, so their spelling here has to match the declarations in the
    // header; a mismatch shows up at run time, not in the build.
    m_spotlight.addPopupTarget(dial, band, SLOT(targetPopupOpened(CPopupDial*)), SLOT(targetPopupClosed(CPopupDial*)));
}

void MultiCommonMasterFXEQ::updateSpotlight() {
    m_spotlight.updateSpotlight();
}

void MultiCommonMasterFXEQ::targetPopupOpened(CPopupDial* pDial) {
    m_spotlight.popupOpened(pDial);
}

void MultiCommonMasterFXEQ::targetPopupClosed(CPopupDial* pDial) {
    m_spotlight.popupClosed(pDial);
}

bool MultiCommonMasterFXEQ::eventFilter(QObject* watched, QEvent* event) {
    // The spotlight only watches: its call decides nothing about the event, and the base class
    // says whether it is swallowed.
    m_spotlight.watch(watched, event);
    return CEditor::eventFilter(watched, event);
}
