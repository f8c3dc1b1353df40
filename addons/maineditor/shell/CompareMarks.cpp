/*
 * Finds and frames the controls whose values changed between two reads of the memory. A snapshot
 * first stores the value at every address bound under a root widget; a later walk over the same
 * tree reads again and returns the widgets that differ, which the overlay then outlines. Both
 * walks share one visitor and one address key, so they agree on what counts as a bound control.
 * The snapshot must be taken before the memory's contents are swapped, or nothing will differ.
 */
#include "addons/maineditor/shell/CompareMarks.h"

#include "IMemAPI.h"
#include "framework/memapi/MemProxy.h"
#include "widgets/MarkFrame.h"

#include <QPaintEvent>
#include <QPainter>

namespace NS_MainEditor_tollan {

namespace {

// Packs the address into one number, 16 bits a field: block 58, parameter 2, channel 12 gives
// 0x3A0002000C. Without the quint16 casts a negative field would sign-extend over the fields above
// it.
quint64 compareKey(const IMemAPI::TSingleBaseAddress& address)
{
    return quint64(quint16(address.block)) << 32 | quint64(quint16(address.parameter)) << 16 |
           quint64(quint16(address.channel));
}

// Each bound control under root with the addresses it shows.
template <typename Visit> void compareVisit(const QWidget& root, Visit visit)
{
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(widget);
        if (!proxy)
            continue;
        const QList<IMemAPI::TSingleAddress*> addresses = proxy->getAddressList();
        if (!addresses.isEmpty())
            visit(widget, addresses);
    }
}

int compareRead(IMemAPI& memory, const IMemAPI::TSingleBaseAddress& address)
{
    return memory.MAPI_getIndParam(address.block, address.parameter, address.channel, false, nullptr);
}

} // namespace

void CompareSnapshot::take(const QWidget& root, IMemAPI& memory)
{
    m_values.clear();
    compareVisit(root, [&](QWidget*, const QList<IMemAPI::TSingleAddress*>& addresses) {
        for (const IMemAPI::TSingleAddress* address : addresses)
            m_values.insert(compareKey(*address), compareRead(memory, *address));
    });
}

QList<QWidget*> CompareSnapshot::differing(const QWidget& root, IMemAPI& memory) const
{
    QList<QWidget*> found;
    compareVisit(root, [&](QWidget* widget, const QList<IMemAPI::TSingleAddress*>& addresses) {
        for (const IMemAPI::TSingleAddress* address : addresses) {
            // An address that was not in the snapshot is passed over, so a control bound since
            // then is not marked for it.
            const auto taken = m_values.constFind(compareKey(*address));
            if (taken != m_values.constEnd() && *taken != compareRead(memory, *address)) {
                found.append(widget);
                // Leaves only the visitor for this widget: a control with several changed
                // addresses is listed once, and the walk goes on.
                return;
            }
        }
    });
    return found;
}

CompareOverlay::CompareOverlay(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void CompareOverlay::showMarks(const QColor& colour, const QList<QWidget*>& marked)
{
    m_colour = colour;
    m_colour.setAlpha(255);
    m_marked.clear();
    for (QWidget* widget : marked)
        m_marked.append(widget);
    if (QWidget* window = parentWidget())
        setGeometry(window->rect());
    raise();
    show();
    // An overlay already shown at the same size would not repaint from show() alone, so new marks
    // or a new colour need this.
    update();
}

void CompareOverlay::clearMarks()
{
    m_marked.clear();
    hide();
}

void CompareOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    auto frame = [&](const QRect& area) { NS_Widgets_tollan::drawMarkFrame(painter, area, m_colour); };
    // The window's edge says the compare is on.
    frame(rect().adjusted(kFrameWidth + 1, kFrameWidth + 1, -kFrameWidth - 1, -kFrameWidth - 1));
    for (const QPointer<QWidget>& widget : m_marked) {
        // A marked control may have been deleted, hidden or moved to another window since; mapTo
        // below also requires the parent to be its ancestor.
        if (!widget || !widget->isVisible() || !parentWidget()->isAncestorOf(widget))
            continue;
        frame(QRect(widget->mapTo(parentWidget(), QPoint(0, 0)), widget->size()));
    }
}

} // namespace NS_MainEditor_tollan
