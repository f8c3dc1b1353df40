/*
 * Checks the tables that map parameter indexes to three-byte SysEx addresses and to the number of
 * data bytes each parameter takes. Selected rows are compared with literal addresses, and totals
 * over whole tables notice changes between those rows. Further tests go through the lookups in
 * both directions, from index to address with an instance number placed in the middle byte, and
 * from address back to index. The tables are constant and the tests share no state, so their order
 * does not matter.
 */
#include "instrument/message/SysExAddressTable.h"
#include "instrument/message/SysExAddresses.h"

#include <gtest/gtest.h>

#include <optional>

using namespace CMA_tollan;

namespace {

// One lookup with its expectation. The address is kept as the raw pointer the table returned, so a
// null result stays visible until the loop decides how to judge it. An empty expected value means
// that the index must have no address.
struct Row {
    const char* name;
    const unsigned char* address;
    UINT8 count;
    std::optional<SysExAddress> expected;
    UINT8 expectedCount;
};

// The address table and the count table have separate lengths N and M, and each is looked up on
// its own with the same index. One count table can thus serve several address tables, as with
// normal and drum voices.
template <std::size_t N, std::size_t M>
Row row(const char* name, const SysExAddressTable<N>& t, const SysExByteCountTable<M>& c, UINT32 i,
        std::optional<SysExAddress> a, UINT8 count) {
    return {name, sysExAddressAt(t, i), sysExByteCountAt(c, i), a, count};
}

// Name tables: one byte a character.
template <std::size_t N>
Row row(const char* name, const SysExAddressTable<N>& t, UINT32 i, std::optional<SysExAddress> a) {
    // Both count fields are derived from the expected address, so for a name row the count
    // comparison cannot fail and the address alone is tested.
    return {name, sysExAddressAt(t, i), UINT8(a ? 1 : 0), a, UINT8(a ? 1 : 0)};
}

constexpr std::nullopt_t none = std::nullopt;
// Gives the rows a named SysExAddress that converts to the optional parameter, beside none for the
// empty case.
SysExAddress at(UINT8 h, UINT8 m, UINT8 l) { return {h, m, l}; }

// Counts the entries that hold an address. A null entry marks an index without one, and the
// comparison adds 0 or 1.
template <std::size_t N>
std::size_t addressed(const SysExAddressTable<N>& t) {
    std::size_t n = 0;
    for (auto* a : t) n += a != nullptr;
    return n;
}

} // namespace

// Samples both sides of the gaps and the ends of the tables, where a shifted entry would show.
// With two data bytes each, the addresses advance by two: micro tuning index 11 sits at 11 * 2 =
// 22, which is 0x16. For the same reason the 16-bit arpeggio part values run from 0x38 at index 0
// to 0x40 at index 4. The last index is sampled along with the one after it for several tables,
// such as 54 and 55 for the multi part.
TEST(SysExAddressTable, RowsAndByteCounts) {
    // The address and the count are independent expectations. Index 6 of the voice common
    // parameters has an address for normal voices and none for drum voices, yet a count of 1 in
    // both rows, because the two kinds share one count table. A count above 0 therefore does not
    // prove that an address exists. Rows such as "sys 48" and "rev16 21" ask for the index just
    // past the end and expect null and 0, so the lookups have to check their range. A new row
    // needs the count table that belongs to its address table.
    const Row rows[] = {
        // system
        row("sys 0", sysExSystemParam8Table, sysExSpecSystemParam8Table, 0, at(0x00, 0x00, 0x00), 1),
        row("sys 9", sysExSystemParam8Table, sysExSpecSystemParam8Table, 9, at(0x00, 0x00, 0x0F), 1),
        row("sys 16", sysExSystemParam8Table, sysExSpecSystemParam8Table, 16, at(0x00, 0x00, 0x14), 1),
        row("sys 41", sysExSystemParam8Table, sysExSpecSystemParam8Table, 41, at(0x00, 0x00, 0x32), 1),
        row("sys 42", sysExSystemParam8Table, sysExSpecSystemParam8Table, 42, none, 0),
        row("sys 47", sysExSystemParam8Table, sysExSpecSystemParam8Table, 47, none, 0),
        row("sys 48", sysExSystemParam8Table, sysExSpecSystemParam8Table, 48, none, 0),
        row("sys16 0", sysExSystemParam16Table, sysExSpecSystemParam16Table, 0, at(0x00, 0x00, 0x02), 4),
        row("seq 1", sysExSystemSeqSetupParam8Table, sysExSpecSeqSetupParam8Table, 1, at(0x00, 0x05, 0x0C), 1),
        row("qs 0", sysExSystemQuickSetupParam8Table, sysExSpecQuickSetupParam8Table, 0, at(0x00, 0x00, 0x08), 1),
        row("qs 3", sysExSystemQuickSetupParam8Table, sysExSpecQuickSetupParam8Table, 3, at(0x00, 0x00, 0x0B), 1),
        row("qs name 7", sysExQuickSetupNameTable, 7, at(0x00, 0x00, 0x07)),
        row("mt 0", sysExSystemMicroTuningParam8Table, sysExSpecMicroTuningParam8Table, 0, at(0x00, 0x00, 0x00), 2),
        row("mt 11", sysExSystemMicroTuningParam8Table, sysExSpecMicroTuningParam8Table, 11, at(0x00, 0x00, 0x16), 2),
        row("mt name 19", sysExMicroTuningNameTable, 19, at(0x00, 0x00, 0x13)),
        row("mt name 20", sysExMicroTuningNameTable, 20, none),
        row("sys audio 5", sysExVoiceAudioPartParam8Table, sysExSpecMultiAudioPartParam8Table, 5, at(0x00, 0x00, 0x06), 1),
        row("sys audio 7", sysExVoiceAudioPartParam8Table, sysExSpecMultiAudioPartParam8Table, 7, none, 4),
        row("sys eq 0", sysExVoiceMasterEqParam8Table, sysExSpecMasterEqParam8Table, 0, at(0x00, 0x20, 0x00), 1),
        row("sys eq 7", sysExVoiceMasterEqParam8Table, sysExSpecMasterEqParam8Table, 7, none, 0),
        row("sys eq 17", sysExVoiceMasterEqParam8Table, sysExSpecMasterEqParam8Table, 17, at(0x00, 0x20, 0x13), 1),
        row("sys eq 18", sysExVoiceMasterEqParam8Table, sysExSpecMasterEqParam8Table, 18, none, 0),
        row("sys eq 30", sysExVoiceMasterEqParam8Table, sysExSpecMasterEqParam8Table, 30, none, 0),
        // multi
        row("multi name 0", sysExMultiNameTable, 0, at(0x36, 0x00, 0x00)),
        row("multi name 19", sysExMultiNameTable, 19, at(0x36, 0x00, 0x13)),
        row("multi name 23", sysExMultiNameTable, 23, none),
        row("mc 0", sysExMultiCommonParam8Table, sysExSpecMultiCommonParam8Table, 0, none, 0),
        row("mc 2", sysExMultiCommonParam8Table, sysExSpecMultiCommonParam8Table, 2, at(0x36, 0x00, 0x1E), 1),
        row("mc 26", sysExMultiCommonParam8Table, sysExSpecMultiCommonParam8Table, 26, at(0x36, 0x00, 0x3D), 1),
        row("mc 27", sysExMultiCommonParam8Table, sysExSpecMultiCommonParam8Table, 27, at(0x36, 0x00, 0x3E), 1),
        row("mc 40", sysExMultiCommonParam8Table, sysExSpecMultiCommonParam8Table, 40, none, 0),
        row("mp 0", sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table, 0, none, 1),
        row("mp 1", sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table, 1, at(0x37, 0x00, 0x04), 1),
        row("mp 11", sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table, 11, at(0x37, 0x00, 0x0E), 1),
        row("mp 13", sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table, 13, at(0x37, 0x00, 0x11), 2),
        row("mp 53", sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table, 53, at(0x37, 0x00, 0x2F), 1),
        row("mp 54", sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table, 54, at(0x36, 0x00, 0x4D), 4),
        row("mp 55", sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table, 55, none, 0),
        row("peq multi 0", sysExMultiPartEqParam8Table, sysExSpecMultiPartEqParam8Table, 0, at(0x37, 0x00, 0x31), 2),
        row("peq multi 6", sysExMultiPartEqParam8Table, sysExSpecMultiPartEqParam8Table, 6, at(0x37, 0x00, 0x3B), 1),
        row("peq normal 0", sysExNormalVoicePartEqParam8Table, sysExSpecMultiPartEqParam8Table, 0, at(0x40, 0x00, 0x2D), 2),
        row("peq drum 6", sysExDrumVoicePartEqParam8Table, sysExSpecMultiPartEqParam8Table, 6, at(0x46, 0x00, 0x37), 1),
        row("pv multi 0", sysExMultiPartVoiceTable, sysExSpecMultiPartVoiceTable, 0, at(0x37, 0x00, 0x01), 1),
        row("pv voice 2", sysExVoicePartVoiceTable, sysExSpecMultiPartVoiceTable, 2, at(0x65, 0x00, 0x02), 1),
        row("audio multi 0", sysExMultiAudioPartParam8Table, sysExSpecMultiAudioPartParam8Table, 0, at(0x39, 0x00, 0x00), 1),
        row("audio multi 7", sysExMultiAudioPartParam8Table, sysExSpecMultiAudioPartParam8Table, 7, at(0x36, 0x00, 0x4D), 4),
        row("meq 17", sysExMultiMasterEqParam8Table, sysExSpecMasterEqParam8Table, 17, at(0x36, 0x10, 0x13), 1),
        row("mfx sw", sysExMultiMasterEffectParam8Table, sysExSpecMasterEffectParam8Table, 0, at(0x36, 0x11, 0x23), 1),
        // arpeggio
        row("ac multi 0", sysExMultiArpCommonParam8Table, sysExSpecArpCommonParam8Table, 0, at(0x36, 0x30, 0x03), 1),
        row("ac multi 2", sysExMultiArpCommonParam8Table, sysExSpecArpCommonParam8Table, 2, at(0x36, 0x30, 0x05), 2),
        row("ac multi 6", sysExMultiArpCommonParam8Table, sysExSpecArpCommonParam8Table, 6, at(0x36, 0x30, 0x00), 1),
        row("ac normal 0", sysExNormalVoiceArpCommonParam8Table, sysExSpecArpCommonParam8Table, 0, none, 1),
        row("ac normal 6", sysExNormalVoiceArpCommonParam8Table, sysExSpecArpCommonParam8Table, 6, at(0x40, 0x30, 0x00), 1),
        row("ac drum 6", sysExDrumVoiceArpCommonParam8Table, sysExSpecArpCommonParam8Table, 6, at(0x46, 0x30, 0x00), 1),
        row("tempo multi", sysExMultiArpCommonParam16Table, sysExSpecArpCommonParam16Table, 0, at(0x36, 0x30, 0x01), 2),
        row("tempo drum", sysExDrumVoiceArpCommonParam16Table, sysExSpecArpCommonParam16Table, 0, at(0x46, 0x30, 0x01), 2),
        row("ap multi 0", sysExMultiArpPartParam8Table, sysExSpecArpPartParam8Table, 0, at(0x38, 0x00, 0x00), 1),
        row("ap multi 17", sysExMultiArpPartParam8Table, sysExSpecArpPartParam8Table, 17, at(0x38, 0x00, 0x1A), 2),
        row("ap multi 18", sysExMultiArpPartParam8Table, sysExSpecArpPartParam8Table, 18, at(0x38, 0x00, 0x1E), 1),
        row("ap multi 35", sysExMultiArpPartParam8Table, sysExSpecArpPartParam8Table, 35, at(0x38, 0x00, 0x36), 2),
        row("ap normal 0", sysExNormalVoiceArpPartParam8Table, sysExSpecArpPartParam8Table, 0, at(0x40, 0x30, 0x0D), 1),
        row("ap normal 1", sysExNormalVoiceArpPartParam8Table, sysExSpecArpPartParam8Table, 1, none, 1),
        row("ap normal 17", sysExNormalVoiceArpPartParam8Table, sysExSpecArpPartParam8Table, 17, at(0x40, 0x30, 0x27), 2),
        row("ap drum 35", sysExDrumVoiceArpPartParam8Table, sysExSpecArpPartParam8Table, 35, at(0x46, 0x30, 0x43), 2),
        row("ap16 multi 0", sysExMultiArpPartParam16Table, sysExSpecArpPartParam16Table, 0, at(0x38, 0x00, 0x38), 2),
        row("ap16 multi 4", sysExMultiArpPartParam16Table, sysExSpecArpPartParam16Table, 4, at(0x38, 0x00, 0x40), 2),
        row("ap16 normal 4", sysExNormalVoiceArpPartParam16Table, sysExSpecArpPartParam16Table, 4, at(0x40, 0x30, 0x4D), 2),
        row("ap16 drum 0", sysExDrumVoiceArpPartParam16Table, sysExSpecArpPartParam16Table, 0, at(0x46, 0x30, 0x45), 2),
        // effects
        row("rev16 0", sysExMultiReverbParam16Table, sysExSpecMultiReverbParam16Table, 0, none, 0),
        row("rev16 1", sysExMultiReverbParam16Table, sysExSpecMultiReverbParam16Table, 1, at(0x36, 0x01, 0x00), 2),
        row("rev16 2", sysExMultiReverbParam16Table, sysExSpecMultiReverbParam16Table, 2, none, 0),
        row("rev16 3", sysExMultiReverbParam16Table, sysExSpecMultiReverbParam16Table, 3, none, 0),
        row("rev16 4", sysExMultiReverbParam16Table, sysExSpecMultiReverbParam16Table, 4, at(0x36, 0x01, 0x02), 1),
        row("rev16 5", sysExMultiReverbParam16Table, sysExSpecMultiReverbParam16Table, 5, at(0x36, 0x01, 0x03), 2),
        row("rev16 20", sysExMultiReverbParam16Table, sysExSpecMultiReverbParam16Table, 20, at(0x36, 0x01, 0x21), 2),
        row("rev16 21", sysExMultiReverbParam16Table, sysExSpecMultiReverbParam16Table, 21, none, 0),
        row("cho16 normal 1", sysExNormalVoiceChorusParam16Table, sysExSpecMultiChorusParam16Table, 1, at(0x40, 0x02, 0x00), 2),
        row("insA AD 1", sysExADInsAParam16Table, sysExSpecADInsAParam16Table, 1, at(0x00, 0x03, 0x00), 2),
        row("insA drum 5", sysExDrumVoiceInsAParam16Table, sysExSpecMultiInsAParam16Table, 5, at(0x46, 0x03, 0x03), 2),
        row("insB AD 20", sysExADInsBParam16Table, sysExSpecADInsBParam16Table, 20, at(0x00, 0x04, 0x21), 2),
        row("insB multi 4", sysExMultiInsBParam16Table, sysExSpecMultiInsBParam16Table, 4, at(0x36, 0x04, 0x02), 1),
        row("insL normal 36", sysExNormalVoiceInsLParam16Table, sysExSpecInsLParam16Table, 36, at(0x40, 0x05, 0x41), 2),
        row("insL drum 5", sysExDrumVoiceInsLParam16Table, sysExSpecInsLParam16Table, 5, at(0x46, 0x05, 0x03), 2),
        row("mfx16 multi 1", sysExMultiMasterEffectParam16Table, sysExSpecMasterEffectParam16Table, 1, at(0x36, 0x11, 0x00), 2),
        row("mfx16 voice 4", sysExVoiceMasterEffectParam16Table, sysExSpecMasterEffectParam16Table, 4, at(0x00, 0x21, 0x02), 1),
        row("rev8 multi 1", sysExMultiReverbParam8Table, sysExSpecMultiReverbParam8Table, 1, at(0x36, 0x01, 0x24), 1),
        row("rev8 drum 0", sysExDrumVoiceReverbParam8Table, sysExSpecMultiReverbParam8Table, 0, at(0x46, 0x01, 0x23), 1),
        row("cho8 drum 2", sysExDrumVoiceChorusParam8Table, sysExSpecMultiChorusParam8Table, 2, at(0x46, 0x02, 0x25), 1),
        // voice
        row("vname normal 0", sysExNormalVoiceNameTable, 0, at(0x40, 0x00, 0x00)),
        row("vname drum 19", sysExDrumVoiceNameTable, 19, at(0x46, 0x00, 0x13)),
        row("vc normal 0", sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 0, at(0x40, 0x00, 0x18), 1),
        row("vc normal 6", sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 6, at(0x40, 0x00, 0x20), 1),
        row("vc drum 6", sysExDrumVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 6, none, 1),
        row("vc normal 19", sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 19, none, 0),
        row("vc normal 22", sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 22, none, 0),
        row("vc normal 28", sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 28, at(0x40, 0x00, 0x45), 1),
        row("vc drum 28", sysExDrumVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 28, at(0x46, 0x00, 0x42), 1),
        row("vc normal 37", sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 37, none, 1),
        row("vc drum 37", sysExDrumVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 37, at(0x46, 0x00, 0x47), 1),
        row("vc normal 40", sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 40, at(0x40, 0x06, 0x01), 2),
        row("vc drum 40", sysExDrumVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 40, at(0x46, 0x08, 0x01), 2),
        row("vc drum 56", sysExDrumVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 56, at(0x46, 0x08, 0x1C), 1),
        row("vc normal 92", sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 92, at(0x40, 0x06, 0x44), 1),
        row("vc drum 92", sysExDrumVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 92, none, 1),
        row("vc normal 93", sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 93, none, 0),
        row("ve normal 0", sysExNormalVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 0, at(0x41, 0x00, 0x00), 1),
        row("ve drum 0", sysExDrumVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 0, at(0x47, 0x00, 0x00), 1),
        row("ve drum 2", sysExDrumVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 2, none, 1),
        row("ve normal 22", sysExNormalVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 22, at(0x41, 0x00, 0x19), 2),
        row("ve normal 82", sysExNormalVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 82, at(0x41, 0x00, 0x5E), 1),
        row("ve normal 83", sysExNormalVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 83, at(0x42, 0x00, 0x00), 1),
        row("ve normal 84", sysExNormalVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 84, at(0x42, 0x00, 0x01), 2),
        row("ve drum 84", sysExDrumVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 84, at(0x47, 0x00, 0x20), 2),
        row("ve drum 123", sysExDrumVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 123, at(0x47, 0x00, 0x2E), 1),
        row("ve normal 135", sysExNormalVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 135, at(0x42, 0x00, 0x45), 1),
        row("ve drum 135", sysExDrumVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 135, none, 1),
        row("ve normal 136", sysExNormalVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 136, none, 0),
        row("wave normal", sysExNormalVoiceElementParam16Table, sysExSpecVoiceElementParam16Table, 0, at(0x41, 0x00, 0x03), 2),
        row("wave drum", sysExDrumVoiceElementParam16Table, sysExSpecVoiceElementParam16Table, 0, at(0x47, 0x00, 0x06), 2),
        row("va normal 0", sysExNormalVoiceAuditionParam8Table, sysExSpecVoiceAuditionParam8Table, 0, at(0x40, 0x07, 0x02), 1),
        row("va drum 1", sysExDrumVoiceAuditionParam8Table, sysExSpecVoiceAuditionParam8Table, 1, at(0x46, 0x07, 0x03), 1),
        row("va16 normal", sysExNormalVoiceAuditionParam16Table, sysExSpecVoiceAuditionParam16Table, 0, at(0x40, 0x07, 0x00), 2),
        row("ins normal", sysExNormalVoiceInsParam8Table, sysExSpecInsParam8Table, 0, at(0x40, 0x00, 0x4E), 1),
        row("ins drum", sysExDrumVoiceInsParam8Table, sysExSpecInsParam8Table, 0, at(0x46, 0x00, 0x46), 1),
        // additional
        row("add multi 0", sysExAddMultiParam8Table, sysExSpecAddMultiParam8Table, 0, none, 0),
        row("add multi 3", sysExAddMultiParam8Table, sysExSpecAddMultiParam8Table, 3, at(0x64, 0x03, 0x00), 1),
        row("add multi 5", sysExAddMultiParam8Table, sysExSpecAddMultiParam8Table, 5, none, 2),
        row("add multi 7", sysExAddMultiParam8Table, sysExSpecAddMultiParam8Table, 7, at(0x64, 0x01, 0x00), 2),
        row("add mute", sysExAddMultiPartParam8Table, sysExSpecAddMultiPartParam8Table, 0, at(0x64, 0x00, 0x00), 2),
        row("add audition", sysExAddAuditionParam8Table, sysExSpecAddAuditionParam8Table, 0, at(0x70, 0x04, 0x00), 1),
        row("add bypass 3", sysExAddFxBypassParam8Table, sysExSpecAddFxBypassParam8Table, 3, at(0x70, 0x03, 0x00), 1),
        row("add asgn 1", sysExAddAsgnSwParam8Table, sysExSpecAddAsgnSwParam8Table, 1, at(0x70, 0x05, 0x00), 2),
        row("add tempo", sysExAddTempoParam8Table, sysExSpecAddTempoParam8Table, 0, at(0x70, 0x07, 0x00), 1),
    };
    for (auto& r : rows) {
        if (r.expected) {
            // Has to abort the test on null, because the next line reads three bytes through the
            // pointer.
            ASSERT_NE(r.address, nullptr) << r.name;
            // Compares the bytes and not the pointer, so a table may point at any constant with
            // the right content.
            EXPECT_EQ((SysExAddress{r.address[0], r.address[1], r.address[2]}), *r.expected) << r.name;
        } else {
            EXPECT_EQ(r.address, nullptr) << r.name;
        }
        // Applied to rows without an address as well, which is how a count of 1 or 4 on an
        // unaddressed index is pinned down.
        EXPECT_EQ(r.count, r.expectedCount) << r.name;
    }
    // Looked up by address alone, with no byte count to compare.
    EXPECT_EQ(sysExAddressAt(sysExVoiceAudioInsParam8Table, 0), nullptr);
}

// The totals complement the sampled rows: an entry lost or gained at an index that no row names
// still changes the sum. When an address is added or removed on purpose, the total has to change
// with it.
TEST(SysExAddressTable, AddressedIndexes) {
    EXPECT_EQ(addressed(sysExSystemParam8Table), 42u);
    // Three matches the rows above, which give addresses to indexes 2, 26 and 27.
    EXPECT_EQ(addressed(sysExMultiCommonParam8Table), 3u);
    // Index 0 has no address and index 54 is the last with one, so 1 to 54 make 54.
    EXPECT_EQ(addressed(sysExMultiPartParam8Table), 54u);
    // Indexes 0 to 17 would make 18, but index 7 is a gap. The multi table below has the same
    // total at its own addresses.
    EXPECT_EQ(addressed(sysExVoiceMasterEqParam8Table), 17u);
    EXPECT_EQ(addressed(sysExMultiMasterEqParam8Table), 17u);
    EXPECT_EQ(addressed(sysExNormalVoiceArpPartParam8Table), 34u);
    // The normal and drum voice tables share their byte counts but not their gaps, hence 87 here
    // against 37 for drums. The element tables differ in the same way, with 136 against 31.
    EXPECT_EQ(addressed(sysExNormalVoiceCommonParam8Table), 87u);
    EXPECT_EQ(addressed(sysExDrumVoiceCommonParam8Table), 37u);
    // Indexes 0 to 135 are addressed without a gap, in agreement with the row that expects nothing
    // at 136.
    EXPECT_EQ(addressed(sysExNormalVoiceElementParam8Table), 136u);
    EXPECT_EQ(addressed(sysExDrumVoiceElementParam8Table), 31u);
    EXPECT_EQ(addressed(sysExNormalVoiceInsLParam16Table), 34u);
    // The 21 entries lose indexes 0, 2 and 3, which leaves 18.
    EXPECT_EQ(addressed(sysExMultiReverbParam16Table), 18u);
    EXPECT_EQ(addressed(sysExMultiNameTable), 20u);
    EXPECT_EQ(addressed(sysExNormalVoiceNameTable), 20u);
}

// Walks whole tables to verify what a message needs from them: address bytes that may stand inside
// a SysEx message, and a usable number of data bytes for each address.
TEST(SysExAddressTable, EveryAddressedIndexCarriesOneToFourSevenBitGroups) {
    auto check = [](const char* name, auto const& table, auto const& counts) {
        for (UINT32 i = 0; i < table.size(); ++i) {
            const unsigned char* a = table[i];
            // Indexes without an address are passed over, including those that still have a count,
            // such as multi part index 0.
            if (!a) continue;
            // Joining the three bytes with OR lets one test cover them, since a top bit set in any
            // byte survives. For 36 00 4D the result is 0x7F, and masking with 0x80 gives 0. A
            // byte of 0x80 or more would be read as a MIDI status byte and break the message.
            EXPECT_EQ((a[0] | a[1] | a[2]) & 0x80, 0) << name << " " << i;
            // Read through the lookup and not by direct indexing, so a count table shorter than
            // its address table gives 0 here and fails the next check instead of being read past
            // its end.
            UINT8 c = sysExByteCountAt(counts, i);
            // Each data byte carries seven bits, so one to four of them hold values of 7 to 28
            // bits. A count of 0 would produce a message with an address and no value.
            EXPECT_TRUE(c >= 1 && c <= 4) << name << " " << i;
        }
    };
    // Each call must pair an address table with the count table its rows use. Normal and drum
    // voice tables are checked separately against the same counts, because an index that is a gap
    // in one may be addressed in the other.
    check("sys", sysExSystemParam8Table, sysExSpecSystemParam8Table);
    check("mc", sysExMultiCommonParam8Table, sysExSpecMultiCommonParam8Table);
    check("mp", sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table);
    check("sys eq", sysExVoiceMasterEqParam8Table, sysExSpecMasterEqParam8Table);
    check("audio", sysExMultiAudioPartParam8Table, sysExSpecMultiAudioPartParam8Table);
    check("ap", sysExMultiArpPartParam8Table, sysExSpecArpPartParam8Table);
    check("ap drum", sysExDrumVoiceArpPartParam8Table, sysExSpecArpPartParam8Table);
    check("ac normal", sysExNormalVoiceArpCommonParam8Table, sysExSpecArpCommonParam8Table);
    check("vc normal", sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table);
    check("vc drum", sysExDrumVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table);
    check("ve normal", sysExNormalVoiceElementParam8Table, sysExSpecVoiceElementParam8Table);
    check("ve drum", sysExDrumVoiceElementParam8Table, sysExSpecVoiceElementParam8Table);
    check("insL", sysExDrumVoiceInsLParam16Table, sysExSpecInsLParam16Table);
    check("mfx", sysExVoiceMasterEffectParam16Table, sysExSpecMasterEffectParam16Table);
    check("add multi", sysExAddMultiParam8Table, sysExSpecAddMultiParam8Table);
}

// Several parameters may live at one address, so an address does not always identify a single
// index. The exact groups are listed here, and a parameter that slips into a neighbouring address
// changes two of them or makes one shorter.
TEST(SysExAddressTable, IndexesSharingOneInstrumentByte) {
    auto sharing = [](auto const& table, SysExAddress a) {
        std::vector<UINT32> found;
        // Runs upwards, so the indexes found are in ascending order and can be compared directly
        // with the literal lists.
        for (UINT32 i = 0; i < table.size(); ++i) {
            const unsigned char* p = table[i];
            // The null test has to come first, as the bytes are read through the same pointer.
            if (p && SysExAddress{p[0], p[1], p[2]} == a) found.push_back(i);
        }
        return found;
    };
    // Seven indexes, 9 to 15, share this address. The next sampled row, index 16, has moved on to
    // 0x14.
    EXPECT_EQ(sharing(sysExSystemParam8Table, {0x00, 0x00, 0x0F}), (std::vector<UINT32>{9, 10, 11, 12, 13, 14, 15}));
    // Three neighbouring addresses divide indexes 24 to 41 between them without a gap: five at
    // 0x20, six at 0x21 and seven at 0x22.
    EXPECT_EQ(sharing(sysExMultiPartParam8Table, {0x37, 0x00, 0x20}), (std::vector<UINT32>{24, 25, 26, 27, 28}));
    EXPECT_EQ(sharing(sysExMultiPartParam8Table, {0x37, 0x00, 0x21}), (std::vector<UINT32>{29, 30, 31, 32, 33, 34}));
    EXPECT_EQ(sharing(sysExMultiPartParam8Table, {0x37, 0x00, 0x22}),
              (std::vector<UINT32>{35, 36, 37, 38, 39, 40, 41}));
    // Six indexes share an address whose count is 2, so the group occupies two data bytes and not
    // one.
    EXPECT_EQ(sharing(sysExNormalVoiceElementParam8Table, {0x41, 0x00, 0x19}),
              (std::vector<UINT32>{22, 23, 24, 25, 26, 27}));
    EXPECT_EQ(sharing(sysExAddFxBypassParam8Table, {0x70, 0x03, 0x00}), (std::vector<UINT32>{0, 1, 2, 3}));
}

// The tables store one address per parameter, and the number of the part, element or bank is put
// into the middle byte at lookup. Index 11 of the multi part is stored as 37 00 0E, and for part 5
// it becomes 37 05 0E.
TEST(SysExAddressTable, InstanceNumberInTheMidByte) {
    struct Case {
        const char* name;
        bool ok;
        SysExAddress got;
        SysExAddress expected;
    };
    // The lookup reports success by its return value and the address through a reference. The pair
    // brings both out, so a case can check them together.
    auto make = [](auto const& table, UINT32 index, UINT8 mid) {
        SysExAddress a;
        bool ok = sysExAddressOf(table, index, mid, a);
        return std::pair{ok, a};
    };
    auto [ok1, a1] = make(sysExMultiPartParam8Table, 11, 5);
    auto [ok2, a2] = make(sysExMultiArpPartParam8Table, 3, 5);
    // Index 59 has the low byte 0x41, and element 3 fills the middle byte, giving 41 03 41.
    auto [ok3, a3] = make(sysExNormalVoiceElementParam8Table, 59, 3);
    // The middle byte may hold a base as well as a number. The caller adds the two: 0x30 + 2 gives
    // 0x32, and the lookup uses the sum unchanged. Names of the same tuning use the base 0x50, so
    // tuning 2 answers at 0x32 for its values and at 0x52 for its name.
    auto [ok4, a4] = make(sysExSystemMicroTuningParam8Table, 1, 0x30 + 2);
    auto [ok5, a5] = make(sysExMicroTuningNameTable, 4, 0x50 + 2);
    auto [ok6, a6] = make(sysExSystemQuickSetupParam8Table, 0, 0x60 + 1);
    // The multi and voice tables take the same middle byte, 0x40 + 1 = 0x41, and differ in the
    // high byte, 0x39 against 0x00.
    auto [ok7, a7] = make(sysExMultiAudioPartParam8Table, 2, 0x40 + 1);
    auto [ok8, a8] = make(sysExVoiceAudioPartParam8Table, 2, 0x40 + 1);
    const Case cases[] = {
        {"multi part 5 volume", ok1, a1, {0x37, 0x05, 0x0E}},
        {"arp part 5 loop", ok2, a2, {0x38, 0x05, 0x06}},
        {"element 3 coarse tune", ok3, a3, {0x41, 0x03, 0x41}},
        {"micro tuning 2", ok4, a4, {0x00, 0x32, 0x02}},
        {"micro tuning name 2", ok5, a5, {0x00, 0x52, 0x04}},
        {"quick setup 1", ok6, a6, {0x00, 0x61, 0x08}},
        {"audio part 1 multi", ok7, a7, {0x39, 0x41, 0x02}},
        {"audio part 1 voice", ok8, a8, {0x00, 0x41, 0x02}},
    };
    for (auto& c : cases) {
        EXPECT_TRUE(c.ok) << c.name;
        EXPECT_EQ(c.got, c.expected) << c.name;
    }
    // Starts with recognisable values so that a write to the output shows. Both kinds of failure,
    // an index without an address and one beyond the table, must return false and leave it alone,
    // so a caller has to test the result before using the address.
    SysExAddress untouched{1, 2, 3};
    EXPECT_FALSE(sysExAddressOf(sysExDrumVoiceCommonParam8Table, 6, 0, untouched));
    EXPECT_FALSE(sysExAddressOf(sysExMultiPartParam8Table, 200, 5, untouched));
    EXPECT_EQ(untouched, (SysExAddress{1, 2, 3}));
    SysExAddress plain;
    // Without a middle byte argument the stored one is kept. Index 54 lies under the high byte
    // 0x36, apart from the part addresses under 0x37, and comes back as 36 00 4D.
    ASSERT_TRUE(sysExAddressOf(sysExMultiPartParam8Table, 54, plain));
    EXPECT_EQ(plain, (SysExAddress{0x36, 0x00, 0x4D}));
}

// The reverse lookup. With false as the last argument the middle byte is ignored, so an address
// for part 5 still finds its index; by default it is compared, and the same address gives -1. The
// high and low bytes count in both forms. Where indexes share an address the lowest is returned,
// 24 for the byte at 0x20 and 9 for the one at 0x0F, so the others of a group have to be derived
// from it.
TEST(SysExAddressTable, AddressToIndex) {
    struct Case {
        // Signed, because -1 stands for an address the table does not contain. One missing from an
        // 8-bit table can still be in its 16-bit partner, as 00 00 02 shows, so a search may have
        // to try both.
        SINT32 got;
        SINT32 expected;
    } cases[] = {
        {sysExIndexOf(sysExMultiPartParam8Table, {0x37, 0x05, 0x0E}, false), 11},
        {sysExIndexOf(sysExMultiPartParam8Table, {0x37, 0x0F, 0x04}, false), 1},
        {sysExIndexOf(sysExMultiPartParam8Table, {0x37, 0x05, 0x20}, false), 24},
        {sysExIndexOf(sysExMultiPartParam8Table, {0x36, 0x00, 0x4D}), 54},
        {sysExIndexOf(sysExMultiPartParam8Table, {0x37, 0x05, 0x0E}), -1}, // mid compared
        {sysExIndexOf(sysExMultiPartParam8Table, {0x37, 0x05, 0x7F}, false), -1},
        {sysExIndexOf(sysExMultiPartParam8Table, {0x38, 0x05, 0x0E}, false), -1},
        {sysExIndexOf(sysExSystemParam8Table, {0x00, 0x00, 0x0F}), 9},
        {sysExIndexOf(sysExSystemParam8Table, {0x00, 0x00, 0x02}), -1}, // master tune is 16-bit
        {sysExIndexOf(sysExSystemParam16Table, {0x00, 0x00, 0x02}), 0},
        {sysExIndexOf(sysExNormalVoiceCommonParam8Table, {0x40, 0x06, 0x44}), 92},
        {sysExIndexOf(sysExDrumVoiceCommonParam8Table, {0x46, 0x00, 0x20}), -1},
        {sysExIndexOf(sysExNormalVoiceInsLParam16Table, {0x40, 0x05, 0x41}), 36},
        {sysExIndexOf(sysExNormalVoiceInsLParam16Table, {0x40, 0x05, 0x04}), -1},
    };
    // The cases carry no names, so a failure is reported by position, counted from 0. Case 4, for
    // example, is the first one that expects -1.
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

// Ties the named constants to the tables that use them, first by single bytes and then by
// identity.
TEST(SysExAddressConstants, NamedAddresses) {
    EXPECT_EQ(SX::MLT::MP_VOLUME[0], 0x37);
    EXPECT_EQ(SX::MLT::MP_VOLUME[2], 0x0E);
    // The same low byte, 0x41, is expected above for index 36 of the matching 16-bit table, which
    // is five more than the 31 used here.
    EXPECT_EQ(SX::NML::EL_PARAMETER[31][2], 0x41);
    EXPECT_EQ(SX::DRM::ER_TYPE[0], 0x46);
    EXPECT_EQ(SX::SYS::EM_TEMPLETE_NUMBER[1], 0x21);
    EXPECT_EQ(SX::SYS::EM_TEMPLETE_NUMBER[2], 0x02);
    // Both sides are pointers, so this compares identity and not content. The table has to refer
    // to the named constant itself; an entry with equal bytes stored elsewhere would fail.
    EXPECT_EQ(sysExAddressAt(sysExMultiPartParam8Table, 11), SX::MLT::MP_VOLUME);
    EXPECT_EQ(sysExAddressAt(sysExNormalVoiceInsLParam16Table, 1), SX::NML::EL_TYPE);
}
