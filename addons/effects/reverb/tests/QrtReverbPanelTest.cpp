// The reverb panel: its display of the parameter being changed, the decay
// graph it draws, and the graph's answer to the sliders.
#include "addons/effects/reverb/QrtReverbEditors.h"
#include "addons/effects/reverb/ZQRT_ReverbEditor.h"
#include "addons/effects/reverb/ZQRT_ReverbGraph.h"
#include "addons/effects/reverb/ZQRT_ReverbTextEdit.h"
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZSlider.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "framework/utilities/tests/ContrastRatio.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// What differs between the two reverbs: how the page is made and which tag its resting label
// carries. The lambdas below capture nothing, so they convert to the plain function pointer.
struct ReverbKind {
    const char* name;
    std::unique_ptr<QrtReverbEditor> (*make)();
    SINT32 defaultLabel;
};

const ReverbKind kKinds[] = {
    {"hall", [] { return std::unique_ptr<QrtReverbEditor>(new QrtReverbHallEditor); }, 1009},
    {"room", [] { return std::unique_ptr<QrtReverbEditor>(new QrtReverbRoomEditor); }, 1010},
};

// The panel takes normalised values, while the tests are written in plain steps; the page's own
// storage converts, so the range of each parameter is not repeated here.
float normalised(QrtReverbEditor& page, SINT32 parameter, float plain) {
    return page.storage()->toNormalised(parameter, plain);
}

// Only the given parameter's label and field are visible, or none for -2.
void expectShown(ZQRT_ReverbEditor& panel, SINT32 parameter) {
    for (SINT32 p = 0; p < 9; ++p) {
        EXPECT_EQ(panel.label(p)->isVisible(), p == parameter) << p;
        EXPECT_EQ(panel.valueField(p)->isVisible(), p == parameter) << p;
    }
    // Checked as well because the resting label and a parameter's label must not be visible
    // together.
    EXPECT_EQ(panel.defaultLabel()->isVisible(), parameter == ZQRT_ReverbEditor::kAtRest);
}

TEST(QrtReverbPanel, BuildsItsPanesForEachReverb) {
    for (const ReverbKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        auto page = kind.make();
        EXPECT_EQ(page->size(), QSize(312, 166));
        ZQRT_ReverbEditor& panel = *page->reverbPanel();
        ASSERT_NE(panel.graph(), nullptr);
        ASSERT_NE(panel.defaultLabel(), nullptr);
        EXPECT_EQ(panel.defaultLabel()->getTag(), kind.defaultLabel);
        // The label strip's rows run in slider order.
        const SINT32 labelTags[] = {1000, 1004, 1001, 1002, 1003, 1005, 1006, 1007, 1008};
        // Label tags do not follow the parameter number: parameter 1 has tag 1004. The fields'
        // tags do, because a field is tagged with its parameter.
        for (SINT32 p = 0; p < 9; ++p) {
            ASSERT_NE(panel.label(p), nullptr);
            EXPECT_EQ(panel.label(p)->getTag(), labelTags[p]);
            ASSERT_NE(panel.valueField(p), nullptr);
            EXPECT_EQ(panel.valueField(p)->getTag(), p);
        }
        expectShown(panel, ZQRT_ReverbEditor::kAtRest);
        // The nine sliders' parameters and one more, number 9, which has no label or field.
        EXPECT_EQ(page->storage()->parameterCount(), 10);
        // Closing must clear the panel's pointers, so that the getters return null rather than
        // panes that are gone.
        panel.close();
        EXPECT_EQ(panel.graph(), nullptr);
        EXPECT_EQ(panel.label(0), nullptr);
    }
}

TEST(QrtReverbPanel, ChangeShowsItsLabelAndValueUpperCased) {
    struct Case {
        SINT32 kind;
        SINT32 parameter;
        float plain;
        const char* text;
    };
    // The same time step reads differently in the two reverbs, 6.5 s against 5.3 s for step 50, so
    // a case names its kind too. The leading spaces are part of the expected text, and the capital
    // S and KHZ show that the upper-casing ran.
    const Case cases[] = {{0, 0, 50, " 6.5S"},   {1, 0, 50, " 5.3S"}, {0, 0, 69, "18.0S"},
                          {1, 0, 69, "10.0S"},   {0, 6, 8, "0.8"},    {0, 3, 52, " 8.0KHZ"},
                          {1, 2, 127, "200.0MS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << kKinds[c.kind].name << " " << c.parameter);
        auto page = kKinds[c.kind].make();
        ZQRT_ReverbEditor& panel = *page->reverbPanel();
        panel.valueChanged(c.parameter, normalised(*page, c.parameter, c.plain));
        // valueChanged is followed by updateDisplay, whose argument is the clock in ms; the tests
        // pass it by hand, so no real time has to go by.
        panel.updateDisplay(1000);
        expectShown(panel, c.parameter);
        ZQRT_ReverbTextEdit* field = panel.valueField(c.parameter);
        // Asks for the text to be formed again, which takes the updateText route through the
        // upper-casing.
        field->updateText();
        EXPECT_STREQ(field->text(), c.text);
    }
}

TEST(QrtReverbPanel, DisplayReturnsToTheDefaultLabelAfterItsHold) {
    auto page = kKinds[0].make();
    ZQRT_ReverbEditor& panel = *page->reverbPanel();
    panel.valueChanged(3, normalised(*page, 3, 10));
    panel.updateDisplay(1000);
    expectShown(panel, 3);
    panel.updateDisplay(2500); // exactly 1500 ms: still held
    expectShown(panel, 3);
    // 1501 ms after the switch is the first whole millisecond past the hold, so this and the check
    // before it pin the limit from both sides.
    panel.updateDisplay(2501);
    expectShown(panel, ZQRT_ReverbEditor::kAtRest);
    EXPECT_EQ(panel.shownParameter(), ZQRT_ReverbEditor::kAtRest);
    // Returning to rest also clears the switch time, not just the shown parameter.
    EXPECT_EQ(panel.switchTime(), 0u);
    // At rest, time passing changes nothing.
    panel.updateDisplay(9000);
    expectShown(panel, ZQRT_ReverbEditor::kAtRest);
}

TEST(QrtReverbPanel, SecondChangeWithinTheHoldRestartsIt) {
    auto page = kKinds[1].make();
    ZQRT_ReverbEditor& panel = *page->reverbPanel();
    panel.valueChanged(5, normalised(*page, 5, 10));
    panel.updateDisplay(1000);
    panel.valueChanged(5, normalised(*page, 5, 12));
    // The same parameter changes again, so nothing visible switches, yet the hold must now count
    // from 2000 and last through 3500.
    panel.updateDisplay(2000);
    expectShown(panel, 5);
    panel.updateDisplay(2600); // past the first hold, within the second
    expectShown(panel, 5);
    // 1501 ms after the second change, the label gives way.
    panel.updateDisplay(3501);
    expectShown(panel, ZQRT_ReverbEditor::kAtRest);
}

TEST(QrtReverbPanel, GraphSelectChangesNeitherDisplayNorGraph) {
    auto page = kKinds[0].make();
    ZQRT_ReverbEditor& panel = *page->reverbPanel();
    // Taken before the change, so the comparison below would notice any effect on the curve.
    const auto rows = panel.graph()->envelopeRows();
    // Both entry points are tried, since a value can be set on the panel or reported to it.
    panel.setParameter(9, 1.0f);
    panel.valueChanged(9, 1.0f);
    panel.updateDisplay(1000);
    expectShown(panel, ZQRT_ReverbEditor::kAtRest);
    EXPECT_EQ(panel.graph()->envelopeRows(), rows);
    EXPECT_EQ(panel.graph()->getView(), 0);
}

// The change of a parameter the panel has no label for (its storage's count
// is one past the last) switches nothing.
TEST(QrtReverbPanel, ChangeOfNoParameterShowsNothing) {
    auto page = kKinds[1].make();
    ZQRT_ReverbEditor& panel = *page->reverbPanel();
    // 10 equals the storage's parameter count, 11 lies beyond it, -1 lies below the range, and
    // 30003 is the graph's own tag.
    for (SINT32 tag : {10, 11, -1, 30003}) {
        panel.valueChanged(tag, 0.5f);
        panel.updateDisplay(1000);
        expectShown(panel, ZQRT_ReverbEditor::kAtRest);
    }
}

TEST(QrtReverbPanel, SliderValuesReachTheGraph) {
    auto page = kKinds[0].make();
    ZQRT_ReverbEditor& panel = *page->reverbPanel();
    ZQRT_ReverbGraph& graph = *panel.graph();
    const auto rows = graph.envelopeRows();
    // Step 127 is a delay of 200 ms, exactly three columns of 200 / 3 ms. The sampling phase
    // therefore stays the same and the curve must move by three whole columns, with nothing in the
    // first three.
    panel.setParameter(2, normalised(*page, 2, 127));
    EXPECT_EQ(graph.initialDelayStep(), 127);
    const auto delayed = graph.envelopeRows();
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_EQ(delayed[c], 0) << c;
    for (std::size_t c = 3; c < delayed.size(); ++c)
        EXPECT_EQ(delayed[c], rows[c - 3]) << c;
    panel.setParameter(1, normalised(*page, 1, 4));
    EXPECT_EQ(graph.diffusionStep(), 4);
    // A longer reverb time raises the tail.
    panel.setParameter(2, normalised(*page, 2, 0));
    // The delay was put back to 0 just before, so its shift cannot disturb the comparison with the
    // first rows. The diffusion step set above does not enter the curve.
    panel.setParameter(0, normalised(*page, 0, 69));
    const auto longer = graph.envelopeRows();
    // Column 40 lies more than 2.6 s along the axis, well into the tail.
    EXPECT_GT(longer[40], rows[40]);
}

// The dots for the default settings: in each column the dot at the envelope's
// row, over the background elsewhere.
TEST(QrtReverbPanel, GraphDrawsTheDotsOfTheDefaultSettings) {
    for (const ReverbKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        auto page = kind.make();
        const QImage picture = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage dots =
            QImage(QStringLiteral(":/img/qrev_led.png")).convertToFormat(QImage::Format_RGB32);
        const QImage background =
            QImage(QStringLiteral(":/img/qrev_bak.png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(dots.isNull());
        // The middle of the eighth 4-pixel cell of the dot strip, the cell the graph draws from
        // when it has eight dot rows.
        const QRgb lit = dots.pixel(2, 4 * 7 + 2);
        // (53, 47) is the middle of the bottom-left dot's place. If the background had the dot's
        // colour there, finding a dot would prove nothing.
        ASSERT_NE(lit, background.pixel(53, 47));
        const auto rows = page->reverbPanel()->graph()->envelopeRows();
        for (SINT32 c = 0; c < 60; ++c) {
            const SINT32 row = rows[std::size_t(c)];
            // The middle of the column's dot, from a left edge of 51 and a pitch of 4: column 10
            // gives 93.
            const int x = 51 + 4 * c + 2;
            // Rows count upwards while y counts down, so row 3 is looked for at y = 35.
            EXPECT_EQ(picture.pixel(x, 45 - 4 * row + 2), lit) << c;
            // Two rows above the envelope there is no dot unless the next column climbs there.
            if (row + 2 <= 8 && (c + 1 >= 60 || rows[std::size_t(c + 1)] <= row + 1) &&
                (c == 0 || rows[std::size_t(c - 1)] <= row + 1)) {
                // A climb is filled in the column it starts from: from row 2 to row 6 this column
                // also has dots in 3, 4 and 5, and row 4 would not show the background.
                EXPECT_EQ(picture.pixel(x, 45 - 4 * (row + 2) + 2),
                          background.pixel(x, 45 - 4 * (row + 2) + 2))
                    << c;
            }
        }
    }
}

// The graph names its axes: seconds along the bottom, decibels down the left,
// each label readable on the drawn panel (4.5:1 against the graph's
// background, at least 7 inked rows) and clear of the dots' area.
TEST(QrtReverbPanel, GraphLabelsItsAxes) {
    for (const ReverbKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        auto page = kind.make();
        const ZQRT_ReverbGraph& graph = *page->reverbPanel()->graph();
        const QImage picture = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ZRect graphRect;
        graph.getRect(graphRect);
        const QRect area(graphRect.left, graphRect.top, graphRect.width(), graphRect.height());
        // Columns 0-59, rows 0-8 of 4-pixel dots from the bottom-left one at (51, 45).
        const QRect dots(51, 45 - 4 * 8, 4 * 60, 4 * 9);
        const auto labels = graph.axisLabels();
        std::vector<std::string> texts;
        for (const auto& label : labels)
            texts.push_back(label.text);
        // Looked up by text, not by position, so the order of the labels may change freely.
        for (const char* expected : {"1", "2", "3", "4 s", "0", "dB", "-60"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(expected)), texts.end()) << expected;
        for (const auto& label : labels) {
            SCOPED_TRACE(label.text);
            const QRect box(label.rect.left, label.rect.top, label.rect.width(), label.rect.height());
            // The label boxes, the graph's rectangle and the grabbed picture are compared in the
            // same panel pixels.
            EXPECT_TRUE(area.contains(box));
            EXPECT_FALSE(dots.intersects(box));
            // Only the label's own box is cut out, so the contrast and the ink height are measured
            // without the dots or the other labels.
            const tollan_test::DrawnText text = tollan_test::lightTextOn(picture.copy(box), QPoint(0, 0));
            EXPECT_GE(text.contrast, 4.5);
            EXPECT_GE(text.ink.height(), 7);
        }
    }
}

} // namespace
