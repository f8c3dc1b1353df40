// The assistant with its real parts: a content server over a temporary folder, the
// client interface talking to it over the event transport, client proxies of its
// live models, and the bridge that records what leaves for the instrument.
#include "AssistantTestSupport.h"

#include "instrument/controller/ClientInterface.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/VoiceJobs.h"
#include "services/statemachine/StateTypes.h"

namespace {

using namespace cma_assistant_test;
using namespace CMA_tollan;
using StmcSrv_tollan::StateTyp_GeneralMain;
using StmcSrv_tollan::StateTyp_GeneralMulti;
using StmcSrv_tollan::StateTyp_GeneralVoice;

class AssistantIntegration : public AssistantFixture {
protected:
    void SetUp() override {
        AssistantFixture::SetUp();
        client = std::make_unique<ClientInterface>(manager.get(), "AssistantIntegrationClient");
    }
    void TearDown() override {
        client.reset();
        AssistantFixture::TearDown();
    }

    std::string liveVoiceName() {
        char name[VoiceParameterModel::NameSize] = {};
        voice(0).common.name.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All,
                                           voice(0).common.name.getRoot(), false);
        return name;
    }
    Bytes storedVoice(UINT32 number) {
        auto* tools = assistant->getJobTools();
        auto file = tools->openContentDataFile(cs::ContType_Voice, number, cs::OpenMode_Read);
        auto data = tools->catchContentData(file.get());
        Bytes out = data ? cma_vmd_test::vmdBytes(*data) : Bytes{};
        if (data) tools->releaseContentData(file.get(), std::move(data));
        tools->closeContentDataFile(std::move(file));
        return out;
    }
    Bytes escapedLiveVoice() {
        auto buffer = cma_vmd_test::vmdBuffer();
        VoiceRecallBase escape(assistant->getJobTools(), EvtTyp_ReflectOfVoice);
        escape.escapeVoiceData(buffer.get(), 0);
        return cma_vmd_test::vmdBytes(*buffer);
    }

    std::unique_ptr<ClientInterface> client;
};

TEST_F(AssistantIntegration, AVoiceStoredAndRecalledThroughTheClientInterfaceRoundTripsTheContentFile) {
    assistant->changeState(StateTyp_GeneralVoice, StateTyp_GeneralMain);
    constexpr UINT8 bank = 8; // the first user bank, 63/8
    constexpr UINT8 program = 5;
    constexpr UINT32 number = (63u << 16) | (8u << 8) | program;
    cma_vmd_test::vmdSetName(voice(0).common.name, "Round Trip");
    voice(0).common.param8.set(static_cast<UINT8>(read(voice(0).common.param8, 5) ^ 1), 5, false);
    Bytes const live = escapedLiveVoice();

    EXPECT_EQ(client->storeVoice(bank, program), 1u);
    EXPECT_EQ(storedVoice(number), live);
    EXPECT_EQ(read(dialogResult(), 0), Assistant::DialogResult_Done);

    // Something else in the edit buffer, then the stored voice recalled into it.
    cma_vmd_test::vmdSetName(voice(0).common.name, "Scribbled");
    voice(0).common.param8.set(static_cast<UINT8>(read(voice(0).common.param8, 5) ^ 1), 5, false);
    ASSERT_NE(escapedLiveVoice(), live);
    EvtSrv_tollan::MemoryHolder request(JobEventHolderSize);
    jobpayload::writeU32(request, EvtTyp_ReflectOfVoice);
    jobpayload::ReflectVoiceRequest{number, 0, 1}.write(request);
    EXPECT_EQ(client->reflect(&request), 1u);
    EXPECT_EQ(liveVoiceName(), "Round Trip");
    EXPECT_EQ(escapedLiveVoice(), live);
}

TEST_F(AssistantIntegration, AReceivedChangeReachesTheModelWithoutAnEchoAndAnEditGoesOut) {
    assistant->changeState(StateTyp_GeneralMulti, StateTyp_GeneralMain);
    clearSent();
    Bytes const address = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x05, 0x0E};

    EXPECT_EQ(receive({0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0x21, 0xF7}), 1u);
    EXPECT_EQ(read(multi().parts[5].param8, 11), 0x21);
    EXPECT_TRUE(sentStartingWith(address).empty());

    // The editor's own change, made through a client proxy of the live multi.
    MultiParameterModel* proxy = client->getMltModel();
    ASSERT_NE(proxy, nullptr);
    proxy->parts[5].param8.set(UINT8{0x22}, 11, false);
    EXPECT_EQ(read(multi().parts[5].param8, 11), 0x22);
    EXPECT_EQ(sentStartingWith(address), (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0x22,
                                                              0xF7}}));
}

TEST_F(AssistantIntegration, TheClientInterfaceReadsModelInformationAndVoiceNumbersFromTheAssistant) {
    std::vector<VoiceParameterModel*> voices;
    EXPECT_EQ(client->createClientVoiceParameterModel(voices, 20), 16u);
    EXPECT_EQ(voices.size(), 16u);
    client->destroyClientVoiceParameterModel(voices);

    // Multi 0 has no stored content: no number, and the reply says why.
    UINT32 voiceNumber = 0;
    UINT32 const r = client->getVoiceContentsNumber(0, 0, voiceNumber);
    EXPECT_EQ(r, 24u);
    EXPECT_EQ(voiceNumber, 0xFFFFFFFFu);
    // A multi that is not stored is initialised: the job answers done.
    assistant->changeState(StateTyp_GeneralMulti, StateTyp_GeneralMain);
    multi().parts[5].param8.set(UINT8{0x44}, 11, false);
    EXPECT_EQ(client->reflectMulti(5, true), 1u);
    EXPECT_NE(read(multi().parts[5].param8, 11), 0x44);
}

} // namespace
