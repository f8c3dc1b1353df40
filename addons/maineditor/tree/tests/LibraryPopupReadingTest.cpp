// What a user reads in each library pop-up, as the main editor opens it with
// the core's own lists: the title, the column heads, a folder row, a plain row
// and the chosen row, each measured on the drawn pixels: light text at 4.5:1
// on what lies behind it, smoothed, its letters at least 7 pixels high.
#include "addons/maineditor/tree/tests/LibraryTestCore.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "framework/utilities/tests/ContrastRatio.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>

// Named, as the test files are compiled together.
namespace library_reading_test {

using namespace library_test;
// Declared here, so that the names of other test files compiled with this one do not clash.
using library_test::eventsUntil;
using library_test::settle;

struct Reading {
    double contrast = 1.0;
    int height = 0;
    // Tones between the ground and the lightest ink: none where letters are drawn aliased.
    int inbetweenTones = 0;
};

// Light text in `area` of the drawn pop-up, on the colour most of the area shows.
Reading read(const QImage& drawn, const QRect& area)
{
    const QImage part = drawn.copy(area);
    const QPoint groundAt = tollan_test::groundAt(part, part.rect());
    const tollan_test::DrawnText text = tollan_test::lightTextOn(part, groundAt);
    Reading reading;
    reading.contrast = text.contrast;
    reading.height = text.ink.height();
    const double ground = tollan_test::relativeLuminance(QColor(part.pixel(groundAt)));
    double lightest = ground;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            lightest = std::max(lightest, tollan_test::relativeLuminance(QColor(part.pixel(x, y))));
    QSet<QRgb> tones;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            const double l = tollan_test::relativeLuminance(QColor(part.pixel(x, y)));
            if (l > ground + 0.02 && l < lightest - 0.02)
                tones.insert(part.pixel(x, y));
        }
    reading.inbetweenTones = int(tones.size());
    return reading;
}

struct PopupCase {
    const char* name;
    std::function<void(Window&)> open;
};

void PrintTo(const PopupCase& popup, std::ostream* out)
{
    *out << popup.name;
}

class LibraryReading : public LibraryAreaTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(LibraryReading, TitleHeadsAndRowsReadOnTheirGround)
{
    GetParam().open(window());
    settle();
    auto* popup = qobject_cast<LibrarySuperClass_tollan*>(Access::libraryCurrentPopup(window()).data());
    ASSERT_NE(popup, nullptr);
    finishSlide();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(caption_state::report(*popup, "LibrarySuperClass"), "");
    // The generated arpeggios and waves have one category, "--": their bank
    // view has folders named in letters.
    const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    auto lettered = [&](CLibraryList_tollan* shown) {
        for (int folder = 0; folder < shown->folderCount(); ++folder)
            if (shown->folderName(folder).contains(letter))
                return true;
        return false;
    };
    if (auto* program = qobject_cast<LibraryProgram*>(popup); program && !lettered(program->libraryList())) {
        program->setViewMode(2);
        settle();
    }
    CLibraryList_tollan* list = popup->libraryList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(lettered(list));
    const QPoint origin = list->geometry().topLeft();
    auto shownRows = [&] { return std::min(list->rowCount(), list->firstRow() + list->visibleRows()); };
    // The name cells of the rows, 11 pixels from 2 below a row's top: right of
    // the folder icon or of the check box, up to the name column's end.
    int nameRight = 0;
    auto nameCell = [&](int rowTop, int left) {
        return QRect(origin.x() + left, origin.y() + rowTop + 2, nameRight - left + 1, 11);
    };
    struct Area {
        const char* what;
        QImage drawn;
        QRect area;
    };
    std::vector<Area> areas;

    // Every folder closed: a folder row that is not the cursor's, named in letters.
    list->allClose();
    settle();
    const QImage opened = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int folderRow = -1;
    for (int row = list->firstRow(); row < shownRows() && folderRow < 0; ++row)
        if (const int folder = list->folderAtRow(row);
            folder >= 0 && !list->isFolderSelected(folder) && list->folderName(folder).contains(letter))
            folderRow = row;
    ASSERT_GE(folderRow, 0);
    const int folderTop = list->rowRect(folderRow).top();

    // Every folder open: a plain entry row, and an entry on screen chosen.
    list->allOpen();
    settle();
    int plainRow = -1;
    int chosenEntry = -1;
    for (int row = list->firstRow(); row < shownRows() && chosenEntry < 0; ++row) {
        const int entry = list->entryAtRow(row);
        if (entry < 0 || list->isEntryCurrent(entry) || list->isEntrySelected(entry) ||
            entry == list->committedEntry())
            continue;
        if (plainRow < 0)
            plainRow = row;
        else
            chosenEntry = entry;
    }
    ASSERT_GE(chosenEntry, 0);
    const int plainEntry = list->entryAtRow(plainRow);
    list->setCurrentEntry(chosenEntry);
    settle();
    ASSERT_TRUE(list->isEntryCurrent(chosenEntry));
    ASSERT_FALSE(list->isEntrySelected(plainEntry));
    ASSERT_NE(plainEntry, list->committedEntry());
    ASSERT_EQ(list->entryAtRow(plainRow), plainEntry);
    const int chosenRow = list->entryRow(chosenEntry);
    ASSERT_LT(chosenRow, shownRows());
    nameRight = list->nameRect(chosenEntry).right();
    ASSERT_GT(nameRight, 38);
    const QImage chosen = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);

    areas.push_back({"title", opened, popup->label->geometry()});
    areas.push_back({"column heads", opened,
                     QRect(origin + QPoint(25, 3), QPoint(origin.x() + nameRight, origin.y() + 26))});
    areas.push_back({"folder row", opened, nameCell(folderTop, 25)});
    areas.push_back({"plain row", chosen, nameCell(list->rowRect(plainRow).top(), 38)});
    areas.push_back({"chosen row", chosen, nameCell(list->rowRect(chosenRow).top(), 38)});
    // The search field's caption, left of it.
    const QRect search = popup->searchWord->geometry();
    areas.push_back({"search caption", opened, QRect(search.left() - 38, search.top() - 1, 36, search.height() + 2)});
    if (qEnvironmentVariableIsSet("LIBRARY_READING_SAVE")) {
        const QString stem = qEnvironmentVariable("LIBRARY_READING_SAVE") + QLatin1String(GetParam().name);
        opened.save(stem + QStringLiteral("-opened.png"));
        chosen.save(stem + QStringLiteral("-chosen.png"));
    }
    for (const Area& a : areas) {
        SCOPED_TRACE(a.what);
        const Reading reading = read(a.drawn, a.area);
        EXPECT_GE(reading.contrast, 4.5);
        EXPECT_GE(reading.height, 7);
        EXPECT_GE(reading.inbetweenTones, 3) << "the letters are drawn without smoothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryLibrary, LibraryReading,
    ::testing::Values(PopupCase{"Voice", [](Window& w) { w.voiceLibrary(); }},
                      PopupCase{"Multi", [](Window& w) { w.multiLibrary(); }},
                      PopupCase{"Phrase", [](Window& w) { w.phraseLibrary(); }},
                      PopupCase{"Arpeggio", [](Window& w) { w.arpeggioLibrary(0); }},
                      PopupCase{"Wave", [](Window& w) { w.waveLibrary(0); }}),
    [](const ::testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.name); });

} // namespace library_reading_test
