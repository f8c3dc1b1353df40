#pragma once
// Undoable operations: a command, and a command made of an ordered list of
// commands. A container owns the commands added to it.
#include <deque>
#include <memory>

namespace UtilSrv_tollan {

class Command {
public:
    Command() = default;
    virtual ~Command() = default;
    Command(Command const&) = delete;
    Command& operator=(Command const&) = delete;

    virtual bool execute() { return true; }
    virtual bool unexecute() { return true; }
    // Called before the first execute through executeToAdd, so that the command can
    // record what it needs to undo itself.
    virtual bool prepareUnexecute() { return true; }
};

// Deletes through the virtual destructor; null is ignored.
void deleteCommand(Command* command);

class CommandContainer : public Command {
public:
    CommandContainer() = default;
    ~CommandContainer() override; // deletes the commands, newest first

    bool execute() override;          // front to back, every one, AND of the results
    bool unexecute() override;        // back to front, every one, AND of the results
    bool prepareUnexecute() override; // front to back, every one, AND of the results
    // Appends and takes ownership; a null command is refused.
    virtual void add(Command* command);

    // prepareUnexecute, execute, then add whatever they gave; true when both succeeded.
    bool executeToAdd(Command* command);

    unsigned getCommandSum() const { return static_cast<unsigned>(commands_.size()); }
    Command* getCommand(unsigned index) const {
        return index < commands_.size() ? commands_[index].get() : nullptr;
    }

protected:
    std::deque<std::unique_ptr<Command>> commands_;
};

} // namespace UtilSrv_tollan
