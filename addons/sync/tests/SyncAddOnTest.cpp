// The add-on object: the interfaces it answers, its use count, and the six
// command records it hands the shell.
#include "SyncCoreFixture.h"
#include "SyncTestSupport.h"

#include "ShellInterfaces.h"
#include "addons/sync/SyncInitAddOn.h"
#include "console/VornSyncEntry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeySequence>
#include <QPointer>
#include <QString>

#include <array>
#include <cstring>
#include <memory>

// Declared by hand with C linkage, so the linker finds the factory by its plain name.
extern "C" IGenericEditorPluginInterface* vorn_factory();

namespace {

// Gives the reference back with Release in place of delete, because the add-on counts its own
// uses. A handle takes over the reference the factory made and does not add one.
struct AddOnReleaser {
    void operator()(IGenericEditorPluginInterface* addOn) const { addOn->Release(); }
};
using AddOnHandle = std::unique_ptr<IGenericEditorPluginInterface, AddOnReleaser>;

AddOnHandle makeAddOn() {
    return AddOnHandle(vorn_factory());
}

TEST(SyncAddOn, AnswersItsTwoInterfacesWithUseCountOne) {
    AddOnHandle addOn = makeAddOn();
    // Made with use count 1: a further reference and its release leave 1.
    EXPECT_EQ(addOn->AddRef(), 2u);
    EXPECT_EQ(addOn->Release(), 1u);

    // {6E5CB24E-A0BB-400D-9B75-042334A0C76A}: the add-on interface.
    const std::array<UINT8, 16> pluginInterface{0x6E, 0x5C, 0xB2, 0x4E, 0xA0, 0xBB, 0x40, 0x0D,
                                                0x9B, 0x75, 0x04, 0x23, 0x34, 0xA0, 0xC7, 0x6A};
    // The id is a plain row of 16 bytes, so copying them in written order keeps 6E first.
    CFUUIDBytes pluginId;
    std::memcpy(&pluginId, pluginInterface.data(), 16);
    for (const CFUUIDBytes& id : {kIUnknownBytes, pluginId}) {
        void* out = nullptr;
        ASSERT_EQ(addOn->QueryInterface(id, &out), S_OK);
        // Both ids must lead to the very same address, and each successful query adds a use that
        // the next line returns.
        EXPECT_EQ(out, static_cast<void*>(addOn.get()));
        EXPECT_EQ(addOn->Release(), 1u);
    }
    // Starts non-null on purpose: the null seen afterwards proves that the refusal cleared it.
    void* out = addOn.get();
    EXPECT_EQ(addOn->QueryInterface(kIPersistStreamBytes, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(addOn->AddRef(), 2u); // the refusal left the count alone
    addOn->Release();
}

TEST(SyncAddOn, HasSixCommandsAndTheScaffoldsAnswers) {
    AddOnHandle addOn = makeAddOn();
    // Begins with a value other than S_OK, so the check below shows that the call wrote its
    // result.
    int result = -1;
    EXPECT_EQ(addOn->commandCount(&result), 6);
    EXPECT_EQ(result, S_OK);
    // The result pointer is optional, and the count comes back either way.
    EXPECT_EQ(addOn->commandCount(nullptr), 6);
    EXPECT_EQ(addOn->attachEditor(nullptr, nullptr), S_OK);
    EXPECT_EQ(addOn->detachEditor(), S_OK);
    EXPECT_EQ(addOn->optionalCall5(0), S_OK);
    // With no record to free the call reports failure, while a real record gives S_OK in
    // CommandRecords.
    EXPECT_EQ(addOn->freeMenuEntry(nullptr), E_FAIL);
}

// Asks for commands by numbers from 1 to 6 and compares each record with its row. A null path or
// shortcut in the table means the record's pointer itself is null, not that it points to an empty
// value.
TEST(SyncAddOn, CommandRecords) {
    struct Row {
        int index;
        const char* menuPath; // null: none
        const char* shortcut; // null: none
        UINT16 menuOrder;
        UINT16 itemOrder;
        bool separator;
    };
    const Row rows[] = {
        {1, "&Edit[/]&Initialize Current Mixing...", "Ctrl+Backspace", 200, 500, true},
        {2, "&Edit[/]I&nitialize Current Part Voice...", "Backspace", 200, 600, false},
        {3, "&File[/]Set&up...", nullptr, 100, 600, true},
        {4, "&File[/]&Hardware Utility...", nullptr, 100, 700, false},
        {5, "&Bulk[/]&Data Sync...", "Ctrl+D", 300, 100, true},
        {6, nullptr, nullptr, 2100, 2100, false},
    };
    // {E3D8C25A-D22E-4F31-BC92-EB36645B1D80}, numeric fields most significant byte first.
    const std::array<UINT8, 16> classId{0xE3, 0xD8, 0xC2, 0x5A, 0xD2, 0x2E, 0x4F, 0x31,
                                        0xBC, 0x92, 0xEB, 0x36, 0x64, 0x5B, 0x1D, 0x80};
    AddOnHandle addOn = makeAddOn();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        int result = -1;
        AddOnMenuEntry* entry = addOn->menuEntry(row.index, &result);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(result, S_OK);
        // Compares raw bytes, so byte order counts: the id must begin E3 D8 C2 5A, and a first
        // field stored least significant byte first would begin 5A C2 D8 E3.
        EXPECT_EQ(std::memcmp(&entry->classId, classId.data(), 16), 0);
        ASSERT_NE(entry->title, nullptr);
        EXPECT_EQ(*entry->title, QStringLiteral("SyncInit"));
        if (row.menuPath) {
            ASSERT_NE(entry->menuPath, nullptr);
            EXPECT_EQ(*entry->menuPath, QString::fromLatin1(row.menuPath));
        } else {
            EXPECT_EQ(entry->menuPath, nullptr);
        }
        if (row.shortcut) {
            ASSERT_NE(entry->shortcut, nullptr);
            EXPECT_EQ(*entry->shortcut, QKeySequence(QString::fromLatin1(row.shortcut)));
        } else {
            EXPECT_EQ(entry->shortcut, nullptr);
        }
        EXPECT_EQ(entry->menuOrder, row.menuOrder);
        EXPECT_EQ(entry->itemOrder, row.itemOrder);
        // Bit 0 as in a new record; bit 1 the separator.
        EXPECT_EQ(entry->flags, NS_AddOnFlags_tollan::kSingleWindow |
                                    (row.separator ? NS_AddOnFlags_tollan::kSeparatorBefore : 0));
        EXPECT_EQ(entry->commandOwner, nullptr);
        EXPECT_EQ(entry->reservedByte, 1);
        EXPECT_EQ(entry->menuItemId, -1);
        // Each record is handed back to the add-on that made it and is not used after this.
        EXPECT_EQ(addOn->freeMenuEntry(entry), S_OK);
    }
}

TEST(SyncAddOn, TheSyncDialogRecordCarriesTheIdTheEditorCoreAsksFor) {
    AddOnHandle addOn = makeAddOn();
    AddOnMenuEntry* entry = addOn->menuEntry(Vorn_SyncEntry::kSyncDialogCommand, nullptr);
    ASSERT_NE(entry, nullptr);
    // This form gives the id most significant byte first, the same order the record's bytes have.
    const QByteArray coreId = Vorn_SyncEntry::kSyncDialogClassId.toRfc4122();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&entry->classId), 16), coreId);
    addOn->freeMenuEntry(entry);
}

TEST(SyncAddOn, OtherCommandNumbersGiveNoRecordAndNoPage) {
    AddOnHandle addOn = makeAddOn();
    // 0 and 7 lie just outside the range 1 to 6, and -1 is a negative number.
    for (int index : {0, 7, -1}) {
        SCOPED_TRACE(index);
        // Preset to S_OK so that E_FAIL can only have been written by the call. It is preset again
        // before performCommand for the same reason.
        int result = S_OK;
        EXPECT_EQ(addOn->menuEntry(index, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
        result = S_OK;
        EXPECT_EQ(addOn->performCommand(index, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
    }
}

class SyncCommand : public sync_test::SharedCoreTest {
protected:
    page_host_test::ServicesWithMain services;
};

TEST_F(SyncCommand, ASecondCommandClosesThePageOfTheFirst) {
    // Declared before the add-on, so the window outlives it and the pages made below it keep their
    // parent.
    QWidget window;
    auto* main = new QWidget(&window);
    services.main = main;
    AddOnHandle addOn = makeAddOn();
    // The core and the services are attached first, since the page's place comes from the main
    // widget that the services give.
    ASSERT_EQ(addOn->attachEditor(&core(), &services), S_OK);
    int result = -1;
    // A QPointer turns null when its widget is deleted, which is how the end of the first page is
    // seen below.
    QPointer<QWidget> first = addOn->performCommand(Vorn_SyncEntry::kSyncDialogCommand, &result);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(first->parentWidget(), &window); // below the main widget's parent
    IEditorExtensions_tollan* extensions = addOn->editorExtensionsOf(first, &result);
    ASSERT_NE(extensions, nullptr);
    extensions->attachMemAPI(&core());
    first->show();

    QPointer<QWidget> second = addOn->performCommand(Vorn_SyncEntry::kSyncDialogCommand, &result);
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(first.data(), second.data());
    // The first page is deleted later and not at once. No event loop runs here, so the waiting
    // deletion is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // Deleted while the add-on still lives. Left to the window, the page would go only after the
    // add-on was released.
    delete second.data();
}

TEST(SyncAddOn, EditorExtensionsOfAnythingElseIsNull) {
    AddOnHandle addOn = makeAddOn();
    int result = -1;
    EXPECT_EQ(addOn->editorExtensionsOf(nullptr, &result), nullptr);
    // Finding no extensions is an answer and not a failure, for a null widget as for a plain one.
    EXPECT_EQ(result, S_OK);
    QWidget plain;
    result = -1;
    EXPECT_EQ(addOn->editorExtensionsOf(&plain, &result), nullptr);
    EXPECT_EQ(result, S_OK);
}

} // namespace
