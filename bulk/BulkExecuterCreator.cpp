/*
 * Builds the executer objects from one constexpr table and hands them out by position. creatorRows
 * gives each position its class, data size and, for favourites, bank; the constructor walks it
 * once and creatorBuild turns each row into an object. The table must follow the order of the
 * Position enum, and the static asserts after it stop the build when an anchor row or a favourite
 * has moved. Every object receives a pointer to the creator's own property_, so the creator must
 * outlive any executer pointer it has handed out.
 */
#include "bulk/BulkExecuterCreator.h"

#include "bulk/BulkExecuterElement.h"
#include "bulk/BulkExecuterFavorite.h"
#include "bulk/BulkExecuterFile.h"
#include "bulk/BulkExecuterHeader.h"
#include "bulk/BulkExecuterMulti.h"
#include "bulk/BulkExecuterNames.h"
#include "bulk/BulkExecuterSystem.h"
#include "bulk/BulkExecuterVoiceCommon.h"
#include "contents/files/ContTypes.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/BankSelect.h"

namespace BDA_tollan {

namespace {

// The class of each object.
enum class CreatorKind : UINT8 {
    // Header is the zero value: if creatorRows lost a row, the array's tail would be filled with a
    // Header of size 0 instead of failing by itself. The asserts below catch that shift.
    Header,
    Footer,
    SystemCommon,
    SystemPartAd,
    SystemCommonMeq,
    SystemCommonMef,
    SystemMicroTuning,
    SystemMicroTuningName,
    SystemUserQuickSetup,
    SystemSeq,
    VoiceCommon,
    // The Rev and Cho classes serve the normal voice, the drum voice and the multi; each of the
    // three has its own rows with its own size constants.
    VoiceCommonRev,
    VoiceCommonCho,
    // One class covers both InsA and InsB. They still get separate objects, two for the normal
    // voice and two for the drum voice, each at its own position.
    VoiceCommonInsAB,
    VoiceCommonCtrl,
    VoiceCommonArp,
    VoiceCommonAudition,
    NormalVoiceElmOsc,
    NormalVoiceElmFilter,
    DrumVoiceKey,
    MultiCommon,
    MultiCommonMeq,
    MultiCommonMef,
    MultiCommonArp,
    MultiPart,
    MultiPartArp,
    MultiPartAd,
    EditorWaveName,
    EditorArpName,
    FileDump,
    ScreenCap,
    Favorite,
};

// What creatorBuild needs to make one object. The position is not stored: it is the row's index in
// creatorRows.
struct CreatorRow {
    CreatorKind kind;
    // Handed to the object as its data size, against which checkDataSize compares a block.
    UINT32 size;
    // Favourites only: the voice bank index.
    UINT8 bankIndex;
};

// A favourite object's size is its bank's voice count.
constexpr CreatorRow creatorFavorite(UINT8 bankIndex) {
    // The count serves twice: as the object's data size and, in creatorBuild, as the program
    // number just past the bank's last voice.
    return {CreatorKind::Favorite, CMA_tollan::voiceProgramNumberSum[bankIndex], bankIndex};
}

// Row i becomes the object at position i, so a new block kind needs its row here and its Position
// entry at the same place, and ExecuterSum raised by one. The favourites end with banks 13, 14 and
// 12, in that order, to match favoritePosition.
constexpr std::array<CreatorRow, BulkExecuterCreator::ExecuterSum> creatorRows = {{
    {CreatorKind::Header, BulkHeaderDataSize, 0},
    {CreatorKind::Footer, BulkHeaderDataSize, 0},
    {CreatorKind::SystemCommon, SYSTEM_COMMON_BLOCK_SIZE, 0},
    {CreatorKind::SystemPartAd, SYSTEM_AD_PART_BLOCK_SIZE, 0},
    {CreatorKind::SystemCommonMeq, SYSTEM_MEQ_SIZE, 0},
    {CreatorKind::SystemCommonMef, SYSTEM_MEF_SIZE, 0},
    {CreatorKind::SystemMicroTuning, SYSTEM_MICRO_TUNE_SIZE, 0},
    {CreatorKind::SystemMicroTuningName, SYSTEM_MICRO_TUNE_NAME_SIZE, 0},
    {CreatorKind::SystemUserQuickSetup, SYSTEM_USER_QUICK_SETUP_SIZE, 0},
    {CreatorKind::SystemSeq, SYSTEM_SEQ_SIZE, 0},
    {CreatorKind::VoiceCommon, N_VOICE_COMMON_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonRev, N_VOICE_COMMON_REV_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonCho, N_VOICE_COMMON_CHO_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonInsAB, N_VOICE_COMMON_INS_A_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonInsAB, N_VOICE_COMMON_INS_B_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonCtrl, N_VOICE_COMMON_CTRL_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonArp, N_VOICE_COMMON_ARP_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonAudition, N_VOICE_COMMON_AUDITION_BLOCK_SIZE, 0},
    {CreatorKind::NormalVoiceElmOsc, N_VOICE_ELM_OCS_BLOCK_SIZE, 0},
    {CreatorKind::NormalVoiceElmFilter, N_VOICE_ELM_FILTER_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommon, D_VOICE_COMMON_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonRev, D_VOICE_COMMON_REV_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonCho, D_VOICE_COMMON_CHO_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonInsAB, D_VOICE_COMMON_INS_A_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonInsAB, D_VOICE_COMMON_INS_B_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonCtrl, D_VOICE_COMMON_CTRL_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonArp, D_VOICE_COMMON_ARP_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonAudition, D_VOICE_COMMON_AUDITION_BLOCK_SIZE, 0},
    {CreatorKind::DrumVoiceKey, D_VOICE_KEY_BLOCK_SIZE, 0},
    {CreatorKind::MultiCommon, MULTI_COMMON_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonRev, MULTI_COMMON_REV_BLOCK_SIZE, 0},
    {CreatorKind::VoiceCommonCho, MULTI_COMMON_CHO_BLOCK_SIZE, 0},
    {CreatorKind::MultiCommonMeq, MULTI_COMMON_MEQ_BLOCK_SIZE, 0},
    {CreatorKind::MultiCommonMef, MULTI_COMMON_MEF_BLOCK_SIZE, 0},
    {CreatorKind::MultiCommonArp, MULTI_COMMON_ARP_BLOCK_SIZE, 0},
    {CreatorKind::MultiPart, MULTI_PART_BLOCK_SIZE, 0},
    {CreatorKind::MultiPartArp, MULTI_PART_ARP_BLOCK_SIZE, 0},
    {CreatorKind::MultiPartAd, MULTI_AD_PART_BLOCK_SIZE, 0},
    {CreatorKind::EditorWaveName, EDITOR_WAVEARP_NAME_SIZE, 0},
    {CreatorKind::EditorArpName, EDITOR_WAVEARP_NAME_SIZE, 0},
    {CreatorKind::FileDump, 0, 0},
    {CreatorKind::ScreenCap, SCREEN_CAP_BLOCK_SIZE, 0},
    creatorFavorite(0),
    creatorFavorite(1),
    creatorFavorite(2),
    creatorFavorite(3),
    creatorFavorite(4),
    creatorFavorite(5),
    creatorFavorite(6),
    creatorFavorite(7),
    creatorFavorite(8),
    creatorFavorite(9),
    creatorFavorite(10),
    creatorFavorite(11),
    creatorFavorite(13),
    creatorFavorite(14),
    creatorFavorite(12),
}};

// Checks at compile time that favoritePosition and the table agree for each bank index. For bank
// 13, favoritePosition gives Pos_FavoriteFirst + 12, and the row there must be a Favorite with
// bankIndex 13.
constexpr bool creatorFavoritesInPlace() {
    for (UINT8 bank = 0; bank <= 14; ++bank) {
        CreatorRow const& row = creatorRows[BulkExecuterCreator::favoritePosition(bank)];
        if (row.kind != CreatorKind::Favorite || row.bankIndex != bank) return false;
    }
    return true;
}
// Since the favourites are the last rows, this also fails when a row is added or dropped anywhere
// before them without the same change in the enum.
static_assert(creatorFavoritesInPlace());
// Bank 12 sits in the last row and has a single voice, so this checks the table's end and that
// bank's count together.
static_assert(creatorRows[BulkExecuterCreator::favoritePosition(12)].size == 1);
// Anchor rows: each closes or follows a run of similar blocks, so two rows swapped across these
// points are noticed even when the total stays right.
static_assert(creatorRows[BulkExecuterCreator::Pos_DVoiceKey].kind == CreatorKind::DrumVoiceKey);
static_assert(creatorRows[BulkExecuterCreator::Pos_MultiPartAd].kind == CreatorKind::MultiPartAd);
static_assert(creatorRows[BulkExecuterCreator::Pos_FileDump].kind == CreatorKind::FileDump);
static_assert(creatorRows[BulkExecuterCreator::Pos_ScreenCap].kind == CreatorKind::ScreenCap);
// The normal and drum Ctrl rows have the same kind, so only their sizes, 69 and 30, can tell
// whether the two were exchanged.
static_assert(creatorRows[BulkExecuterCreator::Pos_NVoiceCommonCtrl].size == 69);
static_assert(creatorRows[BulkExecuterCreator::Pos_DVoiceCommonCtrl].size == 30);

// The pointers common to all objects, bundled so that creatorBuild takes one argument. The struct
// owns nothing and lives only during construction.
struct CreatorArgs {
    std::vector<CMA_tollan::JobReceiver*>* jobReceivers;
    CMA_tollan::JobTools* tools;
    CMA_tollan::TemporaryCoreModel** temporaryModel;
    // Points at the creator's property_ member, not at a copy, so all executers see the same part
    // number and model choice.
    CurrentBulkProperty* property;
    ContSrv_tollan::Work* work;
};

// Covers the classes whose constructor takes the five base arguments. Classes that also need the
// work object are built directly in creatorBuild.
template <class E> std::unique_ptr<BulkExecuter> creatorMake(CreatorArgs const& a, UINT32 size) {
    return std::make_unique<E>(a.jobReceivers, a.tools, a.temporaryModel, a.property, size);
}

// Makes the object for one row and passes ownership to the caller. The switch has no default, so a
// compiler that warns about unhandled enum values can point at a kind added without a case.
std::unique_ptr<BulkExecuter> creatorBuild(CreatorRow const& row, CreatorArgs const& a) {
    switch (row.kind) {
    case CreatorKind::Header:
        return creatorMake<BulkExecuterHeader>(a, row.size);
    case CreatorKind::Footer:
        return creatorMake<BulkExecuterFooter>(a, row.size);
    case CreatorKind::SystemCommon:
        return creatorMake<BulkExecuterSystemCommon>(a, row.size);
    case CreatorKind::SystemPartAd:
        return creatorMake<BulkExecuterSystemPartAd>(a, row.size);
    case CreatorKind::SystemCommonMeq:
        return creatorMake<BulkExecuterSystemCommonMeq>(a, row.size);
    case CreatorKind::SystemCommonMef:
        return creatorMake<BulkExecuterSystemCommonMef>(a, row.size);
    case CreatorKind::SystemMicroTuning:
        return creatorMake<BulkExecuterSystemMicroTuning>(a, row.size);
    case CreatorKind::SystemMicroTuningName:
        return creatorMake<BulkExecuterSystemMicroTuningName>(a, row.size);
    case CreatorKind::SystemUserQuickSetup:
        return creatorMake<BulkExecuterSystemUserQuickSetup>(a, row.size);
    case CreatorKind::SystemSeq:
        return creatorMake<BulkExecuterSystemSeq>(a, row.size);
    case CreatorKind::VoiceCommon:
        return creatorMake<BulkExecuterVoiceCommon>(a, row.size);
    case CreatorKind::VoiceCommonRev:
        return creatorMake<BulkExecuterVoiceCommonRev>(a, row.size);
    case CreatorKind::VoiceCommonCho:
        return creatorMake<BulkExecuterVoiceCommonCho>(a, row.size);
    case CreatorKind::VoiceCommonInsAB:
        return creatorMake<BulkExecuterVoiceCommonInsAB>(a, row.size);
    case CreatorKind::VoiceCommonCtrl:
        return creatorMake<BulkExecuterVoiceCommonCtrl>(a, row.size);
    case CreatorKind::VoiceCommonArp:
        return creatorMake<BulkExecuterVoiceCommonArp>(a, row.size);
    case CreatorKind::VoiceCommonAudition:
        return creatorMake<BulkExecuterVoiceCommonAudition>(a, row.size);
    case CreatorKind::NormalVoiceElmOsc:
        return creatorMake<BulkExecuterNormalVoiceElmOsc>(a, row.size);
    case CreatorKind::NormalVoiceElmFilter:
        return creatorMake<BulkExecuterNormalVoiceElmFilter>(a, row.size);
    case CreatorKind::DrumVoiceKey:
        return creatorMake<BulkExecuterDrumVoiceKey>(a, row.size);
    case CreatorKind::MultiCommon:
        return creatorMake<BulkExecuterMultiCommon>(a, row.size);
    case CreatorKind::MultiCommonMeq:
        return creatorMake<BulkExecuterMultiCommonMeq>(a, row.size);
    case CreatorKind::MultiCommonMef:
        return creatorMake<BulkExecuterMultiCommonMef>(a, row.size);
    case CreatorKind::MultiCommonArp:
        return creatorMake<BulkExecuterMultiCommonArp>(a, row.size);
    case CreatorKind::MultiPart:
        return creatorMake<BulkExecuterMultiPart>(a, row.size);
    case CreatorKind::MultiPartArp:
        return creatorMake<BulkExecuterMultiPartArp>(a, row.size);
    case CreatorKind::MultiPartAd:
        return creatorMake<BulkExecuterMultiPartAd>(a, row.size);
    case CreatorKind::EditorWaveName:
        return creatorMake<BulkExecuterEditorWaveName>(a, row.size);
    case CreatorKind::EditorArpName:
        return creatorMake<BulkExecuterEditorArpName>(a, row.size);
    case CreatorKind::FileDump:
        // The file dump has no fixed block size, its row holds 0, and it starts with an empty
        // buffer list.
        return std::make_unique<BulkExecuterFileDump>(a.jobReceivers, a.tools, a.temporaryModel, a.property,
                                                      row.size, a.work, FileDumpBufferList{});
    case CreatorKind::ScreenCap:
        return creatorMake<BulkExecuterScreenCap>(a, row.size);
    case CreatorKind::Favorite: {
        // The bank's voices are the content numbers from first up to, not including, end.
        UINT32 const first = CMA_tollan::JobTools::getVoiceContentNumber(row.bankIndex, UINT8{0});
        // The size is narrowed to UINT8, so a bank's voice count must stay below 256; 256 would
        // become 0 and give the same number as first.
        UINT32 const end =
            CMA_tollan::JobTools::getVoiceContentNumber(row.bankIndex, static_cast<UINT8>(row.size));
        // The content type and range restrict the object to the voices of its own bank, which is
        // why each bank has an object of its own.
        return std::make_unique<BulkExecuterFavorite>(a.jobReceivers, a.tools, a.temporaryModel, a.property,
                                                      row.size, a.work, ContSrv_tollan::ContType_Voice, first,
                                                      end);
    }
    }
    // Reached only for a kind value outside the enum. The position would then hold null, and
    // getExecuter would return null for it.
    return nullptr;
}

} // namespace

// Builds all objects at once, so no later call has to create one. The pointers are only passed on
// here, and the tools are not called during the build.
BulkExecuterCreator::BulkExecuterCreator(EvtSrv_tollan::EventPortManager* /*manager*/,
                                         std::vector<CMA_tollan::JobReceiver*>* jobReceivers,
                                         CMA_tollan::JobTools* tools,
                                         CMA_tollan::TemporaryCoreModel** temporaryModel,
                                         ContSrv_tollan::Work* work) {
    // Taking the address of property_ is sound because the creator can be neither copied nor
    // assigned, and the member is initialised before this body runs.
    CreatorArgs const args{jobReceivers, tools, temporaryModel, &property_, work};
    // The same index selects the row and the slot; this is the whole link between the table and
    // the Position enum.
    for (UINT32 i = 0; i < ExecuterSum; ++i)
        executers_[i] = creatorBuild(creatorRows[i], args);
}

// Members go in reverse order of declaration: the executers first, then property_, so no executer
// is left with a dangling property pointer.
BulkExecuterCreator::~BulkExecuterCreator() = default;

// The creator keeps ownership, so callers must not delete the result. A bank index above 14 makes
// favoritePosition return ExecuterSum, which ends here as null rather than as a read past the
// array.
BulkExecuter* BulkExecuterCreator::getExecuter(UINT32 position) const {
    return position < ExecuterSum ? executers_[position].get() : nullptr;
}

} // namespace BDA_tollan
