// Makes the help document the Help menu opens: the editor program as
// tollan-editor runs it, offscreen, taken to each of its screens once; for
// each, a picture of the window as the program draws it and a table of its
// controls (the caption tables beside the forms, the parameter each control is
// bound to with its range or value texts, as the information panel tells
// them), with a short introduction from docs/manual/<chapter>.txt (first line
// the title). Then the keyboard shortcuts from the menus' actions, the status
// texts of recalls, synchronisations and bulk transfers, and what the editor
// does not do on Linux (the README's section). Written with QPdfWriter.
//   TOLLAN_MANUAL_OUTPUT  the PDF to write (written atomically)
//   TOLLAN_MANUAL_SOURCE  the source tree (docs/manual, the forms' caption tables, README.md)
// Ends with 3 when a screen cannot be reached or the document cannot be written.
#include "console/TransferEnding.h"
#include "framework/memapi/MemProxy.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostProgram.h"
#include "platform/host/HostRecall.h"
#include "platform/host/tests/quit/ReachableWidgets.h"
#include "widgets/VPopup.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr int kStepMs = 20000;
// Time for what a click posts (a slide, a page's first paint) to be done.
constexpr int kSettleMs = 30;
// The editor's state "00kEditorState/kOnline" while it talks to the instrument.
constexpr int kOnlineState = 2;

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "tollan_manual: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::exit(3);
}

QString sourceDir() {
    return QString::fromLocal8Bit(qgetenv("TOLLAN_MANUAL_SOURCE"));
}

// ---- captions: <Form>.captions.json beside the forms ---------------------------------------

// Form name -> control name -> caption. A strip's row "part1.sliderLevel" names
// the column of every copy; the copies' widgets go by their own names. The
// table's "title" (what a user calls the form) is kept under kFormTitle, a
// name no control has.
using CaptionTables = QHash<QString, QHash<QString, QString>>;
const QString kFormTitle = QStringLiteral("@title");

CaptionTables readCaptionTables() {
    CaptionTables tables;
    QDirIterator it(sourceDir() + QStringLiteral("/addons"), {QStringLiteral("*.captions.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read %1").arg(file.fileName()));
        const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
        const QString formName = table.value(QStringLiteral("form")).toString();
        QHash<QString, QString>& form = tables[formName];
        form.insert(kFormTitle, table.value(QStringLiteral("title")).toString(formName));
        for (const QJsonValue caption : table.value(QStringLiteral("captions")).toArray()) {
            const QJsonObject row = caption.toObject();
            QString text = row.value(QStringLiteral("text")).toString();
            const QString unit = row.value(QStringLiteral("unit")).toString();
            if (!unit.isEmpty()) text += QStringLiteral(" (") + unit + QLatin1Char(')');
            for (const QJsonValue control : row.value(QStringLiteral("controls")).toArray()) {
                const QString name = control.toString();
                form.insert(name, text);
                const qsizetype dot = name.lastIndexOf(u'.');
                if (dot >= 0 && !form.contains(name.mid(dot + 1))) form.insert(name.mid(dot + 1), text);
            }
        }
    }
    return tables;
}

// The caption of a widget and the form it belongs to: the nearest form around
// it whose table names it.
std::pair<QString, QString> captionOf(const CaptionTables& tables, QWidget* widget, QWidget* root) {
    const QString name = widget->objectName();
    if (name.isEmpty()) return {};
    for (QWidget* form = widget->parentWidget(); form != nullptr; form = form->parentWidget()) {
        const auto table = tables.constFind(form->objectName());
        if (table != tables.constEnd()) {
            if (const auto text = table->constFind(name); text != table->constEnd()) return {*text, table.key()};
        }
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

// ---- the controls of a screen ----------------------------------------------------------------

struct ControlRow {
    QPoint at;
    QString caption;
    QString parameter;
    QString range;
    bool captioned = true;
};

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
    // A short list of words: every value text.
    if (!numeric && maximum - minimum <= 11) {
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

// The controls under root a user sees, by form, each parameter once; forms
// already described in an earlier chapter are left out. With a prefix, the
// controls so named, hidden ones too (the knobs an effect editor stands in for
// edit the same parameters), whatever chapter had their form.
QList<std::pair<QString, QList<ControlRow>>> controlsOf(QWidget* root, const CaptionTables& tables,
                                                       QSet<QString>& formsDone, const QString& prefix = {}) {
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
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(widget);
        const bool bound = proxy != nullptr && !proxy->namedAddress().isEmpty() && describeParameter(proxy, row);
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

// ---- the document ---------------------------------------------------------------------------

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// docs/manual/<chapter>.txt: the title on the first line, then paragraphs
// (blank lines between) and lists ("- " lines).
std::pair<QString, QString> introduction(const QString& chapter) {
    QFile file(sourceDir() + QStringLiteral("/docs/manual/") + chapter + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) fail(QStringLiteral("no introduction %1").arg(file.fileName()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QString html;
    QString paragraph;
    bool inList = false;
    auto flush = [&] {
        if (!paragraph.isEmpty()) html += QStringLiteral("<p>") + escaped(paragraph.trimmed()) + QStringLiteral("</p>");
        paragraph.clear();
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QStringLiteral("- "))) {
            flush();
            if (!inList) html += QStringLiteral("<ul>");
            inList = true;
            html += QStringLiteral("<li>") + escaped(line.mid(2)) + QStringLiteral("</li>");
            continue;
        }
        if (inList && (line.isEmpty() || !lines[i].startsWith(u' '))) {
            html += QStringLiteral("</ul>");
            inList = false;
        }
        if (line.isEmpty())
            flush();
        else
            paragraph += line + u' ';
    }
    flush();
    if (inList) html += QStringLiteral("</ul>");
    return {lines.value(0).trimmed(), html};
}

class Manual {
public:
    explicit Manual(CaptionTables tables) : m_tables(std::move(tables)) {}

    // A chapter: a picture of what root shows and the table of its controls.
    void screen(const QString& chapter, QWidget* root, QWidget* table = nullptr, const QString& prefix = {}) {
        const auto [title, intro] = introduction(chapter);
        QImage picture = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString name = QStringLiteral("pic%1").arg(m_pictures.size());
        m_pictures.append({name, picture});
        m_html += QStringLiteral("<h1 style=\"page-break-before: always\">%1</h1>%2").arg(escaped(title), intro);
        // Sized once the page's width is known.
        m_html += QStringLiteral("<p align=\"center\">@@%1@@</p>").arg(name);
        for (const auto& [form, rows] : controlsOf(table ? table : root, m_tables, m_formsDone, prefix)) {
            const QString heading = !prefix.isEmpty() ? QStringLiteral("Parameters of the effect")
                                    : form.isEmpty() ? QStringLiteral("Further controls")
                                                     : QStringLiteral("Controls: ") + m_tables.value(form).value(kFormTitle, form);
            controlTable(heading, rows);
        }
    }

    // The lines of text a dialog shows, as it shows them now.
    void says(QWidget* root) {
        QStringList lines;
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root) && !label->text().trimmed().isEmpty())
                lines.append(QStringLiteral("<li>") + escaped(label->text().simplified()) + QStringLiteral("</li>"));
        lines.removeDuplicates();
        if (lines.isEmpty()) return;
        m_html += QStringLiteral("<h3>What it says here</h3><ul>") + lines.join(QString()) + QStringLiteral("</ul>");
    }

    // A table of controls a form names no caption for, by the texts they show.
    void controlTable(const QString& heading, const QList<ControlRow>& rows) {
        m_html += QStringLiteral("<h3>%1</h3>").arg(escaped(heading));
        m_html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                                 "<tr><th>Caption</th><th>Parameter</th><th>Range or values</th></tr>");
        for (const ControlRow& row : rows)
            m_html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                          .arg(escaped(row.caption), escaped(row.parameter), escaped(row.range));
        m_html += QStringLiteral("</table>");
    }

    void text(const QString& chapter, const QString& body) {
        const auto [title, intro] = introduction(chapter);
        m_html += QStringLiteral("<h1 style=\"page-break-before: always\">%1</h1>%2%3").arg(escaped(title), intro, body);
    }

    bool write(const QString& path) {
        const auto [title, intro] = introduction(QStringLiteral("title"));
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        document.setDefaultStyleSheet(QStringLiteral("h1 { font-size: 16pt; } h3 { font-size: 10pt; } "
                                                     "th { background-color: #dddddd; } td, th { font-size: 8pt; }"));
        for (const auto& [name, picture] : std::as_const(m_pictures))
            document.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        {
            QPdfWriter writer(&file);
            writer.setTitle(title);
            writer.setCreator(QStringLiteral("tollan_manual"));
            writer.setPageSize(QPageSize(QPageSize::A4));
            // print() lays the document out in screen pixels with margins of 2 cm of its own.
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            writer.setResolution(150);
            const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
            const int textWidth = int((writer.pageLayout().paintRect(QPageLayout::Inch).width() - 2 * 2 / 2.54) * dpi) - 8;
            QString body = m_html;
            for (const auto& [name, picture] : std::as_const(m_pictures)) {
                const int width = std::min(picture.width(), textWidth);
                body.replace(QStringLiteral("@@%1@@").arg(name),
                             QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\">")
                                 .arg(name)
                                 .arg(width)
                                 .arg(picture.height() * width / std::max(1, picture.width())));
            }
            document.setHtml(
                QStringLiteral("<html><body><h1>%1</h1>%2%3</body></html>").arg(escaped(title), intro, body));
            document.print(&writer);
        }
        return file.commit();
    }

private:
    CaptionTables m_tables;
    QSet<QString> m_formsDone;
    QList<std::pair<QString, QImage>> m_pictures;
    QString m_html;
};

// ---- driving the editor ----------------------------------------------------------------------

using tollan_drive::reachable;
using tollan_drive::reachableNamed;
using tollan_drive::shownArea;

QWidget* waitForNamed(QWidget* window, const QString& name) {
    QWidget* found = tollan_drive::waitForReachable(window, name, kStepMs);
    if (found == nullptr)
        fail(QStringLiteral("no %1 to reach; in reach: %2").arg(name, tollan_drive::reachableNames(window).join(u' ')));
    return found;
}

void click(QWidget* window, QWidget* widget) {
    tollan_drive::clickThroughWindow(window, widget);
}

void clickThrough(QWidget* window, const QString& names) {
    for (const QString& name : names.split(u',')) {
        click(window, waitForNamed(window, name));
        QTest::qWait(kSettleMs);
    }
}

QSet<QWidget*> shownWidgets() {
    QSet<QWidget*> shown;
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isVisible()) shown.insert(widget);
    return shown;
}

// The largest of the widgets shown since before that do not sit inside
// another of them: a window of its own, or a page the shell put into its own.
QWidget* newlyShown(const QSet<QWidget*>& before) {
    const QSet<QWidget*> now = shownWidgets();
    QWidget* best = nullptr;
    for (QWidget* widget : now) {
        if (before.contains(widget) || widget->inherits("QMenu") || widget->inherits("QToolTip")) continue;
        QWidget* parent = widget->isWindow() ? nullptr : widget->parentWidget();
        if (parent != nullptr && !before.contains(parent)) continue;
        const auto area = [](QWidget* w) { return qint64(w->width()) * w->height(); };
        if (best == nullptr || area(widget) > area(best)) best = widget;
    }
    return best;
}

// Opens what open() shows in a window of its own (a dialog, modal or not, or
// a pop-up), hands it to take() once it has painted, and closes it.
void captureWindow(const std::function<void()>& open, const std::function<void(QWidget*)>& take,
                   const QString& what) {
    const QSet<QWidget*> before = shownWidgets();
    auto done = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void()>>();
    QElapsedTimer since;
    since.start();
    *poll = [=]() {
        QWidget* found = newlyShown(before);
        if (found == nullptr) {
            if (since.elapsed() > kStepMs) fail(QStringLiteral("%1 did not open").arg(what));
            QTimer::singleShot(50, *poll);
            return;
        }
        QPointer<QWidget> window = found;
        QTest::qWait(kSettleMs * 2);
        if (window.isNull()) fail(QStringLiteral("%1 closed by itself").arg(what));
        take(window);
        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->reject();
        else if (QApplication::activePopupWidget() == window.data())
            QTest::keyClick(window.data(), Qt::Key_Escape);
        if (!window.isNull() && window->isVisible()) window->close();
        *done = true;
    };
    QTimer::singleShot(0, *poll);
    open();
    if (!QTest::qWaitFor([&] { return *done; }, kStepMs * 2)) fail(QStringLiteral("%1 not captured").arg(what));
    *poll = nullptr;
    QTest::qWait(kSettleMs);
}

// The library pop-up that slid into the window, once it has come to rest.
QWidget* shownLibrary(QWidget* window) {
    QWidget* popup = nullptr;
    QRect last;
    int still = 0;
    QTest::qWaitFor(
        [&] {
            popup = nullptr;
            for (QWidget* widget : window->findChildren<QWidget*>())
                if (widget->inherits("LibrarySuperClass_tollan") && widget->isVisible()) popup = widget;
            if (popup == nullptr) return false;
            const QRect now = popup->geometry();
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 8;
        },
        kStepMs);
    if (popup == nullptr || still < 8) fail(QStringLiteral("no library pop-up came"));
    QTest::qWait(kSettleMs);
    return popup;
}

QAction* menuAction(QMainWindow* window, const QString& menuText, const QString& itemText) {
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        for (QAction* menu : bar->actions())
            if (menu->menu() && menu->text().remove(u'&') == menuText)
                for (QAction* item : menu->menu()->actions())
                    if (item->text().remove(u'&') == itemText) return item;
    fail(QStringLiteral("no menu item %1 > %2").arg(menuText, itemText));
}

void setValueOf(QWidget* window, const QString& name, int value) {
    auto* proxy = dynamic_cast<TMemProxy_tollan*>(waitForNamed(window, name));
    if (proxy == nullptr || !proxy->setInformation(double(value)))
        fail(QStringLiteral("cannot set %1 to %2").arg(name).arg(value));
    QTest::qWait(kSettleMs * 2);
}

// ---- chapters from the program's own tables ------------------------------------------------

QString shortcutsTable(QMainWindow* window) {
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                                  "<tr><th>Menu</th><th>Command</th><th>Keys</th></tr>");
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) continue;
            if (item->menu()) {
                walk(item->menu(), path + QStringLiteral(" > ") + item->text().remove(u'&'));
                continue;
            }
            const QString keys = item->shortcut().toString(QKeySequence::NativeText);
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                        .arg(escaped(path), escaped(item->text().remove(u'&')), escaped(keys.isEmpty() ? QStringLiteral("-") : keys));
        }
    };
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        for (QAction* menu : bar->actions())
            if (menu->menu()) walk(menu->menu(), menu->text().remove(u'&'));
    return html + QStringLiteral("</table>");
}

QString statusTable() {
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                                  "<tr><th>The status bar says</th><th>Why</th><th>What to do</th></tr>");
    auto row = [&](const QString& said, const QString& meaning, const QString& todo) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>").arg(escaped(said), escaped(meaning), escaped(todo));
    };
    row(QString::fromLatin1(tollan_host::kHostRecallStarted), QStringLiteral("Editor > Recall is running."),
        QStringLiteral("Wait, or stop it with Editor > Cancel Recall."));
    // Every ending the editor reports, with the formatter's own reason and remedy.
    for (const Transfer::Entry& entry : Transfer::table())
        row(entry.text, entry.reason.isEmpty() ? QStringLiteral("-") : entry.reason,
            entry.remedy.isEmpty() ? QStringLiteral("Nothing.") : entry.remedy);
    row(QString::fromLatin1(tollan_host::kHostNoMidiText), QStringLiteral("The system lists no MIDI port."),
        QStringLiteral("Connect the instrument (or start its MIDI driver); the list is read again every 2 seconds."));
    return html + QStringLiteral("</table>");
}

// The README's section on what the editor does not do here, as it stands.
QString linuxLimits() {
    QFile file(sourceDir() + QStringLiteral("/README.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) fail(QStringLiteral("no README.md"));
    const QString readme = QString::fromUtf8(file.readAll());
    const QString heading = QStringLiteral("## What the editor does not do here\n");
    const qsizetype start = readme.indexOf(heading);
    if (start < 0) fail(QStringLiteral("README.md has no section \"What the editor does not do here\""));
    const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + heading.size());
    QString section = readme.mid(start + heading.size(), end < 0 ? -1 : end - start - heading.size());
    section.remove(u'`');
    QString html;
    for (const QString& paragraph : section.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        html += QStringLiteral("<p>") + escaped(paragraph.simplified()) + QStringLiteral("</p>");
    return html;
}

struct PageChapter {
    const char* chapter;
    const char* clicks; // tree entries, in turn
};

// The edit screen's pages, in the tree's order.
constexpr PageChapter kPages[] = {
    {"part-general", "selectPartCommonGeneral"},
    {"part-arpeggiator", "selectPartCommonArpeggiator"},
    {"part-control-set", "selectPartCommonControlSet"},
    {"part-lfo", "selectPartCommonLFO"},
    {"part-effect", "selectPartCommonEffect"},
    {"element-oscillator", "selectNormalElement,selectElementOscillatorPitch"},
    {"element-filter", "selectElementFilter,selectElementFilterTypeFEG"},
    {"element-filter-scale", "selectElementFilterScale"},
    {"element-amplitude", "selectElementAmplitude,selectElementAmplitudeLevelPanAEG"},
    {"element-amplitude-scale", "selectElementAmplitudeScale"},
    {"element-lfo-eq", "selectElementLFOEQ"},
    {"element-all", "selectNormalElementAll"},
    {"multi-name", "commonSelect,selectMultiCommon,selectMultiCommonMultiName"},
    {"multi-master-fx-eq", "selectMultiCommonMasterFXEQ"},
    {"multi-effect", "selectMultiCommonEffect"},
    {"global-controller-assign", "selectGlobalSettings,selectGlobalSettingsControllerAssign"},
    {"global-micro-tuning", "selectGlobalSettingsMicroTuning"},
};

// The add-on editors the part's insertion effect page shows for its types.
struct EffectChapter {
    const char* chapter;
    int type;
};
constexpr EffectChapter kEffectEditors[] = {
    {"effect-flanger", 17},      {"effect-phaser-mono", 21}, {"effect-phaser-stereo", 22}, {"effect-comp300", 32},
    {"effect-wah-auto", 35},     {"effect-wah-touch", 36},   {"effect-wah-pedal", 37},     {"effect-eq500", 48},
};
// The ones the multi's reverb block shows for its types.
constexpr EffectChapter kReverbEditors[] = {{"effect-reverb-hall", 1}, {"effect-reverb-room", 4}};

struct MenuChapter {
    const char* chapter;
    const char* menu;
    const char* item;
};
constexpr MenuChapter kDialogs[] = {
    {"dialog-setup", "File", "Setup..."},
    {"dialog-import", "File", "Import..."},
    {"dialog-init-mixing", "Edit", "Initialize Current Mixing..."},
    {"dialog-init-part", "Edit", "Initialize Current Part Voice..."},
    {"dialog-store-voice", "Edit", "Store Voice..."},
    {"dialog-data-sync", "Bulk", "Data Sync..."},
    {"dialog-about", "Help", "About"},
};

// The library pop-ups the window's name fields open.
constexpr PageChapter kLibraries[] = {
    {"library-voice", "labelVoiceLibrary"},
    {"library-multi", "labelMultiLibrary"},
    {"library-phrase", "labelPhraseLibrary"},
};

// The library pop-ups' form has no caption table: its controls by the texts
// their pictures show, in the order of the form.
struct VisibleControl {
    const char* name; // object name, or the class of an unnamed widget
    const char* text;
    const char* kind;
};
constexpr VisibleControl kLibraryControls[] = {
    {"closeButton", "X", "button"},
    {"buttonCategory", "CATEGORY", "button"},
    {"buttonBank", "BANK", "button"},
    {"buttonRefresh", "REFRESH", "button"},
    {"CLibraryList_tollan", "The library's entries, by folder", "list"},
    {"buttonFolderUp", "Arrow up: previous folder", "button"},
    {"buttonFolderDown", "Arrow down: next folder", "button"},
    {"searchWord", "The black field at the bottom: a word to search for", "text field"},
    {"buttonFavorite", "FAVORITES", "button"},
    {"buttonAudition", "AUDITION", "button"},
    {"closeOK", "OK", "button"},
    {"closeCancel", "CANCEL", "button"},
};

QList<ControlRow> libraryControls(QWidget* popup) {
    QList<ControlRow> rows;
    for (const VisibleControl& control : kLibraryControls) {
        const QString name = QString::fromLatin1(control.name);
        const auto shown = [&](QWidget* widget) {
            return widget->isVisibleTo(popup) && (widget->objectName() == name || widget->inherits(control.name));
        };
        const QList<QWidget*> widgets = popup->findChildren<QWidget*>();
        if (std::any_of(widgets.begin(), widgets.end(), shown))
            rows.append({{}, QString::fromLatin1(control.text), QString::fromLatin1(control.kind), {}});
    }
    return rows;
}

void makeManual(tollan_host::HostApplication& editor) {
    QElapsedTimer clock;
    clock.start();
    Manual manual(readCaptionTables());
    QMainWindow* window = editor.window();
    window->activateWindow();
    QTest::qWaitForWindowExposed(window);
    QTest::qWait(kSettleMs);

    manual.screen(QStringLiteral("main-window"), window);
    clickThrough(window, QStringLiteral("btnVoice"));
    manual.screen(QStringLiteral("mixer-voice"), window);
    clickThrough(window, QStringLiteral("btnMulti"));
    clickThrough(window, QStringLiteral("selectADvNET"));
    manual.screen(QStringLiteral("mixer-audio-in"), window);
    // Back to the part strips, the first part selected.
    clickThrough(window, QStringLiteral("selectPart,select"));

    auto* slide = qobject_cast<QAbstractButton*>(waitForNamed(window, QStringLiteral("slideScreenButton")));
    if (!tollan_drive::slideToEditScreen(window, slide, kStepMs))
        fail(QStringLiteral("the edit screen did not come"));
    QTest::qWait(kSettleMs);
    manual.screen(QStringLiteral("edit-screen"), window);
    for (const PageChapter& page : kPages) {
        clickThrough(window, QString::fromLatin1(page.clicks));
        manual.screen(QString::fromLatin1(page.chapter), window);
    }
    clickThrough(window, QStringLiteral("select,selectNormalPartCommon,selectPartCommonEffect"));
    for (const EffectChapter& effect : kEffectEditors) {
        setValueOf(window, QStringLiteral("effectType"), effect.type);
        manual.screen(QString::fromLatin1(effect.chapter), window, waitForNamed(window, QStringLiteral("EffectParamSuperClass")),
                      QStringLiteral("effectDialParam"));
    }
    clickThrough(window, QStringLiteral("commonSelect,selectMultiCommon,selectMultiCommonEffect,selectReverb"));
    for (const EffectChapter& effect : kReverbEditors) {
        setValueOf(window, QStringLiteral("effectType"), effect.type);
        manual.screen(QString::fromLatin1(effect.chapter), window, waitForNamed(window, QStringLiteral("EffectParamSuperClass")),
                      QStringLiteral("effectDialParam"));
    }
    for (const PageChapter& library : kLibraries) {
        click(window, waitForNamed(window, QString::fromLatin1(library.clicks)));
        QWidget* popup = shownLibrary(window);
        manual.screen(QString::fromLatin1(library.chapter), window, popup);
        const QList<ControlRow> rows = libraryControls(popup);
        if (rows.isEmpty()) fail(QStringLiteral("%1 shows none of its controls").arg(QString::fromLatin1(library.chapter)));
        manual.controlTable(QStringLiteral("Controls: Library pop-up"), rows);
        click(window, waitForNamed(window, QStringLiteral("closeCancel")));
        if (!QTest::qWaitFor([&] { return !popup->isVisible(); }, kStepMs))
            fail(QStringLiteral("%1 did not close").arg(QString::fromLatin1(library.chapter)));
    }
    // The multi library selected the multi's row: the part's commands need a part.
    clickThrough(window, QStringLiteral("select"));
    for (const MenuChapter& dialog : kDialogs) {
        QAction* action = menuAction(window, QString::fromLatin1(dialog.menu), QString::fromLatin1(dialog.item));
        if (!action->isEnabled()) fail(QStringLiteral("%1 is disabled").arg(action->text()));
        captureWindow([action] { action->trigger(); },
                      [&](QWidget* shown) { manual.screen(QString::fromLatin1(dialog.chapter), shown); },
                      QString::fromLatin1(dialog.chapter));
    }
    // Off line the online switch opens the synchronisation dialog, which says why it cannot start.
    captureWindow([&] { click(window, waitForNamed(window, QStringLiteral("btnOnline"))); },
                  [&](QWidget* shown) {
                      manual.screen(QStringLiteral("dialog-synchronize"), shown);
                      manual.says(shown);
                  },
                  QStringLiteral("dialog-synchronize"));
    // The hardware utility edits the instrument's own settings and is offered
    // only on line: the editor's state says on line while it is taken, and off
    // line again after (which closes it, as a lost instrument would). Last, so
    // no later picture shows what going off line leaves in the status bar.
    TMemProxy_tollan* bound = nullptr;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(widget);
        if (proxy != nullptr && proxy->memAPI != nullptr && proxy->memAPIReady()) bound = proxy;
    }
    if (bound == nullptr) fail(QStringLiteral("no control bound to the editor"));
    QObject holder;
    CSimpleNotifier_tollan* online =
        CSimpleNotifier_tollan::Create(*bound->memAPI, &holder, QStringLiteral("00kEditorState/kOnline"), 0, nullptr);
    const int offline = online->getValue();
    online->setValue(kOnlineState);
    QAction* utility = menuAction(window, QStringLiteral("File"), QStringLiteral("Hardware Utility..."));
    if (!QTest::qWaitFor([&] { return utility->isEnabled(); }, kStepMs))
        fail(QStringLiteral("%1 stays disabled on line").arg(utility->text()));
    captureWindow([utility] { utility->trigger(); },
                  [&](QWidget* shown) { manual.screen(QStringLiteral("dialog-hardware-utility"), shown); },
                  QStringLiteral("dialog-hardware-utility"));
    online->setValue(offline);
    manual.text(QStringLiteral("shortcuts"), shortcutsTable(window));
    manual.text(QStringLiteral("status"), statusTable());
    manual.text(QStringLiteral("linux"), linuxLimits());

    const QString output = QString::fromLocal8Bit(qgetenv("TOLLAN_MANUAL_OUTPUT"));
    QDir().mkpath(QFileInfo(output).absolutePath());
    if (!manual.write(output)) fail(QStringLiteral("cannot write %1").arg(output));
    std::printf("manual: %s written in %lld ms\n", qPrintable(output), static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
}

} // namespace

int main(int, char** argv) {
    if (qEnvironmentVariableIsEmpty("TOLLAN_MANUAL_OUTPUT") || qEnvironmentVariableIsEmpty("TOLLAN_MANUAL_SOURCE"))
        fail(QStringLiteral("TOLLAN_MANUAL_OUTPUT and TOLLAN_MANUAL_SOURCE must be set"));
    tollan_host::HostProgramHooks hooks;
    hooks.shown = [](tollan_host::HostApplication& editor) {
        editor.setAskHook([](const QString&, const QString&) { return tollan_host::HostUnsavedAnswer::Discard; });
        makeManual(editor);
        editor.requestQuit();
    };
    // Only the program's name: the editor reads its own arguments.
    int count = 1;
    return tollan_host::hostProgramRun(count, argv, hooks);
}
