// One application object for the whole program: the pages are widgets.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Gives the test program a QApplication before its first test and deletes it after the last,
// unless one already exists.
class ReverbApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // Static because QApplication keeps using argc and argv after SetUp returns.
        static int argc = 1;
        static char name[] = "effects_reverb_tests";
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

const ::testing::Environment* const kReverbApplication =
    ::testing::AddGlobalTestEnvironment(new ReverbApplication);

} // namespace
