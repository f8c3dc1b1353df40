// The image manifests' reader: what it reads (values and defaults), what it
// refuses (with the file and the key), and every manifest of the add-ons.
#include "tools/manifest/ImageManifest.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

// gtest builds a new fixture for every test, so each has a temporary folder of its own; write()
// puts a manifest there and hands back the path the reader is called with.
class Manifest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // folder to write to.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Every call uses the same file name, and WriteOnly truncates it, so a test that loops over
    // many manifests has only the latest on disk. The returned path is also what the error texts
    // are expected to start with.
    QString write(const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(QStringLiteral("manifest.json")));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning QString does not allow. Comparing the size catches a short write. The bytes
        // may still be in QFile's buffer here; they are flushed when file is destroyed on return,
        // before the caller opens the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    }

    // Removes the folder and what was written into it when the fixture is destroyed.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Manifest, ReadsEveryKeyAndGivesTheDefaults)
{
    // The numbers have to fit as well as parse: the switch's 40 by 60 with 2 categories and 3
    // frames makes cells of 20 by 20, and the knob's 24 by 48 with 2 frames makes cells of 24 by
    // 24, which hold its area from 2 to 21. Two labels for three frames are accepted, as the
    // reader does not compare those counts.
    const QString file = write(R"({"comment": "c", "images": [
        {"path": "a/switch.png", "size": [40, 60], "frames": 3, "categories": 2, "style": "switch", "colour": "#102030",
         "offColour": "black", "labels": ["A", "B"], "litFrames": [0, 2], "litColumns": [1], "sizeFrom": "given",
         "comment": "why"},
        {"path": "panel.png", "size": [100, 50], "tabColour": "#ffffff", "labelArea": [1, 2, 10, 5],
         "tabs": [{"area": [0, 0, 5, 5], "label": "T", "lit": true}, {"area": [5, 0, 5, 5]}],
         "keys": {"at": [1, 2], "range": [36, 60], "octave": 70, "white": [10, 40], "black": [6, 25]}},
        {"path": "knob.png", "size": [24, 48], "frames": 2, "style": "knob", "knobArea": [2, 2, 20, 20], "arc": "centre"},
        {"path": "plain.png", "size": [9, 9]}]})");
    ImageManifest manifest;
    QString error;
    // Fatal, because the checks below index into images and would run past its end after a failed
    // read.
    ASSERT_TRUE(imageManifestRead(file, manifest, error)) << qPrintable(error);
    EXPECT_EQ(manifest.file, file);
    ASSERT_EQ(manifest.images.size(), 4);
    // The outer parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments; the lists below need them for the same reason.
    EXPECT_EQ(manifest.paths(), (QSet<QString>{QStringLiteral("a/switch.png"), QStringLiteral("panel.png"),
                                               QStringLiteral("knob.png"), QStringLiteral("plain.png")}));
    // Entries keep the order of the file, so the indexes 0 to 3 follow the JSON above.
    const ImageManifestEntry& button = manifest.images.at(0);
    EXPECT_EQ(button.path, QStringLiteral("a/switch.png"));
    EXPECT_EQ(QSize(button.width, button.height), QSize(40, 60));
    EXPECT_EQ(button.frames, 3);
    EXPECT_EQ(button.categories, 2);
    EXPECT_EQ(button.style, QStringLiteral("switch"));
    EXPECT_EQ(button.colour, QColor(0x10, 0x20, 0x30));
    // Given by name, while the other colours are given as #rrggbb, so both spellings are read.
    EXPECT_EQ(button.offColour, QColor(0, 0, 0));
    EXPECT_EQ(button.labels, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(button.litFrames, (QList<int>{0, 2}));
    EXPECT_EQ(button.litColumns, (QList<int>{1}));

    const ImageManifestEntry& panel = manifest.images.at(1);
    // This image names no style: the default must already count when its tabs, keys, labelArea and
    // tabColour are checked against the style.
    EXPECT_EQ(panel.style, QStringLiteral("panel"));
    EXPECT_EQ(panel.tabColour, QColor(255, 255, 255));
    EXPECT_EQ(panel.labelArea, QRect(1, 2, 10, 5));
    ASSERT_EQ(panel.tabs.size(), 2);
    EXPECT_EQ(panel.tabs.at(0).area, QRect(0, 0, 5, 5));
    EXPECT_EQ(panel.tabs.at(0).label, QStringLiteral("T"));
    EXPECT_TRUE(panel.tabs.at(0).lit);
    // The second tab gives neither "lit" nor "label", so this is the default of ImageManifestTab.
    EXPECT_FALSE(panel.tabs.at(1).lit);
    EXPECT_EQ(panel.keysAt, QPoint(1, 2));
    EXPECT_EQ(panel.keyLow, 36);
    EXPECT_EQ(panel.keyHigh, 60);
    EXPECT_EQ(panel.octaveWidth, 70);
    EXPECT_EQ(panel.whiteKey, QSize(10, 40));
    EXPECT_EQ(panel.blackKey, QSize(6, 25));

    const ImageManifestEntry& knob = manifest.images.at(2);
    EXPECT_EQ(knob.knobArea, QRect(2, 2, 20, 20));
    EXPECT_EQ(knob.arc, QStringLiteral("centre"));

    // Only path and size are given, so the values below are the member initialisers of
    // ImageManifestEntry; a default changed there has to be changed here.
    const ImageManifestEntry& plain = manifest.images.at(3);
    EXPECT_EQ(plain.frames, 1);
    EXPECT_EQ(plain.categories, 1);
    EXPECT_EQ(plain.style, QStringLiteral("panel"));
    EXPECT_EQ(plain.colour, QColor(0x80, 0x88, 0x90));
    EXPECT_EQ(plain.offColour, QColor(48, 52, 58));
    EXPECT_EQ(plain.tabColour, QColor(0xe1, 0x66, 0x00));
    EXPECT_TRUE(plain.labels.isEmpty() && plain.litFrames.isEmpty() && plain.tabs.isEmpty());
    EXPECT_TRUE(plain.labelArea.isNull() && plain.knobArea.isNull());
    EXPECT_EQ(plain.arc, QStringLiteral("start"));
    // -1 against 0. A keyboard that was read cannot look like this, since a range with its low
    // note above the high one is refused.
    EXPECT_LT(plain.keyHigh, plain.keyLow); // no keyboard
}

// A manifest that spells a key wrong, or gives a value of another kind, is
// refused with its file and the key, so that no picture is drawn from a default
// nobody meant.
TEST_F(Manifest, RefusesUnknownKeysAndWronglyTypedValues)
{
    // The rows without a manifest of their own describe an image of 9 by 9 pixels, and the last
    // group counts on that: 4 frames leave a remainder of 1, a label area of [5, 5, 9, 9] would
    // reach pixel 13 where the last is 8, and a tab with top 9 starts just below the cell.
    const struct {
        const char* name;
        const char* image; // one image's keys besides its path and size, or a whole manifest
        // Where the key alone would also match another refusal, the text goes further: "arc: one
        // of" stands for a wrong value, "arc: a key of knob images" for a wrong style.
        const char* said;  // in the error, besides the file
    } cases[] = {
        {"manifest key", R"({"images": [], "comments": "x"})", "comments"},
        {"images not a list", R"({"images": {}})", "images"},
        {"no images", R"({"comment": "x"})", "images"},
        {"manifest comment not a text", R"({"comment": 1, "images": []})", "comment"},
        {"image key", R"("colur": "#ffffff")", "colur"},
        {"image key case", R"("Frames": 2)", "Frames"},
        {"image not an object", R"({"images": ["a.png"]})", "images[0]"},
        {"path not a text", R"({"images": [{"path": 3, "size": [9, 9]}]})", "path"},
        {"path leaving the folder", R"({"images": [{"path": "../a.png", "size": [9, 9]}]})", "path"},
        {"absolute path", R"({"images": [{"path": "/tmp/a.png", "size": [9, 9]}]})", "path"},
        {"path twice", R"({"images": [{"path": "a.png", "size": [9, 9]}, {"path": "a.png", "size": [9, 9]}]})", "images[1] (a.png): path"},
        {"size not numbers", R"({"images": [{"path": "a.png", "size": ["9", "9"]}]})", "size"},
        {"size of three", R"({"images": [{"path": "a.png", "size": [9, 9, 9]}]})", "size"},
        {"frames a text", R"("frames": "3")", "frames"},
        {"frames a fraction", R"("frames": 1.5)", "frames"},
        {"categories a list", R"("categories": [1])", "categories"},
        {"style misspelt", R"("style": "swtich")", "style"},
        {"style not a text", R"("style": 2)", "style"},
        {"colour a number", R"("colour": 8421504)", "colour"},
        {"colour no colour", R"("colour": "nocolour")", "colour"},
        {"off colour a list", R"("offColour": [0, 0, 0])", "offColour"},
        {"tab colour no colour", R"("tabColour": "nocolour")", "tabColour"},
        {"labels a text", R"("labels": "A")", "labels"},
        {"a label a number", R"("labels": ["A", 2])", "labels"},
        {"lit frames a number", R"("style": "switch", "litFrames": 1)", "litFrames: a list"},
        {"lit frame a text", R"("style": "switch", "litFrames": ["1"])", "litFrames: a list"},
        {"lit column a text", R"("style": "switch", "litColumns": ["0"])", "litColumns: a list"},
        {"label area of three", R"("labelArea": [0, 0, 5])", "labelArea"},
        {"label area an object", R"("labelArea": {"left": 0})", "labelArea"},
        {"knob area texts", R"("style": "knob", "knobArea": ["0", "0", "9", "9"])", "knobArea: left"},
        {"arc misspelt", R"("style": "knob", "arc": "center")", "arc: one of"},
        {"arc not a text", R"("style": "knob", "arc": true)", "arc: one of"},
        {"tabs an object", R"("tabs": {"area": [0, 0, 5, 5]})", "tabs"},
        {"tab not an object", R"("tabs": [[0, 0, 5, 5]])", "tabs[0]"},
        {"tab key", R"("tabs": [{"area": [0, 0, 5, 5], "lable": "T"}])", "lable"},
        {"tab without area", R"("tabs": [{"label": "T"}])", "area"},
        {"tab label a number", R"("tabs": [{"area": [0, 0, 5, 5], "label": 1}])", "label"},
        {"tab lit a text", R"("tabs": [{"area": [0, 0, 5, 5], "lit": "yes"}])", "lit"},
        {"keys a list", R"("keys": [1, 2])", "keys"},
        {"keys key", R"("keys": {"at": [0, 0], "range": [0, 12], "octave": 7, "white": [1, 5], "black": [1, 3], "low": 0})", "low"},
        {"keys without octave", R"("keys": {"at": [0, 0], "range": [0, 12], "white": [1, 5], "black": [1, 3]})", "octave"},
        {"keys range texts", R"("keys": {"at": [0, 0], "range": ["C1", "C2"], "octave": 7, "white": [1, 5], "black": [1, 3]})", "range"},
        {"size from a number", R"("sizeFrom": 1)", "sizeFrom"},
        {"comment a list", R"("comment": ["x"])", "comment"},
        // Keys the image's style does not draw.
        {"arc on a panel", R"("arc": "centre")", "arc: a key of knob images"},
        {"lit columns on a lamp", R"("style": "lamp", "litColumns": [0])", "litColumns"},
        {"tabs on a knob", R"("style": "knob", "tabs": [{"area": [0, 0, 5, 5]}])", "tabs"},
        {"labels on a lamp", R"("style": "lamp", "labels": ["A"])", "labels"},
        // Values of the right kind that do not fit.
        {"height not a whole number of frames", R"("frames": 4)", "frames"},
        {"width not a whole number of categories", R"("categories": 4)", "categories"},
        {"label area outside the cell", R"("labelArea": [5, 5, 9, 9])", "labelArea"},
        {"tab outside the cell", R"("tabs": [{"area": [0, 9, 5, 5]}])", "tabs[0]: area"},
        {"keys beyond the notes", R"("keys": {"at": [0, 0], "range": [0, 128], "octave": 7, "white": [1, 5], "black": [1, 3]})", "range"},
    };
    for (const auto& c : cases) {
        // All rows fail on the same lines below, so the trace adds the row's name to the message.
        SCOPED_TRACE(c.name);
        // A row that begins with a brace is used as it stands. Any other is set behind the path
        // and size of one image, so it must be keys with their values and no comma at the end; a
        // row that is about the path or size itself has to be a whole manifest.
        const QByteArray text = QByteArray(c.image).startsWith('{')
                                    ? QByteArray(c.image)
                                    : R"({"images": [{"path": "a.png", "size": [9, 9], )" + QByteArray(c.image) + "}]}";
        const QString file = write(text);
        ImageManifest manifest;
        QString error;
        EXPECT_FALSE(imageManifestRead(file, manifest, error)) << text.constData();
        // The separator is asked for too, which holds for every message the reader makes with
        // fail().
        EXPECT_TRUE(error.startsWith(file + QStringLiteral(": "))) << qPrintable(error);
        // The path is cut off first, so that a temporary folder whose name happens to contain the
        // word cannot satisfy the check.
        EXPECT_TRUE(error.mid(file.size()).contains(QLatin1String(c.said))) << qPrintable(error);
    }
}

// These refusals come from readJsonObject and not from the reader's own checks, so only the file's
// name is asked for, without the separator after it.
TEST_F(Manifest, AFileThatIsNoJsonObjectIsRefusedWithItsName)
{
    // Broken JSON first, then valid JSON whose top level is a list.
    for (const char* text : {"{images: ", "[]"}) {
        const QString file = write(text);
        ImageManifest manifest;
        QString error;
        EXPECT_FALSE(imageManifestRead(file, manifest, error)) << text;
        EXPECT_TRUE(error.startsWith(file)) << qPrintable(error);
    }
    ImageManifest manifest;
    QString error;
    // The folder is new and this test writes only manifest.json, so there is no file of this name
    // to open.
    EXPECT_FALSE(imageManifestRead(m_dir.filePath(QStringLiteral("none.json")), manifest, error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.json"))) << qPrintable(error);
}

// The build draws every manifest of the add-ons: each reads.
TEST(Manifests, EveryManifestOfTheAddOnsReads)
{
    // TOLLAN_SOURCE_DIR is joined to the text beside it at compile time, so it must be defined as
    // a string literal. Any file named manifest.json below the folder is picked up, however deep,
    // and has to be an image manifest.
    QDirIterator found(QStringLiteral(TOLLAN_SOURCE_DIR "/addons"), {QStringLiteral("manifest.json")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int read = 0;
    while (found.hasNext()) {
        const QString file = found.next();
        ImageManifest manifest;
        QString error;
        // Not fatal, so one run reports every manifest that does not read, each with its own
        // error.
        EXPECT_TRUE(imageManifestRead(file, manifest, error)) << qPrintable(error);
        // The reader accepts an empty list of images, so this has to be asked separately.
        EXPECT_FALSE(manifest.images.isEmpty()) << qPrintable(file);
        ++read;
    }
    // The main editor's, each effect's and each dialog add-on's.
    EXPECT_GE(read, 18);
}
