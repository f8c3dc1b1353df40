/*
 * Steps an integer value by mouse, wheel or keys and keeps it in line with one parameter of the
 * bound memAPI. User input is turned into a direction and goes through stepBy, whose setValue
 * emits the signal that leads to valueChange, and that writes the parameter. Changes from the
 * memAPI side arrive in process, which updates range and value under silenceCounter so that they
 * are not written back. m_currentOperation is the operation being held and drives the repeat,
 * while m_shownOperation selects the picture. They are separate so that the picture can outlast a
 * short click and stay idle at a limit.
 */
#include "widgets/SpinButton.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"

#include <QDataStream>
#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcSpinButton, "tollan.widgets.spinbutton")

} // namespace

CSpinButton_tollan::CSpinButton_tollan(QWidget* parent) : QAbstractSlider(parent) {
    // The upper half increments unless a form says otherwise.
    setOrientation(Qt::Vertical);
    m_clickTimer.setSingleShot(true);
    m_repeatTimer.setSingleShot(false);
    connect(&m_clickTimer, &QTimer::timeout, this, &CSpinButton_tollan::clickOperation);
    connect(&m_repeatTimer, &QTimer::timeout, this, &CSpinButton_tollan::repeatOperation);
    // Listening to the base signal means that the hand-made emit in process also reaches
    // valueChange, which is why process needs its silence scopes.
    connect(this, &QAbstractSlider::valueChanged, this, &CSpinButton_tollan::valueChange);
}

CSpinButton_tollan::~CSpinButton_tollan() {
    NS_Widgets_tollan::leaveObserver(*this);
}

// ---- Binding ------------------------------------------------------------------

void CSpinButton_tollan::connectMemAPI() {
    UINT32 key = 0;
    if (bound() && currentObserverKey(key))
        memAPI->MAPI_registerObserver(this, key, nullptr);
}

void CSpinButton_tollan::disconnectMemAPI() {
    UINT32 key = 0;
    if (memAPI && connected && memAPIReady() && currentObserverKey(key))
        memAPI->MAPI_unregisterObserver(this, key);
    // Cleared even when the unregistering was skipped, so a second call does not try it again.
    connected = false;
}

void CSpinButton_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    if (!memAPI || !memAPIReady())
        return;
    // Off the main thread the notification is posted as an event instead, and nothing below
    // touches the widget.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    int value = 0;
    {
        TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
        // setRange may clamp the old value and emit valueChanged. valueChange ignores that while
        // silenceCounter is non-zero, otherwise the clamped value would overwrite the parameter
        // before it is read here.
        setRange(memAPI->MAPI_getIndParamMin(block, parameter, channel, nullptr),
                 memAPI->MAPI_getIndParamMax(block, parameter, channel, nullptr));
        value = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
    }
    value = NS_Widgets_tollan::operationValue(*this, rawData, operation, value, lcSpinButton());
    {
        TMemSilentHelper silence(silenceCounter, operation);
        // setValue emits nothing for an unchanged value, so the signal is sent by hand and
        // listeners hear of the notification either way.
        if (value == this->value())
            emit QAbstractSlider::valueChanged(value);
        else
            setValue(value);
    }
    QString text;
    QPixmap picture;
    const auto part = static_cast<short>(channel + channelBase);
    // On failure the text is emptied, so listeners of the text signal get an empty string and no
    // leftover.
    if (memAPI->MAPI_getDisplayStringForValue(part, m_tableId, &text, &picture, value, 0, block, parameter) != S_OK)
        text.clear();
    emit valueChanged(text);
}

void CSpinButton_tollan::valueChange(int value) {
    if (!bound() || silenceCounter != 0)
        return;
    // Comparing first avoids a write, with its dirty flags, when the parameter already holds the
    // value.
    if (memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr) != value)
        memAPI->MAPI_setIndParam(block, parameter, channel, value, memAPI->MAPI_dirtyAllFlags(nullptr),
                                 IMemAPI::EPostAction_Default);
}

// ---- Stepping ------------------------------------------------------------------

void CSpinButton_tollan::stepBy(int n) {
    // The sum is taken in 64 bits because value() plus n could overflow an int near the ends of
    // the range.
    qint64 target = static_cast<qint64>(value()) + n;
    if (m_loop) {
        // Wraps by one span at most. With a range of 0 to 9 the span is 10, so 9 plus 1 gives 10
        // and becomes 0. A step of 25 from 9 gives 34, then 24, and the clamp below ends it at 9.
        const qint64 span = static_cast<qint64>(maximum()) - minimum() + 1;
        if (target < minimum())
            target += span;
        else if (target > maximum())
            target -= span;
    }
    setValue(static_cast<int>(std::clamp<qint64>(target, minimum(), maximum())));
}

bool CSpinButton_tollan::invertedControlsMemAPI() const {
    // When m_actionAccordingToMemAPI is set and a memAPI is there, its mode decides and the Qt
    // property is ignored.
    if (m_actionAccordingToMemAPI && memAPI) {
        const int mode = memAPI->MAPI_incDecMode();
        return mode == 2 || mode == 3;
    }
    return invertedControls();
}

int CSpinButton_tollan::operationAt(const QPoint& point) const {
    const bool inverted = invertedControlsMemAPI();
    if (orientation() == Qt::Horizontal) {
        const int c = point.x() + m_positionCorrection.y();
        const int half = width() / 2;
        if (!inverted)
            return c > half ? kOpIncrement : kOpDecrement;
        return c < half ? kOpIncrement : kOpDecrement;
    }
    if (orientation() == Qt::Vertical) {
        const int c = point.y() + m_positionCorrection.y();
        // The middle itself decrements in both settings. At a height of 20 the half is 10:
        // normally 9 increments and 10 decrements, inverted 11 increments and 10 still decrements.
        const int half = height() / 2;
        if (!inverted)
            return c < half ? kOpIncrement : kOpDecrement;
        return c > half ? kOpIncrement : kOpDecrement;
    }
    return kOpNone;
}

void CSpinButton_tollan::repaintPicture() {
    updateErasePixmap();
    update();
}

void CSpinButton_tollan::clickOperation() {
    // Without auto-repeat the operation ends here even if the button is still down. With it, a
    // held button keeps m_currentOperation and the picture stays pressed.
    if (!m_autoRepeat)
        m_currentOperation = kOpNone;
    if (m_currentOperation == kOpNone)
        m_shownOperation = kOpNone;
    repaintPicture();
}

void CSpinButton_tollan::repeatOperation() {
    m_shownOperation = m_currentOperation;
    if (m_currentOperation == kOpIncrement || m_currentOperation == kOpPageUp) {
        // The repeat never wraps, even with loop.
        if (value() < maximum())
            stepBy(+1);
        else
            m_shownOperation = kOpNone;
    } else if (m_currentOperation == kOpDecrement || m_currentOperation == kOpPageDown) {
        if (value() > minimum())
            stepBy(-1);
        else
            m_shownOperation = kOpNone;
    }
    // Release and focus loss do not stop the timer themselves; the next tick finds no operation
    // and stops it here. At a limit the timer keeps running, so moving to the other half can still
    // reverse the repeat. The first tick also shortens the initial kFirstRepeatMs delay to
    // kRepeatMs.
    if (m_currentOperation == kOpNone)
        m_repeatTimer.stop();
    else if (m_repeatTimer.interval() != kRepeatMs)
        m_repeatTimer.setInterval(kRepeatMs);
    // After the last tick this brings clickOperation round once more to reset the picture.
    m_clickTimer.start(kClickMs);
}

// ---- Properties ------------------------------------------------------------------

void CSpinButton_tollan::setCombinedImage(const QPixmap& image) {
    m_combinedImage = image;
    repaintPicture();
}

void CSpinButton_tollan::setCurrentImage(int index) {
    // The index is not checked here; repaintScreenPrimitive draws nothing for one outside the
    // image.
    m_currentImage = index;
    repaintPicture();
}

// ---- Painting ------------------------------------------------------------------

int CSpinButton_tollan::shownRow() const {
    // For the mouse, the row follows the pressed half and not the direction: row 1 is the upper or
    // right half, row 2 the lower or left. Inverting swaps the operations of the halves, so the
    // rows are swapped back here. Row 0 is idle.
    const bool inverted = invertedControlsMemAPI();
    switch (m_shownOperation) {
    case kOpIncrement:
    case kOpPageUp:
        return inverted ? 2 : 1;
    case kOpDecrement:
    case kOpPageDown:
        return inverted ? 1 : 2;
    default:
        return 0;
    }
}

void CSpinButton_tollan::repaintScreenPrimitive(QPainter& painter) {
    if (m_combinedImage.isNull())
        return;
    // The image is a grid of three rows and one column per category. At 60 by 90 with two
    // categories, image 1 in row 2 is cut from (30, 60) at 30 by 30. Below one category the full
    // width is one column and m_currentImage is ignored.
    const int columns = m_nImageCategories < 1 ? 1 : m_nImageCategories;
    const int tileWidth = m_combinedImage.width() / columns;
    const int tileHeight = m_combinedImage.height() / 3;
    if (tileWidth <= 0 || tileHeight <= 0)
        return;
    // A column outside the image draws nothing rather than a neighbour.
    const int column = m_nImageCategories < 1 ? 0 : m_currentImage;
    if (column < 0 || column >= columns)
        return;
    painter.drawPixmap(QPoint(0, 0), m_combinedImage,
                       QRect(column * tileWidth, shownRow() * tileHeight, tileWidth, tileHeight));
}

void CSpinButton_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

// ---- Events ------------------------------------------------------------------------

bool CSpinButton_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QAbstractSlider>(*this, event);
}

void CSpinButton_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int operation = operationAt(event->position().toPoint());
    if (operation == kOpNone)
        return;
    if (operation == kOpIncrement) {
        // At a limit without loop the picture stays idle, yet m_currentOperation is still set
        // below and clicked is still emitted.
        if (!m_loop && value() >= maximum()) {
            m_shownOperation = kOpNone;
        } else {
            stepBy(+1);
            m_shownOperation = kOpIncrement;
        }
    } else {
        if (!m_loop && value() <= minimum()) {
            m_shownOperation = kOpNone;
        } else {
            stepBy(-1);
            m_shownOperation = kOpDecrement;
        }
    }
    m_currentOperation = operation;
    repaintPicture();
    if (m_autoRepeat)
        m_repeatTimer.start(kFirstRepeatMs);
    if (m_shownOperation != kOpNone)
        m_clickTimer.start(kClickMs);
    emit clicked();
}

void CSpinButton_tollan::mouseMoveEvent(QMouseEvent* event) {
    if (m_currentOperation == kOpNone) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int operation = operationAt(event->position().toPoint());
    if (operation == kOpNone || operation == m_currentOperation)
        return;
    // Crossing into the other half reverses the repeat without a step now.
    m_currentOperation = operation;
    m_shownOperation = operation;
    repaintPicture();
}

void CSpinButton_tollan::mouseReleaseEvent(QMouseEvent* event) {
    // The shown operation is left alone, so a quick click remains visible until m_clickTimer
    // fires.
    if (event->button() == Qt::LeftButton)
        m_currentOperation = kOpNone;
    else
        QWidget::mouseReleaseEvent(event);
}

void CSpinButton_tollan::focusOutEvent(QFocusEvent* event) {
    // Ends a held operation without waiting for a release.
    m_currentOperation = kOpNone;
    QAbstractSlider::focusOutEvent(event);
}

void CSpinButton_tollan::wheelEvent(QWheelEvent* event) {
    const QPoint at = event->position().toPoint() + m_positionCorrection;
    if (!rect().contains(at)) {
        event->ignore();
        return;
    }
    // Accepted before the limit check, so a wheel turn at the limit is swallowed and does not
    // scroll a parent.
    event->accept();
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // The sign alone counts: a delta of 120 and one of 360 both make one step.
    const bool increment = invertedControlsMemAPI() ? delta < 0 : delta > 0;
    if (!m_loop && (increment ? value() >= maximum() : value() <= minimum()))
        return;
    stepBy(increment ? +1 : -1);
    m_shownOperation = increment ? kOpIncrement : kOpDecrement;
    repaintPicture();
    m_clickTimer.start(kClickMs);
}

void CSpinButton_tollan::keyPressEvent(QKeyEvent* event) {
    bool increment = false;
    bool page = false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        increment = true;
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        break;
    case Qt::Key_PageUp:
        increment = true;
        page = true;
        break;
    case Qt::Key_PageDown:
        page = true;
        break;
    default:
        QAbstractSlider::keyPressEvent(event);
        return;
    }
    if (invertedControlsMemAPI())
        increment = !increment;
    // With loop a fresh key press may wrap, but a held key stops at the limit.
    const bool bounded = !m_loop || event->isAutoRepeat();
    if (bounded && (increment ? value() >= maximum() : value() <= minimum()))
        return;
    int amount = 1;
    if (page) {
        amount = pageStep();
        if (bounded) {
            // The page is cut to the room left, because stepBy would wrap it when loop is on. With
            // 0 to 100, a value of 95 and a page of 10, the room is 5 and the value ends at 100;
            // uncut it would wrap to 4.
            const qint64 room = increment ? static_cast<qint64>(maximum()) - value()
                                          : static_cast<qint64>(value()) - minimum();
            amount = static_cast<int>(std::min<qint64>(amount, room));
        }
    }
    stepBy(increment ? amount : -amount);
    // m_currentOperation is not touched, so with no mouse button held clickOperation clears this
    // picture after kClickMs.
    m_shownOperation = page ? (increment ? kOpPageUp : kOpPageDown) : (increment ? kOpIncrement : kOpDecrement);
    repaintPicture();
    m_clickTimer.start(kClickMs);
}

void CSpinButton_tollan::keyReleaseEvent(QKeyEvent* event) {
    const int key = event->key();
    // Sent on release of the key, and the event still goes on to QWidget.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
        emit editEnd();
    QWidget::keyReleaseEvent(event);
}

void CSpinButton_tollan::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    showInformation();
}

void CSpinButton_tollan::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hideInformation();
}
