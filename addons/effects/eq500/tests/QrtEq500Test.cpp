// The EQ page: its gain, frequency and Q texts, its parameters and program,
// and the panel whose output dial has no background of its own.
#include "addons/effects/eq500/QrtEq500Editor.h"
#include "addons/effects/eq500/QrtEq500Tables.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZTextEdit.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(QrtEq500, GainAndFrequencyTexts) {
    struct Case {
        ZFormatterFunc format;
        float plain;
        const char* text;
    };
    // The frequency cases sit on the edges between formats: 31 to 32 goes from tens to hundreds of
    // Hz, and 111 to 112 from two decimals to one. 137, 500 and -5 lie outside the table and must
    // give its end entries.
    const Case cases[] = {
        {qrtEq500FormatGain, 180, "   0.0dB"},     {qrtEq500FormatGain, 181, " +0.1dB"},
        {qrtEq500FormatGain, 0, "-18.0dB"},        {qrtEq500FormatGain, 215, " +3.5dB"},
        {qrtEq500FormatGain, 60, "-12.0dB"},       {qrtEq500FormatGain, 360, "+18.0dB"},
        {qrtEq500FormatFrequency, 0, " 16.0Hz"},   {qrtEq500FormatFrequency, 12, " 31.5Hz"},
        {qrtEq500FormatFrequency, 31, " 95.0Hz"},  {qrtEq500FormatFrequency, 32, "  100Hz"},
        {qrtEq500FormatFrequency, 33, "  106Hz"},  {qrtEq500FormatFrequency, 48, "  250Hz"},
        {qrtEq500FormatFrequency, 72, "1.00kHz"},  {qrtEq500FormatFrequency, 84, "2.00kHz"},
        {qrtEq500FormatFrequency, 90, "2.80kHz"},  {qrtEq500FormatFrequency, 111, "9.50kHz"},
        {qrtEq500FormatFrequency, 112, "10.0kHz"}, {qrtEq500FormatFrequency, 124, "20.0kHz"},
        {qrtEq500FormatFrequency, 136, "40.0kHz"}, {qrtEq500FormatFrequency, 137, "40.0kHz"},
        {qrtEq500FormatFrequency, 500, "40.0kHz"}, {qrtEq500FormatFrequency, -5, " 16.0Hz"},
    };
    for (const Case& c : cases) {
        char text[kValueTextSize] = {};
        c.format(c.plain, text);
        EXPECT_STREQ(text, c.text) << c.plain;
    }
    // The formatter puts "Hz" straight after the text, so an entry of another length would shift
    // the unit.
    for (SINT32 i = 0; i < kQrtEq500FrequencyCount; ++i)
        EXPECT_EQ(std::strlen(qrtEq500FrequencyText(i)), 5u) << i;
}

TEST(QrtEq500, SixtyOneQNames) {
    const char* const* names = qrtEq500QNames();
    SINT32 count = 0;
    // Stops at the closing null alone, so the count also proves that the terminator stands right
    // after the last name.
    while (names[count])
        ++count;
    EXPECT_EQ(count, kQrtEq500QCount);
    // Step 30 is two and a half doublings from 0.5, which is 2.83 to two decimals.
    const std::pair<SINT32, const char*> given[] = {
        {0, " 0.50"}, {1, " 0.53"}, {12, " 1.00"}, {30, " 2.83"}, {60, "16.00"}};
    for (const auto& [k, text] : given)
        EXPECT_STREQ(names[k], text) << k;
}

TEST(QrtEq500, ParametersProgramAndQSteps) {
    QrtEq500Editor page;
    // The constructor takes this size from the panel's kWidth and kHeight.
    EXPECT_EQ(page.size(), QSize(312, 166));
    ZVornParameterStorage& storage = *page.storage();
    ASSERT_EQ(storage.parameterCount(), kQrtEq500ParameterCount);
    // Checks that the index map is one to one and that a new page already holds the Init1 values,
    // with no program chosen by the test.
    for (SINT32 i = 0; i < kQrtEq500ParameterCount; ++i) {
        EXPECT_EQ(storage.hostIndexForEffect(i), i);
        EXPECT_FLOAT_EQ(storage.getPlainValue(i), kQrtEq500Init1[i]) << i;
    }
    char text[kValueTextSize] = {};
    // A list parameter must show its name from the Q table, not the bare step number 30. The
    // length passed leaves the last zeroed byte of the buffer as a terminator.
    storage.getParameterText(2, 30, text, kValueTextSize - 1);
    EXPECT_STREQ(text, " 2.83");
    // Parameters 2, 5 and 8 are the Q lists. Each step is sent as a normalised value and read
    // back, at both ends, next to them and in the middle; a rounding slip would show up as a
    // neighbouring step.
    for (SINT32 q : {2, 5, 8}) {
        for (SINT32 step : {0, 1, 30, 59, 60}) {
            page.effect()->setParameter(q, storage.toNormalised(q, float(step)));
            EXPECT_EQ(storage.getValueStep(q), step) << q;
        }
    }
    char name[kValueTextSize] = {};
    storage.getName(13, name, kValueTextSize - 1);
    EXPECT_STREQ(name, "OUTPUT LEVEL");
}

TEST(QrtEq500, FourteenDialsAndFieldsOutputDialWithoutBackground) {
    QrtEq500Editor page;
    const auto& controls = page.panel()->parameterControls();
    SINT32 dials = 0;
    SINT32 fields = 0;
    for (SINT32 i = 0; i < controls.count(); ++i) {
        ZControl* control = controls.atChecked(i);
        if (auto* dial = dynamic_cast<ZAnimDial*>(control)) {
            ++dials;
            ZBackRecord back;
            dial->getBackRecord(back);
            // Comparing two conditions checks both directions: the output dial must have no
            // background record, and each other dial must have one.
            EXPECT_EQ(back.kind == 0, dial->getTag() == kQrtEq500OutputParameter) << dial->getTag();
        } else if (auto* field = dynamic_cast<ZTextEdit*>(control)) {
            ++fields;
            EXPECT_EQ(field->getEditFlags(), kEditDrag);
        }
    }
    EXPECT_EQ(dials, kQrtEq500ParameterCount);
    EXPECT_EQ(fields, kQrtEq500ParameterCount);
    // The output dial leaves the panel background showing where its strip frame is clear.
    const QImage picture = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both pictures are brought to RGB32 so that the pixel comparison depends on colour alone.
    const QImage background =
        QImage(QStringLiteral(":/img/dneq_bak.png")).convertToFormat(QImage::Format_RGB32);
    const QImage strip =
        QImage(QStringLiteral(":/img/dneq_knb_vol.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(strip.isNull());
    // Counts the clear pixels of strip frame 15. The output level starts at 180 in 60..300, which
    // is (180 - 60) / 240 = 0.5, the middle of frames 0..30, so this frame starts at strip row 24
    // * 15 = 360.
    SINT32 keyed = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (qAlpha(strip.pixel(x, y + 24 * 15)) == 0) {
                ++keyed;
                // 254, 25 is the corner of the output dial's rectangle in kQrtEq500Dials and has
                // to move with it.
                EXPECT_EQ(picture.pixel(254 + x, 25 + y), background.pixel(254 + x, 25 + y));
            }
    // Without a clear pixel in the frame the loop would compare nothing and the test would pass
    // empty.
    EXPECT_GT(keyed, 0);
}

} // namespace
