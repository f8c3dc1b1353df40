#pragma once
#include "widgets/ErasePixmap.h"
// The velocity-sensitivity curve of a part: the result (bottom row zero, top
// row full) over the note velocity (left lowest), for a depth and an offset
// (64 neutral) taken from two sliders. It reads no parameter itself.
#include <QColor>
#include <QPixmap>
#include <QWidget>

class QPainter;

#ifdef Q_MOC_RUN
class CVelocitySense : public QWidget {
#else
class CVelocitySense_tollan : public QWidget {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)

public:
    // Colour of the offset marker line.
    static inline const QColor kOffsetMarkColor{255, 128, 0, 255};

    explicit CVelocitySense_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CVelocitySense_tollan() override;

    virtual void polish() { updateErasePixmap(); }
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);

    const QColor& lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color);
    int depth() const { return m_depth; }
    int offset() const { return m_offset; }
    int offsetLinePos() const { return m_offsetLinePos; }

public slots:
    void depthValue(int depth);
    void offsetValue(int offset);
    // Only stored: the marker moves with the next redraw.
    void offsetDrawLinePos(int position);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}

private:
    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    QColor m_lineColor{0, 0, 0, 255};
    int m_depth = 0;
    int m_offset = 0;
    int m_offsetLinePos = 0;
};

using CVelocitySense = CVelocitySense_tollan;
