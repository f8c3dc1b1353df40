/*
 * Turns a form's layout and its caption table, both JSON, into a CaptionPage, and works out from
 * that page which captions are seen in a state, where they sit and which picture lies behind them.
 * captionRead takes layout and table together: the layout's rows come first, then the rows of
 * strips and placed entries, and then names and patterns are resolved against them.
 * captionReadTable takes the table alone and keeps row names as written, so its page has no rows
 * for the geometry functions to work on. The reading steps pass one CaptionReader along and stop
 * at the first false, which leaves that step's message as the error. States are expanded into one
 * CaptionState per combination of switches. The queries after that read the page without changing
 * it and address rows by their index in page.rows.
 */
#include "CaptionTable.h"

#include "tools/common/ToolFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The limits captionReadCaption holds a caption's size to. Its error text spells them out as 7 to
// 24, so a change here needs the same change there.
constexpr int kCaptionSmallestPixels = 7;
constexpr int kCaptionLargestPixels = 24;
constexpr int kCaptionGap = 2; // between a caption and its control
// A state's switches make at most this many pictures: more would be a table nobody can check by eye.
constexpr int kCaptionMostCombinations = 16;

// A switch of a state as the table writes it.
struct CaptionSwitchText {
    // Becomes part of state names and picture file names, so captionReadSwitch requires an
    // identifier and captionReadSwitches refuses the same name twice in a state.
    QString name;
    // Rows or patterns that are hidden while this option is off, unless another option that is on
    // shows them.
    QStringList shows;
    // Rows or patterns hidden while this option is on; this wins over what any option shows.
    QStringList hides;
    // Left without control and text when the table gives no condition; captionExpandState then
    // makes no entry in page.when.
    CaptionWhen when;
    QString title;
};

// A state as the table writes it, before its switches are combined.
struct CaptionStateText {
    QString key; // where errors point: states "<name>"
    QString name;
    // Stays empty when the state names no picture and the form has no background.
    QString picture; // manifest path
    // Empty for a state of the page's own. Otherwise the name of an earlier state, whose hides and
    // frames this one starts from.
    QString over;
    // The row that shows this state's picture over the other state. Set exactly when over is set;
    // captionReadState refuses one without the other.
    QString frame;
    QStringList hides;
    // Row name to manifest path. The row names are checked in captionExpandStates, once the rows
    // are known.
    QHash<QString, QString> frames;
    // The outer list is independent switches, the inner one options that exclude each other. A
    // plain switch is an inner list of one, so that captionCombination needs no second case.
    QList<QList<CaptionSwitchText>> switches; // each a switch's options: one, or a oneOf's
};

// One read: the file errors name, and the first error.
struct CaptionReader {
    QString file;
    QString error;
    // Borrowed, not owned: it must outlive the read. Null turns off the check that a picture is in
    // the manifest.
    const QSet<QString>* manifest = nullptr;

    // Returns false so that a check can end with "return reader.fail(...)". With file "a.json",
    // key "strips[0]: at" and what "[x, y]" the error reads "a.json: strips[0]: at: [x, y]"; an
    // empty key is left out. A second call overwrites the first message, so callers must stop at
    // the first false.
    bool fail(const QString& key, const QString& what)
    {
        error = key.isEmpty() ? QStringLiteral("%1: %2").arg(file, what) : QStringLiteral("%1: %2: %3").arg(file, key, what);
        return false;
    }
};

// A closed object: every key one of known.
bool captionOnlyKeys(CaptionReader& reader, const QJsonObject& object, const QStringList& known, const QString& where)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key()))
            return reader.fail(where, QStringLiteral("unknown key \"%1\" (known: %2)").arg(it.key(), known.join(QStringLiteral(", "))));
    }
    return true;
}

// Appends the list's names to out. A missing value passes and leaves out as it was; an item that
// is no string, or an empty one, fails the whole list, with the names before it already appended.
bool captionStrings(CaptionReader& reader, const QJsonValue& value, const QString& where, QStringList& out)
{
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return reader.fail(where, QStringLiteral("a list of names"));
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString() || item.toString().isEmpty())
            return reader.fail(where, QStringLiteral("a list of names"));
        out << item.toString();
    }
    return true;
}

// A key that holds a text where it is given; a value of another kind is refused with the key.
bool captionText(CaptionReader& reader, const QJsonObject& object, const QString& key, const QString& where, QString& out)
{
    const QJsonValue value = object.value(key);
    // An absent key leaves out untouched, so whatever the caller's field held before stays as the
    // default.
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return reader.fail(where.isEmpty() ? key : QStringLiteral("%1: %2").arg(where, key), QStringLiteral("a text"));
    out = value.toString();
    return true;
}

// A value that is a list of objects where it is given (what: the objects' name).
bool captionObjects(CaptionReader& reader, const QJsonValue& value, const QString& where, const QString& what,
                    QJsonArray& out)
{
    if (value.isUndefined())
        return true;
    // For a value that is no array toArray() is empty, so the loop does not run and the false from
    // isArray() stands. An empty list passes.
    bool objects = value.isArray();
    for (const QJsonValue& item : value.toArray())
        objects = objects && item.isObject();
    if (!objects)
        return reader.fail(where, QStringLiteral("a list of %1, each an object").arg(what));
    out = value.toArray();
    return true;
}

// JSON numbers arrive as doubles, so a whole number is told by comparing the value with its
// rounding: 2.0 passes, 2.5 does not. On failure out keeps its value, which lets
// captionReadCaption hand in a field directly.
bool captionInteger(const QJsonValue& value, int& out)
{
    if (!value.isDouble() || value.toDouble() != double(qRound64(value.toDouble())))
        return false;
    out = value.toInt();
    return true;
}

// Appends exactly count whole numbers to out. A wrong length fails before anything is appended, a
// bad item after those in front of it, so a caller that ignores the result has to test the list's
// size, as captionReadLayout and captionAddStripCopy do with 4.
bool captionIntegers(const QJsonValue& value, int count, QList<int>& out)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != count)
        return false;
    for (const QJsonValue& item : array) {
        int n = 0;
        if (!captionInteger(item, n))
            return false;
        out << n;
    }
    return true;
}

// Letters and digits after a first letter. That keeps out the characters this code joins names
// with: "_" in state and picture names, "." in the rows of strip copies, "/" in the keys of
// page.when, and the "*" of patterns.
bool captionIdentifier(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9]*$"));
    return identifier.match(name).hasMatch();
}

// A picture of the table: ":/img/" and a path of the add-on's manifest.
bool captionPicture(CaptionReader& reader, const QJsonValue& value, const QString& where, QString& out)
{
    const QString resource = value.toString();
    if (!value.isString() || !resource.startsWith(QLatin1String(":/img/")))
        return reader.fail(where, QStringLiteral("a picture is \":/img/\" and its path"));
    // Written before the manifest check, so out may hold a path although the call fails.
    out = captionManifestPath(resource);
    if (reader.manifest && !reader.manifest->contains(out))
        return reader.fail(where, QStringLiteral("%1 is no picture of the add-on's manifest").arg(resource));
    return true;
}

// Takes x, y, width and height. The list must have four items, since at() does not check for the
// caller; test the size or the result of captionIntegers first.
QRect captionRect(const QList<int>& g)
{
    return QRect(g.at(0), g.at(1), g.at(2), g.at(3));
}

// ---- the layout and the rows the table adds ----

bool captionReadLayout(CaptionReader& reader, const QJsonObject& layout, CaptionPage& page)
{
    // The layout is read leniently: a form and a size of two whole numbers are required, while
    // unknown keys and rows with missing fields pass.
    page.form = layout.value(QStringLiteral("form")).toString();
    QList<int> size;
    if (page.form.isEmpty() || !captionIntegers(layout.value(QStringLiteral("size")), 2, size))
        return reader.fail({}, QStringLiteral("the layout has no form and size"));
    page.size = QSize(size.at(0), size.at(1));
    // The rows keep the layout's order, and captionDrawnOver reads that order as drawing order.
    // Sorting them would change which frame is taken to cover a caption.
    for (const QJsonValue& value : layout.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        QList<int> g;
        captionIntegers(o.value(QStringLiteral("geometry")), 4, g);
        // A geometry that is not four whole numbers gives an empty rectangle instead of an error.
        // The last member, the column, stays empty because only rows of strip copies belong to
        // one.
        CaptionRow row{o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("class")).toString(),
                       o.value(QStringLiteral("parent")).toString(), g.size() == 4 ? captionRect(g) : QRect(),
                       o.value(QStringLiteral("namedAddress")).toString(),
                       captionManifestPath(o.value(QStringLiteral("picture")).toString()), {}};
        // The size before the append is the index the new row will get, so this line must come
        // first.
        page.rowByName.insert(row.name, int(page.rows.size()));
        page.rows.append(row);
    }
    return true;
}

// The index goes into rowByName before the row is appended, while the size still equals the new
// row's position. A name that exists already would be redirected to the new row, so callers test
// for it beforehand.
void captionAddRow(CaptionPage& page, const CaptionRow& row)
{
    page.rowByName.insert(row.name, int(page.rows.size()));
    page.rows.append(row);
}

// Copy k of a strip form: a frame "<name><k>" and the strip's rows inside it.
void captionAddStripCopy(CaptionPage& page, const QString& prefix, int copy, const QPoint& origin, const QSize& size,
                         const QJsonArray& stripRows)
{
    // With prefix "part" and copy 2 the frame is "part2", and a strip row "dialPan" becomes
    // "part2.dialPan".
    const QString frame = prefix + QString::number(copy);
    // The frame goes in before the rows inside it, directly under "page", and has no picture of
    // its own.
    captionAddRow(page, {frame, QStringLiteral("QFrame"), QStringLiteral("page"), QRect(origin, size), {}, {}, {}});
    for (const QJsonValue& rowValue : stripRows) {
        const QJsonObject r = rowValue.toObject();
        QList<int> g;
        // The result is not needed: the size of g is tested below, and a bad geometry becomes an
        // empty rectangle moved to the origin.
        captionIntegers(r.value(QStringLiteral("geometry")), 4, g);
        const QString name = r.value(QStringLiteral("name")).toString();
        const QString parent = r.value(QStringLiteral("parent")).toString();
        // A strip row whose parent is "page" hangs in the copy's frame, the others under their
        // renamed parent. Rectangles are moved by the copy's origin alone, not by the parent's
        // position, so they are all page coordinates. Copies from the second on name the first
        // copy's row as their column: "part2.dialPan" gets "part1.dialPan", which is how
        // captionControls carries a caption over to them.
        captionAddRow(page, {frame + QLatin1Char('.') + name, r.value(QStringLiteral("class")).toString(),
                             parent == QLatin1String("page") ? frame : frame + QLatin1Char('.') + parent,
                             (g.size() == 4 ? captionRect(g) : QRect()).translated(origin),
                             r.value(QStringLiteral("namedAddress")).toString(),
                             captionManifestPath(r.value(QStringLiteral("picture")).toString()),
                             copy > 1 ? prefix + QStringLiteral("1.") + name : QString()});
    }
}

// Adds the rows of every strip copy to the page. A strip's form is read from "<form>.layout.json"
// in the directory of the page's layout, and that file is added to page.inputs.
bool captionReadStrips(CaptionReader& reader, const QJsonObject& table, const QDir& layouts, CaptionPage& page)
{
    QJsonArray strips;
    if (!captionObjects(reader, table.value(QStringLiteral("strips")), QStringLiteral("strips"), QStringLiteral("strips"), strips))
        return false;
    for (int index = 0; index < strips.size(); ++index) {
        const QString where = QStringLiteral("strips[%1]").arg(index);
        const QJsonObject o = strips.at(index).toObject();
        QString prefix;
        QString form;
        if (!captionOnlyKeys(reader, o, {QStringLiteral("name"), QStringLiteral("form"), QStringLiteral("at"),
                                         QStringLiteral("step"), QStringLiteral("count")}, where)
            || !captionText(reader, o, QStringLiteral("name"), where, prefix)
            || !captionText(reader, o, QStringLiteral("form"), where, form))
            return false;
        QList<int> at;
        QList<int> step;
        int count = 0;
        // The prefix goes into row names and the form into a file name, so both must be plain
        // identifiers before the path is built.
        if (!captionIdentifier(prefix) || !captionIdentifier(form))
            return reader.fail(where, QStringLiteral("a strip needs a name and a form that are identifiers"));
        if (!captionIntegers(o.value(QStringLiteral("at")), 2, at))
            return reader.fail(where + QStringLiteral(": at"), QStringLiteral("[x, y]"));
        if (!captionIntegers(o.value(QStringLiteral("step")), 2, step))
            return reader.fail(where + QStringLiteral(": step"), QStringLiteral("[dx, dy]"));
        if (!captionInteger(o.value(QStringLiteral("count")), count) || count < 1 || count > 64)
            return reader.fail(where + QStringLiteral(": count"), QStringLiteral("a whole number of 1 to 64"));
        const QString path = layouts.filePath(form + QStringLiteral(".layout.json"));
        QJsonObject strip;
        QString error;
        if (!tollan_tools::readJsonObject(path, strip, error))
            return reader.fail(where, error);
        page.inputs << path;
        QList<int> size;
        // The strip's size is optional here: without two whole numbers the copies get frames of no
        // size, and their rows are still placed.
        captionIntegers(strip.value(QStringLiteral("size")), 2, size);
        for (int copy = 1; copy <= count; ++copy) {
            // Copies count from 1 and the first lies at "at" itself. With at [10, 20] and step
            // [30, 0] copy 3 has its origin at 10 + 30 * 2 = 70, 20.
            const QPoint origin(at.at(0) + step.at(0) * (copy - 1), at.at(1) + step.at(1) * (copy - 1));
            // The full name is tested, not the prefix, because different prefixes can meet: copy
            // 11 of "part" and copy 1 of "part1" are both "part11".
            if (page.rowByName.contains(prefix + QString::number(copy)))
                return reader.fail(where, QStringLiteral("the form has a row %1 already").arg(prefix + QString::number(copy)));
            captionAddStripCopy(page, prefix, copy, origin, size.size() == 2 ? QSize(size.at(0), size.at(1)) : QSize(),
                                strip.value(QStringLiteral("rows")).toArray());
        }
    }
    return true;
}

// Adds single rows that the layout lacks, directly under "page" and without a picture. It runs
// after captionReadStrips so that a name is tested against the layout's rows and the strips' rows
// alike.
bool captionReadPlaced(CaptionReader& reader, const QJsonObject& table, CaptionPage& page)
{
    QJsonArray placed;
    if (!captionObjects(reader, table.value(QStringLiteral("placed")), QStringLiteral("placed"), QStringLiteral("placed rows"), placed))
        return false;
    for (int index = 0; index < placed.size(); ++index) {
        const QJsonObject o = placed.at(index).toObject();
        // Read before the checks so that an error can point to the row by name; a name that is no
        // text gives an empty one here and is refused below.
        const QString name = o.value(QStringLiteral("name")).toString();
        const QString where = QStringLiteral("placed[%1] (%2)").arg(index).arg(name);
        // Takes the value captionText checks and is otherwise unused: the loop is there to refuse
        // a key that holds no text.
        QString text;
        if (!captionOnlyKeys(reader, o, {QStringLiteral("name"), QStringLiteral("class"), QStringLiteral("geometry"),
                                         QStringLiteral("namedAddress")}, where))
            return false;
        for (const QString& key : {QStringLiteral("name"), QStringLiteral("class"), QStringLiteral("namedAddress")})
            if (!captionText(reader, o, key, where, text))
                return false;
        QList<int> g;
        // The name is tested against rows added by earlier turns of this loop too, so two placed
        // rows cannot share one.
        if (!captionIdentifier(name) || page.rowByName.contains(name)
            || !captionIntegers(o.value(QStringLiteral("geometry")), 4, g))
            return reader.fail(where, QStringLiteral("a placed row needs a new name and a geometry"));
        captionAddRow(page, {name, o.value(QStringLiteral("class")).toString(), QStringLiteral("page"), captionRect(g),
                             o.value(QStringLiteral("namedAddress")).toString(), {}, {}});
    }
    return true;
}

// ---- rows by name or pattern ----

// The rows a name or a pattern ("part*.dialPan") names, in the form's order;
// empty when it names none.
QStringList captionMatch(const CaptionPage& page, const QString& pattern)
{
    // Without a star the name is looked up as it stands, and the result has one item or none.
    if (!pattern.contains(QLatin1Char('*')))
        return page.rowByName.contains(pattern) ? QStringList{pattern} : QStringList{};
    QStringList parts;
    // Escaping keeps the "." of a strip row literal, where it would otherwise match any character.
    for (const QString& part : pattern.split(QLatin1Char('*')))
        parts << QRegularExpression::escape(part);
    // A star stands for one or more digits. "part*.dialPan" finds "part1.dialPan" and
    // "part12.dialPan", but neither "part.dialPan" nor "partA.dialPan".
    const QString expression = parts.join(QStringLiteral("[0-9]+"));
    // Anchored at both ends, so the pattern must fit the whole name: "part*" finds the frame
    // "part1" and not the rows inside it.
    const QRegularExpression match(QRegularExpression::anchoredPattern(expression));
    QStringList names;
    for (const CaptionRow& row : page.rows)
        if (match.match(row.name).hasMatch())
            names << row.name;
    return names;
}

// Expands patterns into names and appends them to names, in the order of the patterns and without
// repeats. A pattern that finds nothing is an error, so a misspelt row does not pass unnoticed.
// The order counts: captionSeen takes a caption's frame from its first control.
bool captionResolve(CaptionReader& reader, const CaptionPage& page, const QStringList& patterns, const QString& where,
                    QStringList& names)
{
    for (const QString& pattern : patterns) {
        const QStringList found = captionMatch(page, pattern);
        if (found.isEmpty())
            return reader.fail(where, QStringLiteral("no row %1 in the form").arg(pattern));
        for (const QString& name : found)
            if (!names.contains(name))
                names << name;
    }
    return true;
}

// ---- captions ----

bool captionReadCaption(CaptionReader& reader, const QJsonObject& o, int index, CaptionSpec& spec)
{
    // Read ahead of the checks so that the errors can quote the caption.
    spec.text = o.value(QStringLiteral("text")).toString();
    const QString where = QStringLiteral("captions[%1] (%2)").arg(index).arg(spec.text);
    if (!captionOnlyKeys(reader, o, {QStringLiteral("controls"), QStringLiteral("text"), QStringLiteral("place"),
                                     QStringLiteral("unit"), QStringLiteral("dx"), QStringLiteral("dy"),
                                     QStringLiteral("size"), QStringLiteral("condensed"), QStringLiteral("onPage"),
                                     QStringLiteral("labelled"), QStringLiteral("shownWith")},
                         where)
        || !captionStrings(reader, o.value(QStringLiteral("controls")), where + QStringLiteral(": controls"), spec.controls))
        return false;
    // These are the places captionBox knows; there "above" and "title" share the last branch, so a
    // new place needs a branch of its own.
    static const QStringList kPlaces = {QStringLiteral("above"), QStringLiteral("below"), QStringLiteral("left"),
                                        QStringLiteral("right"), QStringLiteral("title"), QStringLiteral("inside")};
    if (!captionText(reader, o, QStringLiteral("text"), where, spec.text)
        || !captionText(reader, o, QStringLiteral("place"), where, spec.place)
        || !captionText(reader, o, QStringLiteral("shownWith"), where, spec.shownWith)
        || !captionText(reader, o, QStringLiteral("unit"), where, spec.unit))
        return false;
    const std::pair<QString, int*> kNumbers[] = {
        {QStringLiteral("dx"), &spec.dx}, {QStringLiteral("dy"), &spec.dy}, {QStringLiteral("size"), &spec.size}};
    // A number that is absent keeps the default of CaptionSpec; one that is given must be whole.
    for (const auto& [key, number] : kNumbers)
        if (o.contains(key) && !captionInteger(o.value(key), *number))
            return reader.fail(QStringLiteral("%1: %2").arg(where, key), QStringLiteral("a whole number"));
    const std::pair<QString, bool*> kFlags[] = {{QStringLiteral("condensed"), &spec.condensed},
                                                {QStringLiteral("onPage"), &spec.onPage},
                                                {QStringLiteral("labelled"), &spec.labelled}};
    // Unlike the numbers, an absent flag is set here: toBool() of a missing value is false.
    for (const auto& [key, flag] : kFlags) {
        if (o.contains(key) && !o.value(key).isBool())
            return reader.fail(QStringLiteral("%1: %2").arg(where, key), QStringLiteral("true or false"));
        *flag = o.value(key).toBool();
    }
    // The checks on content come last, after each key has had its own more exact message. A text
    // of spaces counts as empty, and controls must name at least one row or pattern, because
    // captionSeen takes the first one without asking.
    if (spec.controls.isEmpty() || spec.text.trimmed().isEmpty() || !kPlaces.contains(spec.place)
        || spec.size < kCaptionSmallestPixels || spec.size > kCaptionLargestPixels)
        return reader.fail(where, QStringLiteral("needs controls, a text, a place and a size of 7 to 24 pixels"));
    return true;
}

// The captions list is required, though it may be empty. captionObjects lets a missing value pass,
// so isArray() is tested in front of it.
bool captionReadCaptions(CaptionReader& reader, const QJsonObject& table, CaptionPage& page)
{
    QJsonArray captions;
    if (!table.value(QStringLiteral("captions")).isArray()
        || !captionObjects(reader, table.value(QStringLiteral("captions")), QStringLiteral("captions"), QStringLiteral("captions"), captions))
        return reader.fail(QStringLiteral("captions"), QStringLiteral("a list of captions, each an object"));
    for (int index = 0; index < captions.size(); ++index) {
        CaptionSpec spec;
        if (!captionReadCaption(reader, captions.at(index).toObject(), index, spec))
            return false;
        page.captions.append(spec);
    }
    return true;
}

// ---- states ----

// When a switch is on: {"control": "<row>", "values": [n, ...]}, or {"text": "..."}.
bool captionReadWhen(CaptionReader& reader, const QJsonValue& value, const QString& where, CaptionWhen& out)
{
    // A switch without a condition is valid; out stays without control and text.
    if (value.isUndefined())
        return true;
    if (!value.isObject())
        return reader.fail(where, QStringLiteral("an object"));
    const QJsonObject o = value.toObject();
    if (!captionOnlyKeys(reader, o, {QStringLiteral("control"), QStringLiteral("values"), QStringLiteral("from"), QStringLiteral("text")},
                         where)
        || !captionText(reader, o, QStringLiteral("control"), where, out.control)
        || !captionText(reader, o, QStringLiteral("text"), where, out.text))
        return false;
    const QJsonArray values = o.value(QStringLiteral("values")).toArray();
    for (const QJsonValue& item : values) {
        int n = 0;
        if (!captionInteger(item, n))
            return reader.fail(where, QStringLiteral("values: a list of whole numbers"));
        out.values << n;
    }
    // A negative start is refused, because below a from of 0 or more is what counts as given.
    if (o.contains(QStringLiteral("from")) && (!captionInteger(o.value(QStringLiteral("from")), out.from) || out.from < 0))
        return reader.fail(where, QStringLiteral("from: a whole number, 0 or more"));
    const bool anyValue = !out.values.isEmpty() || out.from >= 0;
    // Three rules in one test: exactly one of control and text; values or from exactly when there
    // is a control; not both of them. A control with values [1] passes, and so does a text alone.
    // A control without values fails because both sides of the second comparison are false.
    if (out.control.isEmpty() == out.text.isEmpty() || out.control.isEmpty() == anyValue || (!out.values.isEmpty() && out.from >= 0))
        return reader.fail(where, QStringLiteral("{\"control\": \"<row>\", \"values\": [n, ...] or \"from\": n} or {\"text\": \"...\"}"));
    return true;
}

// Reads one option. The rows in shows, hides and when are taken as written; captionExpandState
// looks them up once the page's rows are known.
bool captionReadSwitch(CaptionReader& reader, const QJsonObject& o, const QString& where, CaptionSwitchText& out)
{
    if (!captionOnlyKeys(reader, o, {QStringLiteral("name"), QStringLiteral("shows"), QStringLiteral("hides"),
                                     QStringLiteral("when"), QStringLiteral("title")}, where)
        || !captionText(reader, o, QStringLiteral("name"), where, out.name)
        || !captionStrings(reader, o.value(QStringLiteral("shows")), where + QStringLiteral(": shows"), out.shows)
        || !captionStrings(reader, o.value(QStringLiteral("hides")), where + QStringLiteral(": hides"), out.hides)
        || !captionReadWhen(reader, o.value(QStringLiteral("when")), where + QStringLiteral(": when"), out.when)
        || !captionText(reader, o, QStringLiteral("title"), where, out.title))
        return false;
    if (!captionIdentifier(out.name))
        return reader.fail(where, QStringLiteral("a switch needs a name that is an identifier"));
    return true;
}

bool captionReadSwitches(CaptionReader& reader, const QJsonValue& value, CaptionStateText& state)
{
    QJsonArray switches;
    if (!captionObjects(reader, value, state.key + QStringLiteral(": switches"), QStringLiteral("switches"), switches))
        return false;
    // Shared by the whole state, not by one oneOf: option names are joined into state names and
    // used as keys, so they must differ across the entries too.
    QSet<QString> names;
    for (int index = 0; index < switches.size(); ++index) {
        const QString where = QStringLiteral("%1: switches[%2]").arg(state.key).arg(index);
        const QJsonObject o = switches.at(index).toObject();
        QList<CaptionSwitchText> options;
        if (o.contains(QStringLiteral("oneOf"))) {
            QJsonArray list;
            // An entry with a oneOf may hold no other key; names, rows and conditions belong to
            // the options inside it.
            if (!captionOnlyKeys(reader, o, {QStringLiteral("oneOf")}, where)
                || !captionObjects(reader, o.value(QStringLiteral("oneOf")), where + QStringLiteral(".oneOf"),
                                   QStringLiteral("switches"), list))
                return false;
            for (int k = 0; k < list.size(); ++k) {
                CaptionSwitchText option;
                if (!captionReadSwitch(reader, list.at(k).toObject(), QStringLiteral("%1.oneOf[%2]").arg(where).arg(k), option))
                    return false;
                options << option;
            }
        } else {
            CaptionSwitchText option;
            if (!captionReadSwitch(reader, o, where, option))
                return false;
            options << option;
        }
        // Tested and inserted one by one, so two options of the same oneOf with one name are found
        // as well.
        for (const CaptionSwitchText& option : options) {
            if (names.contains(option.name))
                return reader.fail(where, QStringLiteral("switch %1 twice").arg(option.name));
            names.insert(option.name);
        }
        // An empty list of options would count as a switch with a single, useless setting.
        if (options.isEmpty())
            return reader.fail(where, QStringLiteral("a oneOf needs options"));
        state.switches << options;
    }
    return true;
}

// A missing value leaves frames empty. Each picture must be a ":/img/" path, and is stored as its
// manifest path.
bool captionReadStateFrames(CaptionReader& reader, const QJsonValue& value, const QString& where,
                            QHash<QString, QString>& frames)
{
    const QJsonObject object = value.toObject();
    if (!value.isUndefined() && !value.isObject())
        return reader.fail(where, QStringLiteral("{\"<row>\": \":/img/...\"}"));
    for (auto it = object.begin(); it != object.end(); ++it) {
        QString picture;
        if (!captionPicture(reader, it.value(), QStringLiteral("%1: %2").arg(where, it.key()), picture))
            return false;
        frames.insert(it.key(), picture);
    }
    return true;
}

bool captionReadState(CaptionReader& reader, const QJsonObject& o, const QString& background, CaptionStateText& state)
{
    // Name and key come first, even if the name is no text, because the checks that follow put the
    // key into their messages.
    state.name = o.value(QStringLiteral("name")).toString();
    state.key = QStringLiteral("states \"%1\"").arg(state.name);
    if (!captionOnlyKeys(reader, o, {QStringLiteral("name"), QStringLiteral("picture"), QStringLiteral("over"),
                                     QStringLiteral("frame"), QStringLiteral("hides"), QStringLiteral("frames"),
                                     QStringLiteral("switches")}, state.key)
        || !captionText(reader, o, QStringLiteral("name"), state.key, state.name)
        || !captionText(reader, o, QStringLiteral("over"), state.key, state.over)
        || !captionText(reader, o, QStringLiteral("frame"), state.key, state.frame)
        || !captionStrings(reader, o.value(QStringLiteral("hides")), state.key + QStringLiteral(": hides"), state.hides)
        || !captionReadStateFrames(reader, o.value(QStringLiteral("frames")), state.key + QStringLiteral(": frames"),
                                   state.frames)
        || !captionReadSwitches(reader, o.value(QStringLiteral("switches")), state))
        return false;
    if (!captionIdentifier(state.name))
        return reader.fail(state.key, QStringLiteral("a state needs a name that is an identifier"));
    // over and frame come together or not at all. A state that lies over another also needs a
    // picture of its own, since the fallback below is the page's background, which belongs behind
    // the frame and not in it.
    if (state.over.isEmpty() != state.frame.isEmpty() || (!state.over.isEmpty() && !o.contains(QStringLiteral("picture"))))
        return reader.fail(state.key, QStringLiteral("a frame's state names the state it lies over, the frame and its picture"));
    if (o.contains(QStringLiteral("picture")))
        return captionPicture(reader, o.value(QStringLiteral("picture")), state.key + QStringLiteral(": picture"),
                              state.picture);
    // A state without a picture shows the form's background. With neither, the picture stays empty
    // and the state is still valid.
    return background.isEmpty()
           || captionPicture(reader, background, state.key + QStringLiteral(": the form's background"), state.picture);
}

bool captionReadStates(CaptionReader& reader, const QJsonObject& table, const QString& background,
                       QList<CaptionStateText>& states)
{
    const QJsonValue value = table.value(QStringLiteral("states"));
    // A table without states gets a single one named "page", with the form's background and no
    // switches, so later steps need no special case.
    if (value.isUndefined()) {
        CaptionStateText page{QStringLiteral("states"), QStringLiteral("page"), {}, {}, {}, {}, {}, {}};
        states.append(page);
        return background.isEmpty()
               || captionPicture(reader, background, QStringLiteral("the form's background"), states.last().picture);
    }
    QJsonArray list;
    // An empty list is refused as well: a table that writes the key must give at least one state.
    if (!value.isArray() || value.toArray().isEmpty()
        || !captionObjects(reader, value, QStringLiteral("states"), QStringLiteral("states"), list))
        return reader.fail(QStringLiteral("states"), QStringLiteral("a list of states, each an object"));
    for (const QJsonValue& item : std::as_const(list)) {
        CaptionStateText state;
        if (!captionReadState(reader, item.toObject(), background, state))
            return false;
        for (const CaptionStateText& other : states)
            if (other.name == state.name)
                return reader.fail(state.key, QStringLiteral("a second state of that name"));
        // The state below must come earlier in the table and must not lie over another itself.
        // captionExpandState relies on both: it finds the state by name and looks just one level
        // down.
        if (!state.over.isEmpty()
            && std::none_of(states.begin(), states.end(), [&](const CaptionStateText& s) {
                   return s.name == state.over && s.over.isEmpty();
               }))
            return reader.fail(state.key, QStringLiteral("over: %1 is no state of the page's own before it").arg(state.over));
        states.append(state);
    }
    return true;
}

// The pointer leads into the list itself, so it holds only while the list is left unchanged. Null
// when no state has the name.
const CaptionStateText* captionStateText(const QList<CaptionStateText>& states, const QString& name)
{
    for (const CaptionStateText& state : states)
        if (state.name == name)
            return &state;
    return nullptr;
}

// The switches that are on in combination k, and the rows they show and hide.
struct CaptionCombination {
    // In the order of the table's switches, which fixes the order of the names in state and
    // picture names.
    QStringList on;
    QString title; // the first title of an option that is on
    QStringList hiddenByOff; // rows shown only by options that are off
    QStringList shown;       // by an option that is on, whatever another that is off
    QStringList hides;
};

// Reads the number like one of mixed base, where a switch of n options is a digit of n + 1 values
// and 0 means none is on. With a plain switch and then a oneOf of two, number 5 gives 5 % 2 = 1,
// the plain switch on; the rest is 2, and 2 % 3 = 2 turns on the second option. Number 0 turns
// nothing on.
CaptionCombination captionCombination(const QList<QList<CaptionSwitchText>>& switches, int combination)
{
    CaptionCombination result;
    int rest = combination;
    for (const QList<CaptionSwitchText>& options : switches) {
        const int chosen = rest % (int(options.size()) + 1) - 1; // -1: none is on
        rest /= int(options.size()) + 1;
        for (int k = 0; k < options.size(); ++k) {
            if (k == chosen) {
                result.on << options.at(k).name;
                // The first title that is not empty stays; options without one do not take its
                // place.
                if (result.title.isEmpty())
                    result.title = options.at(k).title;
                result.shown += options.at(k).shows;
                result.hides += options.at(k).hides;
            } else {
                // Options of the same oneOf that were not chosen count as off too, so their rows
                // are hidden.
                result.hiddenByOff += options.at(k).shows;
            }
        }
    }
    return result;
}

// The product of options + 1 over the switches. Cutting it off at one above the limit in every
// step keeps the multiplication from overflowing and still shows that the limit is passed: five
// plain switches give 2, 4, 8, 16 and then 17 instead of 32.
int captionCombinations(const QList<QList<CaptionSwitchText>>& switches)
{
    int combinations = 1;
    for (const QList<CaptionSwitchText>& options : switches)
        combinations = std::min(combinations * (int(options.size()) + 1), kCaptionMostCombinations + 1);
    return combinations;
}

// Rows named by patterns, resolved when the page's rows are known.
bool captionRows(CaptionReader& reader, const CaptionPage& page, bool resolve, const QStringList& patterns,
                 const QString& where, QStringList& names)
{
    // Without rows to look in, the patterns are passed on as written, so the hidden sets of a page
    // from captionReadTable may hold patterns.
    if (!resolve) {
        names += patterns;
        return true;
    }
    return captionResolve(reader, page, patterns, where, names);
}

// Every combination of one state's switches, each a state of the page.
bool captionExpandState(CaptionReader& reader, CaptionPage& page, const QList<CaptionStateText>& states,
                        const CaptionStateText& text, bool resolve)
{
    const int combinations = captionCombinations(text.switches);
    if (combinations > kCaptionMostCombinations)
        return reader.fail(text.key, QStringLiteral("more than %1 combinations of switches").arg(kCaptionMostCombinations));
    // Found whenever over is set, because captionReadStates has refused a name without an earlier
    // state.
    const CaptionStateText* under = text.over.isEmpty() ? nullptr : captionStateText(states, text.over);
    QStringList baseHidden;
    // Each frame row's own picture, where the states give none other.
    QHash<QString, QString> frames;
    // Pictures are laid down in three layers, a later insert replacing an earlier one: the row's
    // own from the layout, those of the state below, then those of this state.
    for (const CaptionRow& row : std::as_const(page.rows))
        if (!row.picture.isEmpty())
            frames.insert(row.name, row.picture);
    if (under) {
        // Just the state's own hides carry over. What its switches show or hide is not taken
        // along.
        if (!captionRows(reader, page, resolve, under->hides, under->key + QStringLiteral(": hides"), baseHidden))
            return false;
        // The state below may hide the frame that this state is there to show, so the frame is
        // taken out again. This state's own hides are added afterwards and are not affected.
        baseHidden.removeAll(text.frame);
        for (auto it = under->frames.begin(); it != under->frames.end(); ++it)
            frames.insert(it.key(), it.value());
    }
    if (!captionRows(reader, page, resolve, text.hides, text.key + QStringLiteral(": hides"), baseHidden))
        return false;
    for (auto it = text.frames.begin(); it != text.frames.end(); ++it)
        frames.insert(it.key(), it.value());
    // Number 0 has no switch on and comes first, so a state's plain form stands in front of its
    // combinations.
    for (int combination = 0; combination < combinations; ++combination) {
        const CaptionCombination c = captionCombination(text.switches, combination);
        QStringList hiddenByOff;
        QStringList shown;
        QStringList hides;
        const QString where = text.key + QStringLiteral(": switches");
        if (!captionRows(reader, page, resolve, c.hiddenByOff, where, hiddenByOff)
            || !captionRows(reader, page, resolve, c.shown, where, shown)
            || !captionRows(reader, page, resolve, c.hides, where, hides))
            return false;
        CaptionState state;
        state.tableState = text.name;
        state.on = c.on;
        state.title = c.title.isEmpty() ? page.title : c.title;
        // State "main" with switches "a" and "b" on is named "main_a_b".
        state.name = c.on.isEmpty() ? text.name : text.name + QLatin1Char('_') + c.on.join(QLatin1Char('_'));
        // The order decides who wins: rows hidden by the state or by options that are off come
        // first, then rows shown by an option that is on are taken out, then rows hidden by an
        // option that is on go in. A row that two options show thus stays visible while one of
        // them is on.
        QStringList hidden = baseHidden + hiddenByOff;
        hidden.removeIf([&](const QString& row) { return shown.contains(row); });
        hidden += hides;
        state.hidden = QSet<QString>(hidden.begin(), hidden.end());
        state.frames = frames;
        // The picture file follows the same names: "main.png" becomes "main_a_b.png".
        const QString own = captionSwitchedPicture(text.picture, c.on);
        if (under) {
            // The page's background: the state under it with the switches of the same names.
            QStringList underOn;
            // Goes through the lower state's switches, not c.on, so the names stand in that
            // state's own order and the file name is the one its own combination gets. Names it
            // does not have are left out.
            for (const QList<CaptionSwitchText>& options : under->switches)
                for (const CaptionSwitchText& option : options)
                    if (c.on.contains(option.name))
                        underOn << option.name;
            state.picture = captionSwitchedPicture(under->picture, underOn);
            state.frame = text.frame;
            // The rows that show that state's background show its combination's.
            for (auto it = state.frames.begin(); it != state.frames.end(); ++it)
                if (it.value() == under->picture)
                    it.value() = state.picture;
            // Inserted after the loop, so that the replacement of the lower background cannot
            // touch the frame's own picture.
            state.frames.insert(text.frame, own);
        } else {
            state.picture = own;
            // The rows that show the state's background show its combination's.
            for (auto it = state.frames.begin(); it != state.frames.end(); ++it)
                if (it.value() == text.picture)
                    it.value() = own;
        }
        // Marks the state's picture as a variant and keeps the name of the picture without
        // switches. For a state over another this is the frame's picture, not the background,
        // which matches what captionStatePicture returns.
        if (!c.on.isEmpty())
            state.derivedFrom = text.picture;
        page.states.append(state);
        // Collects each switch name once over the states of the page, in the order they are first
        // seen on.
        for (const QString& name : c.on)
            if (!page.switches.contains(name))
                page.switches << name;
    }
    for (const QList<CaptionSwitchText>& options : text.switches) {
        for (const CaptionSwitchText& option : options) {
            if (option.when.control.isEmpty() && option.when.text.isEmpty())
                continue;
            // A condition's control is a single row name, not a pattern, and is looked up only
            // when the rows are known.
            if (resolve && !option.when.control.isEmpty() && !page.rowByName.contains(option.when.control))
                return reader.fail(text.key, QStringLiteral("switch %1: when: no row %2 in the form").arg(option.name, option.when.control));
            // The key holds the state too, as "main/a", because two states may have switches of
            // the same name.
            page.when.insert(text.name + QLatin1Char('/') + option.name, option.when);
        }
    }
    return true;
}

// Appends the combinations of the table's states to page.states, in table order. With resolve the
// row names must exist, so the rows have to be complete before the call; without it they are taken
// as written.
bool captionExpandStates(CaptionReader& reader, CaptionPage& page, const QList<CaptionStateText>& states, bool resolve)
{
    for (const CaptionStateText& text : states) {
        if (resolve && !text.frame.isEmpty() && !page.rowByName.contains(text.frame))
            return reader.fail(text.key, QStringLiteral("frame: no row %1 in the form").arg(text.frame));
        // resolve stands in the loop's condition, so the frames are not walked at all when there
        // are no rows to compare with.
        for (auto it = text.frames.begin(); resolve && it != text.frames.end(); ++it)
            if (!page.rowByName.contains(it.key()))
                return reader.fail(text.key, QStringLiteral("frames: no row %1 in the form").arg(it.key()));
        if (!captionExpandState(reader, page, states, text, resolve))
            return false;
    }
    // Each state shows pictures of its own, which tell it from the others: its
    // background, and the frame's over it (a page without a background has one
    // state without a picture).
    QHash<QString, QString> seen;
    for (const CaptionState& state : std::as_const(page.states)) {
        // Two frames over one background differ by the frame's picture, and one frame picture may
        // lie over two backgrounds, so both parts go into the key.
        const QString picture =
            state.frame.isEmpty() ? state.picture : state.picture + QStringLiteral(" under ") + captionStatePicture(state);
        if (seen.contains(picture))
            return reader.fail(QStringLiteral("states \"%1\"").arg(state.name),
                               picture.isEmpty() ? QStringLiteral("a page without a background has one state of its own")
                                                 : QStringLiteral("shows %1 as state %2 does").arg(picture, seen.value(picture)));
        seen.insert(picture, state.name);
    }
    return true;
}

const QStringList& captionTableKeys()
{
    static const QStringList kKeys = {QStringLiteral("form"),   QStringLiteral("title"),  QStringLiteral("note"),
                                      QStringLiteral("strips"), QStringLiteral("placed"),
                                      QStringLiteral("states"), QStringLiteral("captions")};
    return kKeys;
}

// The table's own keys and texts, then its captions and states.
bool captionReadTableJson(CaptionReader& reader, const QJsonObject& table, const QString& background, CaptionPage& page,
                          QList<CaptionStateText>& states)
{
    // The form is read into a local first, to compare it with the one a layout may have set; the
    // note is checked to be a text and then dropped.
    QString form;
    QString note;
    if (!captionOnlyKeys(reader, table, captionTableKeys(), {})
        || !captionText(reader, table, QStringLiteral("form"), {}, form)
        || !captionText(reader, table, QStringLiteral("title"), {}, page.title)
        || !captionText(reader, table, QStringLiteral("note"), {}, note))
        return false;
    // The rows strips and placed rows add are read with the layouts; their kind is the table's own.
    QJsonArray rows;
    if (!captionObjects(reader, table.value(QStringLiteral("strips")), QStringLiteral("strips"), QStringLiteral("strips"), rows)
        || !captionObjects(reader, table.value(QStringLiteral("placed")), QStringLiteral("placed"), QStringLiteral("placed rows"), rows))
        return false;
    // page.form is set when captionReadLayout has run before. For a table read alone it is empty,
    // and the table's own form is taken over.
    if (!page.form.isEmpty() && form != page.form)
        return reader.fail(QStringLiteral("form"), QStringLiteral("the table is for %1, not %2").arg(form, page.form));
    page.form = form;
    if (page.form.isEmpty() || page.title.trimmed().isEmpty())
        return reader.fail({}, QStringLiteral("a table needs a form and a title"));
    // Captions come before states, and the first failure ends the read, so a table with errors in
    // both reports the caption.
    return captionReadCaptions(reader, table, page) && captionReadStates(reader, table, background, states);
}

// Each caption's controls, patterns expanded.
bool captionResolveCaptions(CaptionReader& reader, CaptionPage& page)
{
    // Replaces the patterns in page.captions by row names, so it must run after the last row is
    // added. Since empty lists are refused and each pattern must find a row, every caption has at
    // least one control afterwards.
    for (int index = 0; index < page.captions.size(); ++index) {
        CaptionSpec& spec = page.captions[index];
        QStringList names;
        const QString where = QStringLiteral("captions[%1] (%2)").arg(index).arg(spec.text);
        if (!captionResolve(reader, page, spec.controls, where, names))
            return false;
        spec.controls = names;
        if (!spec.shownWith.isEmpty() && !page.rowByName.contains(spec.shownWith))
            return reader.fail(where, QStringLiteral("shownWith: no row %1 in the form").arg(spec.shownWith));
    }
    return true;
}

// Rows inside row (itself included) that stand around a control of the caption.
QSet<int> captionAround(const CaptionPage& page, const CaptionSpec& spec)
{
    // Walks from each control up through its parents. The walk ends at a parent that is no row of
    // the page, for which the lookup gives -1.
    QSet<int> around;
    for (const QString& control : spec.controls)
        for (int at = page.rowByName.value(control, -1); at >= 0; at = page.rowByName.value(page.rows.at(at).parent, -1))
            around.insert(at);
    return around;
}

// The pictures the page shows behind its rows in any state.
QSet<QString> captionPagePictures(const CaptionPage& page)
{
    // Takes the backgrounds alone. The picture of a frame over the page is not among them, since
    // captionExpandState puts it into state.frames.
    QSet<QString> pictures;
    for (const CaptionState& state : page.states)
        if (!state.picture.isEmpty())
            pictures.insert(state.picture);
    return pictures;
}

// A row that shows one of the page's backgrounds: what captions are drawn on, not over.
bool captionIsBackground(const CaptionPage& page, const QSet<QString>& pagePictures, int row)
{
    // Looks at every state, so a row that shows a background in one of them counts as background
    // in all. A row without a picture gives an empty name, which is never in the set because
    // captionPagePictures leaves empty ones out.
    const QString& name = page.rows.at(row).name;
    return std::any_of(page.states.begin(), page.states.end(),
                       [&](const CaptionState& state) { return pagePictures.contains(state.frames.value(name)); });
}

// The frame a state of a frame over the page shows.
bool captionIsOverFrame(const CaptionPage& page, int row)
{
    const QString& name = page.rows.at(row).name;
    return std::any_of(page.states.begin(), page.states.end(),
                       [&](const CaptionState& state) { return state.frame == name; });
}

// A row and the rows around it, the page's child first.
QList<int> captionChain(const CaptionPage& page, int row)
{
    // The indices run from the outermost row down to the row itself, so two chains can be compared
    // from the front.
    QList<int> chain;
    for (int at = row; at >= 0; at = page.rowByName.value(page.rows.at(at).parent, -1))
        chain.prepend(at);
    return chain;
}

// True when the page draws row upper over row lower (-1: the page itself): a
// row inside another, or a later sibling of the rows around it, lies over it.
bool captionDrawnOver(const CaptionPage& page, int upper, int lower)
{
    if (lower < 0)
        return true;
    // The chains are compared up to where they part, and there the later sibling is on top. Chain
    // 0, 4 against 0, 3, 5 parts at 4 and 3, so the first is drawn over the second.
    const QList<int> up = captionChain(page, upper);
    const QList<int> low = captionChain(page, lower);
    qsizetype at = 0;
    while (at < up.size() && at < low.size() && up.at(at) == low.at(at))
        ++at;
    // The lower chain is used up, so upper is inside lower, or is the same row, which does not
    // count as over itself.
    if (at == low.size())
        return at < up.size(); // inside lower
    // If the upper chain is used up instead, upper contains lower and lies beneath it.
    return at < up.size() && up.at(at) > low.at(at);
}

// The frame with a picture of its own that the page draws over a caption's box
// in the state, over the picture behind its control (behind; -1 the page's),
// of those around none of its controls; the topmost, -1 for none.
int captionCoverOf(const CaptionPage& page, int state, int caption, const QRect& box, int behind,
                   const QSet<QString>& pagePictures)
{
    const CaptionState& s = page.states.at(state);
    // Frames around one of the controls do not cover the caption: they hold the control it belongs
    // to.
    const QSet<int> around = captionAround(page, page.captions.at(caption));
    int cover = -1;
    for (int i = 0; i < page.rows.size(); ++i) {
        const CaptionRow& row = page.rows.at(i);
        // A row passes if it has a picture in this state, touches the box, is shown, is no
        // background and is drawn over what lies behind the control. The last test replaces an
        // earlier find just when this row lies over it, so the topmost is left at the end.
        if (s.frames.value(row.name).isEmpty() || around.contains(i) || !row.rect.intersects(box)
            || !captionRowShown(page, state, i) || captionIsBackground(page, pagePictures, i)
            || !captionDrawnOver(page, i, behind) || (cover >= 0 && !captionDrawnOver(page, i, cover)))
            continue;
        cover = i;
    }
    return cover;
}

} // namespace

// Cuts off the six characters of ":/img/". Text without that start, an empty one included, comes
// back unchanged, so a path may be passed through twice.
QString captionManifestPath(const QString& resource)
{
    return resource.startsWith(QLatin1String(":/img/")) ? resource.mid(6) : resource;
}

// Puts the names in front of the extension: "pad.png" with "a" and "b" gives "pad_a_b.png".
// Without a dot they go to the end, and with no switch on the picture stays as it is. The order of
// on is part of the file name.
QString captionSwitchedPicture(const QString& picture, const QStringList& on)
{
    if (on.isEmpty())
        return picture;
    QString switched = picture;
    const int dot = int(switched.lastIndexOf(QLatin1Char('.')));
    return switched.insert(dot < 0 ? switched.size() : dot, QLatin1Char('_') + on.join(QLatin1Char('_')));
}

// The picture that is the state's own: the frame's for a state over another, otherwise the
// background. The uniqueness check and captionDerivedPictures both depend on this choice.
QString captionStatePicture(const CaptionState& state)
{
    return state.frame.isEmpty() ? state.picture : state.frames.value(state.frame);
}

// Reads the table without a layout, so the caller passes the background. Keys, kinds and pictures
// are checked, while row names and patterns stay unresolved and strips and placed rows are not
// added. On failure error is set and page may be partly filled.
bool captionReadTable(const QString& tablePath, const QString& background, CaptionPage& page, QString& error,
                      const QSet<QString>* manifest)
{
    // Starts from an empty page; the steps below append to its lists and would otherwise add to
    // those of an earlier read.
    page = {};
    CaptionReader reader{tablePath, {}, manifest};
    QJsonObject table;
    QList<CaptionStateText> states;
    if (!tollan_tools::readJsonObject(tablePath, table, reader.error) || !captionReadTableJson(reader, table, background, page, states)
        || !captionExpandStates(reader, page, states, false)) {
        error = reader.error;
        return false;
    }
    page.table = tablePath;
    page.inputs << tablePath;
    return true;
}

// Reads layout and table into a page the geometry functions can work on. On failure error is set
// and page must not be used, since it may hold just part of the rows or states.
bool captionRead(const QString& layoutPath, const QString& tablePath, CaptionPage& page, QString& error,
                 const QSet<QString>* manifest)
{
    page = {};
    CaptionReader reader{layoutPath, {}, manifest};
    QJsonObject layout;
    QJsonObject table;
    if (!tollan_tools::readJsonObject(layoutPath, layout, error) || !captionReadLayout(reader, layout, page)
        || !tollan_tools::readJsonObject(tablePath, table, error)) {
        if (error.isEmpty())
            error = reader.error;
        return false;
    }
    // From here on errors concern the table, so they must name its file instead of the layout's.
    reader.file = tablePath;
    page.table = tablePath;
    // The files the page was built from; captionReadStrips adds the layouts of the strips behind
    // these two.
    page.inputs << layoutPath << tablePath;
    QList<CaptionStateText> states;
    const QString background = layout.value(QStringLiteral("background")).toString();
    // The order is needed: the table's keys and captions first, then strips and placed rows to
    // complete the rows, and after that the two steps that look rows up. Resolving earlier would
    // refuse captions on strip rows such as "part*.dialPan".
    if (!captionReadTableJson(reader, table, background, page, states)
        || !captionReadStrips(reader, table, QFileInfo(layoutPath).dir(), page) || !captionReadPlaced(reader, table, page)
        || !captionResolveCaptions(reader, page)
        || !captionExpandStates(reader, page, states, true)) {
        error = reader.error;
        return false;
    }
    return true;
}

// A row is shown when neither it nor a row around it is hidden, so hiding a frame hides its
// contents without naming them. state and row must be valid indices.
bool captionRowShown(const CaptionPage& page, int state, int row)
{
    const QSet<QString>& hidden = page.states.at(state).hidden;
    for (int at = row; at >= 0;) {
        const CaptionRow& r = page.rows.at(at);
        if (hidden.contains(r.name))
            return false;
        at = page.rowByName.value(r.parent, -1);
    }
    return true;
}

// Gives the nearest row around the control, not the control itself, that has a picture in at least
// one state, or -1 for the page. Looking at all states keeps the answer the same from state to
// state. The control must be a row of the page: the lookup gives 0 for an unknown name, which is
// the first row.
int captionFrameOf(const CaptionPage& page, const QString& control)
{
    for (int at = page.rowByName.value(page.rows.at(page.rowByName.value(control)).parent, -1); at >= 0;
         at = page.rowByName.value(page.rows.at(at).parent, -1)) {
        const QString& name = page.rows.at(at).name;
        if (std::any_of(page.states.begin(), page.states.end(),
                        [&](const CaptionState& state) { return !state.frames.value(name).isEmpty(); }))
            return at;
    }
    return -1;
}

// The rectangle, in page coordinates, of the picture behind a control: its frame's, or the whole
// page's when no frame has one.
QRect captionPictureArea(const CaptionPage& page, const QString& control)
{
    const int frame = captionFrameOf(page, control);
    return frame >= 0 ? page.rows.at(frame).rect : QRect(QPoint(0, 0), page.size);
}

// Lists the captions visible in one state, in table order, with the picture behind each. It
// expects controls already resolved to row names.
QList<CaptionSeen> captionSeen(const CaptionPage& page, int state)
{
    const CaptionState& s = page.states.at(state);
    const QSet<QString> pagePictures = captionPagePictures(page);
    QList<CaptionSeen> seen;
    for (int index = 0; index < page.captions.size(); ++index) {
        const CaptionSpec& spec = page.captions.at(index);
        CaptionSeen caption;
        // Keeps the controls that are shown in this state. A caption over several controls stays
        // as long as one is left.
        for (const QString& control : spec.controls)
            if (captionRowShown(page, state, page.rowByName.value(control)))
                caption.controls << control;
        // shownWith adds a condition: that row must be shown as well, whatever the controls do.
        if (caption.controls.isEmpty()
            || (!spec.shownWith.isEmpty() && !captionRowShown(page, state, page.rowByName.value(spec.shownWith))))
            continue;
        caption.caption = index;
        caption.text = spec.shownText();
        caption.title = spec.isTitle();
        // Measured from all of the caption's controls, hidden ones included, so the box does not
        // move from one state to another.
        caption.box = captionBox(page, spec);
        // onPage sets the controls' frame aside and takes the page as the ground. Otherwise the
        // first control's frame stands for all controls.
        const int frame = spec.onPage ? -1 : captionFrameOf(page, spec.controls.first());
        const int cover = captionCoverOf(page, state, index, caption.box, frame, pagePictures);
        // A frame that covers the box takes the place of the control's own, because the caption is
        // then seen on that frame's picture.
        const int behind = cover >= 0 ? cover : frame;
        // May be empty when the frame has a picture in another state but none in this one;
        // captionPlace skips such entries.
        caption.picture = behind >= 0 ? s.frames.value(page.rows.at(behind).name) : s.picture;
        caption.pictureArea = behind >= 0 ? page.rows.at(behind).rect : QRect(QPoint(0, 0), page.size);
        seen.append(caption);
    }
    return seen;
}

// The same search as in captionSeen for a single caption, without asking whether the caption is
// shown in the state. Gives the row's index, or -1 when nothing covers it.
int captionCover(const CaptionPage& page, int state, int caption)
{
    const CaptionSpec& spec = page.captions.at(caption);
    const int frame = spec.onPage ? -1 : captionFrameOf(page, spec.controls.first());
    return captionCoverOf(page, state, caption, captionBox(page, spec), frame, captionPagePictures(page));
}

// Turns the list around: one entry per visible control with the caption that belongs to it, so a
// caption over three controls gives three entries with the same box.
QList<CaptionOfControl> captionControls(const CaptionPage& page, int state)
{
    QList<CaptionOfControl> controls;
    for (const CaptionSeen& seen : captionSeen(page, state)) {
        for (const QString& control : seen.controls) {
            controls.append({control, seen.text, seen.title, seen.box, seen.picture, seen.caption, seen.pictureArea});
            // A strip's column: the same row of every other copy.
            for (int row = 0; row < page.rows.size(); ++row) {
                // column holds the name of the row in the first copy, so a caption on
                // "part1.dialPan" also serves "part2.dialPan" where that row is shown.
                if (page.rows.at(row).column == control && captionRowShown(page, state, row))
                    controls.append({page.rows.at(row).name, seen.text, seen.title, seen.box, seen.picture, seen.caption,
                                     seen.pictureArea});
            }
        }
    }
    return controls;
}

// Collects what has to be drawn into which picture, over all states. Boxes and picture areas are
// both page coordinates, so a box has to be taken relative to its area to get the place inside the
// picture.
QList<CaptionPlaced> captionPlace(const CaptionPage& page)
{
    QList<CaptionPlaced> placed;
    // Pairs of caption and picture already placed. States can share a picture, as with a frame
    // that looks the same in all of them, and the caption must be drawn into it once.
    QSet<QPair<int, QString>> done;
    for (int state = 0; state < page.states.size(); ++state) {
        for (const CaptionSeen& seen : captionSeen(page, state)) {
            // A caption without a picture behind it has nothing to be drawn on, and a labelled one
            // is left out by its flag.
            if (seen.picture.isEmpty() || page.captions.at(seen.caption).labelled
                || done.contains({seen.caption, seen.picture}))
                continue;
            done.insert({seen.caption, seen.picture});
            placed.append({seen.picture, seen.pictureArea, seen.box, seen.text, captionFont(page.captions.at(seen.caption)),
                           seen.caption});
        }
    }
    // In a picture, captions are drawn in the table's order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const CaptionPlaced& a, const CaptionPlaced& b) { return a.caption < b.caption; });
    return placed;
}

// Maps the picture of each combination to the picture without switches it stems from. States with
// no switch on have no derivedFrom and give no entry.
QHash<QString, QString> captionDerivedPictures(const CaptionPage& page)
{
    QHash<QString, QString> derived;
    for (const CaptionState& state : page.states)
        if (!state.derivedFrom.isEmpty())
            derived.insert(captionStatePicture(state), state.derivedFrom);
    return derived;
}

// The one place where a caption's font is made. captionBox measures with it and captionPlace hands
// it on, so the box fits the text that is drawn; a change here moves the boxes too.
QFont captionFont(const CaptionSpec& spec)
{
    QFont font(spec.condensed ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans"));
    font.setPixelSize(spec.size);
    font.setBold(spec.isTitle());
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QRect captionBox(const CaptionPage& page, const CaptionSpec& spec)
{
    QRect area;
    // The union of the controls' rectangles, so a caption over a group is centred on the group.
    // The controls must be resolved to names of rows.
    for (const QString& control : spec.controls)
        area |= page.rows.at(page.rowByName.value(control)).rect;
    const QFontMetrics metrics(captionFont(spec));
    const QString text = spec.shownText();
    // Ascent plus descent, without the line spacing, so the box is just as high as the one line of
    // text.
    const QSize size(metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
    QPoint at;
    // right() and bottom() of a QRect are the last pixel inside it, hence the + 1 where the box
    // starts after the control. Take a control at 100, 50 of 40 by 20 and a text of 30 by 12. On
    // the left x is 100 - 2 - 30 = 68 and y is 59 - 6 + 1 = 54, which leaves 4 pixels above and
    // below. On the right x is 139 + 1 + 2 = 142. Above, y is 50 - 2 - 12 = 36.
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
    // dx and dy move the finished box and leave its size alone, so they can also push it into the
    // gap or over the control.
    return QRect(at + QPoint(spec.dx, spec.dy), size);
}

// The row in the first copy of a strip that stands for this one. A row outside a strip, one of the
// first copy, or one whose head is not found stands for itself.
int captionColumnHead(const CaptionPage& page, int row)
{
    const QString& column = page.rows.at(row).column;
    return column.isEmpty() ? row : page.rowByName.value(column, row);
}

// The rows a caption can collide with, in page order: those with nothing inside them and a
// rectangle that is not empty. No state is asked, so rows hidden in some states are in the list
// too.
QList<int> captionObstacles(const CaptionPage& page)
{
    // Names that some row gives as its parent; a row whose name is here contains others and is no
    // leaf.
    QSet<QString> parents;
    for (const CaptionRow& row : page.rows)
        parents.insert(row.parent);
    const QSet<QString> pagePictures = captionPagePictures(page);
    QList<int> leaves;
    for (int i = 0; i < page.rows.size(); ++i) {
        const CaptionRow& row = page.rows.at(i);
        // Backgrounds and frames over the page are left out even if they hold no rows: they are
        // large surfaces captions are drawn on, and would otherwise collide with the captions on
        // them.
        if (!parents.contains(row.name) && !row.rect.isEmpty() && !captionIsBackground(page, pagePictures, i)
            && !captionIsOverFrame(page, i))
            leaves << i;
    }
    return leaves;
}
