/*
 * Surrounds a panel with scripted parts, so a test can feed it input and check what it does
 * through one text log. The wrapper supplies storage, meters and back-ends, probe panes and
 * controls log what reaches them, and the test panel counts its own callbacks instead of logging
 * them. Answers come from public fields that a test may change between calls. Objects keep
 * references or pointers to the log, which must therefore outlive them.
 */
#pragma once
// Stand-ins around a panel editor: a host wrapper that answers the effect's
// properties and records what the panel sends out, a scripted matrix-menu
// back-end, and panes and controls that log the calls they receive.
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZEditorWrapper.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZMatrixMenu.h"
#include "addons/effects/toolkit/ZPane.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZVuBuffer.h"
#include "addons/effects/toolkit/tests/ToolkitTestDoubles.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace panel_test {

using Log = std::vector<std::string>;

// Matches whole entries, so looking for "property 1" does not find "property 10".
inline bool contains(const Log& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// Six significant digits without trailing zeros: 0.25 gives "0.25" and 1.0 gives "1".
inline std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A back-end whose pop-up is scripted: popup answers `opens`; endPopup selects
// `choice` when accepting and answers `ends`.
class FakeMatrixMenuImp : public ZMatrixMenuImp {
public:
    // Without a log the menu still follows its script but records nothing.
    explicit FakeMatrixMenuImp(Log* log = nullptr) : m_log(log) {}

    bool popup(ZEvent&, const ZPoint& point, SINT32, SINT32, UINT32) override {
        put("popup " + toolkit_test::text(point));
        return opens;
    }
    bool endPopup(bool accept) override {
        put(std::string("endPopup ") + (accept ? "accept" : "cancel"));
        // The selection is set before returning and does not depend on ends, so a test can have a
        // choice made and still get false. Cancelling leaves the selection alone.
        if (accept) setSelectedIndex(choice);
        return ends;
    }

    bool opens = true;
    bool ends = true;
    SINT32 choice = 0;

private:
    void put(const std::string& entry) {
        if (m_log) m_log->push_back(entry);
    }
    Log* m_log;
};

// The effect side of a panel: properties 2, 3, 5, 6, 9 and 10 as an effect
// answers them, and a log of what the panel sends out.
class FakeEditorWrapper : public ZEditorWrapper {
public:
    explicit FakeEditorWrapper(Log& log) : m_log(log) {}

    bool effectRequest(SINT32 code, void*) override {
        m_log.push_back("effectRequest " + std::to_string(code));
        return true;
    }
    bool getEffectProperty(SINT32 id, void* out) override {
        // Logged before the checks, so a request that is refused still shows up.
        m_log.push_back("property " + std::to_string(id));
        if (!out) return false;
        // The id fixes the type behind out: a pointer for 2 and 3, a double for 5 and a SINT32 for
        // 6. The caller must pass a variable of that type; ids not handled here leave it
        // unwritten.
        switch (id) {
        case 2:
            *static_cast<void**>(out) = storage;
            return true;
        case 3:
            *static_cast<void**>(out) = meters;
            return true;
        case 5:
            *static_cast<double*>(out) = sampleRate;
            return true;
        case 6:
            *static_cast<SINT32*>(out) = blockSize;
            return true;
        default:
            return false;
        }
    }
    void changeParameter(SINT32 index, float value) override {
        m_log.push_back("change " + std::to_string(index) + " " + number(value));
    }
    void sizeChanged(SINT32 width, SINT32 height) override {
        m_log.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    void hostRequest(SINT32 code, void*) override { m_log.push_back("hostRequest " + std::to_string(code)); }
    ZBitmapImp* createBitmapImp(SINT32 id) override {
        m_log.push_back("createBitmap " + std::to_string(id));
        // Each call makes a new bitmap of 20 by 200 pixels, whatever the id.
        return new toolkit_test::FakeBitmapImp(id, 20, 200);
    }
    ZMatrixMenuImp* createMatrixMenuImp() override {
        // Clearing makeMenus lets a test see how the panel copes without a menu back-end; no log
        // entry is made in either case.
        if (!makeMenus) return nullptr;
        // A further call overwrites lastMenuImp, so it points to the newest back-end only.
        lastMenuImp = new FakeMatrixMenuImp(&m_log);
        return lastMenuImp;
    }
    ZTextEditImp* createTextEditImp() override { return nullptr; }

    // Null until a test sets it; property 2 then still answers true but hands out a null pointer.
    ZParameterStorageBase* storage = nullptr;
    ZVuBuffer* meters = nullptr;
    double sampleRate = 48000.0;
    SINT32 blockSize = 256;
    bool makeMenus = true;
    FakeMatrixMenuImp* lastMenuImp = nullptr; // owned by its menu

private:
    Log& m_log;
};

// A pane that logs the handlers it receives and answers as told.
class ProbePane : public ZPane {
public:
    ProbePane(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, Log& log, std::string name)
        : ZPane(editor), m_log(log), m_name(std::move(name)) {
        // Set in the body because the base constructor receives only the editor.
        setRect(rect);
        setTag(tag);
    }

    bool mouseDown(ZEvent&, const ZPoint& p, SINT32 buttons, SINT32, UINT32) override {
        put("down " + toolkit_test::text(p) + " b" + std::to_string(buttons));
        // Runs after the entry is logged and before acceptDown is read, so the callback can add
        // later entries and even change the answer to this press.
        if (onDown) onDown();
        return acceptDown;
    }
    bool mouseMoved(ZEvent&, const ZPoint& p, SINT32, SINT32, UINT32) override {
        put("moved " + toolkit_test::text(p));
        return acceptMove;
    }
    bool mouseUp(ZEvent&, const ZPoint& p, SINT32, SINT32, UINT32) override {
        put("up " + toolkit_test::text(p));
        // Always declined; the log entry is the only trace of the release.
        return false;
    }
    bool mouseWheel(ZEvent&, const ZPoint&, SINT32 delta, UINT32) override {
        put("wheel " + std::to_string(delta));
        return acceptWheel;
    }
    bool keyDown(ZEvent&, SINT32, SINT32, SINT32 keyCode, UINT32) override {
        put("key " + std::to_string(keyCode));
        return acceptKey;
    }
    bool popupPress(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override {
        put("popupPress");
        return opensPopup;
    }
    bool popupEnd(bool accept) override {
        put(std::string("popupEnd ") + (accept ? "accept" : "cancel"));
        // True for accept and cancel alike, even if opensPopup is false.
        return true;
    }
    void mouseEnter(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override { put("enter"); }
    void mouseExit(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override { put("exit"); }
    void drawEnabled(ZCanvas&, UINT32) override { put("draw"); }

    bool acceptDown = true;
    bool acceptMove = true;
    bool acceptWheel = true;
    bool acceptKey = true;
    bool opensPopup = false;
    std::function<void()> onDown;

private:
    // The name goes in front so that several panes can share a log: a pane named "a" writes "a
    // enter".
    void put(const std::string& entry) { m_log.push_back(m_name + " " + entry); }

    Log& m_log;
    std::string m_name;
};

// A control that logs the values the panel writes into it for its tag, and
// takes presses so that it can be tracked.
class ProbeControl : public ZControl {
public:
    ProbeControl(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, Log& log)
        : ZControl(editor, rect, tag), m_log(log) {}

    void setValueForTag(SINT32 tag, float value) override {
        // Values for other tags are not logged but still go on to the base, as they would for an
        // ordinary control.
        if (tag == getTag()) m_log.push_back("control " + std::to_string(getTag()) + " = " + number(value));
        ZControl::setValueForTag(tag, value);
    }
    bool mouseDown(ZEvent&, const ZPoint&, SINT32 buttons, SINT32, UINT32) override {
        // Recorded even when acceptDown is false, so a refused press can be checked as well.
        lastButtons = buttons;
        m_log.push_back("control " + std::to_string(getTag()) + " down b" + std::to_string(buttons));
        return acceptDown;
    }
    // Accepted without a log entry, so dragging does not fill the log.
    bool mouseMoved(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override { return true; }
    void drawEnabled(ZCanvas&, UINT32) override {
        m_log.push_back("control " + std::to_string(getTag()) + " draw");
    }

    bool acceptDown = true;
    // -1 means no press has arrived yet.
    SINT32 lastButtons = -1;

private:
    Log& m_log;
};

// A panel whose contents a test builds in place.
class TestPanel : public ZGuiEditor {
public:
    explicit TestPanel(ZEditorWrapper* wrapper) : ZGuiEditor(wrapper) {}
    // Closing here, while this class still exists, lets virtual calls made by close reach the
    // overrides and counters below; from the base destructor they would no longer do so.
    ~TestPanel() override { close(); }

    void createContents() override {
        // Counted before build runs, so build already sees the new count, and a panel without a
        // build function is counted too.
        ++createCount;
        if (build) build(*this);
    }
    void destroyContents() override { ++destroyCount; }
    bool unhandledWheel(ZEvent&, const ZPoint&, SINT32, UINT32) override {
        // Counts wheel input that nothing took, then declines it so that the caller sees it as
        // unhandled.
        ++unhandledWheelCount;
        return false;
    }
    bool unhandledKeyDown(ZEvent&, SINT32, SINT32, SINT32, UINT32) override {
        ++unhandledKeyCount;
        return false;
    }
    // Stores the rate for the test to compare; it stays 0.0 until the panel is told one.
    void setSampleRate(double rate) override { sampleRate = rate; }
    void setBlockSize(SINT32 samples) override { blockSize = samples; }
    // Stored as 0 or 1 so that the initial -1 can mean the panel was never told.
    void property9Changed(bool flag) override { property9 = flag ? 1 : 0; }
    void property10Changed(SINT32 value) override { property10 = value; }
    void effectEvent7() override { ++event7Count; }

    std::function<void(TestPanel&)> build;
    int createCount = 0;
    int destroyCount = 0;
    int unhandledWheelCount = 0;
    int unhandledKeyCount = 0;
    int event7Count = 0;
    double sampleRate = 0.0;
    SINT32 blockSize = 0;
    int property9 = -1;
    SINT32 property10 = -1;
};

// One input moment for calls into the panel.
struct Input {
    // Must stay declared before event: members are initialised in declaration order, and event is
    // built from the address of imp.
    toolkit_test::FakeEventImp imp;
    ZEvent event{&imp};
};

} // namespace panel_test
