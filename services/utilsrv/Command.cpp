/*
 * Runs, undoes and destroys groups of commands; a group is itself a command, so groups can be
 * nested. Undoing and destroying walk the list backwards, so a command goes before the ones it may
 * build on. Ownership passes to the group in add.
 */
#include "services/utilsrv/Command.h"

#include "services/events/UDebug.h"

namespace UtilSrv_tollan {

void deleteCommand(Command* command) { delete command; }

CommandContainer::~CommandContainer() {
    while (!commands_.empty()) commands_.pop_back();
}

bool CommandContainer::execute() {
    bool result = true;
    // The call stands left of && so that an earlier failure cannot skip it: true, false, true
    // gives false after all three ran.
    for (auto& command : commands_) result = command->execute() && result;
    return result;
}

bool CommandContainer::unexecute() {
    bool result = true;
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) result = (*it)->unexecute() && result;
    return result;
}

bool CommandContainer::prepareUnexecute() {
    bool result = true;
    for (auto& command : commands_) result = command->prepareUnexecute() && result;
    return result;
}

void CommandContainer::add(Command* command) {
    if (!command) {
        UDEBUG_LOCATION();
        UDebug::dumpError("refused a null command.\n");
        return;
    }
    commands_.emplace_back(command);
}

bool CommandContainer::executeToAdd(Command* command) {
    if (!command) {
        UDEBUG_LOCATION();
        UDebug::dumpError("refused a null command.\n");
        return false;
    }
    // Recorded before execute changes the state; the virtual add lets a CommandManager trim its
    // history.
    bool const prepared = command->prepareUnexecute();
    bool const executed = command->execute();
    add(command);
    return prepared && executed;
}

} // namespace UtilSrv_tollan
