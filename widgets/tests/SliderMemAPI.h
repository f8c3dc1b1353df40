#pragma once
// A test memory for the faders: the slider-mode preference is an answer the
// test chooses, the fader law can be a square law, defaults differ by
// parameter, typed numbers convert to their integer part, and undo points
// are counted with the number of writes made before them.
#include "KnobMemAPI.h"

#include <QHash>

#include <cmath>

namespace tollan_test {

class SliderMemAPI : public KnobMemAPI {
public:
    int slider = 1;
    // Value = maximum x (position / pixels)^2 and its inverse, else the
    // model service's "not implemented".
    bool squareLaw = false;
    QHash<short, int> defaults;
    QHash<short, int> alternatives;
    // Writes made before each undo point.
    std::vector<size_t> undoPoints;

    int MAPI_sliderMode() const override { return slider; }
    HRESULT MAPI_save4undo(TMemProxy_tollan* proxy) override {
        if (!proxy)
            return E_FAIL;
        undoPoints.push_back(writes.size());
        return S_OK;
    }
    int MAPI_getIndFloatParam(int, float value, int) override { return static_cast<int>(value); }
    int MAPI_getIndParamDefault(short, short parameter, short, bool alternative, SINT32* result) const override {
        if (result)
            *result = S_OK;
        if (alternative) {
            if (!alternatives.contains(parameter)) {
                if (result)
                    *result = E_FAIL;
                return 0;
            }
            return alternatives.value(parameter);
        }
        return defaults.value(parameter, defaultValue);
    }
    HRESULT MAPI_faderConvertLinearToNonLinear(int& value, short, short, int position) override {
        if (!squareLaw || value <= 0)
            return E_NOTIMPL;
        const double fraction = static_cast<double>(position) / value;
        value = static_cast<int>(std::lround(maximum * fraction * fraction));
        return S_OK;
    }
    HRESULT MAPI_faderConvertNonLinearToLinear(int& position, short, short, int value) override {
        if (!squareLaw || position <= 0 || maximum <= 0)
            return E_NOTIMPL;
        position = static_cast<int>(std::lround(position * std::sqrt(static_cast<double>(value) / maximum)));
        return S_OK;
    }
};

} // namespace tollan_test
