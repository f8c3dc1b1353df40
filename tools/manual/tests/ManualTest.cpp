// The help document the build makes: in the bundle under the name the Help
// menu asks for, a PDF that poppler reads, with every chapter's title, the
// forms' captions and the program's own texts in it.
#include "console/TransferEnding.h"
#include "framework/utilities/testing/OutsideCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString kManual = QStringLiteral(TOLLAN_MANUAL_PDF);

// What poppler's program wrote of the manual before the tests ran (CTest runs it:
// tools/manual/CMakeLists.txt); fails the test when it is missing.
QString madeByPoppler(const char* name) {
    QFile file(QString::fromStdString(outside_check::madeBefore(name).string()));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << name << " cannot be read";
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// The letters the ligatures of the document's font stand for.
QString unligatured(QString text) {
    return text.replace(QChar(0xFB00), QStringLiteral("ff"))
        .replace(QChar(0xFB01), QStringLiteral("fi"))
        .replace(QChar(0xFB02), QStringLiteral("fl"))
        .replace(QChar(0xFB03), QStringLiteral("ffi"))
        .replace(QChar(0xFB04), QStringLiteral("ffl"));
}

// pdftotext breaks lines where the page does: compare words with single spaces.
QString plainText() {
    static const QString text = unligatured(madeByPoppler("manual.txt")).simplified();
    return text;
}

TEST(ManualDocument, IsInTheBundleWhereTheHelpMenuLooks) {
    // Resources/<language>.lproj/SM_TOLLAN.pdf, English being the fallback of every language.
    EXPECT_TRUE(kManual.endsWith(QStringLiteral("/Resources/English.lproj/SM_TOLLAN.pdf")));
    const QFileInfo file(kManual);
    ASSERT_TRUE(file.isFile()) << kManual.toStdString();
    QFile pdf(kManual);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));
}

TEST(ManualDocument, PopplerReadsItsPages) {
    const QString info = madeByPoppler("manual-info.txt");
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                                             QRegularExpression::MultilineOption)
                                              .match(info);
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    // A title page, a page or more per screen, the closing chapters.
    EXPECT_GE(pages.captured(1).toInt(), 40);
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       595 x 842 pts (A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           NEBLA-TOLLAN Editor Manual"))) << info.toStdString();
}

TEST(ManualDocument, HasEveryChapterTitle) {
    const QString text = plainText();
    const QDir chapters(QStringLiteral(TOLLAN_MANUAL_CHAPTERS));
    const QStringList files = chapters.entryList({QStringLiteral("*.txt")}, QDir::Files);
    ASSERT_GE(files.size(), 40);
    for (const QString& name : files) {
        QFile file(chapters.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString title = QString::fromUtf8(file.readLine()).simplified();
        EXPECT_TRUE(text.contains(title)) << name.toStdString() << ": " << title.toStdString();
    }
}

// Every chapter's title, from docs/manual (the title page's left out).
QStringList chapterTitles() {
    QStringList titles;
    const QDir chapters(QStringLiteral(TOLLAN_MANUAL_CHAPTERS));
    for (const QString& name : chapters.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        if (name == QStringLiteral("title.txt")) continue;
        QFile file(chapters.filePath(name));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) titles.append(QString::fromUtf8(file.readLine()).simplified());
    }
    return titles;
}

// The outline's entries as poppler reads them: title -> page (1-based).
QMultiHash<QString, int> outline() {
    const QString xml = madeByPoppler("manual-outline.xml");
    QMultiHash<QString, int> entries;
    static const QRegularExpression item(QStringLiteral("<item page=\"(\\d+)\">([^<]*)</item>"));
    for (auto match = item.globalMatch(xml); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        QString title = found.captured(2);
        title.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&#39;"), QStringLiteral("'"));
        entries.insert(title.simplified(), found.captured(1).toInt());
    }
    return entries;
}

// One page's text (1-based): pdftotext ends each page with a form feed.
QString pageText(int page, bool layout = false) {
    static const QStringList plain = unligatured(madeByPoppler("manual.txt")).split(u'\f');
    static const QStringList laidOut = unligatured(madeByPoppler("manual-layout.txt")).split(u'\f');
    const QStringList& pages = layout ? laidOut : plain;
    return page >= 1 && page <= pages.size() ? pages.at(page - 1) : QString();
}

TEST(ManualDocument, OutlineLeadsToEveryChapter) {
    const QMultiHash<QString, int> entries = outline();
    ASSERT_FALSE(entries.isEmpty()) << "no outline";
    for (const QString& title : chapterTitles()) {
        ASSERT_TRUE(entries.contains(title)) << title.toStdString();
        // The page it leads to begins the chapter.
        EXPECT_TRUE(pageText(entries.value(title)).simplified().contains(title)) << title.toStdString();
    }
}

TEST(ManualDocument, ContentsGiveTheOutlinesPages) {
    const QMultiHash<QString, int> entries = outline();
    QString contents;
    for (int page = 1; page <= 3; ++page) contents += pageText(page, true);
    for (const QString& title : chapterTitles()) {
        const QRegularExpression line(QStringLiteral("^\\s*") + QRegularExpression::escape(title) + QStringLiteral("\\s+(\\d+)\\s*$"),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch found = line.match(contents);
        ASSERT_TRUE(found.hasMatch()) << title.toStdString();
        EXPECT_EQ(found.captured(1).toInt(), entries.value(title)) << title.toStdString();
    }
}

TEST(ManualDocument, ContentsLinkToTheirChapters) {
    const QMultiHash<QString, int> entries = outline();
    const QString xml = unligatured(madeByPoppler("manual-outline.xml"));
    for (const QString& title : chapterTitles()) {
        // The contents' line of the chapter, as a link (the indent is of no-break spaces).
        const QRegularExpression link(QStringLiteral("<a href=\"[^\"]*#(\\d+)\">\\s*") +
                                      QRegularExpression::escape(title.toHtmlEscaped()) + QStringLiteral("\\s*</a>"),
                                      QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpressionMatch found = link.match(xml);
        ASSERT_TRUE(found.hasMatch()) << title.toStdString();
        EXPECT_EQ(found.captured(1).toInt(), entries.value(title)) << title.toStdString();
    }
}

// The pages (1-based) that show a picture.
QSet<int> picturedPages() {
    QSet<int> pages;
    const QStringList lines = madeByPoppler("manual-pictures.txt").split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() > 2 && fields[2] == QStringLiteral("image")) pages.insert(fields[0].toInt());
    }
    return pages;
}

int pageCount() {
    return int(unligatured(madeByPoppler("manual.txt")).count(u'\f'));
}

// A chapter's pages: its first, and the first of what follows it.
std::pair<int, int> chapterPages(const QString& title) {
    const QMultiHash<QString, int> entries = outline();
    QList<int> starts(entries.cbegin(), entries.cend());
    starts.append(pageCount() + 1);
    std::sort(starts.begin(), starts.end());
    const int first = entries.value(title);
    return {first, *std::upper_bound(starts.cbegin(), starts.cend(), first)};
}

// The pages of a chapter as text, laid out or not.
QString chapterText(const QString& title, bool layout) {
    const auto [first, next] = chapterPages(title);
    QString text;
    for (int page = first; page < next; ++page) text += pageText(page, layout) + u'\n';
    return text;
}

// A page's lines as poppler lays them out, without its number.
QStringList pageLines(int page) {
    QStringList lines;
    for (const QString& line : pageText(page, true).split(u'\n'))
        if (!line.trimmed().isEmpty() && line.trimmed() != QString::number(page)) lines.append(line.simplified());
    return lines;
}

TEST(ManualDocument, ContentsKeepEachGroupsHeadingWithItsFirstChapter) {
    const QMultiHash<QString, int> entries = outline();
    const QStringList chapters = chapterTitles();
    QStringList groups;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (!chapters.contains(it.key()) && it.key() != QStringLiteral("Contents")) groups.append(it.key());
    ASSERT_GE(groups.size(), 4);
    int firstChapter = pageCount();
    for (const QString& title : chapters)
        if (entries.contains(title)) firstChapter = std::min(firstChapter, entries.value(title));
    for (int page = 1; page < firstChapter; ++page) {
        const QStringList lines = pageLines(page);
        ASSERT_FALSE(lines.isEmpty()) << page;
        EXPECT_FALSE(groups.contains(lines.last())) << "page " << page << " ends with the heading " << lines.last().toStdString();
    }
}

TEST(ManualDocument, EachChapterShowsItsPictureWithItsIntroduction) {
    const QSet<int> pictured = picturedPages();
    for (const QString& title : chapterTitles()) {
        const auto [first, next] = chapterPages(title);
        bool anyPicture = false;
        for (int page = first; page < next; ++page) anyPicture = anyPicture || pictured.contains(page);
        // The picture a chapter's introduction speaks of is on the page it begins.
        if (anyPicture) {
            EXPECT_TRUE(pictured.contains(first)) << title.toStdString() << " begins on page " << first;
        }
    }
}

TEST(ManualDocument, EachPictureHasTheTableOfItsControls) {
    const QSet<int> pictured = picturedPages();
    for (const QString& title : chapterTitles()) {
        const auto [first, next] = chapterPages(title);
        QString pages;
        bool anyPicture = false;
        for (int page = first; page < next; ++page) {
            anyPicture = anyPicture || pictured.contains(page);
            pages += pageText(page);
        }
        if (anyPicture) {
            EXPECT_TRUE(pages.contains(QStringLiteral("Controls: ")) || pages.contains(QStringLiteral("Parameters of the effect")))
                << title.toStdString() << " shows a picture and no table of its controls";
        }
    }
}

// A line of a table's column names, or of a table's heading.
bool tableHeading(const QString& line) {
    static const QRegularExpression columns(
        QStringLiteral("^(Caption Parameter Range or values|Menu Command Keys|Where Keys What they do|"
                       "The status bar says .*|Reason .*|Controls: .*|Parameters of the effect|Further controls|"
                       "Keys of the window and its dialogs|Sub categories by main category|Main category Sub categories)$"));
    return columns.match(line.simplified()).hasMatch();
}

TEST(ManualDocument, NoPageIsEmpty) {
    const QSet<int> pictured = picturedPages();
    const int pages = pageCount();
    ASSERT_GE(pages, 40);
    for (int page = 1; page <= pages; ++page) {
        const QStringList lines = pageLines(page);
        if (lines.isEmpty()) {
            EXPECT_TRUE(pictured.contains(page)) << "page " << page << " is empty";
            continue;
        }
        // No table's heading ends a page: its rows follow it.
        EXPECT_FALSE(tableHeading(lines.last())) << "page " << page << " ends with " << lines.last().toStdString();
        // A page of text shows more than the headings a table repeats over its rows.
        const bool text = std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) { return !tableHeading(line); });
        EXPECT_TRUE(text || pictured.contains(page)) << "page " << page << " shows only " << lines.join(u'|').toStdString();
    }
}

TEST(ManualDocument, PicturesAreLosslessAndLegible) {
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    const QStringList lines = madeByPoppler("manual-pictures.txt").split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 30);
    int pictures = 0;
    for (const QString& line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(u' ');
        ASSERT_GE(fields.size(), 14) << line.toStdString();
        if (fields[2] != QStringLiteral("image")) continue;
        ++pictures;
        EXPECT_NE(fields[8], QStringLiteral("jpeg")) << line.toStdString();
        EXPECT_NE(fields[8], QStringLiteral("jpx")) << line.toStdString();
        // Shown at its own size on a 96 dpi screen at 100 %: its smallest captions, 7 px, stay 7 px high.
        EXPECT_NEAR(fields[12].toDouble(), 96.0, 0.5) << line.toStdString();
        EXPECT_NEAR(fields[13].toDouble(), 96.0, 0.5) << line.toStdString();
    }
    EXPECT_GE(pictures, 30);
}

bool whole(double value) {
    return std::abs(value - std::round(value)) < 1e-6;
}

TEST(ManualDocument, PicturesSitOnWholePixels) {
    // <page's scale x y, its corner in points> | <picture's scale x y, its corner in pixels, size>
    const QStringList lines = madeByPoppler("manual-placements.txt").split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 30);
    constexpr double kPointsPerPixel = 72.0 / 96;
    for (const QString& line : lines) {
        const QStringList fields = line.simplified().split(u' ');
        ASSERT_EQ(fields.size(), 11) << line.toStdString();
        // The text area's corner on a whole pixel of an A4 page, portrait or landscape.
        EXPECT_DOUBLE_EQ(fields[0].toDouble(), kPointsPerPixel) << line.toStdString();
        EXPECT_TRUE(whole(fields[2].toDouble() / kPointsPerPixel)) << line.toStdString();
        const double top = fields[3].toDouble();
        EXPECT_TRUE(whole((842 - top) / kPointsPerPixel) || whole((595 - top) / kPointsPerPixel)) << line.toStdString();
        // The picture unscaled, its corner on a whole pixel.
        EXPECT_EQ(fields[5], QStringLiteral("1")) << line.toStdString();
        EXPECT_EQ(fields[6], QStringLiteral("1")) << line.toStdString();
        EXPECT_TRUE(whole(fields[7].toDouble()) && whole(fields[8].toDouble())) << line.toStdString();
    }
}

// The whole document laid out as on its pages: a table row is a line.
QString layoutText() {
    static const QString text = unligatured(madeByPoppler("manual-layout.txt"));
    return text;
}

bool hasRow(const QString& caption, const QString& parameter) {
    const QRegularExpression row(QStringLiteral("^\\s*") + QRegularExpression::escape(caption) + QStringLiteral("\\s+") +
                                     QRegularExpression::escape(parameter) + QStringLiteral("(\\s|$)"),
                                 QRegularExpression::MultilineOption);
    return row.match(layoutText()).hasMatch();
}

TEST(ManualDocument, EachRowPairsAControlsCaptionWithItsParameter) {
    // Rows of the screens as they stand: a strip's column caption, a
    // control's own caption inside a titled group, the master control's own.
    const std::pair<const char*, const char*> rows[] = {
        {"Level", "Multi - Part n / Volume"},
        {"Low", "Multi - Part n - EQ / EQ Low Gain"},
        {"High", "Multi - Part n - EQ / EQ High Gain"},
        {"Cho", "Multi - Part n / Chorus Send"},
        {"Rev", "Multi - Part n / Reverb Send"},
        {"Master Level", "Global / Master Volume"},
        {"Attack", "Multi - Part n / AEG Attack Time"},
        {"Release", "Multi - Part n / FEG Release Time"},
        {"Tempo Sync", "Part n / LFO TEMPO SYNC"},
        // A column of elements' buttons: one row, the element goes without saying,
        // the buttons of one switch in it.
        {"A / B / Thru (1-8)", "Part n - Element n / Insertion Effect Switch"},
        {"INSERTION SW / PART (1-16)", "Multi - Part n / Insertion Switch"},
        // A control under a caption over several takes its place in it.
        {"Master EQ 1", "Multi - MasterEq / EQ Low Gain"},
        {"Master EQ 5", "Multi - MasterEq / EQ High Gain"},
        {"Template", "Multi - Chorus / Preset"},
        {"Mode", "Part n - Element n / XA Control"},
        {"Group", "Part n - Element n / Element Group Number"},
        {"Velocity", "Part n - Element n / Velocity Limit Low"},
        // The column's words and the line's: each quick setup's switches.
        {"Local control (Quick setup 1)", "Global - QuickSetups / Local Switch (1)"},
        {"MIDI sync (Quick setup 2)", "Global - QuickSetups / MIDI Sync (2)"},
        {"Clock out (Quick setup 3)", "Global - QuickSetups / Midi Clock Out (3)"},
        {"Arp MIDI out (Quick setup 2)", "Global - QuickSetups / ARP MIDI Out Switch (2)"},
        // Steps of one parameter: one row.
        {"User Wave, Steps 1-16", "Part n / User LFO Step Value 1-16"},
        // Controls of one parameter: one row with the words of each.
        {"Center Key / Center Note", "Part n - Element n / Pitch Key Follow"},
        {"ARP1 / ARP2 / ARP3 / ARP4 / ARP5", "Arpeggio / Select"},
        {"Insertion: A / B / Thru", "Part n - Drum Key n / Insertion Effect Switch"},
        {"Sens Depth", "Multi - Part n / Velocity Sense Depth"},
        {"Pitch Bend Range", "Multi - Part n / Pitch Bend Range Lower,"},
        // The on-screen keyboard plays notes; the master effect's lists have no caption: what they show.
        {"Keys", "keyboard: plays the part's notes"},
        {"Multi Band Comp [no caption; the list", "Multi - MasterEffect / Type"},
        // A drum key's page: the key it is goes without saying.
        {"Key Assign", "Part n - Drum Key n / Assign Mode"},
        {"Ins Send", "Part n / Ins-EF Chorus Send Level"},
        // A control the page's code places, by the caption table's row of it (the ALL page's first row).
        {"Coarse", "Part n - Element n / Coarse Tune"},
        {"Level", "Part n - Element n / Element Level"},
        // A curve edits every point of its envelope.
        {"PITCH EG [the curve]", "Part n - Element n / PEG Hold Time,"},
        {"FILTER EG [the curve]", "Part n - Element n / FEG Hold Time,"},
        {"AMPLITUDE EG [the curve]", "Part n - Element n / AEG Init Level,"},
        // An effect editor's own words beside the parameter its control edits.
        {"Comp Ratio", "Part n - Common - Effect A / Ratio"},
        {"OUTPUT LEVEL", "Part n - Common - Effect A / OUTPUT"},
        {"EQ1 F", "Part n - Common - Effect A / LSH F"},
        {"Reso.", "Part n - Common - Effect A / Resonance Offset"},
        // Controls whose pictures show their own words.
        {"OFFLINE", "switch: shows whether the editor is on line; opens Synchronize"},
        {"STORE", "button: stores the voice at the chosen place"},
        // The routing diagram's knobs, the keyboard panel's knob sets and buttons.
        {"Send [the chorus line]", "display: the chorus send, as"},
        {"To Rev", "display: what the chorus sends to reverb, as"},
        {"EQ Mid F(Hz)", "Multi - Part n - EQ / EQ Mid Frequency"},
        {"Assign 1", "Multi / Assignable Knob 1 Value"},
        {"Attack", "Multi - Part n / AEG Attack Time"},
        {"QUICK 1, QUICK 2, QUICK 3 (QUICK SETUP)", "buttons: give the instrument quick setup"},
        {"STAND ALONE, WITH PC, DIRECT MON (AUDIO)", "buttons: the audio input's monitor setup: the"},
        {"M", "switch: the MIDI monitor: the"},
        // Controls whose pictures show their own words.
        {"General, Arpeggiator, Receive/Control Set, LFO, Effect", "buttons: show that page"},
        {"1-8", "buttons: choose the element"},
        {"Tri, Tr+, SwU, SwD, S¼, S⅓, Sq, S⅔, S¾,", "Part n / LFO Wave (buttons: one per"},
        {"INIT", "button: sets the tuning chosen back"},
        {"FILE", "button: opens a library file"},
        {"[the upper small button at the list's top left]", "button: opens every folder"},
        {"OK", "button: uses the settings"},
        {"[the user banks' places]", "list: the user banks"},
        // The screen's own words for buttons the issue found written beside it.
        {"G", "button: selects the common settings;"},
        {"vNET", "button: selects the audio input;"},
        {"Chorus", "Chorus Effect ON/OFF"},
        {"Master Effect", "Multi - MasterEffect / Master Effect ON/OFF"},
        // Controls a state the picture does not show brings, with that state.
        {"Distance [shown with Filter Type: DualLPF,", "Part n - Element n / Distance"},
        {"Sustain [shown with Half Damper: on]", "Part n - Element n / AEG Sustain Time"},
        {"Q [shown with EQ Type: P.EQ]", "Part n - Element n / EQ Q"},
        {"Q [shown with EQ Type: P.EQ]", "Part n - Drum Key n / EQ Q"},
        {"Low Q [shown with Low Shape: PEAK]", "Multi - MasterEq / EQ Low Q"},
        {"High Q [shown with High Shape: PEAK]", "Multi - MasterEq / EQ High Q"},
        {"Delay (Tempo) [shown with Tempo Sync:", "Part n - Element n / Key On Delay Tempo"},
        {"Tempo Speed [shown with Tempo Sync:", "Part n / LFO TEMPO SPEED"},
        {"Root [shown with Micro Tuning:", "Part n / Micro Tuning Root"},
        {"Audition [shown while the editor is on line]", "Audition / ON/OFF Switch"},
        {"IMPORT [shown while voices of the file and a place in the user banks are chosen]", "button: imports the chosen voices"},
        // The values as the screen writes them.
        {"Knob Func", "Multi / Knob Function Select"},
        {"Low Shape", "Multi - MasterEq / EQ Low Shape"},
        // Synchronize ready and under way, Data Sync under way, with an instrument that answers.
        {"START", "button: starts the synchronization"},
        {"STOP", "button: stops the running synchronization"},
        {"STOP", "button: stops the running transfer"},
    };
    for (const auto& [caption, parameter] : rows) EXPECT_TRUE(hasRow(QString::fromUtf8(caption), QString::fromUtf8(parameter))) << caption << " | " << parameter;
}

TEST(ManualDocument, NoCaptionIsABareNumberOrAnotherControls) {
    const QString text = layoutText();
    // A table row whose caption is a number alone, then a parameter's path.
    const QRegularExpression bare(QStringLiteral("^\\s*\\d+\\s{2,}\\S[^\\n]* / "), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = bare.match(text);
    EXPECT_FALSE(found.hasMatch()) << found.captured(0).toStdString();
    // A group's title or the master control's caption in place of a control's own.
    // An envelope's title names its own curve only: never the part's offsets,
    // nor the other envelopes' curves drawn under it for comparison.
    const std::pair<const char*, const char*> wrong[] = {
        {"Master Level", "Part n / Volume"},  {"Part EQ", "EQ Low Gain"},     {"Send", "Chorus Send"},
        {"AMPLITUDE EG", "Multi - Part n"},   {"FILTER EG", "Multi - Part n"}, {"PITCH EG", "FEG"},
        {"PITCH EG", "AEG"},                  {"AMPLITUDE EG", "FEG"},         {"AMPLITUDE EG", "PEG"},
        {"FILTER EG", "AEG"},                 {"FILTER EG", "PEG"},
        // A caption over several controls is none of theirs alone.
        {"Master EQ 1-5", "MasterEq"},        {"User Wave, Steps 1-16", "Value1 "},
        {"Pitch Bend Range", "/ Pitch Bend Range Upper "}, {"Vel Sens", "Velocity Sense"},
        {"Key Follow", "Key Follow Sensitivity"},
        // A parameter's name where the screen writes other words, or none.
        {"Keys", "Element Switch"},          {"Preset", "/ Preset"},          {"XA Control", "XA Control"},
        {"Element Group Number", "Element"}, {"Category", "MasterEffect / Category"},
        {"Type", "MasterEffect / Type"},     {"Local Switch", "QuickSetups"}, {"MIDI Sync", "QuickSetups"},
        {"Midi Clock Out", "QuickSetups"},   {"ARP MIDI Out Switch", "QuickSetups"},
        {"Pedal Control", "Pedal Control"},
        // Words the screen does not write: the mixer's G and vNET buttons, the system effects' switches.
        {"C", "button: selects the common settings"}, {"AD", "button: selects the audio input"},
        {"AUDIO IN", "button: selects the audio input"}, {"Chorus: Chorus Effect", "Chorus Effect ON/OFF"},
        {"Reverb: Reverb Effect", "Reverb Effect ON/OFF"}, {"Master Effect: Master Effect", "Master Effect ON/OFF"},
        {"no caption: label", "MasterEffect / Category"}, {"no caption: list", "MasterEffect / Type"},
        // One switch's buttons, each in a row of its own.
        {"B", "Insertion Effect Switch"},    {"Thru", "Insertion Effect Switch"},  {"ARP2", "Arpeggio / Select"},
        {"Center Note", "Center Key"},
    };
    for (const auto& [caption, parameter] : wrong) {
        SCOPED_TRACE(caption);
        const QRegularExpression row(QStringLiteral("^\\s*") + QRegularExpression::escape(QString::fromUtf8(caption)) +
                                         QStringLiteral("(\\s{2,}|\\s(?=\\S+ (n )?- ))[^\\n]*") +
                                         QRegularExpression::escape(QString::fromUtf8(parameter)),
                                     QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = row.match(text);
        EXPECT_FALSE(match.hasMatch()) << match.captured(0).toStdString();
    }
}

TEST(ManualDocument, EachParameterHasOneRowInATable) {
    // Rows by table: a table goes on over pages under its heading, and ends
    // where another table or chapter begins.
    const QStringList chapters = chapterTitles();
    static const QRegularExpression heading(QStringLiteral("^(Controls: .*|Parameters of the effect|Further controls)$"));
    static const QRegularExpression fields(QStringLiteral("\\s{2,}"));
    QString table;
    QHash<QString, QString> rows; // parameter -> caption
    int duplicates = 0;
    // A row's parameter cell, with the lines it wraps onto (they start where it starts).
    QString caption, parameter;
    qsizetype parameterAt = -1;
    const auto rowEnds = [&] {
        if (!parameter.isEmpty()) {
            const auto before = rows.constFind(parameter);
            if (before != rows.constEnd()) {
                ADD_FAILURE() << table.toStdString() << ": " << before->toStdString() << " and " << caption.toStdString()
                              << " both edit " << parameter.toStdString();
                ++duplicates;
            }
            rows.insert(parameter, caption);
        }
        parameter.clear();
        parameterAt = -1;
    };
    for (const QString& line : layoutText().split(u'\n')) {
        const QString text = line.trimmed();
        if (text.isEmpty()) continue;
        if (chapters.contains(text.simplified())) {
            rowEnds();
            table.clear();
            rows.clear();
            continue;
        }
        if (heading.match(text).hasMatch()) {
            rowEnds();
            if (text != table) rows.clear();
            table = text;
            continue;
        }
        if (table.isEmpty()) continue;
        const QStringList cells = text.split(fields);
        if (line.startsWith(u' ') || cells.size() < 2) {
            // A wrapped cell's next line: the parameter's where its column starts.
            if (parameterAt >= 0 && line.size() > parameterAt && line.at(parameterAt) != u' ' &&
                (parameterAt == 0 || line.at(parameterAt - 1) == u' '))
                parameter += u' ' + line.mid(parameterAt).trimmed().split(fields).value(0);
            continue;
        }
        rowEnds();
        if (!cells[1].contains(QStringLiteral(" / "))) continue;
        caption = cells[0];
        parameter = cells[1];
        parameterAt = line.indexOf(cells[1], line.indexOf(cells[0]) + cells[0].size());
    }
    rowEnds();
    EXPECT_EQ(duplicates, 0);
}

TEST(ManualDocument, RangesAreRangesNotTheCurrentState) {
    const QString text = layoutText();
    // A value list that follows another choice says where its values are, in every row.
    EXPECT_FALSE(plainText().contains(QStringLiteral("depends on the choice it belongs to")));
    // The drum voice's sub categories are not the only ones: each main category's are listed.
    for (const char* row : {"Sub Category 1\\s+Part n / Voice Category 1\\(Sub\\)\\s+Drums, Percussion",
                            "Sub Category 1\\s+Part n / Voice Category 1\\(Sub\\)\\s+Acoustic, Layer"}) {
        const QRegularExpression current(QString::fromLatin1(row));
        EXPECT_FALSE(current.match(text).hasMatch()) << row;
    }
    for (const char* row : {"Acoustic Piano Acoustic, Layer, Modern, Vintage, Arpeggio, No Assign",
                            "Drum / Percussion Drums, Percussion, Synth, Arpeggio, No Assign"})
        EXPECT_TRUE(plainText().contains(QString::fromUtf8(row))) << row;
    // A dialog's setting gives its values: a list's entries, a switch's states.
    for (const auto& [caption, values] : {std::pair("Device number", "1, 2, 3"), std::pair("Template", "Normal"),
                                          std::pair("Knob mouse control", "Circular"), std::pair("Auto start", "on, off")}) {
        const QRegularExpression row(QStringLiteral("^\\s*") + QString::fromLatin1(caption) + QStringLiteral("\\s{2,}[^\\n]*\\s{2,}") +
                                         QRegularExpression::escape(QString::fromLatin1(values)),
                                     QRegularExpression::MultilineOption);
        EXPECT_TRUE(row.match(text).hasMatch()) << caption;
    }
    // The factory names a fresh editor holds, in a table's last column.
    for (const char* state : {"GM Voice 001", "No Template", "Init Tuning 1"}) {
        const QRegularExpression cell(QStringLiteral(" / [^\\n]*\\s{2,}") + QRegularExpression::escape(QString::fromUtf8(state)) +
                                      QStringLiteral("\\s*$"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = cell.match(text);
        EXPECT_FALSE(match.hasMatch()) << match.captured(0).toStdString();
    }
}

TEST(ManualDocument, ControlsLyingUnderOthersHaveNoRow) {
    // The insertion block lies over the sixteen parts' insertion switches on a
    // part's page; the multi's page shows them. A running synchronization's
    // panel lies under its guard: only STOP is listed while it runs.
    const QString row = QStringLiteral("INSERTION SW / PART (1-16)");
    EXPECT_FALSE(chapterText(QStringLiteral("Part common: Effect"), false).simplified().contains(row));
    EXPECT_TRUE(chapterText(QStringLiteral("Multi common: Effect"), false).simplified().contains(row));
    const QString synchronize = chapterText(QStringLiteral("Synchronize"), false).simplified();
    const qsizetype running = synchronize.indexOf(QStringLiteral("While it runs"));
    ASSERT_GT(running, 0);
    EXPECT_FALSE(synchronize.mid(running).contains(QStringLiteral("Controls: Port and sync panel")));
}

TEST(ManualDocument, StatusTextsListEveryEndingAndEachReasonOnce) {
    const QString plain = chapterText(QStringLiteral("Status texts"), false).simplified();
    const QString laidOut = chapterText(QStringLiteral("Status texts"), true);
    ASSERT_FALSE(plain.isEmpty());
    // What the introduction covers.
    for (const char* covered : {"store", "going off line", "insertion effect the instrument refused", "No MIDI ports found",
                                "while it runs"})
        EXPECT_TRUE(plain.contains(QString::fromUtf8(covered))) << covered;
    const QList<Transfer::Entry> endings = Transfer::table();
    ASSERT_GT(endings.size(), 30);
    QStringList reasons;
    for (const Transfer::Entry& entry : endings) {
        if (entry.reason.isEmpty()) {
            // A text without a reason stands whole.
            EXPECT_TRUE(plain.contains(entry.text.simplified())) << entry.text.toStdString();
            continue;
        }
        // The beginning the reason follows is named beside the reason.
        const qsizetype at = entry.text.indexOf(entry.reason);
        ASSERT_GT(at, 0) << entry.text.toStdString();
        EXPECT_TRUE(plain.contains(entry.text.left(at).simplified())) << entry.text.toStdString();
        if (!reasons.contains(entry.reason)) reasons.append(entry.reason);
    }
    // Each reason begins one row, whatever beginnings it follows.
    for (const QString& reason : std::as_const(reasons)) {
        const QRegularExpression row(QStringLiteral("^") + QRegularExpression::escape(reason.left(20)),
                                     QRegularExpression::MultilineOption);
        EXPECT_EQ(laidOut.count(row), 1) << reason.toStdString();
    }
}

TEST(ManualDocument, StepDependsOnWhatTheMakerRead) {
    // The depfile names the PDF and what it was made from: the chapters'
    // texts, the caption tables, the maker itself, the add-ons it loaded and
    // the picture pack their pictures are read from; not what the run wrote.
    QFile file(QStringLiteral(TOLLAN_MANUAL_DEPFILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << TOLLAN_MANUAL_DEPFILE;
    const QString depfile = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(depfile.startsWith(kManual + u':')) << depfile.left(200).toStdString();
    for (const char* input : {"/docs/manual/title.txt", "/docs/manual/status.txt", "/README.md",
                              "/addons/maineditor/forms/PartCommonGeneral.captions.json",
                              "/PartCommonGeneral.layout.json", "/bin/tollan_manual",
                              "/Plugins/libtollan_mainEditor_addon.so", "/lib/libtollan_console.so",
                              "/Resources/main-editor-start.pictures"})
        EXPECT_TRUE(depfile.contains(QString::fromLatin1(input))) << input;
    EXPECT_FALSE(depfile.contains(QStringLiteral("/manual-home/"))) << depfile.toStdString();
}

TEST(ManualDocument, TablesNameCaptionsParametersAndValues) {
    const QString text = plainText();
    // Captions of the forms' tables, a parameter's name with its range or value
    // texts from the editor's parameter tables, an effect editor's parameters,
    // the menus' keys, the status texts and the README's Linux section.
    const char* const expected[] = {
        "Master EQ 1",            // MixerPartL
        "Controls: Part mixer, large",  // a table under its form's title
        "Tempo Sync",             // PartCommonLFO
        "Key On Reset",           // PartCommonLFO
        "-12dB ... +12dB",        // a gain's range
        "Caption Parameter Range or values",
        "Speed",                  // the flanger's first parameter
        "Feedback",
        "Manual F1",              // Help > Manual and its key
        "Quit Ctrl+Q",
        "Redo Ctrl+Y, Ctrl+Shift+Z",  // every key of a command
        "Recall done",
        "wrong checksum",                           // a reason, once
        "The data came damaged: try again.",
        "Bulk transfer done",
        "Offline:",
        "Parameters of the effect",
        "0.040Hz ... 10.00Hz",    // the flanger's speed, from the effect's own table
        "No MIDI ports found",
        "no FireWire music-network MIDI drivers",
        "Controls: Synchronize",  // the dialog the online switch opens
        "Synchronization cannot start",
        "Controls: Hardware utility",
        "Receive ch",             // the utility's caption of a bound control
        "Reverb Time",            // the hall and room reverb editors' parameters
        "Controls: Library pop-up",  // the pop-ups' own visible texts
        "AUDITION",
        // The small mixers of the edit screen, the trees, the routing diagram's knobs.
        "Controls: Part mixer, small",
        "Controls: Voice mixer, small",
        "Controls: Audio input mixer, small",
        "Controls: Multi common tree",
        "Controls: Effect routing diagram",
    };
    for (const char* sample : expected)
        EXPECT_TRUE(text.contains(QString::fromUtf8(sample))) << sample;
}

} // namespace
