/*
 * Answers a pane's questions about one input moment by forwarding to a borrowed back-end and
 * shifting positions by the event's origin. Positions leave the back-end in panel coordinates and
 * pass through pointToLocal; a position going in passes through pointToGlobal first. Without a
 * back-end, cursor calls do nothing and buttons, modifiers and time read as 0. ZEventStateSt
 * brackets a temporary origin change.
 */
#include "addons/effects/toolkit/ZEvent.h"

ZEventImp::~ZEventImp() = default;

ZEvent::ZEvent(ZEventImp* imp) : m_imp(imp) {}

ZEvent::~ZEvent() {
    m_imp = nullptr;
}

ZEventImp* ZEvent::getImp() const {
    return m_imp;
}

void ZEvent::setOrigin(const ZPoint& origin) {
    m_origin = origin;
}

void ZEvent::getOrigin(ZPoint& out) const {
    out = m_origin;
}

void ZEvent::pointToLocal(ZPoint& point) const {
    offsetBy(point, -m_origin.x, -m_origin.y);
}

void ZEvent::pointToGlobal(ZPoint& point) const {
    offsetBy(point, m_origin.x, m_origin.y);
}

void ZEvent::rectToLocal(ZRect& rect) const {
    offsetBy(rect, -m_origin.x, -m_origin.y);
}

void ZEvent::rectToGlobal(ZRect& rect) const {
    offsetBy(rect, m_origin.x, m_origin.y);
}

void ZEvent::getEventPosition(ZPoint& out) const {
    out = ZPoint{};
    if (m_imp != nullptr) {
        m_imp->getEventPosition(out);
    }
    // The shift applies even without a back-end: with origin (30, 10) the result is then (-30,
    // -10), not (0, 0).
    pointToLocal(out);
}

SINT32 ZEvent::getButtons() const {
    return m_imp != nullptr ? m_imp->getButtons() : 0;
}

SINT32 ZEvent::getModifiers() const {
    return m_imp != nullptr ? m_imp->getModifiers() : 0;
}

UINT32 ZEvent::getElapsedTime() const {
    return m_imp != nullptr ? m_imp->getElapsedTime() : 0;
}

void ZEvent::setDoubleClickTime(SINT32 milliseconds) {
    m_doubleClickTime = milliseconds;
}

SINT32 ZEvent::getDoubleClickTime() const {
    // 0 means no override, so setDoubleClickTime(0) hands the choice back to the back-end.
    if (m_doubleClickTime != 0) {
        return m_doubleClickTime;
    }
    return m_imp != nullptr ? m_imp->getDoubleClickTime() : kDefaultDoubleClickTime;
}

void ZEvent::resetCursor() {
    if (m_imp != nullptr) {
        m_imp->resetCursor();
    }
}

void ZEvent::setCursor(const ZCursor* cursor) {
    if (m_imp == nullptr) {
        return;
    }
    if (cursor != nullptr) {
        m_imp->setCursor(*cursor);
    } else {
        m_imp->resetCursor();
    }
}

void ZEvent::showCursor() {
    if (m_imp != nullptr) {
        m_imp->showCursor();
    }
}

void ZEvent::hideCursor() {
    if (m_imp != nullptr) {
        m_imp->hideCursor();
    }
}

void ZEvent::setMousePosition(const ZPoint& point) {
    if (m_imp == nullptr) {
        return;
    }
    // Works on a copy because the argument is const. With origin (30, 10), local (5, 5) goes to
    // the back-end as (35, 15).
    ZPoint global = point;
    pointToGlobal(global);
    m_imp->setMousePosition(global);
}

void ZEvent::getMousePosition(ZPoint& out) const {
    out = ZPoint{};
    if (m_imp != nullptr) {
        m_imp->getMousePosition(out);
    }
    pointToLocal(out);
}

ZEventStateSt::ZEventStateSt(ZEvent& event) : m_event(event) {
    m_event.getOrigin(m_origin);
}

ZEventStateSt::~ZEventStateSt() {
    m_event.setOrigin(m_origin);
}
