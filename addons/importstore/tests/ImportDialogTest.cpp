/*
 * Drives the import page against the shared core: a test opens a library path, reads what the
 * category and bank views list, then moves voices into the user bank list by button, by drop or by
 * a direct call. The listing comes from a document the core wrote itself or, with fakeCatalogue
 * set, from a table of keys and texts. Writes are judged by the core's record of calls, so that
 * record is cleared before an import is measured after an earlier one. Failures show as warning
 * boxes, which a loop has to close before its next case counts them again.
 */
#include "ImportStoreTestSupport.h"

#include "addons/importstore/ImportDialog.h"
#include "addons/importstore/ImportDragData.h"
#include "addons/importstore/ImportStoreEventFilters.h"
#include "addons/importstore/ImportStoreIEditorExtensions.h"
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "host/shell/PersistStreamFraming.h"
#include "host/shell/tests/MemoryStream.h"
#include "console/EditorProjectFile.h"
#include "console/tests/FreedInWait.h"
#include "framework/utilities/testing/OutsideCheck.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>
#include <string>

using namespace importstore_test;

namespace {

using ImportPage = ImportStoreIEditorExtensions<Import_tollan>;

// The page is attached to the core that the base class provides, so the base is set up before the
// page is made, and the page is destroyed before the base is torn down.
class ImportDialogTest : public SharedCoreTest {
protected:
    void SetUp() override {
        SharedCoreTest::SetUp();
        makePage();
    }
    void makePage() {
        page = std::make_unique<ImportPage>(nullptr, nullptr);
        // The unique_ptr owns the page. Were the page to delete itself on close, the pointer would
        // delete it a second time.
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->attachMemAPI(&core());
    }
    void TearDown() override {
        page.reset();
        // The chooser is a static member, so a replacement set by one test would stay in force for
        // the tests after it.
        Import_tollan::fileChooser = s_platformChooser;
        SharedCoreTest::TearDown();
    }

    // The pair is the upper two bytes of a voice key: 0x3F0800 has 0x3F = 63 and 0x08 = 8, hence
    // the many calls with (63, 8). A failed lookup is recorded as a failure but does not stop the
    // test.
    unsigned bankOf(unsigned msb, unsigned lsb) {
        unsigned bank = 0;
        EXPECT_EQ(core().MAPI_getVoiceBankFromMSBLSB(msb, lsb, &bank), S_OK);
        return bank;
    }
    // A library file the editor core writes: its own document.
    QString writeLibrary() {
        // The name is fixed, so a second call in the same test overwrites the first file. The
        // QFile is closed when the function returns, which puts the bytes on disk before a caller
        // opens the path.
        QByteArray document;
        EXPECT_TRUE(core().getVornEditorFileData(document));
        const QString path = dir.filePath(QStringLiteral("library.q1e"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document);
        return path;
    }
    // The bank view's entries of the folder named after a bank.
    QList<int> fileBankEntries(unsigned bank) {
        QString name;
        core().MAPI_getVoiceBankName(bank, &name);
        CLibraryList_tollan* view = page->importList()->bankView();
        for (int f = 0; f < view->folderCount(); ++f)
            if (view->folderName(f) == name) return view->folderMembers(f);
        return {};
    }
    // The file bank normal 1 and the user bank list's entries of that bank, with
    // the file at `path` open in the bank view.
    struct Normal1 {
        unsigned bank = 0;
        QList<int> files;
        QList<int> users;
    };
    // The click switches the page to the bank view. It comes before the entries are used because
    // calls such as keyOf take an entry number without saying which view it belongs to, and the
    // numbers returned here are those of the bank view.
    Normal1 openInBankView(const QString& path) {
        page->openPath(path);
        page->buttonBank->click();
        Normal1 normal1;
        normal1.bank = bankOf(63, 8);
        normal1.files = fileBankEntries(normal1.bank);
        normal1.users = userEntries(normal1.bank);
        return normal1;
    }
    // The user bank list's entries of a bank.
    QList<int> userEntries(unsigned bank) {
        QList<int> entries;
        for (int e = 0; e < page->userBankList()->libraryList()->entryCount(); ++e) {
            int b = -1;
            if (page->userBankList()->slotOf(e, &b, nullptr) && unsigned(b) == bank) entries << e;
        }
        return entries;
    }
    // rfind with position 0 can match only at the start, which makes it a prefix test. A prefix
    // also matches longer calls: "set 215/1/0=1" would accept "set 215/1/0=10", so a caller that
    // needs the exact call compares the whole text too.
    std::vector<std::string> callsStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& call : core().calls())
            if (call.rfind(prefix, 0) == 0) out.push_back(call);
        return out;
    }

    // A copy taken before a test can replace the chooser; TearDown puts it back.
    static inline const Import_tollan::FileChooser s_platformChooser = Import_tollan::fileChooser;
    // Each test has its own fixture object and so its own folder, which is removed with its files
    // when the fixture goes.
    QTemporaryDir dir;
    // May be null within a test: the one that frees the page during a wait releases it here and
    // makes a new page for its next row.
    std::unique_ptr<ImportPage> page;
};

struct CategoryRow {
    QString folder;
    QString name;
    QStringList columns;
};

// Flattens the view in entry order, giving each entry the name of the folder it stands in. A voice
// listed under two categories therefore yields two rows.
QList<CategoryRow> categoryRows(CLibraryList_tollan* view) {
    QList<CategoryRow> rows;
    for (int e = 0; e < view->entryCount(); ++e)
        rows.append({view->folderName(view->entryFolder(e)), view->entryName(e), view->entryColumns(e)});
    return rows;
}

} // namespace

// A code divided by 16 gives the category and the remainder its sub category: 35 is category 2,
// sub 3, and 67 is category 4, sub 3. Two different categories give a row in each, naming the
// other one in the second column. Equal codes, or a second code in category 16, give one row with
// ---. For 260:261, both in category 16, the one row shows the sub category of the second code, 5.
TEST_F(ImportDialogTest, CatalogueTextsListAsTheirCategoriesSay) {
    auto name = [this](unsigned c) {
        QString n;
        core().MAPI_getVoiceCategoryName(c, &n);
        return n;
    };
    auto sub = [this](unsigned c, unsigned s) {
        QString n;
        core().MAPI_getVoiceSubCategoryName(c, s, &n);
        return n;
    };
    const unsigned normalUser = 0x3F0800;
    struct Case {
        const char* text;
        QList<CategoryRow> rows;
    };
    const QString none = QStringLiteral("---");
    const Case cases[] = {
        {"35:35:Same", {{name(2), QStringLiteral("Same"), {sub(2, 3), none, {}, QStringLiteral("1")}}}},
        {"Bare", {{name(0), QStringLiteral("Bare"), {sub(0, 0), none, {}, QStringLiteral("1")}}}},
        {"260:261:Nothing", {{name(16), QStringLiteral("Nothing"), {sub(16, 5), none, {}, QStringLiteral("1")}}}},
        {"35:67:Two",
         {{name(2), QStringLiteral("Two"), {sub(2, 3), name(4), {}, QStringLiteral("1")}},
          {name(4), QStringLiteral("Two"), {sub(4, 3), name(2), {}, QStringLiteral("1")}}}},
        {"35:260:OneNone", {{name(2), QStringLiteral("OneNone"), {sub(2, 3), none, {}, QStringLiteral("1")}}}},
    };
    core().fakeCatalogue = true;
    QString bankName;
    core().MAPI_getVoiceBankName(bankOf(63, 8), &bankName);
    for (const Case& c : cases) {
        core().catalogue = {{normalUser, QString::fromLatin1(c.text)}};
        // No file of this name is written. With fakeCatalogue set the listing follows
        // core().catalogue, so reopening the same path lists the text of the current case.
        page->openPath(QStringLiteral("any.q1e"));
        QList<CategoryRow> rows = categoryRows(page->importList()->categoryView());
        ASSERT_EQ(rows.size(), c.rows.size()) << c.text;
        for (int i = 0; i < rows.size(); ++i) {
            QList<CategoryRow> expected = c.rows;
            // The table leaves the third column empty because the bank's name is asked from the
            // core at run time. It is the same for all cases, since they share one key.
            expected[i].columns[2] = bankName;
            EXPECT_EQ(rows[i].folder, expected[i].folder) << c.text;
            EXPECT_EQ(rows[i].name, expected[i].name) << c.text;
            EXPECT_EQ(rows[i].columns, expected[i].columns) << c.text;
        }
        // However many category rows a voice has, it stands once in the bank view.
        EXPECT_EQ(page->importList()->bankView()->entryCount(), 1) << c.text;
    }
}

// The folders come from the value range of a core parameter and not from the file, which is why
// they are there although the open fails. Both ends of the range count, hence the + 1: a range of
// 0 to 16 would make 17 folders.
TEST_F(ImportDialogTest, CategoryFoldersExistBeforeTheFileIsReadAndAFailedOpenEmptiesEverything) {
    const int first = core().MAPI_getIndParamMin(59, 1, 0, nullptr);
    const int last = core().MAPI_getIndParamMax(59, 1, 0, nullptr);
    ASSERT_GE(last, first);
    page->openPath(dir.filePath(QStringLiteral("missing.q1e")));
    ImportList* list = page->importList();
    EXPECT_EQ(list->categoryView()->folderCount(), last - first + 1);
    EXPECT_EQ(list->categoryView()->entryCount(), 0);
    EXPECT_EQ(list->bankView()->entryCount(), 0);
    EXPECT_TRUE(page->filePath().isEmpty());
    EXPECT_TRUE(page->lblFileName->text().isEmpty());
}

// The file's caption stands beside its name once a file is open, and over no
// empty space before: its picture follows the dialog's state.
TEST_F(ImportDialogTest, TheFileCaptionShowsWithAnOpenFileOnly) {
    const QRect name = page->lblFileName->geometry();
    // With the name starting at x = 50 the strip covers x = 30 to 47, ending two pixels before the
    // name, and it reaches one pixel above and below it. It is computed once, so it relies on the
    // label staying in place when it is shown or hidden.
    const QRect caption(name.left() - 20, name.top() - 1, 18, name.height() + 2); // where "File" stands, left of it
    // grab() paints the page anew at each call, so the answer follows the state at that moment,
    // and it works although the page has not been shown.
    auto fileCaptionReads = [&] { return tollan_test::textContrast(page->grab().toImage(), caption) >= 4.5; };
    EXPECT_EQ(caption_state::report(*page, "import"), "");
    // isHidden() is asked, not isVisible(): the page itself is not shown here, so isVisible()
    // would be false for the label in both states and prove nothing.
    EXPECT_TRUE(page->lblFileName->isHidden());
    EXPECT_FALSE(fileCaptionReads());
    page->openPath(writeLibrary());
    EXPECT_EQ(caption_state::report(*page, "import"), "");
    EXPECT_FALSE(page->lblFileName->isHidden());
    EXPECT_TRUE(fileCaptionReads());
    page->openPath(dir.filePath(QStringLiteral("missing.q1e")));
    closeWarnings();
    EXPECT_EQ(caption_state::report(*page, "import"), "");
    EXPECT_FALSE(fileCaptionReads());
}

// keyOf gives a key only from 0x3F0800 to 0x3FFFFF, both ends included: the first and last keys of
// that range are in the catalogue, along with two keys below it. Keys below the range are still
// listed, but cannot be imported.
TEST_F(ImportDialogTest, KeysNameTheirBanksAndOnlyUserWritableKeysImport) {
    core().fakeCatalogue = true;
    core().catalogue = {{0x000005, QStringLiteral("0:0:GM")},     {0x3F0010, QStringLiteral("0:0:Preset")},
                        {0x3F0800, QStringLiteral("0:0:First")},  {0x3F8005, QStringLiteral("0:0:Mixing")},
                        {0x3FFFFF, QStringLiteral("0:0:Last")}};
    page->openPath(QStringLiteral("keys.q1e"));
    ImportList* list = page->importList();
    page->buttonBank->click();
    ASSERT_EQ(list->view(), ImportList::kBankView);
    const QList<ImportRecord_tollan>& records = list->records(ImportList::kBankView);
    bool sawMixing = false;
    // The records are recognised by their key and not by their position, so the order in which the
    // bank view sorts them does not matter.
    for (int entry = 0; entry < records.size(); ++entry) {
        const ImportRecord_tollan& record = records[entry];
        std::uint32_t key = 0;
        const bool importable = record.key >= 0x3F0800 && record.key <= 0x3FFFFF;
        EXPECT_EQ(list->keyOf(entry, &key), importable) << std::hex << record.key;
        // The middle byte is not the bank's LSB for this key: 0x3F8005 holds 0x80 there, yet it
        // belongs to the bank found under (63, 60), which is number 15. Its low byte gives program
        // 5.
        if (record.key == 0x3F8005) {
            sawMixing = true;
            EXPECT_EQ(record.bank, std::int32_t(bankOf(63, 60)));
            EXPECT_EQ(record.bank, 15);
            EXPECT_EQ(record.program, 5);
        }
    }
    EXPECT_TRUE(sawMixing);
    // One before the first entry and one past the last: both are refused, and the output pointer
    // may be null in these calls.
    EXPECT_FALSE(list->keyOf(-1, nullptr));
    EXPECT_FALSE(list->keyOf(int(records.size()), nullptr));
}

TEST_F(ImportDialogTest, TwentySelectedVoicesDragTwentyEntriesUnderFifteenLabels) {
    core().fakeCatalogue = true;
    for (unsigned i = 0; i < 24; ++i)
        core().catalogue.insert(0x3F0800 + i, QStringLiteral("35:35:Voice %1").arg(i));
    page->openPath(QStringLiteral("many.q1e"));
    page->buttonBank->click();
    ImportList* list = page->importList();
    QList<int> chosen;
    // Twenty entries, 2 to 21, out of 24. Starting at 2 shows that the record carries the selected
    // entry numbers and not a count from zero.
    for (int i = 2; i < 22; ++i) chosen << i;
    list->bankView()->selectEntries(chosen);
    QMimeData* data = nullptr;
    QStringList labels;
    ASSERT_EQ(list->makeDragData(&data, &labels), 20);
    // The caller owns the mime data it is handed, so it is taken over at once, before an assertion
    // below can leave the test.
    std::unique_ptr<QMimeData> owned(data);
    ASSERT_EQ(labels.size(), 15);
    EXPECT_EQ(labels.first(), QStringLiteral("Voice 2"));
    const QByteArray bytes = data->data(QString::fromLatin1(NS_ImportDrag_tollan::kMimeType));

    // An independent reader of the layout: python's struct.
    std::string fields = std::to_string(page->dragToken()) + " 0 20 92";
    for (int entry : chosen) fields += " " + std::to_string(entry);
    outside_check::Check({"/usr/bin/python3", "-c",
                          "import struct,sys\nb=open(sys.argv[1],'rb').read()\n"
                          "t,k,n=struct.unpack_from('<IB3xi',b)\n"
                          "e=struct.unpack_from('<%di'%n,b,12)\n"
                          "print(t,k,n,len(b),' '.join(map(str,e)))",
                          "drag.bin"})
        .withFile("drag.bin", bytes.toStdString())
        .expectOutput(fields + "\n")
        .submit();

    // The picture: 15 rows whose boxes fade by 13 per row.
    const QImage image = ImportList::dragImage(labels);
    int top = 0;
    const QFontMetrics metrics([] {
        QFont font(QStringLiteral("NEBLA QE font 7 Reg"));
        font.setPixelSize(7);
        return font;
    }());
    // Measured from the font instead of a fixed number, because the height of the text depends on
    // the font the system supplies. The 3 is added to the text's height in each row.
    const int rowHeight = metrics.boundingRect(QRect(0, 0, 300, 10), Qt::AlignLeft, labels[0]).height() + 3;
    EXPECT_EQ(image.height(), rowHeight * 15);
    for (int i = 0; i < 15; ++i) {
        // Takes the pixel one column in on the bottom line of the row. The alpha is an integer
        // division: 2880 / 15 = 192 in the first row, 2688 / 15 = 179 in the second, and 192 / 15
        // = 12 in the last, so even the fifteenth box is still painted.
        const QColor box = image.pixelColor(1, top + rowHeight - 1);
        EXPECT_EQ(box.alpha(), (2880 - 192 * i) / 15) << i;
        top += rowHeight;
    }
    EXPECT_EQ((2880 - 192 * 14) / 15, 12);
}

TEST_F(ImportDialogTest, ABankFolderDragsSixteenBytesAndNothingSelectedInTheCategoryViewDragsNothing) {
    core().fakeCatalogue = true;
    core().catalogue = {{0x3F0800, QStringLiteral("35:35:A")}, {0x3F0801, QStringLiteral("35:35:B")}};
    page->openPath(QStringLiteral("two.q1e"));
    ImportList* list = page->importList();
    EXPECT_EQ(list->view(), ImportList::kCategoryView);
    // The page opens in the category view, where nothing is selected yet. The call answers 0 and
    // accepts null for both outputs.
    EXPECT_EQ(list->makeDragData(nullptr, nullptr), 0);
    page->buttonBank->click();
    list->bankView()->selectFolderOf(1);
    QMimeData* data = nullptr;
    QStringList labels;
    ASSERT_EQ(list->makeDragData(&data, &labels), 1);
    std::unique_ptr<QMimeData> owned(data);
    const QByteArray bytes = data->data(QString::fromLatin1(NS_ImportDrag_tollan::kMimeType));
    ASSERT_EQ(bytes.size(), 16);
    NS_ImportDrag_tollan::Record record;
    ASSERT_TRUE(NS_ImportDrag_tollan::decode(bytes, record));
    EXPECT_EQ(record.kind, 1);
    EXPECT_EQ(record.count, 1);
    EXPECT_EQ(record.entries.first(), 0);
    QString bankName;
    core().MAPI_getVoiceBankName(bankOf(63, 8), &bankName);
    EXPECT_EQ(labels, QStringList{bankName});
}

// Each refused case departs from a valid record or target in one respect, so a refusal can be
// traced to that one rule. The checks only ask whether a drop would be taken; the closing
// expectation confirms that no voice was written.
TEST_F(ImportDialogTest, DropsAreRefusedUnlessTheirRecordAndTargetFit) {
    core().fakeCatalogue = true;
    for (unsigned i = 0; i < 8; ++i) core().catalogue.insert(0x3F0800 + i, QStringLiteral("35:35:N%1").arg(i));
    const unsigned drumUserKey = 0x3F2800;
    page->openPath(QStringLiteral("drops.q1e"));
    page->buttonBank->click();
    const QList<int> normalUser = userEntries(bankOf(63, 8));
    ASSERT_GE(normalUser.size(), 4);
    CLibraryList_tollan* target = page->userBankList()->libraryList();
    const std::uint32_t token = page->dragToken();
    auto mime = [](const QByteArray& bytes) {
        auto data = std::make_unique<QMimeData>();
        data->setData(QString::fromLatin1(NS_ImportDrag_tollan::kMimeType), bytes);
        return data;
    };
    QByteArray seventeen = NS_ImportDrag_tollan::encode(token, 1, {0});
    seventeen.append('\0');
    QByteArray zero = NS_ImportDrag_tollan::encode(token, 0, {0});
    // The count starts at byte 8 in little-endian order, so clearing that byte turns 1 into 0. The
    // record keeps its 16 bytes, with one entry behind a count of 0.
    zero[8] = 0;
    QByteArray sized = NS_ImportDrag_tollan::encode(token, 0, {0, 1});
    // Two entries make 20 bytes and these four make 24. That is a possible size for three entries,
    // so it is the disagreement with the count of 2 that has to be noticed.
    sized.append("xxxx", 4);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool onFolder;
        bool accepted;
    };
    const Case cases[] = {
        {"entries on an entry", NS_ImportDrag_tollan::encode(token, 0, {0, 1}), false, true},
        {"bank on a folder", NS_ImportDrag_tollan::encode(token, 1, {0}), true, true},
        {"17-byte folder data", seventeen, true, false},
        {"kind 0 over a folder row", NS_ImportDrag_tollan::encode(token, 0, {0}), true, false},
        {"count 0", zero, false, false},
        {"size other than 12 + 4n", sized, false, false},
        {"another dialog's token", NS_ImportDrag_tollan::encode(token ^ 1, 0, {0}), false, false},
        {"a bank over an entry row", NS_ImportDrag_tollan::encode(token, 1, {0}), false, false},
        {"an entry the source view lacks", NS_ImportDrag_tollan::encode(token, 0, {0, 99}), false, false},
    };
    for (const Case& c : cases) {
        const auto data = mime(c.bytes);
        // Starts as IgnoreAction, so the check below also shows that a refused drop does not leave
        // a copy action behind.
        Qt::DropAction action = Qt::IgnoreAction;
        const bool accepted = c.onFolder
                                  ? ImportUserBankList::canDropOnFolder(target, normalUser.first(), data.get(), &action)
                                  : ImportUserBankList::canDropOnEntry(target, normalUser[1], data.get(), &action);
        EXPECT_EQ(accepted, c.accepted) << c.name;
        EXPECT_EQ(action, c.accepted ? Qt::CopyAction : Qt::IgnoreAction) << c.name;
    }
    // A normal voice never goes into a drum bank: the key names the drum user bank.
    const unsigned drumBank = bankOf(drumUserKey >> 16, (drumUserKey >> 8) & 0xFF);
    ASSERT_EQ(core().MAPI_getVoiceBankType(VoiceBank::Bank(drumBank)), 1);
    const QList<int> drumUser = userEntries(drumBank);
    ASSERT_FALSE(drumUser.isEmpty()) << "the user bank list shows the drum user bank";
    const auto normalVoice = mime(NS_ImportDrag_tollan::encode(token, 0, {0}));
    EXPECT_TRUE(ImportUserBankList::canDropOnEntry(target, normalUser[2], normalVoice.get(), nullptr));
    EXPECT_FALSE(ImportUserBankList::canDropOnEntry(target, drumUser.first(), normalVoice.get(), nullptr));
    // The page's own check has to agree with the drop check for the same voice and slots, since
    // the button and the drop lead to the same import.
    EXPECT_FALSE(page->canImport(0, drumUser.first()));
    EXPECT_TRUE(page->canImport(0, normalUser[2]));
    EXPECT_TRUE(callsStartingWith("setBankVoice").empty()) << "tests import nothing";
}

TEST_F(ImportDialogTest, ImportsFromALibraryFileTheCoreWroteStopAtTheBankEndAndWholeBanksStartAtItsFirstSlot) {
    const auto [normal1, files, users] = openInBankView(writeLibrary());
    ASSERT_FALSE(page->filePath().isEmpty()) << "the core reads its own document back";
    EXPECT_EQ(page->lblFileName->text(), QStringLiteral("library.q1e"));
    ASSERT_GE(files.size(), 5);
    ASSERT_GE(users.size(), 5);
    CLibraryList_tollan* target = page->userBankList()->libraryList();

    // Five voices dropped on the third-last slot: three are highlighted and imported.
    const auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(NS_ImportDrag_tollan::kMimeType),
                  NS_ImportDrag_tollan::encode(page->dragToken(), 0, {files[0], files[1], files[2], files[3], files[4]}));
    // Three slots remain from here to the end of the bank, so of the five voices in the record the
    // last two have nowhere to go and are left out.
    const int thirdLast = users[users.size() - 3];
    ASSERT_TRUE(ImportUserBankList::dropOnEntry(target, thirdLast, data.get(), nullptr));
    EXPECT_EQ(target->flashRows().size(), 3);
    EXPECT_EQ(callsStartingWith("setBankVoice").size(), 3u);
    // One send closes the batch, however many voices it wrote.
    EXPECT_EQ(callsStartingWith("sendStart").size(), 1u);
    // The prefix alone would let a longer value through, so each call found is compared in full
    // before they are counted.
    for (const std::string& edit : callsStartingWith("set 215/1/0=1")) EXPECT_EQ(edit, "set 215/1/0=1");
    EXPECT_EQ(callsStartingWith("set 215/1/0=1").size(), 3u);

    // Three voices from two slots before the end: two.
    core().clearCalls();
    page->importList()->bankView()->selectEntries({files[0], files[1], files[2]});
    target->setCurrentEntry(users[users.size() - 2]);
    // The button path takes its voices from the selection and its target from the current entry,
    // where the drop got both as arguments. It stops at the bank end in the same way.
    page->importClicked();
    const std::vector<std::string> two = callsStartingWith("setBankVoice");
    ASSERT_EQ(two.size(), 2u);
    // The recorded call starts with the bank and the slot number, which counts from 0: in a bank
    // of 128 the second-last slot is 126. The rest of the call is not compared.
    EXPECT_EQ(two[0].rfind("setBankVoice " + std::to_string(normal1) + " " + std::to_string(users.size() - 2), 0), 0u)
        << two[0];
    int bank = -1, number = -1;
    ASSERT_TRUE(page->userBankList()->slotOf(users.last(), &bank, &number));
    // The list shows slot numbers from 1, so the column reads one more than the number slotOf
    // gives.
    EXPECT_EQ(target->entryColumns(users.last()), QStringList{QString::number(number + 1)});

    // A whole bank: from the target bank's first slot, whichever was current.
    core().clearCalls();
    page->importList()->bankView()->selectEntries({});
    page->importList()->bankView()->selectFolderOf(files[3]);
    const auto folder = std::make_unique<QMimeData>();
    // The record names files[3], which only identifies the bank. The import still takes the whole
    // folder and starts at slot 0, although the current entry is the second-last slot from the
    // step before.
    folder->setData(QString::fromLatin1(NS_ImportDrag_tollan::kMimeType),
                    NS_ImportDrag_tollan::encode(page->dragToken(), 1, {files[3]}));
    ASSERT_TRUE(ImportUserBankList::dropOnFolder(target, users.first(), folder.get(), nullptr));
    const std::vector<std::string> whole = callsStartingWith("setBankVoice");
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(whole[0].rfind("setBankVoice " + std::to_string(normal1) + " 0 ", 0), 0u) << whole[0];
    // The shorter side sets the limit: a file bank of 100 voices going into 128 slots would write
    // 100.
    EXPECT_EQ(whole.size(), size_t(qMin(files.size(), users.size())));
}

// Each voice is queued for the instrument (online it may wait for the transfer
// flag) and the batch is sent, both with events running: a page freed in either
// wait (its window closed) is not touched afterwards, the batch ends, and what
// was written is sent.
TEST_F(ImportDialogTest, APageFreedWhileItsVoicesAreQueuedOrSentIsNotTouchedAfterwards) {
    struct Row {
        const char* wait;
        std::size_t written; // voices written of the two asked for
        bool complete;       // what the import answers
    };
    // A page freed while the first voice is being queued leaves that one written, skips the second
    // and makes the import answer false. Freed during the send, both voices are already written
    // and the answer is true.
    const Row rows[] = {{"setBankVoice", 1, false}, {"sendStart", 2, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wait);
        core().clearCalls();
        // The row before gave its page away to be deleted, so this row needs a new one.
        if (!page) makePage();
        const auto [normal1, files, users] = openInBankView(writeLibrary());
        ASSERT_FALSE(page->filePath().isEmpty());
        ASSERT_GE(files.size(), 2);
        ASSERT_GE(users.size(), 2);
        const QPointer<Import_tollan> watched(page.get());
        bool gone = false;
        core().waiting = row.wait;
        // release() gives up ownership because the wait deletes the page; a pointer still held
        // here would delete it again in TearDown.
        core().duringWait = [&] { gone = wait_test::freedInAWait(&core(), page.release()); };
        // Called through the QPointer, since page is already null by the time the import returns.
        EXPECT_EQ(watched->importEntries(files.mid(0, 2), users.first()), row.complete);
        // Cleared before the loop goes on: the lambda refers to gone, which ends with this pass,
        // and the next row's open must not run it.
        core().duringWait = nullptr;
        EXPECT_TRUE(gone) << "the wait ran no deferred delete";
        EXPECT_TRUE(watched.isNull());
        EXPECT_EQ(callsStartingWith("setBankVoice").size(), row.written);
        EXPECT_EQ(callsStartingWith("sendStart").size(), 1u);
    }
}

// The batch stops at the first failure, so the index of the failing voice is also the number
// written. A failure at index 0 writes nothing and must therefore send nothing.
TEST_F(ImportDialogTest, AFailingVoiceEndsTheBatchSendsWhatWasWrittenAndIsNamed) {
    const QString path = writeLibrary();
    const auto [normal1, files, users] = openInBankView(path);
    QString bankName;
    core().MAPI_getVoiceBankName(normal1, &bankName);
    ASSERT_GE(files.size(), 3);
    ASSERT_GE(users.size(), 3);
    const struct {
        const char* name;
        int failing;   // index into the batch
        bool unreadable; // else its write fails
        size_t written;
    } cases[] = {{"second voice unreadable", 1, true, 1},
                 {"second voice not written", 1, false, 1},
                 {"third voice unreadable", 2, true, 2},
                 {"first voice unreadable", 0, true, 0}};
    for (const auto& c : cases) {
        core().clearCalls();
        core().unreadable.clear();
        core().failWriteNumbers.clear();
        int bank = -1, number = -1;
        // The slot of the failing voice serves twice: its number makes the write fail, and bank
        // and number together name the target in the expected message.
        ASSERT_TRUE(page->userBankList()->slotOf(users[c.failing], &bank, &number));
        // The two failures strike at opposite ends: a voice is made unreadable by its key in the
        // file, while a write is made to fail by the slot number it goes to.
        if (c.unreadable) {
            std::uint32_t key = 0;
            ASSERT_TRUE(page->importList()->keyOf(files[c.failing], &key));
            core().unreadable = {key};
        } else {
            core().failWriteNumbers = {number};
        }
        EXPECT_FALSE(page->importEntries({files[0], files[1], files[2]}, users.first())) << c.name;
        EXPECT_EQ(callsStartingWith("setBankVoice").size(), c.written) << c.name << ": the rest is skipped";
        EXPECT_EQ(callsStartingWith("sendStart").size(), c.written > 0 ? 1u : 0u)
            << c.name << ": what was written is sent";
        const QList<QMessageBox*> boxes = warnings();
        ASSERT_EQ(boxes.size(), 1) << c.name;
        EXPECT_EQ(boxes[0]->parentWidget(), page.get());
        QString voice;
        // The box must name the voice that failed, not the first of the batch, so the name is
        // looked up by the failing index.
        ASSERT_TRUE(page->importList()->namesOf(files[c.failing], nullptr, &voice));
        EXPECT_EQ(boxes[0]->windowTitle(), QStringLiteral("NEBLA-TOLLAN Editor"));
        EXPECT_EQ(boxes[0]->text(),
                  QStringLiteral("Import into %1 failed: the voice \"%2\" could not be written. The voices before it "
                                 "were imported, the ones after it were not; try again.")
                      .arg(VornIMemAPI_tollan::storeTarget(unsigned(bank), number), voice))
            << c.name;
        closeWarnings();
    }
}

// A file the import cannot read, or not as what its name says, is refused in
// one box that names it and says why, and leaves nothing open.
TEST_F(ImportDialogTest, AFileTheImportCannotReadIsNamedAndLeavesNothingOpen) {
    const QString good = writeLibrary();
    // The host program's own document of the editor's state, as it saves one.
    tollan_test::MemoryStream stream;
    // This wraps the state in the host's framing, so the bytes hold a real editor state but are
    // not laid out as the editor's own file. A plain core document, as writeLibrary makes, would
    // be accepted.
    ASSERT_EQ(NS_PersistStream_tollan::saveFramedState(&stream, core()), S_OK);
    const QByteArray document = stream.bytes;
    ASSERT_FALSE(document.isEmpty());
    const QString notALibrary = QStringLiteral("the file cannot be read as a library file. Choose another library file.");
    const QString notADocument =
        QStringLiteral("the file is not a document of this editor. Choose a document of this editor.");
    // The suffix decides which check a file gets and so which reason is given: the same host bytes
    // are "not a document" under .q1e, but "cannot be read as a library file" under .tollan. An
    // empty file is reported as empty under either kind of name.
    const struct {
        const char* name;
        const char* file;
        QByteArray bytes;
        bool exists;
        QString said; // after "Import from "<file>" failed: "
    } cases[] = {
        {"missing", "missing.q1e", {}, false,
         QStringLiteral("the file cannot be read (No such file or directory). Check that the file is there and "
                        "yours to read.")},
        {"a host document", "session.tollan", document, true, notALibrary},
        // Under the name of an editor document it is checked as one.
        {"a host document under a library name", "session.q1e", document, true, notADocument},
        {"other bytes under a library name", "notes.q1e", QByteArray("plain text, no voices\n"), true, notADocument},
        {"other bytes under a library file's name", "notes.q0a", QByteArray("plain text, no voices\n"), true,
         notALibrary},
        {"empty", "empty.q0e", {}, true, QStringLiteral("the file is empty. Choose a complete copy.")},
        {"empty library file", "empty.q0a", {}, true, QStringLiteral("the file is empty. Choose a complete copy.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good file is opened first, so that empty views after the failing open prove they were
        // cleared and were not just empty from the start.
        page->openPath(good);
        ASSERT_EQ(page->filePath(), good);
        ASSERT_GT(page->importList()->bankView()->entryCount(), 0);
        ASSERT_TRUE(warnings().isEmpty()) << "a readable file is not warned about";

        const QString path = dir.filePath(QString::fromLatin1(c.file));
        if (c.exists) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        page->openPath(path);
        EXPECT_TRUE(page->filePath().isEmpty());
        EXPECT_TRUE(page->lblFileName->text().isEmpty());
        EXPECT_EQ(page->importList()->bankView()->entryCount(), 0);
        const QList<QMessageBox*> boxes = warnings();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]->parentWidget(), page.get());
        EXPECT_EQ(boxes[0]->icon(), QMessageBox::Critical);
        EXPECT_EQ(boxes[0]->windowTitle(), QStringLiteral("NEBLA-TOLLAN Editor"));
        // Compared as std::string so that a mismatch prints as readable text.
        EXPECT_EQ(boxes[0]->text().toStdString(),
                  (QStringLiteral("Import from \"%1\" failed: ").arg(QDir::toNativeSeparators(path)) + c.said)
                      .toStdString());
        closeWarnings();
    }
}

// An editor document is checked whole, as File > Open checks it, before
// anything of it is listed: one cut in half, or a real head followed by
// zeros, is refused with the Open's reason and lists nothing, so none of its
// voices can be imported from the missing part. The whole document lists.
TEST_F(ImportDialogTest, ADamagedEditorDocumentIsRefusedWithTheOpensReasonBeforeAnythingIsListed) {
    QByteArray whole;
    ASSERT_TRUE(core().getVornEditorFileData(whole));
    const qint64 size = whole.size();
    // Where the part that runs past the cut ends, as the check reads the layout.
    const QByteArray half = whole.left(size / 2);
    // The check itself supplies the announced byte count for the expected message, because it
    // depends on which part of the document the cut falls in. The kind is asserted next, since the
    // count is only used for a file found to be cut short.
    const Vorn_Document::Fault cut =
        CEditorProjectFile::layoutFault(reinterpret_cast<const UINT8*>(half.constData()), UINT64(half.size()));
    ASSERT_EQ(cut.kind, Vorn_Document::Fault::Kind::CutShort);
    const struct {
        const char* name;
        QByteArray bytes;
        QString said; // after "Import from "<file>" failed: "
    } cases[] = {
        {"cut in half", half,
         QStringLiteral("the file is cut short: its parts announce %1 bytes, %2 are there. Choose a complete copy.")
             .arg(qint64(cut.announced))
             .arg(half.size())},
        {"a real head and zeros", whole.left(64) + QByteArray(3000, 0),
         QStringLiteral("its contents do not fit the document format. Choose an undamaged copy.")},
        {"one byte too many", whole + QByteArray(1, 0),
         QStringLiteral("the file is longer than its parts announce: they announce %1 bytes, %2 are there. Choose "
                        "an undamaged copy.")
             .arg(size)
             .arg(size + 1)},
    };
    // The upper-case suffixes must be recognised as editor documents too; otherwise these files
    // would not be refused with the document check's reasons.
    for (const char* suffix : {".Q1E", ".Q0E"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + suffix);
            const QString path = dir.filePath(QString::fromLatin1(c.name).replace(u' ', u'-') + QLatin1String(suffix));
            {
                // The inner scope closes the file, so all of its bytes are written before the page
                // opens it.
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(c.bytes), c.bytes.size());
            }
            core().clearCalls();
            page->openPath(path);
            EXPECT_TRUE(page->filePath().isEmpty());
            EXPECT_EQ(page->importList()->bankView()->entryCount(), 0);
            EXPECT_EQ(page->importList()->categoryView()->entryCount(), 0);
            const QList<QMessageBox*> boxes = warnings();
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0]->icon(), QMessageBox::Critical);
            EXPECT_EQ(boxes[0]->text().toStdString(),
                      (QStringLiteral("Import from \"%1\" failed: ").arg(path) + c.said).toStdString());
            closeWarnings();
        }
    }
    const QString library = writeLibrary();
    page->openPath(library);
    EXPECT_FALSE(page->filePath().isEmpty());
    ASSERT_GT(page->importList()->bankView()->entryCount(), 0);
    EXPECT_TRUE(warnings().isEmpty());

    // Damaged after it was listed: a voice is read from it only once the
    // document passes the check again.
    std::uint32_t key = 0;
    // Stops at the first entry that gives a key other than 0, because the views also list voices
    // that have no importable key.
    for (int entry = 0; key == 0 && entry < page->importList()->bankView()->entryCount(); ++entry)
        page->importList()->keyOf(entry, &key);
    ASSERT_NE(key, 0u);
    QByteArray voice;
    // Reading succeeds while the file is whole, which ties the failure below to the damage and not
    // to the key.
    ASSERT_EQ(core().MAPI_getVoiceDataFromFile(library, key, voice), S_OK);
    {
        QFile file(library);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(half), half.size());
    }
    // Emptied so that bytes from the successful read cannot be taken for output of the failing
    // one.
    voice.clear();
    EXPECT_EQ(core().MAPI_getVoiceDataFromFile(library, key, voice), E_FAIL);
    EXPECT_TRUE(voice.isEmpty());
    EXPECT_EQ(core().lastLibraryFileEnding().reason, Transfer::Reason::FileCutShort);
}

TEST_F(ImportDialogTest, TheImportButtonShowsOnlyForAFittingChoice) {
    core().fakeCatalogue = true;
    core().catalogue = {{0x3F0800, QStringLiteral("35:35:Normal")}, {0x3F2800, QStringLiteral("35:35:Drum")}};
    page->openPath(QStringLiteral("fit.q1e"));
    // isVisible() is true only when the parents are shown as well, so without this the button
    // would count as invisible in every case.
    page->show();
    const QList<int> normalUser = userEntries(bankOf(63, 8));
    ASSERT_FALSE(normalUser.isEmpty());
    EXPECT_FALSE(page->btnImport->isVisible());
    // Category view: a category folder alone never shows it.
    page->importList()->categoryView()->selectFolderOf(0);
    page->userBankList()->libraryList()->setCurrentEntry(normalUser.first());
    // Called directly after the selection has been set from code, so the button is brought up to
    // date before it is checked.
    page->selectChanged();
    EXPECT_FALSE(page->btnImport->isVisible());

    page->buttonBank->click();
    ImportList* list = page->importList();
    int normal = -1, drum = -1;
    for (int e = 0; e < list->records(ImportList::kBankView).size(); ++e)
        (list->records(ImportList::kBankView)[e].key == 0x3F0800 ? normal : drum) = e;
    ASSERT_GE(normal, 0);
    page->userBankList()->libraryList()->setCurrentEntry(normalUser.first());
    list->bankView()->selectEntries({normal});
    page->selectChanged();
    EXPECT_TRUE(page->btnImport->isVisible());
    ASSERT_GE(drum, 0);
    ASSERT_EQ(core().MAPI_getVoiceBankType(VoiceBank::Bank(list->records(ImportList::kBankView)[drum].bank)), 1)
        << "the file's second voice is a drum voice";
    const QList<int> drumUser = userEntries(bankOf(63, 40));
    ASSERT_FALSE(drumUser.isEmpty());
    struct Choice {
        const char* name;
        int file;
        int user;
        bool shown;
    };
    // Button and drop have to give the same answer for each pair, and a pair fits only when voice
    // and bank are of the same type. The four rows cover both types on both sides.
    const Choice choices[] = {{"normal into normal", normal, normalUser.first(), true},
                              {"drum into normal", drum, normalUser.first(), false},
                              {"drum into drum", drum, drumUser.first(), true},
                              {"normal into drum", normal, drumUser.first(), false}};
    CLibraryList_tollan* target = page->userBankList()->libraryList();
    for (const Choice& c : choices) {
        target->setCurrentEntry(c.user);
        list->bankView()->selectEntries({c.file});
        page->selectChanged();
        EXPECT_EQ(page->btnImport->isVisible(), c.shown) << c.name;
        // A drop of the same voice on the same slot.
        const auto data = std::make_unique<QMimeData>();
        data->setData(QString::fromLatin1(NS_ImportDrag_tollan::kMimeType),
                      NS_ImportDrag_tollan::encode(page->dragToken(), 0, {c.file}));
        EXPECT_EQ(ImportUserBankList::canDropOnEntry(target, c.user, data.get(), nullptr), c.shown) << c.name;
    }
    EXPECT_TRUE(callsStartingWith("setBankVoice").empty());
}

// The order of the two cuts shows in "/mnt/x\y\c.k7e": the slash leaves "x\y\c.k7e", then the
// backslash leaves "c.k7e". A path that ends in a slash leaves an empty name.
TEST(ImportFileName, CutAfterTheLastSlashThenTheLastBackslash) {
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {{"plain.q1e", "plain.q1e"},
                 {"/home/u/lib/a.q1e", "a.q1e"},
                 {"C:\\dir\\b.q0e", "b.q0e"},
                 {"/mnt/x\\y\\c.k7e", "c.k7e"},
                 {"a\\b/c.q1e", "c.q1e"},
                 {"/dir/", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Import_tollan::bareFileName(QString::fromLatin1(c.path)), QString::fromLatin1(c.shown)) << c.path;
}

TEST_F(ImportDialogTest, TheFileButtonUsesTheChooserAndKeepsTheFolder) {
    const QString path = writeLibrary();
    // Static, so that the chooser can use them without capturing anything. They outlive the test,
    // which is why the answer is assigned here and not given as an initial value.
    static QString s_answer;
    static QString s_folder;
    s_answer = path;
    Import_tollan::fileChooser = [](QWidget*, const QString& folder, const QString& filter) {
        s_folder = folder;
        EXPECT_TRUE(filter.startsWith(QStringLiteral("NEBLA-TOLLAN Editor Files (*.q1e);;")));
        return s_answer;
    };
    page->fileOpenClicked();
    EXPECT_EQ(page->filePath(), path);
    // An empty answer from the chooser stands for a cancelled dialog.
    s_answer.clear();
    page->fileOpenClicked();
    EXPECT_EQ(page->filePath(), path) << "a cancel keeps the open file";
    // The second call was given the folder of the file opened by the first. Both sides are made
    // canonical because the temporary folder may be reached through a symbolic link.
    EXPECT_EQ(QDir(s_folder).canonicalPath(), QDir(dir.path()).canonicalPath());
    // Without a preference store nothing opens.
    core().withPrefs = false;
    // The chooser would name another file, so an unchanged path shows that its answer was not
    // used.
    s_answer = QStringLiteral("/nowhere/else.q1e");
    page->fileOpenClicked();
    EXPECT_EQ(page->filePath(), path);
}

// The shell, when a page is destroyed, deletes the page's children one by one
// from a list it took first; the lists' menu filters are children of the page
// too, so a list must not have deleted its filter by then.
TEST_F(ImportDialogTest, ThePagesChildrenDeletedOneByOneFromATakenListAsTheShellDoes) {
    ASSERT_NE(page->importList()->eventFilterObject(), nullptr);
    ASSERT_NE(page->userBankList()->eventFilterObject(), nullptr);
    EXPECT_EQ(page->importList()->eventFilterObject()->parent(), page.get());
    // destroyed is emitted before QObject deletes the children itself, so they are all still there
    // to be listed. If deleting one child also deleted another in the copied list, the loop would
    // delete that one twice.
    QObject::connect(page.get(), &QObject::destroyed, [](QObject* o) {
        const QObjectList children = o->children();
        for (QObject* child : children) delete child;
    });
    page.reset();
    // No event loop runs here, so deletions that were put off are carried out now, and a bad one
    // shows within this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Without a page there is no parent to delete the filters, so the lists must see to it themselves.
// The deletion may be deferred, hence the posted events are run after the scope ends and before
// the pointers are checked.
TEST_F(ImportDialogTest, AParentlessListStillHasItsFilterDeleted) {
    QPointer<CImportEventFilter> filter;
    QPointer<CUserBankEventFilter> userFilter;
    {
        ImportList list(nullptr, &core(), ImportList::kBankView, 1);
        ImportUserBankList users(nullptr, &core());
        filter = list.eventFilterObject();
        userFilter = users.eventFilterObject();
        ASSERT_TRUE(filter && userFilter);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(filter.isNull());
    EXPECT_TRUE(userFilter.isNull());
}
