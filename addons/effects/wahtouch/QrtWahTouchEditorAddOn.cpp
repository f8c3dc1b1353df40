// The touch wah's add-on: voice-insertion and A/D-insertion pages with a level meter.
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/page/QrtEffectAddOn.h"
#include "addons/effects/wah/QrtWahEditors.h"

namespace {

constexpr Z_GUID kQrtWahTouchClassId(0x6FF672DD, 0x60B1, 0x4C8C, 0x90, 0xDB, 0xBB, 0x79, 0xC1, 0xA3, 0x37, 0x38);

} // namespace

class QrtWahTouchEditorAddOn
    : public QrtEffectEditorAddOn<QrtWahTouchEditor,
                                  QrtEffectCommands<QrtInsertionEditorIEditorExtensionsWithMeter,
                                                    QrtAdInsertionEditorIEditorExtensionsWithMeter>> {
public:
    QrtWahTouchEditorAddOn() : QrtEffectEditorAddOn(kQrtWahTouchClassId, "QRT_Wah_Touch") {}
};

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    return makeQrtEffectAddOn<QrtWahTouchEditorAddOn>();
}
