#pragma once
// The part's two insertion effects, A above B, each with category, type and
// preset, and their connection between them. Focus arriving inside an
// insertion's area presses that insertion's select bar; the page adopts the
// two bars, and they come and go with the block. User-interface thread only.
#include "ui_EffectPartInsertion.h"
#include "widgets/BgFrame.h"

class EffectPartInsertion : public CBgFrame_tollan, public Ui::EffectPartInsertion {
    Q_OBJECT

public:
    explicit EffectPartInsertion(QWidget* parent);
    ~EffectPartInsertion() override;

    // The select bars first, wherever they live now, then the block.
    void setVisible(bool visible) override;
};
