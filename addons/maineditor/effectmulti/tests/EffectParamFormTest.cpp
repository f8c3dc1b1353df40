// The detail panel's generated form on a bare frame: its 55 widgets, the
// 4 x 4 parameter grid, the knobs' label rewrite and the type list's settings.
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "ui_EffectParamSuperClass.h"

#include <gtest/gtest.h>

namespace {

// Checks the generated form alone, with no editor memory behind it. The frame inherits the widget
// class and the form class together and runs setupUi on itself, so a test reaches the form's
// widgets as plain members or looks them up by object name. Each test builds a fresh panel, so no
// test depends on another's state.
class EffectParamFormFrame : public CBgFrame_tollan, public Ui::EffectParamSuperClass {
public:
    EffectParamFormFrame() : CBgFrame_tollan(nullptr, nullptr) { setupUi(this); }
};

} // namespace

// The size holds only while the form class has nothing but 55 widget pointers. Adding or removing
// a widget in the form stops the build here, before any test runs.
static_assert(sizeof(Ui::EffectParamSuperClass) == 55 * sizeof(void*));

TEST(EffectParamForm, PanelTakesItsNameSizeAndBackground)
{
    EffectParamFormFrame panel;
    EXPECT_EQ(panel.objectName(), QStringLiteral("EffectParamSuperClass"));
    EXPECT_EQ(panel.size(), QSize(503, 194));
    EXPECT_EQ(panel.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(panel.backgroundPixmap().size(), QSize(503, 194));
    EXPECT_EQ(panel.effectTitleLabel->geometry(), QRect(5, 0, 498, 13));
    EXPECT_EQ(panel.effectCategory->geometry(), QRect(9, 25, 99, 12));
    EXPECT_EQ(panel.effectType->geometry(), QRect(1, 50, 124, 17));
    EXPECT_EQ(panel.effectPreset->geometry(), QRect(1, 78, 124, 17));
    EXPECT_EQ(panel.stackParamAddOn->geometry(), QRect(128, 13, 375, 180));
    EXPECT_EQ(panel.effectParamBackground->size(), QSize(375, 180));
    EXPECT_EQ(panel.effectAddOnBackground->size(), QSize(375, 180));
    EXPECT_TRUE(panel.effectAddOnBackground->backgroundPixmap().isNull());
    // The form binds nothing: the variants give the block.
    EXPECT_TRUE(panel.effectType->namedAddress().isEmpty());
}

TEST(EffectParamForm, ParametersFillAGridOfFourByFour)
{
    EffectParamFormFrame panel;
    struct Row {
        int parameter;
        QPoint title;
    };
    // The titles stand 94 pixels apart across and 47 down, starting at (4, 3). Parameter 6 is in
    // column 1 and row 1, counted from zero, so its title is at (4 + 94, 3 + 47) = (98, 50).
    const Row rows[] = {{1, {4, 3}}, {4, {286, 3}}, {6, {98, 50}}, {16, {286, 144}}};
    for (const Row& row : rows) {
        const int n = row.parameter;
        auto* title = panel.findChild<CExpress*>(QStringLiteral("effectTitleParam%1").arg(n));
        auto* dial = panel.findChild<CPopupDial_tollan*>(QStringLiteral("effectDialParam%1").arg(n));
        auto* text = panel.findChild<CTextSlider_tollan*>(QStringLiteral("effectTextParam%1").arg(n));
        // The lookups go by object name and give null for a missing or differently typed widget,
        // so the test must stop here before the pointers are used.
        ASSERT_TRUE(title && dial && text) << n;
        EXPECT_EQ(title->geometry(), QRect(row.title, QSize(90, 8))) << n;
        // Knob and value are placed relative to the title: for parameter 6 the knob is at (95, 60)
        // and the value at (118, 61).
        EXPECT_EQ(dial->geometry(), QRect(row.title + QPoint(-3, 10), QSize(23, 23))) << n;
        EXPECT_EQ(text->geometry(), QRect(row.title + QPoint(20, 11), QSize(66, 10))) << n;
        EXPECT_EQ(dial->parentWidget(), panel.effectParamBackground) << n;
        EXPECT_EQ(title->parent(), panel.effectParamBackground) << n;
    }
}

TEST(EffectParamForm, KnobLabelsLoseTheirUnit)
{
    struct Row {
        const char* shown;
        const char* label;
    };
    // The last four rows must come back unchanged: a plain word, seconds, a word ending in
    // letters, and a unit with no number before it.
    const Row rows[] = {{"-6dB", "-6"},     {"1.2kHz", "1.2k"}, {"12.5ms", "12.5"}, {"+90deg", "+90"},
                        {"Hall", "Hall"},   {"3.0s", "3.0s"},   {"stereo", "stereo"}, {"dB", "dB"}};
    EffectParamFormFrame panel;
    CPopupDial_tollan* dial = panel.findChild<CPopupDial_tollan*>(QStringLiteral("effectDialParam1"));
    ASSERT_NE(dial, nullptr);
    // The rectangle is far wider than these short texts need, so a mismatch points at the rewrite
    // and not at a lack of room.
    dial->setProperty("popupLabelRect", QRect(0, 0, 500, 13));
    for (const Row& row : rows) {
        dial->setPopupLabelText(QString::fromLatin1(row.shown));
        EXPECT_EQ(dial->labelText(), QString::fromLatin1(row.label)) << row.shown;
    }
}

TEST(EffectParamForm, TypeListFilesTypesUnderTheirCategories)
{
    EffectParamFormFrame panel;
    EXPECT_EQ(panel.effectType->property("categorySplit").toString(), QStringLiteral(":"));
    EXPECT_EQ(panel.effectType->property("trimLabel").toString(), QString(QChar(0xFB02)));
    EXPECT_FALSE(panel.effectType->property("loop").toBool());
    EXPECT_EQ(panel.effectType->property("popupGeometry").toRect(), QRect(-59, -118, 186, 249));
    EXPECT_EQ(panel.effectPreset->property("popupGeometry").toRect(), QRect(-2, -78, 129, 173));
    // A property that was never set also reads as an empty string, so this holds whether the form
    // leaves it out or sets it empty.
    EXPECT_TRUE(panel.effectPreset->property("categorySplit").toString().isEmpty());
}
