// The caption tables' reader: what it refuses (with the file and the key), how
// states, switches, frames over the page, strips and patterns decide which
// captions each state shows, and in which picture.
#include "tools/captions/CaptionTable.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives each test an empty folder of its own, so a test writes the layouts and tables it needs
// with write(), has them resolved with read() or captionReadTable(), and then asks the resulting
// CaptionPage what its states show. Files must be written before the read that uses them.
// textsIn() and stateNamed() turn the results into short values to compare.
class CaptionTable : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test's body from running, so a folder that could not be
    // made is reported once here, not as a string of unreadable tables.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Returns the file's full path, which the refusal tests compare with the start of the error.
    // The checks inside are EXPECT, as GoogleTest's ASSERT macros return without a value and so do
    // not compile in a function that returns one.
    QString write(const QString& name, const QByteArray& bytes)
    {
        // WriteOnly truncates an existing file, so a loop can write one name again and again and
        // nothing of the case before is left over. The file is closed, and so flushed, when it
        // goes out of scope, before a caller can pass it to the reader.
        QFile file(m_dir.filePath(name));
        // The && keeps write() from running on a file that did not open, and comparing the count
        // with the size also catches a write cut short.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    }

    // Takes bare file names and resolves them in the test's folder. A strip's layout is looked up
    // beside the page's, so a test with strips has to write that layout here too, as
    // "<Form>.layout.json", though it is not passed to this call.
    bool read(const QString& layout, const QString& table, CaptionPage& page, QString& error,
              const QSet<QString>* manifest = nullptr)
    {
        return captionRead(m_dir.filePath(layout), m_dir.filePath(table), page, error, manifest);
    }

    // The texts a picture carries, in the table's order.
    static QString textsIn(const QList<CaptionPlaced>& placed, const char* picture)
    {
        // An empty result means that no caption goes into the picture, which is also what a
        // misspelt picture name gives. A caption placed twice in one picture appears twice in the
        // joined text, so comparing the whole string also proves that it is drawn once.
        QStringList texts;
        for (const CaptionPlaced& caption : placed)
            if (caption.picture == QLatin1String(picture))
                texts << caption.text;
        return texts.join(QLatin1Char(' '));
    }

    // Gives the index that captionSeen(), captionControls() and captionRowShown() take for a
    // state. -1 stands for a name the page lacks and is no valid index for page.states.at().
    static int stateNamed(const CaptionPage& page, const char* name)
    {
        for (int state = 0; state < page.states.size(); ++state)
            if (page.states.at(state).name == QLatin1String(name))
                return state;
        return -1;
    }

    // Made anew with each test's fixture object and removed from the disk when that object is
    // destroyed, so files of the same name in different tests do not meet.
    QTemporaryDir m_dir;
};

// Four controls directly on the page with no frame row among them, so their captions go into the
// page's background, s.png. coarse ends at y 32 and delay, in the same column, starts at y 50,
// which leaves 17 pixels between them for a caption above delay.
constexpr char kSwitchLayout[] = R"({"form": "S", "size": [200, 100], "background": ":/img/s.png", "rows": [
    {"name": "delay", "class": "CPopupDial_tollan", "parent": "page", "geometry": [20, 50, 23, 23], "namedAddress": "B/kDelay"},
    {"name": "tempo", "class": "CVPopup_tollan", "parent": "page", "geometry": [80, 50, 60, 17]},
    {"name": "send", "class": "CPopupDial_tollan", "parent": "page", "geometry": [160, 50, 23, 23]},
    {"name": "coarse", "class": "CPopupDial_tollan", "parent": "page", "geometry": [20, 10, 23, 23]}]})";

// A table that names what does not exist, or spells a key wrong, is refused
// with its file and the key, so that a typing error cannot lose a caption.
TEST_F(CaptionTable, RefusesUnknownKeysRowsAndPictures)
{
    // Written once before the loop: the layout is the same for each case, so a refusal comes from
    // the table alone.
    write(QStringLiteral("S.layout.json"), kSwitchLayout);
    // Spelled as the manifest has it, without the ":/img/" of the tables. Both the form's
    // background and t.png are listed, so a case that uses them is refused for its own mistake and
    // not for an unknown picture.
    const QSet<QString> manifest = {QStringLiteral("s.png"), QStringLiteral("t.png")};
    // Each table holds one mistake. Keys are matched by case, so "onpage" is refused although
    // "onPage" is a key. In "two states, one picture" neither state gives a picture, so both fall
    // back to the layout's s.png, and two states could not be told apart by what they show.
    const struct {
        const char* name;
        const char* table;
        const char* said; // in the error, besides the file
    } cases[] = {
        {"table key", R"({"form": "S", "title": "T", "hiddenInn": {}, "captions": []})", "hiddenInn"},
        {"caption key", R"({"form": "S", "title": "T", "captions": [{"controls": ["delay"], "text": "D", "place": "above", "onpage": true}]})", "onpage"},
        {"caption key case", R"({"form": "S", "title": "T", "captions": [{"controls": ["delay"], "text": "D", "place": "above", "Only": []}]})", "Only"},
        {"size spelled", R"({"form": "S", "title": "T", "captions": [{"controls": ["delay"], "text": "D", "place": "above", "sise": 8}]})", "sise"},
        {"old comment", R"({"form": "S", "title": "T", "comment": "x", "captions": []})", "comment"},
        {"state key", R"({"form": "S", "title": "T", "states": [{"name": "a", "hidden": ["delay"]}], "captions": []})", "hidden"},
        {"unknown row", R"({"form": "S", "title": "T", "captions": [{"controls": ["gone"], "text": "G", "place": "above"}]})", "gone"},
        {"unknown hidden row", R"({"form": "S", "title": "T", "states": [{"name": "a", "hides": ["gone"]}], "captions": []})", "gone"},
        {"switch over no row", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": "x", "shows": ["gone"]}]}], "captions": []})", "gone"},
        {"when of no row", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": "x", "shows": ["tempo"], "when": {"control": "gone", "values": [1]}}]}], "captions": []})", "gone"},
        {"when key", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": "x", "shows": ["tempo"], "when": {"control": "delay", "value": 1}}]}], "captions": []})", "value"},
        {"pattern over no row", R"({"form": "S", "title": "T", "states": [{"name": "a", "hides": ["part*.pan"]}], "captions": []})", "part*.pan"},
        {"picture not in the manifest", R"({"form": "S", "title": "T", "states": [{"name": "a"}, {"name": "b", "picture": ":/img/gone.png"}], "captions": []})", "gone.png"},
        {"two states, one picture", R"({"form": "S", "title": "T", "states": [{"name": "a"}, {"name": "b"}], "captions": []})", "s.png"},
        {"over no state", R"({"form": "S", "title": "T", "states": [{"name": "a", "over": "b", "frame": "send", "picture": ":/img/t.png"}], "captions": []})", "over"},
        {"another form's table", R"({"form": "Other", "title": "T", "captions": []})", "Other"},
        {"no title", R"({"form": "S", "captions": []})", "title"},
        {"no place", R"({"form": "S", "title": "T", "captions": [{"controls": ["delay"], "text": "D"}]})", "captions[0]"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure's message; without it the line number would be the
        // same for each table in the list.
        SCOPED_TRACE(c.name);
        const QString table = write(QStringLiteral("S.captions.json"), c.table);
        // A new page and error for each case, so a message left by the case before cannot satisfy
        // the checks below.
        CaptionPage page;
        QString error;
        EXPECT_FALSE(read(QStringLiteral("S.layout.json"), QStringLiteral("S.captions.json"), page, error, &manifest));
        // The message has to open with the table's path, not the layout's: whoever reads it must
        // be led to the file that needs editing.
        EXPECT_TRUE(error.startsWith(table)) << qPrintable(error);
        EXPECT_TRUE(error.contains(QLatin1String(c.said))) << qPrintable(error);
    }
}

// A value of another kind than its key takes is refused with the file and the
// key, rather than read as empty: a table whose strips, rows or switches
// silently vanished would pass every other check.
TEST_F(CaptionTable, RefusesWronglyTypedValues)
{
    // The layout itself is valid and names delay, tempo, send and coarse, so the tables below can
    // refer to real rows and fail on the kind of a value instead.
    write(QStringLiteral("S.layout.json"), kSwitchLayout);
    // Longer texts such as "strips[0]: count" or "(D): dx" require the error to say which entry is
    // meant, by its index or by the caption's text, and not just the key. Numbers are held to
    // whole ones: a size of 8.5 is refused, not cut to 8, and a count of "2" is not converted from
    // text.
    const struct {
        const char* name;
        const char* table;
        const char* said; // in the error, after the file
    } cases[] = {
        {"form a number", R"({"form": 1, "title": "T", "captions": []})", "form"},
        {"title a number", R"({"form": "S", "title": 1, "captions": []})", "title"},
        {"note a list", R"({"form": "S", "title": "T", "note": ["x"], "captions": []})", "note"},
        {"strips an object", R"({"form": "S", "title": "T", "strips": {"name": "part"}, "captions": []})", "strips"},
        {"a strip a text", R"({"form": "S", "title": "T", "strips": ["part"], "captions": []})", "strips"},
        {"strip name a number", R"({"form": "S", "title": "T", "strips": [{"name": 1, "form": "S", "at": [0, 0], "step": [1, 0], "count": 2}], "captions": []})", "strips[0]: name"},
        {"strip count a text", R"({"form": "S", "title": "T", "strips": [{"name": "part", "form": "S", "at": [0, 0], "step": [1, 0], "count": "2"}], "captions": []})", "strips[0]: count"},
        {"placed an object", R"({"form": "S", "title": "T", "placed": {"name": "x"}, "captions": []})", "placed"},
        {"a placed row a list", R"({"form": "S", "title": "T", "placed": [["x"]], "captions": []})", "placed"},
        {"placed class a number", R"({"form": "S", "title": "T", "placed": [{"name": "x", "class": 1, "geometry": [0, 0, 1, 1]}], "captions": []})", "placed[0] (x): class"},
        {"placed address a list", R"({"form": "S", "title": "T", "placed": [{"name": "x", "namedAddress": [], "geometry": [0, 0, 1, 1]}], "captions": []})", "namedAddress"},
        {"captions an object", R"({"form": "S", "title": "T", "captions": {}})", "captions"},
        {"a caption a text", R"({"form": "S", "title": "T", "captions": ["D"]})", "captions"},
        {"controls a text", R"({"form": "S", "title": "T", "captions": [{"controls": "delay", "text": "D", "place": "above"}]})", "controls"},
        {"text a number", R"({"form": "S", "title": "T", "captions": [{"controls": ["delay"], "text": 5, "place": "above"}]})", "text"},
        {"place a list", R"({"form": "S", "title": "T", "captions": [{"controls": ["delay"], "text": "D", "place": ["above"]}]})", "place"},
        {"unit a number", R"({"form": "S", "title": "T", "captions": [{"controls": ["delay"], "text": "D", "place": "above", "unit": 5}]})", "(D): unit"},
        {"shownWith a list", R"({"form": "S", "title": "T", "captions": [{"controls": ["delay"], "text": "D", "place": "above", "shownWith": ["tempo"]}]})", "(D): shownWith"},
        {"dx a text", R"({"form": "S", "title": "T", "captions": [{"controls": ["delay"], "text": "D", "place": "above", "dx": "2"}]})", "(D): dx"},
        {"size a fraction", R"({"form": "S", "title": "T", "captions": [{"controls": ["delay"], "text": "D", "place": "above", "size": 8.5}]})", "(D): size"},
        {"onPage a text", R"({"form": "S", "title": "T", "captions": [{"controls": ["delay"], "text": "D", "place": "above", "onPage": "yes"}]})", "(D): onPage"},
        {"states an object", R"({"form": "S", "title": "T", "states": {"name": "a"}, "captions": []})", "states"},
        {"a state a text", R"({"form": "S", "title": "T", "states": ["a"], "captions": []})", "states"},
        {"state name a number", R"({"form": "S", "title": "T", "states": [{"name": 1}], "captions": []})", "name"},
        {"over and frame numbers", R"({"form": "S", "title": "T", "states": [{"name": "a"}, {"name": "b", "over": 1, "frame": 2, "picture": ":/img/t.png"}], "captions": []})", "over"},
        {"hides a text", R"({"form": "S", "title": "T", "states": [{"name": "a", "hides": "delay"}], "captions": []})", "hides"},
        {"frames a list", R"({"form": "S", "title": "T", "states": [{"name": "a", "frames": [":/img/t.png"]}], "captions": []})", "frames"},
        {"switches an object", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": {"name": "x", "shows": ["delay"]}}], "captions": []})", "switches"},
        {"a switch a text", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": ["x"]}], "captions": []})", "switches"},
        {"oneOf an object", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"oneOf": {"name": "x"}}]}], "captions": []})", "oneOf"},
        {"switch name a number", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": 1, "shows": ["delay"]}]}], "captions": []})", "switches[0]: name"},
        {"when a text", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": "x", "shows": ["tempo"], "when": "on"}]}], "captions": []})", "when"},
        {"when values a number", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": "x", "shows": ["tempo"], "when": {"control": "delay", "values": 1}}]}], "captions": []})", "when"},
        {"when value a fraction", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": "x", "shows": ["tempo"], "when": {"control": "delay", "values": [1.5]}}]}], "captions": []})", "when"},
        {"when a control without values", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": "x", "shows": ["tempo"], "when": {"control": "delay"}}]}], "captions": []})", "when"},
        {"when both a control and a text", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": "x", "shows": ["tempo"], "when": {"control": "delay", "values": [1], "text": "on"}}]}], "captions": []})", "when"},
        {"when values and from", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": "x", "shows": ["tempo"], "when": {"control": "delay", "values": [1], "from": 3}}]}], "captions": []})", "when"},
        {"when from below 0", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": "x", "shows": ["tempo"], "when": {"control": "delay", "from": -1}}]}], "captions": []})", "from"},
        {"switch title a number", R"({"form": "S", "title": "T", "states": [{"name": "a", "switches": [{"name": "x", "shows": ["tempo"], "title": 1}]}], "captions": []})", "title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = write(QStringLiteral("S.captions.json"), c.table);
        CaptionPage page;
        QString error;
        // Read without a manifest, so picture paths are not looked up and an unknown picture
        // cannot be the reason for a refusal here.
        EXPECT_FALSE(read(QStringLiteral("S.layout.json"), QStringLiteral("S.captions.json"), page, error));
        // The colon and space are part of the check, so the reason follows the path directly.
        EXPECT_TRUE(error.startsWith(table + QStringLiteral(": "))) << qPrintable(error);
        // The path is cut off before the search, because the file is itself called
        // S.captions.json: a search for "captions" in the whole message would succeed on the
        // file's name even if the key were not mentioned.
        EXPECT_TRUE(error.mid(table.size()).contains(QLatin1String(c.said))) << qPrintable(error);
    }
}

// A switch a page turns without a picture of its own: a state and a picture
// for each combination, named by the switches that are on, each with the
// captions of the controls it shows and none over a control it hides.
TEST_F(CaptionTable, SwitchesMakeAStateOfEachCombination)
{
    write(QStringLiteral("S.layout.json"), kSwitchLayout);
    // tempo is in the "shows" of both switches, so it is hidden while neither is on. delay depends
    // on the first switch alone, which hides it. With just sends on, delay stays and tempo and
    // send appear; with both on, delay goes and the other two stay. coarse is in no switch and
    // shows throughout.
    write(QStringLiteral("S.captions.json"),
          R"({"form": "S", "title": "T", "states": [{"name": "page", "switches": [
                {"name": "tempo", "shows": ["tempo"], "hides": ["delay"]}, {"name": "sends", "shows": ["send", "tempo"]}]}],
              "captions": [{"controls": ["delay"], "text": "Delay", "place": "above"},
                           {"controls": ["tempo"], "text": "Tempo", "place": "above"},
                           {"controls": ["send"], "text": "Send", "place": "above"},
                           {"controls": ["coarse"], "text": "Coarse", "place": "right"}]})");
    CaptionPage page;
    QString error;
    ASSERT_TRUE(read(QStringLiteral("S.layout.json"), QStringLiteral("S.captions.json"), page, error)) << qPrintable(error);
    // Covers the whole page at once, so one result serves the four cases; textsIn() picks out a
    // picture's share.
    const QList<CaptionPlaced> placed = captionPlace(page);
    const struct {
        const char* state;
        const char* picture;
        const char* captions;
    } cases[] = {{"page", "s.png", "Delay Coarse"},
                 {"page_tempo", "s_tempo.png", "Tempo Coarse"},
                 // A row two switches show shows while either is on.
                 {"page_sends", "s_sends.png", "Delay Tempo Send Coarse"},
                 {"page_tempo_sends", "s_tempo_sends.png", "Tempo Send Coarse"}};
    // Two independent switches, each on or off, make 2 x 2 = 4 states, the plain "page" with both
    // off among them.
    ASSERT_EQ(page.states.size(), 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const int state = stateNamed(page, c.state);
        ASSERT_GE(state, 0);
        EXPECT_EQ(page.states.at(state).picture, QLatin1String(c.picture));
        EXPECT_EQ(textsIn(placed, c.picture), QLatin1String(c.captions));
        // The same captions are asked for in two ways: captionPlace() by picture, as the image
        // generator needs them, and captionSeen() by state, as a user sees them. Both have to
        // agree, or the manual would describe a caption that the picture lacks.
        QStringList seen;
        for (const CaptionSeen& caption : captionSeen(page, state)) {
            seen << caption.text;
            EXPECT_EQ(caption.picture, QLatin1String(c.picture)) << qPrintable(caption.text);
        }
        EXPECT_EQ(seen.join(QLatin1Char(' ')), QLatin1String(c.captions));
    }
    // Three of the four pictures are derived; s.png, with both switches off, is the table's own
    // and so is not in the hash.
    const QHash<QString, QString> derived = captionDerivedPictures(page);
    EXPECT_EQ(derived.size(), 3);
    // A combination is drawn from the state's own picture and not from that of a smaller
    // combination. Starting from s_tempo.png would keep captions already drawn there that the
    // combination may hide.
    EXPECT_EQ(derived.value(QStringLiteral("s_tempo_sends.png")), QStringLiteral("s.png"));
    EXPECT_EQ(page.switches, (QStringList{QStringLiteral("tempo"), QStringLiteral("sends")}));
    // The names of the switches go between the base name and the extension, and the folder stays
    // as it is.
    EXPECT_EQ(captionSwitchedPicture(QStringLiteral("editor/a.png"), {QStringLiteral("x"), QStringLiteral("y")}),
              QStringLiteral("editor/a_x_y.png"));
}

// What a user does for a switch to be on, for whoever lists the controls it
// shows (the manual): by the table state and switch, as the table writes it;
// and the heading a switch gives the form's controls while it is on.
TEST_F(CaptionTable, SwitchesSayWhenTheyAreOnAndTheirTitle)
{
    write(QStringLiteral("S.layout.json"), kSwitchLayout);
    // Covers the forms a "when" can take: a list of values, a lower bound and free text, plus a
    // switch without one. Four independent switches make sixteen states, of which three are looked
    // up below.
    write(QStringLiteral("S.captions.json"),
          R"({"form": "S", "title": "Page", "states": [{"name": "page", "switches": [
                {"name": "tempo", "shows": ["tempo"], "when": {"control": "delay", "values": [1, 3]}},
                {"name": "sends", "shows": ["send"], "when": {"control": "coarse", "from": 20}},
                {"name": "drum", "hides": ["coarse"], "title": "Drum page"},
                {"name": "online", "shows": ["coarse"], "when": {"text": "the editor is on line"}}]}],
              "captions": [{"controls": ["delay"], "text": "Delay", "place": "above"}]})");
    CaptionPage page;
    QString error;
    ASSERT_TRUE(read(QStringLiteral("S.layout.json"), QStringLiteral("S.captions.json"), page, error)) << qPrintable(error);
    // Three entries for four switches, as drum gives no "when".
    ASSERT_EQ(page.when.size(), 3);
    // The key holds the table state as well as the switch, because switches of the same name may
    // stand in several states, each with a condition of its own.
    const CaptionWhen tempo = page.when.value(QStringLiteral("page/tempo"));
    EXPECT_EQ(tempo.control, QStringLiteral("delay"));
    EXPECT_EQ(tempo.values, (QList<int>{1, 3}));
    // -1 means that no lower bound was given. This works as a mark because the reader refuses a
    // "from" below 0 in a table.
    EXPECT_EQ(tempo.from, -1);
    EXPECT_EQ(page.when.value(QStringLiteral("page/sends")).from, 20);
    EXPECT_EQ(page.when.value(QStringLiteral("page/online")).text, QStringLiteral("the editor is on line"));
    // A switch without a condition has no entry at all, so a reader of the hash must ask
    // contains(): value() would return an empty CaptionWhen that looks like a real one.
    EXPECT_FALSE(page.when.contains(QStringLiteral("page/drum")));
    // The title while a switch that gives one is on, the table's otherwise.
    EXPECT_EQ(page.states.at(stateNamed(page, "page")).title, QStringLiteral("Page"));
    EXPECT_EQ(page.states.at(stateNamed(page, "page_tempo")).title, QStringLiteral("Page"));
    // The name skips sends, which is off, and puts tempo before drum because the table does. tempo
    // has no title, so drum's is the one that replaces the table's "Page".
    EXPECT_EQ(page.states.at(stateNamed(page, "page_tempo_drum")).title, QStringLiteral("Drum page"));
    // The form generator reads the table alone, the new keys with it.
    CaptionPage alone;
    // No layout is passed here, so the caller supplies the form's background, which captionRead()
    // takes from the layout. The state gives no picture of its own and needs it.
    ASSERT_TRUE(captionReadTable(m_dir.filePath(QStringLiteral("S.captions.json")), QStringLiteral(":/img/s.png"), alone, error))
        << qPrintable(error);
    EXPECT_EQ(alone.switches.size(), 4);
}

// A switch of several options, at most one on: a state for none and one for each.
TEST_F(CaptionTable, OneOfMakesAStateOfEachOption)
{
    write(QStringLiteral("S.layout.json"), kSwitchLayout);
    // Option a shows a row that the state itself hides, which checks that a switch can bring back
    // a row listed in the state's "hides". Option b just hides one.
    write(QStringLiteral("S.captions.json"),
          R"({"form": "S", "title": "T", "states": [{"name": "page", "hides": ["tempo"],
                "switches": [{"oneOf": [{"name": "a", "shows": ["tempo"]}, {"name": "b", "hides": ["coarse"]}]}]}],
              "captions": [{"controls": ["tempo"], "text": "Tempo", "place": "above"},
                           {"controls": ["coarse"], "text": "Coarse", "place": "right"}]})");
    CaptionPage page;
    QString error;
    ASSERT_TRUE(read(QStringLiteral("S.layout.json"), QStringLiteral("S.captions.json"), page, error)) << qPrintable(error);
    const QList<CaptionPlaced> placed = captionPlace(page);
    // None, a or b: three states. The same two as independent switches would make four, with an
    // "a_b" that the page cannot show.
    ASSERT_EQ(page.states.size(), 3);
    EXPECT_EQ(textsIn(placed, "s.png"), QStringLiteral("Coarse"));
    EXPECT_EQ(textsIn(placed, "s_a.png"), QStringLiteral("Tempo Coarse"));
    // Option b hides coarse, and tempo stays hidden because a is off, so the picture carries no
    // text. An empty list joins to an empty string, which compares equal to a null QString.
    EXPECT_EQ(textsIn(placed, "s_b.png"), QString());
}

// Several states, each its own picture: a caption goes into every state that
// shows one of its controls; the manual's rows pair each shown control with
// the caption naming it, a group's title marked.
TEST_F(CaptionTable, EachStateShowsTheCaptionsOfItsControls)
{
    // level and textLevel show the same address, a dial and its number, and share one caption in
    // the table below. Both rows must still come out named, so the pairing goes by row and not by
    // address.
    write(QStringLiteral("P.layout.json"), R"({"form": "P", "size": [300, 100], "background": ":/img/multi.png", "rows": [
        {"name": "level", "class": "CPopupDial_tollan", "parent": "page", "geometry": [20, 50, 23, 23], "namedAddress": "B/kLevel"},
        {"name": "textLevel", "class": "CTextSlider_tollan", "parent": "page", "geometry": [45, 55, 30, 10], "namedAddress": "B/kLevel"},
        {"name": "channel", "class": "CVPopup_tollan", "parent": "page", "geometry": [120, 50, 60, 17], "namedAddress": "B/kChannel"}]})");
    // multi gives no picture and so takes the layout's background, while voice brings its own. The
    // title covers one control that voice keeps and one that it hides.
    write(QStringLiteral("P.captions.json"), R"({"form": "P", "title": "T", "states": [
            {"name": "multi"}, {"name": "voice", "picture": ":/img/voice.png", "hides": ["channel"]}],
          "captions": [{"controls": ["level", "textLevel"], "text": "Level", "place": "above"},
                       {"controls": ["channel"], "text": "Channel", "place": "above"},
                       {"controls": ["level", "channel"], "text": "PART", "place": "title", "dy": -12}]})");
    CaptionPage page;
    QString error;
    ASSERT_TRUE(read(QStringLiteral("P.layout.json"), QStringLiteral("P.captions.json"), page, error)) << qPrintable(error);
    const QList<CaptionPlaced> placed = captionPlace(page);
    EXPECT_EQ(textsIn(placed, "multi.png"), QStringLiteral("Level Channel PART"));
    // PART is still drawn although channel is hidden, because one shown control is enough to keep
    // a caption. Channel has no other control and drops out.
    EXPECT_EQ(textsIn(placed, "voice.png"), QStringLiteral("Level PART"));
    const int voice = stateNamed(page, "voice");
    QStringList rows;
    // The rows come in the order of the captions and, within a caption, of its controls. level
    // therefore appears twice: first with its own caption, then with the group's title, which is
    // marked so that it is not taken for the control's name.
    for (const CaptionOfControl& row : captionControls(page, voice))
        rows << row.control + QLatin1Char('=') + row.text + (row.title ? QStringLiteral("(title)") : QString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("level=Level"), QStringLiteral("textLevel=Level"),
                                 QStringLiteral("level=PART(title)")}));
    // A title seen in a state names only the controls the state shows.
    const QList<CaptionSeen> seen = captionSeen(page, voice);
    // Fatal, because the lines below index the second entry.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen.at(1).title);
    // The list is filtered by state: the table gives the title level and channel, and voice hides
    // channel.
    EXPECT_EQ(seen.at(1).controls, QStringList{QStringLiteral("level")});
}

// A frame the page shows over part of its background in a state of its own (a
// drum voice's panel): a caption of the page's picture under it is seen and
// drawn in the frame's picture in that state; one beside it stays on the page's.
TEST_F(CaptionTable, FramesOverThePageCarryTheCaptionsUnderThem)
{
    // The panel covers x 100 to 199 and y 20 to 99. send and depth lie on it and pan, at x 20,
    // lies beside it, although the three dials have the page as their parent: what counts is where
    // the caption's box lies, not which row contains the control.
    write(QStringLiteral("O.layout.json"), R"({"form": "O", "size": [200, 100], "background": ":/img/o.png", "rows": [
        {"name": "panel", "class": "CExpress", "parent": "page", "geometry": [100, 20, 100, 80], "picture": ":/img/panel.png"},
        {"name": "send", "class": "CPopupDial_tollan", "parent": "page", "geometry": [120, 50, 23, 23]},
        {"name": "pan", "class": "CPopupDial_tollan", "parent": "page", "geometry": [20, 50, 23, 23]},
        {"name": "depth", "class": "CPopupDial_tollan", "parent": "page", "geometry": [160, 50, 23, 23]}]})");
    // The page's state hides the panel itself, as a page without a voice does not show it. A state
    // over the page has to take that row out of the hidden ones again, or the frame it is about
    // would be missing.
    write(QStringLiteral("O.captions.json"), R"({"form": "O", "title": "T", "states": [
            {"name": "page", "hides": ["panel", "depth"]},
            {"name": "drum", "over": "page", "frame": "panel", "picture": ":/img/panel.png", "hides": ["pan"],
             "switches": [{"name": "deep", "shows": ["depth"]}]}],
          "captions": [{"controls": ["send"], "text": "Send", "place": "above"},
                       {"controls": ["pan"], "text": "Pan", "place": "above"},
                       {"controls": ["depth"], "text": "Depth", "place": "above"}]})");
    CaptionPage page;
    QString error;
    ASSERT_TRUE(read(QStringLiteral("O.layout.json"), QStringLiteral("O.captions.json"), page, error)) << qPrintable(error);
    const QList<CaptionPlaced> placed = captionPlace(page);
    EXPECT_EQ(textsIn(placed, "o.png"), QStringLiteral("Send Pan"));
    // The panel's picture needs the caption of its own, since the panel lies over the part of
    // o.png where Send is drawn. Pan is hidden in drum, and depth waits for its switch.
    EXPECT_EQ(textsIn(placed, "panel.png"), QStringLiteral("Send"));
    EXPECT_EQ(textsIn(placed, "panel_deep.png"), QStringLiteral("Send Depth"));
    // The frame's state hides what the page's state hides, less the frame, and what it hides itself.
    const int drum = stateNamed(page, "drum");
    ASSERT_GE(drum, 0);
    // The page's {panel, depth} less the frame gives {depth}, and the state's own "hides" adds
    // pan.
    EXPECT_EQ(page.states.at(drum).hidden, (QSet<QString>{QStringLiteral("depth"), QStringLiteral("pan")}));
    // The background is still the page's, because the panel covers only a part of it. The panel's
    // picture is what captionStatePicture() returns, and by it drum is told from the page's own
    // state.
    EXPECT_EQ(page.states.at(drum).picture, QStringLiteral("o.png"));
    EXPECT_EQ(captionStatePicture(page.states.at(drum)), QStringLiteral("panel.png"));
    // The switch's name is added to the panel's picture, not to o.png: the frame is what changes
    // when deep is turned on.
    EXPECT_EQ(captionStatePicture(page.states.at(stateNamed(page, "drum_deep"))), QStringLiteral("panel_deep.png"));
    // Drawn in the panel's coordinates, where the page's picture has it.
    for (const CaptionSeen& seen : captionSeen(page, drum)) {
        if (seen.text == QLatin1String("Send")) {
            EXPECT_EQ(seen.picture, QStringLiteral("panel.png"));
            // The area is in page coordinates and gives the offset for drawing: a point at page
            // (120, 50) lands at (20, 30) in the panel's picture.
            EXPECT_EQ(seen.pictureArea, QRect(100, 20, 100, 80));
        }
    }
    // The frame is what captions are drawn on, no control to keep clear of.
    EXPECT_FALSE(captionObstacles(page).contains(page.rowByName.value(QStringLiteral("panel"))));
}

// A page whose background is a frame's picture, with a switch that hides a
// control, and a panel's state over it turning the same switch: in that
// combination the frame shows the switched picture, which lacks the hidden
// control's caption.
TEST_F(CaptionTable, AStateOverASwitchedPageShowsItsSwitchedBackground)
{
    // The layout gives no background. A frame row as large as the page carries the picture
    // instead, so a control's caption goes into that frame's picture, and the frame and the state
    // have to name the same one.
    write(QStringLiteral("U.layout.json"), R"({"form": "U", "size": [200, 100], "rows": [
        {"name": "ground", "class": "CExpress", "parent": "page", "geometry": [0, 0, 200, 100], "picture": ":/img/ground.png"},
        {"name": "panel", "class": "CExpress", "parent": "ground", "geometry": [100, 40, 100, 60], "picture": ":/img/net.png"},
        {"name": "detail", "class": "COnOffButton_tollan", "parent": "ground", "geometry": [20, 10, 28, 11]}]})");
    // Both states have a switch called nodetail. That shared name ties the combinations together:
    // with it on in network, the page underneath is the page's state with its own nodetail on.
    write(QStringLiteral("U.captions.json"), R"({"form": "U", "title": "T", "states": [
            {"name": "page", "picture": ":/img/ground.png", "hides": ["panel"],
             "switches": [{"name": "nodetail", "hides": ["detail"]}]},
            {"name": "network", "over": "page", "frame": "panel", "picture": ":/img/net.png",
             "switches": [{"name": "nodetail", "hides": ["detail"]}]}],
          "captions": [{"controls": ["detail"], "text": "Detail", "place": "right"}]})");
    CaptionPage page;
    QString error;
    ASSERT_TRUE(read(QStringLiteral("U.layout.json"), QStringLiteral("U.captions.json"), page, error)) << qPrintable(error);
    const int network = stateNamed(page, "network_nodetail");
    ASSERT_GE(network, 0);
    const CaptionState& state = page.states.at(network);
    // network has no background of its own, so this name comes from the page's combination. Plain
    // ground.png would still show the Detail caption of a control that is hidden.
    EXPECT_EQ(state.picture, QStringLiteral("ground_nodetail.png"));
    // The frame has to follow the background: ground is the row actually shown behind the
    // controls, and its layout picture is the unswitched ground.png.
    EXPECT_EQ(state.frames.value(QStringLiteral("ground")), QStringLiteral("ground_nodetail.png"));
    EXPECT_TRUE(captionSeen(page, network).isEmpty());
    EXPECT_EQ(textsIn(captionPlace(page), "ground.png"), QStringLiteral("Detail"));
    // The switched picture is still drawn, but without text: its one caption belongs to the
    // control that the switch hides.
    EXPECT_EQ(textsIn(captionPlace(page), "ground_nodetail.png"), QString());
}

// Strips the page's code lays over it: each copy's rows sit at its offset, a
// header over the first copy names the column in every copy, and a pattern
// names a column of every copy.
TEST_F(CaptionTable, StripsRepeatAndPatternsNameTheirColumns)
{
    write(QStringLiteral("Mix.layout.json"), R"({"form": "Mix", "size": [300, 200], "rows": [
        {"name": "back", "class": "CExpress", "parent": "page", "geometry": [0, 0, 300, 200], "picture": ":/img/mix.png"},
        {"name": "narrow", "class": "CExpress", "parent": "page", "geometry": [0, 0, 150, 200], "picture": ":/img/mixn.png"}]})");
    // Written in the strip's own coordinates, with the strip's corner at (0, 0). The reader finds
    // it through the form's name, "Bar", in the table.
    write(QStringLiteral("Bar.layout.json"), R"({"form": "Bar", "size": [280, 27], "rows": [
        {"name": "pan", "class": "CPopupDial_tollan", "parent": "page", "geometry": [100, 2, 23, 23], "namedAddress": "FEkMultiPartParam8/kPan"},
        {"name": "level", "class": "CPopupDial_tollan", "parent": "page", "geometry": [10, 2, 23, 23], "namedAddress": "FEkMultiPartParam8/kVolume"}]})");
    // Copies count from 1 and copy k starts at (2, 40 + 27 * (k - 1)). The captions name rows of
    // part1 alone, and the pattern in "hides" reaches the pan of all three copies.
    write(QStringLiteral("Mix.captions.json"), R"({"form": "Mix", "title": "T",
          "strips": [{"name": "part", "form": "Bar", "at": [2, 40], "step": [0, 27], "count": 3}],
          "states": [{"name": "wide", "picture": ":/img/mix.png", "hides": ["narrow"]},
                     {"name": "small", "picture": ":/img/mixn.png", "hides": ["back", "part*.pan"]}],
          "captions": [{"controls": ["part1.pan"], "text": "Pan", "place": "above"},
                       {"controls": ["part1.level"], "text": "Level", "place": "above"}]})");
    CaptionPage page;
    QString error;
    ASSERT_TRUE(read(QStringLiteral("Mix.layout.json"), QStringLiteral("Mix.captions.json"), page, error)) << qPrintable(error);
    // pan lies at (100, 2) in its strip, so x is 2 + 100 = 102, and y is 42 for the first copy, 69
    // for the second and 96 for the third. The head stays part1.pan, the row that the caption
    // names.
    const struct {
        const char* row;
        QRect rect;
        const char* head;
    } cases[] = {{"part1.pan", QRect(102, 42, 23, 23), "part1.pan"},
                 {"part2.pan", QRect(102, 69, 23, 23), "part1.pan"},
                 {"part3.pan", QRect(102, 96, 23, 23), "part1.pan"}};
    for (const auto& c : cases) {
        // value() returns 0 for a name it does not hold, which is the index of a real row, so a
        // missing row has to be stopped here before it is read as the wrong one.
        ASSERT_TRUE(page.rowByName.contains(QLatin1String(c.row))) << c.row;
        const int row = page.rowByName.value(QLatin1String(c.row));
        EXPECT_EQ(page.rows.at(row).rect, c.rect) << c.row;
        EXPECT_EQ(page.rows.at(captionColumnHead(page, row)).name, QLatin1String(c.head)) << c.row;
    }
    const int small = stateNamed(page, "small");
    for (const char* row : {"part1.pan", "part2.pan", "part3.pan"})
        EXPECT_FALSE(captionRowShown(page, small, page.rowByName.value(QLatin1String(row)))) << row;
    // The pattern hides the pan column and nothing else of the strips; level in the same copy
    // still shows.
    EXPECT_TRUE(captionRowShown(page, small, page.rowByName.value(QStringLiteral("part3.level"))));
    // One header, drawn once into each picture, above the first strip.
    const QList<CaptionPlaced> placed = captionPlace(page);
    // Each word appears once although three copies show the control, as the other copies take
    // their name from the first and get no text of their own.
    EXPECT_EQ(textsIn(placed, "mix.png"), QStringLiteral("Pan Level"));
    EXPECT_EQ(textsIn(placed, "mixn.png"), QStringLiteral("Level"));
    // 42 is the top edge of both dials in the first copy, 40 + 2. QRect::bottom() is the last row
    // inside the box, so staying below 42 means that the text does not touch them.
    EXPECT_LT(placed.first().box.bottom(), 42);
    // The header names the column in every copy.
    QStringList named;
    for (const CaptionOfControl& row : captionControls(page, stateNamed(page, "wide")))
        if (row.text == QLatin1String("Pan"))
            named << row.control;
    EXPECT_EQ(named, (QStringList{QStringLiteral("part1.pan"), QStringLiteral("part2.pan"), QStringLiteral("part3.pan")}));
    // back is a frame that captions are drawn on, so counting it as an obstacle would rule out
    // each place on the page. The dials of the later copies do count, though no caption is written
    // for them.
    const QList<int> obstacles = captionObstacles(page);
    EXPECT_FALSE(obstacles.contains(page.rowByName.value(QStringLiteral("back"))));
    EXPECT_TRUE(obstacles.contains(page.rowByName.value(QStringLiteral("part2.pan"))));
}

// Controls the page's code places from elsewhere: a caption may name them, goes
// beside them, and they are kept clear of; a name the form has already is refused.
TEST_F(CaptionTable, PlacedRowsAreNamedAndKeptClearOf)
{
    // The form has no rows of its own, so what the page holds below comes from "placed" alone.
    write(QStringLiteral("P.layout.json"), R"({"form": "P", "size": [200, 100], "background": ":/img/p.png", "rows": []})");
    write(QStringLiteral("P.captions.json"), R"({"form": "P", "title": "T", "placed": [
            {"name": "rowKnob", "class": "CPopupDial_tollan", "geometry": [80, 50, 23, 23], "namedAddress": "B/kPan"},
            {"name": "rowText", "class": "CTextSlider_tollan", "geometry": [110, 30, 40, 10]}],
          "captions": [{"controls": ["rowKnob"], "text": "Pan", "place": "above"}]})");
    CaptionPage page;
    QString error;
    ASSERT_TRUE(read(QStringLiteral("P.layout.json"), QStringLiteral("P.captions.json"), page, error)) << qPrintable(error);
    ASSERT_TRUE(page.rowByName.contains(QStringLiteral("rowKnob")));
    // The address is carried over from the table, so a placed control can be tied to its parameter
    // as a row of the layout can.
    EXPECT_EQ(page.rows.at(page.rowByName.value(QStringLiteral("rowKnob"))).address, QStringLiteral("B/kPan"));
    const QList<CaptionPlaced> placed = captionPlace(page);
    ASSERT_EQ(placed.size(), 1);
    EXPECT_LT(placed.first().box.bottom(), 50);
    // rowText has no caption, yet it takes up room on the page and text must not run over it.
    EXPECT_TRUE(captionObstacles(page).contains(page.rowByName.value(QStringLiteral("rowText"))));

    // The second table is called Q but still says form P: the reader compares the "form" key with
    // the layout, not the file's name. The two entries have different geometry, so it is the
    // repeated name that is refused.
    write(QStringLiteral("Q.captions.json"), R"({"form": "P", "title": "T",
          "placed": [{"name": "a", "geometry": [0, 0, 5, 5]}, {"name": "a", "geometry": [9, 9, 5, 5]}], "captions": []})");
    EXPECT_FALSE(read(QStringLiteral("P.layout.json"), QStringLiteral("Q.captions.json"), page, error));
    // The index counts from 0, so the second entry is blamed: the first was valid when it was
    // read.
    EXPECT_TRUE(error.contains(QStringLiteral("placed[1]"))) << qPrintable(error);
}

// A caption whose text shows there already names its control and is not drawn
// again.
TEST_F(CaptionTable, ALabelledCaptionIsSeenButNotDrawn)
{
    write(QStringLiteral("P.layout.json"), R"({"form": "P", "size": [200, 100], "background": ":/img/p.png", "rows": [
        {"name": "connect", "class": "CVPopup_tollan", "parent": "page", "geometry": [80, 50, 60, 17], "namedAddress": "B/kConnect"}]})");
    write(QStringLiteral("P.captions.json"), R"({"form": "P", "title": "T",
          "captions": [{"controls": ["connect"], "text": "Connect", "place": "left", "labelled": true}]})");
    CaptionPage page;
    QString error;
    ASSERT_TRUE(read(QStringLiteral("P.layout.json"), QStringLiteral("P.captions.json"), page, error)) << qPrintable(error);
    // Nothing is left for the image generator to draw, as this is the table's one caption.
    EXPECT_TRUE(captionPlace(page).isEmpty());
    // A table without "states" gives the page a single state, so index 0 exists without a name
    // having to be looked up.
    ASSERT_EQ(captionSeen(page, 0).size(), 1);
    // The caption still reports the picture behind its control, so the checks and the manual can
    // treat it like a drawn one.
    EXPECT_EQ(captionSeen(page, 0).first().picture, QStringLiteral("p.png"));
}

// The form generator reads the table alone: its states and pictures, the
// manifest checked, the rows left for the image generator to resolve.
TEST_F(CaptionTable, TheTableAloneGivesItsStatesAndPictures)
{
    // No layout is written, so the read below can succeed only if it does without one. "part*.pan"
    // matches nothing that is known here; captionRead() refuses such a pattern, while the table
    // read alone has to let it pass.
    const QString table = write(QStringLiteral("S.captions.json"),
          R"({"form": "S", "title": "T", "states": [{"name": "normal", "switches": [{"name": "tempo", "shows": ["tempo"]}]},
                                                    {"name": "drum", "picture": ":/img/t.png", "hides": ["part*.pan"]}],
              "captions": [{"controls": ["tempo"], "text": "Tempo", "place": "above"}]})");
    // s_tempo.png is left out on purpose of the check: it is derived from s.png by a switch, and a
    // combination's picture need not be listed in the manifest.
    const QSet<QString> manifest = {QStringLiteral("s.png"), QStringLiteral("t.png")};
    CaptionPage page;
    QString error;
    ASSERT_TRUE(captionReadTable(table, QStringLiteral(":/img/s.png"), page, error, &manifest)) << qPrintable(error);
    // Collected in the order of page.states, which puts a table state's combinations right after
    // it and before the table's next state.
    QStringList pictures;
    for (const CaptionState& state : page.states)
        pictures << state.name + QLatin1Char('=') + captionStatePicture(state);
    EXPECT_EQ(pictures, (QStringList{QStringLiteral("normal=s.png"), QStringLiteral("normal_tempo=s_tempo.png"),
                                     QStringLiteral("drum=t.png")}));
    // The same table with another background: normal falls back to it, so a background that the
    // manifest lacks is refused although the table does not spell it.
    EXPECT_FALSE(captionReadTable(table, QStringLiteral(":/img/gone.png"), page, error, &manifest));
    EXPECT_TRUE(error.contains(QStringLiteral("gone.png"))) << qPrintable(error);
}

} // namespace
