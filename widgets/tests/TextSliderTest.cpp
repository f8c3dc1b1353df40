// The text slider: the texts of its values, dragging, wheel and keys, the
// number and text entry boxes, binding with the change kinds, and painting.
#include "widgets/TextSlider.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/tests/ValueMemAPI.h"
#include "framework/utilities/EditBoxes.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/BoundWidgetSupport.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDataStream>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace {

using tollan_test::drainEvents;
using tollan_test::ServerUse;

// Checks the text slider unbound, as a widget that turns a value into text and pointer, wheel and
// key input into a value, and bound to a SliderMemory. The helpers send synthetic Qt events
// straight to the widget, while SliderMemory supplies texts and clipping and logs queries, writes
// and undo steps. Bound tests follow a round trip: bind() loads the stored value, input writes to
// the memory, and the slider shows what the memory kept. Entry tests open a box by double click
// first, because typed entries count only while one is open.
constexpr short kSliderBlock = 6;
constexpr short kSliderParameter = 3;
constexpr short kSliderChannel = 2;

// A memory whose display texts the test chooses ("v<value>" unless told),
// that counts undo steps and can clip writes the way the model does.
class SliderMemory : public tollan_test::ValueMemAPI {
public:
    // The arguments of one request for a display text, in the order of the call; for the bound
    // slider, part is the channel.
    struct Query {
        short part;
        int table;
        int value;
        int extra;
        short block;
        short parameter;
    };
    // Mutable because the override that fills it is const.
    mutable std::vector<Query> queries;
    std::function<QString(int)> names;
    int undoSteps = 0;
    // The highest int clips nothing; a test lowers it to make the memory keep less than was asked.
    int clipAbove = std::numeric_limits<int>::max();

    HRESULT MAPI_getDisplayStringForValue(short part, int table, QString* text, QPixmap*, int value,
                                          int extra, short block, short parameter) const override {
        queries.push_back({part, table, value, extra, block, parameter});
        // The query is logged even when no text is wanted. Without a names function value 12 reads
        // "v12".
        if (text) *text = names ? names(value) : QStringLiteral("v%1").arg(value);
        return S_OK;
    }
    HRESULT MAPI_save4undo(TMemProxy_tollan*) override {
        ++undoSteps;
        return S_OK;
    }
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction action) override {
        // The base class runs first and logs the value as requested, then the stored value is
        // replaced by the clipped one. Writing 120 with a limit of 100 leaves 120 in writes and
        // 100 in the store, so a test can tell request and result apart.
        const HRESULT result = ValueMemAPI::MAPI_setIndParam(block, parameter, channel, value, flags, action);
        setStored(block, parameter, channel, std::min(value, clipAbove));
        return result;
    }
};

// The cause of the event and the buttons held are separate: sliderDrag passes NoButton as the
// cause with left held, sliderRelease passes left as the cause with nothing held.
void sliderMouse(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                 Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

void sliderPress(QWidget& widget, const QPoint& at) {
    sliderMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

void sliderDrag(QWidget& widget, const QPoint& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sliderMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
}

void sliderRelease(QWidget& widget, const QPoint& at) {
    sliderMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Sends the double-click event alone, without the press and release that surround it in real use,
// so no drag begins first.
void sliderDoubleClick(QWidget& widget) {
    sliderMouse(widget, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
}

void sliderWheel(QWidget& widget, const QPoint& at, int delta) {
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

void sliderKey(QWidget& widget, int code) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Looks the box up by its object name among the slider's children. The result is null when there
// is none, so callers assert before they use it.
QLineEdit* entryBoxOf(QWidget& widget) {
    return widget.findChild<QLineEdit*>(QString::fromLatin1(NS_Utilities_tollan::kDynamicEditControlName));
}

// Returns false, and yet the "lookup first" case expects its text L0, so a false result does not
// mean that the text is refused.
bool lookupTimesTen(QString& text, int value) {
    text = QStringLiteral("L%1").arg(value * 10);
    return false;
}

// ---- Unbound -----------------------------------------------------------------------

class UnboundTextSliderTest : public ::testing::Test {
protected:
    UnboundTextSliderTest() {
        slider.resize(50, 13);
        slider.setRange(0, 127);
    }
    // The queue is emptied in the destructor's body, while the slider member still exists.
    ~UnboundTextSliderTest() override { drainEvents(); }

    QPoint centre() const { return slider.rect().center(); }

    // Held by value, so no parent may delete it: a test that puts it into a local window has to
    // call setParent(nullptr) before that window leaves scope.
    CTextSlider_tollan slider;
};

TEST_F(UnboundTextSliderTest, ConstructionDefaultsAndMetaObject) {
    CTextSlider_tollan fresh;
    EXPECT_STREQ(fresh.metaObject()->className(), "CTextSlider");
    EXPECT_EQ(fresh.sizeHint(), QSize(50, 13));
    EXPECT_EQ(fresh.minimumSizeHint(), QSize(0, 0));
    EXPECT_EQ(fresh.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(fresh.editType(), CTextSlider_tollan::editNumber);
    EXPECT_FALSE(fresh.editable());
    EXPECT_TRUE(fresh.useTableId());
    EXPECT_FALSE(fresh.convertK());
    EXPECT_EQ(fresh.trimLabel(), QStringLiteral("..."));
    EXPECT_TRUE(fresh.formatLabel().isNull());
    EXPECT_TRUE(fresh.matchLabel().isNull());
    EXPECT_EQ(fresh.rangeDiv(), 1);
    EXPECT_EQ(fresh.alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(fresh.caseSensitivity(), Qt::CaseSensitive);
    EXPECT_EQ(fresh.numDefaultKind(), 1);
    EXPECT_FALSE(fresh.erasePixmapDirty());

    const QMetaObject* meta = fresh.metaObject();
    const QMetaEnum editTypes = meta->enumerator(meta->indexOfEnumerator("TEditType"));
    ASSERT_TRUE(editTypes.isValid());
    EXPECT_EQ(editTypes.keyToValue("editString"), 1);
    EXPECT_TRUE(fresh.setProperty("editType", 1));
    EXPECT_EQ(fresh.editType(), CTextSlider_tollan::editString);
    EXPECT_TRUE(fresh.setProperty("tableId", 4));
    EXPECT_EQ(fresh.tableId(), 4);
    // moc registers slots by the spelling of their parameter types. Replacing Q_UINT32 by the type
    // behind it would still compile but would break connections made by string.
    // normalizedSignature takes out the spaces and const references that do not count.
    for (const char* slot :
         {"process(const Q_UINT8*,int,Q_UINT32)", "acceptNum(double)", "acceptStr(QString)", "abortEdit()",
          "updateValue()", "setNamedAddress(QString)"})
        EXPECT_GE(meta->indexOfSlot(QMetaObject::normalizedSignature(slot).constData()), 0) << slot;
}

TEST_F(UnboundTextSliderTest, TextPrecedenceWithoutMemory) {
    struct Case {
        const char* name;
        std::function<void(CTextSlider_tollan&)> setUp;
        int value;
        QString expected;
    };
    // The lookup function comes before the match label, and the match label before the format; the
    // replacement then works on the formatted text. In the "replaced" case "12 dB" matches the
    // pattern because case is ignored, the group captures 12, and the result is "+12". The match
    // value starts at 0, as the two empty-label cases show.
    const std::vector<Case> cases{
        {"default format", [](CTextSlider_tollan&) {}, 7, QStringLiteral("7")},
        {"own format", [](CTextSlider_tollan& s) { s.setFormatLabel(QStringLiteral("%.1f dB")); }, 7,
         QStringLiteral("7.0 dB")},
        {"empty match label", [](CTextSlider_tollan& s) { s.setMatchLabel(QStringLiteral("")); }, 0,
         QString()},
        {"match label elsewhere", [](CTextSlider_tollan& s) { s.setMatchLabel(QStringLiteral("")); }, 1,
         QStringLiteral("1")},
        {"match value",
         [](CTextSlider_tollan& s) {
             s.setMatchLabel(QStringLiteral("Off"));
             s.setMatchValue(5);
         },
         5, QStringLiteral("Off")},
        {"lookup first",
         [](CTextSlider_tollan& s) {
             s.setMatchLabel(QStringLiteral("Off"));
             s.setLookupFunc(&lookupTimesTen);
         },
         0, QStringLiteral("L0")},
        {"replaced",
         [](CTextSlider_tollan& s) {
             s.setFormatLabel(QStringLiteral("%.0f dB"));
             s.setReplaceBefore(QStringLiteral("^(\\d+) DB$"));
             s.setReplaceAfter(QStringLiteral("+\\1"));
             s.setCaseSensitivity(Qt::CaseInsensitive);
         },
         12, QStringLiteral("+12")},
        {"replace is case-sensitive by default",
         [](CTextSlider_tollan& s) {
             s.setFormatLabel(QStringLiteral("%.0f dB"));
             s.setReplaceBefore(QStringLiteral("DB"));
             s.setReplaceAfter(QStringLiteral("x"));
         },
         12, QStringLiteral("12 dB")},
        {"invalid expression replaces nothing",
         [](CTextSlider_tollan& s) {
             s.setReplaceBefore(QStringLiteral("(1"));
             s.setReplaceAfter(QStringLiteral("x"));
         },
         12, QStringLiteral("12")},
    };
    for (const Case& c : cases) {
        CTextSlider_tollan fresh;
        c.setUp(fresh);
        const QString text = fresh.stringForValue(c.value);
        EXPECT_EQ(text, c.expected) << c.name;
        // QString treats null and empty as equal in a comparison, so the check above cannot tell
        // them apart. The text may be empty here, but not null.
        EXPECT_EQ(text.isNull(), false) << c.name;
    }
}

TEST_F(UnboundTextSliderTest, FormatsOtherThanOneFloatingConversionFallBack) {
    struct Case {
        const char* format;
        QString expected;
    };
    // Exactly one floating conversion is accepted, and other formats show the plain number. In
    // printf terms "%d" and "%s" would read a double as something else, and "%*f" would need a
    // width argument that is not passed. "%.1f%%" falls back as well, although printf takes it.
    const Case cases[] = {
        {"%5.2f", QStringLiteral(" 3.00")}, {"%.1e", QStringLiteral("3.0e+00")},
        {"x%gy", QStringLiteral("x3y")},    {"%d", QStringLiteral("3")},
        {"%s", QStringLiteral("3")},        {"%f %f", QStringLiteral("3")},
        {"%.1f%%", QStringLiteral("3")},    {"%n", QStringLiteral("3")},
        {"%*f", QStringLiteral("3")},       {"%999f", QStringLiteral("3")},
        {"abc", QStringLiteral("3")},       {"%", QStringLiteral("3")},
    };
    for (const Case& c : cases) {
        slider.setFormatLabel(QString::fromLatin1(c.format));
        EXPECT_EQ(slider.stringForValue(3), c.expected) << c.format;
    }
}

TEST_F(UnboundTextSliderTest, MatchLabelTakesAnEmptyTextOverANullOne) {
    // An empty and a null QString compare equal, so a setter that returned early on an equal value
    // would miss both of these changes.
    slider.setMatchLabel(QStringLiteral(""));
    EXPECT_FALSE(slider.matchLabel().isNull());
    slider.setMatchLabel(QString());
    EXPECT_TRUE(slider.matchLabel().isNull());
}

TEST_F(UnboundTextSliderTest, EditValueReadsTheNumberOfTheText) {
    struct Case {
        const char* text;
        bool convertK;
        double expected;
    };
    // The first number in the text counts, together with its sign. A k or K multiplies by 1000
    // when it follows the number and convertK is set: "1.2k" gives 1200, but "k1.2" stays 1.2. A
    // text without a number, or one with two points, gives 0.
    const Case cases[] = {
        {"1.2k", true, 1200.0}, {"k1.2", true, 1.2}, {"1.2k", false, 1.2},  {" 3K Hz", true, 3000.0},
        {"-3 dB", true, -3.0},  {"OFF", true, 0.0},  {"L-6.5", true, -6.5}, {"1.2.3", false, 0.0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // The match label at value 9 serves to feed in any text: with the lookup function and the
        // format cleared, it is what the slider shows for 9.
        slider.setLookupFunc(nullptr);
        slider.setFormatLabel(QString());
        slider.setMatchLabel(text);
        slider.setMatchValue(9);
        slider.setConvertK(c.convertK);
        EXPECT_DOUBLE_EQ(slider.editValue(9), c.expected) << c.text;
    }
}

TEST_F(UnboundTextSliderTest, DragStepPerPixelByRange) {
    struct Case {
        int maximum;
        int pixels;
        bool shift;
        int expected;
    };
    // The pairs fix the steps per pixel: an eighth at maximum 7 and 8, a quarter at 16, a half at
    // 32, one at 999 and ten at 1000. Eight pixels at maximum 7 make one step, seven make none.
    // Shift turns ten into one but leaves the quarter alone: 5 pixels give 1.25, cut to 1.
    const Case cases[] = {
        {7, 7, false, 0},     {7, 8, false, 1},   {8, 16, false, 2},   {16, 3, false, 0},
        {16, 4, false, 1},    {32, 1, false, 0},  {32, 2, false, 1},   {999, 5, false, 5},
        {1000, 5, false, 50}, {1000, 5, true, 5}, {999, -5, false, 0}, {16, 5, true, 1},
    };
    for (const Case& c : cases) {
        CTextSlider_tollan fresh;
        fresh.resize(50, 13);
        fresh.setRange(0, c.maximum);
        const QPoint middle = fresh.rect().center();
        sliderPress(fresh, middle);
        // Distances count from the centre, since the press parks the pointer there, and moving up
        // raises the value.
        sliderDrag(fresh, middle - QPoint(0, c.pixels), c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(fresh.value(), c.expected) << c.maximum << " " << c.pixels << " " << c.shift;
        sliderRelease(fresh, middle);
    }
}

TEST_F(UnboundTextSliderTest, DragCollectsSmallStepsOverSeveralMoves) {
    slider.setRange(0, 7);
    sliderPress(slider, centre());
    // The pointer goes back to the centre after a move, so the same point three times is three
    // moves of 3 pixels. 9 / 8 = 1.125 gives 1; if the fraction were dropped after each move, the
    // value would stay at 0.
    for (int i = 0; i < 3; ++i)
        sliderDrag(slider, centre() - QPoint(0, 3));
    // 9 pixels at an eighth each.
    EXPECT_EQ(slider.value(), 1);
}

TEST_F(UnboundTextSliderTest, DraggingPastTheMinimumAndBackActsAtOnce) {
    slider.setRange(0, 7);
    slider.setValue(4);
    sliderPress(slider, centre());
    // 400 pixels at an eighth are 50 steps, far more than the 4 available. The excess is dropped
    // at the end of the range, so the next 8 pixels up give 1 at once instead of working off the
    // overshoot first.
    sliderDrag(slider, centre() + QPoint(0, 400));
    EXPECT_EQ(slider.value(), 0);
    sliderDrag(slider, centre() - QPoint(0, 8));
    EXPECT_EQ(slider.value(), 1);
    sliderDrag(slider, centre() - QPoint(0, 400));
    EXPECT_EQ(slider.value(), 7);
    sliderDrag(slider, centre() + QPoint(0, 8));
    EXPECT_EQ(slider.value(), 6);
}

TEST_F(UnboundTextSliderTest, PointerParksAtTheCentreAndReturnsToThePressPoint) {
    const QPoint pressedAt(3, 4);
    sliderPress(slider, pressedAt);
    EXPECT_TRUE(slider.isDragging());
    EXPECT_TRUE(slider.cursorHidden());
    EXPECT_EQ(slider.cursor().shape(), Qt::BlankCursor);
    // The real pointer is moved, so the check compares global coordinates. The release takes it
    // back to the point of the press, not to the point of the release.
    EXPECT_EQ(QCursor::pos(), slider.mapToGlobal(centre()));
    sliderDrag(slider, centre() - QPoint(0, 6));
    EXPECT_EQ(QCursor::pos(), slider.mapToGlobal(centre()));
    sliderRelease(slider, centre());
    EXPECT_FALSE(slider.isDragging());
    EXPECT_FALSE(slider.cursorHidden());
    EXPECT_NE(slider.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(QCursor::pos(), slider.mapToGlobal(pressedAt));
}

TEST_F(UnboundTextSliderTest, AMoveWithTheButtonHeldStartsTheDragWithoutAStep) {
    slider.setValue(20);
    // Without a press before it there is no point to measure from, so the first move just starts
    // the drag. The next one, 3 pixels above the centre, counts in full and takes 20 to 23.
    sliderDrag(slider, QPoint(2, 2));
    EXPECT_TRUE(slider.isDragging());
    EXPECT_EQ(slider.value(), 20);
    sliderDrag(slider, centre() - QPoint(0, 3));
    EXPECT_EQ(slider.value(), 23);
    // Other buttons neither drag nor step.
    sliderRelease(slider, centre());
    sliderMouse(slider, QEvent::MouseButtonPress, centre(), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(slider.isDragging());
}

TEST_F(UnboundTextSliderTest, WheelTestsTheCorrectedPointAndMovesFocusToThePage) {
    QWidget window;
    QWidget page(&window);
    // The property marks this widget as the page. The wheel has to hand the focus to it, past the
    // unmarked inner widget in between.
    page.setProperty(NS_Widgets_tollan::kEditorPageProperty, true);
    QWidget inner(&page);
    slider.setParent(&inner);
    slider.setValue(10);
    struct Case {
        QPoint at;
        int delta;
        int expected;
    };
    // The cases build on one another, starting from 10. The wheel takes (1, 3) off the point
    // before the test: (0, 5) becomes column -1 and misses, (1, 3) becomes the corner (0, 0), (50,
    // 5) becomes the last column 49, and (5, 15) the last row 12. The largest int delta has to
    // stop at 127 without overflowing on the way.
    const Case cases[] = {
        {QPoint(0, 5), 120, 10},  // leftmost column
        {QPoint(5, 2), 120, 10},  // top three rows
        {QPoint(1, 3), 120, 11},  // first point taken
        {QPoint(50, 5), 120, 12}, // one pixel right of the widget
        {QPoint(5, 15), 120, 13}, // three pixels below it
        {QPoint(51, 5), 120, 13},
        {QPoint(5, 16), 120, 13},
        {QPoint(5, 5), 119, 13}, // less than a notch
        {QPoint(5, 5), 240, 15},
        {QPoint(5, 5), -360, 12},
        {QPoint(5, 5), std::numeric_limits<int>::max(), 127},
    };
    for (const Case& c : cases) {
        sliderWheel(slider, c.at, c.delta);
        EXPECT_EQ(slider.value(), c.expected) << c.at.x() << "," << c.at.y() << " " << c.delta;
    }
    EXPECT_EQ(window.focusWidget(), &page);
    slider.setParent(nullptr);
}

TEST_F(UnboundTextSliderTest, AWheelNotchMovesTheSlidersOwnStepWhereItIsLarger) {
    slider.setPageStep(10);
    slider.setValue(50);
    // One notch moves by the single step, so 50 becomes 53, and two notches back take off 6. The
    // page step of 10 plays no part.
    slider.setSingleStep(3);
    sliderWheel(slider, QPoint(5, 5), 120);
    EXPECT_EQ(slider.value(), 53);
    sliderWheel(slider, QPoint(5, 5), -240);
    EXPECT_EQ(slider.value(), 47);
}

TEST_F(UnboundTextSliderTest, KeysStepUnlessABoxIsOpen) {
    slider.setValue(50);
    sliderKey(slider, Qt::Key_Up);
    EXPECT_EQ(slider.value(), 51);
    sliderKey(slider, Qt::Key_PageUp);
    EXPECT_EQ(slider.value(), 51 + slider.pageStep());
    sliderKey(slider, Qt::Key_Home);
    EXPECT_EQ(slider.value(), 0);

    QWidget window;
    slider.setParent(&window);
    slider.setEditable(true);
    sliderDoubleClick(slider);
    ASSERT_TRUE(slider.isEditing());
    // End and two notches of the wheel would both raise the value from 0, so finding 0 shows that
    // an open box holds off keys and wheel.
    sliderKey(slider, Qt::Key_End);
    sliderWheel(slider, QPoint(5, 5), 240);
    EXPECT_EQ(slider.value(), 0);
    slider.abortEditing();
    slider.setParent(nullptr);
}

TEST_F(UnboundTextSliderTest, DoubleClickOpensNothingUnlessEditable) {
    sliderDoubleClick(slider);
    EXPECT_FALSE(slider.isEditing());
    EXPECT_EQ(slider.numberBox(), nullptr);
    EXPECT_EQ(slider.stringBox(), nullptr);
}

TEST_F(UnboundTextSliderTest, NumberBoxStartsFromTheShownNumber) {
    struct Case {
        const char* name;
        bool useTableId;
        QString formatLabel;
        int rangeOffset;
        int rangeDiv;
        int value;
        QString expected;
    };
    // 13 with divisor 2 and offset 1 uses whole division: 13 / 2 = 6, plus 1, is shown as 7.0 and
    // not as 7.5. A divisor of 0 counts as 1, so 13 - 3 gives 10.0. Where the slider's format is
    // empty or unusable, the box writes one decimal.
    const Case cases[] = {
        {"shown number, default format", true, QString(), 0, 1, 12, QStringLiteral("12.0")},
        {"shown number, own format", true, QStringLiteral("%.2f"), 0, 1, 12, QStringLiteral("12.00")},
        {"offset and divisor", false, QString(), 1, 2, 13, QStringLiteral("7.0")},
        {"divisor below one", false, QString(), -3, 0, 13, QStringLiteral("10.0")},
        {"unusable format", true, QStringLiteral("%s"), 0, 1, 12, QStringLiteral("12.0")},
    };
    for (const Case& c : cases) {
        QWidget window;
        // A heap child of the local window, which deletes it at the end of each pass.
        auto* fresh = new CTextSlider_tollan(&window);
        fresh->resize(50, 13);
        fresh->setRange(0, 127);
        fresh->setValue(c.value);
        fresh->setEditable(true);
        fresh->setUseTableId(c.useTableId);
        fresh->setFormatLabel(c.formatLabel);
        fresh->setRangeOffset(c.rangeOffset);
        fresh->setRangeDiv(c.rangeDiv);
        sliderDoubleClick(*fresh);
        ASSERT_TRUE(fresh->isEditing()) << c.name;
        ASSERT_NE(fresh->numberBox(), nullptr) << c.name;
        QLineEdit* box = entryBoxOf(*fresh);
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->text(), c.expected) << c.name;
        fresh->abortEditing();
        EXPECT_FALSE(fresh->isEditing()) << c.name;
    }
}

TEST_F(UnboundTextSliderTest, TypedNumbersWithoutTheTableUseDivisorAndOffset) {
    struct Case {
        int rangeDiv;
        int rangeOffset;
        double typed;
        int expected;
    };
    // The typed number is multiplied by the divisor, cut to a whole number and then lowered by the
    // offset: 10.4 * 2 = 20.8, cut to 20, minus 1 is 19. That 12.9 gives 12 rules out rounding.
    // Divisors 0 and -5 count as 1. 1e12, 1e300 and infinity do not fit an int, so they have to be
    // limited before the conversion.
    const Case cases[] = {
        {2, 1, 10.4, 19},      {1, 0, 12.9, 12},
        {0, 0, 12.9, 12},      {-5, 3, 10.0, 7},
        {1, 0, -0.9, 0},       {1, 0, 500.0, 127},
        {1, 0, 1e12, 127},     {1, 0, -1e12, 0},
        {1000, 0, 1e300, 127}, {1, 0, std::numeric_limits<double>::infinity(), 127},
    };
    QWidget window;
    slider.setParent(&window);
    slider.setEditable(true);
    slider.setUseTableId(false);
    for (const Case& c : cases) {
        // None of the cases expects 60, so an entry that was ignored would be noticed.
        slider.setValue(60);
        slider.setRangeDiv(c.rangeDiv);
        slider.setRangeOffset(c.rangeOffset);
        sliderDoubleClick(slider);
        slider.acceptNum(c.typed);
        EXPECT_FALSE(slider.isEditing());
        EXPECT_EQ(slider.value(), c.expected) << c.typed;
    }
    slider.setParent(nullptr);
}

TEST_F(UnboundTextSliderTest, ANumberThatIsNotANumberKeepsTheValue) {
    QWidget window;
    slider.setParent(&window);
    slider.setEditable(true);
    slider.setUseTableId(false);
    slider.setValue(60);
    sliderDoubleClick(slider);
    // NaN fails each ordered comparison, so limiting it to the range need not catch it, and
    // converting it to int is undefined. It has to be recognised by itself; the box closes and 60
    // stays.
    slider.acceptNum(std::nan(""));
    EXPECT_FALSE(slider.isEditing());
    EXPECT_EQ(slider.value(), 60);
    slider.setParent(nullptr);
}

TEST_F(UnboundTextSliderTest, EntriesApplyOnlyWhileABoxIsOpen) {
    slider.setUseTableId(false);
    slider.setValue(5);
    slider.acceptNum(9.0);
    // The label stands for value 0, so an accepted string would move the slider from 5 to 0, just
    // as an accepted number would have moved it to 9.
    slider.setMatchLabel(QStringLiteral("x"));
    slider.acceptStr(QStringLiteral("x"));
    EXPECT_EQ(slider.value(), 5);
}

TEST_F(UnboundTextSliderTest, InvalidStringRuleLeavesTheBoxOpenToAnyText) {
    QWidget window;
    slider.setParent(&window);
    slider.setEditable(true);
    slider.setEditType(CTextSlider_tollan::editString);
    slider.setEditStrRule(QStringLiteral("[A-Z"));
    sliderDoubleClick(slider);
    ASSERT_TRUE(slider.isEditing());
    QLineEdit* box = entryBoxOf(slider);
    ASSERT_NE(box, nullptr);
    const auto* validator = qobject_cast<const QRegularExpressionValidator*>(box->validator());
    ASSERT_NE(validator, nullptr);
    // "[A-Z" lacks its closing bracket and is no valid expression. The empty pattern that takes
    // its place matches any text, so typing is not blocked.
    EXPECT_TRUE(validator->regularExpression().pattern().isEmpty());
    slider.abortEditing();
    slider.setParent(nullptr);
}

TEST_F(UnboundTextSliderTest, PaintsBackgroundAndNothingUnderAnOpenBox) {
    QWidget window;
    slider.setParent(&window);
    slider.setBackgroundColor(QColor(10, 200, 30));
    slider.setForegroundColor(QColor(250, 250, 250));
    slider.setValue(8);
    slider.polish();
    EXPECT_EQ(slider.displayText(), QStringLiteral("8"));
    slider.setErasePixmapDirty(true);
    QImage image = tollan_test::renderWidget(slider);
    // The two sampled corners, top right and bottom left, lie away from the text, which is aligned
    // left and centred vertically.
    EXPECT_EQ(tollan_test::pixel(image, 49, 0), QColor(10, 200, 30));
    EXPECT_EQ(tollan_test::pixel(image, 0, 12), QColor(10, 200, 30));

    slider.setEditable(true);
    slider.setEditType(CTextSlider_tollan::editString);
    sliderDoubleClick(slider);
    ASSERT_TRUE(slider.isEditing());
    EXPECT_TRUE(slider.erasePixmapDirty());
    QImage under(slider.size(), QImage::Format_ARGB32);
    // On a transparent image an alpha of 0 after the repaint means that not even the background
    // was drawn beneath the box. A coloured start would hide the difference.
    under.fill(Qt::transparent);
    {
        // The painter lives in a block of its own so that it has finished before the image is
        // read.
        QPainter painter(&under);
        slider.repaintScreenPrimitive(painter);
    }
    EXPECT_EQ(under.pixelColor(49, 0).alpha(), 0);
    slider.abortEditing();
    slider.setParent(nullptr);
}

TEST_F(UnboundTextSliderTest, FocusRectFillsWithTheForegroundWhileFocused) {
    QWidget window;
    slider.setParent(&window);
    slider.setForegroundColor(QColor(200, 0, 0));
    slider.setEnableFocusRect(true);
    window.show();
    QApplication::setActiveWindow(&window);
    slider.setFocus(Qt::OtherFocusReason);
    // Activation depends on the window system. Where it is not granted, the test is skipped
    // instead of failing for a reason outside the slider.
    if (!slider.hasFocus()) GTEST_SKIP() << "the platform gives no focus";
    QImage image(slider.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        slider.repaintScreenPrimitive(painter);
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(200, 0, 0));
    // Corner and middle both show the foreground, so the focus rectangle is a filled area and not
    // a frame.
    EXPECT_EQ(image.pixelColor(25, 6), QColor(200, 0, 0));
    slider.clearFocus();
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        slider.repaintScreenPrimitive(painter);
    }
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    slider.setParent(nullptr);
}

// ---- Bound -----------------------------------------------------------------------------

class TextSliderTest : public ::testing::Test {
protected:
    TextSliderTest() {
        memory.nameAddress(QStringLiteral("Voice/Level"), kSliderBlock, kSliderParameter);
        memory.nameAddress(QStringLiteral("Voice/Pan"), kSliderBlock, 10);
        memory.nameAddress(QStringLiteral("Voice/Send"), kSliderBlock, 11);
        // Stored before binding, so that the tests can see the slider load 12 instead of keeping
        // its initial value.
        memory.setStored(kSliderBlock, kSliderParameter, kSliderChannel, 12);
        slider = new CTextSlider_tollan(&page, "level");
        slider->resize(50, 13);
    }
    ~TextSliderTest() override {
        // The QPointer turns null once the slider is deleted, so a test may delete it itself and
        // this line then does nothing. Otherwise the slider goes here, ahead of the page and
        // memory members, and can still unregister.
        delete slider.data();
        drainEvents();
    }

    // Kept out of the constructor so that a test can set options, range and texts first. The
    // address comes before the server assignment, and its prefix 02 names the same channel.
    void bind() {
        slider->setNamedAddress(QStringLiteral("02Voice/Level"));
        memory.MAPI_assignServer(&page, kSliderChannel);
    }
    int stored() const { return memory.stored(kSliderBlock, kSliderParameter, kSliderChannel); }
    void useNames(std::vector<QString> names) {
        // The range ends at the last text, so five names give 0 to 4. The function keeps its own
        // copy of the list and answers a value outside it with a null text.
        memory.maximum = static_cast<int>(names.size()) - 1;
        memory.names = [names](int value) {
            return value >= 0 && value < static_cast<int>(names.size()) ? names[value] : QString();
        };
    }

    ServerUse server;
    SliderMemory memory;
    QWidget page;
    QPointer<CTextSlider_tollan> slider;
};

TEST_F(TextSliderTest, BindingShowsTheDisplayStringAndWritesNothing) {
    slider->setTableId(5);
    memory.minimum = 2;
    memory.maximum = 99;
    bind();
    EXPECT_EQ(slider->minimum(), 2);
    EXPECT_EQ(slider->maximum(), 99);
    EXPECT_EQ(slider->value(), 12);
    EXPECT_EQ(slider->displayText(), QStringLiteral("v12"));
    ASSERT_FALSE(memory.queries.empty());
    // The last query belongs to the text now shown, so it must carry the slider's own address, its
    // table number and the loaded value.
    const SliderMemory::Query& query = memory.queries.back();
    EXPECT_EQ(query.part, kSliderChannel);
    EXPECT_EQ(query.table, 5);
    EXPECT_EQ(query.value, 12);
    EXPECT_EQ(query.extra, 0);
    EXPECT_EQ(query.block, kSliderBlock);
    EXPECT_EQ(query.parameter, kSliderParameter);
    EXPECT_TRUE(memory.writes.empty());

    memory.change(kSliderBlock, kSliderParameter, kSliderChannel, 40);
    EXPECT_EQ(slider->value(), 40);
    EXPECT_EQ(slider->displayText(), QStringLiteral("v40"));
    // The same value again still refreshes the text.
    memory.names = [](int value) { return QStringLiteral("w%1").arg(value); };
    memory.change(kSliderBlock, kSliderParameter, kSliderChannel, 40);
    EXPECT_EQ(slider->displayText(), QStringLiteral("w40"));
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(TextSliderTest, UserChangesWriteAndShowTheValueTheModelKept) {
    bind();
    memory.clipAbove = 100;
    // One write carries the requested 120, then the slider takes over the 100 that was stored.
    // Taking it over must not count as another user change, hence still one write at the end.
    slider->setValue(120);
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, 120);
    EXPECT_EQ(stored(), 100);
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(slider->displayText(), QStringLiteral("v100"));
    EXPECT_EQ(memory.writes.size(), 1u);
}

TEST_F(TextSliderTest, ResetAndPasteWriteCopyAndOtherKindsDoNot) {
    memory.defaultValue = 64;
    memory.setStored(kSliderBlock, 10, kSliderChannel, 5);
    memory.setStored(kSliderBlock, 11, kSliderChannel, 6);
    // "Voice/Nothing" is not named in the memory, so the copy has to leave it out: the slider's
    // own record comes first, then parameters 10 and 11.
    slider->setUndoNamedAddressList(QStringLiteral("02Voice/Pan;02Voice/Send;02Voice/Nothing"));
    bind();

    slider->reset2defaults(0);
    EXPECT_EQ(stored(), 64);
    EXPECT_EQ(slider->displayText(), QStringLiteral("v64"));
    const size_t afterReset = memory.writes.size();
    EXPECT_EQ(afterReset, 1u);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        slider->copyParameters(out, 0);
    }
    EXPECT_EQ(memory.writes.size(), afterReset);
    QDataStream in(bytes);
    std::vector<std::pair<int, int>> records;
    // Four reads are tried for three expected records, so that a surplus one would show up in the
    // comparison.
    for (int i = 0; i < 4; ++i) {
        TParamInfoReader record(nullptr);
        if (!record.read(in)) break;
        records.push_back({record.parameter, record.value});
    }
    const std::vector<std::pair<int, int>> expected{{kSliderParameter, 64}, {10, 5}, {11, 6}};
    EXPECT_EQ(records, expected);

    // Neither the alternative defaults nor a change of kind 9 may write, so the count stays where
    // the reset left it.
    slider->reset2AltDefaults(0);
    slider->process(nullptr, 9, 0);
    EXPECT_EQ(memory.writes.size(), afterReset);

    QByteArray pasted;
    {
        QDataStream out(&pasted, QIODevice::WriteOnly);
        // The fields are filled in the order block, channel, parameter, unlike the memory calls,
        // which take the parameter before the channel.
        IMemAPI::TSingleBaseAddress other{kSliderBlock, kSliderChannel, kSliderParameter};
        TParamInfoWriter(other, 99, &out, -1);
    }
    // The memory's answer decides about the paste: with 0 the record is ignored and 64 stays, with
    // 1 the 99 is written. Each attempt needs a new stream, since reading uses it up.
    memory.identical = 0;
    {
        QDataStream paste(pasted);
        slider->pasteParameters(paste, 0);
    }
    EXPECT_EQ(stored(), 64);
    memory.identical = 1;
    {
        QDataStream paste(pasted);
        slider->pasteParameters(paste, 0);
    }
    EXPECT_EQ(stored(), 99);
    EXPECT_EQ(slider->displayText(), QStringLiteral("v99"));
    EXPECT_EQ(memory.undoSteps, 0);
}

TEST_F(TextSliderTest, TypedNumberPicksTheLaterOfEqualShownNumbers) {
    useNames({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("20"), QStringLiteral("30"),
              QStringLiteral("40")});
    slider->setEditable(true);
    bind();
    struct Case {
        double typed;
        int expected;
    };
    // The nearest shown number wins: 24 is 4 away from 20 and 6 from 30. Of the two values that
    // show 20, the later one, 2, is taken. Numbers beyond the texts go to the first or the last.
    const Case cases[] = {{20.0, 2}, {24.0, 2}, {26.0, 3}, {0.0, 0}, {100.0, 4}, {10.0, 0}};
    for (const Case& c : cases) {
        // Each case starts at 1, which none of them expects, so a refused entry cannot pass by
        // chance. The process call loads the stored value at once, because it comes from the
        // slider's own thread.
        memory.setStored(kSliderBlock, kSliderParameter, kSliderChannel, 1);
        slider->process(nullptr, 0, 0);
        sliderDoubleClick(*slider);
        ASSERT_TRUE(slider->isEditing());
        slider->acceptNum(c.typed);
        EXPECT_FALSE(slider->isEditing());
        EXPECT_EQ(slider->value(), c.expected) << c.typed;
        EXPECT_EQ(stored(), c.expected) << c.typed;
    }
}

TEST_F(TextSliderTest, OneUndoStepOnlyWhenTheEntryChangesTheValue) {
    slider->setEditable(true);
    slider->setUseTableId(false);
    bind();
    sliderDoubleClick(*slider);
    // 12 is the value loaded by bind(), so accepting it changes nothing and leaves neither an undo
    // step nor a write.
    slider->acceptNum(12.0);
    EXPECT_EQ(memory.undoSteps, 0);
    EXPECT_TRUE(memory.writes.empty());

    // Clipped to the value it has: no change either.
    slider->setValue(127);
    memory.writes.clear();
    sliderDoubleClick(*slider);
    slider->acceptNum(500.0);
    EXPECT_EQ(memory.undoSteps, 0);
    EXPECT_TRUE(memory.writes.empty());

    sliderDoubleClick(*slider);
    slider->acceptNum(30.0);
    EXPECT_EQ(memory.undoSteps, 1);
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, 30);
}

TEST_F(TextSliderTest, AnEntryWithUndoDisabledRecordsNoStep) {
    slider->setEditable(true);
    slider->setUseTableId(false);
    slider->setUndoEnable(false);
    bind();
    sliderDoubleClick(*slider);
    slider->acceptNum(30.0);
    // Disabling undo drops the step but not the write.
    EXPECT_EQ(memory.undoSteps, 0);
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, 30);
}

TEST_F(TextSliderTest, TypedStringsMatchTheShownTexts) {
    useNames({QStringLiteral("OFF"), QStringLiteral("ON dB"), QStringLiteral("Auto")});
    slider->setEditable(true);
    slider->setEditType(CTextSlider_tollan::editString);
    bind();
    struct Case {
        const char* name;
        Qt::CaseSensitivity sensitivity;
        QString evaluateRemove;
        QString typed;
        int expected;
        int undoSteps;
    };
    // The start is value 2, "Auto", so an expected 2 without an undo step means that the entry was
    // refused. The unit is taken off both sides: shown "ON dB" and typed "ON dB" meet as "ON".
    // "(dB" is no valid expression and removes nothing, so a typed "ON" finds no equal there.
    const Case cases[] = {
        {"case-insensitive", Qt::CaseInsensitive, QString(), QStringLiteral("off"), 0, 1},
        {"case-sensitive refuses", Qt::CaseSensitive, QString(), QStringLiteral("off"), 2, 0},
        {"removed unit", Qt::CaseSensitive, QStringLiteral(" dB"), QStringLiteral("ON"), 1, 1},
        {"removed from the typed text too", Qt::CaseSensitive, QStringLiteral(" dB"), QStringLiteral("ON dB"),
         1, 1},
        {"invalid expression removes nothing", Qt::CaseSensitive, QStringLiteral("(dB"),
         QStringLiteral("ON dB"), 1, 1},
        {"invalid expression, no match", Qt::CaseSensitive, QStringLiteral("(dB"), QStringLiteral("ON"), 2,
         0},
        {"nothing matches", Qt::CaseInsensitive, QString(), QStringLiteral("Manual"), 2, 0},
    };
    for (const Case& c : cases) {
        memory.setStored(kSliderBlock, kSliderParameter, kSliderChannel, 2);
        slider->process(nullptr, 0, 0);
        memory.undoSteps = 0;
        slider->setCaseSensitivity(c.sensitivity);
        slider->setEvaluateRemove(c.evaluateRemove);
        sliderDoubleClick(*slider);
        ASSERT_TRUE(slider->isEditing()) << c.name;
        slider->acceptStr(c.typed);
        EXPECT_FALSE(slider->isEditing()) << c.name;
        EXPECT_EQ(slider->value(), c.expected) << c.name;
        EXPECT_EQ(memory.undoSteps, c.undoSteps) << c.name;
    }
}

TEST_F(TextSliderTest, AModelChangeClosesAnOpenBoxWithoutApplyingIt) {
    useNames({QStringLiteral("OFF"), QStringLiteral("ON"), QStringLiteral("Auto")});
    slider->setEditable(true);
    slider->setEditType(CTextSlider_tollan::editString);
    bind();
    sliderDoubleClick(*slider);
    ASSERT_TRUE(slider->isEditing());
    QLineEdit* box = entryBoxOf(*slider);
    ASSERT_NE(box, nullptr);
    // "Auto" would be value 2 and the model sends 1, so the result tells which of the two won.
    box->setText(QStringLiteral("Auto"));
    memory.change(kSliderBlock, kSliderParameter, kSliderChannel, 1);
    EXPECT_FALSE(slider->isEditing());
    // The box is read and signalled again after it was closed, so closing has to hide it at once
    // but must not destroy it on the spot.
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(slider->value(), 1);
    // The box's late signals do not apply the typed text.
    emit box->editingFinished();
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(memory.undoSteps, 0);
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(TextSliderTest, AcceptEditingAppliesTheOpenBox) {
    slider->setEditable(true);
    slider->setUseTableId(false);
    bind();
    // Without an open box the call has to do nothing.
    slider->acceptEditing(); // nothing open
    sliderDoubleClick(*slider);
    QLineEdit* box = entryBoxOf(*slider);
    ASSERT_NE(box, nullptr);
    // Setting the text applies nothing by itself; acceptEditing reads it from the box. Without the
    // table, and with the default divisor and offset, "33" is value 33.
    box->setText(QStringLiteral("33"));
    slider->acceptEditing();
    EXPECT_FALSE(slider->isEditing());
    EXPECT_EQ(stored(), 33);
}

TEST_F(TextSliderTest, ProcessFromAnotherThreadReloadsOnce) {
    bind();
    // Storing the value does not tell the slider, so 77 can reach it only through the process
    // calls below.
    memory.setStored(kSliderBlock, kSliderParameter, kSliderChannel, 77);
    std::thread worker([this] {
        for (int i = 0; i < 10; ++i)
            slider->process(nullptr, 0, 0);
    });
    // After the join all ten calls have returned, but this thread has run no events yet, so the
    // slider still shows 12. The reload belongs to the thread that owns the widget.
    worker.join();
    EXPECT_EQ(slider->value(), 12);
    const size_t before = memory.queries.size();
    drainEvents();
    EXPECT_EQ(slider->value(), 77);
    // A reload asks for one display text, so a single new query shows that the ten calls were
    // merged.
    EXPECT_EQ(memory.queries.size(), before + 1);
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(TextSliderTest, EnterAndLeaveShowAndHideInformation) {
    bind();
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(slider.data(), &enter);
    EXPECT_EQ(memory.informationShown, 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(slider.data(), &leave);
    EXPECT_EQ(memory.informationHidden, 1);
}

TEST_F(TextSliderTest, DestroyedWhileBoundUnregisters) {
    bind();
    const int before = memory.unregistrations;
    // The slider is bound to one address and so unregisters once. The change that follows would
    // run into a deleted object if the registration had stayed.
    delete slider.data();
    EXPECT_EQ(memory.unregistrations - before, 1);
    memory.change(kSliderBlock, kSliderParameter, kSliderChannel, 1); // reaches no slider
}

} // namespace
