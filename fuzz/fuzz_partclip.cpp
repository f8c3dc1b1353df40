// A part on the clipboard as another process may have put it there: the input
// bytes, whatever their length, are the clipboard's data under the part type,
// read by the part reader and pasted by one main editor window into part 0 of
// one editor's IMemAPI object.
//
// Checked: the reader takes the data exactly when they are four length-prefixed
// blocks that use up every byte (its blocks written again give the input back);
// data it refuses leave the part's four blocks as they were.
#include "FuzzEditor.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/shell/PartClipboard.h"

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QMimeData>

#include <cstddef>
#include <cstdint>

namespace {

using tollan_fuzz::check;

// No instrument answers the paste's voice change: its wait ends at once.
class PartClipFuzzCore : public VornIMemAPI_tollan {
public:
    PartClipFuzzCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

protected:
    qint64 voiceChangeWaitClock() const override { return m_clock += kVoiceChangeWaitMs; }
    void voiceChangeWaitSlice(int) override {}

private:
    mutable qint64 m_clock = 0;
};

struct PartClipFuzzWindow {
    PartClipFuzzCore* core = nullptr;
    MainEditorIEditorExtensions_tollan* window = nullptr;
};

PartClipFuzzWindow& partClipFuzzWindow()
{
    static PartClipFuzzWindow w;
    return w;
}

QByteArray partClipFuzzState(VornIMemAPI_tollan& core)
{
    QByteArray blocks[4];
    core.MAPI_getMultiPartParam(blocks[0], 0);
    core.MAPI_getArpeggioPartParam(blocks[1], 0);
    core.MAPI_getArpeggioPartFlag(blocks[2], 0);
    core.MAPI_getVoiceParam(blocks[3], 0);
    return blocks[0] + '|' + blocks[1] + '|' + blocks[2] + '|' + blocks[3];
}

} // namespace

// The application is never destroyed (see FuzzEditor.h), so fontconfig's caches,
// which the widgets' fonts fill, are never handed back; that is not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PartClipFuzzWindow& w = partClipFuzzWindow();
    w.core = tollan_fuzz::startEditor<PartClipFuzzCore>().object;
    w.window = new MainEditorIEditorExtensions_tollan(false, nullptr, nullptr, nullptr, nullptr, Qt::WindowFlags());
    // Attaching selects part 0 of the multi: the part context.
    w.window->attachMemAPI(w.core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size > 65536)
        return 0;
    PartClipFuzzWindow& w = partClipFuzzWindow();
    const QByteArray input(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));

    NS_MainEditor_tollan::PartClipboardBlocks blocks;
    const int failed = NS_MainEditor_tollan::decodePartClipboard(input, blocks);
    check(failed >= 0 && failed <= NS_MainEditor_tollan::kPartClipboardBlockCount, "failed block out of range");
    if (failed == 0)
        check(NS_MainEditor_tollan::encodePartClipboard(blocks) == input, "the blocks do not give the input back");

    const QByteArray before = partClipFuzzState(*w.core);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(NS_MainEditor_tollan::kPartClipboardMimeType), input);
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    check(w.window->canPaste(), "the part context does not offer the paste");
    w.window->doPaste();
    check(!w.core->isStopSend(), "MIDI output left stopped");
    if (failed != 0)
        check(partClipFuzzState(*w.core) == before, "refused data changed the part");
    QCoreApplication::processEvents();
    return 0;
}
