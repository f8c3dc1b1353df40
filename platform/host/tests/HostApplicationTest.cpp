// The host application in process and headless: it loads the shell from the
// bundle, shows the page in its window, keeps the document in a file, and runs
// the editor against a simulated instrument on virtual endpoints. Each case
// runs once with a Qt application of the test's own and once with the one the
// shell makes.
#include "platform/siminstrument/SimInstrument.h"
#include "platform/siminstrument/SimInitialMemory.h"
#include "platform/siminstrument/SimScheduler.h"
#include "platform/siminstrument/SimVirtualPorts.h"
#include "platform/coremidi/MIDIServices.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/MemAPIGuards.h"
#include "framework/utilities/DocumentFramework.h"
#include "host/shell/CompIMPInitialise.h"
#include "host/shell/AddOnList.h"
#include "host/shell/CompIPropertyPage.h"
#include "host/shell/UserInterfaceServer.h"
#include "IGenericEditorPlugin.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "platform/carbon/HostWindows.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostObject.h"
#include "HostUrlRecorder.h"
#include "services/model/ModelDefs.h"
#include "HostEventLoop.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using tollan_host::HostApplication;

// The model images a document carries: the multi, the first voice and the system.
std::vector<QByteArray> hostAppTestImages(VornIMemAPI_tollan& core) {
    // The receive threads change the model under the API lock.
    const TMemAPILocker locker(core);
    CMA_tollan::CoreModelServer& model = core.vornAssistant()->cmaAssistant()->coreModel;
    std::vector<ModelSrv_tollan::ModelPart*> parts = {model.multi(), model.voice(0), &model.system()->system};
    std::vector<QByteArray> images;
    for (ModelSrv_tollan::ModelPart* part : parts) {
        QByteArray bytes(qsizetype(part->getMemorySize(ModelSrv_tollan::ModelPartIndex_All)), '\0');
        part->serialize(reinterpret_cast<UINT8*>(bytes.data()), ModelSrv_tollan::ModelPartIndex_All);
        images.push_back(bytes);
    }
    return images;
}

// Changes the first byte of the first voice that the model takes.
bool hostAppTestEditVoice(VornIMemAPI_tollan& core) {
    const TMemAPILocker locker(core);
    ModelSrv_tollan::ModelPart* part = core.vornAssistant()->cmaAssistant()->coreModel.voice(0);
    QByteArray before(qsizetype(part->getMemorySize(ModelSrv_tollan::ModelPartIndex_All)), '\0');
    part->serialize(reinterpret_cast<UINT8*>(before.data()), ModelSrv_tollan::ModelPartIndex_All);
    for (qsizetype at = 0; at < before.size() && at < 96; ++at) {
        for (int delta : {1, 2, 3, 5, 17}) {
            QByteArray changed = before;
            changed[at] = char(UINT8(changed[at]) + delta);
            part->setMemoryImage(reinterpret_cast<const UINT8*>(changed.constData()), UINT32(changed.size()), true,
                                 ModelSrv_tollan::ModelPartIndex_All);
            QByteArray after(before.size(), '\0');
            part->serialize(reinterpret_cast<UINT8*>(after.data()), ModelSrv_tollan::ModelPartIndex_All);
            if (after != before) return true;
        }
    }
    return false;
}

class HostApplicationTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        setenv("TOLLAN_MIDI_SYSTEM", "off", 1);
        ASSERT_TRUE(settings.isValid() && dataHome.isValid() && documents.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (GetParam()) ownApplication = std::make_unique<QApplication>(s_argc, s_argv);
    }
    void TearDown() override {
        applications.clear();
        ownApplication.reset();
        if (previousDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previousDataHome);
    }

    HostApplication* makeApplication() {
        QString error;
        std::unique_ptr<HostApplication> made = HostApplication::create({}, &error);
        EXPECT_TRUE(made) << error.toStdString();
        if (!made) return nullptr;
        made->setMessageHook([this](const QString& title, const QString& text) {
            shownTitles.push_back(title);
            shownErrors.push_back(text);
        });
        made->setAskHook([this](const QString& title, const QString&) {
            asked.push_back(title);
            return answer;
        });
        applications.push_back(std::move(made));
        return applications.back().get();
    }
    static VornIMemAPI_tollan* core(HostApplication& application) {
        auto* component = dynamic_cast<CompIMPInitialise_tollan*>(application.initialiser());
        return component != nullptr ? dynamic_cast<VornIMemAPI_tollan*>(component->shellMemoryInterface()) : nullptr;
    }
    QString documentPath(const char* name) const { return documents.path() + QLatin1Char('/') + QLatin1String(name); }

    static inline int s_argc = 1;
    static inline char s_arg0[] = "platform_host_tests";
    static inline char* s_argv[] = {s_arg0, nullptr};

    QTemporaryDir settings;
    QTemporaryDir dataHome;
    QTemporaryDir documents;
    QByteArray previousDataHome;
    std::unique_ptr<QApplication> ownApplication;
    std::vector<std::unique_ptr<HostApplication>> applications;
    std::vector<QString> shownErrors;
    std::vector<QString> shownTitles;
    // The unsaved-changes questions asked (their titles) and the answer given.
    std::vector<QString> asked;
    tollan_host::HostUnsavedAnswer answer = tollan_host::HostUnsavedAnswer::Discard;
};

// A multi part's parameter, edited as the user does.
bool hostAppTestEditParameter(VornIMemAPI_tollan& editor) {
    const short block = 47, parameter = 18;
    const int value = editor.MAPI_getIndParam(block, parameter, 0, false, nullptr);
    const int other = value < editor.MAPI_getIndParamMax(block, parameter, 0, nullptr)
                          ? value + 1
                          : editor.MAPI_getIndParamMin(block, parameter, 0, nullptr);
    return editor.MAPI_setIndParam(block, parameter, 0, other, 0xFFFFFFFFu, IMemAPI::EPostAction_Default) == S_OK;
}

// A picture of the widget into $TOLLAN_TEST_SCREENSHOTS, when that is set.
void hostAppTestScreenshot(QWidget* widget, const char* name) {
    const QString folder = qEnvironmentVariable("TOLLAN_TEST_SCREENSHOTS");
    if (!folder.isEmpty()) widget->grab().save(folder + QLatin1Char('/') + QLatin1String(name));
}

// The editor's "something was edited" flag.
int hostAppTestEditFlag(VornIMemAPI_tollan& editor) {
    return editor.MAPI_getIndParam(215, 1, 0, false, nullptr);
}

TEST_P(HostApplicationTest, ShowsThePageInItsWindowAndClosesInOrder) {
    HostApplication* application = makeApplication();
    ASSERT_NE(application, nullptr);
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(application->pageWidth(), 1014);
    EXPECT_EQ(application->pageHeight(), 679);
    for (const char* name : {"fileNew", "fileOpen", "fileSave", "fileSaveAs", "fileQuit", "editorRecall"})
        EXPECT_NE(application->action(QString::fromLatin1(name)), nullptr) << name;

    ASSERT_TRUE(application->showEditor());
    host_test::runEventsUntil([] { return false; }, 50);
    // The window the page lives in is registered with compositing.
    UINT32 attributes = 0;
    EXPECT_EQ(GetWindowAttributes(application->hostWindowRef(), &attributes), 0);
    EXPECT_EQ(attributes, kMPWindowCompositingAttribute);
    auto* page = dynamic_cast<CompIPropertyPage_tollan*>(application->page());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->pageWindow(), nullptr);
    EXPECT_EQ(page->pageWindow()->size(), QSize(1014, 679));
    EXPECT_TRUE(page->pageWindow()->isVisible());

    // A resize of the host's child moves the page with it.
    application->pageHost()->resize(1100, 700);
    EXPECT_TRUE(host_test::runEventsUntil([&] { return page->pageWindow()->size() == QSize(1100, 700); }))
        << page->pageWindow()->width() << "x" << page->pageWindow()->height();

    // Quit asks the program to close, once the event that asked has returned.
    bool quit = false;
    QObject::connect(application, &HostApplication::quitRequested, [&] { quit = true; });
    application->action(QStringLiteral("fileQuit"))->trigger();
    EXPECT_FALSE(quit);
    EXPECT_TRUE(host_test::runEventsUntil([&] { return quit; }));
    EXPECT_TRUE(asked.empty()) << "nothing to lose, nothing to ask";

    const MPHostWindowRef window = application->hostWindowRef();
    application->close();
    EXPECT_TRUE(application->closed());
    EXPECT_EQ(application->window(), nullptr);
    EXPECT_EQ(application->initialiser(), nullptr);
    // The window is forgotten with the page.
    EXPECT_NE(GetWindowAttributes(window, &attributes), 0);
    application->close(); // a second close does nothing
    applications.clear();
    host_test::runEventsUntil([] { return false; }, 50);
    // Without an application of ours, the shell took its own away at its last release.
    if (!GetParam()) {
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST_P(HostApplicationTest, WithoutPortsSaysSoOnceAndStaysOffline) {
    HostApplication* application = makeApplication();
    ASSERT_NE(application, nullptr);
    EXPECT_TRUE(application->noMidiReported());
    EXPECT_EQ(application->statusText(), QStringLiteral("No MIDI ports found"));
    ASSERT_TRUE(application->showEditor());
    EXPECT_FALSE(application->pollPorts());
    EXPECT_EQ(application->host()->ports(false).size(), 0u);
    VornIMemAPI_tollan* editor = core(*application);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->MAPI_getIndParam(216, 3, 0, false, nullptr), 0) << "the editor went online";
}

TEST_P(HostApplicationTest, SavedDocumentOpensWithEqualModelImagesAndATruncatedOneIsRefused) {
    const QString path = documentPath("session.tollan");
    std::vector<QByteArray> saved;
    {
        HostApplication* first = makeApplication();
        ASSERT_NE(first, nullptr);
        VornIMemAPI_tollan* editor = core(*first);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(hostAppTestEditVoice(*editor));
        saved = hostAppTestImages(*editor);
        QString error;
        ASSERT_TRUE(first->saveDocumentAs(path, &error)) << error.toStdString();
        EXPECT_EQ(first->documentPath(), path);
        first->close();
    }
    // The file: a 4-byte big-endian length and that many bytes.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_GT(bytes.size(), 4);
    const UINT32 length = UINT32(UINT8(bytes[0])) << 24 | UINT32(UINT8(bytes[1])) << 16 |
                          UINT32(UINT8(bytes[2])) << 8 | UINT32(UINT8(bytes[3]));
    EXPECT_EQ(qint64(length), bytes.size() - 4);

    HostApplication* second = makeApplication();
    ASSERT_NE(second, nullptr);
    VornIMemAPI_tollan* editor = core(*second);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(hostAppTestImages(*editor), saved) << "the edit did not change the model";
    QString error;
    ASSERT_TRUE(second->openDocument(path, &error)) << error.toStdString();
    EXPECT_EQ(hostAppTestImages(*editor), saved);
    EXPECT_TRUE(shownErrors.empty());

    // Damaged files (a table): refused, shown under the program's name with
    // what is wrong with the file and never a raw result code, the open
    // document kept.
    const QString cutPath = documentPath("cut.tollan");
    const qsizetype half = bytes.size() / 2;
    QByteArray tooLarge = bytes;
    tooLarge[0] = char(0x7F);
    QByteArray foreign = bytes.left(4);
    foreign += QByteArray(bytes.size() - 4, char(0xA5));
    const struct {
        const char* name;
        QByteArray file;
        QString problem;
    } damaged[] = {
        {"empty", QByteArray(), QStringLiteral("the file is empty")},
        {"header cut", bytes.left(3), QStringLiteral("the file is cut short: it ends inside its 4-byte header")},
        {"header only", bytes.left(4),
         QStringLiteral("the file is cut short: its header gives %1 bytes of session, 0 follow").arg(length)},
        {"half", bytes.left(half),
         QStringLiteral("the file is cut short: its header gives %1 bytes of session, %2 follow").arg(length).arg(half - 4)},
        {"last byte missing", bytes.left(bytes.size() - 1),
         QStringLiteral("the file is cut short: its header gives %1 bytes of session, %2 follow")
             .arg(length)
             .arg(bytes.size() - 5)},
        {"length too large", tooLarge,
         QStringLiteral("its header gives a length of %1 bytes, more than a session holds")
             .arg(UINT32(0x7F) << 24 | (length & 0xFFFFFF))},
        {"not a session", foreign,
         QStringLiteral("its contents are not a session of NEBLA-TOLLAN Editor, or are damaged")},
    };
    for (const auto& row : damaged) {
        SCOPED_TRACE(row.name);
        QFile cut(cutPath);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cut.write(row.file);
        cut.close();
        shownErrors.clear();
        shownTitles.clear();
        EXPECT_FALSE(second->openDocument(cutPath, &error));
        ASSERT_EQ(shownErrors.size(), 1u);
        EXPECT_EQ(shownTitles.front(), QStringLiteral("NEBLA-TOLLAN Editor"));
        EXPECT_EQ(shownErrors.front(), QStringLiteral("NEBLA-TOLLAN Editor cannot open the session \"%1\": %2. "
                                                      "The open session is kept.")
                                           .arg(cutPath, row.problem));
        EXPECT_FALSE(shownErrors.front().contains(QStringLiteral("0x")));
        EXPECT_EQ(error, shownErrors.front());
        EXPECT_EQ(second->statusText(), shownErrors.front());
        EXPECT_EQ(second->documentPath(), path);
        EXPECT_EQ(hostAppTestImages(*editor), saved);
    }
    // A missing file is refused the same way.
    shownErrors.clear();
    EXPECT_FALSE(second->openDocument(documentPath("missing.tollan"), &error));
    EXPECT_EQ(shownErrors.size(), 1u);
    EXPECT_EQ(second->documentPath(), path);
}

TEST_P(HostApplicationTest, NewStartsTheEditorsNewSessionAndForgetsTheFile) {
    HostApplication* application = makeApplication();
    ASSERT_NE(application, nullptr);
    VornIMemAPI_tollan* editor = core(*application);
    ASSERT_NE(editor, nullptr);
    struct Dialogs : NS_Utilities_tollan::TDocuDialogs {
        Answer askSaveChanges(QWidget*, const QString&, const QString&) override {
            ++asked;
            return No;
        }
        int asked = 0;
    } dialogs;
    application->setDocumentDialogs(&dialogs);
    const std::vector<QByteArray> initial = hostAppTestImages(*editor);
    QString error;
    // What a new document holds. The first voice is written whole once: a
    // voice the model built itself keeps zeros in the element slots it does
    // not use, which any whole write (and the edit below) fills.
    QByteArray voice;
    ASSERT_EQ(editor->MAPI_getVoiceParam(voice, 0), S_OK);
    ASSERT_EQ(editor->MAPI_setVoiceParam(voice, 0), S_OK);
    ASSERT_TRUE(application->newDocument(&error)) << error.toStdString();
    const std::vector<QByteArray> fresh = hostAppTestImages(*editor);
    EXPECT_EQ(fresh[0], initial[0]);
    asked.clear();
    ASSERT_TRUE(application->saveDocumentAs(documentPath("a.tollan"), &error)) << error.toStdString();
    EXPECT_FALSE(application->documentModified());
    ASSERT_TRUE(hostAppTestEditParameter(*editor));
    ASSERT_TRUE(hostAppTestEditVoice(*editor));
    ASSERT_NE(hostAppTestImages(*editor)[0], fresh[0]);
    ASSERT_NE(hostAppTestImages(*editor)[1], fresh[1]);
    EXPECT_TRUE(application->documentModified());
    ASSERT_FALSE(application->window()->windowFilePath().isEmpty());

    // Cancel keeps the document as it is.
    answer = tollan_host::HostUnsavedAnswer::Cancel;
    EXPECT_FALSE(application->newDocument(&error));
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("New")});
    EXPECT_NE(hostAppTestImages(*editor)[0], fresh[0]);
    EXPECT_FALSE(application->documentPath().isEmpty());

    // Discard: one question (the host's), and the editor is a new document
    // again: the multi as it started, every image as a new document has it,
    // nothing marked as edited.
    answer = tollan_host::HostUnsavedAnswer::Discard;
    asked.clear();
    ASSERT_TRUE(application->newDocument(&error)) << error.toStdString();
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("New")});
    EXPECT_EQ(dialogs.asked, 0) << "asked twice";
    EXPECT_TRUE(application->documentPath().isEmpty());
    // No instrument's port: nothing can be offered to it, and the status says so.
    EXPECT_EQ(application->statusText().toStdString(),
              "New session. Offline: no MIDI port chosen. Choose the instrument's ports in Setup.");
    EXPECT_EQ(application->window()->windowFilePath(), QString());
    EXPECT_EQ(hostAppTestImages(*editor), fresh);
    EXPECT_EQ(hostAppTestEditFlag(*editor), 0);
    EXPECT_FALSE(application->documentModified());
    application->setDocumentDialogs(nullptr);
}

// A save that cannot reach its file leaves the document modified and its
// edit flags set, so the next way out still asks.
TEST_P(HostApplicationTest, AFailedSaveLeavesTheDocumentModifiedAndItsEditFlagsSet) {
    HostApplication* application = makeApplication();
    ASSERT_NE(application, nullptr);
    VornIMemAPI_tollan* editor = core(*application);
    ASSERT_NE(editor, nullptr);
    QFile plain(documentPath("plain-file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString readOnly = documentPath("read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    struct Case {
        const char* name;
        QString path;
    };
    std::vector<Case> cases = {{"missing folder", documentPath("no/such/folder/x.tollan")},
                               {"a file as the folder", documentPath("plain-file/x.tollan")}};
    // The superuser writes into any folder.
    if (::geteuid() != 0) cases.push_back({"read-only folder", readOnly + QStringLiteral("/x.tollan")});

    ASSERT_TRUE(hostAppTestEditParameter(*editor));
    ASSERT_TRUE(application->documentModified());
    ASSERT_EQ(hostAppTestEditFlag(*editor), 1);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        shownErrors.clear();
        QString error;
        EXPECT_FALSE(application->saveDocumentAs(row.path, &error));
        EXPECT_EQ(shownErrors.size(), 1u);
        EXPECT_TRUE(application->documentPath().isEmpty());
        EXPECT_TRUE(application->documentModified());
        EXPECT_EQ(hostAppTestEditFlag(*editor), 1);
        EXPECT_FALSE(QFileInfo::exists(row.path));
    }
    // The next New asks; a save that works then makes the document clean.
    answer = tollan_host::HostUnsavedAnswer::Cancel;
    EXPECT_FALSE(application->newDocument());
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("New")});
    QString error;
    ASSERT_TRUE(application->saveDocumentAs(documentPath("kept.tollan"), &error)) << error.toStdString();
    EXPECT_FALSE(application->documentModified());
    EXPECT_EQ(hostAppTestEditFlag(*editor), 0);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Quit, closing the window and Open ask about a modified document, and do what
// the answer says; Quit never leaves inside the event that asked.
TEST_P(HostApplicationTest, WaysOutOfAModifiedDocumentAskFirst) {
    HostApplication* application = makeApplication();
    ASSERT_NE(application, nullptr);
    VornIMemAPI_tollan* editor = core(*application);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(application->showEditor());
    const QString path = documentPath("modified.tollan");
    QString error;
    ASSERT_TRUE(application->saveDocumentAs(path, &error)) << error.toStdString();
    int quits = 0;
    QObject::connect(application, &HostApplication::quitRequested, [&] { ++quits; });

    struct Case {
        const char* name;
        const char* way;
        tollan_host::HostUnsavedAnswer answer;
        bool leaves;
        bool saved;
    };
    const Case cases[] = {
        {"Quit, Cancel", "quit", tollan_host::HostUnsavedAnswer::Cancel, false, false},
        {"close, Cancel", "close", tollan_host::HostUnsavedAnswer::Cancel, false, false},
        {"Quit, Discard", "quit", tollan_host::HostUnsavedAnswer::Discard, true, false},
        {"close, Discard", "close", tollan_host::HostUnsavedAnswer::Discard, true, false},
        {"Quit, Save", "quit", tollan_host::HostUnsavedAnswer::Save, true, true},
        {"close, Save", "close", tollan_host::HostUnsavedAnswer::Save, true, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(hostAppTestEditParameter(*editor));
        ASSERT_TRUE(application->documentModified());
        const std::vector<QByteArray> edited = hostAppTestImages(*editor);
        QFile::remove(path);
        asked.clear();
        answer = row.answer;
        quits = 0;
        if (std::string(row.way) == "quit")
            application->action(QStringLiteral("fileQuit"))->trigger();
        else
            application->window()->close();
        EXPECT_TRUE(asked.empty()) << "asked inside the event";
        EXPECT_EQ(quits, 0);
        host_test::runEventsUntil([&] { return !asked.empty() && (quits > 0 || !row.leaves); }, 5000);
        host_test::runEventsUntil([] { return false; }, 20);
        EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Quit")});
        EXPECT_EQ(quits, row.leaves ? 1 : 0);
        EXPECT_TRUE(application->window()->isVisible());
        EXPECT_EQ(application->documentModified(), !row.saved);
        EXPECT_EQ(QFileInfo::exists(path), row.saved);
        EXPECT_EQ(hostAppTestImages(*editor), edited);
    }

    // The standard question: a message box on the window with Save, Discard
    // and Cancel; its Cancel keeps everything.
    application->setAskHook({});
    QMessageBox::StandardButtons buttons;
    QString question;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        question = box->text();
        buttons = box->standardButtons();
        hostAppTestScreenshot(box, "tollan-unsaved-question.png");
        box->button(QMessageBox::Cancel)->click();
    });
    quits = 0;
    ASSERT_TRUE(hostAppTestEditParameter(*editor));
    EXPECT_FALSE(application->newDocument());
    EXPECT_EQ(question, QStringLiteral("The document \"modified.tollan\" has unsaved changes. Save them?"));
    EXPECT_EQ(buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_TRUE(application->documentModified());
    application->setAskHook([this](const QString& title, const QString&) {
        asked.push_back(title);
        return answer;
    });

    // Open: Cancel keeps the document and asks for no file.
    ASSERT_TRUE(hostAppTestEditParameter(*editor));
    asked.clear();
    answer = tollan_host::HostUnsavedAnswer::Cancel;
    application->action(QStringLiteral("fileOpen"))->trigger();
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Open")});
    EXPECT_TRUE(application->documentModified());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    application->close();
}

TEST_P(HostApplicationTest, SaveIntoAMissingFolderFailsAndKeepsThePreviousFile) {
    HostApplication* application = makeApplication();
    ASSERT_NE(application, nullptr);
    QString error;
    EXPECT_FALSE(application->saveDocumentAs(documentPath("no/such/folder/x.tollan"), &error));
    EXPECT_EQ(shownErrors.size(), 1u);
    EXPECT_TRUE(application->documentPath().isEmpty());
}

// The program's shell finds the main editor in the bundle's plug-ins, puts its
// commands into the Edit menu, and its command 1 opens the main window on the
// real editor core (the window writes the core's selected part at attach).
TEST_P(HostApplicationTest, TheMainEditorComesFromThePluginFolderAndOpensOnTheEditorCore) {
    HostApplication* application = makeApplication();
    ASSERT_NE(application, nullptr);
    ASSERT_TRUE(application->showEditor());
    auto* component = dynamic_cast<CompIMPInitialise_tollan*>(application->initialiser());
    ASSERT_NE(component, nullptr);
    TAddOnList* list = component->addOnList();
    ASSERT_NE(list, nullptr);
    const QUuid mainEditorId = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
    TAddOnDescriptor* mainEditor = nullptr;
    for (int i = 0; i < list->count(); ++i)
        if (list->at(i)->classId == mainEditorId) mainEditor = list->at(i);
    ASSERT_NE(mainEditor, nullptr) << "the main editor was not loaded from the plug-in folder";

    auto* page = dynamic_cast<CompIPropertyPage_tollan*>(application->page());
    ASSERT_NE(page, nullptr);
    // The first show opens the default windows: the main editor is among them.
    int mainWindows = 0;
    for (QWidget* child : page->pageWindow()->findChildren<QWidget*>())
        if (child->inherits("MainEditorIEditorExtensions_tollan") && child->isVisible()) ++mainWindows;
    EXPECT_EQ(mainWindows, 1);
    QMenu* edit = nullptr;
    for (QMenuBar* bar : page->pageWindow()->findChildren<QMenuBar*>())
        for (QAction* action : bar->actions())
            if (action->text() == QLatin1String("&Edit")) edit = action->menu();
    ASSERT_NE(edit, nullptr);
    QStringList texts;
    for (QAction* action : edit->actions()) texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    // The synchronisation add-on's two initialise commands and the store add-on's three
    // commands sit between the main editor's groups.
    EXPECT_EQ(texts, (QStringList{"&Undo", "&Redo", "|", "&Copy", "&Paste", "|", "&Initialize Current Mixing...",
                                  "I&nitialize Current Part Voice...", "|", "Store Global", "Store Mixing",
                                  "&Store Voice...", "|", "&Mixing Compare", "&Voice Compare"}));

    VornIMemAPI_tollan* editor = core(*application);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->MAPI_setIndParam(15, 1, 0, 6, 0xFFFFFFFFu, IMemAPI::EPostAction_Default), S_OK);
    QWidget* window = nullptr;
    ASSERT_EQ(component->userInterfaceServer()->openEditor(mainEditorId, 1, &window, nullptr, true), S_OK);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(1014, 655));
    IEditorExtensions_tollan* extensions = mainEditor->addOn->editorExtensionsOf(window, nullptr);
    ASSERT_NE(extensions, nullptr);
    IGenericEditorPluginInterface* owner = nullptr;
    EXPECT_EQ(extensions->pageStatus(&owner), S_OK);
    EXPECT_EQ(owner, mainEditor->addOn);
    EXPECT_EQ(editor->MAPI_getIndParam(216, 8, 0, false, nullptr), 6) << "the window was not attached to the core";
    application->close();
}

// The message boxes that came up, each closed once seen.
struct HostAppBoxes {
    std::vector<std::pair<QString, QString>> seen; // title, text
    void watch() {
        QTimer::singleShot(5, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen.emplace_back(box->windowTitle(), box->text());
                hostAppTestScreenshot(box, "tollan-manual-box.png");
                box->close();
                return;
            }
            if (++polls < 2000) watch();
        });
    }
    int polls = 0;
};

// Help > Manual, as the user picks it from the editor's menu: the manual
// "SM_TOLLAN.pdf" the build put into the bundle's resources goes to the
// desktop's viewer; a document the bundle lacks makes a message box say so and
// the services answer a failure.
TEST_P(HostApplicationTest, HelpManualOpensTheBundlesManualOrSaysItIsMissing) {
    HostApplication* application = makeApplication();
    ASSERT_NE(application, nullptr);
    ASSERT_TRUE(application->showEditor());
    auto* component = dynamic_cast<CompIMPInitialise_tollan*>(application->initialiser());
    ASSERT_NE(component, nullptr);
    auto* page = dynamic_cast<CompIPropertyPage_tollan*>(application->page());
    ASSERT_NE(page, nullptr);
    QAction* manual = nullptr;
    for (QMenuBar* bar : page->pageWindow()->findChildren<QMenuBar*>())
        for (QAction* action : bar->actions())
            if (action->text() == QLatin1String("&Help") && action->menu() != nullptr)
                for (QAction* item : action->menu()->actions())
                    if (item->text() == QLatin1String("&Manual")) manual = item;
    ASSERT_NE(manual, nullptr);
    hostAppTestScreenshot(application->window(), "tollan-main-window.png");

    HostUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    // The recorder goes with this test, also when an assertion ends it early.
    const std::unique_ptr<HostUrlRecorder, void (*)(HostUrlRecorder*)> handlerGuard(
        &recorder, [](HostUrlRecorder*) { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    const QString language = QStringLiteral(TOLLAN_HOST_BUNDLE_DIR "/Resources/English.lproj");
    const QString installed = language + QStringLiteral("/SM_TOLLAN.pdf");
    // The build made the manual where the menu looks for it.
    ASSERT_TRUE(QFileInfo(installed).isFile()) << "the build installs the manual";

    // Help > Manual: opened in the viewer, no box, success.
    HostAppBoxes boxes;
    boxes.watch();
    manual->trigger();
    EXPECT_EQ(component->userInterfaceServer()->showHelp(QStringLiteral("SM_TOLLAN")), S_OK);
    ASSERT_EQ(recorder.opened.size(), 2u);
    for (const QUrl& opened : recorder.opened) {
        EXPECT_EQ(opened, QUrl::fromLocalFile(QFileInfo(installed).absoluteFilePath()));
        EXPECT_TRUE(QFileInfo(opened.toLocalFile()).isFile()) << opened.toString().toStdString();
    }

    EXPECT_TRUE(boxes.seen.empty());

    // A document the bundle lacks: the box (closed by the watch still running)
    // says so, the services answer a failure.
    EXPECT_EQ(component->userInterfaceServer()->showHelp(QStringLiteral("SM_NOSUCHMANUAL")), E_FAIL);
    ASSERT_EQ(boxes.seen.size(), 1u);
    // Named after the program, and naming the document it looked for.
    EXPECT_EQ(boxes.seen[0].first, QStringLiteral("NEBLA-TOLLAN Editor"));
    EXPECT_EQ(boxes.seen[0].second,
              QStringLiteral("The help document \"SM_NOSUCHMANUAL.pdf\" is missing from the editor's folder.\n"
                             "Install the editor again to get it back."));
    EXPECT_EQ(recorder.opened.size(), 2u);

    // The manual is there but no viewer takes it (a handler without the slot
    // answers as a desktop without a PDF viewer does): the box says that, and
    // where the file is, instead of asking for a re-installation.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "noViewer");
    boxes.watch();
    EXPECT_EQ(component->userInterfaceServer()->showHelp(QStringLiteral("SM_TOLLAN")), E_FAIL);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[1].first, QStringLiteral("NEBLA-TOLLAN Editor"));
    EXPECT_EQ(boxes.seen[1].second,
              QStringLiteral("No program could open the help document \"%1\".\n"
                             "Install a PDF viewer, or open the file yourself.")
                  .arg(QFileInfo(installed).absoluteFilePath()));
    EXPECT_EQ(recorder.opened.size(), 2u);
    application->close();
}

INSTANTIATE_TEST_SUITE_P(Application, HostApplicationTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("HostsOwnQApplication") : std::string("ShellsQApplication");
                         });

} // namespace

namespace {

constexpr short kHostPeerEditorState = 216;
constexpr short kHostPeerOnline = 3;
constexpr int kHostPeerIsOnline = 2;

// The simulated instrument on virtual endpoints in this process, logging every
// message that passes its ports.
class HostPeer {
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
            [this](const std::string& line) {
                std::lock_guard lines(m_logLock);
                m_log.push_back(line);
            });
        return true;
    }
    ~HostPeer() { close(); }
    // The instrument goes first (its answers use the ports), then the ports,
    // after which no delivery runs.
    void close() {
        std::unique_ptr<tollan_sim::SimInstrument> instrument;
        {
            std::lock_guard guard(m_feedLock);
            instrument = std::move(m_instrument);
        }
        instrument.reset();
        m_ports.reset();
    }
    // Whether a line "in <port> <hex>" holds the bytes as its message.
    bool logged(const std::string& direction, const std::string& hex) const {
        std::lock_guard guard(m_logLock);
        for (const std::string& line : m_log) {
            const std::size_t at = line.find(' ');
            if (at == std::string::npos) continue;
            const std::string rest = line.substr(at + 1);
            if (rest.rfind(direction + " ", 0) != 0) continue;
            const std::size_t bytesAt = rest.find(' ', direction.size() + 1);
            if (bytesAt != std::string::npos && rest.substr(bytesAt + 1) == hex) return true;
        }
        return false;
    }
    // Whether an "in" or "out" line from index from on starts its bytes with prefix.
    bool loggedPrefix(const std::string& direction, const std::string& prefix, std::size_t from) const {
        std::lock_guard guard(m_logLock);
        for (std::size_t i = from; i < m_log.size(); ++i) {
            const std::string& line = m_log[i];
            const std::size_t at = line.find(' ');
            if (at == std::string::npos) continue;
            const std::string rest = line.substr(at + 1);
            if (rest.rfind(direction + " ", 0) != 0) continue;
            const std::size_t bytesAt = rest.find(' ', direction.size() + 1);
            if (bytesAt != std::string::npos && rest.compare(bytesAt + 1, prefix.size(), prefix) == 0) return true;
        }
        return false;
    }
    std::size_t lines() const {
        std::lock_guard guard(m_logLock);
        return m_log.size();
    }
    std::string logText() const {
        std::lock_guard guard(m_logLock);
        std::string text;
        for (const std::string& line : m_log)
            text += line.substr(0, 100) + "\n";
        return text;
    }
    tollan_sim::SimInstrument* instrument() { return m_instrument.get(); }

private:
    tollan_sim::SimRealTimeScheduler m_clock;
    std::unique_ptr<tollan_sim::SimVirtualPorts> m_ports;
    std::mutex m_feedLock;
    std::unique_ptr<tollan_sim::SimInstrument> m_instrument;
    mutable std::mutex m_logLock;
    std::vector<std::string> m_log;
};

TEST_P(HostApplicationTest, PicksThePeersPortsSynchronisesAndGoesOnline) {
    HostPeer peer;
    std::string error;
    ASSERT_TRUE(peer.open(&error)) << error;
    HostApplication* application = makeApplication();
    ASSERT_NE(application, nullptr);
    EXPECT_FALSE(application->noMidiReported());
    ASSERT_TRUE(application->showEditor());
    VornIMemAPI_tollan* editor = core(*application);
    ASSERT_NE(editor, nullptr);
    auto online = [&] { return editor->MAPI_getIndParam(kHostPeerEditorState, kHostPeerOnline, 0, false, nullptr); };

    // With empty settings the set-up takes the peer's editor port: its mode is
    // asked there, and the answer comes back through the event filter.
    ASSERT_TRUE(host_test::runEventsUntil([&] { return peer.logged("in", "F0 43 30 7F 03 0A 00 01 F7"); }))
        << peer.logText();
    ASSERT_TRUE(host_test::runEventsUntil([&] { return online() == 1; })) << online();
    EXPECT_GT(application->host()->filterCalls(), 0u);
    bool onPeer = false;
    for (const tollan_host::HostPort& port : application->host()->ports(true))
        onPeer = onPeer || port.name == QStringLiteral("VELKOR NEBLA-T QE Port4");
    EXPECT_TRUE(onPeer);

    // Editor Recall: the editor synchronises with the peer and goes online.
    ASSERT_TRUE(application->startRecall());
    EXPECT_TRUE(host_test::runEventsUntil([&] { return peer.logged("in", "F0 7E 00 06 01 F7"); })) << peer.logText();
    EXPECT_TRUE(host_test::runEventsUntil([&] { return !application->recallRunning(); }, 120000)) << peer.logText();
    // Its progress and end were shown in the status bar.
    EXPECT_TRUE(host_test::runEventsUntil([&] { return application->statusText() == QStringLiteral("Recall done"); }))
        << application->statusText().toStdString();
    EXPECT_TRUE(host_test::runEventsUntil([&] { return online() == kHostPeerIsOnline; }, 60000))
        << "online state " << online() << "\n" << application->statusText().toStdString();

    // An edit reaches the peer as a parameter change.
    const std::size_t beforeEdit = peer.lines();
    const short block = 47, parameter = 18;
    const int value = editor->MAPI_getIndParam(block, parameter, 0, false, nullptr);
    const int other = value < editor->MAPI_getIndParamMax(block, parameter, 0, nullptr)
                          ? value + 1
                          : editor->MAPI_getIndParamMin(block, parameter, 0, nullptr);
    ASSERT_EQ(editor->MAPI_setIndParam(block, parameter, 0, other, 0xFFFFFFFFu, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_TRUE(host_test::runEventsUntil([&] { return peer.loggedPrefix("in", "F0 43 10 7F 03", beforeEdit); }))
        << peer.logText();

    // The peer's change reaches the model through the event filter.
    const std::vector<QByteArray> beforeChange = hostAppTestImages(*editor);
    const UINT64 filterCalls = application->host()->filterCalls();
    peer.instrument()->send(4, {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x01, 0x41, 0xF7});
    EXPECT_TRUE(host_test::runEventsUntil([&] { return hostAppTestImages(*editor)[2] != beforeChange[2]; }));
    EXPECT_GT(application->host()->filterCalls(), filterCalls);

    // Another device's ports appear: the poll tells the editor, whose proxies
    // stay on the peer's ports and go on talking to it.
    const std::vector<tollan_host::HostPortConnection> connected = application->host()->connections();
    ASSERT_FALSE(connected.empty());
    MIDIClientRef otherClient = 0;
    MIDIEndpointRef otherSource = 0;
    ASSERT_EQ(MIDIClientCreate("other", nullptr, nullptr, &otherClient), noErr);
    ASSERT_EQ(MIDISourceCreate(otherClient, "Other Synth Out", &otherSource), noErr);
    EXPECT_TRUE(application->pollPorts());
    std::vector<tollan_host::HostPortConnection> after = application->host()->connections();
    ASSERT_EQ(after.size(), connected.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].port, connected[i].port);
    const std::size_t beforeChange2 = peer.lines();
    EXPECT_TRUE(host_test::runEventsUntil([&] { return peer.loggedPrefix("in", "F0 43", beforeChange2); }));

    // The peer goes: its proxies let go of its ports.
    peer.close();
    EXPECT_TRUE(application->pollPorts());
    EXPECT_TRUE(application->host()->connections().empty());
    MIDIClientDispose(otherClient);
    application->close();
}

} // namespace
