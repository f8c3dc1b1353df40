#pragma once
// The effect page of the audio input part: its output with dry level and
// mono/stereo mode, its chorus and reverb sends, the routing diagram in its
// audio input mode and the chorus or reverb detail. The part has no insertion
// effects: their controls are removed from the page and their members cleared.
// User-interface thread only.
#include "addons/maineditor/effectmulti/EffectSuperClass.h"

class EffectOutput;
class EffectParamChorus;
class EffectParamReverb;

class ADvNetEffect : public EffectSuperClass {
    Q_OBJECT

public:
    explicit ADvNetEffect(MainEditorIEditorExtensions_tollan* owner);
    ~ADvNetEffect() override;

    void setMemAPI(IMemAPI* memory) override;
    void setPart(int part) override;

    EffectOutput* outputForm = nullptr;
    EffectParamChorus* chorusDetail = nullptr;
    EffectParamReverb* reverbDetail = nullptr;

public slots:
    void effectSelect(EffectSelect select) override;

protected slots:
    void widgetShowHide() override;
    void updateMode() override;
};
