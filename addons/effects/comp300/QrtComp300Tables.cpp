/*
 * Builds the value texts for the compressor's level, attack and release lists and holds the
 * constant tables for index mapping and images. Each text function fills a static list on its
 * first call and hands out an array of pointers into it, so the pointers stay valid while the
 * program runs. A list is made in two passes: a curve writes all 201 rows, then the given rows
 * replace some of them.
 */
#include "addons/effects/comp300/QrtComp300Tables.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using QrtComp300Text = std::array<char, 12>;

struct QrtComp300GivenText {
    SINT32 index;
    const char* text;
};

// A list of 201 texts: generated from a curve, then the rows the instrument
// gives put in place. Generated rows are ours, not the instrument's.
struct QrtComp300TextList {
    std::array<QrtComp300Text, kQrtComp300TextCount> texts{};
    // These point into texts, so a copy of the list would still refer to the rows of the list it
    // was copied from; the static lists below are not copied.
    std::array<const char*, kQrtComp300TextCount + 1> names{};

    template <class Make, std::size_t N> QrtComp300TextList(Make make, const QrtComp300GivenText (&given)[N]) {
        for (SINT32 i = 0; i < kQrtComp300TextCount; ++i)
            make(i, texts[std::size_t(i)].data(), texts[std::size_t(i)].size());
        // Has to follow the generating loop, which would otherwise overwrite these rows. An index
        // must lie in 0..200, as it is used unchecked.
        for (const QrtComp300GivenText& row : given)
            std::snprintf(texts[std::size_t(row.index)].data(), texts[std::size_t(row.index)].size(), "%s",
                          row.text);
        for (SINT32 i = 0; i < kQrtComp300TextCount; ++i)
            names[std::size_t(i)] = texts[std::size_t(i)].data();
        names[kQrtComp300TextCount] = nullptr;
    }
};

// 60 log10(i / 200) dB in six characters: two decimals, or one where three
// integer digits leave no room.
void makeLevel(SINT32 i, char* text, std::size_t size) {
    // Row 0 takes the logarithm of zero and prints as an infinity, which the given row 0 replaces.
    const double decibels = 60.0 * std::log10(double(i) / 200.0);
    char number[16];
    std::snprintf(number, sizeof number, "%6.2f", decibels);
    // Row 2 is -120.00, seven characters, and becomes -120.0; row 5 is -96.12 and keeps both
    // decimals.
    if (std::strlen(number) > 6) std::snprintf(number, sizeof number, "%6.1f", decibels);
    std::snprintf(text, size, "%sdB", number);
}

// 0.022 + 50.378 (i / 200)^2.5 ms: three decimals below 10 ms, two from 10 ms on.
void makeAttack(SINT32 i, char* text, std::size_t size) {
    const double ms = 0.022 + 50.378 * std::pow(double(i) / 200.0, 2.5);
    // From 9.9995 on, three decimals would round up to 10.000, one character too many.
    if (ms < 9.9995)
        std::snprintf(text, size, "%.3fms", ms);
    else
        std::snprintf(text, size, "%.2fms", ms);
}

// 10.88 + 533.34 (i / 200)^2 ms, two decimals in six characters.
void makeRelease(SINT32 i, char* text, std::size_t size) {
    const double ms = 10.88 + 533.34 * std::pow(double(i) / 200.0, 2.0);
    std::snprintf(text, size, "%6.2fms", ms);
}

constexpr QrtComp300GivenText kLevelGiven[] = {{0, "   -oodB"}, {1, "-138.0dB"}};
// The curve gives 8.9277 at row 100, which would print as 8.928ms; the given row decides the last
// digit.
constexpr QrtComp300GivenText kAttackGiven[] = {{0, "0.022ms"}, {100, "8.927ms"}, {200, "50.40ms"}};
constexpr QrtComp300GivenText kReleaseGiven[] = {{0, " 10.88ms"}, {100, "144.22ms"}, {200, "544.22ms"}};

} // namespace

const char* const* qrtComp300LevelTexts() {
    static const QrtComp300TextList list(makeLevel, kLevelGiven);
    return list.names.data();
}

const char* const* qrtComp300AttackTexts() {
    static const QrtComp300TextList list(makeAttack, kAttackGiven);
    return list.names.data();
}

const char* const* qrtComp300ReleaseTexts() {
    static const QrtComp300TextList list(makeRelease, kReleaseGiven);
    return list.names.data();
}

// Parameter 6, the MIDI controller, maps to -1 because it has no host parameter; the end marker
// closes the list.
const ZIndexPair kQrtComp300IndexMap[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, -1},
                                          {ZVornParameterStorage::kIndexMapEnd, 0}};

const ZImagePair kQrtComp300Images[] = {{kQrtComp300KnobImage, ":/img/comp_knb.png"},
                                        {kQrtComp300RatioImage, ":/img/comp_lsw.png"},
                                        {kQrtComp300MeterSwitchImage, ":/img/comp_tsw.png"},
                                        {kQrtComp300MeterImage, ":/img/comp_vum.png"},
                                        {kQrtComp300BackgroundImage, ":/img/comp_bak.png"},
                                        {0, nullptr}};
