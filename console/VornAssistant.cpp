/*
 * Joins the editor's parameter API to a model of the instrument that runs in the same process.
 * VornModelCore builds the event manager, the content station and the model assistant;
 * VornAssistant_tollan adds helpers for jobs, bulk transfers and storage, which hold pointers into
 * that core and so are made after it and destroyed before it. Single edits reach the model under
 * the edit group id, whole blocks are copied to and from the caller's buffers, and names, lists
 * and favourites come from the content Work. Incoming system exclusive data, bulk blocks and bank
 * voices are handled under the API lock taken here, while block copies rely on the caller to hold
 * it.
 */
#include "console/VornAssistant.h"
#include "framework/memapi/MemAPIGuards.h"

#include "appservices/station/StationServer.h"
#include "console/EditorSendMessage.h"
#include "console/LeafMaps.h"
#include "console/VornBulkAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornJobAssistant.h"
#include "console/VornStorageAssistant.h"
#include "contents/files/Data.h"
#include "contents/files/ContTypes.h"
#include "contents/files/File.h"
#include "contents/server/Work.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/effects/EffectNodes.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/BankSelect.h"
#include "instrument/model/ModelParams.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/EventPortManager.h"
#include "services/model/ModelDefs.h"
#include "services/model/ModelParameters.h"
#include "services/statemachine/StateTypes.h"

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <optional>

namespace {

using CMA_tollan::AdditionalParameterModel;
using CMA_tollan::ArpeggioParameterModel;
using CMA_tollan::MultiParameterModel;
using CMA_tollan::SystemParameterModel;
using CMA_tollan::VoiceParameterModel;
using ModelSrv_tollan::ModelPart;
using ModelSrv_tollan::ModelPartIndex_All;

// Parts are numbered from 0 to 15 in this class; the numbers 1 to 16 belong to the messages for
// the user.
constexpr int kVornPartSum = 16;
// Upper limit for an element number, whatever the voice. The loops below also ask for the element
// count of the voice at hand and stop at the smaller of the two.
constexpr int kVornElementSum = 73;
constexpr int kVornMicroTuningSum = 8;
// The editor's own changes.
// Multi part parameter "Insertion Switch".
constexpr UINT32 kVornInsertionSwitch = 54;
// Arpeggio numbers from here on are beyond the lists.
constexpr UINT32 kVornArpeggioNumberLimit = 8191;
// As a leaf's index this means the node as a whole, not one parameter in it; see getNameFromValue.
constexpr UINT32 kVornWholeBlock = 0xFFFFFFFFu;

// Indexed with key % 12, so the row has to start at C.
const char* const kVornNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

bool vornValidPart(int part) {
    return part >= 0 && part < kVornPartSum;
}

// Size in bytes of the serialized node with all it holds, 0 for a missing one. A caller needs this
// size for its buffer, as vornRead and vornWrite are given no length.
UINT32 vornSizeOf(ModelPart* part) {
    return part ? part->getMemorySize(ModelPartIndex_All) : 0;
}

// Fills the buffer with the whole node and cannot check its size: it must hold at least
// vornSizeOf(part) bytes. Returns 0 and leaves the buffer alone when either pointer is null.
int vornRead(ModelPart* part, void* buffer) {
    if (!part || !buffer) return 0;
    part->serialize(buffer, ModelPartIndex_All);
    return 1;
}

// The counterpart of vornRead, which reads as many bytes as the node takes. root is the model the
// node belongs to: a whole model passes itself, a single part passes the model around it.
int vornWrite(ModelPart* part, const void* buffer, ModelSrv_tollan::ModelRoot* root) {
    if (!part || !buffer) return 0;
    part->deserialize(buffer, ModelPartIndex_All, root, false);
    return 1;
}

// Goes through c_str, so the name ends at its first zero byte and any padding behind it is
// dropped.
QString vornName(const std::string& name) {
    return QString::fromLocal8Bit(name.c_str());
}

} // namespace

// ---- model core -------------------------------------------------------------------------

CMA_tollan::CoreModelSpec VornModelCore::editorSpec() {
    return CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1};
}

VornModelCore::VornModelCore(VornAssistant_tollan* owner, VornIMemAPI_tollan* memApi, const char* presetFolder,
                             const char* userFolder)
    : m_owner(owner) {
    // Held by a unique_ptr until the assistant gets it, so the bridge is freed if one of the steps
    // between throws.
    auto bridge = std::make_unique<CEditorSendMessage_tollan>(memApi);
    // A variable already set stays: the event server switches a transport off when
    // its variable exists, so inside the editor only the in-process one runs.
    setenv("EVTSRV_STOP_FIFO", "0", 0);
    setenv("EVTSRV_STOP_SOCKET", "0", 0);
    setenv("EVTSRV_STOP_THREAD", "0", 0);
    // Comes after the variables above, since the event server goes by their existence. The station
    // and the assistant are both handed this manager, so it has to be built before them.
    m_manager = std::make_unique<EvtSrv_tollan::EventPortManager>();
    m_station = std::make_unique<ContSrv_tollan::StationServer>(m_manager.get(), 128, 0, 0, 1, 0, 0, 0, presetFolder,
                                                                userFolder, true, false);
    // The pointer must be taken before release below, which leaves bridge empty.
    m_sendBridge = bridge.get();
    // release ends this function's ownership of the bridge; from here on the class keeps only the
    // plain pointer m_sendBridge.
    m_assistant = std::make_unique<CMA_tollan::Assistant>(m_manager.get(), editorSpec(), bridge.release(), nullptr,
                                                          true);
    // A borrowed pointer that is valid as long as the assistant is; the destructor clears it right
    // after the assistant.
    m_work = m_assistant->getWork();
}

// Takes the parts down in the reverse order of their making: the assistant and the station were
// both given a pointer to the manager, so the manager goes last.
VornModelCore::~VornModelCore() {
    m_assistant.reset();
    m_sendBridge = nullptr;
    m_work = nullptr;
    m_station.reset();
    m_manager.reset();
}

// ---- construction -------------------------------------------------------------------------

VornAssistant_tollan::VornAssistant_tollan(VornIMemAPI_tollan* memApi, const char* presetFolder,
                                           const char* userFolder)
    : ModelServiceAssistant_tollan(memApi), m_memApi(memApi) {
    // First of all, because each helper below is given pointers from the core.
    m_core = std::make_unique<VornModelCore>(this, memApi, presetFolder, userFolder);
    // A helper is made only if there is an assistant to work on. This is why the methods further
    // down test m_job and m_bulk before each use.
    if (CMA_tollan::Assistant* assistant = cmaAssistant())
        m_job = std::make_unique<CVornJobAssistant>(assistant, m_core->work(), m_core->manager());
    if (CMA_tollan::Assistant* assistant = cmaAssistant())
        m_bulk = std::make_unique<CVornBulkAssistant>(assistant, m_core->manager(), memApi);
    if (CMA_tollan::Assistant* assistant = cmaAssistant()) {
        // The storage assistant receives a plain pointer to this bridge, so the bridge is made
        // first and, in the destructor, destroyed second.
        m_storageBridge = std::make_unique<CBridgeToIMemAPI>(memApi);
        m_storage = std::make_unique<CVornStorageAssistant>(m_core->station(), assistant, m_storageBridge.get());
    }
    // The editor starts in multi mode with multi 0. Both calls need the core, and reflectMulti
    // needs m_job too, so they have to stay behind the lines that create these.
    setModelMode(kModeMulti);
    reflectMulti(0);
}

// The helpers go before the core they point into. With the core destroyed first they would hold
// dangling pointers while their own destructors run.
VornAssistant_tollan::~VornAssistant_tollan() {
    m_storage.reset();
    m_storageBridge.reset();
    m_job.reset();
    m_bulk.reset();
    m_core.reset();
}

// The starting point of nearly all model access here. The pointer is borrowed from the core; null
// means there is no model, which the callers answer with 0, false, -1 or an empty text.
CMA_tollan::Assistant* VornAssistant_tollan::cmaAssistant() const {
    return m_core ? m_core->assistant() : nullptr;
}

ContSrv_tollan::Work* VornAssistant_tollan::work() const {
    return m_core ? m_core->work() : nullptr;
}

void VornAssistant_tollan::registerLeafMaps() {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    if (!assistant || !m_memApi) return;
    Vorn_LeafMaps::registerLeafMaps(*m_memApi, assistant->coreModel, m_memApi->leafMaps());
}

// ---- leaf access ------------------------------------------------------------------------------

void VornAssistant_tollan::setCurrent(const TMemLeaf& leaf, UINT32 value, bool force) {
    // The object's changes are the editor's own: the model sends them on.
    std::optional<CMA_tollan::GroupIdScope> editor;
    // The scope object has to outlive this if, which is why it sits in an optional declared
    // outside: made inside the if, it would end before the base class writes the value in the next
    // line. Without an assistant the write goes ahead with no scope.
    if (CMA_tollan::Assistant* a = cmaAssistant()) editor.emplace(a->groupId, CMA_tollan::GroupId_Edit);
    ModelServiceAssistant_tollan::setCurrent(leaf, value, force);
}

void VornAssistant_tollan::setString(const TMemLeaf& leaf, const QByteArray& text) {
    std::optional<CMA_tollan::GroupIdScope> editor;
    // The edit scope covers the base class call below, as in setCurrent.
    if (CMA_tollan::Assistant* a = cmaAssistant()) editor.emplace(a->groupId, CMA_tollan::GroupId_Edit);
    ModelServiceAssistant_tollan::setString(leaf, text);
}

bool VornAssistant_tollan::getNameFromValue(const TMemLeaf& leaf, UINT32 value, QByteArray& text) {
    // For a whole-block leaf the value is no parameter value but the position of a parameter in
    // the block, and the answer is that parameter's type name.
    if (leaf.index == kVornWholeBlock && leaf.node) {
        // The node arrives as a void pointer, and dynamic_cast needs a class type to start from.
        // The static_cast is right only if the pointer was a ModelPart pointer when it was stored.
        auto* part = static_cast<ModelPart*>(leaf.node);
        if (auto* block8 = dynamic_cast<ModelSrv_tollan::ModelParameters<unsigned char>*>(part)) {
            (*block8)[value];
            // typeName(0) goes with the position chosen by the [] above, whose result is dropped
            // on purpose; keep the two calls together and in this order. A null name becomes an
            // empty text.
            const char* name = block8->typeName(0);
            text = name ? QByteArray(name) : QByteArray();
            return true;
        }
        if (auto* block16 = dynamic_cast<ModelSrv_tollan::ModelParameters<unsigned short>*>(part)) {
            (*block16)[value];
            const char* name = block16->typeName(0);
            text = name ? QByteArray(name) : QByteArray();
            return true;
        }
    }
    // Ordinary leaves come here, and so does a whole-block leaf whose node is neither an 8-bit nor
    // a 16-bit block.
    return ModelServiceAssistant_tollan::getNameFromValue(leaf, value, text);
}

namespace {

// Returns whether the node is a block of T, not whether a name was found. getParamName can thus
// try one width after the other and stop at the first that fits. valid may be null when the caller
// wants only the name.
template <class T> bool vornParamName(void* node, UINT32 index, QByteArray& text, bool* valid) {
    auto* block = dynamic_cast<CMA_tollan::ModelParams<T>*>(static_cast<ModelPart*>(node));
    if (!block) return false;
    if (valid) {
        (*block)[index];
        // Looked up after the [] above has chosen the index. A block without a specification
        // counts as not valid.
        auto* spec = block->getSpecification();
        *valid = spec && spec->isEnableUpdate(index);
    }
    std::vector<std::string> names;
    // A leaf past the list names nothing.
    if (block->getElementNames(names) == ModelSrv_tollan::ModelResult_Done) {
        // Runs only when the names could be read; otherwise text keeps what the caller had in it.
        text = index < names.size() ? QByteArray::fromStdString(names[index]) : QByteArray();
    }
    return true;
}

} // namespace

void VornAssistant_tollan::getParamName(const TMemLeaf& leaf, QByteArray& text, bool* valid) {
    // A node has one width at most, so the second call is made only if the first did not recognise
    // it. What neither recognises goes to the base class.
    if (leaf.node && (vornParamName<UINT8>(leaf.node, leaf.index, text, valid) ||
                      vornParamName<UINT16>(leaf.node, leaf.index, text, valid)))
        return;
    ModelServiceAssistant_tollan::getParamName(leaf, text, valid);
}

// Octaves count from 0 at key 0: key 0 gives "Drum Key C0", key 13 gives "Drum Key C#1" and key
// 72, the last of 73, gives "Drum Key C6".
QByteArray VornAssistant_tollan::drumKeyName(UINT32 key) {
    return QByteArray("Drum Key ") + kVornNoteNames[key % 12] + QByteArray::number(key / 12);
}

QByteArray VornAssistant_tollan::editorNodeName(const QByteArray& name) {
    if (name.isEmpty()) return name;
    // These nodes only hold the parameters of the node above them, so they get no name of their
    // own.
    if (name == "param8" || name == "param16") return QByteArray();
    // The two renamings overlap: what the model calls "common" is shown as "Master", while
    // "Common" is what "insertion" is shown as. Each returns at once, so no name is translated
    // twice.
    if (name == "common") return "Master";
    if (name == "insertion") return "Common";
    // Kept as it is; the rule below would make a capital of its first letter.
    if (name.startsWith("vNET")) return name;
    QByteArray out = name;
    // Changes only an ASCII letter from a to z, without regard to the locale: "element" becomes
    // "Element", and a name that starts with a digit stays.
    if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

void VornAssistant_tollan::getParamNodeName(void* node, QByteArray& text) {
    // Elements of a drum voice are named after their keys. All other nodes, and elements of other
    // voices, take the way through the base class at the end.
    if (auto* element = dynamic_cast<VoiceParameterModel::ElementNode*>(static_cast<ModelPart*>(node))) {
        auto* voice = dynamic_cast<VoiceParameterModel*>(element->getRoot());
        UINT8 type = 0;
        // The type counts only if it could be read, so a failed read leads to the ordinary name.
        if (voice && voice->common.type.get(type, false) == ModelSrv_tollan::ModelResult_Done &&
            type == VoiceParameterModel::VoiceType_Drum) {
            // The element is found by comparing addresses, and its position in the voice is the
            // key number for drumKeyName.
            for (UINT32 i = 0; i < voice->elements.getElementCount() && i < UINT32(kVornElementSum); ++i)
                if (&voice->elements[i] == element) {
                    text = drumKeyName(i);
                    return;
                }
        }
    }
    ModelServiceAssistant_tollan::getParamNodeName(node, text);
    text = editorNodeName(text);
}

// ---- modes --------------------------------------------------------------------------------------

int VornAssistant_tollan::setModelMode(int mode) {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    // An unknown mode is refused before anything changes, so a return of 0 means the old state and
    // names still stand.
    if (!assistant || (mode != kModeVoice && mode != kModeMulti)) return 0;
    bool const multi = mode == kModeMulti;
    assistant->changeState(multi ? StmcSrv_tollan::StateTyp_GeneralMulti : StmcSrv_tollan::StateTyp_GeneralVoice,
                           StmcSrv_tollan::StateTyp_GeneralMain);
    auto& core = assistant->coreModel;
    // The nodes of part 0 are called "Part1" in multi mode, and voice mode passes null for the
    // same nodes. Each node named below is set in both modes; one set in only one of them would
    // carry its name over into the other.
    const char* part1 = multi ? "Part1" : nullptr;
    if (AdditionalParameterModel* additional = core.additional()) {
        additional->multi.parts[0].setName(part1);
        additional->asgnSw.parts[0].setName(part1);
    }
    if (MultiParameterModel* model = core.multi()) {
        // parts[0] may be touched only if the model has parts at all.
        if (model->parts.getElementCount() > 0) model->parts[0].setName(part1);
        model->setName(multi ? "Multi" : nullptr);
    }
    if (ArpeggioParameterModel* arpeggio = core.arpeggio()) {
        arpeggio->parts[0].setName(part1);
        arpeggio->partsFlag[0].setName(part1);
    }
    if (VoiceParameterModel* voice = core.voice(0)) voice->setName(part1);
    // A model that is absent was skipped above; it does not make the change of mode fail.
    return 1;
}

// Sets the first parameter of each part in the additional model to 0, without notice to others,
// and then lets the job assistant bring in the multi. The clearing is not undone if the job is
// refused, and false is also the answer when there is no job assistant.
bool VornAssistant_tollan::reflectMulti(int number) {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    if (!assistant) return false;
    if (AdditionalParameterModel* additional = assistant->coreModel.additional())
        for (UINT32 p = 0; p < UINT32(kVornPartSum); ++p)
            additional->multi.parts[p].param8.set(UINT8{0}, 0, false);
    return m_job && m_job->reflectMulti(number);
}

// Resets the master block and all audio input parts of the system model and leaves the micro
// tunings alone; those have their own calls below. 0 means there is no system model.
int VornAssistant_tollan::initializeModeParameters() {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    SystemParameterModel* system = assistant ? assistant->coreModel.system() : nullptr;
    if (!system) return 0;
    system->master.initialize(false);
    for (UINT32 a = 0; a < system->audioInputParts.getElementCount(); ++a)
        system->audioInputParts[a].initialize(false);
    return 1;
}

int VornAssistant_tollan::initializeMicroTuning() {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    SystemParameterModel* system = assistant ? assistant->coreModel.system() : nullptr;
    if (!system) return 0;
    // Bounded by the constant and by the model's own count, so a model with fewer tunings is reset
    // as far as it goes.
    for (int n = 0; n < kVornMicroTuningSum && UINT32(n) < system->microTunings.getElementCount(); ++n)
        system->microTunings[n].initialize(false);
    return 1;
}

int VornAssistant_tollan::initializeMicroTuning(int number) {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    SystemParameterModel* system = assistant ? assistant->coreModel.system() : nullptr;
    // Numbers run from 0 to 7. One out of range is refused, not moved to the nearest tuning.
    if (!system || number < 0 || number >= kVornMicroTuningSum || UINT32(number) >= system->microTunings.getElementCount())
        return 0;
    system->microTunings[number].initialize(false);
    return 1;
}

// Switches the type correction of a single element. writeVoiceBlock does the same for all elements
// of a voice around a block write.
int VornAssistant_tollan::changeCorrectType(int part, int element, bool on) {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    if (!assistant || !vornValidPart(part) || element < 0 || element >= kVornElementSum) return 0;
    VoiceParameterModel* voice = assistant->coreModel.voice(part);
    // A valid element number, 0 to 72, may still lie beyond what this voice has, hence the second
    // test against its own count.
    if (!voice || UINT32(element) >= voice->elements.getElementCount()) return 0;
    voice->elements[element].param8.changeCorrectType(on);
    return 1;
}

// ---- whole blocks ------------------------------------------------------------------------------
// A block is read or written node by node while the receive stage may write the
// same nodes: the caller holds the API mutex for the whole block (the object's
// block operations do), as for every other model access.

UINT32 VornAssistant_tollan::voiceBlockSize() const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    // Part 0 stands for all parts, so the one size serves readVoiceBlock and writeVoiceBlock
    // whatever the part.
    return assistant ? vornSizeOf(assistant->coreModel.voice(0)) : 0;
}

// The buffer must hold voiceBlockSize() bytes. Returns 0 for a bad part, a missing voice or a null
// buffer, with nothing written.
int VornAssistant_tollan::readVoiceBlock(void* buffer, int part) const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    if (!assistant || !vornValidPart(part)) return 0;
    return vornRead(assistant->coreModel.voice(part), buffer);
}

int VornAssistant_tollan::writeVoiceBlock(const void* buffer, int part) {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    // The buffer is tested here although vornWrite tests it too, so that a null one does not
    // switch the corrections off and on for nothing.
    if (!assistant || !vornValidPart(part) || !buffer) return 0;
    VoiceParameterModel* voice = assistant->coreModel.voice(part);
    if (!voice) return 0;
    // changeCorrectType for every element, with the voice looked up once.
    auto correctElements = [voice](bool on) {
        UINT32 const elements = std::min<UINT32>(kVornElementSum, voice->elements.getElementCount());
        for (UINT32 e = 0; e < elements; ++e)
            voice->elements[e].param8.changeCorrectType(on);
    };
    // With the correction off, the values of the block go in as they are, although the elements
    // are written one after another. Afterwards it is switched on for all elements, whatever it
    // was before.
    correctElements(false);
    // Its result can be ignored, as the voice and the buffer have both been tested by now.
    vornWrite(voice, buffer, voice);
    correctElements(true);
    return 1;
}

UINT32 VornAssistant_tollan::multiBlockSize() const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    return assistant ? vornSizeOf(assistant->coreModel.multi()) : 0;
}

int VornAssistant_tollan::readMultiBlock(void* buffer) const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    return assistant ? vornRead(assistant->coreModel.multi(), buffer) : 0;
}

int VornAssistant_tollan::writeMultiBlock(const void* buffer) {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    MultiParameterModel* multi = assistant ? assistant->coreModel.multi() : nullptr;
    // This return has to stay above the steps below: past it, the correction switched off is
    // always switched on again.
    if (!multi || !buffer) return 0;
    // All insertion switches go off first, without notice. Otherwise parts still switched on from
    // the old multi would stand beside those of the new one while the block is written part by
    // part.
    for (UINT32 p = 0; p < multi->parts.getElementCount(); ++p)
        multi->parts[p].param8.set(UINT8{0}, kVornInsertionSwitch, false);
    // Keeps the assistant from correcting values or acting on program changes while the model is
    // half old and half new.
    assistant->enableMultiParamCorrectAndProgramChange(false);
    vornWrite(multi, buffer, multi);
    assistant->enableMultiParamCorrectAndProgramChange(true);
    return 1;
}

UINT32 VornAssistant_tollan::multiPartBlockSize() const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    MultiParameterModel* multi = assistant ? assistant->coreModel.multi() : nullptr;
    // The part count is tested before parts[0] is used, so a multi without parts gives size 0.
    return multi && multi->parts.getElementCount() ? vornSizeOf(&multi->parts[0]) : 0;
}

int VornAssistant_tollan::readMultiPartBlock(void* buffer, int part) const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    MultiParameterModel* multi = assistant ? assistant->coreModel.multi() : nullptr;
    if (!multi || !vornValidPart(part) || UINT32(part) >= multi->parts.getElementCount()) return 0;
    return vornRead(&multi->parts[part], buffer);
}

// Replaces one part and nothing else. Unlike writeMultiBlock it leaves the insertion switches of
// the other parts alone and the assistant's corrections on.
int VornAssistant_tollan::writeMultiPartBlock(const void* buffer, int part) {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    MultiParameterModel* multi = assistant ? assistant->coreModel.multi() : nullptr;
    if (!multi || !vornValidPart(part) || UINT32(part) >= multi->parts.getElementCount()) return 0;
    // The root is the whole multi, not the part, because the part is only a node within it.
    return vornWrite(&multi->parts[part], buffer, multi);
}

UINT32 VornAssistant_tollan::arpeggioBlockSize() const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    return assistant ? vornSizeOf(assistant->coreModel.arpeggio()) : 0;
}

int VornAssistant_tollan::readArpeggioBlock(void* buffer) const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    return assistant ? vornRead(assistant->coreModel.arpeggio(), buffer) : 0;
}

// Writes the arpeggio model without the switching that surrounds a voice or multi block.
int VornAssistant_tollan::writeArpeggioBlock(const void* buffer) {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    ArpeggioParameterModel* arpeggio = assistant ? assistant->coreModel.arpeggio() : nullptr;
    return arpeggio ? vornWrite(arpeggio, buffer, arpeggio) : 0;
}

UINT32 VornAssistant_tollan::arpeggioPartBlockSize() const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    ArpeggioParameterModel* arpeggio = assistant ? assistant->coreModel.arpeggio() : nullptr;
    // Part 0 gives the size for all parts, as with the voices.
    return arpeggio ? vornSizeOf(&arpeggio->parts[0]) : 0;
}

int VornAssistant_tollan::readArpeggioPartBlock(void* buffer, int part) const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    ArpeggioParameterModel* arpeggio = assistant ? assistant->coreModel.arpeggio() : nullptr;
    if (!arpeggio || !vornValidPart(part)) return 0;
    return vornRead(&arpeggio->parts[part], buffer);
}

// Only the part number is tested, not a count from the model: the arpeggio model is taken to have
// all 16 parts, and the root handed on is the whole model.
int VornAssistant_tollan::writeArpeggioPartBlock(const void* buffer, int part) {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    ArpeggioParameterModel* arpeggio = assistant ? assistant->coreModel.arpeggio() : nullptr;
    if (!arpeggio || !vornValidPart(part)) return 0;
    return vornWrite(&arpeggio->parts[part], buffer, arpeggio);
}

// The flags of a part are a node apart from its parameters, with a size of their own. Whoever
// copies an arpeggio part completely has to move both blocks.
UINT32 VornAssistant_tollan::arpeggioPartFlagBlockSize() const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    ArpeggioParameterModel* arpeggio = assistant ? assistant->coreModel.arpeggio() : nullptr;
    return arpeggio ? vornSizeOf(&arpeggio->partsFlag[0]) : 0;
}

int VornAssistant_tollan::readArpeggioPartFlagBlock(void* buffer, int part) const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    ArpeggioParameterModel* arpeggio = assistant ? assistant->coreModel.arpeggio() : nullptr;
    if (!arpeggio || !vornValidPart(part)) return 0;
    return vornRead(&arpeggio->partsFlag[part], buffer);
}

int VornAssistant_tollan::writeArpeggioPartFlagBlock(const void* buffer, int part) {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    ArpeggioParameterModel* arpeggio = assistant ? assistant->coreModel.arpeggio() : nullptr;
    if (!arpeggio || !vornValidPart(part)) return 0;
    return vornWrite(&arpeggio->partsFlag[part], buffer, arpeggio);
}

// ---- names, lists and favourites ----------------------------------------------------------------

QString VornAssistant_tollan::getVoiceName(UINT32 number) const {
    std::string name;
    // number is the packed bank and program that getVoiceList uses as its key. The result code is
    // not looked at: the text is whatever name was filled in, or empty without a Work.
    if (ContSrv_tollan::Work* w = work()) w->getContentName(ContSrv_tollan::ContType_Voice, number, name);
    return vornName(name);
}

QString VornAssistant_tollan::getArpeggioName(UINT32 number) const {
    if (number > kVornArpeggioNumberLimit) return QStringLiteral("---");
    std::string name;
    if (ContSrv_tollan::Work* w = work()) w->getContentName(ContSrv_tollan::ContType_PresetArpeggio, number, name);
    return vornName(name);
}

QString VornAssistant_tollan::getWaveName(int kind, UINT32 number) const {
    std::string name;
    // Only kind 0 has names to look up; any other kind gives an empty text.
    if (kind == 0)
        if (ContSrv_tollan::Work* w = work()) w->getContentName(ContSrv_tollan::ContType_PresetWaveform, number, name);
    return vornName(name);
}

void VornAssistant_tollan::getVoiceList(QMap<UINT32, QString>& list) const {
    ContSrv_tollan::Work* w = work();
    // Returns before the list is cleared, so without a Work the caller keeps the entries it had.
    if (!w) return;
    list.clear();
    for (UINT32 bank = 0; bank < CMA_tollan::voiceBankSelTableSum; ++bank) {
        CMA_tollan::VoiceBankSel const sel = CMA_tollan::voiceBankSelTable[bank];
        for (UINT32 program = 0; program < CMA_tollan::voiceProgramNumberSum[bank]; ++program) {
            // Packs the bank select bytes and the program into one number: msb 63, lsb 8 and
            // program 5 give 4128768 + 2048 + 5 = 4130821, or 0x3F0805. writeFavoriteNode takes it
            // apart again. The map sorts by this key, so the voices come out by bank and then by
            // program.
            UINT32 const key = UINT32(sel.msb) * 65536 + UINT32(sel.lsb) * 256 + program;
            std::string name;
            ContSrv_tollan::_ContSrvResult const r = w->getContentName(ContSrv_tollan::ContType_Voice, key, name);
            // 27: no such content; its name is the empty-content name.
            if (r == 1 || r == 27) list.insert(key, vornName(name));
        }
    }
}

namespace {

// Lists the contents of one type with their position plus first as the key. A skipped first entry
// still uses up its position, so the others keep their numbers. Without a Work the list stays as
// it was.
void vornInfoList(ContSrv_tollan::Work* w, ContSrv_tollan::_ContType type, QMap<int, QString>& list, int first,
                  bool skipFirst) {
    if (!w) return;
    list.clear();
    std::vector<ContSrv_tollan::_ContentInfo> infos;
    w->getContentInfoList(type, infos);
    for (size_t i = 0; i < infos.size(); ++i) {
        if (skipFirst && i == 0) continue;
        list.insert(first + int(i), vornName(infos[i].contentName));
    }
}

} // namespace

void VornAssistant_tollan::getInitializeList(QMap<int, QString>& list) const {
    vornInfoList(work(), ContSrv_tollan::ContType_InitialMulti, list, 0, false);
}

void VornAssistant_tollan::getArpeggioList(QMap<int, QString>& list) const {
    // Keys start at 1, so 0 is no arpeggio in this list.
    vornInfoList(work(), ContSrv_tollan::ContType_PresetArpeggio, list, 1, false);
}

void VornAssistant_tollan::getWaveList(QMap<int, QString>& list) const {
    // The entry at position 0 is left out and the next one has key 1, so each key is still the
    // position in the content list.
    vornInfoList(work(), ContSrv_tollan::ContType_PresetWaveform, list, 0, true);
}

void VornAssistant_tollan::getMultiList(QMap<int, QString>& list) const {
    vornInfoList(work(), ContSrv_tollan::ContType_PresetMulti, list, 0, false);
}

// The flag is a code, not a pair of bits: 1 means both switches, 2 only the first, 3 only the
// second. Any other value above 3 gives false and leaves the two switches as they were.
bool VornAssistant_tollan::favoriteFlagToSwitches(UINT32 flag, bool& first, bool& second) {
    switch (flag) {
    case 0: first = false, second = false; return true;
    case 1: first = true, second = true; return true;
    case 2: first = true, second = false; return true;
    case 3: first = false, second = true; return true;
    default: return false;
    }
}

// The inverse of favoriteFlagToSwitches. The test for both has to come first, or two switches on
// would end as 2, the first alone.
UINT32 VornAssistant_tollan::favoriteFlagFromSwitches(bool first, bool second) {
    if (first && second) return 1;
    if (first) return 2;
    if (second) return 3;
    return 0;
}

bool VornAssistant_tollan::getVoiceFavoritesFlag(UINT32 number, bool& first, bool& second) const {
    ContSrv_tollan::Work* w = work();
    if (!w) return false;
    ContSrv_tollan::_ContentInfo info;
    // For a voice that cannot be found the switches are not touched, so the caller must look at
    // the result before it uses them.
    if (w->getContentInformation(ContSrv_tollan::ContType_Voice, number, info) != 1) return false;
    return favoriteFlagToSwitches(info.favoriteFlag, first, second);
}

void VornAssistant_tollan::writeFavoriteNode(UINT32 number, UINT8 flag, bool notify) {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    AdditionalParameterModel* additional = assistant ? assistant->coreModel.additional() : nullptr;
    if (!additional) return;
    auto& node = additional->favorite.param8;
    // The three bytes of the voice number go in silently and the flag follows last with the
    // notice, so whoever is told finds the whole number in place. 0x3F0805 is written as 63, 8 and
    // 5.
    node.set(static_cast<UINT8>((number >> 16) & 0xFF), 0, false);
    node.set(static_cast<UINT8>((number >> 8) & 0xFF), 1, false);
    node.set(static_cast<UINT8>(number & 0xFF), 2, false);
    node.set(flag, 3, notify);
}

bool VornAssistant_tollan::setVoiceFavoritesFlag(UINT32 number, bool first, bool second) {
    ContSrv_tollan::Work* w = work();
    if (!w) return false;
    UINT32 const flag = favoriteFlagFromSwitches(first, second);
    ContSrv_tollan::_ContSrvResult const r = w->setContentFavoriteFlag(
        ContSrv_tollan::ContType_Voice, number, static_cast<ContSrv_tollan::_ContFavoriteFlag>(flag), true);
    writeFavoriteNode(number, static_cast<UINT8>(flag), true);
    return r == 1;
}

void VornAssistant_tollan::clearAllVoiceFavoritesFlag(bool notify) {
    ContSrv_tollan::Work* w = work();
    if (!w) return;
    std::vector<ContSrv_tollan::_ContentInfo> infos;
    w->getContentInfoList(ContSrv_tollan::ContType_Voice, infos);
    for (size_t i = 0; i < infos.size(); ++i) {
        // The last argument is true only for the last voice, so what it sets off happens once for
        // the whole run and not for each voice.
        w->clearContentFavoriteFlag(ContSrv_tollan::ContType_Voice, infos[i].contentNumber, i + 1 == infos.size());
        // Each voice is announced on its own, as the node has room for one number at a time.
        // Without notify the node keeps its old content.
        if (notify) writeFavoriteNode(infos[i].contentNumber, 0, true);
    }
}

void VornAssistant_tollan::readFavoritesFile(const QString& path, std::vector<UINT8>& bytes) {
    bytes.clear();
    // Has to stay a named variable: File is given a pointer into it.
    QByteArray const local = path.toLocal8Bit();
    ContSrv_tollan::File file(local.constData(), ContSrv_tollan::OpenMode_Read);
    if (!file.isOpen()) return;
    bytes.resize(file.getSize());
    // A file that comes up short is dropped as a whole, so the caller gets all of the bytes or
    // none. It cannot tell a failed read from an empty file.
    if (!bytes.empty() && file.fread(bytes.data(), 1, static_cast<UINT32>(bytes.size())) != bytes.size())
        bytes.clear();
}

// Which kind of effect the node is decides whose table is searched for the type. A null part
// passes through all the casts as null and gives 0, as does a node that is no effect.
UINT16 VornAssistant_tollan::getCategoryFromType(ModelPart* part, UINT16 type) {
    if (auto* reverb = dynamic_cast<CMA_tollan::ReverbEffectNodeBase*>(part)) return reverb->spec16.searchCategory(type);
    if (auto* chorus = dynamic_cast<CMA_tollan::ChorusEffectNodeBase*>(part)) return chorus->spec16.searchCategory(type);
    if (auto* insertion = dynamic_cast<CMA_tollan::InsertionEffectNodeBase*>(part))
        return insertion->spec16.searchCategory(type);
    if (auto* master = dynamic_cast<CMA_tollan::MasterEffectNodeBase*>(part)) return master->spec16.searchCategory(type);
    return 0;
}

// Finds which part's voice a node belongs to by comparing its root with the voices in the map. Two
// remembered values shorten this: the last root type that was no voice, and the last part found.
// -1 means the node is in no part's voice.
int VornAssistant_tollan::partOfLeaf(ModelPart* part) const {
    CMA_tollan::Assistant* assistant = cmaAssistant();
    if (!assistant || !part) return -1;
    auto* root = part->getRoot();
    CMA_tollan::VoiceParameterModelMap* voices = assistant->coreModel.voice();
    if (!voices || !root) return -1;
    // Only a voice model can be one of the map's: any other root (the multi, the
    // system...) is told apart here instead of by a look-up of every part.
    std::type_info const* const type = &typeid(*root);
    // Equal addresses prove equal types, but different ones prove nothing: a derived class, or a
    // second type_info of the same class, must still be let through. Hence the dynamic_cast below
    // before the type is remembered as no voice.
    if (type != &typeid(VoiceParameterModel)) {
        if (type == m_lastOtherRootType.load(std::memory_order_relaxed)) return -1;
        if (!dynamic_cast<VoiceParameterModel*>(root)) {
            m_lastOtherRootType.store(type, std::memory_order_relaxed);
            return -1;
        }
    }
    // The remembered part is only a hint and is compared with the map before it is used, so an
    // outdated one costs a search and cannot give a wrong part. That is also why relaxed ordering
    // is enough.
    int const last = m_lastLeafPart.load(std::memory_order_relaxed);
    if (last >= 0 && voices->find(UINT32(last)) == root) return last;
    for (int p = 0; p < kVornPartSum; ++p)
        if (VoiceParameterModel* voice = voices->find(p); voice && voice == root) {
            m_lastLeafPart.store(p, std::memory_order_relaxed);
            return p;
        }
    // Reached by a voice model that is in none of the 16 places of the map.
    return -1;
}

// ---- messages --------------------------------------------------------------------------------------

bool VornAssistant_tollan::receiveSysEx(UINT32 length, const UINT8* bytes) {
    // The main receive stage and user edits both change the model: one at a time,
    // so the source tag of a change and the updaters walk see only their own.
    TMemAPILocker lock(m_memApi);
    CMA_tollan::Assistant* assistant = cmaAssistant();
    // Only the result 1 counts as taken; any other, or no model at all, gives false.
    return assistant && assistant->receiveSystemExclusive(length, bytes, 7, 255) == 1;
}

void VornAssistant_tollan::receiveProgramChange(int channel, int program) {
    // Both numbers are cut to one byte, so the caller has to keep them in range: a program of 300
    // would arrive as 44.
    if (CMA_tollan::Assistant* assistant = cmaAssistant())
        assistant->receiveProgramChange(static_cast<unsigned char>(channel), static_cast<unsigned char>(program), 4);
}

// ---- content files ---------------------------------------------------------------------------------

void VornAssistant_tollan::reloadAllConfiguration() {
    if (m_core && m_core->station()) m_core->station()->reloadAllConfiguration();
}

void VornAssistant_tollan::registerVirtualFile(const char* path, const UINT8* data, UINT32 size, bool fixed) {
    if (fixed)
        ContSrv_tollan::File::setFixedFile(path, data, size);
    else
        ContSrv_tollan::File::setFile(path, data, size);
}

// ---- bulk transfers ---------------------------------------------------------------------------------


bool VornAssistant_tollan::deliverBulkBlock(const UINT8* bytes, UINT32 length) {
    // A receive thread delivers while a step may run elsewhere.
    TMemAPILocker lock(m_memApi);
    // The answer is false both when there is no bulk assistant and when that one does not take the
    // block.
    return m_bulk && m_bulk->deliverBulkBlock(bytes, length);
}

void VornAssistant_tollan::setBulkDeviceNumber(int number) {
    if (m_bulk) m_bulk->setDeviceNumber(number);
}

int VornAssistant_tollan::prepareBulk(int type) {
    // This call and the bulk calls after it take no lock in this class, unlike deliverBulkBlock. A
    // 0 may also mean that there is no bulk assistant.
    return m_bulk ? m_bulk->prepareBulk(type) : 0;
}

int VornAssistant_tollan::prepareVoiceBulk(int bank, int number) {
    return m_bulk ? m_bulk->prepareVoiceBulk(bank, number) : 0;
}

int VornAssistant_tollan::sendNextBulk() {
    return m_bulk ? m_bulk->sendNextBulk() : 0;
}

int VornAssistant_tollan::requestNextBulk() {
    return m_bulk ? m_bulk->requestNextBulk() : 0;
}

void VornAssistant_tollan::abortBulk() {
    if (m_bulk) m_bulk->abort();
}

int VornAssistant_tollan::bulkProgress() const {
    return m_bulk ? m_bulk->progress() : 0;
}

int VornAssistant_tollan::sendClosingDump() {
    return m_bulk ? m_bulk->sendClosingDump() : 0;
}

int VornAssistant_tollan::bulkDirection() const {
    // Without a bulk assistant it reports the request direction, so the caller still gets one of
    // the known values.
    return m_bulk ? m_bulk->direction() : CVornBulkAssistant::kDirectionRequest;
}

// ---- jobs ---------------------------------------------------------------------------------------------

bool VornAssistant_tollan::storeVoice(int bank, int number) {
    // In this call and the job calls below, false stands for a refused job as well as for a
    // missing job assistant.
    return m_job && m_job->storeVoice(bank, number);
}

bool VornAssistant_tollan::storeMixVoice(int part, int bank, int number) {
    return m_job && m_job->storeMixVoice(part, bank, number);
}

bool VornAssistant_tollan::reflectPresetMulti(UINT16 number, bool wantReply) {
    return m_job && m_job->reflectPresetMulti(number, wantReply);
}

bool VornAssistant_tollan::reflectInitialMulti(UINT16 number, bool wantReply) {
    return m_job && m_job->reflectInitialMulti(number, wantReply);
}

bool VornAssistant_tollan::replaceMulti(int reflectNumber, int storeNumber) {
    return m_job && m_job->storeMix(reflectNumber, storeNumber);
}

bool VornAssistant_tollan::mixInit(bool all, bool gm, bool common, const bool* partFlags,
                                   const bool* audioInputFlags) {
    // The flag arrays are handed on as bare pointers without a length, so the caller and the job
    // assistant have to agree on their size.
    return m_job && m_job->mixInit(all, gm, common, partFlags, audioInputFlags);
}

bool VornAssistant_tollan::voiceInitNormal(int part, bool all, bool wave, bool common, const bool* elementFlags) {
    return m_job && m_job->voiceInitNormal(part, all, wave, common, elementFlags);
}

bool VornAssistant_tollan::voiceInitDrum(int part, bool all, bool wave, bool common, const bool* keyFlags) {
    return m_job && m_job->voiceInitDrum(part, all, wave, common, keyFlags);
}

namespace {

// The room a content holder starts with; it grows as bytes arrive.
constexpr UINT32 kVornContentHolderRoom = 996;

} // namespace

// The user banks live in the content server, which a receive thread writes
// while it delivers a dump: read and written under the API mutex, as it delivers.
int VornAssistant_tollan::getBankVoiceData(QByteArray& bytes, int bank, int number) {
    if (!m_job) return 0;
    TMemAPILocker lock(m_memApi);
    ContSrv_tollan::Data holder(ContSrv_tollan::OpenMode_Write, kVornContentHolderRoom);
    // bytes is assigned only after this test, so on failure the caller's array is unchanged.
    if (!m_job->getBankVoice(holder, bank, number)) return 0;
    // This constructor copies the data, which it must: the holder and its memory are gone when the
    // function returns.
    bytes = QByteArray(reinterpret_cast<const char*>(holder.getPointer()), qsizetype(holder.getSize()));
    return 1;
}

int VornAssistant_tollan::setBankVoiceData(const char* name, const QByteArray& bytes, int bank, int number) {
    if (!m_job) return 0;
    TMemAPILocker lock(m_memApi);
    ContSrv_tollan::Data holder(ContSrv_tollan::OpenMode_Write, kVornContentHolderRoom);
    auto const size = static_cast<UINT32>(bytes.size());
    // A holder that did not take all the bytes ends the call here, before the bank is touched, so
    // no voice is stored in part.
    if (holder.write(reinterpret_cast<const UINT8*>(bytes.constData()), size) != size) return 0;
    // Writing leaves the position behind the last byte; the job assistant has to read from the
    // start.
    holder.rewind();
    return m_job->setBankVoice(name, holder, bank, number) ? 1 : 0;
}
