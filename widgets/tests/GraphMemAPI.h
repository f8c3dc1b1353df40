#pragma once
// A test memory for the break-point graphs: every parameter of one block has
// its own range and default, a parameter can be reported not editable, and
// the display text of a value is "<value> dB" (from KnobMemAPI). Addresses
// are named "Graph/P<n>" for parameter n.
#include "KnobMemAPI.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tollan_test {

class GraphMemAPI : public KnobMemAPI {
public:
    static constexpr short kBlock = 9;
    static constexpr short kChannel = 0;

    struct Range {
        int minimum;
        int maximum;
        int defaultValue;
    };

    explicit GraphMemAPI(int parameters = 24) {
        for (short p = 0; p < parameters; ++p)
            nameAddress(QStringLiteral("Graph/P%1").arg(p), kBlock, p);
    }

    // "00Graph/P<first>;00Graph/P<first+1>;..." for count parameters.
    static QString addressList(int count, int first = 0) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("00Graph/P%1").arg(first + i);
        return names.join(QLatin1Char(';'));
    }

    void setParameter(short parameter, int minimum, int maximum, int value, int defaultValue = 0) {
        ranges.insert(parameter, {minimum, maximum, defaultValue});
        setStored(kBlock, parameter, kChannel, value);
    }
    int value(short parameter) const { return stored(kBlock, parameter, kChannel); }

    QHash<short, Range> ranges;
    QSet<short> notEditable;
    mutable int defaultReads = 0;

    int MAPI_getIndParamMin(short, short parameter, short, SINT32*) const override {
        return ranges.contains(parameter) ? ranges.value(parameter).minimum : minimum;
    }
    int MAPI_getIndParamMax(short, short parameter, short, SINT32*) const override {
        return ranges.contains(parameter) ? ranges.value(parameter).maximum : maximum;
    }
    int MAPI_getIndParamDefault(short block, short parameter, short channel, bool alternative,
                                SINT32* result) const override {
        ++defaultReads;
        if (!ranges.contains(parameter))
            return ValueMemAPI::MAPI_getIndParamDefault(block, parameter, channel, alternative, result);
        if (result) *result = S_OK;
        return ranges.value(parameter).defaultValue;
    }
    HRESULT MAPI_getIndParamEditState(short, short parameter, short, bool& visible, bool& enabled) override {
        visible = true;
        enabled = !notEditable.contains(parameter);
        return S_OK;
    }
    // Writes per parameter since the last clear.
    int writesTo(short parameter) const {
        int count = 0;
        for (const auto& write : writes)
            count += write.parameter == parameter;
        return count;
    }
};

// Binds the widgets below page to the memory, as a page attach does.
inline void bindPage(GraphMemAPI& memory, QWidget& page) {
    memory.MAPI_assignServer(&page, GraphMemAPI::kChannel);
}

// Mouse positions as the graphs take them: a point at (px, py) is hit by the
// mouse at (px + 1, py + 3).
inline QPoint onPoint(int px, int py) {
    return QPoint(px + 1, py + 3);
}

} // namespace tollan_test
