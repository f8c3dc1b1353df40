/*
 * Plays the instrument at the far end of the ports: it puts fed bytes together into messages,
 * applies them to its memory and sends the answers through an output callback. feed runs assemble,
 * handle and answer under m_lock, and these only collect outgoing messages; dispatch sends them
 * once the lock is released, at once or through the scheduler. The checksum, device and cut faults
 * change an answer's bytes as it is built, silence and delay act in dispatch, and a hold keeps
 * chosen answers back until a bulk dump arrives or their time is up. The setters and the text
 * commands change the same locked state.
 */
#include "platform/siminstrument/SimInstrument.h"

#include "platform/siminstrument/SimFraming.h"
#include "platform/siminstrument/SimParameterSizes.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <vector>

namespace tollan_sim {

namespace {

// Longest system-exclusive message taken: a bulk dump of the largest count.
constexpr std::size_t kInstrumentSysExMax = 0x3FFF + 12;

// Read as a single byte and without a part, unlike ordinary parameters.
constexpr SimAddress kInstrumentHeartBeat{0x70, 0x00, 0x06};
constexpr SimAddress kInstrumentMode{0x0A, 0x00, 0x01};
// The mode as the instrument reports it after a change asked of it.
constexpr SimAddress kInstrumentModeReport{0x70, 0x06, 0x00};
constexpr SimAddress kInstrumentPartSet{0x0D, 0x00, 0x00};
constexpr SimAddress kInstrumentStoreVoice{0x70, 0x00, 0x00};
constexpr SimAddress kInstrumentStoreSystem{0x70, 0x00, 0x07};
constexpr SimAddress kInstrumentStoreMulti{0x70, 0x00, 0x08};
// Only these two modes are told apart: 0 makes voicePart return none, and 5 is required to store
// the current multi. Other values are accepted and work with a part, as mode 5 does.
constexpr UINT8 kInstrumentVoiceMode = 0;
constexpr UINT8 kInstrumentMultiMode = 5;
constexpr UINT8 kInstrumentPartLast = 15;

// Under hi 62 and 63 every mid counts, under 61 only mid 0: 62 05 00 is a meter, 61 05 00 is not.
bool instrumentIsMeter(SimAddress a) {
    return a.lo == 0 && (a.hi == 0x62 || a.hi == 0x63 || (a.hi == 0x61 && a.mid == 0));
}

// Data bytes a channel or system-common status takes.
int instrumentDataCount(UINT8 status) {
    if (status < 0xF0) {
        const UINT8 kind = status & 0xF0;
        // Program change and channel pressure take one data byte, the other channel messages two.
        return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    }
    if (status == 0xF1 || status == 0xF3) return 1;
    if (status == 0xF2) return 2;
    // What is left, F6 for example, is complete with its status byte, and assemble handles it at
    // once.
    return 0;
}

// The whole text must be a number: in "12x" the reading stops at the x, short of the end, and
// fails. A sign, a 0x prefix or a value too large for 32 bits fails as well.
bool instrumentNumber(const std::string& text, UINT32& out, int base = 10) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, out, base);
    return error == std::errc() && at == end;
}

std::string instrumentAddressText(SimAddress a) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", a.hi, a.mid, a.lo);
    return text;
}

// Ties a word of the fault command to the bits it switches. "all" covers every bit and "none" has
// no bit, and command treats both separately.
struct InstrumentFaultName {
    const char* name;
    UINT8 mask;
};
constexpr InstrumentFaultName kInstrumentFaultNames[] = {
    {"checksum", static_cast<UINT8>(SimFault::Checksum)},
    {"device", static_cast<UINT8>(SimFault::Device)},
    {"cut", static_cast<UINT8>(SimFault::Cut)},
    {"silence", static_cast<UINT8>(SimFault::Silence)},
    {"delay", static_cast<UINT8>(SimFault::Delay)},
    {"all", kSimAllFaults},
    {"none", 0},
};

} // namespace

// Keeps using the scheduler it is given, so that must outlive the instrument. The output and the
// log may be empty; both are tested before use.
SimInstrument::SimInstrument(SimMemoryImage image, SimScheduler& scheduler, Output output, LogLine log)
    : m_scheduler(scheduler), m_output(std::move(output)), m_log(std::move(log)), m_memory(std::move(image)) {
}

// Waits for a delayed send that is under way, then closes the gate, so that tasks still in the
// scheduler find it closed or gone and do not touch the object.
SimInstrument::~SimInstrument() {
    std::lock_guard guard(m_gate->lock);
    m_gate->open = false;
}

// ---- input -------------------------------------------------------------------------

void SimInstrument::feed(int port, const UINT8* bytes, std::size_t length) {
    // Filled under the lock and sent after it is released, because dispatch takes m_lock itself
    // and the output callback may lead back into the instrument.
    std::vector<Outgoing> out;
    {
        std::lock_guard guard(m_lock);
        if (port < 1 || port > kSimPortCount) {
            note("ignored: " + std::to_string(length) + " bytes on port " + std::to_string(port));
            return;
        }
        // Null bytes count as no input, whatever the length says.
        for (std::size_t i = 0; i < length && bytes != nullptr; ++i)
            assemble(port, bytes[i], out);
    }
    dispatch(std::move(out));
}

// Works byte by byte with its state kept per port, so a message may be spread over several calls
// of feed and the ports do not disturb each other. A port is either inside a system exclusive,
// partway through a channel message or idle with a running status.
void SimInstrument::assemble(int port, UINT8 byte, std::vector<Outgoing>& out) {
    Assembler& a = m_assemblers[port - 1];
    if (byte >= 0xF8) { // real time: a message of its own, even inside another
        handle(port, Bytes{byte}, out);
        return;
    }
    if (a.inSysEx && byte < 0x80) {
        // The limit is the largest count and the twelve bytes around the data: ten before it, the
        // checksum and the end byte. Bytes beyond it are dropped but still swallowed, so they are
        // not taken for channel data.
        if (a.sysEx.size() < kInstrumentSysExMax)
            a.sysEx.push_back(byte);
        else
            a.overflow = true;
        return;
    }
    if (a.inSysEx) {
        // The end byte, or a status that cuts the message short.
        a.inSysEx = false;
        if (byte == kSimSysExEnd && !a.overflow) {
            a.sysEx.push_back(byte);
            handle(port, a.sysEx, out);
            a.sysEx.clear();
            return;
        }
        // What was collected is logged before the refusal, so the log shows which message it was.
        logLine("in", port, a.sysEx);
        note(a.overflow
                 ? "refused: system exclusive longer than " + std::to_string(kInstrumentSysExMax) + " bytes"
                 : "refused: system exclusive cut short");
        a.sysEx.clear();
        // An end byte closes the long message and is used up. Any other status goes on below and
        // starts its own message: after F0 43 10, the bytes 90 3C 40 give a refusal and then a
        // note.
        if (byte == kSimSysExEnd) return;
    }
    if (byte == kSimSysExStart) {
        a.inSysEx = true;
        a.overflow = false;
        a.sysEx.assign(1, byte);
        // A system exclusive cancels running status, so data bytes after it need a new status.
        a.status = 0;
        return;
    }
    if (byte >= 0x80) {
        a.status = byte >= 0xF0 ? 0 : byte; // system common cancels running status
        a.channel.assign(1, byte);
        // A status without data is a whole message; otherwise the bytes collect until the count is
        // reached.
        if (instrumentDataCount(byte) == 0) {
            handle(port, a.channel, out);
            a.channel.clear();
        }
        return;
    }
    // A data byte outside system exclusive: part of a channel message.
    if (a.channel.empty()) {
        if (a.status == 0) return; // nothing to belong to
        // Running status: after 90 3C 40, the bytes 3E 40 are completed to 90 3E 40. A message is
        // handled when it holds its status and the expected data bytes, three bytes in this case.
        a.channel.assign(1, a.status);
    }
    a.channel.push_back(byte);
    if (static_cast<int>(a.channel.size()) == 1 + instrumentDataCount(a.channel[0])) {
        handle(port, a.channel, out);
        a.channel.clear();
    }
}

// Runs under m_lock in a fixed order: log, parse, release what is held, answer, and perhaps hold
// the new answers. Nothing is sent from here.
void SimInstrument::handle(int port, const Bytes& bytes, std::vector<Outgoing>& out) {
    logLine("in", port, bytes);
    const SimMessage message = simParse(bytes);
    // Any well-formed bulk dump releases the held answers, even one for another device, as the
    // device is checked only in answer.
    if (message.kind == SimMessageKind::BulkDump && !m_held.empty()) {
        // What was held back leaves now, before this dump's own answer.
        for (Outgoing& held : m_held) {
            // Its time ran out and the scheduled task has already sent it.
            if (held.left->load()) continue;
            held.later = std::chrono::milliseconds(0);
            out.push_back(std::move(held));
        }
        m_held.clear();
    }
    // Marks where this message's own answers begin, so that those just released are not held
    // again.
    const std::size_t first = out.size();
    answer(port, message, out);
    // These kinds carry no parameter address; comparing their default one could match the hold by
    // accident.
    const bool addressed = message.kind != SimMessageKind::Other && message.kind != SimMessageKind::Malformed &&
                           message.kind != SimMessageKind::IdentityRequest;
    if (!addressed || !m_holdAddress || message.address != *m_holdAddress) return;
    // Forgets the answers that left by their time, so the list does not grow while no dump comes.
    std::erase_if(m_held, [](const Outgoing& held) { return held.left->load(); });
    for (std::size_t i = first; i < out.size(); ++i) {
        out[i].later = m_holdAtMost;
        // One flag shared by two copies: the one in out goes to the scheduler with the time limit,
        // the one in m_held waits for a dump. Whichever sets the flag first sends the answer.
        out[i].left = std::make_shared<std::atomic<bool>>(false);
        m_held.push_back(out[i]);
    }
}

// Adds answers to out in the order they are to leave. The identity request is settled before the
// device check because it has a rule of its own.
void SimInstrument::answer(int port, const SimMessage& message, std::vector<Outgoing>& out) {
    switch (message.kind) {
    case SimMessageKind::Other:
        return;
    case SimMessageKind::Malformed:
        note("refused: " + message.reason);
        return;
    case SimMessageKind::IdentityRequest:
        // Any number from 0 to 15 is answered, whether or not it is this device's; 10 and above in
        // hex, 7F included, is ignored.
        if ((message.device & 0xF0) != 0) {
            note("ignored: identity request for device " + std::to_string(message.device));
            return;
        }
        out.push_back({port, faulted(simIdentityReply(outDevice(), m_machine), false)});
        return;
    default:
        break;
    }
    // A message for another device changes nothing and gets no answer, only a note.
    if (message.device != m_device) {
        note("ignored: device " + std::to_string(message.device) + ", this is " + std::to_string(m_device));
        return;
    }
    switch (message.kind) {
    case SimMessageKind::ParameterChange:
        // A plain change is applied without an answer; only the request form below gets one.
        applyParameterChange(message.address, message.data);
        return;
    case SimMessageKind::ParameterChangeRequest:
        // A store asked of it is answered with the store made; a refused one is not answered.
        switch (applyParameterChange(message.address, message.data)) {
        case Applied::Stored:
            out.push_back({port, faulted(simParameterChange(outDevice(), message.address, message.data), false)});
            break;
        case Applied::Written:
            answerChangeRequest(port, message.address, message.data.size(), out);
            break;
        case Applied::Refused:
            break;
        }
        return;
    case SimMessageKind::ParameterRequest:
        answerParameterRequest(port, message.address, out);
        return;
    case SimMessageKind::BulkRequest: {
        std::string reason;
        std::vector<SimDump> dumps = m_memory.answerBulkRequest(message.address, &reason);
        if (dumps.empty())
            note("no answer to bulk request " + instrumentAddressText(message.address) + ": " + reason);
        // One request may bring several dumps, each sent as a message of its own, in the memory's
        // order.
        for (const SimDump& dump : dumps)
            out.push_back({port, faulted(simBulkDump(outDevice(), dump.address, dump.data), true)});
        return;
    }
    case SimMessageKind::BulkDump: {
        const SimDumpOutcome outcome = m_memory.receiveBulkDump(message.address, message.data);
        if (outcome.result == SimDumpResult::Refused) note("refused: " + outcome.reason);
        // As the instrument's receiver does: only what came on port 4 is acknowledged.
        if (outcome.result == SimDumpResult::Completed && port == kSimAcknowledgePort)
            out.push_back({kSimAcknowledgePort, faulted(simAcknowledge(outDevice()), false)});
        return;
    }
    default:
        return;
    }
}

// Tells the memory which part a parameter access is for. In voice mode there is none, though
// m_partSet keeps its value for a later change of mode.
std::optional<UINT8> SimInstrument::voicePart() const {
    if (m_mode == kInstrumentVoiceMode) return std::nullopt;
    return m_partSet;
}

// Deals with the addresses that have a meaning of their own first and leaves the rest to the
// memory. The result tells answer what to send: the same data for a store, the value now held for
// a write, nothing for a refusal.
SimInstrument::Applied SimInstrument::applyParameterChange(SimAddress address, const Bytes& data) {
    if (address == kInstrumentStoreVoice) {
        // Part (0 in voice mode), the user bank's LSB and the program.
        if (data.size() < 3 || (m_mode == kInstrumentVoiceMode && data[0] != 0) || data[0] > kInstrumentPartLast) {
            note("refused: store of a voice without a part, a bank and a program");
            return Applied::Refused;
        }
        // A store is noted and acknowledged, but no data is copied in the memory.
        note("stored the voice of part " + std::to_string(data[0]) + " to bank " + std::to_string(data[1]) +
             " program " + std::to_string(data[2]));
        return Applied::Stored;
    }
    if (address == kInstrumentMode) {
        // A change without data leaves the mode as it is and still counts as written.
        m_mode = data.empty() ? m_mode : data[0];
    } else if (address == kInstrumentPartSet) {
        // The test for empty data has to stand first, before data[0] is read.
        if (data.empty() || data[0] > kInstrumentPartLast) {
            note("refused: part-set control without a part from 0 to 15");
            return Applied::Refused;
        }
        // Taken without an answer: the editor's own receiver answers this address
        // by sending it again, so an answer here would never end.
        m_partSet = data[0];
    } else if (address == kInstrumentStoreSystem) {
        note("stored the system");
        return Applied::Stored;
    } else if (address == kInstrumentStoreMulti) {
        if (m_mode != kInstrumentMultiMode) {
            note("refused: store of the current multi in mode " + std::to_string(m_mode));
            return Applied::Refused;
        }
        note("stored the current multi");
        return Applied::Stored;
    } else if (!instrumentIsMeter(address)) {
        // A write to a meter is accepted and dropped, since the levels come from setLevel alone.
        m_memory.writeParameter(address, data, voicePart());
    }
    return Applied::Written;
}

// Answers with what the memory holds after the write, read back over as many bytes as were sent,
// and not with the bytes received.
void SimInstrument::answerChangeRequest(int port, SimAddress address, std::size_t count,
                                        std::vector<Outgoing>& out) {
    // The mode is written at 0A 00 01 but reported at 70 06 00, with the current value even if the
    // change had no data.
    if (address == kInstrumentMode) {
        out.push_back(
            {port, faulted(simParameterChange(outDevice(), kInstrumentModeReport, {m_mode}), false)});
        return;
    }
    if (address == kInstrumentPartSet || instrumentIsMeter(address) || count == 0) return;
    out.push_back({port, faulted(simParameterChange(outDevice(), address,
                                                    m_memory.readParameter(address, count, voicePart())),
                                 false)});
}

// Every request gets exactly one answer at the address asked for; the branches only choose where
// the value comes from.
void SimInstrument::answerParameterRequest(int port, SimAddress address, std::vector<Outgoing>& out) {
    Bytes value;
    if (address == kInstrumentMode) {
        value = {m_mode};
    } else if (instrumentIsMeter(address)) {
        const UINT32 level = levelOf(address);
        // The low byte goes first: a level of 0x0140 would leave as 40 01. setLevel keeps the low
        // byte within seven bits so that it can be sent as data.
        value = {static_cast<UINT8>(level & 0xFF), static_cast<UINT8>(level >> 8)};
    } else if (address == kInstrumentHeartBeat) {
        value = m_memory.readParameter(address, 1);
    } else if (address == kInstrumentPartSet) {
        // In voice mode the part reads as 0, whatever was set before.
        value = {m_mode == kInstrumentVoiceMode ? UINT8{0} : m_partSet};
    } else {
        value = m_memory.readParameter(address, simParameterByteCount(address), voicePart());
    }
    out.push_back({port, faulted(simParameterChange(outDevice(), address, value), false)});
}

// A level set for this meter wins over the common one.
UINT32 SimInstrument::levelOf(SimAddress meter) const {
    auto found = m_levels.find(meter.key());
    return found != m_levels.end() ? found->second : m_level;
}

// ---- output ------------------------------------------------------------------------

UINT8 SimInstrument::outDevice() const {
    // Under the device fault answers bear the next number, and 15 wraps to 0. Incoming messages
    // are still compared with m_device itself.
    return (m_faults & static_cast<UINT8>(SimFault::Device)) ? static_cast<UINT8>((m_device + 1) & 0x0F)
                                                             : m_device;
}

// Applied as the answer is built, so a held or delayed answer keeps the faults of that moment. The
// checksum is altered before the cut, while it still stands just before the end byte.
Bytes SimInstrument::faulted(Bytes message, bool bulkDump) const {
    if (bulkDump && (m_faults & static_cast<UINT8>(SimFault::Checksum)) && message.size() >= 2) {
        UINT8& sum = message[message.size() - 2];
        // Adding one within seven bits gives a wrong but still valid data byte: 7F becomes 00.
        sum = static_cast<UINT8>((sum + 1) & 0x7F);
    }
    if ((m_faults & static_cast<UINT8>(SimFault::Cut)) && message.size() >= 3) {
        // Half the message, then its end byte.
        const UINT8 end = message.back();
        // An acknowledgement of five bytes keeps two and gets its end byte back: F0 43 F7.
        message.resize((message.size() - 1) / 2);
        message.push_back(end);
    }
    return message;
}

// Copies what it needs under the lock and sends without it. Silence drops the whole batch, though
// the messages were already applied to the memory.
void SimInstrument::dispatch(std::vector<Outgoing> out) {
    if (out.empty()) return;
    UINT8 faults;
    std::chrono::milliseconds delay;
    {
        std::lock_guard guard(m_lock);
        faults = m_faults;
        delay = m_delay;
    }
    if (faults & static_cast<UINT8>(SimFault::Silence)) return;
    // The delay set counts only while its fault is on; the value itself is kept for the next time.
    if (!(faults & static_cast<UINT8>(SimFault::Delay))) delay = std::chrono::milliseconds(0);
    for (Outgoing& each : out) {
        if (delay + each.later <= std::chrono::milliseconds(0)) {
            // A held answer leaves once: by its time or by the dump that released it.
            if (!each.left || !each.left->exchange(true)) sendOut(each.port, each.bytes);
            continue;
        }
        // A weak pointer, so that a waiting task does not keep the gate alive after the instrument
        // is gone.
        std::weak_ptr<Gate> gate = m_gate;
        // The two times add up: a delay of 50 ms and a hold of 200 ms make 250 ms.
        m_scheduler.schedule(delay + each.later, [this, gate, port = each.port, bytes = std::move(each.bytes),
                                                  left = std::move(each.left)] {
            std::shared_ptr<Gate> alive = gate.lock();
            if (!alive) return;
            // Held through the whole send, so the destructor cannot finish while this task is
            // still using the object.
            std::lock_guard guard(alive->lock);
            if (alive->open && (!left || !left->exchange(true))) sendOut(port, bytes);
        });
    }
}

// Logs first, so the line stands ahead of anything the callback causes. Callers do not hold m_lock
// here.
void SimInstrument::sendOut(int port, const Bytes& bytes) {
    logLine("out", port, bytes);
    if (m_output) m_output(port, bytes);
}

void SimInstrument::logLine(const char* direction, int port, const Bytes& bytes) {
    if (!m_log) return;
    // The scheduler's time is taken as microseconds and written as seconds with six decimals:
    // 1234567 becomes 1.234567.
    const std::int64_t micro = m_scheduler.now().count();
    char head[64];
    std::snprintf(head, sizeof head, "%" PRId64 ".%06" PRId64 " %s %d ", micro / 1000000, micro % 1000000,
                  direction, port);
    m_log(head + simHex(bytes));
}

// The leading # tells notes from messages, and command skips such lines as comments. It may run
// with m_lock held, so the log function must not call back into the instrument.
void SimInstrument::note(const std::string& text) {
    if (m_log) m_log("# " + text);
}

// ---- commands ----------------------------------------------------------------------

bool SimInstrument::setDevice(UINT32 device) {
    // The number has to fit the low nibble of the status byte. As in the other setters that return
    // a bool, false means nothing was changed.
    if (device > 15) return false;
    std::lock_guard guard(m_lock);
    m_device = static_cast<UINT8>(device);
    return true;
}

// Changes the mode without sending a report, unlike a change request for the mode's address.
bool SimInstrument::setMode(UINT32 mode) {
    if (mode > 0x7F) return false;
    std::lock_guard guard(m_lock);
    m_mode = static_cast<UINT8>(mode);
    return true;
}

bool SimInstrument::setMachineVersion(UINT32 version) {
    if (version > 0x7F) return false;
    std::lock_guard guard(m_lock);
    m_machine = static_cast<UINT8>(version);
    return true;
}

bool SimInstrument::setLevel(UINT32 level) {
    // Both bytes of a level travel as data, so the low one must stay below 80: 0x7F passes, 0x80
    // does not.
    if (level > kSimLevelMax || (level & 0xFF) > 0x7F) return false;
    std::lock_guard guard(m_lock);
    m_level = level;
    // Levels set for single meters are forgotten, so the new one holds for all of them.
    m_levels.clear();
    return true;
}

// Stays in force for this meter until it is set again or a common level is set.
bool SimInstrument::setLevel(SimAddress meter, UINT32 level) {
    if (!instrumentIsMeter(meter) || level > kSimLevelMax || (level & 0xFF) > 0x7F) return false;
    std::lock_guard guard(m_lock);
    m_levels[meter.key()] = level;
    return true;
}

void SimInstrument::setFault(SimFault fault, bool on) {
    std::lock_guard guard(m_lock);
    if (on)
        m_faults |= static_cast<UINT8>(fault);
    else
        m_faults &= static_cast<UINT8>(~static_cast<UINT8>(fault));
}

void SimInstrument::setFaults(UINT8 mask) {
    std::lock_guard guard(m_lock);
    // Bits that belong to no fault are cut off.
    m_faults = mask & kSimAllFaults;
}

// Only stores the time, a negative one as zero; it takes effect while the delay fault is on.
void SimInstrument::setDelay(std::chrono::milliseconds delay) {
    std::lock_guard guard(m_lock);
    m_delay = std::max(delay, std::chrono::milliseconds(0));
}

// Affects answers built from now on. Those already held stay until a dump or their time limit lets
// them go, even when the hold is switched off.
void SimInstrument::setHold(std::optional<SimAddress> address, std::chrono::milliseconds atMost) {
    std::lock_guard guard(m_lock);
    m_holdAddress = address;
    m_holdAtMost = address ? std::max(atMost, std::chrono::milliseconds(0)) : std::chrono::milliseconds(0);
}

std::optional<SimAddress> SimInstrument::holdAddress() const {
    std::lock_guard guard(m_lock);
    return m_holdAddress;
}

// Goes straight to the output: no fault, delay or hold applies, and a bad port or an empty message
// is dropped without a note.
void SimInstrument::send(int port, const Bytes& bytes) {
    if (port < 1 || port > kSimPortCount || bytes.empty()) return;
    sendOut(port, bytes);
}

// The number as set, not the one the device fault puts into answers.
UINT8 SimInstrument::device() const {
    std::lock_guard guard(m_lock);
    return m_device;
}

UINT8 SimInstrument::mode() const {
    std::lock_guard guard(m_lock);
    return m_mode;
}

UINT8 SimInstrument::partSetControl() const {
    std::lock_guard guard(m_lock);
    return m_partSet;
}

UINT8 SimInstrument::faults() const {
    std::lock_guard guard(m_lock);
    return m_faults;
}

// Reads without a part, whereas a parameter request outside voice mode passes the current one.
Bytes SimInstrument::parameter(SimAddress address, std::size_t count) const {
    std::lock_guard guard(m_lock);
    return m_memory.readParameter(address, count);
}

// The function runs with m_lock held: it must not call methods that take the lock, nor keep the
// reference for later.
void SimInstrument::inspectMemory(const std::function<void(const SimMemory&)>& f) const {
    std::lock_guard guard(m_lock);
    f(m_memory);
}

// Splits the line at blanks and goes by the first word and the number of words. It takes no lock
// of its own, since the setters it calls do. The returned text, ok or error with the line
// repeated, is also logged as a note.
SimInstrument::CommandResult SimInstrument::command(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    CommandResult result;
    auto fail = [&](std::string why) {
        result.ok = false;
        result.text = "error " + why + ": " + line;
        note(result.text);
        return result;
    };
    auto done = [&] {
        result.text = "ok " + line;
        note(result.text);
        return result;
    };
    if (words.empty() || words[0][0] == '#') return result; // blank or a comment: nothing to do
    const std::string& verb = words[0];
    UINT32 value = 0;

    if (verb == "quit" && words.size() == 1) {
        result.quit = true;
        return done();
    }
    if ((verb == "device" || verb == "mode" || verb == "machine") && words.size() == 2) {
        if (!instrumentNumber(words[1], value)) return fail("not a number");
        const bool set = verb == "device" ? setDevice(value)
                         : verb == "mode" ? setMode(value)
                                          : setMachineVersion(value);
        return set ? done() : fail("out of range");
    }
    if (verb == "level" && (words.size() == 2 || words.size() == 4)) {
        // The level is the last word in both forms and decimal, while the address bytes are hex:
        // "level 100" sets all meters, "level 62 03 100" only 62 03 00.
        if (!instrumentNumber(words.back(), value)) return fail("not a number");
        if (words.size() == 2) return setLevel(value) ? done() : fail("out of range");
        UINT32 hi = 0, mid = 0;
        if (!instrumentNumber(words[1], hi, 16) || !instrumentNumber(words[2], mid, 16) || hi > 0x7F ||
            mid > 0x7F)
            return fail("not a meter address");
        return setLevel(SimAddress{static_cast<UINT8>(hi), static_cast<UINT8>(mid), 0}, value)
                   ? done()
                   : fail("not a meter or out of range");
    }
    // Has to come before the general fault branch, which would take "fault hold off" for an
    // unknown fault. "fault hold 0E 10 00 500" holds the answers for 0E 10 00 for up to 500 ms.
    if (verb == "fault" && words.size() >= 2 && words[1] == "hold") {
        if (words.size() == 3 && words[2] == "off") {
            setHold(std::nullopt);
            return done();
        }
        UINT32 hi = 0, mid = 0, lo = 0;
        if (words.size() != 6 || !instrumentNumber(words[2], hi, 16) || !instrumentNumber(words[3], mid, 16) ||
            !instrumentNumber(words[4], lo, 16) || hi > 0x7F || mid > 0x7F || lo > 0x7F)
            return fail("expected an address (hi mid lo) and milliseconds, or off");
        if (!instrumentNumber(words[5], value)) return fail("expected milliseconds");
        setHold(SimAddress{static_cast<UINT8>(hi), static_cast<UINT8>(mid), static_cast<UINT8>(lo)},
                std::chrono::milliseconds(value));
        return done();
    }
    if (verb == "fault" && (words.size() == 2 || words.size() == 3)) {
        const InstrumentFaultName* kind = nullptr;
        for (const InstrumentFaultName& each : kInstrumentFaultNames) {
            if (words[1] == each.name) kind = &each;
        }
        if (kind == nullptr) return fail("unknown fault");
        // A fault named without a setting is switched on; "none" has nothing to switch on and
        // defaults to off.
        const std::string setting = words.size() == 3 ? words[2] : (kind->mask == 0 ? "off" : "on");
        const bool on = setting != "off";
        if (setting != "on" && setting != "off") {
            // Only the delay fault takes a number: "fault delay 250" sets the time and switches
            // the fault on, while "fault delay on" uses the time set before.
            if (kind->mask != static_cast<UINT8>(SimFault::Delay) || !instrumentNumber(setting, value))
                return fail("expected on, off or a delay in milliseconds");
            setDelay(std::chrono::milliseconds(value));
        }
        // "none" clears the faults and the hold, whatever setting follows; "all off" leaves the
        // hold alone.
        if (kind->mask == 0) {
            setFaults(0);
            setHold(std::nullopt);
        } else if (kind->mask == kSimAllFaults)
            setFaults(on ? kSimAllFaults : 0);
        else
            setFault(static_cast<SimFault>(kind->mask), on);
        return done();
    }
    if (verb == "send" && words.size() >= 2) {
        int port = kSimAcknowledgePort;
        std::size_t first = 1;
        // A word such as p2 cannot be a hex pair, so the port can be left out without confusion.
        if (words[1].size() == 2 && (words[1][0] == 'p' || words[1][0] == 'P')) {
            // One character is enough for the port; p0 or a letter gives a value outside the range
            // and is refused below.
            port = words[1][1] - '0';
            if (port < 1 || port > kSimPortCount) return fail("no such port");
            first = 2;
        }
        std::string hex;
        for (std::size_t i = first; i < words.size(); ++i)
            hex += words[i] + ' ';
        Bytes bytes;
        if (!simParseHex(hex, bytes)) return fail("not hex bytes");
        // Called before sending so that the ok line stands ahead of the message in the log; the
        // text it sets is what is returned.
        done();
        send(port, bytes);
        return result;
    }
    // Known words with the wrong number of arguments also end here.
    return fail("unknown command");
}

} // namespace tollan_sim
