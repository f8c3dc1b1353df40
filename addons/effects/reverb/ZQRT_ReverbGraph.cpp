/*
 * Shows the decay curve as a dot matrix with labelled axes. A slider's normalised value enters
 * through setValueForTag, is turned into a plain step by the editor's storage and goes to the
 * decay model, which marks the graph dirty. On drawing, envelopeRows samples the model afresh and
 * drawEnvelope sets the dots, so no computed rows are kept between draws.
 */
#include "addons/effects/reverb/ZQRT_ReverbGraph.h"

#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZParameterStorage.h"

#include <cstdlib>

// The diffusion and delay steps are stored as given, while the model clamps its own copy of the
// settings.
ZQRT_ReverbGraph::ZQRT_ReverbGraph(ZGuiEditor* editor, const ZRect& rect, SINT32 tag,
                                   const QrtReverbSettings& settings)
    : ZBitmapPicture(editor, rect, tag), m_diffusion(settings.diffusion),
      m_initialDelay(settings.initialDelay), m_settings(settings) {
    m_envelope.init(settings);
}

ZQRT_ReverbGraph* ZQRT_ReverbGraph::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag,
                                           const std::array<ZBitmap*, 3>& views, const ZPoint& backSource,
                                           ZBitmap* dots, const ZRect& dotRect, SINT32 dotRows,
                                           const QrtReverbSettings& settings) {
    auto* graph = new ZQRT_ReverbGraph(editor, rect, tag, settings);
    for (SINT32 v = 0; v < 3; ++v)
        graph->setViewBackground(v, views[std::size_t(v)]);
    graph->setBackBitmap(views[0], backSource);
    graph->setDotBitmap(dots);
    graph->setDotRect(dotRect);
    graph->setDotRows(dotRows);
    return graph;
}

void ZQRT_ReverbGraph::setDotBitmap(ZBitmap* bitmap) {
    m_dots = bitmap;
}

void ZQRT_ReverbGraph::setDotRect(const ZRect& rect) {
    m_dotRect = rect;
}

void ZQRT_ReverbGraph::setViewBackground(SINT32 view, ZBitmap* bitmap) {
    if (view >= 0 && view < SINT32(m_views.size())) m_views[std::size_t(view)] = bitmap;
}

// At least 1, so that the source offset in drawDot cannot become negative.
void ZQRT_ReverbGraph::setDotRows(SINT32 rows) {
    m_dotRows = rows > 0 ? rows : 1;
}

SINT16 ZQRT_ReverbGraph::getView() const {
    return m_view;
}

// Tags 0 to 8 are the sliders' parameters. Another tag has an effect only if it is the graph's
// own, and then sets the plain control value without touching the model. With no editor or
// storage, or a tag past the storage's count, the change is dropped.
void ZQRT_ReverbGraph::setValueForTag(SINT32 tag, float value) {
    if (tag < 0 || tag > 8) {
        if (tag == getTag()) setValue(value);
        return;
    }
    ZGuiEditor* editor = getEditor();
    ZParameterStorageBase* storage = editor ? editor->getStorage() : nullptr;
    if (!storage || tag >= storage->parameterCount()) return;
    const SINT32 step = SINT32(storage->toPlain(tag, value));
    switch (tag) {
    case 0:
        m_envelope.setReverbTime(step);
        break;
    case 1:
        // Diffusion is only remembered; the curve does not depend on it.
        m_diffusion = step;
        break;
    case 2:
        m_envelope.setInitialDelay(step);
        m_initialDelay = step;
        break;
    case 3:
        m_envelope.setHPF(step);
        break;
    case 4:
        m_envelope.setLPF(step);
        break;
    case 5:
        m_envelope.setRoomSize(step);
        break;
    case 6:
        m_envelope.setHighRatio(step);
        break;
    case 7:
        m_envelope.setLowRatio(step);
        break;
    // Only tag 8 can arrive here, because the range was checked at the top.
    default:
        m_envelope.setDecay(step);
        break;
    }
    setDirty(true);
}

// Adding 0.5 before the cut rounds to the nearest row: a level of 0.5 gives 4, a level of 1 gives
// 8.
std::array<SINT32, ZQRT_ReverbGraph::kColumns> ZQRT_ReverbGraph::envelopeRows() const {
    std::array<double, kColumns> samples{};
    m_envelope.sampleEnvelope(samples.data(), kSpacingMs, kColumns);
    std::array<SINT32, kColumns> rows{};
    for (SINT32 c = 0; c < kColumns; ++c)
        rows[std::size_t(c)] = SINT32(samples[std::size_t(c)] * kRows + 0.5);
    return rows;
}

// The width's pitch serves both directions, so the dots are taken to be square. With the first dot
// at (51, 45) and a pitch of 4, column 2, row 3 starts at (59, 33). The source is the last of
// m_dotRows cells stacked in the bitmap.
void ZQRT_ReverbGraph::drawDot(ZCanvas& canvas, SINT32 column, SINT32 row) {
    const SINT32 pitch = m_dotRect.right - m_dotRect.left + 1;
    const SINT32 height = m_dotRect.bottom - m_dotRect.top + 1;
    const ZRect at{m_dotRect.left + column * pitch, m_dotRect.top - row * pitch,
                   m_dotRect.right + 1 + column * pitch, m_dotRect.bottom + 1 - row * pitch};
    canvas.drawBitmap(m_dots, at, ZPoint{0, height * (m_dotRows - 1)});
}

void ZQRT_ReverbGraph::drawEnvelope(ZCanvas& canvas) {
    if (!m_dots) return;
    const std::array<SINT32, kColumns> rows = envelopeRows();
    for (SINT32 c = 0; c < kColumns; ++c) {
        const SINT32 row = rows[std::size_t(c)];
        if (c > 0) {
            const SINT32 previous = rows[std::size_t(c - 1)];
            // A jump of two rows or more would leave a hole in the curve. The rows between are
            // filled in the earlier column, whether it climbs or falls: from 2 to 6 it gets 3, 4
            // and 5.
            if (std::abs(row - previous) >= 2) {
                const SINT32 low = std::min(row, previous);
                const SINT32 high = std::max(row, previous);
                for (SINT32 r = low + 1; r < high; ++r)
                    drawDot(canvas, c - 1, r);
            }
        }
        drawDot(canvas, c, row);
    }
}

std::vector<ZQRT_ReverbGraph::AxisLabel> ZQRT_ReverbGraph::axisLabels() const {
    // The graph's margins: left of the first column, and below the bottom
    // row, where the panel font's digits just fit.
    ZRect graph;
    getRect(graph);
    const SINT32 pitch = m_dotRect.right - m_dotRect.left + 1;
    const SINT32 below = m_dotRect.bottom + 1;
    // 1000 / 66.67 gives 15 columns to the second, so with a first dot at 51 and a pitch of 4 the
    // "1" is centred on 113.
    const SINT32 columnsPerSecond = SINT32(1000.0 / kSpacingMs + 0.5);
    std::vector<AxisLabel> labels;
    // No "0" under the first column: beside "-60" it would read as "-600".
    for (SINT32 second = 1; second < 4; ++second) {
        const SINT32 centre = m_dotRect.left + second * columnsPerSecond * pitch + pitch / 2;
        labels.push_back({std::to_string(second), ZRect{centre - 5, below, centre + 5, graph.bottom},
                          kAlignHCentre | kAlignVCentre});
    }
    // Four seconds would be column 60, one past the last, so this label is set against the right
    // edge instead.
    labels.push_back({"4 s", ZRect{graph.right - 24, below, graph.right - 1, graph.bottom}, kAlignRight | kAlignVCentre});
    const struct {
        const char* text;
        SINT32 row;
    } levels[] = {{"0", kRows}, {"dB", kRows / 2}, {"-60", 0}};
    for (const auto& level : levels) {
        const SINT32 centre = m_dotRect.top - level.row * pitch + pitch / 2;
        labels.push_back({level.text, ZRect{graph.left + 1, centre - 5, m_dotRect.left - 2, centre + 5},
                          kAlignRight | kAlignVCentre});
    }
    return labels;
}

// Everything is composed off screen and copied in one step, so no half-drawn graph appears. The
// background has to come first, as it would cover the labels and dots.
void ZQRT_ReverbGraph::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    ZOffscreenCanvas offscreen(canvas, rect);
    drawBack(offscreen, time, rect);
    offscreen.setColour(kAxisColour);
    for (const AxisLabel& label : axisLabels())
        offscreen.drawText(label.text.c_str(), label.rect, label.alignment);
    drawEnvelope(offscreen);
    canvas.drawCanvas(offscreen, rect, rect.topLeft());
}
