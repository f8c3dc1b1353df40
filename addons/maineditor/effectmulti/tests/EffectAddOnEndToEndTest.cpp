// The detail panels with an effect-editor add-on loaded by the shell's own
// loader: a test add-on carrying the flanger's class id, whose page is
// 200 x 100. The multi common page, shown through the window's edit on an
// editor core of its own that has the shell's client services, embeds the
// add-on's page for chorus type 16 and goes back to its knobs for a type
// without an add-on; hiding the panel drops the page, showing it makes a new one.
#include "EffectPageTestSupport.h"

#include "addons/maineditor/effectmulti/EffectParamVariants.h"
#include "addons/maineditor/effectmulti/MultiCommonEffect.h"
#include "host/shell/tests/UIServerTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>

using namespace effectmulti_test;

namespace {

constexpr int kEffectAddOnFlangerType = 16;

// Writes the parameter a bound widget reads, on the given core.
template <typename Bound> void writeBoundOn(maineditor_test::EditorCore& core, const Bound* bound, int value)
{
    ASSERT_EQ(core.write(bound->block, bound->parameter, bound->channel, value), S_OK);
    settle();
}
constexpr int kEffectAddOnGChorusType = 11;

// The shell around the add-on: its list, a shown main widget and the server.
struct EffectAddOnShell {
    QTemporaryDir folder;
    TAddOnList list;
    uiserver_test::FakeOwner owner;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<CUserInterfaceServer_tollan> server;
};

class EffectAddOnEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        startShared();
        s_editor = new maineditor_test::EditorCore;
        s_window = new Window(false, nullptr, nullptr, nullptr, "ignored", Qt::WindowFlags(0x00100000));
        s_window->attachMemAPI(s_editor->core);
        s_shell = new EffectAddOnShell;
        EffectAddOnShell& shell = *s_shell;
        const QString source = QStringLiteral(TOLLAN_TEST_FLANGER_ADDON);
        if (!shell.folder.isValid() ||
            !QFile::copy(source, shell.folder.path() + QLatin1Char('/') + QFileInfo(source).fileName()))
            return;
        // Two page commands, as the chorus panel asks for the second.
        qputenv("TOLLAN_TEST_ADDON_COMMANDS", "-|2100|2100|0;-|2100|2100|0");
        s_loaded = NS_AddOns_tollan::loadAddOns(shell.list, shell.folder.path(), 1);
        qunsetenv("TOLLAN_TEST_ADDON_COMMANDS");
        shell.owner.memory = s_editor->core;
        shell.owner.list = &shell.list;
        shell.host = std::make_unique<QWidget>();
        shell.host->resize(1014, 720);
        auto* menuBar = new QMenuBar(shell.host.get());
        menuBar->setGeometry(0, 0, 1014, 24);
        auto* main = new QWidget(shell.host.get());
        main->setGeometry(0, 24, 1014, 679);
        shell.host->show();
        shell.server = std::make_unique<CUserInterfaceServer_tollan>(&shell.owner);
        shell.server->setMainWidget(menuBar, main);
        NS_AddOns_tollan::buildAddOnMenus(&shell.list, s_editor->core, shell.server.get());
        s_editor->core->MAPI_associate(s_editor->core->MAPI_ioProxy(0), s_editor->core->MAPI_prefs(), 0,
                                       shell.server.get());
        settle();
    }
    static void TearDownTestSuite()
    {
        delete s_window;
        s_window = nullptr;
        // The server and the add-ons still use the core as they go; the core
        // only keeps the services' address, which nothing reads any more.
        if (s_shell) {
            s_shell->server.reset();
            s_shell->host.reset();
            s_shell->list.clear();
        }
        delete s_shell;
        s_shell = nullptr;
        delete s_editor;
        s_editor = nullptr;
    }
    void SetUp() override
    {
        ASSERT_EQ(s_loaded, 1);
        ASSERT_EQ(s_shell->list.at(0)->classId, QUuid::fromString(QStringLiteral("{0642D776-AA2E-4A3A-95D3-9F619A81186E}")));
    }
    void TearDown() override
    {
        s_window->edit(nullptr);
        settle();
    }

    // The page as the multi common tree makes it, shown in the window.
    std::unique_ptr<MultiCommonEffect> showPage()
    {
        auto page = std::make_unique<MultiCommonEffect>(s_window);
        page->setMemAPI(s_editor->core);
        Access::editScreen(*s_window) = true;
        s_window->show();
        s_window->edit(page.get());
        settle();
        return page;
    }

    static maineditor_test::EditorCore& editor() { return *s_editor; }
    static inline maineditor_test::EditorCore* s_editor = nullptr;
    static inline Window* s_window = nullptr;
    static inline EffectAddOnShell* s_shell = nullptr;
    static inline int s_loaded = 0;
};

} // namespace

TEST_F(EffectAddOnEndToEndTest, ChorusTypeSixteenEmbedsTheAddOnsPageAndAnotherTypeBringsTheKnobsBack)
{
    auto page = showPage();
    EffectParamChorus* panel = page->chorusDetail;
    ASSERT_TRUE(panel->isVisible());

    page->chorusType->setValue(kEffectAddOnFlangerType);
    const CVPopup_tollan* type = page->chorusType;
    EXPECT_EQ(editor().read(type->block, type->parameter, type->channel), kEffectAddOnFlangerType);
    ASSERT_TRUE(eventsUntil([&] { return panel->addOnPage() != nullptr; }));
    QWidget* addOnPage = panel->addOnPage();
    EXPECT_EQ(addOnPage->parentWidget(), panel->effectAddOnBackground);
    EXPECT_EQ(addOnPage->geometry(), QRect(87, 40, 200, 100));
    EXPECT_TRUE(addOnPage->isVisible());
    EXPECT_EQ(panel->stackParamAddOn->currentIndex(), 1);

    // Hidden, the panel holds no page; shown again, it has a new one.
    QPointer<QWidget> first = addOnPage;
    panel->hide();
    settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(panel->addOnPage(), nullptr);
    panel->show();
    ASSERT_TRUE(eventsUntil([&] { return panel->addOnPage() != nullptr; }));
    QPointer<QWidget> second = panel->addOnPage();

    // A type without an add-on: the page goes and the knobs carry the model's names.
    page->chorusType->setValue(kEffectAddOnGChorusType);
    ASSERT_TRUE(eventsUntil([&] { return panel->stackParamAddOn->currentIndex() == 0; }));
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(panel->addOnPage(), nullptr);
    CPopupDial_tollan* dial = panel->dials()[0];
    QString name;
    bool valid = false;
    ASSERT_EQ(editor().core->MAPI_getParamName(dial->block, dial->parameter, dial->channel, name, &valid), S_OK);
    EXPECT_EQ(panel->titles()[0]->text(), name);
    EXPECT_EQ(name, QStringLiteral("LFO Speed"));
    EXPECT_TRUE(dial->isVisibleTo(panel));
}

TEST_F(EffectAddOnEndToEndTest, AnAddOnThatIsNotLoadedLeavesTheKnobs)
{
    auto page = showPage();
    EffectParamChorus* panel = page->chorusDetail;
    // A type whose add-on has a class id no loaded add-on carries.
    panel->registerAddOnEditor(kEffectAddOnGChorusType,
                               Z_GUID(0x01020304, 0x0506, 0x0708, 9, 10, 11, 12, 13, 14, 15, 16), 1);
    page->chorusType->setValue(kEffectAddOnGChorusType);
    ASSERT_TRUE(eventsUntil([&] { return panel->refreshTimerId() == 0; }));
    EXPECT_EQ(panel->stackParamAddOn->currentIndex(), 0);
    EXPECT_EQ(panel->addOnPage(), nullptr);
    EXPECT_EQ(panel->titles()[0]->text(), QStringLiteral("LFO Speed"));
}

TEST_F(EffectAddOnEndToEndTest, ThePartInsertionBindsTheAddOnPageToItsPartAndBlock)
{
    constexpr int kFlangerInsertionType = 17;
    EffectParamPartInsertion panel(nullptr);
    panel.setMemAPI(editor().core);
    panel.setPartBlock(2, 1);
    panel.show();
    writeBoundOn(editor(), panel.effectType, kFlangerInsertionType);
    ASSERT_TRUE(eventsUntil([&] { return panel.addOnPage() != nullptr; }));
    EXPECT_EQ(panel.addOnPage()->geometry(), QRect(87, 40, 200, 100));
    // A control of the add-on's page on the panel's block: bound to part 3, insertion B.
    auto* knob = new CPopupDial_tollan(panel.addOnPage());
    knob->setNamedAddress(QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter1"));
    panel.assignAddOnServer();
    ASSERT_TRUE(knob->connected);
    CPopupDial_tollan* own = panel.dials()[0];
    EXPECT_EQ(knob->block, own->block);
    EXPECT_EQ(knob->parameter, own->parameter);
    EXPECT_EQ(knob->channel, own->channel);
    panel.hide();
}
