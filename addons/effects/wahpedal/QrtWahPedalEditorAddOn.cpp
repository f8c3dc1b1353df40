// The pedal wah's add-on: voice-insertion and A/D-insertion pages with a level meter.
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/page/QrtEffectAddOn.h"
#include "addons/effects/wah/QrtWahEditors.h"

namespace {

constexpr Z_GUID kQrtWahPedalClassId(0x6F3D7A35, 0x134B, 0x4086, 0x93, 0xBA, 0x5F, 0xB9, 0xE9, 0xC0, 0xB6, 0x58);

} // namespace

class QrtWahPedalEditorAddOn
    : public QrtEffectEditorAddOn<QrtWahPedalEditor,
                                  QrtEffectCommands<QrtInsertionEditorIEditorExtensionsWithMeter,
                                                    QrtAdInsertionEditorIEditorExtensionsWithMeter>> {
public:
    QrtWahPedalEditorAddOn() : QrtEffectEditorAddOn(kQrtWahPedalClassId, "QRT_Wah_Pedal") {}
};

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    return makeQrtEffectAddOn<QrtWahPedalEditorAddOn>();
}
