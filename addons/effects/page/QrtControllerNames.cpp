/*
 * Builds a list of 128 text pointers in controller order, closed by a null. The constructor gives
 * every number a generated text first and then lays the fixed names over the numbers that have
 * one. The list is made on the first call and lives until the program ends, so callers may keep
 * the pointers and must not free them.
 */
#include "addons/effects/page/QrtControllerNames.h"

#include <array>
#include <cstdio>

namespace {

struct QrtNamedController {
    SINT32 number;
    const char* name;
};

constexpr QrtNamedController kQrtNamedControllers[] = {
    {0, "Bank Select MSB"},
    {1, "Modulation"},
    {5, "Portamento Time"},
    {6, "Data Entry MSB"},
    {7, "Main Volume"},
    {10, "Pan"},
    {11, "Expression"},
    {32, "Bank Select LSB"},
    {38, "Data Entry LSB"},
    {64, "Hold1"},
    {65, "Portamento"},
    {66, "Sostenuto"},
    {67, "Soft Pedal"},
    {71, "Harmonic Content"},
    {72, "Release Time"},
    {73, "Attack Time"},
    {74, "Brightness"},
    {75, "Decay Time"},
    {76, "Vibrato Rate"},
    {77, "Vibrato Depth"},
    {78, "Vibrato Delay"},
    {84, "Portamento Control"},
    {91, "Effect1 Depth"},
    {93, "Effect2 Depth"},
    {94, "Effect3 Depth"},
    {96, "RPN Increment"},
    {97, "RPN Decrement"},
    {98, "NRPN LSB"},
    {99, "NRPN MSB"},
    {100, "RPN LSB"},
    {101, "RPN MSB"},
    {120, "All Sound Off"},
    {121, "Reset All Controllers"},
    {123, "All Note Off"},
    {124, "Omni Off"},
    {126, "Mono"},
    {127, "Poly"},
};

// Every number without a name of its own is "No.<n>"; 122 and 125 (the
// latter's text is our own choice, not the instrument's) among them.
struct QrtControllerList {
    // The longest text, "No.127", takes seven of the eight bytes with its terminator. The names
    // point into this array, so a copied list would still refer to the texts of the original.
    std::array<std::array<char, 8>, kQrtControllerCount> numbered{};
    std::array<const char*, kQrtControllerCount + 1> names{};

    QrtControllerList() {
        for (SINT32 n = 0; n < kQrtControllerCount; ++n) {
            std::snprintf(numbered[std::size_t(n)].data(), numbered[std::size_t(n)].size(), "No.%d", int(n));
            names[std::size_t(n)] = numbered[std::size_t(n)].data();
        }
        // This has to follow the numbering loop, which would otherwise overwrite the names.
        for (const QrtNamedController& row : kQrtNamedControllers)
            names[std::size_t(row.number)] = row.name;
        names[kQrtControllerCount] = nullptr;
    }
};

} // namespace

const char* const* qrtControllerNames() {
    static const QrtControllerList list;
    return list.names.data();
}
