// One application object for the whole program: the pages are widgets.
#include "addons/effects/page/tests/EffectTestApplication.h"

namespace {

const ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new effect_test::Application("flanger_tests"));

} // namespace
