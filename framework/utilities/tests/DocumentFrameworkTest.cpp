/*
 * Tests how a document class saves, loads, names and discards its contents, with dialogs that
 * answer from a script in place of the user. A small document of text records stands in for a real
 * editor; it counts the calls it gets and can be told to fail, while the scripted dialogs queue
 * answers and keep each request and message box. A test queues the answers first, then runs a save
 * or load, then compares the returned code, the boxes, the flags, the records and the bytes on
 * disk. Answers are used up front to back, so a dialog beyond the script is itself a failure. The
 * last group drives the standard open-file dialog instead, typing names into it from a timer.
 */
#include "framework/utilities/DocumentFramework.h"

#include "framework/utilities/ComSupport.h"

#include "framework/utilities/testing/OpenDialogDriver.h"
#include "QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

using NS_Utilities_tollan::TDocuDialogs;
using NS_Utilities_tollan::TDocuSaveLoad;

namespace {

// The array holds five bytes, the last a terminating zero; writer and reader both pass a length of
// 4, so only the letters reach the file.
constexpr char kMagic[] = "NTDC";
// Must match, letter for letter, the entry built from the registered pair, since the tests compare
// it with the filter the save dialog receives and with the start of the joined prompt.
const QString kNativeFilter = QStringLiteral("Editor Files (*.q1e)");
const QString kOtherFilter = QStringLiteral("Other Files (*.abc)");

// Answers every dialog from a script and records every message box.
class ScriptedDialogs : public TDocuDialogs {
public:
    // One scripted choice in a file dialog. An empty `file` plays the user pressing Cancel, and
    // the filter is then empty too in these tests.
    struct FileAnswer {
        QString file;
        QString filter;
    };
    // One box as it was shown. `kind` tells which of the four calls made it: "question",
    // "overwrite", "critical" or "warning".
    struct Message {
        QString kind;
        // Kept for comparison by address only; the record does not own the widget.
        QWidget* parent;
        QString caption;
        QString text;
    };
    struct FileRequest {
        QString caption;
        // For an open request this is the folder handed in, for a save request the proposed path
        // including the name.
        QString start;
        QString filter;
    };

    QString openFileName(const QString& caption, const QString& folder, const QString& filter,
                         QString* selectedFilter) override {
        // Noted before the script is consulted, so a request is on record even when no answer was
        // left for it.
        openRequests.push_back({caption, folder, filter});
        return answerFile(openAnswers, selectedFilter);
    }
    QString saveFileName(const QString& caption, const QString& proposal, const QString& filter,
                         QString* selectedFilter) override {
        saveRequests.push_back({caption, proposal, filter});
        return answerFile(saveAnswers, selectedFilter);
    }
    Answer askSaveChanges(QWidget* parent, const QString& caption, const QString& text) override {
        // Questions go into the same list as warnings and refusals, so an index into `messages`
        // also proves the order: a question about unsaved changes at 0, the refusal that followed
        // it at 1.
        messages.push_back({QStringLiteral("question"), parent, caption, text});
        return answer(saveChangesAnswers);
    }
    Answer askOverwrite(QWidget* parent, const QString& caption, const QString& text) override {
        messages.push_back({QStringLiteral("overwrite"), parent, caption, text});
        return answer(overwriteAnswers);
    }
    void critical(QWidget* parent, const QString& caption, const QString& text) override {
        messages.push_back({QStringLiteral("critical"), parent, caption, text});
    }
    void warning(QWidget* parent, const QString& caption, const QString& text) override {
        messages.push_back({QStringLiteral("warning"), parent, caption, text});
    }

    // The four queues are independent: an answer meant for the overwrite question cannot be taken
    // by the save-changes question, and each queue is emptied from the front.
    std::deque<FileAnswer> openAnswers;
    std::deque<FileAnswer> saveAnswers;
    std::deque<Answer> saveChangesAnswers;
    std::deque<Answer> overwriteAnswers;
    std::vector<FileRequest> openRequests;
    std::vector<FileRequest> saveRequests;
    // Holds message boxes and questions only. File dialogs are found in the two request lists, so
    // an empty `messages` does not mean that no dialog was opened.
    std::vector<Message> messages;

private:
    // Takes the next answer off the queue and hands its filter back through the pointer. With
    // nothing queued it marks the test failed and returns an empty name, which counts as Cancel,
    // so the code under test backs out and the test can still finish.
    static QString answerFile(std::deque<FileAnswer>& script, QString* selectedFilter) {
        if (script.empty()) {
            ADD_FAILURE() << "a file dialog the script did not expect";
            return QString();
        }
        const FileAnswer next = script.front();
        script.pop_front();
        // The caller may pass null when it has no interest in the filter.
        if (selectedFilter) *selectedFilter = next.filter;
        return next.file;
    }
    static Answer answer(std::deque<Answer>& script) {
        if (script.empty()) {
            ADD_FAILURE() << "a question the script did not expect";
            // ADD_FAILURE does not leave the function, so a value is still needed; Cancel ends the
            // operation under test and changes nothing.
            return Cancel;
        }
        const Answer next = script.front();
        script.pop_front();
        return next;
    }
};

// A document of text records: "NTDC", type index, count, then each record as
// a 32-bit length and its UTF-8 bytes. Records are read straight into the
// document, so a reader that stops half-way leaves a half-read document.
class TestDocument : public TDocuSaveLoad {
public:
    // The order of registration fixes the type indices: .q1e is 0 and .abc is 1. The header check,
    // the default extension and the expected indices in the tests all depend on it.
    TestDocument() {
        DSL_registerExtension(QStringLiteral(".q1e"), QStringLiteral("Editor Files"));
        DSL_registerExtension(QStringLiteral(".abc"), QStringLiteral("Other Files"));
    }

    QString DSL_moduleName() const override { return QStringLiteral("Test Module"); }
    HRESULT DSL_newSession() override {
        // Asks about unsaved changes first. A negative result, such as E_ABORT after Cancel,
        // returns before the erase, so the records survive a refused new session.
        const HRESULT result = DSL_discardCurrentDocument(nullptr, 0);
        if (result < 0) return result;
        DSL_eraseCurrentDocument(0);
        return S_OK;
    }
    // Writes a 12-byte header (4 of magic, 4 of type, 4 of count) and then the records. One record
    // "one" gives 12 + 4 + 3 = 19 bytes; the tests that cut files short compute with these sizes.
    HRESULT DSL_saveViaStream(QDataStream& stream, int typeIndex) override {
        ++saveCalls;
        streamVersion = stream.version();
        if (failSave) {
            // Some bytes go out before the failure, so a test can tell whether a half-written save
            // ever reaches the file that was there before.
            stream.writeRawData("partial", 7);
            return E_FAIL;
        }
        stream.writeRawData(kMagic, 4);
        stream << static_cast<quint32>(typeIndex) << static_cast<quint32>(records.size());
        for (const QString& record : records) {
            // The length counts UTF-8 bytes, not characters: the five letters of "zw\xC3\xB6lf"
            // take six bytes. Taking it from the string instead would leave the reader out of step
            // with the next record.
            const QByteArray bytes = record.toUtf8();
            stream << static_cast<quint32>(bytes.size());
            stream.writeRawData(bytes.constData(), static_cast<int>(bytes.size()));
        }
        return S_OK;
    }
    // Appends to `records` without clearing them, so whoever calls it must have emptied the
    // document first; otherwise the old records would stand in front of the loaded ones. An early
    // return leaves the records read so far in place.
    HRESULT DSL_loadViaStream(QDataStream& stream, int typeIndex) override {
        ++loadCalls;
        lastLoadType = typeIndex;
        streamVersion = stream.version();
        // The header is read again here, as the stream is expected at its start and not where the
        // test before the load stopped.
        if (!readHeader(stream, typeIndex)) return E_FAIL;
        quint32 count = 0;
        stream >> count;
        for (quint32 i = 0; i < count; ++i) {
            quint32 length = 0;
            stream >> length;
            // A length field cut in the middle shows only in the stream's status. The lenient mode
            // passes over this check and the next, to play a reader that takes no notice of the
            // end of the data.
            if (stream.status() != QDataStream::Ok && !lenient) return E_FAIL;
            // Compares the claimed length with what is left before any buffer is made: a record
            // that claims 3 bytes where 2 remain is refused here.
            if (length > stream.device()->bytesAvailable() && !lenient) return E_FAIL;
            // A lenient reader gets here with a length nobody has checked; the limit of 65536
            // bytes keeps a damaged length field from asking for gigabytes.
            QByteArray bytes(static_cast<qsizetype>(qMin<qint64>(length, 1 << 16)), '\0');
            // The count of bytes read is not looked at. In lenient mode a short read leaves zeros
            // at the end of the record and the function still reports S_OK, so a refusal has to
            // come from the caller.
            stream.readRawData(bytes.data(), static_cast<int>(bytes.size()));
            records.append(QString::fromUtf8(bytes));
        }
        return S_OK;
    }
    // Returns 0 to accept the file and 1 to refuse it. It looks at the magic and the type alone
    // and leaves `records` as they are, so a file cut further on passes here and fails in the
    // read.
    int DSL_loadTest(QDataStream& stream, int typeIndex) override {
        ++loadTestCalls;
        return readHeader(stream, typeIndex) ? 0 : 1;
    }
    void DSL_eraseCurrentDocument(int) override {
        ++eraseCalls;
        records.clear();
        setDocumentNamed(false);
        setDocumentDirty(false);
        // An empty name makes the next request for the document's name draw a new untitled one,
        // which is how the tests get from "Untitled 1" to "Untitled 2".
        setDocumentName(QString());
    }
    // Turns the document into the named, clean one of the given file. Tests also call it directly
    // to have a named document without writing any file.
    void DSL_updateDocumentStatus(QString& fileName) override {
        ++statusUpdates;
        setDocumentName(fileName);
        setDocumentNamed(true);
        setDocumentDirty(false);
    }
    QString DSL_hostAppName() const override { return QStringLiteral("Test Host"); }
    QString DSL_documentKind() const override { return kind; }

    // Changes the document as a user would: the record is added and the dirty flag goes up. Tests
    // that write to `records` directly leave the flag alone, and so are not asked about unsaved
    // changes.
    void edit(const QString& record) {
        records.append(record);
        setDocumentDirty(true);
    }

    QStringList records;
    // Shown after " - " in the captions of the boxes; when it is empty the caption has no such
    // ending.
    QString kind;
    // Makes every write fail, both to a file and to the copy of the current document a load keeps
    // for putting it back.
    bool failSave = false;
    // Turns off the reader's two checks on record lengths; the header is still checked.
    bool lenient = false;
    int saveCalls = 0;
    int loadCalls = 0;
    int loadTestCalls = 0;
    int eraseCalls = 0;
    int statusUpdates = 0;
    // Stays -1 until the reader itself is entered; a refusal by the header test does not change
    // it.
    int lastLoadType = -1;
    int streamVersion = 0;

private:
    // Reads the first 8 bytes and leaves the stream at the record count. False for a file shorter
    // than the magic, for other letters, and for a type that differs from the index of the chosen
    // filter, so a type 1 file picked under the native filter is refused.
    static bool readHeader(QDataStream& stream, int typeIndex) {
        char magic[4] = {};
        if (stream.readRawData(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0) return false;
        quint32 type = 0;
        stream >> type;
        // The status has to be tested as well as the value: a file that ends right after the magic
        // leaves `type` at 0, which would pass for a file of type 0.
        return stream.status() == QDataStream::Ok && type == static_cast<quint32>(typeIndex);
    }
};

// A document owner that is itself a window.
class WidgetDocument : public QWidget, public TestDocument {};

// A file that cannot be opened gives an empty array, the same as an empty file; comparing with the
// bytes of a document, which has at least its header, fails in both cases.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and took every byte. It creates the file or empties an existing
// one, but does not create folders.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The folder expected when a working directory cannot be used: the platform's documents folder, or
// the home folder where there is none, ending in exactly one added slash if it had none.
QString documentsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// The bytes of a saved document with the given records.
QByteArray documentBytes(const QStringList& records, int typeIndex = 0) {
    // Uses the writer of a document of its own, so the counters and flags of the one under test
    // stay as they are. The stream keeps its default version; raw bytes and 32-bit numbers are
    // written alike in all versions, so the result can be compared with a saved file.
    TestDocument source;
    source.records = records;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    source.DSL_saveViaStream(stream, typeIndex);
    return bytes;
}

// Gives each test a fresh temporary folder, a script with no answers and an empty document that
// asks this script. A dialog the test did not prepare therefore fails it.
class DocumentFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An unusable folder ends the set-up here, and the test body is then not run.
        ASSERT_TRUE(folder.isValid());
        document.DSL_setDialogs(&dialogs);
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // A document saved as name.q1e holding records, named and clean.
    void saveNamed(const QString& name, const QStringList& records) {
        // Set directly and not through edit(), so the document is not dirty beforehand. It must
        // have no name yet, or the save would go ahead without the dialog and leave the queued
        // answer for a later one.
        document.records = records;
        dialogs.saveAnswers.push_back({path(name), kNativeFilter});
        // ASSERT leaves only this helper; the calling test carries on with the failure already
        // recorded.
        ASSERT_EQ(document.DSL_save(nullptr, 0), S_OK);
    }

    // Members are destroyed in reverse order: the document goes before the dialogs it was given a
    // pointer to, and the folder is removed last.
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    TestDocument document;
};

// ---- Names, filters and extensions ------------------------------------------------------

TEST_F(DocumentFrameworkTest, PromptAndUntitledNames) {
    EXPECT_EQ(document.DSL_prompt(), QStringLiteral("Editor Files (*.q1e);;Other Files (*.abc)"));
    EXPECT_EQ(document.DSL_defaultExt(), QStringLiteral(".q1e"));
    EXPECT_EQ(document.DSL_documentName(), QStringLiteral("Untitled 1"));
    // Asked twice on purpose: the untitled number is drawn once and then kept until the document
    // is emptied, when the next one is 2.
    EXPECT_EQ(document.DSL_documentName(), QStringLiteral("Untitled 1"));
    document.DSL_eraseCurrentDocument(0);
    EXPECT_EQ(document.DSL_documentName(), QStringLiteral("Untitled 2"));
    EXPECT_FALSE(document.DSL_documentDirty());
    EXPECT_FALSE(document.DSL_documentFlag());
}

// The file the document is: none for a new one, even once a name was drawn for
// it; the saved file while a question or a cancelled dialog has the named flag
// down; none again once the document is emptied, and a drawn name put back by
// a refused load is no file either.
TEST_F(DocumentFrameworkTest, TheDocumentsFileIsNeverADrawnNameAndOutlivesTheNamedFlag) {
    // Asking for the name is what draws it; without this call the check on the next line would not
    // show that a drawn name is not taken for a file.
    EXPECT_EQ(document.DSL_documentName(), QStringLiteral("Untitled 1"));
    EXPECT_TRUE(document.DSL_documentFile().isEmpty());

    saveNamed(QStringLiteral("kept.q1e"), {QStringLiteral("one")});
    const QString kept = path(QStringLiteral("kept.q1e"));
    EXPECT_EQ(document.DSL_documentFile(), kept);
    document.edit(QStringLiteral("two"));
    dialogs.saveChangesAnswers.push_back(TDocuDialogs::No);
    // Answering No and then cancelling the open dialog leaves the document with its named flag
    // down, the state in which the file must still be known.
    dialogs.openAnswers.push_back({QString(), QString()});
    EXPECT_EQ(document.DSL_load(nullptr, 0), E_ABORT);
    ASSERT_FALSE(document.DSL_documentFlag());
    EXPECT_EQ(document.DSL_documentFile(), kept);
    dialogs.saveAnswers.push_back({QString(), QString()});
    EXPECT_EQ(document.DSL_saveAs(nullptr, 0), E_ABORT);
    EXPECT_EQ(document.DSL_documentFile(), kept);

    document.DSL_eraseCurrentDocument(0);
    EXPECT_TRUE(document.DSL_documentFile().isEmpty());
    EXPECT_EQ(document.DSL_documentName(), QStringLiteral("Untitled 2"));
    // Refused before the read, and refused by the read after the document was
    // emptied and put back.
    const QByteArray good = documentBytes({QStringLiteral("one"), QStringLiteral("two")});
    const QString wrong = path(QStringLiteral("wrong.q1e"));
    const QString cut = path(QStringLiteral("cut.q1e"));
    // The conversion to a byte array ends at the first zero, so the file holds four letters. They
    // are not the magic, and the header test refuses it before anything is erased.
    ASSERT_TRUE(writeAll(wrong, "XXXX\0\0\0\0"));
    // The whole file has 12 + 7 + 7 = 26 bytes. With 25 the header and "one" are read well, then
    // the last record claims 3 bytes where 2 are left, so the refusal comes from the reader.
    ASSERT_TRUE(writeAll(cut, good.left(good.size() - 1)));
    for (const QString& refused : {wrong, cut}) {
        SCOPED_TRACE(refused.toStdString());
        // A dirty document is what brings up the save-changes question, so that each pass uses up
        // the answer queued on the next line.
        document.edit(QStringLiteral("three"));
        dialogs.saveChangesAnswers.push_back(TDocuDialogs::No);
        dialogs.openAnswers.push_back({refused, kNativeFilter});
        EXPECT_EQ(document.DSL_load(nullptr, 0), NS_Utilities_tollan::kDocumentFailureTold);
        EXPECT_EQ(document.DSL_documentName(), QStringLiteral("Untitled 2"));
        EXPECT_TRUE(document.DSL_documentFile().isEmpty());
    }
}

TEST_F(DocumentFrameworkTest, NoPairsGiveEmptyExtensionAndFilter) {
    // Registers no extension at all, and overrides no more than it has to so that an object can be
    // made.
    struct Empty : TDocuSaveLoad {
        QString DSL_moduleName() const override { return {}; }
        HRESULT DSL_newSession() override { return S_OK; }
        HRESULT DSL_saveViaStream(QDataStream&, int) override { return S_OK; }
        HRESULT DSL_loadViaStream(QDataStream&, int) override { return S_OK; }
        void DSL_eraseCurrentDocument(int) override {}
        void DSL_updateDocumentStatus(QString&) override {}
        QString DSL_hostAppName() const override { return {}; }
    } empty;
    EXPECT_TRUE(empty.DSL_defaultExt().isEmpty());
    EXPECT_TRUE(empty.DSL_prompt().isEmpty());
    QString name = QStringLiteral("/a/b.txt");
    // The old extension is taken off and, with no pair to take one from, nothing is put in its
    // place; the index is 0 although there is no entry 0.
    EXPECT_EQ(empty.DSL_appendExt(name, kNativeFilter), 0);
    EXPECT_EQ(name, QStringLiteral("/a/b"));
}

TEST_F(DocumentFrameworkTest, AppendExtensionTable) {
    // `expected` is the name after the call and `index` the returned position of the pair that was
    // used.
    struct Case {
        const char* name;
        QString filter;
        const char* expected;
        int index;
    };
    // The extension is looked for in the last part of the path only, so the dot in the folder
    // "b.c" is left alone. The filter picks the pair whatever its letter case, as *.ABC shows, and
    // an empty or unknown filter falls back to the first pair. In ".hidden" everything after the
    // slash counts as extension, which leaves "/a/.q1e".
    const Case cases[] = {
        {"/a/b.c/name", QString(), "/a/b.c/name.q1e", 0},
        {"/a/song.txt", QStringLiteral("Other Files (*.ABC)"), "/a/song.abc", 1},
        {"/a/song", kNativeFilter, "/a/song.q1e", 0},
        {"/a/song.q1e", kOtherFilter, "/a/song.abc", 1},
        {"/a/song.abc", QStringLiteral("All files (*)"), "/a/song.q1e", 0},
        {"/a/song.abc", QStringLiteral(""), "/a/song.q1e", 0},
        {"plain", QString(), "plain.q1e", 0},
        {"/a/.hidden", QString(), "/a/.q1e", 0},
    };
    for (const Case& c : cases) {
        QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(document.DSL_appendExt(name, c.filter), c.index) << c.name;
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_F(DocumentFrameworkTest, ReplaceExtensionOnlyForExistingPairs) {
    // With two pairs the valid indices are 0 and 1; the index just below and the one just above
    // must change nothing.
    document.DSL_replaceExtension(-1, QStringLiteral(".bad"));
    document.DSL_replaceExtension(2, QStringLiteral(".bad"));
    EXPECT_EQ(document.DSL_prompt(), QStringLiteral("Editor Files (*.q1e);;Other Files (*.abc)"));
    document.DSL_replaceExtension(1, QStringLiteral(".xyz"));
    EXPECT_EQ(document.DSL_prompt(), QStringLiteral("Editor Files (*.q1e);;Other Files (*.xyz)"));
}

TEST_F(DocumentFrameworkTest, PathAndByteSizeHelpers) {
    // An empty path becomes the root, and a slash that is already there is not doubled.
    const std::pair<QString, QString> slashes[] = {
        {QString(), QStringLiteral("/")},
        {QStringLiteral("/a"), QStringLiteral("/a/")},
        {QStringLiteral("/a/"), QStringLiteral("/a/")},
    };
    for (const auto& [given, expected] : slashes) {
        QString path = given;
        document.DSL_pathLastCharacterSlash(path);
        EXPECT_EQ(path, expected);
    }
    EXPECT_EQ(document.DSL_getFilenameByteSize(QString()), 0);
    EXPECT_EQ(document.DSL_getFilenameByteSize(QStringLiteral("abc")), 3);
    // One character, but two bytes in UTF-8: the size is that of the encoded name, not its number
    // of characters.
    EXPECT_EQ(document.DSL_getFilenameByteSize(QString::fromUtf8("\xC3\xA4")), 2);
}

TEST_F(DocumentFrameworkTest, CheckFileFormatTable) {
    struct KindCase {
        const char* header;
        const char* kind;
        bool expected;
    };
    // The kind is the fourth field between semicolons, with empty fields left out:
    // ";a;;1;b;Voice;" comes down to a, 1, b, Voice. It must match as a whole, so "Voic" fails,
    // fields after it do not matter, and a header of three fields is refused.
    const KindCase kinds[] = {
        {"a;1.5;b;Voice", "Voice", true},  {"a;1.5;b;Voice", "Voic", false},    {"a;1.5;b", "b", false},
        {";a;;1;b;Voice;", "Voice", true}, {"a;1;b;Voice;more", "Voice", true}, {"", "", false},
    };
    for (const KindCase& c : kinds)
        EXPECT_EQ(
            document.DSL_checkFileFormat(QString::fromUtf8(c.kind), QVariant(QString::fromUtf8(c.header))),
            c.expected)
            << c.header;

    struct VersionCase {
        float version;
        const char* header;
        bool expected;
    };
    // Only the whole part of the version counts, cut towards zero: 1.9 fits 1.2, while 2.0 does
    // not fit 1.9, and -1.5 fits -1, which rounding down to -2 would not. A field that is no
    // number reads as 0, so 0.5 fits "x" and 1.0 does not. The last header has too few fields.
    const VersionCase versions[] = {
        {1.9f, "a;1.2;b;Voice", true}, {2.0f, "a;1.9;b;Voice", false}, {0.5f, "a;x;b;Voice", true},
        {1.0f, "a;x;b;Voice", false},  {-1.5f, "a;-1;b;Voice", true},  {1.0f, "a;1;b", false},
    };
    for (const VersionCase& c : versions)
        EXPECT_EQ(document.DSL_checkFileFormat(c.version, QVariant(QString::fromUtf8(c.header))), c.expected)
            << c.header << " " << c.version;
}

TEST_F(DocumentFrameworkTest, WorkingDirectory) {
    // Takes the path of a file and keeps its folder. The file need not exist, but the folder must,
    // and the path must be absolute; otherwise the documents folder is given.
    document.DSL_setWorkingDirectry(path(QStringLiteral("song.q1e")));
    EXPECT_EQ(document.DSL_getWorkingDirectry(), folder.path() + QLatin1Char('/'));

    document.DSL_setWorkingDirectry(QStringLiteral("relative/song.q1e"));
    EXPECT_EQ(document.DSL_getWorkingDirectry(), documentsFolder());

    document.DSL_setWorkingDirectry(path(QStringLiteral("missing/song.q1e")));
    EXPECT_EQ(document.DSL_getWorkingDirectry(), documentsFolder());

    document.DSL_setWorkingDirectry(QStringLiteral("/song.q1e"));
    EXPECT_EQ(document.DSL_getWorkingDirectry(), QStringLiteral("/"));

    // A folder that goes away after it was chosen.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("gone")));
    // The folder is looked at again when it is asked for: the same setting gives the chosen folder
    // while it exists and the documents folder once it has been removed.
    document.DSL_setWorkingDirectry(path(QStringLiteral("gone/x.q1e")));
    EXPECT_EQ(document.DSL_getWorkingDirectry(), path(QStringLiteral("gone/")));
    ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("gone")));
    EXPECT_EQ(document.DSL_getWorkingDirectry(), documentsFolder());
}

// ---- Save and load ------------------------------------------------------------------------

TEST_F(DocumentFrameworkTest, SaveThenLoadRoundTrip) {
    // Only the folder part is used. It fixes where the save dialog starts, so the proposal can be
    // compared in full below.
    document.DSL_setWorkingDirectry(path(QStringLiteral("any")));
    document.edit(QStringLiteral("first"));
    document.edit(QString::fromUtf8("zw\xC3\xB6lf"));
    // The name is chosen with the wrong extension: the native filter decides, and the file has to
    // be written as song.q1e.
    dialogs.saveAnswers.push_back({path(QStringLiteral("song.txt")), kNativeFilter});

    ASSERT_EQ(document.DSL_save(nullptr, 0), S_OK);
    const QString saved = path(QStringLiteral("song.q1e"));
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].caption, QStringLiteral("Choose a filename to save under"));
    EXPECT_EQ(dialogs.saveRequests[0].start, folder.path() + QStringLiteral("/Untitled 1"));
    EXPECT_EQ(dialogs.saveRequests[0].filter, kNativeFilter);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(document.DSL_documentFlag());
    EXPECT_FALSE(document.DSL_documentDirty());
    EXPECT_EQ(document.DSL_documentName(), saved);
    EXPECT_EQ(document.streamVersion, NS_Utilities_tollan::kDocumentStreamVersion);
    EXPECT_EQ(readAll(saved), documentBytes(document.records));
    // Big-endian header: magic, type 0, two records.
    EXPECT_EQ(readAll(saved).left(12), QByteArray("NTDC\0\0\0\0\0\0\0\x02", 12));

    ScriptedDialogs otherDialogs;
    TestDocument other;
    other.DSL_setDialogs(&otherDialogs);
    // The reader appends, so "old" would still be there if the load did not empty the document
    // before reading. Being set directly, it raises no question.
    other.records = {QStringLiteral("old")};
    otherDialogs.openAnswers.push_back({saved, kNativeFilter});
    ASSERT_EQ(other.DSL_load(nullptr, 0), S_OK);
    ASSERT_EQ(otherDialogs.openRequests.size(), 1u);
    EXPECT_EQ(otherDialogs.openRequests[0].caption, QStringLiteral("Choose a document to load"));
    EXPECT_EQ(otherDialogs.openRequests[0].filter, other.DSL_prompt());
    EXPECT_EQ(other.records, document.records);
    EXPECT_EQ(other.lastLoadType, 0);
    EXPECT_EQ(other.streamVersion, NS_Utilities_tollan::kDocumentStreamVersion);
    EXPECT_TRUE(other.DSL_documentFlag());
    EXPECT_FALSE(other.DSL_documentDirty());
    EXPECT_EQ(other.DSL_documentName(), saved);
    EXPECT_EQ(other.DSL_getWorkingDirectry(), folder.path() + QLatin1Char('/'));
    EXPECT_TRUE(otherDialogs.messages.empty());
}

TEST_F(DocumentFrameworkTest, SaveOfNamedCleanDocumentWritesWithoutDialog) {
    saveNamed(QStringLiteral("doc"), {QStringLiteral("a")});
    const QString saved = path(QStringLiteral("doc.q1e"));
    // Added behind the document's back, so the dirty flag stays down; a save must write all the
    // same and not skip a clean document.
    document.records.append(QStringLiteral("b"));
    // Drops the request made by saveNamed(), so that any entry found later comes from the second
    // save.
    dialogs.saveRequests.clear();

    ASSERT_EQ(document.DSL_save(nullptr, 0), S_OK);
    EXPECT_TRUE(dialogs.saveRequests.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(readAll(saved), documentBytes({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(DocumentFrameworkTest, SaveAsCancelledKeepsASavedDocumentNamed) {
    saveNamed(QStringLiteral("doc"), {QStringLiteral("a")});
    // The document is named and clean at this point, and giving up the new name must not cost it
    // the old one.
    dialogs.saveAnswers.push_back({QString(), QString()});

    const HRESULT result = document.DSL_saveAs(nullptr, 0);
    EXPECT_EQ(result, E_ABORT);
    EXPECT_TRUE(NS_Utilities_tollan::aborted(result));
    EXPECT_TRUE(document.DSL_documentFlag());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DocumentFrameworkTest, SaveAsCancelledOnANeverSavedDocumentLeavesItUnnamed) {
    document.edit(QStringLiteral("x"));
    dialogs.saveAnswers.push_back({QString(), QString()});
    EXPECT_EQ(document.DSL_saveAs(nullptr, 0), E_ABORT);
    EXPECT_FALSE(document.DSL_documentFlag());
    EXPECT_TRUE(document.DSL_documentDirty());
    // The cancel comes before any writing, so the writer was not entered.
    EXPECT_EQ(document.saveCalls, 0);
}

TEST_F(DocumentFrameworkTest, OverwriteQuestionNoAsksAgainYesReplaces) {
    const QString target = path(QStringLiteral("doc.q1e"));
    ASSERT_TRUE(writeAll(target, "old contents"));
    document.kind = QStringLiteral("Multi");
    document.edit(QStringLiteral("new"));
    // Two file answers, since No to overwriting goes back to the file dialog and does not end the
    // save. The second round picks the same file and says Yes.
    dialogs.saveAnswers = {{target, kNativeFilter}, {target, kNativeFilter}};
    dialogs.overwriteAnswers = {TDocuDialogs::No, TDocuDialogs::Yes};

    ASSERT_EQ(document.DSL_save(nullptr, 0), S_OK);
    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    // The refused name does not become the new proposal; both rounds start from the same one.
    EXPECT_EQ(dialogs.saveRequests[0].start, dialogs.saveRequests[1].start);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].kind, QStringLiteral("overwrite"));
    EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("Overwrite File? - Multi"));
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("A file called %1 already exists.\r\nDo you want to overwrite it?").arg(target));
    EXPECT_EQ(readAll(target), documentBytes({QStringLiteral("new")}));
}

TEST_F(DocumentFrameworkTest, FailedSaveKeepsTheOldFile) {
    saveNamed(QStringLiteral("doc"), {QStringLiteral("kept")});
    const QString saved = path(QStringLiteral("doc.q1e"));
    const QByteArray before = readAll(saved);
    document.edit(QStringLiteral("lost"));
    // The writer now puts out seven bytes and fails, so the old contents can only survive if those
    // bytes do not go into the file itself.
    document.failSave = true;

    const HRESULT result = document.DSL_save(nullptr, 0);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_FALSE(NS_Utilities_tollan::aborted(result));
    EXPECT_EQ(readAll(saved), before);
    EXPECT_TRUE(document.DSL_documentDirty());
    // After a failed save the named flag is down, though the warning still gives the name of the
    // file.
    EXPECT_FALSE(document.DSL_documentFlag());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("Test Module"));
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("'%1' save operation failed.\n").arg(saved));
    // No temporary file is left beside the document.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.q1e")});
}

TEST_F(DocumentFrameworkTest, SaveRefusals) {
    // A folder where the file should go cannot be replaced by it.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("dir.q1e")));
    const QString dir = path(QStringLiteral("dir.q1e"));
    dialogs.saveAnswers.push_back({dir, kNativeFilter});
    dialogs.overwriteAnswers.push_back(TDocuDialogs::Yes);
    EXPECT_EQ(document.DSL_save(nullptr, 0), E_FAIL);
    // The overwrite question comes first, since something of that name exists; the refusal is the
    // second box.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].kind, QStringLiteral("critical"));
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("Document \"%1\" not saved.").arg(dir));
    EXPECT_TRUE(QFileInfo(dir).isDir());

    // A folder that does not exist.
    dialogs.messages.clear();
    const QString nowhere = path(QStringLiteral("missing/doc.q1e"));
    dialogs.saveAnswers.push_back({nowhere, kNativeFilter});
    EXPECT_EQ(document.DSL_save(nullptr, 0), E_FAIL);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, QStringLiteral("warning"));
    // Only the beginning and the final full stop are compared, as the reason between them is
    // worded by the system.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("Could not open '%1' for writing:\r\n").arg(nowhere)))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(QLatin1Char('.')));
    // Covers both attempts: neither got as far as calling the document's writer.
    EXPECT_EQ(document.saveCalls, 0);
}

// ---- Discarding the current document ------------------------------------------------------------

TEST_F(DocumentFrameworkTest, SaveChangesAnsweredNoLetsTheLoadGoOn) {
    const QString source = path(QStringLiteral("source.q1e"));
    // The bytes are made with type 0, the index of the native filter the script picks; another
    // type would be refused by the header test.
    ASSERT_TRUE(writeAll(source, documentBytes({QStringLiteral("loaded")})));
    document.edit(QStringLiteral("unsaved"));
    dialogs.saveChangesAnswers.push_back(TDocuDialogs::No);
    dialogs.openAnswers.push_back({source, kNativeFilter});

    ASSERT_EQ(document.DSL_load(nullptr, 0), S_OK);
    // ASSERT, because the next lines index into the list and would read past its end if it were
    // empty.
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages[0].kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("Save Changes..."));
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Save changes to Untitled 1?"));
    EXPECT_EQ(document.records, QStringList{QStringLiteral("loaded")});
    EXPECT_FALSE(document.DSL_documentDirty());
    EXPECT_TRUE(document.DSL_documentFlag());
}

TEST_F(DocumentFrameworkTest, SaveChangesAnsweredYesThenCancelledStopsTheLoad) {
    document.edit(QStringLiteral("unsaved"));
    // Yes starts a save, the save needs a name, and its dialog is cancelled. That abort has to
    // travel back through the discard to the load, which stops before the open dialog and before
    // the erase.
    dialogs.saveChangesAnswers.push_back(TDocuDialogs::Yes);
    dialogs.saveAnswers.push_back({QString(), QString()});

    const HRESULT result = document.DSL_load(nullptr, 0);
    EXPECT_EQ(result, E_ABORT);
    EXPECT_TRUE(NS_Utilities_tollan::aborted(result));
    EXPECT_TRUE(dialogs.openRequests.empty());
    EXPECT_EQ(document.eraseCalls, 0);
    EXPECT_EQ(document.records, QStringList{QStringLiteral("unsaved")});
    EXPECT_TRUE(document.DSL_documentDirty());
}

TEST_F(DocumentFrameworkTest, SaveChangesCancelledAndCleanDocument) {
    document.edit(QStringLiteral("unsaved"));
    dialogs.saveChangesAnswers.push_back(TDocuDialogs::Cancel);
    EXPECT_EQ(document.DSL_discardCurrentDocument(nullptr, 0), E_ABORT);
    EXPECT_TRUE(document.DSL_documentDirty());

    // A second document on the same script: nothing is queued, so any question put to the user
    // here would fail the test by itself.
    TestDocument clean;
    clean.DSL_setDialogs(&dialogs);
    dialogs.messages.clear();
    EXPECT_EQ(clean.DSL_discardCurrentDocument(nullptr, 0), S_OK);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DocumentFrameworkTest, NewSessionAsksFirst) {
    document.edit(QStringLiteral("unsaved"));
    dialogs.saveChangesAnswers.push_back(TDocuDialogs::Cancel);
    EXPECT_EQ(document.DSL_newSession(), E_ABORT);
    EXPECT_EQ(document.records.size(), 1);

    // The first attempt left the document dirty, so the question comes again; No now lets the
    // erase go ahead.
    dialogs.saveChangesAnswers.push_back(TDocuDialogs::No);
    EXPECT_EQ(document.DSL_newSession(), S_OK);
    EXPECT_TRUE(document.records.isEmpty());
}

// Closing refuses, so the popup stays open.
class StubbornPopup : public QWidget {
public:
    StubbornPopup() : QWidget(nullptr, Qt::Popup) {}
    // Must be set to true before the popup can be closed; until then each attempt to close it is
    // refused.
    bool allowClose = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (allowClose)
            event->accept();
        else
            event->ignore();
    }
};

TEST_F(DocumentFrameworkTest, PopupThatStaysOpenAbortsQuietly) {
    StubbornPopup popup;
    popup.show();
    // The rest depends on the popup being the active one, which not every platform grants, so the
    // test is skipped where it is not.
    if (QApplication::activePopupWidget() != &popup) GTEST_SKIP() << "the platform opened no popup";
    document.edit(QStringLiteral("unsaved"));
    const HRESULT result = document.DSL_load(nullptr, 0);
    // The popup is let go before the checks, so that a failing one cannot leave it open. The
    // result was taken while it was still there.
    popup.allowClose = true;
    popup.close();
    EXPECT_EQ(result, E_ABORT);
    // The document is dirty, yet not even the save-changes question was asked: the stop comes
    // before it.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.openRequests.empty());
}

// ---- Loads that are refused --------------------------------------------------------------------

TEST_F(DocumentFrameworkTest, OpenDialogCancelledRestoresTheDirtyFlag) {
    document.edit(QStringLiteral("unsaved"));
    // No gives the changes up for the load's sake only. As the load then does not happen, the
    // dirty flag has to be up again afterwards.
    dialogs.saveChangesAnswers.push_back(TDocuDialogs::No);
    dialogs.openAnswers.push_back({QString(), QString()});

    const HRESULT result = document.DSL_load(nullptr, 0);
    EXPECT_EQ(result, E_ABORT);
    EXPECT_TRUE(NS_Utilities_tollan::aborted(result));
    EXPECT_TRUE(document.DSL_documentDirty());
    EXPECT_FALSE(document.DSL_documentFlag());
    EXPECT_EQ(document.eraseCalls, 0);
    EXPECT_EQ(dialogs.messages.size(), 1u); // only the question
}

TEST_F(DocumentFrameworkTest, LoadTestRefusalLeavesTheDocumentUntouched) {
    const QString wrong = path(QStringLiteral("wrong.q1e"));
    ASSERT_TRUE(writeAll(wrong, "XXXX\0\0\0\0"));
    document.kind = QStringLiteral("Voice");
    document.edit(QStringLiteral("unsaved"));
    dialogs.saveChangesAnswers.push_back(TDocuDialogs::No);
    dialogs.openAnswers.push_back({wrong, kNativeFilter});

    // Refused in its box: the caller says nothing more.
    const HRESULT result = document.DSL_load(nullptr, 0);
    EXPECT_EQ(result, NS_Utilities_tollan::kDocumentFailureTold);
    EXPECT_FALSE(NS_Utilities_tollan::aborted(result));
    EXPECT_EQ(document.records, QStringList{QStringLiteral("unsaved")});
    EXPECT_TRUE(document.DSL_documentDirty());
    EXPECT_EQ(document.eraseCalls, 0);
    // The header test refused the file, so the reader was not entered, and with no erase either
    // there was nothing to put back.
    EXPECT_EQ(document.loadCalls, 0);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].kind, QStringLiteral("critical"));
    EXPECT_EQ(dialogs.messages[1].caption, QStringLiteral("Test Module - Voice"));
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("Different Kinds of Data!"));
}

TEST_F(DocumentFrameworkTest, FileThatCannotBeOpenedIsRefused) {
    const QString missing = path(QStringLiteral("missing.q1e"));
    // The document is new and clean, so the load goes straight to the open dialog and the refusal
    // is the only box.
    dialogs.openAnswers.push_back({missing, kNativeFilter});
    EXPECT_EQ(document.DSL_load(nullptr, 0), NS_Utilities_tollan::kDocumentFailureTold);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, QStringLiteral("critical"));
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("Could not open '%1' for reading:\n").arg(missing)))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(document.loadTestCalls, 0);
}

TEST_F(DocumentFrameworkTest, OkToLoadCanRefuseBeforeAnythingIsRead) {
    class Refusing : public TestDocument {
    public:
        // Says no after the file was chosen but before its header is looked at, which the count of
        // 0 header tests below confirms. The code it returns is handed on unchanged by the load.
        HRESULT DSL_okToLoad(QWidget*, int, QFile&) override { return E_ABORT; }
    } refusing;
    refusing.DSL_setDialogs(&dialogs);
    const QString source = path(QStringLiteral("source.q1e"));
    ASSERT_TRUE(writeAll(source, documentBytes({QStringLiteral("loaded")})));
    refusing.edit(QStringLiteral("unsaved"));
    dialogs.saveChangesAnswers.push_back(TDocuDialogs::No);
    dialogs.openAnswers.push_back({source, kNativeFilter});

    EXPECT_EQ(refusing.DSL_load(nullptr, 0), E_ABORT);
    EXPECT_TRUE(refusing.DSL_documentDirty());
    EXPECT_EQ(refusing.loadTestCalls, 0);
    EXPECT_EQ(refusing.records, QStringList{QStringLiteral("unsaved")});
}

// A test that refuses a file in its own words is the one box: no "Different
// Kinds of Data!" after it. Nothing was read, so the document keeps its name
// and its unsaved changes, though the user let them go to open another.
TEST_F(DocumentFrameworkTest, ATestThatSaysWhyItRefusesIsTheOneBoxAndTheDocumentStaysNamed) {
    class Explaining : public TestDocument {
    public:
        int DSL_loadTest(QDataStream&, int) override {
            // Replaces the general text of the refusal with this one; the return value still has
            // to be non-zero for the file to be refused.
            showRefusal(QStringLiteral("The file is damaged."));
            return 1;
        }
    } explaining;
    ScriptedDialogs script;
    explaining.DSL_setDialogs(&script);
    QString mine = path(QStringLiteral("mine.q1e"));
    // Names the document without a save. It has to come before edit(), because it takes the dirty
    // flag down.
    explaining.DSL_updateDocumentStatus(mine);
    explaining.edit(QStringLiteral("unsaved"));
    const QString source = path(QStringLiteral("source.q1e"));
    ASSERT_TRUE(writeAll(source, documentBytes({QStringLiteral("loaded")})));
    script.saveChangesAnswers.push_back(TDocuDialogs::No);
    script.openAnswers.push_back({source, kNativeFilter});

    EXPECT_EQ(explaining.DSL_load(nullptr, 0), NS_Utilities_tollan::kDocumentFailureTold);
    ASSERT_EQ(script.messages.size(), 2u); // the question, then the refusal
    EXPECT_EQ(script.messages[1].kind, QStringLiteral("critical"));
    EXPECT_EQ(script.messages[1].caption, QStringLiteral("Test Module"));
    EXPECT_EQ(script.messages[1].text, QStringLiteral("The file is damaged."));
    EXPECT_EQ(explaining.DSL_documentName(), mine);
    EXPECT_TRUE(explaining.DSL_documentFlag());
    EXPECT_TRUE(explaining.DSL_documentDirty());
    EXPECT_EQ(explaining.eraseCalls, 0);
}

// The reader's refusal is why the load failed; one that putting the old
// document back says after it does not take its place.
TEST_F(DocumentFrameworkTest, TheReadersFirstRefusalIsTheOneSaid) {
    class Refusing : public TestDocument {
    public:
        HRESULT DSL_loadViaStream(QDataStream& stream, int typeIndex) override {
            // Refuses in words on both calls but fails only the first, the one for the chosen
            // file. The second call reads the copy of the old document back and must succeed, so
            // that its words have a chance to take the place of the first ones.
            showRefusal(QStringLiteral("refusal %1").arg(++refusals));
            return refusals == 1 ? E_FAIL : TestDocument::DSL_loadViaStream(stream, typeIndex);
        }
        int refusals = 0;
    } refusing;
    ScriptedDialogs script;
    refusing.DSL_setDialogs(&script);
    refusing.records = {QStringLiteral("mine")};
    const QString source = path(QStringLiteral("source.q1e"));
    ASSERT_TRUE(writeAll(source, documentBytes({QStringLiteral("loaded")})));
    script.openAnswers.push_back({source, kNativeFilter});

    EXPECT_EQ(refusing.DSL_load(nullptr, 0), NS_Utilities_tollan::kDocumentFailureTold);
    EXPECT_EQ(refusing.refusals, 2); // the file's, then the old document's way back
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, QStringLiteral("refusal 1"));
    EXPECT_EQ(refusing.records, QStringList{QStringLiteral("mine")});
}

// Truncated and corrupted documents: the read fails and the document is as it was.
TEST_F(DocumentFrameworkTest, DamagedDocumentsAreRefusedAndLeaveTheDocumentUnchanged) {
    const QByteArray good =
        documentBytes({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    QByteArray oversized = documentBytes({QStringLiteral("one")});
    // The record's length field claims far more than the file holds.
    oversized.replace(12, 4, QByteArray("\x7F\xFF\xFF\xFF", 4));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool lenientReader;
    };
    // The whole file has 12 + 7 + 7 + 9 = 35 bytes. Cut to 33, the last record claims 5 bytes
    // where 3 are left; cut to 21, two of the four bytes of the second length remain. The lenient
    // reader gets the same 33 bytes and reports success, so there the load itself must notice that
    // the data ran out.
    const Case cases[] = {
        {"cut inside the last record", good.left(good.size() - 2), false},
        {"cut inside a length field", good.left(21), false},
        {"length field beyond the data", oversized, false},
        {"reader that ignores the end of the data", good.left(good.size() - 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Script and document are new for each case, so the message count and the records cannot
        // carry over from the case before.
        ScriptedDialogs script;
        TestDocument target;
        target.DSL_setDialogs(&script);
        target.lenient = c.lenientReader;
        target.records = {QStringLiteral("mine")};
        QString mine = path(QStringLiteral("mine.q1e"));
        // Leaves the document named and clean, so the load asks nothing and both flags have a
        // known state to come back to.
        target.DSL_updateDocumentStatus(mine);

        const QString damaged = path(QStringLiteral("damaged.q1e"));
        ASSERT_TRUE(writeAll(damaged, c.bytes));
        script.openAnswers.push_back({damaged, kNativeFilter});

        const HRESULT result = target.DSL_load(nullptr, 0);
        EXPECT_EQ(result, NS_Utilities_tollan::kDocumentFailureTold);
        EXPECT_FALSE(NS_Utilities_tollan::aborted(result));
        EXPECT_EQ(target.records, QStringList{QStringLiteral("mine")});
        EXPECT_EQ(target.DSL_documentName(), path(QStringLiteral("mine.q1e")));
        EXPECT_TRUE(target.DSL_documentFlag());
        EXPECT_FALSE(target.DSL_documentDirty());
        // A reader that said nothing: the file is named all the same, once,
        // under the module's name (no window to take a title from).
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].kind, QStringLiteral("critical"));
        EXPECT_EQ(script.messages[0].caption, QStringLiteral("Test Module"));
        EXPECT_EQ(script.messages[0].text, QStringLiteral("Could not read '%1' as a document.").arg(damaged));
    }
}

TEST_F(DocumentFrameworkTest, DamagedDocumentAfterDiscardedChangesKeepsThemDirty) {
    const QByteArray good = documentBytes({QStringLiteral("one"), QStringLiteral("two")});
    const QString damaged = path(QStringLiteral("damaged.q1e"));
    // 25 of 26 bytes: "one" is already in the document when the second record is refused, so the
    // old record comes back only if the half-read state is cleared away first.
    ASSERT_TRUE(writeAll(damaged, good.left(good.size() - 1)));
    document.edit(QStringLiteral("unsaved"));
    dialogs.saveChangesAnswers.push_back(TDocuDialogs::No);
    dialogs.openAnswers.push_back({damaged, kNativeFilter});

    EXPECT_EQ(document.DSL_load(nullptr, 0), NS_Utilities_tollan::kDocumentFailureTold);
    EXPECT_EQ(document.records, QStringList{QStringLiteral("unsaved")});
    // The user had answered No to saving, but as nothing took the place of the changes they are
    // still there and still count as unsaved.
    EXPECT_TRUE(document.DSL_documentDirty());
    EXPECT_FALSE(document.DSL_documentFlag());
}

TEST_F(DocumentFrameworkTest, DamagedDocumentWithoutACopyLeavesNothingHalfRead) {
    const QByteArray good = documentBytes({QStringLiteral("one"), QStringLiteral("two")});
    const QString damaged = path(QStringLiteral("damaged.q1e"));
    ASSERT_TRUE(writeAll(damaged, good.left(good.size() - 1)));
    // Set directly, so the document is clean and no question comes up; the failing writer then
    // stops the load from keeping a copy.
    document.records = {QStringLiteral("mine")};
    document.failSave = true; // the current document cannot be copied
    dialogs.openAnswers.push_back({damaged, kNativeFilter});

    EXPECT_EQ(document.DSL_load(nullptr, 0), NS_Utilities_tollan::kDocumentFailureTold);
    // Neither "mine" nor the record "one" that was read before the failure is left: without a copy
    // to put back, the document is emptied.
    EXPECT_TRUE(document.records.isEmpty());
    EXPECT_TRUE(document.DSL_documentDirty());
    EXPECT_FALSE(document.DSL_documentFlag());
}

TEST_F(DocumentFrameworkTest, OtherTypeLoadsWithoutRenamingAndOpensTheChosenFile) {
    saveNamed(QStringLiteral("mine"), {QStringLiteral("mine")});
    // Upper-case extension: the file must be opened under the name chosen.
    const QString imported = path(QStringLiteral("old.ABC"));
    // Written with type 1, to agree with the index of the other filter. On a file system that
    // tells letter case apart, opening "old.abc" in its place would find nothing.
    ASSERT_TRUE(writeAll(imported, documentBytes({QStringLiteral("imported")}, 1)));
    dialogs.openAnswers.push_back({imported, kOtherFilter});

    ASSERT_EQ(document.DSL_load(nullptr, 0), S_OK);
    EXPECT_EQ(document.lastLoadType, 1);
    EXPECT_EQ(document.records, QStringList{QStringLiteral("imported")});
    EXPECT_EQ(document.statusUpdates, 1); // only the earlier save
    // An imported file does not become the document's file: the contents are replaced, but the
    // named flag is down and the status was not updated again.
    EXPECT_FALSE(document.DSL_documentFlag());
}

TEST_F(DocumentFrameworkTest, CaptionsFromTheParentWindowOrTheOwnWidget) {
    WidgetDocument owner;
    owner.setWindowTitle(QStringLiteral("Editor Window"));
    owner.kind = QStringLiteral("Multi");
    ScriptedDialogs script;
    owner.DSL_setDialogs(&script);
    script.openAnswers.push_back({path(QStringLiteral("missing.q1e")), kNativeFilter});
    EXPECT_EQ(owner.DSL_load(nullptr, 0), NS_Utilities_tollan::kDocumentFailureTold);
    ASSERT_EQ(script.messages.size(), 1u);
    // With no parent given, a document that is itself a widget serves as parent of its boxes and
    // lends them its title.
    EXPECT_EQ(script.messages[0].parent, &owner);
    EXPECT_EQ(script.messages[0].caption, QStringLiteral("Editor Window - Multi"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Main"));
    QWidget child(&window);
    // With the kind emptied, the caption must be the bare title, without the " - " ending.
    owner.kind.clear();
    script.openAnswers.push_back({path(QStringLiteral("missing.q1e")), kNativeFilter});
    EXPECT_EQ(owner.DSL_load(&child, 0), NS_Utilities_tollan::kDocumentFailureTold);
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages[1].parent, &child);
    // The title is that of the window the parent stands in, not of the parent, which has none; the
    // box itself is still given the child.
    EXPECT_EQ(script.messages[1].caption, QStringLiteral("Main"));
}

// ---- The open-file dialog -------------------------------------------------------------------

// What the open-file dialog did with a name typed into it, and the name it chose.
struct ChooserRun : open_dialog_testing::TypedRun {
    // Stays empty when the dialog was cancelled.
    QString chosen;
};

// Runs chooseFileToOpen and, once its dialog is up, types `typed` and presses
// Open; a box of the dialog's own is noted and closed.
ChooserRun runChooser(const QString& folder, const QString& typed, const QString& filter = QString(),
                      QString selected = QString(), const QString& suffix = QString()) {
    ChooserRun run;
    // Assigns the base part only. `chosen` is filled in by the lambda while the right-hand side
    // runs, and assigning a whole new object would wipe it out again.
    static_cast<open_dialog_testing::TypedRun&>(run) =
        open_dialog_testing::typeIntoOpenDialog(typed, QStringLiteral("chooseFileToOpen"), [&] {
            // A null `selected` stands for a caller that does not want the filter back, and the
            // function then gets a null pointer. An empty but non-null string would still be
            // passed on.
            run.chosen = NS_Utilities_tollan::chooseFileToOpen(nullptr, QStringLiteral("Choose"), folder, filter,
                                                               selected.isNull() ? nullptr : &selected, suffix);
        });
    // Joins the filter the dialog showed and the one it gave back, so that one comparison covers
    // both.
    if (!selected.isNull()) run.filterShown += QStringLiteral(" -> ") + selected;
    return run;
}

// A name the dialog cannot see (a file under a file here; under a folder the
// user may not search, below) is handed on, not called missing by the dialog:
// the reader then says why it cannot be read. A file it sees is chosen as
// ever, Cancel chooses nothing, and the filter asked for is the one shown.
TEST_F(DocumentFrameworkTest, TheOpenDialogHandsOnANameItCannotSeeForTheReaderToRefuse) {
    const QString plain = path(QStringLiteral("plain.q1e"));
    ASSERT_TRUE(writeAll(plain, documentBytes({QStringLiteral("one")})));
    // The second name lies under a plain file, so it cannot exist; unlike a merely missing file,
    // this is a name the dialog cannot look at.
    for (const QString& typed : {plain, plain + QStringLiteral("/inside.q1e")}) {
        SCOPED_TRACE(typed.toStdString());
        const ChooserRun run = runChooser(folder.path(), typed);
        EXPECT_EQ(run.chosen, typed);
        EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.join(u'|').toStdString();
        EXPECT_FALSE(run.stayedOpen);
    }
    EXPECT_TRUE(runChooser(folder.path(), QString()).chosen.isEmpty());
    // The filter asked for is the second in the list, so a dialog that simply showed the first
    // would be found out.
    const ChooserRun filtered = runChooser(folder.path(), plain, kNativeFilter + QStringLiteral(";;") + kOtherFilter,
                                           kOtherFilter);
    EXPECT_EQ(filtered.filterShown, kOtherFilter + QStringLiteral(" -> ") + kOtherFilter);
}

// A name typed without an extension gets the one asked for; one with an
// extension, or with none asked for, is handed on as typed.
TEST_F(DocumentFrameworkTest, TheOpenDialogGivesANameTypedWithoutAnExtensionTheOneAskedFor) {
    struct Row {
        const char* typed;
        const char* suffix;
        const char* chosen;
    };
    // The first row gains the extension, the second keeps its own although another is asked for,
    // and in the third there is none to add. None of the files exist.
    const Row rows[] = {
        {"mine", "tollan", "mine.tollan"},
        {"mine.q1e", "tollan", "mine.q1e"},
        {"mine", "", "mine"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        const ChooserRun run = runChooser(folder.path(), path(QString::fromLatin1(row.typed)), QString(), QString(),
                                          QString::fromLatin1(row.suffix));
        // Compared as standard strings, which the test library prints readably when they differ.
        EXPECT_EQ(run.chosen.toStdString(), path(QString::fromLatin1(row.chosen)).toStdString());
        EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.join(u'|').toStdString();
    }
}

// A document in a folder the user may not search exists, yet cannot be seen:
// the dialog hands its name on. Root searches every folder, so there the case
// cannot be made.
TEST_F(DocumentFrameworkTest, TheOpenDialogHandsOnAFileInAFolderTheUserMayNotSearch) {
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("locked")));
    const QString inside = locked + QStringLiteral("/inside.q1e");
    // The file has to be made before the permissions are taken away, since afterwards nothing in
    // the folder can be reached.
    ASSERT_TRUE(writeAll(inside, documentBytes({QStringLiteral("two")})));
    // Without the execute permission the names in a folder cannot be looked up, so the file exists
    // but is reported as missing.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const bool seen = QFileInfo(inside).exists();
    if (!seen) {
        const ChooserRun run = runChooser(folder.path(), inside);
        EXPECT_EQ(run.chosen, inside);
        EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.join(u'|').toStdString();
        EXPECT_FALSE(run.stayedOpen);
    }
    // Given back before the test can be skipped, so that the temporary folder can be removed with
    // its contents. The checks above are EXPECTs, which do not leave the test, so this line is
    // reached even if they fail.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (seen) GTEST_SKIP() << "this user searches every folder (root): nothing hidden to choose";
}

// The Open with the standard dialog: the name the dialog cannot see reaches
// the reader, whose refusal with the system's words is the one box.
TEST_F(DocumentFrameworkTest, AnOpenOfANameTheDialogCannotSeeIsTheReadersRefusal) {
    const QString plain = path(QStringLiteral("plain.q1e"));
    ASSERT_TRUE(writeAll(plain, documentBytes({QStringLiteral("one")})));
    const QString hidden = plain + QStringLiteral("/inside.q1e");
    // Only the boxes are scripted: the file dialog is the standard one.
    struct BoxesOnly : ScriptedDialogs {
        // Goes back to the standard dialog and past the script: nothing is noted in
        // `openRequests`, and no file answer has to be queued.
        QString openFileName(const QString& caption, const QString& folder, const QString& filter,
                             QString* selectedFilter) override {
            return TDocuDialogs::openFileName(caption, folder, filter, selectedFilter);
        }
    } boxes;
    document.DSL_setDialogs(&boxes);
    QStringList dialogBoxes;
    QTimer poll;
    // The load blocks inside the dialog's own event loop. The timer keeps firing in there, and is
    // the only way for the test to act on the dialog.
    poll.setInterval(10);
    bool pressed = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // A box found here was put up by the file dialog and not by the document, whose boxes
            // go to the script. It is noted and dismissed so that the load can go on.
            dialogBoxes << box->text().simplified();
            box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // Finding the dialog still up on a later tick means that Open did not close it. It is
            // then cancelled, so the test fails on its checks and does not hang.
            if (pressed) {
                dialog->reject();
                return;
            }
            pressed = true;
            dialog->selectFile(hidden);
            // Queued, so that it runs once the timer's own slot has returned. The cast is needed
            // because accept() is protected in QFileDialog but public in QDialog; being virtual,
            // it still runs the file dialog's version.
            QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
        }
    });
    poll.start();
    EXPECT_EQ(document.DSL_load(nullptr, 0), NS_Utilities_tollan::kDocumentFailureTold);
    poll.stop();
    // The dialog must not have complained about the name itself; the refusal counted below comes
    // from the attempt to open the file.
    EXPECT_TRUE(dialogBoxes.isEmpty()) << dialogBoxes.join(u'|').toStdString();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].kind, QStringLiteral("critical"));
    EXPECT_EQ(boxes.messages[0].text.toStdString(),
              QStringLiteral("Could not open '%1' for reading:\nNot a directory.").arg(hidden).toStdString());
}

} // namespace
