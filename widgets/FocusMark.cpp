/*
 * Draws a coloured frame around the focused control from a child widget laid over the whole
 * window. A focus change passes through marks(), which decides whether the control gets a mark,
 * then follow(), which moves the event filter to it. Layout is lazy: events only void m_placedAt,
 * and paintEvent() calls place() when markedArea() no longer matches it. The regions are in window
 * coordinates, which are also the overlay's own, because it is kept on the window's rect.
 */
#include "widgets/FocusMark.h"

#include "widgets/BoundWidgetSupport.h"
#include "widgets/MarkFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariant>

#include <algorithm>

CFocusMark_tollan::CFocusMark_tollan(QWidget* window)
    : QWidget(window)
{
    // The overlay lies on top of the controls, so without this it would take their clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // The window's own Resize has to reach eventFilter(), or the overlay would keep its old size.
    if (window)
        window->installEventFilter(this);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &CFocusMark_tollan::focusChanged);
}

CFocusMark_tollan::~CFocusMark_tollan()
{
    // Focus can still move while the QWidget base is being torn down, when m_target and the
    // regions are already gone.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        disconnect(app, &QApplication::focusChanged, this, &CFocusMark_tollan::focusChanged);
}

bool CFocusMark_tollan::marks(const QWidget* widget) const
{
    QWidget* window = parentWidget();
    if (!widget || !window || widget == window || widget == this || !window->isAncestorOf(widget))
        return false;
    if (widget->property(NS_Widgets_tollan::kEditorPageProperty).toBool())
        return false;
    // StrongFocus and WheelFocus contain these bits too, so this turns away controls that take the
    // focus from code only.
    if ((widget->focusPolicy() & (Qt::TabFocus | Qt::ClickFocus)) == 0)
        return false;
    // A frame that holds controls of its own (a page's stack, a panel) is no
    // control: the focus rests there only on its way to one of them.
    const QList<QWidget*> inside = widget->findChildren<QWidget*>();
    // The search covers all depths. Child windows such as popups do not count against the control.
    return std::none_of(inside.cbegin(), inside.cend(), [](const QWidget* child) {
        return child->focusPolicy() != Qt::NoFocus && !child->isWindow();
    });
}

void CFocusMark_tollan::follow(QWidget* widget)
{
    // This cannot drop the filter the constructor put on the window, because marks() refuses the
    // window as a target.
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = widget;
    m_band = QRegion();
    m_outline = QRegion();
    m_placedAt = QRect();
    if (!m_target) {
        hide();
        return;
    }
    m_target->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    // Siblings created since the last change would otherwise lie above the mark.
    raise();
    show();
    update();
}

void CFocusMark_tollan::focusChanged(QWidget*, QWidget* now)
{
    // A null now, as when the application loses the focus, hides the mark.
    follow(marks(now) ? now : nullptr);
}

bool CFocusMark_tollan::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::DynamicPropertyChange:
        // Both the window and the target are watched, but only the window decides the overlay's
        // size.
        if (watched == parentWidget())
            setGeometry(parentWidget()->rect());
        // Laid out again at the next paint.
        m_placedAt = QRect();
        update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QRect CFocusMark_tollan::markedArea() const
{
    QWidget* target = m_target.data();
    QWidget* window = parentWidget();
    if (!target || !window)
        return {};
    QRect area = target->rect();
    const QVariant part = target->property(kFocusAreaProperty);
    // An unset property leaves the whole control marked. A part of 20 x 40 in a control of 100 x
    // 20 is clipped to 20 x 20.
    if (part.canConvert<QRect>() && part.toRect().isValid())
        area &= part.toRect();
    return {target->mapTo(window, area.topLeft()), area.size()};
}

void CFocusMark_tollan::place(const QRect& control)
{
    m_placedAt = control;
    m_band = QRegion();
    m_outline = QRegion();
    QWidget* window = parentWidget();
    QWidget* target = m_target.data();
    if (!window || !target || control.isEmpty())
        return;
    // The band plus one pixel of dark edge: a band of 2 would need 3 free pixels.
    constexpr int kOutside = NS_Widgets_tollan::kMarkFrameWidth + 1;
    const QRect reach = control.adjusted(-kOutside, -kOutside, kOutside, kOutside);
    // What a frame outside would cover: the other controls and texts around,
    // not the backgrounds the control stands on nor the frames that hold
    // controls (their own controls count, one by one).
    QRegion others;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget == this || widget == target || widget->isWindow() || !widget->isVisible())
            continue;
        if (widget->isAncestorOf(target) || target->isAncestorOf(widget))
            continue;
        const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        // A widget that encloses the whole reach is a background, even when it is a sibling of the
        // target.
        if (!rect.intersects(reach) || rect.contains(reach))
            continue;
        const QObjectList& inside = widget->children();
        if (std::any_of(inside.cbegin(), inside.cend(), [](const QObject* child) {
                return child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible();
            }))
            continue;
        others += rect;
    }
    const auto freeOutside = [&](const QRect& strip) {
        return window->rect().contains(strip) && !others.intersects(strip);
    };
    const bool top = freeOutside({control.left(), control.top() - kOutside, control.width(), kOutside});
    // QRect::bottom() is the last row inside, so the strip starts one below it.
    const bool bottom = freeOutside({control.left(), control.bottom() + 1, control.width(), kOutside});
    const bool left = freeOutside({control.left() - kOutside, control.top(), kOutside, control.height()});
    const bool right = freeOutside({control.right() + 1, control.top(), kOutside, control.height()});

    // Outside on the free sides: the band beside the control, the dark edge beyond it.
    const QRect outer = control.adjusted(left ? -kOutside : 0, top ? -kOutside : 0, right ? kOutside : 0,
                                         bottom ? kOutside : 0);
    const QRect inner = outer.adjusted(left ? 1 : 0, top ? 1 : 0, right ? -1 : 0, bottom ? -1 : 0);
    m_outline = QRegion(outer) - QRegion(inner);
    m_band = QRegion(inner) - QRegion(control);
    // A corner that reaches another control stays empty.
    const QRegion corners = (m_outline + m_band) & others;
    m_outline -= corners;
    m_band -= corners;
    // Inside the edge, thin, where the outside has no room.
    constexpr int kThin = kThinWidth;
    if (!top)
        m_band += QRect(control.left(), control.top(), control.width(), kThin);
    if (!bottom)
        m_band += QRect(control.left(), control.bottom() - kThin + 1, control.width(), kThin);
    if (!left)
        m_band += QRect(control.left(), control.top(), kThin, control.height());
    if (!right)
        m_band += QRect(control.right() - kThin + 1, control.top(), kThin, control.height());
}

void CFocusMark_tollan::paintEvent(QPaintEvent*)
{
    QWidget* target = m_target.data();
    // m_target turns null by itself when the control is deleted.
    if (!target || !target->isVisible() || !parentWidget())
        return;
    // Where the control stands now: a parent that moved carries it along.
    const QRect control = markedArea();
    if (control != m_placedAt)
        place(control);
    QPainter painter(this);
    for (const QRect& piece : m_outline)
        painter.fillRect(piece, NS_Widgets_tollan::kMarkFrameOutline);
    for (const QRect& piece : m_band)
        painter.fillRect(piece, kColour);
}
