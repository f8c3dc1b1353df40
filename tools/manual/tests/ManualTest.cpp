// The help document the build makes: in the bundle under the name the Help
// menu asks for, a PDF that poppler reads, with every chapter's title, the
// forms' captions and the program's own texts in it.
#include "framework/utilities/testing/OutsideCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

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

// pdftotext breaks lines where the page does: compare words with single spaces.
QString plainText() {
    static const QString text = madeByPoppler("manual.txt")
                                    .replace(QChar(0xFB00), QStringLiteral("ff"))
                                    .replace(QChar(0xFB01), QStringLiteral("fi"))
                                    .replace(QChar(0xFB02), QStringLiteral("fl"))
                                    .replace(QChar(0xFB03), QStringLiteral("ffi"))
                                    .replace(QChar(0xFB04), QStringLiteral("ffl"))
                                    .simplified();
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

TEST(ManualDocument, TablesNameCaptionsParametersAndValues) {
    const QString text = plainText();
    // Captions of the forms' tables, a parameter's name with its range or value
    // texts from the editor's parameter tables, an effect editor's parameters,
    // the menus' keys, the status texts and the README's Linux section.
    const char* const expected[] = {
        "Master EQ 1-5",          // MixerPartL
        "Controls: Part mixer, large",  // a table under its form's title
        "Tempo Sync",             // PartCommonLFO
        "Key On Reset",           // PartCommonLFO
        "-12dB ... +12dB",        // a gain's range
        "Caption Parameter Range or values",
        "Speed",                  // the flanger's first parameter
        "Feedback",
        "Manual F1",              // Help > Manual and its key
        "Quit Ctrl+Q",
        "Recall done",
        "Synchronization failed: wrong checksum. The data came damaged: try again.",
        "Bulk transfer done",
        "Offline: the instrument stopped",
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
        "AUDITION button",
    };
    for (const char* sample : expected)
        EXPECT_TRUE(text.contains(QString::fromUtf8(sample))) << sample;
}

} // namespace
