// The wah panel: its controls, the level LED, the Top and Bottom sliders and
// their riding value displays, and what reaches the instrument.
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZRotarySwitch.h"
#include "addons/effects/toolkit/ZSlideSwitch.h"
#include "addons/effects/toolkit/ZSlider.h"
#include "addons/effects/toolkit/ZTextEdit.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "addons/effects/toolkit/ZVuMeter.h"
#include "addons/effects/wah/QRT_Wah.h"
#include "addons/effects/wah/QrtWahEditors.h"
#include "addons/effects/wah/ZQRT_WahEditor.h"
#include "addons/effects/toolkit/ZMidiEvent.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A touch wah page that keeps what it would send to the instrument.
class RecordingTouchWah : public QrtWahTouchEditor {
public:
    // Notes the call, then passes it on, so the page still behaves as it does without the
    // recording.
    void sendParameter(SINT32 index, SINT32 value) override {
        sent.push_back({index, value});
        QrtWahTouchEditor::sendParameter(index, value);
    }
    std::vector<std::pair<SINT32, SINT32>> sent;
};

// Returns the first meter among the display controls, or null if there is none, which callers
// assert against.
ZAnimVuMeter* ledOf(QrtWahEditor& page) {
    const auto& displays = page.panel()->displayControls();
    for (SINT32 i = 0; i < displays.count(); ++i)
        if (auto* meter = dynamic_cast<ZAnimVuMeter*>(displays.atChecked(i))) return meter;
    return nullptr;
}

// The strip frame an LED value shows: trunc(8 x level), the last frame at most.
SINT32 ledFrame(float level) {
    const SINT32 frame = SINT32(8.0f * level);
    // A full level of 1.0 gives 8, one past the last frame.
    return frame > 7 ? 7 : frame;
}

TEST(QrtWahPanel, IsThe312By166PanelWithItsControls) {
    QrtWahTouchEditor page;
    EXPECT_EQ(page.size(), QSize(312, 166));
    ZQRT_WahEditor* panel = page.wahPanel();
    ASSERT_NE(panel->topSlider(), nullptr);
    ASSERT_NE(panel->topDisplay(), nullptr);
    ASSERT_NE(panel->bottomDisplay(), nullptr);
    ZAnimVuMeter* led = ledOf(page);
    ASSERT_NE(led, nullptr);
    ZRect rect;
    led->getRect(rect);
    // The LED is 9 x 9, the size of one frame of its image.
    EXPECT_EQ(rect, (ZRect{60, 64, 69, 73}));
    // Closing the panel clears its control pointers.
    panel->close();
    EXPECT_EQ(panel->topSlider(), nullptr);
    EXPECT_EQ(panel->topDisplay(), nullptr);
    EXPECT_EQ(panel->bottomDisplay(), nullptr);
}

TEST(QrtWahPanel, MeterWordLightsItsLedFrame) {
    struct MeterCase {
        int word;
        SINT32 frame;
    };
    // Words from 8 up hold the last frame, so 8 and 200 look the same as 7.
    const MeterCase cases[] = {{0, 0}, {3, 3}, {7, 7}, {8, 7}, {200, 7}};
    QrtWahAutoEditor page;
    ZAnimVuMeter* led = ledOf(page);
    ASSERT_NE(led, nullptr);
    for (const MeterCase& row : cases) {
        page.meterChanged(row.word);
        // The LED is read only after updateMeters, which is called by hand here so that the test
        // need not wait for the panel to do it.
        page.panel()->updateMeters();
        EXPECT_EQ(ledFrame(led->getValue()), row.frame) << row.word;
    }
    // The half step keeps the level clear of a frame edge: word 3 gives 0.4375, and 8 x 0.4375 =
    // 3.5 truncates to 3. Without it a small rounding error could show frame 2.
    EXPECT_FLOAT_EQ(page.meterLevel(3), 3.5f * 0.125f);
    EXPECT_FLOAT_EQ(page.meterLevel(127), 1.0f);
}

TEST(QrtWahPanel, TopBelowBottomGreysTheTopSliderAndItsValue) {
    for (bool pedal : {false, true}) {
        SCOPED_TRACE(pedal ? "pedal" : "touch");
        std::unique_ptr<QrtWahEditor> page(pedal ? static_cast<QrtWahEditor*>(new QrtWahPedalEditor)
                                                 : static_cast<QrtWahEditor*>(new QrtWahTouchEditor));
        // The pedal wah has no Sens parameter in front, so its Bottom and Top sit one index lower
        // than those of the touch wah.
        const SINT32 bottom = pedal ? 0 : 1;
        const SINT32 top = pedal ? 1 : 2;
        ZVornParameterStorage* storage = page->storage();
        ZQRT_WahEditor* panel = page->wahPanel();
        // Values are set on the effect and reach the panel through syncParameters, so the panel's
        // own setParameter decides what is greyed.
        page->effect()->setParameter(bottom, storage->toNormalised(bottom, 100));
        page->effect()->setParameter(top, storage->toNormalised(top, 50));
        panel->syncParameters();
        EXPECT_FALSE(panel->topSlider()->isEnabled());
        EXPECT_FALSE(panel->topDisplay()->isEnabled());
        // Bottom's display stays enabled however the two values stand.
        EXPECT_TRUE(panel->bottomDisplay()->isEnabled());
        // Top equal to Bottom is the edge case and counts as enabled.
        page->effect()->setParameter(top, storage->toNormalised(top, 100));
        panel->syncParameters();
        EXPECT_TRUE(panel->topSlider()->isEnabled());
        EXPECT_TRUE(panel->topDisplay()->isEnabled());
        // Lowering Bottom keeps Top enabled; raising it above Top greys Top again.
        page->effect()->setParameter(bottom, storage->toNormalised(bottom, 101));
        // Only Bottom has changed, by a single step to 101, so the panel must judge Top again
        // although Top itself was not touched.
        panel->syncParameters();
        EXPECT_FALSE(panel->topSlider()->isEnabled());
    }
}

TEST(QrtWahPanel, SliderValueDisplaysRideAboveAndBelowTheirKnobs) {
    struct RideCase {
        float value;
        SINT32 left;
    };
    // The middle case checks the rounding: 0.5 x 62 + 78 is exactly 109.
    const RideCase cases[] = {{0.0f, 78}, {1.0f, 140}, {0.5f, 109}};
    QrtWahTouchEditor page;
    ZQRT_WahEditor* panel = page.wahPanel();
    for (const RideCase& row : cases) {
        // Index 2 is Top and 1 is Bottom. Both get the same value, so the two displays must share
        // a left edge and differ only in height.
        page.effect()->setParameter(2, row.value);
        page.effect()->setParameter(1, row.value);
        panel->syncParameters();
        ZRect rect;
        panel->topDisplay()->getRect(rect);
        EXPECT_EQ(rect, (ZRect{row.left, 103, row.left + 27, 114})) << row.value;
        panel->bottomDisplay()->getRect(rect);
        EXPECT_EQ(rect, (ZRect{row.left, 137, row.left + 27, 148})) << row.value;
    }
    // Before clamping these would give 16 and 202.
    EXPECT_EQ(ZQRT_WahEditor::displayLeft(-1.0f), 78);
    EXPECT_EQ(ZQRT_WahEditor::displayLeft(2.0f), 140);
}

TEST(QrtWahPanel, AttackReachesPageParameterElevenAndMidiStaysInside) {
    RecordingTouchWah page;
    // Effect parameter 8 is Attack, on page parameter 11, which is sent as 10 because the sent
    // index counts from 0. A normalised 1.0 becomes its plain maximum, 69.
    page.wrapper().changeParameter(8, 1.0f);
    ASSERT_EQ(page.sent.size(), 1u);
    EXPECT_EQ(page.sent[0], (std::pair<SINT32, SINT32>{10, 69}));
    // Sens is first in both numberings, so its index does not change on the way.
    page.wrapper().changeParameter(0, 1.0f);
    ASSERT_EQ(page.sent.size(), 2u);
    EXPECT_EQ(page.sent[1], (std::pair<SINT32, SINT32>{0, 127}));
    // The controller choice changes no instrument parameter, only the core's controller.
    page.sent.clear();
    // Parameter 9 has page 0 in the tables, so it maps to no instrument index and nothing may be
    // sent.
    page.wrapper().changeParameter(9, page.storage()->toNormalised(9, 74));
    EXPECT_TRUE(page.sent.empty());
    auto* midi = static_cast<ZOldEffect_tollan*>(page.effect())->getOldMidiEvent();
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->selectedController(), 74);
    // Page parameters 9 and 10 reach no effect parameter.
    const float before = page.effect()->getParameter(8);
    page.parameter9Changed(3);
    page.parameter10Changed(3);
    EXPECT_FLOAT_EQ(page.effect()->getParameter(8), before);
    // The other direction: plain 59 is the minimum of Attack and must arrive as a normalised 0.
    page.parameter11Changed(59);
    EXPECT_FLOAT_EQ(page.effect()->getParameter(8), 0.0f);
}

TEST(QrtWahPanel, CoreKeepsTheSampleRateItIsGiven) {
    QrtWahPedalEditor page;
    // The cast gives null if the effect runs some other core, so it is checked before use.
    auto* core = dynamic_cast<QRT_Wah*>(page.effect()->pluginCore());
    ASSERT_NE(core, nullptr);
    // 44100 is what the core reports before any rate is set by the test.
    EXPECT_DOUBLE_EQ(core->sampleRate(), 44100.0);
    page.effect()->setSampleRate(48000.0);
    EXPECT_DOUBLE_EQ(core->sampleRate(), 48000.0);
}

TEST(QrtWahPanel, ImagesHaveTheirGivenSizes) {
    for (const char* path : {":/img/qwah_bak_tch.png", ":/img/qwah_bak_ato.png", ":/img/qwah_bak_pdl.png"})
        EXPECT_EQ(QImage(QString::fromLatin1(path)).size(), QSize(312, 166)) << path;
    // Strip heights must equal frames times frame height as the panel passes them: 31 x 22 = 682
    // for the knob, 8 x 9 = 72 for the LED.
    EXPECT_EQ(QImage(QStringLiteral(":/img/qwah_knb.png")).size(), QSize(22, 682));
    EXPECT_EQ(QImage(QStringLiteral(":/img/qwah_led.png")).size(), QSize(9, 72));
}

} // namespace
