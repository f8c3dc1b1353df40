/*
 * Stores the field pointer that getControl later hands back.
 */
#include "addons/effects/toolkit/ZTextEditImp.h"

ZTextEditImp::~ZTextEditImp() = default;

void ZTextEditImp::attach(ZTextEdit* control) {
    m_control = control;
}
