// The effect page base on the shared editor core, through a page that records
// its selections: focus and clicks choose the chorus or the reverb, the type
// lists come from the window, the select bars keep working under the compare
// cover, adopted widgets keep their place and a new part re-selects and
// re-lights wire 9.
#include "EffectPageTestSupport.h"

#include "widgets/LabelDisplay.h"
#include "widgets/PopupDial.h"
#include "widgets/VPopup.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

using namespace effectmulti_test;

namespace {

// Drives the effect page base on a window and editor core that the whole suite shares, with a
// fresh page in each test. Input comes in as clicks, focus, key events or direct slot calls, and
// the recording page lists the effects that were selected as a result. Checks then read that list,
// the current effect, the bars' images, the stacking order or the diagram's pixels. Since the core
// and window outlive a test, changes made to them have to be put back.
class EffectSuperClassTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not once per test.
    static void SetUpTestSuite() { startShared(); }
    // The cover test sets the compare kind to 0 on the shared window. Resetting it here also works
    // when a failed ASSERT leaves that test early.
    void TearDown() override { Access::setLastCompareKind(*shared().window, 2); }
};

// Whether an Up key sent to the dial turned it.
bool effectPageDialTakesKeys(CPopupDial_tollan* dial)
{
    const int before = dial->value();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // Sent straight to the dial, so neither focus nor a shown window is needed, and a widget lying
    // above the dial cannot catch the key.
    QCoreApplication::sendEvent(dial, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(dial, &release);
    settle();
    const bool turned = dial->value() != before;
    // Turning a dial writes to the shared core, so the old value goes back before the next check.
    dial->setValue(before);
    settle();
    return turned;
}

} // namespace

TEST_F(EffectSuperClassTest, StartsWithNoSelectionAndTheDiagramInPlace)
{
    auto page = makeRecordingPage();
    EXPECT_EQ(page->currentEffect, EffectSuperClass::NoEffect);
    EXPECT_EQ(page->insertionBlockShown, 0);
    ASSERT_NE(page->connection, nullptr);
    EXPECT_EQ(page->connection->parentWidget(), page.get());
    EXPECT_EQ(page->connection->geometry(), QRect(7, 240, 502, 94));
    // The select bars are adopted first, chorus before reverb, so widgets a test adopts itself
    // start at index 2.
    const QList<QWidget*> adopted = page->adoptedWidgets();
    ASSERT_EQ(adopted.size(), 2);
    EXPECT_EQ(adopted[0], page->selectChorus);
    EXPECT_EQ(adopted[1], page->selectReverb);
    // On the page now, where they were on screen.
    EXPECT_EQ(page->selectChorus->parentWidget(), page.get());
    // The bar stood at (1, 28) in a frame at (224, 17), which is (225, 45) on the page. The reverb
    // bar goes from (1, 135) to (225, 152) in the same way.
    EXPECT_EQ(page->selectChorus->geometry(), QRect(225, 45, 284, 13));
    EXPECT_EQ(page->selectReverb->geometry(), QRect(225, 152, 284, 13));
    // Qt hides a widget when its parent changes, so adoption has to show it again. The page itself
    // is not shown here, hence isVisibleTo.
    EXPECT_TRUE(page->selectChorus->isVisibleTo(page.get()));
    EXPECT_TRUE(page->keepOnReplace());
}

TEST_F(EffectSuperClassTest, SelectBarsAndFocusChooseTheEffect)
{
    auto page = makeRecordingPage();
    page->selectReverb->click();
    ASSERT_EQ(page->selections, (QList<EffectSuperClass::EffectSelect>{EffectSuperClass::Reverb}));
    EXPECT_EQ(page->currentEffect, EffectSuperClass::Reverb);

    // Focus into the chorus return's frame, as a click on the dial gives it.
    page->show();
    // A widget reports hasFocus() only in the active window, so without this the wait below would
    // run out.
    QApplication::setActiveWindow(page.get());
    // The focus goes to a dial inside the frame, not to the frame or the bar. The selection
    // therefore has to travel from the frame through its select bar to the page.
    page->dialChorusReturn->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(eventsUntil([&] { return page->dialChorusReturn->hasFocus(); }));
    ASSERT_TRUE(eventsUntil([&] { return page->currentEffect == EffectSuperClass::Chorus; }));
    // Only the last entry is compared, so further selections on the way do not fail the test.
    EXPECT_EQ(page->selections.last(), EffectSuperClass::Chorus);
    EXPECT_EQ(page->selectChorus->currentImage(), 1);
    EXPECT_EQ(page->selectReverb->currentImage(), 0);

    page->dialReverbPan->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(eventsUntil([&] { return page->currentEffect == EffectSuperClass::Reverb; }));
    page->hide();
}

TEST_F(EffectSuperClassTest, SelectionSlotsPassTheirEffect)
{
    auto page = makeRecordingPage();
    page->effectSelectA();
    page->effectSelectB();
    page->effectSelectChorus();
    page->effectSelectReverb();
    EXPECT_EQ(page->selections,
              (QList<EffectSuperClass::EffectSelect>{EffectSuperClass::InsertionA, EffectSuperClass::InsertionB,
                                                     EffectSuperClass::Chorus, EffectSuperClass::Reverb}));
    // The slot is reachable by name, as the trees re-apply a remembered selection.
    using EffectSelect = EffectSuperClass::EffectSelect;
    // Q_ARG passes the type name as text and Qt matches it against the slot's signature, which is
    // why the alias gives the bare name EffectSelect.
    ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "effectSelect", Q_ARG(EffectSelect, EffectSuperClass::Chorus)));
    EXPECT_EQ(page->currentEffect, EffectSuperClass::Chorus);
}

TEST_F(EffectSuperClassTest, ClickingTheReverbCategoryOpensTheTypeList)
{
    auto page = makeRecordingPage();
    page->show();
    // The list must start closed, or the wait after the click would prove nothing.
    ASSERT_FALSE(page->reverbType->isOpen());
    clickMiddle(page->reverbCategory);
    EXPECT_TRUE(eventsUntil([&] { return page->reverbType->isOpen(); }));
    EXPECT_FALSE(page->chorusType->isOpen());
    page->reverbType->popupClose();
    page->hide();
}

TEST_F(EffectSuperClassTest, TypeListsComeFromTheWindowsEffectTypeNames)
{
    auto page = makeRecordingPage();
    for (CVPopup_tollan* types : {page->chorusType, page->reverbType}) {
        const QStringList labels = types->labels().split(QLatin1Char(';'));
        // One label for each value, both ends included: a range of 0 to 9 would need ten labels.
        EXPECT_EQ(labels.size(), types->maximum() - types->minimum() + 1) << types->objectName().toStdString();
        for (const QString& label : labels)
            EXPECT_TRUE(label.contains(QLatin1Char(':'))) << label.toStdString();
        // The category names are the window's short forms.
        for (const QString& label : labels) {
            // The colon is part of the test, so a long name is refused as a category but may still
            // begin a type name.
            EXPECT_FALSE(label.startsWith(QStringLiteral("Distortion:"))) << label.toStdString();
            EXPECT_FALSE(label.startsWith(QStringLiteral("Compressor:"))) << label.toStdString();
            EXPECT_FALSE(label.startsWith(QStringLiteral("Trem&Rotary:"))) << label.toStdString();
        }
    }
    // Category and type as the model names them, one label per type value.
    const QStringList chorus = page->chorusType->labels().split(QLatin1Char(';'));
    ASSERT_GE(chorus.size(), 2);
    EXPECT_EQ(chorus[0], QStringLiteral("---:No Effect"));
    EXPECT_EQ(chorus[1], QStringLiteral("Reverb:TVX Hall"));
    EXPECT_TRUE(chorus.contains(QStringLiteral("Flanger:QRT Flanger")));
    const QStringList reverb = page->reverbType->labels().split(QLatin1Char(';'));
    ASSERT_GE(reverb.size(), 2);
    EXPECT_EQ(reverb[0], QStringLiteral("---:No Effect"));
    // Equal lists would mean that one effect had been given the other's types.
    EXPECT_NE(reverb, chorus);
}

TEST_F(EffectSuperClassTest, UnderTheCoverOnlyTheSelectBarsTakeInput)
{
    auto page = makeRecordingPage();
    page->resize(515, 540);
    // The baseline: the dial turns without the cover, so its refusal further down can be put down
    // to the cover.
    ASSERT_TRUE(effectPageDialTakesKeys(page->dialChorusPan));

    Access::setLastCompareKind(*shared().window, 0);
    page->showCover(true);
    QLabel* cover = page->coverLabel();
    ASSERT_FALSE(cover->isHidden());
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 515, 540));
    EXPECT_EQ(cover->pixmap().toImage().pixelColor(10, 10).alpha(), 0); // no veil over the stored values
    // The bars lie above the cover, everything else below it.
    const QObjectList children = page->children();
    // Qt keeps child widgets in stacking order, later ones on top, so a higher index means nearer
    // to the user.
    EXPECT_GT(children.indexOf(page->selectChorus), children.indexOf(cover));
    EXPECT_GT(children.indexOf(page->selectReverb), children.indexOf(cover));
    EXPECT_LT(children.indexOf(page->upperRightBackground), children.indexOf(cover));

    // These keys bypass the cover's position, so lying on top is not enough: the page also has to
    // keep key events from the dials.
    EXPECT_FALSE(effectPageDialTakesKeys(page->dialChorusPan));
    EXPECT_FALSE(effectPageDialTakesKeys(page->dialReverbReturn));
    clickMiddle(page->selectReverb);
    EXPECT_EQ(page->currentEffect, EffectSuperClass::Reverb);
    clickMiddle(page->selectChorus);
    EXPECT_EQ(page->currentEffect, EffectSuperClass::Chorus);
    EXPECT_EQ(page->selectChorus->currentImage(), 1);

    page->showCover(false);
    EXPECT_TRUE(cover->isHidden());
    // Taking the cover away must give the dials their input back, not just hide the label.
    EXPECT_TRUE(effectPageDialTakesKeys(page->dialChorusPan));
}

TEST_F(EffectSuperClassTest, AdoptedWidgetKeepsItsPlaceOnScreenAndItsVisibility)
{
    auto page = makeRecordingPage();
    auto* outer = new QFrame(page.get());
    outer->setGeometry(10, 20, 200, 200);
    auto* inner = new QFrame(outer);
    inner->setGeometry(5, 6, 100, 100);
    auto* shown = new QWidget(inner);
    shown->setGeometry(3, 4, 20, 10);
    auto* hidden = new QWidget(inner);
    hidden->setGeometry(30, 40, 20, 10);
    hidden->hide();
    QWidget elsewhere;
    // A child of another top-level widget, for the case where the page is not an ancestor.
    auto* outside = new QWidget(&elsewhere);
    outside->move(7, 8);

    page->adoptWidget(shown);
    page->adoptWidget(hidden);
    page->adoptWidget(outside);
    // Already a direct child of the page, so it is recorded without being moved.
    page->adoptWidget(page->connection);

    EXPECT_EQ(shown->parentWidget(), page.get());
    // The offsets of the nested frames add up: 10 + 5 + 3 = 18 across and 20 + 6 + 4 = 30 down.
    // The hidden widget comes to (45, 66) the same way.
    EXPECT_EQ(shown->geometry(), QRect(18, 30, 20, 10));
    EXPECT_TRUE(shown->isVisibleTo(page.get()));
    EXPECT_EQ(hidden->parentWidget(), page.get());
    EXPECT_EQ(hidden->pos(), QPoint(45, 66));
    EXPECT_FALSE(hidden->isVisibleTo(page.get()));
    // Not inside the page: left where it is, recorded all the same.
    EXPECT_EQ(outside->parentWidget(), &elsewhere);
    EXPECT_EQ(outside->pos(), QPoint(7, 8));
    EXPECT_EQ(page->connection->pos(), QPoint(7, 240));
    const QList<QWidget*> adopted = page->adoptedWidgets();
    // The two select bars and the four adopted here, in the order of the calls.
    ASSERT_EQ(adopted.size(), 6);
    EXPECT_EQ(adopted[2], shown);
    EXPECT_EQ(adopted[4], outside);
    EXPECT_EQ(adopted[5], page->connection);

    // Raised above the cover with the select bars.
    page->showCover(true);
    const QObjectList children = page->children();
    EXPECT_GT(children.indexOf(shown), children.indexOf(page->coverLabel()));
    page->showCover(false);
    // The page still has this widget on record when it is deleted. Showing the cover again goes
    // through the adopted widgets once more and must cope with the one that is gone.
    delete outside;
    page->showCover(true);
    page->showCover(false);
}

TEST_F(EffectSuperClassTest, SetPartReselectsAndRelightsWireNine)
{
    auto page = makeRecordingPage();
    EffectConnection* diagram = page->connection;
    diagram->setDisplayMode(1);
    diagram->setInsertionEffectSw(true);
    diagram->setEffectConnection(3);
    page->effectSelectReverb();
    // Emptied so that the list below holds just what setPart causes.
    page->selections.clear();

    page->setPart(4);
    EXPECT_EQ(page->part(), 4);
    EXPECT_EQ(page->selections, (QList<EffectSuperClass::EffectSelect>{EffectSuperClass::Reverb}));
    EXPECT_EQ(diagram->wire9PartNumber(), 4);
    const QImage dark(QStringLiteral(":/img/editor/nbqe_efc_lcd_wire_9_off.png"));
    const QImage lit(QStringLiteral(":/img/editor/nbqe_efc_lcd_wire_9.png"));
    // The wire's image lies at (108, 13) in the diagram, so its pixel (47, 2) is found at (155,
    // 15). The same pixel is compared with the dark and the lit image.
    const QPoint probe(108 + 47, 13 + 2);
    EXPECT_EQ(diagram->backgroundPixmap().toImage().pixel(probe), dark.pixel(47, 2));

    page->setPart(0);
    EXPECT_EQ(diagram->wire9PartNumber(), 0);
    EXPECT_EQ(diagram->backgroundPixmap().toImage().pixel(probe), lit.pixel(47, 2));
    // One selection for each of the two setPart calls, even though the effect stayed the same.
    EXPECT_EQ(page->selections.size(), 2);
    // Update locks taken during the part changes must be released again; a count left above zero
    // would mean an unbalanced pair.
    EXPECT_EQ(page->updateLockCount(), 0);
}

TEST_F(EffectSuperClassTest, WidgetsAPageDeletesAreSkipped)
{
    // Built directly here because the widgets have to go before setMemAPI is called on the page.
    auto page = std::make_unique<RecordingEffectPage>(shared().window.get());
    RecordingEffectPage::deleteFormWidget(page->drumEffectBackground);
    RecordingEffectPage::deleteFormWidget(page->dialInsChorusSend);
    RecordingEffectPage::deleteFormWidget(page->textInsChorusSend);
    RecordingEffectPage::deleteFormWidget(page->dialInsReverbSend);
    RecordingEffectPage::deleteFormWidget(page->textInsReverbSend);
    // Deleting must also clear the form's pointer, since a null member is how the page can tell
    // that a widget is gone.
    EXPECT_EQ(page->drumEffectBackground, nullptr);
    EXPECT_EQ(page->dialInsChorusSend, nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("dialInsReverbSend")), nullptr);

    page->setMemAPI(shared().editor->core);
    // From here on the calls that touch the form's widgets run with five of them missing: part
    // change, cover and selection.
    page->setPart(3);
    page->showCover(true);
    page->effectSelectChorus();
    page->showCover(false);
    settle();
    EXPECT_EQ(page->currentEffect, EffectSuperClass::Chorus);
    // What stays is bound as before.
    EXPECT_EQ(page->dialChorusSend->channel, 3);
    // The type lists must still be filled, although widgets from the same frames were deleted.
    EXPECT_FALSE(page->chorusType->labels().isEmpty());
}
