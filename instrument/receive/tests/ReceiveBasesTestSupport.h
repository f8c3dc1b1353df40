#pragma once
// The receive side on the live model: the convert fixture (core model, tools,
// recording bridge and assistant) with the receive assistant over it, and small
// helpers that hand a message to a node the way the holder does.
#include "ReceiveTestStates.h"
#include "instrument/convert/tests/ConvertTestSupport.h"
#include "instrument/receive/ReceiveBases.h"
#include "services/model/ModelUpdater.h"

#include <initializer_list>
#include <vector>

namespace cma_receive_test {

using cma_convert_test::RecordingAssistant;


struct SysExReceiveSide : cma_convert_test::ConvertSide {
    explicit SysExReceiveSide(UINT32 mode = Multi) : ConvertSide(mode) {}

    // The part-set control as a received message sets it.
    void setPartSetControl(UINT8 part) { receive.setPartSetControl(part); }
    void makeDrum(UINT32 part) {
        core.voice(part)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Drum, false);
    }

    CMA_tollan::ReceiveAssistant receive{assistant, &state, &received};
};

// A message from the address high byte on: address, data, F7.
inline Bytes message(UINT8 high, UINT8 mid, UINT8 low, std::initializer_list<UINT8> data) {
    Bytes m{high, mid, low};
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(0xF7);
    return m;
}
// The same without the closing F7 (data as given).
inline Bytes rawMessage(UINT8 high, UINT8 mid, UINT8 low, std::initializer_list<UINT8> rest) {
    Bytes m{high, mid, low};
    m.insert(m.end(), rest.begin(), rest.end());
    return m;
}
inline Bytes requestMessage(UINT8 high, UINT8 mid, UINT8 low) {
    return {high, mid, low, 0xF7};
}

// Hands a parameter change or a request to a node as the holder does.
inline UINT32 change(CMA_tollan::MIDIBase& node, CMA_tollan::ReceiveAssistant& rx, Bytes const& m) {
    return node.parameterChange(&rx, m.data(), m.data() + 3, static_cast<UINT32>(m.size() - 3));
}
inline UINT32 ask(CMA_tollan::MIDIBase& node, CMA_tollan::ReceiveAssistant& rx, Bytes const& m) {
    return node.request(&rx, m.data(), static_cast<UINT32>(m.size()));
}

// An updater that records what it is handed and the group id at that moment.
template <class T> class RecordingUpdater : public ModelSrv_tollan::ModelUpdater<T> {
public:
    struct Call {
        T value;
        UINT32 index;
        UINT32 group;
    };
    explicit RecordingUpdater(CMA_tollan::GroupIdManagementTool* group = nullptr) : group_(group) {}
    using ModelSrv_tollan::ModelUpdater<T>::update;
    void update(ModelSrv_tollan::ModelPart*, T const& value, UINT32 index) override {
        calls.push_back({value, index, group_ ? group_->current() : 0});
    }
    std::vector<Call> calls;

private:
    CMA_tollan::GroupIdManagementTool* group_;
};

} // namespace cma_receive_test
