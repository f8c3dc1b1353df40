// The host's window holds its own menu bar and the page's, with the add-ons'
// menus as the real shell loads them: every key there does one thing, Ctrl+N,
// Ctrl+O and Ctrl+S reach the page's document commands, and the session (the
// host's own kind of file) has its own keys, file filter and window title.
#include "HostFreshUser.h"
#include "HostEventLoop.h"
#include "framework/utilities/DocumentFramework.h"
#include "host/shell/CompIMPInitialise.h"
#include "host/shell/CompIPropertyPage.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/MemProxy.h"
#include "framework/utilities/tests/ContrastRatio.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "platform/host/HostApplication.h"
#include "platform/siminstrument/testing/SimProgram.h"
#include "framework/utilities/testing/OpenDialogDriver.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using tollan_host::HostApplication;

// Warnings Qt gives while a test runs ("QAction::event: Ambiguous shortcut overload").
std::vector<QString>* g_hostKeysWarnings = nullptr;
void hostKeysMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_hostKeysWarnings != nullptr && type == QtWarningMsg) g_hostKeysWarnings->push_back(text);
}

// The editor document's dialogs: each call noted, answered as set.
struct HostKeysPageDialogs final : NS_Utilities_tollan::TDocuDialogs {
    QString openFileName(const QString& caption, const QString&, const QString&, QString*) override {
        calls.push_back(QStringLiteral("open: ") + caption);
        return openAnswer;
    }
    QString saveFileName(const QString& caption, const QString&, const QString&, QString*) override {
        calls.push_back(QStringLiteral("save: ") + caption);
        return saveAnswer;
    }
    Answer askSaveChanges(QWidget*, const QString&, const QString&) override {
        calls.push_back(QStringLiteral("ask"));
        return askAnswer;
    }
    Answer askOverwrite(QWidget*, const QString&, const QString&) override { return Yes; }
    void critical(QWidget*, const QString&, const QString& text) override {
        calls.push_back(text);
        if (whileShown) whileShown();
    }
    void warning(QWidget*, const QString&, const QString& text) override { calls.push_back(text); }

    std::vector<QString> calls;
    // Runs while a critical box would stand, as its event loop would.
    std::function<void()> whileShown;
    QString openAnswer;
    QString saveAnswer;
    Answer askAnswer = Cancel;
};

std::string hostKeysText(const std::vector<QString>& texts) {
    QStringList list;
    for (const QString& text : texts) list << text;
    return list.join(QStringLiteral(" | ")).toStdString();
}

// What the session's file dialog offered.
struct HostKeysSessionDialog {
    bool seen = false;
    QString title;
    QStringList filters;
    QString suffix;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    // Titles of other modal dialogs that came up meanwhile.
    QStringList others;
};

// Notes and closes each message box that comes up while it runs; `withTitle`
// notes a box's title with its text.
struct HostKeysBoxCloser {
    explicit HostKeysBoxCloser(bool withTitle = false) {
        QObject::connect(&timer, &QTimer::timeout, [this, withTitle] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << (withTitle ? box->windowTitle() + QStringLiteral(": ") + box->text() : box->text());
                box->reject();
            }
        });
        timer.start(20);
    }
    void stop() { timer.stop(); }

    QStringList boxes;
    QTimer timer;
};

class HostKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(documents.isValid() && user.enter());
        qApplication = std::make_unique<QApplication>(s_argc, s_argv);
        QString error;
        application = HostApplication::create({}, &error);
        ASSERT_TRUE(application) << error.toStdString();
        application->setMessageHook([this](const QString&, const QString& text) { shownErrors.push_back(text); });
        application->setAskHook([this](const QString& title, const QString&) {
            asked.push_back(title);
            return tollan_host::HostUnsavedAnswer::Cancel;
        });
        application->setDocumentDialogs(&pageDialogs);
        ASSERT_TRUE(application->showEditor());
        QMainWindow* window = application->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, test_deadline::kMustComeMs));
        g_hostKeysWarnings = &warnings;
        previousHandler = qInstallMessageHandler(hostKeysMessages);
    }
    void TearDown() override {
        qInstallMessageHandler(previousHandler);
        g_hostKeysWarnings = nullptr;
        if (application) {
            application->setDocumentDialogs(nullptr);
            application->close();
        }
        application.reset();
        qApplication.reset();
    }

    VornIMemAPI_tollan* core() const {
        auto* component = dynamic_cast<CompIMPInitialise_tollan*>(application->initialiser());
        return component != nullptr ? dynamic_cast<VornIMemAPI_tollan*>(component->shellMemoryInterface()) : nullptr;
    }
    // A multi part's parameter, edited as the user does.
    bool edit() const {
        VornIMemAPI_tollan* editor = core();
        if (editor == nullptr) return false;
        const short block = 47, parameter = 18;
        const int value = editor->MAPI_getIndParam(block, parameter, 0, false, nullptr);
        const int other = value < editor->MAPI_getIndParamMax(block, parameter, 0, nullptr)
                              ? value + 1
                              : editor->MAPI_getIndParamMin(block, parameter, 0, nullptr);
        return editor->MAPI_setIndParam(block, parameter, 0, other, 0xFFFFFFFFu, IMemAPI::EPostAction_Default) == S_OK;
    }
    // The page's document saved with Ctrl+S as huge.Q1E, then grown sparse to
    // 3 GiB behind a real document's start; empty when that failed.
    QString hugeDocument() {
        const QString document = documents.path() + QStringLiteral("/huge.Q1E");
        pageDialogs.saveAnswer = document;
        press(QKeySequence(QStringLiteral("Ctrl+S")));
        if (!host_test::runEventsUntil([&] { return QFileInfo::exists(document); })) return {};
        QFile file(document);
        if (!file.open(QIODevice::ReadWrite) || !file.resize(qint64(3) << 30)) return {};
        return document;
    }
    // A file in the documents' folder holding `bytes`.
    QString writeDocument(const char* name, const QByteArray& bytes) const {
        const QString path = documents.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        return path;
    }
    // Runs events until the page's dialogs have said `said`.
    bool pageSaid(const QString& said, int deadlineMs = test_deadline::kMustComeMs) {
        return host_test::runEventsUntil(
            [&] { return std::find(pageDialogs.calls.begin(), pageDialogs.calls.end(), said) != pageDialogs.calls.end(); },
            deadlineMs);
    }
    // Notes the status each time a page's dialog stands, once what was queued ran.
    void noteStatusWhileShown(QStringList& seen) {
        pageDialogs.whileShown = [this, &seen] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            seen << application->statusText();
        };
    }
    // What the page's refusal of a document too large says.
    static QString tooLargeRefusal(const QString& document) {
        return QStringLiteral("Open of \"%1\" failed: the file is too large for a document of this editor "
                              "(3221225472 bytes). The open document is kept; choose a document of this editor.")
            .arg(document);
    }
    // The page's menu of that title in its menu bar.
    QMenu* pageMenu(const QString& title) const {
        auto* page = dynamic_cast<CompIPropertyPage_tollan*>(application->page());
        if (page == nullptr || page->pageWindow() == nullptr) return nullptr;
        for (QMenuBar* bar : page->pageWindow()->findChildren<QMenuBar*>())
            for (QAction* action : bar->actions())
                if (action->text() == title && action->menu() != nullptr) return action->menu();
        return nullptr;
    }
    QAction* pageAction(const QString& menu, const QString& text) const {
        if (QMenu* found = pageMenu(menu))
            for (QAction* action : found->actions())
                if (action->text() == text) return action;
        return nullptr;
    }
    // Keys go to the focus widget of the active window, as the window system
    // sends them; the user is back at the window after any dialog.
    void press(const QKeySequence& keys) {
        QMainWindow* window = application->window();
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window, test_deadline::kMustComeMs));
        }
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : application->window();
        const QKeyCombination combination = keys[0];
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
    }
    // Once the session's file dialog runs modally: notes it, then lets act()
    // end it. Any other modal dialog is noted and rejected, so none is left open.
    // The record lives as long as the test, the polls as long as its application.
    HostKeysSessionDialog& watchSessionDialog(std::function<void(QFileDialog&)> act) {
        sessionDialogs.emplace_back();
        pollSessionDialog(sessionDialogs.back(), std::move(act), 2000);
        return sessionDialogs.back();
    }
    void pollSessionDialog(HostKeysSessionDialog& seen, std::function<void(QFileDialog&)> act, int polls) {
        QTimer::singleShot(5, qApplication.get(), [this, &seen, act, polls] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Open Session runs the page's chooser, Save Session As its own dialog.
            const bool session = dialog != nullptr && (dialog->objectName() == QLatin1String("sessionFileDialog") ||
                                                       dialog->objectName() == QLatin1String("chooseFileToOpen"));
            if (!session) {
                if (auto* other = qobject_cast<QDialog*>(modal)) {
                    seen.others << other->windowTitle();
                    other->reject();
                } else if (polls > 0) {
                    pollSessionDialog(seen, act, polls - 1);
                }
                return;
            }
            seen.seen = true;
            seen.title = dialog->windowTitle();
            seen.filters = dialog->nameFilters();
            seen.suffix = dialog->defaultSuffix();
            seen.mode = dialog->acceptMode();
            const QString folder = qEnvironmentVariable("TOLLAN_TEST_SCREENSHOTS");
            if (!folder.isEmpty()) dialog->grab().save(folder + QStringLiteral("/tollan-session-dialog.png"));
            act(*dialog);
        });
    }
    // The title as the window system shows it: the mark in place of "[*]" or gone.
    QString shownTitle() const {
        QWindow* handle = application->window()->windowHandle();
        return handle != nullptr ? handle->title() : QString();
    }

    static inline int s_argc = 1;
    static inline char s_arg0[] = "platform_host_tests";
    static inline char* s_argv[] = {s_arg0, nullptr};

    HostFreshUser user;
    QTemporaryDir documents;
    std::unique_ptr<QApplication> qApplication;
    std::unique_ptr<HostApplication> application;
    HostKeysPageDialogs pageDialogs;
    std::vector<QString> shownErrors;
    std::vector<QString> asked;
    std::vector<QString> warnings;
    std::list<HostKeysSessionDialog> sessionDialogs;
    QtMessageHandler previousHandler = nullptr;
};

// Every key the window answers to, with who claims it: the shortcuts of the
// visible menu bars' menus (the host's and the page's), the Alt keys of their
// titles, and the window-wide shortcuts of the visible widgets.
std::map<QKeySequence, std::vector<QString>> hostKeysClaims(QMainWindow& window) {
    std::map<QKeySequence, std::vector<QString>> claims;
    std::set<std::pair<const QAction*, QString>> counted;
    auto claim = [&](const QAction* action, const QKeySequence& keys, const QString& who) {
        if (keys.isEmpty() || !counted.insert({action, keys.toString()}).second) return;
        claims[keys].push_back(who);
    };
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            const QString who = path + QStringLiteral(" > ") + action->text();
            for (const QKeySequence& keys : action->shortcuts()) claim(action, keys, who);
            if (action->menu() != nullptr) walk(action->menu(), who);
        }
    };
    QList<QMenuBar*> bars = window.findChildren<QMenuBar*>();
    for (QMenuBar* bar : bars) {
        if (!bar->isVisible()) continue;
        // The host's bar is the window's own, the page's sits in its wrapper.
        const QString owner = QString::fromLatin1(bar->parentWidget()->metaObject()->className()) + QStringLiteral(": ");
        for (QAction* title : bar->actions()) {
            if (!title->isVisible()) continue;
            claim(title, QKeySequence::mnemonic(title->text()), owner + QStringLiteral("menu bar ") + title->text());
            if (title->menu() != nullptr) walk(title->menu(), owner + title->text());
        }
    }
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible() || qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget)) continue;
        for (QAction* action : widget->actions()) {
            const Qt::ShortcutContext context = action->shortcutContext();
            if (context != Qt::WindowShortcut && context != Qt::ApplicationShortcut) continue;
            for (const QKeySequence& keys : action->shortcuts())
                claim(action, keys,
                      QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(": ") +
                          (action->text().isEmpty() ? action->objectName() : action->text()));
        }
    }
    return claims;
}

TEST_F(HostKeysTest, EveryKeyOfTheWindowHasOneOwner) {
    ASSERT_NE(pageMenu(QStringLiteral("&File")), nullptr) << "the add-ons' menus are not loaded";
    const std::map<QKeySequence, std::vector<QString>> claims = hostKeysClaims(*application->window());
    // The page's document keys and the host's session keys are among them.
    for (const char* keys : {"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+Shift+N", "Ctrl+Shift+O", "Ctrl+Shift+S", "Ctrl+Q",
                             "Alt+F", "Alt+E", "Alt+S", "Alt+T"})
        EXPECT_TRUE(claims.count(QKeySequence(QString::fromLatin1(keys))) > 0) << keys << " is not claimed";
    for (const auto& [keys, owners] : claims) {
        QStringList who;
        for (const QString& owner : owners) who << owner;
        EXPECT_EQ(owners.size(), 1u) << keys.toString().toStdString() << " is claimed by "
                                     << who.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(HostKeysTest, DocumentKeysReachThePagesCommandsAndShiftedOnesTheSessions) {
    QAction* pageNew = pageAction(QStringLiteral("&File"), QStringLiteral("&New"));
    QAction* pageOpen = pageAction(QStringLiteral("&File"), QStringLiteral("&Open..."));
    QAction* pageSave = pageAction(QStringLiteral("&File"), QStringLiteral("&Save"));
    ASSERT_TRUE(pageNew != nullptr && pageOpen != nullptr && pageSave != nullptr);
    QAction* actions[] = {pageNew,
                          pageOpen,
                          pageSave,
                          application->action(QStringLiteral("fileNew")),
                          application->action(QStringLiteral("fileOpen")),
                          application->action(QStringLiteral("fileSave"))};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QAction* action : actions) {
        ASSERT_NE(action, nullptr);
        spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
    }

    struct Row {
        const char* keys;
        bool edited;          // the document has unsaved changes first
        int action;           // index into actions
        const char* pageCall; // what the page's command asked, or null
        const char* hostAsk;  // what the host's command asked, or null
        bool sessionDialog;   // the host's session file dialog came up
    };
    // The page's New and Open ask about unsaved changes first (answered
    // Cancel); Open of an unchanged document goes to its file dialog.
    const Row rows[] = {
        {"Ctrl+O", false, 1, "open: Choose a document to load", nullptr, false},
        {"Ctrl+N", true, 0, "ask", nullptr, false},
        {"Ctrl+O", true, 1, "ask", nullptr, false},
        {"Ctrl+S", true, 2, "save: Choose a filename to save under", nullptr, false},
        {"Ctrl+Shift+N", true, 3, nullptr, "New", false},
        {"Ctrl+Shift+O", true, 4, nullptr, "Open", false},
        {"Ctrl+Shift+S", true, 5, nullptr, nullptr, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        if (row.edited) {
            ASSERT_TRUE(edit());
        }
        ASSERT_EQ(application->documentModified(), row.edited);
        pageDialogs.calls.clear();
        asked.clear();
        warnings.clear();
        for (auto& spy : spies) spy->clear();
        HostKeysSessionDialog unwatched;
        HostKeysSessionDialog& dialog =
            row.sessionDialog ? watchSessionDialog([](QFileDialog& shown) { shown.reject(); }) : unwatched;

        press(QKeySequence(QString::fromLatin1(row.keys)));
        for (int i = 0; i < int(spies.size()); ++i)
            EXPECT_EQ(spies[std::size_t(i)]->count(), i == row.action ? 1 : 0) << "action " << i;
        if (row.pageCall != nullptr) {
            EXPECT_TRUE(host_test::runEventsUntil([&] { return !pageDialogs.calls.empty(); }));
            EXPECT_EQ(hostKeysText(pageDialogs.calls), row.pageCall);
        } else {
            EXPECT_TRUE(pageDialogs.calls.empty()) << hostKeysText(pageDialogs.calls);
        }
        EXPECT_EQ(hostKeysText(asked), row.hostAsk != nullptr ? row.hostAsk : "");
        EXPECT_EQ(dialog.seen, row.sessionDialog);
        EXPECT_TRUE(dialog.others.isEmpty()) << dialog.others.join(QStringLiteral(", ")).toStdString();
        for (const QString& warning : warnings)
            EXPECT_FALSE(warning.contains(QLatin1String("Ambiguous"))) << warning.toStdString();
    }
    // Every command answered Cancel: the changes are still there.
    EXPECT_TRUE(application->documentModified());
    EXPECT_TRUE(application->documentPath().isEmpty());
}

// The page's menu bar reads: each title at 4.5:1 on the bar as drawn (its
// picture's grey gave 4.1:1 to the smoothed letters; the Windows title's
// letters, between pixels, kept under 4.5:1 everywhere and mostly near 2.5:1),
// 7 pixels high; the Windows title also under the pointer and open, with a
// page open and with none.
TEST_F(HostKeysTest, ThePagesMenuTitlesRead) {
    auto* page = dynamic_cast<CompIPropertyPage_tollan*>(application->page());
    ASSERT_TRUE(page != nullptr && page->pageWindow() != nullptr);
    QMenuBar* bar = nullptr;
    for (QMenuBar* found : page->pageWindow()->findChildren<QMenuBar*>())
        if (found->isVisible()) bar = found;
    ASSERT_NE(bar, nullptr);
    QAction* windows = nullptr;
    for (QAction* title : bar->actions())
        if (title->menu() && title->menu()->actions().value(0) && title->menu()->actions().value(0)->data().toInt() == 82)
            windows = title;
    ASSERT_NE(windows, nullptr);
    QAction* close = windows->menu()->actions().value(0);
    const auto reads = [&](QAction* title, const char* shot) {
        const QImage drawn = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (!qEnvironmentVariableIsEmpty("TOLLAN_TEST_SCREENSHOTS"))
            drawn.save(qEnvironmentVariable("TOLLAN_TEST_SCREENSHOTS") + QLatin1Char('/') + QLatin1String(shot));
        const tollan_test::DrawnText read = tollan_test::textIn(drawn, bar->actionGeometry(title));
        EXPECT_GE(read.contrast, 4.5) << title->text().toStdString();
        EXPECT_GE(read.ink.height(), 7) << title->text().toStdString();
    };

    // A pointer over the bar, as the window system moves it.
    const auto moveTo = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    };

    for (const bool pageOpen : {false, true}) {
        SCOPED_TRACE(pageOpen ? "a page open" : "no page open");
        QPointer<QWidget> opened;
        if (pageOpen) {
            // A page of the shell's, as an add-on's command opens one: the compressor's.
            VornIMemAPI_tollan* editor = core();
            ASSERT_TRUE(editor != nullptr && editor->MAPI_cs() != nullptr);
            QWidget* made = nullptr;
            ASSERT_EQ(editor->MAPI_cs()->openEditor(QUuid(QStringLiteral("{571AC43B-F1E4-483F-B516-3DBB619A467F}")), 1,
                                                    &made, nullptr, true),
                      S_OK);
            opened = made;
            ASSERT_TRUE(host_test::runEventsUntil([&] { return opened && opened->isVisible(); }));
        }
        // Closed: every title the bar offers.
        int titles = 0;
        for (QAction* title : bar->actions()) {
            if (!title->isVisible() || !title->isEnabled()) continue;
            reads(title, pageOpen ? "menu-bar-page.png" : "menu-bar.png");
            ++titles;
        }
        EXPECT_GE(titles, 5);
        ASSERT_TRUE(windows->isEnabled());
        const QPoint at = bar->actionGeometry(windows).center();
        // Under the pointer.
        moveTo(at);
        EXPECT_EQ(bar->activeAction(), windows);
        reads(windows, "menu-bar-hovered.png");
        // Open: it offers Close while a page is open, and only then.
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
        ASSERT_TRUE(host_test::runEventsUntil([&] { return windows->menu()->isVisible(); }));
        EXPECT_EQ(close->isEnabled(), pageOpen);
        reads(windows, "menu-bar-open.png");
        windows->menu()->close();
        ASSERT_TRUE(host_test::runEventsUntil([&] { return !windows->menu()->isVisible(); }));
        moveTo(QPoint(bar->width() - 2, bar->height() / 2));
        if (opened) {
            close->trigger();
            EXPECT_TRUE(host_test::runEventsUntil([&] { return opened.isNull() || !opened->isVisible(); }));
        }
    }
}

// Undo is Ctrl+Z; redo answers to Ctrl+Shift+Z as well as to Ctrl+Y.
TEST_F(HostKeysTest, RedoIsCtrlShiftZAsWellAsCtrlY) {
    VornIMemAPI_tollan* editor = core();
    ASSERT_NE(editor, nullptr);
    // A control of the page bound to a parameter, edited as the user does.
    TMemProxy_tollan* control = nullptr;
    for (QWidget* widget : application->window()->findChildren<QWidget*>()) {
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(widget);
        if (proxy && widget->isVisible() && proxy->connected && proxy->memAPIReady() && proxy->isUndoEnable() &&
            editor->MAPI_getIndParamMax(proxy->block, proxy->parameter, proxy->channel, nullptr) >
                editor->MAPI_getIndParamMin(proxy->block, proxy->parameter, proxy->channel, nullptr)) {
            control = proxy;
            break;
        }
    }
    ASSERT_NE(control, nullptr);
    auto value = [&] { return editor->MAPI_getIndParam(control->block, control->parameter, control->channel, false, nullptr); };
    for (const char* redo : {"Ctrl+Shift+Z", "Ctrl+Y"}) {
        SCOPED_TRACE(redo);
        const int before = value();
        const int after = before < editor->MAPI_getIndParamMax(control->block, control->parameter, control->channel, nullptr)
                              ? before + 1
                              : before - 1;
        ASSERT_EQ(editor->MAPI_save4undo(control), S_OK);
        ASSERT_EQ(editor->MAPI_setIndParam(control->block, control->parameter, control->channel, after, 0xFFFFFFFFu,
                                           IMemAPI::EPostAction_Default),
                  S_OK);
        press(QKeySequence(QStringLiteral("Ctrl+Z")));
        EXPECT_TRUE(host_test::runEventsUntil([&] { return value() == before; }, 5000));
        press(QKeySequence(QString::fromLatin1(redo)));
        EXPECT_TRUE(host_test::runEventsUntil([&] { return value() == after; }, 5000));
    }
    for (const QString& warning : warnings)
        EXPECT_FALSE(warning.contains(QLatin1String("Ambiguous"))) << warning.toStdString();
}

TEST_F(HostKeysTest, SessionFilesHaveTheirOwnFilterAndTheTitleMarksUnsavedChanges) {
    QMainWindow* window = application->window();
    EXPECT_EQ(window->windowTitle().toStdString(), "Untitled[*] - NEBLA-TOLLAN Editor");
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(shownTitle().toStdString(), "Untitled - NEBLA-TOLLAN Editor");

    // An edit marks the title by itself.
    ASSERT_TRUE(edit());
    EXPECT_TRUE(host_test::runEventsUntil([&] { return window->isWindowModified(); }));
    EXPECT_EQ(shownTitle().toStdString(), "Untitled* - NEBLA-TOLLAN Editor");

    // Open Session offers sessions first; cancelled, nothing changes.
    HostKeysSessionDialog& open = watchSessionDialog([](QFileDialog& shown) { shown.reject(); });
    asked.clear();
    application->setAskHook([this](const QString& title, const QString&) {
        asked.push_back(title);
        return tollan_host::HostUnsavedAnswer::Discard;
    });
    application->action(QStringLiteral("fileOpen"))->trigger();
    ASSERT_TRUE(open.seen);
    EXPECT_EQ(open.title.toStdString(), "Open Session");
    EXPECT_EQ(open.mode, QFileDialog::AcceptOpen);
    const QStringList filters{QStringLiteral("NEBLA-TOLLAN Editor Sessions (*.tollan)"), QStringLiteral("All Files (*)")};
    EXPECT_EQ(open.filters.join(QStringLiteral(";;")).toStdString(), filters.join(QStringLiteral(";;")).toStdString());
    EXPECT_EQ(open.suffix.toStdString(), "tollan");
    EXPECT_TRUE(window->isWindowModified());

    // Save Session As: the session's filter and extension, added to a name typed without one.
    const QString typed = documents.path() + QStringLiteral("/mine");
    HostKeysSessionDialog& save = watchSessionDialog([typed](QFileDialog& shown) {
        shown.selectFile(typed);
        static_cast<QDialog&>(shown).accept(); // the file dialog's own accept, as its Save button
    });
    application->action(QStringLiteral("fileSaveAs"))->trigger();
    ASSERT_TRUE(save.seen);
    EXPECT_EQ(save.title.toStdString(), "Save Session As");
    EXPECT_EQ(save.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(save.filters.join(QStringLiteral(";;")).toStdString(), filters.join(QStringLiteral(";;")).toStdString());
    EXPECT_EQ(save.suffix.toStdString(), "tollan");
    const QString saved = documents.path() + QStringLiteral("/mine.tollan");
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(application->documentPath().toStdString(), QFileInfo(saved).absoluteFilePath().toStdString());
    EXPECT_EQ(window->windowTitle().toStdString(), "mine.tollan[*] - NEBLA-TOLLAN Editor");
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(shownTitle().toStdString(), "mine.tollan - NEBLA-TOLLAN Editor");

    // Edited again, then Save Session by its key: to the same file, mark gone.
    ASSERT_TRUE(edit());
    EXPECT_TRUE(host_test::runEventsUntil([&] { return window->isWindowModified(); }));
    EXPECT_EQ(shownTitle().toStdString(), "mine.tollan* - NEBLA-TOLLAN Editor");
    press(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(shownTitle().toStdString(), "mine.tollan - NEBLA-TOLLAN Editor");
    EXPECT_TRUE(shownErrors.empty());
}

// Open Session, its dialog given `typed` and its Open pressed; a box of the
// dialog's own is noted and closed, a dialog still up afterwards is cancelled.
open_dialog_testing::TypedRun hostKeysOpenSessionTyped(HostApplication& application, const QString& typed) {
    return open_dialog_testing::typeIntoOpenDialog(
        typed, QString(), [&] { application.action(QStringLiteral("fileOpen"))->trigger(); });
}

// Open Session given `typed` in its dialog: the one box is the session's
// refusal with `reason`, and `kept` stays the open session.
void expectSessionRefusal(HostApplication& application, const std::vector<QString>& shownErrors,
                          const QString& typed, const QString& reason, const QString& kept) {
    const open_dialog_testing::TypedRun run = hostKeysOpenSessionTyped(application, typed);
    ASSERT_TRUE(run.dialogSeen);
    EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.join(u'|').toStdString();
    EXPECT_FALSE(run.stayedOpen);
    EXPECT_EQ(hostKeysText(shownErrors), QStringLiteral("Cannot open \"%1\": %2").arg(typed, reason).toStdString());
    EXPECT_EQ(application.documentPath().toStdString(), QFileInfo(kept).absoluteFilePath().toStdString());
}

// A session the dialog cannot see (a name under a file, which root cannot see
// either) reaches the session's reader: the one box is its refusal, in the
// system's words, and the open session stays.
TEST_F(HostKeysTest, OpenSessionHandsANameTheDialogCannotSeeToTheSessionsRefusal) {
    QString error;
    const QString kept = documents.path() + QStringLiteral("/kept.tollan");
    ASSERT_TRUE(application->saveDocumentAs(kept, &error)) << error.toStdString();
    const QString plain = documents.path() + QStringLiteral("/plain.tollan");
    ASSERT_TRUE(application->saveDocumentAs(plain, &error)) << error.toStdString();
    ASSERT_TRUE(application->saveDocumentAs(kept, &error)) << error.toStdString();
    shownErrors.clear();
    const QString hidden = plain + QStringLiteral("/inside.tollan");
    ASSERT_NO_FATAL_FAILURE(
        expectSessionRefusal(*application, shownErrors, hidden, QStringLiteral("Not a directory"), kept));
}

// A session in a folder the user may not search exists, yet the dialog cannot
// see it: the session's reader says it may not be read. Root searches every
// folder, so there the case cannot be made.
TEST_F(HostKeysTest, OpenSessionHandsASessionInAFolderTheUserMayNotSearchToTheSessionsRefusal) {
    QString error;
    const QString locked = documents.path() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir(documents.path()).mkdir(QStringLiteral("locked")));
    const QString inside = locked + QStringLiteral("/inside.tollan");
    ASSERT_TRUE(application->saveDocumentAs(inside, &error)) << error.toStdString();
    const QString kept = documents.path() + QStringLiteral("/kept.tollan");
    ASSERT_TRUE(application->saveDocumentAs(kept, &error)) << error.toStdString();
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const bool seen = QFileInfo(inside).exists();
    if (!seen) {
        shownErrors.clear();
        ASSERT_NO_FATAL_FAILURE(
            expectSessionRefusal(*application, shownErrors, inside, QStringLiteral("Permission denied"), kept));
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (seen) GTEST_SKIP() << "this user searches every folder (root): nothing hidden to choose";
}

TEST_F(HostKeysTest, ThePagesOwnOpenIsNotReportedAsTheSessions) {
    QString error;
    const QString session = documents.path() + QStringLiteral("/session.tollan");
    ASSERT_TRUE(application->saveDocumentAs(session, &error)) << error.toStdString();
    // An editor document of the page's own kind, saved by its Ctrl+S.
    const QString document = documents.path() + QStringLiteral("/page.Q1E");
    pageDialogs.saveAnswer = document;
    press(QKeySequence(QStringLiteral("Ctrl+S")));
    ASSERT_TRUE(host_test::runEventsUntil([&] { return QFileInfo::exists(document); }));
    EXPECT_TRUE(host_test::runEventsUntil(
        [&] { return application->statusText() == QStringLiteral("Editor document: page.Q1E"); }))
        << application->statusText().toStdString();

    // No instrument's port here: what each document action would offer to
    // the instrument cannot start, and the status says so after its own word.
    const QString noPort = QStringLiteral(". Offline: no MIDI port chosen. Choose the instrument's ports in Setup.");
    ASSERT_TRUE(application->openDocument(session, &error)) << error.toStdString();
    EXPECT_EQ(application->statusText(),
              QStringLiteral("Opened %1").arg(QFileInfo(session).absoluteFilePath()) + noPort)
        << application->statusText().toStdString();

    // The page opens its document by Ctrl+O: the status says so, not that
    // the session was opened; the title still names the session.
    pageDialogs.calls.clear();
    pageDialogs.openAnswer = document;
    press(QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_TRUE(host_test::runEventsUntil(
        [&] { return application->statusText() == QStringLiteral("Editor document: page.Q1E") + noPort; }))
        << application->statusText().toStdString();
    EXPECT_EQ(hostKeysText(pageDialogs.calls), "open: Choose a document to load");
    EXPECT_EQ(application->window()->windowTitle().toStdString(), "session.tollan[*] - NEBLA-TOLLAN Editor");
    EXPECT_EQ(application->documentPath().toStdString(), QFileInfo(session).absoluteFilePath().toStdString());

    // The page's New of the unchanged document asks nothing: the editor's
    // document has no name any more. The synchronisation dialog that the
    // Open offered goes first.
    QAction* pageNew = pageAction(QStringLiteral("&File"), QStringLiteral("&New"));
    ASSERT_NE(pageNew, nullptr);
    auto syncDialog = [&] {
        for (QWidget* widget : application->window()->findChildren<QWidget*>())
            if (widget->inherits("SyncDialog_tollan") && widget->isVisible()) return widget;
        return static_cast<QWidget*>(nullptr);
    };
    if (QWidget* sync = syncDialog()) sync->close();
    EXPECT_TRUE(host_test::runEventsUntil([&] { return syncDialog() == nullptr; }));
    // The editor's document is unchanged; the session holds another document
    // than its file now, which is for Quit to ask about.
    auto* editorDocument = dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(core()->MAPI_qself());
    ASSERT_NE(editorDocument, nullptr);
    ASSERT_FALSE(editorDocument->DSL_documentDirty());
    EXPECT_TRUE(application->documentModified());
    pageDialogs.calls.clear();
    pageNew->trigger();
    EXPECT_TRUE(host_test::runEventsUntil(
        [&] { return application->statusText() == QStringLiteral("Editor document: untitled") + noPort; }))
        << application->statusText().toStdString();
    EXPECT_TRUE(pageDialogs.calls.empty()) << hostKeysText(pageDialogs.calls);
    EXPECT_TRUE(shownErrors.empty());
}

// Ctrl+S saves the page's own document, not the session: the session's mark
// stays, the title still names the unsaved session, and Quit still asks. Only
// Save Session takes the mark away.
TEST_F(HostKeysTest, SavingThePagesDocumentLeavesTheSessionUnsaved) {
    QMainWindow* window = application->window();
    auto shownTitle = [&] { return window->windowTitle().replace(QStringLiteral("[*]"), window->isWindowModified() ? QStringLiteral("*") : QString()); };
    ASSERT_TRUE(edit());
    ASSERT_TRUE(host_test::runEventsUntil([&] { return window->isWindowModified(); }, 5000));
    const QString document = documents.path() + QStringLiteral("/page.Q1E");
    pageDialogs.saveAnswer = document;
    press(QKeySequence(QStringLiteral("Ctrl+S")));
    ASSERT_TRUE(host_test::runEventsUntil([&] { return QFileInfo::exists(document); }, 5000));
    // The editor's own mark went with the page's save; the refresh that follows it ran.
    ASSERT_TRUE(host_test::runEventsUntil(
        [&] { return application->statusText() == QStringLiteral("Editor document: page.Q1E"); }, 5000));
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(shownTitle().toStdString(), "Untitled* - NEBLA-TOLLAN Editor");
    EXPECT_TRUE(application->documentModified());
    // Quit asks (and the answer, Cancel, keeps the editor).
    asked.clear();
    application->requestQuit();
    EXPECT_TRUE(host_test::runEventsUntil([&] { return !asked.empty(); }, 5000));
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Quit")});

    QString error;
    ASSERT_TRUE(application->saveDocumentAs(documents.path() + QStringLiteral("/kept.tollan"), &error))
        << error.toStdString();
    EXPECT_FALSE(application->documentModified());
    EXPECT_FALSE(window->isWindowModified());
}

// Choosing another part (a click on a part number writes the multi's selected
// part, "kPartSoloParam8/kCurrentSelectPart") is kept in the session: the
// editor's document carries it, so it counts as a change of the session, and
// the choice comes back when the session is opened again.
TEST_F(HostKeysTest, TheChosenPartIsPartOfTheSession) {
    VornIMemAPI_tollan* editor = core();
    ASSERT_NE(editor, nullptr);
    constexpr short kEditorState = 15, kCurrentPart = 1;
    QString error;
    const QString session = documents.path() + QStringLiteral("/parts.tollan");
    ASSERT_TRUE(application->saveDocumentAs(session, &error)) << error.toStdString();
    ASSERT_FALSE(application->documentModified());
    const int before = editor->MAPI_getIndParam(kEditorState, kCurrentPart, 0, false, nullptr);
    const int chosen = before == 3 ? 4 : 3;
    ASSERT_EQ(editor->MAPI_setIndParam(kEditorState, kCurrentPart, 0, chosen, 0xFFFFFFFFu,
                                       IMemAPI::EPostAction_Default),
              S_OK);
    EXPECT_TRUE(host_test::runEventsUntil([&] { return application->documentModified(); }, 5000));
    ASSERT_TRUE(application->saveDocumentAs(session, &error)) << error.toStdString();
    ASSERT_EQ(editor->MAPI_setIndParam(kEditorState, kCurrentPart, 0, before, 0xFFFFFFFFu,
                                       IMemAPI::EPostAction_Default),
              S_OK);
    ASSERT_TRUE(application->openDocument(session, &error)) << error.toStdString();
    EXPECT_EQ(editor->MAPI_getIndParam(kEditorState, kCurrentPart, 0, false, nullptr), chosen);
}

// A document of 2 to 4 GiB opened by the page is refused with a message that
// names the file; the editor goes on with the session as it was.
TEST_F(HostKeysTest, ADocumentTooLargeIsRefusedAndTheSessionStays) {
    VornIMemAPI_tollan* editor = core();
    ASSERT_NE(editor, nullptr);
    const QString document = hugeDocument();
    ASSERT_FALSE(document.isEmpty());
    ASSERT_TRUE(edit());
    const int edited = editor->MAPI_getIndParam(47, 18, 0, false, nullptr);
    // The editor's own question is answered "don't save"; its warning box is closed as it comes.
    pageDialogs.askAnswer = NS_Utilities_tollan::TDocuDialogs::No;
    HostKeysBoxCloser closer;
    pageDialogs.calls.clear();
    pageDialogs.openAnswer = document;
    press(QKeySequence(QStringLiteral("Ctrl+O")));
    const QString said = tooLargeRefusal(document);
    EXPECT_TRUE(pageSaid(said, 10000)) << hostKeysText(pageDialogs.calls);
    // What the refusal queued (its box, the page's refresh) is handled before the look.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    closer.stop();
    // The refusal is the one box: no generic one with a raw code follows it.
    EXPECT_TRUE(closer.boxes.isEmpty()) << closer.boxes.join(u'|').toStdString();
    EXPECT_FALSE(application->closed());
    EXPECT_EQ(editor->MAPI_getIndParam(47, 18, 0, false, nullptr), edited) << "the session's edit was lost";
    QFile::remove(document);
}

// In a fresh editor, File > Open of a damaged file (empty, cut short, a real
// document's header followed by zeros or noise, a folder) is one box that
// names the file and what is wrong with it; nothing was loaded, so the status
// bar and the session's mark stay as they were.
TEST_F(HostKeysTest, ADamagedDocumentIsOneBoxAndLeavesTheStatusAndTheSessionMark) {
    VornIMemAPI_tollan* editor = core();
    ASSERT_NE(editor, nullptr);
    QByteArray good;
    ASSERT_EQ(editor->getVornEditorFileData(good), 1);
    QByteArray noise(3000, 0);
    std::uint32_t seed = 7;
    for (char& b : noise) b = char((seed = seed * 1103515245u + 12345u) >> 24);
    const QString damaged = QStringLiteral("its contents do not fit the document format. The open document is kept; "
                                           "choose an undamaged copy.");
    const std::vector<std::pair<QString, QString>> cases = {
        {writeDocument("header-zeros.Q1E", good.left(64) + QByteArray(3000, 0)), damaged},
        {writeDocument("header-random.Q1E", good.left(64) + noise), damaged},
        {writeDocument("empty.Q1E", QByteArray()), QStringLiteral("the file is empty. The open document is kept; choose a "
                                                         "complete copy.")},
        {writeDocument("cut.Q1E", good.left(good.size() - 10)),
         QStringLiteral("the file is cut short: its parts announce %1 bytes, %2 are there. The open document is "
                        "kept; choose a complete copy.")
             .arg(good.size())
             .arg(good.size() - 10)},
        {documents.filePath(QStringLiteral("folder.Q1E")),
         QStringLiteral("the file cannot be read (file to open is a directory). The open document is kept; check "
                        "that the file is there and yours to read.")},
    };
    ASSERT_TRUE(QDir(documents.path()).mkdir(QStringLiteral("folder.Q1E")));
    QMainWindow* window = application->window();
    const QString status = application->statusText();
    ASSERT_FALSE(window->isWindowModified());
    HostKeysBoxCloser closer(true);
    for (const auto& [path, said] : cases) {
        SCOPED_TRACE(path.toStdString());
        pageDialogs.calls.clear();
        pageDialogs.openAnswer = path;
        press(QKeySequence(QStringLiteral("Ctrl+O")));
        const QString refusal = QStringLiteral("Open of \"%1\" failed: ").arg(path) + said;
        EXPECT_TRUE(pageSaid(refusal, 10000)) << hostKeysText(pageDialogs.calls);
        // What the refusal queued is handled before the look.
        host_test::runEventsUntil([] { return false; }, 200);
        EXPECT_EQ(hostKeysText(pageDialogs.calls), "open: Choose a document to load | " + refusal.toStdString());
        EXPECT_TRUE(closer.boxes.isEmpty()) << closer.boxes.join(u'|').toStdString();
        EXPECT_EQ(application->statusText(), status);
        EXPECT_FALSE(window->isWindowModified());
        EXPECT_FALSE(application->documentModified());
        closer.boxes.clear();
    }
    closer.stop();
    EXPECT_TRUE(shownErrors.empty());
}

// The refusal's box comes once the page holds its document again: while it
// stands and after it, the status still names the page's document, not an
// emptied one the read began with.
TEST_F(HostKeysTest, ARefusedDocumentLeavesThePagesDocumentNamed) {
    const QString document = hugeDocument();
    ASSERT_FALSE(document.isEmpty());
    const QString named = QString::fromLatin1(tollan_host::kHostEditorDocumentStatus).arg(QStringLiteral("huge.Q1E"));
    ASSERT_TRUE(host_test::runEventsUntil([&] { return application->statusText() == named; }))
        << application->statusText().toStdString();
    QStringList statusWhileShown;
    noteStatusWhileShown(statusWhileShown);
    pageDialogs.calls.clear();
    pageDialogs.openAnswer = document;
    press(QKeySequence(QStringLiteral("Ctrl+O")));
    const QString said = tooLargeRefusal(document);
    EXPECT_TRUE(pageSaid(said)) << hostKeysText(pageDialogs.calls);
    pageDialogs.whileShown = nullptr;
    EXPECT_EQ(statusWhileShown, QStringList{named});
    // Nothing that comes later says otherwise.
    host_test::runEventsUntil([] { return false; }, 200);
    EXPECT_EQ(application->statusText(), named);
    QFile::remove(document);
}

// A file given to the program: an editor document (by the page's types, case
// aside) opens as the page's File > Open opens it, without its dialog, its
// refusal the same one box; a session's file opens as the session.
TEST_F(HostKeysTest, AFileGivenToTheProgramOpensAsThePagesOpenWouldOrAsASession) {
    VornIMemAPI_tollan* editor = core();
    ASSERT_NE(editor, nullptr);
    auto* page = dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(editor->MAPI_qself());
    ASSERT_NE(page, nullptr);
    QByteArray good;
    ASSERT_EQ(editor->getVornEditorFileData(good), 1);
    const QString real = writeDocument("Real Doc 1.Q1E", good);
    const QString lower = writeDocument("lower.q1e", good);
    const QString cut = writeDocument("cut.Q1E", good.left(good.size() - 10));
    QString error;
    const QString session = documents.filePath(QStringLiteral("mine.tollan"));
    ASSERT_TRUE(application->saveDocumentAs(session, &error)) << error.toStdString();
    HostKeysBoxCloser closer;

    for (const QString& path : {real, lower}) {
        SCOPED_TRACE(path.toStdString());
        pageDialogs.calls.clear();
        EXPECT_TRUE(application->openGivenFile(path, &error)) << error.toStdString();
        EXPECT_EQ(page->DSL_documentFile(), path);
        EXPECT_TRUE(page->DSL_documentFlag());
        const QString said = QString::fromLatin1(tollan_host::kHostEditorDocumentStatus).arg(QFileInfo(path).fileName());
        EXPECT_TRUE(host_test::runEventsUntil([&] { return application->statusText().startsWith(said); }, 5000))
            << application->statusText().toStdString();
        // No dialog asked for the file, no box: the session's file stays.
        EXPECT_TRUE(pageDialogs.calls.empty()) << hostKeysText(pageDialogs.calls);
        EXPECT_EQ(application->documentPath(), QFileInfo(session).absoluteFilePath());
    }
    pageDialogs.calls.clear();
    EXPECT_FALSE(application->openGivenFile(cut, &error));
    EXPECT_EQ(hostKeysText(pageDialogs.calls),
              QStringLiteral("Open of \"%1\" failed: the file is cut short: its parts announce %2 bytes, %3 are there. "
                             "The open document is kept; choose a complete copy.")
                  .arg(cut)
                  .arg(good.size())
                  .arg(good.size() - 10)
                  .toStdString());
    EXPECT_EQ(page->DSL_documentFile(), lower);
    // A session's file is the session.
    ASSERT_TRUE(application->saveDocumentAs(documents.filePath(QStringLiteral("other.tollan")), &error));
    EXPECT_TRUE(application->openGivenFile(session, &error)) << error.toStdString();
    EXPECT_EQ(application->documentPath(), QFileInfo(session).absoluteFilePath());
    closer.stop();
    EXPECT_TRUE(closer.boxes.isEmpty()) << closer.boxes.join(u'|').toStdString();
    EXPECT_TRUE(shownErrors.empty()) << hostKeysText(shownErrors);
}

// `tollan-editor "Real Doc 1.Q1E"`: the program opens the editor document it
// is given, as the page's File > Open would, and holds no session file.
TEST_F(HostKeysTest, TheProgramGivenAnEditorDocumentOnItsCommandLineOpensIt) {
    QByteArray good;
    ASSERT_EQ(core()->getVornEditorFileData(good), 1);
    const QString path = documents.filePath(QStringLiteral("Real Doc 1.Q1E"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(good) == good.size());
    }
    tollan_sim_testing::PrivateFolder config("tollan-host-config");
    tollan_sim_testing::PrivateFolder data("tollan-host-data");
    ASSERT_TRUE(config.ok() && data.ok());
    std::string error;
    auto program = tollan_sim_testing::SimProgram::start(
        {TOLLAN_HOST_QUIT_DRIVER,
         {path.toStdString()},
         {"QT_QPA_PLATFORM=offscreen", "TOLLAN_MIDI_SYSTEM=off", "TOLLAN_QUIT_DRIVER_WAY=report",
          "HOME=" + documents.path().toStdString(), "XDG_CONFIG_HOME=" + config.path().string(),
          "XDG_DATA_HOME=" + data.path().string()}},
        error);
    ASSERT_TRUE(program) << error;
    ASSERT_TRUE(program->waitForLine([](const std::string& line) { return line.rfind("session: ", 0) == 0; },
                                     std::chrono::seconds(120)))
        << program->errors();
    const std::optional<int> status = program->waitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 0) << program->errors();
    std::vector<std::string> said;
    for (const std::string& line : program->lines())
        if (line.rfind("status: ", 0) == 0 || line.rfind("editor document: ", 0) == 0 || line.rfind("session: ", 0) == 0)
            said.push_back(line);
    ASSERT_EQ(said.size(), 3u) << program->errors();
    EXPECT_EQ(said[0].rfind("status: Editor document: Real Doc 1.Q1E", 0), 0u) << said[0];
    EXPECT_EQ(said[1], "editor document: " + path.toStdString());
    EXPECT_EQ(said[2], "session: ");
    EXPECT_EQ(program->errors().find("cannot open the session"), std::string::npos) << program->errors();
}

// A named document with changes, File > Open, No at "Save changes to ...?",
// then a damaged file: refused, and the editor still holds the named document
// with its changes. The status names it while the refusal stands and after,
// never "untitled"; the next Save writes it without asking.
TEST_F(HostKeysTest, ARefusedOpenAfterNoAtTheQuestionLeavesTheDocumentNamedInTheStatus) {
    VornIMemAPI_tollan* editor = core();
    ASSERT_NE(editor, nullptr);
    const QString document = documents.path() + QStringLiteral("/Real Doc 1.Q1E");
    pageDialogs.saveAnswer = document;
    press(QKeySequence(QStringLiteral("Ctrl+S")));
    const QString named = QString::fromLatin1(tollan_host::kHostEditorDocumentStatus).arg(QStringLiteral("Real Doc 1.Q1E"));
    ASSERT_TRUE(host_test::runEventsUntil([&] { return application->statusText() == named; }, 5000))
        << application->statusText().toStdString();
    QByteArray good;
    ASSERT_EQ(editor->getVornEditorFileData(good), 1);
    const QString damaged = documents.path() + QStringLiteral("/header-zeros.Q1E");
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(good.left(64) + QByteArray(3000, 0)), 3064);
    }
    ASSERT_TRUE(edit());
    auto* page = dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(editor->MAPI_qself());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(host_test::runEventsUntil([&] { return page->DSL_documentDirty(); }, 5000));

    QStringList statusWhileShown;
    noteStatusWhileShown(statusWhileShown);
    pageDialogs.calls.clear();
    pageDialogs.askAnswer = NS_Utilities_tollan::TDocuDialogs::No;
    pageDialogs.openAnswer = damaged;
    press(QKeySequence(QStringLiteral("Ctrl+O")));
    const QString refusal = QStringLiteral("Open of \"%1\" failed: its contents do not fit the document format. The "
                                           "open document is kept; choose an undamaged copy.")
                                .arg(damaged);
    EXPECT_TRUE(pageSaid(refusal, 10000)) << hostKeysText(pageDialogs.calls);
    pageDialogs.whileShown = nullptr;
    EXPECT_EQ(hostKeysText(pageDialogs.calls), "ask | open: Choose a document to load | " + refusal.toStdString());
    EXPECT_EQ(statusWhileShown.join(u'|').toStdString(), named.toStdString());
    host_test::runEventsUntil([] { return false; }, 200);
    EXPECT_EQ(application->statusText().toStdString(), named.toStdString());
    EXPECT_TRUE(page->DSL_documentFlag());
    EXPECT_TRUE(page->DSL_documentDirty());
    EXPECT_EQ(page->DSL_documentName(), document);

    // The document is still the named one: Ctrl+S writes it without a dialog.
    pageDialogs.calls.clear();
    const QDateTime written = QFileInfo(document).lastModified();
    press(QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_TRUE(host_test::runEventsUntil([&] { return !page->DSL_documentDirty(); }, 5000));
    EXPECT_TRUE(pageDialogs.calls.empty()) << hostKeysText(pageDialogs.calls);
    EXPECT_GE(QFileInfo(document).lastModified(), written);
    host_test::runEventsUntil([] { return false; }, 200);
    EXPECT_EQ(application->statusText().toStdString(), named.toStdString());
}

} // namespace

namespace {

// How far the drawn pixels at the focused control's edge stand out from what
// was drawn there before it had the focus: for each side, the least over the
// side of the better of the frame's band (just inside the edge) and its dark edge.
// The frame runs along each side of the control, on its edge or just outside
// it (the two pixels beyond the edge, where it leaves the control's own
// pixels alone): the least, over the sides, of the strongest change there.
double hostKeysFrameContrast(const QImage& before, const QImage& after, const QRect& control) {
    auto at = [&](int x, int y) {
        if (!after.rect().contains(x, y)) return 1.0;
        return tollan_test::contrastRatio(after.pixelColor(x, y), before.pixelColor(x, y));
    };
    auto across = [&](int x, int y, int dx, int dy) {
        double most = 1.0;
        for (int step = -1; step <= 2; ++step) most = std::max(most, at(x - step * dx, y - step * dy));
        return most;
    };
    double least = 21.0;
    for (int y = control.top() + 3; y <= control.bottom() - 3; ++y) {
        least = std::min(least, across(control.left(), y, 1, 0));
        least = std::min(least, across(control.right(), y, -1, 0));
    }
    for (int x = control.left() + 3; x <= control.right() - 3; ++x) {
        least = std::min(least, across(x, control.top(), 0, 1));
        least = std::min(least, across(x, control.bottom(), 0, -1));
    }
    return least;
}

} // namespace

// Tab puts a visible frame round the control it reaches, and with the frame
// there Ctrl+Z and Ctrl+Shift+Z undo and redo an edit at once, also when the
// Edit menu had nothing to offer a moment before.
TEST_F(HostKeysTest, TabFramesTheControlAndUndoAndRedoStillAnswer) {
    VornIMemAPI_tollan* editor = core();
    ASSERT_NE(editor, nullptr);
    QMainWindow* window = application->window();
    QAction* undo = pageAction(QStringLiteral("&Edit"), QStringLiteral("&Undo"));
    QAction* redo = pageAction(QStringLiteral("&Edit"), QStringLiteral("&Redo"));
    ASSERT_TRUE(undo != nullptr && redo != nullptr);
    // The menu has caught up with the empty stacks.
    ASSERT_TRUE(host_test::runEventsUntil([&] { return !undo->isEnabled() && !redo->isEnabled(); }));
    const QImage before = window->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Tab on to the first control bound to a parameter a user can change.
    TMemProxy_tollan* control = nullptr;
    for (int tabs = 0; tabs < 40 && control == nullptr; ++tabs) {
        press(QKeySequence(Qt::Key_Tab));
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(QApplication::focusWidget());
        if (proxy != nullptr && proxy->connected && proxy->memAPIReady() && proxy->isUndoEnable() &&
            editor->MAPI_getIndParamMax(proxy->block, proxy->parameter, proxy->channel, nullptr) >
                editor->MAPI_getIndParamMin(proxy->block, proxy->parameter, proxy->channel, nullptr))
            control = proxy;
    }
    ASSERT_NE(control, nullptr);
    QWidget* focused = QApplication::focusWidget();
    const QRect drawnAt(focused->mapTo(window, QPoint(0, 0)), focused->size());
    QImage after = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(hostKeysFrameContrast(before, after, drawnAt), 3.0) << focused->objectName().toStdString();
    if (!qEnvironmentVariableIsEmpty("TOLLAN_TEST_SCREENSHOTS"))
        after.save(qEnvironmentVariable("TOLLAN_TEST_SCREENSHOTS") + QStringLiteral("/focus-frame.png"));

    // An edit, and at once its undo and redo by the keys.
    auto value = [&] { return editor->MAPI_getIndParam(control->block, control->parameter, control->channel, false, nullptr); };
    const int was = value();
    const int edited =
        was < editor->MAPI_getIndParamMax(control->block, control->parameter, control->channel, nullptr) ? was + 1 : was - 1;
    ASSERT_EQ(editor->MAPI_save4undo(control), S_OK);
    ASSERT_EQ(editor->MAPI_setIndParam(control->block, control->parameter, control->channel, edited, 0xFFFFFFFFu,
                                       IMemAPI::EPostAction_Default),
              S_OK);
    press(QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_TRUE(host_test::runEventsUntil([&] { return value() == was; })) << "Ctrl+Z did not undo";
    press(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_TRUE(host_test::runEventsUntil([&] { return value() == edited; })) << "Ctrl+Shift+Z did not redo";
    // The keys left the focus, and its frame, where they were.
    EXPECT_EQ(QApplication::focusWidget(), focused);
    after = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(hostKeysFrameContrast(before, after, drawnAt), 3.0);
}
