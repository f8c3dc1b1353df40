/*
 * Turns mouse, key and wheel input into the value of a range control and keeps a thumb in step
 * with it. A press reads the slider mode and sets m_state; moves then run through
 * offsetMousePosition into fineAdjust or moveSlider, and resetState ends the action and settles
 * the value. Two measures of the value live side by side: the thumb's pixel position for coarse
 * drags, and m_fineValue, which keeps fractions while Shift is held. Flags such as m_fineActive
 * and m_shiftRestart decide which of them counts.
 */
#include "widgets/Slider.h"

#include "framework/memapi/MemProxy.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/WidgetConstants.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Timing of a held press beside the thumb: the first page step comes at once, repeatTimeout runs
// after 300 ms without stepping, and the next steps follow at 400 ms, 500 ms and so on.
constexpr int kSliderRepeatFirstMs = 300;
constexpr int kSliderRepeatMs = 100;
constexpr int kSliderRampFirstMs = 500;

// One wheel accumulator for all sliders: the fraction collected belongs to
// the slider last turned, and a turn on another slider drops it.
struct SliderWheelAccumulator {
    // A QPointer goes null with its widget, so a new slider created at the same address is not
    // taken for the old owner.
    QPointer<QWidget> owner;
    float amount = 0.0f;
};

SliderWheelAccumulator& sliderWheel() {
    static SliderWheelAccumulator accumulator;
    return accumulator;
}

// Describes the slider's present state to the style; the geometry calls and the painting build on
// it. No sub-controls are set, so paintEvent has to add the ones it wants drawn.
QStyleOptionSlider sliderStyleOption(const CSlider_tollan& slider) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider.orientation();
    option.maximum = slider.maxValue();
    option.minimum = slider.minValue();
    option.tickPosition = static_cast<QSlider::TickPosition>(slider.tickmarks());
    option.tickInterval = slider.tickInterval();
    // Right-to-left is expressed through upsideDown alone. The direction is fixed to left-to-right
    // below so that the style does not mirror a second time.
    option.upsideDown = slider.orientation() == Qt::Horizontal && slider.layoutDirection() == Qt::RightToLeft;
    option.direction = Qt::LeftToRight;
    option.sliderPosition = slider.value();
    option.sliderValue = slider.value();
    option.singleStep = slider.lineStep();
    option.pageStep = slider.pageStep();
    if (slider.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return option;
}

// The mask drops other modifiers such as the keypad flag, while Ctrl+Shift does not pass.
bool sliderShiftAlone(Qt::KeyboardModifiers modifiers) {
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
           Qt::ShiftModifier;
}

} // namespace

CSlider_tollan::CSlider_tollan(int minValue, int maxValue, int pageStep, int value, Qt::Orientation orientation,
                               QWidget* parent, const char* name)
    : QWidget(parent), CRangeControl_tollan(minValue, maxValue, 1, pageStep, value), m_orientation(orientation) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    init();
    // init sets m_thumbValue to 0, so the starting value has to be stored after it.
    m_thumbValue = CRangeControl_tollan::value();
}

CSlider_tollan::CSlider_tollan(Qt::Orientation orientation, QWidget* parent, const char* name)
    : QWidget(parent), m_orientation(orientation) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    init();
}

CSlider_tollan::CSlider_tollan(QWidget* parent, const char* name) : CSlider_tollan(Qt::Vertical, parent, name) {}

CSlider_tollan::~CSlider_tollan() = default;

void CSlider_tollan::init() {
    m_dragStart = std::make_unique<int>(0);
    // Created by the first press that pages, and kept from then on.
    m_repeatTimer = nullptr;
    m_thumbPos = 0;
    m_thumbValue = 0;
    m_grabOffset = 0;
    m_state = Idle;
    m_tracking = true;
    m_tickmarks = NoMarks;
    m_tickInterval = 0;
    setFocusPolicy(Qt::ClickFocus);
    // The style option reads the tick settings, so they must be set before this call.
    initTicks();
    m_fineValue = 0.0;
    m_fineStartValue = 0.0;
    m_rampActive = false;
    m_rampUp = true;
    m_fineActive = false;
    m_shiftRestart = false;
    m_fineEndedByKey = false;
    m_sliderMode = kModeThumb;
    m_hideCursorOnDrag = true;
    // Stretches along the slider and stays fixed across it; for a vertical slider the two are
    // swapped.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_orientation == Qt::Vertical)
        policy.transpose();
    setSizePolicy(policy);
    // A later setOrientation may still transpose it.
    setAttribute(Qt::WA_WState_OwnSizePolicy, false);
    // Single-shot, so each further ramp step needs a new startSlideTimer.
    m_slideTimer = new QTimer(this);
    m_slideTimer->setSingleShot(true);
    connect(m_slideTimer, &QTimer::timeout, this, &CSlider_tollan::slideTimer);
}

// ---- Settings ------------------------------------------------------------------------

void CSlider_tollan::setOrientation(Qt::Orientation orientation) {
    if (orientation == m_orientation)
        return;
    // The attribute is set once someone has chosen a policy for this widget, and that choice is
    // kept. Otherwise the default is turned with the slider, and the flag is cleared again because
    // setSizePolicy sets it.
    if (!testAttribute(Qt::WA_WState_OwnSizePolicy)) {
        QSizePolicy policy = sizePolicy();
        policy.transpose();
        setSizePolicy(policy);
        setAttribute(Qt::WA_WState_OwnSizePolicy, false);
    }
    m_orientation = orientation;
    if (orientation == Qt::Horizontal)
        m_horDir = true;
    // The space for the thumb now runs along the other axis, so its position must be worked out
    // again.
    rangeChange();
    update();
}

void CSlider_tollan::setTickmarks(TickSetting setting) {
    m_tickmarks = setting;
    initTicks();
    update();
}

void CSlider_tollan::setTickInterval(int interval) {
    m_tickInterval = std::max(0, interval);
    update();
}

void CSlider_tollan::initTicks() {
    const QStyleOptionSlider option = sliderStyleOption(*this);
    m_tickOffset = style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, &option, this);
}

void CSlider_tollan::addStep() {
    // The sum is formed in 64 bits, since a value near the int limit plus a page would overflow. A
    // step past the end stops there: 95 plus 10 with a maximum of 100 gives 100. The three methods
    // below work the same way.
    setValue(static_cast<int>(std::clamp<qint64>(static_cast<qint64>(value()) + pageStep(), minValue(), maxValue())));
}

void CSlider_tollan::subtractStep() {
    setValue(static_cast<int>(std::clamp<qint64>(static_cast<qint64>(value()) - pageStep(), minValue(), maxValue())));
}

void CSlider_tollan::addLine() {
    setValue(static_cast<int>(std::clamp<qint64>(static_cast<qint64>(value()) + lineStep(), minValue(), maxValue())));
}

void CSlider_tollan::subtractLine() {
    setValue(static_cast<int>(std::clamp<qint64>(static_cast<qint64>(value()) - lineStep(), minValue(), maxValue())));
}

// ---- Geometry ---------------------------------------------------------------------------

QRect CSlider_tollan::sliderRect() const {
    const QStyleOptionSlider option = sliderStyleOption(*this);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int CSlider_tollan::getSlideLength() const {
    const QStyleOptionSlider option = sliderStyleOption(*this);
    return style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
}

int CSlider_tollan::getSlideThickness() const {
    const QStyleOptionSlider option = sliderStyleOption(*this);
    return style()->pixelMetric(QStyle::PM_SliderThickness, &option, this);
}

int CSlider_tollan::available() const {
    const QStyleOptionSlider option = sliderStyleOption(*this);
    return style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option, this);
}

int CSlider_tollan::positionFromValue(int value) const {
    const int space = available();
    const int position = CRangeControl_tollan::positionFromValue(value, space);
    // Right-to-left mirrors the position: 30 of 100 pixels becomes 70. valueFromPosition must
    // mirror as well, or a dragged thumb would run away from the pointer.
    if (m_orientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft)
        return space - position;
    return position;
}

int CSlider_tollan::valueFromPosition(int position) const {
    const int result = CRangeControl_tollan::valueFromPosition(position, available());
    // Mirrors the value within the range: for 0 to 127, a result of 27 becomes 100. The sum of
    // both limits may not fit an int, hence the 64 bits.
    if (m_orientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft)
        return static_cast<int>(static_cast<qint64>(minValue()) + maxValue() - result);
    return result;
}

void CSlider_tollan::getWidgetRect(QRect& rect) const {
    // A size given in both dimensions is used together with its position. Otherwise a missing
    // dimension comes from the widget, and the rectangle starts at the origin.
    if (m_entireSliderSize.width() > 0 && m_entireSliderSize.height() > 0) {
        rect = m_entireSliderSize;
        return;
    }
    const int w = m_entireSliderSize.width() > 0 ? m_entireSliderSize.width() : width();
    const int h = m_entireSliderSize.height() > 0 ? m_entireSliderSize.height() : height();
    rect = QRect(0, 0, w, h);
}

QPoint CSlider_tollan::globalCenterPos() const {
    // A hidden widget uses the stored origin if there is one; (-1, -1) marks it as unset.
    if (isHidden() && m_globalOrigin != QPoint(-1, -1))
        return m_globalOrigin + rect().center();
    return mapToGlobal(rect().center());
}

// Converts a widget point to coordinates that start at m_slideRange, along the slider's axis: with
// a range starting at x = 10, x = 35 becomes 25. The result tells whether the point lay inside,
// but out is filled either way, and mouseMoveEvent relies on that. A null range passes the point
// through. With comeNear, a point outside may start a ramp.
bool CSlider_tollan::offsetMousePosition(const QPoint& point, QPoint& out, bool comeNear) {
    out = QPoint(-1, -1);
    if (m_slideRange.isNull()) {
        out = point;
        return true;
    }
    out = m_orientation == Qt::Horizontal ? QPoint(point.x() - m_slideRange.left(), point.y())
                                          : QPoint(point.x(), point.y() - m_slideRange.top());
    if (m_slideRange.contains(point))
        return true;
    if (m_state != Dragging && comeNear)
        knobComenear(out);
    return false;
}

QSize CSlider_tollan::sizeHint() const {
    // The style must be settled before its metrics are asked for.
    ensurePolished();
    int thickness = getSlideThickness();
    if (m_tickmarks & Above)
        thickness += 5;
    if (m_tickmarks & Below)
        thickness += 5;
    const QSize contents = m_orientation == Qt::Horizontal ? QSize(84, thickness) : QSize(thickness, 84);
    const QStyleOptionSlider option = sliderStyleOption(*this);
    return style()->sizeFromContents(QStyle::CT_Slider, &option, contents, this);
}

QSize CSlider_tollan::minimumSizeHint() const {
    QSize size = sizeHint();
    // The length may shrink to that of the handle, while the thickness keeps the full hint.
    if (m_orientation == Qt::Horizontal)
        size.setWidth(getSlideLength());
    else
        size.setHeight(getSlideLength());
    return size;
}

// ---- Moving the thumb ----------------------------------------------------------------------

void CSlider_tollan::moveSlider(int position) {
    // The inner max keeps the bounds in order when the style reports negative space, as std::clamp
    // requires.
    int clamped = std::clamp(position, 0, std::max(0, available()));
    const int newValue = valueFromPosition(clamped);
    const QStyleOptionSlider option = sliderStyleOption(*this);
    // With a snapping style the thumb rests where its value belongs rather than under the pointer.
    if (style()->styleHint(QStyle::SH_Slider_SnapToValue, &option, this))
        clamped = positionFromValue(newValue);
    if (clamped != m_thumbPos)
        reallyMoveSlider(clamped);
    // sliderMoved reports the drag even without tracking. In that case value() keeps its old
    // number until resetState sets it.
    if (newValue != m_thumbValue) {
        m_thumbValue = newValue;
        emit sliderMoved(newValue);
    }
    if (m_tracking && m_thumbValue != value())
        setValue(m_thumbValue);
}

void CSlider_tollan::valueChange() {
    // moveSlider stores m_thumbValue before it calls setValue, so a thumb that was just dragged is
    // not moved again here. Both signals go out on every call, changed or not; mousePressEvent
    // uses this to announce the value at the start.
    if (m_thumbValue != value()) {
        m_thumbValue = value();
        reallyMoveSlider(positionFromValue(value()));
    }
    emit changePos(positionFromValue(value()));
    emit valueChanged(value());
}

// Places the thumb anew for an unchanged value, after the range, size or orientation has changed.
// No signal is emitted here.
void CSlider_tollan::rangeChange() {
    const int position = positionFromValue(value());
    if (position != m_thumbPos)
        reallyMoveSlider(position);
}

void CSlider_tollan::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rangeChange();
    initTicks();
}

void CSlider_tollan::resetState() {
    // The next press connects the timer afresh. A connection left over would make one timeout run
    // several slots.
    if (m_repeatTimer) {
        m_repeatTimer->stop();
        m_repeatTimer->disconnect(this);
    }
    switch (m_state) {
    case Dragging:
        // After a coarse drag the thumb's position gives the value. After a fine one it is too
        // rough, so m_fineValue is used, also when Shift was let go just before the button and
        // m_fineActive is already off.
        if (!m_fineActive && !m_fineEndedByKey) {
            // Without travel the position says nothing about the value.
            if (available() > 0)
                setValue(valueFromPosition(m_thumbPos));
        } else {
            setValue(static_cast<int>(std::trunc(m_fineValue)));
            m_fineEndedByKey = false;
        }
        emit sliderReleased();
        break;
    // Paging has set its values step by step, so nothing is left to settle.
    case Idle:
    case PagingUp:
    case PagingDown:
        break;
    default: {
        const QByteArray name = objectName().isEmpty() ? QByteArray("unnamed") : objectName().toLocal8Bit();
        qWarning("CSlider: (%s) in wrong state", name.constData());
        break;
    }
    }
    m_state = Idle;
}

// ---- Mode actions ---------------------------------------------------------------------------

void CSlider_tollan::knobJump(const QPoint& point) {
    // Puts the middle of the thumb under the pointer: at 60 with a thumb of 20 it moves to 50.
    // During fine adjustment the thumb stays, and counting starts from the present value.
    if (!m_fineActive)
        moveSlider(goodPart(point) - goodPart(QPoint(sliderRect().width(), sliderRect().height())) / 2);
    else
        m_fineValue = value();
    m_state = Dragging;
    // Taken after the move, because it has to match the thumb's new position; otherwise the next
    // mouse move would shift it again.
    m_grabOffset = goodPart(point) - m_thumbPos;
}

void CSlider_tollan::knobRelative(const QPoint& point) {
    m_state = Dragging;
    // The thumb stays where it is and just the distance is kept: pointer 80 and thumb 30 give 50,
    // so a move to 85 takes the thumb to 35.
    m_grabOffset = goodPart(point) - m_thumbPos;
}

void CSlider_tollan::knobComenear(const QPoint& point) {
    // Ramp mode alone reacts to a press beside the slide range. The first step is taken at once
    // and the timer is set for the next.
    if (m_sliderMode != kModeRamp)
        return;
    m_rampActive = true;
    m_rampTarget = point;
    moveRamp();
    startSlideTimer(kSliderRampFirstMs);
}

void CSlider_tollan::startSlideTimer(int milliseconds) {
    m_slideTimer->start(milliseconds);
}

// Takes one step towards m_rampTarget and ends the ramp when the thumb has reached it. The timer
// is not restarted here.
void CSlider_tollan::moveRamp() {
    if (!m_rampActive)
        return;
    const int direction = m_orientation == Qt::Horizontal ? 1 : -1;
    const int centre = getRealPosition();
    const int target = goodPart(m_rampTarget);
    int step = 0;
    if (centre < target) {
        // m_rampUp means that the coordinate grows, not the value: on a vertical slider the target
        // then lies below and the value falls.
        m_rampUp = true;
        step = direction;
    } else if (centre > target) {
        m_rampUp = false;
        step = -direction;
    } else {
        m_rampActive = false;
    }
    // Shift was pressed since the last step, so fine counting starts from the present value before
    // this step is taken.
    if (m_shiftRestart) {
        m_shiftRestart = false;
        m_fineValue = value();
        m_fineActive = true;
    }
    if (m_fineActive && m_rampActive) {
        const int space = available();
        if (space == 0)
            return;
        // A quarter of the value that one pixel stands for. With a range of 127 over 127 pixels k
        // is 0.25, so climbing by one takes four steps; m_fineValue keeps the fractions that
        // setValue cannot.
        const double k = (static_cast<double>(maxValue()) - minValue()) / space * 0.25;
        const bool raise = (m_orientation == Qt::Horizontal) == m_rampUp;
        m_fineValue = std::clamp(m_fineValue + (raise ? k : -k), static_cast<double>(minValue()),
                                 static_cast<double>(maxValue()));
        setValue(static_cast<int>(std::trunc(m_fineValue)));
    } else if (m_rampActive) {
        setValue(static_cast<int>(std::clamp<qint64>(static_cast<qint64>(value()) + step, minValue(), maxValue())));
    }
}

void CSlider_tollan::movePointer(const QPoint& global) {
    m_pointerRequest = global;
    ++m_pointerRequests;
    QCursor::setPos(global);
}

// ---- Fine adjustment --------------------------------------------------------------------------

void CSlider_tollan::calcPredictionPoint(int& pMax, int& pMin) const {
    // Finds the pointer coordinates at which fine adjustment reaches either limit. With k = 0.25,
    // a range of 0 to 100 and a start at value 50 and x = 200, each limit is 50 / 0.25 = 200
    // pixels away: pMax is 400 and pMin 0. On a vertical slider the two change sides. Without
    // space or range both fall on the start.
    const int space = available();
    const double k = space == 0 ? 0.0 : (static_cast<double>(maxValue()) - minValue()) / space * 0.25;
    const int start = goodPart(m_fineStartPoint);
    if (!(k > 0)) {
        pMax = pMin = start;
        return;
    }
    const double up = (maxValue() - m_fineStartValue) / k;
    const double down = (m_fineStartValue - minValue()) / k;
    if (m_orientation == Qt::Horizontal) {
        pMax = static_cast<int>(start + up);
        pMin = static_cast<int>(start - down);
    } else {
        pMax = static_cast<int>(start - up);
        pMin = static_cast<int>(start + down);
    }
}

// Tells whether a move may still change the fine value. At a limit, travel beyond its predicted
// point is ignored until the pointer comes back: with the maximum at 400, a pointer at 430 gives
// false and one at 400 gives true. pMin comes first here, but second in calcPredictionPoint.
bool CSlider_tollan::isHighPrecisionAction(int pMin, int pMax, const QPoint& point) const {
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int at = goodPart(point);
    if (m_fineValue >= maxValue())
        return horizontal ? at <= pMax : at >= pMax;
    if (m_fineValue <= minValue())
        return horizontal ? at >= pMin : at <= pMin;
    return true;
}

void CSlider_tollan::fineAdjust(const QPoint& point) {
    // The first call, or the first after Shift was pressed anew, sets the anchor to the pointer
    // itself, so it starts with a distance of 0 and the value does not jump.
    if (!m_fineActive || m_shiftRestart) {
        m_fineAnchor = goodPart(point);
        m_fineActive = true;
        m_fineValue = m_fineStartValue = value();
        m_shiftRestart = false;
        m_fineStartPoint = m_shiftPressPoint != QPoint(-1, -1) ? m_shiftPressPoint : point;
    }
    const int space = available();
    if (space == 0)
        return;
    const double k = (static_cast<double>(maxValue()) - minValue()) / space * 0.25;
    int pMax = 0;
    int pMin = 0;
    calcPredictionPoint(pMax, pMin);
    if (!isHighPrecisionAction(pMin, pMax, point) && !relativeDrag())
        return;
    // Distance counts from the last anchor, not from the start: 8 pixels at k = 0.25 change the
    // value by 2. Upward travel raises a vertical slider, hence the minus there.
    const int distance = goodPart(point) - m_fineAnchor;
    if (m_orientation == Qt::Horizontal)
        m_fineValue += k * distance;
    else
        m_fineValue -= k * distance;
    m_fineValue = std::clamp(m_fineValue, static_cast<double>(minValue()), static_cast<double>(maxValue()));
    // At a limit the anchor stays on the predicted point, so that overshoot is not counted on the
    // way back: from 400, a return to 396 lowers the value by 1 at k = 0.25. In relative and jump
    // mode the anchor follows the pointer, and turning back takes effect at once.
    if (relativeDrag() || m_sliderMode == kModeJump)
        m_fineAnchor = goodPart(point);
    else if (m_fineValue >= maxValue())
        m_fineAnchor = pMax;
    else if (m_fineValue <= minValue())
        m_fineAnchor = pMin;
    else
        m_fineAnchor = goodPart(point);
    setValue(static_cast<int>(std::trunc(m_fineValue)));
}

// ---- Pointer -----------------------------------------------------------------------------------

void CSlider_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Read on every press, so a changed mode takes effect with the next one.
    m_sliderMode = getSlidermodeMemAPI();
    const QPoint p = event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
    const bool shift = sliderShiftAlone(event->modifiers());
    if (shift)
        m_shiftPressPoint = p;
    QPoint q;
    // A press outside the slide range ends here; in ramp mode offsetMousePosition has started the
    // ramp by now.
    if (!offsetMousePosition(p, q, true))
        return;
    m_fineAnchor = goodPart(q);
    const QRect thumb = sliderRect();
    if (thumb.contains(q)) {
        m_state = Dragging;
        m_grabOffset = goodPart(q) - m_thumbPos;
    }
    m_fineEndedByKey = false;
    // Ends what a former press left running, such as the paging timer. It leaves m_state Idle,
    // which is why Dragging is set once more further down.
    resetState();
    *m_dragStart = m_thumbValue;
    // A relative drag hides the cursor and parks it at the widget's centre, so travel is not
    // limited by the screen edge. m_cursorOffset remembers the jump, and mouseMoveEvent subtracts
    // it.
    if (relativeDrag()) {
        m_pressGlobalPos = event->globalPosition().toPoint();
        setCursor(Qt::BlankCursor);
        const QPoint centre = globalCenterPos();
        m_cursorOffset = centre - m_pressGlobalPos;
        movePointer(centre);
    }
    emit alternativeDisplayBegin();
    valueChange();
    // Must come before the mode is acted on, since knobJump leaves the thumb in place once
    // m_fineActive is set.
    if (shift && m_sliderMode == kModeJump && !m_fineActive) {
        m_fineActive = true;
        m_fineValue = value();
        // Where the fine range ends are measured from.
        m_fineStartValue = value();
        m_fineStartPoint = q;
    }
    if (thumb.contains(q)) {
        m_state = Dragging;
        m_grabOffset = goodPart(q) - m_thumbPos;
        emit sliderPressed();
    } else {
        const bool horizontal = m_orientation == Qt::Horizontal;
        const bool before = horizontal ? q.x() < thumb.left() : q.y() < thumb.top();
        const bool after = horizontal ? q.x() > thumb.right() : q.y() > thumb.bottom();
        if (before || after) {
            // A slider that is also a memory proxy acts by its mode; a plain one pages towards the
            // press and repeats while held.
            if (dynamic_cast<TMemProxy_tollan*>(this)) {
                branchProcessingModeSlider(q);
            } else {
                const bool leftToRight = layoutDirection() == Qt::LeftToRight;
                // Before the thumb means a page down in a left-to-right layout and a page up in a
                // right-to-left one.
                if (before == leftToRight) {
                    m_state = PagingDown;
                    subtractStep();
                } else {
                    m_state = PagingUp;
                    addStep();
                }
                if (!m_repeatTimer) {
                    m_repeatTimer = new QTimer(this);
                    m_repeatTimer->setSingleShot(true);
                }
                connect(m_repeatTimer, &QTimer::timeout, this, &CSlider_tollan::repeatTimeout);
                // repeatTimeout leaves the timer repeating, so a reused one has to be set back.
                m_repeatTimer->setSingleShot(true);
                m_repeatTimer->start(kSliderRepeatFirstMs);
            }
        }
    }
    update(sliderRect());
}

void CSlider_tollan::repeatTimeout() {
    if (!m_repeatTimer)
        return;
    // The timer leaves this method and is tied to the page step itself, in the direction noted in
    // m_state. resetState cuts that tie.
    m_repeatTimer->disconnect(this);
    if (m_state == PagingDown)
        connect(m_repeatTimer, &QTimer::timeout, this, &CSlider_tollan::subtractStep);
    else if (m_state == PagingUp)
        connect(m_repeatTimer, &QTimer::timeout, this, &CSlider_tollan::addStep);
    m_repeatTimer->setSingleShot(false);
    m_repeatTimer->start(kSliderRepeatMs);
}

void CSlider_tollan::mouseMoveEvent(QMouseEvent* event) {
    // Does the work of mouseReleaseEvent, so a drag whose release never arrived still ends and the
    // cursor returns.
    if (!(event->buttons() & Qt::LeftButton)) {
        if (relativeDrag() && m_state == Dragging) {
            if (QCursor::pos() != m_pressGlobalPos)
                movePointer(m_pressGlobalPos);
            unsetCursor();
        }
        m_rampActive = false;
        m_rampTarget = QPoint(-1, -1);
        m_shiftPressPoint = QPoint(-1, -1);
        resetState();
        emit alternativeDisplayEnd();
        update(sliderRect());
        return;
    }
    QPoint p = event->position().toPoint();
    if (relativeDrag() && m_state == Dragging) {
        // Restores the position the pointer would have without the jumps to the centre. Press at
        // 110 with the centre at 150: the offset is 40, a move to 155 counts as 115, and the
        // offset becomes 35, so the following event at 150 counts as 115 again.
        p -= m_cursorOffset;
        const QPoint centre = globalCenterPos();
        const QPoint global = event->globalPosition().toPoint();
        m_cursorOffset += centre - global;
        // Moving a cursor that is already there could keep causing further mouse moves.
        if (global != centre)
            movePointer(centre);
    }
    p += NS_Widgets_tollan::kPositionCorrection;
    QPoint q;
    // The result is not needed: a drag may leave the slide range, and moveSlider clamps the
    // position.
    offsetMousePosition(p, q, false);
    m_lastPoint = q;
    // From this move on the thumb's position gives the value again, not the fine value kept at the
    // release of Shift.
    m_fineEndedByKey = false;
    if (sliderShiftAlone(event->modifiers()) && m_state == Dragging) {
        fineAdjust(q);
        return;
    }
    if (m_rampActive)
        autoMovingMousemove(q);
    if (m_state != Dragging)
        return;
    if (!dynamic_cast<TMemProxy_tollan*>(this)) {
        const QStyleOptionSlider option = sliderStyleOption(*this);
        const int m = style()->pixelMetric(QStyle::PM_MaximumDragDistance, &option, this);
        // A negative distance means no limit. Otherwise a pointer straying too far puts the thumb
        // back to its value at the press, and coming back resumes the drag. For a vertical slider
        // of 20 by 100 and m = 30, the reach goes from -20 to 90 across and from -30 to 130 along.
        if (m >= 0) {
            const QRect r = rect();
            const QRect reach = m_orientation == Qt::Horizontal
                                    ? QRect(r.x() - m, r.y() - 2 * m / 3, r.width() + 2 * m, r.height() + 3 * m)
                                    : QRect(r.x() - 2 * m / 3, r.y() - m, r.width() + 3 * m, r.height() + 2 * m);
            if (!reach.contains(p)) {
                moveSlider(positionFromValue(*m_dragStart));
                return;
            }
        }
    }
    moveSlider(goodPart(q) - m_grabOffset);
    if (relativeDrag()) {
        // Travel past an end is forgotten, so turning back moves the thumb at once. With 100
        // available, pointer 130 and offset 20, d is 110 and the offset becomes 30; the next
        // pointer at 129 then gives 99.
        const int d = goodPart(q) - m_grabOffset;
        if (d < 0)
            m_grabOffset = goodPart(q);
        else if (d > available())
            m_grabOffset = goodPart(q) - available();
    }
}

void CSlider_tollan::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (relativeDrag() && m_state == Dragging) {
        // The cursor goes back to where it was pressed before it is shown again.
        movePointer(m_pressGlobalPos);
        unsetCursor();
    }
    m_rampActive = false;
    m_rampTarget = QPoint(-1, -1);
    m_shiftPressPoint = QPoint(-1, -1);
    // The value is settled and sliderReleased sent before alternativeDisplayEnd goes out.
    resetState();
    emit alternativeDisplayEnd();
    update(sliderRect());
}

// ---- Keys, focus, wheel ------------------------------------------------------------------------

void CSlider_tollan::keyPressEvent(QKeyEvent* event) {
    const SliderState saved = m_state;
    // Code run by setValue sees a drag while the key is handled. Each way out has to restore the
    // saved state, including the one for unknown keys.
    m_state = Dragging;
    switch (event->key()) {
    case Qt::Key_Home:
        setValue(minValue());
        break;
    case Qt::Key_End:
        setValue(maxValue());
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        subtractLine();
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        addLine();
        break;
    case Qt::Key_PageUp:
        addStep();
        break;
    case Qt::Key_PageDown:
        subtractStep();
        break;
    case Qt::Key_Shift:
        // Changes no value yet: the next fineAdjust or moveRamp starts its fine counting from the
        // value of that moment.
        m_shiftRestart = true;
        break;
    default:
        m_state = saved;
        QWidget::keyPressEvent(event);
        return;
    }
    m_state = saved;
}

void CSlider_tollan::keyReleaseEvent(QKeyEvent* event) {
    m_shiftRestart = false;
    if ((event->key() & Qt::Key_Shift) == Qt::Key_Shift) {
        if (m_fineActive) {
            m_fineActive = false;
            // Tells resetState to keep the fine value if the button is released before another
            // move.
            m_fineEndedByKey = true;
            // Takes hold of the thumb where fine adjustment left it: last point 140 and thumb 60
            // give 80, so a coarse move to 141 continues at 61 without a jump.
            if (m_sliderMode == kModeRelative)
                m_grabOffset = goodPart(m_lastPoint) - m_thumbPos;
        }
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CSlider_tollan::focusOutEvent(QFocusEvent* event) {
    m_fineActive = false;
    m_fineEndedByKey = false;
    if (relativeDrag() && m_state == Dragging)
        unsetCursor();
    // The drag is dropped without settling a value, and a later button release finds nothing to
    // end.
    m_state = Idle;
    QWidget::focusOutEvent(event);
}

void CSlider_tollan::wheelEvent(QWheelEvent* event) {
    const QPoint p = event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
    if (!widgetRect().contains(p)) {
        event->ignore();
        return;
    }
    SliderWheelAccumulator& wheel = sliderWheel();
    if (wheel.owner != this) {
        wheel.amount = 0.0f;
        wheel.owner = this;
    }
    const QPoint angle = event->angleDelta();
    // A wheel that turns sideways counts when there is no vertical turn.
    const qint64 delta = angle.y() != 0 ? angle.y() : angle.x();
    qint64 n = delta * NS_Widgets_tollan::wheelStep(lineStep());
    if (!m_horDir)
        n = -n;
    // Parts of a notch add up until they make a whole step: at a wheel step of 1, two half notches
    // move the value by one.
    wheel.amount += static_cast<float>(n) / NS_Widgets_tollan::kWheelNotch;
    if (std::fabs(wheel.amount) < 1.0f)
        return;
    // Cuts towards zero in both directions: 2.5 moves by 2 and keeps 0.5, -1.25 moves by -1 and
    // keeps -0.25.
    const float whole = std::trunc(wheel.amount);
    const int low = minValue();
    const int high = maxValue();
    // The steps are added on the transformed scale, and the second call of
    // applyFlipedTransformation takes the result back to the slider's own.
    const double flipped = static_cast<double>(applyFlipedTransformation(value(), low, high)) + whole;
    // Converting a double outside the int range is undefined, so it is limited first.
    const int inside = static_cast<int>(std::clamp(flipped, -2147483648.0, 2147483647.0));
    setValue(applyFlipedTransformation(inside, low, high));
    wheel.amount -= whole;
    event->accept();
    if (QWidget* page = NS_Widgets_tollan::nearestEditorPage(this))
        page->setFocus(Qt::OtherFocusReason);
}

// ---- Painting ---------------------------------------------------------------------------------

void CSlider_tollan::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The option carries value(), not m_thumbPos, so without tracking the style is still given the
    // old value during a drag.
    QStyleOptionSlider option = sliderStyleOption(*this);
    option.rect = rect();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (m_tickmarks != NoMarks)
        option.subControls |= QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
