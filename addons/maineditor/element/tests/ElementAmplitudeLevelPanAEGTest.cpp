// The amplitude page: its generated form, what a drum voice, the voice pan
// switch and the half damper show, the pan text's entry and the envelope
// spotlight, on the real editor core.
#include "ElementTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/element/ElementAmplitudeLevelPanAEG.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/EnvelopeGraph.h"
#include "widgets/OnOffButton.h"
#include "widgets/TextSlider.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

using namespace element_test;

namespace {

// Checks which controls of the amplitude page show, and what they write, as four things change:
// the voice type, the mode, the part's voice pan switch and the half damper. The tests act through
// model writes, mouse events, undo and hovering, then compare the names of the shown widgets, the
// type of the amplitude graph and the values read back from the core. The fixture starts each test
// in mode 1 on a normal voice, with the pan switch on and the damper off. It restores these and
// empties the undo buffers afterwards, because the core is shared.
const QStringList kAmplitudeMembers =
    QStringLiteral(
        "ampElementLevel textAmpElementLevel ampVelocitySense textAmpVelocitySense ampVelocityCurve "
        "pixmapAmpCurve "
        "textAmpVelocityCurve ampOffset textAmpOffset ampPan textAmpPan ampAlternatePan textAmpAlternatePan "
        "ampRandomPan textAmpRandomPan ampScallingPan textAmpScallingPan levelkeyFollowGraph "
        "levelKeyFollowSens "
        "textLevelKeyFollowSensitivity filterEG pitchEG voiceAmplitude aegAttackTime textAttackTime "
        "aegDecay1Time "
        "textDecay1Time aegDecay2Time textDecay2Time aegReleaseTime textReleaseTime aegInitLevel "
        "textAegInitLevel "
        "aegAttackLevel textAegAttackLevel aegDecay1Level textAegDecay1Level aegDecay2Level "
        "textAegDecay2Level "
        "halfDamper aegSustainTime textAegSustainTime aegTimeVeloSense textAegTimeVeloSense "
        "aegTimeVelocitySegment "
        "timeKeyFollowGraph timeCenterKey timeKeyFollowSens textTimeKeyFollowCenterNote "
        "textTimeKeyFollowSensitivity")
        .split(QLatin1Char(' '));

class ElementAmplitudeLevelPanAEGTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override {
        setMode(1);
        page = makeElementPage<ElementAmplitudeLevelPanAEG>(0, 0, false);
        // The writes below go through this notifier, so a page without it ends the set-up here,
        // and the test body does not run.
        ASSERT_NE(page->voicePanNotifier, nullptr);
        writeBound(page->voicePanNotifier, 1);
        writeBound(page->halfDamper, 0);
    }
    void TearDown() override {
        // Both writes use objects of the page and therefore come before it is destroyed. They go
        // to the part and element the page is bound to at that moment.
        writeBound(page->voicePanNotifier, 1);
        writeBound(page->halfDamper, 0);
        page.reset();
        setMode(1);
        // The clicks of a test leave undo steps in the shared core. Without the flush, an undo in
        // a later test could take back a step that is not its own.
        ASSERT_EQ(editor().core->MAPI_flushUndoBuffers(), S_OK);
        settle();
    }

    // Looks only at direct children, so a widget of the same name deeper inside a graph or slider
    // is not taken for the page's own. The result has the order of kAmplitudeMembers, and the
    // lists of shown names below rely on that order.
    QList<QWidget*> members() const {
        QList<QWidget*> widgets;
        for (const QString& name : kAmplitudeMembers)
            widgets << page->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        return widgets;
    }
    // Four pairs of dial and text. The scaling pair stands last, which lets the drum case cut it
    // off by position.
    QStringList panShown() const {
        return shownOf({page->ampPan, page->textAmpPan, page->ampAlternatePan, page->textAmpAlternatePan,
                        page->ampRandomPan, page->textAmpRandomPan, page->ampScallingPan,
                        page->textAmpScallingPan});
    }
    static void enter(QWidget* widget, bool in) { hover(widget, in); }
    // A click as the mouse makes it, so the model records its undo step.
    static void click(QWidget* widget) {
        // The middle of the widget, in its own and in global coordinates. Press and release are
        // sent directly and handled before sendEvent returns; settle then lets the remaining work
        // finish.
        const QPointF at = QRectF(widget->rect()).center();
        const QPointF global = widget->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
        settle();
    }
    static maineditor_test::EditorCore& editor() { return *shared().editor; }

    std::unique_ptr<ElementAmplitudeLevelPanAEG> page;
};

} // namespace

TEST_F(ElementAmplitudeLevelPanAEGTest, FormHoldsItsFiftyWidgetsWithTheAmplitudeGraphOnTop) {
    // Made without memory, so the addresses still have the FC form from the generated page.
    ElementAmplitudeLevelPanAEG fresh(shared().window.get());
    EXPECT_EQ(namedChildren(&fresh, kAmplitudeMembers), kAmplitudeMembers);
    // Keeps the list honest: a name removed from it would simply no longer be looked for.
    EXPECT_EQ(kAmplitudeMembers.size(), 50);
    EXPECT_EQ(fresh.objectName(), QStringLiteral("ElementAmplitudeLevelPanAEG"));
    EXPECT_EQ(fresh.size(), QSize(515, 540));
    // Created filter, pitch, amplitude: the amplitude graph lies on top.
    EXPECT_EQ(namedChildren(&fresh, {"filterEG", "pitchEG", "voiceAmplitude"}),
              (QStringList{"filterEG", "pitchEG", "voiceAmplitude"}));
    // The three graphs can overlap, so the amplitude graph needs both the top place and a full
    // alpha, while the filter graph stays at 0.
    EXPECT_EQ(fresh.voiceAmplitude->alpha(), 100);
    EXPECT_EQ(fresh.filterEG->alpha(), 0);
    EXPECT_EQ(fresh.filterEG->envelopeType(), CEnvelopeEdit_tollan::kFilter);
    EXPECT_EQ(fresh.pitchEG->envelopeType(), CEnvelopeEdit_tollan::kPitch);
    EXPECT_EQ(fresh.voiceAmplitude->geometry(), QRect(17, 257, 301, 80));
    EXPECT_EQ(fresh.voiceAmplitude->getLineColor(), QColor(255, 0, 0));
    EXPECT_EQ(fresh.filterEG->getLineColor(), QColor(234, 113, 0));

    const QString f = QStringLiteral("FCkVoiceElementParam8/");
    QStringList feg;
    QStringList peg;
    for (const char* stage : {"HoldTime", "HoldLevel", "AttackTime", "AttackLevel", "Decay1Time",
                              "Decay1Level", "Decay2Time", "Decay2Level", "ReleaseTime", "ReleaseLevel"}) {
        // Time comes before level at every stage, which gives ten addresses per graph, from
        // kFegHoldTime to kFegReleaseLevel. The graph's points are read by position, so the order
        // is part of the check.
        feg << f + QStringLiteral("kFeg") + QLatin1String(stage);
        peg << f + QStringLiteral("kPeg") + QLatin1String(stage);
    }
    // The graph keeps its list; the amplitude graph hands the last address to its layout switch.
    const auto list = [](const CEnvelopeEdit_tollan* graph) {
        QStringList addresses;
        for (const CSimpleNotifier_tollan* point : graph->notifierList())
            addresses << point->namedAddress();
        QString all = addresses.join(QLatin1Char(';'));
        // Appended only if there is one. The filter and pitch graphs must match their ten
        // addresses exactly, so a layout switch on either of them would fail the comparison.
        if (graph->kindNotifier()) all += QLatin1Char(';') + graph->kindNotifier()->namedAddress();
        return all.toStdString();
    };
    EXPECT_EQ(list(fresh.filterEG), feg.join(QLatin1Char(';')).toStdString());
    EXPECT_EQ(list(fresh.pitchEG), peg.join(QLatin1Char(';')).toStdString());
    // Nine of these come from the graph's point list. The tenth, kHalfDamperSwitch, comes from the
    // layout switch, and unlike the other two graphs this one begins with a level.
    EXPECT_EQ(list(fresh.voiceAmplitude),
              QStringLiteral("FCkVoiceElementParam8/kAegInitLevel;FCkVoiceElementParam8/kAegAttackTime;"
                             "FCkVoiceElementParam8/kAegAttackLevel;FCkVoiceElementParam8/kAegDecay1Time;"
                             "FCkVoiceElementParam8/kAegDecay1Level;FCkVoiceElementParam8/kAegDecay2Time;"
                             "FCkVoiceElementParam8/kAegDecay2Level;FCkVoiceElementParam8/kAegReleaseTime;"
                             "FCkVoiceElementParam8/kAegSustainTime;FCkVoiceElementParam8/kHalfDamperSwitch")
                  .toStdString());
    // A dial and its text always carry one address; only the two signed pans count from -64.
    EXPECT_EQ(fresh.ampVelocitySense->namedAddress(), f + QStringLiteral("kLevelVelocitySnesitivity"));
    EXPECT_EQ(fresh.textAmpVelocitySense->namedAddress(), fresh.ampVelocitySense->namedAddress());
    EXPECT_EQ(fresh.pixmapAmpCurve->namedAddress(), f + QStringLiteral("kLevelSensKeyCurve"));
    for (CTextSlider_tollan* text : fresh.findChildren<CTextSlider_tollan*>()) {
        // Random and scaling pan are not signed in this sense: they keep offset 0 and the table
        // text like the other values.
        const bool signedPan = text == fresh.textAmpPan || text == fresh.textAmpAlternatePan;
        EXPECT_EQ(text->rangeOffset(), signedPan ? -64 : 0) << text->objectName().toStdString();
        EXPECT_EQ(text->useTableId(), !signedPan) << text->objectName().toStdString();
    }
}

TEST_F(ElementAmplitudeLevelPanAEGTest, ADrumVoiceShowsItsSubsetAndANormalVoiceEverythingAgain) {
    // In voice mode the pan controls show whatever the pan switch says, so the voice type alone
    // decides the lists compared here.
    setMode(0);
    // Taken as the reference for the way back. It holds 48 of the 50 names, as the damper is off
    // and the sustain dial and its text are hidden.
    const QStringList everything = shownOf(members());
    EXPECT_EQ(everything.size(), 48) << everything.join(QLatin1Char(' ')).toStdString(); // no sustain time
    EXPECT_EQ(page->voiceAmplitude->envelopeType(), CEnvelopeEdit_tollan::kAmplitude);

    page->setVoiceTypeFlag(true);
    EXPECT_EQ(caption_state::report(*page, "ElementAmplitudeLevelPanAEG"), "");
    // Nineteen widgets remain. Decay 1 keeps its level as well as its time, attack and decay 2
    // keep only the time, and the scaling pan goes while the other three pan pairs stay.
    EXPECT_EQ(shownOf(members()),
              (QStringList{"ampElementLevel", "textAmpElementLevel", "ampVelocitySense",
                           "textAmpVelocitySense", "ampPan", "textAmpPan", "ampAlternatePan",
                           "textAmpAlternatePan", "ampRandomPan", "textAmpRandomPan", "voiceAmplitude",
                           "aegAttackTime", "textAttackTime", "aegDecay1Time", "textDecay1Time",
                           "aegDecay2Time", "textDecay2Time", "aegDecay1Level", "textAegDecay1Level"}));
    EXPECT_EQ(page->voiceAmplitude->envelopeType(), CEnvelopeEdit_tollan::kDrumAmplitude);

    // Compared with the list from before the drum voice, so a control that was hidden and not
    // shown again is found by name.
    page->setVoiceTypeFlag(false);
    EXPECT_EQ(shownOf(members()), everything);
    EXPECT_EQ(page->voiceAmplitude->envelopeType(), CEnvelopeEdit_tollan::kAmplitude);
}

TEST_F(ElementAmplitudeLevelPanAEGTest, PanControlsFollowTheVoicePanSwitchOutsideVoiceMode) {
    const QStringList all = {"ampPan",       "textAmpPan",       "ampAlternatePan", "textAmpAlternatePan",
                             "ampRandomPan", "textAmpRandomPan", "ampScallingPan",  "textAmpScallingPan"};
    // The first six names, that is three pairs without the scaling pan.
    const QStringList drum = all.mid(0, 6);
    struct Case {
        const char* name;
        int mode;
        bool drum;
        int voicePan;
        QStringList shown;
    };
    // The pan controls are hidden only in mode 1 with the switch off. Otherwise a normal voice
    // shows all eight and a drum voice six; a drum voice never adds a control the switch has taken
    // away.
    const Case cases[] = {
        {"multi, switch off", 1, false, 0, {}},       {"multi, switch on", 1, false, 1, all},
        {"multi, drum, switch off", 1, true, 0, {}},  {"multi, drum, switch on", 1, true, 1, drum},
        {"voice mode, switch off", 0, false, 0, all}, {"voice mode, drum, switch off", 0, true, 0, drum},
        {"voice mode, switch on", 0, false, 1, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        page->setVoiceTypeFlag(c.drum);
        // The notifier alone shows and hides them: no other call.
        writeBound(page->voicePanNotifier, c.voicePan);
        EXPECT_EQ(panShown(), c.shown);
        EXPECT_EQ(caption_state::report(*page, "ElementAmplitudeLevelPanAEG"), "");
    }
    // At once, both ways, from the model.
    setMode(1);
    page->setVoiceTypeFlag(false);
    // Mode and voice type now stay as they are, so each change below can come only from the
    // switch.
    writeBound(page->voicePanNotifier, 0);
    EXPECT_TRUE(panShown().isEmpty());
    writeBound(page->voicePanNotifier, 1);
    EXPECT_EQ(panShown(), all);
}

TEST_F(ElementAmplitudeLevelPanAEGTest, TheHalfDamperShowsSustainTimeFromThePageByUndoAndFromTheModel) {
    // Counts the dial and its text together: 0 or 2 are the proper results, and 1 would mean that
    // the pair has come apart.
    const auto sustainShown = [&] {
        return shownOf({page->aegSustainTime, page->textAegSustainTime}).size();
    };
    EXPECT_EQ(sustainShown(), 0);
    // From the page.
    click(page->halfDamper);
    // The model is read as well, so a box that is merely checked on screen without writing its
    // value does not pass.
    ASSERT_EQ(editor().read(page->halfDamper->block, page->halfDamper->parameter, page->halfDamper->channel),
              1);
    EXPECT_EQ(sustainShown(), 2);
    // With the damper on, the graph changes its type along with the extra dial, since the curve
    // then has a sustain time to draw.
    EXPECT_EQ(page->voiceAmplitude->envelopeType(), CEnvelopeEdit_tollan::kAmplitudeHold);
    // Switches the damper off by a second click, which becomes the latest undo step. Taking back
    // that step must therefore turn the damper on again.
    click(page->halfDamper);
    EXPECT_EQ(sustainShown(), 0);
    // By undo: the last click is taken back.
    ASSERT_EQ(editor().core->MAPI_performUndoRedo(true), S_OK);
    settle();
    EXPECT_TRUE(page->halfDamper->isChecked());
    EXPECT_EQ(sustainShown(), 2);
    // From the model.
    writeBound(page->halfDamper, 0);
    EXPECT_EQ(sustainShown(), 0);
    EXPECT_EQ(caption_state::report(*page, "ElementAmplitudeLevelPanAEG"), "");
    writeBound(page->halfDamper, 1);
    EXPECT_EQ(sustainShown(), 2);
    EXPECT_EQ(caption_state::report(*page, "ElementAmplitudeLevelPanAEG"), "");
    // A drum voice has no sustain time, whatever the damper.
    page->setVoiceTypeFlag(true);
    EXPECT_EQ(sustainShown(), 0);
    EXPECT_EQ(caption_state::report(*page, "ElementAmplitudeLevelPanAEG"), "");
    // The damper is still at 1 in the model, so the pair returns with the normal voice, without
    // another write.
    page->setVoiceTypeFlag(false);
    EXPECT_EQ(sustainShown(), 2);
}

TEST_F(ElementAmplitudeLevelPanAEGTest, ThePanTextShowsTheModelsTextAndTakesSignedNumbers) {
    CTextSlider_tollan* text = page->textAmpPan;
    struct Shown {
        int value;
        const char* display;
    };
    // The display counts from the centre at 64: 64 - 1 = 63 gives L63, 127 - 64 = 63 gives R63,
    // and 64 itself gives C. The text may arrive a little after the write, so the check waits for
    // it while events run.
    for (const Shown& s : {Shown{64, "C"}, Shown{1, "L63"}, Shown{127, "R63"}}) {
        writeBound(text, s.value);
        EXPECT_TRUE(eventsUntil([&] { return text->displayText() == QLatin1String(s.display); }))
            << s.value << ": " << text->displayText().toStdString();
    }
    struct Typed {
        const char* text;
        int written;
    };
    // The entry is signed and the stored value is 64 more: -63 becomes 1, 0 becomes 64 and 20
    // becomes 84.
    for (const Typed& t : {Typed{"0", 64}, Typed{"-63", 1}, Typed{"20", 84}}) {
        SCOPED_TRACE(t.text);
        // The double click opens the entry box that is looked up below; without it the text slider
        // has no QLineEdit to fill.
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5),
                          QPointF(text->mapToGlobal(QPoint(5, 5))), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(text, &click);
        auto* box = text->findChild<QLineEdit*>();
        ASSERT_NE(box, nullptr);
        box->setText(QString::fromLatin1(t.text));
        // Setting the text in the box does not write anything by itself; accepting the entry is
        // what sends the number to the model.
        text->acceptEditing();
        settle();
        EXPECT_EQ(editor().read(text->block, text->parameter, text->channel), t.written);
        // The dial is bound to the same address, so it has to follow a number typed into the text
        // beside it.
        EXPECT_EQ(page->ampPan->value(), t.written);
    }
}

TEST_F(ElementAmplitudeLevelPanAEGTest, EachEnvelopeControlLightsItsPoint) {
    setMode(0);
    struct Target {
        QWidget* control;
        int point;
    };
    // Time and level of one stage light the same point, and a dial lights the same point as its
    // text. Initial level has no time and release and sustain have no level here, which makes nine
    // pairs.
    const Target targets[] = {
        {page->aegInitLevel, 0},       {page->textAegInitLevel, 0},   {page->aegAttackTime, 1},
        {page->textAttackTime, 1},     {page->aegAttackLevel, 1},     {page->textAegAttackLevel, 1},
        {page->aegDecay1Time, 2},      {page->textDecay1Time, 2},     {page->aegDecay1Level, 2},
        {page->textAegDecay1Level, 2}, {page->aegDecay2Time, 3},      {page->textDecay2Time, 3},
        {page->aegDecay2Level, 3},     {page->textAegDecay2Level, 3}, {page->aegReleaseTime, 4},
        {page->textReleaseTime, 4},    {page->aegSustainTime, 5},     {page->textAegSustainTime, 5},
    };
    // Equal to the number of rows in the table, so a control added to the page's map without a row
    // here is noticed.
    EXPECT_EQ(page->targetPoints.size(), 18);
    for (const Target& t : targets) {
        SCOPED_TRACE(t.control->objectName().toStdString());
        // The default of -1 tells a control missing from the map from one that belongs to point 0.
        EXPECT_EQ(page->targetPoints.value(t.control, -1), t.point);
        enter(t.control, true);
        EXPECT_EQ(page->spotlightPoint, t.point);
        EXPECT_EQ(page->voiceAmplitude->spotlight(), t.point);
        enter(t.control, false);
        // -1 means that no point is lit. It is checked after each control, so a light left on
        // cannot pass for the next one's.
        EXPECT_EQ(page->voiceAmplitude->spotlight(), -1);
    }
    // The level, pan and key-follow controls light nothing.
    for (QWidget* none :
         {static_cast<QWidget*>(page->ampElementLevel), static_cast<QWidget*>(page->textAmpPan),
          static_cast<QWidget*>(page->timeCenterKey), static_cast<QWidget*>(page->aegTimeVeloSense)}) {
        enter(none, true);
        EXPECT_EQ(page->voiceAmplitude->spotlight(), -1) << none->objectName().toStdString();
        enter(none, false);
    }
    // An open pop-up wins over a hovered control.
    ASSERT_TRUE(
        QMetaObject::invokeMethod(page.get(), "targetPopupOpened", Q_ARG(CPopupDial*, page->aegAttackTime)));
    // The pointer is now on a control of point 3 while the pop-up belongs to point 1, and point 1
    // must stay lit.
    enter(page->textAegDecay2Level, true);
    EXPECT_EQ(page->voiceAmplitude->spotlight(), 1);
    ASSERT_TRUE(
        QMetaObject::invokeMethod(page.get(), "targetPopupClosed", Q_ARG(CPopupDial*, page->aegAttackTime)));
    // The hover was remembered while the pop-up was open. Closing it moves the light to point 3
    // without a new enter event.
    EXPECT_EQ(page->voiceAmplitude->spotlight(), 3);
    enter(page->textAegDecay2Level, false);
    EXPECT_EQ(page->voiceAmplitude->spotlight(), -1);
}

TEST_F(ElementAmplitudeLevelPanAEGTest, ThePageCopyCarriesThePartsVoicePanSwitch) {
    // The fixture set the switch to 1, so a copy that carries 0 must have taken the value after
    // this write.
    writeBound(page->voicePanNotifier, 0);
    const QMap<QString, int> copy = pageCopy(page.get());
    ASSERT_TRUE(copy.contains(QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff")));
    // QMap::value gives 0 for a missing key too, so this comparison proves something only after
    // the check above that the key is there.
    EXPECT_EQ(copy.value(QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff")), 0);
    // The keys keep the FC form without an element number, although the page is bound to an
    // element.
    EXPECT_TRUE(copy.contains(QStringLiteral("FCkVoiceElementParam8/kPan")));
    EXPECT_TRUE(copy.contains(QStringLiteral("FCkVoiceElementParam8/kHalfDamperSwitch")));
    // Graphs are not copied: the envelope lists are no entry.
    for (auto it = copy.begin(); it != copy.end(); ++it)
        EXPECT_FALSE(it.key().contains(QLatin1Char(';'))) << it.key().toStdString();
}

TEST_F(ElementAmplitudeLevelPanAEGTest, BindingAnotherElementMovesTheWholePageAndTheNotifierFollowsThePart) {
    // The blocks of the first binding, element 0, serve as the base. Neighbouring elements lie one
    // block apart, so element 3 is expected at the base plus 3.
    const int panBlock = page->ampPan->block;
    const int graphBlock = page->voiceAmplitude->notifierList().first()->block;
    page->setPartElement(2, 3);
    settle();
    EXPECT_EQ(page->ampPan->block, panBlock + 3);
    EXPECT_EQ(page->textAmpPan->block, panBlock + 3);
    EXPECT_EQ(page->voicePanNotifier->channel, 2);
    // This write reaches part 2, as the notifier has moved with the page. In mode 1 the switch
    // alone then hides all the pan controls of a normal voice.
    writeBound(page->voicePanNotifier, 0);
    EXPECT_TRUE(panShown().isEmpty());
    writeBound(page->voicePanNotifier, 1);
    EXPECT_EQ(panShown().size(), 8);
    // The graph's points move with the element too.
    ASSERT_FALSE(page->voiceAmplitude->notifierList().isEmpty());
    EXPECT_EQ(page->voiceAmplitude->notifierList().first()->block, graphBlock + 3);
}
