#pragma once
// Parameter blocks: arrays of 8-, 16- or 32-bit values whose limits, initial
// values, names, value names and type behaviour come from the block's
// ParameterSpecInterface (a class that reads the block's parameter table). Values are clamped into range on every store; steps stop at
// the limits; a change of the type parameter re-initialises the type-dependent
// parameters.
#include "services/events/UDebug.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelRoot.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>

namespace ModelSrv_tollan {

template <class T> class ModelParameters;

template <class T> class ParameterSpecInterface {
public:
    virtual ~ParameterSpecInterface() = default;

    // Provided by each block's own class, from its parameter table.
    virtual void init(ModelParameters<T>* block) = 0;
    // True when the block's type changed.
    virtual bool changeType(T& value, UINT32 index, ModelParameters<T>* block) = 0;
    // Index of the first parameter that depends on the type.
    virtual UINT32 changeTypeParameterSum() = 0;
    virtual bool isChangeTypeTriggerParameter(UINT32 index) = 0;
    virtual void enableInitAtChangeType(bool on) = 0;
    virtual UINT32 currentType() = 0;
    virtual UINT32 typeSum() = 0;
    virtual char const* typeName(UINT32 type, UINT8 form) = 0;
    virtual UINT32 currentInitial() = 0;
    virtual UINT32 initialSum() = 0;
    virtual char const* initialName(UINT32 initial, UINT8 form) = 0;
    virtual UINT32 parameterSum() = 0;
    virtual char const* parameterName(UINT32 index, UINT8 form) = 0;
    virtual UINT32 sum(UINT32 index) = 0;
    virtual T initial(UINT32 index) = 0;
    virtual T maximum(UINT32 index) = 0;
    virtual T minimum(UINT32 index) = 0;
    virtual T center(UINT32 index) = 0;
    virtual bool isNeedConvertName(UINT32 index) = 0;
    virtual char const* nameFromIndex(UINT32 index, UINT8 form, UINT8 format, UINT32 valueIndex) = 0;
    virtual char const* nameFromValue(UINT32 index, UINT8 form, UINT8 format, T const& value) = 0;
    virtual bool isEnableUpdate(UINT32 index) = 0;

    // Generic behaviour.
    virtual bool indexFromName(UINT32 index, UINT8 form, UINT8 format, char const* name, UINT32* position) {
        if (!name || !isNeedConvertName(index)) return false;
        UINT32 n = sum(index);
        for (UINT32 p = 0; p < n; ++p) {
            char const* candidate = nameFromIndex(index, form, format, p);
            if (candidate && std::strcmp(candidate, name) == 0) {
                if (position) *position = p;
                return true;
            }
        }
        return false;
    }
    virtual UINT32 indexFromValue(UINT32 index, T const& value) {
        return static_cast<UINT32>(value - minimum(index));
    }
    virtual bool valueFromName(UINT32 index, UINT8 form, UINT8 format, char const* name, T* value) {
        UINT32 position = 0;
        if (!indexFromName(index, form, format, name, &position)) return false;
        if (value) *value = valueFromIndex(index, position);
        return true;
    }
    virtual T valueFromIndex(UINT32 index, UINT32 position) { return static_cast<T>(minimum(index) + position); }
    virtual bool increase(ModelParameters<T>&, UINT32 index, T& value) {
        if (value < maximum(index)) {
            value = static_cast<T>(value + 1);
            return true;
        }
        UDebug::dumpDummy("ParameterSpecInterface::increase:: over maximum value.\n");
        return false;
    }
    virtual bool decrease(ModelParameters<T>&, UINT32 index, T& value) {
        if (value > minimum(index)) {
            value = static_cast<T>(value - 1);
            return true;
        }
        UDebug::dumpDummy("ParameterSpecInterface::decrease:: under minimum value.\n");
        return false;
    }
    // Clamps; parameter values are never refused.
    virtual bool correct(ModelParameters<T>&, UINT32 index, T& value) {
        if (value > maximum(index)) {
            value = maximum(index);
            UDebug::dumpDummy("ParameterSpecInterface::correct:: over maximum value.\n");
        } else if (value < minimum(index)) {
            value = minimum(index);
            UDebug::dumpDummy("ParameterSpecInterface::correct:: under minimum value.\n");
        }
        return true;
    }
};

template <class T> class ModelParameters : public ModelLeavesBase<T> {
    static_assert(std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) <= 4);

public:
    using Spec = ParameterSpecInterface<T>;

    // The ParameterSpecInterface is not owned: the owning model keeps it alive.
    ModelParameters(ModelPart* parent, char const* name, Spec* table)
        : ModelLeavesBase<T>(parent, name, nullptr, table ? table->parameterSum() : 0),
          spec_(table) {
        if (spec_) spec_->init(this);
    }

    Spec* getSpecification() const { return spec_; }

    // Selects the parameter that the per-parameter operations below address.
    ModelParameters& operator[](UINT32 index) {
        ModelLeavesBase<T>::operator[](index);
        return *this;
    }

    UINT32 getElementNames(std::vector<std::string>& names) override {
        if (!spec_) return ModelResult_NotHandled;
        UINT32 n = spec_->parameterSum();
        for (UINT32 i = 0; i < n; ++i) {
            char const* name = spec_->parameterName(i, 255);
            names.emplace_back(name ? name : "");
        }
        return ModelResult_Done;
    }

    // A single parameter of a block of exactly this class, served here, goes the
    // store path with the class's own steps called directly: clamp, compare, copy,
    // updaters, remote subscribers, type change, in the same order and with the
    // same outcome as the general way, which every other case takes.
    UINT32 set(T const& value, UINT32 index, bool force = false) override {
        if (&typeid(*this) != &typeid(ModelParameters) || !spec_ || index >= this->count_)
            return ModelLeavesBase<T>::set(value, index, force);
        ModelRoot* root = rootOfBlock();
        if (!root || !root->isServer()) return this->setToServer(&value, index, root, force);
        auto* memory = static_cast<unsigned char*>(this->memoryBase());
        if (!memory) return ModelResult_NotFound;
        memory += std::size_t(index) * sizeof(T);
        T v = value;
        if (!spec_->correct(*this, index, v)) return ModelResult_Done;
        if (!force && std::memcmp(memory, &v, sizeof(T)) == 0) return ModelResult_Done;
        std::memcpy(memory, &v, sizeof(T));
        if (!spec_->isEnableUpdate(index)) return ModelResult_Done;
        afterUpdateSent(sendPlainUpdate(&v, index, root), &v, index, root);
        return ModelResult_Done;
    }

    UINT32 sendUpdate(void* value, UINT32 index, ModelRoot* root, UINT32 subscriberId) override {
        if (!spec_ || index == ModelPartIndex_All) return ModelPart::sendUpdate(value, index, root, subscriberId);
        if (!spec_->isEnableUpdate(index)) return ModelResult_NotHandled;
        return afterUpdateSent(ModelPart::sendUpdate(value, index, root, subscriberId), value, index, root);
    }

    UINT32 inc(UINT32 index, bool force = false) override {
        if (!spec_) return ModelResult_NotHandled;
        T v{};
        UINT32 r = this->get(v, index, false);
        if (r != ModelResult_Done) return r;
        spec_->increase(*this, index, v);
        return this->set(v, index, force);
    }
    UINT32 dec(UINT32 index, bool force = false) override {
        if (!spec_) return ModelResult_NotHandled;
        T v{};
        UINT32 r = this->get(v, index, false);
        if (r != ModelResult_Done) return r;
        spec_->decrease(*this, index, v);
        return this->set(v, index, force);
    }
    UINT32 encodeChild(EvtSrv_tollan::MemoryHolder& holder, void const* element) override {
        return leafcodec::encodeScalar<T>(holder, element);
    }
    UINT32 decodeChild(EvtSrv_tollan::MemoryHolder& holder, void* element) override {
        return leafcodec::decodeScalar<T>(holder, element);
    }
    UINT32 toStringChild(std::ostringstream& stream, void const* element, UINT32 index) override {
        T v = leafcodec::load<T>(element);
        if (spec_ && spec_->isNeedConvertName(index)) {
            if (char const* name = spec_->nameFromValue(index, 255, StringFormat_Void, v)) {
                stream << name << delmtr;
                return ModelResult_Done;
            }
        }
        return leafcodec::toStringScalar<T>(stream, element);
    }
    // The stream's whole text is tried as a value name first (a single parameter
    // set from its displayed name); otherwise the value name at the stream's
    // position, and only then a decimal number.
    UINT32 fromStringChild(std::istringstream& stream, void* element, UINT32 index) override {
        if (spec_) {
            std::string text = stream.str();
            T v{};
            bool found = spec_->valueFromName(index, 255, StringFormat_Void, text.c_str(), &v);
            if (!found) {
                // The text form writes a separator after the name.
                std::size_t end = text.find_last_not_of(" \t\r\n");
                if (end != std::string::npos && end + 1 < text.size()) {
                    text.resize(end + 1);
                    found = spec_->valueFromName(index, 255, StringFormat_Void, text.c_str(), &v);
                }
            }
            if (found) {
                std::memcpy(element, &v, sizeof(T));
                stream.seekg(0, std::ios::end);
                return ModelResult_Done;
            }
        }
        if (spec_ && spec_->isNeedConvertName(index)) {
            // Inside a longer text (a whole block as its text form writes it) the
            // name comes first: names such as "1" or "+10" also read as numbers.
            T v{};
            if (readValueName(stream, index, v)) {
                std::memcpy(element, &v, sizeof(T));
                return ModelResult_Done;
            }
        }
        return leafcodec::fromStringScalar<T>(stream, element);
    }
    bool correctMemoryChild(void* element, UINT32 index) override {
        if (!spec_) return true;
        T v = leafcodec::load<T>(element);
        bool ok = spec_->correct(*this, index, v);
        std::memcpy(element, &v, sizeof(T));
        return ok;
    }
    UINT32 maximum(T& out) override {
        if (!spec_) return 0;
        out = spec_->maximum(this->currentIndex_);
        return ModelResult_Done;
    }
    UINT32 minimum(T& out) override {
        if (!spec_) return 0;
        out = spec_->minimum(this->currentIndex_);
        return ModelResult_Done;
    }

    // Every parameter from first to last takes its initial value; the last store's
    // result, or last when first is above last.
    virtual UINT32 initilalize(ModelRoot* root, UINT32 first, UINT32 last) {
        UINT32 r = last;
        if (!spec_) return r;
        for (UINT32 index = first; index <= last && index < this->count_; ++index) {
            T v = spec_->initial(index);
            r = this->setToServer(&v, index, root, false);
            if (index == last) break;
        }
        return r;
    }
    virtual UINT32 sendInitialize(ModelRoot* root) { return this->sendEvent(root, EvtTyp_Model_Initialize); }

    virtual UINT32 currentType() { return spec_ ? spec_->currentType() : 0; }
    virtual UINT32 typeSum() { return spec_ ? spec_->typeSum() : 0; }
    virtual char const* typeName(UINT8 form) { return spec_ ? spec_->typeName(this->currentIndex_, form) : nullptr; }
    virtual UINT32 currentInitial() { return spec_ ? spec_->currentInitial() : 0; }
    virtual UINT32 initialSum() { return spec_ ? spec_->initialSum() : 0; }
    virtual char const* initialName(UINT8 form) {
        return spec_ ? spec_->initialName(this->currentIndex_, form) : nullptr;
    }
    virtual UINT32 sum() { return spec_ ? spec_->sum(this->currentIndex_) : 0; }
    virtual T initial() { return spec_ ? spec_->initial(this->currentIndex_) : T{}; }
    virtual bool indexFromName(UINT8 form, UINT8 format, char const* name, UINT32* position) {
        return spec_ && spec_->indexFromName(this->currentIndex_, form, format, name, position);
    }
    virtual UINT32 indexFromValue(T const& value) { return spec_ ? spec_->indexFromValue(this->currentIndex_, value) : 0; }
    virtual bool valueFromName(UINT8 form, UINT8 format, char const* name, T* value) {
        return spec_ && spec_->valueFromName(this->currentIndex_, form, format, name, value);
    }
    virtual T valueFromIndex(UINT32 position) { return spec_ ? spec_->valueFromIndex(this->currentIndex_, position) : T{}; }

protected:
    typename ModelLeavesBase<T>::ElementStore elementStore() const override {
        using Store = typename ModelLeavesBase<T>::ElementStore;
        return typeid(*this) == typeid(ModelParameters) ? Store::Corrected : Store::Custom;
    }

private:
    // After a parameter's update went out: a change of the type parameter
    // re-initialises the parameters that depend on the type. Returns r.
    UINT32 afterUpdateSent(UINT32 r, void const* value, UINT32 index, ModelRoot* root) {
        if (!spec_->isChangeTypeTriggerParameter(index)) return r;
        changeTypeAfterUpdate(value, index, root);
        return r;
    }
    void changeTypeAfterUpdate(void const* value, UINT32 index, ModelRoot* root) {
        T v = leafcodec::load<T>(value);
        if (!spec_->changeType(v, index, this)) return;
        UINT32 n = spec_->parameterSum();
        if (n > 0) initilalize(root, spec_->changeTypeParameterSum(), n - 1);
        sendInitialize(root);
    }

    ModelRoot* rootOfBlock() { return this->getRoot(); }

    // ModelPart::sendUpdate to every subscriber, for one element of a block of
    // exactly this class: the server's own updaters first, then the clients,
    // unless an updater stored a newer value meanwhile.
    UINT32 sendPlainUpdate(T* value, UINT32 index, ModelRoot* root) {
        std::vector<UINT32> const* ids = this->getSubscriberIds();
        if (!ids) return ModelResult_NotHandled;
        if (std::find(ids->begin(), ids->end(), SubscriberId_Server) != ids->end()) {
            // ModelLeavesBase::update of one element.
            T const v = *value;
            this->forEachUpdater([&](typename ModelLeavesBase<T>::Updater* u) { u->update(this, v, index); });
            void* memory = ModelLeavesBase<T>::getMemory(index);
            if (memory && std::memcmp(memory, value, sizeof(T)) != 0) return ModelResult_Done;
            ids = this->getSubscriberIds();
            if (ids && ids->size() == 1 && ids->front() == SubscriberId_Server) return ModelResult_Done;
        }
        return root->sendUpdateToClient(this, value, index, SubscriberId_Void);
    }

    // The longest value name of the parameter that the text holds at the stream's
    // position and that ends at white space or at the end of the text. Names may
    // hold blanks, leading ones too, so a name starts right after the one separator
    // that follows the previous token. The stream is left on the separator after
    // the name, as a token read with >> leaves it.
    bool readValueName(std::istringstream& stream, UINT32 index, T& value) {
        std::streampos at = stream.tellg();
        if (at == std::streampos(-1)) return false;
        std::string_view text = stream.view();
        auto pos = static_cast<std::size_t>(at);
        if (pos > text.size()) return false;
        // A reader that took the separator along leaves the name's own first blank.
        std::size_t starts[2] = {pos, pos};
        std::size_t startSum = 1;
        if (pos > 0 && pos < text.size() && text[pos] == delmtr[0]) {
            starts[0] = pos + 1;
            startSum = 2;
        }
        UINT32 const n = spec_->sum(index);
        for (std::size_t s = 0; s < startSum; ++s) {
            std::string_view rest = text.substr(starts[s]);
            bool found = false;
            std::size_t bestLength = 0;
            UINT32 best = 0;
            for (UINT32 p = 0; p < n; ++p) {
                char const* name = spec_->nameFromIndex(index, 255, StringFormat_Void, p);
                if (!name) continue;
                std::string_view candidate(name);
                if (found && candidate.size() <= bestLength) continue;
                // An empty name is only its separator: it needs one, and cannot
                // start on the separator of the previous token.
                if (candidate.empty() && (s > 0 || rest.empty())) continue;
                if (rest.substr(0, candidate.size()) != candidate) continue;
                if (candidate.size() < rest.size() &&
                    !std::isspace(static_cast<unsigned char>(rest[candidate.size()])))
                    continue;
                found = true;
                bestLength = candidate.size();
                best = p;
            }
            if (found) {
                value = spec_->valueFromIndex(index, best);
                stream.seekg(static_cast<std::streamoff>(starts[s] + bestLength));
                return true;
            }
        }
        return false;
    }

    Spec* spec_;
};

} // namespace ModelSrv_tollan
