// MIDI input as the transport receives it: packet lists from the MIDI services'
// read procedure, and raw chunks handed to the transport's reader. The input is a
// run of records, each three bytes [kind, size low, size high] and its bytes:
//   kind & 3 == 0  the bytes are a packet list, walked by TMacMIDI::readProc
//   kind & 3 == 1  the bytes are one chunk for read() with strictStart
//   kind & 3 == 2  the same without strictStart
//   kind & 3 == 3  the bytes, with every end and channel status byte masked out,
//                  tiled into 14 to 21 packets of 65535 bytes (a message that
//                  grows past the transport's limit)
// What the readers get is checked against the assembly rules: a channel message
// hands the rest of its chunk to the readers at once, on the reading thread; a
// system-exclusive message reaches them once, whole, on the push thread; a
// continuation with no message being collected is dropped under strictStart.
#include "FuzzQt.h"
#include "FuzzSupport.h"

#include "framework/transport/TMacMIDI.h"
#include "framework/transport/TMIDITransport.h"
#include "platform/coremidi/MIDIServices.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using tollan_fuzz::check;

class FuzzTransport final : public TMIDITransport {
public:
    FuzzTransport() : TMIDITransport(nullptr) {}
    int numberOfInputs() const override { return 0; }
    int numberOfOutputs() const override { return 0; }
    QUuid getInpPortDescriptor(int) const override { return QUuid(); }
    QUuid getOutPortDescriptor(int) const override { return QUuid(); }
    UINT32 openInput(int) override { return 0; }
    UINT32 closeInput() override { return 0; }
    UINT32 openOutput(int) override { return 0; }
    UINT32 closeOutput() override { return 0; }
    bool outputData(int, const void*) override { return false; }
};

// Keeps what it gets, apart by the thread that delivered it.
class Recorder final : public TMIDIReaderRefConInterface {
public:
    explicit Recorder(std::thread::id reading) : reading_(reading) {}

    int read(int length, const void* data, bool strictStart, bool) override {
        check(length > 0 && data != nullptr, "a reader was handed nothing");
        check(strictStart, "the transport handed its readers a chunk without strictStart");
        QByteArray bytes(static_cast<const char*>(data), length);
        std::lock_guard guard(lock_);
        if (std::this_thread::get_id() == reading_) {
            channel_.push_back(std::move(bytes));
        } else {
            sysex_.push_back(std::move(bytes));
            changed_.notify_all();
        }
        return length;
    }

    bool waitForSysex(std::size_t count) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(20), [&] { return sysex_.size() >= count; });
    }
    std::vector<QByteArray> sysex() {
        std::lock_guard guard(lock_);
        return sysex_;
    }
    std::vector<QByteArray> channel() {
        std::lock_guard guard(lock_);
        return channel_;
    }
    void clear() {
        std::lock_guard guard(lock_);
        sysex_.clear();
        channel_.clear();
    }

private:
    std::thread::id reading_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<QByteArray> sysex_;
    std::vector<QByteArray> channel_;
};

// What the readers must get, by the assembly rules.
class Expected {
public:
    std::vector<QByteArray> sysex;
    std::vector<QByteArray> channel;

    // The value read() answers.
    int chunk(const UINT8* bytes, int length, bool strictStart) {
        int position = 0;
        while (position < length) {
            const UINT8 status = bytes[position];
            if (status >= 0x80 && status <= 0xEF) {
                channel.emplace_back(reinterpret_cast<const char*>(bytes + position), length - position);
                return length;
            }
            int piece = length - position;
            bool complete = false;
            for (int i = position; i < length; ++i) {
                if (bytes[i] == 0xF7) {
                    piece = i - position + 1;
                    complete = true;
                    break;
                }
            }
            if (skipping_ && status != 0xF0) {
                if (complete) skipping_ = false;
                position += piece;
                continue;
            }
            skipping_ = false;
            if (!collecting_) {
                if (strictStart && status != 0xF0) return length - position;
                collecting_ = true;
                message_.clear();
            }
            if (message_.size() + piece > TMIDITransport::kMaxMessageBytes) {
                collecting_ = false;
                message_.clear();
                skipping_ = !complete;
                position += piece;
                continue;
            }
            message_.append(reinterpret_cast<const char*>(bytes + position), piece);
            if (complete) {
                sysex.push_back(message_);
                collecting_ = false;
                message_.clear();
            }
            position += piece;
        }
        return length;
    }

    // Packets as the read procedure walks them: each non-empty one whole, until one
    // does not lie inside the list.
    void list(const UINT8* bytes, UINT32 size) {
        if (size < kMIDIPacketListHeaderBytes) return;
        UINT32 count;
        std::memcpy(&count, bytes, 4);
        UINT32 offset = kMIDIPacketListHeaderBytes;
        for (UINT32 i = 0; i < count; ++i) {
            if (size - offset < kMIDIPacketHeaderBytes) return;
            UINT16 length;
            std::memcpy(&length, bytes + offset + 8, 2);
            const UINT32 data = offset + kMIDIPacketHeaderBytes;
            if (size - data < length) return;
            if (length > 0) chunk(bytes + data, length, true);
            offset = data + length;
        }
    }

    bool idle() const { return !collecting_ && !skipping_; }
    void clear() {
        sysex.clear();
        channel.clear();
    }

private:
    bool collecting_ = false;
    bool skipping_ = false;
    QByteArray message_;
};

// A copy of exactly the bytes, so a read past them is a read past the buffer.
std::unique_ptr<UINT8[]> exactCopy(const UINT8* bytes, std::size_t n) {
    auto copy = std::make_unique<UINT8[]>(n ? n : 1);
    if (n) std::memcpy(copy.get(), bytes, n);
    return copy;
}

// The stretch: one list of one packet, 65535 bytes of the pattern tiled.
std::vector<UINT8> stretchList(const UINT8* pattern, std::size_t n) {
    constexpr UINT32 packetBytes = kMIDIPacketMaxLength;
    const UINT32 listBytes = kMIDIPacketListHeaderBytes + kMIDIPacketHeaderBytes + packetBytes;
    std::vector<UINT8> body(packetBytes, 0x01);
    for (UINT32 i = 0; n && i < packetBytes; ++i) {
        UINT8 b = pattern[i % n];
        if (b == 0xF7 || (b >= 0x80 && b <= 0xEF)) b &= 0x7F;
        body[i] = b;
    }
    std::vector<UINT8> list(listBytes);
    auto* l = reinterpret_cast<MIDIPacketList*>(list.data());
    MIDIPacket* p = MIDIPacketListInit(l, listBytes);
    if (!p || !MIDIPacketListAdd(l, listBytes, p, 0, packetBytes, body.data()))
        tollan_fuzz::fail("the packet list writer refused a whole packet");
    return list;
}


// One transport with its push thread for the whole run, as the input port keeps
// one; every input ends by bringing it back to rest (see below).
struct Input {
    FuzzTransport transport;
    Recorder recorder{std::this_thread::get_id()};
    Expected expected;
    Input() {
        transport.registerMIDIobserver(&recorder);
        transport.registerMIDIobserver(&recorder); // registered once only
        transport.startPusherThread();
    }
};

Input& input() {
    static Input* in = new Input; // its thread is never stopped under exit's feet
    return *in;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatQtMessagesIntoNothing();
    input();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const UINT8* data, size_t size) {
    if (size > 65536) return 0;
    FuzzTransport& transport = input().transport;
    Recorder& recorder = input().recorder;
    Expected& expected = input().expected;

    std::size_t at = 0;
    int stretches = 0;
    while (size - at >= 3) {
        const UINT8 kind = data[at];
        std::size_t n = (std::size_t(data[at + 1]) | std::size_t(data[at + 2]) << 8) % 4001;
        at += 3;
        if (n > size - at) n = size - at;
        const UINT8* bytes = data + at;
        at += n;

        switch (kind & 3) {
        case 0: {
            auto list = exactCopy(bytes, n);
            expected.list(list.get(), static_cast<UINT32>(n));
            TMacMIDI::readProc(list.get(), static_cast<UINT32>(n), nullptr,
                               static_cast<TMIDIReaderRefConInterface*>(&transport));
            check(std::memcmp(list.get(), bytes, n) == 0, "reading a packet list changed it");
            break;
        }
        case 1:
        case 2: {
            const bool strict = (kind & 3) == 1;
            auto chunk = exactCopy(bytes, n);
            const int want = n ? expected.chunk(chunk.get(), static_cast<int>(n), strict) : 0;
            const int got = transport.read(static_cast<int>(n), chunk.get(), strict, false);
            check(got == want, "read() answered another count of unread bytes");
            break;
        }
        default: {
            if (++stretches > 2) break;
            const int lists = 14 + ((kind >> 2) & 7);
            std::vector<UINT8> list = stretchList(bytes, n);
            for (int i = 0; i < lists; ++i) {
                expected.list(list.data(), static_cast<UINT32>(list.size()));
                TMacMIDI::readProc(list.data(), static_cast<UINT32>(list.size()), nullptr,
                                   static_cast<TMIDIReaderRefConInterface*>(&transport));
            }
            break;
        }
        }
        // The push thread keeps up before the next record: the ring never fills here.
        check(recorder.waitForSysex(expected.sysex.size()), "a system-exclusive message did not arrive");
        check(recorder.channel().size() == expected.channel.size(), "channel messages went missing or doubled");
    }

    // Back to rest: an end byte closes whatever is open (a message being collected,
    // one being skipped, or none: then it is a message of its own), and a message
    // that must arrive last shows that everything before it has been delivered.
    static const UINT8 rest[] = {0xF7};
    static const UINT8 last[] = {0xF0, 0x7D, 0x7F, 0x7F, 0xF7};
    expected.chunk(rest, 1, false);
    check(transport.read(1, rest, false, false) == 1, "the closing end byte was not taken");
    expected.chunk(last, 5, true);
    check(transport.read(5, last, true, false) == 5, "the closing message was not taken");
    check(expected.idle(), "the rules left a message open after the closing end byte");
    check(recorder.waitForSysex(expected.sysex.size()), "the closing message did not arrive");
    check(transport.hasPusherThread(), "the push thread went away");
    const std::vector<QByteArray> sysex = recorder.sysex();
    check(sysex.size() == expected.sysex.size(), "a system-exclusive message arrived more than once");
    for (std::size_t i = 0; i < sysex.size(); ++i) {
        const QByteArray& m = sysex[i];
        check(m == expected.sysex[i], "a system-exclusive message arrived other than it was sent");
        check(!m.isEmpty() && static_cast<UINT8>(m.back()) == 0xF7 &&
                  m.indexOf(static_cast<char>(0xF7)) == m.size() - 1,
              "a delivered message does not end at its first end byte");
        check(m.size() <= TMIDITransport::kMaxMessageBytes, "an oversized message was delivered");
    }
    const std::vector<QByteArray> channel = recorder.channel();
    for (std::size_t i = 0; i < channel.size(); ++i)
        check(channel[i] == expected.channel[i], "a channel message arrived other than it was sent");
    check(channel.size() == expected.channel.size(), "channel messages went missing or doubled");
    recorder.clear();
    expected.clear();
    return 0;
}
