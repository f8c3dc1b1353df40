// The oscillator page's generated form on a bare frame: its members in
// creation order, the stacking of the three envelopes, the translucent
// curves and the thru button.
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "ui_ElementOscillatorPitch.h"

#include <gtest/gtest.h>

#include <QSet>

#include <string>

namespace {

// A frame without any memory behind it, so what the tests see comes from setupUi alone. Inheriting
// the form publicly lets them reach its widgets as members of the page.
class ElementOscillatorPitchFormFrame : public CBgFrame_tollan, public Ui::ElementOscillatorPitch {
public:
    ElementOscillatorPitchFormFrame() : CBgFrame_tollan(nullptr, nullptr) { setupUi(this); }
};

// Every named object of the page in the order the page holds it: frames
// before what they hold, a frame's children in their own order.
void elementFormWalk(QObject* object, const QSet<QString>& names, QStringList& out) {
    // The name goes out before the descent, which puts a frame ahead of its contents. Objects not
    // in the set are skipped but still entered, so a listed widget inside an unlisted container is
    // found. A name that occurs twice is written twice and makes the comparison fail.
    for (QObject* child : object->children()) {
        if (names.contains(child->objectName())) out << child->objectName();
        elementFormWalk(child, names, out);
    }
}

} // namespace

TEST(ElementOscillatorPitchForm, MembersComeInCreationOrder) {
    const QStringList expected = QStringLiteral(
        "openWaveLibrary labelWaveBank labelCategory labelWaveNumber labelWaveName labelWaveLibrary saModePopup "
        "elmGroup pixmapTempo tempoSyncButton velocityLimit textLowVelocityLimit textHighVelocityLimit tempoPopup "
        "noteLimit textLowNoteLimit textHighNoteLimit keyOnDelay textKeyonDelay textVeloCrossFade velocityCrossFade "
        "assignMode receiveNoteOffButton alternateGroup textAlternateGroup elementOutBtnGroup btnElementOutA "
        "btnElementOutB btnElementOutThru dialChorusSend textChorusSend dialReverbSend textReverbSend outputSelect "
        "coarseTune fineTune velocitySensitivity fineScalingSensitivity randomPitchDepth textCoarseTune "
        "textFineTune textVeloSenseTune textFineScalingTune textRandomTune pitchFollowGraph pitchCenterKey "
        "pitchKeyFollowSens textCenterKey textKeyFollow PEGFrame filterEG voiceAmplitude pitchEG pegHoldTime "
        "textHoldTime pegAttackTime textAttackTime pegDecay1Time textDecay1Time pegDecay2Time textDecay2Time "
        "pegReleaseTime textReleaseTime pegHoldLevel textPegHoldLevel pegAttackLevel textPegAttackLevel "
        "pegDecay1Level textPegDecay1Level pegDecay2Level textPegDecay2Level pegReleaseLevel textPegReleaseLevel "
        "timeVelocitySensitivity textTimeVelocitySensitivity pegDepth textPegDepth pegLevelVelocitySensitivity "
        "textPegLevelVelocitySensitivity pegLevelSensVelocityCurve textPegLevelSensVelocityCurve "
        "pixmapPegLevelSensVelocityCurve timeFollowGraph timeCenterKey timeKeyFollowSens "
        "textTimeKeyFollowCenterNote segment textTimeKeyFollowSensitivity")
                                     .split(QLatin1Char(' '));
    // Guards the literal itself. Its pieces are joined without a separator, so a lost trailing
    // blank would fuse two names, such as velocityCrossFade and assignMode, and the count would
    // fall to 87.
    ASSERT_EQ(expected.size(), 88);
    ElementOscillatorPitchFormFrame page;
    QStringList seen;
    // The set only decides which names count, while the list keeps the order they are compared in.
    elementFormWalk(&page, QSet<QString>(expected.cbegin(), expected.cend()), seen);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(page.objectName(), QStringLiteral("ElementOscillatorPitch"));
    EXPECT_EQ(page.size(), QSize(515, 540));
    EXPECT_FALSE(page.backgroundPixmap().isNull());
    // Five of them are drawn into the page, not widgets.
    int plain = 0;
    // findChild searches the whole tree below the page, so nesting does not matter here. The sum
    // grows by 1 for an object that is a plain QObject and by 0 for a widget.
    for (const QString& name : expected) {
        QObject* object = page.findChild<QObject*>(name);
        ASSERT_NE(object, nullptr) << name.toStdString();
        plain += object->isWidgetType() ? 0 : 1;
    }
    EXPECT_EQ(plain, 5);
}

TEST(ElementOscillatorPitchForm, PitchEnvelopeLiesOnTopAndTheOthersAreTranslucent) {
    ElementOscillatorPitchFormFrame page;
    const QObjectList& held = page.PEGFrame->children();
    // Position among the direct children of PEGFrame. The three envelopes have to be siblings
    // there for these positions to say anything about which covers which.
    const auto at = [&held](QObject* object) { return held.indexOf(object); };
    // Later siblings are drawn above earlier ones.
    EXPECT_LT(at(page.filterEG), at(page.voiceAmplitude));
    EXPECT_LT(at(page.voiceAmplitude), at(page.pitchEG));
    // The fourth number is the alpha: 150 of 255 lets what lies below shine through. The pitch
    // curve gives none, which QColor takes as 255, fully opaque, as fits the curve on top.
    EXPECT_EQ(page.filterEG->getLineColor(), QColor(234, 113, 0, 150));
    EXPECT_EQ(page.voiceAmplitude->getLineColor(), QColor(255, 0, 0, 150));
    EXPECT_EQ(page.pitchEG->getLineColor(), QColor(0, 255, 0));
    EXPECT_EQ(page.voiceAmplitude->alpha(), 50);
    // One rectangle for the three graphs, so that the curves overlay one another exactly. A graph
    // moved or resized alone would no longer line up with the others.
    for (CEnvelopeEdit_tollan* graph : {page.filterEG, page.voiceAmplitude, page.pitchEG})
        EXPECT_EQ(graph->geometry(), QRect(17, 22, 301, 80)) << graph->objectName().toStdString();
}

TEST(ElementOscillatorPitchForm, RoutingButtonsStandForOneTwoAndThru) {
    ElementOscillatorPitchFormFrame page;
    // These are the numbers the buttons write as the element's routing, so they must agree with
    // the routing column of the page test: 1 for A, 2 for B, 0 for thru.
    EXPECT_EQ(page.btnElementOutA->onValue(), 1);
    EXPECT_EQ(page.btnElementOutB->onValue(), 2);
    EXPECT_EQ(page.btnElementOutThru->onValue(), 0);
    EXPECT_FALSE(page.btnElementOutA->combinedImage().isNull());
    // On the bare form the thru button has no picture of its own, while A already has one. The
    // arrows the finished page puts on the three buttons are compared in the page test.
    EXPECT_TRUE(page.btnElementOutThru->combinedImage().isNull());
    EXPECT_EQ(page.btnElementOutThru->parentWidget(), page.elementOutBtnGroup);
}
