#pragma once
// The multi jobs over the live core model and a real content server in a temporary
// folder: requests, a stored multi, and marks that make a multi recognisable.
#include "VoiceMultiTestSupport.h"

#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/effects/EffectParameterSpecTableInterface.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/MultiJobs.h"
#include "instrument/message/ModelUpdaterCma.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/statemachine/StateTypes.h"

#include <initializer_list>
#include <string>

namespace cma_multi_job_test {

using cma_jobs_test::Bytes;

// Requests as the voice and multi tests share them.
using MjField = cma_vmd_test::Field;
using cma_vmd_test::u16;
using cma_vmd_test::u32;
using cma_vmd_test::u8;
inline std::unique_ptr<EvtSrv_tollan::MemoryHolder> mjRequest(std::initializer_list<MjField> fields) {
    return cma_vmd_test::request(fields);
}

inline std::string mjName(CMA_tollan::MultiParameterModel& multi) {
    char text[CMA_tollan::MultiParameterModel::NameSize + 1] = {};
    multi.common.name.getFromServer(text, ModelSrv_tollan::ModelPartIndex_All, multi.common.name.getRoot(), false);
    return std::string(text);
}

// Values of a multi that differ from its initial ones, depending on the seed. The
// voice selections and the switches are left alone: they follow rules of their own.
inline void mjMark(CMA_tollan::MultiParameterModel& m, CMA_tollan::ArpeggioParameterModel& arp, UINT32 seed,
                   char const* name) {
    cma_vmd_test::vmdSetName(m.common.name, name);
    m.common.param8.set(static_cast<UINT8>(10 + seed), 26, false);
    m.common.param8.set(static_cast<UINT8>(20 + seed), 27, false);
    m.reverb.param16.set(static_cast<UINT16>(20 + seed), 5, false);
    m.masterEq.param8.set(static_cast<UINT8>(50 + seed), 2, false);
    for (UINT32 p = 0; p < m.parts.getElementCount(); ++p) {
        m.parts[p].param8.set(static_cast<UINT8>(30 + seed + p), 3, false);
        m.parts[p].eq.param8.set(static_cast<UINT8>(40 + seed + p), 1, false);
        arp.parts[p].param8.set(static_cast<UINT8>(1 + (seed + p) % 100), 2, false);
    }
    m.audioInputParts[1].param8.set(static_cast<UINT8>(60 + seed), 1, false);
    arp.common.param8.set(static_cast<UINT8>(1 + seed % 50), 2, false);
}

class MultiJobFixture : public cma_vmd_test::VoiceMultiContentFixture {
protected:
    void SetUp() override {
        VoiceMultiContentFixture::SetUp();
        additional().initialize(false);
        generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    }

    // Stores a multi with the marks of the seed as user multi `number`.
    void storeMulti(UINT32 number, UINT32 seed, char const* name) {
        add(ContSrv_tollan::ContType_Multi, number, "Template");
        Temporary t = temporary();
        mjMark(*t->multi(), *t->arpeggio(), seed, name);
        ASSERT_EQ(tools->storeMultiFromTemporaryModel(t.get(), ContSrv_tollan::ContType_Multi, number, 16), 1u);
    }

    UINT8 multiMode() { return cma_vmd_test::vmdRead<UINT8>(additional().multi.param8, 5); }
    UINT8 voiceMode(UINT32 part) { return cma_vmd_test::vmdRead<UINT8>(additional().voice.parts[part].param8, 0); }
    void markAllEdited() {
        tools->setEditFlagToMulti();
        for (UINT32 p = 0; p < 16; ++p) tools->setEditFlagToVoice(p);
    }
    void setCurrentNumber(UINT8 number) { additional().multi.param8.set(number, 1, false); }

    // Every block of the live multi and arpeggio, in content-data order.
    std::vector<Bytes> liveImages() {
        std::vector<Bytes> out;
        CMA_tollan::MultiParameterModel& m = multi();
        for (ModelSrv_tollan::ModelPart* p : std::initializer_list<ModelSrv_tollan::ModelPart*>{
                 &m.common, &m.reverb, &m.chorus, &m.insertion, &m.masterEq, &m.masterEffect})
            out.push_back(cma_vmd_test::vmdImage(*p));
        for (UINT32 p = 0; p < 16; ++p) out.push_back(cma_vmd_test::vmdImage(m.parts[p]));
        for (UINT32 a = 0; a < 2; ++a) out.push_back(cma_vmd_test::vmdImage(m.audioInputParts[a]));
        out.push_back(cma_vmd_test::vmdImage(arpeggio().common));
        for (UINT32 p = 0; p < 16; ++p) out.push_back(cma_vmd_test::vmdImage(arpeggio().parts[p]));
        return out;
    }
};

} // namespace cma_multi_job_test
