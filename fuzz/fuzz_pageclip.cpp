// A page's settings on the clipboard, as another process may have put them there
// under the part tree's types: the input bytes, whatever their length, go through
// the one reader the tree's paste calls.
//
// Checked: a refusal leaves the result as it was and says why; an accepted block
// is written again into no more bytes than were read (records of other types and
// repeated addresses drop out), and that block reads back the same.
#include "FuzzSupport.h"

#include "addons/maineditor/tree/PageClipboard.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

using namespace NS_MainEditor_tollan;
using tollan_fuzz::check;

PageClipboard pageClipFuzzMarker()
{
    PageClipboard marker;
    marker.voiceMode = 0x51;
    marker.voiceType = 0x7A;
    marker.record.insert(QStringLiteral("FEmarker"), SINT32(-5));
    return marker;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));

    const PageClipboard marker = pageClipFuzzMarker();
    PageClipboard clip = marker;
    QString reason;
    const PageClipboardError error = decodePageClipboard(input, clip, &reason);
    if (error != PageClipboardError::None) {
        check(clip == marker, "a refused block changed the result");
        check(!reason.isEmpty(), "a refusal without a reason");
        return 0;
    }
    check(reason.isEmpty(), "an accepted block with a reason");
    check(input.size() >= kPageClipboardHeaderSize + 8, "a block shorter than one record was accepted");
    const QByteArray again = encodePageClipboard(clip);
    if (clip.record.isEmpty()) {
        check(again.isEmpty(), "an empty record was written");
        return 0;
    }
    check(again.size() <= input.size(), "the writer made more bytes than the reader used");
    PageClipboard back;
    check(decodePageClipboard(again, back) == PageClipboardError::None, "the writer's block is refused");
    check(back == clip, "the writer's block reads differently");
    return 0;
}
