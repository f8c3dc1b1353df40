#pragma once
// Leaves: the model parts that hold values. A single value (ModelLeafBase,
// ModelLeaf), a single value with fixed limits (ModelLeafLimit), a character
// string of fixed capacity (ModelLeafString) and an array of values
// (ModelLeavesBase, ModelLeaves). Every leaf is an update manager. Reads and
// writes go through the part's client operations, so a leaf behaves the same in
// a server, a local server and a client.
#include "services/events/Convertor.h"
#include "services/events/UDebug.h"
#include "services/model/ModelUpdater.h"
#include "services/model/ModelWholeStore.h"

#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace ModelSrv_tollan {

namespace leafcodec {

// One scalar in its 4-byte slot.
template <class T> UINT32 encodeScalar(EvtSrv_tollan::MemoryHolder& holder, void const* value) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
    T v;
    std::memcpy(&v, value, sizeof(T));
    EvtSrv_tollan::Convertor::encodeBase<T>(holder, v);
    return ModelResult_Done;
}

// Refuses (22) a slot the holder does not have in full; nothing is written then.
template <class T> UINT32 decodeScalar(EvtSrv_tollan::MemoryHolder& holder, void* value) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
    if (holder.getRestSize() < 4) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ModelLeaf::decode:: value cut short. / rest [%u]\n", holder.getRestSize());
        return ModelResult_NotFound;
    }
    T v;
    EvtSrv_tollan::Convertor::decodeBase<T>(holder, v);
    std::memcpy(value, &v, sizeof(T));
    return ModelResult_Done;
}

template <class T> UINT32 toStringScalar(std::ostringstream& stream, void const* value) {
    T v;
    std::memcpy(&v, value, sizeof(T));
    // Signed values go out as their unsigned bit pattern of the same width, the form
    // the reader takes back (a sign-extended 64-bit number would not read).
    if constexpr (std::is_signed_v<T>)
        stream << static_cast<unsigned long long>(static_cast<std::make_unsigned_t<T>>(v)) << delmtr;
    else
        stream << static_cast<unsigned long long>(v) << delmtr;
    return ModelResult_Done;
}

// 8- and 16-bit values are read as an unsigned 16-bit number (an 8-bit value keeps
// its low 8 bits), 32-bit values as an unsigned 32-bit number. Text that does not
// parse gives 22 and leaves the value alone.
template <class T> UINT32 fromStringScalar(std::istringstream& stream, void* value) {
    if constexpr (sizeof(T) <= 2) {
        unsigned short n = 0;
        if (!(stream >> n)) return ModelResult_NotFound;
        T v = static_cast<T>(n);
        std::memcpy(value, &v, sizeof(T));
    } else {
        UINT32 n = 0;
        if (!(stream >> n)) return ModelResult_NotFound;
        T v = static_cast<T>(n);
        std::memcpy(value, &v, sizeof(T));
    }
    return ModelResult_Done;
}

template <class T> T load(void const* value) {
    T v;
    std::memcpy(&v, value, sizeof(T));
    return v;
}

} // namespace leafcodec

// ---------------------------------------------------------------------------
template <class T> class ModelLeafBase : public ModelUpdateManager<ModelPart, T> {
public:
    using Manager = ModelUpdateManager<ModelPart, T>;
    using Updater = ModelUpdater<T>;

    explicit ModelLeafBase(ModelPart* parent = nullptr, char const* name = nullptr) : Manager(parent, name) {}

    UINT32 getMemorySize(UINT32) override { return sizeof(T); }

    UINT32 update(void* value, UINT32) override {
        T v = leafcodec::load<T>(value);
        this->forEachUpdater([&](Updater* u) { u->update(this, v, ModelPartIndex_All); });
        return ModelResult_Done;
    }
    UINT32 update(Updater* updater, void* value, UINT32) override {
        if (!updater) return ModelResult_NotHandled;
        updater->update(this, leafcodec::load<T>(value), ModelPartIndex_All);
        return ModelResult_Done;
    }

    virtual UINT32 set(T const& value, bool force = false) {
        return this->setToServer(&value, ModelPartIndex_All, this->getRoot(), force);
    }
    virtual UINT32 get(T& value, bool force = false) {
        return this->getFromServer(&value, ModelPartIndex_All, this->getRoot(), force);
    }
    virtual UINT32 operator++() { return inc(false); }
    virtual UINT32 inc(bool /*force*/ = false) {
        UDebug::dumpDummy("ModelLeafBase::inc:: not defined!!\n");
        return ModelResult_NotHandled;
    }
    virtual UINT32 operator--() { return dec(false); }
    virtual UINT32 dec(bool /*force*/ = false) {
        UDebug::dumpDummy("ModelLeafBase::dec:: not defined!!\n");
        return ModelResult_NotHandled;
    }
    virtual UINT32 maximum(T&) { return 0; }
    virtual UINT32 minimum(T&) { return 0; }
};

// ---------------------------------------------------------------------------
template <class T> class ModelLeaf : public ModelLeafBase<T> {
public:
    explicit ModelLeaf(ModelPart* parent = nullptr, char const* name = nullptr) : ModelLeafBase<T>(parent, name) {}

    UINT32 encode(EvtSrv_tollan::MemoryHolder& holder, void const* value, UINT32) override {
        return leafcodec::encodeScalar<T>(holder, value);
    }
    UINT32 decode(EvtSrv_tollan::MemoryHolder& holder, void* value, UINT32) override {
        return leafcodec::decodeScalar<T>(holder, value);
    }
    UINT32 toString(std::ostringstream& stream, void const* value, UINT32) override {
        return leafcodec::toStringScalar<T>(stream, value);
    }
    UINT32 fromString(std::istringstream& stream, void* value, UINT32) override {
        return leafcodec::fromStringScalar<T>(stream, value);
    }

    // Wraps within the width of T.
    UINT32 inc(bool force = false) override {
        T v{};
        UINT32 r = this->get(v, false);
        if (r != ModelResult_Done) return r;
        v = static_cast<T>(v + 1);
        return this->set(v, force);
    }
    UINT32 dec(bool force = false) override {
        T v{};
        UINT32 r = this->get(v, false);
        if (r != ModelResult_Done) return r;
        v = static_cast<T>(v - 1);
        return this->set(v, force);
    }
};

// ---------------------------------------------------------------------------
// Limit modes of ModelLeafLimit.
inline constexpr UINT32 LimitMode_Clamp = 0;
inline constexpr UINT32 LimitMode_Refuse = 1;

template <class T, T MinValue, T MaxValue> class ModelLeafLimit : public ModelLeaf<T> {
public:
    explicit ModelLeafLimit(ModelPart* parent = nullptr, char const* name = nullptr) : ModelLeaf<T>(parent, name) {}

    // 0 clamps into the limits, 1 refuses a value above the maximum (24), any other
    // mode passes values unchanged. Set by the owning model.
    void setLimitMode(UINT32 mode) { limitMode_ = mode; }
    UINT32 getLimitMode() const { return limitMode_; }

    UINT32 set(T const& value, bool force = false) override {
        T v = value;
        if (limitMode_ == LimitMode_Clamp) {
            if (v > MaxValue) v = MaxValue;
            if constexpr (MinValue > T(0)) {
                if (v < MinValue) v = MinValue;
            }
        } else if (limitMode_ == LimitMode_Refuse) {
            if (v > MaxValue) return ModelResult_Refused;
        }
        return this->setToServer(&v, ModelPartIndex_All, this->getRoot(), force);
    }
    // At the maximum nothing is stored.
    UINT32 inc(bool force = false) override {
        T v{};
        UINT32 r = this->get(v, false);
        if (r != ModelResult_Done) return r;
        if (v >= MaxValue) return ModelResult_Done;
        v = static_cast<T>(v + 1);
        return set(v, force);
    }
    UINT32 dec(bool force = false) override {
        T v{};
        UINT32 r = this->get(v, false);
        if (r != ModelResult_Done) return r;
        if (v <= MinValue) return ModelResult_Done;
        v = static_cast<T>(v - 1);
        return set(v, force);
    }
    UINT32 maximum(T& out) override {
        out = MaxValue;
        return ModelResult_Done;
    }
    UINT32 minimum(T& out) override {
        out = MinValue;
        return ModelResult_Done;
    }

private:
    UINT32 limitMode_ = LimitMode_Clamp;
};

// ---------------------------------------------------------------------------
// A character string of N bytes with its terminating zero. Longer data is cut at
// N - 1 characters; the bytes after the terminator are kept zero.
template <UINT32 N> class ModelLeafString : public ModelUpdateManager<ModelPart, char*> {
    static_assert(N >= 1);

public:
    using Manager = ModelUpdateManager<ModelPart, char*>;
    using Updater = ModelUpdater<char*>;

    explicit ModelLeafString(ModelPart* parent = nullptr, char const* name = nullptr) : Manager(parent, name) {}

    UINT32 getMemorySize(UINT32) override { return N; }

    UINT32 encode(EvtSrv_tollan::MemoryHolder& holder, void const* value, UINT32) override {
        auto const* s = static_cast<char const*>(value);
        UINT32 chars = static_cast<UINT32>(strnlen(s, N - 1));
        UINT32 length = chars + 1;
        EvtSrv_tollan::Convertor::encodeBase<UINT32>(holder, length);
        UINT32 at = holder.getCurrentOffset(length);
        UINT8* out = holder.convertToPointer(at);
        std::memcpy(out, s, chars);
        out[chars] = 0;
        return ModelResult_Done;
    }
    UINT32 decode(EvtSrv_tollan::MemoryHolder& holder, void* value, UINT32) override {
        if (holder.getRestSize() < 4) return cutShort(holder);
        UINT32 length = 0;
        EvtSrv_tollan::Convertor::decodeBase<UINT32>(holder, length);
        if (length > holder.getRestSize()) return cutShort(holder);
        UINT8 const* in = holder.convertToPointer(holder.tell());
        // The sender's slot is padded to 4; a holder cut inside the padding still
        // has every byte of the string.
        UINT32 slot = roundUp4(length) <= holder.getRestSize() ? roundUp4(length) : holder.getRestSize();
        holder.currentOffset(slot);
        auto* out = static_cast<char*>(value);
        UINT32 chars = length ? static_cast<UINT32>(strnlen(reinterpret_cast<char const*>(in), length)) : 0;
        if (chars > N - 1) chars = N - 1;
        std::memcpy(out, in, chars);
        std::memset(out + chars, 0, N - chars);
        return ModelResult_Done;
    }
    UINT32 toString(std::ostringstream& stream, void const* value, UINT32) override {
        auto const* s = static_cast<char const*>(value);
        UINT32 chars = static_cast<UINT32>(strnlen(s, N));
        stream << chars << delmtr;
        stream.write(s, chars);
        stream << delmtr;
        return ModelResult_Done;
    }
    UINT32 fromString(std::istringstream& stream, void* value, UINT32) override {
        UINT32 count = 0;
        if (!(stream >> count)) return ModelResult_NotFound;
        auto* out = static_cast<char*>(value);
        UINT32 stored = 0;
        if (count > 0) {
            stream >> std::ws;
            for (UINT32 i = 0; i < count; ++i) {
                int c = stream.peek();
                if (c == std::char_traits<char>::eof() || c == '\n') break;
                stream.get();
                if (stored < N - 1) out[stored++] = static_cast<char>(c);
            }
        }
        // Nothing after a terminator survives, as in the other forms.
        stored = static_cast<UINT32>(strnlen(out, stored));
        std::memset(out + stored, 0, N - stored);
        return ModelResult_Done;
    }
    UINT32 invert(void*, UINT32) override { return N; }

    UINT32 update(void* value, UINT32 index) override {
        char const* s = static_cast<char const*>(value);
        this->forEachUpdater([&](Updater* u) { u->update(this, s, index); });
        return ModelResult_Done;
    }
    UINT32 update(Updater* updater, void* value, UINT32) override {
        if (!updater) return ModelResult_NotHandled;
        updater->update(this, static_cast<char const*>(value), ModelPartIndex_All);
        return ModelResult_Done;
    }

private:
    static UINT32 cutShort(EvtSrv_tollan::MemoryHolder& holder) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ModelLeafString::decode:: string cut short. / rest [%u]\n", holder.getRestSize());
        return ModelResult_NotFound;
    }
};

// ---------------------------------------------------------------------------
// An array of count values of T, without gaps. operator[] selects the element that
// operator>> and operator<< then read and write.
template <class T> class ModelLeavesBase : public ModelUpdateManager<ModelPart, T> {
public:
    using Manager = ModelUpdateManager<ModelPart, T>;
    using Updater = ModelUpdater<T>;

    ModelLeavesBase(ModelPart* parent, char const* name, char const* const* elementNames, UINT32 count)
        : Manager(parent, name), elementNames_(elementNames), count_(count) {}

    ModelLeavesBase& operator[](UINT32 index) {
        currentIndex_ = index;
        return *this;
    }
    UINT32 operator>>(T& value) { return get(value, currentIndex_, false); }
    UINT32 operator<<(T const& value) { return set(value, currentIndex_, false); }
    UINT32 getCurrentIndex() const { return currentIndex_; }

    virtual UINT32 set(T const& value, UINT32 index, bool force = false) {
        return this->setToServer(&value, index, this->getRoot(), force);
    }
    virtual UINT32 get(T& value, UINT32 index, bool force = false) {
        return this->getFromServer(&value, index, this->getRoot(), force);
    }
    virtual UINT32 inc(UINT32, bool = false) { return ModelResult_Done; }
    virtual UINT32 dec(UINT32, bool = false) { return ModelResult_Done; }
    virtual UINT32 encodeChild(EvtSrv_tollan::MemoryHolder&, void const*) { return ModelResult_Done; }
    virtual UINT32 decodeChild(EvtSrv_tollan::MemoryHolder&, void*) { return ModelResult_Done; }
    virtual UINT32 toStringChild(std::ostringstream&, void const*, UINT32) { return ModelResult_Done; }
    virtual UINT32 fromStringChild(std::istringstream&, void*, UINT32) { return ModelResult_Done; }
    virtual bool correctMemoryChild(void*, UINT32) { return true; }
    virtual UINT32 maximum(T&) { return 0; }
    virtual UINT32 minimum(T&) { return 0; }

    // An index at or beyond the count names no element: no memory, size 0, so
    // every store and read of it is refused.
    void* getMemory(UINT32 index) override {
        auto* base = static_cast<unsigned char*>(this->memoryBase());
        if (!base) return nullptr;
        if (index == ModelPartIndex_All) return base;
        if (index >= count_) return nullptr;
        return base + std::size_t(index) * sizeof(T);
    }
    UINT32 getMemorySize(UINT32 index) override {
        if (index == ModelPartIndex_All) return count_ * static_cast<UINT32>(sizeof(T));
        return index < count_ ? static_cast<UINT32>(sizeof(T)) : 0;
    }
    UINT32 getElementSum() const override { return count_; }
    UINT32 getElementNames(std::vector<std::string>& names) override {
        if (!elementNames_) return ModelResult_NotHandled;
        for (UINT32 i = 0; i < count_; ++i) names.emplace_back(elementNames_[i] ? elementNames_[i] : "");
        return ModelResult_Done;
    }
    bool correctMemory(void* value, UINT32 index) override {
        if (index != ModelPartIndex_All) return correctMemoryChild(value, index);
        bool ok = true;
        for (UINT32 i = 0; i < count_; ++i) ok = correctMemoryChild(element(value, i), i) && ok;
        return ok;
    }

    UINT32 encode(EvtSrv_tollan::MemoryHolder& holder, void const* value, UINT32 index) override {
        if (index != ModelPartIndex_All) return encodeChild(holder, value);
        for (UINT32 i = 0; i < count_; ++i) {
            UINT32 r = encodeChild(holder, element(value, i));
            if (r != ModelResult_Done) return r;
        }
        return ModelResult_Done;
    }
    UINT32 decode(EvtSrv_tollan::MemoryHolder& holder, void* value, UINT32 index) override {
        if (index != ModelPartIndex_All) return decodeChild(holder, value);
        for (UINT32 i = 0; i < count_; ++i) {
            UINT32 r = decodeChild(holder, element(value, i));
            if (r != ModelResult_Done) return r;
        }
        return ModelResult_Done;
    }
    UINT32 toString(std::ostringstream& stream, void const* value, UINT32 index) override {
        if (index != ModelPartIndex_All) return toStringChild(stream, value, index);
        for (UINT32 i = 0; i < count_; ++i) {
            UINT32 r = toStringChild(stream, element(value, i), i);
            if (r != ModelResult_Done) return r;
        }
        return ModelResult_Done;
    }
    UINT32 fromString(std::istringstream& stream, void* value, UINT32 index) override {
        if (index != ModelPartIndex_All) return fromStringChild(stream, value, index);
        for (UINT32 i = 0; i < count_; ++i) {
            UINT32 r = fromStringChild(stream, element(value, i), i);
            if (r != ModelResult_Done) return r;
        }
        return ModelResult_Done;
    }
    UINT32 invert(void* image, UINT32 index) override {
        auto* base = static_cast<unsigned char*>(image);
        UINT32 n = index == ModelPartIndex_All ? count_ : 1;
        if (base)
            for (UINT32 i = 0; i < n; ++i) std::reverse(base + std::size_t(i) * sizeof(T), base + std::size_t(i + 1) * sizeof(T));
        return n * static_cast<UINT32>(sizeof(T));
    }

    using Manager::deserialize;
    using Manager::serialize;
    // The whole array goes element by element: each one is copied, encoded or
    // printed by itself, and on input corrected, compared, stored and notified by
    // itself, so a change of k elements sends k updates; the updaters can tell the
    // values of one whole image by its WholeImageStore.
    UINT32 serialize(void* destination, UINT32 index) override {
        if (index != ModelPartIndex_All) return ModelPart::serialize(destination, index);
        // The elements lie without gaps: copying each by itself is one copy of all.
        void const* memory = this->memoryBase();
        if (!memory || !destination) return 0;
        UINT32 size = getMemorySize(ModelPartIndex_All);
        if (size) std::memcpy(destination, memory, size);
        return size;
    }
    UINT32 deserialize(void const* source, UINT32 index, ModelRoot* root, bool force) override {
        if (index != ModelPartIndex_All) return ModelPart::deserialize(source, index, root, force);
        ElementStore const store = force || !source ? ElementStore::Custom : elementStore();
        if (store == ElementStore::Plain) return storePlainUnforced(source, root);
        if (store == ElementStore::Corrected) return storeCorrectedImage(source, root);
        UINT32 sum = 0;
        WholeImageStore const whole(this);
        for (UINT32 i = 0; i < count_; ++i) sum += ModelPart::deserialize(element(source, i), i, root, force);
        return sum;
    }
    UINT32 serialize(EvtSrv_tollan::MemoryHolder& holder, UINT32 index) override {
        if (index != ModelPartIndex_All) return ModelPart::serialize(holder, index);
        if (!this->memoryBase()) return ModelResult_NotHandled;
        for (UINT32 i = 0; i < count_; ++i) {
            UINT32 r = ModelPart::serialize(holder, i);
            if (r != ModelResult_Done) return r;
        }
        return ModelResult_Done;
    }
    // Every element is decoded before the first is stored: data cut short stores
    // nothing.
    UINT32 deserialize(EvtSrv_tollan::MemoryHolder& holder, UINT32 index, ModelRoot* root, bool force) override {
        if (index != ModelPartIndex_All) return ModelPart::deserialize(holder, index, root, force);
        if (!this->memoryBase() || count_ == 0) return ModelResult_NotHandled;
        ModelScratch scratch(getMemorySize(ModelPartIndex_All));
        UINT32 r = decode(holder, scratch.data(), ModelPartIndex_All);
        if (r != ModelResult_Done) return r;
        storeEach(scratch.data(), root, force);
        return ModelResult_Done;
    }
    UINT32 serialize(std::ostringstream& stream, UINT32 index) override {
        if (index != ModelPartIndex_All) return ModelPart::serialize(stream, index);
        if (!this->memoryBase()) return ModelResult_NotHandled;
        for (UINT32 i = 0; i < count_; ++i) {
            UINT32 r = ModelPart::serialize(stream, i);
            if (r != ModelResult_Done) return r;
        }
        return ModelResult_Done;
    }
    UINT32 deserialize(std::istringstream& stream, UINT32 index, ModelRoot* root, bool force) override {
        if (index != ModelPartIndex_All) return ModelPart::deserialize(stream, index, root, force);
        void* memory = this->memoryBase();
        if (!memory || count_ == 0) return ModelResult_NotHandled;
        ModelScratch scratch(getMemorySize(ModelPartIndex_All));
        std::memcpy(scratch.data(), memory, scratch.size());
        UINT32 r = fromString(stream, scratch.data(), ModelPartIndex_All);
        if (r != ModelResult_Done) return r;
        storeEach(scratch.data(), root, force);
        return ModelResult_Done;
    }

    UINT32 update(void* value, UINT32 index) override {
        if (index == ModelPartIndex_All) {
            if (count_ == 0) return ModelResult_NotHandled;
            for (UINT32 i = 0; i < count_; ++i) {
                T v = leafcodec::load<T>(element(value, i));
                this->forEachUpdater([&](Updater* u) { u->update(this, v, i); });
            }
            return ModelResult_Done;
        }
        T v = leafcodec::load<T>(value);
        this->forEachUpdater([&](Updater* u) { u->update(this, v, index); });
        return ModelResult_Done;
    }
    UINT32 update(Updater* updater, void* value, UINT32 index) override {
        if (!updater) return ModelResult_NotHandled;
        if (index == ModelPartIndex_All) {
            if (count_ == 0) return ModelResult_NotHandled;
            for (UINT32 i = 0; i < count_; ++i) updater->update(this, leafcodec::load<T>(element(value, i)), i);
            return ModelResult_Done;
        }
        updater->update(this, leafcodec::load<T>(value), index);
        return ModelResult_Done;
    }

protected:
    // How the object's own class stores one element of a whole image. Plain: bytes
    // compared and copied as they are, with no correction. Corrected: the same after
    // correctMemoryChild. Custom: the element goes the part's whole way (scratch,
    // correctMemory, isEqualMemory, copyMemory, all virtual). A class answers Plain
    // or Corrected only for its exact own type, so a subclass that overrides any of
    // those steps is never stored the short way.
    enum class ElementStore { Custom, Plain, Corrected };
    virtual ElementStore elementStore() const { return ElementStore::Custom; }

    static void* element(void* base, UINT32 i) { return static_cast<unsigned char*>(base) + std::size_t(i) * sizeof(T); }
    static void const* element(void const* base, UINT32 i) {
        return static_cast<unsigned char const*>(base) + std::size_t(i) * sizeof(T);
    }
    void storeEach(void const* values, ModelRoot* root, bool force) {
        for (UINT32 i = 0; i < count_; ++i) ModelPart::deserialize(element(values, i), i, root, force);
    }

    // Unforced whole-image stores, with the same outcome as storing element by
    // element: an element whose bytes equal the stored ones does nothing there, so
    // runs of them are skipped after one comparison; the others go the whole way.
    // The memory is looked at afresh after each store, as updaters may change it.
    // From the first value that changes on, the store runs as one WholeImageStore.
    UINT32 storePlainUnforced(void const* source, ModelRoot* root) {
        auto const* src = static_cast<unsigned char const*>(source);
        UINT32 sum = 0;
        UINT32 i = 0;
        std::optional<WholeImageStore> store;
        while (i < count_) {
            auto const* memory = static_cast<unsigned char const*>(this->memoryBase());
            if (!memory) return sum;
            std::size_t const at = std::size_t(i) * sizeof(T);
            std::size_t const rest = std::size_t(count_ - i) * sizeof(T);
            if (std::memcmp(memory + at, src + at, rest) == 0) return sum + static_cast<UINT32>(rest);
            while (std::memcmp(memory + std::size_t(i) * sizeof(T), src + std::size_t(i) * sizeof(T), sizeof(T)) == 0) {
                sum += static_cast<UINT32>(sizeof(T));
                ++i;
            }
            if (!store) store.emplace(this);
            sum += ModelPart::deserialize(element(source, i), i, root, false);
            ++i;
        }
        return sum;
    }
    UINT32 storeCorrectedUnforced(void const* source, ModelRoot* root) {
        return storeCorrectedUnforcedWith(source, root, [this](T& value, UINT32 i) { return correctMemoryChild(&value, i); });
    }
    // The Corrected store of a whole image; a class may hand storeCorrectedUnforcedWith
    // a correction that answers exactly as its correctMemoryChild, called directly.
    virtual UINT32 storeCorrectedImage(void const* source, ModelRoot* root) { return storeCorrectedUnforced(source, root); }
    template <class Correct> UINT32 storeCorrectedUnforcedWith(void const* source, ModelRoot* root, Correct&& correct) {
        return storeCorrectedUnforcedWith(source, root, correct, [](unsigned char const*, UINT32) { return UINT32{0}; });
    }
    // passOver(memory, i): how many values from i on (at most to the end) the
    // correction keeps as they are and that equal the stored ones, so that storing
    // them would do nothing; those are passed over without being looked at one by one.
    // A passOver taking a third argument is also told how many values have been
    // stored so far: while that count stays, no updater has run, so the memory and
    // whatever the correction reads are as they were at its last call.
    template <class Correct, class PassOver>
    UINT32 storeCorrectedUnforcedWith(void const* source, ModelRoot* root, Correct&& correct, PassOver&& passOver) {
        UINT32 sum = 0;
        UINT32 stores = 0;
        std::optional<WholeImageStore> store;
        for (UINT32 i = 0; i < count_; ++i) {
            auto* memory = static_cast<unsigned char*>(this->memoryBase());
            if (!memory) continue;
            UINT32 same = 0;
            if constexpr (std::is_invocable_v<PassOver&, unsigned char const*, UINT32, UINT32>)
                same = passOver(memory, i, stores);
            else
                same = passOver(memory, i);
            if (same) {
                sum += same * static_cast<UINT32>(sizeof(T));
                i += same - 1;
                continue;
            }
            sum += static_cast<UINT32>(sizeof(T));
            T value;
            std::memcpy(&value, element(source, i), sizeof(T));
            if (!correct(value, i)) continue;
            void* stored = memory + std::size_t(i) * sizeof(T);
            if (std::memcmp(stored, &value, sizeof(T)) == 0) continue;
            if (!store) store.emplace(this);
            this->copyMemory(stored, &value, i);
            ++stores;
            this->sendUpdate(&value, i, root, SubscriberId_Void);
        }
        return sum;
    }

    char const* const* elementNames_;
    UINT32 count_;
    UINT32 currentIndex_ = 0;
};

// ---------------------------------------------------------------------------
// N distinguishes instances and changes no behaviour.
template <class T, UINT32 N> class ModelLeaves : public ModelLeavesBase<T> {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4);

public:
    ModelLeaves(ModelPart* parent, char const* name, char const* const* elementNames, UINT32 count)
        : ModelLeavesBase<T>(parent, name, elementNames, count) {}

    UINT32 inc(UINT32 index, bool force = false) override {
        T v{};
        UINT32 r = this->get(v, index, false);
        if (r != ModelResult_Done) return r;
        v = static_cast<T>(v + 1);
        return this->set(v, index, force);
    }
    UINT32 dec(UINT32 index, bool force = false) override {
        T v{};
        UINT32 r = this->get(v, index, false);
        if (r != ModelResult_Done) return r;
        v = static_cast<T>(v - 1);
        return this->set(v, index, force);
    }
    UINT32 encodeChild(EvtSrv_tollan::MemoryHolder& holder, void const* element) override {
        return leafcodec::encodeScalar<T>(holder, element);
    }
    UINT32 decodeChild(EvtSrv_tollan::MemoryHolder& holder, void* element) override {
        return leafcodec::decodeScalar<T>(holder, element);
    }
    UINT32 toStringChild(std::ostringstream& stream, void const* element, UINT32) override {
        return leafcodec::toStringScalar<T>(stream, element);
    }
    UINT32 fromStringChild(std::istringstream& stream, void* element, UINT32) override {
        return leafcodec::fromStringScalar<T>(stream, element);
    }

protected:
    typename ModelLeavesBase<T>::ElementStore elementStore() const override {
        using Store = typename ModelLeavesBase<T>::ElementStore;
        return typeid(*this) == typeid(ModelLeaves) ? Store::Plain : Store::Custom;
    }
};

} // namespace ModelSrv_tollan
