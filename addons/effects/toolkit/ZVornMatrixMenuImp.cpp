/*
 * Declines both opening and closing a pop-up list by answering false, without touching the
 * arguments.
 */
#include "addons/effects/toolkit/ZVornMatrixMenuImp.h"

ZVornMatrixMenuImp::ZVornMatrixMenuImp() = default;

ZVornMatrixMenuImp::~ZVornMatrixMenuImp() = default;

bool ZVornMatrixMenuImp::popup(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {
    return false;
}

bool ZVornMatrixMenuImp::endPopup(bool) {
    return false;
}
