// The part effect page end to end, in multi mode on part index 2: chosen in the
// tree frame and shown through the window's edit, its send dial writes the
// model and, online, sends; a routing button writes its element and turns the
// diagram's arrow; a part change binds everything anew and moves wire 9; a
// drum voice brings the drum diagram and row. The audio input level shows its
// own effect page.
#include "PartCommonGeneralTestSupport.h"

#include "addons/maineditor/effectmulti/ADvNetEffect.h"
#include "addons/maineditor/effectmulti/EffectConnection.h"
#include "addons/maineditor/effectmulti/EffectElementOut.h"
#include "addons/maineditor/effectmulti/EffectParamVariants.h"
#include "addons/maineditor/effectmulti/EffectPartInsertion.h"
#include "addons/maineditor/partcommon/PartCommonEffect.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/WidgetConstants.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <string>
#include <vector>

using namespace partcommon_test;

namespace {

using Bytes = std::vector<UINT8>;
constexpr short kEffectEndToEndVoiceTypeBlock = 58;
constexpr short kEffectEndToEndVoiceTypeParam = 2;

class PartCommonEffectEndToEndTest : public PageEndToEndTest {
protected:
    void SetUp() override {
        Window& window = *shared().window;
        page_test::setMode(1);
        // Online first: going online brings the window back to the first part.
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
        settle();
        Access::editScreen(window) = true;
        tree = Access::treeAndInfo(window);
        tree->setPart(2);
        ASSERT_TRUE(tree->choosePage(QStringLiteral("Effect")));
        page = qobject_cast<PartCommonEffect*>(Access::currentPage(window).data());
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->parentWidget(), Access::editArea(window));
        ASSERT_FALSE(page->voiceMode());
        ASSERT_EQ(page->part(), 2);
        editor().editorPort.clear();
    }
    void leavePage() override { tree->setPart(0); }

    TreeAndInfo* tree = nullptr;
    PartCommonEffect* page = nullptr;
};

} // namespace

TEST_F(PartCommonEffectEndToEndTest, TurningTheChorusSendWritesSendsAndRedrawsTheDiagram) {
    CPopupDial_tollan* dial = page->dialChorusSend;
    ASSERT_FALSE(dial->isHidden());
    dial->setValue(40);
    settle();
    EXPECT_EQ(editor().read(47, 16, 2), 40);
    EXPECT_EQ(dial->block, 47);
    EXPECT_EQ(dial->parameter, 16);
    EXPECT_EQ(dial->channel, 2);
    const Bytes expected = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x02, 0x14, 0x28, 0xF7};
    EXPECT_TRUE(eventsUntil([&] { return sentToInstrument(editor(), expected); })) << sentMessages(editor());
    EXPECT_EQ(page->connection->sendChorus(), 40);
    dial->setValue(0);
    settle();
}

TEST_F(PartCommonEffectEndToEndTest, ARowButtonWritesItsElementAndTurnsTheDiagramsArrow) {
    CRadioButton_tollan* b = page->normalElementOut->btnElementOut3B;
    ASSERT_EQ(b->channel, 2);
    clickAt(b, QPoint(5, 6 - NS_Widgets_tollan::kPositionCorrection.y()));
    settle();
    EXPECT_EQ(editor().read(b->block, b->parameter, b->channel), 2);
    // The element index 2 of the part: the same leaf as the third routing notifier's.
    const CSimpleNotifier_tollan* third = page->elementOutNotifiers[2];
    EXPECT_EQ(third->block, b->block);
    EXPECT_EQ(third->channel, 2);
    EXPECT_EQ(page->connection->elementOut(2), 2);
    EXPECT_NE(page->connection->elementOut(1), 2);
    writeBound(b, 0);
    EXPECT_EQ(page->connection->elementOut(2), 0);
}

TEST_F(PartCommonEffectEndToEndTest, APartChangeRebindsEverythingAndMovesWireNine) {
    writeBound(page->partInsertionNotifier, 1);
    ASSERT_TRUE(page->connection->insertionOn());

    tree->setPart(5);
    ASSERT_EQ(page->part(), 5);
    const TMemProxy_tollan* bound[] = {page->normalElementOut->btnElementOut1A,
                                       page->normalElementOut->btnElementOut8Thru,
                                       page->drumKeyOut->btnElementOutB,
                                       page->insertionArea->insertionEffectAType,
                                       page->insertionArea->insertionEffectConnectType,
                                       page->insertionEffectSwCurrent,
                                       page->dialChorusSend,
                                       page->textReverbSend,
                                       page->elementOutNotifiers[0],
                                       page->elementSwitchNotifiers[7],
                                       page->currentKeyOutNotifier,
                                       page->currentKeySwitchNotifier,
                                       page->partInsertionNotifier,
                                       page->partOutputNotifier,
                                       page->currentKeyOutputNotifier};
    for (const TMemProxy_tollan* proxy : bound)
        EXPECT_EQ(proxy->channel, 5) << proxy->namedAddress().toStdString();
    EXPECT_EQ(page->insertionDetail->part, 5);
    // The chorus itself belongs to no part.
    EXPECT_EQ(page->dialChorusReturn->channel, 0);
    // The fixed part switches stay on their parts.
    EXPECT_EQ(page->insertionEffectSw16->channel, 15);

    // Wire 9 on the first part, dark on any other. The model's connect types
    // end at 2: the diagram is given connection 3 as the selector would.
    writeBound(page->partInsertionNotifier, 1);
    page->connection->setEffectConnection(3);
    tree->setPart(0);
    EXPECT_EQ(page->connection->wire9PartNumber(), 0);
    const QImage lit(QStringLiteral(":/img/editor/nbqe_efc_lcd_wire_9.png"));
    const QImage dark(QStringLiteral(":/img/editor/nbqe_efc_lcd_wire_9_off.png"));
    ASSERT_NE(lit.convertToFormat(QImage::Format_ARGB32), dark.convertToFormat(QImage::Format_ARGB32));
    const auto wireShows = [&](const QImage& wire) {
        const QImage picture =
            page->connection->backgroundPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage source = wire.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                if (qAlpha(source.pixel(x, y)) == 255 && picture.pixel(108 + x, 13 + y) != source.pixel(x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE(wireShows(lit));
    tree->setPart(5);
    EXPECT_TRUE(wireShows(dark));
    // The selector drives the diagram.
    writeBound(page->insertionArea->insertionEffectConnectType, 2);
    EXPECT_EQ(page->connection->effectConnection(), 2);
    writeBound(page->insertionArea->insertionEffectConnectType, 1);
    EXPECT_EQ(page->connection->effectConnection(), 1);
}

TEST_F(PartCommonEffectEndToEndTest, ADrumVoiceSwitchesTheDiagramAndTheRows) {
    const int type = editor().read(kEffectEndToEndVoiceTypeBlock, kEffectEndToEndVoiceTypeParam, 2);
    ASSERT_EQ(editor().write(kEffectEndToEndVoiceTypeBlock, kEffectEndToEndVoiceTypeParam, 2, 1), S_OK);
    settle();
    // The tree tells the page the voice type each time it shows it.
    ASSERT_TRUE(tree->choosePage(QStringLiteral("Effect")));
    EXPECT_TRUE(page->voiceTypeFlag());
    EXPECT_EQ(page->connection->displayMode(), 2);
    EXPECT_EQ(page->stackElementOut->currentWidget(), page->drumKeyOut);
    EXPECT_FALSE(page->drumEffectBackground->isHidden());
    ASSERT_EQ(editor().write(kEffectEndToEndVoiceTypeBlock, kEffectEndToEndVoiceTypeParam, 2, type), S_OK);
    settle();
    ASSERT_TRUE(tree->choosePage(QStringLiteral("Effect")));
    EXPECT_EQ(page->connection->displayMode(), 1);
    EXPECT_EQ(page->stackElementOut->currentWidget(), page->normalElementOut);
}

TEST_F(PartCommonEffectEndToEndTest, TheAudioInputLevelShowsItsOwnEffectPage) {
    Window& window = *shared().window;
    // The audio-input tree shows its one page as the level is shown.
    tree->setADvNET(1);
    EXPECT_TRUE(tree->pageNames().isEmpty());
    auto* audio = qobject_cast<ADvNetEffect*>(Access::currentPage(window).data());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->part(), 0);
    EXPECT_EQ(audio->memAPI(), shared().editor->core);
    EXPECT_EQ(audio->parentWidget(), Access::editArea(window));
    // The same page each time; the part level's page is another one.
    tree->setPart(2);
    tree->setADvNET(1);
    EXPECT_EQ(Access::currentPage(window).data(), audio);
    tree->setPart(2);
    ASSERT_TRUE(tree->choosePage(QStringLiteral("Effect")));
    EXPECT_EQ(Access::currentPage(window).data(), page);
}

TEST_F(PartCommonEffectEndToEndTest, AsTheTreeMakesItTheRememberedSelectionComesBackAboveTheCover) {
    // The part tree's way: made, given memory, part and voice type, shown under
    // the compare cover, then given the selection it remembered.
    Window& window = *shared().window;
    auto made = std::make_unique<PartCommonEffect>(&window);
    made->setMemAPI(editor().core);
    made->setPart(4);
    made->setVoiceTypeFlag(false);
    Access::setLastCompareKind(window, 0);
    made->showCover(true);
    window.edit(made.get());
    const EffectSuperClass::EffectSelect remembered = EffectSuperClass::Reverb;
    made->effectSelect(remembered);
    EXPECT_EQ(made->stackEffectParam->currentWidget(), made->reverbDetail);
    EXPECT_EQ(made->selectReverb->currentImage(), 1);
    // The four select bars stay above the cover.
    const QObjectList children = made->children();
    const int cover = int(children.indexOf(made->coverLabel()));
    for (QWidget* bar :
         {static_cast<QWidget*>(made->insertionArea->selectInsertionEffectA),
          static_cast<QWidget*>(made->insertionArea->selectInsertionEffectB),
          static_cast<QWidget*>(made->selectChorus), static_cast<QWidget*>(made->selectReverb)})
        EXPECT_GT(children.indexOf(bar), cover) << bar->objectName().toStdString();
    // A press on B's bar under the cover; leaving, the tree reads B back.
    clickAt(made->insertionArea->selectInsertionEffectB, QPoint(20, 6));
    EXPECT_EQ(made->currentEffect, EffectSuperClass::InsertionB);
    made->showCover(false);
    window.edit(nullptr);
    Access::setLastCompareKind(window, 2);
}
