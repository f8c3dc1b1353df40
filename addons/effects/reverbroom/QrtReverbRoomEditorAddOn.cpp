// The room reverb's add-on: one page kind, bound to the reverb block.
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/page/QrtEffectAddOn.h"
#include "addons/effects/reverb/QrtReverbEditors.h"

namespace {

constexpr Z_GUID kQrtReverbRoomClassId(0xFE6DE772, 0x986C, 0x4181, 0xAE, 0xC5, 0x97, 0x73, 0xAA, 0x39, 0xEA,
                                       0x08);

} // namespace

class QrtReverbRoomEditorAddOn
    : public QrtEffectEditorAddOn<QrtReverbRoomEditor, QrtEffectCommands<QrtReverbEditorIEditorExtensions>> {
public:
    QrtReverbRoomEditorAddOn() : QrtEffectEditorAddOn(kQrtReverbRoomClassId, "QRT_Reverb_Room") {}
};

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    return makeQrtEffectAddOn<QrtReverbRoomEditorAddOn>();
}
