// The Import dialog end to end: the real editor core and shell with the
// add-ons of the bundle, offscreen, and the simulated instrument as a program
// over a JACK server of the test's. Voices imported while off line stay in the
// editor; on line they reach the instrument at the end of the batch.
#include "platform/host/tests/JackEditorEndToEnd.h"

#include "addons/importstore/ImportDialog.h"
#include "addons/importstore/ImportStoreIEditorExtensions.h"
#include "addons/librarylist/LibraryList.h"
#include "console/SynchronousBulkSender.h"
#include "console/VornIMemAPI.h"
#include "host/shell/CompIMPInitialise.h"
#include "platform/host/HostApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using tollan_host::HostApplication;
using ImportPage = ImportStoreIEditorExtensions<Import_tollan>;

// The bulk dumps among the instrument's received lines from index `from` on:
// F0 43 0n 7F 1C, byte count, address (bytes 7 to 9), data, checksum, F7.
std::vector<std::vector<int>> importE2eDumps(const std::vector<std::string>& lines, std::size_t from) {
    std::vector<std::vector<int>> dumps;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find(" in ") == std::string::npos) continue;
        const std::size_t at = lines[i].find("F0 43 ");
        if (at == std::string::npos) continue;
        std::vector<int> dump = host_test::hexBytes(lines[i], at);
        if (dump.size() >= 12 && dump[2] >> 4 == 0) dumps.push_back(std::move(dump));
    }
    return dumps;
}

class ImportEndToEndTest : public host_test::JackEditorTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        JackEditorTest::SetUp();
    }
    void TearDown() override {
        delete page.data();
        Import_tollan::fileChooser = s_platformChooser;
        JackEditorTest::TearDown();
    }

    // The editor's own document as a library file, opened through the file
    // button with the chooser answering it.
    void openLibrary() {
        // Three voices of Normal User 1 named apart, so the file's voices are
        // told from what the slots held.
        unsigned bank = 0;
        ASSERT_EQ(editor->MAPI_getVoiceBankFromMSBLSB(63, 8, &bank), S_OK);
        for (int i = 0; i < 3; ++i) {
            QByteArray voice;
            ASSERT_EQ(editor->MAPI_getBankVoiceParam(voice, VoiceBank::Bank(bank), i), S_OK);
            const QByteArray text = "0:0:" + kNames[i];
            ASSERT_EQ(editor->MAPI_setBankVoiceParam(text.constData(), voice, VoiceBank::Bank(bank), i),
                      S_OK);
        }
        QByteArray document;
        ASSERT_TRUE(editor->getVornEditorFileData(document));
        s_path = files.filePath(QStringLiteral("library.q1e"));
        QFile file(s_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(document), document.size());
        file.close();
        page = new ImportPage(nullptr, nullptr);
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_EQ(page->attachMemAPI(editor), S_OK);
        page->show();
        Import_tollan::fileChooser = [](QWidget*, const QString&, const QString&) { return s_path; };
        page->fileOpenClicked();
        ASSERT_EQ(page->filePath(), s_path);
        page->buttonBank->click();
    }

    // Imports the first three voices of the file's Normal User 1 into its slots
    // `first` to `first` + 2, as the Import button does; the names the user
    // bank list shows for them afterwards.
    QStringList importThree(int first) {
        unsigned bank = 0;
        EXPECT_EQ(editor->MAPI_getVoiceBankFromMSBLSB(63, 8, &bank), S_OK);
        QString bankName;
        editor->MAPI_getVoiceBankName(bank, &bankName);
        CLibraryList_tollan* view = page->importList()->bankView();
        QList<int> fileEntries;
        for (int f = 0; f < view->folderCount(); ++f)
            if (view->folderName(f) == bankName) fileEntries = view->folderMembers(f);
        QList<int> users;
        CLibraryList_tollan* target = page->userBankList()->libraryList();
        for (int e = 0; e < target->entryCount(); ++e) {
            int b = -1;
            if (page->userBankList()->slotOf(e, &b, nullptr) && unsigned(b) == bank) users << e;
        }
        if (fileEntries.size() < 3 || users.size() < first + 3) {
            ADD_FAILURE() << "the file or the user banks lack Normal User 1";
            return {};
        }
        view->selectEntries(fileEntries.mid(0, 3));
        target->setCurrentEntry(users[first]);
        page->selectChanged();
        EXPECT_TRUE(page->btnImport->isVisible());
        page->importClicked();
        QStringList shown;
        for (int i = 0; i < 3; ++i)
            shown << target->entryName(users[first + i]);
        QStringList expected;
        for (int i = 0; i < 3; ++i)
            expected << view->entryName(fileEntries[i]);
        EXPECT_EQ(shown, expected) << "the user bank list shows the imported names";
        EXPECT_EQ(shown, (QStringList{QString::fromLatin1(kNames[0]), QString::fromLatin1(kNames[1]),
                                      QString::fromLatin1(kNames[2])}));
        return shown;
    }

    static inline const QByteArray kNames[3] = {"Far Away Bells", "Deep Glass Pad", "Night Choir"};
    static inline const Import_tollan::FileChooser s_platformChooser = Import_tollan::fileChooser;
    static inline QString s_path;
    QTemporaryDir files;
    QPointer<ImportPage> page;
};

// One editor and one instrument: off line first, then on line.
TEST_F(ImportEndToEndTest, OffLineNothingIsSentOnLineTheThreeVoicesReachTheInstrument) {
    openLibrary();
    if (HasFatalFailure()) return;

    // Off line (connected, not synchronised): the voices stay in the editor.
    ASSERT_NE(editor->MAPI_getIndParam(216, 3, 0, false, nullptr), 2);
    std::size_t before = sim->lines().size();
    importThree(0);
    // The editor never started a transfer: nothing queued, nothing sent.
    ASSERT_NE(editor->bulkSender(), nullptr);
    EXPECT_TRUE(editor->bulkSender()->isQueueEmpty());
    EXPECT_FALSE(editor->bulkSender()->isRunningTransfer());
    EXPECT_TRUE(importE2eDumps(sim->lines(), before).empty()) << "an off-line import sent dumps";

    goOnline();
    if (HasFatalFailure()) return;
    before = sim->lines().size();
    importThree(4);
    // The send ran to its end inside the import; the editor stays on line.
    EXPECT_EQ(editor->MAPI_getIndParam(216, 3, 0, false, nullptr), 2) << "the transfer failed";
    const std::vector<std::string> lines = sim->lines();
    const std::vector<std::vector<int>> dumps = importE2eDumps(lines, before);
    ASSERT_FALSE(dumps.empty()) << "no dump reached the instrument";
    // Each voice goes as one file dump whose address ends in its slot, all
    // in the same bank.
    std::vector<int> voiceSlots;
    std::set<int> banks;
    for (const std::vector<int>& dump : dumps) {
        EXPECT_TRUE(host_test::bulkChecksumValid(dump));
        if (dump.size() < 100) continue;
        voiceSlots.push_back(dump[9]);
        banks.insert(dump[8]);
    }
    EXPECT_EQ(voiceSlots, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(banks.size(), 1u);
    for (std::size_t i = before; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find("refused"), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("checksum"), std::string::npos) << lines[i];
    }
}

} // namespace
