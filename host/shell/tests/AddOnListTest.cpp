// The add-on loader over real add-on modules, and the menus built from the
// add-ons' command records.
#include "UIServerTestSupport.h"

#include "framework/utilities/MenuStyle.h"
#include "host/shell/WorkspaceStream.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMenu>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

using uiserver_test::FakeAddOn;
using uiserver_test::FakeCommand;

// The tests copy these modules under names of their own. Each copy is a separate file to the
// dynamic loader, so it is loaded on its own and keeps its own journal.
const QString kAddOnModuleA = QStringLiteral(TOLLAN_TEST_ADDON_DIR "/tollan_test_addon_a.so");
const QString kAddOnModuleB = QStringLiteral(TOLLAN_TEST_ADDON_DIR "/tollan_test_addon_b.so");
const QString kAddOnModuleNoFactory = QStringLiteral(TOLLAN_TEST_ADDON_DIR "/tollan_test_addon_nofactory.so");
const QString kAddOnModuleNull = QStringLiteral(TOLLAN_TEST_ADDON_DIR "/tollan_test_addon_null.so");

// Whether the dynamic loader has the file loaded, without loading it.
bool addOnTestIsLoaded(const QString& path)
{
    // RTLD_NOLOAD gives a handle only for a file already loaded, but that handle counts as a
    // reference, so it has to be closed or the question itself would keep the file loaded.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

// The journal of one loaded add-on file.
QString addOnTestJournal(const QString& path)
{
    // resolve() loads the file when it is not loaded yet, so reading a journal can change what
    // addOnTestIsLoaded answers. The QLibrary going out of scope does not unload it.
    QLibrary library(path);
    auto journal = reinterpret_cast<const char* (*)()>(library.resolve("tollan_test_addon_journal"));
    return journal ? QString::fromLatin1(journal()) : QStringLiteral("<not loaded>");
}

// A failed ASSERT leaves only this helper, not the calling test. QFile::copy does not overwrite,
// so each target name can be used once per folder.
void addOnTestCopy(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(from, to)) << qPrintable(from) << " -> " << qPrintable(to);
}

// The dot is part of the suffix: "so" alone is refused while ".so" is accepted. Only the end of
// the name counts, so "effect.so.bak" is refused.
TEST(AddOnFileName, SuffixComparedWithoutCase)
{
    struct Case {
        const char* path;
        bool addOn;
    };
    const Case cases[] = {
        {"Effect.SO", true},          {"/plugins/effect.so", true}, {"/plugins/x.So", true},
        {"effect.so.bak", false},     {"so", false},                {"/plugins/so", false},
        {"/plugins/effect.dylib", false}, {".so", true},            {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NS_AddOns_tollan::isAddOnFileName(QString::fromLatin1(c.path)), c.addOn) << c.path;
}

// Of the eight files three are usable. Two fail by name (effect.so.bak and so), and three have the
// right name but give no add-on: one without a factory, one whose factory answers null, and one
// that is plain text.
TEST(AddOnLoader, LoadsOnlyModulesWithTheSuffixInNameOrder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path();
    addOnTestCopy(kAddOnModuleA, root + "/Effect.SO");
    addOnTestCopy(kAddOnModuleA, root + "/effect.so.bak");
    addOnTestCopy(kAddOnModuleA, root + "/so");
    addOnTestCopy(kAddOnModuleB, root + "/sub/Zeta.so");
    addOnTestCopy(kAddOnModuleB, root + "/alpha.so");
    addOnTestCopy(kAddOnModuleNoFactory, root + "/nofactory.so");
    addOnTestCopy(kAddOnModuleNull, root + "/null.so");
    QFile text(root + "/broken.so");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library");
    text.close();

    // The environment belongs to the whole process, so the variable is set here and not left as an
    // earlier test had it.
    qputenv("TOLLAN_TEST_ADDON_COMMANDS", "");
    TAddOnList list;
    EXPECT_EQ(NS_AddOns_tollan::loadAddOns(list, root), 3);
    ASSERT_EQ(list.count(), 3);
    // Name order without case: alpha, Effect, ..., sub/Zeta.
    EXPECT_EQ(list.at(0)->library->fileName(), root + "/alpha.so");
    EXPECT_EQ(list.at(1)->library->fileName(), root + "/Effect.SO");
    EXPECT_EQ(list.at(2)->library->fileName(), root + "/sub/Zeta.so");
    EXPECT_EQ(list.at(1)->folder.absolutePath(), QDir(root).absolutePath());
    EXPECT_EQ(list.at(2)->folder.absolutePath(), QDir(root + "/sub").absolutePath());
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_NE(list.at(i)->addOn, nullptr);
        // The class id comes from the add-on's command records, which are read when the menus are
        // built, so loading alone leaves it null.
        EXPECT_TRUE(list.at(i)->classId.isNull());
    }
    EXPECT_FALSE(list.attached);

    // Asked before any journal is read, because reading one could load the file and spoil the
    // answer.
    EXPECT_TRUE(addOnTestIsLoaded(root + "/Effect.SO"));
    EXPECT_FALSE(addOnTestIsLoaded(root + "/effect.so.bak"));
    EXPECT_FALSE(addOnTestIsLoaded(root + "/so"));
    // Loaded, asked once, refused: skipped.
    EXPECT_EQ(addOnTestJournal(root + "/null.so"), QStringLiteral("factory:null,"));
    EXPECT_EQ(addOnTestJournal(root + "/Effect.SO"), QStringLiteral("factory,"));

    list.clear();
    // The shell's reference was the only one: the add-on object is gone, its file stays loaded.
    EXPECT_EQ(addOnTestJournal(root + "/Effect.SO"), QStringLiteral("factory,release,"));
}

// The journal gets one "factory:null," for each pass over the folder, so four of them mean four
// passes. Where other add-ons are usable one pass is enough: in the test above null.so was asked
// once.
TEST(AddOnLoader, FolderWithoutUsableAddOnsIsScannedFourTimes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    addOnTestCopy(kAddOnModuleNull, folder.path() + "/only-null.so");
    TAddOnList list;
    EXPECT_EQ(NS_AddOns_tollan::loadAddOns(list, folder.path()), 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(addOnTestJournal(folder.path() + "/only-null.so"),
              QStringLiteral("factory:null,factory:null,factory:null,factory:null,"));
}

#ifdef TOLLAN_TEST_BUNDLE_DIR
TEST(AddOnLoader, PluginFolderIsTheShellBundlesPlugins)
{
    const QString expected = QFileInfo(QStringLiteral(TOLLAN_TEST_BUNDLE_DIR "/Resources/Plugins")).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; without this check two missing
    // folders would compare as equal.
    ASSERT_FALSE(expected.isEmpty());
    const QString folder = NS_AddOns_tollan::pluginFolder();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Resources/Plugins/"))) << qPrintable(folder);
    EXPECT_EQ(QFileInfo(folder).canonicalFilePath(), expected);
}
#endif

TEST(AddOnLoader, MissingFolderGivesAnEmptyList)
{
    TAddOnList list;
    EXPECT_EQ(NS_AddOns_tollan::loadAddOns(list, QStringLiteral("/nonexistent/tollan/Plugins/")), 0);
}

// A real add-on module with its commands from the environment: attached,
// menus built, a chosen item performs the command.
class AddOnModuleMenus : public uiserver_test::ServerFixtureBase {};

TEST_F(AddOnModuleMenus, AddOnWithoutCommandsStaysLoadedAndAttached)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    addOnTestCopy(kAddOnModuleA, folder.path() + "/Empty.so");
    qputenv("TOLLAN_TEST_ADDON_COMMANDS", "");
    ASSERT_EQ(NS_AddOns_tollan::loadAddOns(list, folder.path()), 1);
    makeServer();

    NS_AddOns_tollan::buildAddOnMenus(&list, &memory, server.get());
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(list.attached);
    // The full sequence for an add-on without commands: created by the factory, attached, then
    // notified with 0. Having no menu items spares it none of these steps.
    EXPECT_EQ(addOnTestJournal(folder.path() + "/Empty.so"), QStringLiteral("factory,attach:ms,notify:0,"));
    // Only the server's own menu.
    ASSERT_EQ(menuBar->actions().size(), 1);
    EXPECT_EQ(menuBar->actions().at(0)->text(), QStringLiteral("&Windows"));
    // The lock depth is back at zero, so building the menus gave back every lock it took.
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(AddOnModuleMenus, ModuleCommandsBecomeMenusAndItemsPerform)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    addOnTestCopy(kAddOnModuleA, folder.path() + "/Menus.so");
    // Records are parted by ";" and their fields by "|": path, menu order, item order, flags and
    // shortcut. Edit is the second record, but its menu order 200 puts it before Help with 500.
    qputenv("TOLLAN_TEST_ADDON_COMMANDS",
            "&Help[/]&Manual|500|100|0x11|F1;&Edit[/]&Undo|200|100|0x11|Ctrl+Z;-|2100|2100|0x141");
    ASSERT_EQ(NS_AddOns_tollan::loadAddOns(list, folder.path()), 1);
    // Changed before the menus are built, yet they still show the commands, so the module must
    // have taken them by the time loading was done.
    qputenv("TOLLAN_TEST_ADDON_COMMANDS", "");
    makeServer();
    // Has to be in place before buildAddOnMenus, which gives this style to the add-ons' menus and
    // to the Windows menu.
    list.menuStyle = std::make_unique<CMenuStyle>();

    NS_AddOns_tollan::buildAddOnMenus(&list, &memory, server.get());
    const QList<QAction*> titles = menuBar->actions();
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles.at(0)->text(), QStringLiteral("&Edit"));
    EXPECT_EQ(titles.at(1)->text(), QStringLiteral("&Help"));
    EXPECT_EQ(titles.at(2)->text(), QStringLiteral("&Windows"));
    // The Windows menu in the look of the add-ons' menus.
    EXPECT_EQ(titles.at(0)->menu()->style(), list.menuStyle.get());
    EXPECT_EQ(titles.at(2)->menu()->style(), list.menuStyle.get());
    EXPECT_EQ(titles.at(2)->menu()->font(), titles.at(0)->menu()->font());
    // value(0) gives null for an empty menu where at(0) would stop the program, so the next line
    // can report the failure.
    QAction* undo = titles.at(0)->menu()->actions().value(0);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
    EXPECT_EQ(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    // Undo is the second record and so command 2; the item's data is that number plus 1000.
    EXPECT_EQ(undo->data().toInt(), 1002);
    EXPECT_EQ(list.at(0)->classId, QUuid::fromString(QStringLiteral("{6a1d0c2e-0001-4b7a-9d3e-5f0a11c2d001}")));
    // Every record went back to the add-on.
    EXPECT_EQ(list.at(0)->addOn->optionalCall13(77), 500);

    undo->trigger();
    EXPECT_TRUE(addOnTestJournal(folder.path() + "/Menus.so").contains(QStringLiteral("perform:2,")));
    EXPECT_EQ(openWindows(), 1);

    // The module's page is known as a page across the library boundary: it is
    // written to the workspace and closed with all windows.
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // Writer and reader must set the same stream version, or the QVariants could be encoded
        // one way and decoded another.
        stream.setVersion(NS_Workspace_tollan::kStreamVersion);
        server->saveWorkspace(stream);
    }
    QDataStream in(bytes);
    in.setVersion(NS_Workspace_tollan::kStreamVersion);
    QList<QVariant> values;
    EXPECT_TRUE(NS_Workspace_tollan::readRecords(in, values));
    // Four values are one record: the page just opened is the only one written.
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0].toString(),
              CUserInterfaceServer_tollan::editorKey(2, list.at(0)->classId));
    EXPECT_EQ(server->closeEditor(nullptr), S_OK);
    // Deferred deletes wait for an event loop, which does not run here. They are delivered by hand
    // so that openWindows() no longer counts the closed page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openWindows(), 0);
    EXPECT_EQ(memory.lockDepth, 0);
}

// Menus from in-process add-ons, whose records the tests lay out freely.
class AddOnMenus : public uiserver_test::ServerFixtureBase {
protected:
    // The default flags 0x11 make a plain item; 0x13 adds the bit 0x02, which asks for a separator
    // before it.
    static FakeCommand item(const char* path, UINT16 group, UINT16 order, UINT16 flags = 0x11)
    {
        FakeCommand command;
        command.path = QString::fromUtf8(path);
        command.menuOrder = group;
        command.itemOrder = order;
        command.flags = flags;
        return command;
    }
    // Shows a separator as "--", so one list comparison checks order and separators together.
    static QStringList texts(const QList<QAction*>& actions)
    {
        QStringList out;
        for (QAction* action : actions)
            out << (action->isSeparator() ? QStringLiteral("--") : action->text());
        return out;
    }
};

// The records of both add-ons are merged before sorting. Inside Edit the item orders are First 50,
// Undo 100, Copy 300, and Alpha and Zed 900 each, where the path decides and puts Alpha first.
// First and Copy both ask for a separator, but First opens the menu and gets none.
TEST_F(AddOnMenus, SortedByGroupThenItemThenPathAndSeparatorsKept)
{
    FakeAddOn first("{11111111-1111-1111-1111-111111111111}",
                    {item("&Help[/]&Manual", 500, 100), item("&Edit[/]&Zed", 200, 900),
                     item("&Edit[/]&Copy", 200, 300, 0x13), item("&Edit[/]&Undo", 200, 100)});
    FakeAddOn second("{22222222-2222-2222-2222-222222222222}",
                     {item("&Edit[/]&Alpha", 200, 900), item("&Edit[/]&First", 200, 50, 0x13)});
    makeServer();
    addAddOn(first, false);
    addAddOn(second, false);

    NS_AddOns_tollan::buildAddOnMenus(&list, &memory, server.get());
    EXPECT_EQ(texts(menuBar->actions()), (QStringList{"&Edit", "&Help", "&Windows"}));
    // A separator is only put before an item of a menu that has items already.
    EXPECT_EQ(texts(menuBar->actions().at(0)->menu()->actions()),
              (QStringList{"&First", "&Undo", "--", "&Copy", "&Alpha", "&Zed"}));
    // Every record an add-on hands out must be given back to it; a count above zero would mean one
    // was kept.
    EXPECT_EQ(first.liveEntries, 0);
    EXPECT_EQ(second.liveEntries, 0);
    EXPECT_EQ(first.notices, std::vector<int>{0});
    EXPECT_EQ(second.notices, std::vector<int>{0});
    EXPECT_EQ(first.attachCalls, 1);
    EXPECT_EQ(first.attachedMemory, &memory);
    EXPECT_EQ(first.attachedServices, static_cast<IClientServices*>(server.get()));
    EXPECT_EQ(menuBar->size(), QSize(1014, 24));
    EXPECT_EQ(memory.lockDepth, 0);
}

// File has group 100 and comes before Edit with 200, against the order of the records. Both Export
// paths must end in one submenu, so File holds a single action and Export holds Voice and Multi.
TEST_F(AddOnMenus, PathsMakeItemsInMenusAndSubMenus)
{
    FakeAddOn addOn("{11111111-1111-1111-1111-111111111111}",
                    {item("&Edit[/]&Undo", 200, 100), item("&File[/]&Export[/]&Voice", 100, 100),
                     item("[/]&Redo", 200, 200), item("&File[/]&Export[/]&Multi", 100, 200)});
    makeServer();
    addAddOn(addOn, false);

    NS_AddOns_tollan::buildAddOnMenus(&list, &memory, server.get());
    const QList<QAction*> titles = menuBar->actions();
    EXPECT_EQ(texts(titles), (QStringList{"&File", "&Edit", "&Windows"}));
    QMenu* file = titles.at(0)->menu();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->actions().size(), 1);
    QMenu* exportMenu = file->actions().at(0)->menu();
    ASSERT_NE(exportMenu, nullptr);
    EXPECT_EQ(exportMenu->title(), QStringLiteral("&Export"));
    EXPECT_EQ(texts(exportMenu->actions()), (QStringList{"&Voice", "&Multi"}));
    // "[/]&Redo" is one part: no item anywhere.
    EXPECT_EQ(texts(titles.at(1)->menu()->actions()), (QStringList{"&Undo"}));
    EXPECT_EQ(addOn.liveEntries, 0);
}

TEST_F(AddOnMenus, EntryWithoutPathOnlySetsClassIdAndRegistersWindowControl)
{
    // Without a path there is no place for an item, but the record is still used: it gives the
    // descriptor its class id, and its code and value are registered with the memory under that
    // id.
    FakeCommand hidden;
    hidden.flags = 0x141;
    hidden.code = "QRTWAH01";
    hidden.codeValue = 7;
    FakeAddOn addOn("{33333333-3333-3333-3333-333333333333}", {hidden});
    makeServer();
    addAddOn(addOn, false);
    // Checked before the build, so that the id found afterwards can only have come from the
    // record.
    ASSERT_TRUE(descriptorOf(addOn)->classId.isNull());

    NS_AddOns_tollan::buildAddOnMenus(&list, &memory, server.get());
    EXPECT_EQ(descriptorOf(addOn)->classId, addOn.classUuid);
    EXPECT_EQ(texts(menuBar->actions()), (QStringList{"&Windows"}));
    ASSERT_EQ(memory.registrations.size(), 1u);
    EXPECT_EQ(memory.registrations[0].name, "QRTWAH01");
    EXPECT_EQ(memory.registrations[0].editor, addOn.classUuid);
    EXPECT_EQ(memory.registrations[0].value, 7);
    EXPECT_EQ(addOn.liveEntries, 0);
}

// Follows a chosen item through to its window: Redo is the second record, so the add-on performs
// command 2, and its page becomes a visible child of the main widget, registered under the key of
// command 2.
TEST_F(AddOnMenus, ChosenItemPerformsItsCommandThroughTheServer)
{
    FakeAddOn addOn("{11111111-1111-1111-1111-111111111111}",
                    {item("&Edit[/]&Undo", 200, 100, 0x01), item("&Edit[/]&Redo", 200, 200, 0x01)});
    makeServer();
    addAddOn(addOn, false);
    NS_AddOns_tollan::buildAddOnMenus(&list, &memory, server.get());

    QAction* redo = menuBar->actions().at(0)->menu()->actions().value(1);
    ASSERT_NE(redo, nullptr);
    redo->trigger();
    EXPECT_EQ(*addOn.journal, std::vector<std::string>{"addon:2"});
    ASSERT_EQ(addOn.pages.size(), 1u);
    EXPECT_EQ(addOn.pages[0]->parentWidget(), main);
    EXPECT_TRUE(addOn.pages[0]->isVisible());
    EXPECT_EQ(server->editors().value(addOn.key(2)), addOn.pages[0].data());
}

TEST(AddOnAttach, OnlyOnceAndNotBeforeThereIsAMemory)
{
    FakeAddOn addOn("{11111111-1111-1111-1111-111111111111}", {});
    uiserver_test::ServerMemory memory;
    TAddOnList list;
    list.append(uiserver_test::fakeDescriptor(addOn));
    // Without a memory nothing happens and the list stays unattached, so the next call can still
    // attach. Once attached, a further call is ignored and attachCalls stays at 1.
    NS_AddOns_tollan::attachAddOns(&list, nullptr, nullptr);
    EXPECT_FALSE(list.attached);
    EXPECT_EQ(addOn.attachCalls, 0);
    NS_AddOns_tollan::attachAddOns(&list, &memory, nullptr);
    NS_AddOns_tollan::attachAddOns(&list, &memory, nullptr);
    EXPECT_TRUE(list.attached);
    EXPECT_EQ(addOn.attachCalls, 1);
    EXPECT_EQ(addOn.attachedServices, nullptr);
    NS_AddOns_tollan::notifyAddOns(&list, &memory, 2);
    EXPECT_EQ(addOn.notices, std::vector<int>{2});
    EXPECT_EQ(memory.lockDepth, 0);
    list.clear();
    // The one reference left is that of the test's own object, so clearing the list released the
    // reference held by its descriptor.
    EXPECT_EQ(addOn.references, 1);
}

TEST(AddOnRecord, ClassIdAndCodeAreReadWithinTheRecord)
{
    AddOnMenuEntry entry;
    initialiseAddOnMenuEntry(entry);
    EXPECT_EQ(entry.flags, 1);
    EXPECT_EQ(entry.menuOrder, 2100);
    EXPECT_EQ(entry.menuItemId, -1);
    const QUuid id = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
    // toRfc4122() gives the bytes in the order in which the id is written, so byte0 is the leading
    // 95 and byte15 the final 2B, whatever the machine's byte order.
    std::memcpy(&entry.classId, id.toRfc4122().constData(), 16);
    EXPECT_EQ(entry.classId.byte0, 0x95);
    EXPECT_EQ(entry.classId.byte15, 0x2B);
    EXPECT_EQ(NS_AddOns_tollan::entryClassId(entry), id);
    // Nine bytes are eight letters and the terminating zero, which fills the field: the longest
    // name it can hold.
    std::memcpy(entry.code, "ABCDEFGH", 9);
    EXPECT_EQ(NS_AddOns_tollan::entryCode(entry), QByteArray("ABCDEFGH"));
    // Nine characters without a terminator are no name.
    std::memset(entry.code, 'X', sizeof entry.code);
    EXPECT_TRUE(NS_AddOns_tollan::entryCode(entry).isEmpty());
}

} // namespace
