#include "ImportStoreTestSupport.h"

#include "addons/importstore/ImportList.h"
#include "addons/importstore/ImportStoreEventFilters.h"
#include "addons/importstore/ImportStoreIEditorExtensions.h"
#include "addons/importstore/StoreDialog.h"

#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace importstore_test;

namespace {

using StorePage = ImportStoreIEditorExtensions<StoreVoice>;

class StoreVoiceTest : public SharedCoreTest {
protected:
    // The current part 2 holds the voice at (msb, lsb, program).
    QPointer<StorePage> open(int msb, int lsb, int program) {
        core().fakeParams[{216, 8, 0}] = 2;
        core().fakeParams[{45, 1, 2}] = msb;
        core().fakeParams[{45, 2, 2}] = lsb;
        core().fakeParams[{45, 3, 2}] = program;
        auto* page = new StorePage(nullptr, nullptr);
        page->attachMemAPI(&core());
        return page;
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SharedCoreTest::TearDown();
    }
};

} // namespace

TEST_F(StoreVoiceTest, TheListOpensOnTheCurrentVoicesSlotWithBanksOfItsTypeOnly) {
    QPointer<StorePage> page = open(63, 8, 3);
    StoreVoiceUserBankList* list = page->userBankList();
    ASSERT_NE(list, nullptr);
    int bank = -1, number = -1;
    ASSERT_TRUE(list->currentSlot(&bank, &number));
    unsigned normal1 = 0;
    core().MAPI_getVoiceBankFromMSBLSB(63, 8, &normal1);
    EXPECT_EQ(bank, int(normal1));
    EXPECT_EQ(number, 3);
    const int type = core().MAPI_getVoiceBankType(VoiceBank::Bank(normal1));
    for (int e = 0; e < list->libraryList()->entryCount(); ++e) {
        int b = -1;
        ASSERT_TRUE(list->slotOf(e, &b, nullptr));
        EXPECT_EQ(core().MAPI_getVoiceBankType(VoiceBank::Bank(b)), type);
        EXPECT_TRUE(core().MAPI_canStoreVoiceBank(VoiceBank::Bank(b)));
    }
    EXPECT_FALSE(page->btnStore->isHidden());
    EXPECT_EQ(page->storeNameEdit->maxLength(), 20);
    EXPECT_EQ(page->storeNameEdit->trancateMode(), CNameEditor_tollan::TrancateBothSpaces);
    delete page;
}

TEST_F(StoreVoiceTest, APresetVoiceOpensWithoutACurrentSlotAndStoreHidden) {
    QPointer<StorePage> page = open(63, 0, 3);
    EXPECT_EQ(page->userBankList()->currentEntry(), -1);
    EXPECT_TRUE(page->btnStore->isHidden());
    page->accept();
    EXPECT_TRUE(core().calls().empty()) << "Return does nothing without a slot";
    delete page;
}

TEST_F(StoreVoiceTest, StoringByModeClearsThePartsFlagMarksTheDataAndFlushesUndo) {
    for (int round = 0; round < 2; ++round) {
        core().clearCalls();
        QPointer<StorePage> page = open(63, 8, 5);
        page->show();
        const bool wasVoiceMode = core().MAPI_isVoiceMode();
        page->accept();
        std::vector<std::string> expected;
        unsigned normal1 = 0;
        core().MAPI_getVoiceBankFromMSBLSB(63, 8, &normal1);
        expected.push_back(wasVoiceMode ? "storeVoice " + std::to_string(normal1) + " 5"
                                        : "storeMixVoice 2 " + std::to_string(normal1) + " 5");
        expected.push_back("set 215/4/2=0");
        expected.push_back("set 215/1/0=1");
        expected.push_back("flushUndo");
        EXPECT_EQ(core().calls(), expected) << round;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull()) << "the dialog closes once stored";
        if (page) delete page;
    }
}

TEST_F(StoreVoiceTest, EscapeCloses) {
    QPointer<StorePage> page = open(63, 8, 1);
    page->show();
    page->cancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(core().calls().empty());
    if (page) delete page;
}

// ---- context menus ----

namespace {

QStringList menuTexts(QMenu* menu, QList<bool>* enabled = nullptr, int* separators = nullptr) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            if (separators) ++*separators;
            continue;
        }
        texts << action->text();
        if (enabled) *enabled << action->isEnabled();
    }
    return texts;
}

} // namespace

TEST_F(StoreVoiceTest, ContextMenusShowTheirRowsAndOpenOnlyOnceAtATime) {
    ImportList list(nullptr, &core(), ImportList::kCategoryView, 1);
    CImportEventFilter* filter = list.eventFilterObject();
    QStringList texts;
    QList<bool> enabled;
    int separators = 0;
    int runs = 0;
    filter->setMenuRunner([&](QMenu* menu, const QPoint& position) {
        ++runs;
        texts = menuTexts(menu, &enabled, &separators);
        // A second request while this menu runs opens none.
        QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(1, 1), position);
        EXPECT_TRUE(filter->eventFilter(list.categoryView(), &again));
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(10, 10));
    EXPECT_TRUE(filter->eventFilter(list.categoryView(), &request));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("All &Open"), QStringLiteral("All C&lose"),
                                  QStringLiteral("C&ategory"), QStringLiteral("&Bank")}));
    EXPECT_EQ(enabled, (QList<bool>{true, true, false, true}));
    EXPECT_EQ(separators, 1);

    list.setView(ImportList::kBankView);
    enabled.clear();
    EXPECT_TRUE(filter->eventFilter(list.bankView(), &request));
    EXPECT_EQ(enabled, (QList<bool>{true, true, true, false}));

    ImportUserBankList users(nullptr, &core());
    CUserBankEventFilter* userFilter = users.eventFilterObject();
    separators = 0;
    userFilter->setMenuRunner([&](QMenu* menu, const QPoint&) { texts = menuTexts(menu, nullptr, &separators); });
    EXPECT_TRUE(userFilter->eventFilter(users.libraryList(), &request));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("All &Open"), QStringLiteral("All C&lose")}));
    EXPECT_EQ(separators, 0);
}

TEST_F(StoreVoiceTest, TheMenusCategoryAndBankRowsClickTheDialogsButtons) {
    ImportList list(nullptr, &core(), ImportList::kBankView, 1);
    int categories = 0, banks = 0;
    QObject::connect(&list, &ImportList::clickCategory, [&] { ++categories; });
    QObject::connect(&list, &ImportList::clickBank, [&] { ++banks; });
    list.eventFilterObject()->setMenuRunner([](QMenu* menu, const QPoint&) {
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("C&ategory")) action->trigger();
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(10, 10));
    list.eventFilterObject()->eventFilter(list.bankView(), &request);
    EXPECT_EQ(categories, 1);
    EXPECT_EQ(banks, 0);
}
