/*
 * Drives the add-on through the interface that vorn_factory returns: first its menu records and
 * command numbers, then the commands themselves. Commands 2 and 3 store through the attached core
 * and answer with a result alone, while 1 and 4 return a page the caller must delete or leave to
 * its parent. Tests of warnings and pages also attach services whose main widget sits inside a
 * window, because that window is the expected parent. The last test makes a page directly and
 * follows what it takes from another page on show and returns on hide.
 */
#include "ImportStoreTestSupport.h"

#include "addons/importstore/ImportDialog.h"
#include "addons/importstore/ImportStoreAddOn.h"
#include "addons/importstore/ImportStoreIEditorExtensions.h"
#include "addons/importstore/StoreDialog.h"

#include <QAction>
#include <QKeySequence>

#include <array>
#include <memory>

using namespace importstore_test;

extern "C" IGenericEditorPluginInterface* vorn_factory();

namespace {

// unique_ptr would use delete; this gives the add-on back through Release, also when a failed
// ASSERT leaves the test early.
struct AddOnDeleter {
    void operator()(IGenericEditorPluginInterface* addOn) const { addOn->Release(); }
};
using AddOnPtr = std::unique_ptr<IGenericEditorPluginInterface, AddOnDeleter>;

struct RecordRow {
    const char* menuPath;
    const char* shortcut;
    int menuOrder;
    int itemOrder;
    bool separator;
};

} // namespace

TEST(ImportStoreAddOn, TheFourRecordsCarryTheirPlacesShortcutsAndTheClassId) {
    AddOnPtr addOn(vorn_factory());
    // Rows stand in command order. Within the Edit menu the item orders rise 700, 800, 900, and
    // just the first of the three asks for a separator.
    const std::array<RecordRow, 4> rows{{{"&File[/]&Import...", "Ctrl+I", 100, 500, true},
                                         {"&Edit[/]Store Global", "", 200, 700, true},
                                         {"&Edit[/]Store Mixing", "", 200, 800, false},
                                         {"&Edit[/]&Store Voice...", "", 200, 900, false}}};
    const std::array<UINT8, 16> classId{0x8D, 0x11, 0x72, 0x33, 0x1E, 0xDF, 0xF0, 0x44,
                                        0x94, 0xAF, 0xC0, 0xDC, 0xE4, 0xC1, 0xCD, 0x2D};
    for (int command = 1; command <= 4; ++command) {
        // Commands count from 1 and rows from 0, so command 4 reads rows[3].
        const RecordRow& row = rows[size_t(command - 1)];
        // -1 differs from S_OK, so a result that was never written fails the check.
        int result = -1;
        AddOnMenuEntry* entry = addOn->menuEntry(command, &result);
        ASSERT_NE(entry, nullptr) << command;
        EXPECT_EQ(result, S_OK);
        ASSERT_NE(entry->menuPath, nullptr);
        EXPECT_EQ(*entry->menuPath, QString::fromLatin1(row.menuPath)) << command;
        ASSERT_NE(entry->shortcut, nullptr) << "every record has a shortcut, empty or not";
        EXPECT_EQ(*entry->shortcut, QKeySequence(QString::fromLatin1(row.shortcut))) << command;
        EXPECT_EQ(entry->menuOrder, row.menuOrder);
        EXPECT_EQ(entry->itemOrder, row.itemOrder);
        EXPECT_EQ((entry->flags & NS_AddOnFlags_tollan::kSeparatorBefore) != 0, row.separator) << command;
        EXPECT_TRUE(entry->title == nullptr || entry->title->isEmpty());
        // Compared as 16 raw bytes in memory order, so the table above must list them as they lie
        // in memory.
        EXPECT_EQ(std::memcmp(&entry->classId, classId.data(), 16), 0) << command;
        // The record goes back to the add-on that made it, after the last read of its fields.
        EXPECT_EQ(addOn->freeMenuEntry(entry), S_OK);
    }
    EXPECT_EQ(addOn->freeMenuEntry(nullptr), E_FAIL);
}

TEST(ImportStoreAddOn, CountIsFourAndOtherCommandNumbersGiveNoRecord) {
    AddOnPtr addOn(vorn_factory());
    int out = -1;
    // The count is the return value, while out receives a result code, 0 here. A null out is
    // accepted.
    EXPECT_EQ(addOn->commandCount(&out), 4);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(addOn->commandCount(nullptr), 4);
    // 0 and 5 lie just outside the valid range 1 to 4.
    for (int command : {0, 5, -1}) {
        int result = 0;
        EXPECT_EQ(addOn->menuEntry(command, &result), nullptr) << command;
        EXPECT_EQ(result, E_FAIL) << command;
        // Reset so that the E_FAIL left by menuEntry cannot pass for the answer of performCommand.
        result = 0;
        EXPECT_EQ(addOn->performCommand(command, &result), nullptr) << command;
        EXPECT_EQ(result, E_FAIL) << command;
    }
}

// A suite of its own is needed because GoogleTest does not allow TEST and TEST_F under one suite
// name.
class ImportStoreAddOnCore : public SharedCoreTest {};

TEST_F(ImportStoreAddOnCore, StoreCommandsNeedAnAttachedCoreAndAnswerItsResult) {
    AddOnPtr addOn(vorn_factory());
    for (int command : {2, 3}) {
        int result = 0;
        EXPECT_EQ(addOn->performCommand(command, &result), nullptr);
        EXPECT_EQ(result, E_FAIL) << "no core attached yet";
    }
    EXPECT_TRUE(core().calls().empty());
    ASSERT_EQ(addOn->attachEditor(&core(), nullptr), S_OK);
    // 0x12 is a positive code, which counts as success by its sign. It has to come back unchanged,
    // not reduced to S_OK.
    for (HRESULT answer : {S_OK, E_FAIL, HRESULT(0x12)}) {
        core().storeResult = answer;
        int result = -1;
        EXPECT_EQ(addOn->performCommand(2, &result), nullptr);
        EXPECT_EQ(result, answer);
        result = -1;
        EXPECT_EQ(addOn->performCommand(3, &result), nullptr);
        EXPECT_EQ(result, answer);
    }
    // Three answers times two commands make six calls in this order; a retry after E_FAIL would
    // add a seventh.
    EXPECT_EQ(core().calls(), (std::vector<std::string>{"storeSystem", "storeCurrentMulti", "storeSystem",
                                                        "storeCurrentMulti", "storeSystem", "storeCurrentMulti"}));
}

TEST_F(ImportStoreAddOnCore, AFailedStoreGlobalOrMixingIsSaidBesideTheMainWidget) {
    AddOnPtr addOn(vorn_factory());
    QWidget window;
    Services services;
    services.main = new QWidget(&window);
    ASSERT_EQ(addOn->attachEditor(&core(), &services), S_OK);
    // The sign of the answer decides: the negative codes E_FAIL and E_NOTIMPL bring up one
    // warning, S_OK and 0x12 none.
    const struct {
        const char* name;
        HRESULT answer;
        bool warned;
    } cases[] = {{"stored", S_OK, false}, {"failed", E_FAIL, true}, {"not offered", E_NOTIMPL, true},
                 {"a positive answer", HRESULT(0x12), false}};
    for (int command : {2, 3}) {
        for (const auto& c : cases) {
            core().storeResult = c.answer;
            int result = -1;
            EXPECT_EQ(addOn->performCommand(command, &result), nullptr);
            EXPECT_EQ(result, c.answer) << c.name;
            const QList<QMessageBox*> boxes = warnings();
            ASSERT_EQ(boxes.size(), c.warned ? 1 : 0) << command << " " << c.name;
            if (c.warned) {
                EXPECT_EQ(boxes[0]->parentWidget(), &window) << c.name;
                // The second placeholder is the core's own text for the code, so the expected
                // wording follows the core.
                EXPECT_EQ(boxes[0]->text(), QStringLiteral("%1 failed: the editor could not carry it out (%2). Try again.")
                                                .arg(command == 2 ? QStringLiteral("Store Global")
                                                                  : QStringLiteral("Store Mixing"),
                                                     errorText(c.answer)))
                    << c.name;
            }
            // warnings() gathers every visible box, so one left open would be counted in the next
            // case.
            closeWarnings();
        }
    }
}

TEST_F(ImportStoreAddOnCore, PagesAreMadeBesideTheMainWidgetAndGiveTheirExtensions) {
    AddOnPtr addOn(vorn_factory());
    QWidget window;
    Services services;
    services.main = new QWidget(&window);
    ASSERT_EQ(addOn->attachEditor(&core(), &services), S_OK);
    for (int command : {1, 4}) {
        int result = -1;
        QWidget* page = addOn->performCommand(command, &result);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(page->parentWidget(), &window);
        int out = -1;
        IEditorExtensions_tollan* extensions = addOn->editorExtensionsOf(page, &out);
        EXPECT_NE(extensions, nullptr);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(extensions->extensionCall(0), E_NOTIMPL);
        // A non-null marker that is never dereferenced. Finding null afterwards proves that
        // pageStatus clears the pointer even though it returns E_FAIL.
        IGenericEditorPluginInterface* owner = reinterpret_cast<IGenericEditorPluginInterface*>(0x1);
        EXPECT_EQ(extensions->pageStatus(&owner), E_FAIL);
        EXPECT_EQ(owner, nullptr);
        delete page;
    }
    EXPECT_EQ(addOn->editorExtensionsOf(nullptr, nullptr), nullptr);
}

TEST_F(ImportStoreAddOnCore, AShownPageBlocksTheOtherPagesOnceAndGivesBackOnlyWhatItTook) {
    QWidget window;
    window.resize(1100, 720);
    Services services;
    services.main = new QWidget(&window);
    auto* other = new OtherPage(services.main);
    auto* enabled = new QAction(QStringLiteral("on"), other);
    auto* disabled = new QAction(QStringLiteral("off"), other);
    // Disabled before the page is shown, so of the two actions only one is left to take, and this
    // one must not be enabled on hide.
    disabled->setEnabled(false);
    other->addAction(enabled);
    other->addAction(disabled);
    window.show();

    auto* page = new ImportStoreIEditorExtensions<StoreVoice>(&window, &services);
    // QPointer turns null when the page is destroyed, so the end of the test can check for
    // deletion without touching freed memory.
    QPointer<QWidget> guard(page);
    // The menu bar lock checked below belongs to this core, so it is attached before the first
    // show.
    page->attachMemAPI(&core());
    page->show();
    // No deferred deletion is run between this hide and the next show, so the page object still
    // exists and can be shown again.
    page->hide();
    // Hidden: closed and given back.
    page->show();
    EXPECT_FALSE(enabled->isEnabled());
    EXPECT_EQ(page->disabledActionCount(), 1);
    page->show();
    EXPECT_EQ(page->disabledActionCount(), 1) << "a second show takes nothing more";
    EXPECT_TRUE(core().MAPI_isLockMenuBar());
    // Handed straight to the filter; in Qt a true return means the event stops there.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(page->eventFilter(other, &key)) << "keys do not reach the other pages";
    page->hide();
    EXPECT_TRUE(enabled->isEnabled());
    EXPECT_FALSE(disabled->isEnabled()) << "an action disabled before stays disabled";
    EXPECT_FALSE(core().MAPI_isLockMenuBar());
    // No event loop runs in the test, so the page's pending deletion has to be carried out by hand
    // before guard is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "a hidden page closes itself";
}
