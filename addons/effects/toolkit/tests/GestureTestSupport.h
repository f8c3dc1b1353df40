#pragma once
// Helpers for driving controls by hand: a listener that records what a control
// broadcasts, an event over a fake back-end, linear display conversions, and a
// recording canvas with bitmaps of known ids.
#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZBroadcaster.h"
#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZEvent.h"
#include "addons/effects/toolkit/tests/ToolkitTestDoubles.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gesture_test {

class ValueLog : public ZListener {
public:
    void valueChanged(SINT32 tag, float value) override { values.emplace_back(tag, value); }
    float last() const { return values.empty() ? -1.0f : values.back().second; }
    std::vector<std::pair<SINT32, float>> values;
};

// Plain values spread linearly over the display range.
inline float linearToPlain(float v, float minimum, float maximum) {
    return minimum + v * (maximum - minimum);
}
inline float linearToNormalised(float p, float minimum, float maximum) {
    return (p - minimum) / (maximum - minimum);
}

// A control's display range, as the storage would set it, with linear steps
// of one plain unit.
inline void setDisplayRange(ZControl& control, float minimum, float maximum) {
    control.setDisplayMinimum(minimum);
    control.setDisplayMaximum(maximum);
    control.setToPlainConverter(linearToPlain);
    control.setToNormalisedConverter(linearToNormalised);
}

struct EventRig {
    toolkit_test::FakeEventImp imp;
    ZEvent event{&imp};
};

// A recording canvas and bitmaps whose ids name them in the log.
struct CanvasRig {
    std::vector<std::string> log;
    toolkit_test::RecordingCanvasImp imp{log, "screen"};
    ZOnscreenCanvas canvas{&imp};

    ZBitmap* bitmap(SINT32 id, SINT32 width = 100, SINT32 height = 100) {
        bitmaps.push_back(
            std::make_unique<ZBitmap>(std::make_unique<toolkit_test::FakeBitmapImp>(id, width, height), id));
        return bitmaps.back().get();
    }
    // The log entries that start with the given word ("bitmap", "fillRect", ...).
    std::vector<std::string> entries(const std::string& word) const {
        std::vector<std::string> out;
        const std::string prefix = "screen: " + word;
        for (const std::string& entry : log) {
            if (entry.compare(0, prefix.size(), prefix) == 0) {
                out.push_back(entry.substr(8));
            }
        }
        return out;
    }

    std::vector<std::unique_ptr<ZBitmap>> bitmaps;
};

} // namespace gesture_test
