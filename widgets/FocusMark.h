#pragma once
// The mark round the control that has the keyboard focus in a window, so that
// Tab and a click leave a visible trace. An overlay over the whole window
// draws it; it takes no input. Editor pages, which take the focus only to
// pass keys on, frames holding controls of their own, and the window itself
// get no mark. The frame lies outside the control, so it never covers the
// control's own text; on a side where that would cover another control (they
// stand edge to edge) or leave the window, only a thin line inside the
// control's edge marks it. A control that takes the keys for one part of
// itself (a column of switches) names that part's rectangle in the property
// kFocusAreaProperty; the mark then goes round that part. User-interface
// thread only.
#include <QColor>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

class QPaintEvent;

class CFocusMark_tollan : public QWidget {
public:
    // Over the whole of window, following the focus inside it.
    explicit CFocusMark_tollan(QWidget* window);
    ~CFocusMark_tollan() override;

    // Light, so the frame reads at 3:1 on the dark pages; its dark edge
    // carries it on light panels.
    static constexpr QColor kColour{255, 214, 64};
    // A QRect in the control's own coordinates: the part the keys act on.
    static constexpr char kFocusAreaProperty[] = "tollanFocusArea";
    // The band inside a control's edge where nothing outside has room.
    static constexpr int kThinWidth = 1;

    // The control marked now, or null.
    QWidget* target() const { return m_target.data(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    bool marks(const QWidget* widget) const;
    void follow(QWidget* widget);
    // The target's rectangle, or its focus area's, in the window.
    QRect markedArea() const;
    // Lays the frame out round control (window coordinates).
    void place(const QRect& control);

    QPointer<QWidget> m_target;
    // Window coordinates, laid out by place() for m_placedAt.
    QRect m_placedAt;
    QRegion m_band;
    QRegion m_outline;
};
