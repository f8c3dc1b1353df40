// The flanger page: the Mix controls per block, its speed and type, and the
// pictures of the panel.
#include "addons/effects/flanger/QrtFlangerEditor.h"
#include "addons/effects/flanger/QrtFlangerTables.h"
#include "addons/effects/flanger/ZQRT_FlangerEditor.h"
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZTextEdit.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A flanger page that keeps what it would send to the instrument.
class RecordingFlanger : public QrtFlangerEditor {
public:
    // The value is noted before the base class sees it, so it counts as sent even where the base
    // drops it, as QrtEditor does for an index without a notifier.
    void sendParameter(SINT32 index, SINT32 value) override {
        sent.push_back({index, value});
        QrtFlangerEditor::sendParameter(index, value);
    }
    std::vector<std::pair<SINT32, SINT32>> sent;
};

struct BlockCase {
    const char* what;
    int blockKind;
    // Expected for the dial and the field as visible, and for the cover as enabled.
    bool mixShown;
};

TEST(QrtFlanger, ChorusBlockHidesTheMixAndPaintsItsArea) {
    const BlockCase cases[] = {{"voice insertion", QrtEditorBlocks::kInsertionBlock, true},
                               {"chorus block", QrtEditorBlocks::kChorusBlock, false},
                               {"A/D insertion", QrtEditorBlocks::kAdInsertionBlock, true}};
    // Both pictures and the later grab are brought to the same 32-bit format, so that pixel values
    // can be compared directly.
    const QImage mixBack =
        QImage(QStringLiteral(":/img/flng_bak_mix.png")).convertToFormat(QImage::Format_RGB32);
    const QImage background =
        QImage(QStringLiteral(":/img/flng_bak.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(mixBack.isNull());
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        QrtFlangerEditor page(nullptr, nullptr, {}, c.blockKind);
        ZQRT_FlangerEditor& panel = *page.flangerPanel();
        ASSERT_NE(panel.mixDial(), nullptr);
        EXPECT_EQ(panel.mixDial()->isVisible(), c.mixShown);
        EXPECT_EQ(panel.mixField()->isVisible(), c.mixShown);
        // The cover goes with the Mix items and not against them: it is enabled where Mix is shown
        // and disabled in the chorus block.
        EXPECT_EQ(panel.mixCover()->isEnabled(), c.mixShown);
        // grab() renders the page through its paint event, so the page need not be on the screen.
        const QImage picture = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The middle of the Mix dial, and a corner of the Mix area beside it.
        const QRgb dialCentre = picture.pixel(231, 101);
        if (c.mixShown) {
            // The Mix picture starts at (216, 80) on the panel, so panel pixel (231, 101) is its
            // own pixel (15, 21).
            EXPECT_NE(dialCentre, mixBack.pixel(15, 21));
            EXPECT_EQ(picture.pixel(246, 82), background.pixel(246, 82));
        } else {
            // The bare panel, as around it: no box stands where Mix would be.
            int differing = 0;
            // The scan covers the 32 x 47 pixels from (216, 80) to (247, 126). Differences are
            // counted, so a failure reports one number and not up to 1504 messages.
            for (int y = 80; y < 127; ++y)
                for (int x = 216; x < 248; ++x) differing += picture.pixel(x, y) != background.pixel(x, y);
            EXPECT_EQ(differing, 0);
            EXPECT_EQ(dialCentre, background.pixel(231, 101));
        }
    }
}

TEST(QrtFlanger, ShowMixBeforeTheLayoutDoesNothing) {
    QrtFlangerEditor page;
    ZQRT_FlangerEditor& panel = *page.flangerPanel();
    // The page's constructor has already laid out the panel, so it has to be closed to reach the
    // state without Mix items.
    panel.close();
    ASSERT_EQ(panel.mixDial(), nullptr);
    // Both directions are tried while the pointers are null; showMix must test them before it uses
    // them.
    panel.showMix(false);
    panel.showMix(true);
    EXPECT_EQ(panel.mixCover(), nullptr);
    // Opened again, the Mix items are made shown and enabled.
    panel.open(ZPoint{0, 0});
    ASSERT_NE(panel.mixDial(), nullptr);
    EXPECT_TRUE(panel.mixDial()->isVisible());
    EXPECT_TRUE(panel.mixCover()->isEnabled());
}

TEST(QrtFlanger, SpeedAndIntegerTexts) {
    struct Case {
        ZFormatterFunc format;
        float plain;
        const char* text;
    };
    // The expected speeds do not rise throughout: 100 gives 0.562Hz and 101 gives 0.547Hz. Input
    // past the ends is held there, so 236 and 999 read like 235, and -1 reads like 0. The integer
    // text is padded on the left to three characters.
    const Case cases[] = {{qrtFlangerFormatSpeed, 0, "0.040Hz"},   {qrtFlangerFormatSpeed, 100, "0.562Hz"},
                          {qrtFlangerFormatSpeed, 101, "0.547Hz"}, {qrtFlangerFormatSpeed, 235, "10.00Hz"},
                          {qrtFlangerFormatSpeed, 236, "10.00Hz"}, {qrtFlangerFormatSpeed, 999, "10.00Hz"},
                          {qrtFlangerFormatSpeed, -1, "0.040Hz"},  {qrtFlangerFormatInteger, 63, " 63"}};
    for (const Case& c : cases) {
        char text[kValueTextSize] = {};
        c.format(c.plain, text);
        EXPECT_STREQ(text, c.text) << c.plain;
    }
}

TEST(QrtFlanger, ParametersAndProgram) {
    QrtFlangerEditor page;
    EXPECT_EQ(page.size(), QSize(312, 166));
    ZVornParameterStorage& storage = *page.storage();
    ASSERT_EQ(storage.parameterCount(), kQrtFlangerParameterCount);
    for (SINT32 i = 0; i < kQrtFlangerParameterCount; ++i) {
        // Page and effect number the parameters alike here, which lets the type test compare a
        // sent index with kQrtFlangerType.
        EXPECT_EQ(storage.hostIndexForEffect(i), i);
        EXPECT_FLOAT_EQ(storage.getPlainValue(i), kQrtFlangerInit1[i]) << i;
    }
    char name[kValueTextSize] = {};
    // The size is one less than the buffer because getName puts a terminator after the letters it
    // was allowed.
    storage.getName(kQrtFlangerMix, name, kValueTextSize - 1);
    EXPECT_STREQ(name, "MIX");
}

TEST(QrtFlanger, PressInTheSecondTypeAreaSelectsTwo) {
    struct Case {
        QPointF at;
        SINT32 step;
    };
    // The switch sits at (62, 99); its areas are relative to it.
    const Case cases[] = {{{81, 94}, 1}, {{64, 103}, 0}, {{98, 103}, 2}};
    RecordingFlanger page;
    for (const Case& c : cases) {
        QMouseEvent press(QEvent::MouseButtonPress, c.at, c.at, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&page, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, c.at, c.at, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // The release ends the press on the panel before the next case begins.
        QApplication::sendEvent(&page, &release);
        ASSERT_FALSE(page.sent.empty()) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(page.sent.back(), std::make_pair(kQrtFlangerType, c.step)) << c.at.x() << "," << c.at.y();
    }
}

} // namespace
