/*
 * Keeps rows of three arrow pictures in step with on/off switches, for eight element rows or for a
 * single drum row. Each constructor loads the off and on pictures, records the off state and
 * paints the dimmed set. From then on a switch report is compared with the stored state, and only
 * a change repaints the three buttons. The drum page can also hide its send controls together with
 * their captions.
 */
#include "addons/maineditor/effectmulti/EffectElementOut.h"

#include "framework/utilities/Utilities.h"
#include "widgets/RadioButton.h"

#include <QPixmap>

namespace {

EffectElementOutArrows effectElementOutLoadArrows() {
    // The order must fit the button rows: green for A, blue for B, orange for thru. The first
    // index of the result is the state, so arrows[1][2] comes from nbqe_efc_arw_ore_on.png.
    const char* const colours[3] = {"gre", "blu", "ore"};
    EffectElementOutArrows arrows;
    for (std::size_t i = 0; i < 3; ++i) {
        arrows[0][i] = NS_Utilities_tollan::sharedPicture(
            QStringLiteral(":/img/editor/nbqe_efc_arw_%1_off.png").arg(QLatin1String(colours[i])));
        arrows[1][i] = NS_Utilities_tollan::sharedPicture(
            QStringLiteral(":/img/editor/nbqe_efc_arw_%1_on.png").arg(QLatin1String(colours[i])));
    }
    return arrows;
}

void effectElementOutShowArrows(const std::array<CRadioButton_tollan*, 3>& buttons,
                                const std::array<QPixmap, 3>& images) {
    for (std::size_t i = 0; i < 3; ++i)
        buttons[i]->setCombinedImage(images[i]);
}

} // namespace

EffectElementOutNormal::EffectElementOutNormal(QWidget* parent) : CBgFrame_tollan(parent) {
    setupUi(this);
    arrowImages = effectElementOutLoadArrows();
    outputButtons = {{{btnElementOut1A, btnElementOut1B, btnElementOut1Thru},
                      {btnElementOut2A, btnElementOut2B, btnElementOut2Thru},
                      {btnElementOut3A, btnElementOut3B, btnElementOut3Thru},
                      {btnElementOut4A, btnElementOut4B, btnElementOut4Thru},
                      {btnElementOut5A, btnElementOut5B, btnElementOut5Thru},
                      {btnElementOut6A, btnElementOut6B, btnElementOut6Thru},
                      {btnElementOut7A, btnElementOut7B, btnElementOut7Thru},
                      {btnElementOut8A, btnElementOut8B, btnElementOut8Thru}}};
    for (std::size_t row = 0; row < kRowCount; ++row) {
        switchState[row] = false;
        // Painted directly, because setElementSwitch(row, false) would find false already stored
        // and return without setting a picture.
        effectElementOutShowArrows(outputButtons[row], arrowImages[0]);
    }
}

EffectElementOutNormal::~EffectElementOutNormal() = default;

void EffectElementOutNormal::setElementSwitch(int element, bool on) {
    // The page reports elements 0 to 7 only; anything else has no row.
    if (element < 0 || element >= kRowCount) return;
    const auto row = std::size_t(element);
    // Skips the repaint when the switch is reported again unchanged.
    if (switchState[row] == on) return;
    switchState[row] = on;
    effectElementOutShowArrows(outputButtons[row], arrowImages[on ? 1 : 0]);
}

EffectElementOutDrum::EffectElementOutDrum(QWidget* parent) : CBgFrame_tollan(parent) {
    setupUi(this);
    arrowImages = effectElementOutLoadArrows();
    switchState = false;
    // As for the normal rows, setSwitch(false) could not do this first painting: the stored state
    // is already false.
    effectElementOutShowArrows({btnElementOutA, btnElementOutB, btnElementOutThru}, arrowImages[0]);
}

EffectElementOutDrum::~EffectElementOutDrum() = default;

void EffectElementOutDrum::setSwitch(bool on) {
    if (switchState == on) return;
    switchState = on;
    effectElementOutShowArrows({btnElementOutA, btnElementOutB, btnElementOutThru}, arrowImages[on ? 1 : 0]);
}

void EffectElementOutDrum::showDrumControls(bool visible) {
    // A braced list needs one element type, hence the casts of dials and texts to QWidget.
    for (QWidget* widget : {static_cast<QWidget*>(dialChorusSend), static_cast<QWidget*>(textChorusSend),
                            static_cast<QWidget*>(dialReverbSend), static_cast<QWidget*>(textReverbSend)})
        widget->setVisible(visible);
    // The sends' captions are in the picture: the row shows the one with them only while it shows them.
    setBackgroundPixmap(QPixmap(captionPicture(CaptionState::page, visible ? CaptionSwitch::sends : 0u)));
}
