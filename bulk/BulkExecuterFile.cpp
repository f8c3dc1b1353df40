/*
 * Receives whole content files as bulk messages, stores them on request and packs stored files
 * into answers. A received dump is checked and kept in buffers_, one buffer per content; nothing
 * reaches the content server until a block with the store address arrives, which writes the
 * buffers in order of first arrival and then drops them. Reading goes the other way, from the
 * content's file and name to a payload of two length fields and two packed parts. Both directions
 * turn the current address into a content type and number first, and share the seven-bit packing
 * at the end.
 */
#include "bulk/BulkExecuterFile.h"

#include "bulk/CheckSumCalculator.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/server/Work.h"
#include "instrument/jobs/JobTools.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace BDA_tollan {

namespace {

namespace cs = ContSrv_tollan;

// Message bytes carry seven bits, so seven source bytes travel as eight: a lead byte with their
// top bits, then their low seven bits each.
constexpr UINT32 fileDumpGroupSource = 7; // source bytes per packed group
constexpr UINT32 fileDumpGroupPacked = 8; // packed bytes of a full group
// Serves both as the bound of a multi's low address and as the length of the loops over the
// multis.
constexpr UINT32 fileDumpMultiCount = 128;
// Beside the content file it will replace; never a content file's own name.
constexpr char fileDumpTemporarySuffix[] = ".new";

// Bank indexes of the voice addresses.
constexpr UINT8 fileDumpBankUser = 8;
constexpr UINT8 fileDumpBank11 = 11;
constexpr UINT8 fileDumpBank12 = 12;
constexpr UINT8 fileDumpBank13 = 13;
constexpr UINT8 fileDumpBank14 = 14;
constexpr UINT8 fileDumpBank15 = 15;

// Mixing voices: bank 15 and the parts of the user multis.
constexpr UINT32 fileDumpMixingBankFirst = 0x3F3C00;
// Both ranges include their last number, so the bank range holds 16 voices, 0x3F3C00 to 0x3F3C0F.
constexpr UINT32 fileDumpMixingBankLast = 0x3F3C0F;
constexpr UINT32 fileDumpMixingMultiFirst = 0x3F8000;
constexpr UINT32 fileDumpMixingMultiLast = 0x3FFFFF;

// Narrower than what can be read out: getContentsNumber also resolves BlockTypeVoiceBank and the
// types of banks 11, 12 and 13, which can be requested but are refused when received.
constexpr bool fileDumpAccepted(UINT32 type) {
    return type == BulkExecuterFileDump::BlockTypeVoiceUser || type == BulkExecuterFileDump::BlockTypeVoiceBank14 ||
           type == BulkExecuterFileDump::BlockTypeVoiceBank15 ||
           type == BulkExecuterFileDump::BlockTypeMixingVoice || type == BulkExecuterFileDump::BlockTypeMulti ||
           type == BulkExecuterFileDump::BlockTypeSystem;
}

// A packed length whose last group holds a single byte cannot be unpacked.
constexpr bool fileDumpPackedLengthValid(UINT32 n) { return n % fileDumpGroupPacked != 1; }

// Unpacks a whole part group by group. An empty part succeeds with an empty target; a failure
// after the argument checks leaves the target empty too, so no half-unpacked content is handed
// back.
bool fileDumpDecode(UINT8 const* packed, UINT32 size, std::vector<UINT8>* target) {
    if (!target || (!packed && size)) return false;
    target->clear();
    if (size == 0) return true;
    if (!fileDumpPackedLengthValid(size)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Length Error !!!\n");
        return false;
    }
    // One lead byte per group falls away. For size 10 there are (10 + 7) / 8 = 2 groups, so 10 - 2
    // = 8 bytes come out: seven from the full group and one from the remaining two.
    target->resize(size - (size + fileDumpGroupPacked - 1) / fileDumpGroupPacked);
    UINT8* out = target->data();
    for (UINT32 at = 0; at < size; at += fileDumpGroupPacked) {
        UINT32 const group = std::min(fileDumpGroupPacked, size - at);
        if (!BulkExecuterFileDump::decode8byteTo7byte(packed + at, static_cast<UINT8>(group), out)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Decode Error !!!\n");
            target->clear();
            return false;
        }
        out += group - 1;
    }
    return true;
}

// The two length fields of a payload: N at 0-1, D at N+2 - N+3, every one inside it.
struct FileDumpLayout {
    UINT32 nameSize = 0;
    UINT32 dataSize = 0;
};

// Finds both parts without unpacking them. With N = 3 and D = 10 the name takes bytes 2 to 4, the
// second length field bytes 5 and 6, and the data bytes 7 to 16, which makes 17 bytes. Bytes after
// the data are accepted here; receiveFileDump is the one that asks for an exact fit.
bool fileDumpLayoutOf(UINT8 const* payload, UINT32 size, FileDumpLayout& layout, char const*& what) {
    if (!payload || size < BulkExecuterFileDump::FileDumpLengthBytes) {
        what = "shorter than its length fields";
        return false;
    }
    // getByteCount ORs the low byte in unmasked, so a set top bit would run into the high part and
    // give a wrong length.
    if ((payload[0] | payload[1]) & 0x80) {
        what = "name length is not seven-bit";
        return false;
    }
    UINT32 const n = BulkExecuterFileDump::getByteCount(payload[0], payload[1]);
    // The subtraction cannot wrap, because size was found to be at least FileDumpLengthBytes. This
    // test also has to come before the second length field is read, as that field's position
    // depends on n.
    if (n > size - BulkExecuterFileDump::FileDumpLengthBytes) {
        what = "name passes the end";
        return false;
    }
    if ((payload[n + 2] | payload[n + 3]) & 0x80) {
        what = "data length is not seven-bit";
        return false;
    }
    UINT32 const d = BulkExecuterFileDump::getByteCount(payload[n + 2], payload[n + 3]);
    // Cannot wrap either, since n was limited to the remaining size above.
    if (d > size - BulkExecuterFileDump::FileDumpLengthBytes - n) {
        what = "data passes the end";
        return false;
    }
    layout.nameSize = n;
    layout.dataSize = d;
    return true;
}

} // namespace

// ---- collected content -----------------------------------------------------------------------

FileDumpBuffer::FileDumpBuffer(ContSrv_tollan::_ContType type, UINT32 number) : contType_(type), contNum_(number) {}

FileDumpBuffer::~FileDumpBuffer() = default;

// Copies first and swaps after, so when memory runs out the earlier data is still whole.
bool FileDumpBuffer::overWriteFileDumpData(UINT8 const* data, UINT32 size) {
    if (!data && size) return false;
    try {
        std::vector<UINT8> copy(data, data + size);
        data_.swap(copy);
    } catch (std::exception const&) { // bad_alloc or length_error
        return false;
    }
    return true;
}

// Appends to what the buffer holds, unlike overWriteFileDumpData. It sets the content only when
// called on a new buffer, as receiveFileDump does.
bool FileDumpBuffer::initData(UINT8 const* data, UINT32 size) {
    if (!data && size) return false;
    try {
        data_.insert(data_.end(), data, data + size);
    } catch (std::exception const&) { // bad_alloc or length_error
        UDEBUG_LOCATION();
        UDebug::dumpError("File Dump Buufer's data is over flow !!!\n");
        return false;
    }
    return true;
}

// ---- executer --------------------------------------------------------------------------------

BulkExecuterFileDump::BulkExecuterFileDump(std::vector<CMA_tollan::JobReceiver*>* jobReceivers,
                                           CMA_tollan::JobTools* tools,
                                           CMA_tollan::TemporaryCoreModel** temporaryModel,
                                           CurrentBulkProperty* property, UINT32 dataSize,
                                           ContSrv_tollan::Work* contWork, FileDumpBufferList buffers)
    : BulkExecuter(jobReceivers, tools, temporaryModel, property, dataSize), contWork_(contWork),
      buffers_(std::move(buffers)) {}

BulkExecuterFileDump::~BulkExecuterFileDump() = default;

void BulkExecuterFileDump::deleteAllBuffers() { buffers_.clear(); }

// ---- receiving -------------------------------------------------------------------------------

BDAErr BulkExecuterFileDump::setBulkDumpMessage(UINT8* data, UINT32 size) {
    if (size > FileDumpSizeMax) {
        UDEBUG_LOCATION();
        UDebug::dumpError("File Dump over length !!!!\n");
        return BDAErrChecker::ERROR_ALL;
    }
    // The high address alone tells a store command from a dump; for a store command the data bytes
    // are not looked at.
    if (currentAddress().getHiAddress() == AddressHiStore) return receiveStoreBlock();
    return receiveFileDump(data, size);
}

BDAErr BulkExecuterFileDump::receiveStoreBlock() {
    BDAErr const result = BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH;
    // With any other middle address the buffers are just written, and the multis' present mixing
    // voices stay.
    if (currentAddress().getMidAddress() != AddressMidStoreClearMixing) return result | writeFileDumps();
    // The multis' mixing voices are replaced by the collected ones: the new ones
    // are written first and the old ones go only once every write succeeded, so
    // a failed store keeps what was there.
    UINT32 replaced = 0;
    // The count has to be taken before the writes, while the old voices are still the ones
    // registered. A multi whose count cannot be read adds nothing, which makes the capacity test
    // stricter, not looser.
    if (contWork_) {
        for (UINT32 multi = 0; multi < fileDumpMultiCount; ++multi) {
            UINT32 count = 0;
            UINT32 capacity = 0;
            if (contWork_->getMixingVoiceSum(cs::ContType_Multi, multi, count, capacity) == cs::ContSrvResult_Success)
                replaced += count;
        }
    }
    // Gathers the numbers of the voices stored by this command, so the clean-up below can tell new
    // ones from old ones.
    std::set<UINT32> written;
    BDAErr const stored = writeFileDumps(replaced, &written);
    if (BDAErrChecker::isError(stored)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error: the mixing voices are kept: the new contents were not all stored !\n");
        return result | stored;
    }
    return result | stored | removeReplacedMixingVoices(written);
}

// Walks each part of each multi and removes the mixing voice found there unless this store has
// just written it. A failed removal is recorded and the walk goes on, so one bad part does not
// keep the others.
BDAErr BulkExecuterFileDump::removeReplacedMixingVoices(std::set<UINT32> const& written) {
    if (!contWork_) return BDAErrChecker::ERROR_ALL;
    BDAErr result = BDAErrChecker::SUCCESS;
    UINT32 const parts = cs::Interface::getMixingVoiceCapacity(cs::ContType_Multi);
    for (UINT32 multi = 0; multi < fileDumpMultiCount; ++multi) {
        for (UINT32 part = 0; part < parts; ++part) {
            UINT32 const voice = contWork_->getMixingVoiceNumber(cs::ContType_Multi, multi, part);
            // A part without a voice has nothing to remove. Without the lookup in written, the
            // voices just stored would be deleted again.
            if (voice == cs::ContentNumber_Void || written.count(voice)) continue;
            cs::_ContSrvResult const r = contWork_->removeMixingVoice(cs::ContType_Multi, multi, part);
            if (r != cs::ContSrvResult_Success && r != cs::ContSrvResult_OutOfRange) {
                UDEBUG_LOCATION();
                UDebug::dumpError("error: failed to remove mixing voices ! [ ContSrvResult = %d ]\n",
                                  static_cast<int>(r));
                result |= BDAErrChecker::ERROR_ALL;
            }
        }
    }
    return result;
}

// Checks type, number and payload shape before anything is kept. An address that cannot be used
// drops the dumps collected so far, whereas a malformed payload is refused alone and leaves them
// in place. A second dump for the same content replaces the first in its buffer.
BDAErr BulkExecuterFileDump::receiveFileDump(UINT8 const* data, UINT32 size) {
    BDAErr const result = BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP;
    if (!fileDumpAccepted(getBulkBlockType())) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : file dump of block type %u is not received ! [ address %02x %02x %02x ]\n",
                          static_cast<unsigned>(getBulkBlockType()), currentAddress().getHiAddress(),
                          currentAddress().getMidAddress(), currentAddress().getLoAddress());
        // Dropping the collection here means a later store command does not write the dumps that
        // came before the refused one.
        deleteAllBuffers();
        return BDAErrChecker::ERROR_ALL;
    }
    cs::_ContType const type = getContentsType();
    if (type == cs::ContType_Void) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : content type error ! \n");
        deleteAllBuffers();
        return BDAErrChecker::ERROR_ALL;
    }
    UINT32 number = 0;
    SINT32 const res = getContentsNumber(&number);
    if (res != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : wrong content number ! [ res = %d ] \n", static_cast<int>(res));
        deleteAllBuffers();
        return BDAErrChecker::ERROR_ALL;
    }
    // The payload is read later by its own length fields: they must describe exactly
    // this message, and each packed part must unpack, or nothing is kept.
    FileDumpLayout layout;
    char const* what = "";
    bool valid = fileDumpLayoutOf(data, size, layout, what);
    // The sum cannot overflow, as both lengths were checked against size. A difference means bytes
    // behind the data part that no length field describes.
    if (valid && layout.nameSize + layout.dataSize + FileDumpLengthBytes != size) {
        what = "longer than its length fields";
        valid = false;
    }
    // A length of 9 is one full group and a lone lead byte, which carries no data, so it is
    // refused; 0, 8 and 10 pass.
    if (valid && (!fileDumpPackedLengthValid(layout.nameSize) || !fileDumpPackedLengthValid(layout.dataSize))) {
        what = "a packed length ends in a single byte";
        valid = false;
    }
    if (!valid) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : file dump of %u bytes refused: %s ! [ address %02x %02x %02x ]\n", size, what,
                          currentAddress().getHiAddress(), currentAddress().getMidAddress(),
                          currentAddress().getLoAddress());
        return BDAErrChecker::ERROR_MSG_SIZE;
    }

    // Type and number together identify a content, since the numbers alone overlap: a multi and
    // the system content can both be 0. The replaced buffer keeps its place, so the write order
    // stays that of first arrival.
    for (auto& buffer : buffers_) {
        if (buffer->getContentsNumber() != number || buffer->getContentsType() != type) continue;
        if (buffer->overWriteFileDumpData(data, size)) return result;
        UDEBUG_LOCATION();
        UDebug::dumpError("error: memory over flow ! \n");
        deleteAllBuffers();
        return result | BDAErrChecker::ERROR_MEMORY_OVER_FLOW;
    }
    try {
        auto buffer = std::make_unique<FileDumpBuffer>(type, number);
        if (buffer->initData(data, size)) {
            buffers_.push_back(std::move(buffer));
            return result;
        }
    } catch (std::bad_alloc const&) {
    }
    // Reached both when initData reports failure and when the buffer itself cannot be allocated.
    // Everything collected is given up, which also frees its memory.
    UDEBUG_LOCATION();
    UDebug::dumpError("error: memory over flow ! \n");
    deleteAllBuffers();
    return result | BDAErrChecker::ERROR_MEMORY_OVER_FLOW;
}

// ---- storing ---------------------------------------------------------------------------------

BDAErr BulkExecuterFileDump::writeFileDumps() { return writeFileDumps(0, nullptr); }

// Writes the buffers in order with one running count of mixing voices, then rewrites the
// configurations, syncs and empties the list. A non-null written both collects the stored voice
// numbers and switches on the replacing mode that writeFileDump reads from the member.
BDAErr BulkExecuterFileDump::writeFileDumps(UINT32 replacedMixingVoices, std::set<UINT32>* written) {
    UINT32 sum = 0;
    UINT32 max = 0;
    // A null work area is turned into an error result, so the one test below also guards the later
    // uses of contWork_ in this method.
    cs::_ContSrvResult const got = contWork_ ? contWork_->getMixingVoiceSumSync(sum, max) : cs::ContSrvResult_NotAvailable;
    if (got != cs::ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsWork->getMixingVoiceSumSync() ! [ ContSrvResult = %d ]\n",
                          static_cast<int>(got));
        deleteAllBuffers();
        return BDAErrChecker::ERROR_ALL;
    }
    // Mixing voices about to be replaced leave room; each one written counts anew.
    sum = sum > replacedMixingVoices ? sum - replacedMixingVoices : 0;
    // Must be set before the loop and cleared after it: left on, a later plain store would count
    // existing multi mixing voices as new ones.
    replacingMixingVoices_ = written != nullptr;
    BDAErr result = BDAErrChecker::SUCCESS;
    auto overWriteConfig = [this, &result](cs::_ContType type) {
        cs::_ContSrvResult const r = contWork_->requestOverWriteConfig(type);
        if (r != cs::ContSrvResult_Success) {
            UDEBUG_LOCATION();
            UDebug::dumpError("error : contentsWork->requestOverWriteConfig() ! [ ContSrvResult = %d ]\n",
                              static_cast<int>(r));
            result |= BDAErrChecker::ERROR_ALL;
        }
    };
    // Each type's configuration is rewritten once its run of buffers is stored.
    cs::_ContType previous = cs::ContType_Void;
    // A buffer that fails adds its error to the result and the loop goes on, so the other contents
    // are still stored.
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        FileDumpBuffer& buffer = *buffers_[i];
        BDAErr const one = writeFileDump(buffer, sum, max);
        result |= one;
        // Only voice numbers are compared later, and a multi's number from 0 to 127 belongs to
        // another numbering. Voices that failed are left out.
        if (written && !BDAErrChecker::isError(one) && buffer.getContentsType() == cs::ContType_Voice)
            written->insert(buffer.getContentsNumber());
        // Acts on a change of type. For voice, voice, multi the voice configuration is requested
        // at i = 2 and the multi one after the loop; voice, multi, voice gives three requests, so
        // grouped dumps cost fewer.
        if (i != 0 && buffer.getContentsType() != previous) overWriteConfig(previous);
        previous = buffer.getContentsType();
    }
    overWriteConfig(previous);
    contWork_->sync();
    // The buffers go whether or not they were stored, so after a failure the dumps have to be sent
    // again.
    deleteAllBuffers();
    replacingMixingVoices_ = false;
    return result;
}

// Stores one buffer: an empty data part removes the content, otherwise the data is unpacked,
// counted if it is a new mixing voice, written beside the old file, swapped in, and named last.
// mixingVoiceSum is a reference so that each buffer sees the count the earlier ones left.
BDAErr BulkExecuterFileDump::writeFileDump(FileDumpBuffer& buffer, UINT32& mixingVoiceSum, UINT32 mixingVoiceMax) {
    std::vector<UINT8> const& bytes = buffer.getFileDumpData();
    if (bytes.empty()) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : file dump is empty !\n");
        return BDAErrChecker::ERROR_ALL;
    }
    if (!contWork_) return BDAErrChecker::ERROR_ALL;
    FileDumpLayout layout;
    char const* what = "";
    if (!fileDumpLayoutOf(bytes.data(), static_cast<UINT32>(bytes.size()), layout, what)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : collected file dump of %u bytes is not stored: %s !\n",
                          static_cast<unsigned>(bytes.size()), what);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    cs::_ContType const type = buffer.getContentsType();
    UINT32 const number = buffer.getContentsNumber();
    bool const mixing = isMixingVoice(type, number);
    // A multi's mixing voice that replaces the old ones was already taken out of the sum.
    bool const replacing = replacingMixingVoices_ && mixing && number >= fileDumpMixingMultiFirst;

    // Zero data means the content does not exist on the sending side. readFileDump answers a file
    // it cannot open with four zero length bytes, so sending that answer back removes the content
    // here.
    if (layout.dataSize == 0) {
        cs::_ContSrvResult const r = contWork_->removeContent(type, number);
        if (r == cs::ContSrvResult_Success) {
            // A replaced voice was subtracted before the loop and must not be subtracted twice.
            // The zero test keeps the unsigned sum from wrapping to a huge value, which would
            // refuse each new voice after it.
            if (mixing && !replacing && mixingVoiceSum != 0) --mixingVoiceSum;
            return BDAErrChecker::SUCCESS;
        }
        if (r == cs::ContSrvResult_OutOfRange) return BDAErrChecker::SUCCESS;
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsWork->removeContent() ! [ ContSrvResult = %d ]\n", static_cast<int>(r));
        return BDAErrChecker::ERROR_ALL;
    }

    std::string path;
    cs::_ContSrvResult const pathResult = contWork_->getDataFilePath(type, number, path);
    if (pathResult != cs::ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsWork->getDataFilePath() ! [ ContSrvResult = %d ]\n",
                          static_cast<int>(pathResult));
        return BDAErrChecker::ERROR_ALL;
    }

    // Unpacked first: a payload that does not unpack changes nothing.
    std::vector<UINT8> content;
    // Skips both length fields and the name: with a packed name of 3 bytes the data starts at 4 +
    // 3 = 7.
    UINT8 const* packedData = bytes.data() + FileDumpLengthBytes + layout.nameSize;
    if (!fileDumpDecode(packedData, layout.dataSize, &content)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : decode error !\n");
        return BDAErrChecker::ERROR_ALL;
    }

    if (mixing) {
        std::string name;
        // When replacing, the voice counts as new even if its number is in use, because the old
        // voices were already taken out of the sum. With a maximum of 10, the voice that finds the
        // sum at 9 is stored and the next is refused.
        if (replacing || contWork_->getContentName(type, number, name) == cs::ContSrvResult_UnusedRecord) {
            // A new one counts; one that already exists is rewritten without counting.
            if (mixingVoiceSum >= mixingVoiceMax) {
                UDEBUG_LOCATION();
                UDebug::dumpError("error: over num of mixing voices [ num of mixvoice = %d ] !\n",
                                  static_cast<int>(mixingVoiceSum + 1));
                return BDAErrChecker::ERROR_MIXING_VOICE_FULL;
            }
            ++mixingVoiceSum;
        }
    }

    // The new content goes to a file of its own and replaces the stored one
    // only once it is complete: a failed write keeps the previous content.
    std::string const temporary = path + fileDumpTemporarySuffix;
    BDAErr result = writeContentFile(temporary, content);
    if (BDAErrChecker::isError(result)) {
        cs::File::remove(temporary.c_str());
        return result;
    }
    if (!cs::File::replace(temporary.c_str(), path.c_str())) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : the written content could not replace [%s] !\n", path.c_str());
        cs::File::remove(temporary.c_str());
        return BDAErrChecker::ERROR_ALL;
    }

    // Runs after the file is in place, so a name that fails adds an error but does not undo the
    // stored content. A name length of 0 leaves the present name alone.
    if (layout.nameSize != 0) {
        std::vector<UINT8> nameBytes;
        if (!fileDumpDecode(bytes.data() + 2, layout.nameSize, &nameBytes)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Decode Error !!!\n");
            result |= BDAErrChecker::ERROR_ALL;
        } else {
            // The name ends at its first NUL, or after its last byte.
            std::string const name(nameBytes.begin(), std::find(nameBytes.begin(), nameBytes.end(), UINT8{0}));
            cs::_ContSrvResult const r = contWork_->setContentName(type, number, name.c_str(), false);
            if (r != cs::ContSrvResult_Success && r != cs::ContSrvResult_OutOfRange) {
                UDEBUG_LOCATION();
                UDebug::dumpError("error : contentsWork->setContentName() ! ret = [%d]\n", static_cast<int>(r));
                result |= BDAErrChecker::ERROR_ALL;
            }
        }
    }
    return result;
}

// Writes the unpacked bytes to a new file and closes it on each path once it is open. The caller
// checks contWork_ first, as this method uses it directly.
BDAErr BulkExecuterFileDump::writeContentFile(std::string const& path, std::vector<UINT8> const& content) {
    std::unique_ptr<cs::DataFile> file = contWork_->openDataFile(path.c_str(), cs::OpenMode_Write);
    if (!file) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsWork->openDataFile() !\n");
        return BDAErrChecker::ERROR_ALL;
    }
    std::unique_ptr<cs::Data> holder = file->openData();
    if (!holder) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsDataFile->openData() !\n");
        // The open file has to be handed back to the work area even though it has no data object;
        // a failed close is only logged, as the result is an error already.
        if (contWork_->closeDataFile(std::move(file), cs::ContType_Void) != cs::ContSrvResult_Success) {
            UDEBUG_LOCATION();
            UDebug::dumpError("error : contentsWork->closeDataFile() !\n");
        }
        return BDAErrChecker::ERROR_ALL;
    }

    BDAErr result = BDAErrChecker::SUCCESS;
    UINT32 const written = writeContentData(*holder, content.data(), static_cast<UINT32>(content.size()));
    // A short write does not return here, because the data and the file still have to be closed
    // below.
    if (written < content.size()) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsData->write() ! [ res size = %d ] \n", static_cast<int>(written));
        result |= BDAErrChecker::ERROR_ALL;
    }

    // The data goes before its file: this call is made on the file object, which the next close
    // gives away.
    cs::_ContSrvResult const closedData = file->closeDataWithoutSync(std::move(holder));
    if (closedData != cs::ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsDataFile->closeDataWithoutSync() ! [ ContSrvResult = %d ]\n",
                          static_cast<int>(closedData));
        result |= BDAErrChecker::ERROR_ALL;
    }
    cs::_ContSrvResult const closedFile = contWork_->closeDataFile(std::move(file), cs::ContType_Void);
    if (closedFile != cs::ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsWork->closeDataFile() ! [ ContSrvResult = %d ]\n",
                          static_cast<int>(closedFile));
        result |= BDAErrChecker::ERROR_ALL;
    }
    return result;
}

// Returns the number of bytes written, which writeContentFile compares with the content's size.
UINT32 BulkExecuterFileDump::writeContentData(ContSrv_tollan::Data& data, UINT8 const* bytes, UINT32 size) {
    return data.write(bytes, size);
}

// ---- answering a request ---------------------------------------------------------------------

BDAErr BulkExecuterFileDump::getBulkDumpMessageImplement(BulkMessage* message) {
    if (!message) return BDAErrChecker::ERROR_ALL;
    message->clear();
    BDAErr result = BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP;
    result |= setBulkDumpStatus(message);
    if (BDAErrChecker::isError(result)) return result;
    // Two placeholder count bytes, filled in once the payload's size is known. For a store address
    // they stay 0, as that answer has no payload.
    message->push_back(0x00);
    message->push_back(0x00);
    message->push_back(currentAddress().getHiAddress());
    message->push_back(currentAddress().getMidAddress());
    message->push_back(currentAddress().getLoAddress());
    if (currentAddress().getHiAddress() != AddressHiStore) {
        std::vector<UINT8> payload;
        result |= readFileDump(&payload);
        if (BDAErrChecker::isError(result)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Read File Dump Error !!!\n");
            // Nothing of a failed answer may be sent.
            message->clear();
            return result;
        }
        message->insert(message->end(), payload.begin(), payload.end());
        UINT32 const count = static_cast<UINT32>(payload.size());
        // The addresses are taken after the insert, since a growing vector moves its bytes and
        // would leave earlier pointers dangling. readFileDump has limited the size, so the count
        // fits the two bytes.
        setByteCount(&(*message)[BulkMsg_CountHigh], &(*message)[BulkMsg_CountLow], count);
    }
    appendCheckSumAndEnd(*message);
    return result;
}

// Builds the payload in the layout that fileDumpLayoutOf reads. Once the file and its data are
// open, errors are gathered in the result instead of returned, so that both closes run. The
// payload is left empty on each failure.
BDAErr BulkExecuterFileDump::readFileDump(std::vector<UINT8>* payload) {
    if (!payload) return BDAErrChecker::ERROR_ALL;
    payload->clear();
    cs::_ContType const type = getContentsType();
    if (type == cs::ContType_Void) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : wrong content type ! [ ContType = %d ] \n", static_cast<int>(type));
        return BDAErrChecker::ERROR_ALL;
    }
    UINT32 number = 0;
    SINT32 const res = getContentsNumber(&number);
    if (res != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : wrong content number ! [ res = %d ] \n", static_cast<int>(res));
        return BDAErrChecker::ERROR_ALL;
    }
    if (!contWork_) return BDAErrChecker::ERROR_ALL;
    std::string path;
    cs::_ContSrvResult const pathResult = contWork_->getDataFilePath(type, number, path);
    if (pathResult != cs::ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsWork->getDataFilePath() ! [ ContSrvResult = %d ]\n",
                          static_cast<int>(pathResult));
        return BDAErrChecker::ERROR_ALL;
    }
    std::string name;
    // The system content has no name: the string stays empty and is sent with length 0, which the
    // receiving side takes as no name to set.
    if (type != cs::ContType_System) {
        cs::_ContSrvResult const r = contWork_->getContentName(type, number, name);
        if (r != cs::ContSrvResult_Success && r != cs::ContSrvResult_UnusedRecord) {
            UDEBUG_LOCATION();
            UDebug::dumpError("error : contentsWork->getContentName() ! [ ContSrvResult = %d ]\n",
                              static_cast<int>(r));
            return BDAErrChecker::ERROR_ALL;
        }
    }
    std::unique_ptr<cs::DataFile> file = contWork_->openDataFile(path.c_str(), cs::OpenMode_Read);
    if (!file) {
        // A file that cannot be opened is answered as an empty content, both lengths 0, and not as
        // an error.
        payload->assign(FileDumpLengthBytes, 0x00);
        return BDAErrChecker::SUCCESS;
    }
    std::unique_ptr<cs::Data> holder = file->openData();
    if (!holder) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsDataFile->openData(). data is null !\n");
        cs::_ContSrvResult const r = contWork_->closeDataFile(std::move(file), cs::ContType_Void);
        if (r != cs::ContSrvResult_Success) {
            UDEBUG_LOCATION();
            UDebug::dumpError("error : contentsWork->closeDataFile() ! [ ContSrvResult = %d ]\n",
                              static_cast<int>(r));
        }
        return BDAErrChecker::ERROR_ALL;
    }

    BDAErr result = BDAErrChecker::SUCCESS;
    std::vector<UINT8> packedName;
    // An empty name returns true and leaves packedName empty, so its length field becomes 0.
    if (!encode(std::vector<UINT8>(name.begin(), name.end()), &packedName)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : name encode error ! \n");
        result |= BDAErrChecker::ERROR_ALL;
    }
    std::vector<UINT8> content(holder->getSize());
    std::vector<UINT8> packedData;
    if (!content.empty()) {
        holder->rewind();
        UINT32 const got = holder->read(content.data(), static_cast<UINT32>(content.size()));
        if (got != content.size()) {
            UDEBUG_LOCATION();
            UDebug::dumpError("error : content data read error ! \n");
            result |= BDAErrChecker::ERROR_ALL;
        } else if (!encode(content, &packedData)) {
            result |= BDAErrChecker::ERROR_ALL;
        }
    }
    std::size_t const size = FileDumpLengthBytes + packedName.size() + packedData.size();
    // The packed sizes count, not the file's. A file of 14000 bytes makes 2000 groups and so 16000
    // packed bytes, while two seven-bit count bytes reach 127 * 128 + 127 = 16383.
    if (size > FileDumpSizeMax) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error: file dump data is over flow ! [ size = 0x%02x, max = 0x3FFF ]\n",
                          static_cast<unsigned>(size));
        result |= BDAErrChecker::ERROR_ALL;
    }
    if (!BDAErrChecker::isError(result)) {
        payload->reserve(size);
        UINT8 high = 0;
        UINT8 low = 0;
        setByteCount(&high, &low, static_cast<UINT32>(packedName.size()));
        payload->push_back(high);
        payload->push_back(low);
        payload->insert(payload->end(), packedName.begin(), packedName.end());
        setByteCount(&high, &low, static_cast<UINT32>(packedData.size()));
        payload->push_back(high);
        payload->push_back(low);
        payload->insert(payload->end(), packedData.begin(), packedData.end());
    }

    cs::_ContSrvResult const closedData = file->closeData(std::move(holder));
    if (closedData != cs::ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsDataFile->closeData() ! [ ContSrvResult = %d ]\n",
                          static_cast<int>(closedData));
        result |= BDAErrChecker::ERROR_ALL;
    }
    cs::_ContSrvResult const closedFile = contWork_->closeDataFile(std::move(file), cs::ContType_Void);
    if (closedFile != cs::ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contentsWork->closeDataFile() ! [ ContSrvResult = %d ]\n",
                          static_cast<int>(closedFile));
        result |= BDAErrChecker::ERROR_ALL;
    }
    // A failed close comes after the payload was built, so it has to be emptied again here.
    if (BDAErrChecker::isError(result)) payload->clear();
    return result;
}

// ---- content of the current address ----------------------------------------------------------

ContSrv_tollan::_ContType BulkExecuterFileDump::getContentsType() {
    // The range test relies on the voice block types lying between BlockTypeVoiceBank and
    // BlockTypeMixingVoice, with the multi and system types tested before it. A new type placed in
    // that range would count as a voice.
    UINT32 const type = getBulkBlockType();
    if (type == BlockTypeMulti) return cs::ContType_Multi;
    if (type == BlockTypeSystem) return cs::ContType_System;
    if (type >= BlockTypeVoiceBank && type <= BlockTypeMixingVoice) return cs::ContType_Voice;
    UDEBUG_LOCATION();
    UDebug::dumpError("Get Contents Type Error !!!\n");
    return cs::ContType_Void;
}

// Returns 0 and sets the number, or returns -1 and leaves it untouched. A case that finds its
// index or low address out of range simply does not set result, and the Void test at the end turns
// that into the error.
SINT32 BulkExecuterFileDump::getContentsNumber(UINT32* number) {
    UINT8 const index = getIndex();
    UINT8 const lo = currentAddress().getLoAddress();
    UINT32 result = cs::ContentNumber_Void;
    // Each kind's programs (or multis) as the address table registers them.
    auto voice = [&](UINT8 bank, UINT32 programs) {
        if (lo < programs) result = CMA_tollan::JobTools::getVoiceContentNumber(bank, lo);
    };
    switch (static_cast<UINT32>(getBulkBlockType())) {
    case BlockTypeVoiceBank:
        if (index < fileDumpBankUser) voice(index, 128);
        break;
    case BlockTypeVoiceBank11: voice(fileDumpBank11, 128); break;
    case BlockTypeVoiceUser:
        // Index 0, 1 and 2 stand for banks 8, 9 and 10.
        if (index < 3) voice(static_cast<UINT8>(fileDumpBankUser + index), 128);
        break;
    case BlockTypeVoiceBank13: voice(fileDumpBank13, 64); break;
    case BlockTypeVoiceBank12: voice(fileDumpBank12, 1); break;
    case BlockTypeVoiceBank14: voice(fileDumpBank14, 32); break;
    case BlockTypeVoiceBank15: voice(fileDumpBank15, 16); break;
    case BlockTypeMixingVoice:
        // The roles differ from the banks: the low address is the multi and the index its part.
        // The work area looks the number up, and a Void answer ends as an error below.
        if (contWork_ && index < 16 && lo < fileDumpMultiCount)
            result = contWork_->getMixingVoiceNumber(cs::ContType_Multi, lo, index);
        break;
    case BlockTypeMulti:
        if (lo < fileDumpMultiCount) result = lo;
        break;
    case BlockTypeSystem:
        result = 0;
        break;
    default:
        UDEBUG_LOCATION();
        UDebug::dumpError("Get Contents Number Error !!!\n");
        return -1;
    }
    if (result == cs::ContentNumber_Void || !number) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Get Contents Number Error !!! [ block type %u, index %u, lo %02x ]\n",
                          static_cast<unsigned>(getBulkBlockType()), index, lo);
        return -1;
    }
    *number = result;
    return 0;
}

// ---- lengths and packing ---------------------------------------------------------------------

UINT32 BulkExecuterFileDump::getByteCount(UINT8 high, UINT8 low) { return (UINT32(high) << 7) | low; }

// Splits a count into seven-bit halves: 300 gives 300 >> 7 = 2 and 300 & 0x7F = 44, and
// getByteCount(2, 44) gives 256 + 44 = 300. The high byte is not masked, so the count must not
// exceed 16383.
bool BulkExecuterFileDump::setByteCount(UINT8* high, UINT8* low, UINT32 count) {
    if (!high || !low) return false;
    *high = static_cast<UINT8>(count >> 7);
    *low = static_cast<UINT8>(count & 0x7F);
    return true;
}

// Number 0x3F3C10 lies just behind the bank's range and is an ordinary voice; the type is tested
// first because the ranges have a meaning for voices only.
bool BulkExecuterFileDump::isMixingVoice(ContSrv_tollan::_ContType type, UINT32 number) {
    if (type != cs::ContType_Voice) return false;
    return (number >= fileDumpMixingBankFirst && number <= fileDumpMixingBankLast) ||
           (number >= fileDumpMixingMultiFirst && number <= fileDumpMixingMultiLast);
}

// Writes count + 1 bytes, so packed needs that much room. The top bit of source byte i goes to bit
// 6 - i of the lead byte: 81 02 becomes 40 01 02.
bool BulkExecuterFileDump::encode7byteTo8byte(UINT8 const* source, UINT8 count, UINT8* packed) {
    if (count > fileDumpGroupSource || !packed || (!source && count)) return false;
    UINT8 top = 0;
    for (UINT8 i = 0; i < count; ++i) {
        if (source[i] & BITNUM[7]) top |= BITNUM[6 - i];
        packed[1 + i] = source[i] & 0x7F;
    }
    packed[0] = top;
    return true;
}

// The count includes the lead byte, so count - 1 bytes come out. Shifting bit 6 - i left by i + 1
// brings it back to bit 7: in 40 01 02 the first byte is 0x40 << 1 | 0x01 = 0x81, and the second
// has no top bit and stays 0x02.
bool BulkExecuterFileDump::decode8byteTo7byte(UINT8 const* packed, UINT8 count, UINT8* target) {
    if (count > fileDumpGroupPacked) return false;
    // A lone lead byte or nothing at all yields no output and succeeds, even with null pointers.
    if (count < 2) return true;
    if (!packed || !target) return false;
    for (UINT8 i = 0; i + 1 < count; ++i)
        target[i] = static_cast<UINT8>(((packed[0] & BITNUM[6 - i]) << (i + 1)) | packed[1 + i]);
    return true;
}

// Packs in groups of seven with a shorter last one. An empty source returns true before packed is
// touched, so a caller has to pass an empty vector, as readFileDump does.
bool BulkExecuterFileDump::encode(std::vector<UINT8> const& source, std::vector<UINT8>* packed) {
    if (!packed) return false;
    if (source.empty()) return true;
    UINT32 const n = static_cast<UINT32>(source.size());
    packed->clear();
    // The size has to allow one extra byte per started group, since the loop writes straight into
    // the vector: 10 source bytes need 8 for the first seven and 4 for the other three, 12 in all.
    packed->resize(packedSize(n));
    UINT8* out = packed->data();
    for (UINT32 at = 0; at < n; at += fileDumpGroupSource) {
        UINT32 const group = std::min(fileDumpGroupSource, n - at);
        if (!encode7byteTo8byte(source.data() + at, static_cast<UINT8>(group), out)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Encode Error !!!\n");
            packed->clear();
            return false;
        }
        out += group + 1;
    }
    return true;
}

bool BulkExecuterFileDump::decode(std::vector<UINT8> const& packed, std::vector<UINT8>* target) {
    return fileDumpDecode(packed.data(), static_cast<UINT32>(packed.size()), target);
}

} // namespace BDA_tollan
