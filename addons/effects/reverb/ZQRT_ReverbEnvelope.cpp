/*
 * Turns reverb settings into a curve of level against time. init builds a table of levels in dB,
 * one entry per millisecond, from the type's preset, and until it has run levelAt returns 0. After
 * that the setters leave the table alone: updateTimeScale only changes how a time is mapped onto
 * it. sampleEnvelope adds the initial delay and reads the curve through levelAt. The filter
 * sections are kept beside this and do not enter the levels.
 */
#include "addons/effects/reverb/ZQRT_ReverbEnvelope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kSampleRate = 44100.0;
constexpr double kMsPerSample = 0.022675;
constexpr double kDecayWeight = 0.044;
constexpr double kEarlyCap = 0.4;
constexpr double kNepersToDb = 8.685889638;

// The floor of -100 dB stands for silence: fromDb turns it back into exactly 0.
double toDb(double value) {
    return value > 0.0 ? 20.0 * std::log10(value) : -100.0;
}

double fromDb(double level) {
    return level <= -100.0 ? 0.0 : std::pow(10.0, level / 20.0);
}

ZQRT_ReverbEnvelope::Section onePoleLowPass(double hertz) {
    const float a = float(1.0 - std::exp(-2.0 * std::numbers::pi * hertz / kSampleRate));
    return {a, 0.0f, 1.0f - a};
}

// b0 and b1 cancel at 0 Hz, so a constant input is blocked.
ZQRT_ReverbEnvelope::Section onePoleHighPass(double hertz) {
    const float a = float(1.0 - 0.5 * (1.0 - std::exp(-2.0 * std::numbers::pi * hertz / kSampleRate)));
    return {a, -a, a};
}

// Boost and cut mirror each other: the gain at 0 Hz is v for a boost and 1 / v for a cut, while
// the top of the band stays at 1.
ZQRT_ReverbEnvelope::Section lowShelf(double hertz, double gainDb) {
    const double k = std::tan(std::numbers::pi * hertz / kSampleRate);
    const double v = std::pow(10.0, std::abs(gainDb) / 20.0);
    if (gainDb >= 0.0)
        return {float((k * v + 1) / (k + 1)), float(-(1 - k * v) / (k + 1)), float((1 - k) / (k + 1))};
    return {float((k + 1) / (k * v + 1)), float(-(1 - k) / (k * v + 1)), float((1 - k * v) / (k * v + 1))};
}

} // namespace

// Each room-size step above the type's reference multiplies the time by 1.035, each step below by
// 0.965. Two steps above, 2.0 s becomes 2.14245 s and is rounded to 2.142.
double ZQRT_ReverbEnvelope::reverbTime(SINT32 type, SINT32 roomSize, SINT32 step) {
    const SINT32 k = qrtReverbPreset(type).referenceRoomSize - roomSize;
    const double factor = k < 1 ? std::pow(1.035, -k) : std::pow(0.965, k);
    const double seconds = qrtReverbTimeSeconds(step) * factor;
    return std::trunc(seconds * 1000.0 + 0.5) / 1000.0;
}

void ZQRT_ReverbEnvelope::init(const QrtReverbSettings& settings) {
    m_type = settings.type == 1 ? 1 : 0;
    m_reverbTimeStep = std::clamp(settings.reverbTime, SINT32(0), SINT32(69));
    m_roomSizeStep = std::clamp(settings.roomSize, SINT32(0), SINT32(31));
    m_decayStep = std::clamp(settings.decay, SINT32(0), SINT32(63));
    m_hpfStep = std::clamp(settings.hpf, SINT32(0), SINT32(52));
    m_lpfStep = std::clamp(settings.lpf, SINT32(34), SINT32(60));
    m_highRatioStep = std::clamp(settings.highRatio, SINT32(1), SINT32(10));
    m_lowRatioStep = std::clamp(settings.lowRatio, SINT32(1), SINT32(14));
    setInitialDelay(settings.initialDelay);

    const QrtReverbPreset& preset = qrtReverbPreset(m_type);
    const SINT32 n = preset.segmentCount;
    const SINT32 early = preset.earlySamples;
    // 4000 samples last 90.7 ms, so the table spans the early part and n segments.
    const SINT32 length = SINT32(n * 90.7 + early * kMsPerSample);
    // Entry 0 is extrapolated from entries 1 and 2, so there must be at least three.
    m_levels.assign(std::size_t(std::max(length, SINT32(3))), 0.0f);
    for (SINT32 i = 1; i < SINT32(m_levels.size()); ++i) {
        const SINT32 sample = SINT32(i * 0.001 * kSampleRate);
        double value;
        if (sample > early) {
            const SINT32 d = sample - early;
            // A segment is 4000 samples long and the last one runs on. With three or more
            // segments, d = 9000 falls 1000 samples into segment 2.
            const SINT32 k = std::min(SINT32(d * 0.00025), n - 1);
            value =
                preset.segments[k].amplitude * std::exp((d - 4000.0 * k) * double(preset.segments[k].rate));
        } else {
            value = sample * double(preset.earlySlope);
        }
        m_levels[std::size_t(i)] = float(toDb(value));
    }
    // Sample 0 would give amplitude 0, hence -100 dB, and bend the interpolation over the first
    // millisecond. The line through the next two entries replaces it.
    m_levels[0] = 2.0f * m_levels[1] - m_levels[2];

    m_presetEarlyLength = early * kMsPerSample;
    // The last segment's rate, turned from per sample into per millisecond, continues the tail
    // past the table's end.
    m_tailSlope = double(preset.segments[n - 1].rate) * 0.001 * kSampleRate;
    m_referenceReverbTime = reverbTime(m_type, preset.referenceRoomSize, preset.referenceTimeStep) * 1000.0;
    m_presetEarlyFraction = m_presetEarlyLength / m_referenceReverbTime;
    updateTimeScale();
    updateFilters();
}

// Sixteen decay steps above the preset's reference roughly double the early share. The cap keeps 1
// - e at 0.6 or more, so updateTimeScale can divide by it.
double ZQRT_ReverbEnvelope::earlyFraction() const {
    const QrtReverbPreset& preset = qrtReverbPreset(m_type);
    return std::min(m_presetEarlyFraction * std::exp((m_decayStep - preset.referenceDecay) * kDecayWeight),
                    kEarlyCap);
}

// Maps the present early part and tail separately onto the preset's. Take a 2000 ms reference with
// 100 ms early, and now 4000 ms with e = 0.1: the early part lasts 400 ms, the tail scale is about
// 0.528 and the offset about -111, so 400 ms lands on 100 and 4000 ms on 2000.
void ZQRT_ReverbEnvelope::updateTimeScale() {
    const double rt = reverbTime(m_type, m_roomSizeStep, m_reverbTimeStep) * 1000.0;
    if (rt <= 0.0) return; // the table holds no zero time; keep the last scale rather than divide by it
    const double e = earlyFraction();
    m_tailScale = (m_referenceReverbTime / rt) * (1.0 - m_presetEarlyFraction) / (1.0 - e);
    m_currentEarlyLength = e * rt;
    m_earlyScale = m_currentEarlyLength > 0.0 ? m_presetEarlyLength / m_currentEarlyLength : 1.0;
    m_tailOffset = m_presetEarlyLength - m_tailScale * m_currentEarlyLength;
}

void ZQRT_ReverbEnvelope::updateFilters() {
    m_hpf = onePoleHighPass(qrtReverbFrequencyHz(m_hpfStep));
    m_lpf = onePoleLowPass(qrtReverbFrequencyHz(m_lpfStep));
    m_highRatio = onePoleLowPass(qrtReverbHighRatioHz(m_highRatioStep));
    // Step 10 is flat; step 1 cuts by 20 dB and step 14 boosts by about 2.9 dB.
    m_lowShelf = lowShelf(800.0, 20.0 * std::log10(0.1 * m_lowRatioStep));
}

void ZQRT_ReverbEnvelope::setReverbTime(SINT32 step) {
    m_reverbTimeStep = std::clamp(step, SINT32(0), SINT32(69));
    updateTimeScale();
}

void ZQRT_ReverbEnvelope::setRoomSize(SINT32 step) {
    m_roomSizeStep = std::clamp(step, SINT32(0), SINT32(31));
    updateTimeScale();
}

void ZQRT_ReverbEnvelope::setDecay(SINT32 step) {
    m_decayStep = std::clamp(step, SINT32(0), SINT32(63));
    updateTimeScale();
}

// Needs no new time scale, since only sampleEnvelope uses the delay.
void ZQRT_ReverbEnvelope::setInitialDelay(SINT32 step) {
    m_initialDelayStep = std::clamp(step, SINT32(0), SINT32(127));
    m_initialDelayMs = qrtReverbDelayMs(m_initialDelayStep);
}

void ZQRT_ReverbEnvelope::setHPF(SINT32 step) {
    m_hpfStep = std::clamp(step, SINT32(0), SINT32(52));
    updateFilters();
}

void ZQRT_ReverbEnvelope::setLPF(SINT32 step) {
    m_lpfStep = std::clamp(step, SINT32(34), SINT32(60));
    updateFilters();
}

void ZQRT_ReverbEnvelope::setHighRatio(SINT32 step) {
    m_highRatioStep = std::clamp(step, SINT32(1), SINT32(10));
    updateFilters();
}

void ZQRT_ReverbEnvelope::setLowRatio(SINT32 step) {
    m_lowRatioStep = std::clamp(step, SINT32(1), SINT32(14));
    updateFilters();
}

double ZQRT_ReverbEnvelope::levelAt(double ms) const {
    if (m_levels.empty()) return 0.0;
    // Before the start there is no level; a negative time would index before the table.
    if (!(ms >= 0.0)) return 0.0;
    const bool early = ms <= m_currentEarlyLength;
    const double tau = early ? ms * m_earlyScale : ms * m_tailScale + m_tailOffset;
    const SINT32 length = SINT32(m_levels.size());
    const SINT32 i = SINT32(tau);
    double level;
    if (i < length - 1) {
        const double fraction = tau - i;
        level =
            m_levels[std::size_t(i)] + (m_levels[std::size_t(i + 1)] - m_levels[std::size_t(i)]) * fraction;
    } else {
        level = m_levels.back() + m_tailSlope * kNepersToDb * (tau - length);
    }
    // The early part is an amplitude ratio to its own end, whereas the tail below is linear in dB:
    // 60 dB gives 0.5.
    if (early) {
        const SINT32 end = std::min(SINT32(m_presetEarlyLength), length - 1);
        const double reference = fromDb(m_levels[std::size_t(end)]);
        return reference > 0.0 ? fromDb(level) / reference : 0.0;
    }
    return std::clamp((level - 30.0) / 60.0, 0.0, 1.0);
}

void ZQRT_ReverbEnvelope::sampleEnvelope(double* out, double spacing, SINT32 count) const {
    if (spacing <= 0.0) return;
    const double b = m_currentEarlyLength + m_initialDelayMs;
    // The phase shifts the grid so that a sample meets the end of the early part. With 30 ms
    // early, 100 ms delay and 50 ms spacing, b is 130 and the phase 30, so k = 2 gives t = 30.
    const double phase = b - std::trunc(b / spacing) * spacing;
    for (SINT32 k = 0; k < count; ++k) {
        const double t = k * spacing - m_initialDelayMs + phase;
        out[k] = t < 0.0 ? 0.0 : levelAt(t);
    }
}

// a1 is the feedback added to the output, hence the minus signs in den. Both terms are squared
// magnitudes, so the factor is 10, not 20. A high-pass at 0 Hz has num = 0 and returns the floor.
double ZQRT_ReverbEnvelope::response(const Section& section, double hertz) {
    const double w = 2.0 * std::numbers::pi * hertz / kSampleRate;
    const double c = std::cos(w);
    const double b0 = section[0], b1 = section[1], a1 = section[2];
    const double num = b0 * b0 + 2.0 * c * b0 * b1 + b1 * b1;
    const double den = 1.0 - 2.0 * c * a1 + a1 * a1;
    if (num <= 0.0 || den <= 0.0) return -100.0;
    return 10.0 * std::log10(num / den);
}
