// The master effect and EQ page on the real editor core and window: the master
// effect's switch and detail panel, the band a hovered control or an open
// pop-up lights, its marker, the Q controls that follow the end bands' shapes,
// and the marker records themselves.
#include "MultiCommonPageTestSupport.h"

#include "addons/maineditor/effectmulti/EffectParamVariants.h"
#include "addons/maineditor/effectmulti/MultiCommonMasterFXEQ.h"
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "widgets/Express.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QEvent>
#include <QImage>
#include <QMetaObject>

using namespace multicommon_test;

namespace {

// Each test has its own page, while the core is shared. TearDown therefore resets the parameters
// that several tests here change; a test that changes another one has to put it back itself.
class MultiCommonMasterFXEQTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    void SetUp() override { page = makeMultiCommonPage<MultiCommonMasterFXEQ>(); }
    void TearDown() override {
        // The end bands' shapes, the switch and the master effect back as the model starts.
        EffectParamMaster* panel = page->masterEffectPanel;
        // The element type is written out because the widgets are of different classes and meet
        // only in their TMemProxy_tollan base. The panel belongs to the page, so this has to come
        // before the reset.
        for (TMemProxy_tollan* proxy : std::initializer_list<TMemProxy_tollan*>{
                 page->lowShape1, page->highShape1, page->masterOnOff, panel->effectType, panel->dials()[0]})
            writeBound(proxy, shared().editor->core->MAPI_getIndParamDefault(proxy->block, proxy->parameter,
                                                                             proxy->channel, false, nullptr));
        page.reset();
        settle();
    }

    // Stands in for the mouse: the enter or leave event is delivered directly to the widget, so
    // its effect can be checked on the next line and no real pointer is needed.
    static void enter(QWidget* widget, bool in) {
        if (in) {
            QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
            QCoreApplication::sendEvent(widget, &event);
        } else {
            QEvent event(QEvent::Leave);
            QCoreApplication::sendEvent(widget, &event);
        }
    }
    QPoint markerAt() const { return page->bandMarker->geometry().topLeft(); }
    // isHidden asks for the marker's own flag. In most of these tests the page is never shown, and
    // isVisible would then be false even for a marker that is switched on.
    bool markerShown() const { return !page->bandMarker->isHidden(); }

    std::unique_ptr<MultiCommonMasterFXEQ> page;
};

} // namespace

TEST_F(MultiCommonMasterFXEQTest, HoveringAGainNumberLightsItsBandAndLeavingPutsItOut) {
    ASSERT_FALSE(markerShown());
    enter(page->textMidGain, true);
    // Bands count from 0 here, so the middle of the five is 2, and -1 stands for no band.
    EXPECT_EQ(page->spotlightPoint, 2);
    EXPECT_EQ(page->masterEq->spotlightBand(), 2);
    ASSERT_TRUE(markerShown());
    EXPECT_EQ(page->bandMarker->geometry(), QRect(321, 381, 5, 5));
    // The page is given the form's size before it is drawn, since it is grabbed without ever being
    // shown.
    page->resize(515, 540);
    const QImage picture = page->grab().toImage();
    // The marker covers 5 x 5 pixels from (321, 381), so (323, 383) is its centre; green is the
    // colour of band 2.
    EXPECT_EQ(picture.pixelColor(323, 383), QColor(0, 255, 0));

    enter(page->textMidGain, false);
    EXPECT_EQ(page->spotlightPoint, -1);
    EXPECT_EQ(page->masterEq->spotlightBand(), -1);
    EXPECT_FALSE(markerShown());

    // The curve was put out once: a second Leave calls nothing, so a marker the
    // curve's handle shows now stays.
    ASSERT_TRUE(QMetaObject::invokeMethod(page->masterEq, "mouseOnHandle", Q_ARG(int, 3)));
    ASSERT_TRUE(markerShown());
    enter(page->textMidGain, false);
    EXPECT_TRUE(markerShown());
    EXPECT_EQ(markerAt(), QPoint(387, 381));
}

TEST_F(MultiCommonMasterFXEQTest, AnOpenPopUpKeepsItsBandUntilItCloses) {
    page->highFreq->popupAction(true);
    settle();
    EXPECT_EQ(page->spotlightPoint, 4);
    EXPECT_EQ(markerAt(), QPoint(453, 381));
    // With a pop-up open, entering a control of another band must not move the light. The page
    // only remembers where the pointer went.
    enter(page->lowQ, true);
    EXPECT_EQ(page->spotlightPoint, 4);
    EXPECT_EQ(page->masterEq->spotlightBand(), 4);
    EXPECT_EQ(markerAt(), QPoint(453, 381));

    page->highFreq->popupAction(false);
    settle();
    // On closing, the light goes to band 0, the band of the control entered in the meantime, and
    // is not simply put out.
    EXPECT_EQ(page->spotlightPoint, 0);
    EXPECT_EQ(page->masterEq->spotlightBand(), 0);
    EXPECT_EQ(markerAt(), QPoint(189, 381));
    // Once no pop-up is open, leaving a control puts the light out again.
    enter(page->lowQ, false);
    EXPECT_FALSE(markerShown());
}

TEST_F(MultiCommonMasterFXEQTest, EveryBandControlIsRegisteredWithItsBand) {
    // The outer index is the band number that targetPoints must hold for each of the six controls
    // in that row.
    const std::array<std::array<QWidget*, 6>, 5> bands = {{
        {page->lowFreq, page->textLowFreq, page->lowGain, page->textLowGain, page->lowQ, page->textLowQ},
        {page->lowMidFreq, page->textLowMidFreq, page->lowMidGain, page->textLowMidGain, page->lowMidQ,
         page->textLowMidQ},
        {page->midFreq, page->textMidFreq, page->midGain, page->textMidGain, page->midQ, page->textMidQ},
        {page->highMidFreq, page->textHighMidFreq, page->highMidGain, page->textHighMidGain, page->highMidQ,
         page->textHighMidQ},
        {page->highFreq, page->textHighFreq, page->highGain, page->textHighGain, page->highQ, page->textHighQ},
    }};
    // Five bands of six controls make 30. The exact count also shows that nothing else is
    // registered.
    EXPECT_EQ(page->targetPoints.size(), 30);
    for (int band = 0; band < 5; ++band)
        for (QWidget* control : bands[std::size_t(band)]) {
            SCOPED_TRACE(control->objectName().toStdString());
            // The fallback -9 is no band number. Without it a control that is not registered would
            // read as 0 and pass for band 0.
            EXPECT_EQ(page->targetPoints.value(control, -9), band);
        }
}

TEST_F(MultiCommonMasterFXEQTest, TheSwitchAndTheShapeButtonsLightNothing) {
    // These controls have no band of their own to light: the switch belongs to the whole effect,
    // and the shape buttons are left out of the registration.
    for (QWidget* control : std::initializer_list<QWidget*>{page->masterOnOff, page->lowShape1, page->lowShape2,
                                                             page->highShape1, page->highShape2}) {
        SCOPED_TRACE(control->objectName().toStdString());
        enter(control, true);
        EXPECT_EQ(page->spotlightPoint, -1);
        EXPECT_EQ(page->masterEq->spotlightBand(), -1);
        EXPECT_FALSE(markerShown());
        enter(control, false);
    }
    EXPECT_FALSE(page->targetPoints.contains(page->masterOnOff));
}

TEST_F(MultiCommonMasterFXEQTest, TheEndBandsShowTheirQOnlyAsPeaks) {
    // From the page: band 1 a peak, then the shelf button.
    page->lowShape1->click();
    settle();
    ASSERT_TRUE(page->lowShape1->isChecked());
    EXPECT_FALSE(page->lowQ->isHidden());
    page->lowShape2->click();
    settle();
    // The other button was clicked, but both are bound to the same parameter, so the 0 it wrote
    // can be read through lowShape1.
    EXPECT_EQ(shared().editor->read(page->lowShape1->block, page->lowShape1->parameter, page->lowShape1->channel), 0);
    EXPECT_TRUE(page->lowQ->isHidden());
    EXPECT_TRUE(page->textLowQ->isHidden());

    // From the model: band 5 a peak, then a shelf, and band 1 back to a peak.
    writeBound(page->highShape1, 1);
    EXPECT_FALSE(page->highQ->isHidden());
    // No button is clicked here: the Q controls have to follow the parameter itself, whoever
    // changes it.
    writeBound(page->highShape1, 0);
    EXPECT_TRUE(page->highQ->isHidden());
    EXPECT_TRUE(page->textHighQ->isHidden());
    writeBound(page->lowShape1, 1);
    EXPECT_FALSE(page->lowQ->isHidden());
    EXPECT_FALSE(page->textLowQ->isHidden());
    // The middle bands always have theirs.
    EXPECT_FALSE(page->midQ->isHidden());
    EXPECT_FALSE(page->textLowMidQ->isHidden());
}

// A shelf has no Q: the page shows neither the knob nor its caption, which
// would stand over empty space; a peak shows both, readable.
TEST_F(MultiCommonMasterFXEQTest, NoQCaptionStandsOverAShelf) {
    CaptionPage table;
    QString error;
    ASSERT_TRUE(caption_state::readTable(QStringLiteral("MultiCommonMasterFXEQ"), table, error)) << error.toStdString();
    QHash<QString, QRect> boxes; // where the Q captions stand while they show
    for (const CaptionSeen& caption : captionSeen(table, 0))
        boxes.insert(caption.text, caption.box);
    // A caption missing from the table would give an empty rectangle below, and the contrast would
    // then be measured on nothing.
    ASSERT_TRUE(boxes.contains(QStringLiteral("Low Q")) && boxes.contains(QStringLiteral("High Q")));
    // All four combinations are tried, because each end band must show or hide its caption without
    // regard to the other.
    for (const bool lowPeak : {true, false}) {
        for (const bool highPeak : {true, false}) {
            SCOPED_TRACE(std::string(lowPeak ? "low peak" : "low shelf") + (highPeak ? ", high peak" : ", high shelf"));
            writeBound(page->lowShape1, lowPeak ? 1 : 0);
            writeBound(page->highShape1, highPeak ? 1 : 0);
            EXPECT_EQ(caption_state::report(*page, "MultiCommonMasterFXEQ"), "");
            // The picture is taken after both shapes are written, so it shows the captions for
            // this combination.
            const QImage drawn = page->grab().toImage();
            // One comparison checks both ways: for a peak the contrast must reach 4.5, and for a
            // shelf it must stay below, which means that no readable text is left in that box.
            EXPECT_EQ(tollan_test::textContrast(drawn, boxes.value(QStringLiteral("Low Q"))) >= 4.5, lowPeak);
            EXPECT_EQ(tollan_test::textContrast(drawn, boxes.value(QStringLiteral("High Q"))) >= 4.5, highPeak);
        }
    }
}

TEST_F(MultiCommonMasterFXEQTest, MarkersOutsideTheFiveBandsAreHidden) {
    // Band 5 is one past the last, -1 means none, and 100 is far outside. Each must hide the
    // marker and must not be used as an index into the five records.
    for (int band : {5, -1, 100}) {
        // A marker is shown first, so that hiding it is a change that can be seen.
        page->showStateHandle(4);
        ASSERT_TRUE(markerShown());
        page->showStateHandle(band);
        EXPECT_FALSE(markerShown()) << band;
    }
    // The curve's handle shows a marker without lighting the band.
    ASSERT_TRUE(QMetaObject::invokeMethod(page->masterEq, "mouseOnHandle", Q_ARG(int, 1)));
    EXPECT_TRUE(markerShown());
    EXPECT_EQ(markerAt(), QPoint(255, 381));
    EXPECT_EQ(page->spotlightPoint, -1);
}

TEST_F(MultiCommonMasterFXEQTest, TheEffectSwitchAndTheCurveAreBoundToTheMaster) {
    EXPECT_EQ(page->masterOnOff->namedAddress(), QStringLiteral("00kMultiMasterEffectParam8/kOnOff"));
    writeBound(page->masterOnOff, 0);
    EXPECT_FALSE(page->masterOnOff->isChecked());
    writeBound(page->masterOnOff, 1);
    EXPECT_TRUE(page->masterOnOff->isChecked());
    // The gain number and the curve follow the same parameter.
    const int minimum = page->textMidGain->minimum();
    // The value is taken from the control's own minimum, so the test does not depend on how the
    // gain is numbered.
    writeBound(page->textMidGain, minimum + 3);
    EXPECT_EQ(page->textMidGain->value(), minimum + 3);
    EXPECT_EQ(page->midGain->value(), minimum + 3);
    // The middle gain is not among the parameters TearDown resets, so this test puts it back
    // itself.
    writeBound(page->textMidGain, shared().editor->core->MAPI_getIndParamDefault(
                                      page->textMidGain->block, page->textMidGain->parameter,
                                      page->textMidGain->channel, false, nullptr));
    EXPECT_FALSE(page->masterFXBackground->palette().brush(QPalette::Active, page->masterFXBackground->backgroundRole())
                     .texture()
                     .isNull());
}

TEST_F(MultiCommonMasterFXEQTest, TheMasterDetailPanelFillsItsFrameAndIsBoundWithThePage) {
    EffectParamMaster* panel = page->masterEffectPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), page->masterFXBackground);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 503, 194));
    // Exactly one detail panel may lie in the frame; a second one would cover the first.
    EXPECT_EQ(page->masterFXBackground->findChildren<EffectParamSuperClass*>().size(), 1);
    // The frame's picture shows through beside the knobs; the knobs stand on
    // the light knob picture their inks are chosen for.
    EXPECT_TRUE(panel->backgroundPixmap().isNull());
    EXPECT_FALSE(panel->effectParamBackground->backgroundPixmap().isNull());

    // The page hands its memory on: the master block's type and knobs are bound.
    EXPECT_EQ(panel->memAPI(), static_cast<IMemAPI*>(shared().editor->core));
    EXPECT_EQ(panel->effectType->namedAddress(), QStringLiteral("00kMultiMasterEffectParam16/kTypeIndex"));
    EXPECT_TRUE(panel->effectType->connected);
    // The first and the last of the sixteen knobs stand for all of them: knob n is dials()[n - 1]
    // and is bound to parameter n.
    for (int n : {1, 16}) {
        SCOPED_TRACE(n);
        CPopupDial_tollan* dial = panel->dials()[std::size_t(n - 1)];
        EXPECT_EQ(dial->namedAddress(), QStringLiteral("00kMultiMasterEffectParam16/kParameter%1").arg(n));
        EXPECT_TRUE(dial->connected);
        EXPECT_EQ(dial->block, panel->effectType->block);
    }
    // The count is asserted first because at() throws when the key is missing. Key 2 is the type
    // number that the tests below use for the compressor.
    ASSERT_EQ(panel->addOnEditors().count(2), 1u);
    EXPECT_EQ(panel->addOnEditors().at(2).command, 3);
}

TEST_F(MultiCommonMasterFXEQTest, AValueFromTheModelReachesTheMasterKnobsAndATurnedKnobTheModel) {
    EffectParamMaster* panel = page->masterEffectPanel;
    page->resize(515, 540);
    // The panel has to be on view, since a type change on a hidden panel waits until it shows
    // again.
    page->show();
    // The compressor: an add-on type, shown as knobs here without client services.
    writeBound(panel->effectType, 2);
    // The panel brings its titles and knobs up to date by a timer, and an id of 0 means that no
    // refresh is pending. Reading them earlier could still give those of the previous type.
    ASSERT_TRUE(eventsUntil([&] { return panel->refreshTimerId() == 0; }));
    CPopupDial_tollan* dial = panel->dials()[0];
    CTextSlider_tollan* text = panel->texts()[0];
    ASSERT_FALSE(panel->titles()[0]->text().isEmpty());
    ASSERT_TRUE(dial->isVisibleTo(panel));
    EXPECT_TRUE(panel->isVisible());

    const int value = dial->minimum() + 5;
    // First direction: a value written to the model must reach both the knob and its number.
    writeBound(dial, value);
    EXPECT_EQ(dial->value(), value);
    EXPECT_EQ(text->value(), value);

    // Other direction: the knob is set directly, and the new value must arrive in the model and,
    // through it, in the number beside the knob.
    dial->setValue(value + 2);
    settle();
    EXPECT_EQ(shared().editor->read(dial->block, dial->parameter, dial->channel), value + 2);
    EXPECT_EQ(text->value(), value + 2);
    page->hide();
}

TEST_F(MultiCommonMasterFXEQTest, TheSwitchStaysOverThePanelAndThePanelFollowsThePagesShowing) {
    EffectParamMaster* panel = page->masterEffectPanel;
    page->resize(515, 540);
    page->show();
    settle();
    ASSERT_TRUE(panel->isVisible());
    // The switch lies over the panel's title row and takes the clicks there.
    const QPoint onSwitch = page->masterOnOff->geometry().center();
    // childAt returns the topmost child at a point, so this fails if the panel is ever raised
    // above the switch.
    EXPECT_EQ(page->childAt(onSwitch), page->masterOnOff);
    // The switch is set to off first, so that the click has to turn it on and write a 1.
    writeBound(page->masterOnOff, 0);
    page->masterOnOff->click();
    settle();
    EXPECT_EQ(shared().editor->read(page->masterOnOff->block, page->masterOnOff->parameter,
                                    page->masterOnOff->channel),
              1);
    EXPECT_TRUE(page->masterOnOff->isChecked());
    // Switching the effect off leaves its settings on view.
    page->masterOnOff->click();
    settle();
    EXPECT_FALSE(page->masterOnOff->isChecked());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(page->masterOnOff->isVisible());

    // Hidden with the page: a type change waits until the page shows again.
    const auto titlesAt = [&](int type) {
        writeBound(panel->effectType, type);
        EXPECT_TRUE(eventsUntil([&] { return panel->refreshTimerId() == 0; }));
        QStringList titles;
        for (CExpress* title : panel->titles())
            titles << title->text();
        return titles;
    };
    const QStringList thru = titlesAt(0);
    const QStringList compressor = titlesAt(2);
    // The two sets of titles have to differ, or the checks after the page is hidden would prove
    // nothing.
    ASSERT_NE(thru, compressor);
    page->hide();
    EXPECT_FALSE(panel->isVisible());
    writeBound(panel->effectType, 0);
    // While the panel is hidden the new type starts no timer, and the compressor's title stays
    // until the page is shown.
    EXPECT_EQ(panel->refreshTimerId(), 0);
    EXPECT_EQ(panel->titles()[0]->text(), compressor[0]);
    page->show();
    // Showing the page makes up for the change that was put off, so the titles are now those of
    // type 0.
    settle();
    EXPECT_TRUE(panel->isVisible());
    QStringList shown;
    for (CExpress* title : panel->titles())
        shown << title->text();
    EXPECT_EQ(shown, thru);
    page->hide();
}

TEST(MultiCommonMasterFXEQMarkers, TheTableIsMadeOnFirstUseWithFiveOpaqueBands) {
    // There is no fixture here, so the test starts the shared environment itself. The records hold
    // pixmaps, which Qt can create only once an application object exists.
    startShared();
    const auto& table = MultiCommonMasterFXEQ::eqHandleTable();
    // The same address twice means that there is one table, not a new copy for each call.
    EXPECT_EQ(&table, &MultiCommonMasterFXEQ::eqHandleTable());
    // The markers are 66 apart, like the dial columns of the form, and stand 10 to the right of
    // each column's left edge: 179 + 10 = 189.
    const QPoint at[5] = {{189, 381}, {255, 381}, {321, 381}, {387, 381}, {453, 381}};
    const QColor colour[5] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {204, 0, 255}};
    for (int band = 0; band < 5; ++band) {
        SCOPED_TRACE(band);
        const EqHandleInfo& record = table[std::size_t(band)];
        EXPECT_EQ(record.band, band);
        EXPECT_EQ(record.position, at[band]);
        EXPECT_EQ(record.size, QSize(5, 5));
        EXPECT_EQ(record.color, colour[band]);
        // Pixel (2, 2) is the centre of the 5 x 5 picture, so it must carry the full colour of the
        // band.
        EXPECT_EQ(record.pixmap.toImage().pixelColor(2, 2), colour[band]);
    }
}

TEST(MultiCommonMasterFXEQMarkers, ACopiedRecordCarriesAllFiveFieldsAndMovingKeepsTheSize) {
    startShared();
    // A record made without arguments must be recognisable as empty: no size, a transparent
    // colour, no picture and band -1, which is not a valid index.
    const EqHandleInfo none;
    EXPECT_EQ(none.position, QPoint(0, 0));
    EXPECT_EQ(none.size, QSize(0, 0));
    EXPECT_EQ(none.color.alpha(), 0);
    EXPECT_TRUE(none.pixmap.isNull());
    EXPECT_EQ(none.band, -1);

    const EqHandleInfo record(QPoint(387, 381), QSize(5, 5), QColor(0, 255, 255), 3);
    const EqHandleInfo copy(record);
    EXPECT_EQ(copy.position, record.position);
    EXPECT_EQ(copy.size, record.size);
    EXPECT_EQ(copy.color, record.color);
    // Equal cache keys mean that the copy shares the picture's data and does not paint a new one.
    EXPECT_EQ(copy.pixmap.cacheKey(), record.pixmap.cacheKey());
    EXPECT_EQ(copy.band, 3);

    QWidget host;
    CExpress marker(&host);
    marker.setGeometry(0, 0, 5, 5);
    copy.moveWidget(&marker);
    EXPECT_EQ(marker.geometry(), QRect(387, 381, 5, 5));
    // With the marker at 5 x 5, a call that also set the size would go unnoticed. A size of 8 x 3
    // shows that only the position is taken from the record.
    marker.setGeometry(1, 1, 8, 3);
    copy.moveWidget(&marker);
    EXPECT_EQ(marker.geometry(), QRect(387, 381, 8, 3));
}
