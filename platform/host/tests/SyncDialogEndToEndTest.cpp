// The synchronisation dialog end to end: the real editor core and shell with
// the add-ons of the bundle, offscreen, and the simulated instrument, either
// on virtual endpoints in this process or, built with
// TOLLAN_SYNC_E2E_OVER_JACK, as a program of its own over a JACK server of the
// test's. The core asks the shell for the dialog, Start runs the automatic
// synchronisation against the instrument, and the dialog closes once the run
// is complete.
#ifdef TOLLAN_SYNC_E2E_OVER_JACK
#include "platform/siminstrument/testing/JackServer.h"
#include "platform/siminstrument/testing/SimProgram.h"
#else
#include "platform/siminstrument/SimInstrument.h"
#include "platform/siminstrument/SimScheduler.h"
#include "platform/siminstrument/SimVirtualPorts.h"
#endif
#include "IPrefsQuery.h"
#include "console/SyncManager.h"
#include "console/TimerThread.h"
#include "console/VornIMemAPI.h"
#include "host/shell/CompIMPInitialise.h"
#include "platform/host/HostApplication.h"
#include "platform/host/tests/HostEventLoop.h"
#include "platform/siminstrument/SimInitialMemory.h"
#include "platform/siminstrument/SimMemory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using tollan_host::HostApplication;

#ifdef TOLLAN_SYNC_E2E_OVER_JACK
// The instrument as a program over a JACK server of the test program's; the
// editor takes its ports from JACK. It can fall silent while its ports stay.
// One server for the whole program: the MIDI services reach the system's
// ports once per process.
class SyncE2ePeer {
public:
    bool open(std::string* error) {
        static std::unique_ptr<tollan_sim_testing::JackServer> jack;
        if (!jack) jack = tollan_sim_testing::JackServer::start(*error);
        if (!jack) return false;
        m_sim = tollan_sim_testing::SimProgram::start({}, *error);
        if (!m_sim || !m_sim->waitReady()) {
            if (m_sim) *error += m_sim->errors();
            return false;
        }
        setenv("TOLLAN_MIDI_SYSTEM", "jack", 1);
        return true;
    }
    ~SyncE2ePeer() { setenv("TOLLAN_MIDI_SYSTEM", "off", 1); }
    void silence() { m_sim->command("fault silence on"); }

private:
    std::unique_ptr<tollan_sim_testing::SimProgram> m_sim;
};
#else
// The instrument on virtual endpoints; it can fall silent while its ports stay.
class SyncE2ePeer {
public:
    bool open(std::string* error) {
        m_ports = tollan_sim::SimVirtualPorts::open(
            "VELKOR NEBLA-T QE",
            [this](int port, const UINT8* bytes, std::size_t length) {
                std::lock_guard guard(m_feedLock);
                if (m_instrument) m_instrument->feed(port, bytes, length);
            },
            error);
        if (!m_ports) return false;
        std::lock_guard guard(m_feedLock);
        m_instrument = std::make_unique<tollan_sim::SimInstrument>(
            tollan_sim::buildInitialMemory(), m_clock,
            [this](int port, const tollan_sim::Bytes& bytes) { m_ports->send(port, bytes); },
            [](const std::string&) {});
        return true;
    }
    ~SyncE2ePeer() {
        silence();
        m_ports.reset();
    }
    // The instrument goes; its ports stay and nothing answers any more.
    void silence() {
        std::unique_ptr<tollan_sim::SimInstrument> instrument;
        {
            std::lock_guard guard(m_feedLock);
            instrument = std::move(m_instrument);
        }
    }

private:
    tollan_sim::SimRealTimeScheduler m_clock;
    std::unique_ptr<tollan_sim::SimVirtualPorts> m_ports;
    std::mutex m_feedLock;
    std::unique_ptr<tollan_sim::SimInstrument> m_instrument;
};
#endif

// The instrument's master volume (system address 00 00 00) as it starts.
int syncE2eInstrumentMasterVolume() {
    const tollan_sim::SimMemory memory(tollan_sim::buildInitialMemory());
    const tollan_sim::Bytes* system = memory.singleData({0x00, 0x00, 0x00});
    return system && !system->empty() ? (*system)[0] : -1;
}

QWidget* syncE2eDialog() {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String("syncDialog") && widget->isVisible()) return widget;
    return nullptr;
}

// The deepest visible native window under a global point, as the window
// system picks the window a click goes to.
QWindow* syncE2eWindowAt(QWindow* top, const QPoint& global) {
    QWindow* found = top;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (QObject* child : found->children()) {
            auto* window = qobject_cast<QWindow*>(child);
            if (!window || !window->isVisible()) continue;
            if (QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(global)) {
                found = window;
                deeper = true;
                break;
            }
        }
    }
    return found;
}

// A left click on the widget's centre delivered to the native window under it,
// so the widget is found the way a click from the window system is.
void syncE2eClick(QWidget* top, QWidget* target) {
    const QPoint global = target->mapToGlobal(target->rect().center());
    QWindow* window = syncE2eWindowAt(top->windowHandle(), global);
    const QPointF local = window->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

class SyncDialogEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TOLLAN_MIDI_SYSTEM", "off", 1);
        ASSERT_TRUE(settings.isValid() && dataHome.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    void TearDown() override {
        if (application) application->close();
        application.reset();
        if (previousDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previousDataHome);
    }

    VornIMemAPI_tollan* start() {
        QString error;
        application = HostApplication::create({}, &error);
        EXPECT_TRUE(application) << error.toStdString();
        if (!application || !application->showEditor()) return nullptr;
        auto* component = dynamic_cast<CompIMPInitialise_tollan*>(application->initialiser());
        return component ? dynamic_cast<VornIMemAPI_tollan*>(component->shellMemoryInterface()) : nullptr;
    }

    QTemporaryDir settings;
    QTemporaryDir dataHome;
    QByteArray previousDataHome;
    // The instrument outlives the editor, which TearDown closes first.
    SyncE2ePeer peer;
    std::unique_ptr<HostApplication> application;
};

TEST_F(SyncDialogEndToEndTest, StartSynchronisesFromTheInstrumentAndTheDialogCloses) {
    std::string error;
    ASSERT_TRUE(peer.open(&error)) << error;
    VornIMemAPI_tollan* editor = start();
    ASSERT_NE(editor, nullptr);
    // The set-up takes the instrument's ports; the editor is then off line (1).
    ASSERT_TRUE(host_test::runEventsUntil(
        [&] { return editor->MAPI_getIndParam(216, 3, 0, false, nullptr) == 1; }));

    IPrefsQuery* prefs = editor->MAPI_prefs();
    ASSERT_NE(prefs, nullptr);
    // Master and current on, both from the instrument to the computer; voices off.
    for (const auto& [key, value] :
         std::vector<std::pair<int, int>>{{538, 1}, {539, 1}, {512, 1}, {513, 1}, {514, 0}})
        prefs->setValue(key, value);

    // The editor's master volume (system block 1, parameter 1) differs from the instrument's until the run.
    const int instrumentVolume = syncE2eInstrumentMasterVolume();
    ASSERT_GE(instrumentVolume, 0);
    editor->MAPI_setIndParam(1, 1, 0, (instrumentVolume + 37) % 128, editor->MAPI_dirtyAllFlags(nullptr),
                             IMemAPI::EPostAction_Default);
    ASSERT_NE(editor->MAPI_getIndParam(1, 1, 0, false, nullptr), instrumentVolume);

    editor->MAPI_preventOpenSyncDialog(false);
    ASSERT_EQ(editor->MAPI_openSyncDialog(false, true), S_OK);
    QPointer<QWidget> dialog;
    ASSERT_TRUE(host_test::runEventsUntil([&] { return (dialog = syncE2eDialog()) != nullptr; }))
        << "command 6 opened no synchronisation dialog";
    auto* text = dialog->findChild<QLabel*>(QStringLiteral("lblText"));
    auto* startButton = dialog->findChild<QWidget*>(QStringLiteral("btnStart"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(startButton, nullptr);
    ASSERT_TRUE(host_test::runEventsUntil([&] { return !startButton->isHidden(); }))
        << "the ports are not ready";

    CSyncManager* manager = editor->MAPI_getAutoSyncManager();
    ASSERT_NE(manager, nullptr);
    std::vector<int> percents;
    std::vector<QString> texts;
    QObject::connect(manager, &CSyncManager::syncProgress, dialog, [&](int percent) {
        percents.push_back(percent);
        if (!text->text().isEmpty() && (texts.empty() || texts.back() != text->text()))
            texts.push_back(text->text());
    });
    // A click in the editor's window starts the run.
    syncE2eClick(application->window(), startButton);
    ASSERT_TRUE(host_test::runEventsUntil([&] { return dialog.isNull(); }, 120000))
        << "the dialog is still open; last percentage " << (percents.empty() ? -1 : percents.back());

    ASSERT_FALSE(percents.empty());
    for (std::size_t i = 1; i < percents.size(); ++i)
        EXPECT_GE(percents[i], percents[i - 1]) << i;
    for (std::size_t i = 0; i + 1 < percents.size(); ++i)
        EXPECT_LE(percents[i], 99) << i;
    // The mode and set-up come first without a target; then the targets in turn.
    std::vector<QString> targets;
    for (const QString& shown : texts)
        if (shown != QLatin1String("Synchronizing")) targets.push_back(shown);
    ASSERT_GE(targets.size(), 2u) << texts.size();
    EXPECT_EQ(targets[0], QStringLiteral("Synchronizing Global"));
    EXPECT_EQ(targets[1], QStringLiteral("Synchronizing Current Mix"));
    EXPECT_TRUE(host_test::runEventsUntil(
        [&] { return editor->MAPI_getIndParam(216, 3, 0, false, nullptr) == 2; }))
        << "the editor did not go on line";
    EXPECT_EQ(editor->MAPI_getIndParam(1, 1, 0, false, nullptr), instrumentVolume)
        << "the model does not hold the instrument's master volume";

    // A silent instrument: the run fails with the alert of its time-out and Start is offered again.
    // Its time-outs run on a scaled clock.
    Vorn_Timing::setTimeScale(0.05);
    peer.silence();
    editor->MAPI_setIndParam(216, 3, 0, 1, editor->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    // The closed dialog's reopen prevention is released here instead of after its delay.
    editor->MAPI_preventOpenSyncDialog(false);
    ASSERT_TRUE(
        host_test::runEventsUntil([&] { return editor->MAPI_openSyncDialog(false, true) == S_OK; }));
    ASSERT_TRUE(host_test::runEventsUntil([&] { return (dialog = syncE2eDialog()) != nullptr; }));
    startButton = dialog->findChild<QWidget*>(QStringLiteral("btnStart"));
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "startSync"));
    ASSERT_TRUE(host_test::runEventsUntil(
        [&] {
            return dialog && !dialog->findChild<QWidget*>(QStringLiteral("btnStop"))->isVisible() &&
                   startButton->isVisible();
        },
        120000))
        << "no failure came";
    Vorn_Timing::setTimeScale(1.0);
    ASSERT_FALSE(dialog.isNull());
    QObject* front = dialog->findChild<QObject*>(QStringLiteral("lblFront"));
    ASSERT_NE(front, nullptr);
    const QImage shown =
        front->property("backgroundPixmap").value<QPixmap>().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage alert = QPixmap(QStringLiteral(":/img/nbqe_bar_alert_bulk.png"))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    EXPECT_FALSE(alert.isNull());
    std::string which = "none";
    for (const char* name : {"bulk", "sync", "firm", "port", "incorrect"})
        if (QPixmap(QStringLiteral(":/img/nbqe_bar_alert_%1.png").arg(QLatin1String(name)))
                .toImage()
                .convertToFormat(QImage::Format_ARGB32) == shown)
            which = name;
    EXPECT_TRUE(shown == alert) << "the bar shows the alert " << which;
    // Its words name the synchronisation and the silence.
    QLabel* words = nullptr;
    for (QObject* child : dialog->children())
        if (child->metaObject()->className() == QByteArray("SyncBar"))
            words = child->findChild<QLabel*>(QStringLiteral("lblText"));
    ASSERT_NE(words, nullptr);
    EXPECT_TRUE(words->text().startsWith(QStringLiteral("Synchronization failed: the instrument does not answer. ")))
        << words->text().toStdString();
    dialog->close();
}

TEST_F(SyncDialogEndToEndTest, OpeningASavedDocumentBringsTheDialogUpAndItsCloseButtonClosesIt) {
    // The instrument is there and its ports taken: only then is an opened
    // document offered to it.
    std::string peerError;
    ASSERT_TRUE(peer.open(&peerError)) << peerError;
    VornIMemAPI_tollan* editor = start();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(host_test::runEventsUntil([&] { return editor->MAPI_isEditorPortConnection() != 0; }));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("saved.doc"));
    QString error;
    ASSERT_TRUE(application->saveDocumentAs(path, &error)) << error.toStdString();
    ASSERT_EQ(syncE2eDialog(), nullptr);

    ASSERT_TRUE(application->openDocument(path, &error)) << error.toStdString();
    QPointer<QWidget> dialog;
    ASSERT_TRUE(host_test::runEventsUntil([&] { return (dialog = syncE2eDialog()) != nullptr; }))
        << "Open brought no synchronisation dialog up";
    auto* close = dialog->findChild<QWidget*>(QStringLiteral("btnClose"));
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->isVisible());
    syncE2eClick(application->window(), close);
    EXPECT_TRUE(host_test::runEventsUntil([&] { return dialog.isNull() || !dialog->isVisible(); }))
        << "a click on the close button left the dialog open";
}

} // namespace
