/*
 * Lets the page tests run a real QrtEditor between a core that logs the page's requests and a
 * panel that logs its input, so both ends can be checked. TestEffectEditor builds model, storage
 * and panel in its constructor; a page template around it then binds it to a core based on
 * RecordingCore. Tests steer the answers through public fields, such as the pane under the mouse
 * or the knob mode. Undo requests are still forwarded to the base core, while information requests
 * stop at the recording.
 */
#pragma once
// A small effect of the tests' own: four parameters on page parameters 0, 1,
// 2 and 8 of the block, one unmapped, two knobs, a level buffer; an editor
// core whose undo, information and mode calls are recorded on their way through.
#include "addons/effects/page/QrtEditor.h"
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZValueCurve.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"

#include <vector>

namespace effects_page_test {

class RecordingCore : public VornIMemAPI_tollan {
public:
    RecordingCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}
    HRESULT MAPI_save4undo(TMemProxy_tollan* proxy) override {
        undoPoints.push_back(proxy);
        return VornIMemAPI_tollan::MAPI_save4undo(proxy);
    }
    HRESULT MAPI_showInformation(TMemProxy_tollan* proxy) override {
        shown.push_back(proxy);
        return S_OK;
    }
    HRESULT MAPI_hideInformation(TMemProxy_tollan* proxy) override {
        hidden.push_back(proxy);
        return S_OK;
    }
    int MAPI_knobMode() const override { return knobMode; }
    int MAPI_sliderMode() const override { return sliderMode; }

    // Borrowed pointers for identity checks only: once the page is gone they may dangle, so
    // compare them but do not follow them.
    std::vector<TMemProxy_tollan*> undoPoints;
    std::vector<TMemProxy_tollan*> shown;
    std::vector<TMemProxy_tollan*> hidden;
    int knobMode = 0;
    int sliderMode = 0;
};

using PageCore = maineditor_test::BasicEditorCore<RecordingCore>;

// Each pair leads from an effect parameter to a zero-based page parameter: effect parameter 3 uses
// index 8, which is kParameter9, and 4 has none. setIndexMap gets no count, so keep the -2 pair
// last.
inline const ZIndexPair kPageTestIndexMap[] = {{0, 0}, {1, 1}, {2, 2}, {3, 8}, {4, -1}, {-2, 0}};

class PageTestPanel : public ZGuiEditor {
public:
    explicit PageTestPanel(ZEditorWrapper* wrapper) : ZGuiEditor(wrapper) {}
    // Closed here because virtual calls made later, from the base destructor, would no longer
    // reach this class's overrides.
    ~PageTestPanel() override { close(); }
    void setDialDragMode(SINT32 mode) override { dialModes.push_back(mode); }
    void setSliderDragMode(SINT32 mode) override { sliderModes.push_back(mode); }
    bool mouseDown(ZEvent&, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32) override {
        ++downs;
        lastButtons = buttons;
        lastModifiers = modifiers;
        lastPoint = point;
        return true;
    }
    // The point is ignored: whatever the test puts in paneUnderMouse is the control found, and
    // null means none.
    ZPane* findPane(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override { return paneUnderMouse; }
    ZPane* getHoverPane() override { return paneUnderMouse; }
    bool keyDown(ZEvent&, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32) override {
        keys.push_back({character, keyCode});
        (void)modifiers;
        return keyAnswer;
    }
    // Paints the whole panel in one colour, so the page's pixels show the draw.
    void draw(ZCanvas& canvas, UINT32, const ZRect&) override {
        ++draws;
        canvas.setColour(ZColour{10, 200, 30});
        // Matches the size given to initPanel, so even the corner pixel 199, 99 is painted.
        canvas.fillRect(ZRect{0, 0, 200, 100});
    }
    void idle(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override { ++idles; }
    bool notify(SINT32 code, void* argument) override {
        // The argument is read as a SINT32 for this code only; other codes go to the base class
        // unread.
        if (code == kEditorNotifyUpdateParameter) updates.push_back(*static_cast<SINT32*>(argument));
        return ZGuiEditor::notify(code, argument);
    }

    std::vector<SINT32> dialModes;
    std::vector<SINT32> sliderModes;
    std::vector<std::pair<SINT32, SINT32>> keys;
    std::vector<SINT32> updates;
    ZPane* paneUnderMouse = nullptr;
    bool keyAnswer = true;
    int downs = 0;
    int draws = 0;
    int idles = 0;
    // Starting at -1 keeps a click that never came apart from one that carried the value 0.
    SINT32 lastButtons = -1;
    SINT32 lastModifiers = -1;
    ZPoint lastPoint{};
};

// The effect page of the test effect; the block kind is kept for the tests.
class TestEffectEditor : public QrtEditor {
public:
    static constexpr SINT32 kParameterCount = 5;

    TestEffectEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, int blockKind)
        : QrtEditor(parent, name, flags), blockKind(blockKind) {
        auto* model = new ZEffect(&m_wrapper);
        auto* parameters = new ZVornParameterStorage();
        std::vector<ZParameterDescriptor> rows;
        // All rows start with the range 0 to 127; binding to an instrument replaces it with the
        // instrument's own range.
        for (SINT32 i = 0; i < kParameterCount; ++i)
            rows.push_back({kParameterContinuous, 0.0f, 127.0f, 0.0f, "P", nullptr,
                            &kStandardValueCurves[kCurveSteppedInteger], nullptr, 0});
        const std::vector<float> plain(kParameterCount, 64.0f);
        const ZProgramDescriptor program{"Init", plain.data()};
        model->attachStorage(parameters, rows.data(), &program, 1, kParameterCount);
        parameters->setIndexMap(kPageTestIndexMap);
        model->createVuBuffer(2);
        auto* testPanel = new PageTestPanel(&m_wrapper);
        setModel(model, parameters, testPanel);
        testPanel->open(ZPoint{0, 0});
        initPanel(200, 100);
    }
    ~TestEffectEditor() override { releaseCanvas(); }

    // The cast holds because the constructor passes a PageTestPanel to setModel.
    PageTestPanel* testPanel() const { return static_cast<PageTestPanel*>(panel()); }

    int blockKind;
};

} // namespace effects_page_test
