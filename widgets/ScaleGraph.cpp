/*
 * Builds break points from pairs of bound addresses and draws them as one connected line.
 * initGraph fills the point list from notifiers; UpdatePoints then places the points in pixels,
 * DrawLines joins them and findPoint looks them up by those pixels. scale supplies the range for
 * both directions of the horizontal conversion, so it depends on the first and last point being
 * present and in order.
 */
#include "widgets/ScaleGraph.h"

#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"

#include <QPainter>

#include <algorithm>

CScaleGraph_tollan::CScaleGraph_tollan(QWidget* parent, const char* name) : CGraphEdit_tollan(parent, name) {}

// Even entries of notifiers are horizontal and odd ones vertical: 0 and 1 make the first point, 2
// and 3 the second. A last entry without a partner adds no point. Clearing first keeps a repeated
// polish from doubling the points.
void CScaleGraph_tollan::initGraph() {
    ClearPoints();
    GraphPoint point(QString(), QString(), 0, 0);
    for (int i = 0; i < notifiers.size(); ++i) {
        if (i % 2 == 0) {
            point.xProxy = notifiers.at(i);
        } else {
            point.yProxy = notifiers.at(i);
            AddPoint(point);
            point = GraphPoint(QString(), QString(), 0, 0);
        }
    }
    connectMemAPI();
}

void CScaleGraph_tollan::scale(SINT32& lo, SINT32& hi) const {
    lo = points.empty() ? 0 : points.front().xMin;
    hi = points.empty() ? 0 : points.back().xMax;
}

int CScaleGraph_tollan::xValueToPixel(const GraphPoint& point, int left, int right) {
    SINT32 lo = 0, hi = 0;
    scale(lo, hi);
    if (hi == lo) return left;
    return left + static_cast<int>((qint64(point.xValue) - lo) * (qint64(right) - left) / (qint64(hi) - lo));
}

// Solves the formula of xValueToPixel for the value. With lo 10, hi 110 and pixels 0 to 200, x =
// 50 gives (50 * 100 + 10 * 200) / 200 = 35. Without any pixel width x itself is returned, which
// calcPoint then clamps to the point's limits.
int CScaleGraph_tollan::pixelToXValue(QPoint pos, const GraphPoint&, int left, int right) {
    if (left == right) return pos.x();
    SINT32 lo = 0, hi = 0;
    scale(lo, hi);
    const qint64 numerator = qint64(pos.x()) * (qint64(hi) - lo) - qint64(hi) * left + qint64(lo) * right;
    return static_cast<int>(numerator / (qint64(right) - left));
}

void CScaleGraph_tollan::calcPoint(GraphPoint& point, QPoint pos) {
    const int value = pixelToXValue(pos, point, 0, width() - 6);
    point.xValue = std::max(std::min(value, point.xMax), point.xMin);
    movePointOffset(point, pos, false);
}

int CScaleGraph_tollan::findPoint(int h, int v) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const GraphPoint& point = points[static_cast<size_t>(i)];
        // The loop goes on after a hit, so the last of several overlapping points is returned.
        if (std::abs(point.px - h) <= 2 && std::abs(point.py - v) <= 2) found = i;
    }
    return found;
}

// The frame is the sum of the directions still free: 8 for raising the value, 4 for left, 2 for
// right, 1 for lowering it. A neighbour one key away blocks its side, so a point in mid-range with
// its left neighbour directly beside it gives 8 + 2 + 1 = 11.
int CScaleGraph_tollan::getCrossCursorPixmapIndex() {
    if (!validDragIndex()) return 0;
    const size_t i = static_cast<size_t>(dragIndex);
    const GraphPoint& point = points[i];
    int frame = 0;
    if (point.yValue != point.yMax) frame += 8;
    if (point.xValue != point.xMin && (i == 0 || point.xValue - 1 != points[i - 1].xValue)) frame += 4;
    if (point.xValue != point.xMax && (i + 1 == points.size() || point.xValue + 1 != points[i + 1].xValue))
        frame += 2;
    if (point.yValue != point.yMin) frame += 1;
    return frame;
}

QList<IMemAPI::TSingleAddress*> CScaleGraph_tollan::getAddressList() {
    QList<IMemAPI::TSingleAddress*> result;
    if (!memAPI || namedAddress().isEmpty() || !memAPIReady()) return result;
    const int index = hoverIndex >= 0 ? hoverIndex : dragIndex;
    if (index < 0 || index >= static_cast<int>(points.size())) return result;
    // The same pairing as in initGraph: point 3 owns notifiers 6 and 7.
    for (int position : {2 * index, 2 * index + 1})
        if (CSimpleNotifier_tollan* notifier = notifiers.value(position, nullptr)) result.append(notifier);
    return result;
}

void CScaleGraph_tollan::process(const Q_UINT8* data, int kind, Q_UINT32 extra) {
    if (!boundAndReady() || !NS_Utilities_tollan::mainThreadRunning()) return;
    if (kind == kMemProxyReset) {
        // Has to come down again after getValues, so no return may be placed in between.
        ++silenceCounter;
        // One horizontal pass per point, as the instrument's editor always did.
        for (size_t pass = 0; pass < points.size(); ++pass)
            for (const GraphPoint& point : points)
                resetProxy(point.xProxy);
        for (const GraphPoint& point : points)
            resetProxy(point.yProxy);
        getValues();
        --silenceCounter;
    } else if (kind == kMemProxyCopy) {
        QDataStream* stream = NS_Widgets_tollan::processStream(data);
        if (!stream) return;
        for (size_t pass = 0; pass < points.size(); ++pass)
            for (const GraphPoint& point : points)
                copyProxy(point.xProxy, stream);
        for (const GraphPoint& point : points)
            copyProxy(point.yProxy, stream);
    } else {
        CGraphEdit_tollan::process(data, kind, extra);
    }
}

void CScaleGraph_tollan::UpdatePoints(PointList& list) {
    // yMin lands on h and yMax on 2. With h = 100 and a range of -50 to 50, value 0 gives 100 + 50
    // * -98 / 100 = 51. An empty range would divide by zero and is put at the bottom instead.
    const int h = graphHeight() - 4;
    for (GraphPoint& point : list) {
        point.px = xValueToPixel(point, 0, width() - 6) + 2;
        if (point.yMin == point.yMax)
            point.py = h;
        else
            point.py = h + static_cast<SINT32>(qint64(point.yValue - point.yMin) * (2 - h) /
                                               (qint64(point.yMax) - point.yMin));
    }
}

void CScaleGraph_tollan::DrawLines(QPainter& painter, PointList& list) {
    if (list.empty()) return;
    painter.drawLine(QPoint(-1, list.front().py), QPoint(list.front().px, list.front().py));
    for (size_t i = 0; i + 1 < list.size(); ++i)
        painter.drawLine(QPoint(list[i].px, list[i].py), QPoint(list[i + 1].px, list[i + 1].py));
    painter.drawLine(QPoint(list.back().px, list.back().py), QPoint(width(), list.back().py));
}
