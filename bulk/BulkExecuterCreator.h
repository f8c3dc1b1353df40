#pragma once
// One executer object for every kind of bulk block, built once and owned here. The
// bulk address table binds each of its blocks to one of them by position; an
// object serves every block of its kind, because the block sets the object's
// address, type and index before each use. All objects share the job tools, the
// place of the current temporary core model and one CurrentBulkProperty.
#include "bulk/BulkExecuter.h"
#include "tollan_types.h"

#include <array>
#include <memory>
#include <vector>

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace ContSrv_tollan {
class Work;
}

namespace BDA_tollan {

// The multi has no insertion blocks: no object uses these two sizes.
inline constexpr UINT32 MULTI_COMMON_INS_A_BLOCK_SIZE = 35;
inline constexpr UINT32 MULTI_COMMON_INS_B_BLOCK_SIZE = 35;

class BulkExecuterCreator {
public:
    static constexpr UINT32 ExecuterSum = 57;

    // Position of each object, counted from 0.
    enum Position : UINT32 {
        Pos_Header = 0,
        Pos_Footer,
        Pos_SystemCommon,
        Pos_SystemPartAd,
        Pos_SystemCommonMeq,
        Pos_SystemCommonMef,
        Pos_SystemMicroTuning,
        Pos_SystemMicroTuningName,
        Pos_SystemUserQuickSetup,
        Pos_SystemSeq,
        Pos_NVoiceCommon,
        Pos_NVoiceCommonRev,
        Pos_NVoiceCommonCho,
        Pos_NVoiceCommonInsA,
        Pos_NVoiceCommonInsB,
        Pos_NVoiceCommonCtrl,
        Pos_NVoiceCommonArp,
        Pos_NVoiceCommonAudition,
        Pos_NVoiceElmOsc,
        Pos_NVoiceElmFilter,
        Pos_DVoiceCommon,
        Pos_DVoiceCommonRev,
        Pos_DVoiceCommonCho,
        Pos_DVoiceCommonInsA,
        Pos_DVoiceCommonInsB,
        Pos_DVoiceCommonCtrl,
        Pos_DVoiceCommonArp,
        Pos_DVoiceCommonAudition,
        Pos_DVoiceKey,
        Pos_MultiCommon,
        Pos_MultiCommonRev,
        Pos_MultiCommonCho,
        Pos_MultiCommonMeq,
        Pos_MultiCommonMef,
        Pos_MultiCommonArp,
        Pos_MultiPart,
        Pos_MultiPartArp,
        Pos_MultiPartAd,
        Pos_EditorWaveName,
        Pos_EditorArpName,
        Pos_FileDump,
        Pos_ScreenCap,
        // Favourites of bank indexes 0-7, then 8-10, 11, 13, 14 and 12.
        Pos_FavoriteFirst,
        Pos_FavoriteLast = Pos_FavoriteFirst + 14,
    };
    static_assert(Pos_FavoriteLast + 1 == ExecuterSum);

    // The favourite object of a voice bank index (0-14); ExecuterSum for any other.
    static constexpr UINT32 favoritePosition(UINT8 bankIndex) {
        if (bankIndex <= 10) return Pos_FavoriteFirst + bankIndex;
        switch (bankIndex) {
        case 11:
            return Pos_FavoriteFirst + 11;
        case 13:
            return Pos_FavoriteFirst + 12;
        case 14:
            return Pos_FavoriteFirst + 13;
        case 12:
            return Pos_FavoriteFirst + 14;
        default:
            return ExecuterSum;
        }
    }

    // Nothing is owned but the executers; the manager is not used.
    BulkExecuterCreator(EvtSrv_tollan::EventPortManager* manager,
                        std::vector<CMA_tollan::JobReceiver*>* jobReceivers, CMA_tollan::JobTools* tools,
                        CMA_tollan::TemporaryCoreModel** temporaryModel, ContSrv_tollan::Work* work);
    BulkExecuterCreator(BulkExecuterCreator const&) = delete;
    BulkExecuterCreator& operator=(BulkExecuterCreator const&) = delete;
    virtual ~BulkExecuterCreator();

    // The object at a position; null from ExecuterSum on.
    virtual BulkExecuter* getExecuter(UINT32 position) const;

private:
    // Declared first: the objects point at it for their whole life.
    CurrentBulkProperty property_{0, false};
    std::array<std::unique_ptr<BulkExecuter>, ExecuterSum> executers_;
};

} // namespace BDA_tollan
