#include "tools/manual/ManualControls.h"

#include "framework/memapi/MemProxy.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/utilities/Utilities.h"
#include "tools/common/ToolFiles.h"
#include "tools/drive/Drive.h"
#include "widgets/EqCurve.h"
#include "widgets/Express.h"
#include "widgets/GraphEditor.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QVariant>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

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
    {"buttonSolo", "Solo", "button: the instrument's solo switch, on for this part (one part at a time)"},
    {"closeButton", "X", "button: closes the dialog without initialising", "InitMixing"},
    {"btnAll", "ALL", "button: ticks Global, every part and vNET", "InitMixing"},
    {"btnClear", "CLEAR", "button: clears every tick", "InitMixing"},
    {"btnStart", "START", "button: initialises what is ticked", "InitMixing"},
    {"closeButton", "X", "button: closes the dialog without initialising", "InitPart"},
    {"btnAll", "ALL", "button: ticks Common, Wave and every element or drum key", "InitPart"},
    {"btnClear", "CLEAR", "button: clears every tick", "InitPart"},
    {"btnStart", "START", "button: initialises what is ticked", "InitPart"},
    {"btnClose", "X", "button: closes the dialog (hidden while a transfer runs)", "BulkDialog"},
    {"btnAll", "ALL", "button: ticks everything", "BulkDialog"},
    {"btnClear", "CLEAR", "button: clears every tick", "BulkDialog"},
    {"btnStart", "START", "button: starts the transfer (shown on line, once something is ticked)", "BulkDialog"},
    {"btnStop", "STOP", "button: stops the running transfer", "BulkDialog"},
    {"btnStart", "START", "button: starts the synchronisation (shown while a port reaches the instrument)", "SyncDialog_tollan"},
    {"btnStop", "STOP", "button: stops the running synchronisation", "SyncDialog_tollan"},
};

bool bareNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    return number.match(text).hasMatch();
}

// Numbers a control stands beside, as a user reads them: "1-8" for a run.
QString numbersText(const QStringList& numbers) {
    bool run = numbers.size() > 2;
    for (qsizetype i = 1; run && i < numbers.size(); ++i) run = numbers[i].toInt() == numbers[i - 1].toInt() + 1;
    return run ? numbers.first() + u'-' + numbers.last() : numbers.join(u' ');
}

// ---- the state a form shows ----------------------------------------------------------------

bool showsPicture(const QPixmap& shown, const QString& picture) {
    if (picture.isEmpty() || shown.isNull()) return false;
    const QString resource = QStringLiteral(":/img/") + picture;
    // Pages take their pictures from the shared ones: the same picture is the same pixmap.
    if (shown.cacheKey() == NS_Utilities_tollan::sharedPicture(resource).cacheKey()) return true;
    return QImage(resource).convertToFormat(QImage::Format_ARGB32) == shown.toImage().convertToFormat(QImage::Format_ARGB32);
}

QPixmap backgroundOf(const QObject* object) {
    return object->property("backgroundPixmap").value<QPixmap>();
}

// A row of the form as the form shows it: a widget shown under it, or a drawn
// element of a shown widget.
bool rowObjectShown(const QWidget* form, const QObject* object) {
    if (const auto* element = qobject_cast<const CExpress*>(object)) {
        const QWidget* holder = element->parentWidget();
        return !element->isHidden() && holder != nullptr && (holder == form || holder->isVisibleTo(form));
    }
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget != nullptr && widget->isVisibleTo(form);
}

// The state's background on the form itself or on a row that carries it.
bool showsBackgroundOf(const QWidget* form, const CaptionState& state) {
    if (state.picture.isEmpty()) return true;
    if (showsPicture(backgroundOf(form), state.picture)) return true;
    for (auto it = state.frames.cbegin(); it != state.frames.cend(); ++it) {
        const QObject* row = form->findChild<QObject*>(it.key());
        if (row != nullptr && rowObjectShown(form, row) && showsPicture(backgroundOf(row), state.picture)) return true;
    }
    return false;
}

// ---- a widget's row ------------------------------------------------------------------------

// The page's row a widget under the form stands for: of the rows of its name
// (a strip's copies "part<k>.<name>" among them), the one its place on the
// form overlaps most; the only one of its name when none does; with none of
// its name, the row of its class that covers most of its place and it most of
// the row's (a control the page's code places); -1 for none.
int rowOf(const CaptionPage& page, const QWidget* form, const QWidget* widget) {
    const QString name = widget->objectName();
    const QString copy = u'.' + name;
    const QRect placed(widget->mapTo(form, QPoint(0, 0)), widget->size());
    int best = -1;
    qint64 bestOverlap = 0;
    int named = -1;
    int namedCount = 0;
    for (int row = 0; row < page.rows.size(); ++row) {
        const CaptionRow& r = page.rows.at(row);
        if (r.name != name && !r.name.endsWith(copy)) continue;
        if (r.name == name) {
            named = row;
            ++namedCount;
        }
        const QRect overlap = r.rect.intersected(placed);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > bestOverlap) {
            best = row;
            bestOverlap = area;
        }
    }
    if (best >= 0) return best;
    if (namedCount > 0) return namedCount == 1 ? named : -1;
    // A control the page's code places from elsewhere has a row of the table's
    // own name: the one of its class on the place it covers, most of both.
    // The tables spell a class as the forms do, with the suffix its meta-object may lack.
    const auto bare = [](QString name) { return name.endsWith(QLatin1String("_tollan")) ? name.chopped(7) : name; };
    const QString className = bare(QString::fromLatin1(widget->metaObject()->className()));
    const qint64 placedArea = qint64(placed.width()) * placed.height();
    for (int row = 0; row < page.rows.size(); ++row) {
        const CaptionRow& r = page.rows.at(row);
        if (bare(r.className) != className) continue;
        const QRect overlap = r.rect.intersected(placed);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        const qint64 rowArea = qint64(r.rect.width()) * r.rect.height();
        if (2 * area >= std::max(placedArea, rowArea) && area > bestOverlap) {
            best = row;
            bestOverlap = area;
        }
    }
    return best;
}

// ---- parameters ----------------------------------------------------------------------------

// What a parameter with no range of its own has: its values follow another choice.
constexpr char kNoRange[] = "depends on the choice it belongs to";

QString displayText(ModelServiceIMemAPI_tollan* core, short block, short parameter, short channel, int value) {
    QString text;
    core->MAPI_getDisplayStringForValue(channel, 0, &text, nullptr, value, 0, block, parameter);
    return text.trimmed();
}

// What the information panel says of a parameter: its name (with the path
// when it has one) and its range, or every value text of a short list.
bool describeAddress(ModelServiceIMemAPI_tollan* core, short block, short parameter, short channel, ControlRow& row) {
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
        row.range = QString::fromLatin1(kNoRange);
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

// The notifiers a curve's points are bound to (an envelope's, an EQ's), in the
// curve's order; none for any other control.
QList<CSimpleNotifier_tollan*> curvePoints(QWidget* control) {
    if (const auto* curve = qobject_cast<const CGraphEdit_tollan*>(control)) return curve->notifierList();
    if (auto* curve = qobject_cast<CEqCurve_tollan*>(control)) return curve->getSimpleList();
    return {};
}

// The parameters of a curve a user drags the points of: every one its points
// are bound to, by name after the path they share; false for any other
// control, or fewer than two.
bool describeParameters(ModelServiceIMemAPI_tollan* core, QWidget* control, ControlRow& row) {
    QString path;
    QStringList parameters;
    const QList<CSimpleNotifier_tollan*> notifiers = curvePoints(control);
    for (const CSimpleNotifier_tollan* notifier : notifiers) {
        if (!notifier->memAPIReady()) continue;
        ControlRow one;
        if (!describeAddress(core, notifier->block, notifier->parameter, notifier->channel, one)) continue;
        if (parameters.isEmpty() && one.parameter.contains(QStringLiteral(" / ")))
            path = one.parameter.section(QStringLiteral(" / "), 0, -2) + QStringLiteral(" / ");
        const QString name = one.parameter.section(QStringLiteral(" / "), -1);
        // A point a drum key's curve leaves unbound is named by dashes.
        static const QRegularExpression unused(QStringLiteral("^-+$"));
        if (!unused.match(name).hasMatch() && !parameters.contains(name)) parameters.append(name);
    }
    if (parameters.size() < 2) return false;
    row.parameter = path + parameters.join(QStringLiteral(", "));
    row.range = QStringLiteral("each as in its own row");
    row.several = true;
    return true;
}

bool describeParameter(QWidget* control, TMemProxy_tollan* proxy, ControlRow& row) {
    auto* core = dynamic_cast<ModelServiceIMemAPI_tollan*>(proxy->memAPI);
    if (core == nullptr || !proxy->memAPIReady()) return false;
    return describeParameters(core, control, row) || describeAddress(core, proxy->block, proxy->parameter, proxy->channel, row);
}

QString kindOf(QWidget* widget) {
    if (!curvePoints(widget).isEmpty()) return QStringLiteral("curve: drag its points");
    if (qobject_cast<QAbstractButton*>(widget)) return QStringLiteral("button");
    if (qobject_cast<QLabel*>(widget)) return QStringLiteral("text");
    if (widget->inherits("QLineEdit")) return QStringLiteral("text field: a word to type");
    return QStringLiteral("control");
}

const ShownControl* shownControl(QWidget* widget) {
    const ShownControl* found = std::find_if(std::begin(kShownControls), std::end(kShownControls), [&](const ShownControl& control) {
        if (widget->objectName() != QLatin1String(control.name)) return false;
        if (control.holder == nullptr) return true;
        for (QWidget* up = widget; up != nullptr; up = up->parentWidget())
            if (up->inherits(control.holder)) return true;
        return false;
    });
    return found == std::end(kShownControls) ? nullptr : found;
}

// What names each shown row of a form in its state, by the row's name.
using Naming = QHash<QString, QList<CaptionOfControl>>;

} // namespace

bool ManualCaptions::read(const QString& build, QString& error) {
    const QDir lists(build + QStringLiteral("/captions"));
    const QStringList files = lists.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        error = QStringLiteral("no caption tables listed in %1").arg(lists.path());
        return false;
    }
    for (const QString& name : files) {
        QJsonObject list;
        if (!tollan_tools::readJsonObject(lists.filePath(name), list, error)) return false;
        m_inputs.append(lists.filePath(name));
        const QJsonArray pairs = list.value(QStringLiteral("forms")).toArray();
        for (const QJsonValue pair : pairs) {
            CaptionPage page;
            if (!captionRead(pair[0].toString(), pair[1].toString(), page, error)) return false;
            if (m_pages.contains(page.form)) {
                error = QStringLiteral("%1: a second table of the form %2").arg(page.table, page.form);
                return false;
            }
            m_inputs += page.inputs;
            m_pages.insert(page.form, page);
        }
    }
    return true;
}

const CaptionPage* ManualCaptions::page(const QString& form) const {
    const auto found = m_pages.constFind(form);
    return found == m_pages.constEnd() ? nullptr : &*found;
}

int shownCaptionState(const CaptionPage& page, const QWidget* form, QString& why) {
    int plain = -1;
    for (int state = 0; state < page.states.size() && plain < 0; ++state)
        if (page.states.at(state).frame.isEmpty() && showsBackgroundOf(form, page.states.at(state))) plain = state;
    if (plain < 0) {
        why = QStringLiteral("%1 shows none of the pictures of its caption table").arg(page.form);
        return -1;
    }
    // A frame over the page that shows one of its pictures tells a state of its own.
    for (int state = 0; state < page.states.size(); ++state) {
        const CaptionState& over = page.states.at(state);
        if (over.frame.isEmpty() || over.picture != page.states.at(plain).picture) continue;
        const QObject* frame = form->findChild<QObject*>(over.frame);
        if (frame == nullptr || !rowObjectShown(form, frame)) continue;
        if (showsPicture(backgroundOf(frame), captionStatePicture(over))) return state;
    }
    for (int state = 0; state < page.states.size(); ++state) {
        const CaptionState& over = page.states.at(state);
        const QObject* frame = over.frame.isEmpty() ? nullptr : form->findChild<QObject*>(over.frame);
        if (frame != nullptr && over.picture == page.states.at(plain).picture && rowObjectShown(form, frame)) {
            why = QStringLiteral("%1: %2 shows none of its pictures over %3").arg(page.form, over.frame, over.picture);
            return -1;
        }
    }
    return plain;
}

QString composedCaption(const QList<CaptionOfControl>& naming, const QSet<int>& namingTitles) {
    QStringList words, numbers, titles;
    for (const CaptionOfControl& caption : naming) {
        if (caption.title && !namingTitles.contains(caption.caption)) continue;
        QStringList& into = caption.title ? titles : bareNumber(caption.text) ? numbers : words;
        if (!into.contains(caption.text)) into.append(caption.text);
    }
    std::sort(numbers.begin(), numbers.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    QString caption = words.isEmpty() ? titles.value(0) : words.join(QStringLiteral(" / "));
    if (numbers.isEmpty()) return caption;
    return caption.isEmpty() ? numbersText(numbers) : caption + u' ' + numbersText(numbers);
}

namespace {

// The forms of a screen, each in the state it shows, and what names their rows there.
class ScreenForms {
public:
    ScreenForms(const ManualCaptions& captions, QWidget* root) : m_captions(captions), m_root(root) {}

    struct Form {
        ControlTable table; // form empty: no form's
        Naming naming;
        const CaptionPage* page = nullptr;
    };

    // The form a widget belongs to and the row it stands for there (-1: none):
    // the nearest form around it up to root whose table has a row for it, else
    // the nearest whose state shows, else none. A row of a form whose state
    // cannot be told ends the program.
    std::pair<Form*, int> place(QWidget* widget) {
        for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
            const CaptionPage* page = m_captions.page(up->objectName());
            const int row = page != nullptr ? rowOf(*page, up, widget) : -1;
            if (row >= 0) {
                if (Form* form = formOf(up, *page)) return {form, row};
                tollan_drive::fail(m_why.value(up));
            }
            if (up == m_root) break;
        }
        for (QWidget* up = widget; up != nullptr; up = up->parentWidget()) {
            if (const CaptionPage* page = m_captions.page(up->objectName()))
                if (Form* form = formOf(up, *page)) return {form, -1};
            if (up == m_root) break;
        }
        if (!m_forms.contains(nullptr)) m_forms.insert(nullptr, added());
        return {m_forms.value(nullptr), -1};
    }

    // The forms in the order they were met.
    const std::vector<std::unique_ptr<Form>>& forms() const { return m_order; }

private:
    // The form in the state it shows; null when its pictures do not tell one
    // (a diagram that draws its values into its picture).
    Form* formOf(QWidget* widget, const CaptionPage& page) {
        if (m_why.contains(widget)) return nullptr;
        if (!m_forms.contains(widget)) {
            QString why;
            const int state = shownCaptionState(page, widget, why);
            if (state < 0) {
                m_why.insert(widget, why);
                return nullptr;
            }
            Form* form = added();
            form->page = &page;
            form->table = {page.form, page.title, page.states.at(state).name, {}};
            for (const CaptionOfControl& caption : captionControls(page, state)) form->naming[caption.control].append(caption);
            m_forms.insert(widget, form);
        }
        return m_forms.value(widget);
    }

    Form* added() {
        m_order.push_back(std::make_unique<Form>());
        return m_order.back().get();
    }

    const ManualCaptions& m_captions;
    QWidget* m_root;
    std::vector<std::unique_ptr<Form>> m_order;
    QHash<QWidget*, Form*> m_forms;
    QHash<QWidget*, QString> m_why;
};

} // namespace

QList<ControlTable> controlsOf(QWidget* root, const ManualCaptions& captions, QSet<QString>& statesDone,
                               const ControlScope& scope) {
    const QString& prefix = scope.prefix;
    const QHash<QString, QString>& words = scope.words;
    QSet<QString> noStates;
    QSet<QString>& done = prefix.isEmpty() ? statesDone : noStates;
    const auto inside = [](QWidget* widget, QWidget* ancestor) { return ancestor == widget || ancestor->isAncestorOf(widget); };
    ScreenForms screen(captions, root);
    // The controls listed, before their captions are composed.
    struct Listed {
        ScreenForms::Form* form;
        QString rowName; // empty: no row of its form's table
        QWidget* widget;
        ControlRow row;
        bool bound;
    };
    QList<Listed> listed;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty()) continue;
        if (prefix.isEmpty() ? !widget->isVisibleTo(root) : !widget->objectName().startsWith(prefix)) continue;
        if (scope.only != nullptr && !inside(widget, scope.only)) continue;
        if (std::any_of(scope.leaveOut.begin(), scope.leaveOut.end(), [&](QWidget* out) { return inside(widget, out); })) continue;
        // A curve drawn for comparison with the page's own: its handles are hidden.
        if (const QVariant handles = widget->property("showHideHandle"); handles.isValid() && !handles.toBool()) continue;
        const auto [form, at] = screen.place(widget);
        if (form->page != nullptr && done.contains(form->table.form + u'/' + form->table.state)) continue;
        Listed control{form, at >= 0 ? form->page->rows.at(at).name : QString(), widget, {}, false};
        control.row.at = widget->mapTo(root, QPoint(0, 0));
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(widget);
        control.bound = proxy != nullptr && !proxy->namedAddress().isEmpty() && describeParameter(widget, proxy, control.row);
        // A name field: what it holds is typed, not chosen from a range.
        if (control.bound && widget->inherits("QLineEdit")) control.row.range = QStringLiteral("text");
        // A label bound to a name shows it and edits nothing.
        if (control.bound && qobject_cast<QLabel*>(widget) != nullptr && control.row.range == QLatin1String(kNoRange))
            control.row.range = QStringLiteral("text, shown only");
        listed.append(control);
    }
    // The titles of groups, by form and caption, over the listed controls with no caption of their own.
    QHash<std::pair<const ScreenForms::Form*, int>, QSet<QString>> uncaptioned;
    for (const Listed& control : std::as_const(listed)) {
        const QList<CaptionOfControl> naming = control.form->naming.value(control.rowName);
        if (std::any_of(naming.begin(), naming.end(), [](const CaptionOfControl& caption) { return !caption.title; })) continue;
        for (const CaptionOfControl& caption : naming) uncaptioned[{control.form, caption.caption}].insert(control.rowName);
    }
    QHash<const ScreenForms::Form*, QSet<QString>> seen;
    // A column of elements' or parts' controls told apart by their numbers
    // alone is one row: by form, the stem of its caption (its words, or what
    // names it when nothing else does) and parameter, the row and its numbers.
    struct Numbered {
        qsizetype row;
        QString stem;
        QList<int> numbers;
    };
    QHash<const ScreenForms::Form*, QHash<QString, Numbered>> numbered;
    for (Listed& control : listed) {
        ControlRow& row = control.row;
        bool bound = control.bound;
        QWidget* widget = control.widget;
        QString stem;
        QList<int> numbers;
        if (!control.rowName.isEmpty()) {
            QList<CaptionOfControl> naming = control.form->naming.value(control.rowName);
            QSet<int> soleTitles;
            for (const CaptionOfControl& caption : naming)
                if (caption.title && uncaptioned.value({control.form, caption.caption}).size() == 1) soleTitles.insert(caption.caption);
            row.caption = composedCaption(naming, soleTitles);
            for (const CaptionOfControl& caption : std::as_const(naming))
                if (!caption.title && bareNumber(caption.text) && !numbers.contains(caption.text.toInt())) numbers.append(caption.text.toInt());
            naming.removeIf([](const CaptionOfControl& caption) { return !caption.title && bareNumber(caption.text); });
            stem = composedCaption(naming, soleTitles);
        }
        const auto ownWords = [&](const QString& caption) {
            row.caption = caption;
            stem.clear();
            numbers.clear();
        };
        if (const QString word = words.value(widget->objectName()); !word.isEmpty()) ownWords(word);
        if (const ShownControl* shown = prefix.isEmpty() ? shownControl(widget) : nullptr) {
            ownWords(QString::fromUtf8(shown->caption));
            if (!bound) row.parameter = QString::fromUtf8(shown->does);
            else row.parameter += QStringLiteral(" (") + QString::fromUtf8(shown->does) + u')';
            bound = true;
        }
        if (!bound && row.caption.isEmpty()) continue;
        // An unused place of an effect's parameter list.
        if (!prefix.isEmpty() && (!bound || row.parameter.endsWith(QStringLiteral("---")))) continue;
        row.captioned = !row.caption.isEmpty() && !bareNumber(row.caption);
        // Nothing on the screen names it, or a number alone: what it is says it.
        if (!row.captioned) {
            const QString name = bound && !row.several ? row.parameter.section(QStringLiteral(" / "), -1) : kindOf(widget);
            row.caption = row.caption.isEmpty() ? name : name + u' ' + row.caption;
            if (stem.isEmpty()) stem = name;
        }
        if (!bound) row.parameter = kindOf(widget);
        // One row for a column of strips or elements: the part, element or drum key it is in goes without saying.
        static const QRegularExpression number(QStringLiteral("\\b(Part|Element)\\d+\\b"));
        static const QRegularExpression key(QStringLiteral("\\bDrum Key [A-G]#?-?\\d+\\b"));
        row.parameter.replace(number, QStringLiteral("\\1 n")).replace(key, QStringLiteral("Drum Key n"));
        if (seen[control.form].contains(row.caption + u'\n' + row.parameter)) continue;
        seen[control.form].insert(row.caption + u'\n' + row.parameter);
        QList<ControlRow>& rows = control.form->table.rows;
        if (!numbers.isEmpty() && !stem.isEmpty()) {
            const QString together = stem + u'\n' + row.parameter;
            auto found = numbered[control.form].find(together);
            if (found != numbered[control.form].end()) {
                for (int n : std::as_const(numbers))
                    if (!found->numbers.contains(n)) found->numbers.append(n);
                std::sort(found->numbers.begin(), found->numbers.end());
                QStringList texts;
                for (int n : std::as_const(found->numbers)) texts.append(QString::number(n));
                rows[found->row].caption = found->stem + u' ' + numbersText(texts);
                continue;
            }
            numbered[control.form].insert(together, {rows.size(), stem, numbers});
        }
        rows.append(row);
    }
    QList<ControlTable> result;
    for (const auto& form : screen.forms()) {
        ControlTable& table = form->table;
        if (table.rows.isEmpty()) continue;
        // A value field beside a captioned knob edits the same parameter: the knob's row says it.
        QSet<QString> captionedParameters;
        for (const ControlRow& row : std::as_const(table.rows))
            if (row.captioned) captionedParameters.insert(row.parameter);
        table.rows.removeIf([&](const ControlRow& row) { return !row.captioned && captionedParameters.contains(row.parameter); });
        std::stable_sort(table.rows.begin(), table.rows.end(), [](const ControlRow& a, const ControlRow& b) {
            return a.at.y() / 8 != b.at.y() / 8 ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
        });
        result.append(table);
    }
    for (const ControlTable& table : std::as_const(result))
        if (!table.form.isEmpty()) done.insert(table.form + u'/' + table.state);
    return result;
}
