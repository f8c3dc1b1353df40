// The main editor window's view state as a host document hands it back: the
// input bytes, whatever their length, are the record given to loadPrivateData
// of one window attached to one editor's IMemAPI object.
//
// Checked: the window's state afterwards is always one it can be in (edit
// screen 0 or 1, tab 1 or 2, part level 0 or 1, audio-input level 0 or 2, part
// 0 to 15, audio-input part 0, list modes 0 to 2), and a record the window wrote,
// loaded again, leaves the record it writes unchanged.
#include "FuzzEditor.h"

#include "addons/maineditor/shell/MainEditorWindow.h"

#include <QByteArray>
#include <QVariant>

#include <cstddef>
#include <cstdint>

namespace {

using tollan_fuzz::check;

struct ViewStateFuzzWindow {
    tollan_fuzz::EditorUnderFuzz<> editor;
    MainEditorIEditorExtensions_tollan* window = nullptr;
};

ViewStateFuzzWindow& viewStateFuzzWindow()
{
    static ViewStateFuzzWindow w;
    return w;
}

SINT32 viewStateFuzzWord(const QByteArray& record, int offset)
{
    UINT32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= UINT32(UINT8(record[offset + i])) << (8 * i);
    return static_cast<SINT32>(bits);
}

QByteArray viewStateFuzzSave(MainEditorIEditorExtensions_tollan& window)
{
    QVariant data;
    check(window.savePrivateData(data) == S_OK, "savePrivateData failed");
    const QByteArray record = data.toByteArray();
    check(record.size() == 92, "the saved record is not 92 bytes");
    return record;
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
    ViewStateFuzzWindow& w = viewStateFuzzWindow();
    w.editor = tollan_fuzz::startEditor();
    w.window = new MainEditorIEditorExtensions_tollan(false, nullptr, nullptr, nullptr, nullptr, Qt::WindowFlags());
    w.window->attachMemAPI(w.editor.object);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size > 4096)
        return 0;
    MainEditorIEditorExtensions_tollan& window = *viewStateFuzzWindow().window;
    const QByteArray input(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    check(window.loadPrivateData(QVariant(input)) == S_OK, "loadPrivateData did not answer 0");

    const QByteArray saved = viewStateFuzzSave(window);
    check(UINT8(saved[0]) <= 1, "edit screen out of range");
    const SINT32 tab = viewStateFuzzWord(saved, 4);
    check(tab == 1 || tab == 2, "tab out of range");
    const SINT32 partLevel = viewStateFuzzWord(saved, 8);
    check(partLevel == 0 || partLevel == 1, "part level out of range");
    const SINT32 audioInputLevel = viewStateFuzzWord(saved, 12);
    check(audioInputLevel == 0 || audioInputLevel == 2, "audio-input level out of range");
    const SINT32 part = viewStateFuzzWord(saved, 16);
    check(part >= 0 && part <= 15, "part out of range");
    check(viewStateFuzzWord(saved, 20) == 0, "audio-input part out of range");
    for (int i = 0; i < 3; ++i) {
        const SINT32 mode = viewStateFuzzWord(saved, 24 + 4 * i);
        check(mode >= 0 && mode <= 2, "list mode out of range");
    }

    check(window.loadPrivateData(QVariant(saved)) == S_OK, "loadPrivateData did not answer 0");
    check(viewStateFuzzSave(window) == saved, "the window's own record did not restore the same state");
    QCoreApplication::processEvents();
    return 0;
}
