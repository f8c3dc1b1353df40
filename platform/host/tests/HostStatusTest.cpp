// The host application's status bar keeps what it was last told (a recall's
// result, say) until the next action says something else: pointing at menu
// items on the way does not wipe it.
#include "HostEventLoop.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostObject.h"
#include "platform/host/HostRecall.h"
#include "platform/host/HostStatusLabel.h"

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

        // A text longer than the window is cut with "…" at the bar's edge and
        // whole in the tool tip; the window keeps its width.
        editor->setMessageHook([](const QString&, const QString&) {});
        const int width = window.width();
        const QString missing = settings.path() + QStringLiteral("/") + QString(300, QLatin1Char('s')) +
                                QStringLiteral(".tollan");
        EXPECT_FALSE(editor->openDocument(missing));
        QCoreApplication::processEvents();
        auto* status = window.statusBar()->findChild<tollan_host::HostStatusLabel*>(QStringLiteral("statusText"));
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(editor->statusText().contains(missing));
        EXPECT_EQ(window.width(), width);
        EXPECT_TRUE(status->text().endsWith(QChar(0x2026))) << status->text().toStdString();
        EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->contentsRect().width());
        EXPECT_EQ(status->toolTip(), editor->statusText());
        editor->close();
    }
    application.reset();
    if (previousDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previousDataHome);
}

// The label alone: what it shows follows its width, the tool tip holds the
// whole text only while the text is cut.
TEST(HostStatusLabelTest, ALongTextIsCutWithAnEllipsisAndWholeInTheToolTip) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "platform_host_tests";
    static char* argv[] = {arg0, nullptr};
    auto application = std::make_unique<QApplication>(argc, argv);
    {
        QWidget bar;
        auto* label = new tollan_host::HostStatusLabel(&bar);
        const QString text = QStringLiteral("Store failed: the instrument stopped answering. Check the MIDI cable "
                                            "and the instrument's ports in Setup, then store again.");
        label->setFullText(text);
        bar.show();
        const int whole = label->fontMetrics().horizontalAdvance(text);
        // It asks for no width of its own, so a long text never widens a window.
        EXPECT_EQ(label->sizeHint().width(), 0);
        EXPECT_EQ(label->minimumSizeHint().width(), 0);
        struct Case {
            const char* name;
            int width;
            bool cut;
        };
        for (const Case& c : {Case{"narrow", whole / 3, true}, Case{"one short", whole - 4, true},
                              Case{"room to spare", whole + 40, false}, Case{"narrow again", whole / 2, true}}) {
            label->resize(c.width, 20);
            if (c.cut) {
                EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << c.name;
                EXPECT_TRUE(text.startsWith(label->text().chopped(1))) << c.name;
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), c.width) << c.name;
                EXPECT_EQ(label->toolTip(), text) << c.name;
            } else {
                EXPECT_EQ(label->text(), text) << c.name;
                EXPECT_TRUE(label->toolTip().isEmpty()) << c.name;
            }
        }
        // A new text is fitted at once.
        label->setFullText(QStringLiteral("Recall done"));
        EXPECT_EQ(label->text(), QStringLiteral("Recall done"));
        EXPECT_TRUE(label->toolTip().isEmpty());
    }
    application.reset();
}

} // namespace
