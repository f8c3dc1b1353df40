// The part tree's copy and paste of page settings: the pages' relative
// parameters to and from the clipboard, with MIDI output held back while a
// paste writes and a short frame over the entry that was copied or pasted.
#include "addons/maineditor/tree/TreePart.h"

#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/MemProxy.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"
#include "widgets/GraphEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>
#include <QtEndian>

#include <array>
#include <memory>

using NS_MainEditor_tollan::PageClipboard;
using NS_MainEditor_tollan::PageClipboardRecord;

namespace {

// copyPage reads this parameter with the part as the channel and stores it as clip.voiceType.
// canPastePage later compares whether it is nonzero with m_drumVoice.
constexpr short kTreeCopyVoiceTypeBlock = 58;
constexpr short kTreeCopyVoiceTypeParam = 2;
constexpr int kTreeCopyFlashMilliseconds = 500;
const QColor kTreeCopyFlashColour(51, 254, 255);

// A proxy both sides use: bound, resolved and named relative to the page.
TMemProxy_tollan* treeCopyProxy(QObject* object, const QStringList& excluded)
{
    // The cast gives null for an object that is not a proxy, so recordParameters and
    // writeParameters can pass in whatever object they meet while walking a page's tree.
    auto* proxy = dynamic_cast<TMemProxy_tollan*>(object);
    if (!proxy || !proxy->connected || !proxy->memAPIReady())
        return nullptr;
    // The address doubles as the key in the clipboard record. It must start with F and have at
    // least three characters: a two-character "F1" is turned down, "F12" passes unless the
    // excluded list names it.
    const QString address = proxy->namedAddress();
    if (address.size() <= 2 || !address.startsWith(QLatin1Char('F')) || excluded.contains(address))
        return nullptr;
    return proxy;
}

// children() returns a reference to the live list, which changes as soon as a child is deleted.
// The copy keeps the loop valid, and a QPointer turns null when its object goes, which
// writeParameters tests before it descends.
QList<QPointer<QObject>> treeCopyChildren(QObject* object)
{
    QList<QPointer<QObject>> children;
    for (QObject* child : object->children())
        children.append(child);
    return children;
}

} // namespace

// ---- recording and writing -----------------------------------------------------------------

void TreePart::recordParameters(QObject* object, PageClipboardRecord& record, const QStringList& excluded,
                                IMemAPI* memory)
{
    // The return comes before the children are visited, so a graph editor's whole subtree stays
    // out of the record, not just the editor itself.
    if (!object || !memory || dynamic_cast<CGraphEdit_tollan*>(object))
        return;
    if (TMemProxy_tollan* proxy = treeCopyProxy(object, excluded)) {
        const QString address = proxy->namedAddress();
        // Several widgets may show one parameter. The walk takes a parent before its children, and
        // the first proxy met for an address supplies the value; later ones skip the memory read.
        if (!record.contains(address)) {
            // Texts need the model service interface. With a memory that lacks it, the cast gives
            // null and the parameter is read as a number instead.
            auto* texts = dynamic_cast<ModelServiceIMemAPI_tollan*>(memory);
            if (texts && texts->MAPI_isStringParam(proxy->block, proxy->parameter, proxy->channel)) {
                QString text;
                // A text that cannot be read is left out.
                if (texts->MAPI_getStringParam(proxy->block, proxy->parameter, proxy->channel, text) == S_OK)
                    record.insert(address, text);
            } else {
                // The cast selects the SINT32 alternative of the record's value, the one
                // writeParameters looks for first.
                record.insert(address,
                              SINT32(memory->MAPI_getIndParam(proxy->block, proxy->parameter, proxy->channel, false,
                                                              nullptr)));
            }
        }
    }
    for (QObject* child : object->children())
        recordParameters(child, record, excluded, memory);
}

// Walks the page, not the record: each usable proxy looks up its own address. Entries without a
// proxy on this page are simply not used, so pastePage can hand the same record to several pages
// in turn.
void TreePart::writeParameters(QObject* object, const PageClipboardRecord& record, const QStringList& excluded,
                               IMemAPI* memory)
{
    if (!object || !memory)
        return;
    if (TMemProxy_tollan* proxy = treeCopyProxy(object, excluded)) {
        const auto found = record.constFind(proxy->namedAddress());
        if (found != record.cend()) {
            // get_if gives null for a value that is not a number. It is then written as text,
            // provided the memory has string parameters; otherwise the entry is passed over.
            if (const auto* number = std::get_if<SINT32>(&found.value())) {
                memory->MAPI_setIndParam(proxy->block, proxy->parameter, proxy->channel, *number,
                                         memory->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
            } else if (auto* texts = dynamic_cast<ModelServiceIMemAPI_tollan*>(memory)) {
                texts->MAPI_setStringParam(proxy->block, proxy->parameter, proxy->channel,
                                           std::get<QString>(found.value()));
            }
        }
    }
    // A write may rebuild a page's widgets: children that went meanwhile are passed over.
    for (const QPointer<QObject>& child : treeCopyChildren(object))
        if (child)
            writeParameters(child, record, excluded, memory);
}

// ---- page handlers -------------------------------------------------------------------------

template <typename Fn> bool TreePart::withPage(Page which, Fn&& fn)
{
    // Relies on the order of the Page enum: values from OscillatorPage to ElementLfoEqPage are
    // assigned by element, others by part. A page inserted between or moved out of that range
    // changes how it is assigned.
    const bool element = which >= OscillatorPage && which <= ElementLfoEqPage;
    // Both the open and the temporary page come through here, so fn sees a page that has already
    // been assigned.
    const auto run = [&](CEditor* page) {
        if (element)
            assignPartElement(page, true);
        else
            assignPart(page, true);
        fn(page);
    };
    // A page that exists already is used as it is; a temporary one is built only when there is
    // none.
    if (CEditor* page = m_pages[std::size_t(which)].data()) {
        run(page);
        return true;
    }
    // False means that fn did not run. copyPage and pastePage gather these results and show
    // warnNoPage when no page could be had.
    if (!m_owner || !m_owner->editorPagesEnabled() || !m_memAPI)
        return false;
    // The temporary page lives only for this call, whatever the handler does.
    const std::unique_ptr<CEditor> temporary(makePage(which));
    if (!temporary)
        return false;
    // treeCopyProxy passes over proxies whose memory is not ready, so the new page must get its
    // memory before run walks it.
    temporary->setMemAPI(m_memAPI);
    run(temporary.get());
    return true;
}

// The page's own exclusions apply to every copy; a page that is no CPartEditor_tollan has none.
// The result tells whether a page was available, not whether anything was recorded.
bool TreePart::copyHandler(Page which, PageClipboardRecord& record)
{
    return withPage(which, [&](CEditor* page) {
        auto* part = qobject_cast<CPartEditor_tollan*>(page);
        recordParameters(page, record, part ? part->copyExcludeList() : QStringList(), m_memAPI);
    });
}

// The exclusions are optional here: pastePage asks for them when the voice mode differs from the
// one the block was copied in.
bool TreePart::pasteHandler(Page which, const PageClipboardRecord& record, bool useExclusions)
{
    return withPage(which, [&](CEditor* page) {
        auto* part = qobject_cast<CPartEditor_tollan*>(page);
        writeParameters(page, record, useExclusions && part ? part->pasteExcludeList() : QStringList(), m_memAPI);
    });
}

// ---- what the focused entry stands for -----------------------------------------------------

QString TreePart::copyMimeType() const
{
    // An empty type makes canPastePage answer false and pastePage write nothing. It goes with
    // copyPages, which has no page for this kind in a drum voice either.
    if (m_copyKind == 4 && m_drumVoice)
        return {};
    return NS_MainEditor_tollan::pageClipboardMimeType(m_copyKind, m_commonPage, m_elementGroup, m_filterPage,
                                                       m_amplitudePage);
}

QList<TreePart::Page> TreePart::copyPages() const
{
    switch (m_copyKind) {
    case 0:
        return {GeneralPage, ArpeggiatorPage, ControlSetPage, LfoPage, EffectPage};
    case 1:
        // The index is added to GeneralPage, so the enum must keep these five pages consecutive
        // and in the order of flashTarget's entries array: index 2 is GeneralPage + 2 and frames
        // selectPartCommonControlSet.
        if (m_commonPage >= 0 && m_commonPage <= 4)
            return {Page(GeneralPage + m_commonPage)};
        return {};
    case 2:
        return {OscillatorPage, FilterTypePage, FilterScalePage, AmplitudePage, AmplitudeScalePage, ElementLfoEqPage};
    case 3:
        switch (m_elementGroup) {
        case 0: return {OscillatorPage};
        case 1:
            // Only 0 and 1 name a page. Another value gives an empty list, on which copyPage
            // returns before it flashes anything.
            if (m_filterPage == 0 || m_filterPage == 1)
                return {m_filterPage == 0 ? FilterTypePage : FilterScalePage};
            return {};
        case 2:
            if (m_amplitudePage == 0 || m_amplitudePage == 1)
                return {m_amplitudePage == 0 ? AmplitudePage : AmplitudeScalePage};
            return {};
        case 3: return {ElementLfoEqPage};
        default: return {};
        }
    case 4:
        if (m_drumVoice)
            return {};
        return {ElementAllPage};
    default:
        return {};
    }
}

QWidget* TreePart::flashTarget(QRect* rectangle) const
{
    // Rectangles are in the target's own coordinates. A target with no area set leaves the
    // rectangle invalid, which flashFrame reads as the whole widget.
    const QRect entry(8, 0, 124, 16);
    const QRect subEntry(0, 0, 124, 16);
    QRect area;
    QWidget* target = nullptr;
    switch (m_copyKind) {
    case 0:
        // The cast gives both arms of the conditional a common type, since the two widgets may be
        // of different classes.
        target = m_drumVoice ? static_cast<QWidget*>(selectDrumPartCommon) : selectNormalPartCommon;
        break;
    case 1: {
        const std::array<QWidget*, 5> entries = {selectPartCommonGeneral, selectPartCommonArpeggiator,
                                                 selectPartCommonControlSet, selectPartCommonLFO,
                                                 selectPartCommonEffect};
        if (m_commonPage >= 0 && m_commonPage <= 4) {
            target = entries[std::size_t(m_commonPage)];
            area = entry;
        }
        break;
    }
    case 2:
        if (m_drumVoice) {
            target = selectDrumKey;
        } else {
            int index = 0;
            target = checkedElementTab(&index);
        }
        break;
    case 3:
        switch (m_elementGroup) {
        case 0:
            target = selectElementOscillatorPitch;
            area = entry;
            break;
        case 1:
            target = m_drumVoice            ? static_cast<QWidget*>(selectDrumKeyFilterTypeFEG)
                     : m_filterPage == 1 ? static_cast<QWidget*>(selectElementFilterScale)
                                         : selectElementFilterTypeFEG;
            area = subEntry;
            break;
        case 2:
            target = m_drumVoice               ? static_cast<QWidget*>(selectDrumKeyAmplitudeLevelPanAEG)
                     : m_amplitudePage == 1 ? static_cast<QWidget*>(selectElementAmplitudeScale)
                                            : selectElementAmplitudeLevelPanAEG;
            area = subEntry;
            break;
        case 3:
            target = selectElementLFOEQ;
            area = entry;
            break;
        default:
            break;
        }
        break;
    case 4:
        if (!m_drumVoice)
            target = selectNormalElementAll;
        break;
    default:
        break;
    }
    if (rectangle)
        *rectangle = area;
    return target;
}

// ---- the four operations -------------------------------------------------------------------

bool TreePart::canCopyPage() const
{
    return m_copyKind >= 0 && m_copyKind <= 4;
}

// A quick look for the menu state: format, length and voice type, without decoding the records.
// pastePage decodes the block fully before it writes.
bool TreePart::canPastePage() const
{
    const QString type = copyMimeType();
    if (type.isEmpty())
        return false;
    const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasFormat(type))
        return false;
    const QByteArray bytes = mime->data(type);
    // Eight bytes cover the voice type, which is read from bytes 4 to 7.
    if (bytes.size() < 8)
        return false;
    const SINT32 voiceType = qFromLittleEndian<qint32>(bytes.constData() + 4);
    // Voice type 0 fits a normal voice and a nonzero one a drum voice. A block with type 1 is
    // therefore refused while m_drumVoice is false.
    return (voiceType != 0) == m_drumVoice;
}

void TreePart::copyPage()
{
    const QList<Page> pages = copyPages();
    if (pages.isEmpty())
        return;
    flashFocused();
    PageClipboard clip;
    bool ran = false;
    // The call stands to the left of the ||, so it runs for each page. With ran first, the loop
    // would stop copying after the first page that succeeded.
    for (Page which : pages)
        ran = copyHandler(which, clip.record) || ran;
    if (!ran) {
        warnNoPage();
        return;
    }
    // Pages were found but gave no values: the clipboard keeps what it held before.
    if (clip.record.isEmpty())
        return;
    clip.voiceMode = m_owner && m_owner->isVoiceMode() ? 1 : 0;
    clip.voiceType = m_memAPI ? SINT32(m_memAPI->MAPI_getIndParam(kTreeCopyVoiceTypeBlock, kTreeCopyVoiceTypeParam,
                                                                   short(m_part), false, nullptr))
                              : 0;
    // The clipboard takes ownership of the mime object, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData(copyMimeType(), NS_MainEditor_tollan::encodePageClipboard(clip));
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    if (m_owner)
        m_owner->updateMenuEnable(false);
}

void TreePart::pastePage()
{
    // Declared first, so it outlives everything else in this function and covers the writes up to
    // the return.
    MidiSendSuspender suspender(m_owner, false);
    const QList<Page> pages = copyPages();
    const QString type = copyMimeType();
    PageClipboard clip;
    if (!pages.isEmpty() && !type.isEmpty()) {
        if (const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
            mime && mime->hasFormat(type)) {
            QString reason;
            // A refused block writes nothing: the record stays empty.
            if (NS_MainEditor_tollan::decodePageClipboard(mime->data(type), clip, &reason) !=
                NS_MainEditor_tollan::PageClipboardError::None)
                qWarning("part tree: clipboard data of %s refused: %s", qPrintable(type), qPrintable(reason));
        }
    }
    // This one test catches an empty page list, an empty type, a clipboard without the format, a
    // refused block and a block without values. Nothing was written, so the resend is cancelled.
    if (clip.record.isEmpty()) {
        suspender.cancelResend();
        return;
    }
    // The stored mode is 0 or 1 and is compared as a truth value. A difference makes pasteHandler
    // leave out the parameters in each page's pasteExcludeList.
    const bool voiceModeDiffers = (clip.voiceMode != 0) != (m_owner && m_owner->isVoiceMode());
    flashFocused();
    auto* core = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI);
    const bool elementPages = m_copyKind == 2 || m_copyKind == 3;
    const int element = m_drumVoice ? 0 : m_element;
    // Paired with the call that passes true after the loop. No return stands between the two, so
    // an early exit added there would have to make the second call too.
    if (elementPages && core)
        core->MAPI_changeCorrectType(m_part, element, false);
    bool ran = false;
    for (Page which : pages)
        ran = pasteHandler(which, clip.record, voiceModeDiffers) || ran;
    if (elementPages && core)
        core->MAPI_changeCorrectType(m_part, element, true);
    // Flushed once after the last page, not per page.
    if (m_memAPI)
        m_memAPI->MAPI_flushUndoBuffers();
    if (m_owner)
        m_owner->updateMenuEnable(false);
    if (!ran)
        warnNoPage();
}

// ---- flash frame ---------------------------------------------------------------------------

void TreePart::flashFocused()
{
    QRect area;
    if (QWidget* target = flashTarget(&area))
        flashFrame(target, area);
}

void TreePart::flashFrame(QWidget* widget, const QRect& rectangle)
{
    if (!widget || !m_flashLabel)
        return;
    // An invalid rectangle stands for the whole widget. An entry of 124 by 16 gives a label of
    // just that size.
    const QRect area = rectangle.isValid() ? rectangle : widget->rect();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is turned into a pixmap.
        QPainter painter(&image);
        painter.setPen(kTreeCopyFlashColour);
        // A one-pixel pen draws one pixel further than the given width and height: 123 and 15
        // cover the full 124 by 16 image, where 124 and 16 would lose the right and bottom edges.
        painter.drawRect(0, 0, area.width() - 1, area.height() - 1);
    }
    // mapTo needs this tree to be an ancestor of the target widget.
    m_flashLabel->setGeometry(QRect(widget->mapTo(this, area.topLeft()), area.size()));
    m_flashLabel->setPixmap(QPixmap::fromImage(image));
    m_flashLabel->raise();
    m_flashLabel->show();
    // Drawn at once rather than on return to the event loop, because the copy or paste that
    // follows keeps the loop waiting.
    m_flashLabel->repaint();
    if (m_owner)
        NS_Utilities_tollan::flushScreen(m_owner->hostWindowRef());
    // Restarting the timer gives the new frame its full time. Otherwise a second flash 400 ms
    // after the first would be hidden after 100 ms.
    if (m_flashTimerId != 0)
        killTimer(m_flashTimerId);
    m_flashTimerId = startTimer(kTreeCopyFlashMilliseconds);
}

void TreePart::timerEvent(QTimerEvent* event)
{
    // An id of 0 means that no flash is running. Timers other than the flash's go on to the base
    // class.
    if (event->timerId() != m_flashTimerId || m_flashTimerId == 0) {
        CBgFrame_tollan::timerEvent(event);
        return;
    }
    // startTimer repeats until it is killed, so the first tick ends it.
    killTimer(m_flashTimerId);
    m_flashTimerId = 0;
    if (m_flashLabel)
        m_flashLabel->hide();
}

void TreePart::warnNoPage()
{
    QWidget* top = window();
    QMessageBox::warning(top, top ? top->windowTitle() : QString(),
                         QCoreApplication::translate("mainEditorAddOn",
                                                     "No more editor windows can be opened at this time.\n"
                                                     "Please try closing other windows, and try again."),
                         QMessageBox::Ok);
}
