/*
 * Runs a row or column of on/off buttons drawn from one image, each button bound by its index to a
 * parameter of its own. Mouse and keys change m_onOffStates, setValue writes the states to the
 * memory, and valueChange reads them back when a parameter changes elsewhere. setButtonInterval
 * builds the rectangles and sizes the states, so image, sub-image count, button count and start
 * point have to be set before it. Drawing goes through a cached picture, which markDirty flags for
 * rebuilding. Without a binding the states live in the widget alone.
 */
#include "widgets/ButtonRow.h"

#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"
#include "widgets/FocusMark.h"
#include "widgets/WidgetConstants.h"

#include <QDataStream>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Stands for "no press under way". m_pressPoint takes a real position only when a press hits a
// button, so it doubles as the flag for dragging.
constexpr QPoint kButtonRowNoPoint{-1, -1};

// The named addresses of a ";" list; empty parts are kept.
QStringList buttonRowAddresses(const QString& list) {
    // A part's position is its button's index: in "a;;c" the third address must stay with button
    // 2.
    return list.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

} // namespace

CPluralButtons_tollan::CPluralButtons_tollan(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Moves have to arrive without a button held, or hovering would never show a button's
    // information.
    setMouseTracking(true);
}

CPluralButtons_tollan::~CPluralButtons_tollan() {
    // The observer goes first, so the memory no longer calls a widget whose notifiers are being
    // deleted.
    disconnectMemAPI();
    for (const QPointer<CSimpleNotifier_tollan>& notifier : std::as_const(m_undoNotifiers))
        delete notifier.data();
    m_undoNotifiers.clear();
    deleteNotifiers();
}

void CPluralButtons_tollan::deleteNotifiers() {
    // The member is emptied before the deletion, so nothing that runs meanwhile can reach a
    // half-deleted notifier through it.
    const QList<CSimpleNotifier_tollan*> notifiers = m_notifiers;
    m_notifiers.clear();
    qDeleteAll(notifiers);
}

// ---- Binding ------------------------------------------------------------------------

HRESULT CPluralButtons_tollan::setNamedAddress(const QString& list) {
    // Notifiers of an earlier list would go on signalling: they go.
    deleteNotifiers();
    const QStringList parts = buttonRowAddresses(list);
    for (const QString& part : parts) {
        auto* notifier = new CSimpleNotifier_tollan(this);
        // All notifiers share one slot, so a change of any parameter rereads the whole row.
        connect(notifier, &CSimpleNotifier_tollan::valueChanged, this, &CPluralButtons_tollan::valueChange);
        notifier->setNamedAddress(part);
        notifier->setAlwaysUpdate(true);
        m_notifiers.append(notifier);
    }
    if (parts.isEmpty())
        return S_OK;
    // The row's own proxy takes the address of the first button.
    return TMemProxy_tollan::setNamedAddress(parts.first());
}

// Replaces the linked parameters; an empty list just removes them. They are not connected to any
// slot, because they are only read when a copy is written.
void CPluralButtons_tollan::setUndoNamedAddressList(const QString& list) {
    m_undoNamedAddressList = list;
    for (const QPointer<CSimpleNotifier_tollan>& notifier : std::as_const(m_undoNotifiers))
        delete notifier.data();
    m_undoNotifiers.clear();
    if (list.isEmpty())
        return;
    for (const QString& part : buttonRowAddresses(list)) {
        auto* notifier = new CSimpleNotifier_tollan(this);
        notifier->setNamedAddress(part);
        m_undoNotifiers.append(notifier);
    }
}

// The row observes each distinct address of its buttons once, and m_registeredKeys keeps a
// repeated call from registering twice.
void CPluralButtons_tollan::connectMemAPI() {
    if (!isBound())
        return;
    NS_Widgets_tollan::registerNotifierKeys(*this, m_notifiers, m_registeredKeys);
}

void CPluralButtons_tollan::disconnectMemAPI() { NS_Widgets_tollan::unregisterKeys(*this, m_registeredKeys); }

// Only the copy operation is handled. The stream receives one record per ready button in button
// order, then one per ready linked parameter: three buttons and two links give five records.
void CPluralButtons_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    if (operation != kMemProxyCopy || !isBound() || !NS_Utilities_tollan::mainThreadRunning())
        return;
    QDataStream* stream = NS_Widgets_tollan::processStream(rawData);
    if (!stream)
        return;
    for (CSimpleNotifier_tollan* notifier : std::as_const(m_notifiers)) {
        if (!notifier->memAPIReady())
            continue;
        // The record holds the value in the memory, not the state shown, so a value other than 0
        // or 1 is copied as it is.
        const int value =
            memAPI->MAPI_getIndParam(notifier->block, notifier->parameter, notifier->channel, false, nullptr);
        TParamInfoWriter(*notifier, value, stream, -1);
    }
    // The linked parameters go with every copy and undo step.
    for (const QPointer<CSimpleNotifier_tollan>& linked : std::as_const(m_undoNotifiers)) {
        // The guarded pointer is null once its notifier has been deleted.
        CSimpleNotifier_tollan* notifier = linked.data();
        if (!notifier || !notifier->memAPIReady())
            continue;
        TParamInfoWriter(*notifier, notifier->getValue(), stream, -1);
    }
}

QList<IMemAPI::TSingleAddress*> CPluralButtons_tollan::getAddressList() {
    QList<IMemAPI::TSingleAddress*> list;
    if (!isBound())
        return list;
    // While hovering, the button under the pointer counts; during a drag it is the one reached
    // last. The answer holds at most one address.
    const int index = m_dragging == 0 ? buttonAt(m_infoPoint) : m_currentIndex;
    if (index >= 0 && index < m_buttonCount && index < m_notifiers.size())
        list.append(m_notifiers.at(index));
    return list;
}

// ---- States -------------------------------------------------------------------------

qsizetype CPluralButtons_tollan::boundButtons() const {
    // The two lists may differ in length: eight states and five addresses give five. Before the
    // layout there are no states, so the answer is 0.
    return std::min(m_onOffStates.size(), m_notifiers.size());
}

void CPluralButtons_tollan::markDirty() {
    // Asking for a repaint alone would show the old cached picture again.
    updateErasePixmap();
    update();
}

// An unchanged state returns early, so nothing is signalled for it. An unbound row signals from
// here; in a bound row the signal comes with the memory's notification, which also keeps
// valueChange from calling itself through this method.
void CPluralButtons_tollan::setBoolArrayValue(int index, bool on) {
    if (index < 0 || index >= m_onOffStates.size() || m_onOffStates.at(index) == on)
        return;
    m_onOffStates[index] = on;
    if (!isBound())
        valueChange();
}

void CPluralButtons_tollan::valueChange() {
    // While the row writes its own values the counter is raised and the states are not reread. The
    // signal at the end goes out in either case.
    if (isBound() && silenceCounter == 0) {
        for (qsizetype i = 0; i < boundButtons(); ++i) {
            const CSimpleNotifier_tollan* notifier = m_notifiers.at(i);
            if (!notifier->memAPIReady())
                continue;
            const int value =
                memAPI->MAPI_getIndParam(notifier->block, notifier->parameter, notifier->channel, false, nullptr);
            // Any value but 0 shows as on, whereas setValue writes on as 1.
            setBoolArrayValue(static_cast<int>(i), value != 0);
        }
        markDirty();
    }
    emit onOffChanged();
}

void CPluralButtons_tollan::setValue() {
    if (!isBound())
        return;
    // Without the silence, the notification for the first value written would reread the row and
    // put the buttons not yet written back to their old states.
    TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
    const unsigned int flags = memAPI->MAPI_dirtyAllFlags(nullptr);
    // Every bound button is written, not just the changed ones, because a drag may alter several
    // at once.
    for (qsizetype i = 0; i < boundButtons(); ++i) {
        const CSimpleNotifier_tollan* notifier = m_notifiers.at(i);
        if (!notifier->memAPIReady())
            continue;
        memAPI->MAPI_setIndParam(notifier->block, notifier->parameter, notifier->channel,
                                 m_onOffStates.at(i) ? 1 : 0, flags, IMemAPI::EPostAction_Default);
    }
}

void CPluralButtons_tollan::setOn(bool on, int index) {
    // States exist only after the layout, so both the button count and the list's size are tested.
    if (index < 0 || index >= m_buttonCount || index >= m_onOffStates.size())
        return;
    setBoolArrayValue(index, on);
    if (isBound())
        setValue();
    else
        markDirty();
}

void CPluralButtons_tollan::setAllButtonOn(bool on) {
    // In an unbound row onOffChanged goes out once for each button that really changes.
    for (qsizetype i = 0; i < m_onOffStates.size(); ++i)
        setBoolArrayValue(static_cast<int>(i), on);
    if (isBound())
        setValue();
    else
        markDirty();
}

void CPluralButtons_tollan::polish() {
    if (!isBound()) {
        updateErasePixmap();
        return;
    }
    for (qsizetype i = 0; i < boundButtons(); ++i) {
        const CSimpleNotifier_tollan* notifier = m_notifiers.at(i);
        // The first values are put straight into the list, so loading them emits no signal.
        if (notifier->memAPIReady())
            m_onOffStates[i] = memAPI->MAPI_getIndParam(notifier->block, notifier->parameter, notifier->channel,
                                                        false, nullptr) != 0;
    }
}

// ---- Layout and drawing ---------------------------------------------------------------

void CPluralButtons_tollan::setVertical(bool vertical) {
    if (m_vertical == vertical) return;
    m_vertical = vertical;
    // A form may set the direction after the spacing; the buttons follow.
    if (!m_buttonRects.isEmpty()) setButtonInterval(m_buttonInterval);
}

// The interval means different things in the two directions. In a column it is the gap between
// buttons: height 10 and interval 4 put the tops at 0, 14 and 28 from the start. In a row it is
// the distance between left edges, so interval 20 gives 0, 20 and 40 whatever the width.
void CPluralButtons_tollan::setButtonInterval(int interval) {
    m_buttonInterval = interval;
    const int w = m_buttonImage.width();
    // No sub-images: buttons without height rather than a division by zero.
    const int h = m_subImages > 0 ? m_buttonImage.height() / m_subImages : 0;
    const QPoint start = m_startButtonPoint;
    // Laid out anew each time, so the lists always match buttonCount.
    m_buttonRects.clear();
    for (int i = 0; i < m_buttonCount; ++i) {
        const QPoint topLeft = m_vertical ? QPoint(start.x(), start.y() + i * (h + interval))
                                          : QPoint(start.x() + i * interval, start.y());
        m_buttonRects.append(QRect(topLeft, QSize(w, h)));
    }
    // Existing states survive a new layout; added buttons start off.
    m_onOffStates.resize(m_buttonCount, false);
    if (!m_buttonImage.isNull() && m_subImages > 0) {
        m_offImageIndex = 0;
        // An even count has its on picture at the start of the second half, so 4 gives 2. An odd
        // count uses the last one, so 3 gives 2, and a single picture serves both states.
        m_onImageIndex = m_subImages % 2 == 0 ? m_subImages / 2 : m_subImages - 1;
    }
    markDirty();
}

// Returns -1 when there is nothing to draw, which the painting loop tests for.
int CPluralButtons_tollan::imageIndex(int index) const {
    if (m_buttonImage.isNull() || m_subImages < 1 || index < 0 || index >= m_onOffStates.size())
        return -1;
    return m_onOffStates.at(index) ? m_onImageIndex : m_offImageIndex;
}

void CPluralButtons_tollan::repaintScreenPrimitive(QPainter& painter) {
    if (m_buttonImage.isNull() || m_subImages < 1)
        return;
    const int w = m_buttonImage.width();
    const int h = m_buttonImage.height() / m_subImages;
    // An image with fewer pixel rows than sub-images divides down to a height of 0.
    if (h < 1)
        return;
    for (qsizetype i = 0; i < m_buttonRects.size(); ++i) {
        const int row = imageIndex(static_cast<int>(i));
        // The sub-images lie one below the other: with height 10, index 2 is cut out from y 20.
        if (row >= 0)
            painter.drawPixmap(m_buttonRects.at(i).topLeft(), m_buttonImage, QRect(0, h * row, w, h));
    }
}

void CPluralButtons_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CPluralButtons_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QWidget>(*this, event);
}

// ---- Mouse --------------------------------------------------------------------------

int CPluralButtons_tollan::buttonAt(const QPoint& point) const {
    // Where rectangles overlap, the button with the lower index wins.
    for (qsizetype i = 0; i < m_buttonRects.size(); ++i)
        if (m_buttonRects.at(i).contains(point))
            return static_cast<int>(i);
    return -1;
}

void CPluralButtons_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
    const int index = buttonAt(p);
    if (index >= 0 && index < m_onOffStates.size()) {
        // A press beside the buttons leaves the press point unset, so moving on from there is
        // hovering and changes nothing.
        if (m_pressPoint == kButtonRowNoPoint) {
            m_pressPoint = p;
            m_lastIndex = index;
        }
        setBoolArrayValue(index, !m_onOffStates.at(index));
        m_currentIndex = index;
        // The new state of the pressed button is what the drag spreads: starting on a lit button
        // turns the others off instead of toggling each.
        m_dragValue = m_onOffStates.at(index);
    }
    setValue();
    markDirty();
}

void CPluralButtons_tollan::setOnOffFlag(int index) {
    if (index < 0 || index >= m_onOffStates.size())
        return;
    setBoolArrayValue(index, m_dragValue);
    m_currentIndex = index;
    // Going from button 2 to 5 fills 2, 3 and 4 here, as 5 is already set; going from 5 back to 2
    // fills the same three. After a release the last index is -1 and no gap is filled.
    if (m_lastIndex >= 0 && std::abs(index - m_lastIndex) > 1) {
        // A fast drag leaves no gap.
        const int low = std::min(index, m_lastIndex);
        const int high = std::max(index, m_lastIndex);
        for (int i = low; i < high; ++i)
            setBoolArrayValue(i, m_dragValue);
    }
    m_lastIndex = index;
}

void CPluralButtons_tollan::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
    // No press under way: the move only updates the information.
    if (m_pressPoint == kButtonRowNoPoint) {
        m_dragging = 0;
        infoState(p);
        return;
    }
    m_dragging = 1;
    // Only the coordinate along the row counts, so the pointer may stray sideways without ending
    // the drag.
    const int c = m_vertical ? p.y() : p.x();
    const qsizetype count = m_buttonRects.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QRect& r = m_buttonRects.at(i);
        const int nearEdge = m_vertical ? r.top() : r.left();
        const int farEdge = m_vertical ? r.bottom() : r.right();
        // Everything before the row counts to the first button, everything
        // after it to the last.
        const bool matches = (i == 0 && c <= farEdge + 1) || (i == count - 1 && c >= nearEdge) ||
                             (nearEdge <= c && c <= farEdge + 1);
        if (matches)
            setOnOffFlag(static_cast<int>(i));
    }
    showInformation();
    setValue();
    markDirty();
}

void CPluralButtons_tollan::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
    // The drag is closed before the information is updated, so the address asked for is again the
    // one under the pointer.
    m_pressPoint = kButtonRowNoPoint;
    m_lastIndex = -1;
    m_dragging = 0;
    infoState(p);
}

void CPluralButtons_tollan::infoState(const QPoint& point) {
    if (buttonAt(point) >= 0) {
        // Kept only while over a button; beside the row the last point on a button stays stored.
        m_infoPoint = point;
        showInformation();
    } else {
        hideInformation();
    }
}

void CPluralButtons_tollan::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hideInformation();
}

// ---- Keys ---------------------------------------------------------------------------

void CPluralButtons_tollan::setCurrentIndex(int index) {
    if (index < 0 || index >= m_buttonRects.size())
        return;
    m_currentIndex = index;
    showFocusArea();
}

// Publishes the current button's rectangle as a dynamic property for the focus mark. Without focus
// or a valid index an empty QVariant is set, which removes the property in Qt.
void CPluralButtons_tollan::showFocusArea() {
    const bool shown = hasFocus() && m_currentIndex >= 0 && m_currentIndex < m_buttonRects.size();
    setProperty(CFocusMark_tollan::kFocusAreaProperty, shown ? QVariant(m_buttonRects.at(m_currentIndex)) : QVariant());
}

void CPluralButtons_tollan::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(std::min(m_buttonRects.size(), m_onOffStates.size()));
    // Combinations with Ctrl, Alt or Meta go on to the base class, so shortcuts keep working;
    // Shift is let through.
    if (count == 0 || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With no current button yet, the index -1 counts as 0, so Space toggles the first button and
    // Right moves to the second.
    const int current = std::clamp(m_currentIndex, 0, count - 1);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        // Movement stops at both ends and does not wrap round.
        setCurrentIndex(std::max(0, current - 1));
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        setCurrentIndex(std::min(count - 1, current + 1));
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_currentIndex = current;
        // The same path as a click: change the state, write the row, redraw.
        setBoolArrayValue(current, !m_onOffStates.at(current));
        setValue();
        markDirty();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CPluralButtons_tollan::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The first time focus arrives, button 0 becomes current so that there is something to mark.
    if (m_currentIndex < 0 && !m_buttonRects.isEmpty())
        m_currentIndex = 0;
    showFocusArea();
}

void CPluralButtons_tollan::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The widget no longer has focus at this point, so this call takes the mark away; the current
    // index is kept for the next time.
    showFocusArea();
}
