/*
 * Checks the packing of a network share's user, host and share name into one piece of path text,
 * and the way back. The text starts with a marker, and the character after it separates the parts,
 * so the writer has to find a capital letter that no part contains. Reading takes the separator
 * from the text itself and accepts other characters too. Most calls add to or keep what the output
 * string holds, which is why many cases start with a filled one.
 */
#include "contents/server/NetPath.h"

#include <gtest/gtest.h>

#include <string>

using ContSrv_tollan::Netpath;

// The double A is the empty password between two separators: user, password, host, share. Parsing
// gives it back as an empty string.
TEST(Netpath, GenerateFromTheWorkedExample) {
    std::string out;
    EXPECT_EQ(Netpath::generate("guest", "", "nas", "music", out), 0);
    EXPECT_EQ(out, "__smbAguestAAnasAmusic");
    std::string user, password, host, share;
    EXPECT_EQ(Netpath::parse(out.c_str(), user, password, host, share), 0);
    EXPECT_EQ(user, "guest");
    EXPECT_EQ(password, "");
    EXPECT_EQ(host, "nas");
    EXPECT_EQ(share, "music");
}

// "Alice" uses up A, so B separates; "ABC" uses up three letters, so D does.
TEST(Netpath, SeparatorIsTheFirstFreeCapital) {
    struct Case {
        char const* user;
        char const* host;
        char const* share;
        char const* expected;
    } const cases[] = {
        {"Alice", "nas", "music", "__smbBAliceBBnasBmusic"},
        {"guest", "ABC", "music", "__smbDguestDDABCDmusic"},
        {"abc", "nas", "zzz", "__smbAabcAAnasAzzz"}, // small letters never collide
    };
    for (auto const& c : cases) {
        std::string out;
        EXPECT_EQ(Netpath::generate(c.user, "", c.host, c.share, out), 0) << c.expected;
        EXPECT_EQ(out, c.expected);
    }
}

// The output starts with a folder and the generated text is appended to it.
TEST(Netpath, PasswordIsNeverWritten) {
    std::string out = "/s/contents/storage/";
    // The password would have taken the letter A; it plays no part.
    EXPECT_EQ(Netpath::generate("guest", "Asecret", "nas", "music", out), 0);
    EXPECT_EQ(out, "/s/contents/storage/__smbAguestAAnasAmusic");
    EXPECT_EQ(out.find("secret"), std::string::npos);
}

TEST(Netpath, GenerateRefusesWhenEveryCapitalIsTaken) {
    std::string out = "kept";
    // The three parts use up all 26 capitals, A to M, N to Y and Z, and the output stays as it
    // was. Below, the host ends at X and the share is a small y, which leaves Y free.
    EXPECT_EQ(Netpath::generate("ABCDEFGHIJKLM", "", "NOPQRSTUVWXY", "Z", out), -1);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(Netpath::generate("ABCDEFGHIJKLM", "", "NOPQRSTUVWX", "y", out), 0);
    EXPECT_EQ(out, "kept__smbYABCDEFGHIJKLMYYNOPQRSTUVWXYy");
}

// A slash in a part would add a folder level to the path, so such a part is refused and nothing is
// written.
TEST(Netpath, GenerateRefusesAPartThatLeavesTheFolder) {
    std::string out;
    EXPECT_EQ(Netpath::generate("guest", "", "nas", "../etc", out), -1);
    EXPECT_EQ(Netpath::generate("a/b", "", "nas", "music", out), -1);
    EXPECT_EQ(out, "");
}

// The marker counts anywhere in the text, even with nothing behind it; is_netpath does not tell
// whether parse will succeed.
TEST(Netpath, IsNetpath) {
    EXPECT_FALSE(Netpath::is_netpath(nullptr));
    EXPECT_FALSE(Netpath::is_netpath(""));
    EXPECT_FALSE(Netpath::is_netpath("__sm"));
    EXPECT_TRUE(Netpath::is_netpath("__smb"));
    EXPECT_TRUE(Netpath::is_netpath("/x/y__smbAqAAhAs"));
}

// Parts are filled from left to right, and each of the first three needs a closing separator. In
// "__smbAguestApw" the password has none, so only the user is set.
TEST(Netpath, ParseCases) {
    struct Case {
        char const* text;
        int result;
        char const* user;
        char const* password;
        char const* host;
        char const* share;
    } const cases[] = {
        {"/s/__smbAguestAAnasAmusic/sub", 0, "guest", "", "nas", "music/sub"},
        {"__smb#u#p#h#s#t", 0, "u", "p", "h", "s#t"}, // any separator; part 4 runs to the end
        {"__smbAguestAAnasAmusic", 0, "guest", "", "nas", "music"},
        {"__smb", -1, "", "", "", ""}, // the marker is the last thing
        {"__smbA", -1, "", "", "", ""},
        {"__smbAguestApw", -1, "guest", "", "", ""}, // parts found so far stay
        {"nothing", -1, "", "", "", ""},
        {"", -1, "", "", "", ""},
    };
    for (auto const& c : cases) {
        std::string user, password, host, share;
        EXPECT_EQ(Netpath::parse(c.text, user, password, host, share), c.result) << c.text;
        EXPECT_EQ(user, c.user) << c.text;
        EXPECT_EQ(password, c.password) << c.text;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(share, c.share) << c.text;
    }
    std::string a, b, c, d;
    EXPECT_EQ(Netpath::parse(nullptr, a, b, c, d), -1);
}

// A readable path is appended to the output, with host and share joined by an underscore and the
// user left out. Text without the marker, or with a broken one, replaces the output unchanged;
// null and empty text leave it alone.
TEST(Netpath, DisplayForm) {
    std::string out = "old";
    EXPECT_EQ(Netpath::to_dispstr("/s/contents/storage/__smbAguestAAnasAmusic", out), 0);
    EXPECT_EQ(out, "old/s/contents/storage/nas_music");

    out = "old";
    EXPECT_EQ(Netpath::to_dispstr("/s/plain", out), -1);
    EXPECT_EQ(out, "/s/plain");

    out = "old";
    EXPECT_EQ(Netpath::to_dispstr("/s/__smbAbroken", out), 0);
    EXPECT_EQ(out, "/s/__smbAbroken");

    out = "old";
    EXPECT_EQ(Netpath::to_dispstr(nullptr, out), -1);
    EXPECT_EQ(Netpath::to_dispstr("", out), -1);
    EXPECT_EQ(out, "old");
}
