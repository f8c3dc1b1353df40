/*
 * Binds the two- and three-band EQ graphs to their parameters and decides what each band shows and
 * lets the user change. setNamedAddress turns one address list into notifiers, and the index
 * getters and getAddressList hand them out by band. In the two-band graph m_eqType steers the
 * rest: which bands are enabled, whether a curve or a boost line is drawn, which handles appear
 * and whether the Q can be set. Changing that type only stores it and marks the cached picture;
 * the band data follows when isSetTypeParameter runs.
 */
#include "widgets/BandEqCurve.h"

#include "framework/memapi/SimpleNotifier.h"
#include "widgets/ErasePixmap.h"

#include <QEvent>
#include <QPainter>

// ---- Shared part ----------------------------------------------------------------

CBandEqCurveBase_tollan::CBandEqCurveBase_tollan(QWidget* parent, const char* name)
    : CEqCurve_tollan(parent, name) {}

CBandEqCurveBase_tollan::~CBandEqCurveBase_tollan() { destroyNotifiers(); }

// Deletes the notifiers of the current list only. Deleting a child takes it off its parent, so the
// widget does not delete it a second time, and the emptied members leave nothing dangling.
void CBandEqCurveBase_tollan::destroyNotifiers() {
    delete m_qNotifier;
    m_qNotifier = nullptr;
    for (EqFreqGainNotifiers& band : m_bands) {
        delete band.frequency;
        delete band.gain;
    }
    m_bands.clear();
}

// The list reads Q, then frequency and gain for each band: "q;f0;g0;f1;g1" gives the Q notifier
// and two bands, and three bands take seven parts.
HRESULT CBandEqCurveBase_tollan::setNamedAddress(const QString& name) {
    // The notifiers of an earlier list stay children of the widget until it goes.
    m_bands.clear();
    m_qNotifier = nullptr;
    // Empty parts are kept because a part's role follows from its position; dropping one would
    // turn every later frequency into a gain and the reverse.
    const QStringList parts = name.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    EqFreqGainNotifiers building;
    for (int i = 0; i < parts.size(); ++i) {
        CSimpleNotifier_tollan* notifier = makeBandNotifier(parts.at(i));
        if (i == 0) {
            m_qNotifier = notifier;
        } else if (i % 2 == 1) {
            building.frequency = notifier;
        } else {
            building.gain = notifier;
            // A band is complete once its gain arrives, so a frequency at the end of the list
            // without a gain adds no band.
            m_bands.append(building);
            building = EqFreqGainNotifiers{};
        }
    }
    // The widget's own address is the first part, the Q.
    return CEqCurve_tollan::setNamedAddress(parts.value(0));
}

CSimpleNotifier_tollan* CBandEqCurveBase_tollan::getGainIndex(int band) {
    return bandNotifier(m_bands, band, &EqFreqGainNotifiers::gain);
}

CSimpleNotifier_tollan* CBandEqCurveBase_tollan::getFreqIndex(int band) {
    return bandNotifier(m_bands, band, &EqFreqGainNotifiers::frequency);
}

// The order is that of the address list, Q first, with null entries left out, so a position in
// this list does not tell the band.
QList<CSimpleNotifier_tollan*> CBandEqCurveBase_tollan::getSimpleList() {
    QList<CSimpleNotifier_tollan*> list;
    if (m_qNotifier)
        list.append(m_qNotifier);
    for (const EqFreqGainNotifiers& band : std::as_const(m_bands))
        for (CSimpleNotifier_tollan* n : {band.frequency, band.gain})
            if (n)
                list.append(n);
    return list;
}

void CBandEqCurveBase_tollan::setGain(unsigned char value, EQBand band) {
    storeGain(value, band);
}

// The table turns the parameter into a width index: 0 gives 17 and 31 gives 40.
void CBandEqCurveBase_tollan::setQ(unsigned char value, EQBand band) {
    storeWidth(value, band, eqPartQWidthTable);
}

// The pointer is tested first because the later tests are only meaningful with a memory behind
// them.
bool CBandEqCurveBase_tollan::addressListReady() const {
    return memAPI && connected && memAPIReady() && currentBand() >= 0 && bandCount() != 0;
}

void CBandEqCurveBase_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CBandEqCurveBase_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<CEqCurve_tollan, QWidget>(*this, event);
}

// ---- Three bands ----------------------------------------------------------------

C3BandEqCurve_tollan::C3BandEqCurve_tollan(QWidget* parent, const char* name)
    : CBandEqCurveBase_tollan(parent, name) {}

void C3BandEqCurve_tollan::polish() {
    CEqCurve_tollan::polish();
    // The outer bands become the low and the high shelf; the middle band keeps the type it already
    // has.
    if (SEqData* data = eqData()) {
        data->bands->bands[0].type = 5;
        data->bands->bands[2].type = 4;
    }
    polishEx();
}

// Only the middle band has a Q. The null for the shelves is what lets setBandDefaultParameter use
// one loop for all three.
CSimpleNotifier_tollan* C3BandEqCurve_tollan::getQIndex(int band) {
    return band == 1 ? qNotifier() : nullptr;
}

void C3BandEqCurve_tollan::setBandDefaultParameter() {
    const int band = currentBand();
    if (band < 0 || band >= 3)
        return;
    for (CSimpleNotifier_tollan* n : {getGainIndex(band), getFreqIndex(band), getQIndex(band)})
        if (n)
            setDefaultParameter(n);
}

QList<IMemAPI::TSingleAddress*> C3BandEqCurve_tollan::getAddressList() {
    if (!addressListReady())
        return {};
    const int band = currentBand();
    QList<IMemAPI::TSingleAddress*> list;
    CSimpleNotifier_tollan* frequency = getFreqIndex(band);
    CSimpleNotifier_tollan* gain = getGainIndex(band);
    // Frequency and gain are added together or not at all; the two-band graph adds each on its
    // own.
    if (frequency && gain)
        list << frequency << gain;
    if (band == 1 && qNotifier())
        list.append(qNotifier());
    return list;
}

void C3BandEqCurve_tollan::setLinesColor() {
    // One colour per band, then white as an extra entry in the on list.
    setOnColorList({QColor(255, 0, 0), QColor(0, 255, 0), QColor(204, 0, 255), QColor(255, 255, 255)});
    setOffColorList({QColor(120, 8, 10), QColor(5, 110, 11), QColor(107, 7, 137)});
}

// ---- Two bands ------------------------------------------------------------------

C2BandEqCurve_tollan::C2BandEqCurve_tollan(QWidget* parent, const char* name)
    : CBandEqCurveBase_tollan(parent, name) {}

void C2BandEqCurve_tollan::polish() {
    CEqCurve_tollan::polish();
    if (SEqData* data = eqData()) {
        data->bands->bands[0].type = 5;
        data->bands->bands[1].type = 4;
    }
    polishEx();
}

// Both bands answer with the same notifier, since the graph has a single Q.
CSimpleNotifier_tollan* C2BandEqCurve_tollan::getQIndex(int) {
    return qNotifier();
}

void C2BandEqCurve_tollan::setTypeParameter(int type) {
    m_eqType = type;
    // Without the mark, the repaint would show the cached picture of the former type.
    updateErasePixmap();
    update();
}

void C2BandEqCurve_tollan::setType(unsigned char type) {
    if (!eqData() || !eqData()->bands)
        return;
    SEqBand* bands = eqData()->bands->bands;
    // Both bands go off first, so a type other than 0 or 1 leaves them off and the curve flat.
    // Type 0 turns on both shelves, type 1 only band 0, as a peak.
    bands[0].enabled = 0;
    bands[1].enabled = 0;
    if (type == 0) {
        bands[0].type = 5;
        bands[0].enabled = 1;
        bands[1].type = 4;
        bands[1].enabled = 1;
    } else if (type == 1) {
        bands[0].type = 1;
        bands[0].enabled = 1;
    }
}

bool C2BandEqCurve_tollan::isSetTypeParameter() {
    // Types past one byte leave both bands off, as every type above 1 does.
    setType(m_eqType >= 0 && m_eqType <= 1 ? static_cast<unsigned char>(m_eqType) : 2);
    return true;
}

bool C2BandEqCurve_tollan::isDrawEqLine() {
    return m_eqType == 0 || m_eqType == 1 || m_eqType == 5;
}

void C2BandEqCurve_tollan::drawBoostLine(QPainter& painter) {
    if (m_eqType < 2 || m_eqType > 4)
        return;
    // The line sits above the default gain in steps of 16: with a default of 64, types 2, 3 and 4
    // give 80, 96 and 112.
    const int level = getGainDefaultParameter(0) + 16 * (m_eqType - 1);
    if (level < 1 || onColors().isEmpty())
        return;
    // The last on colour is the white entry that setLinesColor puts after the band colours.
    painter.setPen(onColors().last());
    const int y = GainMemToYPos(level, 0);
    const int left = graphArea().left() + 1;
    painter.drawLine(left, y, left + sampleCount(), y);
}

bool C2BandEqCurve_tollan::isDrawHandle(int band) {
    if (!eqData() || !eqData()->bands || band < 0 || band >= eqData()->bands->bandCount)
        return false;
    if (m_eqType == 0)
        return true;
    if (m_eqType == 1)
        return band != eqData()->bands->bandCount - 1;
    return false;
}

// Only the peak's band asks for the Q cursor. In the other cases the base still runs, but its
// answer is not passed on.
bool C2BandEqCurve_tollan::isQCursor() {
    if (currentBand() == 0 && m_eqType == 1)
        return true;
    CEqCurve_tollan::isQCursor();
    return false;
}

// Returns true when the point was used as a Q value, which happens only for band 0 in the one-peak
// type.
bool C2BandEqCurve_tollan::isSetQParameter(QPoint point) {
    if (currentBand() != 0 || m_eqType != 1)
        return false;
    setQParameter(0, valueFromPoint(point));
    return true;
}

int C2BandEqCurve_tollan::getFreqMinParameter(int band) {
    if (m_customRange && band == 0)
        return m_customMin;
    return CEqCurve_tollan::getFreqMinParameter(band);
}

int C2BandEqCurve_tollan::getFreqMaxParameter(int band) {
    if (m_customRange && band == 0)
        return m_customMax;
    return CEqCurve_tollan::getFreqMaxParameter(band);
}

// The range replaces the limits of band 0 alone. Switching it off zeroes both values, and the
// getters then go back to the base without reading them.
void C2BandEqCurve_tollan::setCustomMinMax(bool on, int minimum, int maximum) {
    m_customRange = on;
    m_customMin = on ? minimum : 0;
    m_customMax = on ? maximum : 0;
}

void C2BandEqCurve_tollan::setBandDefaultParameter() {
    const int band = currentBand();
    if (band < 0 || band >= 2)
        return;
    for (CSimpleNotifier_tollan* n : {getGainIndex(band), getFreqIndex(band), qNotifier()})
        if (n)
            setDefaultParameter(n);
}

QList<IMemAPI::TSingleAddress*> C2BandEqCurve_tollan::getAddressList() {
    // The boost and flat types have nothing to edit, so they offer no address even with a band
    // selected.
    if (!addressListReady() || m_eqType > 1)
        return {};
    const int band = currentBand();
    QList<IMemAPI::TSingleAddress*> list;
    if (CSimpleNotifier_tollan* n = getFreqIndex(band))
        list.append(n);
    if (CSimpleNotifier_tollan* n = getGainIndex(band))
        list.append(n);
    // Q joins the list only for the peak; the shelves offer frequency and gain.
    if (m_eqType == 1 && qNotifier())
        list.append(qNotifier());
    return list;
}

void C2BandEqCurve_tollan::setLinesColor() {
    setOnColorList({QColor(255, 0, 0), QColor(204, 0, 255), QColor(255, 255, 255)});
    setOffColorList({QColor(120, 8, 10), QColor(107, 7, 137)});
}
