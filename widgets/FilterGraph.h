#pragma once
// The element filter graph: the magnitude response of the selected filter
// type drawn from the element's cutoff, resonance and distance, with a
// handle at (cutoff, resonance) and, for the two-filter types, one at the
// distance. The dragging and binding come from the graph editor base.
#include "widgets/ErasePixmap.h"
#include "widgets/FilterResponse.h"
#include "widgets/GraphEditor.h"

#include <array>
#include <memory>
#include <vector>

// One point of a filter type: notifier indices of its horizontal and
// vertical value, kFilterNoNotifier for none. Index 4 stands for notifier 0
// with the horizontal direction reversed.
inline constexpr SINT8 kFilterNoNotifier = -1;
inline constexpr SINT8 kFilterReversedResonance = 4;

// Rows left out of a record's list are descriptors with neither notifier.
struct FilterPointDescriptor {
    SINT8 horizontal = kFilterNoNotifier;
    SINT8 vertical = kFilterNoNotifier;
};

struct FilterTypeRecord {
    const char* name;
    EFilterType code;
    std::array<FilterPointDescriptor, 4> points;
};

namespace NS_FilterGraph_tollan {
inline constexpr FilterPointDescriptor kNone{kFilterNoNotifier, kFilterNoNotifier};
inline constexpr FilterPointDescriptor kCutoffResonance{1, 0};
inline constexpr FilterPointDescriptor kCutoffOnly{1, kFilterNoNotifier};
inline constexpr FilterPointDescriptor kDistance{2, kFilterNoNotifier};
inline constexpr FilterPointDescriptor kCutoffReversed{1, kFilterReversedResonance};
} // namespace NS_FilterGraph_tollan

inline constexpr std::array<FilterTypeRecord, 19> s_MasterFilterList{{
    {"Lpf24D", kFilterLpf24D, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"Lpf24A", kFilterLpf24A, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"Lpf18", kFilterLpf18, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"Lpf18S", kFilterLpf18S, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"Lpf12", kFilterLpf12, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"Lpf6", kFilterLpf6, {NS_FilterGraph_tollan::kCutoffOnly}},
    {"Hpf24D", kFilterHpf24D, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"Hpf12A", kFilterHpf12A, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"Bpf12D", kFilterBpf12D, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"Bpf6", kFilterBpf6, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"Bpfw", kFilterBpfw, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"Bef12", kFilterBef12, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"Bef6", kFilterBef6, {NS_FilterGraph_tollan::kCutoffResonance}},
    {"DualLPF", kFilterDualLpf, {NS_FilterGraph_tollan::kCutoffResonance, NS_FilterGraph_tollan::kDistance}},
    {"DualHPF", kFilterDualHpf, {NS_FilterGraph_tollan::kCutoffResonance, NS_FilterGraph_tollan::kDistance}},
    {"DualBPF", kFilterDualBpf, {NS_FilterGraph_tollan::kCutoffResonance, NS_FilterGraph_tollan::kDistance}},
    {"DualBEF", kFilterDualBef, {NS_FilterGraph_tollan::kCutoffResonance, NS_FilterGraph_tollan::kDistance}},
    {"Lpf12_Bpf6", kFilterLpf12Bpf6, {NS_FilterGraph_tollan::kCutoffReversed, NS_FilterGraph_tollan::kDistance}},
    {"Thru", kFilterThru, {}},
}};

#ifdef Q_MOC_RUN
class CFilterEdit : public CGraphEdit_tollan {
#else
class CFilterEdit_tollan : public CGraphEdit_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QString graphCalculateAddress READ graphCalculateAddress WRITE setGraphCalculateAddress)

public:
    // Which point value getCalcValue refreshes.
    enum CALCULATE_VALUE : int { kResonanceValue = 0, kCutoffValue = 1, kDistanceValue = 2 };

    explicit CFilterEdit_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CFilterEdit_tollan() override;

    void UpdatePoints(PointList& list) override;
    void DrawLines(QPainter& painter, PointList& list) override;
    void polish() override;
    QPixmap erasePixmap() const override { return m_erasePixmap; }
    bool erasePixmapDirty() const override { return m_erasePixmapDirty; }
    void setErasePixmapDirty(bool dirty) override { m_erasePixmapDirty = dirty; }
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    void flushErasePixmap(bool force);
    void updateErasePixmap() { setErasePixmapDirty(true); }
    void draw(QPainter& painter);
    void getCalcValue(CALCULATE_VALUE which);
    static int Calc_EQGain_Vorn(T_GAINGRAPH_AREA_Vorn* area, EFilterType type, unsigned short cutoff,
                                unsigned char resonance, unsigned char distance) {
        return ::Calc_EQGain_Vorn(area, type, cutoff, resonance, distance);
    }

    int type() const { return m_type; }
    UINT16 cutoff() const { return m_cutoff; }
    UINT8 resonance() const { return m_resonance; }
    UINT8 distance() const { return m_distance; }
    // The computed column gains; null before polish.
    const T_GAINGRAPH_AREA_Vorn* area() const { return m_area ? &m_area->view : nullptr; }
    QString graphCalculateAddress() const { return m_graphCalculateAddress; }
    void setGraphCalculateAddress(const QString& address) { m_graphCalculateAddress = address; }

public slots:
    void setType(int type);
    void setFreq(int value);
    void setReso(int value);
    void setDistance(int value);
    HRESULT setNamedAddress(const QString& list) override;

protected:
    bool event(QEvent* event) override;

private:
    // The area and the gain array it points at.
    struct Area {
        std::vector<SINT32> values;
        T_GAINGRAPH_AREA_Vorn view{};
    };

    int m_type = 0;
    UINT16 m_cutoff = 0;
    UINT8 m_resonance = 0;
    UINT8 m_distance = 0;
    std::unique_ptr<Area> m_area;
    QString m_graphCalculateAddress;
    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
};

using CFilterEdit = CFilterEdit_tollan;
