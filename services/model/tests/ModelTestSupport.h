#pragma once
// Helpers shared by the model tree tests: managers with only the in-process
// transport and no sleeps, recording updaters, a log capture, a raw event port
// that speaks model events by hand, and a small model.
#include "services/events/Convertor.h"
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelRoot.h"
#include "services/testsupport/InProcessManager.h"
#include "services/testsupport/LogCapture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace modeltest {

using namespace ModelSrv_tollan;
using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::EventPortManager;
using EvtSrv_tollan::MemoryHolder;

inline std::unique_ptr<EventPortManager> makeManager() {
    return tollan_test::makeInProcessManager("studio");
}

template <class T> struct Call {
    ModelPart* part;
    T value;
    UINT32 index;
};

template <class T> class RecordingUpdater : public ModelUpdater<T> {
public:
    explicit RecordingUpdater(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~RecordingUpdater() override {
        if (destroyed_) *destroyed_ = true;
    }
    void update(ModelPart* part, T const& value, UINT32 index) override {
        calls.push_back({part, value, index});
        if (onUpdate) onUpdate(part, value, index);
    }
    void initialize(ModelPart*) override { ++initializes; }
    void postIncrease(ModelPart*, UINT32 index) override { increases.push_back(index); }
    void preDecrease(ModelPart*, UINT32 index) override { decreases.push_back(index); }

    std::vector<Call<T>> calls;
    int initializes = 0;
    std::vector<UINT32> increases;
    std::vector<UINT32> decreases;
    std::function<void(ModelPart*, T const&, UINT32)> onUpdate;

private:
    bool* destroyed_;
};

class StringRecorder : public ModelUpdater<char*> {
public:
    void update(ModelPart*, char const* value, UINT32 index) override {
        values.emplace_back(value);
        indices.push_back(index);
    }
    std::vector<std::string> values;
    std::vector<UINT32> indices;
};

using tollan_test::LogCapture;

inline char const* const arrayNames[] = {"first", "second", "third"};

// A model with one leaf of every kind; children ids 0 to 4 in this order.
class SmallModel : public ModelRoot {
public:
    explicit SmallModel(EventPortManager* manager)
        : ModelRoot(manager), level(this, "level"), flags(this, nullptr), word(this, "word"), name(this, "name"),
          values(this, "values", arrayNames, 3) {}

    ModelLeaf<UINT8> level;
    ModelLeaf<UINT16> flags;
    ModelLeaf<UINT32> word;
    ModelLeafString<9> name;
    ModelLeaves<UINT8, 0> values;
};

// A port that sends model events built by hand and records what reaches it.
class RawPort : public EvtSrv_tollan::EventPort {
public:
    struct Received {
        UINT32 event;
        std::vector<UINT32> words; // the payload as 32-bit words
    };
    explicit RawPort(EventPortManager* manager) : EventPort(manager) {}
    EvtSrv_tollan::EventResult receiveMain(char const*, UINT32 event, MemoryHolder* payload, MemoryHolder*) override {
        Received r{event, {}};
        if (payload) {
            payload->rewind();
            while (payload->getRestSize() >= 4) {
                UINT32 w = 0;
                Convertor::decode(*payload, w);
                r.words.push_back(w);
            }
        }
        received.push_back(r);
        return 1;
    }
    std::vector<Received> received;
};

// A payload of 32-bit words.
inline MemoryHolder words(std::vector<UINT32> const& values) {
    MemoryHolder h(EvtSrv_tollan::EventPayloadSizeDefault);
    for (UINT32 v : values) Convertor::encode(h, v);
    return h;
}

} // namespace modeltest
