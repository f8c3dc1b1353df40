// The EQ curve base: set-up of its band data, the mappings between values
// and positions, dragging handles (frequency, gain, Q), the change kinds, the
// rebuilt picture and the cursors.
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/memapi/tests/ValueMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/EqCurve.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QMouseEvent>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using tollan_test::drainEvents;
using tollan_test::ServerUse;
using tollan_test::ValueMemAPI;

constexpr short kEqCurveBlock = 6;
constexpr short kEqCurveChannel = 0;
// Band n uses 10 + n, 30 + n and 50 + n for gain, frequency and Q. The gaps of 20 keep the three
// ranges apart even with 16 bands.
constexpr short kGainParameter = 10;
constexpr short kFreqParameter = 30;
constexpr short kQParameter = 50;
// The neutral gain. It is also the default that the fixture's memory gives for each parameter, so
// a reset sets frequency and Q to 64 too.
constexpr int kDefault = 64;
// The 255 columns stand for frequency indices 0 to 254, from x = 10 to x = 264. Rows run from 10
// at the highest gain to 110 at the lowest.
const QRect kEqCurveGraph(10, 10, 255, 101); // H = 100, centre line 60
const QColor kOff(0, 0, 200);
const QColor kOn(200, 0, 0);
const QColor kTotal(0, 180, 0);

// A curve of n peak bands; the model's gain 64 is 0 dB.
class TestEqCurve : public CEqCurve_tollan {
public:
    // The notifiers exist from construction on, so the getters work before the curve is polished.
    // Their addresses are set by number and do not depend on the curve's own named address.
    TestEqCurve(QWidget* parent, int bands) : CEqCurve_tollan(parent, "eq") {
        setBandCount(bands);
        for (int band = 0; band < bands; ++band) {
            m_gain.append(makeNotifier(kGainParameter + band));
            m_freq.append(makeNotifier(kFreqParameter + band));
            m_q.append(makeNotifier(kQParameter + band));
        }
    }

    // QList::value() gives a null pointer for a band outside the list, such as -1 when no handle
    // is under the mouse.
    CSimpleNotifier_tollan* getGainIndex(int band) override { return m_gain.value(band); }
    CSimpleNotifier_tollan* getFreqIndex(int band) override { return m_freq.value(band); }
    CSimpleNotifier_tollan* getQIndex(int band) override { return m_q.value(band); }
    // The order is all gains, then all frequencies, then all Qs. The copy test relies on it: with
    // three bands, band 0 has its records at 0, 3 and 6.
    QList<CSimpleNotifier_tollan*> getSimpleList() override { return m_gain + m_freq + m_q; }
    void setGain(unsigned char gain, EQBand band) override {
        // Each step from 64 counts 100, so a gain of 70 becomes 600, and a gain of 58 becomes
        // -600.
        eqData()->bands->bands[band].gain = (gain - kDefault) * 100;
    }
    void setQ(unsigned char q, EQBand band) override {
        // Q values above 61 are cut to 61 before they are narrowed to the field's type. A stored Q
        // of 127 therefore gives a width of 61.
        eqData()->bands->bands[band].width = static_cast<UINT8>(std::min<int>(q, 61));
    }
    void setLinesColor() override {
        setOffColorList(QList<QColor>(bandCount(), kOff));
        // The list for the bands that are on is one longer than the other, because the colour of
        // the total curve is appended after the bands.
        QList<QColor> on(bandCount(), kOn);
        on.append(kTotal);
        setOnColorList(on);
    }
    // Counts the calls and writes nothing, so a test can tell a reset of one band from a reset of
    // the whole list.
    void setBandDefaultParameter() override { ++bandDefaults; }
    void polish() override {
        CEqCurve_tollan::polish();
        polishEx();
    }
    // Replaces the keyboard state with a field the test sets. Shift and Alt reach the curve this
    // way, while the Control press is tested through the modifiers of the mouse event.
    int heldModifiers() const override { return modifiers; }

    int bandDefaults = 0;
    int modifiers = 0;

private:
    CSimpleNotifier_tollan* makeNotifier(int parameter) {
        auto* notifier = new CSimpleNotifier_tollan(this, nullptr);
        notifier->setMemAPIaddress(kEqCurveBlock, static_cast<short>(parameter), kEqCurveChannel);
        return notifier;
    }
    QList<CSimpleNotifier_tollan*> m_gain, m_freq, m_q;
};

// Stored values go into memory first, then make() builds a curve on page, assigns the memory and
// polishes it. Tests then send mouse events in the curve's own coordinates and look at the writes
// the memory recorded. The three bands start at neutral gain, Q 20 and frequencies 40, 80 and 120,
// so their handles do not overlap. The curve is deleted before the members it depends on.
class EqCurveTest : public ::testing::Test {
protected:
    EqCurveTest() {
        memory.nameAddress(QStringLiteral("Eq/Curve"), kEqCurveBlock, 0);
        memory.defaultValue = kDefault;
        memory.minimum = 0;
        memory.maximum = 127;
        for (int band = 0; band < 3; ++band)
            setBand(band, kDefault, 40 + 40 * band, 20);
    }
    ~EqCurveTest() override {
        delete curve;
        drainEvents();
    }

    // Changes the stored numbers without notifying the curve and without adding to memory.writes.
    // Tests that need a notification use memory.change() instead.
    void setBand(int band, int gain, int freq, int q) {
        memory.setStored(kEqCurveBlock, kGainParameter + band, kEqCurveChannel, gain);
        memory.setStored(kEqCurveBlock, kFreqParameter + band, kEqCurveChannel, freq);
        memory.setStored(kEqCurveBlock, kQParameter + band, kEqCurveChannel, q);
    }
    TestEqCurve* make(int bands = 3, bool bound = true, double ratio = 1.0) {
        curve = new TestEqCurve(&page, bands);
        curve->setRatioValue(ratio);
        curve->resize(300, 130);
        // The area has to be known before polishing, because the number of curve samples and the
        // hit rectangles are worked out from it then.
        curve->setGraphArea(kEqCurveGraph);
        curve->setGainMin(-10);
        curve->setGainMax(10);
        if (bound) {
            // The address has two characters in front of the name registered in the constructor.
            // With bound set to false neither the address nor the memory is given, which is how
            // the unbound curve is tested.
            curve->setNamedAddress(QStringLiteral("00Eq/Curve"));
            memory.MAPI_assignServer(&page, kEqCurveChannel);
        }
        curve->ensurePolished();
        return curve;
    }
    int stored(short parameter) const { return memory.stored(kEqCurveBlock, parameter, kEqCurveChannel); }
    size_t writesTo(short parameter) const {
        size_t count = 0;
        for (const auto& write : memory.writes)
            count += write.parameter == parameter;
        return count;
    }
    // Mouse events at a position as the curve sees it (after its correction).
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The curve shifts incoming positions by (-1, -3), so the opposite is added first: a
        // wanted (90, 60) is sent as (91, 63).
        const QPointF raw = at - QPoint(-1, -3);
        // Moves report the button as held, even those meant as hovering. What makes a move a drag
        // is the press sent before it.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, raw, curve->mapToGlobal(raw), type == QEvent::MouseMove ? Qt::NoButton : button,
                          buttons, modifiers);
        QApplication::sendEvent(curve, &event);
    }
    QPoint handleOf(int band) {
        const int freq = curve->getFreqParameter(band);
        // The stored frequency is turned into a column index before it becomes a position. At
        // ratio 1 band 1 has frequency 80 and gain 64, which puts its handle at (90, 60).
        return QPoint(curve->FreqMemToXPos(curve->frequencyIndex(freq)),
                      curve->GainMemToYPos(curve->getGainParameter(band), band));
    }
    QImage picture() {
        curve->updateErasePixmap();
        curve->flushErasePixmap(true);
        return curve->erasePixmap().toImage();
    }

    ServerUse server;
    ValueMemAPI memory;
    QWidget page;
    TestEqCurve* curve = nullptr;
};

TEST_F(EqCurveTest, ConstructionDefaults) {
    TestEqCurve fresh(nullptr, 2);
    EXPECT_STREQ(fresh.metaObject()->className(), "CEqCurve");
    EXPECT_EQ(fresh.sizeHint(), QSize(40, 30));
    EXPECT_TRUE(fresh.hasMouseTracking());
    EXPECT_EQ(fresh.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(fresh.dragState(), CEqCurve_tollan::CROSS);
    EXPECT_EQ(fresh.currentBand(), -1);
    // The band data is made by polishing, so a curve that was only constructed has none.
    EXPECT_EQ(fresh.eqData(), nullptr);
    EXPECT_DOUBLE_EQ(fresh.ratioValue(), 1.0);
    fresh.setPixmap(tollan_test::solidPixmap(70, 20, Qt::gray));
    EXPECT_EQ(fresh.sizeHint(), QSize(70, 20));
    fresh.setBandCount(40);
    // Sixteen bands are the most the data block holds, and larger counts are cut to that.
    EXPECT_EQ(fresh.bandCount(), 16);
}

TEST_F(EqCurveTest, PolishBuildsTheBandDataAndFixesTheSize) {
    make();
    ASSERT_NE(curve->eqData(), nullptr);
    const SEqData& data = *curve->eqData();
    // One sample for each column of the graph area, which is 255 wide.
    EXPECT_EQ(data.curve->count, 255u);
    EXPECT_EQ(data.curve->freqMin, 0);
    EXPECT_EQ(data.curve->freqMax, 254);
    EXPECT_EQ(data.bands->bandCount, 3);
    const SEqBand& band = data.bands->bands[2];
    EXPECT_EQ(band.group, 2);
    EXPECT_EQ(band.type, 1);
    // This is the starting width, not the stored Q of 20, which setQ() would have turned into 20.
    // Polishing prepares the bands before the parameter values are applied.
    EXPECT_EQ(band.width, 40);
    EXPECT_EQ(band.family, 1);
    EXPECT_EQ(band.fullResponse, 1);
    EXPECT_EQ(band.enabled, 1);
    EXPECT_EQ(band.bypass, 0);
    EXPECT_EQ(data.bands->bands[3].type, 0); // cleared beyond the count
    ASSERT_NE(curve->tempEqData(), nullptr);
    // The second data set holds one band, however many the curve has.
    EXPECT_EQ(curve->tempEqData()->bands->bandCount, 1);
    EXPECT_EQ(curve->offColors().size(), 3);
    EXPECT_EQ(curve->onColors().size(), 4);
    EXPECT_EQ(curve->minimumSize(), QSize(300, 130));
    EXPECT_EQ(curve->maximumSize(), QSize(300, 130));
    // No handle image: 4 x 4 around each band's position.
    ASSERT_EQ(curve->rectArray().size(), 3);
    // With the handle at (90, 60) the rectangle starts at (88, 58).
    EXPECT_EQ(curve->rectArray()[1], QRect(handleOf(1) - QPoint(2, 2), QSize(4, 4)));
}

TEST_F(EqCurveTest, ReplacedDataTakesOverAndBandCountsStayWithinTheBlock) {
    make();
    struct Case {
        int requested;
        int kept;
    };
    for (const Case c : {Case{2, 2}, Case{16, 16}, Case{40, 16}, Case{-3, 0}}) {
        auto store = std::make_unique<CEqCurve_tollan::EqDataStore>();
        curve->init(*store, c.requested);
        // The pointer is taken before the store is moved away. The curve then owns the same
        // object, so the address must still match and the view stays valid until the next
        // replacement.
        SEqData* view = store->view();
        curve->setEqData(std::move(store));
        ASSERT_EQ(curve->eqData(), view) << c.requested;
        EXPECT_EQ(view->bands->bandCount, c.kept) << c.requested;
        EXPECT_EQ(view->curve->count, 255u);
        EXPECT_EQ(view->curve->values[0], 0);
        EXPECT_EQ(view->curve->values[254], 0);
    }
    // A null replacement keeps the data there is.
    SEqData* kept = curve->eqData();
    // Passing null must not leave the curve without data, since painting and dragging read it.
    curve->setEqData(nullptr);
    EXPECT_EQ(curve->eqData(), kept);
    curve->setTempEqData(nullptr);
    ASSERT_NE(curve->tempEqData(), nullptr);
    EXPECT_EQ(curve->tempEqData()->bands->bandCount, 1);

    // Initialising the data again gives it a curve of the graph's present width.
    curve->setGraphArea(QRect(0, 0, 100, 101));
    CEqCurve_tollan::EqDataStore again;
    curve->init(again, 3);
    // The second call has to clear what the first one left. Band 2 was filled by the count of 3
    // and must be back to type 0 under the count of 1.
    curve->init(again, 1);
    EXPECT_EQ(again.view()->curve->count, 100u);
    EXPECT_EQ(again.view()->bands->bandCount, 1);
    EXPECT_EQ(again.view()->bands->bands[2].type, 0);
}

TEST_F(EqCurveTest, EmptyGraphAreaNeverDividesOrDraws) {
    // Built without make(), so there is no graph area and no address. Each mapping would have a
    // width or height of zero to divide by and has to give 0 instead.
    curve = new TestEqCurve(&page, 2);
    curve->resize(0, 0);
    curve->ensurePolished();
    EXPECT_EQ(curve->sampleCount(), 0);
    EXPECT_EQ(curve->XPosToFreqMem(50), 0);
    EXPECT_EQ(curve->GainMemToYPos(70, 0), 0);
    EXPECT_EQ(curve->YPosToGainMem(5, 0), 0);
    mouse(QEvent::MouseButtonPress, QPoint(0, 0));
    EXPECT_FALSE(curve->isDragging());
    EXPECT_TRUE(picture().isNull()); // nothing to paint on
    curve->setRatioValue(0.0);
    EXPECT_EQ(curve->frequencyIndex(100), 0);
    // NaN compares false with every number, so a plain test against zero may let it through, and
    // converting it to an integer is undefined.
    curve->setRatioValue(std::nan(""));
    EXPECT_EQ(curve->frequencyIndex(100), 0);
}

TEST_F(EqCurveTest, GainPositions) {
    make();
    EXPECT_EQ(curve->GainMemToYPos(kDefault, 0), 60);
    // The range of -10 to 10 covers 100 rows, so one gain step is 5 rows and 4 steps are 20.
    // Offsets beyond the range stop at its ends, as the 30 below does.
    EXPECT_EQ(curve->GainMemToYPos(kDefault + 4, 0), 40);
    EXPECT_EQ(curve->GainMemToYPos(kDefault - 4, 0), 80);
    EXPECT_EQ(curve->GainMemToYPos(kDefault + 30, 0), 10); // default + gainMax
    EXPECT_EQ(curve->GainMemToYPos(kDefault - 30, 0), 110); // default + gainMin
    // Drawing uses the gain range set in make(), while the way back from a row to a value is
    // limited by this second range. Row 40 gives +4, and a row far above the graph stops at +10.
    curve->setRealgainMin(-10);
    curve->setRealgainMax(10);
    EXPECT_EQ(curve->YPosToGainMem(40, 0), kDefault + 4);
    EXPECT_EQ(curve->YPosToGainMem(-100, 0), kDefault + 10);
    EXPECT_EQ(curve->FreqMemToXPos(0), 10);
    EXPECT_EQ(curve->FreqMemToXPos(254), 264);
    // The way back starts one column further right than the way out. Index 100 is placed at 110
    // and read from 111.
    EXPECT_EQ(curve->XPosToFreqMem(11 + 100), 100);
    EXPECT_EQ(curve->XPosToFreqMem(-50), 0);
    EXPECT_EQ(curve->XPosToFreqMem(900), 254);
}

TEST_F(EqCurveTest, VerticalDragWithRealGainAtDefaultsSetsTheDefaultGain) {
    setBand(1, kDefault + 5, 80, 20);
    make();
    // A gain of 69 is 5 steps above neutral, so the handle is at row 35.
    const QPoint at = handleOf(1);
    mouse(QEvent::MouseButtonPress, at);
    ASSERT_EQ(curve->currentBand(), 1);
    mouse(QEvent::MouseMove, at + QPoint(0, -20));
    // While both real gain limits have their defaults, they leave no room for an offset, and the
    // drag ends at the neutral gain instead of following the mouse.
    EXPECT_EQ(stored(kGainParameter + 1), kDefault);

    curve->setRealgainMin(-10);
    curve->setRealgainMax(10);
    mouse(QEvent::MouseButtonRelease, at);
    // Without a handle image the hit rectangle stays where polish put it;
    // the grab offset follows the handle's new place.
    picture();
    // The handle is now at row 60 but is grabbed at row 35, an offset of -25. Moving to row 15
    // therefore places the handle at row 40, which is +4.
    mouse(QEvent::MouseButtonPress, at);
    ASSERT_EQ(curve->currentBand(), 1);
    mouse(QEvent::MouseMove, at + QPoint(0, -20));
    EXPECT_EQ(stored(kGainParameter + 1), kDefault + 4);
}

TEST_F(EqCurveTest, DraggingBeyondTheEndsLimitsToTheFrequencyRange) {
    memory.maximum = 100;
    // At ratio 2 the stored frequency 80 is index 160. Dragging divides the index by the ratio
    // again and then limits the result to the parameter's own range.
    make(3, true, 2.0);
    const QPoint at = handleOf(1);
    mouse(QEvent::MouseButtonPress, at);
    ASSERT_EQ(curve->currentBand(), 1);
    mouse(QEvent::MouseMove, QPoint(2000, at.y()));
    EXPECT_EQ(stored(kFreqParameter + 1), 100); // index 254 / 2 = 127, above the maximum
    mouse(QEvent::MouseMove, QPoint(-2000, at.y()));
    EXPECT_EQ(stored(kFreqParameter + 1), 0);
}

TEST_F(EqCurveTest, ControlPressOrOtherButtonsDoNothing) {
    make();
    const QPoint at = handleOf(1);
    // Control is passed with the event itself, not through the modifiers field.
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(curve->isDragging());
    mouse(QEvent::MouseButtonPress, at, Qt::RightButton);
    EXPECT_FALSE(curve->isDragging());
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(EqCurveTest, ShiftChoosesOneDirectionAtTheFirstMove) {
    struct Case {
        const char* name;
        int modifiers;
        QPoint move;
        CEqCurve_tollan::Drag_State state;
    };
    // The distances are compared without their signs. Sideways needs the larger distance, so a tie
    // goes to up and down. With Shift and Alt together Shift decides, and the drag does not become
    // a Q drag.
    const Case cases[] = {
        {"equal distances", Qt::ShiftModifier, QPoint(3, -3), CEqCurve_tollan::CROSS_UPDOWN},
        {"wider than high", Qt::ShiftModifier, QPoint(5, -3), CEqCurve_tollan::CROSS_LR},
        {"shift and alt", Qt::ShiftModifier | Qt::AltModifier, QPoint(3, -4), CEqCurve_tollan::CROSS_UPDOWN},
        {"no modifier", 0, QPoint(3, -4), CEqCurve_tollan::CROSS},
    };
    make();
    curve->setRealgainMin(-10);
    curve->setRealgainMax(10);
    for (const Case& c : cases) {
        memory.writes.clear();
        curve->modifiers = c.modifiers;
        const QPoint at = handleOf(1);
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseMove, at + c.move);
        EXPECT_EQ(curve->dragState(), c.state) << c.name;
        // A plain cross drag writes both parameters, a limited one leaves the other parameter
        // untouched.
        EXPECT_EQ(writesTo(kFreqParameter + 1) > 0, c.state != CEqCurve_tollan::CROSS_UPDOWN) << c.name;
        EXPECT_EQ(writesTo(kGainParameter + 1) > 0, c.state != CEqCurve_tollan::CROSS_LR) << c.name;
        mouse(QEvent::MouseButtonRelease, at + c.move);
        EXPECT_EQ(curve->dragState(), CEqCurve_tollan::CROSS);
        // The hit rectangle stays where polishing put it, so the band must go back to its first
        // place or the next press would miss.
        setBand(1, kDefault, 80, 20);
    }
}

TEST_F(EqCurveTest, AltDragChangesQOnMiddleBandsOnly) {
    make();
    curve->modifiers = Qt::AltModifier;
    const QPoint at = handleOf(1);
    mouse(QEvent::MouseButtonPress, at);
    EXPECT_EQ(curve->dragState(), CEqCurve_tollan::UPDOWN);
    mouse(QEvent::MouseMove, at + QPoint(0, -2));
    // Two pixels upward raise Q by one step, from 20 to 21. Four pixels below the starting row
    // give 18, and the sideways part of that move is ignored.
    EXPECT_EQ(stored(kQParameter + 1), 21);
    mouse(QEvent::MouseMove, at + QPoint(7, 4));
    EXPECT_EQ(stored(kQParameter + 1), 18);
    EXPECT_EQ(writesTo(kFreqParameter + 1), 0u);
    EXPECT_EQ(writesTo(kGainParameter + 1), 0u);
    mouse(QEvent::MouseMove, at + QPoint(0, -400));
    // 400 pixels would add 200 steps, so the value stops at the end of its range.
    EXPECT_EQ(stored(kQParameter + 1), 127); // the Q range's maximum
    mouse(QEvent::MouseButtonRelease, at);

    memory.writes.clear();
    const QPoint first = handleOf(0);
    mouse(QEvent::MouseButtonPress, first);
    // The first band can still be picked with Alt held, but the drag writes nothing and the cursor
    // stays an arrow.
    ASSERT_EQ(curve->currentBand(), 0);
    mouse(QEvent::MouseMove, first + QPoint(0, -2));
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_EQ(curve->currentCursor().shape(), Qt::ArrowCursor);
}

TEST_F(EqCurveTest, HoverReportsTheHandleAtTheNextRebuild) {
    make();
    std::vector<int> reported;
    QObject::connect(curve, &CEqCurve_tollan::mouseOnHandle, [&](int band) { reported.push_back(band); });
    mouse(QEvent::MouseMove, handleOf(2));
    EXPECT_EQ(curve->currentBand(), 2);
    EXPECT_EQ(curve->currentCursor().shape(), Qt::PointingHandCursor);
    // The move sets the current band and the cursor at once, while the signal is sent when the
    // picture is rebuilt. Without this call nothing would have been reported yet.
    picture();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 2);
    mouse(QEvent::MouseMove, QPoint(5, 5));
    picture();
    EXPECT_EQ(reported.back(), -1);
    EXPECT_EQ(curve->currentCursor().shape(), Qt::ArrowCursor);

    reported.clear();
    // With a spotlight band set, hovering over a handle no longer sends the signal.
    curve->setSpotlight(1);
    mouse(QEvent::MouseMove, handleOf(2));
    picture();
    EXPECT_TRUE(reported.empty());
}

TEST_F(EqCurveTest, ResetDefaultsOneBandOrAll) {
    make();
    mouse(QEvent::MouseMove, handleOf(1));
    // The handle under the mouse decides the extent of a reset. Over band 1 it goes through
    // setBandDefaultParameter(), which writes nothing in this test class.
    curve->reset2defaults(0);
    EXPECT_EQ(curve->bandDefaults, 1);
    EXPECT_TRUE(memory.writes.empty());

    mouse(QEvent::MouseMove, QPoint(5, 5));
    setBand(2, 90, 100, 30);
    // Away from the handles the whole list is written: three bands with three parameters each. The
    // per-band count stays at 1.
    curve->reset2defaults(0);
    EXPECT_EQ(curve->bandDefaults, 1);
    EXPECT_EQ(memory.writes.size(), 9u); // every notifier of the list
    EXPECT_EQ(stored(kGainParameter + 2), kDefault);
    EXPECT_EQ(stored(kFreqParameter + 2), kDefault);
}

TEST_F(EqCurveTest, CopyWritesOneRecordPerNotifierAndPasteNothing) {
    setBand(0, 70, 11, 12);
    make();
    QByteArray bytes;
    {
        // The inner block ends the writing stream before the bytes are read back.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        curve->copyParameters(out, 0);
    }
    QDataStream in(bytes);
    std::vector<std::pair<int, int>> records;
    for (;;) {
        TParamInfoReader record(nullptr);
        // The stream carries no count here, so the loop runs until a record can no longer be read.
        if (!record.read(in))
            break;
        records.push_back({record.parameter, record.value});
    }
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(records[0], std::make_pair(int(kGainParameter), 70));
    EXPECT_EQ(records[3], std::make_pair(int(kFreqParameter), 11));
    EXPECT_EQ(records[6], std::make_pair(int(kQParameter), 12));
    for (const auto& record : records)
        EXPECT_NE(record.first, 0); // none for the curve's own address

    QDataStream again(bytes);
    // The bytes are the nine valid records just read, so the lack of writes does not come from an
    // empty stream.
    curve->pasteParameters(again, 0);
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(EqCurveTest, ModelChangesCoalesceIntoOneRebuild) {
    make();
    // The flag is cleared before each change. Otherwise it could still be set from polishing or
    // from the change before, and the check would prove nothing.
    curve->setErasePixmapDirty(false);
    memory.change(kEqCurveBlock, kGainParameter + 1, kEqCurveChannel, 70);
    EXPECT_TRUE(curve->erasePixmapDirty());
    curve->setErasePixmapDirty(false);
    memory.change(kEqCurveBlock, kFreqParameter + 2, kEqCurveChannel, 10);
    EXPECT_TRUE(curve->erasePixmapDirty());
}

TEST_F(EqCurveTest, CrossCursorTileForABandInACorner) {
    setBand(1, 0, 127, 20); // gain at its minimum, frequency at its maximum
    make();
    // The strip holds 16 tiles of 16 x 16 below each other. The red part is the tile number times
    // 10, so a pixel of the cursor tells which tile was cut out: tile 12 shows as 120.
    QPixmap tiles(16, 16 * 16);
    {
        QPainter painter(&tiles);
        for (int tile = 0; tile < 16; ++tile)
            painter.fillRect(0, tile * 16, 16, 16, QColor(tile * 10, 100, 100));
    }
    curve->setCrossCursorPixmap(tiles);
    curve->setCrossCursorPixmapCount(16);
    mouse(QEvent::MouseMove, handleOf(1));
    ASSERT_EQ(curve->currentBand(), 1);
    EXPECT_EQ(curve->getCrossCursorPixmapIndex(), 12);
    mouse(QEvent::MouseButtonPress, handleOf(1));
    EXPECT_EQ(curve->currentCursor().pixmap().toImage().pixelColor(8, 8), QColor(120, 100, 100));

    // The band is still held while its values change in memory. The index functions must follow
    // the new values without a new mouse event or a rebuild.
    setBand(1, 127, 0, 127);
    EXPECT_EQ(curve->getCrossLrCursorPixmapIndex(), 2);
    EXPECT_EQ(curve->getCrossUpDownCursorPixmapIndex(), 1);
    EXPECT_EQ(curve->getUpDownCursorPixmapIndex(), 1);
}

// ---- Pictures -----------------------------------------------------------------------

// The engine's level for one band alone, as a row of the graph.
int rowOf(int level) {
    // The graph has 100 rows for 20 gain steps, and one step is 512 in the engine's levels. A
    // level of 3072 is 6 steps and gives row 30. The cast cuts towards zero, so boosts and cuts
    // are rounded alike.
    const float f = 100.0f / (20.0f * 512.0f);
    return 60 - static_cast<int>(static_cast<float>(level) * f);
}

TEST_F(EqCurveTest, UnboundCurveShowsAFlatLineAndNoHandles) {
    make(3, false);
    const QImage image = picture();
    EXPECT_EQ(image.pixelColor(11 + 30, 60), kTotal);
    EXPECT_EQ(image.pixelColor(11 + 200, 60), kTotal);
    // The stored gains are neutral, so a bound curve would look flat as well. The count of 0 shows
    // that no band took part.
    EXPECT_EQ(curve->eqData()->bands->bandCount, 0);
}

TEST_F(EqCurveTest, BoostAndCutAreDrawnAboveAndBelowTheCentreLine) {
    setBand(0, kDefault + 6, 127, 20);
    setBand(1, kDefault - 6, 200, 20);
    setBand(2, kDefault, 30, 20);
    make();
    curve->setPixmap(tollan_test::solidPixmap(300, 130, QColor(255, 255, 255)));
    const QImage image = picture();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 255, 255)); // background

    // The total at columns away from the handles, from the engine itself.
    std::vector<SINT32> values(255);
    // The response writes into the vector's memory, so the vector has to outlive it. The range
    // matches the curve's own 255 samples.
    SEqCurve response{values.data(), 255, 0, 254};
    SEqBands bands{};
    // Band 2 is left out because at neutral gain it adds nothing to the total. The other two are
    // copied after picture(), when their gains have been applied.
    bands.bandCount = 2;
    bands.bands[0] = curve->eqData()->bands->bands[0];
    bands.bands[1] = curve->eqData()->bands->bands[1];
    ASSERT_EQ(computeEqResponse(response, bands), 1);
    EXPECT_GT(values[127], 2900);
    EXPECT_LT(values[200], -2900);
    // The handles are at indices 127 and 200, so these columns lie to either side of them. Sample
    // u is drawn at x = 11 + u.
    for (int u : {100, 115, 185, 215}) {
        const int y = rowOf(values[u]);
        EXPECT_EQ(image.pixelColor(11 + u, y), kTotal) << u;
    }
    EXPECT_LT(rowOf(values[115]), 60);
    EXPECT_GT(rowOf(values[185]), 60);
    // A band's own curve lies under the total where the other band adds nothing.
    EXPECT_EQ(image.pixelColor(11 + 20, 60), kTotal);
}

TEST_F(EqCurveTest, HandleImageTilesAndHitRectangles) {
    QPixmap handles(8, 4 * 6); // 3 bands: 6 tiles of 8 x 4
    handles.fill(Qt::transparent);
    {
        QPainter painter(&handles);
        for (int tile = 0; tile < 6; ++tile)
            painter.fillRect(0, tile * 4, 8, 4, QColor(40 * tile, 250, 0));
    }
    // Built by hand because make() polishes at once, and the handle image has to be there before
    // the hit rectangles are made.
    curve = new TestEqCurve(&page, 3);
    curve->resize(300, 130);
    curve->setGraphArea(kEqCurveGraph);
    curve->setGainMin(-10);
    curve->setGainMax(10);
    curve->setHandleImage(handles);
    curve->setnHandleImages(3);
    curve->setNamedAddress(QStringLiteral("00Eq/Curve"));
    memory.MAPI_assignServer(&page, kEqCurveChannel);
    curve->ensurePolished();
    const QPoint at = handleOf(1);
    // The 8 x 4 tile is centred on the position and widened by 2 on each side, which gives 12 x 8.
    // For the handle at (90, 60) the rectangle starts at (84, 56).
    EXPECT_EQ(curve->rectArray()[1], QRect(at.x() - 4 - 2, at.y() - 2 - 2, 12, 8));
    QImage image = picture();
    // Each band has two tiles, the plain one first. Band 1 uses tile 2 with red 80, and tile 3
    // with red 120 while the mouse is over it.
    EXPECT_EQ(image.pixelColor(at.x() - 2 + 1, at.y() - 2 + 1), QColor(80, 250, 0)); // tile 2
    mouse(QEvent::MouseMove, at);
    image = picture();
    EXPECT_EQ(image.pixelColor(at.x() - 2 + 1, at.y() - 2 + 1), QColor(120, 250, 0)); // highlighted
}

TEST_F(EqCurveTest, DestroyedWhileBoundUnregistersItsKeys) {
    make();
    const int before = memory.unregistrations;
    delete curve;
    curve = nullptr;
    // Nine is the number of band notifiers. The check allows more, so registrations of the curve
    // itself may count too.
    EXPECT_GE(memory.unregistrations - before, 9);
    // A key left registered would make this change call into the deleted curve.
    memory.change(kEqCurveBlock, kGainParameter, kEqCurveChannel, 3); // reaches no curve
}

} // namespace
