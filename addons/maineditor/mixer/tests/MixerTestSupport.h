/*
 * Runs the mixer view tests against one live editor core and window. The fixture builds server,
 * core, port, preferences and window once per suite and takes them down from the window back to
 * the server. Tests reach parameters by name: the name is parsed to an address, which then goes to
 * the core. The core is shared, so a value one test writes is still there for the next; the
 * fixture resets only the failure switches between tests. The free helpers send events straight to
 * a widget, and small recorders keep what arrived in plain members for the test to read.
 */
#pragma once
// What the mixer views' tests share: the editor core with lookups a test can
// make fail, one core and main editor per suite, and drag, key and menu helpers.
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "addons/maineditor/shell/tests/WindowTestAccess.h"
#include "addons/maineditor/tree/VoiceClipboard.h"
#include "console/VornIMemAPI.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/appserver/AppServer.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/ButtonRow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <functional>
#include <memory>
#include <set>

namespace mixer_test {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;
namespace ns = NS_MainEditor_tollan;

// The editor core, with the lookups a test can make fail.
class MixerCore : public VornIMemAPI_tollan {
public:
    MixerCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    HRESULT MAPI_getDisplayStringForValue(short part, int tableId, QString* text, QPixmap* pixmap, int value,
                                          int extra, short block, short parameter) const override
    {
        // Fails before the base class is asked, so text and pixmap keep whatever the caller had
        // put in them.
        if (failDisplay)
            return E_FAIL;
        return VornIMemAPI_tollan::MAPI_getDisplayStringForValue(part, tableId, text, pixmap, value, extra, block,
                                                                 parameter);
    }
    HRESULT MAPI_getVoiceCategoryShortName(unsigned category, QString* name) const override
    {
        if (noShortName.count(category)) {
            // The name is emptied along with the error, so a caller that ignores the result sees
            // no stale text. A null name is allowed.
            if (name)
                name->clear();
            return E_FAIL;
        }
        return VornIMemAPI_tollan::MAPI_getVoiceCategoryShortName(category, name);
    }

    bool failDisplay = false;
    // Only the listed categories fail: with 5 in the set, category 5 gives E_FAIL and 6 still goes
    // to the base class.
    std::set<unsigned> noShortName;
};

// A strip that records the voice a drop selects instead of asking the window.
template <class Strip>
class RecordingStrip : public Strip {
public:
    using Strip::Strip;
    struct Drop {
        int part, bank, number;
    };
    std::vector<Drop> drops;

protected:
    // The base version is not called, so the drop ends here; entries stay in the order of the
    // drops.
    void dropVoice(int part, int bank, int number) override { drops.push_back({part, bank, number}); }
};

// Adds up the paint events of every object it is installed on. Returning false lets the painting
// go ahead.
class StripPaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Records the key presses that reach a widget past the filters installed after it.
class KeyRecorder : public QObject {
public:
    QList<QObject*> reached;
    // Qt runs the newest filter first, so call this before the filter under test is installed. A
    // key that filter consumes then never gets here.
    void watch(QObject* object) { object->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            reached << watched;
        return false;
    }
};

// A key pressed and released on a widget, as the keyboard delivers it.
inline void mixerKeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Both events are handled before the call returns, so their effect can be checked at once. The
    // widget must survive the press, because the release goes to the same pointer.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(widget, &release);
}

// A control and its parent by name, for the messages of the Tab walks.
inline std::string describeFocus(const QWidget* widget)
{
    return widget ? widget->objectName().toStdString() + " of " +
                        (widget->parentWidget() ? widget->parentWidget()->objectName().toStdString() : "")
                  : std::string("nothing");
}

// Tells whether a Space press gets past the target's later filters. The target must already be
// watched by the recorder, or the answer is always false. Earlier records are dropped, and no
// release follows the press.
inline bool keyReaches(KeyRecorder& recorder, QObject* target)
{
    recorder.reached.clear();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &key);
    return recorder.reached.contains(target);
}

class MixerViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = CAppServertollan::Instance();
        s_core = new MixerCore();
        if (VornQObject_tollan* companion = s_core->companion())
            companion->stopThreads();
        s_port = new maineditor_test::RecordingPort;
        s_port->setChannelMessagesEnabled(true);
        s_prefs = new CScriptedPrefs;
        ASSERT_EQ(s_core->MAPI_associate(s_port, s_prefs, 0, nullptr), S_OK);
        s_window = new Window(false, nullptr, nullptr, nullptr, nullptr, Qt::WindowFlags());
        // The real main editor on the core: its own small mixer is the one the window drives.
        ASSERT_EQ(s_window->attachMemAPI(s_core), S_OK);
        QCoreApplication::processEvents();
    }
    static void TearDownTestSuite()
    {
        // The window is attached to the core, so it goes first. The port and preferences were
        // handed to the core as plain pointers and are deleted only after its release.
        delete s_window;
        s_window = nullptr;
        s_core->Release();
        s_core = nullptr;
        delete s_port;
        delete s_prefs;
        if (s_server)
            s_server->release();
        s_server = nullptr;
    }
    void SetUp() override
    {
        // The core outlives each test, so a switch left on would make lookups fail in the next
        // one. A derived fixture with its own SetUp has to call this one.
        core().failDisplay = false;
        core().noShortName.clear();
    }

    static MixerCore& core() { return *s_core; }
    static Window& window() { return *s_window; }

    // Returns the first address the name parses to. If parsing yields none, the result is all
    // zeros, and a failed parse is also reported as a test failure. The array from the parser is
    // freed here.
    static IMemAPI::TSingleAddress address(const QString& name)
    {
        IMemAPI::TCompleteAddress list{0, nullptr};
        QString text = name;
        EXPECT_EQ(core().MAPI_parse(list, &text), S_OK) << name.toStdString();
        IMemAPI::TSingleAddress one{};
        if (list.count > 0)
            one = list.addresses[0];
        delete[] list.addresses;
        return one;
    }
    // Pending events are run after the write, so updates posted by it are delivered before the
    // test looks at a view. A failed write leaves only this helper, not the calling test.
    static void set(const QString& name, int value)
    {
        const IMemAPI::TSingleAddress a = address(name);
        ASSERT_EQ(core().MAPI_setIndParam(a.block, a.parameter, a.channel, value, 0, IMemAPI::EPostAction_Default),
                  S_OK)
            << name.toStdString();
        QCoreApplication::processEvents();
    }
    static int get(const QString& name)
    {
        const IMemAPI::TSingleAddress a = address(name);
        return core().MAPI_getIndParam(a.block, a.parameter, a.channel, false, nullptr);
    }
    static QString categoryName(unsigned category)
    {
        QString name;
        core().MAPI_getVoiceCategoryName(category, &name);
        return name;
    }
    static QString shortName(unsigned category)
    {
        QString name;
        core().MAPI_getVoiceCategoryShortName(category, &name);
        return name;
    }

    // Inline statics let several test sources include this header without a separate definition.
    static inline CAppServertollan* s_server = nullptr;
    static inline MixerCore* s_core = nullptr;
    static inline maineditor_test::RecordingPort* s_port = nullptr;
    static inline CScriptedPrefs* s_prefs = nullptr;
    static inline Window* s_window = nullptr;
};

inline QByteArray voiceBlock(UINT32 source, UINT8 wholeBank, int count)
{
    ns::VoiceClipboard clip;
    clip.source = source;
    clip.wholeBank = wholeBank;
    // Records differ only in their second value: a count of 3 gives 17, 18 and 19, and 0 gives a
    // block without records.
    for (int i = 0; i < count; ++i)
        clip.records.push_back({3, UINT32(17 + i), QByteArray("Voice"), QByteArray(4, '\x01'), false});
    return ns::encodeVoiceClipboard(clip);
}

// The bytes are neither encoded nor checked here, so a damaged or empty block can be wrapped as
// well.
inline std::unique_ptr<QMimeData> voiceMime(const QByteArray& bytes)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(ns::kVoiceClipboardMimeType), bytes);
    return mime;
}

// Stands in for the filter's menu display: each request is counted, and the optional callback runs
// at the moment the menu would be open. The runner captures this object's address, so it must stay
// in place for as long as the filter may call it.
struct MenuRuns {
    int runs = 0;
    std::function<void()> during;
    void attach(CEventFilter* filter)
    {
        ASSERT_NE(filter, nullptr);
        filter->setMenuRunner([this](QMenu*, const QPoint&) {
            ++runs;
            if (during)
                during();
        });
    }
};

// Only the context menu event is sent, without a mouse press or release.
inline void rightClickOn(QWidget* widget)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(widget, &event);
}

// Each layout of a view shows the picture of its state of the form's caption
// table, and its captions name what the view shows there, strips too (strip(k):
// the view's k-th strip, from 1).
template <typename View, typename Strip> void expectEachLayoutCaptioned(View& view, const char* form, Strip strip)
{
    // Stretched comes twice, so the way back from the other layout is checked too, and the view is
    // left stretched.
    for (bool stretched : {true, false, true}) {
        SCOPED_TRACE(stretched ? "stretched" : "beside a page");
        view.stretch(stretched);
        EXPECT_EQ(caption_state::reportWithStrips(view, form, [&](const QString&, int k) { return strip(k); }), "");
    }
}

} // namespace mixer_test
