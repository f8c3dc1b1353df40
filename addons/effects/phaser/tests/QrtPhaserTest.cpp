// The phaser panels: the Color controls following the stage and mode, the
// speed texts, the parameters of each phaser and the pictures of the panel.
#include "addons/effects/phaser/QrtPhaserEditors.h"
#include "addons/effects/phaser/QrtPhaserTables.h"
#include "addons/effects/phaser/ZQRT_PhaserEditor.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZTextEdit.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "framework/utilities/tests/ContrastRatio.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// make builds a new page at each call, so tests do not share parameter values; parameterCount
// tells the stereo phaser (8) from the mono one (7).
struct PhaserKind {
    const char* name;
    std::unique_ptr<QrtPhaserEditor> (*make)();
    SINT32 parameterCount;
};

const PhaserKind kStereo{"stereo", [] { return std::unique_ptr<QrtPhaserEditor>(new QrtPhaserStereoEditor); },
                         8};
const PhaserKind kMono{"mono", [] { return std::unique_ptr<QrtPhaserEditor>(new QrtPhaserMonoEditor); }, 7};

// A change as the model makes it, then the panel's idle pass.
void setStep(QrtPhaserEditor& page, SINT32 index, SINT32 step) {
    // The effect takes normalised values, so the step goes through the storage's conversion first.
    // The Color controls are to be read only after syncParameters has brought the change to the
    // panel.
    page.effect()->setParameter(index, page.storage()->toNormalised(index, float(step)));
    page.panel()->syncParameters();
}

bool colorEnabled(QrtPhaserEditor& page) {
    ZQRT_PhaserEditor& panel = *page.phaserPanel();
    // The dial's state stands for all three controls. The two expectations report a field or cover
    // that disagrees with it, without ending the test.
    const bool dial = panel.colorDial()->isEnabled();
    EXPECT_EQ(panel.colorField()->isEnabled(), dial);
    EXPECT_EQ(panel.colorCover()->isEnabled(), dial);
    return dial;
}

TEST(QrtPhaser, ColorFollowsTheStageAndModeTable) {
    struct Case {
        const PhaserKind* kind;
        const char* stage;
        const char* mode;
        bool enabled;
    };
    const Case cases[] = {
        {&kStereo, "10", "1", true}, {&kStereo, "10", "2", false}, {&kStereo, "4", "1", false},
        {&kStereo, "4", "2", false}, {&kStereo, "6", "2", true},   {&kStereo, "8", "1", false},
        {&kMono, "4", "1", false},   {&kMono, "4", "2", false},    {&kMono, "4", "3", false},
        {&kMono, "8", "1", false},   {&kMono, "8", "2", true},     {&kMono, "8", "3", true},
        {&kMono, "10", "3", true},   {&kMono, "12", "2", true},    {&kMono, "16", "3", false},
    };
    auto stereo = kStereo.make();
    auto mono = kMono.make();
    // The two pages live through all cases, so each case starts from the stage and mode the one
    // before it left, not from the defaults.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind->name << " " << c.stage << "/" << c.mode);
        QrtPhaserEditor& page = c.kind == &kStereo ? *stereo : *mono;
        const QrtPhaserTables& tables = page.tables();
        // -1 stands for a name the table lacks; the ASSERT_GE lines below then end the test before
        // a negative step reaches the page.
        SINT32 stage = -1;
        SINT32 mode = -1;
        for (SINT32 s = 0; s < tables.stageCount; ++s)
            if (std::string(tables.stages[s]) == c.stage) stage = s;
        for (SINT32 m = 0; m < tables.modeCount; ++m)
            if (std::string(tables.modes[m]) == c.mode) mode = m;
        ASSERT_GE(stage, 0);
        ASSERT_GE(mode, 0);
        // Stage first, then mode, and the other way round: both end in the table's state.
        setStep(page, kQrtPhaserStage, stage);
        setStep(page, kQrtPhaserMode, mode);
        EXPECT_EQ(colorEnabled(page), c.enabled);
        // Stepping to the next mode, with the last one wrapping to 0, makes the final mode change
        // a real one that arrives when the stage is already in place.
        setStep(page, kQrtPhaserMode, (mode + 1) % tables.modeCount);
        setStep(page, kQrtPhaserStage, stage);
        setStep(page, kQrtPhaserMode, mode);
        EXPECT_EQ(colorEnabled(page), c.enabled);
        // Text of the list parameter is its name.
        char text[kValueTextSize] = {};
        // The zeroed buffer is offered one byte short, which keeps its last byte as the
        // terminator.
        page.storage()->getParameterText(kQrtPhaserStage, float(stage), text, kValueTextSize - 1);
        EXPECT_STREQ(text, c.stage);
    }
}

TEST(QrtPhaser, OtherParametersLeaveTheColorState) {
    for (const PhaserKind* kind : {&kStereo, &kMono}) {
        SCOPED_TRACE(kind->name);
        auto page = kind->make();
        // Both states are tried on one page, disabled first, so the second round also proves the
        // way from disabled to enabled.
        for (bool wanted : {false, true}) {
            // "10"/"1" enables Color on both phasers, "4"/"1" disables it.
            setStep(*page, kQrtPhaserStage, wanted ? 3 : 0);
            setStep(*page, kQrtPhaserMode, 0);
            ASSERT_EQ(colorEnabled(*page), wanted);
            // Index 6 is COLOR on the mono phaser: moving the Color value itself must not switch
            // its controls on or off either.
            for (SINT32 index : {0, 1, 2, 3, 6})
                setStep(*page, index, 100);
            // Only the stereo phaser has an index 7, its SPREAD parameter.
            if (kind->parameterCount == 8) setStep(*page, 7, 5);
            EXPECT_EQ(colorEnabled(*page), wanted);
        }
    }
}

TEST(QrtPhaser, StageAboveTheTableReadsTheLastRow) {
    // Stage 9 must answer as stage 3 does, which is the last row of the stereo table.
    EXPECT_EQ(qrtPhaserColorEnabled(kQrtPhaserStereoTables, 9, 0),
              qrtPhaserColorEnabled(kQrtPhaserStereoTables, 3, 0));
    EXPECT_TRUE(qrtPhaserColorEnabled(kQrtPhaserStereoTables, 9, 0));
    // The mode is not pulled into range as the stage is: mode 5 gives false on the same row where
    // mode 0 gives true.
    EXPECT_FALSE(qrtPhaserColorEnabled(kQrtPhaserStereoTables, 9, 5));
    // Past the end of the mono table the mode still decides: stage 6 with mode 1 is true, stage 40
    // with mode 2 is false.
    EXPECT_TRUE(qrtPhaserColorEnabled(kQrtPhaserMonoTables, 6, 1));
    EXPECT_FALSE(qrtPhaserColorEnabled(kQrtPhaserMonoTables, 40, 2));
    EXPECT_FALSE(qrtPhaserColorEnabled(kQrtPhaserMonoTables, -3, 1));
}

TEST(QrtPhaser, SpeedAndIntegerTexts) {
    struct Case {
        ZFormatterFunc format;
        float plain;
        const char* text;
    };
    // Speeds hold at the ends of the range: 300 reads as 252 does and -4 as 0 does. The text has
    // three decimals below 10 Hz and two at 10 Hz. Integers are cut, not rounded, and padded to
    // three places, so 5.9 gives "  5".
    const Case cases[] = {{qrtPhaserFormatSpeed, 0, "0.100Hz"},   {qrtPhaserFormatSpeed, 125, "1.000Hz"},
                          {qrtPhaserFormatSpeed, 252, "10.00Hz"}, {qrtPhaserFormatSpeed, 300, "10.00Hz"},
                          {qrtPhaserFormatSpeed, 91, "0.547Hz"},  {qrtPhaserFormatSpeed, -4, "0.100Hz"},
                          {qrtPhaserFormatInteger, 63, " 63"},    {qrtPhaserFormatInteger, 5.9f, "  5"}};
    for (const Case& c : cases) {
        char text[kValueTextSize] = {};
        c.format(c.plain, text);
        EXPECT_STREQ(text, c.text) << c.plain;
    }
}

TEST(QrtPhaser, ParametersProgramAndPanelOfEachPhaser) {
    for (const PhaserKind* kind : {&kStereo, &kMono}) {
        SCOPED_TRACE(kind->name);
        auto page = kind->make();
        EXPECT_EQ(page->size(), QSize(312, 166));
        EXPECT_EQ(page->storage()->parameterCount(), kind->parameterCount);
        // Each effect parameter sits at the same number on the host side, with no gaps or
        // reordering.
        for (SINT32 i = 0; i < kind->parameterCount; ++i)
            EXPECT_EQ(page->storage()->hostIndexForEffect(i), i);
        // These are values of the initial program, read before anything is set; both phasers start
        // with the same two.
        EXPECT_FLOAT_EQ(page->storage()->getPlainValue(0), 126.0f);
        EXPECT_FLOAT_EQ(page->storage()->getPlainValue(6), 63.0f);
        char name[kValueTextSize] = {};
        // The last name shows that the right table was used: the stereo phaser ends with SPREAD,
        // the mono one a parameter earlier with COLOR.
        page->storage()->getName(kind->parameterCount - 1, name, kValueTextSize - 1);
        EXPECT_STREQ(name, kind->parameterCount == 8 ? "SPREAD" : "COLOR");
        ZQRT_PhaserEditor& panel = *page->phaserPanel();
        ASSERT_NE(panel.colorDial(), nullptr);
        EXPECT_EQ(panel.colorDial()->getTag(), kQrtPhaserColor);
        EXPECT_EQ(panel.colorField()->getTag(), kQrtPhaserColor);
        // Closing must clear the three pointers, as callers test them for null to learn whether
        // the controls exist. The page is destroyed afterwards with its panel already closed.
        panel.close();
        EXPECT_EQ(panel.colorDial(), nullptr);
        EXPECT_EQ(panel.colorField(), nullptr);
        EXPECT_EQ(panel.colorCover(), nullptr);
    }
}

// A disabled Color area shows its own background under the dial.
TEST(QrtPhaser, DisabledColorAreaDrawsItsBackground) {
    // All images are brought to RGB32 so that pixel values compare directly, whatever format the
    // grab or the files have.
    auto page = kStereo.make();
    setStep(*page, kQrtPhaserStage, 0);
    setStep(*page, kQrtPhaserMode, 0);
    const QImage disabled = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    setStep(*page, kQrtPhaserStage, 3);
    const QImage enabled = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Panel pixel (246, 82) is compared with pixel (32, 2) of this picture, which puts the
    // picture's origin at (214, 80) on the panel.
    const QImage colorBack =
        QImage(QStringLiteral(":/img/phas_bak_col_st.png")).convertToFormat(QImage::Format_RGB32);
    const QImage background =
        QImage(QStringLiteral(":/img/phas_bak_st.png")).convertToFormat(QImage::Format_RGB32);
    // The cover's corner, beside the dial and the field.
    EXPECT_EQ(disabled.pixel(246, 82), colorBack.pixel(32, 2));
    // The background starts at the panel's origin, so the same coordinates serve for the panel and
    // the picture.
    EXPECT_EQ(enabled.pixel(246, 82), background.pixel(246, 82));
}

// The Color value reads while disabled too: its ink stands at 4.5:1 from the
// cover behind it, and stays dimmer than the enabled value.
TEST(QrtPhaser, DisabledColorValueReads) {
    // The field as drawn, its ground read at its corner.
    auto inkOf = [](const QImage& image, const ZRect& rect) {
        // The field's rectangle is used directly as image coordinates, which needs a grab with one
        // pixel per panel unit.
        return tollan_test::lightTextOn(image.copy(rect.left, rect.top, rect.width(), rect.height()), QPoint(0, 0));
    };
    // The mode stays fixed within a case and only the stage moves, stereo from 0 to 3 and mono
    // from 0 to 2, so a difference in ink comes from the Color state alone.
    const struct {
        const PhaserKind* kind;
        const QrtPhaserTables* tables;
        SINT32 disabledStage;
        SINT32 enabledStage;
        SINT32 mode;
    } cases[] = {{&kStereo, &kQrtPhaserStereoTables, 0, 3, 0}, {&kMono, &kQrtPhaserMonoTables, 0, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind->name);
        auto page = c.kind->make();
        // The field table has dialCount rows, one for each dial. A result equal to the end means
        // no row belongs to Color, and the assertion stops the test before it is dereferenced.
        const QrtPhaserControlRow* field = std::find_if(
            c.tables->fields, c.tables->fields + c.tables->dialCount,
            [](const QrtPhaserControlRow& row) { return row.parameter == kQrtPhaserColor; });
        ASSERT_NE(field, c.tables->fields + c.tables->dialCount);
        setStep(*page, kQrtPhaserMode, c.mode);
        setStep(*page, kQrtPhaserStage, c.disabledStage);
        // Without this check and the one for the enabled state, the two grabs could show the same
        // state and the contrast limits would still pass.
        ASSERT_FALSE(colorEnabled(*page));
        const tollan_test::DrawnText disabled = inkOf(page->grab().toImage().convertToFormat(QImage::Format_RGB32), field->rect);
        setStep(*page, kQrtPhaserStage, c.enabledStage);
        ASSERT_TRUE(colorEnabled(*page));
        const tollan_test::DrawnText enabled = inkOf(page->grab().toImage().convertToFormat(QImage::Format_RGB32), field->rect);
        EXPECT_GE(disabled.contrast, 4.5);
        EXPECT_GE(enabled.contrast, 4.5);
        // Contrast alone would not show that the disabled value looks disabled, so its lightest
        // ink must also be darker than that of the enabled one.
        EXPECT_LT(disabled.lightest, enabled.lightest);
    }
}

} // namespace
