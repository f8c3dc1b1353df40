// One application object for the whole program: the pages are widgets.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class EffectAddOnsApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, so they are static and outlive SetUp.
        static int argc = 1;
        static char name[] = "effect_addons_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) application = new QApplication(argc, argv);
    }
    void TearDown() override {
        // Stays null when SetUp found an existing instance, so only an application created here is
        // deleted.
        delete application;
        application = nullptr;
    }

private:
    QApplication* application = nullptr;
};

const ::testing::Environment* const kEffectAddOnsApplication = ::testing::AddGlobalTestEnvironment(new EffectAddOnsApplication);

} // namespace
