#pragma once
// One editor core and one main editor window for the library pop-up tests of a
// test program. The core is the real one with a thin layer that notes the
// calls the libraries make (with whether MIDI output was stopped and whether
// the wait cursor was up at that moment) and can put a table of its own in
// place of a generated list, so that every row of a list can be checked.
#include "framework/utilities/tests/QtTestEnvironment.h"

#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"
#include "addons/maineditor/shell/tests/WindowTestAccess.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/appserver/AppServer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <QMap>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

namespace library_test {

class RecordingCore : public VornIMemAPI_tollan {
public:
    RecordingCore() : VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false) {}

    // ---- What a test sets (user-interface thread, between calls) ----
    std::optional<QMap<unsigned, QString>> arpeggioTable;
    QSet<unsigned> arpeggioBanksWithoutName;
    std::optional<QMap<unsigned, QMap<unsigned, QString>>> waveTable;
    QSet<unsigned> waveBanksWithoutName;
    std::optional<HRESULT> multiChangeAnswer;
    // Values read in place of the model's, by (block, parameter, part).
    QMap<std::tuple<short, short, short>, int> heldValues;
    // Runs where a voice change would wait for the instrument.
    std::function<void()> duringVoiceChange;

    void resetScript()
    {
        arpeggioTable.reset();
        arpeggioBanksWithoutName.clear();
        waveTable.reset();
        waveBanksWithoutName.clear();
        multiChangeAnswer.reset();
        heldValues.clear();
        duringVoiceChange = nullptr;
        clearCalls();
    }

    // ---- What the libraries did; calls may come from any thread ----
    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<QByteArray> pushedUndo() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pushed;
    }
    void clearCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
        m_pushed.clear();
    }

    HRESULT MAPI_getArpeggioList(QMap<unsigned, QString>& list) const override
    {
        if (!arpeggioTable)
            return VornIMemAPI_tollan::MAPI_getArpeggioList(list);
        list = *arpeggioTable;
        return S_OK;
    }
    HRESULT MAPI_getArpeggioBankName(unsigned bank, QString* name) const override
    {
        return arpeggioBanksWithoutName.contains(bank) ? E_FAIL
                                                       : VornIMemAPI_tollan::MAPI_getArpeggioBankName(bank, name);
    }
    HRESULT MAPI_getWaveList(QMap<unsigned, QMap<unsigned, QString>>& list) const override
    {
        if (!waveTable)
            return VornIMemAPI_tollan::MAPI_getWaveList(list);
        list = *waveTable;
        return S_OK;
    }
    HRESULT MAPI_getWaveBankName(unsigned bank, QString* name) const override
    {
        return waveBanksWithoutName.contains(bank) ? E_FAIL : VornIMemAPI_tollan::MAPI_getWaveBankName(bank, name);
    }

    int MAPI_getIndParam(short block, short parameter, short channel, bool useDefault,
                         SINT32* result) const override
    {
        const auto held = heldValues.constFind({block, parameter, channel});
        if (held == heldValues.cend())
            return VornIMemAPI_tollan::MAPI_getIndParam(block, parameter, channel, useDefault, result);
        if (result)
            *result = S_OK;
        return *held;
    }
    HRESULT MAPI_arpeggioChange(int part, int sf, unsigned type) override
    {
        return pass("arpeggioChange " + std::to_string(part) + " " + std::to_string(sf) + " " + std::to_string(type),
                    [&] { return VornIMemAPI_tollan::MAPI_arpeggioChange(part, sf, type); });
    }
    HRESULT MAPI_voiceChange(int part, unsigned msb, unsigned lsb, unsigned program, bool wait, bool force) override
    {
        return pass("voiceChange " + std::to_string(part) + " " + std::to_string(msb) + " " + std::to_string(lsb) +
                        " " + std::to_string(program) + " " + std::to_string(wait) + " " + std::to_string(force),
                    [&] {
                        if (duringVoiceChange)
                            duringVoiceChange();
                        return VornIMemAPI_tollan::MAPI_voiceChange(part, msb, lsb, program, wait, force);
                    });
    }
    HRESULT MAPI_setInitialVoiceParam(int part, QByteArray& data) override
    {
        return pass("setInitialVoiceParam " + std::to_string(part),
                    [&] { return VornIMemAPI_tollan::MAPI_setInitialVoiceParam(part, data); });
    }
    HRESULT MAPI_setInitialArpeggioParam(QByteArray& data) override
    {
        return pass("setInitialArpeggioParam", [&] { return VornIMemAPI_tollan::MAPI_setInitialArpeggioParam(data); });
    }
    HRESULT MAPI_setInitialMultiParam(QByteArray& data) override
    {
        return pass("setInitialMultiParam", [&] { return VornIMemAPI_tollan::MAPI_setInitialMultiParam(data); });
    }
    HRESULT MAPI_setArpeggioParam(QByteArray& data) override
    {
        return pass("setArpeggioParam", [&] { return VornIMemAPI_tollan::MAPI_setArpeggioParam(data); });
    }
    HRESULT MAPI_setVoiceParam(QByteArray& data, int part) override
    {
        return pass("setVoiceParam " + std::to_string(part),
                    [&] { return VornIMemAPI_tollan::MAPI_setVoiceParam(data, part); });
    }
    HRESULT MAPI_setMultiParam(QByteArray& data) override
    {
        return pass("setMultiParam", [&] { return VornIMemAPI_tollan::MAPI_setMultiParam(data); });
    }
    HRESULT MAPI_setMultiWithVoiceParam(QByteArray& data, int part) override
    {
        return pass("setMultiWithVoiceParam " + std::to_string(part),
                    [&] { return VornIMemAPI_tollan::MAPI_setMultiWithVoiceParam(data, part); });
    }
    // Every MAPI_setIndParam call, counted (the element-correction notes carry it).
    std::atomic<int> writes{0};

    HRESULT MAPI_changeCorrectType(int part, int element, bool on) override
    {
        return pass("changeCorrectType " + std::to_string(part) + " " + std::to_string(element) + " " +
                        std::to_string(on) + " after " + std::to_string(writes.load()),
                    [&] { return VornIMemAPI_tollan::MAPI_changeCorrectType(part, element, on); });
    }
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction action) override
    {
        ++writes;
        const auto write = [&] {
            return VornIMemAPI_tollan::MAPI_setIndParam(block, parameter, channel, value, flags, action);
        };
        // Only the addresses the libraries write (edit flag, phrase, wave).
        const bool library = (block == 215 && parameter == 4) || (block == 210 && parameter == 1) ||
                             (block >= 63 && block < 71 && parameter == 2) ||
                             (block >= 136 && block < 144 && parameter == 1);
        if (!library)
            return write();
        return pass("setIndParam " + std::to_string(block) + " " + std::to_string(parameter) + " " +
                        std::to_string(channel) + " " + std::to_string(value) +
                        (flags == MAPI_dirtyAllFlags(nullptr) ? " dirty " : " flags ") + std::to_string(int(action)),
                    write);
    }
    HRESULT MAPI_setUpdatesEnabled(bool enable) override
    {
        return pass(enable ? "updates on" : "updates off",
                    [&] { return VornIMemAPI_tollan::MAPI_setUpdatesEnabled(enable); });
    }
    HRESULT MAPI_flushUndoBuffers() override
    {
        return pass("flushUndoBuffers", [&] { return VornIMemAPI_tollan::MAPI_flushUndoBuffers(); });
    }
    HRESULT MAPI_pushUndoObject(QBuffer* buffer) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pushed.push_back(buffer ? buffer->data() : QByteArray());
        }
        return pass("pushUndoObject", [&] { return VornIMemAPI_tollan::MAPI_pushUndoObject(buffer); });
    }
    HRESULT MAPI_multiChange(unsigned bank, unsigned number) override
    {
        const bool waiting =
            QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        return pass("multiChange " + std::to_string(bank) + " " + std::to_string(number) +
                        (waiting ? " waiting" : " not waiting"),
                    [&] {
                        return multiChangeAnswer ? *multiChangeAnswer
                                                 : VornIMemAPI_tollan::MAPI_multiChange(bank, number);
                    });
    }

private:
    // A call is noted only when a test or a library makes it, not when the
    // core makes it on the way through another noted call.
    template <typename Call>
    HRESULT pass(const std::string& call, Call forward) const
    {
        if (t_depth == 0)
            note(call);
        ++t_depth;
        const HRESULT result = forward();
        --t_depth;
        return result;
    }

    // Every call notes whether MIDI output was stopped at that moment.
    void note(const std::string& call) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call + (isStopSend() ? " [stopped]" : ""));
    }

    // Calls of one thread nested in each other.
    static inline thread_local int t_depth = 0;
    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    mutable std::vector<std::string> m_calls;
    std::vector<QByteArray> m_pushed;
};

using Core = maineditor_test::BasicEditorCore<RecordingCore>;
using Window = MainEditorIEditorExtensions_tollan;
using Access = MainEditorWindowTestAccess;

using maineditor_test::kEditorStateBlock;
using maineditor_test::kEditorStateMode;
using maineditor_test::kEditorStateOnline;

struct Shared {
    CAppServertollan* server = nullptr;
    std::unique_ptr<Core> editor;
    std::unique_ptr<Window> window;
};

inline Shared& shared()
{
    static Shared state;
    return state;
}

using maineditor_test::settle;

inline void startShared()
{
    Shared& s = shared();
    if (s.editor)
        return;
    s.server = CAppServertollan::Instance();
    s.editor = std::make_unique<Core>();
    s.window = std::make_unique<Window>(false, nullptr, nullptr, nullptr, "ignored", Qt::WindowFlags(0x00100000));
    s.window->attachMemAPI(s.editor->core);
    // Shown (offscreen), so the pop-ups get their show and close events.
    s.window->show();
    settle();
}

inline void stopShared()
{
    maineditor_test::releaseShared(shared());
}

using maineditor_test::eventsUntil;

// The calls that start with one of the prefixes, in order.
inline std::vector<std::string> callsStartingWith(const std::vector<std::string>& calls,
                                                  std::initializer_list<const char*> prefixes)
{
    std::vector<std::string> kept;
    for (const std::string& call : calls)
        for (const char* prefix : prefixes)
            if (call.rfind(prefix, 0) == 0) {
                kept.push_back(call);
                break;
            }
    return kept;
}

class SharedEnvironment : public ::testing::Environment {
public:
    void TearDown() override { stopShared(); }
};

inline ::testing::Environment* const g_sharedEnvironment =
    ::testing::AddGlobalTestEnvironment(new SharedEnvironment);

// Each test starts in multi mode, offline, with the library area closed, empty
// histories, the core's own lists and nothing noted.
class LibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override
    {
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, 1), S_OK);
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        settle();
        // A library area an earlier test slid open closes: its pop-up alone is not enough.
        Access::closeLibraryPopup(window());
        if (Access::libraryShown(window()))
            window().screenShift(false, Window::LibraryArea);
        settle();
        core().resetScript();
        core().MAPI_flushUndoBuffers();
        core().clearCalls();
        editor().channelPort.clear();
        editor().editorPort.clear();
    }
    void TearDown() override
    {
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateOnline, 0, 0), S_OK);
        core().resetScript();
        settle();
    }

    static Core& editor() { return *shared().editor; }
    static RecordingCore& core() { return *shared().editor->core; }
    static Window& window() { return *shared().window; }
    // Writes (and settles) or reads a named parameter of a part at the address
    // a notifier of that name finds.
    static void writeNamed(const char* name, int part, int value)
    {
        QObject holder;
        CSimpleNotifier_tollan* notifier =
            CSimpleNotifier_tollan::Create(core(), &holder, QString::fromLatin1(name), part, nullptr);
        ASSERT_NE(notifier, nullptr);
        ASSERT_EQ(core().MAPI_setIndParam(notifier->block, notifier->parameter, notifier->channel, value, 0,
                                          IMemAPI::EPostAction_Default),
                  S_OK);
        settle();
    }
    static int readNamed(const char* name, int part)
    {
        QObject holder;
        CSimpleNotifier_tollan* notifier =
            CSimpleNotifier_tollan::Create(core(), &holder, QString::fromLatin1(name), part, nullptr);
        EXPECT_NE(notifier, nullptr);
        return notifier ? core().MAPI_getIndParam(notifier->block, notifier->parameter, notifier->channel, false,
                                                  nullptr)
                        : -1;
    }
    // A one-entry undo step so that a test can see whether the histories were emptied.
    static void pushMarkerStep()
    {
        auto* record = new QBuffer;
        record->setData(QByteArray("marker"));
        core().pushUndoObject(record, true, true, false);
    }
};

// A test of one pop-up, made on the shared window and core before each test
// and destroyed after it.
template <typename Popup>
class LibraryPopupTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        popup = std::make_unique<Popup>(&window(), &window());
        popup->setMemAPI(&core());
    }
    void TearDown() override
    {
        popup.reset();
        LibraryTest::TearDown();
    }

    std::unique_ptr<Popup> popup;
};

// The library pop-ups as the window opens them: part 1 at the edit level, the
// library area's slide driven by a clock of the test's own.
class LibraryAreaTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Access::layoutSlideNow(window()) = [this] { return now; };
        Access::currentPart(window()) = 0;
        Access::editLevel(window()) = 1;
    }
    void TearDown() override
    {
        if (QWidget* open = Access::libraryCurrentPopup(window()))
            qobject_cast<LibrarySuperClass_tollan*>(open)->cancel();
        finishSlide();
        Access::layoutSlideNow(window()) = nullptr;
        LibraryTest::TearDown();
    }

    void finishSlide()
    {
        now += 2000;
        if (Access::layoutSlideTimerId(window()) != 0)
            Access::layoutSlideStep(window());
        settle();
    }

    qint64 now = 10000;
};

// The core's name for a value, through one of its name look-ups.
inline QString coreName(HRESULT (VornIMemAPI_tollan::*lookup)(unsigned, QString*) const, unsigned value)
{
    QString name;
    EXPECT_EQ((shared().editor->core->*lookup)(value, &name), S_OK) << value;
    return name;
}

} // namespace library_test
