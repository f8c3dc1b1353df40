// The auto wah's add-on: voice-insertion and A/D-insertion pages with a level meter.
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/page/QrtEffectAddOn.h"
#include "addons/effects/wah/QrtWahEditors.h"

namespace {

constexpr Z_GUID kQrtWahAutoClassId(0x92CFD0B7, 0x155C, 0x4524, 0x8E, 0xBC, 0x03, 0x84, 0xBC, 0xA4, 0x41, 0xA8);

} // namespace

class QrtWahAutoEditorAddOn
    : public QrtEffectEditorAddOn<QrtWahAutoEditor,
                                  QrtEffectCommands<QrtInsertionEditorIEditorExtensionsWithMeter,
                                                    QrtAdInsertionEditorIEditorExtensionsWithMeter>> {
public:
    QrtWahAutoEditorAddOn() : QrtEffectEditorAddOn(kQrtWahAutoClassId, "QRT_Wah_Auto") {}
};

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    return makeQrtEffectAddOn<QrtWahAutoEditorAddOn>();
}
