#include "appservices/converter/ContentConverter.h"

#include "contents/files/Data.h"
#include "services/model/ModelDefs.h"
#include "services/model/ModelNode.h"

namespace ContSrv_tollan {

namespace {

// One part, one audio-input part, insertion blocks A and B.
constexpr CMA_tollan::MultiModelSpec converterMultiSpec{1, 1, 2};
// Part 0, two insertion blocks, one element node that stands for every element.
constexpr UINT32 converterVoicePart = 0;
constexpr CMA_tollan::VoiceModelSpec converterVoiceSpec{1, 2, 1};

} // namespace

ContentConverter::ContentConverter(EvtSrv_tollan::EventPortManager* manager,
                                   CMA_tollan::SystemModelSpec const& systemSpec)
    : multiModel_(manager, converterMultiSpec),
      voiceModel_(manager, converterVoicePart, converterVoiceSpec),
      arpeggioModel_(manager),
      systemModel_(manager, systemSpec) {
    // Private models: no name under which anyone could connect to them.
    bool started = multiModel_.startAsLocalServer("", false) == ModelSrv_tollan::ModelResult_Done;
    started = voiceModel_.startAsLocalServer("", false) == ModelSrv_tollan::ModelResult_Done && started;
    started = arpeggioModel_.startAsLocalServer("", false) == ModelSrv_tollan::ModelResult_Done && started;
    started = systemModel_.startAsLocalServer("", false) == ModelSrv_tollan::ModelResult_Done && started;
    ready_ = started;

    multiModel_.initialize(true);
    voiceModel_.initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal, true);
    arpeggioModel_.initialize(false, true, false);
    systemModel_.initialize(true);
}

ContentConverter::~ContentConverter() {
    // Stopped in the order the members go.
    systemModel_.stop();
    arpeggioModel_.stop();
    voiceModel_.stop();
    multiModel_.stop();
}

UINT8* ContentConverter::sourceBytes(Data const& source, UINT32 layoutSize) {
    if (source.getSize() < layoutSize) return nullptr;
    return source.getPointer();
}

void ContentConverter::serializeDataFromNodeWithSize(ModelSrv_tollan::ModelNode& node, Data& out) {
    UINT32 size = 0;
    void* image = node.createMemoryImage(size, nullptr, ModelSrv_tollan::ModelPartIndex_All);
    // No image, no record: a size without its bytes would shift every later record.
    if (image && out.write(size) == 1) out.write(static_cast<UINT8 const*>(image), size);
    ModelSrv_tollan::ModelPart::destroyMemoryImage(image);
}

_ContSrvResult ContentConverter::writeRecordCount(Data& out, UINT32 count) {
    return out.write(count) == 1 ? ContSrvResult_Success : ContSrvResult_WriteRefused;
}

} // namespace ContSrv_tollan
