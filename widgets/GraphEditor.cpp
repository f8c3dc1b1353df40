/*
 * Shows parameter values as points on a graph and lets the mouse drag them. Each point can have
 * one proxy per axis: getValues() reads values and ranges from the proxies, and painting turns
 * them into the pixel positions that findPoint() later searches. During a drag, handleMove()
 * changes the point through calcPoint(), writes it to the proxies and reads it back. These writes
 * raise silenceCounter, so that memapiChangeEvent() does not reload the points halfway through.
 */
#include "widgets/GraphEditor.h"

#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"

#include <QDataStream>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// A linear map done in 64 bits: value ranges times pixel spans may exceed
// 32 bits for wide parameters.
SINT32 graphEditMulDiv(qint64 a, qint64 b, qint64 divisor) {
    // Division truncates toward zero: 64 * 200 / 127 gives 100. The divisor must not be 0.
    return static_cast<SINT32>(a * b / divisor);
}

// Raises a proxy's silence counter for a scope: the graph's own writes must
// not re-read the whole graph in the middle of a step.
class GraphEditSilence {
public:
    // A counter rather than a flag, so scopes can nest and only the outermost one ends the
    // silence.
    explicit GraphEditSilence(UINT8& counter) : m_counter(counter) { ++m_counter; }
    ~GraphEditSilence() { --m_counter; }
    // A copy would lower the counter a second time without having raised it.
    GraphEditSilence(const GraphEditSilence&) = delete;
    GraphEditSilence& operator=(const GraphEditSilence&) = delete;

private:
    UINT8& m_counter;
};

} // namespace

CGraphEdit_tollan::CGraphEdit_tollan(QWidget* parent, const char* name) : QWidget(parent) {
    if (name) setObjectName(QString::fromLatin1(name));
    // Hovering needs move events while no button is down.
    setMouseTracking(true);
}

CGraphEdit_tollan::~CGraphEdit_tollan() {
    // The observers must be unregistered while the points still hold the proxies that their keys
    // are built from.
    ClearPoints();
}

// ---- Binding ---------------------------------------------------------------------

HRESULT CGraphEdit_tollan::setNamedAddress(const QString& list) {
    notifiers.clear();
    // Empty parts are kept so that positions hold: "A;;B" gives three addresses, with B at index
    // 2.
    addresses = list.split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString& address : std::as_const(addresses)) {
        auto* notifier = new CSimpleNotifier_tollan(this, nullptr);
        connect(notifier, &CSimpleNotifier_tollan::valueChanged, this, &CGraphEdit_tollan::memapiChangeEvent);
        notifier->setNamedAddress(address);
        notifiers.append(notifier);
    }
    // The widget itself is bound to the first address only; the others are reached through their
    // notifiers.
    return TMemProxy_tollan::setNamedAddress(addresses.value(0));
}

// Packs the channel into bits 0 to 10, the parameter into bits 11 to 21 and the block above them.
// Block 1, parameter 2, channel 3 gives 4194304 + 4096 + 3 = 4198403. Parameter and channel must
// stay below 2048, or they run into the field above.
UINT32 CGraphEdit_tollan::observerKey(const CSimpleNotifier_tollan& proxy) {
    const SINT32 key = (SINT32(proxy.block) << 22) | (SINT32(proxy.parameter) << 11) | SINT32(proxy.channel);
    return static_cast<UINT32>(key);
}

void CGraphEdit_tollan::connectMemAPI() {
    if (!memAPI) return;
    {
        // Change signals that arrive while the observers are exchanged are ignored; the
        // getValues() below catches up with them in one pass.
        GraphEditSilence silence(silenceCounter);
        unregisterObservers();
        registerObservers();
    }
    getValues();
}

void CGraphEdit_tollan::registerObservers() {
    if (!memAPI) return;
    for (const GraphPoint& point : points) {
        if (point.xProxy && !point.xName.isEmpty())
            memAPI->MAPI_registerObserver(this, observerKey(*point.xProxy), nullptr);
        if (point.yProxy && !point.yName.isEmpty())
            memAPI->MAPI_registerObserver(this, observerKey(*point.yProxy), nullptr);
    }
}

void CGraphEdit_tollan::unregisterObservers() {
    if (!memAPI) return;
    for (const GraphPoint& point : points) {
        // The names are not tested here, so a point whose name was emptied after registering is
        // still taken out.
        if (point.xProxy) memAPI->MAPI_unregisterObserver(this, observerKey(*point.xProxy));
        if (point.yProxy) memAPI->MAPI_unregisterObserver(this, observerKey(*point.yProxy));
    }
}

// Reloads values and ranges, cutting fractions off. An axis without a proxy keeps the numbers it
// has, so graphs can fill in fixed axes themselves.
void CGraphEdit_tollan::getValues() {
    for (GraphPoint& point : points) {
        if (point.xProxy) {
            double value = 0, minimum = 0, maximum = 0;
            bool valid = false;
            point.xProxy->getInformation(value, minimum, maximum, valid);
            point.xValue = static_cast<SINT32>(value);
            point.xMin = static_cast<SINT32>(minimum);
            point.xMax = static_cast<SINT32>(maximum);
        }
        if (point.yProxy) {
            double value = 0, minimum = 0, maximum = 0;
            bool valid = false;
            point.yProxy->getInformation(value, minimum, maximum, valid);
            point.yValue = static_cast<SINT32>(value);
            point.yMin = static_cast<SINT32>(minimum);
            point.yMax = static_cast<SINT32>(maximum);
        }
    }
    checkHandleValue();
    setErasePixmapDirty(true);
    update();
}

bool CGraphEdit_tollan::isEditable() const {
    if (!isEnabled()) return false;
    // Without a parameter interface the graph works on its own values, so nothing can lock it.
    if (!memAPI) return true;
    for (const GraphPoint& point : points) {
        for (CSimpleNotifier_tollan* proxy : {point.xProxy, point.yProxy}) {
            if (!proxy) continue;
            bool visible = true;
            bool enabled = true;
            memAPI->MAPI_getIndParamEditState(proxy->block, proxy->parameter, proxy->channel, visible,
                                              enabled);
            // One disabled parameter locks the whole graph, not just its own point. Visibility is
            // not considered.
            if (!enabled) return false;
        }
    }
    return true;
}

void CGraphEdit_tollan::ClearPoints() {
    if (points.empty()) return;
    // Must come before the clear, as the keys are computed from the proxies in the list.
    unregisterObservers();
    points.clear();
}

void CGraphEdit_tollan::applyConnection(int id) {
    // Repeating the current id costs nothing. With no points yet, the new id is only remembered.
    if (id == m_connectionId) return;
    m_connectionId = id;
    if (!points.empty()) connectMemAPI();
}

void CGraphEdit_tollan::memapiChangeEvent(int) {
    // The graph's own writes end here; a change from elsewhere reloads all points, whichever
    // parameter it came from.
    if (silenceCounter != 0) return;
    getValues();
}

// Writes the parameter's default through memAPI, which must be set. The point itself keeps its old
// value until getValues() runs, as process() does once after the last reset.
void CGraphEdit_tollan::resetProxy(CSimpleNotifier_tollan* proxy) {
    if (!proxy) return;
    const int value =
        memAPI->MAPI_getIndParamDefault(proxy->block, proxy->parameter, proxy->channel, false, nullptr);
    memAPI->MAPI_setIndParam(proxy->block, proxy->parameter, proxy->channel, value,
                             memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
}

void CGraphEdit_tollan::copyProxy(CSimpleNotifier_tollan* proxy, QDataStream* stream) {
    if (!proxy) return;
    const int value =
        memAPI->MAPI_getIndParam(proxy->block, proxy->parameter, proxy->channel, false, nullptr);
    TParamInfoWriter(*proxy, value, stream, -1);
}

void CGraphEdit_tollan::process(const Q_UINT8* data, int kind, Q_UINT32) {
    if (!boundAndReady() || !NS_Utilities_tollan::mainThreadRunning()) return;
    if (kind == kMemProxyReset) {
        // Without the silence, each parameter written back could trigger a full reload.
        GraphEditSilence silence(silenceCounter);
        for (const GraphPoint& point : points)
            resetProxy(point.xProxy);
        for (const GraphPoint& point : points)
            resetProxy(point.yProxy);
        getValues();
    } else if (kind == kMemProxyCopy) {
        QDataStream* stream = NS_Widgets_tollan::processStream(data);
        if (!stream) return;
        // The x parameters of all points go out before the y parameters: two points give x0, x1,
        // y0, y1. A reader of the stream depends on this order.
        for (const GraphPoint& point : points)
            copyProxy(point.xProxy, stream);
        for (const GraphPoint& point : points)
            copyProxy(point.yProxy, stream);
    }
}

// ---- Coordinates -------------------------------------------------------------------

int CGraphEdit_tollan::graphWidth() const {
    // A default QRect has right -1 and left 0, which makes 0 here, so the full widget width is
    // used until graphRect is set.
    const int w = graphRect.right() - graphRect.left() + 1;
    return w > 0 ? w : width();
}

int CGraphEdit_tollan::graphHeight() const {
    const int h = graphRect.bottom() - graphRect.top() + 1;
    return h > 0 ? h : height();
}

// Takes values as pixels one to one and turns y over, since screen y grows downwards: with a
// height of 100, a y value of 30 lands at 70.
void CGraphEdit_tollan::UpdatePoints(PointList& list) {
    for (GraphPoint& point : list) {
        point.px = point.xValue;
        point.py = graphHeight() - point.yValue;
    }
}

// Maps xMin to left and xMax to right. For a range of 0 to 127 between pixels 10 and 210, the
// value 64 gives 10 + 100 = 110. An axis without a range stays at left, which also avoids dividing
// by zero.
int CGraphEdit_tollan::xValueToPixel(const GraphPoint& point, int left, int right) {
    if (point.xMax == point.xMin) return left;
    return left + graphEditMulDiv(qint64(point.xValue) - point.xMin, qint64(right) - left,
                                  qint64(point.xMax) - point.xMin);
}

// The inverse of xValueToPixel(), truncating as well, so a round trip may lose a step: in the same
// range pixel 110 gives 12700 / 200 = 63, not 64. The result is not clamped, and a pixel outside
// the span gives a value outside the range.
int CGraphEdit_tollan::pixelToXValue(QPoint pos, const GraphPoint& point, int left, int right) {
    const int h = pos.x();
    if (left == right) return h;
    const qint64 numerator = qint64(h) * (qint64(point.xMax) - point.xMin) - qint64(point.xMax) * left +
                             qint64(point.xMin) * right;
    return static_cast<int>(numerator / (qint64(right) - left));
}

CGraphEdit_tollan::DragModes CGraphEdit_tollan::GetAllowedDragModes(GraphPoint& point, int, int) {
    // An axis whose limits are equal cannot move. If both are fixed, this first test wins and the
    // answer is kUpDown.
    if (point.xMin == point.xMax) return kUpDown;
    if (point.yMin == point.yMax) return kLeftRight;
    return kCross;
}

// Looks for a point within 3 pixels on both axes, using the positions of the last UpdatePoints().
// Where several overlap, the second match is returned: of points 0, 2 and 5 under the mouse it
// picks 2. Returns -1 if there is none.
int CGraphEdit_tollan::findPoint(int h, int v) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const GraphPoint& point = points[static_cast<size_t>(i)];
        if (std::abs(point.px - h) > 3 || std::abs(point.py - v) > 3) continue;
        if (found >= 0) return i;
        found = i;
    }
    return found;
}

// ---- Dragging ------------------------------------------------------------------------

void CGraphEdit_tollan::movePointOffset(GraphPoint& point, QPoint pos, bool horizontal) {
    // Moves one axis by the mouse's step since lastMousePos. When a limit is hit, overshoot keeps
    // the distance from the press point at that moment. Press at x 100 with value 120 of 127 and
    // xDirection 1, then move to 110: 130 is clamped to 127 and overshoot becomes 10, so the value
    // stays at 127 while the mouse is beyond 110.
    const SINT32 minimum = horizontal ? point.xMin : point.yMin;
    const SINT32 maximum = horizontal ? point.xMax : point.yMax;
    SINT32& value = horizontal ? point.xValue : point.yValue;

    // Still beyond the place of the last clamp: the value stays pinned.
    const int e = goodPart(overshoot, horizontal);
    const int pressed = goodPart(pressPoint, horizontal);
    const int now = goodPart(pos, horizontal);
    if ((e > 0 && pressed + e < now) || (e < 0 && pressed + e > now)) {
        if (validDragIndex()) {
            // The vertical case is reversed because screen y grows downwards: a mouse far below
            // the press point means the minimum.
            if (horizontal)
                value = e > 0 ? maximum : minimum;
            else
                value = e > 0 ? minimum : maximum;
        }
        return;
    }

    // In 64 bits, so that a step added near the end of the SINT32 range cannot overflow before the
    // clamp.
    qint64 next = value;
    if (horizontal)
        next += qint64(pos.x() - lastMousePos.x()) * point.xDirection;
    else
        next += qint64(lastMousePos.y() - pos.y());

    if (minimum != maximum && (next < minimum || next > maximum) && validDragIndex()) {
        setGoodPart(overshoot, now - pressed, horizontal);
        const int o = goodPart(overshoot, horizontal);
        const bool atMin = next <= minimum;
        const bool atMax = next >= maximum;
        // A pin only holds in the direction of the limit that was hit.
        bool clear = false;
        if (horizontal)
            clear = (atMin && o > 0) || (atMax && o < 0);
        else
            clear = (atMin && o < 0) || (atMax && o > 0);
        // If the minimum is hit while the mouse is still right of the press point, overshoot is
        // positive, and the pin test above would take it for the maximum and make the value jump
        // there.
        if (clear) setGoodPart(overshoot, 0, horizontal);
    }
    // On an axis with equal limits this brings the value back to that one number, so calcPoint()
    // may move both axes whatever the drag mode.
    next = std::min<qint64>(next, maximum);
    next = std::max<qint64>(next, minimum);
    value = static_cast<SINT32>(next);
    hoverIndex = -1;
}

void CGraphEdit_tollan::calcPoint(GraphPoint& point, QPoint pos) {
    movePointOffset(point, pos, true);
    movePointOffset(point, pos, false);
}

// ---- Cursors ---------------------------------------------------------------------------

void CGraphEdit_tollan::mouseCursorKind() {
    // Only chooses the image and stores it in m_cursor. The mouse handlers call applyCursor()
    // afterwards.
    if (!validDragIndex()) return;
    const DragModes mode = GetAllowedDragModes(points[static_cast<size_t>(dragIndex)], 0, 0);
    switch (mode) {
    case kLeftRight:
        setMouseStatus(lrCursorPixmap, lrCursorPixmapCount, mode);
        break;
    case kUpDown:
        setMouseStatus(upDownCursorPixmap, upDownCursorPixmapCount, mode);
        break;
    case kCross:
        setMouseStatus(crossCursorPixmap, crossCursorPixmapCount, mode);
        break;
    }
}

// The strip holds count frames of equal height, one below the other. With a height of 48 and 3
// frames, index 2 is cut from y 32 to 47. The hot spot is the middle of the frame. An empty strip
// leaves the current cursor alone.
void CGraphEdit_tollan::setMouseStatus(const QPixmap& strip, int count, DragModes mode) {
    if (strip.isNull() || count <= 0) return;
    const int frameHeight = strip.height() / count;
    if (frameHeight <= 0) return;
    const int index = getCursorPixmapIndex(mode);
    const QPixmap frame = strip.copy(0, index * frameHeight, strip.width(), frameHeight);
    m_cursor = QCursor(frame, strip.width() / 2, frameHeight / 2);
    m_cursorFrame = index;
}

int CGraphEdit_tollan::getCursorPixmapIndex(DragModes mode) {
    switch (mode) {
    case kLeftRight:
        return getLRCursorPixmapIndex();
    case kUpDown:
        return getUpDownCursorPixmapIndex();
    case kCross:
        return getCrossCursorPixmapIndex();
    }
    return 0;
}

// Frame 0 is for a value that can go both ways, 1 for one at its maximum and 2 for one at its
// minimum.
int CGraphEdit_tollan::getLRCursorPixmapIndex() {
    if (!validDragIndex()) return 0;
    const GraphPoint& point = points[static_cast<size_t>(dragIndex)];
    if (point.xValue == point.xMax) return 1;
    if (point.xValue == point.xMin) return 2;
    return 0;
}

int CGraphEdit_tollan::getUpDownCursorPixmapIndex() {
    if (!validDragIndex()) return 0;
    const GraphPoint& point = points[static_cast<size_t>(dragIndex)];
    if (point.yValue == point.yMax) return 1;
    if (point.yValue == point.yMin) return 2;
    return 0;
}

int CGraphEdit_tollan::getCrossCursorPixmapIndex() {
    if (!validDragIndex()) return 0;
    const GraphPoint& point = points[static_cast<size_t>(dragIndex)];
    // One bit for each direction still open: 8 for y up, 4 for x down, 2 for x up, 1 for y down. A
    // point in the middle gives 15, and one at both maxima gives 4 + 1 = 5, so the strip needs 16
    // frames.
    return (point.yValue != point.yMax ? 8 : 0) + (point.xValue != point.xMin ? 4 : 0) +
           (point.xValue != point.xMax ? 2 : 0) + (point.yValue != point.yMin ? 1 : 0);
}

// ---- Setters -----------------------------------------------------------------------------

void CGraphEdit_tollan::setLineColor(const QColor& colour) {
    lineColor = colour;
    // The alpha follows the flag as it is at this call; setIsShowHideHandle() does not touch the
    // colour, so the flag has to be set first.
    if (isShowHideHandle) lineColor.setAlpha(150);
    setErasePixmapDirty(true);
    update();
}

void CGraphEdit_tollan::setShowHideHandle(bool show) {
    // Handles can be hidden only while isShowHideHandle is on; otherwise they stay visible
    // whatever is asked.
    showHideHandle = isShowHideHandle ? show : true;
    setErasePixmapDirty(true);
    update();
}

void CGraphEdit_tollan::setIsShowHideHandle(bool on) {
    isShowHideHandle = on;
    if (!on) showHideHandle = true;
    setErasePixmapDirty(true);
    update();
}

// The index is only compared while drawing, never used to reach into the list, so -1 or one past
// the end simply highlights nothing.
void CGraphEdit_tollan::setSpotlight(int index) {
    if (index == spotlightIndex) return;
    spotlightIndex = index;
    setErasePixmapDirty(true);
    update();
}

// ---- Events ------------------------------------------------------------------------------

bool CGraphEdit_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QWidget>(*this, event);
}

void CGraphEdit_tollan::mousePressEvent(QMouseEvent* event) {
    if (!isEditable()) return;
    const QPoint pos = event->position().toPoint();
    // The same offset as in handleMove(), so the point that shows as hovered is the one a press
    // takes.
    dragIndex = findPoint(pos.x() - 1, pos.y() - 3);
    if (dragIndex >= 0) {
        dragging = true;
        lastMousePos = pos;
        // Stays fixed for the whole drag as the origin of overshoot, while lastMousePos moves on
        // with each step.
        pressPoint = pos;
        mouseCursorKind();
    }
    applyCursor();
    setErasePixmapDirty(true);
    update();
}

// Handles both hovering and dragging. Without a held point it looks for one under the mouse and
// updates cursor and highlight; with one it moves the point and writes its parameters.
void CGraphEdit_tollan::handleMove(const QPoint& pos) {
    if (!dragging || dragIndex == -1) {
        dragging = false;
        const int found = findPoint(pos.x() - 1, pos.y() - 3);
        if (found < 0) {
            m_cursor = QCursor(Qt::ArrowCursor);
            if (hoverIndex != -1) {
                hoverIndex = -1;
                setErasePixmapDirty(true);
                update();
            }
            hideInformation();
        } else {
            if (found != hoverIndex) {
                dragIndex = found;
                hoverIndex = found;
                setErasePixmapDirty(true);
                update();
                // Has to be -1 again here: drawHandle() highlights and labels the point dragIndex
                // names even when no drag is running, so it would stay lit after the mouse left
                // it.
                dragIndex = -1;
                showInformation();
            }
            m_cursor = QCursor(Qt::PointingHandCursor);
        }
    } else if (validDragIndex()) {
        mouseCursorKind();
        GraphPoint& point = points[static_cast<size_t>(dragIndex)];
        calcPoint(point, pos);
        // Only after calcPoint(), which measures the step from the previous position.
        lastMousePos = pos;
        if (memAPI) {
            GraphEditSilence silence(silenceCounter);
            if (point.xProxy) {
                point.xProxy->setValue(point.xValue);
                // Reads back what the parameter really holds, so the point does not show a value
                // that the proxy changed on the way.
                point.xValue = point.xProxy->getValue();
            }
            if (point.yProxy) {
                point.yProxy->setValue(point.yValue);
                point.yValue = point.yProxy->getValue();
            }
        }
        hoverIndex = -1;
        showInformation();
        setErasePixmapDirty(true);
        update();
    }
    applyCursor();
    checkHandleValue();
}

void CGraphEdit_tollan::mouseMoveEvent(QMouseEvent* event) {
    handleMove(event->position().toPoint());
}

void CGraphEdit_tollan::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging) {
        // The drag ends before handleMove() runs, so that call takes the hover path: it moves
        // nothing and highlights the point now under the mouse.
        dragging = false;
        dragIndex = -1;
        handleMove(event->position().toPoint());
        // A pin left over from this drag would otherwise hold the value at a limit in the next
        // one.
        overshoot = QPoint(0, 0);
    }
    setErasePixmapDirty(true);
    update();
}

void CGraphEdit_tollan::leaveEvent(QEvent* event) {
    if (dragIndex != -1 || hoverIndex != -1) {
        // dragging may still be set here; the next handleMove() sees the index -1 and clears it.
        dragIndex = -1;
        hoverIndex = -1;
        setErasePixmapDirty(true);
        update();
    }
    QWidget::leaveEvent(event);
    hideInformation();
}

// ---- Drawing ------------------------------------------------------------------------------

void CGraphEdit_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

void CGraphEdit_tollan::repaintScreenPrimitive(QPainter& painter) {
    if (!backgroundPixmap.isNull()) {
        painter.drawPixmap(0, 0, backgroundPixmap);
    } else {
        painter.save();
        // Source mode replaces the old pixels with transparent ones. In the default mode, painting
        // with alpha 0 would leave the previous picture standing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), QColor(0, 0, 0, 0));
        painter.restore();
    }
    // Positions are refreshed here, before lines and handles use them. Until this paint has run,
    // findPoint() still searches the old ones.
    UpdatePoints(points);
    if (isAntialiasing) painter.setRenderHint(QPainter::Antialiasing, true);
    if (!points.empty()) {
        painter.setPen(lineColor);
        DrawLines(painter, points);
    }
    // Used for the value labels in drawHandle(), which sets no pen of its own.
    painter.setPen(textColor);
    drawHandle(painter);
}

QString CGraphEdit_tollan::displayText(CSimpleNotifier_tollan* proxy, SINT32 kind, SINT32 value) const {
    QString text;
    QPixmap picture;
    // The call also takes a picture; only the text is kept. memAPI must be set, which
    // createValueText() checks first.
    memAPI->MAPI_getDisplayStringForValue(proxy->channel, kind, &text, &picture, value, 0, proxy->block,
                                          proxy->parameter);
    return text;
}

void CGraphEdit_tollan::createValueText(const GraphPoint& point, QString& text) {
    if (!memAPI) return;
    // An x axis without a range is left out, and so is a fixed y beside a moving x: two live axes
    // read "x,y", one live axis just its own text. If x is left out, y is shown even when it is
    // fixed.
    if (point.xProxy && point.xMin != point.xMax) {
        text = displayText(point.xProxy, point.xKind, point.xValue);
        if (point.yProxy && point.yMin != point.yMax)
            text += QLatin1Char(',') + displayText(point.yProxy, point.yKind, point.yValue);
    } else if (point.yProxy) {
        text += displayText(point.yProxy, point.yKind, point.yValue);
    }
}

// Puts the label on the side facing the middle, so that it tends to stay inside the widget. At a
// width of 200, a point at 150 gets a label whose right edge is at 145, and one at 50 a label
// starting at 55.
void CGraphEdit_tollan::placeLabel(QRect& rect, const GraphPoint& point) const {
    if (point.px > width() / 2)
        rect.moveRight(point.px - 5);
    else
        rect.moveLeft(point.px + 5);
    if (point.py > graphHeight() / 2)
        rect.moveBottom(point.py - 5);
    else
        rect.moveTop(point.py + 5);
}

QRect CGraphEdit_tollan::labelRect(const GraphPoint& point, const QString& text,
                                   const QPainter& painter) const {
    // Only the size matters here; placeLabel() replaces the origin, which font metrics put
    // relative to the baseline.
    QRect rect = painter.fontMetrics().boundingRect(text);
    rect.setWidth(rect.width() + 1);
    rect.setHeight(rect.height() + 1);
    placeLabel(rect, point);
    return rect;
}

void CGraphEdit_tollan::drawHandle(QPainter& painter) {
    using namespace NS_Widgets_tollan;
    const int count = static_cast<int>(points.size());
    int last = -1;
    for (int i = 0; i < count; ++i)
        if ((dragging && i == dragIndex) || i == spotlightIndex) {
            // The dragged or spotlit point is drawn last, so that its neighbours cannot cover it.
            // If these are two different points, the one with the lower index goes on top.
            last = i;
            break;
        }
    auto drawOne = [&](int i) {
        GraphPoint& point = points[static_cast<size_t>(i)];
        const bool highlighted = i == hoverIndex || i == dragIndex || i == spotlightIndex;
        if (showHideHandle) {
            painter.fillRect(point.px - 2, point.py - 2, kGraphHandleSize, kGraphHandleSize, handleColor);
            if (!highlighted)
                painter.fillRect(point.px - 1, point.py - 1, kGraphHandleInnerSize, kGraphHandleInnerSize,
                                 QColor::fromRgba(kGraphHandleInnerColor));
        }
        // The label depends on hover or drag alone: it appears even while the handles are hidden,
        // and a point that is only spotlit gets none.
        if (i == hoverIndex || i == dragIndex) {
            QString text;
            createValueText(point, text);
            painter.drawText(labelRect(point, text, painter), 0, text);
        }
    };
    for (int i = 0; i < count; ++i)
        if (i != last) drawOne(i);
    if (last >= 0) drawOne(last);
}
