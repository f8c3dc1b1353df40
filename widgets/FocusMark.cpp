#include "widgets/FocusMark.h"

#include "widgets/BoundWidgetSupport.h"
#include "widgets/MarkFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

CFocusMark_tollan::CFocusMark_tollan(QWidget* window)
    : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    if (window)
        window->installEventFilter(this);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &CFocusMark_tollan::focusChanged);
}

CFocusMark_tollan::~CFocusMark_tollan()
{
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
    if ((widget->focusPolicy() & (Qt::TabFocus | Qt::ClickFocus)) == 0)
        return false;
    // A frame that holds controls of its own (a page's stack, a panel) is no
    // control: the focus rests there only on its way to one of them.
    const QList<QWidget*> inside = widget->findChildren<QWidget*>();
    return std::none_of(inside.cbegin(), inside.cend(), [](const QWidget* child) {
        return child->focusPolicy() != Qt::NoFocus && !child->isWindow();
    });
}

void CFocusMark_tollan::follow(QWidget* widget)
{
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = widget;
    if (!m_target) {
        hide();
        return;
    }
    m_target->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    raise();
    show();
    update();
}

void CFocusMark_tollan::focusChanged(QWidget*, QWidget* now)
{
    follow(marks(now) ? now : nullptr);
}

bool CFocusMark_tollan::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == parentWidget())
            setGeometry(parentWidget()->rect());
        update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CFocusMark_tollan::paintEvent(QPaintEvent*)
{
    QWidget* target = m_target.data();
    if (!target || !target->isVisible() || !parentWidget())
        return;
    QPainter painter(this);
    // Inside the control's own rectangle: controls stand edge to edge (the
    // tree's page buttons), and a frame outside one would cut its neighbour's text.
    constexpr int kInset = NS_Widgets_tollan::kMarkFrameWidth + 1;
    const QRect control(target->mapTo(parentWidget(), QPoint(0, 0)), target->size());
    NS_Widgets_tollan::drawMarkFrame(painter, control.adjusted(kInset, kInset, -kInset, -kInset), kColour);
}
