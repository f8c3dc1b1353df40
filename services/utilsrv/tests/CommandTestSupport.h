/*
 * Provides a command whose results are fixed at construction and which logs its calls and its
 * deletion, plus helpers that read the names back from a container in their stored order.
 */
#pragma once
// A command that writes what happens to it into a shared journal.
#include "services/utilsrv/Command.h"

#include <string>
#include <vector>

namespace CommandTestSupport {

using Journal = std::vector<std::string>;

class JournalCommand : public UtilSrv_tollan::Command {
public:
    // The results default to success, so a test spells out only the failures it needs.
    JournalCommand(Journal& journal, std::string name, bool executeResult = true, bool unexecuteResult = true,
                   bool prepareResult = true)
        : journal_(journal), name_(std::move(name)), execute_(executeResult), unexecute_(unexecuteResult),
          prepare_(prepareResult) {}
    // Shows when and in which order a container frees its commands. The journal is held by
    // reference and must outlive the command.
    ~JournalCommand() override { journal_.push_back("delete " + name_); }
    bool execute() override {
        journal_.push_back("execute " + name_);
        return execute_;
    }
    bool unexecute() override {
        journal_.push_back("unexecute " + name_);
        return unexecute_;
    }
    bool prepareUnexecute() override {
        journal_.push_back("prepare " + name_);
        return prepare_;
    }
    std::string const& name() const { return name_; }

private:
    Journal& journal_;
    std::string name_;
    bool execute_, unexecute_, prepare_;
};

inline std::string nameAt(UtilSrv_tollan::CommandContainer const& c, unsigned i) {
    // The cast gives null for any other kind of command, such as a nested container, which then
    // shows as "?".
    auto* command = dynamic_cast<JournalCommand*>(c.getCommand(i));
    return command ? command->name() : std::string("?");
}

inline std::vector<std::string> names(UtilSrv_tollan::CommandContainer const& c) {
    std::vector<std::string> result;
    for (unsigned i = 0; i < c.getCommandSum(); ++i) result.push_back(nameAt(c, i));
    return result;
}

} // namespace CommandTestSupport
