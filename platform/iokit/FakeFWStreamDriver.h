#pragma once
// A scriptable stand-in for the FireWire stream-device driver, for tests.
// Nothing is there by default: IOKit matches no service until a test creates
// a TDriverScope and adds devices to it. Each device answers the driver slots
// as scripted and records the calls it got.
#include "tollan_types.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace TollanFakeFW {

// One call a device got: the driver slot and its word arguments.
struct TCall {
    int slot = 0;
    std::vector<UINT32> args;
};

class TDevice {
public:
    // ---- Script: set before the code under test runs ----
    bool failPlugIn = false;  // creating the plug-in fails
    bool noPlugIn = false;    // creating the plug-in succeeds without an object
    bool failQuery = false;   // asking the plug-in for the device interface fails
    bool noInterface = false; // ... succeeds without an object

    // Slot 7: the answer and the flag "this is the current device".
    SINT32 currentAnswer = 0;
    UINT32 currentFlag = 0;

    // Slot 6: the answer, and the system information written over the
    // caller's block behind its size word when the answer is 0 or less.
    SINT32 systemInfoAnswer = 0;
    std::vector<UINT8> systemInfo;

    // Slot 9: a status block per 64-bit device id, written behind the size
    // word when the answer is 0 or less. Unknown ids answer 1.
    void setStatus(UINT64 deviceId, SINT32 answer, std::vector<UINT8> block);

    // Answers of the other slots (4, 13 to 18, 22 to 24, 27 to 29), by slot.
    std::array<SINT32, 30> answers{};
    // What slot 17 reports as the current option; slot 27 sets it when its
    // answer is 0 or less.
    UINT32 option = 0;

    // ---- Observations ----
    std::vector<TCall> calls() const;
    int callCount(int slot) const;
    int livePlugIns() const;
    int liveInterfaces() const;
    bool hasNotification() const;

    // Calls what slot 4 registered, as the driver would on an event; -1 when
    // nothing is registered.
    SINT32 notify(UINT32 event, UINT32 a, UINT32 b, UINT32 c, UINT32 d);

    // ---- Used by the stand-in itself ----
    void record(int slot, std::vector<UINT32> args);
    void countPlugIn(int delta);
    void countInterface(int delta);
    void setNotification(void* entry, void* object);
    bool status(UINT64 deviceId, SINT32& answer, std::vector<UINT8>& block) const;

private:
    mutable std::mutex m_lock;
    std::vector<TCall> m_calls;
    std::map<UINT64, std::pair<SINT32, std::vector<UINT8>>> m_status;
    int m_livePlugIns = 0;
    int m_liveInterfaces = 0;
    void* m_entry = nullptr;
    void* m_entryObject = nullptr;
};

// What the driver is while a scope lives: whether the master port and the
// service lookup work, and the devices in the order they are found.
struct TDriverState {
    bool failMasterPort = false;
    bool failMatching = false;
    std::vector<std::shared_ptr<TDevice>> devices;
};

// Installs a fake driver for its lifetime; scopes nest, the inner one wins.
class TDriverScope {
public:
    TDriverScope();
    ~TDriverScope();
    TDriverScope(const TDriverScope&) = delete;
    TDriverScope& operator=(const TDriverScope&) = delete;

    std::shared_ptr<TDevice> addDevice();
    void setFailMasterPort(bool fail);
    void setFailMatching(bool fail);

private:
    std::shared_ptr<TDriverState> m_state;
    std::shared_ptr<TDriverState> m_previous;
};

// Iterator and service handles not yet released.
int openHandleCount();

} // namespace TollanFakeFW
