// The editor's document (kind 0) read from a device, as the editor's Open reads
// a file: the holder made from the device's bytes, then the document's check
// and, when it passes, the load, over one editor.
//
// Input: byte 0 chooses the device: 0 a buffer, 1 a stream (sequential), 2 a
// random-access device that holds the rest, 3 one that claims more than a
// document holds (bytes 1 to 4, little-endian, over 2 GiB) while holding the
// rest, 4 one that claims up to 64 KiB more than the rest it holds (bytes 1 to
// 4), 5 one whose reads fail after some of the rest (bytes 1 to 4); the
// document's bytes follow byte 4.
// Invariants: a holder has exactly the bytes the device held after its start;
// a device that claims more than a document holds gives no holder and is not
// read; one that gives less than it claims gives none and a short read of the
// bytes claimed and given, one whose read fails none and a failed read with its
// words, and the check says so rather than an empty document; the check and
// the load of whatever holder came never fail hard.
#include "FuzzEditor.h"

#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "contents/files/Data.h"
#include "services/events/MemoryHolder.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using tollan_fuzz::check;

// Above a whole document the editor writes (about 1.2 MB) and its head.
constexpr std::size_t kDeviceFuzzMaxInput = 1 << 21;
constexpr std::size_t kDeviceFuzzHead = 5;

// Bytes from memory, sequential or not; its size may be claimed larger than what
// it holds. Reads past what it holds give nothing; with failAfter set, a read
// from that many bytes on fails.
class FuzzDevice final : public QIODevice {
public:
    FuzzDevice(QByteArray bytes, bool sequential, qint64 claimed, qint64 failAfter = -1)
        : m_bytes(std::move(bytes)), m_sequential(sequential), m_claimed(claimed), m_failAfter(failAfter) {}

    bool isSequential() const override { return m_sequential; }
    qint64 size() const override { return m_sequential ? m_bytes.size() : std::max<qint64>(m_claimed, m_bytes.size()); }
    qint64 bytesRead() const { return m_read; }

protected:
    qint64 readData(char* data, qint64 most) override {
        const qint64 at = m_sequential ? m_read : pos();
        if (m_failAfter >= 0 && at >= m_failAfter) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 held = m_failAfter >= 0 ? std::min<qint64>(m_failAfter, m_bytes.size()) : m_bytes.size();
        const qint64 n = std::clamp<qint64>(held - at, 0, most);
        if (n > 0) std::memcpy(data, m_bytes.constData() + at, std::size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    bool m_sequential;
    qint64 m_claimed;
    qint64 m_failAfter;
    qint64 m_read = 0;
};

tollan_fuzz::EditorUnderFuzz<>& deviceFuzzEditor() {
    static tollan_fuzz::EditorUnderFuzz<> e;
    return e;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    deviceFuzzEditor() = tollan_fuzz::startEditor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kDeviceFuzzHead || size > kDeviceFuzzMaxInput) return 0;
    VornIMemAPI_tollan& object = *deviceFuzzEditor().object;
    VornAssistant_tollan* assistant = object.vornAssistant();
    if (!assistant) return 0;
    const int kind = data[0] % 6;
    std::uint32_t claim = 0;
    for (int i = 0; i < 4; ++i) claim |= std::uint32_t(data[1 + i]) << (8 * i);
    const QByteArray document(reinterpret_cast<const char*>(data + kDeviceFuzzHead), qsizetype(size - kDeviceFuzzHead));
    const qint64 tooLarge = qint64(EvtSrv_tollan::MemoryHolderLargestPayload) + 1 + (claim & 0x7FFFFFFF);
    const qint64 more = document.size() + 1 + (claim & 0xFFFF);
    // Before the last byte: a read fails while some of the document is still to come.
    const qint64 failAfter = kind == 5 && !document.isEmpty() ? qint64(claim % std::uint32_t(document.size())) : -1;

    QBuffer buffer;
    buffer.setData(document);
    FuzzDevice device(document, kind == 1, kind == 3 ? tooLarge : kind == 4 ? more : 0, failAfter);
    QIODevice& read = kind == 0 ? static_cast<QIODevice&>(buffer) : device;
    if (!read.open(QIODevice::ReadOnly)) return 0;

    VornAssistant_tollan::OpenedDocument opened(read);
    using Fault = Vorn_Document::Fault;
    if (kind == 3) {
        check(!opened.holder, "a device claiming more than a document holds gave a holder");
        check(device.bytesRead() == 0, "a device claiming more than a document holds was read");
        return 0;
    }
    if (kind == 4 || (kind == 5 && !document.isEmpty())) {
        check(!opened.holder, "a device that gave less than it holds gave a holder");
        if (kind == 4)
            check(opened.readFault.kind == Fault::Kind::ReadShort && opened.readFault.announced == UINT64(more) &&
                      opened.readFault.present == UINT64(document.size()),
                  "a short read not told as one of the bytes claimed and given");
        else
            check(opened.readFault.kind == Fault::Kind::Unreadable && !opened.readError.isEmpty(),
                  "a failed read not told with its words");
        check(!assistant->checkDocument(opened, false) && opened.fault == opened.readFault,
              "the check told a failed or short read as something else");
        return 0;
    }
    if (document.isEmpty()) {
        check(!opened.holder, "an empty device gave a holder");
        return 0;
    }
    check(opened.holder != nullptr, "a device's document gave no holder");
    if (!opened.holder) return 0;
    check(opened.holder->getSize() == UINT32(document.size()) &&
              std::memcmp(opened.holder->getPointer(), document.constData(), std::size_t(document.size())) == 0,
          "the holder is not the device's bytes");

    object.clearAllModeParamBuffer();
    if (assistant->checkDocument(opened, false)) {
        std::vector<UINT8> state;
        assistant->loadDocument(opened, state);
    }
    QCoreApplication::processEvents();
    return 0;
}
