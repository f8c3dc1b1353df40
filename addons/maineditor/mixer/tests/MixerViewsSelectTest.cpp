// The select buttons in the six mixer views: their labels, places, marks and
// compare look, and the note slots before a memory API is given.
#include "addons/maineditor/mixer/MixerViews.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct ViewCase {
    const char* name;
    std::function<MixerViewBase_tollan*()> make;
    QStringList labels; // the rows' buttons after "G"
    QSize rowButton;
    bool rowMark; // the rows' buttons show an edit-flag mark
};

std::vector<ViewCase> viewCases()
{
    QStringList parts;
    for (int part = 1; part <= 16; ++part)
        parts << QString::number(part);
    return {
        {"MixerPartS", [] { return new MixerPartS(nullptr, nullptr); }, parts, QSize(26, 20), true},
        {"MixerPartL", [] { return new MixerPartL(nullptr, nullptr); }, parts, QSize(26, 20), true},
        {"MixerVoiceS", [] { return new MixerVoiceS(nullptr, nullptr); }, {"V"}, QSize(26, 20), true},
        {"MixerVoiceL", [] { return new MixerVoiceL(nullptr, nullptr); }, {"V"}, QSize(26, 20), true},
        {"MixerADvNETS", [] { return new MixerADvNETS(nullptr, nullptr); }, {"vNET"}, QSize(48, 20), false},
        {"MixerADvNETL", [] { return new MixerADvNETL(nullptr, nullptr); }, {"vNET"}, QSize(48, 20), false},
    };
}

bool hasMark(CMixerPartSelect* button)
{
    button->setEditFlag(true);
    QImage image(button->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    button->setEditFlag(false);
    // The mark image's top-left pixel is its generator's frame mark.
    const QRgb pixel = image.pixel(button->width() - 4, 1);
    return qBlue(pixel) == 165 && qAlpha(pixel) == 255;
}

TEST(MixerViewsSelectTest, EveryViewHasItsLabelledButtonsOnItsRows)
{
    for (const ViewCase& c : viewCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MixerViewBase_tollan> view(c.make());
        CMixerPartSelect* common = view->commonSelectButton();
        EXPECT_EQ(common->label(), QStringLiteral("G"));
        EXPECT_EQ(common->geometry(), QRect(3, 24, 26, 20));
        EXPECT_EQ(common->parentWidget(), view.get());
        EXPECT_EQ(common->rowClickArea()->parentWidget(), view->commonRow());
        EXPECT_TRUE(hasMark(common));
        ASSERT_EQ(view->selectButtonCount(), c.labels.size());
        for (int i = 0; i < c.labels.size(); ++i) {
            CMixerPartSelect* button = view->selectButton(i);
            EXPECT_EQ(button->label(), c.labels[i]);
            EXPECT_EQ(button->geometry(), QRect(QPoint(3, 76 + 27 * i), c.rowButton));
            EXPECT_EQ(button->parentWidget(), view.get());
            ASSERT_NE(button->rowClickArea(), nullptr);
            EXPECT_EQ(button->rowClickArea()->parentWidget()->geometry(), QRect(2, 70 + 27 * i, 801, 27));
            EXPECT_EQ(hasMark(button), c.rowMark);
        }
        // Siblings in one view: checking one unchecks the other.
        view->selectButton(0)->setChecked(true);
        view->setMultiCommon();
        EXPECT_EQ(view->checkedSelect(), -1);
        EXPECT_FALSE(view->selectButton(0)->isChecked());
    }
}

TEST(MixerViewsSelectTest, MixingCompareSwitchesEveryButtonsLook)
{
    for (const ViewCase& c : viewCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MixerViewBase_tollan> view(c.make());
        view->resize(805, 522);
        view->multiCompareMode(true);
        EXPECT_TRUE(view->commonSelectButton()->compareLook());
        for (int i = 0; i < view->selectButtonCount(); ++i)
            EXPECT_TRUE(view->selectButton(i)->compareLook());
        view->multiCompareMode(false);
        EXPECT_FALSE(view->commonSelectButton()->compareLook());
        for (int i = 0; i < view->selectButtonCount(); ++i)
            EXPECT_FALSE(view->selectButton(i)->compareLook());
    }
}

TEST(MixerViewsSelectTest, NotesCountOnlyWithAMemoryApi)
{
    MixerPartS parts(nullptr, nullptr);
    MixerVoiceL voice(nullptr, nullptr);
    parts.updateNoteOn(4, true);
    voice.updateNoteOn(true);
    EXPECT_EQ(parts.noteCount(4), 0);
    EXPECT_FALSE(parts.selectButton(4)->isLightOn());
    EXPECT_EQ(voice.noteCount(), 0);
    EXPECT_FALSE(voice.selectButton(0)->isLightOn());
}

} // namespace
