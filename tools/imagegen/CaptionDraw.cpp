/*
 * Paints placed captions into a picture and, on a separate path, works out a first caption table
 * and prints it. Painting takes captions that already have a box, moves each box into the
 * picture's own coordinates and picks the ink from the pixel behind it. Drafting reads the page,
 * reserves the boxes of existing captions, groups the remaining controls, derives a text from each
 * group's address and tries sizes and places until one fits. Every drafted box joins the reserved
 * list before the next group is tried, so the order of groups affects the result.
 */
#include "CaptionDraw.h"

#include "framework/utilities/tests/ContrastRatio.h"

#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdio>

// The title colour applies only on a dark ground; on a light one titles and plain captions share
// the same dark ink.
QColor captionInk(const QColor& background, bool title)
{
    if (tollan_test::relativeLuminance(background) > 0.18)
        return QColor(16, 18, 22);
    return title ? QColor(255, 196, 120) : QColor(232, 234, 238);
}

void captionDraw(QImage& image, const QString& picture, const QList<CaptionPlaced>& placed)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const CaptionPlaced& caption : placed) {
        if (caption.picture != picture)
            continue;
        // Boxes share the page's coordinates with pictureArea, while the painter starts at the
        // picture's corner: a box at (110, 45) over an area at (100, 40) is drawn at (10, 5).
        const QRect box = caption.box.translated(-caption.pictureArea.topLeft());
        // The ink follows what lies behind the box's middle.
        const QPoint middle = box.center();
        // A middle outside the image has no pixel to read; black stands in, which leads to light
        // ink.
        const QColor behind = image.rect().contains(middle) ? image.pixelColor(middle) : QColor(Qt::black);
        painter.setFont(caption.font);
        painter.setPen(captionInk(behind, caption.font.bold()));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption.text);
    }
}

QString captionDraft(const QString& parameterName)
{
    QString name = parameterName.section(QLatin1Char('/'), -1);
    // The k goes only before a capital, so a name like "key" stays whole.
    if (name.size() > 1 && name.at(0) == QLatin1Char('k') && name.at(1).isUpper())
        name.remove(0, 1);
    // Words of the camel-case name, digits apart.
    static const QRegularExpression wordPattern(QStringLiteral("[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+"));
    // A run of capitals gives its last letter to a following lower-case word: "LFOSpeed2" becomes
    // LFO, Speed, 2. Characters outside letters and digits, such as underscores, are dropped.
    QStringList words;
    for (auto it = wordPattern.globalMatch(name); it.hasNext();)
        words << it.next().captured();
    // A page's group title already says these.
    static const QStringList kGroupWords = {QStringLiteral("Lfo"), QStringLiteral("Arp"), QStringLiteral("Common"),
                                            QStringLiteral("Element"), QStringLiteral("Part"), QStringLiteral("Voice"),
                                            QStringLiteral("Peg"), QStringLiteral("Feg"), QStringLiteral("Aeg")};
    // The last word always stays, so "kLfo" still yields a text.
    while (words.size() > 1 && kGroupWords.contains(words.first()))
        words.removeFirst();
    // "ControllerSet1Destination" loses three words and leaves "Destination"; "ControllerSet1" has
    // only three, so it loses two and keeps "1" rather than becoming empty.
    if (words.size() > 2 && words.at(0) == QLatin1String("Controller") && words.at(1) == QLatin1String("Set"))
        words = words.mid(words.size() > 3 && words.at(2).at(0).isDigit() ? 3 : 2);
    if (words.size() > 1 && words.last() == QLatin1String("Time"))
        words.removeLast();
    static const QHash<QString, QString> kShort = {
        {QStringLiteral("Lfo"), QStringLiteral("LFO")},          {QStringLiteral("Eg"), QStringLiteral("EG")},
        {QStringLiteral("Eq"), QStringLiteral("EQ")},            {QStringLiteral("Peg"), QStringLiteral("PEG")},
        {QStringLiteral("Feg"), QStringLiteral("FEG")},          {QStringLiteral("Aeg"), QStringLiteral("AEG")},
        {QStringLiteral("Midi"), QStringLiteral("MIDI")},        {QStringLiteral("Velocity"), QStringLiteral("Vel")},
        {QStringLiteral("Frequency"), QStringLiteral("Freq")},   {QStringLiteral("Sensitivity"), QStringLiteral("Sens")},
        {QStringLiteral("Resonance"), QStringLiteral("Reso")},   {QStringLiteral("Portamento"), QStringLiteral("Porta")},
        {QStringLiteral("Destination"), QStringLiteral("Dest")}, {QStringLiteral("Controller"), QStringLiteral("Ctrl")},
        {QStringLiteral("Number"), QStringLiteral("No.")},       {QStringLiteral("Switch"), QStringLiteral("Sw")},
        {QStringLiteral("Coarse"), QStringLiteral("Coarse")},    {QStringLiteral("Release"), QStringLiteral("Rel")},
        {QStringLiteral("Attack"), QStringLiteral("Atk")},       {QStringLiteral("Decay"), QStringLiteral("Dcy")},
        {QStringLiteral("Sustain"), QStringLiteral("Sus")},      {QStringLiteral("Initial"), QStringLiteral("Init")},
        {QStringLiteral("Level"), QStringLiteral("Lvl")},        {QStringLiteral("Reverb"), QStringLiteral("Rev")},
    };
    // Long names lose words' length first: short words stay as they are.
    const bool tight = words.join(QLatin1Char(' ')).size() > 10;
    // Tightness was measured before any replacement, so one shortened word does not spare the
    // next: "Attack Level" has 12 characters and becomes "Atk Lvl", while "Eq Level" has 8 and
    // changes only to "EQ Level".
    for (QString& word : words) {
        const auto found = kShort.constFind(word);
        if (found == kShort.constEnd())
            continue;
        const bool always = found->toUpper() == *found; // an abbreviation is spelled as one
        if (always || tight)
            word = *found;
    }
    return words.join(QLatin1Char(' '));
}

namespace {

// Groups of rows with one address that lie close together (a knob and its
// value text, a row of radio buttons): one caption each.
QList<QList<int>> captionClusters(const CaptionPage& page, const QList<int>& bound)
{
    // Clusters grow row by row, so distant rows may share one through the rows between them. The
    // earliest row in bound stays first in its cluster, and the draft takes its text from that
    // row.
    QList<QList<int>> clusters;
    for (int row : bound) {
        const CaptionRow& r = page.rows.at(row);
        QList<int> joined;
        for (int c = 0; c < clusters.size(); ++c) {
            for (int other : clusters.at(c)) {
                const CaptionRow& o = page.rows.at(other);
                // Rows are near when fewer than 12 empty pixels separate them in both directions.
                if (o.address == r.address && o.rect.adjusted(-12, -12, 12, 12).intersects(r.rect)) {
                    joined << c;
                    // One near row is enough. Listing a cluster twice would make the merge below
                    // remove a wrong one.
                    break;
                }
            }
        }
        if (joined.isEmpty()) {
            clusters.append(QList<int>{row});
            continue;
        }
        clusters[joined.first()].append(row);
        // The row may bridge several clusters. Merging from the highest index down keeps the
        // remaining indices valid: for 0, 2, 3 it takes out 3, then 2, both into 0.
        for (int k = int(joined.size()) - 1; k >= 1; --k)
            clusters[joined.first()] += clusters.takeAt(joined.at(k));
    }
    return clusters;
}

// Size 9, false flags, empty strings and zero offsets are left out, so a missing key stands for
// that value.
QJsonObject captionSpecJson(const CaptionSpec& spec)
{
    QJsonObject o{{QStringLiteral("controls"), QJsonArray::fromStringList(spec.controls)},
                  {QStringLiteral("text"), spec.text},
                  {QStringLiteral("place"), spec.place}};
    if (!spec.unit.isEmpty())
        o.insert(QStringLiteral("unit"), spec.unit);
    if (spec.size != 9)
        o.insert(QStringLiteral("size"), spec.size);
    if (spec.condensed)
        o.insert(QStringLiteral("condensed"), true);
    if (spec.onPage)
        o.insert(QStringLiteral("onPage"), true);
    if (spec.labelled)
        o.insert(QStringLiteral("labelled"), true);
    if (!spec.shownWith.isEmpty())
        o.insert(QStringLiteral("shownWith"), spec.shownWith);
    if (spec.dx)
        o.insert(QStringLiteral("dx"), spec.dx);
    if (spec.dy)
        o.insert(QStringLiteral("dy"), spec.dy);
    return o;
}

} // namespace

bool captionFits(const CaptionPage& page, const QRect& box, const QString& control, const QList<QRect>& taken)
{
    // The box must leave the outermost pixel of the picture area free.
    const QRect inside = captionPictureArea(page, control).adjusted(1, 1, -1, -1);
    if (!inside.contains(box))
        return false;
    for (int row : captionObstacles(page)) {
        // A caption may touch a control but not overlap it, whereas captions need at least one
        // empty pixel between them.
        if (page.rows.at(row).rect.intersects(box))
            return false;
    }
    for (const QRect& other : taken) {
        if (other.adjusted(-1, -1, 1, 1).intersects(box))
            return false;
    }
    return true;
}

// Returns false only when the page cannot be read; a caption without room is reported and still
// printed. The table goes to stdout and messages to stderr, so redirected output stays pure JSON.
bool captionPrintDraft(const QString& layoutPath, const QString& captionsPath)
{
    CaptionPage page;
    QString error;
    if (!captionRead(layoutPath, captionsPath, page, error)) {
        std::fprintf(stderr, "tollan_imagegen: %s\n", qPrintable(error));
        return false;
    }
    QList<QRect> taken;
    QSet<int> covered;
    for (const CaptionSpec& spec : page.captions) {
        taken << captionBox(page, spec);
        for (const QString& control : spec.controls)
            covered.insert(page.rowByName.value(control));
    }
    // Rows without an address offer no name to draft from, but captionFits still treats them as
    // obstacles.
    QList<int> bound;
    for (int row : captionObstacles(page)) {
        if (!page.rows.at(row).address.isEmpty())
            bound << row;
    }
    // Existing captions come first and keep their order; drafts follow them.
    QList<CaptionSpec> drafts = page.captions;
    for (const QList<int>& cluster : captionClusters(page, bound)) {
        // One captioned row counts for its whole cluster.
        if (std::any_of(cluster.begin(), cluster.end(), [&](int row) { return covered.contains(row); }))
            continue;
        CaptionSpec spec;
        for (int row : cluster)
            spec.controls << page.rows.at(row).name;
        spec.text = captionDraft(page.rows.at(cluster.first()).address);
        bool found = false;
        // The first fit wins, over at most 24 trials. Place varies fastest and size slowest, so
        // condensed text at 9 is preferred to normal text at 8.
        for (int size : {9, 8, 7}) {
            for (bool condensed : {false, true}) {
                for (const char* place : {"above", "left", "below", "right"}) {
                    spec.size = size;
                    spec.condensed = condensed;
                    spec.place = QString::fromLatin1(place);
                    if (captionFits(page, captionBox(page, spec), spec.controls.first(), taken)) {
                        found = true;
                        break;
                    }
                }
                // The inner break leaves only the loop over places; found carries it outwards
                // before spec is overwritten by another trial.
                if (found)
                    break;
            }
            if (found)
                break;
        }
        if (!found) {
            spec.size = 7;
            spec.condensed = true;
            // The failed search ended on "right"; the fallback goes above the control instead.
            spec.place = QStringLiteral("above");
            std::fprintf(stderr, "no room for %s (%s)\n", qPrintable(spec.controls.first()), qPrintable(spec.text));
        }
        // Even a caption without room reserves its box, so later drafts keep clear of it.
        taken << captionBox(page, spec);
        drafts << spec;
    }
    // The file is read again as plain JSON to carry over its other keys. If it cannot be opened,
    // only the captions are printed.
    QJsonObject table;
    QFile file(captionsPath);
    if (file.open(QIODevice::ReadOnly))
        table = QJsonDocument::fromJson(file.readAll()).object();
    QByteArray out = "{\n";
    for (auto it = table.begin(); it != table.end(); ++it) {
        // The value is wrapped in an array because a JSON document holds only an array or object
        // at its top here; the brackets are then cut off, so 5 passes through as [5] and comes out
        // as 5.
        if (it.key() != QLatin1String("captions"))
            out += "  \"" + it.key().toUtf8() + "\": "
                   + QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ",\n";
    }
    // Captions come last, which lets every key before them end in a comma.
    out += "  \"captions\": [\n";
    QStringList lines;
    for (const CaptionSpec& spec : drafts)
        lines << QStringLiteral("    ")
                     + QString::fromUtf8(QJsonDocument(captionSpecJson(spec)).toJson(QJsonDocument::Compact));
    out += lines.join(QStringLiteral(",\n")).toUtf8() + "\n  ]\n}\n";
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return true;
}
