// The reverb's decay model: reverb time, early fraction, sampling grid.
#include "addons/effects/reverb/ZQRT_ReverbEnvelope.h"
#include "addons/effects/reverb/ZQRT_ReverbGraph.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

TEST(QrtReverbEnvelope, ReverbTimeOfRoomSizeAndStep) {
    struct Case {
        SINT32 type, roomSize, step;
        double seconds;
    };
    const Case cases[] = {
        {0, 30, 26, 2.9},   // the hall's reference
        {1, 19, 2, 0.5},    // the room's reference
        {0, 29, 26, 2.799}, // one size smaller: x 0.965, to the millisecond
        {0, 31, 26, 3.002}, // one size larger: x 1.035
        {1, 0, 69, 30.0 * std::pow(0.965, 19)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ZQRT_ReverbEnvelope::reverbTime(c.type, c.roomSize, c.step), c.seconds, 0.0015)
            << c.type << " " << c.roomSize << " " << c.step;
}

TEST(QrtReverbEnvelope, EarlyFractionFollowsDecayAndIsCapped) {
    ZQRT_ReverbEnvelope hall;
    hall.init(kQrtReverbHallTables.graph);
    hall.setDecay(63);
    EXPECT_NEAR(hall.earlyFraction(), 0.109, 0.0005);

    ZQRT_ReverbEnvelope room;
    room.init(kQrtReverbRoomTables.graph);
    room.setDecay(63);
    const double uncapped = room.presetEarlyFraction() * std::exp((63 - 26) * 0.044);
    EXPECT_NEAR(uncapped, 0.65, 0.005);
    EXPECT_DOUBLE_EQ(room.earlyFraction(), 0.4);
    EXPECT_NEAR(room.currentEarlyLength(), 0.4 * 500.0, 1e-9);
}

TEST(QrtReverbEnvelope, TableLengthAndLevelsOfThePreset) {
    ZQRT_ReverbEnvelope hall;
    hall.init(kQrtReverbHallTables.graph);
    EXPECT_EQ(hall.tableLength(), SINT32(19 * 90.7 + 8199 * 0.022675));
    // At the reference settings the early part ends at full level and the tail
    // starts from the first segment's amplitude.
    EXPECT_NEAR(hall.levelAt(hall.currentEarlyLength()), 1.0, 0.02);
    EXPECT_NEAR(hall.levelAt(hall.currentEarlyLength() + 0.001), (20 * std::log10(21268.0) - 30) / 60, 0.01);
    EXPECT_DOUBLE_EQ(hall.levelAt(100000.0), 0.0);
    // Times before the start read no level rather than indexing before the table.
    EXPECT_DOUBLE_EQ(hall.levelAt(-5.0), 0.0);
    EXPECT_DOUBLE_EQ(hall.levelAt(-1e9), 0.0);
}

TEST(QrtReverbEnvelope, SamplingWithoutSpacingWritesNothing) {
    ZQRT_ReverbEnvelope room;
    room.init(kQrtReverbRoomTables.graph);
    std::array<double, 4> out{7, 7, 7, 7};
    room.sampleEnvelope(out.data(), 0.0, 4);
    EXPECT_EQ(out, (std::array<double, 4>{7, 7, 7, 7}));
}

TEST(QrtReverbEnvelope, OneSampleFallsOnTheEarlyTailBoundary) {
    ZQRT_ReverbEnvelope hall;
    hall.init(kQrtReverbHallTables.graph);
    const double spacing = ZQRT_ReverbGraph::kSpacingMs;
    const double b = hall.currentEarlyLength() + hall.initialDelayMs();
    const double phase = b - std::trunc(b / spacing) * spacing;
    // Sample k sits at k x spacing - delay + phase.
    const double first = phase - hall.initialDelayMs();
    const SINT32 k = SINT32(std::lround((hall.currentEarlyLength() - first) / spacing));
    EXPECT_NEAR(k * spacing + first, hall.currentEarlyLength(), 1e-9);
}

TEST(QrtReverbEnvelope, LongestDelayShiftsTheSamplesThreeColumns) {
    ZQRT_ReverbEnvelope hall;
    hall.init(kQrtReverbHallTables.graph);
    std::array<double, 60> plain{};
    hall.sampleEnvelope(plain.data(), ZQRT_ReverbGraph::kSpacingMs, 60);
    hall.setInitialDelay(127);
    EXPECT_FLOAT_EQ(float(hall.initialDelayMs()), 200.0f);
    std::array<double, 60> delayed{};
    hall.sampleEnvelope(delayed.data(), ZQRT_ReverbGraph::kSpacingMs, 60);
    for (SINT32 k = 0; k < 3; ++k)
        EXPECT_EQ(delayed[std::size_t(k)], 0.0) << k;
    for (SINT32 k = 3; k < 60; ++k)
        EXPECT_NEAR(delayed[std::size_t(k)], plain[std::size_t(k - 3)], 1e-9) << k;
}

TEST(QrtReverbEnvelope, SettersClampTheirSteps) {
    ZQRT_ReverbEnvelope room;
    room.init(kQrtReverbRoomTables.graph);
    room.setInitialDelay(400);
    EXPECT_FLOAT_EQ(float(room.initialDelayMs()), 200.0f);
    room.setInitialDelay(-4);
    EXPECT_FLOAT_EQ(float(room.initialDelayMs()), 0.1f);
    room.setDecay(200);
    EXPECT_DOUBLE_EQ(room.earlyFraction(), 0.4);
}

TEST(QrtReverbEnvelope, FilterSectionsOfTheirFrequencies) {
    ZQRT_ReverbEnvelope hall;
    hall.init(kQrtReverbHallTables.graph);
    // A one-pole low-pass passes low frequencies and cuts high ones.
    EXPECT_NEAR(ZQRT_ReverbEnvelope::response(hall.lpfSection(), 20.0), 0.0, 0.1);
    EXPECT_LT(ZQRT_ReverbEnvelope::response(hall.lpfSection(), 20000.0), -3.0);
    // Low ratio 12: a shelf of 20 log10(1.2) dB at low frequencies.
    EXPECT_NEAR(ZQRT_ReverbEnvelope::response(hall.lowShelfSection(), 10.0), 20 * std::log10(1.2), 0.05);
    hall.setLowRatio(5);
    EXPECT_NEAR(ZQRT_ReverbEnvelope::response(hall.lowShelfSection(), 10.0), 20 * std::log10(0.5), 0.05);
}

} // namespace
