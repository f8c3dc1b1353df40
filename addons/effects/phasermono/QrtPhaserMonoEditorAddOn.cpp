// The mono phaser's add-on: voice-insertion, chorus-block and A/D-insertion pages.
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/page/QrtEffectAddOn.h"
#include "addons/effects/phaser/QrtPhaserEditors.h"

namespace {

constexpr Z_GUID kQrtPhaserMonoClassId(0x0B6364F7, 0x5001, 0x444B, 0xA9, 0xDD, 0x8C, 0xC0, 0x20, 0xE1, 0x2A,
                                       0x3B);

} // namespace

// The template gets the page widget to build and the three editor extensions it answers for; this
// class adds only the id and the name.
class QrtPhaserMonoEditorAddOn
    : public QrtEffectEditorAddOn<
          QrtPhaserMonoEditor,
          QrtEffectCommands<QrtInsertionEditorIEditorExtensions, QrtChorusEditorIEditorExtensions,
                            QrtAdInsertionEditorIEditorExtensions>> {
public:
    QrtPhaserMonoEditorAddOn() : QrtEffectEditorAddOn(kQrtPhaserMonoClassId, "QRT_Phaser_Mono") {}
};

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    // The stereo add-on exports the same unmangled name, so the two cannot be linked into one
    // binary. Default visibility keeps the symbol exported when a build hides the others.
    return makeQrtEffectAddOn<QrtPhaserMonoEditorAddOn>();
}
