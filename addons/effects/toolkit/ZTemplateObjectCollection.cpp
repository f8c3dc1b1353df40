/*
 * Looks up a bitmap by id with a linear scan; null entries are skipped and the first match wins.
 */
#include "addons/effects/toolkit/ZTemplateObjectCollection.h"

#include "addons/effects/toolkit/ZBitmap.h"

ZTemplateBitmapCollection::~ZTemplateBitmapCollection() = default;

ZBitmap* ZTemplateBitmapCollection::findById(SINT32 id) const {
    for (ZBitmap* bitmap : m_items) {
        if (bitmap != nullptr && bitmap->getId() == id) {
            return bitmap;
        }
    }
    return nullptr;
}
