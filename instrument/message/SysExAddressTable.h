#pragma once
// The parameter address map of the send side: per parameter block, an address table
// per mode or voice type (a pointer to the three address bytes of each parameter
// index, null where the index is never sent on its own) and one table of the number
// of 7-bit data groups per index. Name tables carry one character a byte at low byte
// i and have no byte-count table. Instance tables hold 00 in the mid byte; the sender
// puts the part, element or unit number there.
#include "tollan_types.h"

#include <array>
#include <cstddef>

namespace CMA_tollan {

template <std::size_t N>
using SysExAddressTable = std::array<const unsigned char*, N>;
template <std::size_t N>
using SysExByteCountTable = std::array<UINT8, N>;

struct SysExAddress {
    UINT8 high = 0;
    UINT8 mid = 0;
    UINT8 low = 0;
    friend constexpr bool operator==(SysExAddress const&, SysExAddress const&) = default;
};

// Lookups never read past a table: an index beyond it has no address and 0 bytes.
template <std::size_t N>
constexpr const unsigned char* sysExAddressAt(const SysExAddressTable<N>& table, UINT32 index) {
    return index < N ? table[index] : nullptr;
}

template <std::size_t N>
constexpr UINT8 sysExByteCountAt(const SysExByteCountTable<N>& counts, UINT32 index) {
    return index < N ? counts[index] : 0;
}

// The address an index is sent to, as the table holds it.
template <std::size_t N>
constexpr bool sysExAddressOf(const SysExAddressTable<N>& table, UINT32 index, SysExAddress& out) {
    const unsigned char* a = sysExAddressAt(table, index);
    if (!a) return false;
    out = SysExAddress{a[0], a[1], a[2]};
    return true;
}

// The same with the instance number put into the mid byte.
template <std::size_t N>
constexpr bool sysExAddressOf(const SysExAddressTable<N>& table, UINT32 index, UINT8 instanceMid,
                              SysExAddress& out) {
    if (!sysExAddressOf(table, index, out)) return false;
    out.mid = instanceMid;
    return true;
}

// The first index sent to the address, or -1. With matchMid false the mid byte is
// not compared (instance tables).
template <std::size_t N>
constexpr SINT32 sysExIndexOf(const SysExAddressTable<N>& table, SysExAddress address, bool matchMid = true) {
    for (std::size_t i = 0; i < N; ++i) {
        const unsigned char* a = table[i];
        if (a && a[0] == address.high && a[2] == address.low && (!matchMid || a[1] == address.mid))
            return static_cast<SINT32>(i);
    }
    return -1;
}

// System block and the voice-mode master and audio-input blocks.
extern const SysExAddressTable<48> sysExSystemParam8Table;
extern const SysExByteCountTable<48> sysExSpecSystemParam8Table;
extern const SysExAddressTable<1> sysExSystemParam16Table;
extern const SysExByteCountTable<1> sysExSpecSystemParam16Table;
extern const SysExAddressTable<2> sysExSystemSeqSetupParam8Table;
extern const SysExByteCountTable<2> sysExSpecSeqSetupParam8Table;
extern const SysExAddressTable<4> sysExSystemQuickSetupParam8Table; // mid: 0x60 + quick setup
extern const SysExByteCountTable<4> sysExSpecQuickSetupParam8Table;
extern const SysExAddressTable<8> sysExQuickSetupNameTable; // mid: 0x60 + quick setup
extern const SysExAddressTable<12> sysExSystemMicroTuningParam8Table; // mid: 0x30 + table
extern const SysExByteCountTable<12> sysExSpecMicroTuningParam8Table;
extern const SysExAddressTable<24> sysExMicroTuningNameTable; // mid: 0x50 + table
extern const SysExAddressTable<8> sysExVoiceAudioPartParam8Table; // mid: 0x40 + audio part
extern const SysExByteCountTable<8> sysExSpecMultiAudioPartParam8Table;
extern const SysExAddressTable<24> sysExVoiceMasterEqParam8Table;
extern const SysExByteCountTable<18> sysExSpecMasterEqParam8Table;
extern const SysExAddressTable<1> sysExVoiceMasterEffectParam8Table;
extern const SysExByteCountTable<1> sysExSpecMasterEffectParam8Table;
extern const SysExAddressTable<21> sysExVoiceMasterEffectParam16Table;
extern const SysExAddressTable<21> sysExADInsAParam16Table;
extern const SysExAddressTable<21> sysExADInsBParam16Table;

// Multi block.
extern const SysExAddressTable<24> sysExMultiNameTable;
extern const SysExAddressTable<48> sysExMultiCommonParam8Table;
extern const SysExByteCountTable<41> sysExSpecMultiCommonParam8Table;
extern const SysExAddressTable<55> sysExMultiPartParam8Table; // mid: part, except index 54
extern const SysExByteCountTable<55> sysExSpecMultiPartParam8Table;
extern const SysExAddressTable<7> sysExMultiPartEqParam8Table; // mid: part
extern const SysExAddressTable<7> sysExNormalVoicePartEqParam8Table;
extern const SysExAddressTable<7> sysExDrumVoicePartEqParam8Table;
extern const SysExByteCountTable<7> sysExSpecMultiPartEqParam8Table;
extern const SysExAddressTable<3> sysExMultiPartVoiceTable; // mid: part
extern const SysExAddressTable<3> sysExVoicePartVoiceTable;
extern const SysExByteCountTable<3> sysExSpecMultiPartVoiceTable;
extern const SysExAddressTable<8> sysExMultiAudioPartParam8Table; // mid: 0x40 + audio part (0 to 6)
extern const SysExAddressTable<24> sysExMultiMasterEqParam8Table;
extern const SysExAddressTable<1> sysExMultiMasterEffectParam8Table;
extern const SysExAddressTable<21> sysExMultiMasterEffectParam16Table;

// Arpeggio (the multi part tables take the part number in the mid byte).
extern const SysExAddressTable<7> sysExMultiArpCommonParam8Table;
extern const SysExAddressTable<7> sysExNormalVoiceArpCommonParam8Table;
extern const SysExAddressTable<7> sysExDrumVoiceArpCommonParam8Table;
extern const SysExByteCountTable<7> sysExSpecArpCommonParam8Table;
extern const SysExAddressTable<1> sysExMultiArpCommonParam16Table;
extern const SysExAddressTable<1> sysExNormalVoiceArpCommonParam16Table;
extern const SysExAddressTable<1> sysExDrumVoiceArpCommonParam16Table;
extern const SysExByteCountTable<1> sysExSpecArpCommonParam16Table;
extern const SysExAddressTable<36> sysExMultiArpPartParam8Table;
extern const SysExAddressTable<36> sysExNormalVoiceArpPartParam8Table;
extern const SysExAddressTable<36> sysExDrumVoiceArpPartParam8Table;
extern const SysExByteCountTable<36> sysExSpecArpPartParam8Table;
extern const SysExAddressTable<5> sysExMultiArpPartParam16Table;
extern const SysExAddressTable<5> sysExNormalVoiceArpPartParam16Table;
extern const SysExAddressTable<5> sysExDrumVoiceArpPartParam16Table;
extern const SysExByteCountTable<5> sysExSpecArpPartParam16Table;

// Effects: 16-bit blocks (category, type, -, -, template number, parameters) and the
// 8-bit reverb and chorus blocks.
extern const SysExAddressTable<21> sysExMultiReverbParam16Table;
extern const SysExAddressTable<21> sysExNormalVoiceReverbParam16Table;
extern const SysExAddressTable<21> sysExDrumVoiceReverbParam16Table;
extern const SysExAddressTable<21> sysExMultiChorusParam16Table;
extern const SysExAddressTable<21> sysExNormalVoiceChorusParam16Table;
extern const SysExAddressTable<21> sysExDrumVoiceChorusParam16Table;
extern const SysExAddressTable<21> sysExMultiInsAParam16Table;
extern const SysExAddressTable<21> sysExNormalVoiceInsAParam16Table;
extern const SysExAddressTable<21> sysExDrumVoiceInsAParam16Table;
extern const SysExAddressTable<21> sysExMultiInsBParam16Table;
extern const SysExAddressTable<21> sysExNormalVoiceInsBParam16Table;
extern const SysExAddressTable<21> sysExDrumVoiceInsBParam16Table;
extern const SysExAddressTable<37> sysExNormalVoiceInsLParam16Table;
extern const SysExAddressTable<37> sysExDrumVoiceInsLParam16Table;
extern const SysExByteCountTable<21> sysExSpecMultiReverbParam16Table;
extern const SysExByteCountTable<21> sysExSpecMultiChorusParam16Table;
extern const SysExByteCountTable<21> sysExSpecMultiInsAParam16Table;
extern const SysExByteCountTable<21> sysExSpecMultiInsBParam16Table;
extern const SysExByteCountTable<21> sysExSpecADInsAParam16Table;
extern const SysExByteCountTable<21> sysExSpecADInsBParam16Table;
extern const SysExByteCountTable<21> sysExSpecMasterEffectParam16Table;
extern const SysExByteCountTable<37> sysExSpecInsLParam16Table;
extern const SysExAddressTable<2> sysExMultiReverbParam8Table;
extern const SysExAddressTable<2> sysExNormalVoiceReverbParam8Table;
extern const SysExAddressTable<2> sysExDrumVoiceReverbParam8Table;
extern const SysExByteCountTable<2> sysExSpecMultiReverbParam8Table;
extern const SysExAddressTable<3> sysExMultiChorusParam8Table;
extern const SysExAddressTable<3> sysExNormalVoiceChorusParam8Table;
extern const SysExAddressTable<3> sysExDrumVoiceChorusParam8Table;
extern const SysExByteCountTable<3> sysExSpecMultiChorusParam8Table;

// Voice blocks (the element tables take the element number in the mid byte).
extern const SysExAddressTable<20> sysExNormalVoiceNameTable;
extern const SysExAddressTable<20> sysExDrumVoiceNameTable;
extern const SysExAddressTable<96> sysExNormalVoiceCommonParam8Table;
extern const SysExAddressTable<96> sysExDrumVoiceCommonParam8Table;
extern const SysExByteCountTable<93> sysExSpecVoiceCommonParam8Table;
extern const SysExAddressTable<136> sysExNormalVoiceElementParam8Table;
extern const SysExAddressTable<136> sysExDrumVoiceElementParam8Table;
extern const SysExByteCountTable<136> sysExSpecVoiceElementParam8Table;
extern const SysExAddressTable<1> sysExNormalVoiceElementParam16Table;
extern const SysExAddressTable<1> sysExDrumVoiceElementParam16Table;
extern const SysExByteCountTable<1> sysExSpecVoiceElementParam16Table;
extern const SysExAddressTable<2> sysExNormalVoiceAuditionParam8Table;
extern const SysExAddressTable<2> sysExDrumVoiceAuditionParam8Table;
extern const SysExByteCountTable<2> sysExSpecVoiceAuditionParam8Table;
extern const SysExAddressTable<1> sysExNormalVoiceAuditionParam16Table;
extern const SysExAddressTable<1> sysExDrumVoiceAuditionParam16Table;
extern const SysExByteCountTable<1> sysExSpecVoiceAuditionParam16Table;
extern const SysExAddressTable<1> sysExNormalVoiceInsParam8Table;
extern const SysExAddressTable<1> sysExDrumVoiceInsParam8Table;
extern const SysExByteCountTable<1> sysExSpecInsParam8Table;
extern const SysExAddressTable<1> sysExVoiceAudioInsParam8Table;

// The additional model's editor state.
extern const SysExAddressTable<9> sysExAddMultiParam8Table;
extern const SysExByteCountTable<9> sysExSpecAddMultiParam8Table;
extern const SysExAddressTable<1> sysExAddMultiPartParam8Table;
extern const SysExByteCountTable<1> sysExSpecAddMultiPartParam8Table;
extern const SysExAddressTable<1> sysExAddAuditionParam8Table;
extern const SysExByteCountTable<1> sysExSpecAddAuditionParam8Table;
extern const SysExAddressTable<4> sysExAddFxBypassParam8Table;
extern const SysExByteCountTable<4> sysExSpecAddFxBypassParam8Table;
extern const SysExAddressTable<2> sysExAddAsgnSwParam8Table;
extern const SysExByteCountTable<2> sysExSpecAddAsgnSwParam8Table;
extern const SysExAddressTable<1> sysExAddTempoParam8Table;
extern const SysExByteCountTable<1> sysExSpecAddTempoParam8Table;

} // namespace CMA_tollan
