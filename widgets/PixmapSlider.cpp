/*
 * Keeps a slider's value, one bound parameter and the frame drawn for it in step. Input from drag
 * or wheel ends in setValue, whose int signal reaches valueChange; that writes the parameter and
 * marks the picture stale. Changes from the parameter come in through process, which takes over
 * range and value while holding silenceCounter, the counter valueChange tests before it writes. A
 * drag runs as press, moves and release, sharing the start value, a fractional offset and the last
 * pointer position.
 */
#include "widgets/PixmapSlider.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"
#include "widgets/WidgetConstants.h"

#include <QCursor>
#include <QDataStream>
#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcPixmapSlider, "tollan.widgets.pixmapslider")

// Ranges of this size or more move fast; Shift then gives single steps.
constexpr qint64 kPixmapSliderWideRange = 1000;

} // namespace

CPixmapSlider_tollan::CPixmapSlider_tollan(QWidget* parent) : QAbstractSlider(parent) {
    setFocusPolicy(Qt::ClickFocus);
    // The qualified name picks the base's int signal; this class declares its own valueChanged
    // carrying a text, which hides it.
    connect(this, &QAbstractSlider::valueChanged, this, &CPixmapSlider_tollan::valueChange);
}

CPixmapSlider_tollan::~CPixmapSlider_tollan() {
    NS_Widgets_tollan::leaveObserver(*this);
}

// ---- Binding ------------------------------------------------------------------------

void CPixmapSlider_tollan::connectMemAPI() {
    if (connected)
        NS_Widgets_tollan::registerSilenced(*this);
}

void CPixmapSlider_tollan::disconnectMemAPI() {
    TMemProxy_tollan::disconnectMemAPI();
}

void CPixmapSlider_tollan::valueChange(int value) {
    // Writing only a value that differs from the stored one keeps a notification from being
    // echoed. The picture is marked stale in either case, because process also sends the signal
    // just for that.
    if (ready() && connected && silenceCounter == 0 &&
        value != memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr))
        memAPI->MAPI_setIndParam(block, parameter, channel, value, memAPI->MAPI_dirtyAllFlags(nullptr),
                                 IMemAPI::EPostAction_Default);
    updateErasePixmap();
    update();
}

void CPixmapSlider_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    if (!ready())
        return;
    // Widgets may be touched on the main thread only. Elsewhere the call just posts an event for
    // this observer and ends; its rawData and operation are not passed on.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    {
        // setRange can clamp the value and emit valueChanged: at 100, a new range of 0 to 50 gives
        // 50. Unsilenced, that clamp would be written to the parameter. The block ends this
        // silence before the one for the operation itself begins.
        TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
        setRange(memAPI->MAPI_getIndParamMin(block, parameter, channel, nullptr),
                 memAPI->MAPI_getIndParamMax(block, parameter, channel, nullptr));
    }
    int v = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
    v = NS_Widgets_tollan::operationValue(*this, rawData, operation, v, lcPixmapSlider());

    TMemSilentHelper silence(silenceCounter, operation);
    // setValue emits nothing for an unchanged value, so the signal is sent by hand; otherwise a
    // frame shift caused by a new minimum or a repeated notification would not pass through
    // valueChange.
    if (v == value())
        emit QAbstractSlider::valueChanged(v); // refreshes the picture
    else
        setValue(v);
    QString text;
    QPixmap unused;
    // The display text is asked for with the channel base added, whereas the value calls above
    // take the bare channel.
    const auto part = static_cast<short>(channel + channelBase);
    memAPI->MAPI_getDisplayStringForValue(part, m_tableId, &text, &unused, v, 0, block, parameter);
    emit valueChanged(text);
}

// ---- Picture ------------------------------------------------------------------------

void CPixmapSlider_tollan::setCombinedImage(const QPixmap& image) {
    m_combinedImage = image;
    updateErasePixmap();
    update();
}

void CPixmapSlider_tollan::setnSubImages(int count) {
    m_nSubImages = count;
    updateErasePixmap();
    update();
}

// With a minimum of -10 and 11 frames, value 5 gives index 15, held at 10. The 64-bit difference
// cannot overflow even for the full int range.
int CPixmapSlider_tollan::currentFrame() const {
    if (m_nSubImages < 1 || m_combinedImage.isNull())
        return -1;
    // A strip with fewer frames than values shows its last frame above it.
    const qint64 index = qint64(value()) - minimum();
    return static_cast<int>(std::clamp<qint64>(index, 0, m_nSubImages - 1));
}

void CPixmapSlider_tollan::repaintScreenPrimitive(QPainter& painter) {
    const int frame = currentFrame();
    if (frame < 0)
        return;
    // Integer division: a strip 100 pixels high with 3 frames gives 33 each and leaves the last
    // row unused. More frames than pixel rows give 0, and nothing is drawn.
    const int h = m_combinedImage.height() / m_nSubImages;
    if (h < 1)
        return;
    painter.drawPixmap(QPoint(0, 0), m_combinedImage, QRect(0, h * frame, m_combinedImage.width(), h));
}

void CPixmapSlider_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

void CPixmapSlider_tollan::sliderChange(SliderChange change) {
    QAbstractSlider::sliderChange(change);
    if (change == SliderRangeChange) {
        // The frame counts from the minimum.
        updateErasePixmap();
        update();
    }
}

bool CPixmapSlider_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QAbstractSlider>(*this, event);
}

// ---- Pointer ------------------------------------------------------------------------

QPoint CPixmapSlider_tollan::pointerPosition() const {
    return QCursor::pos();
}

void CPixmapSlider_tollan::setPointerPosition(const QPoint& global) {
    QCursor::setPos(global);
}

// The position is read back instead of assumed: where the pointer did not move, the next distance
// still counts from where it really is. A move event caused by the parking itself ends at that
// position and adds nothing.
QPoint CPixmapSlider_tollan::parkPointer() {
    const QPoint centre = mapToGlobal(rect().center());
    if (pointerPosition() != centre)
        setPointerPosition(centre);
    return mapFromGlobal(pointerPosition());
}

// Small ranges are slowed so that 8, 16 and 32 steps each take 64 pixels from end to end. Shift
// matters only from kPixmapSliderWideRange upwards.
double CPixmapSlider_tollan::dragFactor(bool shift) const {
    const qint64 range = qint64(maximum()) - minimum();
    if (range <= 8)
        return 0.125;
    if (range <= 16)
        return 0.25;
    if (range <= 32)
        return 0.5;
    if (range >= kPixmapSliderWideRange)
        return shift ? 1.0 : 10.0;
    return 1.0;
}

void CPixmapSlider_tollan::mousePress(const QPoint& point) {
    m_dragStartValue = value();
    m_dragOffset = 0.0;
    setCursor(Qt::BlankCursor);
    m_cursorHidden = true;
    // Must be taken before parkPointer moves the pointer, since mouseRelease puts it back here.
    m_pressGlobalPos = mapToGlobal(point);
    m_lastPos = parkPointer();
}

void CPixmapSlider_tollan::mouseMove(const QPoint& point, bool shift) {
    // Widget y grows downwards, so moving up raises the value. Fractions add up over the moves: at
    // factor 0.125, 5 pixels give 0.625 and no step, 3 more give 1.0 and one step.
    m_dragOffset += static_cast<double>(m_lastPos.y() - point.y()) * dragFactor(shift);
    // Pinned at the ends: the overshoot is dropped, so turning back acts at once.
    const double start = m_dragStartValue;
    if (start + m_dragOffset < minimum())
        m_dragOffset = minimum() - start;
    else if (start + m_dragOffset > maximum())
        m_dragOffset = maximum() - start;
    // The offset is truncated, not the sum, so both directions need the same distance: from 3, an
    // offset of -0.625 stays at 3 rather than falling to 2.
    setValue(static_cast<int>(start + std::trunc(m_dragOffset)));
    m_lastPos = parkPointer();
}

void CPixmapSlider_tollan::mouseRelease() {
    // A release without a hidden pointer must not move it to an old press position.
    if (!m_cursorHidden)
        return;
    if (pointerPosition() != m_pressGlobalPos)
        setPointerPosition(m_pressGlobalPos);
    unsetCursor();
    m_cursorHidden = false;
}

void CPixmapSlider_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    mousePress(event->position().toPoint());
    m_dragging = true;
}

void CPixmapSlider_tollan::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (!m_dragging) {
        // The press went elsewhere; the drag starts here.
        mousePress(point);
        m_dragging = true;
        return;
    }
    // The modifiers delivered with the move are the keyboard's state at that
    // move; the application-wide state can lag behind synthesised input.
    mouseMove(point, event->modifiers().testFlag(Qt::ShiftModifier));
}

void CPixmapSlider_tollan::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    mouseRelease();
}

void CPixmapSlider_tollan::wheelEvent(QWheelEvent* event) {
    const QPoint p = event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
    if (!rect().contains(p))
        return;
    const QPoint angle = event->angleDelta();
    // A wheel that reports only horizontal movement works too. Just the sign counts, so the size
    // of the angle does not change the step.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta == 0)
        return;
    int step = delta > 0 ? NS_Widgets_tollan::wheelStep(singleStep()) : -NS_Widgets_tollan::wheelStep(singleStep());
    if (invertedControls())
        step = -step;
    // Added in 64 bits and clamped before narrowing, so a step near the int limits cannot wrap:
    // 125 plus 4 with a maximum of 127 gives 127.
    setValue(static_cast<int>(std::clamp<qint64>(qint64(value()) + step, minimum(), maximum())));
    event->accept();
}

void CPixmapSlider_tollan::focusOutEvent(QFocusEvent* event) {
    unsetCursor();
    QAbstractSlider::focusOutEvent(event);
}

void CPixmapSlider_tollan::enterEvent(QEnterEvent* event) {
    QAbstractSlider::enterEvent(event);
    showInformation();
}

void CPixmapSlider_tollan::leaveEvent(QEvent* event) {
    QAbstractSlider::leaveEvent(event);
    hideInformation();
}
