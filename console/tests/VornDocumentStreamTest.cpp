// The editor document as a stream: saved from an edited editor and loaded into a
// fresh one in both modes; the kinds the companion accepts; the host's project
// with the preferences in front of the document; new session and document
// status; and the refusal of bad documents before anything changes.
#include "CompanionTestSupport.h"
#include "EarlierEditorFixtures.h"
#include "console/EarlierEditorDocuments.h"
#include "EditorProjectCraftFile.h"
#include "console/EditorProjectFile.h"
#include "console/EditorSendMessage.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "contents/files/Data.h"
#include "contents/files/ProjectFile.h"
#include "framework/utilities/DocumentFramework.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelDefs.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using DsmBytes = std::vector<UINT8>;
using DsmImages = std::map<std::pair<UINT32, UINT32>, DsmBytes>;
using ContSrv_tollan::_ContSrvResult;
using ContSrv_tollan::_ContType;
using ModelSrv_tollan::ModelPart;
using ModelSrv_tollan::ModelPartIndex_All;

// The preferences a project carries in front of its document.
constexpr int kDsmProjectPrefs[] = {517, 518, 519, 520, 530, 531, 537, 540, 541, 567};

// A preference store whose stream form is the map of the project's preferences.
class DsmPrefs : public CScriptedPrefs {
public:
    // The map orders itself by key, so the stream holds the ten keys ascending whatever the order
    // of the array. The project test compares the map's keys with the array as it stands, so a key
    // added to the array must keep it ascending.
    int saveToStream(QDataStream& stream) override {
        QMap<int, QVariant> map;
        for (int key : kDsmProjectPrefs) map.insert(key, value(key));
        stream << map;
        return stream.status() == QDataStream::Ok ? 0 : int(E_FAIL);
    }
    // The whole map is read before the status is looked at, so a stream that ends inside it
    // returns E_FAIL with no preference changed. The keys read are not held against the project's
    // list: whatever the map carries is set.
    int loadFromStream(QDataStream& stream) override {
        QMap<int, QVariant> map;
        stream >> map;
        if (stream.status() != QDataStream::Ok) return int(E_FAIL);
        for (auto it = map.cbegin(); it != map.cend(); ++it) setValue(it.key(), it.value());
        return 0;
    }
};

// The instrument's object with the calls into other parts recorded.
class DsmObject : public VornIMemAPI_tollan {
public:
    // The threads are asked to stop as soon as the object exists, so each reader or writer a test
    // builds for itself starts like the suite's own. The null check belongs to this place alone;
    // the tests use companion() without one.
    DsmObject() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {
        if (VornQObject_tollan* c = companion()) c->stopThreads();
    }
    using VornIMemAPI_tollan::MAPI_setPortsFromPreferences;

    // Null here stands for an object without preferences: with withPrefs false both project calls,
    // save and load, have to fail. The pointer leads to this object's own store, so it must not be
    // kept past Release().
    IPrefsQuery* MAPI_prefs() const override { return withPrefs ? &prefs : nullptr; }
    // Only noted, never passed to the base class, so no dialog opens under test. The two digits
    // are the arguments in order: automatic false and ignoreState false give "openSyncDialog(00)",
    // the text the tests compare with.
    HRESULT MAPI_openSyncDialog(bool automatic, bool ignoreState) override {
        calls.push_back(std::string("openSyncDialog(") + (automatic ? "1" : "0") + (ignoreState ? "1" : "0") + ")");
        return S_OK;
    }
    // Noted and then carried out, since preventDialog() is read afterwards and must show the real
    // state. The set-up calls this too, which leaves an entry in the list.
    void MAPI_preventOpenSyncDialog(bool prevent) override {
        calls.push_back(std::string("preventOpenSyncDialog(") + (prevent ? "1" : "0") + ")");
        VornIMemAPI_tollan::MAPI_preventOpenSyncDialog(prevent);
    }
    // The base class is not called: a test learns that the ports would have been set, and nothing
    // is done with them.
    HRESULT MAPI_setPortsFromPreferences() override {
        calls.push_back("setPortsFromPreferences");
        return S_OK;
    }
    // The count is how the tests see the undo steps: 0 after a refused document means they were
    // left alone, 1 means one flush. The base call still runs, so the editor behaves as it would
    // without the count.
    HRESULT MAPI_flushUndoBuffers() override {
        ++flushes;
        return VornIMemAPI_tollan::MAPI_flushUndoBuffers();
    }
    // Noted before the base call, so that calls the initialisation itself makes into this object
    // would stand after it in the list. The new-session test compares the whole list in order.
    HRESULT MAPI_editorDataInit() override {
        calls.push_back("editorDataInit");
        return VornIMemAPI_tollan::MAPI_editorDataInit();
    }

    // Values are addressed by block, parameter and part. The tests lean on two of them: 216/1
    // reads 5 in multi mode and 0 in voice mode, and 216/3 reads 2 for an online editor and 1 once
    // a load has taken it offline.
    int read(short block, short parameter, short part) const {
        return MAPI_getIndParam(block, parameter, part, false, nullptr);
    }
    // Goes through the same indexed call for model values and for editor states. Writing 216/1
    // here is not the whole mode change: the tests follow it with changeMode() and the same
    // number.
    HRESULT write(short block, short parameter, short part, int value) {
        return MAPI_setIndParam(block, parameter, part, value, MAPI_dirtyAllFlags(nullptr),
                                IMemAPI::EPostAction_Default);
    }
    bool called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    // Mutable because MAPI_prefs() is const and still hands out a pointer through which values are
    // set.
    mutable DsmPrefs prefs;
    bool withPrefs = true;
    std::vector<std::string> calls;
    int flushes = 0;

protected:
    // Protected, so an object of this type can be neither a local variable nor deleted by a test:
    // it is made with new and given back with Release().
    ~DsmObject() override = default;
};

// Answers the save-changes question as told, chooses the file it is given, and
// notes every box ("caption: text").
class DsmDialogs : public NS_Utilities_tollan::TDocuDialogs {
public:
    // The answer is fixed before the call and the question counted, so a test can tell "not asked"
    // from "asked and answered No". No is the default: an open or a new session then goes on
    // without saving.
    Answer askSaveChanges(QWidget*, const QString&, const QString&) override {
        ++asked;
        return answer;
    }
    QString openFileName(const QString&, const QString&, const QString&, QString*) override { return openAnswer; }
    // Errors and warnings go into one list in the order they come, so comparing the list with a
    // single entry also proves that no second box of the other sort appeared.
    void critical(QWidget*, const QString& caption, const QString& text) override {
        boxes.push_back(caption + QStringLiteral(": ") + text);
    }
    void warning(QWidget*, const QString& caption, const QString& text) override {
        boxes.push_back(caption + QStringLiteral(": ") + text);
    }
    Answer answer = No;
    int asked = 0;
    QString openAnswer;
    std::vector<QString> boxes;
};

// A device that takes only the first few bytes of a write.
class DsmShortDevice : public QIODevice {
public:
    // Opened here, so that a data stream can be put on it at once. room is the total for the
    // device's life, not for one write.
    explicit DsmShortDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray taken;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Takes what still fits and returns that count: with room for 4096 and 4000 taken, an offer of
    // 200 takes 96 and returns 96, and the next returns 0. It never returns -1, so a writer that
    // looks only for errors and does not compare counts would miss the loss.
    qint64 writeData(const char* data, qint64 length) override {
        qint64 const n = std::min(length, m_room - qint64(taken.size()));
        if (n <= 0) return 0;
        taken.append(data, n);
        return n;
    }

private:
    qint64 m_room;
};

using DsmCraftFile = EditorProjectCraftFile;

// The pointer leads into the object's live model and stays the object's. number matters for types
// 25, 28 and 33 only and is not checked: 0 to 15, 0 to 7 and 0 to 1 are what the callers use. An
// unknown type gives null, which the callers below do not test for, so a new type has to be added
// here first.
ModelPart* dsmPart(VornIMemAPI_tollan& object, UINT32 type, UINT32 number) {
    CMA_tollan::CoreModelServer& core = object.vornAssistant()->cmaAssistant()->coreModel;
    switch (type) {
    case 23: return core.multi();
    case 24: return core.arpeggio();
    case 25: return core.voice(number);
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

// The size is asked of the node first, because serialize() writes into the buffer it is given
// without being told its length. The result is a copy, so it stays as it was when the model
// changes later; the before and after comparisons rest on that.
DsmBytes dsmImage(VornIMemAPI_tollan& object, UINT32 type, UINT32 number) {
    ModelPart* p = dsmPart(object, type, number);
    DsmBytes b(p->getMemorySize(ModelPartIndex_All));
    p->serialize(b.data(), ModelPartIndex_All);
    return b;
}

// Takes an image in the form dsmImage() returns. The node may correct values on the way in, so
// reading the image back need not give the bytes that were set.
void dsmSetImage(VornIMemAPI_tollan& object, UINT32 type, UINT32 number, DsmBytes const& b) {
    dsmPart(object, type, number)->setMemoryImage(b.data(), UINT32(b.size()), true, ModelPartIndex_All);
}

// Every live node the document carries; in voice mode the voices of parts 2 to 16
// are not the mode's and are left out.
DsmImages dsmImages(VornIMemAPI_tollan& object, bool voiceMode = false) {
    // The key is type and number. Multi mode gives 33 nodes: 7 single ones, 16 voices, 8 of type
    // 28 and 2 of type 33. Voice mode gives 18, with voice 0 alone.
    DsmImages images;
    for (UINT32 t : {23u, 24u, 26u, 32u, 34u, 35u, 36u}) images[{t, 0}] = dsmImage(object, t, 0);
    for (UINT32 n = 0; n < (voiceMode ? 1u : 16u); ++n) images[{25, n}] = dsmImage(object, 25, n);
    for (UINT32 n = 0; n < 8; ++n) images[{28, n}] = dsmImage(object, 28, n);
    for (UINT32 n = 0; n < 2; ++n) images[{33, n}] = dsmImage(object, 33, n);
    return images;
}

// Setting a voice's image does not give back every byte of it (parts of the
// elements keep what they held), so a restored voice may never equal its image
// again. restored keeps what a restore left: a node found that way is as the
// restore would leave it once more, and is not written again.
void dsmRestore(VornIMemAPI_tollan& object, DsmImages const& images, DsmImages* restored = nullptr) {
    // Only nodes that differ are written. A voice that keeps some bytes of its own is written in
    // one set-up and remembered as it came out; the next set-up finds it so and passes over it. If
    // a test edits it meanwhile, it matches neither the image nor the memory and is written again,
    // and the memory is renewed.
    for (auto const& [key, bytes] : images) {
        DsmBytes const now = dsmImage(object, key.first, key.second);
        if (now == bytes) continue;
        if (restored) {
            auto const left = restored->find(key);
            if (left != restored->end() && left->second == now) continue;
        }
        dsmSetImage(object, key.first, key.second, bytes);
        if (restored) (*restored)[key] = dsmImage(object, key.first, key.second);
    }
}

// Changes one value of the node so that its image differs.
bool dsmEdit(VornIMemAPI_tollan& object, UINT32 type, UINT32 number, int seed) {
    // Each try starts again from the first image and changes one byte. A node may correct a value
    // back to what it was, so the deltas are tried in turn on each of the first 96 bytes, up to
    // 480 tries, until the image differs. The sum wraps: 250 with delta 17 and seed 1 becomes 12.
    // False means that no try took.
    DsmBytes const before = dsmImage(object, type, number);
    for (std::size_t at = 0; at < before.size() && at < 96; ++at) {
        for (int delta : {1, 2, 3, 5, 17}) {
            DsmBytes changed = before;
            changed[at] = UINT8(changed[at] + delta + seed);
            dsmSetImage(object, type, number, changed);
            if (dsmImage(object, type, number) != before) return true;
        }
    }
    return false;
}

// ASSERT in a helper leaves only the helper: a node that cannot be edited fails the test, but the
// test's remaining lines still run. Different seeds let one test edit twice and aim at different
// values.
void dsmEditAll(VornIMemAPI_tollan& object, int seed) {
    for (UINT32 t : {23u, 24u, 26u, 32u, 34u, 35u, 36u}) ASSERT_TRUE(dsmEdit(object, t, 0, seed)) << t;
    for (UINT32 n = 0; n < 16; ++n) ASSERT_TRUE(dsmEdit(object, 25, n, seed)) << n;
    for (UINT32 n = 0; n < 8; ++n) ASSERT_TRUE(dsmEdit(object, 28, n, seed)) << n;
    for (UINT32 n = 0; n < 2; ++n) ASSERT_TRUE(dsmEdit(object, 33, n, seed)) << n;
}

// Copies the bytes, so the array may outlive the vector; callers pass temporaries.
QByteArray dsmQBytes(DsmBytes const& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// The defaulted comparison covers all the members, so one byte of one voice is enough to make two
// sets differ.
struct DsmSaved {
    QByteArray multi, arpeggio;
    std::vector<QByteArray> voices;
    bool operator==(DsmSaved const&) const = default;
};

// The copies kept for the mode that is not live, as the object holds them at this moment. The
// voice array is made anew for each part: a part for which nothing is stored comes out empty
// instead of repeating the voice before it.
DsmSaved dsmSaved(VornIMemAPI_tollan& object) {
    DsmSaved s;
    object.MAPI_getSavedMultiParam(s.multi);
    object.MAPI_getSavedArpeggioParam(s.arpeggio);
    for (int p = 0; p < 16; ++p) {
        QByteArray v;
        object.MAPI_getSavedVoiceParam(v, p);
        s.voices.push_back(v);
    }
    return s;
}

// Runs a companion's stream operation over bytes (loading) or into bytes (saving).
HRESULT dsmLoad(VornIMemAPI_tollan& object, QByteArray bytes, int kind) {
    // The bytes are a copy of the caller's, since the buffer needs an array it may point to until
    // the load returns. The stream version has to be the one dsmSave() sets, or Qt could read its
    // own types in another form.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
    return object.companion()->DSL_loadViaStream(stream, kind);
}

// Cleared first, so that what is left after a failed save is what that save wrote. The test of the
// refused kinds relies on finding the array empty.
HRESULT dsmSave(VornIMemAPI_tollan& object, QByteArray& bytes, int kind) {
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
    return object.companion()->DSL_saveViaStream(stream, kind);
}

class DocumentStream : public ::testing::Test {
protected:
    // The pristine images are taken before any test has touched the object, and every later set-up
    // goes back to them. The memory of restores starts empty and fills as the set-ups run.
    static void SetUpTestSuite() {
        s_object = new DsmObject();
        s_pristine = new DsmImages(dsmImages(*s_object));
        s_restored = new DsmImages;
    }
    // The pointers are set to null so that nothing can go on using a released object, and a
    // repeated run of the suite builds everything anew.
    static void TearDownTestSuite() {
        delete s_restored;
        s_restored = nullptr;
        delete s_pristine;
        s_pristine = nullptr;
        s_object->Release();
        s_object = nullptr;
    }
    // The order matters. Voice mode is left first, because the pristine images are those of multi
    // mode; the mode copies are dropped, then the models restored. Counters and recorded calls are
    // cleared after that, since the steps before them, among them the preventOpenSyncDialog call,
    // can add to both.
    void SetUp() override {
        DsmObject& o = object();
        if (o.isVoiceModeFlag()) {
            o.write(216, 1, 0, 5);
            o.changeMode(5);
        }
        o.clearAllModeParamBuffer();
        dsmRestore(o, *s_pristine, s_restored);
        o.write(216, 3, 0, 0);
        o.withPrefs = true;
        o.MAPI_preventOpenSyncDialog(false);
        o.calls.clear();
        o.flushes = 0;
        o.companion()->DSL_setDialogs(&m_dialogs);
    }
    // The dialogs are a member of the test and die with it, while the object lives on for the next
    // one, so the companion must not keep the pointer.
    void TearDown() override { object().companion()->DSL_setDialogs(nullptr); }

    static DsmObject& object() { return *s_object; }
    static CMA_tollan::Assistant* assistant() { return s_object->vornAssistant()->cmaAssistant(); }

    // The object's mode as the mode change left it, once the notification ran.
    static bool settlesInMode(DsmObject& o, bool voice) {
        return companion_test::waitUntil([&] { return o.isVoiceModeFlag() == voice; });
    }

    // A document written by the editor's project file from the suite object's state,
    // with records replaced or added by the adjustment.
    DsmBytes craftDocument(std::vector<UINT32> const& types, DsmBytes const& editor,
                           std::function<void(DsmCraftFile&)> const& adjust) {
        // The entries named by types are filled from the suite object's present state, so a test
        // edits first and crafts second. The checks are EXPECT and not ASSERT because the function
        // returns a value, which ASSERT does not allow.
        CBridgeToIMemAPI bridge(s_object);
        ContSrv_tollan::Data buffer(ContSrv_tollan::OpenMode_Write, 4096);
        {
            // The inner block ends the file object's life before the buffer is copied, so the
            // bytes are those of a finished file. The adjustment runs last, when all the regular
            // entries are there to be replaced or added to.
            _ContSrvResult r = 0;
            DsmCraftFile f(&buffer, ContSrv_tollan::OpenMode_Write, nullptr, 1, r, assistant(), &bridge);
            EXPECT_EQ(r, 1u);
            for (UINT32 t : types) EXPECT_EQ(f.addModelEntry(_ContType(t)), 1u) << t;
            EXPECT_EQ(f.addEditorData(editor), 1u);
            if (adjust) adjust(f);
        }
        return DsmBytes(buffer.getPointer(), buffer.getPointer() + buffer.getSize());
    }

    // A sibling editor's document: voice images 8 bytes shorter than ours.
    DsmBytes siblingDocument(UINT8 editorState) {
        // The live voice converts the byte order of an image of its own full size, so the 8 bytes
        // come off after that; cut first, the conversion would be handed a buffer too short for
        // it. Type 26 is not among the entries, which lets a test see that a sibling's document
        // leaves the system model alone.
        return craftDocument({23, 24, 25, 28}, {editorState}, [&](DsmCraftFile& f) {
            for (UINT32 p = 0; p < 16; ++p) {
                DsmBytes image = dsmImage(object(), 25, p);
                dsmPart(object(), 25, p)->invertMemoryImageEndian(image.data(), ModelPartIndex_All);
                image.resize(image.size() - 8);
                f.craft(25, p, image);
            }
        });
    }

    DsmDialogs m_dialogs;
    static inline DsmObject* s_object = nullptr;
    static inline DsmImages* s_pristine = nullptr;
    static inline DsmImages* s_restored = nullptr; // what the set-up's restores left
};

// ---- round trip ---------------------------------------------------------------------------------

// The writer's state beyond the models: a user voice and the favourites.
void dsmAddUserData(DsmObject& o) {
    // Copies preset 0 of bank 0 to number 7 of bank 9. The favourites hold a 0 in the middle and
    // end in 255, so a save that treated them as text would cut them short. Two conventions meet
    // here: the MAPI calls return S_OK, setFavoriteData() returns 1 for success.
    QByteArray preset;
    ASSERT_EQ(o.MAPI_getBankVoiceParam(preset, VoiceBank::Bank(0), 0), S_OK);
    ASSERT_FALSE(preset.isEmpty());
    ASSERT_EQ(o.MAPI_setBankVoiceParam("Doc Voice", preset, VoiceBank::Bank(9), 7), S_OK);
    ASSERT_EQ(o.setFavoriteData({'F', 'V', 'T', 0, 1, 2, 255}), 1);
}

// Being equal to the writer would also hold if both sides were empty. So the voice must not be
// empty either, and the favourites are compared with the literal bytes too.
void dsmExpectSameUserData(DsmObject& writer, DsmObject& reader) {
    QMap<UINT32, QString> written, read;
    writer.vornAssistant()->getVoiceList(written);
    reader.vornAssistant()->getVoiceList(read);
    EXPECT_EQ(read, written);
    QByteArray a, b;
    ASSERT_EQ(writer.MAPI_getBankVoiceParam(a, VoiceBank::Bank(9), 7), S_OK);
    ASSERT_EQ(reader.MAPI_getBankVoiceParam(b, VoiceBank::Bank(9), 7), S_OK);
    EXPECT_FALSE(b.isEmpty());
    EXPECT_EQ(b, a);
    DsmBytes fa, fb;
    writer.getFavoriteData(fa);
    reader.getFavoriteData(fb);
    EXPECT_EQ(fb, fa);
    EXPECT_EQ(fb, (DsmBytes{'F', 'V', 'T', 0, 1, 2, 255}));
}

TEST_F(DocumentStream, MultiModeDocumentLoadsIntoAFreshEditorWithEveryModelVoiceAndFavourite) {
    DsmObject& writer = object();
    dsmEditAll(writer, 1);
    dsmAddUserData(writer);
    DsmImages const edited = dsmImages(writer);
    QByteArray document;
    ASSERT_EQ(dsmSave(writer, document, 0), S_OK);
    EXPECT_FALSE(writer.companion()->isNewDocument());

    auto* reader = new DsmObject();
    // The fresh editor is put into voice mode first, so that ending in multi mode can only come
    // from the document.
    reader->write(216, 1, 0, 0);
    reader->changeMode(0);
    ASSERT_TRUE(reader->isVoiceModeFlag());
    EXPECT_EQ(dsmLoad(*reader, document, 0), S_OK);
    // The mode flag is waited for before the images are compared, because the mode change finishes
    // with a notification and the models belong to the mode.
    EXPECT_TRUE(settlesInMode(*reader, false));
    EXPECT_EQ(reader->read(216, 1, 0), 5);
    DsmImages const loaded = dsmImages(*reader);
    for (auto const& [key, bytes] : edited) EXPECT_EQ(loaded.at(key), bytes) << key.first << "/" << key.second;
    dsmExpectSameUserData(writer, *reader);
    EXPECT_FALSE(reader->companion()->isNewDocument());
    reader->Release();
    // The set-up restores the models but not the favourites, so a test that sets them on the
    // suite's object takes them back itself.
    writer.setFavoriteData({});
}

// A session's user voices come back as the document holds them, whether only
// their names changed since (renamed in place), one voice's data changed too,
// or there is one voice more or fewer (all loaded again).
TEST_F(DocumentStream, UserVoicesComeBackAsTheDocumentHoldsThemWhateverChangedSince) {
    // An object of its own, because the four changes below rewrite its user voices.
    auto* o = new DsmObject();
    QByteArray first, second;
    ASSERT_EQ(o->MAPI_getBankVoiceParam(first, VoiceBank::Bank(0), 0), S_OK);
    ASSERT_EQ(o->MAPI_getBankVoiceParam(second, VoiceBank::Bank(0), 1), S_OK);
    ASSERT_FALSE(first.isEmpty());
    // The two presets must differ: otherwise data left in the wrong voice would pass as restored.
    ASSERT_NE(first, second);
    // The data comes in by value, so whatever the call does with its argument, the two presets
    // stay as they were for the comparisons. Empty data takes the voice away, which the last
    // change uses.
    auto store = [o](const char* name, QByteArray data, int number) {
        return o->MAPI_setBankVoiceParam(name, data, VoiceBank::Bank(9), number);
    };
    ASSERT_EQ(store("1:2:Kept A", first, 7), S_OK);
    ASSERT_EQ(store("3:4:Kept B", second, 8), S_OK);
    QMap<UINT32, QString> saved;
    o->vornAssistant()->getVoiceList(saved);
    QByteArray document;
    ASSERT_EQ(dsmSave(*o, document, 0), S_OK);

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // Each load brings the session back to the document, so every change starts from the same two
    // voices. In the second one number 8 gets the first preset's data and a new name: renaming
    // alone would bring the list back, and the comparison with the second preset would still fail.
    const Change changes[] = {
        {"names only", [&] { store("5:6:Other A", first, 7), store("7:8:Other B", second, 8); }},
        {"a voice's data and name", [&] { store("7:8:Other B", first, 8); }},
        {"one voice more", [&] { store("1:1:Added", second, 9); }},
        {"one voice fewer", [&] { store("gone", QByteArray(), 8); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        QMap<UINT32, QString> before;
        o->vornAssistant()->getVoiceList(before);
        // Each change has to show in the list, or the load after it would have nothing to put
        // right and prove nothing.
        EXPECT_NE(before, saved);
        ASSERT_EQ(dsmLoad(*o, document, 0), S_OK);
        QMap<UINT32, QString> loaded;
        o->vornAssistant()->getVoiceList(loaded);
        // The whole list is compared, so after "one voice more" the voice at number 9 must be gone
        // again, not merely the two others be right.
        EXPECT_EQ(loaded, saved);
        QByteArray a, b;
        ASSERT_EQ(o->MAPI_getBankVoiceParam(a, VoiceBank::Bank(9), 7), S_OK);
        ASSERT_EQ(o->MAPI_getBankVoiceParam(b, VoiceBank::Bank(9), 8), S_OK);
        EXPECT_EQ(a, first);
        EXPECT_EQ(b, second);
    }
    o->Release();
}

TEST_F(DocumentStream, VoiceModeDocumentLoadsIntoAFreshEditorWithBothModesImages) {
    DsmObject& writer = object();
    // Two edits make the modes tell apart. The models edited with seed 2 become the saved
    // multi-mode copies when the mode changes; seed 3 then edits the live models of voice mode. A
    // document that mixed up live images and copies would fail one of the comparisons below.
    dsmEditAll(writer, 2);
    writer.write(216, 1, 0, 0);
    ASSERT_EQ(writer.changeMode(0), 1);
    // Without saved copies the comparison of both modes would be one of empty arrays.
    ASSERT_TRUE(writer.MAPI_isSavedParam());
    dsmEditAll(writer, 3);
    dsmAddUserData(writer);
    // The images are taken for voice mode on both sides, which compares voice 0 only. The other
    // parts' voices travel in the saved copies and are compared there.
    DsmImages const live = dsmImages(writer, true);
    DsmSaved const saved = dsmSaved(writer);
    QByteArray document;
    ASSERT_EQ(dsmSave(writer, document, 0), S_OK);

    auto* reader = new DsmObject();
    EXPECT_EQ(dsmLoad(*reader, document, 0), S_OK);
    EXPECT_TRUE(settlesInMode(*reader, true));
    EXPECT_EQ(reader->read(216, 1, 0), 0);
    DsmImages const loaded = dsmImages(*reader, true);
    for (auto const& [key, bytes] : live) EXPECT_EQ(loaded.at(key), bytes) << key.first << "/" << key.second;
    EXPECT_EQ(dsmSaved(*reader), saved);
    dsmExpectSameUserData(writer, *reader);
    reader->Release();
    writer.setFavoriteData({});
}

// ---- kinds -----------------------------------------------------------------------------------------

TEST_F(DocumentStream, SavingWithAnotherKindFailsAndStillFlushesTheUndoBuffers) {
    // The count starts again for each kind, so every single refusal is shown to flush once and to
    // write nothing.
    for (int kind : {1, 2, 3, 4}) {
        object().flushes = 0;
        QByteArray bytes;
        EXPECT_EQ(dsmSave(object(), bytes, kind), E_FAIL) << kind;
        EXPECT_TRUE(bytes.isEmpty()) << kind;
        EXPECT_EQ(object().flushes, 1) << kind;
    }
    object().flushes = 0;
    QByteArray bytes;
    EXPECT_EQ(dsmSave(object(), bytes, 0), S_OK);
    EXPECT_EQ(object().flushes, 1);
    EXPECT_TRUE(bytes.startsWith("VELKOR-QTLB"));
}

TEST_F(DocumentStream, AShortWriteOfTheDocumentIsAFailure) {
    QByteArray whole;
    ASSERT_EQ(dsmSave(object(), whole, 0), S_OK);
    // Room for all but the last byte, the smallest loss there can be: a save that checked for
    // errors and not for the count would call this a success.
    DsmShortDevice device(whole.size() - 1);
    QDataStream stream(&device);
    // Marked as new beforehand, because a save that succeeds takes the mark away. That it is still
    // there shows the failed save did not pass for a saved document.
    object().companion()->setNewDocument(true);
    object().flushes = 0;
    EXPECT_EQ(object().companion()->DSL_saveViaStream(stream, 0), E_FAIL);
    EXPECT_EQ(object().flushes, 1);
    EXPECT_TRUE(object().companion()->isNewDocument());
    EXPECT_EQ(device.taken, whole.left(whole.size() - 1));
}

TEST_F(DocumentStream, AnEmptyStreamFailsAndLeavesTheEditorOnline) {
    object().write(216, 3, 0, 2);
    ASSERT_EQ(object().read(216, 3, 0), 2);
    // An empty stream is turned away for each known kind before the editor is taken offline, so
    // 216/3 stays 2 and no undo step goes. An unknown kind, in the next test, is noticed later.
    for (int kind : {0, 1, 2, 3}) {
        EXPECT_EQ(dsmLoad(object(), QByteArray(), kind), E_FAIL) << kind;
        EXPECT_EQ(object().read(216, 3, 0), 2) << kind;
    }
    EXPECT_EQ(object().flushes, 0);
}

TEST_F(DocumentStream, AnUnknownKindFailsAfterTakingTheEditorOffline) {
    QByteArray document;
    ASSERT_EQ(dsmSave(object(), document, 0), S_OK);
    object().write(216, 3, 0, 2);
    object().flushes = 0;
    // Kind 4 comes with a good document, so only the kind can be at fault. By the time it is
    // refused the editor has gone from 2 to 1 and the undo buffers have been flushed once: this
    // refusal is not free of effects.
    EXPECT_EQ(dsmLoad(object(), document, 4), E_FAIL);
    EXPECT_EQ(object().read(216, 3, 0), 1);
    EXPECT_EQ(object().flushes, 1);
}

TEST_F(DocumentStream, AnOnlineEditorGoesToConnectedWhileADocumentLoads) {
    QByteArray document;
    ASSERT_EQ(dsmSave(object(), document, 0), S_OK);
    object().write(216, 3, 0, 2);
    EXPECT_EQ(dsmLoad(object(), document, 0), S_OK);
    EXPECT_EQ(object().read(216, 3, 0), 1);
    // The object's flags of whole-block writes are back as they were.
    EXPECT_TRUE(object().typeChangeSignalling());
    EXPECT_TRUE(object().arpeggioLink());
}

TEST_F(DocumentStream, ASiblingDocumentWhoseEditorStateIs3SetsMultiMode) {
    dsmEditAll(object(), 4);
    DsmImages const edited = dsmImages(object());
    // Crafted while the edits are still live, then the models are restored and the mode changed.
    // After that no edited value can be in the editor unless the load brought it.
    DsmBytes const document = siblingDocument(3);
    dsmRestore(object(), *s_pristine);
    object().write(216, 1, 0, 0);
    ASSERT_EQ(object().changeMode(0), 1);

    EXPECT_EQ(dsmLoad(object(), dsmQBytes(document), 1), S_OK);
    EXPECT_TRUE(settlesInMode(object(), false));
    EXPECT_EQ(object().read(216, 1, 0), 5);
    // Each voice is the sibling's image with our last 8 bytes filled in.
    for (UINT32 p = 0; p < 16; ++p) {
        DsmBytes const voice = dsmImage(object(), 25, p);
        DsmBytes const want = edited.at({25, p});
        ASSERT_EQ(voice.size(), want.size());
        EXPECT_TRUE(std::equal(voice.begin(), voice.end() - 8, want.begin())) << p;
    }
    EXPECT_EQ(dsmImage(object(), 23, 0), edited.at({23, 0}));
    EXPECT_EQ(dsmImage(object(), 28, 5), edited.at({28, 5}));
    // The system model is not the sibling's: it stays.
    EXPECT_EQ(dsmImage(object(), 26, 0), s_pristine->at({26, 0}));
}

TEST_F(DocumentStream, ASiblingDocumentWithVoiceModeStateSetsVoiceModeAndOurOwnDocumentIsNoSibling) {
    DsmBytes const sibling = siblingDocument(0);
    // The object starts in multi mode, so state 0 has to bring about a real change. This call goes
    // to the object directly and returns 1 or 0, where the companion's load returns an HRESULT.
    EXPECT_EQ(object().setOtherVornEditorFileData(dsmQBytes(sibling), 1), 1);
    EXPECT_TRUE(settlesInMode(object(), true));
    EXPECT_EQ(object().read(216, 1, 0), 0);
    // Only kind 1 is the sibling's; our own documents have full-size voices.
    EXPECT_EQ(object().setOtherVornEditorFileData(dsmQBytes(sibling), 2), 0);
    QByteArray ours;
    ASSERT_EQ(object().getVornEditorFileData(ours), 1);
    EXPECT_EQ(object().setOtherVornEditorFileData(ours, 1), 0);
}

TEST_F(DocumentStream, AnEditorStateThatIsNoModeIsTakenAsMultiMode) {
    // Both values are tried from voice mode, which is entered again in each turn; without that the
    // second turn would find multi mode already set and prove nothing.
    for (UINT8 state : {UINT8(3), UINT8(0xFF)}) {
        DsmBytes const document =
            craftDocument({23, 24, 25, 26, 28, 32, 33, 34, 35, 36}, {state}, {});
        object().write(216, 1, 0, 0);
        ASSERT_EQ(object().changeMode(0), 1);
        EXPECT_EQ(object().setVornEditorFileData(dsmQBytes(document)), 1) << int(state);
        EXPECT_TRUE(settlesInMode(object(), false)) << int(state);
        EXPECT_EQ(object().read(216, 1, 0), 5) << int(state);
    }
}

TEST_F(DocumentStream, AMultiModeDocumentReadInVoiceModeFillsTheSavedMultiModeCopies) {
    dsmEditAll(object(), 5);
    DsmImages const edited = dsmImages(object());
    QByteArray document;
    ASSERT_EQ(object().getVornEditorFileData(document), 1);
    dsmRestore(object(), *s_pristine);
    object().write(216, 1, 0, 0);
    ASSERT_EQ(object().changeMode(0), 1);
    // The mode change just before filled the copies itself. They are emptied so that what is found
    // after the load was put there by the document.
    object().clearAllModeParamBuffer();

    std::vector<UINT8> state;
    // Called on the assistant, which reads the models and only reports the editor state, here the
    // single byte 5. Changing the mode is left to the caller, so the object is still in voice mode
    // when the copies are looked at.
    ASSERT_EQ(object().vornAssistant()->loadDocument(document, state), 1);
    EXPECT_EQ(state, (std::vector<UINT8>{5}));
    DsmSaved const saved = dsmSaved(object());
    EXPECT_EQ(saved.multi, dsmQBytes(edited.at({23, 0})));
    EXPECT_EQ(saved.arpeggio, dsmQBytes(edited.at({24, 0})));
    for (UINT32 p = 0; p < 16; ++p) EXPECT_EQ(saved.voices[p], dsmQBytes(edited.at({25, p}))) << p;

    // Through the companion the mode follows the document, and the copies become the models.
    object().clearAllModeParamBuffer();
    EXPECT_EQ(dsmLoad(object(), document, 0), S_OK);
    EXPECT_TRUE(settlesInMode(object(), false));
    EXPECT_EQ(dsmImages(object()), edited);
}

TEST_F(DocumentStream, ADocumentCheckedAndLoadedFromOneOpeningLoadsAsFromItsBytes) {
    // The sibling document is crafted from the edited state as well, so both documents differ from
    // the pristine models and a load that does nothing would be noticed.
    dsmEditAll(object(), 6);
    dsmAddUserData(object());
    QByteArray own;
    ASSERT_EQ(object().getVornEditorFileData(own), 1);
    QByteArray const sibling = dsmQBytes(siblingDocument(3));
    struct Case {
        char const* name;
        QByteArray bytes;
        bool checkAsSibling;
        bool loadAsSibling;
    };
    Case const cases[] = {
        {"our own document", own, false, false},
        {"a sibling's document", sibling, true, true},
        {"our own document checked as a sibling's", own, true, false},
        {"a sibling's document checked as ours", sibling, false, true},
        // Taken by the check, refused by the load: the load checks the bytes as its own kind.
        {"a sibling's document loaded as ours", sibling, true, false},
    };
    VornAssistant_tollan& vorn = *object().vornAssistant();
    // A generic lambda, because both loads exist for plain bytes and for an opened document; the
    // type passed in picks the one to run.
    auto load = [&](auto& document, std::vector<UINT8>& state, bool asSibling) {
        return asSibling ? vorn.loadSiblingDocument(document, state, 1) : vorn.loadDocument(document, state);
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        dsmRestore(object(), *s_pristine);
        // The results from the plain bytes come first and are the measure; the opened document
        // then has to match them from the same pristine start, in refusals as well as in
        // successes.
        int const wantedCheck = vorn.checkDocument(c.bytes, c.checkAsSibling);
        std::vector<UINT8> fromBytes;
        int const wantedLoad = load(c.bytes, fromBytes, c.loadAsSibling);
        DsmImages const wanted = dsmImages(object());
        QMap<UINT32, QString> wantedVoices;
        vorn.getVoiceList(wantedVoices);

        dsmRestore(object(), *s_pristine);
        VornAssistant_tollan::OpenedDocument document(c.bytes);
        std::vector<UINT8> checked;
        EXPECT_EQ(vorn.checkDocument(document, c.checkAsSibling, &checked), wantedCheck);
        // The opening keeps a checked document if and only if the check accepted it, so a refused
        // check leaves nothing behind for a later load to take up.
        EXPECT_EQ(document.checked != nullptr, wantedCheck == 1);
        // The two states can be compared only where both steps succeed. In the last case the check
        // accepts and the load refuses, so the load has no state to offer.
        if (wantedCheck == 1 && wantedLoad == 1) {
            EXPECT_EQ(checked, fromBytes);
        }
        // The opening serves every load of the same bytes, wherever the last use left
        // the holder's cursor.
        for (int round = 0; round < 2; ++round) {
            document.holder->seek(0, 2);
            std::vector<UINT8> state;
            ASSERT_EQ(load(document, state, c.loadAsSibling), wantedLoad) << round;
            EXPECT_EQ(state, fromBytes) << round;
            EXPECT_EQ(dsmImages(object()), wanted) << round;
            QMap<UINT32, QString> voices;
            vorn.getVoiceList(voices);
            EXPECT_EQ(voices, wantedVoices) << round;
        }
        ASSERT_EQ(document.holder->getSize(), UINT32(c.bytes.size()));
        // The holder's bytes must be those of the document after all the loads, so any conversion
        // of byte order has to work on a copy.
        EXPECT_EQ(std::memcmp(document.holder->getPointer(), c.bytes.constData(), std::size_t(c.bytes.size())), 0);
    }
    object().setFavoriteData({});
}

// An opened voice's element brings its EQ values as the document holds them, also
// where its EQ type differs from the editor's (no type's values come in between);
// once the document is in, an EQ type edit writes its type's values again.
TEST_F(DocumentStream, AnOpenedElementKeepsItsEqValuesAndAnEqTypeEditAfterwardsWritesTheTypesValues) {
    // The EQ type is parameter 118 and its five values follow it directly, 119 to 123.
    constexpr UINT32 eqType = 118, eqFirst = 119, eqSum = 5;
    auto& cma = *object().vornAssistant()->cmaAssistant();
    auto& element = cma.coreModel.voice(2)->elements[1].param8;
    auto eqValues = [&] {
        std::vector<UINT8> values(eqSum);
        for (UINT32 i = 0; i < eqSum; ++i) element.get(values[i], eqFirst + i);
        return values;
    };
    UINT8 before = 0;
    element.get(before, eqType);
    // Any type but the present one will do: 1 becomes 0, and everything else becomes 1.
    UINT8 const other = before == 1 ? 0 : 1;
    // The document: the other type, each EQ value one off that type's own.
    element.set(other, eqType);
    // Setting the type writes that type's values over the five, so reading them now gives the
    // type's own, for comparison at the end.
    std::vector<UINT8> const othersValues = eqValues();
    // Each value moves by one and stays at or above 0: 64 becomes 63, and 0 becomes 1. The
    // document then holds values that a type edit would not have written.
    for (UINT32 i = 0; i < eqSum; ++i)
        element.set(UINT8(othersValues[i] == 0 ? 1 : othersValues[i] - 1), eqFirst + i);
    std::vector<UINT8> const held = eqValues();
    // If the element had corrected the values back, the document would hold the type's own and the
    // test could not tell the two ways apart.
    ASSERT_NE(held, othersValues);
    QByteArray document;
    ASSERT_EQ(object().getVornEditorFileData(document), 1);

    // The editor before the Open: the first type and its own values.
    element.set(before, eqType);
    std::vector<UINT8> const beforesValues = eqValues();
    // The document changes type and values together. If the load went through the ordinary type
    // edit last, the type's values would stand where the document's belong.
    ASSERT_EQ(object().setVornEditorFileData(document), 1);
    UINT8 type = 0;
    element.get(type, eqType);
    EXPECT_EQ(type, other);
    EXPECT_EQ(eqValues(), held);

    element.set(before, eqType);
    EXPECT_EQ(eqValues(), beforesValues);
    element.set(other, eqType);
    EXPECT_EQ(eqValues(), othersValues);
}

// ---- the earlier editors' documents -------------------------------------------------------------

// A document of an earlier multi-part editor: the voice image (or rack voice file)
// of the fixture generator at its head, then a multi record named "FixtureMlt".
QByteArray dsmEarlierDocument(bool keyboard) {
    // Two starting points for one layout: the rack file goes to the head as it is, the keyboard
    // image is made from it by the converter. That returns a pair of images, of which the first is
    // used.
    earlier_fixture::EarlierBytes const rackFile = earlier_fixture::rackVoiceFile();
    earlier_fixture::EarlierBytes head = rackFile;
    if (keyboard) {
        earlier_fixture::EarlierBytes imageA(tollan_earlier::kKeyboardImageSize), imageB(imageA.size());
        EXPECT_EQ(CK9EToK7EConverter::instance().convert(rackFile, imageA, imageB), 1);
        head = imageA;
    }
    earlier_fixture::EarlierBytes document = earlier_fixture::MultiRecord(keyboard).document();
    // Written over the start of the document, not put in front of it, so the multi record keeps
    // its place. The head must not be longer than the document.
    std::copy(head.begin(), head.end(), document.begin());
    return dsmQBytes(document);
}

std::string dsmVoiceName(VornIMemAPI_tollan& object, UINT32 number) {
    std::string name;
    object.vornAssistant()->work()->getContentName(ContSrv_tollan::ContType_Voice, number, name);
    return name;
}

TEST_F(DocumentStream, EarlierEditorsDocumentsSwitchToMultiModeImportTheirVoicesAndApplyTheMulti) {
    // The keyboard turn comes first on purpose of the checks below: it expects no "C018" in the
    // third user bank, and voices left there by the rack turn could be found. Each turn also
    // starts in voice mode and with another multi name, so the first cannot pass for the second.
    for (bool keyboard : {true, false}) {
        object().write(216, 1, 0, 0);
        ASSERT_EQ(object().changeMode(0), 1);
        object().MAPI_setStringParam(36, 1, 0, QStringLiteral("Untouched"));
        EXPECT_EQ(dsmLoad(object(), dsmEarlierDocument(keyboard), keyboard ? 2 : 3), S_OK) << keyboard;
        EXPECT_EQ(object().read(216, 1, 0), 5);
        EXPECT_FALSE(object().isVoiceModeFlag());
        // The middle byte of the number is the bank and the low byte the voice: 0x3F0800 is voice
        // 0 of the first user bank. In 0x3F0A12 the bank byte is two higher, the third bank, and
        // 0x12 is 18, hence "C018".
        EXPECT_NE(dsmVoiceName(object(), 0x3F0800).find("A000"), std::string::npos) << dsmVoiceName(object(), 0x3F0800);
        // The rack file's third bank goes to user bank 3; the keyboard image has none.
        EXPECT_EQ(dsmVoiceName(object(), 0x3F0A12).find("C018") != std::string::npos, !keyboard);
        QString name;
        object().MAPI_getStringParam(36, 1, 0, name);
        EXPECT_EQ(name.trimmed(), QStringLiteral("FixtureMlt")) << keyboard;
    }
}

TEST_F(DocumentStream, AnEarlierDocumentWhoseVoicesCannotBeImportedAppliesNoMulti) {
    QByteArray document = dsmEarlierDocument(true);
    // One wrong byte at the head spoils the voices while the multi record behind them stays whole,
    // so the multi name shows whether the import's failure stopped the rest.
    document[0] = 'X';
    object().MAPI_setStringParam(36, 1, 0, QStringLiteral("Untouched"));
    EXPECT_EQ(dsmLoad(object(), document, 2), E_FAIL);
    QString name;
    object().MAPI_getStringParam(36, 1, 0, name);
    EXPECT_EQ(name.trimmed(), QStringLiteral("Untouched"));
    EXPECT_EQ(dsmLoad(object(), document.left(1000), 3), E_FAIL);
}

// ---- refusals ----------------------------------------------------------------------------------------

TEST_F(DocumentStream, ABadDocumentIsRefusedAndLeavesModelsCopiesModeFavouritesAndOnlineState) {
    QByteArray good;
    ASSERT_EQ(object().getVornEditorFileData(good), 1);
    DsmBytes const goodBytes(good.begin(), good.end());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", good.left(good.size() / 2)});
    cases.push_back({"one byte", good.left(1)});
    cases.push_back({"wrong model size",
                     dsmQBytes(craftDocument({23, 24, 25, 26, 28}, {5}, [&](DsmCraftFile& f) {
                         // One byte short of the model's size: a size check that allowed smaller
                         // images would let it through.
                         DsmBytes image = dsmImage(object(), 26, 0);
                         image.pop_back();
                         f.craft(26, 0, image);
                     }))});
    // The document already has its 16 voices, and number 3 is added a second time: one entry too
    // many, though each number is in range.
    cases.push_back({"seventeen voices",
                     dsmQBytes(craftDocument({23, 24, 25}, {5}, [](DsmCraftFile& f) { f.addEntry(25, 3); }))});
    // Again one entry too many, and this one has a number just past the last part, 15.
    cases.push_back({"voice number 16",
                     dsmQBytes(craftDocument({23, 24, 25}, {5}, [](DsmCraftFile& f) { f.addEntry(25, 16); }))});

    // Edited after the bad documents were made, so these hold other values than the editor. A load
    // that had written a few nodes before giving up would show in the images.
    dsmEditAll(object(), 6);
    QByteArray multi = dsmQBytes(s_pristine->at({23, 0})), arp = dsmQBytes(s_pristine->at({24, 0}));
    QByteArray voice = dsmQBytes(s_pristine->at({25, 0}));
    // The pristine images serve as saved copies while the live models hold the edits, so a refusal
    // that touched the copies would show separately from one that touched the models.
    object().MAPI_setSavedMultiParam(multi);
    object().MAPI_setSavedArpeggioParam(arp);
    object().MAPI_setSavedVoiceParam(voice, 0);
    ASSERT_EQ(object().setFavoriteData({7, 7, 7}), 1);
    DsmImages const before = dsmImages(object());
    DsmSaved const saved = dsmSaved(object());
    for (Case const& c : cases) {
        // Set once for both kinds: the first refusal has to leave the editor online for the second
        // to find it so.
        object().write(216, 3, 0, 2);
        for (int kind : {0, 1}) {
            EXPECT_EQ(dsmLoad(object(), c.bytes, kind), E_FAIL) << c.name << " " << kind;
            EXPECT_EQ(object().read(216, 3, 0), 2) << c.name;
        }
        EXPECT_EQ(object().setVornEditorFileData(c.bytes), 0) << c.name;
        EXPECT_EQ(object().read(216, 1, 0), 5) << c.name;
        EXPECT_FALSE(object().isVoiceModeFlag()) << c.name;
        EXPECT_EQ(dsmImages(object()), before) << c.name;
        EXPECT_EQ(dsmSaved(object()), saved) << c.name;
        DsmBytes favorites;
        object().getFavoriteData(favorites);
        EXPECT_EQ(favorites, (DsmBytes{7, 7, 7})) << c.name;
    }
    object().setFavoriteData({});
}

// The Open as the user runs it (File > Open, a file chosen): a file that cannot
// be read, is empty, cut short, longer than its parts announce or not a sound
// document is refused in one box under the program's name that names it and
// says what is wrong, before anything changes: the open document keeps its
// name, its unsaved changes, its undo steps and every part's switches.
TEST_F(DocumentStream, AnOpenOfADamagedFileSaysWhatIsWrongOnceAndChangesNothing) {
    QByteArray good;
    ASSERT_EQ(object().getVornEditorFileData(good), 1);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        return path;
    };
    // A fixed start and a multiplication that wraps at 32 bits give the same 3000 bytes in every
    // run. The highest byte of each step is taken, as the low ones repeat much sooner in such a
    // generator.
    QByteArray random(3000, 0);
    std::uint32_t seed = 99;
    for (char& b : random) b = char((seed = seed * 1103515245u + 12345u) >> 24);
    const qint64 size = good.size();
    const QString kept = QStringLiteral(" The open document is kept; ");
    struct Case {
        QString path;
        QString said; // after "Open of "<path>" failed: "
    };
    // The first 64 bytes of a good document get the first two files past a look at the head, so
    // the contents have to be found wrong. The cut and the longer file name both sizes: for 200000
    // bytes, "announce 200000" and "199990 are there", or 200001 for the longer one.
    const std::vector<Case> cases = {
        {file("header-zeros.Q1E", good.left(64) + QByteArray(3000, 0)),
         QStringLiteral("its contents do not fit the document format.") + kept + QStringLiteral("choose an undamaged copy.")},
        {file("header-random.Q1E", good.left(64) + random),
         QStringLiteral("its contents do not fit the document format.") + kept + QStringLiteral("choose an undamaged copy.")},
        {file("cut.Q1E", good.left(size - 10)),
         QStringLiteral("the file is cut short: its parts announce %1 bytes, %2 are there.").arg(size).arg(size - 10) +
             kept + QStringLiteral("choose a complete copy.")},
        {file("longer.Q1E", good + QByteArray(1, 0)),
         QStringLiteral("the file is longer than its parts announce: they announce %1 bytes, %2 are there.")
                 .arg(size)
                 .arg(size + 1) +
             kept + QStringLiteral("choose an undamaged copy.")},
        {file("empty.Q1E", QByteArray()), QStringLiteral("the file is empty.") + kept + QStringLiteral("choose a complete copy.")},
        {file("text.Q1E", QByteArray("Dear user, this is a letter.")),
         QStringLiteral("the file is not a document of this editor.") + kept +
             QStringLiteral("choose a document of this editor.")},
        // A folder cannot be read as a file, whoever asks.
        {folder.path(), QStringLiteral("the file cannot be read (file to open is a directory).") + kept +
                            QStringLiteral("check that the file is there and yours to read.")},
    };

    VornQObject_tollan& document = *object().companion();
    const QString named = file("named.Q1E", good);
    m_dialogs.openAnswer = named;
    // A good open comes first, because the refusals have to leave a name in place, and only an
    // open document has one to lose.
    ASSERT_EQ(document.DSL_load(nullptr, 0), S_OK);
    ASSERT_TRUE(m_dialogs.boxes.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // An unsaved edit: parts' insertion switches on, and the document changed.
        for (short part = 0; part < 16; part += 5) object().write(47, 55, part, 1);
        std::vector<int> switches;
        for (short part = 0; part < 16; ++part) switches.push_back(object().read(47, 55, part));
        ASSERT_EQ(switches[0], 1);
        // Marked directly, so that the document is dirty at once and the question about saving
        // comes up in each turn.
        document.editFlagChanged(1);
        ASSERT_TRUE(document.DSL_documentDirty());
        DsmImages const before = dsmImages(object());
        m_dialogs.boxes.clear();
        m_dialogs.asked = 0;
        // No lets the open go on to the bad file. The user has given up the changes by then, and
        // still they have to survive, because the open fails.
        m_dialogs.answer = DsmDialogs::No;
        object().flushes = 0;
        m_dialogs.openAnswer = c.path;

        // This result tells the caller that the user has already been shown the failure, so that
        // no second box follows.
        EXPECT_EQ(document.DSL_load(nullptr, 0), NS_Utilities_tollan::kDocumentFailureTold);

        EXPECT_EQ(m_dialogs.asked, 1);
        // The whole list is compared: exactly one box, with caption, path and reason word for
        // word.
        EXPECT_EQ(m_dialogs.boxes, std::vector<QString>{QStringLiteral("NEBLA-TOLLAN Editor: Open of \"%1\" failed: ")
                                                               .arg(c.path) +
                                                           c.said});
        EXPECT_EQ(document.DSL_documentName(), named);
        EXPECT_TRUE(document.DSL_documentFlag());
        EXPECT_TRUE(document.DSL_documentDirty());
        EXPECT_EQ(object().flushes, 0) << "the undo steps went";
        for (short part = 0; part < 16; ++part) EXPECT_EQ(object().read(47, 55, part), switches[part]) << part;
        EXPECT_EQ(dsmImages(object()), before);
    }
    // The first Open's updates back on, and the edit mark cleared as the
    // document hears of it, as the next test expects them.
    EXPECT_TRUE(companion_test::waitUntil([&] { return object().MAPI_isUpdatesEnabled(); }));
    object().write(215, 1, 0, 1);
    EXPECT_TRUE(companion_test::waitUntil([&] { return document.DSL_documentDirty(); }));
    object().write(215, 1, 0, 0);
    EXPECT_TRUE(companion_test::waitUntil([&] { return !document.DSL_documentDirty(); }));
}

// A file the system will not let the editor read: said once, with the system's
// words. Root reads any file, so there the case cannot be made.
TEST_F(DocumentStream, AnOpenOfAFileWithoutReadPermissionSaysSoOnce) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("locked.Q1E"));
    QByteArray good;
    ASSERT_EQ(object().getVornEditorFileData(good), 1);
    {
        // The block closes the file, so its contents are on disk before the permission to read is
        // taken away.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(good) == good.size());
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    {
        // Tried in fact and not worked out from the user's identity: if the file opens all the
        // same, the test is skipped, because no refusal can come.
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "this user reads files without read permission (root): no refusal to see";
    }
    m_dialogs.openAnswer = path;
    object().flushes = 0;
    EXPECT_EQ(object().companion()->DSL_load(nullptr, 0), NS_Utilities_tollan::kDocumentFailureTold);
    EXPECT_EQ(m_dialogs.boxes, std::vector<QString>{QStringLiteral("NEBLA-TOLLAN Editor: Open of \"%1\" failed: the "
                                                                   "file cannot be read (Permission denied). The open "
                                                                   "document is kept; check that the file is there "
                                                                   "and yours to read.")
                                                        .arg(path)});
    EXPECT_EQ(object().flushes, 0);
}

// A file whose reads stop early: after `limit` bytes it gives nothing more
// (a short read), or fails with the system's words (a read error).
class DsmFailingFile : public QFile {
public:
    DsmFailingFile(const QString& path, qint64 limit, bool fails) : QFile(path), m_limit(limit), m_fails(fails) {}

protected:
    // With a limit of 65536, reads are served until that many bytes are given, the last one
    // shortened to fit. After that each read returns 0, or -1 with the error text set just before,
    // since that text is what the message has to quote.
    qint64 readData(char* data, qint64 most) override {
        const qint64 left = m_limit - m_given;
        if (left <= 0) {
            if (!m_fails) return 0;
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = QFile::readData(data, std::min(most, left));
        if (n > 0) m_given += n;
        return n;
    }

private:
    qint64 m_limit;
    bool m_fails;
    qint64 m_given = 0;
};

// A read that fails or gives less than the file holds is said as what it is,
// in the Open's one box, never as an empty file; nothing changes.
TEST_F(DocumentStream, AReadThatFailsOrStopsShortIsSaidAsSuchNotAsAnEmptyFile) {
    QByteArray good;
    ASSERT_EQ(object().getVornEditorFileData(good), 1);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Real Doc 1.Q1E"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(good) == good.size());
    }
    const QString head = QStringLiteral("NEBLA-TOLLAN Editor: Open of \"%1\" failed: ").arg(path);
    const QString kept = QStringLiteral(" The open document is kept; ");
    struct Case {
        const char* name;
        qint64 limit;
        bool fails;
        QString said;
    };
    // 65536 has to be less than the document's size; a smaller document would be read whole and
    // nothing would be refused. A limit of 0 tells a file that gives nothing from one that is
    // empty.
    const Case cases[] = {
        {"a read error at the start", 0, true,
         QStringLiteral("the file cannot be read (Input/output error).") + kept +
             QStringLiteral("check that the file is there and yours to read.")},
        {"a read error half-way", 65536, true,
         QStringLiteral("the file cannot be read (Input/output error).") + kept +
             QStringLiteral("check that the file is there and yours to read.")},
        {"nothing given", 0, false,
         QStringLiteral("reading the file stopped after 0 of its %1 bytes.").arg(good.size()) + kept +
             QStringLiteral("try again.")},
        {"a short read", 65536, false,
         QStringLiteral("reading the file stopped after 65536 of its %1 bytes.").arg(good.size()) + kept +
             QStringLiteral("try again.")},
    };
    VornQObject_tollan& document = *object().companion();
    const DsmImages before = dsmImages(object());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DsmFailingFile file(path, c.limit, c.fails);
        // Unbuffered, so the load's reads come to readData() as they are asked for. The load gets
        // a stream on this file directly, as opening by path would make an ordinary file in its
        // place.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QDataStream stream(&file);
        stream.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
        m_dialogs.boxes.clear();
        object().flushes = 0;
        EXPECT_NE(document.DSL_loadTest(stream, 0), 0);
        EXPECT_EQ(m_dialogs.boxes, std::vector<QString>{head + c.said});
        EXPECT_EQ(object().flushes, 0);
        EXPECT_EQ(dsmImages(object()), before);
    }
}

// ---- the host's project --------------------------------------------------------------------------------

TEST_F(DocumentStream, SavingToTheProjectWritesThePreferenceMapThenTheDocumentUnframed) {
    // Each preference gets its place in the list as its value, 1 to 10, so a mixed-up pair would
    // show: 531 is the sixth and must come back as 6.
    for (std::size_t i = 0; i < std::size(kDsmProjectPrefs); ++i) object().prefs.setValue(kDsmProjectPrefs[i], int(i + 1));
    QByteArray document;
    ASSERT_EQ(object().getVornEditorFileData(document), 1);
    object().write(215, 1, 0, 1);

    QByteArray project;
    {
        QBuffer buffer(&project);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        stream.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
        ASSERT_EQ(object().MAPI_saveViaStream(stream), S_OK);
    }
    QBuffer buffer(&project);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
    QMap<int, QVariant> map;
    in >> map;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(map.keys(), QList<int>(std::begin(kDsmProjectPrefs), std::end(kDsmProjectPrefs)));
    EXPECT_EQ(map.value(531).toInt(), 6);
    // The data stream takes from the buffer just what the map needs, so the position now stands on
    // the document's first byte. That the rest equals the document shows there is no length in
    // front of it.
    QByteArray const rest = buffer.readAll();
    EXPECT_EQ(rest, document);
    // The rest is a container as it stands.
    ContSrv_tollan::Data holder(ContSrv_tollan::OpenMode_Read, UINT32(rest.size()));
    std::memcpy(holder.getPointer(), rest.constData(), std::size_t(rest.size()));
    _ContSrvResult r = 0;
    ContSrv_tollan::ProjectFile container(&holder, ContSrv_tollan::OpenMode_Read, nullptr, 1, r);
    EXPECT_EQ(r, 1u);
    ContSrv_tollan::ProjectFile::EntryList voices;
    container.getEntryList(voices, _ContType(25), ContSrv_tollan::ContentNumber_All);
    EXPECT_EQ(voices.size(), 16u);
    // Written is not yet kept: the edit flags stay until the host says the
    // bytes reached its project, and are clear after that.
    EXPECT_EQ(object().read(215, 1, 0), 1);
    EXPECT_TRUE(object().companion()->DSL_documentDirty());
    object().companion()->DSL_documentSaved();
    EXPECT_EQ(object().read(215, 1, 0), 0);
    EXPECT_FALSE(object().companion()->DSL_documentDirty());
}

TEST_F(DocumentStream, SavingToTheProjectFailsWithoutPreferencesOrOnAShortWrite) {
    // Without preferences nothing at all may be written, not even the document: a project without
    // its map in front could not be read back.
    object().withPrefs = false;
    QByteArray project;
    QBuffer buffer(&project);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    EXPECT_EQ(object().MAPI_saveViaStream(stream), E_FAIL);
    EXPECT_TRUE(project.isEmpty());
    EXPECT_EQ(object().MAPI_loadViaStream(stream), E_FAIL);

    object().withPrefs = true;
    // Room for 4096 bytes is far less than preferences and document together, so the save cannot
    // end well, even if its first part went through.
    DsmShortDevice device(4096);
    QDataStream shortStream(&device);
    EXPECT_EQ(object().MAPI_saveViaStream(shortStream), E_FAIL);
}

TEST_F(DocumentStream, LoadingFromTheProjectTakesTheRestAsTheDocumentSetsThePortsAndKeepsTheDialogClosed) {
    dsmEditAll(object(), 7);
    DsmImages const edited = dsmImages(object());
    object().prefs.setValue(517, 2);
    object().prefs.setValue(567, 0);
    QByteArray project;
    {
        QBuffer buffer(&project);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        stream.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
        ASSERT_EQ(object().MAPI_saveViaStream(stream), S_OK);
    }
    dsmRestore(object(), *s_pristine);
    // Both values are changed away from the saved ones, so finding 2 and 0 again proves they were
    // read from the project.
    object().prefs.setValue(517, 0);
    object().prefs.setValue(567, 5);
    object().calls.clear();
    object().write(216, 3, 0, 2);

    QBuffer buffer(&project);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
    EXPECT_EQ(object().MAPI_loadViaStream(in), S_OK);
    EXPECT_EQ(object().prefs.value(517).toInt(), 2);
    EXPECT_EQ(object().prefs.value(567).toInt(), 0);
    EXPECT_EQ(dsmImages(object()), edited);
    ASSERT_FALSE(object().calls.empty());
    // It has to be the very first call, so that nothing the load does later can open the dialog.
    // After a project load it stays prevented, whereas a new session lifts this again.
    EXPECT_EQ(object().calls.front(), "preventOpenSyncDialog(1)");
    EXPECT_TRUE(object().called("setPortsFromPreferences"));
    EXPECT_FALSE(object().called("preventOpenSyncDialog(0)"));
    EXPECT_FALSE(object().called("openSyncDialog(00)"));
    EXPECT_TRUE(object().preventDialog());
    EXPECT_EQ(object().read(216, 3, 0), 1);
    // The project holds the document: no file name of its own.
    EXPECT_FALSE(object().companion()->DSL_documentFlag());
}

// Saves as the host does, with the preferences in front, and so needs withPrefs true. dsmSave()
// goes through the companion and writes the document alone.
QByteArray dsmSaveProject(DsmObject& o) {
    QByteArray project;
    QBuffer buffer(&project);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
    EXPECT_EQ(o.MAPI_saveViaStream(stream), S_OK);
    return project;
}

// The project comes in by value: the buffer needs an array it may change, and the tests load the
// same project more than once.
HRESULT dsmLoadProject(DsmObject& o, QByteArray project) {
    QBuffer buffer(&project);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
    return o.MAPI_loadViaStream(stream);
}

// A buffer that counts the bytes its reads hand out.
class DsmCountingBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;
    qint64 handedOut = 0;

protected:
    // Counts what is handed out by reads, leaving out the -1 of a failed one. Bytes taken from the
    // buffer's array directly do not pass here, and the difference between the two ways is what
    // the test measures.
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 const read = QBuffer::readData(data, maxSize);
        if (read > 0) handedOut += read;
        return read;
    }
};

// The document behind the preferences is read once: from a buffer (the host's
// project) its bytes are taken where they lie, so only the preferences go
// through reads; from a file it is read to the end.
TEST_F(DocumentStream, AProjectsDocumentIsReadOnceFromABufferOrAFile) {
    dsmEditAll(object(), 5);
    DsmImages const edited = dsmImages(object());
    QByteArray const project = dsmSaveProject(object());
    QByteArray preferences;
    {
        // The same preferences saved on their own give the size of the project's first part, as
        // both streams have the same version and nothing is changed in between.
        QBuffer buffer(&preferences);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        stream.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
        ASSERT_EQ(object().prefs.saveToStream(stream), 0);
    }
    ASSERT_GT(project.size(), preferences.size() + 1000);

    dsmRestore(object(), *s_pristine);
    ASSERT_NE(dsmImages(object()), edited);
    {
        QByteArray bytes = project;
        DsmCountingBuffer buffer(&bytes);
        // Unbuffered matters for the count: a buffered device reads ahead in blocks, and document
        // bytes would be counted along with the preferences.
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QDataStream in(&buffer);
        in.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
        EXPECT_EQ(object().MAPI_loadViaStream(in), S_OK);
        EXPECT_EQ(in.status(), QDataStream::Ok);
        // The position must be at the end although the document did not go through reads, so that
        // whoever uses the stream next does not find the document still in front of it.
        EXPECT_EQ(buffer.pos(), project.size());
        EXPECT_EQ(buffer.handedOut, preferences.size());
        EXPECT_EQ(dsmImages(object()), edited);
    }

    dsmRestore(object(), *s_pristine);
    {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        ASSERT_EQ(file.write(project), project.size());
        // Writing left the position at the end of the file, and the load starts wherever the
        // stream stands.
        ASSERT_TRUE(file.seek(0));
        QDataStream in(&file);
        in.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
        EXPECT_EQ(object().MAPI_loadViaStream(in), S_OK);
        EXPECT_EQ(in.status(), QDataStream::Ok);
        EXPECT_TRUE(file.atEnd());
        EXPECT_EQ(dsmImages(object()), edited);
    }
}

// Byte range of the elements a normal voice does not use (9 to 73) in a voice image.
std::pair<std::size_t, std::size_t> dsmUnusedElements(DsmObject& o, UINT32 part) {
    // The offsets are differences of addresses in the live voice, from the first unused element to
    // the start of the audition part, and the range leaves out its end. They are applied to
    // images, so they hold as long as an image lays a voice out as its memory does.
    auto* voice = static_cast<CMA_tollan::VoiceParameterModel*>(dsmPart(o, 25, part));
    auto const* base = static_cast<UINT8 const*>(voice->getMemory(ModelPartIndex_All));
    auto const* first = static_cast<UINT8 const*>(
        voice->elements[CMA_tollan::VoiceParameterModel::NormalVoiceElementSum].getMemory(ModelPartIndex_All));
    auto const* after = static_cast<UINT8 const*>(voice->audition.getMemory(ModelPartIndex_All));
    return {std::size_t(first - base), std::size_t(after - base)};
}

// Two fresh editors as the host makes them, one voice edited in the first. A fresh
// normal voice keeps its unused elements 9 to 73 uninitialised, with values outside
// their ranges; applying the document's image corrects them as every write does.
// Everything a voice uses comes back as saved, and once corrected the voices make
// the round trip unchanged.
TEST_F(DocumentStream, AProjectWithOneEditedVoiceLoadsIntoAFreshEditorAndRoundTripsOnceCorrected) {
    auto* writer = new DsmObject();
    writer->prefs.setValue(567, 1);
    ASSERT_FALSE(writer->isVoiceModeFlag());
    ASSERT_TRUE(dsmEdit(*writer, 25, 0, 0));
    DsmImages const edited = dsmImages(*writer);
    QByteArray const first = dsmSaveProject(*writer);

    auto* reader = new DsmObject();
    reader->prefs.setValue(567, 1);
    ASSERT_EQ(dsmLoadProject(*reader, first), S_OK);
    DsmImages const loaded = dsmImages(*reader);
    for (auto const& [key, bytes] : edited) {
        // Other nodes must match whole. Of a voice, the bytes before the unused elements and those
        // from the audition part on are compared, and the gap between is left to the checks that
        // follow.
        if (key.first != 25) {
            EXPECT_EQ(loaded.at(key), bytes) << key.first << "/" << key.second;
            continue;
        }
        auto const [from, to] = dsmUnusedElements(*reader, key.second);
        DsmBytes const& got = loaded.at(key);
        ASSERT_EQ(got.size(), bytes.size());
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::ptrdiff_t(from), bytes.begin())) << key.second;
        EXPECT_TRUE(std::equal(got.begin() + std::ptrdiff_t(to), got.end(), bytes.begin() + std::ptrdiff_t(to)))
            << key.second;
    }
    // The edited voice was written through its image: already corrected, equal whole.
    EXPECT_EQ(loaded.at({25, 0}), edited.at({25, 0}));
    // The others differ exactly by the correction a whole-image write makes.
    EXPECT_NE(loaded.at({25, 15}), edited.at({25, 15}));
    for (UINT32 p = 0; p < 16; ++p) {
        DsmBytes const own = dsmImage(*writer, 25, p);
        // Giving the writer's voices their own images makes the same correction there. That they
        // then equal the loaded ones shows that the load changed nothing beyond it.
        dsmPart(*writer, 25, p)->setMemoryImage(own.data(), UINT32(own.size()), false, ModelPartIndex_All);
        EXPECT_EQ(dsmImage(*writer, 25, p), loaded.at({25, p})) << p;
    }

    // Corrected voices make the round trip byte for byte, all 16 of them.
    QByteArray const second = dsmSaveProject(*reader);
    // After the loop above the writer's voices already equal the loaded ones, so one is edited
    // first; otherwise a second load that did nothing would pass.
    ASSERT_TRUE(dsmEdit(*writer, 25, 9, 1));
    ASSERT_EQ(dsmLoadProject(*writer, second), S_OK);
    EXPECT_EQ(dsmImages(*writer), loaded);
    reader->Release();
    writer->Release();
}

TEST_F(DocumentStream, AProjectWithUnreadablePreferencesStillSetsThePortsAndLoadsNothing) {
    // A map starts with a count of four bytes, and three are there, so the stream fails before the
    // first key.
    QByteArray project("\xff\xff\xff", 3);
    QBuffer buffer(&project);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    dsmEditAll(object(), 8);
    DsmImages const before = dsmImages(object());
    EXPECT_NE(object().MAPI_loadViaStream(in), S_OK);
    EXPECT_TRUE(object().called("setPortsFromPreferences"));
    EXPECT_EQ(dsmImages(object()), before);
}

// ---- new session and document status ----------------------------------------------------------------

TEST_F(DocumentStream, ANewSessionTakesTheEditorOfflineReinitialisesAndOpensTheDialog) {
    object().write(216, 3, 0, 2);
    object().MAPI_preventOpenSyncDialog(true);
    // Set to false so that true at the end is the new session's doing, and the calls are cleared
    // after these preparations, since one of them is recorded as well.
    object().companion()->setNewDocument(false);
    object().calls.clear();
    EXPECT_EQ(object().companion()->DSL_newSession(), S_OK);
    EXPECT_EQ(object().read(216, 3, 0), 1);
    // The order is part of the check: initialise, allow the dialog, then open it. Opened before
    // the prevention was lifted, the dialog could be held back by it.
    EXPECT_EQ(object().calls, (std::vector<std::string>{"editorDataInit", "preventOpenSyncDialog(0)",
                                                        "openSyncDialog(00)"}));
    EXPECT_TRUE(object().companion()->isNewDocument());
}

TEST_F(DocumentStream, ANewSessionCancelledAtTheSaveQuestionChangesNothing) {
    object().companion()->editFlagChanged(1);
    ASSERT_TRUE(object().companion()->DSL_documentDirty());
    object().write(216, 3, 0, 2);
    m_dialogs.answer = DsmDialogs::Cancel;
    object().calls.clear();
    // The question comes before any other step: with Cancel the editor must still be online at 2
    // and the list of calls empty.
    EXPECT_NE(object().companion()->DSL_newSession(), S_OK);
    EXPECT_EQ(m_dialogs.asked, 1);
    EXPECT_EQ(object().read(216, 3, 0), 2);
    EXPECT_TRUE(object().calls.empty());
    // The mark was set on the suite's shared object, and the set-up does not take it back, so the
    // test does.
    object().companion()->editFlagChanged(0);
}

TEST_F(DocumentStream, UpdatingTheDocumentStatusMarksItSavedAndClearsTheEditFlags) {
    object().write(215, 1, 0, 1);
    object().write(215, 2, 0, 1);
    // A flag with a part number, here part 3, next to two without one: clearing must reach the
    // flags of the parts as well.
    object().write(215, 4, 3, 1);
    QString name = QStringLiteral("/tmp/Song.Q1E");
    object().companion()->DSL_updateDocumentStatus(name);
    EXPECT_EQ(object().companion()->DSL_documentName(), name);
    EXPECT_TRUE(object().companion()->DSL_documentFlag());
    EXPECT_FALSE(object().companion()->DSL_documentDirty());
    EXPECT_EQ(object().read(215, 1, 0), 0);
    EXPECT_EQ(object().read(215, 2, 0), 0);
    EXPECT_EQ(object().read(215, 4, 3), 0);

    // Erasing forgets the name and flushes the undo buffers.
    object().flushes = 0;
    // The flushes are counted from just before this call, so the one found belongs to the erasing
    // and not to the status update above.
    object().companion()->DSL_eraseCurrentDocument(0);
    EXPECT_FALSE(object().companion()->DSL_documentFlag());
    EXPECT_EQ(object().flushes, 1);
}

} // namespace
