// The effect page base end to end: a page on it shown through the window's
// edit on the real editor core. Turning the chorus pan writes the multi's
// chorus pan, redraws the diagram's pan knob and, online, sends it to the
// instrument; a chorus return that changes in the model redraws its knob.
#include "EffectPageTestSupport.h"

#include "widgets/PopupDial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace effectmulti_test;

namespace {

class EffectSuperClassEndToEndTest : public PageEndToEndTest {};

std::optional<int> effectPageKnobFrame(const EffectConnection& diagram, int left, int top)
{
    const QRgb pixel = diagram.backgroundPixmap().toImage().pixel(left, top);
    if (qBlue(pixel) != 165 || qGreen(pixel) != 0)
        return std::nullopt;
    return qRed(pixel);
}

} // namespace

TEST_F(EffectSuperClassEndToEndTest, TurningTheChorusPanWritesRedrawsAndSends)
{
    using Bytes = std::vector<UINT8>;
    Window& window = *shared().window;
    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, 1), S_OK);
    settle();
    Access::editScreen(window) = true;
    auto page = makeRecordingPage();
    page->connection->setDisplayMode(0);
    page->setPart(0);
    window.edit(page.get());
    settle();
    ASSERT_EQ(Access::currentPage(window).data(), page.get());

    CPopupDial_tollan* pan = page->dialChorusPan;
    ASSERT_EQ(pan->namedAddress(), QStringLiteral("00kMultiChorusParam8/kPan"));
    ASSERT_EQ(editor().write(pan->block, pan->parameter, pan->channel, 64), S_OK);
    ASSERT_TRUE(eventsUntil([&] { return effectPageKnobFrame(*page->connection, 387, 34) == 10; }));

    ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 2), S_OK);
    settle();
    editor().editorPort.clear();
    pan->setValue(80);
    EXPECT_EQ(editor().read(pan->block, pan->parameter, pan->channel), 80);
    EXPECT_TRUE(eventsUntil([&] { return effectPageKnobFrame(*page->connection, 387, 34) == 80 * 21 / 128; }));
    const Bytes expected = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x36, 0x02, 0x24, 0x50, 0xF7};
    EXPECT_TRUE(eventsUntil([&] { return sentToInstrument(editor(), expected); })) << sentMessages(editor());

    // From the model: the return's knob follows.
    CPopupDial_tollan* chorusReturn = page->dialChorusReturn;
    ASSERT_EQ(editor().write(chorusReturn->block, chorusReturn->parameter, chorusReturn->channel, 127), S_OK);
    EXPECT_TRUE(eventsUntil([&] { return effectPageKnobFrame(*page->connection, 363, 34) == 20; }));
    ASSERT_EQ(editor().write(chorusReturn->block, chorusReturn->parameter, chorusReturn->channel, 0), S_OK);
    EXPECT_TRUE(eventsUntil([&] { return effectPageKnobFrame(*page->connection, 363, 34) == 0; }));
}
