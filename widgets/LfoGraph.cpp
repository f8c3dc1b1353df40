/*
 * Draws an LFO wave under a delay and fade envelope whose corners are draggable handles. The slots
 * store wave, phase, play mode, speed and user steps in members and ask for a redraw. Drawing then
 * builds a table of one cycle, rotates it by the phase, spreads it over the width as a polyline
 * and scales that by the handle positions. UpdatePoints has to place the handles before DrawLines
 * runs, since both the envelope lines and the scaling read their pixel positions. The number of
 * handles follows the hold value: at its maximum there is no fade-out handle.
 */
#include "widgets/LfoGraph.h"

#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"

#include <QPainter>
#include <QPen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The two sample-and-hold waves. Not the instrument's data: only their first
// and last entries are known, so the rest is a fixed pseudo-random sequence
// from -252 to 255 that the two tables share in 174 of their 256 entries.
struct LfoRandomTables {
    CCommonLFO_tollan::WaveTable first{};
    CCommonLFO_tollan::WaveTable second{};
};

constexpr int kLfoRandomBegin = 8;
constexpr int kLfoRandomEnd = 252;
constexpr int kLfoRandomMiddle = kLfoRandomEnd - kLfoRandomBegin; // 244
// With 74 of the 244 middle entries differing, 170 are shared; the fixed entries at both ends add
// 4 more, which makes 174.
constexpr int kLfoRandomDiffering = 74;

constexpr SINT32 lfoRandomNext(UINT32& state) {
    state = state * 1664525u + 1013904223u;
    // The low eight bits are shifted out because they repeat soonest in such a generator. The
    // remainder 0 to 507 moves to -252 to 255.
    return static_cast<SINT32>((state >> 8) % 508u) - 252;
}

// Whether middle entry m of the second table differs from the first: 74 of
// the 244 entries, spread evenly.
constexpr bool lfoRandomDiffers(int m) {
    // True where the running share m * 74 / 244 steps to the next whole number. The first time is
    // m = 3, where 296 / 244 gives 1 and 222 / 244 gives 0.
    return (m + 1) * kLfoRandomDiffering / kLfoRandomMiddle != m * kLfoRandomDiffering / kLfoRandomMiddle;
}

constexpr LfoRandomTables makeLfoRandomTables() {
    LfoRandomTables t;
    constexpr SINT32 firstBegin[] = {25, 111, 183, 76, 182, 25, -22, -219};
    constexpr SINT32 secondBegin[] = {-177, 250, -183, 76, -182, 225, -122, -219};
    constexpr SINT32 firstEnd[] = {203, -219, 32, -6};
    constexpr SINT32 secondEnd[] = {203, -219, 132, -156};
    for (int i = 0; i < kLfoRandomBegin; ++i) {
        t.first[i] = firstBegin[i];
        t.second[i] = secondBegin[i];
    }
    for (int i = 0; i < 4; ++i) {
        t.first[kLfoRandomEnd + i] = firstEnd[i];
        t.second[kLfoRandomEnd + i] = secondEnd[i];
    }
    UINT32 firstState = 0x2545F491u;
    UINT32 secondState = 0x9E3779B9u;
    for (int m = 0; m < kLfoRandomMiddle; ++m) {
        const int i = kLfoRandomBegin + m;
        t.first[i] = lfoRandomNext(firstState);
        SINT32 other = lfoRandomNext(secondState);
        // A chance match would raise the number of shared entries, so the value moves on by one,
        // with 255 wrapping to -252 to stay in range.
        if (other == t.first[i]) other = other == 255 ? -252 : other + 1;
        t.second[i] = lfoRandomDiffers(m) ? other : t.first[i];
    }
    // Both extremes of the range occur, in shared entries.
    t.first[108] = t.second[108] = 255;
    t.first[208] = t.second[208] = -252;
    return t;
}

constexpr LfoRandomTables kLfoRandom = makeLfoRandomTables();

constexpr int lfoRandomShared() {
    int shared = 0;
    for (int i = 0; i < CCommonLFO_tollan::kTableSize; ++i)
        shared += kLfoRandom.first[i] == kLfoRandom.second[i];
    return shared;
}

constexpr bool lfoRandomInRange(const CCommonLFO_tollan::WaveTable& table) {
    SINT32 lo = table[0], hi = table[0];
    for (SINT32 v : table) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return lo == -252 && hi == 255;
}

// Index 108 is middle entry 100 and index 208 is middle entry 200. If either were a differing
// entry, overwriting both tables there would change the shared count.
static_assert(!lfoRandomDiffers(100) && !lfoRandomDiffers(200), "the extremes sit in shared entries");
static_assert(lfoRandomShared() == 174, "the random waves share 174 entries");
static_assert(lfoRandomInRange(kLfoRandom.first) && lfoRandomInRange(kLfoRandom.second));

// Phase offsets of the phase parameter's steps 90 to 270 degrees.
constexpr SINT32 kLfoPhaseOffsets[] = {0, 63, 84, 127, 169, 191};
constexpr SINT32 kLfoUserSteps[] = {2, 3, 4, 6, 8, 12};
constexpr int kLfoStageFraction = 4;
constexpr int kLfoStageRise = 20;

} // namespace

CCommonLFO_tollan::CCommonLFO_tollan(QWidget* parent, const char* name) : CGraphEdit_tollan(parent, name) {}

// ---- Tables --------------------------------------------------------------------------

CCommonLFO_tollan::WaveTable CCommonLFO_tollan::builtInTable(int wave) {
    // Values run from -256 to 256 over one cycle. A wave number without a case gives a flat line
    // at 0.
    WaveTable t{};
    if (wave == 10) return kLfoRandom.first;
    if (wave == 11) return kLfoRandom.second;
    for (SINT32 i = 0; i < kTableSize; ++i) {
        SINT32& v = t[static_cast<size_t>(i)];
        switch (wave) {
        case 0:
        case 14:
            // Rises to 256 at entry 64, falls to -256 at 192 and climbs back to -4 at 255, so the
            // next cycle joins on at 0. Wave 14 is its mirror image.
            v = i <= 64 ? 4 * i : i <= 192 ? 512 - 4 * i : 4 * i - 1024;
            if (wave == 14) v = -v;
            break;
        case 1:
            v = i <= 128 ? 2 * i : 512 - 2 * i;
            break;
        case 2:
        case 3:
            // A ramp of 256 entries would end at 255; leaving out the value 45 lets the last entry
            // reach 256.
            v = i < 45 ? i : i + 1;
            if (wave == 3) v = -v;
            break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8: {
            // The number of high entries in the cycle: wave 4 is high for 64 of 256, wave 6 for
            // half.
            constexpr SINT32 duty[] = {64, 85, 128, 170, 192};
            v = i < duty[wave - 4] ? 256 : -256;
            break;
        }
        case 9:
            v = i <= 32 ? 8 * i : i <= 96 ? 256 : i <= 160 ? 1024 - 8 * i : i <= 224 ? -256 : 8 * i - 2048;
            break;
        case 13:
            // Falls to -256 at entry 128, then jumps to 254 at entry 129, which is why
            // getWaveMaxMin gives 254 as this wave's maximum.
            v = i <= 128 ? -2 * i : 512 - 2 * i;
            break;
        default:
            v = 0;
            break;
        }
    }
    return t;
}

CCommonLFO_tollan::WaveTable CCommonLFO_tollan::createUserTable() const {
    WaveTable t{};
    const int n = std::min<int>(m_userSteps, kUserValueCount);
    if (n <= 0) return t;
    // The last step takes what the division leaves over: three steps are 85, 85 and 86 entries
    // long.
    const int length = kTableSize / n;
    for (int s = 0; s < n; ++s) {
        const int start = s * length;
        const int count = s == n - 1 ? kTableSize - start : length;
        const SINT32 level = m_userValues.value(s);
        // The last step leads back to the first, as the cycle repeats.
        const SINT32 next = m_userValues.value(s + 1 < n ? s + 1 : 0);
        // Slope 0 holds each level, 1 ramps only upward, 2 only downward and 3 both ways. Any
        // other slope returns the table still filled with zeros.
        bool ramp = false;
        switch (m_userSlope) {
        case 0:
            ramp = false;
            break;
        case 1:
            ramp = next > level;
            break;
        case 2:
            ramp = next < level;
            break;
        case 3:
            ramp = true;
            break;
        default:
            return t;
        }
        for (int m = 0; m < count; ++m)
            t[static_cast<size_t>(start + m)] = ramp ? level + m * (next - level) / count : level;
    }
    return t;
}

CCommonLFO_tollan::WaveTable CCommonLFO_tollan::selectCreateTable() const {
    // The phase shifts the start: at 63, entry 0 takes source entry 63 and entry 200 takes entry
    // 7. The phase must not be negative, or the remainder could be too.
    const WaveTable source = m_wave == kUserWave ? createUserTable() : builtInTable(m_wave);
    WaveTable rotated{};
    for (int i = 0; i < kTableSize; ++i)
        rotated[static_cast<size_t>(i)] = source[static_cast<size_t>((i + m_phase) % kTableSize)];
    return rotated;
}

CCommonLFO_tollan::WaveTable CCommonLFO_tollan::followUpTable(const WaveTable& table) const {
    WaveTable t{};
    // In play mode 1 the wave runs through once and then stays at a single level, the table's last
    // or first entry. Other modes keep the zeros, which the caller does not draw.
    if (m_playMode == 1) t.fill(isFirstLast() ? table.back() : table.front());
    return t;
}

bool CCommonLFO_tollan::getWaveMaxMin(SINT32& max, SINT32& min) const {
    // The limits must match the values builtInTable produces, because isWaveExtreme compares them
    // for equality.
    switch (m_wave) {
    case 0:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 14:
        max = 256;
        min = -256;
        return true;
    case 1:
    case 2:
        max = 256;
        min = 0;
        return true;
    case 3:
        max = 0;
        min = -256;
        return true;
    case 13:
        max = 254;
        min = -256;
        return true;
    default:
        max = 0;
        min = 0;
        return false;
    }
}

bool CCommonLFO_tollan::isForUserLfoChecker(int i) const {
    if (m_interval >= 20) return false;
    if (m_wave != kUserWave || m_userSlope != 0) return true;
    return (i + 1) % 16 == 0 || i + 1 >= kTableSize;
}

bool CCommonLFO_tollan::isWaveExtreme(SINT32 value) const {
    SINT32 max = 0, min = 0;
    if (!getWaveMaxMin(max, min)) return false;
    return value == max || value == min;
}

// ---- Sampling -------------------------------------------------------------------------

void CCommonLFO_tollan::pointCalculation(QPolygon& line, SINT32 value, int x) const {
    const float c = static_cast<float>(getHeightCenter());
    // Screen y grows downward, so the value is subtracted. With the centre at 40 and a half height
    // of 30, a value of 128 gives 25.5, cut to 25.
    const int r = static_cast<int>(
        c + 0.5f - (static_cast<float>(value) / 256.0f) * static_cast<float>(getGraphYLengthHalf()));
    const QPoint point(x, r);
    if (!line.isEmpty()) {
        const QPoint& last = line.constLast();
        if (last == point) return;
        // When several entries share a column, only its first point and the wave's extremes are
        // kept, so peaks survive at high speed. Random and user waves keep every distinct point.
        if (last.x() == x && !isRandomWave() && m_wave != kUserWave && !isWaveExtreme(value)) return;
    }
    line.append(point);
}

QPolygon CCommonLFO_tollan::createBasicVirtualGraph() const {
    QPolygon line;
    if (m_interval == 0) return line;
    const WaveTable table = selectCreateTable();
    const WaveTable followUp = followUpTable(table);
    const WaveTable* current = &table;
    const int w = width();
    // An unsloped user wave moves one column for every 16 entries, whatever the interval is.
    const bool userSteps = m_wave == kUserWave && m_userSlope == 0 && m_interval < 20;
    int x = 2;
    int s = 0;
    int k = 0;
    // Each round is one pass through the table. The loop ends because s grows, so
    // isEqualSpeedInterval has to come true within a pass; n starts from 0 again in the next one.
    while (x < w) {
        int n = 0;
        for (int i = 0; i < kTableSize; ++i) {
            const int j = i + 1;
            x = s + 2;
            if (x > w) break;
            ++n;
            // A random wave holds one value for a whole pass, and k moves to the next value
            // afterwards.
            const SINT32 value = isRandomWave() ? (*current)[static_cast<size_t>(k % kTableSize)]
                                                : (*current)[static_cast<size_t>(i)];
            pointCalculation(line, value, x);
            if (userSteps && j % 16 == 0) {
                // The next level is added in the same column to give a vertical edge. At the
                // table's end this holds only for play mode 0, since in mode 1 the following pass
                // draws the constant table.
                const bool wrap = j == kTableSize;
                if (m_playMode == 0 || (m_playMode == 1 && !wrap))
                    pointCalculation(line, (*current)[static_cast<size_t>(j % kTableSize)], x);
                ++s;
                n = 0;
            } else if (isEqualSpeedInterval(n)) {
                const SINT32 here = (*current)[static_cast<size_t>(i)];
                const SINT32 next = (*current)[static_cast<size_t>(refNextArrayNo(i))];
                const bool jump = (here == 256 && next == -256) || (here == -256 && next == 256);
                // At a jump of a square wave the column stays put, so the entry after it lands on
                // the same x and the edge is drawn upright.
                if (!(isSQUWave() && (jump || i == kTableSize - 1))) {
                    ++s;
                    n = 0;
                }
            }
        }
        if (isRandomWave()) ++k;
        // Every pass after the first takes its values from the constant table.
        if (m_playMode == 1) current = &followUp;
    }
    return line;
}

QPolygon CCommonLFO_tollan::calculationGraphDraw(const QPolygon& wave) const {
    QPolygon out;
    const int count = static_cast<int>(points.size());
    if (count < 2) return out;
    const bool four = count >= 4 && m_handleCount == k4Handle;
    int xs[4];
    xs[0] = points[0].px;
    xs[1] = points[1].px;
    if (four) {
        xs[2] = points[2].px;
        xs[3] = points[3].px;
    } else {
        // Without a fade-out handle both limits coincide, and points beyond them keep full depth.
        xs[2] = xs[3] = count >= 3 ? points[2].px : width();
    }
    const float c = static_cast<float>(getHeightCenter());
    auto scaled = [c](float factor, int r) {
        // Pulls a point toward the centre line: with the centre at 40, a y of 10 at factor 0.5
        // becomes 25.
        return static_cast<int>(c + factor * (static_cast<float>(r) - c));
    };
    // f counts the columns since the fade-in began, g those left of the fade-out.
    int f = 0;
    int g = xs[3] - xs[2];
    for (int p = 0; p < wave.size(); ++p) {
        const int x = wave[p].x();
        int r = wave[p].y();
        // The counters move only when the column changes, so all points of a vertical edge get the
        // same factor.
        const bool nextHasOtherX = p + 1 < wave.size() && wave[p + 1].x() != x;
        if (x < xs[0]) continue;
        if (x < xs[1]) {
            if (xs[1] != xs[0]) r = scaled(static_cast<float>(f) / static_cast<float>(xs[1] - xs[0]), r);
            if (nextHasOtherX) ++f;
        } else if (x < xs[2]) {
            // hold: the wave at full depth
        } else if (four && xs[3] != xs[2]) {
            r = scaled(static_cast<float>(g) / static_cast<float>(xs[3] - xs[2]), r);
            if (nextHasOtherX) --g;
        }
        out.append(QPoint(x, r));
        // With four handles the wave ends where the fade-out does.
        if (four && p + 1 < wave.size() && wave[p + 1].x() > xs[3]) break;
    }
    return out;
}

// ---- Handles ----------------------------------------------------------------------------

void CCommonLFO_tollan::InitGraph(HANDLEMODE mode) {
    ClearPoints();
    m_handleCount = mode;
    // No more handles than the address list gives notifiers.
    const int count = std::min<int>(static_cast<int>(mode), static_cast<int>(notifiers.size()));
    for (int i = 0; i < count; ++i) {
        GraphPoint point(QString(), QString(), 0, 0);
        point.xProxy = notifiers.at(i);
        AddPoint(point);
    }
    // Connecting comes last, when the points and their notifiers are all in place.
    connectMemAPI();
}

void CCommonLFO_tollan::polish() {
    InitGraph(m_handleCount);
    checkHandleValue();
}

void CCommonLFO_tollan::checkHandleValue() {
    if (m_holdRuleSuspended || (m_handleCount != k3Handle && m_handleCount != k4Handle) || points.size() < 3)
        return;
    // This reference points into the list that InitGraph rebuilds, so it must not be read after
    // either call below.
    const GraphPoint& hold = points[2];
    if (hold.xValue < hold.xMax && points.size() == 3)
        InitGraph(k4Handle);
    else if (hold.xValue == hold.xMax && m_handleCount == k4Handle)
        InitGraph(k3Handle);
}

void CCommonLFO_tollan::process(const Q_UINT8* data, int kind, Q_UINT32 extra) {
    // Only a reset of the three-handle graph needs preparing, and only on the main thread, because
    // the handles are rebuilt. The call then goes on to the base class in every case.
    if (kind == kMemProxyReset && m_handleCount == k3Handle && boundAndReady() &&
        NS_Utilities_tollan::mainThreadRunning()) {
        // The fade-out handle must exist for the reset to reach its time;
        // the hold rule would take it away again before the reset ran.
        m_holdRuleSuspended = true;
        InitGraph(k4Handle);
        m_holdRuleSuspended = false;
    }
    CGraphEdit_tollan::process(data, kind, extra);
}

QList<IMemAPI::TSingleAddress*> CCommonLFO_tollan::getAddressList() {
    QList<IMemAPI::TSingleAddress*> result;
    if (!memAPI || namedAddress().isEmpty() || !memAPIReady()) return result;
    // The handle under the mouse takes precedence over the dragged one; without either, the list
    // stays empty.
    const int index = hoverIndex >= 0 ? hoverIndex : dragIndex;
    if (index < 0 || index >= static_cast<int>(points.size())) return result;
    if (CSimpleNotifier_tollan* notifier = points[static_cast<size_t>(index)].xProxy) result.append(notifier);
    return result;
}

void CCommonLFO_tollan::createValueText(const GraphPoint& point, QString& text) {
    // No text is made unless a handle is being dragged and its parameter has a range to move in.
    if (!memAPI || !point.xProxy || point.xMin == point.xMax || dragIndex == -1) return;
    text = displayText(point.xProxy, point.xKind, point.xValue);
    if (dragIndex == 2 && validDragIndex()) {
        // This is the same condition under which checkHandleValue takes the fade-out handle away.
        const GraphPoint& hold = points[2];
        if (hold.xValue == hold.xMax) text = QStringLiteral("HOLD");
    }
}

void CCommonLFO_tollan::placeLabel(QRect& rect, const GraphPoint& point) const {
    // The label extends from the handle toward the middle of the graph, which keeps it from
    // running out at the nearer side.
    if (point.px > width() / 2)
        rect.moveRight(point.px);
    else
        rect.moveLeft(point.px);
    // Handles on the centre line get their label at the bottom, raised ones at the top.
    if (point.py > graphHeight() / 2 - 1)
        rect.moveBottom(graphHeight() - 5);
    else
        rect.moveTop(5);
}

// ---- Slots -------------------------------------------------------------------------------

void CCommonLFO_tollan::redraw() {
    setErasePixmapDirty(true);
    update();
}

void CCommonLFO_tollan::changeWave(int v) {
    // A two-handle graph offers three waves under its own numbering; other numbers leave the wave
    // as it is.
    if (m_handleCount == k2Handle) {
        if (v == 0)
            m_wave = 13;
        else if (v == 1)
            m_wave = 14;
        else if (v == 2)
            m_wave = 6;
    } else {
        m_wave = v;
    }
    redraw();
}

void CCommonLFO_tollan::changePhase(int index) {
    // Step 3 shifts the wave by 127 entries; step 0 and steps out of range mean no shift.
    m_phase = index >= 1 && index <= 5 ? kLfoPhaseOffsets[index] : 0;
    redraw();
}

void CCommonLFO_tollan::userStep(int index) {
    m_userSteps = index >= 0 && index <= 5 ? kLfoUserSteps[index] : kUserValueCount;
    redraw();
}

void CCommonLFO_tollan::userSlope(int slope) {
    m_userSlope = slope;
    redraw();
}

void CCommonLFO_tollan::changePlaymode(int mode) {
    m_playMode = mode;
    redraw();
}

void CCommonLFO_tollan::userValues(QList<int>& values) {
    // A longer list than the user wave has steps is cut.
    const int count = std::min<int>(static_cast<int>(values.size()), kUserValueCount);
    for (int p = 0; p < count; ++p) {
        const int v = values.at(p);
        // Maps 0 to -256, 62 to -8, 63 to 0 and 127 to 256. Skipping -4 puts 63 exactly on the
        // centre line and lets both ends reach full depth.
        m_userValues[p] = v < 63 ? v * 4 - 256 : v * 4 - 252;
    }
    // Lists arriving within 10 ms share one redraw; graphUpdate clears the flag before it draws,
    // so the next list starts a new timer.
    if (m_updatePending) return;
    m_updatePending = true;
    QTimer::singleShot(10, this, &CCommonLFO_tollan::graphUpdate);
}

void CCommonLFO_tollan::graphUpdate() {
    m_updatePending = false;
    ++m_graphUpdates;
    redraw();
}

void CCommonLFO_tollan::changeInterval(int v) {
    if (static_cast<float>(v) != m_interval) m_interval = static_cast<float>(v);
    redraw();
}

void CCommonLFO_tollan::changeTempoSpeed(int v) {
    // A value outside 5 to 24 is dropped, and the last accepted speed stays in force.
    if (v < 5 || v > 24) return;
    m_tempoSpeed = v;
    changeSpeed(true);
}

void CCommonLFO_tollan::changeSpeed(bool on) {
    // Speed 5 gives an interval of 32, 6 gives 16 and 24 gives 1, by whole-number division.
    if (!on) return;
    // Without an accepted tempo speed there is no divisor: keep the interval.
    if (m_tempoSpeed >= 5 && m_tempoSpeed <= 24)
        m_interval = static_cast<float>(std::max(1, 32 / (m_tempoSpeed - 4)));
    redraw();
}

// ---- Placement and drawing ---------------------------------------------------------------

void CCommonLFO_tollan::UpdatePoints(PointList& list) {
    const int c = graphHeight() / 2;
    // Each stage may take a quarter of the usable width, so four full stages still fit: a width of
    // 206 gives 50 each and puts the last handle at 202.
    const int q = (width() - 6) / kLfoStageFraction;
    const int yOffsets[] = {0, kLfoStageRise, kLfoStageRise, 0};
    int x = 2;
    for (size_t i = 0; i < list.size() && i < 4; ++i) {
        // Positions add up, so moving one handle shifts all those after it.
        x += xValueToPixel(list[i], 0, q);
        list[i].px = x;
        list[i].py = c - yOffsets[i];
    }
}

void CCommonLFO_tollan::DrawLines(QPainter& painter, PointList& list) {
    if (list.empty()) return;
    const int c = graphHeight() / 2;
    const int w = width();
    const bool four = list.size() >= 4 && m_handleCount == k4Handle;
    auto at = [&](size_t i) { return QPoint(list[i].px, list[i].py); };
    if (list.size() >= 2) {
        painter.drawLine(QPoint(2, c), at(0));
        painter.drawLine(at(0), at(1));
        if (four) {
            painter.drawLine(at(1), at(2));
            painter.drawLine(at(2), at(3));
        } else {
            painter.drawLine(at(1), QPoint(w, list[1].py));
        }
        // The lower outline mirrors the raised part of the upper one below the centre line. With
        // no fade-out handle both run on to the right edge.
        const int low = c + kLfoStageRise;
        painter.drawLine(at(0), QPoint(list[1].px, low));
        if (four) {
            painter.drawLine(QPoint(list[1].px, low), QPoint(list[2].px, low));
            painter.drawLine(QPoint(list[2].px, low), at(3));
        } else {
            painter.drawLine(QPoint(list[1].px, low), QPoint(w, low));
        }
    }
    // The scaling reads the handle positions from points and gives no wave when there are fewer
    // than two.
    const QPolygon wave = calculationGraphDraw(createBasicVirtualGraph());
    if (wave.size() < 1) return;
    painter.save();
    painter.setPen(QPen(QColor::fromRgba(kWaveColor), kWavePenWidth));
    painter.drawPolyline(wave);
    painter.restore();
}
