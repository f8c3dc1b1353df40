#pragma once
// The rotary knob of the editor pages: bound to one parameter, drawn as one
// frame of a film strip chosen by the value, turned with the mouse (absolute
// angle, relative angle or linear drag, as the editor's knob preference
// says; finer while Shift is held), the wheel and the arrow and page keys.
// It can show the value's text in a small tip below itself.
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"
#include "widgets/UndoAddressList.h"

#include <QAbstractSlider>
#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

class QPainter;
class CDialTip;

#ifdef Q_MOC_RUN
class CDial : public QAbstractSlider, public TMemProxy_tollan {
#else
class CDial_tollan : public QAbstractSlider, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCenterImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(int disabledImageIndex READ disabledImageIndex WRITE setDisabledImageIndex)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted)
    Q_PROPERTY(bool numberToolTip READ numberToolTip WRITE setNumberToolTip)
    Q_PROPERTY(double minimumDegree READ minimumDegree WRITE setMinimumDegree)
    Q_PROPERTY(double maximumDegree READ maximumDegree WRITE setMaximumDegree)
    Q_PROPERTY(int linearSpeed READ linearSpeed WRITE setLinearSpeed)
    Q_PROPERTY(bool highPrecision READ highPrecision WRITE setHighPrecision)
    Q_PROPERTY(double magnification READ magnification WRITE setMagnification)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString undoNamedAddressList READ undoNamedAddressList WRITE setUndoNamedAddressList)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    enum TKnobMode { kKnobAbsolute = 0, kKnobRelative = 1, kKnobLinear = 2 };

    explicit CDial_tollan(QWidget* parent = nullptr);
    // Deletes its linked notifiers and tip; leaves the observer of its address.
    ~CDial_tollan() override;

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override { return TMemProxy_tollan::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy_tollan::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy_tollan::numDefaultKind(); }
    // Pointer handling in widget coordinates, called by the mouse events.
    virtual void mousePress(const QPoint& point);
    virtual void mouseMove(const QPoint& point);
    virtual void mouseRelease();
    virtual void polish() {}
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    const QPixmap& combinedImage() const { return m_combinedImage; }
    void setCenterImage(const QPixmap& image);
    int nSubImages() const { return m_nSubImages; }
    void setnSubImages(int count);
    int nImageCategories() const { return m_nImageCategories; }
    void setnImageCategories(int count);
    int currentImage() const { return m_currentImage; }
    int disabledImageIndex() const { return m_disabledImageIndex; }
    void setDisabledImageIndex(int index);
    bool inverted() const { return m_inverted; }
    void setInverted(bool inverted);
    bool numberToolTip() const { return !m_numberTip.isNull(); }
    void setNumberToolTip(bool on);
    double minimumDegree() const { return m_minimumDegree; }
    void setMinimumDegree(double degree);
    double maximumDegree() const { return m_maximumDegree; }
    void setMaximumDegree(double degree);
    int linearSpeed() const { return m_linearSpeed; }
    // At least 1: the linear drag divides by it.
    void setLinearSpeed(int speed);
    bool highPrecision() const { return m_highPrecision; }
    void setHighPrecision(bool on) { m_highPrecision = on; }
    double magnification() const { return m_magnification; }
    void setMagnification(double magnification);
    int tableId() const { return m_tableId; }
    void setTableId(int id) { m_tableId = id; }
    QString undoNamedAddressList() const { return m_linked.text(); }
    void setUndoNamedAddressList(const QString& text) { m_linked.setText(text); }
    const TUndoAddressList& linkedParameters() const { return m_linked; }
    CDialTip* numberTip() const { return m_numberTip.data(); }

    // Angles are degrees clockwise from straight up.
    static double degreeModulate(double degree);
    // The sweep from the minimum to the maximum angle.
    double span() const;
    double degreeFromPosition(const QPoint& point) const;
    int valueFromDegree(double degree) const;
    double degreeFromValue(int value) const;
    // The film-strip row for the current value; -1 when there is none.
    int currentIndex() const;
    // Switches the fine mode (Shift held).
    void highPrecisionUpdate(bool on);
    bool precisionActive() const { return m_precisionActive; }
    bool isDragging() const { return m_dragging; }
    bool centreDrag() const { return m_centreDrag; }
    bool pointerHidden() const { return m_pointerHidden; }
    int knobMode() const { return m_knobMode; }
    // The value's display text from the memory; empty when it has none.
    QString displayText(int value) const;

    // Marks the picture for rebuilding.
    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);

signals:
    void memoryAPIValueChange(int value);
    void textualValueChange(const QString& text);

public slots:
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override { return TMemProxy_tollan::setNamedAddress(name); }
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    void setCurrentImage(int id);
    virtual void valueChange(int val);
    virtual void updateDial();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

    void setDragging(bool dragging) { m_dragging = dragging; }
    // Puts a pointer hidden for a linear drag back where it was pressed.
    void restorePointer();
    // The value moved by steps, kept inside the range.
    void stepValue(qint64 steps);

private:
    bool ready() const { return memAPI && memAPIReady(); }
    double gap() const { return (360.0 - span()) / 2.0; }
    // The value of the linear drag after a step of pixels times scale.
    int linearValue(double pixels, double scale);
    // Parks the pointer at the centre for a linear drag.
    void parkPointer();
    // Whether a press lands where the angle says nothing: the knob's middle.
    bool inCentre(const QPoint& point) const;

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    QPixmap m_combinedImage;
    int m_nSubImages = 1;
    int m_nImageCategories = 1;
    int m_currentImage = 0;
    int m_disabledImageIndex = -1;
    bool m_inverted = false;
    double m_minimumDegree = -150.0;
    double m_maximumDegree = 150.0;
    int m_linearSpeed = 1;
    bool m_highPrecision = true;
    double m_magnification = 0.25;
    int m_tableId = 0;
    TUndoAddressList m_linked;
    int m_knobMode = kKnobAbsolute;
    bool m_dragging = false;
    double m_relativeOffset = 0.0;
    double m_lastDegree = 0.0;
    QPoint m_lastPoint{0, 0};
    double m_linearAccumulator = 0.0;
    int m_linearStart = 0;
    bool m_precisionActive = false;
    bool m_precisionChanged = false;
    double m_precisionDegree = 0.0;
    bool m_pointerHidden = false;
    // An absolute turn that started at the centre: it follows the drag's
    // distance, as a linear one, since the angle there jumps.
    bool m_centreDrag = false;
    QPoint m_savedPointer{0, 0};
    QPointer<CDialTip> m_numberTip;
    // Set while the dial follows a value the model corrected.
    bool m_followingModel = false;
};

using CDial = CDial_tollan;

// The yellow tip below a dial that shows the value's text.
class CDialTip : public QLabel {
public:
    // A hidden label on the dial's parent, at the dial's left edge and last
    // pixel row.
    explicit CDialTip(QWidget* dial);
    // Sizes the label to the text, then shows it.
    void setText(const QString& text);
};
