#pragma once
// Pointer lists of the toolkit: insertion order, no duplicates, no nulls through
// add. A collection never destroys its elements unless asked to.
#include "include/tollan_types.h"

#include <algorithm>
#include <vector>

class ZBitmap;

template <typename T> class ZTemplateObjectCollection {
public:
    ZTemplateObjectCollection() = default;
    virtual ~ZTemplateObjectCollection() { removeAll(false); }

    ZTemplateObjectCollection(const ZTemplateObjectCollection&) = delete;
    ZTemplateObjectCollection& operator=(const ZTemplateObjectCollection&) = delete;

    // Unchecked: callers pass indices below count().
    virtual T* at(SINT32 index) { return m_items[static_cast<std::size_t>(index)]; }
    virtual T* atConst(SINT32 index) const { return m_items[static_cast<std::size_t>(index)]; }

    virtual bool add(T* item) {
        if (item == nullptr || position(item) >= 0) {
            return false;
        }
        m_items.push_back(item);
        return true;
    }

    virtual bool remove(T* item, bool destroy) {
        const SINT32 index = item == nullptr ? -1 : position(item);
        if (index < 0) {
            return false;
        }
        m_items.erase(m_items.begin() + index);
        if (destroy) {
            delete item;
        }
        return true;
    }

    virtual void removeAll(bool destroy) {
        while (!m_items.empty()) {
            if (!remove(m_items.back(), destroy)) {
                m_items.pop_back(); // a null entry
            }
        }
    }

    virtual bool contains(T* item) const { return item != nullptr && position(item) >= 0; }
    virtual SINT32 count() const { return static_cast<SINT32>(m_items.size()); }
    virtual SINT32 indexOf(T* item) const { return item == nullptr ? -1 : position(item); }

    virtual T* atChecked(SINT32 index) const {
        return index < 0 || index >= count() ? nullptr : m_items[static_cast<std::size_t>(index)];
    }

protected:
    SINT32 position(T* item) const {
        const auto it = std::find(m_items.begin(), m_items.end(), item);
        return it == m_items.end() ? -1 : static_cast<SINT32>(it - m_items.begin());
    }

    std::vector<T*> m_items;
};

// Panes or controls; adds a search by tag.
template <typename T> class ZTemplatePaneCollection : public ZTemplateObjectCollection<T> {
public:
    // The first element at or after start whose tag matches; null elements are skipped.
    virtual T* findByTag(SINT32 tag, SINT32 start) const {
        if (start < 0) {
            return nullptr;
        }
        for (SINT32 i = start; i < this->count(); ++i) {
            T* item = this->m_items[static_cast<std::size_t>(i)];
            if (item != nullptr && item->getTag() == tag) {
                return item;
            }
        }
        return nullptr;
    }
};

// Bitmaps; adds a search by id.
class ZTemplateBitmapCollection : public ZTemplateObjectCollection<ZBitmap> {
public:
    ~ZTemplateBitmapCollection() override;
    virtual ZBitmap* findById(SINT32 id) const;
};
