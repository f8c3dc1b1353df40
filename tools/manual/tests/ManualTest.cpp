// The help document the build makes: in the bundle under the name the Help
// menu asks for, a PDF that poppler reads, with every chapter's title, the
// forms' captions and the program's own texts in it.
#include "console/TransferEnding.h"
#include "framework/utilities/testing/OutsideCheck.h"
#include "platform/host/HostRecall.h"
#include "widgets/FocusMark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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
        QStringLiteral("^(Caption Parameter Range or values|Menu Command Keys Only in|Command Keys|Where Keys What they do|"
                       "The status bar says .*|Reason .*|Controls: .*|Parameters of the effect|Further controls|"
                       "Keys of the window and its dialogs|Sub categories by main category|Main category Sub categories|"
                       "Context menus|A right click on The menu offers)$"));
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
    // Each reason begins one row, whatever beginnings it follows (the message boxes' table comes after).
    const QString statusBar = laidOut.left(laidOut.indexOf(QStringLiteral("Why a message box says it failed")));
    for (const QString& reason : std::as_const(reasons)) {
        const QRegularExpression row(QStringLiteral("^") + QRegularExpression::escape(reason.left(28)),
                                     QRegularExpression::MultilineOption);
        EXPECT_EQ(statusBar.count(row), 1) << reason.toStdString();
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
                              "/PartCommonGeneral.layout.json", "/addons/maineditor/images/manifest.json", "/bin/tollan_manual",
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

// ---- pages, tables and the texts' names --------------------------------------------------

// Where the text of a page may be, in points: the margins and the footer of
// the document's layout (45 px margins, a 24 px footer, at 96 dpi).
constexpr double kMarginPoints = 45 * 0.75;
constexpr double kFooterPoints = 24 * 0.75;

struct Word {
    double top = 0;
    double bottom = 0;
    QString text;
};

// Each page's words with where poppler finds them, top to bottom.
QList<QList<Word>> pageWords() {
    static const QList<QList<Word>> pages = [] {
        QList<QList<Word>> read;
        const QString html = madeByPoppler("manual-words.html");
        static const QRegularExpression page(QStringLiteral("<page width=\"[\\d.]+\" height=\"([\\d.]+)\">(.*?)</page>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        for (auto pages = page.globalMatch(html); pages.hasNext();) {
            const QRegularExpressionMatch one = pages.next();
            QList<Word> words;
            for (auto found = word.globalMatch(one.captured(2)); found.hasNext();) {
                const QRegularExpressionMatch each = found.next();
                words.append({each.captured(1).toDouble(), each.captured(2).toDouble(), each.captured(3)});
            }
            words.prepend({0, one.captured(1).toDouble(), QStringLiteral("<height>")});
            read.append(words);
        }
        return read;
    }();
    return pages;
}

TEST(ManualDocument, NoTextIsCutByAPageBreak) {
    // A line a page break goes through is drawn half at one page's foot and
    // half at the next one's top: its words stand over the text area's edge.
    const QList<QList<Word>> pages = pageWords();
    ASSERT_GE(pages.size(), 40);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const double height = pages[p].first().bottom;
        const double top = kMarginPoints, bottom = height - kMarginPoints - kFooterPoints;
        for (const Word& word : pages[p].mid(1)) {
            if (word.text == QString::number(p + 1) && word.top > bottom) continue; // the page's number
            EXPECT_TRUE(word.top >= top - 0.5 && word.bottom <= bottom + 0.5)
                << "page " << p + 1 << ": \"" << word.text.toStdString() << "\" at " << word.top << "-" << word.bottom;
        }
    }
}

// The headings of the chapters' sections, and those the maker gives lists.
QSet<QString> sectionHeadings() {
    QSet<QString> headings{QStringLiteral("What it says here")};
    const QDir chapters(QStringLiteral(TOLLAN_MANUAL_CHAPTERS));
    for (const QString& name : chapters.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(chapters.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
            if (line.startsWith(QStringLiteral("## "))) headings.insert(line.mid(3).simplified());
    }
    return headings;
}

TEST(ManualDocument, NoPageEndsWithAHeading) {
    const QSet<QString> headings = sectionHeadings();
    ASSERT_GE(headings.size(), 10);
    for (int page = 1; page <= pageCount(); ++page) {
        const QStringList lines = pageLines(page);
        if (lines.isEmpty()) continue;
        EXPECT_FALSE(headings.contains(lines.last())) << "page " << page << " ends with the heading " << lines.last().toStdString();
    }
}

// The line of a table's column names.
bool columnLine(const QString& line) {
    static const QRegularExpression columns(
        QStringLiteral("^(Caption Parameter Range or values|Menu Command Keys Only in|Command Keys|Where Keys What they do|"
                       "A right click on The menu offers|The status bar says What it means What to do|Reason After What to do|"
                       "Main category Sub categories)$"));
    return columns.match(line.simplified()).hasMatch();
}

// A part of a table on one page: its heading and its rows (a row's first line:
// a line that begins at the page's left edge).
struct TablePart {
    int page = 0;
    QString heading;
    QStringList rows;
    bool pageTop = false; // the first thing on its page: it goes on from the page before
};

QList<TablePart> tableParts() {
    const QList<QList<Word>> words = pageWords();
    const QSet<QString> headings = sectionHeadings();
    const QStringList chapters = chapterTitles();
    QList<TablePart> parts;
    for (int page = 1; page <= pageCount(); ++page) {
        QStringList lines;
        for (const QString& line : pageText(page, true).split(u'\n'))
            if (!line.trimmed().isEmpty() && line.trimmed() != QString::number(page)) lines.append(line);
        TablePart* open = nullptr;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString text = lines[i].simplified();
            if (i + 1 < lines.size() && columnLine(lines[i + 1])) {
                // At the page's top: its first words stand right under the margin (no picture above them).
                const QList<Word> onPage = words.value(page - 1).mid(1);
                const bool top = i == 0 && std::any_of(onPage.cbegin(), onPage.cend(),
                                                       [](const Word& word) { return word.top < kMarginPoints + 12; });
                parts.append({page, text, {}, top});
                open = &parts.last();
                ++i;
                continue;
            }
            // A section's heading, a chapter's title or a pointer to a table ends the table.
            if (headings.contains(text) || chapters.contains(text) || text.startsWith(QStringLiteral("The table \u201C"))) {
                open = nullptr;
                continue;
            }
            if (open != nullptr && !lines[i].startsWith(u' ')) open->rows.append(text);
        }
    }
    return parts;
}

TEST(ManualDocument, NoTableLeavesOneOrTwoRowsAloneOnAPage) {
    const QList<TablePart> parts = tableParts();
    ASSERT_GE(parts.size(), 100);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // A table that goes on over a page: its part on each page holds three rows or more.
        if (!parts[i].pageTop || parts[i].heading != parts[i - 1].heading || parts[i].page != parts[i - 1].page + 1) continue;
        EXPECT_GE(parts[i - 1].rows.size(), 3) << "page " << parts[i - 1].page << " ends " << parts[i].heading.toStdString()
                                               << " with " << parts[i - 1].rows.join(u'|').toStdString();
        EXPECT_GE(parts[i].rows.size(), 3) << "page " << parts[i].page << " goes on with " << parts[i].heading.toStdString()
                                           << ": " << parts[i].rows.join(u'|').toStdString();
    }
}

TEST(ManualDocument, NoTableIsPrintedTwice) {
    // Whole tables (a part at a page's top goes on with the one before it).
    QList<TablePart> tables;
    for (const TablePart& part : tableParts()) {
        if (part.pageTop && !tables.isEmpty() && tables.last().heading == part.heading && part.page == tables.last().page + 1) {
            tables.last().rows += part.rows;
            tables.last().page = part.page;
            continue;
        }
        tables.append(part);
    }
    QHash<QString, int> printed; // heading and rows -> the page it begins on
    for (const TablePart& table : std::as_const(tables)) {
        if (table.rows.size() < 2) continue;
        const QString whole = table.heading + u'\n' + table.rows.join(u'\n');
        EXPECT_FALSE(printed.contains(whole)) << table.heading.toStdString() << " on page " << table.page
                                              << " again, after page " << printed.value(whole);
        printed.insert(whole, table.page);
    }
    // Where it comes again, a line points to the chapter that prints it.
    const QString text = plainText();
    static const QRegularExpression pointer(QStringLiteral("The table \u201C([^\u201D]+)\u201D is the same as in the chapter \u201C([^\u201D]+)\u201D"));
    int pointers = 0;
    for (auto found = pointer.globalMatch(text); found.hasNext(); ++pointers) {
        const QRegularExpressionMatch match = found.next();
        EXPECT_TRUE(chapterTitles().contains(match.captured(2))) << match.captured(0).toStdString();
        EXPECT_TRUE(chapterText(match.captured(2), false).simplified().contains(match.captured(1))) << match.captured(0).toStdString();
    }
    // The port panel of Setup and Synchronize, the sub categories, the audio input's effect tables.
    EXPECT_GE(pointers, 4);
    for (const char* once : {"Controls: Port and sync panel", "Sub categories by main category"}) {
        const QString heading = QString::fromUtf8(once);
        EXPECT_EQ(std::count_if(tables.cbegin(), tables.cend(), [&](const TablePart& table) { return table.heading == heading; }), 1)
            << once;
    }
}

TEST(ManualDocument, PicturesShowNoKeyboardFocusMark) {
    // The frame the window draws round the control with the keyboard focus,
    // in its own colour: a picture taken after a click shows none of it.
    const std::filesystem::path words = outside_check::madeBefore("manual-words.html");
    const QString folder = QString::fromStdString((words.parent_path() / "manual-images").string());
    const QRgb mark = CFocusMark_tollan::kColour.rgb();
    int pictures = 0;
    for (QDirIterator it(folder, {QStringLiteral("*.png")}, QDir::Files); it.hasNext();) {
        const QImage picture = QImage(it.next()).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull()) << it.filePath().toStdString();
        ++pictures;
        int marked = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) marked += (line[x] | 0xff000000) == (mark | 0xff000000);
        }
        EXPECT_EQ(marked, 0) << it.fileName().toStdString();
    }
    EXPECT_GE(pictures, 30);
}

// The chapters' texts as written, each with its name.
QList<std::pair<QString, QString>> chapterSources() {
    QList<std::pair<QString, QString>> sources;
    const QDir chapters(QStringLiteral(TOLLAN_MANUAL_CHAPTERS));
    for (const QString& name : chapters.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(chapters.filePath(name));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) sources.append({name, QString::fromUtf8(file.readAll())});
    }
    return sources;
}

TEST(ManualDocument, TextsMarkEveryNameOfTheProgramTheyUse) {
    // What the program names, written outside a mark, escapes the maker's
    // check: a key, a menu's path, a quoted text, a word in capitals (the
    // screens' buttons) other than these abbreviations.
    const QSet<QString> abbreviations{
        QStringLiteral("MIDI"), QStringLiteral("EQ"),   QStringLiteral("LFO"),  QStringLiteral("PC"),
        QStringLiteral("USB"),  QStringLiteral("ALSA"), QStringLiteral("JACK"), QStringLiteral("PDF"),
        QStringLiteral("NEBLA"), QStringLiteral("TOLLAN"), QStringLiteral("QE"), QStringLiteral("AM"),
        QStringLiteral("FM"),   QStringLiteral("PM"),   QStringLiteral("A/D"), QStringLiteral("AEG"),
        QStringLiteral("FEG"),  QStringLiteral("PEG"),  QStringLiteral("FireWire"), QStringLiteral("GR"),
    };
    static const QRegularExpression mark(QStringLiteral("\\{(menu|key|name|says):[^{}]*\\}"));
    static const QRegularExpression unmarked(
        QStringLiteral("\\b(Ctrl|Shift|Alt)\\+|\\b(Esc|Escape|Enter|Return|Backspace|F1)\\b| > |\"|\u201C|\\b[A-Z][A-Z0-9/]+\\b"));
    int marks = 0;
    for (const auto& [name, text] : chapterSources()) {
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i].startsWith(QStringLiteral("## "))) continue;
            marks += int(lines[i].count(mark));
            QString rest = lines[i];
            rest.replace(mark, QStringLiteral(" "));
            for (auto found = unmarked.globalMatch(rest); found.hasNext();) {
                const QString word = found.next().captured(0);
                if (abbreviations.contains(word)) continue;
                ADD_FAILURE() << name.toStdString() << ":" << i + 1 << ": \"" << word.toStdString() << "\" outside a mark in: "
                              << lines[i].toStdString();
            }
        }
    }
    EXPECT_GE(marks, 100);
    // The marks print as their words.
    EXPECT_FALSE(plainText().contains(QRegularExpression(QStringLiteral("\\{(menu|key|name|says):"))));
}

TEST(ManualDocument, VoiceModeHasItsScreensMenusAndContextMenus) {
    const QString text = layoutText();
    // Voice mode's Edit menu: its own voice item, no mixing items.
    QString menu = chapterText(QStringLiteral("The Edit menu in voice mode"), true);
    menu = menu.mid(menu.indexOf(QStringLiteral("Controls: Edit menu in voice mode")));
    EXPECT_TRUE(menu.contains(QStringLiteral("Initialize Current Voice..."))) << menu.toStdString();
    EXPECT_FALSE(menu.contains(QStringLiteral("Mixing"))) << menu.toStdString();
    // The shortcuts' table shows both modes' menus, each item of one mode marked.
    for (const char* row : {"Edit\\s+Initialize Current Mixing\\.\\.\\.\\s+Ctrl\\+Backspace\\s+multi mode",
                            "Edit\\s+Initialize Current Part Voice\\.\\.\\.\\s+Backspace\\s+multi mode",
                            "Edit\\s+Initialize Current Voice\\.\\.\\.\\s+Backspace\\s+voice mode",
                            "Edit\\s+Mixing Compare\\s+Ctrl\\+M\\s+multi mode", "Edit\\s+Voice Compare\\s+Ctrl\\+P\\s*$",
                            "Help\\s+Manual\\s+F1\\s*$"})
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(row), QRegularExpression::MultilineOption).match(text).hasMatch()) << row;
    // What a right click opens where: the keyboard panel's menu is not the strips'.
    const QString shortcuts = chapterText(QStringLiteral("Keyboard shortcuts"), false).simplified();
    for (const char* row : {"The keyboard panel (multi mode) Undo, Redo, Initialize Current Mixing..., Store Global, Store Mixing, Mixer, Edit",
                            "The keyboard panel (voice mode) Undo, Redo, Store Global, Store Mixing, Mixer, Edit",
                            "The voice's strip in the mixer (voice mode) Undo, Redo, Copy, Paste, Initialize Current Voice...",
                            "A part's strip in the mixer Undo, Redo, Copy, Paste, Initialize Current Mixing..., Initialize Current Part Voice..."})
        EXPECT_TRUE(shortcuts.contains(QString::fromUtf8(row))) << row;
    // The voice mode screens, each with its table.
    for (const char* title : {"The audio input mixer in voice mode", "The tree in voice mode", "Audio input: Effect in voice mode",
                              "Initialize Current Voice", "Effect parameters as knobs"}) {
        const QString pages = chapterText(QString::fromUtf8(title), false).simplified();
        EXPECT_TRUE(pages.contains(QStringLiteral("Controls: ")) || pages.contains(QStringLiteral("Parameters of the effect")))
            << title;
    }
    // The audio input's strip in voice mode leads back to the voice's strip, there being no part strips.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^VOICE\\s+button: shows .*the voice's strip"), QRegularExpression::MultilineOption)
                    .match(chapterText(QStringLiteral("The audio input mixer in voice mode"), true))
                    .hasMatch());
    // Voice mode's own system effects on the audio input's page, and the knobs of an effect without an editor.
    EXPECT_TRUE(chapterText(QStringLiteral("Audio input: Effect in voice mode"), true).contains(QStringLiteral("Global - AD / Chorus Send")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\s*Reverb Time\\s+Part n - Common - Effect A / Reverb Time"),
                                   QRegularExpression::MultilineOption)
                    .match(chapterText(QStringLiteral("Effect parameters as knobs"), true))
                    .hasMatch());
}

TEST(ManualDocument, DialogsKeysSayWhatEachDialogDoes) {
    const QString keys = layoutText();
    // A dialog without a command closes on Escape; nothing is typed in one.
    for (const char* dialog : {"About", "Import", "Hardware Utility"})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1\\s+Esc\\s+Closes the dialog\\.\\s*$").arg(QString::fromLatin1(dialog)),
                                       QRegularExpression::MultilineOption)
                        .match(keys)
                        .hasMatch())
            << dialog;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Data Sync\\s+Return\\s+Does the dialog's command"), QRegularExpression::MultilineOption)
                    .match(keys)
                    .hasMatch());
    EXPECT_FALSE(plainText().contains(QStringLiteral("while a name is being typed")));
}

TEST(ManualDocument, StatusChapterHasTheRecallsStepsAndTheMessageBoxes) {
    const QString plain = chapterText(QStringLiteral("Status texts"), false).simplified();
    const QString laidOut = chapterText(QStringLiteral("Status texts"), true);
    EXPECT_TRUE(plain.contains(QString::fromLatin1(tollan_host::kHostRecallProgress).arg(QStringLiteral("<step>"), QStringLiteral("n"))));
    // Every reason a message box gives once, with the beginning it follows (a file named by a place holder).
    const QString together = QString(plain).remove(u' ');
    QStringList reasons;
    for (const Transfer::Entry& entry : Transfer::messageTable()) {
        ASSERT_FALSE(entry.reason.isEmpty()) << entry.text.toStdString();
        const qsizetype at = entry.text.indexOf(entry.reason);
        ASSERT_GT(at, 0) << entry.text.toStdString();
        QString beginning = entry.text.left(at);
        if (entry.ending.target.startsWith(u'/')) beginning.replace(entry.ending.target, QStringLiteral("<file>"));
        EXPECT_TRUE(together.contains(beginning.remove(u' '))) << beginning.toStdString();
        if (!reasons.contains(entry.reason)) reasons.append(entry.reason);
    }
    ASSERT_GE(reasons.size(), 10);
    const qsizetype boxes = laidOut.indexOf(QStringLiteral("Why a message box says it failed"));
    ASSERT_GT(boxes, 0);
    for (const QString& reason : std::as_const(reasons)) {
        const QRegularExpression row(QStringLiteral("^") + QRegularExpression::escape(reason.left(28)), QRegularExpression::MultilineOption);
        EXPECT_EQ(laidOut.mid(boxes).count(row), 1) << reason.toStdString();
    }
}

} // namespace
