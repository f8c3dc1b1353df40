// The master EQ graph: its address layout, value conversions, end-band
// shapes, Q dragging, address lists, resets and pictures.
#include "EqCurvesTestSupport.h"
#include "TestImages.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/MasterEqCurve.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace eq_curves_test;
using tollan_test::ValueMemAPI;

// The four bases stand twenty apart and a band adds its zero-based index, so the five gains are
// parameters 10 to 14 and the shape of the fifth band is parameter 74.
constexpr short kGain = 10;
constexpr short kFreq = 30;
constexpr short kQ = 50;
constexpr short kShape = 70;

// Four parts make a band, in the order gain, frequency, Q, shape. The third and fourth bands leave
// their shape part empty but keep its semicolon, which holds the later bands in step: 20 parts
// carry 18 names.
const QString kMasterAddress = QStringLiteral(
    "00kMultiMasterEqParam8/kEqGain1;00kMultiMasterEqParam8/kEqFrequency1;00kMultiMasterEqParam8/kEqQ1;"
    "00kMultiMasterEqParam8/kEqShape1;00kMultiMasterEqParam8/kEqGain2;00kMultiMasterEqParam8/kEqFrequency2;"
    "00kMultiMasterEqParam8/kEqQ2;00kMultiMasterEqParam8/kEqShape2;00kMultiMasterEqParam8/kEqGain3;"
    "00kMultiMasterEqParam8/kEqFrequency3;00kMultiMasterEqParam8/kEqQ3;;00kMultiMasterEqParam8/kEqGain4;"
    "00kMultiMasterEqParam8/kEqFrequency4;00kMultiMasterEqParam8/kEqQ4;;00kMultiMasterEqParam8/kEqGain5;"
    "00kMultiMasterEqParam8/kEqFrequency5;00kMultiMasterEqParam8/kEqQ5;00kMultiMasterEqParam8/kEqShape5");

class TestMasterCurve : public CMasterEqCurve_tollan {
public:
    using CMasterEqCurve_tollan::CMasterEqCurve_tollan;
    // Answers with the value a test has set, so a drag with a modifier can be played without a key
    // being held.
    int heldModifiers() const override { return modifiers; }
    int modifiers = 0;
};

// The curve is built by make rather than by the constructor, so a test can change the stored
// bands, the address or the binding before the widget exists.
class MasterEqCurveTest : public ::testing::Test {
protected:
    MasterEqCurveTest() {
        const QString block = QStringLiteral("kMultiMasterEqParam8");
        QStringList gains, freqs, qs, shapes;
        // Names count bands from 1 while parameter numbers count from 0: kEqGain1 belongs to kGain
        // + 0. The second band also gets its shape name here, and so do the third and fourth,
        // although the address leaves those two out.
        for (int band = 1; band <= 5; ++band) {
            gains << QStringLiteral("kEqGain%1").arg(band);
            freqs << QStringLiteral("kEqFrequency%1").arg(band);
            qs << QStringLiteral("kEqQ%1").arg(band);
            shapes << QStringLiteral("kEqShape%1").arg(band);
        }
        nameAll(memory, block, gains, kGain);
        nameAll(memory, block, freqs, kFreq);
        nameAll(memory, block, qs, kQ);
        nameAll(memory, block, shapes, kShape);
        // One default serves gain, frequency, Q and shape alike, which is why the reset test
        // expects kZeroGain in each of the four.
        memory.defaultValue = kZeroGain;
        memory.minimum = 0;
        memory.maximum = 127;
        // The start is a flat graph of peaks: gain at zero, frequencies 20, 70, 120, 170 and 220,
        // Q 10 and shape 1. The spread frequencies let a test reach one band by its handle.
        for (int band = 0; band < 5; ++band)
            setBand(band, kZeroGain, 20 + 50 * band, 10, 1);
    }
    // The curve goes first, while the memory and the page it is tied to still exist. Deleting a
    // null pointer is harmless, so tests that never call make need no special case.
    ~MasterEqCurveTest() override {
        delete curve;
        tollan_test::drainEvents();
    }

    void setBand(int band, int gain, int freq, int q, int shape) {
        memory.setStored(kBlock, kGain + band, kChannel, gain);
        memory.setStored(kBlock, kFreq + band, kChannel, freq);
        memory.setStored(kBlock, kQ + band, kChannel, q);
        memory.setStored(kBlock, kShape + band, kChannel, shape);
    }
    // The pointer is overwritten without deleting the old curve, so a test that calls this again
    // deletes the previous one first. Passing false for bound leaves the curve with an address but
    // no memory behind it.
    TestMasterCurve* make(const QString& address = kMasterAddress, bool bound = true) {
        curve = new TestMasterCurve(&page, "master");
        curve->setBandCount(5);
        curve->resize(300, 130);
        curve->setGraphArea(kGraph);
        curve->setGainMin(-10);
        curve->setGainMax(10);
        curve->setRealgainMin(-10);
        curve->setRealgainMax(10);
        curve->setNamedAddress(address);
        // Binding goes through the page, the parent of the curve, and comes after the address has
        // been set, so there are names to resolve when the memory arrives.
        if (bound)
            memory.MAPI_assignServer(&page, kChannel);
        curve->ensurePolished();
        return curve;
    }
    int stored(short parameter) const { return memory.stored(kBlock, parameter, kChannel); }
    // Marks the picture as outdated and then draws it at once. The argument true forces the
    // drawing even for a hidden widget, so no paint event has to be waited for.
    QImage picture() {
        curve->updateErasePixmap();
        curve->flushErasePixmap(true);
        return curve->erasePixmap().toImage();
    }
    // Reduces the records to their parameter numbers, so one comparison checks the members, their
    // number and their order.
    static QList<short> parameters(const QList<IMemAPI::TSingleAddress*>& list) {
        QList<short> out;
        for (const IMemAPI::TSingleAddress* a : list)
            out.append(a->parameter);
        return out;
    }
    static QList<short> parameters(const QList<CSimpleNotifier_tollan*>& list) {
        QList<short> out;
        for (const CSimpleNotifier_tollan* n : list)
            out.append(n->parameter);
        return out;
    }

    // Members are destroyed from the bottom up: the page goes before the memory, and the server
    // use ends last.
    tollan_test::ServerUse server;
    ValueMemAPI memory;
    QWidget page;
    TestMasterCurve* curve = nullptr;
};

TEST_F(MasterEqCurveTest, MetaObjectNameAndConstruction) {
    CMasterEqCurve_tollan fresh(nullptr, "m");
    EXPECT_STREQ(fresh.metaObject()->className(), "CMasterEqCurve");
    EXPECT_TRUE(fresh.bandAddressList().isEmpty());
    EXPECT_FALSE(fresh.erasePixmapDirty());
    EXPECT_TRUE(fresh.erasePixmap().isNull());
    // Without an address there are no band records, so an index lookup answers null and a
    // parameter lookup answers 0.
    EXPECT_EQ(fresh.getGainIndex(0), nullptr);
    EXPECT_EQ(fresh.getShaParameter(0), 0);
}

TEST_F(MasterEqCurveTest, GainParameterIsOneDecibelPerStepAroundSixtyFour) {
    make();
    struct Case {
        unsigned char value;
        SINT32 gain;
    };
    // The gain is held in hundredths of a decibel as (value - 64) * 100: 76 gives 12 * 100 = 1200,
    // and the ends of the range, 0 and 127, give -6400 and 6300.
    for (const Case c : {Case{64, 0}, Case{76, 1200}, Case{52, -1200}, Case{0, -6400}, Case{127, 6300}}) {
        curve->setGain(c.value, CEqCurve_tollan::EQBand(2));
        EXPECT_EQ(curve->eqData()->bands->bands[2].gain, c.gain) << int(c.value);
    }
}

TEST_F(MasterEqCurveTest, QWidthTableFollowsEveryRowAndClampsBeyondIt) {
    struct Row {
        int first, last, width;
    };
    // Each row is a run of Q values sharing one width. The runs grow longer towards the top: 2 to
    // 13 change the width at each step, while 105 to 114 all give 41.
    const Row rows[] = {{0, 1, 0},     {2, 2, 6},     {3, 3, 10},    {4, 4, 12},    {5, 5, 14},    {6, 6, 16},
                        {7, 7, 17},    {8, 8, 18},    {9, 9, 19},    {10, 10, 20},  {11, 11, 21},  {12, 12, 22},
                        {13, 14, 23},  {15, 16, 24},  {17, 18, 25},  {19, 20, 26},  {21, 23, 27},  {24, 26, 28},
                        {27, 29, 29},  {30, 33, 30},  {34, 37, 31},  {38, 42, 32},  {43, 47, 33},  {48, 52, 34},
                        {53, 59, 35},  {60, 66, 36},  {67, 74, 37},  {75, 84, 38},  {85, 94, 39},  {95, 104, 40},
                        {105, 114, 41}, {115, 120, 42}};
    int covered = 0;
    for (const Row& row : rows)
        for (int v = row.first; v <= row.last; ++v, ++covered)
            EXPECT_EQ(eqMasterQWidthTable[v], row.width) << v;
    // The runs must add up to the 121 values from 0 to 120; a value left out of the rows would
    // otherwise go unnoticed.
    EXPECT_EQ(covered, 121);

    make();
    curve->setQ(0, CEqCurve_tollan::EQBand(1));
    EXPECT_EQ(curve->eqData()->bands->bands[1].width, 0);
    curve->setQ(120, CEqCurve_tollan::EQBand(1));
    EXPECT_EQ(curve->eqData()->bands->bands[1].width, 42);
    // Past the table: its last row.
    curve->setQ(121, CEqCurve_tollan::EQBand(1));
    EXPECT_EQ(curve->eqData()->bands->bands[1].width, 42);
    // 255 is the largest value an unsigned char can carry, so the clamp is checked at both ends of
    // the range beyond the table.
    curve->setQ(255, CEqCurve_tollan::EQBand(1));
    EXPECT_EQ(curve->eqData()->bands->bands[1].width, 42);
}

TEST_F(MasterEqCurveTest, PageAddressBuildsFiveRecordsWithoutMiddleShapes) {
    make();
    ASSERT_EQ(curve->bandAddressList().size(), 5);
    // An empty shape part gives a record with a null shape, not a missing record, so callers have
    // to test the pointer for the middle bands.
    EXPECT_EQ(curve->bandAddressList()[2].shape, nullptr);
    EXPECT_EQ(curve->bandAddressList()[3].shape, nullptr);
    ASSERT_NE(curve->bandAddressList()[4].shape, nullptr);
    EXPECT_EQ(curve->bandAddressList()[4].shape->parameter, kShape + 4);
    EXPECT_EQ(curve->getShaIndex(1), nullptr); // band 2 has a shape part but no shape
    // Indexes just outside 0 to 4 answer null instead of reading beyond the list.
    EXPECT_EQ(curve->getGainIndex(5), nullptr);
    EXPECT_EQ(curve->getGainIndex(-1), nullptr);
    EXPECT_EQ(curve->parameter, kGain); // the widget's own proxy: the first gain

    // The list runs band by band in address order and skips the two absent shapes, which leaves 18
    // entries out of 20 parts.
    const QList<short> expected{kGain,     kFreq,     kQ,     kShape,     kGain + 1, kFreq + 1,
                                kQ + 1,    kShape + 1, kGain + 2, kFreq + 2, kQ + 2,    kGain + 3,
                                kFreq + 3, kQ + 3,    kGain + 4, kFreq + 4, kQ + 4,    kShape + 4};
    EXPECT_EQ(parameters(curve->getSimpleList()), expected); // 4, 4, 3, 3, 4
}

TEST_F(MasterEqCurveTest, EighteenPartsBuildFourRecordsAndTwoLooseNotifiers) {
    const QStringList parts = kMasterAddress.split(QLatin1Char(';'));
    // The cut falls after the gain and the frequency of the fifth band. Four parts make a record,
    // so 18 parts give four full ones and a rest of two that forms none.
    make(parts.mid(0, 18).join(QLatin1Char(';')));
    EXPECT_EQ(curve->bandAddressList().size(), 4);
    // 18 parts, two of them empty: 16 notifiers, two of them in no record.
    EXPECT_EQ(curve->findChildren<CSimpleNotifier_tollan*>().size(), 16);
    // The records hold 4 + 4 + 3 + 3 = 14 notifiers; the two loose ones exist as children of the
    // curve but are not listed.
    EXPECT_EQ(curve->getSimpleList().size(), 14);
    EXPECT_EQ(curve->getGainIndex(4), nullptr);
}

TEST_F(MasterEqCurveTest, EndBandsFollowTheirShapeAndMiddleBandsStayPeaks) {
    // Shape 0 asks for a shelf, and which shelf depends on the end of the graph: low for the first
    // band, high for the last.
    setBand(0, 70, 40, 10, 0);
    setBand(4, 70, 200, 10, 0);
    make();
    picture();
    // This is a reference into the data of the curve, so the checks after later calls of picture
    // see the new types without fetching it again.
    const SEqBands& bands = *curve->eqData()->bands;
    EXPECT_EQ(bands.bands[0].type, 5); // low shelf
    EXPECT_EQ(bands.bands[4].type, 4); // high shelf
    for (int band = 1; band <= 3; ++band)
        EXPECT_EQ(bands.bands[band].type, 1) << band;

    memory.setStored(kBlock, kShape, kChannel, 1);
    memory.setStored(kBlock, kShape + 4, kChannel, 1);
    // Drawing reads the shapes from the memory again, which is how the values just stored reach
    // the band types.
    picture();
    EXPECT_EQ(bands.bands[0].type, 1);
    EXPECT_EQ(bands.bands[4].type, 1);

    // A shape other than 0 and 1 keeps the type there is.
    memory.setStored(kBlock, kShape, kChannel, 2);
    picture();
    EXPECT_EQ(bands.bands[0].type, 1);
    // Shape 0 would turn an end band into a shelf; the third band ignores it and stays a peak.
    curve->setShape(0, CEqCurve_tollan::EQBand(2));
    EXPECT_EQ(bands.bands[2].type, 1);
}

TEST_F(MasterEqCurveTest, QDragOnAnEndBandNeedsItsPeakShape) {
    setBand(0, kZeroGain, 40, 20, 0);
    make();
    // Alt turns a vertical drag into a change of Q instead of gain.
    curve->modifiers = Qt::AltModifier;
    const QPoint at = handlePosition(curve, 0);
    sendCurveMouse(curve, QEvent::MouseButtonPress, at);
    ASSERT_EQ(curve->currentBand(), 0);
    EXPECT_EQ(curve->currentCursor().shape(), Qt::ArrowCursor);
    sendCurveMouse(curve, QEvent::MouseMove, at + QPoint(0, -6));
    // With the shelf shape the drag is swallowed: neither the Q nor the gain is written, and the
    // address list leaves the Q out.
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_EQ(curve->currentCursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(parameters(curve->getAddressList()), (QList<short>{kFreq, kGain}));
    // The first drag has to end before the shape changes, so that the next press starts a new one
    // with the peak shape.
    sendCurveMouse(curve, QEvent::MouseButtonRelease, at);

    memory.setStored(kBlock, kShape, kChannel, 1);
    sendCurveMouse(curve, QEvent::MouseButtonPress, at);
    ASSERT_EQ(curve->currentBand(), 0);
    sendCurveMouse(curve, QEvent::MouseMove, at + QPoint(0, -6));
    // Six pixels upwards raise the Q from 20 to 23, one step for two pixels. The single write
    // shows that the gain did not follow the pointer.
    EXPECT_EQ(stored(kQ), 23);
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].parameter, kQ);
    EXPECT_EQ(parameters(curve->getAddressList()), (QList<short>{kFreq, kGain, kQ}));
}

TEST_F(MasterEqCurveTest, AddressListOfMiddleBandsAlwaysNamesTheQ) {
    make();
    EXPECT_TRUE(curve->getAddressList().isEmpty()); // nothing selected
    // Moving over a handle without a button held is enough to select its band.
    sendCurveMouse(curve, QEvent::MouseMove, handlePosition(curve, 2));
    ASSERT_EQ(curve->currentBand(), 2);
    EXPECT_EQ(parameters(curve->getAddressList()), (QList<short>{kFreq + 2, kGain + 2, kQ + 2}));
    EXPECT_TRUE(curve->isQCursor());
    // An unbound curve lists nothing.
    delete curve;
    curve = nullptr;
    make(kMasterAddress, false);
    sendCurveMouse(curve, QEvent::MouseMove, handlePosition(curve, 2));
    EXPECT_TRUE(curve->getAddressList().isEmpty());
}

TEST_F(MasterEqCurveTest, ResetOfTheSelectedBandWritesItsFourDefaults) {
    setBand(4, 90, 200, 30, 0);
    make();
    sendCurveMouse(curve, QEvent::MouseMove, handlePosition(curve, 4));
    // The reset works on the selected band, so the handle is hovered first and the selection
    // confirmed before the writes are counted.
    ASSERT_EQ(curve->currentBand(), 4);
    curve->reset2defaults(0);
    ASSERT_EQ(memory.writes.size(), 4u);
    for (short p : {short(kGain + 4), short(kFreq + 4), short(kQ + 4), short(kShape + 4)})
        EXPECT_EQ(stored(p), kZeroGain) << p;

    // A middle band has no shape to reset.
    memory.writes.clear();
    sendCurveMouse(curve, QEvent::MouseMove, handlePosition(curve, 2));
    ASSERT_EQ(curve->currentBand(), 2);
    curve->reset2defaults(0);
    EXPECT_EQ(memory.writes.size(), 3u);
}

TEST_F(MasterEqCurveTest, EachBandIsDrawnInItsOffColourUnderTheWhiteTotal) {
    const QColor off[] = {QColor(120, 8, 10), QColor(107, 110, 10), QColor(5, 110, 11), QColor(5, 110, 113),
                          QColor(107, 7, 137)};
    for (int band = 0; band < 5; ++band) {
        // The band boosts 6 dB where its neighbour cuts 6 dB: the total
        // stays at 0 dB, the band's own curve shows above it.
        const int other = (band + 1) % 5;
        // Shape 1 matters for the end bands: a shelf would not cancel against a peak, and the
        // total would leave the centre row.
        for (int b = 0; b < 5; ++b)
            setBand(b, kZeroGain, 20, 10, 1);
        setBand(band, kZeroGain + 6, 127, 10, 1);
        setBand(other, kZeroGain - 6, 127, 10, 1);
        make();
        const QImage image = picture();
        // A copy of the record is enough to compute the curve of this band alone, which tells the
        // test the row where its colour must appear.
        const SEqBand record = curve->eqData()->bands->bands[band];
        const std::vector<SINT32> alone = levelsOf({record});
        // The columns lie ten to either side of 127, the column the boosted frequency is centred
        // on. There the band curve and the total are apart, so both colours can be seen.
        for (int u : {117, 137}) {
            EXPECT_EQ(image.pixelColor(11 + u, rowOfLevel(alone[u])), off[band]) << band << " column " << u;
            EXPECT_EQ(image.pixelColor(11 + u, kCentreRow), kWhite) << band << " column " << u;
        }
        delete curve;
        curve = nullptr;
    }
}

TEST_F(MasterEqCurveTest, PaintEventsDrawTheBandsAndTheTotalAndFollowTheModel) {
    const QColor off2(107, 110, 10);
    for (int b = 0; b < 5; ++b)
        setBand(b, kZeroGain, 20, 10, 1);
    // The second band boosts where the third cuts: the total stays at 0 dB.
    setBand(1, kZeroGain + 6, 127, 10, 1);
    setBand(2, kZeroGain - 6, 127, 10, 1);
    make();
    QImage image = tollan_test::renderWidget(*curve);
    // The band records as the paint read them from the model.
    const std::vector<SINT32> alone = levelsOf({curve->eqData()->bands->bands[1]});
    for (int u : {117, 137}) {
        EXPECT_EQ(image.pixelColor(11 + u, rowOfLevel(alone[u])), off2) << u;
        EXPECT_EQ(image.pixelColor(11 + u, kCentreRow), kWhite) << u;
    }

    // Without the cut the total rises with the boost.
    memory.change(kBlock, kGain + 2, kChannel, kZeroGain);
    tollan_test::drainEvents();
    image = tollan_test::renderWidget(*curve);
    EXPECT_NE(image.pixelColor(11 + 127, kCentreRow), kWhite);
    // With the third band flat, the total is the curve of the second band alone, so white now
    // covers the row where the band colour stood.
    EXPECT_EQ(image.pixelColor(11 + 127, rowOfLevel(alone[127])), kWhite);
}

TEST_F(MasterEqCurveTest, HiddenCurveKeepsItsPictureUntilPainted) {
    make();
    curve->hide();
    picture();
    const QImage before = curve->erasePixmap().toImage();
    memory.change(kBlock, kGain + 2, kChannel, 80);
    tollan_test::drainEvents();
    EXPECT_TRUE(curve->erasePixmapDirty());
    // Without force a hidden curve puts the drawing off: it stays dirty and keeps the old picture.
    // The forced call below then draws and clears the mark.
    curve->flushErasePixmap(false);
    EXPECT_TRUE(curve->erasePixmapDirty());
    EXPECT_EQ(curve->erasePixmap().toImage(), before);
    curve->flushErasePixmap(true);
    EXPECT_FALSE(curve->erasePixmapDirty());
    EXPECT_NE(curve->erasePixmap().toImage(), before);
}

} // namespace
