/*
 * Translates between effect parameter indices, the 16 host parameters and the instrument's
 * parameter memory. Setters fill two tables and an array of bindings, and lookups scan the tables
 * from the front, so the first matching entry wins. Texts start from an effect index and ranges
 * from a host index; both need a memory API and a binding before the instrument is asked.
 */
#include "addons/effects/toolkit/ZVornParameterStorage.h"

#include "addons/effects/toolkit/ZStepConversion.h"
#include "addons/effects/toolkit/ZVornHostAccess.h"

#include <cstdio>

ZVornParameterStorage::ZVornParameterStorage() = default;
ZVornParameterStorage::~ZVornParameterStorage() = default;

void ZVornParameterStorage::getParameterText(SINT32 i, float x, char* text, SINT32 n) const {
    // An unmapped i becomes host index -1, which hostBinding answers with null, so the test below
    // also covers unmapped parameters.
    TMemProxy_tollan* binding = hostBindingForEffect(i);
    if (!m_memApi || !binding) {
        ZParameterStorageBase::getParameterText(i, x, text, n);
        return;
    }
    if (!text || n <= 0) return;
    const SINT32 value = integerPart(x);
    if (zHostValueText(*m_memApi, zHostAddress(*binding), value, text, n)) return;
    // Here n counts characters without the terminator, so text must hold n + 1 bytes: with n = 3,
    // the value 1234 becomes "123" with the terminator at text[3].
    std::snprintf(text, static_cast<std::size_t>(n) + 1, "%d", static_cast<int>(value));
    text[n] = '\0';
}

void ZVornParameterStorage::setMemApi(IMemAPI* memApi) {
    m_memApi = memApi;
}

void ZVornParameterStorage::setIndexMap(const ZIndexPair* table) {
    m_indexMap.clear();
    for (; table && table->effectIndex != kIndexMapEnd; ++table)
        m_indexMap.push_back(*table);
}

void ZVornParameterStorage::setImageTable(const ZImagePair* table) {
    m_imageTable.clear();
    // Only the path pointers are copied, so the strings must outlive this table.
    for (; table && table->number != 0 && table->path; ++table)
        m_imageTable.push_back(*table);
}

void ZVornParameterStorage::setHostBinding(SINT32 k, TMemProxy_tollan* binding) {
    // The unsigned cast turns a negative k into a huge number, so one comparison rejects both -1
    // and 16.
    if (static_cast<UINT32>(k) < static_cast<UINT32>(kHostParameterCount)) m_hostBindings[k] = binding;
}

bool ZVornParameterStorage::refreshRangeFromHost(SINT32 k) {
    TMemProxy_tollan* binding = hostBinding(k);
    const SINT32 i = effectIndexForHost(k);
    if (!m_memApi || !binding || !validIndex(i)) return false;
    SINT32 low = 0;
    SINT32 high = 0;
    zHostRange(*m_memApi, zHostAddress(*binding), low, high);
    // An address the memory does not know answers 0 for both.
    if (low == high) return false;
    const float minimum = static_cast<float>(low);
    const float maximum = static_cast<float>(high);
    // Counts both ends of the range: 0..127 has 128 values, so the step is 1/128 = 0.0078125.
    const float stepWidth = 1.0f / (maximum - minimum + 1.0f);
    ZParameterRecord& r = *record(i);
    bool changed = false;
    if (r.minimum != minimum) {
        r.minimum = minimum;
        changed = true;
    }
    if (r.maximum != maximum) {
        r.maximum = maximum;
        changed = true;
    }
    if (r.stepWidth != stepWidth) {
        r.stepWidth = stepWidth;
        changed = true;
    }
    return changed;
}

SINT32 ZVornParameterStorage::effectIndexForHost(SINT32 k) const {
    for (const ZIndexPair& pair : m_indexMap)
        if (pair.hostIndex == k) return pair.effectIndex;
    // -2 cannot be a stored effect index, because setIndexMap stops copying there.
    return kIndexMapEnd;
}

SINT32 ZVornParameterStorage::hostIndexForEffect(SINT32 i) const {
    for (const ZIndexPair& pair : m_indexMap)
        if (pair.effectIndex == i) return pair.hostIndex;
    return -1;
}

const char* ZVornParameterStorage::imagePath(SINT32 number) const {
    for (const ZImagePair& pair : m_imageTable)
        if (pair.number == number) return pair.path;
    return nullptr;
}

TMemProxy_tollan* ZVornParameterStorage::hostBindingForEffect(SINT32 i) const {
    return hostBinding(hostIndexForEffect(i));
}

TMemProxy_tollan* ZVornParameterStorage::hostBinding(SINT32 k) const {
    if (static_cast<UINT32>(k) >= static_cast<UINT32>(kHostParameterCount)) return nullptr;
    return m_hostBindings[k];
}
