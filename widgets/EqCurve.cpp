/*
 * Draws the equaliser response with its band handles and turns mouse drags into parameter writes.
 * The model holds the values: a drag writes through a band's notifier, the model's notification
 * reaches process, which marks the picture stale, and the next repaint reads the parameters back
 * into the band block before computing the curves. Painting leaves the handle rectangles that the
 * mouse handlers test against, and m_currentBand, set by those handlers, also steers painting,
 * cursors and reset. Graph area and band count have to be set before polish, and polish has to run
 * before polishEx, which reads the band block.
 */
#include "widgets/EqCurve.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"
#include "widgets/WidgetConstants.h"

#include <QDataStream>
#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcEqCurve, "tollan.widgets.eqcurve")

// A single-precision product or quotient truncated toward zero; 0 for what
// is no number, the int limits beyond them.
int truncToInt(double value) {
    if (std::isnan(value))
        return 0;
    // Converting a double outside the int range is undefined in C++, so both limits are tested
    // before the cast. Infinities end here too.
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// toPoint rounds to the nearest pixel before the fixed offset is added. Press, move and release
// all go through here, so their positions compare directly.
QPoint corrected(const QPointF& position) {
    return position.toPoint() + NS_Widgets_tollan::kPositionCorrection;
}

} // namespace

CEqCurve_tollan::CEqCurve_tollan(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Without tracking, move events arrive only while a button is down, and the hover branch of
    // mouseMoveEvent would not run.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // An auto connection runs the slot at once when the signal is emitted in the curve's own
    // thread and queues it otherwise.
    connect(this, &CEqCurve_tollan::requestUpdateRecalc, this, &CEqCurve_tollan::forceUpdateRecalc,
            Qt::AutoConnection);
}

// Works from the recorded keys, not from the notifiers: a notifier may have been deleted already,
// and its key could then no longer be derived.
CEqCurve_tollan::~CEqCurve_tollan() {
    // No notification may reach a curve that is gone.
    if (memAPI)
        for (UINT32 key : std::as_const(m_registeredKeys))
            memAPI->MAPI_unregisterObserver(this, key);
    m_registeredKeys.clear();
    m_notifiers.clear();
}

// The view points at the curve and band members of this same object, and the curve at the vector's
// buffer. That is why the store can't be copied and why the pointers are set again after the swap.
// A count of 0 still allocates one value, but the curve record keeps count 0, so nothing is drawn
// from it.
void CEqCurve_tollan::EqDataStore::reset(UINT32 count, UINT16 freqMin, UINT16 freqMax) {
    // One entry at least, so the first value exists even for an empty graph.
    std::vector<SINT32>(std::max<UINT32>(count, 1), 0).swap(m_values);
    m_curve = SEqCurve{m_values.data(), count, freqMin, freqMax};
    m_bands = SEqBands{};
    m_view = SEqData{&m_curve, &m_bands};
}

// ---- Binding ---------------------------------------------------------------

void CEqCurve_tollan::connectMemAPI() {
    if (!ready())
        return;
    TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
    // The list is rebuilt on each call. It holds QPointers, so a notifier deleted later reads as
    // null and the loops over the list skip it.
    m_notifiers.clear();
    for (CSimpleNotifier_tollan* notifier : getSimpleList())
        m_notifiers.append(notifier);
    for (const QPointer<CSimpleNotifier_tollan>& notifier : std::as_const(m_notifiers)) {
        UINT32 key = 0;
        if (!notifier || !IMemAPI::observerKey(notifier->block, notifier->parameter, notifier->channel, key))
            continue;
        // Only a key whose registration returned S_OK is recorded, and just once even if two
        // notifiers yield the same key.
        if (memAPI->MAPI_registerObserver(this, key, nullptr) == S_OK && !m_registeredKeys.contains(key))
            m_registeredKeys.append(key);
    }
}

// Walks the live notifiers and drops each key from the record as it goes. The key of a notifier
// deleted in the meantime stays recorded, and the destructor unregisters it.
void CEqCurve_tollan::disconnectMemAPI() {
    if (!memAPIReady() || !connected || !memAPI)
        return;
    for (const QPointer<CSimpleNotifier_tollan>& notifier : std::as_const(m_notifiers)) {
        UINT32 key = 0;
        if (!notifier || !IMemAPI::observerKey(notifier->block, notifier->parameter, notifier->channel, key))
            continue;
        memAPI->MAPI_unregisterObserver(this, key);
        m_registeredKeys.removeAll(key);
    }
}

void CEqCurve_tollan::process(const Q_UINT8* operation, int kind, Q_UINT32) {
    if (!ready())
        return;
    // The work below reads the model and touches widget state, so a call from another thread is
    // only posted for this observer and ends here.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    switch (kind) {
    case kMemProxyPaste:
        return;
    case kMemProxyCopy:
        // Writes the current value of each live notifier to the stream, in the order getSimpleList
        // gave them.
        if (operation) {
            QDataStream& stream = *NS_Widgets_tollan::processStream(operation);
            for (const QPointer<CSimpleNotifier_tollan>& notifier : std::as_const(m_notifiers)) {
                if (!notifier)
                    continue;
                const int value =
                    memAPI->MAPI_getIndParam(notifier->block, notifier->parameter, notifier->channel, false, nullptr);
                TParamInfoWriter(*notifier, value, &stream, -1);
            }
        }
        return;
    case kMemProxyReset:
        // With no band under the pointer or held, the reset covers all notifiers; otherwise the
        // concrete curve resets just its current band. With 4 bands, m_currentBand -1 resets
        // everything and 2 resets one band.
        if (m_currentBand < 0 || m_currentBand >= m_bandCount) {
            for (const QPointer<CSimpleNotifier_tollan>& notifier : std::as_const(m_notifiers))
                if (notifier)
                    setDefaultParameter(notifier);
        } else {
            setBandDefaultParameter();
        }
        return;
    default:
        // Merges a burst of notifications: while one update is pending, further ones emit nothing.
        // forceUpdateRecalc clears the flag.
        if (!m_updatePending) {
            m_updatePending = true;
            emit requestUpdateRecalc();
        }
        return;
    }
}

void CEqCurve_tollan::forceUpdateRecalc() {
    // Cleared before the repaint is requested, so a notification arriving from here on can ask for
    // another one.
    m_updatePending = false;
    updateErasePixmap();
    update();
}

// ---- Set-up ----------------------------------------------------------------

void CEqCurve_tollan::setBandCount(int count) {
    // The band block has room for kEqMaxBands entries, and loops elsewhere index it by band, so
    // the count may not exceed that.
    const int kept = std::clamp(count, 0, kEqMaxBands);
    if (kept != count)
        qCWarning(lcEqCurve) << "band count" << count << "kept at" << kept;
    m_bandCount = kept;
}

void CEqCurve_tollan::init(EqDataStore& data, int n) {
    // The sample count is the graph area's width at this moment. Changing the area later doesn't
    // resize the curve record; that takes another init.
    const UINT32 count = static_cast<UINT32>(std::max(0, m_graphArea.width()));
    data.reset(count, kFirstFreqIndex, kLastFreqIndex);
    SEqBands* block = data.view()->bands;
    const int bands = std::clamp(n, 0, kEqMaxBands);
    block->bandCount = static_cast<UINT8>(bands);
    for (int i = 0; i < bands; ++i) {
        SEqBand& band = block->bands[i];
        band.group = static_cast<UINT8>(i);
        // A type other than 0 matters to painting: repaintScreenPrimitive leaves out the handle of
        // a band whose type is 0.
        band.type = 1;
        band.gain = 0;
        band.frequency = 0;
        band.width = 40;
        band.family = 1;
        band.fullResponse = 1;
        band.enabled = 1;
        band.bypass = 0;
    }
}

// Replacing the store frees the old one, so a pointer obtained earlier from eqData() dangles after
// this call.
void CEqCurve_tollan::setEqData(std::unique_ptr<EqDataStore> data) {
    if (data)
        m_mainData = std::move(data);
}

void CEqCurve_tollan::setTempEqData(std::unique_ptr<EqDataStore> data) {
    if (data)
        m_tempData = std::move(data);
}

void CEqCurve_tollan::polish() {
    auto data = std::make_unique<EqDataStore>();
    init(*data, m_bandCount);
    setEqData(std::move(data));
    connectMemAPI();
}

CSimpleNotifier_tollan* CEqCurve_tollan::makeBandNotifier(const QString& address) {
    auto* notifier = new CSimpleNotifier_tollan(this, nullptr);
    connect(notifier, &CSimpleNotifier_tollan::valueChanged, this, &CEqCurve_tollan::memapiChangeEvent);
    notifier->setNamedAddress(address);
    return notifier;
}

// Maps the parameter to hundredths around 64: 64 gives 0, 70 gives 600 and 0 gives -6400. A band
// outside the block, or a call before polish, changes nothing.
void CEqCurve_tollan::storeGain(unsigned char value, EQBand band) {
    if (!eqData() || !eqData()->bands || band < 0 || band >= kEqMaxBands)
        return;
    eqData()->bands->bands[band].gain = static_cast<SINT32>(value) * 100 - 6400;
}

// An empty table leaves the width as it was, since there is no last row to fall back on.
void CEqCurve_tollan::storeWidth(unsigned char value, EQBand band, std::span<const UINT8> widths) {
    if (!eqData() || !eqData()->bands || band < 0 || band >= kEqMaxBands || widths.empty())
        return;
    // A value past the table reads its last row rather than memory beyond it.
    eqData()->bands->bands[band].width = widths[std::min<size_t>(value, widths.size() - 1)];
}

// Needs the main data from polish; without it bandBlockCount is 0 and no handle rectangle is made.
// The second store holds a single band and serves readyDrawEQLine, which computes one band's curve
// at a time.
void CEqCurve_tollan::polishEx() {
    auto data = std::make_unique<EqDataStore>();
    init(*data, 1);
    setTempEqData(std::move(data));
    setLinesColor();
    const int w = m_handleImage.isNull() ? 0 : m_handleImage.width();
    // The handle image is a vertical strip with two rows per band, so the height of one row is the
    // image height over twice the number of handles: 320 pixels for 16 handles give rows of 10.
    const int th = m_handleImage.isNull() || m_nHandleImages <= 0 ? 0 : m_handleImage.height() / (m_nHandleImages * 2);
    QList<QRect> rects;
    for (int band = 0; band < bandBlockCount(); ++band) {
        const int hpos = FreqMemToXPos(frequencyIndex(getFreqParameter(band)));
        const int vpos = GainMemToYPos(getGainParameter(band), band);
        // The rectangle is the handle's size plus 2 pixels on each side. A 12 by 10 handle at
        // (100, 50) gives a rectangle at (92, 43), 16 wide and 14 high.
        rects.append(QRect(hpos - w / 2 - 2, vpos - th / 2 - 2, w + 4, th + 4));
    }
    // setRectArray appends, and the rectangles are looked up by band number, so entry 0 has to be
    // the first one ever added.
    setRectArray(rects);
    setFixedSize(size());
}

void CEqCurve_tollan::setFreq(unsigned char v, EQBand band) {
    if (!eqData() || !eqData()->bands || band < 0 || band >= kEqMaxBands)
        return;
    eqData()->bands->bands[band].frequency = v;
}

int CEqCurve_tollan::bandBlockCount() const {
    if (!eqData() || !eqData()->bands)
        return 0;
    return std::min<int>(eqData()->bands->bandCount, kEqMaxBands);
}

int CEqCurve_tollan::sampleCount() const {
    return eqData() && eqData()->curve ? static_cast<int>(eqData()->curve->count) : 0;
}

// Gates both painting and mouse input. The upper limit is the size of the line buffer in
// drawSamples; a wider graph area shows only the background pixmap.
bool CEqCurve_tollan::samplesDrawable() const {
    const int count = sampleCount();
    return count >= 1 && count <= kMaxSamples;
}

// ---- Model access ------------------------------------------------------------

int CEqCurve_tollan::readParameter(CSimpleNotifier_tollan* notifier) const {
    // 0 also stands for "not ready" and "no notifier", so a caller can't tell these from a
    // parameter whose value is 0.
    if (!ready() || !notifier)
        return 0;
    return memAPI->MAPI_getIndParam(notifier->block, notifier->parameter, notifier->channel, false, nullptr);
}

void CEqCurve_tollan::writeParameter(CSimpleNotifier_tollan* notifier, int value) {
    if (!ready())
        return;
    const unsigned int flags = memAPI->MAPI_dirtyAllFlags(nullptr);
    if (notifier)
        memAPI->MAPI_setIndParam(notifier->block, notifier->parameter, notifier->channel, value, flags,
                                 IMemAPI::EPostAction_Default);
}

int CEqCurve_tollan::getGainParameter(int band) { return readParameter(getGainIndex(band)); }
int CEqCurve_tollan::getFreqParameter(int band) { return readParameter(getFreqIndex(band)); }
int CEqCurve_tollan::getQParameter(int band) { return readParameter(getQIndex(band)); }

int CEqCurve_tollan::getGainDefaultParameter(int band) {
    CSimpleNotifier_tollan* n = getGainIndex(band);
    if (!ready() || !n)
        return 0;
    return memAPI->MAPI_getIndParamDefault(n->block, n->parameter, n->channel, false, nullptr);
}

int CEqCurve_tollan::getGainMaxParameter(int band) {
    CSimpleNotifier_tollan* n = getGainIndex(band);
    return ready() && n ? memAPI->MAPI_getIndParamMax(n->block, n->parameter, n->channel, nullptr) : 0;
}

int CEqCurve_tollan::getGainMinParameter(int band) {
    CSimpleNotifier_tollan* n = getGainIndex(band);
    return ready() && n ? memAPI->MAPI_getIndParamMin(n->block, n->parameter, n->channel, nullptr) : 0;
}

int CEqCurve_tollan::getFreqMaxParameter(int band) {
    CSimpleNotifier_tollan* n = getFreqIndex(band);
    return ready() && n ? memAPI->MAPI_getIndParamMax(n->block, n->parameter, n->channel, nullptr) : 0;
}

int CEqCurve_tollan::getFreqMinParameter(int band) {
    CSimpleNotifier_tollan* n = getFreqIndex(band);
    return ready() && n ? memAPI->MAPI_getIndParamMin(n->block, n->parameter, n->channel, nullptr) : 0;
}

int CEqCurve_tollan::getQMaxParameter(int band) {
    CSimpleNotifier_tollan* n = getQIndex(band);
    return ready() && n ? memAPI->MAPI_getIndParamMax(n->block, n->parameter, n->channel, nullptr) : 0;
}

int CEqCurve_tollan::getQMinParameter(int band) {
    CSimpleNotifier_tollan* n = getQIndex(band);
    return ready() && n ? memAPI->MAPI_getIndParamMin(n->block, n->parameter, n->channel, nullptr) : 0;
}

void CEqCurve_tollan::setGainParameter(int band, int v) { writeParameter(getGainIndex(band), v); }
void CEqCurve_tollan::setFreqParameter(int band, int v) { writeParameter(getFreqIndex(band), v); }
void CEqCurve_tollan::setQParameter(int band, int v) { writeParameter(getQIndex(band), v); }

void CEqCurve_tollan::setDefaultParameter(CSimpleNotifier_tollan* notifier) {
    if (!notifier || !ready())
        return;
    const int value =
        memAPI->MAPI_getIndParamDefault(notifier->block, notifier->parameter, notifier->channel, false, nullptr);
    writeParameter(notifier, value);
}

void CEqCurve_tollan::getBandData(BAND_DATA& data, int band) {
    data.freq = getFreqParameter(band);
    data.maxFreq = getFreqMaxParameter(band);
    data.minFreq = getFreqMinParameter(band);
    data.gain = getGainParameter(band);
    data.maxGain = getGainMaxParameter(band);
    data.minGain = getGainMinParameter(band);
    data.q = getQParameter(band);
    data.maxQ = getQMaxParameter(band);
    data.minQ = getQMinParameter(band);
}

// ---- Mappings ----------------------------------------------------------------

CEqCurve_tollan::Geometry CEqCurve_tollan::geometry() const {
    // QRect::bottom() is top + height - 1, so H is one less than the height. An area with top 10
    // and height 101 gives H = 100 and the centre line C = 10 + 101 / 2 = 60.
    const int top = m_graphArea.top();
    const int H = m_graphArea.bottom() - top;
    return {m_graphArea.left(), H, top + (H + 1) / 2};
}

int CEqCurve_tollan::frequencyIndex(int frequency) const {
    return truncToInt(static_cast<double>(frequency) * m_ratioValue);
}

// Draws the distance from the band's default, so a gain at its default sits on the centre line.
// With H = 100, C = 60 and limits of -20 and 20, a pixel factor of 2.5 puts gain 70 with default
// 64 at 60 - 15 = 45. A distance of 30 would be 75 pixels and is cut to 50, the top of the area.
int CEqCurve_tollan::GainMemToYPos(int gain, int band) {
    const Geometry g = geometry();
    const int d = gain - getGainDefaultParameter(band);
    const int range = m_gainMax - m_gainMin;
    // A range of zero would divide by zero: such a curve draws on the centre line.
    const float f = range != 0 ? static_cast<float>(g.H) / static_cast<float>(range) : 0.0f;
    int a = truncToInt(static_cast<float>(d) * f);
    a = std::max(a, truncToInt(f * static_cast<float>(m_gainMin)));
    a = std::min(a, truncToInt(f * static_cast<float>(m_gainMax)));
    return g.C - a;
}

int CEqCurve_tollan::YPosToGainMem(int pos, int band) {
    const Geometry g = geometry();
    const float s = g.H != 0 ? static_cast<float>(m_gainMax - m_gainMin) / static_cast<float>(g.H) : 0.0f;
    int gain = truncToInt(s * static_cast<float>(g.C - pos));
    gain = std::max(gain, m_gainMin);
    gain = std::min(gain, m_gainMax);
    // The drawn range limits the gain first, then the real range. Both are offsets from the
    // default, so they have to be applied before the default is added.
    gain = std::max(gain, m_realgainMin);
    gain = std::min(gain, m_realgainMax);
    return gain + getGainDefaultParameter(band);
}

// Scales a pixel column to a frequency index. With left 10, 510 samples and indices 0 to 254,
// column 111 is 100 columns in, times 0.5 gives 50. Positions outside the area end at the first or
// last index, and an empty curve gives the first.
int CEqCurve_tollan::XPosToFreqMem(int pos) const {
    const int count = sampleCount();
    if (!eqData() || !eqData()->curve || count <= 0)
        return kFirstFreqIndex;
    const SEqCurve& curve = *eqData()->curve;
    const int first = curve.freqMin;
    const int last = curve.freqMax;
    const float span = static_cast<float>(last - first + 1);
    const int i = truncToInt((span / static_cast<float>(curve.count)) * static_cast<float>(pos - (m_graphArea.left() + 1)));
    return std::min(std::max(i, first), last);
}

// With the same numbers, index 50 lands on column 10 + 100 = 110. This mapping counts from the
// left edge itself, while XPosToFreqMem and the samples start one column further right.
int CEqCurve_tollan::FreqMemToXPos(int freqIndex) const {
    if (!eqData() || !eqData()->curve)
        return m_graphArea.left();
    const SEqCurve& curve = *eqData()->curve;
    const int first = curve.freqMin;
    const int last = curve.freqMax;
    const float s = static_cast<float>(curve.count) / static_cast<float>(last - first + 1);
    int a = truncToInt(static_cast<float>(freqIndex - first) * s);
    a = std::max(a, truncToInt(s * static_cast<float>(first)));
    a = std::min(a, truncToInt(s * static_cast<float>(last)));
    return a + m_graphArea.left();
}

// Remembers the Q and the pointer's height above the centre line at the start of a drag;
// valueFromPoint measures from there.
void CEqCurve_tollan::setValueBase(int qBase, int pos) {
    m_qBase = qBase;
    m_qReference = geometry().C - pos;
}

int CEqCurve_tollan::valueFromPoint(QPoint point) {
    // Two pixels make one step, and moving up raises Q. Starting at Q 10, a pointer 20 pixels
    // higher gives 20. The division truncates toward zero, so a single pixel either way changes
    // nothing.
    const int value = (geometry().C - point.y() - m_qReference) / 2 + m_qBase;
    const int maximum = getQMaxParameter(m_currentBand);
    if (value > maximum)
        return maximum;
    const int minimum = getQMinParameter(m_currentBand);
    return value < minimum ? minimum : value;
}

// The first and the last band refuse a Q drag unless a concrete curve overrides this; isQCursor
// makes the same choice for the cursor, so the two have to be changed together.
bool CEqCurve_tollan::isSetQParameter(QPoint point) {
    if (m_currentBand == 0 || m_currentBand == bandBlockCount() - 1)
        return false;
    setQParameter(m_currentBand, valueFromPoint(point));
    return true;
}

bool CEqCurve_tollan::isQCursor() {
    if (m_currentBand == 0 || m_currentBand == bandBlockCount() - 1) {
        m_cursor = QCursor(Qt::ArrowCursor);
        return false;
    }
    return true;
}

// ---- Painting ------------------------------------------------------------------

void CEqCurve_tollan::drawSamples(const SEqCurve& curve, const QColor& colour, QPainter& painter) {
    const Geometry g = geometry();
    // Samples are in levels, the gain limits in decibels, so the range is scaled to levels. The
    // 64-bit type keeps the product from overflowing.
    const SINT64 range = static_cast<SINT64>(m_gainMax - m_gainMin) * kEqLevelPerDb;
    const float f = range != 0 ? static_cast<float>(g.H) / static_cast<float>(range) : 0.0f;
    // The clip is not taken off again here, so it still applies to the painter when this returns.
    painter.setClipRect(m_graphArea, Qt::ReplaceClip);
    const int count = static_cast<int>(std::min<UINT32>(curve.count, kMaxSamples));
    // One call for the whole curve: a call per segment cost more than the raster work.
    QVarLengthArray<QLine, kMaxSamples> lines;
    for (int u = 0; u < count; ++u) {
        // Sample u sits in column left + 1 + u and is joined to the next sample. The last one has
        // no successor and becomes a line to itself, so even a curve of one sample leaves a point.
        const QPoint a(g.left + 1 + u, g.C - truncToInt(static_cast<float>(curve.values[u]) * f));
        const QPoint b = u < count - 1
                             ? QPoint(g.left + 2 + u, g.C - truncToInt(static_cast<float>(curve.values[u + 1]) * f))
                             : a;
        lines.append(QLine(a, b));
    }
    if (lines.isEmpty())
        return;
    painter.setPen(QPen(colour));
    painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

void CEqCurve_tollan::drawEQLine(SEqData* data, const QColor& colour, QPainter* painter) {
    if (!data || !painter || !data->curve)
        return;
    drawSamples(*data->curve, colour, *painter);
}

void CEqCurve_tollan::readyDrawEQLine(const QList<QColor>& colours, QPainter* painter, int band) {
    if (!painter || !tempEqData() || !tempEqData()->curve || !tempEqData()->bands || !eqData() || !eqData()->bands)
        return;
    if (band < 0 || band >= kEqMaxBands)
        return;
    // init numbers each band's group by its index, but the copy goes into slot 0 of a block with
    // one band, so its group becomes 0 as well. The main block stays untouched.
    SEqBand copy = eqData()->bands->bands[band];
    copy.group = 0;
    tempEqData()->bands->bands[0] = copy;
    computeEqResponse(*tempEqData()->curve, *tempEqData()->bands);
    if (band >= colours.size()) {
        qCWarning(lcEqCurve) << "no colour for band" << band;
        return;
    }
    drawSamples(*tempEqData()->curve, colours.at(band), *painter);
}

void CEqCurve_tollan::drawHandles(QPainter* painter, int band, int hpos, int vpos) {
    if (!painter || band < 0)
        return;
    if (!isDrawHandle(band)) {
        // An empty rectangle contains no point, so bandAt can't pick a handle that isn't shown.
        if (band < m_hitRects.size())
            m_hitRects[band] = QRect();
        return;
    }
    if (m_handleImage.isNull()) {
        painter->drawEllipse(QRect(hpos, vpos, 6, 6));
        return;
    }
    const int rows = m_nHandleImages * 2;
    const int th = m_nHandleImages > 0 ? m_handleImage.height() / rows : 0;
    const int w = m_handleImage.width();
    // The hit rectangle follows the handle at each paint, so hit tests match the last painted
    // position, not a parameter changed since.
    if (band < m_hitRects.size())
        m_hitRects[band] = QRect(hpos - w / 2 - 2, vpos - th / 2 - 2, w + 4, th + 4);
    const bool highlighted = band == m_currentBand || band == m_spotlightBand;
    // Each band has its normal row followed by its highlighted one: band 3 uses row 6, or row 7
    // when it is current or in the spotlight.
    const int row = 2 * band + (highlighted ? 1 : 0);
    if (rows <= 0)
        return;
    const QTransform saved = painter->transform();
    const QPoint target(hpos - 2, vpos - th / 2);
    NS_Utilities_tollan::drawPartialPixmap(*painter, QPoint(0, row), m_handleImage, QSize(1, rows), &target);
    painter->setTransform(saved);
}

// The order matters: the band block is filled from the model first, then come background, curves
// and handles, each over the one before. The concrete curve converts gain and Q through setGain
// and setQ.
void CEqCurve_tollan::repaintScreenPrimitive(QPainter& painter) {
    if (eqData() && eqData()->bands) {
        SEqBands& block = *eqData()->bands;
        if (ready()) {
            for (int i = 0; i < bandBlockCount(); ++i) {
                const int gain = getGainParameter(i);
                const int frequency = getFreqParameter(i);
                const int q = getQParameter(i);
                block.bands[i].frequency = static_cast<UINT16>(frequencyIndex(frequency) & 0xFF);
                setGain(static_cast<unsigned char>(gain & 0xFF), static_cast<EQBand>(i));
                setQ(static_cast<unsigned char>(q & 0xFF), static_cast<EQBand>(i));
                isSetShaParameter(i);
                isSetTypeParameter();
            }
        } else {
            // Clears bandCount as well, so the loops below find no bands and no handle is drawn.
            // init is what sets the count again.
            std::memset(static_cast<void*>(&block), 0, sizeof(block));
        }
    }
    if (!m_pixmap.isNull())
        painter.drawPixmap(0, 0, m_pixmap);
    // Past this check the main data exists and its view is set, which is why the code below uses
    // eqData() without testing it.
    if (!samplesDrawable())
        return;

    const int bands = bandBlockCount();
    if (!isDrawEqLine()) {
        drawBoostLine(painter);
    } else {
        bool heldBack = false;
        for (int i = 0; i < bands; ++i) {
            if (!isDrawHandle(i))
                continue;
            // The dragged band's own curve is left for after the loop, so that it lies over the
            // other bands' curves and takes its colour from the "on" list.
            if (m_dragging && i == m_currentBand) {
                heldBack = true;
                continue;
            }
            readyDrawEQLine(m_offColors, &painter, i);
        }
        if (heldBack && m_currentBand != -1)
            readyDrawEQLine(m_onColors, &painter, m_currentBand);
        // The sum of all bands is computed after the single ones and drawn over them, in the last
        // "on" colour. That list therefore ends with the colour of the total curve.
        computeEqResponse(*eqData()->curve, *eqData()->bands);
        if (!m_onColors.isEmpty())
            drawEQLine(eqData(), m_onColors.last(), &painter);
        else
            qCWarning(lcEqCurve) << "no colour for the total curve";
    }

    // A spotlight set from outside suppresses the signal; otherwise each repaint reports the
    // current band, with -1 for none.
    if (m_spotlightBand < 0)
        emit mouseOnHandle(m_currentBand);

    // Handles are painted from the highest band down, so where two overlap the lower band ends on
    // top, the same one bandAt picks. The dragged or spotlit band goes last: with 4 bands and band
    // 2 dragged, the order is 3, 1, 0, 2.
    QList<int> order;
    int held = -1;
    for (int i = bands - 1; i >= 0; --i) {
        if (eqData()->bands->bands[i].type == 0)
            continue;
        const bool dragged = m_dragging && i == m_currentBand;
        if (held < 0 && (dragged || i == m_spotlightBand)) {
            held = i;
            continue;
        }
        order.append(i);
    }
    if (held >= 0)
        order.append(held);
    for (int band : std::as_const(order)) {
        const int gain = getGainParameter(band);
        const int frequency = getFreqParameter(band);
        drawHandles(&painter, band, FreqMemToXPos(frequencyIndex(frequency)), GainMemToYPos(gain, band));
    }
}

void CEqCurve_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

void CEqCurve_tollan::setSpotlight(int band) {
    if (band == m_spotlightBand)
        return;
    m_spotlightBand = static_cast<SINT16>(band);
    updateErasePixmap();
    update();
}

QSize CEqCurve_tollan::sizeHint() const {
    return m_pixmap.isNull() ? QSize(40, 30) : m_pixmap.size();
}

// ---- Cursors ---------------------------------------------------------------------

void CEqCurve_tollan::mouseCursorKind() {
    // Only prepares m_cursor for the current drag state; the caller has to pass it to setCursor
    // afterwards.
    switch (m_dragState) {
    case CROSS_LR:
        setMouseStatus(m_crossLrCursorPixmap, m_crossLrCursorPixmapCount, CROSS_LR);
        break;
    case CROSS_UPDOWN:
        setMouseStatus(m_crossUpDownCursorPixmap, m_crossUpDownCursorPixmapCount, CROSS_UPDOWN);
        break;
    case UPDOWN:
        if (isQCursor())
            setMouseStatus(m_upDownCursorPixmap, m_upDownCursorPixmapCount, UPDOWN);
        break;
    case CROSS:
        setMouseStatus(m_crossCursorPixmap, m_crossCursorPixmapCount, CROSS);
        break;
    }
}

// The pixmap is a vertical strip of count tiles. With 96 pixels and 3 tiles, index 2 copies the 32
// rows from y = 64, and the hot spot is the tile's middle. Without a pixmap or a count the former
// cursor stays.
void CEqCurve_tollan::setMouseStatus(const QPixmap& pixmap, int count, Drag_State state) {
    if (pixmap.isNull() || count <= 0)
        return;
    const int th = pixmap.height() / count;
    const int r = getCursorPixmapIndex(state);
    const QPixmap tile = pixmap.copy(0, r * th, pixmap.width(), th);
    if (!tile.isNull())
        m_cursor = QCursor(tile, tile.width() / 2, tile.height() / 2);
}

// Chooses the tile that shows where the band can still move. For a drag along one axis, 0 means
// free, 1 at the maximum and 2 at the minimum, with the maximum tested first.
int CEqCurve_tollan::getCursorPixmapIndex(Drag_State state) {
    BAND_DATA d{};
    getBandData(d, m_currentBand);
    switch (state) {
    case CROSS_LR:
        return d.freq == d.maxFreq ? 1 : d.freq == d.minFreq ? 2 : 0;
    case CROSS_UPDOWN:
        return d.gain == d.maxGain ? 1 : d.gain == d.minGain ? 2 : 0;
    case UPDOWN:
        return d.q == d.maxQ ? 1 : d.q == d.minQ ? 2 : 0;
    case CROSS:
        // One bit per open direction: 8 for more gain, 4 for lower and 2 for higher frequency, 1
        // for less gain. A band free on all sides gives 15, one at maximum gain gives 7, so this
        // strip is indexed from 0 to 15.
        return (d.gain != d.maxGain ? 8 : 0) + (d.freq != d.minFreq ? 4 : 0) + (d.freq != d.maxFreq ? 2 : 0) +
               (d.gain != d.minGain ? 1 : 0);
    }
    return 0;
}

// ---- Events ------------------------------------------------------------------------

bool CEqCurve_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QWidget>(*this, event);
}

int CEqCurve_tollan::heldModifiers() const {
    return NS_Utilities_tollan::modifierState();
}

int CEqCurve_tollan::bandAt(const QPoint& pos) const {
    // The rectangles come from polishEx and may be fewer than the bands, so the search stops at
    // the shorter of the two.
    const int bands = std::min<int>(bandBlockCount(), static_cast<int>(m_hitRects.size()));
    for (int band = 0; band < bands; ++band)
        if (m_hitRects.at(band).contains(pos))
            return band;
    return -1;
}

void CEqCurve_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier) || !samplesDrawable())
        return;
    const QPoint pos = corrected(event->position());
    // Set even when the press misses the handles. Moves then count as a drag without a band, so no
    // handle is picked up or highlighted until the button is released.
    m_dragging = true;
    m_pressPos = pos;
    m_currentBand = -1;
    const int band = bandAt(pos);
    if (band < 0)
        return;
    m_currentBand = static_cast<SINT16>(band);
    m_firstMove = true;
    updateErasePixmap();
    update();
    const int gain = getGainParameter(band);
    const int frequency = getFreqParameter(band);
    // Keeps the pointer's distance from the handle's centre, so the handle doesn't jump to the
    // pointer. A press at (113, 43) on a handle at (110, 45) stores (3, -2), which each later move
    // subtracts.
    m_grabOffset = pos - QPoint(FreqMemToXPos(frequencyIndex(frequency)), GainMemToYPos(gain, band));
    const int modifiers = heldModifiers();
    m_shiftHeld = (modifiers & Qt::ShiftModifier) != 0;
    m_altHeld = (modifiers & Qt::AltModifier) != 0;
    // Alt alone fixes the drag as a Q drag at once. For other drags the state is decided at the
    // first move; Shift wins when both keys are held.
    if (m_altHeld && !m_shiftHeld) {
        m_dragState = UPDOWN;
        setValueBase(getQParameter(m_currentBand), pos.y());
    }
    mouseCursorKind();
    setCursor(m_cursor);
}

void CEqCurve_tollan::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = corrected(event->position());
    // Without a button held, a move only looks for the handle under the pointer and updates
    // highlight, cursor and information.
    if (!m_dragging) {
        m_currentBand = static_cast<SINT16>(bandAt(pos));
        updateErasePixmap();
        update();
        if (m_currentBand >= 0) {
            m_cursor.setShape(Qt::PointingHandCursor);
            showInformation();
        } else {
            m_cursor.setShape(Qt::ArrowCursor);
            hideInformation();
        }
        setCursor(m_cursor);
        return;
    }
    if (m_currentBand == -1 || !samplesDrawable()) {
        hideInformation();
        return;
    }
    // The axis is chosen once and kept for the whole drag. With Shift the larger movement since
    // the press wins: 6 across and 2 down gives CROSS_LR, while a tie gives CROSS_UPDOWN.
    if (m_firstMove) {
        if (m_shiftHeld) {
            const int dx = std::abs(pos.x() - m_pressPos.x());
            const int dy = std::abs(pos.y() - m_pressPos.y());
            m_dragState = dx <= dy ? CROSS_UPDOWN : CROSS_LR;
        } else if (!m_altHeld) {
            m_dragState = CROSS;
        }
        m_firstMove = false;
    }
    const int index = XPosToFreqMem(pos.x() - m_grabOffset.x() + 4);
    const int gain = YPosToGainMem(pos.y() - m_grabOffset.y(), m_currentBand);
    // A ratio of zero maps every index to frequency 0 rather than dividing by it.
    int frequency = m_ratioValue != 0.0 ? truncToInt(index / m_ratioValue) : 0;
    if (!ready())
        return;
    const int band = m_currentBand;
    if (band >= 0 && band < bandBlockCount()) {
        if (m_dragState == UPDOWN) {
            isSetQParameter(pos);
        } else if (m_dragState == CROSS_LR || m_dragState == CROSS) {
            const int minimum = getFreqMinParameter(band);
            // The graph may span more than the parameter allows, so the value is held within the
            // model's range before it is written.
            if (frequency < minimum)
                frequency = minimum;
            const int maximum = getFreqMaxParameter(band);
            if (frequency > maximum)
                frequency = maximum;
            setFreqParameter(band, frequency);
        }
        // CROSS takes part in both this branch and the one above, so a free drag writes frequency
        // and gain. No repaint is requested here; that follows from the notification handled in
        // process.
        if (m_dragState == CROSS_UPDOWN || m_dragState == CROSS)
            setGainParameter(band, gain);
    }
    mouseCursorKind();
    setCursor(m_cursor);
}

void CEqCurve_tollan::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = corrected(event->position());
    m_dragging = false;
    // Tests the hit again instead of keeping the dragged band, so the highlight goes on as a plain
    // hover, or ends if the pointer is off the handles.
    m_currentBand = static_cast<SINT16>(bandAt(pos));
    updateErasePixmap();
    update();
    m_grabOffset = QPoint(-100, -100);
    m_pressPos = QPoint(-1, -1);
    // The next press relies on this default: without Alt it leaves the state alone, and its first
    // cursor is chosen from it.
    m_dragState = CROSS;
    m_firstMove = false;
    if (m_currentBand >= 0) {
        m_cursor.setShape(Qt::PointingHandCursor);
        showInformation();
    } else {
        m_cursor.setShape(Qt::ArrowCursor);
        hideInformation();
    }
    setCursor(m_cursor);
}

void CEqCurve_tollan::leaveEvent(QEvent* event) {
    // With the current band dropped, a later reset through process covers all notifiers again, not
    // just the band last hovered.
    if (m_currentBand >= 0 && m_currentBand < m_bandCount) {
        m_currentBand = -1;
        updateErasePixmap();
        update();
    }
    QWidget::leaveEvent(event);
    hideInformation();
    m_cursor.setShape(Qt::ArrowCursor);
    setCursor(m_cursor);
    m_dragging = false;
}
