// The part tree's copy and paste of page settings on the program's shared editor
// core and main editor window: what a copy puts on the clipboard (read by python's
// struct too), what a paste writes and holds back, the flash frame and its timer,
// temporary pages, refused blocks, and the whole path through the tree's context
// menu and the Edit menu, offline and online.
#include "LibraryTestCore.h"
#include "PageClipboardCheck.h"

#include "addons/maineditor/partcommon/PartCommonArpeggiator.h"
#include "addons/maineditor/partcommon/PartCommonControlSet.h"
#include "addons/maineditor/partcommon/PartCommonGeneral.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/tree/PageClipboard.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "addons/maineditor/tree/TreePart.h"
#include "framework/memapi/MemProxy.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QTimerEvent>
#include <QtEndian>

#include <functional>

namespace tree_part_copy_test {

using namespace library_test;
using library_test::eventsUntil;
using library_test::kEditorStateBlock;
using library_test::kEditorStateOnline;
using library_test::settle;
using NS_MainEditor_tollan::PageClipboard;
using NS_MainEditor_tollan::PageClipboardError;
using NS_MainEditor_tollan::PageClipboardValue;

namespace {

// Block and parameter of a part's voice type, with the part as the channel. The tests write 0 for
// a normal voice and 1 for a drum voice.
constexpr short kVoiceTypeBlock = 58;
constexpr short kVoiceTypeParam = 2;
// Common start of the clipboard types. A test appends the suffix of the focused entry, so the LFO
// page's type ends in "part-common-lfo".
const QString kMimeBase = QStringLiteral("application/x-velkor-tollan-part-");
// These two addresses behave differently in a paste between modes: the reverb send is written, the
// receive channel is held back. In a paste within one mode both are written.
const QString kReverbSend = QStringLiteral("FEkMultiPartParam8/kReverbSend");
const QString kReceiveChannel = QStringLiteral("FEkMultiPartParam8/kReceiveChannel");

RecordingCore& theCore()
{
    return *shared().editor->core;
}

// What the core's port to the instrument carried, in hex (for failure texts).
std::string sentText(Core& editor)
{
    // Bytes come out as two hex digits after a space and messages end in a semicolon, so F0 43
    // followed by F7 in a second message reads " F0 43; F7;".
    std::string seen;
    for (const auto& message : editor.editorPort.written()) {
        for (UINT8 byte : message)
            seen += QString::asprintf(" %02X", byte).toStdString();
        seen += ";";
    }
    return seen;
}

// A named address bound to one part, read and written straight through the core.
class Named {
public:
    // The name is resolved once, here, for the given part. A null result is kept and reported by
    // valid(), so that a test can fail with the name in its message.
    Named(const QString& name, int part)
        : m_notifier(CSimpleNotifier_tollan::Create(theCore(), &m_holder, name, part, nullptr))
    {
    }
    bool valid() const { return m_notifier != nullptr; }
    // Goes to the core with the block, parameter and channel the notifier resolved, so the value
    // does not depend on a page or widget showing it. The notifier is used unchecked: a name that
    // may not resolve needs valid() asserted first.
    int read() const
    {
        return theCore().MAPI_getIndParam(m_notifier->block, m_notifier->parameter, m_notifier->channel, false, nullptr);
    }
    // A failed ASSERT leaves this function, not the calling test, and then skips settle(). The
    // assertion macro also needs the void return type.
    void write(int value)
    {
        ASSERT_EQ(theCore().MAPI_setIndParam(m_notifier->block, m_notifier->parameter, m_notifier->channel, value, 0,
                                          IMemAPI::EPostAction_Default),
                  S_OK);
        settle();
    }

private:
    // Must stay declared before m_notifier. Members are initialised in declaration order, and the
    // notifier's creation is handed this object's address.
    QObject m_holder;
    CSimpleNotifier_tollan* m_notifier;
};

// One 32-bit field of a clipboard block, low byte first on every host: word(0x100) gives 00 01 00
// 00.
QByteArray word(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    // The explicit length keeps the zero bytes. Taken as a C string, word(1) would end after its
    // first byte and word(0) would be empty.
    return QByteArray(bytes, 4);
}

void putOnClipboard(const QString& type, const QByteArray& bytes)
{
    auto* mime = new QMimeData;
    // The clipboard takes ownership of the mime object and drops what it held before, so after
    // this call the given type is the sole one offered.
    mime->setData(type, bytes);
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

// Tests compare the whole list, so a copy that put a second format beside the expected one fails
// too. A clipboard without data gives an empty list.
QStringList clipboardFormats()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return mime ? mime->formats() : QStringList();
}

// Decodes what lies under the type and fails the test if the decoder refuses it. The checks are
// EXPECTs because a function with a return value cannot use ASSERT; after a failure the caller
// still gets a block and goes on.
PageClipboard clipboardBlock(const QString& type)
{
    PageClipboard clip;
    const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    EXPECT_NE(mime, nullptr);
    if (mime) {
        EXPECT_EQ(NS_MainEditor_tollan::decodePageClipboard(mime->data(type), clip), PageClipboardError::None);
    }
    return clip;
}

// The undecoded bytes, for tests that patch a field or hand the block to another reader. A type
// that is not on the clipboard gives an empty array.
QByteArray clipboardBytes(const QString& type)
{
    const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return mime ? mime->data(type) : QByteArray();
}

// The relative addresses a page's bound widgets hold now, graph editors included.
QStringList pageAddresses(QObject* page)
{
    QStringList addresses;
    // Searches all descendants, not just direct children, but not the page object itself.
    // Unconnected proxies and addresses that do not begin with F, such as
    // "00kEditorState/kSelectElement", are left out. An address bound by two widgets is listed
    // twice.
    for (QObject* object : page->findChildren<QObject*>()) {
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(object);
        if (proxy && proxy->connected && proxy->memAPIReady() && proxy->namedAddress().startsWith(QLatin1Char('F')))
            addresses << proxy->namedAddress();
    }
    return addresses;
}

// All tests share one editor and window, so SetUp brings them to a known state and TearDown puts
// back what the tests changed. Tests begin offline on part 3, with normal voices on parts 3 and 5,
// an empty clipboard and no flash frame; part 5 serves as the paste target.
class TreePartCopyTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        frame = Access::treeAndInfo(window());
        tree = frame->partTree();
        Access::editScreen(window()) = true;
        setVoiceType(3, 0);
        setVoiceType(5, 0);
        Access::closeLibraryPopup(window());
        // An area an earlier test slid open closes: the tree's menu is for the edit area.
        if (Access::libraryShown(window()))
            window().screenShift(false, Window::LibraryArea);
        ASSERT_FALSE(Access::libraryShown(window()));
        settle();
        window().selectPartTab(true);
        window().selectMultiPart(3, true);
        settle();
        ASSERT_TRUE(tree->isShown());
        QApplication::clipboard()->clear(QClipboard::Clipboard);
        // A frame an earlier test left goes now.
        if (tree->flashTimerId() != 0) {
            // The tree knows its flash timer by id, so an event sent by hand with that id ends the
            // frame at once instead of after the timer's 500 ms.
            QTimerEvent fired(tree->flashTimerId());
            QApplication::sendEvent(tree, &fired);
        }
        ASSERT_FALSE(tree->flashLabel()->isVisibleTo(tree));
        // Comes last, so that the calls made by this preparation do not show up in the lists the
        // tests compare.
        core().clearCalls();
    }
    void TearDown() override
    {
        // Going offline comes before the other writes, so that restoring the voice types after an
        // online test is not sent to the instrument.
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        // Ends a bulk dump that an online paste may have left in progress.
        core().MAPI_abortBulk();
        setVoiceType(3, 0);
        setVoiceType(5, 0);
        pulseVoiceChange(3);
        // The marks the tree's other tests start from.
        tree->selectElement1->click();
        tree->selectElementOscillatorPitch->click();
        tree->selectPartCommonGeneral->click();
        frame->setPart(0);
        window().edit(nullptr);
        QApplication::clipboard()->clear(QClipboard::Clipboard);
        LibraryTest::TearDown();
    }

    // Writes the value alone. Tests that need the tree to take up the new type follow it with
    // pulseVoiceChange() before they rely on isDrumVoice().
    static void setVoiceType(int part, int type)
    {
        ASSERT_EQ(core().MAPI_setIndParam(kVoiceTypeBlock, kVoiceTypeParam, short(part), type, 0,
                                          IMemAPI::EPostAction_Default),
                  S_OK);
    }
    // The core reports a voice change as a pulse of the notifier word.
    static void pulseVoiceChange(int part)
    {
        // The word goes back to 0 so that the next pulse is again a change from 0 to 1.
        Named change(QStringLiteral("FEkEditorState/kVoiceChange"), part);
        change.write(1);
        change.write(0);
    }
    // A failed assertion ends this helper and not the test that called it, which then carries on
    // with whatever part is shown.
    void showPart(int part)
    {
        window().selectMultiPart(part, true);
        settle();
        ASSERT_EQ(tree->part(), part);
    }
    // Runs the tree entry's context menu and triggers its row of that text.
    bool runEntryMenu(QWidget* entry, const QString& row)
    {
        // Both flags are filled in by the runner below. They are kept apart so that the result is
        // false for a missing row as well as for a disabled one.
        bool enabled = false;
        bool found = false;
        // The runner receives the menu in place of a user choosing from it. It works on the
        // actions' state as the filter built them, so a disabled row is found but not triggered.
        tree->radioFilter()->setMenuRunner([&](QMenu* menu, const QPoint&) {
            for (QAction* action : menu->actions()) {
                // text() returns a copy, so removing the mnemonic marks leaves the menu unchanged:
                // "&Copy" is compared as "Copy". The match is by prefix, which allows further text
                // after the name.
                if (action->isVisible() && action->text().remove(QLatin1Char('&')).startsWith(row)) {
                    found = true;
                    enabled = action->isEnabled();
                    if (enabled)
                        action->trigger();
                }
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), entry->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(entry, &event);
        // The runner holds references to the two local flags, so it has to be taken back before
        // this function returns. sendEvent() is synchronous, so the menu has already been handled
        // here.
        tree->radioFilter()->setMenuRunner({});
        settle();
        return found && enabled;
    }
    // The timers the tree runs now, as the event dispatcher has them.
    QList<QAbstractEventDispatcher::TimerInfo> treeTimers() const
    {
        // Lists the timers registered for the tree object itself. Timers of its child widgets do
        // not count, which lets the flash tests expect exactly one.
        return QAbstractEventDispatcher::instance()->registeredTimers(tree);
    }

    TreeAndInfo* frame = nullptr;
    TreePart* tree = nullptr;
};

} // namespace

// ---- copying -------------------------------------------------------------------------------

TEST_F(TreePartCopyTest, TheCommonTabCopiesTheFiveCommonPagesIntoOneBlockThatStructReads)
{
    Named reverb(kReverbSend, 3);
    reverb.write(77);
    // Each page shown once, so that its addresses can be read below.
    for (QAbstractButton* entry : {tree->selectPartCommonGeneral, tree->selectPartCommonArpeggiator,
                                   tree->selectPartCommonControlSet, tree->selectPartCommonLFO,
                                   tree->selectPartCommonEffect})
        entry->click();
    tree->selectNormalPartCommon->click();
    // Kind 0 stands for the whole common tab; a single common page is kind 1.
    ASSERT_EQ(tree->copyKind(), 0);
    ASSERT_TRUE(tree->canCopyPage());
    tree->copyPage();

    const QString type = kMimeBase + QStringLiteral("common");
    EXPECT_EQ(clipboardFormats(), QStringList{type});
    const PageClipboard clip = clipboardBlock(type);
    EXPECT_EQ(clip.voiceMode, 0);
    EXPECT_EQ(clip.voiceType, 0);
    // The values are variants, so equality demands an integer as well as 77. An address missing
    // from the record would give a default value and fail too.
    EXPECT_EQ(clip.record.value(kReverbSend), PageClipboardValue(SINT32(77)));
    // Every common page gave its addresses.
    for (TreePart::Page which : {TreePart::GeneralPage, TreePart::ArpeggiatorPage, TreePart::ControlSetPage,
                                 TreePart::LfoPage, TreePart::EffectPage}) {
        ASSERT_NE(tree->page(which), nullptr) << which;
        // One recorded address per page is enough here. A page may leave some of its addresses out
        // of a copy, as the Arpeggiator does with the voice name, so the full list cannot be
        // demanded.
        int found = 0;
        for (const QString& address : pageAddresses(tree->page(which)))
            found += clip.record.contains(address) ? 1 : 0;
        EXPECT_GT(found, 0) << which;
    }
    for (auto it = clip.record.cbegin(); it != clip.record.cend(); ++it) {
        EXPECT_TRUE(it.key().startsWith(QLatin1Char('F'))) << it.key().toStdString();
        EXPECT_GT(it.key().size(), 2) << it.key().toStdString();
    }
    EXPECT_FALSE(clip.record.contains(QStringLiteral("00kEditorState/kSelectElement")));

    // python's struct reads the same block to its last byte.
    page_clipboard_test::structCheck(clipboardBytes(type))
        .expectLine(1, QStringLiteral("header 0 0 %1").arg(clip.record.size()).toStdString())
        .expectLineCount(int(clip.record.size()) + 2)
        .expectLinesEqual(1, QStringLiteral("int %1 77").arg(kReverbSend).toStdString())
        .expectLine(-1, "exact")
        .submit();
}

TEST_F(TreePartCopyTest, TheArpeggiatorNeverCopiesTheVoiceName)
{
    tree->selectPartCommonArpeggiator->click();
    ASSERT_EQ(tree->copyKind(), 1);
    QObject* page = tree->page(TreePart::ArpeggiatorPage);
    ASSERT_NE(page, nullptr);
    // Proves that the page really is bound to the name. Without this, the name's absence from the
    // block could just mean that the page does not show it.
    ASSERT_TRUE(pageAddresses(page).contains(QStringLiteral("FEkVoiceCommon/kName")));
    tree->copyPage();
    const PageClipboard clip = clipboardBlock(kMimeBase + QStringLiteral("common-arpeggiator"));
    EXPECT_FALSE(clip.record.isEmpty());
    EXPECT_FALSE(clip.record.contains(QStringLiteral("FEkVoiceCommon/kName")));
    // The General page does copy it, as a text.
    tree->selectPartCommonGeneral->click();
    tree->copyPage();
    const PageClipboard general = clipboardBlock(kMimeBase + QStringLiteral("common-general"));
    ASSERT_TRUE(general.record.contains(QStringLiteral("FEkVoiceCommon/kName")));
    EXPECT_TRUE(std::holds_alternative<QString>(general.record.value(QStringLiteral("FEkVoiceCommon/kName"))));
}

TEST_F(TreePartCopyTest, EachFocusedEntryCopiesUnderItsOwnMimeType)
{
    struct Case {
        std::function<QAbstractButton*()> entry;
        // The expected copyKind(): 0 for the common tab, 1 for one common page, 2 for a whole
        // element, 3 for one element page and 4 for all elements.
        int kind;
        const char* type;
    };
    const std::vector<Case> cases = {
        {[this] { return tree->selectNormalPartCommon; }, 0, "common"},
        {[this] { return tree->selectPartCommonGeneral; }, 1, "common-general"},
        {[this] { return tree->selectPartCommonControlSet; }, 1, "common-controlset"},
        {[this] { return tree->selectPartCommonLFO; }, 1, "common-lfo"},
        {[this] { return tree->selectPartCommonEffect; }, 1, "common-effect"},
        {[this] { return tree->selectElement2; }, 2, "element"},
        {[this] { return tree->selectElementOscillatorPitch; }, 3, "element-oscillator-pitch"},
        {[this] { return tree->selectElementFilterScale; }, 3, "element-filter-scale"},
        {[this] { return tree->selectElementFilterTypeFEG; }, 3, "element-filter-type-feg"},
        {[this] { return tree->selectElementAmplitudeScale; }, 3, "element-amplitude-scale"},
        {[this] { return tree->selectElementAmplitudeLevelPanAEG; }, 3, "element-amplitude-level-pan-aeg"},
        {[this] { return tree->selectElementLFOEQ; }, 3, "element-lfo-eq"},
        {[this] { return tree->selectNormalElementAll; }, 4, "element-all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        c.entry()->click();
        settle();
        ASSERT_EQ(tree->copyKind(), c.kind);
        // Emptied for every case, so that the block of the case before cannot pass for this one's.
        QApplication::clipboard()->clear(QClipboard::Clipboard);
        tree->copyPage();
        const QString type = kMimeBase + QLatin1String(c.type);
        EXPECT_EQ(clipboardFormats(), QStringList{type});
        EXPECT_FALSE(clipboardBlock(type).record.isEmpty());
        // The part and voice type are unchanged since the copy, so an entry's own block must be
        // acceptable to it.
        EXPECT_TRUE(tree->canPastePage());
    }
}

TEST_F(TreePartCopyTest, AllElementsOfADrumVoiceCopyNothingThoughCopyIsOffered)
{
    setVoiceType(3, 1);
    // The type was written straight to the core; this pulse is what tells the tree, as the next
    // line requires.
    pulseVoiceChange(3);
    ASSERT_TRUE(tree->isDrumVoice());
    tree->partElementAllClicked(true);
    ASSERT_EQ(tree->copyKind(), 4);
    const QString type = kMimeBase + QStringLiteral("element-all");
    // Unrelated data serves as a witness. Starting from an empty clipboard, a copy that cleared it
    // could not be told from one that did nothing.
    putOnClipboard(QStringLiteral("text/plain"), "kept");
    EXPECT_TRUE(tree->canCopyPage());
    tree->copyPage();
    EXPECT_EQ(clipboardFormats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_FALSE(tree->flashLabel()->isVisibleTo(tree));
    // Nor is anything pasted there, even data of a drum voice.
    putOnClipboard(type, word(0) + word(1) + word(1) + word(2) + word(3) + QByteArray("FEa") + word(1));
    // The block offered is complete: mode 0, voice type 1, one record of kind 2, a name of 3 bytes
    // and the value 1, 27 bytes in all. Its voice type fits the drum voice, so the refusal comes
    // from the focused entry.
    EXPECT_FALSE(tree->canPastePage());
}

TEST_F(TreePartCopyTest, PasteIsOfferedForEightBytesOfTheFocusedTypeAndTheSameVoiceType)
{
    tree->selectPartCommonGeneral->click();
    const QString general = kMimeBase + QStringLiteral("common-general");
    struct Case {
        const char* name;
        QString type;
        QByteArray bytes;
        bool normal;
        bool drum;
    };
    // The offer depends on the mime type, a length of at least eight bytes and the second word,
    // the voice type. Mode 1 does not prevent it. The blocks that announce one record hold none,
    // and are still offered: the records are not looked at until the paste. Voice type 0x100 suits
    // a drum voice of type 1, so the types are compared as normal or drum, not number by number.
    const std::vector<Case> cases = {
        {"other type", kMimeBase + QStringLiteral("common-lfo"), word(0) + word(0) + word(1), false, false},
        {"seven bytes", general, QByteArray(7, '\0'), false, false},
        {"eight bytes, normal voice", general, word(1) + word(0), true, false},
        {"normal voice block", general, word(0) + word(0) + word(1), true, false},
        {"drum voice block", general, word(0) + word(1) + word(1), false, true},
        {"other drum type", general, word(0) + word(0x100) + word(1), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putOnClipboard(c.type, c.bytes);
        // Each block is tried on a normal voice and then on a drum voice without being put on the
        // clipboard again, so the voice type alone makes the difference between the two answers.
        setVoiceType(3, 0);
        pulseVoiceChange(3);
        tree->selectPartCommonGeneral->click();
        EXPECT_EQ(tree->canPastePage(), c.normal);
        // The surrounding frame has to give the same answer as the tree.
        EXPECT_EQ(frame->canPastePage(), c.normal);
        setVoiceType(3, 1);
        pulseVoiceChange(3);
        tree->selectPartCommonGeneral->click();
        ASSERT_TRUE(tree->isDrumVoice());
        EXPECT_EQ(tree->canPastePage(), c.drum);
    }
    // Nothing focused: neither copy nor paste.
    tree->selected(true);
    // Kind 5 means that no entry has the focus, which is the state after the tree is selected
    // anew.
    EXPECT_EQ(tree->copyKind(), 5);
    EXPECT_FALSE(tree->canCopyPage());
    EXPECT_FALSE(tree->canPastePage());
}

// ---- pasting -------------------------------------------------------------------------------

TEST_F(TreePartCopyTest, DataOfTheOtherModeKeepThePasteExclusionsAndOfTheSameModeOverwriteThem)
{
    Named reverb3(kReverbSend, 3), channel3(kReceiveChannel, 3), reverb5(kReverbSend, 5), channel5(kReceiveChannel, 5);
    // Asserting part 3 covers the names themselves; the part 5 objects use the same two.
    ASSERT_TRUE(reverb3.valid() && channel3.valid());
    reverb3.write(90);
    channel3.write(4);
    tree->selectPartCommonGeneral->click();
    tree->copyPage();
    const QString type = kMimeBase + QStringLiteral("common-general");
    const QByteArray sameMode = clipboardBytes(type);
    // The first word of a block is the mode it was copied in, 0 here.
    ASSERT_EQ(sameMode.left(4), word(0));
    QByteArray otherMode = sameMode;
    // Just the mode word changes, from 0 to 1. Both pastes below thus carry identical records, and
    // any difference in the result comes from the mode.
    otherMode.replace(0, 4, word(1));

    showPart(5);
    reverb5.write(10);
    channel5.write(9);
    putOnClipboard(type, otherMode);
    tree->selectPartCommonGeneral->click();
    ASSERT_TRUE(tree->canPastePage());
    tree->pastePage();
    EXPECT_EQ(reverb5.read(), 90);
    // The block holds 4 for the channel, but part 5 keeps its own 9 because the modes differ,
    // while the reverb send goes from 10 to 90.
    EXPECT_EQ(channel5.read(), 9);

    // Set back to 10, otherwise the 90 of the first paste would satisfy the second check. The
    // channel needs no reset, as it still holds 9.
    reverb5.write(10);
    putOnClipboard(type, sameMode);
    tree->pastePage();
    EXPECT_EQ(reverb5.read(), 90);
    EXPECT_EQ(channel5.read(), 4);
}

TEST_F(TreePartCopyTest, AnElementPasteWritesBetweenCorrectionOffAndOnWithSendingStoppedAndEmptiesUndo)
{
    tree->selectElement2->click();
    tree->selectElementOscillatorPitch->click();
    // Elements count from 0, so Element 2 is element 1. That is the second number in the expected
    // correction calls.
    ASSERT_EQ(tree->element(), 1);
    tree->copyPage();
    // Emptied first, so that the marker step is the one thing to undo before the paste and its
    // disappearance can be credited to the paste.
    core().MAPI_flushUndoBuffers();
    // A step the user could undo.
    pushMarkerStep();
    ASSERT_EQ(core().MAPI_canUndoRedo(true), S_OK);

    core().clearCalls();
    // The counter of the core's writes is read on both sides of the paste, since the recorded
    // calls carry the count at which they happened.
    const int before = core().writes.load();
    tree->pastePage();
    const int after = core().writes.load();
    EXPECT_GT(after, before);
    const std::vector<std::string> calls = callsStartingWith(core().calls(), {"changeCorrectType", "flushUndoBuffers"});
    // With a count of 120 before the paste and 15 writes in it, correction goes off after 120 and
    // on after 135, so no write of the paste falls outside the pair. "[stopped]" shows that
    // sending was still held back at each of the three calls, the undo flush included.
    const std::vector<std::string> expected = {
        "changeCorrectType 3 1 0 after " + std::to_string(before) + " [stopped]",
        "changeCorrectType 3 1 1 after " + std::to_string(after) + " [stopped]",
        "flushUndoBuffers [stopped]",
    };
    EXPECT_EQ(calls, expected);
    // Neither undo nor redo may remain, as a step from before the paste would work on values that
    // the paste has replaced.
    EXPECT_NE(core().MAPI_canUndoRedo(true), S_OK);
    EXPECT_NE(core().MAPI_canUndoRedo(false), S_OK);
    EXPECT_FALSE(core().isStopSend());
}

TEST_F(TreePartCopyTest, ACommonPasteLeavesTheElementCorrectionAlone)
{
    tree->selectPartCommonLFO->click();
    tree->copyPage();
    core().clearCalls();
    tree->pastePage();
    EXPECT_TRUE(callsStartingWith(core().calls(), {"changeCorrectType"}).empty());
    // The undo buffers are emptied by a common paste as well, and exactly once.
    EXPECT_EQ(callsStartingWith(core().calls(), {"flushUndoBuffers"}).size(), 1u);
}

TEST_F(TreePartCopyTest, ARefusedBlockWritesNothingAndResumesWithoutAResend)
{
    // Online on purpose: offline, an empty port would prove nothing about a resend.
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    tree->selectNormalPartCommon->click();
    const QString type = kMimeBase + QStringLiteral("common");
    // A first record that would apply, then a count the bytes cannot hold.
    const QByteArray record = word(2) + word(qint32(kReverbSend.size())) + kReverbSend.toLatin1() + word(5);
    // The header announces 3 records but one follows: 12 bytes of header and 42 of record, as the
    // name has 30 characters. Decoding has to reach the end of the block before the first write,
    // or this first record would already be applied.
    putOnClipboard(type, word(0) + word(0) + word(3) + record);
    // The offer checks the header alone, so the damage shows up in pastePage() and not here.
    ASSERT_TRUE(tree->canPastePage());
    Named reverb(kReverbSend, 3);
    // Differs from the 5 in the block, so an applied first record would be noticed.
    reverb.write(66);
    // Cleared after the write above, which may itself have sent something while online.
    editor().editorPort.clear();
    core().clearCalls();
    const int before = core().writes.load();
    tree->pastePage();
    settle();
    EXPECT_EQ(core().writes.load(), before);
    EXPECT_EQ(reverb.read(), 66);
    EXPECT_TRUE(editor().editorPort.written().empty()) << sentText(editor());
    EXPECT_TRUE(callsStartingWith(core().calls(), {"flushUndoBuffers"}).empty());
    EXPECT_FALSE(tree->flashLabel()->isVisibleTo(tree));
    // The refusal has to leave sending enabled, just as a completed paste does.
    EXPECT_FALSE(core().isStopSend());
}

// ---- flash frame ---------------------------------------------------------------------------

TEST_F(TreePartCopyTest, TheFlashFrameOutlinesTheEntryAndASecondCopyMovesItAndRestartsItsTimer)
{
    tree->selectPartCommonGeneral->click();
    tree->copyPage();
    QLabel* label = tree->flashLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisibleTo(tree));
    // A common page's frame starts 8 pixels to the right of its entry and is 124 by 16. Mapping to
    // the tree is needed because the label's geometry is in the tree's coordinates.
    EXPECT_EQ(label->geometry(),
              QRect(tree->selectPartCommonGeneral->mapTo(tree, QPoint(8, 0)), QSize(124, 16)));
    // Converted to a fixed format so that the pixels can be compared exactly, whatever format the
    // pixmap has on this platform.
    const QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(124, 16));
    for (const QPoint corner : {QPoint(0, 0), QPoint(123, 0), QPoint(0, 15), QPoint(123, 15), QPoint(60, 0)})
        EXPECT_EQ(image.pixel(corner), qRgba(51, 254, 255, 255)) << corner.x() << "," << corner.y();
    // The middle is fully transparent, so the entry's text stays readable under the frame.
    EXPECT_EQ(qAlpha(image.pixel(60, 8)), 0);
    EXPECT_NE(tree->flashTimerId(), 0);
    ASSERT_EQ(treeTimers().size(), 1);
    EXPECT_EQ(treeTimers().first().interval, 500);

    // A sub-entry's frame starts at its left edge; a tab's is the whole tab.
    tree->selectElementFilterScale->click();
    tree->copyPage();
    EXPECT_EQ(label->geometry(), QRect(tree->selectElementFilterScale->mapTo(tree, QPoint(0, 0)), QSize(124, 16)));
    tree->selectNormalPartCommon->click();
    tree->copyPage();
    EXPECT_EQ(label->geometry(),
              QRect(tree->selectNormalPartCommon->mapTo(tree, QPoint(0, 0)), tree->selectNormalPartCommon->size()));
    // One timer runs, however many copies came.
    ASSERT_EQ(treeTimers().size(), 1);
    // The one running timer has to be the one the tree remembers. Had a later copy left an older
    // timer running, that one would fire with an id the tree no longer knows.
    EXPECT_EQ(treeTimers().first().timerId, tree->flashTimerId());

    QTimerEvent fired(tree->flashTimerId());
    QApplication::sendEvent(tree, &fired);
    EXPECT_FALSE(label->isVisibleTo(tree));
    // The id returns to 0, which is how the tree, and SetUp, tell that no flash is pending.
    EXPECT_EQ(tree->flashTimerId(), 0);
    EXPECT_TRUE(treeTimers().isEmpty());
}

TEST_F(TreePartCopyTest, TheFlashGoesWhenItsTimerFires)
{
    tree->selectPartCommonEffect->click();
    tree->copyPage();
    ASSERT_TRUE(tree->flashLabel()->isVisibleTo(tree));
    // Here the real timer runs through the event loop, whereas the test before sends the event
    // itself.
    EXPECT_TRUE(eventsUntil([this] { return !tree->flashLabel()->isVisibleTo(tree); }));
    EXPECT_EQ(tree->flashTimerId(), 0);
}

TEST_F(TreePartCopyTest, AnotherTimerOfTheTreeLeavesTheFlashAlone)
{
    tree->selectPartCommonEffect->click();
    tree->copyPage();
    // Any id other than the flash timer's will do. The tree has to compare ids before it hides the
    // frame, since a QObject gets the events of all its timers in one handler.
    QTimerEvent other(tree->flashTimerId() + 1000);
    QApplication::sendEvent(tree, &other);
    EXPECT_TRUE(tree->flashLabel()->isVisibleTo(tree));
    EXPECT_NE(tree->flashTimerId(), 0);
}

// ---- temporary pages -----------------------------------------------------------------------

TEST_F(TreePartCopyTest, APageNotMadeIsCopiedAndPastedThroughATemporaryPageThatGoes)
{
    tree->selectNormalPartCommon->click();
    delete tree->page(TreePart::ControlSetPage);
    // The tree must notice that the page was deleted from outside and give null, not the stale
    // pointer.
    ASSERT_EQ(tree->page(TreePart::ControlSetPage), nullptr);
    // Searches the whole window, so a page kept elsewhere than in the tree's own list would be
    // found too.
    ASSERT_TRUE(window().findChildren<PartCommonControlSet*>().isEmpty());
    Named type(QStringLiteral("FE00kVoiceInsertionBlockParam16/kTypeIndex"), 3);
    ASSERT_TRUE(type.valid());
    type.write(3);
    tree->copyPage();
    const PageClipboard clip = clipboardBlock(kMimeBase + QStringLiteral("common"));
    EXPECT_EQ(clip.record.value(QStringLiteral("FE00kVoiceInsertionBlockParam16/kTypeIndex")),
              PageClipboardValue(SINT32(3)));
    // Reading a page that did not exist must not leave one behind, neither in the tree's slot nor
    // anywhere in the window.
    EXPECT_EQ(tree->page(TreePart::ControlSetPage), nullptr);
    EXPECT_TRUE(window().findChildren<PartCommonControlSet*>().isEmpty());

    // Set away from the copied 3, so that the check after the paste cannot pass on the old value.
    type.write(1);
    tree->pastePage();
    EXPECT_EQ(type.read(), 3);
    EXPECT_TRUE(window().findChildren<PartCommonControlSet*>().isEmpty());
    // Selected again, the page is made anew.
    tree->selectPartCommonControlSet->click();
    EXPECT_NE(tree->page(TreePart::ControlSetPage), nullptr);
}

TEST(TreePartCopyWithoutOwnerTest, NoPageAndNoWayToMakeOneWarnsAndPutsNothingOnTheClipboard)
{
    // No fixture here, so the shared editor has to be started by hand before a tree is built on
    // its core.
    startShared();
    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Tree host"));
    // With a null second argument the tree has nothing that could make a page for it, which leads
    // to the warning.
    TreePart tree(&parent, nullptr);
    tree.partCommonEditorClicked(true);
    ASSERT_EQ(tree.copyKind(), 1);
    ASSERT_EQ(tree.page(TreePart::GeneralPage), nullptr);
    QApplication::clipboard()->clear(QClipboard::Clipboard);
    QString title, text;
    int boxes = 0;
    const auto closeBox = [&] {
        // Queued before the copy and run by the message box's own event loop, because copyPage()
        // does not return while the box is open. It fires once, so it has to be set up again for
        // each expected box. If no box is open the count stays as it was and the test fails on it.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                title = box->windowTitle();
                text = box->text();
                box->done(QMessageBox::Ok);
            }
        });
    };
    closeBox();
    tree.copyPage();
    EXPECT_EQ(boxes, 1);
    // The title is that of the window the tree sits in.
    EXPECT_EQ(title, QStringLiteral("Tree host"));
    EXPECT_EQ(text, QStringLiteral("No more editor windows can be opened at this time.\n"
                                   "Please try closing other windows, and try again."));
    EXPECT_TRUE(clipboardFormats().isEmpty());
    // Paste with data warns the same way.
    putOnClipboard(kMimeBase + QStringLiteral("common-general"),
                   word(0) + word(0) + word(1) + word(2) + word(3) + QByteArray("FEa") + word(1));
    // The block is complete and of a normal voice, so what stops the paste is again the page that
    // cannot be made.
    closeBox();
    tree.pastePage();
    EXPECT_EQ(boxes, 2);
    QApplication::clipboard()->clear(QClipboard::Clipboard);
}

// ---- end to end ----------------------------------------------------------------------------

TEST_F(TreePartCopyTest, EndToEndTheCommonTabCopiedOnPart2IsPastedOnPart5ThroughTheMenus)
{
    showPart(2);
    tree->selectPartCommonGeneral->click();
    // Kept for the end of the test, where this page's addresses say what to compare between the
    // two parts.
    auto* general = qobject_cast<PartCommonGeneral*>(tree->page(TreePart::GeneralPage));
    ASSERT_NE(general, nullptr);
    ASSERT_EQ(general->part(), 2);
    // Part 2's General page changed through its own addresses.
    int value = 11;
    // The values rise by 7 from 11: 11, 18, 25, 32 and 39. As all five differ, two addresses
    // swapped on the way would be noticed.
    for (const QString& address : {kReverbSend, QStringLiteral("FEkMultiPartParam8/kChorusSend"),
                                   QStringLiteral("FEkMultiPartParam8/kNoteShift"),
                                   QStringLiteral("FEkMultiPartParam8/kPortamentoTime"), kReceiveChannel}) {
        Named named(address, 2);
        ASSERT_TRUE(named.valid()) << address.toStdString();
        named.write(value);
        value += 7;
    }

    // Copy through the common tab's context menu: the menu offers Copy as the tree does.
    ASSERT_TRUE(runEntryMenu(tree->selectNormalPartCommon, QStringLiteral("Copy")));
    // Copy context 2 marks the tree as the target of the Edit menu's commands; the last part of
    // this test relies on it.
    EXPECT_EQ(Access::copyContext(window()), 2);
    EXPECT_EQ(tree->copyKind(), 0);
    const QString type = kMimeBase + QStringLiteral("common");
    ASSERT_EQ(clipboardFormats(), QStringList{type});
    const PageClipboard copied = clipboardBlock(type);

    showPart(5);
    tree->selectPartCommonGeneral->click();
    ASSERT_EQ(tree->part(), 5);
    // Emptied right before the paste, so that the port check further down covers the paste and
    // what follows it.
    editor().editorPort.clear();
    ASSERT_TRUE(runEntryMenu(tree->selectNormalPartCommon, QStringLiteral("Paste")));
    int checked = 0;
    for (auto it = copied.record.cbegin(); it != copied.record.cend(); ++it) {
        // Part-relative addresses; element ones ("FC") are checked by the element tests.
        const auto* number = std::get_if<SINT32>(&it.value());
        if (!number || !it.key().startsWith(QStringLiteral("FE")))
            continue;
        // A recorded key names no part, so the same key can be bound to part 5 to see where the
        // value arrived.
        Named named(it.key(), 5);
        ASSERT_TRUE(named.valid()) << it.key().toStdString();
        EXPECT_EQ(named.read(), *number) << it.key().toStdString();
        ++checked;
    }
    // Guards the loop: with a record of skipped entries alone it would compare nothing and still
    // pass.
    EXPECT_GT(checked, 20);
    for (const QString& address : pageAddresses(general))
        EXPECT_EQ(Named(address, 5).read(), Named(address, 2).read()) << address.toStdString();
    // Offline: nothing went to the instrument.
    EXPECT_TRUE(editor().editorPort.written().empty()) << sentText(editor());

    // Edit > Copy and Paste act on the tree while its entry is the copy target.
    tree->selectPartCommonArpeggiator->click();
    EXPECT_EQ(Access::copyContext(window()), 2);
    EXPECT_TRUE(window().canCopy());
    // The clipboard still holds the whole common tab, whose type is not the one the Arpeggiator
    // entry accepts.
    EXPECT_FALSE(window().canPaste());
    window().doCopy();
    EXPECT_EQ(clipboardFormats(), QStringList{kMimeBase + QStringLiteral("common-arpeggiator")});
    EXPECT_TRUE(window().canPaste());
    core().clearCalls();
    window().doPaste();
    // The values do not change in this paste, as they were copied from the same part, so the
    // single undo flush is the sign that it ran.
    EXPECT_EQ(callsStartingWith(core().calls(), {"flushUndoBuffers"}).size(), 1u);
    // Nothing focused after the tree is shown again: the menu offers neither.
    tree->selected(true);
    // The Edit menu follows the tree's focus: the clipboard still has fitting data, but there is
    // no entry to paste it on.
    EXPECT_FALSE(window().canCopy());
    EXPECT_FALSE(window().canPaste());
}

// Sending is stopped during the writes, so the instrument must get the result as a fresh resend:
// the current part, the messages that begin with 64 00 00, then one bulk dump. A parameter change
// from the paste would break that sequence.
TEST_F(TreePartCopyTest, EndToEndOnlineNothingLeavesWhileThePasteWritesThenOnlyTheResend)
{
    using Bytes = std::vector<UINT8>;
    showPart(2);
    tree->selectPartCommonGeneral->click();
    Named(kReverbSend, 2).write(99);
    tree->copyPage();
    showPart(5);
    Named(kReverbSend, 5).write(1);
    // Online starts after both parts have their values, so that the preparation stays off the
    // wire; what going online itself sends is cleared below.
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    tree->selectPartCommonGeneral->click();
    ASSERT_TRUE(tree->canPastePage());
    editor().editorPort.clear();
    tree->pastePage();
    EXPECT_EQ(Named(kReverbSend, 5).read(), 99);
    // Taken with no settle() in between, so this is what left during pastePage() itself.
    const std::vector<Bytes> sent = editor().editorPort.written();
    // Fewer messages cannot hold the sequence, and the checks below index into the list.
    ASSERT_GE(sent.size(), 3u) << sentText(editor());
    // The current part (64 01 00), then 64 00 00, then the head of one bulk of type 12:
    // no parameter change of the paste itself.
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + std::min<std::size_t>(8, sent[0].size())),
              (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x64, 0x01, 0x00}))
        << sentText(editor());
    const Bytes head0 = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x64, 0x00, 0x00};
    // Counts from 1 because message 0 is the current part. With two 64 00 00 messages after it,
    // next stops at 3, where the dump has to begin.
    std::size_t next = 1;
    while (next < sent.size() && sent[next].size() > 8 && Bytes(sent[next].begin(), sent[next].begin() + 8) == head0)
        ++next;
    EXPECT_GT(next, 1u);
    // At least two messages must be left, since the head and the end of the dump are separate
    // ones. It also keeps sent[next] within the list.
    ASSERT_LT(next + 1, sent.size()) << sentText(editor());
    // Then one bulk dump of type 12, head to end, and nothing else.
    const Bytes bulkHead = {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x0E, 0x5F, 0x00, 0x13, 0xF7};
    const Bytes bulkEnd = {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x0F, 0x5F, 0x00, 0x12, 0xF7};
    EXPECT_EQ(sent[next], bulkHead);
    EXPECT_EQ(sent.back(), bulkEnd);
    // Dump messages have 00 as their third byte where the parameter changes above have 10, so
    // comparing these five bytes exposes a parameter change slipped in among the dump.
    const Bytes dump = {0xF0, 0x43, 0x00, 0x7F, 0x03};
    for (std::size_t n = next; n < sent.size(); ++n) {
        ASSERT_GE(sent[n].size(), 12u) << n;
        EXPECT_EQ(Bytes(sent[n].begin(), sent[n].begin() + 5), dump) << n;
        // The head may not come a second time, which makes this one dump and not two in a row.
        if (n > next) {
            EXPECT_NE(sent[n], bulkHead) << n;
        }
    }
    // The dump was started by the paste; it is ended here so that it does not run on into the
    // cleanup.
    core().MAPI_abortBulk();
}

} // namespace tree_part_copy_test
