#pragma once
// The element test program's pages on the shared editor core and window.
#include "addons/maineditor/shell/tests/PageTestSupport.h"

#include "addons/maineditor/element/ElementOscillatorPitch.h"
#include "addons/maineditor/tree/TreePart.h"
#include "framework/memapi/MemProxy.h"
#include "widgets/GraphEditor.h"

#include <QEnterEvent>
#include <QMap>
#include <QWidget>

namespace element_test {

using namespace page_test;

// A page as the part tree makes it: window as owner, memory, part and element
// (drum key), then the voice type.
template <typename Page> std::unique_ptr<Page> makeElementPage(int part, int element, bool drum) {
    Shared& s = shared();
    auto page = std::make_unique<Page>(s.window.get());
    page->setMemAPI(s.editor->core);
    page->setPartElement(part, element);
    page->setVoiceTypeFlag(drum);
    settle();
    return page;
}

// A part's voice as its bank select and program (block 45: MSB, LSB, program).
struct PartVoiceChoice {
    unsigned msb = 0;
    unsigned lsb = 0;
    unsigned program = 0;
};

inline PartVoiceChoice partVoiceOf(int part) {
    const auto p = static_cast<short>(part);
    auto* core = shared().editor->core;
    return {static_cast<unsigned>(core->MAPI_getIndParam(45, 1, p, false, nullptr)),
            static_cast<unsigned>(core->MAPI_getIndParam(45, 2, p, false, nullptr)),
            static_cast<unsigned>(core->MAPI_getIndParam(45, 3, p, false, nullptr))};
}

// Picks a voice on a part of the current mode as the voice library does.
inline void pickVoice(int part, const PartVoiceChoice& voice) {
    ASSERT_EQ(shared().editor->core->MAPI_voiceChange(part, voice.msb, voice.lsb, voice.program, true, false), S_OK);
    settle();
}

// Picks the first voice of the first drum bank on a part of the current mode.
inline void pickDrumVoice(int part) {
    PartVoiceChoice drum;
    ASSERT_EQ(shared().editor->core->MAPI_getVoiceMSBLSBFromBank(12, &drum.msb, &drum.lsb), S_OK);
    pickVoice(part, drum);
}

// The pointer entering (an enter event, as widgets expect it) or leaving a widget.
inline void hover(QWidget* widget, bool in) {
    if (in) {
        const QPointF at(1, 1);
        QEnterEvent event(at, at, widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// The part tree's page copy (its own reader, no exclusions): the integer values,
// by address.
inline QMap<QString, int> pageCopy(QObject* page) {
    NS_MainEditor_tollan::PageClipboardRecord record;
    TreePart::recordParameters(page, record, {}, shared().editor->core);
    QMap<QString, int> integers;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (const auto* value = std::get_if<SINT32>(&it.value())) integers.insert(it.key(), *value);
    return integers;
}

// The objects directly under the parent with one of the names, in creation order.
inline QStringList namedChildren(const QObject* parent, const QStringList& names) {
    QStringList out;
    for (const QObject* child : parent->children())
        if (names.contains(child->objectName())) out << child->objectName();
    return out;
}

// The widgets of the list that are not hidden, by object name.
inline QStringList shownOf(const QList<QWidget*>& widgets) {
    QStringList out;
    for (const QWidget* widget : widgets)
        if (!widget->isHidden()) out << widget->objectName();
    return out;
}

} // namespace element_test
