/*
 * Lets a dial grow an enlarged copy of itself over its window while it is used, and shrink it
 * again afterwards. The dial holds the state and the timer; the enlarged one draws itself and asks
 * through closeOwner to be shut. popupAction starts either direction and, on opening, copies
 * picture, range, value and label across; timerEvent then scales the copy by elapsed time. Once
 * fully grown, the two are tied together by the same parameter binding or, without one, by linked
 * value signals, and the ticks of the next animation cut that tie again.
 */
#include "widgets/PopupDial.h"

#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"
#include "widgets/KnobArc.h"

#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QHash>
#include <QRegularExpression>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcPopupDial, "tollan.widgets.popupdial")

// The label rewrite's pattern, compiled once per text: the dials of a form
// share a few patterns and rewrite their label at every value. Main thread
// only, as the dials themselves.
const QRegularExpression& popupLabelPattern(const QString& text) {
    // The result refers into the hash, and a later insert may move it, so it is to be used before
    // the next call. Invalid patterns are kept as well, so they are not compiled again either.
    static QHash<QString, QRegularExpression> patterns;
    auto known = patterns.constFind(text);
    if (known == patterns.cend())
        known = patterns.insert(text, QRegularExpression(text));
    return *known;
}

} // namespace

// ---- The enlarged dial ---------------------------------------------------------

CPopupDialChildPopup::CPopupDialChildPopup(QWidget* host, CPopupDial_tollan* owner)
    : CDial_tollan(host), m_owner(owner) {
    // Moves are needed without a button held too, so that mouseMoveEvent notices the pointer
    // leaving the circle while still inside the rectangle.
    setMouseTracking(true);
}

CPopupDialChildPopup::~CPopupDialChildPopup() = default;

CPopupDial_tollan* CPopupDialChildPopup::owner() const {
    return m_owner.data();
}

// Only a request: popupAction ignores it when the dial is already closing or a pointer is hidden
// by a drag. Leave, focus loss and release may therefore all ask for the same closing.
void CPopupDialChildPopup::closeOwner() {
    if (CPopupDial_tollan* dial = m_owner.data())
        dial->popupAction(false);
}

void CPopupDialChildPopup::setLabelText(const QString& text) {
    m_labelText = text;
    // During an animation every tick redraws anyway.
    if (m_scaleFactor == 0.0 || m_scaleFactor >= 1.0)
        updateDial();
}

// For a round popup the corners do not count: at 60 by 60 the radius is 30, so (30, 5) lies 25
// from the centre and hits, while (2, 2) lies about 39.6 away and misses.
bool CPopupDialChildPopup::hitTest(const QPoint& point) const {
    if (!rect().contains(point))
        return false;
    const CPopupDial_tollan* dial = m_owner.data();
    if (!dial || !dial->circlePopup())
        return true;
    const int centreX = width() / 2;
    const int centreY = height() / 2;
    const int radius = std::min(width(), height()) / 2;
    const double dx = std::abs(point.x() - centreX);
    const double dy = std::abs(point.y() - centreY);
    return std::sqrt(dx * dx + dy * dy) <= radius;
}

// Takes over the dial's parameter address, so both follow the same parameter. It may be called
// again on a bound popup, which drops the earlier connection and address list first.
void CPopupDialChildPopup::bindTo(CPopupDial_tollan& dial) {
    memAPI = dial.memAPI;
    if (connected)
        disconnectMemAPI();
    if (memAPI && !eventFilterInstalled) {
        if (QObject* companion = memAPI->MAPI_qself())
            installEventFilter(companion);
        // Set even when there was no companion object, so this is tried once per popup and a
        // filter is not installed twice.
        eventFilterInstalled = true;
    }
    releaseAddressList();
    if (dial.addressList.count > 0 && dial.addressList.addresses) {
        // The list is copied into an array of its own; sharing the dial's pointer would tie this
        // widget to the lifetime of the dial's list.
        addressList.addresses = new IMemAPI::TSingleAddress[dial.addressList.count];
        std::copy(dial.addressList.addresses, dial.addressList.addresses + dial.addressList.count,
                  addressList.addresses);
        addressList.count = dial.addressList.count;
    }
    // Both sides are cast to the address base, so only that part is assigned and the widget parts
    // stay untouched.
    static_cast<IMemAPI::TSingleAddress&>(*this) = static_cast<const IMemAPI::TSingleAddress&>(dial);
    connected = true;
    applyConnection(dial.channel + dial.channelBase);
}

void CPopupDialChildPopup::repaintScreenPrimitive(QPainter& painter) {
    // Written as a negation so that a scale that is not a number also draws nothing.
    if (!(m_scaleFactor > 0.0) || size().isEmpty())
        return;
    QPixmap picture(size());
    // A new pixmap has undefined content; the clear fill also keeps what lies around a round knob
    // visible.
    picture.fill(QColor(0, 0, 0, 0));
    {
        // The block ends this painter before the picture is drawn or scaled. A painter on a pixmap
        // does not start with the widget's font and colours, so they are set by hand.
        QPainter inner(&picture);
        inner.setFont(font());
        inner.setPen(palette().color(foregroundRole()));
        inner.setBrush(palette().brush(backgroundRole()));
        inner.setRenderHint(QPainter::TextAntialiasing, false);
        CDial_tollan::repaintScreenPrimitive(inner);
        const CPopupDial_tollan* dial = m_owner.data();
        // Drawn after the dial and before the label, so the text stays on top.
        drawValueArc(inner);
        if (dial && dial->popupLabelRect().isValid()) {
            if (dial->popupLabelColor().isValid())
                inner.setPen(dial->popupLabelColor());
            inner.drawText(dial->popupLabelRect(), Qt::AlignCenter | Qt::TextSingleLine, m_labelText);
        }
    }
    if (m_scaleFactor >= 1.0) {
        painter.drawPixmap(0, 0, picture);
        return;
    }
    const CPopupDial_tollan* dial = m_owner.data();
    const int ownerWidth = dial ? dial->width() : width();
    const int ownerHeight = dial ? dial->height() : height();
    // Grows from the dial's own size, not from nothing: with a dial 40 wide and a popup 100 wide,
    // a scale of 0.5 gives 70, drawn 15 from the left edge so that it stays centred.
    const int scaledWidth = static_cast<int>(std::trunc(ownerWidth + (width() - ownerWidth) * m_scaleFactor));
    const int scaledHeight = static_cast<int>(std::trunc(ownerHeight + (height() - ownerHeight) * m_scaleFactor));
    if (scaledWidth <= 0 || scaledHeight <= 0)
        return;
    const QPixmap scaled =
        picture.scaled(scaledWidth, scaledHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawPixmap((width() - scaledWidth) / 2, (height() - scaledHeight) / 2, scaled);
}

void CPopupDialChildPopup::drawValueArc(QPainter& painter) const {
    using namespace NS_Widgets_tollan;
    const CPopupDial_tollan* dial = m_owner.data();
    const int frames = nSubImages();
    const int frame = currentIndex();
    // A single frame has no turn to show, and an index outside the strip has no matching angle.
    if (!dial || !isEnabled() || frames < 2 || frame < 0 || frame >= frames || dial->popupArc() == QLatin1String("none"))
        return;
    // The picture's knob fills its width, as the generator draws it; the arc
    // ends where the picture's pointer stands.
    const KnobRing ring = knobRing(QRectF(0, 0, width(), width()));
    // The arc starts at the middle position for "centre" and otherwise at the low end of the
    // sweep; it ends at the current frame's angle in both cases.
    const double from = dial->popupArc() == QLatin1String("centre") ? 0.0 : -kKnobSweep;
    drawKnobArc(painter, ring, from, knobFrameAngle(frame, frames));
}

void CPopupDialChildPopup::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CPopupDialChildPopup::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<CDial_tollan, QAbstractSlider>(*this, event);
}

void CPopupDialChildPopup::mouseMoveEvent(QMouseEvent* event) {
    // With a button held the pointer may leave the circle, so a turn can swing wide without
    // closing the popup.
    if (event->buttons() == Qt::NoButton && !hitTest(event->position().toPoint()))
        closeOwner();
    CDial_tollan::mouseMoveEvent(event);
}

void CPopupDialChildPopup::mouseReleaseEvent(QMouseEvent* event) {
    // A turn on the enlarged dial itself ends here too: it does not stay over
    // the controls around it.
    const bool last = event->buttons() == Qt::NoButton;
    IMemAPI* api = memAPI;
    // Until bindTo has run, this widget may have no memAPI of its own, so the dial's decides the
    // knob mode.
    if (!api && m_owner)
        api = m_owner->memAPI;
    if (api && api->MAPI_knobMode() == kKnobLinear && event->button() == Qt::LeftButton)
        unsetCursor();
    // The base handler comes before the closing because it ends the drag; popupAction refuses to
    // close while the pointer is hidden.
    CDial_tollan::mouseReleaseEvent(event);
    if (last)
        closeOwner();
}

void CPopupDialChildPopup::keyReleaseEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        closeOwner();
        break;
    case Qt::Key_Shift:
        // The owner's fine mode ends with this one's.
        if (CPopupDial_tollan* dial = m_owner.data())
            dial->keyReleaseEvent(event);
        break;
    default:
        break;
    }
    CDial_tollan::keyReleaseEvent(event);
}

void CPopupDialChildPopup::focusOutEvent(QFocusEvent* event) {
    closeOwner();
    QWidget::focusOutEvent(event);
}

void CPopupDialChildPopup::enterEvent(QEnterEvent* event) {
    CDial_tollan::enterEvent(event);
    if (CPopupDial_tollan* dial = m_owner.data())
        dial->showInformation();
}

void CPopupDialChildPopup::leaveEvent(QEvent* event) {
    closeOwner();
    CDial_tollan::leaveEvent(event);
    if (CPopupDial_tollan* dial = m_owner.data())
        dial->hideInformation();
}

// ---- The dial --------------------------------------------------------------------------

CPopupDial_tollan::CPopupDial_tollan(QWidget* parent) : CDial_tollan(parent) {
    // now() reads elapsed(), which has a meaning only once the timer has been started.
    m_steadyClock.start();
    connect(this, &CDial_tollan::textualValueChange, this, &CPopupDial_tollan::setPopupLabelText);
}

CPopupDial_tollan::~CPopupDial_tollan() {
    if (m_animationTimer != 0)
        killTimer(m_animationTimer);
    m_animationTimer = 0;
    // The enlarged dial is a child of the host window, so it would outlive a dial that is
    // destroyed on its own.
    delete m_child.data();
}

// The clock has to count in milliseconds, since its differences are compared with kAnimationMs. An
// empty function returns to the built-in clock. A change during an animation would mix two time
// bases.
void CPopupDial_tollan::setAnimationClock(std::function<qint64()> clock) {
    m_clock = std::move(clock);
}

qint64 CPopupDial_tollan::now() const {
    return m_clock ? m_clock() : m_steadyClock.elapsed();
}

bool CPopupDial_tollan::linearKnob() const {
    return memAPI && memAPI->MAPI_knobMode() == kKnobLinear;
}

void CPopupDial_tollan::updateDial() {
    // Each tick marks both pictures stale anyway, so redraws asked for in between are dropped.
    if (m_child && m_animationTimer != 0)
        return;
    CDial_tollan::updateDial();
}

void CPopupDial_tollan::setPopupLabelText(const QString& text) {
    // Without a label area the text is not kept at all, which spares dials with no label the
    // rewriting and measuring.
    if (!m_popupLabelRect.isValid())
        return;
    m_labelSource = text;
    m_labelWaiting = true;
    // Trimmed now only where it shows.
    CPopupDialChildPopup* popupChild = m_child.data();
    if (popupChild && popupChild->isVisible())
        popupChild->setLabelText(labelText());
}

// Does the work setPopupLabelText put off. Without new text the last result is returned at once;
// with new text the rewrite runs, but the costly trimming is skipped if text, width, font,
// resolution and trim setting are as before.
const QString& CPopupDial_tollan::labelText() const {
    if (!m_labelWaiting)
        return m_labelText;
    m_labelWaiting = false;
    QString shown = m_labelSource;
    if (!m_replaceBefore.isEmpty()) {
        const QRegularExpression& pattern = popupLabelPattern(m_replaceBefore);
        // With the pattern " dB$" and an empty replacement, "-6 dB" becomes "-6". An invalid
        // pattern leaves the text as it is and logs a warning.
        if (pattern.isValid())
            shown.replace(pattern, m_replaceAfter);
        else
            qCWarning(lcPopupDial) << "label rewrite: pattern" << m_replaceBefore << "is not valid:"
                                   << pattern.errorString();
    }
    const QFont shownFont = font();
    const int width = m_popupLabelRect.width();
    const int dpi = logicalDpiY();
    if (!m_trimmed.valid || m_trimmed.text != shown || m_trimmed.width != width || m_trimmed.dpi != dpi ||
        m_trimmed.trimLabel != m_trimLabel || m_trimmed.font != shownFont) {
        // Measuring needs the dial as a paint device; nothing of the dial changes.
        m_labelText = NS_Utilities_tollan::trimText(const_cast<CPopupDial_tollan*>(this), shownFont, shown, width,
                                                    m_trimLabel, Qt::AlignRight);
        m_trimmed = TrimmedLabel{true, shown, m_trimLabel, shownFont, width, dpi, m_labelText};
    } else {
        m_labelText = m_trimmed.result;
    }
    return m_labelText;
}

void CPopupDial_tollan::connectMemAPI() {
    CDial_tollan::connectMemAPI();
    CPopupDialChildPopup* popupChild = m_child.data();
    // Only a popup that is already bound has to follow a new address here; one still growing is
    // bound by the last tick of its animation. The process call then fetches the new address's
    // value at once.
    if (popupChild && m_open && popupChild->connected && popupChild->memAPIReady()) {
        bindChild();
        popupChild->process(nullptr, kMemProxyNotify, 0);
    }
}

void CPopupDial_tollan::bindChild() {
    if (CPopupDialChildPopup* popupChild = m_child.data())
        popupChild->bindTo(*this);
}

// The links run both ways without looping, because setValue emits nothing for an unchanged value.
// UniqueConnection keeps a repeated call from doubling them.
void CPopupDial_tollan::setSynced(bool synced) {
    CPopupDialChildPopup* popupChild = m_child.data();
    if (!popupChild) {
        m_synced = false;
        return;
    }
    if (synced) {
        connect(popupChild, &QAbstractSlider::valueChanged, this, &QAbstractSlider::setValue,
                Qt::UniqueConnection);
        connect(this, &QAbstractSlider::valueChanged, popupChild, &QAbstractSlider::setValue,
                Qt::UniqueConnection);
    } else {
        disconnect(popupChild, &QAbstractSlider::valueChanged, this, &QAbstractSlider::setValue);
        disconnect(this, &QAbstractSlider::valueChanged, popupChild, &QAbstractSlider::setValue);
    }
    m_synced = synced;
}

// Climbs to the enclosing window because a child widget is clipped to its parent, and the popup is
// usually larger than the dial's own surroundings. A dial without a parent is its own host.
QWidget* CPopupDial_tollan::popupHost() {
    QWidget* host = this;
    while (!host->isWindow() && host->parentWidget())
        host = host->parentWidget();
    return host;
}

const QPixmap& CPopupDial_tollan::popupImage() const {
    return m_popupImage.picture();
}

void CPopupDial_tollan::setPopupImage(const QPixmap& image) {
    m_popupImage.setPicture(image);
}

void CPopupDial_tollan::setPopupImage(const QString& path) {
    m_popupImage.setPath(path);
}

void CPopupDial_tollan::popupAction(bool open) {
    // m_popup is false from the start of closing until the last tick has hidden the popup, so a
    // request to open while it shrinks is ignored. Without a popup picture nothing happens at all.
    if (open == m_open || (open && !m_popup) || popupImage().isNull())
        return;
    if (!open) {
        const CPopupDialChildPopup* popupChild = m_child.data();
        if (!popupChild) {
            // The enlarged dial was destroyed elsewhere: nothing left to
            // animate, but the dial must not stay open for good.
            m_open = false;
            m_popup = true;
            setSynced(false);
            if (m_animationTimer != 0)
                killTimer(m_animationTimer);
            m_animationTimer = 0;
            emit popupClosed(this);
            return;
        }
        // A linear drag keeps its pointer hidden until it ends.
        if (pointerHidden() || popupChild->pointerHidden())
            return;
    }
    QWidget* host = popupHost();
    if (!m_child)
        m_child = new CPopupDialChildPopup(host, this);
    else if (m_child->parentWidget() != host)
        m_child->setParent(host);
    CPopupDialChildPopup* popupChild = m_child.data();
    if (!popupChild)
        return;
    // Set before the focus moves below: the popup losing focus calls popupAction(false) again, and
    // that inner call must end at the first test.
    m_open = open;
    // Shrinking away, it is only a picture: a click goes to what lies under it.
    popupChild->setAttribute(Qt::WA_TransparentForMouseEvents, !open);

    if (open) {
        if (linearKnob()) {
            setCursor(Qt::BlankCursor);
            popupChild->setCursor(Qt::BlankCursor);
        }
        const QPoint corner = mapTo(host, QPoint(0, 0));
        const QPixmap& sheet = popupImage();
        // At least one row, as the frame count may be zero and is divided by.
        const int rows = std::max(1, nSubImages());
        const int cellHeight = sheet.height() / rows;
        // Centres the popup on the dial: a dial of 40 by 40 at (100, 50) with a cell of 100 by 100
        // puts the corner at (70, 20).
        popupChild->setGeometry(corner.x() - (sheet.width() - width()) / 2, corner.y() - (cellHeight - height()) / 2,
                                sheet.width(), cellHeight);
        popupChild->setFocusPolicy(focusPolicy());
        popupChild->setPalette(palette());
        popupChild->setFont(font());
        popupChild->setCenterImage(sheet);
        popupChild->setnSubImages(nSubImages());
        popupChild->setnImageCategories(1);
        popupChild->setInverted(inverted());
        popupChild->setHighPrecision(highPrecision());
        popupChild->setMagnification(magnification());
        popupChild->setTableId(tableId());
        // The range goes before the value, since setValue clamps to the range in force: a popup
        // left at 0 to 10 would turn 64 into 10.
        popupChild->setRange(minimum(), maximum());
        popupChild->setValue(value());
        popupChild->setSingleStep(singleStep());
        popupChild->setPageStep(pageStep());
        // This fetches the label at last if it was put off while no popup was visible.
        popupChild->setLabelText(labelText());
        popupChild->updateErasePixmap();
        popupChild->raise();
        popupChild->show();
        // The popup needs the focus to receive Escape and Return, and losing it is one of the ways
        // it closes.
        popupChild->setFocus(Qt::OtherFocusReason);
    } else {
        m_popup = false;
        // When the closing comes from hideEvent the dial is no longer visible, so the nearest
        // visible ancestor takes the focus instead.
        for (QWidget* candidate = this; candidate; candidate = candidate->parentWidget()) {
            if (candidate->isVisible()) {
                candidate->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }

    // One timer at a time: timerEvent knows a single id, so an animation reversed halfway has to
    // stop the earlier timer first.
    if (m_animationTimer != 0)
        killTimer(m_animationTimer);
    m_animationStart = now();
    m_animationTimer = startTimer(kAnimationTickMs);
    if (open)
        emit popupOpened(this);
    else
        emit popupClosed(this);
}

void CPopupDial_tollan::timerEvent(QTimerEvent* event) {
    // Timers of the base classes arrive here too and are passed on untouched.
    if (m_animationTimer == 0 || event->timerId() != m_animationTimer) {
        CDial_tollan::timerEvent(event);
        return;
    }
    CPopupDialChildPopup* popupChild = m_child.data();
    // While it is animated the popup is only a picture; the tie from the last opening is cut and
    // the value copied over at each tick instead.
    if (m_synced)
        setSynced(false);
    if (popupChild && popupChild->connected && popupChild->memAPIReady())
        popupChild->disconnectMemAPI();

    // Progress follows the clock, not the number of ticks, so late ticks skip steps without
    // lengthening the animation. A clock that runs backwards counts as zero, and the cap makes the
    // last tick land on exactly 1.0.
    const qint64 elapsed = std::max<qint64>(0, now() - m_animationStart);
    const double t = std::min(1.0, static_cast<double>(elapsed) / kAnimationMs);
    updateErasePixmap();
    if (popupChild) {
        popupChild->setValue(value());
        // A quarter of the way through, opening gives 0.25 and closing 0.75. Closing ends at 0,
        // where nothing is drawn, before the popup is hidden.
        popupChild->setScaleFactor(m_open ? t : 1.0 - t);
        popupChild->updateErasePixmap();
        popupChild->repaint();
    }

    if (elapsed >= kAnimationMs) {
        if (m_open) {
            // A bound dial shares its parameter with the popup, after handing over its undo and
            // default settings; an unbound one can only be linked by signals.
            if (popupChild && connected && memAPIReady()) {
                popupChild->setUndoEnable(isUndoEnable());
                popupChild->setNumDefaultKind(numDefaultKind());
                bindChild();
            } else {
                setSynced(true);
            }
        } else {
            if (popupChild)
                popupChild->hide();
            // The popup is hidden now, so popupAction may open it again.
            m_popup = true;
        }
        killTimer(m_animationTimer);
        m_animationTimer = 0;
    }
    CDial_tollan::timerEvent(event);
}

void CPopupDial_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressPending = false;
        m_pressPoint = event->position().toPoint();
    }
    // The right button never opens the popup. With a memAPI its guide mode must be on; a dial
    // without one opens on any other button.
    if (!m_open && event->button() != Qt::RightButton && (!memAPI || memAPI->MAPI_guideMode())) {
        popupAction(true);
        if (knobMode() == kKnobAbsolute) {
            // The value does not jump on this press; the turn starts with
            // the first move.
            if (event->button() == Qt::LeftButton)
                m_pressPending = true;
            return;
        }
    }
    CDial_tollan::mousePressEvent(event);
}

void CPopupDial_tollan::mouseMoveEvent(QMouseEvent* event) {
    // The base runs first, so a drag already under way is handled there and the block below is
    // skipped.
    CDial_tollan::mouseMoveEvent(event);
    if (!isDragging() && m_pressPending && event->buttons().testFlag(Qt::LeftButton)) {
        // The turn starts where the button went down: at the centre it
        // follows the drag, elsewhere the angle of the press.
        mousePress(m_pressPoint);
        setDragging(true);
        mouseMove(event->position().toPoint());
    }
}

void CPopupDial_tollan::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressPending = false;
    CPopupDialChildPopup* popupChild = m_child.data();
    // popupAction blanked both cursors for a linear knob, so both have to be given back.
    if (linearKnob() && popupChild && popupChild->cursor().shape() != Qt::ArrowCursor) {
        popupChild->unsetCursor();
        unsetCursor();
    }
    // Ends the drag first: a linear drag's hidden pointer comes back, so the
    // enlarged dial may go.
    CDial_tollan::mouseReleaseEvent(event);
    // The drag is over: the enlarged dial goes, so the next click reaches the
    // control it covered.
    if (event->buttons() == Qt::NoButton && popupChild && popupChild->isVisible())
        popupAction(false);
}

void CPopupDial_tollan::hideEvent(QHideEvent* event) {
    // The popup belongs to the window, so hiding just the dial or its page would leave it
    // standing.
    if (m_open)
        popupAction(false);
    CDial_tollan::hideEvent(event);
}
