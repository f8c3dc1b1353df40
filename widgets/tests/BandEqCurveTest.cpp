// The three-band part EQ and the two-band element EQ graphs: address
// layouts, band shapes, the Q handling, the 2-band EQ types, the custom
// frequency range and the pictures.
#include "EqCurvesTestSupport.h"
#include "TestImages.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/BandEqCurve.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace eq_curves_test;
using tollan_test::ValueMemAPI;

// Parameters: the Q, then frequency and gain of each band.
constexpr short kQParam = 20;
constexpr short kFreqParam[3] = {21, 23, 25};
constexpr short kGainParam[3] = {22, 24, 26};

// The entries stand in the order of the parameter numbers 20 to 26, so kFreqParam and kGainParam
// depend on this order. The two-band string below follows the same pattern and ends at 24.
const QString k3BandAddress = QStringLiteral(
    "FEkMultiPartEqParam8/kEqMidResonance;FEkMultiPartEqParam8/kEqLowFrequency;FEkMultiPartEqParam8/kEqLowGain;"
    "FEkMultiPartEqParam8/kEqMidFrequency;FEkMultiPartEqParam8/kEqMidGain;"
    "FEkMultiPartEqParam8/kEqHighFrequency;FEkMultiPartEqParam8/kEqHighGain");
const QString k2BandAddress =
    QStringLiteral("FCkVoiceElementParam8/kEqResonance;FCkVoiceElementParam8/kEq1Frequency;"
                   "FCkVoiceElementParam8/kEq1Gain;FCkVoiceElementParam8/kEq2Frequency;FCkVoiceElementParam8/kEq2Gain");

// Indexed by band: low, middle, high. The two-band graph uses the first and the last of these for
// its own bands.
const QColor kThreeBandOff[] = {QColor(120, 8, 10), QColor(5, 110, 11), QColor(107, 7, 137)};

// Answers the modifier query from a plain field, so a test can hold Alt without a real keyboard
// state.
template <typename Curve>
class Modifiable : public Curve {
public:
    using Curve::Curve;
    int heldModifiers() const override { return modifiers; }
    int modifiers = 0;
};
using Test3Band = Modifiable<C3BandEqCurve_tollan>;
using Test2Band = Modifiable<C2BandEqCurve_tollan>;

// Both curve classes are tested over one memory, in which their address names share the parameter
// numbers from kQParam on; setBand and stored therefore serve either. A test first puts its values
// into the memory, then makes one curve, and then draws it or sends it mouse events.
class BandEqCurveTest : public ::testing::Test {
protected:
    BandEqCurveTest() {
        // "FE"/"FC": channel codes standing for the bound channel.
        nameAll(memory, QStringLiteral("kMultiPartEqParam8"),
                {QStringLiteral("kEqMidResonance"), QStringLiteral("kEqLowFrequency"), QStringLiteral("kEqLowGain"),
                 QStringLiteral("kEqMidFrequency"), QStringLiteral("kEqMidGain"), QStringLiteral("kEqHighFrequency"),
                 QStringLiteral("kEqHighGain")},
                kQParam);
        nameAll(memory, QStringLiteral("kVoiceElementParam8"),
                {QStringLiteral("kEqResonance"), QStringLiteral("kEq1Frequency"), QStringLiteral("kEq1Gain"),
                 QStringLiteral("kEq2Frequency"), QStringLiteral("kEq2Gain")},
                kQParam);
        // One default serves all parameters, so a reset takes even the Q to kZeroGain, and the
        // constant boost types count their steps from it.
        memory.defaultValue = kZeroGain;
        memory.minimum = 0;
        memory.maximum = 127;
        memory.setStored(kBlock, kQParam, kChannel, 10);
        // The frequencies come out as 30, 120 and 210, which keeps the handles far enough apart to
        // be picked one by one.
        for (int band = 0; band < 3; ++band)
            setBand(band, kZeroGain, 30 + 90 * band);
    }
    ~BandEqCurveTest() override {
        // The page is the curve's parent. Deleting the curve first takes it off the page's child
        // list, so it is not deleted twice, and events left over are drained while page, memory
        // and server still exist. In a test that made no curve the pointer is null and the delete
        // does nothing.
        delete curve;
        tollan_test::drainEvents();
    }

    // Tests call this before they make the curve. A change under a living curve goes through
    // memory.change instead.
    void setBand(int band, int gain, int freq) {
        memory.setStored(kBlock, kGainParam[band], kChannel, gain);
        memory.setStored(kBlock, kFreqParam[band], kChannel, freq);
    }
    template <typename Curve>
    Curve* make(int bands, const QString& address, bool bound = true) {
        // The pointer is kept in the fixture for drag and the destructor, so a test should make
        // one curve only. Size, graph area and gain scale are set before the addresses, the server
        // is assigned after them, and ensurePolished stands in for the polishing that showing the
        // widget would bring.
        auto* made = new Curve(&page, "eq");
        curve = made;
        made->setBandCount(bands);
        made->resize(300, 130);
        made->setGraphArea(kGraph);
        made->setGainMin(-10);
        made->setGainMax(10);
        made->setRealgainMin(-10);
        made->setRealgainMax(10);
        made->setNamedAddress(address);
        if (bound)
            memory.MAPI_assignServer(&page, kChannel);
        made->ensurePolished();
        return made;
    }
    Test3Band* make3(bool bound = true) { return make<Test3Band>(3, k3BandAddress, bound); }
    // Low and middle bands boosting, the high band cutting, at a narrow Q.
    Test3Band* makeThreeColoured() {
        memory.setStored(kBlock, kQParam, kChannel, 31);
        // The low band sits at 200 and the high band at 50, against their names.
        // expectThreeBandLines repeats these three frequencies as handle columns, so both places
        // have to change together.
        setBand(0, kZeroGain + 6, 200);
        setBand(1, kZeroGain + 6, 127);
        setBand(2, kZeroGain - 6, 50);
        return make3();
    }
    // Each band alone in its off colour, and the total drawn over them in white,
    // each at a column no other line reaches.
    static void expectThreeBandLines(const QImage& image, const SEqBand* records) {
        // Curves 0 to 2 are the single bands and curve 3 is the total; this index tells
        // clearColumn which curve has to stand alone.
        const std::vector<std::vector<SINT32>> curves{levelsOf({records[0]}), levelsOf({records[1]}),
                                                      levelsOf({records[2]}),
                                                      levelsOf({records[0], records[1], records[2]})};
        const int handles[] = {200, 127, 50};
        for (size_t band = 0; band < 3; ++band) {
            const int u = clearColumn(curves, band, 1, 253, {handles[0], handles[1], handles[2]});
            // A negative column means that none was found, and it must not be used as an index.
            // The assertion leaves only this helper; the calling test carries on.
            ASSERT_GE(u, 0) << band;
            // Column u counts from the left edge of the graph, which is column 11 of the widget.
            EXPECT_EQ(image.pixelColor(11 + u, rowOfLevel(curves[band][u])), kThreeBandOff[band])
                << band << " column " << u;
        }
        const int u = clearColumn(curves, 3, 1, 253, {handles[0], handles[1], handles[2]});
        ASSERT_GE(u, 0);
        EXPECT_EQ(image.pixelColor(11 + u, rowOfLevel(curves[3][u])), kWhite);
    }
    Test2Band* make2() { return make<Test2Band>(2, k2BandAddress); }
    int stored(short parameter) const { return memory.stored(kBlock, parameter, kChannel); }
    template <typename Curve>
    QImage picture(Curve* c) {
        // Marking the pixmap stale and forcing the flush draws the picture without a paint event.
        // Tests that look at band records or handle rectangles after a type change call this
        // first.
        c->updateErasePixmap();
        c->flushErasePixmap(true);
        return c->erasePixmap().toImage();
    }
    static QList<short> parameters(const QList<IMemAPI::TSingleAddress*>& list) {
        QList<short> out;
        for (const IMemAPI::TSingleAddress* a : list)
            out.append(a->parameter);
        return out;
    }
    // A press and a move from a band's handle.
    void drag(int band, QPoint by) {
        // The handle's place is read before the press, since the move may shift it. The button
        // stays down afterwards, so a test can check the state in mid-drag or send further moves;
        // release ends the drag.
        const QPoint at = handlePosition(curve, band);
        sendCurveMouse(curve, QEvent::MouseButtonPress, at);
        sendCurveMouse(curve, QEvent::MouseMove, at + by);
    }
    void release() { sendCurveMouse(curve, QEvent::MouseButtonRelease, QPoint(0, 0)); }

    // Members are destroyed in reverse order, so the page goes before the memory, and the server
    // goes last.
    tollan_test::ServerUse server;
    ValueMemAPI memory;
    QWidget page;
    // Held by the base class, so that the mouse helpers work for both kinds of curve.
    CEqCurve_tollan* curve = nullptr;
};

TEST_F(BandEqCurveTest, MetaObjectNames) {
    C3BandEqCurve_tollan three(nullptr, "a");
    C2BandEqCurve_tollan two(nullptr, "b");
    // The C++ classes carry a suffix that the meta object must not show, because Qt style sheets
    // and inherits() match on this name.
    EXPECT_STREQ(three.metaObject()->className(), "C3BandEqCurve");
    EXPECT_STREQ(two.metaObject()->className(), "C2BandEqCurve");
    EXPECT_EQ(two.getTypeParameter(), 0);
    EXPECT_FALSE(two.customRange());
    // A curve that was given no address has no notifier for the Q.
    EXPECT_EQ(three.qNotifier(), nullptr);
}

TEST_F(BandEqCurveTest, PartQWidthTableEndsAndClamp) {
    EXPECT_EQ(eqPartQWidthTable.front(), 17);
    EXPECT_EQ(eqPartQWidthTable.back(), 40);
    auto* c = make3();
    struct Case {
        unsigned char value;
        int width;
    };
    // Value 31 gives the last width, 40. The values 32 and 255 lie past it and must stay at 40
    // instead of reading beyond the table.
    for (const Case k : {Case{0, 17}, Case{16, 29}, Case{31, 40}, Case{32, 40}, Case{255, 40}}) {
        c->setQ(k.value, CEqCurve_tollan::EQBand(1));
        EXPECT_EQ(c->eqData()->bands->bands[1].width, k.width) << int(k.value);
    }
    // A step of gain is worth 100 in the record, counted from 64: 76 gives 12 * 100 = 1200, and 52
    // gives -1200.
    c->setGain(76, CEqCurve_tollan::EQBand(0));
    EXPECT_EQ(c->eqData()->bands->bands[0].gain, 1200);
    c->setGain(52, CEqCurve_tollan::EQBand(0));
    EXPECT_EQ(c->eqData()->bands->bands[0].gain, -1200);
}

TEST_F(BandEqCurveTest, ThreeBandLayoutAndShapes) {
    auto* c = make3();
    ASSERT_NE(c->qNotifier(), nullptr);
    EXPECT_EQ(c->qNotifier()->parameter, kQParam);
    ASSERT_EQ(c->bandAddressList().size(), 3);
    EXPECT_EQ(c->getFreqIndex(2)->parameter, kFreqParam[2]);
    EXPECT_EQ(c->getGainIndex(2)->parameter, kGainParam[2]);
    // The Q belongs to the middle band alone, so the outer bands answer with null and callers have
    // to check for it.
    EXPECT_EQ(c->getQIndex(1), c->qNotifier());
    EXPECT_EQ(c->getQIndex(0), nullptr);
    EXPECT_EQ(c->getQIndex(2), nullptr);
    // One Q plus a frequency and a gain for three bands: 1 + 3 * 2 = 7.
    EXPECT_EQ(c->getSimpleList().size(), 7);
    EXPECT_EQ(c->parameter, kQParam);
    picture(c);
    const SEqBands& bands = *c->eqData()->bands;
    EXPECT_EQ(bands.bands[0].type, 5);
    EXPECT_EQ(bands.bands[1].type, 1);
    EXPECT_EQ(bands.bands[2].type, 4);
    // The fixture stored a Q of 10, which picks entry 10 of the width table.
    EXPECT_EQ(bands.bands[1].width, eqPartQWidthTable[10]);
}

TEST_F(BandEqCurveTest, TrailingFrequencyBelongsToNoRecord) {
    const QStringList parts = k3BandAddress.split(QLatin1Char(';'));
    // Six names remain: the Q, two full pairs and a frequency without its gain. Six notifiers are
    // still made, but a band is formed from a full pair only, so there are two bands and 1 + 2 * 2
    // = 5 simple addresses.
    auto* c = make<Test3Band>(3, parts.mid(0, 6).join(QLatin1Char(';')));
    EXPECT_EQ(c->bandAddressList().size(), 2);
    EXPECT_EQ(c->findChildren<CSimpleNotifier_tollan*>().size(), 6);
    EXPECT_EQ(c->getFreqIndex(2), nullptr);
    EXPECT_EQ(c->getSimpleList().size(), 5);
}

TEST_F(BandEqCurveTest, ThreeBandQDragOnlyOnTheMiddleBand) {
    auto* c = make3();
    // Alt turns a vertical drag into a change of the Q. On the outer bands, which have none, the
    // same drag must write nothing at all, not even the gain.
    c->modifiers = Qt::AltModifier;
    for (int band : {0, 2}) {
        memory.writes.clear();
        drag(band, QPoint(0, -6));
        ASSERT_EQ(c->currentBand(), band);
        EXPECT_TRUE(memory.writes.empty()) << band;
        EXPECT_EQ(c->currentCursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(parameters(c->getAddressList()), (QList<short>{kFreqParam[band], kGainParam[band]})) << band;
        release();
    }
    // Two pixels make one step of the Q, so 6 pixels up take it from 10 to 13.
    drag(1, QPoint(0, -6));
    ASSERT_EQ(c->currentBand(), 1);
    EXPECT_EQ(stored(kQParam), 13);
    EXPECT_EQ(parameters(c->getAddressList()), (QList<short>{kFreqParam[1], kGainParam[1], kQParam}));
}

TEST_F(BandEqCurveTest, ThreeBandResetOfTheMiddleBandIncludesTheQ) {
    setBand(1, 80, 100);
    memory.setStored(kBlock, kQParam, kChannel, 25);
    auto* c = make3();
    // A move without a button pressed picks the band under the pointer, and that is the band a
    // reset works on.
    sendCurveMouse(c, QEvent::MouseMove, handlePosition(c, 1));
    ASSERT_EQ(c->currentBand(), 1);
    c->reset2defaults(0);
    // Frequency, gain and Q are written for the middle band. For the low band below it is two
    // writes, as the Q is left alone.
    EXPECT_EQ(memory.writes.size(), 3u);
    EXPECT_EQ(stored(kQParam), kZeroGain);
    EXPECT_EQ(stored(kGainParam[1]), kZeroGain);
    memory.writes.clear();
    sendCurveMouse(c, QEvent::MouseMove, handlePosition(c, 0));
    ASSERT_EQ(c->currentBand(), 0);
    c->reset2defaults(0);
    EXPECT_EQ(memory.writes.size(), 2u);
}

TEST_F(BandEqCurveTest, ThreeBandColours) {
    auto* c = makeThreeColoured();
    const QImage image = picture(c);
    expectThreeBandLines(image, c->eqData()->bands->bands);
}

TEST_F(BandEqCurveTest, PaintEventsDrawTheThreeBandsAndFollowTheModel) {
    auto* c = makeThreeColoured();
    // Unlike picture, this goes through the widget's own paint handling, so it also covers the
    // path from event to pixmap.
    QImage image = tollan_test::renderWidget(*c);
    expectThreeBandLines(image, c->eqData()->bands->bands);

    // The low band flat: its own curve lies on the centre line.
    const std::vector<SINT32> boosted = levelsOf({c->eqData()->bands->bands[0]});
    // The boosted levels were copied above because this change alters the band's record. Draining
    // the events lets the change reach the curve before it is drawn again.
    memory.change(kBlock, kGainParam[0], kChannel, kZeroGain);
    tollan_test::drainEvents();
    image = tollan_test::renderWidget(*c);
    const std::vector<SINT32> flat = levelsOf({c->eqData()->bands->bands[0]});
    EXPECT_EQ(rowOfLevel(flat[20]), kCentreRow);
    EXPECT_NE(image.pixelColor(11 + 20, rowOfLevel(boosted[20])), kThreeBandOff[0]);
}

TEST_F(BandEqCurveTest, TwoBandTypeTable) {
    auto* c = make2();
    struct Case {
        int type;
        bool eqLine;
        UINT8 enabled0, enabled1;
        UINT8 type0, type1;
        bool handle0, handle1;
    };
    // Type 0 uses both bands and type 1 only the first. Types 2 to 4 and numbers out of range have
    // neither an EQ line nor handles, while type 5 keeps the line with both bands off. The band
    // types are compared for enabled bands only, so their values in the other rows have no effect.
    const Case cases[] = {
        {0, true, 1, 1, 5, 4, true, true},     {1, true, 1, 0, 1, 4, true, false},
        {2, false, 0, 0, 1, 4, false, false},  {3, false, 0, 0, 1, 4, false, false},
        {4, false, 0, 0, 1, 4, false, false},  {5, true, 0, 0, 1, 4, false, false},
        {6, false, 0, 0, 1, 4, false, false},  {-1, false, 0, 0, 1, 4, false, false},
        {300, false, 0, 0, 1, 4, false, false},
    };
    for (const Case& k : cases) {
        c->setTypeParameter(k.type);
        EXPECT_TRUE(c->erasePixmapDirty());
        picture(c);
        const SEqBands& bands = *c->eqData()->bands;
        EXPECT_EQ(c->isDrawEqLine(), k.eqLine) << k.type;
        EXPECT_EQ(bands.bands[0].enabled, k.enabled0) << k.type;
        EXPECT_EQ(bands.bands[1].enabled, k.enabled1) << k.type;
        if (k.enabled0) {
            EXPECT_EQ(bands.bands[0].type, k.type0) << k.type;
        }
        if (k.enabled1) {
            EXPECT_EQ(bands.bands[1].type, k.type1) << k.type;
        }
        EXPECT_EQ(c->isDrawHandle(0), k.handle0) << k.type;
        EXPECT_EQ(c->isDrawHandle(1), k.handle1) << k.type;
        // A hidden handle must also have an empty rectangle, or the mouse could still pick it.
        EXPECT_EQ(c->rectArray()[0].isEmpty(), !k.handle0) << k.type;
        EXPECT_EQ(c->rectArray()[1].isEmpty(), !k.handle1) << k.type;
    }
    EXPECT_FALSE(c->isDrawHandle(2));
    EXPECT_FALSE(c->isDrawHandle(-1));
    // setType fills the band record at once, without a picture being drawn in between.
    c->setType(0);
    EXPECT_EQ(c->eqData()->bands->bands[0].type, 5);
}

TEST_F(BandEqCurveTest, TwoBandPeakHasOneHandleAndItsQDragSetsTheResonance) {
    setBand(1, kZeroGain, 200);
    auto* c = make2();
    c->setTypeParameter(1);
    picture(c);
    // Type 1 switches band 1 off, so pointing at the place where its handle would be selects
    // nothing.
    sendCurveMouse(c, QEvent::MouseMove, handlePosition(c, 1));
    EXPECT_EQ(c->currentBand(), -1); // band 1 cannot be picked
    c->modifiers = Qt::AltModifier;
    drag(0, QPoint(0, -4));
    ASSERT_EQ(c->currentBand(), 0);
    // Four pixels up are two steps, from 10 to 12.
    EXPECT_EQ(stored(kQParam), 12);
    EXPECT_EQ(parameters(c->getAddressList()), (QList<short>{kFreqParam[0], kGainParam[0], kQParam}));
    release();

    // With two shelves the resonance does not move.
    c->setTypeParameter(0);
    picture(c);
    memory.writes.clear();
    drag(0, QPoint(0, -4));
    ASSERT_EQ(c->currentBand(), 0);
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_EQ(c->currentCursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(parameters(c->getAddressList()), (QList<short>{kFreqParam[0], kGainParam[0]}));
}

TEST_F(BandEqCurveTest, TwoBandBoostLineAndNoAddresses) {
    auto* c = make2();
    // The scale now covers 80 steps in 100 rows, or 1.25 rows a step. On the fixture's scale of
    // -10 to 10 the boosts of 16, 32 and 48 steps would all lie outside.
    c->setGainMin(-40);
    c->setGainMax(40);
    c->setPixmap(tollan_test::solidPixmap(300, 130, Qt::black));
    // A band is picked first, so that the empty address list further down shows that the change of
    // type removed it.
    sendCurveMouse(c, QEvent::MouseMove, handlePosition(c, 0));
    ASSERT_EQ(c->currentBand(), 0);
    EXPECT_EQ(c->getAddressList().size(), 2);
    c->setTypeParameter(3);
    const QImage image = picture(c);
    // 32 steps above the default: 32 x 100 / 80 = 40 rows above the centre.
    EXPECT_EQ(image.pixelColor(11, 20), kWhite);
    EXPECT_EQ(image.pixelColor(11 + 128, 20), kWhite);
    EXPECT_EQ(image.pixelColor(11 + 128, kCentreRow), QColor(Qt::black));
    EXPECT_TRUE(c->rectArray()[0].isEmpty());
    EXPECT_TRUE(c->rectArray()[1].isEmpty());
    EXPECT_TRUE(c->getAddressList().isEmpty());

    // Type 2 and 4: 16 and 48 steps.
    c->setTypeParameter(2);
    // 16 * 1.25 = 20 rows above the centre row 60 is row 40.
    EXPECT_EQ(picture(c).pixelColor(11 + 128, 40), kWhite);
    // 48 steps (60 rows) is beyond gainMax: the line stops at the top row of the range.
    c->setTypeParameter(4);
    EXPECT_EQ(picture(c).pixelColor(11 + 128, 10), kWhite);
    // A level below 1 draws nothing.
    memory.defaultValue = -40;
    // With the default at -40, 32 steps above it is -8, so column 128 must stay free of white from
    // top to bottom.
    c->setTypeParameter(3);
    const QImage none = picture(c);
    for (int y = 0; y < 130; ++y)
        EXPECT_NE(none.pixelColor(11 + 128, y), kWhite) << y;
}

TEST_F(BandEqCurveTest, TwoBandTypeFiveIsFlat) {
    // Both bands hold gains well off zero, so a flat line can only come from the type. The columns
    // tested include 60 and 200, where the bands would bend the curve.
    setBand(0, kZeroGain + 8, 60);
    setBand(1, kZeroGain - 8, 200);
    auto* c = make2();
    c->setPixmap(tollan_test::solidPixmap(300, 130, Qt::black));
    c->setTypeParameter(5);
    const QImage image = picture(c);
    for (int u : {0, 60, 128, 200, 253})
        EXPECT_EQ(image.pixelColor(11 + u, kCentreRow), kWhite) << u;
    c->setTypeParameter(0);
    const QImage curved = picture(c);
    EXPECT_NE(curved.pixelColor(11 + 10, kCentreRow), kWhite);
}

TEST_F(BandEqCurveTest, TwoBandCustomRangeStopsBandZeroOnly) {
    // The ordinary maximum is raised above 182; otherwise it would stop the drag first and the
    // custom limit would go untested.
    memory.maximum = 200;
    auto* c = make2();
    c->setCustomMinMax(true, 46, 182);
    EXPECT_EQ(c->getFreqMinParameter(0), 46);
    EXPECT_EQ(c->getFreqMaxParameter(0), 182);
    EXPECT_EQ(c->getFreqMaxParameter(1), 200);
    // The pointer goes far past the edge, so the limit decides where the value ends. The next move
    // comes with the button still down and keeps the handle's row, which leaves the gain alone.
    drag(0, QPoint(2000, 0));
    EXPECT_EQ(stored(kFreqParam[0]), 182);
    sendCurveMouse(c, QEvent::MouseMove, QPoint(-2000, handlePosition(c, 0).y()));
    EXPECT_EQ(stored(kFreqParam[0]), 46);
    release();
    drag(1, QPoint(2000, 0));
    ASSERT_EQ(c->currentBand(), 1);
    EXPECT_EQ(stored(kFreqParam[1]), 200);
    sendCurveMouse(c, QEvent::MouseMove, QPoint(-2000, handlePosition(c, 1).y()));
    EXPECT_EQ(stored(kFreqParam[1]), 0);
    release();

    // With false the two limits passed along are ignored, and band 0 has the ordinary maximum of
    // 200 again.
    c->setCustomMinMax(false, 46, 182);
    EXPECT_FALSE(c->customRange());
    EXPECT_EQ(c->getFreqMaxParameter(0), 200);
}

TEST_F(BandEqCurveTest, TwoBandResetWritesTheSharedResonance) {
    setBand(1, 90, 100);
    auto* c = make2();
    sendCurveMouse(c, QEvent::MouseMove, handlePosition(c, 1));
    ASSERT_EQ(c->currentBand(), 1);
    c->reset2defaults(0);
    // Band 1 writes the resonance as well, although an Alt drag cannot move it in this type. Both
    // bands share one Q notifier, so resetting either changes it for the other.
    EXPECT_EQ(memory.writes.size(), 3u);
    EXPECT_EQ(stored(kQParam), kZeroGain);
    EXPECT_EQ(c->getQIndex(1), c->qNotifier());
    EXPECT_EQ(c->getQIndex(0), c->qNotifier());
}

TEST_F(BandEqCurveTest, TwoBandColours) {
    setBand(0, kZeroGain + 6, 60);
    setBand(1, kZeroGain - 6, 200);
    auto* c = make2();
    const QImage image = picture(c);
    // The colours of the two bands come first and that of the total last.
    EXPECT_EQ(c->onColors(), (QList<QColor>{QColor(255, 0, 0), QColor(204, 0, 255), kWhite}));
    const SEqBand* records = c->eqData()->bands->bands;
    const std::vector<std::vector<SINT32>> curves{levelsOf({records[0]}), levelsOf({records[1]}),
                                                  levelsOf({records[0], records[1]})};
    const QColor off[] = {QColor(120, 8, 10), QColor(107, 7, 137)};
    // Only the single bands need a column to themselves; the total is tested at fixed columns
    // below.
    for (size_t band = 0; band < 2; ++band) {
        const int u = clearColumn(curves, band, 1, 253, {60, 200});
        ASSERT_GE(u, 0) << band;
        EXPECT_EQ(image.pixelColor(11 + u, rowOfLevel(curves[band][u])), off[band]) << band << " column " << u;
    }
    // The total is drawn last, over both.
    for (int u : {20, 120, 240})
        EXPECT_EQ(image.pixelColor(11 + u, rowOfLevel(curves[2][u])), kWhite) << u;
}

} // namespace
