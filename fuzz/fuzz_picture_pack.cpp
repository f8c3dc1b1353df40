// A picture pack as the bundle may hold it, damaged or rewritten: the input
// bytes as the pack's file, through the reader the editor uses (the index
// checked whole, then every picture it lists read back).
//
// Checked: a refusal says why; an accepted pack lists only pictures it can
// read back from the unchanged file, each within the largest side and in a
// pixmap's own format, and nothing it does not list.
#include "FuzzQt.h"
#include "FuzzSupport.h"

#include "framework/utilities/PicturePack.h"
#include "framework/utilities/PicturePackFormat.h"

#include <QImage>
#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using tollan_fuzz::check;
using NS_Utilities_tollan::PicturePack;

// The bytes as a file of their own, in memory.
int packFile(const std::uint8_t* bytes, std::size_t size) {
    const int descriptor = ::memfd_create("fuzz_picture_pack", MFD_CLOEXEC);
    check(descriptor >= 0, "no memory file for the input");
    for (std::size_t written = 0; written < size;) {
        const ssize_t wrote = ::write(descriptor, bytes + written, size - written);
        check(wrote > 0, "the input cannot be written to its memory file");
        written += std::size_t(wrote);
    }
    return descriptor;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    tollan_fuzz::formatQtMessagesIntoNothing();
    if (size > (1 << 22)) return 0;
    QString refusal;
    const std::unique_ptr<PicturePack> pack = PicturePack::fromDescriptor(packFile(bytes, size), refusal);
    if (!pack) {
        check(!refusal.isEmpty(), "a refused pack without a reason");
        return 0;
    }
    check(refusal.isEmpty(), "an accepted pack with a reason to refuse it");
    check(pack->unchanged(), "an untouched pack taken for changed");
    for (const QString& path : pack->paths()) {
        check(pack->contains(path), "a listed picture the pack does not hold");
        const QImage image = pack->picture(path);
        check(!image.isNull(), "a listed picture that cannot be read back");
        check(image.width() <= int(NS_Utilities_tollan::kPicturePackLargestSide) &&
                  image.height() <= int(NS_Utilities_tollan::kPicturePackLargestSide),
              "a picture larger than a pack holds");
        check(NS_Utilities_tollan::picturePackFormatAccepted(std::uint32_t(image.format())),
              "a picture in a format a pack does not hold");
    }
    const QString unlisted = QStringLiteral("\x01not listed");
    check(pack->contains(unlisted) || pack->picture(unlisted).isNull(), "a picture served that the pack does not list");
    return 0;
}
