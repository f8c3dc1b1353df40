/*
 * Measures the level of a sample stream block by block. Each sample adds a filtered magnitude to a
 * running sum and may raise the block's peak; the end of a block turns these into a mean and a
 * smoothed display level. That end comes either from the countdown started by setBlockLength or
 * from the remaining count the caller passes in. Both ways share one sum, one peak and the same
 * filters, so they cannot be mixed within a block.
 */
#include "addons/effects/toolkit/ZLevelMeter.h"

#include "addons/effects/toolkit/ZBiquadCascade.h"

#include <cmath>

namespace {

constexpr double kDefaultSampleRate = 44100.0;
constexpr double kDefaultCutoff = 2.0;
constexpr double kRectifierQ = 0.707106781;
constexpr double kRise = 1.0;
constexpr double kFall = 0.08;

} // namespace

ZLevelMeter::ZLevelMeter() : ZLevelMeter(kDefaultCutoff, kDefaultSampleRate) {}

ZLevelMeter::ZLevelMeter(double sampleRate) : ZLevelMeter(kDefaultCutoff, sampleRate) {}

ZLevelMeter::ZLevelMeter(double cutoff, double sampleRate)
    : m_sampleRate(sampleRate), m_cutoff(cutoff), m_filterA(std::make_unique<ZBiquadCascade>()),
      m_filterB(std::make_unique<ZBiquadCascade>()), m_filterC(std::make_unique<ZBiquadCascade>()) {
    designOnePoleFilters();
    designRectifierFilter();
}

ZLevelMeter::~ZLevelMeter() = default;

void ZLevelMeter::designOnePoleFilters() {
    m_filterA->designOnePoleLowpass(m_cutoff, m_sampleRate);
    m_filterB->designOnePoleLowpass(m_cutoff, m_sampleRate);
}

void ZLevelMeter::designBilinearFilters() {
    m_filterA->designButterworthLowpass(1, m_cutoff, m_sampleRate);
    m_filterB->designButterworthLowpass(1, m_cutoff, m_sampleRate);
}

void ZLevelMeter::designRectifierFilter() {
    m_filterC->designLowpassQ(m_cutoff, kRectifierQ, m_sampleRate);
}

void ZLevelMeter::setSampleRate(double rate) {
    m_sampleRate = rate;
    designBilinearFilters();
    designRectifierFilter();
}

void ZLevelMeter::setCutoff(double cutoff) {
    m_cutoff = cutoff;
    designBilinearFilters();
    designRectifierFilter();
}

// The block closes on the nth sample after this call. With n of 0 the first decrement already goes
// to -1, so process closes no block.
void ZLevelMeter::setBlockLength(SINT32 n) {
    m_sum = 0.0;
    m_peak = 0.0;
    m_blockLength = n;
    m_countdown = n;
}

// Leaves the sum, the peak and the countdown of an open block alone; the display level also stays
// until the next block ends.
void ZLevelMeter::reset() {
    m_filterA->clearState();
    m_filterB->clearState();
    m_filterC->clearState();
    m_smoothed = 0.0;
}

void ZLevelMeter::presetFilters() {
    m_filterA->presetState(1.0);
    m_filterB->presetState(1.0);
    m_filterC->presetState(1.0);
}

// Full-wave: a negative excursion counts as much as a positive one.
void ZLevelMeter::takePeak(double sample) {
    const double candidate = std::fabs(sample);
    if (candidate > m_peak) m_peak = candidate;
}

void ZLevelMeter::finishBlock(SINT32 length) {
    m_rise = kRise;
    m_fall = kFall;
    m_mean = m_sum / length;
    // A rise factor of 1 lands on the peak at once. Falling from 1.0 towards a peak of 0.5 gives
    // 1.0 + 0.08 * (0.5 - 1.0) = 0.96.
    if (m_smoothed < m_peak)
        m_smoothed += m_rise * (m_peak - m_smoothed);
    else
        m_smoothed += m_fall * (m_peak - m_smoothed);
    m_displayLevel = m_smoothed;
}

void ZLevelMeter::process(double sample) {
    m_sum += std::sqrt(m_filterA->process(m_filterB->process(sample * sample)));
    takePeak(sample);
    if (--m_countdown == 0) finishBlock(m_blockLength);
}

void ZLevelMeter::processRectified(double sample) {
    m_sum += m_filterC->process(std::fabs(sample));
    takePeak(sample);
    if (--m_countdown == 0) finishBlock(m_blockLength);
}

void ZLevelMeter::processCountedWith(double sample, SINT32 remaining, bool rectified) {
    // A counted length of 0 means that no block is open, so this sample starts one and drops the
    // old sum and peak.
    if (m_countedLength == 0) {
        m_countedLength = remaining;
        m_sum = 0.0;
        m_peak = 0.0;
    }
    if (rectified)
        m_sum += m_filterC->process(std::fabs(sample));
    else
        m_sum += std::sqrt(m_filterA->process(m_filterB->process(sample * sample)));
    takePeak(sample);
    if (remaining == 0) {
        // A block opened on its last sample holds that one sample.
        finishBlock(m_countedLength > 0 ? m_countedLength : 1);
        m_countedLength = 0;
    }
}

void ZLevelMeter::processCounted(double sample, SINT32 remaining) {
    processCountedWith(sample, remaining, false);
}

void ZLevelMeter::processRectifiedCounted(double sample, SINT32 remaining) {
    processCountedWith(sample, remaining, true);
}
