#pragma once
// The reverb's decay graph: a dot matrix of 60 columns, four seconds across,
// drawn over the panel's background from the decay model the sliders feed.
#include "addons/effects/reverb/ZQRT_ReverbEnvelope.h"
#include "addons/effects/toolkit/ZPicture.h"

#include <array>
#include <string>
#include <vector>

class ZQRT_ReverbGraph : public ZBitmapPicture {
public:
    static constexpr SINT32 kColumns = 60;
    static constexpr double kSpacingMs = 200.0 / 3.0;
    static constexpr SINT32 kRows = 8;

    ZQRT_ReverbGraph(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, const QrtReverbSettings& settings);

    // The caller hands the graph to the panel editor, which owns it.
    static ZQRT_ReverbGraph* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag,
                                    const std::array<ZBitmap*, 3>& views, const ZPoint& backSource,
                                    ZBitmap* dots, const ZRect& dotRect, SINT32 dotRows,
                                    const QrtReverbSettings& settings);

    void setValueForTag(SINT32 tag, float value) override;
    void drawEnabled(ZCanvas& canvas, UINT32 time) override;

    virtual void setDotBitmap(ZBitmap* bitmap);
    // The bottom-left dot; its edges are inclusive, so the pitch is its width + 1.
    virtual void setDotRect(const ZRect& rect);
    virtual void setViewBackground(SINT32 view, ZBitmap* bitmap);
    virtual void setDotRows(SINT32 rows);
    virtual SINT16 getView() const;
    virtual void drawEnvelope(ZCanvas& canvas);

    // The axes' labels in panel pixels: seconds under the dots, decibels left of
    // them (the top row is full scale, the bottom 60 dB down, as a reverb
    // time is measured).
    struct AxisLabel {
        std::string text;
        ZRect rect;
        SINT32 alignment;
    };
    std::vector<AxisLabel> axisLabels() const;
    static constexpr ZColour kAxisColour{182, 188, 198};

    // Row 0..8 of each column for the model's present settings.
    std::array<SINT32, kColumns> envelopeRows() const;
    const ZQRT_ReverbEnvelope& envelope() const { return m_envelope; }
    SINT32 diffusionStep() const { return m_diffusion; }
    SINT32 initialDelayStep() const { return m_initialDelay; }

private:
    void drawDot(ZCanvas& canvas, SINT32 column, SINT32 row);

    ZBitmap* m_dots = nullptr;
    ZRect m_dotRect;
    SINT32 m_dotRows = kRows;
    std::array<ZBitmap*, 3> m_views{};
    SINT16 m_view = 0;
    SINT32 m_diffusion;
    SINT32 m_initialDelay;
    ZQRT_ReverbEnvelope m_envelope;
    QrtReverbSettings m_settings;
};
