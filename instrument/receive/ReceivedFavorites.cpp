/*
 * Turns a received favourite mark into a flag on one voice content. The bank fixed at
 * construction, the low address byte and the first data byte go from parameterChange to
 * setContentFavoriteFlag, which checks them against the voice bank tables and turns bank and
 * program into a content number. storeContentFavoriteFlag then passes that number to the work
 * area. The nodes of the other banks inherit this whole path and differ only in the row their
 * constructors pass.
 */
#include "instrument/receive/ReceivedFavorites.h"

#include "contents/files/ContTypes.h"
#include "contents/server/Work.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/BankSelect.h"
#include "services/events/UDebug.h"

namespace CMA_tollan {

namespace {

// Rows of the voice bank table that have favourites: every bank a voice can be in.
constexpr UINT32 receivedFavoriteBankSum = voiceBankSelTableSumOfVoice;
// The range check in setContentFavoriteFlag tests a bank only against the favourites limit before
// indexing voiceBankSelTable, so that limit must not exceed the table's row count.
static_assert(receivedFavoriteBankSum <= voiceBankSelTableSum);

} // namespace

ReceiveFvrtOperateNormalVoicePre1::ReceiveFvrtOperateNormalVoicePre1()
    : ReceiveFvrtOperateNormalVoicePre1(0) {}

ReceiveFvrtOperateNormalVoicePre1::ReceiveFvrtOperateNormalVoicePre1(UINT32 bank) : bank_(bank) {}

ReceiveFvrtOperateNormalVoicePre1::~ReceiveFvrtOperateNormalVoicePre1() = default;

UINT32 ReceiveFvrtOperateNormalVoicePre1::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                          const UINT8* data, UINT32 dataSize) {
    // Data that starts with the end byte is as empty as no data: without this test the end byte
    // itself would be taken for the flag.
    if (!data || dataSize < 1 || data[0] == SysExEndByte) {
        UDEBUG_LOCATION();
        UDebug::dumpError(
            "ReceiveFvrtOperateNormalVoicePre1::parameterChange:: no flag byte; not handled.\n");
        return ReceiveResult_NotHandled;
    }
    return setContentFavoriteFlag(assistant, bank_, address[2], data[0]);
}

UINT32 ReceiveFvrtOperateNormalVoicePre1::request(ReceiveAssistant*, const UINT8*, UINT32) {
    return ReceiveResult_Done;
}

UINT32 ReceiveFvrtOperateNormalVoicePre1::setContentFavoriteFlag(ReceiveAssistant* assistant, UINT32 bank,
                                                                 UINT32 program, UINT32 flag) {
    // The bank test must come first, because the bank indexes voiceProgramNumberSum in the second
    // test. A flag of 4 is dropped here, and the caller still gets Done.
    if (bank >= receivedFavoriteBankSum || program >= voiceProgramNumberSum[bank] || flag > FavoriteFlagMax)
        return ReceiveResult_Done;
    VoiceBankSel const& sel = voiceBankSelTable[bank];
    UINT32 const number = JobTools::getVoiceContentNumber(sel.msb, sel.lsb, static_cast<UINT8>(program));
    storeContentFavoriteFlag(assistant, number, flag);
    return ReceiveResult_Done;
}

void ReceiveFvrtOperateNormalVoicePre1::storeContentFavoriteFlag(ReceiveAssistant* assistant,
                                                                 UINT32 contentNumber, UINT32 flag) {
    // Without an assistant or a work area the flag is dropped silently.
    ContSrv_tollan::Work* work = assistant ? assistant->getWork() : nullptr;
    if (!work) return;
    work->setContentFavoriteFlag(ContSrv_tollan::ContType_Voice, contentNumber, flag, true);
}

ReceiveFvrtOperateNormalVoicePre2::~ReceiveFvrtOperateNormalVoicePre2() = default;
ReceiveFvrtOperateNormalVoicePre3::~ReceiveFvrtOperateNormalVoicePre3() = default;
ReceiveFvrtOperateNormalVoicePre4::~ReceiveFvrtOperateNormalVoicePre4() = default;
ReceiveFvrtOperateNormalVoicePre5::~ReceiveFvrtOperateNormalVoicePre5() = default;
ReceiveFvrtOperateNormalVoicePre6::~ReceiveFvrtOperateNormalVoicePre6() = default;
ReceiveFvrtOperateNormalVoicePre7::~ReceiveFvrtOperateNormalVoicePre7() = default;
ReceiveFvrtOperateNormalVoicePre8::~ReceiveFvrtOperateNormalVoicePre8() = default;
ReceiveFvrtOperateNormalVoiceGm::~ReceiveFvrtOperateNormalVoiceGm() = default;
ReceiveFvrtOperateNormalVoiceUser1::~ReceiveFvrtOperateNormalVoiceUser1() = default;
ReceiveFvrtOperateNormalVoiceUser2::~ReceiveFvrtOperateNormalVoiceUser2() = default;
ReceiveFvrtOperateNormalVoiceUser3::~ReceiveFvrtOperateNormalVoiceUser3() = default;
ReceiveFvrtOperateDrumVoicePre::~ReceiveFvrtOperateDrumVoicePre() = default;
ReceiveFvrtOperateDrumVoiceGm::~ReceiveFvrtOperateDrumVoiceGm() = default;
ReceiveFvrtOperateDrumVoiceUser::~ReceiveFvrtOperateDrumVoiceUser() = default;

} // namespace CMA_tollan
