// The stores end to end: the real editor core and shell with the add-ons of
// the bundle, offscreen, and the simulated instrument as a program over a JACK
// server of the test's. An instrument slow to answer makes a store fail and
// then answer after all: the failure's box takes back what it said, and the
// open Store Voice list shows the voice the instrument stored.
#include "platform/host/tests/JackEditorEndToEnd.h"

#include "addons/importstore/ImportStoreIEditorExtensions.h"
#include "addons/importstore/StoreDialog.h"
#include "addons/librarylist/LibraryList.h"
#include "console/TimerThread.h"
#include "console/VornIMemAPI.h"
#include "host/shell/CompIPropertyPage.h"
#include "platform/host/HostApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>

#include <string>

namespace {

using StorePage = ImportStoreIEditorExtensions<StoreVoice>;

// The wait for a store's answer and the heart-beat, halved: the store gives up
// after 1.5 s, and the heart-beat takes the editor off line only after 3 s
// without a message, so an answer 2.25 s late comes after the one and before
// the other.
constexpr double kTimeScale = 0.5;
constexpr int kAnswerDelayMs = 2250;

class StoreEndToEndTest : public host_test::JackEditorTest {
protected:
    void TearDown() override {
        for (QMessageBox* box : boxes()) delete box;
        delete page.data();
        JackEditorTest::TearDown();
        Vorn_Timing::setTimeScale(1.0);
    }

    // The message boxes on screen.
    static QList<QMessageBox*> boxes() {
        QList<QMessageBox*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) shown << box;
        return shown;
    }
    // The Edit menu's command of that text, as the user picks it.
    QAction* editCommand(const QString& text) {
        auto* properties = dynamic_cast<CompIPropertyPage_tollan*>(application->page());
        if (!properties) return nullptr;
        for (QMenuBar* bar : properties->pageWindow()->findChildren<QMenuBar*>())
            for (QAction* action : bar->actions())
                if (action->text() == QLatin1String("&Edit") && action->menu())
                    for (QAction* item : action->menu()->actions())
                        if (item->text() == text) return item;
        return nullptr;
    }
    // On line with the instrument in its multi mode, as the editor holds it.
    void onLine() {
        ASSERT_EQ(editor->MAPI_getIndParam(216, 1, 0, false, nullptr), 5) << "the editor is not in its multi mode";
        ASSERT_TRUE(host_test::runEventsUntil([&] { return editor->MAPI_getIndParam(216, 2, 0, false, nullptr) == 5; }))
            << "the instrument did not report its multi mode";
        ASSERT_EQ(editor->MAPI_setIndParam(216, 3, 0, 2, 0xFFFFFFFFu, IMemAPI::EPostAction_Default), S_OK);
    }

    // A command line to the instrument, taken once it says so.
    bool command(const std::string& line) {
        const std::size_t from = sim->lines().size();
        return sim->command(line) &&
               sim->waitForLine([](const std::string& said) { return said.rfind("# ok", 0) == 0; },
                                test_deadline::kMustCome, from)
                   .has_value();
    }

    QPointer<StorePage> page;
};

TEST_F(StoreEndToEndTest, ALateAnswerTakesBackTheFailureBoxAndTheOpenStoreListShowsTheVoice) {
    // Slot 9 of Normal User 1 holds another voice than the current part's,
    // written before the editor is on line (nothing goes to the instrument).
    constexpr int kSlot = 8;
    unsigned user1 = 0;
    ASSERT_EQ(editor->MAPI_getVoiceBankFromMSBLSB(63, 8, &user1), S_OK);
    const int part = editor->MAPI_getIndParam(216, 8, 0, false, nullptr);
    QString partVoice;
    ASSERT_EQ(editor->MAPI_getVoiceName(unsigned(part), &partVoice), S_OK);
    QByteArray voice;
    ASSERT_EQ(editor->MAPI_getBankVoiceParam(voice, VoiceBank::Bank(0), 0), S_OK);
    ASSERT_EQ(editor->MAPI_setBankVoiceParam("0:0:Slot Before", voice, VoiceBank::Bank(user1), kSlot), S_OK);
    ASSERT_NE(partVoice, QStringLiteral("Slot Before"));
    onLine();
    if (HasFatalFailure()) return;
    Vorn_Timing::setTimeScale(kTimeScale);
    ASSERT_TRUE(command("fault delay " + std::to_string(kAnswerDelayMs)));

    // Store Mixing from the Edit menu: the box says it failed, then that the
    // instrument made it after all.
    QAction* storeMixing = editCommand(QStringLiteral("Store Mixing"));
    ASSERT_NE(storeMixing, nullptr);
    ASSERT_TRUE(host_test::runEventsUntil([&] { return storeMixing->isEnabled(); })) << "not offered on line";
    storeMixing->trigger();
    QList<QMessageBox*> shown = boxes();
    ASSERT_EQ(shown.size(), 1) << application->statusText().toStdString();
    QPointer<QMessageBox> box = shown.first();
    EXPECT_EQ(box->text(), QStringLiteral("Store Mixing failed: the instrument does not answer. Check its power, "
                                          "ports and device number in Setup."));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    const QString mixingDone = QStringLiteral("Store Mixing done after all: the instrument answered after the editor "
                                              "stopped waiting. The edits stay marked: store again to clear the marks.");
    EXPECT_TRUE(host_test::runEventsUntil([&] { return !box || box->text() == mixingDone; }));
    ASSERT_FALSE(box.isNull()) << "the box went instead of saying what became of the store";
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(application->statusText(), mixingDone);
    box->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(host_test::runEventsUntil([&] { return box.isNull(); }));

    // Store Voice into slot 9, the dialog open all along.
    page = new StorePage(nullptr, nullptr);
    page->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_EQ(page->attachMemAPI(editor), S_OK);
    page->show();
    StoreVoiceUserBankList* list = page->userBankList();
    ASSERT_NE(list, nullptr);
    int entry = -1;
    for (int e = 0; e < list->libraryList()->entryCount() && entry < 0; ++e) {
        int bank = -1, number = -1;
        if (list->slotOf(e, &bank, &number) && unsigned(bank) == user1 && number == kSlot) entry = e;
    }
    ASSERT_GE(entry, 0);
    EXPECT_EQ(list->libraryList()->entryName(entry), QStringLiteral("Slot Before"));
    list->libraryList()->setCurrentEntry(entry);
    page->selectChanged();
    ASSERT_TRUE(page->btnStore->isVisible());
    page->btnStore->click();
    ASSERT_FALSE(page.isNull());
    shown = boxes();
    ASSERT_EQ(shown.size(), 1) << application->statusText().toStdString();
    box = shown.first();
    EXPECT_EQ(box->text(), QStringLiteral("Store to USER1:009 failed: the instrument does not answer. Check its power, "
                                          "ports and device number in Setup."));
    EXPECT_EQ(list->libraryList()->entryName(entry), QStringLiteral("Slot Before"));
    const QString voiceDone = QStringLiteral("Stored to USER1:009 after all: the instrument answered after the editor "
                                             "stopped waiting. The edits stay marked: store again to clear the marks.");
    EXPECT_TRUE(host_test::runEventsUntil([&] { return !box || box->text() == voiceDone; }));
    ASSERT_FALSE(box.isNull());
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    // The open list shows what the slot holds now: the part's voice.
    EXPECT_EQ(list->libraryList()->entryName(entry), partVoice);
    QString held;
    ASSERT_EQ(editor->MAPI_getVoiceName(user1, unsigned(kSlot), &held), S_OK);
    EXPECT_EQ(held.section(QLatin1Char(':'), -1), partVoice);
    // The instrument made both stores once.
    int stores = 0;
    for (const std::string& line : sim->lines())
        stores += line == "# stored the current multi" || line.rfind("# stored the voice of part", 0) == 0;
    EXPECT_EQ(stores, 2);
}

} // namespace
