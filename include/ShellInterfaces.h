#pragma once
// What the host calls on the shell library: its exported factory, the
// identifiers of the shell's interfaces (CoreFoundation byte order), the class
// identifiers it hands out (the processor's byte order) and the property-page
// list interface.
#include "HostInterfaces.h"
#include "IUnknown.h"
#include "Z_GUID.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/corefoundation/CFUUID.h"

inline constexpr CFUUIDBytes kIUnknownBytes = NS_HostIds_tollan::uuidBytes("00000000-0000-0000-C000-000000000046");
// Also the factory type of the initialisation component.
inline constexpr CFUUIDBytes kIMPInitialiseBytes = NS_HostIds_tollan::uuidBytes("0958ECA1-6709-4267-9696-33D56FEC4F6A");
// Also the factory type of the property-page component.
inline constexpr CFUUIDBytes kIPropertyPageBytes = NS_HostIds_tollan::uuidBytes("B196B28D-BAB4-101A-B69C-00AA00341D07");
inline constexpr CFUUIDBytes kIPersistStreamBytes =
    NS_HostIds_tollan::uuidBytes("00000109-0000-0000-C000-000000000046");
inline constexpr CFUUIDBytes kISpecifyPropertyPagesBytes =
    NS_HostIds_tollan::uuidBytes("B196B28B-BAB4-101A-B69C-00AA00341D07");
inline constexpr CFUUIDBytes kIMPNotificationSinkBytes =
    NS_HostIds_tollan::uuidBytes("0958ECAB-6709-4267-9696-33D56FEC4F6A");
inline constexpr CFUUIDBytes kIMPEventFilterBytes = NS_HostIds_tollan::uuidBytes("0958ECA3-6709-4267-9696-33D56FEC4F6A");
inline constexpr CFUUIDBytes kIMPServicesBytes = NS_HostIds_tollan::uuidBytes("FF804522-7B40-44D4-8C42-BEB656A28101");

namespace NS_HostIds_tollan {

// A Z_GUID from its text form: numeric fields in the processor's order.
consteval Z_GUID zGuid(const char (&text)[37])
{
    const CFUUIDBytes b = uuidBytes(text);
    return Z_GUID(UINT32(b.byte0) << 24 | UINT32(b.byte1) << 16 | UINT32(b.byte2) << 8 | b.byte3,
                  UINT16(b.byte4 << 8 | b.byte5), UINT16(b.byte6 << 8 | b.byte7), b.byte8, b.byte9, b.byte10,
                  b.byte11, b.byte12, b.byte13, b.byte14, b.byte15);
}

} // namespace NS_HostIds_tollan

// The editor's state in the host document (GetClassID).
inline constexpr Z_GUID kEditorStateClassId = NS_HostIds_tollan::zGuid("EAF7C4A2-E39C-7841-8CED-51603046E40A");
// The editor's property page (GetPages).
inline constexpr Z_GUID kPropertyPageClassId = NS_HostIds_tollan::zGuid("898C4131-314D-384B-8DE3-99D48560E9C3");

// An OLE counted array of identifiers. The array is malloc'ed by whoever fills
// the record and freed by the receiver with free. 64-bit layout: count,
// 4 bytes of padding, array pointer (16 bytes).
struct CAUUID {
    UINT32 cElems;
    Z_GUID* pElems;
};
static_assert(offsetof(CAUUID, cElems) == 0);
static_assert(sizeof(void*) != 8 || (offsetof(CAUUID, pElems) == 8 && sizeof(CAUUID) == 16));
static_assert(sizeof(void*) != 4 || (offsetof(CAUUID, pElems) == 4 && sizeof(CAUUID) == 8));

class ISpecifyPropertyPages : public IUnknown {
public:
    // Fills pages with the class identifiers of the object's property pages.
    virtual HRESULT GetPages(CAUUID* pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

class IPersist : public IUnknown {
public:
    // Copies the object's class identifier (processor byte order).
    virtual HRESULT GetClassID(Z_GUID* classId) = 0;

protected:
    ~IPersist() = default;
};

// The object's state kept in the host's document stream.
class IPersistStream : public IPersist {
public:
    // 0 when the state changed since the last clearing save, else 0x80000008.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, bool clearDirty) = 0;
    // The most bytes a Save writes (low and high 32 bits as one 64-bit value).
    virtual HRESULT GetSizeMax(UINT64* size) = 0;

protected:
    ~IPersistStream() = default;
};

// A rectangle of the host's window coordinates.
struct MPRect_tollan {
    SINT32 left;
    SINT32 top;
    SINT32 right;
    SINT32 bottom;
};
static_assert(sizeof(MPRect_tollan) == 16 && offsetof(MPRect_tollan, bottom) == 12);

// What a property page tells the host about itself. The strings are
// malloc'ed (CreateOLEString) and belong to the host. cb keeps the record's
// size in the original 32-bit layout, which hosts check. 64-bit layout: cb,
// 4 bytes of padding, title, width, height, document string, help file, help
// context, 4 bytes of padding (48 bytes).
struct PROPPAGEINFO {
    UINT32 cb;
    unsigned short* pszTitle;
    SINT32 width;
    SINT32 height;
    unsigned short* pszDocString;
    unsigned short* pszHelpFile;
    UINT32 dwHelpContext;
};
inline constexpr UINT32 kPropPageInfoSize32 = 28;
static_assert(offsetof(PROPPAGEINFO, cb) == 0);
static_assert(sizeof(void*) != 8
              || (offsetof(PROPPAGEINFO, pszTitle) == 8 && offsetof(PROPPAGEINFO, width) == 16
                  && offsetof(PROPPAGEINFO, height) == 20 && offsetof(PROPPAGEINFO, pszDocString) == 24
                  && offsetof(PROPPAGEINFO, pszHelpFile) == 32 && offsetof(PROPPAGEINFO, dwHelpContext) == 40
                  && sizeof(PROPPAGEINFO) == 48));

// The OLE property page the host shows the editor in.
class IPropertyPage_tollan : public IUnknown {
public:
    virtual HRESULT SetPageSite(IUnknown* site) = 0;
    // Builds the page inside the host window; modal is not used.
    virtual HRESULT Activate(MPHostWindowRef parent, const MPRect_tollan* rect, bool modal) = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
    virtual HRESULT SetObjects(UINT32 count, IUnknown** objects) = 0;
    // 0 hides, 1 and 5 show.
    virtual HRESULT Show(UINT32 command) = 0;
    virtual HRESULT Move(const MPRect_tollan* rect) = 0;
    virtual HRESULT IsPageDirty() = 0;
    virtual HRESULT Apply() = 0;
    virtual HRESULT Help(const unsigned short* helpFolder) = 0;
    virtual HRESULT TranslateAccelerator(void* message) = 0;

protected:
    ~IPropertyPage_tollan() = default;
};

// The shell's exported factory: a new component (its IUnknown, one reference
// for the caller) for the property-page and the initialisation types, null for
// any other. The allocator is not used.
extern "C" void* MacLoaderFactory(CFAllocatorRef allocator, CFUUIDRef typeID);
using MacLoaderFactoryFunction = void* (*)(CFAllocatorRef allocator, CFUUIDRef typeID);
