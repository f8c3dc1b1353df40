#include "instrument/model/VoiceParameterModel.h"

#include "instrument/model/ExactClass.h"
#include "services/model/ModelRoot.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The parameters whose correction does more than clamp.
constexpr UINT32 elementRuledIndexes[] = {
    VoiceParameterModel::ElementNode::ExceptionalParam8::Index_LevelBreakPoint1,
    VoiceParameterModel::ElementNode::ExceptionalParam8::Index_LevelBreakPoint1 + 1,
    VoiceParameterModel::ElementNode::ExceptionalParam8::Index_LevelBreakPoint1 + 2,
    VoiceParameterModel::ElementNode::ExceptionalParam8::Index_LevelBreakPoint1 + 3,
    VoiceParameterModel::ElementNode::ExceptionalParam8::Index_FilterBreakPoint1,
    VoiceParameterModel::ElementNode::ExceptionalParam8::Index_FilterBreakPoint1 + 1,
    VoiceParameterModel::ElementNode::ExceptionalParam8::Index_FilterBreakPoint1 + 2,
    VoiceParameterModel::ElementNode::ExceptionalParam8::Index_FilterBreakPoint1 + 3,
    VoiceParameterModel::ElementNode::ExceptionalParam8::Index_EqLowFrequency,
    ElementParam8SpecInterface::Index_OutputSelect,
    ElementParam8SpecInterface::Index_FilterType,
};

ElementLimits const& elementLimits() {
    static ElementLimits const limits = [] {
        ElementLimits l;
        for (UINT32 t = 0; t < VoiceTypeSum; ++t)
            for (UINT32 i = 0; i < voiceElementParam8SpecSum; ++i) {
                l.minimum[t][i] = voiceElementParam8SpecTable[t][i].minimum;
                l.maximum[t][i] = voiceElementParam8SpecTable[t][i].maximum;
            }
        for (UINT32 i : elementRuledIndexes) l.ruled[i] = 1;
        return l;
    }();
    return limits;
}

// The rows of one voice type, and the image against the stored values.
struct ElementRows {
    UINT8 const* minimum;
    UINT8 const* maximum;
    UINT8 const* ruled;
    UINT8 const* incoming;
    UINT8 const* stored;

    ElementRows(ElementLimits const& limits, UINT32 type, UINT8 const* in, UINT8 const* memory)
        : minimum(limits.minimum[type].data()), maximum(limits.maximum[type].data()), ruled(limits.ruled.data()),
          incoming(in), stored(memory) {}

    // Equal to the stored value, inside the type's limits and not ruled.
    bool kept(UINT32 i) const {
        return !ruled[i] && incoming[i] == stored[i] && incoming[i] >= minimum[i] && incoming[i] <= maximum[i];
    }
#if defined(__SSE2__)
    // kept for the sixteen values from at on, one bit each.
    unsigned keptLanes(UINT32 at) const {
        auto load = [at](UINT8 const* bytes) { return _mm_loadu_si128(reinterpret_cast<__m128i const*>(bytes + at)); };
        __m128i const in = load(incoming);
        __m128i const same = _mm_cmpeq_epi8(in, load(stored));
        __m128i const aboveMinimum = _mm_cmpeq_epi8(_mm_max_epu8(in, load(minimum)), in);
        __m128i const belowMaximum = _mm_cmpeq_epi8(_mm_min_epu8(in, load(maximum)), in);
        __m128i const free = _mm_cmpeq_epi8(load(ruled), _mm_setzero_si128());
        __m128i const all = _mm_and_si128(_mm_and_si128(same, free), _mm_and_si128(aboveMinimum, belowMaximum));
        return static_cast<unsigned>(_mm_movemask_epi8(all));
    }
#endif
    // How many values from first on are kept, one after the other.
    UINT32 keptRunFrom(UINT32 first) const {
        UINT32 i = first;
#if defined(__SSE2__)
        for (; i + 16 <= voiceElementParam8SpecSum; i += 16)
            if (keptLanes(i) != 0xFFFFu) break;
#endif
        while (i < voiceElementParam8SpecSum && kept(i)) ++i;
        return i - first;
    }
};

// Which values of a whole element image can be passed over, one bit a value: mark
// sets the kept ones (ElementRows::kept); the ruled ones are set one by one where
// their correction keeps them.
struct ElementKept {
    static constexpr UINT32 Words = (voiceElementParam8SpecSum + 63) / 64;
    std::uint64_t bits[Words] = {};

    void mark(ElementRows const& rows) {
        std::fill(std::begin(bits), std::end(bits), std::uint64_t{0});
        UINT32 i = 0;
#if defined(__SSE2__)
        // Sixteen values at a time; the last sixteen may overlap those before.
        static_assert(voiceElementParam8SpecSum >= 16);
        for (; i + 16 <= voiceElementParam8SpecSum; i += 16) bits[i / 64] |= std::uint64_t{rows.keptLanes(i)} << (i % 64);
        if (i < voiceElementParam8SpecSum) {
            UINT32 const at = voiceElementParam8SpecSum - 16;
            std::uint64_t const tail = std::uint64_t{rows.keptLanes(at)} >> (i - at);
            bits[i / 64] |= tail << (i % 64);
            if (i % 64 + (voiceElementParam8SpecSum - i) > 64) bits[i / 64 + 1] |= tail >> (64 - i % 64);
            i = voiceElementParam8SpecSum;
        }
#endif
        for (; i < voiceElementParam8SpecSum; ++i)
            if (rows.kept(i)) set(i);
    }
    void set(UINT32 index) { bits[index / 64] |= std::uint64_t{1} << (index % 64); }
    bool all() const {
        for (UINT32 w = 0; w < Words; ++w) {
            UINT32 const rest = voiceElementParam8SpecSum - w * 64;
            std::uint64_t const full = rest >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << rest) - 1;
            if (bits[w] != full) return false;
        }
        return true;
    }
    // How many values from first on are marked, one after the other.
    UINT32 runFrom(UINT32 first) const {
        UINT32 i = first;
        while (i < voiceElementParam8SpecSum) {
            std::uint64_t const word = bits[i / 64] >> (i % 64);
            UINT32 const left = 64 - i % 64;
            std::uint64_t const gaps = ~word & (left == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1);
            if (gaps == 0) {
                i += left;
                continue;
            }
            i += static_cast<UINT32>(__builtin_ctzll(gaps));
            break;
        }
        return (i < voiceElementParam8SpecSum ? i : voiceElementParam8SpecSum) - first;
    }
};

} // namespace

ElementParam8SpecInterface* VoiceParameterModel::ElementNode::ExceptionalParam8::exactSpec() {
    return exactly<ElementParam8SpecInterface>(getSpecification());
}

template <class Kept>
void VoiceParameterModel::ElementNode::ExceptionalParam8::markKept(Kept& kept, ElementParam8SpecInterface* spec,
                                                                 UINT8 const* incoming, UINT8 const* memory) {
    ElementLimits const& limits = elementLimits();
    UINT32 const type = spec->ownTypeIndx();
    kept.mark(ElementRows(limits, type, incoming, memory));
    // A ruled value equal to the stored one whose own steps keep it, and that the
    // spec then keeps (inside its list and limits) or refuses (outside its list):
    // either way its store does nothing.
    for (UINT32 index : elementRuledIndexes) {
        UINT8 const value = incoming[index];
        if (value != memory[index]) continue;
        if (correctOwnSteps(value, index, [memory](UINT32 i) { return memory[i]; }) != value) continue;
        SpecValueList const list = spec->valueList(index);
        if ((!list.empty() && !list.contains(value)) ||
            (value >= limits.minimum[type][index] && value <= limits.maximum[type][index]))
            kept.set(index);
    }
}

bool VoiceParameterModel::ElementNode::ExceptionalParam8::storesNothingOf(void const* image) {
    // What ModelParams::deserialize and the whole-image store would do with it.
    if (!updateSwitch || reflectSwitch || !image || getElementSum() != voiceElementParam8SpecSum) return false;
    ElementParam8SpecInterface* const spec = exactSpec();
    auto const* memory = static_cast<UINT8 const*>(memoryBase());
    if (!spec || !memory) return false;
    // Every value it passes over equals the stored one.
    if (std::memcmp(image, memory, voiceElementParam8SpecSum) != 0) return false;
    ElementKept kept;
    markKept(kept, spec, static_cast<UINT8 const*>(image), memory);
    return kept.all();
}

UINT32 VoiceParameterModel::ElementNode::ExceptionalParam8::storeCorrectedImage(void const* source,
                                                                                 ModelSrv_tollan::ModelRoot* root) {
    ElementParam8SpecInterface* const spec = exactSpec();
    if (!spec) return CorrectableParam8::storeCorrectedImage(source, root);
    // The store loop reads the memory afresh before each value and skips the value
    // when there is none, so the neighbours are read where they lie.
    auto correct = [this, spec](UINT8& value, UINT32 index) {
        auto const* memory = static_cast<UINT8 const*>(memoryBase());
        value = correctOwnSteps(value, index, [memory](UINT32 i) { return memory[i]; });
        return spec->correctExactly(index, value);
    };
    if (getElementSum() != voiceElementParam8SpecSum) return storeCorrectedUnforcedWith(source, root, correct);
    // Most values of an image equal the stored ones and lie inside their limits:
    // their correction keeps them and their store does nothing. Until the first
    // store the whole block is marked once, ruled values included (most images
    // change nothing in most blocks); after it the memory or the voice type may
    // have changed, so each run is looked for afresh where it starts, and a ruled
    // value goes the value's own way. Nothing is stored while passing over values.
    auto const* incoming = static_cast<UINT8 const*>(source);
    ElementKept kept;
    unsigned char const* marked = nullptr;
    auto passOver = [&](unsigned char const* memory, UINT32 first, UINT32 stores) {
        if (stores != 0) return ElementRows(elementLimits(), spec->ownTypeIndx(), incoming, memory).keptRunFrom(first);
        if (marked != memory) {
            markKept(kept, spec, incoming, memory);
            marked = memory;
        }
        return kept.runFrom(first);
    };
    return storeCorrectedUnforcedWith(source, root, correct, passOver);
}

VoiceParameterModel::ElementNode::ElementNode(ModelPart* parent, char const* name, ElementParam8SpecInterface* spec8,
                                              VoiceElementParam16SpecInterface* spec16)
    : ModelNode(parent, name), param8(this, "param8", spec8), param16(this, "param16", spec16) {}

VoiceParameterModel::ElementNode::~ElementNode() = default;

namespace {

// True when an unforced store of the whole image into an element's 16-bit block
// would store nothing: the block takes values, every value equals the stored one,
// and the spec's clamp (exactly the element table's) keeps it.
bool elementParam16StoresNothingOf(ModelParams<UINT16>& block, unsigned char const* image) {
    if (!block.updateSwitch || block.reflectSwitch) return false;
    auto* spec = exactly<VoiceElementParam16SpecInterface>(block.getSpecification());
    if (!spec) return false;
    auto const* memory = static_cast<unsigned char const*>(block.getMemory(ModelPartIndex_All));
    if (!memory) return false;
    UINT32 const n = block.getElementSum();
    if (std::memcmp(memory, image, std::size_t(n) * sizeof(UINT16)) != 0) return false;
    for (UINT32 i = 0; i < n; ++i) {
        UINT16 value;
        std::memcpy(&value, image + std::size_t(i) * sizeof(UINT16), sizeof value);
        UINT16 minimum = 0;
        UINT16 maximum = 0;
        spec->tableLimitsOwnType(i, minimum, maximum);
        if (value < minimum || value > maximum) return false;
    }
    return true;
}

} // namespace

bool VoiceParameterModel::ElementNode::holdsOwnBlocks() const {
    auto const& children = getChildren();
    return children.size() == 2 && children[0] == &param8 && children[1] == &param16;
}

UINT32 VoiceParameterModel::ElementNode::getMemorySize(UINT32 index) {
    if (index != ModelPartIndex_All || !holdsOwnBlocks()) return ModelNode::getMemorySize(index);
    return ModelSrv_tollan::roundUp4(param8.getMemorySize(index)) + ModelSrv_tollan::roundUp4(param16.getMemorySize(index));
}

UINT32 VoiceParameterModel::ElementNode::deserialize(void const* source, UINT32 index, ModelSrv_tollan::ModelRoot* root,
                                                     bool force) {
    if (force || !source || !holdsOwnBlocks()) return ModelNode::deserialize(source, index, root, force);
    UINT32 const size8 = ModelSrv_tollan::roundUp4(param8.getMemorySize(ModelPartIndex_All));
    auto const* image = static_cast<unsigned char const*>(source);
    if (!param8.storesNothingOf(image) || !elementParam16StoresNothingOf(param16, image + size8))
        return ModelNode::deserialize(source, index, root, force);
    return size8 + ModelSrv_tollan::roundUp4(param16.getMemorySize(ModelPartIndex_All));
}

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
