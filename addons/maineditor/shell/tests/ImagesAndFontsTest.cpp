#include "addons/maineditor/shell/FontSubstitution.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include "widgets/Keyboard.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QImage>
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
        EXPECT_TRUE(QFontInfo(font).family().startsWith(QLatin1String("DejaVu Sans")))
            << qPrintable(QFontInfo(font).family());
    }
    EXPECT_EQ(NS_MainEditor_tollan::editorFontSubstitute(QStringLiteral("NEBLA QE font 7 Mono")),
              QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(NS_MainEditor_tollan::editorFontSubstitute(QStringLiteral("NEBLA QE font 9")).isEmpty());
    EXPECT_TRUE(NS_MainEditor_tollan::editorFontSubstitute(QStringLiteral("nebla qe font 8")).isEmpty());
}

} // namespace
