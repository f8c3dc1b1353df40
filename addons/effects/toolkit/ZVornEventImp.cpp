/*
 * Answers questions about one input event. Position, buttons and modifiers are fixed at
 * construction, while the clock, the cursor and the live mouse position are read through borrowed
 * pointers at the moment of the call, so a widget or clock that is not null must outlive this
 * object.
 */
#include "addons/effects/toolkit/ZVornEventImp.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>

ZVornEventImp::ZVornEventImp(QWidget* widget, const QElapsedTimer* clock, const ZPoint& position,
                             SINT32 buttons, SINT32 modifiers)
    : m_widget(widget), m_clock(clock), m_x(position.x), m_y(position.y), m_buttons(buttons),
      m_modifiers(modifiers) {}

ZVornEventImp::~ZVornEventImp() = default;

void ZVornEventImp::getEventPosition(ZPoint& out) const {
    out = ZPoint{m_x, m_y};
}

SINT32 ZVornEventImp::getButtons() const {
    return m_buttons;
}

SINT32 ZVornEventImp::getModifiers() const {
    return m_modifiers;
}

UINT32 ZVornEventImp::getElapsedTime() const {
    // A missing or unstarted clock reads as 0. The 64-bit millisecond count is cut to UINT32
    // below, so it wraps after about 49.7 days.
    if (!m_clock || !m_clock->isValid()) return 0;
    return static_cast<UINT32>(m_clock->elapsed());
}

SINT32 ZVornEventImp::getDoubleClickTime() const {
    return kDefaultDoubleClickTime;
}

void ZVornEventImp::resetCursor() {}

void ZVornEventImp::setCursor(const ZCursor&) {}

void ZVornEventImp::showCursor() {
    if (m_widget) m_widget->unsetCursor();
}

void ZVornEventImp::hideCursor() {
    if (m_widget) m_widget->setCursor(QCursor(Qt::BlankCursor));
}

void ZVornEventImp::setMousePosition(const ZPoint& point) {
    // QCursor works in screen coordinates, whereas points here are relative to the widget.
    if (m_widget) QCursor::setPos(m_widget->mapToGlobal(QPoint(point.x, point.y)));
}

// Gives where the pointer is now, which may differ from getEventPosition if it has moved since the
// event.
void ZVornEventImp::getMousePosition(ZPoint& out) const {
    if (!m_widget) {
        // Without a widget there is no space to map into: the event's own position.
        getEventPosition(out);
        return;
    }
    const QPoint local = m_widget->mapFromGlobal(QCursor::pos());
    out = ZPoint{local.x(), local.y()};
}
