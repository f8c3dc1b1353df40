/*
 * Lists the instrument's MIDI ports as a plug-in driver reports them, opens one and carries
 * system-exclusive data both ways. The write method sends directly while the line is idle and
 * otherwise collects messages in a buffer, which a background thread flushes every period or when
 * the driver is ready for more. Incoming data reaches the observer on the driver's thread, is cut
 * into whole messages and goes on to the bridge. Writers, flushes and wake-ups share one recursive
 * output mutex; where the thread's own mutex is needed too, it is taken second. Nothing is
 * accepted for output before startOutputThread.
 */
#include "console/AsyncManager.h"
#include "framework/utilities/ThreadJoin.h"

#include "console/CPJDriverLib.h"
#include "console/EditorSendMessage.h"
#include "platform/corefoundation/CFPlugIn.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kAsyncKindFireWire = 1;
constexpr int kAsyncKindNetwork = 0;
constexpr int kAsyncReceivePort = 1;
// These three turn a port record's buffer value into a capacity in bytes: at the cap (512 - 16) *
// 255 = 126480, for 17 just 255. The cap also keeps the signed product far from overflow.
constexpr UINT32 kAsyncMaxBufferValue = 512;
constexpr UINT32 kAsyncBufferValueBase = 16;
constexpr SINT32 kAsyncBytesPerBufferUnit = 255;

const char kAsyncNotAssigned[] = "Not Assigned";

// Core Foundation keeps constant UUIDs for the life of the process, so the result is borrowed and
// must not be released.
CFUUIDRef asyncConstantUuid(const CFUUIDBytes& b) {
    return CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, b.byte0, b.byte1, b.byte2, b.byte3, b.byte4,
                                          b.byte5, b.byte6, b.byte7, b.byte8, b.byte9, b.byte10, b.byte11,
                                          b.byte12, b.byte13, b.byte14, b.byte15);
}

// The driver's record arrays are the caller's, released with free().
struct AsyncFreeRecords {
    void operator()(void* records) const { std::free(records); }
};
using AsyncRecords = std::unique_ptr<void, AsyncFreeRecords>;

// Releases a driver object on every way out of a scope.
template <typename T>
struct AsyncReleaser {
    void operator()(T* object) const {
        if (object) object->Release();
    }
};
template <typename T>
using AsyncHeld = std::unique_ptr<T, AsyncReleaser<T>>;

// The device ids the audio-interface driver access knows.
bool asyncAudioInterfaceDeviceIds(std::vector<UINT64>& ids) {
    Krestal::CPJDriverLib driver;
    auto info = std::make_unique<CPJDeviceInfo>();
    // A list that was read but is empty still answers true, with no id added.
    if (!driver.getDeviceList(info.get())) return false;
    // Never more entries than the list has, whatever the count says.
    UINT32 const count = std::min(info->count, kCPJMaxDevices);
    for (UINT32 d = 0; d < count; ++d) {
        UINT32 high = 0;
        UINT32 low = 0;
        // The id lies in the entry as two 32-bit words, high word first; memcpy reads them
        // whatever their alignment. High 1 and low 2 give 0x100000002.
        std::memcpy(&high, info->devices[d].bytes + kCPJEntryDeviceId, sizeof high);
        std::memcpy(&low, info->devices[d].bytes + kCPJEntryDeviceId + 4, sizeof low);
        ids.push_back((UINT64(high) << 32) | low);
    }
    return true;
}

// The name runs to the end of the record at most and may lack a terminator, so the search for one
// is bounded by the bytes left. The result is not empty, which lets refreshPortList number several
// nameless devices like other equal names.
QString asyncDeviceName(const UINT8* record) {
    auto const* text = reinterpret_cast<const char*>(record + kvNETDeviceRecordName);
    std::size_t const length = strnlen(text, kvNETDeviceRecordSize - kvNETDeviceRecordName);
    QString const name = QString::fromLatin1(text, qsizetype(length));
    return name.isEmpty() ? QStringLiteral("unnamed") : name;
}

} // namespace

// Takes the output mutex (made with the manager, driver or not).
class CAsyncManager::OutputLock {
public:
    // The mutex is recursive because locked methods call each other: openPort holds it while
    // closePort takes it again.
    explicit OutputLock(const CAsyncManager& manager) : m_mutex(manager.m_outputMutex.get()) {
        if (m_mutex) m_mutex->lock();
    }
    ~OutputLock() {
        if (m_mutex) m_mutex->unlock();
    }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

private:
    std::recursive_mutex* m_mutex;
};

// ---- observer -------------------------------------------------------------------------------

CAsyncPortObserver::CAsyncPortObserver(ModelServiceIMemAPI_tollan* memApi, CAsyncManager* manager)
    : m_bridge(std::make_unique<CBridgeToIMemAPI>(memApi)), m_manager(manager) {}

CAsyncPortObserver::~CAsyncPortObserver() = default;

// No interface is offered; the out pointer is cleared so that the caller is not left with a stale
// one.
HRESULT CAsyncPortObserver::QueryInterface(CFUUIDBytes, void** out) {
    if (out) *out = nullptr;
    return E_FAIL;
}

// Counts nothing, and neither does Release: the manager's unique_ptr alone decides how long the
// observer lives.
ULONG CAsyncPortObserver::AddRef() {
    return 0;
}

ULONG CAsyncPortObserver::Release() {
    return 0;
}

HRESULT CAsyncPortObserver::onPortEvent(UINT32 event, const TvNETPortEventData* data) {
    if (event == kvNETEventDataReceived) {
        if (!data || !data->bytes || data->length == 0) return E_FAIL;
        return splitMessages(data->bytes, data->length, [this](const UINT8* message, int length) {
            return m_bridge->readMIDIFromPort(kAsyncReceivePort, message, length, false, false);
        });
    }
    if (event == kvNETEventReadyToSend) {
        if (m_manager) m_manager->wakeOutputThread();
        return S_OK;
    }
    return E_FAIL;
}

// Walks from each F0 to the byte after the next F7. F0 01 F7 F0 02 F7 gives two calls of three
// bytes: start 0 with stop 3, then start 3 with stop 6. Messages delivered before a malformed part
// stay delivered, although the answer is then E_FAIL.
HRESULT CAsyncPortObserver::splitMessages(const UINT8* bytes, UINT32 length, const Deliver& deliver) {
    if (!bytes || length == 0) return E_FAIL;
    HRESULT result = E_FAIL;
    UINT32 start = 0;
    while (start < length) {
        if (bytes[start] != 0xF0) return E_FAIL;
        // For an F0 in the last place the search length is 0, so nothing past the data is read and
        // the message counts as cut off.
        const void* end = std::memchr(bytes + start + 1, 0xF7, length - start - 1);
        // A message cut off by the end of the data is dropped.
        if (!end) return E_FAIL;
        auto const stop = UINT32(static_cast<const UINT8*>(end) - bytes) + 1;
        // An empty deliver function counts as a refusal; calling it would throw.
        bool const accepted = deliver && deliver(bytes + start, int(stop - start));
        // Neither value is a failure code, so a refused message can be told apart from malformed
        // data.
        result = accepted ? 1 : 0;
        start = stop;
    }
    return result;
}

// ---- output thread --------------------------------------------------------------------------

CAsyncOutputThread::CAsyncOutputThread(CAsyncManager* manager, int periodMs)
    : m_manager(manager), m_periodMs(periodMs) {}

CAsyncOutputThread::~CAsyncOutputThread() {
    {
        // The flag changes under the mutex, so run either sees it before it waits or is already
        // waiting and gets the notification.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wait.notify_all();
    }
    // Joined even when it has ended already: its last writes are ours then.
    Tollan_Threads::join(this);
}

// The flag carries the request, not the notification: several wakes before one flush merge into a
// single one.
void CAsyncOutputThread::wake() {
    if (!isRunning()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_woken = true;
    m_wait.notify_all();
}

// A round ends in a flush whether the wait timed out or was woken, so the buffer is emptied even
// if the driver never reports that it is ready. The wait gives up the mutex while it sleeps.
void CAsyncOutputThread::run() {
    Tollan_Threads::TRunScope runScope(this);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        // A wake that came during the last flush is not lost.
        m_wait.wait_for(lock, std::chrono::milliseconds(m_periodMs), [this] { return m_woken || m_stop; });
        // Cleared before the flush: clearing it afterwards would erase a request that arrived
        // meanwhile.
        m_woken = false;
        // No flush follows a stop; bytes still in the buffer are not sent.
        if (m_stop) break;
        // The flush takes the manager's mutex: a writer must not wait for this one meanwhile.
        lock.unlock();
        m_manager->flushFromThread();
        lock.lock();
    }
}

// ---- manager --------------------------------------------------------------------------------

CAsyncManager::CAsyncManager(ModelServiceIMemAPI_tollan* memApi, AudioDeviceSource audioDevices,
                             int outputPeriodMs)
    : m_observer(std::make_unique<CAsyncPortObserver>(memApi, this)),
      m_audioDevices(audioDevices ? std::move(audioDevices) : AudioDeviceSource(asyncAudioInterfaceDeviceIds)),
      m_outputPeriodMs(outputPeriodMs) {
    // Made whether or not a driver loads: the output thread can start without one
    // and shares the buffer with the writers all the same.
    m_outputMutex = std::make_unique<std::recursive_mutex>();
    // The network driver is tried only when the FireWire one does not load. Without either, the
    // list still gets its entry at index 0, so positions keep their meaning.
    if (!loadDriver(kAsyncKindFireWire) && !loadDriver(kAsyncKindNetwork)) {
        m_ports.append(TAsyncPortEntry{0, 0, QString::fromLatin1(kAsyncNotAssigned), 0});
        return;
    }
    refreshPortList();
}

// Takes things down against their dependence: first the thread, which flushes to the port, then
// port and device, then the driver they came from. The observer goes last because the port was
// given its bare address.
CAsyncManager::~CAsyncManager() {
    std::unique_ptr<CAsyncOutputThread> thread;
    {
        OutputLock const lock(*this);
        // From here on write finds no thread and refuses, and a ready-to-send event wakes nobody.
        thread = std::move(m_outputThread);
    }
    // Joined outside the output mutex, which its last flush may be waiting for.
    thread.reset();
    closePort();
    if (m_driver) m_driver->Release();
    m_driver = nullptr;
    m_observer.reset();
}

// Asks the plug-in factory for an instance and the instance for the driver interface. The instance
// can go right after the query, since by the COM rule the interface handed out carries its own
// reference. m_driver is set only on full success, which leaves the constructor free to try the
// next kind.
bool CAsyncManager::loadDriver(int kind) {
    const CFUUIDBytes& factory =
        kind == kAsyncKindFireWire ? kvNETAsyncFireWireFactoryBytes : kvNETAsyncNetworkFactoryBytes;
    void* made = CFPlugInInstanceCreate(kCFAllocatorDefault, asyncConstantUuid(factory),
                                        asyncConstantUuid(kvNETAsyncPlugInTypeBytes));
    if (!made) return false;
    auto* instance = static_cast<IUnknown*>(made);
    void* driver = nullptr;
    HRESULT const answer = instance->QueryInterface(kvNETAsyncDriverInterfaceBytes, &driver);
    instance->Release();
    if (FAILED(answer) || !driver) {
        // A driver object handed out with a failure is not ours to keep.
        if (driver) static_cast<IvNETAsyncDriver*>(driver)->Release();
        return false;
    }
    m_driver = static_cast<IvNETAsyncDriver*>(driver);
    return true;
}

QStringList CAsyncManager::notAssignedOnly() {
    return QStringList{QString::fromLatin1(kAsyncNotAssigned)};
}

// Opens each device whose record has the instrument's vendor and model and makes an entry for
// every port it reports. The audio-interface ids only mark entries; when they cannot be read, the
// mark is 0.
QStringList CAsyncManager::refreshPortList() {
    std::vector<UINT64> audioIds;
    bool const audioRead = m_audioDevices && m_audioDevices(audioIds);

    m_ports.clear();
    m_ports.append(TAsyncPortEntry{0, 0, QString::fromLatin1(kAsyncNotAssigned), 0});
    if (!m_driver) return notAssignedOnly();

    UINT32 deviceCount = 0;
    void* deviceRecords = nullptr;
    HRESULT const listed = m_driver->GetDeviceList(&deviceCount, &deviceRecords);
    // Taken over before the answer is checked, so the array is freed on the early returns as well.
    AsyncRecords const devices(deviceRecords);
    if (FAILED(listed) || (deviceCount > 0 && !deviceRecords)) return notAssignedOnly();

    for (UINT32 d = 0; d < deviceCount; ++d) {
        const UINT8* record = static_cast<const UINT8*>(deviceRecords) + std::size_t(d) * kvNETDeviceRecordSize;
        if (vNETRecordWord(record, kvNETDeviceRecordVendor) != kInstrumentVendor ||
            vNETRecordWord(record, kvNETDeviceRecordModel) != kInstrumentModel)
            continue;
        UINT64 const deviceId = vNETRecordDeviceId(record);
        IvNETAsyncDevice* opened = nullptr;
        HRESULT const openAnswer = m_driver->OpenDev(deviceId, &opened);
        // Held for this pass of the loop only; openPort opens the device again for itself.
        AsyncHeld<IvNETAsyncDevice> const device(opened);
        if (FAILED(openAnswer) || !device) return notAssignedOnly();

        UINT32 portCount = 0;
        void* portRecords = nullptr;
        HRESULT const portsListed = device->GetPortList(&portCount, &portRecords);
        AsyncRecords const ports(portRecords);
        if (FAILED(portsListed) || (portCount > 0 && !portRecords)) return notAssignedOnly();

        QString const deviceName = asyncDeviceName(record);
        bool const audio =
            audioRead && std::find(audioIds.begin(), audioIds.end(), deviceId) != audioIds.end();
        for (UINT32 p = 0; p < portCount; ++p) {
            const UINT8* portRecord = static_cast<const UINT8*>(portRecords) + std::size_t(p) * kvNETPortRecordSize;
            UINT32 const portId = vNETRecordWord(portRecord, kvNETPortRecordId);
            QString name = deviceName;
            // A port is probed by opening and closing it, and one that does not open gets "! "
            // before its name. The port this manager has selected is already open and is not
            // probed.
            if (deviceId != m_selected.deviceId || portId != m_selected.portId) {
                IvNETAsyncPort* probe = nullptr;
                HRESULT const probed = device->OpenPort(portId, &probe);
                if (FAILED(probed) || !probe) name = QStringLiteral("! ") + name;
                if (probe) {
                    probe->Close(kvNETCloseKind);
                    probe->Release();
                }
            }
            m_ports.append(TAsyncPortEntry{deviceId, portId, name, audio ? 1 : 0});
        }
    }

    // "Not Assigned" has the ids 0 and 0 and so comes first; the stable sort keeps it ahead of an
    // equal entry. Ports of one device end up together, in port order.
    std::stable_sort(m_ports.begin(), m_ports.end(), [](const TAsyncPortEntry& a, const TAsyncPortEntry& b) {
        return a.deviceId != b.deviceId ? a.deviceId < b.deviceId : a.portId < b.portId;
    });

    // Equal names get counters; an unavailable port's name matches nothing.
    for (qsizetype i = 0; i < m_ports.size(); ++i) {
        QString const name = m_ports[i].name;
        if (name.startsWith(QLatin1String("! ")) || name.isEmpty()) continue;
        // The first holder keeps its name: three ports called X become X, X (2) and X (3).
        int counter = 2;
        for (qsizetype j = i + 1; j < m_ports.size(); ++j) {
            if (m_ports[j].name != name) continue;
            m_ports[j].name = name + QStringLiteral(" (") + QString::number(counter) + QLatin1Char(')');
            ++counter;
        }
    }

    QStringList names;
    names.reserve(m_ports.size());
    for (const TAsyncPortEntry& entry : m_ports)
        names.append(entry.name);
    return names;
}

// Device and port are stored in members as soon as they are open, so after a later failure the
// next closePort still releases them. The selected ids are set only once the observer is in place,
// and write depends on them.
int CAsyncManager::openPort(UINT64 deviceId, UINT32 portId) {
    // Writers on other threads see the port and its buffer only complete.
    OutputLock const lock(*this);
    // Closing comes first, so a failed open leaves no port selected, not the previous one.
    closePort();
    // Device id 0 is "Not Assigned": choosing it means just the close above, and succeeds without
    // a driver too.
    if (deviceId == 0) return 1;
    if (!m_driver) return 0;

    IvNETAsyncDevice* device = nullptr;
    if (FAILED(m_driver->OpenDev(deviceId, &device)) || !device) {
        if (device) device->Release();
        qDebug() << "OpenDev failed";
        return 0;
    }
    m_pAsyncDev = device;
    IvNETAsyncPort* port = nullptr;
    if (FAILED(m_pAsyncDev->OpenPort(portId, &port)) || !port) {
        if (port) port->Release();
        qDebug() << "m_pAsyncDev->OpenPort failed";
        return 0;
    }
    m_port = port;
    if (FAILED(m_port->SetObserver(kvNETObserverKind, m_observer.get()))) return 0;

    m_selected.deviceId = deviceId;
    m_selected.portId = portId;

    m_used = 0;
    m_capacity = 0;
    UINT32 count = 0;
    void* records = nullptr;
    HRESULT const listed = m_pAsyncDev->GetPortList(&count, &records);
    AsyncRecords const ports(records);
    if (SUCCEEDED(listed) && count > 0 && records) {
        UINT32 const value =
            std::min(vNETRecordWord(static_cast<const UINT8*>(records), kvNETPortRecordBuffer), kAsyncMaxBufferValue);
        // Signed arithmetic lets a value under 16 go negative instead of wrapping: 10 gives -1530,
        // which the test below turns into no buffer, while 20 gives 1020 bytes.
        m_capacity = (SINT32(value) - SINT32(kAsyncBufferValueBase)) * kAsyncBytesPerBufferUnit;
    }
    // A port without a buffer still works: write finds no room, the flush marks the line idle, and
    // the message is sent directly.
    if (m_capacity < 1) {
        m_capacity = 0;
        m_buffer.clear();
        m_buffer.shrink_to_fit();
    } else {
        m_buffer.assign(std::size_t(m_capacity), 0);
    }
    return 1;
}

int CAsyncManager::openPortAt(int position) {
    // Position 0 is refused too; to drop the port, use closePort or openPort with device id 0.
    if (position < 1 || position >= m_ports.size()) return 0;
    const TAsyncPortEntry& entry = m_ports[position];
    return openPort(entry.deviceId, entry.portId);
}

// Port and device are tested separately, so a half-finished openPort is cleaned up as well. The
// port goes before the device it was opened from. Buffer and capacity stay until a later openPort
// sets them anew.
void CAsyncManager::closePort() {
    OutputLock const lock(*this);
    if (m_port) {
        m_port->Close(kvNETCloseKind);
        m_port->Release();
    }
    if (m_pAsyncDev) m_pAsyncDev->Release();
    m_port = nullptr;
    m_pAsyncDev = nullptr;
    m_selected.deviceId = 0;
    m_selected.portId = 0;
    // What was collected for the closed port goes nowhere.
    m_used = 0;
}

// The caller holds the output mutex and has checked m_port. A successful send clears m_idle, so
// write collects what follows until a flush finds the buffer empty.
HRESULT CAsyncManager::sendNow(const UINT8* bytes, int length) {
    HRESULT const sent = m_port->Send(kvNETSendKind, UINT32(length), bytes, 0);
    if (SUCCEEDED(sent)) m_idle = 0;
    return sent;
}

// With capacity 255, 200 bytes used and a message of 100, only 55 bytes are free: the buffer is
// flushed, the message is copied to its start and m_used becomes 100.
int CAsyncManager::write(const UINT8* bytes, int length) {
    OutputLock const lock(*this);
    // A port whose observer could not be set is not selected, and not written to.
    if (!m_port || m_selected.deviceId == 0 || !bytes || length <= 0) return 0;
    // A failed background flush is reported once: this message is refused unsent, and the next
    // write proceeds normally.
    if (m_failed) {
        m_failed = 0;
        return 0;
    }
    if (m_capacity - m_used < length && !flushLocked()) return 0;
    // Without a thread nothing would flush the buffer later, so the message is refused, even for a
    // direct send.
    if (!m_outputThread) return 0;
    if (m_idle) return SUCCEEDED(sendNow(bytes, length)) ? 1 : 0;
    // Too long to collect even in an emptied buffer: it goes out on its own.
    if (m_capacity - m_used < length) return SUCCEEDED(sendNow(bytes, length)) ? 1 : 0;
    std::memcpy(m_buffer.data() + m_used, bytes, std::size_t(length));
    m_used += length;
    return 1;
}

// The caller holds the output mutex. m_idle is set first and sendNow clears it again: a flush that
// sends leaves 0, one that finds nothing leaves 1, and the next write goes out directly. After a
// failed send m_used is unchanged, so the next flush tries the same bytes again.
bool CAsyncManager::flushLocked() {
    if (!m_outputThread) return false;
    m_idle = 1;
    if (m_used <= 0 || !m_port) return true;
    if (FAILED(sendNow(m_buffer.data(), m_used))) return false;
    m_used = 0;
    return true;
}

void CAsyncManager::flushFromThread() {
    OutputLock const lock(*this);
    if (!flushLocked()) m_failed = 1;
}

bool CAsyncManager::getPortFromIndex(int index, UINT64& deviceId, UINT32& portId) const {
    if (index < 0 || index >= m_ports.size()) {
        deviceId = 0;
        portId = 0;
        return false;
    }
    deviceId = m_ports[index].deviceId;
    portId = m_ports[index].portId;
    return true;
}

// Both ids must match; 0 and 0 finds "Not Assigned" at index 0.
int CAsyncManager::getPortIndex(UINT64 deviceId, UINT32 portId) const {
    for (qsizetype i = 0; i < m_ports.size(); ++i) {
        if (m_ports[i].deviceId == deviceId && m_ports[i].portId == portId) return int(i);
    }
    return -1;
}

// Goes by the selected ids, not by m_port: a port whose observer was refused does not count as
// assigned.
bool CAsyncManager::isPortAssigned() const {
    return m_selected.deviceId != 0;
}

// The first entry decides, because refreshPortList gives all ports of a device the same mark.
int CAsyncManager::isAudioInterfaceDevice(UINT64 deviceId) const {
    for (const TAsyncPortEntry& entry : m_ports) {
        if (entry.deviceId == deviceId) return entry.audioInterface;
    }
    return 0;
}

int CAsyncManager::isAudioInterfacePort(int position) const {
    if (position < 1 || position >= m_ports.size()) return 0;
    return m_ports[position].audioInterface;
}

// A second call does nothing. The mutex is held through the start, so a flush by the new thread
// waits until this method is done.
void CAsyncManager::startOutputThread() {
    OutputLock const lock(*this);
    if (m_outputThread) return;
    m_outputThread = std::make_unique<CAsyncOutputThread>(this, m_outputPeriodMs);
    // Started only once the manager holds it: the thread's flush reads the pointer.
    m_outputThread->start(QThread::HighestPriority);
}

void CAsyncManager::wakeOutputThread() {
    // The driver's thread calls this: the mutex keeps the thread from going meanwhile.
    OutputLock const lock(*this);
    // The thread's own mutex is taken inside the output mutex here. run gives up the former before
    // its flush takes the latter, so the two threads cannot block each other.
    if (m_outputThread) m_outputThread->wake();
}

UINT64 CAsyncManager::selectedDeviceId() const {
    return m_selected.deviceId;
}

UINT32 CAsyncManager::selectedPortId() const {
    return m_selected.portId;
}

// 0 before a port is opened and for one without a usable buffer; closePort does not reset it.
SINT32 CAsyncManager::bufferCapacity() const {
    OutputLock const lock(*this);
    return m_capacity;
}

SINT32 CAsyncManager::bufferedBytes() const {
    OutputLock const lock(*this);
    return m_used;
}
