// The editor's document (kind 0) read from a device, as the editor's Open reads
// a file: the holder made from the device's bytes, then the document's check
// and, when it passes, the load, over one editor.
//
// Input: byte 0 chooses the device: 0 a buffer, 1 a stream (sequential), 2 a
// random-access device that holds the rest, 3 one that claims more than a
// document holds (bytes 1 to 4, little-endian, over 2 GiB) while holding the
// rest; the document's bytes follow byte 4.
// Invariants: a holder has exactly the bytes the device held after its start;
// a device that claims more than a document holds gives no holder and is not
// read; the check and the load of whatever holder came never fail hard.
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

constexpr std::size_t kDeviceFuzzMaxInput = 1 << 20;
constexpr std::size_t kDeviceFuzzHead = 5;

// Bytes from memory, sequential or not; its size may be claimed larger than what
// it holds. Reads past what it holds give nothing.
class FuzzDevice final : public QIODevice {
public:
    FuzzDevice(QByteArray bytes, bool sequential, qint64 claimed)
        : m_bytes(std::move(bytes)), m_sequential(sequential), m_claimed(claimed) {}

    bool isSequential() const override { return m_sequential; }
    qint64 size() const override { return m_sequential ? m_bytes.size() : std::max<qint64>(m_claimed, m_bytes.size()); }
    qint64 bytesRead() const { return m_read; }

protected:
    qint64 readData(char* data, qint64 most) override {
        const qint64 at = m_sequential ? m_read : pos();
        const qint64 n = std::clamp<qint64>(m_bytes.size() - at, 0, most);
        if (n > 0) std::memcpy(data, m_bytes.constData() + at, std::size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    bool m_sequential;
    qint64 m_claimed;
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
    const int kind = data[0] % 4;
    std::uint32_t claim = 0;
    for (int i = 0; i < 4; ++i) claim |= std::uint32_t(data[1 + i]) << (8 * i);
    const QByteArray document(reinterpret_cast<const char*>(data + kDeviceFuzzHead), qsizetype(size - kDeviceFuzzHead));
    const qint64 tooLarge = qint64(EvtSrv_tollan::MemoryHolderLargestPayload) + 1 + (claim & 0x7FFFFFFF);

    QBuffer buffer;
    buffer.setData(document);
    FuzzDevice device(document, kind == 1, kind == 3 ? tooLarge : 0);
    QIODevice& read = kind == 0 ? static_cast<QIODevice&>(buffer) : device;
    if (!read.open(QIODevice::ReadOnly)) return 0;

    VornAssistant_tollan::OpenedDocument opened(read);
    if (kind == 3) {
        check(!opened.holder, "a device claiming more than a document holds gave a holder");
        check(device.bytesRead() == 0, "a device claiming more than a document holds was read");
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
