#pragma once
// The audio input part's output: where it goes, its dry level and whether
// it is taken as mono or stereo. User-interface thread only.
#include "ui_EffectOutput.h"
#include "widgets/BgFrame.h"

class EffectOutput : public CBgFrame_tollan, public Ui::EffectOutput {
    Q_OBJECT

public:
    explicit EffectOutput(QWidget* parent);
    ~EffectOutput() override;
};
