/*
 * Joins a toolkit panel to Qt on one side and to the instrument's notifiers on the other. A Qt
 * handler records the mouse and key state, wraps it in a toolkit event and hands it to the panel;
 * an edit comes back through sendParameter and goes to the notifier. Values from the instrument
 * enter by the numbered slots, pass through parameterChanged into the effect, and lead to a
 * repaint if the panel became dirty. The model has to be set before the notifiers, the memory API
 * and initPanel, because these reach the storage only if it is already there.
 */
#include "addons/effects/page/QrtEditor.h"

#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZEvent.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZVornCanvasImp.h"
#include "addons/effects/toolkit/ZVornEventImp.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "addons/effects/toolkit/ZVuBuffer.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QStringList>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>
#include <QWheelEvent>

namespace {

// Digits and function keys have no rows because toolkitKeyCode computes them; their codes are 19
// to 28 and 36 to 51.
struct QrtEditorKeyRow {
    int qtKey;
    SINT32 code;
};

const QrtEditorKeyRow kQrtEditorKeys[] = {
    {Qt::Key_Backspace, 1}, {Qt::Key_Clear, 2},     {Qt::Key_Delete, 3},  {Qt::Key_End, 4},
    {Qt::Key_Enter, 5},     {Qt::Key_Escape, 6},    {Qt::Key_Help, 7},    {Qt::Key_Home, 8},
    {Qt::Key_Insert, 9},    {Qt::Key_PageDown, 10}, {Qt::Key_PageUp, 11}, {Qt::Key_Return, 12},
    {Qt::Key_Space, 13},    {Qt::Key_Tab, 14},      {Qt::Key_Left, 15},   {Qt::Key_Up, 16},
    {Qt::Key_Right, 17},    {Qt::Key_Down, 18},     {Qt::Key_Equal, 29},  {Qt::Key_Plus, 30},
    {Qt::Key_Minus, 31},    {Qt::Key_Asterisk, 32}, {Qt::Key_Slash, 33},  {Qt::Key_Period, 34},
    {Qt::Key_Comma, 35},
};

} // namespace

QrtEditor::QrtEditor(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_wrapper(this) {
    if (name) setObjectName(QString::fromLatin1(name));
    setupUi(this);
    m_clock.start();
}

QrtEditor::~QrtEditor() {
    // This comes first because it may still hand a notifier to the memory API.
    hideInformation();
    // The panel and the model go before the notifiers (children) and the canvas.
    m_wrapper.setEditor(nullptr);
    m_wrapper.setEffect(nullptr);
    m_panel = nullptr;
    m_effect = nullptr;
    m_storage = nullptr;
    releaseCanvas();
}

// Held buttons add up, so left and right together give 5. Other buttons are left out.
SINT32 QrtEditor::toolkitButtons(Qt::MouseButtons buttons) {
    SINT32 bits = 0;
    if (buttons & Qt::LeftButton) bits |= kLeftButton;
    if (buttons & Qt::MiddleButton) bits |= kMiddleButton;
    if (buttons & Qt::RightButton) bits |= kRightButton;
    return bits;
}

// These bits share their numbers with the button bits: 1 is Shift here and the left button there,
// so the two masks must not be exchanged.
SINT32 QrtEditor::toolkitModifiers(Qt::KeyboardModifiers modifiers) {
    SINT32 bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= kShiftModifier;
    if (modifiers & Qt::ControlModifier) bits |= kControlModifier;
    if (modifiers & Qt::AltModifier) bits |= kAltModifier;
    if (modifiers & Qt::MetaModifier) bits |= kMetaModifier;
    return bits;
}

// The two ranges are computed from their first key: Key_5 gives 19 + 5 = 24 and Key_F3 gives 36 +
// 2 = 38. A key without a code gives 0.
SINT32 QrtEditor::toolkitKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 19 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16) return 36 + (qtKey - Qt::Key_F1);
    for (const QrtEditorKeyRow& row : kQrtEditorKeys)
        if (row.qtKey == qtKey) return row.code;
    return 0;
}

// Modes 1 and 2 pass unchanged; any other value becomes 0.
SINT32 QrtEditor::dialDragMode(int knobMode) {
    return knobMode == 1 || knobMode == 2 ? knobMode : 0;
}

// The known modes move up by one, which leaves 0 for an unknown mode: 0 becomes 1, while 7 becomes
// 0.
SINT32 QrtEditor::sliderDragMode(int sliderMode) {
    switch (sliderMode) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

void QrtEditor::languageChange() {
    retranslateUi(this);
}

void QrtEditor::initPanel(int width, int height) {
    releaseCanvas();
    m_canvas = new ZVornOnscreenCanvasImp(ZRect{0, 0, width, height});
    // The widget gets the size of the canvas, so paintEvent copies the picture without scaling it.
    resize(width, height);
    startTimer(kTimerIntervalMs);
    setFocusPolicy(Qt::ClickFocus);
    // What the panel writes beside each of the page's parameters, for whoever
    // describes the page from outside the add-on (the manual): empty where the
    // page's parameter has no control on the panel.
    QStringList captions;
    for (int k = 0; k < kPageParameterCount; ++k) {
        char name[64] = {};
        // Without a storage each name stays empty, but the list still gets sixteen entries, so a
        // caption's position always tells its page parameter.
        const SINT32 i = m_storage ? m_storage->effectIndexForHost(k) : -1;
        // The toolkit writes up to n letters and a terminator after them.
        if (i >= 0) m_storage->getName(i, name, SINT32(sizeof name) - 1);
        captions.append(QString::fromLatin1(name).trimmed());
    }
    setProperty(kParameterCaptionsProperty, captions);
}

// Works without a canvas too. The null it leaves makes paintEvent skip drawing; in the destructor
// the call reaches this version and not an override.
void QrtEditor::releaseCanvas() {
    delete m_canvas;
    m_canvas = nullptr;
}

void QrtEditor::setMemAPI(IMemAPI* memory) {
    // A null or an object of another class gives null here. Editing then still works, but undo
    // saves, the information display, the drag modes and the Control-click reset are skipped.
    m_memAPI = dynamic_cast<VornIMemAPI_tollan*>(memory);
    if (m_storage) m_storage->setMemApi(m_memAPI);
}

void QrtEditor::setNotifier(int index, CSimpleNotifier_tollan* notifier) {
    if (index < 0 || index >= kPageParameterCount) return;
    // The notifier is kept even without a storage, but it is not bound to a storage that arrives
    // later.
    m_notifiers[index] = notifier;
    if (!m_storage) return;
    m_storage->setHostBinding(index, notifier);
    const SINT32 effectIndex = m_storage->effectIndexForHost(index);
    if (m_storage->refreshRangeFromHost(index) && m_panel) {
        SINT32 argument = effectIndex;
        // The panel is told the effect's index, not the page's, through a pointer to a local
        // variable that lasts only for this call.
        m_panel->notify(kEditorNotifyUpdateParameter, &argument);
    }
}

void QrtEditor::connectMeter(QObject* source) {
    if (!source) return;
    // A direct call: the page and the meter live on the GUI thread.
    connect(this, SIGNAL(startMeter()), source, SLOT(start()), Qt::AutoConnection);
    connect(this, SIGNAL(stopMeter()), source, SLOT(stop()), Qt::AutoConnection);
}

CSimpleNotifier_tollan* QrtEditor::notifier(int index) const {
    return index >= 0 && index < kPageParameterCount ? m_notifiers[index] : nullptr;
}

void QrtEditor::sendParameter(SINT32 index, SINT32 value) {
    if (index < 0 || index >= kPageParameterCount) return;
    CSimpleNotifier_tollan* target = m_notifiers[index];
    // A value the notifier already holds ends here, so it makes no undo step.
    if (!target || target->getValue() == value) return;
    // The state is saved only when the edited parameter differs from the group's, and before the
    // new value is set. Three wheel steps in a row on one parameter save once; a change to another
    // parameter saves again.
    if (index != m_undoGroupIndex) {
        m_undoGroupIndex = index;
        if (m_memAPI) m_memAPI->MAPI_save4undo(target);
    }
    target->setValue(value);
}

void QrtEditor::parameterChanged(int index, int value) {
    if (!m_storage || !m_effect) return;
    const SINT32 effectIndex = m_storage->effectIndexForHost(index);
    if (effectIndex < 0 || effectIndex >= m_storage->parameterCount()) return;
    // The range is refreshed before the conversion below, so that the value is normalised with the
    // range as it is now.
    if (m_storage->refreshRangeFromHost(index) && m_panel) {
        SINT32 argument = effectIndex;
        m_panel->notify(kEditorNotifyUpdateParameter, &argument);
    }
    const float normalised = m_storage->toNormalised(effectIndex, static_cast<float>(value));
    m_effect->setParameter(effectIndex, normalised);
    updateIfDirty();
}

void QrtEditor::setHover(bool inside) {
    int pageIndex = -1;
    if (inside && m_panel) {
        // A control being dragged goes before the one under the mouse, so the display stays with
        // it when the mouse slides off.
        ZPane* pane = m_panel->getTrackingPane();
        if (!pane) pane = m_panel->getHoverPane();
        pageIndex = pageIndexOfPane(pane);
    }
    // The timer comes through here on each tick; without this return the display would be
    // requested again every 30 ms.
    if (pageIndex == m_informationIndex) return;
    if (pageIndex >= 0 && pageIndex < kPageParameterCount && m_notifiers[pageIndex]) {
        // Only one display at a time: the memory API shows the newest.
        if (m_memAPI) m_memAPI->MAPI_showInformation(m_notifiers[pageIndex]);
        m_informationIndex = pageIndex;
        return;
    }
    // Reached when there is no control, when it belongs to no page parameter, or when that
    // parameter has no notifier.
    hideInformation();
}

// Maps 0 to 127 onto 0 to 1; 64 gives about 0.504.
float QrtEditor::meterLevel(int raw) {
    return static_cast<float>(raw) / 127.0f;
}

// A slot receives a value but not its parameter, so there is one for each. The slot number is one
// above the page index: parameter1Changed passes 0 and parameter16Changed passes 15.
void QrtEditor::parameter1Changed(int value) {
    parameterChanged(0, value);
}
void QrtEditor::parameter2Changed(int value) {
    parameterChanged(1, value);
}
void QrtEditor::parameter3Changed(int value) {
    parameterChanged(2, value);
}
void QrtEditor::parameter4Changed(int value) {
    parameterChanged(3, value);
}
void QrtEditor::parameter5Changed(int value) {
    parameterChanged(4, value);
}
void QrtEditor::parameter6Changed(int value) {
    parameterChanged(5, value);
}
void QrtEditor::parameter7Changed(int value) {
    parameterChanged(6, value);
}
void QrtEditor::parameter8Changed(int value) {
    parameterChanged(7, value);
}
void QrtEditor::parameter9Changed(int value) {
    parameterChanged(8, value);
}
void QrtEditor::parameter10Changed(int value) {
    parameterChanged(9, value);
}
void QrtEditor::parameter11Changed(int value) {
    parameterChanged(10, value);
}
void QrtEditor::parameter12Changed(int value) {
    parameterChanged(11, value);
}
void QrtEditor::parameter13Changed(int value) {
    parameterChanged(12, value);
}
void QrtEditor::parameter14Changed(int value) {
    parameterChanged(13, value);
}
void QrtEditor::parameter15Changed(int value) {
    parameterChanged(14, value);
}
void QrtEditor::parameter16Changed(int value) {
    parameterChanged(15, value);
}

void QrtEditor::meterChanged(int word) {
    if (!m_effect) return;
    void* property = nullptr;
    if (!m_effect->getProperty(kEffectPropertyVuBuffer, &property) || !property) return;
    auto* buffer = static_cast<ZVuBuffer*>(property);
    // The word carries two levels, in bits 0 to 6 and bits 8 to 14. 0x407F gives 127 for channel
    // 0, which is 1.0, and 64 for channel 1.
    buffer->push(0, meterLevel(word & 127), 0);
    buffer->push(1, meterLevel((word >> 8) & 127), 0);
    buffer->consumeAll();
    updateIfDirty();
}

void QrtEditor::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // The signals follow the argument and not a change of state, so showing a visible page again
    // emits startMeter again. show() and hide() also come through here.
    if (visible)
        emit startMeter();
    else
        emit stopMeter();
}

UINT32 QrtEditor::eventTime() const {
    return m_timeSource ? m_timeSource() : static_cast<UINT32>(m_clock.elapsed());
}

// The page's own pointers are plain references, cleared by the destructor. Notifiers and a memory
// API set earlier are not passed on to the new storage.
void QrtEditor::setModel(ZEffect* effect, ZVornParameterStorage* storage, ZGuiEditor* panel) {
    m_effect = effect;
    m_storage = storage;
    m_panel = panel;
    m_wrapper.setEffect(effect);
    m_wrapper.setStorage(storage);
    m_wrapper.setEditor(panel);
}

// With a cursor flash time of 1000 ms, an event at 5000 sets the deadline to 5501. Another at 5400
// stays in the group and moves it to 5901; one at 5902 would start a new undo step.
void QrtEditor::extendUndoDeadline(UINT32 time) {
    if (static_cast<SINT32>(time) > m_undoGroupDeadline) endUndoGroup();
    m_undoGroupDeadline = static_cast<SINT32>(time) + QApplication::cursorFlashTime() / 2 + 1;
}

// The recorded buttons and modifiers also serve the timer, focus and paint events, which carry
// none of their own.
void QrtEditor::recordState(SINT32 x, SINT32 y, SINT32 buttons, SINT32 modifiers) {
    m_lastX = x;
    m_lastY = y;
    m_lastButtons = buttons;
    m_lastModifiers = modifiers;
    m_lastEventTime = eventTime();
}

// Asks the system for the pointer, for events that bring no mouse position.
QPoint QrtEditor::cursorPosition() const {
    return mapFromGlobal(QCursor::pos());
}

void QrtEditor::updateIfDirty() {
    if (m_panel && m_panel->isDirty()) update();
}

int QrtEditor::pageIndexOfPane(ZPane* pane) const {
    if (!pane || !m_storage) return -1;
    // A control's tag is the effect's parameter index, which the storage turns into the page's.
    const SINT32 pageIndex = m_storage->hostIndexForEffect(pane->getTag());
    return pageIndex >= 0 && pageIndex < kPageParameterCount ? pageIndex : -1;
}

// A false result lets the press go on to the panel as a normal click. That happens without a
// memory API, without left button and Control together, or where the parameter has no notifier or
// no defaults.
bool QrtEditor::resetClick(ZPane* pane, SINT32 buttons, SINT32 modifiers) {
    if (!m_memAPI || !(buttons & kLeftButton) || !(modifiers & kControlModifier)) return false;
    const int pageIndex = pageIndexOfPane(pane);
    if (pageIndex < 0) return false;
    CSimpleNotifier_tollan* target = m_notifiers[pageIndex];
    if (!target || target->numDefaultKind() <= 0) return false;
    // Saved directly, since mousePressEvent has just ended the group; each reset is therefore an
    // undo step of its own. Shift added to Control selects the alternative defaults.
    m_memAPI->MAPI_save4undo(target);
    if (modifiers & kShiftModifier)
        target->reset2AltDefaults(0);
    else
        target->reset2defaults(0);
    return true;
}

void QrtEditor::hideInformation() {
    if (m_informationIndex >= 0 && m_informationIndex < kPageParameterCount) {
        if (m_memAPI && m_notifiers[m_informationIndex])
            m_memAPI->MAPI_hideInformation(m_notifiers[m_informationIndex]);
    }
    // Cleared even when nothing could be hidden, so repeated calls do no more.
    m_informationIndex = -1;
}

void QrtEditor::timerEvent(QTimerEvent*) {
    const QPoint at = cursorPosition();
    recordState(at.x(), at.y(), m_lastButtons, m_lastModifiers);
    const UINT32 time = m_lastEventTime;
    // Zero means that no deadline is pending. Wheel and key edits have no release event to end
    // them, so their group runs out here.
    if (m_undoGroupDeadline != 0 && static_cast<SINT32>(time) > m_undoGroupDeadline) {
        endUndoGroup();
        m_undoGroupDeadline = 0;
    }
    if (!m_panel) return;
    ZVornEventImp imp(this, &m_clock, ZPoint{m_lastX, m_lastY}, m_lastButtons, m_lastModifiers);
    ZEvent event(&imp);
    const ZPoint point{m_lastX, m_lastY};
    // A dragged control is given the position on each tick, even if Qt sends no move event.
    if (m_panel->getTrackingPane()) m_panel->mouseMoved(event, point, m_lastButtons, m_lastModifiers, time);
    m_panel->idle(event, point, m_lastButtons, m_lastModifiers, time);
    // Enter and leave events report only the edge of the page; moving from one control to another
    // is noticed here.
    setHover(m_mouseInside);
    updateIfDirty();
}

void QrtEditor::mousePressEvent(QMouseEvent* qtEvent) {
    const QPoint at = qtEvent->position().toPoint();
    recordState(at.x(), at.y(), toolkitButtons(qtEvent->buttons() | qtEvent->button()),
                toolkitModifiers(qtEvent->modifiers()));
    qtEvent->accept();
    // A press always begins a new undo step, even on the parameter edited just before.
    endUndoGroup();
    if (!m_panel) return;
    // The modes are read at each press, so a changed setting applies from the next drag. The
    // remembered modes start at -1, which no mapping returns, so the first press with a memory API
    // sets both.
    if (m_memAPI) {
        const int knob = dialDragMode(m_memAPI->MAPI_knobMode());
        const int slider = sliderDragMode(m_memAPI->MAPI_sliderMode());
        if (knob != m_lastKnobMode) {
            m_lastKnobMode = knob;
            m_panel->setDialDragMode(knob);
        }
        if (slider != m_lastSliderMode) {
            m_lastSliderMode = slider;
            m_panel->setSliderDragMode(slider);
        }
    }
    ZVornEventImp imp(this, &m_clock, ZPoint{m_lastX, m_lastY}, m_lastButtons, m_lastModifiers);
    ZEvent event(&imp);
    const ZPoint point{m_lastX, m_lastY};
    // The control is looked up before mouseDown so that a Control-click can reset it without
    // starting a drag.
    ZPane* pane = m_panel->findPane(event, point, m_lastButtons, m_lastModifiers, m_lastEventTime);
    if (!resetClick(pane, m_lastButtons, m_lastModifiers))
        m_panel->mouseDown(event, point, m_lastButtons, m_lastModifiers, m_lastEventTime);
    updateIfDirty();
}

void QrtEditor::mouseMoveEvent(QMouseEvent* qtEvent) {
    const QPoint at = qtEvent->position().toPoint();
    recordState(at.x(), at.y(), toolkitButtons(qtEvent->buttons()), toolkitModifiers(qtEvent->modifiers()));
    qtEvent->accept();
    if (!m_panel) return;
    ZVornEventImp imp(this, &m_clock, ZPoint{m_lastX, m_lastY}, m_lastButtons, m_lastModifiers);
    ZEvent event(&imp);
    m_panel->mouseMoved(event, ZPoint{m_lastX, m_lastY}, m_lastButtons, m_lastModifiers, m_lastEventTime);
    updateIfDirty();
}

void QrtEditor::mouseReleaseEvent(QMouseEvent* qtEvent) {
    const QPoint at = qtEvent->position().toPoint();
    // The release of any button counts as all buttons up, even if another is still held.
    recordState(at.x(), at.y(), 0, toolkitModifiers(qtEvent->modifiers()));
    qtEvent->accept();
    if (m_panel) {
        ZVornEventImp imp(this, &m_clock, ZPoint{m_lastX, m_lastY}, 0, m_lastModifiers);
        ZEvent event(&imp);
        m_panel->mouseUp(event, ZPoint{m_lastX, m_lastY}, 0, m_lastModifiers, m_lastEventTime);
    }
    // Ended after mouseUp, so that an edit made by the release still belongs to the drag's undo
    // step.
    endUndoGroup();
    updateIfDirty();
}

void QrtEditor::wheelEvent(QWheelEvent* qtEvent) {
    const QPoint at = qtEvent->position().toPoint();
    recordState(at.x(), at.y(), toolkitButtons(qtEvent->buttons()), toolkitModifiers(qtEvent->modifiers()));
    qtEvent->accept();
    // Qt reports 120 for a usual wheel notch, so 240 gives 2 steps and -120 gives -1.
    const SINT32 steps = qtEvent->angleDelta().y() / 120;
    // Called before the panel sees the wheel, so that an expired group is closed before this edit
    // is sent.
    extendUndoDeadline(m_lastEventTime);
    if (m_panel) {
        ZVornEventImp imp(this, &m_clock, ZPoint{m_lastX, m_lastY}, m_lastButtons, m_lastModifiers);
        ZEvent event(&imp);
        m_panel->mouseWheel(event, ZPoint{m_lastX, m_lastY}, steps, m_lastEventTime);
    }
    // The focus policy takes focus only on a click, so the wheel has to ask for it; the keys typed
    // next then reach this page.
    setFocus(Qt::OtherFocusReason);
    updateIfDirty();
}

void QrtEditor::keyPressEvent(QKeyEvent* qtEvent) {
    const QPoint at = cursorPosition();
    recordState(at.x(), at.y(), m_lastButtons, toolkitModifiers(qtEvent->modifiers()));
    const QString text = qtEvent->text();
    // Only the first character is passed, and only if its code is below 256. An arrow key has no
    // text and gives 0; the panel knows it by its key code.
    const SINT32 character = !text.isEmpty() && text.at(0).unicode() < 256 ? text.at(0).unicode() : 0;
    const SINT32 code = toolkitKeyCode(qtEvent->key());
    extendUndoDeadline(m_lastEventTime);
    bool used = false;
    if (m_panel) {
        ZVornEventImp imp(this, &m_clock, ZPoint{m_lastX, m_lastY}, m_lastButtons, m_lastModifiers);
        ZEvent event(&imp);
        used = m_panel->keyDown(event, character, m_lastModifiers, code, m_lastEventTime);
    }
    // Qt offers a key the panel did not use to the parent widget.
    qtEvent->setAccepted(used);
    updateIfDirty();
}

// Unlike a key press, this leaves the undo deadline alone, so a release neither ends nor prolongs
// a step.
void QrtEditor::keyReleaseEvent(QKeyEvent* qtEvent) {
    const QPoint at = cursorPosition();
    recordState(at.x(), at.y(), m_lastButtons, toolkitModifiers(qtEvent->modifiers()));
    const QString text = qtEvent->text();
    const SINT32 character = !text.isEmpty() && text.at(0).unicode() < 256 ? text.at(0).unicode() : 0;
    bool used = false;
    if (m_panel) {
        ZVornEventImp imp(this, &m_clock, ZPoint{m_lastX, m_lastY}, m_lastButtons, m_lastModifiers);
        ZEvent event(&imp);
        used = m_panel->keyUp(event, character, m_lastModifiers, toolkitKeyCode(qtEvent->key()),
                              m_lastEventTime);
    }
    qtEvent->setAccepted(used);
    updateIfDirty();
}

// Replaces Qt's default handler, which would repaint the widget on gaining focus.
void QrtEditor::focusInEvent(QFocusEvent*) {}

void QrtEditor::focusOutEvent(QFocusEvent*) {
    const QPoint at = cursorPosition();
    recordState(at.x(), at.y(), m_lastButtons, m_lastModifiers);
    // The release of a drag may go elsewhere once focus is lost, so the panel gets a mouseUp here.
    // The recorded buttons are cleared too, or the timer would keep reporting them as held.
    if (m_panel && m_panel->getTrackingPane()) {
        m_lastButtons = 0;
        ZVornEventImp imp(this, &m_clock, ZPoint{m_lastX, m_lastY}, 0, m_lastModifiers);
        ZEvent event(&imp);
        m_panel->mouseUp(event, ZPoint{m_lastX, m_lastY}, 0, m_lastModifiers, m_lastEventTime);
    }
    endUndoGroup();
    updateIfDirty();
}

void QrtEditor::enterEvent(QEnterEvent*) {
    // Kept beyond this event because timerEvent passes it to setHover on each tick.
    m_mouseInside = true;
    setHover(true);
}

void QrtEditor::leaveEvent(QEvent*) {
    m_mouseInside = false;
    setHover(false);
}

void QrtEditor::paintEvent(QPaintEvent*) {
    const QPoint at = cursorPosition();
    recordState(at.x(), at.y(), m_lastButtons, m_lastModifiers);
    if (!m_panel || !m_canvas) return;
    ZVornEventImp imp(this, &m_clock, ZPoint{m_lastX, m_lastY}, m_lastButtons, m_lastModifiers);
    ZEvent event(&imp);
    // Idle work runs before drawing, so whatever it changes is already in this picture.
    m_panel->idle(event, ZPoint{m_lastX, m_lastY}, m_lastButtons, m_lastModifiers, m_lastEventTime);
    {
        // The inner block ends the canvas object before the pixmap is read below.
        ZOnscreenCanvas canvas(m_canvas);
        m_panel->draw(canvas, m_lastEventTime, ZRect{0, 0, 0, 0});
    }
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, width(), height()), m_canvas->getPixmap());
    // The words the panel shows, where and how it wrote them, for whoever
    // describes the page from outside the add-on (the manual).
    QVariantList texts;
    for (const ZVornCanvasImp::DrawnText& text : m_canvas->drawnTexts())
        texts.append(QVariantMap{{QStringLiteral("text"), text.text},
                                 {QStringLiteral("rect"), text.rect},
                                 {QStringLiteral("alignment"), int(text.alignment)},
                                 {QStringLiteral("colour"), text.colour},
                                 {QStringLiteral("font"), text.font}});
    // The list is replaced as a whole on each paint, so the property is not there until the page
    // has painted once.
    setProperty(kPanelTextsProperty, texts);
}
