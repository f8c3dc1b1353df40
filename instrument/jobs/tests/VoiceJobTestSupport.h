#pragma once
// The voice jobs over the live core model and a real content server in a
// temporary folder: requests as the dispatch hands them over, and a live voice
// with values of its own, brought in through a temporary model.
#include "VoiceMultiTestSupport.h"

#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/effects/EffectParameterSpecTableInterface.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/VoiceJobs.h"
#include "services/statemachine/StateTypes.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace cma_voice_job_test {

using namespace cma_vmd_test;
using CMA_tollan::ModelParams;

constexpr UINT32 NumberOfElement = 22;

template <class T> void markBlock(ModelParams<T>& block, UINT32 seed, std::vector<UINT32> skip = {}) {
    auto* spec = block.getSpecification();
    for (UINT32 i = 0; i < block.getElementSum(); ++i) {
        if (std::find(skip.begin(), skip.end(), i) != skip.end()) continue;
        UINT32 const low = spec->minimum(i);
        UINT32 const span = UINT32(spec->maximum(i)) - low + 1;
        block.set(static_cast<T>(low + (seed + i) % span), i, false);
    }
}

inline void markEffect(ModelParams<UINT16>& block, UINT32 seed) {
    block.set(static_cast<UINT16>(1 + seed % 4), CMA_tollan::EffectSpecTableBase::Index_Type, false);
    block.set(static_cast<UINT16>(20 + seed), 5, false);
}

// Values of their own in the voice of a part and in the blocks that travel with it.
inline void markVoice(CMA_tollan::TemporaryCoreModel& t, UINT32 part, UINT32 seed, UINT32 elements) {
    CMA_tollan::VoiceParameterModel& v = *t.voice(part);
    vmdSetName(v.common.name, "Marked Voice");
    markBlock(v.common.param8, seed, {0, 1, 2, 3, NumberOfElement});
    markEffect(v.insertion.param16, seed);
    markEffect(v.insertion.blocks[0].param16, seed + 1);
    markEffect(v.insertion.blocks[1].param16, seed + 2);
    for (UINT32 e = 0; e < elements; ++e) {
        markBlock<UINT8>(v.elements[e].param8, seed + e);
        vmdWrite<UINT16>(v.elements[e].param16, 0, static_cast<UINT16>(100 + seed + e));
    }
    markBlock(v.audition.param8, seed);
    CMA_tollan::MultiParameterModel& m = *t.multi();
    markEffect(m.reverb.param16, seed);
    markEffect(m.chorus.param16, seed + 3);
    markBlock(m.parts[part].eq.param8, seed);
    markBlock(t.arpeggio()->common.param8, seed, {0});
    markBlock<UINT8>(t.arpeggio()->parts[part].param8, seed, {0});
}

// Every memory image a stored voice of a part decides in the voice state.
struct VoiceImages {
    std::vector<Bytes> images;
    bool operator==(VoiceImages const&) const = default;
};

class VoiceJobFixture : public VoiceMultiContentFixture {
protected:
    void SetUp() override {
        VoiceMultiContentFixture::SetUp();
        core->system()->initialize(false);
        core->additional()->initialize(false);
    }

    void state(UINT32 s) { generalState.changeState(s); }
    void voiceState() { state(StmcSrv_tollan::StateTyp_GeneralVoice); }
    void multiState() { state(StmcSrv_tollan::StateTyp_GeneralMulti); }

    // The live voice of the part takes values of its own (in the voice state also the
    // effects, EQ and arpeggio); its edit flag is then set.
    void markLive(UINT32 part, UINT32 seed, bool drum = false) {
        Temporary t = temporary(drum && part == 0);
        markVoice(*t, part, seed, drum ? 73 : 8);
        ASSERT_EQ(tools->reflectVoiceFromTemporaryModel(t.get(), part), 1u);
    }

    VoiceImages images(UINT32 part) {
        CMA_tollan::VoiceParameterModel& v = voice(part);
        VoiceImages out;
        out.images = {vmdImage(v.common),          vmdImage(v.insertion),
                      vmdImage(v.audition),        vmdImage(multi().reverb),
                      vmdImage(multi().chorus),    vmdImage(multi().parts[part].eq),
                      vmdImage(arpeggio().common), vmdImage(arpeggio().parts[part])};
        for (UINT32 e = 0; e < v.elements.getElementCount(); ++e)
            out.images.push_back(vmdImage(v.elements[e]));
        return out;
    }

    UINT8 mode(UINT32 part) { return vmdRead<UINT8>(additional().voice.parts[part].param8, 0); }
    void setMode(UINT32 part, UINT8 m) { additional().voice.parts[part].param8.set(m, 0, false); }
    UINT8 progress() { return vmdRead<UINT8>(additional().dialogResult.param8, 1); }

    void select(UINT32 part, UINT8 msb, UINT8 lsb, UINT8 program) {
        ModelParams<UINT8>& v = multi().parts[part].voice;
        v.set(msb, 0, false);
        v.set(lsb, 1, false);
        v.set(program, 2, false);
    }

    // Runs a job of the class for the event with the request.
    template <class J> UINT32 run(UINT32 event, std::initializer_list<Field> fields) {
        J job(tools.get(), event);
        auto in = request(fields);
        return job.execEvent(in.get(), nullptr);
    }
};

} // namespace cma_voice_job_test
