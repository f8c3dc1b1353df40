/*
 * Lets one widget edit two parameters by fronting two handles that hold the values but stay
 * unseen. Mouse, wheel, key and focus-out events reach the twin, which picks a handle, records the
 * choice in the hasPriority flags and calls that handle's own event method. A changed value comes
 * back through the valueChanged signals, which mark the cached picture dirty and schedule a
 * repaint. Handle positions count from the left end of m_moveDomain, so x is converted for mouse
 * events going in and thumb positions coming out.
 */
#include "widgets/TwinSlider.h"

#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"
#include "widgets/WidgetConstants.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// The event as the handle sees it: moved left by the track's start.
QMouseEvent twinChildEvent(const QMouseEvent& event, int shift) {
    // Only x changes: with a track starting at 10, a press at 35 reaches the handle as 25. The
    // scene and global positions still describe the real pointer.
    const QPointF position = event.position() - QPointF(shift, 0);
    return QMouseEvent(event.type(), position, event.scenePosition(), event.globalPosition(), event.button(),
                       event.buttons(), event.modifiers());
}

} // namespace

// ---- Handle ---------------------------------------------------------------------------------

CSliderChild_tollan::CSliderChild_tollan(QWidget* twin) : CFader_tollan(twin, nullptr) {
    setUpdatesEnabled(false);
}

bool CSliderChild_tollan::event(QEvent* event) {
    // The twin draws the handles.
    if (event->type() == QEvent::Paint)
        return true;
    return CFader_tollan::event(event);
}

// ---- Twin slider ------------------------------------------------------------------------------

CTwinSlider_tollan::CTwinSlider_tollan(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Both handles must exist before setPrioritySlider, which writes to each of them.
    m_lowSlider = new CSliderChild_tollan(this);
    m_highSlider = new CSliderChild_tollan(this);
    setPrioritySlider(LowSlider);
    // Without tracking, Qt sends moves only while a button is held, and mouseMoveEvent could not
    // show or hide the information on hover.
    setMouseTracking(true);
    connect(m_lowSlider, &CSlider_tollan::valueChanged, this, &CTwinSlider_tollan::valueChangeLow);
    connect(m_highSlider, &CSlider_tollan::valueChanged, this, &CTwinSlider_tollan::valueChangeHigh);
}

CTwinSlider_tollan::~CTwinSlider_tollan() {
    // Must come before the deletes, because the observer keys are worked out from the handles'
    // block, parameter and channel.
    disconnectMemAPI();
    delete m_lowSlider;
    m_lowSlider = nullptr;
    delete m_highSlider;
    m_highSlider = nullptr;
}

void CTwinSlider_tollan::setLowAddress(const QString& address) {
    m_lowAddress = address;
    m_lowSlider->setNamedAddress(address);
}

void CTwinSlider_tollan::setHighAddress(const QString& address) {
    m_highAddress = address;
    m_highSlider->setNamedAddress(address);
}

void CTwinSlider_tollan::setMoveDomain(const QRect& domain) {
    m_moveDomain = domain;
    // The handle takes the domain as its geometry, so its x of 0 is the domain's left edge. The
    // thumb is placed after that, since its position depends on the new size.
    for (CSliderChild_tollan* child : {m_lowSlider, m_highSlider}) {
        child->setGeometry(domain);
        child->refreshThumb();
    }
    updateErasePixmap();
    update();
}

void CTwinSlider_tollan::setSliderImage(const QPixmap& image) {
    m_sliderImage = image;
    for (CSliderChild_tollan* child : {m_lowSlider, m_highSlider}) {
        child->setThumbImage(image);
        child->setOrientation(Qt::Horizontal);
        child->refreshThumb();
    }
    updateErasePixmap();
    update();
}

// A press is accepted only inside this rectangle, so while it is unset presses are ignored,
// although the hover tests then use the whole widget.
void CTwinSlider_tollan::setEntireSliderSize(const QRect& rect) {
    m_entireSliderSize = rect;
    m_lowSlider->setEntireSliderSize(rect);
    m_highSlider->setEntireSliderSize(rect);
}

CSliderChild_tollan* CTwinSlider_tollan::prioritySlider() const {
    return m_lowSlider->hasPriority ? m_lowSlider : m_highSlider;
}

// A thumb at 30 on a track starting at 12 gives 42.
int CTwinSlider_tollan::getSliderPos(const CSliderChild_tollan* child) const {
    if (!child)
        return 0;
    return child->thumbPosition() + m_moveDomain.left();
}

// Keeps exactly one flag true, which lets prioritySlider decide from the low handle's flag alone.
void CTwinSlider_tollan::setPrioritySlider(SLIDER_KIND kind) {
    m_lowSlider->hasPriority = kind == LowSlider;
    m_highSlider->hasPriority = kind != LowSlider;
}

void CTwinSlider_tollan::givePriority(CSliderChild_tollan* child) {
    setPrioritySlider(child == m_lowSlider ? LowSlider : HighSlider);
}

// Measures to left edges, not centres: for x 50 with edges at 40 and 70 the distances are 10 and
// 20, so low wins. Handles lying on the same spot tie at any x, and the callers then keep the
// current priority.
CSliderChild_tollan* CTwinSlider_tollan::nearerHandle(int x) const {
    const int low = std::abs(getSliderPos(m_lowSlider) - x);
    const int high = std::abs(getSliderPos(m_highSlider) - x);
    if (low < high)
        return m_lowSlider;
    if (high < low)
        return m_highSlider;
    return nullptr;
}

// The priority follows the value, so keys pressed next go to the handle that changed last.
void CTwinSlider_tollan::valueChangeLow() {
    setPrioritySlider(LowSlider);
    valueChange();
}

void CTwinSlider_tollan::valueChangeHigh() {
    setPrioritySlider(HighSlider);
    valueChange();
}

void CTwinSlider_tollan::valueChange() {
    setErasePixmapDirty(true);
    update();
}

void CTwinSlider_tollan::setBlankCursor(const CSliderChild_tollan* child) {
    if (child && child->sliderMode() == CSlider_tollan::kModeRelative)
        setCursor(Qt::BlankCursor);
}

void CTwinSlider_tollan::unsetBlankCursor(const CSliderChild_tollan* child) {
    if (child && child->sliderMode() == CSlider_tollan::kModeRelative)
        unsetCursor();
}

// ---- Binding ----------------------------------------------------------------------------------------

void CTwinSlider_tollan::connectMemAPI() {
    if (!twinReady())
        return;
    for (CSliderChild_tollan* child : {m_lowSlider, m_highSlider}) {
        UINT32 key = 0;
        // The twin registers itself, not the handle, so notifications for both parameters arrive
        // at the twin. A handle without a valid key is skipped but still hidden.
        if (IMemAPI::observerKey(child->block, child->parameter, child->channel, key))
            memAPI->MAPI_registerObserver(this, key, nullptr);
        child->setVisible(false);
    }
}

void CTwinSlider_tollan::disconnectMemAPI() {
    if (twinReady()) {
        for (CSliderChild_tollan* child : {m_lowSlider, m_highSlider}) {
            // The key is computed afresh, so it matches the registered one only if the handle's
            // address has not changed since connecting.
            UINT32 key = 0;
            if (child && IMemAPI::observerKey(child->block, child->parameter, child->channel, key))
                memAPI->MAPI_unregisterObserver(this, key);
        }
    }
    connected = false;
}

QList<IMemAPI::TSingleAddress*> CTwinSlider_tollan::getAddressList() {
    if (!connected || !twinReady())
        return {};
    // The twin keeps ownership; the pointers are good only as long as it lives.
    return {m_lowSlider, m_highSlider};
}

void CTwinSlider_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    if (!twinReady() || !NS_Utilities_tollan::mainThreadRunning())
        return;
    if (operation == kMemProxyCopy) {
        QDataStream* stream = NS_Widgets_tollan::processStream(rawData);
        if (!stream)
            return;
        // Low is written before high, so a reader of the stream must expect that order.
        for (CSliderChild_tollan* child : {m_lowSlider, m_highSlider}) {
            const int value = memAPI->MAPI_getIndParam(child->block, child->parameter, child->channel, false, nullptr);
            const IMemAPI::TSingleBaseAddress address{child->block, channel, child->parameter};
            TParamInfoWriter(address, value, stream, child->parameter);
        }
    } else if (operation == kMemProxyReset) {
        for (CSliderChild_tollan* child : {m_lowSlider, m_highSlider})
            child->setValue(
                memAPI->MAPI_getIndParamDefault(child->block, child->parameter, child->channel, false, nullptr));
    }
}

// ---- Drawing ------------------------------------------------------------------------------------------

void CTwinSlider_tollan::repaintScreenPrimitive(QPainter& painter) {
    // Layers go down from back to front: back image, track, span, handles. Without a usable area
    // the drawing starts at 0, 0.
    const bool hasArea = m_entireSliderSize.width() > 0 && m_entireSliderSize.height() > 0;
    const int x0 = hasArea ? m_entireSliderSize.left() : 0;
    const int y0 = hasArea ? m_entireSliderSize.top() : 0;
    if (!m_sliderBackImage.isNull())
        painter.drawPixmap(x0, y0, m_sliderBackImage);
    const int half = m_sliderImage.isNull() ? 0 : m_sliderImage.width() / 2;
    const int lowCentre = getSliderPos(m_lowSlider) + half;
    const int highCentre = getSliderPos(m_highSlider) + half;
    // The edge takes the top and bottom rows, so a height above 2 leaves at least one row of track
    // colour. Only the height of m_fillRect is used here, not its position or width.
    if (m_fillRect.height() > 2 && m_moveDomain.width() > 0) {
        const QRect track(QPoint(m_moveDomain.left() + half, y0),
                          QPoint(x0 + m_moveDomain.width() - 1, y0 + m_fillRect.height() - 1));
        painter.fillRect(track, kTrackColour);
        painter.setPen(kTrackEdgeColour);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size; the
        // adjustment keeps the edge on the filled area.
        painter.drawRect(track.adjusted(0, 0, -1, -1));
    }
    QColor colour = m_fillColor;
    // Replaces whatever alpha m_fillColor carries. The initial 0 leaves the span invisible until
    // an alpha is set.
    colour.setAlpha(m_fillColorAlpha);
    const QBrush brush(colour, Qt::SolidPattern);
    const int spanHeight = m_fillRect.height();
    // QRect corners are inclusive, hence the -1: centres 40 and 90 fill columns 40 to 89. Equal
    // centres draw no span. With low at 150, high at 50, a domain 200 wide from 0, x0 of 0 and a
    // half width of 10, the wrapped span fills 150 to 199 and then 10 to 49.
    if (lowCentre < highCentre) {
        painter.fillRect(QRect(QPoint(lowCentre, y0), QPoint(highCentre - 1, y0 + spanHeight - 1)), brush);
    } else if (lowCentre > highCentre) {
        // The range wraps over the ends of the track.
        painter.fillRect(QRect(QPoint(lowCentre, y0), QPoint(x0 + m_moveDomain.width() - 1, y0 + spanHeight - 1)),
                         brush);
        painter.fillRect(
            QRect(QPoint(m_moveDomain.left() + half, y0), QPoint(highCentre - 1, y0 + spanHeight - 1)), brush);
    }
    if (!m_sliderImage.isNull()) {
        // High is drawn last and covers low where they overlap.
        painter.drawPixmap(getSliderPos(m_lowSlider), y0, m_sliderImage);
        painter.drawPixmap(getSliderPos(m_highSlider), y0, m_sliderImage);
    }
}

void CTwinSlider_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CTwinSlider_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QWidget>(*this, event);
}

// ---- Events --------------------------------------------------------------------------------------------------

bool CTwinSlider_tollan::insideArea(const QPoint& point) const {
    if (m_entireSliderSize.width() > 0 && m_entireSliderSize.height() > 0)
        return m_entireSliderSize.contains(point);
    return rect().contains(point);
}

void CTwinSlider_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The correction serves the hit tests here; the handle is sent the event's own position,
    // shifted but not corrected.
    const QPoint p = event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
    if (!m_entireSliderSize.contains(p))
        return;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    m_lowSlider->setGlobalOrigin(origin);
    m_highSlider->setGlobalOrigin(origin);
    m_pressActive = true;
    m_wheelTargetChosen = false;
    // For an image 20 wide with edges at 40 and 50, x 45 hits only low, x 55 hits both and goes to
    // the priority handle, and x 100 hits neither and goes to high, 50 away against 60. Without an
    // image both rectangles are empty and distance decides.
    const QRect lowRect(QPoint(getSliderPos(m_lowSlider), m_entireSliderSize.top()), m_sliderImage.size());
    const QRect highRect(QPoint(getSliderPos(m_highSlider), m_entireSliderSize.top()), m_sliderImage.size());
    const bool inLow = lowRect.contains(p);
    const bool inHigh = highRect.contains(p);
    CSliderChild_tollan* target = nullptr;
    if (inLow && !inHigh)
        target = m_lowSlider;
    else if (inHigh && !inLow)
        target = m_highSlider;
    else if (inLow && inHigh)
        target = prioritySlider();
    else if (CSliderChild_tollan* nearer = nearerHandle(p.x()))
        target = nearer;
    else
        target = prioritySlider();
    // Set before forwarding, because the moves and the release that follow are sent to
    // prioritySlider.
    givePriority(target);
    QMouseEvent copy = twinChildEvent(*event, m_moveDomain.left());
    target->mousePressEvent(&copy);
    setBlankCursor(target);
}

void CTwinSlider_tollan::mouseMoveEvent(QMouseEvent* event) {
    // Moving the pointer ends the wheel's hold on one handle, so the next turn chooses again.
    m_wheelTargetChosen = false;
    if (m_pressActive) {
        QMouseEvent copy = twinChildEvent(*event, m_moveDomain.left());
        prioritySlider()->mouseMoveEvent(&copy);
    }
    const QPoint p = event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
    // A drag may run outside the area without the information disappearing.
    const bool dragging = m_lowSlider->sliderState() == CSlider_tollan::Dragging ||
                          m_highSlider->sliderState() == CSlider_tollan::Dragging;
    if (m_entireSliderSize.width() > 0 && m_entireSliderSize.height() > 0) {
        if (m_entireSliderSize.contains(p) || dragging)
            showInformation();
        else
            hideInformation();
    } else if (rect().contains(p)) {
        showInformation();
    } else if (!dragging) {
        hideInformation();
    }
}

void CTwinSlider_tollan::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_pressActive = false;
    CSliderChild_tollan* target = prioritySlider();
    unsetBlankCursor(target);
    QMouseEvent copy = twinChildEvent(*event, m_moveDomain.left());
    target->mouseReleaseEvent(&copy);
}

void CTwinSlider_tollan::wheelEvent(QWheelEvent* event) {
    // The choice is held because turning moves the handle. With the pointer at 55 and edges at 40
    // and 60, high is nearer; once high reaches 80 it is 25 away against 15, and a fresh choice
    // would jump to low in mid-turn.
    if (!m_wheelTargetChosen) {
        if (CSliderChild_tollan* nearer = nearerHandle(static_cast<int>(event->position().x())))
            givePriority(nearer);
        m_wheelTargetChosen = true;
    }
    // Changing the value moves the priority to the same handle.
    prioritySlider()->wheelEvent(event);
}

void CTwinSlider_tollan::keyPressEvent(QKeyEvent* event) {
    prioritySlider()->keyPressEvent(event);
}

void CTwinSlider_tollan::keyReleaseEvent(QKeyEvent* event) {
    prioritySlider()->keyReleaseEvent(event);
}

void CTwinSlider_tollan::focusOutEvent(QFocusEvent* event) {
    CSliderChild_tollan* target = prioritySlider();
    // Focus can go while the button is still down, so the cursor is restored here as well as on
    // release.
    unsetBlankCursor(target);
    target->focusOutEvent(event);
}

void CTwinSlider_tollan::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (insideArea(event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection))
        showInformation();
}

void CTwinSlider_tollan::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Hides even during a drag; the next move of that drag shows the information again.
    hideInformation();
}
