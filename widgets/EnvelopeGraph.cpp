/*
 * Turns a flat list of parameter notifiers into break points, places them in pixels, draws them
 * and maps a point back to its notifiers. The envelope type decides which list position feeds
 * which point, so the three init methods and getAddressList must agree on the numbering. Set the
 * type before the address list, because only an amplitude layout splits off the last address to
 * choose between its two variants. A type change rebuilds the points through readyGraph. DrawLines
 * reads the pixel positions that UpdatePoints stores, so that has to run first.
 */
#include "widgets/EnvelopeGraph.h"

#include "framework/memapi/SimpleNotifier.h"

#include <QPainter>
#include <QPolygon>

CEnvelopeEdit_tollan::CEnvelopeEdit_tollan(QWidget* parent, const char* name)
    : CGraphEdit_tollan(parent, name) {}

CEnvelopeEdit_tollan::~CEnvelopeEdit_tollan() {
    delete m_kindNotifier;
    m_kindNotifier = nullptr;
}

// Shows only in the hold layout's triangle while the graph is editable; QColor takes 0 to 255.
void CEnvelopeEdit_tollan::setAlpha(int alpha) {
    m_alpha = alpha;
    setErasePixmapDirty(true);
    update();
}

void CEnvelopeEdit_tollan::setEnvelopeType(EnvType type) {
    // Once a kind notifier exists, its value picks the amplitude variant and the requested one is
    // ignored: asking for kAmplitude while it reads 1 gives kAmplitudeHold.
    if (m_kindNotifier && (type == kAmplitude || type == kAmplitudeHold)) {
        const EnvType followed = m_kindNotifier->getValue() == 0 ? kAmplitude : kAmplitudeHold;
        if (followed == m_envelopeType) return;
        m_envelopeType = followed;
    } else {
        m_envelopeType = type;
    }
    readyGraph(m_envelopeType);
}

void CEnvelopeEdit_tollan::setAmplituedKind(int kind) {
    const EnvType type = kind == 0 ? kAmplitude : kAmplitudeHold;
    // A repeated value must not clear and rebuild the points.
    if (type == m_envelopeType) return;
    m_envelopeType = type;
    readyGraph(m_envelopeType);
}

// The argument is ignored; callers store m_envelopeType first. Points are cleared up front because
// the init methods only append.
void CEnvelopeEdit_tollan::readyGraph(EnvType) {
    ClearPoints();
    switch (m_envelopeType) {
    case kPitch:
    case kFilter:
        pitchFilterInitGraph();
        break;
    case kAmplitude:
    case kAmplitudeHold:
        amplitudeInitGraph();
        break;
    case kDrumAmplitude:
        drumAmplitudeInitGraph();
        break;
    }
    setErasePixmapDirty(true);
    update();
}

void CEnvelopeEdit_tollan::polish() {
    readyGraph(m_envelopeType);
}

HRESULT CEnvelopeEdit_tollan::setNamedAddress(const QString& list) {
    if (!isAmplitudeLayout()) return CGraphEdit_tollan::setNamedAddress(list);
    // Keeping empty parts means the split yields at least one entry, so takeLast is valid even for
    // an empty list.
    QStringList parts = list.split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    // Dropping the old notifier keeps a rebinding from leaving two of them driving the variant.
    delete m_kindNotifier;
    m_kindNotifier = new CSimpleNotifier_tollan(this, nullptr);
    connect(m_kindNotifier, &CSimpleNotifier_tollan::valueChanged, this,
            &CEnvelopeEdit_tollan::setAmplituedKind);
    m_kindNotifier->setNamedAddress(parts.takeLast());
    m_kindNotifier->setAlwaysUpdate(true);
    return CGraphEdit_tollan::setNamedAddress(parts.join(QLatin1Char(';')));
}

// Notifiers come in pairs, time then level: 0 and 1 make point 0, 2 and 3 make point 1. An
// unpaired last one adds no point.
void CEnvelopeEdit_tollan::pitchFilterInitGraph() {
    GraphPoint point(QString(), QString(), 0, 0);
    for (int i = 0; i < notifiers.size(); ++i) {
        if (i % 2 == 0) {
            point.xProxy = notifiers.at(i);
        } else {
            point.yProxy = notifiers.at(i);
            AddPoint(point);
            point = GraphPoint(QString(), QString(), 0, 0);
        }
    }
    connectMemAPI();
}

// The list opens with a level, then alternates time and level. With nine notifiers, 0 is the level
// of point 0, 1 and 2 make point 1, 5 and 6 make point 3, and 7 alone is the time of point 4. The
// last, 8, becomes point 5 only in the hold layout.
void CEnvelopeEdit_tollan::amplitudeInitGraph() {
    const int count = static_cast<int>(notifiers.size());
    GraphPoint point(QString(), QString(), 0, 0);
    for (int i = 0; i < count - 1; ++i) {
        if (i % 2 == 0) {
            point.yProxy = notifiers.at(i);
            AddPoint(point);
        } else {
            point.xProxy = notifiers.at(i);
            if (i == count - 2) {
                point.yProxy = nullptr;
                AddPoint(point);
            }
        }
    }
    if (m_envelopeType == kAmplitudeHold && count > 0) {
        GraphPoint sustain(QString(), QString(), 0, 0);
        sustain.xProxy = notifiers.at(count - 1);
        AddPoint(sustain);
    }
    connectMemAPI();
}

void CEnvelopeEdit_tollan::drumAmplitudeInitGraph() {
    // Position 5 is the highest one read, so a shorter list leaves the graph without points.
    if (notifiers.size() <= 5) return;
    GraphPoint attack(QString(), QString(), 0, 0);
    attack.xProxy = notifiers.at(1);
    AddPoint(attack);
    GraphPoint decay1(QString(), QString(), 0, 0);
    decay1.xProxy = notifiers.at(3);
    decay1.yProxy = notifiers.at(4);
    AddPoint(decay1);
    GraphPoint decay2(QString(), QString(), 0, 0);
    decay2.xProxy = notifiers.at(5);
    AddPoint(decay2);
    connectMemAPI();
}

void CEnvelopeEdit_tollan::UpdatePoints(PointList& list) {
    const bool pitchFilter = m_envelopeType == kPitch || m_envelopeType == kFilter;
    const int span = pitchFilter ? kPitchFilterSpan : kAmplitudeSpan;
    const int h = graphHeight() - 4;
    int offset = 2;
    for (size_t i = 0; i < list.size(); ++i) {
        GraphPoint& point = list[i];
        // Times add up: each point starts from the previous point's pixel, the first from the left
        // margin of 2.
        point.px = xValueToPixel(point, 0, span) + offset;
        // Equal limits would divide by zero. Otherwise the minimum lands on h and the maximum on
        // 2: with h 100 and a range of 0 to 127, 64 gives 100 - 49 = 51. The product is 64-bit so
        // that a wide range can't overflow it.
        if (point.yMin == point.yMax)
            point.py = h;
        else
            point.py = h + static_cast<SINT32>(qint64(point.yValue - point.yMin) * (2 - h) /
                                               (qint64(point.yMax) - point.yMin));
        // The first and last drum points have no level notifier, so their heights are fixed at top
        // and bottom.
        if (m_envelopeType == kDrumAmplitude) {
            if (i == 0)
                point.py = 2;
            else if (i == 2)
                point.py = h;
        }
        if (isAmplitudeLayout() && i == 0) point.px = 2;
        offset = point.px + (i == 3 ? kSustainLength : 0);
        // Points 4 and 5 both measure their time from the end of the sustain segment, so point 5
        // does not add to point 4.
        if (m_envelopeType == kAmplitudeHold && i == 4) {
            point.py = h;
            offset = list[3].px + kSustainLength;
        }
    }
}

void CEnvelopeEdit_tollan::DrawLines(QPainter& painter, PointList& list) {
    if (list.empty()) return;
    const int h = graphHeight() - 4;
    QPoint previous(2, h);
    size_t start = 0;
    if (isAmplitudeLayout()) {
        start = 1;
        previous = QPoint(list[0].px, list[0].py);
    } else if (m_envelopeType == kPitch || m_envelopeType == kFilter) {
        previous = QPoint(2, list[0].py);
    } else if (m_envelopeType != kDrumAmplitude) {
        return;
    }

    // Drawn before the lines so that they stay on top. The corners are the sustain's end and the
    // two release points, which needs six points.
    if (m_envelopeType == kAmplitudeHold && list.size() > 5) {
        QColor fill = isEditable() ? getLineColor() : QColor(128, 128, 128);
        if (isEditable()) fill.setAlpha(m_alpha);
        const QPolygon triangle({QPoint(list[3].px + kSustainLength, list[3].py),
                                 QPoint(list[4].px, list[4].py), QPoint(list[5].px, list[5].py)});
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPolygon(triangle);
        painter.restore();
    }

    const GraphPoint& last = list.back();
    // A last drum time at its maximum means no final fall: that segment is skipped and the level
    // before it runs on to the right edge.
    const bool drumHeld = m_envelopeType == kDrumAmplitude && last.xValue == last.xMax;
    for (size_t i = start; i < list.size(); ++i) {
        if (m_envelopeType == kDrumAmplitude && i == 2 && drumHeld) break;
        const QPoint here(list[i].px, list[i].py);
        painter.drawLine(previous, here);
        previous = here;
        if (i == 3) {
            const QPoint end = previous + QPoint(kSustainLength, 0);
            painter.drawLine(previous, end);
            previous = end;
        }
        // Returns to the sustain's end so that the line to point 5 fans out from there instead of
        // continuing from point 4.
        if (m_envelopeType == kAmplitudeHold && i == 4 && list.size() > 3)
            previous = QPoint(list[3].px + kSustainLength, list[3].py);
    }

    if (m_envelopeType == kPitch || m_envelopeType == kFilter) {
        painter.drawLine(QPoint(last.px, last.py), QPoint(width(), last.py));
    } else if (drumHeld && list.size() >= 2) {
        const GraphPoint& before = list[list.size() - 2];
        painter.drawLine(QPoint(before.px, before.py), QPoint(width(), before.py));
    }
}

QList<IMemAPI::TSingleAddress*> CEnvelopeEdit_tollan::getAddressList() {
    QList<IMemAPI::TSingleAddress*> result;
    if (!memAPI || namedAddress().isEmpty() || !memAPIReady()) return result;
    // The hovered point wins over the dragged one; with neither, the list stays empty.
    const int index = hoverIndex >= 0 ? hoverIndex : dragIndex;
    if (index < 0 || index >= static_cast<int>(points.size())) return result;
    auto add = [&](int position) {
        if (CSimpleNotifier_tollan* notifier = notifierAt(position)) result.append(notifier);
    };
    switch (m_envelopeType) {
    case kPitch:
    case kFilter:
        add(2 * index);
        add(2 * index + 1);
        break;
    case kAmplitude:
    case kAmplitudeHold:
        // Inverse of amplitudeInitGraph: point 2 gives positions 3 and 4, point 4 gives 7 and
        // point 5 gives 8.
        if (index == 0) {
            add(0);
        } else if (index <= 3) {
            add(2 * index - 1);
            add(2 * index);
        } else {
            add(index + 3);
        }
        break;
    case kDrumAmplitude:
        if (index == 0) {
            add(1);
        } else if (index == 1) {
            add(3);
            add(4);
        } else {
            add(5);
        }
        break;
    }
    return result;
}
