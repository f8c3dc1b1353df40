#pragma once
// The settings three dialogs leave behind (initialise mixing, initialise part
// voice, bulk), kept by the add-on until it is attached again so that the next
// opening looks as the user left it.
#include <array>
#include <cstdint>

class IEditorExtensions_tollan;

struct InitMixingState_tollan {
    int32_t templatePosition = 0;
    int32_t outputPosition = 0;
    bool master = true;
    std::array<bool, 16> parts{};
    bool networkPart = true;
};

struct InitPartState_tollan {
    bool common = true;
    bool wave = true;
    std::array<bool, 8> elements{};
    std::array<bool, 73> drumKeys{};
};

struct BulkState_tollan {
    int32_t direction = 0; // 0 transmit, 1 receive
    bool current = true;
    bool global = false;
    std::array<bool, 3> userBanks{};
    bool drum = false;
    bool favourites = false;
};

// Shared by the add-on and the pages it made, so a page that outlives the
// add-on still has somewhere to write. User-interface thread only.
class SyncRememberedStates_tollan {
public:
    InitMixingState_tollan mixing;
    InitPartState_tollan partVoice;
    BulkState_tollan bulk;
    bool mixingKept = false;
    bool partVoiceKept = false;
    bool bulkKept = false;

    void forget() { mixingKept = partVoiceKept = bulkKept = false; }
    // A dying page's settings, found by the dialog it wraps; other pages are
    // ignored.
    void remember(IEditorExtensions_tollan* page);
};
