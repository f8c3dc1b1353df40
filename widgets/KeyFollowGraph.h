#pragma once
#include "widgets/ErasePixmap.h"
// The key-follow line of an element page: a straight line that pivots about
// the centre key at mid height and tilts with the sensitivity. It mirrors the
// knob positions of two sliders beside it and reads no parameter itself.
#include <QColor>
#include <QPixmap>
#include <QWidget>

class QPainter;

#ifdef Q_MOC_RUN
class CFollow : public QWidget {
#else
class CFollow_tollan : public QWidget {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(bool isDrawCenterline READ isDrawCenterline WRITE setIsDrawCenterline)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(int centerPosition READ centerPosition WRITE setCenterPosition)

public:
    // Colour of the centre-key marker.
    static inline const QColor kCenterMarkColor{255, 128, 0, 255};

    explicit CFollow_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CFollow_tollan() override;

    virtual void polish() {}
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);

    // The vertical coordinate at x of the line through (x1, y1) and (x2, y2);
    // 0 for a vertical line.
    static float calculationPoint(float x1, float y1, float x2, float y2, float x);

    bool isDrawCenterline() const { return m_isDrawCenterline; }
    void setIsDrawCenterline(bool draw);
    const QColor& lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color);
    int centerPosition() const { return m_centerPosition; }
    void setCenterPosition(int position) { centerNotePos(position); }
    int sensitivity() const { return m_sensitivity; }

public slots:
    void centerNotePos(int position);
    void sensitivityParam(int position);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}

private:
    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    int m_centerPosition = 0;
    int m_sensitivity = 0;
    bool m_isDrawCenterline = true;
    QColor m_lineColor{0, 0, 0, 255};
};

using CFollow = CFollow_tollan;
