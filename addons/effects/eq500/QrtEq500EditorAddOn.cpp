// The EQ's add-on: voice-insertion and A/D-insertion pages.
#include "addons/effects/eq500/QrtEq500Editor.h"
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/page/QrtEffectAddOn.h"

namespace {

constexpr Z_GUID kQrtEq500ClassId(0x6CF6426E, 0x4B07, 0x453C, 0xAF, 0x0D, 0xF3, 0x64, 0x44, 0x04, 0x9E, 0x2F);

} // namespace

// The command list decides where the page is offered; unlike the flanger's, it has no chorus-block
// entry.
class QrtEq500EditorAddOn
    : public QrtEffectEditorAddOn<QrtEq500Editor, QrtEffectCommands<QrtInsertionEditorIEditorExtensions,
                                                                    QrtAdInsertionEditorIEditorExtensions>> {
public:
    QrtEq500EditorAddOn() : QrtEffectEditorAddOn(kQrtEq500ClassId, "QRT_EQ500") {}
};

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    // C linkage keeps the symbol unmangled and default visibility keeps it exported even when the
    // build hides symbols, so a lookup by this exact name succeeds.
    return makeQrtEffectAddOn<QrtEq500EditorAddOn>();
}
