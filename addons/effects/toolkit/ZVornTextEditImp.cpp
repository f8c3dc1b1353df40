/*
 * Answers text-edit requests as if no editor existed: handlers that report success return false,
 * and the drawing and idle handlers have empty bodies. No call changes any state here, so the
 * order of calls does not matter and isEditing stays false even right after beginEdit.
 */
#include "addons/effects/toolkit/ZVornTextEditImp.h"

ZVornTextEditImp::ZVornTextEditImp() = default;

ZVornTextEditImp::~ZVornTextEditImp() = default;

void ZVornTextEditImp::setEditText(const char*) {}

// Length 0 still writes the terminator, so text needs room for one byte; a negative length leaves
// the buffer untouched.
void ZVornTextEditImp::getEditText(char* text, SINT32 length) {
    // Nothing is ever edited; a caller that reads anyway gets an empty text.
    if (text && length >= 0) text[0] = 0;
}

bool ZVornTextEditImp::beginEdit(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {
    return false;
}

bool ZVornTextEditImp::endEdit(bool) {
    return false;
}

bool ZVornTextEditImp::isEditing() const {
    return false;
}

void ZVornTextEditImp::drawEnabled(ZCanvas&, UINT32) {}

void ZVornTextEditImp::drawDisabled(ZCanvas&, UINT32) {}

bool ZVornTextEditImp::editMouseDown(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {
    return false;
}

bool ZVornTextEditImp::editMouseMoved(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {
    return false;
}

bool ZVornTextEditImp::editMouseUp(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {
    return false;
}

bool ZVornTextEditImp::editKeyDown(ZEvent&, SINT32, SINT32, SINT32, UINT32) {
    return false;
}

bool ZVornTextEditImp::editKeyRepeat(ZEvent&, SINT32, SINT32, SINT32, UINT32) {
    return false;
}

bool ZVornTextEditImp::editKeyUp(ZEvent&, SINT32, SINT32, SINT32, UINT32) {
    return false;
}

void ZVornTextEditImp::editIdle(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {}
