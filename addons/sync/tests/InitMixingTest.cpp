// The initialise-mixing page on the real editor core: its form, the template
// list, what Start hands the core, the preselection of an edited part and the
// settings the add-on keeps between openings.
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "SyncCoreFixture.h"

#include "addons/sync/InitMixing.h"
#include "addons/sync/SyncEditorState.h"
#include "addons/sync/SyncInitAddOn.h"
#include "addons/sync/SyncInitIEditorExtensions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>
#include <QSet>

namespace {

namespace es = NS_SyncEditorState_tollan;
using MixingPage = SyncInitIEditorExtensions<InitMixing>;

// Compares the whole key sequence of the actions added to the page itself and hands back the first
// match, or null when none fits. Tests that trigger the result directly depend on the key being
// registered.
QAction* shortcutAction(QWidget* page, const char* key) {
    for (QAction* action : page->actions())
        if (action->shortcut() == QKeySequence(QString::fromLatin1(key))) return action;
    return nullptr;
}

// Each test opens a page on the shared core, sets its widgets from code and then reads what the
// core recorded. The pages of the add-on test are not held in the page member, so that test
// deletes them itself.
class InitMixingTest : public sync_test::SharedCoreTest {
protected:
    // The page goes first because it was given the address of the core that the base class looks
    // after. If the page has already been destroyed the pointer reads null, and deleting null does
    // nothing.
    void TearDown() override {
        delete page.data();
        SharedCoreTest::TearDown();
    }
    // Overwrites the stored pointer without deleting an earlier page, so a test that opens several
    // must delete each one before the next call.
    MixingPage* open() {
        page = new MixingPage(nullptr, nullptr);
        page->attachMemAPI(&core());
        return page;
    }
    // Keeps the recorded order and drops every other call. Searching backwards from position 0 can
    // only match at the very start, so this is a prefix test.
    std::vector<std::string> mixCalls() {
        std::vector<std::string> out;
        for (const std::string& call : core().calls())
            if (call.rfind("mixInit", 0) == 0) out.push_back(call);
        return out;
    }
    // The index counts from zero: 2 selects part 3. Clearing comes first so that nothing else
    // stays on, and buttonChanged() is called by hand because the switches were set from code.
    // Clearing also switches master off, so set master after this call.
    void onlyPart(int index) {
        page->clearClicked();
        page->btnsPart->setOn(true, index);
        page->buttonChanged();
    }
    // A guarded pointer, because the dialog may delete itself on closing; it then turns null
    // instead of dangling.
    QPointer<MixingPage> page;
};

TEST_F(InitMixingTest, FormNamesAreUniqueAndPlacedAsDescribed) {
    MixingPage* dialog = open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("initMixing"));
    // An empty report is the passing result; comparing the text rather than a flag puts the report
    // into the failure message.
    EXPECT_EQ(caption_state::report(*dialog, "initMixing"), "");
    EXPECT_EQ(caption_state::reportUnreadable(*dialog, "initMixing"), "");
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    const std::pair<QWidget*, QRect> rows[] = {
        {dialog->initMixingBackground, QRect(0, 0, 1014, 655)}, {dialog->closeButton, QRect(77, 60, 21, 21)},
        {dialog->lstTemplate, QRect(390, 243, 124, 17)},        {dialog->outputTemplate, QRect(546, 243, 54, 17)},
        {dialog->btnsPart, QRect(278, 302, 457, 22)},           {dialog->btnClear, QRect(330, 179, 41, 17)},
        {dialog->btnAll, QRect(281, 179, 41, 17)},              {dialog->btnMaster, QRect(281, 244, 15, 15)},
        {dialog->btnVNET, QRect(281, 366, 15, 15)},             
        {dialog->btnStart, QRect(451, 449, 41, 17)},
    };
    for (const auto& [widget, geometry] : rows) {
        SCOPED_TRACE(qPrintable(widget->objectName()));
        EXPECT_EQ(widget->geometry(), geometry);
    }
    // The frame reaches two pixels beyond Start on each side: 451 - 2 = 449 across, 449 - 2 = 447
    // down, and 41 + 4 by 17 + 4 in size.
    EXPECT_EQ(dialog->frameEnter->geometry(), QRect(449, 447, 45, 21));
    EXPECT_EQ(dialog->btnsPart->buttonCount(), 16);
    // Sixteen buttons in a row, 29 pixels apart.
    EXPECT_EQ(dialog->btnsPart->buttonRects().at(15), QRect(3 + 15 * 29, 3, 14, 14));
    EXPECT_TRUE(dialog->btnMaster->isCheckable());
    EXPECT_EQ(dialog->btnMaster->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(dialog->outputTemplate->labels(), QStringLiteral("L&R;vNET"));
    // Qt treats Return on the main keyboard and Enter on the keypad as different keys, so each
    // needs its own action.
    for (const char* key : {"Escape", "Return", "Enter"}) EXPECT_NE(shortcutAction(dialog, key), nullptr) << key;
    QSet<QString> names;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        // Widgets without a name and the ones Qt names for its own use are left out; the search is
        // recursive, so the names must be unique across nested parents too.
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))) continue;
        EXPECT_FALSE(names.contains(child->objectName())) << qPrintable(child->objectName());
        names.insert(child->objectName());
    }
}

TEST_F(InitMixingTest, TemplatesFollowNormalAndGmInAscendingIdOrder) {
    core().fakeTemplates = true;
    // The ids are given out of order on purpose, so that a list merely copied from the core would
    // fail.
    core().templates = {{40, QStringLiteral("Band")}, {7, QStringLiteral("Piano")}, {12, QStringLiteral("Strings")}};
    MixingPage* dialog = open();
    EXPECT_EQ(dialog->lstTemplate->labels(), QStringLiteral("Normal;GM;Piano;Strings;Band"));
    // Positions 0 and 1 belong to Normal and GM and have no entry, so the lowest id, 7, sits at
    // position 2, then 12 at 3 and 40 at 4.
    const QMap<int, unsigned> expected{{2, 7u}, {3, 12u}, {4, 40u}};
    EXPECT_EQ(dialog->templateMap(), expected);
}

TEST_F(InitMixingTest, GmWithOnlyThePartThreeInitialisesOnlyThatPart) {
    MixingPage* dialog = open();
    dialog->lstTemplate->setValue(1);
    onlyPart(2);
    dialog->btnMaster->setChecked(true);
    dialog->accept();
    // allParts, GM, master; parts; audio inputs; output to network, template, id.
    EXPECT_EQ(mixCalls(), std::vector<std::string>{"mixInit 011 0010000000000000 00 00 0"});
}

TEST_F(InitMixingTest, StartArgumentsFollowEveryChoice) {
    struct Case {
        const char* name;
        // 0 is Normal, 1 is GM, and the core's own templates start at 2.
        int templatePosition;
        // Position in the output list: 0 is L&R, 1 is vNET.
        int output;
        bool master;
        bool network;
        int onlyPart; // -1 for all parts off
        const char* call;
    };
    // In the last row position 3 is the second core template, id 12, since id 7 takes position 2.
    // Its part digits are all ones although the selection was cleared: a core template ignores the
    // part buttons.
    const Case cases[] = {
        {"normal master only", 0, 0, true, false, -1, "mixInit 001 0000000000000000 00 00 0"},
        {"normal network to vNET", 0, 1, false, true, -1, "mixInit 000 0000000000000000 01 10 0"},
        {"normal part 16", 0, 0, false, false, 15, "mixInit 000 0000000000000001 00 00 0"},
        {"core template", 3, 0, false, false, -1, "mixInit 000 1111111111111111 01 01 12"},
    };
    core().fakeTemplates = true;
    core().templates = {{7, QStringLiteral("Piano")}, {12, QStringLiteral("Strings")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The core is shared by all rows, so old calls must go or the comparison with a single
        // call would fail from the second row on.
        core().clearCalls();
        MixingPage* dialog = open();
        dialog->clearClicked();
        dialog->lstTemplate->setValue(c.templatePosition);
        dialog->outputTemplate->setValue(c.output);
        dialog->btnMaster->setChecked(c.master);
        dialog->btnVNET->setChecked(c.network);
        if (c.onlyPart >= 0) dialog->btnsPart->setOn(true, c.onlyPart);
        dialog->buttonChanged();
        dialog->accept();
        EXPECT_EQ(mixCalls(), std::vector<std::string>{c.call});
        // Destroys the page now rather than waiting for a deferred delete, as the next open()
        // replaces the pointer.
        delete page.data();
    }
}

TEST_F(InitMixingTest, CoreTemplateHidesTheSelectionButtons) {
    core().fakeTemplates = true;
    core().templates = {{7, QStringLiteral("Piano")}};
    MixingPage* dialog = open();
    dialog->clearClicked();
    dialog->buttonChanged();
    EXPECT_TRUE(dialog->btnStart->isHidden());
    // A core template needs no selection, so Start appears although everything was cleared before.
    dialog->lstTemplate->setValue(2);
    // The casts give the list one common element type; the widgets are of different classes and
    // the loop could not deduce it otherwise.
    for (QWidget* widget : {static_cast<QWidget*>(dialog->btnClear), static_cast<QWidget*>(dialog->btnAll),
                            static_cast<QWidget*>(dialog->btnsPart), static_cast<QWidget*>(dialog->btnMaster),
                            static_cast<QWidget*>(dialog->btnVNET)})
        EXPECT_TRUE(widget->isHidden()) << qPrintable(widget->objectName());
    EXPECT_FALSE(dialog->btnStart->isHidden());
    // Back on GM the selection counts again, and as it is still empty Start disappears.
    dialog->lstTemplate->setValue(1);
    EXPECT_FALSE(dialog->btnsPart->isHidden());
    EXPECT_TRUE(dialog->btnStart->isHidden());
}

TEST_F(InitMixingTest, EnterWithNothingSelectedDoesNothing) {
    MixingPage* dialog = open();
    dialog->clearClicked();
    dialog->buttonChanged();
    ASSERT_TRUE(dialog->btnStart->isHidden());
    shortcutAction(dialog, "Enter")->trigger();
    shortcutAction(dialog, "Return")->trigger();
    EXPECT_TRUE(mixCalls().empty());
    // A close would only have scheduled the deletion. Running the deferred deletes here makes the
    // pointer turn null if that happened, so the next check can notice it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page) << "the dialog closed";
}

TEST_F(InitMixingTest, NetworkTabChecksTheNetworkPart) {
    core().fakeParams[{es::kBlock, es::kSelectTab, 0}] = 1;
    // Built without open() because the network button has to be off before the core is attached;
    // only then does its checked state prove that attaching set it.
    auto* dialog = new MixingPage(nullptr, nullptr);
    page = dialog;
    dialog->btnVNET->setChecked(false);
    dialog->attachMemAPI(&core());
    EXPECT_TRUE(dialog->btnVNET->isChecked());
    EXPECT_FALSE(dialog->preselected());
}

TEST_F(InitMixingTest, AddOnKeepsTheSettingsAndAnEditedPartPreselectsOnlyItself) {
    auto* addOn = new SyncInitAddOn(nullptr, kIUnknownBytes, false);
    addOn->attachEditor(&core(), nullptr);
    // No part of a multi edited, the part tab shown.
    const auto editingNothing = [] {
        // Replaces the whole map, so the part number set by a later stage is gone as well when
        // this runs again.
        core().fakeParams = {{{es::kBlock, es::kSelectTab, 0}, 0}, {{es::kBlock, es::kSelectPartBar, 0}, 0}};
    };
    editingNothing();
    auto openCommand = [&] {
        // Starts at -1 so that a command which never writes its result cannot pass as 0.
        int result = -1;
        auto* dialog = dynamic_cast<MixingPage*>(addOn->performCommand(SyncInitAddOn::kInitMixingCommand, &result));
        EXPECT_EQ(result, 0);
        dialog->attachMemAPI(&core());
        return dialog;
    };
    MixingPage* first = openCommand();
    first->clearClicked();
    first->btnsPart->setOn(true, 5);
    first->outputTemplate->setValue(1);
    first->buttonChanged();
    // Destroying the page is the point by which its settings have reached the add-on; the next
    // line reads them there.
    delete first;
    ASSERT_TRUE(addOn->rememberedStates().mixingKept);

    // Reopened: the same choices.
    MixingPage* second = openCommand();
    EXPECT_EQ(second->outputTemplate->value(), 1);
    EXPECT_FALSE(second->btnMaster->isChecked());
    QList<bool> sixth(16, false);
    sixth[5] = true;
    EXPECT_EQ(second->btnsPart->onOffStates(), sixth);
    delete second;

    // While part 10 of a multi is edited only it is shown; untouched, the
    // remembered selection stays.
    core().fakeParams[{es::kBlock, es::kSelectPartBar, 0}] = 1;
    // The part number counts from zero, so 9 is part 10 and lights the button at index 9.
    core().fakeParams[{es::kBlock, es::kSelectPart, 0}] = 9;
    MixingPage* third = openCommand();
    QList<bool> tenth(16, false);
    tenth[9] = true;
    EXPECT_EQ(third->btnsPart->onOffStates(), tenth);
    EXPECT_TRUE(third->preselected());
    delete third;
    // The preselection was only shown: part 6, chosen in the first page, is still remembered and
    // part 10 is not.
    EXPECT_EQ(addOn->rememberedStates().mixing.parts[5], true);
    EXPECT_EQ(addOn->rememberedStates().mixing.parts[9], false);

    // A new attach forgets everything: the defaults come back.
    editingNothing();
    addOn->attachEditor(&core(), nullptr);
    MixingPage* fourth = openCommand();
    EXPECT_EQ(fourth->outputTemplate->value(), 0);
    EXPECT_TRUE(fourth->btnMaster->isChecked());
    EXPECT_EQ(fourth->btnsPart->onOffStates(), QList<bool>(16, true));
    delete fourth;
    // Comes after the last page is gone, and ends the test's hold on the add-on through its
    // reference count rather than by delete.
    addOn->Release();
}

} // namespace
