#pragma once
// A page of an add-on: a dialog D that behaves as a modal dialog inside the
// shell's window (it blocks the other pages while shown and closes when
// hidden) and reaches the editor core through the memory API the shell
// attaches. D declares vornMemAPI() and the hook attached(). The add-ons'
// pages differ only in the choices of ModalPagePolicy_tollan and in what they
// do as they close (pageHidden()).
// Header only: each module compiles its own hidden copy.
#include "IClientServices.h"
#include "IGenericEditorPlugin.h"
#include "IMemAPI.h"
#include "addons/common/PageBlocker.h"
#include "console/VornIMemAPI.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>

struct ModalPagePolicy_tollan {
    // Whether the shown page holds back the instrument's note-ons.
    PageBlocker_tollan::NoteOn noteOn;
    // True: a show that starts no blocking (the page blocks already) leaves
    // compare and library alone; false: every show cancels them.
    bool cancelOnlyWhenBlocking;
    // True: the page takes the focus only when the application has one.
    bool activateOnlyWithFocus;
};

template <class D, ModalPagePolicy_tollan Policy>
class ModalPageExtensions_tollan : public D, public IEditorExtensions_tollan {
public:
    ModalPageExtensions_tollan(QWidget* parent, IClientServices* host) : D(parent), m_host(host) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_blocker.isBlocking() && PageBlocker_tollan::swallows(event)) return true;
        return D::eventFilter(watched, event);
    }

    VornIMemAPI_tollan* vornMemAPI() const override { return m_memAPI; }

    HRESULT savePrivateData(QVariant&) override { return S_OK; }
    HRESULT loadPrivateData(const QVariant&) override { return S_OK; }

    HRESULT attachMemAPI(IMemAPI* memory) override {
        this->setFixedSize(this->size());
        if (this->layout()) this->layout()->setSizeConstraint(QLayout::SetFixedSize);
        m_memAPI = dynamic_cast<VornIMemAPI_tollan*>(memory);
        this->attached();
        if (m_memAPI) m_memAPI->MAPI_assignServer(this, -1, -1, -1);
        return S_OK;
    }

    HRESULT extensionCall(int) override { return E_NOTIMPL; }

    HRESULT pageStatus(IGenericEditorPluginInterface** addOn) override {
        if (addOn) *addOn = nullptr;
        return E_FAIL;
    }

    bool isBlocking() const { return m_blocker.isBlocking(); }
    int disabledActionCount() const { return m_blocker.disabledActionCount(); }

protected:
    // Runs as the hidden page stops blocking, before it closes.
    virtual void pageHidden() {}

    void showEvent(QShowEvent* event) override {
        D::showEvent(event);
        const bool began = m_blocker.begin();
        if (began) {
            if (QWidget* main = mainWidget()) {
                if (!Policy.activateOnlyWithFocus || QApplication::focusWidget()) {
                    this->activateWindow();
                    this->setFocus(Qt::OtherFocusReason);
                }
                m_blocker.takeFrom(main, m_memAPI);
                m_blocker.lockMenuBar();
            }
        }
        if (!began && Policy.cancelOnlyWhenBlocking) return;
        if (m_memAPI) {
            m_memAPI->MAPI_cancelCompare();
            m_memAPI->MAPI_cancelLibrary();
        }
    }

    void hideEvent(QHideEvent* event) override {
        D::hideEvent(event);
        if (!m_blocker.end()) return;
        QWidget* main = mainWidget();
        m_blocker.release();
        if (main && QApplication::focusWidget()) main->setFocus(Qt::OtherFocusReason);
        pageHidden();
        this->close();
    }

private:
    QWidget* mainWidget() const {
        QWidget* main = nullptr;
        if (!m_host || m_host->mainWidget(&main) != S_OK) return nullptr;
        return main;
    }

    // User-interface thread only.
    IClientServices* m_host;
    VornIMemAPI_tollan* m_memAPI = nullptr;
    // The blocking flag and what the show took; a page destroyed while
    // blocking gives it all back.
    PageBlocker_tollan m_blocker{this, Policy.noteOn};
};
