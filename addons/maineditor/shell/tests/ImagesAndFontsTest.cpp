#include "addons/maineditor/shell/FontSubstitution.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include "widgets/Keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct ImageCase {
    const char* path;
    int width;
    int height;
    int frames;
    int categories;
};

const ImageCase kMainEditorImages[] = {
    {"editor/nbqe_led_editflag_f_l.png", 9, 9, 1, 1},
    {"editor/nbqe_led_editflag_g_l.png", 9, 9, 1, 1},
    {"editor/nbqe_led_editflag_m_l.png", 9, 9, 1, 1},
    {"editor/nbqe_led_editflag_v_l.png", 9, 9, 1, 1},
    {"common/nbqe_bak_menu_bar.png", 1014, 24, 1, 1},
    {"common/nbqe_txt_paralocked.png", 320, 48, 1, 1},
    {"common/nbqe_txt_job.png", 320, 48, 1, 1},
    {"common/nbqe_txt_please_wait.png", 320, 48, 1, 1},
    {"sync/nbqe_nsw_on_offline.png", 76, 60, 4, 1},
    {"sync/nbqe_bak_mode_sync.png", 104, 15, 1, 1},
    {"common/nbqe_nsw_2_s.png", 9, 18, 2, 1},
    {"lower/nbqe_bak_key.png", 1014, 109, 1, 1},
    {"lower/nbqe_led_key.png", 6, 12, 2, 1},
    {"common/nbqe_knb_s_center.png", 23, 2783, 121, 1},
    {"common/nbqe_knb_s_left.png", 23, 2783, 121, 1},
    {"common/nbqe_knb_pop_up.png", 95, 11495, 121, 1},
    {"lower/nbqe_nsw_assign_sel_1.png", 48, 22, 2, 1},
    {"lower/nbqe_nsw_assign_sel_2.png", 48, 22, 2, 1},
    {"lower/nbqe_nsw_assign_sel_3.png", 48, 22, 2, 1},
    {"lower/nbqe_nsw_assign_sel_4.png", 48, 22, 2, 1},
    {"common/nbqe_nsw_1_l.png", 28, 22, 2, 1},
    {"common/nbqe_nsw_1_s.png", 21, 18, 2, 1},
    {"lower/nbqe_nsw_quickset_1.png", 96, 22, 2, 2},
    {"lower/nbqe_nsw_quickset_2.png", 96, 22, 2, 2},
    {"lower/nbqe_nsw_quickset_3.png", 96, 22, 2, 2},
    {"lower/nbqe_nsw_quickset_plain.png", 96, 22, 2, 2},
    {"lower/nbqe_nsw_vnet_audio_1.png", 96, 22, 2, 2},
    {"lower/nbqe_nsw_vnet_audio_2.png", 96, 22, 2, 2},
    {"lower/nbqe_nsw_vnet_audio_3.png", 96, 22, 2, 2},
    {"lower/nbqe_nsw_midi.png", 17, 32, 2, 1},
    {"lower/nbqe_bak_layer.png", 148, 11, 1, 1},
    {"lower/nbqe_bak_phr_select_s.png", 92, 11, 1, 1},
};

TEST(MainEditorImages, EachImageIsCompiledInWithItsSizeAndFrameMarks)
{
    for (const ImageCase& c : kMainEditorImages) {
        SCOPED_TRACE(c.path);
        const QImage image(QStringLiteral(":/img/") + QString::fromLatin1(c.path));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        const int cellWidth = c.width / c.categories;
        const int cellHeight = c.height / c.frames;
        for (int column = 0; column < c.categories; ++column) {
            for (int frame = 0; frame < c.frames; ++frame) {
                const QColor mark = image.pixelColor(column * cellWidth, frame * cellHeight);
                EXPECT_EQ(mark, QColor(frame, column, 165, 255)) << "frame " << frame << " column " << column;
            }
        }
    }
}

TEST(MainEditorImages, OnlineStripFramesAreDrawnApart)
{
    // Each frame of the online switch is its own picture, not one stretched image.
    const QImage strip(QStringLiteral(":/img/sync/nbqe_nsw_on_offline.png"));
    ASSERT_FALSE(strip.isNull());
    const QImage offline = strip.copy(0, 0, 76, 15);
    const QImage online = strip.copy(0, 30, 76, 15);
    EXPECT_NE(offline.copy(1, 1, 74, 13), online.copy(1, 1, 74, 13));
}

// The panel's background shows the 88 keys where the keyboard widget takes
// them: a white key's lower part is light, a black key dark.
TEST(MainEditorImages, KeyboardBackgroundDrawsTheKeysWhereTheKeyboardHitsThem)
{
    const QImage background(QStringLiteral(":/img/lower/nbqe_bak_key.png"));
    ASSERT_FALSE(background.isNull());
    CKeyboard_tollan keyboard;
    keyboard.setNoteNumMin(21);
    keyboard.setNoteNumMax(108);
    keyboard.setOctaveWidth(91);
    keyboard.setWhiteKeySize(QSize(13, 55));
    keyboard.setBlackKeySize(QSize(10, 32));
    keyboard.polish();
    // The widget sits at (312, 47) and its keys start one pixel right, three down.
    const QPoint origin(313, 50);
    for (int note = 21; note <= 108; ++note) {
        SCOPED_TRACE(note);
        QRect upper;
        QRect lower;
        ASSERT_TRUE(keyboard.getKeyRectangles(note, upper, lower));
        if (lower.isNull()) {
            EXPECT_LT(qGray(background.pixel(upper.center() + origin)), 64);
        } else {
            EXPECT_GT(qGray(background.pixel(lower.center() + origin)), 200);
            EXPECT_GT(qGray(background.pixel(upper.center() + origin)), 200);
        }
    }
}

TEST(MainEditorImages, ManifestListsExactlyTheImagesCompiledIn)
{
    QFile manifest(QStringLiteral(TOLLAN_MAINEDITOR_MANIFEST));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QJsonArray images = QJsonDocument::fromJson(manifest.readAll()).object().value(QStringLiteral("images")).toArray();
    ASSERT_EQ(images.size(), int(std::size(kMainEditorImages)));
    for (const QJsonValue& value : images) {
        const QString path = value.toObject().value(QStringLiteral("path")).toString();
        SCOPED_TRACE(qPrintable(path));
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/img/") + path));
        EXPECT_FALSE(value.toObject().value(QStringLiteral("sizeFrom")).toString().isEmpty());
    }
}

TEST(MainEditorFonts, EditorFamiliesResolveToDejaVu)
{
    NS_MainEditor_tollan::installFontSubstitutions();
    NS_MainEditor_tollan::installFontSubstitutions(); // a second call adds nothing
    const QStringList families = NS_MainEditor_tollan::editorFontFamilies();
    ASSERT_EQ(families.size(), 6);
    for (const QString& family : families) {
        SCOPED_TRACE(qPrintable(family));
        const QStringList substitutes = QFont::substitutes(family);
        ASSERT_EQ(substitutes.size(), 1);
        EXPECT_TRUE(substitutes.first().startsWith(QLatin1String("DejaVu Sans"), Qt::CaseInsensitive))
            << qPrintable(substitutes.first());
        QFont font(family);
        font.setPixelSize(8);
        // The very face, not a near match: a missing package shows here.
        EXPECT_EQ(QFontInfo(font).family(), NS_MainEditor_tollan::editorFontSubstitute(family));
    }
    EXPECT_EQ(NS_MainEditor_tollan::editorFontSubstitute(QStringLiteral("NEBLA QE font 7 Mono")),
              QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(NS_MainEditor_tollan::editorFontSubstitute(QStringLiteral("NEBLA QE font Rogan 8")),
              QStringLiteral("DejaVu Sans Condensed"));
    EXPECT_TRUE(NS_MainEditor_tollan::editorFontSubstitute(QStringLiteral("NEBLA QE font 9")).isEmpty());
    EXPECT_TRUE(NS_MainEditor_tollan::editorFontSubstitute(QStringLiteral("nebla qe font 8")).isEmpty());
}

// One digit, or a row of them, drawn white on black as the panels draw it.
QImage panelFontDigits(const QFont& font, const QString& text, int width)
{
    const QFontMetrics metrics(font);
    QImage image(width, metrics.height() + 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(2, 2 + metrics.ascent(), text);
    return image;
}

// Summed grey difference in pixels of full ink.
double panelFontDistance(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) / 255.0;
    return sum;
}

// Every font the panels use, at the size it is drawn: each digit looks unlike
// every other, and drawn aliased a row of digits keeps a clear column between
// neighbours (the monospaced face ran its 7-pixel digits together).
TEST(MainEditorFonts, PanelDigitsCanBeToldApart)
{
    NS_MainEditor_tollan::installFontSubstitutions();
    struct Case {
        const char* name;
        const char* family;
        int pixels; // 0: points below
        int points;
        bool aliased;
    };
    const Case cases[] = {
        {"pages and panels", "NEBLA QE font 8", 0, 6, false},
        {"pages, fitted", "NEBLA QE font 8", 8, 0, false},
        {"menus", "NEBLA QE font 8", 8, 0, false},
        {"knobs", "NEBLA QE font 7 Bold", 0, 5, false},
        {"knobs, fitted", "NEBLA QE font 7 Bold", 7, 0, false},
        {"drum key names", "NEBLA QE font 7 Reg", 7, 0, true},
        {"large texts", "NEBLA QE font 10", 10, 0, false},
        {"condensed texts", "NEBLA QE font Rogan 8", 8, 0, false},
        {"effect graphs", "NEBLA QE font 7 Mono", 7, 0, true},
    };
    // A changed stroke, not a stray pixel.
    constexpr double kLeastDistance = 1.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font(QString::fromLatin1(c.family));
        if (c.pixels > 0)
            font.setPixelSize(c.pixels);
        else
            font.setPointSize(c.points);
        if (c.aliased)
            font.setStyleStrategy(QFont::NoAntialias);
        ASSERT_EQ(QFontInfo(font).family(), NS_MainEditor_tollan::editorFontSubstitute(QString::fromLatin1(c.family)));
        QImage digits[10];
        for (int d = 0; d <= 9; ++d)
            digits[d] = panelFontDigits(font, QString::number(d), 24);
        for (int a = 0; a <= 9; ++a)
            for (int b = a + 1; b <= 9; ++b)
                EXPECT_GE(panelFontDistance(digits[a], digits[b]), kLeastDistance) << a << " and " << b;
        if (!c.aliased)
            continue;
        const QString row = QStringLiteral("0123456789");
        const QImage image = panelFontDigits(font, row, 120);
        const QFontMetricsF metrics(font);
        for (int i = 1; i < row.size(); ++i) {
            const int boundary = 2 + int(metrics.horizontalAdvance(row.left(i)));
            bool clear = false;
            for (int x = boundary - 1; x <= boundary + 1 && !clear; ++x) {
                int ink = 0;
                for (int y = 0; y < image.height(); ++y)
                    ink = std::max(ink, qGray(image.pixel(x, y)));
                clear = ink < 128;
            }
            EXPECT_TRUE(clear) << qPrintable(row.mid(i - 1, 2)) << " run together";
        }
    }
}

} // namespace
