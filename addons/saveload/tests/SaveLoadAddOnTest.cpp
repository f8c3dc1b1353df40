// The add-on object: its four File commands and the records it hands the
// shell, and which commands it accepts.
#include "SaveLoadTestSupport.h"

#include "ShellInterfaces.h"
#include "addons/saveload/SaveLoadAddOn.h"

#include <gtest/gtest.h>

#include <QKeySequence>

#include <array>
#include <cstring>
#include <memory>

// Checks the add-on object straight from its factory, with no shell and no module loading. The
// tests take an add-on from vorn_factory, hold it in a handle that releases it, and compare the
// answers with a table of expected menu records or with fixed result codes. Result variables start
// at a value the call should not leave there, so an answer that was never written shows up. The
// last test attaches the add-on to a fake memory, removing one prerequisite at a time.
extern "C" IGenericEditorPluginInterface* vorn_factory();

namespace {

// The object counts its references, so the handle gives back the factory's reference with Release
// instead of deleting it, also when a failed ASSERT leaves the test early.
struct AddOnReleaser {
    void operator()(IGenericEditorPluginInterface* addOn) const { addOn->Release(); }
};
using AddOnHandle = std::unique_ptr<IGenericEditorPluginInterface, AddOnReleaser>;

struct RecordRow {
    int command;
    const char* path;
    const char* shortcut; // empty: none
    UINT16 itemOrder;
};

// Each path splits at "[/]" into menu and item, so "&File[/]&New" is the item "&New" in the menu
// "&File". The item orders rise by 100 in the order of the commands.
constexpr RecordRow kRecords[] = {
    {1, "&File[/]&New", "Ctrl+N", 100},
    {2, "&File[/]&Open...", "Ctrl+O", 200},
    {3, "&File[/]&Save", "Ctrl+S", 300},
    {4, "&File[/]Save &As...", "", 400},
};

TEST(SaveLoadAddOn, HasFourCommands) {
    AddOnHandle addOn(vorn_factory());
    int result = -1;
    EXPECT_EQ(addOn->commandCount(&result), 4);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(addOn->optionalCall5(1), S_OK);
    EXPECT_EQ(addOn->detachEditor(), S_OK);
}

TEST(SaveLoadAddOn, RecordsPlaceTheCommandsInTheFileMenu) {
    AddOnHandle addOn(vorn_factory());
    // {8B1E2D9D-F8FB-344B-8E98-DB7F619DFAEF} in UUID byte order.
    const std::array<UINT8, 16> classId{0x8B, 0x1E, 0x2D, 0x9D, 0xF8, 0xFB, 0x34, 0x4B,
                                        0x8E, 0x98, 0xDB, 0x7F, 0x61, 0x9D, 0xFA, 0xEF};
    for (const RecordRow& row : kRecords) {
        SCOPED_TRACE(row.command);
        int result = -1;
        AddOnMenuEntry* entry = addOn->menuEntry(row.command, &result);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(std::memcmp(&entry->classId, classId.data(), 16), 0);
        ASSERT_NE(entry->title, nullptr);
        EXPECT_EQ(*entry->title, QStringLiteral("SaveLoad Actions"));
        ASSERT_NE(entry->menuPath, nullptr);
        EXPECT_EQ(*entry->menuPath, QLatin1String(row.path));
        if (*row.shortcut) {
            ASSERT_NE(entry->shortcut, nullptr);
            EXPECT_EQ(*entry->shortcut, QKeySequence(QLatin1String(row.shortcut)));
        } else {
            EXPECT_EQ(entry->shortcut, nullptr);
        }
        EXPECT_EQ(entry->menuOrder, 100);
        EXPECT_EQ(entry->itemOrder, row.itemOrder);
        // The default flag and 16: no lock and no busy cursor from the shell.
        EXPECT_EQ(entry->flags, 0x11);
        EXPECT_EQ(entry->reservedByte, 1);
        // The record goes back to the add-on that made it, while the handle still holds that
        // add-on.
        EXPECT_EQ(addOn->freeMenuEntry(entry), S_OK);
    }
}

TEST(SaveLoadAddOn, OutOfRangeRecordsAreRefused) {
    AddOnHandle addOn(vorn_factory());
    // Commands count from 1 to 4, so 0 and 5 are the nearest values outside the range on either
    // side.
    for (int index : {0, 5, -3}) {
        SCOPED_TRACE(index);
        int result = S_OK;
        EXPECT_EQ(addOn->menuEntry(index, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
    }
    EXPECT_EQ(addOn->freeMenuEntry(nullptr), E_FAIL);
}

TEST(SaveLoadAddOn, AnswersOnlyItsTwoInterfaces) {
    AddOnHandle addOn(vorn_factory());
    void* out = nullptr;
    ASSERT_EQ(addOn->QueryInterface(kIGenericEditorPluginInterfaceBytes, &out), S_OK);
    EXPECT_EQ(out, addOn.get());
    // A successful query added a reference. Giving it back must leave exactly one, the handle's
    // own; a query that did not count would make this release the last.
    EXPECT_EQ(addOn->Release(), 1u);
    // Preset to a real pointer, so the null below proves that a refused query clears its output.
    out = addOn.get();
    EXPECT_EQ(addOn->QueryInterface(kIPersistStreamBytes, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(SaveLoadAddOn, MakesNoPagesOfItsOwn) {
    AddOnHandle addOn(vorn_factory());
    int result = -1;
    EXPECT_EQ(addOn->editorExtensionsOf(nullptr, &result), nullptr);
    EXPECT_EQ(result, S_OK);
    QWidget plain;
    EXPECT_EQ(addOn->editorExtensionsOf(&plain, nullptr), nullptr);
}

// Commands that are refused before anything is made: no lock is taken.
TEST(SaveLoadAddOn, CommandsWithoutTheirPrerequisitesAreRefused) {
    saveload_test::Journal journal;
    saveload_test::DocumentCompanion documents(&journal);
    saveload_test::HostServices services(&journal);
    maineditor_test::FakeMemory memory;
    memory.companion = &documents;
    QObject notDocuments;

    struct Case {
        const char* name;
        QObject* companion;
        bool attach;
        bool withServices;
        int command;
    };
    const Case cases[] = {
        {"command 5", &documents, true, true, 5},
        {"command 0", &documents, true, true, 0},
        {"not attached", &documents, false, true, 1},
        {"no host object", &documents, true, false, 2},
        {"companion without documents", &notDocuments, true, true, 3},
        {"no companion", nullptr, true, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh add-on for each case, so an attachment made in one row cannot satisfy a later
        // row that leaves it out.
        AddOnHandle addOn(vorn_factory());
        memory.companion = c.companion;
        if (c.attach) addOn->attachEditor(&memory, c.withServices ? &services : nullptr);
        int result = S_OK;
        EXPECT_EQ(addOn->performCommand(c.command, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
    }
    // Runs pending deferred deletions without waiting for timers. The journal is written by the
    // documents and the services, so an empty one means neither had been asked for anything.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(journal.empty());
}

} // namespace
