#pragma once
// One editor core and one main editor window for the voice library's tests: the
// core answers as the real one, except that a bank name can be made to fail and
// a voice change sent online does not wait five seconds for a confirmation no
// instrument will send.
#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"
#include "addons/maineditor/shell/tests/WindowTestAccess.h"
#include "addons/maineditor/tree/VoiceLibrary.h"
#include "addons/maineditor/tree/VoiceClipboard.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/appserver/AppServer.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QSettings>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace voice_test {

class TestCore : public VornIMemAPI_tollan {
public:
    TestCore() : VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false) {}

    HRESULT MAPI_getVoiceBankName(unsigned bank, QString* name) const override
    {
        if (int(bank) == failingBankName)
            return E_FAIL;
        return VornIMemAPI_tollan::MAPI_getVoiceBankName(bank, name);
    }
    IPrefsQuery* MAPI_prefs() const override
    {
        return prefsOverride ? prefsOverride : VornIMemAPI_tollan::MAPI_prefs();
    }
    using VornIMemAPI_tollan::MAPI_prepareBulk;
    HRESULT MAPI_prepareBulk(Bulk::BulkType type) override
    {
        return prepareBulkAnswer ? *prepareBulkAnswer : VornIMemAPI_tollan::MAPI_prepareBulk(type);
    }
    HRESULT MAPI_sendNextBulk() override
    {
        return sendNextBulkAnswer ? *sendNextBulkAnswer : VornIMemAPI_tollan::MAPI_sendNextBulk();
    }
    HRESULT MAPI_abortBulk() override
    {
        ++aborts;
        return VornIMemAPI_tollan::MAPI_abortBulk();
    }

    // The operations that wait for the instrument with events running.
    HRESULT MAPI_storeMixVoice(int part, VoiceBank::Bank bank, int number) override
    {
        waitIn("store");
        return VornIMemAPI_tollan::MAPI_storeMixVoice(part, bank, number);
    }
    HRESULT MAPI_voiceChange(int part, unsigned msb, unsigned lsb, unsigned program, bool wait, bool force) override
    {
        waitIn("voiceChange");
        return VornIMemAPI_tollan::MAPI_voiceChange(part, msb, lsb, program, wait, force);
    }
    HRESULT MAPI_setBankVoiceParam(const char* name, QByteArray& data, VoiceBank::Bank bank, int number) override
    {
        const HRESULT written = VornIMemAPI_tollan::MAPI_setBankVoiceParam(name, data, bank, number);
        waitIn("bankVoice");
        return written;
    }
    void MAPI_synchronousBulkSendStart() override
    {
        waitIn("bulkSend");
        VornIMemAPI_tollan::MAPI_synchronousBulkSendStart();
    }

    int failingBankName = -1;
    // Runs once where the operation named `waiting` ("store", "voiceChange",
    // "bankVoice", "bulkSend") would wait for the instrument.
    std::string waiting;
    std::function<void()> duringWait;
    IPrefsQuery* prefsOverride = nullptr;
    // Answers of the bulk steps in place of the core's; unset: the core's own.
    std::optional<HRESULT> prepareBulkAnswer;
    std::optional<HRESULT> sendNextBulkAnswer;
    int aborts = 0;

protected:
    // Each look at the clock is a minute later: a wait ends after one slice.
    qint64 voiceChangeWaitClock() const override { return m_clock += 60000; }
    void voiceChangeWaitSlice(int) override {}

private:
    void waitIn(const char* operation)
    {
        if (!duringWait || waiting != operation)
            return;
        const std::function<void()> run = std::exchange(duringWait, nullptr);
        run();
    }

    mutable qint64 m_clock = 0;
};

// Preferences that write what they hold where the pop-up asks them to, and
// remember the store's names.
class SavingPrefs : public CScriptedPrefs {
public:
    int saveToSettings(QSettings& settings) override
    {
        organisation = settings.organizationName();
        application = settings.applicationName();
        ++saves;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(QStringLiteral("/preferences/enum%1").arg(it.key()), it.value());
        return 0;
    }
    QString organisation;
    QString application;
    int saves = 0;
};

using Window = MainEditorIEditorExtensions_tollan;
using Access = MainEditorWindowTestAccess;
using Editor = maineditor_test::BasicEditorCore<TestCore>;

using maineditor_test::kEditorStateBlock;
using maineditor_test::kEditorStateMode;
using maineditor_test::kEditorStateOnline;
constexpr short kPartVoiceBlock = 45;

struct Shared {
    CAppServertollan* server = nullptr;
    std::unique_ptr<Editor> editor;
    // With services the window's overlays keep their state.
    maineditor_test::FakeServices services;
    std::unique_ptr<Window> window;
};

inline Shared& shared()
{
    static Shared state;
    return state;
}

inline void startShared()
{
    Shared& s = shared();
    if (s.editor)
        return;
    s.server = CAppServertollan::Instance();
    s.editor = std::make_unique<Editor>();
    s.window = std::make_unique<Window>(false, nullptr, &s.services, nullptr, "ignored", Qt::WindowFlags(0x00100000));
    s.window->attachMemAPI(s.editor->core);
    s.window->show();
    QCoreApplication::processEvents();
}

inline void stopShared()
{
    maineditor_test::releaseShared(shared());
}

using maineditor_test::eventsUntil;

using maineditor_test::settle;

// The part's voice as the model holds it: MSB, LSB, program.
struct PartVoice {
    int msb = 0;
    int lsb = 0;
    int program = 0;
    bool operator==(const PartVoice&) const = default;
};

inline PartVoice partVoice(int part)
{
    Editor& e = *shared().editor;
    return {e.read(kPartVoiceBlock, 1, short(part)), e.read(kPartVoiceBlock, 2, short(part)),
            e.read(kPartVoiceBlock, 3, short(part))};
}

inline PartVoice bankVoice(unsigned bank, unsigned number)
{
    unsigned msb = 0;
    unsigned lsb = 0;
    shared().editor->core->MAPI_getVoiceMSBLSBFromBank(bank, &msb, &lsb);
    return {int(msb), int(lsb), int(number)};
}

inline void clickEntry(CLibraryList_tollan* list, int entry, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QRect row = list->rowRect(list->entryRow(entry));
    const QPointF at(row.left() + 60, row.center().y());
    const QPointF global = list->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(list, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(list, &release);
}

// The first entry of a list that stands for (bank, number); -1 when none.
inline int entryOf(const QList<QPair<unsigned, unsigned>>& rows, unsigned bank, unsigned number)
{
    return int(rows.indexOf(qMakePair(bank, number)));
}

} // namespace voice_test
