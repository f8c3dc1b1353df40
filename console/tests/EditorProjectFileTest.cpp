// The editor's document container: which model types it declares and in which
// order, with which names and sizes; where each record's bytes come from in
// multi and in voice mode and where they go when read; the insert and drop
// conversions of older images; a reader of the container layout in Python that
// must see the same records; and the refusal of bad documents before anything
// is applied.
#include "CompanionTestSupport.h"
#include "EditorProjectCraftFile.h"
#include "console/EditorProjectFile.h"
#include "console/EditorSendMessage.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/files/tests/TestServer.h"
#include "framework/utilities/testing/OutsideCheck.h"
#include "host/shell/TMIDIProxyInOut.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelDefs.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using EpfBytes = std::vector<UINT8>;
using ContSrv_tollan::_ContSrvResult;
using ContSrv_tollan::_ContType;
using ModelSrv_tollan::ModelPart;
using ModelSrv_tollan::ModelPartIndex_All;

// Takes any number, so tests can also pass types the document does not handle, such as 22 or 38.
_ContType epfType(UINT32 t) { return _ContType(t); }

// Stands in for the MIDI port so that no device is needed. Reads report the full requested length
// and writes report success, so a caller does not see a transfer error.
class EpfSilentProxy : public TMIDIProxyInOut {
public:
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int, const unsigned char*) override { return true; }
    QUuid currentPort(int) const override { return {}; }
    int setPorts(const QUuid[2], int) override { return 0; }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return false; }
};

// The smallest concrete object that gives the tests a live assistant. The sync dialog calls do
// nothing. Its destructor is protected, so the suite creates it with new and gives it up through
// Release() rather than with delete.
class EpfTestObject : public VornIMemAPI_tollan {
public:
    EpfTestObject() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}
    HRESULT MAPI_openSyncDialog(bool, bool) override { return S_OK; }
    void MAPI_preventOpenSyncDialog(bool) override {}

protected:
    ~EpfTestObject() override = default;
};

using EpfCraftFile = EditorProjectCraftFile;

// Model types in file order, with their entry names and counts, as the document
// format lists them.
struct EpfExpectedType {
    // One row per model type. The entries of a row are numbered from 0 to count - 1, and each
    // carries the same name.
    UINT32 type;
    const char* name;
    UINT32 count;
};
// The row order is the order expected in the file. With every type present the counts add up to 38
// entries. A multi-mode document without saved copies lacks types 29, 30 and 31 and so has 35.
const EpfExpectedType kEpfExpected[] = {
    {23, "MultiModel", 1},          {24, "ArpeggioModel", 1},          {25, "VoiceModel", 16},
    {26, "SystemModel", 1},         {27, "EditorData", 1},             {28, "MicroTuningModel", 8},
    {29, "VoiceModeMultiModel", 1}, {30, "VoiceModeArpeggioModel", 1}, {31, "VoiceModeVoiceModel", 1},
    {32, "MasterModel", 1},         {33, "AudioInputModel", 2},        {34, "AssignableSwitchModel", 1},
    {35, "EffectBypassModel", 1},   {36, "AdditionalMultiModel", 1},   {37, "FavoriteData", 1},
};

// A reader of the container written from its layout: 64-byte header (magic,
// version, directory size at 32), a directory of (chunk id, offset) pairs, entry
// chunks (id, size, count, then "Entr" records: size, owner ids, data size,
// reserved, data offset from the data chunk, number, flag, name, file name) and
// data chunks ("Data" records: size, bytes). One line per entry:
// type|name|file|number|size, after checking that its data record is there.
const char* const kEpfPythonReader = R"PY(
import struct, sys
codes = {'VCE': 4, 'MLM': 23, 'ARM': 24, 'VCM': 25, 'SYM': 26, 'EDT': 27, 'MTM': 28, 'MLV': 29,
         'ARV': 30, 'VCV': 31, 'MAM': 32, 'AIM': 33, 'ASM': 34, 'EBM': 35, 'AMM': 36, 'FDT': 37}
data = open(sys.argv[1], 'rb').read()
def fail(why):
    print('BAD ' + why)
    sys.exit(1)
if data[0:16].rstrip(b'\0') != b'VELKOR-QTLB': fail('magic')
if data[16:32].rstrip(b'\0') != b'2.0.0': fail('version')
(dirsize,) = struct.unpack_from('>I', data, 32)
entry_chunks, data_chunks = [], {}
for at in range(64, 64 + dirsize, 8):
    cid, off = struct.unpack_from('>4sI', data, at)
    cid = cid.decode('ascii')
    if cid[1:] not in codes: fail('chunk id ' + cid)
    if cid[0] == 'E': entry_chunks.append((codes[cid[1:]], off))
    elif cid[0] == 'D': data_chunks[codes[cid[1:]]] = off
    else: fail('chunk id ' + cid)
for t, off in entry_chunks:
    cid, size, count = struct.unpack_from('>4sII', data, off)
    doff = data_chunks[t]
    dcid, dsize, dcount = struct.unpack_from('>4sII', data, doff)
    if dcount != count: fail('data count')
    at = off + 12
    for i in range(count):
        rid, body = struct.unpack_from('>4sI', data, at)
        if rid != b'Entr': fail('entry record')
        uid, gid, dsz, res, rel, num, flag = struct.unpack_from('>HHIIIIB', data, at + 8)
        names = data[at + 8 + 21: at + 8 + body].split(b'\0')
        drid, drsize = struct.unpack_from('>4sI', data, doff + rel)
        if drid != b'Data' or drsize != dsz or doff + rel + 8 + dsz > len(data): fail('data record')
        if (t != 4 or sys.argv[2:] != ['any-owner']) and (uid or gid): fail('owner ids')
        if res or flag: fail('numeric fields')
        print('%d|%s|%s|%d|%d' % (t, names[0].decode(), names[1].decode(), num, dsz))
        at += 8 + body
)PY";

// One assistant object serves the whole suite, so its live models and saved copies pass from test
// to test unless they are reset. Each test starts from the pristine images through SetUp(), writes
// a document from the live models with write(), changes or restores the models, and reads the
// document back through open() and the load calls.
class EpfSuite : public ::testing::Test {
protected:
    // The pristine images are taken last, once the object is associated and before any test has
    // edited a model. Every later restore goes back to this snapshot.
    static void SetUpTestSuite() {
        s_object = new EpfTestObject();
        // The companion pointer may be null, so it is tested before its threads are stopped.
        if (VornQObject_tollan* c = s_object->companion()) c->stopThreads();
        s_object->MAPI_associate(&s_proxy, &s_prefs, 1, nullptr);
        s_pristine = new std::map<std::pair<UINT32, UINT32>, EpfBytes>(takeImages());
    }
    // The images are dropped before the object they describe is released. s_restored is cleared as
    // well, because its entries are only true of the nodes of this one object.
    static void TearDownTestSuite() {
        s_restored.clear();
        delete s_pristine;
        s_pristine = nullptr;
        s_object->Release();
        s_object = nullptr;
    }
    // Mode flag and saved copies are reset first, since both decide where a document's records
    // come from and go to; then the live nodes are put back. The bridge is made anew for each
    // test, while the object behind it stays.
    void SetUp() override {
        object().setVoiceModeFlag(false);
        object().clearAllModeParamBuffer();
        restore(*s_pristine);
        m_bridge = std::make_unique<CBridgeToIMemAPI>(s_object);
    }
    // Leaves no voice mode or saved copies behind for the next test. The live models are not
    // restored here; the next SetUp() does that.
    void TearDown() override {
        object().setVoiceModeFlag(false);
        object().clearAllModeParamBuffer();
    }

    static EpfTestObject& object() { return *s_object; }
    static CMA_tollan::Assistant* assistant() { return s_object->vornAssistant()->cmaAssistant(); }

    // The live node of a model type and entry number.
    static ModelPart* part(UINT32 type, UINT32 number) {
        // Types 23 and 29 name the same live node, as do 24 and 30, and 31 is voice 0 of type 25:
        // the type tells which mode a record belongs to, not a separate model. The number is used
        // as an index for types 25, 28 and 33, so it must be below the type's count. The byte
        // entries 27 and 37 have no node and give null, which image() and setImage() must not be
        // handed.
        CMA_tollan::CoreModelServer& core = assistant()->coreModel;
        switch (type) {
        case 23:
        case 29: return core.multi();
        case 24:
        case 30: return core.arpeggio();
        case 25: return core.voice(number);
        case 31: return core.voice(0);
        case 26: return &core.system()->system;
        case 28: return &core.system()->microTunings[number];
        case 32: return &core.system()->master;
        case 33: return &core.system()->audioInputParts[number];
        case 34: return &core.additional()->asgnSw;
        case 35: return &core.additional()->efSwitch;
        case 36: return &core.additional()->multi;
        default: return nullptr;
        }
    }
    // The size is asked for first and the buffer made to fit, then the whole node is serialized
    // into it. The result is in memory byte order; a record in a document is in file order, which
    // is why tests that craft records convert the image first.
    static EpfBytes image(ModelPart* p) {
        EpfBytes b(p->getMemorySize(ModelPartIndex_All));
        p->serialize(b.data(), ModelPartIndex_All);
        return b;
    }
    static EpfBytes image(UINT32 type, UINT32 number) { return image(part(type, number)); }
    static void setImage(UINT32 type, UINT32 number, EpfBytes const& b) {
        part(type, number)->setMemoryImage(b.data(), UINT32(b.size()), true, ModelPartIndex_All);
    }
    // Every live node the document carries, by (type, number).
    static std::map<std::pair<UINT32, UINT32>, EpfBytes> takeImages() {
        // Gives 33 images: seven single nodes, 16 voices, 8 micro tunings and 2 audio inputs.
        // Types 29 to 31 are left out because part() maps them to nodes that are already in the
        // list. A new node type must be added here and in editAll(), or tests will neither change
        // nor compare it.
        std::map<std::pair<UINT32, UINT32>, EpfBytes> images;
        for (UINT32 t : {23u, 24u, 26u, 32u, 34u, 35u, 36u}) images[{t, 0}] = image(t, 0);
        for (UINT32 n = 0; n < 16; ++n) images[{25, n}] = image(25, n);
        for (UINT32 n = 0; n < 8; ++n) images[{28, n}] = image(28, n);
        for (UINT32 n = 0; n < 2; ++n) images[{33, n}] = image(33, n);
        return images;
    }
    static void restore(std::map<std::pair<UINT32, UINT32>, EpfBytes> const& images) {
        // Only what a test changed: setting an image is slow under the sanitizers.
        // Setting a voice's image does not give back every byte of it, so a node
        // that holds what the last restore left is as a restore would leave it
        // again, and is not written.
        for (auto const& [key, bytes] : images) {
            // Example: voice 3 is pristine P and a restore leaves it reading P'. At the next
            // restore P' differs from P, but it equals the recorded P', so the slow write is
            // skipped. If a test has edited the voice in between, it matches neither and is
            // written again.
            EpfBytes const now = image(key.first, key.second);
            if (now == bytes) continue;
            auto const left = s_restored.find(key);
            if (left != s_restored.end() && left->second == now) continue;
            setImage(key.first, key.second, bytes);
            // Reads the node back instead of storing the bytes just set, since the two can differ
            // for a voice and the comparison above needs what the node really holds.
            s_restored[key] = image(key.first, key.second);
        }
    }
    // Changes one value of the node so that its image differs; false when no
    // change of the first bytes took.
    static bool edit(UINT32 type, UINT32 number, int seed) {
        // Tries each of the first 96 bytes with five different steps, because a model may not take
        // a given value at a given place. Every attempt starts from the original image, and
        // success is judged by reading the node back, not by the bytes that were sent. With seed 1
        // the first attempt adds 1 + 1 = 2 to byte 0, wrapping at 256.
        EpfBytes const before = image(type, number);
        for (std::size_t at = 0; at < before.size() && at < 96; ++at) {
            for (int delta : {1, 2, 3, 5, 17}) {
                EpfBytes changed = before;
                changed[at] = UINT8(changed[at] + delta + seed);
                setImage(type, number, changed);
                if (image(type, number) != before) return true;
            }
        }
        return false;
    }
    // The seed lets a test make more than one edited state. ASSERT_TRUE only leaves this function,
    // so after a failure here the calling test still goes on, although it is marked as failed. The
    // function must return void for that macro to compile.
    static void editAll(int seed) {
        for (UINT32 t : {23u, 24u, 26u, 32u, 34u, 35u, 36u}) ASSERT_TRUE(edit(t, 0, seed)) << t;
        for (UINT32 n = 0; n < 16; ++n) ASSERT_TRUE(edit(25, n, seed)) << n;
        for (UINT32 n = 0; n < 8; ++n) ASSERT_TRUE(edit(28, n, seed)) << n;
        for (UINT32 n = 0; n < 2; ++n) ASSERT_TRUE(edit(33, n, seed)) << n;
    }

    // The saved copies as the assistant hands them out. Of the voices only number 0 is kept, the
    // one that the voice-mode type 31 stands for.
    struct Saved {
        QByteArray multi, arpeggio, voice0;
    };
    static Saved saved() {
        Saved s;
        object().MAPI_getSavedMultiParam(s.multi);
        object().MAPI_getSavedArpeggioParam(s.arpeggio);
        object().MAPI_getSavedVoiceParam(s.voice0, 0);
        return s;
    }
    // Copies the bytes with an explicit length, so zeros inside an image do not end it early and
    // the array does not depend on the vector's lifetime.
    static QByteArray qbytes(EpfBytes const& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }

    // Declares every model type and both byte entries, then writes the container.
    EpfBytes write(EpfBytes const& editor, EpfBytes const& favorites,
                   std::function<void(EpfCraftFile&)> const& adjust = {},
                   std::vector<UINT32> const& types = {23, 24, 25, 26, 28, 29, 30, 31, 32, 33, 34, 35, 36}) {
        // The buffer is declared outside the block so that it outlives the file object that writes
        // into it.
        ContSrv_tollan::Data buffer(ContSrv_tollan::OpenMode_Write, 4096);
        {
            // The container is only written when the file object is destroyed at the end of this
            // block. Reading the buffer before that point would miss the records.
            _ContSrvResult r = 0;
            EpfCraftFile f(&buffer, ContSrv_tollan::OpenMode_Write, nullptr, 1, r, assistant(), m_bridge.get());
            EXPECT_EQ(r, 1u);
            // Result code 1 means success throughout these tests. The default list has no 27 or
            // 37, since those are byte entries with calls of their own below. They are declared
            // last, yet the listings expect them at their place by type number, 27 between 26 and
            // 28.
            for (UINT32 t : types) EXPECT_EQ(f.addModelEntry(epfType(t)), 1u) << t;
            EXPECT_EQ(f.addEditorData(editor), 1u);
            EXPECT_EQ(f.addFavoriteData(favorites), 1u);
            // Runs after all declarations, because craft(), renumber() and addEntry() work on
            // entries that already exist, and before the destructor writes them out.
            if (adjust) adjust(f);
        }
        return EpfBytes(buffer.getPointer(), buffer.getPointer() + buffer.getSize());
    }

    // Members are destroyed in reverse order, so the file goes before the data it reads from.
    // Swapping the two declarations would leave the file with a dangling pointer while it is being
    // destroyed.
    struct Opened {
        std::unique_ptr<ContSrv_tollan::Data> data;
        std::unique_ptr<CEditorProjectFile> file;
        _ContSrvResult result = 0;
    };
    Opened open(EpfBytes const& bytes) {
        Opened o;
        o.data = std::make_unique<ContSrv_tollan::Data>(ContSrv_tollan::OpenMode_Read, UINT32(bytes.size()));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty()) std::memcpy(o.data->getPointer(), bytes.data(), bytes.size());
        o.file = std::make_unique<CEditorProjectFile>(o.data.get(), ContSrv_tollan::OpenMode_Read, nullptr, 1,
                                                      o.result, assistant(), m_bridge.get());
        return o;
    }
    // Leaves out 27, which is read through readEditorData(), and stops before 37, which is read
    // through readFavoriteData(). A document without types 29 to 31 passes too, since loading a
    // type that has no entries succeeds and does nothing.
    static void loadAll(CEditorProjectFile& f) {
        for (UINT32 t = 23; t <= 36; ++t)
            if (t != 27) {
                EXPECT_EQ(f.loadModelType(epfType(t)), 1u) << t;
            }
    }

    // The container's records as the Python reader lists them, held against what
    // the test expects after the tests (a check of its own: OutsideCheck.h).
    static outside_check::Check pythonListing(EpfBytes const& bytes, std::vector<std::string> const& extra = {}) {
        // The file name on the command line must be the one given to withFile(), as the script
        // opens its first argument. The extra words follow it; "any-owner" makes the script accept
        // owner ids on type 4 entries.
        std::vector<std::string> command{"python3", "-c", kEpfPythonReader, "document.Q1E"};
        command.insert(command.end(), extra.begin(), extra.end());
        outside_check::Check check(command);
        check.withFile("document.Q1E", std::string(bytes.begin(), bytes.end()));
        return check;
    }
    // Every line ends in a newline, the last one too, to match what Python's print puts out.
    static std::string linesOf(std::vector<std::string> const& lines) {
        std::string text;
        for (std::string const& line : lines) text += line + "\n";
        return text;
    }
    // What the listing must say for the given types (sizes from the live models).
    static std::vector<std::string> expectedListing(std::vector<UINT32> const& types, UINT32 editorSize,
                                                    UINT32 favoriteSize) {
        // The order comes from the table and not from the given list, so the caller may name the
        // types in any order. The byte entries take the sizes passed in, which also keeps part()
        // from being asked for a node they do not have. Every entry of a type is given the size of
        // its node 0. With an editor size of 1, type 27 yields "27|EditorData|::EditorData|0|1".
        std::vector<std::string> lines;
        for (EpfExpectedType const& row : kEpfExpected) {
            if (std::find(types.begin(), types.end(), row.type) == types.end()) continue;
            for (UINT32 n = 0; n < row.count; ++n) {
                UINT32 size = row.type == 27   ? editorSize
                              : row.type == 37 ? favoriteSize
                                               : part(row.type, 0)->getMemorySize(ModelPartIndex_All);
                lines.push_back(std::to_string(row.type) + "|" + row.name + "|::" + row.name + "|" +
                                std::to_string(n) + "|" + std::to_string(size));
            }
        }
        return lines;
    }

    std::unique_ptr<CBridgeToIMemAPI> m_bridge;
    static inline EpfTestObject* s_object = nullptr;
    static inline EpfSilentProxy s_proxy;
    static inline companion_test::CompanionPrefs s_prefs;
    static inline std::map<std::pair<UINT32, UINT32>, EpfBytes>* s_pristine = nullptr;
    // What the restores left, node by node.
    static inline std::map<std::pair<UINT32, UINT32>, EpfBytes> s_restored;
};

// ---- what is written ---------------------------------------------------------------------------

TEST_F(EpfSuite, MultiModeDocumentWithoutSavedCopiesListsTypesInOrderWithNamesAndModelSizes) {
    // Types 29, 30 and 31 are declared by write() as well, but without saved copies they must not
    // show up. The byte entries have different lengths, 1 and 7, so sizes that were mixed up would
    // be seen.
    EpfBytes const doc = write({5}, {1, 2, 3, 4, 5, 6, 7});
    pythonListing(doc)
        .expectOutput(linesOf(expectedListing({23, 24, 25, 26, 27, 28, 32, 33, 34, 35, 36, 37}, 1, 7)))
        .submit();
}

TEST_F(EpfSuite, ListingOfTheCppReaderMatchesThePythonReader) {
    // With saved voice-mode copies all fifteen types are there.
    QByteArray arp = qbytes(image(24, 0)), voice = qbytes(image(25, 0)), multi = qbytes(image(23, 0));
    // With the voice-mode flag off, these saved copies are what the records of types 29 to 31 are
    // made from, so they are what brings the missing three types into the document.
    object().MAPI_setSavedMultiParam(multi);
    object().MAPI_setSavedArpeggioParam(arp);
    object().MAPI_setSavedVoiceParam(voice, 0);
    ASSERT_TRUE(object().MAPI_isSavedParam());
    EpfBytes const doc = write({0}, {9, 9});
    std::vector<UINT32> all;
    for (UINT32 t = 23; t <= 37; ++t) all.push_back(t);
    std::vector<std::string> const expected = expectedListing(all, 1, 2);
    pythonListing(doc).expectOutput(linesOf(expected)).submit();

    Opened o = open(doc);
    ASSERT_EQ(o.result, 1u);
    // The C++ reader's entries are put in the same text form and held against the same list as the
    // Python output. Order, names, numbers and sizes therefore have to agree in both readers.
    std::vector<std::string> cpp;
    for (UINT32 t = 23; t <= 37; ++t) {
        ContSrv_tollan::ProjectFile::EntryList list;
        o.file->getEntryList(list, epfType(t), ContSrv_tollan::ContentNumber_All);
        for (auto const& e : list)
            cpp.push_back(std::to_string(t) + "|" + e.contentName + "|" + e.fileName + "|" +
                          std::to_string(e.contentNumber) + "|" + std::to_string(e.dataSize));
    }
    EXPECT_EQ(cpp, expected);
}

TEST_F(EpfSuite, UserVoicesComeFirstAsTypeFour) {
    // The content library's files are its own virtual files in tests.
    const std::string root = "/t/EpfSuite.UserVoices/";
    // The server outlives the file object below, which is handed a pointer to it.
    TestServer server;
    server.setWorkDirectory(root.c_str());
    std::string voices;
    server.getWorkDirectory(voices, ContSrv_tollan::ContType_Voice);
    const std::vector<std::pair<std::string, int>> files = {{"00010.VCE", 12}, {"00011.VCE", 30}};
    std::vector<ContSrv_tollan::_ContentInfo> list;
    // The two files differ in length and in content, and their numbers start at 10, so a record
    // that was given its position instead of its content number would be noticed.
    for (std::size_t i = 0; i < files.size(); ++i) {
        EpfBytes const bytes(std::size_t(files[i].second), UINT8('a' + i));
        ContSrv_tollan::File::setFile((voices + files[i].first).c_str(), bytes.data(), UINT32(bytes.size()));
        ContSrv_tollan::_ContentInfo c;
        c.contentNumber = UINT32(10 + i);
        c.contentName = "Voice " + std::to_string(i);
        c.fileName = files[i].first;
        list.push_back(c);
    }
    ContSrv_tollan::Data buffer(ContSrv_tollan::OpenMode_Write, 4096);
    {
        // This test uses the plain class, since no record is crafted. As in write(), the block
        // closes the file before the buffer is read.
        _ContSrvResult r = 0;
        CEditorProjectFile f(&buffer, ContSrv_tollan::OpenMode_Write, &server, 1, r, assistant(), m_bridge.get());
        EXPECT_EQ(f.saveContentData(ContSrv_tollan::ContType_Voice, list), 1u);
        EXPECT_EQ(f.addModelEntry(epfType(26)), 1u);
        EXPECT_EQ(f.addEditorData({2}), 1u);
        EXPECT_EQ(f.addFavoriteData({}), 1u);
    }
    EpfBytes const doc(buffer.getPointer(), buffer.getPointer() + buffer.getSize());
    // User voices keep their own name and file name, without the "::" that the model entries
    // carry, and stand ahead of type 26 in the listing.
    std::vector<std::string> expected = {"4|Voice 0|00010.VCE|10|12", "4|Voice 1|00011.VCE|11|30"};
    for (std::string const& line : expectedListing({26, 27, 37}, 1, 0)) expected.push_back(line);
    // The content library records who owns a voice file; the listing leaves it out.
    pythonListing(doc, {"any-owner"}).expectOutput(linesOf(expected)).submit();
    // Removes the voices again, so that other tests do not find them in the content library.
    ContSrv_tollan::File::remove((root + "*").c_str());
}

TEST_F(EpfSuite, EmptyFavouritesGiveAnEntryOfSizeZeroAndReadBackEmpty) {
    EpfBytes const doc = write({0}, {});
    pythonListing(doc).expectLine(-1, "37|FavoriteData|::FavoriteData|0|0").submit();
    Opened o = open(doc);
    ASSERT_EQ(o.result, 1u);
    // Starts with bytes in it, so the test can tell a vector that was emptied from one that was
    // never touched. An entry of size zero empties it; a type that is absent leaves it alone.
    EpfBytes favorites{1, 2, 3};
    EXPECT_EQ(o.file->readFavoriteData(favorites), 1u);
    EXPECT_TRUE(favorites.empty());
}

TEST_F(EpfSuite, VoiceModeDocumentTakesMultiModeTypesFromSavedCopiesAndReadInMultiModeRestoresBoth) {
    // The multi-mode state A is kept as the saved copies of voice mode; the live
    // models then hold the voice-mode state B.
    editAll(1);
    // The edited state is captured before the mode changes, because the second round of edits
    // below overwrites the same live nodes.
    auto const stateA = takeImages();
    object().setVoiceModeFlag(true);
    QByteArray multiA = qbytes(stateA.at({23, 0})), arpA = qbytes(stateA.at({24, 0}));
    object().MAPI_setSavedMultiParam(multiA);
    object().MAPI_setSavedArpeggioParam(arpA);
    for (int p = 0; p < 16; ++p) {
        QByteArray v = qbytes(stateA.at({25, UINT32(p)}));
        object().MAPI_setSavedVoiceParam(v, p);
    }
    ASSERT_TRUE(object().MAPI_isSavedParam());
    // Edits on top of state A, so the live nodes move on to B while the saved copies still hold A.
    editAll(2);
    auto const stateB = takeImages();
    // If both states had the same multi image, the checks below could not tell which source a
    // record came from.
    ASSERT_NE(stateA.at({23, 0}), stateB.at({23, 0}));
    // In voice mode the sources are swapped: types 23 to 25 are taken from the saved copies and 29
    // to 31 from the live models.
    EpfBytes const doc = write({5}, {});

    // Read in multi mode from a third state.
    object().setVoiceModeFlag(false);
    // Clears the writer's copies and live state, so everything found after loading must have come
    // from the document.
    object().clearAllModeParamBuffer();
    restore(*s_pristine);
    Opened o = open(doc);
    ASSERT_EQ(o.result, 1u);
    ASSERT_EQ(o.file->checkDocument(), 1u);
    loadAll(*o.file);
    EXPECT_EQ(image(23, 0), stateA.at({23, 0}));
    EXPECT_EQ(image(24, 0), stateA.at({24, 0}));
    for (UINT32 p = 0; p < 16; ++p) EXPECT_EQ(image(25, p), stateA.at({25, p})) << p;
    // Read in multi mode, the voice-mode records go to the saved copies, and the live multi,
    // arpeggio and voices keep state A.
    Saved const s = saved();
    EXPECT_EQ(s.multi, qbytes(stateB.at({23, 0})));
    EXPECT_EQ(s.arpeggio, qbytes(stateB.at({24, 0})));
    EXPECT_EQ(s.voice0, qbytes(stateB.at({25, 0})));
    // Types common to both modes come from the live models of the writer.
    EXPECT_EQ(image(26, 0), stateB.at({26, 0}));
    // Takes the second audio input, so the entry number is checked along with the type.
    EXPECT_EQ(image(33, 1), stateB.at({33, 1}));
}

TEST_F(EpfSuite, MultiModeDocumentWithoutSavedCopiesLeavesSavedVoiceModeCopiesUntouched) {
    // The live models are edited so that they differ from the pristine images used as saved copies
    // below. A load that wrote live data over the copies would then show.
    editAll(3);
    EpfBytes const doc = write({5}, {});
    // Copies made after the document was written must survive reading it.
    QByteArray multi = qbytes(s_pristine->at({23, 0})), arp = qbytes(s_pristine->at({24, 0}));
    QByteArray voice = qbytes(s_pristine->at({25, 0}));
    object().MAPI_setSavedMultiParam(multi);
    object().MAPI_setSavedArpeggioParam(arp);
    object().MAPI_setSavedVoiceParam(voice, 0);
    Opened o = open(doc);
    ASSERT_EQ(o.result, 1u);
    // No entries at all may exist for these types. An empty one would be a record to apply to the
    // saved copies.
    for (UINT32 t : {29u, 30u, 31u}) {
        ContSrv_tollan::ProjectFile::EntryList list;
        o.file->getEntryList(list, epfType(t), ContSrv_tollan::ContentNumber_All);
        EXPECT_TRUE(list.empty()) << t;
    }
    loadAll(*o.file);
    Saved const s = saved();
    EXPECT_EQ(s.multi, multi);
    EXPECT_EQ(s.arpeggio, arp);
    EXPECT_EQ(s.voice0, voice);
}

// ---- round trip --------------------------------------------------------------------------------

TEST_F(EpfSuite, RoundTripGivesIdenticalImagesEditorDataAndFavourites) {
    editAll(4);
    auto const edited = takeImages();
    EpfBytes const editorData{3};
    // Includes a zero and 255, to show that the bytes are carried by length and not treated as
    // text.
    EpfBytes const favorites{'f', 'v', 't', 0, 1, 2, 255};
    EpfBytes const doc = write(editorData, favorites);
    restore(*s_pristine);
    // Makes sure the restore really changed something; otherwise the comparison at the end would
    // hold without any loading.
    ASSERT_NE(takeImages(), edited);

    Opened o = open(doc);
    ASSERT_EQ(o.result, 1u);
    ASSERT_EQ(o.file->checkDocument(), 1u);
    loadAll(*o.file);
    EpfBytes editorRead, favoritesRead;
    EXPECT_EQ(o.file->readEditorData(editorRead), 1u);
    EXPECT_EQ(o.file->readFavoriteData(favoritesRead), 1u);
    EXPECT_EQ(editorRead, editorData);
    EXPECT_EQ(favoritesRead, favorites);
    auto const loaded = takeImages();
    // Compared node by node, so that a failure names the type and number instead of only saying
    // that two maps differ.
    for (auto const& [key, bytes] : edited)
        EXPECT_EQ(loaded.at(key), bytes) << key.first << "/" << key.second;
}

// ---- converting images of older layouts ------------------------------------------------------

struct EpfInsertCase {
    // A positive size is the number of bytes put into the stored record on loading, a negative one
    // the number taken out. The offset says where, and -1 stands for the end of the record.
    const char* name;
    SINT32 size;
    SINT32 offset;
};

TEST_F(EpfSuite, InsertsAndDropsRebuildTheModelImage) {
    // Each case stores a record such that the conversion gives back the image.
    const EpfInsertCase cases[] = {
        {"8 appended (offset -1)", 8, -1},
        {"8 inserted at 20", 8, 20},
        {"8 dropped at the end", -8, -1},
        {"8 dropped at 20", -8, 20},
    };
    ASSERT_TRUE(edit(25, 3, 5));
    EpfBytes const target = image(25, 3);
    // The cases cut at 20 and go on at 28, so the image has to be longer than that.
    ASSERT_GT(target.size(), 40u);
    EpfBytes const junk{0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04};
    for (EpfInsertCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // For an image of S bytes, split is S - 8 when 8 bytes are appended, S when 8 are dropped
        // at the end, and 20 in both cases with an explicit offset.
        std::size_t const split = c.offset < 0 ? target.size() - (c.size > 0 ? 8 : 0) : std::size_t(c.offset);
        // The stored record is in file byte order.
        EpfBytes fileOrder = target;
        part(25, 3)->invertMemoryImageEndian(fileOrder.data(), ModelPartIndex_All);
        // Build the record from the file-order image the same way.
        EpfBytes storedFile, insertFile;
        if (c.size > 0) {
            // Stores the image without the 8 bytes at split and keeps those as the insert. At
            // offset 20 the record is bytes 0 to 19 followed by 28 to S - 1, and the insert is
            // bytes 20 to 27.
            storedFile.assign(fileOrder.begin(), fileOrder.begin() + split);
            storedFile.insert(storedFile.end(), fileOrder.begin() + split + 8, fileOrder.end());
            insertFile.assign(fileOrder.begin() + split, fileOrder.begin() + split + 8);
        } else {
            // The reverse: 8 junk bytes are added at split, and the conversion has to remove
            // exactly these. The insert stays empty.
            storedFile.assign(fileOrder.begin(), fileOrder.begin() + split);
            storedFile.insert(storedFile.end(), junk.begin(), junk.end());
            storedFile.insert(storedFile.end(), fileOrder.begin() + split, fileOrder.end());
        }
        // Only the voices are declared, and only voice 3 gets the crafted record. The lambda
        // captures by reference, which is fine because write() calls it before returning.
        EpfBytes const doc = write({0}, {}, [&](EpfCraftFile& f) { f.craft(25, 3, storedFile); }, {25});
        // Moves the live voice away from the target, so that the match after loading can only come
        // from the converted record.
        setImage(25, 3, s_pristine->at({25, 3}));
        ASSERT_NE(image(25, 3), target);
        Opened o = open(doc);
        ASSERT_EQ(o.result, 1u);
        ContSrv_tollan::ProjectFile::EntryList list;
        o.file->getEntryList(list, epfType(25), 3);
        ASSERT_EQ(list.size(), 1u);
        // The entry tells the stored size: S - 8 when bytes are to be inserted and S + 8 when they
        // are to be dropped. Adding the signed size gives S in all four cases.
        EXPECT_EQ(SINT64(list[0].dataSize) + c.size, SINT64(target.size()));
        EXPECT_EQ(o.file->loadModelData(epfType(25), list[0], c.size, c.offset, insertFile), 1u);
        EXPECT_EQ(image(25, 3), target);
        // Without the conversion the record is not the model's size.
        EXPECT_EQ(o.file->loadModelData(epfType(25), list[0], 0, 0, {}), 35u);
    }
}

TEST_F(EpfSuite, EightByteInsertAtOffsetMinusOneMakesSPlusEight) {
    EpfBytes const full = image(26, 0);
    EpfBytes fileOrder = full;
    part(26, 0)->invertMemoryImageEndian(fileOrder.data(), ModelPartIndex_All);
    // Splits off the last 8 bytes in file order. The insert passed on loading must be in file
    // order too, as it is joined to the stored bytes.
    EpfBytes const head(fileOrder.begin(), fileOrder.end() - 8);
    EpfBytes const tail(fileOrder.end() - 8, fileOrder.end());
    EpfBytes const doc = write({0}, {}, [&](EpfCraftFile& f) { f.craft(26, 0, head); });
    Opened o = open(doc);
    ASSERT_EQ(o.result, 1u);
    EXPECT_EQ(o.file->checkDocument(), 35u);
    // One slot for each of the types 23 to 37, indexed by type - 23. The system model is therefore
    // slot 3, and a zero means that the record must already have the model's size.
    std::vector<SINT32> inserts(15, 0);
    inserts[26 - 23] = 8;
    EXPECT_EQ(o.file->checkDocument(inserts), 1u);
    EXPECT_EQ(o.file->loadModelType(epfType(26), 8, -1, tail), 1u);
    EXPECT_EQ(image(26, 0), full);
    // Fewer insert bytes than the insert size are refused.
    EXPECT_EQ(o.file->loadModelType(epfType(26), 8, -1, EpfBytes(4, 0)), 35u);
}

// ---- refusals ----------------------------------------------------------------------------------

TEST_F(EpfSuite, BadDocumentsAreRefusedAndTheBrokenTypeIsNotApplied) {
    editAll(6);
    const UINT32 voiceSize = UINT32(image(25, 0).size());
    // The document is built by a function, so that it is made inside the loop from the live models
    // of that moment.
    struct Case {
        const char* name;
        UINT32 badType;
        std::function<EpfBytes()> make;
    };
    const std::vector<Case> cases = {
        // The last data records (types 36 and 37) are cut.
        {"truncated", 36, [&] {
             // In the layout the Python reader walks, a data chunk has a 12-byte head and an
             // 8-byte record head. With 3 bytes of favourites, type 37 takes up 23 bytes, so
             // cutting 40 also reaches into the record of type 36.
             EpfBytes d = write({0}, {1, 2, 3});
             d.resize(d.size() - 40);
             return d;
         }},
        {"voice record 8 bytes short", 25,
         [&] { return write({0}, {}, [&](EpfCraftFile& f) { f.craft(25, 15, EpfBytes(voiceSize - 8, 0)); }); }},
        {"micro tuning record one byte long", 28,
         [&] {
             return write({0}, {}, [&](EpfCraftFile& f) { f.craft(28, 7, EpfBytes(1 + image(28, 7).size(), 0)); });
         }},
        {"three audio inputs", 33,
         [&] { return write({0}, {}, [&](EpfCraftFile& f) { f.addEntry(33, 1, UINT32(image(33, 0).size())); }); }},
        {"micro tuning number 8", 28,
         [&] { return write({0}, {}, [&](EpfCraftFile& f) { f.renumber(28, 7, 8); }); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EpfBytes const doc = c.make();
        restore(*s_pristine);
        QByteArray multi = qbytes(s_pristine->at({23, 0}));
        object().MAPI_setSavedMultiParam(multi);
        auto const before = takeImages();
        Saved const savedBefore = saved();
        Opened o = open(doc);
        // Opening such a document still succeeds, as its header and directory are intact. The
        // refusal has to come from the check and from loading the type.
        ASSERT_EQ(o.result, 1u);
        EXPECT_NE(o.file->checkDocument(), 1u);
        EXPECT_NE(o.file->loadModelType(epfType(c.badType)), 1u);
        auto const after = takeImages();
        EXPECT_EQ(after, before);
        EXPECT_EQ(saved().multi, savedBefore.multi);
        // The cut also hits the favourites record. A failed read must leave the caller's vector as
        // it was, and the value 42 shows that.
        EpfBytes favorites{42};
        if (c.badType == 36) {
            EXPECT_NE(o.file->readFavoriteData(favorites), 1u);
            EXPECT_EQ(favorites, EpfBytes{42});
        }
    }
}

TEST_F(EpfSuite, FailedCheckLeavesEverythingWhenTheCallerChecksFirst) {
    editAll(7);
    const UINT32 voiceSize = UINT32(image(25, 0).size());
    // Voice 9 is one byte too long while voices 0 to 8 ahead of it have the right size. Loading
    // the type must refuse before applying even those.
    EpfBytes const doc = write({1}, {4, 5}, [&](EpfCraftFile& f) { f.craft(25, 9, EpfBytes(voiceSize + 1, 0)); });
    restore(*s_pristine);
    // Read back after the restore instead of using the pristine images, since a restored voice
    // need not hold every pristine byte.
    auto const before = takeImages();
    Opened o = open(doc);
    ASSERT_EQ(o.result, 1u);
    EXPECT_EQ(o.file->checkDocument(), 35u);
    EXPECT_EQ(o.file->loadModelType(epfType(25)), 35u);
    EXPECT_EQ(takeImages(), before);
}

// A document is held whole to its container's layout and to the parts every
// document has before any of it is applied; a refusal says what is wrong.
TEST_F(EpfSuite, AWholeDocumentIsCheckedAgainstItsLayoutAndItsPartsAndTheFaultNamed) {
    using Fault = Vorn_Document::Fault;
    EpfBytes const doc = write({5}, {1, 2});
    UINT64 const size = doc.size();
    // Written in voice mode without saved copies: the voice-mode models only.
    object().setVoiceModeFlag(true);
    EpfBytes const voiceMode = write({0}, {});
    object().setVoiceModeFlag(false);
    // Takes the first part by value and so returns a new vector; the document it was built from
    // stays as it is.
    auto cat = [](EpfBytes a, EpfBytes const& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    EpfBytes const head(doc.begin(), doc.begin() + 64);
    // Filled from a fixed seed, so each run checks the same bytes. Only the top 8 bits of each
    // step are used.
    EpfBytes random(3000);
    std::uint32_t seed = 12345;
    for (UINT8& b : random) b = UINT8((seed = seed * 1103515245u + 12345u) >> 24);
    UINT32 const voiceSize = UINT32(image(25, 0).size());
    // Holds the multi, the arpeggio and the voices, each voice 8 bytes shorter than the model.
    // Whether that is sound depends on the sibling flag the check is given.
    EpfBytes const sibling = write({3}, {}, [&](EpfCraftFile& f) {
        for (UINT32 p = 0; p < 16; ++p) f.craft(25, p, EpfBytes(voiceSize - 8));
    }, {23, 24, 25});
    // Announced is the length the document claims or needs, present the length it has, and type
    // the model a part's fault is about. The type stays 0 for faults of the container itself.
    auto fault = [](Fault::Kind kind, UINT64 announced, UINT64 present, UINT32 type = 0) {
        Fault f;
        f.kind = kind;
        f.announced = announced;
        f.present = present;
        f.type = type;
        return f;
    };
    // The sibling flag chooses which editor's rules the check applies. An expected fault left at
    // its default means that the document is sound.
    struct Case {
        const char* name;
        EpfBytes bytes;
        bool sibling;
        Fault expected;
    };
    // The numbers follow from the layout. Five bytes of magic fall short of the 64-byte header.
    // The multi-mode document has 12 types, each with an entry chunk and a data chunk at 8
    // directory bytes apiece, so header and directory need 64 + 16 * 12 = 256 bytes, of which 70
    // are there. A header followed by 3000 bytes is 3064 long. The other version replaces three
    // bytes in place, so the length does not change.
    const Case cases[] = {
        {"sound", doc, false, {}},
        {"sound in voice mode", voiceMode, false, {}},
        {"empty", {}, false, fault(Fault::Kind::Empty, 0, 0)},
        {"the magic's start only", EpfBytes(doc.begin(), doc.begin() + 5), false,
         fault(Fault::Kind::CutShort, 64, 5)},
        {"another kind of file", EpfBytes(200, 'x'), false, fault(Fault::Kind::NotADocument, 0, 200)},
        {"another version", cat(cat(EpfBytes(doc.begin(), doc.begin() + 16), {'9', '.', '9'}),
                                 EpfBytes(doc.begin() + 19, doc.end())),
         false, fault(Fault::Kind::NotADocument, 0, size)},
        {"the header, then zeros", cat(head, EpfBytes(3000, 0)), false, fault(Fault::Kind::Damaged, 0, 3064)},
        {"the header, then random bytes", cat(head, random), false, fault(Fault::Kind::Damaged, 0, 3064)},
        {"cut inside the directory", EpfBytes(doc.begin(), doc.begin() + 70), false,
         fault(Fault::Kind::CutShort, 64 + 16 * 12, 70)},
        // The last data chunk's bytes are cut: its head still says where it ends.
        {"the last 10 bytes cut", EpfBytes(doc.begin(), doc.end() - 10), false,
         fault(Fault::Kind::CutShort, size, size - 10)},
        {"one byte longer", cat(doc, {0}), false, fault(Fault::Kind::TooLong, size, size + 1)},
        {"3000 zeros longer", cat(doc, EpfBytes(3000, 0)), false, fault(Fault::Kind::TooLong, size, size + 3000)},
        {"no system model", write({5}, {1, 2}, {}, {23, 24, 25, 28, 32, 33, 34, 35, 36}), false,
         fault(Fault::Kind::PartMissing, 0, 0, 26)},
        {"neither mode's multi", write({5}, {1, 2}, {}, {26, 28, 32, 33, 34, 35, 36}), false,
         fault(Fault::Kind::PartMissing, 0, 0, 23)},
        {"a voice twice and another not at all",
         write({5}, {1, 2}, [](EpfCraftFile& f) { f.renumber(25, 15, 3); }), false,
         fault(Fault::Kind::PartMisfit, 0, 0, 25)},
        {"a voice 8 bytes short", write({5}, {1, 2}, [&](EpfCraftFile& f) { f.craft(25, 4, EpfBytes(voiceSize - 8)); }),
         false, fault(Fault::Kind::PartMisfit, 0, 0, 25)},
        // The sibling's documents carry the models of one mode at least (its voices
        // 8 bytes short), nothing else.
        {"the models of one mode as the sibling's", sibling, true, {}},
        {"the models of one mode as ours", sibling, false, fault(Fault::Kind::PartMissing, 0, 0, 26)},
        {"ours as the sibling's", doc, true, fault(Fault::Kind::PartMisfit, 0, 0, 25)},
    };
    VornAssistant_tollan& vorn = *object().vornAssistant();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document object for each case, so that neither a fault nor a checked file from the
        // case before is still in it.
        VornAssistant_tollan::OpenedDocument document(qbytes(c.bytes));
        // The check returns 1 for a sound document and 0 for a refused one.
        EXPECT_EQ(vorn.checkDocument(document, c.sibling), c.expected ? 0 : 1);
        Fault wanted = c.expected;
        // A part's fault names the whole file as it is.
        if (wanted.kind == Fault::Kind::PartMissing || wanted.kind == Fault::Kind::PartMisfit)
            wanted.present = c.bytes.size();
        EXPECT_EQ(int(document.fault.kind), int(wanted.kind));
        EXPECT_EQ(document.fault.announced, wanted.announced);
        EXPECT_EQ(document.fault.present, wanted.present);
        EXPECT_EQ(document.fault.type, wanted.type);
        // The checked file is only there when nothing was found wrong, so a caller has nothing to
        // load from after a refusal.
        EXPECT_EQ(document.checked != nullptr, !c.expected);
    }
}

// ---- results -----------------------------------------------------------------------------------

TEST_F(EpfSuite, ResultCodesOfDeclaringAndLoading) {
    EpfBytes const doc = write({0}, {});
    Opened o = open(doc);
    ASSERT_EQ(o.result, 1u);
    // Declaring on a file opened for reading.
    EXPECT_EQ(o.file->addModelEntry(epfType(23)), 59u);
    EXPECT_EQ(o.file->addEditorData({1}), 59u);
    // Types not handled here.
    ContSrv_tollan::ProjectFile::EntryList list;
    o.file->getEntryList(list, epfType(37), ContSrv_tollan::ContentNumber_All);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(o.file->loadModelData(epfType(37), list[0], 0, 0, {}), 2u);
    // The entry belongs to type 37, but the type passed in decides: 22 is refused with the same
    // code.
    EXPECT_EQ(o.file->loadModelData(epfType(22), list[0], 0, 0, {}), 2u);
    // No voices in the document.
    EXPECT_EQ(o.file->loadVoiceEntries(), 15u);
    // A type without entries loads nothing and succeeds.
    EXPECT_EQ(o.file->loadModelType(epfType(29)), 1u);

    ContSrv_tollan::Data buffer(ContSrv_tollan::OpenMode_Write, 64);
    _ContSrvResult r = 0;
    CEditorProjectFile w(&buffer, ContSrv_tollan::OpenMode_Write, nullptr, 1, r, assistant(), m_bridge.get());
    EXPECT_EQ(r, 1u);
    // 22 and 38 lie just outside the range, while 27 and 37 are inside it but have to be declared
    // through addEditorData() and addFavoriteData().
    for (UINT32 t : {22u, 27u, 37u, 38u}) EXPECT_EQ(w.addModelEntry(epfType(t)), 2u) << t;
    ContSrv_tollan::ProjectFile::EntryElement e;
    EXPECT_EQ(w.writeModelDataChunk(epfType(22), e), 2u);
    // Any other mode.
    ContSrv_tollan::Data other(ContSrv_tollan::OpenMode_Write, 64);
    // The result variable still holds 1 from the constructor above, so a 2 here shows that this
    // constructor set it.
    CEditorProjectFile bad(&other, 7, nullptr, 1, r, assistant(), m_bridge.get());
    EXPECT_EQ(r, 2u);
}

TEST_F(EpfSuite, ReadersLeaveTheVectorWhenTheTypeIsAbsent) {
    ContSrv_tollan::Data buffer(ContSrv_tollan::OpenMode_Write, 4096);
    {
        _ContSrvResult r = 0;
        // Written without the helper, because write() declares the editor data and the favourites
        // in every document.
        CEditorProjectFile f(&buffer, ContSrv_tollan::OpenMode_Write, nullptr, 1, r, assistant(), m_bridge.get());
        EXPECT_EQ(f.addModelEntry(epfType(26)), 1u);
    }
    EpfBytes const doc(buffer.getPointer(), buffer.getPointer() + buffer.getSize());
    // The two zero sizes are not used, as neither byte entry is among the listed types.
    pythonListing(doc).expectOutput(linesOf(expectedListing({26}, 0, 0))).submit();
    Opened o = open(doc);
    ASSERT_EQ(o.result, 1u);
    EpfBytes editor{7, 7}, favorites{8};
    EXPECT_EQ(o.file->readEditorData(editor), 1u);
    EXPECT_EQ(o.file->readFavoriteData(favorites), 1u);
    // The extra parentheses keep the comma inside the braces from being read as a separator
    // between macro arguments.
    EXPECT_EQ(editor, (EpfBytes{7, 7}));
    EXPECT_EQ(favorites, (EpfBytes{8}));
}

} // namespace
