#pragma once
// The level detector a core runs over its output samples: an RMS mean per block
// and a peak level that rises at once and falls by 8 % of the distance per block.
#include "include/tollan_types.h"

#include <memory>

class ZBiquadCascade;

class ZLevelMeter {
public:
    ZLevelMeter();
    explicit ZLevelMeter(double sampleRate);
    ZLevelMeter(double cutoff, double sampleRate);
    ~ZLevelMeter();

    ZLevelMeter(const ZLevelMeter&) = delete;
    ZLevelMeter& operator=(const ZLevelMeter&) = delete;

    void setSampleRate(double rate);
    void setCutoff(double cutoff);
    // Opens a block of n samples; the next block needs another call.
    void setBlockLength(SINT32 n);
    void reset();
    void presetFilters();
    void process(double sample);
    void processCounted(double sample, SINT32 remaining);
    void processRectified(double sample);
    void processRectifiedCounted(double sample, SINT32 remaining);

    double displayLevel() const { return m_displayLevel; }
    double mean() const { return m_mean; }
    double sampleRate() const { return m_sampleRate; }
    double cutoff() const { return m_cutoff; }
    double peak() const { return m_peak; }
    double smoothed() const { return m_smoothed; }
    SINT32 blockLength() const { return m_blockLength; }
    SINT32 countdown() const { return m_countdown; }
    SINT32 countedLength() const { return m_countedLength; }
    const ZBiquadCascade& filterA() const { return *m_filterA; }
    const ZBiquadCascade& filterB() const { return *m_filterB; }
    const ZBiquadCascade& filterC() const { return *m_filterC; }

private:
    void designOnePoleFilters();
    void designBilinearFilters();
    void designRectifierFilter();
    void takePeak(double sample);
    void finishBlock(SINT32 length);
    void processCountedWith(double sample, SINT32 remaining, bool rectified);

    double m_sampleRate;
    double m_mean = 0.0;
    double m_sum = 0.0;
    double m_cutoff;
    SINT32 m_countedLength = 0;
    SINT32 m_countdown = 0;
    SINT32 m_blockLength = 0;
    std::unique_ptr<ZBiquadCascade> m_filterA;
    std::unique_ptr<ZBiquadCascade> m_filterB;
    std::unique_ptr<ZBiquadCascade> m_filterC;
    double m_displayLevel = 0.0;
    double m_peak = 0.0;
    double m_smoothed = 0.0;
    double m_rise = 0.0;
    double m_fall = 0.0;
};
