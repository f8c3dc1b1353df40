#pragma once
// The multi-common pages on the test program's shared editor core and window,
// made as the multi-common tree makes them.
#include "addons/maineditor/shell/tests/PageTestSupport.h"

#include "addons/maineditor/shell/Editor.h"
#include "framework/utilities/Utilities.h"

#include <memory>

namespace multicommon_test {

using namespace page_test;

// Owner, fonts, memory; the name fields lose the tree's context filter again.
template <typename Page> std::unique_ptr<Page> makeMultiCommonPage() {
    Shared& s = shared();
    auto page = std::make_unique<Page>(s.window.get());
    NS_Utilities_tollan::adjustFont(page.get());
    page->setMemAPI(s.editor->core);
    settle();
    return page;
}

} // namespace multicommon_test
