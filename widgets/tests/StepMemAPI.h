#pragma once
// A test memory for the stepping controls: the editor's increment/decrement
// mode is an answer the test chooses, writes can be announced to the
// observers at once (as the model does), and undo objects are kept.
#include "KnobMemAPI.h"

#include <QBuffer>
#include <QByteArray>

#include <vector>

namespace tollan_test {

class StepMemAPI : public KnobMemAPI {
public:
    int incDec = 0;
    // Announce every write to the observers of its address.
    bool notifyWrites = false;
    std::vector<QByteArray> undoObjects;

    int MAPI_incDecMode() const override { return incDec; }
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction action) override {
        const HRESULT result = KnobMemAPI::MAPI_setIndParam(block, parameter, channel, value, flags, action);
        if (notifyWrites)
            task()->alertProxy(block, parameter, channel);
        return result;
    }
    HRESULT MAPI_pushUndoObject(QBuffer* buffer) override {
        if (buffer) {
            undoObjects.push_back(buffer->data());
            delete buffer;
        }
        return S_OK;
    }
};

} // namespace tollan_test
