/*
 * Builds the name page from its generated form and adds no behaviour here.
 */
#include "addons/maineditor/effectmulti/MultiCommonMultiName.h"

MultiCommonMultiName::MultiCommonMultiName(MainEditorIEditorExtensions_tollan* owner) : CEditor(owner) {
    setKeepOnReplace(true);
    setupUi(this);
}

MultiCommonMultiName::~MultiCommonMultiName() = default;
