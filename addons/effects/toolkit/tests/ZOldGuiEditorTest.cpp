// Panels with a ready-made background: how the background pair is built,
// repointed, swapped and resized, where the hover variant puts what is added,
// and which notifications reach the custom hook.
#include "addons/effects/toolkit/ZOldGuiEditor.h"

#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZDrawMixins.h"
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZView.h"
#include "addons/effects/toolkit/ZVuBuffer.h"
#include "addons/effects/toolkit/tests/PanelTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace panel_test;

namespace {

// Image sizes by number; the skin is 312 x 166 as on a real panel.
class OldEditorWrapper : public FakeEditorWrapper {
public:
    using FakeEditorWrapper::FakeEditorWrapper;
    // The three sizes differ, so a rectangle alone tells which bitmap it was taken from.
    ZBitmapImp* createBitmapImp(SINT32 id) override {
        switch (id) {
        case 500:
            return new toolkit_test::FakeBitmapImp(id, 312, 166);
        case 501:
            return new toolkit_test::FakeBitmapImp(id, 100, 50);
        default:
            return new toolkit_test::FakeBitmapImp(id, 60, 30);
        }
    }
};

// Puts the same recording hooks on either editor variant, so the plain and the hover panel can be
// tested with one class.
template <class Base> class OldEditorPanel : public Base {
public:
    explicit OldEditorPanel(ZEditorWrapper* wrapper) : Base(wrapper) {}
    // Closes here because the overrides below are still in force; once the base destructor runs,
    // virtual calls no longer reach this class.
    ~OldEditorPanel() override { this->close(); }

    void createContents() override {
        ++createCount;
        // Calling an empty std::function throws, so a panel without a build step is let through.
        if (build) build(*this);
    }
    void notifyCustom(SINT32 code, void* argument) override { custom.emplace_back(code, argument); }

    std::function<void(OldEditorPanel&)> build;
    int createCount = 0;
    std::vector<std::pair<SINT32, void*>> custom;
};

using OldPanel = OldEditorPanel<ZOldGuiEditor>;
using OldHoverPanel = OldEditorPanel<ZOldHoverGuiEditor>;

ZRect oldEditorRectOf(const ZPane* pane) {
    ZRect rect;
    pane->getRect(rect);
    return rect;
}

// A picture holds two back records, one for its normal and one for its disabled look, and the
// setters can change them separately.
ZBackRecord oldEditorBackOf(const ZBitmapPicture* picture, bool disabled) {
    ZBackRecord record;
    if (disabled)
        picture->getDisabledBackRecord(record);
    else
        picture->getBackRecord(record);
    return record;
}

// The order of the members matters: the wrapper is built from the log and the panel from the
// wrapper. Destruction runs the other way, so the panel closes while both still exist.
class ZOldGuiEditorTest : public ::testing::Test {
protected:
    Log log;
    OldEditorWrapper wrapper{log};
    OldPanel panel{&wrapper};
};

} // namespace

TEST_F(ZOldGuiEditorTest, TheBackgroundIsAViewOnTheMainViewWithThePictureAsFirstChild) {
    ProbeControl* knob = nullptr;
    panel.build = [&](OldPanel& p) {
        // The background has to be created before the knob is added, as the knob is placed in the
        // view that exists at that moment.
        p.createBackground(500);
        knob = new ProbeControl(&p, ZRect{20, 20, 40, 40}, 3, log);
        EXPECT_EQ(p.addParameterControlToBackground(knob), knob);
    };
    panel.open(ZPoint{0, 0});

    ZView* view = panel.getBackgroundView();
    ZBitmapPicture* picture = panel.getBackgroundPicture();
    ASSERT_NE(dynamic_cast<ZOffscreenView*>(view), nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(view->getParentView(), panel.getMainView());
    EXPECT_EQ(oldEditorRectOf(view), (ZRect{0, 0, 312, 166}));
    // The picture comes first and the knob after it, so later additions never end up beneath the
    // skin in the child order.
    ASSERT_EQ(view->getChildCount(), 2);
    EXPECT_EQ(view->childAt(0), picture);
    EXPECT_EQ(view->childAt(1), knob);
    EXPECT_EQ(oldEditorRectOf(picture), (ZRect{0, 0, 312, 166}));

    ZBitmap* skin = panel.getBitmap(500);
    const ZBackRecord back = oldEditorBackOf(picture, false);
    // With a single bitmap given, the disabled look shares it until it is set on its own.
    const ZBackRecord disabled = oldEditorBackOf(picture, true);
    EXPECT_EQ(back.kind, 1);
    EXPECT_EQ(back.bitmap, skin);
    EXPECT_EQ(back.source, (ZPoint{0, 0}));
    EXPECT_EQ(disabled.kind, 1);
    EXPECT_EQ(disabled.bitmap, skin);

    // The panel takes its size from the background.
    SINT32 width = 0;
    SINT32 height = 0;
    panel.getSize(width, height);
    EXPECT_EQ(width, 312);
    EXPECT_EQ(height, 166);
    EXPECT_EQ(panel.getAlternateView(), nullptr);
    EXPECT_EQ(panel.getAlternatePicture(), nullptr);
}

// The picture sits in the list of parameter controls, so its tag has to keep it apart: -2 matches
// no parameter index, and setParameter passes it by.
TEST_F(ZOldGuiEditorTest, TheBackgroundPictureNeverTakesTheMouseNorMatchesAParameter) {
    panel.build = [](OldPanel& p) { p.createBackground(500); };
    panel.open(ZPoint{0, 0});
    ZBitmapPicture* picture = panel.getBackgroundPicture();
    EXPECT_EQ(picture->getTag(), -2);
    EXPECT_FALSE(picture->isActive());
    EXPECT_TRUE(panel.parameterControls().contains(picture));

    Input input;
    // The point is well inside the 312 x 166 picture, so a null result comes from the picture
    // refusing the mouse, not from a miss.
    EXPECT_EQ(panel.findPane(input.event, ZPoint{100, 100}, kButtonLeft, 0, 0), nullptr);
    EXPECT_FALSE(panel.mouseDown(input.event, ZPoint{100, 100}, kButtonLeft, 0, 0));
    const float before = picture->getValue();
    // Runs over a range of indices, as a match with any one of them would change the picture's
    // value.
    for (SINT32 index = 0; index < 16; ++index)
        panel.setParameter(index, 0.75f);
    EXPECT_EQ(picture->getValue(), before);
}

// The setter builds the whole pair of view and picture when there is none, with the same result as
// createBackground: both looks use the bitmap and the main view gets one child.
TEST_F(ZOldGuiEditorTest, SetBackgroundBitmapBuildsABackgroundWhenThereIsNone) {
    panel.build = [](OldPanel& p) { p.setBackgroundBitmap(500); };
    panel.open(ZPoint{0, 0});
    ASSERT_NE(panel.getBackgroundView(), nullptr);
    EXPECT_EQ(oldEditorRectOf(panel.getBackgroundView()), (ZRect{0, 0, 312, 166}));
    EXPECT_EQ(oldEditorBackOf(panel.getBackgroundPicture(), false).bitmap, panel.getBitmap(500));
    EXPECT_EQ(oldEditorBackOf(panel.getBackgroundPicture(), true).bitmap, panel.getBitmap(500));
    EXPECT_EQ(panel.getMainView()->getChildCount(), 1);
}

TEST_F(ZOldGuiEditorTest, SetBackgroundBitmapOnABackgroundChangesOnlyThePicture) {
    panel.build = [](OldPanel& p) { p.createBackground(500); };
    panel.open(ZPoint{0, 0});
    ZView* view = panel.getBackgroundView();
    ZBitmapPicture* picture = panel.getBackgroundPicture();
    // Clears the mark left by opening, so that the dirty check further down can be met by the
    // setter alone.
    panel.getMainView()->setDirty(false);

    panel.setBackgroundBitmap(501);
    EXPECT_EQ(panel.getBackgroundView(), view);
    EXPECT_EQ(panel.getBackgroundPicture(), picture);
    EXPECT_EQ(panel.getMainView()->getChildCount(), 1);
    // The view keeps the size of the first bitmap while the picture takes that of the new one; the
    // disabled look stays on 500. The panel therefore does not shrink with a smaller bitmap.
    EXPECT_EQ(oldEditorRectOf(view), (ZRect{0, 0, 312, 166}));
    EXPECT_EQ(oldEditorRectOf(picture), (ZRect{0, 0, 100, 50}));
    EXPECT_EQ(oldEditorBackOf(picture, false).bitmap, panel.getBitmap(501));
    EXPECT_EQ(oldEditorBackOf(picture, true).bitmap, panel.getBitmap(500));
    EXPECT_TRUE(panel.isDirty());

    panel.setBackgroundDisabledBitmap(502);
    // The picture has one rectangle for both looks, and the setter called last decides it: 60 x 30
    // now, although the normal look is still the 100 x 50 bitmap.
    EXPECT_EQ(oldEditorRectOf(picture), (ZRect{0, 0, 60, 30}));
    EXPECT_EQ(oldEditorBackOf(picture, false).bitmap, panel.getBitmap(501));
    EXPECT_EQ(oldEditorBackOf(picture, true).bitmap, panel.getBitmap(502));
}

// With no background yet, the disabled setter builds one and its bitmap serves the normal look
// too. Called on an existing background, it would leave the normal look alone.
TEST_F(ZOldGuiEditorTest, TheDisabledSetterBuildsABackgroundOfThatBitmapForBothLooks) {
    panel.build = [](OldPanel& p) { p.setBackgroundDisabledBitmap(501); };
    panel.open(ZPoint{0, 0});
    ZBitmapPicture* picture = panel.getBackgroundPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(oldEditorBackOf(picture, false).bitmap, panel.getBitmap(501));
    EXPECT_EQ(oldEditorBackOf(picture, true).bitmap, panel.getBitmap(501));
    EXPECT_EQ(oldEditorRectOf(panel.getBackgroundView()), (ZRect{0, 0, 100, 50}));
}

TEST_F(ZOldGuiEditorTest, TheAlternateIsBuiltAndRepointedLikeTheBackground) {
    panel.build = [](OldPanel& p) {
        p.createBackground(500);
        p.setAlternateBitmap(501); // none yet: builds it
    };
    panel.open(ZPoint{0, 0});
    ZView* alternate = panel.getAlternateView();
    ZBitmapPicture* picture = panel.getAlternatePicture();
    ASSERT_NE(dynamic_cast<ZOffscreenView*>(alternate), nullptr);
    EXPECT_EQ(alternate->getParentView(), panel.getMainView());
    EXPECT_EQ(alternate->childAt(0), picture);
    EXPECT_EQ(picture->getTag(), -2);
    // The alternate takes its size from its own bitmap and not from the background's 312 x 166.
    EXPECT_EQ(oldEditorRectOf(alternate), (ZRect{0, 0, 100, 50}));

    panel.setAlternateDisabledBitmap(502);
    EXPECT_EQ(panel.getAlternatePicture(), picture);
    EXPECT_EQ(oldEditorBackOf(picture, true).bitmap, panel.getBitmap(502));
    EXPECT_EQ(oldEditorBackOf(picture, false).bitmap, panel.getBitmap(501));

    // The panel is already open here, so additions must also work after the build step. The
    // control starts with tag 0 to show that the channel argument, 1, replaces it.
    auto* meter = new ProbeControl(&panel, ZRect{0, 0, 5, 5}, 0, log);
    EXPECT_EQ(panel.addDisplayControlToAlternate(meter, 1), meter);
    auto* plain = new ProbePane(&panel, ZRect{0, 0, 5, 5}, 7, log, "plain");
    EXPECT_EQ(panel.addPaneToAlternate(plain), plain);
    EXPECT_EQ(meter->getParentView(), alternate);
    EXPECT_EQ(plain->getParentView(), alternate);
    EXPECT_EQ(meter->getTag(), 1);
}

TEST_F(ZOldGuiEditorTest, ShowingOneBackgroundHidesTheOtherAndMarksThePanelDirty) {
    panel.build = [](OldPanel& p) { p.createBackground(500); };
    panel.open(ZPoint{0, 0});
    ZView* background = panel.getBackgroundView();

    // Without an alternate: the background goes, nothing comes.
    panel.getMainView()->setDirty(false);
    // The background is hidden even though nothing can take its place, which leaves the main view
    // without a visible background until showBackground is called.
    panel.showAlternate();
    EXPECT_FALSE(background->isVisible());
    EXPECT_TRUE(panel.getMainView()->isDirty());
    // Cleared again, so that the next check proves the way back marks the panel too.
    panel.getMainView()->setDirty(false);
    panel.showBackground();
    EXPECT_TRUE(background->isVisible());
    EXPECT_TRUE(panel.isDirty());

    panel.createAlternate(501);
    ZView* alternate = panel.getAlternateView();
    panel.showAlternate();
    EXPECT_FALSE(background->isVisible());
    EXPECT_TRUE(alternate->isVisible());
    panel.showBackground();
    EXPECT_TRUE(background->isVisible());
    EXPECT_FALSE(alternate->isVisible());
}

TEST_F(ZOldGuiEditorTest, ResizingTheOpenPanelResizesTheBackgroundsFromTheirCorners) {
    panel.build = [](OldPanel& p) {
        p.createBackground(500);
        p.createAlternate(501);
    };
    panel.open(ZPoint{0, 0});
    // Moved off the origin to show that the resize keeps the corner: 4 + 400 = 404 and 6 + 200 =
    // 206. The pictures use their view's own coordinates and so stay at 0, 0.
    panel.getAlternateView()->moveTo(ZPoint{4, 6});
    panel.setSize(400, 200);
    EXPECT_EQ(oldEditorRectOf(panel.getBackgroundView()), (ZRect{0, 0, 400, 200}));
    EXPECT_EQ(oldEditorRectOf(panel.getBackgroundPicture()), (ZRect{0, 0, 400, 200}));
    EXPECT_EQ(oldEditorRectOf(panel.getAlternateView()), (ZRect{4, 6, 404, 206}));
    EXPECT_EQ(oldEditorRectOf(panel.getAlternatePicture()), (ZRect{0, 0, 400, 200}));
    // Searches the whole log, since other entries may stand before or after the size.
    EXPECT_NE(std::find(log.begin(), log.end(), "size 400x200"), log.end());
}

// Codes reach the hook less 10000, so 10003 arrives as 3, with the argument pointer unchanged. The
// call still returns false: reaching the hook does not count as handled.
TEST_F(ZOldGuiEditorTest, UnhandledNotificationsReachTheCustomHookWithoutTheOffset) {
    int payload = 0;
    EXPECT_FALSE(panel.notify(10003, &payload));
    ASSERT_EQ(panel.custom.size(), 1u);
    EXPECT_EQ(panel.custom[0], std::make_pair(SINT32{3}, static_cast<void*>(&payload)));

    ZParameterStorageBase* none = nullptr;
    // The argument is the address of a null storage pointer, not null itself. The base accepts it,
    // so the hook must not be called.
    EXPECT_TRUE(panel.notify(kEditorNotifyStorage, &none));
    EXPECT_EQ(panel.custom.size(), 1u);

    // Also the base's refusals (a sample rate without a value) reach the hook.
    EXPECT_FALSE(panel.notify(kEditorNotifySampleRate, nullptr));
    ASSERT_EQ(panel.custom.size(), 2u);
    EXPECT_EQ(panel.custom[1].first, kEditorNotifySampleRate - 10000);
}

TEST_F(ZOldGuiEditorTest, ADisplayControlTakesItsMeterChannelAsTag) {
    ZVuBuffer meters(2, 0.0f);
    // The channels hold different values, so 0.8 can come from channel 1 alone.
    meters.reset(0, 0.25f);
    meters.reset(1, 0.8f);
    wrapper.meters = &meters;
    ProbeControl* meter = nullptr;
    panel.build = [&](OldPanel& p) {
        p.createBackground(500);
        meter = new ProbeControl(&p, ZRect{10, 10, 20, 60}, 0, log);
        EXPECT_EQ(p.addDisplayControlToBackground(meter, 1), meter);
    };
    panel.open(ZPoint{0, 0});
    // The tag doubles as the meter channel: the control was made with tag 0 and gets 1 on being
    // added, and updateMeters uses it to pick the value.
    EXPECT_EQ(meter->getTag(), 1);
    // It shows a level and takes no input.
    EXPECT_FALSE(meter->isActive());
    EXPECT_TRUE(panel.displayControls().contains(meter));
    EXPECT_EQ(meter->getParentView(), panel.getBackgroundView());

    panel.updateMeters();
    EXPECT_FLOAT_EQ(meter->getValue(), 0.8f);
}

TEST_F(ZOldGuiEditorTest, CloseForgetsTheBackgroundsAndReopeningBuildsThemAgain) {
    panel.build = [](OldPanel& p) {
        p.createBackground(500);
        p.createAlternate(501);
    };
    panel.open(ZPoint{0, 0});
    panel.close();
    // All four pointers must be cleared, because the setters decide between building and
    // repointing by whether a background exists. One left over from the closed panel would be
    // repointed instead of a new one being built.
    EXPECT_EQ(panel.getBackgroundView(), nullptr);
    EXPECT_EQ(panel.getBackgroundPicture(), nullptr);
    EXPECT_EQ(panel.getAlternateView(), nullptr);
    EXPECT_EQ(panel.getAlternatePicture(), nullptr);

    panel.open(ZPoint{0, 0});
    EXPECT_EQ(panel.createCount, 2);
    ZView* rebuilt = panel.getBackgroundView();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(panel.getMainView()->getChildCount(), 2);
    // Has to find the rebuilt pair: a child count still at 2 shows that the setter repointed it
    // and did not add a third view.
    panel.setBackgroundBitmap(502);
    EXPECT_EQ(panel.getBackgroundView(), rebuilt);
    EXPECT_EQ(panel.getMainView()->getChildCount(), 2);
    EXPECT_EQ(oldEditorRectOf(panel.getBackgroundPicture()), (ZRect{0, 0, 60, 30}));
}

// A second call does not replace the first background. The old view stays a child of the main view
// and in the pane list, while the getters and later additions refer to the new one.
TEST_F(ZOldGuiEditorTest, ASecondBackgroundLiesOverTheFirstUntilClose) {
    panel.build = [](OldPanel& p) { p.createBackground(500); };
    panel.open(ZPoint{0, 0});
    ZView* first = panel.getBackgroundView();
    panel.createBackground(501);
    ZView* second = panel.getBackgroundView();
    EXPECT_NE(second, first);
    ASSERT_EQ(panel.getMainView()->getChildCount(), 2);
    EXPECT_EQ(panel.getMainView()->childAt(0), first);
    EXPECT_EQ(panel.getMainView()->childAt(1), second);
    EXPECT_EQ(second->childAt(0), panel.getBackgroundPicture());
    EXPECT_TRUE(panel.panes().contains(first));
}

// Without a background the pane is kept in the panel's list but has no parent view, and the call
// still returns it. The return value therefore does not tell whether the pane was placed.
TEST_F(ZOldGuiEditorTest, AddingBeforeABackgroundExistsKeepsThePaneWithoutPlacingIt) {
    panel.build = [&](OldPanel& p) {
        auto* early = new ProbePane(&p, ZRect{0, 0, 5, 5}, 7, log, "early");
        EXPECT_EQ(p.addPaneToBackground(early), early);
        EXPECT_EQ(early->getParentView(), nullptr);
        EXPECT_TRUE(p.panes().contains(early));
    };
    panel.open(ZPoint{0, 0});
}

namespace {

// Differs from the first fixture in the panel type alone; the helpers above serve both.
class ZOldHoverGuiEditorTest : public ::testing::Test {
protected:
    Log log;
    OldEditorWrapper wrapper{log};
    OldHoverPanel panel{&wrapper};
};

} // namespace

// The calls for the two layers are mixed on purpose: the readout is added before the knob but goes
// to the other layer. Within a layer the children keep the order of adding, with the picture first
// in the base layer.
TEST_F(ZOldHoverGuiEditorTest, BackgroundContentGoesToTheBaseLayerAndOverlaysToTheHoverLayer) {
    ProbeControl* knob = nullptr;
    ProbeControl* meter = nullptr;
    ProbePane* pane = nullptr;
    ProbePane* readout = nullptr;
    ProbeControl* hoverKnob = nullptr;
    panel.build = [&](OldHoverPanel& p) {
        p.createBackground(500);
        readout = new ProbePane(&p, ZRect{0, 0, 312, 166}, 9, log, "readout");
        EXPECT_EQ(p.addPaneToBackgroundHover(readout), readout);
        knob = new ProbeControl(&p, ZRect{20, 20, 40, 40}, 3, log);
        p.addParameterControlToBackground(knob);
        meter = new ProbeControl(&p, ZRect{50, 20, 60, 60}, 0, log);
        p.addDisplayControlToBackground(meter, 1);
        pane = new ProbePane(&p, ZRect{70, 20, 80, 30}, 8, log, "pane");
        p.addPaneToBackground(pane);
        hoverKnob = new ProbeControl(&p, ZRect{90, 20, 100, 30}, 4, log);
        EXPECT_EQ(p.addParameterControlToBackgroundHover(hoverKnob), hoverKnob);
    };
    panel.open(ZPoint{0, 0});

    auto* hover = dynamic_cast<ZHoverView*>(panel.getBackgroundView());
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->getParentView(), panel.getMainView());
    ZView* base = hover->getBaseView();
    ZView* overlay = hover->getHoverView();
    // Picture, knob, meter and pane.
    ASSERT_EQ(base->getChildCount(), 4);
    EXPECT_EQ(base->childAt(0), panel.getBackgroundPicture());
    EXPECT_EQ(base->childAt(1), knob);
    EXPECT_EQ(base->childAt(2), meter);
    EXPECT_EQ(base->childAt(3), pane);
    ASSERT_EQ(overlay->getChildCount(), 2);
    EXPECT_EQ(overlay->childAt(0), readout);
    EXPECT_EQ(overlay->childAt(1), hoverKnob);
    // The layer changes where a control is placed, not how it is registered: the hover knob is
    // still among the parameter controls.
    EXPECT_TRUE(panel.parameterControls().contains(hoverKnob));
    EXPECT_TRUE(panel.displayControls().contains(meter));
    EXPECT_EQ(meter->getTag(), 1);
}

TEST_F(ZOldHoverGuiEditorTest, TheAlternateIsAHoverViewWithTheSameLayers) {
    panel.build = [](OldHoverPanel& p) {
        p.createBackground(500);
        p.createAlternate(501);
    };
    panel.open(ZPoint{0, 0});
    auto* alternate = dynamic_cast<ZHoverView*>(panel.getAlternateView());
    ASSERT_NE(alternate, nullptr);
    EXPECT_EQ(alternate->getBaseView()->childAt(0), panel.getAlternatePicture());

    // One control or pane for each way of adding to the alternate. The first three must land in
    // its base layer, the two hover calls in its hover layer.
    auto* knob = new ProbeControl(&panel, ZRect{0, 0, 5, 5}, 2, log);
    panel.addParameterControlToAlternate(knob);
    auto* meter = new ProbeControl(&panel, ZRect{0, 0, 5, 5}, 0, log);
    panel.addDisplayControlToAlternate(meter, 0);
    auto* pane = new ProbePane(&panel, ZRect{0, 0, 5, 5}, 7, log, "pane");
    panel.addPaneToAlternate(pane);
    auto* hoverKnob = new ProbeControl(&panel, ZRect{0, 0, 5, 5}, 5, log);
    panel.addParameterControlToAlternateHover(hoverKnob);
    auto* hoverPane = new ProbePane(&panel, ZRect{0, 0, 5, 5}, 6, log, "hoverPane");
    panel.addPaneToAlternateHover(hoverPane);

    EXPECT_EQ(knob->getParentView(), alternate->getBaseView());
    EXPECT_EQ(meter->getParentView(), alternate->getBaseView());
    EXPECT_EQ(pane->getParentView(), alternate->getBaseView());
    EXPECT_EQ(hoverKnob->getParentView(), alternate->getHoverView());
    EXPECT_EQ(hoverPane->getParentView(), alternate->getHoverView());
    // The background's layers are untouched.
    auto* background = dynamic_cast<ZHoverView*>(panel.getBackgroundView());
    // The one child is the background's own picture.
    EXPECT_EQ(background->getBaseView()->getChildCount(), 1);
    EXPECT_EQ(background->getHoverView()->getChildCount(), 0);
}

// The bitmap setter must build the variant's own kind of view here. With a plain one there would
// be no hover layer for the hover calls to add to.
TEST_F(ZOldHoverGuiEditorTest, SettingABitmapWithoutABackgroundBuildsAHoverBackground) {
    panel.build = [](OldHoverPanel& p) { p.setBackgroundBitmap(501); };
    panel.open(ZPoint{0, 0});
    auto* hover = dynamic_cast<ZHoverView*>(panel.getBackgroundView());
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->getBaseView()->childAt(0), panel.getBackgroundPicture());
    EXPECT_EQ(oldEditorRectOf(panel.getBackgroundPicture()), (ZRect{0, 0, 100, 50}));
}
