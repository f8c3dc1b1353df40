// The tree and information frame: its form, the order in which it shows and
// hides the trees, the information panel and its preference, the 13-word view
// state and the frame's own context menu, on the program's shared editor core
// and main editor window; end to end through the window's levels, menus and
// saved view state.
#include "LibraryTestCore.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "EditorSettings.h"
#include "addons/maineditor/effectmulti/ADvNetEffect.h"
#include "addons/maineditor/effectmulti/EffectSuperClass.h"
#include "addons/maineditor/effectmulti/MultiCommonEffect.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/tree/TreeADvNET.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "addons/maineditor/tree/TreeMultiCommon.h"
#include "addons/maineditor/tree/TreePart.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/utilities/tests/ContrastRatio.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tree_and_info_test {

using namespace library_test;
using library_test::eventsUntil;
using library_test::settle;

namespace {

// Notes which tree was shown or hidden, in order: "+part", "-multi", ...
class TreeVisibilityLog : public QObject {
public:
    // The trees are held by address and label, and the log hangs itself on each as an event
    // filter. Qt drops a filter when its object is destroyed, so a log may live for a single loop
    // step and leave nothing behind on the shared trees.
    TreeVisibilityLog(TreeAndInfo* frame)
    {
        names = {{frame->multiCommonTree(), "multi"}, {frame->partTree(), "part"}, {frame->audioInputTree(), "audio"}};
        for (const auto& [tree, name] : names)
            tree->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent whatever the parent's visibility: the frame may be off screen.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            for (const auto& [tree, name] : names)
                if (tree == watched)
                    steps.push_back((event->type() == QEvent::ShowToParent ? "+" : "-") + name);
        // False passes the event on to the tree, so watching doesn't change how it shows or hides.
        return false;
    }
    std::vector<std::pair<QObject*, std::string>> names;
    // Events are appended as they arrive, so comparing the whole vector checks the order as well
    // as the set. A test clears it to leave out a switch it made only as preparation.
    std::vector<std::string> steps;
};

// A preference store that writes what it holds into the settings it is given
// and remembers the names that store was opened with.
class SavingPrefs : public CScriptedPrefs {
public:
    // Each held value is written under its number, so preference 519 becomes
    // "/preferences/enum519", the same key that SettingsInFolder::stored reads back. The two must
    // keep the same key layout or the tests would look in the wrong place.
    int saveToSettings(QSettings& settings) override
    {
        std::unique_lock lock(mutex);
        ++saves;
        organisation = settings.organizationName();
        application = settings.applicationName();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(QStringLiteral("/preferences/enum%1").arg(it.key()), it.value());
        return 0;
    }
    // Counts the calls, so a test can tell a change that was stored from a call that found nothing
    // to change.
    int saves = 0;
    QString organisation;
    QString application;
};

// The core answers with another preference store (or none) while it lives.
class PrefsInPlace {
public:
    // The store is borrowed, so it must outlive this object. The tests declare it first, and C++
    // then destroys this object before it. The destructor puts back the editor's own store, not
    // whichever one was in place before, so nested uses also end on the editor's own.
    PrefsInPlace(Core& editor, IPrefsQuery* prefs) : m_editor(editor) { associate(prefs); }
    ~PrefsInPlace() { associate(&m_editor.prefs); }

private:
    // Both the channel port and the editor port get the same store, in slots 0 and 1, so the
    // core's answer doesn't depend on which of the two is asked.
    void associate(IPrefsQuery* prefs)
    {
        m_editor.core->MAPI_associate(&m_editor.channelPort, prefs, 0, nullptr);
        m_editor.core->MAPI_associate(&m_editor.editorPort, prefs, 1, nullptr);
    }
    Core& m_editor;
};

// The user's settings go to a folder of the test's own.
class SettingsInFolder {
public:
    // The folder member is built before this body runs, so its path exists by now. The path
    // applies to QSettings objects made afterwards, so this object has to come before anything
    // that saves.
    SettingsInFolder()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    }
    // Returns an invalid QVariant when the key was never written. That differs from a stored 0,
    // although toInt() gives 0 for both.
    QVariant stored(int preference) const
    {
        QSettings settings(QSettings::UserScope, QString::fromLatin1(NS_EditorSettings_tollan::kSettingsOrganisation),
                           QString::fromLatin1(NS_EditorSettings_tollan::kSettingsApplication));
        return settings.value(QStringLiteral("/preferences/enum%1").arg(preference));
    }
    QTemporaryDir folder;
};

// Puts a word together from its lowest byte up: 02 00 00 00 gives 2 and FF FF FF FF gives -1. The
// cast to UINT8 matters where char is signed, because a byte such as 0x80 would otherwise be
// sign-extended and set the bits of the bytes above it. The record must hold at least 4 * word + 4
// bytes.
SINT32 recordWord(const QByteArray& record, int word)
{
    UINT32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= UINT32(UINT8(record[4 * word + i])) << (8 * i);
    return SINT32(bits);
}

// The inverse of recordWord, changing four bytes in place: 0x01000000 is stored as 00 00 00 01.
// The shift is done on the unsigned value, so negative words split into bytes the same way.
void putRecordWord(QByteArray& record, int word, SINT32 value)
{
    for (int i = 0; i < 4; ++i)
        record[4 * word + i] = char(UINT32(value) >> (8 * i));
}

// Returns a separate snapshot on each call, so records taken before and after a step can be
// compared.
QByteArray frameRecord(const TreeAndInfo& frame)
{
    QByteArray record(TreeAndInfo::kViewStateBytes, '\0');
    frame.saveViewState(reinterpret_cast<UINT8*>(record.data()));
    return record;
}

// Where the window keeps the frame's words in its own record.
constexpr int kWindowTreeWords = 36;

// The frame belongs to the window that the tests share, so what a test changes there outlives it.
// Each test therefore starts from part 3 with the part tree shown, and whatever else it alters in
// the window it has to put back itself.
class TreeAndInfoTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        frame = Access::treeAndInfo(window());
        ASSERT_NE(frame, nullptr);
        Access::editScreen(window()) = true;
        Access::closeLibraryPopup(window());
        // Part 3's level, as the mixer selects it.
        window().selectPartTab(true);
        window().selectMultiPart(3, true);
        settle();
        // The tests count on this start: an expected "-part" in a log, for instance, holds only if
        // the part tree was the one showing.
        ASSERT_EQ(frame->shownTree(), 1);
    }
    void TearDown() override
    {
        // The runners set by the tests capture local variables by reference. The filter lives on
        // with the shared frame, so a runner left in place would write to variables that are gone.
        frame->treeFilter()->setMenuRunner({});
        window().selectPartTab(true);
        window().selectMultiPart(0, true);
        settle();
        LibraryTest::TearDown();
    }
    QWidget* shownPage() { return Access::currentPage(window()).data(); }
    // The tree shown on the screen, by the frame's number; -1 none, -2 more than one.
    int visibleTree() const
    {
        // The order of the array is the frame's numbering: 0 common, 1 part, 2 audio input.
        // isHidden() is asked rather than isVisible(), because it reports the tree's own state
        // even when the window isn't on screen.
        const std::array<QWidget*, 3> trees{frame->multiCommonTree(), frame->partTree(), frame->audioInputTree()};
        int shown = -1;
        // The first tree found sets the number and a further one turns it into -2, where it stays.
        // With trees 0 and 1 both showing, the value goes from -1 to 0 to -2.
        for (int i = 0; i < 3; ++i)
            if (!trees[std::size_t(i)]->isHidden())
                shown = shown == -1 ? i : -2;
        return shown;
    }
    // Clicks the common button of whichever of the two mixers is visible. The asserts return only
    // from this helper and not from the calling test, so callers check the shown tree afterwards.
    void showCommonRow()
    {
        QWidget* mixer = Access::mixerPartS(window())->isVisible()
                             ? static_cast<QWidget*>(Access::mixerPartS(window()))
                             : static_cast<QWidget*>(Access::mixerPartL(window()));
        auto* common = mixer->findChild<QAbstractButton*>(QStringLiteral("commonSelect"));
        ASSERT_NE(common, nullptr);
        common->click();
        settle();
    }

    TreeAndInfo* frame = nullptr;
};

} // namespace

// ---- form ------------------------------------------------------------------------------------

TEST_F(TreeAndInfoTest, TheFormPlacesButtonsPanelAndTrees)
{
    EXPECT_EQ(frame->objectName(), QStringLiteral("TreeAndInfo"));
    EXPECT_EQ(frame->size(), QSize(203, 540));
    EXPECT_FALSE(frame->backgroundPixmap().isNull());
    EXPECT_EQ(frame->backgroundPixmap().size(), QSize(203, 540));

    COnOffButton_tollan* slide = frame->slideScreenButton();
    EXPECT_EQ(slide, frame->findChild<COnOffButton_tollan*>(QStringLiteral("slideScreenButton")));
    // The button ends at y 29, just above the trees, which start at y 31.
    EXPECT_EQ(slide->geometry(), QRect(9, 4, 25, 25));
    EXPECT_EQ(slide->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(slide->isCheckable());
    EXPECT_EQ(slide->property("nSubImages").toInt(), 2);
    EXPECT_EQ(slide->nImageCategories(), 2);
    EXPECT_EQ(slide->onStateTrigger(), COnOffButton_tollan::buttonPush);
    EXPECT_EQ(slide->offStateTrigger(), COnOffButton_tollan::buttonPush);

    COnOffButton_tollan* view = frame->infoButton;
    EXPECT_EQ(view->objectName(), QStringLiteral("infoButton"));
    EXPECT_EQ(view->geometry(), QRect(7, 451, 11, 13));
    EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(view->property("nSubImages").toInt(), 2);
    EXPECT_EQ(view->onStateTrigger(), COnOffButton_tollan::buttonPush);
    EXPECT_EQ(view->offStateTrigger(), COnOffButton_tollan::buttonPush);

    CLabelDisplay_tollan* panel = frame->info();
    EXPECT_EQ(panel->objectName(), QStringLiteral("info"));
    // The panel spans x 21 to 193 and y 453 to 529, inside the 203 by 540 form.
    EXPECT_EQ(panel->geometry(), QRect(21, 453, 173, 77));
    EXPECT_EQ(panel->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(panel->foregroundColor(), QColor(96, 190, 240));

    // All three trees sit at the same position, so which one the user sees depends on the frame
    // showing one and hiding the others.
    for (QWidget* tree : {static_cast<QWidget*>(frame->multiCommonTree()), static_cast<QWidget*>(frame->partTree()),
                          static_cast<QWidget*>(frame->audioInputTree())}) {
        SCOPED_TRACE(tree->objectName().toStdString());
        EXPECT_EQ(tree->parentWidget(), frame);
        EXPECT_EQ(tree->pos(), QPoint(0, 31));
        EXPECT_EQ(tree->width(), frame->width());
    }
    EXPECT_EQ(frame->treeFilter()->parent(), frame);
    EXPECT_EQ(caption_state::report(*frame, "TreeAndInfo"), "");
}

TEST_F(TreeAndInfoTest, ANewFrameShowsNoTreeAndHasTheInfoButtonChecked)
{
    TreeAndInfo fresh(nullptr, nullptr);
    EXPECT_EQ(fresh.shownTree(), TreeAndInfo::kNoTree);
    EXPECT_TRUE(fresh.multiCommonTree()->isHidden());
    EXPECT_TRUE(fresh.partTree()->isHidden());
    EXPECT_TRUE(fresh.audioInputTree()->isHidden());
    EXPECT_TRUE(fresh.infoButton->isChecked());
    EXPECT_FALSE(fresh.info()->isHidden());
    // The form's own fonts, before the window substitutes them.
    EXPECT_EQ(fresh.font().family(), QStringLiteral("NEBLA QE font 8"));
    EXPECT_EQ(fresh.info()->font().family(), QStringLiteral("NEBLA QE font Rogan 8"));
    EXPECT_EQ(fresh.info()->font().pointSize(), 6);
    EXPECT_EQ(fresh.memAPI(), nullptr);
    // Without a window the filter is made but watches nothing.
    ASSERT_NE(fresh.treeFilter(), nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 500), QPoint(100, 500));
    EXPECT_FALSE(fresh.treeFilter()->isBusy());
    int runs = 0;
    // The same kind of event on the window's own frame runs the menu once, so a count of 0 here
    // shows that this filter isn't attached to its frame.
    fresh.treeFilter()->setMenuRunner([&](QMenu*, const QPoint&) { ++runs; });
    QApplication::sendEvent(&fresh, &event);
    EXPECT_EQ(runs, 0);
}

// ---- showing a tree ----------------------------------------------------------------------------

TEST_F(TreeAndInfoTest, SwitchingShowsTheWantedTreeFirstAndMakesTheTreeTheCopyTarget)
{
    // Each step starts from the tree the step before it left showing, so the rows can't be
    // reordered without changing the expected hide entries. The wanted tree appears before the old
    // one goes, so the frame is never without a tree in between.
    struct Step {
        const char* name;
        std::function<void(TreeAndInfo&)> show;
        int shown;
        std::vector<std::string> steps;
    };
    const Step steps[] = {
        {"part to common", [](TreeAndInfo& f) { f.setMultiCommon(); }, 0, {"+multi", "-part"}},
        {"common to audio input", [](TreeAndInfo& f) { f.setADvNET(1); }, 2, {"+audio", "-multi"}},
        {"audio input to part", [](TreeAndInfo& f) { f.setPart(3); }, 1, {"+part", "-audio"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        TreeVisibilityLog log(frame);
        // Set to something other than 2 first, so the 2 read below must come from the switch
        // itself.
        window().setCopyPasteTarget(5);
        step.show(*frame);
        EXPECT_EQ(log.steps, step.steps);
        EXPECT_EQ(frame->shownTree(), step.shown);
        EXPECT_EQ(visibleTree(), step.shown);
        EXPECT_EQ(window().copyPasteTarget(), 2);
    }
}

TEST_F(TreeAndInfoTest, SetPartOnTheShownPartTreeOnlyPassesThePartOn)
{
    TreeVisibilityLog log(frame);
    // The target stays at 5 and the log stays empty, which shows that a part change on the shown
    // tree skips the switching steps altogether.
    window().setCopyPasteTarget(5);
    frame->setPart(6);
    EXPECT_EQ(frame->partTree()->part(), 6);
    EXPECT_EQ(frame->part(), 6);
    EXPECT_TRUE(log.steps.empty());
    EXPECT_EQ(window().copyPasteTarget(), 5);
    EXPECT_EQ(frame->shownTree(), 1);
    // The audio-input tree likewise takes its part while shown.
    frame->setADvNET(1);
    // The first setADvNET call did switch trees, which logs steps and sets the copy target. Both
    // are reset so that only the repeated call is measured.
    log.steps.clear();
    window().setCopyPasteTarget(5);
    frame->setADvNET(1);
    EXPECT_TRUE(log.steps.empty());
    EXPECT_EQ(window().copyPasteTarget(), 5);
}

TEST_F(TreeAndInfoTest, TheOneArgumentWaveLibraryFormPassesNoElement)
{
    // Element 4 is set first, so the -1 read later can only come from the one-argument call. That
    // call goes through Qt's meta-object by name and argument type, and invokeMethod returns false
    // if no such form is registered.
    frame->waveLibraryOpen(true, 4);
    EXPECT_EQ(frame->waveLibraryElement(), 4);
    // As a string-connected slot would call it.
    ASSERT_TRUE(QMetaObject::invokeMethod(frame, "waveLibraryOpen", Q_ARG(bool, true)));
    EXPECT_EQ(frame->waveLibraryElement(), -1);
    ASSERT_TRUE(QMetaObject::invokeMethod(frame, "waveLibraryOpen", Q_ARG(bool, false)));
    EXPECT_EQ(frame->waveLibraryElement(), -1);
}

TEST_F(TreeAndInfoTest, CopyAndPasteAreRefusedUnlessThePartTreeIsShown)
{
    frame->setMultiCommon();
    EXPECT_FALSE(frame->canCopyPage());
    EXPECT_FALSE(frame->canPastePage());
    frame->setADvNET(1);
    EXPECT_FALSE(frame->canCopyPage());
    EXPECT_FALSE(frame->canPastePage());
}

// ---- information panel and preference 519 -----------------------------------------------------

TEST_F(TreeAndInfoTest, ThePreferenceSetsTheButtonAndTheButtonWritesAndSavesThePreference)
{
    SettingsInFolder settings;
    ASSERT_TRUE(settings.folder.isValid());
    SavingPrefs prefs;
    // A new form starts with the button checked, so a stored 0 makes it visible that setMemAPI
    // read the preference.
    prefs.values[TreeAndInfo::kInfoVisiblePreference] = 0;
    // Must be in place before setMemAPI, which reads the store during the call.
    PrefsInPlace inPlace(editor(), &prefs);

    TreeAndInfo fresh(nullptr, nullptr);
    fresh.setMemAPI(&core());
    EXPECT_FALSE(fresh.infoButton->isChecked());
    EXPECT_TRUE(fresh.info()->isHidden());
    EXPECT_EQ(prefs.saves, 0) << "reading the preference stores nothing";

    struct Step {
        const char* name;
        std::function<void()> act;
        bool panelShown;
        int preference;
        int saves;
    };
    // The saves column is a running total. Asking for the state already stored leaves it
    // unchanged, so four steps end with two saves.
    const Step steps[] = {
        {"the button on", [&] { fresh.infoButton->click(); }, true, 1, 1},
        {"on again: no change", [&] { fresh.infoVisible(true); }, true, 1, 1},
        {"the button off", [&] { fresh.infoButton->click(); }, false, 0, 2},
        {"off again: no change", [&] { fresh.infoVisible(false); }, false, 0, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(fresh.info()->isHidden(), !step.panelShown);
        EXPECT_EQ(prefs.values.value(TreeAndInfo::kInfoVisiblePreference).toInt(), step.preference);
        EXPECT_EQ(prefs.saves, step.saves);
        // The settings are read back as well as the store in memory, so a change that was noted
        // but not saved would fail here.
        EXPECT_EQ(settings.stored(TreeAndInfo::kInfoVisiblePreference).toInt(), step.preference);
    }
    EXPECT_EQ(prefs.organisation, QLatin1String(NS_EditorSettings_tollan::kSettingsOrganisation));
    EXPECT_EQ(prefs.application, QLatin1String("NeblaTollanEditor"));

    // A stored non-zero value other than 1 reads as shown.
    prefs.values[TreeAndInfo::kInfoVisiblePreference] = 7;
    TreeAndInfo again(nullptr, nullptr);
    // Unchecked by hand first, because a new form is already checked and the 7 would otherwise
    // prove nothing. Reading it turns the button on without adding a save.
    again.infoButton->setChecked(false);
    again.setMemAPI(&core());
    EXPECT_TRUE(again.infoButton->isChecked());
    EXPECT_EQ(prefs.saves, 2);
}

TEST_F(TreeAndInfoTest, WithoutAPreferenceStoreNothingIsReadOrWritten)
{
    SettingsInFolder settings;
    ASSERT_TRUE(settings.folder.isValid());
    PrefsInPlace inPlace(editor(), nullptr);
    ASSERT_EQ(core().MAPI_prefs(), nullptr);
    TreeAndInfo fresh(nullptr, nullptr);
    fresh.setMemAPI(&core());
    EXPECT_TRUE(fresh.infoButton->isChecked()) << "the form's state stays";
    fresh.infoButton->click();
    EXPECT_TRUE(fresh.info()->isHidden());
    fresh.infoButton->click();
    EXPECT_FALSE(fresh.info()->isHidden());
    // Validity is tested rather than the number, since a missing key and a stored 0 both convert
    // to 0.
    EXPECT_FALSE(settings.stored(TreeAndInfo::kInfoVisiblePreference).isValid());
}

// ---- view state ----------------------------------------------------------------------------------

TEST_F(TreeAndInfoTest, TheRecordIsTheShownTreeThenEachTreesWordsLittleEndian)
{
    frame->setADvNET(1);
    settle();
    const QByteArray record = frameRecord(*frame);
    ASSERT_EQ(record.size(), 52);
    // The raw bytes are compared once without recordWord, which fixes the byte order independently
    // of that helper.
    EXPECT_EQ(QByteArray(record.constData(), 4).toHex(), QByteArray("02000000"));
    SINT32 multi[TreeMultiCommon::kViewStateWords];
    SINT32 part[TreePart::kViewStateWords];
    SINT32 audio[TreeADvNET::kViewStateWords];
    frame->multiCommonTree()->saveViewState(multi);
    frame->partTree()->saveViewState(part);
    frame->audioInputTree()->saveViewState(audio);
    // The shown tree's number comes first, then the common, part and audio-input words. Together
    // they must make 13 words of 4 bytes, the 52 bytes checked above.
    std::vector<SINT32> expected{2};
    expected.insert(expected.end(), std::begin(multi), std::end(multi));
    expected.insert(expected.end(), std::begin(part), std::end(part));
    expected.insert(expected.end(), std::begin(audio), std::end(audio));
    ASSERT_EQ(expected.size(), 13u);
    for (int word = 0; word < 13; ++word)
        EXPECT_EQ(recordWord(record, word), expected[std::size_t(word)]) << "word " << word;
}

TEST_F(TreeAndInfoTest, ShownTreeThreeRestoresEachTreesWordsAndLeavesTheTreesAsTheyWere)
{
    // Distinct selections on each tree, then a record of them with no tree named.
    frame->partTree()->selectPartCommonControlSet->click();
    const QByteArray wanted = [&] {
        QByteArray record = frameRecord(*frame);
        putRecordWord(record, 0, TreeAndInfo::kNoTree);
        return record;
    }();
    frame->partTree()->selectPartCommonGeneral->click();
    // Proves that the second click changed the trees' words, so the restore has something to bring
    // back. mid(4) skips the first word, which differs anyway because it was overwritten.
    ASSERT_NE(frameRecord(*frame).mid(4), wanted.mid(4));
    TreeVisibilityLog log(frame);
    frame->restoreViewState(reinterpret_cast<const UINT8*>(wanted.constData()));
    settle();
    // After such a record the frame's number and the screen disagree: shownTree() reports no tree
    // while the part tree is still visible and still counts itself as shown.
    EXPECT_EQ(frame->shownTree(), TreeAndInfo::kNoTree);
    EXPECT_TRUE(log.steps.empty());
    EXPECT_EQ(visibleTree(), 1);
    EXPECT_TRUE(frame->partTree()->isShown());
    EXPECT_FALSE(frame->multiCommonTree()->isShown());
    EXPECT_FALSE(frame->audioInputTree()->isShown());
    EXPECT_EQ(frameRecord(*frame).toHex(), wanted.toHex());
}

TEST_F(TreeAndInfoTest, AShownTreeNoCodeKnowsLeavesTheFrameAsItWas)
{
    // The values are one past the no-tree code, a negative, the number 1 with its bytes reversed,
    // and the lowest 32-bit integer. The third would pass as the part tree if the word were read
    // in the wrong byte order.
    for (const SINT32 bad : {4, -1, 0x01000000, SINT32(0x80000000)}) {
        SCOPED_TRACE(bad);
        QByteArray record = frameRecord(*frame);
        putRecordWord(record, 0, bad);
        TreeVisibilityLog log(frame);
        frame->restoreViewState(reinterpret_cast<const UINT8*>(record.constData()));
        EXPECT_EQ(frame->shownTree(), 1);
        EXPECT_TRUE(log.steps.empty());
        EXPECT_EQ(visibleTree(), 1);
        // The refused value isn't kept either: the next saved record again names tree 1.
        EXPECT_EQ(recordWord(frameRecord(*frame), 0), 1);
    }
}

TEST_F(TreeAndInfoTest, RestoringANamedTreeShowsItFirst)
{
    QByteArray record = frameRecord(*frame);
    // Only the first word changes, from 1 to 0. The rest are the frame's current words, so the
    // logged steps come from the named tree alone.
    putRecordWord(record, 0, 0);
    TreeVisibilityLog log(frame);
    frame->restoreViewState(reinterpret_cast<const UINT8*>(record.constData()));
    EXPECT_EQ(log.steps, (std::vector<std::string>{"+multi", "-part"}));
    EXPECT_EQ(frame->shownTree(), 0);
    EXPECT_EQ(visibleTree(), 0);
    EXPECT_TRUE(frame->multiCommonTree()->isShown());
    EXPECT_FALSE(frame->partTree()->isShown());
}

// ---- the frame's context menu --------------------------------------------------------------------

TEST_F(TreeAndInfoTest, ARightClickOutsideTheTreesOpensTheTreeRowsOfTheEditorsMenu)
{
    QStringList rows;
    int runs = 0;
    frame->treeFilter()->setMenuRunner([&](QMenu* menu, const QPoint&) {
        ++runs;
        // The labels are copied here so that the checks don't need the menu after the runner
        // returns. Text after a tab is cut off, so "&Undo" followed by a tab and a shortcut is
        // kept as "&Undo".
        rows.clear();
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                rows << action->text().section(QLatin1Char('\t'), 0, 0);
    });
    // Below the trees, on the frame and on the panel, whose click falls through to the frame.
    for (QWidget* target : {static_cast<QWidget*>(frame), static_cast<QWidget*>(frame->info())}) {
        SCOPED_TRACE(target->objectName().toStdString());
        runs = 0;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), target->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(target, &event);
        EXPECT_EQ(runs, 1);
        // The part level in multi mode: the part's voice rows, not the mixing's, and no copy.
        EXPECT_TRUE(rows.contains(QStringLiteral("I&nitialize Current Part Voice..."))) << rows.join('|').toStdString();
        EXPECT_FALSE(rows.contains(QStringLiteral("&Initialize Current Mixing...")));
        EXPECT_FALSE(rows.contains(QStringLiteral("&Copy")));
        EXPECT_TRUE(rows.contains(QStringLiteral("&Undo")));
    }
}

// ---- end to end ----------------------------------------------------------------------------------

TEST_F(TreeAndInfoTest, TheMixersRowsShowTheMatchingTreeAndPage)
{
    struct Step {
        const char* name;
        std::function<void()> act;
        int shown;
        // A function rather than a pointer, because the tree's current page has to be asked for
        // after the step has run.
        std::function<CEditor*()> page;
    };
    const Step steps[] = {
        {"the common row", [&] { showCommonRow(); }, 0, [&] { return frame->multiCommonTree()->currentPage(); }},
        {"part 3", [&] { window().selectMultiPart(3, true); settle(); }, 1,
         [&] { return frame->partTree()->currentPage(); }},
        {"the audio-input tab", [&] { window().selectADvNETTab(true); settle(); }, 2,
         [&] { return frame->audioInputTree()->currentPage(); }},
        {"back to the part tab", [&] { window().selectPartTab(true); settle(); }, 1,
         [&] { return frame->partTree()->currentPage(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(frame->shownTree(), step.shown);
        EXPECT_EQ(visibleTree(), step.shown);
        CEditor* page = step.page();
        // Without this, a tree with no page and a window with no page would compare as equal.
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(shownPage(), page);
    }
    // The last step names no part, so the 3 shows that the part number survived the visits to the
    // common and audio-input levels.
    EXPECT_EQ(frame->partTree()->part(), 3);
}

TEST_F(TreeAndInfoTest, AMenuOverTheTreeThenEditCopyAndPasteGoToThePartTree)
{
    TreePart* tree = frame->partTree();
    tree->selectPartCommonGeneral->click();
    settle();
    window().setCopyPasteTarget(5);
    int runs = 0;
    tree->radioFilter()->setMenuRunner([&](QMenu*, const QPoint&) { ++runs; });
    QWidget* entry = tree->selectPartCommonArpeggiator;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), entry->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(entry, &event);
    // This runner captures a local too, and TearDown clears only the frame filter's runner, so the
    // tree's has to be cleared here.
    tree->radioFilter()->setMenuRunner({});
    settle();
    EXPECT_EQ(runs, 1);
    // The tree is the copy target: the menu's Copy and Paste ask the frame,
    // which answers for the part tree it shows.
    EXPECT_EQ(window().copyPasteTarget(), 2);
    // Only agreement is checked: the window must give the frame's answer, whether or not the page
    // can be copied or pasted just now.
    EXPECT_EQ(window().canCopy(), frame->canCopyPage());
    EXPECT_EQ(window().canPaste(), frame->canPastePage());
    // Shown elsewhere, the same target is refused.
    frame->setMultiCommon();
    EXPECT_EQ(window().copyPasteTarget(), 2);
    EXPECT_FALSE(window().canCopy());
    EXPECT_FALSE(window().canPaste());
}

TEST_F(TreeAndInfoTest, ThePanelDescribesTheControlUnderThePointer)
{
    if (const int held = Access::infoTimerId(window())) {
        // Stopping the window's pending information timer keeps earlier activity out of the check.
        // The id is zeroed as well, because Qt may give a killed timer's id to another timer.
        window().killTimer(held);
        Access::infoTimerId(window()) = 0;
    }
    COnOffButton_tollan* slide = frame->slideScreenButton();
    const QString text = Access::paramInfoText(window(), slide);
    // The panel is emptied next, so an empty expected text would match at once and the wait would
    // prove nothing.
    ASSERT_FALSE(text.isEmpty());
    frame->info()->setText(QString());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), slide->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(slide, &enter);
    EXPECT_TRUE(eventsUntil([&] { return frame->info()->text() == text; })) << frame->info()->text().toStdString();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(slide, &leave);
    settle();
    EXPECT_NE(frame->info()->text(), text);
}

// The panel's lines read on its dark ground: 4.5:1 and letters 7 pixels high.
TEST_F(TreeAndInfoTest, ThePanelsLinesRead)
{
    if (const int held = Access::infoTimerId(window())) {
        window().killTimer(held);
        Access::infoTimerId(window()) = 0;
    }
    CLabelDisplay_tollan* info = frame->info();
    // The window is shared, so the panel's text and hidden state are noted here and put back at
    // the end. The panel has to be shown meanwhile because grab() leaves out hidden children.
    const bool wasHidden = info->isHidden();
    frame->show();
    info->show();
    const QString wasText = info->text();
    for (const char* line : {"Multi - Part16 - Common - Effect A", "EQ Mid Gain", "+0.00dB"}) {
        SCOPED_TRACE(line);
        info->setText(QString::fromLatin1(line));
        const QImage drawn = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The picture is of the whole frame, so the panel's area is mapped into the frame's
        // coordinates. With the panel at x 21 and 173 wide, box.right() is 193 and the ink must
        // end at 191 or before.
        const QRect box(info->mapTo(frame, QPoint(0, 0)), info->size());
        const tollan_test::DrawnText read = tollan_test::textIn(drawn, box);
        EXPECT_GE(read.contrast, 4.5);
        EXPECT_GE(read.ink.height(), 7);
        // The whole line fits the panel: nothing runs past its right edge.
        EXPECT_LT(read.ink.right(), box.right() - 1);
    }
    info->setText(wasText);
    info->setHidden(wasHidden);
}

TEST_F(TreeAndInfoTest, TheInfoButtonHidesThePanelAcrossARestartOfTheWindow)
{
    SettingsInFolder settings;
    ASSERT_TRUE(settings.folder.isValid());
    SavingPrefs prefs;
    prefs.values[TreeAndInfo::kInfoVisiblePreference] = 1;
    const bool wasChecked = frame->infoButton->isChecked();
    {
        // The shared window's panel shown, as the store says, then hidden by its button.
        PrefsInPlace inPlace(editor(), &prefs);
        // The store already holds 1, so showing the panel is no change to it and nothing is saved.
        // The click that follows is then the first and only save.
        frame->infoButton->setChecked(true);
        ASSERT_FALSE(frame->info()->isHidden());
        ASSERT_EQ(prefs.saves, 0);
        frame->infoButton->click();
        EXPECT_TRUE(frame->info()->isHidden());
        EXPECT_EQ(prefs.saves, 1);
        EXPECT_EQ(settings.stored(TreeAndInfo::kInfoVisiblePreference).toInt(), 0);
    }
    // The next start reads the store the host saved.
    SavingPrefs restarted;
    // Taken from the settings on disk and not from the first store, so the value has really passed
    // through the save.
    restarted.values[TreeAndInfo::kInfoVisiblePreference] = settings.stored(TreeAndInfo::kInfoVisiblePreference);
    PrefsInPlace inPlace(editor(), &restarted);
    {
        Window fresh(false, nullptr, nullptr, nullptr, "ignored", Qt::WindowFlags(0x00100000));
        TreeAndInfo* freshFrame = Access::treeAndInfo(fresh);
        EXPECT_TRUE(freshFrame->infoButton->isChecked()) << "the form's state before the memory";
        freshFrame->setMemAPI(&core());
        EXPECT_FALSE(freshFrame->infoButton->isChecked());
        EXPECT_TRUE(freshFrame->info()->isHidden());
        EXPECT_EQ(restarted.saves, 0);
    }
    // The shared window's button back as it was, without a store to write.
    PrefsInPlace none(editor(), nullptr);
    // Checking the button again would normally write the preference. With no store in place it
    // only updates the panel.
    frame->infoButton->setChecked(wasChecked);
}

TEST_F(TreeAndInfoTest, TheWindowsRecordRestoresLevelEntriesEffectsAndTheShownTree)
{
    TreePart* part = frame->partTree();
    TreeADvNET* audio = frame->audioInputTree();
    // The audio-input effect, then part 3's element 5 filter page.
    window().selectADvNETTab(true);
    settle();
    ASSERT_NE(audio->effectPage(), nullptr);
    // The audio-input tree isn't the one showing when the record is saved, so this selection tests
    // that hidden trees are stored and restored too.
    audio->effectPage()->effectSelect(EffectSuperClass::InsertionB);
    window().selectPartTab(true);
    settle();
    part->selectElement5->click();
    part->selectElementFilterTypeFEG->click();
    settle();
    ASSERT_EQ(part->level(), 1);
    CEditor* filterPage = part->currentPage();
    QVariant data;
    ASSERT_EQ(window().savePrivateData(data), S_OK);
    const QByteArray record = data.toByteArray();
    // Despite its name, the constant is used as a byte offset: the frame's 52 bytes are bytes 36
    // to 87 of the window's record.
    const QByteArray treeWords = record.mid(kWindowTreeWords, TreeAndInfo::kViewStateBytes);
    EXPECT_EQ(recordWord(treeWords, 0), 1);

    // Elsewhere: another entry and effect, then the common level.
    part->selectPartCommonControlSet->click();
    window().selectADvNETTab(true);
    settle();
    audio->effectPage()->effectSelect(EffectSuperClass::Reverb);
    window().selectPartTab(true);
    showCommonRow();
    ASSERT_EQ(frame->shownTree(), 0);

    ASSERT_EQ(window().loadPrivateData(QVariant(record)), S_OK);
    settle();
    EXPECT_EQ(frame->shownTree(), 1);
    EXPECT_EQ(visibleTree(), 1);
    EXPECT_EQ(part->level(), 1);
    EXPECT_EQ(shownPage(), filterPage);
    EXPECT_EQ(audio->effectSelection(), int(EffectSuperClass::InsertionB));
    QVariant saved;
    ASSERT_EQ(window().savePrivateData(saved), S_OK);
    // Saving again and comparing the bytes also covers the words that have no check of their own
    // above.
    EXPECT_EQ(saved.toByteArray().mid(kWindowTreeWords, TreeAndInfo::kViewStateBytes).toHex(), treeWords.toHex());
}

} // namespace tree_and_info_test
