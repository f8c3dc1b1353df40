// Turns a form description into a typed form class: one pointer per widget in
// creation order, setupUi and retranslateUi, in the shape uic gives a form.
//   tollan_formgen [--depfile <file>] <description.json> <classes.json> <styles.json> <manifest.json> <ui_Form.h>
//                  [<layout.json>]
// The layout, when asked for, is the form's rows as the page lays them out (repeats expanded, geometry in
// page coordinates, the named address and the pictures each row shows): the image generator draws the
// form's captions from it. A form with a caption table <Form>.captions.json beside its description
// (tools/captions/CaptionTable.h) gets its states in its class: enum CaptionState, CaptionSwitch and
// captionPicture(state, switches), the picture each state shows. A file whose bytes would stay the same is
// left untouched; the depfile names every file read.
// A description that does not fit (duplicate name, unknown class, preset or
// property, a parent not made yet, an image the manifest lacks, an address set
// before what must precede it) is refused with its file and row; nothing is written.
//
// A description <Form>.json:
//   "form": "<Form>", "size": [w, h], "font": {"family", "pointSize", "weight" (old 0-99 scale), "italic"},
//   "focusPolicy": <Qt value>, "background": ":/img/..." (the page is then a CBgFrame_tollan, else a QWidget),
//   "settings" and "texts" of the page itself as a row's below (properties of the page's class),
//   "rows": rows in creation order, each
//     {"name", "class", "parent" (a row made before, default the page), "geometry": [l, t, w, h],
//      "objectName" (the name the object keeps when it differs from the member's), "preset" (from the
//      presets file), "settings": [[property, value], ...] (setupUi, in order),
//      "texts": [[property, value], ...] (retranslateUi, in order; strings are translated)}
//     or a repeat {"repeat": "N", "range": [first, last], "rows": [...]}, whose rows may write "${expr}",
//     "${expr:2}" (two digits) or "${expr:2X}" (two hexadecimal digits) in any text and integer
//     expressions such as "25 + 31 * (N - 1)" where a number is wanted;
//   "connections": [{"sender", "signal", "receiver", "slot"}] (a row's name or "page", signatures as
//     SIGNAL and SLOT take them).
// A description may instead derive from another of its folder, when its form is that one with a few
// values changed: {"derive": "<Other>", "replace": [[from, to], ...]}, a "comment" at most besides.
// Every value of <Other>.json equal to a from (a whole string, number or array; keys are never
// changed) becomes its to; a replacement that changes nothing is refused, and so is a base that
// derives itself.
// Values by the class table's type: int, bool, double, string, image (":/img/" + a manifest path),
// picture (the same, handed to the setter as its path for a widget that decodes it when first drawn),
// color [r, g, b(, a)] or the name of an ink the code shares ("valueInk"), rect [l, t, w, h], point [x, y], size [w, h], font (as the form's),
// enum:<Type> or flags:<Type> (a Qt value, or an enumerator's name for enums).
#include "FormGen.h"
#include "tools/captions/CaptionTable.h"
#include "tools/common/ToolFiles.h"
#include "tools/manifest/ImageManifest.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QMap>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <utility>
#include <optional>

namespace {

struct FormGenProperty {
    QString type;
    QString setter; // empty: set by name through the property system
    bool beforeAddress = false;
};

struct FormGenClass {
    QString header;
    QString base;
    QString constructor; // "parent", "parent,name" or "parent,name,flags"
    QHash<QString, FormGenProperty> properties;
};

// A setting or a text: a property and its value, in the order given.
struct FormGenValue {
    QString property;
    QJsonValue value;
};

struct FormGenRow {
    int number = 0; // creation order, from 1
    QString name;
    QString objectName; // the run-time name when the row renames its object
    QString className;
    QString parent;
    QJsonValue geometry;
    QList<FormGenValue> settings;
    QList<FormGenValue> texts;
    QHash<QString, int> variables;
};

// Where a refusal points: the file, and the row when there is one.
struct FormGenError {
    QString text;
};

class FormGen {
public:
    QString descriptionFile;
    QHash<QString, FormGenClass> classes;
    QJsonObject styles;
    QSet<QString> images;

    bool run(const QJsonObject& description, QByteArray& out);
    QJsonObject layout(const QJsonObject& description) const;
    QString error;

private:
    bool fail(const QString& text);
    bool failRow(const FormGenRow& row, const QString& text);
    const FormGenProperty* findProperty(const QString& className, const QString& property) const;
    bool isWidgetClass(const QString& className) const;
    bool expandRows(const QJsonArray& rows, QHash<QString, int> variables);
    bool readRow(const QJsonObject& object, const QHash<QString, int>& variables);
    bool applyStyle(FormGenRow& row, const QString& style, int depth);
    bool checkRow(const FormGenRow& row);
    bool valueCode(const FormGenRow& row, const QString& property, const FormGenProperty& def, const QJsonValue& value,
                   bool translated, QString& prelude, QString& code);
    bool badValue(const FormGenRow& row, const QString& property, const QString& what);
    bool integerValue(const FormGenRow& row, const QJsonValue& value, int& out) const;
    bool integerValues(const FormGenRow& row, const QJsonValue& value, int count, QList<int>& out) const;
    bool imageCode(const FormGenRow& row, const QString& property, const QString& type, const QJsonValue& value,
                   QString& code);
    bool colourCode(const FormGenRow& row, const QString& property, const QJsonValue& value, QString& code);
    bool fontCode(const FormGenRow& row, const QString& property, const QJsonValue& value, QString& prelude,
                  QString& code);
    bool enumCode(const FormGenRow& row, const QString& property, const QString& type, const QJsonValue& value,
                  QString& code);
    bool emitValue(const FormGenRow& row, const FormGenValue& value, bool translated, QString& into);
    bool emitPage(const QJsonObject& description, FormGenRow& pageRow, QString& setup, QString& retranslate);
    bool emitRows(QString& setup, QString& retranslate, QString& members, QStringList& headers);
    bool emitConnections(const QJsonObject& description, QString& setup);
    bool emitHeader(const QJsonObject& description, QByteArray& out);

    QString m_form;
    QList<FormGenRow> m_rows;
    QHash<QString, int> m_rowByName;
    int m_fonts = 0;
    // Headers the values' code needs beyond the classes'.
    QStringList m_valueHeaders;

public:
    // The form's caption table, when it has one: its states give the form class
    // the function that names each state's picture.
    const CaptionPage* captions = nullptr;
};

bool FormGen::fail(const QString& text)
{
    error = QStringLiteral("%1: %2").arg(descriptionFile, text);
    return false;
}

bool FormGen::failRow(const FormGenRow& row, const QString& text)
{
    error = QStringLiteral("%1: row %2 (%3): %4").arg(descriptionFile).arg(row.number).arg(row.name, text);
    return false;
}

// ---- integer expressions of repeat rows: + - * / %, parentheses, variables ----

class FormGenExpression {
public:
    FormGenExpression(const QString& text, const QHash<QString, int>& variables)
        : m_text(text)
        , m_variables(variables)
    {
    }

    std::optional<int> evaluate(QString& error)
    {
        const std::optional<long long> value = sum();
        skipSpace();
        if (!value || m_pos != m_text.size()) {
            error = m_error.isEmpty() ? QStringLiteral("cannot read the expression \"%1\"").arg(m_text) : m_error;
            return std::nullopt;
        }
        return int(*value);
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    std::optional<long long> sum()
    {
        std::optional<long long> left = product();
        while (left) {
            skipSpace();
            if (m_pos >= m_text.size() || (m_text.at(m_pos) != u'+' && m_text.at(m_pos) != u'-'))
                break;
            const QChar op = m_text.at(m_pos++);
            const std::optional<long long> right = product();
            if (!right)
                return std::nullopt;
            left = op == u'+' ? *left + *right : *left - *right;
            if (!inRange(*left))
                return std::nullopt;
        }
        return left;
    }

    std::optional<long long> product()
    {
        std::optional<long long> left = factor();
        while (left) {
            skipSpace();
            if (m_pos >= m_text.size()
                || (m_text.at(m_pos) != u'*' && m_text.at(m_pos) != u'/' && m_text.at(m_pos) != u'%'))
                break;
            const QChar op = m_text.at(m_pos++);
            const std::optional<long long> right = factor();
            if (!right)
                return std::nullopt;
            if (op != u'*' && *right == 0) {
                m_error = QStringLiteral("division by zero in \"%1\"").arg(m_text);
                return std::nullopt;
            }
            left = op == u'*' ? *left * *right : op == u'/' ? *left / *right : *left % *right;
            if (!inRange(*left))
                return std::nullopt;
        }
        return left;
    }

    std::optional<long long> factor()
    {
        skipSpace();
        if (m_pos >= m_text.size())
            return std::nullopt;
        const QChar c = m_text.at(m_pos);
        if (c == u'-') {
            ++m_pos;
            const std::optional<long long> value = factor();
            return value ? std::optional<long long>(-*value) : std::nullopt;
        }
        if (c == u'(') {
            ++m_pos;
            const std::optional<long long> value = sum();
            skipSpace();
            if (!value || m_pos >= m_text.size() || m_text.at(m_pos) != u')')
                return std::nullopt;
            ++m_pos;
            return value;
        }
        if (c.isDigit()) {
            long long value = 0;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit()) {
                value = value * 10 + m_text.at(m_pos++).digitValue();
                if (!inRange(value))
                    return std::nullopt;
            }
            return value;
        }
        if (c.isLetter() || c == u'_') {
            const int start = m_pos;
            while (m_pos < m_text.size() && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_'))
                ++m_pos;
            const QString name = m_text.mid(start, m_pos - start);
            if (!m_variables.contains(name)) {
                m_error = QStringLiteral("unknown variable %1 in \"%2\"").arg(name, m_text);
                return std::nullopt;
            }
            return m_variables.value(name);
        }
        return std::nullopt;
    }

    bool inRange(long long value)
    {
        if (value > 1000000000LL || value < -1000000000LL) {
            m_error = QStringLiteral("\"%1\" is out of range").arg(m_text);
            return false;
        }
        return true;
    }

    QString m_text;
    const QHash<QString, int>& m_variables;
    qsizetype m_pos = 0;
    QString m_error;
};

// "${expr}" in a text becomes the value; "${expr:2}" pads it to two digits,
// "${expr:2X}" writes it as upper-case hexadecimal with two digits.
std::optional<QString> formGenSubstitute(const QString& text, const QHash<QString, int>& variables, QString& error)
{
    QString result;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QStringLiteral("${"), from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'}', open);
        if (close < 0) {
            error = QStringLiteral("unclosed \"${\" in \"%1\"").arg(text);
            return std::nullopt;
        }
        result += text.mid(from, open - from);
        QString inner = text.mid(open + 2, close - open - 2);
        int width = 0;
        int base = 10;
        const qsizetype colon = inner.indexOf(u':');
        if (colon >= 0) {
            QString format = inner.mid(colon + 1);
            inner.truncate(colon);
            if (format.endsWith(u'X')) {
                base = 16;
                format.chop(1);
            }
            bool ok = false;
            width = format.toInt(&ok);
            if (!ok || width < 1 || width > 8) {
                error = QStringLiteral("bad number format in \"%1\"").arg(text);
                return std::nullopt;
            }
        }
        const std::optional<int> value = FormGenExpression(inner, variables).evaluate(error);
        if (!value)
            return std::nullopt;
        result += QStringLiteral("%1").arg(*value, width, base, QLatin1Char('0')).toUpper();
        from = close + 1;
    }
    result += text.mid(from);
    return result;
}

// A JSON value with its templates filled in: strings substituted, and number
// strings where numbers are wanted evaluated by the caller.
std::optional<QJsonValue> formGenFill(const QJsonValue& value, const QHash<QString, int>& variables, QString& error)
{
    if (value.isString()) {
        const std::optional<QString> text = formGenSubstitute(value.toString(), variables, error);
        return text ? std::optional<QJsonValue>(QJsonValue(*text)) : std::nullopt;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& item : value.toArray()) {
            const std::optional<QJsonValue> filled = formGenFill(item, variables, error);
            if (!filled)
                return std::nullopt;
            array.append(*filled);
        }
        return QJsonValue(array);
    }
    if (value.isObject()) {
        QJsonObject object;
        const QJsonObject source = value.toObject();
        for (auto it = source.begin(); it != source.end(); ++it) {
            const std::optional<QJsonValue> filled = formGenFill(it.value(), variables, error);
            if (!filled)
                return std::nullopt;
            object.insert(it.key(), *filled);
        }
        return QJsonValue(object);
    }
    return value;
}

// ---- reading ----

const FormGenProperty* FormGen::findProperty(const QString& className, const QString& property) const
{
    QString current = className;
    for (int depth = 0; depth < 32 && !current.isEmpty(); ++depth) {
        const auto it = classes.constFind(current);
        if (it == classes.constEnd())
            return nullptr;
        const auto found = it->properties.constFind(property);
        if (found != it->properties.constEnd())
            return &*found;
        current = it->base;
    }
    return nullptr;
}

bool FormGen::isWidgetClass(const QString& className) const
{
    QString current = className;
    for (int depth = 0; depth < 32 && !current.isEmpty(); ++depth) {
        if (current == QLatin1String("QWidget"))
            return true;
        current = classes.value(current).base;
    }
    return false;
}

bool formGenReadPairs(const QJsonValue& value, QList<FormGenValue>& pairs)
{
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    for (const QJsonValue& item : value.toArray()) {
        const QJsonArray pair = item.toArray();
        if (pair.size() != 2 || !pair.at(0).isString())
            return false;
        pairs.append({pair.at(0).toString(), pair.at(1)});
    }
    return true;
}

// A later setting of a property already set takes the earlier one's place, so a
// row can change one value of its preset without changing the order.
void formGenMerge(QList<FormGenValue>& into, const QList<FormGenValue>& from)
{
    for (const FormGenValue& value : from) {
        bool replaced = false;
        for (FormGenValue& existing : into) {
            if (existing.property == value.property) {
                existing.value = value.value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            into.append(value);
    }
}

bool FormGen::applyStyle(FormGenRow& row, const QString& style, int depth)
{
    if (depth > 8)
        return failRow(row, QStringLiteral("preset %1 bases itself").arg(style));
    const QJsonObject object = styles.value(style).toObject();
    if (object.isEmpty())
        return failRow(row, QStringLiteral("unknown preset %1").arg(style));
    const QString base = object.value(QStringLiteral("base")).toString();
    if (!base.isEmpty() && !applyStyle(row, base, depth + 1))
        return false;
    const QString forClass = object.value(QStringLiteral("class")).toString();
    if (!forClass.isEmpty()) {
        bool fits = false;
        QString current = row.className;
        for (int level = 0; level < 32 && !current.isEmpty() && !fits; ++level) {
            fits = current == forClass;
            current = classes.value(current).base;
        }
        if (!fits)
            return failRow(row, QStringLiteral("preset %1 is for %2, not %3").arg(style, forClass, row.className));
    }
    QList<FormGenValue> settings;
    QList<FormGenValue> texts;
    if (!formGenReadPairs(object.value(QStringLiteral("settings")), settings)
        || !formGenReadPairs(object.value(QStringLiteral("texts")), texts))
        return failRow(row, QStringLiteral("preset %1: settings and texts are lists of [property, value]").arg(style));
    formGenMerge(row.settings, settings);
    formGenMerge(row.texts, texts);
    return true;
}

bool FormGen::readRow(const QJsonObject& object, const QHash<QString, int>& variables)
{
    FormGenRow row;
    row.number = int(m_rows.size()) + 1;
    row.variables = variables;
    QString substError;
    const std::optional<QJsonValue> filled = formGenFill(QJsonValue(object), variables, substError);
    if (!filled) {
        row.name = object.value(QStringLiteral("name")).toString();
        return failRow(row, substError);
    }
    const QJsonObject o = filled->toObject();
    row.name = o.value(QStringLiteral("name")).toString();
    row.className = o.value(QStringLiteral("class")).toString();
    row.parent = o.value(QStringLiteral("parent")).toString(QStringLiteral("page"));
    row.objectName = o.value(QStringLiteral("objectName")).toString();
    row.geometry = o.value(QStringLiteral("geometry"));
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(row.name).hasMatch() || row.name == QLatin1String("page")
        || row.name == m_form)
        return failRow(row, QStringLiteral("a row needs a name that is an identifier"));
    // The name becomes a member: no C++ keyword, and none of setupUi's own fonts.
    static const QSet<QString> kReserved = {
        QStringLiteral("alignas"), QStringLiteral("auto"), QStringLiteral("bool"), QStringLiteral("break"),
        QStringLiteral("case"), QStringLiteral("char"), QStringLiteral("class"), QStringLiteral("const"),
        QStringLiteral("continue"), QStringLiteral("default"), QStringLiteral("delete"), QStringLiteral("do"),
        QStringLiteral("double"), QStringLiteral("else"), QStringLiteral("enum"), QStringLiteral("explicit"),
        QStringLiteral("extern"), QStringLiteral("false"), QStringLiteral("float"), QStringLiteral("for"),
        QStringLiteral("friend"), QStringLiteral("goto"), QStringLiteral("if"), QStringLiteral("inline"),
        QStringLiteral("int"), QStringLiteral("long"), QStringLiteral("namespace"), QStringLiteral("new"),
        QStringLiteral("nullptr"), QStringLiteral("operator"), QStringLiteral("private"), QStringLiteral("protected"),
        QStringLiteral("public"), QStringLiteral("return"), QStringLiteral("short"), QStringLiteral("signed"),
        QStringLiteral("sizeof"), QStringLiteral("static"), QStringLiteral("struct"), QStringLiteral("switch"),
        QStringLiteral("template"), QStringLiteral("this"), QStringLiteral("throw"), QStringLiteral("true"),
        QStringLiteral("try"), QStringLiteral("typedef"), QStringLiteral("typename"), QStringLiteral("union"),
        QStringLiteral("unsigned"), QStringLiteral("using"), QStringLiteral("virtual"), QStringLiteral("void"),
        QStringLiteral("volatile"), QStringLiteral("while"), QStringLiteral("signals"), QStringLiteral("slots"),
        QStringLiteral("emit")};
    static const QRegularExpression fontLocal(QStringLiteral("^font[0-9]+$"));
    if (kReserved.contains(row.name) || fontLocal.match(row.name).hasMatch())
        return failRow(row, QStringLiteral("%1 cannot be a member's name").arg(row.name));
    if (m_rowByName.contains(row.name))
        return failRow(row, QStringLiteral("duplicate name %1 (row %2)").arg(row.name).arg(m_rowByName.value(row.name)));
    if (!classes.contains(row.className))
        return failRow(row, QStringLiteral("unknown class %1").arg(row.className));
    if (row.parent != QLatin1String("page")) {
        if (!m_rowByName.contains(row.parent))
            return failRow(row, QStringLiteral("parent %1 is not made before this row").arg(row.parent));
        if (!isWidgetClass(m_rows.at(m_rowByName.value(row.parent) - 1).className))
            return failRow(row, QStringLiteral("parent %1 is not a widget").arg(row.parent));
    }
    const QString preset = o.value(QStringLiteral("preset")).toString();
    if (!preset.isEmpty() && !applyStyle(row, preset, 0))
        return false;
    QList<FormGenValue> settings;
    QList<FormGenValue> texts;
    if (!formGenReadPairs(o.value(QStringLiteral("settings")), settings)
        || !formGenReadPairs(o.value(QStringLiteral("texts")), texts))
        return failRow(row, QStringLiteral("settings and texts are lists of [property, value]"));
    formGenMerge(row.settings, settings);
    formGenMerge(row.texts, texts);
    if (!checkRow(row))
        return false;
    m_rows.append(row);
    m_rowByName.insert(row.name, row.number);
    return true;
}

bool FormGen::expandRows(const QJsonArray& rows, QHash<QString, int> variables)
{
    for (const QJsonValue& value : rows) {
        const QJsonObject object = value.toObject();
        if (!object.contains(QStringLiteral("repeat"))) {
            if (!readRow(object, variables))
                return false;
            continue;
        }
        const QString variable = object.value(QStringLiteral("repeat")).toString();
        const QJsonArray range = object.value(QStringLiteral("range")).toArray();
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!identifier.match(variable).hasMatch() || variables.contains(variable) || range.size() != 2)
            return fail(QStringLiteral("after row %1: a repeat needs a new variable and a range [first, last]")
                            .arg(m_rows.size()));
        QString exprError;
        const std::optional<int> first = FormGenExpression(range.at(0).toVariant().toString(), variables).evaluate(exprError);
        const std::optional<int> last = first ? FormGenExpression(range.at(1).toVariant().toString(), variables).evaluate(exprError)
                                              : std::nullopt;
        if (!first || !last || *last < *first || *last - *first > 255)
            return fail(QStringLiteral("after row %1: repeat %2: %3")
                            .arg(m_rows.size())
                            .arg(variable, exprError.isEmpty() ? QStringLiteral("the range does not fit") : exprError));
        for (int index = *first; index <= *last; ++index) {
            QHash<QString, int> inner = variables;
            inner.insert(variable, index);
            if (!expandRows(object.value(QStringLiteral("rows")).toArray(), inner))
                return false;
        }
    }
    return true;
}

bool FormGen::checkRow(const FormGenRow& row)
{
    if (!row.geometry.isArray() || row.geometry.toArray().size() != 4)
        return failRow(row, QStringLiteral("geometry is [left, top, width, height]"));
    for (const FormGenValue& setting : row.settings) {
        const FormGenProperty* def = findProperty(row.className, setting.property);
        if (!def)
            return failRow(row, QStringLiteral("unknown property %1 of %2").arg(setting.property, row.className));
        if (setting.property == QLatin1String("namedAddress"))
            return failRow(row, QStringLiteral("the address is a text, set by retranslateUi"));
    }
    bool addressSeen = false;
    for (const FormGenValue& text : row.texts) {
        const FormGenProperty* def = findProperty(row.className, text.property);
        if (!def)
            return failRow(row, QStringLiteral("unknown property %1 of %2").arg(text.property, row.className));
        if (text.property == QLatin1String("namedAddress"))
            addressSeen = true;
        else if (addressSeen && def->beforeAddress)
            return failRow(row, QStringLiteral("%1 is set after the address; it must come before it").arg(text.property));
    }
    return true;
}

// ---- writing ----

QString formGenLiteral(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const char c : text.toUtf8()) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            { out += QLatin1Char('\\'); out += QLatin1Char(c); }
        else if (byte >= 0x20 && byte < 0x7f)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\%1").arg(uint(byte), 3, 8, QLatin1Char('0'));
    }
    return out + QLatin1Char('"');
}

QString formGenDouble(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(QLatin1String("inf")))
        text += QStringLiteral(".0");
    return text;
}

bool FormGen::badValue(const FormGenRow& row, const QString& property, const QString& what)
{
    return failRow(row, QStringLiteral("%1 needs %2").arg(property, what));
}

// A whole number, or an expression of the row's repeat.
bool FormGen::integerValue(const FormGenRow& row, const QJsonValue& value, int& out) const
{
    if (value.isDouble() && value.toDouble() == double(qRound64(value.toDouble()))) {
        out = value.toInt();
        return true;
    }
    if (!value.isString())
        return false;
    QString exprError;
    const std::optional<int> result = FormGenExpression(value.toString(), row.variables).evaluate(exprError);
    if (result)
        out = *result;
    return result.has_value();
}

bool FormGen::integerValues(const FormGenRow& row, const QJsonValue& value, int count, QList<int>& out) const
{
    const QJsonArray array = value.toArray();
    if (array.size() != count)
        return false;
    for (const QJsonValue& item : array) {
        int n = 0;
        if (!integerValue(row, item, n))
            return false;
        out << n;
    }
    return true;
}

bool FormGen::imageCode(const FormGenRow& row, const QString& property, const QString& type, const QJsonValue& value,
                        QString& code)
{
    const QString path = value.toString();
    if (!path.startsWith(QLatin1String(":/img/")) || !images.contains(path.mid(6)))
        return failRow(row, QStringLiteral("%1: image \"%2\" is no path of the add-on's manifest").arg(property, path));
    // A picture is handed over as its path, decoded by the widget when it is first drawn.
    code = type == QLatin1String("picture")
               ? QStringLiteral("QString::fromUtf8(%1)").arg(formGenLiteral(path))
               : QStringLiteral("NS_Utilities_tollan::sharedPicture(QString::fromUtf8(%1))").arg(formGenLiteral(path));
    return true;
}

bool FormGen::colourCode(const FormGenRow& row, const QString& property, const QJsonValue& value, QString& code)
{
    // Inks the editor's code shares with its forms, by name.
    struct Ink {
        const char* name;
        const char* code;
        const char* header;
    };
    static const Ink kInks[] = {
        {"valueInk", "QColor::fromRgba(NS_Utilities_tollan::kValueInk)", "framework/utilities/ValueInk.h"}};
    const QString wanted = QStringLiteral("[red, green, blue], [red, green, blue, alpha] or a shared ink (valueInk)");
    if (value.isString()) {
        for (const Ink& ink : kInks) {
            if (value.toString() != QLatin1String(ink.name))
                continue;
            code = QLatin1String(ink.code);
            if (!m_valueHeaders.contains(QLatin1String(ink.header)))
                m_valueHeaders << QLatin1String(ink.header);
            return true;
        }
        return badValue(row, property, wanted);
    }
    QList<int> c;
    if (!integerValues(row, value, 3, c) && !(c.clear(), integerValues(row, value, 4, c)))
        return badValue(row, property, wanted);
    QStringList parts;
    for (int part : c) {
        if (part < 0 || part > 255)
            return badValue(row, property, QStringLiteral("colour parts from 0 to 255"));
        parts << QString::number(part);
    }
    code = QStringLiteral("QColor(%1)").arg(parts.join(QStringLiteral(", ")));
    return true;
}

bool FormGen::fontCode(const FormGenRow& row, const QString& property, const QJsonValue& value, QString& prelude,
                       QString& code)
{
    const QJsonObject font = value.toObject();
    const QString family = font.value(QStringLiteral("family")).toString();
    const int points = font.value(QStringLiteral("pointSize")).toInt(-1);
    const int weight = font.value(QStringLiteral("weight")).toInt(50);
    // The descriptions give weights on the old scale of 0 to 99.
    static const QMap<int, QString> kWeights = {{25, QStringLiteral("QFont::Light")},
                                                {50, QStringLiteral("QFont::Normal")},
                                                {63, QStringLiteral("QFont::DemiBold")},
                                                {75, QStringLiteral("QFont::Bold")},
                                                {87, QStringLiteral("QFont::Black")}};
    if (family.isEmpty() || points <= 0 || !kWeights.contains(weight))
        return badValue(row, property, QStringLiteral("a family, a point size and a weight of 25, 50, 63, 75 or 87"));
    const QString variable = QStringLiteral("font%1").arg(++m_fonts);
    prelude += QStringLiteral("        QFont %1;\n").arg(variable);
    prelude += QStringLiteral("        %1.setFamilies({QString::fromUtf8(%2)});\n").arg(variable, formGenLiteral(family));
    prelude += QStringLiteral("        %1.setPointSize(%2);\n").arg(variable).arg(points);
    prelude += QStringLiteral("        %1.setWeight(%2);\n").arg(variable, kWeights.value(weight));
    prelude += QStringLiteral("        %1.setItalic(%2);\n")
                   .arg(variable, font.value(QStringLiteral("italic")).toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    prelude += QStringLiteral("        %1.setUnderline(false);\n").arg(variable);
    prelude += QStringLiteral("        %1.setStrikeOut(false);\n").arg(variable);
    code = variable;
    return true;
}

bool FormGen::enumCode(const FormGenRow& row, const QString& property, const QString& type, const QJsonValue& value,
                       QString& code)
{
    const bool flags = type.startsWith(QLatin1String("flags:"));
    const QString cppType = type.mid(type.indexOf(u':') + 1);
    int n = 0;
    if (value.isString() && !value.toString().isEmpty() && value.toString().at(0).isLetter()
        && !integerValue(row, value, n)) {
        // An enumerator by its name, in the scope of its type.
        const qsizetype scope = cppType.lastIndexOf(QLatin1String("::"));
        code = (scope >= 0 ? cppType.left(scope + 2) : QString()) + value.toString();
    } else if (integerValue(row, value, n)) {
        code = flags ? QStringLiteral("%1::fromInt(0x%2)").arg(cppType, QString::number(n, 16))
                     : QStringLiteral("%1(%2)").arg(cppType).arg(n);
    } else {
        return badValue(row, property, QStringLiteral("an enumerator or an integer"));
    }
    return true;
}

// The C++ expression of a value of the class table's type (and the lines that
// must come before it, for a font).
bool FormGen::valueCode(const FormGenRow& row, const QString& property, const FormGenProperty& def,
                        const QJsonValue& value, bool translated, QString& prelude, QString& code)
{
    const QString& type = def.type;
    if (type == QLatin1String("int")) {
        int n = 0;
        if (!integerValue(row, value, n))
            return badValue(row, property, QStringLiteral("an integer"));
        code = QString::number(n);
    } else if (type == QLatin1String("bool")) {
        if (!value.isBool())
            return badValue(row, property, QStringLiteral("true or false"));
        code = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (type == QLatin1String("double")) {
        if (!value.isDouble())
            return badValue(row, property, QStringLiteral("a number"));
        code = formGenDouble(value.toDouble());
    } else if (type == QLatin1String("string")) {
        if (!value.isString())
            return badValue(row, property, QStringLiteral("a string"));
        code = translated ? QStringLiteral("QCoreApplication::translate(%1, %2, nullptr)")
                                .arg(formGenLiteral(m_form), formGenLiteral(value.toString()))
                          : QStringLiteral("QString::fromUtf8(%1)").arg(formGenLiteral(value.toString()));
    } else if (type == QLatin1String("image") || type == QLatin1String("picture")) {
        return imageCode(row, property, type, value, code);
    } else if (type == QLatin1String("color")) {
        return colourCode(row, property, value, code);
    } else if (type == QLatin1String("rect") || type == QLatin1String("point") || type == QLatin1String("size")) {
        static const QHash<QString, std::pair<int, QString>> kShapes = {
            {QStringLiteral("rect"), {4, QStringLiteral("QRect")}},
            {QStringLiteral("point"), {2, QStringLiteral("QPoint")}},
            {QStringLiteral("size"), {2, QStringLiteral("QSize")}}};
        const auto& [count, cppType] = kShapes.value(type);
        QList<int> c;
        if (!integerValues(row, value, count, c))
            return badValue(row, property, QStringLiteral("%1 integers").arg(count));
        QStringList parts;
        for (int part : c)
            parts << QString::number(part);
        code = QStringLiteral("%1(%2)").arg(cppType, parts.join(QStringLiteral(", ")));
    } else if (type == QLatin1String("font")) {
        return fontCode(row, property, value, prelude, code);
    } else if (type.startsWith(QLatin1String("enum:")) || type.startsWith(QLatin1String("flags:"))) {
        return enumCode(row, property, type, value, code);
    } else {
        return failRow(row, QStringLiteral("%1 has the unknown type %2 in the class table").arg(property, type));
    }
    return true;
}

bool FormGen::run(const QJsonObject& description, QByteArray& out)
{
    m_form = description.value(QStringLiteral("form")).toString();
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(m_form).hasMatch())
        return fail(QStringLiteral("the form needs a name that is an identifier"));
    if (QFileInfo(descriptionFile).completeBaseName() != m_form)
        return fail(QStringLiteral("the form %1 must be described in %1.json").arg(m_form));
    if (!expandRows(description.value(QStringLiteral("rows")).toArray(), {}))
        return false;
    return emitHeader(description, out);
}

// One setting or text of a row as a line of setupUi or retranslateUi.
bool FormGen::emitValue(const FormGenRow& row, const FormGenValue& value, bool translated, QString& into)
{
    const FormGenProperty* def = findProperty(row.className, value.property);
    QString prelude;
    QString code;
    if (!valueCode(row, value.property, *def, value.value, translated, prelude, code))
        return false;
    into += prelude;
    if (!def->setter.isEmpty()) {
        into += QStringLiteral("        %1->%2(%3);\n").arg(row.name, def->setter, code);
        return true;
    }
    static const QStringList kPlain = {QStringLiteral("int"),    QStringLiteral("bool"),  QStringLiteral("double"),
                                       QStringLiteral("string"), QStringLiteral("rect"),  QStringLiteral("point"),
                                       QStringLiteral("size")};
    into += QStringLiteral("        %1->setProperty(%2, %3(%4));\n")
                .arg(row.name, formGenLiteral(value.property),
                     kPlain.contains(def->type) ? QStringLiteral("QVariant") : QStringLiteral("QVariant::fromValue"), code);
    return true;
}

// The page itself: its name, size, font, focus, background, settings and texts.
bool FormGen::emitPage(const QJsonObject& description, FormGenRow& pageRow, QString& setup, QString& retranslate)
{
    const QString& page = m_form;
    pageRow.name = page;
    pageRow.className = QStringLiteral("CBgFrame_tollan");
    const QJsonArray size = description.value(QStringLiteral("size")).toArray();
    if (size.size() != 2 || size.at(0).toInt() <= 0 || size.at(1).toInt() <= 0)
        return fail(QStringLiteral("the form needs a size [width, height]"));
    setup += QStringLiteral("        if (%1->objectName().isEmpty()) %1->setObjectName(%2);\n").arg(page, formGenLiteral(page));
    setup += QStringLiteral("        %1->resize(QSize(%2, %3).expandedTo(%1->minimumSizeHint()));\n")
                 .arg(page)
                 .arg(size.at(0).toInt())
                 .arg(size.at(1).toInt());
    if (description.contains(QStringLiteral("font"))) {
        QString prelude;
        QString code;
        if (!valueCode(pageRow, QStringLiteral("font"), {QStringLiteral("font"), {}, false},
                       description.value(QStringLiteral("font")), false, prelude, code))
            return fail(QStringLiteral("the form's font needs a family, a point size and a weight"));
        setup += prelude + QStringLiteral("        %1->setFont(%2);\n").arg(page, code);
    }
    if (description.contains(QStringLiteral("focusPolicy"))) {
        const int focus = description.value(QStringLiteral("focusPolicy")).toInt(-1);
        if (focus < 0 || focus > 15)
            return fail(QStringLiteral("the form's focus policy is a Qt value"));
        setup += QStringLiteral("        %1->setFocusPolicy(Qt::FocusPolicy(%2));\n").arg(page).arg(focus);
    }
    const bool hasBackground = description.contains(QStringLiteral("background"));
    if (hasBackground) {
        QString prelude;
        QString code;
        if (!valueCode(pageRow, QStringLiteral("background"), {QStringLiteral("image"), {}, false},
                       description.value(QStringLiteral("background")), false, prelude, code)) {
            error = QStringLiteral("%1: background: image \"%2\" is no path of the add-on's manifest")
                        .arg(descriptionFile, description.value(QStringLiteral("background")).toString());
            return false;
        }
        setup += QStringLiteral("        %1->setBackgroundPixmap(%2);\n").arg(page, code);
    }
    // The page's own settings and texts: properties of the class setupUi takes.
    pageRow.className = hasBackground ? QStringLiteral("CBgFrame_tollan") : QStringLiteral("QWidget");
    if (!formGenReadPairs(description.value(QStringLiteral("settings")), pageRow.settings)
        || !formGenReadPairs(description.value(QStringLiteral("texts")), pageRow.texts))
        return fail(QStringLiteral("the form's settings and texts are [property, value] pairs"));
    for (const QList<FormGenValue>* values : {&pageRow.settings, &pageRow.texts}) {
        for (const FormGenValue& value : *values) {
            if (!findProperty(pageRow.className, value.property))
                return fail(QStringLiteral("the form: unknown property %1 of %2").arg(value.property, pageRow.className));
        }
    }
    for (const FormGenValue& setting : pageRow.settings) {
        if (!emitValue(pageRow, setting, false, setup))
            return false;
    }
    for (const FormGenValue& text : pageRow.texts) {
        if (!emitValue(pageRow, text, true, retranslate))
            return false;
    }
    return true;
}

// Each row: its member, its creation under its parent, its settings and texts.
bool FormGen::emitRows(QString& setup, QString& retranslate, QString& members, QStringList& headers)
{
    for (const FormGenRow& row : m_rows) {
        const FormGenClass& cls = classes.value(row.className);
        if (!cls.header.isEmpty() && !headers.contains(cls.header))
            headers << cls.header;
        members += QStringLiteral("    %1* %2;\n").arg(row.className, row.name);
        const QString parent = row.parent == QLatin1String("page") ? m_form : row.parent;
        QString arguments = parent;
        if (cls.constructor == QLatin1String("parent,name"))
            arguments += QStringLiteral(", nullptr");
        else if (cls.constructor == QLatin1String("parent,name,flags"))
            arguments += QStringLiteral(", nullptr, Qt::WindowFlags()");
        setup += QStringLiteral("        %1 = new %2(%3);\n").arg(row.name, row.className, arguments);
        setup += QStringLiteral("        %1->setObjectName(%2);\n").arg(row.name, formGenLiteral(row.name));
        if (!row.objectName.isEmpty())
            setup += QStringLiteral("        %1->setObjectName(%2);\n").arg(row.name, formGenLiteral(row.objectName));
        QString prelude;
        QString code;
        const FormGenProperty rect{QStringLiteral("rect"), {}, false};
        if (!valueCode(row, QStringLiteral("geometry"), rect, row.geometry, false, prelude, code))
            return false;
        setup += QStringLiteral("        %1->setGeometry(%2);\n").arg(row.name, code);
        for (const FormGenValue& setting : row.settings) {
            if (!emitValue(row, setting, false, setup))
                return false;
        }
        for (const FormGenValue& text : row.texts) {
            if (!emitValue(row, text, true, retranslate))
                return false;
        }
    }
    return true;
}

bool FormGen::emitConnections(const QJsonObject& description, QString& setup)
{
    const QString& page = m_form;
    for (const QJsonValue& value : description.value(QStringLiteral("connections")).toArray()) {
        const QJsonObject c = value.toObject();
        const QString sender = c.value(QStringLiteral("sender")).toString();
        const QString receiver = c.value(QStringLiteral("receiver")).toString();
        const QString signal = c.value(QStringLiteral("signal")).toString();
        const QString slot = c.value(QStringLiteral("slot")).toString();
        for (const QString& end : {sender, receiver}) {
            if (end != QLatin1String("page") && !m_rowByName.contains(end))
                return fail(QStringLiteral("connection: %1 is no row of the form").arg(end.isEmpty() ? QStringLiteral("\"\"") : end));
        }
        static const QRegularExpression signature(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\([A-Za-z0-9_:,<>*& ]*\\)$"));
        if (!signature.match(signal).hasMatch() || !signature.match(slot).hasMatch())
            return fail(QStringLiteral("connection from %1: signal and slot are signatures such as clicked()").arg(sender));
        setup += QStringLiteral("        QObject::connect(%1, SIGNAL(%2), %3, SLOT(%4));\n")
                     .arg(sender == QLatin1String("page") ? page : sender, signal,
                          receiver == QLatin1String("page") ? page : receiver, slot);
    }
    return true;
}

// The pictures a table's states give frame rows of their own, where they do: a
// frame by name, and the function that names its picture in a state.
QString formGenCaptionFrames(const CaptionPage& table)
{
    QStringList frames;
    QStringList rows;
    for (const CaptionState& state : table.states) {
        if (!state.on.isEmpty() || !state.frame.isEmpty())
            continue;
        for (auto it = state.frames.begin(); it != state.frames.end(); ++it) {
            if (!frames.contains(it.key()))
                frames << it.key();
            rows << QStringLiteral("            {CaptionState::%1, CaptionFrame::%2, %3},\n")
                        .arg(state.tableState, it.key(), formGenLiteral(QStringLiteral(":/img/") + it.value()));
        }
    }
    if (frames.isEmpty())
        return {};
    frames.sort();
    rows.sort();
    return QStringLiteral("    // The frames a state gives a picture of its own, and that picture; empty where it gives none.\n"
                          "    enum class CaptionFrame { %1 };\n"
                          "    static QString captionFramePicture(CaptionState state, CaptionFrame frame) {\n"
                          "        struct Picture {\n            CaptionState state;\n            CaptionFrame frame;\n"
                          "            const char* path;\n        };\n        static constexpr Picture kPictures[] = {\n%2"
                          "        };\n        for (const Picture& picture : kPictures)\n"
                          "            if (picture.state == state && picture.frame == frame)\n"
                          "                return QString::fromUtf8(picture.path);\n        return {};\n    }\n")
        .arg(frames.join(QStringLiteral(", ")), rows.join(QString()));
}

// The caption table's states for the form's class: the states and switches by
// name, and the picture each combination shows, so that the page's code sets a
// state and never spells a file name.
QString formGenCaptionStates(const CaptionPage& table)
{
    QStringList states;
    QHash<QString, unsigned> switchesOf; // a table's state -> the switches it has
    for (const CaptionState& state : table.states) {
        if (!states.contains(state.tableState))
            states << state.tableState;
        for (const QString& on : state.on)
            switchesOf[state.tableState] |= 1u << table.switches.indexOf(on);
    }
    QString text = QStringLiteral("\n    // The states of the form's caption table (%1): what the page shows, each with\n"
                                  "    // the captions of its controls drawn into its picture.\n")
                       .arg(QFileInfo(table.table).fileName());
    text += QStringLiteral("    enum class CaptionState { %1 };\n").arg(states.join(QStringLiteral(", ")));
    QStringList bits;
    for (int i = 0; i < table.switches.size(); ++i)
        bits << QStringLiteral("%1 = 1u << %2").arg(table.switches.at(i)).arg(i);
    text += QStringLiteral("    struct CaptionSwitch {\n        enum : unsigned { %1 };\n    };\n")
                .arg(bits.isEmpty() ? QStringLiteral("none = 0u") : bits.join(QStringLiteral(", ")));
    text += QStringLiteral("    // The picture that shows a state with the switches that are on; those the\n"
                           "    // state has none of are left out.\n"
                           "    static QString captionPicture(CaptionState state, unsigned switches = 0u) {\n"
                           "        struct Picture {\n            CaptionState state;\n            unsigned switches;\n"
                           "            const char* path;\n        };\n        static constexpr Picture kPictures[] = {\n");
    for (const CaptionState& state : table.states) {
        unsigned on = 0;
        for (const QString& name : state.on)
            on |= 1u << table.switches.indexOf(name);
        text += QStringLiteral("            {CaptionState::%1, %2u, %3},\n")
                    .arg(state.tableState)
                    .arg(on)
                    .arg(formGenLiteral(QStringLiteral(":/img/") + captionStatePicture(state)));
    }
    QStringList masks;
    for (const QString& state : states)
        masks << QStringLiteral("%1u").arg(switchesOf.value(state));
    text += QStringLiteral("        };\n        static constexpr unsigned kSwitchesOf[] = {%1};\n").arg(masks.join(QStringLiteral(", ")));
    text += QStringLiteral("        const unsigned on = switches & kSwitchesOf[int(state)];\n"
                           "        for (const Picture& picture : kPictures)\n"
                           "            if (picture.state == state && picture.switches == on)\n"
                           "                return QString::fromUtf8(picture.path);\n"
                           "        Q_ASSERT_X(false, \"captionPicture\", \"two options of one switch are on\");\n"
                           "        return captionPicture(state);\n"
                           "    }\n");
    return text + formGenCaptionFrames(table);
}

bool FormGen::emitHeader(const QJsonObject& description, QByteArray& out)
{
    const QString& page = m_form;
    FormGenRow pageRow;
    QString setup;
    QString retranslate;
    if (!emitPage(description, pageRow, setup, retranslate))
        return false;
    const bool hasBackground = pageRow.className == QLatin1String("CBgFrame_tollan");
    // Every form draws pictures through the shared picture loader.
    QStringList headers{QStringLiteral("framework/utilities/Utilities.h")};
    if (hasBackground)
        headers << QStringLiteral("widgets/BgFrame.h");
    QString members;
    if (!emitRows(setup, retranslate, members, headers))
        return false;
    setup += QStringLiteral("\n        retranslateUi(%1);\n").arg(page);
    if (!emitConnections(description, setup))
        return false;
    setup += QStringLiteral("\n        QMetaObject::connectSlotsByName(%1);\n").arg(page);

    QString text;
    text += QStringLiteral("#pragma once\n// Form %1, generated from %2 by tollan_formgen. Do not edit: edit the description.\n")
                .arg(page, QFileInfo(descriptionFile).fileName());
    for (const QString& header : std::as_const(m_valueHeaders))
        if (!headers.contains(header))
            headers << header;
    headers.sort();
    for (const QString& header : headers)
        text += header.startsWith(u'<') ? QStringLiteral("#include %1\n").arg(header)
                                        : QStringLiteral("#include \"%1\"\n").arg(header);
    text += QStringLiteral("\n");
    for (const char* qt : {"QColor", "QCoreApplication", "QFont", "QMetaObject", "QObject", "QPixmap", "QPoint",
                           "QRect", "QSize", "QString", "QVariant", "QWidget"})
        text += QStringLiteral("#include <%1>\n").arg(QLatin1String(qt));
    text += QStringLiteral("\nQT_BEGIN_NAMESPACE\n\nclass Ui_%1 {\npublic:\n").arg(page);
    text += members;
    if (captions)
        text += formGenCaptionStates(*captions);
    text += QStringLiteral("\n    void setupUi(%1* %2) {\n")
                .arg(hasBackground ? QStringLiteral("CBgFrame_tollan") : QStringLiteral("QWidget"), page);
    text += setup;
    text += QStringLiteral("    } // setupUi\n\n    void retranslateUi(QWidget* %1) {\n        Q_UNUSED(%1);\n").arg(page);
    text += retranslate;
    text += QStringLiteral("    } // retranslateUi\n};\n\nnamespace Ui {\nclass %1 : public Ui_%1 {};\n} // namespace Ui\n\nQT_END_NAMESPACE\n")
                .arg(page);
    out = text.toUtf8();
    return true;
}

// Replaces every value equal to a from by its to, counting each replacement's uses.
QJsonValue formGenReplace(const QJsonValue& value, const QList<QPair<QJsonValue, QJsonValue>>& replacements,
                          QList<int>& uses)
{
    for (int i = 0; i < replacements.size(); ++i) {
        if (value == replacements.at(i).first) {
            ++uses[i];
            return replacements.at(i).second;
        }
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& item : value.toArray())
            array.append(formGenReplace(item, replacements, uses));
        return array;
    }
    if (value.isObject()) {
        const QJsonObject from = value.toObject();
        QJsonObject object;
        for (auto it = from.begin(); it != from.end(); ++it)
            object.insert(it.key(), formGenReplace(it.value(), replacements, uses));
        return object;
    }
    return value;
}

bool formGenReadJson(const QString& path, QJsonObject& object);

// The description a deriving one stands for; false with the reason in error.
bool formGenDerive(const QString& path, const QJsonObject& derived, QJsonObject& out, QString& error)
{
    for (auto it = derived.begin(); it != derived.end(); ++it) {
        const QString key = it.key();
        if (key != QLatin1String("derive") && key != QLatin1String("replace") && key != QLatin1String("comment")) {
            error = QStringLiteral("%1: a deriving description holds only derive and replace, not %2")
                        .arg(path, key);
            return false;
        }
    }
    const QString baseName = derived.value(QStringLiteral("derive")).toString();
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(baseName).hasMatch()) {
        error = QStringLiteral("%1: derive names a form of the same folder").arg(path);
        return false;
    }
    QList<QPair<QJsonValue, QJsonValue>> replacements;
    const QJsonValue list = derived.value(QStringLiteral("replace"));
    if (!list.isArray() || list.toArray().isEmpty()) {
        error = QStringLiteral("%1: replace is a list of [from, to]").arg(path);
        return false;
    }
    for (const QJsonValue& item : list.toArray()) {
        const QJsonArray pair = item.toArray();
        if (pair.size() != 2 || pair.at(0).isNull() || pair.at(0).isObject()) {
            error = QStringLiteral("%1: replacement %2 is no [from, to]")
                        .arg(path)
                        .arg(replacements.size() + 1);
            return false;
        }
        replacements.append({pair.at(0), pair.at(1)});
    }
    const QString basePath = QFileInfo(path).dir().filePath(baseName + QStringLiteral(".json"));
    QJsonObject base;
    if (!formGenReadJson(basePath, base)) {
        error = QStringLiteral("%1: cannot read the base %2").arg(path, basePath);
        return false;
    }
    if (base.contains(QStringLiteral("derive"))) {
        error = QStringLiteral("%1: the base %2 derives itself; derive from a full description")
                    .arg(path, baseName);
        return false;
    }
    QList<int> uses(replacements.size(), 0);
    out = formGenReplace(base, replacements, uses).toObject();
    for (int i = 0; i < uses.size(); ++i) {
        if (uses.at(i) == 0) {
            error = QStringLiteral("%1: replacement %2 changes nothing in %3")
                        .arg(path)
                        .arg(i + 1)
                        .arg(baseName);
            return false;
        }
    }
    return true;
}

// The rows as the page lays them out: geometry in page coordinates, so a
// caption drawn from it follows a moved control or a moved parent.
QJsonObject FormGen::layout(const QJsonObject& description) const
{
    QJsonArray rows;
    QHash<QString, QPoint> origins;
    for (const FormGenRow& row : m_rows) {
        // Checked when the header was made: numbers, or expressions of the row's repeat.
        int g[4] = {};
        for (int i = 0; i < 4; ++i) {
            const QJsonValue v = row.geometry.toArray().at(i);
            QString ignored;
            g[i] = v.isString() ? FormGenExpression(v.toString(), row.variables).evaluate(ignored).value_or(0) : v.toInt();
        }
        const QPoint origin = origins.value(row.parent) + QPoint(g[0], g[1]);
        origins.insert(row.name, origin);
        QJsonObject o{{QStringLiteral("name"), row.name},
                      {QStringLiteral("class"), row.className},
                      {QStringLiteral("parent"), row.parent},
                      {QStringLiteral("geometry"), QJsonArray{origin.x(), origin.y(), g[2], g[3]}}};
        for (const FormGenValue& text : row.texts) {
            if (text.property == QLatin1String("namedAddress"))
                o.insert(QStringLiteral("namedAddress"), text.value);
        }
        for (const FormGenValue& setting : row.settings) {
            if (setting.property == QLatin1String("backgroundPixmap") ||
                setting.property == QLatin1String("backgroundPicture"))
                o.insert(QStringLiteral("picture"), setting.value);
            else if (setting.property == QLatin1String("visible") || setting.property == QLatin1String("hidden"))
                o.insert(setting.property, setting.value);
        }
        rows.append(o);
    }
    QJsonObject out{{QStringLiteral("form"), m_form},
                    {QStringLiteral("size"), description.value(QStringLiteral("size"))},
                    {QStringLiteral("rows"), rows}};
    if (description.contains(QStringLiteral("background")))
        out.insert(QStringLiteral("background"), description.value(QStringLiteral("background")));
    return out;
}

void formGenFail(const QString& text)
{
    std::fprintf(stderr, "tollan_formgen: %s\n", qPrintable(text));
}

bool formGenReadJson(const QString& path, QJsonObject& object)
{
    QString error;
    if (!tollan_tools::readJsonObject(path, object, error)) {
        formGenFail(error);
        return false;
    }
    return true;
}

bool formGenReadClasses(const QString& path, QHash<QString, FormGenClass>& classes)
{
    QJsonObject table;
    if (!formGenReadJson(path, table))
        return false;
    const QJsonObject all = table.value(QStringLiteral("classes")).toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        FormGenClass cls;
        cls.header = c.value(QStringLiteral("header")).toString();
        cls.base = c.value(QStringLiteral("base")).toString();
        cls.constructor = c.value(QStringLiteral("constructor")).toString(QStringLiteral("parent"));
        if (cls.constructor != QLatin1String("parent") && cls.constructor != QLatin1String("parent,name")
            && cls.constructor != QLatin1String("parent,name,flags")) {
            formGenFail(QStringLiteral("%1: class %2: unknown constructor %3").arg(path, it.key(), cls.constructor));
            return false;
        }
        const QJsonObject properties = c.value(QStringLiteral("properties")).toObject();
        for (auto p = properties.begin(); p != properties.end(); ++p) {
            const QJsonObject o = p.value().toObject();
            cls.properties.insert(p.key(), {o.value(QStringLiteral("type")).toString(),
                                            o.value(QStringLiteral("setter")).toString(),
                                            o.value(QStringLiteral("beforeAddress")).toBool()});
        }
        classes.insert(it.key(), cls);
    }
    return true;
}


// A header that did not change keeps its time: nothing that includes it is compiled again.
bool formGenWrite(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!tollan_tools::writeChanged(path, bytes, error)) {
        formGenFail(error);
        return false;
    }
    return true;
}

// The inputs of one form: the description, its base, the tables and the manifest.
struct FormGenInputs {
    QJsonObject description;
    QJsonObject styles;
    QSet<QString> images;
    std::optional<CaptionPage> captions;
    QStringList files;
};

bool formGenReadInputs(FormGen& gen, const QStringList& arguments, FormGenInputs& inputs)
{
    if (!formGenReadJson(gen.descriptionFile, inputs.description) || !formGenReadClasses(arguments.at(1), gen.classes)
        || !formGenReadJson(arguments.at(2), inputs.styles))
        return false;
    ImageManifest manifest;
    QString manifestError;
    if (!imageManifestRead(arguments.at(3), manifest, manifestError)) {
        formGenFail(manifestError);
        return false;
    }
    inputs.images = manifest.paths();
    inputs.files << gen.descriptionFile << arguments.at(1) << arguments.at(2) << arguments.at(3);
    const QDir folder = QFileInfo(gen.descriptionFile).dir();
    if (inputs.description.contains(QStringLiteral("derive"))) {
        QJsonObject full;
        QString error;
        if (!formGenDerive(gen.descriptionFile, inputs.description, full, error)) {
            formGenFail(error);
            return false;
        }
        inputs.files << folder.filePath(inputs.description.value(QStringLiteral("derive")).toString() + QStringLiteral(".json"));
        inputs.description = full;
    }
    // The caption table beside the description, read by the tables' own reader.
    const QString table = folder.filePath(QFileInfo(gen.descriptionFile).completeBaseName() + QStringLiteral(".captions.json"));
    if (QFileInfo::exists(table)) {
        CaptionPage page;
        QString error;
        if (!captionReadTable(table, inputs.description.value(QStringLiteral("background")).toString(), page, error,
                              &inputs.images)) {
            formGenFail(error);
            return false;
        }
        inputs.captions = page;
        inputs.files << table;
    }
    return true;
}

} // namespace

int formGenMain(int argc, char** argv)
{
    QStringList arguments = tollan_tools::arguments(argc, argv);
    QString depfile;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--depfile")) {
        depfile = arguments.at(1);
        arguments.remove(0, 2);
    }
    if (arguments.size() != 5 && arguments.size() != 6) {
        formGenFail(QStringLiteral("usage: tollan_formgen [--depfile <file>] <description.json> <classes.json> "
                                   "<styles.json> <manifest.json> <ui_Form.h> [<layout.json>]"));
        return 2;
    }
    FormGen gen;
    gen.descriptionFile = arguments.at(0);
    FormGenInputs inputs;
    if (!formGenReadInputs(gen, arguments, inputs))
        return 1;
    gen.styles = inputs.styles.value(QStringLiteral("styles")).toObject();
    gen.images = inputs.images;
    if (inputs.captions)
        gen.captions = &*inputs.captions;
    QByteArray header;
    if (!gen.run(inputs.description, header)) {
        formGenFail(gen.error);
        return 1;
    }
    if (!formGenWrite(arguments.at(4), header))
        return 1;
    if (arguments.size() == 6
        && !formGenWrite(arguments.at(5), QJsonDocument(gen.layout(inputs.description)).toJson(QJsonDocument::Indented)))
        return 1;
    return depfile.isEmpty() || formGenWrite(depfile, tollan_tools::depfile(arguments.at(4), inputs.files)) ? 0 : 1;
}
