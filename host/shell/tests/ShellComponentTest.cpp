// The component base: counting, queries, aggregation, the interface holder
// and the application-server handle.
#include "host/shell/ShellComponent.h"

#include "framework/appserver/AppServer.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Drives the component base through two small components. Thing is the plain one; Outer builds a
// Thing with itself as the outer, so calls on the inner are counted on the Outer. A Release that
// reaches zero leads to finalRelease, which normally deletes the object, and the destructor
// records the disposal in a Tally. Counted stands in for a component where the holder alone is
// under test. The two server tests at the end share one handle and need it to be empty when they
// start.
inline constexpr CFUUIDBytes kThingBytes = NS_HostIds_tollan::uuidBytes("6D2E1A40-55C1-4F0B-9B7E-0A1B2C3D4E5F");
inline constexpr CFUUIDBytes kOuterBytes = NS_HostIds_tollan::uuidBytes("6D2E1A41-55C1-4F0B-9B7E-0A1B2C3D4E5F");
inline constexpr CFUUIDBytes kNobodyBytes = NS_HostIds_tollan::uuidBytes("6D2E1A4F-55C1-4F0B-9B7E-0A1B2C3D4E5F");

class IThing : public IUnknown {
public:
    virtual int thing() = 0;

protected:
    // Protected, so code that holds an IThing pointer cannot delete it and has to call Release.
    ~IThing() = default;
};

class IOuterThing : public IUnknown {
public:
    virtual int outerThing() = 0;

protected:
    ~IOuterThing() = default;
};

// Kept outside the component and read after the component has deleted itself, so it must outlive
// it.
struct Tally {
    int disposed = 0;
    int finalReleases = 0;
    bool keepAlive = false; // final release leaves the object for the test to inspect
};

class Thing : public TShellComponent_tollan<IThing, Thing> {
public:
    static constexpr const TComponentTrace_tollan& kTrace = shellComponentTrace("CompIMPServices");
    // The base answers QueryInterface for this identifier as well as for IUnknown.
    static constexpr CFUUIDBytes kOwnInterface = kThingBytes;

    // With a null outer the component stands alone and keeps its own count.
    Thing(TComponentCore_tollan* outer, Tally& tally) : TShellComponent_tollan(outer), m_tally(tally) {}
    int thing() override { return 7; }
    // For the keepAlive case, where the final release leaves the object standing and the protected
    // destructor keeps a test from deleting it directly.
    void destroy() { delete this; }

protected:
    ~Thing() override { ++m_tally.disposed; }

private:
    // The base calls finalRelease on the derived class, where it is private.
    friend class TShellComponent_tollan<IThing, Thing>;
    void finalRelease()
    {
        ++m_tally.finalReleases;
        if (!m_tally.keepAlive)
            delete this;
    }

    Tally& m_tally;
};

// An outer that aggregates one Thing and answers its interface through it.
class Outer : public TShellComponent_tollan<IOuterThing, Outer> {
public:
    static constexpr const TComponentTrace_tollan& kTrace = shellComponentTrace("CompIMPInitialise_tollan");
    static constexpr CFUUIDBytes kOwnInterface = kOuterBytes;

    Outer(Tally& tally, Tally& innerTally) : TShellComponent_tollan(nullptr), m_tally(tally)
    {
        // A new Thing already carries one reference. The holder's AddRef and the Release below
        // cancel out, so that first reference becomes the holder's and both components end up at a
        // count of one.
        m_innerComponent = new Thing(this, innerTally);
        m_inner = m_innerComponent;
        m_innerComponent->Release(); // the holder keeps the only reference
    }
    int outerThing() override { return 11; }
    Thing* inner() const { return m_innerComponent; }

    HRESULT queryOwn(CFUUIDBytes interfaceId, void** out)
    {
        // The outer's own interfaces come first, so IUnknown stays with the outer. Just
        // E_NOINTERFACE is passed on to the inner; another result, success or failure, goes back
        // as it is.
        const HRESULT own = TShellComponent_tollan::queryOwn(interfaceId, out);
        if (own != E_NOINTERFACE || m_innerComponent == nullptr)
            return own;
        // The inner's QueryInterface refers to its outer, as its answer for IUnknown shows, so the
        // inner is asked for its own interfaces through ownQuery.
        return m_innerComponent->ownQuery(interfaceId, out);
    }

protected:
    ~Outer() override { ++m_tally.disposed; }

private:
    friend class TShellComponent_tollan<IOuterThing, Outer>;
    void finalRelease()
    {
        ++m_tally.finalReleases;
        // Tear-down code that touches the component once more must not start
        // a second final release.
        void* again = nullptr;
        // The count goes from 0 to 1 and back to 0 here, while finalReleases must stay at 1.
        if (QueryInterface(kIUnknownBytes, &again) == S_OK)
            static_cast<IUnknown*>(again)->Release();
        // Emptied first, so a query that arrives while the inner is being released is no longer
        // passed to it. The holder is cleared before the delete because the inner was given this
        // object as its outer.
        m_innerComponent = nullptr;
        m_inner.clear();
        delete this;
    }

    Tally& m_tally;
    TInterfaceHolder_tollan<IThing> m_inner;
    // Kept beside the holder because ownQuery and useCount are not reachable through IThing; it
    // owns no reference.
    Thing* m_innerComponent = nullptr;
};

TEST(ShellComponent, CountsUpAndDownAndDisposesAtZero)
{
    Tally tally;
    auto* thing = new Thing(nullptr, tally);
    EXPECT_EQ(thing->useCount(), 1);
    EXPECT_EQ(thing->AddRef(), 2u);
    EXPECT_EQ(thing->Release(), 1u);
    EXPECT_EQ(tally.disposed, 0);
    // This release deletes the component, so from here on the tally is all that may be read.
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(tally.disposed, 1);
    EXPECT_EQ(tally.finalReleases, 1);
}

TEST(ShellComponent, ReleaseAtZeroIsRefusedAndFinalReleaseRunsOnce)
{
    Tally tally;
    // Without this the first Release would delete the object and the calls after it would touch
    // freed memory.
    tally.keepAlive = true;
    auto* thing = new Thing(nullptr, tally);
    EXPECT_EQ(thing->Release(), 0u);
    // The count stays at 0 instead of falling to -1, which is why the AddRef below returns 1.
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(thing->useCount(), 0);
    EXPECT_EQ(tally.finalReleases, 1);
    // Rising and falling again during the tear-down does not repeat it.
    EXPECT_EQ(thing->AddRef(), 1u);
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(tally.finalReleases, 1);
    thing->destroy();
    EXPECT_EQ(tally.disposed, 1);
}

TEST(ShellComponent, QueryAnswersItsOwnInterfacesOnly)
{
    Tally tally;
    auto* thing = new Thing(nullptr, tally);
    struct Case {
        const char* name;
        CFUUIDBytes id;
        HRESULT result;
    };
    const Case cases[] = {
        {"IUnknown", kIUnknownBytes, S_OK},
        {"own", kThingBytes, S_OK},
        {"other", kNobodyBytes, E_NOINTERFACE},
        {"ISpecifyPropertyPages", kISpecifyPropertyPagesBytes, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        // Starts non-null, so that a refused query is seen to clear it.
        void* out = reinterpret_cast<void*>(0x1);
        const SINT32 before = thing->useCount();
        EXPECT_EQ(thing->QueryInterface(c.id, &out), c.result) << c.name;
        if (c.result == S_OK) {
            EXPECT_EQ(out, static_cast<IThing*>(thing)) << c.name;
            EXPECT_EQ(thing->useCount(), before + 1) << c.name;
            thing->Release();
        } else {
            EXPECT_EQ(out, nullptr) << c.name;
            EXPECT_EQ(thing->useCount(), before) << c.name;
        }
    }
    // With nowhere to put the answer the query fails and must not leave a reference behind.
    EXPECT_EQ(thing->QueryInterface(kIUnknownBytes, nullptr), E_INVALIDARG);
    EXPECT_EQ(thing->useCount(), 1);
    thing->Release();
    EXPECT_EQ(tally.disposed, 1);
}

TEST(ShellComponent, InnerCountsOnItsOuterWhileTheOuterLives)
{
    Tally outerTally, innerTally;
    auto* outer = new Outer(outerTally, innerTally);
    Thing* inner = outer->inner();
    EXPECT_EQ(outer->useCount(), 1);
    EXPECT_EQ(inner->useCount(), 1);

    // The returned 2 is the outer's new count; the inner's own count stays at 1, the holder's
    // reference.
    EXPECT_EQ(inner->AddRef(), 2u);
    EXPECT_EQ(outer->useCount(), 2);
    EXPECT_EQ(inner->useCount(), 1);
    EXPECT_EQ(inner->Release(), 1u);
    EXPECT_EQ(outer->useCount(), 1);
    EXPECT_EQ(inner->useCount(), 1);

    // IUnknown on the inner component is answered by the outer.
    void* unknown = nullptr;
    ASSERT_EQ(inner->QueryInterface(kIUnknownBytes, &unknown), S_OK);
    // Cast to the interface first, since a void pointer compares by bare address and the interface
    // part need not sit where the object starts.
    EXPECT_EQ(unknown, static_cast<void*>(static_cast<IOuterThing*>(outer)));
    EXPECT_EQ(outer->useCount(), 2);
    static_cast<IUnknown*>(unknown)->Release();

    // The outer hands out the inner's interface; releasing it counts on the outer.
    void* thing = nullptr;
    ASSERT_EQ(outer->QueryInterface(kThingBytes, &thing), S_OK);
    EXPECT_EQ(thing, static_cast<void*>(static_cast<IThing*>(inner)));
    EXPECT_EQ(static_cast<IThing*>(thing)->thing(), 7);
    EXPECT_EQ(outer->useCount(), 2);
    EXPECT_EQ(static_cast<IThing*>(thing)->Release(), 1u);
    EXPECT_EQ(outer->useCount(), 1);

    void* nothing = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(outer->QueryInterface(kNobodyBytes, &nothing), E_NOINTERFACE);
    EXPECT_EQ(nothing, nullptr);

    EXPECT_EQ(outer->Release(), 0u);
    EXPECT_EQ(outerTally.disposed, 1);
    EXPECT_EQ(innerTally.disposed, 1);
}

TEST(ShellComponent, OuterTearDownDisposesItsInnerOnce)
{
    Tally outerTally, innerTally;
    auto* outer = new Outer(outerTally, innerTally);
    EXPECT_EQ(outer->Release(), 0u);
    EXPECT_EQ(outerTally.finalReleases, 1);
    EXPECT_EQ(outerTally.disposed, 1);
    EXPECT_EQ(innerTally.finalReleases, 1);
    EXPECT_EQ(innerTally.disposed, 1);
}

TEST(ShellComponent, CountsStayExactUnderConcurrentUse)
{
    Tally tally;
    auto* thing = new Thing(nullptr, tally);
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([thing] {
            for (int i = 0; i < kRounds; ++i) {
                // The creator's reference keeps the count at 1 or more, between 1 and 9 with eight
                // threads, so no Release here may dispose. A lost update among the 16000 pairs
                // would leave a final count other than 1 or dispose too early.
                thing->AddRef();
                thing->Release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(thing->useCount(), 1);
    EXPECT_EQ(tally.disposed, 0);
    thing->Release();
    EXPECT_EQ(tally.disposed, 1);
}

// A counted stand-in for the holder tests.
class Counted : public IUnknown {
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++count); }
    ULONG Release() override { return ULONG(--count); }
    // Starts at the owner's one reference. Reaching zero deletes nothing, so the object can live
    // on the stack.
    int count = 1;
};

TEST(ShellComponent, HolderTakesAndGivesBackReferences)
{
    Counted first, second;
    {
        TInterfaceHolder_tollan<IUnknown> holder;
        EXPECT_FALSE(holder);
        holder = &first;
        EXPECT_EQ(first.count, 2);
        holder = &first; // already held: nothing
        EXPECT_EQ(first.count, 2);
        holder = &second;
        EXPECT_EQ(first.count, 1);
        EXPECT_EQ(second.count, 2);
        EXPECT_EQ(holder.get(), &second);
        holder.clear();
        EXPECT_EQ(second.count, 1);
        EXPECT_EQ(holder.get(), nullptr);
        // Left set on purpose, so that the destructor has a reference to give back.
        holder = &first;
    }
    EXPECT_EQ(first.count, 1); // the holder's destruction gave it back
}

// The holder is cleared before the old pointer hears its release, so a
// release that looks at the holder finds it empty.
TEST(ShellComponent, HolderIsClearedBeforeTheOldPointerIsReleased)
{
    struct Watcher : Counted {
        TInterfaceHolder_tollan<IUnknown>* holder = nullptr;
        // Starts non-null, so finding null afterwards proves that Release ran and saw an empty
        // holder.
        IUnknown* seen = reinterpret_cast<IUnknown*>(0x1);
        ULONG Release() override
        {
            seen = holder->get();
            return Counted::Release();
        }
    };
    Watcher watched;
    TInterfaceHolder_tollan<IUnknown> holder;
    watched.holder = &holder;
    holder = &watched;
    holder.clear();
    EXPECT_EQ(watched.seen, nullptr);
}

TEST(ShellComponent, ApplicationServerHandleFollowsTheUses)
{
    CAppServertollan* server = ShellObtainAppServer_tollan();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(ShellAppServer_tollan(), server);
    const SINT32 uses = server->usageCount();
    // The counts below, 1 to 2, back to 1 and then gone, hold only from this start.
    ASSERT_EQ(uses, 1); // nobody else in this program uses the server
    EXPECT_EQ(ShellObtainAppServer_tollan(), server);
    EXPECT_EQ(server->usageCount(), uses + 1);

    EXPECT_TRUE(ShellGiveBackAppServer_tollan());
    EXPECT_EQ(server->usageCount(), uses);
    EXPECT_EQ(ShellAppServer_tollan(), server);
    // The server pointer must not be used after this call; the handle is asked instead.
    EXPECT_TRUE(ShellGiveBackAppServer_tollan());
    // The last use went with the server; no handle to it is kept.
    EXPECT_EQ(ShellAppServer_tollan(), nullptr);
}

TEST(ShellComponent, GivingBackWithoutAHandleIsRefused)
{
    // Holds only if earlier tests gave back all their uses.
    ASSERT_EQ(ShellAppServer_tollan(), nullptr);
    EXPECT_FALSE(ShellGiveBackAppServer_tollan());
}

} // namespace
