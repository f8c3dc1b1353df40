/*
 * Keeps a radio button's checked state and one parameter value in step, in both directions. User
 * input ends in Qt's checked state, whose toggled signal runs valueChange; from there
 * handleStateChanged writes the button's value. Notices from the parameter come in through
 * process, which works out the value to show and sets the checked state while a silence helper is
 * alive. The held look is separate from the checked state: the mouse handlers keep it in m_pressed
 * and m_pointerInside, and drawButton reads all three. Code that changes the look calls
 * markAndUpdate, so the cached picture is redrawn.
 */
#include "widgets/RadioButton.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"
#include "widgets/WidgetConstants.h"

#include <QDataStream>
#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcRadioButton, "tollan.widgets.radio")

QPoint corrected(const QPointF& position) {
    return position.toPoint() + NS_Widgets_tollan::kPositionCorrection;
}

} // namespace

CRadioButton_tollan::CRadioButton_tollan(QWidget* parent, const char* /*name*/) : QRadioButton(parent) {
    // Clicks, group switches and setChecked calls all reach valueChange through this one signal.
    connect(this, &QAbstractButton::toggled, this, &CRadioButton_tollan::valueChange);
    setFocusPolicy(Qt::ClickFocus);
    TMemProxy_tollan::setNumDefaultKind(0);
}

CRadioButton_tollan::~CRadioButton_tollan() {
    // The timer is also a Qt child, but deleting it first means it can't fire during the rest of
    // the teardown. The pointer is null when no delay is running, and deleting null does nothing.
    delete m_clickTimer.data();
    NS_Widgets_tollan::leaveObserver(*this);
}

// ---- Binding ---------------------------------------------------------------

void CRadioButton_tollan::connectMemAPI() {
    NS_Widgets_tollan::registerSilenced(*this);
}

// Uses memAPI unchecked, so callers test ready() first; the same holds for writeOnValue.
int CRadioButton_tollan::readParameter() const {
    return memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
}

void CRadioButton_tollan::writeOnValue() {
    memAPI->MAPI_setIndParam(block, parameter, channel, m_onValue, memAPI->MAPI_dirtyAllFlags(nullptr),
                             IMemAPI::EPostAction_Default);
}

void CRadioButton_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    if (!ready())
        return;
    // Widgets may be touched only on the GUI thread, so elsewhere the notice is posted on and
    // nothing below runs.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    if (operation < kMemProxyNotify || operation > kMemProxyResetAlt)
        return;
    setWidgetShowState(this);

    // The current value is the fallback: a paste without a usable or matching record leaves it as
    // it is.
    int value = readParameter();
    if (operation == kMemProxyPaste) {
        if (QDataStream* stream = NS_Widgets_tollan::processStream(rawData)) {
            TParamInfoReader record(nullptr);
            if (!record.read(*stream))
                qCWarning(lcRadioButton) << "paste into" << block << parameter << channel << ": no usable record";
            else if ((memAPI->MAPI_identicalElements(block, parameter, record.parameter, nullptr) & 0xFF) != 0)
                value = record.value;
        }
    } else if (operation == kMemProxyCopy) {
        if (QDataStream* stream = NS_Widgets_tollan::processStream(rawData))
            TParamInfoWriter(*this, value, stream, -1);
    } else if (operation == kMemProxyReset) {
        value = memAPI->MAPI_getIndParamDefault(block, parameter, channel, false, nullptr);
    }

    // Must be alive before forceChecked, because the toggled signal sent there can already lead to
    // handleStateChanged, which writes only while silenceCounter is 0.
    TMemSilentHelper silence(silenceCounter, operation);
    forceChecked(value == m_onValue);
    handleStateChanged(0);
    markAndUpdate();
}

// ---- State ---------------------------------------------------------------------

void CRadioButton_tollan::forceChecked(bool checked) {
    if (isChecked() == checked)
        return;
    // Checking needs no detour, as the group then unchecks the other buttons itself.
    if (checked || !autoExclusive()) {
        setChecked(checked);
        return;
    }
    // An exclusive group refuses to uncheck its checked button; a value that
    // matches no button must leave them all unchecked.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

void CRadioButton_tollan::valueChange(bool on) {
    markAndUpdate();
    // When another button of the group is checked, Qt unchecks this one before the other has
    // written its value. The parameter then still holds this button's value, and calling
    // handleStateChanged would check it again; the comparison prevents that.
    if (ready() && readParameter() != m_onValue)
        handleStateChanged(0);
    // Only the button that turns on reports, so a switch within a group gives one signal, not two.
    if (on)
        emit valueChanged(m_onValue);
}

// A checked button writes its value; an unchecked one never writes, but checks itself if the
// parameter holds its value. That check comes back through valueChange, which finds the values
// equal and stops, so there is no loop.
void CRadioButton_tollan::handleStateChanged(int) {
    if (isChecked()) {
        if (ready() && silenceCounter == 0)
            writeOnValue();
    } else if (ready() && readParameter() == m_onValue) {
        setChecked(true);
    }
}

void CRadioButton_tollan::markAndUpdate() {
    updateErasePixmap();
    update();
}

bool CRadioButton_tollan::hasTrackingPicture() const {
    // A combined image needs a third row for this; with two rows the held state borrows the on or
    // off row.
    return !m_trackingState.isNull() || (!m_combinedImage.isNull() && m_nSubImages > 2);
}

// ---- Properties ------------------------------------------------------------------

void CRadioButton_tollan::setOffState(const QPixmap& pixmap) {
    m_offState = pixmap;
    // The off picture alone sets the widget's size; the other pictures are drawn at their own size
    // and don't resize it.
    setFixedSize(pixmap.size());
}

void CRadioButton_tollan::setCombinedImage(const QPixmap& image) {
    m_combinedImage = image;
    markAndUpdate();
}

// ---- Pictures -----------------------------------------------------------------------

void CRadioButton_tollan::polish() {
    // The widget's size is taken over once; a rectangle already set is kept, and later resizes
    // don't change it.
    if (m_radioDrawWidgetRect.isEmpty())
        m_radioDrawWidgetRect = rect();
    updateErasePixmap();
}

void CRadioButton_tollan::repaintScreenPrimitive(QPainter& painter) {
    drawButton(painter);
    if (m_postDraw)
        m_postDraw(&painter);
}

void CRadioButton_tollan::drawButton(QPainter& painter) {
    const QPoint origin = m_radioDrawWidgetRect.topLeft();
    if (m_combinedImage.isNull()) {
        // The held picture wins over the checked state; without one, a held button keeps showing
        // on or off.
        const QPixmap& picture = m_pressed && !m_trackingState.isNull() ? m_trackingState
                                 : isChecked()                           ? m_onState
                                                                         : m_offState;
        if (!picture.isNull())
            painter.drawPixmap(origin, picture);
        return;
    }
    if (m_nSubImages < 2)
        return;
    // Integer division: a height of 100 with 3 rows gives rows of 33, and the last pixel line is
    // unused. More rows than pixels gives 0 and draws nothing.
    const int rowHeight = m_combinedImage.height() / m_nSubImages;
    if (rowHeight <= 0)
        return;
    int row = 0;
    // The row order depends on the count. With more than two rows, 0 is on, 1 is off and 2 is
    // held; with exactly two, 0 is off and 1 is on. A held two-row button with the release trigger
    // previews the on row while the pointer is inside.
    if (m_nSubImages > 2)
        row = m_pressed ? 2 : (isChecked() ? 0 : 1);
    else if (!m_pressed || m_onTrigger == buttonPush)
        row = isChecked() ? 1 : 0;
    else
        row = m_pointerInside ? 1 : 0;

    // An empty draw rectangle falls back to the widget's size. In an area 40 wide, an image 20
    // wide moves right by 20 when right-aligned and by 10 when centred.
    const int areaWidth = m_radioDrawWidgetRect.width() < 1 ? width() : m_radioDrawWidgetRect.width();
    const int areaHeight = m_radioDrawWidgetRect.height() < 1 ? height() : m_radioDrawWidgetRect.height();
    int left = origin.x();
    if (m_alignment & Qt::AlignRight)
        left += areaWidth - m_combinedImage.width();
    else if (m_alignment & Qt::AlignHCenter)
        left += (areaWidth - m_combinedImage.width()) / 2;
    int top = origin.y();
    if (m_alignment & Qt::AlignBottom)
        top += areaHeight - rowHeight;
    else if (m_alignment & Qt::AlignVCenter)
        top += (areaHeight - rowHeight) / 2;

    const QRect source(0, row * rowHeight, m_combinedImage.width(), rowHeight);
    if (isEnabled())
        painter.drawPixmap(QPoint(left, top), m_combinedImage, source);
    else
        painter.drawImage(QPoint(left, top), NS_Utilities_tollan::applyGreyTransformation(m_combinedImage), source);
}

void CRadioButton_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

// ---- Events -----------------------------------------------------------------------------

bool CRadioButton_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QRadioButton>(*this, event);
}

bool CRadioButton_tollan::hitButton(const QPoint& pos) const {
    // Replaces the style's hit area, so the whole widget takes clicks, not just indicator and
    // label.
    return rect().contains(pos);
}

bool CRadioButton_tollan::isContains(const QPoint& pos) const {
    return m_radioDrawWidgetRect.isEmpty() || m_radioDrawWidgetRect.contains(pos);
}

void CRadioButton_tollan::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = corrected(event->position());
    if (!isContains(pos) || event->button() != Qt::LeftButton || m_pressed)
        return;
    m_pressed = true;
    // With the release trigger only the look changes here; the base class checks the button on
    // release. With the push trigger it is checked at once.
    if (m_onTrigger == buttonRelease) {
        m_pointerInside = true;
        markAndUpdate();
    } else if (!isChecked()) {
        setChecked(true);
        // Checking already wrote the value unless the parameter held it.
        if (!ready() || readParameter() != m_onValue)
            handleStateChanged(0);
    }
    QRadioButton::mousePressEvent(event);
}

void CRadioButton_tollan::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = corrected(event->position());
    if (isContains(pos)) {
        if (m_pressed && m_onTrigger == buttonRelease && !isChecked()) {
            // Kept until the release, so the two-row picture follows the pointer.
            m_pointerInside = rect().contains(pos);
            markAndUpdate();
        }
        QRadioButton::mouseMoveEvent(event);
        showInformation();
    } else {
        if (m_pressed) {
            m_pointerInside = false;
            markAndUpdate();
        }
        hideInformation();
    }
}

void CRadioButton_tollan::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = corrected(event->position());
    if (!isContains(pos)) {
        // The click is cancelled: neither checked nor left looking pressed.
        m_pressed = false;
        m_pointerInside = false;
        // The base class doesn't see this release, so its down state is cleared by hand.
        setDown(false);
        markAndUpdate();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // With a held picture and the release trigger, m_pressed outlives the release by the click
        // delay (100 ms by default), so even a quick click shows that picture. While it is set,
        // mousePressEvent ignores further presses.
        if (!hasTrackingPicture() || m_onTrigger == buttonPush) {
            m_pressed = false;
            m_pointerInside = false;
        } else {
            if (!m_clickTimer) {
                m_clickTimer = new QTimer(this);
                m_clickTimer->setSingleShot(true);
                connect(m_clickTimer.data(), &QTimer::timeout, this, &CRadioButton_tollan::clickDelayDone);
            }
            m_clickTimer->start(std::max(0, m_clickDelay));
        }
        if (hitButton(pos))
            setFocus(Qt::MouseFocusReason);
    }
    // For the release trigger the click happens in here: the base class checks the button, and
    // toggled carries that on to the parameter.
    QRadioButton::mouseReleaseEvent(event);
    markAndUpdate();
}

void CRadioButton_tollan::clickDelayDone() {
    m_pressed = false;
    m_pointerInside = false;
    markAndUpdate();
    if (QTimer* timer = m_clickTimer.data()) {
        timer->stop();
        // Cleared before the deletion, so clickDelayRunning() is false at once and the next click
        // makes a new timer. The deletion is deferred because this slot runs inside the timer's
        // own signal.
        m_clickTimer = nullptr;
        timer->deleteLater();
    }
}

void CRadioButton_tollan::keyPressEvent(QKeyEvent* event) {
    // Qt would click the button on Space; ignoring the key passes it to the parent instead. The
    // release is refused in the same way.
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    QRadioButton::keyPressEvent(event);
}

void CRadioButton_tollan::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    QRadioButton::keyReleaseEvent(event);
}

void CRadioButton_tollan::focusInEvent(QFocusEvent* event) {
    // An unchecked button can only catch up with the parameter here, never write to it.
    if (event->reason() != Qt::MouseFocusReason && !isChecked())
        handleStateChanged(0);
    QRadioButton::focusInEvent(event);
}

void CRadioButton_tollan::focusOutEvent(QFocusEvent* event) {
    m_pressed = false;
    m_pointerInside = false;
    markAndUpdate();
    QRadioButton::focusOutEvent(event);
}

void CRadioButton_tollan::enterEvent(QEnterEvent* event) {
    if (isContains(corrected(event->position())))
        showInformation();
    QRadioButton::enterEvent(event);
}

void CRadioButton_tollan::leaveEvent(QEvent* event) {
    QRadioButton::leaveEvent(event);
    hideInformation();
}

void CRadioButton_tollan::changeEvent(QEvent* event) {
    QRadioButton::changeEvent(event);
    // The disabled picture is the grey one.
    if (event->type() == QEvent::EnabledChange)
        markAndUpdate();
}
