/*
 * Checks an event object that sits between controls and a platform back-end, here a fake one that
 * records calls. The event adds a movable origin and an optional double-click time, and passes
 * cursor, button, modifier and time requests through. Local coordinates are the back-end's minus
 * the origin.
 */
#include "addons/effects/toolkit/ZEvent.h"

#include "ToolkitTestDoubles.h"

#include <gtest/gtest.h>

using toolkit_test::FakeEventImp;

TEST(ZEventTest, DoubleClickOverrideWinsOverTheBackEnd) {
    FakeEventImp imp;
    imp.doubleClickTime = 350;
    ZEvent event(&imp);
    EXPECT_EQ(event.getDoubleClickTime(), 350);
    event.setDoubleClickTime(500);
    EXPECT_EQ(event.getDoubleClickTime(), 500);
    imp.doubleClickTime = 90;
    EXPECT_EQ(event.getDoubleClickTime(), 500);
    // Zero is not stored as a time but removes the override, so the back-end's current 90 shows
    // again.
    event.setDoubleClickTime(0);
    EXPECT_EQ(event.getDoubleClickTime(), 90);
}

TEST(ZEventTest, NullCursorResetsAndACursorIsPassedOn) {
    FakeEventImp imp;
    ZEvent event(&imp);
    const ZCursor hand{3};
    event.setCursor(&hand);
    // A null cursor ends up as the same back-end call as resetCursor(), so the log shows "reset"
    // for both.
    event.setCursor(nullptr);
    event.hideCursor();
    event.showCursor();
    event.resetCursor();
    EXPECT_EQ(imp.cursorLog, (std::vector<std::string>{"set 3", "reset", "hide", "show", "reset"}));
}

TEST(ZEventTest, PositionsAreHandedOutAndTakenInTheLocalSpace) {
    FakeEventImp imp;
    imp.position = ZPoint{120, 75};
    ZEvent event(&imp);
    event.setOrigin(ZPoint{100, 50});

    ZPoint p;
    event.getEventPosition(p);
    // Reading subtracts the origin: 120 - 100 = 20 and 75 - 50 = 25. Setting the mouse adds it: 5
    // + 100 = 105.
    EXPECT_EQ(p, (ZPoint{20, 25}));

    event.setMousePosition(ZPoint{5, 6});
    EXPECT_EQ(imp.mouse, (ZPoint{105, 56})) << "the back-end works in panel coordinates";
    ZPoint back;
    event.getMousePosition(back);
    EXPECT_EQ(back, (ZPoint{5, 6}));
}

TEST(ZEventTest, RectAndPointConversionsAreInverse) {
    FakeEventImp imp;
    ZEvent event(&imp);
    event.setOrigin(ZPoint{-7, 13});
    ZRect r{1, 2, 30, 40};
    event.rectToGlobal(r);
    // Both corners move by the origin (-7, 13), so the size stays the same.
    EXPECT_EQ(r, (ZRect{-6, 15, 23, 53}));
    event.rectToLocal(r);
    EXPECT_EQ(r, (ZRect{1, 2, 30, 40}));
    ZPoint p{4, 4};
    event.pointToLocal(p);
    EXPECT_EQ(p, (ZPoint{11, -9}));
}

TEST(ZEventTest, StateObjectsRestoreTheOriginTheySawAndNest) {
    FakeEventImp imp;
    ZEvent event(&imp);
    event.setOrigin(ZPoint{1, 1});
    {
        // Each state object puts back the origin it found when its scope ends, so nested ones must
        // unwind from the inside out.
        ZEventStateSt outer(event);
        event.setOrigin(ZPoint{10, 10});
        {
            ZEventStateSt inner(event);
            event.setOrigin(ZPoint{99, 99});
        }
        ZPoint o;
        event.getOrigin(o);
        EXPECT_EQ(o, (ZPoint{10, 10}));
    }
    ZPoint o;
    event.getOrigin(o);
    EXPECT_EQ(o, (ZPoint{1, 1}));
}

TEST(ZEventTest, ButtonsModifiersAndTimeComeFromTheBackEnd) {
    FakeEventImp imp;
    imp.buttons = kButtonLeft | kButtonRight;
    imp.modifiers = kModifierShift | kModifierMeta;
    imp.time = 0xFFFFFFF0u;
    ZEvent event(&imp);
    EXPECT_EQ(event.getButtons(), 5);
    EXPECT_EQ(event.getModifiers(), 9);
    EXPECT_EQ(event.getElapsedTime(), 0xFFFFFFF0u);
    EXPECT_EQ(event.getImp(), &imp);
}
