#pragma once
// The base of the editable break-point graphs: a line drawing through a list
// of points whose horizontal and vertical positions can each be bound to one
// parameter. The user drags the points' handles; every drag step writes the
// bound parameters at once and reads back what the model kept. A subclass
// builds the points from the notifier list, places them (UpdatePoints) and
// draws the lines (DrawLines).
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"

#include <QColor>
#include <QCursor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class CSimpleNotifier_tollan;
class QPainter;

namespace NS_Widgets_tollan {
// Handle sizes and the colour of an ordinary handle's centre, shared by every
// graph of the library.
inline constexpr int kGraphHandleSize = 6;
inline constexpr int kGraphHandleInnerSize = 4;
inline constexpr QRgb kGraphHandleInnerColor = 0xFF000000;
} // namespace NS_Widgets_tollan

#ifdef Q_MOC_RUN
class CGraphEdit : public QWidget, public TMemProxy_tollan {
#else
class CGraphEdit_tollan : public QWidget, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool isAntialiasing MEMBER isAntialiasing)
    Q_PROPERTY(bool isShowHideHandle READ getIsShowHideHandle WRITE setIsShowHideHandle)
    Q_PROPERTY(QColor handleColor MEMBER handleColor)
    Q_PROPERTY(QColor lineColor READ getLineColor WRITE setLineColor)
    Q_PROPERTY(QColor textColor MEMBER textColor)
    Q_PROPERTY(QPixmap backgroundPixmap READ getBackgroundPixmap WRITE setBackgroundPixmap)
    Q_PROPERTY(QPixmap lrCursorPixmap READ getLrCursorPixmap WRITE setLrCursorPixmap)
    Q_PROPERTY(QPixmap upDownCursorPixmap READ getUpDownCursorPixmap WRITE setUpDownCursorPixmap)
    Q_PROPERTY(QPixmap crossCursorPixmap READ getCrossCursorPixmap WRITE setCrossCursorPixmap)
    Q_PROPERTY(int lrCursorPixmapCount MEMBER lrCursorPixmapCount)
    Q_PROPERTY(int upDownCursorPixmapCount MEMBER upDownCursorPixmapCount)
    Q_PROPERTY(int crossCursorPixmapCount MEMBER crossCursorPixmapCount)
    Q_PROPERTY(bool showHideHandle READ getShowHideHandle WRITE setShowHideHandle)
    Q_PROPERTY(QRect graphRect MEMBER graphRect)

public:
    // One break point. A null proxy means the point has no parameter on that
    // axis; an empty range (min = max) means it cannot move on that axis.
    struct GraphPoint {
        GraphPoint() = default;
        GraphPoint(const QString& xName, const QString& yName, SINT32 xKind, SINT32 yKind)
            : xName(xName), yName(yName), xKind(xKind), yKind(yKind) {}
        GraphPoint(SINT32 tag, SINT32 xMin, SINT32 xMax, SINT32 yMin, SINT32 yMax, SINT32 xValue,
                   SINT32 yValue)
            : tag(tag), xMin(xMin), xMax(xMax), yMin(yMin), yMax(yMax), xValue(xValue), yValue(yValue) {}

        QString xName;
        QString yName;
        SINT32 xKind = 0;
        SINT32 yKind = 0;
        CSimpleNotifier_tollan* xProxy = nullptr;
        CSimpleNotifier_tollan* yProxy = nullptr;
        SINT32 tag = 0;
        SINT32 xMin = 0, xMax = 0;
        SINT32 yMin = 0, yMax = 0;
        SINT32 px = 0, py = 0;
        SINT32 xValue = 0, yValue = 0;
        SINT32 xDirection = 1;
    };
    using PointList = std::vector<GraphPoint>;

    // Values fixed; kUpDown is tested first, so a point fixed on both axes
    // reports it.
    enum DragModes : int { kCross = 1, kLeftRight = 2, kUpDown = 3 };

    explicit CGraphEdit_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    // Empties the point list with its observers unregistered; the notifiers
    // are children and go with the widget.
    ~CGraphEdit_tollan() override;

    // ---- Binding --------------------------------------------------------------
    void connectMemAPI() override;
    QString namedAddress() const override {
        return TMemProxy_tollan::namedAddress();
    }
    bool isUndoEnable() const override {
        return TMemProxy_tollan::isUndoEnable();
    }
    int numDefaultKind() const override {
        return TMemProxy_tollan::numDefaultKind();
    }
    void registerObservers();
    void unregisterObservers();
    // Refreshes every point from its parameters, then checkHandleValue().
    void getValues();
    bool isEditable() const;

    // ---- Points ---------------------------------------------------------------
    void AddPoint(const GraphPoint& point) {
        points.push_back(point);
    }
    void ClearPoints();
    const PointList& pointList() const {
        return points;
    }
    PointList& pointList() {
        return points;
    }
    const QList<CSimpleNotifier_tollan*>& notifierList() const {
        return notifiers;
    }
    const QStringList& addressList() const {
        return addresses;
    }

    // ---- Overridable operations -------------------------------------------------
    virtual void UpdatePoints(PointList& list);
    virtual void DrawLines(QPainter&, PointList&) {}
    virtual void polish() {
        setErasePixmapDirty(true);
    }
    virtual QPixmap erasePixmap() const {
        return m_erasePixmap;
    }
    virtual bool erasePixmapDirty() const {
        return m_erasePixmapDirty;
    }
    virtual void setErasePixmapDirty(bool dirty) {
        m_erasePixmapDirty = dirty;
    }
    virtual void repaintScreenPrimitive(QPainter& painter);
    virtual void checkHandleValue() {}
    virtual void calcPoint(GraphPoint& point, QPoint pos);
    virtual int findPoint(int h, int v);
    virtual int getCrossCursorPixmapIndex();
    virtual int xValueToPixel(const GraphPoint& point, int left, int right);
    virtual int pixelToXValue(QPoint pos, const GraphPoint& point, int left, int right);
    virtual DragModes GetAllowedDragModes(GraphPoint& point, int, int);

    // ---- Drawing ------------------------------------------------------------------
    void updateErasePixmap() {
        setErasePixmapDirty(true);
    }
    void flushErasePixmap(bool force);
    int graphWidth() const;
    int graphHeight() const;

    // ---- Drag -----------------------------------------------------------------------
    static int goodPart(const QPoint& point, bool horizontal) {
        return horizontal ? point.x() : point.y();
    }
    static void setGoodPart(QPoint& point, int value, bool horizontal) {
        if (horizontal)
            point.setX(value);
        else
            point.setY(value);
    }
    void movePointOffset(GraphPoint& point, QPoint pos, bool horizontal);

    // ---- Cursors ----------------------------------------------------------------------
    void mouseCursorKind();
    void setMouseStatus(const QPixmap& strip, int count, DragModes mode);
    int getCursorPixmapIndex(DragModes mode);
    int getLRCursorPixmapIndex();
    int getUpDownCursorPixmapIndex();
    void setMouseCursor() {
        QWidget::setCursor(Qt::ArrowCursor);
    }
    const QCursor& currentCursor() const {
        return m_cursor;
    }
    // The frame last cut from a strip (-1 before any).
    int cursorFrame() const {
        return m_cursorFrame;
    }

    // ---- Handles and colours --------------------------------------------------------------
    void setLineColor(const QColor& colour);
    QColor getLineColor() const {
        return lineColor;
    }
    void setShowHideHandle(bool show);
    bool getShowHideHandle() const {
        return showHideHandle;
    }
    void setIsShowHideHandle(bool on);
    bool getIsShowHideHandle() const {
        return isShowHideHandle;
    }
    void setSpotlight(int index);
    int spotlight() const {
        return spotlightIndex;
    }
    int dragPoint() const {
        return dragIndex;
    }
    int hoverPoint() const {
        return hoverIndex;
    }
    bool isDragging() const {
        return dragging;
    }
    QPoint overshootPoint() const {
        return overshoot;
    }
    int connectionId() const {
        return m_connectionId;
    }

    QPixmap getBackgroundPixmap() const {
        return backgroundPixmap;
    }
    void setBackgroundPixmap(const QPixmap& p) {
        backgroundPixmap = p;
    }
    QPixmap getLrCursorPixmap() const {
        return lrCursorPixmap;
    }
    void setLrCursorPixmap(const QPixmap& p) {
        lrCursorPixmap = p;
    }
    QPixmap getUpDownCursorPixmap() const {
        return upDownCursorPixmap;
    }
    void setUpDownCursorPixmap(const QPixmap& p) {
        upDownCursorPixmap = p;
    }
    QPixmap getCrossCursorPixmap() const {
        return crossCursorPixmap;
    }
    void setCrossCursorPixmap(const QPixmap& p) {
        crossCursorPixmap = p;
    }

    // Qt-designer style fields the pages set through properties.
    bool isAntialiasing = false;
    QColor handleColor{Qt::black};
    QColor textColor{Qt::black};
    QPixmap backgroundPixmap;
    QPixmap lrCursorPixmap, upDownCursorPixmap, crossCursorPixmap;
    int lrCursorPixmapCount = 0;
    int upDownCursorPixmapCount = 0;
    int crossCursorPixmapCount = 0;
    QRect graphRect;

public slots:
    void process(const Q_UINT8* data, int kind, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& list) override;
    void reloadMemoryAPIValues() {}
    void setUndoEnable(bool enable) override {
        TMemProxy_tollan::setUndoEnable(enable);
    }
    void setNumDefaultKind(int kind) override {
        TMemProxy_tollan::setNumDefaultKind(kind);
    }
    void applyConnection(int id) override;
    void memapiChangeEvent(int);
    virtual void createValueText(const GraphPoint& point, QString& text);
    virtual void drawHandle(QPainter& painter);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool validDragIndex() const {
        return dragIndex >= 0 && dragIndex < static_cast<int>(points.size());
    }
    bool bound() const {
        return memAPI != nullptr;
    }
    bool boundAndReady() const {
        return memAPI && memAPIReady();
    }
    // The display text of a value of the notifier's parameter.
    QString displayText(CSimpleNotifier_tollan* proxy, SINT32 kind, SINT32 value) const;
    // Writes the default (kind 1) or a copy record (kind 3) of one proxy.
    void resetProxy(CSimpleNotifier_tollan* proxy);
    void copyProxy(CSimpleNotifier_tollan* proxy, QDataStream* stream);
    // Rectangle of the value label of a point whose text is text.
    QRect labelRect(const GraphPoint& point, const QString& text, const QPainter& painter) const;
    // Places a label rectangle: subclasses may move it.
    virtual void placeLabel(QRect& rect, const GraphPoint& point) const;

    PointList points;
    QColor lineColor{Qt::black};
    QPoint overshoot;
    QPoint pressPoint;
    bool showHideHandle = false;
    bool isShowHideHandle = false;
    QList<CSimpleNotifier_tollan*> notifiers;
    QStringList addresses;
    SINT32 dragIndex = -1;
    SINT32 hoverIndex = -1;
    SINT32 spotlightIndex = -1;
    QPoint lastMousePos;
    bool dragging = false;

private:
    void handleMove(const QPoint& pos);
    void applyCursor() {
        QWidget::setCursor(m_cursor);
    }
    static UINT32 observerKey(const CSimpleNotifier_tollan& proxy);

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    QCursor m_cursor{Qt::ArrowCursor};
    int m_cursorFrame = -1;
    SINT32 m_connectionId = -1;
};

using CGraphEdit = CGraphEdit_tollan;
