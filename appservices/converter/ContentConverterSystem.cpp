// The sibling's system settings (NEBLA KV or the JQ line) into a system content,
// and the record writer the performance, multi and system conversions share.
#include "appservices/converter/ContentConverter.h"
#include "contents/files/Data.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"

#include <cstddef>
#include <iterator>
#include <memory>

namespace ContSrv_tollan {

// ---- record writer ----------------------------------------------------------------

ContentConverter::RecordWriter::RecordWriter(ContentConverter& converter, Data& out)
    : converter_(converter), out_(out), startOffset_(out.tell()), startSize_(out.getSize()) {}

// Writes one node as a record and judges the outcome by the bytes that arrived. After a first
// failure this and the other writing methods do nothing, so a caller may ignore their results and
// ask finish() once at the end.
bool ContentConverter::RecordWriter::node(ModelSrv_tollan::ModelNode& node) {
    if (failed_) return false;
    UINT32 const before = out_.tell();
    converter_.serializeDataFromNodeWithSize(node, out_);
    UINT32 const after = out_.tell();
    // Whole means a size and exactly that many bytes behind it.
    bool whole = after >= before + 4;
    if (whole) {
        UINT8 const* p = out_.convertToPointer(before);
        // The size is stored high byte first and doesn't count its own four bytes: a record from
        // offset 100 to 150 must state 46.
        UINT32 const size = (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | UINT32(p[3]);
        whole = size == after - before - 4;
    }
    if (!whole) {
        UDebug::dumpError("ContentConverter: the record of node \"%s\" was not written.\n",
                          node.getName() ? node.getName() : "");
        failed_ = true;
    }
    return whole;
}

// Writes a prepared image behind its size. A null image counts as a failure, even with size 0,
// which lets a caller mark the whole conversion as failed; a size of 0 with a valid pointer writes
// the size field alone.
bool ContentConverter::RecordWriter::image(UINT8 const* image, UINT32 size) {
    if (failed_) return false;
    if (!image || out_.write(size) != 1 || (size != 0 && out_.write(image, size) != size)) {
        UDebug::dumpError("ContentConverter: a record of %u bytes was not written.\n", size);
        failed_ = true;
    }
    return !failed_;
}

// Writes a record count under the same rule: a refusal is remembered, and every later call returns
// false.
bool ContentConverter::RecordWriter::count(UINT32 count) {
    if (failed_) return false;
    if (writeRecordCount(out_, count) != ContSrvResult_Success) {
        UDebug::dumpError("ContentConverter: the record count %u was not written.\n", count);
        failed_ = true;
    }
    return !failed_;
}

// Ends the conversion. After a failure the records already written are taken back, so a caller
// doesn't get a partly converted content: an output that grew from 500 to 800 bytes is cut to 500
// again, and the position returns to where the writer was created.
_ContSrvResult ContentConverter::RecordWriter::finish() {
    if (!failed_) return ContSrvResult_Success;
    // Only what this conversion appended goes; bytes it wrote over stay.
    if (out_.getSize() > startSize_) out_.setUsed(startSize_);
    out_.seek(static_cast<SINT32>(startOffset_), 0);
    return ContSrvResult_WriteRefused;
}

// ---- system -----------------------------------------------------------------------

namespace {

using SystemModel = CMA_tollan::SystemParameterModel;
using SettingBlock = ContentConverter::nebla_kv_system_setting_param_t;
using DeviceBlock = ContentConverter::nebla_kv_system_device_param_t;
using RemoteBlock = ContentConverter::nebla_kv_system_remote_param_t;
using SequencerBlock = ContentConverter::nebla_kv_system_seq_param_t;

// The blocks are read by casting a pointer into the source bytes, at odd offsets too. This needs
// an alignment of 1 and exactly these sizes; padding would shift the fields.
static_assert(sizeof(SettingBlock) == ContentConverter::SystemSettingBytes && alignof(SettingBlock) == 1);
static_assert(sizeof(DeviceBlock) == 1 && sizeof(RemoteBlock) == 1);
static_assert(offsetof(SequencerBlock, midiSync) == 12 && sizeof(SequencerBlock) == 13 && alignof(SequencerBlock) == 1);

// Where the blocks lie in each sibling's system source.
struct SystemLayout {
    char const* name;
    // This is the one length checked against the source at run time, so it has to cover the end of
    // the furthest block.
    UINT32 size; // bytes the layout reaches
    UINT32 setting;
    UINT32 device;
    UINT32 remote;
    UINT32 masterEq;
    UINT32 masterEffect;
    UINT32 sequencer;
};

// The numbers follow the member order of SystemLayout, not the order of the blocks in the source;
// the remote offset stands before the master ones although it is the largest.
constexpr SystemLayout kvSystemLayout{"NEBLA KV", ContentConverter::SourceSize_SystemForKv, 96, 1222, 1555, 204, 224,
                                      1241};
constexpr SystemLayout jqSystemLayout{"JQ", ContentConverter::SourceSize_SystemForJq, 96, 243, 544, 156, 176, 262};

// Checked at compile time for both layouts, so a source that has passed the size check holds every
// block in full and the casts need no checks of their own.
constexpr bool fits(SystemLayout const& l) {
    return l.setting + sizeof(SettingBlock) <= l.size && l.device + sizeof(DeviceBlock) <= l.size &&
           l.remote + sizeof(RemoteBlock) <= l.size && l.masterEq + sizeof(nebla_kv_master_eq_param_t) <= l.size &&
           l.masterEffect + sizeof(nebla_kv_master_effect_param_t) <= l.size &&
           l.sequencer + sizeof(SequencerBlock) <= l.size;
}
static_assert(fits(kvSystemLayout) && fits(jqSystemLayout));
// The remote block's byte is the last one of each layout.
static_assert(kvSystemLayout.remote + 1 == kvSystemLayout.size && jqSystemLayout.remote + 1 == jqSystemLayout.size);

// One 8-bit system parameter and where its value comes from.
enum class From : UINT8 {
    Byte,  // byte `offset`
    Fixed, // `value`
    Bit,   // bit `value` of byte `offset`
    Below, // byte `offset` when below `value`, else `fallback`
};

// The meaning of value depends on from: the constant itself, a bit number or an exclusive upper
// limit. Fixed rows ignore offset, and only Below uses fallback.
struct SystemRow {
    UINT8 index;
    From from;
    UINT8 offset;
    UINT8 value;
    UINT8 fallback;
};

// Rows 9 to 15 spread bits 0 to 6 of byte 16 over seven parameters. Row 34 keeps byte 49 up to 95
// and turns 96 and above into 88; row 23 keeps byte 31 up to 3 and otherwise gives 0.
constexpr SystemRow systemRows[] = {
    {0, From::Byte, 0, 0, 0},     {1, From::Byte, 1, 0, 0},     {2, From::Byte, 6, 0, 0},
    {3, From::Byte, 9, 0, 0},     {4, From::Byte, 10, 0, 0},    {5, From::Byte, 11, 0, 0},
    {6, From::Fixed, 0, 0, 0},    {7, From::Byte, 14, 0, 0},    {8, From::Byte, 15, 0, 0},
    {9, From::Bit, 16, 0, 0},     {10, From::Bit, 16, 1, 0},    {11, From::Bit, 16, 2, 0},
    {12, From::Bit, 16, 3, 0},    {13, From::Bit, 16, 4, 0},    {14, From::Bit, 16, 5, 0},
    {15, From::Bit, 16, 6, 0},    {16, From::Byte, 21, 0, 0},   {17, From::Byte, 22, 0, 0},
    {18, From::Fixed, 0, 0, 0},   {19, From::Byte, 25, 0, 0},   {20, From::Fixed, 0, 0, 0},
    {21, From::Fixed, 0, 0, 0},   {22, From::Fixed, 0, 0, 0},   {23, From::Below, 31, 4, 0},
    {24, From::Fixed, 0, 0, 0},   {25, From::Fixed, 0, 0, 0},   {26, From::Fixed, 0, 0, 0},
    {27, From::Fixed, 0, 91, 0},  {28, From::Fixed, 0, 90, 0},  {29, From::Fixed, 0, 89, 0},
    {30, From::Byte, 41, 0, 0},   {31, From::Byte, 52, 0, 0},   {32, From::Byte, 53, 0, 0},
    {33, From::Byte, 48, 0, 0},   {34, From::Below, 49, 96, 88}, {35, From::Byte, 54, 0, 0},
    {36, From::Byte, 55, 0, 0},   {37, From::Byte, 56, 0, 0},   {38, From::Byte, 58, 0, 0},
    {39, From::Byte, 57, 0, 0},   {40, From::Fixed, 0, 86, 0},  {41, From::Fixed, 0, 87, 0},
    {45, From::Fixed, 0, 0, 0},
};

// Makes a wrong row fail to compile: an index beyond the 8-bit parameters, an offset outside the
// setting block or a bit number above 7. The setter and rowValue use these numbers unchecked.
constexpr bool systemRowsValid() {
    for (SystemRow const& r : systemRows) {
        if (r.index >= CMA_tollan::systemParam8SpecSum) return false;
        if (r.from != From::Fixed && r.offset >= ContentConverter::SystemSettingBytes) return false;
        if (r.from == From::Bit && r.value > 7) return false;
    }
    return true;
}
static_assert(systemRowsValid());
static_assert(std::size(systemRows) == 43); // 0-41 and 45; 42-44 come from the device and remote blocks

constexpr UINT32 Index_BulkReceiveSwitch = 42;
constexpr UINT32 Index_DawType = 44;
constexpr UINT32 Index_MasterTune = 0; // of the 16-bit block
constexpr UINT32 Index_MidiSync = 0;   // of the sequencer block
// The source value that turns the DAW type parameter to 1; every other value gives 0.
constexpr UINT8 RemoteDaw = 2;

constexpr UINT32 MicroTuningRecordSum = 8;
constexpr UINT32 MicroTuningNameDigit = 12; // "Init Tuning 1": the digit
constexpr UINT32 QuickSetupRecordSum = 3;

// The pointer must reach a whole setting block. With byte 16 at 0x05, the rows for bits 0 and 2
// give 1 and the one for bit 1 gives 0.
UINT8 rowValue(SystemRow const& r, UINT8 const* b) {
    switch (r.from) {
    case From::Byte: return b[r.offset];
    case From::Fixed: return r.value;
    case From::Bit: return static_cast<UINT8>((b[r.offset] >> r.value) & 1);
    case From::Below: return b[r.offset] < r.value ? b[r.offset] : r.fallback;
    }
    return 0;
}

// A master tune of four digits, the first one whole: anything above 16 bits is
// kept at the top so the parameter's range takes it to its maximum.
UINT16 masterTune(UINT8 const* digits) {
    // The first digit isn't masked, so the sum can pass 16 bits and is formed in 32. Digits 0, 4,
    // 0, 0 give 1024; a first digit of 16 gives 65536, which is held at 65535, where a plain cast
    // would turn it into 0.
    UINT32 const v = UINT32(digits[0]) * 4096 + UINT32(digits[1] & 0x0F) * 256 + UINT32(digits[2] & 0x0F) * 16 +
                     UINT32(digits[3] & 0x0F);
    return static_cast<UINT16>(v > 0xFFFF ? 0xFFFF : v);
}

} // namespace

// Fills the 8-bit parameters from the table and the master tune from bytes 2 to 5, which no table
// row uses. As in the other setters, a null block leaves the node as it is.
void ContentConverter::setModelSystemSetting(SystemModel::SystemNode& node, nebla_kv_system_setting_param_t const* block) {
    if (!block) return;
    for (SystemRow const& r : systemRows) node.param8.set(rowValue(r, block->byte), r.index, false);
    node.param16.set(masterTune(block->byte + 2), Index_MasterTune, false);
}

void ContentConverter::setModelSystemSetting(SystemModel::SystemNode& node, nebla_kv_system_remote_param_t const* block) {
    if (!block) return;
    UINT8 const daw = block->dawType == RemoteDaw ? 1 : 0;
    node.param8.set(daw, Index_DawType, false);
}

void ContentConverter::setModelSystemSetting(SystemModel::SystemNode& node, nebla_kv_system_device_param_t const* block) {
    if (!block) return;
    node.param8.set(block->bulkReceiveSwitch, Index_BulkReceiveSwitch, false);
}

void ContentConverter::setModelSystemSequencer(SystemModel::SequencerNode& node, nebla_kv_system_seq_param_t const* block) {
    if (!block) return;
    node.param8.set(block->midiSync, Index_MidiSync, false);
}

namespace {

// An image has to go back through destroyMemoryImage. Tying that to the pointer covers the early
// returns as well as the normal end.
struct ImageDeleter {
    void operator()(void* image) const { ModelSrv_tollan::ModelPart::destroyMemoryImage(image); }
};

_ContSrvResult convertSystem(ContentConverter& converter, SystemLayout const& layout, Data const& source,
                                    Data& destination) {
    // A source that is too short gives null here, and the call ends before the model or the
    // destination is touched.
    UINT8* const s = ContentConverter::sourceBytes(source, layout.size);
    if (!s) {
        UDebug::dumpError("ContentConverter: %s system of %u bytes, the layout needs %u.\n", layout.name,
                          source.getSize(), layout.size);
        return ContSrvResult_ShortRead;
    }
    SystemModel& model = converter.systemModel();
    // The records come from these nodes; without them the content would be short.
    if (model.getAudioInputPartSum() < 1 || model.getMicroTuningSum() < 1 ||
        model.getQuickSetupSum() < QuickSetupRecordSum) {
        UDebug::dumpError("ContentConverter: the system model lacks audio-input part 0, micro tuning 0 or quick "
                          "setups 0-2.\n");
        return ContSrvResult_OutOfRange;
    }
    if (destination.getOpenMode() == OpenMode_Read) {
        UDebug::dumpError("ContentConverter: the destination of the %s system is open for reading.\n", layout.name);
        return ContSrvResult_WriteRefused;
    }

    // Created before the first record because it remembers the size and position that finish()
    // goes back to. A full run writes 16 records in fixed order: system, two audio inputs, master,
    // eight micro tunings, sequencer and three quick setups.
    ContentConverter::RecordWriter out(converter, destination);
    // The model belongs to the converter and outlives this call, so it is initialized before the
    // source blocks are laid over it. Moving this below a setter would undo what was set.
    model.initialize(true);

    // Three separate source blocks fill the same node, so all of them must be applied before it is
    // written.
    converter.setModelSystemSetting(model.system, reinterpret_cast<SettingBlock const*>(s + layout.setting));
    converter.setModelSystemSetting(model.system, reinterpret_cast<DeviceBlock const*>(s + layout.device));
    converter.setModelSystemSetting(model.system, reinterpret_cast<RemoteBlock const*>(s + layout.remote));
    out.node(model.system);

    // Both audio-input records are taken from part 0, which is why the check above asks for one
    // part only.
    out.node(model.audioInputParts[0]);
    out.node(model.audioInputParts[0]);

    auto* effect = reinterpret_cast<nebla_kv_master_effect_param_t*>(s + layout.masterEffect);
    // The block is handed over as writable and converted first; setModelMasterEffect then takes
    // the same block, so the two calls can't change places.
    ContentConverter::convertEffectBlock(*effect, model.master.effect.spec16);
    converter.setModelMasterEq(model.master.eq, reinterpret_cast<nebla_kv_master_eq_param_t const*>(s + layout.masterEq));
    converter.setModelMasterEffect(model.master.effect, effect);
    out.node(model.master);

    // One image of micro tuning 0, written eight times with the name's digit
    // counting up: "Init Tuning 1" to "Init Tuning 8".
    UINT32 size = 0;
    std::unique_ptr<void, ImageDeleter> image(
        model.microTunings[0].createMemoryImage(size, nullptr, ModelSrv_tollan::ModelPartIndex_All));
    // The digit at position 12 is changed in place below, so the image needs at least 13 bytes.
    if (!image || size <= MicroTuningNameDigit) {
        UDebug::dumpError("ContentConverter: no image of micro tuning 0 (%u bytes).\n", size);
        out.image(nullptr, 0); // marks the conversion failed
        return out.finish();
    }
    auto* bytes = static_cast<UINT8*>(image.get());
    for (UINT32 i = 0; i < MicroTuningRecordSum; ++i) {
        if (!out.image(bytes, size)) return out.finish();
        // Counts up after the write, so the first record keeps the digit it came with and the
        // eighth carries one seven higher. Only the image changes; micro tuning 0 in the model
        // keeps its name.
        ++bytes[MicroTuningNameDigit];
    }

    converter.setModelSystemSequencer(model.sequencer, reinterpret_cast<SequencerBlock const*>(s + layout.sequencer));
    out.node(model.sequencer);

    for (UINT32 i = 0; i < QuickSetupRecordSum; ++i) out.node(model.quickSetups[i]);
    // The results of the node calls above were not looked at; a failure in any of them shows here
    // and takes back all the records.
    return out.finish();
}

} // namespace

// The public entries differ only in the layout they pass, so a change to the record order in
// convertSystem affects both siblings.
_ContSrvResult ContentConverter::convertSystemForKv(Data const& source, Data& destination) {
    return convertSystem(*this, kvSystemLayout, source, destination);
}

_ContSrvResult ContentConverter::convertSystemForJq(Data const& source, Data& destination) {
    return convertSystem(*this, jqSystemLayout, source, destination);
}

} // namespace ContSrv_tollan
