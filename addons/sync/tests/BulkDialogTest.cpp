// The bulk page on the real editor core: its form, when Start is offered,
// what the data sync manager is given, the targets, progress, errors, the end
// of a run and the selection the add-on keeps.
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "SyncCoreFixture.h"
#include "SyncTestSupport.h"

#include "addons/sync/BulkDialog.h"
#include "addons/sync/SyncBar.h"
#include "addons/sync/SyncDelays.h"
#include "addons/sync/SyncEditorState.h"
#include "addons/sync/SyncInitAddOn.h"
#include "addons/sync/SyncInitIEditorExtensions.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "console/MidiReceive.h"
#include "console/VornUtils.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/testing/TestDeadline.h"
#include "framework/utilities/tests/ContrastRatio.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QElapsedTimer>
#include <QLabel>
#include <QSet>

#include <functional>
#include <thread>
#include <vector>

namespace {

namespace es = NS_SyncEditorState_tollan;

// Opens the page's protected parts to the tests. The state can be set from outside, so the tests
// of progress, errors and closing need no manager run behind them.
class BulkPage : public SyncInitIEditorExtensions<BulkDialog> {
public:
    using SyncInitIEditorExtensions::SyncInitIEditorExtensions;
    // Sets the state and refreshes the controls, nothing more: no manager is started or stopped. A
    // page put into kTransferring this way stays there until the test ends, fails or cancels the
    // run itself.
    void enterState(int state) {
        m_state = state;
        updateControls();
    }
};

// Each test works on the shared editor core and at most one page at a time, held in page. Values
// that outlive a test, such as the delays and the manager's pending work, are put back in SetUp
// and TearDown.
class BulkDialogTest : public sync_test::SharedCoreTest {
protected:
    // The delays are reached through one shared object, so a test that shortens them changes them
    // for the tests after it. They are reset here as well as in TearDown, so a test starts from
    // the defaults whatever ran before.
    void SetUp() override {
        SharedCoreTest::SetUp();
        SyncDelays_tollan::current() = SyncDelays_tollan{};
    }
    // The order matters: the page goes first, then the manager's leftover work, then the delays.
    // The base TearDown comes last because core() is used up to that point.
    void TearDown() override {
        // The pointer is null when the test has deleted the page or the page has closed itself. A
        // page left in kTransferring is put back to kReady first, so that its destruction does not
        // count as the end of a run.
        if (page) {
            page->enterState(BulkDialog::kReady);
            delete page.data();
        }
        // A core may give no manager, as in WithoutDataManagerStartDoesNothing, hence the check.
        if (CDataSyncManager* manager = core().MAPI_getDataSyncManager()) {
            manager->cancelRemaining();
            manager->finishSync(false);
        }
        SyncDelays_tollan::current() = SyncDelays_tollan{};
        SharedCoreTest::TearDown();
    }
    // Looks up a parameter by its text name and returns the key under which fakeParams holds it.
    // The notifier serves only for the lookup: its three numbers are copied into the tuple before
    // receiver is destroyed.
    std::tuple<short, short, short> address(const char* name) {
        QObject receiver;
        CSimpleNotifier_tollan* notifier =
            CSimpleNotifier_tollan::Create(core(), &receiver, QString::fromLatin1(name), 0, nullptr);
        return {notifier->block, notifier->parameter, notifier->channel};
    }
    // Online or not, the editor's mode and the instrument's.
    void setEditor(int online, int editorMode, int hardwareMode) {
        // All three values are written before the page is told, so it never evaluates a mixture of
        // old and new. The keys are block, parameter and channel; the editor's mode uses the es
        // constants with channel 0.
        core().fakeParams[address("00kEditorState/kOnline")] = online;
        core().fakeParams[address("00kEditorState/kModeOnHardwareSide")] = hardwareMode;
        core().fakeParams[{es::kBlock, es::kEditorMode, 0}] = editorMode;
        // With no page yet, only the values are stored. open() depends on this, as it calls
        // setEditor before it builds the page.
        if (page) page->updateState();
    }
    // By default the editor is on line and both sides are in mode 5. The values are in place
    // before attachMemAPI, so the page finds them when it is attached. An earlier page is not
    // deleted here; tests that open several in a loop get rid of each one first.
    BulkPage* open(int online = 1, int editorMode = 5, int hardwareMode = 5) {
        setEditor(online, editorMode, hardwareMode);
        page = new BulkPage(nullptr, nullptr);
        page->attachMemAPI(&core());
        return page;
    }
    // Counts the exact matches in the core's record of calls. The record runs on until clearCalls,
    // so a test that wants the count of one pass clears it before that pass.
    int countOf(const char* call) {
        int n = 0;
        for (const std::string& c : core().calls()) n += c == call;
        return n;
    }
    // A QPointer, because a finished page deletes itself: it turns null then, which
    // CompleteRunProcessesOnceAndClosesLater waits for and TearDown relies on.
    QPointer<BulkPage> page;
};

TEST_F(BulkDialogTest, FormNamesAreUniqueAndPlacedAsDescribed) {
    BulkPage* dialog = open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("bulkDialog"));
    // The helpers return their findings as text. Comparing with an empty string puts those
    // findings into the failure message.
    EXPECT_EQ(caption_state::report(*dialog, "bulkDialog"), "");
    EXPECT_EQ(caption_state::reportUnreadable(*dialog, "bulkDialog"), "");
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    // geometry() is relative to the parent widget, so the numbers are not all in page coordinates.
    // btnReceive at y 42 lies inside directionBackground, which starts at y 178, and so comes out
    // at 178 + 42 = 220 in the coordinates of that widget's parent.
    const std::pair<QWidget*, QRect> rows[] = {
        {dialog->bulkBackground, QRect(0, 0, 1014, 655)},       {dialog->btnClose, QRect(77, 60, 21, 21)},
        {dialog->btnStart, QRect(451, 449, 41, 17)},            {dialog->btnStop, QRect(520, 449, 41, 17)},
        {dialog->guiGurad, QRect(180, 140, 691, 281)},          {dialog->directionBackground, QRect(220, 178, 170, 61)},
        {dialog->btnReceive, QRect(0, 42, 170, 19)},            {dialog->btnTransmit, QRect(0, 0, 170, 19)},
        {dialog->btnAll, QRect(484, 179, 41, 17)},              {dialog->btnClear, QRect(533, 179, 41, 17)},
        {dialog->btnCurrentMix, QRect(485, 244, 15, 15)},       {dialog->btnMaster, QRect(587, 244, 15, 15)},
        {dialog->btnDrumUserBank, QRect(689, 305, 15, 15)},     {dialog->btnPresetFavorites, QRect(485, 305, 15, 15)},
        {dialog->btnsNormalUserBank, QRect(584, 302, 79, 22)},  {dialog->bar(), QRect(220, 366, 571, 35)},
    };
    for (const auto& [widget, geometry] : rows) {
        SCOPED_TRACE(qPrintable(widget->objectName()));
        EXPECT_EQ(widget->geometry(), geometry);
    }
    EXPECT_EQ(dialog->lblMessage1->geometry(), QRect(303, 101, 406, 16));
    EXPECT_EQ(dialog->labelTransmit->geometry(), QRect(340, 183, 23, 7));
    EXPECT_EQ(dialog->labelReceive->geometry(), QRect(340, 227, 23, 7));
    EXPECT_EQ(dialog->btnReceive->parentWidget(), dialog->directionBackground);
    // The rectangles are relative to the strip and 29 pixels apart. The third starts at 3 + 2 * 29
    // = 61 and is 14 wide, so it ends at 75, inside the strip's width of 79.
    EXPECT_EQ(dialog->btnsNormalUserBank->buttonRects().at(2), QRect(3 + 2 * 29, 3, 14, 14));
    // Transmit and the current mix are chosen at first.
    EXPECT_TRUE(dialog->btnTransmit->isChecked());
    EXPECT_TRUE(dialog->btnCurrentMix->isChecked());
    EXPECT_TRUE(sync_test::samePixels(dialog->labelTransmit->backgroundPixmap(),
                                      Vorn_Utils::stripImage(dialog->rightArrows(), 1, 2)));
    // findChildren goes down through all levels, so a name used twice in different containers is
    // caught too. Unnamed widgets and Qt's own inner ones, whose names begin with qt_, are left
    // out.
    QSet<QString> names;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))) continue;
        EXPECT_FALSE(names.contains(child->objectName())) << qPrintable(child->objectName());
        names.insert(child->objectName());
    }
}

// Each row switches on exactly one thing and states which of Start and the two messages must then
// show.
TEST_F(BulkDialogTest, StartIsOfferedOnlineForSomethingTransferable) {
    enum Check { kCurrent, kGlobal, kBank2, kDrum, kFavourites };
    struct Case {
        const char* name;
        int online, editorMode, hardwareMode;
        Check check;
        bool start, message1, message2;
    };
    // The rows pin these rules: nothing starts off line; the current and global data also need
    // equal modes on both sides, and mode 3 will not do; a bank, the drum bank and the favourites
    // need only the line. Message 1 goes with being off line, message 2 with differing modes. In
    // "drum modes differ" Start and message 2 therefore show together, and in "current mode 3"
    // none of the three does.
    const Case cases[] = {
        {"offline current", 0, 5, 5, kCurrent, false, true, false},
        {"offline drum", 0, 5, 5, kDrum, false, true, false},
        {"current multi", 1, 5, 5, kCurrent, true, false, false},
        {"current voice", 1, 0, 0, kCurrent, true, false, false},
        {"current mode 3", 1, 3, 3, kCurrent, false, false, false},
        {"global mode 3", 1, 3, 3, kGlobal, false, false, false},
        {"global multi", 1, 5, 5, kGlobal, true, false, false},
        {"current modes differ", 1, 0, 5, kCurrent, false, false, true},
        {"global modes differ", 1, 5, 0, kGlobal, false, false, true},
        {"bank 2 mode 3", 1, 3, 3, kBank2, true, false, false},
        {"drum modes differ", 1, 0, 5, kDrum, true, false, true},
        {"favourites", 1, 3, 3, kFavourites, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BulkPage* dialog = open(c.online, c.editorMode, c.hardwareMode);
        // A new page has the current mix switched on. Without this call each row would test its
        // own choice plus the current mix.
        dialog->clearClicked();
        switch (c.check) {
        case kCurrent: dialog->btnCurrentMix->setChecked(true); break;
        case kGlobal: dialog->btnMaster->setChecked(true); break;
        // The banks are one strip with an index, so index 1 is bank 2. buttonChanged is called
        // after setOn to make the page evaluate the strip; for the other buttons setChecked alone
        // has that effect.
        case kBank2: dialog->btnsNormalUserBank->setOn(true, 1); dialog->buttonChanged(); break;
        case kDrum: dialog->btnDrumUserBank->setChecked(true); break;
        case kFavourites: dialog->btnPresetFavorites->setChecked(true); break;
        }
        // isHidden() is asked, not isVisible(): the page itself is never shown here, so
        // isVisible() would be false for every child, while isHidden() still tells which ones the
        // page has hidden.
        EXPECT_EQ(!dialog->btnStart->isHidden(), c.start);
        EXPECT_EQ(!dialog->frameEnter->isHidden(), c.start);
        EXPECT_EQ(!dialog->lblMessage1->isHidden(), c.message1);
        EXPECT_EQ(!dialog->lblMessage2->isHidden(), c.message2);
        // This also clears page, so the next open() sets its values without updating a page of the
        // previous row.
        delete page.data();
    }
}

// On line with nothing switched on, the page says so (as Synchronize does)
// instead of only leaving Start out; off line its alert line says why.
TEST_F(BulkDialogTest, OnLineWithNothingChosenThePageSaysSo) {
    BulkPage* dialog = open(1, 5, 5);
    QLabel* line = dialog->nothingChosenLabel();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->objectName(), QStringLiteral("lblNothingChosen"));
    EXPECT_TRUE(line->isHidden()); // the current mix is chosen at first
    dialog->clearClicked();
    EXPECT_TRUE(dialog->btnStart->isHidden());
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text().toStdString(),
              "Bulk transfer cannot start: nothing was chosen. Switch on what to send or receive.");
    // Between the bar and the buttons, over neither.
    EXPECT_GE(line->geometry().top(), dialog->bar()->geometry().bottom());
    EXPECT_LE(line->geometry().bottom(), dialog->btnStart->geometry().top());
    // The line is drawn and measured as pixels. Correct text in a colour too close to its
    // background, or cut down to a sliver, would pass the text check above but fails here.
    const tollan_test::DrawnText drawn = tollan_test::lightTextOn(dialog->grab(line->geometry()).toImage());
    EXPECT_GE(drawn.contrast, 4.5);
    EXPECT_GE(drawn.ink.height(), 7);
    // The line must follow the choice in both directions, not just appear once after Clear.
    dialog->btnPresetFavorites->setChecked(true);
    EXPECT_TRUE(line->isHidden());
    dialog->btnPresetFavorites->setChecked(false);
    EXPECT_FALSE(line->isHidden());
    // Off line the alert line says why; a run hides it.
    setEditor(0, 5, 5);
    EXPECT_TRUE(line->isHidden());
    setEditor(1, 5, 5);
    EXPECT_FALSE(line->isHidden());
    dialog->enterState(BulkDialog::kTransferring);
    EXPECT_TRUE(line->isHidden());
}

// Off line, the alert names the state of the ports the way Synchronize does:
// none chosen, a chosen one gone (the instrument quit), or open ports where
// the instrument does not answer.
TEST_F(BulkDialogTest, OffLineTheAlertNamesTheStateOfThePorts) {
    struct Row {
        const char* name;
        const char* chosenInput; // the editor's input port as the preferences name it
        bool open;
        const char* picture;
    };
    // Two facts choose the picture: whether an input port is named in the preferences and whether
    // the ports are open. All three rows use lblMessage1, so only its pixels tell them apart.
    const Row rows[] = {
        {"none chosen", "", false, ":/img/nbqe_txt_alert_bulk.png"},
        {"a chosen port gone", "{5b3c0001-0001-0002-0304-05060708090a}", false, ":/img/nbqe_txt_alert_4_bulk.png"},
        {"ports open, no answer", "{5b3c0001-0001-0002-0304-05060708090a}", true, ":/img/nbqe_txt_alert_3_bulk.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // The lock lasts for this block only, so it is no longer held when the page opens
            // below. The port and the connection are both set before that, since the page is
            // judged right after opening.
            std::unique_lock lock(core().prefs.mutex);
            core().prefs.values[522] = QString::fromLatin1(row.chosenInput);
        }
        core().portConnected = row.open;
        BulkPage* dialog = open(0, 5, 5);
        ASSERT_FALSE(dialog->lblMessage1->isHidden());
        EXPECT_TRUE(sync_test::samePixels(dialog->lblMessage1->backgroundPixmap(),
                                          QPixmap(QString::fromLatin1(row.picture))));
        delete page.data();
    }
}

// Off line without the system's MIDI the page says so where Start would be,
// instead of its picture's "no port is chosen".
TEST_F(BulkDialogTest, OffLineWithoutTheMidiSystemThePageSaysSo) {
    // The reason given here comes back in the parentheses of the expected text, so the page must
    // pass on the cause the core reports, not a fixed one.
    core().setMidiSystemMissing(QStringLiteral("no ALSA sequencer at /dev/snd/seq"));
    BulkPage* dialog = open(0, 5, 5);
    QLabel* line = dialog->noMidiSystemLabel();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->objectName(), QStringLiteral("lblNoMidiSystem"));
    EXPECT_FALSE(line->isHidden());
    EXPECT_TRUE(dialog->lblMessage1->isHidden());
    EXPECT_EQ(line->text().toStdString(),
              "Bulk transfer cannot start: the MIDI system is missing (no ALSA sequencer at /dev/snd/seq). Load the "
              "ALSA sequencer (snd-seq) or use JACK (TOLLAN_MIDI_SYSTEM=jack), then start the editor again.");
    const tollan_test::DrawnText drawn = tollan_test::lightTextOn(dialog->grab(line->geometry()).toImage());
    EXPECT_GE(drawn.contrast, 4.5);
    EXPECT_GE(drawn.ink.height(), 7);
    // Every line of it has room, below the bar and over no control shown.
    EXPECT_LE(line->heightForWidth(line->width()), line->height());
    EXPECT_GE(line->geometry().top(), dialog->bar()->geometry().bottom());
    // A hidden control may lie under the line, so only the overlap with a shown one counts. Start
    // is not in the list because it must be hidden, as the next check requires.
    for (QWidget* shown : {static_cast<QWidget*>(dialog->btnClose), static_cast<QWidget*>(dialog->btnStop)})
        EXPECT_FALSE(!shown->isHidden() && line->geometry().intersects(shown->geometry())) << qPrintable(shown->objectName());
    EXPECT_TRUE(dialog->btnStart->isHidden());
    // It speaks of the off-line state only.
    setEditor(1, 5, 5);
    EXPECT_TRUE(line->isHidden());
    // With the MIDI system no longer missing, going off line must bring back the ordinary alert.
    // This shows that the line depends on both conditions, not on being off line alone.
    core().setMidiSystemMissing(QString());
    setEditor(0, 5, 5);
    EXPECT_TRUE(line->isHidden());
    EXPECT_FALSE(dialog->lblMessage1->isHidden());
}

// The status bar says what the page says: each time the nothing-chosen line
// comes up, and again when Start is asked for while it shows.
TEST_F(BulkDialogTest, NothingChosenIsSaidInTheStatusBarAsOnThePage) {
    auto* companion = qobject_cast<VornQObject_tollan*>(core().MAPI_qself());
    ASSERT_NE(companion, nullptr);
    // The list is declared before context and so outlives it. When the test body ends, context
    // goes first and takes the connection with it, so nothing the page announces in TearDown can
    // reach a list that is gone.
    std::vector<Transfer::Ending> said;
    QObject context;
    QObject::connect(companion, &VornQObject_tollan::transferEnded, &context,
                     [&said](const Transfer::Ending& ending) { said.push_back(ending); });
    BulkPage* dialog = open(1, 5, 5);
    // Posted events are delivered before each count, so that an announcement still in the queue is
    // included.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(said.empty()); // the current mix is chosen at first
    struct Step {
        const char* name;
        std::function<void()> act;
        std::size_t said;
    };
    // The numbers are running totals. "off again" stays at 1 because the line is already up and
    // the master button already off; Start repeats the message and makes it 2. Switching a group
    // on hides the line without a message, and each later return of the line adds one, giving 3
    // and then 4.
    const Step steps[] = {
        {"everything off", [&] { dialog->clearClicked(); }, 1},
        {"off again", [&] { dialog->btnMaster->setChecked(false); }, 1},
        {"Start asked for", [&] { dialog->startTransmit(); }, 2},
        {"a group on", [&] { dialog->btnPresetFavorites->setChecked(true); }, 2},
        {"and off", [&] { dialog->btnPresetFavorites->setChecked(false); }, 3},
        {"off line", [&] { setEditor(0, 5, 5); }, 3},
        {"on line again", [&] { setEditor(1, 5, 5); }, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(said.size(), step.said);
    }
    for (const Transfer::Ending& ending : said)
        EXPECT_EQ(Transfer::text(ending), dialog->nothingChosenLabel()->text());
}

TEST_F(BulkDialogTest, StartGivesTheManagerTheSelection) {
    struct Case {
        const char* name;
        bool receive;
        int editorMode, hardwareMode;
        bool current, global, bank1, bank3, drum, favourites;
        int device;
        // global, current, banks 1 to 3, drum, favourites
        std::array<int, 7> enabled;
        int deviceSent;
    };
    // "modes differ" asks for current, global and bank 1, but only bank 1 is enabled: what depends
    // on equal modes is dropped from the run instead of blocking it. The device number is held to
    // 0 to 15, so 40 is sent as 15 and -2 as 0. No row switches bank 2 on, so its entry is 0
    // throughout.
    const Case cases[] = {
        {"everything multi", false, 5, 5, true, true, true, true, true, true, 3, {1, 1, 1, 0, 1, 1, 1}, 3},
        {"receive voice", true, 0, 0, true, false, false, false, false, false, 0, {0, 1, 0, 0, 0, 0, 0}, 0},
        {"modes differ", false, 0, 5, true, true, true, false, false, false, 15, {0, 0, 1, 0, 0, 0, 0}, 15},
        {"device too high", false, 5, 5, false, true, false, false, false, false, 40, {1, 0, 0, 0, 0, 0, 0}, 15},
        {"device negative", true, 5, 5, false, false, false, false, true, false, -2, {0, 0, 0, 0, 0, 1, 0}, 0},
    };
    // The same order as the enabled column, so that index i means the same group in both.
    const int groups[7] = {CSyncManager::kGroupGlobal,    CSyncManager::kGroupCurrent,  CSyncManager::kGroupFeature8,
                           CSyncManager::kGroupFeature9,  CSyncManager::kGroupFeature10, CSyncManager::kGroupFeature11,
                           CSyncManager::kGroupFeature12};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::unique_lock lock(core().prefs.mutex);
            core().prefs.values[0] = c.device;
        }
        BulkPage* dialog = open(1, c.editorMode, c.hardwareMode);
        CSyncManager* manager = dialog->syncManager();
        ASSERT_NE(manager, nullptr);
        (c.receive ? dialog->btnReceive : dialog->btnTransmit)->click();
        // Comes after the direction is chosen and must leave it alone: the direction is still
        // checked in the manager below. It also removes the current mix that a new page starts
        // with.
        dialog->clearClicked();
        dialog->btnCurrentMix->setChecked(c.current);
        dialog->btnMaster->setChecked(c.global);
        dialog->btnsNormalUserBank->setOn(c.bank1, 0);
        dialog->btnsNormalUserBank->setOn(c.bank3, 2);
        dialog->btnDrumUserBank->setChecked(c.drum);
        dialog->btnPresetFavorites->setChecked(c.favourites);
        dialog->buttonChanged();
        // startTransmit is called directly, not through the button, so this makes sure that a user
        // could have started the same selection.
        ASSERT_FALSE(dialog->btnStart->isHidden());
        dialog->startTransmit();
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(manager->groups[size_t(groups[i])].enable.load(), c.enabled[size_t(i)]);
            // The direction is written to all seven groups, including those that are not enabled.
            EXPECT_EQ(manager->groups[size_t(groups[i])].direction.load(), c.receive ? 1 : 0);
        }
        EXPECT_EQ(manager->deviceNumber.load(), c.deviceSent);
        // Ends whatever the start left behind before the next row opens a page on the same core.
        dialog->cancelTransmit();
        delete page.data();
    }
}

// Bulk and parameter features of the same data share one text, and a feature with no target of its
// own, kFeatureMode, leaves the text empty.
TEST_F(BulkDialogTest, TargetTextsByFeature) {
    const std::pair<CSyncManager::SyncFeature, const char*> voiceMode[] = {
        {CSyncManager::kFeatureGlobalBulk, "Global"},       {CSyncManager::kFeatureGlobalParams, "Global"},
        {CSyncManager::kFeatureCurrentBulk, "Current Voice"}, {CSyncManager::kFeatureCurrentParams, "Current Voice"},
        {CSyncManager::kFeature8, "Normal User 1"},         {CSyncManager::kFeature9, "Normal User 2"},
        {CSyncManager::kFeature10, "Normal User 3"},        {CSyncManager::kFeature11, "Drum User"},
        {CSyncManager::kFeature12, "Preset(Favorites)"},    {CSyncManager::kFeatureVoices, "Voice"},
        {CSyncManager::kFeatureMode, ""},
    };
    BulkPage* dialog = open(1, 0, 0);
    for (const auto& [feature, text] : voiceMode) {
        dialog->setBulkType(feature, VornEditorMidi::SyncDirection(0));
        EXPECT_EQ(dialog->bar()->targetText().trimmed(), QString::fromLatin1(text)) << int(feature);
    }
    // The page stays open while the mode changes from 0 to 5. The same feature then reads "Current
    // Mix" instead of "Current Voice", so the text has to follow the present mode and not the one
    // at opening.
    setEditor(1, 5, 5);
    dialog->setBulkType(CSyncManager::kFeatureCurrentBulk, VornEditorMidi::SyncDirection(1));
    EXPECT_EQ(dialog->bar()->targetText().trimmed(), QStringLiteral("Current Mix"));
}

TEST_F(BulkDialogTest, ProgressOnlyWhileTransferringAndOnTheUserInterfaceThread) {
    BulkPage* dialog = open();
    // No run is under way yet, so the value is dropped and the bar stays at 0.
    dialog->setProgress(40);
    EXPECT_EQ(dialog->bar()->percent(), 0);
    dialog->enterState(BulkDialog::kTransferring);
    // The thread has ended and no events are processed before the bar is read. A bar still at 0
    // shows that the calling thread did not change it itself.
    std::thread other([dialog] { dialog->setProgress(70); });
    other.join();
    EXPECT_EQ(dialog->bar()->percent(), 0);
    dialog->setProgress(55);
    EXPECT_EQ(dialog->bar()->percent(), 55);
    // An online or mode change during the run leaves the bar where it is.
    setEditor(1, 5, 5);
    EXPECT_EQ(dialog->bar()->percent(), 55);
    // Stopping clears the bar and offers Start again, so a new run begins from 0.
    dialog->cancelTransmit();
    EXPECT_EQ(dialog->state(), BulkDialog::kCancelled);
    EXPECT_EQ(dialog->bar()->percent(), 0);
    EXPECT_FALSE(dialog->btnStart->isHidden());
}

TEST_F(BulkDialogTest, ASecondErrorKeepsTheFirstAlert) {
    BulkPage* dialog = open();
    dialog->enterState(BulkDialog::kTransferring);
    dialog->setError(Bulk::kErrorCheckSum);
    EXPECT_EQ(dialog->state(), BulkDialog::kFailed);
    // The first error has already moved the page to kFailed, and one that arrives after that must
    // not replace the alert. The first cause is usually the useful one, since a timeout can simply
    // follow from it.
    dialog->setError(Bulk::kErrorTimeOut);
    EXPECT_EQ(dialog->bar()->error(), Bulk::kErrorCheckSum);
    EXPECT_FALSE(dialog->btnClose->isHidden());
    EXPECT_TRUE(dialog->guiGurad->isHidden());
}

// The alert names the bulk transfer and the reason the run's answers give:
// replies of another device number are named with it.
TEST_F(BulkDialogTest, AFailureNamesTheBulkTransferAndTheReasonOfItsRun) {
    BulkPage* dialog = open();
    CMidiReceive* receive = core().midiReceive();
    ASSERT_NE(receive, nullptr);
    // markRun comes before the reply, so the reply counts as an answer of this run. The error
    // passed below is a plain timeout; the device number in the alert can only come from what the
    // receiver has noted.
    receive->markRun();
    const unsigned char reply[] = {0xF0, 0x43, 0x13, 0x7F, 0x03, 0x70, 0x00, 0x06, 0x00, 0xF7};
    receive->preReceiveMessage(int(sizeof reply), reply, false);
    dialog->enterState(BulkDialog::kTransferring);
    dialog->setError(Bulk::kErrorTimeOut);
    // Only the start is compared, because the sentence goes on with the editor's own device
    // number.
    EXPECT_TRUE(dialog->bar()->lblText->text().startsWith(
        QStringLiteral("Bulk transfer failed: the instrument is device number 4, the editor uses ")))
        << dialog->bar()->lblText->text().toStdString();
    // Started again: the words go with the alert.
    dialog->enterState(BulkDialog::kTransferring);
    EXPECT_TRUE(dialog->bar()->lblText->text().isEmpty());
}

TEST_F(BulkDialogTest, CompleteRunProcessesOnceAndClosesLater) {
    // With no delay the page closes as soon as events are processed. It still does not close
    // inside endSync, which is what lets the checks on the finished page below run.
    SyncDelays_tollan::current().closeAfterRunMs = 0;
    for (bool receive : {false, true}) {
        SCOPED_TRACE(receive);
        core().clearCalls();
        BulkPage* dialog = open();
        dialog->show();
        (receive ? dialog->btnReceive : dialog->btnTransmit)->click();
        dialog->enterState(BulkDialog::kTransferring);
        // A value below 100 does not end the run: 99 leaves the page transferring, 100 finishes
        // it.
        dialog->endSync(99);
        EXPECT_EQ(dialog->state(), BulkDialog::kTransferring);
        dialog->endSync(100);
        EXPECT_EQ(dialog->state(), BulkDialog::kFinished);
        EXPECT_EQ(dialog->bar()->percent(), 100);
        // The processing is expected once for either direction, sending included.
        EXPECT_EQ(countOf("allReceivedBulkProcess"), 1);
        EXPECT_TRUE(dialog->btnClose->isHidden());
        // The closing page is removed by a deferred delete, which processEvents does not carry out
        // when it is called outside a running event loop. The events are therefore sent by hand
        // until the pointer turns null.
        EXPECT_TRUE(tollan_test::processEventsUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page.isNull();
        }));
        // Counted again after the page is gone, so closing must not process the received data a
        // second time.
        EXPECT_EQ(countOf("allReceivedBulkProcess"), 1);
    }
}

TEST_F(BulkDialogTest, ClosingIsRefusedWhileTransferring) {
    BulkPage* dialog = open();
    dialog->enterState(BulkDialog::kTransferring);
    // close() returns false when the page ignores the close event. Hiding cannot be refused that
    // way, so it has to cancel the run instead.
    EXPECT_FALSE(dialog->close());
    dialog->show();
    dialog->hide(); // the page's hide stops the run first
    EXPECT_EQ(dialog->state(), BulkDialog::kCancelled);
}

TEST_F(BulkDialogTest, WithoutDataManagerStartDoesNothing) {
    // Set before the page opens, so the page never sees a manager. Start is still offered, since
    // the offer depends on the line, the modes and the selection.
    core().withDataManager = false;
    BulkPage* dialog = open();
    ASSERT_FALSE(dialog->btnStart->isHidden());
    dialog->startTransmit();
    EXPECT_EQ(dialog->state(), BulkDialog::kReady);
    dialog->cancelTransmit();
    EXPECT_EQ(dialog->state(), BulkDialog::kCancelled);
}

// Start pressed while another transfer holds the editor core's transfer flag:
// the page shows a run under way and starts it once the flag is given back;
// Stop gives up waiting without touching the other transfer; going off line
// ends the wait with the off-line message.
TEST_F(BulkDialogTest, AStartRefusedForTheTransferFlagWaitsForIt) {
    // With a retry each millisecond, the 30 ms wait below leaves room for many refused attempts,
    // and the test still ends quickly.
    SyncDelays_tollan::current().flagRetryMs = 1;
    enum class End { FlagReturns, Stop, Offline };
    for (End end : {End::FlagReturns, End::Stop, End::Offline}) {
        SCOPED_TRACE(int(end));
        BulkPage* dialog = open();
        CSyncManager* manager = dialog->syncManager();
        ASSERT_NE(manager, nullptr);
        // The test takes the flag itself and plays the other transfer. While it is held
        // isSyncReady() is false, and each branch below has to give it back because the core is
        // used again in the next pass.
        ASSERT_TRUE(core().MAPI_trySetSyncReadyFlag()); // the other transfer
        ASSERT_FALSE(dialog->btnStart->isHidden());
        dialog->startTransmit();
        EXPECT_FALSE(manager->isRunning());
        EXPECT_TRUE(dialog->waitingForSyncFlag());
        EXPECT_EQ(dialog->state(), BulkDialog::kTransferring);
        EXPECT_FALSE(dialog->btnStop->isHidden());
        EXPECT_TRUE(dialog->btnStart->isHidden());
        // Still held: it keeps waiting.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(dialog->waitingForSyncFlag());
        EXPECT_FALSE(manager->isRunning());

        switch (end) {
        case End::FlagReturns:
            core().MAPI_resetSyncReadyFlag();
            clock.restart();
            // The loop ends as soon as the page stops waiting; the deadline only keeps a failing
            // test from hanging.
            while (dialog->waitingForSyncFlag() && clock.elapsed() < test_deadline::kMustComeMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            EXPECT_FALSE(dialog->waitingForSyncFlag());
            // The manager was asked again: this core has no MIDI ports, so it
            // now refuses for the port and says so, where it said nothing before.
            if (manager->isRunning()) {
                EXPECT_EQ(dialog->state(), BulkDialog::kTransferring);
                EXPECT_FALSE(core().isSyncReady());
            } else {
                EXPECT_EQ(dialog->state(), BulkDialog::kFailed);
                EXPECT_EQ(dialog->bar()->error(), Bulk::kErrorNoEditorPort);
                EXPECT_FALSE(dialog->btnStart->isHidden());
            }
            // Whichever way the manager answered, the flag must be free after the stop: a run
            // gives it back, and a refused start must not keep it.
            dialog->cancelTransmit();
            EXPECT_TRUE(core().isSyncReady());
            break;
        case End::Stop:
            dialog->cancelTransmit();
            EXPECT_FALSE(dialog->waitingForSyncFlag());
            EXPECT_EQ(dialog->state(), BulkDialog::kCancelled);
            // The other transfer keeps its flag.
            EXPECT_FALSE(core().isSyncReady());
            core().MAPI_resetSyncReadyFlag();
            QCoreApplication::processEvents();
            EXPECT_FALSE(manager->isRunning());
            break;
        case End::Offline:
            // The flag is still held here, so only the loss of the line can end the wait. The page
            // returns to kReady, not kCancelled, because nobody pressed Stop.
            setEditor(0, 5, 5);
            clock.restart();
            while (dialog->waitingForSyncFlag() && clock.elapsed() < test_deadline::kMustComeMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            EXPECT_FALSE(dialog->waitingForSyncFlag());
            EXPECT_EQ(dialog->state(), BulkDialog::kReady);
            EXPECT_FALSE(dialog->lblMessage1->isHidden());
            core().MAPI_resetSyncReadyFlag();
            EXPECT_FALSE(manager->isRunning());
            break;
        }
        delete page.data();
    }
}

TEST_F(BulkDialogTest, AddOnKeepsDirectionAndSelectionUntilAttachedAgain) {
    setEditor(1, 5, 5);
    auto* addOn = new SyncInitAddOn(nullptr, kIUnknownBytes, false);
    addOn->attachEditor(&core(), nullptr);
    // Opens the page as the add-on's command does. result starts at -1 so that the 0 must come
    // from performCommand. These pages are not kept in the fixture's page, so the test deletes
    // each one itself.
    auto openCommand = [&] {
        int result = -1;
        auto* dialog = dynamic_cast<SyncInitIEditorExtensions<BulkDialog>*>(
            addOn->performCommand(SyncInitAddOn::kBulkCommand, &result));
        EXPECT_EQ(result, 0);
        dialog->attachMemAPI(&core());
        return dialog;
    };
    auto* first = openCommand();
    first->btnReceive->click();
    first->clearClicked();
    first->btnsNormalUserBank->setOn(true, 2);
    first->btnPresetFavorites->setChecked(true);
    // The page is deleted before the next one opens, so what the second page shows can only come
    // from the add-on.
    delete first;
    auto* second = openCommand();
    EXPECT_TRUE(second->btnReceive->isChecked());
    EXPECT_FALSE(second->btnCurrentMix->isChecked());
    EXPECT_TRUE(second->btnPresetFavorites->isChecked());
    EXPECT_EQ(second->btnsNormalUserBank->onOffStates(), (QList<bool>{false, false, true}));
    EXPECT_TRUE(sync_test::samePixels(second->labelReceive->backgroundPixmap(),
                                      Vorn_Utils::stripImage(second->leftArrows(), 1, 2)));
    delete second;
    // Attaching again drops the kept choices, even though it is the same core, and the third page
    // opens with Transmit and the current mix as a first one does.
    addOn->attachEditor(&core(), nullptr);
    auto* third = openCommand();
    EXPECT_TRUE(third->btnTransmit->isChecked());
    EXPECT_TRUE(third->btnCurrentMix->isChecked());
    EXPECT_FALSE(third->btnPresetFavorites->isChecked());
    delete third;
    addOn->Release();
}

} // namespace
