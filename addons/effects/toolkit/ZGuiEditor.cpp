/*
 * Runs an effect's panel: owns its panes and bitmaps, routes mouse, wheel and key input to panes,
 * and carries parameter values between controls, storage and wrapper. open() fetches the data
 * sources, builds the contents and pushes the first values; close() undoes this, and the object
 * can then be opened again. A control's change goes through changeParameter to the wrapper and
 * back to the controls, while idle() polls the storage and meters for changes from the other side.
 * Four borrowed pointers (popup, tracking, hover and key target) decide where input goes, and they
 * must be cleared before the pane they name is destroyed.
 */
#include "addons/effects/toolkit/ZGuiEditor.h"

#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZEditorWrapper.h"
#include "addons/effects/toolkit/ZEvent.h"
#include "addons/effects/toolkit/ZLegend.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZSlider.h"
#include "addons/effects/toolkit/ZView.h"
#include "addons/effects/toolkit/ZVuBuffer.h"

#include <algorithm>
#include <memory>

namespace {

// Clears a flag when the scope ends, on every path out of a routing call.
class BusyGuard {
public:
    // The flag is set without a test, so callers check m_busy first; a nested guard would clear
    // the flag while the outer call is still running.
    explicit BusyGuard(bool& busy) : m_busy(busy) { m_busy = true; }
    ~BusyGuard() { m_busy = false; }

    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& m_busy;
};

// Draws a pane alone, in its own place on the panel.
void drawPaneAlone(ZPane& pane, ZCanvas& canvas, UINT32 time) {
    // Adds the pane's panel position to the current canvas origin: (10, 5) plus (40, 20) draws at
    // (50, 25). The origin is not put back here; both callers hold a ZCanvasStateSt around the
    // call.
    ZPoint origin;
    canvas.getOrigin(origin);
    ZPoint global;
    pane.getGlobalOrigin(global);
    canvas.setOrigin(ZPoint{origin.x + global.x, origin.y + global.y});
    pane.draw(canvas, time);
}

// The cast is unchecked: the notification or property code alone decides which type the argument
// must point to.
template <typename T> T* readPointer(void* argument) {
    return static_cast<T*>(argument);
}

} // namespace

ZGuiEditor::ZGuiEditor(ZEditorWrapper* wrapper) : m_wrapper(wrapper) {}

ZGuiEditor::~ZGuiEditor() {
    // attachPane puts controls into m_panes as well, so the two control lists let go without
    // destroying and m_panes does the one deletion.
    close();
    // Whatever was added while closed is still ours.
    m_parameterControls.removeAll(false);
    m_displayControls.removeAll(false);
    m_panes.removeAll(true);
    m_bitmaps.removeAll(true);
}

// The control's tag serves directly as the parameter index.
void ZGuiEditor::valueChanged(SINT32 tag, float value) {
    changeParameter(tag, value);
}

void ZGuiEditor::valueChangedAlt(SINT32, float) {}

ZEditorWrapper* ZGuiEditor::getWrapper() {
    return m_wrapper;
}

// Has no effect while closed; open() takes the position as its own argument.
void ZGuiEditor::setPosition(const ZPoint& point) {
    if (m_open && m_mainView) m_mainView->moveTo(point);
}

void ZGuiEditor::setSize(SINT32 width, SINT32 height) {
    // Stored even while closed, but open() overwrites both with the size of the grown main view.
    m_width = width;
    m_height = height;
    if (!m_open || !m_mainView) return;
    ZRect rect;
    m_mainView->getRect(rect);
    // The top-left corner stays put: left 10 with width 300 gives right 310.
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    m_mainView->setRect(rect);
    if (m_wrapper) m_wrapper->sizeChanged(width, height);
}

void ZGuiEditor::getSize(SINT32& width, SINT32& height) {
    width = m_width;
    height = m_height;
}

void ZGuiEditor::open(const ZPoint& point) {
    if (m_open) return;

    // Fetched before any contents exist, because addParameterControlToView hands m_storage to each
    // control it adds. Both pointers start as null and stay so if the property call leaves them
    // alone.
    void* storage = nullptr;
    getEffectProperty(2, &storage);
    m_storage = readPointer<ZParameterStorageBase>(storage);
    void* meters = nullptr;
    getEffectProperty(3, &meters);
    m_meterSource = readPointer<ZVuBuffer>(meters);

    // Must exist before createContents(), since the add methods without a view argument attach to
    // it. m_panes owns it like any other pane.
    m_mainView = new ZView(this, ZRect{});
    m_panes.add(m_mainView);

    createContents();
    createLegends();

    // Needs the finished contents, as the view takes its size from its children; the panel size is
    // then read back from the view.
    m_mainView->growToChildren();
    m_mainView->moveTo(point);
    ZRect rect;
    m_mainView->getRect(rect);
    m_width = rect.width();
    m_height = rect.height();

    m_valuesNow.clear();
    if (m_storage) m_storage->copyValues(m_valuesNow);
    // Sets the baseline for syncParameters and gives m_valuesSeen its length, which setParameter
    // checks before it records a value. The first idle() then sees no change unless the storage
    // has moved on.
    m_valuesSeen = m_valuesNow;
    if (m_storage) {
        const SINT32 count = m_storage->parameterCount();
        for (SINT32 i = 0; i < count; ++i)
            setParameter(i, m_storage->getValue(i));
    }

    // The initial values here and below are the fallbacks: without a wrapper getEffectProperty
    // returns false and leaves them as they are.
    double sampleRate = 44100.0;
    getEffectProperty(5, &sampleRate);
    setSampleRate(sampleRate);
    SINT32 blockSize = 1024;
    getEffectProperty(6, &blockSize);
    setBlockSize(blockSize);
    UINT8 flag = 0;
    getEffectProperty(9, &flag);
    property9Changed(flag != 0);
    SINT32 integer = 0;
    getEffectProperty(10, &integer);
    property10Changed(integer);

    // Set last, so a setSize() made while the contents are being built only stores numbers and
    // does not reach the wrapper.
    m_open = true;
    setDirty(true);
}

void ZGuiEditor::close() {
    if (!m_open) return;
    // Cleared before destroyContents(), so a close() called from there returns at once. The panes
    // still exist during that hook.
    m_open = false;
    destroyContents();

    // Borrowed pointers go before the panes they name are destroyed, so nothing called during the
    // deletion below can route to a dead pane.
    m_mainView = nullptr;
    m_storage = nullptr;
    m_meterSource = nullptr;
    m_popupPane = nullptr;
    m_trackingPane = nullptr;
    m_hoverPane = nullptr;
    m_keyTarget = nullptr;

    m_parameterControls.removeAll(false);
    m_displayControls.removeAll(false);
    m_panes.removeAll(true);
    // Bitmaps go after the panes, which may still refer to them until they are destroyed.
    m_bitmaps.removeAll(true);
}

bool ZGuiEditor::isOpen() {
    // False while open() is still building, because m_open is set at its end, and also after the
    // main view itself was destroyed through detachPane.
    return m_mainView != nullptr && m_open;
}

// Arguments come in two kinds. Storage and meter source are passed on as pointers and may be null,
// which detaches them; sample rate, block size, the two properties and the parameter index are
// read through the pointer, so null is refused with false.
bool ZGuiEditor::notify(SINT32 code, void* argument) {
    switch (code) {
    case kEditorNotifyPluginCore:
        pluginCoreChanged(argument);
        return true;
    case kEditorNotifyStorage:
        setStorage(readPointer<ZParameterStorageBase>(argument));
        return true;
    case kEditorNotifyMeterSource:
        setMeterSource(readPointer<ZVuBuffer>(argument));
        return true;
    case kEditorNotifyMidiEvents:
        midiEventsChanged(argument);
        return true;
    case kEditorNotifySampleRate:
        if (!argument) return false;
        setSampleRate(*readPointer<double>(argument));
        return true;
    case kEditorNotifyBlockSize:
        if (!argument) return false;
        setBlockSize(*readPointer<SINT32>(argument));
        return true;
    case kEditorNotifyEvent7:
        effectEvent7();
        return true;
    case kEditorNotifyEvent8:
        effectEvent8();
        return true;
    case kEditorNotifyProperty9:
        if (!argument) return false;
        property9Changed(*readPointer<UINT8>(argument) != 0);
        return true;
    case kEditorNotifyProperty10:
        if (!argument) return false;
        property10Changed(*readPointer<SINT32>(argument));
        return true;
    case kEditorNotifyUpdateParameter:
        if (!argument) return false;
        updateParameter(*readPointer<SINT32>(argument));
        return true;
    default:
        return false;
    }
}

bool ZGuiEditor::query(SINT32 code, void* out) {
    // Answers a single code, by writing this editor's address to `out`; any other code, or a null
    // `out`, gives false.
    if (code != kEditorQuerySelf || !out) return false;
    *static_cast<ZGuiEditor**>(out) = this;
    return true;
}

bool ZGuiEditor::effectRequest(SINT32 code, void* argument) {
    return m_wrapper ? m_wrapper->effectRequest(code, argument) : false;
}

bool ZGuiEditor::getEffectProperty(SINT32 code, void* out) {
    return m_wrapper ? m_wrapper->getEffectProperty(code, out) : false;
}

void ZGuiEditor::hostRequest(SINT32 code, void* data) {
    if (m_wrapper) m_wrapper->hostRequest(code, data);
}

void ZGuiEditor::idle(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) {
    // Values come before input state: a change found by syncParameters sets m_popupReleasePending,
    // which is then handled in this same pass.
    updateMeters();
    syncParameters();

    // setParameter raises this flag, so an open popup ends on the next idle() after a parameter
    // was set. The flag is dropped even when no popup is open, so it can't close one opened later.
    if (m_popupReleasePending) {
        if (m_popupPane) {
            ZPane* popup = m_popupPane;
            popup->handlePopupEnd(false);
            m_popupPane = nullptr;
        }
        m_popupReleasePending = false;
    }

    // A popup or a running drag suspends hovering. The hover pane gets one exit, as the pointer is
    // cleared before the call, and an enter follows once hovering resumes over a pane.
    if (m_popupPane || m_trackingPane) {
        if (m_hoverPane) {
            ZPane* hover = m_hoverPane;
            m_hoverPane = nullptr;
            hover->handleMouseExit(event, point, buttons, modifiers, time);
        }
    } else {
        ZPane* p = m_mainView ? m_mainView->findPane(event, point, buttons, modifiers, time) : nullptr;
        // Handlers run only when the pane under the pointer changes, exit before enter. Moving
        // from pane A to empty space sends A an exit and leaves m_hoverPane null.
        if (p != m_hoverPane) {
            if (m_hoverPane) m_hoverPane->handleMouseExit(event, point, buttons, modifiers, time);
            m_hoverPane = p;
            if (p) p->handleMouseEnter(event, point, buttons, modifiers, time);
        }
    }

    idleHook(event, point, buttons, modifiers, time);

    // Index walk: an idle handler may add panes.
    for (SINT32 i = 0; i < m_panes.count(); ++i) {
        if (ZPane* pane = m_panes.atChecked(i)) pane->handleIdle(event, point, buttons, modifiers, time);
    }
}

void ZGuiEditor::draw(ZCanvas& canvas, UINT32 time, const ZRect& update) {
    // isDirty() looks at the panes too, so one changed pane is enough to start a redraw.
    if (!m_mainView || !isDirty()) return;
    ZCanvasStateSt state(canvas);
    // An open popup is drawn by itself; the view behind it is not repainted until the popup closes
    // or drawAll() runs.
    if (m_popupPane)
        drawPaneAlone(*m_popupPane, canvas, time);
    else
        m_mainView->drawIfNeeded(canvas, time, update);
}

void ZGuiEditor::drawAll(ZCanvas& canvas, UINT32 time) {
    if (!m_mainView) return;
    ZCanvasStateSt state(canvas);
    // The main view goes first so that the popup lies on top of it.
    m_mainView->draw(canvas, time);
    if (m_popupPane) {
        ZCanvasStateSt popupState(canvas);
        drawPaneAlone(*m_popupPane, canvas, time);
    }
}

ZPane* ZGuiEditor::findPane(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                            UINT32 time) {
    return m_mainView ? m_mainView->findPane(event, point, buttons, modifiers, time) : nullptr;
}

bool ZGuiEditor::mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                           UINT32 time) {
    // A pane handler that leads back into mouse routing gets false here instead of changing the
    // tracking pane under the outer call.
    if (m_busy) return false;
    BusyGuard guard(m_busy);

    // A press arriving while a pane is still tracking means its drag never ended, so that pane
    // gets its release before the new press is routed.
    if (m_trackingPane) {
        ZPane* leftOver = m_trackingPane;
        m_trackingPane = nullptr;
        leftOver->handleMouseUp(event, point, buttons, modifiers, time);
    }
    m_trackingPane = nullptr;
    // Keyboard input follows the press: if no pane accepts it, keys go to the popup or the
    // unhandled hooks.
    m_keyTarget = nullptr;

    ZPane* p = m_mainView ? m_mainView->findPane(event, point, buttons, modifiers, time) : nullptr;

    // A press outside the popup ends it, and the same press still goes on to the pane that was
    // hit.
    if (m_popupPane && p != m_popupPane) {
        ZPane* popup = m_popupPane;
        popup->handlePopupEnd(false);
        m_popupPane = nullptr;
    }

    // Only a pane that returns true captures the mouse; mouseMoved() and mouseUp() then go to it
    // wherever the pointer is.
    if (p && p->handleMouseDown(event, point, buttons, modifiers, time)) {
        m_trackingPane = p;
        m_keyTarget = p;
    }
    return m_trackingPane != nullptr;
}

bool ZGuiEditor::mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                            UINT32 time) {
    if (m_busy) return false;
    BusyGuard guard(m_busy);
    if (!m_trackingPane) return false;
    // A pane ends its own drag by returning false. It then gets no handleMouseUp, since mouseUp()
    // finds no tracking pane.
    if (!m_trackingPane->handleMouseMoved(event, point, buttons, modifiers, time)) m_trackingPane = nullptr;
    return m_trackingPane != nullptr;
}

bool ZGuiEditor::mouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) {
    if (m_busy) return false;
    BusyGuard guard(m_busy);
    if (m_trackingPane) {
        ZPane* tracked = m_trackingPane;
        // Cleared before the call, so the handler already sees the drag as over. The method
        // returns false whether or not a pane was tracking.
        m_trackingPane = nullptr;
        tracked->handleMouseUp(event, point, buttons, modifiers, time);
    }
    return false;
}

// Offered to the popup, then the hover pane, then the hook, stopping at the first that returns
// true. A hover pane that uses the wheel also becomes the key target, so keys follow without a
// click.
bool ZGuiEditor::mouseWheel(ZEvent& event, const ZPoint& point, SINT32 delta, UINT32 time) {
    if (m_popupPane && m_popupPane->handleMouseWheel(event, point, delta, time)) return true;
    if (m_hoverPane && m_hoverPane->handleMouseWheel(event, point, delta, time)) {
        m_keyTarget = m_hoverPane;
        return true;
    }
    return unhandledWheel(event, point, delta, time);
}

// Same order for press, repeat and release: popup, key target, then the matching hook. Each event
// is offered afresh, so a release may reach a different pane than its press if the popup or target
// changed in between.
bool ZGuiEditor::keyDown(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) {
    if (m_popupPane && m_popupPane->handleKeyDown(event, character, modifiers, keyCode, time)) return true;
    if (m_keyTarget && m_keyTarget->handleKeyDown(event, character, modifiers, keyCode, time)) return true;
    return unhandledKeyDown(event, character, modifiers, keyCode, time);
}

bool ZGuiEditor::keyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) {
    if (m_popupPane && m_popupPane->handleKeyRepeat(event, character, modifiers, keyCode, time)) return true;
    if (m_keyTarget && m_keyTarget->handleKeyRepeat(event, character, modifiers, keyCode, time)) return true;
    return unhandledKeyRepeat(event, character, modifiers, keyCode, time);
}

bool ZGuiEditor::keyUp(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) {
    if (m_popupPane && m_popupPane->handleKeyUp(event, character, modifiers, keyCode, time)) return true;
    if (m_keyTarget && m_keyTarget->handleKeyUp(event, character, modifiers, keyCode, time)) return true;
    return unhandledKeyUp(event, character, modifiers, keyCode, time);
}

// The hook runs even when no popup was open, and after m_popupPane is cleared, so it can set a new
// popup. closePopupWithHook2 differs only in the hook it calls.
void ZGuiEditor::closePopupWithHook1(SINT32 code, void* data) {
    if (m_popupPane) {
        ZPane* popup = m_popupPane;
        popup->handlePopupEnd(false);
        m_popupPane = nullptr;
    }
    popupClosedHook1(code, data);
}

void ZGuiEditor::closePopupWithHook2(SINT32 code, void* data) {
    if (m_popupPane) {
        ZPane* popup = m_popupPane;
        popup->handlePopupEnd(false);
        m_popupPane = nullptr;
    }
    popupClosedHook2(code, data);
}

// Shows a value on the panel without writing it to the storage or the wrapper; changeParameter is
// the way out to the effect.
void ZGuiEditor::setParameter(SINT32 index, float value) {
    for (SINT32 i = 0; i < m_parameterControls.count(); ++i) {
        if (ZControl* control = m_parameterControls.atChecked(i)) control->setValueForTag(index, value);
    }
    // Recording the value keeps syncParameters from reporting it again once the storage holds the
    // same number. An index outside the known range still reaches the controls but is not
    // recorded.
    if (index >= 0 && index < static_cast<SINT32>(m_valuesSeen.size()))
        m_valuesSeen[static_cast<std::size_t>(index)] = value;
    m_popupReleasePending = true;
}

void ZGuiEditor::setDirty(bool dirty) {
    if (m_mainView) m_mainView->setDirty(dirty);
}

bool ZGuiEditor::isDirty() {
    if (m_mainView && m_mainView->isVisible() && m_mainView->isDirty()) return true;
    // m_panes is a flat list, so this finds nested panes as well as those attached without a view.
    // Hidden panes don't count.
    for (SINT32 i = 0; i < m_panes.count(); ++i) {
        ZPane* pane = m_panes.atChecked(i);
        if (pane && pane->isVisible() && pane->isDirty()) return true;
    }
    return false;
}

void ZGuiEditor::setPopupPane(ZPane* pane) {
    // Borrowed, and only stored: a popup replaced here gets no handlePopupEnd from this call.
    m_popupPane = pane;
}

ZPane* ZGuiEditor::getPopupPane() {
    return m_popupPane;
}

ZPane* ZGuiEditor::getTrackingPane() {
    return m_trackingPane;
}

ZPane* ZGuiEditor::getHoverPane() {
    return m_hoverPane;
}

ZPane* ZGuiEditor::getKeyTarget() {
    return m_keyTarget;
}

void ZGuiEditor::setValueForTag(SINT32 tag, float value) {
    // Offers the tag to each parameter control, as the other ForTag methods below do. Unlike
    // setParameter, this leaves m_valuesSeen and the pending popup release alone.
    for (SINT32 i = 0; i < m_parameterControls.count(); ++i) {
        if (ZControl* control = m_parameterControls.atChecked(i)) control->setValueForTag(tag, value);
    }
}

void ZGuiEditor::showForTag(SINT32 tag) {
    for (SINT32 i = 0; i < m_parameterControls.count(); ++i) {
        if (ZControl* control = m_parameterControls.atChecked(i)) control->showForTag(tag);
    }
}

void ZGuiEditor::hideForTag(SINT32 tag) {
    for (SINT32 i = 0; i < m_parameterControls.count(); ++i) {
        if (ZControl* control = m_parameterControls.atChecked(i)) control->hideForTag(tag);
    }
}

void ZGuiEditor::setDirtyForTag(SINT32 tag, bool dirty) {
    for (SINT32 i = 0; i < m_parameterControls.count(); ++i) {
        if (ZControl* control = m_parameterControls.atChecked(i)) control->setDirtyForTag(tag, dirty);
    }
}

void ZGuiEditor::setEnabledForTag(SINT32 tag, bool enabled) {
    for (SINT32 i = 0; i < m_parameterControls.count(); ++i) {
        if (ZControl* control = m_parameterControls.atChecked(i)) control->setEnabledForTag(tag, enabled);
    }
}

void ZGuiEditor::setActiveForTag(SINT32 tag, bool active) {
    for (SINT32 i = 0; i < m_parameterControls.count(); ++i) {
        if (ZControl* control = m_parameterControls.atChecked(i)) control->setActiveForTag(tag, active);
    }
}

void ZGuiEditor::setDialDragMode(SINT32 mode) {
    for (SINT32 i = 0; i < m_parameterControls.count(); ++i) {
        // The list holds mixed controls; the cast gives null for those that are not dials, and
        // they are skipped.
        if (auto* dial = dynamic_cast<ZDial_tollan*>(m_parameterControls.atChecked(i)))
            dial->setDragMode(mode);
    }
}

void ZGuiEditor::setSliderDragMode(SINT32 mode) {
    for (SINT32 i = 0; i < m_parameterControls.count(); ++i) {
        if (auto* slider = dynamic_cast<ZSlider_tollan*>(m_parameterControls.atChecked(i)))
            slider->setDragMode(mode);
    }
}

void ZGuiEditor::createContents() {}

void ZGuiEditor::createLegends() {
    // open() calls this after createContents(), so the contents are already in place when legends
    // are added.
    m_unplacedLegends = ZLegend::addLegends(*this);
}

void ZGuiEditor::destroyContents() {}

void ZGuiEditor::idleHook(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {}

bool ZGuiEditor::unhandledWheel(ZEvent&, const ZPoint&, SINT32, UINT32) {
    return false;
}

bool ZGuiEditor::unhandledKeyDown(ZEvent&, SINT32, SINT32, SINT32, UINT32) {
    return false;
}

bool ZGuiEditor::unhandledKeyRepeat(ZEvent&, SINT32, SINT32, SINT32, UINT32) {
    return false;
}

bool ZGuiEditor::unhandledKeyUp(ZEvent&, SINT32, SINT32, SINT32, UINT32) {
    return false;
}

void ZGuiEditor::popupClosedHook1(SINT32, void*) {}

void ZGuiEditor::popupClosedHook2(SINT32, void*) {}

void ZGuiEditor::changeParameter(SINT32 index, float value) {
    // Clamping and forwarding need a storage that knows the index: 1.3 for a valid index reaches
    // the wrapper and the controls as 1.0. Any other index, or no storage, changes just the
    // controls, with the value as given.
    if (m_storage && index >= 0 && index < m_storage->parameterCount()) {
        value = std::clamp(value, 0.0f, 1.0f);
        if (m_wrapper) m_wrapper->changeParameter(index, value);
    }
    setParameter(index, value);
}

void ZGuiEditor::addParameterControl(ZControl* control) {
    addParameterControlToView(m_mainView, control);
}

// Hands over ownership through attachPane, then connects the control both ways: storage for
// reading values, this editor as listener for its changes. A later setStorage() reaches it through
// m_parameterControls.
void ZGuiEditor::addParameterControlToView(ZView* view, ZControl* control) {
    if (!control) return;
    attachPane(view, control);
    control->setStorage(m_storage);
    control->addListener(this);
    m_parameterControls.add(control);
}

void ZGuiEditor::removeParameterControl(ZControl* control, bool destroy) {
    // Leaves the control list without being destroyed, since detachPane still needs the pane and
    // decides its fate.
    m_parameterControls.remove(control, false);
    detachPane(control, destroy);
}

void ZGuiEditor::addPane(ZPane* pane) {
    addPaneToView(m_mainView, pane);
}

void ZGuiEditor::addPaneToView(ZView* view, ZPane* pane) {
    attachPane(view, pane);
}

void ZGuiEditor::removePane(ZPane* pane, bool destroy) {
    detachPane(pane, destroy);
}

void ZGuiEditor::addControl(ZControl* control) {
    addControlToView(m_mainView, control);
}

void ZGuiEditor::addControlToView(ZView* view, ZControl* control) {
    if (!control) return;
    attachPane(view, control);
    // A display control is made inactive and gets no listener; its values come from updateMeters,
    // where its tag stands for a channel.
    control->setActive(false);
    m_displayControls.add(control);
}

void ZGuiEditor::removeControl(ZControl* control, bool destroy) {
    m_displayControls.remove(control, false);
    detachPane(control, destroy);
}

void ZGuiEditor::attachPane(ZView* view, ZPane* pane) {
    if (!pane) return;
    // Without a view the pane is still taken into ownership, so it is never lost.
    if (view) view->addChild(pane);
    // m_panes is the owning list and also the one idle() and isDirty() walk; the view gets the
    // pane as a child for drawing and hit tests.
    m_panes.add(pane);
}

void ZGuiEditor::detachPane(ZPane* pane, bool destroy) {
    // A pane not in the list is ignored, so repeating a removal does nothing. With `destroy` false
    // the pane leaves the owning list and the caller becomes responsible for it.
    if (!pane || !m_panes.contains(pane)) return;
    if (destroy) {
        // Nothing may keep a pointer to a destroyed pane.
        forgetPane(pane);
        // removePane() may be given a control, so both control lists are cleared here as well;
        // removing one that is already gone must do no harm.
        if (auto* control = dynamic_cast<ZControl*>(pane)) {
            m_parameterControls.remove(control, false);
            m_displayControls.remove(control, false);
        }
        if (pane == m_mainView) m_mainView = nullptr;
    }
    m_panes.remove(pane, destroy);
}

// Clears the four routing pointers where they name this pane. Any new member that borrows a pane
// must be added here and in close().
void ZGuiEditor::forgetPane(ZPane* pane) {
    if (m_popupPane == pane) m_popupPane = nullptr;
    if (m_trackingPane == pane) m_trackingPane = nullptr;
    if (m_hoverPane == pane) m_hoverPane = nullptr;
    if (m_keyTarget == pane) m_keyTarget = nullptr;
}

// Returns one shared bitmap per id, owned by the editor until close() or destruction, so callers
// must not delete it. Without a wrapper the bitmap is built on a null back-end and cached just the
// same, so later calls for that id return it again.
ZBitmap* ZGuiEditor::getBitmap(SINT32 id) {
    if (ZBitmap* cached = m_bitmaps.findById(id)) return cached;
    std::unique_ptr<ZBitmapImp> imp(m_wrapper ? m_wrapper->createBitmapImp(id) : nullptr);
    auto* bitmap = new ZBitmap(std::move(imp), id);
    m_bitmaps.add(bitmap);
    return bitmap;
}

// Compares two snapshots of the storage. If {0.2, 0.5} was seen and {0.2, 0.7} is read now, only
// setParameter(1, 0.7) runs. Values are compared exactly, so the smallest difference counts as a
// change.
void ZGuiEditor::syncParameters() {
    if (m_parameterControls.count() == 0 || !m_storage) return;
    m_valuesNow.clear();
    m_storage->copyValues(m_valuesNow);
    if (m_valuesNow == m_valuesSeen) return;
    for (std::size_t i = 0; i < m_valuesNow.size(); ++i) {
        // Indices past the old length count as changed, which covers a storage that has grown; the
        // length test must come first to keep the read in range.
        if (i >= m_valuesSeen.size() || m_valuesNow[i] != m_valuesSeen[i])
            setParameter(static_cast<SINT32>(i), m_valuesNow[i]);
    }
    // setParameter updates single entries but not the length, so the whole snapshot is taken over
    // here.
    m_valuesSeen = m_valuesNow;
}

void ZGuiEditor::updateMeters() {
    if (!m_meterSource || m_displayControls.count() == 0) return;
    const SINT32 channels = m_meterSource->channelCount();
    for (SINT32 c = 0; c < channels; ++c) {
        const float level = m_meterSource->getCurrent(c);
        for (SINT32 i = 0; i < m_displayControls.count(); ++i) {
            // The channel number is used as the tag: the level of channel 1 goes to the display
            // controls as tag 1.
            if (ZControl* control = m_displayControls.atChecked(i)) control->setValueForTag(c, level);
        }
    }
}

// An empty reaction, like several below; notify() still returns true for its code.
void ZGuiEditor::pluginCoreChanged(void*) {}

void ZGuiEditor::setStorage(ZParameterStorageBase* storage) {
    // New values are not pushed from here: m_valuesSeen keeps the old ones, so the next
    // syncParameters finds the differences.
    m_storage = storage;
    for (SINT32 i = 0; i < m_parameterControls.count(); ++i) {
        if (ZControl* control = m_parameterControls.atChecked(i)) control->setStorage(storage);
    }
}

void ZGuiEditor::setMeterSource(ZVuBuffer* source) {
    m_meterSource = source;
}

void ZGuiEditor::midiEventsChanged(void*) {}

// Called by open() with the starting value as well as by notify(), as are setBlockSize and the two
// property methods.
void ZGuiEditor::setSampleRate(double) {}

void ZGuiEditor::setBlockSize(SINT32) {}

void ZGuiEditor::effectEvent7() {}

void ZGuiEditor::effectEvent8() {}

void ZGuiEditor::property9Changed(bool) {}

void ZGuiEditor::property10Changed(SINT32) {}

void ZGuiEditor::updateParameter(SINT32 index) {
    // Controls refresh from the storage first; for a valid index setParameter then records the
    // value as seen and marks an open popup for closing.
    for (SINT32 i = 0; i < m_parameterControls.count(); ++i) {
        if (ZControl* control = m_parameterControls.atChecked(i)) control->updateFromStorage(index);
    }
    if (m_storage && index >= 0 && index < m_storage->parameterCount())
        setParameter(index, m_storage->getValue(index));
}
