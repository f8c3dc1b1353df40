// The storage assistant's library files against the real content server: kinds
// by name, voice and song lists, single voices, the import of earlier-generation
// images and rack voice files, song files, the store commands and the
// favourites.
#include "CompanionTestSupport.h"
#include "EarlierEditorFixtures.h"
#include "console/EarlierEditorDocuments.h"
#include "console/VornAssistant.h"
#include "console/VornImporters.h"
#include "console/VornQObject.h"
#include "console/VornStorageAssistant.h"
#include "appservices/station/StationServer.h"
#include "contents/files/ContTypes.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/files/ProjectFile.h"
#include "contents/server/Work.h"
#include "services/events/MemoryHolder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace cs = ContSrv_tollan;
using companion_test::CompanionTestObject;
using StorageBytes = std::vector<UINT8>;

// ---- documents too large to hold (no editor needed) ----------------------------------------------

// A document file larger than a holder takes (its largest payload, below 2 GiB)
// is refused before anything is read or allocated, instead of
// ending the program; so is a stream that brings more.
TEST(VornStorageDocuments, ADocumentLargerThanAHolderTakesIsRefused) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The sizes sit at the edges of 32-bit arithmetic: one byte over the holder's limit,
    // 3221225472, which is negative as a signed 32-bit number, and 4294967295, the largest
    // unsigned one, which would read as -1. A size narrowed before the check would slip through on
    // the last two.
    for (qint64 size : {qint64(EvtSrv_tollan::MemoryHolderLargestPayload) + 1, qint64(3) << 30,
                        (qint64(4) << 30) - 1}) {
        SCOPED_TRACE(size);
        // The same name is used in each round; Truncate empties what the previous round left
        // before resize sets the new size.
        QFile file(folder.filePath(QStringLiteral("large.Q1E")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(size)); // sparse: no disk space taken
        // The check after the constructor relies on this starting point: a position still at 0
        // means that no byte was taken from the file.
        ASSERT_TRUE(file.seek(0));
        // The constructor does all the work: it looks at the device and reads it, and the outcome
        // is left in its members, with a null holder for a refusal.
        VornAssistant_tollan::OpenedDocument opened(file);
        EXPECT_EQ(opened.holder, nullptr);
        EXPECT_EQ(file.pos(), 0) << "the file was read";
        file.close();
    }
    // A file that fits is read whole.
    QFile small(folder.filePath(QStringLiteral("small.Q1E")));
    ASSERT_TRUE(small.open(QIODevice::ReadWrite | QIODevice::Truncate));
    ASSERT_EQ(small.write("NEBLA"), 5);
    // The write left the position at 5, the end of the file; from 0 the five bytes lie ahead of
    // the reader again.
    ASSERT_TRUE(small.seek(0));
    VornAssistant_tollan::OpenedDocument opened(small);
    ASSERT_NE(opened.holder, nullptr);
    EXPECT_EQ(opened.holder->getSize(), 5u);
}

// A device of `held` bytes that gives `given` of them, then fails (the
// system's words) or gives nothing more; sequential or random-access.
class StorageStoppingDevice : public QIODevice {
public:
    // The two sizes are independent: `held` is what size() announces and `given` is what the reads
    // add up to. With held 4000 and given 1500 the device promises 2500 bytes more than it
    // delivers.
    StorageStoppingDevice(qint64 held, qint64 given, bool fails, bool sequential)
        : m_held(held), m_given(given), m_fails(fails), m_sequential(sequential) {}
    bool isSequential() const override { return m_sequential; }
    // A sequential device reports this number too. The stream rows below hold 0, so a reader that
    // trusted size() for a stream would take 1500 arriving bytes for an empty device.
    qint64 size() const override { return m_held; }

protected:
    // Hands out bytes until m_given is used up, then ends in one of two ways. With given 1500, a
    // request for 4000 returns 1500 and the next one finds n = 0: it returns 0 for a plain end or
    // -1 for an error. Since QIODevice tells the two apart by that value, a first short read says
    // nothing yet about which it will be.
    qint64 readData(char* data, qint64 most) override {
        const qint64 n = std::min(most, m_given - m_read);
        if (n <= 0) {
            if (!m_fails) return 0;
            // The text has to be set before -1 is returned, because the caller picks it up from
            // the device once the read has failed; the test compares it word for word with
            // readError.
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        std::memset(data, 'N', std::size_t(n));
        m_read += n;
        return n;
    }
    // QIODevice declares writeData pure virtual, so the class needs it to be instantiated; every
    // write is refused.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_held;
    qint64 m_given;
    bool m_fails;
    bool m_sequential;
    // Counts the bytes delivered over the device's whole life. A seek does not turn it back, so
    // one device serves one pass and the test makes a new one for each row.
    qint64 m_read = 0;
};

// A device that refuses a read or gives less than it holds yields no holder,
// and says which it was: not an empty document. A stream's end is only where
// its reads end.
TEST(VornStorageDocuments, AFailedOrShortReadIsToldApartFromAnEmptyDevice) {
    using Kind = Vorn_Document::Fault::Kind;
    // One device and what must come of it. The first fields set up the device; fault, announced,
    // present and holderSize are the expected outcome, where -1 stands for a null holder because 0
    // could be mistaken for a holder of no bytes.
    struct Row {
        const char* name;
        qint64 held, given;
        bool fails, sequential;
        Kind fault;
        qint64 announced, present; // for a short read
        qint64 holderSize;         // -1: none
    };
    // The rows come in pairs that differ in one respect. "Nothing given" and "empty" both deliver
    // no bytes, but the first announced 4000 and is a short read, while the second is no fault at
    // all. Bytes that arrived before an error are not kept: 1500 good bytes followed by a failure
    // still give no holder.
    const Row rows[] = {
        {"file, error at once", 4000, 0, true, false, Kind::Unreadable, 0, 0, -1},
        {"file, error half-way", 4000, 1500, true, false, Kind::Unreadable, 0, 0, -1},
        {"file, short", 4000, 1500, false, false, Kind::ReadShort, 4000, 1500, -1},
        {"file, nothing given", 4000, 0, false, false, Kind::ReadShort, 4000, 0, -1},
        {"file, whole", 4000, 4000, false, false, Kind::None, 0, 0, 4000},
        {"file, empty", 0, 0, false, false, Kind::None, 0, 0, -1},
        {"stream, error half-way", 0, 1500, true, true, Kind::Unreadable, 0, 0, -1},
        {"stream, ends", 0, 1500, false, true, Kind::None, 0, 0, 1500},
        {"stream, nothing", 0, 0, false, true, Kind::None, 0, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StorageStoppingDevice device(row.held, row.given, row.fails, row.sequential);
        // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so the reads of
        // the code under test reach readData directly.
        ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        VornAssistant_tollan::OpenedDocument opened(device);
        EXPECT_EQ(opened.readFault.kind, row.fault);
        // Being too large is reported apart from read faults, and no row may set it.
        EXPECT_FALSE(opened.tooLarge);
        // The two counts have a meaning for a short read alone: 4000 announced and 1500 present in
        // the "file, short" row. Other rows leave them unchecked.
        if (row.fault == Kind::ReadShort) {
            EXPECT_EQ(opened.readFault.announced, UINT64(row.announced));
            EXPECT_EQ(opened.readFault.present, UINT64(row.present));
        }
        // The system's words go with an unreadable device and stay empty for a short read, since
        // there the device reported no error.
        EXPECT_EQ(opened.readError.toStdString(), row.fault == Kind::Unreadable ? "Input/output error" : "");
        if (row.holderSize < 0) {
            EXPECT_EQ(opened.holder, nullptr);
        } else {
            ASSERT_NE(opened.holder, nullptr);
            EXPECT_EQ(qint64(opened.holder->getSize()), row.holderSize);
        }
    }
}

// ---- kinds by name (no editor needed) -------------------------------------------------------------

TEST(VornStorageKinds, EachNameGivesItsKindAndAnythingElseNone) {
    // The rows fix the matching rule. An extension counts in all capitals or all small letters, so
    // "x.Q1e" gives 0; it must end the name, so "x.Q1E.bak" gives 0; and something must stand
    // before the dot, so ".Q1E" gives 0. Folders and spaces in front do no harm. Several
    // extensions can share a kind, as the four spellings of kind 3 do.
    struct Row {
        const char* name;
        int kind;
    } const rows[] = {
        {"a.Q0E", 1},        {"song.q0e", 1},     {"my.Q1E", 2},      {"my.q1e", 2},   {"all.Q0A", 3},
        {"v.Q0V", 3},        {"v.q0a", 3},        {"v.q0v", 3},       {"old.K7E", 4},  {"old.k7e", 4},
        {"kb.J4E", 5},       {"kb.j4e", 5},       {"kb.J2E", 5},      {"kb.j2e", 5},   {"rack.K9E", 6},
        {"rack.k9e", 6},     {"rack.J3E", 7},     {"rack.j3e", 7},    {"x.Q1E.bak", 0}, {".Q1E", 0},
        {"x.Q1e", 0},        {"x.q1E", 0},        {"x.Q1", 0},        {"Q1E", 0},      {"", 0},
        {"x.J3EX", 0},       {"dir/x.K9E", 6},    {"a b.K7E", 4},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VornIMemAPI_tollan::getFileType(QString::fromLatin1(row.name)), row.kind) << row.name;
}

// ---- against the content server ------------------------------------------------------------------

// A rack voice file and its two images, made once (the converter is slow under the sanitizers).
struct StorageRackFiles {
    // Members are initialised in the order of declaration, so the file's bytes exist before the
    // constructor body converts them.
    StorageBytes file = earlier_fixture::rackVoiceFile();
    // Both images have their full size before the conversion, and the converter fills them through
    // the references it is given.
    StorageBytes imageA = StorageBytes(tollan_earlier::kKeyboardImageSize);
    StorageBytes imageB = StorageBytes(tollan_earlier::kKeyboardImageSize);
    // Stays false unless the converter answers exactly 1. The constructor reports nothing itself;
    // SetUp asserts this flag before each test, so a failed conversion stops the tests instead of
    // letting them compare zero-filled images.
    bool converted = false;
    StorageRackFiles() {
        converted = CK9EToK7EConverter::instance().convert(file, imageA, imageB) == 1;
    }
};

// The QByteArray constructor copies the bytes, so the result may outlive the vector or be changed
// without touching the shared rack files.
QByteArray storageQBytes(const StorageBytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// One object for the suite; each test finds it offline, with the records empty.
// Tests that need user voices make their own.
class VornStorage : public ::testing::Test {
protected:
    // The server instance is fetched before the object is made and is released after it in
    // TearDownTestSuite, so the object has a server for its whole life.
    static void SetUpTestSuite() {
        s_server = CAppServertollan::Instance();
        s_object = new CompanionTestObject();
        // The cast gives null when the object is of another type, and then no threads are stopped.
        if (auto* own = qobject_cast<VornQObject_tollan*>(s_object->MAPI_qself())) own->stopThreads();
        s_rack = new StorageRackFiles();
    }
    static void TearDownTestSuite() {
        delete s_rack;
        s_rack = nullptr;
        s_object->Release();
        s_object = nullptr;
        if (s_server) s_server->release();
        s_server = nullptr;
    }
    // Puts the shared object into a known state: off line, sending allowed, preferences present.
    // User voices are not cleared here, so those of an earlier test may still be there; a test
    // that needs a slot empty has to empty it itself.
    void SetUp() override {
        ASSERT_TRUE(s_rack->converted);
        object().write(216, 3, 0, 0);
        object().MAPI_setStopSendMidi(false);
        object().setWithPrefs(true);
        // This comes last so that nothing the lines above cause is counted in writtenCount during
        // the test.
        object().resetRecords();
    }

    static CompanionTestObject& object() { return *s_object; }
    static VornAssistant_tollan& assistant() { return *s_object->vornAssistant(); }
    static CVornStorageAssistant& storage() { return *assistant().storageAssistant(); }
    static cs::Work& work() { return *assistant().work(); }
    static cs::Server* server() { return assistant().modelCore()->station(); }
    static StorageRackFiles& rack() { return *s_rack; }

    // A number without a readable name gives an empty string, so a caller's comparison fails with
    // a message instead of the helper ending the test.
    static std::string voiceName(UINT32 number) {
        std::string name;
        if (work().getContentName(cs::ContType_Voice, number, name) != cs::ContSrvResult_Success) return {};
        return name;
    }
    // A user voice with a content file (an empty slot gives no bytes).
    static bool hasVoice(UINT32 number) {
        const UINT32 bankSelect = number >> 8;
        const int bank = bankSelect == 0x3F08 ? 8 : bankSelect == 0x3F09 ? 9 : bankSelect == 0x3F0A ? 10 : 14;
        QByteArray bytes;
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns one.
        EXPECT_EQ(object().MAPI_getBankVoiceParam(bytes, VoiceBank::Bank(bank), int(number & 0xFF)), S_OK);
        return !bytes.isEmpty();
    }
    // A stored voice against the converted one: the content server's naming
    // rewrites the name and category fields at the head of the stored one.
    static void expectSameVoice(const QByteArray& stored, const QByteArray& converted) {
        constexpr qsizetype kNamedHead = 128;
        ASSERT_EQ(stored.size(), converted.size());
        // Without this check two voices of 128 bytes or fewer would leave nothing after the head,
        // and two empty remainders would compare as equal.
        ASSERT_GT(stored.size(), kNamedHead);
        EXPECT_EQ(stored.mid(kNamedHead), converted.mid(kNamedHead));
    }
    // A preset voice's bytes with one byte changed, stored as a user voice.
    static QByteArray makeUserVoice(int bank, int program, const char* name, char mark) {
        // The source is always bank 0, program 0, so two voices made here differ in their last
        // byte when their marks differ. The bytes are returned as they were handed to the store,
        // for a later comparison with what comes back.
        QByteArray bytes;
        EXPECT_EQ(object().MAPI_getBankVoiceParam(bytes, VoiceBank::Bank(0), 0), S_OK);
        EXPECT_GT(bytes.size(), 40);
        bytes[bytes.size() - 1] = mark;
        EXPECT_EQ(object().MAPI_setBankVoiceParam(name, bytes, VoiceBank::Bank(bank), program), S_OK);
        return bytes;
    }
    // A container written by the content server's own writer.
    static QByteArray container(const std::function<void(cs::ProjectFile&)>& fill) {
        // Builds a library file in memory: `fill` adds contents to the writer, and the finished
        // bytes are copied out of the buffer, so the result does not depend on it.
        cs::Data buffer(cs::OpenMode_Write, 4096);
        cs::_ContSrvResult r = 0;
        {
            // The inner block ends the writer's life before the buffer is looked at. Pointer and
            // size are taken after the flush, when the container is complete.
            cs::ProjectFile file(&buffer, cs::OpenMode_Write, server(), 0, r);
            fill(file);
            EXPECT_EQ(file.flush(), cs::ContSrvResult_Success);
        }
        return QByteArray(reinterpret_cast<const char*>(buffer.getPointer()), qsizetype(buffer.getSize()));
    }
    // A multi's data file in the server's folder, for a container to take.
    static cs::_ContentInfo multiFile(UINT32 number, const char* name) {
        return dataFile(cs::ContType_Multi, number, name);
    }
    // Writes 64 bytes, each the low byte of the number, and describes them in an info with number,
    // name and file name. The name holds the number in decimal: voice 0x3F0811 becomes
    // StorageTest4130833.vce. Different numbers therefore get different files, while a repeated
    // number uses the same file again.
    static cs::_ContentInfo dataFile(cs::_ContType type, UINT32 number, const char* name) {
        std::string folder;
        // The server is known here by its base type; the cast relies on the model core's server
        // being a StationServer, which has the folder query.
        static_cast<cs::StationServer*>(server())->getWorkDirectory(folder, type);
        cs::_ContentInfo info;
        info.contentNumber = number;
        info.contentName = name;
        info.fileName = "StorageTest" + std::to_string(number) + (type == cs::ContType_Multi ? ".mlt" : ".vce");
        const std::vector<UINT8> bytes(64, UINT8(number));
        cs::File::setFile((folder + info.fileName).c_str(), bytes.data(), UINT32(bytes.size()));
        return info;
    }
    // Picks the stored contents with the given numbers, in the order in which the store lists
    // them, not that of the arguments. A number that the store does not have is left out silently,
    // so the container would then simply lack it.
    static std::vector<cs::_ContentInfo> infosOf(cs::_ContType type, std::initializer_list<UINT32> numbers) {
        std::vector<cs::_ContentInfo> all, out;
        work().getContentInfoList(type, all);
        for (const auto& info : all)
            for (UINT32 n : numbers)
                if (info.contentNumber == n) out.push_back(info);
        return out;
    }
    // The file is closed when the QFile goes out of scope on return, so its bytes are flushed
    // before a caller opens the path. The folder must outlive the returned path, as QTemporaryDir
    // removes its contents when destroyed.
    static std::string writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path.toStdString();
    }

    static inline CAppServertollan* s_server = nullptr;
    static inline CompanionTestObject* s_object = nullptr;
    static inline StorageRackFiles* s_rack = nullptr;
};

// The low byte of a number is the voice's place in its bank, which the fixture's names repeat in
// decimal: 0x3F0812 ends in 0x12, or 18, hence "A018", and 0x3F281F ends in 0x1F, hence "DRUM31".
TEST_F(VornStorage, ARackFileListsImageBsFirstUserBankAsUserBank3AndGivesImageBsVoice) {
    const QByteArray file = storageQBytes(rack().file);
    QMap<unsigned, QString> list;
    ASSERT_EQ(assistant().getVoiceListFromFile(6, file, list), 1);
    // Banks A and B and the drums from image A, bank C as user bank 3.
    EXPECT_EQ(list.size(), 3 * 128 + 32);
    EXPECT_TRUE(list.value(0x3F0812).contains("A018")) << list.value(0x3F0812).toStdString();
    EXPECT_TRUE(list.value(0x3F0912).contains("B018"));
    EXPECT_TRUE(list.value(0x3F0A12).contains("C018")) << list.value(0x3F0A12).toStdString();
    EXPECT_TRUE(list.value(0x3F281F).contains("DRUM31"));
    // A bank ends at 0x7F. The number 0x3F0A80 would be voice 128, so finding it would mean that
    // voices of image B beyond its first bank had been added.
    EXPECT_FALSE(list.contains(0x3F0A80));

    // The same voice is fetched by two routes. In the rack file it is 0x3F0A12; in image B alone,
    // read as kind 4, it is 0x3F0812, with the same place but the first user bank. The comparison
    // with image A's voice at that number rules out that the right place was read from the wrong
    // image.
    QByteArray fromFile, fromB, fromA;
    ASSERT_EQ(assistant().getVoiceDataFromFile(6, file, 0x3F0A12, fromFile), 1);
    ASSERT_EQ(assistant().getVoiceDataFromFile(4, storageQBytes(rack().imageB), 0x3F0812, fromB), 1);
    ASSERT_EQ(assistant().getVoiceDataFromFile(4, storageQBytes(rack().imageA), 0x3F0812, fromA), 1);
    EXPECT_FALSE(fromFile.isEmpty());
    EXPECT_EQ(fromFile, fromB);
    EXPECT_NE(fromFile, fromA);
    // Other numbers come from image A unchanged.
    QByteArray bankA;
    ASSERT_EQ(assistant().getVoiceDataFromFile(6, file, 0x3F0812, bankA), 1);
    EXPECT_EQ(bankA, fromA);
}

TEST_F(VornStorage, TheObjectListsAndReadsARackFileByItsName) {
    QTemporaryDir dir;
    const std::string path = writeFile(dir, "voices.K9E", storageQBytes(rack().file));
    // The stale entry shows that a successful listing replaces the caller's map and does not add
    // to it.
    QMap<unsigned, QString> list{{1u, QStringLiteral("stale")}};
    ASSERT_EQ(object().MAPI_getVoiceListFromFile(QString::fromStdString(path), list), S_OK);
    EXPECT_FALSE(list.contains(1u));
    EXPECT_TRUE(list.value(0x3F0A12).contains("C018"));
    QByteArray voice;
    ASSERT_EQ(object().MAPI_getVoiceDataFromFile(QString::fromStdString(path), 0x3F0A12, voice), S_OK);
    QByteArray fromB;
    ASSERT_EQ(assistant().getVoiceDataFromFile(4, storageQBytes(rack().imageB), 0x3F0812, fromB), 1);
    EXPECT_EQ(voice, fromB);

    // The same bytes under a name of no kind, and a file that is not there.
    const std::string other = writeFile(dir, "voices.bin", storageQBytes(rack().file));
    // On failure the two calls treat their output differently: the list is emptied even when no
    // kind matches the name, while the voice bytes further down keep what the caller had.
    list.insert(2u, QStringLiteral("stale"));
    EXPECT_EQ(object().MAPI_getVoiceListFromFile(QString::fromStdString(other), list), E_FAIL);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(object().MAPI_getVoiceListFromFile(dir.filePath("missing.K9E"), list), E_FAIL);
    // A folder's path exists but cannot be read as a file, and it fails like a missing one.
    EXPECT_EQ(object().MAPI_getVoiceListFromFile(dir.path(), list), E_FAIL);
    QByteArray untouched("keep");
    EXPECT_EQ(object().MAPI_getVoiceDataFromFile(dir.filePath("missing.K9E"), 0x3F0A12, untouched), E_FAIL);
    EXPECT_EQ(untouched, QByteArray("keep"));
}

TEST_F(VornStorage, KindsFiveToSevenTakeOnlyTheirHolderSizes) {
    // Kind 5: image A with the two accepted tails, and one byte too many or too few.
    for (int tail : {524676 - 522624, 524750 - 522624}) {
        StorageBytes doc = rack().imageA;
        doc.resize(doc.size() + tail, 0x5A);
        QMap<unsigned, QString> list;
        EXPECT_EQ(assistant().getVoiceListFromFile(5, storageQBytes(doc), list), 1) << tail;
        EXPECT_TRUE(list.value(0x3F0800).contains("A000"));
        QByteArray voice;
        EXPECT_EQ(assistant().getVoiceDataFromFile(5, storageQBytes(doc), 0x3F0800, voice), 1);
        EXPECT_FALSE(voice.isEmpty());
    }
    // The last size, 522624, is the image without a tail: kind 4 takes that form, while kind 5
    // requires one of the two longer sizes.
    for (int size : {524676 - 1, 524676 + 1, 524750 + 1, 522624}) {
        StorageBytes doc = rack().imageA;
        doc.resize(std::size_t(size), 0x5A);
        QMap<unsigned, QString> list;
        QByteArray voice("keep");
        EXPECT_EQ(assistant().getVoiceListFromFile(5, storageQBytes(doc), list), 0) << size;
        EXPECT_TRUE(list.isEmpty());
        EXPECT_EQ(assistant().getVoiceDataFromFile(5, storageQBytes(doc), 0x3F0800, voice), 0) << size;
        EXPECT_EQ(voice, QByteArray("keep"));
    }
    // Kind 7: the rack file with its 2,126-byte tail; kind 6 exactly the file.
    StorageBytes doc = rack().file;
    // 553550 less 2126 is 551424, the size of the plain rack file. That size is among the refused
    // ones below, since kind 7 insists on the tail.
    doc.resize(553550, 0x5A);
    QMap<unsigned, QString> list;
    EXPECT_EQ(assistant().getVoiceListFromFile(7, storageQBytes(doc), list), 1);
    EXPECT_TRUE(list.value(0x3F0A7F).contains("C127"));
    QByteArray voice;
    EXPECT_EQ(assistant().getVoiceDataFromFile(7, storageQBytes(doc), 0x3F0A7F, voice), 1);
    EXPECT_FALSE(voice.isEmpty());
    for (std::size_t size : {std::size_t(553549), std::size_t(553551), std::size_t(551424)}) {
        doc.resize(size, 0x5A);
        list.clear();
        EXPECT_EQ(assistant().getVoiceListFromFile(7, storageQBytes(doc), list), 0) << size;
    }
    StorageBytes longer = rack().file;
    longer.push_back(0);
    EXPECT_EQ(assistant().getVoiceListFromFile(6, storageQBytes(longer), list), 0);
    StorageBytes shorter(rack().file.begin(), rack().file.end() - 1);
    EXPECT_EQ(assistant().getVoiceListFromFile(6, storageQBytes(shorter), list), 0);
    // A rack file without its header text does not split.
    StorageBytes headless = rack().file;
    // The size is still right, so this refusal comes from the content and shows that a matching
    // size alone is not enough.
    headless[0] = 'X';
    EXPECT_EQ(assistant().getVoiceListFromFile(6, storageQBytes(headless), list), 0);
    // Kinds outside 1 to 7.
    for (int kind : {0, 8, -1})
        EXPECT_EQ(assistant().getVoiceListFromFile(kind, storageQBytes(rack().file), list), 0) << kind;
}

// The leftover voice goes into bank 10, which a single image does not fill. An import that merely
// overwrote the slots it has voices for would leave it standing.
TEST_F(VornStorage, ImportingAnImageFillsUserBanksOneTwoAndDrumWithNames) {
    makeUserVoice(10, 3, "Leftover", 0x11);
    // The voice must be there first, or its absence after the import would prove nothing.
    ASSERT_TRUE(hasVoice(0x3F0A03));
    ASSERT_EQ(assistant().importVoicesFromImage(storageQBytes(rack().imageA)), 1);
    EXPECT_NE(voiceName(0x3F0800).find("A000"), std::string::npos) << voiceName(0x3F0800);
    EXPECT_NE(voiceName(0x3F087F).find("A127"), std::string::npos);
    EXPECT_NE(voiceName(0x3F0900).find("B000"), std::string::npos);
    EXPECT_NE(voiceName(0x3F097F).find("B127"), std::string::npos);
    EXPECT_NE(voiceName(0x3F2800).find("DRUM00"), std::string::npos) << voiceName(0x3F2800);
    EXPECT_NE(voiceName(0x3F281F).find("DRUM31"), std::string::npos);
    // Every user voice went first; bank 3 has nothing of the image.
    EXPECT_FALSE(hasVoice(0x3F0A03));
    // The stored voice is the converted one.
    QByteArray stored, converted;
    // Bank 8, program 5 is content number 0x3F0805, so both calls ask for the same voice, once
    // from the store and once from the image.
    ASSERT_EQ(object().MAPI_getBankVoiceParam(stored, VoiceBank::Bank(8), 5), S_OK);
    ASSERT_EQ(assistant().getVoiceDataFromFile(4, storageQBytes(rack().imageA), 0x3F0805, converted), 1);
    expectSameVoice(stored, converted);
}

// Importing has to place the third bank as listing does: bank 10, program 18 is 0x3F0A12 and must
// hold image B's voice 0x3F0812.
TEST_F(VornStorage, ImportingARackFilePutsItsThirdBankIntoUserBank3) {
    ASSERT_EQ(assistant().importVoicesFromDoubleImage(storageQBytes(rack().file)), 1);
    EXPECT_NE(voiceName(0x3F0812).find("A018"), std::string::npos);
    EXPECT_NE(voiceName(0x3F0912).find("B018"), std::string::npos);
    EXPECT_NE(voiceName(0x3F0A12).find("C018"), std::string::npos) << voiceName(0x3F0A12);
    EXPECT_NE(voiceName(0x3F2805).find("DRUM05"), std::string::npos);
    QByteArray stored, fromB;
    ASSERT_EQ(object().MAPI_getBankVoiceParam(stored, VoiceBank::Bank(10), 18), S_OK);
    ASSERT_EQ(assistant().getVoiceDataFromFile(4, storageQBytes(rack().imageB), 0x3F0812, fromB), 1);
    expectSameVoice(stored, fromB);
}

// An import removes the user voices, so it has to find the file usable before it touches them. The
// three inputs fail in different ways: right size without the header text, one byte short, and not
// an image at all.
TEST_F(VornStorage, AFileThatCannotBeImportedLeavesTheUserVoices) {
    makeUserVoice(8, 9, "Keeper", 0x22);
    StorageBytes headless = rack().file;
    headless[0] = 'X';
    EXPECT_EQ(assistant().importVoicesFromDoubleImage(storageQBytes(headless)), 0);
    StorageBytes shorter(rack().file.begin(), rack().file.end() - 1);
    EXPECT_EQ(assistant().importVoicesFromDoubleImage(storageQBytes(shorter)), 0);
    EXPECT_EQ(assistant().importVoicesFromImage(QByteArray("not an image")), 0);
    EXPECT_EQ(voiceName(0x3F0809), "Keeper");
}

// Kinds 1, 2 and 3 are read as the same container format, so one file serves all three. Program 40
// is 0x28, hence the number 0x3F0828.
TEST_F(VornStorage, AContainerListsItsVoicesAndGivesTheirBytes) {
    const QByteArray bytes = makeUserVoice(8, 40, "LibVoice", 0x33);
    const QByteArray file = container([](cs::ProjectFile& f) {
        f.saveContentData(cs::ContType_Voice, infosOf(cs::ContType_Voice, {0x3F0828}));
    });
    for (int kind : {1, 2, 3}) {
        QMap<unsigned, QString> list;
        ASSERT_EQ(assistant().getVoiceListFromFile(kind, file, list), 1) << kind;
        EXPECT_EQ(list.size(), 1);
        EXPECT_EQ(list.value(0x3F0828), QStringLiteral("LibVoice"));
        QByteArray voice;
        ASSERT_EQ(assistant().getVoiceDataFromFile(kind, file, 0x3F0828, voice), 1);
        // The whole voice is compared, head included, unlike in expectSameVoice: bytes stored
        // through MAPI_setBankVoiceParam come back from the container unchanged.
        EXPECT_EQ(voice, bytes);
    }
    // Not a container: no list.
    QMap<unsigned, QString> list;
    EXPECT_EQ(assistant().getVoiceListFromFile(3, QByteArray("garbage"), list), 0);
}

// The two numbers share their low 24 bits. If 0x7F3F0811 were cut down to them it would become
// 0x3F0811, and "Too Wide" would collide with "Fine" instead of being dropped.
TEST_F(VornStorage, ANumberFromTheFileThatIsNoVoiceNumberIsNotListed) {
    const QByteArray file = container([](cs::ProjectFile& f) {
        f.saveContentData(cs::ContType_Voice, {dataFile(cs::ContType_Voice, 0x3F0811, "Fine"),
                                               dataFile(cs::ContType_Voice, 0x7F3F0811, "Too Wide")});
    });
    // The container holds both.
    cs::Data holder(cs::OpenMode_Read, UINT32(file.size()));
    std::memcpy(holder.getPointer(), file.constData(), std::size_t(file.size()));
    cs::_ContSrvResult opened = 0;
    cs::ProjectFile reader(&holder, cs::OpenMode_Read, server(), 0, opened);
    ASSERT_EQ(opened, cs::ContSrvResult_Success);
    cs::ProjectFile::EntryList entries;
    ASSERT_EQ(reader.getEntryList(entries, cs::ContType_Voice, cs::ContentNumber_All), cs::ContSrvResult_Success);
    // Counting two entries here shows that the writer kept both, so the shorter list below is the
    // work of getVoiceListFromFile.
    ASSERT_EQ(entries.size(), 2u);

    QMap<unsigned, QString> list;
    ASSERT_EQ(assistant().getVoiceListFromFile(3, file, list), 1);
    EXPECT_EQ(list.keys(), (QList<unsigned>{0x3F0811u}));
    EXPECT_EQ(list.value(0x3F0811), QStringLiteral("Fine"));
}

// The file holds program 41, which is 0x3F0829, and the test asks for 0x3F0830. A caller cannot
// take success as proof that the voice was there; it has to look at the size of the result.
TEST_F(VornStorage, AVoiceTheFileDoesNotHoldComesBackEmptyAndSucceeds) {
    makeUserVoice(8, 41, "Only", 0x44);
    const QByteArray file = container([](cs::ProjectFile& f) {
        f.saveContentData(cs::ContType_Voice, infosOf(cs::ContType_Voice, {0x3F0829}));
    });
    cs::Data holder(cs::OpenMode_Read, UINT32(file.size()));
    std::memcpy(holder.getPointer(), file.constData(), std::size_t(file.size()));
    cs::_ContSrvResult opened = 0;
    CImportProjectFile importer(&holder, server(), opened);
    ASSERT_EQ(opened, cs::ContSrvResult_Success);
    cs::Data out(cs::OpenMode_Write, 64);
    // The missing voice is asked for first, while the output is still empty. After the voice that
    // exists, the size would no longer show whether anything had been written.
    EXPECT_EQ(importer.extractVoiceData(&out, 0x3F0830), cs::ContSrvResult_Success);
    EXPECT_EQ(out.getSize(), 0u);
    EXPECT_EQ(importer.extractVoiceData(&out, 0x3F0829), cs::ContSrvResult_Success);
    EXPECT_GT(out.getSize(), 0u);
    cs::ProjectFile::EntryElement entry;
    // The two calls for model data answer with different codes, so a caller can tell data that is
    // not available from a write that is refused.
    EXPECT_EQ(importer.extractModelData(cs::_ContType{23}, entry), cs::ContSrvResult_NotAvailable);
    EXPECT_EQ(importer.writeModelDataChunk(cs::_ContType{23}, entry), cs::ContSrvResult_WriteRefused);

    // The earlier generation's importer likewise.
    cs::Data image(cs::OpenMode_Read, UINT32(rack().imageA.size()));
    std::memcpy(image.getPointer(), rack().imageA.data(), rack().imageA.size());
    CImportNeblaProjectFile earlier(&image, server(), opened);
    ASSERT_EQ(opened, cs::ContSrvResult_Success);
    cs::Data none(cs::OpenMode_Write, 64);
    // An image has no voices for user bank 3, so 0x3F0A00 is a valid number that this file cannot
    // supply.
    EXPECT_EQ(earlier.extractVoiceData(&none, 0x3F0A00), cs::ContSrvResult_Success);
    EXPECT_EQ(none.getSize(), 0u);

    // Through the object: a library file by name.
    QTemporaryDir dir;
    const std::string path = writeFile(dir, "lib.Q0V", file);
    // Here the call succeeds and empties the array, whereas a file that cannot be read leaves the
    // caller's bytes alone.
    QByteArray voice("stale");
    ASSERT_EQ(object().MAPI_getVoiceDataFromFile(QString::fromStdString(path), 0x3F0830, voice), S_OK);
    EXPECT_TRUE(voice.isEmpty());
}

TEST_F(VornStorage, ATruncatedContainerIsRefused) {
    makeUserVoice(8, 42, "Cut", 0x55);
    const QByteArray file = container([](cs::ProjectFile& f) {
        f.saveContentData(cs::ContType_Voice, infosOf(cs::ContType_Voice, {0x3F082A}));
    });
    // Cut inside the voice's data record, and earlier: no voice bytes come out.
    for (qsizetype cut : {qsizetype(8), file.size() / 2, file.size() - 4}) {
        QByteArray voice("keep");
        EXPECT_EQ(assistant().getVoiceDataFromFile(3, file.left(cut), 0x3F082A, voice), 0) << cut;
        EXPECT_EQ(voice, QByteArray("keep"));
    }
}

// Content numbers start at 0 and the shown ones at 1, so multi 4 appears as "5 : Song Five". The
// list keeps the order in which the songs were saved, which is why 5 stands before 1.
TEST_F(VornStorage, SongListsAreNumberedFromOneAndAFileWithoutSongsFails) {
    const QByteArray file = container([](cs::ProjectFile& f) {
        f.saveContentData(cs::ContType_Multi, {multiFile(4, "Song Five"), multiFile(0, "First")});
    });
    QStringList list{QStringLiteral("old")};
    ASSERT_EQ(object().MAPI_getSongListFromFile(file, list), S_OK);
    EXPECT_EQ(list, (QStringList{QStringLiteral("5 : Song Five"), QStringLiteral("1 : First")}));

    makeUserVoice(8, 43, "NoSongs", 0x66);
    const QByteArray voicesOnly = container([](cs::ProjectFile& f) {
        f.saveContentData(cs::ContType_Voice, infosOf(cs::ContType_Voice, {0x3F082B}));
    });
    // The object leaves the caller's list as it was when it fails, while the assistant's own call,
    // tried next, has already emptied its list by the time it returns 0.
    QStringList kept{QStringLiteral("kept")};
    EXPECT_EQ(object().MAPI_getSongListFromFile(voicesOnly, kept), E_FAIL);
    EXPECT_EQ(kept, QStringList{QStringLiteral("kept")});
    QStringList direct{QStringLiteral("x")};
    EXPECT_EQ(assistant().getMultiListFromFile(voicesOnly, direct), 0);
    EXPECT_TRUE(direct.isEmpty());
    EXPECT_EQ(object().MAPI_getSongListFromFile(QByteArray("junk"), kept), E_FAIL);
}

// The order matters: "SongVoice" is packed into the container first, then its slot is emptied and
// "Gone" is put beside it. After loading, the first voice can have come from the file alone, and
// the second shows whether the old voices were removed.
TEST_F(VornStorage, ASongFileReplacesTheUserVoices) {
    const QByteArray bytes = makeUserVoice(9, 7, "SongVoice", 0x77);
    const QByteArray file = container([](cs::ProjectFile& f) {
        f.saveContentData(cs::ContType_Voice, infosOf(cs::ContType_Voice, {0x3F0907}));
        f.saveContentData(cs::ContType_Multi, {multiFile(6, "Loaded Song")});
    });
    makeUserVoice(9, 8, "Gone", 0x78);
    QByteArray none;
    // Storing an empty array empties the slot; the name given with it plays no part in the test.
    ASSERT_EQ(object().MAPI_setBankVoiceParam("x", none, VoiceBank::Bank(9), 7), S_OK);
    ASSERT_FALSE(hasVoice(0x3F0907));
    ASSERT_EQ(assistant().loadSongFile(file), 1);
    EXPECT_EQ(voiceName(0x3F0907), "SongVoice");
    EXPECT_FALSE(hasVoice(0x3F0908));
    QByteArray stored;
    ASSERT_EQ(object().MAPI_getBankVoiceParam(stored, VoiceBank::Bank(9), 7), S_OK);
    EXPECT_EQ(stored, bytes);
    // The file's multis are the only ones.
    std::vector<cs::_ContentInfo> multis;
    work().getContentInfoList(cs::ContType_Multi, multis);
    ASSERT_EQ(multis.size(), 1u);
    // The multi keeps the zero-based number it had in the file; the shift by one belongs to the
    // song list.
    EXPECT_EQ(multis.front().contentNumber, 6u);
    EXPECT_EQ(multis.front().contentName, "Loaded Song");
    // Not a container: nothing removed.
    makeUserVoice(9, 9, "Stays", 0x79);
    EXPECT_EQ(object().MAPI_loadAllSongFile(QByteArray("junk"), 0), E_FAIL);
    EXPECT_TRUE(hasVoice(0x3F0909));
    // The file is the one that loaded before, so this failure comes from the -1.
    EXPECT_EQ(object().MAPI_loadAllSongFile(file, -1), E_FAIL);
}

// Store Global and Store Mixing off line send nothing and say why; on line a
// Store Mixing the instrument would refuse in its voice mode is not sent; what
// the instrument answers is the end-to-end tests' (a JACK server and the
// simulated instrument).
TEST_F(VornStorage, StoreCommandsOfflineOrRefusedSendNothingAndKeepTheirEditFlag) {
    object().prefs().setValue(0, 3);
    // These two flags mark unsaved edits, the first for Store Global and the second for Store
    // Mixing. They are raised so that a store that wrongly counts as done would show by clearing
    // its flag.
    object().write(215, 2, 0, 1);
    object().write(215, 3, 0, 1);
    // Offline: answered 0, nothing sent, the flags stay, the user hears why.
    EXPECT_EQ(object().MAPI_storeSystem(), S_OK);
    EXPECT_EQ(object().lastStoreEnding(),
              Transfer::Ending(Transfer::Kind::StoreGlobal, Transfer::Outcome::NotStarted,
                               Transfer::Reason::EditorOffline));
    EXPECT_EQ(object().MAPI_storeCurrentMulti(), S_OK);
    EXPECT_EQ(object().lastStoreEnding().kind, Transfer::Kind::StoreMixing);
    EXPECT_EQ(object().writtenCount(), 0u);
    EXPECT_EQ(object().read(215, 2, 0), 1);
    EXPECT_EQ(object().read(215, 3, 0), 1);

    // On line with the instrument in its voice mode: the multi is not asked for.
    object().write(216, 3, 0, 2);
    object().write(216, 2, 0, 0);
    object().resetRecords();
    // Unlike the offline case, a refusal is also visible in the return value, which is a failure
    // code.
    EXPECT_TRUE(FAILED(object().MAPI_storeCurrentMulti()));
    EXPECT_EQ(object().lastStoreEnding(),
              Transfer::Ending(Transfer::Kind::StoreMixing, Transfer::Outcome::Refused,
                               Transfer::Reason::InstrumentInVoiceMode));
    EXPECT_EQ(object().writtenCount(), 0u);
    EXPECT_EQ(object().read(215, 3, 0), 1);

    // Without preferences nothing goes out, and the store says why.
    object().setWithPrefs(false);
    object().resetRecords();
    EXPECT_TRUE(FAILED(object().MAPI_storeSystem()));
    EXPECT_EQ(object().lastStoreEnding(),
              Transfer::Ending(Transfer::Kind::StoreGlobal, Transfer::Outcome::NotStarted,
                               Transfer::Reason::NoPortChosen));
    EXPECT_EQ(object().writtenCount(), 0u);
    EXPECT_EQ(object().read(215, 2, 0), 1);
    object().write(216, 3, 0, 0);
}

TEST_F(VornStorage, FavouriteFlagPairsMapToTheContentsFavouriteValue) {
    makeUserVoice(8, 50, "Fav", 0x12);
    // The stored value is a code, not a pair of bits: both flags give 1, the first alone 2 and the
    // second alone 3. Combining values with a bitwise OR would turn 1 and 2 into 3, which means
    // something else.
    struct Row {
        bool first, second;
        UINT32 value;
    } const rows[] = {{true, true, 1}, {true, false, 2}, {false, true, 3}, {false, false, 0}};
    for (const Row& row : rows) {
        // The edit flag is lowered in each round, so the 1 read after the call was set by this
        // change and not by an earlier one. The row with both flags off raises it too.
        object().write(215, 1, 0, 0);
        ASSERT_EQ(object().MAPI_setVoiceFavoritesFlag(8, 50, row.first, row.second), S_OK);
        EXPECT_EQ(object().read(215, 1, 0), 1);
        cs::_ContentInfo info;
        ASSERT_EQ(work().getContentInformation(cs::ContType_Voice, 0x3F0832, info), cs::ContSrvResult_Success);
        EXPECT_EQ(info.favoriteFlag, row.value) << row.first << row.second;
        // Both outputs start as the opposite of what is expected, so a call that succeeded without
        // writing them would fail the comparison.
        bool first = !row.first, second = !row.second;
        ASSERT_EQ(object().MAPI_getVoiceFavoritesFlag(8, 50, &first, &second), S_OK);
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(second, row.second);
    }
}

// Bank 16 and program 128 are out of range for reading and for writing. Each bad argument stands
// among good ones, so each failure has a single cause.
TEST_F(VornStorage, FavouriteFlagsRefuseBanksProgramsAndMissingOutputs) {
    makeUserVoice(8, 51, "Fav2", 0x13);
    bool first = false, second = false;
    EXPECT_EQ(object().MAPI_getVoiceFavoritesFlag(16, 51, &first, &second), E_FAIL);
    EXPECT_EQ(object().MAPI_getVoiceFavoritesFlag(8, 51, nullptr, &second), E_FAIL);
    EXPECT_EQ(object().MAPI_getVoiceFavoritesFlag(8, 51, &first, nullptr), E_FAIL);
    EXPECT_EQ(object().MAPI_getVoiceFavoritesFlag(8, 128, &first, &second), E_FAIL);
    // With the flag lowered first, the 0 at the end shows that a refused change does not count as
    // an edit.
    object().write(215, 1, 0, 0);
    EXPECT_EQ(object().MAPI_setVoiceFavoritesFlag(16, 51, true, true), E_FAIL);
    EXPECT_EQ(object().MAPI_setVoiceFavoritesFlag(8, 128, true, true), E_FAIL);
    EXPECT_EQ(object().read(215, 1, 0), 0);
}

// The voices lie in two banks and carry different values, 1 and 3, so a clearing that handled one
// bank or one value would be caught. Program 52 is 0x34 in both content numbers.
TEST_F(VornStorage, ClearingAllFavouritesClearsEveryUserVoice) {
    makeUserVoice(8, 52, "FavA", 0x14);
    makeUserVoice(9, 52, "FavB", 0x15);
    ASSERT_EQ(object().MAPI_setVoiceFavoritesFlag(8, 52, true, true), S_OK);
    ASSERT_EQ(object().MAPI_setVoiceFavoritesFlag(9, 52, false, true), S_OK);
    object().write(215, 1, 0, 0);
    ASSERT_EQ(object().MAPI_clearAllVoiceFavoritesFlag(), S_OK);
    EXPECT_EQ(object().read(215, 1, 0), 1);
    for (UINT32 number : {0x3F0834u, 0x3F0934u}) {
        cs::_ContentInfo info;
        ASSERT_EQ(work().getContentInformation(cs::ContType_Voice, number, info), cs::ContSrvResult_Success);
        EXPECT_EQ(info.favoriteFlag, 0u) << std::hex << number;
    }
}

// The same clearing runs twice on line, once with sending stopped and once with it allowed, so the
// stop is what makes the difference in the count.
TEST_F(VornStorage, ClearingAllFavouritesTellsTheInstrumentUnlessSendingIsStopped) {
    makeUserVoice(8, 53, "FavC", 0x16);
    object().write(216, 3, 0, 2);
    ASSERT_EQ(object().MAPI_setVoiceFavoritesFlag(8, 53, true, false), S_OK);
    object().MAPI_setStopSendMidi(true);
    object().resetRecords();
    ASSERT_EQ(object().MAPI_clearAllVoiceFavoritesFlag(), S_OK);
    EXPECT_EQ(object().writtenCount(), 0u);
    object().MAPI_setStopSendMidi(false);
    // The first clearing removed the favourite, so it is set again to give the second one
    // something to clear.
    ASSERT_EQ(object().MAPI_setVoiceFavoritesFlag(8, 53, true, false), S_OK);
    // Setting the favourite may send something itself; the records are reset after it so that the
    // count belongs to the clearing.
    object().resetRecords();
    ASSERT_EQ(object().MAPI_clearAllVoiceFavoritesFlag(), S_OK);
    EXPECT_GT(object().writtenCount(), 0u);
    object().write(216, 3, 0, 0);
}

TEST_F(VornStorage, AnEmptyFavouritesVectorRemovesTheFile) {
    // cs::File takes a plain char path, so the QString is converted with the system's local
    // encoding; the QByteArray has to stay alive while constData() is in use.
    const QByteArray path = object().favoriteFilePath().toLocal8Bit();
    EXPECT_TRUE(object().favoriteFilePath().endsWith("/UserTemplate/contents/current/favorite.fvt"));
    const std::vector<UINT8> bytes = {1, 2, 3, 4, 5};
    ASSERT_EQ(object().setFavoriteData(bytes), 1);
    std::vector<UINT8> back;
    ASSERT_EQ(object().getFavoriteData(back), 1);
    EXPECT_EQ(back, bytes);

    // An empty vector is a valid input and answers 1; what follows shows that the file is gone
    // rather than left with no bytes.
    ASSERT_EQ(object().setFavoriteData({}), 1);
    {
        cs::File file(path.constData(), cs::OpenMode_Read);
        EXPECT_FALSE(file.isOpen());
    }
    // A missing file counts as having no favourites: reading still answers 1, and the stale 9 must
    // be cleared from the output.
    back = {9};
    ASSERT_EQ(object().getFavoriteData(back), 1);
    EXPECT_TRUE(back.empty());
}

} // namespace
