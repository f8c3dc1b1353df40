#pragma once
// A user as a host test starts one: settings and data home in folders of its
// own, no system MIDI, offscreen unless a platform was chosen. The data home
// the process had comes back when it ends.
#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdlib>

class HostFreshUser {
public:
    // False when a folder could not be made; then nothing was changed.
    bool enter() {
        if (!settings.isValid() || !dataHome.isValid()) return false;
        setenv("TOLLAN_MIDI_SYSTEM", "off", 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        m_entered = true;
        return true;
    }
    ~HostFreshUser() {
        if (!m_entered) return;
        if (m_previousDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_previousDataHome);
    }

    QTemporaryDir settings;
    QTemporaryDir dataHome;

private:
    QByteArray m_previousDataHome;
    bool m_entered = false;
};
