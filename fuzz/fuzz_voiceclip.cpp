// A voice block on the clipboard or in a drop, as another process may have put
// it there: the input bytes, whatever their length, go through the one reader
// every user of the block calls.
//
// Checked: a refusal leaves the result as it was and says why; an accepted block
// has at least one record, names without zero bytes and empty hole names, and the
// writer's block of it is no longer than the input and reads back the same; the
// users' check accepts exactly the accepted blocks whose first record lies in
// banks 0 to 15 and voices 0 to 127.
#include "FuzzSupport.h"

#include "addons/maineditor/tree/VoiceClipboard.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

using namespace NS_MainEditor_tollan;
using tollan_fuzz::check;

VoiceClipboard voiceClipFuzzMarker()
{
    VoiceClipboard marker;
    marker.source = 0xFEEDF00Du;
    marker.records.push_back(VoiceClipboardRecord{1, 2, QByteArray("marker"), QByteArray("m"), false});
    return marker;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));

    const VoiceClipboard marker = voiceClipFuzzMarker();
    VoiceClipboard clip = marker;
    QString reason;
    const VoiceClipboardError error = decodeVoiceClipboard(input, clip, &reason);
    if (error != VoiceClipboardError::None) {
        check(clip == marker, "a refused block changed the result");
        check(!reason.isEmpty(), "a refusal without a reason");
    } else {
        check(!clip.records.empty(), "an accepted block without records");
        for (const VoiceClipboardRecord& record : clip.records) {
            check(!record.name.contains('\0'), "a name with a zero byte");
            check(!record.hole || record.name.isEmpty(), "a hole with a name");
        }
        // Written again, a name ends at its zero byte: never longer than what
        // was read, and read back the same.
        const QByteArray again = encodeVoiceClipboard(clip);
        check(again.size() <= input.size(), "the writer made more bytes than the reader used");
        VoiceClipboard back;
        check(decodeVoiceClipboard(again, back) == VoiceClipboardError::None, "the writer's block is refused");
        check(back == clip, "the writer's block reads differently");
        // Reserved bytes are written as zero.
        check(again[6] == '\0' && again[7] == '\0', "reserved bytes written");
    }

    VoiceClipboard used = marker;
    const VoiceClipboardError usable = readVoiceClipboard(input, used);
    const bool expected = error == VoiceClipboardError::None && clip.records.front().bank <= kVoiceClipboardLastBank &&
                          clip.records.front().number <= kVoiceClipboardLastNumber;
    check((usable == VoiceClipboardError::None) == expected, "the users' check disagrees with the reader");
    check(usable == VoiceClipboardError::None ? used == clip : used == marker, "the users' result is wrong");
    return 0;
}
