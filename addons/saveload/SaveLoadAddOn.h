#pragma once
// The save-and-load add-on: New, Open..., Save and Save As... in the File
// menu. It shows no page; each command hands the document work to a
// SaveLoadHelper, which runs it shortly after on the user-interface thread.
#include "addons/common/AddOnObject.h"

// The add-on's class id, {8B1E2D9D-F8FB-344B-8E98-DB7F619DFAEF}.
inline constexpr Z_GUID kSaveLoadAddOnClassId(0x8B1E2D9D, 0xF8FB, 0x344B, 0x8E, 0x98, 0xDB, 0x7F, 0x61, 0x9D,
                                              0xFA, 0xEF);

class SaveLoadAddOn : public AddOnObject_tollan {
public:
    static constexpr int kCommandCount = 4;
    static constexpr UINT16 kMenuOrder = 100;

    // The shell's factory passes no outer object and does not register.
    SaveLoadAddOn(IUnknown* outer, CFUUIDBytes factoryId, bool registerInstance);

    QWidget* performCommand(int index, int* result) override;

protected:
    void describeCommand(int index, AddOnMenuEntry& entry) override;
};
