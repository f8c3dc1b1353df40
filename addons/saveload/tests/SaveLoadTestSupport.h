#pragma once
// Around the save-and-load add-on: the real editor core with the calls the add-on
// makes logged in order, a document companion whose answers a test scripts,
// preferences that record the settings store they are written to, and client
// services with a main widget.
#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"

#include "console/VornIMemAPI.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/utilities/DocumentFramework.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace saveload_test {

using Journal = std::vector<std::string>;

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = test_deadline::kMustComeMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A document owner of the editor core's kind whose commands answer as scripted.
class DocumentCompanion : public QObject, public NS_Utilities_tollan::TDocuSaveLoad {
public:
    explicit DocumentCompanion(Journal* sharedJournal) : journal(sharedJournal) {}

    QString DSL_moduleName() const override { return QStringLiteral("test"); }
    HRESULT DSL_newSession() override {
        journal->push_back("new");
        return answer;
    }
    HRESULT DSL_load(QWidget* parent, int flags) override { return record("load", parent, flags); }
    HRESULT DSL_save(QWidget* parent, int flags) override { return record("save", parent, flags); }
    HRESULT DSL_saveAs(QWidget* parent, int flags) override { return record("saveAs", parent, flags); }
    HRESULT DSL_saveViaStream(QDataStream&, int) override { return S_OK; }
    HRESULT DSL_loadViaStream(QDataStream&, int) override { return S_OK; }
    void DSL_eraseCurrentDocument(int) override {}
    void DSL_updateDocumentStatus(QString&) override {}
    QString DSL_hostAppName() const override { return QStringLiteral("test"); }

    Journal* journal;
    HRESULT answer = S_OK;
    std::vector<QWidget*> parents;
    std::vector<int> flags;
    // Run inside the document command, as a file dialog would run the event loop.
    std::function<void()> during;

private:
    HRESULT record(const char* name, QWidget* parent, int flagWord) {
        journal->push_back(name);
        parents.push_back(parent);
        flags.push_back(flagWord);
        if (during) during();
        return answer;
    }
};

// The editor core, with the operations the add-on calls logged on their way.
class RecordingCore : public VornIMemAPI_tollan {
public:
    explicit RecordingCore(Journal* sharedJournal)
        : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false), journal(sharedJournal) {}

    HRESULT MAPI_lock(bool lock) const override {
        journal->push_back(lock ? "lock" : "unlock");
        depth += lock ? 1 : -1;
        return VornIMemAPI_tollan::MAPI_lock(lock);
    }
    QObject* MAPI_qself() const override { return companionGone ? nullptr : companionObject; }
    IPrefsQuery* MAPI_prefs() const override { return prefs; }
    IClientServices* MAPI_cs() const override { return services; }
    HRESULT MAPI_cancelCompare() override {
        journal->push_back("cancelCompare");
        return S_OK;
    }
    HRESULT MAPI_cancelLibrary() override {
        journal->push_back("cancelLibrary");
        return S_OK;
    }
    void MAPI_preventOpenSyncDialog(bool prevent) override {
        journal->push_back(prevent ? "prevent 1" : "prevent 0");
    }
    HRESULT MAPI_openSyncDialog(bool automatic, bool ignoreState) override {
        journal->push_back(std::string("openSync ") + (automatic ? "1" : "0") + (ignoreState ? " 1" : " 0"));
        return syncAnswer;
    }

    Journal* journal;
    mutable int depth = 0;
    QObject* companionObject = nullptr;
    bool companionGone = false;
    IPrefsQuery* prefs = nullptr;
    IClientServices* services = nullptr;
    HRESULT syncAnswer = S_OK;
};

// Records where the preferences were written to.
class RecordingPrefs : public CScriptedPrefs {
public:
    explicit RecordingPrefs(Journal* sharedJournal) : journal(sharedJournal) {}

    int saveToSettings(QSettings& settings) override {
        journal->push_back("writeSettings");
        organisation = settings.organizationName();
        application = settings.applicationName();
        scope = settings.scope();
        settings.setValue(QStringLiteral("/preferences/enum537"), value(537).toString());
        return 0;
    }

    Journal* journal;
    QString organisation;
    QString application;
    QSettings::Scope scope = QSettings::SystemScope;
};

class HostServices : public maineditor_test::FakeServices {
public:
    explicit HostServices(Journal* sharedJournal) : journal(sharedJournal) {}

    HRESULT mainWidget(QWidget** out) override {
        if (!out) return E_FAIL;
        *out = main.data();
        return S_OK;
    }
    HRESULT reopenEditors(bool fromSavedState) override {
        journal->push_back(fromSavedState ? "reopen 1" : "reopen 0");
        return S_OK;
    }

    Journal* journal;
    QPointer<QWidget> main;
};

// The message boxes shown while it watches: each is recorded and answered with OK.
class MessageBoxWatcher : public QObject {
public:
    struct Shown {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QWidget* parent;
    };

    MessageBoxWatcher() {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            shown.push_back(
                {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget()});
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
        timer.start(0);
    }

    std::vector<Shown> shown;

private:
    QTimer timer;
};

} // namespace saveload_test
