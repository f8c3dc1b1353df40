#pragma once
// Magnitude responses of the element filter types: the transfer functions of
// a digital state-variable filter at 44,100 Hz, evaluated once per pixel
// column of the filter graph. All levels are in decibels; the stored gains
// are in 1/512 dB.
#include "tollan_types.h"

// Filter type codes (the element filter's type parameter).
enum EFilterType : int {
    kFilterLpf24D = 0,
    kFilterLpf24A = 1,
    kFilterLpf18 = 2,
    kFilterLpf18S = 3,
    kFilterLpf12 = 4,
    kFilterLpf6 = 5,
    kFilterHpf24D = 6,
    kFilterHpf12A = 7,
    kFilterBpf12D = 8,
    kFilterBpfw = 9,
    kFilterBpf6 = 10,
    kFilterBef12 = 11,
    kFilterBef6 = 12,
    kFilterDualLpf = 13,
    kFilterDualHpf = 14,
    kFilterDualBpf = 15,
    kFilterDualBef = 16,
    kFilterLpf12Bpf6 = 17,
    kFilterThru = 18,
};

// One gain per pixel column, over cutoff values freqMin .. freqMax.
struct T_GAINGRAPH_AREA_Vorn {
    SINT32* values;  // count entries, 1/512 dB
    UINT32 count;
    SINT16 freqMin;  // cutoff value of the first column
    SINT16 freqMax;  // cutoff value at the far end of the axis
};

inline constexpr double kFilterSampleRate = 44100.0;
inline constexpr double kFilterNyquist = 22050.0;
inline constexpr double kFilterPi = 3.1415926535;

// Frequency in Hz of a cutoff value: 25.6 cutoff units per octave, 0 is
// 0.88355125 Hz.
double filterCutoffFrequency(double cutoff);
// The cutoff offset of the second filter of the two-filter types: 75 cents
// per step of distance from 128, 255 counting as 256.
int filterDistanceOffset(int distance);
// Damping of a resonance value: 1 at 16, less above.
double filterDamping(int resonance);

// Sections; w is the frequency as a fraction of half the sample rate.
double GetAmplitude1(double b0, double b1, double a0, double a1, double w);
double GetAmplitude2(double b0, double b1, double b2, double a0, double a1, double a2, double w);
double GetAmplitude3(double b0, double b1, double b2, double a0, double a1, double a2, double c0, double c1,
                     double c2, double d0, double d1, double d2, double w);
double GetAmplitudeLpf(double k, double q, double w);
double GetAmplitudeBpf(double k, double q, double w);
double GetAmplitudeHpf(double k, double q, double w);
double GetAmplitudeBef(double k, double q, double w);
double GetAmplitudePeekDip(double k, double q, double g, double w);
double GetAmplitudeBpf2(double k, double q, double g, double w);
double GetAmplitudeLsf(double k, double q, double g, double h, double w);
double GetAmplitudeHsf(double k, double q, double g, double h, double w);
double GetAmplitudeLpf1(double k, double w);
double GetAmplitudeHpf1(double k, double w);
double GetAmplitudeDualLpf(double k1, double q, double k2, double w);
double GetAmplitudeDualHpf(double k1, double q, double k2, double w);
double GetAmplitudeDualBpf(double k1, double q, double k2, double w);
double GetAmplitudeLpfBpf(double k1, double q, double k2, double w);

// Fills area->values for one filter setting; a code without a response reads
// 0 dB. Returns 1; a null area or array is left alone.
int Calc_EQGain_Vorn(T_GAINGRAPH_AREA_Vorn* area, EFilterType type, unsigned short cutoff, unsigned char resonance,
                     unsigned char distance);
