// The four multi-common forms on bare frames: their members in creation order,
// the places the pages' rules depend on, the master EQ's address list and the
// name fields' colours in every colour group.
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/ValueInk.h"
#include "ui_MultiCommonControllerAssign.h"
#include "ui_MultiCommonMasterFXEQ.h"
#include "ui_MultiCommonMicroTuning.h"
#include "ui_MultiCommonMultiName.h"

#include <gtest/gtest.h>

#include <QPalette>
#include <QSet>

#include "framework/memapi/SimpleNotifier.h"

#include <string>

namespace {

// Joins a plain frame with a generated form, so the form's widgets become members of the frame and
// a test can write page.lowFreq. No page class takes part, so the tests see only what setupUi
// itself sets.
template <typename Form> class MultiCommonFormFrame : public CBgFrame_tollan, public Form {
public:
    MultiCommonFormFrame() : CBgFrame_tollan(nullptr, nullptr) { Form::setupUi(this); }
};

// Every named object in the order the page holds it: frames before what they
// hold, a frame's children in their own order.
void multiCommonFormWalk(QObject* object, const QSet<QString>& names, QStringList& out) {
    // A child is added before its own children are visited. The walk also goes down through
    // objects that are not in the set, so a wanted widget is found even inside a container that is
    // not listed.
    for (QObject* child : object->children()) {
        if (names.contains(child->objectName())) out << child->objectName();
        multiCommonFormWalk(child, names, out);
    }
}

// The set only filters; the order comes from the walk. A member that is missing, doubled or out of
// place makes the two lists differ, while an object not named in the expected list is passed over.
template <typename Frame> void expectMembers(Frame& page, const QStringList& expected) {
    QStringList seen;
    multiCommonFormWalk(&page, QSet<QString>(expected.cbegin(), expected.cend()), seen);
    EXPECT_EQ(seen, expected);
    // All four forms share this size, a background picture and the focus policy, so these are
    // checked here once for each of them.
    EXPECT_EQ(page.size(), QSize(515, 540));
    EXPECT_FALSE(page.backgroundPixmap().isNull());
    EXPECT_EQ(page.focusPolicy(), Qt::ClickFocus);
}

void expectNameColours(QWidget* field) {
    const QPalette colours = field->palette();
    // A palette keeps its colours for each group separately. A colour set only for Active would
    // change as soon as the window lost focus or the field was disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        SCOPED_TRACE(int(group));
        EXPECT_EQ(colours.color(group, QPalette::Base), QColor(0, 0, 0));
        EXPECT_EQ(colours.color(group, QPalette::Text), QColor::fromRgba(NS_Utilities_tollan::kValueInk));
        EXPECT_EQ(colours.color(group, QPalette::Highlight), QColor(0, 51, 153));
        EXPECT_EQ(colours.color(group, QPalette::HighlightedText), QColor(0, 255, 255));
    }
}

} // namespace

TEST(MultiCommonMasterFXEQForm, MembersComeInCreationOrder) {
    const QStringList expected = QStringLiteral(
        "masterFXBackground masterOnOff masterEq lowShapeButtonGroup lowShape1 lowShape2 highShapeButtonGroup "
        "highShape1 highShape2 lowFreq textLowFreq lowMidFreq textLowMidFreq midFreq textMidFreq highMidFreq "
        "textHighMidFreq highFreq textHighFreq lowGain textLowGain lowMidGain textLowMidGain midGain textMidGain "
        "highMidGain textHighMidGain highGain textHighGain lowQ textLowQ lowMidQ textLowMidQ midQ textMidQ "
        "highMidQ textHighMidQ highQ textHighQ")
                                     .split(QLatin1Char(' '));
    // Guards the long string above: 3 general members, 2 button groups with 4 buttons, and a dial
    // with its number for 3 values in 5 bands, 3 + 6 + 30 = 39.
    ASSERT_EQ(expected.size(), 39);
    MultiCommonFormFrame<Ui::MultiCommonMasterFXEQ> page;
    expectMembers(page, expected);
    EXPECT_EQ(page.masterFXBackground->geometry(), QRect(6, 17, 503, 194));
    // The call is qualified so that QWidget's rectangle is meant, whatever the curve's own class
    // declares under that name.
    EXPECT_EQ(page.masterEq->QWidget::geometry(), QRect(145, 236, 364, 103));
}

TEST(MultiCommonMasterFXEQForm, TheCurveHasTwentyPositionsWithoutShapesForBandsThreeAndFour) {
    MultiCommonFormFrame<Ui::MultiCommonMasterFXEQ> page;
    // Four positions a band: gain, frequency, Q, shape.
    const QList<EqBandNotifiers>& bands = page.masterEq->bandAddressList();
    // Five bands of four positions make the twenty, of which the two shapes of bands 3 and 4 are
    // left empty.
    ASSERT_EQ(bands.size(), 5);
    const QString m = QStringLiteral("00kMultiMasterEqParam8/");
    for (int band = 1; band <= 5; ++band) {
        SCOPED_TRACE(band);
        // The list counts from 0 and the parameter names from 1: bands[4] must hold kEqGain5,
        // kEqFrequency5, kEqQ5 and kEqShape5.
        const EqBandNotifiers& b = bands[band - 1];
        ASSERT_TRUE(b.gain && b.frequency && b.q);
        EXPECT_EQ(b.gain->namedAddress(), m + QStringLiteral("kEqGain%1").arg(band));
        EXPECT_EQ(b.frequency->namedAddress(), m + QStringLiteral("kEqFrequency%1").arg(band));
        EXPECT_EQ(b.q->namedAddress(), m + QStringLiteral("kEqQ%1").arg(band));
        // Bands 1, 2 and 5 carry a shape address. The form has shape buttons only for 1 and 5, so
        // band 2's shape is known to the curve alone.
        if (band == 3 || band == 4) {
            EXPECT_EQ(b.shape, nullptr);
        } else {
            ASSERT_NE(b.shape, nullptr);
            EXPECT_EQ(b.shape->namedAddress(), m + QStringLiteral("kEqShape%1").arg(band));
        }
    }
    // The curve's own address is the first position of its list, the gain of band 1.
    EXPECT_EQ(page.masterEq->namedAddress(), m + QStringLiteral("kEqGain1"));
}

TEST(MultiCommonMasterFXEQForm, ShapeButtonsAndBandControlsSitWhereTheMarkersPointAt) {
    MultiCommonFormFrame<Ui::MultiCommonMasterFXEQ> page;
    // The left edge is measured inside the button group, not on the page, because the group is the
    // button's parent.
    struct Shape {
        CRadioButton_tollan* button;
        QFrame* group;
        int left;
        int onValue;
        const char* address;
    };
    // The two buttons of a pair share one address and differ in the value that checks them:
    // lowShape1 stands for 1 and lowShape2 for 0 in kEqShape1. With the same value in both, one
    // parameter could not choose between them.
    for (const Shape& s : {Shape{page.lowShape1, page.lowShapeButtonGroup, 0, 1, "00kMultiMasterEqParam8/kEqShape1"},
                           Shape{page.lowShape2, page.lowShapeButtonGroup, 31, 0, "00kMultiMasterEqParam8/kEqShape1"},
                           Shape{page.highShape1, page.highShapeButtonGroup, 0, 1, "00kMultiMasterEqParam8/kEqShape5"},
                           Shape{page.highShape2, page.highShapeButtonGroup, 31, 0, "00kMultiMasterEqParam8/kEqShape5"}}) {
        SCOPED_TRACE(s.button->objectName().toStdString());
        EXPECT_EQ(s.button->parentWidget(), s.group);
        EXPECT_EQ(s.button->geometry(), QRect(s.left, 0, 28, 11));
        EXPECT_EQ(s.button->onValue(), s.onValue);
        EXPECT_EQ(s.button->namedAddress(), QString::fromLatin1(s.address));
        EXPECT_TRUE(s.button->isUndoEnable());
        EXPECT_FALSE(s.button->combinedImage().isNull());
    }
    // The group is just as wide as its pair: the second button starts at 31 and is 28 wide, which
    // ends at 59.
    EXPECT_EQ(page.lowShapeButtonGroup->geometry(), QRect(165, 355, 59, 11));
    EXPECT_EQ(page.highShapeButtonGroup->geometry(), QRect(429, 355, 59, 11));
    EXPECT_TRUE(page.masterOnOff->isUndoEnable());
    EXPECT_EQ(page.masterOnOff->namedAddress(), QStringLiteral("00kMultiMasterEffectParam8/kOnOff"));
    // With this policy neither a click nor the Tab key moves the keyboard focus to the switch.
    EXPECT_EQ(page.masterOnOff->focusPolicy(), Qt::NoFocus);

    // Dials 31 x 31 in five columns, their numbers 30 right and 1 down.
    const int lefts[5] = {179, 245, 311, 377, 443};
    // Rows are frequency, gain and Q, and columns are the bands from low to high. The dials, the
    // numbers, the tops, the parameter names and the formats all use the same row index, so their
    // orders must stay in step.
    const CPopupDial_tollan* dials[3][5] = {
        {page.lowFreq, page.lowMidFreq, page.midFreq, page.highMidFreq, page.highFreq},
        {page.lowGain, page.lowMidGain, page.midGain, page.highMidGain, page.highGain},
        {page.lowQ, page.lowMidQ, page.midQ, page.highMidQ, page.highQ}};
    const CTextSlider_tollan* texts[3][5] = {
        {page.textLowFreq, page.textLowMidFreq, page.textMidFreq, page.textHighMidFreq, page.textHighFreq},
        {page.textLowGain, page.textLowMidGain, page.textMidGain, page.textHighMidGain, page.textHighGain},
        {page.textLowQ, page.textLowMidQ, page.textMidQ, page.textHighMidQ, page.textHighQ}};
    const int tops[3] = {391, 442, 493};
    const char* params[3] = {"kEqFrequency", "kEqGain", "kEqQ"};
    // Gains are shown without decimals and Q with one, while %g drops trailing zeros from a
    // frequency.
    const char* formats[3] = {"%g", "%.0f", "%.1f"};
    for (int row = 0; row < 3; ++row)
        for (int band = 0; band < 5; ++band) {
            SCOPED_TRACE(dials[row][band]->objectName().toStdString());
            EXPECT_EQ(dials[row][band]->geometry(), QRect(lefts[band], tops[row], 31, 31));
            EXPECT_EQ(texts[row][band]->geometry(), QRect(lefts[band] + 30, tops[row] + 1, 32, 10));
            // The column counts from 0 and the parameter from 1. For midGain, row 1 and column 2,
            // the address ends in kEqGain3, the dial stands at (311, 442) and its number at (341,
            // 443).
            const QString address =
                QStringLiteral("00kMultiMasterEqParam8/%1%2").arg(QLatin1String(params[row])).arg(band + 1);
            EXPECT_EQ(dials[row][band]->namedAddress(), address);
            // The dial and its number share one parameter, which is what keeps them showing the
            // same value.
            EXPECT_EQ(texts[row][band]->namedAddress(), address);
            EXPECT_EQ(texts[row][band]->formatLabel(), QString::fromLatin1(formats[row]));
        }
}

TEST(MultiCommonControllerAssignForm, RowsFollowTheirKnobTopsInTwoColumns) {
    MultiCommonFormFrame<Ui::MultiCommonControllerAssign> page;
    // The order of the suffixes is both the creation order and the layout: the first six rows fill
    // the left column, the last six the right.
    const QStringList suffixes = QStringLiteral("RB FC1 FC2 FS AssignKnob1 AssignKnob2 AssignSw1 AssignSw2 BC ArpSw "
                                                "ArpHold Arp1to5")
                                     .split(QLatin1Char(' '));
    QStringList expected;
    for (const QString& suffix : suffixes)
        expected << QStringLiteral("dial") + suffix << QStringLiteral("text") + suffix
                 << QStringLiteral("select") + suffix;
    expected << QStringLiteral("selectArpMode");
    // Twelve rows of dial, number and list make 36, and the mode list is the 37th.
    ASSERT_EQ(expected.size(), 37);
    expectMembers(page, expected);

    for (int n = 0; n < 12; ++n) {
        const QString& suffix = suffixes[n];
        SCOPED_TRACE(suffix.toStdString());
        // The row number runs from 1 to 6 in each column. For AssignSw2, n is 7, so r is 2 and top
        // is 86 + 61 = 147 in the right column: the knob stands at (282, 147), the number at (311,
        // 148) and the list at (341, 144).
        const int r = n % 6 + 1;
        const int top = 86 + 61 * (r - 1);
        const bool right = n >= 6;
        auto* knob = page.findChild<CPopupDial_tollan*>(QStringLiteral("dial") + suffix);
        auto* text = page.findChild<CTextSlider_tollan*>(QStringLiteral("text") + suffix);
        auto* list = page.findChild<CVPopup_tollan*>(QStringLiteral("select") + suffix);
        // The widgets are looked up by name, so a wrong name gives null here and must stop the
        // test before the pointers are used.
        ASSERT_TRUE(knob && text && list);
        EXPECT_EQ(knob->geometry(), QRect(right ? 282 : 51, top, 31, 31));
        EXPECT_EQ(text->geometry(), QRect(right ? 311 : 80, top + 1, 28, 10));
        EXPECT_EQ(list->geometry(), QRect(right ? 341 : 110, top - 3, 124, 17));
        EXPECT_EQ(text->formatLabel(), QStringLiteral("%.0f"));
        // One parameter serves all three widgets of a row; a change through one of them can reach
        // the others only by way of this shared address.
        EXPECT_EQ(knob->namedAddress(), list->namedAddress());
        EXPECT_EQ(text->namedAddress(), list->namedAddress());
        EXPECT_EQ(list->property("popupGeometry").toRect(), QRect(-2, -78, 129, 173));
        EXPECT_EQ(list->property("selectRect").toRect(), QRect(0, 3, 107, 11));
        EXPECT_EQ(list->property("textOffset").toPoint(), QPoint(8, 1));
        // The form leaves the lists without labels. The controller names are put in by the page
        // class, so they must not appear at this stage.
        EXPECT_TRUE(list->labels().isEmpty());
    }
    EXPECT_EQ(page.dialFC2->namedAddress(), QStringLiteral("00kSystemParam8/kFc2ControlNumber"));
    // The mode list stands where the list of a seventh row would be: the sixth is at 86 + 61 * 5 -
    // 3 = 388, and 388 + 61 = 449.
    EXPECT_EQ(page.selectArpMode->geometry(), QRect(341, 449, 124, 17));
    EXPECT_EQ(page.selectArpMode->property("popupGeometry").toRect(), QRect(-2, -30, 129, 77));
    EXPECT_EQ(page.selectArpMode->namedAddress(), QStringLiteral("00kSystemParam8/kArp1to5SelectSwitchMode"));
}

TEST(MultiCommonMicroTuningForm, TheTableSitsInItsFrameWithTheWiderE) {
    MultiCommonFormFrame<Ui::MultiCommonMicroTuning> page;
    const QStringList expected = QStringLiteral(
        "listMicroTuningNumber frameNumberAssign editMicroTuningName textC textCs textD textDs textE textF textFs "
        "textG textGs textA textAs textB btnMicrotuningInit")
                                     .split(QLatin1Char(' '));
    // Twelve note fields, the list, the frame, the name field and the button make 16.
    ASSERT_EQ(expected.size(), 16);
    expectMembers(page, expected);
    EXPECT_EQ(page.frameNumberAssign->geometry(), QRect(0, 90, 515, 250));
    EXPECT_EQ(page.editMicroTuningName->parentWidget(), page.frameNumberAssign);
    EXPECT_EQ(page.editMicroTuningName->namedAddress(), QStringLiteral("FDkSystemMicroTuning/kName"));
    EXPECT_EQ(page.editMicroTuningName->maxLength(), 20);
    expectNameColours(page.editMicroTuningName);
    // E is one pixel wider than the D and F fields beside it, and F starts 37 after it. Making the
    // fields equal would move them off these places.
    EXPECT_EQ(page.textE->geometry(), QRect(191, 66, 30, 10));
    EXPECT_EQ(page.textF->geometry(), QRect(228, 66, 29, 10));
    EXPECT_EQ(page.textD->geometry(), QRect(119, 66, 29, 10));
    // The note fields are children of the frame, so their places count from its corner: a top of
    // 66 in a frame at 90 is 156 on the page.
    EXPECT_EQ(page.textB->parentWidget(), page.frameNumberAssign);
    EXPECT_EQ(page.textCs->namedAddress(), QStringLiteral("FDkSystemMicroTuningParam8/kKeyCs"));
    // The list is bound to the editor state and the note fields to the tuning data, so choosing a
    // number and changing a pitch write to different blocks.
    EXPECT_EQ(page.listMicroTuningNumber->namedAddress(), QStringLiteral("00kEditorState/kMicroTuningNumber"));
    EXPECT_EQ(page.btnMicrotuningInit->parentWidget(), &page);
    EXPECT_FALSE(page.btnMicrotuningInit->isCheckable());
    // The button has no address, so the form binds it to no parameter, and whatever it does has to
    // come from code connected to it.
    EXPECT_TRUE(page.btnMicrotuningInit->namedAddress().isEmpty());
}

TEST(MultiCommonMultiNameForm, OneColouredNameFieldOfTwentyCharacters) {
    MultiCommonFormFrame<Ui::MultiCommonMultiName> page;
    expectMembers(page, {QStringLiteral("multiNameEdit")});
    EXPECT_EQ(page.multiNameEdit->geometry(), QRect(80, 54, 206, 15));
    // The limit is in characters and is the same as that of the tuning name field.
    EXPECT_EQ(page.multiNameEdit->maxLength(), 20);
    EXPECT_FALSE(page.multiNameEdit->hasFrame());
    // Spaces are dealt with at both ends of the name; the enumerator's odd spelling has to be used
    // as it stands.
    EXPECT_EQ(page.multiNameEdit->trancateMode(), CNameEditor_tollan::TrancateBothSpaces);
    EXPECT_EQ(page.multiNameEdit->namedAddress(), QStringLiteral("00kMultiCommonName/kName"));
    expectNameColours(page.multiNameEdit);
}

TEST(PaletteFunctions, EachSetsItsRoleInTheThreeGroupsAndNothingElse) {
    struct Case {
        // A plain function pointer lets one loop run all four setters through the same checks.
        void (*set)(QWidget*, const QColor&);
        QPalette::ColorRole role;
    };
    const QColor colour(12, 34, 56);
    for (const Case& c : {Case{setPaletteBase, QPalette::Base}, Case{setPaletteText, QPalette::Text},
                          Case{setPaletteHighlight, QPalette::Highlight},
                          Case{setPaletteHighlightedText, QPalette::HighlightedText}}) {
        SCOPED_TRACE(int(c.role));
        // A new widget for each case, so a colour set by one setter cannot hide a mistake in the
        // next.
        QWidget widget;
        const QPalette before = widget.palette();
        c.set(&widget, colour);
        const QPalette after = widget.palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            EXPECT_EQ(after.color(group, c.role), colour);
            // The other roles are compared with the palette read before the call and not with
            // fixed colours, because the starting colours depend on the style in use.
            for (QPalette::ColorRole other : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                              QPalette::Highlight, QPalette::HighlightedText})
                if (other != c.role) {
                    EXPECT_EQ(after.color(group, other), before.color(group, other));
                }
        }
    }
    // No widget: nothing to colour, nothing to crash.
    setPaletteBase(nullptr, colour);
}
