#pragma once
// An undo and redo history with a limit: a command container whose back part
// may be undone.
#include "services/utilsrv/Command.h"
#include "tollan_types.h"

namespace UtilSrv_tollan {

constexpr UINT32 DefaultMaxUndoNum = 100;

class CommandManager : public CommandContainer {
public:
    // Results of undo and redo.
    static constexpr UINT32 Result_Done = 1;
    static constexpr UINT32 Result_RedoFailed = 3;
    static constexpr UINT32 Result_UndoFailed = 4;
    static constexpr UINT32 Result_Nothing = 5;

    explicit CommandManager(UINT32 maximum);
    ~CommandManager() override = default;

    bool canUndo() const { return commands_.size() > undone_; }
    bool canRedo() const { return undone_ > 0; }
    UINT32 undo();
    UINT32 redo();
    // Drops the oldest command when full and every undone command, then appends.
    void add(Command* command) override;

    UINT32 getMaximum() const { return maximum_; }
    UINT32 getUndoneSum() const { return undone_; }

private:
    UINT32 maximum_;
    UINT32 undone_ = 0;
};

} // namespace UtilSrv_tollan
