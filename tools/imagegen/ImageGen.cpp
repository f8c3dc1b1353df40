// Draws the images of one add-on from its manifest (read by its one reader,
// tools/manifest/ImageManifest.h): plain, legible artwork in the size and frame
// layout each image is used with, and a resource list for rcc. With --marks
// (builds with tests) frame f of column c carries the mark (f, c, 165) in its
// top-left pixel, so tests can tell which cell a widget drew; the pictures a
// user's build ships carry no such pixel.
//   tollan_imagegen [--marks] [--depfile <file>] <manifest.json> <output folder> <resource list .qrc>
//                   [<layout.json> <captions.json>]...
// Each pair of a form's layout and caption table draws the form's captions into
// the pictures behind its controls, and into the pictures of its states
// (tools/captions/CaptionTable.h). A file whose bytes would stay the same is
// left untouched, so the build redoes only what a change reaches; the depfile
// names every file read, the resource list every picture written.
//   tollan_imagegen --draft <layout.json> <captions.json> prints the table with drafts for uncaptioned controls.
#include "CaptionDraw.h"
#include "ImageGen.h"
#include "tools/common/ToolFiles.h"
#include "tools/manifest/ImageLabels.h"
#include "tools/manifest/ImageManifest.h"
#include "widgets/KnobArc.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kImageGenMarkBlue = 165;

void imageGenFail(const QString& text)
{
    std::fprintf(stderr, "tollan_imagegen: %s\n", qPrintable(text));
}

bool imageGenIsBlack(int note)
{
    const int k = note % 12;
    return k == 1 || k == 3 || k == 6 || k == 8 || k == 10;
}

// White keys below the note within its octave.
int imageGenWhitesBefore(int note)
{
    static const int kWhites[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    return kWhites[note % 12];
}

// The keys the keyboard widget draws over this background, in the same places:
// white keys side by side, each black key straddling the gap after its white key.
void imageGenKeys(QPainter& painter, const ImageManifestEntry& entry)
{
    const int ww = entry.whiteKey.width();
    const int wh = entry.whiteKey.height();
    const int bw = entry.blackKey.width();
    const int bh = entry.blackKey.height();
    const int firstWhite = imageGenWhitesBefore(entry.keyLow);
    auto baseOf = [&](int note) {
        return entry.keysAt.x() + (note / 12 - entry.keyLow / 12) * entry.octaveWidth - ww * firstWhite;
    };
    painter.setPen(QColor(40, 40, 40));
    for (int note = entry.keyLow; note <= entry.keyHigh; ++note) {
        if (imageGenIsBlack(note))
            continue;
        painter.setBrush(QColor(236, 236, 232));
        painter.drawRect(QRect(baseOf(note) + imageGenWhitesBefore(note) * ww, entry.keysAt.y(), ww - 1, wh - 1));
    }
    for (int note = entry.keyLow; note <= entry.keyHigh; ++note) {
        if (!imageGenIsBlack(note))
            continue;
        painter.setBrush(QColor(24, 24, 24));
        const int x = baseOf(note) + (imageGenWhitesBefore(note) + 1) * ww - bw / 2;
        painter.drawRect(QRect(x, entry.keysAt.y(), bw - 1, bh - 1));
    }
}

// A knob turned to frame f of its strip: frame f stands at f / (frames - 1) of
// the sweep, as a dial shows its value. A ring holds the value's arc from the
// start (or from the top for a bipolar knob), the face a pointer at the angle.
void imageGenKnob(QPainter& painter, const ImageManifestEntry& entry, const QRect& cell, int frame)
{
    using namespace NS_Widgets_tollan;
    const QRect area = entry.knobArea.isNull() ? cell : entry.knobArea.translated(cell.topLeft());
    const KnobRing ring = knobRing(QRectF(area));
    const QPointF centre = ring.centre;
    const double radius = ring.radius;
    const double angle = knobFrameAngle(frame, entry.frames);
    const double face = radius - ring.width - 0.5;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(24, 26, 30));
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(70, 76, 86), ring.width, Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(ring.track, knobQtAngle(-kKnobSweep), -int(std::lround(2 * kKnobSweep * 16)));
    if (entry.arc != QLatin1String("none"))
        drawKnobArc(painter, ring, entry.arc == QLatin1String("centre") ? 0.0 : -kKnobSweep, angle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(entry.colour);
    painter.drawEllipse(centre, face, face);
    // Dark on a light face, light on a dark one.
    const QColor pointer = entry.colour.lightnessF() > 0.45 ? QColor(16, 16, 18) : QColor(246, 246, 240);
    const double radians = angle * M_PI / 180.0;
    const QPointF direction(std::sin(radians), -std::cos(radians));
    const double tip = std::min(face - 0.5, radius * 0.62);
    painter.setPen(QPen(pointer, std::max(1.5, radius * 0.16), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + direction * (radius * 0.12), centre + direction * tip);
}

// A needle meter's frame: a light face with a scale of ticks along an arc,
// the labels written evenly over the scale from its left end, and the needle
// at the frame's share of the scale (frame 0 at the left end).
void imageGenMeter(QPainter& painter, const ImageManifestEntry& entry, const QRect& cell, int frame)
{
    constexpr double kSweep = 42.0; // degrees each side of upright
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(20, 20, 20));
    painter.setBrush(QColor(236, 232, 216));
    painter.drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // The pivot lies below the face, so the scale is a shallow arc.
    const QPointF pivot(cell.left() + cell.width() / 2.0, cell.bottom() + cell.height() * 0.45);
    const double outer = pivot.y() - cell.top() - cell.height() * 0.42;
    const auto at = [&](double degrees, double radius) {
        const double radians = degrees * M_PI / 180.0;
        return pivot + QPointF(std::sin(radians), -std::cos(radians)) * radius;
    };
    const QColor ink(24, 24, 24);
    constexpr int kTicks = 10;
    for (int tick = 0; tick <= kTicks; ++tick) {
        const double degrees = -kSweep + 2 * kSweep * tick / kTicks;
        const double inner = outer - (tick % 5 == 0 ? 6.0 : 3.5);
        painter.setPen(QPen(ink, tick % 5 == 0 ? 1.4 : 1.0));
        painter.drawLine(at(degrees, inner), at(degrees, outer));
    }
    // The numbers just above the scale's ticks, each centred on its own.
    for (const ImageLabel& label : imageLabels(entry, cell, frame, 0))
        imageLabelDraw(painter, label);
    // The needle, in the meter's colour, edged dark so it reads on the face.
    const int frames = std::max(2, entry.frames);
    const double degrees = -kSweep + 2 * kSweep * frame / (frames - 1);
    const QPointF from = at(degrees, pivot.y() - cell.bottom() + 1);
    const QPointF to = at(degrees, outer - 1);
    painter.setPen(QPen(QColor(20, 20, 20), 3.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
    painter.setPen(QPen(entry.colour, 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
}

// One cell: frame f of column c.
void imageGenCell(QPainter& painter, const ImageManifestEntry& entry, const QRect& cell, int frame, int column)
{
    // The words of the cell, where the manual reads them too.
    const QList<ImageLabel> labels = imageLabels(entry, cell, frame, column);
    const auto write = [&](int tab) {
        for (const ImageLabel& label : labels)
            if (label.tab == tab)
                imageLabelDraw(painter, label);
    };
    if (entry.style == QLatin1String("knob")) {
        imageGenKnob(painter, entry, cell, frame);
    } else if (entry.style == QLatin1String("lamp")) {
        // A round lamp, lit in the frames the manifest names; without them every
        // frame but the first of several is lit.
        const bool lit = entry.litFrames.isEmpty() ? frame > 0 || entry.frames == 1 : entry.litFrames.contains(frame);
        const QColor lamp = lit ? entry.colour : entry.colour.darker(250);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(20, 20, 20));
        painter.setBrush(lamp);
        painter.drawEllipse(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5));
    } else if (entry.style == QLatin1String("meter")) {
        imageGenMeter(painter, entry, cell, frame);
    } else if (entry.style == QLatin1String("text")) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(240, 244, 248), 2));
        painter.setBrush(entry.colour);
        painter.drawRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), 6, 6);
        write(-1);
    } else if (entry.style == QLatin1String("strip")) {
        // A frame over something the widget paints below: only the outline and
        // a label at the right end are drawn, the inside stays transparent.
        painter.setPen(entry.colour);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        write(-1);
    } else if (entry.style == QLatin1String("level")) {
        // A level fader's frame: the groove, filled up to the frame's share of
        // the range, and a 9-pixel knob at the fill's end.
        const int frames = entry.frames;
        const QRect groove = cell.adjusted(1, cell.height() / 2 - 2, -1, -(cell.height() - cell.height() / 2 - 3));
        painter.fillRect(groove, QColor(16, 18, 22));
        const int travel = cell.width() - 9;
        const int at = frames > 1 ? travel * frame / (frames - 1) : 0;
        painter.fillRect(QRect(groove.left(), groove.top(), at, groove.height()), entry.colour);
        const QRect knob(cell.left() + at, cell.top() + (cell.height() - 9) / 2, 9, 9);
        painter.fillRect(knob, QColor(220, 224, 230));
        painter.setPen(QColor(60, 64, 70));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(knob.adjusted(0, 0, -1, -1));
    } else if (entry.style == QLatin1String("switch")) {
        // Frames of a button: dark when off, the colour when lit.
        const bool on = imageLabelLit(entry, frame, column);
        painter.fillRect(cell, on ? entry.colour : entry.offColour);
        painter.setPen(QColor(16, 16, 16));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        write(-1);
    } else {
        // A panel background.
        painter.fillRect(cell, entry.colour);
        painter.setPen(entry.colour.darker(160));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        write(-1);
        for (int t = 0; t < entry.tabs.size(); ++t) {
            const ImageManifestTab& tab = entry.tabs.at(t);
            const QRect area = tab.area.translated(cell.topLeft()).intersected(cell);
            painter.fillRect(area, tab.lit ? entry.tabColour : entry.offColour);
            painter.setPen(QColor(16, 16, 16));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(area.adjusted(0, 0, -1, -1));
            write(t);
        }
        if (entry.keyHigh >= entry.keyLow)
            imageGenKeys(painter, entry);
    }
}

QImage imageGenDraw(const ImageManifestEntry& entry, bool marks)
{
    QImage image(entry.width, entry.height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const int cellWidth = entry.width / entry.categories;
    const int cellHeight = entry.height / entry.frames;
    {
        QPainter painter(&image);
        for (int column = 0; column < entry.categories; ++column) {
            for (int frame = 0; frame < entry.frames; ++frame)
                imageGenCell(painter, entry, QRect(column * cellWidth, frame * cellHeight, cellWidth, cellHeight),
                             frame, column);
        }
    }
    for (int column = 0; marks && column < entry.categories; ++column) {
        for (int frame = 0; frame < entry.frames; ++frame)
            image.setPixel(column * cellWidth, frame * cellHeight, qRgba(frame, column, kImageGenMarkBlue, 255));
    }
    return image;
}

// True when every pixel is fully opaque.
bool imageGenOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) != 255; }))
            return false;
    }
    return true;
}

// An opaque picture is stored without alpha: it then loads straight into the
// opaque pixmap format, without an alpha scan and a conversion at every start.
QImage imageGenStored(const QImage& drawn)
{
    return imageGenOpaque(drawn) ? drawn.convertToFormat(QImage::Format_RGB32) : drawn;
}

bool imageGenWrite(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!tollan_tools::writeChanged(path, bytes, error)) {
        imageGenFail(error);
        return false;
    }
    return true;
}

QByteArray imageGenPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imageGenStored(image).save(&buffer, "PNG");
    return bytes;
}

bool imageGenReadManifest(const QString& path, QList<ImageManifestEntry>& entries, QSet<QString>& paths)
{
    ImageManifest manifest;
    QString error;
    if (!imageManifestRead(path, manifest, error)) {
        imageGenFail(error);
        return false;
    }
    entries = manifest.images;
    paths = manifest.paths();
    return true;
}

// The captions of every form given, and the pictures of their states: a
// state's picture -> the manifest's picture it is drawn from.
struct ImageGenCaptions {
    QList<CaptionPlaced> placed;
    QMultiHash<QString, QString> states;
    QStringList inputs;
};

bool imageGenReadCaptions(const QStringList& pairs, const QSet<QString>& manifest, ImageGenCaptions& captions)
{
    for (int at = 0; at + 1 < pairs.size(); at += 2) {
        CaptionPage page;
        QString error;
        if (!captionRead(pairs.at(at), pairs.at(at + 1), page, error, &manifest)) {
            imageGenFail(error);
            return false;
        }
        captions.placed += captionPlace(page);
        captions.inputs += page.inputs;
        const QHash<QString, QString> derived = captionDerivedPictures(page);
        for (auto it = derived.begin(); it != derived.end(); ++it) {
            if (manifest.contains(it.key())) {
                imageGenFail(QStringLiteral("%1: the state picture %2 is a picture of the manifest").arg(page.table, it.key()));
                return false;
            }
            if (!captions.states.contains(it.value(), it.key()))
                captions.states.insert(it.value(), it.key());
        }
    }
    return true;
}

} // namespace

int imageGenMain(int argc, char** argv)
{
    QStringList arguments = tollan_tools::arguments(argc, argv);
    if (arguments.size() == 3 && arguments.first() == QLatin1String("--draft"))
        return captionPrintDraft(arguments.at(1), arguments.at(2)) ? 0 : 1;
    const bool marks = !arguments.isEmpty() && arguments.first() == QLatin1String("--marks");
    if (marks)
        arguments.removeFirst();
    QString depfile;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--depfile")) {
        depfile = arguments.at(1);
        arguments.remove(0, 2);
    }
    if (arguments.size() < 3 || arguments.size() % 2 != 1) {
        imageGenFail(QStringLiteral("usage: tollan_imagegen [--marks] [--depfile <file>] <manifest.json> <output folder> "
                                    "<resource list> [<layout.json> <captions.json>]..."));
        return 2;
    }
    QList<ImageManifestEntry> entries;
    QSet<QString> paths;
    ImageGenCaptions captions;
    if (!imageGenReadManifest(arguments.at(0), entries, paths)
        || !imageGenReadCaptions(arguments.mid(3), paths, captions))
        return 1;
    const QDir out(arguments.at(1));
    QByteArray qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/img\">\n";
    for (const ImageManifestEntry& entry : std::as_const(entries)) {
        // The picture, then those of its states: the same drawing with their captions.
        const QImage drawn = imageGenDraw(entry, marks);
        QStringList pictures = captions.states.values(entry.path);
        std::sort(pictures.begin(), pictures.end());
        pictures.prepend(entry.path);
        for (const QString& path : std::as_const(pictures)) {
            QImage image = drawn.copy();
            captionDraw(image, path, captions.placed);
            if (!imageGenWrite(out.filePath(path), imageGenPng(image)))
                return 1;
            qrc += "  <file alias=\"" + path.toUtf8() + "\">" + path.toUtf8() + "</file>\n";
        }
    }
    qrc += "</qresource>\n</RCC>\n";
    if (!imageGenWrite(arguments.at(2), qrc))
        return 1;
    return depfile.isEmpty() || imageGenWrite(depfile, tollan_tools::depfile(arguments.at(2), QStringList{arguments.at(0)} + captions.inputs))
               ? 0
               : 1;
}
