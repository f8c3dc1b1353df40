/*
 * Reaches the FireWire stream devices through their IOKit plug-ins and copies fixed parts of the
 * driver's raw blocks into the system's structures. initialize has to run first: it collects the
 * plug-ins and device interfaces and picks the device that reports itself as current. Status reads
 * and forwarded operations go through that one interface, even when they carry the id of a device,
 * and answer -1 while none is current. A driver notification can change the choice later, so the
 * index is looked up anew for each operation instead of being kept by callers.
 */
#include "console/CPJSystemMac.h"

#include "platform/corefoundation/CFUUID.h"
#include "platform/iokit/IOCFPlugIn.h"
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/VelkorFWStreamDevice.h"
#include "services/events/UDebug.h"

#include <QDesktopServices>
#include <QLocale>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

namespace {

constexpr char kDeviceClass[] = "VelkorFWStreamDevice";
// FFC1AF3E-D305-4457-8150-2DFA2A684261
constexpr CFUUIDBytes kPlugInType{0xFF, 0xC1, 0xAF, 0x3E, 0xD3, 0x05, 0x44, 0x57,
                                  0x81, 0x50, 0x2D, 0xFA, 0x2A, 0x68, 0x42, 0x61};
// C244E858-109C-11D4-91D4-0050E4C6426F
constexpr CFUUIDBytes kPlugInInterface{0xC2, 0x44, 0xE8, 0x58, 0x10, 0x9C, 0x11, 0xD4,
                                       0x91, 0xD4, 0x00, 0x50, 0xE4, 0xC6, 0x42, 0x6F};
// E085313E-8E5B-11DC-9EF6-000D93356148
constexpr CFUUIDBytes kDeviceInterface{0xE0, 0x85, 0x31, 0x3E, 0x8E, 0x5B, 0x11, 0xDC,
                                       0x9E, 0xF6, 0x00, 0x0D, 0x93, 0x35, 0x61, 0x48};

constexpr SINT32 kNoService = 4800;
// The top bit is set, so as a SINT32 this is a negative answer to the driver.
constexpr SINT32 kNotificationFailed = static_cast<SINT32>(0xE00002BCu);

// The driver's records.
constexpr UINT32 kSystemInfoSize = 14484;
constexpr UINT32 kStatusSize = 4808;
constexpr UINT32 kSystemCountWord = 14;
constexpr UINT32 kSystemRecordsStart = 60;

// Turns a word index into a byte offset: word(174) is 696.
constexpr UINT32 word(UINT32 index)
{
    return index * 4;
}

// Status block offsets, in bytes.
constexpr UINT32 kChannelCount[2] = {word(174), word(688)};
constexpr UINT32 kChannelNames[2] = {word(175), word(689)};
constexpr UINT32 kSecondCount[2] = {word(431), word(945)};
constexpr UINT32 kSecondNames[2] = {word(432), word(946)};
static_assert(kSecondNames[1] + kCPJMaxChannelNames * sizeof(CPJChannelName) == kStatusSize);
static_assert(kChannelNames[0] + kCPJMaxChannelNames * sizeof(CPJChannelName) <= kSecondCount[0]);
static_assert(kChannelNames[1] + kCPJMaxChannelNames * sizeof(CPJChannelName) <= kSecondCount[1]);
static_assert(kSecondNames[0] + kCPJMaxChannelNames * sizeof(CPJChannelName) <= kChannelCount[1]);

// The system information's header words the device list carries (4 is not).
constexpr UINT32 kHeaderWords[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
static_assert(std::size(kHeaderWords) == std::size(CPJDeviceInfo{}.header));

// How a device entry is copied from the driver's device record.
struct TEntryCopy {
    // Offset in CPJDeviceEntry::bytes; recordOffset counts from the start of that device's record
    // in the system information.
    UINT32 entryOffset;
    UINT32 length;
    UINT32 recordOffset;
};
// The two layouts are shifted against each other by varying amounts, so one block copy would not
// do. The display name, for instance, moves from record byte 96 to entry byte 80, the option names
// from 440 to 416. Entry bytes 61 to 79 have no source and stay zero from getDeviceList's memset.
// The kCPJEntry offsets in the header depend on these rows.
constexpr TEntryCopy kEntryCopies[] = {
    {0, 8, 4},       {8, 4, 24},      {12, 36, 28},    {48, 13, 83},    {80, 32, 96},
    {112, 8, 132},   {120, 256, 140}, {376, 32, 396},  {408, 8, 432},   {416, 256, 440},
};
// Evaluated only at compile time. The last row fills the entry exactly, 416 + 256 = 672, so
// lengthening it by one byte stops the build. Records are checked against kStatusSize because that
// is also their stride in the system information.
constexpr bool entryCopiesFit()
{
    for (const TEntryCopy& copy : kEntryCopies) {
        if (copy.entryOffset + copy.length > sizeof(CPJDeviceEntry) || copy.recordOffset + copy.length > kStatusSize)
            return false;
    }
    return true;
}
static_assert(entryCopiesFit());
// 60 + 3 * 4808 = 14484: the block has room for exactly three records, which is why getDeviceList
// caps the count.
static_assert(kSystemRecordsStart + kCPJMaxDevices * kStatusSize == kSystemInfoSize);

// Where the status block's description and name blocks lie.
constexpr UINT32 kDescriptionStart = 132;
constexpr UINT32 kNameBlockStart = 432;
static_assert(kDescriptionStart + sizeof(CPJDeviceDescription) == 428);
// The name block ends at 696, exactly where the channel count of direction 0 begins.
static_assert(kNameBlockStart + sizeof(CPJDeviceNameBlock) == 696);

// Copies instead of casting the pointer, so neither alignment nor aliasing rules matter. The value
// is taken in the host's byte order.
UINT32 readWord(const UINT8* block, UINT32 byteOffset)
{
    UINT32 value = 0;
    std::memcpy(&value, block + byteOffset, 4);
    return value;
}

// A zeroed block whose first word holds its own size, ready to be passed to the driver. Bytes the
// driver leaves alone read as zero. Null when memory runs out, which the callers turn into -1.
std::unique_ptr<UINT8[]> sizedBlock(UINT32 size)
{
    std::unique_ptr<UINT8[]> block(new (std::nothrow) UINT8[size]());
    if (block)
        std::memcpy(block.get(), &size, 4);
    return block;
}

// Only a positive driver answer becomes 1; zero and negative answers both become 0.
SINT32 forwarded(SINT32 driverAnswer)
{
    return driverAnswer > 0 ? 1 : 0;
}

// Core Foundation keeps constant UUIDs for the life of the process, so the result must not be
// released.
CFUUIDRef constantUUID(const CFUUIDBytes& b)
{
    return CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, b.byte0, b.byte1, b.byte2, b.byte3, b.byte4, b.byte5,
                                          b.byte6, b.byte7, b.byte8, b.byte9, b.byte10, b.byte11, b.byte12, b.byte13,
                                          b.byte14, b.byte15);
}

// The support pages of the device models.
struct TSupportPage {
    // Both ends of the range belong to it.
    UINT32 firstModel;
    UINT32 lastModel;
    const char* page;
    const char* japanesePage;
};
constexpr TSupportPage kSupportPages[] = {
    {0x100011, 0x100012, "https://www.krestal.example/support/", "https://www.krestal.example/ja/support/"},
    {0x110006, 0x110009, "https://www.velkor.example/products/nebla/", "https://www.velkor.example/ja/products/nebla/"},
};

// Language names of older systems and their codes.
struct TLanguageName {
    const char* name;
    const char* code;
};
// Names are in lower case because the identifier is lowered before it is compared with them.
constexpr TLanguageName kLanguageNames[] = {
    {"english", "en"}, {"japanese", "ja"}, {"french", "fr"},  {"german", "de"},
    {"spanish", "es"}, {"italian", "it"},  {"dutch", "nl"},   {"eng", "en"},
    {"jpn", "ja"},
};

// Gives back the iterator however initialize leaves.
class IteratorGuard {
public:
    explicit IteratorGuard(io_iterator_t iterator) : m_iterator(iterator) {}
    ~IteratorGuard()
    {
        if (m_iterator != IO_OBJECT_NULL)
            IOObjectRelease(m_iterator);
    }
    // A copy would release the same iterator a second time.
    IteratorGuard(const IteratorGuard&) = delete;
    IteratorGuard& operator=(const IteratorGuard&) = delete;

private:
    io_iterator_t m_iterator;
};

} // namespace

CPJSystemMac::CPJSystemMac() = default;

CPJSystemMac::~CPJSystemMac()
{
    releaseDevices();
}

// Leaves the object as it was before initialize, with no devices and no current one, so a repeated
// call finds nothing to release.
void CPJSystemMac::releaseDevices()
{
    // The driver must not call back into an object that is going away.
    if (m_notify.load()) {
        for (VelkorFWStreamDeviceInterface** device : m_devices)
            (*device)->SetNotification(device, nullptr, nullptr);
    }
    // The device interfaces were obtained from the plug-ins, so they are released before the
    // plug-ins are destroyed.
    for (VelkorFWStreamDeviceInterface** device : m_devices)
        (*device)->Release(device);
    for (IOCFPlugInInterface** plugIn : m_plugIns)
        IODestroyPlugInInterface(plugIn);
    m_devices.clear();
    m_plugIns.clear();
    m_current = -1;
}

// Can be called again to look for devices anew; the earlier interfaces are given back first. When
// it fails halfway, the interfaces collected so far stay in the lists with no current device,
// until the next call or the destructor releases them.
SINT32 CPJSystemMac::initialize()
{
    releaseDevices();
    mach_port_t master = MACH_PORT_NULL;
    if (IOMasterPort(MACH_PORT_NULL, &master) != KERN_SUCCESS) {
        UDEBUG_LOCATION();
        UDebug::dumpError("no IOKit master port\n");
        return 1;
    }
    IOMatchingDictionaryRef matching = IOServiceMatching(kDeviceClass);
    if (!matching)
        return kNoService;
    io_iterator_t iterator = IO_OBJECT_NULL;
    // This call consumes the reference to the matching dictionary, so there is no release for it
    // here.
    if (IOServiceGetMatchingServices(master, matching, &iterator) != KERN_SUCCESS) {
        UDEBUG_LOCATION();
        UDebug::dumpError("no services of class %s\n", kDeviceClass);
        return kNoService;
    }
    IteratorGuard const guard(iterator);
    io_service_t service = IOIteratorNext(iterator);
    if (service == IO_OBJECT_NULL)
        return kNoService;

    while (service != IO_OBJECT_NULL) {
        IOCFPlugInInterface** plugIn = nullptr;
        SINT32 score = 0;
        kern_return_t const created = IOCreatePlugInInterfaceForService(
            service, constantUUID(kPlugInType), constantUUID(kPlugInInterface), &plugIn, &score);
        // The service is released before the result is looked at, so each way out of the loop has
        // already given it back.
        IOObjectRelease(service);
        if (created != KERN_SUCCESS) {
            UDEBUG_LOCATION();
            // The failed plug-in is not in the list yet, so the list's size is its index; after
            // the push below, the index is size - 1.
            UDebug::dumpError("plug-in of device %zu not created: 0x%08X\n", m_plugIns.size(),
                              static_cast<UINT32>(created));
            return 1;
        }
        if (!plugIn)
            break;
        // Stored before the device interface is asked for, so releaseDevices also destroys a
        // plug-in whose query fails.
        m_plugIns.push_back(plugIn);
        VelkorFWStreamDeviceInterface** device = nullptr;
        // QueryInterface takes the UUID as plain bytes, whereas creating the plug-in needs
        // CFUUIDRef objects. The reference it hands out is the one releaseDevices gives back.
        SINT32 const asked = (*plugIn)->QueryInterface(plugIn, kDeviceInterface, reinterpret_cast<void**>(&device));
        if (asked != 0) {
            UDEBUG_LOCATION();
            UDebug::dumpError("device %zu offers no device interface: 0x%08X\n", m_plugIns.size() - 1,
                              static_cast<UINT32>(asked));
            return 1;
        }
        if (!device)
            break;
        m_devices.push_back(device);
        service = IOIteratorNext(iterator);
    }
    return selectCurrentDevice();
}

// Takes the first device that answers 0 and sets its flag. A return of 0 does not promise a
// current device: if the devices answer without a flag, m_current stays -1. Runs at the end of
// initialize and again on notification event 1.
SINT32 CPJSystemMac::selectCurrentDevice()
{
    m_current = -1;
    SINT32 last = 0;
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        VelkorFWStreamDeviceInterface** device = m_devices[i];
        UINT32 flag = 0;
        last = (*device)->IsCurrentDevice(device, &flag);
        if (last == 0 && flag != 0) {
            m_current = static_cast<SINT32>(i);
            return 0;
        }
    }
    return last != 0 ? 1 : 0;
}

VelkorFWStreamDeviceInterface** CPJSystemMac::currentDevice() const
{
    // Loaded once, so the range check and the access use the same index even if a notification
    // changes it in between.
    SINT32 const index = m_current.load();
    if (index < 0 || static_cast<std::size_t>(index) >= m_devices.size())
        return nullptr;
    return m_devices[static_cast<std::size_t>(index)];
}

// Without a current device the list is zeroed and the answer is 0, unlike the other operations,
// which answer -1. When the driver fails, out keeps its old contents, because it is cleared only
// after the read succeeded.
SINT32 CPJSystemMac::getDeviceList(CPJDeviceInfo* out)
{
    if (!out)
        return -1;
    std::unique_ptr<UINT8[]> info = sizedBlock(kSystemInfoSize);
    if (!info)
        return -1;
    VelkorFWStreamDeviceInterface** device = currentDevice();
    if (!device) {
        std::memset(out, 0, sizeof *out);
        return 0;
    }
    if ((*device)->GetSystemInfo(device, info.get()) != 0)
        return 1;
    std::memset(out, 0, sizeof *out);
    for (std::size_t i = 0; i < std::size(kHeaderWords); ++i)
        out->header[i] = readWord(info.get(), word(kHeaderWords[i]));
    // The count comes from the driver and bounds the loop below; a value of 5 becomes 3, the
    // number of records in the block and of entries in out.
    out->count = std::min(readWord(info.get(), word(kSystemCountWord)), kCPJMaxDevices);
    for (UINT32 d = 0; d < out->count; ++d) {
        const UINT8* record = info.get() + kSystemRecordsStart + d * kStatusSize;
        for (const TEntryCopy& copy : kEntryCopies)
            std::memcpy(out->devices[d].bytes + copy.entryOffset, record + copy.recordOffset, copy.length);
    }
    return 0;
}

// The shared path of the status readers. copy gets a pointer into a block that is freed on return,
// so it has to take the bytes out and must not keep the pointer.
template <typename Copy>
SINT32 CPJSystemMac::readStatus(UINT32 idHigh, UINT32 idLow, Copy copy)
{
    VelkorFWStreamDeviceInterface** device = currentDevice();
    if (!device)
        return -1;
    std::unique_ptr<UINT8[]> status = sizedBlock(kStatusSize);
    if (!status)
        return -1;
    SINT32 const answer = (*device)->GetDeviceStatus(device, idHigh, idLow, status.get());
    // The same split as in forwarded: copy runs exactly when the result is 0, so on 1 or -1 the
    // caller's output is unchanged.
    if (answer <= 0)
        copy(status.get());
    return forwarded(answer);
}

SINT32 CPJSystemMac::readCount(UINT32 idHigh, UINT32 idLow, UINT32 byteOffset, UINT32* count)
{
    if (!count)
        return -1;
    return readStatus(idHigh, idLow, [&](const UINT8* status) { *count = readWord(status, byteOffset); });
}

SINT32 CPJSystemMac::readNames(UINT32 idHigh, UINT32 idLow, UINT32 byteOffset, CPJChannelName* names, UINT32 count)
{
    // A status block holds no more names than this; more would read past it.
    count = std::min(count, kCPJMaxChannelNames);
    // Null is accepted for zero names; the status is still read then, so the answer tells whether
    // the driver could be reached. A request for 40 names has become 32 by now and copies 1024
    // bytes.
    if (!names && count > 0)
        return -1;
    return readStatus(idHigh, idLow, [&](const UINT8* status) {
        if (count > 0)
            std::memcpy(names, status + byteOffset, count * sizeof(CPJChannelName));
    });
}

SINT32 CPJSystemMac::getChannelCount(UINT32 idHigh, UINT32 idLow, UINT32 direction, UINT32* count)
{
    // The comparison gives 0 or 1, so any direction value stays inside the two-element table;
    // direction 2 reads the count at byte 2752, as 1 does.
    return readCount(idHigh, idLow, kChannelCount[direction != 0], count);
}

SINT32 CPJSystemMac::getChannelNames(UINT32 idHigh, UINT32 idLow, UINT32 direction, CPJChannelName* names,
                                     UINT32 count)
{
    return readNames(idHigh, idLow, kChannelNames[direction != 0], names, count);
}

SINT32 CPJSystemMac::getSecondCount(UINT32 idHigh, UINT32 idLow, UINT32 direction, UINT32* count)
{
    return readCount(idHigh, idLow, kSecondCount[direction != 0], count);
}

SINT32 CPJSystemMac::getSecondNames(UINT32 idHigh, UINT32 idLow, UINT32 direction, CPJChannelName* names,
                                    UINT32 count)
{
    return readNames(idHigh, idLow, kSecondNames[direction != 0], names, count);
}

SINT32 CPJSystemMac::getDeviceDescription(UINT32 idHigh, UINT32 idLow, CPJDeviceDescription* out)
{
    if (!out)
        return -1;
    return readStatus(idHigh, idLow, [&](const UINT8* status) {
        // These ranges, at 132, 140 and 396, are also what kEntryCopies puts at entry bytes 112,
        // 120 and 376.
        std::memcpy(out->words, status + kDescriptionStart, sizeof out->words);
        std::memcpy(out->text, status + kDescriptionStart + 8, sizeof out->text);
        std::memcpy(out->values, status + kDescriptionStart + 8 + 256, sizeof out->values);
    });
}

SINT32 CPJSystemMac::getDeviceName(UINT32 idHigh, UINT32 idLow, CPJDeviceNameBlock* out)
{
    if (!out)
        return -1;
    return readStatus(idHigh, idLow, [&](const UINT8* status) {
        std::memcpy(out->words, status + kNameBlockStart, sizeof out->words);
        std::memcpy(out->names, status + kNameBlockStart + 8, sizeof out->names);
    });
}

// ---- Forwarded to the current device ---------------------------------------------

#define TOLLAN_FORWARD(call)                                                                                    \
    VelkorFWStreamDeviceInterface** device = currentDevice();                                                   \
    if (!device)                                                                                                \
        return -1;                                                                                              \
    return forwarded((*device)->call)

// The macro declares device itself, which is why the argument can name it. It expands to several
// statements ending in a return, so it has to be the whole body of a method.
SINT32 CPJSystemMac::setClockMode(UINT32 a) { TOLLAN_FORWARD(SetClockMode(device, a)); }
SINT32 CPJSystemMac::setClockSource(UINT32 a, UINT32 b) { TOLLAN_FORWARD(SetClockSource(device, a, b)); }
SINT32 CPJSystemMac::setSyncMode(UINT32 a) { TOLLAN_FORWARD(SetSyncMode(device, a)); }
SINT32 CPJSystemMac::setRouting(UINT32 a, UINT32 b, UINT32 c) { TOLLAN_FORWARD(SetRouting(device, a, b, c)); }
SINT32 CPJSystemMac::setMixerLevel(UINT32 a, UINT32 b, UINT32 c, UINT32 d)
{
    TOLLAN_FORWARD(SetMixerLevel(device, a, b, c, d));
}
// The id selects the device inside the driver; the call itself still goes through the current
// device's interface.
SINT32 CPJSystemMac::getDeviceOption(UINT32 idHigh, UINT32 idLow, UINT32* option)
{
    TOLLAN_FORWARD(GetDeviceOption(device, idHigh, idLow, option));
}
SINT32 CPJSystemMac::setMonitor(UINT32 a) { TOLLAN_FORWARD(SetMonitor(device, a)); }
SINT32 CPJSystemMac::setInputGain(UINT32 a, UINT32 b) { TOLLAN_FORWARD(SetInputGain(device, a, b)); }
SINT32 CPJSystemMac::setOutputGain(UINT32 a, UINT32 b, UINT32 c) { TOLLAN_FORWARD(SetOutputGain(device, a, b, c)); }
SINT32 CPJSystemMac::setDeviceOption(UINT32 idHigh, UINT32 idLow, UINT32 option)
{
    TOLLAN_FORWARD(SetDeviceOption(device, idHigh, idLow, option));
}

#undef TOLLAN_FORWARD

SINT32 CPJSystemMac::getDriverProperty(UINT32 a, UINT32 b)
{
    VelkorFWStreamDeviceInterface** device = currentDevice();
    if (!device)
        return -1;
    // Not passed through forwarded, so the caller may see any value, including negative ones that
    // are the driver's own.
    return (*device)->GetDriverProperty(device, a, b);
}

SINT32 CPJSystemMac::resetAllDevices()
{
    SINT32 answer = -1;
    for (VelkorFWStreamDeviceInterface** device : m_devices) {
        answer = (*device)->ResetDevice(device);
        if (answer == 0)
            return 0;
    }
    return answer;
}

// ---- Notifications -------------------------------------------------------------------

SINT32 CPJSystemMac::setNotification(CPJNotifyFunction function, void* reference)
{
    // Both values are set before any device is registered, and the reference before the function,
    // so on a first registration a callback that finds the function also finds its reference.
    m_reference = reference;
    m_notify = function;
    SINT32 last = -1;
    for (VelkorFWStreamDeviceInterface** device : m_devices)
        last = (*device)->SetNotification(device, &CPJSystemMac::notificationEntry, this);
    if (m_devices.empty())
        return -1;
    return last > 0 ? 1 : 0;
}

// Static because the driver calls a plain function; object is the this pointer that
// setNotification registered.
SINT32 CPJSystemMac::notificationEntry(void* object, UINT32 event, UINT32 a, UINT32 b, UINT32 c, UINT32 d)
{
    auto* self = static_cast<CPJSystemMac*>(object);
    if (!self)
        return 0;
    // The choice is renewed before the client's function runs, so operations called from there
    // already reach the new current device. This also happens when no function is set.
    if (event == 1)
        self->selectCurrentDevice();
    // Loaded once, so the pointer that was checked is the one called.
    CPJNotifyFunction const function = self->m_notify.load();
    if (!function)
        return 0;
    // Lives on the stack, so the client's function must copy the pair if it needs it after
    // returning.
    UINT32 const pair[2] = {a, b};
    return function(self->m_reference.load(), event, pair, 1, c, d) != 0 ? kNotificationFailed : 0;
}

// ---- Support page ---------------------------------------------------------------------

QStringList CPJSystemMac::preferredLanguages() const
{
    return QLocale::system().uiLanguages();
}

// Brings locale and language names into one form: "ja_JP.UTF-8" becomes "ja-JP", "zh_hant_tw"
// becomes "zh-Hant-TW" and "Japanese" becomes "ja". Empty when no language part is left.
QString CPJSystemMac::canonicalLanguageIdentifier(const QString& language)
{
    QString text = language.trimmed();
    // A POSIX locale name's encoding and modifier are not part of the language.
    text = text.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    text.replace(QLatin1Char('_'), QLatin1Char('-'));
    // Skipping empty parts ensures that a first part, if there is one, has text; "_" alone gives
    // no parts and so an empty result.
    QStringList parts = text.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    parts[0] = parts[0].toLower();
    // Only the first part is looked up, so "eng_us" becomes "en-US" and later parts are never
    // taken for language names.
    for (const TLanguageName& known : kLanguageNames) {
        if (parts[0] == QLatin1String(known.name)) {
            parts[0] = QString::fromLatin1(known.code);
            break;
        }
    }
    // Casing goes by length alone; the language itself at index 0 is already lowered and skipped.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString& part = parts[i];
        if (part.size() == 4)
            part = part.left(1).toUpper() + part.mid(1).toLower(); // script
        else if (part.size() == 2)
            part = part.toUpper(); // region
        else
            part = part.toLower();
    }
    return parts.join(QLatin1Char('-'));
}

// 0 when the page was handed to the desktop, 1 when that was refused, -1 when there is no
// language, no page for the model or no valid address.
SINT32 CPJSystemMac::openSupportPage(UINT32 modelId)
{
    QStringList const languages = preferredLanguages();
    QString const language = languages.isEmpty() ? QString() : canonicalLanguageIdentifier(languages.first());
    if (language.isEmpty())
        return -1;
    const TSupportPage* page = nullptr;
    for (const TSupportPage& candidate : kSupportPages) {
        // Model 0x110007 falls into the second range; 0x100013 lies in neither and ends in -1. The
        // ranges do not overlap, so the order of the table does not matter.
        if (modelId >= candidate.firstModel && modelId <= candidate.lastModel)
            page = &candidate;
    }
    if (!page)
        return -1;
    // Strict mode makes a malformed address invalid instead of having Qt repair it, so a bad table
    // entry ends in -1 below.
    QUrl const url(QString::fromLatin1(language == QLatin1String("ja") ? page->japanesePage : page->page),
                   QUrl::StrictMode);
    if (!url.isValid())
        return -1;
    return QDesktopServices::openUrl(url) ? 0 : 1;
}
