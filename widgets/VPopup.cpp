/*
 * Shows one integer as a text field with a small spin part and, on a click, a list window to
 * choose the value from. Unbound, the value indexes the label list; bound, it mirrors a model
 * parameter: process reads the model in, valueChange writes changes back, and silenceCounter keeps
 * the first from triggering the second. The list window selects through the control and learns the
 * result through setCurrentIndex. The one spin widget moves into the list window in popupOpen and
 * back in popupClose; layoutList has to run before it is placed there.
 */
#include "widgets/VPopup.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"

#include <QBuffer>
#include <QDataStream>
#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcVPopup, "tollan.widgets.vpopup")

// A list longer than this is cut: a parameter range of millions of values
// would otherwise ask for millions of display strings at one click.
constexpr qint64 kVPopupMaxItems = 1 << 16;

// Modes 1 and 3 count as inverted. Without a model the answer is false, so callers that want
// another default for the unbound case test the pointer themselves, as popupOpen does.
bool vpopupIncDecInverted(const IMemAPI* memory) {
    if (!memory)
        return false;
    const int mode = memory->MAPI_incDecMode();
    return mode == 1 || mode == 3;
}

int vpopupWheelDelta(const QWheelEvent* event) {
    // The vertical angle wins; the horizontal one counts only when there is no vertical movement.
    const QPoint angle = event->angleDelta();
    return angle.y() != 0 ? angle.y() : angle.x();
}

// The smallest value >= target that is from + a whole number of steps.
qint64 vpopupRaiseTo(qint64 from, qint64 target, qint64 step) {
    // A start already at or past the target is returned unchanged, and a step of zero or less
    // never reaches the division below.
    if (from >= target || step <= 0)
        return from;
    // Adding step - 1 rounds the division up: from 2 to target 9 in steps of 5 gives (7 + 4) / 5 =
    // 2 steps, so the result is 12.
    return from + ((target - from + step - 1) / step) * step;
}

void vpopupDrawText(QPainter& painter, const QRect& area, const QPoint& offset, Qt::Alignment alignment,
                    const QString& text, const QColor& pen) {
    // The offset moves only the left and top edges, so the text keeps the right and bottom edges
    // of the area and is clipped there. This is why the callers of trimText subtract the x offset
    // from the width.
    const QRect textRect = area.adjusted(offset.x(), offset.y(), 0, 0);
    // Clip and pen end with restore, so one text cannot affect the next. An invalid pen colour
    // leaves the painter's current pen in use.
    painter.save();
    painter.setClipRect(textRect);
    if (pen.isValid())
        painter.setPen(pen);
    painter.drawText(textRect, static_cast<int>(alignment) | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace

// ==== Spin part =====================================================================

CVPopupPrivateSpin::CVPopupPrivateSpin(CVPopup_tollan* owner) : CSpinButton_tollan(owner), m_owner(owner) {
    setInvertedControls(false);
}

CVPopupPrivateSpin::~CVPopupPrivateSpin() {
    if (m_focusHoldTimer)
        killTimer(m_focusHoldTimer);
}

// popupOpen makes the list window the parent and popupClose gives the spin part back to the
// control, so the cast yields null while the list is closed.
CVPopupPrivatePopup_tollan* CVPopupPrivateSpin::listWindow() const {
    return dynamic_cast<CVPopupPrivatePopup_tollan*>(parentWidget());
}

// The direction is set before the step, because setCurrentIndex needs it when the changed value
// arrives there. A step of zero counts as downwards.
void CVPopupPrivateSpin::stepBy(int n) {
    if (CVPopupPrivatePopup_tollan* window = listWindow())
        window->setDirection(n >= 1 ? CVPopupPrivatePopup_tollan::kDirectionUp
                                    : CVPopupPrivatePopup_tollan::kDirectionDown);
    CSpinButton_tollan::stepBy(n);
}

// A copy is answered by the control, which also appends the linked parameters to the stream; the
// base class alone would not know them. Other operations update the spin part itself.
void CVPopupPrivateSpin::process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) {
    if (operation == kMemProxyCopy) {
        if (CVPopup_tollan* control = m_owner.data())
            control->process(rawData, operation, extra);
        return;
    }
    CSpinButton_tollan::process(rawData, operation, extra);
}

void CVPopupPrivateSpin::valueChange(int value) {
    CSpinButton_tollan::valueChange(value);
    CVPopup_tollan* control = m_owner.data();
    // A bound control takes its value from the model instead. Unbound, control and spin part set
    // each other, and the exchange ends because QAbstractSlider emits nothing for an unchanged
    // value.
    if (control && !control->bound())
        control->setValue(value);
}

// Has to be called before the spin part gets a new parent, since it looks at the focus the part
// has at this moment. Without focus no hold starts. An earlier timer is killed first, so at most
// one runs.
void CVPopupPrivateSpin::holdFocus() {
    if (m_focusHoldTimer) {
        killTimer(m_focusHoldTimer);
        m_focusHoldTimer = 0;
    }
    m_focusHold = hasFocus();
    if (m_focusHold)
        m_focusHoldTimer = startTimer(kFocusHoldMs);
}

void CVPopupPrivateSpin::focusHoldDone() {
    if (m_focusHoldTimer) {
        killTimer(m_focusHoldTimer);
        m_focusHoldTimer = 0;
    }
    // The hold flag is cleared only after setFocus, so a focus loss that reaches the spin part
    // during this call is still swallowed by focusOutEvent. The timer is killed above because a
    // QObject timer keeps firing.
    setFocus(Qt::OtherFocusReason);
    m_focusHold = false;
}

void CVPopupPrivateSpin::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_focusHoldTimer) {
        focusHoldDone();
        return;
    }
    CSpinButton_tollan::timerEvent(event);
}

void CVPopupPrivateSpin::focusOutEvent(QFocusEvent* event) {
    // Moving into the list window takes the focus for a moment.
    if (m_focusHold)
        return;
    CSpinButton_tollan::focusOutEvent(event);
}

void CVPopupPrivateSpin::wheelEvent(QWheelEvent* event) {
    // The spin part also takes wheel events for the whole control, since the control forwards its
    // own here. A pointer outside the control leaves the event ignored, and so does a control that
    // no longer exists.
    CVPopup_tollan* control = m_owner.data();
    const QPoint global = event->globalPosition().toPoint();
    if (!control || !control->rect().contains(control->mapFromGlobal(global))) {
        event->ignore();
        return;
    }
    // Placed on the spin part's own corner, so its position test passes.
    QWheelEvent moved(QPointF(1, 3), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                      event->buttons(), event->modifiers(), event->phase(), event->inverted());
    CSpinButton_tollan::wheelEvent(&moved);
    // The base class saw only the copy, so its verdict is carried back; Qt uses the original's
    // flag to decide whether the parent gets the event.
    event->setAccepted(moved.isAccepted());
}

// Escape closes the list and restores the values of its opening; Return announces the current
// value and does not itself close the list here. The key goes on to the base class in either case.
void CVPopupPrivateSpin::keyPressEvent(QKeyEvent* event) {
    CVPopup_tollan* control = m_owner.data();
    if (control) {
        const int key = event->key();
        if (key == Qt::Key_Escape) {
            // Only an open list has values of its opening to put back.
            const bool wasOpen = control->isOpen();
            // popupClose clears the open state, so isOpen has to be read before it. The recorded
            // values survive the closing, which lets selectCancel run afterwards.
            control->popupClose();
            if (wasOpen)
                control->selectCancel();
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            control->popupSelected();
        }
    }
    CSpinButton_tollan::keyPressEvent(event);
}

void CVPopupPrivateSpin::keyReleaseEvent(QKeyEvent* event) {
    CSpinButton_tollan::keyReleaseEvent(event);
}

void CVPopupPrivateSpin::enterEvent(QEnterEvent* event) {
    // The pointer on the spin part is on no row or arrow, so the list window drops its hover
    // colour.
    if (CVPopupPrivatePopup_tollan* window = listWindow())
        window->setHoverTarget(CVPopupPrivatePopup_tollan::kTargetNone);
    QWidget::enterEvent(event);
}

void CVPopupPrivateSpin::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
}

// Entry for mouse events that the list window receives and maps into the spin part's coordinates.
// Types other than press, move and release are dropped.
void CVPopupPrivateSpin::spinMouse(QMouseEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressEvent(event);
        break;
    case QEvent::MouseMove:
        mouseMoveEvent(event);
        break;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(event);
        break;
    default:
        break;
    }
}

// ==== Control ==========================================================================

CVPopup_tollan::CVPopup_tollan(QWidget* parent) : QAbstractSlider(parent), m_linked(this) {
    auto* spin = new CVPopupPrivateSpin(this);
    spin->setProperty("nImageCategories", 2);
    // Nothing of the spin part takes room until polish places it.
    spin->setGeometry(QRect());
    spin->hide();
    m_spin = spin;
    // This is the slider's int signal, not this class's own signal of the same name that carries
    // the label text. Changes of the slider value thus pass through valueChange, whoever made
    // them.
    connect(this, &QAbstractSlider::valueChanged, this, &CVPopup_tollan::valueChange);
}

CVPopup_tollan::~CVPopup_tollan() {
    // The spin part's parent may be the control or the list window, depending on whether the list
    // is open. Deleting it first takes it out of either, and the QPointer is null if it is already
    // gone.
    delete m_spin.data();
    if (CVPopupPrivatePopup_tollan* window = m_listWindow.data()) {
        window->detachControl();
        delete window;
    }
    NS_Widgets_tollan::leaveObserver(*this);
}

// ---- Binding ------------------------------------------------------------------------------

void CVPopup_tollan::shareBinding(TMemProxy_tollan& proxy, QObject& object) {
    // The old connection is dropped while proxy.memAPI still names the model it was made with; the
    // next assignment replaces that pointer.
    if (proxy.connected)
        proxy.disconnectMemAPI();
    proxy.memAPI = memAPI;
    // popupOpen shares the binding at every opening, so the flag keeps the filter from being
    // installed again each time.
    if (memAPI && !proxy.eventFilterInstalled) {
        if (QObject* companion = memAPI->MAPI_qself())
            object.installEventFilter(companion);
        proxy.eventFilterInstalled = true;
    }
    // The proxy gets an array of its own instead of the control's pointer, because each side frees
    // its list separately. The list is reset to empty first, so count and pointer also agree when
    // the control has no addresses to copy.
    delete[] proxy.addressList.addresses;
    proxy.addressList = {0, nullptr};
    if (addressList.count > 0 && addressList.addresses) {
        proxy.addressList.addresses = new IMemAPI::TSingleAddress[addressList.count];
        std::copy(addressList.addresses, addressList.addresses + addressList.count, proxy.addressList.addresses);
        proxy.addressList.count = addressList.count;
    }
    // The casts limit the assignment to the TSingleAddress part, so the model pointer, the flags
    // and the list set above stay as they are.
    static_cast<IMemAPI::TSingleAddress&>(proxy) = static_cast<const IMemAPI::TSingleAddress&>(*this);
    proxy.connected = true;
}

// Does nothing for an unbound control. The spin part works on a binding of its own, so
// shareBinding has to come before applyConnection and before the first process call.
void CVPopup_tollan::connectMemAPI() {
    if (!bound())
        return;
    UINT32 key = 0;
    if (currentObserverKey(key))
        memAPI->MAPI_registerObserver(this, key, nullptr);
    if (CVPopupPrivateSpin* spin = m_spin.data()) {
        shareBinding(*spin, *spin);
        spin->applyConnection(channel);
        // The spin part starts from the model's value and range.
        spin->process(nullptr, kMemProxyNotify, 1);
    }
}

void CVPopup_tollan::disconnectMemAPI() {
    TMemProxy_tollan::disconnectMemAPI();
}

// Tells whether the spin part hears from the model by itself. valueChange pushes the value into it
// only when this is false.
bool CVPopup_tollan::spinBound() const {
    const CVPopupPrivateSpin* spin = m_spin.data();
    return spin && spin->memAPI && spin->connected && spin->memAPIReady();
}

QString CVPopup_tollan::displayText(int value) const {
    QString text;
    if (!memAPI || !memAPIReady())
        return text;
    QPixmap picture;
    const auto part = static_cast<short>(channel + channelBase);
    // On failure a new empty string is returned rather than text, which the call may already have
    // written to.
    if (memAPI->MAPI_getDisplayStringForValue(part, m_tableId, &text, &picture, value, 0, block, parameter) != S_OK)
        return QString();
    return text;
}

// Brings range, value, list position and text into line with the model, in that order: the index
// and the label choice below depend on the new minimum and maximum.
void CVPopup_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    if (!memAPI || !memAPIReady())
        return;
    // Widgets may be touched only in the GUI thread, so a call from elsewhere becomes a posted
    // event and ends here. Neither rawData nor the operation goes with that event.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    int value = 0;
    {
        // setRange can clamp the old value and so emit a change. Silenced, valueChange does not
        // write that clamped value back to the model.
        TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
        setRange(memAPI->MAPI_getIndParamMin(block, parameter, channel, nullptr),
                 memAPI->MAPI_getIndParamMax(block, parameter, channel, nullptr));
        value = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
    }
    QDataStream* copied = nullptr;
    // For a copy, rawData is no byte buffer but a QDataStream, as arrowRepeat passes it; the
    // stream comes back in copied. The value may be replaced here, so everything below uses the
    // returned one.
    value = NS_Widgets_tollan::operationValue(*this, rawData, operation, value, lcVPopup(), &copied);
    // The linked parameters go into the same stream as the control's own, so one undo record
    // covers them together.
    if (copied)
        m_linked.copyRecords(*copied);
    if (CVPopupPrivatePopup_tollan* window = m_listWindow.data())
        window->setCurrentIndex(static_cast<int>(static_cast<qint64>(value) - minimum()));
    {
        // Silenced again, because this value comes from the model and needs no writing back.
        TMemSilentHelper silence(silenceCounter, operation);
        if (value != this->value())
            setValue(value);
    }
    // The subtraction is done in 64 bits, since value and minimum at opposite ends of the int
    // range would overflow an int.
    const qint64 index = static_cast<qint64>(value) - minimum();
    const qint64 rangeSize = static_cast<qint64>(maximum()) - minimum() + 1;
    QString text;
    // The labels are used only if they match the range exactly: four labels fit 0..3, while a
    // fifth label would make the control show the model's display strings. popupOpen applies the
    // same rule, so field and list agree.
    if (rangeSize == m_labelList.size() && index >= 0 && index < m_labelList.size())
        text = m_labelList.at(static_cast<qsizetype>(index));
    else
        text = displayText(value);
    QString category;
    QString label;
    splitCategory(text, category, label);
    setText(label);
    // The category is reported only when a separator is set, and is empty if the text does not
    // contain it. The label signal goes out after each pass, even if the value stayed the same.
    if (!m_categorySplit.isEmpty())
        emit categoryChanged(category);
    emit valueChanged(label);
}

// Receives each change of the slider value. Unbound, it looks up the label itself; bound, it
// writes to the model, and text and list follow when process runs.
void CVPopup_tollan::valueChange(int value) {
    if (!bound()) {
        const qint64 index = static_cast<qint64>(value) - minimum();
        // The index is remembered even if no label exists for it, so that setLabels can find the
        // text once labels arrive.
        m_labelIndex = static_cast<int>(index);
        if (index >= 0 && index < m_labelList.size()) {
            QString category;
            QString label;
            splitCategory(m_labelList.at(static_cast<qsizetype>(index)), category, label);
            setText(label);
            if (CVPopupPrivatePopup_tollan* window = m_listWindow.data())
                window->setCurrentIndex(m_labelIndex);
        }
    } else if (silenceCounter == 0 && value != memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr)) {
        // Reached only for a change that did not come from process and that the model does not
        // hold yet. Without both tests a notification would be answered by another write.
        memAPI->MAPI_setIndParam(block, parameter, channel, value, memAPI->MAPI_dirtyAllFlags(nullptr),
                                 IMemAPI::EPostAction_Default);
    }
    // A spin part with its own ready binding follows the model; any other has to be told the value
    // here.
    if (!spinBound())
        if (CVPopupPrivateSpin* spin = m_spin.data())
            spin->setValue(value);
}

// ---- Labels and text -------------------------------------------------------------------

void CVPopup_tollan::setLabels(const QString& text) {
    m_labels = text;
    // Splitting an empty string with KeepEmptyParts would give one empty label, so empty text is
    // turned into an empty list explicitly.
    m_labelList = text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // A bound control takes its range from the model, so new labels only refresh the text and
    // never change the range.
    if (bound()) {
        process(nullptr, kMemProxyNotify, 0);
        return;
    }
    // Three labels give the range 0..2. An empty list gives 0..0, the same as a single label,
    // because the upper end never drops below 0.
    const int top = std::max<int>(0, static_cast<int>(std::min<qsizetype>(m_labelList.size(), std::numeric_limits<int>::max())) - 1);
    CVPopupPrivateSpin* spin = m_spin.data();
    setRange(0, top);
    if (spin)
        spin->setRange(0, top);
    const int spinValue = spin ? spin->value() : value();
    // If the value stays the same, setValue emits nothing and valueChange would not fetch the new
    // label, so the text is set directly. Otherwise setValue brings the control to the spin part's
    // value and the text follows from there.
    if (value() == spinValue && m_labelIndex >= 0 && m_labelIndex < m_labelList.size()) {
        QString category;
        QString label;
        splitCategory(m_labelList.at(m_labelIndex), category, label);
        setText(label);
    } else {
        setValue(spinValue);
    }
}

// Only the first separator divides: with "/" as separator, "A/B/C" gives category "A" and label
// "B/C". Without a separator in the text the whole text is the label and category is left
// untouched, so callers pass in an empty one.
void CVPopup_tollan::splitCategory(const QString& text, QString& category, QString& label) const {
    if (!m_categorySplit.isEmpty()) {
        QStringList pieces = text.split(m_categorySplit, Qt::KeepEmptyParts);
        if (pieces.size() > 1) {
            category = pieces.takeFirst();
            label = pieces.join(m_categorySplit);
            return;
        }
    }
    label = text;
}

void CVPopup_tollan::setText(const QString& text) {
    QString shown = text;
    // m_text holds the shortened text, not the full one. The available width is that of the select
    // rectangle less the x offset that vpopupDrawText applies.
    if (m_trim && m_selectRect.isValid())
        shown = NS_Utilities_tollan::trimText(this, font(), text, m_selectRect.width() - m_textOffset.x(),
                                              m_trimLabel, m_trimAlignment);
    m_text = shown;
    updateErasePixmap();
    update();
}

// ---- Selection -------------------------------------------------------------------------------

void CVPopup_tollan::popupSelected(int index) {
    // The index counts from the minimum and is clamped to the range: with 10..20, index 3 selects
    // 13 and index 15 selects 20. The sum is formed in 64 bits so that it cannot overflow.
    const qint64 target = std::clamp<qint64>(static_cast<qint64>(minimum()) + index, minimum(), maximum());
    setValue(static_cast<int>(target));
    // Sent after setValue, so the change has already passed through valueChange. It is sent even
    // if the same value is chosen again.
    emit selected(value());
}

void CVPopup_tollan::popupSelected() {
    emit selected(value());
}

void CVPopup_tollan::setUpward() {
    if (CVPopupPrivatePopup_tollan* window = m_listWindow.data())
        window->setDirection(CVPopupPrivatePopup_tollan::kDirectionUp);
}

void CVPopup_tollan::setDownward() {
    if (CVPopupPrivatePopup_tollan* window = m_listWindow.data())
        window->setDirection(CVPopupPrivatePopup_tollan::kDirectionDown);
}

// A list already on screen is left alone; opening it again would reset its layout and overwrite
// the values recorded for cancelling.
void CVPopup_tollan::openConfirm(bool openFromSpin, bool containsSelectRect) {
    if (CVPopupPrivatePopup_tollan* window = m_listWindow.data())
        if (window->isVisible())
            return;
    popupOpen(openFromSpin, containsSelectRect);
}

// Builds the item texts, lays out the window, moves the spin part into it, shows it and finally
// records the values to restore on Escape. The window is created at the first opening and reused
// later.
void CVPopup_tollan::popupOpen(bool openFromSpin, bool containsSelectRect) {
    if (!m_listWindow)
        m_listWindow = new CVPopupPrivatePopup_tollan(this);
    CVPopupPrivatePopup_tollan* window = m_listWindow.data();
    if (!window)
        return;

    QStringList items;
    const qint64 rangeSize = static_cast<qint64>(maximum()) - minimum() + 1;
    // A bound range whose size differs from the number of labels gets one display string per
    // value: 0..127 with three labels asks for 128 strings. Otherwise the labels themselves are
    // the items.
    if (bound() && rangeSize != m_labelList.size()) {
        const qint64 count = std::min(rangeSize, kVPopupMaxItems);
        if (count < rangeSize)
            qCWarning(lcVPopup) << "list of" << block << parameter << channel << "cut to" << count << "of"
                                << rangeSize << "values";
        items.reserve(static_cast<qsizetype>(count));
        for (qint64 i = 0; i < count; ++i)
            items.append(displayText(static_cast<int>(minimum() + i)));
    } else {
        items = m_labelList;
    }

    m_open = true;
    window->setFont(font());
    CVPopupPrivateSpin* spin = m_spin.data();
    // Has to come before the spin part is placed, because it computes the spinArea used below. It
    // also clears hover, pressed target and direction left from the last opening.
    window->layoutList(items, static_cast<int>(static_cast<qint64>(value()) - minimum()), spin, openFromSpin,
                       containsSelectRect);
    window->setWindowOpacity(m_popupOpacity);

    if (spin) {
        // Values grow downwards in the list: the lower half steps forward.
        spin->setInvertedControls(memAPI ? vpopupIncDecInverted(memAPI) : true);
        // holdFocus has to see the focus the spin part still has; the setParent that follows takes
        // it away.
        spin->holdFocus();
        spin->setParent(window);
        spin->setGeometry(window->spinArea());
        spin->setCurrentImage(1);
        spin->setActionAccordingToMemAPI(false);
        // setParent hides a widget, so the spin part has to be shown again explicitly.
        spin->show();
    }

    window->show();
    if (bound()) {
        window->setUndoEnable(isUndoEnable());
        window->setNumDefaultKind(numDefaultKind());
        // With a binding of its own the list window can be asked for a copy; its process hands
        // that request to the control.
        shareBinding(*window, *window);
    }
    window->setFocus(Qt::OtherFocusReason);

    // An unbound control leaves this list empty, and selectCancel then has nothing to write. For a
    // bound one the control's own value comes first, then the linked ones.
    m_recorded.clear();
    if (bound()) {
        m_recorded.append({QPointer<QObject>(this), this, value()});
        for (const QPointer<CSimpleNotifier_tollan>& guarded : m_linked.notifiers()) {
            CSimpleNotifier_tollan* notifier = guarded.data();
            // Only an address that can be written back is worth recording.
            if (!notifier || !notifier->connected || !notifier->memAPIReady() || !notifier->memAPI)
                continue;
            m_recorded.append({QPointer<QObject>(notifier), notifier, notifier->getValue()});
        }
    }
}

// Reached directly and also through the window's hideEvent, so it may run twice for one closing.
// Each step therefore has to bear repetition.
void CVPopup_tollan::popupClose() {
    CVPopupPrivatePopup_tollan* window = m_listWindow.data();
    if (!window)
        return;
    m_open = false;
    if (CVPopupPrivateSpin* spin = m_spin.data()) {
        spin->hide();
        // Undoes what popupOpen did to the spin part. The parent changes only if it is still the
        // list window, and show is needed because setParent hides the widget.
        if (spin->parentWidget() != this)
            spin->setParent(this);
        spin->setGeometry(m_spinRect);
        spin->setCurrentImage(0);
        spin->setActionAccordingToMemAPI(true);
        spin->setInvertedControls(false);
        spin->show();
    }
    window->stopRepeat();
    // hide leads to hideEvent, which calls popupClose again; by then the window is no longer
    // visible, which ends the recursion.
    if (window->isVisible())
        window->hide();
    updateErasePixmap();
    update();
}

// Writes the recorded values back to the model. The record is not cleared by closing, so this
// works after popupClose as well.
void CVPopup_tollan::selectCancel() {
    CVPopupPrivatePopup_tollan* window = m_listWindow.data();
    if (!window)
        return;
    window->stopRepeat();
    if (m_recorded.isEmpty() || !bound())
        return;
    const unsigned int flags = memAPI->MAPI_dirtyAllFlags(nullptr);
    for (const TRecordedValue& record : std::as_const(m_recorded)) {
        // record.proxy is a plain pointer into the object next to it, so the guarded object has to
        // be tested before the proxy is used. A linked notifier deleted since the opening is
        // skipped.
        if (!record.object || !record.proxy->memAPIReady())
            continue;
        memAPI->MAPI_setIndParam(record.proxy->block, record.proxy->parameter, record.proxy->channel, record.value,
                                 flags, IMemAPI::EPostAction_Default);
    }
}

// ---- Painting ------------------------------------------------------------------------------

void CVPopup_tollan::polish() {
    CVPopupPrivateSpin* spin = m_spin.data();
    // Only with both an image and a valid rectangle is the spin part configured and shown here;
    // otherwise polish leaves it as it was.
    if (spin && !m_spinImage.isNull() && m_spinRect.isValid()) {
        spin->setGeometry(m_spinRect);
        spin->setCombinedImage(m_spinImage);
        spin->setUndoEnable(isUndoEnable());
        spin->setNumDefaultKind(numDefaultKind());
        spin->setTableId(m_tableId);
        spin->setLoop(m_loop);
        spin->show();
    }
    updateErasePixmap();
}

void CVPopup_tollan::repaintScreenPrimitive(QPainter& painter) {
    if (!m_selectRect.isValid())
        return;
    if (m_backgroundColor.isValid())
        painter.fillRect(m_selectRect, m_backgroundColor);
    if (!m_text.isEmpty())
        vpopupDrawText(painter, m_selectRect, m_textOffset, m_alignment, m_text, m_foregroundColor);
}

void CVPopup_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

// ---- Events ------------------------------------------------------------------------------------

bool CVPopup_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QAbstractSlider>(*this, event);
}

void CVPopup_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        // The second argument is true only for a press on the field outside the spin part.
        // layoutList then starts with the current row hovered, since that row appears right under
        // the pointer.
        openConfirm(false, m_selectRect.contains(at) && !m_spinRect.contains(at));
    }
    QWidget::mousePressEvent(event);
}

void CVPopup_tollan::wheelEvent(QWheelEvent* event) {
    if (CVPopupPrivateSpin* spin = m_spin.data())
        spin->spinWheel(event);
    else
        event->ignore();
}

void CVPopup_tollan::keyPressEvent(QKeyEvent* event) {
    // Keys go to the spin part, and the slider's own key handling is bypassed. Escape and Return
    // thus behave the same with the list open or closed.
    if (CVPopupPrivateSpin* spin = m_spin.data())
        spin->spinKeyPress(event);
}

void CVPopup_tollan::keyReleaseEvent(QKeyEvent* event) {
    if (CVPopupPrivateSpin* spin = m_spin.data())
        spin->spinKeyRelease(event);
}

void CVPopup_tollan::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    showInformation();
}

void CVPopup_tollan::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hideInformation();
}

// ==== List window ==========================================================================

CVPopupPrivatePopup_tollan::CVPopupPrivatePopup_tollan(CVPopup_tollan* control)
    : QWidget(control, Qt::Popup), m_control(control) {
    if (control)
        setFocusPolicy(control->focusPolicy());
    // Without tracking, move events would arrive only with a button held, and rows and arrows
    // could not react to hovering.
    setMouseTracking(true);
    connect(&m_wheelTimer, &QTimer::timeout, this, [this] { wheelHighlightDone(); });
    connect(&m_repeatTimer, &QTimer::timeout, this, [this] { arrowRepeat(); });
}

CVPopupPrivatePopup_tollan::~CVPopupPrivatePopup_tollan() = default;

void CVPopupPrivatePopup_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) {
    // Only copies are answered. Value changes reach the list through the control, which calls
    // setCurrentIndex from process or valueChange.
    if (operation == kMemProxyCopy)
        if (CVPopup_tollan* control = m_control.data())
            control->process(rawData, operation, extra);
}

// ---- Layout ---------------------------------------------------------------------------------------

void CVPopupPrivatePopup_tollan::layoutList(const QStringList& items, int current, CVPopupPrivateSpin* spin,
                                            bool openedFromSpin, bool containsSelectRect) {
    // The look is copied from the control at each opening, so a changed property shows up the next
    // time the list opens. State of the previous opening is reset along with it.
    CVPopup_tollan* control = m_control.data();
    if (!control)
        return;
    m_spin = spin;
    m_current = current;
    m_openedFromSpin = openedFromSpin;
    m_hover = kTargetNone;
    m_pressed = kTargetNone;
    m_highlight = kTargetNone;
    m_direction = kDirectionNone;
    m_parity = false;
    m_itemAlignment = control->m_itemAlignment;
    m_categoryAlignment = control->m_categoryAlignment;
    m_autoRepeat = control->m_autoRepeat;
    m_loop = control->m_loop;
    m_textOffset = control->m_textOffset;
    m_categoryTextOffset = control->m_categoryTextOffset;
    m_backgroundPixmap = control->m_popupBackgroundPixmap;
    m_foregroundColor = control->m_popupForegroundColor;
    m_backgroundColor = control->m_popupBackgroundColor;
    m_oddLineColor = control->m_oddLineColor;
    m_evenLineColor = control->m_evenLineColor;
    m_selectForegroundColor = control->m_selectForegroundColor;
    m_selectBackgroundColor = control->m_selectBackgroundColor;
    m_focusForegroundColor = control->m_focusForegroundColor;
    m_focusBackgroundColor = control->m_focusBackgroundColor;
    m_partitionColor = control->m_partitionColor;
    m_categorizeColor = control->m_categorizeColor;
    m_categorizeForegroundColor = control->m_categorizeForegroundColor;
    m_categorizeBackgroundColor = control->m_categorizeBackgroundColor;
    m_itemUpImage = control->m_itemUpImage;
    m_itemDownImage = control->m_itemDownImage;
    m_categoryUpImage = control->m_categoryUpImage;
    m_categoryDownImage = control->m_categoryDownImage;
    m_categorizeWidth = control->m_categorizeWidth;

    const QRect select = control->m_selectRect;
    const int h = select.height();
    const int itemWidth = select.width();
    const int s = control->m_popupItemVSpacer;
    m_rowHeight = h;
    m_spacer = s;
    const QPoint corner = control->mapToGlobal(select.topLeft());

    // Texts and categories.
    m_itemTexts.clear();
    m_categoryNames.clear();
    m_itemCategory.clear();
    const bool trim = control->m_trim;
    const QString& trimLabel = control->m_trimLabel;
    const Qt::Alignment trimAlignment = control->m_trimAlignment;
    auto shorten = [&](const QString& text, int width) {
        return trim ? NS_Utilities_tollan::trimText(this, font(), text, width, trimLabel, trimAlignment) : text;
    };
    const bool categorised = !control->m_categorySplit.isEmpty();
    QString previous;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!categorised) {
            m_itemTexts.append(shorten(items.at(i), itemWidth - m_textOffset.x()));
            continue;
        }
        QString category;
        QString label;
        control->splitCategory(items.at(i), category, label);
        // A new category row starts wherever the name changes, so only neighbours share one: items
        // of A, A, B, A give the rows A, B, A and the item indexes 0, 0, 1, 2. The full names are
        // compared, so two names that look alike once shortened stay apart.
        if (i == 0 || category != previous)
            m_categoryNames.append(shorten(category, control->m_categoryWidth - m_categoryTextOffset.x()));
        previous = category;
        m_itemTexts.append(shorten(label, itemWidth - m_textOffset.x()));
        m_itemCategory.append(static_cast<int>(m_categoryNames.size()) - 1);
    }

    // Rows.
    const int items13 = control->m_popupItems;
    // The current item has a fixed row with the others spread around it. Seven rows give 3 above
    // and 3 below, eight give 3 and 4, and zero or less still leaves the current row.
    m_above = std::max(0, (items13 - 1) / 2);
    m_below = std::max(0, items13 - 1 - m_above);
    m_rows = m_above + 1 + m_below;

    // Category column.
    const int categories = static_cast<int>(m_categoryNames.size());
    const int pitch = h + s;
    if (m_rows < categories) {
        m_visibleCategoryRows = m_rows;
        // With more categories than rows, the column starts so that the current category is the
        // last one visible: category 9 with 7 rows starts at 3 and shows 3 to 9. A column that
        // fits is centred below instead; 2 categories in 7 rows begin 2 rows down.
        m_firstCategory = std::max(0, std::max(0, categoryOfItem(m_current)) - m_rows + 1);
        m_categoryOffset = 0;
    } else {
        m_visibleCategoryRows = categories;
        m_firstCategory = 0;
        m_categoryOffset = ((m_rows - categories) / 2) * pitch;
    }

    // Geometry: the current row lies exactly over the control's select rectangle.
    const QRect listOnScreen(corner.x(), corner.y() - pitch * m_above, itemWidth, m_rows * h + (m_rows - 1) * s);
    const QRect windowGeometry(control->mapToGlobal(control->m_popupGeometry.topLeft()),
                               control->m_popupGeometry.size());
    const QPoint origin = windowGeometry.topLeft();
    // The list was placed in screen coordinates, m_above rows higher than the select rectangle;
    // here it becomes relative to the window. With a row height of 20 and a spacer of 2, three
    // rows above mean 66 pixels.
    m_listRect = listOnScreen.translated(-origin);
    // QRect::right is the last pixel inside, hence the -1 here and the +1 below. A list starting
    // at 100 with a spacer of 4 gives 95, and a width of 50 then covers 46 to 95.
    const int categoryRight = m_listRect.left() - control->m_categoryHSpacer - 1;
    m_categoryRect = QRect(QPoint(categoryRight - control->m_categoryWidth + 1, m_listRect.top()),
                           QPoint(categoryRight, m_listRect.bottom()));
    m_spinRect = QRect(control->mapToGlobal(control->m_spinRect.topLeft()) - origin, control->m_spinRect.size());

    const int count = itemCount();
    // Without looping, the arrows may be left out only if the whole list is visible from any
    // current item. With 3 rows on either side that holds for up to 4 items; with 5, the first
    // item no longer sees the last. When looping, it is enough that all items fit the rows.
    const bool noItemArrows = m_loop ? count <= m_rows : (count <= m_above + 1 && count <= m_below + 1);
    if (noItemArrows) {
        m_itemUpRect = QRect();
        m_itemDownRect = QRect();
    } else {
        // An arrow image holds two pictures on top of each other, normal and highlighted, so the
        // arrow takes half its height. Without an image the area is as high as a row.
        const int upHeight = m_itemUpImage.isNull() ? h : m_itemUpImage.height() / 2;
        const int downHeight = m_itemDownImage.isNull() ? h : m_itemDownImage.height() / 2;
        m_itemUpRect = QRect(m_listRect.left(), m_listRect.top() - upHeight, m_listRect.width(), upHeight);
        m_itemDownRect = QRect(m_listRect.left(), m_listRect.bottom() + 1, m_listRect.width(), downHeight);
    }
    if (m_visibleCategoryRows < categories) {
        const int upHeight = m_categoryUpImage.isNull() ? h : m_categoryUpImage.height() / 2;
        const int downHeight = m_categoryDownImage.isNull() ? h : m_categoryDownImage.height() / 2;
        m_categoryUpRect =
            QRect(m_categoryRect.left(), m_categoryRect.top() - upHeight, m_categoryRect.width(), upHeight);
        m_categoryDownRect = QRect(m_categoryRect.left(), m_categoryRect.bottom() + 1, m_categoryRect.width(),
                                   downHeight);
    } else {
        m_categoryUpRect = QRect();
        m_categoryDownRect = QRect();
    }

    setGeometry(windowGeometry);
    if (containsSelectRect)
        m_hover = m_above;
    // Until this is set, shownArea returns the whole window, because the rectangles it would use
    // have not been computed.
    m_laidOut = true;
    repaintList();
}

int CVPopupPrivatePopup_tollan::wrapItem(qint64 index) const {
    const qint64 count = itemCount();
    if (count <= 0)
        return -1;
    // The % operator keeps the sign of a negative index, so count is added before the second %: of
    // 5 items, index -1 becomes 4 and index 7 becomes 2. An empty list gives -1.
    return static_cast<int>(((index % count) + count) % count);
}

int CVPopupPrivatePopup_tollan::categoryOfItem(int item) const {
    if (item < 0 || item >= m_itemCategory.size())
        return -1;
    return m_itemCategory.at(item);
}

bool CVPopupPrivatePopup_tollan::categoriesBelow() const {
    return m_firstCategory + m_visibleCategoryRows < m_categoryNames.size();
}

int CVPopupPrivatePopup_tollan::firstDrawnRow() const {
    if (!m_loop && m_current < m_above)
        return m_above - m_current;
    return 0;
}

int CVPopupPrivatePopup_tollan::lastDrawnRow() const {
    const qint64 count = itemCount();
    // The -1 for an empty list makes loops from the first to the last row do nothing.
    if (count == 0)
        return -1;
    if (!m_loop && count - m_current - 1 < m_below)
        return static_cast<int>(count + m_above - m_current - 1);
    return m_rows - 1;
}

// Row m_above is the current item. When looping, the index wraps, so a list shorter than the rows
// shows an item more than once.
int CVPopupPrivatePopup_tollan::itemAtRow(int row) const {
    if (row < firstDrawnRow() || row > lastDrawnRow())
        return -1;
    return wrapItem(static_cast<qint64>(m_current) - m_above + row);
}

QRect CVPopupPrivatePopup_tollan::rowRect(int row) const {
    return QRect(m_listRect.left(), m_listRect.top() + row * (m_rowHeight + m_spacer), m_listRect.width(),
                 m_rowHeight);
}

QRect CVPopupPrivatePopup_tollan::categoryRowRect(int k) const {
    return QRect(m_categoryRect.left(), m_categoryRect.top() + m_categoryOffset + k * (m_rowHeight + m_spacer),
                 m_categoryRect.width(), m_rowHeight);
}

bool CVPopupPrivatePopup_tollan::itemUpShown() const {
    // The rectangle is valid if the list needs arrows at all; the second part hides this one while
    // the first item is current, unless the list loops.
    return m_itemUpRect.isValid() && (m_loop || m_current > 0);
}

bool CVPopupPrivatePopup_tollan::itemDownShown() const {
    return m_itemDownRect.isValid() && (m_loop || m_current < itemCount() - 1);
}

bool CVPopupPrivatePopup_tollan::categoryUpShown() const {
    return m_categoryUpRect.isValid() && m_firstCategory > 0;
}

bool CVPopupPrivatePopup_tollan::categoryDownShown() const {
    return m_categoryDownRect.isValid() && categoriesBelow();
}

bool CVPopupPrivatePopup_tollan::arrowCanMove(int arrow) const {
    switch (arrow) {
    case kTargetCategoryUp:
        return categoryUpShown();
    case kTargetCategoryDown:
        return categoryDownShown();
    case kTargetItemDown:
        return itemDownShown();
    case kTargetItemUp:
        return itemUpShown();
    // Rows and category rows end here, so hovering them starts no scrolling.
    default:
        return false;
    }
}

// ---- The current item ---------------------------------------------------------------------------

void CVPopupPrivatePopup_tollan::setCurrentIndex(int index) {
    if (index == m_current)
        return;
    const qint64 count = itemCount();
    // An index the list does not hold leaves the list as it is.
    if (index < 0 || index >= count)
        return;
    qint64 distance = 0;
    // Counts the rows moved in the direction of travel, because a wrapped move differs from the
    // plain difference. Of 5 items, going down from 0 to 4 is one step: vpopupRaiseTo(0, 4, 5) is
    // 5, and 5 - 4 = 1.
    if (m_direction == kDirectionDown)
        distance = vpopupRaiseTo(m_current, index, count) - index;
    else
        distance = vpopupRaiseTo(index, m_current, count) - m_current;
    // An odd number of rows swaps the two stripe colours, so the stripes appear to move with the
    // items rather than stay with the rows.
    if (distance & 1)
        m_parity = !m_parity;
    m_current = index;
    followCurrentCategory();
    repaintList();
}

void CVPopupPrivatePopup_tollan::followCurrentCategory() {
    if (!hasCategories())
        return;
    const int category = categoryOfItem(m_current);
    if (category < 0)
        return;
    // Scrolls the category column just far enough. With 4 rows showing 2 to 5, category 7 moves
    // the first one to 7 - 4 + 1 = 4, and category 1 moves it to 1.
    if (category < m_firstCategory)
        m_firstCategory = category;
    else if (category >= m_firstCategory + m_visibleCategoryRows)
        m_firstCategory = category - m_visibleCategoryRows + 1;
}

void CVPopupPrivatePopup_tollan::stepItem(bool next) {
    const int count = itemCount();
    CVPopup_tollan* control = m_control.data();
    if (count <= 0 || !control)
        return;
    int index = 0;
    // Both ends wrap here whatever m_loop says, so callers have to test beforehand whether
    // wrapping is allowed.
    if (next)
        index = m_current + 1 >= count || m_current < 0 ? 0 : m_current + 1;
    else
        index = m_current - 1 < 0 || m_current > count ? count - 1 : m_current - 1;
    // Set before popupSelected, since the new value can come back to setCurrentIndex within that
    // call. m_current is not touched here; it changes only on that way back.
    m_direction = next ? kDirectionUp : kDirectionDown;
    control->popupSelected(index);
}

void CVPopupPrivatePopup_tollan::arrowRepeat() {
    // The first tick comes after the longer delay set by updateHover; from then on the timer runs
    // at the repeat interval.
    if (m_repeatInterval != kRepeatMs) {
        m_repeatInterval = kRepeatMs;
        m_repeatTimer.start(kRepeatMs);
    }
    CVPopup_tollan* control = m_control.data();
    const int before = control ? control->value() : 0;
    std::unique_ptr<QBuffer> undo;
    // The old values are saved only before the first step of a hover, so a long scroll gives one
    // undo step and not one per item.
    if (m_firstStep && control && control->bound()) {
        undo = std::make_unique<QBuffer>();
        undo->open(QIODevice::WriteOnly);
        QDataStream stream(undo.get());
        control->process(reinterpret_cast<const Q_UINT8*>(&stream), kMemProxyCopy, 0);
    }
    bool moved = false;
    // Wrapping is allowed only as the first step. A running scroll stops at the end of the list,
    // and the arrow has to be hovered anew to go around.
    const bool wrapAllowed = m_loop && m_firstStep;
    switch (m_hover) {
    case kTargetCategoryUp:
        if (m_firstCategory > 0) {
            --m_firstCategory;
            moved = true;
        }
        break;
    case kTargetCategoryDown:
        if (categoriesBelow()) {
            ++m_firstCategory;
            moved = true;
        }
        break;
    case kTargetItemDown:
        if (wrapAllowed || m_current < itemCount() - 1) {
            stepItem(true);
            moved = true;
        }
        break;
    case kTargetItemUp:
        if (wrapAllowed || m_current > 0) {
            stepItem(false);
            moved = true;
        }
        break;
    default:
        break;
    }
    if (!moved)
        m_highlight = kTargetNone;
    repaintList();
    m_firstStep = false;
    // The buffer is closed before it is handed to the model. If the value did not change, it stays
    // with the unique_ptr, which deletes it.
    if (undo) {
        undo->close();
        // Only a hover that changed the value leaves an undo step.
        if (control && control->value() != before && control->memAPI)
            control->memAPI->MAPI_pushUndoObject(undo.release());
    }
}

void CVPopupPrivatePopup_tollan::wheelHighlightDone() {
    m_wheelTimer.stop();
    // An arrow still held down keeps its highlight; any other loses it after the wheel has rested.
    if (m_highlight != m_pressed)
        m_highlight = kTargetNone;
    repaintList();
}

// ---- Hit test and mouse ------------------------------------------------------------------------

int CVPopupPrivatePopup_tollan::hitTest(const QPoint& point) const {
    const int pitch = m_rowHeight + m_spacer;
    // The spin part lies inside the window and is tested first, so it is never taken for a row
    // below it.
    if (m_spinRect.contains(point))
        return kTargetNone;
    if (m_listRect.contains(point)) {
        const int d = point.y() - m_listRect.top();
        if (pitch <= 0)
            return kTargetNone;
        const int row = d / pitch;
        // The spacer belongs to no row: with height 20 and spacer 2, a point 43 pixels down has
        // row 1 but remainder 21, so it hits nothing. Rows left empty at the ends of the list miss
        // as well.
        if (d % pitch < m_rowHeight && row >= firstDrawnRow() && row <= lastDrawnRow())
            return row;
        return kTargetNone;
    }
    if (m_categoryRect.contains(point)) {
        const int d = point.y() - m_categoryRect.top() - m_categoryOffset;
        if (d < 0 || pitch <= 0)
            return kTargetNone;
        // Rows are returned as numbers from 0 upwards, category rows as numbers from
        // kTargetCategoryRow0 downwards. mouseReleaseEvent and the painting rely on this when they
        // compare with >= 0 and <= kTargetCategoryRow0.
        const int k = d / pitch;
        if (d % pitch < m_rowHeight && k < m_visibleCategoryRows)
            return kTargetCategoryRow0 - k;
        return kTargetNone;
    }
    if (m_itemUpRect.contains(point))
        return itemUpShown() ? kTargetItemUp : kTargetNone;
    if (m_itemDownRect.contains(point))
        return itemDownShown() ? kTargetItemDown : kTargetNone;
    if (m_categoryUpRect.contains(point))
        return categoryUpShown() ? kTargetCategoryUp : kTargetNone;
    if (m_categoryDownRect.contains(point))
        return categoryDownShown() ? kTargetCategoryDown : kTargetNone;
    return kTargetNone;
}

void CVPopupPrivatePopup_tollan::setHoverTarget(int target) {
    if (m_hover == target)
        return;
    // The repeat timer is not touched. If it is running for an arrow, its next tick finds no arrow
    // in m_hover and clears the highlight.
    m_hover = target;
    repaintList();
}

void CVPopupPrivatePopup_tollan::updateHover(const QPoint& point) {
    const int target = hitTest(point);
    if (target == m_hover)
        return;
    m_hover = target;
    repaintList();
    const int highlight = arrowCanMove(target) ? target : kTargetNone;
    // Moving from one row to another leaves the highlight at none, so the timer is touched only
    // when an arrow is entered, left or exchanged for another.
    if (highlight == m_highlight)
        return;
    m_highlight = highlight;
    repaintList();
    m_repeatTimer.stop();
    if (m_highlight != kTargetNone) {
        // Hovering an arrow scrolls without a click.
        m_firstStep = true;
        m_repeatInterval = kFirstRepeatMs;
        m_repeatTimer.start(kFirstRepeatMs);
    }
}

void CVPopupPrivatePopup_tollan::mouseMoveEvent(QMouseEvent* event) {
    CVPopupPrivateSpin* spin = m_spin.data();
    // With the list opened from the spin part and the button still held, the popup receives the
    // mouse. The events are mapped to the spin part so that its press can go on there; the first
    // move without the button ends this.
    if (m_openedFromSpin && event->buttons().testFlag(Qt::LeftButton) && spin) {
        QMouseEvent moved(event->type(), QPointF(spin->mapFrom(this, event->position().toPoint())),
                          event->globalPosition(), event->button(), event->buttons(), event->modifiers());
        spin->spinMouse(&moved);
        return;
    }
    m_openedFromSpin = false;
    updateHover(event->position().toPoint());
}

void CVPopupPrivatePopup_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_hover = hitTest(event->position().toPoint());
    m_openedFromSpin = false;
    // The release acts only on the same target, so dragging off a row before letting go cancels
    // the choice.
    m_pressed = m_hover;
    repaintList();
}

void CVPopupPrivatePopup_tollan::mouseReleaseEvent(QMouseEvent* event) {
    CVPopupPrivateSpin* spin = m_spin.data();
    // On the release of the left button, buttons() no longer contains it, so both have to be
    // asked.
    const bool leftInvolved = event->button() == Qt::LeftButton || event->buttons().testFlag(Qt::LeftButton);
    if (m_openedFromSpin && leftInvolved && spin) {
        QMouseEvent moved(event->type(), QPointF(spin->mapFrom(this, event->position().toPoint())),
                          event->globalPosition(), event->button(), event->buttons(), event->modifiers());
        spin->spinMouse(&moved);
        if (event->button() == Qt::LeftButton)
            m_openedFromSpin = false;
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_hover = hitTest(event->position().toPoint());
    // A guarded copy, because closing and selecting run handlers elsewhere that may delete the
    // control. It is tested again after popupClose for that reason.
    QPointer<CVPopup_tollan> control = m_control;
    if (m_hover == m_pressed && control) {
        if (m_hover <= kTargetCategoryRow0) {
            // Turns the target number back into a category and takes its first item: with item
            // categories 0, 0, 1, 1, a click on category 1 selects item 2.
            const int category = m_firstCategory + (kTargetCategoryRow0 - m_hover);
            const qsizetype item = m_itemCategory.indexOf(category);
            // The list stays open on a category.
            if (item >= 0)
                control->popupSelected(static_cast<int>(item));
        } else if (m_hover >= 0) {
            m_direction = m_hover >= m_above ? kDirectionDown : kDirectionUp;
            // The row is turned into an item relative to the current one, wrapping if the list
            // loops. This happens before the list closes and before the selection moves m_current.
            const int item = wrapItem(static_cast<qint64>(m_current) - m_above + m_hover);
            control->popupClose();
            if (item >= 0 && control)
                control->popupSelected(item);
        }
    }
    m_pressed = kTargetNone;
    repaintList();
}

void CVPopupPrivatePopup_tollan::wheelEvent(QWheelEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_spinRect.contains(at)) {
        QWidget::wheelEvent(event);
        return;
    }
    bool forward = vpopupWheelDelta(event) < 0;
    // Turning the wheel down moves down the list if the control is unbound or the model is
    // inverted. For a bound, uninverted model it moves up the list.
    if (memAPI && !vpopupIncDecInverted(memAPI))
        forward = !forward;
    const bool overItems = m_listRect.contains(at) || m_itemUpRect.contains(at) || m_itemDownRect.contains(at);
    const bool overCategories = hasCategories() && (m_categoryRect.contains(at) || m_categoryUpRect.contains(at) ||
                                                    m_categoryDownRect.contains(at));
    const int currentBefore = m_current;
    const int firstBefore = m_firstCategory;
    const int categoryBefore = categoryOfItem(m_current);
    bool changed = false;
    if (overItems) {
        if (!forward) {
            if (m_loop || m_current > 0) {
                m_highlight = kTargetItemUp;
                stepItem(false);
            } else {
                m_highlight = kTargetNone;
            }
        } else {
            if (m_loop || m_current < itemCount() - 1) {
                m_highlight = kTargetItemDown;
                stepItem(true);
            } else {
                m_highlight = kTargetNone;
            }
        }
        // stepItem changes m_current only by way of the control, so comparing with the earlier
        // index shows whether the step took effect.
        changed = m_current != currentBefore;
    } else if (overCategories) {
        if (!forward) {
            if (m_firstCategory > 0) {
                m_highlight = kTargetCategoryUp;
                --m_firstCategory;
            } else {
                m_highlight = kTargetNone;
            }
        } else {
            if (categoriesBelow()) {
                m_highlight = kTargetCategoryDown;
                ++m_firstCategory;
            } else {
                m_highlight = kTargetNone;
            }
        }
        // A scrolled column is shown at once, like a moved item.
        changed = m_firstCategory != firstBefore || categoryOfItem(m_current) != categoryBefore;
    } else {
        event->ignore();
        return;
    }
    event->accept();
    if (changed) {
        repaintList();
        // wheelHighlightDone clears the arrow colour later. Each further wheel step restarts the
        // delay, so the arrow stays lit while the wheel keeps turning.
        m_wheelTimer.start(kWheelHighlightMs);
    }
}

void CVPopupPrivatePopup_tollan::keyPressEvent(QKeyEvent* event) {
    // The open list window holds the focus, so the keys have to be passed on for the spin part to
    // step, accept or cancel.
    if (CVPopupPrivateSpin* spin = m_spin.data())
        spin->spinKeyPress(event);
}

void CVPopupPrivatePopup_tollan::keyReleaseEvent(QKeyEvent* event) {
    if (CVPopupPrivateSpin* spin = m_spin.data())
        spin->spinKeyRelease(event);
}

void CVPopupPrivatePopup_tollan::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (CVPopupPrivateSpin* spin = m_spin.data()) {
        // Focus may arrive more than once per opening; dropping the old connection first keeps it
        // to one. When editing ends the window hides, and hideEvent then does the rest of the
        // closing.
        disconnect(m_editEndConnection);
        m_editEndConnection = connect(spin, &CSpinButton_tollan::editEnd, this, &QWidget::hide);
    }
}

void CVPopupPrivatePopup_tollan::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    disconnect(m_editEndConnection);
}

void CVPopupPrivatePopup_tollan::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // However the window gets hidden, the control still takes its spin part back and clears its
    // open state.
    if (CVPopup_tollan* control = m_control.data())
        control->popupClose();
}

void CVPopupPrivatePopup_tollan::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    showInformation();
}

void CVPopupPrivatePopup_tollan::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hover = kTargetNone;
    if (m_highlight != kTargetNone)
        m_repeatTimer.stop();
    m_highlight = kTargetNone;
    repaintList();
    hideInformation();
}

// ---- Painting ----------------------------------------------------------------------------------------

QRect CVPopupPrivatePopup_tollan::shownArea() const {
    const QRect whole = rect();
    // A looping list fills all its rows, so nothing needs to be cut away.
    if (!m_laidOut || m_loop || itemCount() == 0)
        return whole;
    // What the full list would span, arrows included, and what is drawn now.
    const QRect fullItems = m_listRect.united(m_itemUpRect).united(m_itemDownRect);
    QRect drawn = rowRect(firstDrawnRow()).united(rowRect(lastDrawnRow()));
    if (itemUpShown())
        drawn |= m_itemUpRect;
    if (itemDownShown())
        drawn |= m_itemDownRect;
    if (hasCategories() && m_visibleCategoryRows > 0) {
        drawn |= categoryRowRect(0).united(categoryRowRect(m_visibleCategoryRows - 1));
        if (categoryUpShown())
            drawn |= m_categoryUpRect;
        if (categoryDownShown())
            drawn |= m_categoryDownRect;
    }
    // Keeps the margin that the window has around the full list: if that list starts 10 pixels
    // below the window's top and drawing now starts at 54, the shown area starts at 44. The bottom
    // works the same way, and neither passes the window's edge.
    int top = std::max(whole.top(), drawn.top() - std::max(0, fullItems.top() - whole.top()));
    int bottom = std::min(whole.bottom(), drawn.bottom() + std::max(0, whole.bottom() - fullItems.bottom()));
    // The spin part lies in the window too.
    if (m_spinRect.isValid()) {
        top = std::min(top, std::max(whole.top(), m_spinRect.top()));
        bottom = std::max(bottom, std::min(whole.bottom(), m_spinRect.bottom()));
    }
    // With no usable height left the whole window is shown, because an empty area would make it
    // vanish.
    if (top >= bottom)
        return whole;
    return QRect(whole.left(), top, whole.width(), bottom - top + 1);
}

// Near the ends of a list that does not loop, the mask cuts off the empty rows. The cached picture
// is marked dirty before update, as otherwise the old one could be painted again.
void CVPopupPrivatePopup_tollan::repaintList() {
    const QRect shown = shownArea();
    if (shown == rect())
        clearMask();
    else
        setMask(QRegion(shown));
    setErasePixmapDirty(true);
    update();
}

void CVPopupPrivatePopup_tollan::drawArrow(QPainter& painter, const QRect& area, const QPixmap& image,
                                           bool highlighted) const {
    if (image.isNull())
        return;
    const int half = image.height() / 2;
    // The lower half of the image is the highlighted picture. It is scaled to the area if the
    // widths differ.
    painter.drawPixmap(area, image, QRect(0, highlighted ? half : 0, image.width(), half));
}

void CVPopupPrivatePopup_tollan::repaintScreenPrimitive(QPainter& painter) {
    if (!m_backgroundPixmap.isNull())
        painter.drawTiledPixmap(rect(), m_backgroundPixmap);
    else if (m_backgroundColor.isValid())
        painter.fillRect(rect(), m_backgroundColor);

    const int currentCategory = categoryOfItem(m_current);

    // Category column.
    if (hasCategories() && m_categoryRect.width() >= 1) {
        if (categoryUpShown())
            drawArrow(painter, m_categoryUpRect, m_categoryUpImage, m_highlight == kTargetCategoryUp);
        if (categoryDownShown())
            drawArrow(painter, m_categoryDownRect, m_categoryDownImage, m_highlight == kTargetCategoryDown);
        // While another category is held down, the current one is drawn as an ordinary row, so
        // only one appears selected. The rows below follow the same rule with otherItemPressed.
        const bool otherCategoryPressed = m_pressed <= kTargetCategoryRow0;
        for (int k = 0; k < m_visibleCategoryRows; ++k) {
            const int category = m_firstCategory + k;
            if (category < 0 || category >= m_categoryNames.size())
                break;
            const int target = kTargetCategoryRow0 - k;
            const QRect area = categoryRowRect(k);
            QColor fill;
            QColor pen;
            if (m_hover == target) {
                fill = m_pressed == target && m_selectBackgroundColor.isValid() ? m_selectBackgroundColor
                                                                                : m_focusBackgroundColor;
                pen = m_focusForegroundColor;
            } else if (category != currentCategory || (otherCategoryPressed && m_pressed != target)) {
                // The stripe depends on the category number and not on the row, so it stays with
                // the category while the column scrolls.
                fill = (category % 2) != 0 ? m_oddLineColor : m_evenLineColor;
                pen = m_foregroundColor;
            } else {
                fill = m_selectBackgroundColor;
                pen = m_selectForegroundColor;
            }
            if (fill.isValid())
                painter.fillRect(area, fill);
            vpopupDrawText(painter, area, m_categoryTextOffset, m_categoryAlignment, m_categoryNames.at(category),
                           pen);
        }
    }

    // Item arrows.
    if (itemUpShown())
        drawArrow(painter, m_itemUpRect, m_itemUpImage, m_highlight == kTargetItemUp);
    if (itemDownShown())
        drawArrow(painter, m_itemDownRect, m_itemDownImage, m_highlight == kTargetItemDown);

    // Rows.
    const int first = firstDrawnRow();
    const int last = lastDrawnRow();
    const bool otherItemPressed = m_pressed >= 0 && m_pressed != m_above;
    int previousCategory = -1;
    bool havePrevious = false;
    for (int row = first; row <= last; ++row) {
        const int item = itemAtRow(row);
        if (item < 0)
            continue;
        const QRect area = rowRect(row);
        const int category = categoryOfItem(item);
        if (hasCategories() && havePrevious && category != previousCategory && m_partitionColor.isValid()) {
            // The line runs through the middle of the gap: with a spacer of 4 and the row at 100,
            // it is drawn at 97. The first row drawn gets none, as there is no row before it.
            const int y = area.top() - m_spacer / 2 - 1;
            painter.save();
            painter.setPen(m_partitionColor);
            painter.drawLine(area.left(), y, area.right(), y);
            painter.restore();
        }
        previousCategory = category;
        havePrevious = true;

        QColor fill;
        QColor pen;
        if (m_hover == row) {
            fill = m_pressed == row && m_selectBackgroundColor.isValid() ? m_selectBackgroundColor
                                                                         : m_focusBackgroundColor;
            pen = m_focusForegroundColor;
        } else if (row == m_above && !otherItemPressed) {
            fill = m_selectBackgroundColor;
            pen = m_selectForegroundColor;
        } else {
            // The & 1 also works for rows above the current one: -3 & 1 is 1, where % 2 would give
            // -1. m_parity then swaps the colours after moves by an odd number of rows.
            const bool odd = m_parity != (((row - m_above) & 1) != 0);
            fill = odd ? m_oddLineColor : m_evenLineColor;
            pen = m_foregroundColor;
        }
        if (fill.isValid())
            painter.fillRect(area, fill);
        // Painted over the fill chosen above, so items of the current category keep their marking
        // even when hovered or current, and their text colour replaces the earlier choice.
        if (hasCategories() && category >= 0 && category == currentCategory) {
            if (m_categorizeBackgroundColor.isValid())
                painter.fillRect(area, m_categorizeBackgroundColor);
            if (m_categorizeColor.isValid() && m_categorizeWidth > 0)
                painter.fillRect(QRect(area.left(), area.top(), m_categorizeWidth, area.height()), m_categorizeColor);
            pen = m_categorizeForegroundColor.isValid() ? m_categorizeForegroundColor : m_selectForegroundColor;
        }
        vpopupDrawText(painter, area, m_textOffset, m_itemAlignment, m_itemTexts.at(item), pen);
    }
}

void CVPopupPrivatePopup_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CVPopupPrivatePopup_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QWidget>(*this, event);
}
