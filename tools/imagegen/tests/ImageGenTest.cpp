// The image generator as a build step runs it: a manifest in, pictures and a
// resource list out, or a refusal with a non-zero exit.
#include <gtest/gtest.h>

#include "ImageGen.h"
#include "KnobMeasure.h"
#include "framework/utilities/testing/InProcessMain.h"
#include "framework/utilities/testing/OutsideCheck.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ImageGenRun {
    int exitCode = -1;
    QString qrc;
};

// Debian's pngcheck over a drawn file, after the tests (a check of its own:
// OutsideCheck.h); the caller adds what it must say.
outside_check::Check pngCheck(const QString& file)
{
    QFile drawn(file);
    const QByteArray bytes = drawn.open(QIODevice::ReadOnly) ? drawn.readAll() : QByteArray();
    EXPECT_FALSE(bytes.isEmpty()) << qPrintable(file);
    outside_check::Check check({"pngcheck", "-v", "drawn.png"});
    check.withFile("drawn.png", bytes.toStdString());
    return check;
}

// Runs the generator as a build with tests does (cells marked) or as a user's
// build does (marks false).
ImageGenRun runImageGen(const QTemporaryDir& dir, const QByteArray& manifest, bool marks = true)
{
    QFile file(dir.filePath(QStringLiteral("manifest.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(manifest) != manifest.size())
        return {};
    file.close();
    std::vector<std::string> arguments{file.fileName().toStdString(), dir.filePath(QStringLiteral("out")).toStdString(),
                                       dir.filePath(QStringLiteral("out/images.qrc")).toStdString()};
    if (marks)
        arguments.insert(arguments.begin(), "--marks");
    ImageGenRun run;
    run.exitCode = in_process::runMain(imageGenMain, "tollan_imagegen", arguments).exitCode;
    QFile qrc(dir.filePath(QStringLiteral("out/images.qrc")));
    if (qrc.open(QIODevice::ReadOnly))
        run.qrc = QString::fromUtf8(qrc.readAll());
    return run;
}

TEST(ImageGen, FramesStackAndCategoriesStandSideBySideEachMarked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ImageGenRun run = runImageGen(dir, R"({"images": [
        {"path": "grid/cells.png", "size": [30, 40], "frames": 4, "categories": 3, "style": "switch",
         "colour": "#20c040", "labels": ["A", "B"]},
        {"path": "one.png", "size": [9, 9], "style": "lamp"}]})");
    ASSERT_EQ(run.exitCode, 0);
    const QImage grid(dir.filePath(QStringLiteral("out/grid/cells.png")));
    ASSERT_EQ(grid.size(), QSize(30, 40));
    for (int column = 0; column < 3; ++column) {
        for (int frame = 0; frame < 4; ++frame)
            EXPECT_EQ(grid.pixelColor(column * 10, frame * 10), QColor(frame, column, 165, 255))
                << "frame " << frame << " column " << column;
    }
    const QImage one(dir.filePath(QStringLiteral("out/one.png")));
    ASSERT_EQ(one.size(), QSize(9, 9));
    EXPECT_EQ(one.pixelColor(0, 0), QColor(0, 0, 165, 255));
    EXPECT_TRUE(run.qrc.contains(QStringLiteral("<qresource prefix=\"/img\">")));
    EXPECT_TRUE(run.qrc.contains(QStringLiteral("<file alias=\"grid/cells.png\">grid/cells.png</file>")));
    EXPECT_TRUE(run.qrc.contains(QStringLiteral("<file alias=\"one.png\">one.png</file>")));
}

// A user's build draws the same pictures without a mark: no cell's corner pixel
// carries one, and every other pixel is the marked build's.
TEST(ImageGen, PicturesOfAUsersBuildCarryNoMark)
{
    const QByteArray manifest = R"({"images": [
        {"path": "grid.png", "size": [30, 40], "frames": 4, "categories": 3, "style": "switch", "labels": ["A"]},
        {"path": "panel.png", "size": [40, 20], "style": "panel", "colour": "#2e3a44"},
        {"path": "knob.png", "size": [23, 69], "frames": 3, "style": "knob"}]})";
    QTemporaryDir marked;
    QTemporaryDir plain;
    ASSERT_TRUE(marked.isValid() && plain.isValid());
    ASSERT_EQ(runImageGen(marked, manifest).exitCode, 0);
    ASSERT_EQ(runImageGen(plain, manifest, false).exitCode, 0);
    struct Row {
        const char* name;
        QSize cell;
    };
    for (const Row& row : {Row{"out/grid.png", {10, 10}}, Row{"out/panel.png", {40, 20}}, Row{"out/knob.png", {23, 23}}}) {
        SCOPED_TRACE(row.name);
        const QImage withMarks = QImage(marked.filePath(QLatin1String(row.name))).convertToFormat(QImage::Format_ARGB32);
        const QImage without = QImage(plain.filePath(QLatin1String(row.name))).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(withMarks.size(), without.size());
        for (int y = 0; y < without.height(); ++y) {
            for (int x = 0; x < without.width(); ++x) {
                const bool corner = x % row.cell.width() == 0 && y % row.cell.height() == 0;
                const QColor mark(y / row.cell.height(), x / row.cell.width(), 165, 255);
                if (corner) {
                    EXPECT_EQ(withMarks.pixelColor(x, y), mark) << x << "," << y;
                    EXPECT_NE(without.pixelColor(x, y), mark) << x << "," << y;
                } else {
                    ASSERT_EQ(withMarks.pixel(x, y), without.pixel(x, y)) << x << "," << y;
                }
            }
        }
    }
}

// The files are PNG as an independent reader sees them, chunk by chunk.
TEST(ImageGen, DrawnFilesPassPngcheck)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ImageGenRun run = runImageGen(dir, R"({"images": [
        {"path": "strip.png", "size": [31, 3751], "frames": 121, "style": "lamp"},
        {"path": "spin.png", "size": [34, 51], "frames": 3, "categories": 2, "style": "switch", "labels": ["+"]},
        {"path": "panel.png", "size": [99, 173], "style": "panel", "labels": ["LIST"]},
        {"path": "plate.png", "size": [320, 48], "style": "text", "labels": ["Please wait"]},
        {"path": "bar.png", "size": [571, 105], "frames": 3, "style": "strip", "labels": ["A", "B", "C"]}]})");
    ASSERT_EQ(run.exitCode, 0);
    for (const char* name : {"strip.png", "spin.png", "panel.png", "plate.png", "bar.png"})
        pngCheck(dir.filePath(QStringLiteral("out/") + QLatin1String(name))).expectMention("No errors detected").submit();
    // A strip leaves its inside transparent for what is painted below it.
    const QImage bar(dir.filePath(QStringLiteral("out/bar.png")));
    ASSERT_EQ(bar.size(), QSize(571, 105));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(qAlpha(bar.pixel(100, 35 * row + 17)), 0) << row;
        EXPECT_EQ(qAlpha(bar.pixel(100, 35 * row)), 255) << row;
    }
    // A file cut short is caught, so the check above can fail.
    QFile whole(dir.filePath(QStringLiteral("out/spin.png")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(dir.filePath(QStringLiteral("cut.png")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() - 20));
    cut.close();
    pngCheck(cut.fileName()).expectFailure().submit();
}

// A picture without a see-through pixel is stored as plain RGB, one with any
// keeps its alpha channel; pngcheck reads the colour type from the header.
TEST(ImageGen, OpaquePicturesAreStoredWithoutAlpha)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ImageGenRun run = runImageGen(dir, R"({"images": [
        {"path": "panel.png", "size": [99, 173], "style": "panel", "labels": ["LIST"]},
        {"path": "bar.png", "size": [571, 105], "frames": 3, "style": "strip", "labels": ["A", "B", "C"]}]})");
    ASSERT_EQ(run.exitCode, 0);
    struct Row {
        const char* name;
        const char* colourType;
        bool alpha;
    };
    for (const Row& row : {Row{"panel.png", "24-bit RGB,", false}, Row{"bar.png", "32-bit RGB+alpha,", true}}) {
        SCOPED_TRACE(row.name);
        const QString file = dir.filePath(QStringLiteral("out/") + QLatin1String(row.name));
        pngCheck(file).expectMention(row.colourType).submit();
        const QImage image(file);
        EXPECT_EQ(image.hasAlphaChannel(), row.alpha);
    }
    // The opaque panel keeps its pixels: its corner mark reads back exactly.
    const QImage panel(dir.filePath(QStringLiteral("out/panel.png")));
    EXPECT_EQ(panel.pixelColor(0, 0), QColor(0, 0, 165, 255));
}

// A panel's title drawn in its label area leaves the rest of the panel, where
// widgets lie, in the plain colour.
TEST(ImageGen, APanelsLabelStaysInItsLabelArea)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ImageGenRun run = runImageGen(dir, QByteArray(R"({"images": [
        {"path": "left.png", "size": [330, 90], "style": "panel", "colour": "#2e3a44", "labels": ["USB DETAIL"],
         "labelArea": [0, 0, 190, 90]},
        {"path": "whole.png", "size": [330, 90], "style": "panel", "colour": "#2e3a44", "labels": ["USB DETAIL"]}]})"));
    ASSERT_EQ(run.exitCode, 0);
    const QColor panel(0x2e, 0x3a, 0x44);
    // Pixels of the label's colour inside the rectangle, the border left out.
    auto labelPixels = [&](const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) != panel) ++count;
        return count;
    };
    const QImage left(dir.filePath(QStringLiteral("out/left.png")));
    const QImage whole(dir.filePath(QStringLiteral("out/whole.png")));
    ASSERT_FALSE(left.isNull());
    ASSERT_FALSE(whole.isNull());
    const QRect widgets(196, 2, 130, 86);
    EXPECT_GT(labelPixels(left, QRect(2, 2, 186, 86)), 0);
    EXPECT_EQ(labelPixels(left, widgets), 0);
    // Centred in the whole panel the same title reaches into the widgets' part.
    EXPECT_GT(labelPixels(whole, widgets), 0);
}

// A tab bar along a panel's foot: the lit tab in the tab colour, the other
// dark, each with its label; a tab wider than a narrow panel ends at its edge.
TEST(ImageGen, APanelsTabsLieUnderTheirButtonsAndEndAtItsEdge)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* tabs = R"("tabs": [{"area": [0, 80, 60, 15], "label": "PART", "lit": true},
                                    {"area": [60, 80, 270, 15], "label": "AUDIO IN"}])";
    const ImageGenRun run = runImageGen(dir, QByteArray(R"({"images": [
        {"path": "wide.png", "size": [330, 95], "style": "panel", "colour": "#1e2228", )") + tabs + R"(},
        {"path": "narrow.png", "size": [120, 95], "style": "panel", "colour": "#1e2228", )" + tabs + R"(}]})");
    ASSERT_EQ(run.exitCode, 0);
    const QColor panel(0x1e, 0x22, 0x28);
    const QColor lit(0xe1, 0x66, 0x00);
    const QColor dark(48, 52, 58);
    auto count = [](const QImage& image, const QRect& area, const QColor& colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == colour) ++n;
        return n;
    };
    // Text differs from the fill: a tab with a label is never one colour throughout.
    auto labelled = [](const QImage& image, const QRect& area, const QColor& fill) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) != fill) return true;
        return false;
    };
    for (const char* name : {"out/wide.png", "out/narrow.png"}) {
        SCOPED_TRACE(name);
        const QImage image(dir.filePath(QString::fromLatin1(name)));
        ASSERT_FALSE(image.isNull());
        const QRect partTab(1, 81, 58, 13);
        const QRect otherTab(61, 81, image.width() - 63, 13);
        EXPECT_GT(count(image, partTab, lit), partTab.width() * partTab.height() / 2);
        EXPECT_EQ(count(image, otherTab, lit), 0);
        EXPECT_GT(count(image, otherTab, dark), otherTab.width() * otherTab.height() / 2);
        EXPECT_TRUE(labelled(image, partTab, lit));
        EXPECT_TRUE(labelled(image, otherTab, dark));
        // Above the bar the panel stays as it was.
        EXPECT_EQ(count(image, QRect(2, 2, image.width() - 4, 76), lit), 0);
        EXPECT_EQ(count(image, QRect(2, 2, image.width() - 4, 76), dark), 0);
        EXPECT_EQ(image.pixelColor(image.width() / 2, 40), panel);
    }
    // The narrow panel's last column still closes the cut tab with its border.
    const QImage narrow(dir.filePath(QStringLiteral("out/narrow.png")));
    EXPECT_EQ(narrow.pixelColor(119, 87), QColor(16, 16, 16));
}

// A lamp is lit in the frames its manifest names; without them in every frame
// but the first of several (a handle strip: each band normal, then highlighted).
TEST(ImageGen, ALampIsLitInTheFramesTheManifestNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ImageGenRun run = runImageGen(dir, R"({"images": [
        {"path": "named.png", "size": [9, 36], "frames": 4, "style": "lamp", "colour": "#ffcc33", "litFrames": [1, 3]},
        {"path": "plain.png", "size": [9, 36], "frames": 4, "style": "lamp", "colour": "#ffcc33"}]})", false);
    ASSERT_EQ(run.exitCode, 0);
    const QColor lit(0xff, 0xcc, 0x33);
    const QColor dark = lit.darker(250);
    const struct {
        const char* file;
        bool lit[4];
    } rows[] = {{"out/named.png", {false, true, false, true}}, {"out/plain.png", {false, true, true, true}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const QImage image(dir.filePath(QLatin1String(row.file)));
        ASSERT_EQ(image.size(), QSize(9, 36));
        for (int frame = 0; frame < 4; ++frame)
            EXPECT_EQ(image.pixelColor(4, frame * 9 + 4).rgb(), (row.lit[frame] ? lit : dark).rgb()) << "frame " << frame;
    }
}

TEST(ImageGen, ManifestsThatDoNotFitAreRefused)
{
    struct Case {
        const char* name;
        const char* manifest;
    };
    const Case cases[] = {
        {"a knob's arc from nowhere", R"({"images": [{"path": "a.png", "size": [9, 9], "style": "knob", "arc": "left"}]})"},
        {"a knob area outside the cell",
         R"({"images": [{"path": "a.png", "size": [9, 18], "frames": 2, "style": "knob", "knobArea": [0, 0, 9, 10]}]})"},
        {"not JSON", "{images: "},
        {"height not a whole number of frames", R"({"images": [{"path": "a.png", "size": [10, 10], "frames": 3}]})"},
        {"width not a whole number of categories", R"({"images": [{"path": "a.png", "size": [10, 10], "categories": 4}]})"},
        {"no size", R"({"images": [{"path": "a.png"}]})"},
        {"empty size", R"({"images": [{"path": "a.png", "size": [0, 10]}]})"},
        {"no path", R"({"images": [{"size": [10, 10]}]})"},
        {"path leaving the folder", R"({"images": [{"path": "../a.png", "size": [10, 10]}]})"},
        {"bad colour", R"({"images": [{"path": "a.png", "size": [10, 10], "colour": "nocolour"}]})"},
        {"bad off colour", R"({"images": [{"path": "a.png", "size": [10, 10], "offColour": "nocolour"}]})"},
        {"label area outside the cell",
         R"({"images": [{"path": "a.png", "size": [20, 20], "frames": 2, "labelArea": [0, 5, 20, 6]}]})"},
        {"label area of three numbers", R"({"images": [{"path": "a.png", "size": [20, 20], "labelArea": [0, 0, 5]}]})"},
        {"empty label area", R"({"images": [{"path": "a.png", "size": [20, 20], "labelArea": [0, 0, 0, 5]}]})"},
        {"tab below the panel",
         R"({"images": [{"path": "a.png", "size": [20, 20], "tabs": [{"area": [0, 20, 20, 5]}]}]})"},
        {"empty tab", R"({"images": [{"path": "a.png", "size": [20, 20], "tabs": [{"area": [0, 0, 0, 5]}]}]})"},
        {"tab of three numbers", R"({"images": [{"path": "a.png", "size": [20, 20], "tabs": [{"area": [0, 0, 5]}]}]})"},
        {"bad tab colour", R"({"images": [{"path": "a.png", "size": [20, 20], "tabColour": "nocolour"}]})"},
        {"misspelt key", R"({"images": [{"path": "a.png", "size": [20, 20], "colur": "#ffffff"}]})"},
        {"frames not a number", R"({"images": [{"path": "a.png", "size": [20, 20], "frames": "2"}]})"},
        {"misspelt style", R"({"images": [{"path": "a.png", "size": [20, 20], "style": "swtich"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const ImageGenRun run = runImageGen(dir, QByteArray(c.manifest));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.qrc.isEmpty()); // no resource list from a refused manifest
    }
}

// A form's caption table draws into the manifest's picture and into a picture
// of each state of its switches, all in the resource list; the depfile names
// the layout and the table; a picture whose bytes stay the same is not written
// again; a table naming a picture the manifest lacks is refused with its file.
TEST(ImageGen, CaptionTablesDrawTheirStatesAndNameWhatTheyRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write("manifest.json", R"({"images": [{"path": "page.png", "size": [200, 100], "colour": "#202830"}]})"));
    ASSERT_TRUE(write("P.layout.json", R"({"form": "P", "size": [200, 100], "background": ":/img/page.png", "rows": [
        {"name": "knob", "class": "CPopupDial_tollan", "parent": "page", "geometry": [80, 50, 23, 23]}]})"));
    ASSERT_TRUE(write("P.captions.json", R"({"form": "P", "title": "P",
        "states": [{"name": "page", "switches": [{"name": "bare", "hides": ["knob"]}]}],
        "captions": [{"controls": ["knob"], "text": "Knob", "place": "above"}]})"));
    auto run = [&] {
        const in_process::Run ran = in_process::runMain(
            imageGenMain, "tollan_imagegen",
            {"--depfile", dir.filePath(QStringLiteral("images.d")).toStdString(),
             dir.filePath(QStringLiteral("manifest.json")).toStdString(), dir.filePath(QStringLiteral("out")).toStdString(),
             dir.filePath(QStringLiteral("out/images.qrc")).toStdString(), dir.filePath(QStringLiteral("P.layout.json")).toStdString(),
             dir.filePath(QStringLiteral("P.captions.json")).toStdString()});
        return std::pair(ran.exitCode, QString::fromStdString(ran.errors));
    };
    ASSERT_EQ(run().first, 0);
    QFile qrc(dir.filePath(QStringLiteral("out/images.qrc")));
    ASSERT_TRUE(qrc.open(QIODevice::ReadOnly));
    const QString list = QString::fromUtf8(qrc.readAll());
    EXPECT_TRUE(list.contains(QStringLiteral(">page.png<")) && list.contains(QStringLiteral(">page_bare.png<"))) << qPrintable(list);
    const QImage with(dir.filePath(QStringLiteral("out/page.png")));
    const QImage without(dir.filePath(QStringLiteral("out/page_bare.png")));
    ASSERT_FALSE(with.isNull() || without.isNull());
    EXPECT_NE(with, without); // the caption is in the first only
    QFile depfile(dir.filePath(QStringLiteral("images.d")));
    ASSERT_TRUE(depfile.open(QIODevice::ReadOnly));
    const QString read = QString::fromUtf8(depfile.readAll());
    EXPECT_TRUE(read.contains(QFileInfo(dir.filePath(QStringLiteral("P.captions.json"))).absoluteFilePath()));
    EXPECT_TRUE(read.contains(QFileInfo(dir.filePath(QStringLiteral("P.layout.json"))).absoluteFilePath()));

    QFile picture(dir.filePath(QStringLiteral("out/page.png")));
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    ASSERT_TRUE(picture.open(QIODevice::ReadWrite) && picture.setFileTime(old, QFileDevice::FileModificationTime));
    picture.close();
    ASSERT_EQ(run().first, 0);
    EXPECT_EQ(QFileInfo(picture.fileName()).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    ASSERT_TRUE(write("P.captions.json", R"({"form": "P", "title": "P",
        "states": [{"name": "page"}, {"name": "other", "picture": ":/img/gone.png"}], "captions": []})"));
    const auto [exitCode, errors] = run();
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("P.captions.json")) && errors.contains(QStringLiteral("gone.png")))
        << qPrintable(errors);
}

// How far apart two cells look: the summed difference of their grey levels,
// in pixels of full ink (the difference between the cell's lightest and
// darkest grey), so a dark label on a lit button counts as a light one on an
// unlit button.
double imageGenCellDistance(const QImage& a, const QImage& b, const QRect& cell)
{
    int lightest = 0;
    int darkest = 255;
    double sum = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const int grey = qGray(a.pixel(x, y));
            lightest = std::max(lightest, grey);
            darkest = std::min(darkest, grey);
            sum += std::abs(grey - qGray(b.pixel(x, y)));
        }
    }
    return lightest > darkest ? sum / (lightest - darkest) : 0.0;
}

// Labels of the panels' small buttons that differ in one digit only: each
// digit must look unlike every other, off and lit, or "TONE2" reads "TONE3".
TEST(ImageGen, LabelsThatDifferInOneDigitLookApart)
{
    struct Case {
        const char* prefix;
        int width;
        int height;
    };
    const Case cases[] = {{"TONE", 48, 11}, {"QUICK ", 48, 11}, {"LAYER 1-", 148, 11}, {"", 17, 16}};
    // Enough changed ink for a stroke of a digit; 6-pixel aliased digits,
    // which read alike, differ by one pixel or less.
    constexpr double kLeastDistance = 4.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QByteArray manifest = R"({"images": [)";
        for (int digit = 0; digit <= 9; ++digit) {
            const QString label = QString::fromLatin1(c.prefix) + QString::number(digit);
            manifest += QStringLiteral(R"(%1{"path": "d%2.png", "size": [%3, %4], "frames": 2, "style": "switch", )"
                                       R"("colour": "#3a8ef0", "labels": ["%5"]})")
                            .arg(digit == 0 ? "" : ",")
                            .arg(digit)
                            .arg(c.width)
                            .arg(c.height * 2)
                            .arg(label)
                            .toUtf8();
        }
        manifest += "]}";
        const ImageGenRun run = runImageGen(dir, manifest);
        ASSERT_EQ(run.exitCode, 0) << manifest.constData();
        QImage images[10];
        for (int digit = 0; digit <= 9; ++digit) {
            images[digit] = QImage(dir.filePath(QStringLiteral("out/d%1.png").arg(digit)));
            ASSERT_EQ(images[digit].size(), QSize(c.width, c.height * 2));
        }
        for (int frame = 0; frame < 2; ++frame) {
            const QRect cell(0, frame * c.height, c.width, c.height);
            for (int a = 0; a <= 9; ++a)
                for (int b = a + 1; b <= 9; ++b)
                    EXPECT_GE(imageGenCellDistance(images[a], images[b], cell), kLeastDistance)
                        << "digits " << a << " and " << b << ", frame " << frame;
        }
    }
}

// A label too wide for the largest font gets a smaller or narrower one: no ink
// of it reaches the button's border or the pixel inside it.
TEST(ImageGen, WideLabelsStayInsideTheirButton)
{
    struct Case {
        const char* label;
        int width;
        int height;
    };
    const Case cases[] = {{"STAND ALONE", 48, 11}, {"DIRECT MON", 48, 11}, {"LAYER 1-4 PARTS", 148, 11}, {"WITH PC", 48, 11}};
    const QColor unlit(48, 52, 58);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QByteArray manifest = QStringLiteral(R"({"images": [{"path": "w.png", "size": [%1, %2], "frames": 1, )"
                                                   R"("style": "switch", "litFrames": [1], "labels": ["%3"]}]})")
                                        .arg(c.width)
                                        .arg(c.height)
                                        .arg(QString::fromLatin1(c.label))
                                        .toUtf8();
        const ImageGenRun run = runImageGen(dir, manifest);
        ASSERT_EQ(run.exitCode, 0);
        const QImage image(dir.filePath(QStringLiteral("out/w.png")));
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        int ink = 0;
        for (int y = 1; y < c.height - 1; ++y) {
            EXPECT_EQ(image.pixelColor(1, y), unlit) << "row " << y;
            EXPECT_EQ(image.pixelColor(c.width - 2, y), unlit) << "row " << y;
            for (int x = 2; x < c.width - 2; ++x)
                ink += image.pixelColor(x, y) != unlit ? 1 : 0;
        }
        EXPECT_GT(ink, 6 * int(std::strlen(c.label))); // the label is there
    }
}

} // namespace

// A level fader's frames fill its groove in step with the frame number, and the
// knob sits at the fill's end.
TEST(ImageGen, LevelFramesFillTheGrooveFrameByFrame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ImageGenRun run = runImageGen(dir, R"({"images": [
        {"path": "level.png", "size": [54, 75], "frames": 5, "style": "level", "colour": "#e8a030"}]})");
    ASSERT_EQ(run.exitCode, 0);
    const QImage level(dir.filePath(QStringLiteral("out/level.png")));
    ASSERT_EQ(level.size(), QSize(54, 75));
    const QColor fill(0xe8, 0xa0, 0x30);
    const QColor knob(220, 224, 230);
    // Frame f: the fill reaches 45 * f / 4 pixels, the knob starts there.
    for (int frame = 0; frame < 5; ++frame) {
        const int top = frame * 15;
        const int at = 45 * frame / 4;
        SCOPED_TRACE(frame);
        if (at > 2) {
            EXPECT_EQ(level.pixelColor(at - 1, top + 7), fill);
        }
        EXPECT_EQ(level.pixelColor(at + 4, top + 7), knob);
        if (at + 10 < 53) {
            EXPECT_NE(level.pixelColor(at + 10, top + 7), fill);
        }
    }
}


// Every knob strip of every add-on's manifest, drawn as the build draws it:
// frame f points at f / (frames - 1) of the dial's sweep (-150 to 150 degrees),
// turning one way frame by frame, and its value arc grows from the start or,
// for a bipolar knob, from the top.
TEST(ImageGen, EveryKnobStripPointsWhereItsFrameStands)
{
    QJsonArray knobs;
    QDirIterator manifests(QStringLiteral(TOLLAN_SOURCE_DIR "/addons"), {QStringLiteral("manifest.json")}, QDir::Files,
                           QDirIterator::Subdirectories);
    while (manifests.hasNext()) {
        QFile file(manifests.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        const QJsonArray images = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("images")).toArray();
        for (const QJsonValue& value : images) {
            QJsonObject image = value.toObject();
            const QString path = image.value(QStringLiteral("path")).toString();
            if (!path.contains(QStringLiteral("_knb")))
                continue;
            EXPECT_EQ(image.value(QStringLiteral("style")).toString(), QStringLiteral("knob")) << qPrintable(path);
            image.insert(QStringLiteral("path"), QStringLiteral("%1/%2").arg(knobs.size()).arg(path));
            knobs.append(image);
        }
    }
    // The main editor's and the effect pages' strips at least.
    ASSERT_GE(knobs.size(), 15);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(runImageGen(dir, QJsonDocument(QJsonObject{{QStringLiteral("images"), knobs}}).toJson(), false).exitCode, 0);
    for (const QJsonValue& value : knobs) {
        const QJsonObject knob = value.toObject();
        const QString path = knob.value(QStringLiteral("path")).toString();
        SCOPED_TRACE(qPrintable(path));
        const QImage image = QImage(dir.filePath(QStringLiteral("out/") + path)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        const int frames = knob.value(QStringLiteral("frames")).toInt(1);
        ASSERT_GE(frames, 3);
        const int cellHeight = image.height() / frames;
        QRect area(0, 0, image.width(), cellHeight);
        const QJsonArray knobArea = knob.value(QStringLiteral("knobArea")).toArray();
        if (knobArea.size() == 4)
            area = QRect(knobArea.at(0).toInt(), knobArea.at(1).toInt(), knobArea.at(2).toInt(), knobArea.at(3).toInt());
        const QString arc = knob.value(QStringLiteral("arc")).toString(QStringLiteral("start"));
        double previous = -1000;
        for (int frame = 0; frame < frames; ++frame) {
            const QRect cellArea = area.translated(0, frame * cellHeight);
            const double degrees = knob_measure::knobPointerDegrees(image, cellArea);
            ASSERT_FALSE(std::isnan(degrees)) << "frame " << frame;
            // Monotone, within a pixel's wobble of a small knob.
            EXPECT_GE(degrees, previous - 2.0) << "frame " << frame;
            previous = std::max(previous, degrees);
            const double expected = -150.0 + 300.0 * frame / (frames - 1);
            EXPECT_NEAR(degrees, expected, 12.0) << "frame " << frame;
        }
        const int middle = (frames - 1) / 2;
        const QImage first = image.copy(area);
        const QImage centre = image.copy(area.translated(0, middle * cellHeight));
        const QImage last = image.copy(area.translated(0, (frames - 1) * cellHeight));
        EXPECT_NE(first, centre);
        EXPECT_NE(centre, last);
        EXPECT_NE(first, last);
        const auto [firstLeft, firstRight] = knob_measure::knobArcSides(image, area);
        const auto [lastLeft, lastRight] = knob_measure::knobArcSides(image, area.translated(0, (frames - 1) * cellHeight));
        if (arc == QLatin1String("centre")) {
            // Bipolar: all left at the start, all right at the end.
            EXPECT_GT(firstLeft, 0);
            EXPECT_LE(firstRight, firstLeft / 8);
            EXPECT_GT(lastRight, 0);
            EXPECT_LE(lastLeft, lastRight / 8);
        } else if (arc == QLatin1String("start")) {
            EXPECT_EQ(firstLeft + firstRight, 0);
            EXPECT_GT(lastLeft, 0);
            EXPECT_GT(lastRight, 0);
        } else {
            EXPECT_EQ(lastLeft + lastRight, 0);
        }
    }
}
