/*
 * Tests how a window's layers are shown and folded through a 32-bit mask, a generated menu and a
 * default kept in settings. Small owners stand in for editor windows: they answer layer names by
 * index and hold the mask, and the handler under test reads and writes both through the owner
 * interface. Menu tests fill a menu, trigger its actions and then read the mask back. Tests that
 * open the modal menu construct a watcher first, because its timer has to fire inside the menu's
 * own event loop. Settings tests redirect the store to a temporary folder before touching it.
 */
#include "framework/utilities/LayerHandler.h"

#include "QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <climits>
#include <functional>
#include <memory>

namespace {

// An editor window with layers, as the shell's windows are.
class FakeWindow : public QWidget, public layerBase_tollan {
public:
    explicit FakeWindow(const QString& name) : layerBase_tollan(name), handler(new CLayerHandler(this)) {}

    QWidget* addLayer(const char* name, bool shown) {
        auto* widget = new QWidget(this);
        // Appending has to come first: the next line takes the name just recorded at the end of
        // the list, so both lists keep the same index for a layer.
        data.appendUILayer(widget, shown, name);
        nameBytes.append(data.names.last().toUtf8());
        return widget;
    }

    const char* getLayerName(int* index) override {
        // Null answers an index that has no layer. The pointer returned otherwise refers to bytes
        // held in nameBytes, so it outlives this call, which a temporary from toUtf8() would not.
        if (!index || *index < 0 || *index >= nameBytes.size()) return nullptr;
        return nameBytes[*index].constData();
    }
    bool isLayerFolded(int index) override { return data.isFolded(index); }
    void setLayerFolded(int index, bool folded) override { data.setFolded(index, folded); }
    void setLayerMask(unsigned mask) override { data.mask = mask; }
    unsigned getLayerMask() override { return data.mask; }
    CLayerHandler* layerHandler() override { return handler; }

    CLayerData data;
    QList<QByteArray> nameBytes;
    CLayerHandler* handler;
};

// A layer owner that is not a widget.
class PlainOwner : public layerBase_tollan {
public:
    const char* getLayerName(int* index) override { return *index == 0 ? "Only" : nullptr; }
    bool isLayerFolded(int) override { return false; }
    void setLayerFolded(int, bool) override {}
    void setLayerMask(unsigned mask) override { this->mask = mask; }
    unsigned getLayerMask() override { return mask; }
    CLayerHandler* layerHandler() override { return nullptr; }
    unsigned mask = 0;
};

// An owner that answers a name for every index.
class EndlessOwner : public FakeWindow {
public:
    EndlessOwner() : FakeWindow(QStringLiteral("Endless")) {}
    // Never answers null, so a listing that waits for a missing name would not end; only a limit
    // in the handler can stop it.
    const char* getLayerName(int*) override { return "Layer"; }
};

// Separators appear as "--", so one list comparison checks the order, the texts and the place of
// the separator together.
QStringList layerActionTexts(QMenu const& menu) {
    QStringList texts;
    for (QAction* action : menu.actions()) texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// Returns the first action with exactly this text, or null. Tests trigger the result directly, so
// the text must be the one displayed, with its "Show " prefix and hyphens instead of underscores.
QAction* layerActionNamed(QMenu const& menu, QString const& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

// Runs `whilePopupOpen` once the next pop-up menu is open, then closes it, so a
// test that opens a modal menu cannot hang; records whether a menu was seen.
class PopupWatcher {
public:
    explicit PopupWatcher(std::function<void(QMenu*)> whilePopupOpen = {}) : action_(std::move(whilePopupOpen)) {
        // A zero timer fires on the next pass of an event loop, here the one the modal menu runs.
        // Construct the watcher before the call that opens the menu, since that call returns only
        // once the menu has closed. With context_ as receiver, the timer is dropped if the watcher
        // is destroyed first.
        QTimer::singleShot(0, &context_, [this] {
            // The tracked pointer becomes null if the callback destroys the menu, as happens when
            // the callback deletes the window that owns it.
            QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            seen = true;
            parent = menu->parentWidget();
            // Read before the callback runs, so it shows which item was current when the menu
            // opened.
            activeText = menu->activeAction() ? menu->activeAction()->text() : QString();
            if (action_) action_(menu);
            // Closing ends the menu's event loop and lets the blocked call return. The check is
            // repeated because the callback may have deleted the menu.
            if (menu) menu->close();
        });
    }
    bool seen = false;
    QWidget* parent = nullptr;
    QString activeText;

private:
    std::function<void(QMenu*)> action_;
    QObject context_;
};

TEST(LayerDataTest, AppendUILayerRecordsWidgetsNamesAndShownBits) {
    QWidget window;
    CLayerData data;
    // A null widget must leave no trace, neither a list entry nor a bit, or later layers would get
    // shifted indexes.
    data.appendUILayer(nullptr, true, "Ignored");
    EXPECT_TRUE(data.widgets.isEmpty());
    EXPECT_TRUE(data.names.isEmpty());
    EXPECT_EQ(data.mask, 0u);

    auto* named = new QWidget(&window);
    auto* unnamed = new QWidget(&window);
    unnamed->setObjectName(QStringLiteral("FilterLayer"));
    auto* third = new QWidget(&window);
    data.appendUILayer(named, false, "Osc");
    // Without a name the widget's object name is used instead, here "FilterLayer".
    data.appendUILayer(unnamed, true, nullptr);
    data.appendUILayer(third, true, "Amp");
    ASSERT_EQ(data.widgets.size(), 3);
    EXPECT_EQ(data.widgets[1].data(), unnamed);
    EXPECT_EQ(data.names, (QStringList{QStringLiteral("Osc"), QStringLiteral("FilterLayer"), QStringLiteral("Amp")}));
    // Bit i belongs to layer i and is set when shown: layer 0 was added hidden, layers 1 and 2
    // shown, giving 110 in binary.
    EXPECT_EQ(data.mask, 0b110u);
}

TEST(LayerDataTest, ThirtyThirdShownLayerSetsBitZeroAgain) {
    QWidget window;
    CLayerData data;
    // Only the last of the 32 layers is shown, so just bit 31 is set.
    for (int i = 0; i < 32; ++i) data.appendUILayer(new QWidget(&window), i == 31, "L");
    EXPECT_EQ(data.mask, 0x80000000u);
    // This layer has index 32, which wraps to bit 0 (32 mod 32), so the mask gains 1 and bit 31
    // stays.
    data.appendUILayer(new QWidget(&window), true, "L33");
    EXPECT_EQ(data.mask, 0x80000001u);
}

TEST(LayerDataTest, LayerBitsOutsideTheMaskNeverShiftPastIt) {
    struct Case {
        int index;
        UINT32 bit;
    };
    // Non-negative indexes wrap modulo 32: 63 and INT_MAX both leave 31, the top bit. Negative
    // indexes have no bit at all.
    Case const cases[] = {{0, 1u}, {31, 0x80000000u}, {32, 1u}, {63, 0x80000000u}, {INT_MAX, 0x80000000u},
                          {-1, 0u}, {INT_MIN, 0u}};
    for (Case const& c : cases) EXPECT_EQ(CLayerData::layerBit(c.index), c.bit) << c.index;

    CLayerData data;
    data.mask = 0x5u;
    // With no bit to change, a negative index leaves the mask alone whether folding or unfolding,
    // and it reads as folded.
    data.setFolded(-3, false);
    data.setFolded(-3, true);
    EXPECT_EQ(data.mask, 0x5u);
    EXPECT_TRUE(data.isFolded(-3));
    // Index 33 wraps to bit 1, so unfolding turns 0x5 into 0x7; folding layer 0 afterwards clears
    // bit 0 and leaves 0x6.
    data.setFolded(33, false);
    EXPECT_EQ(data.mask, 0x7u);
    data.setFolded(0, true);
    EXPECT_EQ(data.mask, 0x6u);
    EXPECT_TRUE(data.isFolded(0));
    EXPECT_FALSE(data.isFolded(2));
}

TEST(LayerHandlerTest, FindsOwnersAmongAncestors) {
    FakeWindow window(QStringLiteral("Main"));
    QWidget* layer = window.addLayer("Osc", true);
    auto* inner = new QWidget(layer);
    QWidget stranger;
    // The search climbs from the inner widget through its layer to the window, and a widget that
    // is itself an owner counts as a match. The cast selects the layerBase_tollan part of the
    // window, which has two base classes.
    EXPECT_EQ(CLayerHandler::findLayer(inner), static_cast<layerBase_tollan*>(&window));
    EXPECT_EQ(CLayerHandler::findLayer(&window), static_cast<layerBase_tollan*>(&window));
    EXPECT_EQ(CLayerHandler::findLayer(&stranger), nullptr);
    EXPECT_EQ(CLayerHandler::findLayer(nullptr), nullptr);

    EXPECT_EQ(window.handler->getCurrentLayerBase(), static_cast<layerBase_tollan*>(&window));
    CLayerHandler orphan(&stranger);
    EXPECT_EQ(orphan.getCurrentLayerBase(), nullptr);
    orphan.showAll();  // no owner: nothing happens

    CLayerHandler::setBitMask(nullptr, 7u);
    EXPECT_EQ(CLayerHandler::getBitMask(nullptr), 0u);
    // Bits 4 and 5 have no layers in this one-layer window, yet the mask is passed on unfiltered.
    CLayerHandler::setBitMask(&window, 0x30u);
    EXPECT_EQ(CLayerHandler::getBitMask(&window), 0x30u);
}

TEST(LayerHandlerTest, MenuListsLayersWithTheirShownState) {
    FakeWindow window(QStringLiteral("Main"));
    window.addLayer("part_1", true);
    window.addLayer("Filter", false);
    window.addLayer("Amp_Env_2", true);
    QMenu menu;
    // Filling must clear the menu first; this entry may not survive into the list compared below.
    menu.addAction(QStringLiteral("Stale"));

    EXPECT_TRUE(window.handler->populateLayerMenu(&menu, &window));
    EXPECT_EQ(layerActionTexts(menu), (QStringList{QStringLiteral("Show All"), QStringLiteral("Fold All"), QStringLiteral("--"),
                                              QStringLiteral("Show part-1"), QStringLiteral("Show Filter"),
                                              QStringLiteral("Show Amp-Env-2")}));
    QList<QAction*> const actions = menu.actions();
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_FALSE(actions[0]->isCheckable());
    struct Expected {
        int action;
        bool checked;
    };
    // Three fixed entries precede the layers, so layer i is action i + 3.
    for (Expected const e : {Expected{3, true}, Expected{4, false}, Expected{5, true}}) {
        EXPECT_TRUE(actions[e.action]->isCheckable()) << e.action;
        EXPECT_EQ(actions[e.action]->isChecked(), e.checked) << e.action;
    }
}

TEST(LayerHandlerTest, OwnerWithoutLayersGetsDisabledCommandsAndNoMenu) {
    FakeWindow window(QStringLiteral("Empty"));
    QMenu menu;
    EXPECT_FALSE(window.handler->populateLayerMenu(&menu, &window));
    EXPECT_EQ(layerActionTexts(menu), (QStringList{QStringLiteral("Show All"), QStringLiteral("Fold All"), QStringLiteral("--")}));
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    EXPECT_FALSE(menu.actions()[1]->isEnabled());

    PopupWatcher watcher;
    // An owner without layers makes the call return at once, without opening a menu.
    EXPECT_FALSE(window.handler->executeLayerMenu(&window, QPoint(10, 10)));
    // Lets the watcher's timer fire now. Without this, seen would be false merely because the
    // timer had not run yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(watcher.seen);

    // A right click is not consumed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(10, 10));
    EXPECT_FALSE(window.handler->eventFilter(&window, &event));
}

TEST(LayerHandlerTest, MissingMenuOrOwnerAnswersFalse) {
    FakeWindow window(QStringLiteral("Main"));
    window.addLayer("Osc", true);
    EXPECT_FALSE(window.handler->populateLayerMenu(nullptr, &window));
    QMenu menu;
    menu.addAction(QStringLiteral("Stale"));
    // Even with no owner the menu is emptied before false is returned, so no old commands remain
    // in it.
    EXPECT_FALSE(window.handler->populateLayerMenu(&menu, nullptr));
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST(LayerHandlerTest, CommandsChangeTheMask) {
    FakeWindow window(QStringLiteral("Main"));
    window.addLayer("part_1", true);
    window.addLayer("Filter", false);
    window.addLayer("Amp", true);
    QMenu menu;

    ASSERT_TRUE(window.handler->populateLayerMenu(&menu, &window));
    layerActionNamed(menu, QStringLiteral("Fold All"))->trigger();
    EXPECT_EQ(window.getLayerMask(), 0u);

    // The menu is filled again before each command because check marks are taken from the mask at
    // filling time.
    ASSERT_TRUE(window.handler->populateLayerMenu(&menu, &window));
    for (QAction* action : menu.actions().mid(3)) EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
    layerActionNamed(menu, QStringLiteral("Show Filter"))->trigger();
    EXPECT_EQ(window.getLayerMask(), 0b010u);

    ASSERT_TRUE(window.handler->populateLayerMenu(&menu, &window));
    EXPECT_TRUE(layerActionNamed(menu, QStringLiteral("Show Filter"))->isChecked());
    EXPECT_FALSE(layerActionNamed(menu, QStringLiteral("Show Amp"))->isChecked());
    layerActionNamed(menu, QStringLiteral("Show Filter"))->trigger();  // toggles back
    EXPECT_EQ(window.getLayerMask(), 0u);

    ASSERT_TRUE(window.handler->populateLayerMenu(&menu, &window));
    layerActionNamed(menu, QStringLiteral("Show All"))->trigger();
    // All 32 bits are set, not just the three that have layers.
    EXPECT_EQ(window.getLayerMask(), 0xFFFFFFFFu);
}

TEST(LayerHandlerTest, ChangeLayerIgnoresIndexesThatAreNotLayers) {
    FakeWindow window(QStringLiteral("Main"));
    window.addLayer("Osc", true);
    window.addLayer("Filter", false);
    // Index 2 is the first past the two layers. Indexes 32 and 40 would wrap to bits 0 and 8, so
    // changeLayer has to reject them itself and not rely on the wrapping in layerBit.
    for (int index : {-1, 2, 32, 40, INT_MAX, INT_MIN}) {
        window.handler->changeLayer(index);
        EXPECT_EQ(window.getLayerMask(), 0b01u) << index;
    }
    // Each call toggles a single bit: 01 becomes 11, then toggling layer 0 leaves 10.
    window.handler->changeLayer(1);
    EXPECT_EQ(window.getLayerMask(), 0b11u);
    window.handler->changeLayer(0);
    EXPECT_EQ(window.getLayerMask(), 0b10u);
}

TEST(LayerHandlerTest, MenuListsNoMoreLayersThanTheMaskHolds) {
    EndlessOwner owner;
    QMenu menu;
    EXPECT_TRUE(owner.handler->populateLayerMenu(&menu, &owner));
    EXPECT_EQ(menu.actions().size(), 3 + CLayerHandler::kMaxLayers);
}

TEST(LayerHandlerTest, MenuOfAnotherWindowCommandsThatWindow) {
    FakeWindow window(QStringLiteral("Main"));
    window.addLayer("Osc", true);
    FakeWindow other(QStringLiteral("Other"));
    other.addLayer("Osc", true);
    QMenu menu;
    // The owner passed in decides which window the actions change, not the window whose handler
    // fills the menu.
    ASSERT_TRUE(other.handler->populateLayerMenu(&menu, &window));
    layerActionNamed(menu, QStringLiteral("Fold All"))->trigger();
    EXPECT_EQ(window.getLayerMask(), 0u);
    EXPECT_EQ(other.getLayerMask(), 1u);
}

TEST(LayerHandlerTest, ExecuteRunsTheMenuOnTheOwnerWithTheFirstItemCurrent) {
    FakeWindow window(QStringLiteral("Main"));
    window.addLayer("Osc", true);
    window.addLayer("Filter", true);
    QStringList shown;
    // Runs while executeLayerMenu is still blocked, so the captured list is alive and already
    // filled when the call returns.
    PopupWatcher watcher([&shown](QMenu* menu) {
        shown = layerActionTexts(*menu);
        layerActionNamed(*menu, QStringLiteral("Fold All"))->trigger();
    });
    EXPECT_TRUE(window.handler->executeLayerMenu(&window, QPoint(40, 40)));
    EXPECT_TRUE(watcher.seen);
    EXPECT_EQ(watcher.parent, &window);
    EXPECT_EQ(watcher.activeText, QStringLiteral("Show All"));
    // Show All, Fold All, the separator and two layers.
    EXPECT_EQ(shown.size(), 5);
    EXPECT_EQ(window.getLayerMask(), 0u);
    // The menu is gone after it ran.
    EXPECT_TRUE(window.findChildren<QMenu*>().isEmpty());

    // This owner does name a layer, so the refusal comes from it not being a widget that could
    // carry a menu, not from a lack of layers.
    PlainOwner plain;
    EXPECT_FALSE(window.handler->executeLayerMenu(&plain, QPoint(40, 40)));
    EXPECT_FALSE(window.handler->executeLayerMenu(nullptr, QPoint(40, 40)));
}

TEST(LayerHandlerTest, RightClickInsideALayerOwnerOpensTheMenuAndIsConsumed) {
    FakeWindow window(QStringLiteral("Main"));
    QWidget* layer = window.addLayer("Osc", false);
    auto* knob = new QWidget(layer);
    // The filter sits on a widget nested inside the layer, so the handler has to climb to find the
    // owner. The menu's parent is the clicked widget, while the mask changed is the window's.
    knob->installEventFilter(window.handler);

    PopupWatcher watcher([](QMenu* menu) { layerActionNamed(*menu, QStringLiteral("Show Osc"))->trigger(); });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(30, 30));
    EXPECT_TRUE(QCoreApplication::sendEvent(knob, &event));
    EXPECT_TRUE(watcher.seen);
    EXPECT_EQ(watcher.parent, knob);
    EXPECT_EQ(window.getLayerMask(), 1u);

    // Other events and widgets outside any owner pass.
    QEvent other(QEvent::Enter);
    EXPECT_FALSE(window.handler->eventFilter(knob, &other));
    QWidget stranger;
    EXPECT_FALSE(window.handler->eventFilter(&stranger, &event));
    EXPECT_FALSE(window.handler->eventFilter(window.handler, &event));
}

TEST(LayerHandlerTest, WindowClosedWhileItsMenuRunsIsSafe) {
    // Allocated on the heap because the callback deletes it while the menu is open. After that
    // only the guard may be used to ask about the window.
    auto* window = new FakeWindow(QStringLiteral("Main"));
    window->addLayer("Osc", true);
    QPointer<QWidget> guard(window);
    PopupWatcher watcher([window](QMenu*) { delete window; });
    // Still answers true, although the window, and the menu parented to it, are gone when the
    // event loop returns; the call may not touch either afterwards.
    EXPECT_TRUE(window->handler->executeLayerMenu(window, QPoint(10, 10)));
    EXPECT_TRUE(watcher.seen);
    EXPECT_TRUE(guard.isNull());
}

// The default layering lives in a settings store redirected to a temporary folder.
class LayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes the test framework skip the test body, so no test writes
        // settings without the redirection.
        ASSERT_TRUE(folder.isValid());
        // The paths must be set before any store is opened, since QSettings objects that already
        // exist are not affected.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("system")));
        window.addLayer("Osc", true);
        window.addLayer("Filter", false);
    }

    // Each call opens its own store. Used as a temporary, it is destroyed at the end of the
    // statement, and QSettings writes pending changes then.
    static std::unique_ptr<QSettings> store(QSettings::Scope scope) {
        return std::make_unique<QSettings>(QSettings::IniFormat, scope, QStringLiteral("NeblaTollanEditor"),
                                           QStringLiteral("Merrow Editor Component"));
    }

    // Declared before the window, so it is destroyed after it and the folder outlasts the window.
    QTemporaryDir folder;
    FakeWindow window{QStringLiteral("Main")};
};

TEST_F(LayerSettingsTest, NoStoredDefaultLeavesTheLayering) {
    window.handler->applyDefaultLayering(&window);
    EXPECT_EQ(window.getLayerMask(), 0b01u);
    window.handler->applyDefaultLayering(nullptr);
}

TEST_F(LayerSettingsTest, SetDefaultStoresUnderTheOwnersKeyAndApplyRestoresIt) {
    // Zero is included because a default with everything folded must be restored too, not taken
    // for a missing one.
    for (UINT32 const mask : {0x00000006u, 0u, 0xFFFFFFFFu, 0x80000000u}) {
        window.setLayerMask(mask);
        window.handler->setDefault();
        EXPECT_EQ(CLayerHandler::defaultLayeringKey(window.layerOwnerName()), QStringLiteral("Main/Preferences/LayerDefault"));
        // The mask is stored as a signed 32-bit number: 0xFFFFFFFF is written as -1 and 0x80000000
        // as -2147483648.
        EXPECT_EQ(store(QSettings::UserScope)->value(QStringLiteral("Main/Preferences/LayerDefault")).toLongLong(),
                  static_cast<SINT32>(mask));
        // Differs from all four masks, so only a real restore can make the check below pass.
        window.setLayerMask(0x12345u);
        window.handler->applyDefaultLayering(&window);
        EXPECT_EQ(window.getLayerMask(), mask);
    }
    // Stored in the redirected folder, never in the user's real settings.
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("user/NeblaTollanEditor/Merrow Editor Component.ini"))));
}

TEST_F(LayerSettingsTest, StoredValuesThatAreNotAMaskAreRefused) {
    struct Case {
        const char* stored;
        bool applies;
        UINT32 mask;
    };
    // Accepted numbers run from -2147483648 to 4294967295, covering signed and unsigned spellings
    // of a mask: "-1" and "4294967295" give the same bits. The values one step beyond either end
    // are refused, as is text that is only partly a number.
    Case const cases[] = {
        {"abc", false, 0}, {"12abc", false, 0}, {"", false, 0}, {"1.5", false, 0},
        {"4294967296", false, 0}, {"-2147483649", false, 0},
        {"5", true, 5u}, {"-1", true, 0xFFFFFFFFu}, {"4294967295", true, 0xFFFFFFFFu}, {"-2147483648", true, 0x80000000u},
    };
    for (Case const& c : cases) {
        store(QSettings::UserScope)->setValue(QStringLiteral("Main/Preferences/LayerDefault"), QString::fromLatin1(c.stored));
        // No accepted entry yields 0x2A, so finding it afterwards means the stored value was
        // refused.
        window.setLayerMask(0x2Au);
        window.handler->applyDefaultLayering(&window);
        EXPECT_EQ(window.getLayerMask(), c.applies ? c.mask : 0x2Au) << c.stored;
    }
}

TEST_F(LayerSettingsTest, DefaultStoredForAllUsersIsApplied) {
    // Nothing is stored for the user here, so the lookup falls back to the system-wide store.
    store(QSettings::SystemScope)->setValue(QStringLiteral("Main/Preferences/LayerDefault"), 3);
    window.setLayerMask(0u);
    window.handler->applyDefaultLayering(&window);
    EXPECT_EQ(window.getLayerMask(), 3u);
}

TEST_F(LayerSettingsTest, DefaultsOfOtherOwnersAndUnnamedOwnersStayApart) {
    store(QSettings::UserScope)->setValue(QStringLiteral("Mixer/Preferences/LayerDefault"), 9);
    window.handler->applyDefaultLayering(&window);
    EXPECT_EQ(window.getLayerMask(), 0b01u);

    FakeWindow unnamed{QString()};
    unnamed.addLayer("Osc", true);
    // An owner without a name has no key of its own, so nothing is stored; the one matching key
    // counted next is the Mixer's.
    unnamed.handler->setDefault();
    EXPECT_TRUE(store(QSettings::UserScope)->allKeys().filter(QStringLiteral("LayerDefault")).size() == 1);
    // A value under a key without an owner name must not be picked up either: applying this 0
    // would fold the layer and clear the mask, which has to stay 1.
    store(QSettings::UserScope)->setValue(QStringLiteral("Preferences/LayerDefault"), 0);
    unnamed.handler->applyDefaultLayering(&unnamed);
    EXPECT_EQ(unnamed.getLayerMask(), 1u);
}

}  // namespace
