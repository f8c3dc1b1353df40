/*
 * Tells how many data bytes the value of a parameter address takes, by searching a fixed list of
 * address tables paired with byte count tables. The list is built on the first call and only read
 * afterwards. Each row matches either whole addresses or, for tables that repeat per instance, a
 * range of middle bytes. The position of the matching address within its table then selects the
 * byte count. Whatever has no match or no usable count is one byte long, so callers always get a
 * size of at least 1.
 */
#include "platform/siminstrument/SimParameterSizes.h"

#include "instrument/message/SysExAddressTable.h"

#include <span>
#include <vector>

namespace tollan_sim {

namespace {

namespace cma = CMA_tollan;

// One address table with its byte counts (none: one byte each). Instance tables
// hold 00 in the middle byte, where the sender puts the number of the part,
// element, key or table: there any middle byte from midFirst to midLast matches.
struct SizeRow {
    // Both spans only view the tables and copy nothing, and the rows stay for the rest of the
    // program, so the tables behind them must live that long too. Each entry points at three
    // address bytes, high, middle and low, or is null.
    std::span<const unsigned char* const> addresses;
    // Runs parallel to addresses: the count at index i belongs to the address at index i. It may
    // be shorter or empty, and sizeOfRow fills in one byte for what is missing.
    std::span<const UINT8> counts;
    // Decides how the middle byte is matched: against the table's own byte when false, against the
    // range below when true.
    bool instance = false;
    // Both ends belong to the range, and they are read only for instance rows.
    UINT8 midFirst = 0;
    UINT8 midLast = 0;
};

// The length comes from the table's type, so a table that grows is searched in full without a
// change here.
template <std::size_t N>
constexpr std::span<const unsigned char* const> sizeRowTable(const cma::SysExAddressTable<N>& table) {
    return {table.data(), N};
}
template <std::size_t N>
constexpr std::span<const UINT8> sizeRowCounts(const cma::SysExByteCountTable<N>& counts) {
    return {counts.data(), N};
}

// The two lengths are separate template parameters, so an address table can be paired with a count
// table of another length. That also lets the multi, normal voice and drum voice tables share one
// count table, as the reverb rows do.
template <std::size_t N, std::size_t M>
SizeRow sizeExact(const cma::SysExAddressTable<N>& table, const cma::SysExByteCountTable<M>& counts) {
    return {sizeRowTable(table), sizeRowCounts(counts)};
}
// Without a count table every address in the row is one byte long, which is how the name tables
// are listed.
template <std::size_t N> SizeRow sizeExact(const cma::SysExAddressTable<N>& table) {
    return {sizeRowTable(table), {}};
}
// Takes the first and last middle byte the row accepts, both included: 0x00 to 0x0F covers 16
// instances, 0x00 to 0x07 covers 8, and 0x00 to 0x48 covers 73.
template <std::size_t N, std::size_t M>
SizeRow sizeInstance(const cma::SysExAddressTable<N>& table, const cma::SysExByteCountTable<M>& counts,
                     UINT8 first, UINT8 last) {
    return {sizeRowTable(table), sizeRowCounts(counts), true, first, last};
}
// The same range matching for tables without counts, such as the quick setup names at middle bytes
// 0x60 to 0x6F, where each address is one byte long.
template <std::size_t N>
SizeRow sizeInstance(const cma::SysExAddressTable<N>& table, UINT8 first, UINT8 last) {
    return {sizeRowTable(table), {}, true, first, last};
}

const std::vector<SizeRow>& sizeRows() {
    // Being a local static, the list is built once, when first needed, and C++ makes that safe
    // with several threads calling. Order matters only among rows of the same sort: if two exact
    // rows or two instance rows match an address, the earlier one gives the size. A new table must
    // be added here, or its addresses count as one byte each.
    static const std::vector<SizeRow> rows = {
        // System block, voice-mode master and audio-input blocks.
        sizeExact(cma::sysExSystemParam8Table, cma::sysExSpecSystemParam8Table),
        sizeExact(cma::sysExSystemParam16Table, cma::sysExSpecSystemParam16Table),
        sizeExact(cma::sysExSystemSeqSetupParam8Table, cma::sysExSpecSeqSetupParam8Table),
        sizeInstance(cma::sysExSystemQuickSetupParam8Table, cma::sysExSpecQuickSetupParam8Table, 0x60, 0x6F),
        sizeInstance(cma::sysExQuickSetupNameTable, 0x60, 0x6F),
        sizeInstance(cma::sysExSystemMicroTuningParam8Table, cma::sysExSpecMicroTuningParam8Table, 0x30,
                     0x3F),
        sizeInstance(cma::sysExMicroTuningNameTable, 0x50, 0x5F),
        sizeInstance(cma::sysExVoiceAudioPartParam8Table, cma::sysExSpecMultiAudioPartParam8Table, 0x40,
                     0x4F),
        sizeExact(cma::sysExVoiceMasterEqParam8Table, cma::sysExSpecMasterEqParam8Table),
        sizeExact(cma::sysExVoiceMasterEffectParam8Table, cma::sysExSpecMasterEffectParam8Table),
        sizeExact(cma::sysExVoiceMasterEffectParam16Table, cma::sysExSpecMasterEffectParam16Table),
        sizeExact(cma::sysExADInsAParam16Table, cma::sysExSpecADInsAParam16Table),
        sizeExact(cma::sysExADInsBParam16Table, cma::sysExSpecADInsBParam16Table),
        // Multi.
        sizeExact(cma::sysExMultiNameTable),
        sizeExact(cma::sysExMultiCommonParam8Table, cma::sysExSpecMultiCommonParam8Table),
        sizeInstance(cma::sysExMultiPartParam8Table, cma::sysExSpecMultiPartParam8Table, 0x00, 0x0F),
        sizeInstance(cma::sysExMultiPartEqParam8Table, cma::sysExSpecMultiPartEqParam8Table, 0x00, 0x0F),
        sizeExact(cma::sysExNormalVoicePartEqParam8Table, cma::sysExSpecMultiPartEqParam8Table),
        sizeExact(cma::sysExDrumVoicePartEqParam8Table, cma::sysExSpecMultiPartEqParam8Table),
        sizeInstance(cma::sysExMultiPartVoiceTable, cma::sysExSpecMultiPartVoiceTable, 0x00, 0x0F),
        sizeExact(cma::sysExVoicePartVoiceTable, cma::sysExSpecMultiPartVoiceTable),
        sizeInstance(cma::sysExMultiAudioPartParam8Table, cma::sysExSpecMultiAudioPartParam8Table, 0x40,
                     0x4F),
        sizeExact(cma::sysExMultiMasterEqParam8Table, cma::sysExSpecMasterEqParam8Table),
        sizeExact(cma::sysExMultiMasterEffectParam8Table, cma::sysExSpecMasterEffectParam8Table),
        sizeExact(cma::sysExMultiMasterEffectParam16Table, cma::sysExSpecMasterEffectParam16Table),
        // Arpeggio.
        sizeExact(cma::sysExMultiArpCommonParam8Table, cma::sysExSpecArpCommonParam8Table),
        sizeExact(cma::sysExNormalVoiceArpCommonParam8Table, cma::sysExSpecArpCommonParam8Table),
        sizeExact(cma::sysExDrumVoiceArpCommonParam8Table, cma::sysExSpecArpCommonParam8Table),
        sizeExact(cma::sysExMultiArpCommonParam16Table, cma::sysExSpecArpCommonParam16Table),
        sizeExact(cma::sysExNormalVoiceArpCommonParam16Table, cma::sysExSpecArpCommonParam16Table),
        sizeExact(cma::sysExDrumVoiceArpCommonParam16Table, cma::sysExSpecArpCommonParam16Table),
        sizeInstance(cma::sysExMultiArpPartParam8Table, cma::sysExSpecArpPartParam8Table, 0x00, 0x0F),
        sizeExact(cma::sysExNormalVoiceArpPartParam8Table, cma::sysExSpecArpPartParam8Table),
        sizeExact(cma::sysExDrumVoiceArpPartParam8Table, cma::sysExSpecArpPartParam8Table),
        sizeInstance(cma::sysExMultiArpPartParam16Table, cma::sysExSpecArpPartParam16Table, 0x00, 0x0F),
        sizeExact(cma::sysExNormalVoiceArpPartParam16Table, cma::sysExSpecArpPartParam16Table),
        sizeExact(cma::sysExDrumVoiceArpPartParam16Table, cma::sysExSpecArpPartParam16Table),
        // Effects.
        sizeExact(cma::sysExMultiReverbParam16Table, cma::sysExSpecMultiReverbParam16Table),
        sizeExact(cma::sysExNormalVoiceReverbParam16Table, cma::sysExSpecMultiReverbParam16Table),
        sizeExact(cma::sysExDrumVoiceReverbParam16Table, cma::sysExSpecMultiReverbParam16Table),
        sizeExact(cma::sysExMultiChorusParam16Table, cma::sysExSpecMultiChorusParam16Table),
        sizeExact(cma::sysExNormalVoiceChorusParam16Table, cma::sysExSpecMultiChorusParam16Table),
        sizeExact(cma::sysExDrumVoiceChorusParam16Table, cma::sysExSpecMultiChorusParam16Table),
        sizeExact(cma::sysExMultiInsAParam16Table, cma::sysExSpecMultiInsAParam16Table),
        sizeExact(cma::sysExNormalVoiceInsAParam16Table, cma::sysExSpecMultiInsAParam16Table),
        sizeExact(cma::sysExDrumVoiceInsAParam16Table, cma::sysExSpecMultiInsAParam16Table),
        sizeExact(cma::sysExMultiInsBParam16Table, cma::sysExSpecMultiInsBParam16Table),
        sizeExact(cma::sysExNormalVoiceInsBParam16Table, cma::sysExSpecMultiInsBParam16Table),
        sizeExact(cma::sysExDrumVoiceInsBParam16Table, cma::sysExSpecMultiInsBParam16Table),
        sizeExact(cma::sysExNormalVoiceInsLParam16Table, cma::sysExSpecInsLParam16Table),
        sizeExact(cma::sysExDrumVoiceInsLParam16Table, cma::sysExSpecInsLParam16Table),
        sizeExact(cma::sysExMultiReverbParam8Table, cma::sysExSpecMultiReverbParam8Table),
        sizeExact(cma::sysExNormalVoiceReverbParam8Table, cma::sysExSpecMultiReverbParam8Table),
        sizeExact(cma::sysExDrumVoiceReverbParam8Table, cma::sysExSpecMultiReverbParam8Table),
        sizeExact(cma::sysExMultiChorusParam8Table, cma::sysExSpecMultiChorusParam8Table),
        sizeExact(cma::sysExNormalVoiceChorusParam8Table, cma::sysExSpecMultiChorusParam8Table),
        sizeExact(cma::sysExDrumVoiceChorusParam8Table, cma::sysExSpecMultiChorusParam8Table),
        // Voices; elements and drum keys in the middle byte.
        sizeExact(cma::sysExNormalVoiceNameTable),
        sizeExact(cma::sysExDrumVoiceNameTable),
        sizeExact(cma::sysExNormalVoiceCommonParam8Table, cma::sysExSpecVoiceCommonParam8Table),
        sizeExact(cma::sysExDrumVoiceCommonParam8Table, cma::sysExSpecVoiceCommonParam8Table),
        sizeInstance(cma::sysExNormalVoiceElementParam8Table, cma::sysExSpecVoiceElementParam8Table, 0x00,
                     0x07),
        sizeInstance(cma::sysExDrumVoiceElementParam8Table, cma::sysExSpecVoiceElementParam8Table, 0x00,
                     0x48),
        sizeInstance(cma::sysExNormalVoiceElementParam16Table, cma::sysExSpecVoiceElementParam16Table, 0x00,
                     0x07),
        sizeInstance(cma::sysExDrumVoiceElementParam16Table, cma::sysExSpecVoiceElementParam16Table, 0x00,
                     0x48),
        sizeExact(cma::sysExNormalVoiceAuditionParam8Table, cma::sysExSpecVoiceAuditionParam8Table),
        sizeExact(cma::sysExDrumVoiceAuditionParam8Table, cma::sysExSpecVoiceAuditionParam8Table),
        sizeExact(cma::sysExNormalVoiceAuditionParam16Table, cma::sysExSpecVoiceAuditionParam16Table),
        sizeExact(cma::sysExDrumVoiceAuditionParam16Table, cma::sysExSpecVoiceAuditionParam16Table),
        sizeExact(cma::sysExNormalVoiceInsParam8Table, cma::sysExSpecInsParam8Table),
        sizeExact(cma::sysExDrumVoiceInsParam8Table, cma::sysExSpecInsParam8Table),
        sizeExact(cma::sysExVoiceAudioInsParam8Table, cma::sysExSpecInsParam8Table),
        // The additional model's editor state.
        sizeExact(cma::sysExAddMultiParam8Table, cma::sysExSpecAddMultiParam8Table),
        sizeExact(cma::sysExAddMultiPartParam8Table, cma::sysExSpecAddMultiPartParam8Table),
        sizeExact(cma::sysExAddAuditionParam8Table, cma::sysExSpecAddAuditionParam8Table),
        sizeExact(cma::sysExAddFxBypassParam8Table, cma::sysExSpecAddFxBypassParam8Table),
        sizeExact(cma::sysExAddAsgnSwParam8Table, cma::sysExSpecAddAsgnSwParam8Table),
        sizeExact(cma::sysExAddTempoParam8Table, cma::sysExSpecAddTempoParam8Table),
    };
    return rows;
}

// Never returns 0: an empty count table, an index past its end and a stored count of 0 all give 1.
// With counts 1, 2, 0, index 1 gives 2, while index 2 and index 5 both give 1.
std::size_t sizeOfRow(const SizeRow& row, std::size_t index) {
    if (row.counts.empty()) return 1;
    const UINT8 count = index < row.counts.size() ? row.counts[index] : 0;
    return count > 0 ? count : 1;
}

} // namespace

// Searches linearly and stops at the first match, so the size depends on the order of passes and
// rows as well as on the address.
std::size_t simParameterByteCount(SimAddress address) {
    const auto& rows = sizeRows();
    // Exact addresses first, so that an instance table's 00 in the middle byte
    // never shadows another block's address.
    for (bool instancePass : {false, true}) {
        for (const SizeRow& row : rows) {
            // Each pass walks the full list but looks only at its own sort of row, so exact and
            // instance rows can stand in any mixture in the list.
            if (row.instance != instancePass) continue;
            // The range is tested once per row, before its addresses are compared. With a range of
            // 0x00 to 0x0F, middle byte 0x05 goes on to the comparison, while 0x10 skips the whole
            // row.
            if (row.instance && (address.mid < row.midFirst || address.mid > row.midLast)) continue;
            for (std::size_t i = 0; i < row.addresses.size(); ++i) {
                const unsigned char* a = row.addresses[i];
                // The null test must come first, since the other two conditions read through the
                // pointer. High and low byte have to match in both passes.
                if (a == nullptr || a[0] != address.hi || a[2] != address.lo) continue;
                // Only exact rows compare the middle byte here. In an instance row the table's own
                // middle byte is ignored, so one entry serves every instance in the range.
                if (!row.instance && a[1] != address.mid) continue;
                // The index counts null entries too, which keeps it in step with the count table.
                return sizeOfRow(row, i);
            }
        }
    }
    // An address that no table lists is treated as a single byte, the same as a listed one without
    // a count, so the caller cannot tell the two apart.
    return 1;
}

} // namespace tollan_sim
