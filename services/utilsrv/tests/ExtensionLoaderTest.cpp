/*
 * Checks that DLLoader opens a shared library, finds its functions and logs what fails, and that
 * PortFinderLoader creates and destroys finders through a library's entry points. The demo library
 * serves as the working case and keeps a journal, which a test clears and copies through function
 * pointers looked up in it. The fixture's log catches the loader's messages, and the tests check
 * their number and wording.
 */
#include "services/utilsrv/ExtensionLoader.h"

#include "ApplicationTestSupport.h"
#include "services/events/PortFinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using UtilSrv_tollan::DLLoader;
using UtilSrv_tollan::PortFinderLoader;
using namespace ApplicationTestSupport;

namespace {

std::string const demoPath = std::string(TOLLAN_UTILSRV_TEST_LIBRARY_DIR) + "/demo.so";

using JournalCopy = void (*)(std::vector<std::string>*);
using JournalClear = void (*)();

class ExtensionLoaderTest : public EventServerFixture {};

} // namespace

TEST_F(ExtensionLoaderTest, FunctionWithoutALibraryIsNullWithoutALogLine) {
    DLLoader loader;
    EXPECT_EQ(loader.getHandle(), nullptr);
    EXPECT_EQ(loader.function("demo_init"), nullptr);
    // Closing with nothing open counts as success, so close can be called in any state.
    EXPECT_EQ(loader.close(), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ExtensionLoaderTest, OpensALibraryAndFindsItsFunctions) {
    DLLoader loader(demoPath.c_str());
    ASSERT_NE(loader.getHandle(), nullptr);
    EXPECT_NE(loader.function("demo_init"), nullptr);
    EXPECT_NE(loader.function("demo_fin"), nullptr);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(loader.function("demo_missing"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind from position 0 is a test for a prefix. The error text that follows is not compared,
    // since its wording is not set here.
    EXPECT_EQ(log.lines()[0].rfind("DLLoader failed to get function [demo_missing] / error [", 0), 0u);

    EXPECT_EQ(loader.close(), 0);
    // The handle has to be cleared, as the second close below must find nothing to release.
    EXPECT_EQ(loader.getHandle(), nullptr);
    EXPECT_EQ(loader.close(), 0);
}

TEST_F(ExtensionLoaderTest, AMissingLibraryLeavesTheHandleNullAndIsLogged) {
    std::string const missing = std::string(TOLLAN_UTILSRV_TEST_LIBRARY_DIR) + "/missing.so";
    DLLoader loader(missing.c_str());
    EXPECT_EQ(loader.getHandle(), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("DLLoader failed to open library [" + missing + "] / error [", 0), 0u);
    // The last three characters are the closing bracket, the full stop and the newline.
    EXPECT_EQ(log.lines()[0].substr(log.lines()[0].size() - 3), "].\n");
}

TEST_F(ExtensionLoaderTest, NoPathOpensNothing) {
    DLLoader loader;
    loader.open(nullptr); // would otherwise hand out the program itself
    EXPECT_EQ(loader.getHandle(), nullptr);
    loader.open("");
    EXPECT_EQ(loader.getHandle(), nullptr);
    // One line for the null path and one for the empty path.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(ExtensionLoaderTest, SetHandleReplacesWithoutClosing) {
    DLLoader first(demoPath.c_str());
    void* handle = first.getHandle();
    ASSERT_NE(handle, nullptr);
    DLLoader second;
    second.setHandle(handle);
    first.setHandle(nullptr); // first gives the handle away
    // Only second holds the handle now, and a successful lookup shows that the library stayed open
    // when first let go of it.
    EXPECT_NE(second.function("demo_fin"), nullptr);
}

TEST_F(ExtensionLoaderTest, PortFinderLibraryCreatesAndDestroysItsFinder) {
    PortFinderLoader loader(demoPath.c_str());
    ASSERT_NE(loader.getHandle(), nullptr);
    // The casts must match the signatures inside the library, as neither the compiler nor the
    // loader checks them.
    auto clear = reinterpret_cast<JournalClear>(loader.function("demo_journal_clear"));
    auto copy = reinterpret_cast<JournalCopy>(loader.function("demo_journal_copy"));
    ASSERT_TRUE(clear && copy);
    // Drops lines that earlier use of the library in this process may have left, since the whole
    // journal is compared below.
    clear();
    EvtSrv_tollan::PortFinder* finder = loader.createPortFinder();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder->getFindPortKind(), EvtSrv_tollan::PortEntityKind_Direct);
    // The finder goes back through the loader, so the library that created it also destroys it.
    loader.destroyPortFinder(finder);
    std::vector<std::string> journal;
    copy(&journal);
    EXPECT_EQ(journal, (std::vector<std::string>{"create finder 1", "destroy finder 1"}));
}

TEST_F(ExtensionLoaderTest, ALibraryWithoutTheEntryPointsGivesNoFinder) {
    PortFinderLoader loader("libm.so.6"); // a library the system always has
    ASSERT_NE(loader.getHandle(), nullptr);
    EXPECT_EQ(loader.createPortFinder(), nullptr);
    // This object lives on the stack, so the loader must not delete it itself when the entry point
    // is absent.
    EvtSrv_tollan::PortFinder base;
    loader.destroyPortFinder(&base); // nothing to call
    auto lines = log.lines();
    // One line for each of the two failed lookups, in the order of the calls.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("DLLoader failed to get function [launcher_createPortFinder] / error [", 0), 0u);
    EXPECT_EQ(lines[1].rfind("DLLoader failed to get function [launcher_destroyPortFinder] / error [", 0), 0u);
    PortFinderLoader none;
    EXPECT_EQ(none.createPortFinder(), nullptr);
}
