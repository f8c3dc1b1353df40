#pragma once
// The reverb's decay model: a level table built from the type's preset, then
// stretched in time for the reverb time, room size and decay, so the graph can
// sample it on a grid that starts at the initial delay.
#include "addons/effects/reverb/QrtReverbTables.h"
#include "include/tollan_types.h"

#include <array>
#include <vector>

class ZQRT_ReverbEnvelope {
public:
    ZQRT_ReverbEnvelope() = default;

    void init(const QrtReverbSettings& settings);

    void setReverbTime(SINT32 step);
    void setRoomSize(SINT32 step);
    void setDecay(SINT32 step);
    void setInitialDelay(SINT32 step);
    void setHPF(SINT32 step);
    void setLPF(SINT32 step);
    void setHighRatio(SINT32 step);
    void setLowRatio(SINT32 step);

    // Level at t ms: 0..1 in the early part relative to its end, then the tail's
    // level mapped from 30..90 dB.
    double levelAt(double ms) const;
    // count samples spaced by spacing ms, one of them on the early/tail boundary.
    void sampleEnvelope(double* out, double spacing, SINT32 count) const;

    // Reverb time in seconds of a type for a room size and time step, to 1 ms.
    static double reverbTime(SINT32 type, SINT32 roomSize, SINT32 step);

    double presetEarlyFraction() const { return m_presetEarlyFraction; }
    double earlyFraction() const;
    double currentEarlyLength() const { return m_currentEarlyLength; }
    double initialDelayMs() const { return m_initialDelayMs; }
    SINT32 tableLength() const { return SINT32(m_levels.size()); }

    // A first-order section (b0, b1, a1) and its response in dB at f Hz.
    using Section = std::array<float, 3>;
    static double response(const Section& section, double hertz);
    const Section& highRatioSection() const { return m_highRatio; }
    const Section& lowShelfSection() const { return m_lowShelf; }
    const Section& hpfSection() const { return m_hpf; }
    const Section& lpfSection() const { return m_lpf; }

private:
    void updateTimeScale();
    void updateFilters();

    SINT32 m_type = 0;
    SINT32 m_reverbTimeStep = 0;
    SINT32 m_initialDelayStep = 0;
    SINT32 m_roomSizeStep = 0;
    SINT32 m_decayStep = 0;
    SINT32 m_hpfStep = 0;
    SINT32 m_lpfStep = 34;
    SINT32 m_highRatioStep = 1;
    SINT32 m_lowRatioStep = 1;
    std::vector<float> m_levels; // dB per millisecond
    double m_referenceReverbTime = 1.0;
    double m_initialDelayMs = 0.0;
    double m_presetEarlyLength = 0.0;
    double m_tailSlope = 0.0;
    double m_presetEarlyFraction = 0.0;
    double m_tailScale = 1.0;
    double m_tailOffset = 0.0;
    double m_earlyScale = 1.0;
    double m_currentEarlyLength = 0.0;
    Section m_highRatio{};
    Section m_lowShelf{};
    Section m_hpf{};
    Section m_lpf{};
};
