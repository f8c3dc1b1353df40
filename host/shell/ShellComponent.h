#pragma once
// The COM-style base of every host component of the shell: a reference count
// changed only by interlocked adds, an optional outer component to which the
// three IUnknown operations are delegated (aggregation), and the component's
// own query, which the outer calls directly to reach an inner component.
//
// A component derives from TShellComponent_tollan<Interface, Itself> and
// provides:
//   static constexpr const TComponentTrace_tollan& kTrace;   its trace lines
//   static constexpr CFUUIDBytes kOwnInterface;              its interface
//   optionally HRESULT queryOwn(CFUUIDBytes, void**)         more interfaces
//   optionally void finalRelease()                           instead of delete
// The virtual slots stay: QueryInterface, AddRef, Release, the interface's own
// operations, then the destructors.
#include "ShellInterfaces.h"
#include "framework/utilities/ComSupport.h"
#include "tollan_types.h"

#include <atomic>
#include <cstddef>
#include <iterator>

class CAppServertollan;

// The trace hook: takes the line and its value and writes nothing.
void ShellTrace_tollan(const char* format, SINT32 value);

// True when the asked identifier is the known one, compared as CoreFoundation
// UUIDs (a made UUID against the constant one).
bool ShellSameIdentifier_tollan(CFUUIDBytes asked, const CFUUIDBytes& known);

// The trace lines of one component.
struct TComponentTrace_tollan {
    const char* component;
    const char* constructed;
    const char* addRef;
    const char* release;
};

inline constexpr TComponentTrace_tollan kShellComponentTraces[] = {
    {"CompIMPInitialise_tollan", "CompIMPInitialise::CompIMPInitialise() Constructor called - useCount: 1",
     "CompIMPInitialise_tollan:: AddRef() yields:%ld", "CompIMPInitialise::Release() yields:%ld"},
    {"CompIPropertyPage_tollan", "CompIPropertyPage::CompIPropertyPage() Constructor called - useCount: 1",
     "CompIPropertyPage_tollan:: AddRef() yields:%ld", "CompIPropertyPage::Release() yields:%ld"},
    {"CompIPersistStream_tollan", "CompIPersistStream::CompIPersistStream() Constructor called - useCount: 1",
     "CompIPersistStream_tollan:: AddRef() yields:%ld", "CompIPersistStream::Release() yields:%ld"},
    {"CompISpecifyPropertyPages",
     "CompISpecifyPropertyPages::CompISpecifyPropertyPages() Constructor called - useCount: 1",
     "CompISpecifyPropertyPages:: AddRef() yields:%ld", "CompISpecifyPropertyPages::Release() yields:%ld"},
    {"CompIMPServices", "CompIMPServices::CompIMPServices() Constructor called - useCount: 1",
     "CompIMPServices:: AddRef() yields:%ld", "CompIMPServices::Release() yields:%ld"},
    {"CompIMPNotificationSink",
     "CompIMPNotificationSink::CompIMPNotificationSink() Constructor called - useCount: 1",
     "CompIMPNotificationSink:: AddRef() yields:%ld", "CompIMPNotificationSink::Release() yields:%ld"},
    {"CompIMPEventFilter", "CompIMPEventFilter::CompIMPEventFilter() Constructor called - useCount: 1",
     "CompIMPEventFilter:: AddRef() yields:%ld", "CompIMPEventFilter::Release() yields:%ld"},
};
static_assert(std::size(kShellComponentTraces) == 7);

constexpr bool sameText(const char* first, const char* second)
{
    for (; *first != 0 && *first == *second; ++first, ++second) {
    }
    return *first == *second;
}

// The trace lines of a component by its class name.
consteval const TComponentTrace_tollan& shellComponentTrace(const char* component)
{
    for (const TComponentTrace_tollan& row : kShellComponentTraces) {
        if (sameText(row.component, component))
            return row;
    }
    throw "no trace lines for this component";
}

// The state every component shares, reachable without knowing its interface.
class TComponentCore_tollan {
public:
    using OwnQuery = HRESULT (*)(TComponentCore_tollan* component, CFUUIDBytes interfaceId, void** out);

    // IUnknown and the component's own interfaces, never delegated: with S_OK
    // and a reference (counted where AddRef counts), else E_NOINTERFACE and
    // null; E_INVALIDARG for a null out.
    HRESULT ownQuery(CFUUIDBytes interfaceId, void** out) { return m_ownQuery(this, interfaceId, out); }

    // The component's own count, read atomically.
    SINT32 useCount() const { return InterlockedExchangeAdd(const_cast<SINT32*>(&m_useCount), 0); }

    // The controlling component, or null when free-standing.
    TComponentCore_tollan* outer() const { return m_outer; }
    // This component as its IUnknown.
    IUnknown* unknown() const { return m_unknown; }

    TComponentCore_tollan(const TComponentCore_tollan&) = delete;
    TComponentCore_tollan& operator=(const TComponentCore_tollan&) = delete;

protected:
    TComponentCore_tollan(TComponentCore_tollan* outer, IUnknown* unknown, OwnQuery ownQuery)
        : m_outer(outer), m_ownQuery(ownQuery), m_unknown(unknown)
    {
    }
    ~TComponentCore_tollan() = default;

    // Counts on this component. Never below 0: a Release at 0 is refused.
    // True in *last for the one release that reached 0 first.
    SINT32 addRefOwn(const char* traceLine);
    SINT32 releaseOwn(const char* traceLine, bool* last);

private:
    SINT32 m_useCount = 1;
    TComponentCore_tollan* m_outer; // not counted
    OwnQuery m_ownQuery;
    IUnknown* m_unknown;
    // Set by the release that reaches 0, so the final release runs once even
    // when the count rises and falls again during it.
    std::atomic<bool> m_finalReleaseStarted{false};
};

template <class Interface, class Derived>
class TShellComponent_tollan : public Interface, public TComponentCore_tollan {
public:
    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override
    {
        if (out == nullptr)
            return E_INVALIDARG;
        if (TComponentCore_tollan* controlling = outer())
            return controlling->unknown()->QueryInterface(interfaceId, out);
        return ownQuery(interfaceId, out);
    }

    ULONG AddRef() override
    {
        if (TComponentCore_tollan* controlling = outer())
            return controlling->unknown()->AddRef();
        return ULONG(addRefOwn(Derived::kTrace.addRef));
    }

    ULONG Release() override
    {
        // While the outer lives the count is its; once it reads 0 (the outer
        // is being torn down) each inner counts on itself.
        TComponentCore_tollan* controlling = outer();
        if (controlling != nullptr && controlling->useCount() != 0)
            return controlling->unknown()->Release();
        bool last = false;
        const SINT32 count = releaseOwn(Derived::kTrace.release, &last);
        if (last)
            static_cast<Derived*>(this)->finalRelease();
        return ULONG(count);
    }

    // The default own query: IUnknown and the component's interface.
    HRESULT queryOwn(CFUUIDBytes interfaceId, void** out)
    {
        if (out == nullptr)
            return E_INVALIDARG;
        if (ShellSameIdentifier_tollan(interfaceId, kIUnknownBytes) ||
            ShellSameIdentifier_tollan(interfaceId, Derived::kOwnInterface)) {
            this->AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

protected:
    explicit TShellComponent_tollan(TComponentCore_tollan* outer)
        : TComponentCore_tollan(outer, static_cast<Interface*>(this), &ownQueryOf)
    {
        ShellTrace_tollan(Derived::kTrace.constructed, 1);
    }
    virtual ~TShellComponent_tollan() = default;

    // Most components go away when their count reaches 0.
    void finalRelease() { delete static_cast<Derived*>(this); }

private:
    static HRESULT ownQueryOf(TComponentCore_tollan* component, CFUUIDBytes interfaceId, void** out)
    {
        return static_cast<Derived*>(static_cast<TShellComponent_tollan*>(component))->queryOwn(interfaceId, out);
    }
};

// A pointer-sized holder of one interface pointer, for the components' members.
template <class Interface>
class TInterfaceHolder_tollan {
public:
    TInterfaceHolder_tollan() = default;
    ~TInterfaceHolder_tollan() { assign(nullptr); }
    TInterfaceHolder_tollan(const TInterfaceHolder_tollan&) = delete;
    TInterfaceHolder_tollan& operator=(const TInterfaceHolder_tollan&) = delete;

    // Nothing when it holds the pointer already; otherwise the new one gets a
    // reference and the old one, after the holder is cleared, gives one back.
    void assign(Interface* pointer)
    {
        if (pointer == m_pointer)
            return;
        if (pointer != nullptr)
            pointer->AddRef();
        if (Interface* old = m_pointer) {
            m_pointer = nullptr;
            old->Release();
        }
        m_pointer = pointer;
    }
    TInterfaceHolder_tollan& operator=(Interface* pointer)
    {
        assign(pointer);
        return *this;
    }
    void clear() { assign(nullptr); }

    Interface* get() const { return m_pointer; }
    Interface* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

private:
    Interface* m_pointer = nullptr;
};
static_assert(sizeof(TInterfaceHolder_tollan<IUnknown>) == sizeof(void*));

// The application server of the factory-made components: each obtains it at
// construction and gives it back when finally disposed. The handle is kept in
// one library-wide variable that every obtain overwrites.
CAppServertollan* ShellObtainAppServer_tollan();
// Gives one use back through that variable; refused (false) when nothing is held.
bool ShellGiveBackAppServer_tollan();
// The handle as it stands, null when none is held.
CAppServertollan* ShellAppServer_tollan();
