#pragma once
// The current multi's name in one field of at most 20 characters. The field
// itself trims the spaces around a typed name before it writes it, as every
// name field does, so the multi stores the name as it is shown.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "ui_MultiCommonMultiName.h"

class MultiCommonMultiName : public CEditor, public Ui::MultiCommonMultiName {
    Q_OBJECT

public:
    explicit MultiCommonMultiName(MainEditorIEditorExtensions_tollan* owner);
    ~MultiCommonMultiName() override;
};
