#pragma once
// The mark round the control that has the keyboard focus in a window, so that
// Tab and a click leave a visible trace. An overlay over the whole window
// draws it; it takes no input. Editor pages, which take the focus only to
// pass keys on, frames holding controls of their own, and the window itself
// get no mark. User-interface thread only.
#include <QColor>
#include <QPointer>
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

    // The control marked now, or null.
    QWidget* target() const { return m_target.data(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    bool marks(const QWidget* widget) const;
    void follow(QWidget* widget);

    QPointer<QWidget> m_target;
};
