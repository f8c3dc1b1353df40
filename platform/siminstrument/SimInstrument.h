#pragma once
// The simulated instrument, independent of any transport: bytes go in with the
// port (1 to 4) they arrived on, answers come out through a callback with the
// port they leave on, and every message in and out is logged as one line:
//   "<seconds>.<microseconds> in|out <port> <hex bytes>"
// Notes (refusals, command results) are lines starting with "# ".
//
// It answers only messages for its device number (identity requests of devices
// 00 to 0F whatever its number, as the instrument does):
//   identity request  -> the 15-byte identity reply with the machine version
//   parameter request -> a parameter change with the stored value (the mode for
//                        0A 00 01, the level lo, hi for the meters 61 00 00,
//                        62 p 00 and 63 p 00)
//   bulk request      -> header, blocks and footer, or the one block, from memory
//   parameter change  -> stored (0A 00 01 sets the mode); 0D 00 00 chooses the
//                        part whose voice the voice parameters reach in multi
//                        mode (a request for it answers the part, 0 in voice
//                        mode); 70 00 07 and 70 00 08 (no data) store the system
//                        and, in multi mode, the current multi, noted in the log
//   change request    -> stored as a parameter change, then answered with the
//                        parameter change of the stored value (70 06 00 with
//                        the mode for 0A 00 01): a bank and program change of a
//                        part so comes back, and the editor takes it as done
//   bulk dump         -> stored; a dump received on port 4 that completes
//                        something (a footer, a system, name or favourite
//                        block, a file dump, a store) is acknowledged there
//                        with F0 43 6n 02 F7
// Faults can be switched on per kind: a wrong bulk checksum, another device
// number, messages cut short (the end byte kept), silence, and a delay before
// each answer. Apart from them, the answers to what one address gets (a bulk
// request's dumps, a dump's acknowledgement, a parameter's value) can be held
// back until the next bulk dump arrives, or for at most a while: answers that
// come after the sender has gone on to its next step.
#include "platform/siminstrument/SimMemory.h"
#include "platform/siminstrument/SimScheduler.h"
#include "platform/siminstrument/SimTypes.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tollan_sim {

struct SimMessage;

enum class SimFault : UINT8 {
    Checksum = 1,
    Device = 2,
    Cut = 4,
    Silence = 8,
    Delay = 16,
};
inline constexpr UINT8 kSimAllFaults = 31;

// The meters' level travels as lo, hi with level = lo + 256 x hi, both 7-bit.
inline constexpr UINT32 kSimLevelMax = 0x7F7F;

class SimInstrument {
public:
    using Output = std::function<void(int port, const Bytes& message)>;
    using LogLine = std::function<void(const std::string& line)>;

    // The scheduler must outlive the instrument's last delayed send; one that
    // falls due after the instrument is gone does nothing.
    SimInstrument(SimMemoryImage image, SimScheduler& scheduler, Output output, LogLine log = {});
    ~SimInstrument();
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    // Bytes as a port delivers them; a message may arrive in pieces.
    void feed(int port, const UINT8* bytes, std::size_t length);
    void feed(int port, const Bytes& bytes) { feed(port, bytes.data(), bytes.size()); }

    // The commands. Setters refuse values out of range (false).
    bool setDevice(UINT32 device); // 0 to 15
    bool setMode(UINT32 mode);     // 0 to 127
    bool setMachineVersion(UINT32 version);
    bool setLevel(UINT32 level); // every meter
    bool setLevel(SimAddress meter, UINT32 level);
    void setFault(SimFault fault, bool on);
    void setFaults(UINT8 mask); // kSimAllFaults or 0, or any mix
    void setDelay(std::chrono::milliseconds delay);
    // The answers to messages for this address are held back until the next
    // bulk dump arrives (they leave before its own answer), and leave after
    // `atMost` otherwise (plus the delay fault's delay); nullopt: none.
    void setHold(std::optional<SimAddress> address, std::chrono::milliseconds atMost = {});
    std::optional<SimAddress> holdAddress() const;
    // Sends the bytes as they are, without faults.
    void send(int port, const Bytes& bytes);

    struct CommandResult {
        bool ok = true;
        bool quit = false;
        std::string text; // the note logged
    };
    // One command line (numbers decimal, addresses and bytes hex):
    //   device n               0 to 15
    //   mode n | machine n     0 to 127
    //   level n                every meter; n = lo + 256 x hi, both 7-bit
    //   level hi mid n         one meter: 61 00, 62 p or 63 p
    //   fault kind [on|off]    checksum, device, cut, silence, delay, all, none
    //   fault delay ms         the delay, switched on
    //   fault hold hi mid lo ms  answers to messages for that address held
    //                          until the next bulk dump arrives, ms at most
    //   fault hold off         none held (fault none clears it too)
    //   send [pN] bytes        the bytes as they are, on port N (4 if not given)
    //   quit
    // Blank lines and lines starting with # do nothing. Each command is noted
    // in the log as "# ok <line>" or "# error <why>: <line>".
    CommandResult command(const std::string& line);

    UINT8 device() const;
    UINT8 mode() const;
    UINT8 partSetControl() const;
    UINT8 faults() const;
    Bytes parameter(SimAddress address, std::size_t count) const;
    // Runs f with the memory under the instrument's lock.
    void inspectMemory(const std::function<void(const SimMemory&)>& f) const;

private:
    struct Outgoing {
        Outgoing(int toPort, Bytes message) : port(toPort), bytes(std::move(message)) {}
        int port;
        Bytes bytes;
        // An answer held back: how long at most, and its mark once it left
        // (by its time or by a dump that released it). The mark is shared by
        // the scheduler's thread and the feeding one: atomic.
        std::chrono::milliseconds later{0};
        std::shared_ptr<std::atomic<bool>> left;
    };
    struct Assembler {
        Bytes sysEx;
        bool inSysEx = false;
        bool overflow = false;
        UINT8 status = 0; // running status of channel messages
        Bytes channel;
    };
    // The gate keeps delayed sends from running into a destroyed instrument.
    struct Gate {
        std::recursive_mutex lock;
        bool open = true;
    };

    void assemble(int port, UINT8 byte, std::vector<Outgoing>& out);
    void handle(int port, const Bytes& message, std::vector<Outgoing>& out);
    void answer(int port, const SimMessage& message, std::vector<Outgoing>& out);
    void answerParameterRequest(int port, SimAddress address, std::vector<Outgoing>& out);
    // What became of a parameter change: a store done or refused, or a value written.
    enum class Applied { Written, Stored, Refused };
    Applied applyParameterChange(SimAddress address, const Bytes& data);
    void answerChangeRequest(int port, SimAddress address, std::size_t count, std::vector<Outgoing>& out);
    // The part voice parameters reach: none in voice mode (the voice edit buffer).
    std::optional<UINT8> voicePart() const;
    // The device number answers carry, and an answer with the faults on.
    UINT8 outDevice() const;
    Bytes faulted(Bytes message, bool bulkDump) const;
    void dispatch(std::vector<Outgoing> out);
    void sendOut(int port, const Bytes& bytes);
    void note(const std::string& text);
    void logLine(const char* direction, int port, const Bytes& bytes);
    UINT32 levelOf(SimAddress meter) const;

    SimScheduler& m_scheduler;
    Output m_output;
    LogLine m_log;
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();

    // Guards everything below: the feeding thread (the ports') and the
    // command caller share it.
    mutable std::mutex m_lock;
    SimMemory m_memory;
    Assembler m_assemblers[kSimPortCount];
    UINT8 m_device = 0;
    UINT8 m_mode = 5;
    UINT8 m_partSet = 0; // the part chosen with 0D 00 00
    UINT8 m_machine = 0;
    UINT32 m_level = 0;
    std::map<UINT32, UINT32> m_levels; // meter address key -> level
    UINT8 m_faults = 0;
    std::chrono::milliseconds m_delay{200};
    std::optional<SimAddress> m_holdAddress;
    std::chrono::milliseconds m_holdAtMost{0};
    // Answers held back that the next dump releases; those gone already are
    // dropped as more come.
    std::vector<Outgoing> m_held;
};

} // namespace tollan_sim
