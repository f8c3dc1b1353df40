// The select buttons in the six mixer views: their labels, places, marks and
// compare look, the note slots before a memory API is given, and the tab bar
// their backgrounds draw under the tab buttons.
#include "addons/maineditor/mixer/MixerViews.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>

namespace {

struct ViewCase {
    const char* name;
    std::function<MixerViewBase_tollan*()> make;
    QStringList labels; // the rows' buttons after "G"
    QSize rowButton;
    bool rowMark; // the rows' buttons show an edit-flag mark
    const char* tab; // the tab button along the foot, to the other tab
    int sideWidth;   // the view's width beside a page
};

std::vector<ViewCase> viewCases()
{
    QStringList parts;
    for (int part = 1; part <= 16; ++part)
        parts << QString::number(part);
    return {
        {"MixerPartS", [] { return new MixerPartS(nullptr, nullptr); }, parts, QSize(26, 20), true, "selectADvNET", 290},
        {"MixerPartL", [] { return new MixerPartL(nullptr, nullptr); }, parts, QSize(26, 20), true, "selectADvNET", 493},
        {"MixerVoiceS", [] { return new MixerVoiceS(nullptr, nullptr); }, {"V"}, QSize(26, 20), true, "selectADvNET",
         290},
        {"MixerVoiceL", [] { return new MixerVoiceL(nullptr, nullptr); }, {"V"}, QSize(26, 20), true, "selectADvNET",
         493},
        {"MixerADvNETS", [] { return new MixerADvNETS(nullptr, nullptr); }, {"vNET"}, QSize(48, 20), false,
         "selectPart", 290},
        {"MixerADvNETL", [] { return new MixerADvNETL(nullptr, nullptr); }, {"vNET"}, QSize(48, 20), false,
         "selectPart", 493},
    };
}

bool hasMark(CMixerPartSelect* button)
{
    button->setEditFlag(true);
    QImage image(button->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    button->setEditFlag(false);
    // The mark image's top-left pixel is its generator's frame mark; the mark
    // sits in the button's top right corner, a pixel in from its edge.
    const int markWidth = QPixmap(QStringLiteral(":/img/mixer/nbqe_led_editflag_v_s.png")).width();
    const QRgb pixel = image.pixel(button->width() - markWidth - 1, 1);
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

// The tab buttons have no picture: the background draws the tab bar under
// them, the shown tab lit and the button's tab dark, in both layouts.
TEST(MixerViewsSelectTest, TheBackgroundDrawsTheTabBarUnderTheTabButton)
{
    const QColor lit(0xe1, 0x66, 0x00);
    const QColor dark(48, 52, 58);
    auto share = [](const QImage& image, const QRect& area, const QColor& colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == colour) ++n;
        return area.isEmpty() ? 0.0 : double(n) / (area.width() * area.height());
    };
    for (const ViewCase& c : viewCases()) {
        std::unique_ptr<MixerViewBase_tollan> view(c.make());
        auto* tab = view->findChild<QPushButton*>(QString::fromLatin1(c.tab));
        ASSERT_NE(tab, nullptr) << c.name;
        for (bool full : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (full ? " full width" : " beside a page"));
            view->stretch(full);
            const int width = full ? 805 : c.sideWidth;
            view->resize(width, 522);
            QImage image(view->size(), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            const QRect bar(0, 507, width, 15);
            const QRect button = tab->geometry().intersected(bar);
            const QRect shown = button.left() == 0 ? QRect(QPoint(button.right() + 1, 507), bar.bottomRight())
                                                   : QRect(bar.topLeft(), QPoint(button.left() - 1, 521));
            // Inside the borders the fill outweighs the label.
            EXPECT_GT(share(image, button.adjusted(1, 1, -1, -1), dark), 0.5);
            EXPECT_EQ(share(image, button, lit), 0.0);
            EXPECT_GT(share(image, shown.adjusted(1, 1, -1, -1), lit), 0.5);
        }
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
