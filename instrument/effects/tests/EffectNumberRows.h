// The instrument's effect numbers: MSB, LSB, name, then the type index in the
// insertion, chorus, reverb, master and insertion-L families (-1: not offered)
// and the number of presets.
#pragma once

// One effect with its place in each of the five families. The rows are filled by position, so the
// order of the fields is part of the table's format and a new field has to be added to every row.
struct EffectNumberRow {
    int msb, lsb;
    char const* name;
    // Signed, because -1 marks a family without this effect. A reader has to test for it before
    // using the number as an index.
    int insertion, chorus, reverb, master, insertionL;
    // The preset count is the same in every family that offers the effect, so one column is
    // enough.
    unsigned templates;
};

// Rows run by MSB and LSB, not by type index. "Delay LR Stereo" at 2/72 is type 11 for insertion,
// 10 for chorus and 0 for master, and it stands before "Delay LCR" at 2/80, which is insertion
// type 10. An index must therefore be read from its column and not taken from the row's position.
// "Thru" is type 0 in four families and absent from master.
inline constexpr EffectNumberRow effectNumberRows[] = {
    {0, 0, "Thru", 0, 0, 0, -1, 0, 1},
    {1, 0, "NIMBRA Hall", -1, -1, 1, -1, -1, 5},
    {1, 1, "T9 Hall", -1, -1, 2, -1, -1, 5},
    {1, 2, "TVX Hall", 1, 1, 3, -1, -1, 5},
    {1, 16, "NIMBRA Room", -1, -1, 4, -1, -1, 4},
    {1, 17, "T9 Room", -1, -1, 5, -1, -1, 4},
    {1, 18, "TVX Room", 2, 2, 6, -1, -1, 4},
    {1, 32, "T9 Plate", -1, -1, 7, -1, -1, 5},
    {1, 48, "TVX Stage", 3, 3, 8, -1, -1, 3},
    {1, 64, "Space Simulator", -1, -1, 9, -1, -1, 7},
    {2, 0, "Cross Delay", 4, 4, -1, -1, -1, 4},
    {2, 16, "Tempo Cross Delay", 5, 5, -1, -1, -1, 5},
    {2, 32, "Tempo Delay Mono", 6, 6, -1, -1, -1, 9},
    {2, 40, "Tempo Delay Stereo", 7, 7, -1, -1, -1, 4},
    {2, 48, "Control Delay", 8, -1, -1, -1, -1, 1},
    {2, 64, "Delay LR", 9, 8, -1, -1, -1, 10},
    {2, 72, "Delay LR Stereo", 11, 10, -1, 0, -1, 7},
    {2, 80, "Delay LCR", 10, 9, -1, -1, -1, 2},
    {3, 0, "G Chorus", 12, 11, -1, -1, -1, 5},
    {3, 16, "2 Modulator", 13, 12, -1, -1, -1, 9},
    {3, 32, "TVX Chorus", 14, 13, -1, -1, -1, 5},
    {3, 48, "Symphonic", 15, 14, -1, -1, -1, 5},
    {3, 64, "Ensemble Detune", 16, 15, -1, -1, -1, 4},
    {4, 0, "QRT Flanger", 17, 16, -1, -1, -1, 4},
    {4, 16, "Classic Flanger", 18, 17, -1, -1, -1, 4},
    {4, 32, "Tempo Flanger", 19, 18, -1, -1, -1, 5},
    {4, 48, "Dynamic Flanger", 20, -1, -1, -1, -1, 4},
    {5, 0, "QRT Phaser Mono", 21, 19, -1, -1, -1, 20},
    {5, 16, "QRT Phaser Stereo", 22, 20, -1, -1, -1, 15},
    {5, 32, "Tempo Phaser", 23, 21, -1, -1, -1, 2},
    {5, 48, "Dynamic Phaser", 24, -1, -1, -1, -1, 3},
    {6, 0, "Auto Pan", 25, -1, -1, -1, -1, 5},
    {6, 16, "Tremolo", 26, -1, -1, -1, -1, 6},
    {6, 32, "Rotary Speaker", 27, -1, -1, -1, -1, 5},
    {7, 0, "AMP Simulator 1", 28, -1, -1, -1, -1, 13},
    {7, 16, "AMP Simulator 2", 29, -1, -1, -1, -1, 8},
    {7, 32, "Comp Distortion", 30, -1, -1, -1, -1, 6},
    {7, 48, "Comp Distortion Delay", 31, -1, -1, 1, -1, 8},
    {8, 0, "QRT Compressor 300", 32, -1, -1, 2, -1, 16},
    {8, 16, "Classic Compressor", 33, -1, -1, -1, -1, 9},
    {8, 32, "Multi Band Comp", 34, -1, -1, 3, -1, 7},
    {10, 0, "QRT Auto Wah", 35, -1, -1, -1, -1, 3},
    {10, 16, "QRT Touch Wah", 36, -1, -1, -1, -1, 4},
    {10, 32, "QRT Pedal Wah", 37, -1, -1, -1, -1, 2},
    {11, 0, "Lo-Fi", 38, -1, -1, 4, -1, 4},
    {11, 16, "Noisy", 39, -1, -1, -1, -1, 3},
    {11, 32, "Digital Turntable", 40, -1, -1, -1, -1, 3},
    {12, 0, "Ring Modulator", 41, -1, -1, 5, -1, 4},
    {12, 16, "Dynamic Ring Modulator", 42, -1, -1, -1, -1, 4},
    {12, 32, "Dynamic Filter", 43, -1, -1, 6, -1, 4},
    {12, 48, "Auto Synth", 44, -1, -1, -1, -1, 3},
    {12, 64, "Isolator", 45, -1, -1, 7, -1, 3},
    {12, 80, "Slice", 46, -1, -1, 8, -1, 4},
    {12, 96, "Tech Modulation", 47, -1, -1, -1, -1, 5},
    {13, 0, "QRT EQ 500", 48, -1, -1, -1, -1, 3},
    {13, 16, "Harmonic Enhancer", 49, -1, -1, -1, -1, 3},
    {13, 32, "Talking Modulator", 50, -1, -1, -1, -1, 1},
    {13, 48, "Damper Resonance", 51, -1, -1, -1, -1, 1},
    {13, 64, "Pitch Change", 52, -1, -1, -1, -1, 8},
    {13, 80, "Early Reflection", 53, 22, -1, -1, -1, 5},
    {13, 96, "Vocoder", -1, -1, -1, -1, 1, 1},
};
// Stops the build when a row is lost or added without changing this count. The number of effects
// each single family offers is tallied at run time by the table test.
static_assert(sizeof(effectNumberRows) / sizeof(effectNumberRows[0]) == 61);
