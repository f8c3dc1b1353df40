#pragma once
// The all-elements page: the eight elements of one part side by side, one row
// each, with the element switches beside them. A part page: the page binds only
// the switches, the voice pan notifier and the rows, each row its own element.
// Outside voice mode the rows' pan controls follow the part's voice pan switch.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "ui_ElementAll.h"

#include <array>

class CSimpleNotifier_tollan;
class ElementAllParam;

class ElementAll : public CPartEditor_tollan, public Ui::ElementAll {
    Q_OBJECT

public:
    static constexpr int kRowCount = 8;
    static constexpr int kRowLeft = 30;
    static constexpr int kRowTop = 42;
    static constexpr int kRowPitch = 62;

    explicit ElementAll(MainEditorIEditorExtensions_tollan* owner);
    ~ElementAll() override;

    void setMemAPI(IMemAPI* memory) override;
    void setPart(int part) override;
    // Re-reads every row's wave.
    void refresh() override;
    // The wave marker of the element's row; an element outside the rows does nothing.
    void showRowMarker(int element, bool on);

    // Children of the page; the notifier once the page has its memory.
    std::array<ElementAllParam*, kRowCount> rows{};
    CSimpleNotifier_tollan* voicePanNotifier = nullptr;

protected slots:
    void widgetShowHide() override;
    void updateMode() override;
};
