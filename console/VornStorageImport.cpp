// Library files: song files, the voice and multi lists of library files of this
// generation and of the earlier one, single voices out of them, and the import
// of an earlier-generation image's user voices. Also the two importers and the
// instrument assistant's wrappers, which hand the storage assistant its bytes in
// content data holders.
#include "console/VornStorageAssistant.h"

#include "appservices/station/StationServer.h"
#include "console/EarlierEditorDocuments.h"
#include "console/VornAssistant.h"
#include "console/VornImporters.h"
#include "contents/files/Data.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/jobs/JobTools.h"
#include "services/events/UDebug.h"

#include <cstring>
#include <memory>
#include <vector>

namespace cs = ContSrv_tollan;

namespace {

// The importers copy a voice in blocks of this size.
constexpr UINT32 kImportCopyBlock = 4096;
// A converted voice starts in a holder of this room; it grows as the conversion writes.
constexpr UINT32 kImportConvertRoom = 996;
// The earlier generation's image at the head of kinds 5 to 7, and the rack voice file.
constexpr UINT32 kImportImageSize = tollan_earlier::kKeyboardImageSize;
constexpr UINT32 kImportRackFileSize = tollan_earlier::kRackVoiceFileSize;
// Listed numbers are voice content numbers: bank MSB, LSB and program, a byte each.
constexpr UINT32 kImportVoiceNumberLimit = 0xFFFFFFu;
// The largest payload a holder made from outside bytes may have.
constexpr qsizetype kImportMaxHolderPayload = 0x7FFFFF00;

// OutOfRange passes because it is the answer when nothing matches: removing voices from an empty
// user memory, or listing a type the file does not hold, is no failure.
bool importPasses(cs::_ContSrvResult r) {
    return r == cs::ContSrvResult_Success || r == cs::ContSrvResult_OutOfRange;
}

bool importInUserBank1(UINT32 number) {
    // The end is exclusive: 0x3F0800 + 128 gives 0x3F0880, so 0x3F087F is the last number taken.
    return number >= CVornStorageAssistant::kUserBank1First &&
           number < CVornStorageAssistant::kUserBank1First + CVornStorageAssistant::kUserBankSize;
}

bool importInUserBank3(UINT32 number) {
    // Covers 0x3F0A00 to 0x3F0A7F. Subtracting kImageBOffset (0x200) from such a number lands in
    // user bank 1, which is where image B keeps the voice.
    return number >= CVornStorageAssistant::kUserBank3First &&
           number < CVornStorageAssistant::kUserBank3First + CVornStorageAssistant::kUserBankSize;
}

// The holder's payload from its start, whatever its read offset.
const UINT8* importPayload(cs::Data* holder) {
    return holder->getPointer();
}

// A new holder with the first `size` payload bytes of another; null when they are
// not all there.
std::unique_ptr<cs::Data> importHead(cs::Data* holder, UINT32 size) {
    // Bytes beyond `size` are dropped without complaint, so callers that need an exact file length
    // compare the holder's size themselves before coming here.
    if (!holder || holder->getSize() < size) return nullptr;
    auto head = std::make_unique<cs::Data>(cs::OpenMode_Read, size);
    std::memcpy(head->getPointer(), importPayload(holder), size);
    return head;
}

// The bytes are copied, so the vector may be cleared or reused as soon as this returns. An empty
// vector gives an empty holder, not null, and skips the memcpy because its data pointer may be
// null.
std::unique_ptr<cs::Data> importHolderOf(const std::vector<UINT8>& bytes) {
    auto holder = std::make_unique<cs::Data>(cs::OpenMode_Read, static_cast<UINT32>(bytes.size()));
    if (!bytes.empty()) std::memcpy(holder->getPointer(), bytes.data(), bytes.size());
    return holder;
}

// Images A and B of a rack voice file (the holder's first 551,424 payload bytes).
bool importSplit(cs::Data* holder, std::vector<UINT8>& imageA, std::vector<UINT8>& imageB) {
    if (!holder || holder->getSize() < kImportRackFileSize) return false;
    // Both buffers get their full size before convert receives their raw pointers. Just one image
    // size is passed along, so A and B have to stay equally large.
    imageA.assign(kImportImageSize, 0);
    imageB.assign(kImportImageSize, 0);
    return CK9EToK7EConverter::instance().convert(importPayload(holder), kImportRackFileSize, imageA.data(),
                                                  kImportImageSize, imageB.data()) == 1;
}

cs::NeblaCategoryConversion const* importCategories(cs::Server* server) {
    // The cast gives null both for a null server and for one that is no StationServer. Callers
    // pass that null on to the image reader as "no categories" and do not treat it as an error.
    auto* station = dynamic_cast<cs::StationServer*>(server);
    return station ? &station->getCategoryConversion() : nullptr;
}

// The single entry of a voice number, or false when there is none or more than one.
bool importSingleEntry(cs::ProjectFile& file, UINT32 number, cs::ProjectFile::EntryElement& entry) {
    // The number serves as both the first and the last of the range asked for. On false, `entry`
    // keeps what the caller had in it.
    cs::ProjectFile::EntryList list;
    if (file.getEntryList(list, cs::ContType_Voice, number, number) != cs::ContSrvResult_Success) return false;
    if (list.size() != 1) return false;
    entry = list.front();
    return true;
}

} // namespace

// ---- the importers ---------------------------------------------------------------------------------

CImportProjectFile::CImportProjectFile(cs::Data* data, cs::Server* server, cs::_ContSrvResult& result)
    : ProjectFile(data, cs::OpenMode_Read, server, 0, result) {}

CImportProjectFile::~CImportProjectFile() = default;

// The importers open their container for reading, so the two model data hooks have nothing to do
// and answer with an error code. Voices come out through extractVoiceData instead.
cs::_ContSrvResult CImportProjectFile::writeModelDataChunk(cs::_ContType, EntryElement&) {
    return cs::ContSrvResult_WriteRefused;
}

cs::_ContSrvResult CImportProjectFile::extractModelData(cs::_ContType, EntryElement&) {
    return cs::ContSrvResult_NotAvailable;
}

// Copies the voice's bytes unchanged, since containers of this generation already hold the
// instrument's format. A number with no entry, or with several, is Success with nothing written; a
// caller that must know the difference looks at the size of `out`.
cs::_ContSrvResult CImportProjectFile::extractVoiceData(cs::Data* out, UINT32 number) {
    EntryElement entry;
    if (!importSingleEntry(*this, number, entry)) return cs::ContSrvResult_Success;
    if (openMode_ != cs::OpenMode_Read || !data_ || !out) return cs::ContSrvResult_ShortRead;
    // Checks that the record is there with all its bytes.
    cs::_ContSrvResult const r = seekToData(entry);
    if (r != cs::ContSrvResult_Success) return r;
    // Copies block by block: an entry of 10,000 bytes goes over as 4096, 4096 and 1808. An entry
    // of 0 bytes skips the loop and succeeds with nothing written. A failure in a later block
    // leaves the earlier ones in `out`.
    for (UINT32 left = entry.dataSize; left > 0;) {
        UINT32 const n = left < kImportCopyBlock ? left : kImportCopyBlock;
        if (data_->getRestSize() < n) return cs::ContSrvResult_ShortRead;
        if (out->write(data_->convertToPointer(data_->tell()), n) != n) return cs::ContSrvResult_WriteRefused;
        // The write took its bytes through a pointer, which does not move the read offset of
        // data_. Without this relative seek each round would copy the first block again.
        data_->seek(static_cast<SINT32>(n), 1);
        left -= n;
    }
    return cs::ContSrvResult_Success;
}

CImportNeblaProjectFile::CImportNeblaProjectFile(cs::Data* data, cs::Server* server, cs::_ContSrvResult& result,
                                                 cs::NeblaCategoryConversion const* categories)
    : NeblaProjectFile(data, cs::OpenMode_Read, server, 0, result, categories) {}

CImportNeblaProjectFile::~CImportNeblaProjectFile() = default;

cs::_ContSrvResult CImportNeblaProjectFile::writeModelDataChunk(cs::_ContType, EntryElement&) {
    return cs::ContSrvResult_WriteRefused;
}

cs::_ContSrvResult CImportNeblaProjectFile::extractModelData(cs::_ContType, EntryElement&) {
    return cs::ContSrvResult_NotAvailable;
}

// Finds the entry, gets its bytes in the earlier format as a holder of their own, lets the server
// convert them and copies the result to `out`. `out` is not touched before the conversion has
// succeeded, so a voice that cannot be converted leaves it as it was.
cs::_ContSrvResult CImportNeblaProjectFile::extractVoiceData(cs::Data* out, UINT32 number) {
    EntryElement entry;
    // Success with an empty `out` stands for "no such voice". importVoiceRange relies on this to
    // leave the slot empty and go on with the next number.
    if (!importSingleEntry(*this, number, entry)) return cs::ContSrvResult_Success;
    if (!out) return cs::ContSrvResult_WriteRefused;
    std::unique_ptr<cs::Data> source;
    // Here dataOffset holds a marker, not a position. It has to be tested before the branches
    // below, the last of which uses the offset to cut bytes out of the image.
    if (entry.dataOffset == DataOffset_SampleVoice) {
        source = makeSampleVoiceData(entry);
    } else if (entry.dataSize == 0) {
        return result_;
    } else {
        if (!data_) return cs::ContSrvResult_ShortRead;
        // makeData checks that every byte of the entry lies inside the image.
        source = makeData(entry.dataSize, entry.dataOffset, 0);
    }
    if (!source) return result_;
    if (!server_) return cs::ContSrvResult_BadFile;
    source->rewind();
    cs::Data converted(cs::OpenMode_Write, kImportConvertRoom);
    // The voice type is derived from the content number, so the entry must still carry the number
    // it has in the image, not the shifted one it may be stored under later.
    cs::_ContSrvResult const r = server_->convertFromNeblaKV(getVoiceType(entry.contentNumber), *source, converted);
    if (r != cs::ContSrvResult_Success) return r;
    UINT32 const size = converted.getSize();
    // A conversion that gives no bytes skips the write and still returns Success, which callers
    // see as an empty `out`.
    if (size && out->write(converted.getPointer(), size) != size) return cs::ContSrvResult_WriteRefused;
    return r;
}

// ---- the storage assistant's library files -------------------------------------------------------

int CVornStorageAssistant::loadSongFile(cs::Data* holder) {
    // Opens the file, clears the user voices and multis, then loads voices, multis and song multis
    // in turn. Every check that can be made without changing the editor belongs before the first
    // removeContent: a failure after it returns 0 with the old content already gone.
    cs::Work* work = m_assistant ? m_assistant->getWork() : nullptr;
    if (!holder || !work || !m_server) return 0;
    // Open before anything is removed: a file that cannot be read leaves the voices.
    cs::_ContSrvResult opened = 0;
    cs::ProjectFile file(holder, cs::OpenMode_Read, m_server, 0, opened);
    if (opened != cs::ContSrvResult_Success) return 0;
    if (!importPasses(work->removeContent(cs::ContType_Voice, cs::ContentNumber_All))) return 0;
    cs::_ContSrvResult const multis = work->removeContent(cs::ContType_Multi, cs::ContentNumber_All);
    // Removing multis may also answer UnusedRecord, which is accepted here but not for the voices
    // above.
    if (!importPasses(multis) && multis != cs::ContSrvResult_UnusedRecord) return 0;
    for (cs::_ContType type : {cs::ContType_Voice, cs::ContType_Multi, cs::ContType_SongMulti}) {
        cs::ProjectFile::EntryList entries;
        // A type the file lacks is no error: OutOfRange passes for the listing and for the
        // loading, so a file with voices and no songs still loads.
        if (!importPasses(file.getEntryList(entries, type, cs::ContentNumber_All))) return 0;
        if (!importPasses(file.loadContentData(type, entries))) return 0;
    }
    return 1;
}

int CVornStorageAssistant::getMultiListFromFile(cs::Data* holder, QStringList& list) {
    if (!holder) return 0;
    cs::_ContSrvResult opened = 0;
    cs::ProjectFile file(holder, cs::OpenMode_Read, m_server, 0, opened);
    if (opened != cs::ContSrvResult_Success) return 0;
    cs::ProjectFile::EntryList entries;
    // OutOfRange is a failure here, unlike in loadSongFile. Up to this point the caller's list is
    // unchanged; past it the list is replaced, and is left empty when the result is 0 for want of
    // entries.
    if (file.getEntryList(entries, cs::ContType_Multi, cs::ContentNumber_All) != cs::ContSrvResult_Success)
        return 0;
    list.clear();
    // Content numbers count from 0 and the shown ones from 1: number 0 named "Intro" becomes "1 :
    // Intro". Widening to qulonglong before adding 1 keeps the largest 32-bit number from wrapping
    // to 0.
    for (const auto& entry : entries)
        list.append(QString::number(qulonglong(entry.contentNumber) + 1) + QStringLiteral(" : ") +
                    QString::fromStdString(entry.contentName));
    // A file without songs has nothing to load.
    return entries.empty() ? 0 : 1;
}

// Kinds 1 to 4 are read directly; the others are cut down to a simpler kind and handed back to
// this method: 5 becomes 4, 7 becomes 6, and 6 becomes two images of kind 4. Names are added to
// `list` without clearing it, and a result of 0 leaves it as it was.
int CVornStorageAssistant::getVoiceListFromFile(int kind, cs::Data* holder, QMap<unsigned, QString>& list) {
    if (!holder) return 0;
    switch (kind) {
    case kKindSiblingDocument:
    case kKindDocument:
    case kKindLibrary:
    case kKindEarlierImage: {
        cs::_ContSrvResult opened = 0;
        std::unique_ptr<cs::ProjectFile> file;
        if (kind == kKindEarlierImage)
            file = std::make_unique<cs::NeblaProjectFile>(holder, cs::OpenMode_Read, m_server, 0, opened,
                                                          importCategories(m_server));
        else
            file = std::make_unique<cs::ProjectFile>(holder, cs::OpenMode_Read, m_server, 0, opened);
        // `opened` was filled in by the constructor through its reference parameter; the reader
        // must not be used before this test.
        if (opened != cs::ContSrvResult_Success) return 0;
        cs::ProjectFile::EntryList entries;
        // Only Success is taken, so a listing that answers OutOfRange makes the result 0 and not
        // an empty list.
        if (file->getEntryList(entries, cs::ContType_Voice, cs::ContentNumber_All) != cs::ContSrvResult_Success)
            return 0;
        for (const auto& entry : entries) {
            // A number from the file that is no voice number names nothing the editor can ask for.
            if (entry.contentNumber > kImportVoiceNumberLimit) continue;
            // When the file holds a number twice, the later name replaces the earlier one.
            // extractVoiceData gives no bytes for such a number, because it wants exactly one
            // entry.
            list[entry.contentNumber] = QString::fromStdString(entry.contentName);
        }
        return 1;
    }
    case kKindKeyboardDocument: {
        // The two sizes, 524,704 and 524,778 bytes with the header, are treated alike: both begin
        // with the same kind of image, and what follows it is not read.
        UINT32 const size = holder->getSizeIncludeHeader();
        if (size != kKeyboardHolderSizeA && size != kKeyboardHolderSizeB) return 0;
        std::unique_ptr<cs::Data> image = importHead(holder, kImportImageSize);
        return image ? getVoiceListFromFile(kKindEarlierImage, image.get(), list) : 0;
    }
    case kKindRackVoices: {
        // 0x86A1C is 551,452 bytes: the 551,424 of the rack voice file and 28 for the header. The
        // holder that importHead cuts for kind 7 has just this payload, so it passes this test
        // when it is handed on.
        if (holder->getSizeIncludeHeader() != kRackVoicesHolderSize) return 0;
        std::vector<UINT8> a, b;
        if (!importSplit(holder, a, b)) return 0;
        // Image B is listed into a map of its own because its numbers are the same as image A's.
        // Put straight into `list`, its bank 1 would mix with A's bank 1.
        QMap<unsigned, QString> fromB;
        std::unique_ptr<cs::Data> imageB = importHolderOf(b);
        b.clear();
        if (!getVoiceListFromFile(kKindEarlierImage, imageB.get(), fromB)) return 0;
        imageB.reset();
        std::unique_ptr<cs::Data> imageA = importHolderOf(a);
        a.clear();
        // Both images must be readable before `list` changes. In the merge below, B's voice
        // 0x3F0805 is entered as 0x3F0A05; B's voices outside its bank 1 are left out.
        if (!getVoiceListFromFile(kKindEarlierImage, imageA.get(), list)) return 0;
        // Image B's user bank 1 is the file's third bank.
        for (auto it = fromB.cbegin(); it != fromB.cend(); ++it)
            if (importInUserBank1(it.key())) list[it.key() + kImageBOffset] = it.value();
        return 1;
    }
    case kKindRackDocument: {
        if (holder->getSizeIncludeHeader() != kRackDocumentHolderSize) return 0;
        // Cuts the rack voice file off the head of the document and lists that as kind 6.
        std::unique_ptr<cs::Data> file = importHead(holder, kImportRackFileSize);
        return file ? getVoiceListFromFile(kKindRackVoices, file.get(), list) : 0;
    }
    default: return 0;
    }
}

// Takes the same route through the kinds as getVoiceListFromFile, so a number listed there can be
// asked for here. Kinds 1 to 3 give the stored bytes, the others a converted voice. A result of 1
// does not promise data: a number the file lacks gives 1 and leaves `out` empty.
int CVornStorageAssistant::getVoiceDataFromFile(int kind, cs::Data* holder, UINT32 number, cs::Data* out) {
    if (!holder || !out) return 0;
    switch (kind) {
    case kKindSiblingDocument:
    case kKindDocument:
    case kKindLibrary: {
        cs::_ContSrvResult opened = 0;
        CImportProjectFile file(holder, m_server, opened);
        if (opened != cs::ContSrvResult_Success) return 0;
        return file.extractVoiceData(out, number) == cs::ContSrvResult_Success ? 1 : 0;
    }
    case kKindEarlierImage: {
        cs::_ContSrvResult opened = 0;
        CImportNeblaProjectFile file(holder, m_server, opened, importCategories(m_server));
        if (opened != cs::ContSrvResult_Success) return 0;
        return file.extractVoiceData(out, number) == cs::ContSrvResult_Success ? 1 : 0;
    }
    case kKindKeyboardDocument: {
        UINT32 const size = holder->getSizeIncludeHeader();
        if (size != kKeyboardHolderSizeA && size != kKeyboardHolderSizeB) return 0;
        std::unique_ptr<cs::Data> image = importHead(holder, kImportImageSize);
        return image ? getVoiceDataFromFile(kKindEarlierImage, image.get(), number, out) : 0;
    }
    case kKindRackVoices: {
        if (holder->getSizeIncludeHeader() != kRackVoicesHolderSize) return 0;
        std::vector<UINT8> a, b;
        if (!importSplit(holder, a, b)) return 0;
        // Undoes the renumbering of the list: 0x3F0A05 is looked up in image B as 0x3F0805. Every
        // number outside user bank 3 goes to image A unchanged.
        bool const fromB = importInUserBank3(number);
        std::unique_ptr<cs::Data> image = importHolderOf(fromB ? b : a);
        a.clear();
        b.clear();
        return getVoiceDataFromFile(kKindEarlierImage, image.get(), fromB ? number - kImageBOffset : number, out);
    }
    case kKindRackDocument: {
        if (holder->getSizeIncludeHeader() != kRackDocumentHolderSize) return 0;
        std::unique_ptr<cs::Data> file = importHead(holder, kImportRackFileSize);
        return file ? getVoiceDataFromFile(kKindRackVoices, file.get(), number, out) : 0;
    }
    default: return 0;
    }
}

// Replaces all user voices by the image's two banks of 128 and its 32 drum voices, each stored
// under the number it has in the image.
int CVornStorageAssistant::importVoicesFromImage(cs::Data* holder) {
    cs::Work* work = m_assistant ? m_assistant->getWork() : nullptr;
    if (!holder || !work || !m_server) return 0;
    // Open before anything is removed: an image that cannot be read leaves the voices.
    cs::_ContSrvResult opened = 0;
    CImportNeblaProjectFile image(holder, m_server, opened, importCategories(m_server));
    if (opened != cs::ContSrvResult_Success) return 0;
    if (!importPasses(work->removeContent(cs::ContType_Voice, cs::ContentNumber_All))) return 0;
    // The ranges run in this order and the first failure stops the rest. Voices stored until then
    // stay, and the old ones are already removed.
    if (!importVoiceRange(&image, kUserBank1First, kUserBankSize, 0) ||
        !importVoiceRange(&image, kUserBank2First, kUserBankSize, 0) ||
        !importVoiceRange(&image, kUserDrumFirst, kUserDrumSize, 0))
        return 0;
    // Reached only when all ranges went through, as a document load does it once its voices are in
    // place.
    m_server->overwriteConfiguration(cs::ContType_Voice, true);
    return 1;
}

int CVornStorageAssistant::importVoicesFromDoubleImage(cs::Data* holder) {
    cs::Work* work = m_assistant ? m_assistant->getWork() : nullptr;
    if (!holder || !work || !m_server) return 0;
    // Split and open both images before anything is removed.
    std::vector<UINT8> a, b;
    // importSplit asks for at least the rack file's size, not the exact one, so extra bytes at the
    // end are ignored here.
    if (!importSplit(holder, a, b)) return 0;
    // The readers work on these holders by pointer. Declared before the readers, the holders are
    // destroyed after them; keep that order.
    std::unique_ptr<cs::Data> holderA = importHolderOf(a);
    std::unique_ptr<cs::Data> holderB = importHolderOf(b);
    a.clear();
    b.clear();
    cs::_ContSrvResult openedA = 0, openedB = 0;
    CImportNeblaProjectFile imageA(holderA.get(), m_server, openedA, importCategories(m_server));
    CImportNeblaProjectFile imageB(holderB.get(), m_server, openedB, importCategories(m_server));
    if (openedA != cs::ContSrvResult_Success || openedB != cs::ContSrvResult_Success) return 0;
    if (!importPasses(work->removeContent(cs::ContType_Voice, cs::ContentNumber_All))) return 0;
    // Three banks come from two images: A gives banks 1 and 2 and the drums, B gives just its bank
    // 1, stored 0x200 higher (0x3F0800 becomes 0x3F0A00). B's other voices are not imported.
    if (!importVoiceRange(&imageA, kUserBank1First, kUserBankSize, 0) ||
        !importVoiceRange(&imageA, kUserBank2First, kUserBankSize, 0) ||
        !importVoiceRange(&imageB, kUserBank1First, kUserBankSize, kImageBOffset) ||
        !importVoiceRange(&imageA, kUserDrumFirst, kUserDrumSize, 0))
        return 0;
    m_server->overwriteConfiguration(cs::ContType_Voice, true);
    return 1;
}

bool CVornStorageAssistant::importVoiceRange(CImportNeblaProjectFile* image, UINT32 first, UINT32 count,
                                             UINT32 offset) {
    cs::Work* work = m_assistant ? m_assistant->getWork() : nullptr;
    CMA_tollan::JobTools* tools = m_assistant ? m_assistant->getJobTools() : nullptr;
    if (!image || !work || !tools) return false;
    for (UINT32 number = first; number < first + count; ++number) {
        // A fresh holder for each number, so that the size test below speaks of this voice and not
        // of one left from the round before.
        cs::Data converted(cs::OpenMode_Write, kImportConvertRoom);
        cs::_ContSrvResult const r = image->extractVoiceData(&converted, number);
        // A number the image does not know is passed over like an empty one; any other error ends
        // the import.
        if (r == cs::ContSrvResult_OutOfRange) continue;
        if (r != cs::ContSrvResult_Success) {
            UDEBUG_LOCATION();
            UDebug::dumpError("CVornStorageAssistant::importVoiceRange:: voice not taken. / [%06X] result [%u]\n",
                              number, r);
            return false;
        }
        UINT32 const size = converted.getSize();
        // No entry of that number: the slot stays empty rather than holding an empty voice.
        if (size == 0) continue;
        UINT32 const target = number + offset;
        // releaseContentData takes over a holder through a unique_ptr, which the local `converted`
        // cannot be. The copy is made with exactly the converted size.
        auto copy = std::make_unique<cs::Data>(cs::OpenMode_Write, size);
        if (copy->write(converted.getPointer(), size) != size) return false;
        std::unique_ptr<cs::DataFile> file = tools->openContentDataFile(cs::ContType_Voice, target, cs::OpenMode_Write);
        if (!file) return false;
        cs::_ContSrvResult const released = tools->releaseContentData(file.get(), std::move(copy));
        // Closed before the result is looked at, so the content file does not stay open when the
        // release failed.
        tools->closeContentDataFile(std::move(file));
        if (released != cs::ContSrvResult_Success) return false;
        // The name is looked up under the image's own number but set under the target, which
        // differ for image B. A voice whose name is not found stays imported and the loop goes on.
        cs::ProjectFile::EntryList entries;
        if (image->getEntryList(entries, cs::ContType_Voice, number, number) == cs::ContSrvResult_Success &&
            entries.size() == 1)
            work->setContentName(cs::ContType_Voice, target, entries.front().contentName.c_str(), false);
    }
    return true;
}

// ---- the instrument assistant's wrappers ---------------------------------------------------------

namespace {

// The caller's bytes in a holder of their own, read from the payload's start.
std::unique_ptr<cs::Data> storageHolderOf(const QByteArray& bytes) {
    // Compared at full width, before the cast to UINT32 could cut a larger size down to a small
    // one. Null makes the wrappers return 0; an empty array still gets a holder, and it is left to
    // the storage assistant to refuse it.
    if (bytes.size() > kImportMaxHolderPayload) return nullptr;
    auto holder = std::make_unique<cs::Data>(cs::OpenMode_Read, static_cast<UINT32>(bytes.size()));
    if (!bytes.isEmpty()) std::memcpy(holder->getPointer(), bytes.constData(), std::size_t(bytes.size()));
    holder->rewind();
    return holder;
}

} // namespace

int VornAssistant_tollan::loadSongFile(const QByteArray& file) {
    std::unique_ptr<cs::Data> holder = storageHolderOf(file);
    return m_storage && holder ? m_storage->loadSongFile(holder.get()) : 0;
}

int VornAssistant_tollan::getMultiListFromFile(const QByteArray& file, QStringList& list) {
    std::unique_ptr<cs::Data> holder = storageHolderOf(file);
    return m_storage && holder ? m_storage->getMultiListFromFile(holder.get(), list) : 0;
}

int VornAssistant_tollan::getVoiceListFromFile(int kind, const QByteArray& file, QMap<unsigned, QString>& list) {
    std::unique_ptr<cs::Data> holder = storageHolderOf(file);
    return m_storage && holder ? m_storage->getVoiceListFromFile(kind, holder.get(), list) : 0;
}

// `voice` is assigned only on success, so after a 0 it still holds what the caller had. It becomes
// empty with result 1 when the file has no single entry of that number.
int VornAssistant_tollan::getVoiceDataFromFile(int kind, const QByteArray& file, UINT32 number, QByteArray& voice) {
    std::unique_ptr<cs::Data> holder = storageHolderOf(file);
    if (!m_storage || !holder) return 0;
    cs::Data out(cs::OpenMode_Write, kImportConvertRoom);
    if (!m_storage->getVoiceDataFromFile(kind, holder.get(), number, &out)) return 0;
    voice = QByteArray(reinterpret_cast<const char*>(out.getPointer()), qsizetype(out.getSize()));
    return 1;
}

// Works on the holder the opened document already owns, so listing a file and then fetching
// several voices does not copy its bytes each time. An earlier call may have left the read offset
// anywhere, hence the rewind.
int VornAssistant_tollan::getVoiceListFromFile(int kind, OpenedDocument& file, QMap<unsigned, QString>& list) {
    if (!m_storage || !file.holder) return 0;
    file.holder->rewind();
    return m_storage->getVoiceListFromFile(kind, file.holder.get(), list);
}

int VornAssistant_tollan::getVoiceDataFromFile(int kind, OpenedDocument& file, UINT32 number, QByteArray& voice) {
    if (!m_storage || !file.holder) return 0;
    file.holder->rewind();
    // The room is just a start: `out` grows with the voice, and its final size sets the length of
    // the array below.
    cs::Data out(cs::OpenMode_Write, kImportConvertRoom);
    if (!m_storage->getVoiceDataFromFile(kind, file.holder.get(), number, &out)) return 0;
    voice = QByteArray(reinterpret_cast<const char*>(out.getPointer()), qsizetype(out.getSize()));
    return 1;
}

int VornAssistant_tollan::importVoicesFromImage(const QByteArray& image) {
    std::unique_ptr<cs::Data> holder = storageHolderOf(image);
    return m_storage && holder ? m_storage->importVoicesFromImage(holder.get()) : 0;
}

int VornAssistant_tollan::importVoicesFromDoubleImage(const QByteArray& file) {
    std::unique_ptr<cs::Data> holder = storageHolderOf(file);
    return m_storage && holder ? m_storage->importVoicesFromDoubleImage(holder.get()) : 0;
}
