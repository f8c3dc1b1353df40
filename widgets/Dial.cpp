/*
 * Turns drags, wheel notches and key steps into a slider value and keeps it in step with a bound
 * parameter. User input ends in setValue(), whose valueChanged() signal runs valueChange(), which
 * writes to the parameter and requests a repaint. Changes from the model arrive in process(),
 * which sets range and value silenced so that they are not written back. A drag works on angles or
 * on counted pixels, depending on the knob mode, and mousePress() sets up the state that
 * mouseMove() carries on. The picture is one frame of a grid image, its row taken from the value.
 */
#include "widgets/Dial.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"
#include "widgets/WidgetConstants.h"

#include <QCursor>
#include <QDataStream>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

Q_LOGGING_CATEGORY(lcDial, "tollan.widgets.dial")


// Movement in linear mode per pixel, by the size of the range: small ranges
// need more pixels per step.
double linearFactor(double range) {
    // At speed 1, ranges of 8, 16 and 32 each take 64 pixels from end to end (8 / 0.125); above 32
    // one pixel is one step.
    if (range <= 8)
        return 0.125;
    if (range <= 16)
        return 0.25;
    if (range > 32)
        return 1.0;
    return 0.5;
}

// A double inside [low, high] as an int (NaN gives low).
int boundedInt(double value, int low, int high) {
    // Negated so that NaN ends here too: converting NaN or an out-of-range double to int is
    // undefined.
    if (!(value >= low))
        return low;
    if (value > high)
        return high;
    return static_cast<int>(value);
}

void movePointerTo(const QPoint& global) {
    // Setting the pointer can itself cause a mouse move, so a pointer already in place is left
    // alone.
    if (QCursor::pos() != global)
        QCursor::setPos(global);
}

} // namespace

CDial_tollan::CDial_tollan(QWidget* parent) : QAbstractSlider(parent), m_linked(this) {
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QAbstractSlider::valueChanged, this, &CDial_tollan::valueChange);
}

CDial_tollan::~CDial_tollan() {
    // The tip is a child of the dial's parent, not of the dial, so it would outlive the dial if it
    // were not deleted here.
    delete m_numberTip.data();
    NS_Widgets_tollan::leaveObserver(*this);
}

// ---- Binding ------------------------------------------------------------------

void CDial_tollan::connectMemAPI() {
    NS_Widgets_tollan::registerSilenced(*this);
}

void CDial_tollan::disconnectMemAPI() {
    TMemProxy_tollan::disconnectMemAPI();
}

QString CDial_tollan::displayText(int value) const {
    QString text;
    if (!ready())
        return text;
    QPixmap picture;
    const auto part = static_cast<short>(channel + channelBase);
    // The call also takes a picture, which is dropped; the text counts only when the call answers
    // S_OK.
    if (memAPI->MAPI_getDisplayStringForValue(part, m_tableId, &text, &picture, value, 0, block, parameter) != S_OK)
        return QString();
    return text;
}

void CDial_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    if (!ready())
        return;
    // Widgets may be touched only on the main thread, so a notification from another thread is
    // posted as an event and nothing is changed here.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    if (operation < kMemProxyNotify || operation > kMemProxyResetAlt)
        return;
    {
        // The range goes first because setValue() clamps to it. A narrower range can itself move
        // the value: a dial at 100 given a maximum of 64 emits valueChanged(64), which without the
        // silence would be written to the parameter.
        TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
        setRange(memAPI->MAPI_getIndParamMin(block, parameter, channel, nullptr),
                 memAPI->MAPI_getIndParamMax(block, parameter, channel, nullptr));
    }
    int value = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
    QDataStream* copied = nullptr;
    value = NS_Widgets_tollan::operationValue(*this, rawData, operation, value, lcDial(), &copied);
    if (copied)
        m_linked.copyRecords(*copied);

    TMemSilentHelper silence(silenceCounter, operation);
    setValue(value);
    // Sent even when setValue() changed nothing and valueChanged() stayed quiet, so listeners and
    // the tip still get the current text.
    emit memoryAPIValueChange(value);
    const QString text = displayText(value);
    emit textualValueChange(text);
    if (CDialTip* tip = m_numberTip.data())
        tip->setText(text);
}

void CDial_tollan::valueChange(int val) {
    if (memAPI && connected && memAPIReady() && silenceCounter == 0 && !m_followingModel) {
        // A value the parameter already holds is not written again.
        if (memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr) != val) {
            memAPI->MAPI_setIndParam(block, parameter, channel, val, memAPI->MAPI_dirtyAllFlags(nullptr),
                                     IMemAPI::EPostAction_Default);
            // If 50 was written and the model kept 48, setValue(48) re-enters this method through
            // valueChanged(); the flag makes it skip the write and go straight to the repaint.
            const int stored = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
            if (stored != val) {
                // The model corrected the value: show its value without
                // writing again, however it answers.
                m_followingModel = true;
                setValue(stored);
                m_followingModel = false;
            }
        }
    }
    updateDial();
}

// ---- Properties ------------------------------------------------------------------

void CDial_tollan::updateDial() {
    updateErasePixmap();
    update();
}

void CDial_tollan::setCenterImage(const QPixmap& image) {
    m_combinedImage = image;
    updateDial();
}

void CDial_tollan::setnSubImages(int count) {
    m_nSubImages = count;
    updateDial();
}

void CDial_tollan::setnImageCategories(int count) {
    m_nImageCategories = count;
    updateDial();
}

void CDial_tollan::setDisabledImageIndex(int index) {
    m_disabledImageIndex = index;
    updateDial();
}

void CDial_tollan::setInverted(bool inverted) {
    m_inverted = inverted;
    updateDial();
}

void CDial_tollan::setCurrentImage(int id) {
    // Ids are checked against the present category count, so setnImageCategories() has to come
    // first.
    if (id < 0 || id >= m_nImageCategories)
        return;
    m_currentImage = id;
    updateDial();
}

void CDial_tollan::setMinimumDegree(double degree) {
    if (!std::isfinite(degree))
        return;
    // Folds the angle into -180 .. 180, where 0 is straight up and positive is clockwise: 220
    // becomes -140.
    m_minimumDegree = degreeModulate(degree + 180.0) - 180.0;
}

void CDial_tollan::setMaximumDegree(double degree) {
    if (!std::isfinite(degree))
        return;
    m_maximumDegree = degreeModulate(degree + 180.0) - 180.0;
}

void CDial_tollan::setLinearSpeed(int speed) {
    // At least 1, because linearValue() divides by the speed.
    m_linearSpeed = std::max(1, speed);
}

void CDial_tollan::setMagnification(double magnification) {
    // A NaN or infinite factor would stick in the accumulated angle or pixel count for the rest of
    // a drag.
    if (std::isfinite(magnification))
        m_magnification = magnification;
}

void CDial_tollan::setNumberToolTip(bool on) {
    if (!on) {
        delete m_numberTip.data();
        return;
    }
    if (m_numberTip)
        return;
    m_numberTip = new CDialTip(this);
    // Gives the new tip its first text; after this it changes with the notifications handled in
    // process().
    if (ready())
        m_numberTip->setText(displayText(memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr)));
}

// ---- Angles ------------------------------------------------------------------------

double CDial_tollan::degreeModulate(double degree) {
    if (degree >= 0)
        return std::fmod(degree, 360.0);
    // -90 gives 270. A negative whole turn such as -360 gives 360, not 0.
    return 360.0 - std::fmod(-degree, 360.0);
}

double CDial_tollan::span() const {
    // The clockwise sweep from minimum to maximum, also when it passes the bottom: -140 to 140
    // gives 280, and 150 to -150 gives 60.
    return degreeModulate(m_maximumDegree - m_minimumDegree);
}

double CDial_tollan::degreeFromPosition(const QPoint& point) const {
    const double angle =
        std::atan2(point.x() - width() / 2.0, height() / 2.0 - point.y()) * 360.0 / (2.0 * std::numbers::pi);
    const double deadHalf = gap();
    // Degrees past the minimum position. The shift by gap() keeps points just before the minimum
    // negative: with a minimum of -140 and a gap() of 40, an angle of -160 gives -20, which
    // valueFromDegree() clamps to the minimum; unshifted it would be 340 and land on the maximum.
    return degreeModulate(angle - m_minimumDegree + deadHalf) - deadHalf;
}

int CDial_tollan::valueFromDegree(double degree) const {
    const double sweep = span();
    const double range = static_cast<double>(maximum()) - minimum();
    // No sweep or no range: there is nothing to turn.
    if (!(sweep > 0) || !(range > 0) || !std::isfinite(degree))
        return minimum();
    const double step = sweep / range;
    const double d = std::clamp(degree, 0.0, sweep);
    // Works out as range * d / sweep, rounded to the nearest step. With a range of 10, a sweep of
    // 270 and 100 degrees it is 1100 / 297 + 0.5 = 4.2, so the offset is 4.
    const double offset = std::trunc((range + 1) * d / (step + sweep) + 0.5);
    return boundedInt(minimum() + offset, minimum(), maximum());
}

double CDial_tollan::degreeFromValue(int value) const {
    const double range = static_cast<double>(maximum()) - minimum();
    if (!(range > 0))
        return 0.0;
    // The inverse of valueFromDegree(): with a range of 10 and a sweep of 270, the fourth step
    // lies at 108 degrees.
    return degreeModulate((static_cast<double>(value) - minimum()) * span() / range);
}

int CDial_tollan::currentIndex() const {
    const int disabledRow = m_disabledImageIndex >= 0 ? 1 : 0;
    const int frames = m_nSubImages - disabledRow;
    // With no frame left for values the answer is -1, which repaintScreenPrimitive() takes as
    // nothing to draw.
    if (frames <= 0)
        return -1;
    const float range = static_cast<float>(static_cast<double>(maximum()) - minimum());
    int raw = 0;
    if (range > 0) {
        const float position = static_cast<float>(static_cast<double>(value()) - minimum());
        const float index = std::trunc(position / (range / static_cast<float>(frames)));
        // The cap is needed at the maximum: with 64 frames over 0 .. 127, value 64 gives frame 32,
        // but 127 gives 64, one past the last.
        raw = index >= frames - 1 ? frames - 1 : (index > 0 ? static_cast<int>(index) : 0);
    }
    int row = m_inverted ? frames - 1 - raw : raw;
    // The disabled picture takes the first row, so the value frames start one row lower.
    if (m_disabledImageIndex == 0)
        ++row;
    return row;
}

void CDial_tollan::highPrecisionUpdate(bool on) {
    if (m_precisionActive == on)
        return;
    // Fine turning starts from the angle of the current value, not from the pointer, so switching
    // it on during a drag makes no jump.
    if (on && m_dragging && (m_knobMode == kKnobAbsolute || m_knobMode == kKnobRelative))
        m_precisionDegree = degreeFromValue(value());
    // Stays set until the end of the next mouse event, so a Shift key pressed between two moves
    // still reaches mouseMove().
    m_precisionChanged = true;
    m_precisionActive = on;
}

// ---- Turning -----------------------------------------------------------------------------

void CDial_tollan::parkPointer() {
    const QPoint centre = rect().center();
    movePointerTo(mapToGlobal(centre));
    // Movement is now measured from the centre, so the move event caused by parking counts as zero
    // pixels, and the hidden pointer does not run into the screen edge.
    m_lastPoint = centre;
}

bool CDial_tollan::inCentre(const QPoint& point) const {
    const QPointF offset = QPointF(point) - QRectF(rect()).center();
    // A circle with a quarter of the shorter side as its radius: 10 pixels for a dial of 40 by 40.
    return std::hypot(offset.x(), offset.y()) <= std::min(width(), height()) / 4.0;
}

void CDial_tollan::mousePress(const QPoint& point) {
    // The mode is read at the press, so one drag keeps one mode throughout.
    if (memAPI)
        m_knobMode = memAPI->MAPI_knobMode();
    const double degree = degreeFromPosition(point);
    // Near the centre a tiny movement swings the angle widely, so an absolute drag begun there
    // counts pixels and does not jump to the pressed angle.
    m_centreDrag = !m_precisionActive && m_knobMode == kKnobAbsolute && inCentre(point);
    if (m_centreDrag) {
        m_linearStart = value();
    } else if (m_precisionActive) {
        if (m_knobMode == kKnobAbsolute || m_knobMode == kKnobRelative)
            m_precisionDegree = degreeFromValue(value());
        else if (m_knobMode == kKnobLinear)
            m_linearStart = value();
    } else if (m_knobMode == kKnobAbsolute) {
        setValue(valueFromDegree(degree));
    } else if (m_knobMode == kKnobRelative) {
        // Keeps the distance between pointer and value: pressed at 200 degrees with the value at
        // 108, the offset is 92, and dragging to 210 turns the value to 118.
        m_relativeOffset = degree - degreeFromValue(value());
    } else if (m_knobMode == kKnobLinear) {
        m_linearStart = value();
    }
    m_lastDegree = degree;
    m_lastPoint = point;
    m_linearAccumulator = 0.0;
    if (m_knobMode == kKnobLinear) {
        setCursor(Qt::BlankCursor);
        m_pointerHidden = true;
        // Saved before parking, since restorePointer() brings the pointer back to the pressed
        // place. Parking comes last because it replaces m_lastPoint.
        m_savedPointer = mapToGlobal(point);
        parkPointer();
    }
}

int CDial_tollan::linearValue(double pixels, double scale) {
    const double speed = m_linearSpeed;
    // Fractions add up between moves: at a scale of 0.125 and speed 1, three pixels change nothing
    // and eight make one step.
    m_linearAccumulator += pixels * scale;
    // Movement beyond an end is discarded, so turning back takes effect at once instead of first
    // using up the overshoot.
    if (m_linearStart + m_linearAccumulator * speed < minimum())
        m_linearAccumulator = (minimum() - static_cast<double>(m_linearStart)) / speed;
    if (m_linearStart + speed * m_linearAccumulator > maximum())
        m_linearAccumulator = (maximum() - static_cast<double>(m_linearStart)) / speed;
    return boundedInt(m_linearStart + std::trunc(speed * m_linearAccumulator), minimum(), maximum());
}

void CDial_tollan::mouseMove(const QPoint& point) {
    const double degree = degreeFromPosition(point);
    // The shorter way round, within -180 .. 180: from 310 to -38 is a turn of 12, not of -348.
    const double delta = degreeModulate(degree - m_lastDegree + 180.0) - 180.0;
    if (m_precisionActive)
        m_precisionDegree = std::clamp(m_precisionDegree + delta * m_magnification, 0.0, span());
    // Not folded back, so a pointer dragged past the maximum goes on to 322 and the value stays at
    // the maximum instead of jumping to the minimum.
    double unwrapped = m_lastDegree + delta;
    const double factor = linearFactor(static_cast<double>(maximum()) - minimum());
    // Right and up both raise the value: 3 pixels right and 2 up count as 5.
    const double pixels = (point.x() - m_lastPoint.x()) + (m_lastPoint.y() - point.y());

    if (m_precisionActive && (m_knobMode == kKnobAbsolute || m_knobMode == kKnobRelative)) {
        if (m_centreDrag) {
            // Fine mode from here on turns by the angle, from where the value is.
            m_centreDrag = false;
            m_precisionDegree = degreeFromValue(value());
        }
        setValue(valueFromDegree(m_precisionDegree));
    } else if (m_precisionActive && m_knobMode == kKnobLinear) {
        setValue(linearValue(pixels, m_magnification * factor));
    } else if (m_centreDrag) {
        setValue(linearValue(pixels, factor));
    } else if (m_knobMode == kKnobAbsolute) {
        setValue(valueFromDegree(unwrapped));
    } else if (m_knobMode == kKnobRelative) {
        if (m_precisionChanged) {
            // Fine mode was switched: turn on from where the value is now.
            m_relativeOffset = degree - degreeFromValue(value());
            // The offset was just taken from the folded angle, so the same angle must be used
            // here; the unwrapped one can differ by whole turns.
            unwrapped = degree;
        }
        setValue(valueFromDegree(unwrapped - m_relativeOffset));
    } else if (m_knobMode == kKnobLinear) {
        setValue(linearValue(pixels, factor));
    }
    m_lastDegree = unwrapped;
    m_lastPoint = point;
    // Must follow the assignment above, because parking sets m_lastPoint to the centre.
    if (m_knobMode == kKnobLinear)
        parkPointer();
}

void CDial_tollan::mouseRelease() {
    m_centreDrag = false;
    restorePointer();
}

void CDial_tollan::restorePointer() {
    // Does nothing unless a linear drag hid the pointer, so other drags can end through here too.
    if (!m_pointerHidden)
        return;
    movePointerTo(m_savedPointer);
    unsetCursor();
    m_pointerHidden = false;
}

void CDial_tollan::stepValue(qint64 amount) {
    // Added in 64 bits, so a step near the limits of int is clamped instead of overflowing.
    const qint64 target = std::clamp<qint64>(static_cast<qint64>(value()) + amount, minimum(), maximum());
    setValue(static_cast<int>(target));
}

// ---- Painting ------------------------------------------------------------------------------

void CDial_tollan::repaintScreenPrimitive(QPainter& painter) {
    const QSize grid(m_nImageCategories, m_nSubImages);
    // The category count may have shrunk since the image was chosen, so the column is held inside
    // the grid.
    const int column = std::clamp(m_currentImage, 0, std::max(0, m_nImageCategories - 1));
    if (!isEnabled() && m_disabledImageIndex >= 0) {
        NS_Utilities_tollan::drawPartialPixmap(painter, QPoint(column, m_disabledImageIndex), m_combinedImage, grid,
                                               nullptr);
        return;
    }
    const int row = currentIndex();
    // Also guards the divisions below: a valid row means there is at least one sub-image.
    if (row < 0 || row >= m_nSubImages || m_combinedImage.isNull() || m_nImageCategories <= 0)
        return;
    if (isEnabled()) {
        NS_Utilities_tollan::drawPartialPixmap(painter, QPoint(column, row), m_combinedImage, grid, nullptr);
        return;
    }
    const QSize cell(m_combinedImage.width() / m_nImageCategories, m_combinedImage.height() / m_nSubImages);
    // An image with fewer pixels than frames in one direction gives a cell of zero size.
    if (cell.isEmpty())
        return;
    // Cleared first, so the surroundings of the frame come out a known grey.
    QPixmap frame(cell);
    frame.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the frame is read for the grey version.
        QPainter framePainter(&frame);
        NS_Utilities_tollan::drawPartialPixmap(framePainter, QPoint(column, row), m_combinedImage, grid, nullptr);
    }
    painter.drawImage(QPoint(0, 0), NS_Utilities_tollan::applyGreyTransformation(frame));
}

void CDial_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

// ---- Events ------------------------------------------------------------------------------------

bool CDial_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QAbstractSlider>(*this, event);
}

void CDial_tollan::mousePressEvent(QMouseEvent* event) {
    highPrecisionUpdate(event->modifiers().testFlag(Qt::ShiftModifier));
    if (event->button() == Qt::LeftButton) {
        mousePress(event->position().toPoint());
        // Set after mousePress(), which takes its own starting angle, so highPrecisionUpdate()
        // leaves that to it at a press.
        m_dragging = true;
    }
    m_precisionChanged = false;
}

void CDial_tollan::mouseMoveEvent(QMouseEvent* event) {
    highPrecisionUpdate(event->modifiers().testFlag(Qt::ShiftModifier));
    if (m_dragging && event->buttons().testFlag(Qt::LeftButton))
        mouseMove(event->position().toPoint());
    m_precisionChanged = false;
}

void CDial_tollan::mouseReleaseEvent(QMouseEvent* event) {
    highPrecisionUpdate(event->modifiers().testFlag(Qt::ShiftModifier));
    // Releasing another button leaves a running drag alone.
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        mouseRelease();
    }
    m_precisionChanged = false;
}

void CDial_tollan::wheelEvent(QWheelEvent* event) {
    const QPoint pos = event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
    if (!rect().contains(pos)) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    // A purely horizontal wheel movement turns the dial too.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // The division drops fractions, so a delta below one notch leaves the value alone, yet the
    // event is still accepted.
    stepValue(qint64(delta / NS_Widgets_tollan::kWheelNotch) * NS_Widgets_tollan::wheelStep(singleStep()));
    if (QWidget* page = NS_Widgets_tollan::nearestEditorPage(this))
        page->setFocus(Qt::OtherFocusReason);
    event->accept();
}

void CDial_tollan::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        stepValue(-static_cast<qint64>(singleStep()));
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        stepValue(singleStep());
        break;
    case Qt::Key_PageUp:
        stepValue(pageStep());
        break;
    case Qt::Key_PageDown:
        stepValue(-static_cast<qint64>(pageStep()));
        break;
    case Qt::Key_Shift:
        // Fine mode starts with the key itself, without waiting for the pointer to move.
        highPrecisionUpdate(true);
        break;
    default:
        QAbstractSlider::keyPressEvent(event);
        break;
    }
}

void CDial_tollan::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift)
        highPrecisionUpdate(false);
    else
        QWidget::keyReleaseEvent(event);
}

void CDial_tollan::enterEvent(QEnterEvent* event) {
    if (CDialTip* tip = m_numberTip.data()) {
        tip->show();
        tip->raise();
    }
    showInformation();
    QAbstractSlider::enterEvent(event);
}

void CDial_tollan::leaveEvent(QEvent* event) {
    if (CDialTip* tip = m_numberTip.data())
        tip->hide();
    // Leaving ends the drag as a release would, which also brings back a hidden pointer.
    if (m_dragging) {
        m_dragging = false;
        mouseRelease();
    }
    hideInformation();
    QAbstractSlider::leaveEvent(event);
}

void CDial_tollan::changeEvent(QEvent* event) {
    QAbstractSlider::changeEvent(event);
    // The disabled picture differs from the enabled one.
    if (event->type() == QEvent::EnabledChange)
        updateDial();
}

// ---- Tip --------------------------------------------------------------------------------------------

CDialTip::CDialTip(QWidget* dial) : QLabel(dial ? dial->parentWidget() : nullptr) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 60));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    // Taken from the dial's geometry at this moment, so the dial should be in place before its tip
    // is made.
    if (dial)
        move(dial->x(), dial->geometry().bottom());
    resize(0, 0);
    setAlignment(Qt::AlignCenter);
    // Hidden explicitly, because Qt would otherwise show this child together with its parent;
    // enterEvent() shows it.
    hide();
}

void CDialTip::setText(const QString& text) {
    const QFontMetrics metrics(font());
    // Leaves one pixel round the centred text. QLabel::setText() is not virtual, so a call through
    // a QLabel pointer would skip this resizing.
    resize(metrics.horizontalAdvance(text) + 2, metrics.height() + 2);
    QLabel::setText(text);
}
