#include "addons/maineditor/shell/FontSubstitution.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "widgets/Keyboard.h"
#include "widgets/OnOffButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

QJsonArray mainEditorManifestImages()
{
    QFile manifest(QStringLiteral(TOLLAN_MAINEDITOR_MANIFEST));
    if (!manifest.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(manifest.readAll()).object().value(QStringLiteral("images")).toArray();
}

// Every row of the manifest, as the add-on loads it: from ":/img/", at its size,
// with the mark of each frame and column in its top-left pixel.
TEST(MainEditorImages, EachManifestImageIsCompiledInWithItsSizeAndFrameMarks)
{
    const QJsonArray images = mainEditorManifestImages();
    ASSERT_FALSE(images.isEmpty());
    for (const QJsonValue& value : images) {
        const QJsonObject row = value.toObject();
        const QString path = row.value(QStringLiteral("path")).toString();
        SCOPED_TRACE(qPrintable(path));
        const QJsonArray size = row.value(QStringLiteral("size")).toArray();
        ASSERT_EQ(size.size(), 2);
        const int width = size.at(0).toInt();
        const int height = size.at(1).toInt();
        const int frames = row.value(QStringLiteral("frames")).toInt(1);
        const int categories = row.value(QStringLiteral("categories")).toInt(1);
        ASSERT_GT(frames, 0);
        ASSERT_GT(categories, 0);
        EXPECT_FALSE(row.value(QStringLiteral("sizeFrom")).toString().isEmpty());
        const QImage image(QStringLiteral(":/img/") + path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(width, height));
        const int cellWidth = width / categories;
        const int cellHeight = height / frames;
        for (int column = 0; column < categories; ++column) {
            for (int frame = 0; frame < frames; ++frame) {
                const QColor mark = image.pixelColor(column * cellWidth, frame * cellHeight);
                EXPECT_EQ(mark, QColor(frame, column, 165, 255)) << "frame " << frame << " column " << column;
            }
        }
    }
}

// The shared controls' pictures the page forms use are all there, at the sizes
// the controls draw them.
TEST(MainEditorImages, SharedControlPicturesHaveTheirControlsSizes)
{
    struct Case {
        const char* path;
        QSize size;
        int frames;
    };
    const Case cases[] = {
        {"common/nbqe_knb_l_left.png", {31, 3751}, 121},
        {"common/nbqe_knb_l_center.png", {31, 3751}, 121},
        {"common/nbqe_knb_l_indicator_off.png", {31, 3751}, 121},
        {"common/nbqe_knb_s_left.png", {23, 2783}, 121},
        {"common/nbqe_knb_pop_up.png", {95, 11495}, 121},
        {"common/nbqe_nsw_incdec.png", {34, 51}, 3},
        {"common/nbqe_nsw_1_l.png", {28, 22}, 2},
        {"common/nbqe_skb_s.png", {7, 11}, 1},
        {"common/nbqe_fkb_s.png", {11, 7}, 1},
        {"common/nbqe_pdm_m.png", {99, 173}, 1},
        {"common/nbqe_pdm_arw_up_m.png", {77, 32}, 2},
        {"editor/nbqe_cur_crs_scale.png", {21, 336}, 16},
        {"editor/nbqe_cur_l_r.png", {21, 27}, 3},
        {"editor/nbqe_cur_up_dow.png", {9, 63}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QImage image(QStringLiteral(":/img/") + QString::fromLatin1(c.path));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.pixelColor(0, (c.frames - 1) * (c.size.height() / c.frames)), QColor(c.frames - 1, 0, 165, 255));
    }
}

// The large mixer's effect and bypass switches are 15 x 15 and share their
// picture with the library's buttons: each state covers the whole switch.
TEST(MainEditorImages, TheMixerEffectSwitchesPictureFillsTheirButtons)
{
    MixerPartL view(nullptr, nullptr);
    for (COnOffButton_tollan* button : {view.buttonInsertionEffect, view.buttonChorus, view.buttonReverb,
                                        view.buttonMasterEffectL, view.buttonMasterEffectM}) {
        SCOPED_TRACE(qPrintable(button->objectName()));
        ASSERT_EQ(button->size(), QSize(15, 15));
        // Stacked off above on, as the button cuts them: one 15 x 15 state each.
        ASSERT_EQ(button->nSubImages(), 2);
        const QImage combined = button->combinedImage().toImage();
        ASSERT_EQ(combined.size(), QSize(15, 30));
        const QImage states[] = {combined.copy(0, 0, 15, 15), combined.copy(0, 15, 15, 15)};
        for (const QImage& picture : states) {
            int covered = 0;
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 15; ++x)
                    covered += qAlpha(picture.pixel(x, y)) == 255;
            EXPECT_EQ(covered, 15 * 15);
        }
        // Only the frame mark in the corner tells the states apart otherwise.
        EXPECT_NE(states[0].copy(1, 1, 13, 13), states[1].copy(1, 1, 13, 13));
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

TEST(MainEditorFonts, EditorFamiliesResolveToDejaVu)
{
    NS_MainEditor_tollan::installFontSubstitutions();
    NS_MainEditor_tollan::installFontSubstitutions(); // a second call adds nothing
    const QStringList families = NS_MainEditor_tollan::editorFontFamilies();
    ASSERT_EQ(families.size(), 6);
    for (const QString& family : families) {
        SCOPED_TRACE(qPrintable(family));
        const QStringList substitutes = QFont::substitutes(family);
        // The face, then the one that backs the instrument's note symbols.
        ASSERT_EQ(substitutes.size(), 2);
        EXPECT_EQ(substitutes.last().compare(QStringLiteral("Symbola"), Qt::CaseInsensitive), 0)
            << qPrintable(substitutes.last());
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
