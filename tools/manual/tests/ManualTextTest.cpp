// The chapters' texts as the maker reads them: the marks of the program's
// names print as their words, and a name the program does not have is found.
#include "tools/manual/ManualText.h"

#include <gtest/gtest.h>

namespace {

TEST(ManualText, MarksPrintAsTheirWordsAndAreCollectedWithTheirPlace) {
    ManualText read;
    QString error;
    // An assertion, not an expectation, because the checks below index into sections and names and
    // would run past empty lists after a failed read.
    ASSERT_TRUE(readManualText(QStringLiteral("Title\n\nClick {name:START} or press {key:Escape}.\n\n## Part\n\n"
                                              "- {menu:Edit > Store Voice...} says {says:Stored to}\n"),
                               QStringLiteral("x.txt"), read, error))
        << error.toStdString();
    EXPECT_EQ(read.title, QStringLiteral("Title"));
    EXPECT_EQ(read.introduction, QStringLiteral("<p>Click START or press Escape.</p>"));
    ASSERT_EQ(read.sections.size(), 1);
    // Printing escapes the > of the menu path and puts curly quotes round a says mark, while the
    // collected name further down keeps the plain text for the lookup.
    EXPECT_EQ(read.sections[0].second,
              QStringLiteral("<ul><li>Edit &gt; Store Voice... says \u201CStored to\u201D</li></ul>"));
    // Marks of the introduction and of the sections land in one list, in reading order.
    ASSERT_EQ(read.names.size(), 4);
    EXPECT_EQ(read.names[0].kind, ManualName::Kind::Name);
    EXPECT_EQ(read.names[0].where, QStringLiteral("x.txt:3"));
    EXPECT_EQ(read.names[1].kind, ManualName::Kind::Key);
    EXPECT_EQ(read.names[2].kind, ManualName::Kind::Menu);
    EXPECT_EQ(read.names[2].text, QStringLiteral("Edit > Store Voice..."));
    EXPECT_EQ(read.names[3].where, QStringLiteral("x.txt:7"));
}

// Each case pairs a text with a fragment of the message it must give. A mark opened inside another
// is reported as left open, and a mark holding just a space counts as empty.
TEST(ManualText, AMarkItCannotReadStopsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"T\n\nA {word:START} here.", "no mark of the kind \"word\""},
        {"T\n\nA {name:START here.", "left open"},
        {"T\n\nA {name:ST{name:A}RT} here.", "left open"},
        {"T\n\nA START} here.", "closes no mark"},
        {"T\n\nA {START} here.", "without its kind"},
        {"T\n\nA {name: } here.", "empty mark"},
        {"T\n\n## A {name:START}\n", "heading names nothing"},
        {"\nText", "no title"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        ManualText read;
        QString error;
        EXPECT_FALSE(readManualText(QString::fromUtf8(text), QStringLiteral("x.txt"), read, error));
        // Just the fragment is compared, so the wording round it may change, but the message has
        // to begin with the file's name.
        EXPECT_TRUE(error.contains(QString::fromUtf8(reason))) << error.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("x.txt"))) << error.toStdString();
    }
}

// One word list is filled through each kind of entry, then asked about names that should and
// should not be found.
TEST(ManualText, NamesAreHeldAgainstWhatTheProgramHas) {
    ManualWords words;
    // The & before an access key is no part of the name: "I&nitialize" has to be found as
    // "Initialize".
    words.addMenuCommand({QStringLiteral("&Edit"), QStringLiteral("I&nitialize Current Voice...")});
    words.addMenuEntry(QStringLiteral("All &Open"));
    // Added in its short form, yet the manual may write Escape.
    words.addKey(QStringLiteral("Esc"));
    words.addKey(QStringLiteral("Ctrl+M"));
    words.addName(QStringLiteral("START"));
    // A cell offers its parts as names as well: "NIMBRA Hall" between commas is found, but the
    // single word "Hall" is not.
    words.addCell(QStringLiteral("No Effect, NIMBRA Hall, T9 Hall"));
    words.addCell(QStringLiteral("A / B / Thru (1-8)"));
    words.addCell(QStringLiteral("Chorus: Type"));
    // The slash splits this into two halves, and the part after a colon counts too. A piece
    // running from inside one half into the other, "PC > instrument / Receive", must stay unknown.
    words.addCell(QStringLiteral("Send: PC > instrument / Receive: instrument > PC"));
    words.addSays(QStringLiteral("Going online was chosen"));
    using K = ManualName::Kind;
    // Menu paths match whole or by a single step, names match by case, and a says text may be cut
    // short at its end but not at its start.
    const std::pair<ManualName, bool> cases[] = {
        {{K::Menu, QStringLiteral("Edit > Initialize Current Voice..."), {}}, true},
        {{K::Menu, QStringLiteral("Initialize Current Voice..."), {}}, true},
        {{K::Menu, QStringLiteral("Edit"), {}}, true},
        {{K::Menu, QStringLiteral("All Open"), {}}, true},
        {{K::Menu, QStringLiteral("Edit > Initialize Current Part Voice..."), {}}, false},
        {{K::Menu, QStringLiteral("Bulk > Initialize Current Voice..."), {}}, false},
        {{K::Key, QStringLiteral("Escape"), {}}, true},
        {{K::Key, QStringLiteral("Ctrl+M"), {}}, true},
        {{K::Key, QStringLiteral("Ctrl+P"), {}}, false},
        {{K::Name, QStringLiteral("START"), {}}, true},
        {{K::Name, QStringLiteral("Start"), {}}, false},
        {{K::Name, QStringLiteral("NIMBRA Hall"), {}}, true},
        {{K::Name, QStringLiteral("Hall"), {}}, false},
        {{K::Name, QStringLiteral("Thru"), {}}, true},
        {{K::Name, QStringLiteral("Chorus"), {}}, true},
        {{K::Name, QStringLiteral("Send: PC > instrument"), {}}, true},
        {{K::Name, QStringLiteral("instrument > PC"), {}}, true},
        {{K::Name, QStringLiteral("PC > instrument / Receive"), {}}, false},
        {{K::Name, QStringLiteral("XA control"), {}}, false},
        {{K::Says, QStringLiteral("Going online was chosen"), {}}, true},
        {{K::Says, QStringLiteral("Going online"), {}}, true},
        {{K::Says, QStringLiteral("online was chosen"), {}}, false},
    };
    for (const auto& [name, known] : cases) {
        SCOPED_TRACE(name.text.toStdString());
        EXPECT_EQ(words.knows(name), known);
    }
}

// START is known and left out; the other two are listed in reading order, each with file, line and
// the mark as written.
TEST(ManualText, TheUnknownNamesSayWhereEachIsMarked) {
    ManualWords words;
    words.addName(QStringLiteral("START"));
    ManualText read;
    QString error;
    ASSERT_TRUE(readManualText(QStringLiteral("T\n\n{name:START} and {name:STOP}.\n\n{menu:Edit}\n"), QStringLiteral("d.txt"),
                               read, error));
    EXPECT_EQ(words.unknown(read.names),
              QStringList({QStringLiteral("d.txt:3: {name:STOP}"), QStringLiteral("d.txt:5: {menu:Edit}")}));
    // The same collected names are asked about again, so words added later must count without
    // reading the text anew.
    words.addName(QStringLiteral("STOP"));
    words.addMenuEntry(QStringLiteral("Edit"));
    EXPECT_TRUE(words.unknown(read.names).isEmpty());
}

} // namespace
