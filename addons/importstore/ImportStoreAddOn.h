#pragma once
// The import-and-store add-on: importing voices from library files into the
// user banks, and storing the global settings, the current mixing or the
// current voice.
#include "addons/common/AddOnObject.h"

// The add-on's class id, {8D117233-1EDF-F044-94AF-C0DCE4C1CD2D}.
inline constexpr Z_GUID kImportStoreAddOnClassId(0x8D117233, 0x1EDF, 0xF044, 0x94, 0xAF, 0xC0, 0xDC, 0xE4, 0xC1,
                                                 0xCD, 0x2D);

// One command's place in the menus.
struct ImportStoreCommand_tollan {
    const char* menuTitle;
    const char* entryTitle;
    const char* shortcut; // empty for none
    UINT16 menuOrder;
    UINT16 entryOrder;
    bool separator;
};

class VornIMemAPI_tollan;

class ImportStoreAddOn : public AddOnObject_tollan {
public:
    static constexpr int kCommandCount = 4;
    static constexpr int kImportCommand = 1;
    static constexpr int kStoreGlobalCommand = 2;
    static constexpr int kStoreMixingCommand = 3;
    static constexpr int kStoreVoiceCommand = 4;
    // Commands 1 to 4, in command-number order.
    static constexpr ImportStoreCommand_tollan kCommands[kCommandCount] = {
        {"&File", "&Import...", "Ctrl+I", 100, 500, true},
        {"&Edit", "Store Global", "", 200, 700, true},
        {"&Edit", "Store Mixing", "", 200, 800, false},
        {"&Edit", "&Store Voice...", "", 200, 900, false},
    };

    ImportStoreAddOn(IUnknown* outer, CFUUIDBytes factoryId, bool registerInstance);

    QWidget* performCommand(int index, int* result) override;

protected:
    void describeCommand(int index, AddOnMenuEntry& entry) override;

private:
    VornIMemAPI_tollan* vornMemAPI() const;
};
