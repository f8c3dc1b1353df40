/*
 * Draws a filter's response curve and keeps its drag handles in step with up to three bound
 * parameters. The address list creates one notifier per entry, and selecting a type then builds
 * the handles on those notifiers, so the addresses have to be set before the type. A changed value
 * arrives through a notifier's signal, is stored for the curve, refreshes the matching handle and
 * marks the cached picture dirty. The curve itself is recalculated from the stored values on each
 * draw, into the column buffer that polish allocates; until then nothing is drawn.
 */
#include "widgets/FilterGraph.h"

#include "framework/memapi/SimpleNotifier.h"
#include "widgets/ErasePixmap.h"

#include <QEvent>
#include <QPainter>
#include <QPolygon>

CFilterEdit_tollan::CFilterEdit_tollan(QWidget* parent, const char* name) : CGraphEdit_tollan(parent, name) {}

CFilterEdit_tollan::~CFilterEdit_tollan() = default;

// The position in the semicolon list decides the role: 0 resonance, 1 cutoff, 2 distance. Empty
// parts are kept so that a gap doesn't shift later entries: "a;;c" still gives c to the distance.
HRESULT CFilterEdit_tollan::setNamedAddress(const QString& list) {
    notifiers.clear();
    addresses = list.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (int i = 0; i < addresses.size(); ++i) {
        auto* notifier = new CSimpleNotifier_tollan(this, nullptr);
        switch (i) {
        case 0:
            connect(notifier, &CSimpleNotifier_tollan::valueChanged, this, &CFilterEdit_tollan::setReso);
            break;
        case 1:
            connect(notifier, &CSimpleNotifier_tollan::valueChanged, this, &CFilterEdit_tollan::setFreq);
            break;
        case 2:
            connect(notifier, &CSimpleNotifier_tollan::valueChanged, this, &CFilterEdit_tollan::setDistance);
            break;
        default:
            break;
        }
        // Bound after the signal is connected, so a value reported during binding would already
        // reach its slot.
        notifier->setNamedAddress(addresses.at(i));
        notifiers.append(notifier);
    }
    return TMemProxy_tollan::setNamedAddress(addresses.value(0));
}

// A type without a table row, like one whose row is empty, ends up with no points.
void CFilterEdit_tollan::setType(int type) {
    m_type = type;
    ClearPoints();
    for (const FilterTypeRecord& record : s_MasterFilterList) {
        if (record.code != type)
            continue;
        for (const FilterPointDescriptor& d : record.points) {
            if (d.horizontal == kFilterNoNotifier && d.vertical == kFilterNoNotifier)
                continue;
            GraphPoint point(QString(), QString(), 0, 0);
            auto notifierAt = [this](SINT8 index) -> CSimpleNotifier_tollan* {
                if (index == kFilterNoNotifier)
                    return nullptr;
                // The Lpf12_Bpf6 row uses index 4 for its vertical value, so its first handle
                // moves with notifier 0 as well.
                const int i = index == kFilterReversedResonance ? 0 : index;
                // An address list that is too short gives a null proxy, which getCalcValue skips.
                return i < notifiers.size() ? notifiers.at(i) : nullptr;
            };
            point.xProxy = notifierAt(d.horizontal);
            point.yProxy = notifierAt(d.vertical);
            if (d.horizontal == kFilterReversedResonance)
                point.xDirection = -1;
            AddPoint(point);
        }
        break;
    }
    connectMemAPI();
}

void CFilterEdit_tollan::setFreq(int value) {
    m_cutoff = static_cast<UINT16>(value);
    getCalcValue(kCutoffValue);
}

void CFilterEdit_tollan::setReso(int value) {
    m_resonance = static_cast<UINT8>(value);
    getCalcValue(kResonanceValue);
}

void CFilterEdit_tollan::setDistance(int value) {
    m_distance = static_cast<UINT8>(value);
    getCalcValue(kDistanceValue);
}

// Reads the handle's value and range back from its proxy instead of using the member the slot has
// just stored; that member feeds only the curve.
void CFilterEdit_tollan::getCalcValue(CALCULATE_VALUE which) {
    if (points.empty())
        return;
    auto refresh = [](CSimpleNotifier_tollan* proxy, SINT32& value, SINT32& minimum, SINT32& maximum) {
        if (!proxy)
            return;
        double v = 0, lo = 0, hi = 0;
        bool valid = false;
        proxy->getInformation(v, lo, hi, valid);
        value = static_cast<SINT32>(v);
        minimum = static_cast<SINT32>(lo);
        maximum = static_cast<SINT32>(hi);
    };
    switch (which) {
    case kResonanceValue: {
        GraphPoint& p = points[0];
        refresh(p.yProxy, p.yValue, p.yMin, p.yMax);
        break;
    }
    case kCutoffValue: {
        GraphPoint& p = points[0];
        refresh(p.xProxy, p.xValue, p.xMin, p.xMax);
        break;
    }
    // Bpfw has no distance handle, but its curve depends on the distance, so the redraw below is
    // requested even if no point was refreshed.
    case kDistanceValue:
        if (points.size() > 1) {
            GraphPoint& p = points[1];
            refresh(p.xProxy, p.xValue, p.xMin, p.xMax);
        }
        break;
    }
    setErasePixmapDirty(true);
    update();
}

void CFilterEdit_tollan::polish() {
    auto area = std::make_unique<Area>();
    const int count = std::max(0, width() + 1);
    area->values.assign(static_cast<size_t>(std::max(count, 1)), 0);
    // The view points into the vector, so the values must be sized first and not reallocated while
    // the view is in use. A width of 200 gives 201 columns.
    area->view = T_GAINGRAPH_AREA_Vorn{area->values.data(), static_cast<UINT32>(count), -2, 258};
    m_area = std::move(area);
    setErasePixmapDirty(true);
}

void CFilterEdit_tollan::UpdatePoints(PointList& list) {
    if (list.empty() || m_type < 0)
        return;
    const int W = width();
    const int H = graphHeight();
    if (m_type <= kFilterBef6) {
        GraphPoint& p = list[0];
        p.px = (W - 6) * p.xValue / 255 + 2;
        // Value 0 sits at mid-height and 127 at row 2. With H = 100, value 64 gives 50 + (-48 *
        // 64) / 127 = 26.
        p.py = H / 2 + (2 - H / 2) * p.yValue / 127;
    } else if (m_type <= kFilterLpf12Bpf6) {
        GraphPoint& p = list[0];
        p.px = (W - 6) * p.xValue / 255 + 2;
        p.py = H / 2 + (2 - H / 2) * p.yValue / 127;
        if (list.size() > 1) {
            GraphPoint& d = list[1];
            d.px = (W - 6) * d.xValue / 255 + 2;
            d.py = H - 4;
        }
    }
}

void CFilterEdit_tollan::DrawLines(QPainter& painter, PointList&) {
    draw(painter);
}

void CFilterEdit_tollan::draw(QPainter& painter) {
    if (!m_area)
        return;
    T_GAINGRAPH_AREA_Vorn& area = m_area->view;
    Calc_EQGain_Vorn(&area, static_cast<EFilterType>(m_type), m_cutoff, m_resonance, m_distance);
    const int H = graphHeight();
    // Gains are in 1/512 dB, and the full height spans 120 dB around the middle row. With H = 121
    // one dB is one pixel, so a stored 10240 (20 dB) lies 20 rows above the centre.
    const double scale = (H - 1) / 120.0 / 512.0;
    QPolygon line;
    line.reserve(static_cast<int>(area.count));
    for (UINT32 i = 0; i < area.count; ++i) {
        const SINT16 v = static_cast<SINT16>(static_cast<SINT32>(area.values[i] * scale));
        line.append(QPoint(static_cast<int>(i), H / 2 - v));
    }
    painter.setClipRect(QRect(0, 0, graphWidth(), graphHeight()), Qt::ReplaceClip);
    painter.drawPolyline(line);
}

QList<IMemAPI::TSingleAddress*> CFilterEdit_tollan::getAddressList() {
    if (!memAPI || !connected || !memAPIReady())
        return {};
    const int index = hoverIndex >= 0 ? hoverIndex : dragIndex;
    if (index < 0 || index >= static_cast<int>(points.size()))
        return {};
    auto at = [this](int i) -> IMemAPI::TSingleAddress* { return i < notifiers.size() ? notifiers.at(i) : nullptr; };
    QList<IMemAPI::TSingleAddress*> list;
    if (m_type >= kFilterLpf24D && m_type <= kFilterLpf12Bpf6) {
        // The horizontal parameter comes before the vertical one; entries for missing notifiers
        // are dropped below.
        if (index == 0)
            list << at(1) << at(0);
        else if (index == 1 && m_type >= kFilterDualLpf)
            list << at(2);
    }
    list.removeAll(nullptr);
    return list;
}

void CFilterEdit_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CFilterEdit_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<CGraphEdit_tollan>(*this, event);
}
