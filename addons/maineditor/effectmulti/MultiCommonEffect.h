#pragma once
// The multi's effect page: the multi's chorus and reverb, the insertion
// switches of the sixteen parts, the routing diagram in its multi mode and the
// chorus or reverb detail below. Nothing here belongs to one part: the page is
// never assigned a part and the part-level controls are gone or hidden.
// User-interface thread only.
#include "addons/maineditor/effectmulti/EffectSuperClass.h"

class EffectParamChorus;
class EffectParamReverb;

class MultiCommonEffect : public EffectSuperClass {
    Q_OBJECT

public:
    explicit MultiCommonEffect(MainEditorIEditorExtensions_tollan* owner);

    void setMemAPI(IMemAPI* memory) override;
    void setPart(int part) override;

    EffectParamChorus* chorusDetail = nullptr;
    EffectParamReverb* reverbDetail = nullptr;

public slots:
    void effectSelect(EffectSelect select) override;
    void widgetShowHide() override;
    void updateMode() override;
};
