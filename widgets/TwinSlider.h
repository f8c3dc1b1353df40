#pragma once
// A pair of parameters forming a range (low and high) edited with two
// handles on one horizontal track. Each handle is a hidden fader bound to
// its own parameter; the twin slider decides which handle an event belongs
// to, forwards it, and draws both handles and the coloured span between
// them (wrapping over the track ends when low lies above high).
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"
#include "widgets/Fader.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>

class QPainter;

// One handle of a twin slider: a fader that never paints or shows itself and
// takes its events from the twin.
#ifdef Q_MOC_RUN
class CSliderChild : public CFader {
#else
class CSliderChild_tollan : public CFader_tollan {
#endif
    Q_OBJECT

public:
    explicit CSliderChild_tollan(QWidget* twin);

    bool hasPriority = false;

    // The twin forwards its events through these.
    using CSlider_tollan::focusOutEvent;
    using CSlider_tollan::keyPressEvent;
    using CSlider_tollan::keyReleaseEvent;
    using CSlider_tollan::mousePressEvent;
    using CSlider_tollan::mouseReleaseEvent;
    using CSlider_tollan::wheelEvent;
    using CFader_tollan::mouseMoveEvent;
    // Puts the thumb where the value belongs after a change of geometry
    // (a hidden widget gets no resize event).
    void refreshThumb() { rangeChange(); }
    // The handle stays hidden when its address binds.
    bool disableAutoHide() const override { return true; }

protected:
    bool event(QEvent* event) override;
};

using CSliderChild = CSliderChild_tollan;

#ifdef Q_MOC_RUN
class CTwinSlider : public QWidget, public TMemProxy_tollan {
#else
class CTwinSlider_tollan : public QWidget, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap sliderImage READ sliderImage WRITE setSliderImage)
    Q_PROPERTY(QPixmap sliderBackImage READ sliderBackImage WRITE setSliderBackImage)
    Q_PROPERTY(QRect moveDomain READ moveDomain WRITE setMoveDomain)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(QRect fillRect READ fillRect WRITE setFillRect)
    Q_PROPERTY(QString lowAddress READ lowAddress WRITE setLowAddress)
    Q_PROPERTY(QString highAddress READ highAddress WRITE setHighAddress)
    Q_PROPERTY(QRect entireSliderSize READ entireSliderSize WRITE setEntireSliderSize)
    Q_PROPERTY(int fillColorAlpha READ fillColorAlpha WRITE setFillColorAlpha)

public:
    enum SLIDER_KIND { LowSlider = 0, HighSlider = 1 };

    explicit CTwinSlider_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    // Leaves the observers, then deletes both handles.
    ~CTwinSlider_tollan() override;

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override { return TMemProxy_tollan::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy_tollan::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy_tollan::numDefaultKind(); }
    virtual void polish() { setErasePixmapDirty(true); }
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);
    // Both handles' addresses when the twin is connected and ready.
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    const QPixmap& sliderImage() const { return m_sliderImage; }
    // Also the handles' thumb image; makes them horizontal.
    void setSliderImage(const QPixmap& image);
    const QPixmap& sliderBackImage() const { return m_sliderBackImage; }
    void setSliderBackImage(const QPixmap& image) { m_sliderBackImage = image; }
    QRect moveDomain() const { return m_moveDomain; }
    // Also the handles' geometry.
    void setMoveDomain(const QRect& domain);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color) { m_fillColor = color; }
    QRect fillRect() const { return m_fillRect; }
    void setFillRect(const QRect& rect) { m_fillRect = rect; }
    QString lowAddress() const { return m_lowAddress; }
    void setLowAddress(const QString& address);
    QString highAddress() const { return m_highAddress; }
    void setHighAddress(const QString& address);
    QRect entireSliderSize() const { return m_entireSliderSize; }
    void setEntireSliderSize(const QRect& rect);
    int fillColorAlpha() const { return m_fillColorAlpha; }
    void setFillColorAlpha(int alpha) { m_fillColorAlpha = alpha; }

    // The track the handles run on, drawn under the span: dark, edged in a
    // grey that stands out at 3:1 on the pages' dark grounds, so a range
    // whose handles touch still shows where it could go.
    static constexpr QColor kTrackColour{16, 18, 22};
    static constexpr QColor kTrackEdgeColour{128, 134, 144};

    CSliderChild_tollan* lowSlider() const { return m_lowSlider; }
    CSliderChild_tollan* highSlider() const { return m_highSlider; }
    // The handle that takes keys, wheel turns and ambiguous presses.
    CSliderChild_tollan* prioritySlider() const;
    // The x of a handle's left edge in the twin's coordinates; 0 for none.
    int getSliderPos(const CSliderChild_tollan* child) const;
    void setPrioritySlider(SLIDER_KIND kind);
    bool pressActive() const { return m_pressActive; }
    bool wheelTargetChosen() const { return m_wheelTargetChosen; }

    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);

public slots:
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override { return TMemProxy_tollan::setNamedAddress(name); }
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    void valueChangeLow();
    void valueChangeHigh();
    void valueChange();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}

    void setBlankCursor(const CSliderChild_tollan* child);
    void unsetBlankCursor(const CSliderChild_tollan* child);

private:
    bool twinReady() const { return memAPI && memAPIReady(); }
    // The rectangle presses and the information display count in.
    bool insideArea(const QPoint& point) const;
    // Which handle's left edge is nearer to x; null when equally near.
    CSliderChild_tollan* nearerHandle(int x) const;
    void givePriority(CSliderChild_tollan* child);

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    QPixmap m_sliderImage;
    QPixmap m_sliderBackImage;
    QRect m_moveDomain;
    QColor m_fillColor{0, 0, 0, 0};
    QRect m_fillRect;
    QString m_lowAddress;
    QString m_highAddress;
    CSliderChild_tollan* m_lowSlider = nullptr;
    CSliderChild_tollan* m_highSlider = nullptr;
    bool m_pressActive = false;
    bool m_wheelTargetChosen = false;
    QRect m_entireSliderSize;
    int m_fillColorAlpha = 0;
};

using CTwinSlider = CTwinSlider_tollan;
