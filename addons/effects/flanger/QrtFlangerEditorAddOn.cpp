// The flanger's add-on: voice-insertion, chorus-block and A/D-insertion pages.
#include "addons/effects/flanger/QrtFlangerEditor.h"
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/page/QrtEffectAddOn.h"

namespace {

constexpr Z_GUID kQrtFlangerClassId(0x0642D776, 0xAA2E, 0x4A3A, 0x95, 0xD3, 0x9F, 0x61, 0x9A, 0x81, 0x18,
                                    0x6E);

} // namespace

// One page class serves the three commands; its constructor hides the Mix when its block kind is
// the chorus block.
class QrtFlangerEditorAddOn
    : public QrtEffectEditorAddOn<
          QrtFlangerEditor,
          QrtEffectCommands<QrtInsertionEditorIEditorExtensions, QrtChorusEditorIEditorExtensions,
                            QrtAdInsertionEditorIEditorExtensions>> {
public:
    QrtFlangerEditorAddOn() : QrtEffectEditorAddOn(kQrtFlangerClassId, "QRT_Flanger") {}
};

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    // The EQ's add-on defines the same C symbol, so the two must be built as separate libraries;
    // linked into one, the names would clash.
    return makeQrtEffectAddOn<QrtFlangerEditorAddOn>();
}
