// The compressor's add-on: voice-insertion, A/D-insertion and master-effect
// pages, each with the level meters.
#include "addons/effects/comp300/QrtComp300Editor.h"
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/page/QrtEffectAddOn.h"

namespace {

constexpr Z_GUID kQrtComp300ClassId(0x571AC43B, 0xF1E4, 0x483F, 0xB5, 0x16, 0x3D, 0xBB, 0x61, 0x9A, 0x46, 0x7F);

} // namespace

// Everything the add-on does comes from the base template; this class supplies the compressor's
// page widget, the three page kinds it is wrapped in, and the id and name that its constructor
// passes up.
class QrtComp300EditorAddOn
    : public QrtEffectEditorAddOn<QrtComp300Editor,
                                  QrtEffectCommands<QrtInsertionEditorIEditorExtensionsWithMeter,
                                                    QrtAdInsertionEditorIEditorExtensionsWithMeter,
                                                    QrtMasterEditorIEditorExtensionsWithMeter>> {
public:
    QrtComp300EditorAddOn() : QrtEffectEditorAddOn(kQrtComp300ClassId, "QRT_Comp300") {}
};

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    // C linkage keeps the exported name unmangled, so it can be looked up as plain vorn_factory.
    return makeQrtEffectAddOn<QrtComp300EditorAddOn>();
}
