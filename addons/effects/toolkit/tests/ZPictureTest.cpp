// Pictures and level meters: what they draw for a value, and that they never
// take the mouse.
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZVuMeter.h"

#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/tests/PanelTestDoubles.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

using namespace panel_test;

namespace {

// Fixture for the drawing and mouse tests. The fake bitmaps carry the numbers 150, 500 and 180,
// and a draw shows up in the surface log as that number, the target rectangle and the source
// point. Members are initialised in declaration order, so surface must stay above canvasImp, log
// above wrapper and wrapper above panel, because the later ones are built from the earlier ones.
class ZPictureTest : public ::testing::Test {
protected:
    ZPictureTest()
        : strip(std::make_unique<toolkit_test::FakeBitmapImp>(150, 12, 160), 150),
          back(std::make_unique<toolkit_test::FakeBitmapImp>(500, 300, 200), 500),
          cover(std::make_unique<toolkit_test::FakeBitmapImp>(180, 40, 50), 180), canvasImp(surface, "s"),
          canvas(&canvasImp), wrapper(log), panel(&wrapper) {}

    // 12 by 160 pixels, which the tests divide either into 16 frames of 10 rows or into 4 frames
    // of 40.
    ZBitmap strip;
    ZBitmap back;
    ZBitmap cover;
    // Holds the drawing lines and is kept apart from log, which goes to the wrapper, so that
    // clearing it between draws loses nothing else.
    Log surface;
    toolkit_test::RecordingCanvasImp canvasImp;
    ZOnscreenCanvas canvas;
    Log log;
    FakeEditorWrapper wrapper;
    TestPanel panel;
    Input input;
};

TEST_F(ZPictureTest, MeterFrameIsProportionalToTheLevel) {
    std::unique_ptr<ZAnimVuMeter> meter(
        ZAnimVuMeter::create(&panel, ZRect{0, 0, 12, 10}, 0, &strip, 16, 10, ZPoint{0, 0}));
    struct Row {
        float level;
        SINT32 frame;
    };
    // The frame is the level times 16, rounded down and held to 0..15: 0.95 gives 15.2 and so 15,
    // while 1.0 gives 16 and is pulled back to 15. Levels outside 0..1 stop at the nearer end, and
    // NaN counts as silence.
    const Row rows[] = {
        {0.0f, 0},
        {0.5f, 8},
        {0.95f, 15},
        {1.0f, 15},
        {-0.2f, 0},
        {3.0f, 15},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Row& row : rows) {
        // Without this, a line left by an earlier level could satisfy the check for the current
        // one.
        surface.clear();
        meter->setValue(row.level);
        meter->draw(canvas, 0);
        EXPECT_TRUE(contains(surface, "s: bitmap 150 (0,0,12,10) (0," + std::to_string(row.frame * 10) + ")"))
            << "level " << row.level;
    }
}

TEST_F(ZPictureTest, MeterDrawsItsBackgroundFirstAndItsDisabledLook) {
    std::unique_ptr<ZAnimVuMeter> meter(
        ZAnimVuMeter::create(&panel, ZRect{20, 30, 32, 40}, 0, &strip, 16, 10, ZPoint{0, 0}));
    meter->setBackBitmap(&back, ZPoint{20, 30});
    meter->setDisabledStrip(&strip, 8, 20, ZPoint{0, 0});
    meter->setValue(0.5f);
    meter->draw(canvas, 0);
    // The positions in the log stand for the drawing order: the background has to come before the
    // frame or it would cover it. Both must be found before the comparison means anything, hence
    // the two ASSERTs.
    const auto backAt = std::find(surface.begin(), surface.end(), "s: bitmap 500 (20,30,32,40) (20,30)");
    const auto frameAt = std::find(surface.begin(), surface.end(), "s: bitmap 150 (20,30,32,40) (0,80)");
    ASSERT_NE(backAt, surface.end());
    ASSERT_NE(frameAt, surface.end());
    EXPECT_LT(backAt, frameAt);

    // The disabled look counts frames of its own strip: 8 x 0.5 = frame 4 of 20 pixels.
    surface.clear();
    meter->setEnabled(false);
    meter->draw(canvas, 0);
    // Both looks read from row 80, 8 x 10 enabled and 4 x 20 disabled, so it is the absence of the
    // background line that tells them apart.
    EXPECT_TRUE(contains(surface, "s: bitmap 150 (20,30,32,40) (0,80)"));
    EXPECT_FALSE(contains(surface, "s: bitmap 500 (20,30,32,40) (20,30)"));
}

TEST_F(ZPictureTest, AnimPictureShowsTheStepOfItsValue) {
    std::unique_ptr<ZAnimPicture> picture(
        ZAnimPicture::create(&panel, ZRect{0, 0, 12, 40}, 3, &strip, 4, 40, ZPoint{0, 0}));
    // With steps of 0.25 the value 0.6 lies in step 2 (0.6 / 0.25 = 2.4, rounded down), whose
    // frame starts at row 2 x 40 = 80.
    picture->setStepWidth(0.25f);
    picture->setValue(0.6f);
    picture->draw(canvas, 0);
    EXPECT_TRUE(contains(surface, "s: bitmap 150 (0,0,12,40) (0,80)"));
}

TEST_F(ZPictureTest, BitmapPictureDrawsTheBackgroundOfItsLook) {
    std::unique_ptr<ZBitmapPicture> picture(
        ZBitmapPicture::create(&panel, ZRect{214, 80, 248, 127}, -2, &back, ZPoint{214, 80}));
    // The two looks have separate source points: enabled reads the big background at (214,80), the
    // same place as the control itself, and disabled reads the cover from its corner.
    picture->setDisabledBackBitmap(&cover, ZPoint{0, 0});
    picture->draw(canvas, 0);
    EXPECT_TRUE(contains(surface, "s: bitmap 500 (214,80,248,127) (214,80)"));

    surface.clear();
    picture->setEnabled(false);
    picture->draw(canvas, 0);
    EXPECT_TRUE(contains(surface, "s: bitmap 180 (214,80,248,127) (0,0)"));
    EXPECT_FALSE(contains(surface, "s: bitmap 500 (214,80,248,127) (214,80)"));
}

TEST_F(ZPictureTest, PicturesAndMetersNeverTakeAPress) {
    panel.build = [&](TestPanel& p) {
        p.addParameterControl(ZBitmapPicture::create(&p, ZRect{0, 0, 20, 20}, 0, &back, ZPoint{0, 0}));
        p.addParameterControl(ZAnimPicture::create(&p, ZRect{20, 0, 40, 20}, 1, &strip, 4, 40, ZPoint{0, 0}));
        p.addParameterControl(
            ZAnimVuMeter::create(&p, ZRect{40, 0, 60, 20}, 2, &strip, 16, 10, ZPoint{0, 0}));
    };
    panel.open(ZPoint{0, 0});
    // Both ends of the range are tried, so that the refusal is shown not to depend on the value.
    for (float value : {0.0f, 1.0f}) {
        for (SINT32 tag = 0; tag < 3; ++tag)
            panel.setParameter(tag, value);
        // The controls lie side by side, 20 pixels wide each, so these three positions hit the
        // picture, the animated picture and the meter in turn.
        for (SINT32 x : {5, 25, 45}) {
            const ZPoint point{x, 5};
            EXPECT_EQ(panel.findPane(input.event, point, kButtonLeft, 0, 1000), nullptr) << x;
            EXPECT_FALSE(panel.mouseDown(input.event, point, kButtonLeft, 0, 1000)) << x;
            EXPECT_EQ(panel.getTrackingPane(), nullptr);
        }
    }
    EXPECT_FALSE(panel.parameterControls().atChecked(0)->isActive());
    EXPECT_FALSE(panel.parameterControls().atChecked(2)->isActive());
}

TEST_F(ZPictureTest, PanelDrivesAMeterFromItsChannel) {
    ZVuBuffer meters(2, 0.0f);
    wrapper.meters = &meters;
    ZAnimVuMeter* meter = nullptr;
    panel.build = [&](TestPanel& p) {
        meter = ZAnimVuMeter::create(&p, ZRect{0, 0, 12, 10}, 1, &strip, 16, 10, ZPoint{0, 0});
        p.addControl(meter);
    };
    panel.open(ZPoint{0, 0});
    // Channel 1 is the one that matches the meter's tag; channel 0 stays at 0, so a mix-up of the
    // two would show.
    meters.reset(1, 0.5f);
    // The level reaches the meter during idle, not during draw, so this call has to come first.
    panel.idle(input.event, ZPoint{100, 100}, 0, 0, 1000);
    EXPECT_FLOAT_EQ(meter->getValue(), 0.5f);
    panel.draw(canvas, 1000, ZRect{});
    EXPECT_TRUE(contains(surface, "s: bitmap 150 (0,0,12,10) (0,80)"));
}

TEST_F(ZPictureTest, PanelPaintsTheMetersFrameIntoItsSurface) {
    // A strip of 16 frames of 10 pixels; frame k is red 16 k.
    auto stripImp = std::make_unique<toolkit_test::FakeBitmapImp>(151, 12, 160);
    for (SINT32 k = 0; k < 16; ++k) {
        QPainter painter(&stripImp->image());
        // QRect takes a width and height, whereas ZRect takes the right and bottom edges.
        painter.fillRect(QRect(0, 10 * k, 12, 10), QColor(16 * k, 0, 0));
    }
    ZBitmap colouredStrip(std::move(stripImp), 151);
    ZVuBuffer meters(1, 0.0f);
    wrapper.meters = &meters;
    panel.build = [&](TestPanel& p) {
        p.addControl(
            ZAnimVuMeter::create(&p, ZRect{30, 20, 42, 30}, 0, &colouredStrip, 16, 10, ZPoint{0, 0}));
    };
    panel.open(ZPoint{0, 0});
    toolkit_test::ImageCanvasImp surfaceImp(60, 40);
    ZOnscreenCanvas screen(&surfaceImp);

    meters.reset(0, 0.5f);
    panel.idle(input.event, ZPoint{100, 100}, 0, 0, 1000);
    panel.draw(screen, 1000, ZRect{});
    // Level 0.5 selects frame 8, whose red is 16 x 8 = 128. The right and bottom edges are
    // exclusive: (41,29) is the last pixel inside, and its neighbour at x = 42 must stay
    // transparent. QColor drops the alpha of a pixel value, so coverage is checked separately
    // through qAlpha.
    EXPECT_EQ(QColor(surfaceImp.pixel(30, 20)), QColor(128, 0, 0));
    EXPECT_EQ(QColor(surfaceImp.pixel(41, 29)), QColor(128, 0, 0));
    EXPECT_EQ(qAlpha(surfaceImp.pixel(29, 20)), 0);
    EXPECT_EQ(qAlpha(surfaceImp.pixel(42, 29)), 0);

    // Full scale shows the last frame; an unchanged level draws nothing new.
    meters.reset(0, 1.0f);
    panel.idle(input.event, ZPoint{100, 100}, 0, 0, 1030);
    EXPECT_TRUE(panel.isDirty());
    panel.draw(screen, 1030, ZRect{});
    // Frame 15 is the last one, so its red is 16 x 15 = 240.
    EXPECT_EQ(QColor(surfaceImp.pixel(35, 25)), QColor(240, 0, 0));
    panel.idle(input.event, ZPoint{100, 100}, 0, 0, 1060);
    EXPECT_FALSE(panel.isDirty());
}

} // namespace
