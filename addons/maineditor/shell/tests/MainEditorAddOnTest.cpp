/*
 * Drives the main editor add-on the way a shell would: the factory gives a counted object,
 * attachEditor hands it a memory API and host services, and performCommand then runs commands by
 * their one-based index. Fakes stand in for the memory and the services and record what reaches
 * them. Later tests follow one window made ahead of need: making an add-on queues start work,
 * running that work builds the window, and the first command 1 hands it out. The last group
 * releases add-ons before, during and after that work, also from another thread, and checks when
 * queue entries and windows disappear.
 */
#include "MainEditorTestSupport.h"

#include "ShellInterfaces.h"
#include "addons/maineditor/shell/MainEditorAddOn.h"
#include "addons/maineditor/shell/MainEditorConstants.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "framework/utilities/Utilities.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <thread>
#include <tuple>

// Declared by hand, so the name and the C linkage must match the definition or the test program
// does not link.
extern "C" IGenericEditorPluginInterface* vorn_factory();

namespace {

using maineditor_test::CoreCompanion;
using maineditor_test::FakeMemory;
using maineditor_test::FakeServices;

// Frees what menuEntry allocated, through the add-on, as the shell does.
struct EntryDeleter {
    // A plain pointer without a reference of its own: an EntryPtr has to go before the AddOnHolder
    // it came from. The tests declare the holder first, so reverse destruction order sees to that.
    IGenericEditorPluginInterface* addOn;
    void operator()(AddOnMenuEntry* entry) const { addOn->freeMenuEntry(entry); }
};
using EntryPtr = std::unique_ptr<AddOnMenuEntry, EntryDeleter>;

// One reference, released at the end of the test; the object must be gone then.
struct AddOnHolder {
    IGenericEditorPluginInterface* addOn = vorn_factory();
    ~AddOnHolder()
    {
        // Release answers the count that is left, so anything but 0 here means the test kept a
        // reference too many or gave one back too often.
        if (addOn) {
            EXPECT_EQ(addOn->Release(), 0u);
        }
    }
    // The cast is unchecked and relies on the factory making exactly this class. It opens the
    // calls that the interface does not have, such as preparedWindow.
    mainEditorAddOn_tollan* object() const { return static_cast<mainEditorAddOn_tollan*>(addOn); }
};

bool sameBytes(const CFUUIDBytes& bytes, const std::array<UINT8, 16>& expected)
{
    return std::memcmp(&bytes, expected.data(), 16) == 0;
}

// Written out as a literal instead of being computed, so an error in guidToUuidBytes cannot appear
// on both sides of the comparison.
constexpr std::array<UINT8, 16> kClassIdBytes = {0x95, 0x30, 0x4B, 0x36, 0x33, 0xF5, 0x48, 0x03,
                                                 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B};

TEST(MainEditorAddOn, GuidToUuidBytesSwapsTheNumericFieldsOnly)
{
    EXPECT_TRUE(sameBytes(guidToUuidBytes(kMainEditorAddOnClassId), kClassIdBytes));
    // Each of the sixteen bytes is different, so any misplaced one shows: 0x01020304 must come out
    // as 1, 2, 3, 4 and 0x0506 as 5, 6, while the last eight keep their order.
    const Z_GUID other(0x01020304, 0x0506, 0x0708, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_TRUE(sameBytes(guidToUuidBytes(other), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

// Uses no AddOnHolder because the test itself gives back the last reference; the count goes 1, 2,
// 1, 0.
TEST(MainEditorAddOn, FactoryHandsOutOneReference)
{
    IGenericEditorPluginInterface* addOn = vorn_factory();
    ASSERT_NE(addOn, nullptr);
    EXPECT_EQ(addOn->AddRef(), 2u);
    EXPECT_EQ(addOn->Release(), 1u);
    EXPECT_EQ(addOn->Release(), 0u);
}

TEST(MainEditorAddOn, QueryInterfaceAnswersTheTwoIdsOnly)
{
    AddOnHolder holder;
    struct Case {
        const char* name;
        CFUUIDBytes id;
        bool accepted;
    };
    const Case cases[] = {
        {"IUnknown", kIUnknownBytes, true},
        {"add-on interface", kIGenericEditorPluginInterfaceBytes, true},
        {"persist stream", kIPersistStreamBytes, false},
        {"class id", guidToUuidBytes(kMainEditorAddOnClassId), false},
    };
    // References held so far, beginning with the holder's own. The two accepted ids take it to 3,
    // and the refused ones must leave it there.
    ULONG count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-null dummy so that the refused cases prove the call itself writes null.
        void* out = reinterpret_cast<void*>(0x1);
        const HRESULT result = holder.addOn->QueryInterface(c.id, &out);
        if (c.accepted) {
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(out, static_cast<void*>(holder.addOn));
            ++count;
        } else {
            EXPECT_EQ(result, E_NOINTERFACE);
            EXPECT_EQ(out, nullptr);
        }
        // AddRef tells the count; give that reference back at once.
        EXPECT_EQ(holder.addOn->AddRef(), count + 1);
        // Undoes the probing AddRef above, which answers count + 1: 3 after the first id, then 4
        // for each of the others.
        holder.addOn->Release();
    }
    // Gives back one reference per accepted id and leaves the holder's, otherwise its destructor
    // would not reach 0.
    for (ULONG i = 1; i < count; ++i)
        holder.addOn->Release();
}

TEST(MainEditorAddOn, ReleaseOfAFreshObjectDestroysIt)
{
    auto* addOn = new mainEditorAddOn_tollan(nullptr, kIUnknownBytes, false);
    EXPECT_EQ(addOn->Release(), 0u); // the sanitizer build reports a leak otherwise
}

// Differs from the test before in the third constructor argument only; in both forms the object
// starts with one reference and the first Release ends it.
TEST(MainEditorAddOn, RegisteredInstanceIsReleasedWithTheObject)
{
    auto* addOn = new mainEditorAddOn_tollan(nullptr, kIUnknownBytes, true);
    EXPECT_EQ(addOn->Release(), 0u);
}

// An aggregating object: the add-on passes its IUnknown calls on to it.
class OuterObject : public IUnknown {
public:
    // Counters for the forwarded calls. They also feed the return values, so a test can tell from
    // an answer alone who gave it.
    int queries = 0;
    int addRefs = 0;
    int releases = 0;
    HRESULT QueryInterface(CFUUIDBytes, void** out) override
    {
        // Accepts whatever id it is asked for, unlike the add-on, which makes a forwarded query
        // easy to recognise.
        ++queries;
        *out = this;
        return S_OK;
    }
    // The first call answers 101, and the first Release 201; the add-on's own count would have
    // given 2 and 1.
    ULONG AddRef() override { return ULONG(100 + ++addRefs); }
    ULONG Release() override { return ULONG(200 + ++releases); }
};

TEST(MainEditorAddOn, WithAnOuterObjectTheCountCallsAreForwarded)
{
    OuterObject outer;
    auto* addOn = new mainEditorAddOn_tollan(&outer, kIUnknownBytes, false);
    void* out = nullptr;
    // The add-on alone refuses this id with E_NOINTERFACE, so S_OK together with the outer pointer
    // can only come from forwarding.
    EXPECT_EQ(addOn->QueryInterface(kIPersistStreamBytes, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(&outer));
    EXPECT_EQ(addOn->AddRef(), 101u);
    // Being forwarded, this Release does not destroy the add-on, which is why the test must delete
    // it explicitly below.
    EXPECT_EQ(addOn->Release(), 201u);
    EXPECT_EQ(outer.queries, 1);
    delete addOn; // the outer object owns an aggregated object's life
}

TEST(MainEditorAddOn, CommandCountIsEightWithOrWithoutAResult)
{
    AddOnHolder holder;
    // An arbitrary start value, so the S_OK checked below must have been written by the call.
    int result = 12345;
    EXPECT_EQ(holder.addOn->commandCount(&result), 8);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(holder.addOn->commandCount(nullptr), 8);
}

TEST(MainEditorAddOn, MenuEntryOutsideOneToEightIsRefused)
{
    AddOnHolder holder;
    // The two neighbours of the valid range 1 to 8, and a negative index.
    for (int index : {0, 9, -1}) {
        SCOPED_TRACE(index);
        // Reset to S_OK in each pass, so that E_FAIL cannot be left over from the index before.
        int result = S_OK;
        EXPECT_EQ(holder.addOn->menuEntry(index, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
        // A refusal must also cope with a null result pointer.
        EXPECT_EQ(holder.addOn->menuEntryEx(index, nullptr), nullptr);
    }
    // Freeing null is reported as a failure, not ignored as delete would do.
    EXPECT_EQ(holder.addOn->freeMenuEntry(nullptr), E_FAIL);
}

TEST(MainEditorAddOn, CommandRecordsHoldTheTable)
{
    AddOnHolder holder;
    struct Row {
        int index;
        const char* path; // null: none
        const char* shortcut;
        UINT16 menuOrder;
        UINT16 itemOrder;
        UINT16 flags;
    };
    // Commands 4 and 6 carry 0x013 where their neighbours have 0x011. The extra bit 0x002 is the
    // separator flag that the shell order test looks for. Command 1 has neither path nor shortcut,
    // so it makes no menu item.
    const Row rows[] = {
        {1, nullptr, nullptr, 2100, 2100, 0x141},
        {2, "&Edit[/]&Undo", "Ctrl+Z", 200, 100, 0x011},
        {3, "&Edit[/]&Redo", "Ctrl+Y", 200, 200, 0x011},
        {4, "&Edit[/]&Copy", "Ctrl+C", 200, 300, 0x013},
        {5, "&Edit[/]&Paste", "Ctrl+V", 200, 400, 0x011},
        {6, "&Edit[/]&Mixing Compare", "Ctrl+M", 200, 1000, 0x013},
        {7, "&Edit[/]&Voice Compare", "Ctrl+P", 200, 1100, 0x011},
        {8, "&Help[/]&Manual", "F1", 500, 100, 0x011},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        int result = E_FAIL;
        // Each pass frees its record through the add-on when entry leaves the scope, even if an
        // assertion ends the test early.
        EntryPtr entry(holder.addOn->menuEntryEx(row.index, &result), EntryDeleter{holder.addOn});
        // Fatal, since the checks that follow dereference the entry.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(result, S_OK);
        EXPECT_TRUE(sameBytes(entry->classId, kClassIdBytes));
        ASSERT_NE(entry->title, nullptr);
        EXPECT_EQ(*entry->title, QStringLiteral("NEBLA-TOLLAN Editor"));
        if (row.path) {
            ASSERT_NE(entry->menuPath, nullptr);
            EXPECT_EQ(*entry->menuPath, QString::fromLatin1(row.path));
            ASSERT_NE(entry->shortcut, nullptr);
            EXPECT_EQ(*entry->shortcut, QKeySequence(QString::fromLatin1(row.shortcut)));
        } else {
            EXPECT_EQ(entry->menuPath, nullptr);
            EXPECT_EQ(entry->shortcut, nullptr);
        }
        EXPECT_EQ(entry->menuOrder, row.menuOrder);
        EXPECT_EQ(entry->itemOrder, row.itemOrder);
        EXPECT_EQ(entry->flags, row.flags);
        // Left at the initial values.
        EXPECT_EQ(entry->commandOwner, nullptr);
        EXPECT_EQ(entry->pageId, 0u);
        EXPECT_EQ(entry->code[0], '\0');
        EXPECT_EQ(entry->reservedByte, 1);
        EXPECT_EQ(entry->reservedWord1, 0);
        EXPECT_EQ(entry->commandNumber, 0);
        EXPECT_EQ(entry->reservedWord2, -1);
        EXPECT_EQ(entry->menuItemId, -1);
    }
}

TEST(MainEditorAddOn, ShellOrderPutsTheEditItemsInPlaceWithTheirSeparators)
{
    AddOnHolder holder;
    std::vector<EntryPtr> entries;
    // Asks from 8 down to 1, so the right order at the end must come from the sort keys and not
    // from the order of asking.
    for (int index = 8; index >= 1; --index) {
        // The entry of command 1 has no path; it is not moved into the list and is freed at the
        // end of its pass.
        EntryPtr entry(holder.addOn->menuEntry(index, nullptr), EntryDeleter{holder.addOn});
        if (entry->menuPath)
            entries.push_back(std::move(entry));
    }
    // Compares the menu first, then the place within it, then the path for equal numbers. Redo
    // (200, 200) therefore comes before Copy (200, 300), and Manual with menu order 500 after all
    // the Edit items at 200.
    std::sort(entries.begin(), entries.end(), [](const EntryPtr& a, const EntryPtr& b) {
        return std::make_tuple(a->menuOrder, a->itemOrder, *a->menuPath)
               < std::make_tuple(b->menuOrder, b->itemOrder, *b->menuPath);
    });
    QStringList edit;
    for (const EntryPtr& entry : entries) {
        // The marker "[/]" parts the levels: "&Edit[/]&Undo" gives "&Edit" and "&Undo".
        const QStringList parts = entry->menuPath->split(QStringLiteral("[/]"));
        if (parts.first() != QLatin1String("&Edit"))
            continue;
        // The separator belongs to the item below it, so it is added to the list before the item's
        // own name.
        if (entry->flags & NS_AddOnFlags_tollan::kSeparatorBefore)
            edit << QStringLiteral("|");
        edit << parts.last();
    }
    EXPECT_EQ(edit.join(QLatin1Char(',')),
              QStringLiteral("&Undo,&Redo,|,&Copy,&Paste,|,&Mixing Compare,&Voice Compare"));
    EXPECT_EQ(*entries.back()->menuPath, QStringLiteral("&Help[/]&Manual"));
}

TEST(MainEditorAddOn, OptionalCallsAnswerTheirDefaults)
{
    AddOnHolder holder;
    EXPECT_EQ(holder.addOn->optionalCall5(0), S_OK);
    EXPECT_EQ(holder.addOn->optionalCall5(1), S_OK);
    EXPECT_EQ(holder.addOn->optionalCall12(nullptr, 1), E_NOTIMPL);
    EXPECT_EQ(holder.addOn->optionalCall13(5), 0);
    // Detaching succeeds even though nothing was ever attached.
    EXPECT_EQ(holder.addOn->detachEditor(), S_OK);
}

TEST(MainEditorAddOn, PerformCommandRefusesWithoutCoreCompanionServicesOrValidIndex)
{
    CoreCompanion core;
    QObject plain;
    FakeServices services;
    struct Case {
        const char* name;
        QObject* companion;
        bool attachMemory;
        bool withServices;
        int index;
    };
    // Each row spoils one condition and leaves the others good, so a refusal can be put down to
    // that condition. The manual command is refused without services too, although the memory is
    // attached.
    const Case cases[] = {
        {"not attached", &core, false, true, 2},
        {"plain companion", &plain, true, true, 2},
        {"no companion", nullptr, true, true, 2},
        {"no host services", &core, true, false, 2},
        {"no host services, manual", &core, true, false, 8},
        {"index 0", &core, true, true, 0},
        {"index 9", &core, true, true, 9},
        {"index -1", &core, true, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new add-on and memory for each row, so no attachment carries over to the next. The
        // services are shared, and their list must stay empty through all the rows.
        AddOnHolder holder;
        FakeMemory memory;
        memory.companion = c.companion;
        if (c.attachMemory || c.withServices)
            holder.addOn->attachEditor(c.attachMemory ? &memory : nullptr, c.withServices ? &services : nullptr);
        int result = S_OK;
        EXPECT_EQ(holder.addOn->performCommand(c.index, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
        // A refused command must have no side effect: neither an undo call nor a request for a
        // manual.
        EXPECT_TRUE(memory.undoCalls.empty());
        EXPECT_TRUE(services.manuals.isEmpty());
    }
}

// An add-on attached to a memory with a core companion and to services: the state in which
// performCommand accepts the indexes 1 to 8.
class AttachedAddOn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FakeMemory starts with a null companion, and the add-on refuses commands for such a
        // memory.
        memory.companion = &core;
        ASSERT_EQ(holder.addOn->attachEditor(&memory, &services), S_OK);
    }

    CoreCompanion core;
    FakeMemory memory;
    FakeServices services;
    // Declared last and so destroyed first: the add-on goes while the memory and the services it
    // was attached to still exist.
    AddOnHolder holder;
};

TEST_F(AttachedAddOn, UndoAndRedoGoThroughTheMemoryApi)
{
    // A failure for undo and success for redo show that the memory's answer is passed on in
    // result. The returned widget is null both times, as these commands open no page.
    memory.undoAnswer = E_FAIL;
    int result = S_OK;
    EXPECT_EQ(holder.addOn->performCommand(2, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    memory.undoAnswer = S_OK;
    EXPECT_EQ(holder.addOn->performCommand(3, &result), nullptr);
    EXPECT_EQ(result, S_OK);
    // True stands for undo and false for redo, so this checks both the direction and the order of
    // the two calls.
    EXPECT_EQ(memory.undoCalls, (std::vector<bool>{true, false}));
}

TEST_F(AttachedAddOn, ManualCommandAsksForTheProductsManual)
{
    // Neither success nor the E_FAIL of a refused command, so finding it in result proves that the
    // answer of showHelp came through.
    services.helpAnswer = E_NOTIMPL;
    int result = S_OK;
    EXPECT_EQ(holder.addOn->performCommand(8, &result), nullptr);
    EXPECT_EQ(result, E_NOTIMPL);
    EXPECT_EQ(services.manuals, QStringList{QStringLiteral("SM_TOLLAN")});
}

// A null return alone does not mean failure; result tells a command with nothing to do (S_OK) from
// a refused one (E_FAIL).
TEST_F(AttachedAddOn, WindowCommandsWithoutAWindowDoNothingAndSucceed)
{
    for (int index = 4; index <= 7; ++index) {
        int result = E_FAIL;
        EXPECT_EQ(holder.addOn->performCommand(index, &result), nullptr);
        EXPECT_EQ(result, S_OK);
    }
    EXPECT_TRUE(memory.undoCalls.empty());
}

TEST_F(AttachedAddOn, CommandOneMakesAWindowThatReportsItsAddOn)
{
    int result = E_FAIL;
    // The caller owns the page: it comes without a parent, so nothing else would delete it.
    std::unique_ptr<QWidget> page(holder.addOn->performCommand(1, &result));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(page->size(), QSize(1014, 655));
    EXPECT_EQ(page->parentWidget(), nullptr);
    EXPECT_EQ(holder.object()->currentMainWindow(), page.get());

    result = E_FAIL;
    // Goes from the bare widget back to the editor's extension interface, and from there through
    // pageStatus to the add-on that made the page.
    IEditorExtensions_tollan* extensions = holder.addOn->editorExtensionsOf(page.get(), &result);
    ASSERT_NE(extensions, nullptr);
    EXPECT_EQ(result, S_OK);
    IGenericEditorPluginInterface* owner = nullptr;
    EXPECT_EQ(extensions->pageStatus(&owner), S_OK);
    EXPECT_EQ(owner, holder.addOn);
    EXPECT_EQ(extensions->extensionCall(0), E_NOTIMPL);
    EXPECT_EQ(extensions->attachMemAPI(&memory), S_OK);

    // Each command 1 makes a new window; the add-on follows the last one.
    std::unique_ptr<QWidget> second(holder.addOn->performCommand(1, nullptr));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second.get(), page.get());
    EXPECT_EQ(holder.object()->currentMainWindow(), second.get());
    second.reset();
    // The first page is still alive here, yet the add-on does not fall back to it: it follows just
    // the latest window.
    EXPECT_EQ(holder.object()->currentMainWindow(), nullptr);
    // A destroyed window leaves the window commands harmless.
    EXPECT_EQ(holder.addOn->performCommand(4, &result), nullptr);
    EXPECT_EQ(result, S_OK);
}

TEST_F(AttachedAddOn, AttachingAgainForgetsTheWindow)
{
    std::unique_ptr<QWidget> page(holder.addOn->performCommand(1, nullptr));
    ASSERT_NE(holder.object()->currentMainWindow(), nullptr);
    EXPECT_EQ(holder.addOn->attachEditor(&memory, &services), S_OK);
    // The page itself still exists and belongs to the test; attaching again only drops the
    // add-on's link to it.
    EXPECT_EQ(holder.object()->currentMainWindow(), nullptr);
}

// What a waiting main thread does of the queued start work.
void mainEditorDoStartWork()
{
    // Goes on until doNextStartWork answers false, so work added by earlier work is done as well.
    while (NS_Utilities_tollan::doNextStartWork()) {
    }
}

TEST_F(AttachedAddOn, TheWindowMadeAheadIsTheOneTheFirstCommandOneHandsOut)
{
    // The work was queued when the fixture's holder made its add-on; running it here builds the
    // window before any command asks for one.
    mainEditorDoStartWork();
    QPointer<MainEditorIEditorExtensions_tollan> ahead = holder.object()->preparedWindow();
    ASSERT_FALSE(ahead.isNull());
    // The add-on is already attached to services at this point, but the window made ahead gets
    // them only when it is handed out.
    EXPECT_EQ(ahead->hostServices(), nullptr);
    EXPECT_EQ(ahead->parentWidget(), nullptr);
    EXPECT_FALSE(ahead->isVisible());
    EXPECT_EQ(holder.object()->currentMainWindow(), nullptr);

    int result = E_FAIL;
    std::unique_ptr<QWidget> page(holder.addOn->performCommand(1, &result));
    EXPECT_EQ(result, S_OK);
    // The same object, not a copy. From here on page owns it, and the QPointer merely watches.
    ASSERT_EQ(page.get(), ahead.data());
    EXPECT_EQ(holder.object()->preparedWindow(), nullptr);
    EXPECT_EQ(holder.object()->currentMainWindow(), page.get());
    EXPECT_EQ(ahead->hostServices(), &services);
    IGenericEditorPluginInterface* owner = nullptr;
    EXPECT_EQ(ahead->pageStatus(&owner), S_OK);
    EXPECT_EQ(owner, holder.addOn);

    // The next one is made when asked for; no more work makes another ahead.
    std::unique_ptr<QWidget> second(holder.addOn->performCommand(1, nullptr));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second.get(), page.get());
    // Even an explicit request has no effect once a command 1 has been served.
    holder.object()->prepareWindowAhead();
    mainEditorDoStartWork();
    EXPECT_EQ(holder.object()->preparedWindow(), nullptr);
}

TEST_F(AttachedAddOn, TheWindowMadeAheadShowsWhatOneMadeAtTheCommandShows)
{
    // Made at the command (nothing done ahead), then ahead for a second add-on.
    std::unique_ptr<QWidget> atCommand(holder.addOn->performCommand(1, nullptr));
    ASSERT_NE(atCommand, nullptr);
    AddOnHolder other;
    ASSERT_EQ(other.addOn->attachEditor(&memory, &services), S_OK);
    mainEditorDoStartWork();
    ASSERT_NE(other.object()->preparedWindow(), nullptr);
    std::unique_ptr<QWidget> ahead(other.addOn->performCommand(1, nullptr));
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(ahead->size(), atCommand->size());
    // Compares the rendered pixels, so any difference in set-up between the two ways of making a
    // window shows up here.
    EXPECT_EQ(ahead->grab().toImage(), atCommand->grab().toImage());
}

TEST(MainEditorAddOn, AWindowMadeAheadAndNeverHandedOutGoesWithTheAddOn)
{
    // Lives outside the inner scope so that it can still tell, after the add-on has gone, whether
    // the window went too.
    QPointer<MainEditorIEditorExtensions_tollan> ahead;
    {
        AddOnHolder holder;
        mainEditorDoStartWork();
        ahead = holder.object()->preparedWindow();
        ASSERT_FALSE(ahead.isNull());
    }
    // No events need to run first: the last Release was on the window's own thread, so the window
    // is deleted at once.
    EXPECT_TRUE(ahead.isNull());

    // Work left by an add-on already gone makes nothing.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    {
        // Queues its work and is released again before that work could run.
        AddOnHolder gone;
    }
    mainEditorDoStartWork();
    // A window made ahead has no parent and would therefore raise the number of top-level widgets.
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
}

// The work queued for the window ahead is the module's code: an add-on released
// before the work ran takes it along, on whatever thread releases it, so that
// the module can be unloaded before the application goes.
TEST(MainEditorAddOn, AnAddOnReleasedBeforeItsStartWorkRanLeavesNoneQueued)
{
    // Empties the queue of whatever earlier tests left, since the counts below are absolute: two
    // add-ons make 2, and each release takes away one.
    mainEditorDoStartWork();
    IGenericEditorPluginInterface* onMain = vorn_factory();
    IGenericEditorPluginInterface* elsewhere = vorn_factory();
    EXPECT_EQ(NS_Utilities_tollan::testing::startWorkQueued(), 2);
    EXPECT_EQ(onMain->Release(), 0u);
    EXPECT_EQ(NS_Utilities_tollan::testing::startWorkQueued(), 1);
    std::thread releaser([&] { elsewhere->Release(); });
    releaser.join();
    EXPECT_EQ(NS_Utilities_tollan::testing::startWorkQueued(), 0);
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    mainEditorDoStartWork();
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
}

TEST(MainEditorAddOn, AWindowMadeAheadOfAnAddOnReleasedOnAnotherThreadGoesOnItsOwnThread)
{
    IGenericEditorPluginInterface* addOn = vorn_factory();
    mainEditorDoStartWork();
    QPointer<MainEditorIEditorExtensions_tollan> ahead = static_cast<mainEditorAddOn_tollan*>(addOn)->preparedWindow();
    ASSERT_FALSE(ahead.isNull());
    // A value Release would not answer here, so the 0 below must have been written by the other
    // thread. The join comes before that read and makes the write visible.
    ULONG left = 99;
    std::thread releaser([&] { left = addOn->Release(); });
    releaser.join();
    EXPECT_EQ(left, 0u);
    // Still there until its own thread gets to it.
    EXPECT_FALSE(ahead.isNull());
    // Widgets may be destroyed only on the thread they live in, so the release leaves a deferred
    // delete behind. This call delivers such events without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ahead.isNull());
}

// Starts the release of the add-on on another thread from inside the making of
// its window ahead: at the first event the new window gets.
class ReleaseWhileWindowIsMade : public QObject {
public:
    explicit ReleaseWhileWindowIsMade(IGenericEditorPluginInterface* addOn) : m_addOn(addOn) {}
    // Destroying a std::thread that is still joinable ends the program, so a test that stops at a
    // failed assertion needs this join.
    ~ReleaseWhileWindowIsMade() override { join(); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application, the filter sees the events of every object on the main
        // thread. While base constructors run, the cast still fails, so the first match comes once
        // the window's own class is under construction.
        auto* window = dynamic_cast<MainEditorIEditorExtensions_tollan*>(watched);
        // Starts a single release; the events that follow find started() true and pass by.
        if (!started() && window) {
            m_seenDuringMaking = event->type();
            m_window = window;
            // The release runs beside the making of the window, which goes on in this thread as
            // soon as the filter returns.
            m_releaser = std::thread([this] { m_left = m_addOn->Release(); });
        }
        // Lets the event go on to the window, so its making is not disturbed.
        return false;
    }
    void join()
    {
        // May be called twice, by the test and again by the destructor: after the first join the
        // thread is no longer joinable.
        if (m_releaser.joinable())
            m_releaser.join();
    }
    bool started() const { return m_seenDuringMaking != QEvent::None; }
    // Written by the releasing thread, so read it only after join().
    ULONG left() const { return m_left; }
    QPointer<MainEditorIEditorExtensions_tollan> window() const { return m_window; }

private:
    IGenericEditorPluginInterface* m_addOn;
    std::thread m_releaser;
    QEvent::Type m_seenDuringMaking = QEvent::None;
    QPointer<MainEditorIEditorExtensions_tollan> m_window;
    ULONG m_left = 99;
};

TEST(MainEditorAddOn, AnAddOnReleasedOnAnotherThreadWhileItsWindowIsMadeAheadWaitsForTheWindow)
{
    IGenericEditorPluginInterface* addOn = vorn_factory();
    ReleaseWhileWindowIsMade releaseDuring(addOn);
    QCoreApplication::instance()->installEventFilter(&releaseDuring);
    // The add-on goes while its window is being made: the making ends first,
    // and the window it made goes with the add-on, on its own thread.
    mainEditorDoStartWork();
    QCoreApplication::instance()->removeEventFilter(&releaseDuring);
    // If no event had reached the filter, no release would have started and the checks below would
    // prove nothing.
    ASSERT_TRUE(releaseDuring.started());
    releaseDuring.join();
    EXPECT_EQ(releaseDuring.left(), 0u);
    // The add-on has gone, but its last Release was on the other thread, so the window still waits
    // for its deferred delete.
    ASSERT_FALSE(releaseDuring.window().isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(releaseDuring.window().isNull());
}

TEST(MainEditorAddOn, EditorExtensionsOfAPlainWidgetIsNull)
{
    AddOnHolder holder;
    QWidget plain;
    int result = E_FAIL;
    EXPECT_EQ(holder.addOn->editorExtensionsOf(&plain, &result), nullptr);
    // A widget that is no editor page is a valid question with an empty answer, so result is S_OK
    // and only the pointer is null. The same holds for a null widget.
    EXPECT_EQ(result, S_OK);
    result = E_FAIL;
    EXPECT_EQ(holder.addOn->editorExtensionsOf(nullptr, &result), nullptr);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(holder.addOn->editorExtensionsOf(&plain, nullptr), nullptr);
}

TEST(MainEditorWindowFrame, PageStatusWithoutAnAddOnFails)
{
    MainEditorIEditorExtensions_tollan window(false, nullptr, nullptr, nullptr, nullptr, {});
    // A non-null dummy: the failing call must still clear the output, so that a caller does not
    // use a stale pointer.
    IGenericEditorPluginInterface* owner = reinterpret_cast<IGenericEditorPluginInterface*>(0x1);
    EXPECT_EQ(window.pageStatus(&owner), E_FAIL);
    EXPECT_EQ(owner, nullptr);
}

} // namespace
