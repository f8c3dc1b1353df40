#pragma once
// The voice banks as bank select MSB/LSB pairs with their program counts, and the
// rules that test, correct and step a part's voice selection. The last bank
// belongs to the table only for multi parts (the multi flag of every operation).
#include "tollan_types.h"

#include <array>

namespace CMA_tollan {

struct VoiceBankSel {
    UINT8 msb;
    UINT8 lsb;
};

inline constexpr UINT32 voiceBankSelTableSum = 16;
// Banks seen without the multi flag.
inline constexpr UINT32 voiceBankSelTableSumOfVoice = 15;

namespace banktable {
constexpr std::array<VoiceBankSel, voiceBankSelTableSum> make() {
    std::array<VoiceBankSel, voiceBankSelTableSum> t{};
    for (UINT32 p = 0; p <= 10; ++p) t[p] = {63, static_cast<UINT8>(p)};
    t[11] = {0, 0};
    t[12] = {127, 0};
    t[13] = {63, 32};
    t[14] = {63, 40};
    t[15] = {63, 60};
    return t;
}
constexpr std::array<UINT8, voiceBankSelTableSum> makeSums() {
    std::array<UINT8, voiceBankSelTableSum> s{};
    for (UINT32 p = 0; p <= 11; ++p) s[p] = 128;
    s[12] = 1;
    s[13] = 64;
    s[14] = 32;
    s[15] = 16;
    return s;
}
} // namespace banktable

inline constexpr std::array<VoiceBankSel, voiceBankSelTableSum> voiceBankSelTable = banktable::make();
// Programs of the bank at the same position.
inline constexpr std::array<UINT8, voiceBankSelTableSum> voiceProgramNumberSum = banktable::makeSums();

// A part's voice selection: the three values of its "voice" block.
struct VoiceSelection {
    UINT8 msb;
    UINT8 lsb;
    UINT8 program;
};

// Number of banks seen with or without the multi flag.
constexpr UINT32 voiceBankCount(bool multi) { return multi ? voiceBankSelTableSum : voiceBankSelTableSumOfVoice; }

bool checkVoiceBankSelect(UINT8 msb, UINT8 lsb, bool multi);
// index is all ones when the pair is no bank.
bool findVoiceBankSelect(UINT8 msb, UINT8 lsb, UINT32& index, UINT32& count, bool multi);
// True for the drum banks 127/0, 63/32 and 63/40.
bool isDrumVoiceBank(UINT8 msb, UINT8 lsb);

// Corrects a received selection in place against the part's current one.
void correctVoiceSelection(VoiceSelection& received, VoiceSelection const& current, bool multi);

// Each steps selection in place and answers true when it changed; on false the
// selection is left as it was. A selection whose pair is no bank is not stepped.
bool incrementVoiceProgram(VoiceSelection& selection, UINT16 step, bool multi, bool wrap);
bool decrementVoiceProgram(VoiceSelection& selection, UINT16 step, bool multi, bool wrap);
bool incrementVoiceBank(VoiceSelection& selection, bool multi, bool adjustProgram);
bool decrementVoiceBank(VoiceSelection& selection, bool multi, bool adjustProgram);

} // namespace CMA_tollan
