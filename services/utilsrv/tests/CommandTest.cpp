/*
 * Checks the plain Command and the CommandContainer, which holds commands and is a command itself.
 * A container passes calls on to its members, forwards for execute and prepareUnexecute and
 * backwards for unexecute, and one failure makes the whole result false without ending the run.
 * JournalCommand records the calls and deletions that the tests compare.
 */
#include "services/utilsrv/Command.h"

#include "CommandTestSupport.h"

#include <gtest/gtest.h>

using namespace CommandTestSupport;
using UtilSrv_tollan::Command;
using UtilSrv_tollan::CommandContainer;

TEST(Command, BaseOperationsSucceedAndDeleteCommandIgnoresNull) {
    Command c;
    EXPECT_TRUE(c.execute());
    EXPECT_TRUE(c.unexecute());
    EXPECT_TRUE(c.prepareUnexecute());
    UtilSrv_tollan::deleteCommand(nullptr);
    Journal j;
    UtilSrv_tollan::deleteCommand(new JournalCommand(j, "A"));
    EXPECT_EQ(j, (Journal{"delete A"}));
}

TEST(CommandContainer, EmptyContainerSucceeds) {
    CommandContainer c;
    // With no members nothing can fail, so the combined result is true.
    EXPECT_TRUE(c.execute());
    EXPECT_TRUE(c.unexecute());
    EXPECT_TRUE(c.prepareUnexecute());
}

TEST(CommandContainer, RunsEveryCommandInOrderAndAndsTheResults) {
    Journal j;
    {
        CommandContainer c;
        c.add(new JournalCommand(j, "A"));
        // B stands in the middle, so lines for the commands on both sides of it show that a
        // failure does not stop the walk.
        c.add(new JournalCommand(j, "B", false, false, false)); // fails everything
        c.add(new JournalCommand(j, "C"));
        EXPECT_FALSE(c.execute());
        EXPECT_FALSE(c.unexecute());
        EXPECT_FALSE(c.prepareUnexecute());
        EXPECT_EQ(j, (Journal{"execute A", "execute B", "execute C", "unexecute C", "unexecute B", "unexecute A",
                              "prepare A", "prepare B", "prepare C"}));
        j.clear();
    }
    // Destruction deletes newest first.
    EXPECT_EQ(j, (Journal{"delete C", "delete B", "delete A"}));
}

TEST(CommandContainer, ExecuteToAddPreparesExecutesAndAddsWhateverTheResults) {
    struct Case {
        char const* name;
        bool prepare, execute, expected;
    } const cases[] = {
        {"both succeed", true, true, true},
        {"execute fails", true, false, false},
        {"prepare fails", false, true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be declared before the container, whose destruction makes A write its deletion
        // here.
        Journal j;
        CommandContainer container;
        EXPECT_EQ(container.executeToAdd(new JournalCommand(j, "A", c.execute, true, c.prepare)), c.expected);
        EXPECT_EQ(j, (Journal{"prepare A", "execute A"}));
        EXPECT_EQ(names(container), (std::vector<std::string>{"A"}));
    }
}

TEST(CommandContainer, ContainersNest) {
    Journal j;
    CommandContainer outer;
    // On the heap, because outer deletes its members when it is destroyed.
    auto* inner = new CommandContainer;
    inner->add(new JournalCommand(j, "A"));
    inner->add(new JournalCommand(j, "B"));
    outer.add(new JournalCommand(j, "X"));
    outer.add(inner);
    EXPECT_TRUE(outer.unexecute());
    // Backwards on both levels: inner was added last and so goes first, and inside it B comes
    // before A.
    EXPECT_EQ(j, (Journal{"unexecute B", "unexecute A", "unexecute X"}));
}

TEST(CommandContainer, NullCommandIsRefused) {
    CommandContainer c;
    c.add(nullptr);
    EXPECT_FALSE(c.executeToAdd(nullptr));
    // Null never enters the list, so later walks need not expect one.
    EXPECT_EQ(c.getCommandSum(), 0u);
    EXPECT_TRUE(c.execute());
}
