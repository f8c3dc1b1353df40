#pragma once
// The eight user micro-tuning tables, one at a time: the table chosen in the
// editor's state binds the name and the twelve keys, and the init button
// resets that table as one undo step. User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "ui_MultiCommonMicroTuning.h"

#include <QByteArray>

class MultiCommonMicroTuning : public CEditor, public Ui::MultiCommonMicroTuning {
    Q_OBJECT

public:
    static constexpr int kKeyCount = 12;
    // Table n's keys live in block kKeyBlockBase + n, its name in kNameBlockBase + n.
    static constexpr short kKeyBlockBase = 26;
    static constexpr short kNameBlockBase = 18;
    static constexpr short kNameParameter = 1;

    explicit MultiCommonMicroTuning(MainEditorIEditorExtensions_tollan* owner);
    ~MultiCommonMicroTuning() override;

    void setMemAPI(IMemAPI* memory) override;

    // The key sliders, C to B.
    std::array<CTextSlider_tollan*, kKeyCount> keySliders() const;
    // What table n holds now on the page, as the undo step records it: the
    // twelve keys, then the name.
    QByteArray tableRecord(int n) const;

public slots:
    void setMicroTuningNumber(int value);
    void initializeMicroTuning();
};
