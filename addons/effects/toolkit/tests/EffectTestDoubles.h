/*
 * Turns calls on a wrapper, a core and an effect's hooks into short text entries in a log that the
 * test owns. Since all three append to the log they were given, sharing one shows how their calls
 * interleave. Public fields set the answers that are returned, and onProcess lets a test act
 * inside the core's processing call.
 */
#pragma once
// Recording stand-ins for the two sides of an effect model: the host wrapper and
// the processing core. Both write into one shared log so that tests can pin the
// order of everything the model does.
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZEffectWrapper.h"
#include "addons/effects/toolkit/ZHostTimeInfo.h"
#include "addons/effects/toolkit/ZPluginCore.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace effect_test {

using Log = std::vector<std::string>;

// %g keeps six significant digits and drops trailing zeros: 48000.0 becomes "48000" and 0.5 stays
// "0.5", so expected entries must be written that way.
inline std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Addresses differ from run to run, so entries say only whether a pointer was given.
inline const char* setOrNull(const void* pointer) {
    return pointer ? "set" : "null";
}

// Keeps a reference to the log, so the log must outlive the wrapper.
class RecordingWrapper : public ZEffectWrapper {
public:
    explicit RecordingWrapper(Log& log) : m_log(log) {}

    // The code decides how data is read. Codes 5, 6, 9 and 12 dereference it as double, SINT32,
    // UINT8 and SINT32, so it must be non-null and of that type; a double of 0.5 with code 5 logs
    // "notify 5 0.5". Codes 1 to 4 accept null.
    bool notifyEditor(SINT32 code, void* data) override {
        std::string entry = "notify " + std::to_string(code);
        switch (code) {
        case 1:
        case 2:
        case 3:
        case 4:
            entry += std::string(" ") + setOrNull(data);
            break;
        case 5:
            entry += " " + number(*static_cast<const double*>(data));
            break;
        case 6:
        case 12:
            entry += " " + std::to_string(*static_cast<const SINT32*>(data));
            break;
        case 9:
            entry += " " + std::to_string(*static_cast<const UINT8*>(data));
            break;
        default:
            break;
        }
        m_log.push_back(entry);
        // Kept for comparing addresses; the pointed-to data may be gone once the call has
        // returned.
        notifiedData.push_back(data);
        // Clearing hasPanel makes the answer false whatever panelAnswer says, but the call is
        // still logged.
        return hasPanel && panelAnswer;
    }

    bool queryEditor(SINT32 code, void* data) override {
        m_log.push_back("query " + std::to_string(code));
        queriedData.push_back(data);
        return hasPanel && panelAnswer;
    }

    void rangeChanged(SINT32 index) override { m_log.push_back("range " + std::to_string(index)); }

    // As the editor's wrapper does: a cleared record whose final word is 2.
    void getHostInfo(void* record) override {
        // Unlike the editor's wrapper, this does not test record for null, so the caller must pass
        // a real ZHostTimeInfo.
        m_log.push_back("hostinfo");
        *static_cast<ZHostTimeInfo*>(record) = ZHostTimeInfo{};
        static_cast<ZHostTimeInfo*>(record)->flags = 2;
    }

    bool hasPanel = true;
    bool panelAnswer = true;
    std::vector<void*> notifiedData;
    std::vector<void*> queriedData;

private:
    Log& m_log;
};

class RecordingCore : public ZPluginCore {
public:
    RecordingCore(ZEffect* effect, Log& log) : ZPluginCore(effect), m_log(log) {}
    // The destructor writes to the log too, so the log must still exist when the core is deleted.
    ~RecordingCore() override { m_log.push_back("core deleted"); }

    void setVuBuffer(ZVuBuffer* buffer) override {
        // The base still receives the buffer, so the core works with it as usual besides logging.
        ZPluginCore::setVuBuffer(buffer);
        m_log.push_back(std::string("core vu ") + setOrNull(buffer));
    }
    void setMidiEvent(ZMidiEvent* event) override {
        ZPluginCore::setMidiEvent(event);
        m_log.push_back(std::string("core midi ") + setOrNull(event));
    }
    void process(float** inputs, float** outputs, SINT32 sampleCount) override {
        // Logged before the callback runs, so entries the callback adds come after this one.
        // Without a callback the outputs are left unwritten.
        m_log.push_back("core process " + std::to_string(sampleCount));
        if (onProcess) onProcess(inputs, outputs, sampleCount);
    }
    void setParameter(SINT32 index, float plain) override {
        m_log.push_back("core param " + std::to_string(index) + " " + number(plain));
    }
    void setProgram(SINT32 program) override { m_log.push_back("core program " + std::to_string(program)); }
    void setChannelCounts(SINT32 inputs, SINT32 outputs) override {
        m_log.push_back("core channels " + std::to_string(inputs) + " " + std::to_string(outputs));
    }
    void setSampleRate(double rate) override { m_log.push_back("core rate " + number(rate)); }
    void setBlockSize(SINT32 samples) override { m_log.push_back("core block " + std::to_string(samples)); }
    void start() override { m_log.push_back("core start"); }
    void stop() override { m_log.push_back("core stop"); }
    // setActive keeps its default, which reaches these two.
    void suspend() override { m_log.push_back("core suspend"); }
    void resume() override { m_log.push_back("core resume"); }
    // The info values are answered without a log entry, so asking for them does not disturb an
    // expected order.
    SINT32 infoValue1() override { return info1; }
    SINT32 infoValue2() override { return info2; }

    SINT32 info1 = 0;
    SINT32 info2 = 0;
    std::function<void(float**, float**, SINT32)> onProcess;

private:
    Log& m_log;
};

// A per-effect model whose hooks are logged.
class HookedEffect : public ZOldEffect_tollan {
public:
    HookedEffect(ZEffectWrapper* wrapper, Log& log) : ZOldEffect_tollan(wrapper), m_log(log) {}

    // The hooks only log and do not call the base versions.
    void onOpen() override { m_log.push_back("hook open"); }
    void onClose() override { m_log.push_back("hook close"); }
    void onProgramChanged(SINT32 program) override {
        m_log.push_back("hook program " + std::to_string(program));
    }
    void onAllParametersSet() override { m_log.push_back("hook all"); }

private:
    Log& m_log;
};

} // namespace effect_test
