/*
 * Builds the eight element rows of one part and passes memory, part and refresh requests on to
 * them. Memory has to come before the part: setMemAPI makes the pan switch notifier, and setPart
 * binds nothing until that exists. Changes of mode, part or switch all end in widgetShowHide,
 * which sets the pan controls and the caption picture together.
 */
#include "addons/maineditor/element/ElementAll.h"

#include "addons/maineditor/element/ElementAllParam.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"

#include <QPixmap>

ElementAll::ElementAll(MainEditorIEditorExtensions_tollan* owner) : CPartEditor_tollan(owner) {
    setKeepOnReplace(true);
    setupUi(this);
    // Row n sits at 42 + 62 * n, so row 0 is at 42 and row 7 at 476. The page is each row's Qt
    // parent and deletes it.
    for (int n = 0; n < kRowCount; ++n) {
        auto* row = new ElementAllParam(this, owner, n);
        row->move(kRowLeft, kRowTop + kRowPitch * n);
        rows[std::size_t(n)] = row;
    }
}

ElementAll::~ElementAll() = default;

void ElementAll::setMemAPI(IMemAPI* memory) {
    CPartEditor_tollan::setMemAPI(memory);
    releaseNotifier(voicePanNotifier);
    if (!memory) {
        for (ElementAllParam* row : rows)
            row->setMemAPI(nullptr);
        return;
    }
    // The slot is found by its text at run time, so renaming widgetShowHide would still compile
    // but break this connection.
    voicePanNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff"), part(), SLOT(widgetShowHide()));
    for (ElementAllParam* row : rows)
        row->setMemAPI(memory);
}

// The number is stored even without memory, because setMemAPI later hands part() to the notifier.
void ElementAll::setPart(int part) {
    setPartNumber(part);
    // Before the memory there is nothing to bind.
    if (!voicePanNotifier) return;
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memAPI())) {
        core->MAPI_assignServerPart(voicePanNotifier, part);
        core->MAPI_assignServerPart(btnsElementSw, part);
    }
    for (ElementAllParam* row : rows)
        row->setPart(part);
    // The new part may have its pan switch in the other position.
    widgetShowHide();
}

void ElementAll::refresh() {
    for (ElementAllParam* row : rows)
        row->updateWave();
}

void ElementAll::showRowMarker(int element, bool on) {
    if (element < 0 || element >= kRowCount) return;
    rows[std::size_t(element)]->showMarker(on);
}

void ElementAll::widgetShowHide() {
    CEditorUpdateLock lock(this);
    CPartEditor_tollan::widgetShowHide();
    // Voice mode shows pan whatever the switch says; outside it, a missing notifier counts as off.
    const bool visible = voiceMode() || (voicePanNotifier && voicePanNotifier->getValue() != 0);
    for (ElementAllParam* row : rows) {
        row->dialPan->setVisible(visible);
        row->textPan->setVisible(visible);
    }
    // The captions are in the picture: the pan column's only while it shows.
    setBackgroundPicture(captionPicture(CaptionState::page, visible ? CaptionSwitch::pan : 0u));
}

void ElementAll::updateMode() {
    CEditor::updateMode();
    widgetShowHide();
}
