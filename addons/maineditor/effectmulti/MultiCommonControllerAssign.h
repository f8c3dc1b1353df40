#pragma once
// The system's controller assignments: for each of the instrument's twelve
// controllers and arpeggio switches the control number it sends, as a knob, a
// number and a list of controller names, and the mode of the arpeggio 1-5
// select switch. All in the system block, the same whatever part is chosen.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "ui_MultiCommonControllerAssign.h"

#include <array>

class MultiCommonControllerAssign : public CEditor, public Ui::MultiCommonControllerAssign {
    Q_OBJECT

public:
    static constexpr int kControllerNameCount = 101;
    // Indexed by control number; unnamed numbers hold "---".
    static const std::array<const char*, kControllerNameCount> controllerNames;

    explicit MultiCommonControllerAssign(MainEditorIEditorExtensions_tollan* owner);

    void setMemAPI(IMemAPI* memory) override;

    // The twelve assignment lists, in the order they get their labels.
    std::array<CVPopup_tollan*, 12> assignmentLists() const;

    // Names the list's values from controllerNames[0]. A range wider than the
    // table gets no labels, so the list shows the values' display strings.
    static void setControllerLabels(CVPopup_tollan* list);
};
