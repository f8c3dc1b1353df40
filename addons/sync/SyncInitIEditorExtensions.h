#pragma once
// Every page of the add-on: a dialog D shown as a modal page inside the shell's
// window (see ModalPageExtensions_tollan) that holds back the instrument's
// note-ons while shown. D gives vornMemAPI() as an abstract operation and the
// two hooks attached() and pageClosing().
#include "addons/common/ModalPageExtensions.h"
#include "addons/sync/SyncRemembered.h"

#include <memory>

inline constexpr ModalPagePolicy_tollan kSyncInitPagePolicy{.noteOn = PageBlocker_tollan::NoteOn::Stop,
                                                            .cancelOnlyWhenBlocking = true,
                                                            .activateOnlyWithFocus = true};

template <class D>
class SyncInitIEditorExtensions : public ModalPageExtensions_tollan<D, kSyncInitPagePolicy> {
public:
    SyncInitIEditorExtensions(QWidget* parent, IClientServices* host,
                              std::shared_ptr<SyncRememberedStates_tollan> owner = nullptr)
        : ModalPageExtensions_tollan<D, kSyncInitPagePolicy>(parent, host), m_owner(std::move(owner)) {}

    // A dialog whose settings are remembered hands them back as it dies.
    ~SyncInitIEditorExtensions() override {
        if (m_owner) m_owner->remember(this);
    }

protected:
    void pageHidden() override { this->pageClosing(); }

private:
    // User-interface thread only.
    std::shared_ptr<SyncRememberedStates_tollan> m_owner;
};
