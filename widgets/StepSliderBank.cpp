/*
 * Draws a row of vertical sliders, one per parameter address, and edits them by mouse, keys, wheel
 * and ready-made patterns. m_values is the working copy: an edit changes it first, then setValue
 * writes it to the parameters, while valueChange reads the parameters back into it.
 * setNamedAddress makes the notifiers and polish makes the rectangles and values; the lists are
 * matched by index alone, so loops over both stop at the shorter one. Changes to what is shown end
 * in markDirty, which leads to repaintScreenPrimitive.
 */
#include "widgets/StepSliderBank.h"

#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"

#include <QDataStream>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <chrono>
#include <cstdlib>

namespace {

// Marks an end of the Shift line as not set. It is compared by value, so it must stay a point that
// is not used as a real line end.
constexpr QPoint kStepBankNoPoint{-1, -1};
constexpr int kStepBankUpdateDelayMs = 10;
// Row i of both saw tables belongs to the count at index i here. Counts must be at least 2,
// because the row formula divides by count - 1.
constexpr int kStepBankCounts[CPluralSliders_tollan::kSawRows] = {2, 3, 4, 6, 8, 12, 16};

// The rising row of a step count: 127 k / (n - 1) rounded half up, 127
// beyond the count.
constexpr std::array<int, CPluralSliders_tollan::kMaxSliders> stepBankSawUpRow(int count) {
    // In integers, count 3 and k 1 give (254 + 2) / 4 = 64, where 127 / 2 is 63.5. The last step,
    // k = count - 1, comes out at exactly 127.
    std::array<int, CPluralSliders_tollan::kMaxSliders> row{};
    for (int k = 0; k < CPluralSliders_tollan::kMaxSliders; ++k)
        row[k] = k < count ? (2 * 127 * k + (count - 1)) / (2 * (count - 1)) : 127;
    return row;
}

// Mirrors the rising row within the count, so both directions share one rounding: count 3 gives
// 127, 64, 0. Entries beyond the count are 0 here, not 127.
constexpr std::array<int, CPluralSliders_tollan::kMaxSliders> stepBankSawDownRow(int count) {
    const auto up = stepBankSawUpRow(count);
    std::array<int, CPluralSliders_tollan::kMaxSliders> row{};
    for (int k = 0; k < CPluralSliders_tollan::kMaxSliders; ++k)
        row[k] = k < count ? up[count - 1 - k] : 0;
    return row;
}

constexpr CPluralSliders_tollan::SawTable stepBankTable(bool up) {
    CPluralSliders_tollan::SawTable table{};
    for (int i = 0; i < CPluralSliders_tollan::kSawRows; ++i)
        table[i] = up ? stepBankSawUpRow(kStepBankCounts[i]) : stepBankSawDownRow(kStepBankCounts[i]);
    return table;
}

constexpr CPluralSliders_tollan::SawTable kStepBankSawUp = stepBankTable(true);
constexpr CPluralSliders_tollan::SawTable kStepBankSawDown = stepBankTable(false);
// These checks stop the build if the rounding or the row order changes. Row 6 is the 16-step row,
// where 127 / 15 = 8.47 becomes 8 and 254 / 15 = 16.9 becomes 17; row 1 is the 3-step row.
static_assert(kStepBankSawUp[6][1] == 8 && kStepBankSawUp[6][2] == 17 && kStepBankSawUp[6][15] == 127);
static_assert(kStepBankSawUp[1][1] == 64 && kStepBankSawDown[1][0] == 127 && kStepBankSawDown[1][2] == 0);

// A rectangle holds x from its left edge to one column past its right edge.
bool stepBankHolds(const QRect& rect, int x) {
    // QRect::right() is left + width - 1, so the extra column is the first one of a rectangle that
    // touches this one. Two neighbours can therefore both hold an x, and the searches below give
    // it to the lower index.
    return rect.left() <= x && x <= rect.right() + 1;
}

// Callers compute in 64 bits and narrow here, so an extreme range or value ends at the int limits
// instead of wrapping.
int stepBankClampToInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

} // namespace

const CPluralSliders_tollan::SawTable& CPluralSliders_tollan::sawUpTable() {
    return kStepBankSawUp;
}

const CPluralSliders_tollan::SawTable& CPluralSliders_tollan::sawDownTable() {
    return kStepBankSawDown;
}

CPluralSliders_tollan::CPluralSliders_tollan(QWidget* parent, const char* name)
    : QWidget(parent),
      m_random(static_cast<std::mt19937::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count())) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt sends moves only while a button is down, and mouseMoveEvent could not
    // show the information for a slider under a hovering pointer.
    setMouseTracking(true);
    // Single shot, so that one start gives one sliderUpdate however many changes came in during
    // the delay.
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(kStepBankUpdateDelayMs);
    connect(&m_updateTimer, &QTimer::timeout, this, &CPluralSliders_tollan::sliderUpdate);
}

// The keys are unregistered while the notifiers still exist; only then are the notifiers deleted.
CPluralSliders_tollan::~CPluralSliders_tollan() {
    disconnectMemAPI();
    deleteNotifiers();
    m_sliderRects.clear();
    m_bandRects.clear();
    m_domainRects.clear();
    m_values.clear();
}

void CPluralSliders_tollan::deleteNotifiers() {
    // The member list is emptied before the objects go, so code that runs during a deletion finds
    // an empty list and no dangling pointers.
    const QList<CSimpleNotifier_tollan*> notifiers = m_notifiers;
    m_notifiers.clear();
    qDeleteAll(notifiers);
}

// ---- Binding ------------------------------------------------------------------------

HRESULT CPluralSliders_tollan::setNamedAddress(const QString& list) {
    // Notifiers of an earlier list would go on signalling: they go.
    deleteNotifiers();
    // Empty parts are kept because the position in the list is the slider number: in "a;;c" the
    // address c must stay with slider 2.
    const QStringList parts = list.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        auto* notifier = new CSimpleNotifier_tollan(this);
        connect(notifier, &CSimpleNotifier_tollan::valueChanged, this,
                qOverload<>(&CPluralSliders_tollan::valueChange));
        notifier->setNamedAddress(part);
        notifier->setAlwaysUpdate(true);
        m_notifiers.append(notifier);
    }
    if (parts.isEmpty())
        return S_OK;
    // The widget's own proxy takes the first address, while the slider values go through the
    // notifiers.
    return TMemProxy_tollan::setNamedAddress(parts.first());
}

void CPluralSliders_tollan::connectMemAPI() {
    if (!memAPI || !memAPIReady())
        return;
    // What is registered is noted in m_registeredKeys, the list that disconnectMemAPI later works
    // from.
    NS_Widgets_tollan::registerNotifierKeys(*this, m_notifiers, m_registeredKeys);
}

void CPluralSliders_tollan::disconnectMemAPI() { NS_Widgets_tollan::unregisterKeys(*this, m_registeredKeys); }

void CPluralSliders_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    // Any operation other than a copy is ignored here; value changes arrive through the notifiers'
    // signal instead.
    if (!memAPIReady() || !memAPI || !NS_Utilities_tollan::mainThreadRunning() || operation != kMemProxyCopy)
        return;
    QDataStream* stream = NS_Widgets_tollan::processStream(rawData);
    if (!stream)
        return;
    for (CSimpleNotifier_tollan* notifier : std::as_const(m_notifiers)) {
        if (!notifier->memAPIReady())
            continue;
        // The value is read from the parameter and not from m_values, so the copy holds what is
        // stored even when the working copy differs.
        const int value =
            memAPI->MAPI_getIndParam(notifier->block, notifier->parameter, notifier->channel, false, nullptr);
        TParamInfoWriter(*notifier, value, stream, -1);
    }
    // The linked records follow the sliders' own in the same stream.
    m_linked.copyRecords(*stream);
}

QList<IMemAPI::TSingleAddress*> CPluralSliders_tollan::getAddressList() {
    QList<IMemAPI::TSingleAddress*> list;
    if (!memAPI || !memAPIReady())
        return list;
    // Reports the slider at the last information point, or an empty list if that point is on no
    // active slider. The pointer still belongs to this widget and dies when setNamedAddress
    // replaces the notifiers.
    const int index = activeIndexAt(m_domainRects, m_infoPoint.x());
    if (index >= 0 && index < m_notifiers.size())
        list.append(m_notifiers.at(index));
    return list;
}

void CPluralSliders_tollan::valueChange(bool singleShot) {
    if (!memAPI)
        return;
    // Reading back is skipped while silenceCounter is set. Otherwise a notification caused by
    // writing one slider could load old values over edits in m_values that setValue has not
    // written yet.
    if (silenceCounter == 0) {
        const qsizetype count = std::min(m_values.size(), m_notifiers.size());
        for (qsizetype i = 0; i < count; ++i) {
            const CSimpleNotifier_tollan* notifier = m_notifiers.at(i);
            if (!notifier->memAPIReady())
                continue;
            const int value =
                memAPI->MAPI_getIndParam(notifier->block, notifier->parameter, notifier->channel, false, nullptr);
            if (m_values.at(i) != value)
                m_values[i] = value;
        }
    }
    // A direct call reports at once. With singleShot the first call starts the timer and later
    // ones join it, so 16 parameters changing within 10 ms give one signal and one redraw.
    if (!singleShot) {
        emit sliderValueChanged(m_values);
        markDirty();
        return;
    }
    if (!m_updatePending) {
        m_updatePending = true;
        m_updateTimer.start();
    }
}

void CPluralSliders_tollan::sliderUpdate() {
    m_updateTimer.stop();
    // Cleared before the signal, so a change made by a receiver can start a new delay.
    m_updatePending = false;
    emit sliderValueChanged(m_values);
    markDirty();
}

void CPluralSliders_tollan::setValue() {
    if (!memAPI)
        return;
    // Keeps this object silent until the function returns, so that valueChange does not reread
    // m_values in the middle of the loop.
    TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
    const unsigned int flags = memAPI->MAPI_dirtyAllFlags(nullptr);
    // All values are written, not just the changed ones, and also those of sliders that
    // sliderStepChange has made inactive.
    const qsizetype count = std::min(m_values.size(), m_notifiers.size());
    for (qsizetype i = 0; i < count; ++i) {
        const CSimpleNotifier_tollan* notifier = m_notifiers.at(i);
        if (notifier->memAPIReady())
            memAPI->MAPI_setIndParam(notifier->block, notifier->parameter, notifier->channel, m_values.at(i), flags,
                                     IMemAPI::EPostAction_Default);
    }
}

// ---- Layout and mapping ----------------------------------------------------------------

void CPluralSliders_tollan::polish() {
    // Rebuilds the layout from the current m_sliderCount and resets the values to 0. After a
    // reduced step count it lays out just that many sliders, and that number becomes the new upper
    // limit for sliderStepChange.
    const int w = m_sliderRect.width();
    const int h = m_sliderRect.height();
    const int sx = m_startSliderPoint.x();
    const int sy = m_startSliderPoint.y();
    const int g = m_sliderInterval;
    const int n = m_sliderCount;
    m_sliderRects.clear();
    m_domainRects.clear();
    m_bandRects.clear();
    m_values.clear();
    for (int i = 0; i < n; ++i) {
        m_sliderRects.append(QRect(sx + i * (w + g), sy, w, h));
        // A domain is the slider plus a margin of sx on both sides, which makes it easier to hit.
        // With w 10, gap 4 and sx 2, slider 1 starts at x 16 and its domain at 14.
        m_domainRects.append(QRect(i * (w + g), sy, w + 2 * sx, h));
        m_values.append(0);
    }
    const int fullHeight = std::max(height(), 1);
    // Bands cut the whole width into margin, slider, gap, slider and so on: slider i is band 2i +
    // 1, and even bands are the spaces. The line code relies on this alternation.
    m_bandRects.append(QRect(0, 0, sx, fullHeight));
    for (int i = 0; i < n; ++i) {
        const QRect& slider = m_sliderRects.at(i);
        m_bandRects.append(QRect(slider.left(), 0, w, fullHeight));
        if (i + 1 < n) {
            m_bandRects.append(QRect(slider.right() + 1, 0, g, fullHeight));
        } else {
            // Everything right of the last slider counts to the last gap.
            const int left = slider.right() + 1;
            m_bandRects.append(QRect(left, 0, std::max(width() - left, 1), fullHeight));
        }
    }
    updateErasePixmap();
}

// The count can be set before or after polish, so it is capped by the rectangles that exist.
int CPluralSliders_tollan::activeSliders() const {
    return static_cast<int>(std::min<qsizetype>(m_sliderCount, m_sliderRects.size()));
}

int CPluralSliders_tollan::getSliderCount(int index) {
    // Any index outside 0 to 5 means 16 steps, which is also the last table entry.
    return index >= 0 && index < kSawRows - 1 ? kStepBankCounts[index] : 16;
}

int CPluralSliders_tollan::arrayNoAcquiredFromSliderCount(int count) {
    // The reverse of getSliderCount. A count not in the table, such as 5, gets the last row, the
    // one for 16 steps.
    for (int i = 0; i < kSawRows - 1; ++i)
        if (kStepBankCounts[i] == count)
            return i;
    return kSawRows - 1;
}

int CPluralSliders_tollan::getDomainPosition(const QList<QRect>& rects, int x) {
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (stepBankHolds(rects.at(i), x))
            return static_cast<int>(i);
    return -1;
}

int CPluralSliders_tollan::activeIndexAt(const QList<QRect>& rects, int x) const {
    // Unlike getDomainPosition, this stops at the active sliders, so one that is laid out but
    // switched off cannot be hit.
    const int limit = std::min<int>(activeSliders(), static_cast<int>(rects.size()));
    for (int i = 0; i < limit; ++i)
        if (stepBankHolds(rects.at(i), x))
            return i;
    return -1;
}

int CPluralSliders_tollan::getNumber(const QPoint& point) const {
    if (m_bandRects.isEmpty())
        return 0;
    // Points outside the widget, as come in during a drag, are pulled to the nearest end: band 0
    // on the left, the last band on the right.
    if (point.x() < 0)
        return 0;
    const int band = getDomainPosition(m_bandRects, point.x());
    return band >= 0 ? band : static_cast<int>(m_bandRects.size()) - 1;
}

bool CPluralSliders_tollan::isSliderReact(const QPoint& first, const QPoint& second, const int* thresholds) const {
    if (!thresholds)
        return false;
    // Tells whether two points are far enough apart to be joined by a line. The distance is in
    // bands, so neighbouring sliders are 2 apart; thresholds holds the limit for two spaces, for
    // two sliders and for one of each, in that order.
    const int a = getNumber(first);
    const int b = getNumber(second);
    const int distance = std::abs(a - b);
    if (isPositionSlider(a) && isPositionSlider(b))
        return distance >= thresholds[1];
    if (!isPositionSlider(a) && !isPositionSlider(b))
        return distance >= thresholds[0];
    return distance >= thresholds[2];
}

int CPluralSliders_tollan::valueFromPosition(int position) const {
    return applyFlipedTransformation(CRangeControl_tollan::valueFromPosition(position, available()));
}

int CPluralSliders_tollan::applyFlipedTransformation(int value) const {
    if (!m_flipValues)
        return value;
    // Mirrors a value for an upside-down scale. In 0..127 the value 0 becomes 127; in a range with
    // both signs 10 becomes -10; in -127..0 the value -127 becomes 127 - 127 = 0.
    const qint64 lo = minValue();
    const qint64 hi = maxValue();
    const qint64 v = value;
    if (hi > 0 && lo >= 0)
        return stepBankClampToInt(lo + hi - v);
    if (hi > 0)
        return stepBankClampToInt(-v);
    return stepBankClampToInt(-v - std::abs(hi - lo));
}

int CPluralSliders_tollan::flipedPosition(int value, int minimum, int maximum) {
    // Gives the y at which the knob image is drawn, one pixel per unit. In 0..127 the highest
    // value is at y 0 and the value 0 at y 127.
    const qint64 v = value;
    if (maximum > 0 && minimum >= 0)
        return stepBankClampToInt(qint64(maximum) - v);
    if (maximum > 0)
        return stepBankClampToInt(-v);
    return stepBankClampToInt(-v - std::abs(qint64(maximum) - minimum));
}

int CPluralSliders_tollan::drawLinePositionFromValue(int value) const {
    // The connecting lines aim at the middle of the knob, hence the half height: with a knob 10
    // high and a range of 0..127, value 127 gives y 5 and value 0 gives y 132. Values outside the
    // range are held at these ends.
    const qint64 half = m_knobSlider.height() / 2;
    const qint64 position = half + (qint64(maxValue()) - value);
    return stepBankClampToInt(std::clamp<qint64>(position, half, half + (qint64(maxValue()) - minValue())));
}

int CPluralSliders_tollan::incDecMouseKeyParam(int value, int delta) const {
    // The sum is made in 64 bits before clamping, so a large step cannot overflow.
    return stepBankClampToInt(std::clamp<qint64>(qint64(value) + delta, minValue(), maxValue()));
}

void CPluralSliders_tollan::setValueFromPoint(int index, const QPoint& point) {
    if (index < 0 || index >= m_values.size())
        return;
    // Half the knob height is taken off so that the middle of the knob, not its top, follows the
    // pointer. This changes just the working copy; the caller has to call setValue.
    m_values[index] = valueFromPosition(point.y() - m_knobSlider.height() / 2);
}

// ---- Editing ----------------------------------------------------------------------------

void CPluralSliders_tollan::moveSlider(const QPoint& point) {
    const int index = activeIndexAt(m_domainRects, point.x());
    if (index >= 0) {
        setValueFromPoint(index, point);
        infoState(point);
    }
    setValue();
}

void CPluralSliders_tollan::arrangesOnLine(const QPoint& first, const QPoint& second) {
    // A vertical line has no slope, and dx would be 0 in the division below.
    if (first.x() == second.x())
        return;
    const int a = getNumber(first);
    const int b = getNumber(second);
    const qint64 dx = qint64(second.x()) - first.x();
    const qint64 dy = qint64(second.y()) - first.y();
    // The bands of both end points are included, and min and max let the line run in either
    // direction.
    for (int band = std::min(a, b); band <= std::max(a, b); ++band) {
        if (!isPositionSlider(band) || band >= m_bandRects.size())
            continue;
        const int index = (band - 1) / 2;
        if (index >= activeSliders())
            continue;
        const QRect& r = m_bandRects.at(band);
        const int cx = (r.left() + r.right() + 1) / 2;
        // Takes the line's height at the slider's centre column, multiplying before dividing to
        // keep precision. From (10, 20) to (50, 100), a centre at x 30 gives 20 + 20 * 80 / 40 =
        // 60.
        const qint64 cy = first.y() + (qint64(cx) - first.x()) * dy / dx;
        setValueFromPoint(index, QPoint(cx, stepBankClampToInt(cy)));
    }
    setValue();
}

void CPluralSliders_tollan::infoState(const QPoint& point) {
    if (activeIndexAt(m_domainRects, point.x()) >= 0) {
        // The point is kept after the information is hidden, so getAddressList goes on answering
        // for the slider last shown.
        m_infoPoint = point;
        showInformation();
    } else {
        hideInformation();
    }
}

// ---- Patterns ---------------------------------------------------------------------------

bool CPluralSliders_tollan::beginPattern() {
    // Has to run before a pattern touches the parameters, so that undo saves the old state. A
    // false result means there is no memAPI, and the patterns return before they use it.
    if (!memAPI)
        return false;
    if (!disabledUI() && isUndoEnable())
        memAPI->MAPI_save4undo(this);
    return true;
}

quint32 CPluralSliders_tollan::random31() {
    // Drops one bit of a 32-bit number, leaving 0 to 2^31 - 1. Divided by 2^31 the result stays
    // below 1, which the scaling in sliderRandom needs.
    return static_cast<quint32>(m_random()) >> 1;
}

void CPluralSliders_tollan::sliderRandom() {
    if (!beginPattern())
        return;
    constexpr double kRange = 2147483648.0; // 2^31
    const qsizetype count = std::min(m_values.size(), m_notifiers.size());
    for (qsizetype i = 0; i < count; ++i) {
        const CSimpleNotifier_tollan* notifier = m_notifiers.at(i);
        if (!notifier->memAPIReady())
            continue;
        const int lo = memAPI->MAPI_getIndParamMin(notifier->block, notifier->parameter, notifier->channel, nullptr);
        const int hi = memAPI->MAPI_getIndParamMax(notifier->block, notifier->parameter, notifier->channel, nullptr);
        // The + 1 makes the maximum reachable. In 0..127 a draw of 2^30 gives 2^30 * 128 / 2^31 =
        // 64, and the largest draw gives 127. Doubles keep hi - lo from overflowing an int.
        const double span = double(hi) - double(lo) + 1.0;
        m_values[i] = stepBankClampToInt(lo + static_cast<qint64>(double(random31()) * span / kRange));
    }
    // Also draws a slope from 0 to 3 in the same way.
    sliderSlopeChange(static_cast<int>(double(random31()) * 4.0 / kRange));
    setValue();
}

void CPluralSliders_tollan::sliderSawup() {
    if (!beginPattern())
        return;
    // The row comes from the step count and holds fixed values from 0 to 127, without asking for
    // the parameters' ranges: 4 steps give 0, 42, 85, 127. Sliders beyond the count get 127.
    const auto& row = kStepBankSawUp[arrayNoAcquiredFromSliderCount(m_sliderCount)];
    for (qsizetype i = 0; i < m_values.size() && i < kMaxSliders; ++i)
        m_values[i] = row[i];
    setValue();
}

void CPluralSliders_tollan::sliderSawdown() {
    if (!beginPattern())
        return;
    // Works like sliderSawup, but sliders beyond the count get 0.
    const auto& row = kStepBankSawDown[arrayNoAcquiredFromSliderCount(m_sliderCount)];
    for (qsizetype i = 0; i < m_values.size() && i < kMaxSliders; ++i)
        m_values[i] = row[i];
    setValue();
}

void CPluralSliders_tollan::sliderEvenOdd(bool even) {
    if (!beginPattern())
        return;
    const qsizetype count = std::min(m_values.size(), m_notifiers.size());
    for (qsizetype i = 0; i < count; ++i) {
        const CSimpleNotifier_tollan* notifier = m_notifiers.at(i);
        if (!notifier->memAPIReady())
            continue;
        // Counting starts at 0, so with even set the first, third and fifth sliders go to their
        // maximum and the others to their minimum.
        const bool high = (i % 2 == 0) == even;
        m_values[i] =
            high ? memAPI->MAPI_getIndParamMax(notifier->block, notifier->parameter, notifier->channel, nullptr)
                 : memAPI->MAPI_getIndParamMin(notifier->block, notifier->parameter, notifier->channel, nullptr);
    }
    setValue();
}

void CPluralSliders_tollan::sliderEvenstep() {
    sliderEvenOdd(true);
}

void CPluralSliders_tollan::sliderOddstep() {
    sliderEvenOdd(false);
}

void CPluralSliders_tollan::sliderAll63() {
    if (!beginPattern())
        return;
    // Uses the maximum that memAPI reports for each parameter, so the result is 63 only where that
    // is the maximum.
    const qsizetype count = std::min(m_values.size(), m_notifiers.size());
    for (qsizetype i = 0; i < count; ++i) {
        const CSimpleNotifier_tollan* notifier = m_notifiers.at(i);
        if (notifier->memAPIReady())
            m_values[i] = memAPI->MAPI_getIndParamMax(notifier->block, notifier->parameter, notifier->channel, nullptr);
    }
    setValue();
}

void CPluralSliders_tollan::sliderAllMinus64() {
    if (!beginPattern())
        return;
    // The counterpart of sliderAll63, with the minimum that memAPI reports for each parameter.
    const qsizetype count = std::min(m_values.size(), m_notifiers.size());
    for (qsizetype i = 0; i < count; ++i) {
        const CSimpleNotifier_tollan* notifier = m_notifiers.at(i);
        if (notifier->memAPIReady())
            m_values[i] = memAPI->MAPI_getIndParamMin(notifier->block, notifier->parameter, notifier->channel, nullptr);
    }
    setValue();
}

void CPluralSliders_tollan::sliderDefault() {
    if (!beginPattern())
        return;
    // A fixed 64 for all sliders; neither the range nor a default of the parameter is looked up.
    for (int& value : m_values)
        value = 64;
    setValue();
}

void CPluralSliders_tollan::sliderStepChange(int index) {
    int count = getSliderCount(index);
    // Never more sliders than were laid out.
    if (!m_sliderRects.isEmpty())
        count = std::min(count, static_cast<int>(m_sliderRects.size()));
    // Just the number of active sliders changes. Rectangles and values stay, so a larger count can
    // bring the others back.
    m_sliderCount = count;
    emit stepChanged(index);
    markDirty();
}

void CPluralSliders_tollan::sliderSlopeChange(int slope) {
    // An unknown slope is stored as kUpandDown, but the signal carries the number as it was passed
    // in.
    m_sliderSlope = slope >= kOff && slope <= kDown ? slope : kUpandDown;
    emit slopeChanged(slope);
    markDirty();
}

void CPluralSliders_tollan::setSliderSlope(SLIDERSLOPE slope) {
    // Sets the slope as sliderSlopeChange does but sends no signal.
    m_sliderSlope = slope >= kOff && slope <= kDown ? slope : kUpandDown;
    markDirty();
}

void CPluralSliders_tollan::setIsDrawAuxiliaryLine(bool draw) {
    m_isDrawAuxiliaryLine = draw;
    markDirty();
}

// ---- Drawing --------------------------------------------------------------------------

void CPluralSliders_tollan::markDirty() {
    // Both calls are needed: the first marks the stored picture as outdated, the second asks Qt
    // for a repaint.
    updateErasePixmap();
    update();
}

void CPluralSliders_tollan::stepDraw(QPainter& painter, const QPoint& a, const QPoint& b) {
    // Holds the height of a as far as b and then jumps, giving a right-angled step.
    painter.drawLine(a, QPoint(b.x(), a.y()));
    painter.drawLine(QPoint(b.x(), a.y()), b);
}

void CPluralSliders_tollan::fromBackToFrontStepDraw(QPainter& painter, const QPoint& a, const QPoint& b) {
    // Draws the step from the last slider back to the first in two pieces: a stub of sx leaving on
    // the right, then the same height coming in from x 0 and stepping at b.
    const int sx = m_startSliderPoint.x();
    painter.drawLine(a, QPoint(a.x() + sx, a.y()));
    painter.drawLine(QPoint(0, a.y()), QPoint(b.x(), a.y()));
    painter.drawLine(QPoint(b.x(), a.y()), b);
}

void CPluralSliders_tollan::fromBackToFrontDraw(QPainter& painter, const QPoint& a, const QPoint& b) {
    const int sx = m_startSliderPoint.x();
    // Both pieces of the sloped wrap-around line meet the edges at the middle height, so they read
    // as one line: from y 20 to y 60 they leave and re-enter at 40.
    const int m = (a.y() + b.y()) / 2;
    painter.drawLine(a, QPoint(a.x() + sx, m));
    painter.drawLine(QPoint(0, m), b);
}

void CPluralSliders_tollan::repaintScreenPrimitive(QPainter& painter) {
    const int w = m_sliderRect.width();
    if (w < 1)
        return;
    const int n = activeSliders();
    const int sx = m_startSliderPoint.x();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Just the part of the background that belongs to the active sliders is drawn, so it shrinks
    // with the step count.
    if (!m_sliderBackImage.isNull())
        painter.drawPixmap(QPoint(0, 0), m_sliderBackImage,
                           QRect(0, 0, (w + 2 * sx) * n, m_sliderBackImage.height()));
    const QPen stepPen(kStepLineColor);
    const QPen wrapPen(kWrapLineColor);
    for (int i = 0; i < n && i < m_values.size(); ++i) {
        if (m_isDrawAuxiliaryLine) {
            // The last slider connects back to the first.
            const int j = i + 1 < n ? i + 1 : 0;
            const QPoint a(m_sliderRects.at(i).right() + 2, drawLinePositionFromValue(m_values.at(i)));
            const QPoint b(m_sliderRects.at(j).left() - 1, drawLinePositionFromValue(m_values.at(j)));
            const bool last = i == n - 1;
            // y grows downwards, so a.y() < b.y() means a falling value. With kUp rises are sloped
            // and falls are steps, with kDown it is the other way round; kOff makes all of them
            // steps and the remaining slope none.
            bool stepped = true;
            switch (m_sliderSlope) {
            case kOff:
                break;
            case kUp:
                stepped = a.y() < b.y();
                break;
            case kDown:
                stepped = a.y() > b.y();
                break;
            default:
                stepped = false;
                break;
            }
            if (!last) {
                painter.setPen(stepPen);
                if (stepped)
                    stepDraw(painter, a, b);
                else
                    painter.drawLine(a, b);
            } else {
                painter.setPen(wrapPen);
                if (stepped)
                    fromBackToFrontStepDraw(painter, a, b);
                else
                    fromBackToFrontDraw(painter, a, b);
            }
        }
        if (!m_sliderImage.isNull())
            painter.drawPixmap(m_sliderRects.at(i).left(),
                               flipedPosition(m_values.at(i), minValue(), maxValue()), m_sliderImage);
    }
    // Shows the line while it is being dragged; the values change when the button is released.
    if (m_lineMode && m_pressed && m_lineStart != kStepBankNoPoint && m_lineEnd != kStepBankNoPoint) {
        painter.setPen(QPen(kShiftLineColor));
        painter.drawLine(m_lineStart, m_lineEnd);
    }
}

void CPluralSliders_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CPluralSliders_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QWidget>(*this, event);
}

// ---- Mouse, keys and wheel ------------------------------------------------------------------

void CPluralSliders_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint() + kMouseOffset;
    m_currentPoint = p;
    m_pressed = true;
    m_lineStart = p;
    // Starts a line and leaves the values alone. The test is for Shift by itself, so Shift with
    // Ctrl acts as a plain press.
    if (event->modifiers() == Qt::ShiftModifier) {
        m_lineMode = true;
        markDirty();
        return;
    }
    m_lineMode = false;
    m_lastPoint = p;
    moveSlider(p);
    markDirty();
}

void CPluralSliders_tollan::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint() + kMouseOffset;
    // Without a drag the move just updates the information display.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        infoState(p);
        return;
    }
    // Pressing Shift in the middle of a drag switches to line mode, which then stays on until
    // keyReleaseEvent or the next press ends it.
    if (event->modifiers() == Qt::ShiftModifier)
        m_lineMode = true;
    m_currentPoint = p;
    if (m_lineMode) {
        // On the first move in line mode the start is set to the current point, so a line begun
        // during a drag does not reach back to where the button went down.
        if (m_lineEnd == kStepBankNoPoint)
            m_lineStart = p;
        m_lineEnd = p;
        infoState(p);
    } else if (isSliderReact(m_lastPoint, p, kMoveReactThresholds.data())) {
        // A fast pointer can jump over sliders between two events; joining the two points sets
        // those in between as well.
        arrangesOnLine(m_lastPoint, p);
    } else {
        moveSlider(p);
    }
    // Also updated in line mode, so that after Shift is released the plain drag goes on from here
    // and not from an old point.
    m_lastPoint = p;
    markDirty();
}

void CPluralSliders_tollan::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint() + kMouseOffset;
    // The line is applied here, and only if its ends are far enough apart. If Shift was released
    // first, line mode is off and nothing is drawn into the values.
    if (m_lineMode && isSliderReact(m_lineStart, p, kLineReactThresholds.data()))
        arrangesOnLine(m_lineStart, p);
    m_pressed = false;
    m_lineStart = kStepBankNoPoint;
    m_lineEnd = kStepBankNoPoint;
    markDirty();
}

void CPluralSliders_tollan::keyPressEvent(QKeyEvent* event) {
    // Keys act on the slider last pressed, dragged or turned with the wheel. The bare slider
    // rectangles are used, so a point in the margin selects none and the key goes to the base
    // class.
    const int index = activeIndexAt(m_sliderRects, m_currentPoint.x());
    if (index < 0 || index >= m_values.size()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int before = m_values.at(index);
    int after = before;
    bool always = false;
    switch (event->key()) {
    case Qt::Key_Home:
        after = minValue();
        // Home and End write even when the value is already at the end; the step keys write only
        // on a change.
        always = true;
        break;
    case Qt::Key_End:
        after = maxValue();
        always = true;
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        after = incDecMouseKeyParam(before, -lineStep());
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        after = incDecMouseKeyParam(before, lineStep());
        break;
    case Qt::Key_PageUp:
        after = incDecMouseKeyParam(before, pageStep());
        break;
    case Qt::Key_PageDown:
        after = incDecMouseKeyParam(before, -pageStep());
        break;
    default:
        // Lets an unhandled key travel on to the parent widget.
        event->ignore();
        return;
    }
    m_values[index] = after;
    if (always || after != before) {
        setValue();
        markDirty();
    }
}

void CPluralSliders_tollan::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Shift) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // Releasing Shift drops the unfinished line without applying it.
    m_lineMode = false;
    m_lineStart = kStepBankNoPoint;
    m_lineEnd = kStepBankNoPoint;
    markDirty();
}

void CPluralSliders_tollan::wheelEvent(QWheelEvent* event) {
    const QPoint p = event->position().toPoint();
    const int index = activeIndexAt(m_sliderRects, p.x());
    if (index >= 0 && index < m_values.size()) {
        const QPoint angle = event->angleDelta();
        const int delta = angle.y() != 0 ? angle.y() : angle.x();
        const int before = m_values.at(index);
        // Qt reports 120 for one notch, so 240 moves the value by 2. The division drops fractions:
        // a smaller turn gives 0 and is not added up.
        const int after = incDecMouseKeyParam(before, delta / 120);
        if (after != before) {
            m_values[index] = after;
            setValue();
            markDirty();
        }
        // Makes this slider the target of the next key press.
        m_currentPoint = p;
    }
    // The base class ignores the event, so the parent gets it too, even after a slider has moved.
    QWidget::wheelEvent(event);
}

void CPluralSliders_tollan::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hideInformation();
}
