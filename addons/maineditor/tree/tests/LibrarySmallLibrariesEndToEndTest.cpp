// The multi and wave libraries opened by the real main editor on the editor
// core, as a user opens them: the multi from the multi-name field of the small
// multi mixer, the wave of element 0 through the window's request; the choice
// reaches the model and the mixer, and Undo brings the old wave back.
#include "addons/maineditor/tree/tests/LibraryTestCore.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/tree/LibraryMulti.h"
#include "addons/maineditor/tree/LibraryWave.h"

#include <QMouseEvent>

// Named, as the test files are compiled together.
namespace small_libraries_end_to_end_test {

using namespace library_test;
// Declared here, so that the names of other test files compiled with this one do not clash.
using library_test::eventsUntil;
using library_test::settle;

using LibraryEndToEnd = LibraryAreaTest;

TEST_F(LibraryEndToEnd, OkInTheMultiLibraryLoadsTheMultiAndTheMixerShowsItsName)
{
    MixerPartS* mixer = Access::mixerPartS(window());
    ASSERT_NE(mixer, nullptr);
    // A press on the multi-name field, as a user's click starts.
    QWidget* field = mixer->labelMultiLibrary;
    ASSERT_NE(field, nullptr);
    const QPointF at(field->width() / 2.0, field->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, field->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(field, &press);
    settle();
    auto* popup = qobject_cast<LibraryMulti*>(Access::libraryMultiPopup(window()));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(Access::libraryCurrentPopup(window()).data(), popup);
    finishSlide();
    ASSERT_TRUE(popup->isVisible());

    // An entry of "Preset 2" other than the multi shown now (an earlier test may
    // have loaded one), clicked as a user clicks it.
    CLibraryList_tollan* list = popup->libraryList();
    const QString before = mixer->labelMultiName->text();
    int entry = -1;
    for (int i = 0; i < list->entryCount() && entry < 0; ++i)
        if (list->folderName(list->entryFolder(i)) == QStringLiteral("Preset 2") && list->entryName(i) != before)
            entry = i;
    ASSERT_GE(entry, 0);
    const QString name = list->entryName(entry);
    list->setCurrentEntry(entry);
    list->commitCurrent();
    pushMarkerStep();
    EXPECT_EQ(core().undoStackSize(), 1) << "a click loads nothing";

    popup->closeOK->click();
    ASSERT_TRUE(eventsUntil([&] { return popup->isClosed(); }));
    EXPECT_TRUE(popup->closedAccepted());
    EXPECT_TRUE(eventsUntil([&] { return mixer->labelMultiName->text() == name; }))
        << mixer->labelMultiName->text().toStdString();
    EXPECT_EQ(core().undoStackSize(), 0);
    finishSlide();
    EXPECT_TRUE(popup->isHidden());
    EXPECT_TRUE(Access::libraryCurrentPopup(window()).isNull());
}

TEST_F(LibraryEndToEnd, AWaveChosenForElementZeroChangesTheModelAndUndoBringsTheOldOneBack)
{
    window().waveLibrary(0);
    settle();
    auto* popup = qobject_cast<LibraryWave*>(Access::libraryWavePopup(window()));
    ASSERT_NE(popup, nullptr);
    finishSlide();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->element(), 0);

    const LibraryWave::WaveEntry old{uint32_t(editor().read(63, 2, 0)), uint32_t(editor().read(136, 1, 0))};
    CLibraryList_tollan* list = popup->libraryList();
    ASSERT_NE(list, nullptr);
    // Another wave than the element's: the entry after the current one.
    const QList<LibraryWave::WaveEntry>& waves =
        list == popup->categoryListView() ? popup->categoryEntryWaves() : popup->bankEntryWaves();
    int chosen = -1;
    for (int i = 0; i < int(waves.size()) && chosen < 0; ++i)
        if (!(waves.at(i) == old))
            chosen = i;
    ASSERT_GE(chosen, 0);
    list->setCurrentEntry(chosen);
    list->commitCurrent();
    EXPECT_EQ(editor().read(63, 2, 0), int(waves.at(chosen).bank));
    EXPECT_EQ(editor().read(136, 1, 0), int(waves.at(chosen).number));

    popup->closeOK->click();
    ASSERT_TRUE(eventsUntil([&] { return popup->isClosed(); }));
    finishSlide();
    ASSERT_EQ(core().undoStackSize(), 1);
    window().doUndo();
    settle();
    EXPECT_EQ(editor().read(63, 2, 0), int(old.bank));
    EXPECT_EQ(editor().read(136, 1, 0), int(old.number));
}

} // namespace small_libraries_end_to_end_test
