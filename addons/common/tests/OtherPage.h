#pragma once
// Another add-on's page beside a page under test: counts the keys that reach it.
#include "IGenericEditorPlugin.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace page_host_test {

class OtherPage : public QWidget, public IEditorExtensions_tollan {
public:
    explicit OtherPage(QWidget* parent) : QWidget(parent) {}

    HRESULT savePrivateData(QVariant&) override { return S_OK; }
    HRESULT loadPrivateData(const QVariant&) override { return S_OK; }
    HRESULT attachMemAPI(IMemAPI*) override { return S_OK; }
    HRESULT pageStatus(IGenericEditorPluginInterface** addOn) override {
        if (addOn) *addOn = nullptr;
        return E_FAIL;
    }

    // Delivers a key press and its release as the application would.
    void typeKey(Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &release);
    }

    int keyPresses = 0;
    int keyReleases = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keyPresses; }
    void keyReleaseEvent(QKeyEvent*) override { ++keyReleases; }
};

} // namespace page_host_test
