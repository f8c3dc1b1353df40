// The network browsers: host lists from the browsing script, share lists from the
// "net" tool, and the remembered logins.
#include "StationTestSupport.h"

#include "appservices/station/SambaBrowser.h"

#include <filesystem>
#include <map>

using namespace ContSrv_tollan;
using namespace stationtest;

namespace {

using List = std::vector<std::string>;

class SambaBrowsers : public ::testing::Test {
protected:
    // The folder check is fatal because all later paths are built on it; when it fails, the test
    // body is not run.
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        std::filesystem::create_directories(work());
        // The browsing script prints its output file; the "net" stand-in records its
        // arguments and the password it was given, fails when told to, then prints its
        // output file.
        writeProgram(script(), "cat '" + (dir / "script-output") + "'\n");
        // The two dumps are deleted first, so they describe the latest run only, while net-runs
        // grows by one line per run. All of this happens before the net-fail check, so a failing
        // run leaves its arguments and password behind as well.
        writeProgram(net(), "rm -f '" + argvDump() + "' '" + passwordDump() + "'\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + argvDump() + "'; done\n"
                            "printf '%s' \"$PASSWD\" > '" + passwordDump() + "'\n"
                            "echo run >> '" + (dir / "net-runs") + "'\n"
                            "if [ -f '" + (dir / "net-fail") + "' ]; then exit 1; fi\n"
                            "cat '" + (dir / "net-output") + "'\n");
        // The work folder is separate from the scripts and dumps, so a test can list it and see
        // just the output files the browser left behind.
        browser = std::make_unique<SambaBrowser>(script(), net(), work());
    }
    std::string work() const { return dir / "work"; }
    std::string script() const { return dir / "browse.sh"; }
    std::string net() const { return dir / "net"; }
    std::string argvDump() const { return dir / "net-argv"; }
    std::string passwordDump() const { return dir / "net-password"; }
    void scriptPrints(std::string const& text) { writeFile(dir / "script-output", text); }
    void netPrints(std::string const& text) { writeFile(dir / "net-output", text); }
    void netFails(bool fail) {
        if (fail)
            writeFile(dir / "net-fail", "");
        else
            std::filesystem::remove(dir / "net-fail");
    }
    size_t netRuns() const { return lines(readFile(dir / "net-runs")).size(); }

    TempFolder dir;
    std::unique_ptr<SambaBrowser> browser;
};

} // namespace

TEST_F(SambaBrowsers, AddressesAreTheScriptsLines) {
    struct Row {
        char const* output;
        _ContSrvResult result;
        List addresses;
    };
    Row const rows[] = {
        // The line that ends the file is reported too.
        {"192.168.0.2\n192.168.0.7\n", 1, {"192.168.0.2", "192.168.0.7"}},
        {"192.168.0.2\n", 1, {"192.168.0.2"}},
        {"10.0.0.1\n10.0.0.9", 1, {"10.0.0.1", "10.0.0.9"}}, // no line end: nothing cut off
        {"", 2, {}},
    };
    for (auto const& row : rows) {
        scriptPrints(row.output);
        // The old entry shows that the list is replaced rather than appended to, even in the last
        // row, where empty output gives 2 and an empty list.
        List addresses = {"stale"};
        EXPECT_EQ(browser->makeIpAddressList(addresses), row.result) << row.output;
        EXPECT_EQ(addresses, row.addresses) << row.output;
    }
    EXPECT_TRUE(entries(work()).empty()); // every output file went with its command
}

TEST_F(SambaBrowsers, HostListOfTheAddressesThenTheRememberedHosts) {
    scriptPrints("10.0.0.1\n10.0.0.2\n");
    browser->addLoginEntry("zeta", "u", "p");
    browser->addLoginEntry("10.0.0.2", "u", "p");
    browser->addLoginEntry("alpha", "u", "p");
    List list = {"old"};
    EXPECT_EQ(browser->getHostList(list), 1u);
    EXPECT_EQ(list, (List{"10.0.0.1", "10.0.0.2", "alpha", "zeta"}));
}

TEST_F(SambaBrowsers, FailedBrowsingKeepsTheListAndAddsRememberedHosts) {
    // Empty output makes the address step give 2. getHostList still returns 1, since it falls back
    // to the list it was given.
    scriptPrints("");
    browser->addLoginEntry("zeta", "u", "p");
    browser->addLoginEntry("alpha", "u", "p");
    List list = {"kept", "zeta"};
    EXPECT_EQ(browser->getHostList(list), 1u);
    // "zeta" is already in the list, so only "alpha" is appended, and the existing order is kept.
    EXPECT_EQ(list, (List{"kept", "zeta", "alpha"}));
    List empty;
    EXPECT_EQ(browser->getHostList(empty), 1u);
    EXPECT_EQ(empty, (List{"alpha", "zeta"}));
}

TEST_F(SambaBrowsers, MissingScriptGives2AndNoListChange) {
    // This browser has no remembered logins of its own, so nothing can be appended and the list
    // must come back exactly as it went in.
    SambaBrowser missing(dir / "no-such-script", net(), work());
    List addresses = {"before"};
    EXPECT_EQ(missing.makeIpAddressList(addresses), 2u);
    List list = {"before"};
    EXPECT_EQ(missing.getHostList(list), 1u);
    EXPECT_EQ(list, (List{"before"}));
}

TEST_F(SambaBrowsers, HostNamesStopAtAFailureAndSkipEmptyOnes) {
    // Replaces the name lookup with a prepared table, so that makeHostList can meet results the
    // built-in lookup does not give here. The name is filled in even when the result is a failure,
    // as for "c", to show that such a name is not used.
    class Naming : public SambaBrowser {
    public:
        using SambaBrowser::SambaBrowser;
        std::map<std::string, std::pair<_ContSrvResult, std::string>> names;
        _ContSrvResult ipAddressToHostName(std::string const& address, std::string& name) override {
            name = names[address].second;
            return names[address].first;
        }
    };
    Naming naming(script(), net(), work());
    naming.names = {{"a", {1, "host-a"}}, {"b", {1, ""}}, {"c", {2, "host-c"}}, {"d", {1, "host-d"}}};
    List list = {"old"};
    // "b" succeeds with an empty name: it is left out, but the walk goes on to "d" and the whole
    // call still succeeds.
    EXPECT_EQ(naming.makeHostList(list, {"a", "b", "d"}), 1u);
    EXPECT_EQ(list, (List{"host-a", "host-d"}));
    // The 2 from "c" ends the walk and becomes the result. "host-a" from before the failure stays,
    // and "d" is not reached.
    EXPECT_EQ(naming.makeHostList(list, {"a", "c", "d"}), 2u);
    EXPECT_EQ(list, (List{"host-a"}));
    std::string name;
    // The built-in lookup hands the address back as the name.
    EXPECT_EQ(browser->ipAddressToHostName("10.1.2.3", name), 1u);
    EXPECT_EQ(name, "10.1.2.3");
}

// The password reaches "net" unchanged through its environment only; host and user
// are arguments of their own.
TEST_F(SambaBrowsers, CredentialsStayOffTheCommandLine) {
    netPrints("Disk music\n");
    // Quotes, blanks, a backslash, command substitutions and a separator: a shell reading this
    // text would change it or run parts of it.
    std::string const password = "p\"a ss\\w$(id)`x`;%";
    List list;
    EXPECT_EQ(browser->makeSharedDirectoryList(list, "nas 1", "us er", password.c_str()), 1u);
    EXPECT_EQ(list, (List{"music"}));
    List argv = lines(readFile(argvDump()));
    EXPECT_EQ(argv, (List{"share", "-l", "-S", "nas 1", "-U", "us er"}));
    for (auto const& argument : argv) EXPECT_EQ(argument.find("p\"a"), std::string::npos);
    EXPECT_EQ(readFile(passwordDump()), password);
    EXPECT_TRUE(entries(work()).empty());
}

TEST_F(SambaBrowsers, OptionLikeHostOrUserIsRefused) {
    netPrints("Disk music\n");
    List list = {"old"};
    EXPECT_EQ(browser->makeSharedDirectoryList(list, "-h", "u", "p"), 63u);
    EXPECT_EQ(browser->makeSharedDirectoryList(list, "nas", "--user=x", "p"), 63u);
    EXPECT_EQ(browser->getSharedDirectoryList("-S", "u", "p", list), 63u);
    EXPECT_FALSE(exists(argvDump()));
    EXPECT_EQ(browser->getLoginEntry("-S"), nullptr);
}

TEST_F(SambaBrowsers, ShareListOfDiskLinesWithoutHiddenOnes) {
    struct Row {
        char const* output;
        bool fail;
        _ContSrvResult result;
        List shares;
    };
    // A share name is what follows the first blank of a line starting with "Disk", which is why
    // "Diskless x" yields "x". Names ending in "$" are hidden. Output without shares is a success
    // with an empty list, but no output at all gives 2. A logon failure line stops the reading, so
    // "music" stays and "video" is missed; a failing exit status discards even the shares printed
    // before it.
    Row const rows[] = {
        {"Disk music\nDisk ADMIN$\nIPC IPC$\n", false, 1, {"music"}},
        {"Disk a b\nDisk\nDiskless x\nDisk $\n", false, 1, {"a b", "x"}},
        {"Enumerating shares\n", false, 1, {}},
        {"", false, 2, {}},
        {"Disk music\nsession setup failed: NT_STATUS_LOGON_FAILURE\nDisk video\n", false, 63, {"music"}},
        {"Disk music\n", true, 63, {}},
    };
    for (auto const& row : rows) {
        netPrints(row.output);
        netFails(row.fail);
        List list = {"old"};
        EXPECT_EQ(browser->makeSharedDirectoryList(list, "nas", "u", "p"), row.result) << row.output;
        EXPECT_EQ(list, row.shares) << row.output;
    }
}

TEST_F(SambaBrowsers, LoginsAreRememberedAndForgotten) {
    netPrints("Disk music\n");
    List list;
    EXPECT_EQ(browser->getSharedDirectoryList("h", nullptr, nullptr, list), 63u); // nothing remembered
    EXPECT_FALSE(exists(argvDump()));
    EXPECT_EQ(browser->getSharedDirectoryList(nullptr, "u", "p", list), 63u);

    // A successful listing with given credentials is what stores the login for the host.
    ASSERT_EQ(browser->getSharedDirectoryList("h", "u", "p", list), 1u);
    ASSERT_NE(browser->getLoginEntry("h"), nullptr);
    EXPECT_EQ(browser->getLoginEntry("h")->user, "u");
    EXPECT_EQ(browser->getLoginEntry("h")->password, "p");

    // The dump still holds "p" from the run before. Without removing it, the password check below
    // would pass even if "net" had not run again.
    std::filesystem::remove(passwordDump());
    EXPECT_EQ(browser->getSharedDirectoryList("h", "u", nullptr, list), 1u); // the remembered login
    EXPECT_EQ(lines(readFile(argvDump())).back(), "u");
    EXPECT_EQ(readFile(passwordDump()), "p");
    EXPECT_NE(browser->getLoginEntry("h"), nullptr);

    netFails(true);
    // A failing run drops the host's entry, so the next call without credentials has nothing to
    // fall back on.
    EXPECT_EQ(browser->getSharedDirectoryList("h", nullptr, "x", list), 63u);
    EXPECT_EQ(browser->getLoginEntry("h"), nullptr); // forgotten
    size_t runs = netRuns();
    EXPECT_EQ(browser->getSharedDirectoryList("h", nullptr, nullptr, list), 63u);
    // An unchanged count shows that the call was answered without starting "net".
    EXPECT_EQ(netRuns(), runs);

    // Given credentials that fail are not remembered.
    EXPECT_EQ(browser->getSharedDirectoryList("g", "u", "bad", list), 63u);
    EXPECT_EQ(browser->getLoginEntry("g"), nullptr);
}

TEST_F(SambaBrowsers, LoginEntryOfAHostStaysAndTheMapIsBounded) {
    browser->addLoginEntry("h", "first", "one");
    // A second login for a known host is ignored; changing it needs removeLoginEntry first.
    browser->addLoginEntry("h", "second", "two");
    ASSERT_NE(browser->getLoginEntry("h"), nullptr);
    EXPECT_EQ(browser->getLoginEntry("h")->user, "first");
    EXPECT_EQ(browser->getLoginEntry("h")->password, "one");
    // The measure is the length of host, user and password together: "h", "first" and "one" give
    // 9.
    EXPECT_EQ(browser->getLoginEntrysByteCount(), 1u + 5 + 3);

    // Entries go in while the measure is at most 255, so the last one may pass it.
    browser->addLoginEntry("big", std::string(120, 'u'), std::string(120, 'p')); // 9 + 243 = 252
    EXPECT_EQ(browser->getLoginEntrysByteCount(), 252u);
    browser->addLoginEntry("more", "uu", "pp"); // 252 <= 255: taken
    EXPECT_EQ(browser->getLoginEntrysByteCount(), 260u);
    browser->addLoginEntry("late", "u", "p"); // 260 > 255: not taken
    EXPECT_EQ(browser->getLoginEntry("late"), nullptr);

    // Listings still work with given credentials, they are just not remembered.
    netPrints("Disk music\n");
    List list;
    EXPECT_EQ(browser->getSharedDirectoryList("late", "u", "p", list), 1u);
    EXPECT_EQ(list, (List{"music"}));
    EXPECT_EQ(browser->getLoginEntry("late"), nullptr);

    browser->removeLoginEntry("big");
    browser->removeLoginEntry("absent");
    // Removing "big" gives back its 243, leaving 9 for "h" and 4 + 2 + 2 = 8 for "more". The
    // unknown host changes nothing.
    EXPECT_EQ(browser->getLoginEntrysByteCount(), 9u + 8);
    EXPECT_EQ(browser->getLoginEntry(nullptr), nullptr);
}

TEST(SambaParsers, SharedDirectoryNames) {
    struct Row {
        std::string line;
        List added;
    };
    // The word is matched with its case, and exactly one blank is skipped, so a second blank
    // belongs to the name. Only a "$" at the end hides a share, and a missing line end costs no
    // character.
    Row const rows[] = {
        {"Disk music\n", {"music"}},   {"Disk ADMIN$\n", {}},         {"IPC IPC$\n", {}},
        {"Disk  two\n", {" two"}},     {"Disk music", {"music"}},      {"Printer p\n", {}},
        {"Disk\n", {}},                {"disk lower\n", {}},           {"Disk a$b\n", {"a$b"}},
    };
    for (auto const& row : rows) {
        List list;
        SambaBrowser::MakeSharedDirectoryListFromSambaResult::addSharedDirectoryName(list, row.line, 0);
        EXPECT_EQ(list, row.added) << row.line;
    }
    // The status text is found anywhere in the line, not just at its start.
    EXPECT_TRUE(SambaBrowser::MakeSharedDirectoryListFromSambaResult::isLogonFailure("x NT_STATUS_LOGON_FAILURE\n"));
    EXPECT_FALSE(SambaBrowser::MakeSharedDirectoryListFromSambaResult::isLogonFailure("NT_STATUS_OK\n"));
}
