#pragma once
// The effect page: a Qt widget hosting one effect panel. Sixteen notifiers tie
// the parameters of one effect block of the instrument to the effect's
// parameters; Qt input becomes the panel's input; a 30 ms timer drives dragging,
// hover information and repaint; consecutive edits of one parameter make one
// undo step. Each effect derives from it and builds its model and panel.
#include "ui_QrtEditor.h"
#include "addons/effects/toolkit/ZVornWrapper.h"
#include "include/tollan_types.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class CSimpleNotifier_tollan;
class IMemAPI;
class QObject;
class VornIMemAPI_tollan;
class ZEffect;
class ZGuiEditor;
class ZPane;
class ZVornOnscreenCanvasImp;
class ZVornParameterStorage;

class QrtEditor : public QWidget, public Ui::QrtEditor, public ZVornWrapperPage {
    Q_OBJECT

public:
    static constexpr int kPageParameterCount = 16;
    // A QStringList property: the panel's words for page parameters 1 to 16.
    static constexpr const char* kParameterCaptionsProperty = "parameterCaptions";
    // A QVariantList property, set as the page paints: each text the panel
    // shows, a map of its "text", "rect" (QRectF), "alignment", "colour" and "font".
    static constexpr const char* kPanelTextsProperty = "panelTexts";
    static constexpr int kTimerIntervalMs = 30;
    // Toolkit button and modifier bits.
    static constexpr SINT32 kLeftButton = 1;
    static constexpr SINT32 kMiddleButton = 2;
    static constexpr SINT32 kRightButton = 4;
    static constexpr SINT32 kShiftModifier = 1;
    static constexpr SINT32 kControlModifier = 2;
    static constexpr SINT32 kAltModifier = 4;
    static constexpr SINT32 kMetaModifier = 8;

    QrtEditor(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~QrtEditor() override;

    QrtEditor(const QrtEditor&) = delete;
    QrtEditor& operator=(const QrtEditor&) = delete;

    // Qt to toolkit mappings.
    static SINT32 toolkitButtons(Qt::MouseButtons buttons);
    static SINT32 toolkitModifiers(Qt::KeyboardModifiers modifiers);
    static SINT32 toolkitKeyCode(int qtKey);
    // The memory API's knob and slider modes as the panel's drag modes.
    static SINT32 dialDragMode(int knobMode);
    static SINT32 sliderDragMode(int sliderMode);

public slots:
    virtual void languageChange();

public:
    virtual void initPanel(int width, int height);
    virtual void releaseCanvas();
    virtual void setMemAPI(IMemAPI* memory);
    virtual void setNotifier(int index, CSimpleNotifier_tollan* notifier);
    virtual void connectMeter(QObject* source);
    // Panel to instrument (called by the wrapper).
    void sendParameter(SINT32 index, SINT32 value) override;
    // Instrument to panel.
    virtual void parameterChanged(int index, int value);
    virtual void setHover(bool inside);
    virtual float meterLevel(int raw);

public slots:
    virtual void parameter1Changed(int value);
    virtual void parameter2Changed(int value);
    virtual void parameter3Changed(int value);
    virtual void parameter4Changed(int value);
    virtual void parameter5Changed(int value);
    virtual void parameter6Changed(int value);
    virtual void parameter7Changed(int value);
    virtual void parameter8Changed(int value);
    virtual void parameter9Changed(int value);
    virtual void parameter10Changed(int value);
    virtual void parameter11Changed(int value);
    virtual void parameter12Changed(int value);
    virtual void parameter13Changed(int value);
    virtual void parameter14Changed(int value);
    virtual void parameter15Changed(int value);
    virtual void parameter16Changed(int value);
    virtual void meterChanged(int word);

signals:
    void startMeter();
    void stopMeter();

public:
    void setVisible(bool visible) override;

    ZVornWrapper& wrapper() { return m_wrapper; }
    ZEffect* effect() const { return m_effect; }
    ZVornParameterStorage* storage() const { return m_storage; }
    ZGuiEditor* panel() const { return m_panel; }
    ZVornOnscreenCanvasImp* canvas() const { return m_canvas; }
    VornIMemAPI_tollan* vornMemAPI() const { return m_memAPI; }
    CSimpleNotifier_tollan* notifier(int index) const;
    int informationIndex() const { return m_informationIndex; }
    int undoGroupIndex() const { return m_undoGroupIndex; }
    int undoGroupDeadline() const { return m_undoGroupDeadline; }
    bool mouseInside() const { return m_mouseInside; }
    // Milliseconds since the page was made; a test may put its own clock in place.
    UINT32 eventTime() const;
    void setTimeSource(std::function<UINT32()> source) { m_timeSource = std::move(source); }

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Set by the effect's constructor: the objects the wrapper holds.
    void setModel(ZEffect* effect, ZVornParameterStorage* storage, ZGuiEditor* panel);

    ZVornOnscreenCanvasImp* m_canvas = nullptr;
    bool m_mouseInside = false;
    QElapsedTimer m_clock;
    SINT32 m_lastX = 0;
    SINT32 m_lastY = 0;
    SINT32 m_lastButtons = 0;
    SINT32 m_lastModifiers = 0;
    UINT32 m_lastEventTime = 0;
    int m_lastKnobMode = -1;
    int m_lastSliderMode = -1;
    VornIMemAPI_tollan* m_memAPI = nullptr;
    CSimpleNotifier_tollan* m_notifiers[kPageParameterCount] = {};
    int m_informationIndex = -1;
    int m_undoGroupIndex = -1;
    int m_undoGroupDeadline = 0;
    ZVornWrapper m_wrapper;
    ZEffect* m_effect = nullptr;
    ZVornParameterStorage* m_storage = nullptr;
    ZGuiEditor* m_panel = nullptr;

private:
    void endUndoGroup() { m_undoGroupIndex = -1; }
    // Ends the group when the deadline passed, then moves it past this event.
    void extendUndoDeadline(UINT32 time);
    void recordState(SINT32 x, SINT32 y, SINT32 buttons, SINT32 modifiers);
    QPoint cursorPosition() const;
    void updateIfDirty();
    // The page parameter of a control, -1 when none or unmapped.
    int pageIndexOfPane(ZPane* pane) const;
    // True when a Control-click reset the parameter under the mouse.
    bool resetClick(ZPane* pane, SINT32 buttons, SINT32 modifiers);
    void hideInformation();

    std::function<UINT32()> m_timeSource;
};
