#include "tools/manual/ManualControls.h"

#include "framework/memapi/MemProxy.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <tuple>

const QString kFormTitle = QStringLiteral("@title");

namespace {

// Controls no caption table names, since their pictures show their own words
// (the online switch names its state) or a value (a wave's name): what they
// show and what they do.
struct ShownControl {
    const char* name;
    const char* caption;
    const char* does;
    const char* holder = nullptr; // the class of the dialog it is in, where a name serves several
};
constexpr ShownControl kShownControls[] = {
    {"btnOnline", "OFFLINE / ONLINE", "switch: shows whether the editor is on line; opens Synchronize"},
    {"labelWaveLibrary", "the wave's name", "opens the wave library"},
    {"labelArpLibrary", "the arpeggio type's name", "opens the arpeggio library"},
    {"btnStore", "Store", "button: stores the voice at the chosen place", "StoreSuperClass"},
    {"btnStore", "Store", "button: makes the instrument keep its settings", "Utility_tollan"},
    {"btnImport", "Import", "button: imports the chosen voices"},
};

// A title over a group of controls, kept apart from their own captions.
QString groupKey(const QString& name) {
    return QStringLiteral("@group:") + name;
}

// The name of a form's strips of another form (its copies' rows are "<name>1.<row>").
QString stripKey(const QString& stripForm) {
    return QStringLiteral("@strip:") + stripForm;
}

} // namespace

// A strip's row "part1.sliderLevel" names the column of every copy; the
// copies' widgets go by their own names inside a frame "part<k>". A title
// ("place": "title") heads a group and is no control's own caption.
bool readCaptionTables(const QString& source, CaptionTables& tables, QString& error) {
    QDirIterator it(source + QStringLiteral("/addons"), {QStringLiteral("*.captions.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1").arg(file.fileName());
            return false;
        }
        const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
        const QString formName = table.value(QStringLiteral("form")).toString();
        QHash<QString, QString>& form = tables[formName];
        form.insert(kFormTitle, table.value(QStringLiteral("title")).toString(formName));
        for (const QJsonValue strip : table.value(QStringLiteral("strips")).toArray())
            form.insert(stripKey(strip[QStringLiteral("form")].toString()), strip[QStringLiteral("name")].toString());
        for (const QJsonValue caption : table.value(QStringLiteral("captions")).toArray()) {
            const QJsonObject row = caption.toObject();
            QString text = row.value(QStringLiteral("text")).toString();
            const QString unit = row.value(QStringLiteral("unit")).toString();
            if (!unit.isEmpty()) text += QStringLiteral(" (") + unit + QLatin1Char(')');
            const bool title = row.value(QStringLiteral("place")).toString() == QStringLiteral("title");
            for (const QJsonValue control : row.value(QStringLiteral("controls")).toArray())
                form.insert(title ? groupKey(control.toString()) : control.toString(), text);
        }
    }
    return true;
}

namespace {

// The caption of a widget and the form it belongs to: the nearest form around
// it whose table names it, by its name or, inside a copy of a strip form the
// table lays over its page, by the first copy's row. A caption that is a bare
// number (a tab or a switch of a numbered row) reads as the title of its
// group, or as the parameter's name where it has none.
std::pair<QString, QString> captionOf(const CaptionTables& tables, QWidget* widget, QWidget* root) {
    const QString name = widget->objectName();
    if (name.isEmpty()) return {};
    QStringList passed;
    for (QWidget* form = widget->parentWidget(); form != nullptr; form = form->parentWidget()) {
        const auto table = tables.constFind(form->objectName());
        if (table != tables.constEnd()) {
            QStringList keys;
            for (const QString& inner : std::as_const(passed))
                if (const QString strip = table->value(stripKey(inner)); !strip.isEmpty())
                    keys.append(strip + QStringLiteral("1.") + name);
            keys.append(name);
            for (const QString& key : std::as_const(keys)) {
                const auto text = table->constFind(key);
                if (text == table->constEnd()) continue;
                static const QRegularExpression number(QStringLiteral("^\\d+$"));
                const QString group = table->value(groupKey(key));
                if (number.match(*text).hasMatch()) return {group, table.key()};
                return {*text, table.key()};
            }
        }
        passed.append(form->objectName());
        if (form == root) break;
    }
    return {};
}

QString formOf(const CaptionTables& tables, QWidget* widget, QWidget* root) {
    for (QWidget* form = widget; form != nullptr; form = form->parentWidget()) {
        if (tables.contains(form->objectName())) return form->objectName();
        if (form == root) break;
    }
    return {};
}

QString displayText(ModelServiceIMemAPI_tollan* core, short block, short parameter, short channel, int value) {
    QString text;
    core->MAPI_getDisplayStringForValue(channel, 0, &text, nullptr, value, 0, block, parameter);
    return text.trimmed();
}

// What the information panel says of the parameter: its name (with the path
// when it has one) and its range, or every value text of a short list.
bool describeParameter(TMemProxy_tollan* proxy, ControlRow& row) {
    auto* core = dynamic_cast<ModelServiceIMemAPI_tollan*>(proxy->memAPI);
    if (core == nullptr || !proxy->memAPIReady()) return false;
    const short block = proxy->block, parameter = proxy->parameter, channel = proxy->channel;
    QString name, path;
    core->MAPI_getParamName(block, parameter, channel, name, nullptr);
    core->MAPI_getParamPath(block, parameter, channel, path);
    if (name.trimmed().isEmpty()) return false;
    row.parameter = path.trimmed().isEmpty() ? name.trimmed() : path.trimmed() + QStringLiteral(" / ") + name.trimmed();
    const int minimum = core->MAPI_getIndParamMin(block, parameter, channel, nullptr);
    const int maximum = core->MAPI_getIndParamMax(block, parameter, channel, nullptr);
    if (maximum < minimum) return true;
    const QString low = displayText(core, block, parameter, channel, minimum);
    const QString high = displayText(core, block, parameter, channel, maximum);
    bool numeric = true;
    low.toDouble(&numeric);
    // What the core shows for one value whatever value is asked (a name), or a
    // list with one entry, tells the current state, not a range.
    if (maximum == minimum) {
        row.range = QStringLiteral("depends on the choice it belongs to");
    } else if (!low.isEmpty() && low == high) {
        row.range = QStringLiteral("text");
    } else if (!numeric && maximum - minimum <= 11) {
        // A short list of words: every value text.
        QStringList texts;
        for (int value = minimum; value <= maximum; ++value) texts.append(displayText(core, block, parameter, channel, value));
        row.range = texts.join(QStringLiteral(", "));
    } else {
        row.range = QStringLiteral("%1 ... %2").arg(low.isEmpty() ? QString::number(minimum) : low,
                                                      high.isEmpty() ? QString::number(maximum) : high);
    }
    return true;
}

QString kindOf(QWidget* widget) {
    if (qobject_cast<QAbstractButton*>(widget)) return QStringLiteral("button");
    if (qobject_cast<QLabel*>(widget)) return QStringLiteral("text");
    return QStringLiteral("control");
}

} // namespace

QList<std::pair<QString, QList<ControlRow>>> controlsOf(QWidget* root, const CaptionTables& tables,
                                                       QSet<QString>& formsDone, const QString& prefix,
                                                       const QHash<QString, QString>& words) {
    QSet<QString> noForms;
    QSet<QString>& done = prefix.isEmpty() ? formsDone : noForms;
    QHash<QString, QList<ControlRow>> byForm;
    QStringList order;
    QSet<QString> seen;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty()) continue;
        if (prefix.isEmpty() ? !widget->isVisibleTo(root) : !widget->objectName().startsWith(prefix)) continue;
        ControlRow row;
        row.at = widget->mapTo(root, QPoint(0, 0));
        QString form;
        std::tie(row.caption, form) = captionOf(tables, widget, root);
        if (const QString word = words.value(widget->objectName()); !word.isEmpty()) row.caption = word;
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(widget);
        bool bound = proxy != nullptr && !proxy->namedAddress().isEmpty() && describeParameter(proxy, row);
        // A name field: what it holds is typed, not chosen from a range.
        if (bound && widget->inherits("QLineEdit")) row.range = QStringLiteral("text");
        const ShownControl* shown = std::find_if(std::begin(kShownControls), std::end(kShownControls),
                                                 [&](const ShownControl& control) {
                                                     if (widget->objectName() != QLatin1String(control.name)) return false;
                                                     if (control.holder == nullptr) return true;
                                                     for (QWidget* up = widget; up != nullptr; up = up->parentWidget())
                                                         if (up->inherits(control.holder)) return true;
                                                     return false;
                                                 });
        if (shown != std::end(kShownControls) && prefix.isEmpty()) {
            row.caption = QString::fromUtf8(shown->caption);
            if (!bound) row.parameter = QString::fromUtf8(shown->does);
            else row.parameter += QStringLiteral(" (") + QString::fromUtf8(shown->does) + u')';
            bound = true;
        }
        if (!bound && row.caption.isEmpty()) continue;
        if (form.isEmpty()) form = formOf(tables, widget, root);
        if (done.contains(form)) continue;
        // An unused place of an effect's parameter list.
        if (!prefix.isEmpty() && (!bound || row.parameter.endsWith(QStringLiteral("---")))) continue;
        row.captioned = !row.caption.isEmpty();
        if (!row.captioned) row.caption = row.parameter.section(QStringLiteral(" / "), -1);
        if (!bound) row.parameter = kindOf(widget);
        // One row for a column of strips or elements: the part or element it is in goes without saying.
        static const QRegularExpression number(QStringLiteral("\\b(Part|Element)\\d+\\b"));
        row.parameter.replace(number, QStringLiteral("\\1 n"));
        const QString key = form + u'\n' + row.caption + u'\n' + row.parameter;
        if (seen.contains(key)) continue;
        seen.insert(key);
        if (!byForm.contains(form)) order.append(form);
        byForm[form].append(row);
    }
    QList<std::pair<QString, QList<ControlRow>>> result;
    for (const QString& form : std::as_const(order)) {
        QList<ControlRow> rows = byForm.value(form);
        // A value field beside a captioned knob edits the same parameter: the knob's row says it.
        QSet<QString> captionedParameters;
        for (const ControlRow& row : std::as_const(rows))
            if (row.captioned) captionedParameters.insert(row.parameter);
        rows.removeIf([&](const ControlRow& row) { return !row.captioned && captionedParameters.contains(row.parameter); });
        std::stable_sort(rows.begin(), rows.end(), [](const ControlRow& a, const ControlRow& b) {
            return a.at.y() / 8 != b.at.y() / 8 ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
        });
        result.append({form, rows});
    }
    for (const QString& form : std::as_const(order))
        if (!form.isEmpty()) done.insert(form);
    return result;
}

