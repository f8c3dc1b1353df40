#include "ImageLabels.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {

QString imageLabelOfFrame(const ImageManifestEntry& entry, int frame)
{
    if (entry.labels.isEmpty())
        return {};
    return entry.labels.at(qMin(frame, int(entry.labels.size()) - 1));
}

// A needle meter's scale: the numbers' boxes, evenly over the arc above its ticks.
constexpr double kMeterSweep = 42.0; // degrees each side of upright

} // namespace

// The largest legible font for labels that fit their cell, a clear row
// between their letters and the cell's frame: bold before regular, the normal
// width before the condensed one, from three quarters of the cell's height
// down to 7 pixels. Smaller, the digits 2 and 3 of these fonts can no longer
// be told apart. The frames of one strip are written in one font, so "20" is
// as bold as "4".
QFont imageLabelFont(const QRect& cell, const QStringList& texts)
{
    constexpr int kSmallestLabelPixels = 7;
    const int largest = qBound(kSmallestLabelPixels, cell.height() * 3 / 4, 20);
    const int room = cell.width() - 4; // inside the border, a pixel clear of it
    // A clear row above and below the letters where a legible size allows it;
    // where none does (a tail below the baseline, as Q's), legibility first.
    // Digits that tell a label from its neighbours ("QUICK 2", "QUICK 3") need a
    // pixel more than letters to stay apart.
    const bool digits = std::any_of(texts.cbegin(), texts.cend(), [](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    });
    for (const bool clearRows : {true, false}) {
        const int smallest = clearRows && digits ? kSmallestLabelPixels + 1 : kSmallestLabelPixels;
        for (int pixels = largest; pixels >= smallest; --pixels) {
            for (const char* family : {"DejaVu Sans", "DejaVu Sans Condensed"}) {
                for (bool bold : {true, false}) {
                    QFont font(QString::fromLatin1(family));
                    font.setPixelSize(pixels);
                    font.setBold(bold);
                    const QFontMetrics metrics(font);
                    const bool fits = std::all_of(texts.cbegin(), texts.cend(), [&](const QString& text) {
                        return metrics.horizontalAdvance(text) <= room &&
                               (!clearRows || metrics.tightBoundingRect(text).height() + 4 <= cell.height());
                    });
                    if (fits)
                        return font;
                }
            }
        }
    }
    QFont smallest(QStringLiteral("DejaVu Sans Condensed"));
    smallest.setPixelSize(kSmallestLabelPixels);
    return smallest;
}

ImageLabel imageLabelIn(const QRect& cell, const QString& text, const QColor& colour, const QFont& font)
{
    ImageLabel label{text, font, colour, cell, Qt::AlignCenter};
    // Centring the line puts capitals high in it; in a low cell they would
    // touch the frame drawn round it and read as cut: there the letters
    // themselves are centred, a clear row above and below them.
    const QFontMetrics metrics(font);
    if (metrics.height() + 2 >= cell.height()) {
        const QRect ink = metrics.tightBoundingRect(text);
        const int centred = cell.top() + (cell.height() - ink.height()) / 2 - ink.top();
        label.rect = QRect(cell.left(), centred - metrics.ascent(), cell.width(), metrics.height());
        label.flags = Qt::AlignHCenter | Qt::AlignTop;
    }
    return label;
}

ImageLabel imageLabelIn(const QRect& cell, const QString& text, const QColor& colour)
{
    return imageLabelIn(cell, text, colour, imageLabelFont(cell, {text}));
}

bool imageLabelLit(const ImageManifestEntry& entry, int frame, int column)
{
    return entry.litColumns.contains(column) ||
           (entry.litFrames.isEmpty() ? frame % 2 == 1 || entry.frames == 1 : entry.litFrames.contains(frame));
}

QList<ImageLabel> imageLabels(const ImageManifestEntry& entry, const QRect& cell, int frame, int column)
{
    QList<ImageLabel> labels;
    const QString label = imageLabelOfFrame(entry, frame);
    const auto add = [&](const ImageLabel& each) {
        if (!each.text.isEmpty())
            labels.append(each);
    };
    if (entry.style == QLatin1String("meter")) {
        // The numbers just above the scale's ticks, each centred on its own.
        const QPointF pivot(cell.left() + cell.width() / 2.0, cell.bottom() + cell.height() * 0.45);
        const double outer = pivot.y() - cell.top() - cell.height() * 0.42;
        for (int n = 0; n < entry.labels.size(); ++n) {
            const double degrees =
                entry.labels.size() > 1 ? -kMeterSweep + 2 * kMeterSweep * n / (entry.labels.size() - 1) : 0.0;
            const double radians = degrees * M_PI / 180.0;
            const QPointF place = pivot + QPointF(std::sin(radians), -std::cos(radians)) * (outer + 1);
            const QRect box(int(place.x()) - 9, int(place.y()) - 13, 18, 13);
            add(imageLabelIn(box.intersected(cell.adjusted(1, 1, -1, -1)), entry.labels.at(n), QColor(24, 24, 24)));
        }
    } else if (entry.style == QLatin1String("text")) {
        add(imageLabelIn(cell, label, QColor(255, 255, 255)));
    } else if (entry.style == QLatin1String("strip")) {
        // A label at the right end of the frame.
        const QRect right(cell.right() - cell.height() * 3, cell.top(), cell.height() * 3, cell.height());
        add(imageLabelIn(right, label, entry.colour));
    } else if (entry.style == QLatin1String("switch")) {
        const bool on = imageLabelLit(entry, frame, column);
        add(imageLabelIn(cell, label, on ? QColor(16, 16, 16) : QColor(200, 204, 210), imageLabelFont(cell, entry.labels)));
    } else if (entry.style == QLatin1String("panel")) {
        const QRect labelCell = entry.labelArea.isNull() ? cell : entry.labelArea.translated(cell.topLeft());
        add(imageLabelIn(labelCell, label, QColor(230, 232, 236)));
        for (int t = 0; t < entry.tabs.size(); ++t) {
            const ImageManifestTab& tab = entry.tabs.at(t);
            const QRect area = tab.area.translated(cell.topLeft()).intersected(cell);
            ImageLabel written = imageLabelIn(area, tab.label, tab.lit ? QColor(16, 16, 16) : QColor(200, 204, 210));
            written.tab = t;
            add(written);
        }
    }
    return labels;
}

void imageLabelDraw(QPainter& painter, const ImageLabel& label)
{
    if (label.text.isEmpty())
        return;
    painter.setFont(label.font);
    painter.setPen(label.colour);
    painter.drawText(label.rect, label.flags, label.text);
}
