#pragma once
// The effect page of one part: where each element (or a drum voice's current
// key) goes, the part's two insertion effects and their connection, the
// part's chorus and reverb sends and one detail panel at a time, mirrored by
// the routing diagram. User-interface thread only; the notifiers deliver on
// that thread.
#include "addons/maineditor/effectmulti/EffectSuperClass.h"

#include <array>

class CSimpleNotifier_tollan;
class EffectElementOutDrum;
class EffectElementOutNormal;
class EffectParamChorus;
class EffectParamPartInsertion;
class EffectParamReverb;
class EffectPartInsertion;

class PartCommonEffect : public EffectSuperClass {
    Q_OBJECT

public:
    static constexpr int kElementCount = 8;
    // The part's output select values the send rules know.
    static constexpr int kOutputMain = 0;
    static constexpr int kOutputDrum = 25;

    explicit PartCommonEffect(MainEditorIEditorExtensions_tollan* owner);
    ~PartCommonEffect() override;

    void setMemAPI(IMemAPI* memory) override;
    void setPart(int part) override;

    int currentDrumKey = 0;
    int connectionType = 0;
    int currentKeyRouting = 0;
    // Null until the memory comes.
    std::array<CSimpleNotifier_tollan*, kElementCount> elementOutNotifiers{};
    std::array<CSimpleNotifier_tollan*, kElementCount> elementSwitchNotifiers{};
    CSimpleNotifier_tollan* currentKeyOutNotifier = nullptr;
    CSimpleNotifier_tollan* currentKeySwitchNotifier = nullptr;
    CSimpleNotifier_tollan* drumKeyNotifier = nullptr;
    CSimpleNotifier_tollan* partInsertionNotifier = nullptr;
    CSimpleNotifier_tollan* partOutputNotifier = nullptr;
    CSimpleNotifier_tollan* currentKeyOutputNotifier = nullptr;
    EffectElementOutNormal* normalElementOut = nullptr;
    EffectElementOutDrum* drumKeyOut = nullptr;
    EffectPartInsertion* insertionArea = nullptr;
    EffectParamPartInsertion* insertionDetail = nullptr;
    EffectParamChorus* chorusDetail = nullptr;
    EffectParamReverb* reverbDetail = nullptr;

public slots:
    void effectSelect(EffectSelect select) override;

protected slots:
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;

private slots:
    void setEffectConnection(int connection);
    void drumKeyChanged(int key);
    void elementOutCurrentChanged(int value);
    void elementSwCurrentChanged(int value);
    void elementSwChanged1(int value);
    void elementSwChanged2(int value);
    void elementSwChanged3(int value);
    void elementSwChanged4(int value);
    void elementSwChanged5(int value);
    void elementSwChanged6(int value);
    void elementSwChanged7(int value);
    void elementSwChanged8(int value);

private:
    void elementSwChanged(int element, int value);
    void assignPart(QObject* object) const;
    void assignPartKey(QObject* object) const;
};
