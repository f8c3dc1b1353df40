/*
 * Turns a manifest's JSON into ImageManifest entries and refuses whatever it does not fully
 * understand. imageManifestRead loads the object, checks its top level and hands each item of
 * "images" to manifestReadImage, which runs one small reader per key, then checks the keys against
 * the style and the numbers against each other. The readers share a ManifestReader: a failing one
 * writes its message there and returns false, and the || chains stop at that point, so the message
 * belongs to the first fault met. manifestWhole, manifestWholes and manifestPathStaysInside return
 * false without a message, so their caller has to write one.
 */
#include "ImageManifest.h"

#include "tools/common/ToolFiles.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// Matched exactly, case included. A style added here is still refused the keys in
// kManifestStyledKeys until it is added to the rows of those it draws.
const QStringList kManifestStyles = {QStringLiteral("panel"), QStringLiteral("knob"),  QStringLiteral("lamp"),
                                     QStringLiteral("meter"), QStringLiteral("text"),  QStringLiteral("strip"),
                                     QStringLiteral("level"), QStringLiteral("switch")};
const QStringList kManifestArcs = {QStringLiteral("start"), QStringLiteral("centre"), QStringLiteral("none")};

// The keys only some styles draw, and those styles: on an image of another style
// such a key would change nothing.
struct ManifestStyledKey {
    // Looked up through QLatin1String, so it has to stay plain Latin-1.
    const char* key;
    QStringList styles;
};
// A key without a row here, such as "colour" or "frames", is accepted on an image of any style.
const ManifestStyledKey kManifestStyledKeys[] = {
    {"labels", {QStringLiteral("panel"), QStringLiteral("text"), QStringLiteral("strip"), QStringLiteral("switch"), QStringLiteral("meter")}},
    {"litFrames", {QStringLiteral("switch"), QStringLiteral("lamp")}},
    {"litColumns", {QStringLiteral("switch")}},
    {"offColour", {QStringLiteral("switch"), QStringLiteral("panel")}},
    {"tabColour", {QStringLiteral("panel")}},
    {"tabs", {QStringLiteral("panel")}},
    {"keys", {QStringLiteral("panel")}},
    {"labelArea", {QStringLiteral("panel")}},
    {"arc", {QStringLiteral("knob")}},
    {"knobArea", {QStringLiteral("knob")}},
};

// One read: the file errors name, and the first error.
struct ManifestReader {
    // The path as imageManifestRead was given it; every message made by fail() begins with it.
    QString file;
    // fail() overwrites this, so it holds the first error only because callers return as soon as
    // one check fails.
    QString error;

    bool fail(const QString& where, const QString& what)
    {
        error = where.isEmpty() ? QStringLiteral("%1: %2").arg(file, what) : QStringLiteral("%1: %2: %3").arg(file, where, what);
        return false;
    }
};

// Extends the place named in an error by one level. Applied twice it gives "images[0] (a.png):
// keys: octave"; at the top level where is empty and the key stands alone.
QString manifestKey(const QString& where, const QString& key)
{
    return where.isEmpty() ? key : where + QStringLiteral(": ") + key;
}

// A closed object: every key one of known.
bool manifestOnlyKeys(ManifestReader& reader, const QJsonObject& object, const QStringList& known, const QString& where)
{
    // QJsonObject iterates in key order, so of several unknown keys the first in that order is
    // named, not the first in the file.
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The comparison minds case: "Frames" is unknown although "frames" is known.
        if (!known.contains(it.key()))
            return reader.fail(where, QStringLiteral("unknown key \"%1\" (known: %2)").arg(it.key(), known.join(QStringLiteral(", "))));
    }
    return true;
}

// JSON has one kind of number, so 3.0 passes like 3, while 1.5 differs from its floor of 1 and is
// refused. On failure out is left as it was.
bool manifestWhole(const QJsonValue& value, int& out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The bound has to come before the cast: 1e9 lies within a 32-bit int, and converting a double
    // beyond int's range is undefined.
    if (number != std::floor(number) || std::fabs(number) > 1e9)
        return false;
    out = int(number);
    return true;
}

// A list of count whole numbers; count -1: any number of them.
bool manifestWholes(const QJsonValue& value, int count, QList<int>& out)
{
    // An absent key gives an undefined value, which is no array, so a caller that does not test
    // contains() first makes its key required.
    if (!value.isArray() || (count >= 0 && value.toArray().size() != count))
        return false;
    for (const QJsonValue& item : value.toArray()) {
        int n = 0;
        if (!manifestWhole(item, n))
            return false;
        // Items are appended as they pass: [1, "2"] fails with 1 already in out, so a caller must
        // not use the list after false.
        out << n;
    }
    return true;
}

// The readers of one key each: an absent key leaves out as it is; a present one
// of another kind is refused with the key.
bool manifestText(ManifestReader& reader, const QJsonObject& o, const QString& key, const QString& where, QString& out)
{
    if (!o.contains(key))
        return true;
    // A JSON null counts as present, and is refused because it is no text.
    if (!o.value(key).isString())
        return reader.fail(manifestKey(where, key), QStringLiteral("a text"));
    out = o.value(key).toString();
    return true;
}

bool manifestChoice(ManifestReader& reader, const QJsonObject& o, const QString& key, const QString& where,
                    const QStringList& choices, QString& out)
{
    // Leaving out alone keeps the default that ImageManifestEntry gave it, such as "panel" for the
    // style.
    if (!o.contains(key))
        return true;
    if (!o.value(key).isString() || !choices.contains(o.value(key).toString()))
        return reader.fail(manifestKey(where, key), QStringLiteral("one of %1").arg(choices.join(QStringLiteral(", "))));
    out = o.value(key).toString();
    return true;
}

bool manifestCount(ManifestReader& reader, const QJsonObject& o, const QString& key, const QString& where, int& out)
{
    if (!o.contains(key))
        return true;
    // out is written before it is compared with 1, so it can hold 0 after a failure. Refusing 0
    // here is what lets manifestFits divide by frames and categories.
    if (!manifestWhole(o.value(key), out) || out < 1)
        return reader.fail(manifestKey(where, key), QStringLiteral("a whole number of 1 or more"));
    return true;
}

bool manifestFlag(ManifestReader& reader, const QJsonObject& o, const QString& key, const QString& where, bool& out)
{
    if (!o.contains(key))
        return true;
    // Nothing is converted: 1 or "yes" is refused, not taken as true.
    if (!o.value(key).isBool())
        return reader.fail(manifestKey(where, key), QStringLiteral("true or false"));
    out = o.value(key).toBool();
    return true;
}

bool manifestColour(ManifestReader& reader, const QJsonObject& o, const QString& key, const QString& where, QColor& out)
{
    if (!o.contains(key))
        return true;
    // QColor also takes other forms than the message names, such as #rgb and #aarrggbb.
    const QColor colour(o.value(key).toString());
    if (!o.value(key).isString() || !colour.isValid())
        return reader.fail(manifestKey(where, key), QStringLiteral("a colour, \"#rrggbb\" or a colour's name"));
    out = colour;
    return true;
}

// Unlike the readers above, this one refuses an absent key, since manifestWholes fails on an
// undefined value. The numbers may be zero or negative; the caller checks their range.
bool manifestPair(ManifestReader& reader, const QJsonObject& o, const QString& key, const QString& where, QList<int>& out)
{
    if (!manifestWholes(o.value(key), 2, out))
        return reader.fail(manifestKey(where, key), QStringLiteral("two whole numbers"));
    return true;
}

bool manifestArea(ManifestReader& reader, const QJsonObject& o, const QString& key, const QString& where, QRect& out)
{
    if (!o.contains(key))
        return true;
    QList<int> g;
    // g.at(2) and g.at(3) are reached only when manifestWholes has delivered four numbers. Left
    // and top may be negative. As both sides are above 0, an area that was read is not null, and
    // isNull() can later mean "not given".
    if (!manifestWholes(o.value(key), 4, g) || g.at(2) <= 0 || g.at(3) <= 0)
        return reader.fail(manifestKey(where, key), QStringLiteral("left, top, width and height, the last two above 0"));
    out = QRect(g.at(0), g.at(1), g.at(2), g.at(3));
    return true;
}

bool manifestTexts(ManifestReader& reader, const QJsonObject& o, const QString& key, const QString& where, QStringList& out)
{
    if (!o.contains(key))
        return true;
    const QJsonValue value = o.value(key);
    bool texts = value.isArray();
    // toArray() of anything but an array is empty, so the loop is skipped and texts stays false.
    // An empty list passes.
    for (const QJsonValue& item : value.toArray())
        texts = texts && item.isString();
    if (!texts)
        return reader.fail(manifestKey(where, key), QStringLiteral("a list of texts"));
    // A second pass, so that out receives nothing unless every item is a text.
    for (const QJsonValue& item : value.toArray())
        out << item.toString();
    return true;
}

// A list of frame or column numbers (one past the cells lights none).
bool manifestCells(ManifestReader& reader, const QJsonObject& o, const QString& key, const QString& where, QList<int>& out)
{
    if (o.contains(key) && !manifestWholes(o.value(key), -1, out))
        return reader.fail(manifestKey(where, key), QStringLiteral("a list of whole numbers"));
    return true;
}

bool manifestReadTabs(ManifestReader& reader, const QJsonObject& o, const QString& where, ImageManifestEntry& entry)
{
    const QString key = QStringLiteral("tabs");
    if (!o.contains(key))
        return true;
    if (!o.value(key).isArray())
        return reader.fail(manifestKey(where, key), QStringLiteral("a list of tabs"));
    const QJsonArray tabs = o.value(key).toArray();
    // Tabs are appended in the file's order, so a tab's index in the entry is the one its errors
    // name.
    for (int index = 0; index < tabs.size(); ++index) {
        const QString at = QStringLiteral("%1: tabs[%2]").arg(where).arg(index);
        if (!tabs.at(index).isObject())
            return reader.fail(at, QStringLiteral("a tab is {\"area\", \"label\", \"lit\"}"));
        const QJsonObject tab = tabs.at(index).toObject();
        ImageManifestTab read;
        if (!manifestOnlyKeys(reader, tab, {QStringLiteral("area"), QStringLiteral("label"), QStringLiteral("lit")}, at)
            || !manifestArea(reader, tab, QStringLiteral("area"), at, read.area)
            || !manifestText(reader, tab, QStringLiteral("label"), at, read.label)
            || !manifestFlag(reader, tab, QStringLiteral("lit"), at, read.lit))
            return false;
        // manifestArea lets an absent key pass and leaves the area null; this test makes it
        // required. {"label": "T"} ends here.
        if (read.area.isNull())
            return reader.fail(manifestKey(at, QStringLiteral("area")), QStringLiteral("a tab needs its area"));
        entry.tabs.append(read);
    }
    return true;
}

bool manifestReadKeys(ManifestReader& reader, const QJsonObject& o, const QString& where, ImageManifestEntry& entry)
{
    if (!o.contains(QStringLiteral("keys")))
        return true;
    const QString at = manifestKey(where, QStringLiteral("keys"));
    if (!o.value(QStringLiteral("keys")).isObject())
        return reader.fail(at, QStringLiteral("{\"at\", \"range\", \"octave\", \"white\", \"black\"}"));
    const QJsonObject keys = o.value(QStringLiteral("keys")).toObject();
    QList<int> place, range, white, black;
    // Once this chain has passed, each of the four lists holds exactly two numbers, which the
    // at(0) and at(1) below rely on.
    if (!manifestOnlyKeys(reader, keys, {QStringLiteral("at"), QStringLiteral("range"), QStringLiteral("octave"),
                                         QStringLiteral("white"), QStringLiteral("black")}, at)
        || !manifestPair(reader, keys, QStringLiteral("at"), at, place) || !manifestPair(reader, keys, QStringLiteral("range"), at, range)
        || !manifestPair(reader, keys, QStringLiteral("white"), at, white)
        || !manifestPair(reader, keys, QStringLiteral("black"), at, black))
        return false;
    // An absent "octave" is undefined, which manifestWhole refuses, so no contains() test is
    // needed. The value goes straight into the entry, which the caller drops on failure.
    if (!manifestWhole(keys.value(QStringLiteral("octave")), entry.octaveWidth) || entry.octaveWidth <= 0)
        return reader.fail(manifestKey(at, QStringLiteral("octave")), QStringLiteral("a whole number of 1 or more"));
    entry.keysAt = QPoint(place.at(0), place.at(1));
    entry.keyLow = range.at(0);
    entry.keyHigh = range.at(1);
    entry.whiteKey = QSize(white.at(0), white.at(1));
    entry.blackKey = QSize(black.at(0), black.at(1));
    // 36 to 60 passes, and so does a range of one note; 0 to 128 does not. Refusing a low note
    // above the high one also keeps a keyboard that was read distinct from the entry's "none"
    // state.
    if (entry.keyLow < 0 || entry.keyHigh > 127 || entry.keyLow > entry.keyHigh)
        return reader.fail(manifestKey(at, QStringLiteral("range")), QStringLiteral("notes 0 to 127, the low one first"));
    // QSize::isEmpty() is true when either side is 0 or less, which catches the values
    // manifestPair lets through.
    if (entry.whiteKey.isEmpty() || entry.blackKey.isEmpty())
        return reader.fail(at, QStringLiteral("white and black keys need a width and a height"));
    return true;
}

// A path under the output folder: relative, and never climbing out of it.
bool manifestPathStaysInside(const QString& path)
{
    // The backslash is refused because Windows takes it as a separator, which the split at "/"
    // below would not see.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    // split() keeps empty parts, so "a//b.png" and "a/" are refused. Only a whole part of dots
    // counts: "a..b.png" passes.
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// What was read must fit together: cells that divide the picture, areas inside a cell.
bool manifestFits(ManifestReader& reader, const QString& where, const ImageManifestEntry& entry)
{
    // categories and frames are 1 or more by now, so neither remainder divides by zero. A height
    // of 60 with 3 frames gives 20; a height of 9 with 4 frames leaves 1 and is refused.
    if (entry.width % entry.categories != 0)
        return reader.fail(manifestKey(where, QStringLiteral("categories")),
                           QStringLiteral("%1 columns do not divide the width %2").arg(entry.categories).arg(entry.width));
    if (entry.height % entry.frames != 0)
        return reader.fail(manifestKey(where, QStringLiteral("frames")),
                           QStringLiteral("%1 frames do not divide the height %2").arg(entry.frames).arg(entry.height));
    // Areas are given relative to their cell, so one cell at the origin stands for all of them: 40
    // by 60 with 2 categories and 3 frames makes it 20 by 20.
    const QRect cell(0, 0, entry.width / entry.categories, entry.height / entry.frames);
    if (!entry.knobArea.isNull() && !cell.contains(entry.knobArea))
        return reader.fail(manifestKey(where, QStringLiteral("knobArea")), QStringLiteral("lies outside a cell"));
    if (!entry.labelArea.isNull() && !cell.contains(entry.labelArea))
        return reader.fail(manifestKey(where, QStringLiteral("labelArea")), QStringLiteral("lies outside a cell"));
    // A tab needs only to overlap the cell. In a cell 9 high, one with top 9 starts below the last
    // row, 8, and is refused; one that merely sticks out passes.
    for (int index = 0; index < entry.tabs.size(); ++index)
        if (!cell.intersects(entry.tabs.at(index).area))
            return reader.fail(QStringLiteral("%1: tabs[%2]: area").arg(where).arg(index), QStringLiteral("lies outside the cell"));
    return true;
}

bool manifestReadImage(ManifestReader& reader, const QJsonValue& value, int index, ImageManifestEntry& entry)
{
    const QJsonObject o = value.toObject();
    // Built before the path is checked, so that even an error about the path can name it; a
    // missing path, or an item that is no object, leaves the brackets empty.
    const QString where = QStringLiteral("images[%1] (%2)").arg(index).arg(o.value(QStringLiteral("path")).toString());
    if (!value.isObject())
        return reader.fail(where, QStringLiteral("an image is an object"));
    // Every key read below must be listed here too, or it is refused before its reader runs.
    static const QStringList kKeys = {
        QStringLiteral("path"),      QStringLiteral("size"),       QStringLiteral("frames"),    QStringLiteral("categories"),
        QStringLiteral("style"),     QStringLiteral("colour"),     QStringLiteral("offColour"), QStringLiteral("tabColour"),
        QStringLiteral("labels"),    QStringLiteral("litFrames"),  QStringLiteral("litColumns"), QStringLiteral("labelArea"),
        QStringLiteral("knobArea"),  QStringLiteral("arc"),        QStringLiteral("tabs"),      QStringLiteral("keys"),
        QStringLiteral("sizeFrom"),  QStringLiteral("comment")};
    // Receives "sizeFrom" and "comment": their kind is checked and the text is dropped.
    QString note;
    if (!manifestOnlyKeys(reader, o, kKeys, where) || !manifestText(reader, o, QStringLiteral("path"), where, entry.path))
        return false;
    // An absent path is still empty here and is refused with the rest, which makes the key
    // required.
    if (!manifestPathStaysInside(entry.path))
        return reader.fail(manifestKey(where, QStringLiteral("path")),
                           QStringLiteral("an image needs a relative path that stays in its folder"));
    QList<int> size;
    if (!manifestWholes(o.value(QStringLiteral("size")), 2, size) || size.at(0) <= 0 || size.at(1) <= 0)
        return reader.fail(manifestKey(where, QStringLiteral("size")), QStringLiteral("an image needs a size [width, height] above 0"));
    entry.width = size.at(0);
    entry.height = size.at(1);
    // Keys that are absent leave the entry's defaults standing. The order decides which error is
    // reported when an image has several.
    if (!manifestCount(reader, o, QStringLiteral("frames"), where, entry.frames)
        || !manifestCount(reader, o, QStringLiteral("categories"), where, entry.categories)
        || !manifestChoice(reader, o, QStringLiteral("style"), where, kManifestStyles, entry.style)
        || !manifestColour(reader, o, QStringLiteral("colour"), where, entry.colour)
        || !manifestColour(reader, o, QStringLiteral("offColour"), where, entry.offColour)
        || !manifestColour(reader, o, QStringLiteral("tabColour"), where, entry.tabColour)
        || !manifestTexts(reader, o, QStringLiteral("labels"), where, entry.labels)
        || !manifestCells(reader, o, QStringLiteral("litFrames"), where, entry.litFrames)
        || !manifestCells(reader, o, QStringLiteral("litColumns"), where, entry.litColumns)
        || !manifestArea(reader, o, QStringLiteral("labelArea"), where, entry.labelArea)
        || !manifestArea(reader, o, QStringLiteral("knobArea"), where, entry.knobArea)
        || !manifestChoice(reader, o, QStringLiteral("arc"), where, kManifestArcs, entry.arc)
        || !manifestReadTabs(reader, o, where, entry) || !manifestReadKeys(reader, o, where, entry)
        || !manifestText(reader, o, QStringLiteral("sizeFrom"), where, note)
        || !manifestText(reader, o, QStringLiteral("comment"), where, note))
        return false;
    // Has to follow the reading of "style", and an image without one counts as a panel: "arc"
    // alone is refused. Presence is what matters, so even an empty "labels" list is refused on a
    // lamp.
    for (const ManifestStyledKey& styled : kManifestStyledKeys)
        if (o.contains(QLatin1String(styled.key)) && !styled.styles.contains(entry.style))
            return reader.fail(manifestKey(where, QLatin1String(styled.key)),
                               QStringLiteral("a key of %1 images, not of a %2").arg(styled.styles.join(QStringLiteral(", ")), entry.style));
    return manifestFits(reader, where, entry);
}

} // namespace

// Holds as many paths as there are images after a successful read, since a path listed twice is
// refused. The set is built anew at each call.
QSet<QString> ImageManifest::paths() const
{
    QSet<QString> all;
    for (const ImageManifestEntry& entry : images)
        all.insert(entry.path);
    return all;
}

bool imageManifestRead(const QString& path, ImageManifest& manifest, QString& error)
{
    // Whatever the caller's manifest held is gone from here on. After a failure it may hold the
    // images read before the faulty one, so only the return value tells whether it can be used.
    manifest = {};
    ManifestReader reader{path, {}};
    QJsonObject object;
    // This call writes to error itself; the failures below are recorded in reader and have to be
    // copied over.
    if (!tollan_tools::readJsonObject(path, object, error))
        return false;
    QString comment;
    if (!manifestOnlyKeys(reader, object, {QStringLiteral("comment"), QStringLiteral("images")}, {})
        || !manifestText(reader, object, QStringLiteral("comment"), {}, comment)) {
        error = reader.error;
        return false;
    }
    // An absent "images" ends here as well, while an empty list passes and gives a manifest
    // without images.
    if (!object.value(QStringLiteral("images")).isArray()) {
        reader.fail(QStringLiteral("images"), QStringLiteral("a list of images"));
        error = reader.error;
        return false;
    }
    const QJsonArray images = object.value(QStringLiteral("images")).toArray();
    QSet<QString> seen;
    for (int index = 0; index < images.size(); ++index) {
        // A new entry for each image, so that each starts from the defaults and takes nothing over
        // from the one before.
        ImageManifestEntry entry;
        if (!manifestReadImage(reader, images.at(index), index, entry)) {
            error = reader.error;
            return false;
        }
        // The error names the later of the two images.
        if (seen.contains(entry.path)) {
            reader.fail(QStringLiteral("images[%1] (%2): path").arg(index).arg(entry.path), QStringLiteral("listed twice"));
            error = reader.error;
            return false;
        }
        seen.insert(entry.path);
        manifest.images.append(entry);
    }
    // Set last, so a manifest with a file name is one that was read to its end.
    manifest.file = path;
    return true;
}
