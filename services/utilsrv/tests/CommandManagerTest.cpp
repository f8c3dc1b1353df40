/*
 * Pins down how a CommandManager keeps a limited undo history: which commands it drops, in what
 * order, and what undo and redo return. JournalCommand writes its calls and its deletion to a
 * Journal, and the tests compare that list and the names still held with the expected ones. In the
 * results, 1 is success, 3 a failed redo, 4 a failed undo and 5 nothing to do. Clearing the
 * journal just before a step leaves only that step's lines.
 */
#include "services/utilsrv/CommandManager.h"

#include "CommandTestSupport.h"

#include <gtest/gtest.h>

using namespace CommandTestSupport;
using UtilSrv_tollan::CommandManager;

namespace {

using Names = std::vector<std::string>;

// add does not execute the command, so filling a history writes nothing but the deletions caused
// by the limit.
void addAll(CommandManager& m, Journal& j, Names const& which) {
    for (auto const& n : which) m.add(new JournalCommand(j, n));
}

} // namespace

TEST(CommandManager, DefaultMaximumIs100) { EXPECT_EQ(UtilSrv_tollan::DefaultMaxUndoNum, 100u); }

TEST(CommandManager, NewManagerHasNothingToUndoOrRedo) {
    CommandManager m(3);
    EXPECT_FALSE(m.canUndo());
    EXPECT_FALSE(m.canRedo());
    EXPECT_EQ(m.undo(), 5u);
    EXPECT_EQ(m.redo(), 5u);
}

TEST(CommandManager, MaximumThreeDropsTheOldest) {
    Journal j;
    CommandManager m(3);
    addAll(m, j, {"A", "B", "C", "D"});
    EXPECT_EQ(names(m), (Names{"B", "C", "D"}));
    EXPECT_EQ(j, (Journal{"delete A"}));
}

TEST(CommandManager, AddDropsTheOldestFirstThenTheUndone) {
    Journal j;
    CommandManager m(3);
    addAll(m, j, {"A", "B", "C"});
    EXPECT_EQ(m.undo(), 1u);
    j.clear();
    m.add(new JournalCommand(j, "D"));
    // The undone C still counts towards the limit of 3, so A is dropped to make room. Only then
    // does C go as undone, which leaves two commands and not three.
    EXPECT_EQ(j, (Journal{"delete A", "delete C"}));
    EXPECT_EQ(names(m), (Names{"B", "D"}));
    EXPECT_FALSE(m.canRedo());
    EXPECT_TRUE(m.canUndo());
}

TEST(CommandManager, UndoneCommandsAreDroppedOldestFirst) {
    Journal j;
    CommandManager m(10);
    addAll(m, j, {"A", "B", "C"});
    m.undo();
    m.undo();
    j.clear();
    m.add(new JournalCommand(j, "D"));
    // B and C are undone and give way to D. A is still done, and with a limit of 10 nothing else
    // has to go.
    EXPECT_EQ(j, (Journal{"delete B", "delete C"}));
    EXPECT_EQ(names(m), (Names{"A", "D"}));
}

TEST(CommandManager, AFullHistoryWithEverythingUndoneKeepsOnlyTheNewCommand) {
    Journal j;
    CommandManager m(3);
    addAll(m, j, {"A", "B", "C"});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.undo(), 1u);
    EXPECT_EQ(m.undo(), 5u);
    j.clear();
    m.add(new JournalCommand(j, "D"));
    EXPECT_EQ(j, (Journal{"delete A", "delete B", "delete C"}));
    EXPECT_EQ(names(m), (Names{"D"}));
    EXPECT_FALSE(m.canRedo());
    EXPECT_EQ(m.undo(), 1u);
}

TEST(CommandManager, UndoAndRedoWalkTheHistory) {
    Journal j;
    CommandManager m(3);
    addAll(m, j, {"A", "B", "C"});
    EXPECT_EQ(m.undo(), 1u);
    EXPECT_EQ(m.undo(), 1u);
    EXPECT_EQ(m.redo(), 1u);
    EXPECT_EQ(m.redo(), 1u);
    EXPECT_EQ(m.redo(), 5u);
    // Undo goes from the newest command back, redo forward again from the one undone last. The
    // fifth call, which returned 5, leaves no line.
    EXPECT_EQ(j, (Journal{"unexecute C", "unexecute B", "execute B", "execute C"}));
    EXPECT_TRUE(m.canUndo());
    EXPECT_FALSE(m.canRedo());
}

TEST(CommandManager, FailuresKeepTheirPlace) {
    Journal j;
    CommandManager m(3);
    m.add(new JournalCommand(j, "A", /*execute*/ false, /*unexecute*/ false));
    EXPECT_EQ(m.undo(), 4u); // failed, but counts as undone
    EXPECT_EQ(m.getUndoneSum(), 1u);
    EXPECT_FALSE(m.canUndo());
    EXPECT_EQ(m.redo(), 3u); // failed, but counts as redone
    EXPECT_EQ(m.getUndoneSum(), 0u);
    EXPECT_TRUE(m.canUndo());
}

TEST(CommandManager, MaximumZeroBehavesAsOne) {
    Journal j;
    CommandManager m(0);
    addAll(m, j, {"A", "B"});
    // One place remains even with a limit of 0, so B pushes A out.
    EXPECT_EQ(names(m), (Names{"B"}));
    EXPECT_EQ(j, (Journal{"delete A"}));
}

TEST(CommandManager, ExecuteToAddGoesThroughTheHistoryLimit) {
    Journal j;
    CommandManager m(2);
    EXPECT_TRUE(m.executeToAdd(new JournalCommand(j, "A")));
    EXPECT_TRUE(m.executeToAdd(new JournalCommand(j, "B")));
    EXPECT_FALSE(m.executeToAdd(new JournalCommand(j, "C", false)));
    // C failed to execute but was added all the same, which pushed A out of the two places.
    EXPECT_EQ(names(m), (Names{"B", "C"}));
    // The manager's own execute and unexecute act on the whole list, undone or not.
    m.undo();
    j.clear();
    EXPECT_FALSE(m.execute());
    EXPECT_EQ(j, (Journal{"execute B", "execute C"}));
}

TEST(CommandManager, DestructionDeletesNewestFirst) {
    Journal j;
    {
        CommandManager m(5);
        addAll(m, j, {"A", "B", "C"});
        m.undo();
        j.clear();
    }
    // The undone C still belongs to the manager and is deleted with the others.
    EXPECT_EQ(j, (Journal{"delete C", "delete B", "delete A"}));
}
