// The element LFO and EQ page's generated form on a bare frame: the LFO frame
// and what it holds, the renamed EQ curve and the element addresses.
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "ui_ElementLFOEQ.h"

#include <gtest/gtest.h>

namespace {

// Sets up the generated LFO and EQ form on a plain frame, with no editor behind it, and checks its
// names, geometry, parents and addresses. Deriving from both the frame and the Ui class lets
// setupUi(this) fill members that the test reads straight from the object.
class ElementLFOEQFormFrame : public CBgFrame_tollan, public Ui::ElementLFOEQ {
public:
    ElementLFOEQFormFrame() : CBgFrame_tollan(nullptr, nullptr) { setupUi(this); }
};

} // namespace

TEST(ElementLFOEQForm, TheCurveIsNamedBand2EqualizerAndTheLfoLivesInItsFrame) {
    ElementLFOEQFormFrame page;
    EXPECT_EQ(page.objectName(), QStringLiteral("ElementLFOEQ"));
    EXPECT_EQ(page.size(), QSize(515, 540));
    // Adding or removing a widget member in the form changes this size, so the count of 32
    // pointers notices it.
    EXPECT_EQ(sizeof(Ui_ElementLFOEQ), 32 * sizeof(QWidget*));
    EXPECT_EQ(page.c2BandEqCurve->objectName(), QStringLiteral("band2Equalizer"));
    // findChild() searches by object name, so the member's name must find nothing.
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("c2BandEqCurve")), nullptr);
    EXPECT_EQ(page.c2BandEqCurve->bandCount(), 2);
    EXPECT_EQ(static_cast<QWidget*>(page.c2BandEqCurve)->geometry(), QRect(267, 256, 242, 103));
    EXPECT_EQ(page.LFOFrame->geometry(), QRect(0, 0, 515, 230));
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget* lfo : {static_cast<QWidget*>(page.lfoGraph), static_cast<QWidget*>(page.lfoSync),
                         static_cast<QWidget*>(page.lfoWave), static_cast<QWidget*>(page.textFadein)})
        EXPECT_EQ(lfo->parentWidget(), page.LFOFrame) << lfo->objectName().toStdString();
    EXPECT_EQ(page.lfoButton3->parentWidget(), page.lfoWaveButtonGroup);
    // The EQ controls sit on the page itself, so hiding LFOFrame does not take them along.
    EXPECT_EQ(page.lowFreq->parentWidget(), &page);
    EXPECT_EQ(page.lfoGraph->handleCount(), CCommonLFO_tollan::k2Handle);
    EXPECT_EQ(page.lfoGraph->namedAddress(), QStringLiteral("FCkVoiceElementParam8/kLfoKeyOnDelayTime"));
    EXPECT_EQ(page.lfoButton3->onValue(), 2);
    EXPECT_EQ(page.textHighGain->namedAddress(), QStringLiteral("FCkVoiceElementParam8/kEq2Gain"));
    EXPECT_EQ(page.textLowFreq->formatLabel(), QStringLiteral("%g"));
    EXPECT_EQ(page.textResonance->formatLabel(), QStringLiteral("%.1f"));
    EXPECT_EQ(page.lowGain->font().family(), QStringLiteral("NEBLA QE font 7 Bold"));
}
