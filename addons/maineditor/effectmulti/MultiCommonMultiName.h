#pragma once
// The current multi's name in one field of at most 20 characters. The page
// trims the spaces around a typed name before the field writes it, so the
// multi stores the name as it is shown. User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "ui_MultiCommonMultiName.h"

class MultiCommonMultiName : public CEditor, public Ui::MultiCommonMultiName {
    Q_OBJECT

public:
    explicit MultiCommonMultiName(MainEditorIEditorExtensions_tollan* owner);
    ~MultiCommonMultiName() override;

    // The base binding, then the trimmer put first among the field's filters.
    void setMemAPI(IMemAPI* api) override;

private:
    // Watches the name field for the end of an edit; a child of the page and
    // installed apart from it, so taking the window's filter off the field
    // leaves it in place.
    QObject* m_nameTrimmer = nullptr;
};
