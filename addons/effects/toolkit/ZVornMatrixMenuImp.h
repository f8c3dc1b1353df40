#pragma once
// The Qt matrix-menu back-end: the menus keep their items and selection (the
// base's list), but no list is ever popped up on this platform.
#include "addons/effects/toolkit/ZMatrixMenu.h"

class ZVornMatrixMenuImp : public ZMatrixMenuImp {
public:
    ZVornMatrixMenuImp();
    ~ZVornMatrixMenuImp() override;

    bool popup(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) override;
    bool endPopup(bool accept) override;
};
