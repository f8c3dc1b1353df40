/*
 * Declares the panel class that concrete effect panels derive from: callers drive it through
 * virtual calls, and a panel refines it by overriding hooks. The wrapper is given at construction,
 * while the storage, meter source and main view are null by default and arrive through later
 * calls. The legend code uses several parts together: it reads the storage, main view, size and
 * parameter controls, then hands new controls back through addParameterControlToView. The
 * contents, the storage and the panel size therefore have to be in place before legends are added.
 */
#pragma once
// The panel of one effect: owns every pane, control and bitmap on it, routes
// the host page's input, decides what is redrawn, keeps the controls in step
// with the parameter values and turns control broadcasts into parameter
// changes. It reaches its surroundings only through its ZEditorWrapper.
#include "addons/effects/toolkit/ZBroadcaster.h"
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZGeometry.h"
#include "addons/effects/toolkit/ZPane.h"
#include "addons/effects/toolkit/ZTemplateObjectCollection.h"
#include "include/tollan_types.h"

#include <string>
#include <vector>

// Forward declarations are enough because this header uses these types only through pointers and
// references. Code that calls into one of them includes its header itself, as ZLegend.cpp does for
// the view and the storage.
class ZBitmap;
class ZCanvas;
class ZEditorWrapper;
class ZEvent;
class ZParameterStorageBase;
class ZView;
class ZVuBuffer;

// Codes of ZGuiEditor::notify.
enum ZEditorNotification : SINT32 {
    kEditorNotifyPluginCore = 1,
    kEditorNotifyStorage = 2,
    kEditorNotifyMeterSource = 3,
    kEditorNotifyMidiEvents = 4,
    kEditorNotifySampleRate = 5,
    kEditorNotifyBlockSize = 6,
    kEditorNotifyEvent7 = 7,
    kEditorNotifyEvent8 = 8,
    kEditorNotifyProperty9 = 9,
    kEditorNotifyProperty10 = 10,
    // The values are written out and 11 is not among them, so a new code can be added without
    // shifting the others.
    kEditorNotifyUpdateParameter = 12,
};

// Code of ZGuiEditor::query that answers the editor itself.
inline constexpr SINT32 kEditorQuerySelf = 5000;

class ZGuiEditor : public ZListener {
public:
    explicit ZGuiEditor(ZEditorWrapper* wrapper);
    // Overrides a virtual destructor, so deleting a panel through a ZListener pointer also runs
    // the destructor of the concrete panel.
    ~ZGuiEditor() override;

    // A copy would hold the same raw pane pointers, and two editors would then own one set of
    // panes.
    ZGuiEditor(const ZGuiEditor&) = delete;
    ZGuiEditor& operator=(const ZGuiEditor&) = delete;

    void valueChanged(SINT32 tag, float value) override;
    void valueChangedAlt(SINT32 tag, float value) override;

    virtual ZEditorWrapper* getWrapper();
    virtual void setPosition(const ZPoint& point);
    virtual void setSize(SINT32 width, SINT32 height);
    // Both results come back through the references. ZLegend::addLegends takes them as the bounds
    // of the panel and refuses any box that crosses them, so the size has to be final by then.
    virtual void getSize(SINT32& width, SINT32& height);
    virtual void open(const ZPoint& point);
    virtual void close();
    virtual bool isOpen();
    // The argument is untyped and its real type depends on the code. The compiler cannot check the
    // pair, so the sender and the override must agree on it.
    virtual bool notify(SINT32 code, void* argument);
    virtual bool query(SINT32 code, void* out);
    virtual bool effectRequest(SINT32 code, void* argument);
    virtual bool getEffectProperty(SINT32 code, void* out);
    virtual void hostRequest(SINT32 code, void* data);
    virtual void idle(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time);
    virtual void draw(ZCanvas& canvas, UINT32 time, const ZRect& update);
    virtual void drawAll(ZCanvas& canvas, UINT32 time);
    virtual ZPane* findPane(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                            UINT32 time);
    virtual bool mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time);
    virtual bool mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                            UINT32 time);
    virtual bool mouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time);
    virtual bool mouseWheel(ZEvent& event, const ZPoint& point, SINT32 delta, UINT32 time);
    virtual bool keyDown(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time);
    virtual bool keyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time);
    virtual bool keyUp(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time);
    virtual void closePopupWithHook1(SINT32 code, void* data);
    virtual void closePopupWithHook2(SINT32 code, void* data);
    virtual void setParameter(SINT32 index, float value);
    virtual void setDirty(bool dirty);
    virtual bool isDirty();
    virtual void setPopupPane(ZPane* pane);
    virtual ZPane* getPopupPane();
    virtual ZPane* getTrackingPane();
    virtual ZPane* getHoverPane();
    virtual ZPane* getKeyTarget();
    // A tag does not name a single control. A legend carries the tag of the control beside it, as
    // does a value legend placed apart, and a value field can share it too.
    virtual void setValueForTag(SINT32 tag, float value);
    virtual void showForTag(SINT32 tag);
    virtual void hideForTag(SINT32 tag);
    virtual void setDirtyForTag(SINT32 tag, bool dirty);
    // A legend is greyed when either it or the control it labels is disabled, so disabling the
    // control alone already greys its legends.
    virtual void setEnabledForTag(SINT32 tag, bool enabled);
    virtual void setActiveForTag(SINT32 tag, bool active);
    virtual void setDialDragMode(SINT32 mode);
    virtual void setSliderDragMode(SINT32 mode);

    // Hooks for concrete panels.
    virtual void createContents();
    // After createContents: the name (and value) of every knob, slider and switch.
    virtual void createLegends();
    virtual void destroyContents();
    virtual void idleHook(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time);
    virtual bool unhandledWheel(ZEvent& event, const ZPoint& point, SINT32 delta, UINT32 time);
    virtual bool unhandledKeyDown(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode,
                                  UINT32 time);
    virtual bool unhandledKeyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode,
                                    UINT32 time);
    virtual bool unhandledKeyUp(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode,
                                UINT32 time);
    virtual void popupClosedHook1(SINT32 code, void* data);
    virtual void popupClosedHook2(SINT32 code, void* data);

    virtual void changeParameter(SINT32 index, float value);

    // Building the pane tree; the editor owns every pane added here. The
    // operations without a view use the main view; a pane given no view (the
    // panel is closed) is owned but not placed.
    virtual void addParameterControl(ZControl* control);
    // Legends enter the panel here, with rectangles relative to the given view. The call changes
    // the parameter control list, so a loop over that list must not add controls while it runs.
    virtual void addParameterControlToView(ZView* view, ZControl* control);
    virtual void removeParameterControl(ZControl* control, bool destroy);
    virtual void addPane(ZPane* pane);
    virtual void addPaneToView(ZView* view, ZPane* pane);
    virtual void removePane(ZPane* pane, bool destroy);
    virtual void addControl(ZControl* control);
    virtual void addControlToView(ZView* view, ZControl* control);
    virtual void removeControl(ZControl* control, bool destroy);
    virtual void attachPane(ZView* view, ZPane* pane);
    virtual void detachPane(ZPane* pane, bool destroy);

    virtual ZBitmap* getBitmap(SINT32 id);
    virtual void syncParameters();
    virtual void updateMeters();

    // Effect notifications.
    virtual void pluginCoreChanged(void* core);
    // A legend copies its parameter's name when it is built and has no way to renew it, whereas
    // value texts are read from the storage at each draw. Showing the names of another storage
    // takes new legends.
    virtual void setStorage(ZParameterStorageBase* storage);
    virtual void setMeterSource(ZVuBuffer* source);
    virtual void midiEventsChanged(void* events);
    virtual void setSampleRate(double rate);
    virtual void setBlockSize(SINT32 samples);
    virtual void effectEvent7();
    virtual void effectEvent8();
    virtual void property9Changed(bool flag);
    virtual void property10Changed(SINT32 value);
    virtual void updateParameter(SINT32 index);

    // Null by default; addLegends adds nothing while there is no main view.
    ZView* getMainView() const { return m_mainView; }
    ZParameterStorageBase* getStorage() const { return m_storage; }
    ZVuBuffer* getMeterSource() const { return m_meterSource; }
    // A reference to the live list, not a snapshot. Legends are in it as well, which is where
    // ZLegend::legendsOf finds them.
    const ZTemplatePaneCollection<ZControl>& parameterControls() const { return m_parameterControls; }
    const ZTemplatePaneCollection<ZControl>& displayControls() const { return m_displayControls; }
    const ZTemplatePaneCollection<ZPane>& panes() const { return m_panes; }
    // The parameters whose names found no free place beside their controls
    // (see ZLegend::addLegends); every panel's test wants none.
    const std::vector<std::string>& unplacedLegends() const { return m_unplacedLegends; }

private:
    // Clears every routing pointer that names the pane (it is about to go).
    void forgetPane(ZPane* pane);

    ZEditorWrapper* m_wrapper;
    ZParameterStorageBase* m_storage = nullptr;
    ZVuBuffer* m_meterSource = nullptr;
    ZTemplatePaneCollection<ZPane> m_panes;
    ZTemplateBitmapCollection m_bitmaps;
    ZTemplatePaneCollection<ZControl> m_parameterControls;
    ZTemplatePaneCollection<ZControl> m_displayControls;
    ZView* m_mainView = nullptr;
    // These pointers only refer to panes and do not own them. They must be cleared before their
    // pane is deleted, which is what forgetPane is for, or input would be routed to a dead object.
    ZPane* m_popupPane = nullptr;
    ZPane* m_trackingPane = nullptr;
    ZPane* m_hoverPane = nullptr;
    ZPane* m_keyTarget = nullptr;
    // Holds names, not tags, so two parameters with the same name cannot be told apart here.
    std::vector<std::string> m_unplacedLegends;
    // Both lists start empty and must be sized before they are indexed by parameter.
    std::vector<float> m_valuesNow;
    std::vector<float> m_valuesSeen;
    bool m_open = false;
    // At 0 by 0 no legend can be placed, since each box is at least two pixels wide.
    SINT32 m_width = 0;
    SINT32 m_height = 0;
    bool m_busy = false;
    bool m_popupReleasePending = false;
};
