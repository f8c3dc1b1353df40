#pragma once
// End-to-end test support: the real editor core and shell with the add-ons of
// the bundle, offscreen, and the simulated instrument as a program over a JACK
// server of the test's; and the helpers its tests share to find pages and read
// the instrument's received lines.
#include "platform/host/tests/HostEventLoop.h"
#include "platform/siminstrument/testing/JackServer.h"
#include "platform/siminstrument/testing/SimProgram.h"

#include "console/VornIMemAPI.h"
#include "host/shell/CompIMPInitialise.h"
#include "platform/host/HostApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace host_test {

// The shown widget of that object name, if any.
inline QWidget* visibleWidget(const char* name) {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(name) && widget->isVisible()) return widget;
    return nullptr;
}

// The bytes written as "F0 43 ..." in a line of the instrument, from `from` on.
inline std::vector<int> hexBytes(const std::string& line, std::size_t from) {
    std::vector<int> bytes;
    for (std::size_t i = from; i + 1 < line.size(); i += 3)
        bytes.push_back(std::stoi(line.substr(i, 2), nullptr, 16));
    return bytes;
}

// The sum of a dump's address, size and data bytes and its checksum is 0
// modulo 128; the dump starts F0 43 0n 7F 1C, its byte count in bytes 5 and 6.
inline bool bulkChecksumValid(const std::vector<int>& dump) {
    if (dump.size() < 10) return false;
    int sum = 0;
    for (std::size_t i = 5; i + 1 < dump.size(); ++i)
        sum += dump[i];
    return sum % 128 == 0;
}

class JackEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.isValid() && dataHome.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        std::string error;
        jack = tollan_sim_testing::JackServer::start(error);
        ASSERT_TRUE(jack) << error;
        sim = tollan_sim_testing::SimProgram::start({}, error);
        ASSERT_TRUE(sim && sim->waitReady()) << error << (sim ? sim->errors() : "");
        setenv("TOLLAN_MIDI_SYSTEM", "jack", 1);
        QString failure;
        application = tollan_host::HostApplication::create({}, &failure);
        ASSERT_TRUE(application) << failure.toStdString();
        ASSERT_TRUE(application->showEditor());
        auto* component = dynamic_cast<CompIMPInitialise_tollan*>(application->initialiser());
        editor = component ? dynamic_cast<VornIMemAPI_tollan*>(component->shellMemoryInterface()) : nullptr;
        ASSERT_NE(editor, nullptr);
        // The set-up takes the instrument's ports: connected (1).
        ASSERT_TRUE(
            runEventsUntil([&] { return editor->MAPI_getIndParam(216, 3, 0, false, nullptr) >= 1; }));
    }
    void TearDown() override {
        if (application) application->close();
        application.reset();
        setenv("TOLLAN_MIDI_SYSTEM", "off", 1);
    }

    // Synchronises as the editor's own dialog does, so editor and instrument
    // are on line in the same mode.
    void goOnline() {
        editor->MAPI_preventOpenSyncDialog(false);
        ASSERT_EQ(editor->MAPI_openSyncDialog(false, true), S_OK);
        QPointer<QWidget> dialog;
        ASSERT_TRUE(runEventsUntil([&] { return (dialog = visibleWidget("syncDialog")) != nullptr; }));
        auto* start = dialog->findChild<QWidget*>("btnStart");
        ASSERT_TRUE(runEventsUntil([&] { return !start->isHidden(); })) << "the ports are not ready";
        QMetaObject::invokeMethod(dialog, "startSync");
        ASSERT_TRUE(runEventsUntil([&] { return dialog.isNull(); }, 120000));
        ASSERT_TRUE(
            runEventsUntil([&] { return editor->MAPI_getIndParam(216, 3, 0, false, nullptr) == 2; }));
    }

    QTemporaryDir settings;
    QTemporaryDir dataHome;
    std::unique_ptr<tollan_sim_testing::JackServer> jack;
    std::unique_ptr<tollan_sim_testing::SimProgram> sim;
    std::unique_ptr<tollan_host::HostApplication> application;
    VornIMemAPI_tollan* editor = nullptr;
};

} // namespace host_test
