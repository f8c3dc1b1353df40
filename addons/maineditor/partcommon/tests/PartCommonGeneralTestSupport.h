#pragma once
// The part common test program's pages on the shared editor core and window.
#include "addons/maineditor/shell/tests/PageTestSupport.h"

#include "addons/maineditor/partcommon/PartCommonGeneral.h"

namespace partcommon_test {

using namespace page_test;

// The page as the part tree makes it: window as owner, memory, part and voice type.
inline std::unique_ptr<PartCommonGeneral> makePage(int part, bool drum) {
    Shared& s = shared();
    auto page = std::make_unique<PartCommonGeneral>(s.window.get());
    page->setMemAPI(s.editor->core);
    page->setPart(part);
    page->setVoiceTypeFlag(drum);
    settle();
    return page;
}

} // namespace partcommon_test
