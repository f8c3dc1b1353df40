// The stereo phaser's add-on: voice-insertion, chorus-block and A/D-insertion pages.
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/page/QrtEffectAddOn.h"
#include "addons/effects/phaser/QrtPhaserEditors.h"

namespace {

constexpr Z_GUID kQrtPhaserStereoClassId(0xD577377B, 0x3003, 0x49BB, 0xB0, 0xEC, 0x5C, 0x01, 0x69, 0x4F, 0xBD,
                                         0xA7);

} // namespace

// Differs from the mono add-on only in page widget, class id and name; the list of editor
// extensions is the same, so a change to one list usually concerns both.
class QrtPhaserStereoEditorAddOn
    : public QrtEffectEditorAddOn<
          QrtPhaserStereoEditor,
          QrtEffectCommands<QrtInsertionEditorIEditorExtensions, QrtChorusEditorIEditorExtensions,
                            QrtAdInsertionEditorIEditorExtensions>> {
public:
    QrtPhaserStereoEditorAddOn() : QrtEffectEditorAddOn(kQrtPhaserStereoClassId, "QRT_Phaser_Stereo") {}
};

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    // The symbol is unmangled and named as in the mono add-on, so each add-on needs a binary of
    // its own.
    return makeQrtEffectAddOn<QrtPhaserStereoEditorAddOn>();
}
