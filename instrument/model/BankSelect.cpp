/*
 * Looks up bank select pairs in the voice bank table and corrects or steps a voice selection by
 * table position. Each operation turns the pair into an index with bankIndex, works on that index
 * and the program number, and the stepping ones write the result back through moveTo. The order of
 * the table is therefore the order in which stepping walks the banks.
 */
#include "instrument/model/BankSelect.h"

namespace CMA_tollan {

namespace {

constexpr UINT32 NoBank = 0xFFFFFFFFu;

// Scans only the banks visible for the flag, so 63/60 at position 15 is found with multi and gives
// NoBank without it.
UINT32 bankIndex(UINT8 msb, UINT8 lsb, bool multi) {
    UINT32 const count = voiceBankCount(multi);
    for (UINT32 b = 0; b < count; ++b)
        if (voiceBankSelTable[b].msb == msb && voiceBankSelTable[b].lsb == lsb) return b;
    return NoBank;
}

void moveTo(VoiceSelection& selection, UINT32 bank, UINT8 program) {
    selection.msb = voiceBankSelTable[bank].msb;
    selection.lsb = voiceBankSelTable[bank].lsb;
    selection.program = program;
}

bool changed(VoiceSelection const& a, VoiceSelection const& b) {
    return a.msb != b.msb || a.lsb != b.lsb || a.program != b.program;
}

} // namespace

bool checkVoiceBankSelect(UINT8 msb, UINT8 lsb, bool multi) { return bankIndex(msb, lsb, multi) != NoBank; }

bool findVoiceBankSelect(UINT8 msb, UINT8 lsb, UINT32& index, UINT32& count, bool multi) {
    count = voiceBankCount(multi);
    index = bankIndex(msb, lsb, multi);
    return index != NoBank;
}

// Compares fixed pairs rather than the table, so a change to the drum banks has to be made in both
// places.
bool isDrumVoiceBank(UINT8 msb, UINT8 lsb) {
    return (msb == 127 && lsb == 0) || (msb == 63 && (lsb == 32 || lsb == 40));
}

void correctVoiceSelection(VoiceSelection& received, VoiceSelection const& current, bool multi) {
    if (!checkVoiceBankSelect(received.msb, received.lsb, multi)) {
        received.msb = current.msb;
        received.lsb = current.lsb;
    }
    // Looked up again because the fallback pair may be no bank either; the program then becomes 0.
    // Otherwise it is limited to the bank's last one: program 100 in 63/32, which has 64, becomes
    // 63.
    UINT32 const b = bankIndex(received.msb, received.lsb, multi);
    if (b == NoBank) {
        received.program = 0;
        return;
    }
    UINT8 const n = voiceProgramNumberSum[b];
    if (received.program >= n) received.program = static_cast<UINT8>(n - 1);
}

bool incrementVoiceProgram(VoiceSelection& selection, UINT16 step, bool multi, bool wrap) {
    UINT32 b = bankIndex(selection.msb, selection.lsb, multi);
    if (b == NoBank) return false;
    UINT32 const last = voiceBankCount(multi) - 1;
    UINT32 const p0 = selection.program;
    // Saturates instead of wrapping past 0xFFFF.
    UINT32 n = p0 + step;
    if (n > 0xFFFFu) n = 0xFFFFu;
    bool moved = false;
    // Each pass takes off one bank's programs and moves on. Program 120 of 63/0 plus 10 is 130,
    // which becomes program 2 of 63/1 with wrap and stops at 127 without it. The last visible bank
    // also stops at its end rather than returning to the first.
    while (n >= voiceProgramNumberSum[b]) {
        UINT32 const s = voiceProgramNumberSum[b];
        if (!wrap || b >= last) {
            n = s - 1;
            break;
        }
        n -= s;
        ++b;
        moved = true;
    }
    if (!moved && n == p0) return false;
    VoiceSelection const before = selection;
    moveTo(selection, b, static_cast<UINT8>(n));
    return moved || changed(before, selection);
}

bool decrementVoiceProgram(VoiceSelection& selection, UINT16 step, bool multi, bool wrap) {
    UINT32 b = bankIndex(selection.msb, selection.lsb, multi);
    if (b == NoBank) return false;
    SINT32 const p0 = selection.program;
    // Signed, because the difference may fall below zero. Program 5 of 63/1 minus 10 is -5; with
    // wrap, adding the 128 programs of 63/0 gives 123 there. Without wrap, or before the first
    // bank, the program ends at 0.
    SINT32 d = p0 - static_cast<SINT32>(step);
    bool moved = false;
    SINT32 program = 0;
    if (d >= 0) {
        program = d;
    } else if (wrap) {
        for (;;) {
            if (b == 0) {
                program = 0;
                break;
            }
            --b;
            d += voiceProgramNumberSum[b];
            moved = true;
            if (d >= 0) {
                program = d;
                break;
            }
        }
    }
    if (!moved && program == p0) return false;
    moveTo(selection, b, static_cast<UINT8>(program));
    return true;
}

bool incrementVoiceBank(VoiceSelection& selection, bool multi, bool adjustProgram) {
    UINT32 const b = bankIndex(selection.msb, selection.lsb, multi);
    // NoBank must be tested first: adding 1 to it wraps to 0, which would pass the count test.
    if (b == NoBank || b + 1 >= voiceBankCount(multi)) return false;
    UINT8 program = selection.program;
    UINT8 const n = voiceProgramNumberSum[b + 1];
    // With adjustProgram, going from 0/0 program 40 to 127/0, which has one program, gives program
    // 0; otherwise the number is carried over unchanged.
    if (adjustProgram && program >= n) program = static_cast<UINT8>(n - 1);
    moveTo(selection, b + 1, program);
    return true;
}

bool decrementVoiceBank(VoiceSelection& selection, bool multi, bool adjustProgram) {
    UINT32 const b = bankIndex(selection.msb, selection.lsb, multi);
    if (b == NoBank || b == 0) return false;
    UINT8 program = selection.program;
    UINT8 const n = voiceProgramNumberSum[b - 1];
    if (adjustProgram && program >= n) program = static_cast<UINT8>(n - 1);
    moveTo(selection, b - 1, program);
    return true;
}

} // namespace CMA_tollan
