#pragma once
// A blocking page's surroundings: a host window whose main widget holds other
// add-on pages (with actions and a key counter), and client services that hand
// out that main widget.
#include "addons/common/tests/OtherPage.h"
#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"

#include "IGenericEditorPlugin.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace page_host_test {

class ServicesWithMain : public maineditor_test::FakeServices {
public:
    QWidget* main = nullptr;
    bool refuse = false;

    HRESULT mainWidget(QWidget** out) override {
        if (!out) return E_FAIL;
        *out = refuse ? nullptr : main;
        return refuse ? E_FAIL : S_OK;
    }
};

// A shown host window with a main widget and two other pages beside the
// page under test; the first page has an enabled and a disabled action.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(1100, 720);
        main = new QWidget(window.get());
        main->setGeometry(0, 24, 1100, 690);
        services.main = main;
        first = new OtherPage(main);
        second = new OtherPage(main);
        enabledAction = new QAction(QStringLiteral("enabled"), first);
        disabledAction = new QAction(QStringLiteral("disabled"), first);
        disabledAction->setEnabled(false);
        first->addAction(enabledAction);
        first->addAction(disabledAction);
        secondAction = new QAction(QStringLiteral("second"), second);
        second->addAction(secondAction);
        window->show();
    }

    ServicesWithMain services;
    std::unique_ptr<QWidget> window;
    QWidget* main = nullptr;
    OtherPage* first = nullptr;
    OtherPage* second = nullptr;
    QPointer<QAction> enabledAction;
    QPointer<QAction> disabledAction;
    QPointer<QAction> secondAction;
};

} // namespace page_host_test
