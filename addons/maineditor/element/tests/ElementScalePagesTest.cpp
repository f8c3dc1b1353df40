// The filter and amplitude scale pages: one form derived from the other, the
// column spotlight, note name entry of a break point and two pages on one
// element, on the real editor core.
#include "ElementTestSupport.h"

#include "addons/maineditor/element/ElementAmplitudeScale.h"
#include "addons/maineditor/element/ElementFilterScale.h"
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/PopupDial.h"
#include "widgets/ScaleGraph.h"
#include "widgets/TextSlider.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>

#include <array>

using namespace element_test;

namespace {

// One page's widgets by column: break point dial and text, offset dial and text.
struct ScaleColumns {
    // These pointers are borrowed from the page and must not be used after it is gone. Index 0
    // holds the column whose widget names end in 1.
    CScaleGraph_tollan* graph;
    std::array<CPopupDial*, 4> breakPoints;
    std::array<CTextSlider_tollan*, 4> breakPointTexts;
    std::array<CPopupDial*, 4> offsets;
    std::array<CTextSlider_tollan*, 4> offsetTexts;
};

// Brings the page's own member names into the shared shape, so that one check can serve both
// pages. The braces follow the field order of ScaleColumns: the two dial arrays have the same
// type, so swapping them would still compile and only fail in the checks.
ScaleColumns columnsOf(ElementFilterScale& p) {
    return {p.scaleGraph,
            {p.breakPoint1, p.breakPoint2, p.breakPoint3, p.breakPoint4},
            {p.textBreakPoint1, p.textBreakPoint2, p.textBreakPoint3, p.textBreakPoint4},
            {p.breakPointLevel1, p.breakPointLevel2, p.breakPointLevel3, p.breakPointLevel4},
            {p.textbreakPointLevel1, p.textbreakPointLevel2, p.textbreakPointLevel3, p.textbreakPointLevel4}};
}

ScaleColumns columnsOf(ElementAmplitudeScale& p) {
    return {p.ampScaleGraph,
            {p.ampBreakPoint1, p.ampBreakPoint2, p.ampBreakPoint3, p.ampBreakPoint4},
            {p.textAmpBreakPoint1, p.textAmpBreakPoint2, p.textAmpBreakPoint3, p.textAmpBreakPoint4},
            {p.ampBreakPointLevel1, p.ampBreakPointLevel2, p.ampBreakPointLevel3, p.ampBreakPointLevel4},
            {p.textAmpbreakPointLevel1, p.textAmpbreakPointLevel2, p.textAmpbreakPointLevel3,
             p.textAmpbreakPointLevel4}};
}

// Keeps the order of the graph's notifier list, since the caller compares whole lists and so
// checks the order of the points too.
QStringList graphAddresses(const CGraphEdit_tollan* graph) {
    QStringList out;
    for (const CSimpleNotifier_tollan* point : graph->notifierList())
        out << point->namedAddress();
    return out;
}

// What both pages must hold, with the names and addresses of one of them.
struct ScaleForm {
    // The break point and offset strings are prefixes: checkScaleForm appends the column number,
    // so "ampBreakPoint" becomes "ampBreakPoint1" to "ampBreakPoint4".
    const char* form;
    const char* graph;
    const char* breakPoint;
    const char* breakPointText;
    const char* offset;
    const char* offsetText;
    const char* parameter; // "kFilterCutoffScaling" or "kLevelScaling"
    QColor colour;
};

// Compares names, geometry, addresses, colours and edit rules with what the form should hold. It
// writes no value and sends no event, so the page needs no memory behind it.
void checkScaleForm(CElementEditor_tollan& page, const ScaleColumns& c, const ScaleForm& f) {
    EXPECT_EQ(page.objectName(), QLatin1String(f.form));
    EXPECT_EQ(page.size(), QSize(515, 540));
    // The expected order is the graph, then dial and text of each break point, then dial and text
    // of each offset. As namedChildren keeps the order of the page's children, the comparison
    // fails on a missing or nested widget and also on one made in another place.
    QStringList members = {QString::fromLatin1(f.graph)};
    for (int n = 1; n <= 4; ++n)
        members << QLatin1String(f.breakPoint) + QString::number(n)
                << QLatin1String(f.breakPointText) + QString::number(n);
    for (int n = 1; n <= 4; ++n)
        members << QLatin1String(f.offset) + QString::number(n)
                << QLatin1String(f.offsetText) + QString::number(n);
    EXPECT_EQ(namedChildren(&page, members), members);
    // One graph, four break point pairs and four offset pairs: 1 + 8 + 8 = 17.
    EXPECT_EQ(members.size(), 17);

    // Addresses are built from block and parameter, such as
    // "FCkVoiceElementParam8/kLevelScalingBreakPoint1". The graph's list goes column by column,
    // break point then offset, unlike the widget order above, which has all break points first.
    const QString block = QStringLiteral("FCkVoiceElementParam8/") + QLatin1String(f.parameter);
    QStringList pairs;
    for (int n = 1; n <= 4; ++n)
        pairs << block + QStringLiteral("BreakPoint%1").arg(n) << block + QStringLiteral("Offset%1").arg(n);
    EXPECT_EQ(graphAddresses(c.graph), pairs);
    EXPECT_EQ(c.graph->geometry(), QRect(17, 39, 301, 80));
    EXPECT_EQ(c.graph->getLineColor(), f.colour);
    EXPECT_EQ(c.graph->property("handleColor").value<QColor>(), f.colour);
    EXPECT_EQ(c.graph->property("textColor").value<QColor>(), f.colour);
    for (std::size_t i = 0; i < 4; ++i) {
        // Addresses count columns from 1, while the arrays and the pixel positions count from 0.
        const int n = int(i) + 1;
        SCOPED_TRACE(n);
        EXPECT_EQ(c.breakPoints[i]->namedAddress(), block + QStringLiteral("BreakPoint%1").arg(n));
        EXPECT_EQ(c.breakPointTexts[i]->namedAddress(), block + QStringLiteral("BreakPoint%1").arg(n));
        EXPECT_EQ(c.offsets[i]->namedAddress(), block + QStringLiteral("Offset%1").arg(n));
        EXPECT_EQ(c.offsetTexts[i]->namedAddress(), block + QStringLiteral("Offset%1").arg(n));
        // Columns stand 62 pixels apart: for the third one, i = 2, the dials start at 16 + 124 =
        // 140 and the texts at 44 + 124 = 168.
        EXPECT_EQ(c.breakPoints[i]->geometry(), QRect(16 + 62 * int(i), 150, 31, 31));
        EXPECT_EQ(c.breakPointTexts[i]->geometry(), QRect(44 + 62 * int(i), 151, 29, 10));
        EXPECT_EQ(c.offsets[i]->geometry(), QRect(16 + 62 * int(i), 217, 31, 31));
        EXPECT_EQ(c.offsetTexts[i]->geometry(), QRect(44 + 62 * int(i), 218, 29, 10));
        EXPECT_EQ(c.breakPointTexts[i]->editType(), CTextSlider_tollan::editString);
        EXPECT_EQ(c.breakPointTexts[i]->caseSensitivity(), Qt::CaseInsensitive);
        // The escaped hyphen stands for itself, so a minus sign can be typed; unescaped, it would
        // form a range from the space up to 0. The digits stop at 8.
        EXPECT_EQ(c.breakPointTexts[i]->editStrRule(), QStringLiteral("[A-G# \\-0-8]*"));
        EXPECT_EQ(c.breakPointTexts[i]->evaluateRemove(), QStringLiteral("[ ]"));
        EXPECT_EQ(c.offsetTexts[i]->editType(), CTextSlider_tollan::editNumber);
        EXPECT_EQ(c.offsetTexts[i]->formatLabel(), QStringLiteral("%.0f"));
    }
}

// Both pages of one element, as the part tree makes them.
class ElementScalePagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    // The mode is set before the pages are made, so they bind in mode 0. Both get part 0 and
    // element 1, which the independence test relies on when it moves one of them to element 4.
    void SetUp() override {
        setMode(0);
        filter = makeElementPage<ElementFilterScale>(0, 1, false);
        amplitude = makeElementPage<ElementAmplitudeScale>(0, 1, false);
    }
    // The pages go before the mode changes back, so neither lives through the switch. The core is
    // shared by the tests, and without the reset mode 0 would carry over to whatever runs next.
    void TearDown() override {
        filter.reset();
        amplitude.reset();
        setMode(1);
        settle();
    }

    static maineditor_test::EditorCore& editor() { return *shared().editor; }

    std::unique_ptr<ElementFilterScale> filter;
    std::unique_ptr<ElementAmplitudeScale> amplitude;
};

// Runs a check on each of the two pages with its columns and spotlight state.
template <typename Check> void onBothPages(ElementFilterScale& f, ElementAmplitudeScale& a, Check check) {
    {
        SCOPED_TRACE("filter scale");
        // The members themselves are passed, not copies: a check that takes them by reference
        // reads the page's current state after each hover. Taken by value, the spotlight would
        // stay at what it was before the first event.
        check(columnsOf(f), f.spotlightPoint, f.targetPoints);
    }
    {
        SCOPED_TRACE("amplitude scale");
        check(columnsOf(a), a.spotlightPoint, a.targetPoints);
    }
}

} // namespace

// Uses pages of its own rather than the fixture's, because these have had no memory, element or
// voice type set and so show the form as the constructor leaves it.
TEST_F(ElementScalePagesTest, TheAmplitudeFormIsTheFilterFormWithItsNamesAddressesAndRed) {
    ElementFilterScale freshFilter(shared().window.get());
    ElementAmplitudeScale freshAmplitude(shared().window.get());
    checkScaleForm(freshFilter, columnsOf(freshFilter),
                   {"ElementFilterScale", "scaleGraph", "breakPoint", "textBreakPoint", "breakPointLevel",
                    "textbreakPointLevel", "kFilterCutoffScaling", QColor(234, 113, 0)});
    // The lower-case b in "textAmpbreakPointLevel" belongs to the object names. Spelled otherwise,
    // four widgets would be missing from the list that namedChildren finds.
    checkScaleForm(freshAmplitude, columnsOf(freshAmplitude),
                   {"ElementAmplitudeScale", "ampScaleGraph", "ampBreakPoint", "textAmpBreakPoint",
                    "ampBreakPointLevel", "textAmpbreakPointLevel", "kLevelScaling", QColor(255, 0, 0)});
}

// Each page shows its table's picture, whose captions name what it shows, readable.
TEST_F(ElementScalePagesTest, TheirPicturesCarryTheCaptionsOfWhatTheyShow) {
    // An empty report is a pass; comparing it as text prints the report itself when there is
    // something in it.
    EXPECT_EQ(caption_state::report(*filter, "ElementFilterScale"), "");
    EXPECT_EQ(caption_state::reportUnreadable(*filter, "ElementFilterScale"), "");
    EXPECT_EQ(caption_state::report(*amplitude, "ElementAmplitudeScale"), "");
    EXPECT_EQ(caption_state::reportUnreadable(*amplitude, "ElementAmplitudeScale"), "");
}

TEST_F(ElementScalePagesTest, TheFourControlsOfAColumnLightItsPoint) {
    onBothPages(
        *filter, *amplitude, [](const ScaleColumns& c, const int& lit, const QHash<QWidget*, int>& targets) {
            // Four columns of four controls make 16 targets, and the loops below hover each of
            // them.
            EXPECT_EQ(targets.size(), 16);
            for (std::size_t i = 0; i < 4; ++i) {
                // The casts give the braced list a single element type, which the range loop needs
                // because dials and texts are different classes.
                for (QWidget* control :
                     {static_cast<QWidget*>(c.breakPoints[i]), static_cast<QWidget*>(c.breakPointTexts[i]),
                      static_cast<QWidget*>(c.offsets[i]), static_cast<QWidget*>(c.offsetTexts[i])}) {
                    SCOPED_TRACE(control->objectName().toStdString());
                    // The event is delivered directly, before hover returns, so the spotlight can
                    // be read at once without settling.
                    hover(control, true);
                    EXPECT_EQ(lit, int(i));
                    EXPECT_EQ(c.graph->spotlight(), int(i));
                    hover(control, false);
                    EXPECT_EQ(c.graph->spotlight(), -1);
                }
            }
        });
    // Hovering the third offset text lights point 2.
    hover(filter->textbreakPointLevel3, true);
    EXPECT_EQ(filter->scaleGraph->spotlight(), 2);
    hover(filter->textbreakPointLevel3, false);
}

TEST_F(ElementScalePagesTest, AnOpenPopupKeepsItsPointLitAndTheSamePointCallsTheGraphOnce) {
    // The first break point's pop-up keeps point 0 while other controls are hovered.
    ASSERT_TRUE(QMetaObject::invokeMethod(filter.get(), "targetPopupOpened",
                                          Q_ARG(CPopupDial*, filter->breakPoint1)));
    EXPECT_EQ(filter->scaleGraph->spotlight(), 0);
    for (QWidget* other :
         {static_cast<QWidget*>(filter->textbreakPointLevel3), static_cast<QWidget*>(filter->breakPoint4)}) {
        // Only enter events are sent here. Both controls therefore still count as hovered when the
        // pop-up closes, which is what the check after closing builds on.
        hover(other, true);
        EXPECT_EQ(filter->scaleGraph->spotlight(), 0) << other->objectName().toStdString();
    }
    // The slot is called by its name, and invokeMethod returns false when no slot fits the name
    // and argument type.
    ASSERT_TRUE(QMetaObject::invokeMethod(filter.get(), "targetPopupClosed",
                                          Q_ARG(CPopupDial*, filter->breakPoint1)));
    EXPECT_EQ(filter->scaleGraph->spotlight(), 3); // the last one hovered
    hover(filter->breakPoint4, false);
    hover(filter->textbreakPointLevel3, false);
    EXPECT_EQ(filter->scaleGraph->spotlight(), -1);

    // From the second break point dial to its text: the point stays, the graph
    // is not called (a light put out behind the page's back stays out).
    hover(amplitude->ampBreakPoint2, true);
    EXPECT_EQ(amplitude->ampScaleGraph->spotlight(), 1);
    // The page still holds point 1 while its graph now shows none. Should the page call the graph
    // again for the same point, the graph would read 1 instead of -1 at the check below.
    amplitude->ampScaleGraph->setSpotlight(-1);
    // The text is entered before the dial is left, so some control of the column is hovered
    // throughout. In the other order the point would drop to -1 in between and the graph would
    // rightly be called again.
    hover(amplitude->textAmpBreakPoint2, true);
    hover(amplitude->ampBreakPoint2, false);
    EXPECT_EQ(amplitude->spotlightPoint, 1);
    EXPECT_EQ(amplitude->ampScaleGraph->spotlight(), -1);
    hover(amplitude->textAmpBreakPoint2, false);
    EXPECT_EQ(amplitude->spotlightPoint, -1);
}

TEST_F(ElementScalePagesTest, ABreakPointTypedAsANoteNameInAnyCaseAndSpacingSelectsItsValue) {
    CTextSlider_tollan* text = amplitude->textAmpBreakPoint2;
    ASSERT_TRUE(text->memAPIReady());
    // The model keeps the break points in order: room for the second one first.
    writeBound(amplitude->ampBreakPoint4, text->maximum());
    // Point 4 was raised first so that point 3 can follow it to the maximum; with point 1 at the
    // minimum, point 2 is then free over the range.
    writeBound(amplitude->ampBreakPoint3, text->maximum());
    writeBound(amplitude->ampBreakPoint1, text->minimum());
    // A sharp note in the middle of the range, as the model names it.
    int target = -1;
    // Starting halfway up also leaves room below the target for the start value, target - 5. If no
    // name holds a sharp, target stays -1 and the assertion after the loop ends the test.
    for (int v = (text->minimum() + text->maximum()) / 2; v < text->maximum(); ++v)
        if (text->stringForValue(v).contains(QLatin1Char('#'))) {
            target = v;
            break;
        }
    ASSERT_GE(target, 0);
    const QString name = text->stringForValue(target);
    // Turns the model's name into an untidy entry: "C#3" would become "c#3", then "c# 3" with a
    // space before the last character, and last get a leading space.
    QString typed = name.toLower().remove(QLatin1Char(' '));
    typed.insert(typed.size() - 1, QLatin1Char(' '));
    typed.prepend(QLatin1Char(' '));
    ASSERT_NE(typed, name);
    for (const QString& entry : {typed, name}) {
        SCOPED_TRACE(entry.toStdString());
        // Each pass starts five below the target, so the second entry cannot pass on the value the
        // first one left. Reading the core back proves that the model took the start value
        // unchanged.
        writeBound(text, target - 5);
        ASSERT_EQ(editor().read(text->block, text->parameter, text->channel), target - 5);
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5),
                          QPointF(text->mapToGlobal(QPoint(5, 5))), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(text, &click);
        auto* box = text->findChild<QLineEdit*>();
        ASSERT_NE(box, nullptr);
        // QLineEdit does not run a validator on text set from code, so the whole entry goes in at
        // once and acceptEditing has to interpret it.
        box->setText(entry);
        text->acceptEditing();
        settle();
        // Checked at both ends: the value in the core, and the dial beside the text, which must
        // follow the typed note.
        EXPECT_EQ(editor().read(text->block, text->parameter, text->channel), target);
        EXPECT_EQ(amplitude->ampBreakPoint2->value(), target);
    }
}

TEST_F(ElementScalePagesTest, TwoPagesOnOneElementStayIndependent) {
    const ScaleColumns f = columnsOf(*filter);
    const ScaleColumns a = columnsOf(*amplitude);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Bound to the same element, on parameters of their own.
        EXPECT_EQ(f.offsets[i]->channel, a.offsets[i]->channel);
        // A difference in block or parameter is enough. Were both equal, the two pages would edit
        // the same value and the checks below could not hold.
        EXPECT_NE(std::make_pair(f.offsets[i]->block, f.offsets[i]->parameter),
                  std::make_pair(a.offsets[i]->block, a.offsets[i]->parameter));
        // The filter column gets 10 to 13 and the amplitude column 100 to 103, so a value that
        // lands in another column or on the other page shows by its number.
        writeBound(f.offsets[i], 10 + int(i));
        writeBound(a.offsets[i], 100 + int(i));
        EXPECT_EQ(f.offsets[i]->value(), 10 + int(i));
        EXPECT_EQ(f.offsetTexts[i]->value(), 10 + int(i));
        EXPECT_EQ(a.offsets[i]->value(), 100 + int(i));
        EXPECT_EQ(a.offsetTexts[i]->value(), 100 + int(i));
    }
    // A light on one graph is not a light on the other.
    hover(filter->breakPoint3, true);
    EXPECT_EQ(filter->scaleGraph->spotlight(), 2);
    EXPECT_EQ(amplitude->ampScaleGraph->spotlight(), -1);
    hover(filter->breakPoint3, false);
    // Another element moves every control and the graph's points of one page only.
    const int before = a.offsets[0]->block;
    const int graphBefore = a.graph->notifierList().first()->block;
    amplitude->setPartElement(0, 4);
    settle();
    // Going from element 1 to element 4 moves the block by 3, one block per element. The graph's
    // points have notifiers of their own, so they are followed separately.
    EXPECT_EQ(a.offsets[0]->block, before + 3);
    EXPECT_EQ(a.offsetTexts[0]->block, before + 3);
    EXPECT_EQ(a.graph->notifierList().first()->block, graphBefore + 3);
    EXPECT_EQ(f.offsets[0]->block, before);
}
