#pragma once
// The element test program's pages on the shared editor core and window.
#include "addons/maineditor/shell/tests/PageTestSupport.h"

#include "addons/maineditor/element/ElementOscillatorPitch.h"

namespace element_test {

using namespace page_test;

// A page as the part tree makes it: window as owner, memory, part and element
// (drum key), then the voice type.
template <typename Page> std::unique_ptr<Page> makeElementPage(int part, int element, bool drum) {
    Shared& s = shared();
    auto page = std::make_unique<Page>(s.window.get());
    page->setMemAPI(s.editor->core);
    page->setPartElement(part, element);
    page->setVoiceTypeFlag(drum);
    settle();
    return page;
}

} // namespace element_test
