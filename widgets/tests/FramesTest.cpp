// Background and focus frames, the cached-picture rules they share with the
// bound widgets, and the linked-address list of widgets with further
// parameters.
#include "TestImages.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/memapi/tests/ValueMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/BgFrame.h"
#include "widgets/FocusFrame.h"
#include "widgets/UndoAddressList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace {

using tollan_test::pixel;
using tollan_test::renderWidget;
using tollan_test::solidPixmap;
using tollan_test::ValueMemAPI;

// Passed to renderWidget() as the colour behind the widget, so a pixel that still has it
// afterwards was not painted by the frame.
const QColor kFramesMagenta(255, 0, 255);

// Counts the rebuilds of its picture.
class CountingFrame : public CBgFrame_tollan {
public:
    using CBgFrame_tollan::CBgFrame_tollan;
    int primitives = 0;
    // Returning false turns off the sharing of a widget-sized background, so a rebuild has to go
    // through repaintScreenPrimitive(), where it can be counted.
    bool drawsBackgroundAlone() const override { return false; }
    void repaintScreenPrimitive(QPainter& painter) override {
        ++primitives;
        CBgFrame_tollan::repaintScreenPrimitive(painter);
    }
};

TEST(BgFrameTest, MetaObjectAndSizeHints) {
    CBgFrame_tollan frame(nullptr, "page");
    EXPECT_STREQ(frame.metaObject()->className(), "CBgFrame");
    EXPECT_EQ(frame.objectName(), QStringLiteral("page"));
    EXPECT_EQ(frame.sizeHint(), QSize(100, 100));
    EXPECT_EQ(frame.minimumSizeHint(), QSize(0, 0));
    EXPECT_TRUE(frame.setProperty("backgroundPixmap", solidPixmap(4, 4, Qt::red)));
    EXPECT_EQ(frame.backgroundPixmap().size(), QSize(4, 4));
}

// Without a background the inside must stay unpainted. The line is 2 pixels wide on a 40 by 30
// frame, so (0, 0) lies on it and (20, 15) lies well inside.
TEST(BgFrameTest, NullBackgroundPaintsOnlyTheFrame) {
    CBgFrame_tollan frame;
    frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    frame.setLineWidth(2);
    frame.resize(40, 30);
    const QImage image = renderWidget(frame, kFramesMagenta);
    EXPECT_NE(pixel(image, 0, 0), kFramesMagenta);   // the frame line
    EXPECT_EQ(pixel(image, 20, 15), kFramesMagenta); // nothing inside
}

TEST(BgFrameTest, BackgroundPixmapUnderTheFrame) {
    CBgFrame_tollan frame;
    frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    frame.resize(40, 30);
    frame.setBackgroundPixmap(solidPixmap(40, 30, QColor(0, 200, 0)));
    // Setting the pixmap just marks the cached picture. The rendering below rebuilds it at the
    // frame's size and clears the mark.
    EXPECT_TRUE(frame.erasePixmapDirty());
    const QImage image = renderWidget(frame, kFramesMagenta);
    EXPECT_EQ(pixel(image, 20, 15), QColor(0, 200, 0));
    EXPECT_FALSE(frame.erasePixmapDirty());
    EXPECT_EQ(frame.erasePixmap().size(), QSize(40, 30));
}

// An unforced flush on a hidden frame must leave the mark set, or the later showing would find
// nothing to rebuild and use an outdated picture. Passing true rebuilds even while hidden.
TEST(BgFrameTest, HiddenFrameRebuildsOnlyWhenShownOrForced) {
    CountingFrame frame;
    frame.resize(20, 20);
    frame.setBackgroundPixmap(solidPixmap(20, 20, Qt::blue));
    frame.flushErasePixmap(false);
    EXPECT_EQ(frame.primitives, 0);
    EXPECT_TRUE(frame.erasePixmapDirty());
    frame.flushErasePixmap(true);
    EXPECT_EQ(frame.primitives, 1);
    // Unmarked: no second rebuild, however often it is flushed.
    frame.flushErasePixmap(true);
    EXPECT_EQ(frame.primitives, 1);
    // This sets the mark again, since the forced flush cleared it. show() then has a reason to
    // rebuild, which brings the count from 1 to 2.
    frame.updateErasePixmap();
    frame.show();
    EXPECT_EQ(frame.primitives, 2);
}

// A background given by its picture's path is read when the frame is shown
// or painted, not when it is set: a hidden page that changes its picture
// reads none. The same path again changes nothing; a pixmap replaces it.
TEST(BgFrameTest, APictureGivenByItsPathIsReadWhenTheFrameIsSeen) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString first = folder.filePath(QStringLiteral("first.png"));
    const QString second = folder.filePath(QStringLiteral("second.png"));
    CBgFrame_tollan frame;
    frame.resize(40, 30);
    frame.setBackgroundPicture(first);
    // Written only now: read at the call, the frame would have no background.
    ASSERT_TRUE(solidPixmap(40, 30, QColor(0, 200, 0)).save(first));
    EXPECT_EQ(pixel(renderWidget(frame, kFramesMagenta), 20, 15), QColor(0, 200, 0));

    // The second path is also set before its file exists. The getter below returns the blue
    // picture before the frame is rendered again, so asking for the background also reads the
    // file.
    frame.setBackgroundPicture(second);
    ASSERT_TRUE(solidPixmap(40, 30, QColor(0, 0, 200)).save(second));
    EXPECT_TRUE(frame.erasePixmapDirty());
    EXPECT_EQ(frame.backgroundPixmap().toImage().pixelColor(5, 5), QColor(0, 0, 200));
    EXPECT_EQ(pixel(renderWidget(frame, kFramesMagenta), 20, 15), QColor(0, 0, 200));
    // The rendering above cleared the mark, and setting the path already in use must not set it
    // again, which would cost a needless rebuild.
    frame.setBackgroundPicture(second);
    EXPECT_FALSE(frame.erasePixmapDirty());

    frame.setBackgroundPixmap(solidPixmap(40, 30, Qt::red));
    EXPECT_EQ(pixel(renderWidget(frame, kFramesMagenta), 20, 15), QColor(Qt::red));
    // An empty path takes away the background, including one that was set as a pixmap and not by a
    // path.
    frame.setBackgroundPicture(QString());
    EXPECT_TRUE(frame.backgroundPixmap().isNull());
}

// A widget-sized 32-bit background is the whole cached picture: shared, not
// drawn again into a copy; anything else is drawn, and the frame looks the same.
TEST(BgFrameTest, WidgetSizedBackgroundIsSharedAsTheCachedPicture) {
    struct Case {
        QSize background;
        bool drawsAlone;
        bool shared;
    };
    const Case cases[] = {
        {{40, 30}, true, true},
        {{20, 30}, true, false},
        {{40, 30}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.background.width() << "x" << c.background.height() << " alone "
                                        << c.drawsAlone);
        CountingFrame counting;
        CBgFrame_tollan plain;
        CBgFrame_tollan& frame = c.drawsAlone ? plain : counting;
        frame.resize(40, 30);
        frame.setBackgroundPixmap(solidPixmap(c.background.width(), c.background.height(), QColor(0, 200, 0)));
        frame.flushErasePixmap(false);
        EXPECT_TRUE(frame.erasePixmapDirty()); // hidden: left for its showing
        const QImage image = renderWidget(frame, kFramesMagenta);
        EXPECT_FALSE(frame.erasePixmapDirty());
        // Copies of a QPixmap keep the same cacheKey() until one of them is changed, so equal keys
        // prove that the cached picture is the background itself and not a redrawn copy.
        EXPECT_EQ(frame.erasePixmap().cacheKey() == frame.backgroundPixmap().cacheKey(), c.shared);
        EXPECT_EQ(pixel(image, 10, 15), QColor(0, 200, 0));
        // A background 20 pixels wide covers columns 0 to 19. Column 10 is green in the three
        // cases, but column 30 keeps the magenta in the narrow one, so the background is neither
        // stretched nor tiled.
        EXPECT_EQ(pixel(image, 30, 15), c.background.width() == 40 ? QColor(0, 200, 0) : kFramesMagenta);
    }
}

TEST(BgFrameTest, PolishMarksThePictureAndCallsPolish) {
    CountingFrame frame;
    // The mark is cleared first, so that finding it set afterwards can only be the work of the
    // polish.
    frame.setErasePixmapDirty(false);
    frame.ensurePolished();
    EXPECT_TRUE(frame.erasePixmapDirty());
}

// With no area there is no picture to build, so the cached one stays null. The mark is cleared all
// the same, so the frame does not count as waiting for a rebuild.
TEST(BgFrameTest, ZeroSizeFramePaintsNothingAndDoesNotFail) {
    CBgFrame_tollan frame;
    frame.resize(0, 0);
    frame.setBackgroundPixmap(solidPixmap(10, 10, Qt::blue));
    frame.flushErasePixmap(true);
    EXPECT_TRUE(frame.erasePixmap().isNull());
    EXPECT_FALSE(frame.erasePixmapDirty());
}

// The frame holds inner, which holds innermost, so the line edit is a grandchild and the frame
// must look further up than the direct parent. The other line edit is a sibling of the frame.
TEST(FocusFrameTest, ReportsFocusMovingIntoADescendantOnly) {
    QWidget window;
    auto* frame = new CFocusFrame_tollan(&window, "focus");
    auto* inner = new QWidget(frame);
    auto* innermost = new QLineEdit(inner);
    auto* outside = new QLineEdit(&window);
    EXPECT_STREQ(frame->metaObject()->className(), "CFocusFrame");
    int trueCount = 0;
    int falseCount = 0;
    // qOverload picks the bool form of hadFocus. The lambda counts true and false apart, so a
    // report of lost focus would show up in falseCount.
    QObject::connect(frame, qOverload<bool>(&CFocusFrame_tollan::hadFocus), frame,
                     [&](bool focus) { (focus ? trueCount : falseCount)++; });

    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The application's signal is emitted by hand, so the test needs no visible window and no real
    // keyboard focus.
    emit app->focusChanged(outside, innermost);
    EXPECT_EQ(trueCount, 1);
    // The frame itself counts as inside, even when the focus comes from one of its own
    // descendants: the count rises to 2.
    emit app->focusChanged(innermost, frame);
    EXPECT_EQ(trueCount, 2);
    // Neither leaving the frame nor losing the focus altogether is reported, so both counts stay
    // as they were.
    emit app->focusChanged(innermost, outside);
    emit app->focusChanged(outside, nullptr);
    EXPECT_EQ(trueCount, 2);
    EXPECT_EQ(falseCount, 0);
}

// A bound widget with further parameters, the way such widgets copy them.
class LinkedWidget : public QWidget, public TMemProxy_tollan {
public:
    LinkedWidget() : links(this) {}
    // Disconnects in the destructor's body, while links and the QWidget base still exist.
    ~LinkedWidget() override { disconnectMemAPI(); }
    void connectMemAPI() override {}
    void process(const Q_UINT8* data, int operation, Q_UINT32) override {
        if (operation != kMemProxyCopy || !data || !memAPI || !memAPIReady())
            return;
        // For a copy, the data pointer carries the address of a QDataStream and not bytes. The
        // const is cast away because writing changes the stream.
        auto& stream = const_cast<QDataStream&>(*reinterpret_cast<const QDataStream*>(data));
        // The widget's own record goes out before those of the links. A reader of the stream meets
        // them in this order, so swapping the two calls would change the copied data.
        TParamInfoWriter(*this, memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr), &stream, -1);
        links.copyRecords(stream);
    }
    TUndoAddressList links;
};

// An empty entry keeps its place with a notifier that has an empty address, so index 2 still
// belongs to the third entry. The notifiers are children of the owner given to the list.
TEST(UndoAddressListTest, EmptyPartBetweenSeparatorsMakesANotifierToo) {
    QObject owner;
    TUndoAddressList list(&owner);
    list.setText(QStringLiteral("01Voice/A;;01Voice/B"));
    ASSERT_EQ(list.notifiers().size(), 3);
    EXPECT_EQ(list.notifiers()[0]->namedAddress(), QStringLiteral("01Voice/A"));
    EXPECT_TRUE(list.notifiers()[1]->namedAddress().isEmpty());
    EXPECT_EQ(list.notifiers()[2]->parent(), &owner);

    // A new text replaces the old notifiers; an empty one leaves none.
    QPointer<CSimpleNotifier_tollan> old = list.notifiers()[0].data();
    list.setText(QString());
    // A QPointer turns null when its object is destroyed, so this shows that setText() deletes the
    // old notifiers at once and does not leave them to the event loop.
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(list.notifiers().isEmpty());
}

TEST(UndoAddressListTest, CopyWritesOwnRecordFirstAndSkipsGoneOrUnboundLinks) {
    ValueMemAPI memory;
    memory.nameAddress(QStringLiteral("Voice/Main"), 3, 1);
    memory.nameAddress(QStringLiteral("Voice/A"), 3, 2);
    memory.nameAddress(QStringLiteral("Voice/B"), 3, 4);
    memory.setStored(3, 1, 0, 11);
    memory.setStored(3, 2, 0, 22);
    memory.setStored(3, 4, 0, 44);
    QWidget page;
    auto* widget = new LinkedWidget;
    widget->setParent(&page);
    widget->setNamedAddress(QStringLiteral("00Voice/Main"));
    widget->links.setText(QStringLiteral("00Voice/A;00Voice/B"));
    // The widget must already be a child of the page and have its addresses by now, because the
    // memory is assigned through the page.
    memory.MAPI_assignServer(&page, 0);

    const auto copy = [&] {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            widget->copyParameters(out, 0);
        }
        QDataStream in(bytes);
        std::vector<std::pair<short, int>> records;
        // One reader serves for the whole stream: it starts without a stream and read() refills it
        // for each record until the data ends.
        TParamInfoReader record(nullptr);
        while (!in.atEnd() && record.read(in))
            records.emplace_back(record.parameter, record.value);
        return records;
    };
    EXPECT_EQ(copy(), (std::vector<std::pair<short, int>>{{1, 11}, {2, 22}, {4, 44}}));

    // The unbound link stays in the list, but the copy must skip it: the record of parameter 4
    // disappears and the other two keep their order.
    widget->links.notifiers()[1]->disconnectMemAPI();
    EXPECT_EQ(copy(), (std::vector<std::pair<short, int>>{{1, 11}, {2, 22}}));
    // The list has to notice that a notifier was deleted by someone else. With link 0 gone and
    // link 1 unbound, the widget's own record is left.
    delete widget->links.notifiers()[0].data();
    EXPECT_EQ(copy(), (std::vector<std::pair<short, int>>{{1, 11}}));
    // Deleting a child takes it out of the page's children, so the page does not delete it a
    // second time.
    delete widget;
}

} // namespace
