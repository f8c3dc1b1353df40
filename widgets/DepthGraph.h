#pragma once
#include "widgets/ErasePixmap.h"
// The response line of a controller-set depth (0 .. 127, 64 no effect): a
// straight line through a base point, tilted by the depth and held at the top
// or bottom edge where it leaves the graph. Type 0 pivots about the middle
// and is mirrored to the left; other types start at the left edge.
#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

class QPainter;

#ifdef Q_MOC_RUN
class CDepth : public QWidget {
#else
class CDepth_tollan : public QWidget {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)

public:
    explicit CDepth_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CDepth_tollan() override;

    virtual void polish() {}
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);

    // The pivot: the middle for type 0, the left edge at mid height else.
    QPointF getBasePoint() const;
    // The line's point at the right edge for a base point.
    QPointF getRightEndIntersection(const QPointF& base) const;
    // The x at which the line through (x1, y1) and (x2, y2) reaches y = v;
    // 0 for a horizontal line.
    static float calculationPointX(float x1, float y1, float x2, float y2, float v);

    const QColor& lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color);
    int depth() const { return m_depth; }
    int graphType() const { return m_graphType; }

public slots:
    // Values outside 0 .. 127 are ignored.
    void setDepthParam(int depth);
    void setGraphType(int type);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}

private:
    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    int m_depth = 0;
    QColor m_lineColor{0, 0, 0, 255};
    int m_graphType = 0;
};

using CDepth = CDepth_tollan;
