#pragma once
// One QApplication for a whole test program, made by a GoogleTest global
// environment so the program can keep gtest_main. Include this header from
// every test file that needs widgets, pixmaps or an event loop; the
// environment registers itself once however many files include it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace tollan_test {

class QtTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance())
            return;
        // Headless unless the caller chose a platform on purpose.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(s_argc, s_argv);
        // Fixed look, so pictures and text widths do not depend on the desktop.
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }

    void TearDown() override { m_app.reset(); }

private:
    // QApplication keeps references to these for its whole life.
    static inline int s_argc = 1;
    static inline char s_arg0[] = "tollan_tests";
    static inline char* s_argv[] = {s_arg0, nullptr};

    std::unique_ptr<QApplication> m_app;
};

// gtest owns the environment; the inline variable makes the registration
// happen once per program.
inline ::testing::Environment* const g_qtTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace tollan_test
