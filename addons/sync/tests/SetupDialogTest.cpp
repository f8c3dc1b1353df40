// The Setup dialog on the real editor core: its form, loading and storing its
// preferences, OK, Escape and Return while the velocity is edited, and saving
// the preferences into the settings store.
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "SyncCoreFixture.h"
#include "SyncTestSupport.h"

#include "EditorSettings.h"
#include "addons/sync/Setup.h"
#include "addons/sync/SetupUpper.h"
#include "addons/sync/SyncInitIEditorExtensions.h"
#include "host/shell/EditorIPrefsQuery.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

namespace {

using SetupPage = SyncInitIEditorExtensions<Setup>;

// Finds an action of the page by its complete shortcut, or gives null. The tests trigger the
// result unchecked, so the key they name must exist.
QAction* setupShortcut(QWidget* page, const char* key) {
    for (QAction* action : page->actions())
        if (action->shortcut() == QKeySequence(QString::fromLatin1(key))) return action;
    return nullptr;
}

// Preferences are put into the core before open(), since the page loads them while attaching, and
// are read back from the core after OK. The core outlives the page in every test.
class SetupDialogTest : public sync_test::SharedCoreTest {
protected:
    // Deletes a page that is still there before the core goes; one that closed and deleted itself
    // has already left the pointer null.
    void TearDown() override {
        delete page.data();
        SharedCoreTest::TearDown();
    }
    SetupPage* open() {
        page = new SetupPage(nullptr, nullptr);
        page->attachMemAPI(&core());
        return page;
    }
    void openVelocityEdit() {
        // Sent straight to the field and handled before sendEvent() returns, so the editing state
        // can be checked at once.
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page->txtVelocity, &click);
        // A failed assertion leaves only this helper, not the calling test, which carries on with
        // its next line.
        ASSERT_TRUE(page->txtVelocity->isEditing());
    }
    // Closing merely schedules the deletion, so the deferred deletes run first. The null check
    // must precede isVisible(), as the page may be gone by then. A page that was never shown also
    // counts as closed, so a test that has to tell the two apart calls show() first.
    bool isClosed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull() || !page->isVisible();
    }

    QPointer<SetupPage> page;
};

TEST_F(SetupDialogTest, FormNamesAreUniqueAndPlacedAsDescribed) {
    SetupPage* dialog = open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("setup"));
    EXPECT_EQ(caption_state::report(*dialog, "setup"), "");
    EXPECT_EQ(caption_state::reportUnreadable(*dialog, "setup"), "");
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // Stops the test here if the panel is missing, because the next line dereferences it.
    ASSERT_NE(dialog->upperPanel(), nullptr);
    EXPECT_EQ(dialog->upperPanel()->geometry(), QRect(225, 81, 564, 300));
    EXPECT_EQ(dialog->btnClose->geometry(), QRect(77, 60, 21, 21));
    // The glow lies two pixels round OK.
    EXPECT_EQ(dialog->frameEnter->geometry(), dialog->btnOK->geometry().adjusted(-2, -2, 2, 2));
    struct Row {
        CVPopup_tollan* popup;
        const char* labels;
    };
    // The order of the labels matters: the popups' values are positions in these lists, so in the
    // last one 0 is Voice and 1 is Multi.
    const Row rows[] = {
        {dialog->lstKnobMouseControl, "Circular;Relative Circular;Linear"},
        {dialog->lstSliderMouseControl, "Jump;Touch;Ramp;Relative"},
        {dialog->lstIncDecAction, "Inc / Inc;Inc / Dec;Dec / Inc;Dec / Dec"},
        {dialog->lstStartupMode, "Voice;Multi"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qPrintable(row.popup->objectName()));
        EXPECT_EQ(row.popup->labels(), QLatin1String(row.labels));
    }
    EXPECT_EQ(dialog->txtVelocity->minimum(), 1);
    EXPECT_EQ(dialog->txtVelocity->maximum(), 127);
    QSet<QString> names;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))) continue;
        EXPECT_FALSE(names.contains(child->objectName())) << qPrintable(child->objectName());
        names.insert(child->objectName());
    }
}

TEST_F(SetupDialogTest, StartupModeLoadsAndStores) {
    struct Row {
        int stored;
        int shown; // 0 Voice, 1 Multi
    };
    // Values other than 0 show as Multi and are written back as 5: both 1 and -3 become 5 after
    // OK, while 0 stays 0. The row thus covers a value that is rewritten and one that is negative.
    const Row rows[] = {{5, 1}, {1, 1}, {0, 0}, {-3, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        core().prefs.setValue(Setup::kPrefStartupMode, row.stored);
        SetupPage* dialog = open();
        EXPECT_EQ(dialog->lstStartupMode->value(), row.shown);
        EXPECT_EQ(SetupUpper::popupLabel(dialog->lstStartupMode), row.shown ? QStringLiteral("Multi") : QStringLiteral("Voice"));
        dialog->accept();
        EXPECT_EQ(core().prefs.value(Setup::kPrefStartupMode).toInt(), row.shown ? 5 : 0);
        // Carries out the deletion that accept() scheduled. The delete after it covers a page that
        // is still there, and does nothing when the pointer is already null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete page.data();
    }
}

TEST_F(SetupDialogTest, ControlsLoadAndStoreTheirPreferences) {
    core().prefs.setValue(Setup::kPrefKnobGuide, 0);
    core().prefs.setValue(Setup::kPrefKnobMouse, 2);
    core().prefs.setValue(Setup::kPrefSliderMouse, 3);
    core().prefs.setValue(Setup::kPrefIncDec, 1);
    core().prefs.setValue(Setup::kPrefVelocityFixed, 1);
    core().prefs.setValue(Setup::kPrefVelocity, 64);
    SetupPage* dialog = open();
    EXPECT_FALSE(dialog->btnKnobGuid->isChecked());
    EXPECT_EQ(dialog->lstKnobMouseControl->value(), 2);
    EXPECT_EQ(dialog->lstSliderMouseControl->value(), 3);
    EXPECT_EQ(dialog->lstIncDecAction->value(), 1);
    EXPECT_TRUE(dialog->btnVelocityFix->isChecked());
    EXPECT_EQ(dialog->txtVelocity->value(), 64);

    // Changes a part of the controls to values unlike the loaded ones, so that a store which wrote
    // the old values back would be noticed.
    dialog->btnKnobGuid->setChecked(true);
    dialog->lstSliderMouseControl->setValue(1);
    // Fixed is left by clicking its counterpart, Free; the stored flag must then read false.
    dialog->btnVelocityFree->click();
    dialog->txtVelocity->setValue(100);
    dialog->btnOK->click();
    EXPECT_TRUE(core().prefs.value(Setup::kPrefKnobGuide).toBool());
    EXPECT_EQ(core().prefs.value(Setup::kPrefSliderMouse).toInt(), 1);
    EXPECT_FALSE(core().prefs.value(Setup::kPrefVelocityFixed).toBool());
    EXPECT_EQ(core().prefs.value(Setup::kPrefVelocity).toInt(), 100);
    EXPECT_TRUE(isClosed());
}

TEST_F(SetupDialogTest, EscapeWhileTheVelocityIsEditedOnlyEndsTheEdit) {
    SetupPage* dialog = open();
    // Without being shown the page would look closed from the start, and the check after the first
    // Escape would fail.
    dialog->show();
    openVelocityEdit();
    // With the field open, the key ends the edit and goes no further; only the second press
    // reaches the dialog.
    setupShortcut(dialog, "Escape")->trigger();
    EXPECT_FALSE(dialog->txtVelocity->isEditing());
    EXPECT_FALSE(isClosed());
    // Cleared between the two presses, so the final check covers exactly what closing by Escape
    // does.
    core().clearCalls();
    setupShortcut(dialog, "Escape")->trigger();
    EXPECT_TRUE(isClosed());
    EXPECT_TRUE(core().calls().empty()); // nothing stored, no ports set
}

TEST_F(SetupDialogTest, ReturnWhileTheVelocityIsEditedOnlyEndsTheEdit) {
    SetupPage* dialog = open();
    dialog->show();
    openVelocityEdit();
    // Cleared before the first Return, so the empty list below proves that ending the edit applies
    // nothing.
    core().clearCalls();
    setupShortcut(dialog, "Return")->trigger();
    EXPECT_FALSE(dialog->txtVelocity->isEditing());
    EXPECT_FALSE(isClosed());
    EXPECT_TRUE(core().calls().empty());
    setupShortcut(dialog, "Return")->trigger();
    EXPECT_TRUE(isClosed());
    // A named copy, so that begin and end belong to the same vector; the search allows for other
    // calls recorded besides this one.
    const std::vector<std::string> calls = core().calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setPorts"), calls.end());
}

TEST_F(SetupDialogTest, WithoutAPreferenceStoreOkOnlyAppliesThePanelAndCloses) {
    // Set before open(), so the page finds no store either when loading or when OK is pressed.
    core().withPrefs = false;
    SetupPage* dialog = open();
    dialog->show();
    core().clearCalls();
    dialog->btnOK->click();
    // Compares the whole list: the ports are set once and nothing else reaches the core.
    EXPECT_EQ(core().calls(), (std::vector<std::string>{"setPorts"}));
    EXPECT_TRUE(isClosed());
}

TEST_F(SetupDialogTest, OkWithoutAPanelClosesWithoutTouchingIt) {
    // The panel only comes into being on attaching, so this page has none and accept() must manage
    // without it while still closing.
    page = new SetupPage(nullptr, nullptr); // never attached: no panel
    ASSERT_EQ(page->upperPanel(), nullptr);
    page->show();
    page->accept();
    EXPECT_TRUE(isClosed());
}

TEST_F(SetupDialogTest, OkSavesEveryPreferenceIntoTheSettingsStore) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Has to come before the store is created, as Qt applies a changed path only to settings
    // objects made afterwards.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    EditorIPrefsQuery store(nullptr);
    core().otherPrefs = &store;
    SetupPage* dialog = open();
    dialog->lstStartupMode->setValue(0);
    dialog->txtVelocity->setValue(77);
    dialog->btnOK->click();
    // Opens the same organisation and application name that the store writes to, as a separate
    // object, so the values are read from the settings and not from the page.
    QSettings saved(QSettings::UserScope, QString::fromLatin1(NS_EditorSettings_tollan::kSettingsOrganisation),
                    QStringLiteral("NeblaTollanEditor"));
    // The keys end in the preference's number: 567 is the startup mode, 0 for Voice, and 531 the
    // velocity.
    EXPECT_EQ(saved.value(QStringLiteral("/preferences/enum567")).toInt(), 0);
    EXPECT_EQ(saved.value(QStringLiteral("/preferences/enum531")).toInt(), 77);
    // Confirms that the redirection took effect and the values went into the temporary folder, not
    // into the user's own settings.
    EXPECT_TRUE(saved.fileName().startsWith(folder.path()));
    // The store is a local object, so the core must let go of its address before the test ends and
    // destroys it.
    core().otherPrefs = nullptr;
}

// The Setup dialog's title lies where no child covers it and shows as drawn.
TEST_F(SetupDialogTest, TheTitleIsDrawnWhereNoChildCoversIt) {
    SetupPage* dialog = open();
    const QImage picture(QStringLiteral(":/img/nbqe_bak_setup.png"));
    // The rectangle is found in the picture but used on the dialog, which works because the
    // background is drawn unscaled from the top left corner.
    const QRect ink = sync_test::titleInk(picture);
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(sync_test::childrenOver(dialog, ink).isEmpty())
        << qPrintable(sync_test::childrenOver(dialog, ink).join(QLatin1Char(' ')));
    // Renders just the title's rectangle. Both images are brought to the same format since the
    // comparison is exact, pixel by pixel, and a difference in format alone could make it fail.
    const QImage shown = dialog->grab(ink).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, picture.copy(ink).convertToFormat(QImage::Format_RGB32));
}

} // namespace
