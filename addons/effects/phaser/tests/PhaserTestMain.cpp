// One application object for the whole program: the pages are widgets.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class PhaserApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv for its whole life, so they are static.
        // When an instance already exists none is made here, and TearDown then deletes a null
        // pointer, which does nothing.
        static int argc = 1;
        static char name[] = "effects_phaser_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) application = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete application;
        application = nullptr;
    }

private:
    QApplication* application = nullptr;
};

const ::testing::Environment* const kPhaserApplication =
    ::testing::AddGlobalTestEnvironment(new PhaserApplication);

} // namespace
