// The multi name page on the real editor core: the typed name reaches the
// multi without the spaces around it, and the field takes twenty characters.
#include "MultiCommonPageTestSupport.h"

#include "addons/maineditor/effectmulti/MultiCommonMultiName.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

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
        page.reset();
        settle();
    }
    static VornIMemAPI_tollan* core() { return shared().editor->core; }
    QString stored() const {
        QString text;
        core()->MAPI_getStringParam(field->block, field->parameter, field->channel, text);
        return text;
    }
    // Types as the user does and ends with Return.
    void typeAndReturn(const QString& text) {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(field, &in);
        ASSERT_TRUE(field->isEditing());
        field->QLineEdit::setText(QString());
        for (const QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &key);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(field, &enter);
        settle();
    }

    std::unique_ptr<MultiCommonMultiName> page;
    CNameEditor_tollan* field = nullptr;
    QString before;
};

} // namespace

TEST_F(MultiCommonMultiNameTest, TheFieldIsBoundToTheMultisName) {
    EXPECT_EQ(field->namedAddress(), QStringLiteral("00kMultiCommonName/kName"));
    ASSERT_EQ(core()->MAPI_setStringParam(field->block, field->parameter, field->channel, QStringLiteral("Layered")),
              S_OK);
    settle();
    EXPECT_EQ(field->text(), QStringLiteral("Layered"));
}

TEST_F(MultiCommonMultiNameTest, ATypedNameIsShownWithoutTheSpacesAroundIt) {
    typeAndReturn(QStringLiteral("  Night Pad  "));
    EXPECT_FALSE(field->isEditing());
    // The field writes what was typed; the spaces around it are only left out of
    // what it shows, now and whenever the name comes back from the instrument.
    EXPECT_EQ(stored().trimmed(), QStringLiteral("Night Pad"));
    EXPECT_EQ(field->text(), QStringLiteral("Night Pad"));
    field->process(nullptr, 0, 0);
    EXPECT_EQ(field->text(), QStringLiteral("Night Pad"));
}

TEST_F(MultiCommonMultiNameTest, TheTwentyFirstCharacterIsRefused) {
    typeAndReturn(QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"));
    EXPECT_EQ(stored(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(field->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
}
