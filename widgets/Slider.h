#pragma once
// The abstract slider the parameter faders derive from: the mapping between
// values and thumb positions along one axis, the thumb's states, and the
// pointer, wheel and key handling with the four press modes (jump, thumb
// only, ramp, relative), fine adjustment on Shift and page repeat. Drawing,
// binding and the value law are left to subclasses.
#include "widgets/RangeControl.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>

class QTimer;

#ifdef Q_MOC_RUN
class CSlider : public QWidget, public CRangeControl_tollan {
#else
class CSlider_tollan : public QWidget, public CRangeControl_tollan {
#endif
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int lineStep READ lineStep WRITE setLineStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(bool tracking READ tracking WRITE setTracking)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(TickSetting tickmarks READ tickmarks WRITE setTickmarks)
    Q_PROPERTY(int tickInterval READ tickInterval WRITE setTickInterval)
    Q_PROPERTY(bool horDir READ horDir WRITE setHorDir)
    Q_PROPERTY(QRect slideRange READ slideRange WRITE setSlideRange)
    Q_PROPERTY(QRect entireSliderSize READ entireSliderSize WRITE setEntireSliderSize)

public:
    enum TickSetting { NoMarks = 0, Above = 1, Left = Above, Below = 2, Right = Below, Both = 3 };
    Q_ENUM(TickSetting)
    enum SliderState : int { Idle = 0, Dragging = 1, PagingUp = 2, PagingDown = 3 };
    // Press modes the user chooses.
    enum { kModeJump = 0, kModeThumb = 1, kModeRamp = 2, kModeRelative = 3 };

    CSlider_tollan(int minValue, int maxValue, int pageStep, int value, Qt::Orientation orientation,
                   QWidget* parent = nullptr, const char* name = nullptr);
    CSlider_tollan(Qt::Orientation orientation, QWidget* parent = nullptr, const char* name = nullptr);
    explicit CSlider_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CSlider_tollan() override;

    virtual void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }
    virtual void setTracking(bool enable) { m_tracking = enable; }
    bool tracking() const { return m_tracking; }
    virtual void setPalette(const QPalette& palette) { QWidget::setPalette(palette); }
    virtual QRect sliderRect() const;
    virtual void setTickmarks(TickSetting setting);
    TickSetting tickmarks() const { return m_tickmarks; }
    virtual void setTickInterval(int interval);
    int tickInterval() const { return m_tickInterval; }
    void setHorDir(bool add) { m_horDir = add; }
    bool horDir() const { return m_horDir; }
    QRect slideRange() const { return m_slideRange; }
    void setSlideRange(const QRect& range) { m_slideRange = range; }
    QRect entireSliderSize() const { return m_entireSliderSize; }
    void setEntireSliderSize(const QRect& rect) { m_entireSliderSize = rect; }
    void setGlobalOrigin(const QPoint& origin) { m_globalOrigin = origin; }
    QPoint globalOrigin() const { return m_globalOrigin; }
    void setHideCursorOnDrag(bool hide) { m_hideCursorOnDrag = hide; }
    bool hideCursorOnDrag() const { return m_hideCursorOnDrag; }

    void setLineStep(int step) { setSteps(step, pageStep()); }
    void setPageStep(int step) { setSteps(lineStep(), step); }

    virtual int getSlideLength() const;
    virtual int getSlideThickness() const;
    // Pixels the thumb travels over.
    virtual int available() const;
    virtual int tableId() const = 0;
    virtual int getRealPosition() const { return 0; }
    virtual void branchProcessingModeSlider(const QPoint& point) { Q_UNUSED(point); }
    // The user's press mode; 1 (thumb only) here.
    virtual int getSlidermodeMemAPI() const { return kModeThumb; }
    virtual int positionFromValue(int value) const;
    virtual int valueFromPosition(int position) const;
    // The value as the subclass sees it (a flipped fader mirrors it).
    virtual int applyFlipedTransformation(int value, int low, int high) const = 0;

    // The drawing rectangle: entireSliderSize when it has an area, else the
    // widget's extent where entireSliderSize has none.
    void getWidgetRect(QRect& rect) const;
    QRect widgetRect() const {
        QRect rect;
        getWidgetRect(rect);
        return rect;
    }
    // The centre of the widget in global coordinates (from globalOrigin for
    // a hidden slider that has one).
    QPoint globalCenterPos() const;
    // out = point in slide coordinates; false when it lies outside
    // slideRange (and then, unless dragging and when comeNear, the ramp
    // may start towards it).
    bool offsetMousePosition(const QPoint& point, QPoint& out, bool comeNear);

    // Observed state, for owners and tests.
    int thumbPosition() const { return m_thumbPos; }
    int thumbValue() const { return m_thumbValue; }
    SliderState sliderState() const { return m_state; }
    int sliderMode() const { return m_sliderMode; }
    bool fineActive() const { return m_fineActive; }
    double fineValue() const { return m_fineValue; }
    bool rampActive() const { return m_rampActive; }
    QPoint rampTarget() const { return m_rampTarget; }
    int dragStartValue() const { return *m_dragStart; }
    // The single-shot timer of the ramp's ticks.
    QTimer* rampTimer() const { return m_slideTimer; }
    // The last position the slider asked the pointer to move to; (-1, -1)
    // when it asked for none. Also counts the requests.
    QPoint lastPointerRequest() const { return m_pointerRequest; }
    int pointerRequests() const { return m_pointerRequests; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The coordinate along the travel axis.
    int goodPart(const QPoint& point) const { return m_orientation == Qt::Horizontal ? point.x() : point.y(); }

signals:
    void valueChanged(int value);
    void changePos(int pos);
    void sliderPressed();
    void sliderMoved(int value);
    void sliderReleased();
    void alternativeDisplayBegin();
    void alternativeDisplayEnd();

public slots:
    virtual void setValue(int value) { CRangeControl_tollan::setValue(value); }
    void addStep();
    void subtractStep();
    void addLine();
    void subtractLine();
    virtual void slideTimer() {}
    virtual void autoMovingMousemove(QPoint pos) { Q_UNUSED(pos); }

private slots:
    void repeatTimeout();

protected:
    void valueChange() override;
    void rangeChange() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override { QWidget::focusInEvent(event); }
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void initTicks();
    void reallyMoveSlider(int position) { m_thumbPos = position; }
    void moveSlider(int position);
    // Commits a drag (or the fine value) and ends any state.
    void resetState();
    void knobJump(const QPoint& point);
    void knobRelative(const QPoint& point);
    void knobComenear(const QPoint& point);
    // One ramp tick towards rampTarget.
    void moveRamp();
    // (Re)starts the ramp's single-shot timer.
    void startSlideTimer(int milliseconds);
    // Asks the pointer to go to a global position (recorded for tests).
    virtual void movePointer(const QPoint& global);

    // Fine adjustment while dragging with Shift alone.
    void fineAdjust(const QPoint& point);
    void calcPredictionPoint(int& pMax, int& pMin) const;
    bool isHighPrecisionAction(int pMin, int pMax, const QPoint& point) const;
    bool relativeDrag() const { return m_sliderMode == kModeRelative && m_hideCursorOnDrag; }

    std::unique_ptr<int> m_dragStart;
    QTimer* m_repeatTimer = nullptr;
    int m_thumbPos = 0;
    int m_thumbValue = 0;
    int m_grabOffset = 0;
    SliderState m_state = Idle;
    bool m_tracking = true;
    int m_tickOffset = 0;
    TickSetting m_tickmarks = NoMarks;
    int m_tickInterval = 0;
    bool m_horDir = false;
    bool m_fineActive = false;
    int m_fineAnchor = 0;
    QPoint m_lastPoint{-1, -1};
    double m_fineValue = 0.0;
    bool m_shiftRestart = false;
    bool m_fineEndedByKey = false;
    double m_fineStartValue = 0.0;
    QPoint m_fineStartPoint{0, 0};
    QPoint m_shiftPressPoint{-1, -1};
    QRect m_entireSliderSize;
    QPoint m_pressGlobalPos{-1, -1};
    bool m_hideCursorOnDrag = true;
    QPoint m_cursorOffset{0, 0};
    QPoint m_globalOrigin{-1, -1};
    Qt::Orientation m_orientation = Qt::Vertical;
    QPoint m_rampTarget{-1, -1};
    bool m_rampActive = false;
    bool m_rampUp = true;
    QRect m_slideRange;
    int m_sliderMode = kModeThumb;

private:
    void init();
    QTimer* m_slideTimer = nullptr;
    QPoint m_pointerRequest{-1, -1};
    int m_pointerRequests = 0;
};

using CSlider = CSlider_tollan;
