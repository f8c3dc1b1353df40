/*
 * Answers questions about the audio-interface driver's devices, their channels and their options.
 * refreshDevices caches the device list and has to come first, since the lookups walk that cache
 * and ask the CPJSystem object for channel counts, names and options as they go. Channels are
 * addressed by direction (1 or 0) and by label, by index within a device, or by a running index
 * that counts through the cached devices in order. Some methods count all devices and others only
 * the supported models, so an index from one is not always valid in another.
 */
#include "console/CPJDriverLib.h"

#include "console/CPJSystemMac.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// The two models of the partner's audio interface.
constexpr const char* kCPJLibSupportedModels[] = {"KRESTAL PJ-FW10", "KRESTAL PJ-FW16"};

// Width in bytes of the text fields in a device entry; option names lie this far apart.
constexpr UINT32 kCPJLibTextSize = 32;
// The assertion below proves that eight names of 32 bytes, 256 in all, fit behind the option-name
// offset. Raising the limit without room in the entry stops the build.
constexpr UINT32 kCPJLibMaxOptions = 8;
static_assert(kCPJEntryOptionNames + kCPJLibMaxOptions * kCPJLibTextSize <= sizeof(CPJDeviceEntry));

// Copies the word out because the entry is a plain byte array: reading it through a cast pointer
// could break alignment and aliasing rules. The offset must leave four bytes in the entry.
UINT32 cpjLibEntryWord(const CPJDeviceEntry& entry, UINT32 byteOffset)
{
    UINT32 value = 0;
    std::memcpy(&value, entry.bytes + byteOffset, 4);
    return value;
}

// Text in a 32-byte field, which need not be terminated.
std::string cpjLibText(const void* field)
{
    const char* text = static_cast<const char*>(field);
    return std::string(text, ::strnlen(text, kCPJLibTextSize));
}

std::string cpjLibEntryText(const CPJDeviceEntry& entry, UINT32 byteOffset)
{
    return cpjLibText(entry.bytes + byteOffset);
}

// The driver calls take the device id as two words; the high one is stored first, the low one four
// bytes after it.
UINT32 cpjLibIdHigh(const CPJDeviceEntry& entry)
{
    return cpjLibEntryWord(entry, kCPJEntryDeviceId);
}

UINT32 cpjLibIdLow(const CPJDeviceEntry& entry)
{
    return cpjLibEntryWord(entry, kCPJEntryDeviceId + 4);
}

// Goes by the model name, not by the display name that labels are made of.
bool cpjLibIsSupported(const CPJDeviceEntry& entry)
{
    return Krestal::CPJDriverLib::isSupportedModel(cpjLibEntryText(entry, kCPJEntryModelName).c_str());
}

// Limited to the names an entry has room for, so a larger reported count cannot lead a reader past
// its end.
UINT32 cpjLibOptionCount(const CPJDeviceEntry& entry)
{
    return std::min(cpjLibEntryWord(entry, kCPJEntryOptionCount), kCPJLibMaxOptions);
}

// Display name, one space, channel name: "Desk" and "In 1" give "Desk In 1". Searching and listing
// both build labels here, so a label from channelLabelAt can be found again by findChannel.
std::string cpjLibLabel(const CPJDeviceEntry& entry, const CPJChannelName& name)
{
    return cpjLibEntryText(entry, kCPJEntryDisplayName) + ' ' + cpjLibText(name.text);
}

} // namespace

namespace Krestal {

// Where a running index falls: the device, the channel within it and how
// many supported devices there are up to and including that device.
struct CPJDriverLib::TChannelPlace {
    UINT32 device = 0;
    UINT32 channel = 0;
    // Counts from 1; callers subtract 1 for a zero-based index, which gives -1 when no supported
    // device has come yet.
    SINT32 supportedUpTo = 0;
};

// The allocation does not throw: on failure the object exists without a system, and its methods
// answer with their failure values.
CPJDriverLib::CPJDriverLib()
    : CPJDriverLib(std::unique_ptr<CPJSystem>(new (std::nothrow) CPJSystemMac))
{
}

CPJDriverLib::CPJDriverLib(std::unique_ptr<CPJSystem> system)
    : m_system(std::move(system))
{
    if (m_system)
        m_system->initialize();
}

CPJDriverLib::~CPJDriverLib()
{
    clearChannelNameList(m_channelNames);
    m_system.reset();
}

// Bounds the loops over the cache by the size of its array, whatever count is stored.
UINT32 CPJDriverLib::cachedCount() const
{
    return std::min(m_devices.count, kCPJMaxDevices);
}

// Reads straight from the system and leaves the cache alone; refreshDevices is what stores a list.
bool CPJDriverLib::getDeviceList(CPJDeviceInfo* out)
{
    if (!m_system || !out)
        return false;
    // The driver may have changed its current device since the last look.
    if (auto* mac = dynamic_cast<CPJSystemMac*>(m_system.get()))
        mac->selectCurrentDevice();
    // The system's calls answer 0 for success, here and in the rest of the class.
    return m_system->getDeviceList(out) == 0;
}

// Reads into a local list first, so a failed read keeps the old cache and totals. An empty list
// was read successfully: it clears both, yet the answer is 0 as well.
SINT32 CPJDriverLib::refreshDevices()
{
    CPJDeviceInfo list{};
    if (!getDeviceList(&list))
        return 0;
    m_devices = CPJDeviceInfo{};
    m_total1 = 0;
    m_total0 = 0;
    // Whatever a system reports, the list has room for three.
    list.count = std::min(list.count, kCPJMaxDevices);
    if (list.count == 0)
        return 0;
    m_devices = list;
    for (UINT32 i = 0; i < list.count; ++i) {
        const CPJDeviceEntry& entry = list.devices[i];
        if (!cpjLibIsSupported(entry))
            continue;
        // The totals cover supported devices only: 10 and 16 channels on two of them, with 8 on an
        // unsupported one, make 26. A count that cannot be read adds nothing and does not fail the
        // refresh.
        UINT32 count = 0;
        if (m_system->getChannelCount(cpjLibIdHigh(entry), cpjLibIdLow(entry), 1, &count) == 0)
            m_total1 += count;
        count = 0;
        if (m_system->getChannelCount(cpjLibIdHigh(entry), cpjLibIdLow(entry), 0, &count) == 0)
            m_total0 += count;
    }
    return 1;
}

// The whole name has to match, including case and spaces.
bool CPJDriverLib::isSupportedModel(const char* modelName)
{
    if (!modelName)
        return false;
    return std::any_of(std::begin(kCPJLibSupportedModels), std::end(kCPJLibSupportedModels),
                       [modelName](const char* model) { return std::strcmp(model, modelName) == 0; });
}

// ---- Channel-name lists ------------------------------------------------------------

bool CPJDriverLib::readChannelNames(UINT32 idHigh, UINT32 idLow, CPJChannelNameRecord& record)
{
    if (!m_system)
        return false;
    // The caller sets the counts and allocates arrays of that size beforehand. A null array is
    // accepted only with a count of 0.
    if ((record.count1 > 0 && !record.names1) || (record.count0 > 0 && !record.names0))
        return false;
    return m_system->getChannelNames(idHigh, idLow, 1, record.names1.get(), record.count1) == 0
        && m_system->getChannelNames(idHigh, idLow, 0, record.names0.get(), record.count0) == 0;
}

// Compares the full width of each text field, so an unterminated name is not read past its end.
// With a count of 0 the pointers do not matter; otherwise one null array against a real one is a
// difference and two nulls are none.
SINT32 CPJDriverLib::namesDiffer(UINT32 count, const CPJChannelName* first, const CPJChannelName* second)
{
    if (count == 0)
        return 0;
    if (!first || !second)
        return first != second ? 1 : 0;
    for (UINT32 i = 0; i < count; ++i) {
        if (std::strncmp(first[i].text, second[i].text, sizeof first[i].text) != 0)
            return 1;
    }
    return 0;
}

// All or nothing: the list ends up with one record for each cached device, supported or not, or it
// is empty. Records are appended in device order, so records[i] belongs to devices[i].
SINT32 CPJDriverLib::buildChannelNameList(CPJChannelNameList& list)
{
    clearChannelNameList(list);
    list.devices = CPJDeviceInfo{};
    if (!m_system)
        return 0;
    list.devices = m_devices;
    list.devices.count = cachedCount();
    for (UINT32 i = 0; i < list.devices.count; ++i) {
        const CPJDeviceEntry& entry = list.devices.devices[i];
        auto record = std::make_unique<CPJChannelNameRecord>();
        bool ok = m_system->getChannelCount(cpjLibIdHigh(entry), cpjLibIdLow(entry), 1, &record->count1) == 0
               && m_system->getChannelCount(cpjLibIdHigh(entry), cpjLibIdLow(entry), 0, &record->count0) == 0;
        if (ok) {
            // A status block holds no more names than this.
            record->count1 = std::min(record->count1, kCPJMaxChannelNames);
            record->count0 = std::min(record->count0, kCPJMaxChannelNames);
            // The parentheses zero the names, so a field the system leaves untouched reads as
            // empty text. A count of 0 still yields a non-null array, so the check below fails
            // only when memory ran out.
            record->names1.reset(new (std::nothrow) CPJChannelName[record->count1]());
            record->names0.reset(new (std::nothrow) CPJChannelName[record->count0]());
            ok = record->names1 && record->names0 && readChannelNames(cpjLibIdHigh(entry), cpjLibIdLow(entry), *record);
        }
        // One unreadable device discards the records already made, because a partial list would
        // look like a change to channelNamesChanged.
        if (!ok) {
            clearChannelNameList(list);
            list.devices = CPJDeviceInfo{};
            return 0;
        }
        list.records.push_back(std::move(record));
    }
    return 1;
}

void CPJDriverLib::clearChannelNameList(CPJChannelNameList& list)
{
    list.records.clear();
}

// Builds a fresh list from the cached devices and compares it with the earlier one. A device that
// came or went shows only after refreshDevices has updated the cache.
SINT32 CPJDriverLib::channelNamesChanged(const CPJChannelNameList& previous)
{
    CPJChannelNameList fresh;
    buildChannelNameList(fresh);
    // An empty list on either side means there is nothing to compare, perhaps because reading
    // failed, and this is not reported as a change.
    if (previous.devices.count == 0 || fresh.devices.count == 0)
        return 0;
    if (previous.devices.count != fresh.devices.count || previous.records.size() != fresh.records.size())
        return 1;
    for (std::size_t i = 0; i < fresh.records.size(); ++i) {
        const CPJChannelNameRecord* before = previous.records[i].get();
        const CPJChannelNameRecord* now = fresh.records[i].get();
        if (!before || !now)
            return 1;
        // Names are compared only over counts both lists hold.
        if (before->count1 != now->count1 || before->count0 != now->count0)
            return 1;
        if (namesDiffer(now->count1, before->names1.get(), now->names1.get())
            || namesDiffer(now->count0, before->names0.get(), now->names0.get()))
            return 1;
    }
    return 0;
}

// ---- Finding channels ------------------------------------------------------------------

SINT32 CPJDriverLib::findChannel(UINT32 direction, const char* label, const CPJDeviceEntry& device,
                                 const CPJChannelName* names)
{
    // The result is an index within this one device, or -1. The names array must hold as many
    // entries as the device has channels, up to kCPJMaxChannelNames.
    if (!m_system || !label || !names)
        return -1;
    UINT32 count = 0;
    if (m_system->getChannelCount(cpjLibIdHigh(device), cpjLibIdLow(device), direction, &count) != 0)
        return -1;
    // Only real channels are compared, not the blank entries behind them in the array.
    count = std::min(count, kCPJMaxChannelNames);
    for (UINT32 i = 0; i < count; ++i) {
        if (cpjLibLabel(device, names[i]) == label)
            return static_cast<SINT32>(i);
    }
    return -1;
}

// The callers have checked m_system. The array is zeroed and of full size, so the names can be
// fetched before the channel count is known; findChannel then asks for the count.
SINT32 CPJDriverLib::findChannelInDevice(UINT32 direction, const char* label, const CPJDeviceEntry& device)
{
    CPJChannelName names[kCPJMaxChannelNames]{};
    if (m_system->getChannelNames(cpjLibIdHigh(device), cpjLibIdLow(device), direction, names, kCPJMaxChannelNames)
        != 0)
        return -1;
    return findChannel(direction, label, device, names);
}

// Shared search for both public variants; the first match wins. deviceIndex counts accepted
// devices only: for a label on the third device, with an unsupported first one, it is 1 when
// supported devices are accepted and 2 when all are.
template <typename Accept>
SINT32 CPJDriverLib::findChannelWhere(UINT32 direction, const char* label, SINT32* deviceIndex, Accept accept)
{
    if (deviceIndex)
        *deviceIndex = -1;
    if (!m_system || !label)
        return -1;
    SINT32 counted = 0;
    for (UINT32 i = 0; i < cachedCount(); ++i) {
        const CPJDeviceEntry& entry = m_devices.devices[i];
        if (!accept(entry))
            continue;
        // A device whose names cannot be read gives -1 like one without the label, so the search
        // goes on.
        SINT32 const channel = findChannelInDevice(direction, label, entry);
        if (channel >= 0) {
            if (deviceIndex)
                *deviceIndex = counted;
            return channel;
        }
        ++counted;
    }
    return -1;
}

SINT32 CPJDriverLib::findChannelInAnyDevice(UINT32 direction, const char* label, SINT32* deviceIndex)
{
    // Accepting every device makes deviceIndex equal to the position in the cache, and
    // globalChannelIndex relies on that.
    return findChannelWhere(direction, label, deviceIndex, [](const CPJDeviceEntry&) { return true; });
}

SINT32 CPJDriverLib::findChannelInSupportedDevice(UINT32 direction, const char* label, SINT32* deviceIndex)
{
    return findChannelWhere(direction, label, deviceIndex, cpjLibIsSupported);
}

// Adds the channel counts of the devices before the one found. With 10 channels on the first
// device, channel 3 of the second has index 13.
SINT32 CPJDriverLib::globalChannelIndex(UINT32 direction, const char* label)
{
    SINT32 device = -1;
    SINT32 const channel = findChannelInAnyDevice(direction, label, &device);
    if (channel < 0 || device < 0)
        return -1;
    UINT32 base = 0;
    for (SINT32 i = 0; i < device; ++i) {
        const CPJDeviceEntry& entry = m_devices.devices[i];
        UINT32 count = 0;
        // A missing count would shift the result onto another channel, so it fails the whole call.
        if (m_system->getChannelCount(cpjLibIdHigh(entry), cpjLibIdLow(entry), direction, &count) != 0)
            return -1;
        base += count;
    }
    return static_cast<SINT32>(base + static_cast<UINT32>(channel));
}

// n counts from 0 over supported devices: with an unsupported device first, n = 1 is the third
// cache entry. Only that device is searched.
SINT32 CPJDriverLib::findChannelInNthSupportedDevice(UINT32 direction, UINT32 n, const char* label)
{
    if (!m_system || !label)
        return -1;
    UINT32 counted = 0;
    for (UINT32 i = 0; i < cachedCount(); ++i) {
        const CPJDeviceEntry& entry = m_devices.devices[i];
        if (!cpjLibIsSupported(entry))
            continue;
        if (counted++ == n)
            return findChannelInDevice(direction, label, entry);
    }
    return -1;
}

// Turns an offset within the nth supported device into a running index. Unsupported devices do not
// count towards n, but their channels do count towards the base: with 8 channels on an unsupported
// first device, n = 0 and offset 2 give 10. The offset is not checked against the device's channel
// count.
SINT32 CPJDriverLib::channelBase(UINT32 direction, UINT32 n, UINT32 offset, UINT32* out)
{
    if (!m_system || !out)
        return 0;
    UINT32 base = 0;
    UINT32 counted = 0;
    for (UINT32 i = 0; i < cachedCount(); ++i) {
        const CPJDeviceEntry& entry = m_devices.devices[i];
        // The order of the test matters: counted goes up only for a supported device.
        if (cpjLibIsSupported(entry) && counted++ == n) {
            *out = base + offset;
            return 1;
        }
        UINT32 count = 0;
        if (m_system->getChannelCount(cpjLibIdHigh(entry), cpjLibIdLow(entry), direction, &count) != 0)
            return 0;
        base += count;
    }
    return 0;
}

// ---- Running indexes --------------------------------------------------------------------

SINT32 CPJDriverLib::locateChannel(UINT32 direction, UINT32 runningIndex, TChannelPlace* place)
{
    // Finds the device whose range of channels holds the running index; place is written only on
    // success.
    if (!m_system)
        return 0;
    // 64 bits wide, so adding 32-bit counts cannot wrap and make a large index seem to fit.
    UINT64 base = 0;
    SINT32 supported = 0;
    for (UINT32 i = 0; i < cachedCount(); ++i) {
        const CPJDeviceEntry& entry = m_devices.devices[i];
        UINT32 count = 0;
        if (m_system->getChannelCount(cpjLibIdHigh(entry), cpjLibIdLow(entry), direction, &count) != 0)
            return 0;
        // Counted before the range test, so that the device found is included.
        if (cpjLibIsSupported(entry))
            ++supported;
        // With 10 and 16 channels, index 12 fails 10 > 12, then passes 26 > 12 on the second
        // device and gives channel 2. A device without channels is passed over.
        if (base + count > runningIndex) {
            place->device = i;
            place->channel = static_cast<UINT32>(runningIndex - base);
            place->supportedUpTo = supported;
            return 1;
        }
        base += count;
    }
    return 0;
}

// Gives a result only for channels on supported devices, though the running index counts through
// the others too.
SINT32 CPJDriverLib::channelNameAt(UINT32 direction, UINT32 runningIndex, UINT32* channelIndex,
                                   CPJChannelName* name, SINT32* supportedIndex)
{
    if (supportedIndex)
        *supportedIndex = -1;
    TChannelPlace place;
    if (!locateChannel(direction, runningIndex, &place))
        return 0;
    const CPJDeviceEntry& entry = m_devices.devices[place.device];
    // The channel must lie inside the local array below, of which place.channel + 1 entries are
    // requested.
    if (!cpjLibIsSupported(entry) || place.channel >= kCPJMaxChannelNames)
        return 0;
    CPJChannelName names[kCPJMaxChannelNames]{};
    if (m_system->getChannelNames(cpjLibIdHigh(entry), cpjLibIdLow(entry), direction, names, place.channel + 1) != 0)
        return 0;
    // The outputs are optional and written only after the last step that can fail; supportedIndex
    // alone has been set to -1 before.
    if (channelIndex)
        *channelIndex = place.channel;
    if (name)
        *name = names[place.channel];
    if (supportedIndex)
        *supportedIndex = place.supportedUpTo - 1;
    return 1;
}

// Counts as channelNameAt does, but gives the full label and does not ask whether the device
// itself is supported.
bool CPJDriverLib::channelLabelAt(UINT32 direction, UINT32 runningIndex, std::string* label,
                                  SINT32* supportedIndex)
{
    SINT32 supported = -1;
    if (supportedIndex)
        *supportedIndex = -1;
    TChannelPlace place;
    if (!locateChannel(direction, runningIndex, &place) || place.channel >= kCPJMaxChannelNames)
        return false;
    const CPJDeviceEntry& entry = m_devices.devices[place.device];
    CPJChannelName names[kCPJMaxChannelNames]{};
    if (m_system->getChannelNames(cpjLibIdHigh(entry), cpjLibIdLow(entry), direction, names, place.channel + 1) != 0)
        return false;
    if (label)
        *label = cpjLibLabel(entry, names[place.channel]);
    // The label is already written here, so it can be filled although the answer is false: that
    // happens when no supported device stands at or before this one.
    supported = place.supportedUpTo - 1;
    if (supportedIndex)
        *supportedIndex = supported;
    return supported >= 0;
}

// ---- Device options ------------------------------------------------------------------------

const CPJDeviceEntry* CPJDriverLib::cachedDeviceNamed(const char* displayName) const
{
    if (!displayName)
        return nullptr;
    // Of several devices with the same display name the first is taken. The pointer leads into the
    // cache, so its contents change with the next refreshDevices.
    for (UINT32 i = 0; i < cachedCount(); ++i) {
        if (cpjLibEntryText(m_devices.devices[i], kCPJEntryDisplayName) == displayName)
            return &m_devices.devices[i];
    }
    return nullptr;
}

// Gives the option's index, not its name, and -1 when the device is not cached or the read fails.
SINT32 CPJDriverLib::getDeviceOption(const char* displayName)
{
    const CPJDeviceEntry* entry = cachedDeviceNamed(displayName);
    if (!m_system || !entry)
        return -1;
    UINT32 option = 0;
    if (m_system->getDeviceOption(cpjLibIdHigh(*entry), cpjLibIdLow(*entry), &option) != 0)
        return -1;
    return static_cast<SINT32>(option);
}

// The name stays empty when there is no option to name, so the caller can tell by that alone.
void CPJDriverLib::getDeviceOptionName(const char* displayName, std::string* name)
{
    if (!name)
        return;
    name->clear();
    SINT32 const option = getDeviceOption(displayName);
    if (option < 0)
        return;
    // Cannot be null: getDeviceOption has just found a device under the same name.
    const CPJDeviceEntry* entry = cachedDeviceNamed(displayName);
    // The index comes from the driver and may lie beyond the names in the entry. A valid one
    // selects its field by width: option 2 starts 64 bytes after the first name.
    if (static_cast<UINT32>(option) >= cpjLibOptionCount(*entry))
        return;
    *name = cpjLibEntryText(*entry, kCPJEntryOptionNames + static_cast<UINT32>(option) * kCPJLibTextSize);
}

// Finds the device by id in the cache and the option by its name there, and passes the option's
// index to the system.
SINT32 CPJDriverLib::setDeviceOption(UINT32 idHigh, UINT32 idLow, const char* optionName)
{
    if (!m_system)
        return 0;
    const CPJDeviceEntry* entry = nullptr;
    for (UINT32 i = 0; i < cachedCount() && !entry; ++i) {
        const CPJDeviceEntry& candidate = m_devices.devices[i];
        if (cpjLibIdHigh(candidate) == idHigh && cpjLibIdLow(candidate) == idLow)
            entry = &candidate;
    }
    if (!entry)
        return 0;
    if (!optionName)
        return kCPJBadOption;
    UINT32 current = 0;
    if (m_system->getDeviceOption(idHigh, idLow, &current) != 0)
        return kCPJBadOption;
    // The limited count keeps the name reads below inside the entry.
    UINT32 const count = cpjLibOptionCount(*entry);
    for (UINT32 option = 0; option < count; ++option) {
        if (cpjLibEntryText(*entry, kCPJEntryOptionNames + option * kCPJLibTextSize) != optionName)
            continue;
        // The option is already set, so the driver is not called.
        if (option == current)
            return 0;
        return m_system->setDeviceOption(idHigh, idLow, option);
    }
    return kCPJBadOption;
}

} // namespace Krestal
