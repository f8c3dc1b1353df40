#pragma once
// The About add-on: one command in the Help menu that makes the About page.
#include "addons/common/AddOnObject.h"

// The add-on's class id, {B7E68A91-1308-F840-A182-1B9DA8F14BD8}.
inline constexpr Z_GUID kAboutAddOnClassId(0xB7E68A91, 0x1308, 0xF840, 0xA1, 0x82, 0x1B, 0x9D, 0xA8, 0xF1,
                                           0x4B, 0xD8);

class aboutAddOn : public AddOnObject_tollan {
public:
    static constexpr int kCommandCount = 1;
    static constexpr UINT16 kMenuOrder = 500;
    static constexpr UINT16 kItemOrder = 200;

    // The shell's factory passes no outer object and does not register.
    aboutAddOn(IUnknown* outer, CFUUIDBytes factoryId, bool registerInstance);

    // The memory API goes unused here: the shell attaches it to each page.
    QWidget* performCommand(int index, int* result) override;

protected:
    void describeCommand(int index, AddOnMenuEntry& entry) override;
};
