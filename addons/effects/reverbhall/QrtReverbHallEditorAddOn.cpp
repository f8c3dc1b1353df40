// The hall reverb's add-on: one page kind, bound to the reverb block.
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/page/QrtEffectAddOn.h"
#include "addons/effects/reverb/QrtReverbEditors.h"

namespace {

constexpr Z_GUID kQrtReverbHallClassId(0xB0C4803F, 0xA6D3, 0x4503, 0xB7, 0xED, 0x5E, 0xA1, 0x8B, 0x21, 0xEA,
                                       0x4A);

} // namespace

class QrtReverbHallEditorAddOn
    : public QrtEffectEditorAddOn<QrtReverbHallEditor, QrtEffectCommands<QrtReverbEditorIEditorExtensions>> {
public:
    QrtReverbHallEditorAddOn() : QrtEffectEditorAddOn(kQrtReverbHallClassId, "QRT_Reverb_Hall") {}
};

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    return makeQrtEffectAddOn<QrtReverbHallEditorAddOn>();
}
