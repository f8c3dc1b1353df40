#pragma once
// The simulated instrument's memory: the blocks its bulk address table knows
// (in table order) with the data of each, and the voices and multis that travel
// as header, data blocks and footer, one stored sequence per header address.
// Parameter values live in the same bytes where an edit buffer or a system
// block holds them (block hi mid 00, the low address byte as offset), so a
// parameter change shows in the next bulk dump; other addresses keep their
// values apart. A voice parameter lands in the voice edit buffer, or, when a
// part is named, in the voice of that part of the multi (where the editor
// fetches it back).
#include "platform/siminstrument/SimTypes.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tollan_sim {

enum class SimBlockKind : UINT8 {
    System,
    NormalVoice,
    DrumVoice,
    Multi,
    EditorName,
    FileDump,
    Store,
    ScreenCapture,
    Favourite,
    Header,
    Footer,
};

struct SimBlock {
    SimAddress address;
    SimBlockKind kind = SimBlockKind::System;
    // Headers and footers: the kind of the data blocks between them
    // (NormalVoice, DrumVoice or Multi).
    SimBlockKind sequenceKind = SimBlockKind::NormalVoice;
    // The voice of a multi part: normal or drum blocks, whichever comes first.
    bool partVoice = false;
    // Headers of the edit buffers, where parameter changes land.
    bool editBuffer = false;
    // File dumps: whether a received one is taken (preset banks are not).
    bool writable = false;
};

struct SimDump {
    SimAddress address;
    Bytes data;
    friend bool operator==(SimDump const&, SimDump const&) = default;
};

struct SimSequence {
    SimBlockKind dataKind = SimBlockKind::NormalVoice;
    std::map<UINT32, Bytes> blocks; // by address key
};

// Copies of an image share their sequences (the voices of a bank start the same
// and an image is copied for every instrument): a memory clones a sequence
// before it changes it.
struct SimMemoryImage {
    std::vector<SimBlock> blocks;                             // the table, in its order
    std::map<UINT32, Bytes> singles;                          // single blocks by address key
    std::map<UINT32, std::shared_ptr<SimSequence>> sequences; // by header address key
    std::vector<std::string> problems;                        // what could not be made
};

enum class SimDumpResult {
    Refused,   // not stored, not acknowledged
    Held,      // a header or a data block of a sequence still open
    Completed, // stored (or a store block): acknowledged
};

struct SimDumpOutcome {
    SimDumpResult result = SimDumpResult::Refused;
    std::string reason; // why a dump was refused
};

class SimMemory {
public:
    explicit SimMemory(SimMemoryImage image);

    // The dumps answering a bulk request, in sending order: a header with its
    // stored blocks and its footer, or one block; empty (with the reason) when
    // the address answers nothing.
    std::vector<SimDump> answerBulkRequest(SimAddress address, std::string* reason = nullptr) const;
    // A received dump, checked against the table and the sequence in progress.
    SimDumpOutcome receiveBulkDump(SimAddress address, const Bytes& data);

    // The stored value in count bytes (zeros where nothing is stored). A voice
    // parameter goes to the voice of voicePart (0 to 15) of the multi when one
    // is given and its voice is of the parameter's kind.
    Bytes readParameter(SimAddress address, std::size_t count,
                        std::optional<UINT8> voicePart = std::nullopt) const;
    void writeParameter(SimAddress address, const Bytes& data, std::optional<UINT8> voicePart = std::nullopt);

    const SimBlock* block(SimAddress address) const;
    // A single block's data, or the data of a block of the sequence of a header.
    const Bytes* singleData(SimAddress address) const;
    const Bytes* sequenceData(SimAddress header, SimAddress address) const;
    // The sequence being received: its header, while one is open.
    std::optional<SimAddress> openHeader() const { return m_header; }

    const std::vector<SimBlock>& blocks() const { return m_image.blocks; }
    const std::vector<std::string>& problems() const { return m_image.problems; }

private:
    // Where a parameter's bytes live: a single block, or a block of an edit
    // buffer's sequence; the low address byte is the offset in its data.
    struct ParameterPlace {
        std::optional<SimAddress> header;
        SimAddress block;
    };
    std::optional<ParameterPlace> parameterPlace(SimAddress address, std::optional<UINT8> voicePart) const;
    // The data holding count bytes at the low address byte, or null.
    const Bytes* parameterHome(SimAddress address, std::size_t count, std::optional<UINT8> voicePart) const;
    Bytes* parameterHome(SimAddress address, std::size_t count, std::optional<UINT8> voicePart);
    void closeSequence();
    // The sequence of a header, this memory's own to change (null: none).
    SimSequence* ownSequence(UINT32 headerKey, bool create);
    // The position of an address in the table, or the table's size.
    std::size_t indexOf(SimAddress address) const;

    SimMemoryImage m_image;
    std::vector<std::pair<UINT32, std::size_t>> m_index; // sorted: address key, position in the table
    std::set<UINT32> m_owned;                            // sequences cloned from the image's
    std::map<UINT32, Bytes> m_loose;                     // parameters outside every block
    std::optional<SimAddress> m_header;
    std::optional<SimBlockKind> m_headerDataKind;
    std::map<UINT32, Bytes> m_pending;
};

} // namespace tollan_sim
