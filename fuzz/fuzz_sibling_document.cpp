// The sibling editor's documents (kind 1) as arbitrary bytes through the storage
// assistant of one editor: the container read, the whole-document check with the
// sibling's short voice images, the load of the multi, arpeggio, voice and
// micro-tuning types and the editor-state bytes.
//
// Input: the document's bytes; an odd length reads it in voice mode.
// Invariants: a document the check refuses fails and changes no model image and
// no saved copy; whatever happens, the models the sibling does not carry (system,
// master, audio inputs, switches) and the favourites stay as they were, and every
// saved copy is empty or its model's image size.
#include "FuzzEditor.h"

#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelDefs.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using tollan_fuzz::check;

constexpr std::size_t kSiblingFuzzMaxInput = 1 << 20;

VornIMemAPI_tollan*& siblingFuzzObject() {
    static VornIMemAPI_tollan* object = nullptr;
    return object;
}

std::vector<UINT8> siblingFuzzImage(ModelSrv_tollan::ModelPart* part) {
    std::vector<UINT8> image(part->getMemorySize(ModelSrv_tollan::ModelPartIndex_All));
    part->serialize(image.data(), ModelSrv_tollan::ModelPartIndex_All);
    return image;
}

// The images of the models a sibling document may set, and of those it neither
// carries nor reaches (the additional multi follows the multi it loads).
std::vector<std::vector<UINT8>> siblingFuzzImages(CMA_tollan::Assistant& a, bool carried) {
    CMA_tollan::CoreModelServer& core = a.coreModel;
    std::vector<std::vector<UINT8>> images;
    if (carried) {
        images.push_back(siblingFuzzImage(core.multi()));
        images.push_back(siblingFuzzImage(core.arpeggio()));
        for (UINT32 p = 0; p < 16; ++p) images.push_back(siblingFuzzImage(core.voice(p)));
        for (UINT32 n = 0; n < 8; ++n) images.push_back(siblingFuzzImage(&core.system()->microTunings[n]));
    } else {
        images.push_back(siblingFuzzImage(&core.system()->system));
        images.push_back(siblingFuzzImage(&core.system()->master));
        for (UINT32 n = 0; n < 2; ++n) images.push_back(siblingFuzzImage(&core.system()->audioInputParts[n]));
        images.push_back(siblingFuzzImage(&core.additional()->asgnSw));
        images.push_back(siblingFuzzImage(&core.additional()->efSwitch));
    }
    return images;
}

std::vector<QByteArray> siblingFuzzSaved(VornIMemAPI_tollan& object) {
    std::vector<QByteArray> saved(18);
    object.MAPI_getSavedMultiParam(saved[0]);
    object.MAPI_getSavedArpeggioParam(saved[1]);
    for (int p = 0; p < 16; ++p) object.MAPI_getSavedVoiceParam(saved[std::size_t(p) + 2], p);
    return saved;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    siblingFuzzObject() = tollan_fuzz::startEditor().object;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kSiblingFuzzMaxInput) return 0;
    VornIMemAPI_tollan& object = *siblingFuzzObject();
    VornAssistant_tollan* vorn = object.vornAssistant();
    CMA_tollan::Assistant* assistant = vorn ? vorn->cmaAssistant() : nullptr;
    if (!assistant) return 0;
    object.setVoiceModeFlag(size & 1);
    object.clearAllModeParamBuffer();

    QByteArray const document(reinterpret_cast<const char*>(data), qsizetype(size));
    auto const carriedBefore = siblingFuzzImages(*assistant, true);
    auto const othersBefore = siblingFuzzImages(*assistant, false);
    auto const savedBefore = siblingFuzzSaved(object);
    std::vector<UINT8> favoritesBefore;
    object.getFavoriteData(favoritesBefore);

    bool const accepted = vorn->checkDocument(document, true) == 1;
    std::vector<UINT8> state;
    int const loaded = vorn->loadSiblingDocument(document, state, 1);
    if (!accepted) {
        check(loaded == 0, "a refused document loaded");
        check(siblingFuzzImages(*assistant, true) == carriedBefore, "a refused document changed a model");
        check(siblingFuzzSaved(object) == savedBefore, "a refused document changed a saved copy");
        check(state.empty(), "a refused document gave editor-state bytes");
    }
    check(siblingFuzzImages(*assistant, false) == othersBefore, "a sibling document changed a model it does not carry");
    std::vector<UINT8> favorites;
    object.getFavoriteData(favorites);
    check(favorites == favoritesBefore, "a sibling document changed the favourites");
    auto const saved = siblingFuzzSaved(object);
    check(saved[0].isEmpty() || UINT32(saved[0].size()) == vorn->multiBlockSize(), "a saved multi of another size");
    check(saved[1].isEmpty() || UINT32(saved[1].size()) == vorn->arpeggioBlockSize(),
          "a saved arpeggio of another size");
    for (std::size_t p = 2; p < saved.size(); ++p)
        check(saved[p].isEmpty() || UINT32(saved[p].size()) == vorn->voiceBlockSize(), "a saved voice of another size");
    // Only kind 1 is the sibling's.
    std::vector<UINT8> other;
    check(vorn->loadSiblingDocument(document, other, 0) == 0, "a sibling load of kind 0 succeeded");
    QCoreApplication::processEvents();
    return 0;
}
