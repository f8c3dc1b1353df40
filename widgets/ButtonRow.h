#pragma once
// A row (or column) of on/off buttons drawn from one combined image. Bound,
// button i shows and sets the on/off parameter of address i (0 off, anything
// else on; it writes 1 and 0); unbound, it keeps the states itself and says
// so with onOffChanged(). A click toggles a button; dragging across the row
// gives every button passed the state the click produced. With the keyboard
// focus, the arrow keys choose the current button and Space or Enter toggles
// it; the focus mark goes round the current button.
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>

class CSimpleNotifier_tollan;
class QPainter;

#ifdef Q_MOC_RUN
class CPluralButtons : public QWidget, public TMemProxy_tollan {
#else
class CPluralButtons_tollan : public QWidget, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(QString undoNamedAddressList READ undoNamedAddressList WRITE setUndoNamedAddressList)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap buttonImage READ buttonImage WRITE setButtonImage)
    Q_PROPERTY(int buttonCount READ buttonCount WRITE setButtonCount)
    Q_PROPERTY(int subImages READ subImages WRITE setSubImages)
    Q_PROPERTY(QPoint startButtonPoint READ startButtonPoint WRITE setStartButtonPoint)
    Q_PROPERTY(int buttonInterval READ buttonInterval WRITE setButtonInterval)
    Q_PROPERTY(bool vertical READ vertical WRITE setVertical)

public:
    explicit CPluralButtons_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    // Leaves the observers and deletes every notifier.
    ~CPluralButtons_tollan() override;

    QString namedAddress() const override { return TMemProxy_tollan::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy_tollan::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy_tollan::numDefaultKind(); }
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    virtual void polish();
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);

    const QPixmap& buttonImage() const { return m_buttonImage; }
    void setButtonImage(const QPixmap& image) { m_buttonImage = image; }
    int buttonCount() const { return m_buttonCount; }
    void setButtonCount(int count) { m_buttonCount = std::max(0, count); }
    int subImages() const { return m_subImages; }
    void setSubImages(int count) { m_subImages = count; }
    QPoint startButtonPoint() const { return m_startButtonPoint; }
    void setStartButtonPoint(const QPoint& point) { m_startButtonPoint = point; }
    int buttonInterval() const { return m_buttonInterval; }
    // Sets the interval and lays the buttons out; the form calls it last.
    void setButtonInterval(int interval);
    bool vertical() const { return m_vertical; }
    // A row already laid out is laid out again the new way.
    void setVertical(bool vertical);
    QString undoNamedAddressList() const { return m_undoNamedAddressList; }

    // Sets one button; indexes outside the row are ignored.
    void setOn(bool on, int index);
    void setAllButtonOn(bool on);
    // Stores a changed state; unbound, reports it.
    void setBoolArrayValue(int index, bool on);
    // Paints the drag's state on a button and on any it skipped.
    void setOnOffFlag(int index);
    // The sub-image row of a button: -1 without image or sub-images.
    int imageIndex(int index) const;
    // Bound: writes every button's state (1 or 0).
    void setValue();
    // Shows or hides the information of the button under a point.
    void infoState(const QPoint& point);

    bool isBound() const { return memAPI && memAPIReady(); }
    const QList<bool>& onOffStates() const { return m_onOffStates; }
    const QList<QRect>& buttonRects() const { return m_buttonRects; }
    int onImageIndex() const { return m_onImageIndex; }
    int offImageIndex() const { return m_offImageIndex; }
    int currentIndex() const { return m_currentIndex; }
    // The button the keys act on; indexes outside the row are ignored.
    void setCurrentIndex(int index);
    const QList<CSimpleNotifier_tollan*>& notifiers() const { return m_notifiers; }

signals:
    void onOffChanged();

public slots:
    HRESULT setNamedAddress(const QString& list) override;
    void setUndoNamedAddressList(const QString& list);
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void valueChange();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Tells the focus mark where the current button is while the row has the focus.
    void showFocusArea();
    // The button whose rectangle holds the point; -1 for none.
    int buttonAt(const QPoint& point) const;
    // Buttons that have both a state and a notifier.
    qsizetype boundButtons() const;
    void markDirty();
    void deleteNotifiers();

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    QPixmap m_buttonImage;
    int m_buttonCount = 0;
    int m_buttonInterval = 0;
    int m_subImages = 0;
    QPoint m_startButtonPoint{0, 0};
    int m_onImageIndex = 0;
    int m_offImageIndex = 0;
    QPoint m_pressPoint{-1, -1};
    bool m_dragValue = false;
    int m_lastIndex = 0;
    bool m_vertical = true;
    QString m_undoNamedAddressList;
    QList<QRect> m_buttonRects;
    QList<bool> m_onOffStates;
    QList<QPointer<CSimpleNotifier_tollan>> m_undoNotifiers;
    QList<CSimpleNotifier_tollan*> m_notifiers;
    int m_dragging = 0;
    QPoint m_infoPoint{-1, -1};
    int m_currentIndex = -1;
    // The observer keys this widget registered under, left again as they are.
    QList<UINT32> m_registeredKeys;
};

using CPluralButtons = CPluralButtons_tollan;
