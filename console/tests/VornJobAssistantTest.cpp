// The job assistant and the object's job commands against the real model and
// content server: bank voices as bytes, stores, the voice and mix
// initialisations and multi reflection.
#include "CompanionTestSupport.h"
#include "console/EditorMidiMessages.h"
#include "console/VornAssistant.h"
#include "console/VornJobAssistant.h"
#include "console/VornQObject.h"
#include "console/SynchronousBulkSender.h"
#include "contents/files/ContTypes.h"
#include "contents/files/Data.h"
#include "contents/server/Work.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/controller/ClientInterface.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/JobReceiver.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelDefs.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using companion_test::CompanionTestObject;
using Calls = std::vector<std::string>;

// ---- voice numbers and masks (no model needed) ---------------------------------------------------

TEST(VornJobNumbers, EachBankStartsAtItsContentNumber) {
    // The bases follow the bank select bytes that a later table expects: msb in the third byte,
    // lsb in the second. Bank 14 has msb 63 and lsb 40, so 0x3F << 16 | 0x28 << 8 gives 0x3F2800.
    // Bank 11 has 0 and 0, so its first voice really is number 0; do not read a base of 0 as "no
    // bank".
    struct Row {
        int bank;
        UINT32 base;
    } const rows[] = {{0, 0x3F0000}, {1, 0x3F0100}, {5, 0x3F0500}, {7, 0x3F0700},  {8, 0x3F0800},
                      {9, 0x3F0900}, {10, 0x3F0A00}, {11, 0},       {12, 0x7F0000}, {13, 0x3F2000},
                      {14, 0x3F2800}, {15, 0x3F3C00}};
    for (const Row& row : rows) {
        EXPECT_EQ(CVornJobAssistant::bankBase(row.bank), row.base) << row.bank;
        EXPECT_EQ(CVornJobAssistant::voiceNumber(row.bank, 0), row.base) << row.bank;
    }
    // The last program of a bank is its base plus its size less one: 0x3F0800 + 127 is 0x3F087F,
    // 0x3F2800 + 31 is 0x3F281F and 0x3F3C00 + 15 is 0x3F3C0F.
    EXPECT_EQ(CVornJobAssistant::voiceNumber(8, 127), 0x3F087Fu);
    EXPECT_EQ(CVornJobAssistant::voiceNumber(14, 31), 0x3F281Fu);
    EXPECT_EQ(CVornJobAssistant::voiceNumber(15, 15), 0x3F3C0Fu);
}

TEST(VornJobNumbers, AProgramBeyondItsBankOrANonBankNamesNoVoice) {
    // Program 128 of bank 8 would be program 0 of bank 9.
    struct Row {
        // The first five rows each name the first program past the end, so they fix the bank
        // sizes: 128 voices in bank 8, 1 in bank 12, 64 in bank 13, 32 in bank 14 and 16 in bank
        // 15. The others go below zero or past bank 15.
        int bank;
        int program;
    } const rows[] = {{8, 128}, {12, 1}, {13, 64}, {14, 32}, {15, 16}, {0, -1}, {-1, 0}, {16, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(CVornJobAssistant::voiceNumber(row.bank, row.program), ContSrv_tollan::ContentNumber_Void)
            << row.bank << "/" << row.program;
    // The base lookup refuses a non-bank by itself, with the same void number that voiceNumber
    // gives.
    EXPECT_EQ(CVornJobAssistant::bankBase(16), ContSrv_tollan::ContentNumber_Void);
}

TEST(VornJobNumbers, FlagsBecomeMasksFromTheFirstFlagOn) {
    // Flag i becomes bit i, so the flags at indices 0 and 2 make 1 + 4 = 5.
    bool elements13[8] = {true, false, true, false, false, false, false, false};
    EXPECT_EQ(CVornJobAssistant::elementMask(elements13), 5);
    bool elementsAll[8] = {true, true, true, true, true, true, true, true};
    EXPECT_EQ(CVornJobAssistant::elementMask(elementsAll), 0xFF);
    bool elementsNone[8] = {};
    EXPECT_EQ(CVornJobAssistant::elementMask(elementsNone), 0);
    // A null array counts as all flags off, so a caller with nothing to choose may pass nullptr.
    EXPECT_EQ(CVornJobAssistant::elementMask(nullptr), 0);

    bool parts[16] = {};
    // Indices 0, 3 and 15 give 0x0001 + 0x0008 + 0x8000 = 0x8009, which needs the full 16 bits of
    // the mask.
    parts[0] = parts[15] = parts[3] = true;
    EXPECT_EQ(CVornJobAssistant::partMask(parts), 0x8009);
    EXPECT_EQ(CVornJobAssistant::partMask(nullptr), 0);
    bool inputs[2] = {false, true};
    // Two flags are read here, and the second one alone is bit 1, hence 2.
    EXPECT_EQ(CVornJobAssistant::audioInputMask(inputs), 2);
}

// ---- against the model -----------------------------------------------------------------------------

// The object with the operations of other parts that the job commands call
// recorded (and the bank selects taken from the controller's bank table).
class JobsTestObject : public CompanionTestObject {
public:
    using CompanionTestObject::MAPI_prepareBulk;

    // Records the call and then lets the real one run, so a test sees both the order of the calls
    // and their effect.
    HRESULT MAPI_flushUndoBuffers() override {
        record("flushUndoBuffers");
        return CompanionTestObject::MAPI_flushUndoBuffers();
    }
    // The part goes into the record, because the tests check that the new baseline is taken for
    // the initialised part. The real work still runs.
    HRESULT MAPI_initialVoiceParam(int part) override {
        record("initialVoiceParam(" + std::to_string(part) + ")");
        return CompanionTestObject::MAPI_initialVoiceParam(part);
    }
    // Recorded but not forwarded: no voice is selected in the model, and the caller gets whatever
    // result the test has set. The text holds each argument, so one comparison covers part, bank
    // select, program and both flags.
    HRESULT MAPI_voiceChange(int part, unsigned msb, unsigned lsb, unsigned program, bool wait, bool force) override {
        record("voiceChange(" + std::to_string(part) + "," + std::to_string(msb) + "," + std::to_string(lsb) + "," +
               std::to_string(program) + "," + (wait ? "wait" : "nowait") + "," + (force ? "force" : "noforce") +
               ")");
        return voiceChangeResult;
    }
    // Looks the pair up in the controller's own table, so the expected voiceChange texts follow
    // that table. A bank past its end or a null output fails before anything is written. The call
    // is not recorded.
    HRESULT MAPI_getVoiceMSBLSBFromBank(unsigned bank, unsigned* msb, unsigned* lsb) const override {
        if (bank >= CMA_tollan::voiceBankSelTableSum || !msb || !lsb) return E_FAIL;
        *msb = CMA_tollan::voiceBankSelTable[bank].msb;
        *lsb = CMA_tollan::voiceBankSelTable[bank].lsb;
        return S_OK;
    }
    // Recorded in place of sending. The address is written as two-digit hex bytes, and with those
    // the text takes 29 characters and its terminator, which fits the buffer.
    HRESULT MAPI_parameterChangeSend(const VornEditorMidi_tollan::Address& address) override {
        char text[32];
        std::snprintf(text, sizeof text, "parameterChangeSend(%02X %02X %02X)", address.high, address.mid,
                      address.low);
        record(text);
        return S_OK;
    }
    // Prepares nothing. The bulk type is recorded as its integer value, and prepareResult decides
    // whether the caller goes on to sendNextBulk.
    HRESULT MAPI_prepareBulk(Bulk::BulkType type) override {
        record("prepareBulk(" + std::to_string(int(type)) + ")");
        return prepareResult;
    }
    // No transfer starts here, so no end of a bulk follows either; sendResult plays the part of
    // the transfer's start.
    HRESULT MAPI_sendNextBulk() override {
        record("sendNextBulk");
        return sendResult;
    }
    // Recorded and forwarded, so isStopSend still tells the real state after a command.
    void MAPI_setStopSendMidi(bool stop) override {
        record(std::string("setStopSendMidi(") + (stop ? "true" : "false") + ")");
        CompanionTestObject::MAPI_setStopSendMidi(stop);
    }

    // The object is shared by the suite, so these answers outlast a test. SetUp puts back
    // voiceChangeResult; a test that changes prepareResult or sendResult has to restore them
    // itself.
    HRESULT voiceChangeResult = S_OK;
    HRESULT prepareResult = S_OK;
    HRESULT sendResult = S_OK;
};

// Answers a job event ahead of the model's own job and keeps its requests.
class SpyJob : public CMA_tollan::JobReceiver {
public:
    explicit SpyJob(UINT32 event) : JobReceiver(nullptr, event) {}
    // Decodes the request, keeps it and answers Done, so the caller sees a successful store
    // although nothing is stored. Without a request it answers NoRequest and keeps nothing.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder*) override {
        if (!in) return CMA_tollan::JobResult_NoRequest;
        // Reading moves the holder's position. It is noted here and put back below, so that
        // whoever reads the same request next starts where this job did.
        UINT32 const at = in->tell();
        // A voice store carries no part, so 0 is kept in its place. Any other event is decoded as
        // a mix voice store, so the spy must be made for one of these two events.
        if (eventType() == CMA_tollan::EvtTyp_StoreOfVoice) {
            auto r = CMA_tollan::jobpayload::StoreVoiceRequest::read(*in);
            requests.push_back({0, r.msb, r.lsb, r.program});
        } else {
            auto r = CMA_tollan::jobpayload::StoreMixVoiceRequest::read(*in);
            requests.push_back({r.part, r.msb, r.lsb, r.program});
        }
        in->setCurrentOffset(at);
        return CMA_tollan::JobResult_Done;
    }
    struct Request {
        UINT32 part;
        UINT8 msb, lsb, program;
    };
    std::vector<Request> requests;
};

// Puts a spy first among the model's store jobs for a scope.
class SpyJobScope {
public:
    // The front of the list puts the spy ahead of the model's own store job. The list holds the
    // address of the member, so the scope has to stay where it is until its destructor has run.
    SpyJobScope(CMA_tollan::Assistant* model, UINT32 event) : m_model(model), m_spy(event) {
        auto& jobs = m_model->getJobReceiveHolder();
        jobs.insert(jobs.begin(), &m_spy);
    }
    // Removes the spy by its address and not by its position, so two scopes can be open at once.
    // The destructor's body runs before m_spy is destroyed, so the list is not left with a
    // dangling pointer.
    ~SpyJobScope() {
        auto& jobs = m_model->getJobReceiveHolder();
        jobs.erase(std::remove(jobs.begin(), jobs.end(), &m_spy), jobs.end());
    }
    SpyJob& spy() { return m_spy; }

private:
    CMA_tollan::Assistant* m_model;
    SpyJob m_spy;
};

// One object for the suite (its start-up is slow under the sanitizers); each
// test finds it offline, in multi mode, with the records empty. Tests use parts,
// programs and multis of their own.
class VornJobs : public ::testing::Test {
protected:
    // The server instance is taken before the object is made and kept until the suite ends. The
    // object's threads are stopped at once, so the tests drive it from their own thread.
    static void SetUpTestSuite() {
        s_server = CAppServertollan::Instance();
        s_object = new JobsTestObject();
        if (auto* own = qobject_cast<VornQObject_tollan*>(s_object->MAPI_qself())) own->stopThreads();
    }
    // Reverse order of the set-up: the object goes first, while the server it was created under is
    // still held.
    static void TearDownTestSuite() {
        s_object->Release();
        s_object = nullptr;
        if (s_server) s_server->release();
        s_server = nullptr;
    }
    // Parameter 216/3 set to 0 is offline (the online tests write 2), and 215/1 set to 0 is multi
    // mode. The records are emptied last, because clearing the stop flag is itself a recorded call
    // and would otherwise stand at the head of each test's list.
    void SetUp() override {
        object().voiceChangeResult = S_OK;
        object().write(216, 3, 0, 0);
        object().write(215, 1, 0, 0);
        object().MAPI_setStopSendMidi(false);
        object().resetRecords();
    }

    static JobsTestObject& object() { return *s_object; }
    static VornAssistant_tollan& assistant() { return *s_object->vornAssistant(); }
    static CMA_tollan::Assistant* model() { return assistant().cmaAssistant(); }
    static ContSrv_tollan::Work& work() { return *assistant().work(); }
    static CVornJobAssistant& jobs() { return *assistant().jobAssistant(); }

    // Keeps the calls that start with one of the prefixes, in the order they were made. Prefixes
    // must not overlap: a call that matches two of them is added twice. Naming a call that should
    // not happen also proves its absence.
    static Calls callsOf(const Calls& calls, std::initializer_list<const char*> prefixes) {
        Calls out;
        for (const std::string& call : calls)
            for (const char* prefix : prefixes)
                if (call.rfind(prefix, 0) == 0) out.push_back(call);
        return out;
    }
    // The result of the lookup is dropped, so this tells what the name is and not whether the
    // voice exists.
    static std::string voiceName(UINT32 number) {
        std::string name;
        work().getContentName(ContSrv_tollan::ContType_Voice, number, name);
        return name;
    }
    // Asks for the name and uses the success of that lookup as the sign that the multi has a
    // mixing voice for this part; the name itself is not used.
    static bool hasMixingVoice(UINT32 multi, UINT32 part) {
        std::string name;
        return work().getMixingVoiceName(ContSrv_tollan::ContType_Multi, multi, part, name) ==
               ContSrv_tollan::ContSrvResult_Success;
    }
    // The array is zeroed and one byte longer than the longest name, so a name that fills NameSize
    // still ends in a terminator.
    static std::string editBufferName() {
        CMA_tollan::MultiParameterModel* multi = model()->coreModel.multi();
        char name[CMA_tollan::MultiParameterModel::NameSize + 1] = {};
        multi->common.name.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All, multi, false);
        return name;
    }
    // The element index doubles as the key index of a drum voice, so the drum tests use this pair
    // of helpers too.
    static UINT8 elementValue(int part, int element, UINT32 index) {
        UINT8 value = 0;
        model()->coreModel.voice(part)->elements[element].param8.get(value, index, false);
        return value;
    }
    static void setElementValue(int part, int element, UINT32 index, UINT8 value) {
        model()->coreModel.voice(part)->elements[element].param8.set(value, index, false);
    }
    // Gives the tests real voice bytes to write elsewhere. The check is an EXPECT because gtest's
    // ASSERT macros need a function that returns void; callers check for emptiness themselves
    // where it matters.
    static QByteArray presetVoice() {
        QByteArray bytes;
        EXPECT_EQ(object().MAPI_getBankVoiceParam(bytes, VoiceBank::Bank(0), 0), S_OK);
        return bytes;
    }

    // "Random Pan Depth" of an element or drum key: 0 to 127, initially 0.
    static constexpr UINT32 kRandomPanDepth = 7;

    static inline CAppServertollan* s_server = nullptr;
    static inline JobsTestObject* s_object = nullptr;
};

TEST_F(VornJobs, TheInstrumentAssistantOwnsAJobAssistantWithBothInitialisationJobs) {
    // Has to be an ASSERT: jobs() dereferences this pointer in the next check.
    ASSERT_NE(assistant().jobAssistant(), nullptr);
    EXPECT_TRUE(jobs().hasVoiceInitJobs());
}

TEST_F(VornJobs, OnlyUserBanksTakeAStoredVoiceAndOthersNeverReachTheJob) {
    // voice and mixVoice tell whether each kind of store accepts the bank. They differ for bank 15
    // alone, which takes a mix voice but no voice. The msb and lsb are compared just for accepted
    // banks.
    struct Row {
        int bank;
        bool voice;
        bool mixVoice;
        UINT8 msb, lsb;
    } const rows[] = {{0, false, false, 63, 0},  {1, false, false, 63, 1},   {2, false, false, 63, 2},
                      {3, false, false, 63, 3},  {4, false, false, 63, 4},   {5, false, false, 63, 5},
                      {6, false, false, 63, 6},  {7, false, false, 63, 7},   {8, true, true, 63, 8},
                      {9, true, true, 63, 9},    {10, true, true, 63, 10},   {11, false, false, 0, 0},
                      {12, false, false, 127, 0}, {13, false, false, 63, 32}, {14, true, true, 63, 40},
                      {15, false, true, 63, 60}};
    for (const Row& row : rows) {
        {
            // A new spy per bank and per kind of store, so the request count starts from zero each
            // time.
            SpyJobScope store(model(), CMA_tollan::EvtTyp_StoreOfVoice);
            EXPECT_EQ(assistant().storeVoice(row.bank, 5), row.voice) << row.bank;
            // Ends the test on a wrong count, as requests[0] would otherwise be read from an empty
            // vector.
            ASSERT_EQ(store.spy().requests.size(), row.voice ? 1u : 0u) << row.bank;
            if (row.voice) {
                EXPECT_EQ(store.spy().requests[0].msb, row.msb);
                EXPECT_EQ(store.spy().requests[0].lsb, row.lsb);
                EXPECT_EQ(store.spy().requests[0].program, 5);
            }
        }
        {
            SpyJobScope store(model(), CMA_tollan::EvtTyp_StoreOfMixVoice);
            // Part 2 and program 3 differ from each other and from the voice store's 5, so swapped
            // or mixed-up fields in the request would show.
            EXPECT_EQ(assistant().storeMixVoice(2, row.bank, 3), row.mixVoice) << row.bank;
            ASSERT_EQ(store.spy().requests.size(), row.mixVoice ? 1u : 0u) << row.bank;
            if (row.mixVoice) {
                EXPECT_EQ(store.spy().requests[0].part, 2u);
                EXPECT_EQ(store.spy().requests[0].msb, row.msb);
                EXPECT_EQ(store.spy().requests[0].lsb, row.lsb);
                EXPECT_EQ(store.spy().requests[0].program, 3);
            }
        }
    }
}

// Both spies are in place, so a request that slipped through would be caught for either kind of
// store. The numbers sit just outside the ranges: program 32 of 32, 128 of 128, 16 of 16, and
// parts 16 and -1 around 0 to 15.
TEST_F(VornJobs, AStoreBeyondTheBankOrFromANonPartIsRefused) {
    SpyJobScope store(model(), CMA_tollan::EvtTyp_StoreOfVoice);
    SpyJobScope mix(model(), CMA_tollan::EvtTyp_StoreOfMixVoice);
    EXPECT_FALSE(assistant().storeVoice(14, 32));
    EXPECT_FALSE(assistant().storeVoice(8, 128));
    EXPECT_FALSE(assistant().storeVoice(8, -1));
    EXPECT_FALSE(assistant().storeMixVoice(16, 8, 0));
    EXPECT_FALSE(assistant().storeMixVoice(-1, 8, 0));
    EXPECT_FALSE(assistant().storeMixVoice(0, 15, 16));
    EXPECT_TRUE(store.spy().requests.empty());
    EXPECT_TRUE(mix.spy().requests.empty());
}

TEST_F(VornJobs, AStoredVoiceIsSelectedAndAFailedStoreSelectsNothing) {
    SpyJobScope store(model(), CMA_tollan::EvtTyp_StoreOfVoice);
    SpyJobScope mix(model(), CMA_tollan::EvtTyp_StoreOfMixVoice);

    // Voice mode's store names no part and selects the stored voice on part 0; a mix store selects
    // it on the part it came from. Bank 15 becomes msb 63 and lsb 60 in the voice change, and
    // program 4 stays as it is.
    EXPECT_EQ(object().MAPI_storeVoice(VoiceBank::Bank(9), 5), S_OK);
    EXPECT_EQ(object().MAPI_storeMixVoice(4, VoiceBank::Bank(15), 4), S_OK);
    EXPECT_EQ(callsOf(object().calls(), {"voiceChange"}),
              (Calls{"voiceChange(0,63,9,5,wait,noforce)", "voiceChange(4,63,60,4,wait,noforce)"}));

    // The answer is the store's: a voice change that fails afterwards leaves the
    // voice stored, and says nothing of the store.
    object().resetRecords();
    // The spy still answers Done for the store, so from here on the voice change is the one step
    // that fails.
    object().voiceChangeResult = E_FAIL;
    EXPECT_EQ(object().MAPI_storeVoice(VoiceBank::Bank(14), 2), S_OK);
    EXPECT_EQ(callsOf(object().calls(), {"voiceChange"}), (Calls{"voiceChange(0,63,40,2,wait,noforce)"}));
    EXPECT_EQ(object().lastStoreEnding().outcome, Transfer::Outcome::DoneInEditorOnly);

    // Refused before anything is stored, each with its reason.
    object().resetRecords();
    object().voiceChangeResult = S_OK;
    struct Refused {
        const char* name;
        int part; // -1: voice mode's store
        int bank;
        int number;
        Transfer::Reason reason;
    };
    // Parts count from 0, so part 17 is index 16. Bank 15 is refused here through the voice mode
    // store; the mix store accepted it above.
    const Refused refused[] = {
        {"a preset bank", -1, 3, 5, Transfer::Reason::NoSuchSlot},
        {"the mixing voices in voice mode", -1, 15, 5, Transfer::Reason::NoSuchSlot},
        {"a bank beyond the banks", 2, 13, 0, Transfer::Reason::NoSuchSlot},
        {"a number beyond the bank", 2, 8, 128, Transfer::Reason::NoSuchSlot},
        {"a number below the bank", -1, 8, -1, Transfer::Reason::NoSuchSlot},
        {"part 17", 16, 8, 0, Transfer::Reason::NoSuchPart},
    };
    for (const Refused& row : refused) {
        SCOPED_TRACE(row.name);
        // A negative part picks the store of voice mode, so the part check can be tried with a
        // part that is too high but not with a negative one.
        HRESULT const answer = row.part < 0 ? object().MAPI_storeVoice(VoiceBank::Bank(row.bank), row.number)
                                            : object().MAPI_storeMixVoice(row.part, VoiceBank::Bank(row.bank),
                                                                          row.number);
        EXPECT_EQ(answer, E_FAIL);
        // A mix store reports the same kind as a voice store; there is no kind of its own to look
        // for.
        EXPECT_EQ(object().lastStoreEnding().kind, Transfer::Kind::StoreVoice);
        EXPECT_EQ(object().lastStoreEnding().outcome, Transfer::Outcome::Refused);
        EXPECT_EQ(object().lastStoreEnding().reason, row.reason);
    }
    EXPECT_TRUE(callsOf(object().calls(), {"voiceChange"}).empty());
    // The spies live for the whole test, so these totals are the accepted stores from above: banks
    // 9 and 14 for the voice job, bank 15 for the mix job. The six refusals added nothing.
    EXPECT_EQ(store.spy().requests.size(), 2u);
    EXPECT_EQ(mix.spy().requests.size(), 1u);
}

TEST_F(VornJobs, AStoredVoiceReachesTheModelsStoreJob) {
    // Part 0's voice, named by the model, into program 21 of user bank 1.
    UINT32 const number = CVornJobAssistant::voiceNumber(8, 20);
    CMA_tollan::VoiceParameterModel* voice = model()->coreModel.voice(0);
    char name[32] = {};
    voice->common.name.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All, voice, false);
    // The content server puts the categories in front of a stored voice's name.
    std::string const named = std::string(":") + name;
    // Tests for the end of the text since the categories stand in front. The size is compared
    // first, because the subtraction is unsigned and would wrap for a text shorter than the name.
    auto endsWithName = [&](const std::string& text) {
        return text.size() >= named.size() && text.compare(text.size() - named.size(), named.size(), named) == 0;
    };
    // Both conditions keep the test meaningful: an empty name would leave just ":" to look for,
    // and a slot that already ended in this name would pass without a store.
    ASSERT_NE(std::string(name), "");
    ASSERT_FALSE(endsWithName(voiceName(number))) << voiceName(number);

    // No spy is in place here, so the model's own job does the store and the content server must
    // show the new name.
    EXPECT_EQ(object().MAPI_storeVoice(VoiceBank::Bank(8), 20), S_OK);
    EXPECT_TRUE(endsWithName(voiceName(number))) << voiceName(number);
    QByteArray stored;
    ASSERT_EQ(object().MAPI_getBankVoiceParam(stored, VoiceBank::Bank(8), 20), S_OK);
    EXPECT_FALSE(stored.isEmpty());
}

TEST_F(VornJobs, AVoiceWithoutAFileReadsAsNoBytes) {
    ASSERT_FALSE(hasMixingVoice(0, 9));
    // A missing voice is not an error: the read succeeds and leaves the holder at size 0.
    ContSrv_tollan::Data holder(ContSrv_tollan::OpenMode_Write, 996);
    EXPECT_TRUE(jobs().getBankVoice(holder, 15, 9));
    EXPECT_EQ(holder.getSize(), 0u);

    // Starts with content, so an empty result shows that the call cleared the caller's bytes and
    // did not just leave them alone.
    QByteArray bytes("stale bytes");
    EXPECT_EQ(object().MAPI_getBankVoiceParam(bytes, VoiceBank::Bank(15), 9), S_OK);
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(VornJobs, ABankVoiceReadsAsItsContentBytesBehindTheHeader) {
    // The same voice is read twice, once straight from the job assistant and once through the
    // object, and both must agree in size and content.
    ContSrv_tollan::Data holder(ContSrv_tollan::OpenMode_Write, 996);
    ASSERT_TRUE(jobs().getBankVoice(holder, 0, 0));
    QByteArray bytes;
    ASSERT_EQ(object().MAPI_getBankVoiceParam(bytes, VoiceBank::Bank(0), 0), S_OK);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(UINT32(bytes.size()), holder.getSize());
    // Built with an explicit length, as voice data may contain zero bytes, at which a plain string
    // conversion would stop.
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(holder.getPointer()), qsizetype(holder.getSize())));

    // A program beyond the bank, or no bank: failure, the bytes as they were.
    QByteArray kept("kept");
    EXPECT_EQ(object().MAPI_getBankVoiceParam(kept, VoiceBank::Bank(14), 32), E_FAIL);
    EXPECT_EQ(object().MAPI_getBankVoiceParam(kept, VoiceBank::Bank(16), 0), E_FAIL);
    EXPECT_EQ(kept, QByteArray("kept"));
}

TEST_F(VornJobs, AVoiceWrittenToAUserBankReadsBackNamedAndNoBytesRemoveIt) {
    UINT32 const number = CVornJobAssistant::voiceNumber(9, 11);
    QByteArray const voice = presetVoice();
    ASSERT_FALSE(voice.isEmpty());
    // The next program is read before the write, so the test can show afterwards that the write
    // stayed within its own slot.
    QByteArray neighbour;
    ASSERT_EQ(object().MAPI_getBankVoiceParam(neighbour, VoiceBank::Bank(9), 12), S_OK);

    // A copy goes into the call, so voice stays untouched as the reference for the bytes read
    // back.
    QByteArray in = voice;
    ASSERT_EQ(object().MAPI_setBankVoiceParam("Round Trip", in, VoiceBank::Bank(9), 11), S_OK);
    EXPECT_EQ(voiceName(number), "Round Trip");
    QByteArray back;
    ASSERT_EQ(object().MAPI_getBankVoiceParam(back, VoiceBank::Bank(9), 11), S_OK);
    EXPECT_EQ(back, voice);
    QByteArray other;
    ASSERT_EQ(object().MAPI_getBankVoiceParam(other, VoiceBank::Bank(9), 12), S_OK);
    EXPECT_EQ(other, neighbour);

    // Empty bytes mean removal, and the name passed along is of no use then. The checks ask just
    // that the old name and bytes are gone, not what the emptied slot reads as.
    QByteArray none;
    ASSERT_EQ(object().MAPI_setBankVoiceParam("ignored", none, VoiceBank::Bank(9), 11), S_OK);
    EXPECT_NE(voiceName(number), "Round Trip");
    ASSERT_EQ(object().MAPI_getBankVoiceParam(back, VoiceBank::Bank(9), 11), S_OK);
    EXPECT_NE(back, voice);
}

// Online, each stored bank voice waits in the sender's queue for the batch's
// send; offline, and for a voice that was not stored, nothing is queued.
TEST_F(VornJobs, AVoiceWrittenOnlineIsQueuedForTheInstrumentAndOfflineIsNot) {
    CSynchronousBulkSender* sender = object().bulkSender();
    ASSERT_NE(sender, nullptr);
    // The sender belongs to the shared object, so a request left over from elsewhere would spoil
    // the comparison with the expected queue.
    ASSERT_TRUE(sender->isQueueEmpty());
    QByteArray voice = presetVoice();
    ASSERT_FALSE(voice.isEmpty());

    ASSERT_EQ(object().MAPI_setBankVoiceParam("Offline", voice, VoiceBank::Bank(8), 3), S_OK);
    EXPECT_TRUE(sender->isQueueEmpty());

    // The value 2 makes the object count as online; the very same call queues from now on.
    object().write(216, 3, 0, 2);
    ASSERT_EQ(object().MAPI_setBankVoiceParam("Online A", voice, VoiceBank::Bank(8), 4), S_OK);
    ASSERT_EQ(object().MAPI_setBankVoiceParam("Online B", voice, VoiceBank::Bank(14), 31), S_OK);
    // Neither a missing name nor program 128 of a 128-voice bank is stored, so neither may appear
    // in the queue below.
    EXPECT_EQ(object().MAPI_setBankVoiceParam(nullptr, voice, VoiceBank::Bank(8), 5), E_FAIL);
    EXPECT_EQ(object().MAPI_setBankVoiceParam("Too Far", voice, VoiceBank::Bank(8), 128), E_FAIL);
    // The queue holds bank and program in the order of the stores, so this comparison covers order
    // and absence of the refused ones at once.
    const QList<CSynchronousBulkSender::Request> expected{{VoiceBank::Bank(8), 4}, {VoiceBank::Bank(14), 31}};
    EXPECT_EQ(sender->queued(), expected);
    // Taking the flag succeeds just when nobody holds it. The test then holds it itself and has to
    // reset it, or the start below would find it taken.
    EXPECT_TRUE(object().MAPI_trySetSyncReadyFlag()) << "queuing gives the flag back";
    object().MAPI_resetSyncReadyFlag();

    // Offline the start drops the queue.
    object().write(216, 3, 0, 0);
    object().MAPI_synchronousBulkSendStart();
    EXPECT_TRUE(sender->isQueueEmpty());
    QByteArray none;
    // Removes the three voices again, with the object offline by now, so the banks are left
    // without them for the other tests.
    for (int number : {3, 4}) EXPECT_EQ(object().MAPI_setBankVoiceParam("x", none, VoiceBank::Bank(8), number), S_OK);
    EXPECT_EQ(object().MAPI_setBankVoiceParam("x", none, VoiceBank::Bank(14), 31), S_OK);
}

TEST_F(VornJobs, AVoiceWithoutANameOrBeyondItsBankIsNotWritten) {
    UINT32 const number = CVornJobAssistant::voiceNumber(10, 20);
    // The name found before the refused call is the reference, so the test does not depend on what
    // the slot holds.
    std::string const before = voiceName(number);
    QByteArray voice = presetVoice();
    EXPECT_EQ(object().MAPI_setBankVoiceParam(nullptr, voice, VoiceBank::Bank(10), 20), E_FAIL);
    EXPECT_EQ(voiceName(number), before);
    // Program 128 of bank 10 is no voice of bank 10 (nor program 0 of bank 11).
    std::string const gm = voiceName(CVornJobAssistant::voiceNumber(11, 0));
    EXPECT_EQ(object().MAPI_setBankVoiceParam("Too Far", voice, VoiceBank::Bank(10), 128), E_FAIL);
    EXPECT_EQ(voiceName(CVornJobAssistant::voiceNumber(11, 0)), gm);
}

TEST_F(VornJobs, NoBytesForBank15RemoveTheMixingVoiceOfThatPartOfMulti0) {
    QByteArray voice = presetVoice();
    // A mixing voice of part 6 in multi 0 and in multi 1: bank 15 names the
    // current multi's.
    ASSERT_EQ(work().setCurrentMultiNumber(ContSrv_tollan::ContType_Multi, 1), ContSrv_tollan::ContSrvResult_Success);
    // The program number of bank 15 is the part index, so number 6 is the part that the name calls
    // 7. Writing goes to the multi that is current at the time, which is why the current number is
    // switched before each of the two writes.
    ASSERT_EQ(object().MAPI_setBankVoiceParam("Multi 1 Part 7", voice, VoiceBank::Bank(15), 6), S_OK);
    ASSERT_EQ(work().setCurrentMultiNumber(ContSrv_tollan::ContType_Multi, 0), ContSrv_tollan::ContSrvResult_Success);
    ASSERT_EQ(object().MAPI_setBankVoiceParam("Multi 0 Part 7", voice, VoiceBank::Bank(15), 6), S_OK);
    ASSERT_TRUE(hasMixingVoice(0, 6));
    ASSERT_TRUE(hasMixingVoice(1, 6));

    // With multi 1 current, the removal still takes multi 0's, and only part 6's.
    ASSERT_EQ(object().MAPI_setBankVoiceParam("Multi 0 Part 8", voice, VoiceBank::Bank(15), 7), S_OK);
    // Makes the current multi differ from multi 0, as otherwise the test could not tell which of
    // the two the removal goes by.
    ASSERT_EQ(work().setCurrentMultiNumber(ContSrv_tollan::ContType_Multi, 1), ContSrv_tollan::ContSrvResult_Success);
    QByteArray none;
    // Unlike the write, the removal does not follow the current multi. With multi 1 current,
    // number 6 is taken out of multi 0, while multi 1's part 6 and multi 0's part 7 remain.
    EXPECT_EQ(object().MAPI_setBankVoiceParam("ignored", none, VoiceBank::Bank(15), 6), S_OK);
    EXPECT_FALSE(hasMixingVoice(0, 6));
    EXPECT_TRUE(hasMixingVoice(1, 6));
    EXPECT_TRUE(hasMixingVoice(0, 7));

    // Cleans up through the content server with explicit multi numbers, because a removal through
    // bank 15 would not reach multi 1.
    work().removeMixingVoice(ContSrv_tollan::ContType_Multi, 1, 6);
    ASSERT_EQ(work().setCurrentMultiNumber(ContSrv_tollan::ContType_Multi, 0), ContSrv_tollan::ContSrvResult_Success);
    work().removeMixingVoice(ContSrv_tollan::ContType_Multi, 0, 7);
}

TEST_F(VornJobs, ANormalVoiceInitialisationTakesTheChosenElementsOnly) {
    constexpr int part = 2;
    // Starts from a normal voice whatever an earlier test left in the part. All four elements then
    // get a value other than the initial 0, so a reset can be told from an untouched element.
    model()->coreModel.voice(part)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal, false);
    for (int element : {0, 1, 2, 3})
        setElementValue(part, element, kRandomPanDepth, 33);
    ASSERT_EQ(elementValue(part, 1, kRandomPanDepth), 33);
    // Parameter 215/4 is the edited mark of a part. The next part is marked as well, as a control:
    // it must still be marked after the initialisation.
    object().write(215, 4, part, 1);
    object().write(215, 4, part + 1, 1);
    object().resetRecords();

    // Elements 1 and 3.
    bool elements[8] = {true, false, true, false, false, false, false, false};
    ASSERT_EQ(object().MAPI_voiceInitNormal(part, false, false, false, elements), S_OK);
    EXPECT_EQ(elementValue(part, 0, kRandomPanDepth), 0);
    EXPECT_EQ(elementValue(part, 1, kRandomPanDepth), 33);
    EXPECT_EQ(elementValue(part, 2, kRandomPanDepth), 0);
    EXPECT_EQ(elementValue(part, 3, kRandomPanDepth), 33);

    // The part is unedited with a new baseline and no undo; offline nothing is resent.
    EXPECT_EQ(object().read(215, 4, part), 0);
    EXPECT_EQ(object().read(215, 4, part + 1), 1);
    // The two bulk calls are among the prefixes so that their absence from the result proves that
    // nothing was resent offline.
    EXPECT_EQ(callsOf(object().calls(), {"flushUndoBuffers", "initialVoiceParam", "prepareBulk", "sendNextBulk"}),
              (Calls{"flushUndoBuffers", "initialVoiceParam(2)"}));
    // The control part's mark would otherwise stay set for later tests, since SetUp does not clear
    // it.
    object().write(215, 4, part + 1, 0);
}

TEST_F(VornJobs, ADrumVoiceInitialisationTakesTheChosenKeysOnly) {
    constexpr int part = 5;
    model()->coreModel.voice(part)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Drum, false);
    // Keys 13 and 72 will be chosen and 12 will not. Key 72 is the last index of the 73 flags, and
    // 12 is the direct neighbour of a chosen key, so an offset of one would show.
    for (int key : {12, 13, 72})
        setElementValue(part, key, kRandomPanDepth, 40);
    object().write(215, 4, part, 1);
    object().resetRecords();

    std::array<bool, 73> keys{};
    keys[13] = keys[72] = true;
    ASSERT_EQ(object().MAPI_voiceInitDrum(part, false, false, false, keys.data()), S_OK);
    EXPECT_EQ(elementValue(part, 12, kRandomPanDepth), 40);
    EXPECT_EQ(elementValue(part, 13, kRandomPanDepth), 0);
    EXPECT_EQ(elementValue(part, 72, kRandomPanDepth), 0);
    EXPECT_EQ(object().read(215, 4, part), 0);
    EXPECT_EQ(callsOf(object().calls(), {"flushUndoBuffers", "initialVoiceParam"}),
              (Calls{"flushUndoBuffers", "initialVoiceParam(5)"}));
    // Puts the part back to a normal voice, because the voice type lasts beyond the test.
    model()->coreModel.voice(part)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal, false);
}

TEST_F(VornJobs, AVoiceInitialisationOnlineSendsTheEditBufferAgain) {
    constexpr int part = 7;
    model()->coreModel.voice(part)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal, false);
    object().write(215, 4, part, 1);
    object().write(216, 3, 0, 2);
    // The connection ends with this local object, so the lambda is not called again once the test
    // is over.
    QObject context;
    // A direct connection runs the lambda at the moment of the signal, in the emitting thread.
    // That is what puts waitBulk at its true place among the recorded calls.
    QObject::connect(
        object().companion(), &VornQObject_tollan::waitBulk, &context,
        [](bool on) { object().record(std::string("waitBulk(") + (on ? "true" : "false") + ")"); },
        Qt::DirectConnection);
    object().resetRecords();

    bool elements[8] = {true};
    ASSERT_EQ(object().MAPI_voiceInitNormal(part, false, false, false, elements), S_OK);
    EXPECT_EQ(object().read(215, 4, part), 0);
    // The order matters. The undo flush and the new baseline come first, then sending is stopped
    // and released again, the wait goes up, two parameter changes go out, and any bulk is aborted
    // before the new one is prepared and started. Only the first part of this happens offline.
    EXPECT_EQ(callsOf(object().calls(), {"flushUndoBuffers", "initialVoiceParam", "setStopSendMidi", "waitBulk",
                                         "parameterChangeSend", "abortBulk", "prepareBulk", "sendNextBulk"}),
              (Calls{"flushUndoBuffers", "initialVoiceParam(7)", "setStopSendMidi(true)", "setStopSendMidi(false)",
                     "waitBulk(true)", "parameterChangeSend(64 01 00)", "parameterChangeSend(64 00 00)",
                     "abortBulk", "prepareBulk(12)", "sendNextBulk"}));
    // The stop is set and cleared within the command; if it stayed on, the editor would remain
    // unable to send.
    EXPECT_FALSE(object().isStopSend());
}

// No bulk end follows a send that did not start or ended at once: the wait
// is taken down here, or the window stays covered.
TEST_F(VornJobs, AnEditBufferThatCannotBeSentAgainTakesTheWaitDown) {
    // prepare and send are the answers the object gives in this case, and after lists the calls
    // expected from prepareBulk onwards.
    struct Case {
        const char* name;
        HRESULT prepare;
        HRESULT send;
        Calls after;
    };
    // A failed prepare must skip the send. A failed prepare or start aborts the bulk and takes the
    // wait down. The result 1 is a success code other than S_OK, meaning there is nothing left to
    // abort, so just the wait goes. With S_OK the wait stays up for the running transfer.
    const Case cases[] = {
        {"nothing to prepare", E_FAIL, S_OK, {"prepareBulk(12)", "abortBulk", "waitBulk(false)"}},
        {"the transfer does not start", S_OK, E_FAIL,
         {"prepareBulk(12)", "sendNextBulk", "abortBulk", "waitBulk(false)"}},
        {"the transfer ended at once", S_OK, 1, {"prepareBulk(12)", "sendNextBulk", "waitBulk(false)"}},
        {"the transfer runs", S_OK, S_OK, {"prepareBulk(12)", "sendNextBulk"}},
    };
    constexpr int part = 7;
    QObject context;
    QObject::connect(
        object().companion(), &VornQObject_tollan::waitBulk, &context,
        [](bool on) { object().record(std::string("waitBulk(") + (on ? "true" : "false") + ")"); },
        Qt::DirectConnection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model()->coreModel.voice(part)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal, false);
        object().write(216, 3, 0, 2);
        object().prepareResult = c.prepare;
        object().sendResult = c.send;
        object().resetRecords();
        bool elements[8] = {true};
        // The command answers S_OK in all four cases: the voice has been initialised in the
        // editor, whatever became of the resend.
        ASSERT_EQ(object().MAPI_voiceInitNormal(part, false, false, false, elements), S_OK);
        const Calls calls = callsOf(object().calls(), {"prepareBulk", "sendNextBulk", "abortBulk", "waitBulk"});
        // An abortBulk and a waitBulk(true) already come before the prepare in the normal course,
        // so the comparison starts at prepareBulk to see just the reaction to the two results.
        const auto prepare = std::find(calls.begin(), calls.end(), "prepareBulk(12)");
        ASSERT_NE(prepare, calls.end());
        EXPECT_EQ(Calls(prepare, calls.end()), c.after);
    }
    // SetUp does not reset these two, so later online tests depend on this.
    object().prepareResult = S_OK;
    object().sendResult = S_OK;
}

TEST_F(VornJobs, AFailedOrRefusedVoiceInitialisationChangesNoEditorState) {
    // Marks part 0 as edited, so that a refused command that still cleared the mark would be
    // noticed.
    object().write(215, 4, 0, 1);
    object().resetRecords();
    bool elements[8] = {true};
    // Parts run from 0 to 15, and the first number on either side is refused before the undo
    // buffers or the baseline are touched.
    EXPECT_EQ(object().MAPI_voiceInitNormal(16, true, false, false, elements), E_FAIL);
    EXPECT_EQ(object().MAPI_voiceInitNormal(-1, true, false, false, elements), E_FAIL);
    std::array<bool, 73> keys{};
    EXPECT_EQ(object().MAPI_voiceInitDrum(16, true, false, false, keys.data()), E_FAIL);
    EXPECT_EQ(object().read(215, 4, 0), 1);
    EXPECT_TRUE(callsOf(object().calls(), {"flushUndoBuffers", "initialVoiceParam"}).empty());
    object().write(215, 4, 0, 0);
}

TEST_F(VornJobs, AMixInitialisationTakesTheChosenPartsAndRoutesThemToTheNetwork) {
    SINT32 result = 0;
    // Asks the model for the default and picks a value that is sure to differ from it: 61 if the
    // default is 60, else 60. A reset of the chosen part is then always visible.
    int const shiftDefault = object().MAPI_getIndParamDefault(47, 18, 3, false, &result);
    int const shifted = shiftDefault == 60 ? 61 : 60;
    // Part index 3 will be chosen and 4 will not; both get the same changed values and the same
    // edited mark, so the difference afterwards comes from the choice alone.
    for (short part : {3, 4}) {
        object().write(47, 18, part, shifted);
        object().write(47, 24, part, 7);
        object().write(215, 4, part, 1);
    }
    // Both audio inputs start at 5, and just the second one is chosen below, so the first shows
    // that the mask is respected.
    object().write(48, 7, 0, 5);
    object().write(48, 7, 1, 5);
    object().resetRecords();

    bool parts[16] = {};
    parts[3] = true;
    bool inputs[2] = {false, true};
    ASSERT_EQ(object().MAPI_mixInit(false, false, false, parts, inputs, true, false, 0), S_OK);

    EXPECT_EQ(object().read(47, 18, 3), shiftDefault);
    EXPECT_EQ(object().read(47, 18, 4), shifted);
    // Part 4 (index 3) goes to the network output 4, audio input 2 to 1.
    EXPECT_EQ(object().read(47, 24, 3), 4);
    EXPECT_EQ(object().read(47, 24, 4), 7);
    EXPECT_EQ(object().read(48, 7, 1), 1);
    EXPECT_EQ(object().read(48, 7, 0), 5);
    EXPECT_EQ(object().read(215, 4, 3), 0);
    EXPECT_EQ(object().read(215, 4, 4), 1);
    // prepareBulk is in the filter to show that an offline mix initialisation sends nothing.
    EXPECT_EQ(callsOf(object().calls(), {"initialMultiParam", "flushUndoBuffers", "prepareBulk"}),
              (Calls{"initialMultiParam", "flushUndoBuffers"}));
    object().write(215, 4, 4, 0);
}

TEST_F(VornJobs, AMixInitialisationWithoutOutputSelectLeavesTheRouting) {
    // The value 7 differs both from the initial 0 and from any network output the part could be
    // given here, so the result tells which step wrote last.
    object().write(47, 24, 9, 7);
    object().write(215, 4, 9, 1);
    object().resetRecords();
    bool parts[16] = {};
    parts[9] = true;
    // No audio input flags are passed; null counts as none chosen.
    ASSERT_EQ(object().MAPI_mixInit(false, false, false, parts, nullptr, false, false, 0), S_OK);
    // The job set the part's initial routing; nothing routed it to the network.
    EXPECT_EQ(object().read(47, 24, 9), 0);
    EXPECT_EQ(object().read(215, 4, 9), 0);
}

TEST_F(VornJobs, AMixInitialisationFromAnInitialMultiReflectsIt) {
    // The list maps a number to the name of an initial multi. The number used must be in it, or
    // the name comparison below would compare with an empty default.
    QMap<unsigned, QString> initial;
    ASSERT_EQ(object().MAPI_getInitializeList(initial), S_OK);
    ASSERT_TRUE(initial.contains(2));
    // Here the multi comes whole from the list, so neither part nor input flags are needed.
    ASSERT_EQ(object().MAPI_mixInit(true, false, false, nullptr, nullptr, false, true, 2), S_OK);
    EXPECT_EQ(QString::fromStdString(editBufferName()), initial.value(2));
    EXPECT_EQ(object().read(215, 4, 15), 0);

    object().resetRecords();
    // With a number that names no initial multi, the command fails before the baseline is taken or
    // the undo buffers are flushed.
    EXPECT_EQ(object().MAPI_mixInit(true, false, false, nullptr, nullptr, false, true, -1), E_FAIL);
    EXPECT_TRUE(callsOf(object().calls(), {"initialMultiParam", "flushUndoBuffers"}).empty());
    // Loads multi 0 again, so the next test does not start with the initial multi in the edit
    // buffer.
    ASSERT_TRUE(assistant().reflectMulti(0));
}

TEST_F(VornJobs, ReflectingAMultiLoadsTheStoredMultiIntoTheEditBuffer) {
    // A stored multi of its own: a preset multi's edit buffer kept as multi 4.
    ASSERT_TRUE(assistant().reflectPresetMulti(5, true));
    std::string const stored = editBufferName();
    ASSERT_FALSE(stored.empty());
    CMA_tollan::ClientInterface client(assistant().modelCore()->manager(), nullptr);
    // Both 0 and 1 are accepted as success of the store.
    ASSERT_LE(client.storeMix(4, true, true), 1u);

    ASSERT_TRUE(assistant().reflectMulti(0));
    // The edit buffer must hold something else first, or finding the stored name after the
    // reflection would prove nothing.
    ASSERT_NE(editBufferName(), stored);
    auto* additional = model()->coreModel.additional();
    // Sets this value in all 16 parts to 1, so the zeros expected after the reflection must have
    // been written by it.
    for (UINT32 p = 0; p < 16; ++p)
        additional->multi.parts[p].param8.set(UINT8{1}, 0, false);

    ASSERT_TRUE(assistant().reflectMulti(4));
    EXPECT_EQ(editBufferName(), stored);
    UINT8 value = 0;
    // The same kind of value at the multi's level takes the number of the reflected multi, here 4.
    additional->multi.param8.get(value, 0, false);
    EXPECT_EQ(value, 4);
    for (UINT32 p = 0; p < 16; ++p) {
        additional->multi.parts[p].param8.get(value, 0, false);
        EXPECT_EQ(value, 0) << p;
    }

    // Numbers on both sides of the range, -1 and 256, are refused. Multi 0 is loaded afterwards
    // for the tests that follow.
    EXPECT_FALSE(assistant().reflectMulti(-1));
    EXPECT_FALSE(assistant().reflectMulti(256));
    ASSERT_TRUE(assistant().reflectMulti(0));
}

TEST_F(VornJobs, ReplacingAMultiStoresTheReflectedOneUnderTheNumber) {
    ASSERT_TRUE(assistant().reflectPresetMulti(7, true));
    std::string const source = editBufferName();
    CMA_tollan::ClientInterface client(assistant().modelCore()->manager(), nullptr);
    // Keeps the preset as multi 6. Multi 0 is then loaded over it, so the replacement below has to
    // fetch multi 6 from the store and cannot just save what the edit buffer happens to hold.
    ASSERT_LE(client.storeMix(6, true, true), 1u);
    ASSERT_TRUE(assistant().reflectMulti(0));

    // The first number is the source and the second the target. The source is reflected and then
    // stored as multi 8, so the edit buffer ends up holding it as well.
    ASSERT_TRUE(assistant().replaceMulti(6, 8));
    EXPECT_EQ(editBufferName(), source);
    std::string name;
    EXPECT_EQ(work().getContentName(ContSrv_tollan::ContType_Multi, 8, name), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(name, source);

    // No multi to reflect: nothing is stored.
    EXPECT_FALSE(assistant().replaceMulti(300, 9));
    // This relies on number 9 having no multi beforehand, so no other test may store one there.
    EXPECT_NE(work().getContentName(ContSrv_tollan::ContType_Multi, 9, name), ContSrv_tollan::ContSrvResult_Success);
    ASSERT_TRUE(assistant().reflectMulti(0));
}

} // namespace
