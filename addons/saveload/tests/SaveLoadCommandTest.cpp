// The document commands as they run: the lock from acceptance to the action,
// compare and library closed first, the working folder in and out of the
// preferences, the synchronisation offer after a load, the load warning, and
// the settings store written at the end.
#include "SaveLoadTestSupport.h"

#include "addons/saveload/SaveLoadAddOn.h"
#include "addons/saveload/SaveLoadHelper.h"
#include "framework/utilities/ThreadJoin.h"
#include "host/shell/CompIMPInitialise.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

// Runs the add-on's commands against the real editor core, whose companion, preferences and
// services are replaced by recording ones. A test issues a command, lets the event loop run until
// an expected entry appears in the shared journal, and then compares the journal's order, the lock
// depth and the stored values. Further tests build the helper directly, to cover its early
// deletion and its refusal to act. The final one puts the core's own documents back and saves and
// opens a real file. Commands finish after performCommand has returned, so results may be checked
// only after the wait.
extern "C" IGenericEditorPluginInterface* vorn_factory();

namespace {

using saveload_test::Journal;

// Matches whole entries, arguments included: "openSync 0 0" is counted, while a search for
// "openSync" would find nothing.
int countOf(const Journal& journal, const std::string& name) {
    return int(std::count(journal.begin(), journal.end(), name));
}

// The journal is declared ahead of the documents, preferences and services because they keep a
// pointer to it; it is built before them and destroyed after them.
class SaveLoadCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settingsFolder.isValid());
        ASSERT_TRUE(documentsFolder.isValid());
        // Sends both settings formats to a temporary folder, so the user's own settings stay
        // untouched. A path set here affects only QSettings objects created later, so this has to
        // come before any command.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
        window = std::make_unique<QWidget>();
        // The main widget is a child of the window. Dialogs are expected to get the window as
        // parent, and destroying the window destroys both.
        main = new QWidget(window.get());
        services.main = main;
        core = new saveload_test::RecordingCore(&journal);
        // Only what the test causes reaches the journal.
        if (core->companion()) core->companion()->stopThreads();
        // From here on the core hands out the recording objects. They must be in place before a
        // command is issued, since acceptance already depends on the companion.
        core->companionObject = &documents;
        core->prefs = &prefs;
        core->services = &services;
        addOn = vorn_factory();
        ASSERT_EQ(addOn->attachEditor(core, &services), S_OK);
    }
    void TearDown() override {
        addOn->Release();
        // Helpers waiting for deletion go while the core still exists, because a helper's
        // destructor may have to give the core's lock back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core->Release();
    }

    // Runs a command and waits for its settings write (the action's last step).
    void runCommand(int command) {
        // Counts from the present number of writes, so the function also works for a second
        // command in a test that has not cleared the journal. A failed ASSERT in here ends this
        // function, not the calling test.
        const int before = countOf(journal, "writeSettings");
        int result = -1;
        EXPECT_EQ(addOn->performCommand(command, &result), nullptr);
        EXPECT_EQ(result, S_OK);
        ASSERT_TRUE(saveload_test::waitUntil([&] { return countOf(journal, "writeSettings") > before; }));
    }

    // Asks the core for its wording of the code, so the expected box texts do not depend on how
    // that wording reads.
    QString errorText(HRESULT code) {
        QString text;
        core->MAPI_translateErrorCode(code, &text);
        return text;
    }

    QTemporaryDir settingsFolder;
    QTemporaryDir documentsFolder;
    Journal journal;
    saveload_test::DocumentCompanion documents{&journal};
    saveload_test::RecordingPrefs prefs{&journal};
    saveload_test::HostServices services{&journal};
    std::unique_ptr<QWidget> window;
    QWidget* main = nullptr;
    saveload_test::RecordingCore* core = nullptr;
    IGenericEditorPluginInterface* addOn = nullptr;
};

TEST_F(SaveLoadCommand, LockIsHeldFromAcceptanceUntilTheActionStarts) {
    int result = -1;
    EXPECT_EQ(addOn->performCommand(3, &result), nullptr);
    EXPECT_EQ(result, S_OK);
    // No event loop has run since the command, so its action cannot have started: the lock is all
    // there is. Afterwards "unlock" comes ahead of every other step, which means the document
    // operation itself runs without the lock.
    EXPECT_EQ(journal, Journal{"lock"});
    EXPECT_EQ(core->depth, 1);
    ASSERT_TRUE(saveload_test::waitUntil([&] { return countOf(journal, "writeSettings") == 1; }));
    EXPECT_EQ(journal,
              (Journal{"lock", "unlock", "cancelCompare", "cancelLibrary", "save", "writeSettings"}));
    EXPECT_EQ(core->depth, 0);
}

TEST_F(SaveLoadCommand, EachCommandDrivesItsDocumentOperationWithTheMainWidgetsParent) {
    struct Row {
        int command;
        const char* operation;
    };
    for (const Row& row : {Row{1, "new"}, Row{2, "load"}, Row{3, "save"}, Row{4, "saveAs"}}) {
        SCOPED_TRACE(row.operation);
        journal.clear();
        documents.parents.clear();
        // Only a failed Open would get a box from the helper, so Open succeeds here while the
        // other three fail and must still show none.
        documents.flags.clear();
        // Failures of New, Save and Save As are reported by the framework itself.
        documents.answer = row.command == 2 ? S_OK : E_FAIL;
        saveload_test::MessageBoxWatcher boxes;
        runCommand(row.command);
        EXPECT_EQ(countOf(journal, row.operation), 1);
        EXPECT_TRUE(boxes.shown.empty());
        // New takes no parent or flags, so the companion records none for it.
        if (row.command != 1) {
            ASSERT_EQ(documents.parents.size(), 1u);
            EXPECT_EQ(documents.parents.front(), window.get());
            EXPECT_EQ(documents.flags.front(), 0);
        }
        EXPECT_EQ(core->depth, 0);
    }
}

TEST_F(SaveLoadCommand, WorkingFolderGoesFromThePreferenceToTheDocumentsAndBack) {
    const QString folder = documentsFolder.path();
    // The preference starts as a full file path and must come back as its folder with a closing
    // slash: "/tmp/x/song.nbq" becomes "/tmp/x/".
    prefs.values[537] = folder + QStringLiteral("/song.nbq");
    runCommand(3);
    EXPECT_EQ(prefs.values.value(537).toString(), folder + QStringLiteral("/"));
    EXPECT_EQ(prefs.values.value(537).typeId(), QMetaType::QString);

    // Opens the store separately, with its names written out, to show that the value reached the
    // settings under that organisation and application.
    QSettings store(QSettings::UserScope, QStringLiteral("neblatollan.org"),
                    QStringLiteral("NeblaTollanEditor"));
    EXPECT_EQ(store.value(QStringLiteral("/preferences/enum537")).toString(), folder + QStringLiteral("/"));
}

TEST_F(SaveLoadCommand, SettingsGoToTheShellsStore) {
    runCommand(1);
    EXPECT_EQ(prefs.organisation, QLatin1String(NS_ShellInit_tollan::kSettingsOrganisation));
    EXPECT_EQ(prefs.application, QLatin1String(NS_ShellInit_tollan::kSettingsApplication));
    // The recorder starts with SystemScope, so UserScope can only come from an actual write.
    EXPECT_EQ(prefs.scope, QSettings::UserScope);
}

TEST_F(SaveLoadCommand, OpenCancelledShowsNothingButStillWritesThePreferences) {
    prefs.values[537] = documentsFolder.path() + QStringLiteral("/");
    documents.answer = E_ABORT;
    saveload_test::MessageBoxWatcher boxes;
    runCommand(2);
    EXPECT_TRUE(boxes.shown.empty());
    // A cancelled Open skips both synchronisation steps, yet the editors are still reopened and
    // the preferences still written.
    EXPECT_EQ(journal, (Journal{"lock", "unlock", "cancelCompare", "cancelLibrary", "load", "reopen 1",
                                "writeSettings"}));
    EXPECT_EQ(prefs.values.value(537).toString(), documentsFolder.path() + QStringLiteral("/"));
}

TEST_F(SaveLoadCommand, SuccessfulLoadOffersTheSynchronisationAndWarnsOnlyOnItsErrors) {
    struct Row {
        const char* name;
        HRESULT syncAnswer;
        bool warned;
    };
    // Of these five answers only E_FAIL brings a box. E_ABORT stays quiet although it is a failure
    // code too, so a plain test for failure would not be enough.
    const Row rows[] = {
        {"sync opened", S_OK, false},
        {"sync prevented", 1, false},
        {"sync failed", E_FAIL, true},
        {"sync cancelled", E_ABORT, false},
        {"sync cancelled by the system", 1223, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        journal.clear();
        core->syncAnswer = row.syncAnswer;
        saveload_test::MessageBoxWatcher boxes;
        runCommand(2);
        EXPECT_EQ(journal, (Journal{"lock", "unlock", "cancelCompare", "cancelLibrary", "load", "prevent 0",
                                    "openSync 0 0", "reopen 1", "writeSettings"}));
        // Checked with ASSERT because front() below needs an entry. The watcher is new for each
        // row, so boxes of earlier rows do not count.
        ASSERT_EQ(boxes.shown.size(), row.warned ? 1u : 0u);
        if (row.warned) {
            // The document is in: what failed is the offer to synchronise it.
            const auto& box = boxes.shown.front();
            EXPECT_EQ(box.title, QStringLiteral("test"));
            EXPECT_EQ(box.text, QStringLiteral("Synchronization cannot start: the editor could not carry it out (%1). "
                                               "Try again.")
                                    .arg(errorText(row.syncAnswer)));
            EXPECT_EQ(box.icon, QMessageBox::Warning);
            EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            EXPECT_EQ(box.parent, window.get());
        }
    }
}

TEST_F(SaveLoadCommand, LoadCodeOfOneNeitherSynchronisesNorWarns) {
    // 1 is no failure code, but it is not S_OK either: the offer to synchronise needs exactly
    // S_OK, and the warning needs a real failure.
    documents.answer = 1;
    saveload_test::MessageBoxWatcher boxes;
    runCommand(2);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(countOf(journal, "openSync 0 0"), 0);
    EXPECT_EQ(countOf(journal, "prevent 0"), 0);
}

// A failure the document framework did not tell of gets one box, under the
// program's name; one it told of (a refused file, named in its own box) none.
TEST_F(SaveLoadCommand, AFailedLoadIsSaidOnceUnderTheProgramsName) {
    struct Row {
        const char* name;
        HRESULT answer;
        bool warned;
    };
    const Row rows[] = {
        {"untold", E_FAIL, true},
        {"told by the framework", NS_Utilities_tollan::kDocumentFailureTold, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        journal.clear();
        documents.answer = row.answer;
        saveload_test::MessageBoxWatcher boxes;
        runCommand(2);
        EXPECT_EQ(countOf(journal, "openSync 0 0"), 0);
        ASSERT_EQ(boxes.shown.size(), row.warned ? 1u : 0u);
        // A row without a warning has no box to look at, so front() must not be reached.
        if (!row.warned) continue;
        EXPECT_EQ(boxes.shown.front().title, QStringLiteral("test"));
        EXPECT_EQ(boxes.shown.front().text,
                  QStringLiteral("Open failed: the editor could not carry it out (%1). Try again.").arg(errorText(E_FAIL)));
        EXPECT_EQ(boxes.shown.front().icon, QMessageBox::Warning);
    }
}

TEST_F(SaveLoadCommand, ParentDestroyedWithinTheDelayGivesANullParent) {
    int result = -1;
    addOn->performCommand(4, &result);
    ASSERT_EQ(result, S_OK);
    // Happens within the 50 ms before the action. The helper watches its parent through a
    // QPointer, so Save As still runs and receives null instead of a dangling pointer.
    window.reset(); // takes the main widget with it
    ASSERT_TRUE(saveload_test::waitUntil([&] { return countOf(journal, "writeSettings") == 1; }));
    ASSERT_EQ(documents.parents.size(), 1u);
    EXPECT_EQ(documents.parents.front(), nullptr);
}

TEST_F(SaveLoadCommand, TwoQuickCommandsEachTakeAndReleaseTheLockAndRunInOrder) {
    addOn->performCommand(3, nullptr);
    addOn->performCommand(4, nullptr);
    // No event loop runs between the two calls, so both locks are held at once. The depth goes 1,
    // 2, then back to 1 and 0 as each action starts, and the first command writes its settings
    // before the second one unlocks.
    EXPECT_EQ(core->depth, 2);
    ASSERT_TRUE(saveload_test::waitUntil([&] { return countOf(journal, "writeSettings") == 2; }));
    EXPECT_EQ(journal,
              (Journal{"lock", "lock", "unlock", "cancelCompare", "cancelLibrary", "save", "writeSettings",
                       "unlock", "cancelCompare", "cancelLibrary", "saveAs", "writeSettings"}));
    EXPECT_EQ(core->depth, 0);
}

TEST_F(SaveLoadCommand, WithoutPreferenceStoreOnlyCompareAndLibraryAreClosed) {
    core->prefs = nullptr;
    addOn->performCommand(2, nullptr);
    // Without preferences there is no settings write to wait for, so the wait is for the last step
    // that still happens. The requested load must not appear in the journal.
    ASSERT_TRUE(saveload_test::waitUntil([&] { return countOf(journal, "cancelLibrary") == 1; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(journal, (Journal{"lock", "unlock", "cancelCompare", "cancelLibrary"}));
    EXPECT_EQ(core->depth, 0);
}

TEST_F(SaveLoadCommand, CompanionGoneBeforeTheActionOnlyReleasesTheLock) {
    addOn->performCommand(1, nullptr);
    // Set after acceptance, since a command without a companion would be refused at once and no
    // lock would be taken.
    core->companionGone = true;
    ASSERT_TRUE(saveload_test::waitUntil([&] { return countOf(journal, "unlock") == 1; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(journal, (Journal{"lock", "unlock"}));
    EXPECT_EQ(core->depth, 0);
}

TEST_F(SaveLoadCommand, HelperOverAnotherMemoryDeletesItselfWithoutActing) {
    maineditor_test::FakeMemory other;
    other.companion = &documents;
    // The fake memory is not the editor core, so the helper schedules its own deletion. The
    // QPointer turns null once that deletion has run.
    QPointer<SaveLoadHelper> helper = new SaveLoadHelper(&other, window.get(), 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(helper.isNull());
    EXPECT_TRUE(journal.empty());
}

TEST_F(SaveLoadCommand, HelperDestroyedBeforeItsActionGivesTheLockBack) {
    auto* helper = new SaveLoadHelper(core, window.get(), 3);
    EXPECT_EQ(core->depth, 1);
    // Deleted before any event loop could start the action, so the unlock has to come from the
    // destructor.
    delete helper;
    EXPECT_EQ(core->depth, 0);
    EXPECT_EQ(journal, (Journal{"lock", "unlock"}));
}

} // namespace

namespace {

TEST_F(SaveLoadCommand, HelperOffTheUserInterfaceThreadDeletesItselfWithoutActing) {
    // Atomic because the helper's thread writes it and the test's thread reads it.
    std::atomic<bool> destroyed{false};
    // The helper is made on a thread of its own, whose loop runs its deferred
    // deletion; the function reaches the thread through its start, and its end
    // through the join, both of which the thread checker sees.
    std::unique_ptr<QThread> thread(QThread::create([this, &destroyed] {
        QEventLoop loop;
        auto* helper = new SaveLoadHelper(core, nullptr, 3);
        // Connecting after construction is early enough: the deferred deletion cannot run before
        // loop.exec() below.
        QObject::connect(helper, &QObject::destroyed, &loop, [&destroyed, &loop] {
            destroyed = true;
            loop.quit();
        });
        // A helper that never goes fails the test instead of holding it.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        Tollan_Threads::publish(QThread::currentThread());
    }));
    thread->start();
    ASSERT_TRUE(Tollan_Threads::join(thread.get(), 60000));
    EXPECT_TRUE(destroyed.load());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(core->depth, 0);
}

// File dialogs that answer as scripted and confirm everything else.
class ScriptedDialogs : public NS_Utilities_tollan::TDocuDialogs {
public:
    QString openFileName(const QString&, const QString&, const QString&, QString*) override {
        return openAnswer;
    }
    QString saveFileName(const QString&, const QString&, const QString&, QString*) override {
        return saveAnswer;
    }
    // No lets Open go ahead without first saving the current document, and Yes lets a save replace
    // an existing file; neither waits for a user.
    Answer askSaveChanges(QWidget*, const QString&, const QString&) override { return No; }
    Answer askOverwrite(QWidget*, const QString&, const QString&) override { return Yes; }
    void critical(QWidget*, const QString&, const QString& text) override { messages << text; }
    void warning(QWidget*, const QString&, const QString& text) override { messages << text; }

    QString openAnswer;
    QString saveAnswer;
    QStringList messages;
};

TEST_F(SaveLoadCommand, SaveAsThenOpenThroughTheEditorCoresDocuments) {
    // The core's own document object, which SetUp had replaced with the scripted companion. It
    // does not write to the journal, so no "save" or "load" entries appear in this test.
    VornQObject_tollan* editorDocuments = core->companion();
    ASSERT_NE(editorDocuments, nullptr);
    ScriptedDialogs dialogs;
    editorDocuments->DSL_setDialogs(&dialogs);
    core->companionObject = editorDocuments;
    const QString folder = documentsFolder.path();
    prefs.values[537] = folder + QStringLiteral("/");

    dialogs.saveAnswer = folder + QStringLiteral("/song");
    runCommand(4);
    // The name is read from the folder because only its beginning, "song", is known here; the Open
    // below uses whatever name was really written.
    const QStringList written = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1) << qPrintable(dialogs.messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(written.front().startsWith(QStringLiteral("song")));
    EXPECT_EQ(prefs.values.value(537).toString(), folder + QStringLiteral("/"));

    journal.clear();
    dialogs.openAnswer = folder + QLatin1Char('/') + written.front();
    saveload_test::MessageBoxWatcher boxes;
    runCommand(2);
    // Trouble could be told in two ways: by the framework through the scripted dialogs, or by the
    // helper through a message box. Both must be silent.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << qPrintable(dialogs.messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(boxes.shown.empty());
    // The offer to synchronise follows only a load that returned S_OK, so this entry proves that
    // the saved file was read back.
    EXPECT_EQ(countOf(journal, "openSync 0 0"), 1);
    // The dialogs are a local object and the documents outlive it, so the pointer is taken back
    // before the test ends.
    editorDocuments->DSL_setDialogs(nullptr);
}

} // namespace
