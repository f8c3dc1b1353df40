// The host application's status bar keeps what it was last told (a recall's
// result, say) until the next action says something else: pointing at menu
// items on the way does not wipe it.
#include "HostEventLoop.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostObject.h"
#include "platform/host/HostRecall.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using tollan_host::HostApplication;

QImage hostStatusPicture(QMainWindow& window) {
    QCoreApplication::processEvents();
    return window.statusBar()->grab().toImage();
}

TEST(HostStatusTest, ARecallWithoutPortsSaysWhyAndTheTextOutlastsMenuStatusTips) {
    setenv("TOLLAN_MIDI_SYSTEM", "off", 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    QTemporaryDir dataHome;
    ASSERT_TRUE(settings.isValid() && dataHome.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    static int argc = 1;
    static char arg0[] = "platform_host_tests";
    static char* argv[] = {arg0, nullptr};
    auto application = std::make_unique<QApplication>(argc, argv);
    {
        QString error;
        std::unique_ptr<HostApplication> editor = HostApplication::create({}, &error);
        ASSERT_TRUE(editor) << error.toStdString();
        ASSERT_TRUE(editor->showEditor());
        ASSERT_FALSE(editor->host()->clientHasPorts());

        QAction* recall = editor->action(QStringLiteral("editorRecall"));
        QAction* cancel = editor->action(QStringLiteral("editorCancelRecall"));
        ASSERT_TRUE(recall != nullptr && cancel != nullptr);
        EXPECT_TRUE(recall->isEnabled());
        EXPECT_FALSE(cancel->isEnabled());

        // No port to talk to: the recall fails at once and says why.
        recall->trigger();
        // Its end is shown from the event loop: until then it counts as running.
        EXPECT_FALSE(recall->isEnabled());
        EXPECT_TRUE(cancel->isEnabled());
        ASSERT_TRUE(host_test::runEventsUntil(
            [&] {
                return !editor->recallRunning() &&
                       editor->statusText().startsWith(QStringLiteral("Recall failed"));
            },
            60000))
            << editor->statusText().toStdString();
        EXPECT_EQ(editor->statusText(), QStringLiteral("Recall failed: no MIDI port chosen. Choose the instrument's ports in Setup."));
        EXPECT_FALSE(editor->cancelRecall()); // nothing runs any more
        EXPECT_TRUE(recall->isEnabled());
        EXPECT_FALSE(cancel->isEnabled());

        // Menu items send their (empty) status tips as the pointer passes them.
        QMainWindow& window = *editor->window();
        const QImage before = hostStatusPicture(window);
        for (const char* name : {"editorRecall", "fileOpen"}) {
            QStatusTipEvent tip(editor->action(QString::fromLatin1(name))->statusTip());
            QCoreApplication::sendEvent(&window, &tip);
        }
        EXPECT_TRUE(hostStatusPicture(window) == before) << "the status bar lost its text";
        // A tip of its own shows while the pointer is there, then the text is back.
        {
            QStatusTipEvent tip(QStringLiteral("Opens a document"));
            QCoreApplication::sendEvent(&window, &tip);
            EXPECT_FALSE(hostStatusPicture(window) == before) << "the tip did not show";
            QStatusTipEvent gone{QString()};
            QCoreApplication::sendEvent(&window, &gone);
        }
        EXPECT_TRUE(hostStatusPicture(window) == before) << "the status bar lost its text";
        EXPECT_EQ(editor->statusText(), QStringLiteral("Recall failed: no MIDI port chosen. Choose the instrument's ports in Setup."));
        editor->close();
    }
    application.reset();
    if (previousDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previousDataHome);
}

} // namespace
