#pragma once
// The control set page of one part: the part's eighteen receive switches
// (multi mode only) and the voice's six control sets with their depth graphs.
// The form's widgets follow their parameters on their own; the page shows and
// hides them by mode, voice type, control-change receive and destination,
// shapes each depth graph from its source and makes the pop-ups reload when
// what their texts depend on changes. User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "ui_PartCommonControlSet.h"

#include <array>
#include <vector>

class PartCommonControlSet : public CPartEditor_tollan, public Ui::PartCommonControlSet {
    Q_OBJECT

public:
    static constexpr int kSetCount = 6;
    // Destinations in this range act on elements, so their switches show.
    static constexpr int kFirstElementDestination = 41;
    static constexpr int kLastElementDestination = 68;

    explicit PartCommonControlSet(MainEditorIEditorExtensions_tollan* owner);

    // The depth graph's shape for a source value: 0 bipolar, 1 unipolar
    // controller, 2 anything above the listed controllers (negative included).
    static int graphTypeForSource(int source);

    void setMemAPI(IMemAPI* memory) override;
    void setPart(int part) override;
    QStringList pasteExcludeList() override;

    std::array<CVPopup_tollan*, kSetCount> sources() const;
    std::array<CVPopup_tollan*, kSetCount> destinations() const;

public slots:
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;
    void updateControlNumber();
    void updateInsertionParam();
    void changedControlSource1(int source);
    void changedControlSource2(int source);
    void changedControlSource3(int source);
    void changedControlSource4(int source);
    void changedControlSource5(int source);
    void changedControlSource6(int source);

private:
    void updateDepthGraph(int set, int source);

    // Made for the current memory; released before another is bound.
    std::vector<CSimpleNotifier_tollan*> memoryNotifiers;
};
