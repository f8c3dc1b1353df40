#pragma once
// Shared pieces of the EQ graph tests: a value memory with the pages' named
// addresses, mouse events at positions as a curve sees them, and the row at
// which a level is drawn.
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/tests/ValueMemAPI.h"
#include "widgets/EqCurve.h"

#include <QApplication>
#include <QMouseEvent>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace eq_curves_test {

constexpr short kBlock = 6;
constexpr short kChannel = 0;
constexpr int kZeroGain = 64;
// Graph area (10, 10, 255 x 101): H = 100, centre line at row 60.
const QRect kGraph(10, 10, 255, 101);
constexpr int kCentreRow = 60;
const QColor kWhite(255, 255, 255);

// Mouse event at a position as the curve sees it (after its correction).
inline void sendCurveMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF raw = at - QPoint(-1, -3);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, raw, widget->mapToGlobal(raw), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Where a band's handle is drawn.
inline QPoint handlePosition(CEqCurve_tollan* curve, int band) {
    const int freq = curve->getFreqParameter(band);
    return QPoint(curve->FreqMemToXPos(curve->frequencyIndex(freq)),
                  curve->GainMemToYPos(curve->getGainParameter(band), band));
}

// The row of a level for a graph of gainMin -10, gainMax 10 on kGraph.
inline int rowOfLevel(int level) {
    const float f = 100.0f / (20.0f * 512.0f);
    return kCentreRow - static_cast<int>(static_cast<float>(level) * f);
}

// The engine's levels of a set of band records over the graph's 255 columns.
inline std::vector<SINT32> levelsOf(std::initializer_list<SEqBand> records) {
    std::vector<SINT32> values(255);
    SEqCurve response{values.data(), 255, 0, 254};
    SEqBands bands{};
    for (const SEqBand& record : records) {
        bands.bands[bands.bandCount] = record;
        bands.bands[bands.bandCount].group = bands.bandCount;
        ++bands.bandCount;
    }
    computeEqResponse(response, bands);
    return values;
}

// A column (from first to last, none within 8 columns of an avoided one)
// where curve `which` is drawn on a pixel that no other curve's line
// segments reach; -1 when there is none. Curves are level arrays.
inline int clearColumn(const std::vector<std::vector<SINT32>>& curves, size_t which, int first, int last,
                       std::initializer_list<int> avoided = {}) {
    for (int u = std::max(first, 1); u <= last && u < 254; ++u) {
        bool near = false;
        for (int a : avoided)
            near = near || std::abs(u - a) <= 8;
        if (near)
            continue;
        const int row = rowOfLevel(curves[which][u]);
        bool clear = true;
        for (size_t other = 0; other < curves.size() && clear; ++other) {
            if (other == which)
                continue;
            int lowest = rowOfLevel(curves[other][u]);
            int highest = lowest;
            for (int v : {u - 1, u + 1}) {
                lowest = std::min(lowest, rowOfLevel(curves[other][v]));
                highest = std::max(highest, rowOfLevel(curves[other][v]));
            }
            clear = row < lowest - 1 || row > highest + 1;
        }
        if (clear)
            return u;
    }
    return -1;
}

// The memory's address names: "<block name>/<parameter name>" per parameter.
inline void nameAll(tollan_test::ValueMemAPI& memory, const QString& blockName, const QStringList& names,
                    short firstParameter) {
    for (int i = 0; i < names.size(); ++i)
        memory.nameAddress(blockName + QLatin1Char('/') + names.at(i), kBlock,
                           static_cast<short>(firstParameter + i));
}

} // namespace eq_curves_test
