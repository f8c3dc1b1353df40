// The audio input part's effect page on the shared editor core: its output
// form, the sends that follow the output, the chorus and reverb selection, the
// audio input addresses of the sends, and the insertion controls it removes
// without leaving anything that points at them.
#include "EffectPageTestSupport.h"

#include "addons/maineditor/effectmulti/ADvNetEffect.h"
#include "addons/maineditor/effectmulti/EffectParamVariants.h"
#include "addons/maineditor/partcommon/EffectOutput.h"
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "framework/utilities/Utilities.h"
#include "widgets/PopupDial.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace effectmulti_test;

namespace {

class ADvNetEffectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    void SetUp() override {
        setMode(1);
        page = std::make_unique<ADvNetEffect>(shared().window.get());
        page->setMemAPI(shared().editor->core);
        page->setPart(0);
        settle();
    }
    void TearDown() override {
        writeBound(page->outputForm->outputSelect, 0);
        page.reset();
        Access::setLastCompareKind(*shared().window, 2);
        setMode(1);
    }

    QList<QWidget*> outputControls() const {
        return {page->outputForm->dialDryLevel, page->outputForm->textDryLevel, page->dialChorusSend,
                page->textChorusSend,           page->dialReverbSend,           page->textReverbSend};
    }

    std::unique_ptr<ADvNetEffect> page;
};

} // namespace

TEST_F(ADvNetEffectTest, StartsOnTheChorusWithTheOutputFormAndTheAudioInputDiagram) {
    ADvNetEffect fresh(shared().window.get());
    EXPECT_EQ(fresh.currentEffect, EffectSuperClass::Chorus);
    EXPECT_EQ(fresh.connection->displayMode(), 5);
    EXPECT_EQ(fresh.selectChorus->currentImage(), 1);
    EXPECT_EQ(fresh.selectReverb->currentImage(), 0);
    ASSERT_EQ(fresh.stackElementOut->count(), 1);
    EXPECT_EQ(fresh.stackElementOut->widget(0), fresh.outputForm);
    ASSERT_EQ(fresh.stackEffectParam->count(), 2);
    EXPECT_EQ(fresh.stackEffectParam->widget(0), fresh.chorusDetail);
    EXPECT_EQ(fresh.stackEffectParam->widget(1), fresh.reverbDetail);
    EXPECT_EQ(fresh.stackEffectParam->currentIndex(), 0);
}

TEST_F(ADvNetEffectTest, TheSendsCarryTheAudioInputAddresses) {
    const QString chorus = QStringLiteral("FEkMultiAudioInputPartParam8/kChorusSend");
    const QString reverb = QStringLiteral("FEkMultiAudioInputPartParam8/kReverbSend");
    EXPECT_EQ(page->dialChorusSend->namedAddress(), chorus);
    EXPECT_EQ(page->textChorusSend->namedAddress(), chorus);
    EXPECT_EQ(page->dialReverbSend->namedAddress(), reverb);
    EXPECT_EQ(page->textReverbSend->namedAddress(), reverb);
    // Bound to the audio input part: a value written there reaches the dial.
    writeBound(page->dialChorusSend, 33);
    EXPECT_TRUE(eventsUntil([&] { return page->dialChorusSend->value() == 33; }))
        << page->dialChorusSend->value();
    EXPECT_EQ(page->outputForm->outputSelect->channel, page->dialChorusSend->channel);
}

TEST_F(ADvNetEffectTest, OnlyTheMainOutputShowsDryLevelAndSends) {
    struct Case {
        int output;
        bool shown;
    };
    for (const Case& c : {Case{0, true}, Case{3, false}, Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.output);
        writeBound(page->outputForm->outputSelect, c.output);
        ASSERT_EQ(page->outputForm->outputSelect->value(), c.output);
        for (QWidget* widget : outputControls())
            EXPECT_EQ(widget->isHidden(), !c.shown) << widget->objectName().toStdString();
    }
}

TEST_F(ADvNetEffectTest, OnlyChorusAndReverbChangeWhatIsShown) {
    page->effectSelect(EffectSuperClass::Reverb);
    EXPECT_EQ(page->selectChorus->currentImage(), 0);
    EXPECT_EQ(page->selectReverb->currentImage(), 1);
    EXPECT_EQ(page->stackEffectParam->currentWidget(), page->reverbDetail);
    EXPECT_FALSE(page->stackEffectParam->isHidden());
    for (EffectSuperClass::EffectSelect select :
         {EffectSuperClass::InsertionA, EffectSuperClass::InsertionB}) {
        SCOPED_TRACE(int(select));
        page->effectSelect(select);
        EXPECT_EQ(page->currentEffect, select);
        EXPECT_EQ(page->selectChorus->currentImage(), 0);
        EXPECT_EQ(page->selectReverb->currentImage(), 1);
        EXPECT_EQ(page->stackEffectParam->currentWidget(), page->reverbDetail);
        EXPECT_FALSE(page->stackEffectParam->isHidden());
    }
    page->effectSelect(EffectSuperClass::Chorus);
    EXPECT_EQ(page->selectChorus->currentImage(), 1);
    EXPECT_EQ(page->selectReverb->currentImage(), 0);
    EXPECT_EQ(page->stackEffectParam->currentWidget(), page->chorusDetail);
}

TEST_F(ADvNetEffectTest, NoInsertionControlIsLeftAndNoPathReachesOne) {
    // Cleared members, for the widgets deleted and for those that went with them.
    EXPECT_EQ(page->drumEffectBackground, nullptr);
    EXPECT_EQ(page->dialInsChorusSend, nullptr);
    EXPECT_EQ(page->textInsChorusSend, nullptr);
    EXPECT_EQ(page->dialInsReverbSend, nullptr);
    EXPECT_EQ(page->textInsReverbSend, nullptr);
    EXPECT_EQ(page->insertionEffectSwCurrent, nullptr);
    EXPECT_EQ(page->insertionEffectSwBackground, nullptr);
    EXPECT_EQ(page->insertionEffectSwFrame, nullptr);
    COnOffButton_tollan* const switches[16] = {
        page->insertionEffectSw1,  page->insertionEffectSw2,  page->insertionEffectSw3,
        page->insertionEffectSw4,  page->insertionEffectSw5,  page->insertionEffectSw6,
        page->insertionEffectSw7,  page->insertionEffectSw8,  page->insertionEffectSw9,
        page->insertionEffectSw10, page->insertionEffectSw11, page->insertionEffectSw12,
        page->insertionEffectSw13, page->insertionEffectSw14, page->insertionEffectSw15,
        page->insertionEffectSw16};
    for (COnOffButton_tollan* insertionSwitch : switches)
        EXPECT_EQ(insertionSwitch, nullptr);
    // The cover, the selection and the visibility and mode paths, in both modes
    // (the sanitizer catches any touch of a deleted widget).
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        setMode(mode);
        EXPECT_EQ(page->voiceMode(), mode == 0);
        Access::setLastCompareKind(*shared().window, 0);
        page->showCover(true);
        page->effectSelect(EffectSuperClass::Reverb);
        page->effectSelect(EffectSuperClass::Chorus);
        page->setPart(0);
        page->showCover(false);
        for (const char* name : {"drumEffectBackground", "insertionEffectSwBackground",
                                 "insertionEffectSwFrame", "insertionEffectSwCurrent", "insertionEffectSw1",
                                 "insertionEffectSw16", "dialInsChorusSend", "textInsReverbSend"})
            EXPECT_EQ(page->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    }
}

TEST_F(ADvNetEffectTest, TheModeChoosesTheBackground) {
    // The picture itself, decoded once for the whole editor rather than again for the page.
    const auto same = [](const QPixmap& shown, const char* path) {
        return shown.toImage().convertToFormat(QImage::Format_ARGB32) ==
                   QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32) &&
               shown.cacheKey() == NS_Utilities_tollan::sharedPicture(QString::fromLatin1(path)).cacheKey();
    };
    setMode(0);
    EXPECT_TRUE(same(page->backgroundPixmap(), ":/img/editor/nbqe_bak_voi_ad.png"));
    setMode(1);
    EXPECT_TRUE(same(page->backgroundPixmap(), ":/img/editor/nbqe_bak_ad.png"));
}

// In both modes and for every output, the page's picture carries the captions
// of the sends, returns, pans and selectors it shows, readable, and none of
// what it hides.
TEST_F(ADvNetEffectTest, EveryModeAndOutputShowsTheCaptionsOfWhatIsShown) {
    for (int mode : {0, 1}) {
        setMode(mode);
        for (int output : {0, 3}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(output));
            writeBound(page->outputForm->outputSelect, output);
            EXPECT_EQ(caption_state::report(*page, "EffectSuperClass"), "");
            EXPECT_EQ(caption_state::reportUnreadable(*page, "EffectSuperClass"), "");
            EXPECT_EQ(caption_state::report(*page->outputForm, "EffectOutput"), "");
            EXPECT_EQ(caption_state::reportUnreadable(*page->outputForm, "EffectOutput"), "");
        }
    }
}

TEST_F(ADvNetEffectTest, AsTheAudioInputTreeMakesItTheRememberedReverbComesBack) {
    // Made and bound as the tree does, shown under the cover, then given the
    // selection the tree kept; the tree reads the chorus back when it is left.
    ADvNetEffect made(shared().window.get());
    made.setMemAPI(shared().editor->core);
    made.setPart(0);
    Access::setLastCompareKind(*shared().window, 0);
    made.showCover(true);
    made.effectSelect(EffectSuperClass::Reverb);
    EXPECT_EQ(made.stackEffectParam->currentWidget(), made.reverbDetail);
    const QObjectList children = made.children();
    EXPECT_GT(children.indexOf(made.selectChorus), children.indexOf(made.coverLabel()));
    EXPECT_FALSE(made.coverLabel()->isHidden());
    made.effectSelectChorus();
    EXPECT_EQ(made.currentEffect, EffectSuperClass::Chorus);
    made.showCover(false);
}
