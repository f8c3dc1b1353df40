// The add-on object: its one Help command, the record it hands the shell and
// the page each command makes.
#include "AboutTestSupport.h"

#include "ShellInterfaces.h"
#include "addons/about/AboutAddOn.h"
#include "addons/about/AboutPage.h"

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QString>

#include <array>
#include <cstring>
#include <memory>

extern "C" IGenericEditorPluginInterface* vorn_factory();

namespace {

// The add-on deletes itself when its count reaches zero, so the handle gives back its one
// reference and never calls delete.
struct AddOnReleaser {
    void operator()(IGenericEditorPluginInterface* addOn) const { addOn->Release(); }
};
using AddOnHandle = std::unique_ptr<IGenericEditorPluginInterface, AddOnReleaser>;

AddOnHandle makeAddOn() {
    return AddOnHandle(vorn_factory());
}

TEST(AboutAddOn, HasOneCommand) {
    AddOnHandle addOn = makeAddOn();
    // Starts at a value other than S_OK, so the later check proves that the call wrote its answer.
    int result = -1;
    EXPECT_EQ(addOn->commandCount(&result), 1);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(addOn->optionalCall5(0), S_OK);
    EXPECT_EQ(addOn->detachEditor(), S_OK);
}

TEST(AboutAddOn, HelpRecordCarriesTheClassIdAndPlace) {
    AddOnHandle addOn = makeAddOn();
    int result = -1;
    AddOnMenuEntry* entry = addOn->menuEntry(1, &result);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(result, S_OK);
    // {B7E68A91-1308-F840-A182-1B9DA8F14BD8}: numeric fields most significant byte first.
    const std::array<UINT8, 16> expected{0xB7, 0xE6, 0x8A, 0x91, 0x13, 0x08, 0xF8, 0x40,
                                         0xA1, 0x82, 0x1B, 0x9D, 0xA8, 0xF1, 0x4B, 0xD8};
    // Compares all sixteen bytes, so a first field stored least significant byte first, 91 8A E6
    // B7, would fail.
    EXPECT_EQ(std::memcmp(&entry->classId, expected.data(), 16), 0);
    ASSERT_NE(entry->title, nullptr);
    EXPECT_EQ(*entry->title, QStringLiteral("Help"));
    ASSERT_NE(entry->menuPath, nullptr);
    // The path goes through translate(), so this text holds as long as no translator is installed;
    // the title above is never translated.
    EXPECT_EQ(*entry->menuPath, QStringLiteral("&Help[/]&About"));
    EXPECT_EQ(entry->shortcut, nullptr);
    EXPECT_EQ(entry->menuOrder, 500);
    EXPECT_EQ(entry->itemOrder, 200);
    // As a new record: the shell locks the memory API around the command.
    EXPECT_EQ(entry->flags, NS_AddOnFlags_tollan::kSingleWindow);
    EXPECT_EQ(entry->reservedByte, 1);
    // The record and its strings were allocated by the add-on, so they go back through it; the
    // entry must not be read after this.
    EXPECT_EQ(addOn->freeMenuEntry(entry), S_OK);
}

TEST(AboutAddOn, OtherCommandNumbersGiveNoRecordAndNoPage) {
    AddOnHandle addOn = makeAddOn();
    // With one command the valid range is 1 to 1, so 0 and 2 are its nearest neighbours on either
    // side.
    for (int index : {0, 2, -1}) {
        SCOPED_TRACE(index);
        int result = S_OK;
        EXPECT_EQ(addOn->menuEntry(index, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
        // Set back to S_OK, or the E_FAIL left by menuEntry would hide a performCommand that wrote
        // nothing.
        result = S_OK;
        EXPECT_EQ(addOn->performCommand(index, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
    }
    EXPECT_EQ(addOn->freeMenuEntry(nullptr), E_FAIL);
}

TEST(AboutAddOn, AnswersOnlyItsTwoInterfaces) {
    AddOnHandle addOn = makeAddOn();
    void* out = nullptr;
    ASSERT_EQ(addOn->QueryInterface(kIGenericEditorPluginInterfaceBytes, &out), S_OK);
    EXPECT_EQ(out, addOn.get());
    // The factory's reference makes one and QueryInterface adds a second, so this Release answers
    // 1 and the handle still holds the object.
    EXPECT_EQ(addOn->Release(), 1u);
    ASSERT_EQ(addOn->QueryInterface(kIUnknownBytes, &out), S_OK);
    EXPECT_EQ(addOn->Release(), 1u);
    // Preset to a valid pointer, so the null below shows that a refused query clears the output.
    out = addOn.get();
    EXPECT_EQ(addOn->QueryInterface(kIPersistStreamBytes, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

// The fixture supplies the services, the window and the main widget inside it that the command
// asks for.
class AboutCommand : public about_test::HostFixture {};

TEST_F(AboutCommand, MakesANewPageBelowTheMainWidgetsParentEachTime) {
    AddOnHandle addOn = makeAddOn();
    ASSERT_EQ(addOn->attachEditor(nullptr, &services), S_OK);
    int result = -1;
    // The test owns the page, as the shell would. It is declared after the add-on and so is
    // destroyed first, and it leaves its parent window's children when it goes.
    std::unique_ptr<QWidget> page(addOn->performCommand(1, &result));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(page->parentWidget(), window.get());
    EXPECT_TRUE(page->testAttribute(Qt::WA_DeleteOnClose));
    // A null result pointer is allowed: the answer is then simply not written. The first page is
    // still alive, so the two addresses must differ.
    std::unique_ptr<QWidget> again(addOn->performCommand(1, nullptr));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again.get(), page.get());

    result = -1;
    IEditorExtensions_tollan* extensions = addOn->editorExtensionsOf(page.get(), &result);
    EXPECT_EQ(result, S_OK);
    // The page inherits from both QFrame and the extensions interface, so the interface pointer
    // need not equal the widget's address; the expected value is therefore reached by a cast
    // through the page class.
    EXPECT_EQ(extensions,
              static_cast<IEditorExtensions_tollan*>(dynamic_cast<aboutIEditorExtensions*>(page.get())));
    EXPECT_NE(extensions, nullptr);
}

TEST_F(AboutCommand, WithoutServicesOrMainWidgetThePageHasNoParent) {
    AddOnHandle addOn = makeAddOn();
    std::unique_ptr<QWidget> lone(addOn->performCommand(1, nullptr));
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->parentWidget(), nullptr);

    // The services are attached now but refuse the main widget; the command still succeeds and the
    // page just has no parent.
    services.refuse = true;
    ASSERT_EQ(addOn->attachEditor(nullptr, &services), S_OK);
    int result = -1;
    std::unique_ptr<QWidget> refused(addOn->performCommand(1, &result));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(refused->parentWidget(), nullptr);
}

TEST(AboutAddOn, EditorExtensionsOfAnythingElseIsNull) {
    AddOnHandle addOn = makeAddOn();
    int result = -1;
    EXPECT_EQ(addOn->editorExtensionsOf(nullptr, &result), nullptr);
    // S_OK means only that the question was answered; the null pointer is what says the widget has
    // no extensions.
    EXPECT_EQ(result, S_OK);
    QWidget plain;
    result = -1;
    EXPECT_EQ(addOn->editorExtensionsOf(&plain, &result), nullptr);
    EXPECT_EQ(result, S_OK);
}

} // namespace
