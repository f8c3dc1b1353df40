// The shell end to end, in process and headless: the host's factory makes the
// initialisation component over the real editor core and a fake host, with a
// test add-on in the plug-in folder; the editor connects, builds the add-on's
// menus, opens a command's window, saves and reopens its workspace, keeps its
// state in a host stream that a second editor loads, and is released from a
// worker thread each time.
#include "InitialiseTestSupport.h"
#include "MemoryStream.h"

#include "ShellInterfaces.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "host/shell/AddOnList.h"
#include "host/shell/CompIMPInitialise.h"
#include "host/shell/ShellFactory.h"
#include "host/shell/UserInterfaceServer.h"
#include "host/shell/WorkspaceStream.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "platform/corefoundation/CFUUID.h"
#include "services/model/ModelDefs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr char kEndToEndAddOnClass[] = "{6a1d0c2e-0001-4b7a-9d3e-5f0a11c2d001}";

// The plug-in folder the factory's creator hands the component.
QString& endToEndPluginFolder() {
    static QString folder;
    return folder;
}

IUnknown* endToEndCreate() {
    TInitialiseSetup_tollan setup;
    setup.pluginFolder = endToEndPluginFolder();
    setup.portListDelayMs = 0;
    return new CompIMPInitialise_tollan(setup);
}

void endToEndRunEvents() {
    tollan_test::drainEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tollan_test::drainEvents();
}

// The model images the document carries: the multi, the edited voice and the
// system.
std::vector<QByteArray> endToEndImages(VornIMemAPI_tollan& core) {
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

// Changes the first byte of the voice's image that the model takes.
bool endToEndEditVoice(VornIMemAPI_tollan& core, int number) {
    ModelSrv_tollan::ModelPart* part = core.vornAssistant()->cmaAssistant()->coreModel.voice(number);
    QByteArray before(qsizetype(part->getMemorySize(ModelSrv_tollan::ModelPartIndex_All)), '\0');
    part->serialize(reinterpret_cast<UINT8*>(before.data()), ModelSrv_tollan::ModelPartIndex_All);
    for (qsizetype at = 0; at < before.size() && at < 96; ++at) {
        for (int delta : {1, 2, 3, 5, 17}) {
            QByteArray changed = before;
            changed[at] = char(UINT8(changed[at]) + delta);
            part->setMemoryImage(reinterpret_cast<const UINT8*>(changed.constData()), UINT32(changed.size()),
                                 true, ModelSrv_tollan::ModelPartIndex_All);
            QByteArray after(before.size(), '\0');
            part->serialize(reinterpret_cast<UINT8*>(after.data()), ModelSrv_tollan::ModelPartIndex_All);
            if (after != before) return true;
        }
    }
    return false;
}

int endToEndOpenWindows(CUserInterfaceServer_tollan& server) {
    int open = 0;
    for (QObject* page : server.editors())
        open += page != nullptr ? 1 : 0;
    return open;
}

// Releases the host's last reference on a worker thread while this thread
// runs the events the tear-down needs; true when Release returned 0 in time.
bool endToEndReleaseOnWorker(IUnknown* component) {
    std::atomic<bool> returned{false};
    std::atomic<ULONG> answer{99};
    std::thread worker([&] {
        answer = component->Release();
        returned = true;
    });
    const bool finished = tollan_test::processEventsUntil([&] { return returned.load(); }, 60000);
    worker.join();
    endToEndRunEvents();
    return finished && answer.load() == 0;
}

class ShellEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugins.isValid());
        addOnPath = plugins.path() + QStringLiteral("/Effect.so");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOLLAN_TEST_ADDON_DIR "/tollan_test_addon_a.so"), addOnPath));
        endToEndPluginFolder() = plugins.path();
        // One command in "&Edit", and one record without a path.
        qputenv("TOLLAN_TEST_ADDON_COMMANDS", "&Edit[/]&Voice|500|1|1;-|2100|2100|0");
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    }
    void TearDown() override {
        qunsetenv("TOLLAN_TEST_ADDON_COMMANDS");
        if (previousDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previousDataHome);
        endToEndPluginFolder().clear();
    }

    // A new editor as the host makes it.
    IUnknown* hostMakesEditor() {
        CFUUIDRef type = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kIMPInitialiseBytes);
        void* made = MacLoaderFactory(nullptr, type);
        CFRelease(type);
        return static_cast<IUnknown*>(made);
    }

    HRESULT hostConnects(IUnknown* editor, UINT32* flags) {
        void* out = nullptr;
        if (editor->QueryInterface(kIMPInitialiseBytes, &out) != S_OK) return E_NOINTERFACE;
        auto* initialise = static_cast<IMPInitialise_tollan*>(out);
        const HRESULT answer =
            initialise->MPConnect(&host.object, &host.midi.output, nullptr, nullptr, flags);
        initialise->Release();
        return answer;
    }

    QString addOnJournal() {
        QLibrary library(addOnPath);
        using Journal = const char* (*)();
        auto journal = reinterpret_cast<Journal>(library.resolve("tollan_test_addon_journal"));
        return journal ? QString::fromLatin1(journal()) : QString();
    }

    init_test::InitSettingsFolder settings;
    QTemporaryDir plugins;
    QTemporaryDir dataHome;
    QByteArray previousDataHome;
    QString addOnPath;
    init_test::InitTestHost host;
    TShellComponentRegistration_tollan registration{EShellComponentType_tollan::Initialise, &endToEndCreate};
};

TEST_F(ShellEndToEnd, ConnectMenusWindowsWorkspaceStateAndReleaseFromAWorker) {
    // The editor's settings ask for the voice mode.
    {
        QSettings store(QSettings::UserScope, QString::fromLatin1(NS_ShellInit_tollan::kSettingsOrganisation),
                        QString::fromLatin1(NS_ShellInit_tollan::kSettingsApplication));
        store.setValue(EditorIPrefsQuery::settingsKey(567), 1);
    }

    // ---- The host makes and connects the first editor.
    IUnknown* first = hostMakesEditor();
    ASSERT_NE(first, nullptr);
    auto* component = dynamic_cast<CompIMPInitialise_tollan*>(first);
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(component->addOnList()->count(), 1);

    UINT32 flags = 0xFFFFFFFFu;
    ASSERT_EQ(hostConnects(first, &flags), S_OK);
    EXPECT_EQ(flags, 0x40u);
    auto* core = dynamic_cast<VornIMemAPI_tollan*>(component->shellMemoryInterface());
    ASSERT_NE(core, nullptr);

    // The settings reached the editor core: it started in the voice mode.
    EXPECT_EQ(component->preferences()->value(567).toInt(), 1);
    EXPECT_EQ(core->MAPI_getIndParam(216, 1, 0, false, nullptr), 5);

    // Two proxies, each associated with the memory.
    EXPECT_EQ(core->MAPI_proxiesNeeded(), 2);
    EXPECT_EQ(component->proxyCount(), 2);
    EXPECT_EQ(core->MAPI_ioProxy(0), component->proxy(0));
    EXPECT_EQ(core->MAPI_ioProxy(1), component->proxy(1));
    ASSERT_NE(core->MAPI_ioProxy(0), nullptr);
    EXPECT_EQ(core->MAPI_prefs(), component->preferences());
    EXPECT_EQ(core->MAPI_cs(), static_cast<IClientServices*>(component->userInterfaceServer()));
    // Registered as the host's notification sink.
    EXPECT_EQ(host.live.size(), 1u);
    EXPECT_NE(component->sinkCookie(), 0u);
    // The add-on was attached to the memory and the services.
    EXPECT_TRUE(addOnJournal().contains(QStringLiteral("attach:ms"))) << addOnJournal().toStdString();
    EXPECT_TRUE(component->addOnList()->attached);

    // ---- Its menus in the host window's menu bar.
    CUserInterfaceServer_tollan* server = component->userInterfaceServer();
    ASSERT_NE(server, nullptr);
    auto window = std::make_unique<QMainWindow>();
    auto* central = new QWidget;
    window->setCentralWidget(central);
    window->resize(1014, 720);
    window->show();
    server->setMainWidget(window->menuBar(), central);
    component->buildAddOnMenus(server);

    QMenu* editMenu = nullptr;
    for (QAction* action : window->menuBar()->actions()) {
        if (action->text() == QStringLiteral("&Edit")) editMenu = action->menu();
    }
    ASSERT_NE(editMenu, nullptr);
    QAction* voiceItem = nullptr;
    for (QAction* action : editMenu->actions()) {
        if (action->text() == QStringLiteral("&Voice")) voiceItem = action;
    }
    ASSERT_NE(voiceItem, nullptr);
    // The record without a path set the add-on's class.
    const QUuid addOnClass = QUuid::fromString(QLatin1String(kEndToEndAddOnClass));
    EXPECT_EQ(component->addOnList()->at(0)->classId, addOnClass);

    // ---- The menu item opens the command's window.
    voiceItem->trigger();
    endToEndRunEvents();
    ASSERT_EQ(endToEndOpenWindows(*server), 1);
    const QString key = server->editors().firstKey();
    EXPECT_TRUE(key.endsWith(addOnClass.toString())) << key.toStdString();
    auto* page = qobject_cast<QWidget*>(server->editors().value(key));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(central->isAncestorOf(page));

    // ---- The workspace saved, the window closed, the workspace reopened.
    QByteArray workspace;
    {
        QDataStream out(&workspace, QIODevice::WriteOnly);
        out.setVersion(NS_Workspace_tollan::kStreamVersion);
        ASSERT_EQ(server->saveWorkspace(out), S_OK);
    }
    EXPECT_FALSE(workspace.isEmpty());
    ASSERT_EQ(server->closeEditor(nullptr), S_OK);
    endToEndRunEvents();
    EXPECT_EQ(endToEndOpenWindows(*server), 0);
    {
        QDataStream in(workspace);
        in.setVersion(NS_Workspace_tollan::kStreamVersion);
        ASSERT_EQ(server->loadWorkspace(in), S_OK);
    }
    ASSERT_EQ(server->reopenEditors(false), S_OK);
    ASSERT_TRUE(tollan_test::processEventsUntil([&] { return endToEndOpenWindows(*server) == 1; }));
    EXPECT_NE(server->editors().value(key), nullptr);
    EXPECT_GE(addOnJournal().count(QStringLiteral("perform:")), 2);

    // ---- The state into the host's document stream.
    ASSERT_TRUE(endToEndEditVoice(*core, 0));
    const std::vector<QByteArray> edited = endToEndImages(*core);
    void* out = nullptr;
    ASSERT_EQ(first->QueryInterface(kIPersistStreamBytes, &out), S_OK);
    auto* persist = static_cast<IPersistStream*>(out);
    component->setDocumentDirty(true);
    tollan_test::MemoryStream document;
    ASSERT_EQ(persist->Save(&document, true), S_OK);
    ASSERT_GT(document.bytes.size(), 4);
    const auto* head = reinterpret_cast<const UINT8*>(document.bytes.constData());
    const UINT32 length = UINT32(head[0]) << 24 | UINT32(head[1]) << 16 | UINT32(head[2]) << 8 | head[3];
    EXPECT_EQ(qsizetype(length), document.bytes.size() - 4);
    EXPECT_EQ(persist->IsDirty(), E_FAIL);
    persist->Release();

    // ---- Closed by the host: windows, disconnection, last release on a worker.
    ASSERT_EQ(server->closeEditor(nullptr), S_OK);
    endToEndRunEvents();
    EXPECT_EQ(component->MPDisconnect(), S_OK);
    EXPECT_TRUE(host.live.empty());
    EXPECT_TRUE(endToEndReleaseOnWorker(first));
    component = nullptr;
    core = nullptr;
    EXPECT_EQ(host.object.references.load(), 0);
    EXPECT_EQ(host.midi.output.references.load(), 0);
    window.reset();

    // ---- A second editor loads the state.
    IUnknown* second = hostMakesEditor();
    ASSERT_NE(second, nullptr);
    auto* secondComponent = dynamic_cast<CompIMPInitialise_tollan*>(second);
    ASSERT_NE(secondComponent, nullptr);
    flags = 0;
    ASSERT_EQ(hostConnects(second, &flags), S_OK);
    auto* secondCore = dynamic_cast<VornIMemAPI_tollan*>(secondComponent->shellMemoryInterface());
    ASSERT_NE(secondCore, nullptr);
    EXPECT_NE(endToEndImages(*secondCore), edited);

    ASSERT_EQ(second->QueryInterface(kIPersistStreamBytes, &out), S_OK);
    persist = static_cast<IPersistStream*>(out);
    document.position = 0;
    EXPECT_EQ(persist->Load(&document), S_OK);
    persist->Release();
    const std::vector<QByteArray> loaded = endToEndImages(*secondCore);
    ASSERT_EQ(loaded.size(), edited.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        qsizetype at = 0;
        while (at < loaded[i].size() && at < edited[i].size() && loaded[i][at] == edited[i][at])
            ++at;
        EXPECT_EQ(loaded[i], edited[i])
            << "image " << i << " differs from byte " << at << " of " << loaded[i].size() << ": "
            << int(UINT8(at < loaded[i].size() ? loaded[i][at] : 0)) << " vs "
            << int(UINT8(at < edited[i].size() ? edited[i][at] : 0));
    }

    EXPECT_EQ(secondComponent->MPDisconnect(), S_OK);
    EXPECT_TRUE(endToEndReleaseOnWorker(second));
    EXPECT_EQ(host.object.references.load(), 0);
}

// The factory's own creator makes the initialisation component.
TEST(ShellEndToEndFactory, TheInitialisationTypeMakesTheInitialisationComponent) {
    init_test::InitSettingsFolder settings;
    CFUUIDRef type = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kIMPInitialiseBytes);
    auto* made = static_cast<IUnknown*>(MacLoaderFactory(nullptr, type));
    CFRelease(type);
    ASSERT_NE(made, nullptr);
    auto* component = dynamic_cast<CompIMPInitialise_tollan*>(made);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->useCount(), 1);
    EXPECT_NE(component->memoryFactory(), nullptr);
    EXPECT_NE(component->userInterfaceServer(), nullptr);
    EXPECT_EQ(made->Release(), 0u);
    endToEndRunEvents();
}

} // namespace
