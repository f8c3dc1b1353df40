// The bound widgets' event filter with the real dial: undo steps of drags, clicks,
// key and wheel bursts, the Control-click reset, what is not filtered; and the
// note callbacks with their stop switch.
#include "CompanionTestSupport.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/Dial.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using companion_test::SignalRecord;
using companion_test::waitUntil;

// The object with the knob mode pinned and an alternative default of its own (the
// parameter's minimum), so that the two resets differ.
class EventFilterTestObject : public VornIMemAPI_tollan {
public:
    // The tests build this object directly instead of asking the factory, so they can reach the
    // overrides and the public knob mode below.
    EventFilterTestObject() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}
    // Reads the field at every call, so a test can switch the mode of the shared object between
    // gestures; SetUp puts it back to relative for the next test.
    int MAPI_knobMode() const override { return knobMode.load(); }
    int MAPI_getIndParamDefault(short block, short parameter, short part, bool alternative,
                                SINT32* result) const override {
        // The caller's result pointer is handed on to the minimum query, so it reports on the call
        // that really answered.
        if (alternative) return MAPI_getIndParamMin(block, parameter, part, result);
        return VornIMemAPI_tollan::MAPI_getIndParamDefault(block, parameter, part, false, result);
    }
    // Atomic, so that a read from another thread while a test changes the mode is still well
    // defined.
    std::atomic<int> knobMode{CDial_tollan::kKnobRelative};
};

// The point at an angle (degrees clockwise from straight up) around the centre of
// a 200 x 200 dial.
QPoint eventFilterPointAt(double degree) {
    // Sine and cosine take radians: 90 degrees becomes pi / 2, whose sine is 1 and cosine 0, which
    // gives the point (190, 100), straight right of the centre.
    double const radians = degree * std::numbers::pi / 180.0;
    // The cosine is subtracted because y grows downwards in a widget, so 0 degrees is (100, 10) at
    // the top. The radius of 90 keeps each point inside the dial. Rounding finds the nearest
    // pixel: 40 degrees has x = 157.85, which becomes 158, where truncation would give 157.
    return QPoint(int(std::lround(100.0 + 90.0 * std::sin(radians))), int(std::lround(100.0 - 90.0 * std::cos(radians))));
}

// The other mouse helpers build on this one. In Qt's terms the button is the one that caused the
// event, while held is the set of buttons down after it, so a press, a move and a release each
// need their own pair.
void eventFilterMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, modifiers);
    // sendEvent delivers at once, through the installed event filters, and returns when the event
    // has been handled. The tests can therefore read the volume on the next line, and the event
    // may live on the stack.
    QCoreApplication::sendEvent(&widget, &event);
}

// The held set already contains the left button, as it does in a real press.
void eventFilterPress(QWidget& widget, double degree, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    eventFilterMouse(widget, QEvent::MouseButtonPress, eventFilterPointAt(degree), Qt::LeftButton, Qt::LeftButton,
                     modifiers);
}

// A move has no causing button; the left button in the held set is what makes it a drag instead of
// a hover.
void eventFilterDrag(QWidget& widget, double degree) {
    eventFilterMouse(widget, QEvent::MouseMove, eventFilterPointAt(degree), Qt::NoButton, Qt::LeftButton);
}

// The left button is the cause and is no longer held, the reverse of a move.
void eventFilterRelease(QWidget& widget, double degree) {
    eventFilterMouse(widget, QEvent::MouseButtonRelease, eventFilterPointAt(degree), Qt::LeftButton, Qt::NoButton);
}

// Sends the press alone, without a release, so one call is one key step of a burst.
void eventFilterKey(QWidget& widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// The delta goes in as the vertical angle delta, where 120 is one notch of an ordinary wheel; the
// pixel delta stays null. The position is the centre of the 200 x 200 dial.
void eventFilterWheel(QWidget& widget, int delta) {
    QPoint const at(100, 100);
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

// What the note callbacks were given, in order.
struct EventFilterNote {
    // Tells which of the three callbacks below ran, so a replaced callback can be told from one
    // that was kept.
    std::string kind;
    // Compared by address and not dereferenced, so an entry may outlive its receiver.
    QObject* receiver;
    int channel;
    int note;
    int velocity;
    // Compares field by field, which lets a test check a whole vector of notes, order included, in
    // one expectation.
    bool operator==(const EventFilterNote&) const = default;
};
// The callbacks are plain functions and can't capture a fixture, so they share this static list.
// It lasts for the whole process, which is why SetUp has to empty it.
std::vector<EventFilterNote>& eventFilterNotes() {
    static std::vector<EventFilterNote> notes;
    return notes;
}
void eventFilterNoteOn(QObject* receiver, int channel, int note, int velocity) {
    eventFilterNotes().push_back({"on", receiver, channel, note, velocity});
}
// A second note-on callback with a kind of its own: if a refused registration took effect after
// all, "other on" would show up in the list.
void eventFilterOtherNoteOn(QObject* receiver, int channel, int note, int velocity) {
    eventFilterNotes().push_back({"other on", receiver, channel, note, velocity});
}
void eventFilterNoteOff(QObject* receiver, int channel, int note, int velocity) {
    eventFilterNotes().push_back({"off", receiver, channel, note, velocity});
}

// One object for the suite; each test gets a fresh dial on the volume of part 5,
// which starts at 64, with empty undo stacks and no callbacks.
class VornEventFilter : public ::testing::Test {
protected:
    static constexpr SINT16 kPart = 5;
    // Leaves room in both directions: three Up keys reach 67, and a drag to the right can still
    // raise the value clearly.
    static constexpr int kStartVolume = 64;

    // Building the object runs its whole start-up, so it is done once. The address of the volume
    // is looked up here as well, because it doesn't change between tests.
    static void SetUpTestSuite() {
        object = new EventFilterTestObject();
        // Background threads could touch the model or the undo state while a test counts records,
        // so they are stopped before the first test.
        if (object->companion()) object->companion()->stopThreads();
        IMemAPI::TCompleteAddress list{0, nullptr};
        QString const name = QStringLiteral("FEkMultiPartParam8/kVolume");
        object->MAPI_parse(list, &name);
        // Without a hit the block keeps its -1, and the first assertion of SetUp then fails every
        // test instead of letting it work on a wrong address.
        if (list.count > 0) {
            volumeBlock = list.addresses[0].block;
            volumeParameter = list.addresses[0].parameter;
        }
        // The address array belongs to the caller once the parse returns; deleting a null pointer
        // does nothing, so the empty case needs no branch.
        delete[] list.addresses;
    }
    // Gives back the reference held since creation. The object is reference counted, so it is
    // released and not deleted.
    static void TearDownTestSuite() {
        object->Release();
        object = nullptr;
    }
    // The order matters: the model gets its value first, then the undo state is emptied, and the
    // dial is made last, so that it binds to a model at rest.
    void SetUp() override {
        ASSERT_GT(volumeBlock, 0);
        ASSERT_NE(companion(), nullptr);
        object->knobMode = CDial_tollan::kKnobRelative;
        // Comes before the flush, so that nothing this write might leave behind counts in the
        // test's undo stack.
        ASSERT_EQ(setVolume(kStartVolume), S_OK);
        object->MAPI_flushUndoBuffers();
        // Ends a record that the previous test may have left open; otherwise the first change of
        // this test could be merged into it.
        object->newUndoAction();
        // A timer still running from the previous test could fire during this one and split a
        // burst into two records.
        if (QTimer* timer = companion()->undoTimer()) timer->stop();
        object->MAPI_clearNoteOnCallback();
        object->MAPI_clearNoteOffCallback();
        object->MAPI_stopRecieveNoteOn(false);
        // The list is shared by the whole process and may still hold the notes of the previous
        // test.
        eventFilterNotes().clear();
        dial = makeDial();
        // The dial receives its value and range some time after the assignment. Both are waited
        // for, because a drag upwards needs a maximum above the start value.
        ASSERT_TRUE(waitUntil([&] { return dial->value() == kStartVolume && dial->maximum() > kStartVolume; }));
    }
    void TearDown() override { dial.reset(); }

    // Uses EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
    // a value. A failed assignment therefore still hands out the dial, and the wait in SetUp then
    // fails.
    static std::unique_ptr<CDial_tollan> makeDial(SINT16 part = kPart) {
        auto made = std::make_unique<CDial_tollan>();
        // Must stay 200 x 200: the points and the wheel position of the helpers are computed for
        // that size.
        made->resize(200, 200);
        // The name says which parameter is meant and the assignment below adds the part, so dials
        // for two parts differ in that argument alone.
        made->setNamedAddress(QStringLiteral("FEkMultiPartParam8/kVolume"));
        EXPECT_EQ(object->MAPI_assignServerPart(made.get(), part), S_OK);
        return made;
    }
    static VornQObject_tollan* companion() { return object->companion(); }
    // Reads the model and not the dial, so the tests check what an edit or an undo really stored,
    // even while the dial still shows the older value.
    static int volume(SINT16 part = kPart) {
        return object->MAPI_getIndParam(volumeBlock, volumeParameter, part, false, nullptr);
    }
    // Writes to the model directly, without any event on the dial, so the event filter has no
    // share in it. The dial follows later, which is why the tests call settle afterwards.
    static HRESULT setVolume(int value, SINT16 part = kPart) {
        return object->MAPI_setIndParam(volumeBlock, volumeParameter, part, value,
                                        object->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    }
    // The dial shows what the model holds now.
    void settle() {
        // A failure here leaves just this helper; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(waitUntil([&] { return dial->value() == volume(); }));
    }

    static inline EventFilterTestObject* object = nullptr;
    // Stays -1 until the suite's set-up finds the volume.
    static inline SINT16 volumeBlock = -1;
    static inline SINT16 volumeParameter = -1;
    std::unique_ptr<CDial_tollan> dial;
};

TEST_F(VornEventFilter, ADragIsOneStepAndAPressAndReleaseWithoutChangeNone) {
    // In relative mode a press alone leaves the value at 64. A click without a change must not
    // leave an empty undo step that the user would have to undo for nothing.
    eventFilterPress(*dial, 0);
    eventFilterRelease(*dial, 0);
    EXPECT_EQ(volume(), kStartVolume);
    EXPECT_EQ(object->undoStackSize(), 0);

    eventFilterPress(*dial, 0);
    // Four moves change the value several times, yet they share one record, because they belong to
    // one press.
    for (double degree : {10.0, 20.0, 30.0, 40.0})
        eventFilterDrag(*dial, degree);
    eventFilterRelease(*dial, 40);
    int const dragged = volume();
    ASSERT_GT(dragged, kStartVolume);
    EXPECT_EQ(object->undoStackSize(), 1);

    // True undoes and false redoes. The undo has to jump from the end of the drag to 64 in one go,
    // not to one of the values on the way.
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(volume(), kStartVolume);
    ASSERT_EQ(object->MAPI_performUndoRedo(false), S_OK);
    EXPECT_EQ(volume(), dragged);
}

// In absolute mode the press itself already changes the value, so the record has to be taken
// before the dial handles the press.
TEST_F(VornEventFilter, APressThatSetsTheValueAndTheDragAfterItAreOneStep) {
    object->knobMode = CDial_tollan::kKnobAbsolute;
    eventFilterPress(*dial, 90);
    int const pressed = volume();
    // If the press left 64 in place, the test could not tell a record taken at the press from one
    // taken at the first move.
    ASSERT_NE(pressed, kStartVolume);
    eventFilterDrag(*dial, 100);
    eventFilterDrag(*dial, 110);
    eventFilterRelease(*dial, 110);
    // The drag must have added a change of its own, or the single record would prove nothing about
    // joining the two.
    ASSERT_NE(volume(), pressed);
    EXPECT_EQ(object->undoStackSize(), 1);
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    // A record begun at the first move would bring back the pressed value here instead of 64.
    EXPECT_EQ(volume(), kStartVolume);
}

TEST_F(VornEventFilter, EveryGestureIsItsOwnStep) {
    std::vector<int> values;
    for (double to : {30.0, 60.0}) {
        // Keeps the value from before each gesture, so the list holds exactly what the undo steps
        // must restore: 64 first, then the result of the first drag.
        values.push_back(volume());
        eventFilterPress(*dial, 0);
        eventFilterDrag(*dial, to);
        eventFilterRelease(*dial, to);
        // The dial has to show the model's value before the next press, so that the second gesture
        // starts from where the first one ended.
        settle();
    }
    EXPECT_EQ(object->undoStackSize(), 2);
    ASSERT_NE(values[1], values[0]);
    // Undo runs from the newest step to the oldest, so the list is walked backwards: values[1]
    // first, then values[0], which is 64.
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
        EXPECT_EQ(volume(), *it);
    }
    EXPECT_EQ(volume(), kStartVolume);
}

TEST_F(VornEventFilter, AControlClickSetsTheDefaultAsOneStepWithShiftTheAlternative) {
    SINT32 result = 0;
    int const standard = object->MAPI_getIndParamDefault(volumeBlock, volumeParameter, kPart, false, &result);
    int const alternative = object->MAPI_getIndParamDefault(volumeBlock, volumeParameter, kPart, true, &result);
    // The start value, the default and the alternative must all differ; if two were equal, a wrong
    // reset could pass unnoticed.
    ASSERT_NE(standard, kStartVolume);
    ASSERT_NE(alternative, standard);
    ASSERT_NE(alternative, kStartVolume);

    eventFilterPress(*dial, 0, Qt::ControlModifier);
    EXPECT_EQ(volume(), standard);
    // The press did not reach the dial.
    EXPECT_FALSE(dial->isDragging());
    // The release that follows a taken press must not add a second record.
    eventFilterRelease(*dial, 0);
    EXPECT_EQ(object->undoStackSize(), 1);
    settle();

    // Shift together with Control picks the alternative default, which for this object is the
    // minimum of the parameter.
    eventFilterPress(*dial, 0, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(volume(), alternative);
    EXPECT_FALSE(dial->isDragging());
    eventFilterRelease(*dial, 0);
    EXPECT_EQ(object->undoStackSize(), 2);

    // Two undo steps walk back from the alternative to the default and then to 64, which shows
    // that each reset kept its own previous value.
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(volume(), standard);
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(volume(), kStartVolume);
}

TEST_F(VornEventFilter, AControlClickAtTheDefaultRecordsNothingAndAControlDoubleClickIsTaken) {
    SINT32 result = 0;
    int const standard = object->MAPI_getIndParamDefault(volumeBlock, volumeParameter, kPart, false, &result);
    // The stack is expected to be empty further down, so this write to the model must leave no
    // undo step either.
    ASSERT_EQ(setVolume(standard), S_OK);
    settle();
    eventFilterPress(*dial, 0, Qt::ControlModifier);
    eventFilterRelease(*dial, 0);
    EXPECT_EQ(object->undoStackSize(), 0);

    // Delivered, a double click would start a drag (it is a press to the dial).
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(100, 10), QPointF(dial->mapToGlobal(QPoint(100, 10))),
                      Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    // The filter is called directly to see its answer; true means that the event is taken and the
    // dial doesn't get it.
    EXPECT_TRUE(companion()->eventFilter(dial.get(), &twice));
    EXPECT_FALSE(dial->isDragging());
    QMouseEvent plain(QEvent::MouseButtonDblClick, QPointF(100, 10), QPointF(dial->mapToGlobal(QPoint(100, 10))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // No sendEvent is involved here, so a dial that is dragging afterwards shows that the filter
    // itself passed the event on to it.
    companion()->eventFilter(dial.get(), &plain);
    EXPECT_TRUE(dial->isDragging());
    // Ends the drag, so the dial isn't destroyed in the middle of one.
    eventFilterRelease(*dial, 0);
}

TEST_F(VornEventFilter, AWidgetWithoutDefaultKindsGetsTheControlClick) {
    // With no default kind there is nothing to reset to, so the Control-click must not be
    // swallowed and becomes an ordinary press.
    dial->setNumDefaultKind(0);
    eventFilterPress(*dial, 0, Qt::ControlModifier);
    EXPECT_TRUE(dial->isDragging());
    EXPECT_EQ(volume(), kStartVolume);
    eventFilterRelease(*dial, 0);
    EXPECT_EQ(object->undoStackSize(), 0);
}

TEST_F(VornEventFilter, AKeyOrWheelBurstIsOneStepUntilTheUndoTimerFires) {
    QTimer* timer = companion()->undoTimer();
    ASSERT_NE(timer, nullptr);
    // Stopped first, so that the active timer seen below can have been started by the keys alone.
    timer->stop();

    for (int i = 0; i < 3; ++i)
        eventFilterKey(*dial, Qt::Key_Up);
    // Each Up key adds 1, from 64 to 67, and the three changes share one record.
    EXPECT_EQ(volume(), kStartVolume + 3);
    EXPECT_EQ(object->undoStackSize(), 1);
    // Each step of the burst restarts the timer.
    EXPECT_TRUE(timer->isActive());
    // Wheel steps on the same widget belong to the same burst.
    eventFilterWheel(*dial, 120);
    // The size of a wheel step is left to the dial, so the test keeps the value it reached and
    // asks just that it lies above 67.
    int const afterBurst = volume();
    EXPECT_GT(afterBurst, kStartVolume + 3);
    EXPECT_EQ(object->undoStackSize(), 1);

    // The timer's expiry: the next step starts a new record.
    timer->stop();
    // Called by hand in place of the real expiry, so the test neither waits nor depends on the
    // timer's interval.
    companion()->newUndoAction();
    eventFilterKey(*dial, Qt::Key_Down);
    EXPECT_EQ(volume(), afterBurst - 1);
    EXPECT_EQ(object->undoStackSize(), 2);

    // The first undo takes back the Down key alone; the second one takes back the three keys and
    // the wheel step together and lands on 64.
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(volume(), afterBurst);
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(volume(), kStartVolume);
}

TEST_F(VornEventFilter, AKeyOnAnotherWidgetStartsItsOwnRecord) {
    // SetUp resets the volume of kPart alone, and the object is shared by the suite, so the
    // neighbouring part has to be given its start value here.
    ASSERT_EQ(setVolume(kStartVolume, kPart + 1), S_OK);
    std::unique_ptr<CDial_tollan> other = makeDial(kPart + 1);
    ASSERT_TRUE(waitUntil([&] { return other->value() == kStartVolume; }));
    eventFilterKey(*dial, Qt::Key_Up);
    eventFilterKey(*other, Qt::Key_Up);
    eventFilterKey(*dial, Qt::Key_Up);
    // The keys go to one dial, then the other, then the first again. Each change of widget begins
    // a record, so the two keys of the first dial don't merge although no timer has fired: 3
    // records, with the volumes at 66 and 65.
    EXPECT_EQ(object->undoStackSize(), 3);
    EXPECT_EQ(volume(), kStartVolume + 2);
    EXPECT_EQ(volume(kPart + 1), kStartVolume + 1);
}

TEST_F(VornEventFilter, AMoveWithoutAButtonIsNotFilteredAndRecordsNothing) {
    QMouseEvent hover(QEvent::MouseMove, QPointF(eventFilterPointAt(30)),
                      QPointF(dial->mapToGlobal(eventFilterPointAt(30))), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // False leaves the event to the widget. The move below then takes the full route through
    // sendEvent, to show that the dial doesn't change on a hover either.
    EXPECT_FALSE(companion()->eventFilter(dial.get(), &hover));
    eventFilterMouse(*dial, QEvent::MouseMove, eventFilterPointAt(60), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(volume(), kStartVolume);
    EXPECT_EQ(object->undoStackSize(), 0);
}

TEST_F(VornEventFilter, AWidgetWhoseUserInterfaceIsDisabledIsNeverFiltered) {
    dial->setDisabledUI(true);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(eventFilterPointAt(0)),
                      QPointF(dial->mapToGlobal(eventFilterPointAt(0))), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    // This same Control press would reset an enabled dial; here the filter declines it and the
    // volume stays at 64.
    EXPECT_FALSE(companion()->eventFilter(dial.get(), &press));
    EXPECT_EQ(volume(), kStartVolume);
    // Its events take their normal course: the Control-click reaches the dial.
    eventFilterPress(*dial, 0, Qt::ControlModifier);
    EXPECT_TRUE(dial->isDragging());
    eventFilterDrag(*dial, 40);
    eventFilterRelease(*dial, 40);
    eventFilterKey(*dial, Qt::Key_Up);
    // The dial does change its value, yet no record appears and the timer stays idle: recording is
    // the work of the filter, which leaves this widget alone.
    EXPECT_NE(volume(), kStartVolume);
    EXPECT_EQ(object->undoStackSize(), 0);
    EXPECT_FALSE(companion()->undoTimer()->isActive());
}

TEST_F(VornEventFilter, AWidgetThatDoesNotRecordUndoStillResetsButRecordsNothing) {
    companion()->undoTimer()->stop();
    dial->setUndoEnable(false);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // With recording off the filter has nothing to do for a key, so it declines it and the dial
    // handles it in the normal way, from 64 to 65.
    EXPECT_FALSE(companion()->eventFilter(dial.get(), &up));
    eventFilterKey(*dial, Qt::Key_Up);
    EXPECT_EQ(volume(), kStartVolume + 1);
    eventFilterPress(*dial, 0);
    eventFilterDrag(*dial, 40);
    eventFilterRelease(*dial, 40);
    SINT32 result = 0;
    int const standard = object->MAPI_getIndParamDefault(volumeBlock, volumeParameter, kPart, false, &result);
    // The reset is independent of recording: the filter still sets the default for this widget but
    // pushes nothing for it.
    eventFilterPress(*dial, 0, Qt::ControlModifier);
    EXPECT_EQ(volume(), standard);
    EXPECT_EQ(object->undoStackSize(), 0);
    EXPECT_FALSE(companion()->undoTimer()->isActive());
}

TEST_F(VornEventFilter, ObjectsThatAreNoBoundWidgetsAndOtherEventsAreNotFiltered) {
    QWidget plain;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    // The press is one that would reset a bound dial, so the refusal can come from nothing but the
    // kind of object.
    EXPECT_FALSE(companion()->eventFilter(&plain, &press));
    QEvent enter(QEvent::Enter);
    EXPECT_FALSE(companion()->eventFilter(dial.get(), &enter));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    // A key step is complete with its press; treating the release as well would handle each key
    // twice.
    EXPECT_FALSE(companion()->eventFilter(dial.get(), &release));
    EXPECT_EQ(object->undoStackSize(), 0);
}

TEST_F(VornEventFilter, AnUndoOrRedoMakesTheNextDragTakeAFreshRecord) {
    // A drag's step is pushed at its first change; the rest of it records nothing.
    eventFilterPress(*dial, 0);
    eventFilterDrag(*dial, 30);
    ASSERT_EQ(object->undoStackSize(), 1);
    eventFilterDrag(*dial, 40);
    EXPECT_EQ(object->undoStackSize(), 1);

    // Undone in the middle of the drag: the drag goes on from the value put back.
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    ASSERT_EQ(volume(), kStartVolume);
    // The undone step waits for a redo. The next change of the drag has to drop it, since it would
    // no longer fit the new value.
    ASSERT_EQ(object->redoStackSize(), 1);
    eventFilterDrag(*dial, 60);
    eventFilterRelease(*dial, 60);
    ASSERT_NE(volume(), kStartVolume);
    // Without a fresh record the rest of this drag could not be undone, as its first record has
    // already left the undo stack.
    EXPECT_EQ(object->undoStackSize(), 1);
    EXPECT_EQ(object->redoStackSize(), 0);
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(volume(), kStartVolume);
}

// Ctrl+Z and then Ctrl+Shift+Z on a control with the keyboard focus: the bare
// Ctrl or Shift of each reaches the control, and the one after the undo is no
// change of its own.
TEST_F(VornEventFilter, AnUndoOrRedoBetweenKeysIsNotTakenForAChangeOfTheKeys) {
    // Every pass runs the whole sequence from 64 with empty stacks, so the Shift pass doesn't
    // depend on what the Control pass left.
    for (int modifier : {int(Qt::Key_Control), int(Qt::Key_Shift)}) {
        SCOPED_TRACE(modifier);
        ASSERT_EQ(setVolume(kStartVolume), S_OK);
        settle();
        object->MAPI_flushUndoBuffers();
        companion()->newUndoAction();
        eventFilterKey(*dial, Qt::Key_Up);
        ASSERT_EQ(volume(), kStartVolume + 1);
        // The burst's timer ends it.
        companion()->newUndoAction();

        eventFilterKey(*dial, modifier);
        ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
        // The volume went from 65 back to 64 since the previous key, but through the undo. Taking
        // that for a change of this key would push a record and clear the redo that the user is
        // about to ask for.
        eventFilterKey(*dial, modifier);
        EXPECT_EQ(object->undoStackSize(), 0);
        ASSERT_EQ(object->redoStackSize(), 1);

        ASSERT_EQ(object->MAPI_performUndoRedo(false), S_OK);
        EXPECT_EQ(volume(), kStartVolume + 1);
        // The same check after the redo, where the volume rose from 64 to 65: the stack must keep
        // its single step.
        eventFilterKey(*dial, modifier);
        EXPECT_EQ(object->undoStackSize(), 1);
        EXPECT_EQ(object->redoStackSize(), 0);
        ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
        EXPECT_EQ(volume(), kStartVolume);
    }
}

TEST_F(VornEventFilter, AFailedUndoOnAnEmptyStackStillArmsTheRetake) {
    struct Case {
        const char* name;
        bool undoOnEmptyStack;
        bool hoverBetween;
        int recorded;
    };
    // The first row is the control: a drag already recorded takes no further record, so 0 are left
    // after the flush. The other rows expect 1, because the undo request made the next change
    // record again.
    const Case cases[] = {
        {"no undo", false, false, 0},
        {"undo on an empty stack", true, false, 1},
        {"undo, then a move without a button", true, true, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(setVolume(kStartVolume), S_OK);
        settle();
        eventFilterPress(*dial, 0);
        eventFilterDrag(*dial, 20);
        // Empties the stacks in the middle of the drag, after its step was pushed, so that
        // whatever is counted later comes from the second half.
        object->MAPI_flushUndoBuffers();
        if (c.undoOnEmptyStack) {
            // There is nothing to undo, so the call fails; the rows with this flag show that the
            // attempt alone has an effect on the running drag.
            EXPECT_EQ(object->MAPI_performUndoRedo(true), E_FAIL) << c.name;
        }
        // A hover is not part of the drag and must not use up the fresh record that the next real
        // change is due.
        if (c.hoverBetween)
            eventFilterMouse(*dial, QEvent::MouseMove, eventFilterPointAt(25), Qt::NoButton, Qt::NoButton);
        // The new record has to hold this value, reached in the middle of the drag, and not the 64
        // from before the press.
        int const before = volume();
        eventFilterDrag(*dial, 50);
        eventFilterRelease(*dial, 50);
        ASSERT_NE(volume(), before) << c.name;
        EXPECT_EQ(object->undoStackSize(), c.recorded) << c.name;
        if (c.recorded) {
            ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
            EXPECT_EQ(volume(), before) << c.name;
        }
    }
}

// ---- note callbacks ------------------------------------------------------------------------------

TEST_F(VornEventFilter, NoteCallbacksGetTheirReceiverAndAreKeptWhenANewOneIsRefused) {
    QObject receiver;
    QObject other;
    ASSERT_EQ(object->MAPI_setNoteOnCallback(eventFilterNoteOn, &receiver), S_OK);
    ASSERT_EQ(object->MAPI_setNoteOffCallback(eventFilterNoteOff, &other), S_OK);
    // Both a missing receiver and a missing function are refused, and the callback registered
    // before stays in force, as the notes below show.
    EXPECT_EQ(object->MAPI_setNoteOnCallback(eventFilterOtherNoteOn, nullptr), E_FAIL);
    EXPECT_EQ(object->MAPI_setNoteOnCallback(nullptr, &other), E_FAIL);
    EXPECT_EQ(object->MAPI_setNoteOffCallback(nullptr, &receiver), E_FAIL);

    SignalRecord<int, int, int> noteOn(companion(), &VornQObject_tollan::noteOn);
    companion()->emitNoteOn(3, 60, 100);
    companion()->emitNoteOff(15, 61, 0);
    // Two different receivers are used, so a mix-up between the note-on and note-off registrations
    // would show in the addresses.
    EXPECT_EQ(eventFilterNotes(), (std::vector<EventFilterNote>{{"on", &receiver, 3, 60, 100},
                                                                {"off", &other, 15, 61, 0}}));
    // The Qt signal is sent as well as the callback, so a listener of either kind hears the note.
    EXPECT_EQ(noteOn.count(), 1);

    eventFilterNotes().clear();
    ASSERT_EQ(object->MAPI_clearNoteOnCallback(), S_OK);
    companion()->emitNoteOn(1, 2, 3);
    companion()->emitNoteOff(4, 5, 6);
    // Clearing the note-on callback leaves the note-off callback registered, while the signal
    // still counts the second note-on.
    EXPECT_EQ(eventFilterNotes(), (std::vector<EventFilterNote>{{"off", &other, 4, 5, 6}}));
    EXPECT_EQ(noteOn.count(), 2);
}

TEST_F(VornEventFilter, ACallbackWhoseReceiverIsGoneIsNotCalled) {
    auto receiver = std::make_unique<QObject>();
    ASSERT_EQ(object->MAPI_setNoteOnCallback(eventFilterNoteOn, receiver.get()), S_OK);
    // The receiver dies while it is still registered; a call with its old address would hand the
    // callback a dangling pointer.
    receiver.reset();
    companion()->emitNoteOn(0, 64, 1);
    EXPECT_TRUE(eventFilterNotes().empty());
}

TEST_F(VornEventFilter, StoppingNotesSilencesTheCallbacksAndSendsAllOffOncePerStop) {
    QObject receiver;
    ASSERT_EQ(object->MAPI_setNoteOnCallback(eventFilterNoteOn, &receiver), S_OK);
    ASSERT_EQ(object->MAPI_setNoteOffCallback(eventFilterNoteOff, &receiver), S_OK);
    SignalRecord<> allOff(companion(), &VornQObject_tollan::noteAllOff);

    object->MAPI_stopRecieveNoteOn(true);
    // The second stop changes nothing, so it must not announce a second all-off.
    object->MAPI_stopRecieveNoteOn(true);
    EXPECT_EQ(allOff.count(), 1);
    companion()->emitNoteOn(0, 60, 1);
    companion()->emitNoteOff(0, 60, 0);
    EXPECT_TRUE(eventFilterNotes().empty());

    object->MAPI_stopRecieveNoteOn(false);
    // Lifting the stop sends no all-off. It does re-arm it, so the next stop counts as a new one
    // and brings the total to 2.
    EXPECT_EQ(allOff.count(), 1);
    companion()->emitNoteOn(0, 60, 1);
    EXPECT_EQ(eventFilterNotes().size(), 1u);
    object->MAPI_stopRecieveNoteOn(true);
    EXPECT_EQ(allOff.count(), 2);
}

} // namespace
