// The editor program as tollan-editor runs it, with a test's hand on the
// mouse: once the window is up it opens File and clicks Quit on the menu, so
// Quit runs inside the menu's own release handling, as a user's click does
// (TOLLAN_QUIT_DRIVER_WAY=close: it closes the window instead;
// signal-in-question: the document has unsaved changes, and SIGTERM comes
// while the standard question is open).
// It ends with 4 when the window went while the menu still handled the click.
// The unsaved-changes question, when it comes, is answered Discard and
// written to standard output ("asked: <title>"). TOLLAN_QUIT_DRIVER_WAY=report
// writes what the editor holds once it is up ("status: <status bar>",
// "editor document: <the page's file>", "session: <the session's file>") and
// quits.
#include "platform/host/HostApplication.h"
#include "platform/host/HostProgram.h"
#include "host/shell/IMPInitialise.h"
#include "host/shell/ShellOwner.h"
#include "IMemAPI.h"
#include "framework/utilities/DocumentFramework.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    tollan_host::HostProgramHooks hooks;
    hooks.shown = [](tollan_host::HostApplication& editor) {
        editor.setAskHook([](const QString& title, const QString&) {
            std::printf("asked: %s\n", qPrintable(title));
            std::fflush(stdout);
            return tollan_host::HostUnsavedAnswer::Discard;
        });
        if (qEnvironmentVariable("TOLLAN_QUIT_DRIVER_WAY") == QLatin1String("report")) {
            // What a file given on the command line left, once the events it queued ran.
            QTimer::singleShot(200, &editor, [&editor] {
                auto* owner = dynamic_cast<IShellOwner_tollan*>(editor.initialiser());
                IMemAPI* memory = owner != nullptr ? owner->shellMemoryInterface() : nullptr;
                auto* page = memory != nullptr ? dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(memory->MAPI_qself())
                                               : nullptr;
                std::printf("status: %s\n", qPrintable(editor.statusText()));
                std::printf("editor document: %s\n", page != nullptr ? qPrintable(page->DSL_documentFile()) : "");
                std::printf("session: %s\n", qPrintable(editor.documentPath()));
                std::fflush(stdout);
                editor.requestQuit();
            });
            return;
        }
        QAction* quit = editor.action(QStringLiteral("fileQuit"));
        QMenu* file = nullptr;
        for (QAction* entry : editor.window()->menuBar()->actions())
            if (entry->menu() != nullptr && entry->menu()->actions().contains(quit)) file = entry->menu();
        if (quit == nullptr || file == nullptr) {
            std::fprintf(stderr, "quit driver: no File > Quit\n");
            std::exit(3);
        }
        QPointer<QMenu> menu(file);
        QPointer<QMainWindow> window(editor.window());
        file->popup(editor.window()->mapToGlobal(QPoint(0, editor.window()->menuBar()->height())));
        if (!QTest::qWaitForWindowExposed(file, test_deadline::kMustComeMs)) {
            std::fprintf(stderr, "quit driver: the File menu did not show\n");
            std::exit(3);
        }
        const QString way = qEnvironmentVariable("TOLLAN_QUIT_DRIVER_WAY");
        if (way == QLatin1String("signal-in-question")) {
            // Unsaved changes, the standard question up, and then SIGTERM.
            auto* owner = dynamic_cast<IShellOwner_tollan*>(editor.initialiser());
            if (owner == nullptr) {
                std::fprintf(stderr, "quit driver: no document to change\n");
                std::exit(3);
            }
            owner->setDocumentDirty(true);
            editor.setAskHook({});
            auto* poll = new QTimer(QCoreApplication::instance());
            poll->setInterval(10);
            QObject::connect(poll, &QTimer::timeout, poll, [poll] {
                if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) == nullptr) return;
                poll->stop();
                std::printf("quit driver: question shown, signalling\n");
                std::fflush(stdout);
                ::kill(::getpid(), SIGTERM);
            });
            poll->start();
        }
        if (way == QLatin1String("close")) {
            // Closing the window is Quit too.
            file->hide();
            window->close();
            if (window.isNull()) {
                std::fprintf(stderr, "quit driver: the window went inside its close event\n");
                std::_Exit(4);
            }
            std::printf("quit driver: the close returned\n");
            std::fflush(stdout);
            return;
        }
        std::printf("quit driver: clicking Quit\n");
        std::fflush(stdout);
        // Through the menu's window, as the window system delivers a click.
        QTest::mouseClick(file->windowHandle(), Qt::LeftButton, Qt::NoModifier, file->actionGeometry(quit).center());
        // The window and its menu outlive the event that asked for Quit.
        if (menu.isNull() || window.isNull()) {
            std::fprintf(stderr, "quit driver: the window went while its menu handled the click\n");
            std::_Exit(4);
        }
        std::printf("quit driver: the click returned\n");
        std::fflush(stdout);
    };
    return tollan_host::hostProgramRun(argc, argv, hooks);
}
