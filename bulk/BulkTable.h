#pragma once
// The bulk address table: every address the library serves, bound to a block that
// names its kind, its index within the kind and the executer that moves its bytes.
// It answers which block a received dump belongs to (keeping the header, data,
// footer order of a voice or multi) and which blocks, in which order, answer a
// request.
#include "bulk/Address.h"
#include "bulk/BDAErr.h"
#include "bulk/BulkExecuter.h"
#include "tollan_types.h"

#include <deque>
#include <unordered_map>
#include <vector>

namespace CMA_tollan {
class JobTools;
}

namespace BDA_tollan {

class BulkExecuterCreator;
class MessageModelInterfaceWrapper;

// Block types of the table. Headers are 1-11 (BulkHeaderType), footers 13-23.
inline constexpr UINT32 BulkBlockType_FooterFirst = 13;
inline constexpr UINT32 BulkBlockType_FooterLast = 23;
inline constexpr UINT32 BulkBlockType_HeaderFirst = 1;
inline constexpr UINT32 BulkBlockType_HeaderLast = 11;
inline constexpr UINT32 BulkBlockType_FileDumpFirst = 25;
inline constexpr UINT32 BulkBlockType_FileDumpLast = 35;
inline constexpr UINT32 BulkBlockType_SystemCommon = 37;
inline constexpr UINT32 BulkBlockType_SystemCommonMeq = 38;
inline constexpr UINT32 BulkBlockType_SystemCommonMef = 39;
inline constexpr UINT32 BulkBlockType_SystemMicroTuning = 40;
inline constexpr UINT32 BulkBlockType_SystemMicroTuningName = 41;
inline constexpr UINT32 BulkBlockType_SystemUserQuickSetup = 42;
inline constexpr UINT32 BulkBlockType_SystemSeq = 43;
inline constexpr UINT32 BulkBlockType_SystemPartAd = 44;
inline constexpr UINT32 BulkBlockType_NVoiceCommon = 46;
inline constexpr UINT32 BulkBlockType_NVoiceElmOsc = 54;
inline constexpr UINT32 BulkBlockType_DVoiceCommon = 57;
inline constexpr UINT32 BulkBlockType_DVoiceKey = 65;
inline constexpr UINT32 BulkBlockType_MultiCommon = 67;
inline constexpr UINT32 BulkBlockType_MultiPart = 73;
inline constexpr UINT32 BulkBlockType_MultiPartArp = 74;
inline constexpr UINT32 BulkBlockType_MultiPartAd = 75;
inline constexpr UINT32 BulkBlockType_EditorWaveName = 77;
inline constexpr UINT32 BulkBlockType_EditorArpName = 78;
inline constexpr UINT32 BulkBlockType_ScreenCap = 80;
inline constexpr UINT32 BulkBlockType_FavoriteFirst = 82;
inline constexpr UINT32 BulkBlockType_FavoriteLast = 87;

// The bank kind of the voice a multi part uses.
enum MixPartBankType : UINT32 {
    MixPartBankType_None = 0,
    MixPartBankType_NormalVoice = 1,
    MixPartBankType_DrumVoice = 2,
    MixPartBankType_MixingVoice = 3,
};

class BulkBlock : public Address {
public:
    BulkBlock(Address address, BulkExecuter* executer, BulkBlockType type, UINT8 index);
    BulkBlock(BulkBlock const&) = default;
    BulkBlock& operator=(BulkBlock const&) = default;
    ~BulkBlock() override;

    // The executer acts for this block (set), then applies the received data.
    virtual BDAErr setBulkDumpMessage(UINT8* data, UINT32 size);
    // The executer acts for this block, then replaces the messages with this block's.
    virtual BDAErr getBulkDumpMessage(BulkMessages& messages);
    virtual BulkBlockType getBulkBlockType() const { return type_; }
    virtual UINT8 getBulkBlockTypeIndex() const { return index_; }
    // The executer's data size cut to 8 bits; 0 without an executer.
    virtual UINT8 getBulkBlockSize() const;

    BulkExecuter* getExecuter() const { return executer_; }

private:
    BulkExecuter* executer_;
    BulkBlockType type_;
    UINT8 index_;
};

// Blocks in registration order; the table's holders own nothing beyond the table.
using BulkBlockHolder = std::vector<BulkBlock*>;

// The header of the sequence being received.
class HeaderAddress : public Address {
public:
    HeaderAddress() = default;
    ~HeaderAddress() override;

    virtual void set(BulkBlockType type, UINT8 hi, UINT8 mid, UINT8 lo, MixPartBankType bankType);
    virtual MixPartBankType getMixPartBankType() const { return bankType_; }
    // 00 00 00, type 0, bank type 0.
    virtual void init();
    // High byte 0F with the header's mid and low bytes.
    virtual bool isCorrectFooter(Address const& footer) const;
    virtual bool isNVoiceHeader() const;
    virtual bool isDVoiceHeader() const;
    virtual bool isMultiHeader() const;
    virtual bool isVoiceEditForMixPartHeader() const;
    virtual bool isMixVoiceHeader() const;

    BulkBlockType getBulkBlockType() const { return type_; }

private:
    BulkBlockType type_ = BulkBlockType_Void;
    MixPartBankType bankType_ = MixPartBankType_None;
};

class BulkTable {
public:
    // Blocks per holder.
    static constexpr UINT32 SystemBlockSum = 24;
    static constexpr UINT32 NVoiceBlockSum = 24;
    static constexpr UINT32 DVoiceBlockSum = 81;
    static constexpr UINT32 MultiBlockSum = 39;
    static constexpr UINT32 EditorNameBlockSum = 80;
    static constexpr UINT32 FileDumpBlockSum = 3828;
    static constexpr UINT32 ScreenCapBlockSum = 1;
    static constexpr UINT32 FavoriteBlockSum = 15;
    static constexpr UINT32 HeaderBlockSum = 1668;
    static constexpr UINT32 FooterBlockSum = 1668;

    // Nothing is owned but the blocks. The wrapper is kept for the assistant's sake.
    BulkTable(BulkExecuterCreator* creator, MessageModelInterfaceWrapper* messageModel,
              CMA_tollan::JobTools* tools);
    BulkTable(BulkTable const&) = delete;
    BulkTable& operator=(BulkTable const&) = delete;
    virtual ~BulkTable();

    // The block of a received dump, or null; moves the current header along.
    virtual BulkBlock* getBulkBlockForBulkDump(Address const& address);
    // The blocks answering a request, in sending order: 0, or -1 (holder empty) when
    // the address answers nothing.
    virtual int getBulkBlockHolderForBulkReq(Address const& address, BulkBlockHolder& blocks);
    virtual void initCurrentHeader();
    virtual void initBulkBlockHolders();
    virtual void initBulkControlHolders();
    virtual void initFileDumpHolders();
    virtual void initFavoriteHolders();
    // The first block of the holder with the address, or null.
    virtual BulkBlock* getBulkBlockFromHolder(BulkBlockHolder const& holder, Address const& address);
    // The bank kind of the voice the part uses in the live multi; None above 15.
    virtual MixPartBankType getMixPartBankType(UINT8 part);

    HeaderAddress const& currentHeader() const { return currentHeader_; }
    // The holders in table order: system, normal voice, drum voice, multi, editor
    // names, file dump, screen capture, favourite, header, footer.
    enum HolderId : UINT32 {
        Holder_System,
        Holder_NVoice,
        Holder_DVoice,
        Holder_Multi,
        Holder_EditorName,
        Holder_FileDump,
        Holder_ScreenCap,
        Holder_Favorite,
        Holder_Header,
        Holder_Footer,
        HolderSum,
    };
    BulkBlockHolder const& holder(HolderId id) const { return holders_[id]; }

private:
    // The holder that a high address byte selects, or null.
    BulkBlockHolder* holderOfHi(UINT8 hi);
    BulkBlock* findHeader(Address const& address);
    BulkBlock* findFooter(Address const& address);
    BulkBlock* findDataBlock(BulkBlockHolder& holder, Address const& address, bool accepted);
    BulkBlock* addBlock(HolderId id, Address address, UINT32 executer, UINT32 type, UINT8 index);
    void clearHolder(HolderId id);

    CMA_tollan::JobTools* tools_;
    HeaderAddress currentHeader_;
    // Every block lives here; appending never moves one, so the holders may point into it.
    std::deque<BulkBlock> blocks_;
    BulkBlockHolder holders_[HolderSum];
    // Each holder's first block of an address (hi << 16 | mid << 8 | lo): a dump is
    // looked up per message, and the file dump and control holders hold thousands.
    std::unordered_map<UINT32, BulkBlock*> firstOfAddress_[HolderSum];
    BulkExecuterCreator* creator_;
    // The assistant's; kept for it, not used here.
    [[maybe_unused]] MessageModelInterfaceWrapper* messageModel_;
};

} // namespace BDA_tollan
