// The effect add-on scaffold: command records, pages by command number,
// the interfaces answered and the pages' lifetime.
#include "addons/effects/page/QrtEffectAddOn.h"
#include "EffectPageTestSupport.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace effects_page_test;

// The first three fields are wider than one byte, so this id shows up byte order: 0x6FF672DD must
// appear in a record as 6F F6 72 DD, while a little-endian copy of the number would begin with DD.
constexpr Z_GUID kAddOnTestWahId(0x6FF672DD, 0x60B1, 0x4C8C, 0x90, 0xDB, 0xBB, 0x79, 0xC1, 0xA3, 0x37, 0x38);

using AddOnTestWah =
    QrtEffectEditorAddOn<TestEffectEditor, QrtEffectCommands<QrtInsertionEditorIEditorExtensionsWithMeter,
                                                             QrtAdInsertionEditorIEditorExtensionsWithMeter>>;
using AddOnTestPhaser = QrtEffectEditorAddOn<
    TestEffectEditor, QrtEffectCommands<QrtInsertionEditorIEditorExtensions, QrtChorusEditorIEditorExtensions,
                                        QrtAdInsertionEditorIEditorExtensions>>;

// Commands count from 1, so a two-page add-on has records 1 and 2, and both must carry the same
// name and id. The indexes around that range, 0, 3 and -1, must give no record.
TEST(QrtEffectAddOnTest, RecordsCarryNameAndClassIdInUuidByteOrder) {
    auto* addOn = new AddOnTestWah(kAddOnTestWahId, "QRT_Wah_Touch");
    int result = -1;
    EXPECT_EQ(addOn->commandCount(&result), 2);
    EXPECT_EQ(result, 0);
    const unsigned char expected[16] = {0x6F, 0xF6, 0x72, 0xDD, 0x60, 0xB1, 0x4C, 0x8C,
                                        0x90, 0xDB, 0xBB, 0x79, 0xC1, 0xA3, 0x37, 0x38};
    for (int index : {1, 2}) {
        AddOnMenuEntry* entry = addOn->menuEntry(index, &result);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::memcmp(&entry->classId, expected, 16), 0);
        ASSERT_NE(entry->title, nullptr);
        EXPECT_EQ(*entry->title, QStringLiteral("QRT_Wah_Touch"));
        EXPECT_EQ(entry->menuPath, nullptr);
        EXPECT_EQ(entry->shortcut, nullptr);
        EXPECT_EQ(entry->menuOrder, 2100);
        EXPECT_EQ(entry->itemOrder, 2100);
        EXPECT_EQ(entry->reservedByte, 0);
        // The record goes back to the add-on that made it, after the last read of its title and
        // id.
        EXPECT_EQ(addOn->freeMenuEntry(entry), S_OK);
    }
    for (int index : {0, 3, -1}) {
        // Set back to 0 each round, or the E_FAIL of the round before would pass for this one's.
        result = 0;
        EXPECT_EQ(addOn->menuEntry(index, &result), nullptr);
        EXPECT_EQ(result, int(E_FAIL));
    }
    EXPECT_EQ(addOn->freeMenuEntry(nullptr), E_FAIL);
    addOn->Release();
}

// The order of the class list fixes the command numbers: 1 is insertion, 2 chorus, 3 ad insertion.
TEST(QrtEffectAddOnTest, CommandsMakeThePageOfTheirBlock) {
    auto* addOn = new AddOnTestPhaser(kAddOnTestWahId, "QRT_Phaser_Stereo");
    int result = -1;
    const int kinds[] = {QrtEditorBlocks::kInsertionBlock, QrtEditorBlocks::kChorusBlock,
                         QrtEditorBlocks::kAdInsertionBlock};
    for (int index = 1; index <= 3; ++index) {
        QWidget* page = addOn->performCommand(index, &result);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(result, 0);
        // kinds starts at 0 and commands at 1, hence index - 1. The static_cast relies on the page
        // classes deriving from TestEffectEditor.
        EXPECT_EQ(static_cast<TestEffectEditor*>(page)->blockKind, kinds[index - 1]);
        // Without a parent no other widget will delete the page: it goes when closed, through
        // WA_DeleteOnClose, or by the delete below.
        EXPECT_EQ(page->parentWidget(), nullptr);
        EXPECT_TRUE(page->testAttribute(Qt::WA_DeleteOnClose));
        IEditorExtensions_tollan* extensions = addOn->editorExtensionsOf(page, &result);
        ASSERT_NE(extensions, nullptr);
        IGenericEditorPluginInterface* owner = nullptr;
        EXPECT_EQ(extensions->pageStatus(&owner), S_OK);
        EXPECT_EQ(owner, addOn);
        EXPECT_EQ(extensions->pageStatus(nullptr), E_FAIL);
        EXPECT_EQ(extensions->extensionCall(0), E_NOTIMPL);
        delete page;
    }
    result = 0;
    EXPECT_EQ(addOn->performCommand(4, &result), nullptr);
    EXPECT_EQ(result, int(E_FAIL));
    addOn->Release();
}

TEST(QrtEffectAddOnTest, ClosingThePageDeletesItAndKeepsTheAddOn) {
    auto* addOn = new AddOnTestWah(kAddOnTestWahId, "QRT_Wah_Touch");
    QPointer<QWidget> page = addOn->performCommand(1, nullptr);
    ASSERT_FALSE(page.isNull());
    page->show();
    page->close();
    // close() on such a widget only posts a deferred delete, and as this test runs no event loop,
    // the event has to be delivered by hand before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(addOn->commandCount(nullptr), 2);
    addOn->Release();
}

// An add-on as a deliverable declares it.
class AddOnTestCompressor
    : public QrtEffectEditorAddOn<TestEffectEditor,
                                  QrtEffectCommands<QrtInsertionEditorIEditorExtensionsWithMeter,
                                                    QrtAdInsertionEditorIEditorExtensionsWithMeter,
                                                    QrtMasterEditorIEditorExtensionsWithMeter>> {
public:
    AddOnTestCompressor() : QrtEffectEditorAddOn(kAddOnTestWahId, "QRT_Comp300") {}
};

TEST(QrtEffectAddOnTest, ThirdCommandOfTheCompressorIsTheMasterPage) {
    IGenericEditorPluginInterface* addOn = makeQrtEffectAddOn<AddOnTestCompressor>();
    ASSERT_NE(addOn, nullptr);
    int result = -1;
    QWidget* page = addOn->performCommand(3, &result);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(result, 0);
    // dynamic_cast tests the page's real class, which the block number alone would not show.
    auto* master = dynamic_cast<QrtMasterEditorIEditorExtensionsWithMeter<TestEffectEditor>*>(page);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->blockKind, QrtEditorBlocks::kMasterBlock);
    auto* adInsertion = addOn->performCommand(2, nullptr);
    EXPECT_NE(dynamic_cast<QrtAdInsertionEditorIEditorExtensionsWithMeter<TestEffectEditor>*>(adInsertion),
              nullptr);
    delete adInsertion;
    delete page;
    // 0 shows that the factory handed out a single use and that neither page left one behind.
    EXPECT_EQ(addOn->Release(), 0u);
}

TEST(QrtEffectAddOnTest, UnknownInterfaceLeavesTheUseCountAlone) {
    auto* addOn = new AddOnTestWah(kAddOnTestWahId, "QRT_Wah_Touch");
    // Starts non-null so that the null check below proves the failed query cleared it.
    void* out = addOn;
    const CFUUIDBytes other{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(addOn->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(addOn->QueryInterface(kIUnknownBytes, &out), S_OK);
    // Cast first: a void pointer carries no base-class offset, so the comparison needs the exact
    // interface address.
    EXPECT_EQ(out, static_cast<IGenericEditorPluginInterface*>(addOn));
    // Creation gives one use and the known query a second, so this Release leaves 1; had the
    // unknown query counted too, it would leave 2.
    EXPECT_EQ(addOn->Release(), 1u); // back to one after the known query
    EXPECT_EQ(addOn->attachEditor(nullptr, nullptr), S_OK);
    EXPECT_EQ(addOn->optionalCall5(0), S_OK);
    EXPECT_EQ(addOn->Release(), 0u);
}

} // namespace
