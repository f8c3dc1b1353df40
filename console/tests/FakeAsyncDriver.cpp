/*
 * Stands in for an installed plug-in driver, with everything kept in memory. A TFakeAsyncDriver
 * puts its TFakeState in a global slot and registers the factory; the factory wraps that state in
 * a driver object, which opens devices, which in turn open ports. These objects share the one
 * state through a shared_ptr: the test scripts it and reads the records back, while the objects
 * consult it on their calls. The state's mutex is not recursive, so no object may be created or
 * destroyed while it is held.
 */
#include "FakeAsyncDriver.h"

#include "platform/corefoundation/CFPlugIn.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace TollanFakeAsync {

namespace {

CFUUIDRef fakeAsyncUuid(const CFUUIDBytes& b) {
    return CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, b.byte0, b.byte1, b.byte2, b.byte3, b.byte4,
                                          b.byte5, b.byte6, b.byte7, b.byte8, b.byte9, b.byte10, b.byte11,
                                          b.byte12, b.byte13, b.byte14, b.byte15);
}

bool fakeAsyncSameId(const CFUUIDBytes& a, const CFUUIDBytes& b) {
    // The struct is sixteen single bytes without padding, so comparing its raw memory compares the
    // ids.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The driver the factory hands out: the one whose scope is alive.
std::mutex g_fakeAsyncCurrentLock;
// A single slot, guarded by the mutex above: a newer scope replaces the state of an older one.
// Objects already handed out keep their own shared_ptr and are not affected.
std::shared_ptr<TFakeState> g_fakeAsyncCurrent;

// Reference counting shared by the three kinds of object.
template <typename Interface>
class FakeAsyncObject : public Interface {
public:
    // Takes the state's lock itself, so a caller that already holds it would deadlock. OpenPort
    // and OpenDev close their locked block before the new for this reason.
    explicit FakeAsyncObject(std::shared_ptr<TFakeState> state) : m_state(std::move(state)) {
        std::lock_guard guard(m_state->lock);
        ++m_state->liveObjects;
    }
    // The guard ends with the body, before m_state is destroyed, so the mutex is still there to
    // unlock even when this object is the state's last owner.
    virtual ~FakeAsyncObject() {
        std::lock_guard guard(m_state->lock);
        --m_state->liveObjects;
    }
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++m_refs); }
    // The count is copied first because after the delete m_refs no longer exists.
    ULONG Release() override {
        int const left = --m_refs;
        if (left == 0) delete this;
        return ULONG(left);
    }

protected:
    std::shared_ptr<TFakeState> m_state;

private:
    // Starts at one: the creator owns a reference, and a single Release without any AddRef deletes
    // the object.
    std::atomic<int> m_refs{1};
};

class FakeAsyncPort final : public FakeAsyncObject<IvNETAsyncPort> {
public:
    using FakeAsyncObject::FakeAsyncObject;
    // A scripted failure leaves the earlier observer in place. The observer is kept as a plain
    // pointer without a reference, so it must outlive its registration.
    HRESULT SetObserver(UINT32 kind, IvNETAsyncPortObserver* observer) override {
        std::lock_guard guard(m_state->lock);
        if (m_state->failSetObserver) return E_FAIL;
        m_state->observer = observer;
        m_state->observerKind = kind;
        return S_OK;
    }
    // The bytes are recorded before the result is decided, so a refused send, by script or by a
    // wrong kind, also appears in sent().
    HRESULT Send(UINT32 kind, UINT32 length, const UINT8* bytes, UINT32) override {
        std::lock_guard guard(m_state->lock);
        m_state->sent.emplace_back(bytes, bytes + length);
        return m_state->failSend || kind != kvNETSendKind ? E_FAIL : S_OK;
    }
    // Forgets the observer, after which deliver() answers E_FAIL. The port object itself lives on
    // until its last Release, which is why openPorts and liveObjects are counted separately.
    HRESULT Close(UINT32) override {
        std::lock_guard guard(m_state->lock);
        ++m_state->closes;
        --m_state->openPorts;
        m_state->observer = nullptr;
        return S_OK;
    }
};

class FakeAsyncDevice final : public FakeAsyncObject<IvNETAsyncDevice> {
public:
    FakeAsyncDevice(std::shared_ptr<TFakeState> state, UINT64 id) : FakeAsyncObject(std::move(state)), m_id(id) {}
    HRESULT GetPortList(UINT32* count, void** records) override {
        std::lock_guard guard(m_state->lock);
        *count = 0;
        *records = nullptr;
        TFakeDevice* device = m_state->device(m_id);
        if (!device || device->failPortList) return E_FAIL;
        // One record more than needed keeps the size above zero, so an empty port list does not
        // hang on what calloc does with a zero size. The zeroed memory also gives fields that are
        // not set here a defined value.
        auto* block = static_cast<UINT8*>(std::calloc(device->ports.size() + 1, kvNETPortRecordSize));
        for (std::size_t p = 0; p < device->ports.size(); ++p) {
            vNETSetRecordWord(block + p * kvNETPortRecordSize, kvNETPortRecordId, device->ports[p].id);
            vNETSetRecordWord(block + p * kvNETPortRecordSize, kvNETPortRecordBuffer, device->ports[p].bufferValue);
        }
        *count = UINT32(device->ports.size());
        *records = block;
        return S_OK;
    }
    HRESULT OpenPort(UINT32 portId, IvNETAsyncPort** port) override {
        *port = nullptr;
        {
            std::lock_guard guard(m_state->lock);
            TFakeDevice* device = m_state->device(m_id);
            if (!device) return E_FAIL;
            bool found = false;
            // The search does not stop at the first match: among ports with the same id, one with
            // failOpen set is enough to refuse the open.
            for (const TFakePort& each : device->ports) {
                if (each.id != portId) continue;
                if (each.failOpen) return E_FAIL;
                found = true;
            }
            if (!found) return E_FAIL;
            ++m_state->openPorts;
        }
        *port = new FakeAsyncPort(m_state);
        return S_OK;
    }

private:
    // The id is kept instead of a pointer, because a later addDevice may move the vector's
    // elements. Each call looks the device up again and so sees the current script.
    UINT64 m_id;
};

class FakeAsyncDriverObject final : public FakeAsyncObject<IvNETAsyncDriver> {
public:
    using FakeAsyncObject::FakeAsyncObject;
    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override {
        *out = nullptr;
        {
            std::lock_guard guard(m_state->lock);
            if (m_state->failQuery || !fakeAsyncSameId(interfaceId, kvNETAsyncDriverInterfaceBytes))
                return E_NOINTERFACE;
        }
        // The caller gets a reference of its own on top of the factory's: the count goes from 1 to
        // 2, and both must be released before the object goes away.
        AddRef();
        *out = static_cast<IvNETAsyncDriver*>(this);
        return S_OK;
    }
    HRESULT GetDeviceList(UINT32* count, void** records) override {
        std::lock_guard guard(m_state->lock);
        *count = 0;
        *records = nullptr;
        if (m_state->failDeviceList) return E_FAIL;
        auto* block = static_cast<UINT8*>(std::calloc(m_state->devices.size() + 1, kvNETDeviceRecordSize));
        for (std::size_t d = 0; d < m_state->devices.size(); ++d) {
            UINT8* record = block + d * kvNETDeviceRecordSize;
            const TFakeDevice& device = m_state->devices[d];
            // The 64-bit id is stored as two words, high half first: 0x0000000500000007 gives 5
            // here and 7 four bytes further on.
            vNETSetRecordWord(record, kvNETDeviceRecordId, UINT32(device.id >> 32));
            vNETSetRecordWord(record, kvNETDeviceRecordId + 4, UINT32(device.id));
            vNETSetRecordWord(record, kvNETDeviceRecordVendor, device.vendor);
            vNETSetRecordWord(record, kvNETDeviceRecordModel, device.model);
            // A name longer than the rest of the record is cut to fit; after a shorter one the
            // zeros from calloc remain.
            std::memcpy(record + kvNETDeviceRecordName, device.name.data(),
                        std::min<std::size_t>(device.name.size(), kvNETDeviceRecordSize - kvNETDeviceRecordName));
        }
        *count = UINT32(m_state->devices.size());
        *records = block;
        return S_OK;
    }
    HRESULT OpenDev(UINT64 deviceId, IvNETAsyncDevice** device) override {
        *device = nullptr;
        {
            std::lock_guard guard(m_state->lock);
            TFakeDevice* known = m_state->device(deviceId);
            if (!known || known->failOpen) return E_FAIL;
        }
        *device = new FakeAsyncDevice(m_state, deviceId);
        return S_OK;
    }
};

// Yields null when no scope is alive. The object's constructor takes the state's lock while the
// slot's lock is held; that order must stay the same everywhere.
void* fakeAsyncFactory(CFAllocatorRef, CFUUIDRef) {
    std::lock_guard guard(g_fakeAsyncCurrentLock);
    if (!g_fakeAsyncCurrent) return nullptr;
    return static_cast<IUnknown*>(new FakeAsyncDriverObject(g_fakeAsyncCurrent));
}

// Any kind other than 1 falls to the network driver's id.
const CFUUIDBytes& fakeAsyncFactoryId(int kind) {
    return kind == 1 ? kvNETAsyncFireWireFactoryBytes : kvNETAsyncNetworkFactoryBytes;
}

} // namespace

// To be called with the state's lock held. The pointer is good only until the device list changes;
// with duplicate ids the first device wins.
TFakeDevice* TFakeState::device(UINT64 id) {
    for (TFakeDevice& each : devices) {
        if (each.id == id) return &each;
    }
    return nullptr;
}

// The state is in the slot before the factory is registered, so a factory call that comes at once
// already finds it.
TFakeAsyncDriver::TFakeAsyncDriver(int kind) : m_state(std::make_shared<TFakeState>()), m_kind(kind) {
    {
        std::lock_guard guard(g_fakeAsyncCurrentLock);
        g_fakeAsyncCurrent = m_state;
    }
    CFUUIDRef const factory = fakeAsyncUuid(fakeAsyncFactoryId(kind));
    CFPlugInRegisterFactoryFunction(factory, fakeAsyncFactory);
    CFPlugInRegisterPlugInType(factory, fakeAsyncUuid(kvNETAsyncPlugInTypeBytes));
}

// Undoes the constructor in reverse: the factory is withdrawn first, then the slot is emptied.
// Objects the code under test still holds keep the state alive.
TFakeAsyncDriver::~TFakeAsyncDriver() {
    CFPlugInUnregisterFactory(fakeAsyncUuid(fakeAsyncFactoryId(m_kind)));
    std::lock_guard guard(g_fakeAsyncCurrentLock);
    g_fakeAsyncCurrent.reset();
}

void TFakeAsyncDriver::addDevice(TFakeDevice device) {
    std::lock_guard guard(m_state->lock);
    m_state->devices.push_back(std::move(device));
}

void TFakeAsyncDriver::setFailDeviceList(bool fail) {
    std::lock_guard guard(m_state->lock);
    m_state->failDeviceList = fail;
}

void TFakeAsyncDriver::setFailQuery(bool fail) {
    std::lock_guard guard(m_state->lock);
    m_state->failQuery = fail;
}

void TFakeAsyncDriver::setFailSetObserver(bool fail) {
    std::lock_guard guard(m_state->lock);
    m_state->failSetObserver = fail;
}

// Returns a copy, so the test can compare it while another thread goes on sending.
std::vector<Bytes> TFakeAsyncDriver::sent() const {
    std::lock_guard guard(m_state->lock);
    return m_state->sent;
}

std::size_t TFakeAsyncDriver::sentCount() const {
    std::lock_guard guard(m_state->lock);
    return m_state->sent.size();
}

int TFakeAsyncDriver::closes() const {
    std::lock_guard guard(m_state->lock);
    return m_state->closes;
}

int TFakeAsyncDriver::openPorts() const {
    std::lock_guard guard(m_state->lock);
    return m_state->openPorts;
}

int TFakeAsyncDriver::liveObjects() const {
    std::lock_guard guard(m_state->lock);
    return m_state->liveObjects;
}

IvNETAsyncPortObserver* TFakeAsyncDriver::observer() const {
    std::lock_guard guard(m_state->lock);
    return m_state->observer;
}

UINT32 TFakeAsyncDriver::observerKind() const {
    std::lock_guard guard(m_state->lock);
    return m_state->observerKind;
}

// observer() has released the lock by the time the callback runs, so the observer may call Send or
// Close from inside it. The event data lies on this stack frame and is valid only during the call.
HRESULT TFakeAsyncDriver::deliver(UINT32 event, const Bytes& bytes) const {
    IvNETAsyncPortObserver* target = observer();
    if (!target) return E_FAIL;
    TvNETPortEventData data{UINT32(bytes.size()), bytes.data()};
    return target->onPortEvent(event, &data);
}

} // namespace TollanFakeAsync
