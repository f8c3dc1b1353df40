#pragma once
// A compact value control bound to one parameter: it shows one frame of a
// strip per value and is changed by dragging vertically with the pointer
// hidden and held at its centre, so a drag never runs out of screen. Its
// sensitivity follows the size of its range.
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"

#include <QAbstractSlider>
#include <QPixmap>
#include <QPoint>

class QPainter;

#ifdef Q_MOC_RUN
class CPixmapSlider : public QAbstractSlider, public TMemProxy_tollan {
#else
class CPixmapSlider_tollan : public QAbstractSlider, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    explicit CPixmapSlider_tollan(QWidget* parent = nullptr);
    // Leaves the observer of its address.
    ~CPixmapSlider_tollan() override;

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override { return TMemProxy_tollan::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy_tollan::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy_tollan::numDefaultKind(); }
    virtual void polish() {}
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);

    const QPixmap& combinedImage() const { return m_combinedImage; }
    void setCombinedImage(const QPixmap& image);
    int nSubImages() const { return m_nSubImages; }
    void setnSubImages(int count);
    int tableId() const { return m_tableId; }
    void setTableId(int id) { m_tableId = id; }

    // The frame shown for the current value: value - minimum, held inside
    // the strip; -1 when nothing is drawn.
    int currentFrame() const;
    bool isDragging() const { return m_dragging; }
    bool pointerHidden() const { return m_cursorHidden; }
    // Value change per pixel of vertical movement for the current range.
    double dragFactor(bool shift) const;

    QSize sizeHint() const override { return QSize(16, 16); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

signals:
    void valueChanged(const QString& text);

public slots:
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override { return TMemProxy_tollan::setNamedAddress(name); }
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }

protected:
    // Pointer handling in widget coordinates, called by the mouse events.
    virtual void mousePress(const QPoint& point);
    virtual void mouseMove(const QPoint& point, bool shift);
    virtual void mouseRelease();
    // Where the pointer is and moving it, in global coordinates; a test
    // overrides them where the platform cannot move a pointer.
    virtual QPoint pointerPosition() const;
    virtual void setPointerPosition(const QPoint& global);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void sliderChange(SliderChange change) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private slots:
    void valueChange(int value);

private:
    bool ready() const { return memAPI && memAPIReady(); }
    // Moves the pointer to the widget's centre unless it is there, and
    // answers where it is then, in widget coordinates.
    QPoint parkPointer();

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    QPixmap m_combinedImage;
    int m_nSubImages = 0;
    int m_tableId = 0;
    bool m_dragging = false;
    bool m_cursorHidden = false;
    int m_dragStartValue = 0;
    double m_dragOffset = 0.0;
    QPoint m_lastPos;
    QPoint m_pressGlobalPos;
};

using CPixmapSlider = CPixmapSlider_tollan;
