#pragma once
// Where each element of the part's voice goes (insertion A, B or past both),
// as rows of three routing buttons beside the element switches: eight rows
// for a normal voice, one row with its key selector and sends for a drum
// voice's current key. The buttons and switches write their parameters
// themselves; the page reports the switches so that a row's arrows are lit
// while its element sounds. User-interface thread only.
#include "ui_EffectElementOutDrum.h"
#include "ui_EffectElementOutNormal.h"
#include "widgets/BgFrame.h"

#include <QPixmap>

#include <array>

class CRadioButton_tollan;

// [off, on] x [green A, blue B, orange thru]
using EffectElementOutArrows = std::array<std::array<QPixmap, 3>, 2>;

class EffectElementOutNormal : public CBgFrame_tollan, public Ui::EffectElementOutNormal {
    Q_OBJECT

public:
    static constexpr int kRowCount = 8;

    explicit EffectElementOutNormal(QWidget* parent);
    ~EffectElementOutNormal() override;

    // Lights (on) or dims the row's arrows; a row already so is left alone.
    void setElementSwitch(int element, bool on);

    std::array<bool, kRowCount> switchState{};
    EffectElementOutArrows arrowImages;
    // Per row: A, B, thru.
    std::array<std::array<CRadioButton_tollan*, 3>, kRowCount> outputButtons{};
};

class EffectElementOutDrum : public CBgFrame_tollan, public Ui::EffectElementOutDrum {
    Q_OBJECT

public:
    explicit EffectElementOutDrum(QWidget* parent);
    ~EffectElementOutDrum() override;

    void setSwitch(bool on);
    // The key's own sends; switch, routing and key selector stay.
    void showDrumControls(bool visible);

    bool switchState = false;
    EffectElementOutArrows arrowImages;
};
