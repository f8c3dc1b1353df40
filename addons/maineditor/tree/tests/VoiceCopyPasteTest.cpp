// Voices moved by the voice library: what it packs for the clipboard and drags,
// where such data may land in its bank view, the voices written into the
// writable banks, a user bank reordered by a drag inside it, and voices dragged
// onto the mixer's part strips.
#include "VoiceLibraryTestSupport.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "console/tests/FreedInWait.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>

#include <vector>

namespace {

using namespace voice_test;
using NS_MainEditor_tollan::VoiceClipboard;
using NS_MainEditor_tollan::VoiceClipboardRecord;

const QString kMime = QString::fromLatin1(NS_MainEditor_tollan::kVoiceClipboardMimeType);

// One editor and window are started for the suite and shared by its tests, while the library popup
// is new for each test. Nothing here puts the banks back, so voices written by one test are still
// there for the next; a test that depends on a bank's content writes it first or compares with
// what it read before.
class VoiceCopyPaste : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    static void TearDownTestSuite() { stopShared(); }

    // A failed assertion here keeps the test body from running. The popup comes last, when the
    // editor's mode and online state have settled.
    void SetUp() override
    {
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, 1), S_OK);
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        settle();
        editor().core->duringWait = nullptr;
        makePopup();
    }
    void TearDown() override
    {
        // A hook set by a test refers to that test's local variables, which are gone by now, so it
        // is removed before destroying the popup can start another wait.
        editor().core->duringWait = nullptr;
        popup.reset();
        // The clipboard belongs to the whole application; voices left on it would enable Paste in
        // the next test.
        QGuiApplication::clipboard()->clear();
    }

    // Apart from SetUp because the test that frees the library during a paste needs a second one
    // halfway through.
    void makePopup()
    {
        popup = std::make_unique<LibraryVoice_tollan>(window(), window());
        popup->setMemAPI(editor().core);
        popup->resize(515, 540);
        popup->show();
        popup->setPart(0, true);
        // Mode 2 is the bank view, which most tests here work in; mode 1 is the category view.
        popup->setViewMode(2);
    }
    static Editor& editor() { return *shared().editor; }
    static Window* window() { return shared().window.get(); }
    // The mark this window puts into the blocks it packs. A block with the same value counts as
    // the editor's own, which decides between moving and copying; tests use this value plus one
    // for a block from elsewhere.
    static UINT32 token() { return window()->voiceClipboardSource(); }

    static QByteArray presetData(int number)
    {
        QByteArray data;
        // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_EQ(editor().core->MAPI_getBankVoiceParam(data, static_cast<VoiceBank::Bank>(0), number), S_OK);
        return data;
    }
    // Bank b voices 0 to 9 named "35:V<n>", with the data of preset voice n.
    static void writeUserBank(unsigned bank)
    {
        for (int n = 0; n < 10; ++n) {
            QByteArray data = presetData(n);
            // A failure here ends this helper but not the test that called it. The temporary
            // Latin-1 array lives until the full call is done, so the pointer into it stays valid.
            // Numbers from 10 up keep what they had.
            ASSERT_EQ(editor().core->MAPI_setBankVoiceParam(QStringLiteral("35:V%1").arg(n).toLatin1().constData(), data,
                                                            static_cast<VoiceBank::Bank>(bank), n),
                      S_OK);
        }
    }
    // Gives the stored name with its prefix, such as "35:V3"; the bank list and the drag names
    // show the same voice as "V3". The call's result is ignored, so a failed read appears as a
    // wrong name in the comparison.
    static QString nameOf(unsigned bank, unsigned number)
    {
        QString text;
        editor().core->MAPI_getVoiceName(bank, number, &text);
        return text;
    }
    static QByteArray dataOf(unsigned bank, unsigned number)
    {
        QByteArray data;
        editor().core->MAPI_getBankVoiceParam(data, static_cast<VoiceBank::Bank>(bank), int(number));
        return data;
    }
    // Gives an index into bankRowList, not a line of the list: folders take lines too, so
    // positions on screen need entryRow on top. Several tests check the result for being below
    // zero before they use it.
    int row(unsigned bank, unsigned number) const { return entryOf(popup->bankRowList(), bank, number); }

    // Packs what is selected now and decodes it again, so tests can look at records instead of
    // bytes. An empty clipboard comes back when nothing was packed.
    VoiceClipboard packed(int* count = nullptr, QStringList* names = nullptr) const
    {
        QMimeData* mime = nullptr;
        const int made = popup->buildVoiceMimeData(&mime, names);
        if (count)
            *count = made;
        VoiceClipboard clip;
        if (mime) {
            EXPECT_EQ(NS_MainEditor_tollan::decodeVoiceClipboard(mime->data(kMime), clip),
                      NS_MainEditor_tollan::VoiceClipboardError::None);
            // buildVoiceMimeData hands the object over to its caller, so it is freed here once the
            // bytes are decoded.
            delete mime;
        }
        return clip;
    }
    static std::unique_ptr<QMimeData> mimeOf(const VoiceClipboard& clip)
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(kMime, NS_MainEditor_tollan::encodeVoiceClipboard(clip));
        return mime;
    }
    // The data is that of preset voice 0 whatever the address, because the drop tests depend on
    // bank and number and need only data that is a real voice.
    static VoiceClipboardRecord record(unsigned bank, unsigned number)
    {
        return {bank, number, QByteArray("35:X"), presetData(0), false};
    }

    std::unique_ptr<LibraryVoice_tollan> popup;
};

// A right click acts on the row under the pointer: with 001 highlighted, Copy
// from the menu of another voice's row copies that voice, and a right click on
// a bank's folder copies the bank; one on a selected row keeps the selection.
TEST_F(VoiceCopyPaste, TheContextMenuCopiesTheRowRightClicked)
{
    writeUserBank(8);
    popup->updateListView();
    CLibraryList_tollan* bank = popup->bankListView();
    bank->setCurrentEntry(row(8, 0));
    ASSERT_EQ(bank->selectedEntries(), QList<int>{row(8, 0)});

    CVoiceLibraryEventFilter filter(popup.get());
    // Stands in for showing the menu, which would wait for a user. It triggers Copy if that is
    // enabled; otherwise nothing reaches the clipboard and rightClick returns a clip without
    // records. The text must match with its ampersand.
    filter.setMenuRunner([](QMenu* menu, const QPoint&) {
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String("&Copy") && action->isEnabled()) action->trigger();
    });
    // Takes a line of the list, not an entry index. The clipboard is emptied first, so a copy that
    // did not happen gives an empty clip instead of the one from the click before.
    auto rightClick = [&](int row) {
        QGuiApplication::clipboard()->clear();
        const QPoint at = bank->mapToGlobal(bank->rowRect(row).center());
        // The event carries the point both in the list's coordinates and on the screen. It is
        // handed straight to the filter, with the popup as the watched object.
        QContextMenuEvent event(QContextMenuEvent::Mouse, bank->mapFromGlobal(at), at);
        filter.eventFilter(popup.get(), &event);
        VoiceClipboard clip;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (data && data->hasFormat(kMime))
            NS_MainEditor_tollan::decodeVoiceClipboard(data->data(kMime), clip);
        return clip;
    };

    const VoiceClipboard third = rightClick(bank->entryRow(row(8, 2)));
    ASSERT_EQ(third.records.size(), 1u);
    EXPECT_EQ(third.records[0].number, 2u);
    EXPECT_EQ(third.records[0].name, QByteArray("35:V2"));
    // The click has moved the selection from 001 to the voice that was copied.
    EXPECT_EQ(bank->selectedEntries(), QList<int>{row(8, 2)});

    // On a row of the selection, the selection stays whole.
    bank->selectEntries({row(8, 4), row(8, 5)});
    EXPECT_EQ(rightClick(bank->entryRow(row(8, 5))).records.size(), 2u);

    // entryFolder finds the folder an entry belongs to and folderRow the line it stands on, so
    // this clicks the folder's own line.
    const VoiceClipboard folder = rightClick(bank->folderRow(bank->entryFolder(row(8, 0))));
    EXPECT_EQ(folder.wholeBank, 1);
}

TEST_F(VoiceCopyPaste, PackingFollowsTheSelectionOrTheBankFolder)
{
    writeUserBank(8);
    writeUserBank(9);
    popup->updateListView();
    CLibraryList_tollan* bank = popup->bankListView();

    bank->selectEntries({row(8, 3)});
    int count = 0;
    QStringList names;
    VoiceClipboard one = packed(&count, &names);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(one.source, token());
    EXPECT_EQ(one.wholeBank, 0);
    EXPECT_EQ(one.mixedBanks, 0);
    EXPECT_EQ(one.drum, 0u);
    ASSERT_EQ(one.records.size(), 1u);
    EXPECT_EQ(one.records[0].name, QByteArray("35:V3"));
    EXPECT_EQ(one.records[0].data, presetData(3));
    // The names given out for the drag picture have lost the "35:" prefix that the record keeps.
    EXPECT_EQ(names, QStringList{QStringLiteral("V3")});
    EXPECT_TRUE(popup->canCopy());

    // Both folders open: only shown entries are selected.
    bank->setCurrentEntry(row(9, 2));
    bank->selectEntries({row(8, 1), row(9, 2)});
    const VoiceClipboard mixed = packed(&count);
    EXPECT_EQ(count, 2);
    // The flag follows from the selection holding voices of banks 8 and 9.
    EXPECT_EQ(mixed.mixedBanks, 1);
    EXPECT_EQ(mixed.wholeBank, 0);

    // A bank folder with nothing selected: the whole bank, drum by its bank.
    const int drum = row(13, 0);
    ASSERT_GE(drum, 0);
    // Puts the selection on the folder line itself and leaves no entry selected, which is what
    // makes the packing take the whole bank.
    bank->selectFolderOf(drum);
    ASSERT_TRUE(bank->selectedEntries().isEmpty());
    EXPECT_TRUE(popup->canCopy());
    const VoiceClipboard whole = packed(&count, &names);
    EXPECT_EQ(whole.wholeBank, 1);
    EXPECT_EQ(whole.drum, 1u);
    // The expected count is taken from the popup's own row list, so the test does not depend on
    // how many voices bank 13 has.
    EXPECT_EQ(std::size_t(count),
              std::size_t(std::count_if(popup->bankRowList().cbegin(), popup->bankRowList().cend(),
                                        [](const auto& r) { return r.first == 13; })));
    // A whole bank is listed under one name, that of the bank, and not by its voices.
    EXPECT_EQ(names, QStringList{QStringLiteral("Drum Preset")});
    for (std::size_t i = 1; i < whole.records.size(); ++i)
        EXPECT_LT(whole.records[i - 1].number, whole.records[i].number) << "in row order";

    // The category view copies its selection, never a whole bank.
    popup->setViewMode(1);
    const VoiceClipboard category = packed(&count);
    // Compared with the selection's size instead of a fixed number, as the test does not choose
    // what is selected in this view.
    EXPECT_EQ(count, int(popup->categoryListView()->selectedEntries().size()));
    EXPECT_EQ(category.wholeBank, 0);
}

TEST_F(VoiceCopyPaste, DataLandOnlyOnWritableRowsOfTheirKind)
{
    writeUserBank(8);
    popup->updateListView();
    // One drop: the block's flags and records, where it lands, and what the library should answer.
    // For a folder drop the target names a voice of that folder. The action is compared for
    // accepted drops only.
    struct Case {
        const char* name;
        bool folder;     // dropped on a folder row
        UINT8 whole;
        UINT8 mixed;
        UINT32 drum;
        bool ours;
        std::vector<std::pair<unsigned, unsigned>> records;
        std::pair<unsigned, unsigned> target;
        const char* search;
        bool accepted;
        Qt::DropAction action;
    };
    const std::pair<unsigned, unsigned> user8{8, 5};
    // Moving needs a block from this editor, records of one bank, and a target in that same bank.
    // So 8/1 and 8/2 with our mark dropped on 8/5 are moved, while 8/1 with another mark is
    // copied, as are 8/1 and 9/2 together. 8/4 and 8/5 on 8/5 are refused because the target is
    // among the dragged voices. A search allows a single voice but not two, and a whole bank fits
    // a folder but not a row.
    const Case cases[] = {
        {"voice from elsewhere on a user row", false, 0, 0, 0, false, {{0, 1}}, user8, "", true, Qt::CopyAction},
        {"on a preset row", false, 0, 0, 0, false, {{0, 1}}, {0, 5}, "", false, Qt::IgnoreAction},
        {"on the GM bank", false, 0, 0, 0, false, {{0, 1}}, {11, 5}, "", false, Qt::IgnoreAction},
        {"normal voice on the drum user bank", false, 0, 0, 0, false, {{0, 1}}, {14, 0}, "", false, Qt::IgnoreAction},
        {"drum voice on a normal user bank", false, 0, 0, 1, false, {{13, 1}}, user8, "", false, Qt::IgnoreAction},
        {"drum voice on the mixing bank", false, 0, 0, 1, false, {{13, 1}}, {15, 0}, "", false, Qt::IgnoreAction},
        {"drum voice on the drum user bank", false, 0, 0, 1, false, {{13, 1}}, {14, 0}, "", true, Qt::CopyAction},
        {"two voices while searching", false, 0, 0, 0, false, {{0, 1}, {0, 2}}, user8, "V", false, Qt::IgnoreAction},
        {"one voice while searching", false, 0, 0, 0, false, {{0, 1}}, user8, "V", true, Qt::CopyAction},
        {"ours within the bank: moved", false, 0, 0, 0, true, {{8, 1}, {8, 2}}, user8, "", true, Qt::MoveAction},
        {"ours from two banks: copied", false, 0, 1, 0, true, {{8, 1}, {9, 2}}, user8, "", true, Qt::CopyAction},
        {"ours from another bank: copied", false, 0, 0, 0, true, {{9, 1}}, user8, "", true, Qt::CopyAction},
        {"another editor's, same bank: copied", false, 0, 0, 0, false, {{8, 1}}, user8, "", true, Qt::CopyAction},
        {"a voice on itself", false, 0, 0, 0, true, {{8, 4}, {8, 5}}, user8, "", false, Qt::IgnoreAction},
        {"a whole bank on a row", false, 1, 0, 0, false, {{0, 1}}, user8, "", false, Qt::IgnoreAction},
        {"a whole bank on another folder", true, 1, 0, 0, true, {{9, 0}}, user8, "", true, Qt::CopyAction},
        {"a bank on itself", true, 1, 0, 0, true, {{8, 0}}, user8, "", false, Qt::IgnoreAction},
        {"records on a folder", true, 0, 0, 0, false, {{0, 1}}, user8, "", false, Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Names QLineEdit's own setText, so a function of that name in the search field's class is
        // passed over.
        popup->searchWord->QLineEdit::setText(QString::fromLatin1(c.search));
        VoiceClipboard clip;
        // Adding one is enough to make the block look like another editor's.
        clip.source = c.ours ? token() : token() + 1;
        clip.wholeBank = c.whole;
        clip.mixedBanks = c.mixed;
        clip.drum = c.drum;
        for (const auto& [b, n] : c.records)
            clip.records.push_back(record(b, n));
        const auto mime = mimeOf(clip);
        const int target = row(c.target.first, c.target.second);
        ASSERT_GE(target, 0);
        Qt::DropAction action = Qt::IgnoreAction;
        // Both calls take an entry index; the folder version applies it to the folder that holds
        // the entry.
        const bool accepted = c.folder ? popup->acceptsFolderDrop(target, mime.get(), &action)
                                       : popup->acceptsEntryDrop(target, mime.get(), &action);
        EXPECT_EQ(accepted, c.accepted);
        if (accepted) {
            EXPECT_EQ(action, c.action);
        }
    }
    popup->searchWord->clear();
    // Fewer than 32 bytes are no voice data.
    QMimeData shortData;
    // The shortest block with a record is a 16-byte header and a 16-byte record head. The call
    // below also shows that the action pointer may be null.
    shortData.setData(kMime, QByteArray(31, '\0'));
    EXPECT_FALSE(popup->acceptsEntryDrop(row(8, 5), &shortData, nullptr));
}

TEST(VoiceLibraryReorder, DraggedVoicesGoBeforeTheTarget)
{
    QList<unsigned> folder;
    for (unsigned n = 0; n < 10; ++n)
        folder << n;
    // Starts at a value that is no place in the list, so a result left unwritten shows up.
    int k = -1;
    // With 1 and 2 taken out, the target 7 moves up from place 5+2 to place 5, and the two go in
    // there; k is the new place of the first dragged voice. Dragging 7 and 8 up to 2 gives k = 2,
    // as nothing was taken out ahead of the target.
    EXPECT_EQ(NS_VoiceLibrary_tollan::reorderedBank(folder, {1, 2}, 7, &k),
              (QList<unsigned>{0, 3, 4, 5, 6, 1, 2, 7, 8, 9}));
    EXPECT_EQ(k, 5);
    EXPECT_EQ(NS_VoiceLibrary_tollan::reorderedBank(folder, {7, 8}, 2, &k),
              (QList<unsigned>{0, 1, 7, 8, 2, 3, 4, 5, 6, 9}));
    EXPECT_EQ(k, 2);
}

TEST_F(VoiceCopyPaste, ADragInsideAUserBankReordersIt)
{
    // The expected order lists, place by place, the number each voice had before the drag; chosen
    // is the place where the first dragged voice ends up.
    struct Case {
        QList<unsigned> dragged;
        unsigned target;
        QList<int> order;
        unsigned chosen;
    };
    const Case cases[] = {
        {{1, 2}, 7, {0, 3, 4, 5, 6, 1, 2, 7, 8, 9}, 5},
        {{7, 8}, 2, {0, 1, 7, 8, 2, 3, 4, 5, 6, 9}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Written again for each case, so that voice V<n> stands at number n whatever the case
        // before did.
        writeUserBank(8);
        popup->updateListView();
        CLibraryList_tollan* bank = popup->bankListView();
        QList<int> entries;
        for (unsigned n : c.dragged)
            entries << row(8, n);
        bank->selectEntries(entries);
        QMimeData* mime = nullptr;
        ASSERT_EQ(popup->buildVoiceMimeData(&mime, nullptr), 2);
        // The drag events only borrow the mime data, so this owner must live until the drop has
        // been handled.
        std::unique_ptr<QMimeData> owned(mime);

        // Dropped as a drag ends: enter, move and drop events on the bank list.
        const int target = row(8, c.target);
        // This makes the target the selected entry, so the mime data has to be packed before it.
        // At the drop, the voices to move are known from the block and no longer from the
        // selection.
        bank->setCurrentEntry(target);
        settle();
        const QPointF at(bank->rowRect(bank->entryRow(target)).left() + 60,
                         bank->rowRect(bank->entryRow(target)).center().y());
        // The events go in the order Qt delivers them in a real drag. Both actions are offered, so
        // the move seen further down is the list's own choice.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bank, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bank, &move);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_EQ(move.dropAction(), Qt::MoveAction);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bank, &drop);

        // Name and data are compared for all ten places, so a name that travels without its data,
        // or a neighbour overwritten on the way, is noticed.
        for (int i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(nameOf(8, unsigned(i)), QStringLiteral("35:V%1").arg(c.order[i])) << "place " << i;
            EXPECT_EQ(dataOf(8, unsigned(i)), presetData(c.order[i])) << "place " << i;
        }
        // The moved voices are selected, the first of them on the part.
        EXPECT_EQ(bank->selectedEntries(), (QList<int>{row(8, c.chosen), row(8, c.chosen + 1)}));
        EXPECT_EQ(partVoice(0), bankVoice(8, c.chosen));
        EXPECT_EQ(bank->entryName(row(8, c.chosen)), QStringLiteral("V%1").arg(c.dragged[0]));
    }
}

TEST_F(VoiceCopyPaste, ThreeVoicesPastedOnTheLastButOneFillTheTwoRowsLeft)
{
    CLibraryList_tollan* bank = popup->bankListView();
    bank->selectEntries({row(0, 0), row(0, 1), row(0, 2)});
    ASSERT_TRUE(popup->canCopy());
    popup->doCopy();
    EXPECT_FALSE(bank->flashRows().isEmpty()) << "the copied rows flash";
    EXPECT_NE(bank->flashTimerId(), 0);
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kMime));

    // The folder's size is read from the list, so the test holds however many rows bank 9 has. It
    // needs three: an untouched one, the target and the last.
    const int first = row(9, 0);
    ASSERT_GE(first, 0);
    const QList<int> folder = bank->folderMembersOf(first);
    ASSERT_GE(folder.size(), 3);
    const int target = folder.at(folder.size() - 2);
    // These bank and number pairs are copies taken before the paste, so they stay usable if the
    // paste builds the row list anew.
    const auto targetVoice = popup->bankRowList().at(target);
    const auto lastVoice = popup->bankRowList().at(folder.last());
    const auto beforeVoice = popup->bankRowList().at(folder.at(folder.size() - 3));
    const QString untouched = nameOf(beforeVoice.first, beforeVoice.second);
    bank->setCurrentEntry(target);
    EXPECT_TRUE(popup->canPaste());
    popup->doPaste();
    // Two rows flash for three copied voices: voice 0 went to the target and voice 1 to the last
    // row, and voice 2 had no row left.
    EXPECT_EQ(bank->flashRows().size(), 2);
    EXPECT_EQ(nameOf(targetVoice.first, targetVoice.second), nameOf(0, 0));
    EXPECT_EQ(dataOf(targetVoice.first, targetVoice.second), presetData(0));
    EXPECT_EQ(nameOf(lastVoice.first, lastVoice.second), nameOf(0, 1));
    // The row before the target shows that the third voice did not go somewhere else in the
    // folder.
    EXPECT_EQ(nameOf(beforeVoice.first, beforeVoice.second), untouched);
    EXPECT_EQ(bank->selectedEntries(), (QList<int>{target, folder.last()}));
    EXPECT_EQ(partVoice(0), bankVoice(targetVoice.first, targetVoice.second));
    // The clipboard keeps its voices.
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kMime));
}

// A pasted voice is written (online it may wait for the transfer flag) and the
// voices are sent (waiting for the instrument), both with events running: a
// library freed in either wait is not touched afterwards, and every voice pasted
// is written all the same.
TEST_F(VoiceCopyPaste, ALibraryFreedWhileAPasteWaitsIsNotTouchedAndEveryVoiceIsWritten)
{
    // Names the wait in which the library is freed: while a voice is being written, or while the
    // voices are sent afterwards.
    for (const char* wait : {"bankVoice", "bulkSend"}) {
        SCOPED_TRACE(wait);
        // The first pass gave its popup away to be deleted, so the second needs a new one.
        if (!popup)
            makePopup();
        writeUserBank(10);
        popup->updateListView();
        CLibraryList_tollan* bank = popup->bankListView();
        bank->selectEntries({row(0, 1), row(0, 2)});
        popup->doCopy();
        ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kMime));
        bank->setCurrentEntry(row(10, 4));
        ASSERT_TRUE(popup->canPaste());

        // A QPointer becomes null when its object is deleted. It is both the handle for the call
        // and the proof of the deletion, since the fixture's own pointer is empty by then.
        const QPointer<LibraryVoice_tollan> library(popup.get());
        bool gone = false;
        editor().core->waiting = wait;
        // release gives up ownership inside the hook; otherwise the fixture would delete the same
        // library a second time in TearDown.
        editor().core->duringWait = [&] { gone = wait_test::freedInAWait(editor().core, popup.release()); };
        library->doPaste();
        EXPECT_TRUE(gone) << "the wait ran no deferred delete";
        EXPECT_TRUE(library.isNull());
        // Two voices were copied, so a paste that stopped when the library went away in the first
        // write would leave number 5 with its old content.
        EXPECT_EQ(nameOf(10, 4), nameOf(0, 1));
        EXPECT_EQ(nameOf(10, 5), nameOf(0, 2));
        EXPECT_EQ(dataOf(10, 5), presetData(2));
    }
}

TEST_F(VoiceCopyPaste, AWholeBankPastesOnlyOnAFolderOfItsKindWithoutASearch)
{
    CLibraryList_tollan* bank = popup->bankListView();
    // With the folder line selected, the copy takes bank 13 as a whole and marks it as drum.
    bank->selectFolderOf(row(13, 0));
    popup->doCopy();
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kMime));
    bank->selectFolderOf(row(8, 0));
    EXPECT_FALSE(popup->canPaste()) << "a drum bank on a normal bank";
    const int drumUser = row(14, 0);
    ASSERT_GE(drumUser, 0);
    bank->selectFolderOf(drumUser);
    EXPECT_TRUE(popup->canPaste());
    // The same folder accepted the paste one line earlier, so the search text alone makes the
    // difference.
    popup->searchWord->QLineEdit::setText(QStringLiteral("x"));
    EXPECT_FALSE(popup->canPaste());
    popup->searchWord->clear();
    popup->updateListView();
    // The list has just been updated, so the target folder is selected afresh before the paste.
    bank->selectFolderOf(row(14, 0));
    ASSERT_TRUE(popup->canPaste());
    popup->doPaste();
    const QList<int> members = bank->folderMembersOf(row(14, 0));
    const QList<int> source = bank->folderMembersOf(row(13, 0));
    // Compares up to three voices, fewer if a folder is smaller. Places are matched by their order
    // in the folder: the first voice of bank 13 against the first of bank 14.
    for (int i = 0; i < std::min<int>(3, int(std::min(members.size(), source.size()))); ++i) {
        const auto to = popup->bankRowList().at(members[i]);
        const auto from = popup->bankRowList().at(source[i]);
        EXPECT_EQ(nameOf(to.first, to.second), nameOf(from.first, from.second)) << i;
        EXPECT_EQ(dataOf(to.first, to.second), dataOf(from.first, from.second)) << i;
    }
    // After a bank paste the folder stays selected, where a voice paste selects the pasted rows.
    EXPECT_TRUE(bank->isFolderSelected(bank->entryFolder(row(14, 0))));
    // Nothing to paste in the category view.
    popup->setViewMode(1);
    EXPECT_FALSE(popup->canPaste());
}

TEST_F(VoiceCopyPaste, ABlockWithAForeignRecordIsRefusedWhole)
{
    writeUserBank(10);
    popup->updateListView();
    VoiceClipboard clip;
    clip.source = token() + 1;
    clip.records.push_back({0, 7, QByteArray("35:Good"), presetData(7), false});
    // The bad record comes second on purpose: writing record by record would already have stored
    // the good one at number 3 before meeting it.
    clip.records.push_back({0, 8, QByteArray("35:Bad"), QByteArray("not a voice"), false});
    const auto mime = mimeOf(clip);
    const int target = row(10, 3);
    popup->pasteVoiceData(mime.get(), target, true);
    EXPECT_EQ(nameOf(10, 3), QStringLiteral("35:V3")) << "nothing written";
    EXPECT_EQ(nameOf(10, 4), QStringLiteral("35:V4"));
    EXPECT_EQ(dataOf(10, 3), presetData(3));

    // A hole keeps its row: the record after it lands one row further.
    clip.records.clear();
    clip.records.push_back({0, 0, QByteArray(), QByteArray(), true});
    clip.records.push_back({0, 7, QByteArray("35:Good"), presetData(7), false});
    // Row 3 is passed over for the hole and "35:Good" goes to row 4. The temporary mime data lives
    // until the end of this statement, so the pointer is valid throughout the call.
    popup->pasteVoiceData(mimeOf(clip).get(), target, true);
    EXPECT_EQ(nameOf(10, 3), QStringLiteral("35:V3"));
    EXPECT_EQ(nameOf(10, 4), QStringLiteral("35:Good"));
    EXPECT_EQ(dataOf(10, 4), presetData(7));
}

// Rebuilds the expected size and shading from the font's own measurements instead of comparing
// with a stored picture. Twenty names go in, and the image must be as high as fifteen.
TEST(VoiceLibraryDragImage, FifteenNamesFadingOut)
{
    QStringList names;
    for (int i = 0; i < 20; ++i)
        names << QStringLiteral("Voice %1").arg(i, 2, 10, QLatin1Char('0'));
    const QPixmap pixmap = NS_VoiceLibrary_tollan::voiceDragImage(names);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // A painter needs something to paint on; this one pixel serves for measuring text and is not
    // looked at.
    QPixmap probe(1, 1);
    QPainter painter(&probe);
    painter.setFont(pixmap.isNull() ? QFont() : QFont());
    QFont font(QStringLiteral("NEBLA QE font 7 Reg"));
    font.setPixelSize(7);
    font.setStyleStrategy(QFont::PreferQuality);
    painter.setFont(font);
    int width = 0;
    int height = 0;
    QList<int> tops;
    for (int i = 0; i < 15; ++i) {
        const QRect rect = painter.boundingRect(QRect(0, 0, 300, 10), Qt::AlignLeft, names[i]);
        // The top is noted before the height grows. Each name adds its text height and 3 pixels,
        // the last one too, so the full height is the sum of 15 text heights plus 45.
        tops << height;
        width = std::max(width, rect.width());
        height += rect.height() + 3;
    }
    EXPECT_EQ(image.width(), width + 4);
    EXPECT_EQ(image.height(), height);
    for (int i = 0; i < 15; ++i) {
        // Opacity starts at 2880 / 15 = 192 and drops by 12.8 a name: 179 for the second, 12 for
        // the fifteenth. One step of difference is allowed for rounding in the picture.
        const int expected = (2880 - 192 * i) / 15;
        EXPECT_NEAR(qAlpha(image.pixel(0, tops[i])), expected, 1) << "name " << i;
    }
    EXPECT_EQ((2880 - 192 * 14) / 15, 12);
}

TEST_F(VoiceCopyPaste, ADragWithoutADropCountsAsAClick)
{
    CLibraryList_tollan* bank = popup->bankListView();
    const int entry = row(0, 33);
    bank->selectEntries({entry});
    QPixmap image;
    QByteArray carried;
    // Takes the place of the real drag, which would wait for the mouse. Picture and bytes are
    // copied out here because they are examined after the drag has ended.
    popup->runDrag = [&](QDrag* drag) {
        image = drag->pixmap();
        carried = drag->mimeData()->data(kMime);
        EXPECT_EQ(popup->currentDrag(), drag);
        // No second drag while one runs.
        popup->startVoiceDrag();
        // The answer of a drag that was released where nothing took it; the library then treats
        // the press as a click.
        return Qt::IgnoreAction;
    };
    popup->startVoiceDrag();
    EXPECT_FALSE(image.isNull());
    VoiceClipboard clip;
    ASSERT_EQ(NS_MainEditor_tollan::decodeVoiceClipboard(carried, clip), NS_MainEditor_tollan::VoiceClipboardError::None);
    ASSERT_EQ(clip.records.size(), 1u);
    EXPECT_EQ(clip.records[0].number, 33u);
    EXPECT_EQ(popup->currentDrag(), nullptr);
    // Nothing was pasted, yet part 0 now plays the voice that was pressed.
    EXPECT_EQ(partVoice(0), bankVoice(0, 33)) << "the pressed row committed";
}

// ---- The real main editor ---------------------------------------------------------------

class VoiceCopyPasteInTheEditor : public VoiceCopyPaste {
protected:
    void SetUp() override
    {
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, 1), S_OK);
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        settle();
        // Replaces the clock of the sliding layout with the counter of this fixture, so a slide
        // ends when a test says so and not after real time.
        Access::layoutSlideNow(*window()) = [this] { return now; };
        window()->selectMultiPart(0);
        window()->voiceLibrary();
        settle();
        finishSlide();
        // The popup stays the window's property; this is a plain pointer to it and is not deleted
        // by the tests.
        library = qobject_cast<LibraryVoice_tollan*>(Access::libraryVoicePopup(*window()));
        ASSERT_NE(library, nullptr);
        library->setViewMode(2);
    }
    void TearDown() override
    {
        // A popup left open would carry over to the next test, as the window is shared. The slide
        // that closes it is finished while the replaced clock is still in place.
        if (QWidget* open = Access::libraryCurrentPopup(*window()))
            qobject_cast<LibrarySuperClass_tollan*>(open)->cancel();
        finishSlide();
        // The clock function refers to this fixture, which is destroyed after the test while the
        // window lives on.
        Access::layoutSlideNow(*window()) = nullptr;
        QGuiApplication::clipboard()->clear();
    }
    void finishSlide()
    {
        // Moves the clock far ahead, then runs one step by hand if a slide is under way; a timer
        // id of 0 means there is none.
        now += 2000;
        if (Access::layoutSlideTimerId(*window()) != 0)
            Access::layoutSlideStep(*window());
        settle();
    }
    // Asks the library's own event filter about a row of the menu table. Without a filter the
    // answer is "disabled", and the failed expectation records why.
    bool menuRowDisabled(int rowIndex)
    {
        auto* filter = dynamic_cast<CVoiceLibraryEventFilter*>(Access::libraryVoiceFilter(*window()));
        EXPECT_NE(filter, nullptr);
        return !filter || filter->isEntryDisabled(library, &NS_ContextMenu_tollan::kLibraryMenuTable[rowIndex]);
    }
    int libraryRow(unsigned bank, unsigned number) const { return entryOf(library->bankRowList(), bank, number); }

    LibraryVoice_tollan* library = nullptr;
    qint64 now = 10000;
};

TEST_F(VoiceCopyPasteInTheEditor, AVoiceDraggedOntoAStripGoesToItsPartAndCancelRestoresIt)
{
    unsigned msb = 0, lsb = 0;
    editor().core->MAPI_getVoiceMSBLSBFromBank(0, &msb, &lsb);
    // Gives part 4 voice 4 of bank 0 as a known start, so the value that cancelling has to bring
    // back is certain.
    ASSERT_EQ(editor().core->MAPI_voiceChange(4, msb, lsb, 4, true, false), S_OK);
    library->bankListView()->selectEntries({libraryRow(0, 40)});
    QMimeData* mime = nullptr;
    ASSERT_EQ(library->buildVoiceMimeData(&mime, nullptr), 1);
    std::unique_ptr<QMimeData> owned(mime);
    MixerPartSBar* strip = Access::mixerPartS(*window())->sbar(4);
    ASSERT_NE(strip, nullptr);
    const QPoint at = strip->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    // The enter event comes first because a strip has to accept a drag before a drop can follow.
    QCoreApplication::sendEvent(strip, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the strip takes this editor's voice";
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &drop);
    settle();
    EXPECT_EQ(partVoice(4), bankVoice(0, 40));
    // The library has followed the drop from part 0 to part 4, so cancelling now concerns that
    // part.
    EXPECT_EQ(library->part(), 4);
    library->cancelClose();
    finishSlide();
    // Cancelling takes back the dropped voice 40 and not just the window: part 4 has its voice
    // from before the drop.
    EXPECT_EQ(partVoice(4), bankVoice(0, 4));
}

TEST_F(VoiceCopyPasteInTheEditor, EditCopyAndPasteMoveAUserVoiceToAnotherBank)
{
    QByteArray data;
    ASSERT_EQ(editor().core->MAPI_getBankVoiceParam(data, static_cast<VoiceBank::Bank>(0), 9), S_OK);
    // Stores the data of preset voice 9 at number 6 of user bank 8 under a name of its own, so the
    // copy can be told from other voices by name and data alike.
    ASSERT_EQ(editor().core->MAPI_setBankVoiceParam("35:Copied", data, static_cast<VoiceBank::Bank>(8), 6), S_OK);
    library->updateListView();
    CLibraryList_tollan* bank = library->bankListView();
    bank->selectEntries({});
    bank->selectFolderOf(libraryRow(8, 0));
    bank->setCurrentEntry(libraryRow(0, 0));
    // Leaves no entry selected. With the clipboard empty as well, since TearDown clears it after
    // each test, Paste has nothing to work with.
    bank->selectEntries({});
    settle();
    EXPECT_TRUE(menuRowDisabled(NS_ContextMenu_tollan::kLibraryPaste)) << "nothing on the clipboard";

    bank->selectEntries({libraryRow(8, 6)});
    // Goes through the window's own edit commands rather than the library's functions, so the
    // window's forwarding to the open library is tested too.
    EXPECT_TRUE(window()->canCopy());
    EXPECT_FALSE(menuRowDisabled(NS_ContextMenu_tollan::kLibraryCopy));
    window()->doCopy();
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kMime));

    const int target = libraryRow(9, 3);
    ASSERT_GE(target, 0);
    bank->selectEntries({target});
    EXPECT_TRUE(window()->canPaste());
    EXPECT_FALSE(menuRowDisabled(NS_ContextMenu_tollan::kLibraryPaste));
    window()->doPaste();
    QByteArray pasted;
    // Read back from the editor's memory and not from the list, so this shows what was stored and
    // not just what is displayed.
    ASSERT_EQ(editor().core->MAPI_getBankVoiceParam(pasted, static_cast<VoiceBank::Bank>(9), 3), S_OK);
    EXPECT_EQ(pasted, data);
    QString name;
    ASSERT_EQ(editor().core->MAPI_getVoiceName(9, 3, &name), S_OK);
    EXPECT_EQ(name, QStringLiteral("35:Copied"));
    // A preset row takes nothing.
    bank->selectEntries({libraryRow(0, 3)});
    // The clipboard still holds the voice here, so it is the target row that turns Paste off, in
    // the window and in the menu alike.
    EXPECT_FALSE(window()->canPaste());
    EXPECT_TRUE(menuRowDisabled(NS_ContextMenu_tollan::kLibraryPaste));
}

} // namespace
