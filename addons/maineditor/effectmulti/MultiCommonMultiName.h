#pragma once
// The current multi's name in one field: trimming and the 20-character limit
// are the field's own. User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "ui_MultiCommonMultiName.h"

class MultiCommonMultiName : public CEditor, public Ui::MultiCommonMultiName {
    Q_OBJECT

public:
    explicit MultiCommonMultiName(MainEditorIEditorExtensions_tollan* owner);
    ~MultiCommonMultiName() override;
};
