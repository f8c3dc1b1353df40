// Numbers agree with their pictures: where a value field stands beside a
// picture of the same choice (the velocity curves), the number the field shows
// is the one written on the frame the picture shows, for every value. And a
// key-follow graph's Center Key is named where its handle moves.
#include "ElementTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "framework/utilities/tests/ManifestLabels.h"

#include "addons/maineditor/element/ElementAmplitudeLevelPanAEG.h"
#include "addons/maineditor/element/ElementFilterTypeFEG.h"
#include "addons/maineditor/element/ElementOscillatorPitch.h"
#include "widgets/PixmapSlider.h"
#include "widgets/TextSlider.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include <functional>

using namespace element_test;

namespace {

// The texts the image generator writes on a picture's frames, from the manifest.
QStringList frameLabels(const QString& picture)
{
    return tollan_test::manifestLabels(QStringLiteral(TOLLAN_MAINEDITOR_MANIFEST), picture);
}

QString numberIn(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("-?\\d+"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured() : QString();
}

class ElementPictureNumbersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    void SetUp() override { setMode(1); }
};

} // namespace

TEST_F(ElementPictureNumbersTest, EveryCurveFieldReadsTheNumberOfTheCurveItsPictureShows)
{
    struct Row {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        const char* picture;
        const char* field;
    };
    const Row rows[] = {
        {"pitch", [] { return std::unique_ptr<QWidget>(makeElementPage<ElementOscillatorPitch>(0, 0, false)); },
         "pixmapPegLevelSensVelocityCurve", "textPegLevelSensVelocityCurve"},
        {"filter", [] { return std::unique_ptr<QWidget>(makeElementPage<ElementFilterTypeFEG>(0, 0, false)); },
         "pixmapFegLevelVelocityCurve", "textFegLevelSensVelocityCurve"},
        {"amplitude",
         [] { return std::unique_ptr<QWidget>(makeElementPage<ElementAmplitudeLevelPanAEG>(0, 0, false)); },
         "pixmapAmpCurve", "textAmpVelocityCurve"},
    };
    const QStringList labels = frameLabels(QStringLiteral(":/img/editor/nbqe_txt_curve.png"));
    ASSERT_EQ(labels.size(), 5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> page = row.make();
        auto* picture = page->findChild<CPixmapSlider_tollan*>(QString::fromLatin1(row.picture));
        auto* field = page->findChild<CTextSlider_tollan*>(QString::fromLatin1(row.field));
        ASSERT_TRUE(picture && field);
        ASSERT_EQ(picture->namedAddress(), field->namedAddress());
        ASSERT_TRUE(picture->connected);
        page->show();
        for (int value = picture->minimum(); value <= picture->maximum(); ++value) {
            SCOPED_TRACE(value);
            writeBound(picture, value);
            settle();
            // The frame drawn: the test build marks each frame's top-left pixel with its number.
            const QImage drawn = picture->grab().toImage();
            const int frame = qRed(drawn.pixel(0, 0));
            ASSERT_GE(frame, 0);
            ASSERT_LT(frame, labels.size());
            EXPECT_EQ(numberIn(field->displayText()), numberIn(labels.at(frame)))
                << qPrintable(field->displayText()) << " beside " << qPrintable(labels.at(frame));
        }
    }
}

// Every key-follow graph names its Center Key fader right under it, over the
// span its handle moves in; a name left of the graph stood apart from the
// handle and the Center Note it sets.
TEST(ElementCenterKeyCaptions, EachCenterKeyIsNamedUnderItsFader)
{
    struct Row {
        const char* form;
        const char* fader;
    };
    const Row rows[] = {
        {"ElementOscillatorPitch", "pitchCenterKey"},
        {"ElementOscillatorPitch", "timeCenterKey"},
        {"ElementFilterTypeFEG", "timeCenterKey"},
        {"ElementAmplitudeLevelPanAEG", "timeCenterKey"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.form) + " " + row.fader);
        CaptionPage table;
        QString error;
        ASSERT_TRUE(caption_state::readTable(QString::fromLatin1(row.form), table, error)) << error.toStdString();
        const QString fader = QString::fromLatin1(row.fader);
        ASSERT_TRUE(table.rowByName.contains(fader));
        const QRect handleSpan = table.rows.at(table.rowByName.value(fader)).rect;
        int named = 0;
        for (const CaptionSpec& spec : table.captions) {
            if (!spec.controls.contains(fader))
                continue;
            ++named;
            EXPECT_EQ(spec.text, QStringLiteral("Center Key"));
            const QRect box = captionBox(table, spec);
            EXPECT_GT(box.top(), handleSpan.bottom());
            EXPECT_LE(box.top() - handleSpan.bottom(), 6);
            EXPECT_GE(box.left(), handleSpan.left());
            EXPECT_LE(box.right(), handleSpan.right());
        }
        EXPECT_EQ(named, 1);
    }
}
