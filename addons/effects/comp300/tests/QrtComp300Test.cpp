// The compressor: its texts and program, the two meters, the meter-kind
// switch restarting the meters, the ratio areas and the master page binding.
#include "addons/effects/comp300/QRT_Comp300.h"
#include "addons/effects/comp300/QrtComp300Editor.h"
#include "addons/effects/comp300/QrtComp300Tables.h"
#include "addons/effects/comp300/ZQRT_Comp300Editor.h"
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZLegend.h"
#include "addons/effects/toolkit/ZMidiEvent.h"
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZRotarySwitch.h"
#include "addons/effects/toolkit/ZTextEdit.h"
#include "addons/effects/toolkit/ZView.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "addons/effects/toolkit/ZVuMeter.h"
#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"
#include "console/MeterNotifier.h"
#include "framework/utilities/tests/ContrastRatio.h"
#include "framework/utilities/tests/ManifestLabels.h"

#include <QImage>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// Formats the plain value it is given. The buffer starts as zeros and one byte less than its size
// is offered, so the result stays terminated.
std::string parameterText(QrtComp300Editor& page, SINT32 index, float plain) {
    char text[kValueTextSize] = {};
    page.storage()->getParameterText(index, plain, text, kValueTextSize - 1);
    return text;
}

struct CompTextCase {
    const char* what;
    SINT32 index;
    float value;
    const char* text;
};

// Row 200 is asked of parameter 1, so both level parameters are covered. Level rows 2, 3, 100 and
// 199 come from the curve, the other level, attack and release rows but that one from the given
// texts.
TEST(QrtComp300, TextsOfItsLists) {
    QrtComp300Editor page;
    const CompTextCase cases[] = {
        {"level 0", 0, 0, "   -oodB"},     {"level 1", 0, 1, "-138.0dB"},     {"level 2", 0, 2, "-120.0dB"},
        {"level 3", 0, 3, "-109.4dB"},     {"level 100", 0, 100, "-18.06dB"}, {"level 199", 0, 199, " -0.13dB"},
        {"level 200", 1, 200, "  0.00dB"}, {"attack 0", 3, 0, "0.022ms"},     {"attack 100", 3, 100, "8.927ms"},
        {"attack 200", 3, 200, "50.40ms"}, {"release 0", 4, 0, " 10.88ms"},   {"release 100", 4, 100, "144.22ms"},
        {"release 200", 4, 200, "544.22ms"}, {"ratio", 2, 3, "12"},           {"meter", 5, 1, "GR"},
        {"midi", 6, 122, "No.122"},
    };
    for (const CompTextCase& row : cases)
        EXPECT_EQ(parameterText(page, row.index, row.value), row.text) << row.what;
    char unit[kValueTextSize] = {};
    // The ratio's unit is kept apart from its value text, which is why the ratio case above
    // expects a bare 12.
    page.storage()->getLabel(2, unit, kValueTextSize - 1);
    EXPECT_STREQ(unit, "  : 1");
}

// The rows between the given ones follow the curves and never fall (the attack
// curve starts flatter than its texts resolve).
TEST(QrtComp300, AttackAndReleaseTextsFollowTheirCurves) {
    const char* const* attack = qrtComp300AttackTexts();
    const char* const* release = qrtComp300ReleaseTexts();
    double lastAttack = -1.0;
    double lastRelease = -1.0;
    for (SINT32 i = 0; i < kQrtComp300TextCount; ++i) {
        // atof skips leading blanks and stops at the unit, so " 10.88ms" reads as 10.88.
        const double a = std::atof(attack[i]);
        const double r = std::atof(release[i]);
        // Equal neighbours are allowed: attack rows 0 and 1 both print 0.022.
        EXPECT_GE(a, lastAttack) << i;
        EXPECT_GE(r, lastRelease) << i;
        // The tolerance covers rounding to two decimals, at most 0.005, and the given attack row
        // 100, which says 8.927 where the curve has 8.9277.
        EXPECT_NEAR(a, 0.022 + 50.378 * std::pow(i / 200.0, 2.5), 0.01) << i;
        EXPECT_NEAR(r, 10.88 + 533.34 * std::pow(i / 200.0, 2.0), 0.01) << i;
        lastAttack = a;
        lastRelease = r;
    }
    // Index 201 lies one past the last text and holds the null that ends the list.
    EXPECT_EQ(attack[kQrtComp300TextCount], nullptr);
}

TEST(QrtComp300, ParametersAndProgram) {
    QrtComp300Editor page;
    ZVornParameterStorage* storage = page.storage();
    const char* names[] = {"Input", "Output", "Comp Ratio", "Attack time", "Release time", "Meter", "Midi "};
    // These are list positions, not units: 2 as the ratio is the third entry, 8, and 106 is a
    // level row of about -16.54 dB.
    const float init1[] = {106, 106, 2, 83, 83, 0, 11};
    ASSERT_EQ(storage->parameterCount(), 7);
    ASSERT_EQ(storage->programCount(), 1);
    char text[kValueTextSize] = {};
    storage->getProgramName(text, kValueTextSize - 1);
    EXPECT_STREQ(text, "Init1");
    for (SINT32 i = 0; i < 7; ++i) {
        storage->getName(i, text, kValueTextSize - 1);
        EXPECT_STREQ(text, names[i]);
        EXPECT_EQ(storage->getType(i), kParameterList) << i;
        EXPECT_FLOAT_EQ(storage->getPlainValue(i), init1[i]) << i;
        // The MIDI parameter has no host index, which is what the -1 for row 6 in the index map
        // says.
        EXPECT_EQ(storage->hostIndexForEffect(i), i < 6 ? i : -1) << i;
    }
    EXPECT_EQ(page.size(), QSize(312, 166));
}

TEST(QrtComp300, MeterWordDrivesBothMeters) {
    struct MeterCase {
        int word;
        SINT32 upper;
        SINT32 lower;
    };
    // The word carries the upper meter in its low byte and the lower one in the next: 127 + (5 <<
    // 8) gives 127, held at the top frame 30, and 5. A plain 3 leaves the lower meter at 0.
    const MeterCase cases[] = {{30 + (30 << 8), 30, 30}, {0, 0, 0}, {127 + (5 << 8), 30, 5}, {3, 3, 0}};
    QrtComp300Editor page;
    ZAnimVuMeter* meters[2] = {};
    // The tag is the channel, 0 or 1, and serves as the array index, so the order of the display
    // controls does not matter.
    const auto& displays = page.panel()->displayControls();
    for (SINT32 i = 0; i < displays.count(); ++i)
        if (auto* meter = dynamic_cast<ZAnimVuMeter*>(displays.atChecked(i))) meters[meter->getTag()] = meter;
    ASSERT_NE(meters[0], nullptr);
    ASSERT_NE(meters[1], nullptr);
    const auto frame = [](ZAnimVuMeter* meter) {
        // A full value of 1.0 gives 31, one past the last frame, so it is held at 30.
        const SINT32 f = SINT32(31.0f * meter->getValue());
        return f > 30 ? 30 : f;
    };
    for (const MeterCase& row : cases) {
        // The page takes the word first and updateMeters() then moves the meters, so the frames
        // can be read at once without waiting for events.
        page.meterChanged(row.word);
        page.panel()->updateMeters();
        EXPECT_EQ(frame(meters[0]), row.upper) << row.word;
        EXPECT_EQ(frame(meters[1]), row.lower) << row.word;
    }
}

// Restarts are counted through the startMeter signal. The slots number parameters from one, so
// parameter6Changed() is the meter kind at index 5.
TEST(QrtComp300, SwitchingTheMeterKindRestartsTheMeter) {
    QrtComp300Editor page;
    int starts = 0;
    QObject::connect(&page, &QrtEditor::startMeter, [&starts] { ++starts; });
    page.parameter6Changed(1);
    EXPECT_EQ(starts, 1);
    // Going back to the first kind has to restart the meter as well.
    page.parameter6Changed(0);
    EXPECT_EQ(starts, 2);
    // The first and the last parameter have nothing to do with the meter kind, so the count has to
    // stay at 2.
    page.parameter1Changed(50);
    page.parameter7Changed(1);
    EXPECT_EQ(starts, 2);
}

TEST(QrtComp300, RatioAreasSelectTheRatiosInOrder) {
    QrtComp300Editor page;
    ZAnimRotarySwitch* ratio = page.compPanel()->ratioSwitch();
    ASSERT_NE(ratio, nullptr);
    ASSERT_EQ(ratio->getPositionCount(), 5);
    // A point inside each area, in the panel's space (the switch sits at 93, 80).
    const ZPoint points[] = {{93 - 3, 80 + 19}, {93 - 3, 80 + 4}, {93 + 12, 80 - 4}, {93 + 26, 80 + 4},
                             {93 + 27, 80 + 19}};
    const char* ratios[] = {"2", "4", "8", "12", "20"};
    for (SINT32 k = 0; k < 5; ++k) {
        // For k = 3 the point lies at 26, 4 from the switch's corner, inside the area 22..31 by
        // 0..8.
        const SINT32 position = ratio->positionAtPoint(points[k]);
        EXPECT_EQ(position, k);
        char text[kValueTextSize] = {};
        // The position is passed on as the parameter's value, which ties each area to its ratio
        // text.
        page.storage()->getValueName(2, position, text, kValueTextSize - 1);
        EXPECT_STREQ(text, ratios[k]);
    }
    // The middle of the switch, at 11, 11 from its corner, lies in none of the areas.
    EXPECT_EQ(ratio->positionAtPoint(ZPoint{93 + 11, 80 + 11}), -1);
}

TEST(QrtComp300, CoreSelectsTheMidiController) {
    QrtComp300Editor page;
    // changeParameter() takes a normalised value, so controller number 74 is converted first. The
    // change then has to reach the effect's MIDI event object.
    page.wrapper().changeParameter(6, page.storage()->toNormalised(6, 74));
    auto* midi = static_cast<ZOldEffect_tollan*>(page.effect())->getOldMidiEvent();
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->selectedController(), 74);
    // A failed cast gives null, so the check after it also proves that the page built the
    // compressor's own core.
    auto* core = dynamic_cast<QRT_Comp300*>(page.effect()->pluginCore());
    ASSERT_NE(core, nullptr);
    // The test sets no rate; this is the one the core has once the page is built.
    EXPECT_DOUBLE_EQ(core->sampleRate(), 44100.0);
}

TEST(QrtComp300, MasterPageBindsInputAndTheMasterMeter) {
    // Declared before the page, so it is destroyed after it and outlives the page's use of it.
    maineditor_test::EditorCore core;
    QrtMasterEditorIEditorExtensionsWithMeter<QrtComp300Editor> master(nullptr);
    master.attachMemAPI(core.core);
    ASSERT_NE(master.notifier(0), nullptr);
    // Addresses count parameters from one: notifier 0 belongs to kParameter1.
    EXPECT_EQ(master.notifier(0)->namedAddress(), QStringLiteral("00kMultiMasterEffectParam16/kParameter1"));
    EXPECT_EQ(master.storage()->effectIndexForHost(0), 0);
    const auto meters = master.findChildren<CMeterNotifier_tollan*>();
    // One notifier serves both meters, since a single word carries the two levels.
    ASSERT_EQ(meters.size(), 1);
    EXPECT_EQ(meters[0]->namedAddress(), QStringLiteral("00kMultiMasterEffectMeter/kLevelMeter"));
}

TEST(QrtComp300, ImagesHaveTheirGivenSizes) {
    EXPECT_EQ(QImage(QStringLiteral(":/img/comp_bak.png")).size(), QSize(312, 166));
    // The strips hold their frames one below the other: 31 knob frames of 23 pixels make 713, and
    // 31 meter frames of 34 make 1054.
    EXPECT_EQ(QImage(QStringLiteral(":/img/comp_knb.png")).size(), QSize(23, 713));
    EXPECT_EQ(QImage(QStringLiteral(":/img/comp_vum.png")).size(), QSize(82, 1054));
}

// The meters are needle meters a user reads, not plain ovals: a face with a
// scale whose numbers (0, 5, 10) read at 4.5:1 in letters 7 pixels high, and
// a needle that sweeps from the scale's left end (frame 0) to its right end.
TEST(QrtComp300, TheMetersShowAScaleAndANeedle) {
    const QImage strip = QImage(QStringLiteral(":/img/comp_vum.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(strip.size(), QSize(82, 1054));
    constexpr int kFrameHeight = 34;
    const QImage first = strip.copy(0, 0, 82, kFrameHeight);
    // Frame 30 starts at row 1020 and ends with the strip at 1054.
    const QImage last = strip.copy(0, 30 * kFrameHeight, 82, kFrameHeight);
    // The numbers stand in the face's top corners and its top middle.
    for (const QRect& box : {QRect(4, 6, 24, 16), QRect(30, 1, 22, 14), QRect(54, 6, 24, 16)}) {
        SCOPED_TRACE(box.x());
        const tollan_test::DrawnText read = tollan_test::textIn(first, box);
        EXPECT_GE(read.contrast, 4.5);
        EXPECT_GE(read.ink.height(), 7);
    }
    // The needle: in the lower left of the face at frame 0, the lower right at
    // 30 (below the scale's ticks).
    auto needleAt = [](const QImage& frame, int x) {
        // Counts the pixels darker than grey 80 in rows 28 to 32 of one column.
        int dark = 0;
        for (int y = 28; y < 33; ++y)
            dark += qGray(frame.pixel(x, y)) < 80 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(needleAt(first, 25), 0);
    // Columns 25 and 57 lie equally far from the face's middle at 41. The empty side matters as
    // much as the dark one: it shows that the dark pixels move with the needle and are not part of
    // the face.
    EXPECT_EQ(needleAt(first, 57), 0);
    EXPECT_GT(needleAt(last, 57), 0);
    EXPECT_EQ(needleAt(last, 25), 0);
}

// Adds the origin that getGlobalOrigin() writes into its argument, so rectangles from different
// views can be compared in the panel's space.
ZRect inPanel(const ZPane& pane, ZRect rect) {
    ZPoint origin;
    pane.getGlobalOrigin(origin);
    return ZRect{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
}

// Every visible pane the panel draws but the background, with where it draws.
std::vector<std::pair<ZPane*, ZRect>> drawnPanes(ZGuiEditor& panel) {
    std::vector<std::pair<ZPane*, ZRect>> drawn;
    std::vector<ZView*> views{panel.getMainView()};
    // Walks nested views with a list of its own instead of recursion. A view is searched but not
    // listed itself, and a hidden one is skipped with all it holds.
    while (!views.empty()) {
        ZView* view = views.back();
        views.pop_back();
        for (SINT32 i = 0; i < view->getChildCount(); ++i) {
            ZPane* pane = view->childAt(i);
            if (!pane || !pane->isVisible()) continue;
            if (auto* inner = dynamic_cast<ZView*>(pane)) {
                views.push_back(inner);
                continue;
            }
            ZRect rect;
            pane->getDrawRect(rect);
            rect = inPanel(*pane, rect);
            // The background is told by being a picture as wide as the panel, 312; narrower
            // pictures stay in, and other panes do whatever their width.
            if (!dynamic_cast<ZPicture*>(pane) || rect.width() < ZQRT_Comp300Editor::kWidth) drawn.emplace_back(pane, rect);
        }
    }
    return drawn;
}

// The two meters show one kind of level, the one the meter switch chooses:
// a caption right of each names it in the instrument's words, follows the
// switch, reads at 4.5:1 in letters 7 pixels high and covers nothing else.
TEST(QrtComp300, EachMetersCaptionSaysWhatItShows) {
    QrtComp300Editor page;
    ZQRT_Comp300Editor* panel = page.compPanel();
    EXPECT_TRUE(panel->unplacedLegends().empty());
    std::vector<ZLegend*> captions;
    // The switch's own legend has the same tag, so the missing name singles out the captions. They
    // are matched to the meters by position below, so legendsOf() has to give the upper one first.
    for (ZLegend* legend : ZLegend::legendsOf(*panel))
        if (legend->getTag() == kQrtComp300MeterParameter && legend->name().empty()) captions.push_back(legend);
    ASSERT_EQ(captions.size(), 2u);
    const std::vector<std::pair<ZPane*, ZRect>> panes = drawnPanes(*panel);
    // Without this the overlap check below would pass with nothing to compare. The knobs,
    // displays, switches and meters alone make 12.
    EXPECT_GT(panes.size(), 10u);

    // The meters, upper and lower: each caption just right of its own, within
    // its height and the panel; nothing else under it, other texts a clear pixel away.
    const ZRect meters[] = {{200, 49, 282, 83}, {200, 102, 282, 136}};
    std::vector<ZRect> boxes;
    for (std::size_t m = 0; m < captions.size(); ++m) {
        SCOPED_TRACE(m);
        ZRect box;
        captions[m]->getRect(box);
        box = inPanel(*captions[m], box);
        boxes.push_back(box);
        // The layout leaves a gap of 2 between meter and caption; up to 4 is accepted here.
        EXPECT_TRUE(box.left >= meters[m].right && box.left <= meters[m].right + 4 && box.top >= meters[m].top &&
                    box.bottom <= meters[m].bottom && box.right <= ZQRT_Comp300Editor::kWidth)
            << box.left << "," << box.top << " " << box.right << "," << box.bottom;
        for (const auto& [pane, drawn] : panes) {
            if (pane == captions[m]) continue;
            const SINT32 gap = dynamic_cast<ZLegend*>(pane) || dynamic_cast<ZTextEdit*>(pane) ? ZLegend::kTextGap : 0;
            // Two rectangles overlap when they cross on both axes; edges that just touch do not
            // count. The gap widens the other pane on all four sides.
            EXPECT_FALSE(box.left < drawn.right + gap && drawn.left - gap < box.right && box.top < drawn.bottom + gap &&
                         drawn.top - gap < box.bottom)
                << "over " << typeid(*pane).name() << " tag " << pane->getTag();
        }
    }

    struct CaptionCase {
        float kind;
        const char* text;
    };
    // GR comes first because the program starts on Out, so each round is a real change of the
    // switch.
    const CaptionCase cases[] = {{1, "GR"}, {0, "Out"}};
    // Null in the first round, so pictures are compared from the second one on.
    QImage before;
    for (const CaptionCase& row : cases) {
        SCOPED_TRACE(row.text);
        // As a value from the instrument arrives: the page's idle pass takes it.
        page.storage()->setValue(kQrtComp300MeterParameter,
                                 page.storage()->toNormalised(kQrtComp300MeterParameter, row.kind));
        const QImage picture = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (std::size_t m = 0; m < captions.size(); ++m) {
            SCOPED_TRACE(m);
            const ZRect& box = boxes[m];
            EXPECT_EQ(captions[m]->text(), row.text);
            const tollan_test::DrawnText read =
                tollan_test::textIn(picture, QRect(box.left - 1, box.top - 1, box.width() + 2, box.height() + 2));
            EXPECT_GE(read.contrast, 4.5);
            EXPECT_GE(read.ink.height(), 7);
            if (before.isNull()) continue;
            // Compares the caption's box in the GR and the Out picture, since text() could change
            // without the drawing following it.
            int changed = 0;
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x) changed += picture.pixel(x, y) != before.pixel(x, y);
            EXPECT_GT(changed, 10);
        }
        before = picture;
    }

    // The Meter parameter's row says the switch's own caption; its values are the meters' words.
    const QStringList words = page.property(QrtEditor::kParameterCaptionsProperty).toStringList();
    // Asserted because index 5 is read next.
    ASSERT_GT(words.size(), 5);
    EXPECT_EQ(words.at(5), QStringLiteral("Meter"));
}

// The meter switch, its caption and the meters' captions name what the meters
// show in one word each: the switch's picture is written with the words the
// captions read, whatever the page is bound to.
TEST(QrtComp300, TheMeterSwitchAndItsCaptionsSayOneWord) {
    QStringList words;
    for (const char* word : kQrtComp300MeterWords) words << QString::fromLatin1(word);
    // Ties the picture to the table: the words the manifest lists for comp_tsw.png have to equal
    // kQrtComp300MeterWords, in the same order.
    EXPECT_EQ(tollan_test::manifestLabels(QStringLiteral(TOLLAN_COMP300_MANIFEST), QStringLiteral("comp_tsw.png")), words);

    QrtComp300Editor page;
    ZQRT_Comp300Editor* panel = page.compPanel();
    ZLegend* switchLegend = nullptr;
    std::vector<ZLegend*> meterCaptions;
    for (ZLegend* legend : ZLegend::legendsOf(*panel)) {
        if (legend->getTag() != kQrtComp300MeterParameter) continue;
        if (legend->name().empty())
            meterCaptions.push_back(legend);
        else
            switchLegend = legend;
    }
    ASSERT_NE(switchLegend, nullptr);
    ASSERT_EQ(meterCaptions.size(), 2u);
    // A word's index is the meter parameter's value: 0 is Out and 1 is GR.
    for (int kind = 0; kind < int(words.size()); ++kind) {
        const std::string word = words.at(kind).toStdString();
        SCOPED_TRACE(word);
        EXPECT_EQ(parameterText(page, kQrtComp300MeterParameter, float(kind)), word);
        page.storage()->setValue(kQrtComp300MeterParameter,
                                 page.storage()->toNormalised(kQrtComp300MeterParameter, float(kind)));
        // The picture is dropped; the page is drawn so that the new value has reached the legends
        // before their texts are read.
        page.grab();
        // The switch's legend puts its name before the value, as in "Meter GR", where the captions
        // give the word alone.
        EXPECT_EQ(switchLegend->text(), "Meter " + word);
        for (ZLegend* caption : meterCaptions) EXPECT_EQ(caption->text(), word);
    }
}

// The ratio switch writes every ratio alike: "20" in letters as high and as
// heavy as those of "4".
TEST(QrtComp300, TheRatioSwitchWritesEveryRatioInOneFont) {
    const QImage strip = QImage(QStringLiteral(":/img/comp_lsw.png")).convertToFormat(QImage::Format_RGB32);
    // Five frames of 23 pixels, one for each ratio.
    ASSERT_EQ(strip.size(), QSize(23, 115));
    std::vector<int> heights;
    std::vector<int> strokes;
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        // Inside the frame's border.
        const QRect inside(1, frame * 23 + 1, 21, 21);
        const tollan_test::DrawnText read = tollan_test::textIn(strip, inside);
        ASSERT_FALSE(read.ink.isEmpty());
        EXPECT_GE(read.contrast, 4.5);
        heights.push_back(read.ink.height());
        // The stroke: the commonest length of a run of ink along a row.
        const QColor ground(strip.pixel(inside.left() + 1, inside.top() + 1));
        std::vector<int> runs;
        for (int y = read.ink.top(); y <= read.ink.bottom(); ++y) {
            int run = 0;
            // Goes one pixel past the right edge, where ink is false without a pixel being read,
            // so a run that touches the edge is still closed and counted.
            for (int x = inside.left(); x <= inside.right() + 1; ++x) {
                const bool ink = x <= inside.right() && tollan_test::contrastRatio(QColor(strip.pixel(x, y)), ground) >= 3.0;
                if (ink) {
                    ++run;
                } else if (run > 0) {
                    runs.push_back(run);
                    run = 0;
                }
            }
        }
        // With no runs there would be no middle element to take below.
        ASSERT_FALSE(runs.empty());
        std::sort(runs.begin(), runs.end());
        // Takes the middle of the sorted lengths: 2, 2, 2, 3, 9 give 2, so a few long horizontal
        // bars do not set the stroke.
        strokes.push_back(runs[runs.size() / 2]);
    }
    for (int frame = 1; frame < 5; ++frame) {
        // Frame 0, the ratio 2, is the measure for the other four: heights have to match it
        // exactly, while strokes may differ by one pixel.
        EXPECT_EQ(heights[std::size_t(frame)], heights[0]) << frame;
        EXPECT_LE(std::abs(strokes[std::size_t(frame)] - strokes[0]), 1) << frame;
    }
}

} // namespace
