/*
 * Connects the bands of an EQ graph to their stored parameters and decides when a band's Q can be
 * changed. setNamedAddress splits one address list into a set of notifiers per band, and the index
 * getters look them up there for dragging, address lists and resets. The setters go the other way
 * and put parameter values into the band records of the base class. The shape value links the two:
 * while it is 0 on an end band, Q is left out of dragging and of the address list.
 */
#include "widgets/MasterEqCurve.h"

#include "framework/memapi/SimpleNotifier.h"
#include "widgets/ErasePixmap.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int kMasterEqShapeBandLow = 0;
constexpr int kMasterEqShapeBandHigh = 4;

} // namespace

CMasterEqCurve_tollan::CMasterEqCurve_tollan(QWidget* parent, const char* name) : CEqCurve_tollan(parent, name) {}

// The notifiers are also children of the widget. Deleting one takes it out of the parent's list,
// so the base destructor does not delete it again.
CMasterEqCurve_tollan::~CMasterEqCurve_tollan() {
    for (EqBandNotifiers& band : m_bands) {
        delete band.frequency;
        delete band.gain;
        delete band.q;
        delete band.shape;
    }
    m_bands.clear();
}

// Entries come in fours: gain, frequency, Q, shape. Empty entries are kept because they hold the
// place of a parameter the band lacks: "g1;f1;q1;s1;g2;f2;;" gives two bands, the second with null
// Q and shape. A band joins the list only with its fourth entry, so an empty name yields no bands.
HRESULT CMasterEqCurve_tollan::setNamedAddress(const QString& name) {
    // The notifiers of an earlier list stay children of the widget until it goes.
    m_bands.clear();
    const QStringList parts = name.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    EqBandNotifiers building;
    for (int i = 0; i < parts.size(); ++i) {
        CSimpleNotifier_tollan* notifier = nullptr;
        if (!parts.at(i).isEmpty())
            notifier = makeBandNotifier(parts.at(i));
        switch (i % 4) {
        case 0:
            building.gain = notifier;
            break;
        case 1:
            building.frequency = notifier;
            break;
        case 2:
            building.q = notifier;
            break;
        default:
            building.shape = notifier;
            m_bands.append(building);
            building = EqBandNotifiers{};
            break;
        }
    }
    // The base receives the first entry alone, which is the gain address of band 0.
    return CEqCurve_tollan::setNamedAddress(parts.value(0));
}

void CMasterEqCurve_tollan::polish() {
    CEqCurve_tollan::polish();
    polishEx();
}

CSimpleNotifier_tollan* CMasterEqCurve_tollan::getGainIndex(int band) {
    return bandNotifier(m_bands, band, &EqBandNotifiers::gain);
}

CSimpleNotifier_tollan* CMasterEqCurve_tollan::getFreqIndex(int band) {
    return bandNotifier(m_bands, band, &EqBandNotifiers::frequency);
}

CSimpleNotifier_tollan* CMasterEqCurve_tollan::getQIndex(int band) {
    return bandNotifier(m_bands, band, &EqBandNotifiers::q);
}

// Bands between the two ends answer null even if the address list binds a shape for them.
CSimpleNotifier_tollan* CMasterEqCurve_tollan::getShaIndex(int band) {
    if (band != kMasterEqShapeBandLow && band != kMasterEqShapeBandHigh)
        return nullptr;
    return bandNotifier(m_bands, band, &EqBandNotifiers::shape);
}

// An unbound shape or an API that is not ready reads as 0, the same value that locks Q on an end
// band.
int CMasterEqCurve_tollan::getShaParameter(int band) {
    CSimpleNotifier_tollan* n = getShaIndex(band);
    if (!n || !memAPI || !memAPIReady())
        return 0;
    return memAPI->MAPI_getIndParam(n->block, n->parameter, n->channel, false, nullptr);
}

// Null bindings are skipped, so a position in this list does not tell the band or the kind of
// parameter.
QList<CSimpleNotifier_tollan*> CMasterEqCurve_tollan::getSimpleList() {
    QList<CSimpleNotifier_tollan*> list;
    for (const EqBandNotifiers& band : std::as_const(m_bands))
        for (CSimpleNotifier_tollan* n : {band.gain, band.frequency, band.q, band.shape})
            if (n)
                list.append(n);
    return list;
}

void CMasterEqCurve_tollan::setGain(unsigned char value, EQBand band) {
    storeGain(value, band);
}

void CMasterEqCurve_tollan::setQ(unsigned char value, EQBand band) {
    storeWidth(value, band, eqMasterQWidthTable);
}

// Shape 1 gives type 1 at both ends, while shape 0 gives type 5 on band 0 and type 4 on band 4.
// Larger values and the middle bands change nothing.
void CMasterEqCurve_tollan::setShape(unsigned char shape, EQBand band) {
    if (!eqData() || !eqData()->bands || shape > 1)
        return;
    SEqBand& record = eqData()->bands->bands[band];
    if (band == kMasterEqShapeBandLow)
        record.type = shape == 1 ? 1 : 5;
    else if (band == kMasterEqShapeBandHigh)
        record.type = shape == 1 ? 1 : 4;
}

// With no bands the last index is -1, which makes -1 an end band, so callers test for a negative
// band themselves.
bool CMasterEqCurve_tollan::endBand(int band) const {
    return band == 0 || band == bandCount() - 1;
}

// True means that the band has a shape to refresh, even if setShape ignored the value it read.
bool CMasterEqCurve_tollan::isSetShaParameter(int band) {
    if (!eqData() || !eqData()->bands || !endBand(band) || band < 0 || band >= kEqMaxBands)
        return false;
    setShape(static_cast<unsigned char>(getShaParameter(band) & 0xFF), static_cast<EQBand>(band));
    return true;
}

bool CMasterEqCurve_tollan::isQCursor() {
    if (!eqData())
        return true;
    const int band = currentBand();
    if (band < 0 || !endBand(band) || getShaParameter(band) != 0)
        return true;
    // The base shows the arrow for an end band.
    return CEqCurve_tollan::isQCursor();
}

// The same test as in isQCursor, so the pointer and the drag agree on which bands have an
// adjustable Q.
bool CMasterEqCurve_tollan::isSetQParameter(QPoint point) {
    const int band = currentBand();
    if (band < 0 || (endBand(band) && getShaParameter(band) == 0))
        return false;
    setQParameter(band, valueFromPoint(point));
    return true;
}

// The parameters a drag of the current band can change. Band 0 with shape 0 gives frequency and
// gain, with shape 1 also Q.
QList<IMemAPI::TSingleAddress*> CMasterEqCurve_tollan::getAddressList() {
    const int band = currentBand();
    if (!memAPI || !connected || !memAPIReady() || band < 0 || bandCount() == 0)
        return {};
    QList<IMemAPI::TSingleAddress*> list;
    if (CSimpleNotifier_tollan* n = getFreqIndex(band))
        list.append(n);
    if (CSimpleNotifier_tollan* n = getGainIndex(band))
        list.append(n);
    if (CSimpleNotifier_tollan* n = getQIndex(band)) {
        const bool shaped = band == kMasterEqShapeBandLow || band == kMasterEqShapeBandHigh;
        if (!shaped || getShaParameter(band) != 0)
            list.append(n);
    }
    return list;
}

// The shape is reset too, but getShaIndex supplies it only for bands 0 and 4.
void CMasterEqCurve_tollan::setBandDefaultParameter() {
    const int band = currentBand();
    if (band < 0 || band >= 5)
        return;
    for (CSimpleNotifier_tollan* n : {getGainIndex(band), getFreqIndex(band), getQIndex(band), getShaIndex(band)})
        if (n)
            setDefaultParameter(n);
}

void CMasterEqCurve_tollan::setLinesColor() {
    setOnColorList({QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0), QColor(0, 255, 255),
                    QColor(204, 0, 255), QColor(255, 255, 255)});
    setOffColorList({QColor(120, 8, 10), QColor(107, 110, 10), QColor(5, 110, 11), QColor(5, 110, 113),
                     QColor(107, 7, 137)});
}

void CMasterEqCurve_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CMasterEqCurve_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<CEqCurve_tollan, QWidget>(*this, event);
}
