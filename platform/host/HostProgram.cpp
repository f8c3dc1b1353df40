#include "platform/host/HostProgram.h"

#include "platform/host/HostApplication.h"
#include "platform/host/FirstPaintLine.h"
#include "platform/host/HostDisplayCheck.h"
#include "platform/host/HostHeap.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tollan_host {

namespace {

int g_hostProgramSignalPipe[2] = {-1, -1};

// Only writes a byte: the event loop does the work.
void hostProgramSignalHandler(int signalNumber) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_hostProgramSignalPipe[1], &byte, 1);
    errno = saved;
}

bool hostProgramInstallSignals() {
    if (g_hostProgramSignalPipe[0] < 0 && ::pipe2(g_hostProgramSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = &hostProgramSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

// The end of the program: always queued, and only from the outermost event
// loop. A dialog's own loop (a question, a file dialog) is closed first, so
// the code that opened it returns before the window goes.
class HostProgramEnd final : public QObject {
public:
    explicit HostProgramEnd(std::unique_ptr<HostApplication>& editor) : m_editor(editor) {}

    void request() {
        if (m_requested) return;
        m_requested = true;
        QTimer::singleShot(0, this, &HostProgramEnd::run);
    }

private:
    void run() {
        if (QThread::currentThread()->loopLevel() > 1) {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            QTimer::singleShot(10, this, &HostProgramEnd::run);
            return;
        }
        if (m_editor) m_editor->close();
        QCoreApplication::quit();
    }

    std::unique_ptr<HostApplication>& m_editor;
    bool m_requested = false;
};

} // namespace

int hostProgramRun(int argc, char** argv, const HostProgramHooks& hooks) {
    const HostDisplayResult display = hostCheckDisplay(hostDisplayEnvironmentOfProcess(), hostSystemDisplayProbe());
    if (!display.found) {
        std::fprintf(stderr, "%s\n", display.message.c_str());
        return kHostNoDisplayExitCode;
    }
    if (!display.platform.empty()) setenv("QT_QPA_PLATFORM", display.platform.c_str(), 1);

    if (!hostProgramInstallSignals()) {
        std::perror("tollan-editor: signal handling");
        return 1;
    }
    hostPrepareHeap();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("NeblaTollanEditor"));
    QApplication::setOrganizationName(QStringLiteral("neblatollan.org"));
    // The editor goes when the host says so, not with its last window.
    QApplication::setQuitOnLastWindowClosed(false);

    QString error;
    std::unique_ptr<HostApplication> editor = HostApplication::create({}, &error);
    if (!editor) {
        std::fprintf(stderr, "tollan-editor: %s\n", qPrintable(error));
        return 1;
    }

    HostProgramEnd end(editor);
    QSocketNotifier signalNotifier(g_hostProgramSignalPipe[0], QSocketNotifier::Read);
    // A signal cannot be answered: it ends the program without asking.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &end, [&end] {
        unsigned char byte = 0;
        while (::read(g_hostProgramSignalPipe[0], &byte, 1) == 1) {
        }
        end.request();
    });
    // Quit, its shortcut and closing the window: asked about unsaved work first.
    QObject::connect(editor.get(), &HostApplication::quitRequested, &end, &HostProgramEnd::request,
                     Qt::QueuedConnection);

    // Arguments: an optional file (a session or an editor document), --recall (Editor Recall once the
    // editor is shown, as the menu does) and the start-up lines' option.
    bool recall = false;
    bool startupLines = qEnvironmentVariableIntValue(kHostStartupLinesVariable) == 1;
    QString document;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--recall"))
            recall = true;
        else if (arguments.at(i) == QLatin1String(kHostStartupLinesOption))
            startupLines = true;
        else if (document.isEmpty())
            document = arguments.at(i);
    }

    // Said once what the user waits for is on the screen, when asked.
    std::optional<FirstPaintLine> firstPaint;
    if (startupLines) firstPaint.emplace(editor->window(), "tollan-editor: first paint");
    if (!editor->showEditor()) {
        editor.reset();
        return 1;
    }
    hostSettleHeap();
    // A session, or an editor document opened as the page's File > Open does.
    if (!document.isEmpty()) editor->openGivenFile(document);
    if (recall) editor->startRecall();
    // Tells a waiting script or test that the window is up.
    if (startupLines) {
        std::printf("tollan-editor: editor shown\n");
        std::fflush(stdout);
    }
    if (hooks.shown) {
        QTimer::singleShot(0, &end, [&editor, &hooks] {
            if (editor && !editor->closed()) hooks.shown(*editor);
        });
    }

    const int code = application.exec();
    editor.reset();
    return code;
}

} // namespace tollan_host
