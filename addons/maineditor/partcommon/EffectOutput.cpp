/*
 * Sets up the designer form on its background frame.
 */
#include "addons/maineditor/partcommon/EffectOutput.h"

EffectOutput::EffectOutput(QWidget* parent) : CBgFrame_tollan(parent) {
    setupUi(this);
}

EffectOutput::~EffectOutput() = default;
