#pragma once
// One choice of a parameter: the radio buttons of a page share an address,
// each stands for its own value, and the one whose value the parameter holds
// is checked. Its picture comes from three pixmaps (off, held, on) or from
// one image whose rows are the states.
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"

#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QRect>

class QPainter;
class QTimer;

#ifdef Q_MOC_RUN
class CRadioButton : public QRadioButton, public TMemProxy_tollan {
#else
class CRadioButton_tollan : public QRadioButton, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QPixmap offState READ offState WRITE setOffState)
    Q_PROPERTY(QPixmap trackingState READ trackingState WRITE setTrackingState)
    Q_PROPERTY(QPixmap onState READ onState WRITE setOnState)
    Q_PROPERTY(int onValue READ onValue WRITE setOnValue)
    Q_PROPERTY(int clickDelay READ clickDelay WRITE setClickDelay)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(RadioOnOffStateTrigger onTrigger READ onTrigger WRITE setOnTrigger)
    Q_PROPERTY(QRect radioDrawWidgetRect READ radioDrawWidgetRect WRITE setRadioDrawWidgetRect)

public:
    enum RadioOnOffStateTrigger { buttonRelease = 0, buttonPush = 1 };
    Q_ENUM(RadioOnOffStateTrigger)

    // Called with the painter after the button has drawn itself.
    using TPostDrawHook = void (*)(QPainter*);

    explicit CRadioButton_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    // Leaves the observer of its address, so no change reaches a dead button.
    ~CRadioButton_tollan() override;

    void connectMemAPI() override;
    QString namedAddress() const override { return TMemProxy_tollan::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy_tollan::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy_tollan::numDefaultKind(); }
    virtual void polish();
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    const QPixmap& offState() const { return m_offState; }
    const QPixmap& trackingState() const { return m_trackingState; }
    const QPixmap& onState() const { return m_onState; }
    int onValue() const { return m_onValue; }
    int clickDelay() const { return m_clickDelay; }
    const QPixmap& combinedImage() const { return m_combinedImage; }
    int nSubImages() const { return m_nSubImages; }
    Qt::Alignment alignment() const { return m_alignment; }
    RadioOnOffStateTrigger onTrigger() const { return m_onTrigger; }
    QRect radioDrawWidgetRect() const { return m_radioDrawWidgetRect; }
    void setRadioDrawWidgetRect(const QRect& rect) { m_radioDrawWidgetRect = rect; }
    void setPostDrawHook(TPostDrawHook hook) { m_postDraw = hook; }

    // Draws the picture of the current state.
    void drawButton(QPainter& painter);
    // Marks the picture for rebuilding.
    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);
    // Whether pos lies in the draw rectangle (anywhere when it is empty).
    bool isContains(const QPoint& pos) const;
    // Held by the mouse or within the click delay.
    bool isPressed() const { return m_pressed; }
    bool clickDelayRunning() const { return !m_clickTimer.isNull(); }

signals:
    void valueChanged(int value);

public slots:
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override { return TMemProxy_tollan::setNamedAddress(name); }
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    void setOffState(const QPixmap& pixmap);
    void setTrackingState(const QPixmap& pixmap) { m_trackingState = pixmap; }
    void setOnState(const QPixmap& pixmap) { m_onState = pixmap; }
    void setOnValue(int value) { m_onValue = value; }
    void setClickDelay(int milliseconds) { m_clickDelay = milliseconds; }
    void setCombinedImage(const QPixmap& image);
    void setnSubImages(int count) { m_nSubImages = count; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    void handleStateChanged(int unused);
    void setOnTrigger(RadioOnOffStateTrigger trigger) { m_onTrigger = trigger; }
    void valueChange(bool on);

protected slots:
    void clickDelayDone();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool ready() const { return memAPI && memAPIReady(); }
    int readParameter() const;
    void writeOnValue();
    // Unchecks even the checked button of an exclusive group.
    void forceChecked(bool checked);
    // There is a picture for the held state to keep showing after a click.
    bool hasTrackingPicture() const;
    void markAndUpdate();

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    TPostDrawHook m_postDraw = nullptr;
    QPixmap m_offState;
    QPixmap m_trackingState;
    QPixmap m_onState;
    QPixmap m_combinedImage;
    int m_nSubImages = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_onValue = 0;
    bool m_pressed = false;
    QPointer<QTimer> m_clickTimer;
    int m_clickDelay = 100;
    RadioOnOffStateTrigger m_onTrigger = buttonRelease;
    bool m_pointerInside = false;
    QRect m_radioDrawWidgetRect;
};

using CRadioButton = CRadioButton_tollan;
