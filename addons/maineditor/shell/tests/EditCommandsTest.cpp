// The main editor window's edit commands on the real editor core: the part
// clipboard (its bytes, the order of the paste's writes, refused data), the copy
// indicator, the undo report, the copy contexts and the host menus the shell
// builds from the add-ons' records.
#include "MainEditorTestSupport.h"
#include "WindowTestAccess.h"

#include "addons/maineditor/shell/MainEditorAddOn.h"
#include "addons/maineditor/shell/PartClipboard.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/testing/OutsideCheck.h"
#include "framework/utilities/testing/TestsFolder.h"
#include "host/shell/tests/UIServerTestSupport.h"
#include "widgets/LabelDisplay.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimerEvent>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;
using NS_MainEditor_tollan::decodePartClipboard;
using NS_MainEditor_tollan::encodePartClipboard;
using NS_MainEditor_tollan::PartClipboardBlocks;

// The clipboard format name shared by putOnClipboard and clipboardPart. It has to equal the name
// the window's copy and paste use; with another name the helpers would read and fill a slot the
// window does not look at, and the paste tests would see no data.
const QString kPartMime = QStringLiteral("application/x-velkor-tollan-part");

// The real editor core, with the calls a paste makes written to a journal:
// only the outermost calls, not those the core makes of itself inside them.
class JournalCore : public VornIMemAPI_tollan {
public:
    JournalCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    // The journal line holds the part and the byte count but not the bytes, so tests that care
    // about content read the blocks back with blocksOf. The line is built before the core's own
    // method runs, so the count is that of the data as handed in.
    HRESULT MAPI_setMultiPartParam(QByteArray& data, int part) override
    {
        return outer("multiPart " + std::to_string(part) + " " + std::to_string(data.size()),
                     [&] { return VornIMemAPI_tollan::MAPI_setMultiPartParam(data, part); });
    }
    // The words "wait" and "force" are added when their flag is true and left out otherwise. Part
    // 9 with msb 0, lsb 0, program 17, wait true and force false gives "voiceChange 9 0 0 17
    // wait", so an expected line without "force" also checks that force was false.
    HRESULT MAPI_voiceChange(int part, unsigned msb, unsigned lsb, unsigned program, bool wait, bool force) override
    {
        return outer("voiceChange " + std::to_string(part) + " " + std::to_string(msb) + " " + std::to_string(lsb) +
                         " " + std::to_string(program) + (wait ? " wait" : "") + (force ? " force" : ""),
                     [&] { return VornIMemAPI_tollan::MAPI_voiceChange(part, msb, lsb, program, wait, force); });
    }
    HRESULT MAPI_setArpeggioPartParam(QByteArray& data, int part) override
    {
        return outer("arpeggioPart " + std::to_string(part) + " " + std::to_string(data.size()),
                     [&] { return VornIMemAPI_tollan::MAPI_setArpeggioPartParam(data, part); });
    }
    HRESULT MAPI_setArpeggioPartFlag(QByteArray& data, int part) override
    {
        return outer("arpeggioFlag " + std::to_string(part) + " " + std::to_string(data.size()),
                     [&] { return VornIMemAPI_tollan::MAPI_setArpeggioPartFlag(data, part); });
    }
    HRESULT MAPI_setVoiceParam(QByteArray& data, int part) override
    {
        return outer("voice " + std::to_string(part) + " " + std::to_string(data.size()),
                     [&] { return VornIMemAPI_tollan::MAPI_setVoiceParam(data, part); });
    }
    HRESULT MAPI_setIndParam(short block, short parameter, short part, int value, unsigned int flags,
                             IMemAPI::EPostAction action) override
    {
        auto call = [&] { return VornIMemAPI_tollan::MAPI_setIndParam(block, parameter, part, value, flags, action); };
        // Single parameter writes are journaled for block 215, parameter 4 alone, the voice's edit
        // flag. Other writes still go through nested, so that calls the core makes of itself while
        // serving them are not taken for calls of the window.
        if (block != 215 || parameter != 4)
            return nested(call);
        // The three numbers are part, value and post action: "voiceFlag 9 0 1" is part 9, flag
        // cleared, action 1.
        return outer("voiceFlag " + std::to_string(part) + " " + std::to_string(value) + " " +
                         std::to_string(int(action)),
                     call);
    }
    HRESULT MAPI_initialVoiceParam(int part) override
    {
        return outer("initialVoice " + std::to_string(part),
                     [&] { return VornIMemAPI_tollan::MAPI_initialVoiceParam(part); });
    }
    HRESULT MAPI_flushUndoBuffers() override
    {
        return outer("flushUndo", [&] { return VornIMemAPI_tollan::MAPI_flushUndoBuffers(); });
    }
    void MAPI_setStopSendMidi(bool stop) override
    {
        // The core's method returns nothing while outer needs a result to pass on, so the lambda
        // supplies S_OK, which is then dropped. "stopMidi" and "resumeMidi" let a test see that
        // the block writes lie between the two.
        outer(stop ? "stopMidi" : "resumeMidi", [&] {
            VornIMemAPI_tollan::MAPI_setStopSendMidi(stop);
            return S_OK;
        });
    }
    using VornIMemAPI_tollan::MAPI_prepareBulk;
    // The using-declaration above keeps the base's other overloads callable on this class, since
    // an override of one overload hides the rest by name. The bulk type is journaled as its
    // integer value.
    HRESULT MAPI_prepareBulk(Bulk::BulkType type) override
    {
        return outer("prepareBulk " + std::to_string(int(type)),
                     [&] { return VornIMemAPI_tollan::MAPI_prepareBulk(type); });
    }
    HRESULT MAPI_canUndoRedo(bool undo) override
    {
        // A forced answer replaces the core's, so a test can have undo available without making an
        // edit first. With no value set the real core is asked. These queries are not journaled,
        // so they do not disturb the expected order of writes.
        const std::optional<bool>& forced = undo ? undoAvailable : redoAvailable;
        if (forced)
            return *forced ? S_OK : E_FAIL;
        return VornIMemAPI_tollan::MAPI_canUndoRedo(undo);
    }

    // Tests switch this on just around the paste, which keeps their own setup writes out of the
    // journal. Switching it does not empty the journal: loops that paste several times clear it
    // themselves.
    bool recording = false;
    std::vector<std::string> journal;
    // Three states: true and false force the answer of MAPI_canUndoRedo, and no value leaves it to
    // the core. A case loop must call reset() to get back to the core's own answer.
    std::optional<bool> undoAvailable;
    std::optional<bool> redoAvailable;

protected:
    // No instrument answers the paste's voice change: its wait ends at once.
    qint64 voiceChangeWaitClock() const override { return m_waitClock += kVoiceChangeWaitMs; }
    // No sleeping is needed here, because the clock above moves on by kVoiceChangeWaitMs with each
    // reading instead of with real time.
    void voiceChangeWaitSlice(int) override {}

private:
    // Runs a call one level deeper. The core's methods are virtual, so when the core calls itself
    // it lands in the overrides of this class again; the raised depth is how outer tells those
    // inner calls from the window's.
    template <class Call>
    HRESULT nested(Call call)
    {
        ++m_depth;
        const HRESULT result = call();
        --m_depth;
        return result;
    }
    template <class Call>
    HRESULT outer(const std::string& line, Call call)
    {
        // The line is written before the call runs, so the journal lists calls in the order they
        // start, and a call that fails is listed too.
        if (recording && m_depth == 0)
            journal.push_back(line);
        // Going through nested raises the depth for the length of the call. Without it a journaled
        // write that uses another journaled method inside the core would leave two lines, and the
        // expected lists would depend on the core's inner workings.
        return nested(call);
    }

    // Zero means that no call through nested or outer is under way, so the next one comes from
    // outside the core.
    int m_depth = 0;
    // Mutable because the clock method that moves it on is const.
    mutable qint64 m_waitClock = 0;
};

// The journal core set up as the test support's editor core is.
class JournalEditor : public maineditor_test::BasicEditorCore<JournalCore> {
public:
    // Reads the part's four blocks straight from the core and not through the window, in the order
    // the clipboard holds them. Tests use the result as source data for a paste, as the expected
    // content of a copy, and to compare a part before and after.
    PartClipboardBlocks blocksOf(int part)
    {
        PartClipboardBlocks blocks;
        core->MAPI_getMultiPartParam(blocks.multiPart, part);
        core->MAPI_getArpeggioPartParam(blocks.arpeggioPart, part);
        core->MAPI_getArpeggioPartFlag(blocks.arpeggioFlag, part);
        core->MAPI_getVoiceParam(blocks.voice, part);
        return blocks;
    }
};

// The window has no editor core yet: a test must call attachMemAPI before using edit commands,
// unless it wants to see how a detached window answers. Without services there are no host menus,
// which the copy and paste tests do not need.
std::unique_ptr<Window> makeEditWindow(IClientServices* services = nullptr)
{
    return std::make_unique<Window>(false, nullptr, services, nullptr, "edit", Qt::WindowFlags(0x00100000));
}

// Part level, part tab, part context, as a selection of a part leaves them.
void selectPartContext(Window& window, int part)
{
    // The state is set directly, without clicks or a tree selection. The compare flags, the
    // library flag and the edit screen flag are not touched here, so a loop over cases has to put
    // those back itself.
    Access::currentPart(window) = part;
    Access::partLevel(window) = 1;
    Access::selectedTab(window) = 1;
    Access::voiceMode(window) = false;
    Access::copyContext(window) = 1;
}

void putOnClipboard(const QByteArray& data)
{
    // The clipboard takes ownership of the mime object in setMimeData, so it is created on the
    // heap and not deleted here.
    auto* mime = new QMimeData;
    mime->setData(kPartMime, data);
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

QByteArray clipboardPart()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // An empty array stands for three situations: no mime data, no part format, or a part format
    // without bytes. The tests that use this to show a refused copy clear the clipboard first.
    return mime ? mime->data(kPartMime) : QByteArray();
}

QByteArray leBytes(std::initializer_list<int> values)
{
    QByteArray out;
    // Each value becomes one byte, so the caller lays out the byte order. The values 0x10, 0, 0, 0
    // make the four-byte little-endian length 16.
    for (int v : values)
        out.append(char(UINT8(v)));
    return out;
}

QString sha1Hex(const QByteArray& bytes)
{
    // Lower-case hexadecimal text, 40 characters for a SHA-1, in the form the expected output of
    // the outside check is written in.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

bool waitUntil(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    // The condition is tried before the deadline, so one that already holds gives true even with
    // no time left. Nothing but the deadline ends the loop otherwise, and the caller must assert
    // the result to notice a timeout.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Timers fire and windows get shown because events are handled here. The call returns at
        // once when no event is pending, so the loop polls; the 10 ms bound limits how long a run
        // of events can keep it from looking at the condition again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// ---- the clipboard format ----------------------------------------------------------------

TEST(PartClipboardFormat, BlocksAreLengthPrefixedLittleEndian)
{
    const PartClipboardBlocks blocks{QByteArray("A"), QByteArray("BC"), QByteArray(), QByteArray("DEF")};
    // Traced by block: length 1 then "A", length 2 then "BC", length 0 with no data after it,
    // length 3 then "DEF". That is 16 length bytes and 6 data bytes, 22 in total. An empty block
    // still has its length field.
    const QByteArray golden = QByteArray::fromHex("01000000" "41" "02000000" "4243" "00000000" "03000000" "444546");
    EXPECT_EQ(encodePartClipboard(blocks).toHex(), golden.toHex());
    PartClipboardBlocks back;
    // Decoding starts from the fixed bytes and not from the encoder's output, so an error made the
    // same way in both directions cannot cancel itself out.
    ASSERT_EQ(decodePartClipboard(golden, back), 0);
    EXPECT_EQ(back.multiPart, blocks.multiPart);
    EXPECT_EQ(back.arpeggioPart, blocks.arpeggioPart);
    EXPECT_EQ(back.arpeggioFlag, blocks.arpeggioFlag);
    EXPECT_EQ(back.voice, blocks.voice);
}

TEST(PartClipboardFormat, EveryLengthIsCheckedBeforeAnythingIsTaken)
{
    struct Case {
        const char* name;
        QByteArray data;
        // The value decodePartClipboard should return: 0 when the data are accepted, otherwise the
        // number, counted from 1, of the first block that does not fit.
        int failedBlock;
    };
    // Four blocks of one byte, each behind a four-byte length: 20 bytes that decode without error.
    // Several of the broken cases below are made from it by one change.
    const QByteArray ok = QByteArray::fromHex("01000000" "41" "01000000" "42" "01000000" "43" "01000000" "44");
    // Lengths are signed 32-bit values: ffffffff is -1, 00000080 is the lowest negative value, and
    // ffffff7f is 2147483647, which would overflow if it were added to a 32-bit position before
    // being compared with the end. Bytes left over after the last block count as a failure of
    // block 4. A voice of length 0 is valid.
    const Case cases[] = {
        {"whole", ok, 0},
        {"voice of length 0", QByteArray::fromHex("01000000" "41" "00000000" "00000000" "00000000"), 0},
        {"empty", QByteArray(), 1},
        {"length field cut short", QByteArray::fromHex("010000"), 1},
        {"negative first length", QByteArray::fromHex("ffffffff") + ok.mid(4), 1},
        {"second length past the end", QByteArray::fromHex("01000000" "41" "ffffff7f" "42"), 2},
        {"third length field missing", QByteArray::fromHex("01000000" "41" "01000000" "42" "0100"), 3},
        {"third length negative", QByteArray::fromHex("00000000" "00000000" "00000080" "00000000"), 3},
        {"fourth block short", ok.left(ok.size() - 1), 4},
        {"bytes after the fourth block", ok + QByteArray("Z"), 4},
    };
    for (const Case& c : cases) {
        PartClipboardBlocks out;
        // A marker to show that a failed decode leaves the output alone. It matters most for the
        // cases that fail in block 2, 3 or 4, where earlier blocks have already been read
        // correctly.
        out.voice = QByteArray("untouched");
        QString reason;
        EXPECT_EQ(decodePartClipboard(c.data, out, &reason), c.failedBlock) << c.name;
        if (c.failedBlock != 0) {
            EXPECT_EQ(out.voice, QByteArray("untouched")) << c.name;
            // The reason text must name the same block as the return value, so "block 3" goes with
            // a result of 3.
            EXPECT_TRUE(reason.startsWith(QStringLiteral("block %1").arg(c.failedBlock))) << c.name << " "
                                                                                         << reason.toStdString();
        }
    }
}

// ---- copy and paste of a part --------------------------------------------------------------

class PartCopyPasteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window is made before the core is attached, and the clipboard is emptied last. The
        // clipboard belongs to the whole process, so a part left by an earlier test would make
        // canPaste true here.
        window = makeEditWindow();
        ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
        QApplication::clipboard()->clear(QClipboard::Clipboard);
    }
    void TearDown() override { QApplication::clipboard()->clear(QClipboard::Clipboard); }

    // Declared before the window, so that it is destroyed after it: the window holds the core of
    // this editor until its own end.
    JournalEditor editor;
    std::unique_ptr<Window> window;
};

TEST_F(PartCopyPasteTest, CopyPutsSixteenLengthBytesAndTheFourBlocksAsStructReadsThem)
{
    selectPartContext(*window, 5);
    // Checked first so that an empty clipboard below would point to the copy itself and not to a
    // context in which copying is refused.
    ASSERT_TRUE(window->canCopy());
    window->doCopy();

    const QByteArray data = clipboardPart();
    const PartClipboardBlocks blocks = editor.blocksOf(5);
    ASSERT_GT(blocks.multiPart.size(), 0);
    ASSERT_GT(blocks.voice.size(), 0);
    // The 16 is four length fields of four bytes each. The sum also shows that nothing stands
    // before, between or after the blocks.
    EXPECT_EQ(data.size(), 16 + blocks.multiPart.size() + blocks.arpeggioPart.size() + blocks.arpeggioFlag.size() +
                               blocks.voice.size());

    // One line for each block with its number, size and SHA-1, so the outside reader can be
    // compared by text without passing the raw blocks around.
    QString expected;
    int n = 1;
    for (const QByteArray* block : {&blocks.multiPart, &blocks.arpeggioPart, &blocks.arpeggioFlag, &blocks.voice})
        expected += QStringLiteral("block %1 %2 %3\n").arg(n++).arg(block->size()).arg(sha1Hex(*block));
    expected += QStringLiteral("exact\n");
    // python's struct reads the same four blocks, after the tests.
    outside_check::Check({"/usr/bin/python3", (testsFolder() / "part_clipboard_check.py").string(), "part.bin"})
        .withFile("part.bin", data.toStdString())
        .expectOutput(expected.toStdString())
        .submit();

    // The indicator frames part 5's row until its timer ends.
    QLabel* indicator = Access::copyIndicator(*window);
    EXPECT_FALSE(indicator->isHidden());
    // Rows are 27 pixels apart starting at 96, so part 5, counted from 0, has its frame at y = 96
    // + 135 = 231. The width 801 is that of the plain mixer.
    EXPECT_EQ(indicator->geometry(), QRect(2, 96 + 27 * 5, 801, 22));
    // A timer id other than 0 means the timer that hides the frame is running; it goes back to 0
    // when the frame is hidden.
    EXPECT_NE(Access::editCopyIndicatorTimerId(*window), 0);
}

TEST_F(PartCopyPasteTest, CopyIsRefusedOutsideThePartOfAMultiAndDuringACompare)
{
    struct Case {
        const char* name;
        void (*arrange)(Window&);
    };
    // Each entry spoils one condition of a state in which copying is allowed, so a case that fails
    // points to the one check that is missing. The lambdas capture nothing and therefore convert
    // to plain function pointers.
    const Case cases[] = {
        {"voice mode", [](Window& w) { Access::voiceMode(w) = true; }},
        {"audio-input tab", [](Window& w) { Access::selectedTab(w) = 2; }},
        {"common level", [](Window& w) { Access::partLevel(w) = 0; }},
        {"no context", [](Window& w) { Access::copyContext(w) = 5; }},
        {"mixing compare", [](Window& w) { Access::libraryMixingCompareOn(w) = true; }},
        {"voice compare", [](Window& w) { Access::libraryVoiceCompareOn(w) = true; }},
        {"library shown", [](Window& w) { Access::libraryShown(w) = true; }},
    };
    for (const Case& c : cases) {
        // The same window serves the whole table, so the previous case's change has to be undone
        // first. Otherwise a compare flag left on would refuse the later cases for the wrong
        // reason.
        selectPartContext(*window, 3);
        Access::libraryMixingCompareOn(*window) = false;
        Access::libraryVoiceCompareOn(*window) = false;
        Access::libraryShown(*window) = false;
        c.arrange(*window);
        QApplication::clipboard()->clear(QClipboard::Clipboard);
        EXPECT_FALSE(window->canCopy()) << c.name;
        // Called although canCopy said no: the command has to refuse by itself and not rely on a
        // disabled menu item.
        window->doCopy();
        EXPECT_TRUE(clipboardPart().isEmpty()) << c.name;
    }
}

TEST_F(PartCopyPasteTest, PasteWritesTheBlocksInOrderWithMidiStoppedAndNoResendOffline)
{
    ASSERT_EQ(editor.write(45, 3, 2, 17), S_OK);
    // Part 9 must start with another program, or the check for 17 after the paste would hold even
    // if nothing had been written.
    ASSERT_NE(editor.read(45, 3, 9), 17);
    selectPartContext(*window, 2);
    window->doCopy();
    const PartClipboardBlocks source = editor.blocksOf(2);
    selectPartContext(*window, 9);
    ASSERT_TRUE(window->canPaste());

    editor.core->recording = true;
    window->doPaste();
    editor.core->recording = false;

    // Read after the paste on purpose: the voice change must carry the bank and program that the
    // pasted multi part block has just brought to part 9. This is why that block has to be written
    // before the voice change.
    const int msb = editor.read(45, 1, 9);
    const int lsb = editor.read(45, 2, 9);
    const int program = editor.read(45, 3, 9);
    // The whole list is compared, so an extra, missing or swapped call fails. Sending is stopped
    // before the first write and resumed after the undo buffers are flushed; the voice block comes
    // after the voice change, which would otherwise load a voice over it. Offline there is no
    // prepareBulk at the end.
    const std::vector<std::string> expected = {
        "stopMidi",
        "multiPart 9 " + std::to_string(source.multiPart.size()),
        "voiceChange 9 " + std::to_string(msb) + " " + std::to_string(lsb) + " " + std::to_string(program) + " wait",
        "arpeggioPart 9 " + std::to_string(source.arpeggioPart.size()),
        "arpeggioFlag 9 " + std::to_string(source.arpeggioFlag.size()),
        "voiceFlag 9 0 1",
        "voice 9 " + std::to_string(source.voice.size()),
        "initialVoice 9",
        "flushUndo",
        "resumeMidi",
    };
    EXPECT_EQ(editor.core->journal, expected);
    // The pasted multi part block carries part 2's program to part 9.
    EXPECT_EQ(program, 17);
    EXPECT_FALSE(editor.core->isStopSend());
    // Part 9's row: y = 96 + 27 * 9 = 339. The paste marks its target and not the part the data
    // came from.
    EXPECT_EQ(Access::copyIndicator(*window)->geometry(), QRect(2, 96 + 27 * 9, 801, 22));
}

TEST_F(PartCopyPasteTest, PasteOnlineResendsThePartAsABulk)
{
    selectPartContext(*window, 0);
    window->doCopy();
    selectPartContext(*window, 1);
    // These tests set block 216, parameter 3 to 2 to go online and to 0 to go offline. It is
    // written before recording starts and does not appear in the journal.
    ASSERT_EQ(editor.write(216, 3, 0, 2), S_OK);
    editor.core->recording = true;
    window->doPaste();
    editor.core->recording = false;
    // The paste has prepared a bulk that this test has no use for, so it is ended before the core
    // goes away.
    editor.core->MAPI_abortBulk();
    // Guards the next line: with fewer than two entries, end() - 2 would point before the start of
    // the vector.
    ASSERT_GE(editor.core->journal.size(), 2u);
    const std::vector<std::string> tail(editor.core->journal.end() - 2, editor.core->journal.end());
    // The order counts: sending must be on again before the bulk is prepared, or the part would be
    // sent while output is still stopped.
    EXPECT_EQ(tail, (std::vector<std::string>{"resumeMidi", "prepareBulk 12"}));
}

TEST_F(PartCopyPasteTest, AFourthBlockOfLengthZeroLeavesTheVoiceButClearsItsFlag)
{
    const PartClipboardBlocks source = editor.blocksOf(4);
    PartClipboardBlocks withoutVoice = source;
    withoutVoice.voice.clear();
    selectPartContext(*window, 6);
    // The flag is raised first, since a flag that was already 0 could not show that the paste
    // clears it.
    ASSERT_EQ(editor.write(215, 4, 6, 1), S_OK);
    const QByteArray voiceBefore = editor.blocksOf(6).voice;
    putOnClipboard(encodePartClipboard(withoutVoice));

    editor.core->recording = true;
    window->doPaste();
    editor.core->recording = false;

    const std::vector<std::string>& journal = editor.core->journal;
    EXPECT_NE(std::find(journal.begin(), journal.end(), "multiPart 6 " + std::to_string(source.multiPart.size())),
              journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "voiceFlag 6 0 1"), journal.end());
    // The space in "voice " matters. It matches the line of a voice block write, but not
    // "voiceChange 6 ..." or "voiceFlag 6 0 1", which are expected here. Searching backwards from
    // position 0 finds the text only at the start of the line.
    for (const std::string& line : journal)
        EXPECT_NE(line.rfind("voice ", 0), 0u) << line;
    EXPECT_EQ(editor.read(215, 4, 6), 0);
    EXPECT_EQ(editor.blocksOf(6).voice, voiceBefore);
}

TEST_F(PartCopyPasteTest, DataThatDoNotHoldAWholePartWriteNothingAndShowNoIndicator)
{
    // Real blocks of a part, so that the cases below differ from a valid paste only in the damage
    // done to them.
    const QByteArray whole = encodePartClipboard(editor.blocksOf(0));
    struct Case {
        const char* name;
        QByteArray data;
    };
    QByteArray negativeVoice = whole;
    // The fourth length field sits just before the voice block.
    const qsizetype voiceLengthAt = whole.size() - editor.blocksOf(0).voice.size() - 4;
    // The length is little-endian, so the byte at offset 3 is its highest one and 0x80 there sets
    // the sign bit. With four blocks of one byte, for example, the data would be 20 bytes long and
    // the fourth length would start at 20 - 1 - 4 = 15.
    negativeVoice[voiceLengthAt + 3] = char(0x80);
    const Case cases[] = {
        {"cut inside the voice", whole.left(whole.size() - 1)},
        {"one byte too many", whole + QByteArray(1, '\0')},
        {"negative voice length", negativeVoice},
        {"only a length", leBytes({0x10, 0, 0, 0})},
        {"empty", QByteArray()},
    };
    selectPartContext(*window, 7);
    for (const Case& c : cases) {
        putOnClipboard(c.data);
        // Hidden before each paste, so that being hidden afterwards means the paste did not show
        // it.
        Access::copyIndicator(*window)->hide();
        editor.core->journal.clear();
        editor.core->recording = true;
        window->doPaste();
        editor.core->recording = false;
        EXPECT_TRUE(editor.core->journal.empty()) << c.name;
        EXPECT_TRUE(Access::copyIndicator(*window)->isHidden()) << c.name;
        EXPECT_FALSE(editor.core->isStopSend()) << c.name;
    }
}

TEST_F(PartCopyPasteTest, ABlockOfAnotherSizeThanThePartsRefusesThePasteAndChangesNothing)
{
    // Part 2's program differs from part 8's, so a block written shows.
    ASSERT_EQ(editor.write(45, 3, 2, 17), S_OK);
    ASSERT_NE(editor.read(45, 3, 8), 17);
    const PartClipboardBlocks source = editor.blocksOf(2);
    struct Case {
        const char* name;
        void (*resize)(PartClipboardBlocks&);
    };
    // These data decode without error, as the lengths match the blocks; what is wrong is the size
    // compared with the part's own blocks. An empty voice is missing from the table because it is
    // a valid paste that leaves the voice alone, while an empty block of the other three kinds is
    // refused.
    const Case cases[] = {
        {"multi part one byte short", [](PartClipboardBlocks& b) { b.multiPart.chop(1); }},
        {"multi part one byte long", [](PartClipboardBlocks& b) { b.multiPart.append('\0'); }},
        {"multi part empty", [](PartClipboardBlocks& b) { b.multiPart.clear(); }},
        {"arpeggio part one byte short", [](PartClipboardBlocks& b) { b.arpeggioPart.chop(1); }},
        {"arpeggio part empty", [](PartClipboardBlocks& b) { b.arpeggioPart.clear(); }},
        {"arpeggio flags one byte long", [](PartClipboardBlocks& b) { b.arpeggioFlag.append('\0'); }},
        {"arpeggio flags empty", [](PartClipboardBlocks& b) { b.arpeggioFlag.clear(); }},
        {"voice one byte short", [](PartClipboardBlocks& b) { b.voice.chop(1); }},
        {"voice one byte long", [](PartClipboardBlocks& b) { b.voice.append('\0'); }},
    };
    selectPartContext(*window, 8);
    // Online, so that a paste would also send the edit buffer again.
    ASSERT_EQ(editor.write(216, 3, 0, 2), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartClipboardBlocks wrong = source;
        c.resize(wrong);
        // Raised again for each case and before the snapshot, so that both the flag and the blocks
        // are known when the refused paste is tried.
        ASSERT_EQ(editor.write(215, 4, 8, 1), S_OK);
        const PartClipboardBlocks before = editor.blocksOf(8);
        putOnClipboard(encodePartClipboard(wrong));
        Access::copyIndicator(*window)->hide();
        editor.core->journal.clear();

        editor.core->recording = true;
        window->doPaste();
        // doPaste gives no result, so the step behind it is called as well to see that it reports
        // the refusal. Both calls run while recording is on, and neither may leave a line.
        EXPECT_FALSE(Access::editPastePartData(*window, encodePartClipboard(wrong)));
        editor.core->recording = false;

        // No block written, no voice change, the voice's edit flag and its
        // compare baseline kept, the undo kept, nothing sent again.
        EXPECT_EQ(editor.core->journal, std::vector<std::string>{});
        const PartClipboardBlocks after = editor.blocksOf(8);
        EXPECT_EQ(after.multiPart, before.multiPart);
        EXPECT_EQ(after.arpeggioPart, before.arpeggioPart);
        EXPECT_EQ(after.arpeggioFlag, before.arpeggioFlag);
        EXPECT_EQ(after.voice, before.voice);
        EXPECT_EQ(editor.read(215, 4, 8), 1);
        EXPECT_TRUE(Access::copyIndicator(*window)->isHidden());
        EXPECT_FALSE(editor.core->isStopSend());
    }
    editor.core->MAPI_abortBulk();
}

TEST_F(PartCopyPasteTest, PasteIsOfferedOnlyWhenTheClipboardHoldsAPart)
{
    selectPartContext(*window, 3);
    // SetUp has emptied the clipboard, so this is the answer without any data. Then follows data
    // of another kind, and then a real part.
    EXPECT_FALSE(window->canPaste());
    auto* text = new QMimeData;
    text->setText(QStringLiteral("not a part"));
    QApplication::clipboard()->setMimeData(text, QClipboard::Clipboard);
    EXPECT_FALSE(window->canPaste());
    editor.core->recording = true;
    window->doPaste();
    EXPECT_TRUE(editor.core->journal.empty());
    putOnClipboard(encodePartClipboard(editor.blocksOf(3)));
    EXPECT_TRUE(window->canPaste());
    // A part on the clipboard is not enough: in voice mode the context is wrong and paste is
    // refused with the same data.
    Access::voiceMode(*window) = true;
    EXPECT_FALSE(window->canPaste());
}

// ---- the copy indicator --------------------------------------------------------------------

TEST_F(PartCopyPasteTest, TheIndicatorIsAFramedRowAsWideAsTheScreenShows)
{
    struct Case {
        const char* name;
        bool editScreen;
        bool libraryShown;
        int part;
        int width;
    };
    const Case cases[] = {
        {"edit screen", true, false, 0, 286},
        {"mixer beside a pop-up", false, true, 15, 489},
        {"plain mixer", false, false, 8, 801},
    };
    for (const Case& c : cases) {
        // Both flags are set for each case, since the width depends on them together: 286 on the
        // edit screen, 489 on the mixer with a library beside it, 801 on the mixer alone.
        Access::editScreen(*window) = c.editScreen;
        Access::libraryShown(*window) = c.libraryShown;
        Access::editShowCopyIndicator(*window, c.part);
        QLabel* indicator = Access::copyIndicator(*window);
        EXPECT_EQ(indicator->geometry(), QRect(2, 96 + 27 * c.part, c.width, 22)) << c.name;
        // A fixed format with an alpha channel, so that the transparency of the inside can be read
        // whatever format the pixmap has.
        const QImage image = indicator->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(c.width, 22)) << c.name;
        // Two opposite corners, the middle of the top edge and the middle of the left edge stand
        // for the frame. For a width of 286 these are (0,0), (285,21), (143,0) and (0,11).
        for (const QPoint& edge : {QPoint(0, 0), QPoint(c.width - 1, 21), QPoint(c.width / 2, 0), QPoint(0, 11)})
            EXPECT_EQ(QColor::fromRgba(image.pixel(edge)), kColorCopyHighlight) << c.name;
        EXPECT_EQ(qAlpha(image.pixel(c.width / 2, 11)), 0) << c.name;
        // One pixel in from the corner is already transparent, so the frame is one pixel thick and
        // the row's contents stay readable through it.
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << c.name;
    }
}

TEST_F(PartCopyPasteTest, TheIndicatorHidesWhenItsHalfSecondIsOver)
{
    selectPartContext(*window, 1);
    QElapsedTimer clock;
    // Started before the copy, so the measured time includes the timer's full run and cannot come
    // out shorter than it. Five percent off 500 ms is 475 ms, which leaves 450 some room.
    clock.start();
    window->doCopy();
    QLabel* indicator = Access::copyIndicator(*window);
    ASSERT_FALSE(indicator->isHidden());
    ASSERT_TRUE(waitUntil([&] { return indicator->isHidden(); }, test_deadline::kMustComeMs));
    // Qt may fire a coarse timer up to 5 % early.
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_EQ(Access::editCopyIndicatorTimerId(*window), 0);
}

// ---- undo and redo ---------------------------------------------------------------------------

TEST_F(PartCopyPasteTest, TheUndoReportNamesEachPagePathOnceThenNameAndValueLines)
{
    // Three parameters of part 2's multi part page, then one of another block.
    const QList<IMemAPI::TSingleBaseAddress> addresses = {{45, 2, 1}, {45, 2, 2}, {45, 2, 3}, {215, 0, 1}};
    ASSERT_EQ(editor.write(45, 3, 2, 17), S_OK);
    window->performUndoRedo(true, addresses);

    // An address holds block, part, parameter, while the core's getters take block, parameter,
    // part. The lambda takes the order of the address and swaps the last two; mixing them up would
    // ask for another parameter without any error.
    auto path = [&](short block, short part, short parameter) {
        QString text;
        editor.core->MAPI_getParamPath(block, parameter, part, text);
        return text;
    };
    // Builds the lines of one entry: the name on its own line, then the value behind two spaces. A
    // parameter without a name gives the value line alone, with no blank line in its place.
    auto nameAndValue = [&](short block, short part, short parameter) {
        QString name;
        editor.core->MAPI_getParamName(block, parameter, part, name, nullptr);
        QString display;
        editor.core->MAPI_getDisplayStringForValue(part, 0, &display, nullptr, editor.read(block, parameter, part), 0,
                                                   block, parameter);
        return (name.isEmpty() ? QString() : name + QLatin1Char('\n')) + QStringLiteral("  ") + display +
               QLatin1Char('\n');
    };
    ASSERT_FALSE(path(45, 2, 1).isEmpty());
    // The report can be shown to print a shared path once only if the first three addresses really
    // share it, and to print a second path only if the fourth differs. These checks keep the
    // expected text from being right by accident.
    ASSERT_EQ(path(45, 2, 1), path(45, 2, 3));
    ASSERT_NE(path(45, 2, 1), path(215, 0, 1));
    const QString expected = QStringLiteral("Undo\n") + path(45, 2, 1) + QLatin1Char('\n') + nameAndValue(45, 2, 1) +
                             nameAndValue(45, 2, 2) + nameAndValue(45, 2, 3) + path(215, 0, 1) + QLatin1Char('\n') +
                             nameAndValue(215, 0, 1);
    CLabelDisplay_tollan* panel = Access::treeAndInfo(*window)->info();
    EXPECT_EQ(panel->displayText(), expected);
    EXPECT_EQ(expected.count(path(45, 2, 1)), 1);
    EXPECT_NE(Access::infoTimerId(*window), 0);

    window->performUndoRedo(false, {{45, 2, 3}});
    EXPECT_TRUE(panel->displayText().startsWith(QStringLiteral("Redo\n") + path(45, 2, 3) + QLatin1Char('\n')));

    // When the report's time is over the panel is handed back.
    QTimerEvent over(Access::infoTimerId(*window));
    // Delivered at once with the timer's own id, so the test does not have to wait for the
    // report's real time to run out.
    QCoreApplication::sendEvent(window.get(), &over);
    EXPECT_EQ(Access::infoTimerId(*window), 0);
}

TEST_F(PartCopyPasteTest, UndoAndRedoAskTheCoreOnlyWhenAllowed)
{
    // Undo and redo get different answers, so a mix-up of the two queries would show. Below, undo
    // stays available while one blocking state at a time is switched on and off again, which ties
    // each refusal to that state.
    editor.core->undoAvailable = true;
    editor.core->redoAvailable = false;
    EXPECT_TRUE(window->canUndo());
    EXPECT_FALSE(window->canRedo());
    Access::libraryShown(*window) = true;
    EXPECT_FALSE(window->canUndo());
    Access::libraryShown(*window) = false;
    Access::libraryMixingCompareOn(*window) = true;
    EXPECT_FALSE(window->canUndo());
    Access::libraryMixingCompareOn(*window) = false;
    Access::libraryVoiceCompareOn(*window) = true;
    EXPECT_FALSE(window->canUndo());
    Access::libraryVoiceCompareOn(*window) = false;
    editor.core->undoAvailable = false;
    EXPECT_FALSE(window->canUndo());
    // With no core attached the four queries must still answer, and answer no.
    auto detached = makeEditWindow();
    EXPECT_FALSE(detached->canUndo());
    EXPECT_FALSE(detached->canRedo());
    EXPECT_FALSE(detached->canGlobalStore());
    EXPECT_FALSE(detached->canMultiCompare());
}

// ---- copy contexts ---------------------------------------------------------------------------

TEST_F(PartCopyPasteTest, TheVoiceLibraryTakesCopyAndPasteWhileItIsOpen)
{
    auto* voice = new LibraryVoice_tollan(window.get(), window.get());
    // The state of an open voice library is put together by hand: the window's voice library
    // field, the current pop-up and the flag that a library is shown.
    Access::editVoiceLibraryPopup(*window) = voice;
    Access::libraryCurrentPopup(*window) = voice;
    Access::libraryShown(*window) = true;
    selectPartContext(*window, 2);
    // The window passes the question on to the pop-up, whatever the answer is. Asking also moves
    // the copy context from 1, the part, to 0, the voice library, so these queries have a side
    // effect.
    EXPECT_EQ(window->canCopy(), voice->canCopy());
    EXPECT_EQ(Access::copyContext(*window), 0);
    // Put back to 1 so that the next query has to change it by itself; otherwise the 0 left by
    // canCopy would hide a canPaste that does not set the context.
    Access::copyContext(*window) = 1;
    EXPECT_EQ(window->canPaste(), voice->canPaste());
    EXPECT_EQ(Access::copyContext(*window), 0);

    // Another pop-up offers neither and leaves the context alone.
    auto* wave = new LibraryWave(window.get(), window.get());
    Access::editWaveLibraryPopup(*window) = wave;
    Access::libraryCurrentPopup(*window) = wave;
    // A part context and a valid part on the clipboard would allow both commands, so the refusal
    // comes from the open pop-up alone.
    Access::copyContext(*window) = 1;
    putOnClipboard(encodePartClipboard(editor.blocksOf(2)));
    EXPECT_FALSE(window->canCopy());
    EXPECT_FALSE(window->canPaste());
    EXPECT_EQ(Access::copyContext(*window), 1);
}

TEST_F(PartCopyPasteTest, ThePointDecidesTheContextOfAContextMenu)
{
    // The window must be visible, since the points are taken from the real positions of its
    // children on the screen.
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }, test_deadline::kMustComeMs));
    selectPartContext(*window, 4);
    Access::copyContext(*window) = 5;
    putOnClipboard(encodePartClipboard(editor.blocksOf(4)));

    MixerPartL* mixer = Access::mixerPartL(*window);
    ASSERT_TRUE(mixer->isVisible());
    const QPoint onMixer = mixer->mapToGlobal(QPoint(10, 10));
    // The area codes seen here are 1 for the part mixer, 2 for the tree, 4 for the keyboard and 5
    // for none of them.
    EXPECT_EQ(window->areaAt(onMixer), 1);
    EXPECT_TRUE(window->canCopyAt(onMixer));
    // The copy context started at 5, no context, and asking at a point on the mixer has set it to
    // 1. The answer for a context menu therefore depends on the point and not on what was selected
    // before.
    EXPECT_EQ(Access::copyContext(*window), 1);
    EXPECT_TRUE(window->canPasteAt(onMixer));

    const QPoint onKeyboard = Access::keyboardPanel(*window)->mapToGlobal(QPoint(5, 5));
    EXPECT_EQ(window->areaAt(onKeyboard), 4);
    EXPECT_FALSE(window->canCopyAt(onKeyboard));
    EXPECT_FALSE(window->canPasteAt(onKeyboard));
    // A refused point leaves the context as it was, so opening a menu on the keyboard does not
    // lose the part context.
    EXPECT_EQ(Access::copyContext(*window), 1);

    // On the mixer screen the tree's column stays beside the large mixer.
    const QPoint onTree = window->mapToGlobal(QPoint(1013, 10));
    EXPECT_EQ(window->areaAt(onTree), 2);
    // On the tree the answer is whatever the tree's page says, so the two are compared instead of
    // expecting a fixed value; the context moves to 2 in either case.
    EXPECT_EQ(window->canCopyAt(onTree), Access::treeAndInfo(*window)->canCopyPage());
    EXPECT_EQ(Access::copyContext(*window), 2);
    EXPECT_EQ(window->areaAt(window->mapToGlobal(QPoint(900, 1))), 5);
    EXPECT_FALSE(window->canCopyAt(window->mapToGlobal(QPoint(900, 1))));

    Access::voiceMode(*window) = true;
    EXPECT_FALSE(window->canCopyAt(onMixer));
    Access::voiceMode(*window) = false;
    Access::libraryMixingCompareOn(*window) = true;
    EXPECT_FALSE(window->canCopyAt(onMixer));
    EXPECT_FALSE(window->canPasteAt(onMixer));
    EXPECT_FALSE(window->canDrumInitialize(onKeyboard));
}

TEST_F(PartCopyPasteTest, EscapeCancelsTheOpenPopup)
{
    auto* voice = new LibraryVoice_tollan(window.get(), window.get());
    Access::libraryCurrentPopup(*window) = voice;
    window->cancel();
    // A current pop-up that is not shown is left open: cancel goes by the library flag and not by
    // the pointer.
    EXPECT_FALSE(voice->isClosed());
    Access::libraryShown(*window) = true;
    window->cancel();
    EXPECT_TRUE(voice->isClosed());
    // Closed, but not as accepted, so a cancel can be told from a choice made in the pop-up.
    EXPECT_FALSE(voice->closedAccepted());
}

// ---- host menus ------------------------------------------------------------------------------

uiserver_test::FakeCommand menuCommand(const char* path, UINT16 menuOrder, UINT16 itemOrder, UINT16 flags = 0)
{
    // The path holds the menu title and the item text with "[/]" between them. The two order
    // values decide where the menu and the item stand among those of the other add-ons, and flag
    // 0x02 puts a separator before the item.
    uiserver_test::FakeCommand command;
    command.path = QString::fromLatin1(path);
    command.menuOrder = menuOrder;
    command.itemOrder = itemOrder;
    command.flags = flags;
    command.makesPage = false;
    return command;
}

// Builds real host menus from the real main editor add-on and three fake ones, then attaches a
// window to the server that owns them. Tests look at the menus from the host's side with texts and
// enabledRow, and from the window's side with hostMenuAction and the edit commands. The fakes
// journal the commands that reach them.
class EditHostMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names become the prefix of the journal lines, as in "setup:1".
        document.name = "document";
        setup.name = "setup";
        store.name = "store";
        // The owner is filled in before the server is created, as the server is given a pointer to
        // it.
        owner.memory = &memory;
        owner.list = &list;
        hostWindow = std::make_unique<QMainWindow>();
        QMenuBar* bar = hostWindow->menuBar();
        // Keeps the menu bar inside the window on platforms that would otherwise move it to the
        // system's own bar.
        bar->setNativeMenuBar(false);
        auto* main = new QWidget;
        hostWindow->setCentralWidget(main);
        server = std::make_unique<CUserInterfaceServer_tollan>(&owner);
        server->setMainWidget(bar, main);

        auto* addOn = new mainEditorAddOn_tollan(nullptr, CFUUIDBytes{}, false);
        list.append(std::make_unique<TAddOnDescriptor>(QDir(QStringLiteral("/tmp")), nullptr, addOn));
        list.append(uiserver_test::fakeDescriptor(document));
        list.append(uiserver_test::fakeDescriptor(setup));
        if (withStore)
            list.append(uiserver_test::fakeDescriptor(store));
        // Called after the last add-on is in the list, as the menus are built from the list's
        // records in one pass, and before the window is made, which looks for its items in them.
        NS_AddOns_tollan::buildAddOnMenus(&list, &memory, server.get());

        window = makeEditWindow(server.get());
        ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
        selectPartContext(*window, 0);
        QApplication::clipboard()->clear(QClipboard::Clipboard);
    }
    void TearDown() override
    {
        // The window goes first because it uses the server, then the server, which was given the
        // host window's menu bar, then the host window. The list with the add-ons is emptied last.
        window.reset();
        server.reset();
        hostWindow.reset();
        list.clear();
    }

    QMenu* menu(const char* title) const
    {
        // Stays null when the server has no menu of that title. texts and enabledRow use the
        // result without a check, so they are for menus known to exist.
        QMenu* out = nullptr;
        server->menu(QString::fromLatin1(title), &out);
        return out;
    }
    QStringList texts(const char* title) const
    {
        QStringList out;
        // Hidden items are listed as well, because actions() does not leave them out. Positions
        // therefore do not shift with visibility.
        for (QAction* action : menu(title)->actions())
            out << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return out;
    }
    // "1" enabled, "0" disabled, "|" a separator, per position.
    QString enabledRow(const char* title) const
    {
        QString out;
        for (QAction* action : menu(title)->actions())
            out += action->isSeparator() ? QLatin1Char('|')
                                         : (action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0'));
        return out;
    }

    // Positions 0 to 14 of Edit: the main editor's items around those of the
    // setup add-on (500 with a separator before, 600) and of the store add-on
    // (700 with a separator before, 800, 900).
    uiserver_test::FakeAddOn document{"{6C1E39A0-0000-4000-8000-000000000001}",
                                      {menuCommand("&File[/]&New", 100, 100), menuCommand("&File[/]&Open...", 100, 200),
                                       menuCommand("&File[/]&Save", 100, 300),
                                       menuCommand("&File[/]Save &As...", 100, 400)}};
    // The setup and store add-ons' class ids and command numbers: the window
    // knows their items by them.
    uiserver_test::FakeAddOn setup{"{E3D8C25A-D22E-4F31-BC92-EB36645B1D80}",
                                   {menuCommand("&Edit[/]&Initialize Current Mixing...", 200, 500, 0x02),
                                    menuCommand("&Edit[/]I&nitialize Current Part Voice...", 200, 600),
                                    menuCommand("&File[/]&Setup...", 100, 700, 0x02),
                                    menuCommand("&File[/]&Hardware Utility...", 100, 800),
                                    menuCommand("&Bulk[/]&Transmit All...", 300, 100)}};
    // The journal numbers the commands from 1 in list order, so Store Global, second after Import,
    // appears as "store:2". Moving an entry in this list would change which item the window takes
    // it for.
    uiserver_test::FakeAddOn store{"{8D117233-1EDF-F044-94AF-C0DCE4C1CD2D}",
                                   {menuCommand("&File[/]&Import...", 100, 500, 0x02),
                                    menuCommand("&Edit[/]Store Global", 200, 700, 0x02),
                                    menuCommand("&Edit[/]Store Mixing", 200, 800),
                                    menuCommand("&Edit[/]&Store Voice...", 200, 900),
                                    menuCommand("&Bulk[/]&Receive All...", 300, 200)}};
    // Read in SetUp, so a derived fixture must change it before calling the base's SetUp.
    bool withStore = true;
    uiserver_test::ServerMemory memory;
    uiserver_test::FakeOwner owner;
    TAddOnList list;
    std::unique_ptr<QMainWindow> hostWindow;
    std::unique_ptr<CUserInterfaceServer_tollan> server;
    JournalEditor editor;
    std::unique_ptr<Window> window;
};

TEST_F(EditHostMenusTest, TheShellsMenusHoldEveryCommandAtItsPosition)
{
    // Items are merged across add-ons by their order values and not by the order of the add-ons in
    // the list: in File, Import (500) from the store add-on stands before Setup (700), although
    // the setup add-on was added first.
    EXPECT_EQ(texts("&Edit"),
              (QStringList{"&Undo", "&Redo", "|", "&Copy", "&Paste", "|", "&Initialize Current Mixing...",
                           "I&nitialize Current Part Voice...", "|", "Store Global", "Store Mixing", "&Store Voice...",
                           "|", "&Mixing Compare", "&Voice Compare"}));
    EXPECT_EQ(texts("&File"), (QStringList{"&New", "&Open...", "&Save", "Save &As...", "|", "&Import...", "|",
                                           "&Setup...", "&Hardware Utility..."}));
    const QString edit = QStringLiteral("&Edit");
    // Separators count as positions: Undo is 0, Redo 1, the first separator 2, and so on to Store
    // Mixing at 10. The last item, Voice Compare, is 14, so 15 finds nothing.
    EXPECT_EQ(window->hostMenuAction(edit, 10)->text(), QStringLiteral("Store Mixing"));
    // Hidden items keep their place.
    window->hostMenuAction(edit, 6)->setVisible(false);
    EXPECT_EQ(window->hostMenuAction(edit, 7)->text(), QStringLiteral("I&nitialize Current Part Voice..."));
    EXPECT_EQ(window->hostMenuAction(edit, 15), nullptr);
    EXPECT_EQ(window->hostMenuAction(QStringLiteral("&Nothing"), 0), nullptr);
    EXPECT_EQ(window->hostMenuAction(edit, -1), nullptr);
}

// Each case compares the complete rows, so an item switched by mistake fails too. Offline, Edit
// reads "00|10|11|001|00": copy, both initialise items and Store Voice are on. Going online turns
// the store group into "111", adding Store Global and Store Mixing, and switches on Hardware
// Utility, the last item of File.
TEST_F(EditHostMenusTest, EnablingFollowsTheWindowsState)
{
    struct Case {
        const char* name;
        std::function<void(Window&, JournalEditor&)> arrange;
        const char* edit; // positions 0-14
        const char* file; // positions 0-8
        bool bulk;
    };
    auto nothing = [](Window&, JournalEditor&) {};
    // Edit: "ab|cd|ef|ghi|jk" for positions 0-1, 3-4, 6-7, 9-11 and 13-14.
    const Case cases[] = {
        {"offline multi, part selected", nothing, "00|10|11|001|00", "1111|1|10", true},
        {"undo and redo available",
         [](Window&, JournalEditor& e) {
             e.core->undoAvailable = true;
             e.core->redoAvailable = true;
         },
         "11|10|11|001|00", "1111|1|10", true},
        {"online", [](Window&, JournalEditor& e) { e.write(216, 3, 0, 2); }, "00|10|11|111|00", "1111|1|11", true},
        {"a part on the clipboard",
         [](Window&, JournalEditor& e) { putOnClipboard(encodePartClipboard(e.blocksOf(0))); }, "00|11|11|001|00",
         "1111|1|10", true},
        {"voice mode, online",
         [](Window& w, JournalEditor& e) {
             // Voice mode turns off copy, Initialize Current Mixing and Store Mixing. Store Global
             // and Store Voice stay on, hence "101" while online.
             Access::voiceMode(w) = true;
             e.write(216, 3, 0, 2);
         },
         "00|00|01|101|00", "1111|1|11", true},
        {"audio-input tab", [](Window& w, JournalEditor&) { Access::selectedTab(w) = 2; }, "00|00|10|000|00",
         "1111|1|10", true},
        {"library shown, online",
         [](Window& w, JournalEditor& e) {
             Access::libraryShown(w) = true;
             e.write(216, 3, 0, 2);
         },
         "00|00|00|000|00", "0000|0|01", false},
        {"library shown, offline", [](Window& w, JournalEditor&) { Access::libraryShown(w) = true; },
         "00|00|00|000|00", "0000|0|00", false},
        {"mixing compare running, online, undo available",
         [](Window& w, JournalEditor& e) {
             // Undo is forced available and a part lies on the clipboard, yet undo and paste stay
             // off, so it is the running compare that blocks them. Mixing Compare itself stays on
             // at position 13, since the same item ends the compare.
             Access::libraryMixingCompareOn(w) = true;
             e.core->undoAvailable = true;
             e.write(216, 3, 0, 2);
             putOnClipboard(encodePartClipboard(e.blocksOf(0)));
         },
         "00|00|11|000|10", "1111|1|11", false},
        {"edit flags raised",
         [](Window&, JournalEditor& e) {
             // Parameter 1 of block 215 is the flag behind Mixing Compare and parameter 4 the one
             // behind Voice Compare. Without an edit there is nothing to compare, and both items
             // are off.
             e.write(215, 1, 0, 1);
             e.write(215, 4, 0, 1);
         },
         "00|10|11|001|11", "1111|1|10", true},
    };
    for (const Case& c : cases) {
        // The cases share one window and one core, so the state a case may have changed is put
        // back here: selection, library and compare flags, forced undo answers, clipboard, online
        // state and edit flags. A new case that changes something else has to add it to this list.
        selectPartContext(*window, 0);
        Access::editScreen(*window) = false;
        Access::libraryShown(*window) = false;
        Access::libraryMixingCompareOn(*window) = false;
        Access::libraryVoiceCompareOn(*window) = false;
        editor.core->undoAvailable.reset();
        editor.core->redoAvailable.reset();
        QApplication::clipboard()->clear(QClipboard::Clipboard);
        ASSERT_EQ(editor.write(216, 3, 0, 0), S_OK);
        ASSERT_EQ(editor.write(215, 1, 0, 0), S_OK);
        ASSERT_EQ(editor.write(215, 4, 0, 0), S_OK);
        c.arrange(*window, editor);
        // With true the update runs at once; without it the request waits for a timer, and the
        // rows below would still show the previous case.
        window->updateMenuEnable(true);
        EXPECT_EQ(enabledRow("&Edit"), QString::fromLatin1(c.edit)) << c.name;
        EXPECT_EQ(enabledRow("&File"), QString::fromLatin1(c.file)) << c.name;
        EXPECT_EQ(enabledRow("&Bulk"), c.bulk ? QStringLiteral("11") : QStringLiteral("00")) << c.name;
        // A menu with an enabled item can be opened; a switched-off one cannot.
        EXPECT_EQ(menu("&File")->menuAction()->isEnabled(), QString::fromLatin1(c.file).contains(QLatin1Char('1')))
            << c.name;
        EXPECT_EQ(menu("&Bulk")->menuAction()->isEnabled(), c.bulk) << c.name;
        EXPECT_TRUE(hostWindow->menuBar()->isEnabled()) << c.name;
    }
}

// Without the store add-on the compare items stand two places higher: they are
// still found, enabled by the edit flags and marked, and no other item is
// switched in their stead.
class EditHostMenusWithoutStoreTest : public EditHostMenusTest {
protected:
    void SetUp() override
    {
        // Set before the base's SetUp, which reads it while filling the add-on list.
        withStore = false;
        EditHostMenusTest::SetUp();
    }
};

TEST_F(EditHostMenusWithoutStoreTest, CompareItemsAreFoundWhereTheyStand)
{
    ASSERT_EQ(texts("&Edit"),
              (QStringList{"&Undo", "&Redo", "|", "&Copy", "&Paste", "|", "&Initialize Current Mixing...",
                           "I&nitialize Current Part Voice...", "|", "&Mixing Compare", "&Voice Compare"}));
    const QString edit = QStringLiteral("&Edit");
    // The window asks by the position an item has in the full menu. Mixing Compare is asked for as
    // 13 and found at 9, where it stands when the store group and its separator are missing.
    EXPECT_EQ(window->hostMenuAction(edit, 13)->text(), QStringLiteral("&Mixing Compare"));
    EXPECT_EQ(window->hostMenuAction(edit, 14)->text(), QStringLiteral("&Voice Compare"));
    // A missing item gives null, and not the compare item that now stands at its place. Otherwise
    // enabling Store Global would switch Mixing Compare.
    EXPECT_EQ(window->hostMenuAction(edit, 9), nullptr);
    EXPECT_EQ(window->hostMenuAction(edit, 10), nullptr);
    // The same holds for File: without Import and its separator, the item asked for as position 8
    // stands at 6.
    EXPECT_EQ(window->hostMenuAction(QStringLiteral("&File"), 8)->text(), QStringLiteral("&Hardware Utility..."));

    ASSERT_EQ(editor.write(215, 1, 0, 0), S_OK);
    ASSERT_EQ(editor.write(215, 4, 0, 0), S_OK);
    window->updateMenuEnable(true);
    EXPECT_EQ(enabledRow("&Edit"), QStringLiteral("00|10|11|00"));
    // An offline edit raises the edit flags: both compares may start.
    ASSERT_EQ(editor.write(215, 1, 0, 1), S_OK);
    ASSERT_EQ(editor.write(215, 4, 0, 1), S_OK);
    window->updateMenuEnable(true);
    EXPECT_EQ(enabledRow("&Edit"), QStringLiteral("00|10|11|11"));
    // Online, where the store items would be enabled, nothing else changes.
    ASSERT_EQ(editor.write(216, 3, 0, 2), S_OK);
    window->updateMenuEnable(true);
    EXPECT_EQ(enabledRow("&Edit"), QStringLiteral("00|10|11|11"));
    ASSERT_EQ(editor.write(216, 3, 0, 0), S_OK);

    // The check mark lands on the compare item itself.
    window->show();
    QAction* mixing = window->hostMenuAction(edit, 13);
    EXPECT_TRUE(mixing->isCheckable());
    EXPECT_FALSE(mixing->isChecked());
    // The first call starts the compare and the second ends it, and the check mark follows both
    // times. The voice item stays unmarked, so the mark has not landed on its neighbour.
    window->doMultiCompare();
    EXPECT_TRUE(mixing->isChecked());
    EXPECT_FALSE(window->hostMenuAction(edit, 14)->isChecked());
    window->doMultiCompare();
    EXPECT_FALSE(mixing->isChecked());
    ASSERT_EQ(editor.write(215, 1, 0, 0), S_OK);
    ASSERT_EQ(editor.write(215, 4, 0, 0), S_OK);
}

// A page that blocks the others locks the menu bar: every menu is shut but
// Windows, whose Close and Close All a user chooses with the mouse.
TEST_F(EditHostMenusTest, ALockedMenuBarLeavesOnlyTheWindowsMenu)
{
    QMenu* windows = menu("&Windows");
    // The helper returns null for an unknown title, and the menu is used further down.
    ASSERT_NE(windows, nullptr);
    // Titles of the menus that can be opened, in the order of the bar. Entries of the bar without
    // a menu are left out.
    const auto openMenus = [&] {
        QStringList out;
        for (QAction* entry : hostWindow->menuBar()->actions())
            if (entry->isEnabled() && entry->menu())
                out << entry->menu()->title();
        return out;
    };
    editor.core->MAPI_lockMenuBar(true);
    window->updateMenuEnable(true);
    // The bar itself has to stay enabled: disabling it would shut the Windows menu along with the
    // others, so the lock works on the single menus.
    EXPECT_TRUE(hostWindow->menuBar()->isEnabled());
    EXPECT_EQ(openMenus(), QStringList{QStringLiteral("&Windows")});
    EXPECT_TRUE(windows->menuAction()->isEnabled());

    editor.core->MAPI_lockMenuBar(false);
    window->updateMenuEnable(true);
    EXPECT_EQ(openMenus(),
              (QStringList{"&File", "&Edit", "&Bulk", "&Help", "&Windows"}));
}

// The items are known by the command they stand for, not by their words: with
// every text of Edit and File reworded and the store add-on missing (the
// compare items two places higher), each position still reaches its item.
TEST_F(EditHostMenusWithoutStoreTest, RewordedItemsAreStillFoundByTheirCommand)
{
    for (const char* title : {"&Edit", "&File"}) {
        // The count starts again for each menu and skips separators, so the new texts are "Item
        // 1", "Item 2" and so on. None of the old words is left for a search by text to find.
        int n = 0;
        for (QAction* action : menu(title)->actions())
            if (!action->isSeparator())
                action->setText(QStringLiteral("Item %1").arg(++n));
    }
    const QString edit = QStringLiteral("&Edit");
    const QList<QAction*> actions = menu("&Edit")->actions();
    // Undo Redo | Copy Paste | Init-mixing Init-voice | Mixing-compare Voice-compare
    ASSERT_EQ(actions.size(), 11);
    struct Case {
        int position;
        int index; // where the item stands now; -1: not there
    };
    // Positions 9 to 11 are the store items, which are missing here and must give null. Positions
    // 13 and 14 lead to the actions at 9 and 10. Comparing the action pointers avoids relying on
    // texts.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{6, 6}, Case{7, 7}, Case{9, -1},
                          Case{10, -1}, Case{11, -1}, Case{13, 9}, Case{14, 10}})
        EXPECT_EQ(window->hostMenuAction(edit, c.position), c.index < 0 ? nullptr : actions.at(c.index))
            << "position " << c.position;
    EXPECT_EQ(window->hostMenuAction(QStringLiteral("&File"), 8), menu("&File")->actions().last());

    // Enabling lands on them: the edit flags raised, both compares may start.
    ASSERT_EQ(editor.write(215, 1, 0, 1), S_OK);
    ASSERT_EQ(editor.write(215, 4, 0, 1), S_OK);
    window->updateMenuEnable(true);
    EXPECT_EQ(enabledRow("&Edit"), QStringLiteral("00|10|11|11"));
    ASSERT_EQ(editor.write(215, 1, 0, 0), S_OK);
    ASSERT_EQ(editor.write(215, 4, 0, 0), S_OK);
    window->updateMenuEnable(true);
    EXPECT_EQ(enabledRow("&Edit"), QStringLiteral("00|10|11|00"));
    // And the initialise commands reach the setup add-on.
    window->doMultiInitialize();
    window->doVoiceInitialize();
    EXPECT_EQ(setup.ownJournal, (std::vector<std::string>{"setup:1", "setup:2"}));
}

TEST_F(EditHostMenusTest, RequestsWithinTenMillisecondsEndInOneUpdate)
{
    // Setting up the window may have left an update waiting. It has to run first, or it would be
    // counted among those asked for below.
    ASSERT_TRUE(waitUntil([&] { return Access::editMenuTimerId(*window) == 0; }, test_deadline::kMustComeMs));
    const int before = Access::editMenuUpdateCount(*window);
    window->updateMenuEnable();
    const int first = Access::editMenuTimerId(*window);
    EXPECT_NE(first, 0);
    window->updateMenuEnable();
    EXPECT_NE(Access::editMenuTimerId(*window), 0);
    // No events have been handled since the two requests, so neither can have caused an update
    // yet. The count goes up once the wait below lets the timer fire, and by one for both
    // requests.
    EXPECT_EQ(Access::editMenuUpdateCount(*window), before);
    ASSERT_TRUE(waitUntil([&] { return Access::editMenuTimerId(*window) == 0; }, test_deadline::kMustComeMs));
    EXPECT_EQ(Access::editMenuUpdateCount(*window), before + 1);
    // A request after the update starts a new round, so joining requests does not swallow later
    // ones.
    window->updateMenuEnable();
    ASSERT_TRUE(waitUntil([&] { return Access::editMenuTimerId(*window) == 0; }, test_deadline::kMustComeMs));
    EXPECT_EQ(Access::editMenuUpdateCount(*window), before + 2);
}

TEST_F(EditHostMenusTest, InitialiseAndStoreTriggerTheOtherAddOnsItems)
{
    // Store Global and Store Mixing are enabled only while online; offline their two lines would
    // be missing from the store add-on's journal.
    ASSERT_EQ(editor.write(216, 3, 0, 2), S_OK);
    window->doMultiInitialize();
    window->doVoiceInitialize();
    window->doGlobalStore();
    window->doMultiStore();
    window->doVoiceStore();
    EXPECT_EQ(setup.ownJournal, (std::vector<std::string>{"setup:1", "setup:2"}));
    EXPECT_EQ(store.ownJournal, (std::vector<std::string>{"store:2", "store:3", "store:4"}));

    // Refused ones trigger nothing.
    setup.ownJournal.clear();
    store.ownJournal.clear();
    // Still online, so voice mode is the reason that initialising and storing the mixing are
    // refused here.
    Access::voiceMode(*window) = true;
    window->doMultiInitialize();
    window->doMultiStore();
    // Store Global is allowed in voice mode while online, so the connection has to be taken away
    // to see it refused.
    ASSERT_EQ(editor.write(216, 3, 0, 0), S_OK);
    window->doGlobalStore();
    EXPECT_TRUE(setup.ownJournal.empty());
    EXPECT_TRUE(store.ownJournal.empty());
}

} // namespace
