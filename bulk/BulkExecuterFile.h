#pragma once
// File dumps (0C mm ll) and the store blocks (11 00 00, 11 01 00): one whole stored
// content (a voice, a mixing voice, a multi or the system) travels as its name and
// its data file, packed seven bits to the byte. Received contents are collected in
// memory until a store block writes them all through the content work area.
#include "bulk/BulkExecuter.h"
#include "contents/files/ContTypes.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ContSrv_tollan {
class Data;
class Work;
} // namespace ContSrv_tollan

namespace BDA_tollan {

// One received content, held as received (still packed) until the store block.
class FileDumpBuffer {
public:
    FileDumpBuffer(ContSrv_tollan::_ContType type, UINT32 number);
    FileDumpBuffer(FileDumpBuffer const&) = delete;
    FileDumpBuffer& operator=(FileDumpBuffer const&) = delete;
    virtual ~FileDumpBuffer();

    virtual ContSrv_tollan::_ContType getContentsType() const { return contType_; }
    virtual UINT32 getContentsNumber() const { return contNum_; }
    virtual std::vector<UINT8>& getFileDumpData() { return data_; }
    // Replaces the data with a copy; false (data unchanged) when it cannot be allocated.
    virtual bool overWriteFileDumpData(UINT8 const* data, UINT32 size);
    virtual bool isDataEmpty() { return data_.empty(); }
    // Appends a copy; false (data unchanged) when it cannot be allocated.
    bool initData(UINT8 const* data, UINT32 size);

private:
    ContSrv_tollan::_ContType contType_;
    UINT32 contNum_;
    std::vector<UINT8> data_;
};

using FileDumpBufferList = std::vector<std::unique_ptr<FileDumpBuffer>>;

class BulkExecuterFileDump : public BulkExecuter {
public:
    // Block types of the file-dump addresses.
    static constexpr UINT32 BlockTypeVoiceBank = 25;        // 0C 00-07 pp, banks 0-7 (refused)
    static constexpr UINT32 BlockTypeVoiceBank11 = 26;      // 0C 09 pp (refused)
    static constexpr UINT32 BlockTypeVoiceUser = 27;        // 0C 0A-0C pp, banks 8-10
    static constexpr UINT32 BlockTypeVoiceBank13 = 28;      // 0C 20 pp (refused)
    static constexpr UINT32 BlockTypeVoiceBank14 = 29;      // 0C 28 pp
    static constexpr UINT32 BlockTypeVoiceBank12 = 30;      // 0C 21 00 (refused)
    static constexpr UINT32 BlockTypeVoiceBank15 = 31;      // 0C 31 pp, counted as mixing voices
    static constexpr UINT32 BlockTypeMixingVoice = 32;      // 0C 1m pp, part m of multi pp
    static constexpr UINT32 BlockTypeMulti = 33;            // 0C 50 pp
    static constexpr UINT32 BlockTypeSystem = 34;           // 0C 7F 00
    static constexpr UINT32 BlockTypeStore = 35;            // 11 00 00, 11 01 00
    static constexpr UINT32 BlockTypeFirst = BlockTypeVoiceBank;
    static constexpr UINT32 BlockTypeLast = BlockTypeStore;

    static constexpr UINT8 AddressHiFileDump = 0x0C;
    static constexpr UINT8 AddressHiStore = 0x11;
    // Mid byte of the store block that first clears every multi's mixing voices.
    static constexpr UINT8 AddressMidStoreClearMixing = 0x01;

    // Largest payload: the message's byte count has 14 bits.
    static constexpr UINT32 FileDumpSizeMax = 0x3FFF;
    // Bit masks of the packing: BITNUM[k] = 1 << k.
    static constexpr UINT8 BITNUM[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    // Name length (2), data length (2).
    static constexpr UINT32 FileDumpLengthBytes = 4;

    // The creator passes data size 0, its work area (not owned) and an empty list.
    BulkExecuterFileDump(std::vector<CMA_tollan::JobReceiver*>* jobReceivers, CMA_tollan::JobTools* tools,
                         CMA_tollan::TemporaryCoreModel** temporaryModel, CurrentBulkProperty* property,
                         UINT32 dataSize, ContSrv_tollan::Work* contWork, FileDumpBufferList buffers = {});
    ~BulkExecuterFileDump() override;

    // The answer of the current address: the store blocks with an empty body.
    BDAErr getBulkDumpMessageImplement(BulkMessage* message) override;
    // A received payload (data and its byte count): collected, or a store block.
    BDAErr setBulkDumpMessage(UINT8* data, UINT32 size) override;

    // Stores every collected buffer in order of arrival, then empties the list.
    virtual BDAErr writeFileDumps();
    // Stores one buffer; mixingVoiceSum counts the stored mixing voices and is
    // updated, mixingVoiceMax is the store's limit.
    virtual BDAErr writeFileDump(FileDumpBuffer& buffer, UINT32& mixingVoiceSum, UINT32 mixingVoiceMax);
    // The payload of the current address, from the content's name and data file.
    virtual BDAErr readFileDump(std::vector<UINT8>* payload);

    // Content type of the current block type; ContType_Void for any other.
    ContSrv_tollan::_ContType getContentsType();
    // Content number of the current address: 0, or -1 for any other block type
    // or an address outside its range.
    SINT32 getContentsNumber(UINT32* number);

    // (high << 7) | low.
    static UINT32 getByteCount(UINT8 high, UINT8 low);
    // high = count >> 7, low = count & 0x7F; false when either pointer is null.
    static bool setByteCount(UINT8* high, UINT8* low, UINT32 count);
    static bool isMixingVoice(ContSrv_tollan::_ContType type, UINT32 number);

    // One group of up to seven source bytes into count + 1 packed bytes.
    static bool encode7byteTo8byte(UINT8 const* source, UINT8 count, UINT8* packed);
    // One group of count (2-8) packed bytes into count - 1 bytes; below 2 gives nothing.
    static bool decode8byteTo7byte(UINT8 const* packed, UINT8 count, UINT8* target);
    // Whole buffers. An empty source leaves the packed target as it was.
    static bool encode(std::vector<UINT8> const& source, std::vector<UINT8>* packed);
    // False when the last group is a single byte.
    static bool decode(std::vector<UINT8> const& packed, std::vector<UINT8>* target);
    // Packed size of n source bytes: n + ceil(n / 7).
    static constexpr UINT32 packedSize(UINT32 n) { return n + (n + 6) / 7; }

    // The collected buffers, in order of first arrival.
    FileDumpBufferList const& buffers() const { return buffers_; }

protected:
    // Writes a content's bytes into its data holder and answers how many went in.
    virtual UINT32 writeContentData(ContSrv_tollan::Data& data, UINT8 const* bytes, UINT32 size);

private:
    BDAErr receiveStoreBlock();
    // Stores every collected buffer as writeFileDumps() does; with `written`, the
    // multis' mixing voices are being replaced: `replacedMixingVoices` of them
    // leave the sum, and the voices stored are collected there.
    BDAErr writeFileDumps(UINT32 replacedMixingVoices, std::set<UINT32>* written);
    // Removes every multi's mixing voice that is not among those just written.
    BDAErr removeReplacedMixingVoices(std::set<UINT32> const& written);
    // Writes the content to the data file at `path`, complete or with an error.
    BDAErr writeContentFile(std::string const& path, std::vector<UINT8> const& content);
    BDAErr receiveFileDump(UINT8 const* data, UINT32 size);
    void deleteAllBuffers();

    ContSrv_tollan::Work* contWork_;
    FileDumpBufferList buffers_;
    // Set while a store replaces the multis' mixing voices.
    bool replacingMixingVoices_ = false;
};

} // namespace BDA_tollan
