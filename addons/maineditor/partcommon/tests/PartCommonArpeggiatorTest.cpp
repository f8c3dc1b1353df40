// The arpeggiator page on the shared editor core and window: the slot texts,
// the info text, the tempo knob, the slot rebinding, the mode, the tab
// highlight and the slot clipboard with its undo step.
#include "PartCommonGeneralTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/partcommon/ArpeggioSlotRecord.h"
#include "addons/maineditor/partcommon/PartCommonArpeggiator.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/Express.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QMimeData>
#include <QTimerEvent>
#include <QTranslator>

using namespace partcommon_test;
using NS_PartCommon_tollan::ArpeggioSlotRecord;

namespace {

// One editor and window are shared by all tests of the suite, while each test gets its own page.
// Parameter values written by one test stay in the shared memory, so a test sets the values it
// relies on, and some put theirs back at the end.
class PartCommonArpeggiatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override {
        setMode(1);
        page = makeArpeggiatorPage(0);
    }
    // The page goes before the mode is set back, so that it does not react to the restoring write.
    void TearDown() override {
        page.reset();
        setMode(1);
        settle();
    }

    static maineditor_test::EditorCore& editor() { return *shared().editor; }
    static IMemAPI& memory() { return *shared().editor->core; }

    // Memory comes before part, since the part is applied to controls that are already bound. The
    // final settle lets pending notifications arrive before a test looks at the page.
    static std::unique_ptr<PartCommonArpeggiator> makeArpeggiatorPage(int part) {
        auto result = std::make_unique<PartCommonArpeggiator>(shared().window.get());
        result->setMemAPI(shared().editor->core);
        result->setPart(part);
        result->setVoiceTypeFlag(false);
        settle();
        return result;
    }
    void setMode(int mode) {
        // A failed ASSERT leaves this helper only, not the calling test, which then runs on. The
        // same goes for the helpers below.
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, mode), S_OK);
        settle();
    }
    // Selects a slot as the instrument's answer does: through the index parameter.
    void selectSlot(int sf) {
        page->btnArp1->setChecked(false);
        // The five tabs carry the same index address, so the block, parameter and channel of the
        // first serve for writing any slot number.
        const TMemProxy_tollan* tab = page->btnArp1;
        ASSERT_EQ(editor().write(tab->block, tab->parameter, tab->channel, sf), S_OK);
        settle();
        ASSERT_EQ(page->currentSf, sf);
    }
    // Writes to the memory at the control's own address instead of turning the control, so the
    // page learns of the value by notification. After a slot change the same control leads to the
    // new slot's address.
    void writeAt(const TMemProxy_tollan* proxy, int value) {
        ASSERT_EQ(editor().write(proxy->block, proxy->parameter, proxy->channel, value), S_OK);
        settle();
    }
    // Reads the memory, not the widget, so a test sees what was really stored.
    int readAt(const TMemProxy_tollan* proxy) const {
        return editor().read(proxy->block, proxy->parameter, proxy->channel);
    }
    QString infoText() const { return Access::paramInfoText(*shared().window, page->labelArpLibrary); }

    std::unique_ptr<PartCommonArpeggiator> page;
};

// Stands in for the instrument's name tables. Each category query is recorded by its index and
// each subcategory query as 100 plus its index, so {2, 103} means category 2 and then subcategory
// 3. The list pointed to must outlive the returned functions.
PartCommonArpeggiator::NameSource fakeNames(const QString& source, QList<unsigned>* asked) {
    PartCommonArpeggiator::NameSource names;
    names.bank = [](unsigned bank, QString* text) {
        // Banks above 1 fail, so a wrongly computed bank number shows up as a fallback text.
        if (bank > 1) return false;
        *text = bank == 0 ? QStringLiteral("Preset") : QStringLiteral("User");
        return true;
    };
    names.name = [source](unsigned, QString* text) {
        *text = source;
        return true;
    };
    names.category = [asked](unsigned index, QString* text) {
        asked->append(index);
        *text = QStringLiteral("cat%1").arg(index);
        return true;
    };
    names.subCategory = [asked](unsigned index, QString* text) {
        asked->append(100 + index);
        *text = QStringLiteral("sub%1").arg(index);
        return true;
    };
    return names;
}

} // namespace

TEST(PartCommonArpeggiatorTexts, SlotTextsFollowTypeAndNameSource) {
    struct Case {
        int type;
        const char* source;
        const char* bank;
        const char* category;
        const char* subCategory;
        const char* number;
        const char* name;
        QList<unsigned> asked;
    };
    // Type 0 is "Off" whatever the source says, and asks for no category. Types 1 to 8191 are
    // presets shown by their own number; from 8192 the user bank counts from 1 again, so 8192 -
    // 8191 = 1. The number before the colon holds both categories: 35 = 2 x 16 + 3 gives 2 and 3.
    // Without a colon there is no category, an empty name after it becomes "---", and a prefix
    // that is not a number counts as 0.
    const Case cases[] = {
        {0, "35:Never", "Preset", "---", "---", "-", "Off", {}},
        {8191, "35:Last", "Preset", "cat2", "sub3", "8191", "Last", {2, 103}},
        {8192, "35:First", "User", "cat2", "sub3", "1", "First", {2, 103}},
        {12, "Plain", "Preset", "---", "---", "12", "Plain", {}},
        {12, "35:", "Preset", "cat2", "sub3", "12", "---", {2, 103}},
        {12, "x:Odd", "Preset", "cat0", "sub0", "12", "Odd", {0, 100}},
    };
    for (const Case& c : cases) {
        // A fresh list for each case, so that the comparison at the end also proves no surplus
        // queries were made.
        QList<unsigned> asked;
        const auto texts = PartCommonArpeggiator::slotTexts(c.type, fakeNames(QString::fromUtf8(c.source), &asked));
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.source);
        EXPECT_EQ(texts.bank, QString::fromUtf8(c.bank));
        EXPECT_EQ(texts.category, QString::fromUtf8(c.category));
        EXPECT_EQ(texts.subCategory, QString::fromUtf8(c.subCategory));
        EXPECT_EQ(texts.number, QString::fromUtf8(c.number));
        EXPECT_EQ(texts.name, QString::fromUtf8(c.name));
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(PartCommonArpeggiatorTexts, FailedLookupsFallBack) {
    // A source with no functions set must not be called. The bank falls back to dashes and the
    // name and category stay empty, but the number comes from the type alone and is still there.
    const auto texts = PartCommonArpeggiator::slotTexts(5, PartCommonArpeggiator::NameSource{});
    EXPECT_EQ(texts.bank, QStringLiteral("---"));
    EXPECT_EQ(texts.name, QString());
    EXPECT_EQ(texts.category, QString());
    EXPECT_EQ(texts.number, QStringLiteral("5"));
}

TEST(PartCommonArpeggiatorRecord, LayoutIsThreeLittleEndianFields) {
    const QByteArray bytes = NS_PartCommon_tollan::writeArpeggioSlotRecord({8192, 100, 28});
    // Low byte first: 8192 is hex 2000 and becomes 00 20 00 00, 100 becomes 64 00 00 00 and 28
    // becomes 1C 00 00 00.
    EXPECT_EQ(bytes, QByteArray::fromHex("00200000640000001C000000"));
    // Checks that the fields are signed: four FF bytes read as -1, and 02 00 00 80 is hex
    // 80000002, the smallest 32-bit value plus 2.
    const auto back = NS_PartCommon_tollan::readArpeggioSlotRecord(QByteArray::fromHex("FFFFFFFF0100000002000080"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->type, -1);
    EXPECT_EQ(back->velocityRateOffset, 1);
    EXPECT_EQ(back->gateTimeRateOffset, INT32_MIN + 2);
    // Twelve bytes is the one accepted length. One byte less or more is refused, and so are 24
    // bytes, which would hold two whole records.
    for (int size : {0, 11, 13, 24})
        EXPECT_FALSE(NS_PartCommon_tollan::readArpeggioSlotRecord(QByteArray(size, '\0')).has_value()) << size;
}

TEST_F(PartCommonArpeggiatorTest, TypeZeroShowsOffAndNegativeChangesNothing) {
    page->arpSfTypeChanged(0);
    EXPECT_EQ(page->labelBank->text(), QStringLiteral("Preset"));
    EXPECT_EQ(page->labelName->text(), QStringLiteral("Off"));
    EXPECT_EQ(page->labelCategory->text(), QStringLiteral("---"));
    EXPECT_EQ(page->labelSubCategory->text(), QStringLiteral("---"));
    EXPECT_EQ(page->labelNumber->text(), QStringLiteral("-"));
    // Puts texts on the page that differ from those of type 0, so that the next call with -1 could
    // not clear or reset them unnoticed.
    page->arpSfTypeChanged(8192);
    EXPECT_EQ(page->labelBank->text(), QStringLiteral("User"));
    EXPECT_EQ(page->labelNumber->text(), QStringLiteral("1"));
    const QString info = infoText();
    page->arpSfTypeChanged(-1);
    EXPECT_EQ(page->labelBank->text(), QStringLiteral("User"));
    EXPECT_EQ(page->labelNumber->text(), QStringLiteral("1"));
    EXPECT_EQ(infoText(), info);
}

TEST_F(PartCommonArpeggiatorTest, InfoFirstLineNamesPartAndSlotByMode) {
    // The new page is complete before the assignment destroys the one from SetUp. Parts and slots
    // count from 0 in the code and from 1 on screen: part 1 and slot 2 read "Part2 - ARP3".
    page = makeArpeggiatorPage(1);
    selectSlot(2);
    page->arpSfTypeChanged(0);
    EXPECT_EQ(infoText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Part2 - ARP3"));
    EXPECT_EQ(infoText(), QStringLiteral("Part2 - ARP3\n  ---\n  Preset : -\n  Off\n"));
    setMode(0);
    selectSlot(2);
    // The text is built anew by this call, so it takes up the mode set just before. In mode 0 the
    // part is left out of the first line.
    page->arpSfTypeChanged(0);
    EXPECT_EQ(infoText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("ARP3"));
}

TEST_F(PartCommonArpeggiatorTest, TempoFromOutsideShowsExt) {
    struct Case {
        int online, sync, source;
        bool external;
    };
    // The tempo is external when online is 2 and either sync is 1, or sync is 2 and the source is
    // 1. The source does not matter with sync 1, as the first row shows, and sync 0 or online 0
    // keeps the tempo internal.
    const Case cases[] = {{2, 1, 0, true}, {2, 2, 1, true}, {2, 2, 0, false}, {2, 0, 1, false},
                          {0, 1, 1, false}, {0, 2, 1, false}};
    // isVisible is true only for a widget whose parents are shown too, so without this the
    // visibility checks would fail.
    page->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.online << " " << c.sync << " " << c.source);
        writeAt(page->midiSyncNotifier, c.sync);
        writeAt(page->tempoSourceNotifier, c.source);
        writeAt(page->onlineNotifier, c.online);
        EXPECT_EQ(page->externalTempo, c.external);
        EXPECT_EQ(page->labelTempoExternal->isVisible(), c.external);
        EXPECT_EQ(page->dialTempo->isVisible(), !c.external);
        EXPECT_EQ(page->textTempo->isVisible(), !c.external);
    }
    // TearDown restores just the mode, so the other shared values are set back here for the tests
    // that follow.
    writeAt(page->onlineNotifier, 0);
    writeAt(page->midiSyncNotifier, 0);
    writeAt(page->tempoSourceNotifier, 0);
}

TEST_F(PartCommonArpeggiatorTest, TheTempoCaptionStandsOverTheTempoOrItsExtInEitherMode) {
    struct Case {
        int mode;
        bool external;
    };
    page->show();
    // The first state comes again at the end, to check that the picture also returns correctly
    // from the other mode.
    for (const Case& c : {Case{1, true}, Case{1, false}, Case{0, true}, Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", external " << c.external);
        setMode(c.mode);
        // With sync at 1 the online value alone decides between internal and external.
        writeAt(page->midiSyncNotifier, 1);
        writeAt(page->onlineNotifier, c.external ? 2 : 0);
        ASSERT_EQ(page->externalTempo, c.external);
        EXPECT_EQ(caption_state::report(*page, "PartCommonArpeggiator"), "");
    }
    setMode(1);
    writeAt(page->onlineNotifier, 0);
    writeAt(page->midiSyncNotifier, 0);
}

TEST_F(PartCommonArpeggiatorTest, SelectingSlotFiveRebindsTheSlotControls) {
    page->selectArpSf(4);
    for (const QString& address : {page->dialVeloRate->namedAddress(), page->textVeloRate->namedAddress(),
                                   page->dialGateTime->namedAddress(), page->textGateTime->namedAddress(),
                                   page->sfTypeNotifier->namedAddress()})
        EXPECT_TRUE(address.endsWith(QStringLiteral("Sf5"))) << address.toStdString();
    // Slots count from 0 in the call and from 1 in the address, so selecting 4 leads to the
    // parameter ending in Sf5.
    EXPECT_EQ(page->sfTypeNotifier->namedAddress(), QStringLiteral("FEkArpeggioPartParam16/kAssignTypeSf5"));
    const QImage strip = page->tabPixmap.toImage();
    // The tab picture holds five rows of equal height, one for each selected slot. Slot 4 takes
    // the row that begins at 4 times that height.
    const int h = strip.height() / 5;
    const QImage shown = page->selectArpBackground->backgroundPixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(strip.width(), h));
    // Both images are brought to one pixel format, so that the comparison concerns the picture and
    // not how it is stored.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
              strip.copy(0, 4 * h, strip.width(), h).convertToFormat(QImage::Format_ARGB32));
    // The rebound knob reads and writes slot five of the page's part.
    writeAt(page->dialVeloRate, 70);
    EXPECT_EQ(page->dialVeloRate->value(), 70);
}

TEST_F(PartCommonArpeggiatorTest, VoiceModeHidesMultiControlsAndSwapsBackground) {
    page->show();
    const QList<QWidget*> multiOnly = {page->onoffArpToVoiceSw, page->onoffArpCommonSw, page->listSyncQuantizeValue,
                                       page->labelVoiceName};
    // Taken before the mode changes, as the reference the other background must differ from.
    const QImage multiBackground = page->backgroundPixmap().toImage();
    setMode(0);
    for (QWidget* widget : multiOnly)
        EXPECT_FALSE(widget->isVisible()) << widget->objectName().toStdString();
    EXPECT_NE(page->backgroundPixmap().toImage(), multiBackground);
    EXPECT_EQ(page->backgroundPixmap().toImage(), QPixmap(QStringLiteral(":/img/editor/nbqe_bak_voi_arp.png")).toImage());
    // Going back checks that the controls are shown again and not just hidden once.
    setMode(1);
    for (QWidget* widget : multiOnly)
        EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
}

TEST_F(PartCommonArpeggiatorTest, CopyHighlightRestartsAndEndsOnItsTimer) {
    page->show();
    page->copy();
    ASSERT_TRUE(page->highlightLabel);
    EXPECT_TRUE(page->highlightLabel->isVisible());
    // The identifier is kept because the second copy starts another timer, and the test needs the
    // number of the replaced one.
    const int first = page->highlightTimer;
    EXPECT_NE(first, 0);
    page->copy();
    const int second = page->highlightTimer;
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    // Timer events are built and delivered by hand, so nothing depends on waiting. One with the
    // old identifier must not end the highlight that the second copy has renewed.
    QTimerEvent stale(first);
    QCoreApplication::sendEvent(page.get(), &stale);
    EXPECT_TRUE(page->highlightLabel->isVisible());
    QTimerEvent current(second);
    QCoreApplication::sendEvent(page.get(), &current);
    EXPECT_FALSE(page->highlightLabel->isVisible());
    // Zero marks that no timer is running, which is also why the earlier checks require a value
    // other than 0.
    EXPECT_EQ(page->highlightTimer, 0);
}

TEST_F(PartCommonArpeggiatorTest, SlotCopiesToAnotherPartAndSlotAndUndoesInOneStep) {
    page = makeArpeggiatorPage(3);
    selectSlot(1);
    writeAt(page->sfTypeNotifier, 1234);
    writeAt(page->dialVeloRate, 100);
    writeAt(page->dialGateTime, 28);
    page->copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // 1234 is hex 04D2, stored as D2 04 00 00, followed by 100 and 28 as the two rate offsets.
    EXPECT_EQ(data->data(NS_PartCommon_tollan::arpeggioSlotMimeType()), QByteArray::fromHex("D2040000640000001C000000"));

    auto target = makeArpeggiatorPage(9);
    // The fixture's helpers work on page, so the target takes that place. The source page lives on
    // in the other pointer, still on part 3 while part 9 is edited.
    std::swap(page, target);
    selectSlot(4);
    writeAt(page->sfTypeNotifier, 3);
    writeAt(page->dialVeloRate, 64);
    writeAt(page->dialGateTime, 64);
    // Read back after writing, so the undo checks compare with what the memory really took.
    const int before[3] = {readAt(page->sfTypeNotifier), readAt(page->dialVeloRate), readAt(page->dialGateTime)};
    ASSERT_TRUE(page->canPaste());
    // The undo step holds the three old values, type first.
    QByteArray undo = page->pasteUndoRecord();
    // The record is three parameter entries in a row. Each must name the control's address, the
    // target's channel 9 and the value before the paste.
    QDataStream stream(&undo, QIODevice::ReadOnly);
    const TMemProxy_tollan* expected[] = {page->sfTypeNotifier, page->dialVeloRate, page->dialGateTime};
    for (int i = 0; i < 3; ++i) {
        const TParamInfoReader record(&stream);
        EXPECT_EQ(record.block, expected[i]->block) << i;
        EXPECT_EQ(record.parameter, expected[i]->parameter) << i;
        EXPECT_EQ(record.channel, 9) << i;
        EXPECT_EQ(record.value, before[i]) << i;
    }
    // Nothing may follow the third entry, so the step covers exactly the three slot parameters.
    EXPECT_TRUE(stream.atEnd());
    page->paste();
    settle();
    EXPECT_EQ(readAt(page->sfTypeNotifier), 1234);
    EXPECT_EQ(readAt(page->dialVeloRate), 100);
    EXPECT_EQ(readAt(page->dialGateTime), 28);
    EXPECT_EQ(page->labelBank->text(), QStringLiteral("Preset"));
    EXPECT_EQ(page->labelNumber->text(), QStringLiteral("1234"));

    // A single undo has to bring back all three values. Had the paste made a step for each write,
    // two of them would stay changed.
    ASSERT_EQ(memory().MAPI_performUndoRedo(true), S_OK);
    settle();
    EXPECT_EQ(readAt(page->sfTypeNotifier), before[0]);
    EXPECT_EQ(readAt(page->dialVeloRate), before[1]);
    EXPECT_EQ(readAt(page->dialGateTime), before[2]);
    target.reset();
}

TEST_F(PartCommonArpeggiatorTest, TypeZeroPastesOff) {
    selectSlot(0);
    writeAt(page->sfTypeNotifier, 0);
    page->copy();
    selectSlot(2);
    // The target starts at another type, so an ignored paste would leave 5 behind. Type 0 is a
    // real value to paste, not a sign that the slot is empty.
    writeAt(page->sfTypeNotifier, 5);
    page->paste();
    settle();
    EXPECT_EQ(readAt(page->sfTypeNotifier), 0);
    EXPECT_EQ(page->labelName->text(), QStringLiteral("Off"));
}

TEST_F(PartCommonArpeggiatorTest, MalformedRecordsPasteNothing) {
    selectSlot(0);
    writeAt(page->sfTypeNotifier, 7);
    // Differs from the 1 held in the records below, so a paste that refused the type but still
    // wrote the velocity rate would be noticed.
    writeAt(page->dialVeloRate, 60);
    // The upper limit is asked of the memory, so the record one above it stays out of range if the
    // range changes.
    const int maximum = memory().MAPI_getIndParamMax(page->sfTypeNotifier->block, page->sfTypeNotifier->parameter,
                                                     page->sfTypeNotifier->channel, nullptr);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool offered;
    };
    // A wrong length is turned down already by canPaste. A type out of range is still offered, as
    // the record has its proper 12 bytes, and is refused when paste runs.
    const Case cases[] = {
        {"11 bytes", NS_PartCommon_tollan::writeArpeggioSlotRecord({1, 1, 1}).left(11), false},
        {"13 bytes", NS_PartCommon_tollan::writeArpeggioSlotRecord({1, 1, 1}) + QByteArray(1, '\0'), false},
        {"type above range", NS_PartCommon_tollan::writeArpeggioSlotRecord({maximum + 1, 1, 1}), true},
        {"negative type", NS_PartCommon_tollan::writeArpeggioSlotRecord({-5, 1, 1}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that any undo step found afterwards must come from the paste.
        // A refused paste may not leave one.
        ASSERT_EQ(editor().core->MAPI_flushUndoBuffers(), S_OK);
        auto* data = new QMimeData;
        data->setData(NS_PartCommon_tollan::arpeggioSlotMimeType(), c.bytes);
        // The clipboard takes ownership of the data object, so it is not deleted here.
        QApplication::clipboard()->setMimeData(data);
        EXPECT_EQ(page->canPaste(), c.offered);
        page->paste();
        settle();
        EXPECT_EQ(readAt(page->sfTypeNotifier), 7);
        EXPECT_EQ(readAt(page->dialVeloRate), 60);
        EXPECT_NE(editor().core->MAPI_canUndoRedo(true), S_OK);
    }
}

TEST_F(PartCommonArpeggiatorTest, PasteIsOfferedOnlyForASlotRecord) {
    auto* other = new QMimeData;
    // The length is right and just the format name differs, so the refusal must come from the
    // name.
    other->setData(QStringLiteral("application/x-velkor-tollan-part-common-arpeggiator"), QByteArray(12, '\0'));
    QApplication::clipboard()->setMimeData(other);
    EXPECT_FALSE(page->canPaste());
    // Copying does not depend on what the clipboard holds at the moment.
    EXPECT_TRUE(page->canCopy());
    page->copy();
    EXPECT_TRUE(page->canPaste());
}

TEST_F(PartCommonArpeggiatorTest, EditCopyReachesThePageOnceATabIsPressed) {
    Window& window = *shared().window;
    window.edit(page.get());
    settle();
    // Cleared first, so that a slot record found later can only come from doCopy.
    QApplication::clipboard()->clear();
    // The click goes through the button as a user's would, and it is what brings the page into the
    // window's reach for the copy command.
    page->btnArp1->click();
    settle();
    window.doCopy();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(NS_PartCommon_tollan::arpeggioSlotMimeType()));
    // The shared window outlives the page, so it has to let go of it before TearDown destroys it.
    window.edit(nullptr);
    settle();
}

TEST_F(PartCommonArpeggiatorTest, ExclusionListsNameWhatPagesLeaveAlone) {
    // The two lists differ: a copy leaves out the voice name, while a paste leaves the part's
    // arpeggio-to-voice switch alone.
    EXPECT_EQ(page->copyExcludeList(), QStringList{QStringLiteral("FEkVoiceCommon/kName")});
    EXPECT_EQ(page->pasteExcludeList(), QStringList{QStringLiteral("FEkMultiPartParam8/kArpTypeToVoiceSwitch")});
}

TEST_F(PartCommonArpeggiatorTest, ClickOnTheTypeBandOpensTheLibraryForTheSelectedSlot) {
    // A window of its own keeps the part, the edit level and the opened pop-up out of the shared
    // one.
    auto window = std::make_unique<Window>(false, nullptr, nullptr, nullptr, "", Qt::WindowFlags(0x00100000));
    ASSERT_EQ(window->attachMemAPI(shared().editor->core), S_OK);
    Access::currentPart(*window) = 6;
    Access::editLevel(*window) = 1;
    auto own = std::make_unique<PartCommonArpeggiator>(window.get());
    own->setMemAPI(shared().editor->core);
    own->setPart(6);
    settle();
    own->selectArpSf(3);
    // Emits the label's clicked signal by name, which runs the page's connection without a mouse
    // event.
    ASSERT_TRUE(QMetaObject::invokeMethod(own->labelArpLibrary, "clicked"));
    auto* popup = qobject_cast<LibraryArpeggio*>(Access::libraryArpeggioPopup(*window));
    ASSERT_NE(popup, nullptr);
    // The pop-up takes over the selected slot and the part, both counted from 0.
    EXPECT_EQ(popup->arpeggioButton(), 3);
    EXPECT_EQ(popup->part(), 6);
    // The page goes first, while the window it was made for still exists.
    own.reset();
    window.reset();
    settle();
}
