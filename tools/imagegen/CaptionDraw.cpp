#include "CaptionDraw.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kCaptionSmallestPixels = 7;
constexpr int kCaptionGap = 2; // between a caption and its control

bool captionReadJson(const QString& path, QJsonObject& object, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        error = QStringLiteral("%1: %2 at byte %3").arg(path, parse.errorString()).arg(parse.offset);
        return false;
    }
    object = document.object();
    return true;
}

// ":/img/editor/x.png" -> "editor/x.png", the manifest's spelling.
QString captionManifestPath(const QString& resource)
{
    return resource.startsWith(QLatin1String(":/img/")) ? resource.mid(6) : resource;
}

QStringList captionPaths(const QJsonValue& value)
{
    QStringList paths;
    for (const QJsonValue& item : value.toArray())
        paths << captionManifestPath(item.toString());
    return paths;
}

// The row showing a picture: a frame, not one of the page's own backgrounds.
int captionOverFrame(const CaptionPage& page, const QString& picture)
{
    for (int i = 0; i < page.rows.size(); ++i) {
        const QStringList& pictures = page.rows.at(i).pictures;
        if (pictures.contains(picture)
            && std::none_of(pictures.begin(), pictures.end(),
                            [&](const QString& p) { return page.backgrounds.contains(p); }))
            return i;
    }
    return -1;
}

QFont captionFont(const CaptionSpec& spec)
{
    QFont font(spec.condensed ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans"));
    font.setPixelSize(spec.size);
    font.setBold(spec.place == QLatin1String("title"));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

double captionLuminance(const QColor& colour)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

} // namespace

double captionContrast(const QColor& a, const QColor& b)
{
    const double la = captionLuminance(a);
    const double lb = captionLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor captionInk(const QColor& background, bool title)
{
    if (captionLuminance(background) > 0.18)
        return QColor(16, 18, 22);
    return title ? QColor(255, 196, 120) : QColor(232, 234, 238);
}

bool captionRead(const QString& layoutPath, const QString& captionsPath, CaptionPage& page, QString& error)
{
    QJsonObject layout;
    QJsonObject table;
    if (!captionReadJson(layoutPath, layout, error) || !captionReadJson(captionsPath, table, error))
        return false;
    page = {};
    page.form = layout.value(QStringLiteral("form")).toString();
    if (table.value(QStringLiteral("form")).toString() != page.form) {
        error = QStringLiteral("%1: the table is for %2, not %3")
                    .arg(captionsPath, table.value(QStringLiteral("form")).toString(), page.form);
        return false;
    }
    const QJsonArray size = layout.value(QStringLiteral("size")).toArray();
    page.size = QSize(size.at(0).toInt(), size.at(1).toInt());
    if (layout.contains(QStringLiteral("background")))
        page.backgrounds << captionManifestPath(layout.value(QStringLiteral("background")).toString());
    for (const QString& path : captionPaths(table.value(QStringLiteral("backgrounds"))))
        if (!page.backgrounds.contains(path))
            page.backgrounds << path;
    const QJsonObject pictures = table.value(QStringLiteral("pictures")).toObject();
    const QJsonObject hidden = table.value(QStringLiteral("hiddenIn")).toObject();
    for (auto it = hidden.begin(); it != hidden.end(); ++it) {
        for (const QJsonValue& row : it.value().toArray())
            page.hiddenIn[captionManifestPath(it.key())] << row.toString();
    }
    for (const QJsonValue& value : layout.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        const QJsonArray g = o.value(QStringLiteral("geometry")).toArray();
        CaptionRow row{o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("class")).toString(),
                       o.value(QStringLiteral("parent")).toString(),
                       QRect(g.at(0).toInt(), g.at(1).toInt(), g.at(2).toInt(), g.at(3).toInt()),
                       o.value(QStringLiteral("namedAddress")).toString(), {}, {}};
        if (o.contains(QStringLiteral("picture")))
            row.pictures << captionManifestPath(o.value(QStringLiteral("picture")).toString());
        for (const QString& path : captionPaths(pictures.value(row.name)))
            if (!row.pictures.contains(path))
                row.pictures << path;
        page.rowByName.insert(row.name, int(page.rows.size()));
        page.rows.append(row);
    }
    for (const QJsonValue& value : table.value(QStringLiteral("strips")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString prefix = o.value(QStringLiteral("name")).toString();
        const QString stripPath = QFileInfo(layoutPath).dir().filePath(
            o.value(QStringLiteral("form")).toString() + QStringLiteral(".layout.json"));
        QJsonObject strip;
        if (prefix.isEmpty() || !captionReadJson(stripPath, strip, error)) {
            error = QStringLiteral("%1: strips: %2").arg(captionsPath, prefix.isEmpty() ? QStringLiteral("no name") : error);
            return false;
        }
        const QJsonArray at = o.value(QStringLiteral("at")).toArray();
        const QJsonArray step = o.value(QStringLiteral("step")).toArray();
        const QJsonArray stripSize = strip.value(QStringLiteral("size")).toArray();
        const int count = o.value(QStringLiteral("count")).toInt(1);
        for (int copy = 1; copy <= count; ++copy) {
            const QPoint origin(at.at(0).toInt() + step.at(0).toInt() * (copy - 1),
                                at.at(1).toInt() + step.at(1).toInt() * (copy - 1));
            const QString frame = prefix + QString::number(copy);
            page.rowByName.insert(frame, int(page.rows.size()));
            page.rows.append({frame, QStringLiteral("QFrame"), QStringLiteral("page"),
                              QRect(origin, QSize(stripSize.at(0).toInt(), stripSize.at(1).toInt())), {}, {}, {}});
            for (const QJsonValue& rowValue : strip.value(QStringLiteral("rows")).toArray()) {
                const QJsonObject r = rowValue.toObject();
                const QJsonArray g = r.value(QStringLiteral("geometry")).toArray();
                const QString name = r.value(QStringLiteral("name")).toString();
                const QString parent = r.value(QStringLiteral("parent")).toString();
                CaptionRow row{frame + QLatin1Char('.') + name, r.value(QStringLiteral("class")).toString(),
                               parent == QLatin1String("page") ? frame : frame + QLatin1Char('.') + parent,
                               QRect(g.at(0).toInt(), g.at(1).toInt(), g.at(2).toInt(), g.at(3).toInt()).translated(origin),
                               r.value(QStringLiteral("namedAddress")).toString(), {},
                               copy > 1 ? prefix + QStringLiteral("1.") + name : QString()};
                page.rowByName.insert(row.name, int(page.rows.size()));
                page.rows.append(row);
            }
        }
    }
    // Controls the page's code places from another form: named and kept clear of like the form's own.
    for (const QJsonValue& value : table.value(QStringLiteral("placed")).toArray()) {
        const QJsonObject o = value.toObject();
        const QJsonArray g = o.value(QStringLiteral("geometry")).toArray();
        const QString name = o.value(QStringLiteral("name")).toString();
        if (name.isEmpty() || page.rowByName.contains(name) || g.size() != 4) {
            error = QStringLiteral("%1: placed rows need a new name and a geometry (%2)").arg(captionsPath, name);
            return false;
        }
        page.rowByName.insert(name, int(page.rows.size()));
        page.rows.append({name, o.value(QStringLiteral("class")).toString(), QStringLiteral("page"),
                          QRect(g.at(0).toInt(), g.at(1).toInt(), g.at(2).toInt(), g.at(3).toInt()),
                          o.value(QStringLiteral("namedAddress")).toString(), {}});
    }
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        if (!page.rowByName.contains(it.key())) {
            error = QStringLiteral("%1: pictures name an unknown row %2").arg(captionsPath, it.key());
            return false;
        }
    }
    for (const QJsonValue& row : table.value(QStringLiteral("hidden")).toArray()) {
        if (!page.rowByName.contains(row.toString())) {
            error = QStringLiteral("%1: hidden: no row %2 in the form").arg(captionsPath, row.toString());
            return false;
        }
        page.hidden << row.toString();
    }
    // A frame's picture over part of a background, in a state of its own.
    const QJsonObject over = table.value(QStringLiteral("over")).toObject();
    for (auto it = over.begin(); it != over.end(); ++it) {
        const QString picture = captionManifestPath(it.key());
        const QString background = captionManifestPath(it.value().toString());
        const int frame = captionOverFrame(page, picture);
        if (frame < 0 || !page.backgrounds.contains(background) || page.backgrounds.contains(picture)) {
            error = QStringLiteral("%1: over: %2 is no frame's picture over the page's background %3")
                        .arg(captionsPath, it.key(), it.value().toString());
            return false;
        }
        QStringList hidden = page.hiddenIn.value(background);
        hidden.removeAll(page.rows.at(frame).name);
        for (const QString& row : page.hiddenIn.value(picture))
            if (!hidden.contains(row))
                hidden << row;
        page.hiddenIn[picture] = hidden;
        page.over.insert(picture, background);
    }
    // Switches of a background's state: a picture for each combination. A
    // switch is one option that is on or off; "oneOf" is a switch of several
    // options of which at most one is on.
    const QJsonObject states = table.value(QStringLiteral("states")).toObject();
    for (auto it = states.begin(); it != states.end(); ++it) {
        const QString base = captionManifestPath(it.key());
        QList<QList<QJsonObject>> switches;
        int combinations = 1;
        for (const QJsonValue& value : it.value().toArray()) {
            QList<QJsonObject> options;
            if (value.toObject().contains(QStringLiteral("oneOf"))) {
                for (const QJsonValue& option : value.toObject().value(QStringLiteral("oneOf")).toArray())
                    options << option.toObject();
            } else {
                options << value.toObject();
            }
            for (const QJsonObject& o : options) {
                for (const QString& row : o.value(QStringLiteral("shows")).toVariant().toStringList()
                                              + o.value(QStringLiteral("hides")).toVariant().toStringList()) {
                    if (!page.rowByName.contains(row) || o.value(QStringLiteral("name")).toString().isEmpty()) {
                        error = QStringLiteral("%1: states: a switch needs a name and rows of the form (%2)")
                                    .arg(captionsPath, row);
                        return false;
                    }
                }
            }
            switches << options;
            combinations *= int(options.size()) + 1;
        }
        const bool frame = page.over.contains(base); // a frame's picture over the page has states too
        if ((!page.backgrounds.contains(base) && !frame) || page.variantOf.contains(base) || switches.isEmpty()
            || combinations > 16) {
            error = QStringLiteral("%1: states: %2 is no background of the page, or has no or too many switches")
                        .arg(captionsPath, it.key());
            return false;
        }
        const QStringList baseHidden = page.hiddenIn.value(base);
        for (int combination = 0; combination < combinations; ++combination) {
            QStringList on;
            QStringList hidden = baseHidden;
            QStringList shown; // by an option that is on, whatever another that is off
            QStringList hides;
            int rest = combination;
            for (const QList<QJsonObject>& options : switches) {
                const int chosen = rest % (int(options.size()) + 1) - 1; // -1: none is on
                rest /= int(options.size()) + 1;
                for (int k = 0; k < options.size(); ++k) {
                    const QJsonObject& o = options.at(k);
                    const QStringList rows = o.value(QStringLiteral("shows")).toVariant().toStringList();
                    if (k == chosen) {
                        on << o.value(QStringLiteral("name")).toString();
                        shown += rows;
                        hides += o.value(QStringLiteral("hides")).toVariant().toStringList();
                    } else {
                        hidden += rows;
                    }
                }
            }
            hidden.removeIf([&](const QString& row) { return shown.contains(row); });
            hidden += hides;
            const QString picture = combination ? captionStatePicture(base, on) : base;
            page.hiddenIn[picture] = hidden;
            if (combination && frame) {
                page.rows[captionOverFrame(page, base)].pictures << picture;
                page.over.insert(picture, page.over.value(base));
            } else if (combination) {
                page.backgrounds << picture;
            }
            if (combination)
                page.variantOf.insert(picture, base);
        }
    }
    for (auto it = page.hiddenIn.constBegin(); it != page.hiddenIn.constEnd(); ++it) {
        for (const QString& row : it.value()) {
            // A frame's own picture may stand for a state too.
            const bool picture = page.backgrounds.contains(it.key())
                                 || std::any_of(page.rows.begin(), page.rows.end(), [&](const CaptionRow& r) {
                                        return r.pictures.contains(it.key());
                                    });
            if (!page.rowByName.contains(row) || !picture) {
                error = QStringLiteral("%1: hiddenIn: %2 in %3 is no row on a background of the page")
                            .arg(captionsPath, row, it.key());
                return false;
            }
        }
    }
    static const QStringList kPlaces = {QStringLiteral("above"), QStringLiteral("below"), QStringLiteral("left"),
                                        QStringLiteral("right"), QStringLiteral("title"), QStringLiteral("inside")};
    for (const QJsonValue& value : table.value(QStringLiteral("captions")).toArray()) {
        const QJsonObject o = value.toObject();
        CaptionSpec spec;
        for (const QJsonValue& control : o.value(QStringLiteral("controls")).toArray())
            spec.controls << control.toString();
        spec.text = o.value(QStringLiteral("text")).toString();
        spec.place = o.value(QStringLiteral("place")).toString(QStringLiteral("above"));
        spec.unit = o.value(QStringLiteral("unit")).toString();
        spec.only = captionPaths(o.value(QStringLiteral("only")));
        spec.dx = o.value(QStringLiteral("dx")).toInt();
        spec.dy = o.value(QStringLiteral("dy")).toInt();
        spec.size = o.value(QStringLiteral("size")).toInt(9);
        spec.condensed = o.value(QStringLiteral("condensed")).toBool();
        spec.onPage = o.value(QStringLiteral("onPage")).toBool();
        const QString where =
            QStringLiteral("%1: caption %2 (%3)").arg(captionsPath).arg(page.captions.size() + 1).arg(spec.text);
        if (spec.controls.isEmpty() || spec.text.trimmed().isEmpty() || !kPlaces.contains(spec.place)
            || spec.size < kCaptionSmallestPixels || spec.size > 24) {
            error = where + QStringLiteral(": needs controls, a text, a place and a size of 7 to 24 pixels");
            return false;
        }
        for (const QString& control : spec.controls) {
            if (!page.rowByName.contains(control)) {
                error = where + QStringLiteral(": no row %1 in the form").arg(control);
                return false;
            }
        }
        page.captions.append(spec);
    }
    return true;
}

QRect captionBox(const CaptionPage& page, const CaptionSpec& spec)
{
    QRect area;
    for (const QString& control : spec.controls)
        area |= page.rows.at(page.rowByName.value(control)).rect;
    const QFontMetrics metrics(captionFont(spec));
    const QString text = spec.unit.isEmpty() ? spec.text : spec.text + QLatin1Char(' ') + spec.unit;
    const QSize size(metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
    QPoint at;
    if (spec.place == QLatin1String("left"))
        at = QPoint(area.left() - kCaptionGap - size.width(), area.center().y() - size.height() / 2 + 1);
    else if (spec.place == QLatin1String("right"))
        at = QPoint(area.right() + 1 + kCaptionGap, area.center().y() - size.height() / 2 + 1);
    else if (spec.place == QLatin1String("inside"))
        at = QPoint(area.left() + kCaptionGap, area.center().y() - size.height() / 2 + 1);
    else if (spec.place == QLatin1String("below"))
        at = QPoint(area.center().x() - size.width() / 2 + 1, area.bottom() + 1 + kCaptionGap);
    else // above, title
        at = QPoint(area.center().x() - size.width() / 2 + 1, area.top() - kCaptionGap - size.height());
    return QRect(at + QPoint(spec.dx, spec.dy), size);
}

QRect captionPictureArea(const CaptionPage& page, const QString& control, QStringList* pictures)
{
    if (pictures)
        *pictures = page.backgrounds;
    for (QString row = page.rows.at(page.rowByName.value(control)).parent;
         row != QLatin1String("page") && page.rowByName.contains(row);
         row = page.rows.at(page.rowByName.value(row)).parent) {
        const CaptionRow& frame = page.rows.at(page.rowByName.value(row));
        if (!frame.pictures.isEmpty()) {
            if (pictures)
                *pictures = frame.pictures;
            return frame.rect;
        }
    }
    return QRect(QPoint(0, 0), page.size);
}

bool captionPlace(const CaptionPage& page, QList<CaptionPlaced>& placed, QString& error)
{
    placed.clear();
    for (int index = 0; index < page.captions.size(); ++index) {
        const CaptionSpec& spec = page.captions.at(index);
        const QString text = spec.unit.isEmpty() ? spec.text : spec.text + QLatin1Char(' ') + spec.unit;
        const QRect box = captionBox(page, spec);
        // The picture behind the caption: the nearest frame around the first
        // control that shows one, else the page's.
        QStringList pictures = page.backgrounds;
        const QRect pictureArea = spec.onPage ? QRect(QPoint(0, 0), page.size)
                                              : captionPictureArea(page, spec.controls.first(), &pictures);
        const bool onPagePicture = pictures == page.backgrounds;
        if (!spec.only.isEmpty()) {
            for (const QString& path : spec.only) {
                if (!pictures.contains(path)) {
                    error = QStringLiteral("%1: caption %2 (%3): %4 is not a picture behind it")
                                .arg(page.form).arg(index + 1).arg(spec.text, path);
                    return false;
                }
            }
            pictures = spec.only;
            // A background's state pictures show what it shows.
            for (auto it = page.variantOf.constBegin(); it != page.variantOf.constEnd(); ++it)
                if (spec.only.contains(it.value()) && !pictures.contains(it.key()))
                    pictures << it.key();
        }
        for (const QString& picture : pictures) {
            const bool shown = std::any_of(spec.controls.begin(), spec.controls.end(), [&](const QString& control) {
                return captionRowShown(page, page.rowByName.value(control), picture);
            });
            if (shown)
                placed.append({picture, pictureArea, box, text, captionFont(spec), index});
        }
        // A frame over the page in a state of its own hides what lies under it:
        // the caption goes into the frame's picture too.
        if (!onPagePicture)
            continue;
        QStringList overPictures = page.over.keys();
        std::sort(overPictures.begin(), overPictures.end());
        for (const QString& picture : overPictures) {
            const int frame = captionOverFrame(page, picture);
            const bool shown = std::any_of(spec.controls.begin(), spec.controls.end(), [&](const QString& control) {
                return captionRowShown(page, page.rowByName.value(control), picture);
            });
            if (shown && (spec.only.isEmpty() || spec.only.contains(page.over.value(picture)))
                && captionCovers(page, index, picture).contains(frame))
                placed.append({picture, page.rows.at(frame).rect, box, text, captionFont(spec), index});
        }
    }
    return true;
}

QList<int> captionCovers(const CaptionPage& page, int caption, const QString& state)
{
    const CaptionSpec& spec = page.captions.at(caption);
    const QRect box = captionBox(page, spec);
    QSet<int> around; // the frames around its controls
    for (const QString& control : spec.controls)
        for (int at = page.rowByName.value(control, -1); at >= 0; at = page.rowByName.value(page.rows.at(at).parent, -1))
            around.insert(at);
    QList<int> covers;
    for (int i = 0; i < page.rows.size(); ++i) {
        const CaptionRow& row = page.rows.at(i);
        if (row.pictures.isEmpty() || around.contains(i) || !row.rect.intersects(box)
            || !captionRowShown(page, i, state))
            continue;
        if (std::none_of(row.pictures.begin(), row.pictures.end(),
                         [&](const QString& p) { return page.backgrounds.contains(p); }))
            covers << i;
    }
    return covers;
}

bool captionRowShown(const CaptionPage& page, int row, const QString& picture)
{
    const QStringList hidden = page.hiddenIn.value(picture);
    for (int at = row; at >= 0;) {
        const CaptionRow& r = page.rows.at(at);
        if (hidden.contains(r.name) || page.hidden.contains(r.name))
            return false;
        at = page.rowByName.value(r.parent, -1);
    }
    return true;
}

QString captionStatePicture(const QString& background, const QStringList& on)
{
    if (on.isEmpty())
        return background;
    QString picture = background;
    const int dot = int(picture.lastIndexOf(QLatin1Char('.')));
    return picture.insert(dot < 0 ? picture.size() : dot, QLatin1Char('_') + on.join(QLatin1Char('_')));
}

int captionColumnHead(const CaptionPage& page, int row)
{
    const QString& column = page.rows.at(row).column;
    return column.isEmpty() ? row : page.rowByName.value(column, row);
}

QList<int> captionObstacles(const CaptionPage& page)
{
    QSet<QString> parents;
    for (const CaptionRow& row : page.rows)
        parents.insert(row.parent);
    QList<int> leaves;
    for (int i = 0; i < page.rows.size(); ++i) {
        const CaptionRow& row = page.rows.at(i);
        // A row showing one of the page's backgrounds, or a frame's picture over one, is what captions are drawn on.
        const bool background = std::any_of(row.pictures.begin(), row.pictures.end(), [&](const QString& p) {
            return page.backgrounds.contains(p) || page.over.contains(p);
        });
        if (!parents.contains(row.name) && !row.rect.isEmpty() && !background)
            leaves << i;
    }
    return leaves;
}

void captionDraw(QImage& image, const QString& picture, const QList<CaptionPlaced>& placed)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const CaptionPlaced& caption : placed) {
        if (caption.picture != picture)
            continue;
        const QRect box = caption.box.translated(-caption.pictureArea.topLeft());
        // The ink follows what lies behind the box's middle.
        const QPoint middle = box.center();
        const QColor behind = image.rect().contains(middle) ? image.pixelColor(middle) : QColor(Qt::black);
        painter.setFont(caption.font);
        painter.setPen(captionInk(behind, caption.font.bold()));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption.text);
    }
}

QString captionDraft(const QString& parameterName)
{
    QString name = parameterName.section(QLatin1Char('/'), -1);
    if (name.size() > 1 && name.at(0) == QLatin1Char('k') && name.at(1).isUpper())
        name.remove(0, 1);
    // Words of the camel-case name, digits apart.
    static const QRegularExpression wordPattern(QStringLiteral("[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+"));
    QStringList words;
    for (auto it = wordPattern.globalMatch(name); it.hasNext();)
        words << it.next().captured();
    // A page's group title already says these.
    static const QStringList kGroupWords = {QStringLiteral("Lfo"), QStringLiteral("Arp"), QStringLiteral("Common"),
                                            QStringLiteral("Element"), QStringLiteral("Part"), QStringLiteral("Voice"),
                                            QStringLiteral("Peg"), QStringLiteral("Feg"), QStringLiteral("Aeg")};
    while (words.size() > 1 && kGroupWords.contains(words.first()))
        words.removeFirst();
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
    QList<QList<int>> clusters;
    for (int row : bound) {
        const CaptionRow& r = page.rows.at(row);
        QList<int> joined;
        for (int c = 0; c < clusters.size(); ++c) {
            for (int other : clusters.at(c)) {
                const CaptionRow& o = page.rows.at(other);
                if (o.address == r.address && o.rect.adjusted(-12, -12, 12, 12).intersects(r.rect)) {
                    joined << c;
                    break;
                }
            }
        }
        if (joined.isEmpty()) {
            clusters.append(QList<int>{row});
            continue;
        }
        clusters[joined.first()].append(row);
        for (int k = int(joined.size()) - 1; k >= 1; --k)
            clusters[joined.first()] += clusters.takeAt(joined.at(k));
    }
    return clusters;
}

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
    if (spec.dx)
        o.insert(QStringLiteral("dx"), spec.dx);
    if (spec.dy)
        o.insert(QStringLiteral("dy"), spec.dy);
    return o;
}

} // namespace

bool captionFits(const CaptionPage& page, const QRect& box, const QString& control, const QList<QRect>& taken)
{
    const QRect inside = captionPictureArea(page, control).adjusted(1, 1, -1, -1);
    if (!inside.contains(box))
        return false;
    for (int row : captionObstacles(page)) {
        if (page.rows.at(row).rect.intersects(box))
            return false;
    }
    for (const QRect& other : taken) {
        if (other.adjusted(-1, -1, 1, 1).intersects(box))
            return false;
    }
    return true;
}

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
    QList<int> bound;
    for (int row : captionObstacles(page)) {
        if (!page.rows.at(row).address.isEmpty())
            bound << row;
    }
    QList<CaptionSpec> drafts = page.captions;
    for (const QList<int>& cluster : captionClusters(page, bound)) {
        if (std::any_of(cluster.begin(), cluster.end(), [&](int row) { return covered.contains(row); }))
            continue;
        CaptionSpec spec;
        for (int row : cluster)
            spec.controls << page.rows.at(row).name;
        spec.text = captionDraft(page.rows.at(cluster.first()).address);
        bool found = false;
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
                if (found)
                    break;
            }
            if (found)
                break;
        }
        if (!found) {
            spec.size = 7;
            spec.condensed = true;
            spec.place = QStringLiteral("above");
            std::fprintf(stderr, "no room for %s (%s)\n", qPrintable(spec.controls.first()), qPrintable(spec.text));
        }
        taken << captionBox(page, spec);
        drafts << spec;
    }
    QJsonObject table;
    QFile file(captionsPath);
    if (file.open(QIODevice::ReadOnly))
        table = QJsonDocument::fromJson(file.readAll()).object();
    QByteArray out = "{\n";
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it.key() != QLatin1String("captions"))
            out += "  \"" + it.key().toUtf8() + "\": "
                   + QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ",\n";
    }
    out += "  \"captions\": [\n";
    QStringList lines;
    for (const CaptionSpec& spec : drafts)
        lines << QStringLiteral("    ")
                     + QString::fromUtf8(QJsonDocument(captionSpecJson(spec)).toJson(QJsonDocument::Compact));
    out += lines.join(QStringLiteral(",\n")).toUtf8() + "\n  ]\n}\n";
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return true;
}
