#pragma once
// Every page of the add-on: a dialog D shown as a modal page inside the shell's
// window (see ModalPageExtensions_tollan). The instrument's note-ons go on while
// it is shown, and every show cancels compare and library.
#include "addons/common/ModalPageExtensions.h"

inline constexpr ModalPagePolicy_tollan kImportStorePagePolicy{.noteOn = PageBlocker_tollan::NoteOn::Keep,
                                                               .cancelOnlyWhenBlocking = false,
                                                               .activateOnlyWithFocus = false};

template <class D>
class ImportStoreIEditorExtensions : public ModalPageExtensions_tollan<D, kImportStorePagePolicy> {
public:
    using ModalPageExtensions_tollan<D, kImportStorePagePolicy>::ModalPageExtensions_tollan;
};
