#include "services/utilsrv/CommandManager.h"

#include "services/events/UDebug.h"

namespace UtilSrv_tollan {

CommandManager::CommandManager(UINT32 maximum) : maximum_(maximum) {}

UINT32 CommandManager::undo() {
    if (!canUndo()) return Result_Nothing;
    ++undone_; // counts as undone even when undoing fails
    Command& command = *commands_[commands_.size() - undone_];
    return command.unexecute() ? Result_Done : Result_UndoFailed;
}

UINT32 CommandManager::redo() {
    if (!canRedo()) return Result_Nothing;
    Command& command = *commands_[commands_.size() - undone_];
    bool const executed = command.execute();
    --undone_; // counts as redone whatever the outcome
    return executed ? Result_Done : Result_RedoFailed;
}

void CommandManager::add(Command* command) {
    if (!command) {
        UDEBUG_LOCATION();
        UDebug::dumpError("refused a null command.\n");
        return;
    }
    if (!commands_.empty() && commands_.size() >= maximum_) {
        commands_.pop_front();
        // When every command was undone, the dropped one was undone too.
        if (undone_ > commands_.size()) undone_ = static_cast<UINT32>(commands_.size());
    }
    while (undone_ > 0) {
        // Undone commands go oldest first.
        commands_.erase(commands_.end() - undone_);
        --undone_;
    }
    commands_.emplace_back(command);
}

} // namespace UtilSrv_tollan
