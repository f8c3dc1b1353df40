#pragma once
// A parameter storage bound to the editor: maps effect parameters to the 16
// parameters of the instrument's effect block, keeps the panel's image table,
// and takes ranges and display texts from the instrument's parameter memory.
// Each effect's storage class derives from it and supplies the tables.
#include "addons/effects/toolkit/ZParameterStorage.h"

#include <utility>
#include <vector>

class IMemAPI;
class TMemProxy_tollan;

// (effect parameter index, host parameter 0..15 or -1); a table ends at first -2.
struct ZIndexPair {
    SINT32 effectIndex;
    SINT32 hostIndex;
};

// (image number, resource path); a table ends at number 0 or a null path.
struct ZImagePair {
    SINT32 number;
    const char* path;
};

class ZVornParameterStorage : public ZParameterStorageBase {
public:
    static constexpr SINT32 kHostParameterCount = 16;
    static constexpr SINT32 kIndexMapEnd = -2;

    ZVornParameterStorage();
    ~ZVornParameterStorage() override;

    void getParameterText(SINT32 i, float x, char* text, SINT32 n) const override;

    virtual void setMemApi(IMemAPI* memApi);
    virtual void setIndexMap(const ZIndexPair* table);
    virtual void setImageTable(const ZImagePair* table);
    virtual void setHostBinding(SINT32 k, TMemProxy_tollan* binding);
    virtual bool refreshRangeFromHost(SINT32 k);
    virtual SINT32 effectIndexForHost(SINT32 k) const;
    virtual SINT32 hostIndexForEffect(SINT32 i) const;
    virtual const char* imagePath(SINT32 number) const;
    virtual TMemProxy_tollan* hostBindingForEffect(SINT32 i) const;
    virtual TMemProxy_tollan* hostBinding(SINT32 k) const;

    IMemAPI* memApi() const { return m_memApi; }
    const std::vector<ZIndexPair>& indexMap() const { return m_indexMap; }
    const std::vector<ZImagePair>& imageTable() const { return m_imageTable; }

private:
    IMemAPI* m_memApi = nullptr;
    std::vector<ZIndexPair> m_indexMap;
    std::vector<ZImagePair> m_imageTable;
    TMemProxy_tollan* m_hostBindings[kHostParameterCount] = {};
};
