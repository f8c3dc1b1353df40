#pragma once
// The About page's surroundings: the host window and other pages every
// blocking page is tested in.
#include "addons/common/tests/PageHostFixture.h"

namespace about_test {
using namespace page_host_test;
} // namespace about_test
