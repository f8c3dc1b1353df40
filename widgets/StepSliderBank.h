#pragma once
// A bank of up to 16 vertical step sliders side by side in one widget, each
// bound to one parameter: the steps of the user LFO wave. Steps are set with
// clicks, drags, freehand drawing across sliders or a straight Shift line,
// keys and the wheel, or filled with a pattern; thin lines between the
// sliders show the wave's shape in one of four slope styles.
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"
#include "widgets/RangeControl.h"
#include "widgets/UndoAddressList.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <random>

class CSimpleNotifier_tollan;
class QPainter;

#ifdef Q_MOC_RUN
class CPluralSliders : public QWidget, public CRangeControl_tollan, public TMemProxy_tollan {
#else
class CPluralSliders_tollan : public QWidget, public CRangeControl_tollan, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int lineStep READ lineStep WRITE setLineStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap sliderImage READ sliderImage WRITE setSliderImage)
    Q_PROPERTY(QPixmap sliderBackImage READ sliderBackImage WRITE setSliderBackImage)
    Q_PROPERTY(int sliderCount READ sliderCount WRITE setSliderCount)
    Q_PROPERTY(QPoint startSliderPoint READ startSliderPoint WRITE setStartSliderPoint)
    Q_PROPERTY(QRect sliderRect READ sliderRect WRITE setSliderRect)
    Q_PROPERTY(QRect sliderRange READ sliderRange WRITE setSliderRange)
    Q_PROPERTY(QRect knobSlider READ knobSlider WRITE setKnobSlider)
    Q_PROPERTY(bool flipValues READ flipValues WRITE setFlipValues)
    Q_PROPERTY(int sliderInterval READ sliderInterval WRITE setSliderInterval)
    Q_PROPERTY(SLIDERSLOPE sliderSlope READ sliderSlope WRITE setSliderSlope)
    Q_PROPERTY(bool isDrawAuxiliaryLine READ isDrawAuxiliaryLine WRITE setIsDrawAuxiliaryLine)
    Q_PROPERTY(QString undoNamedAddressList READ undoNamedAddressList WRITE setUndoNamedAddressList)

public:
    enum SLIDERSLOPE { kOff = 0, kUp = 1, kDown = 2, kUpandDown = 3 };
    Q_ENUM(SLIDERSLOPE)

    static constexpr QPoint kMouseOffset{-1, -3};
    static inline const QColor kStepLineColor{255, 153, 0, 255};
    static inline const QColor kWrapLineColor{153, 51, 0, 255};
    static inline const QColor kShiftLineColor{150, 150, 150, 255};
    // Band distances for gap-to-gap, slider-to-slider and mixed pairs.
    static constexpr std::array<int, 3> kMoveReactThresholds{2, 4, 3};
    static constexpr std::array<int, 3> kLineReactThresholds{4, 2, 3};
    static constexpr int kMaxSliders = 16;
    static constexpr int kSawRows = 7;
    using SawTable = std::array<std::array<int, kMaxSliders>, kSawRows>;
    static const SawTable& sawUpTable();
    static const SawTable& sawDownTable();

    explicit CPluralSliders_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    // Leaves the observers and deletes every notifier.
    ~CPluralSliders_tollan() override;

    QString namedAddress() const override { return TMemProxy_tollan::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy_tollan::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy_tollan::numDefaultKind(); }
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QList<IMemAPI::TSingleAddress*> getAddressList() override;
    virtual void polish();
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);

    // ---- Properties -------------------------------------------------------------------
    void setLineStep(int step) { setSteps(step, pageStep()); }
    void setPageStep(int step) { setSteps(lineStep(), step); }
    const QPixmap& sliderImage() const { return m_sliderImage; }
    void setSliderImage(const QPixmap& image) { m_sliderImage = image; }
    const QPixmap& sliderBackImage() const { return m_sliderBackImage; }
    void setSliderBackImage(const QPixmap& image) { m_sliderBackImage = image; }
    int sliderCount() const { return m_sliderCount; }
    void setSliderCount(int count) { m_sliderCount = std::clamp(count, 0, kMaxSliders); }
    QPoint startSliderPoint() const { return m_startSliderPoint; }
    void setStartSliderPoint(const QPoint& point) { m_startSliderPoint = point; }
    QRect sliderRect() const { return m_sliderRect; }
    void setSliderRect(const QRect& rect) { m_sliderRect = rect; }
    QRect sliderRange() const { return m_sliderRange; }
    void setSliderRange(const QRect& rect) { m_sliderRange = rect; }
    QRect knobSlider() const { return m_knobSlider; }
    void setKnobSlider(const QRect& rect) { m_knobSlider = rect; }
    bool flipValues() const { return m_flipValues; }
    void setFlipValues(bool flip) { m_flipValues = flip; }
    int sliderInterval() const { return m_sliderInterval; }
    void setSliderInterval(int interval) { m_sliderInterval = interval; }
    SLIDERSLOPE sliderSlope() const { return static_cast<SLIDERSLOPE>(m_sliderSlope); }
    void setSliderSlope(SLIDERSLOPE slope);
    bool isDrawAuxiliaryLine() const { return m_isDrawAuxiliaryLine; }
    void setIsDrawAuxiliaryLine(bool draw);
    // Further parameters every undo record and copy of the bank carries: the
    // slope that the random pattern changes with the steps.
    QString undoNamedAddressList() const { return m_linked.text(); }
    void setUndoNamedAddressList(const QString& text) { m_linked.setText(text); }
    const TUndoAddressList& linkedParameters() const { return m_linked; }

    // ---- Operations --------------------------------------------------------------------
    // The slider count of a step index: 0..5 give 2, 3, 4, 6, 8, 12; else 16.
    static int getSliderCount(int index);
    // The saw-table row of a slider count; 6 (16 steps) for any other count.
    static int arrayNoAcquiredFromSliderCount(int count);
    // A slider band (odd index) rather than a gap.
    static bool isPositionSlider(int band) { return band % 2 != 0; }
    // The index of the first rectangle that holds x (a rectangle holds the
    // column just right of it too); -1 for none.
    static int getDomainPosition(const QList<QRect>& rects, int x);
    // The band of a point: band 0 left of everything, the last band right.
    int getNumber(const QPoint& point) const;
    // True when the two points lie far enough apart in bands.
    bool isSliderReact(const QPoint& first, const QPoint& second, const int* thresholds) const;
    // Pixels mapped onto the range: the height of sliderRange.
    int available() const { return m_sliderRange.isNull() ? 0 : m_sliderRange.height(); }
    int valueFromPosition(int position) const;
    int applyFlipedTransformation(int value) const;
    // The knob's vertical position for a value.
    static int flipedPosition(int value, int minimum, int maximum);
    // The knob centre's vertical position for a value, kept in the line area.
    int drawLinePositionFromValue(int value) const;
    int incDecMouseKeyParam(int value, int delta) const;
    // Sets the value of the slider under p from p and writes all.
    void moveSlider(const QPoint& point);
    // Sets every slider between the two points along the line and writes all.
    void arrangesOnLine(const QPoint& first, const QPoint& second);
    // Writes every slider's value.
    void setValue();
    void infoState(const QPoint& point);
    void sliderEvenOdd(bool even);
    // Sliders drawn and hit now: the step count, at most those laid out.
    int activeSliders() const;
    // Reseeds the bank's own generator (the patterns' randomness).
    void setRandomSeed(quint32 seed) { m_random.seed(seed); }

    const QList<int>& values() const { return m_values; }
    const QList<QRect>& sliderRects() const { return m_sliderRects; }
    const QList<QRect>& bandRects() const { return m_bandRects; }
    const QList<QRect>& domainRects() const { return m_domainRects; }
    const QList<CSimpleNotifier_tollan*>& notifiers() const { return m_notifiers; }
    bool isLineMode() const { return m_lineMode; }
    bool isUpdatePending() const { return m_updatePending; }

signals:
    void sliderValueChanged(QList<int>& values);
    void slopeChanged(int slope);
    void stepChanged(int index);

public slots:
    HRESULT setNamedAddress(const QString& list) override;
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void valueChange(bool singleShot);
    // Also the range control's change hook: a range change reloads too.
    void valueChange() override { valueChange(true); }
    void sliderRandom();
    void sliderStepChange(int index);
    void sliderSlopeChange(int slope);
    void sliderAll63();
    void sliderDefault();
    void sliderAllMinus64();
    void sliderSawup();
    void sliderSawdown();
    void sliderEvenstep();
    void sliderOddstep();
    void sliderUpdate();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Sets slider index from a mouse position (the knob centre follows it).
    void setValueFromPoint(int index, const QPoint& point);
    // The first active slider whose rectangle list entry holds x; -1 for none.
    int activeIndexAt(const QList<QRect>& rects, int x) const;
    // Before a pattern: one undo step unless undo is off or the UI disabled.
    bool beginPattern();
    void markDirty();
    void deleteNotifiers();
    void stepDraw(QPainter& painter, const QPoint& a, const QPoint& b);
    void fromBackToFrontStepDraw(QPainter& painter, const QPoint& a, const QPoint& b);
    void fromBackToFrontDraw(QPainter& painter, const QPoint& a, const QPoint& b);
    // A fresh 31-bit number, as the C library's rand gives.
    quint32 random31();

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    QPixmap m_sliderImage;
    QPixmap m_sliderBackImage;
    int m_sliderCount = 0;
    int m_sliderInterval = 0;
    QPoint m_startSliderPoint{0, 0};
    QPoint m_lastPoint{-1, -1};
    QPoint m_currentPoint{-1, -1};
    QRect m_sliderRect;
    QRect m_sliderRange;
    QRect m_knobSlider;
    bool m_flipValues = false;
    QList<QRect> m_sliderRects;
    QList<QRect> m_bandRects;
    QList<QRect> m_domainRects;
    QList<int> m_values;
    QPoint m_lineStart{-1, -1};
    QPoint m_lineEnd{-1, -1};
    bool m_pressed = false;
    bool m_lineMode = false;
    int m_sliderSlope = kOff;
    QList<CSimpleNotifier_tollan*> m_notifiers;
    QPoint m_infoPoint{0, 0};
    bool m_isDrawAuxiliaryLine = true;
    bool m_updatePending = false;
    QTimer m_updateTimer;
    std::mt19937 m_random;
    QList<UINT32> m_registeredKeys;
    TUndoAddressList m_linked{this};
};

using CPluralSliders = CPluralSliders_tollan;
