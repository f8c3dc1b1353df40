#pragma once
// The Qt event back-end: one input moment of the host page, with the page's
// widget (for the cursor) and its clock (for time stamps).
#include "addons/effects/toolkit/ZEvent.h"

class QElapsedTimer;
class QWidget;

class ZVornEventImp : public ZEventImp {
public:
    // Neither the widget nor the clock is owned; either may be null.
    ZVornEventImp(QWidget* widget, const QElapsedTimer* clock, const ZPoint& position, SINT32 buttons,
                  SINT32 modifiers);
    ~ZVornEventImp() override;

    void getEventPosition(ZPoint& out) const override;
    SINT32 getButtons() const override;
    SINT32 getModifiers() const override;
    UINT32 getElapsedTime() const override;
    SINT32 getDoubleClickTime() const override;
    void resetCursor() override;
    void setCursor(const ZCursor& cursor) override;
    void showCursor() override;
    void hideCursor() override;
    void setMousePosition(const ZPoint& point) override;
    void getMousePosition(ZPoint& out) const override;

private:
    QWidget* m_widget;
    const QElapsedTimer* m_clock;
    SINT32 m_x;
    SINT32 m_y;
    SINT32 m_buttons;
    SINT32 m_modifiers;
};
