// The part effect page on the shared editor core and window: what it shows and
// hides by mode, voice type, part output, the current key's output and
// routing and the part's insertion switch, with the pictures whose captions go
// with it, the effect selection with its fallback to the chorus, the stacks,
// the key name and the diagram it feeds.
#include "PartCommonGeneralTestSupport.h"
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/effectmulti/EffectConnection.h"
#include "addons/maineditor/effectmulti/EffectElementOut.h"
#include "addons/maineditor/effectmulti/EffectParamVariants.h"
#include "addons/maineditor/effectmulti/EffectPartInsertion.h"
#include "addons/maineditor/partcommon/PartCommonEffect.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/WidgetConstants.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

using namespace partcommon_test;

namespace {

// Each test gets a page of its own on part kPart in multi mode, over an editor core and window
// that the tests share. Page state thus starts fresh, while what a test writes to the model
// outlives it and has to be put back.
class PartCommonEffectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override {
        // The mode comes before the page, so that the page is made in multi mode.
        page_test::setMode(1);
        page = makeEffectPage(kPart, false);
    }
    void TearDown() override {
        // The model keeps what a test wrote: the page's part goes back to its start.
        if (page->partInsertionNotifier) writeBound(page->partInsertionNotifier, 1);
        // The notifiers are null on a page that was given no memory, hence the tests before each
        // write. Zero is the start value that the next test's page on the same part expects for
        // these three.
        if (page->partOutputNotifier) writeBound(page->partOutputNotifier, 0);
        if (page->currentKeyOutNotifier) writeBound(page->currentKeyOutNotifier, 0);
        if (page->currentKeyOutputNotifier) writeBound(page->currentKeyOutputNotifier, 0);
        // The page goes before the mode is set, so the mode change finds no page of this test left
        // to react.
        page.reset();
        page_test::setMode(1);
    }

    static maineditor_test::EditorCore& editor() { return *shared().editor; }

    // Makes a page in the order the part tree uses: memory first, then part, then voice type.
    // Settling at the end lets pending notifications arrive before a test looks at the page.
    static std::unique_ptr<PartCommonEffect> makeEffectPage(int part, bool drum) {
        auto made = std::make_unique<PartCommonEffect>(shared().window.get());
        made->setMemAPI(shared().editor->core);
        made->setPart(part);
        made->setVoiceTypeFlag(drum);
        settle();
        return made;
    }
    // Calls a slot by its name through the meta-object, so the slot must be known to Qt and take a
    // single int. The direct connection runs it before this returns. A failed assertion leaves
    // only this helper, and the calling test goes on.
    static void invoke(QObject* object, const char* slot, int value) {
        ASSERT_TRUE(QMetaObject::invokeMethod(object, slot, Qt::DirectConnection, Q_ARG(int, value))) << slot;
    }

    // The part index, which is also the channel under which the model keeps the part's values.
    static constexpr int kPart = 3;
    // The part's voice type: 0 normal, 1 drum.
    static constexpr short kVoiceTypeBlock = 58;
    static constexpr short kVoiceTypeParam = 2;
    std::unique_ptr<PartCommonEffect> page;
};

// The part's own chorus and reverb sends, each a dial with its text. The visibility rule shows or
// hides the four together, so the tests ask about them as one group.
QList<QWidget*> partSends(PartCommonEffect& page) {
    return {page.dialChorusSend, page.textChorusSend, page.dialReverbSend, page.textReverbSend};
}
// The sends of the insertion, which show only for a drum voice whose current key is routed away
// from 0.
QList<QWidget*> insertionSends(PartCommonEffect& page) {
    return {page.dialInsChorusSend, page.textInsChorusSend, page.dialInsReverbSend, page.textInsReverbSend};
}
// The current drum key's sends. They live in the drum row, not directly on the page.
QList<QWidget*> keySends(PartCommonEffect& page) {
    EffectElementOutDrum& row = *page.drumKeyOut;
    return {row.dialChorusSend, row.textChorusSend, row.dialReverbSend, row.textReverbSend};
}
// 1 all shown, 0 all hidden, -1 mixed.
int shown(const QList<QWidget*>& widgets) {
    // isHidden tells whether the widget itself was hidden, whatever its parents do. That is needed
    // here because most tests never show the page, where isVisible would be false throughout.
    int visible = 0;
    for (QWidget* widget : widgets)
        visible += widget->isHidden() ? 0 : 1;
    // With four widgets, 4 visible give 1, none gives 0 and 3 give -1, which fails a check for
    // either state. An empty list counts as shown, since 0 equals its size.
    return visible == widgets.size() ? 1 : visible == 0 ? 0 : -1;
}

} // namespace

// Looks at a page straight from its constructor, with no memory, part or voice type given, so
// these are the defaults that the later setters start from.
TEST_F(PartCommonEffectTest, StartsOnInsertionAWithTheNormalRowsAndItsStacks) {
    PartCommonEffect fresh(shared().window.get());
    EXPECT_EQ(fresh.currentEffect, EffectSuperClass::InsertionA);
    EXPECT_EQ(fresh.insertionBlockShown, 0);
    EXPECT_EQ(fresh.connection->displayMode(), 1);
    EXPECT_EQ(fresh.insertionArea->selectInsertionEffectA->currentImage(), 1);
    EXPECT_EQ(fresh.insertionArea->selectInsertionEffectB->currentImage(), 0);
    EXPECT_EQ(fresh.selectChorus->currentImage(), 0);
    EXPECT_EQ(fresh.selectReverb->currentImage(), 0);
    EXPECT_TRUE(fresh.drumEffectBackground->isHidden());
    EXPECT_EQ(shown(insertionSends(fresh)), 0);
    // Without memory there is no notifier yet, which is why TearDown tests the pointers.
    EXPECT_EQ(fresh.partInsertionNotifier, nullptr);
    // The stacks: rows 0 normal, 1 drum; details 0 insertion, 1 chorus, 2 reverb.
    ASSERT_EQ(fresh.stackElementOut->count(), 2);
    EXPECT_EQ(fresh.stackElementOut->widget(0), fresh.normalElementOut);
    EXPECT_EQ(fresh.stackElementOut->widget(1), fresh.drumKeyOut);
    ASSERT_EQ(fresh.stackEffectParam->count(), 3);
    EXPECT_EQ(fresh.stackEffectParam->widget(0), fresh.insertionDetail);
    EXPECT_EQ(fresh.stackEffectParam->widget(1), fresh.chorusDetail);
    EXPECT_EQ(fresh.stackEffectParam->widget(2), fresh.reverbDetail);
    // The insertion block sits on the page, its select bars adopted by it.
    EXPECT_EQ(fresh.insertionArea->parentWidget(), &fresh);
    // The bars are children of the page, so their positions are page coordinates: A's (83, 45) is
    // the block's (82, 43) moved by 1 and 2. Moving the block in the layout means moving the bars
    // too.
    EXPECT_EQ(fresh.insertionArea->pos(), QPoint(82, 43));
    EXPECT_EQ(fresh.insertionArea->selectInsertionEffectA->parentWidget(), &fresh);
    EXPECT_EQ(fresh.insertionArea->selectInsertionEffectA->pos(), QPoint(83, 45));
    EXPECT_EQ(fresh.insertionArea->selectInsertionEffectB->pos(), QPoint(83, 152));
    EXPECT_TRUE(fresh.adoptedWidgets().contains(fresh.insertionArea->selectInsertionEffectB));
}

// Writes each combination of inputs to the model and compares the page with the rule worked out
// again here. A change to the page's visibility rule has to be made in both places.
TEST_F(PartCommonEffectTest, VisibilityFollowsModeVoiceOutputsRoutingAndTheInsertionSwitch) {
    // Every combination of the rule's inputs, mode outermost. The part plays a
    // drum voice in the model, so that its keys have an output to set; the
    // page is told either voice type.
    const int voiceType = editor().read(kVoiceTypeBlock, kVoiceTypeParam, kPart);
    ASSERT_EQ(editor().write(kVoiceTypeBlock, kVoiceTypeParam, kPart, 1), S_OK);
    settle();
    int cases = 0;
    for (const bool voice : {false, true}) {
        page_test::setMode(voice ? 0 : 1);
        ASSERT_EQ(page->voiceMode(), voice);
        for (const bool drum : {false, true}) {
            page->setVoiceTypeFlag(drum);
            // In multi mode 0 is the main output and 25 the one that counts as the drum output; 7
            // stands for an output that is neither. In voice mode the rule looks at the voice type
            // instead, so the three must give the same picture.
            for (const int partOutput : {0, 25, 7}) {
                writeBound(page->partOutputNotifier, partOutput);
                for (const int keyOutput : {0, 4}) {
                    writeBound(page->currentKeyOutputNotifier, keyOutput);
                    // Makes sure the model accepted the key output, since otherwise the round
                    // would repeat another combination under a wrong label.
                    ASSERT_EQ(page->currentKeyOutputNotifier->getValue(), keyOutput);
                    for (const int routing : {0, 1, 2}) {
                        writeBound(page->currentKeyOutNotifier, routing);
                        for (const bool insertion : {true, false}) {
                            writeBound(page->partInsertionNotifier, insertion ? 1 : 0);
                            // Selected anew in each round, and after the writes: a round without
                            // the insertion area leaves the chorus selected, and the next round
                            // with the area must start from B again.
                            page->effectSelect(EffectSuperClass::InsertionB);
                            // Under the rule's own names.
                            const int P = page->partOutputNotifier->getValue();
                            // Multi mode with output 25, key output 4, routing 0 and the insertion
                            // on gives mainOut false and drumOut true. The part sends show, but
                            // the key sends stay hidden, because on the drum output they also need
                            // key output 0. With output 7 both groups are hidden.
                            const bool mainOut = voice ? !drum : P == 0;
                            const bool drumOut = voice ? drum : P == 25;
                            // Voice mode has no part insertion switch to obey: its frame is hidden
                            // and the insertion area stays whatever the switch says.
                            const bool area = voice || insertion;
                            SCOPED_TRACE(testing::Message()
                                         << "voice " << voice << " drum " << drum << " output " << partOutput
                                         << " key output " << keyOutput << " routing " << routing
                                         << " insertion " << insertion);
                            ASSERT_EQ(page->currentKeyRouting, routing);
                            EXPECT_EQ(page->insertionEffectSwFrame->isHidden(), voice);
                            EXPECT_EQ(page->insertionArea->isHidden(), !area);
                            EXPECT_EQ(page->insertionArea->selectInsertionEffectA->isHidden(), !area);
                            EXPECT_EQ(page->insertionArea->selectInsertionEffectB->isHidden(), !area);
                            EXPECT_EQ(shown(partSends(*page)), (mainOut || drumOut) ? 1 : 0);
                            // Neither the outputs nor the insertion switch matter here, only the
                            // voice type and the routing. With a drum voice and routing 1 these
                            // sends show even while the insertion is off.
                            EXPECT_EQ(shown(insertionSends(*page)), (drum && routing != 0) ? 1 : 0);
                            // A key routed into the insertion normally has no sends of its own.
                            // With the insertion switched off they come back, as for routing 0,
                            // provided the output condition holds as well.
                            EXPECT_EQ(shown(keySends(*page)), ((routing == 0 || !insertion) &&
                                                               (mainOut || (drumOut && keyOutput == 0)))
                                                                  ? 1
                                                                  : 0);
                            // The diagram takes the switch as it is, in voice mode too, although
                            // the area is then shown regardless.
                            EXPECT_EQ(page->connection->insertionOn(), insertion);
                            // A B selection without its bar is the chorus's.
                            EXPECT_EQ(page->currentEffect,
                                      area ? EffectSuperClass::InsertionB : EffectSuperClass::Chorus);
                            EXPECT_EQ(page->stackEffectParam->currentWidget(),
                                      area ? static_cast<QWidget*>(page->insertionDetail)
                                           : page->chorusDetail);
                            EXPECT_EQ(page->selectChorus->currentImage(), area ? 0 : 1);
                            // The pictures shown carry the captions of what shows, over the drum panel too.
                            EXPECT_EQ(caption_state::report(*page, "EffectSuperClass"), "");
                            ++cases;
                        }
                    }
                }
            }
        }
    }
    // 144 rounds. The count catches a value dropped from one of the lists above.
    EXPECT_EQ(cases, 2 * 2 * 3 * 2 * 3 * 2);
    // Written while the model's part still plays a drum voice, because only then do its keys have
    // an output to set. In TearDown, with the old voice type back, it would be too late.
    writeBound(page->currentKeyOutputNotifier, 0);
    // The part's voice type goes back in the mode it was set in: voice mode
    // leaves the parts' types as they are.
    page_test::setMode(1);
    ASSERT_EQ(editor().write(kVoiceTypeBlock, kVoiceTypeParam, kPart, voiceType), S_OK);
    EXPECT_EQ(editor().read(kVoiceTypeBlock, kVoiceTypeParam, kPart), voiceType);
    settle();
}

// The flag acts at once, so nothing is settled between setting and checking. True comes first
// because the page was made with false, which makes both calls real changes. Stack index 1 goes
// with display mode 2, and 0 with 1.
TEST_F(PartCommonEffectTest, TheVoiceTypeChoosesRowsDiagramAndDrumBackground) {
    page->setVoiceTypeFlag(true);
    EXPECT_EQ(page->stackElementOut->currentIndex(), 1);
    EXPECT_EQ(page->connection->displayMode(), 2);
    EXPECT_FALSE(page->drumEffectBackground->isHidden());
    page->setVoiceTypeFlag(false);
    EXPECT_EQ(page->stackElementOut->currentIndex(), 0);
    EXPECT_EQ(page->connection->displayMode(), 1);
    EXPECT_TRUE(page->drumEffectBackground->isHidden());
}

TEST_F(PartCommonEffectTest, TheModeChoosesTheBackgroundsAndTheDetailLayouts) {
    // The picture itself, decoded once for the whole editor rather than again for the page.
    const auto same = [](const QPixmap& shown, const char* path) {
        // Both sides are converted to one format, so that the pixels are compared and not the way
        // each was loaded. The cache key then shows that the page holds the shared picture itself
        // and not an equal copy.
        return shown.toImage().convertToFormat(QImage::Format_ARGB32) ==
                   QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32) &&
               shown.cacheKey() == NS_Utilities_tollan::sharedPicture(QString::fromLatin1(path)).cacheKey();
    };
    // The page is already alive when the mode changes, so it has to exchange its pictures itself.
    // Going back to multi mode checks the other direction.
    page_test::setMode(0);
    EXPECT_TRUE(same(page->backgroundPixmap(), ":/img/editor/nbqe_bak_voi_efc.png"));
    EXPECT_TRUE(
        same(page->drumEffectBackground->backgroundPixmap(), ":/img/editor/nbqe_bak_sys_efct_voi.png"));
    page_test::setMode(1);
    EXPECT_TRUE(same(page->backgroundPixmap(), ":/img/editor/nbqe_bak_par_com_efc.png"));
    EXPECT_TRUE(
        same(page->drumEffectBackground->backgroundPixmap(), ":/img/editor/nbqe_bak_sys_efct_mul.png"));
}

TEST_F(PartCommonEffectTest, SelectingFollowsTheBarsAndSkipsWhatIsCurrentOrHidden) {
    struct Case {
        EffectSuperClass::EffectSelect select;
        int lit; // bar A, B, chorus, reverb
        int stack;
        // Which insertion the detail page holds: 0 for A, 1 for B. Chorus and reverb leave it
        // alone.
        int block;
    };
    // The order matters. The page starts on insertion A, so another effect must come first. The
    // reverb row still expects block 0 from the start, and the chorus row expects 1 because B was
    // shown just before. A comes last, as the checks after the loop need it to be current.
    const Case cases[] = {{EffectSuperClass::Reverb, 3, 2, 0},
                          {EffectSuperClass::InsertionB, 1, 0, 1},
                          {EffectSuperClass::Chorus, 2, 1, 1},
                          {EffectSuperClass::InsertionA, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.select));
        page->effectSelect(c.select);
        EXPECT_EQ(page->currentEffect, c.select);
        const COnOffButton_tollan* bars[4] = {page->insertionArea->selectInsertionEffectA,
                                              page->insertionArea->selectInsertionEffectB, page->selectChorus,
                                              page->selectReverb};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bars[i]->currentImage(), i == c.lit ? 1 : 0) << i;
        EXPECT_EQ(page->stackEffectParam->currentIndex(), c.stack);
        EXPECT_EQ(page->insertionBlockShown, c.block);
        EXPECT_EQ(page->insertionDetail->block, c.block);
        EXPECT_EQ(page->insertionDetail->part, kPart);
        // The stack is back once the selection's lock has gone.
        EXPECT_FALSE(page->stackEffectParam->isHidden());
    }
    // The current selection again changes nothing, not even a bar someone lit.
    page->selectReverb->setCurrentImage(1);
    page->effectSelect(EffectSuperClass::InsertionA);
    EXPECT_EQ(page->selectReverb->currentImage(), 1);
    // Put out by hand, since the page did not light it and skipped the selection that would have
    // cleared it.
    page->selectReverb->setCurrentImage(0);
    // Insertion A while its bar is hidden: the chorus.
    writeBound(page->partInsertionNotifier, 0);
    ASSERT_TRUE(page->insertionArea->selectInsertionEffectA->isHidden());
    // Going by way of the reverb makes sure the chorus is not already current, so the last
    // selection has to move there by the fallback.
    page->effectSelect(EffectSuperClass::Reverb);
    page->effectSelect(EffectSuperClass::InsertionA);
    EXPECT_EQ(page->currentEffect, EffectSuperClass::Chorus);
    EXPECT_EQ(page->stackEffectParam->currentWidget(), page->chorusDetail);
}

TEST_F(PartCommonEffectTest, TheSelectBarsAndFocusInAnInsertionSelectIt) {
    page->effectSelect(EffectSuperClass::Chorus);
    // Focus into B's preset selector, which takes focus by click.
    page->show();
    // Qt gives keyboard focus only to widgets of an active, shown window, so both steps come
    // before setFocus. The selection is then awaited, because activation and focus may need the
    // event loop.
    QApplication::setActiveWindow(page.get());
    page->insertionArea->insertionEffectBPreset->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(eventsUntil([&] { return page->currentEffect == EffectSuperClass::InsertionB; }))
        << page->currentEffect;
    EXPECT_EQ(page->insertionArea->selectInsertionEffectB->currentImage(), 1);
    EXPECT_EQ(page->insertionDetail->block, 1);
    // A press on A's bar, now a child of the page.
    QWidget* barA = page->insertionArea->selectInsertionEffectA;
    // The bar takes the press at its new place on the page, and the selection is checked without
    // settling because it happens within the click.
    clickAt(barA, QPoint(20, 6));
    EXPECT_EQ(page->currentEffect, EffectSuperClass::InsertionA);
    page->hide();
}

// The bars are the page's children and not the block's, so Qt does not hide them along with it.
// The page must pass each hide and show on to them, or they would stay behind on the empty area.
TEST_F(PartCommonEffectTest, HidingTheBlockTakesItsAdoptedBarsAlong) {
    writeBound(page->partInsertionNotifier, 0);
    EXPECT_TRUE(page->insertionArea->isHidden());
    EXPECT_TRUE(page->insertionArea->selectInsertionEffectA->isHidden());
    EXPECT_TRUE(page->insertionArea->selectInsertionEffectB->isHidden());
    writeBound(page->partInsertionNotifier, 1);
    EXPECT_FALSE(page->insertionArea->isHidden());
    EXPECT_FALSE(page->insertionArea->selectInsertionEffectA->isHidden());
    EXPECT_FALSE(page->insertionArea->selectInsertionEffectB->isHidden());
}

TEST_F(PartCommonEffectTest, AKeyNameReachesTheDiagramWithoutBlanks) {
    VornIMemAPI_tollan* core = editor().core;
    // The first key whose name the model writes with a blank.
    int key = -1;
    QString name;
    // Stops at the first hit. If none is found, key stays -1 and the assertion below ends the test
    // before the slot can get it.
    for (int candidate = 0; candidate <= 72 && key < 0; ++candidate) {
        QString text;
        core->MAPI_getDisplayStringForValue(0, 0, &text, nullptr, candidate, 0, 216, 10);
        if (text.contains(QLatin1Char(' '))) {
            key = candidate;
            name = text;
        }
    }
    ASSERT_GE(key, 0) << "no key name with a blank";
    invoke(page.get(), "drumKeyChanged", key);
    EXPECT_EQ(page->currentDrumKey, key);
    QString expected = name;
    // The model keeps its spelling with the blank; only the diagram's copy loses it.
    expected.remove(QLatin1Char(' '));
    EXPECT_EQ(page->connection->drumKeyName(), expected);
    EXPECT_FALSE(expected.contains(QLatin1Char(' ')));
    // The key's row and notifiers follow the key.
    EXPECT_EQ(page->drumKeyOut->btnElementOutA->channel, page->currentKeyOutNotifier->channel);
    EXPECT_EQ(page->drumKeyOut->btnElementOutA->block, page->currentKeyOutNotifier->block);
    // Back to key 0, so that TearDown's writes through the current key's notifiers land on that
    // key.
    invoke(page.get(), "drumKeyChanged", 0);
}

TEST_F(PartCommonEffectTest, TheStoredConnectionIsNotRepaintedAgain) {
    page->resize(515, 540);
    page->show();
    // The first paints of the newly shown page have to be over before the counter is installed, or
    // they would be counted as well.
    settle();
    struct PaintCounter : QObject {
        int paints = 0;
        // Only counts. Returning false lets the block go on to paint itself.
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    page->insertionArea->installEventFilter(&counter);
    invoke(page.get(), "setEffectConnection", 3);
    EXPECT_EQ(page->connectionType, 3);
    // Checked without running the event loop, so the slot has to paint the block before it
    // returns. How often it does so is left open; at least once is enough.
    EXPECT_GE(counter.paints, 1);
    const int after = counter.paints;
    invoke(page.get(), "setEffectConnection", 3);
    EXPECT_EQ(counter.paints, after);
    page->insertionArea->removeEventFilter(&counter);
    page->hide();
}

TEST_F(PartCommonEffectTest, AnUnchangedKeyRoutingFeedsTheDiagramWithoutAVisibilityPass) {
    page->setVoiceTypeFlag(true);
    invoke(page.get(), "elementOutCurrentChanged", 1);
    ASSERT_EQ(page->currentKeyRouting, 1);
    ASSERT_FALSE(page->dialInsChorusSend->isHidden());
    // A pass would show the send again; the diagram is told in any case.
    page->dialInsChorusSend->hide();
    // The diagram is set to a wrong value first, so that a 1 below can only come from the repeated
    // call.
    page->connection->setDrumKeyOut(0);
    invoke(page.get(), "elementOutCurrentChanged", 1);
    EXPECT_EQ(page->connection->drumKeyOut(), 1);
    EXPECT_TRUE(page->dialInsChorusSend->isHidden());
    // A change runs the pass.
    invoke(page.get(), "elementOutCurrentChanged", 0);
    // The dial is hidden here for two reasons, by hand and by routing 0, so this step alone does
    // not prove a pass. The change to 2 does, since only a pass shows the dial again.
    EXPECT_EQ(page->connection->drumKeyOut(), 0);
    EXPECT_TRUE(page->dialInsChorusSend->isHidden());
    invoke(page.get(), "elementOutCurrentChanged", 2);
    EXPECT_FALSE(page->dialInsChorusSend->isHidden());
}

TEST_F(PartCommonEffectTest, ElementSwitchesLightRowsAndDiagram) {
    for (int element = 0; element < 8; ++element) {
        SCOPED_TRACE(element);
        CSimpleNotifier_tollan* notifier = page->elementSwitchNotifiers[std::size_t(element)];
        ASSERT_EQ(notifier->channel, kPart);
        // On, off and on again: whatever the model held at first, at least one write is a real
        // change in each direction, and the element is left on for the presses below.
        writeBound(notifier, 1);
        EXPECT_TRUE(page->normalElementOut->switchState[std::size_t(element)]);
        EXPECT_TRUE(page->connection->elementSwitch(element));
        writeBound(notifier, 0);
        EXPECT_FALSE(page->normalElementOut->switchState[std::size_t(element)]);
        EXPECT_FALSE(page->connection->elementSwitch(element));
        writeBound(notifier, 1);
    }
    // A press on the third switch turns element index 2 off, and the row dims.
    const CSimpleNotifier_tollan* third = page->elementSwitchNotifiers[2];
    // The rows are 18 lines apart, so y is 3 + 36 + 4 = 43, inside the third row. The neighbours
    // checked below show that the press hit no other row.
    clickAt(page->normalElementOut->btnsElementSw, QPoint(7, 3 + 18 * 2 + 4));
    settle();
    EXPECT_EQ(editor().read(third->block, third->parameter, third->channel), 0);
    EXPECT_FALSE(page->normalElementOut->switchState[2]);
    EXPECT_TRUE(page->normalElementOut->switchState[1]);
    EXPECT_TRUE(page->normalElementOut->switchState[3]);
    writeBound(third, 1);
    // The current key's switch lights the drum row and the diagram's key.
    writeBound(page->currentKeySwitchNotifier, 0);
    EXPECT_FALSE(page->drumKeyOut->switchState);
    EXPECT_FALSE(page->connection->drumKeySwitch());
    writeBound(page->currentKeySwitchNotifier, 1);
    EXPECT_TRUE(page->drumKeyOut->switchState);
    EXPECT_TRUE(page->connection->drumKeySwitch());
}

TEST_F(PartCommonEffectTest, APressOutsideAButtonsDrawAreaSelectsNothing) {
    CRadioButton_tollan* b = page->normalElementOut->btnElementOut3B;
    CSimpleNotifier_tollan* routing = page->elementOutNotifiers[2];
    writeBound(routing, 0);
    ASSERT_EQ(b->channel, kPart);
    ASSERT_EQ(b->radioDrawWidgetRect(), QRect(0, 3, 11, 7));
    // The button hit-tests a press where the widget library's position
    // correction puts it: lines 0-2 and 10-12 of the 13 lie outside the
    // 7-line draw area, and so does the top line the user sees.
    const int correction = NS_Widgets_tollan::kPositionCorrection.y();
    for (const int line : {0, 1, 2, 10, 11, 12}) {
        SCOPED_TRACE(line);
        clickAt(b, QPoint(5, line - correction));
        settle();
        EXPECT_EQ(editor().read(routing->block, routing->parameter, routing->channel), 0);
        EXPECT_FALSE(b->isChecked());
    }
    clickAt(b, QPoint(5, 0));
    settle();
    EXPECT_FALSE(b->isChecked());
    clickAt(b, QPoint(5, 6 - correction));
    settle();
    EXPECT_EQ(editor().read(routing->block, routing->parameter, routing->channel), 2);
    // Only B shows itself selected; the arrows still follow the switch alone.
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(page->normalElementOut->btnElementOut3A->isChecked());
    EXPECT_FALSE(page->normalElementOut->btnElementOut3Thru->isChecked());
    EXPECT_EQ(page->connection->elementOut(2), 2);
    writeBound(routing, 0);
    EXPECT_TRUE(page->normalElementOut->btnElementOut3Thru->isChecked());
}

TEST_F(PartCommonEffectTest, TypingADrumKeyIsNotUndoneButARoutingPressIs) {
    VornIMemAPI_tollan* core = editor().core;
    CTextSlider_tollan* key = page->drumKeyOut->textDrumKey;
    ASSERT_TRUE(key->memAPI != nullptr);
    const int before = editor().read(key->block, key->parameter, key->channel);
    // Always differs from the stored key, so that typing it is a real change: 5 becomes 6, and
    // anything else becomes 5.
    const int wanted = before == 5 ? 6 : 5;
    QString text;
    // Takes the key's name from the model, so the typed text is one it can turn back into the same
    // number.
    core->MAPI_getDisplayStringForValue(0, 0, &text, nullptr, wanted, 0, 216, 10);
    ASSERT_FALSE(text.isEmpty());
    // Emptied first, so that an undo below could only find something the typing recorded.
    ASSERT_EQ(core->MAPI_flushUndoBuffers(), S_OK);
    QMouseEvent open(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(key->mapToGlobal(QPoint(5, 5))),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the double click before it returns, so the edit box it opens can be
    // looked up at once.
    QCoreApplication::sendEvent(key, &open);
    auto* box = key->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    box->setText(text);
    key->acceptEditing();
    settle();
    ASSERT_EQ(editor().read(key->block, key->parameter, key->channel), wanted) << text.toStdString();
    EXPECT_EQ(page->currentDrumKey, wanted);
    // The undo has nothing to take back and does not return S_OK, and the key stays as typed.
    EXPECT_NE(core->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(editor().read(key->block, key->parameter, key->channel), wanted);

    // The drum row's routing is recorded.
    page->setVoiceTypeFlag(true);
    CRadioButton_tollan* a = page->drumKeyOut->btnElementOutA;
    // The start value is written before the buffers are flushed. The press is then the one step
    // left to undo, and undoing it must bring back this 0.
    writeBound(page->currentKeyOutNotifier, 0);
    ASSERT_EQ(core->MAPI_flushUndoBuffers(), S_OK);
    clickAt(a, QPoint(5, 6 - NS_Widgets_tollan::kPositionCorrection.y()));
    settle();
    ASSERT_EQ(editor().read(a->block, a->parameter, a->channel), 1);
    EXPECT_EQ(page->currentKeyRouting, 1);
    EXPECT_EQ(core->MAPI_performUndoRedo(true), S_OK);
    settle();
    EXPECT_EQ(editor().read(a->block, a->parameter, a->channel), 0);
    // Choosing a key is not undoable, so the old one is written back by hand for the tests that
    // follow.
    ASSERT_EQ(editor().write(key->block, key->parameter, key->channel, before), S_OK);
    settle();
}
