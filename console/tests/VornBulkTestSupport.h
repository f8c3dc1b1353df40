#pragma once
// What the bulk tests share: an IMemAPI object that records every message it is
// asked to write (and can be told to fail them), with scripted preferences
// (preference 0 is the device number), shared by a whole suite since building one
// takes a while under the sanitizers; its model starts at initial values, so the
// device-number setting reads "all" and bulk reception is on.
#include "CompanionTestSupport.h"

#include "console/VornAssistant.h"
#include "console/VornBulkAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace bulk_assistant_test {

using Bytes = std::vector<UINT8>;

class BulkTestObject : public VornIMemAPI_tollan {
public:
    BulkTestObject() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    // Every write is recorded, also those told to fail.
    HRESULT MAPI_writeMIDI(const void* data, int length) const override {
        auto const* bytes = static_cast<const UINT8*>(data);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_written.emplace_back(bytes, bytes + length);
        }
        return m_failWrites.load() ? E_FAIL : S_OK;
    }
    IPrefsQuery* MAPI_prefs() const override { return m_withPrefs ? &m_prefs : nullptr; }

    std::vector<Bytes> written() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_written;
    }
    void clearWritten() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_written.clear();
    }
    void setFailWrites(bool fail) { m_failWrites.store(fail); }
    void setWithPrefs(bool with) { m_withPrefs = with; }
    companion_test::CompanionPrefs& prefs() { return m_prefs; }

private:
    mutable std::mutex m_mutex;
    mutable std::vector<Bytes> m_written;
    std::atomic<bool> m_failWrites{false};
    mutable companion_test::CompanionPrefs m_prefs;
    bool m_withPrefs = true;
};

// One object for the suite; each test finds no transfer under way, nothing
// recorded, multi mode, device number 0 and writes that succeed.
class BulkSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = CAppServertollan::Instance();
        s_object = new BulkTestObject();
        if (VornQObject_tollan* c = s_object->companion()) c->stopThreads();
        auto& core = s_object->vornAssistant()->cmaAssistant()->coreModel;
        core.system()->initialize(false);
        core.multi()->initialize(false);
        core.arpeggio()->initialize(false, false, false);
        core.additional()->initialize(false);
        for (UINT32 p = 0; p < 16; ++p)
            core.voice(p)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
    }
    static void TearDownTestSuite() {
        s_object->Release();
        s_object = nullptr;
        if (s_server) s_server->release();
        s_server = nullptr;
    }
    void SetUp() override {
        object().setFailWrites(false);
        object().setWithPrefs(true);
        object().prefs().setValue(0, 0);
        object().setVoiceModeFlag(false);
        bulk().abort();
        bulk().setDeviceNumber(0);
        // A step on the empty queue forgets the last bulk type reported.
        bulk().sendNextBulk();
        if (VornQObject_tollan* c = companion()) c->stopBulkTimer();
        object().clearWritten();
    }
    void TearDown() override {
        object().setFailWrites(false);
        bulk().abort();
        if (VornQObject_tollan* c = companion()) c->stopBulkTimer();
    }

    static BulkTestObject& object() { return *s_object; }
    static VornAssistant_tollan& assistant() { return *s_object->vornAssistant(); }
    static CVornBulkAssistant& bulk() { return *assistant().bulkAssistant(); }
    static VornQObject_tollan* companion() { return s_object->companion(); }
    static CMA_tollan::CoreModelServer& model() { return assistant().cmaAssistant()->coreModel; }
    static bool bulkTimerActive() {
        return companion() && companion()->bulkTimer() && companion()->bulkTimer()->isTimerActive();
    }

    static inline CAppServertollan* s_server = nullptr;
    static inline BulkTestObject* s_object = nullptr;
};

} // namespace bulk_assistant_test
