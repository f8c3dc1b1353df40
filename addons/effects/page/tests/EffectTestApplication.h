#pragma once
// One application object for a whole effect test program, since the pages are
// widgets: a GoogleTest environment made once from one source of the program.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace effect_test {

class Application : public ::testing::Environment {
public:
    explicit Application(std::string name) : m_name(std::move(name)) {}
    void SetUp() override {
        m_argv[0] = m_name.data();
        if (!QApplication::instance()) m_application = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    // QApplication keeps references to these for its whole life.
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> m_application;
};

} // namespace effect_test
