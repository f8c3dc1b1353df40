// The editor's document (kind 0) as arbitrary bytes through the editor's project
// file over one editor's models: the layout of its bytes, the container read,
// the whole-document check (as ours or, with bit 1 of the length, as the
// sibling's) and the check of its entries, then every model type, the editor
// data and the favourites.
//
// Input: the document's bytes; an odd length reads it in voice mode.
// Invariants: only no bytes are empty, and bytes that do not start as the
// container's magic are no document; a document whose layout is sound has
// chunks that end at its last byte; a document that passes the whole check
// passes the entry check; one that passes the entry check loads every type with
// result 1 and its byte entries have their declared sizes; a loader that
// refuses leaves the images of its type as they were; every saved copy the load
// sets has its model's image size.
#include "FuzzEditor.h"

#include "console/EditorProjectFile.h"
#include "console/EditorSendMessage.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "contents/files/Data.h"
#include "framework/appserver/AppServer.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelDefs.h"

#include <QApplication>
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using tollan_fuzz::check;

// Above a whole document the editor writes (about 1.2 MB).
constexpr std::size_t kEditorProjectFuzzMaxInput = 1 << 21;

struct EditorProjectFuzzEditor {
    QApplication* app = nullptr;
    CAppServertollan* server = nullptr;
    VornIMemAPI_tollan* object = nullptr;
    CBridgeToIMemAPI* bridge = nullptr;
};

EditorProjectFuzzEditor& editorProjectFuzzEditor() {
    static EditorProjectFuzzEditor e;
    return e;
}

// The images of every node a model type's entries stand for.
std::vector<std::vector<UINT8>> editorProjectFuzzImages(CMA_tollan::Assistant& a, UINT32 type) {
    CMA_tollan::CoreModelServer& core = a.coreModel;
    std::vector<ModelSrv_tollan::ModelPart*> parts;
    switch (type) {
    case 23:
    case 29: parts.push_back(core.multi()); break;
    case 24:
    case 30: parts.push_back(core.arpeggio()); break;
    case 25:
        for (UINT32 p = 0; p < 16; ++p) parts.push_back(core.voice(p));
        break;
    case 31: parts.push_back(core.voice(0)); break;
    case 26: parts.push_back(&core.system()->system); break;
    case 28:
        for (UINT32 n = 0; n < 8; ++n) parts.push_back(&core.system()->microTunings[n]);
        break;
    case 32: parts.push_back(&core.system()->master); break;
    case 33:
        for (UINT32 n = 0; n < 2; ++n) parts.push_back(&core.system()->audioInputParts[n]);
        break;
    case 34: parts.push_back(&core.additional()->asgnSw); break;
    case 35: parts.push_back(&core.additional()->efSwitch); break;
    case 36: parts.push_back(&core.additional()->multi); break;
    default: break;
    }
    std::vector<std::vector<UINT8>> images;
    for (ModelSrv_tollan::ModelPart* p : parts) {
        std::vector<UINT8> image(p->getMemorySize(ModelSrv_tollan::ModelPartIndex_All));
        p->serialize(image.data(), ModelSrv_tollan::ModelPartIndex_All);
        images.push_back(std::move(image));
    }
    return images;
}

void editorProjectFuzzCheckSaved(VornIMemAPI_tollan& object, VornAssistant_tollan& assistant) {
    QByteArray multi, arpeggio, voice;
    object.MAPI_getSavedMultiParam(multi);
    object.MAPI_getSavedArpeggioParam(arpeggio);
    object.MAPI_getSavedVoiceParam(voice, 0);
    check(multi.isEmpty() || UINT32(multi.size()) == assistant.multiBlockSize(), "a saved multi of another size");
    check(arpeggio.isEmpty() || UINT32(arpeggio.size()) == assistant.arpeggioBlockSize(),
          "a saved arpeggio of another size");
    check(voice.isEmpty() || UINT32(voice.size()) == assistant.voiceBlockSize(), "a saved voice of another size");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EditorProjectFuzzEditor& e = editorProjectFuzzEditor();
    tollan_fuzz::EditorUnderFuzz<> const started = tollan_fuzz::startEditor();
    e.app = started.app;
    e.server = started.server;
    e.object = started.object;
    e.bridge = new CBridgeToIMemAPI(e.object);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kEditorProjectFuzzMaxInput) return 0;
    EditorProjectFuzzEditor& e = editorProjectFuzzEditor();
    VornIMemAPI_tollan& object = *e.object;
    VornAssistant_tollan* vorn = object.vornAssistant();
    CMA_tollan::Assistant* assistant = vorn ? vorn->cmaAssistant() : nullptr;
    if (!assistant) return 0;
    object.setVoiceModeFlag(size & 1);
    object.clearAllModeParamBuffer();

    using Fault = Vorn_Document::Fault;
    Fault const layout = CEditorProjectFile::layoutFault(data, size);
    check((layout.kind == Fault::Kind::Empty) == (size == 0), "empty bytes told apart wrongly");
    std::size_t const magic = std::min<std::size_t>(size, std::strlen(ContSrv_tollan::ProjectFileMagic));
    if (size && std::memcmp(data, ContSrv_tollan::ProjectFileMagic, magic) != 0)
        check(layout.kind == Fault::Kind::NotADocument, "bytes of another kind taken for a document");
    if (layout.kind == Fault::Kind::CutShort) check(layout.announced > size, "cut short, yet all its bytes there");
    if (layout.kind == Fault::Kind::TooLong) check(layout.announced < size, "too long, yet no bytes after its end");

    ContSrv_tollan::Data holder(ContSrv_tollan::OpenMode_Read, UINT32(size));
    if (size) std::memcpy(holder.getPointer(), data, size);
    ContSrv_tollan::_ContSrvResult result = 0;
    CEditorProjectFile file(&holder, ContSrv_tollan::OpenMode_Read, nullptr, 1, result, assistant, e.bridge);
    if (result != ContSrv_tollan::ContSrvResult_Success) return 0;

    bool const whole = !layout && !file.checkWholeDocument(size & 2);
    bool const checked = file.checkDocument() == ContSrv_tollan::ContSrvResult_Success;
    if (whole) check(checked, "a whole document failed the check of its entries");
    for (UINT32 t = 23; t <= 36; ++t) {
        if (t == 27) continue;
        auto const before = editorProjectFuzzImages(*assistant, t);
        ContSrv_tollan::_ContSrvResult const r = file.loadModelType(ContSrv_tollan::_ContType(t));
        if (checked) check(r == ContSrv_tollan::ContSrvResult_Success, "a checked document failed to load a type");
        if (r != ContSrv_tollan::ContSrvResult_Success)
            check(editorProjectFuzzImages(*assistant, t) == before, "a refused type changed its models");
    }
    editorProjectFuzzCheckSaved(object, *vorn);

    for (UINT32 t : {27u, 37u}) {
        std::vector<UINT8> bytes{0xA5};
        ContSrv_tollan::_ContSrvResult const r =
            t == 27 ? file.readEditorData(bytes) : file.readFavoriteData(bytes);
        ContSrv_tollan::ProjectFile::EntryList entries;
        file.getEntryList(entries, ContSrv_tollan::_ContType(t), ContSrv_tollan::ContentNumber_All);
        if (checked) check(r == ContSrv_tollan::ContSrvResult_Success, "a checked document failed to read its bytes");
        if (r == ContSrv_tollan::ContSrvResult_Success && !entries.empty())
            check(bytes.size() == entries.back().dataSize, "byte entry read at another size");
        if (r != ContSrv_tollan::ContSrvResult_Success || entries.empty())
            check(bytes == std::vector<UINT8>{0xA5}, "a failed or empty read changed the caller's bytes");
    }
    QCoreApplication::processEvents();
    return 0;
}
