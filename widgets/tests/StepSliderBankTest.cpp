// The step-slider bank of the user LFO: layout of the form, the value and
// line mappings, freehand and Shift drawing, keys and wheel, the patterns
// with their undo step, step and slope changes, coalesced reloads and the
// connecting lines in the picture.
#include "LineProbe.h"
#include "SignalRecord.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/memapi/tests/ValueMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/StepSliderBank.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

using tollan_test::drainEvents;
using tollan_test::onlyNearRow;
using tollan_test::processEventsUntil;
using tollan_test::renderTransparent;
using tollan_test::rowsShowing;
using tollan_test::ServerUse;
using tollan_test::shows;
using tollan_test::ValueMemAPI;

// Drives a step-slider bank with synthetic Qt events and checks its values, signals, memory writes
// and painted pixels. formBank gives the bank one fixed geometry, and at() turns a slider and a
// value into a mouse point for it, so the two must change together. The unbound fixtures check
// layout, drawing gestures and pictures without a memory. BankTest binds sixteen parameters to
// UndoMemAPI, where a gesture shows up as writes, an undo count and a snapshot. Model changes
// travel the other way, through memory.change to the bank, which updates its values at once and
// signals later.
constexpr short kStepBankBlock = 6;
// The sixteen steps take parameters 20 to 35; the slope parameter of the linked undo test follows
// them at 36.
constexpr short kFirstParameter = 20;

// Records every undo step with the snapshot the bank gives for it.
class UndoMemAPI : public ValueMemAPI {
public:
    int undoSteps = 0;
    // Holds the latest undo step alone, since it is cleared on each save. A test that wants an
    // earlier snapshot has to read it before the next pattern runs.
    QByteArray snapshot;
    // Calls back into the proxy while the save is being requested, so the snapshot holds what the
    // proxy reports at that moment. A pattern that wrote first and saved afterwards would leave
    // its new values here, which is how the undo tests check the order.
    HRESULT MAPI_save4undo(TMemProxy_tollan* proxy) override {
        ++undoSteps;
        snapshot.clear();
        QDataStream out(&snapshot, QIODevice::WriteOnly);
        proxy->copyParameters(out, 0);
        return S_OK;
    }
};

// In Qt's terms, button is the one that caused the event and held the ones down after it: a press
// passes the left button in both, a move passes NoButton with left held, a release passes left
// with nothing held. The event is sent, not posted, so the bank has handled it when the call
// returns.
void stepBankMouse(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

void stepBankKey(QWidget& widget, QEvent::Type type, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(type, code, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

// The delta travels as the angle delta, where one wheel notch is 120; the pixel delta stays empty.
void stepBankWheel(QWidget& widget, const QPoint& at, int delta) {
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

// The bank as the LFO page's form makes it.
void formBank(CPluralSliders_tollan& bank) {
    // The slider width of 11 plus the interval of 18 gives a pitch of 29, counted from a first
    // left edge of 9. Slider 15 therefore starts at 9 + 15 * 29 = 444 and ends at column 454,
    // which leaves ten columns of gap up to the width of 465.
    bank.resize(465, 133);
    bank.setSliderRect(QRect(0, 0, 11, 133));
    bank.setSliderCount(16);
    bank.setStartSliderPoint(QPoint(9, 0));
    bank.setSliderRange(QRect(0, 4, 11, 127));
    bank.setKnobSlider(QRect(0, 0, 11, 7));
    bank.setFlipValues(true);
    bank.setRange(0, 127);
    bank.setSliderInterval(18);
    bank.ensurePolished();
}

// The widget point whose corrected position is slider i's centre column at
// the height that means value v.
QPoint at(int slider, int value) {
    // Column 14 is the middle of slider 0, five columns past its left edge, and row 130 - value is
    // the line row of the value. The added (1, 3) cancels the correction the bank makes to mouse
    // positions: slider 3 at value 40 means (101, 90) and is clicked at (102, 93).
    return QPoint(14 + 29 * slider, 130 - value) + QPoint(1, 3);
}

TEST(StepSliderBankTablesTest, SawRowsFollowTheirFormula) {
    const auto& up = CPluralSliders_tollan::sawUpTable();
    const auto& down = CPluralSliders_tollan::sawDownTable();
    // Entry k of n is 127 * k / (n - 1), rounded: with sixteen steps k = 1 gives 8.47, so 8, and k
    // = 2 gives 16.93, so 17. With three steps the middle is 63.5, which goes up to 64.
    const std::array<int, 16> sixteen{0, 8, 17, 25, 34, 42, 51, 59, 68, 76, 85, 93, 102, 110, 119, 127};
    EXPECT_EQ(up[6], sixteen);
    const std::array<int, 16> three{0, 64, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127};
    EXPECT_EQ(up[1], three);
    // The short initialiser leaves the other thirteen entries at 0, so a falling row has to be
    // padded with 0, while the rising row is padded with 127.
    const std::array<int, 16> threeDown{127, 64, 0};
    EXPECT_EQ(down[1], threeDown);
    EXPECT_EQ((std::array<int, 2>{up[0][0], up[0][1]}), (std::array<int, 2>{0, 127}));
    // Compares just the n entries in use, because the padding of the two tables differs and would
    // not mirror. For three steps down[1][0] pairs with up[1][2], both 127.
    for (int row = 0; row < 7; ++row) {
        const int n = CPluralSliders_tollan::getSliderCount(row);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(down[row][k], up[row][n - 1 - k]);
    }
}

TEST(StepSliderBankTablesTest, CountsAndRows) {
    // The table has seven rows; the indexes 7, -1 and 1000 lie outside it and give sixteen
    // sliders.
    const int counts[] = {2, 3, 4, 6, 8, 12, 16, 16, 16, 16};
    const int indexes[] = {0, 1, 2, 3, 4, 5, 6, 7, -1, 1000};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(CPluralSliders_tollan::getSliderCount(indexes[i]), counts[i]) << indexes[i];
    EXPECT_EQ(CPluralSliders_tollan::arrayNoAcquiredFromSliderCount(12), 5);
    EXPECT_EQ(CPluralSliders_tollan::arrayNoAcquiredFromSliderCount(2), 0);
    // No row has 5 or 0 sliders, so the lookup falls back to row 6, the sixteen-step row.
    EXPECT_EQ(CPluralSliders_tollan::arrayNoAcquiredFromSliderCount(5), 6);
    EXPECT_EQ(CPluralSliders_tollan::arrayNoAcquiredFromSliderCount(0), 6);
}

class UnboundBankTest : public ::testing::Test {
protected:
    UnboundBankTest() { formBank(bank); }
    CPluralSliders_tollan bank;
};

TEST_F(UnboundBankTest, LayoutOfTheForm) {
    EXPECT_STREQ(bank.metaObject()->className(), "CPluralSliders");
    ASSERT_EQ(bank.sliderRects().size(), 16);
    ASSERT_EQ(bank.domainRects().size(), 16);
    // Bands alternate between gap and slider and begin and end with a gap: sixteen sliders and
    // seventeen gaps make 33. Slider i is band 2 * i + 1, and the even bands are gaps.
    ASSERT_EQ(bank.bandRects().size(), 33);
    EXPECT_EQ(bank.values(), QList<int>(16, 0));
    EXPECT_EQ(bank.sliderRects().at(0), QRect(9, 0, 11, 133));
    EXPECT_EQ(bank.sliderRects().at(15), QRect(9 + 15 * 29, 0, 11, 133));
    EXPECT_EQ(bank.domainRects().at(1), QRect(29, 0, 29, 133));
    EXPECT_EQ(bank.bandRects().at(0).left(), 0);
    EXPECT_EQ(bank.bandRects().at(0).right(), 8);
    EXPECT_EQ(bank.bandRects().at(2).left(), 20);
    EXPECT_EQ(bank.bandRects().at(2).right(), 37);
    EXPECT_EQ(bank.available(), 127);
}

TEST_F(UnboundBankTest, HitTestsAndReaction) {
    // The column right of a band still counts to it.
    EXPECT_EQ(bank.getNumber(QPoint(20, 0)), 1);
    EXPECT_EQ(bank.getNumber(QPoint(21, 0)), 2);
    EXPECT_EQ(bank.getNumber(QPoint(9, 0)), 0); // first column of slider 0: the gap before
    // Positions beyond either end go to the outer gaps, bands 0 and 32, so the result is still a
    // valid band number.
    EXPECT_EQ(bank.getNumber(QPoint(-40, 0)), 0);
    EXPECT_EQ(bank.getNumber(QPoint(5000, 0)), 32);
    EXPECT_EQ(CPluralSliders_tollan::getDomainPosition(bank.domainRects(), 29), 0);
    EXPECT_EQ(CPluralSliders_tollan::getDomainPosition(bank.domainRects(), 30), 1);
    // Columns 14, 43 and 72 are the centres of sliders 0, 1 and 2, which are bands 1, 3 and 5;
    // columns 25 and 55 lie in the gap bands 2 and 4. A distance of two bands reacts from gap to
    // gap but not from slider to slider, so the kind of band matters as well as the distance.
    const int* move = CPluralSliders_tollan::kMoveReactThresholds.data();
    EXPECT_FALSE(bank.isSliderReact(QPoint(14, 0), QPoint(43, 0), move)); // slider 0 to slider 1
    EXPECT_TRUE(bank.isSliderReact(QPoint(14, 0), QPoint(72, 0), move));  // slider 0 to slider 2
    EXPECT_TRUE(bank.isSliderReact(QPoint(72, 0), QPoint(14, 0), move));  // and back
    EXPECT_TRUE(bank.isSliderReact(QPoint(25, 0), QPoint(55, 0), move));  // gap 1 to gap 2
    EXPECT_FALSE(bank.isSliderReact(QPoint(25, 0), QPoint(43, 0), move)); // gap to the next slider
    EXPECT_FALSE(bank.isSliderReact(QPoint(25, 0), QPoint(5000, 0), nullptr));
}

TEST_F(UnboundBankTest, ValueAndLineMappings) {
    EXPECT_EQ(bank.valueFromPosition(0), 127);
    EXPECT_EQ(bank.valueFromPosition(127), 0);
    EXPECT_EQ(bank.valueFromPosition(-20), 127);
    EXPECT_EQ(bank.valueFromPosition(500), 0);
    // The line row is the position used by valueFromPosition plus 3: value 127 has position 0 and
    // row 3, value 0 has position 127 and row 130. Values outside the range are held to its ends.
    EXPECT_EQ(bank.drawLinePositionFromValue(127), 3);
    EXPECT_EQ(bank.drawLinePositionFromValue(0), 130);
    EXPECT_EQ(bank.drawLinePositionFromValue(500), 3);
    EXPECT_EQ(bank.drawLinePositionFromValue(-500), 130);
    EXPECT_EQ(CPluralSliders_tollan::flipedPosition(100, 0, 127), 27);
    // A range that starts or ends at 0 mirrors as minimum + maximum - value: 0 + 127 - 100 = 27,
    // and -20 + 0 + 10 = -10. For -64 to 63 that sum would give -11, but the expected result is
    // the plain negation, -10, which keeps 0 in place.
    EXPECT_EQ(CPluralSliders_tollan::flipedPosition(10, -64, 63), -10);
    EXPECT_EQ(CPluralSliders_tollan::flipedPosition(-10, -20, 0), -10);
    EXPECT_EQ(bank.incDecMouseKeyParam(126, 10), 127);
    EXPECT_EQ(bank.incDecMouseKeyParam(1, -10), 0);
    bank.setRange(-64, 63);
    EXPECT_EQ(bank.applyFlipedTransformation(10), -10);
    bank.setRange(-20, 0);
    EXPECT_EQ(bank.applyFlipedTransformation(-5), -15);
    bank.setFlipValues(false);
    EXPECT_EQ(bank.applyFlipedTransformation(-5), -5);
}

TEST_F(UnboundBankTest, MouseEditsByTable) {
    struct Step {
        QEvent::Type type;
        QPoint point;
        Qt::KeyboardModifiers modifiers;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
        QList<std::pair<int, int>> expected; // slider, value; the rest stay 0
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // With the correction of (1, 3) taken off, these points lie in columns 25 and 54, inside the
    // gap bands 2 and 4, so a line between them starts and ends off the sliders.
    const QPoint gap1(26, 60);
    const QPoint gap2(55, 60);
    // The fast drag jumps from slider 1 to slider 5 in one move, and the skipped sliders are
    // filled along the straight line: 10 to 50 over four sliders is 10 for each, so 20, 30 and 40.
    // A drag to the neighbour is too short to react that way, and slider 1 keeps its press value.
    // The last point lies right of the 465 wide widget.
    const Case cases[] = {
        {"click", {{QEvent::MouseButtonPress, at(3, 40), none}, {QEvent::MouseButtonRelease, at(3, 40), none}},
         {{3, 40}}},
        {"fast drag 1 to 5 follows the line",
         {{QEvent::MouseButtonPress, at(1, 10), none},
          {QEvent::MouseMove, at(5, 50), none},
          {QEvent::MouseButtonRelease, at(5, 50), none}},
         {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}},
        {"drag to the neighbour sets it only",
         {{QEvent::MouseButtonPress, at(1, 10), none},
          {QEvent::MouseMove, at(2, 60), none},
          {QEvent::MouseButtonRelease, at(2, 60), none}},
         {{1, 10}, {2, 60}}},
        {"Shift line to the neighbour sets both",
         {{QEvent::MouseButtonPress, at(1, 10), shift},
          {QEvent::MouseMove, at(1, 10), shift},
          {QEvent::MouseMove, at(2, 60), shift},
          {QEvent::MouseButtonRelease, at(2, 60), shift}},
         {{1, 10}, {2, 60}}},
        {"Shift line from gap to gap changes nothing",
         {{QEvent::MouseButtonPress, gap1, shift},
          {QEvent::MouseMove, gap1, shift},
          {QEvent::MouseMove, gap2, shift},
          {QEvent::MouseButtonRelease, gap2, shift}},
         {}},
        {"click outside every reaction area", {{QEvent::MouseButtonPress, QPoint(470, 50), none}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case draws on a new bank, since values left by one case would spoil the expected
        // list of the next.
        CPluralSliders_tollan drawn;
        formBank(drawn);
        for (const Step& s : c.steps) {
            const bool pressOrMove = s.type != QEvent::MouseButtonRelease;
            stepBankMouse(drawn, s.type, s.point, s.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  pressOrMove ? Qt::LeftButton : Qt::NoButton, s.modifiers);
        }
        QList<int> expected(16, 0);
        for (const auto& [slider, value] : c.expected)
            expected[slider] = value;
        EXPECT_EQ(drawn.values(), expected);
    }
}

TEST_F(UnboundBankTest, ShiftReleaseEndsLineMode) {
    // Line mode hangs on the Shift key and not on the mouse button: it outlasts the button release
    // and ends with the key release.
    stepBankMouse(bank, QEvent::MouseButtonPress, at(1, 10), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(bank.isLineMode());
    stepBankMouse(bank, QEvent::MouseButtonRelease, at(1, 10), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_TRUE(bank.isLineMode());
    stepBankKey(bank, QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_FALSE(bank.isLineMode());
}

TEST_F(UnboundBankTest, StepAndSlopeChanges) {
    auto steps = tollan_test::record(&bank, &CPluralSliders_tollan::stepChanged);
    auto slopes = tollan_test::record(&bank, &CPluralSliders_tollan::slopeChanged);
    // The argument is a row of the count table, not a number of sliders: row 2 means four.
    bank.sliderStepChange(2);
    EXPECT_EQ(bank.sliderCount(), 4);
    EXPECT_EQ(bank.activeSliders(), 4);
    // Sliders past the count take no clicks.
    stepBankMouse(bank, QEvent::MouseButtonPress, at(6, 40), Qt::LeftButton, Qt::LeftButton);
    stepBankMouse(bank, QEvent::MouseButtonRelease, at(6, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(bank.values().at(6), 0);
    // Both indexes lead to sixteen sliders, yet the signal passes on the raw index. The change
    // from sixteen to sixteen signals too, which makes three records together with index 2.
    for (int index : {7, -1}) {
        bank.sliderStepChange(index);
        EXPECT_EQ(bank.sliderCount(), 16);
    }
    ASSERT_EQ(steps->size(), 3);
    EXPECT_EQ(std::get<0>(steps->at(1)), 7);
    EXPECT_EQ(std::get<0>(steps->at(2)), -1);
    // 0, 1 and 2 have a style of their own; 3, 5 and -1 all end in kUpandDown. The signal carries
    // the given number, not the mapped style.
    const std::pair<int, CPluralSliders_tollan::SLIDERSLOPE> slopeCases[] = {
        {0, CPluralSliders_tollan::kOff},     {1, CPluralSliders_tollan::kUp},
        {2, CPluralSliders_tollan::kDown},    {3, CPluralSliders_tollan::kUpandDown},
        {5, CPluralSliders_tollan::kUpandDown}, {-1, CPluralSliders_tollan::kUpandDown},
    };
    for (const auto& [given, slope] : slopeCases) {
        bank.sliderSlopeChange(given);
        EXPECT_EQ(bank.sliderSlope(), slope) << given;
        EXPECT_EQ(std::get<0>(slopes->last()), given);
    }
}

TEST_F(UnboundBankTest, PatternsNeedAMemory) {
    bank.sliderDefault();
    bank.sliderSawup();
    bank.sliderRandom();
    EXPECT_EQ(bank.values(), QList<int>(16, 0));
}

// ---- Bound --------------------------------------------------------------------------

class BankTest : public ::testing::Test {
protected:
    // The names are registered first, then the bank takes its address list, and the server is
    // assigned last. sliderUpdate settles the bank, and the write log is cleared so that a test
    // counts its own writes alone.
    BankTest() {
        QStringList names;
        for (int i = 0; i < 16; ++i) {
            const QString name = QStringLiteral("Lfo/Step%1").arg(i + 1);
            memory.nameAddress(name, kStepBankBlock, static_cast<short>(kFirstParameter + i));
            // The FF prefix leaves the channel to the page: the server is assigned with channel 2,
            // and stored() finds the bank's writes under channel 2.
            names << QStringLiteral("FF") + name;
        }
        bank = new CPluralSliders_tollan(&page);
        formBank(*bank);
        bank->setNamedAddress(names.join(QLatin1Char(';')));
        memory.MAPI_assignServer(&page, 2);
        bank->sliderUpdate();
        memory.writes.clear();
    }
    ~BankTest() override {
        // Deleted here rather than by its parent page, so that the queued events are handled after
        // the bank is gone and while the memory still exists. A test that has deleted the bank
        // itself leaves a null pointer, for which this does nothing.
        delete bank;
        drainEvents();
    }
    int stored(int slider) const {
        return memory.stored(kStepBankBlock, static_cast<short>(kFirstParameter + slider), 2);
    }
    QList<int> storedAll() const {
        QList<int> values;
        for (int i = 0; i < 16; ++i)
            values.append(stored(i));
        return values;
    }
    // Changes a parameter from the model's side: the bank is told, but memory.writes gets no
    // entry. A failed assertion ends this helper, not the test that called it.
    void change(int slider, int value) {
        ASSERT_TRUE(memory.change(kStepBankBlock, static_cast<short>(kFirstParameter + slider), 2, value));
    }
    // Makes slider the one keys act on, by clicking it at value.
    void focusSlider(int slider, int value) {
        // The click writes all sixteen parameters, so the log is emptied afterwards and holds just
        // what the next key causes.
        stepBankMouse(*bank, QEvent::MouseButtonPress, at(slider, value), Qt::LeftButton, Qt::LeftButton);
        stepBankMouse(*bank, QEvent::MouseButtonRelease, at(slider, value), Qt::LeftButton, Qt::NoButton);
        memory.writes.clear();
    }

    ServerUse server;
    UndoMemAPI memory;
    QWidget page;
    CPluralSliders_tollan* bank = nullptr;
};

TEST_F(BankTest, EveryWriteWritesAllSliders) {
    ASSERT_EQ(bank->notifiers().size(), 16);
    stepBankMouse(*bank, QEvent::MouseButtonPress, at(4, 90), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(memory.writes.size(), 16u);
    EXPECT_EQ(stored(4), 90);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(memory.writes[i].parameter, kFirstParameter + i);
    memory.writes.clear();
    // Outside every reaction area: nothing changes, all are written still.
    stepBankMouse(*bank, QEvent::MouseButtonPress, QPoint(470, 50), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(memory.writes.size(), 16u);
    EXPECT_EQ(stored(4), 90);
}

TEST_F(BankTest, KeysAndWheel) {
    struct Case {
        const char* name;
        int start;
        int code;
        int expected;
        bool writes;
    };
    // Single steps at an end of the range change nothing and write nothing, whereas Home and End
    // write even when the value is already there. Page Down from 5 with a page of 10 would reach
    // -5 and is held to 0.
    const Case cases[] = {
        {"Home at the minimum still writes", 0, Qt::Key_Home, 0, true},
        {"Left at the minimum writes nothing", 0, Qt::Key_Left, 0, false},
        {"Down at the minimum writes nothing", 0, Qt::Key_Down, 0, false},
        {"End", 5, Qt::Key_End, 127, true},
        {"End at the maximum still writes", 127, Qt::Key_End, 127, true},
        {"Up", 5, Qt::Key_Up, 6, true},
        {"Right", 5, Qt::Key_Right, 6, true},
        {"Page Up", 5, Qt::Key_PageUp, 15, true},
        {"Page Down clamps", 5, Qt::Key_PageDown, 0, true},
        {"Up at the maximum writes nothing", 127, Qt::Key_Up, 127, false},
        {"other keys are left alone", 5, Qt::Key_A, 5, false},
    };
    bank->setSteps(1, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focusSlider(3, c.start);
        ASSERT_EQ(bank->values().at(3), c.start);
        stepBankKey(*bank, QEvent::KeyPress, c.code);
        EXPECT_EQ(bank->values().at(3), c.expected);
        EXPECT_EQ(memory.writes.size(), c.writes ? 16u : 0u);
        EXPECT_EQ(stored(3), c.writes ? c.expected : c.start);
    }
    focusSlider(3, 20);
    // Two notches of 120 raise 20 to 22. The 60 that follows is half a notch and leaves the value
    // alone.
    stepBankWheel(*bank, QPoint(14 + 29 * 3, 60), 240);
    EXPECT_EQ(stored(3), 22);
    stepBankWheel(*bank, QPoint(14 + 29 * 3, 60), 60); // less than a step
    EXPECT_EQ(stored(3), 22);
    stepBankWheel(*bank, QPoint(14 + 29 * 7, 60), -120);
    EXPECT_EQ(bank->values().at(7), 0);
    // The wheel moved the key target to slider 7.
    stepBankKey(*bank, QEvent::KeyPress, Qt::Key_End);
    EXPECT_EQ(stored(7), 127);
}

TEST_F(BankTest, BurstOfChangesGivesOneSignal) {
    auto changed = tollan_test::record(bank, &CPluralSliders_tollan::sliderValueChanged);
    change(0, 10);
    change(5, 50);
    change(15, 120);
    // The values are current already, while the signal waits for the event loop; that is what
    // merges the three changes. The drainEvents below gives a surplus signal the chance to arrive
    // before the count is checked.
    EXPECT_EQ(changed->size(), 0);
    EXPECT_TRUE(bank->isUpdatePending());
    EXPECT_EQ(bank->values().at(5), 50);
    EXPECT_TRUE(processEventsUntil([&] { return changed->size() > 0; }));
    drainEvents();
    EXPECT_EQ(changed->size(), 1);
    EXPECT_FALSE(bank->isUpdatePending());
    const QList<int> values = std::get<0>(changed->at(0));
    EXPECT_EQ(values.at(15), 120);
    // A reload from the model must not be written back, or each model change would echo as sixteen
    // writes.
    EXPECT_TRUE(memory.writes.empty());
    // The immediate form signals at once.
    bank->valueChange(false);
    EXPECT_EQ(changed->size(), 2);
}

TEST_F(BankTest, PatternsRecordOneUndoStepThenWriteAll) {
    change(2, 33);
    bank->sliderUpdate();
    bank->sliderDefault();
    EXPECT_EQ(memory.undoSteps, 1);
    EXPECT_EQ(storedAll(), QList<int>(16, 64));
    // The undo snapshot holds the values before the pattern.
    QDataStream in(memory.snapshot);
    QList<int> before;
    // The records come without a count in front, so reading goes on until read() finds no further
    // record.
    for (;;) {
        TParamInfoReader record(nullptr);
        if (!record.read(in))
            break;
        before.append(record.value);
    }
    ASSERT_EQ(before.size(), 16);
    EXPECT_EQ(before.at(2), 33);

    // With a range of 3 to 100 the patterns follow the memory's limits, not the numbers in their
    // names: sliderAll63 writes 100 and sliderAllMinus64 writes 3.
    memory.maximum = 100;
    memory.minimum = 3;
    bank->sliderAll63();
    EXPECT_EQ(storedAll(), QList<int>(16, 100));
    bank->sliderAllMinus64();
    EXPECT_EQ(storedAll(), QList<int>(16, 3));
    bank->sliderEvenstep();
    // Even and odd count from slider 0, so the even pattern puts the maximum on slider 0 and the
    // minimum on slider 1.
    EXPECT_EQ(stored(0), 100);
    EXPECT_EQ(stored(1), 3);
    bank->sliderOddstep();
    EXPECT_EQ(stored(0), 3);
    EXPECT_EQ(stored(1), 100);
    EXPECT_EQ(memory.undoSteps, 5);

    // Either switch is enough to keep the count at five: undo disabled, or undo enabled again with
    // the UI disabled.
    bank->setUndoEnable(false);
    bank->sliderDefault();
    EXPECT_EQ(memory.undoSteps, 5);
    bank->setUndoEnable(true);
    bank->setDisabledUI(true);
    bank->sliderDefault();
    EXPECT_EQ(memory.undoSteps, 5);
}

// The random pattern changes the slope with the steps (through the page's
// slope control): its one undo step holds the slope named as linked too.
TEST_F(BankTest, RandomPatternsUndoStepHoldsTheLinkedSlope) {
    constexpr short kSlope = kFirstParameter + 16;
    memory.nameAddress(QStringLiteral("Lfo/Slope"), kStepBankBlock, kSlope);
    bank->setUndoNamedAddressList(QStringLiteral("FFLfo/Slope"));
    EXPECT_EQ(bank->undoNamedAddressList(), QStringLiteral("FFLfo/Slope"));
    // The undo list was set after the fixture had bound the bank, so the server is assigned once
    // more with the list in place. The slope is then stored as 3, the value the snapshot has to
    // show.
    memory.MAPI_assignServer(&page, 2);
    memory.setStored(kStepBankBlock, kSlope, 2, 3);
    // Plays the page's slope control by storing the signalled slope in the memory. If the bank
    // signalled the new slope before it recorded the undo step, the snapshot would hold that slope
    // instead of 3.
    QObject::connect(bank, &CPluralSliders_tollan::slopeChanged, bank, [this](int slope) {
        memory.change(kStepBankBlock, kSlope, 2, slope);
    });
    change(5, 41);
    bank->sliderUpdate();
    bank->setRandomSeed(7);
    bank->sliderRandom();
    EXPECT_EQ(memory.undoSteps, 1);

    QDataStream in(memory.snapshot);
    QList<TParamInfo> records;
    for (;;) {
        TParamInfoReader record(nullptr);
        if (!record.read(in))
            break;
        records.append(record);
    }
    ASSERT_EQ(records.size(), 17);
    EXPECT_EQ(records.at(5).value, 41);
    EXPECT_EQ(records.at(16).block, kStepBankBlock);
    EXPECT_EQ(records.at(16).parameter, kSlope);
    EXPECT_EQ(records.at(16).channel, 2);
    EXPECT_EQ(records.at(16).value, 3);
}

TEST_F(BankTest, SawPatternsByStepCount) {
    const auto& up = CPluralSliders_tollan::sawUpTable();
    const auto& down = CPluralSliders_tollan::sawDownTable();
    auto asList = [](const std::array<int, 16>& row) { return QList<int>(row.begin(), row.end()); };
    bank->sliderSawup();
    EXPECT_EQ(storedAll(), asList(up[6]));
    // Row 1 has three steps, but the pattern still writes all sixteen sliders. Slider 3, already
    // past the count, gets the padding of the row: 127 when rising, 0 when falling.
    bank->sliderStepChange(1);
    bank->sliderSawup();
    EXPECT_EQ(storedAll().mid(0, 4), (QList<int>{0, 64, 127, 127}));
    bank->sliderSawdown();
    EXPECT_EQ(storedAll(), asList(down[1]));
    EXPECT_EQ(storedAll().mid(0, 4), (QList<int>{127, 64, 0, 0}));
    // Five sliders is no table count: the 16-step rows.
    bank->setSliderCount(5);
    bank->sliderSawup();
    EXPECT_EQ(storedAll(), asList(up[6]));
    bank->sliderSawdown();
    EXPECT_EQ(storedAll(), asList(down[6]));
}

TEST_F(BankTest, RandomPatternUsesTheBanksOwnSeedableGenerator) {
    memory.minimum = 10;
    memory.maximum = 20;
    auto slopes = tollan_test::record(bank, &CPluralSliders_tollan::slopeChanged);
    bank->setRandomSeed(7);
    bank->sliderRandom();
    const QList<int> first = storedAll();
    for (int value : first) {
        EXPECT_GE(value, 10);
        EXPECT_LE(value, 20);
    }
    ASSERT_EQ(slopes->size(), 1);
    const int slope = std::get<0>(slopes->at(0));
    EXPECT_GE(slope, 0);
    EXPECT_LE(slope, 3);
    // The same seed repeats the slope as well as the values, so both have to come from the one
    // generator.
    bank->setRandomSeed(7);
    bank->sliderRandom();
    EXPECT_EQ(storedAll(), first);
    EXPECT_EQ(std::get<0>(slopes->at(1)), slope);
    // Another bank seeded alike draws alike, whatever the C library does.
    std::srand(1);
    bank->setRandomSeed(99);
    bank->sliderRandom();
    const QList<int> third = storedAll();
    std::srand(2);
    bank->setRandomSeed(99);
    bank->sliderRandom();
    EXPECT_EQ(storedAll(), third);
}

TEST_F(BankTest, InformationAndCopyNameTheSliders) {
    // A move without a button just hovers: it makes slider 9 the one that information is shown
    // for, parameter 29. The copy further down still holds all sixteen.
    stepBankMouse(*bank, QEvent::MouseMove, at(9, 10), Qt::NoButton, Qt::NoButton);
    const QList<IMemAPI::TSingleAddress*> list = bank->getAddressList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first()->parameter, kFirstParameter + 9);
    EXPECT_GE(memory.informationShown, 1);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        bank->copyParameters(out, 0);
    }
    QDataStream in(bytes);
    int records = 0;
    for (TParamInfoReader record(nullptr); record.read(in); ++records)
        EXPECT_EQ(record.parameter, kFirstParameter + records);
    EXPECT_EQ(records, 16);
}

TEST_F(BankTest, DestroyedWhileBoundLeavesNoObserverBehind) {
    const int before = memory.unregistrations.load();
    delete bank;
    // Cleared because the fixture's destructor deletes this pointer again. The change at the end
    // would reach a dead observer if one were still registered.
    bank = nullptr;
    EXPECT_GE(memory.unregistrations.load() - before, 16);
    memory.change(kStepBankBlock, kFirstParameter, 2, 1);
}

// ---- Picture ------------------------------------------------------------------------

class BankPictureTest : public ::testing::Test {
protected:
    BankPictureTest() { formBank(bank); }
    // Sets the values as if the model had sent them.
    void show(std::initializer_list<int> values) {
        // Sliders without a given value stand at 64. Each is clicked down to 0, which also makes
        // it the key target, and then raised by one Up key per unit, so 100 takes a hundred key
        // events. The list must not hold more than sixteen values.
        QList<int> all(16, 64);
        int i = 0;
        for (int v : values)
            all[i++] = v;
        for (int s = 0; s < 16; ++s) {
            stepBankMouse(bank, QEvent::MouseButtonPress, at(s, 0), Qt::LeftButton, Qt::LeftButton);
            stepBankMouse(bank, QEvent::MouseButtonRelease, at(s, 0), Qt::LeftButton, Qt::NoButton);
            for (int k = 0; k < all[s]; ++k)
                stepBankKey(bank, QEvent::KeyPress, Qt::Key_Up);
        }
    }
    CPluralSliders_tollan bank;
};

TEST_F(BankPictureTest, StepLineWrapLineAndClamping) {
    const QColor step = CPluralSliders_tollan::kStepLineColor;
    const QColor wrap = CPluralSliders_tollan::kWrapLineColor;
    // 64 is drawn at row 130 - 64 = 66 and 100 at row 30. Column 28 lies in the gap between
    // sliders 0 and 1, columns 20 to 37, and the riser at its right end joins the two rows, so it
    // passes rows 40 and 60.
    show({64, 100});
    QImage image = renderTransparent(bank);
    // Slider 0 at 64: across the gap at its line position, then up to 100.
    EXPECT_TRUE(onlyNearRow(image, 28, 66, step));
    const QList<int> riser = rowsShowing(image, 37, step) + rowsShowing(image, 36, step);
    EXPECT_TRUE(riser.contains(40) && riser.contains(60));
    // The last slider wraps back to the first at both ends of the widget.
    EXPECT_TRUE(onlyNearRow(image, 460, 66, wrap));
    EXPECT_TRUE(onlyNearRow(image, 4, 66, wrap));
    EXPECT_TRUE(rowsShowing(image, 460, step).isEmpty());

    // Straight lines with kUpandDown: a diagonal, no riser.
    bank.sliderSlopeChange(3);
    image = renderTransparent(bank);
    EXPECT_TRUE(rowsShowing(image, 36, step).size() < 6);
    // Column 29 is about the middle of the gap, so a line from row 66 to row 30 crosses it close
    // to row 48. A diagonal touches few rows of one column, which is why fewer than six are
    // allowed near the edge.
    const QList<int> diagonal = rowsShowing(image, 29, step);
    ASSERT_FALSE(diagonal.isEmpty());
    EXPECT_TRUE(diagonal.contains(47)) << diagonal.first() << ".." << diagonal.last();
    EXPECT_GE(diagonal.first(), 40);
    EXPECT_LE(diagonal.last(), 56);

    bank.setIsDrawAuxiliaryLine(false);
    image = renderTransparent(bank);
    EXPECT_TRUE(rowsShowing(image, 28, step).isEmpty());
}

TEST_F(BankPictureTest, SlopeStyleChoosesStepOrStraight) {
    const QColor step = CPluralSliders_tollan::kStepLineColor;
    struct Case {
        int slope;
        int first;
        int second;
        bool stepped;
    };
    // Slope 0 steps both ways, 1 draws rising pairs straight and falling ones as a step, 2 does
    // the reverse, and 3 draws both straight.
    const Case cases[] = {
        {0, 100, 64, true},  {0, 64, 100, true},  {1, 100, 64, true},  {1, 64, 100, false},
        {2, 100, 64, false}, {2, 64, 100, true},  {3, 100, 64, false}, {3, 64, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slope " << c.slope << " from " << c.first << " to " << c.second);
        show({c.first, c.second});
        bank.sliderSlopeChange(c.slope);
        const QImage image = renderTransparent(bank);
        // A step rises at the next slider's edge; a straight line crosses
        // the gap diagonally and has no riser half-way up.
        const QList<int> riser = rowsShowing(image, 36, step) + rowsShowing(image, 37, step);
        // Row 48 is half-way between rows 30 and 66. A riser covers it at the edge columns; in
        // column 29 a stepped line is still flat at its starting row, so there only the diagonal
        // comes near it.
        EXPECT_EQ(riser.contains(48), c.stepped);
        EXPECT_EQ(rowsShowing(image, 29, step).contains(48) || rowsShowing(image, 29, step).contains(47),
                  !c.stepped);
    }
}

TEST_F(BankPictureTest, ShiftLineIsDrawnWhileHeld) {
    const QColor grey = CPluralSliders_tollan::kShiftLineColor;
    bank.setIsDrawAuxiliaryLine(false);
    // The mouse correction turns (101, 53) and (301, 53) into (100, 50) and (300, 50), so the line
    // crosses column 200 at row 50. With the connecting lines switched off, nothing else is drawn
    // through the gaps.
    stepBankMouse(bank, QEvent::MouseButtonPress, QPoint(101, 53), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    stepBankMouse(bank, QEvent::MouseMove, QPoint(101, 53), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    stepBankMouse(bank, QEvent::MouseMove, QPoint(301, 53), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QImage image = renderTransparent(bank);
    EXPECT_TRUE(onlyNearRow(image, 200, 50, grey));
    stepBankMouse(bank, QEvent::MouseButtonRelease, QPoint(301, 53), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    image = renderTransparent(bank);
    EXPECT_TRUE(rowsShowing(image, 200, grey).isEmpty());
}

TEST(BankValuesPictureTest, ValuesOutsideTheRangeAreDrawnAtTheEnds) {
    ServerUse server;
    ValueMemAPI memory;
    memory.nameAddress(QStringLiteral("Lfo/Step"), kStepBankBlock, kFirstParameter);
    QWidget page;
    auto* bank = new CPluralSliders_tollan(&page);
    formBank(*bank);
    // Both sliders use the same parameter and differ in the channel, which the prefix gives as 00
    // and 01.
    bank->setNamedAddress(QStringLiteral("00Lfo/Step;01Lfo/Step"));
    memory.MAPI_assignServer(&page, 0);
    bank->sliderStepChange(0); // two sliders
    // 300 has to be drawn where 127 would be, at row 3, and -300 further down where 0 would be, at
    // row 130.
    ASSERT_TRUE(memory.change(kStepBankBlock, kFirstParameter, 0, 300));
    ASSERT_TRUE(memory.change(kStepBankBlock, kFirstParameter, 1, 300));
    bank->sliderUpdate();
    QImage image = renderTransparent(*bank);
    EXPECT_TRUE(onlyNearRow(image, 28, 3, CPluralSliders_tollan::kStepLineColor));
    ASSERT_TRUE(memory.change(kStepBankBlock, kFirstParameter, 0, -300));
    ASSERT_TRUE(memory.change(kStepBankBlock, kFirstParameter, 1, -300));
    bank->sliderUpdate();
    image = renderTransparent(*bank);
    EXPECT_TRUE(onlyNearRow(image, 28, 130, CPluralSliders_tollan::kStepLineColor));
    // The bank goes first and the queue is emptied next, both before the local page and memory
    // leave scope.
    delete bank;
    drainEvents();
}

} // namespace
