// IOKit without a kernel: services exist only as the fake driver's devices.
#include "platform/iokit/FakeFWStreamDriver.h"
#include "platform/iokit/IOCFPlugIn.h"
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/VelkorFWStreamDevice.h"

#include <atomic>
#include <cstring>
#include <string>

// Carries only the class name to match. IOServiceMatching allocates it, and it is freed either by
// IOServiceGetMatchingServices, which takes it over, or by IOMatchingRelease.
struct TollanIOMatching {
    std::string className;
};

namespace {

using TollanFakeFW::TDevice;
using TollanFakeFW::TDriverState;

// A COM-style E_NOINTERFACE, as QueryInterface answers it.
constexpr SINT32 kNoInterface = static_cast<SINT32>(0x80000004u);
constexpr CFUUIDBytes kIUnknownBytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Comparing raw memory is enough here because CFUUIDBytes is sixteen single bytes with no padding
// between them.
bool sameUUID(const CFUUIDBytes& a, const CFUUIDBytes& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---- Handles ----------------------------------------------------------------

struct Handle {
    // Tells which of the other fields are in use: services and next for an iterator, service for a
    // single service. IOIteratorNext and IOCreatePlugInInterfaceForService refuse a handle of the
    // other kind.
    bool iterator = false;
    std::vector<std::shared_ptr<TDevice>> services; // an iterator's, in order
    // Index of the service to hand out next. It only moves forward, so a used-up iterator stays
    // used up.
    std::size_t next = 0;
    std::shared_ptr<TDevice> service;               // a service's device
};

// The lock guards the handles and the installed driver, and also the device list and failure flags
// inside that driver's state, which TDriverScope changes while holding it.
struct DeviceRegistry {
    std::mutex lock;
    std::shared_ptr<TDriverState> driver; // null: no driver installed
    // Handles hold shared pointers, so a device found through one stays alive until the handle is
    // released, even if its driver scope has ended.
    std::map<io_object_t, Handle> handles;
    io_object_t lastHandle = 0;
};

DeviceRegistry& deviceRegistry()
{
    static DeviceRegistry instance;
    return instance;
}

// The caller must hold reg.lock. Numbers count up from 1, and a released number is not reused
// until the counter has wrapped. After a wrap the loop skips the null handle and any number still
// open.
io_object_t addHandle(DeviceRegistry& reg, Handle handle)
{
    do {
        ++reg.lastHandle;
    } while (reg.lastHandle == IO_OBJECT_NULL || reg.handles.count(reg.lastHandle));
    reg.handles.emplace(reg.lastHandle, std::move(handle));
    return reg.lastHandle;
}

// ---- The device interface -------------------------------------------------------

struct DeviceImpl;
// The table pointer must stay the first member: callers treat the holder's address as a pointer to
// a table pointer and call (*iface)->Method(iface). The second member leads from that same address
// back to the object.
struct DeviceHolder {
    const VelkorFWStreamDeviceInterface* table;
    DeviceImpl* impl;
};

// One device interface as a client holds it. The count starts at 1 for the pointer that
// plugInQuery hands out, and the shared pointer keeps the device alive without needing the plug-in
// or any handle.
struct DeviceImpl {
    explicit DeviceImpl(std::shared_ptr<TDevice> of);
    // The body runs before the members are destroyed, so the device pointer is still valid for the
    // count.
    ~DeviceImpl() { device->countInterface(-1); }
    DeviceHolder holder;
    std::atomic<UINT32> refs{1};
    std::shared_ptr<TDevice> device;
};

TDevice& dev(void* self)
{
    return *static_cast<DeviceHolder*>(self)->impl->device;
}

UINT32 deviceAddRef(void* self)
{
    return ++static_cast<DeviceHolder*>(self)->impl->refs;
}

// The decremented value is taken once, so exactly one caller sees 0 and deletes. It is also what
// gets returned, because impl may no longer exist by then.
UINT32 deviceRelease(void* self)
{
    DeviceImpl* impl = static_cast<DeviceHolder*>(self)->impl;
    UINT32 const left = --impl->refs;
    if (left == 0)
        delete impl;
    return left;
}

// Both accepted identifiers lead to the same object: the caller gets self back with one more
// reference and owes one more Release. For any other identifier the output is null and the count
// is unchanged.
SINT32 deviceQuery(void* self, CFUUIDBytes interfaceId, void** out)
{
    if (!out)
        return kNoInterface;
    *out = nullptr;
    if (!sameUUID(interfaceId, kVelkorFWStreamDeviceInterfaceBytes) && !sameUUID(interfaceId, kIUnknownBytes))
        return kNoInterface;
    deviceAddRef(self);
    *out = self;
    return 0;
}

// Logs the call under its slot number, then returns the answer scripted for that slot. The slot
// passed in must equal the method's position in kDeviceTable, or tests would script and count the
// wrong call.
SINT32 answerOf(void* self, int slot, std::vector<UINT32> args)
{
    TDevice& device = dev(self);
    device.record(slot, std::move(args));
    return device.answers[slot];
}

// The entry is stored before the scripted answer is read, so it is kept whatever answers[4] holds.
// TDevice stores it as a plain pointer, and notify casts it back to the same function type.
SINT32 setNotification(void* self, VelkorFWNotifyEntry entry, void* object)
{
    dev(self).setNotification(reinterpret_cast<void*>(entry), object);
    return answerOf(self, 4, {});
}

SINT32 getSystemInfo(void* self, void* info)
{
    TDevice& device = dev(self);
    // Recorded ahead of the argument checks, so a call refused for a null or wrongly sized block
    // still shows up in the log.
    device.record(6, {});
    if (!info)
        return kIOReturnBadArgument;
    auto* bytes = static_cast<UINT8*>(info);
    UINT32 size = 0;
    // Copied rather than read through a cast, since the untyped block need not be aligned for a
    // 32-bit value.
    std::memcpy(&size, bytes, 4);
    if (size != kVelkorFWSystemInfoSize)
        return kIOReturnBadArgument;
    // Only an answer of zero or below fills the block. Copying starts at byte 4, so the caller's
    // size word survives, and a short script leaves the rest alone: 100 scripted bytes change
    // bytes 4 to 99 only.
    if (device.systemInfoAnswer <= 0 && device.systemInfo.size() > 4) {
        std::size_t const n = std::min<std::size_t>(device.systemInfo.size(), kVelkorFWSystemInfoSize);
        std::memcpy(bytes + 4, device.systemInfo.data() + 4, n - 4);
    }
    return device.systemInfoAnswer;
}

// Answers from its own two scripted fields rather than from answers[7], and writes the flag
// whatever the answer is.
SINT32 isCurrentDevice(void* self, UINT32* flag)
{
    TDevice& device = dev(self);
    device.record(7, {});
    if (!flag)
        return kIOReturnBadArgument;
    *flag = device.currentFlag;
    return device.currentAnswer;
}

SINT32 getDeviceStatus(void* self, UINT32 idHigh, UINT32 idLow, void* status)
{
    TDevice& device = dev(self);
    device.record(9, {idHigh, idLow});
    if (!status)
        return kIOReturnBadArgument;
    auto* bytes = static_cast<UINT8*>(status);
    UINT32 size = 0;
    std::memcpy(&size, bytes, 4);
    if (size != kVelkorFWDeviceStatusSize)
        return kIOReturnBadArgument;
    SINT32 answer = 1;
    std::vector<UINT8> block;
    // The id is joined from its halves, so 1 and 2 look up 0x0000000100000002. Widening before the
    // shift matters, because a 32-bit value cannot be shifted by 32. An id without a script
    // answers 1 and leaves the caller's block untouched.
    if (!device.status((UINT64(idHigh) << 32) | idLow, answer, block))
        return 1;
    // Same rule as in getSystemInfo: a positive answer writes nothing, and the first four bytes of
    // the script are never copied out.
    if (answer <= 0 && block.size() > 4) {
        std::size_t const n = std::min<std::size_t>(block.size(), kVelkorFWDeviceStatusSize);
        std::memcpy(bytes + 4, block.data() + 4, n - 4);
    }
    return answer;
}

// The one-line methods from here on keep no state of their own. Their arguments end up only in the
// call log, and the result is whatever was scripted for the slot.
SINT32 setClockMode(void* self, UINT32 a) { return answerOf(self, 13, {a}); }
SINT32 setSyncMode(void* self, UINT32 a) { return answerOf(self, 14, {a}); }
SINT32 setRouting(void* self, UINT32 a, UINT32 b, UINT32 c) { return answerOf(self, 15, {a, b, c}); }
SINT32 setMixerLevel(void* self, UINT32 a, UINT32 b, UINT32 c, UINT32 d)
{
    return answerOf(self, 16, {a, b, c, d});
}
// There is one option per device, not one per id: the two id halves are recorded but do not select
// anything. The output is written only for an answer of zero or below, and may be null.
SINT32 getDeviceOption(void* self, UINT32 idHigh, UINT32 idLow, UINT32* option)
{
    SINT32 const answer = answerOf(self, 17, {idHigh, idLow});
    if (option && answer <= 0)
        *option = dev(self).option;
    return answer;
}
SINT32 setClockSource(void* self, UINT32 a, UINT32 b) { return answerOf(self, 18, {a, b}); }
SINT32 setMonitor(void* self, UINT32 a) { return answerOf(self, 22, {a}); }
SINT32 setInputGain(void* self, UINT32 a, UINT32 b) { return answerOf(self, 23, {a, b}); }
SINT32 setOutputGain(void* self, UINT32 a, UINT32 b, UINT32 c) { return answerOf(self, 24, {a, b, c}); }
// The new option is stored only when the scripted answer is zero or below, so a scripted failure
// leaves the earlier value for getDeviceOption to return.
SINT32 setDeviceOption(void* self, UINT32 idHigh, UINT32 idLow, UINT32 option)
{
    SINT32 const answer = answerOf(self, 27, {idHigh, idLow, option});
    if (answer <= 0)
        dev(self).option = option;
    return answer;
}
SINT32 resetDevice(void* self) { return answerOf(self, 28, {}); }
SINT32 getDriverProperty(void* self, UINT32 a, UINT32 b) { return answerOf(self, 29, {a, b}); }

// Position is meaning here: six entries to a row, so setClockMode, second in the third row, is
// slot 13, the number it passes to answerOf. Placeholder slots are null. The table lives as long
// as the program, so holders can point at it freely.
constexpr VelkorFWStreamDeviceInterface kDeviceTable{
    nullptr,        deviceQuery,   deviceAddRef,   deviceRelease,  setNotification, nullptr,
    getSystemInfo,  isCurrentDevice, nullptr,      getDeviceStatus, nullptr,        nullptr,
    nullptr,        setClockMode,  setSyncMode,    setRouting,     setMixerLevel,   getDeviceOption,
    setClockSource, nullptr,       nullptr,        nullptr,        setMonitor,      setInputGain,
    setOutputGain,  nullptr,       nullptr,        setDeviceOption, resetDevice,    getDriverProperty,
};

DeviceImpl::DeviceImpl(std::shared_ptr<TDevice> of)
    : holder{&kDeviceTable, this}
    , device(std::move(of))
{
    // Uses the member, because the parameter has been moved from and is null by now.
    device->countInterface(1);
}

// ---- The user-client plug-in ---------------------------------------------------

struct PlugInImpl;
struct PlugInHolder {
    const IOCFPlugInInterface* table;
    PlugInImpl* impl;
};

// Built like DeviceImpl, with its own count starting at 1. Device interfaces do not refer back to
// it, so they keep working after the plug-in is gone.
struct PlugInImpl {
    explicit PlugInImpl(std::shared_ptr<TDevice> of);
    ~PlugInImpl() { device->countPlugIn(-1); }
    PlugInHolder holder;
    std::atomic<UINT32> refs{1};
    std::shared_ptr<TDevice> device;
};

UINT32 plugInAddRef(void* self)
{
    return ++static_cast<PlugInHolder*>(self)->impl->refs;
}

UINT32 plugInRelease(void* self)
{
    PlugInImpl* impl = static_cast<PlugInHolder*>(self)->impl;
    UINT32 const left = --impl->refs;
    if (left == 0)
        delete impl;
    return left;
}

// Each success creates a separate DeviceImpl that the caller must Release. Unlike deviceQuery,
// this accepts the device interface identifier alone and not the IUnknown one.
SINT32 plugInQuery(void* self, CFUUIDBytes interfaceId, void** out)
{
    if (!out)
        return kNoInterface;
    *out = nullptr;
    const std::shared_ptr<TDevice>& device = static_cast<PlugInHolder*>(self)->impl->device;
    if (!sameUUID(interfaceId, kVelkorFWStreamDeviceInterfaceBytes) || device->failQuery)
        return kNoInterface;
    // Scripts a driver that reports success but hands out nothing, so callers have to check the
    // pointer as well as the result.
    if (device->noInterface)
        return 0;
    auto* impl = new DeviceImpl(device);
    *out = &impl->holder;
    return 0;
}

constexpr IOCFPlugInInterface kPlugInTable{nullptr, plugInQuery, plugInAddRef, plugInRelease, 1, 0};

PlugInImpl::PlugInImpl(std::shared_ptr<TDevice> of)
    : holder{&kPlugInTable, this}
    , device(std::move(of))
{
    device->countPlugIn(1);
}

} // namespace

// ---- IOKit ------------------------------------------------------------------------

kern_return_t IOMasterPort(mach_port_t, mach_port_t* masterPort)
{
    if (!masterPort)
        return kIOReturnBadArgument;
    DeviceRegistry& reg = deviceRegistry();
    std::lock_guard guard(reg.lock);
    // Having no driver installed is not a failure: the port is still handed out, and the lookup
    // that follows simply finds no services.
    if (reg.driver && reg.driver->failMasterPort) {
        *masterPort = MACH_PORT_NULL;
        return KERN_FAILURE;
    }
    *masterPort = 1;
    return KERN_SUCCESS;
}

// The result belongs to the caller until it is passed to IOServiceGetMatchingServices. A null or
// empty name gives null, which that lookup answers with kIOReturnBadArgument.
IOMatchingDictionaryRef IOServiceMatching(const char* className)
{
    if (!className || !*className)
        return nullptr;
    return new TollanIOMatching{className};
}

// Only for a dictionary that was never passed to a lookup, since the lookup has already deleted it
// otherwise. Null is allowed.
void IOMatchingRelease(IOMatchingDictionaryRef matching)
{
    delete matching;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t, IOMatchingDictionaryRef matching, io_iterator_t* existing)
{
    // Ownership is taken before any check, so the dictionary is freed on every return path,
    // including the failing ones.
    std::unique_ptr<TollanIOMatching> owned(matching);
    if (!owned || !existing)
        return kIOReturnBadArgument;
    *existing = IO_OBJECT_NULL;
    DeviceRegistry& reg = deviceRegistry();
    std::lock_guard guard(reg.lock);
    if (reg.driver && reg.driver->failMatching)
        return kIOReturnError;
    Handle iterator;
    iterator.iterator = true;
    // The device list is copied, so devices added later do not appear in this iterator. Another
    // class name still succeeds, with an empty iterator that the caller must release like any
    // other.
    if (reg.driver && owned->className == kVelkorFWStreamDeviceClass)
        iterator.services = reg.driver->devices;
    *existing = addHandle(reg, std::move(iterator));
    return KERN_SUCCESS;
}

io_object_t IOIteratorNext(io_iterator_t iterator)
{
    DeviceRegistry& reg = deviceRegistry();
    std::lock_guard guard(reg.lock);
    auto found = reg.handles.find(iterator);
    if (found == reg.handles.end() || !found->second.iterator)
        return IO_OBJECT_NULL;
    Handle& walk = found->second;
    if (walk.next >= walk.services.size())
        return IO_OBJECT_NULL;
    Handle service;
    // Hands out the current service and steps on in one go. Each service gets a handle of its own,
    // which the caller releases separately from the iterator.
    service.service = walk.services[walk.next++];
    return addHandle(reg, std::move(service));
}

kern_return_t IOObjectRelease(io_object_t object)
{
    DeviceRegistry& reg = deviceRegistry();
    std::lock_guard guard(reg.lock);
    // Releasing null or an already released handle erases nothing and reports a bad argument.
    // Plug-ins made from the handle are not affected, as they hold the device themselves.
    return reg.handles.erase(object) ? KERN_SUCCESS : kIOReturnBadArgument;
}

kern_return_t IOCreatePlugInInterfaceForService(io_service_t service, CFUUIDRef plugInType,
                                                CFUUIDRef interfaceType, IOCFPlugInInterface*** plugIn,
                                                SINT32* score)
{
    if (!plugIn || !score)
        return kIOReturnBadArgument;
    *plugIn = nullptr;
    *score = 0;
    // The device is copied out under the lock and used after it is dropped, so it stays valid even
    // if another thread releases the handle meanwhile.
    std::shared_ptr<TDevice> device;
    {
        DeviceRegistry& reg = deviceRegistry();
        std::lock_guard guard(reg.lock);
        auto found = reg.handles.find(service);
        if (found == reg.handles.end() || found->second.iterator)
            return kIOReturnBadArgument;
        device = found->second.service;
    }
    if (!sameUUID(CFUUIDGetUUIDBytes(plugInType), kVelkorFWStreamPlugInTypeBytes)
        || !sameUUID(CFUUIDGetUUIDBytes(interfaceType), kIOCFPlugInInterfaceIDBytes))
        return kIOReturnUnsupported;
    if (device->failPlugIn)
        return kIOReturnError;
    // As with noInterface, this is success with a null result; the caller must test the plug-in
    // pointer too.
    if (device->noPlugIn)
        return kIOReturnSuccess;
    // The caller owns the single starting reference and gives it back through
    // IODestroyPlugInInterface. The cast below relies on the table pointer being the holder's
    // first member.
    auto* impl = new PlugInImpl(device);
    *plugIn = reinterpret_cast<IOCFPlugInInterface**>(&impl->holder);
    *score = 0;
    return kIOReturnSuccess;
}

// Drops one reference only. If the client took more through AddRef, the plug-in lives until those
// are released.
kern_return_t IODestroyPlugInInterface(IOCFPlugInInterface** plugIn)
{
    if (!plugIn)
        return kIOReturnBadArgument;
    (*plugIn)->Release(plugIn);
    return kIOReturnSuccess;
}

// ---- The fake driver's script ---------------------------------------------------------

namespace TollanFakeFW {

// Scripting the same id again replaces its earlier answer and block.
void TDevice::setStatus(UINT64 deviceId, SINT32 answer, std::vector<UINT8> block)
{
    std::lock_guard guard(m_lock);
    m_status[deviceId] = {answer, std::move(block)};
}

// Copies the block out, so the caller works on its own data without the lock. The outputs stay as
// they were when the id is unknown.
bool TDevice::status(UINT64 deviceId, SINT32& answer, std::vector<UINT8>& block) const
{
    std::lock_guard guard(m_lock);
    auto found = m_status.find(deviceId);
    if (found == m_status.end())
        return false;
    answer = found->second.first;
    block = found->second.second;
    return true;
}

std::vector<TCall> TDevice::calls() const
{
    std::lock_guard guard(m_lock);
    return m_calls;
}

int TDevice::callCount(int slot) const
{
    std::lock_guard guard(m_lock);
    int count = 0;
    for (const TCall& call : m_calls)
        count += call.slot == slot;
    return count;
}

int TDevice::livePlugIns() const
{
    std::lock_guard guard(m_lock);
    return m_livePlugIns;
}

int TDevice::liveInterfaces() const
{
    std::lock_guard guard(m_lock);
    return m_liveInterfaces;
}

bool TDevice::hasNotification() const
{
    std::lock_guard guard(m_lock);
    return m_entry != nullptr;
}

// The entry and its object are read together under the lock, but the call is made after it is
// released. The callback can therefore call back into this device, where record takes the same
// lock. Without an entry the result is -1.
SINT32 TDevice::notify(UINT32 event, UINT32 a, UINT32 b, UINT32 c, UINT32 d)
{
    VelkorFWNotifyEntry entry = nullptr;
    void* object = nullptr;
    {
        std::lock_guard guard(m_lock);
        entry = reinterpret_cast<VelkorFWNotifyEntry>(m_entry);
        object = m_entryObject;
    }
    return entry ? entry(object, event, a, b, c, d) : -1;
}

void TDevice::record(int slot, std::vector<UINT32> args)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back({slot, std::move(args)});
}

void TDevice::countPlugIn(int delta)
{
    std::lock_guard guard(m_lock);
    m_livePlugIns += delta;
}

void TDevice::countInterface(int delta)
{
    std::lock_guard guard(m_lock);
    m_liveInterfaces += delta;
}

// Both values change under one lock, so notify cannot pair a new entry with an old object. A null
// entry removes the notification.
void TDevice::setNotification(void* entry, void* object)
{
    std::lock_guard guard(m_lock);
    m_entry = entry;
    m_entryObject = object;
}

// Installs a fresh driver and remembers the one it replaces, so scopes can be nested. They must
// end in reverse order of creation, since each puts back what it found.
TDriverScope::TDriverScope()
    : m_state(std::make_shared<TDriverState>())
{
    DeviceRegistry& reg = deviceRegistry();
    std::lock_guard guard(reg.lock);
    m_previous = reg.driver;
    reg.driver = m_state;
}

TDriverScope::~TDriverScope()
{
    DeviceRegistry& reg = deviceRegistry();
    std::lock_guard guard(reg.lock);
    reg.driver = m_previous;
}

// Takes the registry lock because a lookup copies this list under it. The returned pointer lets a
// test script the device and inspect it afterwards.
std::shared_ptr<TDevice> TDriverScope::addDevice()
{
    auto device = std::make_shared<TDevice>();
    DeviceRegistry& reg = deviceRegistry();
    std::lock_guard guard(reg.lock);
    m_state->devices.push_back(device);
    return device;
}

void TDriverScope::setFailMasterPort(bool fail)
{
    DeviceRegistry& reg = deviceRegistry();
    std::lock_guard guard(reg.lock);
    m_state->failMasterPort = fail;
}

void TDriverScope::setFailMatching(bool fail)
{
    DeviceRegistry& reg = deviceRegistry();
    std::lock_guard guard(reg.lock);
    m_state->failMatching = fail;
}

// Counts iterators and services not yet released. Plug-ins and interfaces are counted per device
// instead, by livePlugIns and liveInterfaces.
int openHandleCount()
{
    DeviceRegistry& reg = deviceRegistry();
    std::lock_guard guard(reg.lock);
    return static_cast<int>(reg.handles.size());
}

} // namespace TollanFakeFW
