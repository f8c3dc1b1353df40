// The synchronisation dialog on the real editor core: its form, what each
// state shows, Start, Stop, errors, the end of a run, closing and the glow.
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "SyncCoreFixture.h"
#include "SyncTestSupport.h"

#include "addons/sync/SetupUpper.h"
#include "addons/sync/SyncBar.h"
#include "addons/sync/SyncDelays.h"
#include "addons/sync/SyncDialog.h"
#include "addons/sync/SyncInitIEditorExtensions.h"
#include "console/VornQObject.h"
#include "console/VornSyncEntry.h"
#include "framework/appserver/tests/AppServerTestSupport.h"

#include "framework/utilities/Utilities.h"
#include "framework/utilities/tests/ContrastRatio.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

extern "C" IGenericEditorPluginInterface* vorn_factory();

namespace {

using sync_test::samePixels;

// The page as the add-on makes it, with a way to put it into a state.
class DialogPage : public SyncInitIEditorExtensions<SyncDialog_tollan> {
public:
    using SyncInitIEditorExtensions::SyncInitIEditorExtensions;
    void enterState(int state) {
        m_state = state;
        updateGUI();
    }
};

QAction* shortcutAction(QWidget* page, const QKeySequence& key) {
    for (QAction* action : page->actions())
        if (action->shortcut() == key) return action;
    return nullptr;
}

class SyncDialogTest : public sync_test::SharedCoreTest {
protected:
    void SetUp() override {
        SharedCoreTest::SetUp();
        SyncDelays_tollan::current() = SyncDelays_tollan{};
    }
    void TearDown() override {
        if (page) {
            page->enterState(SyncDialog_tollan::kReady);
            delete page.data();
        }
        SyncDelays_tollan::current() = SyncDelays_tollan{};
        SharedCoreTest::TearDown();
    }

    // Made and attached as the shell does it; ports ready or not.
    DialogPage* open(bool portsReady) {
        page = new DialogPage(nullptr, nullptr);
        page->attachMemAPI(&core());
        page->panel()->portsEnabled = portsReady;
        page->updateGUI();
        return page;
    }

    QPointer<DialogPage> page;
};

// Loading the add-on queues the dialog's pictures; once something has been
// painted they are decoded in the passes that follow, and the dialog made then
// (the first Open) decodes none of its own and leaves none unused.
TEST_F(SyncDialogTest, TheDialogsPicturesAreDecodedAfterTheFirstPaintAndTheDialogDecodesNoOther) {
    namespace prefetch = NS_Utilities_tollan::testing;
    const QStringList paths = SyncDialog_tollan::pictures();
    for (const QString& path : paths) {
        SCOPED_TRACE(qPrintable(path));
        // Nothing waiting from before; each on the list is there.
        EXPECT_FALSE(NS_Utilities_tollan::sharedPicture(path).isNull());
    }
    QPixmapCache::clear();

    IGenericEditorPluginInterface* addOn = vorn_factory();
    ASSERT_NE(addOn, nullptr);
    EXPECT_GE(prefetch::picturesQueuedAhead(), int(paths.size()));
    QWidget painted;
    painted.resize(16, 16);
    painted.grab();
    const auto deadline = std::chrono::steady_clock::now() + test_deadline::kMustCome;
    while (prefetch::picturesQueuedAhead() != 0 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(prefetch::picturesQueuedAhead(), 0);
    EXPECT_GT(prefetch::prefetchedPicturesWaiting(), 0);

    const int decodedBefore = prefetch::picturesDecodedOnAsking();
    open(true);
    EXPECT_EQ(prefetch::picturesDecodedOnAsking() - decodedBefore, 0);
    EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 0);
    addOn->Release();
}

TEST_F(SyncDialogTest, FormNamesAreUniqueAndPlacedAsDescribed) {
    DialogPage* dialog = open(false);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("syncDialog"));
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    EXPECT_EQ(dialog->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    struct Row {
        QWidget* widget;
        QRect geometry;
    };
    const Row rows[] = {
        {dialog->syncBackground, QRect(0, 0, 1014, 655)},
        {dialog->btnClose, QRect(77, 60, 21, 21)},
        {dialog->btnStart, QRect(451, 535, 41, 17)},
        {dialog->btnStop, QRect(520, 535, 41, 17)},
        {dialog->bar(), QRect(220, 426, 571, 35)},
        {dialog->panel(), QRect(225, 81, 564, 300)},
        // The veil lies over the whole panel.
        {dialog->guiGurad, QRect(0, 0, 564, 300)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qPrintable(row.widget->objectName()));
        EXPECT_EQ(row.widget->geometry(), row.geometry);
    }
    EXPECT_EQ(dialog->frameEnter->geometry(), QRect(449, 533, 45, 21));
    EXPECT_EQ(dialog->guiGurad->parentWidget(), dialog->panel());
    EXPECT_EQ(dialog->guiGurad->backgroundPixmap().toImage().convertToFormat(QImage::Format_ARGB32).pixel(10, 10),
              SyncDialog_tollan::kVeilColour);
    QSet<QString> names;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))) continue;
        EXPECT_FALSE(names.contains(child->objectName())) << qPrintable(child->objectName());
        names.insert(child->objectName());
    }
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kReady);
    EXPECT_EQ(dialog->syncManager(), core().MAPI_getAutoSyncManager());
}

TEST_F(SyncDialogTest, EachStateShowsItsControls) {
    struct Row {
        int state;
        bool portsReady;
        bool start; // and the glow frame
        bool stop;
        bool veil;
        bool close;
    };
    const Row rows[] = {
        {1, true, true, false, false, true},   {1, false, false, false, false, true},
        {3, true, true, false, false, true},   {3, false, false, false, false, true},
        {5, true, true, false, false, true},   {5, false, false, false, false, true},
        {2, true, false, true, true, false},   {4, true, false, false, false, false},
    };
    DialogPage* dialog = open(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "state " << row.state << (row.portsReady ? " ready" : " not ready"));
        dialog->panel()->portsEnabled = row.portsReady;
        dialog->bar()->setError(Bulk::kErrorTimeOut);
        dialog->enterState(row.state);
        EXPECT_EQ(!dialog->btnStart->isHidden(), row.start);
        EXPECT_EQ(!dialog->frameEnter->isHidden(), row.start);
        EXPECT_EQ(!dialog->btnStop->isHidden(), row.stop);
        EXPECT_EQ(!dialog->guiGurad->isHidden(), row.veil);
        EXPECT_EQ(!dialog->btnClose->isHidden(), row.close);
        EXPECT_EQ(caption_state::report(*dialog, "syncDialog"), "");
        // A run clears the alert; the other states leave it.
        EXPECT_EQ(dialog->bar()->error(), row.state == 2 ? Bulk::kErrorNone : Bulk::kErrorTimeOut);
    }
}

TEST_F(SyncDialogTest, ReturnWithStartHiddenDoesNothing) {
    DialogPage* dialog = open(false);
    ASSERT_TRUE(dialog->btnStart->isHidden());
    for (const char* key : {"Return", "Enter"}) {
        QAction* action = shortcutAction(dialog, QKeySequence(QString::fromLatin1(key)));
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
    }
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kReady);
    EXPECT_TRUE(core().calls().empty()); // nothing applied, nothing started
}

TEST_F(SyncDialogTest, RefusalForAMissingEditorPortShowsThePortAlert) {
    DialogPage* dialog = open(true);
    dialog->panel()->btnMaster->setChecked(true);
    dialog->panel()->btnMasterPC->click();
    dialog->panel()->btnCurrentQE->click();
    dialog->panel()->lstDeviceNumber->setValue(3);
    dialog->startSync();
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kAborted);
    EXPECT_EQ(dialog->bar()->error(), Bulk::kErrorNoEditorPort);
    EXPECT_TRUE(samePixels(dialog->bar()->lblFront->backgroundPixmap(),
                           QPixmap(QStringLiteral(":/img/nbqe_bar_alert_port.png"))));
    // The panel's choices reached the manager before it refused.
    CSyncManager* manager = dialog->syncManager();
    EXPECT_EQ(manager->groups[CSyncManager::kGroupGlobal].enable.load(), 1);
    EXPECT_EQ(manager->groups[CSyncManager::kGroupGlobal].direction.load(), 1); // instrument to computer
    EXPECT_EQ(manager->groups[CSyncManager::kGroupCurrent].enable.load(), 0);
    EXPECT_EQ(manager->groups[CSyncManager::kGroupCurrent].direction.load(), 0); // computer to instrument
    EXPECT_EQ(manager->deviceNumber.load(), 3);
    // Start is offered again.
    EXPECT_FALSE(dialog->btnStart->isHidden());
}

// The alert names the synchronisation, and a wrong checksum says so.
TEST_F(SyncDialogTest, AFailureNamesTheSynchronizationAndItsReason) {
    DialogPage* dialog = open(true);
    dialog->enterState(SyncDialog_tollan::kSyncing);
    dialog->setError(Bulk::kErrorCheckSum);
    EXPECT_EQ(dialog->bar()->lblText->text(),
              QStringLiteral("Synchronization failed: wrong checksum. The data came damaged: try again."));
    dialog->enterState(SyncDialog_tollan::kSyncing);
    EXPECT_TRUE(dialog->bar()->lblText->text().isEmpty());
}

TEST_F(SyncDialogTest, AMousePressOnStartStarts) {
    DialogPage* dialog = open(true);
    dialog->panel()->btnMaster->setChecked(true);
    dialog->show();
    const QPointF centre = QRectF(dialog->btnStart->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, dialog->btnStart->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog->btnStart, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, dialog->btnStart->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog->btnStart, &release);
    // Started, and refused at once for the missing editor port.
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kAborted);
}

// Start with every group off would fetch the mode and setup only and call it
// done: it says that nothing was chosen instead, in the dialog and to the
// status bar, and starts nothing; switching a group on takes the line away.
TEST_F(SyncDialogTest, StartWithEveryGroupOffSaysNothingWasChosen) {
    DialogPage* dialog = open(true);
    for (QAbstractButton* group : {static_cast<QAbstractButton*>(dialog->panel()->btnMaster),
                                   static_cast<QAbstractButton*>(dialog->panel()->btnCurrent),
                                   static_cast<QAbstractButton*>(dialog->panel()->btnVoice)})
        group->setChecked(false);
    auto* companion = qobject_cast<VornQObject_tollan*>(core().MAPI_qself());
    ASSERT_NE(companion, nullptr);
    std::vector<Transfer::Ending> endings;
    QObject listening;
    QObject::connect(companion, &VornQObject_tollan::transferEnded, &listening,
                     [&](const Transfer::Ending& ending) { endings.push_back(ending); });
    ASSERT_FALSE(dialog->btnStart->isHidden());
    dialog->startSync();
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kReady);
    EXPECT_FALSE(dialog->syncManager()->isRunning());
    EXPECT_TRUE(dialog->nothingChosen());
    QLabel* line = dialog->blockedLabel();
    ASSERT_FALSE(line->isHidden());
    EXPECT_EQ(line->text(), QStringLiteral("Synchronization cannot start: nothing was chosen. Switch on GLOBAL, "
                                           "CURRENT or VOICES."));
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0].outcome, Transfer::Outcome::NotStarted);
    EXPECT_EQ(endings[0].reason, Transfer::Reason::NothingChosen);
    dialog->panel()->btnCurrent->setChecked(true);
    EXPECT_FALSE(dialog->nothingChosen());
    EXPECT_TRUE(line->isHidden());
}

TEST_F(SyncDialogTest, WithoutASyncManagerStartDoesNothing) {
    core().withManager = false;
    DialogPage* dialog = open(true);
    ASSERT_EQ(dialog->syncManager(), nullptr);
    dialog->startSync();
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kReady);
    EXPECT_FALSE(dialog->btnStart->isHidden());
}

TEST_F(SyncDialogTest, ACompleteRunDuringARestartKeepsTheDialogOpen) {
    SyncDelays_tollan::current().closeAfterRunMs = 0;
    SyncDelays_tollan::current().restartMs = 0;
    DialogPage* dialog = open(false); // the restart's start then finds no ports
    dialog->show();
    dialog->restartSync();
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kRestarting);
    dialog->endSync(100);
    EXPECT_EQ(dialog->bar()->percent(), 100);
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kRestarting);
    tollan_test::drainEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.isNull());

    // Outside a restart the same end closes the dialog.
    dialog->enterState(SyncDialog_tollan::kSyncing);
    dialog->endSync(100);
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kFinished);
    EXPECT_TRUE(tollan_test::processEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull();
    }));
}

TEST_F(SyncDialogTest, SmallerEndsChangeNothing) {
    DialogPage* dialog = open(true);
    dialog->enterState(SyncDialog_tollan::kSyncing);
    dialog->endSync(99);
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kSyncing);
}

TEST_F(SyncDialogTest, ProgressCountsOnlyDuringARun) {
    DialogPage* dialog = open(true);
    dialog->enterState(SyncDialog_tollan::kSyncing);
    dialog->setProgress(40);
    EXPECT_EQ(dialog->bar()->percent(), 40);
    dialog->setError(Bulk::kErrorTimeOut);
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kAborted);
    dialog->setProgress(60);
    EXPECT_EQ(dialog->bar()->percent(), 0);
}

TEST_F(SyncDialogTest, StopDuringARunEmptiesTheBarAndOffersStartAgain) {
    DialogPage* dialog = open(true);
    dialog->enterState(SyncDialog_tollan::kSyncing);
    dialog->setProgress(40);
    dialog->btnStop->click();
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kAborted);
    EXPECT_EQ(dialog->bar()->percent(), 0);
    EXPECT_FALSE(dialog->btnStart->isHidden());
}

TEST_F(SyncDialogTest, CloseIsRefusedDuringARun) {
    DialogPage* dialog = open(true);
    dialog->show();
    dialog->enterState(SyncDialog_tollan::kSyncing);
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->isVisible());
    dialog->abortSync();
    EXPECT_TRUE(dialog->close());
}

TEST_F(SyncDialogTest, NextTargetNamesTheFeature) {
    struct Row {
        CSyncManager::SyncFeature feature;
        int mode;
        const char* text;
    };
    const Row rows[] = {
        {CSyncManager::kFeatureGlobalBulk, 0, " Global"},     {CSyncManager::kFeatureGlobalParams, 0, " Global"},
        {CSyncManager::kFeatureCurrentBulk, 5, " Current Mix"}, {CSyncManager::kFeatureCurrentParams, 5, " Current Mix"},
        {CSyncManager::kFeatureCurrentBulk, 0, " Current Voice"}, {CSyncManager::kFeatureVoices, 0, " Voice"},
        {CSyncManager::kFeatureSetup, 0, ""},                 {CSyncManager::kFeature8, 0, " Normal User 1"},
    };
    DialogPage* dialog = open(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.feature));
        core().MAPI_setIndParam(216, 1, 0, row.mode, core().MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
        dialog->setNext(row.feature, VornEditorMidi::kSyncFromInstrument);
        EXPECT_EQ(dialog->bar()->targetText(), QString::fromUtf8(row.text));
    }
    core().MAPI_setIndParam(216, 1, 0, 0, core().MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
}

TEST_F(SyncDialogTest, HidingPreventsReopeningUntilAfterTheDialogIsGone) {
    SyncDelays_tollan::current().reopenAllowedMs = 30;
    DialogPage* dialog = open(true);
    auto* companion = core().companion();
    ASSERT_NE(companion, nullptr);
    int closed = 0;
    QMetaObject::Connection counting =
        QObject::connect(companion, &VornQObject_tollan::syncDialogClosed, [&closed] { ++closed; });
    dialog->show();
    dialog->hide();
    EXPECT_TRUE(core().preventDialog());
    const std::vector<std::string> calls = core().calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "prevent 1"), calls.end());
    // Still prevented while the page lives; released only after it is gone.
    QCoreApplication::processEvents();
    ASSERT_TRUE(tollan_test::processEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull();
    }));
    EXPECT_EQ(closed, 1);
    QObject::disconnect(counting);
    EXPECT_TRUE(tollan_test::processEventsUntil([&] { return !core().preventDialog(); }));
}

// Why the dialog came gives way to what to do once no port is usable: the
// user set the port to Not Assigned, and the banner says none is chosen.
TEST_F(SyncDialogTest, WithoutAUsablePortTheReasonLineGivesWayToTheBanner) {
    core().openSyncDialogFor(int(Vorn_SyncEntry::OpenReason::InstrumentFound), false);
    DialogPage* dialog = open(true);
    ASSERT_FALSE(dialog->reasonLabel()->isHidden());
    ASSERT_EQ(dialog->reasonLabel()->text(), QStringLiteral("The instrument was found"));
    dialog->panel()->btnUsbDetail->setChecked(false);
    dialog->panel()->lstUSBPort->setValue(0); // "Not Assigned"
    // As the popup's change calls it (the value may have been 0 already).
    dialog->panel()->dataPortChanged();
    ASSERT_FALSE(dialog->panel()->portsEnabled);
    EXPECT_TRUE(dialog->reasonLabel()->isHidden());
    EXPECT_FALSE(dialog->blockedLabel()->isHidden());
    EXPECT_TRUE(dialog->blockedLabel()->text().startsWith(QStringLiteral("Synchronization cannot start: no MIDI port")))
        << dialog->blockedLabel()->text().toStdString();
    EXPECT_TRUE(dialog->btnStart->isHidden());
}

// After a document was opened on line, the dialog offered does not replace it
// with the instrument's unseen: CURRENT goes to the instrument this time, and
// the line says so. The direction remembered stays for every other time.
TEST_F(SyncDialogTest, AfterADocumentWasLoadedCurrentIsOfferedToTheInstrumentThisTimeOnly) {
    using Reason = Vorn_SyncEntry::OpenReason;
    {
        std::unique_lock lock(core().prefs.mutex);
        core().prefs.values[SetupUpper::kPrefCurrentOn] = 1;
        core().prefs.values[SetupUpper::kPrefCurrentToPC] = 1;
    }
    core().portConnected = true;
    core().openSyncDialogFor(int(Reason::DocumentLoaded), false);
    ASSERT_EQ(core().syncDialogReason(), int(Reason::DocumentLoaded));
    DialogPage* dialog = open(true);
    SetupUpper* panel = dialog->panel();
    EXPECT_TRUE(panel->btnCurrentQE->isChecked());
    EXPECT_FALSE(panel->btnCurrentPC->isChecked());
    EXPECT_EQ(panel->textCurrentDirection->text(), QStringLiteral("PC > NEBLA-TOLLAN"));
    EXPECT_EQ(dialog->reasonLabel()->text(),
              QStringLiteral("A document was loaded: CURRENT sends it to the instrument"));
    EXPECT_FALSE(dialog->reasonLabel()->isHidden());
    // Start hands that direction to the run.
    dialog->startSync();
    ASSERT_EQ(dialog->state(), SyncDialog_tollan::kSyncing);
    EXPECT_EQ(dialog->syncManager()->groups[CSyncManager::kGroupCurrent].direction.load(), 0);
    dialog->abortSync();
    dialog->pageClosing();
    {
        std::unique_lock lock(core().prefs.mutex);
        EXPECT_EQ(core().prefs.values[SetupUpper::kPrefCurrentToPC].toInt(), 1) << "the remembered direction changed";
    }
    delete page.data();

    // Any other time the remembered direction is offered (the closed dialog
    // held the next one back a while).
    core().MAPI_preventOpenSyncDialog(false);
    core().openSyncDialogFor(int(Reason::InstrumentFound), false);
    dialog = open(true);
    EXPECT_TRUE(dialog->panel()->btnCurrentPC->isChecked());
    EXPECT_EQ(dialog->reasonLabel()->text(), QStringLiteral("The instrument was found"));
}

TEST_F(SyncDialogTest, HidingDuringARunStopsItAndTheNotShownStartsNothing) {
    DialogPage* dialog = open(true);
    dialog->show();
    dialog->enterState(SyncDialog_tollan::kSyncing);
    dialog->pageClosing();
    EXPECT_EQ(dialog->state(), SyncDialog_tollan::kAborted);
}

// The dialog says why the editor core opened it, and says it again for a restart.
TEST_F(SyncDialogTest, TheReasonLineSaysWhyTheEditorCoreAskedForTheDialog) {
    using Reason = Vorn_SyncEntry::OpenReason;
    const std::pair<Reason, const char*> rows[] = {
        {Reason::InstrumentFound, "The instrument was found"},
        {Reason::InstrumentModeChanged, "The instrument changed its mode"},
        {Reason::EditorModeChanged, "The editor switched the instrument's mode"},
        {Reason::NewDocument, "A new document was opened"},
        {Reason::DocumentLoaded, "A document was loaded"},
        {Reason::OnlineChosen, "Going online was chosen"},
    };
    for (const auto& [reason, text] : rows)
        EXPECT_EQ(SyncDialog_tollan::openReasonText(int(reason)), QString::fromLatin1(text)) << text;
    EXPECT_TRUE(SyncDialog_tollan::openReasonText(int(Reason::None)).isEmpty());

    core().openSyncDialogFor(int(Reason::InstrumentModeChanged), false);
    DialogPage* dialog = open(true);
    QLabel* line = dialog->findChild<QLabel*>(QStringLiteral("lblOpenReason"));
    ASSERT_EQ(line, dialog->reasonLabel());
    EXPECT_EQ(line->text(), QStringLiteral("The instrument changed its mode"));
    EXPECT_FALSE(line->isHidden());
    // Between the panel and the progress bar, over neither.
    EXPECT_GE(line->geometry().top(), dialog->panel()->geometry().bottom());
    EXPECT_LE(line->geometry().bottom(), dialog->bar()->geometry().top());

    core().openSyncDialogFor(int(Reason::InstrumentFound), false);
    emit core().companion()->syncDialogRestart();
    EXPECT_EQ(line->text(), QStringLiteral("The instrument was found"));

    // Readable: the drawn text stands out from what is behind it.
    const tollan_test::DrawnText drawn = tollan_test::lightTextOn(dialog->grab(line->geometry()).toImage());
    EXPECT_GE(drawn.contrast, 4.5);
    EXPECT_GE(drawn.ink.height(), 7) << "text height in pixels";

    // Nothing said: no line.
    core().openSyncDialogFor(int(Reason::None), false);
    emit core().companion()->syncDialogStart();
    EXPECT_TRUE(line->isHidden());
}

TEST_F(SyncDialogTest, TheGlowFadesOutAndBack) {
    DialogPage* dialog = open(true);
    const EnterGlow_tollan& glow = dialog->glow();
    const QImage full = glow.image().toImage();
    // A pixel the image draws fully opaque.
    const QPoint opaque(full.width() / 2, full.height() / 2);
    ASSERT_EQ(qAlpha(full.pixel(opaque)), 255);
    const int levels[] = {23, 46, 69, 93, 116, 139, 162, 186, 209};
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(EnterGlow_tollan::fadeLevel(k), levels[k - 1]);
        EXPECT_EQ(qAlpha(glow.fade(k - 1).toImage().pixel(opaque)), levels[k - 1]);
    }
    EXPECT_TRUE(samePixels(glow.at(0), glow.image()));
    EXPECT_TRUE(samePixels(glow.at(1), glow.fade(8)));
    EXPECT_TRUE(samePixels(glow.at(9), glow.fade(0)));
    EXPECT_TRUE(glow.at(10).isNull());
    EXPECT_TRUE(samePixels(glow.at(11), glow.fade(0)));
    EXPECT_TRUE(samePixels(glow.at(19), glow.fade(8)));
    EXPECT_EQ(EnterGlow_tollan::advance(19), 0);
    EXPECT_EQ(EnterGlow_tollan::advance(9), 10);
}

// Opened without usable ports, the dialog says why it cannot start and what
// to do next, below the progress bar, readably; with ports the line goes.
TEST_F(SyncDialogTest, WithoutPortsTheDialogSaysWhyItCannotStart) {
    EXPECT_EQ(SyncDialog_tollan::cannotStartText(false),
              QStringLiteral("Synchronization cannot start: no MIDI port chosen. "
                             "Choose the instrument's ports in Setup."));
    EXPECT_EQ(SyncDialog_tollan::cannotStartText(true),
              QStringLiteral("Synchronization cannot start: a chosen port is missing. "
                             "Choose the instrument's ports in Setup."));
    DialogPage* dialog = open(false);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Synchronize"));
    QLabel* line = dialog->findChild<QLabel*>(QStringLiteral("lblCannotStart"));
    ASSERT_EQ(line, dialog->blockedLabel());
    ASSERT_FALSE(line->isHidden());
    EXPECT_TRUE(dialog->btnStart->isHidden());
    const bool missing = !dialog->panel()->lblMessage1->isHidden();
    EXPECT_EQ(line->text(), SyncDialog_tollan::cannotStartText(missing));
    // Over nothing else of the dialog.
    for (QWidget* other : {static_cast<QWidget*>(dialog->panel()), static_cast<QWidget*>(dialog->bar()),
                           static_cast<QWidget*>(dialog->btnStart), static_cast<QWidget*>(dialog->btnStop),
                           static_cast<QWidget*>(dialog->btnClose), static_cast<QWidget*>(dialog->reasonLabel())})
        EXPECT_FALSE(line->geometry().intersects(other->geometry())) << qPrintable(other->objectName());
    EXPECT_TRUE(QRect(QPoint(0, 0), dialog->size()).contains(line->geometry()));
    // Drawn readably: text 7 pixels high at 4.5:1 on what is behind it.
    const QImage picture = dialog->grab(line->geometry()).toImage();
    const tollan_test::DrawnText drawn = tollan_test::lightTextOn(picture);
    EXPECT_GE(drawn.contrast, 4.5);
    EXPECT_GE(drawn.ink.height(), 7);
    // The whole sentence is drawn, not cut at the line's end.
    EXPECT_GT(drawn.ink.left(), 0);
    EXPECT_LT(drawn.ink.right(), picture.width() - 1);

    // Usable ports: Start is offered and nothing is said.
    dialog->panel()->portsEnabled = true;
    dialog->updateGUI();
    EXPECT_TRUE(line->isHidden());
    EXPECT_FALSE(dialog->btnStart->isHidden());
}

// Without the system's MIDI no port can be listed: the dialog and its port
// panel say that, and what to do, rather than that no port is chosen, and
// readably, each where its picture would be.
TEST_F(SyncDialogTest, WithoutTheMidiSystemTheDialogAndItsPanelSaySo) {
    core().setMidiSystemMissing(QStringLiteral("no ALSA sequencer at /dev/snd/seq"));
    DialogPage* dialog = open(false);
    QLabel* line = dialog->blockedLabel();
    ASSERT_FALSE(line->isHidden());
    EXPECT_EQ(line->text().toStdString(),
              "Synchronization cannot start: the MIDI system is missing (no ALSA sequencer at /dev/snd/seq). Load "
              "the ALSA sequencer (snd-seq) or use JACK (TOLLAN_MIDI_SYSTEM=jack), then start the editor again.");
    // Every line of it has room, above Start's place.
    EXPECT_LE(line->heightForWidth(line->width()), line->height());
    EXPECT_LT(line->geometry().bottom(), dialog->frameEnter->geometry().top());
    SetupUpper* panel = dialog->panel();
    EXPECT_TRUE(panel->lblMessage1->isHidden());
    EXPECT_TRUE(panel->lblMessage2->isHidden()) << "the panel still says no port is chosen";
    auto* said = panel->findChild<QLabel*>(QStringLiteral("lblNoMidiSystem"));
    ASSERT_NE(said, nullptr);
    EXPECT_FALSE(said->isHidden());
    EXPECT_EQ(said->text().toStdString(),
              "Offline: the MIDI system is missing (no ALSA sequencer at /dev/snd/seq). Load the ALSA sequencer "
              "(snd-seq) or use JACK (TOLLAN_MIDI_SYSTEM=jack), then start the editor again.");
    EXPECT_TRUE(said->geometry().contains(panel->lblMessage2->geometry().center()));
    EXPECT_TRUE(QRect(QPoint(0, 0), panel->size()).contains(said->geometry()));
    // On the dialog's own background, as a user sees it.
    EXPECT_LE(said->heightForWidth(said->width()), said->height());
    const QImage picture = dialog->grab(QRect(said->mapTo(dialog, QPoint(0, 0)), said->size())).toImage();
    const tollan_test::DrawnText drawn = tollan_test::lightTextOn(picture);
    EXPECT_GE(drawn.contrast, 4.5);
    EXPECT_GE(drawn.ink.height(), 7);
    // The whole sentence is drawn, not cut at the line's ends.
    EXPECT_GT(drawn.ink.top(), 0);
    EXPECT_LT(drawn.ink.bottom(), picture.height() - 1);
    core().setMidiSystemMissing(QString());
    // With the system there the panel's own picture says why again.
    panel->dataPortChanged();
    EXPECT_TRUE(said->isHidden());
    EXPECT_FALSE(panel->lblMessage1->isHidden() && panel->lblMessage2->isHidden());
}

// The titles of the dialog's background and of its port panel lie where no
// child covers them, and the dialog shows them as drawn.
TEST_F(SyncDialogTest, TitlesAreDrawnWhereNoChildCoversThem) {
    DialogPage* dialog = open(false);
    struct Row {
        const char* image;
        QWidget* surface;
    };
    const Row rows[] = {{":/img/nbqe_bak_sync.png", dialog},
                        {":/img/nbqe_bak_set_and_sync.png", dialog->panel()->setupUpperBackground}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.image);
        const QImage picture(QString::fromLatin1(row.image));
        const QRect ink = sync_test::titleInk(picture);
        ASSERT_FALSE(ink.isNull());
        EXPECT_TRUE(sync_test::childrenOver(row.surface, ink).isEmpty())
            << qPrintable(sync_test::childrenOver(row.surface, ink).join(QLatin1Char(' ')));
        // As shown: the title's pixels are the picture's.
        const QImage shown = row.surface->grab(ink).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, picture.copy(ink).convertToFormat(QImage::Format_RGB32));
    }
}

} // namespace
