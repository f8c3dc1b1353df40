// The multi name page on the real editor core: the typed name reaches the
// multi without the spaces around it, however the edit ends, as one undo step,
// and the field takes twenty characters.
#include "MultiCommonPageTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/effectmulti/MultiCommonMultiName.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "framework/utilities/tests/ContrastRatio.h"
#include "widgets/LabelDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QTimerEvent>

using namespace multicommon_test;

namespace {

class MultiCommonMultiNameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    void SetUp() override {
        page = makeMultiCommonPage<MultiCommonMultiName>();
        field = page->multiNameEdit;
        ASSERT_EQ(core()->MAPI_getStringParam(field->block, field->parameter, field->channel, before), S_OK);
    }
    void TearDown() override {
        core()->MAPI_setStringParam(field->block, field->parameter, field->channel, before);
        core()->MAPI_flushUndoBuffers();
        page.reset();
        settle();
    }
    static VornIMemAPI_tollan* core() { return shared().editor->core; }
    QString stored() const {
        QString text;
        core()->MAPI_getStringParam(field->block, field->parameter, field->channel, text);
        return text;
    }
    void setStored(const QString& text) {
        ASSERT_EQ(core()->MAPI_setStringParam(field->block, field->parameter, field->channel, text), S_OK);
        settle();
    }
    // Types as the user does, into an emptied field.
    void type(const QString& text) {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(field, &in);
        ASSERT_TRUE(field->isEditing());
        field->QLineEdit::setText(QString());
        for (const QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &key);
        }
    }
    // ... and ends with Return or Enter (the key pad's).
    void typeAndReturn(const QString& text, int endKey = Qt::Key_Return) {
        type(text);
        if (::testing::Test::HasFatalFailure()) return;
        QKeyEvent enter(QEvent::KeyPress, endKey, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(field, &enter);
        settle();
    }
    // ... and ends by clicking elsewhere: the focus goes for good.
    void typeAndLeave(const QString& text) {
        type(text);
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(field, &out);
        settle();
    }

    // The page as the window's tree shows it: the field becomes its name
    // field, holding "Layered". Null when the tree shows no such page.
    TreeAndInfo* showThroughTree() {
        Window& window = *shared().window;
        Access::editScreen(window) = true;
        TreeAndInfo* tree = Access::treeAndInfo(window);
        if (!tree) return nullptr;
        tree->setMultiCommon();
        if (!tree->choosePage(QStringLiteral("Multi Name"))) return nullptr;
        settle();
        auto* shown = qobject_cast<MultiCommonMultiName*>(Access::currentPage(window).data());
        if (!shown) return nullptr;
        field = shown->multiNameEdit;
        setStored(QStringLiteral("Layered"));
        return tree;
    }
    // Back to the test's own page and the part tree.
    void leaveTree(TreeAndInfo& tree) {
        field = page->multiNameEdit;
        shared().window->edit(nullptr);
        tree.setPart(0);
        settle();
    }

    std::unique_ptr<MultiCommonMultiName> page;
    CNameEditor_tollan* field = nullptr;
    QString before;
};

} // namespace

// The multi's name reads in its field: 4.5:1 and letters 7 pixels high.
TEST_F(MultiCommonMultiNameTest, TheNameReadsInItsField) {
    setStored(QStringLiteral("Initialized Multi"));
    page->show();
    const QImage drawn = field->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const tollan_test::DrawnText read = tollan_test::textIn(drawn, drawn.rect());
    EXPECT_GE(read.contrast, 4.5);
    EXPECT_GE(read.ink.height(), 7);
}

TEST_F(MultiCommonMultiNameTest, TheFieldIsBoundToTheMultisName) {
    EXPECT_EQ(field->namedAddress(), QStringLiteral("00kMultiCommonName/kName"));
    ASSERT_EQ(core()->MAPI_setStringParam(field->block, field->parameter, field->channel, QStringLiteral("Layered")),
              S_OK);
    settle();
    EXPECT_EQ(field->text(), QStringLiteral("Layered"));
}

TEST_F(MultiCommonMultiNameTest, ATypedNameIsStoredAndShownWithoutTheSpacesAroundIt) {
    struct Case {
        const char* label;
        const char* typed;
        int end; // 0 = the focus leaves
        const char* expected;
    };
    const Case cases[] = {
        {"Return, both ends", "  Night Pad  ", Qt::Key_Return, "Night Pad"},
        {"Enter, leading tab", "\tNight Pad", Qt::Key_Enter, "Night Pad"},
        {"focus leaves, trailing", "Night Pad   ", 0, "Night Pad"},
        {"inner spaces kept", " Night  Pad ", Qt::Key_Return, "Night  Pad"},
        {"only spaces", "    ", Qt::Key_Return, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        setStored(QStringLiteral("Layered"));
        if (c.end == 0)
            typeAndLeave(QString::fromLatin1(c.typed));
        else
            typeAndReturn(QString::fromLatin1(c.typed), c.end);
        EXPECT_FALSE(field->isEditing());
        EXPECT_EQ(stored(), QString::fromLatin1(c.expected));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.expected));
        // What the instrument sends back shows the same.
        field->process(nullptr, 0, 0);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.expected));
    }
}

TEST_F(MultiCommonMultiNameTest, ATrimmedNameIsOneUndoStep) {
    setStored(QStringLiteral("Layered"));
    core()->MAPI_flushUndoBuffers();
    const int undoBefore = core()->undoStackSize();
    typeAndReturn(QStringLiteral("  Night Pad  "));
    ASSERT_EQ(stored(), QStringLiteral("Night Pad"));
    EXPECT_EQ(core()->undoStackSize(), undoBefore + 1);
    ASSERT_EQ(core()->MAPI_performUndoRedo(true), S_OK);
    settle();
    EXPECT_EQ(stored(), QStringLiteral("Layered"));
    EXPECT_EQ(field->text(), QStringLiteral("Layered"));
}

TEST_F(MultiCommonMultiNameTest, AFieldLeftAsShownKeepsTheStoredName) {
    // A name from the instrument with spaces around it is shown trimmed; looking
    // at it and leaving writes nothing, so it keeps its spaces and no undo step.
    setStored(QStringLiteral("  Pad  "));
    ASSERT_EQ(field->text(), QStringLiteral("Pad"));
    core()->MAPI_flushUndoBuffers();
    const int undoBefore = core()->undoStackSize();
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(field, &in);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field, &enter);
    settle();
    EXPECT_EQ(stored(), QStringLiteral("  Pad  "));
    EXPECT_EQ(core()->undoStackSize(), undoBefore);
}

TEST_F(MultiCommonMultiNameTest, EscapeBringsTheStoredNameBackUntrimmedByThePage) {
    setStored(QStringLiteral("Layered"));
    type(QStringLiteral("  Night Pad  "));
    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &escape);
    settle();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(stored(), QStringLiteral("Layered"));
    EXPECT_EQ(field->text(), QStringLiteral("Layered"));
}

TEST_F(MultiCommonMultiNameTest, TheTwentyFirstCharacterIsRefused) {
    EXPECT_EQ(field->maxLength(), 20);
    typeAndReturn(QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"));
    EXPECT_EQ(stored(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(field->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    // Twenty characters with a space at the end: the space counts while typing
    // and goes before the name is written.
    typeAndReturn(QStringLiteral("ABCDEFGHIJKLMNOPQRS U"));
    EXPECT_EQ(stored(), QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
}

TEST_F(MultiCommonMultiNameTest, ThePageTheTreeShowsTrimsToo) {
    // The tree binds the page and puts the window's filters on and off its
    // widgets: the trimming must outlast that.
    TreeAndInfo* tree = showThroughTree();
    ASSERT_NE(tree, nullptr);
    typeAndReturn(QStringLiteral("  Night Pad  "));
    EXPECT_EQ(stored(), QStringLiteral("Night Pad"));
    EXPECT_EQ(field->text(), QStringLiteral("Night Pad"));
    leaveTree(*tree);
}

// With the pointer on the field, the information panel shows the name Return
// has just written, and a name typed with letters the instrument cannot show
// is written, shown and described in the letters it takes.
TEST_F(MultiCommonMultiNameTest, TheInformationPanelShowsTheNameReturnWrote) {
    Window& window = *shared().window;
    // An undo report of an earlier step holds the panel: it ends as its timer ends it.
    if (const int report = Access::infoTimerId(window)) {
        QTimerEvent end(report);
        QCoreApplication::sendEvent(&window, &end);
    }
    TreeAndInfo* tree = showThroughTree();
    ASSERT_NE(tree, nullptr);
    const auto panel = [tree] { return tree->info()->displayText(); };
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(field, &enter);
    settle();
    ASSERT_TRUE(panel().contains(QStringLiteral("Layered"))) << panel().toStdString();

    typeAndReturn(QStringLiteral("Night Pad"));
    EXPECT_TRUE(panel().contains(QStringLiteral("  Night Pad\n"))) << panel().toStdString();
    EXPECT_FALSE(panel().contains(QStringLiteral("Layered")));

    typeAndReturn(QStringLiteral("Ärger Ü日本é"));
    EXPECT_EQ(stored(), QStringLiteral("Arger Ue"));
    EXPECT_EQ(field->text(), QStringLiteral("Arger Ue"));
    EXPECT_TRUE(panel().contains(QStringLiteral("  Arger Ue\n"))) << panel().toStdString();

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(field, &leave);
    leaveTree(*tree);
}

// The page shows its table's picture, whose captions name what it shows, readable.
TEST_F(MultiCommonMultiNameTest, ItsPictureCarriesTheCaptionsOfWhatItShows) {
    EXPECT_EQ(caption_state::report(*page, "MultiCommonMultiName"), "");
    EXPECT_EQ(caption_state::reportUnreadable(*page, "MultiCommonMultiName"), "");
}
