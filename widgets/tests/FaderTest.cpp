// The fader: value flipping, the centre detent, the memory's fader law,
// binding (notifications from other threads, paste, reset, copy, typed
// numbers with an undo point, the display text) and its pictures (strip
// frames, thumb frames, no thumb without frames).
#include "SliderMemAPI.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/Fader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QTimer>

#include <thread>

namespace {

using tollan_test::cellColor;
using tollan_test::drainEvents;
using tollan_test::press;
using tollan_test::processEventsUntil;
using tollan_test::release;
using tollan_test::renderWidget;
using tollan_test::ServerUse;
using tollan_test::SliderMemAPI;
using tollan_test::solidPixmap;
using tollan_test::spriteSheet;

// The one parameter that the bound tests use. The channel has to agree with the "03" at the start
// of the address given to the fader.
constexpr short kFaderBlock = 7;
constexpr short kFaderParameter = 21;
constexpr short kFaderChannel = 3;

// A horizontal fader with a 10 x 10 thumb and width - 10 pixels of travel.
void setUpHorizontalFader(CFader_tollan& fader, int width, int minimum, int maximum) {
    fader.setOrientation(Qt::Horizontal);
    fader.setThumbImage(solidPixmap(10, 10, Qt::white));
    fader.resize(width, 10);
    // The travel is the width less the thumb's 10 pixels. A width of 110 gives 100, so with a
    // range of 0..100 the thumb's position in pixels equals the value.
    fader.setRange(minimum, maximum);
}

TEST(FaderFlipTest, FlippedRangesMirrorOntoThemselvesOrNegate) {
    struct Case {
        int low, high, value, flipped;
    };
    // The range decides the rule: 127 - 27 = 100 when it starts at zero, -127 + 27 = -100 when it
    // ends at zero, plain negation otherwise. Negating -64 gives 64, one above the maximum of 63,
    // and the result is not clamped.
    const Case cases[] = {
        {0, 127, 27, 100}, {0, 127, 0, 127},    // hi - v
        {-64, 63, 10, -10}, {-64, 63, -64, 64}, // -v
        {-127, 0, -27, -100}, {-127, 0, 0, -127}, // lo - v
    };
    CFader_tollan fader;
    for (const Case& c : cases)
        EXPECT_EQ(fader.applyFlipedTransformation(c.value, c.low, c.high), c.value) << "unflipped";
    fader.setFlipValues(true);
    for (const Case& c : cases)
        EXPECT_EQ(fader.applyFlipedTransformation(c.value, c.low, c.high), c.flipped)
            << c.low << ".." << c.high << " " << c.value;
}

TEST(FaderFlipTest, AFlippedVerticalFaderShowsItsMaximumAtTheTop) {
    CFader_tollan fader;
    fader.setThumbImage(solidPixmap(10, 10, Qt::white));
    // The height of 137 less the 10 pixel thumb leaves 127 pixels of travel, one for each step of
    // the range.
    fader.resize(10, 137);
    fader.setRange(0, 127);
    fader.setFlipValues(true);
    fader.setValue(127);
    EXPECT_EQ(fader.thumbPosition(), 0);
    fader.setValue(0);
    EXPECT_EQ(fader.thumbPosition(), 127);
    // Fine adjustment: moving up raises the value.
    fader.setValue(60);
    const int top = fader.thumbPosition();
    press(fader, QPoint(6, top + 5 + 3));
    // A first move with Shift at the point of the press starts the fine adjustment without
    // changing anything. The 20 pixels upwards that follow raise the value by only 5, from 60 to
    // 65, which is four pixels a step.
    tollan_test::drag(fader, QPoint(6, top + 5 + 3), Qt::ShiftModifier);
    tollan_test::drag(fader, QPoint(6, top + 5 + 3 - 20), Qt::ShiftModifier);
    EXPECT_EQ(fader.value(), 65);
    release(fader, QPoint(6, top - 12));
}

TEST(FaderCentreTest, CentreValues) {
    struct Case {
        int low, high, centre;
    };
    // The expected centres equal (low + high + 1) / 2 in whole numbers: (0 + 127 + 1) / 2 = 64,
    // while 0..126 gives 127 / 2 = 63. A range of a single value is its own centre.
    const Case cases[] = {{-64, 63, 0}, {0, 127, 64}, {0, 126, 63}, {-3, 0, -1}, {5, 5, 5}};
    CFader_tollan fader;
    for (const Case& c : cases) {
        fader.setRange(c.low, c.high);
        EXPECT_EQ(fader.getCenterValue(), c.centre) << c.low << ".." << c.high;
    }
}

TEST(FaderCentreTest, StopCenterAbsolutelyGivesTheMiddlePixelTheCentreValue) {
    struct Case {
        int low, high, plain, centred;
    };
    // 101 pixels of travel: the middle pixel is 50.
    const Case cases[] = {{-64, 63, -1, 0}, {0, 127, 63, 64}};
    // Pixel 50 of 101 lies at 50 * 127 / 101 = 62.9 steps, rounded to 63, which is one short of
    // the centre. With the option on it gives the centre value itself, while pixel 51 keeps its
    // ordinary value, so both pixels then share the centre.
    for (const Case& c : cases) {
        CFader_tollan fader;
        setUpHorizontalFader(fader, 111, c.low, c.high);
        ASSERT_EQ(fader.available(), 101);
        EXPECT_EQ(fader.valueFromPosition(50), c.plain);
        fader.setStopCenterAbsolutely(true);
        EXPECT_EQ(fader.valueFromPosition(50), c.centred);
        EXPECT_EQ(fader.valueFromPosition(51), c.plain + 1);
    }
}

// ---- Bound ------------------------------------------------------------------------------------

class BoundFaderTest : public ::testing::Test {
protected:
    BoundFaderTest() {
        memory.nameAddress(QStringLiteral("Part/Level"), kFaderBlock, kFaderParameter);
        memory.maximum = 100;
        memory.setStored(kFaderBlock, kFaderParameter, kFaderChannel, 40);
        fader = new CFader_tollan(&page);
        // The range of 0..1023 is deliberately not the memory's, so a test can see that binding
        // replaces it with 0..100.
        setUpHorizontalFader(*fader, 110, 0, 1023);
        // The leading "03" selects channel 3; the rest is the name registered with the memory
        // above.
        fader->setNamedAddress(QStringLiteral("03Part/Level"));
    }
    // The fader goes first and the events still posted are then worked off, while the memory and
    // the server exist. Left to the page, the fader would be deleted only after that.
    ~BoundFaderTest() override {
        delete fader;
        drainEvents();
    }
    // Not part of the constructor, so that a test can change the memory or the fader before the
    // first values are loaded.
    void bind() { memory.MAPI_assignServer(&page, 0); }
    int stored() const { return memory.stored(kFaderBlock, kFaderParameter, kFaderChannel); }

    ServerUse server;
    SliderMemAPI memory;
    QWidget page;
    CFader_tollan* fader = nullptr;
};

TEST_F(BoundFaderTest, BindingLoadsRangeAndValueSilently) {
    QStringList texts;
    QObject::connect(fader, &CFader_tollan::textualValueChange, [&](const QString& t) { texts.append(t); });
    // Set before binding, because the display text is already asked for while binding and has to
    // carry this number.
    fader->setTableId(9);
    bind();
    EXPECT_EQ(fader->maxValue(), 100);
    EXPECT_EQ(fader->value(), 40);
    EXPECT_EQ(fader->thumbPosition(), 40);
    // Loading a value is not an edit, so nothing may be written back to the memory.
    EXPECT_TRUE(memory.writes.empty());
    ASSERT_FALSE(texts.isEmpty());
    // The unit comes from the memory's own text. A fader without a memory sends the bare number.
    EXPECT_EQ(texts.last(), QStringLiteral("40 dB"));
    // The display text is asked with the arguments of every bound widget.
    EXPECT_EQ(memory.textPart, kFaderChannel);
    EXPECT_EQ(memory.textTable, 9);
    EXPECT_EQ(memory.textBlock, kFaderBlock);
    EXPECT_EQ(memory.textParameter, kFaderParameter);
}

TEST_F(BoundFaderTest, DragsAreWrittenThroughTheMemory) {
    bind();
    // At value 40 the thumb covers the pixels 40..49, so the press takes hold of it. Moving 20
    // pixels over 100 pixels of travel adds 20 to the value.
    press(*fader, QPoint(46, 8));
    tollan_test::drag(*fader, QPoint(66, 8));
    release(*fader, QPoint(66, 8));
    EXPECT_EQ(fader->value(), 60);
    ASSERT_FALSE(memory.writes.empty());
    EXPECT_EQ(memory.writes.back().value, 60);
    EXPECT_EQ(stored(), 60);
}

TEST_F(BoundFaderTest, HoveringShowsTheInformationAndLeavingHidesItUnlessDragging) {
    bind();
    // The area that counts as hovering. (31, 8) lies inside it and (31, 40) below it, and both
    // moves are sent without a button held.
    fader->setEntireSliderSize(QRect(0, 0, 110, 10));
    tollan_test::sendMouse(*fader, QEvent::MouseMove, QPoint(31, 8), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(memory.informationShown, 1);
    tollan_test::sendMouse(*fader, QEvent::MouseMove, QPoint(31, 40), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(memory.informationHidden, 1);
    // During a drag the information stays, even outside.
    press(*fader, QPoint(46, 8));
    tollan_test::drag(*fader, QPoint(66, 40));
    // The count is still 1 from the hover before, so the move outside with the button held has
    // hidden nothing.
    EXPECT_EQ(memory.informationHidden, 1);
    release(*fader, QPoint(66, 40));
    EXPECT_EQ(fader->sizeHint(), QSize(40, 10));
}

TEST_F(BoundFaderTest, TheSliderModeComesFromTheMemory) {
    memory.slider = 0;
    bind();
    // The press lies well away from the thumb at 40..49. In mode 0 the thumb jumps there: its left
    // edge goes to 75, which puts the pointer 6 pixels inside it.
    press(*fader, QPoint(81, 8));
    EXPECT_EQ(fader->sliderMode(), 0);
    EXPECT_EQ(fader->value(), 75);
    release(*fader, QPoint(81, 8));
    CFader_tollan unbound;
    // Without a memory to ask, the mode falls back to 1.
    EXPECT_EQ(unbound.getSlidermodeMemAPI(), 1);
}

TEST_F(BoundFaderTest, TheMemorysSquareLawIsUsedWhenItAnswers) {
    memory.squareLaw = true;
    bind();
    ASSERT_EQ(fader->available(), 100);
    // The value grows with the square of the position: half the travel gives a quarter of the
    // range, 0.5 * 0.5 * 100 = 25. Backwards it is the root, so 64 lies at 80 and 40 at 63.2, cut
    // to 63.
    EXPECT_EQ(fader->valueFromPosition(50), 25);
    EXPECT_EQ(fader->positionFromValue(25), 50);
    EXPECT_EQ(fader->positionFromValue(64), 80);
    EXPECT_EQ(fader->thumbPosition(), 63); // value 40
    memory.squareLaw = false;               // answers "not implemented"
    // No new binding is needed. The memory is asked at each conversion, and when it gives no
    // answer the fader's linear law applies.
    EXPECT_EQ(fader->valueFromPosition(50), 50);
    EXPECT_EQ(fader->positionFromValue(25), 25);
}

TEST_F(BoundFaderTest, ANotificationFromAnotherThreadActsOnlyAfterThePostedEvent) {
    bind();
    // Changes the memory without telling the fader, which goes on showing 40 until it is notified.
    memory.setStored(kFaderBlock, kFaderParameter, kFaderChannel, 77);
    std::thread other([&] { fader->process(nullptr, kMemProxyNotify, 0); });
    // Once the thread has ended, the call to process() is certainly over. A value that is still 40
    // therefore shows that the call only posted an event, which this thread handles in the loop
    // below.
    other.join();
    EXPECT_EQ(fader->value(), 40);
    EXPECT_TRUE(processEventsUntil([&] { return fader->value() == 77; }));
    drainEvents();
    // Taking over a notified value must not write it back, or a change in the memory would cause
    // another write.
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_EQ(fader->thumbPosition(), 77);
}

TEST_F(BoundFaderTest, PasteTakesOnlyAnIdenticalElementsValue) {
    bind();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The record comes from channel 5 while the fader is bound to channel 3. Paste takes only
        // the value from it, as the 88 is later found under the fader's own address.
        TParamInfoWriter(IMemAPI::TSingleBaseAddress{kFaderBlock, 5, kFaderParameter}, 88, &out, -1);
    }
    struct Case {
        int identical;
        int value;
    };
    // The refused paste has to come first, while the fader still holds 40.
    for (const Case& c : {Case{0, 40}, Case{1, 88}}) {
        memory.identical = c.identical;
        // A new stream for each row, since reading moves the position and the second paste would
        // otherwise find the data used up.
        QDataStream in(bytes);
        // The stream travels through the byte pointer of process(). The message says that it is a
        // stream, so the two must always match.
        fader->process(reinterpret_cast<const Q_UINT8*>(&in), kMemProxyPaste, 0);
        EXPECT_EQ(fader->value(), c.value) << c.identical;
        EXPECT_EQ(stored(), c.value);
    }
}

TEST_F(BoundFaderTest, ResetAlternativeResetAndCopy) {
    memory.defaults.insert(kFaderParameter, 12);
    bind();
    fader->process(nullptr, kMemProxyReset, 0);
    EXPECT_EQ(fader->value(), 12);
    EXPECT_EQ(stored(), 12);
    // No alternative default: the ordinary one.
    memory.setStored(kFaderBlock, kFaderParameter, kFaderChannel, 50);
    fader->process(nullptr, kMemProxyResetAlt, 0);
    EXPECT_EQ(fader->value(), 12);
    // Once an alternative default exists, the alternative reset prefers it to the ordinary 12.
    memory.alternatives.insert(kFaderParameter, 99);
    fader->process(nullptr, kMemProxyResetAlt, 0);
    EXPECT_EQ(fader->value(), 99);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Copying uses the same pointer in the other direction: the fader writes its address and
        // its current value into the stream it is given.
        fader->process(reinterpret_cast<const Q_UINT8*>(&out), kMemProxyCopy, 0);
    }
    QDataStream in(bytes);
    TParamInfoReader record(nullptr);
    ASSERT_TRUE(record.read(in));
    EXPECT_EQ(record.block, kFaderBlock);
    EXPECT_EQ(record.parameter, kFaderParameter);
    EXPECT_EQ(record.channel, kFaderChannel);
    EXPECT_EQ(record.value, 99);
}

TEST_F(BoundFaderTest, ATypedNumberRecordsAnUndoPointFirst) {
    bind();
    fader->acceptNum(42.7);
    // The fraction is cut off rather than rounded, as 42.7 would otherwise give 43.
    EXPECT_EQ(fader->value(), 42);
    ASSERT_EQ(memory.undoPoints.size(), 1u);
    EXPECT_EQ(memory.undoPoints.front(), 0u); // before the write
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes.front().value, 42);
    // With undo switched off the number is still written, but the list of undo points does not
    // grow.
    fader->setUndoEnable(false);
    fader->acceptNum(30);
    EXPECT_EQ(memory.undoPoints.size(), 1u);
    EXPECT_EQ(fader->value(), 30);
    CFader_tollan unbound;
    unbound.setRange(0, 100);
    unbound.acceptNum(50);
    // 50 lies within the range, so it is the missing binding that makes the fader ignore a typed
    // number.
    EXPECT_EQ(unbound.value(), 0);
}

TEST(FaderTextTest, BlockedSignalsSendTheTextFiftyMillisecondsLaterIfUnblocked) {
    CFader_tollan fader;
    fader.setRange(0, 100);
    QStringList texts;
    QObject::connect(&fader, &CFader_tollan::textualValueChange, [&](const QString& t) { texts.append(t); });
    fader.setValue(4);
    EXPECT_EQ(texts, QStringList{QStringLiteral("4")});
    texts.clear();

    fader.blockSignals(true);
    // The text cannot be sent while signals are blocked, so the change starts the timer instead.
    // Unblocking before it runs out lets the waiting text through.
    fader.setValue(5);
    EXPECT_TRUE(texts.isEmpty());
    ASSERT_TRUE(fader.textTimer()->isActive());
    EXPECT_TRUE(fader.textTimer()->isSingleShot());
    EXPECT_EQ(fader.textTimer()->interval(), 50);
    fader.blockSignals(false);
    EXPECT_TRUE(processEventsUntil([&] { return !texts.isEmpty(); }));
    EXPECT_EQ(texts, QStringList{QStringLiteral("5")});

    texts.clear();
    fader.blockSignals(true);
    fader.setValue(6);
    // This time the signals stay blocked until the timer has ended. It fires only once, so the
    // text is lost and is not sent later when signals are allowed again.
    EXPECT_TRUE(processEventsUntil([&] { return !fader.textTimer()->isActive(); }));
    fader.blockSignals(false);
    drainEvents();
    EXPECT_TRUE(texts.isEmpty());
}

// ---- Pictures ------------------------------------------------------------------------------------

QColor stripColour(int frame) {
    // Gives every frame its own colour. It holds for frames 0..127, where the components stay
    // within 0..255; frame 127 gives 254 and 1.
    return QColor(frame * 2, 255 - frame * 2, 40);
}

// The frames lie one below the other, so frame i starts at i times the frame height.
QPixmap stripOf(int frames, const QSize& frame) {
    QPixmap strip(frame.width(), frame.height() * frames);
    QPainter painter(&strip);
    for (int i = 0; i < frames; ++i)
        painter.fillRect(QRect(QPoint(0, i * frame.height()), frame), stripColour(i));
    return strip;
}

TEST(FaderPictureTest, AStripShowsTheFrameOfTheValue) {
    CFader_tollan fader;
    fader.setOrientation(Qt::Horizontal);
    fader.resize(20, 4);
    fader.setRange(0, 127);
    fader.setStripPixmap(stripOf(128, QSize(20, 4)));
    struct Case {
        int value, frame;
    };
    // There are 128 frames for 128 values, so the frame's number equals the value. The two corner
    // pixels show that the frame fills the whole fader and that no row of a neighbouring frame
    // shows.
    for (const Case& c : {Case{64, 64}, Case{0, 0}, Case{127, 127}, Case{100, 100}}) {
        fader.setValue(c.value);
        EXPECT_EQ(fader.stripFrame(), c.frame);
        const QImage image = renderWidget(fader);
        EXPECT_EQ(image.pixelColor(10, 2), stripColour(c.frame)) << c.value;
        EXPECT_EQ(image.pixelColor(0, 0), stripColour(c.frame));
        EXPECT_EQ(image.pixelColor(19, 3), stripColour(c.frame));
    }
}

TEST(FaderPictureTest, AStripFaderWithAnEmptyRangeShowsTheFirstFrame) {
    CFader_tollan fader;
    fader.setOrientation(Qt::Horizontal);
    fader.resize(20, 4);
    fader.setStripPixmap(stripOf(8, QSize(20, 4)));
    // Minimum and maximum are equal, so there is no span from which a share could be worked out.
    // The first frame is shown instead.
    fader.setRange(5, 5);
    fader.setValue(5);
    EXPECT_EQ(fader.stripFrame(), 0);
    EXPECT_EQ(renderWidget(fader).pixelColor(10, 2), stripColour(0));
}

TEST(FaderPictureTest, ATwoFrameThumbShowsItsSecondFrameWhenDisabled) {
    CFader_tollan fader;
    fader.setnSubImages(2);
    setUpHorizontalFader(fader, 110, 0, 100);
    // Two frames of 10 x 10, one below the other, replace the plain thumb. The thumb must keep the
    // size of a single frame, as the 10 x 10 rectangle below confirms.
    fader.setThumbImage(spriteSheet(1, 2, QSize(10, 10)));
    fader.setValue(50);
    fader.updateErasePixmap();
    QImage image = renderWidget(fader);
    // At value 50 the thumb covers the pixels 50..59. Pixel 55 is inside it, while 45 is beside it
    // and shows that the fader draws nothing there.
    EXPECT_EQ(image.pixelColor(55, 5), cellColor(0, 0));
    EXPECT_EQ(image.pixelColor(45, 5), QColor(255, 0, 255));
    EXPECT_EQ(fader.sliderRect(), QRect(50, 0, 10, 10));
    fader.setEnabled(false);
    image = renderWidget(fader);
    EXPECT_EQ(image.pixelColor(55, 5), cellColor(0, 1));
    fader.setEnabled(true);
    // The same second frame can be asked for while the fader is enabled.
    fader.useDisabledImage(true);
    EXPECT_EQ(renderWidget(fader).pixelColor(55, 5), cellColor(0, 1));
}

TEST(FaderPictureTest, NoSubImagesDrawsNoThumb) {
    CFader_tollan fader;
    setUpHorizontalFader(fader, 110, 0, 100);
    fader.setnSubImages(0);
    fader.setValue(50);
    // -1 stands for no frame at all. The travel is still 100, because the thumb's image goes on
    // determining it although it is not drawn.
    EXPECT_EQ(fader.thumbFrame(), -1);
    EXPECT_EQ(fader.available(), 100);
    fader.updateErasePixmap();
    const QImage image = renderWidget(fader);
    EXPECT_EQ(image.pixelColor(55, 5), QColor(255, 0, 255));
    // nSubImages keeps five bits.
    fader.setnSubImages(33);
    // 33 is 100001 in binary, and its lowest five bits leave 1.
    EXPECT_EQ(fader.nSubImages(), 1);
}

TEST(FaderPictureTest, TheBackgroundLiesUnderTheThumb) {
    CFader_tollan fader;
    setUpHorizontalFader(fader, 110, 0, 100);
    // The background is as large as the fader. At value 0 the thumb covers only the pixels 0..9,
    // so (60, 5) must show the background and (5, 5) the white thumb above it.
    fader.setPixmap(solidPixmap(110, 10, QColor(0, 0, 90)));
    fader.setValue(0);
    const QImage image = renderWidget(fader);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(60, 5), QColor(0, 0, 90));
}

} // namespace
