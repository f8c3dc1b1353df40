// The touch wah's page on line to the simulated instrument, a separate process
// over JACK MIDI: a knob drag reaches the instrument as a parameter change, and
// the instrument's change moves the knob at the page's next idle pass.
#include "EditorSimFixture.h"

#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "addons/effects/wah/QrtWahEditors.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

using companion_test::waitUntil;
using e2e_test::Bytes;
using e2e_test::hexOf;
using e2e_test::parseLogLine;

using TouchInsertion = QrtInsertionEditorIEditorExtensionsWithMeter<QrtWahTouchEditor>;

constexpr int kPart = 0;
constexpr int kTouchWahType = 36;

class WahSimInstrumentTest : public e2e_test::EditorSimFixture {
protected:
    // A knob of the page's panel, by its parameter.
    static ZAnimDial* knobOf(QrtEditor& page, SINT32 tag) {
        const auto& controls = page.panel()->parameterControls();
        for (SINT32 i = 0; i < controls.count(); ++i)
            if (auto* dial = dynamic_cast<ZAnimDial*>(controls.atChecked(i)); dial && dial->getTag() == tag)
                return dial;
        return nullptr;
    }

    // Events until the condition holds (the page's idle pass runs on its timer).
    template <typename Condition> static bool eventsUntil(Condition condition) {
        return waitUntil([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return condition();
        }, 20000);
    }

    void dragUp(QWidget* page, QPointF start, int pixels) {
        QMouseEvent press(QEvent::MouseButtonPress, start, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &press);
        for (int step = 1; step <= 4; ++step) {
            const QPointF at(start.x(), start.y() - pixels * step / 4);
            QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(page, &move);
        }
        const QPointF end(start.x(), start.y() - pixels);
        QMouseEvent release(QEvent::MouseButtonRelease, end, end, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page, &release);
    }
};

TEST_F(WahSimInstrumentTest, SensDragReachesTheInstrumentAndItsChangeMovesTheKnob) {
    // The part's voice insertion is the touch wah, as the instrument is told.
    QObject holder;
    CSimpleNotifier_tollan* type = CSimpleNotifier_tollan::Create(
        *m_object, &holder, QStringLiteral("FCkVoiceInsertionBlockParam16/kTypeIndex"), 0, nullptr);
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(m_object->MAPI_assignServerPart(&holder, kPart), S_OK);
    setOnline(2);
    write(type->block, type->parameter, type->channel, kTouchWahType);

    TouchInsertion page(nullptr);
    page.attachMemAPI(m_object);
    ASSERT_EQ(m_object->MAPI_assignServerPart(&page, kPart), S_OK);
    CSimpleNotifier_tollan* sens = page.notifier(0);
    ASSERT_EQ(sens->namedAddress(), QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter1"));
    write(sens->block, sens->parameter, sens->channel, 10);
    ASSERT_TRUE(eventsUntil([&] { return sens->getValue() == 10; }));

    // The drag: the knob's new value goes to the instrument.
    const std::size_t from = m_sim->lineCount();
    dragUp(&page, QPointF(46, 74), 40);
    const int dragged = m_object->MAPI_getIndParam(sens->block, sens->parameter, sens->channel, false, nullptr);
    ASSERT_GT(dragged, 10);
    const auto sent = m_sim->waitForLine(
        [&](const std::string& line) {
            auto message = parseLogLine(line);
            return message && message->direction == "in" && message->bytes.size() >= 10 &&
                   message->bytes[2] == 0x10 && message->bytes[message->bytes.size() - 2] == dragged;
        },
        test_deadline::kMustCome, from);
    ASSERT_TRUE(sent) << "no parameter change with value " << dragged;

    // The instrument sends a change of the same parameter: the knob follows at an idle pass.
    Bytes change = parseLogLine(*sent)->bytes;
    const int fromInstrument = dragged > 64 ? 20 : 100;
    change[change.size() - 2] = UINT8(fromInstrument);
    ASSERT_TRUE(m_sim->command("send " + hexOf(change)));
    ZAnimDial* knob = knobOf(page, 0);
    ASSERT_NE(knob, nullptr);
    const float normalised = page.storage()->toNormalised(0, float(fromInstrument));
    const SINT32 frame = SINT32(30.0f * normalised + 0.5f);
    EXPECT_TRUE(eventsUntil([&] { return knob->currentFrame() == frame && sens->getValue() == fromInstrument; }))
        << "frame " << knob->currentFrame() << " value " << sens->getValue();
}

} // namespace
