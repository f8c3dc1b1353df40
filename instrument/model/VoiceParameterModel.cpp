#include "instrument/model/VoiceParameterModel.h"

#include "services/model/ModelRoot.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace CMA_tollan {

using ModelSrv_tollan::ModelPart;
using ModelSrv_tollan::ModelPartIndex_All;

constexpr char const* const voiceParameterModelsName[voiceParameterModelsNameSum] = {
    "Model_VoiceParameterPart1",  "Model_VoiceParameterPart2",  "Model_VoiceParameterPart3",
    "Model_VoiceParameterPart4",  "Model_VoiceParameterPart5",  "Model_VoiceParameterPart6",
    "Model_VoiceParameterPart7",  "Model_VoiceParameterPart8",  "Model_VoiceParameterPart9",
    "Model_VoiceParameterPart10", "Model_VoiceParameterPart11", "Model_VoiceParameterPart12",
    "Model_VoiceParameterPart13", "Model_VoiceParameterPart14", "Model_VoiceParameterPart15",
    "Model_VoiceParameterPart16"};

namespace {

// The voice's "type" leaf ("common"/"type" under the model root), or null.
VoiceParameterModel::TypeLeaf* findVoiceTypeLeaf(ModelPart* part) {
    ModelPart* root = part ? part->getRoot() : nullptr;
    return dynamic_cast<VoiceParameterModel::TypeLeaf*>(ModelSrv_tollan::findChildNamed(ModelSrv_tollan::findChildNamed(root, "common"), "type"));
}

// Every index the spec sends takes its initial value, asked of the block with the
// index made current.
template <class Block> void initializeBlock(Block& block, bool notify) {
    auto* spec = block.getSpecification();
    if (!spec) return;
    UINT32 const n = spec->parameterSum();
    for (UINT32 i = 0; i < n; ++i) {
        if (!spec->isEnableUpdate(i)) continue;
        block[i];
        block.set(block.initial(), i, notify);
    }
}

// Switches the element correction off for the guard's lifetime.
class CorrectionOff {
public:
    explicit CorrectionOff(VoiceParameterModel::ElementNode::ExceptionalParam8& block) : block_(block) {
        block_.changeCorrectType(false);
    }
    ~CorrectionOff() { block_.changeCorrectType(true); }
    CorrectionOff(CorrectionOff const&) = delete;
    CorrectionOff& operator=(CorrectionOff const&) = delete;

private:
    VoiceParameterModel::ElementNode::ExceptionalParam8& block_;
};

} // namespace

// ---- common ---------------------------------------------------------------------

VoiceParameterModel::CommonNode::CommonNode(ModelPart* parent, char const* name)
    : ModelNode(parent, name), name(this, "name"), type(this, "type"), param8(this, "param8", &spec) {
    spec.initTypeBase(&type);
}

VoiceParameterModel::CommonNode::~CommonNode() = default;

void VoiceParameterModel::CommonNode::initialize(UINT8 voiceType, bool notify) {
    char image[NameSize] = {};
    char const* text = voiceType == VoiceType_Normal ? "Initialized Voice" : "Initialized Drum";
    std::snprintf(image, sizeof(image), "%s", text);
    name.setToServer(image, ModelPartIndex_All, name.getRoot(), notify);
    type.set(voiceType, notify);
    initializeBlock(param8, notify);
}

// ---- elements -------------------------------------------------------------------

VoiceParameterModel::ElementNode::ExceptionalParam8::ExceptionalParam8(ModelPart* parent, char const* name,
                                                                       Spec* spec)
    : CorrectableParam8(parent, name, spec) {}

VoiceParameterModel::ElementNode::ExceptionalParam8::~ExceptionalParam8() = default;

UINT8 VoiceParameterModel::ElementNode::ExceptionalParam8::stored(UINT32 index) {
    auto const* memory = static_cast<UINT8 const*>(getMemory(index));
    if (memory) return *memory;
    UINT8 value = 0;
    get(value, index, false);
    return value;
}

UINT8 VoiceParameterModel::ElementNode::ExceptionalParam8::initial() {
    ModelPart* element = getParentNode();
    if (getCurrentIndex() == ElementParam8SpecInterface::Index_ElementSwitch && element && element->getId() == 0)
        return 1;
    return ModelParams<UINT8>::initial();
}

template <class StoredAt>
UINT8 VoiceParameterModel::ElementNode::ExceptionalParam8::correctOwnSteps(UINT8 incoming, UINT32 index,
                                                                         StoredAt&& stored) {
    SINT32 value = incoming;
    if (isCorrectType()) {
        // Break points 1 to 4 of the level scaling and of the filter scaling.
        for (UINT32 first : {Index_LevelBreakPoint1, Index_FilterBreakPoint1}) {
            if (index < first || index > first + 3) continue;
            UINT32 point = index - first;
            if (point > 0) {
                SINT32 below = stored(index - 1);
                if (value <= below) {
                    value = below + 1;
                    continue;
                }
            }
            if (point < 3) {
                SINT32 above = stored(index + 1);
                if (value >= above) value = above - 1;
            }
        }
    }
    if (index == Index_EqLowFrequency) {
        UINT8 eqType = stored(Index_EqType);
        if (eqType == 0 && value > EqLowFrequencyMaxOf2Band) value = EqLowFrequencyMaxOf2Band;
        if (eqType == 1 && value < EqLowFrequencyMinOfPeq) value = EqLowFrequencyMinOfPeq;
    }
    if (value < 0) value = 0;
    if (value > 255) value = 255;
    return static_cast<UINT8>(value);
}

bool VoiceParameterModel::ElementNode::ExceptionalParam8::correctMemoryChild(void* element, UINT32 index) {
    *static_cast<UINT8*>(element) =
        correctOwnSteps(*static_cast<UINT8*>(element), index, [this](UINT32 i) { return stored(i); });
    return ModelParams<UINT8>::correctMemoryChild(element, index);
}

namespace {

// The element table's limits by voice type side by side, and the parameters whose
// correction does more than clamp into them (value lists, break points, EQ low
// frequency).
struct ElementLimits {
    std::array<std::array<UINT8, voiceElementParam8SpecSum>, VoiceTypeSum> minimum{};
    std::array<std::array<UINT8, voiceElementParam8SpecSum>, VoiceTypeSum> maximum{};
    std::array<UINT8, voiceElementParam8SpecSum> ruled{}; // 0 or 1
};

// Sixteen values compared at once.
using ElementBytes = UINT8 __attribute__((vector_size(16)));

ElementBytes elementBytesAt(UINT8 const* bytes) {
    ElementBytes v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// True when every lane of a comparison's outcome is set.
template <class Lanes> bool everyLane(Lanes lanes) {
    std::uint64_t halves[2];
    static_assert(sizeof lanes == sizeof halves);
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

ElementLimits const& elementLimits() {
    static ElementLimits const limits = [] {
        ElementLimits l;
        for (UINT32 t = 0; t < VoiceTypeSum; ++t)
            for (UINT32 i = 0; i < voiceElementParam8SpecSum; ++i) {
                l.minimum[t][i] = voiceElementParam8SpecTable[t][i].minimum;
                l.maximum[t][i] = voiceElementParam8SpecTable[t][i].maximum;
            }
        using Block = VoiceParameterModel::ElementNode::ExceptionalParam8;
        for (UINT32 first : {Block::Index_LevelBreakPoint1, Block::Index_FilterBreakPoint1})
            for (UINT32 i = first; i < first + 4; ++i) l.ruled[i] = 1;
        l.ruled[Block::Index_EqLowFrequency] = 1;
        l.ruled[ElementParam8SpecInterface::Index_OutputSelect] = 1;
        l.ruled[ElementParam8SpecInterface::Index_FilterType] = 1;
        return l;
    }();
    return limits;
}

} // namespace

UINT32 VoiceParameterModel::ElementNode::ExceptionalParam8::storeCorrectedImage(void const* source,
                                                                                 ModelSrv_tollan::ModelRoot* root) {
    auto* spec = dynamic_cast<ElementParam8SpecInterface*>(getSpecification());
    if (!spec || &typeid(*spec) != &typeid(ElementParam8SpecInterface)) return CorrectableParam8::storeCorrectedImage(source, root);
    // The store loop reads the memory afresh before each value and skips the value
    // when there is none, so the neighbours are read where they lie.
    auto correct = [this, spec](UINT8& value, UINT32 index) {
        auto const* memory = static_cast<UINT8 const*>(memoryBase());
        value = correctOwnSteps(value, index, [memory](UINT32 i) { return memory[i]; });
        return spec->correctExactly(index, value);
    };
    if (getElementSum() != voiceElementParam8SpecSum) return storeCorrectedUnforcedWith(source, root, correct);
    // Most values of an image equal the stored ones and lie inside their limits:
    // their correction keeps them and their store does nothing. Nothing is stored
    // while passing over them, so the voice type stays as read at the run's start.
    ElementLimits const& limits = elementLimits();
    auto const* incoming = static_cast<UINT8 const*>(source);
    auto passOver = [&limits, spec, incoming](unsigned char const* memory, UINT32 first) {
        UINT32 const type = spec->ownTypeIndx();
        UINT8 const* minimum = limits.minimum[type].data();
        UINT8 const* maximum = limits.maximum[type].data();
        UINT8 const* ruled = limits.ruled.data();
        UINT32 i = first;
        for (; i + 16 <= voiceElementParam8SpecSum; i += 16) {
            ElementBytes const in = elementBytesAt(incoming + i);
            auto const kept = (in == elementBytesAt(memory + i)) & (in >= elementBytesAt(minimum + i)) &
                              (in <= elementBytesAt(maximum + i)) & (elementBytesAt(ruled + i) == 0);
            if (!everyLane(kept)) break;
        }
        while (i < voiceElementParam8SpecSum && !ruled[i] && incoming[i] == memory[i] && incoming[i] >= minimum[i] &&
               incoming[i] <= maximum[i])
            ++i;
        return i - first;
    };
    return storeCorrectedUnforcedWith(source, root, correct, passOver);
}

VoiceParameterModel::ElementNode::ElementNode(ModelPart* parent, char const* name, ElementParam8SpecInterface* spec8,
                                              VoiceElementParam16SpecInterface* spec16)
    : ModelNode(parent, name), param8(this, "param8", spec8), param16(this, "param16", spec16) {}

VoiceParameterModel::ElementNode::~ElementNode() = default;

void VoiceParameterModel::ElementNode::initialize(bool notify) {
    {
        CorrectionOff off(param8);
        initializeBlock(param8, notify);
    }
    initializeBlock(param16, notify);
}

VoiceParameterModel::ElementNodeArray::ElementNodeArray(ModelPart* parent, char const* name, UINT32 count)
    : ModelNode(parent, name) {
    elements_.reserve(count);
    for (UINT32 i = 0; i < count; ++i) elements_.push_back(std::make_unique<ElementNode>(this, nullptr, &spec8, &spec16));
    bindVoiceType(findVoiceTypeLeaf(this));
}

VoiceParameterModel::ElementNodeArray::~ElementNodeArray() {
    while (!elements_.empty()) elements_.pop_back();
}

VoiceParameterModel::ElementNode& VoiceParameterModel::ElementNodeArray::operator[](UINT32 index) {
    if (index < elements_.size()) return *elements_[index];
    UDebug::dumpDummy("ModelNodeArray::operator[] :: don't have a child part. / id [%d]\n", static_cast<int>(index));
    if (!outside_) outside_ = std::make_unique<ElementNode>(nullptr, nullptr, &spec8, &spec16);
    return *outside_;
}

void VoiceParameterModel::ElementNodeArray::bindVoiceType(TypeLeaf* leaf) {
    spec8.initTypeBase(leaf);
    spec16.initTypeBase(leaf);
}

// ---- audition -------------------------------------------------------------------

VoiceParameterModel::AuditionNode::AuditionNode(ModelPart* parent, char const* name)
    : ModelNode(parent, name), param8(this, "param8", &spec8), param16(this, "param16", &spec16) {}

VoiceParameterModel::AuditionNode::~AuditionNode() = default;

void VoiceParameterModel::AuditionNode::initialize(UINT8, bool notify) {
    initializeBlock(param8, notify);
    initializeBlock(param16, notify);
}

// ---- model ----------------------------------------------------------------------

VoiceParameterModel::VoiceParameterModel(EvtSrv_tollan::EventPortManager* manager, UINT32 part,
                                         VoiceModelSpec const& spec)
    : CustomModelRoot(manager), common(this, "common"), insertion(this, "insertion", spec.insBlockSum),
      elements(this, "elements", spec.elementSum), audition(this, "audition"), part_(part),
      elementSum_(spec.elementSum), insBlockSum_(spec.insBlockSum) {
    // The insertion node looked for the type leaf while the tree was being built.
    insertion.bindVoiceType(&common.type);
    elements.bindVoiceType(&common.type);
}

VoiceParameterModel::~VoiceParameterModel() = default;

void VoiceParameterModel::initialize(UINT8 voiceType, bool notify) {
    common.initialize(voiceType, notify);
    insertion.initialize(notify);
    UINT32 n = elements.getElementCount();
    if (voiceType == VoiceType_Normal && n > NormalVoiceElementSum) n = NormalVoiceElementSum;
    for (UINT32 i = 0; i < n; ++i) elements[i].initialize(notify);
    audition.initialize(voiceType, notify);
}

// Every block the update and reflect switches reach; the "type" leaf is not one.
template <class F> void VoiceParameterModel::forEachSwitchedBlock(F const& f) {
    f(common.name);
    f(common.param8);
    f(insertion.param8);
    f(insertion.param16);
    UINT32 const blocks = insertion.blocks.getElementCount() < 2 ? insertion.blocks.getElementCount() : 2;
    for (UINT32 i = 0; i < blocks; ++i) f(insertion.blocks[i].param16);
    for (UINT32 i = 0; i < elements.getElementCount(); ++i) {
        f(elements[i].param8);
        f(elements[i].param16);
    }
    f(audition.param8);
    f(audition.param16);
}

void VoiceParameterModel::enableUpdate(bool on) {
    forEachSwitchedBlock([on](auto& block) { block.enableUpdate(on); });
}

void VoiceParameterModel::enableReflect(bool on) {
    forEachSwitchedBlock([on](auto& block) { block.enableReflect(on); });
}

// ---- map --------------------------------------------------------------------------

void VoiceParameterModelMap::Release::operator()(VoiceParameterModel* model) const {
    if (!model) return;
    model->stop();
    ModelSrv_tollan::ModelRoot::releaseModel(model);
}

VoiceParameterModelMap::VoiceParameterModelMap(EvtSrv_tollan::EventPortManager* manager, VoiceModelSpec const& spec,
                                               bool createAll)
    : byPart_(spec.partSum, nullptr), manager_(manager), partSum_(spec.partSum), elementSum_(spec.elementSum),
      insBlockSum_(spec.insBlockSum) {
    if (!createAll) return;
    for (UINT32 part = 0; part < partSum_; ++part) enter(part, Owned(new VoiceParameterModel(manager_, part, spec)));
}

VoiceParameterModelMap::~VoiceParameterModelMap() {
    // A model stopping here finds itself and those before it gone, as the map tells.
    for (auto& [part, model] : models_) {
        if (part < byPart_.size()) byPart_[part] = nullptr;
        model.reset();
    }
    models_.clear();
}

VoiceParameterModel* VoiceParameterModelMap::enter(UINT32 part, Owned model) {
    VoiceParameterModel* raw = model.get();
    models_.emplace(part, std::move(model));
    if (part < byPart_.size()) byPart_[part] = raw;
    return raw;
}

VoiceParameterModel* VoiceParameterModelMap::parts(UINT32 part) {
    auto it = models_.find(part);
    if (it != models_.end()) return it->second.get();
    VoiceModelSpec const single{1, insBlockSum_, elementSum_};
    VoiceParameterModel* raw = enter(part, Owned(new VoiceParameterModel(manager_, part, single)));
    raw->startAsLocalServer("", false);
    return raw;
}

VoiceParameterModel* VoiceParameterModelMap::find(UINT32 part) const {
    if (part < byPart_.size()) return byPart_[part];
    auto it = models_.find(part);
    return it == models_.end() ? nullptr : it->second.get();
}

void VoiceParameterModelMap::startAsServer(char const* const* names, bool flag, UINT32 nameSum) {
    for (UINT32 part = 0; part < partSum_; ++part) {
        VoiceParameterModel* model = find(part);
        if (model && names && part < nameSum && names[part]) model->startAsServer(names[part], flag);
    }
}

void VoiceParameterModelMap::startAsLocalServer(char const* const* names, bool flag, UINT32 nameSum) {
    for (UINT32 part = 0; part < partSum_; ++part) {
        VoiceParameterModel* model = find(part);
        if (model && names && part < nameSum && names[part]) model->startAsLocalServer(names[part], flag);
    }
}

void VoiceParameterModelMap::start() {
    for (UINT32 part = 0; part < partSum_; ++part)
        if (VoiceParameterModel* model = find(part)) model->startAsLocalServer("", false);
}

void VoiceParameterModelMap::initialize() {
    for (UINT32 part = 0; part < partSum_; ++part)
        if (VoiceParameterModel* model = find(part)) model->initialize(VoiceParameterModel::VoiceType_Normal);
}

} // namespace CMA_tollan
