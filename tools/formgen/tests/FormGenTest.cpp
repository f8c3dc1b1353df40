// The form generator as a build step runs it: a description in, a form header
// out, or a refusal naming the file and the row. A fixture form is also built
// into this program and set up on a real page.
#include "ui_FormFixture.h"

#include "FormGen.h"
#include "framework/utilities/testing/InProcessMain.h"

#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// What one generator run left behind. The exit code starts at -1, which matches neither the 0 nor
// the 1 the tests expect, so a run that never started fails both kinds of check.
struct FormGenRun {
    int exitCode = -1;
    QString errors;
    // Empty both when the generator wrote no file and when the file could not be read; the refusal
    // tests take empty as "not written".
    QByteArray header;
};

// Gives the whole file, or an empty array when it cannot be opened. A missing file and an empty
// one therefore look the same, and callers that care must check for emptiness first.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the generator on one description with the program's own class list and manifest, five
// arguments and no layout. The header goes to a temporary folder that is deleted on return, so its
// bytes are copied into the result here.
FormGenRun runFormGen(const QString& description, const QString& styles)
{
    QTemporaryDir out;
    if (!out.isValid())
        return {};
    // The output name stays the same whatever form is described. The header's first line names the
    // description and not this file, so the fixed name does not show in the text the tests
    // compare.
    const QString header = out.filePath(QStringLiteral("ui_Form.h"));
    // The generator's main function is called inside this process, with its exit code and error
    // text captured, so no built executable has to be found or started.
    const in_process::Run ran = in_process::runMain(
        formGenMain, "tollan_formgen",
        {description.toStdString(), TOLLAN_FORMGEN_CLASSES, styles.toStdString(), TOLLAN_FORMGEN_MANIFEST,
         header.toStdString()});
    FormGenRun run;
    run.exitCode = ran.exitCode;
    run.errors = QString::fromStdString(ran.errors);
    // Must happen before the return, while the temporary folder still exists.
    run.header = readAll(header);
    return run;
}

// The generator over a page's description in dir, writing its header and layout there.
in_process::Run runFormGenWithLayout(const QTemporaryDir& dir)
{
    // The sixth argument, which runFormGen leaves out, asks for the layout as well. The caller
    // must have written Page.json into dir, and both outputs stay readable for as long as dir
    // lives.
    return in_process::runMain(formGenMain, "tollan_formgen",
                               {dir.filePath(QStringLiteral("Page.json")).toStdString(), TOLLAN_FORMGEN_CLASSES,
                                TOLLAN_FORMGEN_FIXTURES "/golden/styles.json", TOLLAN_FORMGEN_MANIFEST,
                                dir.filePath(QStringLiteral("ui_Page.h")).toStdString(),
                                dir.filePath(QStringLiteral("Page.layout.json")).toStdString()});
}

TEST(FormGen, FiveRowFixtureGivesTheGoldenHeader)
{
    const QString fixtures = QStringLiteral(TOLLAN_FORMGEN_FIXTURES "/golden/");
    const FormGenRun run = runFormGen(fixtures + QStringLiteral("Fixture.json"), fixtures + QStringLiteral("styles.json"));
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.errors);
    const QByteArray golden = readAll(fixtures + QStringLiteral("ui_Fixture.h"));
    // A golden file that cannot be found reads as empty. Stopping here reports that as its own
    // failure instead of as a difference in the whole header.
    ASSERT_FALSE(golden.isEmpty());
    // The comparison is exact to the byte, so a change in spacing, include order or statement
    // order in the generator's output also needs a new golden file.
    EXPECT_EQ(run.header.toStdString(), golden.toStdString());
}

// One description with a single fault each, refused with the file and the row.
TEST(FormGen, DescriptionsThatDoNotFitAreRefusedWithFileAndRow)
{
    struct Case {
        // Shown by the trace when a check fails, since all cases run through the same loop body.
        const char* name;
        // Pasted in directly after "rows": and before the closing brace. A case about the page
        // itself can therefore end the array and go on with further keys of the form, as the
        // "settings" and "connections" cases do.
        const char* rows;
        const char* message; // expected in the refusal
    };
    // Rows are counted from 1, after repeats are expanded. In the repeat case k runs from 1 to 3
    // over two rows, giving a1, b, a2, b and so on: the second b is row 4 and clashes with row 2.
    // In the division case k is 0, so "1 / k" has no value and the geometry is refused as not
    // being four integers.
    const Case cases[] = {
        {"duplicate name",
         R"j([{"name": "a", "class": "QFrame", "geometry": [0, 0, 1, 1]},
             {"name": "a", "class": "QFrame", "geometry": [0, 0, 1, 1]}])j",
         "row 2 (a): duplicate name a"},
        {"parent made later",
         R"j([{"name": "a", "class": "QFrame", "parent": "b", "geometry": [0, 0, 1, 1]},
             {"name": "b", "class": "QFrame", "geometry": [0, 0, 1, 1]}])j",
         "row 1 (a): parent b is not made before this row"},
        {"parent not a widget",
         R"j([{"name": "a", "class": "CExpress", "geometry": [0, 0, 1, 1]},
             {"name": "b", "class": "QFrame", "parent": "a", "geometry": [0, 0, 1, 1]}])j",
         "row 2 (b): parent a is not a widget"},
        {"name that is a keyword", R"j([{"name": "delete", "class": "QFrame", "geometry": [0, 0, 1, 1]}])j",
         "row 1 (delete): delete cannot be a member's name"},
        {"name of a font of setupUi", R"j([{"name": "font1", "class": "QFrame", "geometry": [0, 0, 1, 1]}])j",
         "row 1 (font1): font1 cannot be a member's name"},
        {"unknown class", R"j([{"name": "a", "class": "CNoSuchWidget", "geometry": [0, 0, 1, 1]}])j",
         "row 1 (a): unknown class CNoSuchWidget"},
        {"unknown preset", R"j([{"name": "a", "class": "CPopupDial_tollan", "preset": "nope", "geometry": [0, 0, 1, 1]}])j",
         "row 1 (a): unknown preset nope"},
        {"preset of another class",
         R"j([{"name": "a", "class": "CTextSlider_tollan", "preset": "dial", "geometry": [0, 0, 1, 1]}])j",
         "row 1 (a): preset dial is for CPopupDial_tollan"},
        {"unknown property",
         R"j([{"name": "a", "class": "CPopupDial_tollan", "geometry": [0, 0, 1, 1], "settings": [["noSuchThing", 1]]}])j",
         "row 1 (a): unknown property noSuchThing"},
        {"unknown text property",
         R"j([{"name": "a", "class": "QFrame", "geometry": [0, 0, 1, 1], "texts": [["namedAddress", "x"]]}])j",
         "row 1 (a): unknown property namedAddress"},
        {"image not in the manifest",
         R"j([{"name": "a", "class": "CPopupDial_tollan", "geometry": [0, 0, 1, 1],
              "settings": [["combinedImage", ":/img/common/nbqe_no_such.png"]]}])j",
         "row 1 (a): combinedImage: image \":/img/common/nbqe_no_such.png\" is no path of the add-on's manifest"},
        {"image outside the resources",
         R"j([{"name": "a", "class": "CPopupDial_tollan", "geometry": [0, 0, 1, 1],
              "settings": [["combinedImage", "/tmp/knob.png"]]}])j",
         "is no path of the add-on's manifest"},
        {"envelope type after the address",
         R"j([{"name": "a", "class": "CEnvelopeEdit_tollan", "geometry": [0, 0, 1, 1],
              "texts": [["namedAddress", "FCkVoiceElementParam8/kAegAttackTime"], ["envelopeType", 1]]}])j",
         "row 1 (a): envelopeType is set after the address"},
        {"undo list after the address",
         R"j([{"name": "a", "class": "CVPopup_tollan", "geometry": [0, 0, 1, 1],
              "texts": [["namedAddress", "x"], ["undoNamedAddressList", "x"]]}])j",
         "row 1 (a): undoNamedAddressList is set after the address"},
        {"address in setupUi",
         R"j([{"name": "a", "class": "CVPopup_tollan", "geometry": [0, 0, 1, 1], "settings": [["namedAddress", "x"]]}])j",
         "row 1 (a): the address is a text"},
        {"row inside a repeat names its expansion",
         R"j([{"repeat": "k", "range": [1, 3], "rows": [
              {"name": "a${k}", "class": "QFrame", "geometry": [0, 0, 1, 1]},
              {"name": "b", "class": "QFrame", "geometry": [0, 0, 1, 1]}]}])j",
         "row 4 (b): duplicate name b (row 2)"},
        {"unknown variable", R"j([{"name": "a${N}", "class": "QFrame", "geometry": [0, 0, 1, 1]}])j",
         "row 1 (a${N}): unknown variable N"},
        {"division by zero",
         R"j([{"repeat": "k", "range": [0, 0], "rows": [{"name": "a", "class": "QFrame", "geometry": ["1 / k", 0, 1, 1]}]}])j",
         "row 1 (a): geometry needs 4 integers"},
        {"wrong value type",
         R"j([{"name": "a", "class": "CPopupDial_tollan", "geometry": [0, 0, 1, 1], "settings": [["tableId", "five"]]}])j",
         "row 1 (a): tableId needs an integer"},
        {"geometry missing", R"j([{"name": "a", "class": "QFrame"}])j", "row 1 (a): geometry is [left, top, width, height]"},
        {"colour by an unknown name",
         R"j([{"name": "a", "class": "CTextSlider_tollan", "geometry": [0, 0, 1, 1],
              "settings": [["foregroundColor", "orange"]]}])j",
         "row 1 (a): foregroundColor needs [red, green, blue], [red, green, blue, alpha] or a shared ink (valueInk)"},
        {"unknown page property",
         R"j([{"name": "a", "class": "QFrame", "geometry": [0, 0, 1, 1]}], "settings": [["noSuchThing", 1]])j",
         "the form: unknown property noSuchThing of QWidget"},
        {"page text of a row's class only",
         R"j([{"name": "a", "class": "QFrame", "geometry": [0, 0, 1, 1]}], "texts": [["namedAddress", "x"]])j",
         "the form: unknown property namedAddress of QWidget"},
        {"page settings not pairs",
         R"j([{"name": "a", "class": "QFrame", "geometry": [0, 0, 1, 1]}], "settings": [["windowTitle"]])j",
         "the form's settings and texts are [property, value] pairs"},
        {"connection to no row",
         R"j([{"name": "a", "class": "QFrame", "geometry": [0, 0, 1, 1]}],
             "connections": [{"sender": "a", "signal": "clicked()", "receiver": "z", "slot": "close()"}])j",
         "connection: z is no row of the form"},
    };
    const QString styles = QStringLiteral(TOLLAN_FORMGEN_FIXTURES "/golden/styles.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no description or output from an earlier case can affect
        // the next.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The file name has to match the form's name: a form called Form is described in
        // Form.json. Any other name would bring a refusal of its own in place of the one under
        // test.
        const QString path = dir.filePath(QStringLiteral("Form.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(R"({"form": "Form", "size": [515, 540], "rows": )") + c.rows + "}");
        // Writes out what QFile still buffers. Without it the generator, which opens the same path
        // itself, could read a shortened description.
        file.close();
        const FormGenRun run = runFormGen(path, styles);
        // Exactly 1 and not merely non-zero, so that the -1 of a run that never started does not
        // pass for a refusal.
        EXPECT_EQ(run.exitCode, 1) << qPrintable(run.errors);
        EXPECT_TRUE(run.header.isEmpty()); // nothing is written for a refused form
        // The path is expected in full, just as it was handed in, followed by a colon and a space.
        EXPECT_TRUE(run.errors.contains(path + QStringLiteral(": "))) << qPrintable(run.errors);
        // A part of the text is enough, which lets a case leave out the row prefix, as the image
        // outside the resources does.
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << qPrintable(run.errors);
    }
}

// A colour named "valueInk" is the ink the code shares: the header takes it
// from its own header, so a change of the ink reaches every form.
TEST(FormGen, TheSharedValueInkComesFromItsHeader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Form.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The colour is given as a string here, where other descriptions give a list of numbers such
    // as [234, 113, 0]. valueInk is the name the refusal for "orange" offers.
    file.write(R"j({"form": "Form", "size": [100, 50], "rows": [
        {"name": "value", "class": "CTextSlider_tollan", "geometry": [5, 30, 29, 10],
         "settings": [["foregroundColor", "valueInk"]]}]})j");
    file.close();
    const FormGenRun run = runFormGen(path, QStringLiteral(TOLLAN_FORMGEN_FIXTURES "/golden/styles.json"));
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.errors);
    // The header must bring in the include by itself, because the setter line below names a
    // constant declared there.
    EXPECT_TRUE(run.header.contains("#include \"framework/utilities/ValueInk.h\"\n"));
    // The constant appears by name. Its number written out would compile just as well but would
    // stay behind when the ink changes.
    EXPECT_TRUE(run.header.contains("QColor::fromRgba(NS_Utilities_tollan::kValueInk)"));
}

namespace {

// Replaces the file's content, since WriteOnly truncates, and the caption test relies on that to
// overwrite its table. The file is closed when the local goes out of scope, so the bytes are on
// disk before a caller starts the generator. A short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A base form for the deriving descriptions: two repeated dials, a text and a colour.
const char kDeriveBase[] = R"j({"form": "Base", "size": [100, 50], "rows": [
  {"repeat": "N", "range": [1, 2], "rows": [
    {"name": "dial${N}", "class": "CPopupDial_tollan", "geometry": ["10 * N", 5, 23, 23],
     "texts": [["namedAddress", "FCkVoiceElementParam8/kFilterCutoffScalingOffset${N}"]]}]},
  {"name": "value", "class": "CTextSlider_tollan", "geometry": [5, 30, 29, 10],
   "settings": [["foregroundColor", [234, 113, 0]]],
   "texts": [["formatLabel", "%.0f"],
             ["namedAddress", "FCkVoiceElementParam8/kFilterCutoffScalingOffset1"]]}]})j";

} // namespace

// A description derived by replacements gives the header of the description
// written out with the replaced values.
// The layout a caption table is drawn from: repeats expanded, formula
// geometry evaluated, every row in page coordinates through its parents.
TEST(FormGen, LayoutGivesRowsInPageCoordinates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A parent away from the origin and a repeated child with a formula: both have to be worked
    // out before the layout can give page coordinates.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Page.json")), R"j({"form": "Page", "size": [200, 100],
      "background": ":/img/editor/nbqe_bak_lfo.png", "rows": [
        {"name": "panel", "class": "QFrame", "geometry": [10, 20, 150, 60]},
        {"repeat": "N", "range": [1, 2], "rows": [
          {"name": "dial${N}", "class": "CPopupDial_tollan", "parent": "panel", "geometry": ["5 + 30 * (N - 1)", 7, 23, 23],
           "texts": [["namedAddress", "FEkVoiceCommonParam8/kLfoBox${N}Depth"]]}]}]})j"));
    const QString layout = dir.filePath(QStringLiteral("Page.layout.json"));
    const in_process::Run run = runFormGenWithLayout(dir);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // A layout that is missing or is no JSON gives an empty object here, which the row count below
    // then reports.
    const QJsonObject object = QJsonDocument::fromJson(readAll(layout)).object();
    EXPECT_EQ(object.value(QStringLiteral("background")).toString(), QStringLiteral(":/img/editor/nbqe_bak_lfo.png"));
    const QJsonArray rows = object.value(QStringLiteral("rows")).toArray();
    // One panel plus the two dials of the repeat; the repeat itself is no row of the layout.
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject second = rows.at(2).toObject();
    EXPECT_EQ(second.value(QStringLiteral("name")).toString(), QStringLiteral("dial2"));
    EXPECT_EQ(second.value(QStringLiteral("parent")).toString(), QStringLiteral("panel"));
    // For N = 2 the formula gives 5 + 30 * 1 = 35. The panel's offset of 10 and 20 is added, so
    // the dial lies at 35 + 10 = 45 and 7 + 20 = 27. Width and height stay as written.
    EXPECT_EQ(second.value(QStringLiteral("geometry")).toArray(), (QJsonArray{45, 27, 23, 23}));
    // The variable is replaced inside texts too, not just in names and geometry.
    EXPECT_EQ(second.value(QStringLiteral("namedAddress")).toString(), QStringLiteral("FEkVoiceCommonParam8/kLfoBox2Depth"));
}

// A form with a caption table beside it gets the table's states in its class:
// the picture of each state and combination of switches, by name; a table
// naming a picture the manifest lacks is refused with its file and key. The
// depfile names the table, and a second run leaves the unchanged header alone.
TEST(FormGen, ACaptionTableGivesTheFormItsStatePictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The background given here is the picture the state "normal" falls back on, because the table
    // below names none for it.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Page.json")), R"j({"form": "Page", "size": [200, 100],
      "background": ":/img/editor/nbqe_bak_lfo.png", "rows": [
        {"name": "dial", "class": "CPopupDial_tollan", "geometry": [5, 7, 23, 23]}]})j"));
    // The table is not among the arguments of the run. It is found beside Page.json by its name,
    // so renaming either file would break the link between them.
    const QString table = dir.filePath(QStringLiteral("Page.captions.json"));
    // Covers both ways to a picture. "normal" takes the form's background and has one switch,
    // which makes two combinations; "drum" names its own picture and has no switch.
    ASSERT_TRUE(writeFile(table, R"j({"form": "Page", "title": "Page", "states": [
        {"name": "normal", "switches": [{"name": "tempo", "hides": ["dial"]}]},
        {"name": "drum", "picture": ":/img/editor/nbqe_bak_filter.png"}],
      "captions": [{"controls": ["dial"], "text": "Dial", "place": "above"}]})j"));
    const QString header = dir.filePath(QStringLiteral("ui_Page.h"));
    const QString depfile = dir.filePath(QStringLiteral("Page.d"));
    // Used three times with the same arguments: for the first build, for a rebuild with nothing
    // changed, and after the table is overwritten. The captures are references, and the result is
    // the exit code with the error text.
    auto run = [&] {
        const in_process::Run ran = in_process::runMain(
            formGenMain, "tollan_formgen",
            {"--depfile", depfile.toStdString(), dir.filePath(QStringLiteral("Page.json")).toStdString(), TOLLAN_FORMGEN_CLASSES,
             TOLLAN_FORMGEN_FIXTURES "/golden/styles.json", TOLLAN_FORMGEN_MANIFEST, header.toStdString()});
        return std::pair(ran.exitCode, QString::fromStdString(ran.errors));
    };
    ASSERT_EQ(run().first, 0);
    const QString text = QString::fromUtf8(readAll(header));
    EXPECT_TRUE(text.contains(QStringLiteral("enum class CaptionState { normal, drum };"))) << qPrintable(text);
    // Each switch is one bit of a mask. tempo is the first and so has the value 1, which is the 1u
    // in the table rows below.
    EXPECT_TRUE(text.contains(QStringLiteral("enum : unsigned { tempo = 1u << 0 };")));
    // With no switch on, a state shows its plain picture. With tempo on, the switch's name is
    // added before the extension: nbqe_bak_lfo.png becomes nbqe_bak_lfo_tempo.png. The drum
    // picture comes straight from the table.
    for (const char* row : {"{CaptionState::normal, 0u, \":/img/editor/nbqe_bak_lfo.png\"}",
                            "{CaptionState::normal, 1u, \":/img/editor/nbqe_bak_lfo_tempo.png\"}",
                            "{CaptionState::drum, 0u, \":/img/editor/nbqe_bak_filter.png\"}"})
        EXPECT_TRUE(text.contains(QLatin1String(row))) << row;
    // The build's command line does not mention the table, so this entry is what lets a change of
    // the table alone bring about a new header.
    EXPECT_TRUE(QString::fromUtf8(readAll(depfile)).contains(QFileInfo(table).absoluteFilePath()));

    // Unchanged: not written again.
    QFile written(header);
    // An hour back, so that a rewrite shows clearly. Two runs within the same second would
    // otherwise leave times too close to tell apart.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    // setFileTime needs an open file. ReadWrite keeps the content, where WriteOnly would empty the
    // header and so force the very rewrite the test rules out.
    ASSERT_TRUE(written.open(QIODevice::ReadWrite) && written.setFileTime(old, QFileDevice::FileModificationTime));
    written.close();
    ASSERT_EQ(run().first, 0);
    // Compared in whole seconds, because a file system may keep less of the fraction than
    // QDateTime carries.
    EXPECT_EQ(QFileInfo(header).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    // Overwrites the table and leaves the description as it was, so the refusal can only come from
    // the new picture path.
    ASSERT_TRUE(writeFile(table, R"j({"form": "Page", "title": "Page", "states": [
        {"name": "normal"}, {"name": "drum", "picture": ":/img/editor/gone.png"}], "captions": []})j"));
    const auto [exitCode, errors] = run();
    EXPECT_NE(exitCode, 0);
    // The fault has to be reported against the table and not against Page.json, which is the file
    // the command line names.
    EXPECT_TRUE(errors.contains(table) && errors.contains(QStringLiteral("gone.png"))) << qPrintable(errors);
}

// A picture is handed to its setter as the path (the widget decodes it when
// first drawn), checked against the manifest as an image is, and the layout
// names it as the element's picture.
TEST(FormGen, APictureGoesToTheWidgetAsItsPathAndIntoTheLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Page.json")), R"j({"form": "Page", "size": [290, 522], "rows": [
        {"name": "background", "class": "CExpress", "geometry": [0, 0, 290, 522],
         "settings": [["backgroundPicture", ":/img/mixer/nbqe_bak_part_mix_s.png"]]}]})j"));
    const QString layout = dir.filePath(QStringLiteral("Page.layout.json"));
    const in_process::Run run = runFormGenWithLayout(dir);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const QByteArray header = readAll(dir.filePath(QStringLiteral("ui_Page.h")));
    // The setter receives a string. Images of the golden header go through sharedPicture instead,
    // which hands the widget a pixmap.
    EXPECT_TRUE(header.contains(
        "background->setBackgroundPicture(QString::fromUtf8(\":/img/mixer/nbqe_bak_part_mix_s.png\"));"))
        << header.toStdString();
    // The description sets no image besides this picture, so finding the word at all would mean
    // the picture was loaded during setup.
    EXPECT_FALSE(header.contains("sharedPicture"));
    const QJsonArray rows = QJsonDocument::fromJson(readAll(layout)).object().value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).toObject().value(QStringLiteral("picture")).toString(),
              QStringLiteral(":/img/mixer/nbqe_bak_part_mix_s.png"));

    // The same property with a path the manifest lacks. The path still has the form of a resource,
    // so its prefix alone is not enough to let it through.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Bad.json")), R"j({"form": "Bad", "size": [10, 10], "rows": [
        {"name": "background", "class": "CExpress", "geometry": [0, 0, 10, 10],
         "settings": [["backgroundPicture", ":/img/mixer/nbqe_no_such.png"]]}]})j"));
    // runFormGen is enough here, since a refused form has no layout to look at.
    const FormGenRun bad = runFormGen(dir.filePath(QStringLiteral("Bad.json")),
                                      QStringLiteral(TOLLAN_FORMGEN_FIXTURES "/golden/styles.json"));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.errors.contains(QStringLiteral("is no path of the add-on's manifest"))) << qPrintable(bad.errors);
}

// The manifest the forms' pictures are checked against is read by its one
// reader: a misspelt key there stops the form, with the manifest's file and the key.
TEST(FormGen, AManifestWithAMisspeltKeyIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString manifest = dir.filePath(QStringLiteral("manifest.json"));
    // One entry that is in order apart from the key "colur", so the refusal cannot be about
    // anything else.
    ASSERT_TRUE(writeFile(manifest, R"j({"images": [{"path": "a.png", "size": [9, 9], "colur": "#ffffff"}]})j"));
    const QString header = dir.filePath(QStringLiteral("ui_Form.h"));
    // Called directly because runFormGen passes the program's own manifest. The description,
    // classes and styles are the golden ones, which are known to give a header, so the manifest is
    // the one thing that can fail.
    const in_process::Run run = in_process::runMain(
        formGenMain, "tollan_formgen",
        {TOLLAN_FORMGEN_FIXTURES "/golden/Fixture.json", TOLLAN_FORMGEN_CLASSES, TOLLAN_FORMGEN_FIXTURES "/golden/styles.json",
         manifest.toStdString(), header.toStdString()});
    EXPECT_EQ(run.exitCode, 1);
    // Images are counted from 0 here, as an index into the list, while rows of a form are counted
    // from 1. The path in brackets identifies the entry as well.
    EXPECT_NE(run.errors.find(manifest.toStdString() + ": images[0] (a.png): unknown key \"colur\""), std::string::npos)
        << run.errors;
    // The check asks for the file itself, so even an empty header left behind would fail it.
    EXPECT_FALSE(QFileInfo::exists(header));
}

// Takes one base two ways and compares the results: once through the generator's own derive and
// replace, once by editing the base's text with plain byte replacements. The two must agree to the
// byte.
TEST(FormGen, DerivedDescriptionGivesTheHeaderOfItsWrittenOutForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Base.json")), kDeriveBase));
    // The replacements name the texts as the base writes them, with ${N} still unexpanded, and the
    // colour list is one value. Each has to match something, since a replacement that changes
    // nothing is refused.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Derived.json")), R"j({"derive": "Base", "replace": [
      ["Base", "Derived"],
      ["dial${N}", "ampDial${N}"],
      ["FCkVoiceElementParam8/kFilterCutoffScalingOffset${N}",
       "FCkVoiceElementParam8/kLevelScalingOffset${N}"],
      ["FCkVoiceElementParam8/kFilterCutoffScalingOffset1", "FCkVoiceElementParam8/kLevelScalingOffset1"],
      [[234, 113, 0], [255, 0, 0]]]})j"));
    // Both descriptions hold a form called Derived and so both must be named Derived.json, which
    // one folder cannot hold twice.
    QTemporaryDir plainDir;
    ASSERT_TRUE(plainDir.isValid());
    QByteArray plain(kDeriveBase);
    // The quotes are part of the search, so only a string that is exactly Base is touched.
    plain.replace("\"Base\"", "\"Derived\"");
    plain.replace("dial${N}", "ampDial${N}");
    // This one edit reaches both addresses, the one with ${N} and the one ending in 1. The
    // derivation above needs a pair for each.
    plain.replace("kFilterCutoffScaling", "kLevelScaling");
    plain.replace("[234, 113, 0]", "[255, 0, 0]");
    ASSERT_TRUE(writeFile(plainDir.filePath(QStringLiteral("Derived.json")), plain));

    const QString styles = QStringLiteral(TOLLAN_FORMGEN_FIXTURES "/golden/styles.json");
    const FormGenRun derived = runFormGen(dir.filePath(QStringLiteral("Derived.json")), styles);
    ASSERT_EQ(derived.exitCode, 0) << qPrintable(derived.errors);
    const FormGenRun written = runFormGen(plainDir.filePath(QStringLiteral("Derived.json")), styles);
    ASSERT_EQ(written.exitCode, 0) << qPrintable(written.errors);
    // Only the first line names the description the header came from: both are Derived.json.
    EXPECT_EQ(derived.header.toStdString(), written.header.toStdString());
    // Equal headers would not show that the replacements did anything, so these lines look for the
    // new values themselves. ampDial2 also proves that the repeat was expanded after its name had
    // been replaced.
    EXPECT_TRUE(derived.header.contains("class Ui_Derived"));
    EXPECT_TRUE(derived.header.contains("ampDial2"));
    EXPECT_TRUE(derived.header.contains("QColor(255, 0, 0)"));
    // Neither address of the base may be left over, whether from the repeated dials or from the
    // single text.
    EXPECT_FALSE(derived.header.contains("kFilterCutoffScaling"));
}

TEST(FormGen, DerivingDescriptionsThatDoNotFitAreRefused)
{
    struct Case {
        const char* name;
        // The whole file, unlike the rows of the other table, since the faults here lie in the
        // outer keys.
        const char* description; // Derived.json, beside Base.json and Self.json
        const char* message;
    };
    // Replacements are counted from 1, so the third pair is the one that changes nothing. In the
    // last case the pairs are fine but leave the name Base in place, and a form Base does not
    // belong in Derived.json.
    const Case cases[] = {
        {"replacement that changes nothing",
         R"j({"derive": "Base",
              "replace": [["Base", "Derived"], ["dial${N}", "knob${N}"], ["noSuchValue", "x"]]})j",
         "replacement 3 changes nothing in Base"},
        {"base that derives itself", R"j({"derive": "Self", "replace": [["Self", "Derived"]]})j",
         "the base Self derives itself"},
        {"missing base", R"j({"derive": "Nowhere", "replace": [["Nowhere", "Derived"]]})j",
         "cannot read the base"},
        {"rows beside the derivation",
         R"j({"derive": "Base", "replace": [["Base", "Derived"]], "rows": []})j",
         "holds only derive and replace, not rows"},
        {"base outside the folder", R"j({"derive": "../Base", "replace": [["Base", "Derived"]]})j",
         "derive names a form of the same folder"},
        {"no replacements", R"j({"derive": "Base", "replace": []})j", "replace is a list of [from, to]"},
        {"replacement that is no pair", R"j({"derive": "Base", "replace": [["Base"]]})j",
         "replacement 1 is no [from, to]"},
        {"derived form keeps the base's name",
         R"j({"derive": "Base", "replace": [["dial${N}", "knob${N}"]]})j",
         "the form Base must be described in Base.json"},
    };
    const QString styles = QStringLiteral(TOLLAN_FORMGEN_FIXTURES "/golden/styles.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Base.json and Self.json are written for every case, whether it uses them or not, so the
        // cases differ in Derived.json alone.
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Base.json")), kDeriveBase));
        // Self is a proper derivation of Base. Deriving from it would make a chain of two steps,
        // and that is what the generator refuses.
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Self.json")),
                              R"j({"derive": "Base", "replace": [["Base", "Self"]]})j"));
        const QString path = dir.filePath(QStringLiteral("Derived.json"));
        ASSERT_TRUE(writeFile(path, c.description));
        const FormGenRun run = runFormGen(path, styles);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(run.errors);
        EXPECT_TRUE(run.header.isEmpty());
        // Derived.json is named even when the trouble lies with the base, as with one that is
        // missing or derives itself.
        EXPECT_TRUE(run.errors.contains(path)) << qPrintable(run.errors);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << qPrintable(run.errors);
    }
}

// The page a form is set up on: the page bases are picture frames.
class FixturePage : public CBgFrame_tollan, public Ui::FormFixture {
public:
    // The frame base is fully constructed before this body runs, so setupUi can parent its widgets
    // to it. The form's pointers come in through the second base, which is why tests reach them as
    // members of the page.
    FixturePage() { setupUi(this); }
};

// Records what retranslateUi hands to the translator, and hands it back unchanged.
class RecordingTranslator : public QTranslator {
public:
    // Qt calls this for every string it looks up while the translator is installed. The method is
    // const, hence the mutable list it writes to.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // The generated strings are UTF-8: the trim label is written as \357\254\202 and has to
        // arrive as the one character U+FB02.
        seen.append({QString::fromUtf8(context), QString::fromUtf8(source)});
        // A null string tells Qt there is no translation here, so it goes on to the source text. A
        // string that was empty but not null would be taken as the translation and blank the
        // widget.
        return {};
    }
    // No catalogue is loaded, so the base class would report itself empty, and installTranslator
    // returns false for an empty translator.
    bool isEmpty() const override { return false; }
    mutable QList<QPair<QString, QString>> seen;
};

// Groups the tests of the built form under one suite and holds no state: each test makes its own
// page.
class FormFixture : public ::testing::Test {};

TEST_F(FormFixture, NoPropertySetByNameIsADynamicOne)
{
    FixturePage page;
    // Searches the whole tree below the page, not only direct children, but leaves out the page
    // itself, which is therefore added next.
    QList<QObject*> objects = page.findChildren<QObject*>();
    objects.prepend(&page);
    for (QObject* object : objects) {
        SCOPED_TRACE(qPrintable(object->objectName()));
        // setProperty with an undeclared name does not fail; it quietly stores a dynamic property
        // that no widget code reads. An empty list shows that no such name slipped in.
        EXPECT_TRUE(object->dynamicPropertyNames().isEmpty())
            << qPrintable(QString::fromLatin1(object->dynamicPropertyNames().join(", ")));
    }
    // Every property the header sets by name hits a declared property of its object.
    const QString header = QString::fromUtf8(readAll(QStringLiteral(TOLLAN_FORMGEN_HEADER)));
    // From member name to object name. The header's text uses member names while findChild goes by
    // object name, and the two can differ: c3BandEqCurve is called band3Equalizer at run time.
    QHash<QString, QString> runtimeName;
    static const QRegularExpression named(QStringLiteral(R"re((\w+)->setObjectName\("(\w+)"\);)re"));
    for (auto it = named.globalMatch(header); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        runtimeName.insert(m.captured(1), m.captured(2)); // the last name given wins
    }
    static const QRegularExpression byName(QStringLiteral(R"re((\w+)->setProperty\("(\w+)")re"));
    int hits = 0;
    for (auto it = byName.globalMatch(header); it.hasNext(); ++hits) {
        const QRegularExpressionMatch m = it.next();
        SCOPED_TRACE(qPrintable(m.captured(0)));
        // Searches below the page, using the name the member's object ended up with.
        QObject* object = page.findChild<QObject*>(runtimeName.value(m.captured(1)));
        ASSERT_NE(object, nullptr);
        // indexOfProperty gives -1 for a name the class does not declare, so anything from 0 up is
        // a real property.
        EXPECT_GE(object->metaObject()->indexOfProperty(qPrintable(m.captured(2))), 0);
    }
    EXPECT_GE(hits, 10); // knobs, selectors, switches and the curve set theirs by name
}

// Every picture the form names is one the add-on compiles in.
TEST_F(FormFixture, EveryPictureTheFormNamesLoads)
{
    const QString header = QString::fromUtf8(readAll(QStringLiteral(TOLLAN_FORMGEN_HEADER)));
    // Captures the resource path up to its closing quote. It depends on how the generator spells
    // the call, so a change of that spelling must be followed here.
    static const QRegularExpression picture(QStringLiteral(R"re(sharedPicture\(QString::fromUtf8\("(:/img/[^"]+)"\)\))re"));
    int pictures = 0;
    for (auto it = picture.globalMatch(header); it.hasNext(); ++pictures) {
        const QString path = it.next().captured(1);
        // QPixmap does not report a path it cannot load, it just stays null. This is an
        // expectation and not an assertion, so one run lists every picture that fails.
        EXPECT_FALSE(QPixmap(path).isNull()) << qPrintable(path);
    }
    // Guards against a pattern that matches nothing, in which case the loop above would pass
    // without checking a single picture.
    EXPECT_GE(pictures, 10);
    FixturePage page;
    EXPECT_FALSE(page.backgroundPixmap().isNull());
    // Read back through the property system. A missing property or another type would give a null
    // pixmap of size 0 by 0, which fails as well.
    EXPECT_EQ(page.category1->property("popupBackgroundPixmap").value<QPixmap>().size(), QSize(129, 173));
}

TEST_F(FormFixture, SetupBuildsRowsInOrderWithFormulaRowsAndTheRenamedObject)
{
    FixturePage page;
    EXPECT_EQ(page.objectName(), QStringLiteral("FormFixture"));
    // setupUi enlarges the size to the minimum size hint where that is bigger, so this also holds
    // the page's hint within 515 by 540.
    EXPECT_EQ(page.size(), QSize(515, 540));
    // The generated code writes enum values as numbers: Qt::FocusPolicy(2) is ClickFocus.
    EXPECT_EQ(page.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(page.font().pointSize(), 6);
    // The member keeps its name, the object takes the one it keeps at run time.
    EXPECT_EQ(page.c3BandEqCurve->objectName(), QStringLiteral("band3Equalizer"));
    EXPECT_EQ(page.c3BandEqCurve->property("nHandleImages").toInt(), 3);
    // Formula rows: members carry the index, geometry follows the expressions.
    EXPECT_EQ(page.controllerSetDepth3->geometry(), QRect(10, 62, 23, 23));
    // Positions are relative to controlSetFrame, the parent checked on the next line, and not to
    // the page.
    EXPECT_EQ(page.textControllerSetDepth2->geometry(), QRect(35, 32, 34, 10));
    EXPECT_EQ(page.textControllerSetDepth2->parentWidget(), page.controlSetFrame);
    EXPECT_EQ(page.insertionSw16->geometry(), QRect(135, 150, 28, 11));
    EXPECT_EQ(page.insertionSw16->property("namedAddress").toString(), QStringLiteral("0FkMultiPartParam8/kInsertionSwitch"));
    EXPECT_EQ(page.controllerSetDepth2->property("namedAddress").toString(),
              QStringLiteral("FEkVoiceCommonParam8/kControllerSet2Depth"));
    EXPECT_EQ(page.textControllerSetDepth1->property("formatLabel").toString(), QStringLiteral("%.0f"));
    // Presets: a selector variant's settings over the shared ones, a trim label in UTF-8.
    EXPECT_EQ(page.category1->property("selectRect").toRect(), QRect(0, 3, 107, 11));
    // U+FB02 is one character and three bytes in UTF-8. Read as Latin-1 it would come out as three
    // characters and fail here.
    EXPECT_EQ(page.category1->property("trimLabel").toString(), QString(QChar(0xFB02)));
    EXPECT_EQ(page.partMode->property("popupGeometry").toRect(), QRect(-2, -30, 59, 77));
    EXPECT_EQ(page.controllerSetDepth1->property("nSubImages").toInt(), 121);
    EXPECT_EQ(page.controllerSetDepth1->font().family(), QStringLiteral("NEBLA QE font 7 Bold"));
    // Widgets are children of their parents in creation order; the text elements are not widgets.
    const QList<QWidget*> frameChildren = page.controlSetFrame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Stops the test before the indexed accesses below, which need a list long enough to hold
    // index 7.
    ASSERT_EQ(frameChildren.size(), 8);
    EXPECT_EQ(frameChildren.at(0), page.controllerSetDepth1);
    EXPECT_EQ(frameChildren.at(1), page.textControllerSetDepth1);
    EXPECT_EQ(frameChildren.at(7), page.insertionSw16);
    // parent() is asked for because this element is a plain QObject child; it has no place in the
    // widget list above.
    EXPECT_EQ(page.labelName->parent(), &page);
    EXPECT_EQ(page.labelName->text(), QStringLiteral("Name"));
}

TEST_F(FormFixture, RetranslateHandsEveryStringToTheTranslatorInRowOrder)
{
    // The page is made before the translator is installed. Its constructor already runs
    // retranslateUi once through setupUi, and those lookups must not be recorded.
    FixturePage page;
    RecordingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    translator.seen.clear(); // installing asks for the application's own strings
    page.retranslateUi(&page);
    // Taken out before the checks, so that no later lookup adds to the list.
    QCoreApplication::removeTranslator(&translator);
    QStringList sources;
    for (const auto& [context, source] : translator.seen) {
        EXPECT_EQ(context.toStdString(), "FormFixture") << qPrintable(source);
        sources << source;
    }
    // The order matters as much as the content. Where a row has an undo list and an address, the
    // undo list must be set first, so the same text can appear twice in a row, as kPartMode does.
    const QStringList expected = {
        QStringLiteral("Name"),
        QStringLiteral("FCkVoiceElementParam8/kAegInitialLevel;FCkVoiceElementParam8/kHalfDamperSwitch"),
        QStringLiteral("FEkMultiPartEqParam8/kEqLowFrequency;FEkMultiPartEqParam8/kEqLowGain"),
        QString(QChar(0xFB02)),
        QStringLiteral("FEkVoiceCommonParam8/kVoiceCategory1Main"),
        QStringLiteral("FEkMultiPartParam8/kPartMode"), // undo list before the address
        QStringLiteral("FEkMultiPartParam8/kPartMode"),
        QStringLiteral("FEkMultiPartParam8/kVoiceToArpTypeSwitch"),
        QStringLiteral("FEkMultiPartParam8/kPitchBendRangeLower"),
        QStringLiteral("FEkMultiPartParam8/kPitchBendRangeUpper"),
        QStringLiteral("FEkMultiPartParam8/kPitchBendRangeUpper"),
    };
    ASSERT_GE(sources.size(), expected.size());
    // Joined into one string on each side, so a failure shows the whole sequence and a swap is
    // easy to spot.
    EXPECT_EQ(sources.mid(0, expected.size()).join(u'|').toStdString(), expected.join(u'|').toStdString());
    // 11 strings are listed above and 3 * 3 + 2 = 11 more must follow, 22 in all. The later ones
    // are held by their number alone, so a form row added with a text needs a change here too.
    EXPECT_EQ(sources.size(), expected.size() + 3 * 3 + 2);
}

} // namespace
