#pragma once
// The key-scaling graph of the element pages: break points of key position
// (horizontal) and offset (vertical). All points share one horizontal scale,
// from the first point's lowest key to the last point's highest, and the key
// position follows the mouse directly while the offset is dragged relatively.
#include "widgets/GraphEditor.h"

#ifdef Q_MOC_RUN
class CScaleGraph : public CGraphEdit_tollan {
#else
class CScaleGraph_tollan : public CGraphEdit_tollan {
#endif
    Q_OBJECT

public:
    explicit CScaleGraph_tollan(QWidget* parent = nullptr, const char* name = nullptr);

    void initGraph();
    void polish() override {
        initGraph();
    }
    int xValueToPixel(const GraphPoint& point, int left, int right) override;
    int pixelToXValue(QPoint pos, const GraphPoint& point, int left, int right) override;
    void calcPoint(GraphPoint& point, QPoint pos) override;
    int findPoint(int h, int v) override;
    int getCrossCursorPixmapIndex() override;
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

public slots:
    void process(const Q_UINT8* data, int kind, Q_UINT32 extra) override;
    void UpdatePoints(PointList& list) override;
    void DrawLines(QPainter& painter, PointList& list) override;

private:
    // The shared horizontal scale: lo of the first point, hi of the last.
    void scale(SINT32& lo, SINT32& hi) const;
};

using CScaleGraph = CScaleGraph_tollan;
