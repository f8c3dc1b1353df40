// The filter page: its generated form, the rules by filter type and voice
// type on the real editor core, the two spotlights and the key-follow graphs.
#include "ElementTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/element/ElementFilterTypeFEG.h"
#include "widgets/LabelDisplay.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QMetaObject>
#include <QSet>

using namespace element_test;

namespace {

// Drives the filter page on the real editor core and compares it with elementFilterRule(), the
// function that maps a drum flag and a filter type to eight visibility flags, a graph type and a
// label. The rule is first checked alone against a table; then types are written through
// writeBound() and the page's widgets must agree with it. Enter and Leave events and pop-up slots
// exercise the two spotlight states, and the key-follow tests read the stacking order of the
// children. A new page is built for each test, but the window and editor behind it are shared, so
// tests that change the stored filter type write 0 again before they end.
class ElementFilterTypeFEGTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override {
        setMode(1);
        page = makeElementPage<ElementFilterTypeFEG>(0, 0, false);
    }
    void TearDown() override {
        page.reset();
        settle();
    }

    // sendEvent() delivers the event before it returns and takes no ownership, so the stack event
    // is fine and the page's state can be checked on the very next line.
    static void enter(QWidget* widget, bool in) {
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
    // Reaches the slot by its name, so the name and the CPopupDial* argument type must match the
    // declaration exactly. invokeMethod() returns false otherwise, which the assertion reports.
    static void popup(ElementFilterTypeFEG* page, const char* slot, CPopupDial* dial) {
        ASSERT_TRUE(QMetaObject::invokeMethod(page, slot, Q_ARG(CPopupDial*, dial)));
    }
    // The eight groups by their first widget, in the rule's order.
    std::array<QWidget*, 8> groupHeads() const {
        // Position i has to agree with flag i of ElementFilterRule::shown and with groupTails().
        // Position 2, for instance, is the distance dial, which the rules show for types 13 and 17
        // and hide for type 9.
        return {page->filterCutoff,      page->filterCutoffVeloSense,    page->filterDistance,
                page->filterResonance,   page->filterResonanceVeloSensitivity, page->cutoffkeyFollowGraph,
                page->hpfCutoffFrequency, page->hpfkeyFollowGraph};
    }
    // One more widget from each group, so that a group which is only partly shown or hidden is
    // caught as well.
    std::array<QWidget*, 8> groupTails() const {
        return {page->textCutoffFrequency, page->textFilterCutoffVelocitySensitivity, page->textFilterDistance,
                page->textFilterResonance, page->textFilterResonanceVeloSensitivity,
                page->cutoffKeyFollowSens, page->textHpfCutoff, page->textHpfCutoffKeyFollowSensitivity};
    }

    std::unique_ptr<ElementFilterTypeFEG> page;
};

// Depth first, each parent ahead of its children. An object whose name is not wanted is left out
// of the list, but its subtree is still searched; a name that occurs twice is listed twice.
void elementFilterWalk(QObject* object, const QSet<QString>& names, QStringList& out) {
    for (QObject* child : object->children()) {
        if (names.contains(child->objectName())) out << child->objectName();
        elementFilterWalk(child, names, out);
    }
}

} // namespace

TEST_F(ElementFilterTypeFEGTest, FormHoldsItsWidgetsInCreationOrderWithTheFilterEnvelopeOnTop) {
    const QStringList expected = QStringLiteral(
        "filterGraph filterType filterCutoff textCutoffFrequency filterCutoffVeloSense filterDistance "
        "resonanseWidth filterResonance filterResonanceVeloSensitivity filterGain "
        "textFilterCutoffVelocitySensitivity textFilterDistance textFilterResonance "
        "textFilterResonanceVeloSensitivity textFilterGain hpfCutoffFrequency textHpfCutoff cutoffkeyFollowGraph "
        "cutoffKeyFollowSens hpfkeyFollowGraph hpfkeyFollow textCutoffKeyFollowSensitivity "
        "textHpfCutoffKeyFollowSensitivity FEGFrame voiceAmplitude pitchEG filterEG fegHoldTime textHoldTime "
        "fegAttackTime textAttackTime fegDecay1Time textDecay1Time fegDecay2Time textDecay2Time fegReleaseTime "
        "textReleaseTime fegHoldLevel textFegHoldLevel fegAttackLevel textFegAttackLevel fegDecay1Level "
        "textFegDecay1Level fegDecay2Level textFegDecay2Level fegReleaseLevel textFegReleaseLevel "
        "timeVelocitySensitivity textTimeVelocitySensitivity fegDepth textFegDepth fegLevelVelocitySensitivity "
        "textFegLevelVelocitySensitivity fegLevelSensVelocityCurve pixmapFegLevelVelocityCurve "
        "textFegLevelSensVelocityCurve timeFollowGraph timeCenterKey timeKeyFollowSens "
        "textTimeKeyFollowCenterNote textTimeKeyFollowSensitivity fegSegment")
                                     .split(QLatin1Char(' '));
    // Guards the list itself: a space lost where two of the joined literals meet would fuse two
    // names and leave 61.
    ASSERT_EQ(expected.size(), 62);
    // A fresh page: the shared one's graphs may have been raised.
    ElementFilterTypeFEG fresh(shared().window.get());
    QStringList seen;
    // Only expected names are collected, so additional helper objects do not matter, while a
    // missing, repeated or reordered widget makes the lists differ.
    elementFilterWalk(&fresh, QSet<QString>(expected.cbegin(), expected.cend()), seen);
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(fresh.backgroundPixmap().isNull());
    // This colour has full opacity, while the amplitude and pitch curves below have alpha 150. The
    // filter envelope is created after both, which puts it on top of them.
    EXPECT_EQ(fresh.filterEG->getLineColor(), QColor(234, 113, 0));
    EXPECT_EQ(fresh.voiceAmplitude->getLineColor(), QColor(255, 0, 0, 150));
    EXPECT_EQ(fresh.pitchEG->getLineColor(), QColor(0, 255, 0, 150));
    // Bound on the attached page: nine points and the half-damper kind.
    EXPECT_EQ(page->voiceAmplitude->notifierList().size(), 9);
    EXPECT_NE(page->voiceAmplitude->kindNotifier(), nullptr);
    EXPECT_EQ(page->filterEG->notifierList().size(), 10);
}

// Needs neither page nor editor, since the rule depends on its two arguments alone.
TEST(ElementFilterRules, EachTypeShowsItsGroupsGraphAndLabel) {
    struct Case {
        bool drum;
        int type;
        // In the order of groupHeads().
        std::array<bool, 8> shown;
        // Equal to the type for a normal voice and 0 for a drum, so type 9 gives graph 9 in one
        // case and graph 0 in the other.
        int graph;
        const char* label;
    };
    constexpr bool S = true;
    constexpr bool H = false;
    // Several rows sit on either side of a change. Types 4 and 5 differ only in the fourth flag,
    // the resonance group; 12 and 13 only in the third, the distance group. Type 18 hides all
    // eight groups for a normal voice, yet a drum with type 18 gets the same row as a drum with
    // type 9.
    const Case cases[] = {
        {true, 9, {S, S, H, S, H, H, S, H}, 0, ""},
        {true, 18, {S, S, H, S, H, H, S, H}, 0, ""},
        {false, 0, {S, S, H, S, S, S, H, H}, 0, ""},
        {false, 12, {S, S, H, S, S, S, H, H}, 12, ""},
        {false, 4, {S, S, H, S, S, S, S, S}, 4, ""},
        {false, 5, {S, S, H, H, S, S, S, S}, 5, ""},
        {false, 9, {S, S, H, S, S, S, H, H}, 9, "Width"},
        {false, 13, {S, S, S, S, S, S, H, H}, 13, ""},
        {false, 17, {S, S, S, S, S, S, H, H}, 17, ""},
        {false, 18, {H, H, H, H, H, H, H, H}, 18, ""},
        {false, 19, {S, S, S, S, S, S, S, S}, 19, ""},
        // Taken unsigned: below zero is above the last type.
        {false, -1, {S, S, S, S, S, S, S, S}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.drum ? " drum" : ""));
        const ElementFilterRule rule = elementFilterRule(c.drum, c.type);
        EXPECT_EQ(rule.shown, c.shown);
        EXPECT_EQ(rule.graphType, c.graph);
        // Compares the characters; EXPECT_EQ on two const char pointers would compare addresses.
        EXPECT_STREQ(rule.label, c.label);
    }
}

TEST_F(ElementFilterTypeFEGTest, TheModelsFilterTypeDrivesThePage) {
    const int maximum = page->filterType->maximum();
    // Type 18, the one that hides every group, must be within the dial's range or the loop below
    // would skip it.
    ASSERT_GE(maximum, 18);
    for (int type : {0, 4, 5, 9, 13, 18, 19}) {
        // A type above the dial's maximum cannot be held by it, and the value check below would
        // then fail for a reason unrelated to the rules.
        if (type > maximum) continue;
        SCOPED_TRACE(type);
        writeBound(page->filterType, type);
        ASSERT_EQ(page->filterType->value(), type);
        const ElementFilterRule rule = elementFilterRule(false, type);
        for (std::size_t i = 0; i < 8; ++i) {
            // isHidden() reports the widget's own hidden state. isVisible() would also be false
            // whenever a parent is not on screen, whatever the rule says.
            EXPECT_EQ(!groupHeads()[i]->isHidden(), rule.shown[i]) << groupHeads()[i]->objectName().toStdString();
            EXPECT_EQ(!groupTails()[i]->isHidden(), rule.shown[i]) << groupTails()[i]->objectName().toStdString();
        }
        EXPECT_EQ(page->filterGraph->type(), type);
        EXPECT_EQ(page->resonanseWidth->text(), QString::fromLatin1(rule.label));
        // These three stay for every type in the loop, including 18, whose rule hides all eight
        // groups.
        EXPECT_FALSE(page->filterType->isHidden());
        EXPECT_FALSE(page->filterGain->isHidden());
        EXPECT_FALSE(page->FEGFrame->isHidden());
        EXPECT_EQ(caption_state::report(*page, "ElementFilterTypeFEG"), "");
    }
    // A drum key: no type, gain or envelope, and the plain curve whatever is stored.
    writeBound(page->filterType, 9);
    // Type 9 makes the switch noticeable: a normal voice gives graph 9 and the label Width, a drum
    // gives graph 0 and no label. The high-pass cutoff goes the other way, hidden for a normal
    // voice of type 9 and shown for a drum.
    page->setVoiceTypeFlag(true);
    EXPECT_TRUE(page->filterType->isHidden());
    EXPECT_TRUE(page->filterGain->isHidden());
    EXPECT_TRUE(page->textFilterGain->isHidden());
    EXPECT_TRUE(page->FEGFrame->isHidden());
    EXPECT_EQ(page->filterGraph->type(), 0);
    EXPECT_TRUE(page->resonanseWidth->text().isEmpty());
    EXPECT_FALSE(page->hpfCutoffFrequency->isHidden());
    EXPECT_EQ(caption_state::report(*page, "ElementFilterTypeFEG"), "");
    // The flag leaves the stored type alone, so the graph returns to 9 without a new write.
    page->setVoiceTypeFlag(false);
    EXPECT_EQ(page->filterGraph->type(), 9);
    writeBound(page->filterType, 0);
}

// Both elements are given type 18, so moving between them changes no value. A page that applied
// its rules only on a value change would miss the switch.
TEST_F(ElementFilterTypeFEGTest, ANewElementReappliesTheRulesWithAnUnchangedType) {
    writeBound(page->filterType, 18);
    page->setPartElement(0, 1);
    settle();
    writeBound(page->filterType, 18);
    // Shown by hand; the next element must hide it again though no value changes.
    page->filterCutoff->show();
    page->setPartElement(0, 0);
    settle();
    ASSERT_EQ(page->filterType->value(), 18);
    EXPECT_TRUE(page->filterCutoff->isHidden());
    // Puts type 0 back on both elements, since they live in the shared editor and outlast this
    // page.
    writeBound(page->filterType, 0);
    page->setPartElement(0, 1);
    writeBound(page->filterType, 0);
    page->setPartElement(0, 0);
}

// Each graph has its own spotlight point, with -1 for nothing lit. An open pop-up takes precedence
// over the hovered widget, and closing it returns the light to whatever is still hovered.
TEST_F(ElementFilterTypeFEGTest, SpotlightsFollowHoverAndPopupsPerGraph) {
    enter(page->textFilterDistance, true);
    EXPECT_EQ(page->typeSpotlight, 1);
    EXPECT_EQ(page->filterGraph->spotlight(), 1);
    // A second Enter with no Leave between must not count twice, or the single Leave below would
    // not clear the spotlight.
    enter(page->textFilterDistance, true);
    EXPECT_EQ(page->typeHovered.size(), 1);
    enter(page->textFilterDistance, false);
    EXPECT_EQ(page->typeSpotlight, -1);
    EXPECT_TRUE(page->typeHovered.isEmpty());

    // The pointer stays on the release time label throughout this block: point 4 lights, the
    // attack dial's pop-up moves it to 1, closing that restores 4, and only the Leave ends at -1.
    enter(page->textReleaseTime, true);
    EXPECT_EQ(page->fegSpotlight, 4);
    popup(page.get(), "targetFEGPopupOpened", page->fegAttackTime);
    EXPECT_EQ(page->fegSpotlight, 1);
    EXPECT_EQ(page->filterEG->spotlight(), 1);
    // The envelope's pop-up leaves the filter graph alone.
    EXPECT_EQ(page->typeSpotlight, -1);
    // The attack dial is not a target of the filter graph, so that group's slot must ignore it and
    // record no pop-up.
    popup(page.get(), "targetTypePopupOpened", page->fegAttackTime);
    EXPECT_TRUE(page->typePopups.isEmpty());
    popup(page.get(), "targetFEGPopupClosed", page->fegAttackTime);
    EXPECT_EQ(page->fegSpotlight, 4);
    enter(page->textReleaseTime, false);
    EXPECT_EQ(page->fegSpotlight, -1);
    EXPECT_EQ(page->typeTargets.size(), 6);
    EXPECT_EQ(page->fegTargets.size(), 20);
}

TEST_F(ElementFilterTypeFEGTest, KeyFollowGraphsRiseOnTheirSlope) {
    // Qt keeps sibling widgets in stacking order within children(), and raise() moves a widget to
    // the end, so the higher index is the one on top.
    const auto above = [this](QWidget* upper, QWidget* lower) {
        const QObjectList& order = page->children();
        return order.indexOf(upper) > order.indexOf(lower);
    };
    // The form creates the cutoff graph before the high-pass graph, so it starts underneath and
    // this first check already needs a raise. The later calls swap the two and swap them back.
    QMetaObject::invokeMethod(page->cutoffKeyFollowSens, "changePos", Q_ARG(int, 10));
    EXPECT_TRUE(above(page->cutoffkeyFollowGraph, page->hpfkeyFollowGraph));
    QMetaObject::invokeMethod(page->hpfkeyFollow, "changePos", Q_ARG(int, 12));
    EXPECT_TRUE(above(page->hpfkeyFollowGraph, page->cutoffkeyFollowGraph));
    QMetaObject::invokeMethod(page->cutoffKeyFollowSens, "changePos", Q_ARG(int, 20));
    EXPECT_TRUE(above(page->cutoffkeyFollowGraph, page->hpfkeyFollowGraph));
}

TEST_F(ElementFilterTypeFEGTest, APageCopyAndPasteLeaveNothingOut) {
    EXPECT_TRUE(page->copyExcludeList().isEmpty());
    EXPECT_TRUE(page->pasteExcludeList().isEmpty());
}
