// tollan-editor: the host program a user runs. It checks for a display before
// Qt starts (Qt aborts without one), then loads the editor's shell from the
// bundle and shows it; Quit, SIGTERM and SIGINT close the editor in order.
//
//   tollan-editor [--recall] [document]
#include "platform/host/HostApplication.h"
#include "platform/host/HostDisplayCheck.h"

#include <QApplication>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QStringList>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

int g_editorSignalPipe[2] = {-1, -1};

// Only writes a byte: the event loop does the work.
void editorSignalHandler(int signalNumber) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_editorSignalPipe[1], &byte, 1);
    errno = saved;
}

bool editorInstallSignals() {
    if (::pipe2(g_editorSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = &editorSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char** argv) {
    using tollan_host::HostDisplayResult;
    const HostDisplayResult display =
        tollan_host::hostCheckDisplay(tollan_host::hostDisplayEnvironmentOfProcess(), tollan_host::hostSystemDisplayProbe());
    if (!display.found) {
        std::fprintf(stderr, "%s\n", display.message.c_str());
        return tollan_host::kHostNoDisplayExitCode;
    }
    if (!display.platform.empty()) setenv("QT_QPA_PLATFORM", display.platform.c_str(), 1);

    if (!editorInstallSignals()) {
        std::perror("tollan-editor: signal handling");
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("NeblaTollanEditor"));
    QApplication::setOrganizationName(QStringLiteral("neblatollan.org"));
    // The editor goes when the host says so, not with its last window.
    QApplication::setQuitOnLastWindowClosed(false);

    QString error;
    std::unique_ptr<tollan_host::HostApplication> editor = tollan_host::HostApplication::create({}, &error);
    if (!editor) {
        std::fprintf(stderr, "tollan-editor: %s\n", qPrintable(error));
        return 1;
    }

    auto finish = [&editor] {
        if (editor) editor->close();
        QCoreApplication::quit();
    };
    QSocketNotifier signalNotifier(g_editorSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &application, [&] {
        unsigned char byte = 0;
        while (::read(g_editorSignalPipe[0], &byte, 1) == 1) {
        }
        finish();
    });
    QObject::connect(editor.get(), &tollan_host::HostApplication::quitRequested, &application, finish);
    // Closing the main window is Quit.
    QObject::connect(&application, &QApplication::lastWindowClosed, &application, finish);

    if (!editor->showEditor()) {
        editor.reset();
        return 1;
    }
    // Arguments: an optional document file and --recall (Editor Recall once
    // the editor is shown, as the menu does).
    bool recall = false;
    QString document;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--recall"))
            recall = true;
        else if (document.isEmpty())
            document = arguments.at(i);
    }
    if (!document.isEmpty()) editor->openDocument(document);
    if (recall) editor->startRecall();
    // Tells a waiting script or test that the window is up.
    std::printf("tollan-editor: editor shown\n");
    std::fflush(stdout);

    const int code = application.exec();
    editor.reset();
    return code;
}
