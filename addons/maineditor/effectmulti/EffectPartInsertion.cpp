/*
 * Sets up the part insertion frame with its single stacked page, and shows or hides the two
 * insertion effect selectors together with the frame.
 */
#include "addons/maineditor/effectmulti/EffectPartInsertion.h"

EffectPartInsertion::EffectPartInsertion(QWidget* parent) : CBgFrame_tollan(parent) {
    setupUi(this);
    // The insertion page is the stack's only page.
    stackInsertionVocoder->addWidget(insertionBackground);
    stackInsertionVocoder->setCurrentWidget(insertionBackground);
}

EffectPartInsertion::~EffectPartInsertion() = default;

void EffectPartInsertion::setVisible(bool visible) {
    // Each selector is passed over when its pointer is null. Both are switched before the frame
    // itself.
    if (selectInsertionEffectA) selectInsertionEffectA->setVisible(visible);
    if (selectInsertionEffectB) selectInsertionEffectB->setVisible(visible);
    CBgFrame_tollan::setVisible(visible);
}
