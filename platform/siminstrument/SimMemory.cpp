/*
 * Holds the bulk blocks of one simulated instrument, and answers requests, takes dumps and reads
 * or writes parameters on the same bytes. Requests and dumps look their address up in the block
 * table through a sorted index, and the block's kind picks the path. An incoming sequence is
 * gathered aside from its header on and merged into the stored one only when the matching footer
 * arrives, so a broken-off sequence leaves the stored data as it was. Parameter access turns an
 * address into a block and an offset, with a separate map for values no block holds. Changes to
 * stored sequences go through ownSequence, because other image copies may share them.
 */
#include "platform/siminstrument/SimMemory.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tollan_sim {

namespace {

constexpr UINT8 kMemoryHeaderHi = 0x0E;
constexpr UINT8 kMemoryFooterHi = 0x0F;
// Headers 0E 30 pp: the voices of the multi's parts.
constexpr UINT8 kMemoryPartVoiceMid = 0x30;

std::string memoryAddressText(SimAddress a) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", a.hi, a.mid, a.lo);
    return text;
}

bool memoryIsDataKind(SimBlockKind kind) {
    return kind == SimBlockKind::NormalVoice || kind == SimBlockKind::DrumVoice ||
           kind == SimBlockKind::Multi;
}

SimDumpOutcome memoryRefuse(std::string reason) {
    return {SimDumpResult::Refused, std::move(reason)};
}

} // namespace

// Sorting the pairs puts equal keys in order of table position, so an address listed twice is
// found at its earliest entry. The index holds positions in the table, so the table must not be
// reordered after construction.
SimMemory::SimMemory(SimMemoryImage image) : m_image(std::move(image)) {
    m_index.reserve(m_image.blocks.size());
    for (std::size_t i = 0; i < m_image.blocks.size(); ++i)
        m_index.emplace_back(m_image.blocks[i].address.key(), i);
    std::sort(m_index.begin(), m_index.end());
}

std::size_t SimMemory::indexOf(SimAddress address) const {
    // Position 0 is the smallest possible, so the search lands on the first entry with this key. A
    // missing address lands on the next larger key or on the end, which is why the key is compared
    // again.
    auto found =
        std::lower_bound(m_index.begin(), m_index.end(), std::make_pair(address.key(), std::size_t{0}));
    return found != m_index.end() && found->first == address.key() ? found->second : m_image.blocks.size();
}

const SimBlock* SimMemory::block(SimAddress address) const {
    const std::size_t at = indexOf(address);
    return at < m_image.blocks.size() ? &m_image.blocks[at] : nullptr;
}

// Every change to a stored sequence has to go through here: it is cloned on the first change and
// handed out directly after that. A null pointer in the map counts as no sequence.
SimSequence* SimMemory::ownSequence(UINT32 headerKey, bool create) {
    auto found = m_image.sequences.find(headerKey);
    if (found == m_image.sequences.end() || !found->second) {
        if (!create) return nullptr;
        // A sequence made here is shared with no other image, so it is marked as owned at once and
        // the next call does not clone it.
        m_owned.insert(headerKey);
        return (m_image.sequences[headerKey] = std::make_shared<SimSequence>()).get();
    }
    // The insert succeeds only the first time for a header, and then the copy replaces the shared
    // sequence in this memory's map alone. A pointer that sequenceData returned before the clone
    // does not show later changes.
    if (m_owned.insert(headerKey).second) found->second = std::make_shared<SimSequence>(*found->second);
    return found->second.get();
}

const Bytes* SimMemory::singleData(SimAddress address) const {
    auto found = m_image.singles.find(address.key());
    return found != m_image.singles.end() ? &found->second : nullptr;
}

const Bytes* SimMemory::sequenceData(SimAddress header, SimAddress address) const {
    auto sequence = m_image.sequences.find(header.key());
    if (sequence == m_image.sequences.end() || !sequence->second) return nullptr;
    auto found = sequence->second->blocks.find(address.key());
    return found != sequence->second->blocks.end() ? &found->second : nullptr;
}

std::vector<SimDump> SimMemory::answerBulkRequest(SimAddress address, std::string* reason) const {
    std::vector<SimDump> dumps;
    auto refuse = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return std::vector<SimDump>{};
    };
    const SimBlock* found = block(address);
    if (found == nullptr) return refuse("no block at " + memoryAddressText(address));
    switch (found->kind) {
    case SimBlockKind::Header: {
        auto sequence = m_image.sequences.find(address.key());
        if (sequence == m_image.sequences.end() || !sequence->second)
            return refuse("nothing stored for " + memoryAddressText(address));
        const SimSequence& stored = *sequence->second;
        dumps.push_back({address, {}});
        // The table's order, which is the order the blocks are sent in.
        for (const SimBlock& each : m_image.blocks) {
            // Table blocks of the sequence's kind that have no stored data are left out of the
            // answer, not sent empty.
            if (each.kind != stored.dataKind) continue;
            auto data = stored.blocks.find(each.address.key());
            if (data != stored.blocks.end()) dumps.push_back({each.address, data->second});
        }
        // The footer repeats the middle and low bytes of the header, so a header 0E 30 02 ends
        // with 0F 30 02.
        dumps.push_back({{kMemoryFooterHi, address.mid, address.lo}, {}});
        return dumps;
    }
    case SimBlockKind::Footer:
    case SimBlockKind::NormalVoice:
    case SimBlockKind::DrumVoice:
    case SimBlockKind::Multi:
        return refuse("a request for " + memoryAddressText(address) + " answers nothing: part of a sequence");
    default: {
        const Bytes* data = singleData(address);
        if (data == nullptr) return refuse("nothing stored at " + memoryAddressText(address));
        dumps.push_back({address, *data});
        return dumps;
    }
    }
}

// Forgets the sequence in progress with the blocks received so far. Stored sequences are
// untouched, since blocks reach them only in the footer case.
void SimMemory::closeSequence() {
    m_header.reset();
    m_headerDataKind.reset();
    m_pending.clear();
}

SimDumpOutcome SimMemory::receiveBulkDump(SimAddress address, const Bytes& data) {
    const SimBlock* found = block(address);
    if (found == nullptr) {
        closeSequence();
        return memoryRefuse("no block at " + memoryAddressText(address));
    }
    switch (found->kind) {
    case SimBlockKind::Header:
        closeSequence();
        if (!data.empty()) return memoryRefuse("a header carries no data");
        m_header = address;
        // A part's voice may be normal or drum, so its kind stays open until the first data block
        // decides it.
        if (!found->partVoice) m_headerDataKind = found->sequenceKind;
        return {SimDumpResult::Held, {}};
    case SimBlockKind::Footer: {
        const bool matches = m_header && m_header->mid == address.mid && m_header->lo == address.lo;
        if (!matches || !data.empty()) {
            closeSequence();
            return memoryRefuse(!data.empty()
                                    ? "a footer carries no data"
                                    : "footer " + memoryAddressText(address) + " without its header");
        }
        // This must come before closeSequence, which clears the header and the pending blocks
        // still needed here.
        SimSequence& stored = *ownSequence(m_header->key(), true);
        // When a part's header is followed directly by its footer, no block has set the kind, and
        // the stored one is kept.
        const SimBlockKind kind = m_headerDataKind.value_or(stored.dataKind);
        // A part's voice that changed its kind keeps nothing of the other kind.
        if (stored.dataKind != kind) stored.blocks.clear();
        stored.dataKind = kind;
        // Received blocks replace stored ones singly, so a block the sender left out keeps its
        // earlier bytes, provided the kind is unchanged.
        for (auto& [key, bytes] : m_pending)
            stored.blocks[key] = std::move(bytes);
        closeSequence();
        return {SimDumpResult::Completed, {}};
    }
    case SimBlockKind::NormalVoice:
    case SimBlockKind::DrumVoice:
    case SimBlockKind::Multi: {
        if (!m_header) return memoryRefuse("block " + memoryAddressText(address) + " without a header");
        // This points into the block table, not at m_header, so the refusal below can still name
        // the header after closeSequence.
        const SimBlock* header = block(*m_header);
        const bool partVoice = header && header->partVoice;
        const bool fits = m_headerDataKind ? *m_headerDataKind == found->kind
                                           : partVoice && found->kind != SimBlockKind::Multi;
        if (!fits) {
            closeSequence();
            return memoryRefuse("block " + memoryAddressText(address) + " does not belong to header " +
                                memoryAddressText(header ? header->address : SimAddress{}));
        }
        const Bytes* known = sequenceData(*m_header, address);
        if (known == nullptr) {
            // Any stored sequence of this kind tells the block's size.
            for (const auto& [key, sequence] : m_image.sequences) {
                if (!sequence) continue;
                auto same = sequence->blocks.find(address.key());
                if (sequence->dataKind == found->kind && same != sequence->blocks.end()) {
                    known = &same->second;
                    break;
                }
            }
        }
        // When neither this header nor another sequence of the kind holds the block, there is no
        // size to compare with and any length is taken.
        if (known != nullptr && known->size() != data.size()) {
            closeSequence();
            return memoryRefuse("block " + memoryAddressText(address) + " of " + std::to_string(data.size()) +
                                " bytes, expected " + std::to_string(known->size()));
        }
        // From here on the sequence accepts only this kind, so a part's voice cannot mix normal
        // and drum blocks. A block sent twice before the footer keeps its last data.
        m_headerDataKind = found->kind;
        m_pending[address.key()] = data;
        return {SimDumpResult::Held, {}};
    }
    case SimBlockKind::Store:
        closeSequence();
        return {SimDumpResult::Completed, {}};
    case SimBlockKind::ScreenCapture:
        closeSequence();
        return memoryRefuse("the screen is not received");
    case SimBlockKind::FileDump:
        closeSequence();
        if (!found->writable)
            return memoryRefuse("file dump " + memoryAddressText(address) + " to a preset bank");
        m_image.singles[address.key()] = data;
        return {SimDumpResult::Completed, {}};
    case SimBlockKind::System:
    case SimBlockKind::EditorName:
    case SimBlockKind::Favourite: {
        closeSequence();
        // The first data stored fixes the block's size: later dumps must have the same length,
        // while an empty or new entry takes any.
        Bytes& stored = m_image.singles[address.key()];
        if (!stored.empty() && stored.size() != data.size())
            return memoryRefuse("block " + memoryAddressText(address) + " of " + std::to_string(data.size()) +
                                " bytes, expected " + std::to_string(stored.size()));
        stored = data;
        return {SimDumpResult::Completed, {}};
    }
    }
    return memoryRefuse("unknown block kind");
}

std::optional<SimMemory::ParameterPlace> SimMemory::parameterPlace(SimAddress address,
                                                                   std::optional<UINT8> voicePart) const {
    // The low byte is the offset within the block, so the block itself is looked up with 00 there.
    const SimBlock* home = block({address.hi, address.mid, 0});
    if (home == nullptr) return std::nullopt;
    if (home->kind == SimBlockKind::System) return ParameterPlace{std::nullopt, home->address};
    if (!memoryIsDataKind(home->kind)) return std::nullopt;
    if (voicePart && home->kind != SimBlockKind::Multi) {
        // The voice of a part of the multi, when it is of this kind; a normal
        // voice's element never lands in a drum voice.
        const SimAddress header{kMemoryHeaderHi, kMemoryPartVoiceMid, static_cast<UINT8>(*voicePart & 0x0F)};
        auto sequence = m_image.sequences.find(header.key());
        if (sequence == m_image.sequences.end() || !sequence->second ||
            sequence->second->dataKind != home->kind)
            return std::nullopt;
        return ParameterPlace{header, home->address};
    }
    // Without a part, the value belongs to the first edit buffer header in table order that
    // carries this kind. Multi parameters come here even when a part is given.
    for (const SimBlock& header : m_image.blocks) {
        if (header.kind == SimBlockKind::Header && header.editBuffer && header.sequenceKind == home->kind)
            return ParameterPlace{header.address, home->address};
    }
    return std::nullopt;
}

const Bytes* SimMemory::parameterHome(SimAddress address, std::size_t count,
                                      std::optional<UINT8> voicePart) const {
    const std::optional<ParameterPlace> place = parameterPlace(address, voicePart);
    if (!place) return nullptr;
    const Bytes* data = place->header ? sequenceData(*place->header, place->block) : singleData(place->block);
    // The whole value must fit: two bytes at offset 7E need a block of at least 128 bytes.
    // Otherwise the caller falls back to the loose values.
    if (data == nullptr || std::size_t{address.lo} + count > data->size()) return nullptr;
    return data;
}

Bytes* SimMemory::parameterHome(SimAddress address, std::size_t count, std::optional<UINT8> voicePart) {
    // The const overload does all the checks first, so a parameter without a home never causes a
    // clone. Its pointer is not reused, because ownSequence may replace the sequence it points
    // into.
    if (std::as_const(*this).parameterHome(address, count, voicePart) == nullptr) return nullptr;
    const ParameterPlace place = *parameterPlace(address, voicePart);
    if (!place.header) return &m_image.singles[place.block.key()];
    // The check above found the sequence and the block, so ownSequence cannot return null here and
    // the block lookup adds no entry.
    return &ownSequence(place.header->key(), false)->blocks[place.block.key()];
}

Bytes SimMemory::readParameter(SimAddress address, std::size_t count, std::optional<UINT8> voicePart) const {
    Bytes value(count, 0);
    if (const Bytes* home = parameterHome(address, count, voicePart)) {
        std::copy_n(home->begin() + address.lo, count, value.begin());
        return value;
    }
    auto loose = m_loose.find(address.key());
    if (loose != m_loose.end())
        std::copy_n(loose->second.begin(), std::min(count, loose->second.size()), value.begin());
    return value;
}

void SimMemory::writeParameter(SimAddress address, const Bytes& data, std::optional<UINT8> voicePart) {
    if (Bytes* home = parameterHome(address, data.size(), voicePart)) {
        std::copy(data.begin(), data.end(), home->begin() + address.lo);
        return;
    }
    m_loose[address.key()] = data;
}

} // namespace tollan_sim
