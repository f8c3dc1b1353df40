#pragma once
// The parameter fader of the editor pages: a slider bound to one parameter,
// drawn from images (a thumb with sub-images over an optional background, or
// a strip with one frame per value) into a cached picture. It can mirror its
// values (maximum at the top or left), give the middle pixel the centre
// value, and use the memory's non-linear fader law where there is one.
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"
#include "widgets/Slider.h"

#include <QColor>
#include <QPixmap>
#include <QRect>

class QPainter;
class QTimer;

#ifdef Q_MOC_RUN
class CFader : public CSlider, public TMemProxy_tollan {
#else
class CFader_tollan : public CSlider_tollan, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QPixmap thumbImage READ thumbImage WRITE setThumbImage)
    Q_PROPERTY(bool flipValues READ flipValues WRITE setFlipValues)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(bool numberToolTip READ numberToolTip WRITE setNumberToolTip)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(QPixmap stripPixmap READ stripPixmap WRITE setStripPixmap)
    Q_PROPERTY(QRect knobSlider READ knobSlider WRITE setKnobSlider)
    Q_PROPERTY(bool stopCenterAbsolutely READ stopCenterAbsolutely WRITE setStopCenterAbsolutely)

public:
    // Range 0..1023, page step 10, value 0, vertical.
    explicit CFader_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    // Leaves the observer of its address.
    ~CFader_tollan() override;

    void connectMemAPI() override;
    void disconnectMemAPI() override { TMemProxy_tollan::disconnectMemAPI(); }
    QString namedAddress() const override { return TMemProxy_tollan::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy_tollan::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy_tollan::numDefaultKind(); }
    virtual void polish();
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    QSize sizeHint() const override;
    QRect sliderRect() const override;
    int applyFlipedTransformation(int value, int low, int high) const override;
    int getSlideLength() const override;
    int getSlideThickness() const override;
    int available() const override;
    int tableId() const override { return m_tableId; }
    int getRealPosition() const override;
    void branchProcessingModeSlider(const QPoint& point) override;
    int getSlidermodeMemAPI() const override;
    int positionFromValue(int value) const override;
    int valueFromPosition(int position) const override;

    int nSubImages() const { return m_nSubImages; }
    const QPixmap& thumbImage() const { return m_thumbImage; }
    bool flipValues() const { return m_flipValues; }
    bool disabledLook() const { return m_disabledLook; }
    QColor focusColor() const { return QColor(); }
    bool numberToolTip() const { return m_numberToolTip; }
    const QPixmap& pixmap() const { return m_pixmap; }
    const QPixmap& stripPixmap() const { return m_stripPixmap; }
    void setStripPixmap(const QPixmap& strip) { m_stripPixmap = strip; }
    QRect knobSlider() const { return m_knobSlider; }
    void setKnobSlider(const QRect& rect) { m_knobSlider = rect; }
    bool stopCenterAbsolutely() const { return m_stopCenterAbsolutely; }
    void setStopCenterAbsolutely(bool on) { m_stopCenterAbsolutely = on; }

    // (maximum + minimum) / 2, an odd positive sum rounded up.
    int getCenterValue() const;
    // The strip frame shown for the current value; -1 without a strip.
    int stripFrame() const;
    // The thumb frame drawn now; -1 when no thumb is drawn.
    int thumbFrame() const;
    // Bound: has a memory and a ready address. Connected: also registered.
    bool isBound() const { return memAPI && memAPIReady(); }
    bool isConnectedToMemory() const { return isBound() && connected; }
    // The display text of the value: the memory's text when bound, else
    // the number.
    QString displayText(int value) const;
    // The single-shot timer that sends the text after a blocked change.
    QTimer* textTimer() const { return m_textTimer; }

    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);

signals:
    void textualValueChange(const QString& text);

public slots:
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override { return TMemProxy_tollan::setNamedAddress(name); }
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    void setThumbImage(const QPixmap& image) { m_thumbImage = image; }
    void setFlipValues(bool flip) { m_flipValues = flip; }
    void setTableId(int value) { m_tableId = value; }
    void setFocusColor(const QColor&) {}
    void setNumberToolTip(bool value) { m_numberToolTip = value; }
    void setnSubImages(int value) { m_nSubImages = value & 31; }
    void useDisabledImage(bool use);
    void slideTimer() override;
    void autoMovingMousemove(QPoint pos) override;
    void emit_textualValueChange();
    void acceptNum(double value);
    void setPixmap(const QPixmap& pixmap);

protected:
    void valueChange() override;
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void changeEvent(QEvent* event) override;

    // Whether point (widget coordinates, offset applied) lies in the
    // drawing rectangle for the information display.
    bool insideInformationArea(const QPoint& point) const;

private:
    // The thumb's shape at the origin.
    QSize thumbShape() const;

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    int m_nSubImages = 1;
    bool m_flipValues = false;
    bool m_disabledLook = false;
    bool m_numberToolTip = false;
    int m_tableId = 5;
    QPixmap m_thumbImage;
    QPixmap m_pixmap;
    QPixmap m_stripPixmap;
    QRect m_knobSlider;
    bool m_stopCenterAbsolutely = false;
    QTimer* m_textTimer = nullptr;
};

using CFader = CFader_tollan;
