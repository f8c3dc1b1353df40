// Context menus of the main editor: which rows each filter shows and
// disables, what a right click selects first, and the menu's look. Menus run
// through a runner that reads them and returns, so no test waits in exec.
#include "WindowTestAccess.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "framework/utilities/MenuStyle.h"
#include "framework/utilities/Utilities.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/RadioButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;
namespace cm = NS_ContextMenu_tollan;

// The window gets no services and no container, and no core is attached, so the tests set level,
// mode, tab and screen directly through Access. Declare it before the stack widgets that take it
// as parent: they are then destroyed first and leave its child list, where the reverse order would
// have the window delete a stack object.
std::unique_ptr<Window> makeWindow() {
    return std::make_unique<Window>(false, nullptr, nullptr, nullptr, "ignored", Qt::WindowFlags(0x00100000));
}

// What one run of a filter's menu showed.
struct MenuCapture {
    // Adds up over the runs, while the three lists below hold the last run alone, so a test can
    // tell a refused menu (count unchanged) from one that opened with the same rows.
    int runs = 0;
    QStringList rows; // "|" for a separator
    QStringList disabled;
    QStringList shortcuts; // "label=keys" of rows with keys
    // Optional hook called while the menu is still open, which is the place to sample state that
    // ends with the menu, to trigger a row or to click again.
    std::function<void(QMenu*)> during;

    // Replaces the filter's runner with one that captures this, so the capture must stay alive and
    // must not be moved for as long as the filter can still get a right click.
    void attach(CEventFilter& filter) {
        filter.setMenuRunner([this](QMenu* menu, const QPoint&) {
            ++runs;
            rows.clear();
            disabled.clear();
            shortcuts.clear();
            for (QAction* action : menu->actions()) {
                // A separator is recorded as a row of its own, so that comparing the list also
                // checks where the groups part. It is skipped for the other two lists, which hold
                // labels.
                if (action->isSeparator()) {
                    rows << QStringLiteral("|");
                    continue;
                }
                rows << action->text();
                if (!action->isEnabled()) disabled << action->text();
                // Portable text keeps the key names the same on every platform, so Undo reads
                // "&Undo=Ctrl+Z" wherever the test runs. Rows without keys leave no entry.
                if (!action->shortcut().isEmpty())
                    shortcuts << action->text() + QLatin1Char('=') +
                                     action->shortcut().toString(QKeySequence::PortableText);
            }
            // Last, so the lists are complete even if the hook sends a nested right click or
            // triggers a row.
            if (during) during(menu);
        });
    }
};

// Calls eventFilter directly, so the filter need not be installed on the watched object and that
// object never handles the event itself. The result is the filter's answer: true means the click
// was consumed, whether or not a menu opened. The global point matters to rows whose enable test
// depends on the position.
bool rightClick(QObject* filter, QObject* watched, QPoint global = QPoint(300, 200)) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), global);
    return filter->eventFilter(watched, &event);
}

// Matches the whole label including its ampersand and returns the first hit, or null when the menu
// has no such row.
QAction* findAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// The labels keep their mnemonic ampersands because QAction::text returns them too. Some rows
// differ in little else, such as the two "I&nitialize Current ..." labels.
const QString U = QStringLiteral("&Undo");
const QString R = QStringLiteral("&Redo");
const QString C = QStringLiteral("&Copy");
const QString P = QStringLiteral("&Paste");
const QString IM = QStringLiteral("&Initialize Current Mixing...");
const QString IPV = QStringLiteral("I&nitialize Current Part Voice...");
const QString IV = QStringLiteral("I&nitialize Current Voice...");
const QString SG = QStringLiteral("Store Global");
const QString SM = QStringLiteral("Store Mixing");
const QString SV = QStringLiteral("&Store Voice...");
const QString MX = QStringLiteral("&Mixer");
const QString ED = QStringLiteral("&Edit");
const QString SEP = QStringLiteral("|");

// Walks the static tables without opening a menu. A slot named by a string is resolved at run
// time, so a misspelt or removed one would still compile; looking each up in the receiver's
// meta-object catches it here.
TEST(MainEditorContextMenus, EveryRowCallsASlotItsReceiverHas) {
    auto window = makeWindow();
    LibraryVoice_tollan voice(nullptr, nullptr);
    struct TableCase {
        const char* name;
        const MenuActionEntry* table;
        int count;
        const QMetaObject* receiver;
        int separators;
    };
    const TableCase cases[] = {
        {"editor", cm::kEditorMenuTable, cm::kEditorRowCount, window->metaObject(), 3},
        {"library", cm::kLibraryMenuTable, cm::kLibraryRowCount, voice.metaObject(), 4},
        {"drum keys", cm::kDrumKeyMenuTable, cm::kDrumKeyRowCount, window->metaObject(), 0},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        int separators = 0;
        for (int i = 0; i < c.count; ++i) {
            const MenuActionEntry& row = c.table[i];
            // An empty label marks a separator, which has no slot to look up, so it is counted and
            // passed over before the slot text is read.
            if (row.label[0] == '\0') {
                ++separators;
                continue;
            }
            SCOPED_TRACE(row.label);
            // Qt's SLOT macro puts a '1' before the signature. This is an ASSERT because the next
            // line skips that first character, which would cut into the name if the prefix were
            // absent.
            ASSERT_EQ(row.slot[0], '1');
            // indexOfSlot wants the normalized signature, free of extra spaces and the like, and
            // answers -1 for an unknown slot, so an index of 0 or more means the row can be
            // connected.
            EXPECT_GE(c.receiver->indexOfSlot(QMetaObject::normalizedSignature(row.slot + 1).constData()), 0);
        }
        EXPECT_EQ(separators, c.separators);
    }
}

// At level 0 the copy, paste, initialize and store-voice rows are hidden. The initialize group is
// then empty, and its separator must go with it: the three separators of the full menu become two,
// with none side by side.
TEST(MainEditorContextMenus, TreeEntryAtTheCommonLeavesNoEmptySeparators) {
    auto window = makeWindow();
    Access::editLevel(*window) = 0;
    CTreeRadioEventFilter filter(window.get(), window.get());
    MenuCapture menu;
    menu.attach(filter);
    QWidget entry(window.get());
    EXPECT_TRUE(rightClick(&filter, &entry));
    ASSERT_EQ(menu.runs, 1);
    EXPECT_EQ(menu.rows, (QStringList{U, R, SEP, SG, SM, SEP, MX, ED}));
}

using FilterFactory = std::unique_ptr<CEventFilter> (*)(QWidget* owner);

// Each instantiation has the same function type, so a table of cases can hold different filter
// classes as plain function pointers. The caller owns the result and should let it go before the
// window it was made for.
template <class Filter> std::unique_ptr<CEventFilter> makeFilter(QWidget* owner) {
    return std::make_unique<Filter>(owner);
}

TEST(MainEditorContextMenus, EachFilterShowsItsRowsByLevelAndMode) {
    using Factory = FilterFactory;
    struct VisibleCase {
        const char* name;
        Factory filter;
        // 0 stands for the common, 1 for a part, 2 for an audio input and 3 for nothing chosen
        // yet, as the case names tell.
        int level;
        // Decides which initialize row a page offers: at level 1 the edit filter shows the
        // part-voice row when this is false and the voice row when it is true.
        bool voiceMode;
        QStringList rows;
    };
    // Rows are compared in order, separators included. Neighbouring cases differ on purpose: at
    // level 2 a copyable page keeps copy and paste while a tree entry loses them, yet the tree
    // entry has them again at level 3.
    const VisibleCase cases[] = {
        {"base",
         makeFilter<CMainEditorEventFilter>,
         1,
         false,
         {U, R, C, P, SEP, IM, IPV, IV, SEP, SG, SM, SV, SEP, MX, ED}},
        {"mixer other, multi",
         makeFilter<CMixerOtherEventFilter>,
         1,
         false,
         {U, R, SEP, IM, SEP, SG, SM, SEP, MX, ED}},
        {"mixer other, voice", makeFilter<CMixerOtherEventFilter>, 1, true, {U, R, SEP, SG, SM, SEP, MX, ED}},
        {"page, part, multi",
         makeFilter<CEditEventFilter>,
         1,
         false,
         {U, R, SEP, IPV, SEP, SG, SM, SV, SEP, MX, ED}},
        {"page, voice", makeFilter<CEditEventFilter>, 1, true, {U, R, SEP, IV, SEP, SG, SM, SV, SEP, MX, ED}},
        {"page, common", makeFilter<CEditEventFilter>, 0, false, {U, R, SEP, SG, SM, SEP, MX, ED}},
        {"copyable, part",
         makeFilter<CEditCopyableEventFilter>,
         1,
         false,
         {U, R, C, P, SEP, IPV, SEP, SG, SM, SV, SEP, MX, ED}},
        {"copyable, audio input",
         makeFilter<CEditCopyableEventFilter>,
         2,
         false,
         {U, R, C, P, SEP, SG, SM, SEP, MX, ED}},
        {"tree other, none yet",
         makeFilter<CTreeOtherEventFilter>,
         3,
         false,
         {U, R, SEP, SG, SM, SEP, MX, ED}},
        {"tree entry, part",
         makeFilter<CTreeRadioEventFilter>,
         1,
         false,
         {U, R, C, P, SEP, IPV, SEP, SG, SM, SV, SEP, MX, ED}},
        {"tree entry, none yet",
         makeFilter<CTreeRadioEventFilter>,
         3,
         false,
         {U, R, C, P, SEP, SG, SM, SEP, MX, ED}},
        {"tree entry, audio input",
         makeFilter<CTreeRadioEventFilter>,
         2,
         false,
         {U, R, SEP, SG, SM, SEP, MX, ED}},
        {"part strip, part",
         makeFilter<CPartBarEventFilter>,
         1,
         false,
         {U, R, C, P, SEP, IM, IPV, SEP, SG, SM, SV, SEP, MX, ED}},
        {"part strip, common",
         makeFilter<CPartBarEventFilter>,
         0,
         false,
         {U, R, SEP, IM, SEP, SG, SM, SEP, MX, ED}},
        {"voice strip, voice",
         makeFilter<CVoiceBarEventFilter>,
         1,
         true,
         {U, R, C, P, SEP, IV, SEP, SG, SM, SV, SEP, MX, ED}},
        {"audio-input strip",
         makeFilter<CADvNetBarEventFilter>,
         2,
         false,
         {U, R, SEP, IM, SEP, SG, SM, SEP, MX, ED}},
        {"common strip, voice", makeFilter<CMultiBarEventFilter>, 0, true, {U, R, SEP, SG, SM, SEP, MX, ED}},
        // The select buttons take the strips' rows, not the tree entries'.
        {"select button, part",
         makeFilter<CMixerRadioEventFilter>,
         1,
         false,
         {U, R, C, P, SEP, IM, IPV, SEP, SG, SM, SV, SEP, MX, ED}},
        {"select button, common",
         makeFilter<CMixerRadioEventFilter>,
         0,
         false,
         {U, R, SEP, IM, SEP, SG, SM, SEP, MX, ED}},
    };
    for (const VisibleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case keeps the level and mode of one case from leaking into the
        // next.
        auto window = makeWindow();
        Access::editLevel(*window) = c.level;
        Access::voiceMode(*window) = c.voiceMode;
        std::unique_ptr<CEventFilter> filter = c.filter(window.get());
        MenuCapture menu;
        menu.attach(*filter);
        // A bare widget is neither a strip nor an entry button, so the click has nothing to select
        // and the rows follow from the level and mode set above.
        QWidget plain(window.get());
        EXPECT_TRUE(rightClick(filter.get(), &plain));
        ASSERT_EQ(menu.runs, 1);
        EXPECT_EQ(menu.rows, c.rows);
    }
}

TEST(MainEditorContextMenus, EditorRowsNeedTheWindowAsReceiver) {
    QWidget owner;
    QWidget plain(&owner);
    // The subclasses' row tests answer "invisible" for another receiver; the
    // base shows everything and disables nothing.
    CEditEventFilter edit(&owner);
    MenuCapture editMenu;
    editMenu.attach(edit);
    rightClick(&edit, &plain);
    // The runner is called even with no visible row. Without this check an empty row list would
    // look the same as a menu that never opened.
    ASSERT_EQ(editMenu.runs, 1);
    EXPECT_TRUE(editMenu.rows.isEmpty());

    CMainEditorEventFilter base(&owner);
    MenuCapture baseMenu;
    baseMenu.attach(base);
    rightClick(&base, &plain);
    EXPECT_EQ(baseMenu.rows, (QStringList{U, R, C, P, SEP, IM, IPV, IV, SEP, SG, SM, SV, SEP, MX, ED}));
    EXPECT_TRUE(baseMenu.disabled.isEmpty());
}

TEST(MainEditorContextMenus, DeleteShortcutsShowAsBackspace) {
    struct ShortcutCase {
        const char* written;
        const char* shown;
    };
    // Only the Delete key is renamed: modifiers stay in front of it, other keys pass unchanged and
    // an empty text stays empty.
    const ShortcutCase cases[] = {
        {"Delete", "Backspace"}, {"Ctrl+Delete", "Ctrl+Backspace"}, {"Ctrl+Z", "Ctrl+Z"}, {"", ""}};
    for (const ShortcutCase& c : cases)
        EXPECT_EQ(cm::shortcutText(c.written), QString::fromLatin1(c.shown)) << c.written;

    auto window = makeWindow();
    CMainEditorEventFilter filter(window.get());
    MenuCapture menu;
    menu.attach(filter);
    QWidget plain(window.get());
    rightClick(&filter, &plain);
    // The three store rows are missing because they have no keys. Both voice initialize rows show
    // the same plain Backspace, while initializing the mixing needs Ctrl as well.
    EXPECT_EQ(menu.shortcuts,
              (QStringList{U + "=Ctrl+Z", R + "=Ctrl+Y", C + "=Ctrl+C", P + "=Ctrl+V", IM + "=Ctrl+Backspace",
                           IPV + "=Backspace", IV + "=Backspace", MX + "=Ctrl+Right", ED + "=Ctrl+Left"}));
}

TEST(MainEditorContextMenus, DisabledRowsFollowTheWindowsEnableTests) {
    auto window = makeWindow();
    const QPoint at(300, 200);
    Window* w = window.get();
    struct RowTest {
        QString label;
        std::function<bool()> enabled;
    };
    // Pairs each label with the window's own answer, so the test asks whether menu and window
    // agree instead of fixing what a window without a core allows. The order must be that of the
    // menu, since the lists are compared in order.
    const RowTest tests[] = {
        {U, [w] { return w->canUndo(); }},
        {R, [w] { return w->canRedo(); }},
        {C, [w, at] { return w->canCopyAt(at); }},
        {P, [w, at] { return w->canPasteAt(at); }},
        {IM, [w] { return w->canMultiInitialize(); }},
        {IPV, [w] { return w->canVoiceInitialize(); }},
        {IV, [w] { return w->canVoiceInitialize(); }},
        {SG, [w] { return w->canGlobalStore(); }},
        {SM, [w] { return w->canMultiStore(); }},
        {SV, [w] { return w->canVoiceStore(); }},
        {MX, [w] { return w->canMixerMode(); }},
        {ED, [w] { return w->canEditMode(); }},
    };
    CMainEditorEventFilter filter(w);
    MenuCapture menu;
    menu.attach(filter);
    QWidget plain(w);
    // The mixer and edit rows swap with the screen shown.
    for (bool editScreen : {false, true}) {
        SCOPED_TRACE(editScreen ? "edit screen" : "mixer screen");
        Access::editScreen(*w) = editScreen;
        QStringList expected;
        for (const RowTest& t : tests)
            if (!t.enabled()) expected << t.label;
        // The click uses the same point that the copy and paste tests above were given, because
        // those two answers depend on the position.
        rightClick(&filter, &plain, at);
        EXPECT_EQ(menu.disabled, expected);
        // These two checks fix the actual answers. The comparison above would also pass if the
        // window gave the same reply on both screens; here the row of the screen already shown
        // must be the disabled one.
        EXPECT_EQ(menu.disabled.contains(MX), !editScreen);
        EXPECT_EQ(menu.disabled.contains(ED), editScreen);
    }
}

TEST(MainEditorContextMenus, ASecondRightClickWhileTheMenuIsOpenOpensNothing) {
    auto window = makeWindow();
    CMixerOtherEventFilter filter(window.get());
    MenuCapture menu;
    QWidget plain(window.get());
    bool secondConsumed = false;
    bool busyDuring = false;
    // Runs inside the first menu, so the second click re-enters the same filter. It must be
    // consumed, or it would travel on to other handlers, but the run count has to stay at 1.
    menu.during = [&](QMenu*) {
        busyDuring = filter.isBusy();
        secondConsumed = rightClick(&filter, &plain);
    };
    menu.attach(filter);
    EXPECT_TRUE(rightClick(&filter, &plain));
    EXPECT_EQ(menu.runs, 1);
    EXPECT_TRUE(busyDuring);
    EXPECT_TRUE(secondConsumed);
    EXPECT_FALSE(filter.isBusy());
    // Without the hook the next click is an ordinary one, and the count going from 1 to 2 shows
    // that the busy state ended with the first menu.
    menu.during = nullptr;
    rightClick(&filter, &plain);
    EXPECT_EQ(menu.runs, 2);
}

TEST(MainEditorContextMenus, NoMenuWhileAnotherPopupIsActiveOrWithoutOwner) {
    auto window = makeWindow();
    CMixerOtherEventFilter filter(window.get());
    MenuCapture menu;
    menu.attach(filter);
    QWidget plain(window.get());

    QMenu other;
    other.addAction(QStringLiteral("x"));
    // popup returns at once, unlike exec, and leaves this menu as the active popup while the test
    // goes on. The ASSERT below makes sure of that, as otherwise the refusal would prove nothing.
    other.popup(QPoint(10, 10));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(rightClick(&filter, &plain));
    EXPECT_EQ(menu.runs, 0);
    other.close();
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    rightClick(&filter, &plain);
    EXPECT_EQ(menu.runs, 1);

    auto owner = std::make_unique<QWidget>();
    CMixerOtherEventFilter orphan(owner.get());
    MenuCapture orphanMenu;
    orphanMenu.attach(orphan);
    // The filter lives on the stack and so has to outlive its owner. From here on it still
    // consumes a right click but opens no menu, and it lets other events such as the key press
    // pass.
    owner.reset();
    QEvent key(QEvent::KeyPress);
    EXPECT_TRUE(rightClick(&orphan, &plain));
    EXPECT_FALSE(orphan.eventFilter(&plain, &key));
    EXPECT_EQ(orphanMenu.runs, 0);
}

TEST(MainEditorContextMenus, TheWindowsOwnFilterServesRightClicksOnPlainChildren) {
    auto window = makeWindow();
    CMixerOtherEventFilter* filter = Access::contextMenuFilter(*window);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->owner(), window.get());
    MenuCapture menu;
    menu.attach(*filter);
    auto* child = new QWidget(window.get());
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(101, 101));
    // Sent through Qt's normal delivery instead of rightClick, so the menu runs only if the window
    // itself has brought its filter into the path of a child added later.
    QCoreApplication::sendEvent(child, &event);
    ASSERT_EQ(menu.runs, 1);
    EXPECT_EQ(menu.rows, (QStringList{U, R, SEP, IM, SEP, SG, SM, SEP, MX, ED}));
}

TEST(MainEditorContextMenus, APartStripSelectsItsPartOnlyOnThePartTab) {
    auto window = makeWindow();
    MixerPartBarBase_tollan* strip = Access::mixerPartS(*window)->bar(5);
    ASSERT_NE(strip, nullptr);
    // The click lands on a child of the strip, so the filter has to recognise the strip from a
    // widget inside it. The strip owns and deletes this child.
    auto* inside = new QWidget(strip);
    CPartBarEventFilter filter(window.get(), window.get());
    filter.setStrip(strip);
    MenuCapture menu;
    int partWhenShown = -1;
    // Read while the menu is open, which proves that the part is selected before the rows are
    // shown and not after the menu closes.
    menu.during = [&](QMenu*) { partWhenShown = Access::currentPart(*window); };
    menu.attach(filter);

    // With tab 2 selected the menu opens all the same, but the part stays 0. The same click with
    // tab 1 selected moves it to 5 and sets the level to 1.
    Access::selectedTab(*window) = 2;
    Access::currentPart(*window) = 0;
    rightClick(&filter, inside);
    EXPECT_EQ(menu.runs, 1);
    EXPECT_EQ(Access::currentPart(*window), 0);

    Access::selectedTab(*window) = 1;
    rightClick(&filter, inside);
    EXPECT_EQ(menu.runs, 2);
    EXPECT_EQ(partWhenShown, 5);
    EXPECT_EQ(Access::editLevel(*window), 1);

    // A strip that claims a part the multi does not have selects nothing.
    MixerPartSBar stray(nullptr, nullptr, 0, 0);
    stray.setPart(16);
    auto* strayInside = new QWidget(&stray);
    // The menu still opens, taking the count from 2 to 3, while the current part stays at the 5
    // chosen by the click before.
    rightClick(&filter, strayInside);
    EXPECT_EQ(menu.runs, 3);
    EXPECT_EQ(Access::currentPart(*window), 5);
}

// Three clicks, three menus, one selection: the right strip on tab 1 and a foreign strip on tab 2
// leave the level alone, and only the right strip on tab 2 changes it.
TEST(MainEditorContextMenus, TheAudioInputStripSelectsOnlyOnItsTab) {
    auto window = makeWindow();
    MixerADvNETBarBase_tollan* strip = Access::mixerAudioInS(*window)->bar();
    ASSERT_NE(strip, nullptr);
    CADvNetBarEventFilter filter(window.get(), window.get());
    filter.setStrip(strip);
    MenuCapture menu;
    menu.attach(filter);

    Access::selectedTab(*window) = 1;
    // Level 3 serves as a marker: a selection would write 2, so an unchanged 3 shows that nothing
    // was selected.
    Access::editLevel(*window) = 3;
    rightClick(&filter, strip);
    EXPECT_EQ(Access::editLevel(*window), 3);

    // A strip of another audio-input part: not the one this window selects.
    MixerADvNETSBar stray(nullptr, window.get(), 2, 70);
    stray.setPart(2);
    Access::selectedTab(*window) = 2;
    rightClick(&filter, &stray);
    EXPECT_EQ(Access::editLevel(*window), 3);

    rightClick(&filter, strip);
    EXPECT_EQ(Access::editLevel(*window), 2);
    EXPECT_EQ(Access::currentAudioInputPart(*window), 0);
    EXPECT_EQ(menu.runs, 3);
}

TEST(MainEditorContextMenus, CommonAndVoiceStripsSelectWhenTheClickIsInside) {
    auto window = makeWindow();
    // A plain frame is enough as the strip, since these filters go by where the click falls and
    // are told their strip through setStrip.
    QFrame strip(window.get());
    auto* inside = new QWidget(&strip);
    QWidget outside(window.get());

    CMultiBarEventFilter common(window.get());
    common.setStrip(&strip);
    MenuCapture commonMenu;
    commonMenu.attach(common);
    // Starts from 3, which neither filter selects: the common strip gives 0 and the voice strip
    // gives 1, so a change shows which selection took place.
    Access::editLevel(*window) = 3;
    rightClick(&common, &outside);
    EXPECT_EQ(Access::editLevel(*window), 3);
    rightClick(&common, inside);
    EXPECT_EQ(Access::editLevel(*window), 0);
    EXPECT_EQ(commonMenu.runs, 2);

    Access::voiceMode(*window) = true;
    Access::editLevel(*window) = 3;
    CVoiceBarEventFilter voice(window.get());
    voice.setStrip(&strip);
    MenuCapture voiceMenu;
    voiceMenu.attach(voice);
    rightClick(&voice, &outside);
    EXPECT_EQ(Access::editLevel(*window), 3);
    // The strip itself counts as inside, just as its child did for the common filter above.
    rightClick(&voice, &strip);
    EXPECT_EQ(Access::editLevel(*window), 1);
}

TEST(MainEditorContextMenus, EntryButtonsAreClickedFirstAndHoldTheScreenChange) {
    auto window = makeWindow();
    struct RadioCase {
        const char* name;
        FilterFactory filter;
        // Whether the window's screen change is held back while the menu is open. The copyable
        // filter clicks the button too but holds nothing.
        bool holdsScreenChange;
    };
    const RadioCase cases[] = {
        {"tree entry", makeFilter<CTreeRadioEventFilter>, true},
        {"select button", makeFilter<CMixerRadioEventFilter>, true},
        {"copyable", makeFilter<CEditCopyableEventFilter>, false},
    };
    for (const RadioCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget holder(window.get());
        auto* button = new CRadioButton_tollan(&holder);
        button->setAutoExclusive(false);
        std::unique_ptr<CEventFilter> filter = c.filter(window.get());
        MenuCapture menu;
        bool checkedDuring = false;
        bool heldDuring = false;
        // Both states are sampled during the menu: the button must already be checked by then, and
        // the hold can be seen only now because it is over once the click returns.
        menu.during = [&](QMenu*) {
            checkedDuring = button->isChecked();
            heldDuring = Access::contextScreenChangeBlocked(*window);
        };
        menu.attach(*filter);
        rightClick(filter.get(), button);
        EXPECT_EQ(menu.runs, 1);
        EXPECT_TRUE(checkedDuring);
        EXPECT_EQ(heldDuring, c.holdsScreenChange);
        // Checked for the filter without a hold as well, so no case may leave the flag set.
        EXPECT_FALSE(Access::contextScreenChangeBlocked(*window));
    }

    // Without the window as owner nothing is clicked.
    QWidget owner;
    auto* button = new CRadioButton_tollan(&owner);
    CEditCopyableEventFilter other(&owner);
    MenuCapture otherMenu;
    otherMenu.attach(other);
    rightClick(&other, button);
    EXPECT_EQ(otherMenu.runs, 1);
    EXPECT_FALSE(button->isChecked());
}

TEST(MainEditorContextMenus, TheHoldEndsEvenWhenNoMenuCouldOpen) {
    auto window = makeWindow();
    CTreeRadioEventFilter filter(window.get());
    MenuCapture menu;
    menu.attach(filter);
    QMenu other;
    other.addAction(QStringLiteral("x"));
    other.popup(QPoint(10, 10));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QWidget entry(window.get());
    // The other popup makes the filter refuse its menu. The hold must end on this path too, or the
    // flag would stay set with no menu left whose closing could clear it.
    rightClick(&filter, &entry);
    other.close();
    EXPECT_EQ(menu.runs, 0);
    EXPECT_FALSE(Access::contextScreenChangeBlocked(*window));
}

TEST(MainEditorContextMenus, WaveAndArpeggioLibrariesOfferTheOtherView) {
    struct ViewCase {
        int view;
        QStringList disabled;
    };
    // The row of the view already shown is the disabled one: view 1 disables the category row,
    // view 2 the bank row, and view 0 leaves both enabled.
    const ViewCase cases[] = {{0, {}}, {1, {QStringLiteral("C&ategory")}}, {2, {QStringLiteral("&Bank")}}};
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.view);
        LibraryWave wave(nullptr, nullptr);
        LibraryArpeggio arpeggio(nullptr, nullptr);
        // Both libraries are driven through their common base, so one filter class is shown to
        // serve either of them.
        for (LibraryProgram* popup :
             {static_cast<LibraryProgram*>(&wave), static_cast<LibraryProgram*>(&arpeggio)}) {
            popup->setViewMode(c.view);
            CWaveARPLibraryEventFilter filter(popup);
            MenuCapture menu;
            menu.attach(filter);
            EXPECT_TRUE(rightClick(&filter, popup));
            EXPECT_EQ(menu.rows, (QStringList{QStringLiteral("All &Open"), QStringLiteral("All C&lose"), SEP,
                                              QStringLiteral("C&ategory"), QStringLiteral("&Bank")}));
            EXPECT_EQ(menu.disabled, c.disabled);
        }
    }
}

TEST(MainEditorContextMenus, VoiceLibraryShowsEveryRowAndAsksThePopup) {
    // The whole list is expected in both views: this filter disables the rows that do not apply
    // and hides none.
    const QStringList all{QStringLiteral("All &Open"),
                          QStringLiteral("All C&lose"),
                          SEP,
                          QStringLiteral("C&ategory"),
                          QStringLiteral("&Bank"),
                          SEP,
                          C,
                          P,
                          SEP,
                          QStringLiteral("&Rename"),
                          SEP,
                          QStringLiteral("Clear All &Favorites")};
    struct ViewCase {
        int view;
        QStringList disabled;
    };
    // The pop-up's least form copies, pastes and renames nothing.
    const ViewCase cases[] = {
        {1, {QStringLiteral("C&ategory"), C, P, QStringLiteral("&Rename")}},
        {2,
         {QStringLiteral("&Bank"), C, P, QStringLiteral("&Rename"), QStringLiteral("Clear All &Favorites")}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.view);
        LibraryVoice_tollan voice(nullptr, nullptr);
        voice.setViewMode(c.view);
        CVoiceLibraryEventFilter filter(&voice);
        MenuCapture menu;
        menu.attach(filter);
        rightClick(&filter, &voice);
        EXPECT_EQ(menu.rows, all);
        EXPECT_EQ(menu.disabled, c.disabled);
    }

    // The simple filter offers the two folder rows alone, with no separator after them.
    LibraryPhrase phrase(nullptr, nullptr);
    CSimpleLibraryEventFilter simple(&phrase);
    MenuCapture simpleMenu;
    simpleMenu.attach(simple);
    rightClick(&simple, &phrase);
    EXPECT_EQ(simpleMenu.rows, (QStringList{QStringLiteral("All &Open"), QStringLiteral("All C&lose")}));
}

TEST(MainEditorContextMenus, AChosenRowCallsTheReceiversSlot) {
    LibraryPhrase phrase(nullptr, nullptr);
    CSimpleLibraryEventFilter simple(&phrase);
    MenuCapture menu;
    menu.during = [](QMenu* m) {
        // Triggering the action takes the same connection as a user's choice. If the label were
        // not found nothing would happen, and the check after the click would fail.
        if (QAction* open = findAction(m, QStringLiteral("All &Open"))) open->trigger();
    };
    menu.attach(simple);
    // The folders must start closed, or the open state seen afterwards would say nothing about the
    // row.
    ASSERT_FALSE(phrase.allFoldersOpen());
    rightClick(&simple, &phrase);
    EXPECT_TRUE(phrase.allFoldersOpen());

    LibraryWave wave(nullptr, nullptr);
    // View 1 is where the bank row is enabled; choosing it must switch the library to view 2.
    wave.setViewMode(1);
    CWaveARPLibraryEventFilter waveFilter(&wave);
    MenuCapture waveMenu;
    waveMenu.during = [](QMenu* m) {
        if (QAction* bank = findAction(m, QStringLiteral("&Bank"))) bank->trigger();
    };
    waveMenu.attach(waveFilter);
    rightClick(&waveFilter, &wave);
    // viewMode answers through its reference argument. Starting at 0 means that a call which wrote
    // nothing cannot pass for the expected 2.
    int mode = 0;
    wave.viewMode(mode);
    EXPECT_EQ(mode, 2);
}

TEST(MainEditorContextMenus, DrumKeyRowsNeedTheWindowsYes) {
    const QStringList rows{QStringLiteral("Initialize key"), QStringLiteral("Initialize key(with Wave)")};
    auto window = makeWindow();
    const QPoint at(40, 600);
    CKeyboardEventFilter filter(window.get());
    MenuCapture menu;
    menu.attach(filter);
    QWidget key(window.get());
    rightClick(&filter, &key, at);
    ASSERT_EQ(menu.runs, 1);
    EXPECT_EQ(menu.rows, rows);
    // Both rows hang on the window's single answer for this point, so they are either both enabled
    // or both disabled.
    EXPECT_EQ(menu.disabled, window->canDrumInitialize(at) ? QStringList() : rows);

    // With another owner there is no window to say yes. The rows are still shown but disabled,
    // unlike the page filter's rows, which disappear for such an owner.
    QWidget owner;
    CKeyboardEventFilter other(&owner);
    MenuCapture otherMenu;
    otherMenu.attach(other);
    rightClick(&other, &owner, at);
    EXPECT_EQ(otherMenu.rows, rows);
    EXPECT_EQ(otherMenu.disabled, rows);
}

TEST(MainEditorContextMenus, MenusTakeTheProgramsMenuLook) {
    auto window = makeWindow();
    CMixerOtherEventFilter filter(window.get());
    QWidget plain(window.get());
    struct LookCase {
        bool japanese;
        QString family;
        int pixelSize;
    };
    const LookCase cases[] = {{false, QStringLiteral("NEBLA QE font 8"), 8},
                              {true, QStringLiteral("Hiraginokakugo Pro W3"), 10}};
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.japanese ? "Japanese" : "other languages");
        // The same filter serves both passes, so the font has to be chosen when a menu is opened
        // and not once when the filter is made.
        NS_Utilities_tollan::setIsLanguageJp(c.japanese);
        QStyle* style = nullptr;
        QFont font;
        QWidget* parent = nullptr;
        // Copies what the checks need while the menu is alive, since the menu must not be relied
        // on after the runner returns.
        filter.setMenuRunner([&](QMenu* menu, const QPoint&) {
            style = menu->style();
            font = menu->font();
            parent = menu->parentWidget();
        });
        rightClick(&filter, &plain);
        EXPECT_EQ(style, filter.menuStyle());
        EXPECT_EQ(font.family(), c.family);
        EXPECT_EQ(font.pixelSize(), c.pixelSize);
        EXPECT_EQ(font.weight(), QFont::Normal);
        EXPECT_FALSE(font.italic());
        EXPECT_EQ(parent, window.get());
    }
    // The language setting is not part of the window and would carry over to later tests. The loop
    // uses EXPECT alone, so a failed check does not skip this reset.
    NS_Utilities_tollan::setIsLanguageJp(false);
}

TEST(MainEditorContextMenus, AFilterOrOwnerGoneDuringTheMenuLeavesNothingBehind) {
    auto window = makeWindow();
    QWidget plain(window.get());
    auto* filter = new CMixerOtherEventFilter(window.get());
    QPointer<QMenu> shown;
    // The runner deletes the filter that holds it, so the delete comes last and nothing captured
    // is touched after it. The filter code has to return without using its own members.
    filter->setMenuRunner([&](QMenu* menu, const QPoint&) {
        shown = menu;
        delete filter;
    });
    rightClick(filter, &plain);
    // A QPointer turns null when its object is destroyed, so this shows that the menu did not
    // outlive the filter.
    EXPECT_TRUE(shown.isNull());

    auto* popup = new LibraryPhrase(nullptr, nullptr);
    CSimpleLibraryEventFilter library(popup);
    QPointer<QMenu> libraryMenu;
    // This time the owner goes while the filter stays: the menu must be gone and the busy state
    // ended, though there is no owner left to return to.
    library.setMenuRunner([&](QMenu* menu, const QPoint&) {
        libraryMenu = menu;
        delete popup;
    });
    // Has no tie to the popup, so the watched widget is still valid after the runner has deleted
    // the owner.
    QWidget target;
    rightClick(&library, &target);
    EXPECT_TRUE(libraryMenu.isNull());
    EXPECT_FALSE(library.isBusy());
}

} // namespace
