#pragma once
// A small two-part increment/decrement button bound to one parameter: the
// upper (or right) half raises the value by one, the lower (or left) half
// lowers it, holding repeats, and the wheel and the arrow and page keys step
// too. Its picture is one tile of a combined image with three rows (normal,
// increment pressed, decrement pressed) and one column per image category.
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"

#include <QAbstractSlider>
#include <QPixmap>
#include <QPoint>
#include <QTimer>

class QPainter;

#ifdef Q_MOC_RUN
class CSpinButton : public QAbstractSlider, public TMemProxy_tollan {
#else
class CSpinButton_tollan : public QAbstractSlider, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(bool autoRepeat READ autoRepeat WRITE setAutoRepeat)
    Q_PROPERTY(bool loop READ loop WRITE setLoop)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(int nImageCategories MEMBER m_nImageCategories)
    Q_PROPERTY(bool actionAccordingToMemAPI READ actionAccordingToMemAPI WRITE setActionAccordingToMemAPI)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // What the held button does, and what the picture shows.
    enum TOperation { kOpNone = 0, kOpIncrement = 1, kOpDecrement = 2, kOpPageUp = 3, kOpPageDown = 4 };
    static constexpr int kClickMs = 100;
    static constexpr int kFirstRepeatMs = 300;
    static constexpr int kRepeatMs = 100;

    explicit CSpinButton_tollan(QWidget* parent = nullptr);
    // Leaves the observer of its address.
    ~CSpinButton_tollan() override;

    // Value + n; with loop one wrap past an end; the slider clips the rest.
    virtual void stepBy(int n);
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

    const QPixmap& combinedImage() const { return m_combinedImage; }
    void setCombinedImage(const QPixmap& image);
    int tableId() const { return m_tableId; }
    void setTableId(int id) { m_tableId = id; }
    bool autoRepeat() const { return m_autoRepeat; }
    void setAutoRepeat(bool on) { m_autoRepeat = on; }
    bool loop() const { return m_loop; }
    void setLoop(bool on) { m_loop = on; }
    int nImageCategories() const { return m_nImageCategories; }
    int currentImage() const { return m_currentImage; }
    bool actionAccordingToMemAPI() const { return m_actionAccordingToMemAPI; }
    void setActionAccordingToMemAPI(bool on) { m_actionAccordingToMemAPI = on; }
    // The editor's increment/decrement mode 2 or 3 when following it, else
    // the slider's own inverted controls.
    bool invertedControlsMemAPI() const;

    int currentOperation() const { return m_currentOperation; }
    int shownOperation() const { return m_shownOperation; }
    const QTimer& clickTimer() const { return m_clickTimer; }
    const QTimer& repeatTimer() const { return m_repeatTimer; }
    // The combined-image row the shown operation selects.
    int shownRow() const;

    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);

    QSize sizeHint() const override { return QSize(16, 16); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

signals:
    void clicked();
    void valueChanged(const QString& text);
    void editEnd();

public slots:
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override { return TMemProxy_tollan::setNamedAddress(name); }
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    void setCurrentImage(int index);

protected slots:
    virtual void valueChange(int value);
    void clickOperation();
    void repeatOperation();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    bool bound() const { return memAPI && connected && memAPIReady(); }
    // 1 increment, 2 decrement, 0 nothing, for a press or move at point.
    int operationAt(const QPoint& point) const;
    void repaintPicture();

private:
    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    int m_currentOperation = kOpNone;
    int m_shownOperation = kOpNone;
    QPoint m_positionCorrection{-1, -3};
    QTimer m_clickTimer;
    QTimer m_repeatTimer;
    QPixmap m_combinedImage;
    bool m_autoRepeat = true;
    bool m_loop = false;
    int m_tableId = 0;
    int m_nImageCategories = 1;
    int m_currentImage = 0;
    bool m_actionAccordingToMemAPI = true;
};

using CSpinButton = CSpinButton_tollan;
