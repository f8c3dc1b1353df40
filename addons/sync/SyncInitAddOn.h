#pragma once
// The setup and synchronisation add-on: six commands, five in the shell's
// menus and the sixth (no menu entry) the synchronisation dialog that the
// editor core asks the shell to open.
#include "addons/common/AddOnObject.h"

#include "addons/sync/SyncRemembered.h"

#include <QPointer>

#include <memory>

// The add-on's class id, {E3D8C25A-D22E-4F31-BC92-EB36645B1D80}; the editor
// core opens the synchronisation dialog by it.
inline constexpr Z_GUID kSyncInitAddOnClassId(0xE3D8C25A, 0xD22E, 0x4F31, 0xBC, 0x92, 0xEB, 0x36, 0x64, 0x5B,
                                              0x1D, 0x80);

// One command's place in the menus; null texts for none.
struct SyncInitCommand_tollan {
    const char* menuTitle;
    const char* entryTitle;
    const char* shortcut;
    UINT16 menuOrder;
    UINT16 entryOrder;
    bool separator;
};

class SyncInitAddOn : public AddOnObject_tollan {
public:
    static constexpr int kCommandCount = 6;
    static constexpr int kInitMixingCommand = 1;
    static constexpr int kInitPartCommand = 2;
    static constexpr int kSetupCommand = 3;
    static constexpr int kUtilityCommand = 4;
    static constexpr int kBulkCommand = 5;
    static constexpr int kSyncDialogCommand = 6;
    // Commands 1 to 6, in command-number order.
    static constexpr SyncInitCommand_tollan kCommands[kCommandCount] = {
        {"&Edit", "&Initialize Current Mixing...", "Ctrl+Backspace", 200, 500, true},
        {"&Edit", "I&nitialize Current Part Voice...", "Backspace", 200, 600, false},
        {"&File", "Set&up...", nullptr, 100, 600, true},
        {"&File", "&Hardware Utility...", nullptr, 100, 700, false},
        {"&Bulk", "&Data Sync...", "Ctrl+D", 300, 100, true},
        {nullptr, nullptr, nullptr, 2100, 2100, false},
    };

    // The shell's factory passes no outer object and does not register.
    SyncInitAddOn(IUnknown* outer, CFUUIDBytes factoryId, bool registerInstance);

    // Closes the page of the previous command, then makes the command's page.
    QWidget* performCommand(int index, int* result) override;

    // Keeps the host and forgets the remembered dialog settings.
    HRESULT attachEditor(IMemAPI* memory, IClientServices* services) override;

    const SyncRememberedStates_tollan& rememberedStates() const { return *m_states; }

    // The page made by the last command while it lives.
    QWidget* lastPage() const { return m_lastPage; }

protected:
    void describeCommand(int index, AddOnMenuEntry& entry) override;

private:
    // User-interface thread only.
    QPointer<QWidget> m_lastPage;
    std::shared_ptr<SyncRememberedStates_tollan> m_states = std::make_shared<SyncRememberedStates_tollan>();
};
