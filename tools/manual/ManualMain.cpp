// Makes the help document the Help menu opens: the editor program as
// tollan-editor runs it, offscreen, taken to each of its screens once; for
// each, a picture of the page, panel or dialog as the program draws it and a
// table of its controls (the caption tables beside the forms, the parameter
// each control is bound to with its range or value texts, as the information
// panel tells them), with a short introduction from docs/manual/<chapter>.txt
// (first line the title). Then the keyboard shortcuts from the menus'
// actions, the status texts of recalls, synchronisations and bulk transfers,
// and what the editor does not do on Linux (the README's section).
//   TOLLAN_MANUAL_OUTPUT  the PDF to write (written atomically)
//   TOLLAN_MANUAL_SOURCE  the source tree (docs/manual, the forms' caption tables, README.md)
//   TOLLAN_MANUAL_DEPFILE where to write what the manual was made from (a depfile), if set
// Ends with 3 when a screen cannot be reached or the document cannot be written.
#include "console/TimerThread.h"
#include "console/TransferEnding.h"
#include "console/VornNameTables.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/memapi/MemProxy.h"
#include "framework/memapi/SimpleNotifier.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostProgram.h"
#include "platform/host/HostRecall.h"
#include "platform/siminstrument/SimInitialMemory.h"
#include "platform/siminstrument/SimInstrument.h"
#include "platform/siminstrument/SimVirtualPorts.h"
#include "tools/common/ToolFiles.h"
#include "tools/drive/Drive.h"
#include "tools/drive/EditScreenPages.h"
#include "tools/manifest/ImageManifest.h"
#include "tools/manual/ManualControls.h"
#include "tools/manual/ManualDocument.h"
#include "tools/manual/ManualText.h"
#include "widgets/ErasePixmap.h"
#include "widgets/Express.h"
#include "widgets/VPopup.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

extern const char* const tollan_drive::kProgramName = "tollan_manual";

namespace {

using tollan_drive::click;
using tollan_drive::fail;
using tollan_drive::kStepMs;
using tollan_drive::waitForNamed;
using tollan_drive::waitUntil;

// The editor's state "00kEditorState/kOnline" while it talks to the instrument.
constexpr int kOnlineState = 2;
// Grabs of a screen that must come out the same as the one before, an
// event-loop turn apart, before it counts as at rest (a slide ended, a
// coalesced refresh painted). A dialog with a glowing button changes every
// 100 ms all along: one equal pair is all it can be asked for.
constexpr int kStillGrabs = 3;
constexpr int kStillGrabsGlowing = 1;

QString sourceDir() {
    return QString::fromLocal8Bit(qgetenv("TOLLAN_MANUAL_SOURCE"));
}

// What docs/manual/<chapter>.txt says, its marked names collected.
ManualText chapterText(const QString& chapter) {
    const QString name = QStringLiteral("docs/manual/") + chapter + QStringLiteral(".txt");
    QFile file(sourceDir() + u'/' + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) fail(QStringLiteral("no introduction %1").arg(file.fileName()));
    ManualText text;
    QString error;
    if (!readManualText(QString::fromUtf8(file.readAll()), name, text, error)) fail(error);
    return text;
}

// What the program showed on the screens pictured: the words a chapter's text may name.
ManualWords& shownWords() {
    static ManualWords words;
    return words;
}

// The texts the widgets under root show, as a user reads them.
void noteShownWords(QWidget* root) {
    ManualWords& words = shownWords();
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets)) {
        if (!widget->isVisibleTo(root) && widget != root) continue;
        const QVariant text = widget->property("text");
        if (text.isValid() && text.canConvert<QString>()) {
            const QString said = text.toString().remove(u'&').simplified();
            words.addName(said);
            words.addSays(said);
        }
        // A list's entries, as it shows them: its label, under its category.
        if (auto* popup = qobject_cast<CVPopup_tollan*>(widget)) {
            words.addName(popup->text());
            for (const QString& item : popup->labelList()) {
                QString category, label;
                popup->splitCategory(item, category, label);
                words.addName(category);
                words.addName(label);
            }
        }
    }
    // Texts drawn into their widget's painting.
    for (CExpress* drawn : root->findChildren<CExpress*>())
        if (drawn->isVisible() && drawn->parentWidget() != nullptr && drawn->parentWidget()->isVisible()) {
            words.addName(drawn->displayText());
            words.addSays(drawn->displayText());
        }
    words.addName(root->window()->windowTitle());
}

// ---- driving the editor ----------------------------------------------------------------------

// Waits until what root shows stays the same over a few turns of the event loop.
void waitForStill(QWidget* root, const QString& what, int grabs = kStillGrabs) {
    QPointer<QWidget> watched(root);
    QImage last;
    int same = 0;
    waitUntil(
        [&] {
            if (watched.isNull()) fail(QStringLiteral("%1 closed by itself").arg(what));
            QImage now = watched->grab().toImage();
            same = now == last ? same + 1 : 0;
            last = std::move(now);
            return same >= grabs;
        },
        QStringLiteral("%1 did not come to rest").arg(what));
}

// Clicks the named widgets in turn, each once it is in reach; what a click
// brings is waited for by the next name, or by the picture coming to rest.
void clickThrough(QWidget* window, const QString& names) {
    for (const QString& name : names.split(u',')) click(window, waitForNamed(window, name));
}

// The names of the panels shown, for a failure message.
QString largeShown(QWidget* window) {
    QStringList names;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->isVisible() && widget->width() >= 200 && widget->height() >= 150 && !widget->objectName().isEmpty())
            names.append(QStringLiteral("%1(%2 %3x%4)")
                             .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                             .arg(widget->width())
                             .arg(widget->height()));
    return names.join(u' ');
}

// The shown widget so named or of that class, reachable or not (a page under the window's frame).
QWidget* shownNamed(QWidget* window, const QString& name) {
    QWidget* found = nullptr;
    waitUntil(
        [&] {
            for (QWidget* widget : window->findChildren<QWidget*>())
                if (widget->isVisible() && (widget->objectName() == name || widget->inherits(qPrintable(name))))
                    return (found = widget) != nullptr;
            return false;
        },
        QStringLiteral("no %1 is shown; large widgets shown: %2").arg(name, largeShown(window)));
    return found;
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
// a pop-up), hands it to take() once it is at rest, and closes it.
void captureWindow(const std::function<void()>& open, const std::function<void(QWidget*)>& take,
                   const QString& what) {
    const QSet<QWidget*> before = shownWidgets();
    QPointer<QWidget> shown;
    bool done = false;
    // open() may run a dialog's own event loop: the capture runs inside it.
    auto poll = std::make_shared<std::function<void()>>();
    QElapsedTimer since;
    since.start();
    *poll = [&, poll]() {
        QWidget* found = newlyShown(before);
        if (found == nullptr) {
            if (since.elapsed() > kStepMs) fail(QStringLiteral("%1 did not open").arg(what));
            QTimer::singleShot(10, *poll);
            return;
        }
        shown = found;
        waitForStill(found, what, kStillGrabsGlowing);
        take(found);
        // What take did may have closed it, and a dialog that deletes itself on closing goes.
        if (auto* dialog = qobject_cast<QDialog*>(shown.data()))
            dialog->reject();
        else if (!shown.isNull() && QApplication::activePopupWidget() == shown.data())
            QTest::keyClick(shown.data(), Qt::Key_Escape);
        if (!shown.isNull() && shown->isVisible()) shown->close();
        done = true;
    };
    QTimer::singleShot(0, *poll);
    open();
    waitUntil([&] { return done && (shown.isNull() || !shown->isVisible()); },
              QStringLiteral("%1 not captured and closed").arg(what));
    *poll = nullptr;
}

// The library pop-up that slid into the window, once it has come to rest.
QWidget* shownLibrary(QWidget* window) {
    QWidget* popup = nullptr;
    waitUntil(
        [&] {
            for (QWidget* widget : window->findChildren<QWidget*>())
                if (widget->inherits("LibrarySuperClass_tollan") && widget->isVisible()) popup = widget;
            return popup != nullptr;
        },
        QStringLiteral("no library pop-up came"));
    QRect last;
    int still = 0;
    waitUntil(
        [&] {
            const QRect now = popup->geometry();
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= kStillGrabs;
        },
        QStringLiteral("the library pop-up did not come to rest"));
    waitForStill(popup, QStringLiteral("the library pop-up"));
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
    waitUntil(
        [&] {
            double now = 0, minimum = 0, maximum = 0;
            bool valid = false;
            return proxy->getInformation(now, minimum, maximum, valid) && valid && int(now) == value;
        },
        QStringLiteral("%1 did not take %2").arg(name).arg(value));
}

// The core's heart-beat held while the editor's state says on line with no
// instrument there: its timers run at a scale that puts the next tick beyond
// the hold, and the beat is armed anew at both ends (a tick queued before the
// hold only re-arms it at that scale).
class HeartBeatHold {
public:
    explicit HeartBeatHold(VornQObject_tollan* companion)
        : m_companion(companion), m_scale(Vorn_Timing::timeScale()) {
        Vorn_Timing::setTimeScale(kHeld);
        m_companion->startHeartBeatTimer();
    }
    ~HeartBeatHold() {
        Vorn_Timing::setTimeScale(m_scale);
        m_companion->startHeartBeatTimer();
    }
    HeartBeatHold(const HeartBeatHold&) = delete;
    HeartBeatHold& operator=(const HeartBeatHold&) = delete;

private:
    // Every interval becomes the longest a timer waits (weeks).
    static constexpr double kHeld = 1e9;
    VornQObject_tollan* m_companion;
    double m_scale;
};

// The editor core the window's controls are bound to.
VornIMemAPI_tollan& editorCore(QMainWindow* window) {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(widget);
        if (proxy == nullptr || proxy->memAPI == nullptr || !proxy->memAPIReady()) continue;
        if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(proxy->memAPI)) return *core;
    }
    fail(QStringLiteral("no control bound to the editor"));
}

// The editor's on-line state, written for as long as the object lives and
// restored after; the heart-beat is held meanwhile.
class OnLineWhile {
public:
    explicit OnLineWhile(QMainWindow* window) {
        VornIMemAPI_tollan& core = editorCore(window);
        auto* companion = qobject_cast<VornQObject_tollan*>(core.MAPI_qself());
        if (companion == nullptr) fail(QStringLiteral("the editor core has no companion"));
        m_hold = std::make_unique<HeartBeatHold>(companion);
        m_online = CSimpleNotifier_tollan::Create(core, &m_holder, QStringLiteral("00kEditorState/kOnline"), 0,
                                                  nullptr);
        m_offline = m_online->getValue();
        m_online->setValue(kOnlineState);
    }
    ~OnLineWhile() { m_online->setValue(m_offline); }

private:
    QObject m_holder;
    std::unique_ptr<HeartBeatHold> m_hold;
    CSimpleNotifier_tollan* m_online = nullptr;
    int m_offline = 0;
};

// ---- chapters from the program's own tables ------------------------------------------------

// The menu bar's commands as they are now, each with its keys; hidden ones left out.
struct MenuCommand {
    QString menu; // its menu's title, a submenu's path after it
    QString command;
    QString keys;
};
QList<MenuCommand> menuCommands(QMainWindow* window) {
    QList<MenuCommand> commands;
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || !item->isVisible()) continue;
            if (item->menu()) {
                walk(item->menu(), path + QStringLiteral(" > ") + item->text().remove(u'&'));
                continue;
            }
            // Every key the command answers to (redo has two).
            QStringList keys;
            for (const QKeySequence& key : item->shortcuts()) keys.append(key.toString(QKeySequence::NativeText));
            commands.append({path, item->text().remove(u'&'), keys.join(QStringLiteral(", "))});
        }
    };
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        for (QAction* menu : bar->actions())
            if (menu->menu() && menu->isVisible()) walk(menu->menu(), menu->text().remove(u'&'));
    return commands;
}

// Every menu command with its keys, from the menus' own actions in multi mode
// and in voice mode: a command one mode only shows says which.
ManualTable shortcutsTable(const QList<MenuCommand>& multi, const QList<MenuCommand>& voice) {
    ManualTable table{{}, {QStringLiteral("Menu"), QStringLiteral("Command"), QStringLiteral("Keys"), QStringLiteral("Only in")}, {}, {}};
    const auto same = [](const MenuCommand& one, const MenuCommand& other) {
        return one.menu == other.menu && one.command == other.command;
    };
    const auto row = [](const MenuCommand& command, const QString& only) {
        return QStringList{command.menu, command.command, command.keys.isEmpty() ? QStringLiteral("-") : command.keys, only};
    };
    QList<std::pair<MenuCommand, QString>> rows;
    for (const MenuCommand& command : multi) {
        const bool both = std::any_of(voice.cbegin(), voice.cend(), [&](const MenuCommand& each) { return same(each, command); });
        rows.append({command, both ? QString() : QStringLiteral("multi mode")});
    }
    // A command of voice mode alone goes after the one before it there.
    for (qsizetype i = 0; i < voice.size(); ++i) {
        if (std::any_of(multi.cbegin(), multi.cend(), [&](const MenuCommand& each) { return same(each, voice[i]); })) continue;
        qsizetype at = rows.size();
        if (i > 0)
            for (qsizetype r = 0; r < rows.size(); ++r)
                if (same(rows[r].first, voice[i - 1])) at = r + 1;
        rows.insert(at, {voice[i], QStringLiteral("voice mode")});
    }
    for (const auto& [command, only] : std::as_const(rows)) table.rows.append(row(command, only));
    return table;
}

// What the context menu offers where a right click opens it.
ManualTable contextMenusTable(const QList<std::pair<QString, QStringList>>& menus) {
    ManualTable table{QStringLiteral("Context menus"), {QStringLiteral("A right click on"), QStringLiteral("The menu offers")}, {}, {}};
    for (const auto& [where, entries] : menus) table.rows.append({where, entries.join(QStringLiteral(", "))});
    return table;
}

// Each reason once, with the beginnings it follows and what to do after each.
QList<QStringList> reasonRows(const QList<Transfer::Entry>& entries) {
    struct Why {
        QStringList beginnings;
        QStringList remedies; // by beginning, where they differ
        QStringList plainRemedies;
    };
    QList<std::pair<QString, Why>> byReason;
    for (const Transfer::Entry& entry : entries) {
        if (entry.reason.isEmpty()) continue;
        const qsizetype at = entry.text.indexOf(entry.reason);
        QString beginning = at > 0 ? entry.text.left(at).trimmed() : entry.text;
        // A file's path is a sample: any file.
        if (entry.ending.target.startsWith(u'/')) beginning.replace(entry.ending.target, QStringLiteral("<file>"));
        auto found = std::find_if(byReason.begin(), byReason.end(), [&](const auto& each) { return each.first == entry.reason; });
        if (found == byReason.end()) {
            byReason.append({entry.reason, {}});
            found = byReason.end() - 1;
        }
        Why& why = found->second;
        if (!why.beginnings.contains(beginning)) why.beginnings.append(beginning);
        why.remedies.append(beginning + u' ' + entry.remedy + u'.');
        if (!why.plainRemedies.contains(entry.remedy)) why.plainRemedies.append(entry.remedy);
    }
    QList<QStringList> rows;
    for (const auto& [reason, why] : std::as_const(byReason)) {
        const QString todo = why.plainRemedies.size() == 1 ? why.plainRemedies.first() + u'.' : why.remedies.join(u' ');
        // One beginning a line: a long one wraps within its own line.
        rows.append({reason, why.beginnings.join(u'\n'), todo});
    }
    return rows;
}

// The status texts, from the one table of the editor's transfer endings: what
// runs and how it ended; each reason once, with the beginnings it follows and
// what to do; the program's own texts; then the message boxes' texts, from
// the table of the endings a message box shows.
QList<ManualTable> statusTables() {
    const QStringList columns{QStringLiteral("The status bar says"), QStringLiteral("What it means"),
                              QStringLiteral("What to do")};
    const QStringList reasonColumns{QStringLiteral("Reason"), QStringLiteral("After"), QStringLiteral("What to do")};
    ManualTable running{QStringLiteral("While a transfer or store runs, and how it ended"), columns, {}, {}};
    running.rows.append({QString::fromLatin1(tollan_host::kHostRecallStarted), QStringLiteral("Editor > Recall is running."),
                         QStringLiteral("Wait, or stop it with Editor > Cancel Recall.")});
    running.rows.append({QString::fromLatin1(tollan_host::kHostRecallProgress).arg(QStringLiteral("<step>"), QStringLiteral("n")),
                         QStringLiteral("The recall is at that step, n% of the way."),
                         QStringLiteral("Wait, or stop it with Editor > Cancel Recall.")});
    for (const Transfer::Entry& entry : Transfer::table()) {
        if (!entry.reason.isEmpty()) continue;
        QString meaning, todo;
        switch (entry.ending.outcome) {
        case Transfer::Outcome::UnderWay:
            if (entry.ending.kind == Transfer::Kind::Connection) {
                meaning = QStringLiteral("The editor looks for the instrument on the chosen ports.");
                todo = QStringLiteral("Wait a few seconds: the status bar then says what it found.");
                break;
            }
            meaning = QStringLiteral("It is running; the text follows its steps.");
            todo = QStringLiteral("Wait for its end.");
            break;
        case Transfer::Outcome::Cancelled:
            meaning = QStringLiteral("It was stopped before its end.");
            todo = QStringLiteral("Run it again to complete it.");
            break;
        default:
            meaning = QStringLiteral("It ended as asked.");
            todo = QStringLiteral("Nothing.");
            break;
        }
        running.rows.append({entry.text, meaning, todo});
    }
    ManualTable reasons{QStringLiteral("Why it failed, was refused or went off line"), reasonColumns,
                        reasonRows(Transfer::table()), {}};
    ManualTable others{QStringLiteral("The program's own texts"), columns, {}, {}};
    auto row = [&](const QString& said, const QString& meaning, const QString& todo) { others.rows.append({said, meaning, todo}); };
    row(QString::fromLatin1(tollan_host::kHostNoMidiText), QStringLiteral("The system lists no MIDI port."),
        QStringLiteral("Connect the instrument (or start its MIDI driver); the list is read again every 2 seconds."));
    // The session's own ends, with a place holder for what the text names.
    const QString file = QStringLiteral("<file>");
    row(QString::fromLatin1(tollan_host::kHostSessionOpenedStatus).arg(file), QStringLiteral("Session > Open Session read the file."),
        QStringLiteral("Nothing."));
    row(QString::fromLatin1(tollan_host::kHostSessionSavedStatus).arg(file), QStringLiteral("The session is in the file."),
        QStringLiteral("Nothing."));
    row(QString::fromLatin1(tollan_host::kHostNewSessionStatus), QStringLiteral("Session > New Session started an empty one."),
        QStringLiteral("Nothing."));
    row(QString::fromLatin1(tollan_host::kHostEditorDocumentStatus).arg(QStringLiteral("<name>")),
        QStringLiteral("File > New, Open or Save As changed the editor's own document; the session holds it now."),
        QStringLiteral("Save the session to keep it."));
    row(QStringLiteral("The text of a message box"),
        QStringLiteral("An Open, Save or New of a session failed; the text says which file and why. The editor's own "
                       "boxes are in the next table."),
        QStringLiteral("As the text says: choose another file, or free the disk or its permissions, then try again."));
    ManualTable boxes{QStringLiteral("Why a message box says it failed"), reasonColumns, reasonRows(Transfer::messageTable()), {}};
    return {running, reasons, others, boxes};
}

// The sub categories each main category offers, as the Sub Category lists of the General page give them.
ManualTable subCategoriesTable() {
    using Vorn_Names::NameList;
    ManualTable table{QStringLiteral("Sub categories by main category"),
                      {QStringLiteral("Main category"), QStringLiteral("Sub categories")},
                      {}, {}};
    for (UINT32 main = 0; main < Vorn_Names::listSize(NameList::VoiceCategory); ++main) {
        QStringList subs;
        for (UINT32 sub = 0; const char* name = Vorn_Names::voiceSubCategoryName(main, sub); ++sub)
            if (*name != '\0') subs.append(QString::fromLatin1(name));
        table.rows.append({QString::fromLatin1(Vorn_Names::listName(NameList::VoiceCategory, main)),
                           subs.join(QStringLiteral(", "))});
    }
    return table;
}

// The small knobs of the effect pages' routing diagram: drawn, not turned;
// each shows a value another control of the page sets.
struct DiagramKnob {
    const char* row; // the caption table's placed row
    const char* line; // the effect it leads to, where a caption serves both lines
    const char* shows;
};
constexpr DiagramKnob kDiagramKnobs[] = {
    {"keySendChorus", "chorus", "the drum key's chorus send, as the key's Chorus Send sets it"},
    {"keySendReverb", "reverb", "the drum key's reverb send, as the key's Reverb Send sets it"},
    {"insSendChorus", "chorus", "what the insertion effects send to chorus, as Ins Send sets it"},
    {"insSendReverb", "reverb", "what the insertion effects send to reverb, as Ins Send sets it"},
    {"sendChorus", "chorus", "the chorus send, as Chorus Send sets it"},
    {"sendReverb", "reverb", "the reverb send, as Reverb Send sets it"},
    {"drumSendChorus", "chorus", "the part's chorus send, as Chorus Send sets it"},
    {"drumSendReverb", "reverb", "the part's reverb send, as Reverb Send sets it"},
    {"chorusToReverb", nullptr, "what the chorus sends to reverb, as To Reverb sets it"},
    {"chorusReturn", "chorus", "the chorus return, as the chorus block's Return sets it"},
    {"reverbReturn", "reverb", "the reverb return, as the reverb block's Return sets it"},
    {"chorusPan", "chorus", "the chorus pan, as the chorus block's Pan sets it"},
    {"reverbPan", "reverb", "the reverb pan, as the reverb block's Pan sets it"},
};

// Where each effect page's routing diagram is, by the state of its caption table.
struct RoutingDiagram {
    const char* chapter;
    const char* state;
};
constexpr RoutingDiagram kRoutingDiagrams[] = {
    {"part-effect", "normal"},        {"multi-effect", "multiCommon"}, {"audio-in-effect", "audioInput"},
    {"voice-effect", "normal"},       {"audio-in-effect-voice", "audioInput"}, {"drum-effect", "drum"},
};

// The diagram's knobs the page shows in that state, with the captions above them.
ManualTable diagramTable(const ManualCaptions& captions, const QString& state, QWidget* panel) {
    const CaptionPage* page = captions.page(QStringLiteral("EffectConnection"));
    if (page == nullptr) fail(QStringLiteral("no caption table of the routing diagram"));
    int shown = -1;
    for (int i = 0; i < page->states.size(); ++i)
        if (page->states.at(i).name == state) shown = i;
    if (shown < 0) fail(QStringLiteral("the routing diagram's table has no state %1").arg(state));
    QWidget* diagram = panel->findChild<QWidget*>(page->form);
    if (diagram == nullptr) fail(QStringLiteral("%1 shows no routing diagram").arg(panel->objectName()));
    ManualTable table{QStringLiteral("Controls: ") + page->title,
                      {QStringLiteral("Caption"), QStringLiteral("Parameter"), QStringLiteral("Range or values")},
                      {}, {}};
    QList<ControlRow> rows;
    for (const DiagramKnob& knob : kDiagramKnobs) {
        const QString name = QString::fromLatin1(knob.row);
        if (!page->rowByName.contains(name) || !captionRowShown(*page, shown, page->rowByName.value(name))) continue;
        int caption = -1;
        for (int i = 0; i < page->captions.size(); ++i)
            if (page->captions.at(i).controls.contains(name) && page->captions.at(i).place == QLatin1String("above")) caption = i;
        if (caption < 0) fail(QStringLiteral("the routing diagram's %1 has no caption").arg(name));
        ControlRow row;
        row.shown = page->captions.at(caption).shownText();
        if (knob.line != nullptr) row.note = QStringLiteral("the %1 line").arg(QString::fromLatin1(knob.line));
        row.caption = row.note.isEmpty() ? row.shown : row.shown + QStringLiteral(" [") + row.note + u']';
        row.parameter = QStringLiteral("display: ") + QString::fromUtf8(knob.shows);
        row.range = QStringLiteral("as the control it follows");
        row.place = page->rows.at(page->rowByName.value(name)).rect.translated(diagram->mapTo(panel, QPoint(0, 0)));
        if (const std::optional<ShownText> drawn = captionDrawnIn(*page, shown, caption, diagram, panel)) row.drawn = {*drawn};
        rows.append(row);
        table.rows.append({row.caption, row.parameter, row.range});
    }
    manualEvidence().rows(table.heading, rows, panel);
    return table;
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
        html += QStringLiteral("<p>") + paragraph.simplified().toHtmlEscaped() + QStringLiteral("</p>");
    return html;
}

// What the keys of no menu do: the window's own and the dialogs'. A key the
// program has and this table does not stops the build, so the chapter lists
// every one.
struct KeyUse {
    const char* keys;
    const char* use;
    const char* holder = nullptr; // the class whose widgets have the key, when not the window itself
    const char* where = nullptr; // what a user calls them
};
constexpr KeyUse kWindowKeys[] = {
    {"Ctrl+Up", "Selects the part above in the mixer and the tree (from the first part, the multi's common row)."},
    {"Ctrl+Down", "Selects the part below."},
    {"Ctrl+Left", "Slides to the edit screen."},
    {"Ctrl+Right", "Slides back to the mixer."},
    {"Ctrl+1", "Switches element 1 of the current voice on or off."},
    {"Ctrl+2", "Switches element 2 on or off."},
    {"Ctrl+3", "Switches element 3 on or off."},
    {"Ctrl+4", "Switches element 4 on or off."},
    {"Ctrl+5", "Switches element 5 on or off."},
    {"Ctrl+6", "Switches element 6 on or off."},
    {"Ctrl+7", "Switches element 7 on or off."},
    {"Ctrl+8", "Switches element 8 on or off."},
    {"Ctrl+L", "Opens the voice library of the current part."},
    {"Esc", "Closes an open library pop-up without choosing, and ends a compare."},
    {"Return", "Chooses the selected entry and closes the pop-up, as OK.", "LibrarySuperClass_tollan", "A library pop-up"},
    {"Enter", "As Return.", "LibrarySuperClass_tollan", "A library pop-up"},
};
// A dialog's keys: Escape leaves it; where Return does its command, without doing that.
constexpr KeyUse kCommandDialogKeys[] = {
    {"Esc", "Closes the dialog without doing its command."},
    {"Return", "Does the dialog's command, as its highlighted button does."},
    {"Enter", "As Return."},
};
constexpr KeyUse kCloseDialogKeys[] = {
    {"Esc", "Closes the dialog."},
};

// The keys of the actions under root that no menu holds, with what they do.
QList<QStringList> ownKeys(QWidget* root, const QString& where, const KeyUse* uses, std::size_t count) {
    QList<QStringList> rows;
    QList<std::pair<QWidget*, QAction*>> actions;
    for (QAction* action : root->actions()) actions.append({root, action});
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (!qobject_cast<QMenu*>(widget) && !qobject_cast<QMenuBar*>(widget))
            for (QAction* action : widget->actions()) actions.append({widget, action});
    QStringList seen;
    for (const auto& [widget, action] : std::as_const(actions)) {
        const QList<QObject*> holders = action->associatedObjects();
        const bool inMenu = std::any_of(holders.begin(), holders.end(),
                                        [](QObject* holder) { return qobject_cast<QMenu*>(holder) != nullptr; });
        if (action->menu() != nullptr || action->shortcut().isEmpty() || inMenu) continue;
        const QString keys = action->shortcut().toString(QKeySequence::NativeText);
        const KeyUse* use = std::find_if(uses, uses + count, [&](const KeyUse& row) {
            return keys == QLatin1String(row.keys) && (row.holder == nullptr || widget->inherits(row.holder));
        });
        if (use == uses + count)
            fail(QStringLiteral("%1 has the key %2 (%3), which the manual does not describe")
                     .arg(where, keys, QString::fromLatin1(widget->metaObject()->className())));
        const QString place = use->where != nullptr ? QString::fromUtf8(use->where) : where;
        if (seen.contains(place + keys)) continue;
        seen.append(place + keys);
        rows.append({place, keys, QString::fromUtf8(use->use)});
    }
    return rows;
}

// A dialog's keys, by whether Return does a command of it.
QList<QStringList> dialogKeys(QWidget* root, const QString& where) {
    QList<QAction*> actions = root->actions();
    for (QWidget* widget : root->findChildren<QWidget*>()) actions += widget->actions();
    const bool command = std::any_of(actions.cbegin(), actions.cend(), [](QAction* action) {
        return action->shortcut() == QKeySequence(Qt::Key_Return);
    });
    return command ? ownKeys(root, where, kCommandDialogKeys, std::size(kCommandDialogKeys))
                   : ownKeys(root, where, kCloseDialogKeys, std::size(kCloseDialogKeys));
}

// ---- the manual -----------------------------------------------------------------------------

const QStringList kControlColumns{QStringLiteral("Caption"), QStringLiteral("Parameter"), QStringLiteral("Range or values")};

ManualTable controlTable(const QString& heading, const QList<ControlRow>& rows) {
    ManualTable table{heading, kControlColumns, {}, {}};
    for (const ControlRow& row : rows) table.rows.append({row.caption, row.parameter, row.range});
    return table;
}

// The pointer where it shows nothing (the middle of the status bar), so that
// the information panel keeps nothing of where the last click was.
void parkPointer(QMainWindow* window) {
    const QPoint away(window->width() / 2, window->height() - 4);
    QTest::mouseMove(window->windowHandle(), away);
    QCoreApplication::processEvents();
}

// A screen in its plain state: no control marked as having the keyboard focus
// (the click that took the editor there leaves that mark).
void plainState(QWidget* root) {
    if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && focused->window() == root->window())
        focused->clearFocus();
}

// A picture of what root shows once it has come to rest, or of that area of it;
// the words it shows are noted.
QImage shot(QWidget* root, const QString& what, int stillGrabs = kStillGrabs, const QRect& area = {}) {
    if (auto* window = qobject_cast<QMainWindow*>(root->window())) parkPointer(window);
    plainState(root);
    waitForStill(root, what, stillGrabs);
    noteShownWords(root);
    const QImage whole = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = area.isNull() ? whole : whole.copy(area);
    manualEvidence().shot(picture, root, area.isNull() ? QPoint() : area.topLeft());
    return picture;
}

// A dialog's picture without the empty sheet around its panel: what differs
// from the sheet's own colour (its commonest), inside the sheet's frame, with a
// margin of the sheet.
QImage croppedToPanel(const QImage& sheet) {
    constexpr int kFrame = 2;
    constexpr int kMargin = 8;
    QHash<QRgb, int> counts;
    for (int y = 0; y < sheet.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(sheet.constScanLine(y));
        for (int x = 0; x < sheet.width(); ++x) ++counts[line[x]];
    }
    QRgb empty = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            empty = it.key();
            most = it.value();
        }
    QRect used;
    for (int y = kFrame; y < sheet.height() - kFrame; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(sheet.constScanLine(y));
        for (int x = kFrame; x < sheet.width() - kFrame; ++x)
            if (line[x] != empty) used |= QRect(x, y, 1, 1);
    }
    if (used.isEmpty()) return sheet;
    const QRect panel = used.adjusted(-kMargin, -kMargin, kMargin, kMargin) & sheet.rect();
    const QImage picture = sheet.copy(panel);
    manualEvidence().cut(sheet, picture, panel.topLeft());
    return picture;
}

// The chapters as the editor is taken through its screens.
class Manual {
public:
    explicit Manual(const ManualCaptions& captions) : m_captions(captions) {}

    // The heading over the chapters that follow, in the contents and the outline.
    void group(const QString& title) { m_group = title; }

    // A chapter: its title and introduction from its text, and the picture they speak of.
    void chapter(const QString& name, const QImage& picture = {}) {
        const ManualText text = chapterText(name);
        ManualChapter added;
        added.group = m_group;
        added.title = text.title;
        added.introduction = text.introduction;
        added.picture = picture;
        if (!picture.isNull()) manualEvidence().pictured(picture);
        m_chapters.append(std::move(added));
        m_names.append(name);
        m_pending.append(text.sections);
        m_marked += text.names;
        m_current = int(m_chapters.size()) - 1;
    }

    // Goes on with a chapter begun before (a state of its screen that can be
    // shown only later): its sections and tables follow what it has.
    void reopen(const QString& name) {
        const qsizetype at = m_names.indexOf(name);
        if (at < 0) fail(QStringLiteral("no chapter %1 to go on with").arg(name));
        m_current = int(at);
    }

    // A section of the chapter, with its text from the chapter's file under the same heading.
    void section(const QString& heading, const QImage& picture = {}) {
        auto& pending = m_pending[m_current];
        const auto found =
            std::find_if(pending.begin(), pending.end(), [&](const auto& text) { return text.first == heading; });
        if (found == pending.end())
            fail(QStringLiteral("docs/manual/%1.txt has no section \"## %2\"").arg(m_names[m_current], heading));
        if (!picture.isNull()) manualEvidence().pictured(picture);
        current().sections.append({heading, found->second, picture, {}, {}});
        pending.erase(found);
    }

    // The tables of the controls under root, after the chapter's or its last
    // section's. again: forms in states an earlier chapter described get a
    // table here all the same (the multi's Effect page shows the part page's
    // effect blocks); a table the same as one printed before points to it.
    void controls(QWidget* root, const ControlScope& scope = {}, bool again = false) {
        QSet<QString> none;
        for (const ControlTable& table : controlsOf(root, m_captions, again ? none : m_statesDone, scope)) {
            const QString heading = !scope.prefix.isEmpty() ? QStringLiteral("Parameters of the effect")
                                    : table.form.isEmpty()  ? QStringLiteral("Further controls")
                                                            : QStringLiteral("Controls: ") + table.title;
            this->table(controlTable(heading, table.rows));
            manualEvidence().rows(heading, table.rows, root);
        }
    }

    void table(const ManualTable& table) {
        ManualChapter& chapter = current();
        (chapter.sections.isEmpty() ? chapter.tables : chapter.sections.last().tables).append(table);
    }

    // The lines of text a dialog shows, as it shows them now, under the
    // chapter's or its last section's tables.
    void says(QWidget* root) {
        QStringList lines;
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root) && !label->text().trimmed().isEmpty()) lines.append(label->text().simplified());
        lines.removeDuplicates();
        if (lines.isEmpty()) return;
        ManualChapter& chapter = current();
        ManualList& list = chapter.sections.isEmpty() ? chapter.list : chapter.sections.last().list;
        list = {QStringLiteral("What it says here"), lines};
    }

    const ManualCaptions& captions() const { return m_captions; }

    // What a right click opens where, for the shortcuts' chapter.
    void noteContextMenu(const QString& where, const QStringList& entries) { m_contextMenus.append({where, entries}); }
    const QList<std::pair<QString, QStringList>>& contextMenus() const { return m_contextMenus; }

    // The menu bar's commands in voice mode, for the shortcuts' chapter.
    void noteVoiceMenus(const QList<MenuCommand>& commands) { m_voiceMenus = commands; }
    const QList<MenuCommand>& voiceMenus() const { return m_voiceMenus; }

    // The keys of the window, or of the dialog the chapter shows, for the keys' chapter.
    void noteKeys(QWidget* root, bool dialog) {
        const QString where = dialog ? current().title : QStringLiteral("The main window");
        m_keys += dialog ? dialogKeys(root, where) : ownKeys(root, where, kWindowKeys, std::size(kWindowKeys));
    }

    ManualTable keysTable() const {
        return {QStringLiteral("Keys of the window and its dialogs"),
                {QStringLiteral("Where"), QStringLiteral("Keys"), QStringLiteral("What they do")}, m_keys, {}};
    }

    // A chapter of text and a table, or of text alone.
    void text(const QString& chapter, const ManualTable& table = {}, const QString& closing = {}) {
        this->chapter(chapter);
        if (!table.columns.isEmpty()) this->table(table);
        current().closing = closing;
    }

    // The document, once every name its texts mark is one the program has (the
    // words the screens showed, the tables' cells, and what words adds).
    ManualDocument document(ManualWords words) {
        for (qsizetype i = 0; i < m_chapters.size(); ++i)
            for (const auto& [heading, text] : std::as_const(m_pending[i])) m_chapters[i].sections.append({heading, text, {}, {}, {}});
        m_pending.clear();
        pointToTablesPrinted();
        const ManualText text = chapterText(QStringLiteral("title"));
        m_marked += text.names;
        for (const ManualChapter& chapter : std::as_const(m_chapters)) {
            const auto cells = [&](const QList<ManualTable>& tables) {
                for (const ManualTable& table : tables)
                    for (const QStringList& row : table.rows)
                        for (const QString& cell : row) words.addCell(cell);
            };
            cells(chapter.tables);
            for (const ManualSection& section : chapter.sections) cells(section.tables);
        }
        const QStringList unknown = words.unknown(m_marked);
        if (!unknown.isEmpty())
            fail(QStringLiteral("the manual's texts name what the program does not have:\n%1").arg(unknown.join(u'\n')));
        std::printf("manual: %lld names checked against %d words of the program\n", static_cast<long long>(m_marked.size()),
                    words.size());
        ManualDocument document(text.title, text.introduction);
        for (const ManualChapter& chapter : std::as_const(m_chapters)) document.add(chapter);
        return document;
    }

private:
    ManualChapter& current() { return m_chapters[m_current]; }

    // A table printed before, the same heading, columns and rows, is printed
    // once: where it comes again a line points to the chapter that has it.
    void pointToTablesPrinted() {
        QHash<QString, QString> printed; // table -> the chapter's title
        for (ManualChapter& chapter : m_chapters) {
            const auto each = [&](QList<ManualTable>& tables) {
                for (ManualTable& table : tables) {
                    QStringList key{table.heading, table.columns.join(u'\t')};
                    for (const QStringList& row : std::as_const(table.rows)) key.append(row.join(u'\t'));
                    const QString whole = key.join(u'\n');
                    if (printed.contains(whole))
                        table.sameAs = printed.value(whole);
                    else
                        printed.insert(whole, chapter.title);
                }
            };
            each(chapter.tables);
            for (ManualSection& section : chapter.sections) each(section.tables);
        }
    }

    const ManualCaptions& m_captions;
    // The forms' states described so far, "<form>/<state>".
    QSet<QString> m_statesDone;
    QString m_group;
    QList<ManualChapter> m_chapters;
    QStringList m_names;                                   // each chapter's text file
    QList<QList<std::pair<QString, QString>>> m_pending;   // each chapter's sections not shown yet
    int m_current = -1;
    QList<ManualName> m_marked;
    QList<QStringList> m_keys;
    QList<std::pair<QString, QStringList>> m_contextMenus;
    QList<MenuCommand> m_voiceMenus;
};

struct PageChapter {
    const char* chapter;
    const char* clicks; // tree entries, in turn
    const char* panel; // what the picture shows: the widget so named
    bool again = false; // its forms have a table in an earlier chapter: a table of its own all the same
};

// What the picture of each of the edit screen's pages shows (the widget so
// named), in the order of the drivers' page list.
struct PagePanel {
    const char* panel;
    bool again = false; // its forms have a table in an earlier chapter: a table of its own all the same
};
constexpr PagePanel kPagePanels[] = {
    {"PartCommonGeneral"},           {"PartCommonArpeggiator"},        {"PartCommonControlSet"},
    {"PartCommonLFO"},               {"PartCommonEffect"},             {"ElementOscillatorPitch"},
    {"ElementFilterTypeFEG"},        {"ElementFilterScale"},           {"ElementAmplitudeLevelPanAEG"},
    {"ElementAmplitudeScale"},       {"ElementLFOEQ"},                 {"ElementAll"},
    {"MultiCommonMultiName"},        {"MultiCommonMasterFXEQ"},        {"MultiCommonEffect", true},
    {"MultiCommonControllerAssign"}, {"MultiCommonMicroTuning"},
};
static_assert(std::size(kPagePanels) == std::size(tollan_drive::kEditScreenPages));

// The pages of voice mode that differ from a part's, in the tree's order.
constexpr PageChapter kVoicePages[] = {
    {"voice-general", "selectPartCommonGeneral", "PartCommonGeneral"},
    {"voice-control-set", "selectPartCommonControlSet", "PartCommonControlSet"},
    {"voice-effect", "selectPartCommonEffect", "PartCommonEffect"},
};

// A drum voice's pages: the part's common pages and a drum key's, in the tree's order.
constexpr PageChapter kDrumPages[] = {
    {"drum-general", "selectDrumPartCommon,selectPartCommonGeneral", "PartCommonGeneral"},
    {"drum-control-set", "selectPartCommonControlSet", "PartCommonControlSet"},
    // Its insertion blocks are the part's: their table all the same, for a drum voice's effects.
    {"drum-effect", "selectPartCommonEffect", "PartCommonEffect", true},
    {"drum-key-oscillator", "selectDrumKey,selectElementOscillatorPitch", "ElementOscillatorPitch"},
    {"drum-key-filter", "selectElementFilter,selectDrumKeyFilterTypeFEG", "ElementFilterTypeFEG"},
    {"drum-key-amplitude", "selectElementAmplitude,selectDrumKeyAmplitudeLevelPanAEG", "ElementAmplitudeLevelPanAEG"},
    {"drum-key-lfo-eq", "selectElementLFOEQ", "ElementLFOEQ"},
};
// The first bank of drum voices, as the voice library lists it.
constexpr unsigned kDrumBank = 12;

// The add-on editors the part's insertion effect page shows for its types.
struct EffectChapter {
    const char* chapter;
    int type;
};
constexpr EffectChapter kEffectEditors[] = {
    {"effect-flanger", 17},      {"effect-phaser-mono", 21}, {"effect-phaser-stereo", 22}, {"effect-comp300", 32},
    {"effect-wah-auto", 35},     {"effect-wah-touch", 36},   {"effect-wah-pedal", 37},     {"effect-eq500", 48},
};
// A type of the insertion effect the page shows as knobs.
constexpr int kKnobType = 1;
// The ones the multi's reverb block shows for its types.
constexpr EffectChapter kReverbEditors[] = {{"effect-reverb-hall", 1}, {"effect-reverb-room", 4}};

struct MenuChapter {
    const char* chapter;
    const char* menu;
    const char* item;
    // What a user does first for the dialog to show all it has (a place chosen for Store).
    void (*prepare)(QWidget* dialog) = nullptr;
    bool voiceMode = false; // the command of voice mode's menu
};

// Store shows its button once a place in a user bank is chosen: the list is
// stepped down with the arrow key, as a user would, until it shows (the first
// rows are the banks' folders).
void choosePlace(QWidget* dialog) {
    QWidget* list = nullptr;
    for (QWidget* widget : dialog->findChildren<QWidget*>())
        if (widget->isVisible() && widget->inherits("CLibraryList_tollan")) list = widget;
    if (list == nullptr) fail(QStringLiteral("the store dialog shows no list"));
    const auto stored = [&] {
        auto* store = dialog->findChild<QAbstractButton*>(QStringLiteral("btnStore"));
        return store != nullptr && store->isVisible();
    };
    list->setFocus(Qt::OtherFocusReason);
    for (int step = 0; step < 8 && !stored(); ++step) {
        QTest::keyClick(list, Qt::Key_Down);
        QCoreApplication::processEvents();
    }
    waitUntil(stored, QStringLiteral("the store dialog shows no Store button"));
}
constexpr MenuChapter kDialogs[] = {
    {"dialog-setup", "File", "Setup..."},
    {"dialog-import", "File", "Import..."},
    {"dialog-init-mixing", "Edit", "Initialize Current Mixing..."},
    {"dialog-init-part", "Edit", "Initialize Current Part Voice..."},
    {"dialog-init-voice", "Edit", "Initialize Current Voice...", nullptr, true},
    {"dialog-store-voice", "Edit", "Store Voice...", choosePlace},
    {"dialog-data-sync", "Bulk", "Data Sync..."},
    {"dialog-about", "Help", "About"},
};

// The library pop-ups: the tree entries that lead to what opens one, then that.
struct LibraryChapter {
    const char* chapter;
    const char* way; // tree entries, in turn; none from where the last one left
    const char* opener;
    const char* list; // what a user calls its list, for the context menus' table
};
constexpr LibraryChapter kLibraries[] = {
    {"library-voice", "", "labelVoiceLibrary", "The voice library's list"},
    {"library-multi", "", "labelMultiLibrary", "The multi library's list"},
    {"library-phrase", "", "labelPhraseLibrary", "The phrase library's list"},
    // The arpeggio type's name on the Arpeggiator page, the wave's on the Oscillator page.
    {"library-arpeggio", "select,selectNormalPartCommon,selectPartCommonArpeggiator", "labelArpLibrary",
     "The arpeggio library's list"},
    {"library-wave", "selectNormalElement,selectElementOscillatorPitch", "labelWaveLibrary", "The wave library's list"},
};

// A library pop-up's controls: each pop-up is described alike.
ManualTable libraryControls(QWidget* popup, const ManualCaptions& captions) {
    ManualTable table{QStringLiteral("Controls: Library pop-up"), kControlColumns, {}, {}};
    QList<ControlRow> rows;
    QSet<QString> described;
    for (const ControlTable& named : controlsOf(popup, captions, described)) {
        if (!named.form.isEmpty()) table.heading = QStringLiteral("Controls: ") + named.title;
        rows += named.rows;
    }
    for (const ControlRow& row : std::as_const(rows)) table.rows.append({row.caption, row.parameter, row.range});
    manualEvidence().rows(table.heading, rows, popup);
    return table;
}



// ---- the steps ------------------------------------------------------------------------------

// The editor's page from its own menu bar down to the keyboard panel: the
// mixer or the edit screen with the tree, without the program's menu and
// status bar and without the keyboard panel, which has a picture of its own.
QRect pageBand(QMainWindow* window) {
    QWidget* keyboard = shownNamed(window, QStringLiteral("Keyboard"));
    QMenuBar* pageMenu = nullptr;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (bar != window->menuBar() && bar->isVisible()) pageMenu = bar;
    if (pageMenu == nullptr) fail(QStringLiteral("the editor's page shows no menu bar"));
    const int top = pageMenu->mapTo(window, QPoint(0, 0)).y();
    const int bottom = keyboard->mapTo(window, QPoint(0, 0)).y();
    return QRect(0, top, window->width(), bottom - top);
}

// A chapter of what the window's page shows above the keyboard panel, with the
// tables of its controls but those inside leaveOut (and the keyboard panel's).
void windowChapter(Manual& manual, QMainWindow* window, const QString& chapter, QList<QWidget*> leaveOut = {}) {
    manual.chapter(chapter, shot(window, chapter, kStillGrabs, pageBand(window)));
    leaveOut.append(shownNamed(window, QStringLiteral("Keyboard")));
    ControlScope scope;
    scope.leaveOut = leaveOut;
    manual.controls(window, scope);
}

// The knob sets of the keyboard panel's knob function buttons, after the one it opens with.
struct KnobSet {
    const char* section;
    const char* button;
    const char* frame;
};
constexpr KnobSet kKnobSets[] = {
    {"Knob function TONE2", "btnFuncSelTone2", "tone2Background"},
    {"Knob function EQ", "btnFuncSelEq", "eqBackground"},
    {"Knob function ASSIGN", "btnFuncSelAsgn", "asgnBackground"},
};

// The keyboard panel, and each knob set of its knob function buttons with the buttons beside it.
void keyboardPanel(Manual& manual, QMainWindow* window) {
    QWidget* keyboard = shownNamed(window, QStringLiteral("Keyboard"));
    manual.section(QStringLiteral("The keyboard panel"), shot(keyboard, QStringLiteral("the keyboard panel")));
    manual.controls(keyboard);
    for (const KnobSet& set : kKnobSets) {
        clickThrough(window, QString::fromLatin1(set.button));
        QWidget* frame = shownNamed(window, QString::fromLatin1(set.frame));
        // The knob set alone: the keys reach up beside the knob function buttons, under the knobs.
        const QRect area = QRect(frame->mapTo(keyboard, QPoint(0, 0)), frame->size()).adjusted(-2, -2, 2, 2) & keyboard->rect();
        const QImage picture = shot(keyboard, QString::fromLatin1(set.section), kStillGrabs, area);
        manual.section(QString::fromLatin1(set.section), picture);
        ControlScope scope;
        scope.only = frame;
        manual.controls(keyboard, scope, true);
    }
    clickThrough(window, QStringLiteral("btnFuncSelTone1"));
}

// A menu as it opens from the menu bar, pictured by itself, and its commands
// as rows of that picture: each command's words and keys where the menu draws
// them (in the menu's coordinates, the picture's).
struct MenuShown {
    QMenu* menu = nullptr;
    QImage picture;
    QList<ControlRow> rows;
};
MenuShown menuShown(QMainWindow* window, const QString& title, ShownPictures& pictures) {
    MenuShown shown;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        for (QAction* action : bar->actions())
            if (action->menu() && action->isVisible() && action->text().remove(u'&') == title) shown.menu = action->menu();
    QMenu* menu = shown.menu;
    if (menu == nullptr) fail(QStringLiteral("no menu %1").arg(title));
    menu->popup(window->mapToGlobal(QPoint(40, 40)));
    waitUntil([&] { return menu->isVisible(); }, QStringLiteral("the menu %1 did not open").arg(title));
    waitForStill(menu, title);
    noteShownWords(menu);
    shown.picture = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    manualEvidence().shot(shown.picture, menu, {});
    const QList<ShownText> texts = shownTexts(menu, pictures);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || action->menu() != nullptr) continue;
        ControlRow row;
        row.place = menu->actionGeometry(action);
        row.at = row.place.topLeft();
        row.caption = row.shown = action->text().remove(u'&');
        for (const ShownText& text : texts)
            if (row.place.contains(text.ink)) row.drawn.append(text);
        shown.rows.append(row);
    }
    menu->hide();
    waitUntil([&] { return !menu->isVisible(); }, QStringLiteral("the menu %1 did not close").arg(title));
    return shown;
}

// Where a right click opens which context menu.
struct ContextPlace {
    const char* where;
    const char* widget; // object name, or the class of what is clicked
};
constexpr ContextPlace kMultiContextPlaces[] = {
    {"A part's strip in the mixer", "MixerPartLBar"},
    {"The keyboard panel (multi mode)", "Keyboard"},
};
constexpr ContextPlace kEditContextPlaces[] = {
    {"An entry of a part's tree (here General)", "selectPartCommonGeneral"},
    {"A knob of a part's page (here Note Shift on the General page)", "noteShift"},
};
constexpr ContextPlace kVoiceContextPlaces[] = {
    {"The voice's strip in the mixer (voice mode)", "frameVoicePart"},
    {"The keyboard panel (voice mode)", "Keyboard"},
};

// The entries of the context menu a right click on widget opens, as it shows them.
QStringList contextMenuAt(QWidget* window, QWidget* widget) {
    QStringList entries;
    bool read = false;
    auto poll = std::make_shared<std::function<void()>>();
    QElapsedTimer since;
    since.start();
    *poll = [&, poll]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) {
            if (since.elapsed() > kStepMs) fail(QStringLiteral("no context menu opened on %1").arg(widget->objectName()));
            QTimer::singleShot(10, *poll);
            return;
        }
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator()) entries.append(action->text().remove(u'&'));
        read = true;
        menu->close();
    };
    QTimer::singleShot(0, *poll);
    const QPoint point = widget->mapTo(window, widget->rect().center());
    QTest::mouseMove(window->windowHandle(), point);
    QTest::mousePress(window->windowHandle(), Qt::RightButton, Qt::NoModifier, point);
    QTest::mouseRelease(window->windowHandle(), Qt::RightButton, Qt::NoModifier, point);
    waitUntil([&] { return read && qobject_cast<QMenu*>(QApplication::activePopupWidget()) == nullptr; },
              QStringLiteral("the context menu on %1 did not close").arg(widget->objectName()));
    *poll = nullptr;
    return entries;
}

// The window as it opens, and the mixers of voice mode and of the audio input,
// each mode's; voice mode's Edit menu.
void mainWindowAndMixers(Manual& manual, QMainWindow* window) {
    manual.group(QStringLiteral("The main window"));
    // The tree is the edit screen's: its table is there.
    QWidget* tree = shownNamed(window, QStringLiteral("TreeAndInfo"));
    windowChapter(manual, window, QStringLiteral("main-window"), {tree});
    keyboardPanel(manual, window);
    for (const ContextPlace& place : kMultiContextPlaces)
        manual.noteContextMenu(QString::fromUtf8(place.where),
                               contextMenuAt(window, shownNamed(window, QString::fromLatin1(place.widget))));
    clickThrough(window, QStringLiteral("selectADvNET"));
    windowChapter(manual, window, QStringLiteral("mixer-audio-in"), {tree});
    clickThrough(window, QStringLiteral("selectPart,btnVoice"));
    windowChapter(manual, window, QStringLiteral("mixer-voice"), {tree});
    for (const ContextPlace& place : kVoiceContextPlaces)
        manual.noteContextMenu(QString::fromUtf8(place.where),
                               contextMenuAt(window, shownNamed(window, QString::fromLatin1(place.widget))));
    clickThrough(window, QStringLiteral("selectADvNET"));
    windowChapter(manual, window, QStringLiteral("mixer-voice-audio-in"), {tree});
    clickThrough(window, QStringLiteral("selectPart"));
    // Voice mode's Edit menu, and every command of its menus for the shortcuts' table.
    MenuShown menu = menuShown(window, QStringLiteral("Edit"), manual.captions().pictures());
    manual.chapter(QStringLiteral("menu-edit-voice"), menu.picture);
    manual.noteVoiceMenus(menuCommands(window));
    // Its commands as the picture shows them, each with every key it answers to.
    ManualTable edit{QStringLiteral("Controls: Edit menu in voice mode"), {QStringLiteral("Command"), QStringLiteral("Keys")}, {}, {}};
    for (ControlRow& row : menu.rows) {
        const QList<MenuCommand>& commands = manual.voiceMenus();
        const auto command = std::find_if(commands.cbegin(), commands.cend(), [&](const MenuCommand& each) {
            return each.menu == QLatin1String("Edit") && each.command == row.caption;
        });
        if (command == commands.cend()) fail(QStringLiteral("the Edit menu's %1 is no command of the menus").arg(row.caption));
        row.parameter = command->keys.isEmpty() ? QStringLiteral("-") : command->keys;
        edit.rows.append({row.caption, row.parameter});
    }
    manual.table(edit);
    manualEvidence().rows(edit.heading, menu.rows, menu.menu);
    // Back to multi mode, the part strips and the first part selected.
    clickThrough(window, QStringLiteral("btnMulti,select"));
}

// The tables a page has besides its controls': the sub categories beside the
// General page's lists, the routing diagram's knobs of an effect page.
void pageExtras(Manual& manual, const QString& chapter, QWidget* panel) {
    if (panel->objectName() == QLatin1String("PartCommonGeneral")) manual.table(subCategoriesTable());
    for (const RoutingDiagram& diagram : kRoutingDiagrams)
        if (chapter == QLatin1String(diagram.chapter))
            manual.table(diagramTable(manual.captions(), QString::fromLatin1(diagram.state), panel));
}

// The edit screen and each of its pages, in the tree's order.
void editScreenPages(Manual& manual, QMainWindow* window) {
    tollan_drive::toEditScreen(window);
    manual.group(QStringLiteral("The edit screen"));
    // The page it opens with has a chapter of its own.
    windowChapter(manual, window, QStringLiteral("edit-screen"), {shownNamed(window, QStringLiteral("PartCommonGeneral"))});
    for (const ContextPlace& place : kEditContextPlaces)
        manual.noteContextMenu(QString::fromUtf8(place.where),
                               contextMenuAt(window, shownNamed(window, QString::fromLatin1(place.widget))));
    for (std::size_t i = 0; i < std::size(kPagePanels); ++i) {
        const tollan_drive::EditScreenPage& page = tollan_drive::kEditScreenPages[i];
        // The multi's own row shows the tree of the multi's common and global settings.
        if (QLatin1String(page.name) == QLatin1String("multi-name")) {
            clickThrough(window, QStringLiteral("commonSelect,selectMultiCommon"));
            QWidget* tree = shownNamed(window, QStringLiteral("TreeAndInfo"));
            manual.chapter(QStringLiteral("multi-common-tree"), shot(tree, QStringLiteral("multi-common-tree")));
            manual.controls(tree);
        }
        clickThrough(window, QString::fromLatin1(page.clicks));
        QWidget* panel = shownNamed(window, QString::fromLatin1(kPagePanels[i].panel));
        manual.chapter(QString::fromLatin1(page.name), shot(panel, QString::fromLatin1(page.name)));
        // The multi's Effect page shows the effect blocks of the part's page: its own table all the same.
        manual.controls(panel, {}, kPagePanels[i].again);
        pageExtras(manual, QString::fromLatin1(page.name), panel);
    }
}

// The edit screen of the audio input and its Effect page, and the edit screen
// in voice mode with its tree, the pages that differ there and the audio
// input's Effect page of voice mode.
void otherEditScreens(Manual& manual, QMainWindow* window) {
    clickThrough(window, QStringLiteral("selectADvNET"));
    // The page it shows is the next chapter's.
    QWidget* effect = shownNamed(window, QStringLiteral("ADvNetEffect"));
    windowChapter(manual, window, QStringLiteral("audio-in-edit-screen"), {effect});
    clickThrough(window, QStringLiteral("selectADvNETEffect"));
    // Its effect blocks are the multi's and the parts': the table says what this page shows.
    effect = shownNamed(window, QStringLiteral("ADvNetEffect"));
    manual.chapter(QStringLiteral("audio-in-effect"), shot(effect, QStringLiteral("audio-in-effect")));
    manual.noteContextMenu(QStringLiteral("The audio input's Effect page"), contextMenuAt(window, effect));
    manual.controls(effect, {}, true);
    pageExtras(manual, QStringLiteral("audio-in-effect"), effect);
    clickThrough(window, QStringLiteral("selectPart,select,btnVoice,selectNormalPartCommon,selectPartCommonGeneral"));
    QWidget* tree = shownNamed(window, QStringLiteral("TreeAndInfo"));
    windowChapter(manual, window, QStringLiteral("voice-edit-screen"), {shownNamed(window, QStringLiteral("PartCommonGeneral")), tree});
    manual.chapter(QStringLiteral("voice-tree"), shot(tree, QStringLiteral("voice-tree")));
    manual.controls(tree, {}, true);
    for (const PageChapter& page : kVoicePages) {
        clickThrough(window, QString::fromLatin1(page.clicks));
        QWidget* panel = shownNamed(window, QString::fromLatin1(page.panel));
        manual.chapter(QString::fromLatin1(page.chapter), shot(panel, QString::fromLatin1(page.chapter)));
        manual.controls(panel, {}, true);
        pageExtras(manual, QString::fromLatin1(page.chapter), panel);
    }
    // The audio input in voice mode: its Effect page holds voice mode's system effects.
    clickThrough(window, QStringLiteral("selectADvNET,selectADvNETEffect"));
    effect = shownNamed(window, QStringLiteral("ADvNetEffect"));
    manual.chapter(QStringLiteral("audio-in-effect-voice"), shot(effect, QStringLiteral("audio-in-effect-voice")));
    manual.controls(effect, {}, true);
    pageExtras(manual, QStringLiteral("audio-in-effect-voice"), effect);
    clickThrough(window, QStringLiteral("selectPart,selectNormalPartCommon,selectPartCommonGeneral,btnMulti,select"));
}

// The first part with a drum voice, as the voice library picks one, the tree
// with its drum key and each page that shows something of its own for it;
// the part's voice is picked back after.
void drumVoicePages(Manual& manual, QMainWindow* window) {
    VornIMemAPI_tollan& core = editorCore(window);
    constexpr short kPart = 0;
    // The part's voice by bank select and program.
    const auto voiceOf = [&] {
        return std::array<unsigned, 3>{unsigned(core.MAPI_getIndParam(45, 1, kPart, false, nullptr)),
                                       unsigned(core.MAPI_getIndParam(45, 2, kPart, false, nullptr)),
                                       unsigned(core.MAPI_getIndParam(45, 3, kPart, false, nullptr))};
    };
    const std::array<unsigned, 3> before = voiceOf();
    std::array<unsigned, 3> drum{0, 0, 0};
    if (core.MAPI_getVoiceMSBLSBFromBank(kDrumBank, &drum[0], &drum[1]) != S_OK) fail(QStringLiteral("no drum voice bank"));
    clickThrough(window, QStringLiteral("select"));
    if (core.MAPI_voiceChange(kPart, drum[0], drum[1], drum[2], true, false) != S_OK)
        fail(QStringLiteral("the first part takes no drum voice"));
    manual.group(QStringLiteral("A drum voice"));
    waitForNamed(window, QStringLiteral("selectDrumPartCommon"));
    windowChapter(manual, window, QStringLiteral("drum-edit-screen"), {shownNamed(window, QStringLiteral("PartCommonGeneral"))});
    for (const PageChapter& page : kDrumPages) {
        clickThrough(window, QString::fromLatin1(page.clicks));
        QWidget* panel = shownNamed(window, QString::fromLatin1(page.panel));
        manual.chapter(QString::fromLatin1(page.chapter), shot(panel, QString::fromLatin1(page.chapter)));
        manual.controls(panel, {}, page.again);
        pageExtras(manual, QString::fromLatin1(page.chapter), panel);
    }
    if (core.MAPI_voiceChange(kPart, before[0], before[1], before[2], true, false) != S_OK)
        fail(QStringLiteral("the first part does not take its voice back"));
    waitForNamed(window, QStringLiteral("selectNormalPartCommon"));
    clickThrough(window, QStringLiteral("selectNormalPartCommon,selectPartCommonGeneral"));
}

// The add-on editors of the part's insertion effect and of the multi's reverb, type by type.
void effectEditors(Manual& manual, QMainWindow* window) {
    manual.group(QStringLiteral("Effect editors"));
    // Each type's add-on page replaces the one before it, a refresh after the type changed.
    QPointer<QWidget> before;
    const auto each = [&](const EffectChapter& effect) {
        setValueOf(window, QStringLiteral("effectType"), effect.type);
        QWidget* editor = waitForNamed(window, QStringLiteral("EffectParamSuperClass"));
        // The add-on's page says what its panel writes beside each parameter.
        QStringList captions;
        waitUntil(
            [&] {
                for (QWidget* page : editor->findChildren<QWidget*>()) {
                    const QVariant said = page->property("parameterCaptions");
                    if (page != before.data() && page->isVisible() && said.isValid()) {
                        captions = said.toStringList();
                        before = page;
                    }
                }
                return !captions.isEmpty();
            },
            QStringLiteral("%1 shows no effect editor of its own").arg(QString::fromLatin1(effect.chapter)));
        QHash<QString, QString> words;
        for (qsizetype k = 0; k < captions.size(); ++k)
            words.insert(QStringLiteral("effectDialParam%1").arg(k + 1), captions[k]);
        manual.chapter(QString::fromLatin1(effect.chapter), shot(editor, QString::fromLatin1(effect.chapter)));
        ControlScope scope;
        scope.prefix = QStringLiteral("effectDialParam");
        scope.words = words;
        manual.controls(editor, scope);
    };
    clickThrough(window, QStringLiteral("select,selectNormalPartCommon,selectPartCommonEffect"));
    for (const EffectChapter& effect : kEffectEditors) each(effect);
    // A type without an editor of its own: its parameters as knobs, each under its name.
    setValueOf(window, QStringLiteral("effectType"), kKnobType);
    QWidget* panel = waitForNamed(window, QStringLiteral("EffectParamSuperClass"));
    auto* firstKnob = panel->findChild<QWidget*>(QStringLiteral("effectDialParam1"));
    waitUntil([&] { return firstKnob != nullptr && firstKnob->isVisible(); }, QStringLiteral("the insertion effect shows no knobs"));
    QHash<QString, QString> words;
    for (int k = 1; k <= 16; ++k) {
        auto* title = panel->findChild<CExpress*>(QStringLiteral("effectTitleParam%1").arg(k));
        if (title != nullptr && title->isVisible() && !title->text().isEmpty())
            words.insert(QStringLiteral("effectDialParam%1").arg(k), title->text());
    }
    manual.chapter(QStringLiteral("effect-knobs"), shot(panel, QStringLiteral("effect-knobs")));
    ControlScope scope;
    scope.prefix = QStringLiteral("effectDialParam");
    scope.words = words;
    manual.controls(panel, scope);
    clickThrough(window, QStringLiteral("commonSelect,selectMultiCommon,selectMultiCommonEffect,selectReverb"));
    for (const EffectChapter& effect : kReverbEditors) each(effect);
}

// Mixing Compare and Voice Compare, each while it is on: the window as it
// shows the values kept before the last edits.
void compareScreens(Manual& manual, QMainWindow* window) {
    const auto compare = [&](const QString& item, const std::function<void(const QImage&)>& take) {
        QAction* action = menuAction(window, QStringLiteral("Edit"), item);
        waitUntil([&] { return action->isEnabled(); }, QStringLiteral("%1 stays disabled").arg(item));
        action->trigger();
        waitUntil([&] { return action->isChecked(); }, QStringLiteral("%1 does not turn on").arg(item));
        take(shot(window, item, kStillGrabs, pageBand(window)));
        action->trigger();
        waitUntil([&] { return !action->isChecked(); }, QStringLiteral("%1 does not turn off").arg(item));
    };
    manual.group(QStringLiteral("Compare"));
    // The part's Effect page, where the effect editors changed the part's voice and the multi.
    clickThrough(window, QStringLiteral("select,selectNormalPartCommon,selectPartCommonEffect"));
    compare(QStringLiteral("Mixing Compare"), [&](const QImage& picture) {
        manual.chapter(QStringLiteral("compare"), picture);
        // The commands and keys that switch a compare, from the menu's own actions.
        ManualTable table{QStringLiteral("Controls: Compare"), kControlColumns, {}, {}};
        const std::pair<const char*, const char*> commands[] = {
            {"Mixing Compare", "switch: the multi's values before the last edits, or the edited ones"},
            {"Voice Compare", "switch: the current part's voice before the last edits, or the edited one"}};
        for (const auto& [item, does] : commands) {
            QAction* action = menuAction(window, QStringLiteral("Edit"), QString::fromLatin1(item));
            table.rows.append({QStringLiteral("Edit > %1, %2").arg(QString::fromLatin1(item),
                                                                   action->shortcut().toString(QKeySequence::NativeText)),
                               QString::fromLatin1(does), QStringLiteral("on, off (Esc: off)")});
        }
        manual.table(table);
        manualEvidence().unpictured(table.heading, table.rows);
    });
    compare(QStringLiteral("Voice Compare"), [&](const QImage& picture) { manual.section(QStringLiteral("Voice Compare"), picture); });
}

// The library pop-ups the window's name fields open.
void libraryPopups(Manual& manual, QMainWindow* window) {
    manual.group(QStringLiteral("Libraries"));
    for (const LibraryChapter& library : kLibraries) {
        if (*library.way != '\0') clickThrough(window, QString::fromLatin1(library.way));
        click(window, waitForNamed(window, QString::fromLatin1(library.opener)));
        QWidget* popup = shownLibrary(window);
        manual.chapter(QString::fromLatin1(library.chapter), shot(popup, QString::fromLatin1(library.chapter)));
        const ManualTable controls = libraryControls(popup, manual.captions());
        if (controls.rows.isEmpty()) fail(QStringLiteral("%1 shows none of its controls").arg(QString::fromLatin1(library.chapter)));
        manual.table(controls);
        QWidget* list = nullptr;
        for (QWidget* widget : popup->findChildren<QWidget*>())
            if (widget->isVisible() && widget->inherits("CLibraryList_tollan")) list = widget;
        if (list == nullptr) fail(QStringLiteral("%1 shows no list").arg(QString::fromLatin1(library.chapter)));
        manual.noteContextMenu(QString::fromUtf8(library.list), contextMenuAt(window, list));
        click(window, waitForNamed(window, QStringLiteral("closeCancel")));
        waitUntil([&] { return !popup->isVisible(); },
                  QStringLiteral("%1 did not close").arg(QString::fromLatin1(library.chapter)));
    }
    // The multi library selected the multi's row: the part's commands need a part.
    clickThrough(window, QStringLiteral("select"));
}

// A dialog's chapter: its panel's picture and the tables of its controls.
void dialogChapter(Manual& manual, const QString& chapter, QWidget* dialog) {
    manual.chapter(chapter, croppedToPanel(shot(dialog, chapter, kStillGrabsGlowing)));
    manual.controls(dialog);
}

// The dialogs of the menus, and the one the online switch opens off line.
void dialogs(Manual& manual, QMainWindow* window) {
    manual.group(QStringLiteral("Dialogs"));
    for (const MenuChapter& dialog : kDialogs) {
        if (dialog.voiceMode) clickThrough(window, QStringLiteral("btnVoice"));
        QAction* action = menuAction(window, QString::fromLatin1(dialog.menu), QString::fromLatin1(dialog.item));
        waitUntil([&] { return action->isEnabled(); }, QStringLiteral("%1 stays disabled").arg(action->text()));
        captureWindow([action] { action->trigger(); },
                      [&](QWidget* shown) {
                          if (dialog.prepare != nullptr) dialog.prepare(shown);
                          dialogChapter(manual, QString::fromLatin1(dialog.chapter), shown);
                          manual.noteKeys(shown, true);
                      },
                      QString::fromLatin1(dialog.chapter));
        // Back to multi mode with a part selected, for the part's commands.
        if (dialog.voiceMode) clickThrough(window, QStringLiteral("btnMulti,select"));
    }
    // Off line the online switch opens the synchronisation dialog, which says why it cannot start.
    captureWindow([&] { click(window, waitForNamed(window, QStringLiteral("btnOnline"))); },
                  [&](QWidget* shown) {
                      dialogChapter(manual, QStringLiteral("dialog-synchronize"), shown);
                      manual.says(shown);
                      manual.noteKeys(shown, true);
                  },
                  QStringLiteral("dialog-synchronize"));
}

// The simulated instrument on in-process MIDI ports of its own ("VELKOR
// NEBLA-T QE Port1" to "Port4"), for the screens a transfer shows while it
// runs; nothing of it leaves the program. Its answers come on its scheduler's
// thread and go out through the ports; m_lock keeps the ports' receive thread
// from feeding an instrument being taken away.
class StandInInstrument {
public:
    StandInInstrument() {
        std::string error;
        m_ports = tollan_sim::SimVirtualPorts::open(
            "VELKOR NEBLA-T QE",
            [this](int port, const UINT8* bytes, std::size_t length) {
                const std::lock_guard guard(m_lock);
                if (m_instrument) m_instrument->feed(port, bytes, length);
            },
            &error);
        if (!m_ports) fail(QStringLiteral("no ports for the stand-in instrument: %1").arg(QString::fromStdString(error)));
        const std::lock_guard guard(m_lock);
        m_instrument = std::make_unique<tollan_sim::SimInstrument>(
            tollan_sim::buildInitialMemory(), m_clock,
            [this](int port, const tollan_sim::Bytes& bytes) { m_ports->send(port, bytes); });
    }
    ~StandInInstrument() {
        std::unique_ptr<tollan_sim::SimInstrument> instrument;
        {
            const std::lock_guard guard(m_lock);
            instrument = std::move(m_instrument);
        }
        instrument.reset();
        m_ports.reset();
    }
    StandInInstrument(const StandInInstrument&) = delete;
    StandInInstrument& operator=(const StandInInstrument&) = delete;

    // Each answer a while after its request: a transfer stays under way between them.
    void answerSlowly(bool slowly) {
        const std::lock_guard guard(m_lock);
        m_instrument->setDelay(kSlowAnswer);
        m_instrument->setFault(tollan_sim::SimFault::Delay, slowly);
    }

    // The name the editor lists its ports under.
    static QString deviceName() { return QStringLiteral("VELKOR NEBLA-T QE"); }

private:
    // Long enough for a picture between two answers, short of the editor's wait for one.
    static constexpr std::chrono::milliseconds kSlowAnswer{700};
    tollan_sim::SimRealTimeScheduler m_clock;
    std::unique_ptr<tollan_sim::SimVirtualPorts> m_ports;
    std::mutex m_lock;
    std::unique_ptr<tollan_sim::SimInstrument> m_instrument;
};

// The widget so named inside root, shown or not; fails when there is none.
template <typename T = QWidget> T* partOf(QWidget* root, const QString& name) {
    T* found = root->findChild<T*>(name);
    if (found == nullptr) fail(QStringLiteral("%1 has no %2").arg(root->objectName(), name));
    return found;
}

// A transfer's dialog under way: its STOP shown and its bar saying the step it is at.
void waitUnderWay(QWidget* dialog, const QString& what) {
    auto* stop = partOf(dialog, QStringLiteral("btnStop"));
    auto* step = partOf<QLabel>(dialog, QStringLiteral("lblText"));
    waitUntil([&] { return stop->isVisible() && !step->text().trimmed().isEmpty(); },
              QStringLiteral("%1 did not start").arg(what));
}

// The Synchronize dialog with the stand-in instrument's ports chosen on its
// panel: ready to start, then while it runs (stopped after the picture); then
// a run to its end, which puts the editor on line.
void synchronizeRunning(Manual& manual, QMainWindow* window, StandInInstrument& instrument) {
    const auto choosePorts = [&](QWidget* dialog) {
        auto* ports = partOf<CVPopup_tollan>(dialog, QStringLiteral("lstUSBPort"));
        // The editor reads the system's port lists every 2 s: the instrument's come with a read.
        // The port set is listed under the instrument's name without the maker's.
        const auto listed = [&] {
            const QStringList labels = ports->labelList();
            for (qsizetype i = 1; i < labels.size(); ++i)
                if (StandInInstrument::deviceName().endsWith(labels[i])) return int(i);
            return -1;
        };
        waitUntil([&] { return listed() > 0; },
                  QStringLiteral("the stand-in instrument's ports are not listed: %1").arg(ports->labelList().join(u'|')));
        ports->popupSelected(listed());
        auto* start = partOf(dialog, QStringLiteral("btnStart"));
        waitUntil([&] { return start->isVisible(); }, QStringLiteral("Synchronize offers no START with the ports chosen"));
        return start;
    };
    captureWindow([&] { click(window, waitForNamed(window, QStringLiteral("btnOnline"))); },
                  [&](QWidget* dialog) {
                      QWidget* start = choosePorts(dialog);
                      manual.section(QStringLiteral("Ready to start"),
                                     croppedToPanel(shot(dialog, QStringLiteral("Synchronize, ready"), kStillGrabsGlowing)));
                      manual.controls(dialog, {}, true);
                      manual.says(dialog);
                      instrument.answerSlowly(true);
                      click(dialog->window(), start);
                      waitUnderWay(dialog, QStringLiteral("the synchronization"));
                      manual.section(QStringLiteral("While it runs"),
                                     croppedToPanel(shot(dialog, QStringLiteral("Synchronize, running"), kStillGrabsGlowing)));
                      manual.controls(dialog, {}, true);
                      manual.says(dialog);
                      click(dialog->window(), partOf(dialog, QStringLiteral("btnStop")));
                      waitUntil([&] { return start->isVisible(); }, QStringLiteral("the synchronization did not stop"));
                      instrument.answerSlowly(false);
                  },
                  QStringLiteral("Synchronize with an instrument"));
    // A run to its end closes the dialog and puts the editor on line.
    captureWindow([&] { click(window, waitForNamed(window, QStringLiteral("btnOnline"))); },
                  [&](QWidget* dialog) {
                      QPointer<QWidget> running(dialog);
                      click(dialog->window(), choosePorts(dialog));
                      waitUntil([&] { return running.isNull() || !running->isVisible(); },
                                QStringLiteral("the synchronization did not end"));
                  },
                  QStringLiteral("Synchronize to its end"));
    waitUntil([&] { return editorCore(window).MAPI_getIndParam(216, 3, 0, false, nullptr) == kOnlineState; },
              QStringLiteral("the editor is not on line after a synchronization"));
}

// Data Sync on line: Global ticked and sent, while it runs (stopped after the picture).
void dataSyncRunning(Manual& manual, QMainWindow* window, StandInInstrument& instrument) {
    QAction* action = menuAction(window, QStringLiteral("Bulk"), QStringLiteral("Data Sync..."));
    captureWindow([action] { action->trigger(); },
                  [&](QWidget* dialog) {
                      click(dialog->window(), partOf(dialog, QStringLiteral("btnMaster")));
                      auto* start = partOf(dialog, QStringLiteral("btnStart"));
                      waitUntil([&] { return start->isVisible(); }, QStringLiteral("Data Sync offers no START on line"));
                      instrument.answerSlowly(true);
                      click(dialog->window(), start);
                      waitUnderWay(dialog, QStringLiteral("the data sync"));
                      manual.reopen(QStringLiteral("dialog-data-sync"));
                      manual.section(QStringLiteral("While it runs"),
                                     croppedToPanel(shot(dialog, QStringLiteral("Data Sync, running"), kStillGrabsGlowing)));
                      manual.controls(dialog, {}, true);
                      click(dialog->window(), partOf(dialog, QStringLiteral("btnStop")));
                      waitUntil([&] { return !partOf(dialog, QStringLiteral("btnStop"))->isVisible(); },
                                QStringLiteral("the data sync did not stop"));
                      instrument.answerSlowly(false);
                  },
                  QStringLiteral("Data Sync on line"));
}

// The hardware utility edits the instrument's own settings and is offered only
// on line: the editor's state says on line while it is taken (no instrument
// answers, so the heart-beat is held), and off line again after. Last among
// the screens, so no other picture shows what going off line leaves behind.
void onLineDialogs(Manual& manual, QMainWindow* window) {
    OnLineWhile online(window);
    QAction* utility = menuAction(window, QStringLiteral("File"), QStringLiteral("Hardware Utility..."));
    waitUntil([&] { return utility->isEnabled(); }, QStringLiteral("%1 stays disabled on line").arg(utility->text()));
    captureWindow([utility] { utility->trigger(); },
                  [&](QWidget* shown) {
                      dialogChapter(manual, QStringLiteral("dialog-hardware-utility"), shown);
                      manual.noteKeys(shown, true);
                  },
                  QStringLiteral("dialog-hardware-utility"));
}

// The keys, the status texts and what the editor does not do here.
void referenceChapters(Manual& manual, QMainWindow* window) {
    manual.group(QStringLiteral("Reference"));
    manual.noteKeys(window, false);
    manual.text(QStringLiteral("shortcuts"), shortcutsTable(menuCommands(window), manual.voiceMenus()));
    manual.table(contextMenusTable(manual.contextMenus()));
    manual.table(manual.keysTable());
    manual.text(QStringLiteral("status"));
    for (const ManualTable& table : statusTables()) manual.table(table);
    manual.text(QStringLiteral("linux"), {}, linuxLimits());
}

// The manifests of the pictures the program draws (<add-on>/images/manifest.json).
QStringList pictureManifests() {
    QStringList files;
    QDirIterator found(sourceDir() + QStringLiteral("/addons"), {QStringLiteral("manifest.json")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) files.append(found.next());
    files.sort();
    return files;
}

// What the program has besides what its screens showed: its menus' commands
// and keys in both modes, its context menus, the keys of no menu, and the
// texts its status bar and message boxes show.
ManualWords programWords(const Manual& manual, QMainWindow* window) {
    ManualWords words = shownWords();
    for (const QList<MenuCommand>& commands : {menuCommands(window), manual.voiceMenus()})
        for (const MenuCommand& command : commands) {
            words.addMenuCommand(command.menu.split(QStringLiteral(" > ")) << command.command);
            for (const QString& key : command.keys.split(QStringLiteral(", "), Qt::SkipEmptyParts)) words.addKey(key);
        }
    for (const auto& [where, entries] : manual.contextMenus())
        for (const QString& entry : entries) words.addMenuEntry(entry);
    for (const QStringList& row : manual.keysTable().rows) words.addKey(row.value(1));
    for (const auto& table : {Transfer::table(), Transfer::messageTable()})
        for (const Transfer::Entry& entry : table) words.addSays(entry.text);
    for (const char* said : {tollan_host::kHostNoMidiText, tollan_host::kHostRecallStarted, tollan_host::kHostNewSessionStatus})
        words.addSays(QString::fromLatin1(said));
    // The words drawn into the program's pictures (a button's caption, a tree entry's title).
    for (const QString& file : pictureManifests()) {
        ImageManifest manifest;
        QString error;
        if (!imageManifestRead(file, manifest, error)) fail(error);
        for (const ImageManifestEntry& image : std::as_const(manifest.images)) {
            for (const QString& label : image.labels) words.addName(label);
            for (const ImageManifestTab& tab : image.tabs) words.addName(tab.label);
        }
    }
    return words;
}

void writeManual(Manual& manual, QMainWindow* window) {
    QByteArray pdf;
    QString error;
    if (!manual.document(programWords(manual, window)).write(pdf, error))
        fail(QStringLiteral("the manual cannot be laid out: %1").arg(error));
    const QString output = QString::fromLocal8Bit(qgetenv("TOLLAN_MANUAL_OUTPUT"));
    QDir().mkpath(QFileInfo(output).absolutePath());
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        fail(QStringLiteral("cannot write %1").arg(output));
    // What the manual's test reads of the tables' rows and their pictures.
    const QString evidence = QString::fromLocal8Bit(qgetenv("TOLLAN_MANUAL_EVIDENCE"));
    if (!evidence.isEmpty() && !manualEvidence().write(evidence, error)) fail(error);
}

// The files of the build the process holds: those it has mapped (the maker,
// the editor's libraries and add-ons) and those it keeps open to read from
// (the picture packs, read when a picture is asked for), less what the run
// writes itself (its own settings and data, the document).
QStringList buildFilesHeld(const QString& build) {
    QStringList written{QString::fromLocal8Bit(qgetenv("TOLLAN_MANUAL_OUTPUT"))};
    for (const char* home : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        if (const QString folder = QString::fromLocal8Bit(qgetenv(home)); !folder.isEmpty())
            written.append(QDir(folder).absolutePath() + u'/');
    QStringList held;
    const auto hold = [&](const QString& path) {
        if (!path.startsWith(build) || !QFileInfo(path).isFile()) return;
        if (std::any_of(written.cbegin(), written.cend(), [&](const QString& out) { return path.startsWith(out); })) return;
        held.append(path);
    };
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text)) fail(QStringLiteral("cannot read /proc/self/maps"));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0) hold(QString::fromLocal8Bit(line.mid(slash)));
    }
    QDirIterator descriptors(QStringLiteral("/proc/self/fd"), QDir::Files | QDir::System);
    while (descriptors.hasNext()) hold(QFileInfo(descriptors.next()).symLinkTarget());
    return held;
}

// What the manual was made from, as a depfile of the output: the chapters'
// texts, the README, what the caption tables' reader read (the build's lists,
// the tables, the forms' layouts), and every file of the build the process
// holds (the maker, the editor's libraries and add-ons, the picture packs).
void writeDepfile(const ManualCaptions& captions) {
    const QString depfile = QString::fromLocal8Bit(qgetenv("TOLLAN_MANUAL_DEPFILE"));
    if (depfile.isEmpty()) return;
    QStringList inputs{sourceDir() + QStringLiteral("/README.md")};
    QDirIterator texts(sourceDir() + QStringLiteral("/docs/manual"), {QStringLiteral("*.txt")}, QDir::Files);
    while (texts.hasNext()) inputs.append(texts.next());
    inputs.append(captions.inputs());
    inputs.append(pictureManifests());
    const QString build = QString::fromLocal8Bit(qgetenv("TOLLAN_MANUAL_BUILD"));
    if (!build.isEmpty()) inputs.append(buildFilesHeld(QDir(build).absolutePath() + u'/'));
    inputs.sort();
    inputs.removeDuplicates();
    QString error;
    if (!tollan_tools::writeChanged(
            depfile, tollan_tools::depfile(QString::fromLocal8Bit(qgetenv("TOLLAN_MANUAL_OUTPUT")), inputs), error))
        fail(error);
}

void makeManual(tollan_host::HostApplication& editor) {
    QElapsedTimer clock;
    clock.start();
    ManualCaptions captions;
    QString error;
    if (!captions.read(QString::fromLocal8Bit(qgetenv("TOLLAN_MANUAL_BUILD")), sourceDir(), error)) fail(error);
    Manual manual(captions);
    QMainWindow* window = editor.window();
    tollan_drive::waitForActive(window);

    mainWindowAndMixers(manual, window);
    editScreenPages(manual, window);
    otherEditScreens(manual, window);
    drumVoicePages(manual, window);
    effectEditors(manual, window);
    compareScreens(manual, window);
    libraryPopups(manual, window);
    dialogs(manual, window);
    {
        // From here on an instrument answers: transfers under way, and on line.
        // The host reads the system's ports every 2 s; asked now, it lists the instrument's at once.
        StandInInstrument instrument;
        editor.pollPorts();
        synchronizeRunning(manual, window, instrument);
        dataSyncRunning(manual, window, instrument);
        onLineDialogs(manual, window);
    }
    referenceChapters(manual, window);
    writeManual(manual, window);
    writeDepfile(captions);
    std::printf("manual: written in %lld ms\n", static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
}

} // namespace

int main(int, char** argv) {
    if (qEnvironmentVariableIsEmpty("TOLLAN_MANUAL_OUTPUT") || qEnvironmentVariableIsEmpty("TOLLAN_MANUAL_SOURCE"))
        fail(QStringLiteral("TOLLAN_MANUAL_OUTPUT and TOLLAN_MANUAL_SOURCE must be set"));
    // What the widgets' cached pictures show is read for the tables of controls.
    NS_Widgets_tollan::keepErasePictureDraws(true);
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
