/*
 * Pairs a platform image with a key colour and an id. Id and size queries go to the back-end when
 * there is one; otherwise the id is the constructor's and the size is 0 x 0.
 */
#include "addons/effects/toolkit/ZBitmap.h"

ZBitmapImp::~ZBitmapImp() = default;

ZBitmap::ZBitmap(std::unique_ptr<ZBitmapImp> imp, SINT32 id) : m_imp(std::move(imp)), m_id(id) {}

ZBitmap::~ZBitmap() = default;

ZBitmapImp* ZBitmap::getImp() const {
    return m_imp.get();
}

void ZBitmap::setKeyColour(const ZColour& colour) {
    m_keyColour = colour;
    m_keyColourUsed = true;
}

void ZBitmap::getKeyColour(ZColour& out) const {
    out = m_keyColour;
}

void ZBitmap::setKeyColourUsed(bool used) {
    // The colour itself is kept while keying is off, so switching it on again reuses it.
    m_keyColourUsed = used;
}

bool ZBitmap::isKeyColourUsed() const {
    return m_keyColourUsed;
}

SINT32 ZBitmap::getId() const {
    return m_imp != nullptr ? m_imp->getId() : m_id;
}

SINT32 ZBitmap::getWidth() const {
    return m_imp != nullptr ? m_imp->getWidth() : 0;
}

SINT32 ZBitmap::getHeight() const {
    return m_imp != nullptr ? m_imp->getHeight() : 0;
}
