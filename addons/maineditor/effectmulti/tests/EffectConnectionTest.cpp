// The routing diagram, read from its picture: the image generator marks the
// top-left pixel of frame f of every image with (f, column, 165), so a knob's
// drawn frame and an element switch's half can be read back; whole areas are
// compared with the images that must be there.
#include "framework/utilities/tests/QtTestEnvironment.h"

#include "addons/maineditor/effectmulti/EffectConnection.h"
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "framework/utilities/Utilities.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QPixmapCache>

#include <optional>

namespace {

constexpr int kEffectConnectionTestMarkBlue = 165;
// Spans x 108 to 201 and y 13 to 86. A wire picture is read from its own (0, 0), while a full
// background has to be read from (108, 13) to line up.
const QRect kEffectConnectionTestWireArea(108, 13, 94, 74);

// Same pixel format as resourceImage, because QImage's equality compares formats as well as
// pixels. The result is a snapshot, so a test asks again after each change.
QImage diagramPicture(const EffectConnection& diagram)
{
    return diagram.backgroundPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A picture that fails to load is reported with its path, and the null image is still returned:
// gtest's ASSERT macros use a plain return and can't stand in a function with a result.
QImage resourceImage(const char* path)
{
    const QImage image(QString::fromLatin1(path));
    EXPECT_FALSE(image.isNull()) << path;
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The frame whose mark is at (x, y), if a marked frame starts there.
std::optional<int> frameAt(const QImage& picture, int x, int y)
{
    const QRgb pixel = picture.pixel(x, y);
    // Other pixels have a red value too, so both fixed parts of the mark are checked first: (16,
    // 0, 165) gives 16. The empty optional equals no int, so an expected frame fails where no mark
    // was drawn.
    if (qBlue(pixel) != kEffectConnectionTestMarkBlue || qGreen(pixel) != 0)
        return std::nullopt;
    return qRed(pixel);
}

// Whether the area of the picture shows the source rectangle of the image
// wherever the image is opaque (a round knob leaves its corners to the background).
bool areaShows(const QImage& picture, const QRect& area, const QImage& image, QPoint from = {})
{
    // The area sets how much is compared; from moves the reading place in the image, so one frame
    // can be picked out of a strip. Both rectangles must lie inside their pictures.
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QRgb source = image.pixel(from.x() + x, from.y() + y);
            if (qAlpha(source) == 255 && picture.pixel(area.left() + x, area.top() + y) != source)
                return false;
        }
    }
    return true;
}

bool wireShows(const QImage& picture, const char* wire)
{
    return areaShows(picture, kEffectConnectionTestWireArea, resourceImage(wire));
}

} // namespace

TEST(EffectConnection, DrawsNothingBeforeItsFirstModeAndCountsTheInsertionOff)
{
    EffectConnection diagram(nullptr);
    EXPECT_EQ(diagram.size(), QSize(502, 94));
    EXPECT_EQ(diagram.objectName(), QStringLiteral("EffectConnection"));
    EXPECT_FALSE(diagram.insertionOn());
    diagram.setChorusReturn(100);
    diagram.setElementSw(0, true);
    diagram.setEffectConnection(2);
    // Neither the connection nor the part number brings a wire later on: with insertionOn() false,
    // the mode leaves the wire area to its plain background.
    diagram.setWire9Lit(3);
    EXPECT_TRUE(diagram.backgroundPixmap().isNull());
    // Stored all the same, and drawn by the first mode.
    diagram.setDisplayMode(1);
    const QImage picture = diagramPicture(diagram);
    // 100 * 21 / 128 is 16.4, cut to frame 16.
    EXPECT_EQ(frameAt(picture, 363, 34), 16);
    EXPECT_EQ(frameAt(picture, 5, 4), 1);
    // The insertion was never switched on: no wire yet.
    EXPECT_TRUE(areaShows(picture, kEffectConnectionTestWireArea,
                          resourceImage(":/img/editor/nbqe_efc_bak_lcd_normal.png"), {108, 13}));
}

TEST(EffectConnection, KnobFrameFollowsTheValue)
{
    struct Row {
        int value;
        int frame;
    };
    // The frame is value * 21 / 128 in whole numbers, so 0 to 127 give frames 0 to 20. The pairs
    // 6, 7 and 121, 122 lie on both sides of a step: 6 * 21 = 126 is below 128 and 7 * 21 = 147 is
    // past it; 121 gives 2541 / 128 = 19 and 122 gives 2562 / 128 = 20.
    const Row rows[] = {{127, 20}, {64, 10}, {0, 0}, {6, 0}, {7, 1}, {121, 19}, {122, 20}};
    EffectConnection diagram(nullptr);
    diagram.setDisplayMode(0);
    for (const Row& row : rows) {
        diagram.setChorusReturn(row.value);
        diagram.setChorusPan(row.value);
        const QImage picture = diagramPicture(diagram);
        EXPECT_EQ(frameAt(picture, 363, 34), row.frame) << row.value;
        EXPECT_EQ(frameAt(picture, 387, 34), row.frame) << row.value;
        // The pan knob comes from the centred strip.
        const QImage centre = resourceImage(":/img/editor/nbqe_efc_knb_center.png");
        // Both strips carry the same marks, so the frame number can't tell which one was used; the
        // pixels can. Frames are 11 high and stacked downwards: frame 10 starts at y 110.
        EXPECT_TRUE(areaShows(picture, {387, 34, 11, 11}, centre, {0, 11 * row.frame})) << row.value;
    }
}

TEST(EffectConnection, ValuesOutsideTheirRangeAreIgnored)
{
    EffectConnection diagram(nullptr);
    diagram.setDisplayMode(1);
    diagram.setElementSw(2, true);
    // The numbered setters count elements from 1 and elementOut counts from 0, so this output is
    // read back below as elementOut(2).
    diagram.setElementOut3(1);
    diagram.setSendChorus(50);
    const QImage before = diagramPicture(diagram);
    // Outputs run from 0 to 2 and sends from 0 to 127, so 3, 128 and -1 are the nearest values
    // outside. They aren't clamped: 128 leaves the send at 50 instead of moving it to 127.
    diagram.setElementOut3(3);
    diagram.setSendChorus(128);
    diagram.setSendChorus(-1);
    diagram.setElementOut(2, -1);
    // Elements outside 0-7 change nothing either.
    diagram.setElementSw(8, true);
    diagram.setElementSw(-1, true);
    diagram.setElementOut(8, 2);
    diagram.setElementOut(-3, 2);
    diagram.setDrumKeyOut(3);
    EXPECT_EQ(diagram.elementOut(2), 1);
    EXPECT_EQ(diagram.sendChorus(), 50);
    EXPECT_EQ(diagramPicture(diagram), before);
    EXPECT_EQ(frameAt(before, 243, 34), 50 * 21 / 128);
}

// Its knobs, switch, arrows and every mode's pictures are the editor's shared
// ones: none is decoded again when another view asks for it.
TEST(EffectConnection, ItsPicturesAreTheSharedOnes)
{
    QPixmapCache::clear();
    EffectConnection diagram(nullptr);
    for (int mode : {0, 1, 2, 5})
        diagram.setDisplayMode(mode);
    // Read after all four modes have been set, since each can bring pictures of its own; from here
    // on a request that decodes would raise the count.
    const int decoded = NS_Utilities_tollan::testing::picturesDecodedOnAsking();
    for (const char* name :
         {"nbqe_efc_knb_left", "nbqe_efc_knb_center", "nbqe_nsw_efc_lcd", "nbqe_efc_arw_ore_off",
          "nbqe_efc_arw_gre_off", "nbqe_efc_arw_blu_off", "nbqe_efc_arw_ore_on", "nbqe_efc_arw_gre_on",
          "nbqe_efc_arw_blu_on", "nbqe_bak_lcd_mul_com", "nbqe_efc_lcd_wire_5", "nbqe_efc_bak_lcd_normal",
          "nbqe_efc_arw_normal", "nbqe_efc_bak_lcd_drum", "nbqe_efc_bak_lcd_mul_com", "nbqe_efc_arw_vnet"})
        EXPECT_FALSE(NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/editor/%1.png").arg(QLatin1String(name)))
                         .isNull())
            << name;
    // The lit arrows are in the list although no element was switched on here, so they have to be
    // loaded before they are first drawn.
    EXPECT_EQ(NS_Utilities_tollan::testing::picturesDecodedOnAsking(), decoded);
}

// Each mode's small knobs stand where the diagram's caption table has them in
// that mode's state, and every caption the state shows reads on the drawn
// diagram, over its wiring and knobs.
TEST(EffectConnection, EachModesKnobsAreCaptionedReadably)
{
    CaptionPage table;
    QString error;
    ASSERT_TRUE(caption_state::readTable(QStringLiteral("EffectConnection"), table, error)) << error.toStdString();
    const struct {
        int mode;
        const char* state;
    } modes[] = {{0, "multiCommon"}, {1, "normal"}, {2, "drum"}, {5, "audioInput"}};
    EffectConnection diagram(nullptr);
    for (const auto& m : modes) {
        SCOPED_TRACE(m.state);
        diagram.setDisplayMode(m.mode);
        // Modes are matched to caption states by name. A state that isn't in the table leaves -1,
        // and the assertion stops the test before that is used as an index.
        int state = -1;
        for (int s = 0; s < table.states.size(); ++s)
            if (table.states.at(s).name == QLatin1String(m.state))
                state = s;
        ASSERT_GE(state, 0);
        // The lists are compared element by element, but the order of the table's rows or of
        // knobAreas isn't part of the rule, so both are sorted by x, then y.
        auto order = [](const QRect& a, const QRect& b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); };
        QList<QRect> drawn = EffectConnection::knobAreas(m.mode);
        QList<QRect> captioned;
        for (int row = 0; row < table.rows.size(); ++row) {
            const QRect rect = table.rows.at(row).rect;
            // A row counts as a knob by its size, kKnobSize square, if the state shows it. A knob
            // without a row, or a row without a knob, makes the lists differ.
            if (rect.size() == QSize(EffectConnection::kKnobSize, EffectConnection::kKnobSize)
                && captionRowShown(table, state, row))
                captioned << rect;
        }
        std::sort(drawn.begin(), drawn.end(), order);
        std::sort(captioned.begin(), captioned.end(), order);
        EXPECT_EQ(captioned, drawn);
        const QImage picture = diagramPicture(diagram);
        const QList<CaptionSeen> seen = captionSeen(table, state);
        // With an empty list the loop below would check nothing and still pass.
        EXPECT_GE(seen.size(), 5);
        for (const CaptionSeen& caption : seen)
            EXPECT_GE(tollan_test::textContrast(picture, caption.box), 4.5) << caption.text.toStdString();
    }
}

TEST(EffectConnection, ModesComposeTheirBackgroundAndOverlay)
{
    struct Row {
        int mode;
        const char* background;
        const char* overlay;
        QPoint overlayAt;
    };
    // Modes 1 and 2 share the overlay and differ in the background; modes 0 and 5 have one of each
    // to themselves.
    const Row rows[] = {
        {0, ":/img/editor/nbqe_bak_lcd_mul_com.png", ":/img/editor/nbqe_efc_lcd_wire_5.png", {28, 7}},
        {1, ":/img/editor/nbqe_efc_bak_lcd_normal.png", ":/img/editor/nbqe_efc_arw_normal.png", {64, 11}},
        {2, ":/img/editor/nbqe_efc_bak_lcd_drum.png", ":/img/editor/nbqe_efc_arw_normal.png", {64, 11}},
        {5, ":/img/editor/nbqe_efc_bak_lcd_mul_com.png", ":/img/editor/nbqe_efc_arw_vnet.png", {8, 38}},
    };
    // One diagram runs through the modes in turn, so remains of the mode before would show in the
    // compared areas.
    EffectConnection diagram(nullptr);
    for (const Row& row : rows) {
        diagram.setDisplayMode(row.mode);
        EXPECT_EQ(diagram.displayMode(), row.mode);
        const QImage picture = diagramPicture(diagram);
        const QImage background = resourceImage(row.background);
        const QImage overlay = resourceImage(row.overlay);
        // A strip along the right edge that nothing else covers, and the whole overlay.
        EXPECT_TRUE(areaShows(picture, {420, 0, 82, 94}, background, {420, 0})) << row.mode;
        EXPECT_TRUE(areaShows(picture, QRect(row.overlayAt, overlay.size()), overlay)) << row.mode;
        // The return, pan and chorus-to-reverb knobs show in every mode.
        EXPECT_EQ(frameAt(picture, 346, 54), 0) << row.mode;
        // No setter has been called, so these are start values: the knob at (346, 54) begins at 0
        // and this one at 63, where 63 * 21 / 128 = 10 is the middle of frames 0 to 20.
        EXPECT_EQ(frameAt(picture, 387, 74), 63 * 21 / 128) << row.mode;
    }
}

TEST(EffectConnection, SendsAreStoredInModeZeroAndShownByAPartMode)
{
    EffectConnection diagram(nullptr);
    diagram.setDisplayMode(0);
    const QImage before = diagramPicture(diagram);
    // Mode 0 shows none of these three values, so the picture must stay identical while they are
    // kept for later.
    diagram.setSendChorus(127);
    diagram.setSendReverb(64);
    diagram.setInsEfSendChorus(127);
    EXPECT_EQ(diagramPicture(diagram), before);
    diagram.setDisplayMode(1);
    QImage picture = diagramPicture(diagram);
    // 127 gives frame 20 and 64 gives frame 10, with no setter called again after the mode change.
    EXPECT_EQ(frameAt(picture, 243, 34), 20);
    EXPECT_EQ(frameAt(picture, 243, 74), 10);
    diagram.setDisplayMode(2);
    picture = diagramPicture(diagram);
    EXPECT_EQ(frameAt(picture, 258, 34), 20);
    EXPECT_EQ(frameAt(picture, 230, 41), 20);
}

TEST(EffectConnection, InsertionWiresFollowTheSwitchAndTheConnection)
{
    struct Row {
        int connection;
        const char* wire;
    };
    // The number in the file name isn't the connection: connection 0 shows wire 3 and connection 3
    // shows wire 9.
    const Row rows[] = {{0, ":/img/editor/nbqe_efc_lcd_wire_3.png"},
                        {1, ":/img/editor/nbqe_efc_lcd_wire_1.png"},
                        {2, ":/img/editor/nbqe_efc_lcd_wire_2.png"},
                        {3, ":/img/editor/nbqe_efc_lcd_wire_9.png"}};
    for (int mode : {1, 2}) {
        EffectConnection diagram(nullptr);
        diagram.setDisplayMode(mode);
        // A fresh diagram already counts the insertion as off but has no wire yet, so this call
        // must draw wire 4 although the stored switch doesn't change. Returning early on an equal
        // value would break it.
        diagram.setInsertionEffectSw(false);
        EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_4.png")) << mode;
        diagram.setInsertionEffectSw(true);
        EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_3.png")) << mode;
        for (const Row& row : rows) {
            diagram.setEffectConnection(row.connection);
            EXPECT_TRUE(wireShows(diagramPicture(diagram), row.wire)) << mode << " " << row.connection;
        }
        // Off shows the thru wire whatever the connection; on again brings the stored one back.
        diagram.setEffectConnection(1);
        diagram.setInsertionEffectSw(false);
        EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_4.png")) << mode;
        // Stored without being drawn while the insertion is off; switching it on then shows wire
        // 2, not the wire of the connection set before.
        diagram.setEffectConnection(2);
        EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_4.png")) << mode;
        diagram.setInsertionEffectSw(true);
        EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_2.png")) << mode;
        // A connection without a wire draws nothing.
        diagram.setEffectConnection(4);
        EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_2.png")) << mode;
    }
}

TEST(EffectConnection, WireNineIsLitOnTheFirstPartOnly)
{
    EffectConnection diagram(nullptr);
    diagram.setDisplayMode(1);
    diagram.setInsertionEffectSw(true);
    // Parts count from 0. With no part set yet the lit wire shows, as it does for part 0; 4 and 7
    // take the _off picture.
    diagram.setEffectConnection(3);
    EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_9.png"));
    diagram.setWire9Lit(4);
    EXPECT_EQ(diagram.wire9PartNumber(), 4);
    EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_9_off.png"));
    diagram.setWire9Lit(7);
    EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_9_off.png"));
    diagram.setWire9Lit(0);
    EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_9.png"));
    // Another connection: the part number is only stored.
    diagram.setEffectConnection(1);
    diagram.setWire9Lit(2);
    EXPECT_EQ(diagram.wire9PartNumber(), 2);
    EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_1.png"));
    // Coming back to connection 3 has to use the part stored meanwhile: 2 isn't the first part, so
    // the wire returns unlit without another setWire9Lit.
    diagram.setEffectConnection(3);
    EXPECT_TRUE(wireShows(diagramPicture(diagram), ":/img/editor/nbqe_efc_lcd_wire_9_off.png"));
}

TEST(EffectConnection, SystemModesNeverDrawAWire)
{
    for (int mode : {0, 5}) {
        EffectConnection diagram(nullptr);
        diagram.setDisplayMode(mode);
        const QImage before = diagramPicture(diagram);
        // Both switch states are gone through, and the insertion is left on so that the
        // connections below would show their wires in mode 1 or 2.
        diagram.setInsertionEffectSw(false);
        diagram.setInsertionEffectSw(true);
        for (int connection = 0; connection < 4; ++connection)
            diagram.setEffectConnection(connection);
        // The loop ends on connection 3, the one whose wire depends on the part, so these calls
        // ask for its unlit and then its lit form.
        diagram.setWire9Lit(3);
        diagram.setWire9Lit(0);
        diagram.setElementSw(1, true);
        diagram.setDrumKeySw(true);
        EXPECT_EQ(diagramPicture(diagram), before) << mode;
    }
}

TEST(EffectConnection, ElementRowsShowSwitchAndOutput)
{
    struct Row {
        int element;
        bool on;
        int output;
        const char* arrow;
    };
    // The output picks the arrow's colour, ore for 0, gre for 1 and blu for 2; the switch picks
    // the off or on picture.
    const Row rows[] = {{0, false, 0, ":/img/editor/nbqe_efc_arw_ore_off.png"},
                        {3, true, 0, ":/img/editor/nbqe_efc_arw_ore_on.png"},
                        {5, true, 1, ":/img/editor/nbqe_efc_arw_gre_on.png"},
                        {6, false, 2, ":/img/editor/nbqe_efc_arw_blu_off.png"},
                        {7, true, 2, ":/img/editor/nbqe_efc_arw_blu_on.png"}};
    EffectConnection diagram(nullptr);
    diagram.setDisplayMode(1);
    for (const Row& row : rows) {
        diagram.setElementSw(row.element, row.on);
        diagram.setElementOut(row.element, row.output);
        const QImage picture = diagramPicture(diagram);
        // Rows are 11 apart: element 5 has its switch at y 4 + 55 = 59 and its arrow at y 60. The
        // arrow is read from y 7 of its picture, for on and off alike.
        EXPECT_EQ(frameAt(picture, 5, 4 + 11 * row.element), row.on ? 1 : 0) << row.element;
        EXPECT_TRUE(areaShows(picture, {32, 5 + 11 * row.element, 11, 7}, resourceImage(row.arrow), {0, 7}))
            << row.element;
    }
}

TEST(EffectConnection, ElementValuesFromDrumModeAppearWhenNormalModeReturns)
{
    EffectConnection diagram(nullptr);
    diagram.setDisplayMode(2);
    const QImage drum = diagramPicture(diagram);
    // Mode 2 has no element rows, so its picture must stay equal while the three values are
    // stored.
    diagram.setElementSw(4, true);
    diagram.setElementOut(4, 2);
    diagram.setElementOut8(1);
    EXPECT_EQ(diagramPicture(diagram), drum);
    diagram.setDisplayMode(1);
    const QImage picture = diagramPicture(diagram);
    EXPECT_EQ(frameAt(picture, 5, 48), 1);
    EXPECT_TRUE(areaShows(picture, {32, 49, 11, 7}, resourceImage(":/img/editor/nbqe_efc_arw_blu_on.png"), {0, 7}));
    // setElementOut8 sets index 7, whose arrow is at y 5 + 77 = 82. Its switch was left alone,
    // hence the off picture.
    EXPECT_TRUE(areaShows(picture, {32, 82, 11, 7}, resourceImage(":/img/editor/nbqe_efc_arw_gre_off.png"), {0, 7}));
}

TEST(EffectConnection, DrumKeyRowShowsSwitchNameAndOutput)
{
    EffectConnection diagram(nullptr);
    diagram.setDisplayMode(2);
    const QImage before = diagramPicture(diagram);
    diagram.setDrumKeySw(true);
    diagram.setDrumKeyOut(1);
    diagram.setDrumKeyName(QStringLiteral("C#1"));
    const QImage picture = diagramPicture(diagram);
    // The drum key's switch takes the place of element 0's, but its arrow is at x 41 instead of
    // 32, as the name stands between them.
    EXPECT_EQ(frameAt(picture, 5, 4), 1);
    EXPECT_TRUE(areaShows(picture, {41, 5, 11, 7}, resourceImage(":/img/editor/nbqe_efc_arw_gre_on.png"), {0, 7}));
    // One pixel of the full text colour is enough: glyph shapes depend on the font, and smoothed
    // edges are blended with the background.
    bool orange = false;
    for (int y = 5; y < 13; ++y) {
        for (int x = 18; x < 36; ++x)
            orange = orange || picture.pixel(x, y) == qRgb(255, 102, 0);
    }
    EXPECT_TRUE(orange);
    // A shorter name erases the old one first.
    diagram.setDrumKeyName(QString());
    // The picture from before the first name shows what lies under the text, so an old glyph left
    // in these 18 x 8 pixels would differ.
    EXPECT_TRUE(areaShows(diagramPicture(diagram), {18, 5, 18, 8}, before, {18, 5}));
}
