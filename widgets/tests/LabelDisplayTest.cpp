// The value label: texts and the alternative display, binding to a
// parameter and the change kinds, the number entry box, and its pictures.
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/tests/ValueMemAPI.h"
#include "framework/utilities/EditBoxes.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/LabelDisplay.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <thread>
#include <vector>

namespace {

using tollan_test::drainEvents;
using tollan_test::renderWidget;
using tollan_test::ServerUse;
using tollan_test::spriteSheet;
using tollan_test::cellColor;

// The address the tests bind the label to. The three numbers differ, so a block, parameter or
// channel passed in the wrong place shows up in the query and write checks.
constexpr short kLabelBlock = 4;
constexpr short kLabelParameter = 9;
constexpr short kLabelChannel = 2;

// A memory that names values "v<value>" and remembers what it was asked.
class LabelMemory : public tollan_test::ValueMemAPI {
public:
    // One display-text request. The fields stand in the order in which the method below fills them
    // by position, so reordering them here would silently mix up the recorded values.
    struct Query {
        short part;
        int table;
        int value;
        int extra;
        short block;
        short parameter;
    };
    // Mutable because the recording method is const. The thread test also uses the length of this
    // list to count reloads.
    mutable std::vector<Query> queries;

    HRESULT MAPI_getDisplayStringForValue(short part, int table, QString* text, QPixmap*, int value, int extra,
                                          short block, short parameter) const override {
        // The query is recorded before the null check, so a request without a text pointer counts
        // too.
        queries.push_back({part, table, value, extra, block, parameter});
        if (text)
            *text = QStringLiteral("v%1").arg(value);
        return S_OK;
    }
};

class LabelDisplayTest : public ::testing::Test {
protected:
    // Three names of the block get addresses, for parameters 9, 10 and 11. "Voice/Nothing" gets
    // none, which the copy test relies on. The value 12 is stored before any binding, so it is
    // what the first reload finds.
    LabelDisplayTest() {
        memory.nameAddress(QStringLiteral("Voice/Level"), kLabelBlock, kLabelParameter);
        memory.nameAddress(QStringLiteral("Voice/Pan"), kLabelBlock, 10);
        memory.nameAddress(QStringLiteral("Voice/Send"), kLabelBlock, 11);
        memory.setStored(kLabelBlock, kLabelParameter, kLabelChannel, 12);
        label = new CLabelDisplay_tollan(&page, "level");
        label->resize(50, 13);
    }
    // A test may already have deleted the label. The guarded pointer is then null and the delete
    // does nothing. Events still queued are run here, while the page and the memory still exist.
    ~LabelDisplayTest() override {
        delete label.data();
        drainEvents();
    }

    // Assigning the server comes last because it triggers the first reload: by then the label must
    // know its address and whether it may write. The server is assigned to the page, and the label
    // is reached as its child. The address carries a leading "02" that the registered name does
    // not have.
    void bind(bool editable) {
        label->setEditable(editable);
        label->setNamedAddress(QStringLiteral("02Voice/Level"));
        memory.MAPI_assignServer(&page, kLabelChannel);
    }
    int writesTo(short parameter) const {
        int count = 0;
        for (const auto& write : memory.writes)
            count += write.parameter == parameter;
        return count;
    }

    // Members are destroyed in reverse order: the page goes before the memory, and the memory
    // before the server use. Keep this order when adding members.
    ServerUse server;
    LabelMemory memory;
    QWidget page;
    // Becomes null by itself when the label is deleted, whether by a test, the fixture or the
    // page.
    QPointer<CLabelDisplay_tollan> label;
};

TEST_F(LabelDisplayTest, ConstructionDefaults) {
    CLabelDisplay_tollan fresh;
    // The meta-object reports the name without the suffix of the C++ class, so code that compares
    // class names as strings must use the short form.
    EXPECT_STREQ(fresh.metaObject()->className(), "CLabelDisplay");
    EXPECT_EQ(fresh.sizeHint(), QSize(50, 13));
    EXPECT_EQ(fresh.minimumSizeHint(), QSize(0, 0));
    EXPECT_TRUE(fresh.alignment() & Qt::AlignHCenter);
    EXPECT_EQ(fresh.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(fresh.textFormat(), Qt::PlainText);
    EXPECT_EQ(fresh.trimLabel(), QStringLiteral("..."));
    EXPECT_EQ(fresh.nSubImages(), 1);
    EXPECT_EQ(fresh.numDefaultKind(), 1);
    // A null format is the state in which the number entry falls back to one decimal.
    EXPECT_TRUE(fresh.editFormat().isNull());
    EXPECT_FALSE(fresh.property("focusColor").value<QColor>().isValid());
    // Neither setting may take effect: the focus policy stays at click focus and the focus colour
    // stays invalid, even though both are set from outside.
    fresh.setFocusPolicy(Qt::NoFocus);
    fresh.setProperty("focusColor", QColor(Qt::red));
    EXPECT_EQ(fresh.focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(fresh.property("focusColor").value<QColor>().isValid());
    // setProperty returns true only for a property declared in the meta-object, so this also
    // proves that tableId can be set by name.
    EXPECT_TRUE(fresh.setProperty("tableId", 3));
    EXPECT_EQ(fresh.tableId(), 3);
}

// The dirty flag serves as the probe. It is cleared before each call, so finding it set afterwards
// means that the text was really applied, and finding it clear means that the call was skipped as
// a repeat.
TEST_F(LabelDisplayTest, SetTextAppliesOnceAndTheFirstEmptyTextApplies) {
    label->setErasePixmapDirty(false);
    label->setText(QString());
    EXPECT_TRUE(label->erasePixmapDirty()); // the very first text always applies
    label->setErasePixmapDirty(false);
    label->setText(QString());
    EXPECT_FALSE(label->erasePixmapDirty());
    label->setText(QStringLiteral("A"));
    EXPECT_TRUE(label->erasePixmapDirty());
    label->setErasePixmapDirty(false);
    label->setText(QStringLiteral("A"));
    EXPECT_FALSE(label->erasePixmapDirty());
    EXPECT_EQ(label->text(), QStringLiteral("A"));
    EXPECT_EQ(label->displayText(), QStringLiteral("A"));
}

TEST_F(LabelDisplayTest, SetTextNoUnitDropsTheLastTwoCharacters) {
    label->setTextNoUnit(QStringLiteral("12dB"));
    EXPECT_EQ(label->displayText(), QStringLiteral("12"));
    // A text shorter than the two characters to drop gives an empty display.
    label->setTextNoUnit(QStringLiteral("x"));
    EXPECT_EQ(label->displayText(), QString());
}

// Between begin and end a new text goes to the alternative display, and the normal text is kept
// aside to return later. The end call does not lower the count; that happens in the slot, which
// the test calls directly so as not to wait for the timer.
TEST_F(LabelDisplayTest, AlternativeDisplayShowsNewTextsUntilItsEnd) {
    label->setText(QStringLiteral("normal"));
    label->altDisplayBegin();
    label->setText(QStringLiteral("A"));
    EXPECT_EQ(label->displayText(), QStringLiteral("A"));
    label->altDisplayEnd();
    drainEvents();
    EXPECT_EQ(label->displayText(), QStringLiteral("A")); // held until the timer
    EXPECT_EQ(label->altDisplayCount(), 1);
    // The timer's slot, as it runs 700 ms later.
    QMetaObject::invokeMethod(label, "handle_altDisplayEnd", Qt::DirectConnection);
    EXPECT_EQ(label->altDisplayCount(), 0);
    EXPECT_EQ(label->displayText(), QStringLiteral("normal"));
}

// The count runs 2, 1, 0 here. Each run of the slot takes one off, and the normal text comes back
// only when it reaches 0, so the text "B" set at count 1 still goes to the alternative display.
TEST_F(LabelDisplayTest, NestedAlternativeDisplaysEndWithTheLast) {
    label->setText(QStringLiteral("normal"));
    label->altDisplayBegin();
    label->altDisplayBegin();
    label->setText(QStringLiteral("A"));
    label->altDisplayEnd();
    label->handle_altDisplayEnd();
    EXPECT_EQ(label->altDisplayCount(), 1);
    // The alternative slot was emptied: the display shows that until a new text comes.
    label->setText(QStringLiteral("B"));
    EXPECT_EQ(label->displayText(), QStringLiteral("B"));
    label->handle_altDisplayEnd();
    EXPECT_EQ(label->displayText(), QStringLiteral("normal"));
    // An end without a begin is ignored.
    label->altDisplayEnd();
    // Running the slot at 0 must leave the count at 0. A negative count would swallow the next
    // begin.
    label->handle_altDisplayEnd();
    EXPECT_EQ(label->altDisplayCount(), 0);
}

// The count would reveal an accepted call: the end alone does not lower it, so a begin that took
// effect would leave 1 behind. The join comes before the check, so the two threads do not touch
// the label at the same time.
TEST_F(LabelDisplayTest, AlternativeDisplayIgnoresOtherThreads) {
    std::thread worker([this] {
        label->altDisplayBegin();
        label->altDisplayEnd();
    });
    worker.join();
    EXPECT_EQ(label->altDisplayCount(), 0);
}

TEST_F(LabelDisplayTest, BoundLabelShowsTheDisplayStringAndWritesNothing) {
    // Index base and table are set before binding so that the first query already carries them.
    // The part asked for is the channel plus the index base, here 2 + 3 = 5.
    label->setIndexBase(3);
    label->setTableId(5);
    bind(false);
    EXPECT_EQ(label->displayText(), QStringLiteral("v12"));
    ASSERT_FALSE(memory.queries.empty());
    // This refers to an element inside the list. The change further down adds a query and may move
    // the elements, so every check on it has to come first.
    const LabelMemory::Query& query = memory.queries.back();
    EXPECT_EQ(query.part, kLabelChannel + 3);
    EXPECT_EQ(query.table, 5);
    EXPECT_EQ(query.value, 12);
    EXPECT_EQ(query.extra, 0);
    EXPECT_EQ(query.block, kLabelBlock);
    EXPECT_EQ(query.parameter, kLabelParameter);
    memory.change(kLabelBlock, kLabelParameter, kLabelChannel, 40);
    EXPECT_EQ(label->displayText(), QStringLiteral("v40"));
    // A label that is not editable leaves the memory alone: a reset writes no value, and a copy
    // puts no bytes into the stream.
    label->reset2defaults(0);
    EXPECT_TRUE(memory.writes.empty());

    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    label->copyParameters(stream, 0);
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(LabelDisplayTest, EditableReloadWritesBackWithoutChasingItsOwnEcho) {
    bind(true);
    ASSERT_EQ(memory.writes.size(), 1u); // the reload at binding writes back
    EXPECT_EQ(memory.writes[0].value, 12);
    // The value is still 12, so the label has nothing new to write. Answering this change with
    // another write could keep the two calling each other. The change to 30 is a new value and
    // gives exactly one more write.
    memory.change(kLabelBlock, kLabelParameter, kLabelChannel, 12); // the echo of that write
    EXPECT_EQ(memory.writes.size(), 1u);
    memory.change(kLabelBlock, kLabelParameter, kLabelChannel, 30);
    ASSERT_EQ(memory.writes.size(), 2u);
    EXPECT_EQ(memory.writes[1].value, 30);
    EXPECT_EQ(label->displayText(), QStringLiteral("v30"));
}

TEST_F(LabelDisplayTest, EditableResetAndAlternativeResetWriteTheDefault) {
    memory.defaultValue = 64;
    bind(true);
    label->reset2defaults(0);
    EXPECT_EQ(memory.stored(kLabelBlock, kLabelParameter, kLabelChannel), 64);
    EXPECT_EQ(label->displayText(), QStringLiteral("v64"));
    // The stored value is changed without telling the label, so the 64 found afterwards can only
    // come from the write of the alternative reset.
    memory.setStored(kLabelBlock, kLabelParameter, kLabelChannel, 3);
    label->reset2AltDefaults(0);
    EXPECT_EQ(memory.stored(kLabelBlock, kLabelParameter, kLabelChannel), 64);
    // A default outside the range is kept inside it.
    memory.defaultValue = 500;
    label->reset2defaults(0);
    // The default of 500 is above the range, which ends at 127, so 127 is written.
    EXPECT_EQ(memory.stored(kLabelBlock, kLabelParameter, kLabelChannel), 127);
}

TEST_F(LabelDisplayTest, PasteTakesARecordOnlyForIdenticalElements) {
    bind(true);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The order here is block, channel, parameter, while the memory's own calls take block,
        // parameter, channel.
        IMemAPI::TSingleBaseAddress other{kLabelBlock, kLabelChannel, kLabelParameter};
        // The temporary writer puts a record with the value 99 into the stream. The block around
        // it closes the stream before the bytes are read.
        TParamInfoWriter(other, 99, &out, -1);
    }
    // This switch decides whether the pasted record is accepted. At 0 the label ignores the 99 and
    // writes its own 12 again; at 1 it takes the 99.
    memory.identical = 0;
    const size_t before = memory.writes.size();
    {
        QDataStream in(bytes);
        label->pasteParameters(in, 0);
    }
    ASSERT_EQ(memory.writes.size(), before + 1); // keeps its value and writes it back
    EXPECT_EQ(memory.writes.back().value, 12);

    memory.identical = 1;
    {
        // A new stream starts again at the first byte, so the same record is offered a second
        // time.
        QDataStream in(bytes);
        label->pasteParameters(in, 0);
    }
    EXPECT_EQ(memory.stored(kLabelBlock, kLabelParameter, kLabelChannel), 99);
    EXPECT_EQ(label->displayText(), QStringLiteral("v99"));
}

TEST_F(LabelDisplayTest, CopyWritesItsOwnRecordThenTheLinkedOnes) {
    memory.setStored(kLabelBlock, 10, kLabelChannel, 5);
    memory.setStored(kLabelBlock, 11, kLabelChannel, 6);
    // The linked addresses are separated by semicolons. The last one has no registered address and
    // must be left out without ending the copy or leaving a gap.
    label->setUndoNamedAddressList(QStringLiteral("02Voice/Pan;02Voice/Send;02Voice/Nothing"));
    bind(true);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        label->copyParameters(out, 0);
    }
    QDataStream in(bytes);
    std::vector<std::pair<int, int>> records;
    // Three records are expected, but the loop tries a fourth read so that a surplus record would
    // be noticed. The failed read ends the loop.
    for (int i = 0; i < 4; ++i) {
        TParamInfoReader record(nullptr);
        if (!record.read(in))
            break;
        records.push_back({record.parameter, record.value});
    }
    const std::vector<std::pair<int, int>> expected{{kLabelParameter, 12}, {10, 5}, {11, 6}};
    EXPECT_EQ(records, expected);
}

// Calls from a worker thread may only ask for a reload, which then runs on the label's own thread.
// The text therefore stays at "v12" after the join, and once the events are drained the ten
// requests have caused a single query.
TEST_F(LabelDisplayTest, ProcessFromAnotherThreadReloadsOnce) {
    bind(false);
    memory.setStored(kLabelBlock, kLabelParameter, kLabelChannel, 77);
    std::thread worker([this] {
        for (int i = 0; i < 10; ++i)
            label->process(nullptr, 0, 0);
    });
    worker.join();
    EXPECT_EQ(label->displayText(), QStringLiteral("v12"));
    const size_t before = memory.queries.size();
    drainEvents();
    EXPECT_EQ(memory.queries.size(), before + 1);
    EXPECT_EQ(label->displayText(), QStringLiteral("v77"));
}

TEST_F(LabelDisplayTest, DestroyedWhileBoundUnregisters) {
    bind(false);
    // Counted after binding, so that the difference covers only what the deletion does.
    const int before = memory.unregistrations;
    delete label.data();
    EXPECT_EQ(memory.unregistrations - before, 1);
    memory.change(kLabelBlock, kLabelParameter, kLabelChannel, 1); // reaches no label
}

// ---- Number entry ----------------------------------------------------------------

void doubleClick(QWidget& widget) {
    // The event is sent directly and handled before sendEvent returns, so the entry box can be
    // looked up right after this helper.
    const QPointF at(5, 5);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Finds the box by the object name that the edit helper gives it. The result is null as long as
// the label has not created one.
QLineEdit* entryBox(QWidget& widget) {
    return widget.findChild<QLineEdit*>(QString::fromLatin1(NS_Utilities_tollan::kDynamicEditControlName));
}

// Each character is sent as a key press that carries only its text, with key code 0. The finishing
// key is sent as press and release, because the box may act on either: the abort test ends an
// entry with the release of Escape alone.
void type(QLineEdit& box, const QString& text, Qt::Key finish) {
    box.clear();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&box, &press);
    }
    QKeyEvent press(QEvent::KeyPress, finish, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    QKeyEvent release(QEvent::KeyRelease, finish, Qt::NoModifier);
    QApplication::sendEvent(&box, &release);
}

TEST_F(LabelDisplayTest, DoubleClickDoesNothingUnlessEditable) {
    doubleClick(*label);
    EXPECT_EQ(label->numberBox(), nullptr);
    EXPECT_EQ(entryBox(*label), nullptr);
    EXPECT_FALSE(label->isEditing());
}

TEST_F(LabelDisplayTest, NumberEntryProposesTheNumberKeptInTheParametersRange) {
    // A child widget counts as visible only when its parent is shown, so the visibility checks on
    // the box need this.
    page.show();
    bind(true);
    std::vector<double> proposed;
    QObject::connect(label, &CLabelDisplay_tollan::valueChanged, [&](double value) { proposed.push_back(value); });
    // The bound label shows "v12", which is not a plain number. This text gives the box one to
    // start from, and 12 appears as "12.0".
    label->setText(QStringLiteral("12"));
    doubleClick(*label);
    ASSERT_NE(label->numberBox(), nullptr);
    EXPECT_TRUE(label->isEditing());
    QLineEdit* box = entryBox(*label);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("12.0")); // no editFormat: "%.1f"
    EXPECT_TRUE(box->isVisible());

    type(*box, QStringLiteral("64.5"), Qt::Key_Return);
    // Only the first proposal is checked, so the test leaves open whether finishing an entry emits
    // more than one.
    ASSERT_FALSE(proposed.empty());
    EXPECT_DOUBLE_EQ(proposed.front(), 64.5);
    EXPECT_FALSE(label->isEditing());
    EXPECT_FALSE(box->isVisible());
    // The label proposes; it does not write the number itself.
    EXPECT_EQ(memory.stored(kLabelBlock, kLabelParameter, kLabelChannel), 12);

    proposed.clear();
    // The pointer from the first entry is used again, so a finished entry has to hide the box and
    // keep it for the next double click.
    doubleClick(*label);
    type(*box, QStringLiteral("300"), Qt::Key_Return);
    ASSERT_FALSE(proposed.empty());
    // Entries are clamped to both ends of the parameter's range before they are proposed: 300
    // becomes 127, and -5 below becomes 0.
    EXPECT_DOUBLE_EQ(proposed.front(), 127.0);

    proposed.clear();
    doubleClick(*label);
    type(*box, QStringLiteral("-5"), Qt::Key_Return);
    ASSERT_FALSE(proposed.empty());
    EXPECT_DOUBLE_EQ(proposed.front(), 0.0);
}

TEST_F(LabelDisplayTest, NumberEntryUsesTheEditFormatAndAborts) {
    page.show();
    label->setEditable(true);
    label->setEditFormat(QStringLiteral("%.2f"));
    label->setText(QStringLiteral("3"));
    int proposals = 0;
    QObject::connect(label, &CLabelDisplay_tollan::valueChanged, [&](double) { ++proposals; });
    doubleClick(*label);
    QLineEdit* box = entryBox(*label);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("3.00"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
    EXPECT_FALSE(label->isEditing());
    EXPECT_EQ(proposals, 0);
    // Unbound, a number is proposed as entered.
    label->acceptNum(1000.0);
    EXPECT_EQ(proposals, 1);
}

TEST_F(LabelDisplayTest, NothingIsDrawnWhileEditing) {
    // The background is opaque, so if anything were painted during editing, the pixel checked at
    // the end would not have an alpha of 0.
    label->setBackgroundColor(QColor(10, 200, 10));
    label->setEditable(true);
    label->ensurePolished();
    doubleClick(*label);
    label->setErasePixmapDirty(true);
    label->flushErasePixmap(true);
    EXPECT_EQ(label->erasePixmap().toImage().pixelColor(2, 2).alpha(), 0);
}

// ---- Pictures ---------------------------------------------------------------------

QColor shownAt(CLabelDisplay_tollan& label, int x, int y) {
    label.updateErasePixmap();
    return renderWidget(label).pixelColor(x, y);
}

TEST_F(LabelDisplayTest, BackgroundChoices) {
    label->ensurePolished();
    label->setBackgroundColor(QColor(10, 200, 10));
    EXPECT_EQ(shownAt(*label, 2, 2), QColor(10, 200, 10));
    label->setEnabled(false);
    // Without an image, a disabled label shows this fixed colour in place of its own background
    // colour.
    EXPECT_EQ(shownAt(*label, 2, 2), QColor(52, 54, 63));

    // One row of combined image: nothing of it while disabled.
    label->setcombinedImage(spriteSheet(1, 1, QSize(50, 13)));
    EXPECT_EQ(shownAt(*label, 2, 2), QColor(52, 54, 63));
    label->setEnabled(true);
    EXPECT_EQ(shownAt(*label, 2, 2), cellColor(0, 0));

    // Two rows: the last for disabled.
    label->setcombinedImage(spriteSheet(1, 2, QSize(50, 13)));
    label->setnSubImages(2);
    label->setEnabled(false);
    EXPECT_EQ(shownAt(*label, 2, 2), cellColor(0, 1));

    // An empty image switches the combined image off so that the background picture can show. The
    // label is still disabled here, so the picture also takes precedence over the disabled colour.
    // The point checked lies outside the picture's own 5 by 5 pixels.
    label->setcombinedImage(QPixmap());
    label->setBgPixmap(tollan_test::solidPixmap(5, 5, QColor(200, 10, 10)));
    EXPECT_EQ(shownAt(*label, 45, 10), QColor(200, 10, 10)); // stretched to the widget
}

// The rows of the picture that hold text ink, as runs of [first, last].
std::vector<std::pair<int, int>> inkRuns(const QImage& image, const QColor& background) {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = image.pixelColor(x, y) != background;
        if (!ink)
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({y, y});
    }
    return runs;
}

TEST_F(LabelDisplayTest, MultiLineDrawingSplitsAtBracesAndLineBreaks) {
    const QColor background(255, 255, 255);
    label->resize(80, 90);
    label->setBackgroundColor(background);
    label->setForegroundColor(QColor(0, 0, 0));
    label->setLineSpace(4);
    label->ensurePolished();
    // Opening and closing braces both end a line, so this text gives three lines and three runs.
    label->setText(QStringLiteral("one{two}three"));
    EXPECT_EQ(inkRuns(renderWidget(*label), background).size(), 3u);

    label->setText(QStringLiteral("Ab\nAb"));
    const auto single = inkRuns(renderWidget(*label), background);
    label->setText(QStringLiteral("Ab\r\nAb"));
    const auto twoSeparators = inkRuns(renderWidget(*label), background);
    // An empty line leaves no ink, so both texts give two runs and only the position of the second
    // one tells them apart. The size checks stop the test before it reads a run that is not there.
    ASSERT_EQ(single.size(), 2u);
    ASSERT_EQ(twoSeparators.size(), 2u);
    // An empty line lies between the two.
    EXPECT_GE(twoSeparators[1].first - single[1].first, 4);
}

TEST_F(LabelDisplayTest, TrimmedTextIsCutAtTheEnd) {
    const QColor background(255, 255, 255);
    label->resize(30, 13);
    label->setBackgroundColor(background);
    label->setForegroundColor(QColor(0, 0, 0));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->ensurePolished();
    // Sixteen wide letters cannot fit into 30 pixels, so trimming has something to cut.
    label->setText(QStringLiteral("WWWWWWWWWWWWWWWW"));
    label->updateErasePixmap();
    const QImage untrimmed = renderWidget(*label);
    label->setTrim(true);
    label->setTrimLabel(QStringLiteral("."));
    label->updateErasePixmap();
    const QImage trimmed = renderWidget(*label);
    EXPECT_NE(untrimmed, trimmed);
}

TEST_F(LabelDisplayTest, LeftPressEmitsClicked) {
    int clicks = 0;
    QObject::connect(label, &CLabelDisplay_tollan::clicked, [&] { ++clicks; });
    // Both buttons are pressed once, and the total of 1 shows that the right one emits nothing.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), button, button, Qt::NoModifier);
        QApplication::sendEvent(label, &press);
    }
    EXPECT_EQ(clicks, 1);
}

TEST_F(LabelDisplayTest, EnterAndLeaveShowAndHideInformation) {
    bind(false);
    // The events are sent by hand, so the result does not depend on where the real pointer is. The
    // label is bound first because it passes the request to show or hide information on to its
    // memory.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(label, &enter);
    EXPECT_EQ(memory.informationShown, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_EQ(memory.informationHidden, 1);
}

} // namespace
