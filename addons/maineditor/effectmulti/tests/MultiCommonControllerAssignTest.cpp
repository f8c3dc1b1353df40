// The controller assignment page on the real editor core and window: the
// 101-name table, the labels each list gets from it, what the three widgets of
// a row show for a control number, typing a number, and, shown through the
// window, a choice in a list written and sent to the instrument.
#include "MultiCommonPageTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/effectmulti/MultiCommonControllerAssign.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "framework/utilities/EditBoxes.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>

#include <cstring>
#include <string>
#include <vector>

using namespace multicommon_test;

namespace {

// Each test gets a fresh page, but the editor core and the window behind shared() outlive it.
// Parameter values live in that core, so a value one test writes would still be there for the next
// one unless TearDown puts it back.
class MultiCommonControllerAssignTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    void SetUp() override { page = makeMultiCommonPage<MultiCommonControllerAssign>(); }
    void TearDown() override {
        // The defaults go back while the page still exists, because each list's own block,
        // parameter and channel say where its default belongs. After the reset there would be no
        // lists left to ask.
        for (CVPopup_tollan* list : page->assignmentLists())
            writeBound(list, defaultOf(list));
        page.reset();
        settle();
    }
    // The default comes from the core for the parameter the widget is bound to, so no default
    // number is fixed in these tests.
    static int defaultOf(const TMemProxy_tollan* proxy) {
        return shared().editor->core->MAPI_getIndParamDefault(proxy->block, proxy->parameter, proxy->channel, false,
                                                            nullptr);
    }
    // Reads the parameter from the core and not from the widget, so a check on it proves that a
    // change really reached the model.
    static int read(const TMemProxy_tollan* proxy) {
        return shared().editor->read(proxy->block, proxy->parameter, proxy->channel);
    }

    std::unique_ptr<MultiCommonControllerAssign> page;
};

// The entry box is found by its object name. The result is null when the widget has no such child,
// so callers check it before use.
QLineEdit* controllerEntryBox(QWidget& widget) {
    return widget.findChild<QLineEdit*>(QString::fromLatin1(NS_Utilities_tollan::kDynamicEditControlName));
}

// The event is delivered directly and not queued, so the caller can look at the editing state as
// soon as this returns.
void controllerDoubleClick(QWidget* widget) {
    const QPointF at(5, 5);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// The entries stand for the numbers 0 to 100. With 62 of them reading "---", 101 - 62 = 39 carry a
// name, "off" included.
TEST(MultiCommonControllerNames, OneHundredAndOneEntriesThirtyNineNamed) {
    const auto& names = MultiCommonControllerAssign::controllerNames;
    ASSERT_EQ(names.size(), 101u);
    int unnamed = 0;
    for (const char* name : names) {
        // The null check has to stop the test, since strcmp on the next line reads through the
        // pointer.
        ASSERT_NE(name, nullptr);
        unnamed += std::strcmp(name, "---") == 0 ? 1 : 0;
    }
    EXPECT_EQ(unnamed, 62);
    struct Entry {
        int index;
        const char* name;
    };
    // The samples mix named entries with gaps such as 3, 63 and 90. Entry 95 is the last one the
    // page's 96-label lists reach, so 96, 97 and 100 can be checked only in the table itself.
    for (const Entry& e : {Entry{0, "off"}, Entry{1, "Modulation Wheel"}, Entry{3, "---"}, Entry{4, "Foot Controller"},
                           Entry{7, "Channel Volume"}, Entry{11, "Expression Controller"}, Entry{32, "Bank Select LSB"},
                           Entry{38, "Data Entry LSB"}, Entry{63, "---"}, Entry{64, "Sustain Pedal"},
                           Entry{84, "Portamento Control"}, Entry{90, "---"}, Entry{95, "Effects 5 Depth"},
                           Entry{96, "ARP Switch"}, Entry{97, "Play/Stop"}, Entry{100, "Octave Reset"}})
        EXPECT_STREQ(names[std::size_t(e.index)], e.name) << e.index;
}

TEST(MultiCommonControllerNames, ListsGetTheNamesFromZeroForRangesUpToTheTable) {
    startShared();
    struct Case {
        int minimum;
        int maximum;
        int labels;
    };
    // A range gets maximum - minimum + 1 labels if the table has that many: 5 to 10 gives 6, 0 to
    // 100 gives 101, while 0 to 101 would need 102 and gets none. The last case spans 4294967295
    // values, more than an int can hold, and must also end with no labels.
    for (const Case& c : {Case{0, 0, 1}, Case{5, 10, 6}, Case{0, 100, 101}, Case{0, 101, 0}, Case{0, 200, 0},
                          Case{-2147483647, 2147483647, 0}}) {
        SCOPED_TRACE(c.maximum);
        CVPopup_tollan list(nullptr);
        list.setRange(c.minimum, c.maximum);
        MultiCommonControllerAssign::setControllerLabels(&list);
        ASSERT_EQ(list.labelList().size(), c.labels);
        // Labels are taken from the start of the table whatever the minimum is: the range 5 to 10
        // starts with "off" and ends with entry 5, not with entry 10.
        if (c.labels > 0) {
            EXPECT_EQ(list.labelList().first(), QStringLiteral("off"));
            EXPECT_EQ(list.labelList().last(),
                      QString::fromLatin1(MultiCommonControllerAssign::controllerNames[std::size_t(c.labels - 1)]));
        }
    }
    // A null list must be accepted; the check is simply that the call returns.
    MultiCommonControllerAssign::setControllerLabels(nullptr);
}

TEST_F(MultiCommonControllerAssignTest, EachAssignmentListNamesItsNinetySixNumbers) {
    for (CVPopup_tollan* list : page->assignmentLists()) {
        SCOPED_TRACE(list->objectName().toStdString());
        EXPECT_EQ(list->minimum(), 0);
        // The range 0 to 95 makes 96 labels, so the last is table entry 95 and the entries from 96
        // to 100 are not offered here.
        ASSERT_EQ(list->labelList().size(), 96);
        EXPECT_EQ(list->labelList().first(), QStringLiteral("off"));
        EXPECT_EQ(list->labelList().last(), QStringLiteral("Effects 5 Depth"));
    }
    // This list holds a mode from a range ending at 1, not a controller number, so the controller
    // names must stay out of it.
    EXPECT_TRUE(page->selectArpMode->labelList().isEmpty());
    EXPECT_EQ(page->selectArpMode->maximum(), 1);

    // Attaching the same memory a second time must not add to the labels or change them: 96 stay
    // 96, and the mode list stays empty.
    const QString before = page->selectBC->labels();
    page->setMemAPI(shared().editor->core);
    settle();
    for (CVPopup_tollan* list : page->assignmentLists())
        EXPECT_EQ(list->labelList().size(), 96);
    EXPECT_EQ(page->selectBC->labels(), before);
    EXPECT_TRUE(page->selectArpMode->labelList().isEmpty());
}

TEST_F(MultiCommonControllerAssignTest, ARowShowsItsNumberAsNameAndDigits) {
    struct Case {
        int value;
        const char* name;
    };
    // Number 90 lies within the list's range but has no name, so the list shows "---" and only the
    // digits beside it tell which number is set.
    for (const Case& c : {Case{0, "off"}, Case{64, "Sustain Pedal"}, Case{90, "---"}, Case{7, "Channel Volume"}}) {
        SCOPED_TRACE(c.value);
        writeBound(page->selectFS, c.value);
        EXPECT_EQ(page->selectFS->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(page->textFS->value(), c.value);
        // What is offered for editing is the controller number itself, with no scaling: 64 is
        // edited as 64.0.
        EXPECT_EQ(page->textFS->editValue(c.value), double(c.value));
        // The number shows the model's text for the value: digits, "off" for 0.
        if (c.value != 0) {
            EXPECT_EQ(page->textFS->displayText(), QString::number(c.value));
        }
        EXPECT_EQ(page->dialFS->value(), c.value);
    }
}

TEST_F(MultiCommonControllerAssignTest, TypingANumberWritesItAndTheListNamesIt) {
    // A double click opens the entry box inside the number widget. The text is set in that box,
    // and nothing is written until the editing is accepted.
    controllerDoubleClick(page->textRB);
    ASSERT_TRUE(page->textRB->isEditing());
    QLineEdit* box = controllerEntryBox(*page->textRB);
    ASSERT_NE(box, nullptr);
    box->setText(QStringLiteral("11"));
    page->textRB->acceptEditing();
    settle();
    // Only the number widget was touched, so the list and the dial showing 11 means that the value
    // came back to them through their shared parameter.
    EXPECT_EQ(read(page->textRB), 11);
    EXPECT_EQ(page->selectRB->value(), 11);
    EXPECT_EQ(page->selectRB->text(), QStringLiteral("Expression Controller"));
    EXPECT_EQ(page->dialRB->value(), 11);
}

// This test works on the window's own page and not on the fixture's. Both are bound to the same
// core, so the fixture's TearDown also resets what is written here.
TEST_F(MultiCommonControllerAssignTest, ChoosingANameThroughTheWindowWritesAndSendsIt) {
    using Bytes = std::vector<UINT8>;
    Window& window = *shared().window;
    maineditor_test::EditorCore& editor = *shared().editor;
    TreeAndInfo* tree = Access::treeAndInfo(window);
    tree->setMultiCommon();
    ASSERT_TRUE(tree->choosePage(QStringLiteral("Controller Assign")));
    auto* shown = qobject_cast<MultiCommonControllerAssign*>(Access::currentPage(window).data());
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->selectFC2->labelList().size(), 96);

    // Starting from 11 makes the later choice of 4 a real change.
    writeBound(shown->selectFC2, 11);
    std::vector<int> before;
    for (CVPopup_tollan* list : shown->assignmentLists())
        before.push_back(read(list));
    // Index 6 is taken as the place of selectFC2 among the lists. This stops the test if another
    // value stands there, because before[6] is written back to selectFC2 at the end.
    ASSERT_EQ(before[6], 11);

    ASSERT_EQ(editor.write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    // The port is cleared only after the state change has settled, so messages caused by that
    // change are not mistaken for the result of the choice.
    editor.editorPort.clear();
    shown->selectFC2->popupSelected(4);
    settle();
    EXPECT_EQ(read(shown->selectFC2), 4);
    EXPECT_EQ(shown->selectFC2->text(), QStringLiteral("Foot Controller"));
    EXPECT_EQ(shown->dialFC2->value(), 4);
    EXPECT_EQ(shown->textFC2->displayText(), QStringLiteral("4"));
    const auto lists = shown->assignmentLists();
    // A choice in one list may write only its own parameter, so every other row must still hold
    // the value recorded before it.
    for (std::size_t i = 0; i < lists.size(); ++i)
        if (lists[i] != shown->selectFC2) {
            EXPECT_EQ(read(lists[i]), before[i]) << lists[i]->objectName().toStdString();
        }

    // F0 and F7 enclose a system exclusive message, and the byte just before F7 is the chosen
    // number, 4.
    const Bytes expected = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x30, 0x04, 0xF7};
    EXPECT_TRUE(eventsUntil([&] { return sentToInstrument(editor, expected); })) << sentMessages(editor);

    // The core and the window are shared, so the online state goes back to 0 and the window leaves
    // this page before the test ends.
    ASSERT_EQ(editor.write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
    writeBound(shown->selectFC2, before[6]);
    window.edit(nullptr);
    settle();
}

// The page shows its table's picture, whose captions name what it shows, readable.
TEST_F(MultiCommonControllerAssignTest, ItsPictureCarriesTheCaptionsOfWhatItShows) {
    // Each report is a text that is empty when there is nothing to complain of; otherwise the
    // failed comparison prints its words.
    EXPECT_EQ(caption_state::report(*page, "MultiCommonControllerAssign"), "");
    EXPECT_EQ(caption_state::reportUnreadable(*page, "MultiCommonControllerAssign"), "");
}
