// The end of a MIDI send suspension while online resends the edit buffer as a
// bulk; the please-wait overlay it shows ends with that bulk's end report, and
// at once when the resend cannot be prepared, cannot start or is over at once.
#include "MainEditorTestSupport.h"
#include "WindowTestAccess.h"

#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;

// The editor core whose resend steps answer what the test scripts.
class ResendCore : public VornIMemAPI_tollan {
public:
    ResendCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}
    using VornIMemAPI_tollan::MAPI_prepareBulk;

    HRESULT MAPI_prepareBulk(Bulk::BulkType type) override
    {
        log("prepareBulk " + std::to_string(int(type)));
        return prepareAnswer;
    }
    HRESULT MAPI_sendNextBulk() override
    {
        log("sendNextBulk");
        return sendAnswer;
    }
    HRESULT MAPI_abortBulk() override
    {
        log("abortBulk");
        return VornIMemAPI_tollan::MAPI_abortBulk();
    }

    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void clearCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

    HRESULT prepareAnswer = S_OK;
    HRESULT sendAnswer = S_OK;

private:
    void log(std::string call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

using ResendEditor = maineditor_test::BasicEditorCore<ResendCore>;

struct ResendCase {
    const char* name;
    HRESULT prepareAnswer;
    HRESULT sendAnswer;
    std::vector<std::string> steps;
    bool waitingForTheEnd;
};

class SendSuspenderTest : public ::testing::TestWithParam<ResendCase> {
protected:
    // One editor core for the program's cases.
    static void SetUpTestSuite() { s_editor = new ResendEditor; }
    static void TearDownTestSuite()
    {
        delete s_editor;
        s_editor = nullptr;
    }
    static ResendEditor& editor() { return *s_editor; }
    static inline ResendEditor* s_editor = nullptr;
};

TEST_P(SendSuspenderTest, TheWaitEndsWithTheResendWhateverItsAnswer)
{
    const ResendCase& c = GetParam();
    maineditor_test::FakeServices services; // the wait overlay needs a host
    Window window(false, nullptr, &services, nullptr, "ignored", Qt::WindowFlags(0x00100000));
    ASSERT_EQ(window.attachMemAPI(editor().core), S_OK);
    ASSERT_EQ(editor().write(216, 3, 0, 2), S_OK);
    editor().core->prepareAnswer = c.prepareAnswer;
    editor().core->sendAnswer = c.sendAnswer;
    editor().core->clearCalls();
    {
        MidiSendSuspender suspender(&window, true);
        EXPECT_TRUE(Access::waitShown(window));
    }
    EXPECT_EQ(editor().core->calls(), c.steps);
    EXPECT_EQ(Access::waitShown(window), c.waitingForTheEnd);
    // The end report of a transfer under way takes the overlay down.
    emit editor().core->companion()->bulkEnd(true);
    EXPECT_FALSE(Access::waitShown(window));
    ASSERT_EQ(editor().write(216, 3, 0, 0), S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SendSuspenderTest,
    ::testing::Values(
        ResendCase{"UnderWay", S_OK, S_OK, {"abortBulk", "prepareBulk 12", "sendNextBulk"}, true},
        ResendCase{"OverAtOnce", S_OK, 1, {"abortBulk", "prepareBulk 12", "sendNextBulk"}, false},
        ResendCase{"DoesNotStart", S_OK, E_FAIL, {"abortBulk", "prepareBulk 12", "sendNextBulk", "abortBulk"}, false},
        ResendCase{"CannotBePrepared", E_FAIL, S_OK, {"abortBulk", "prepareBulk 12", "abortBulk"}, false}),
    [](const ::testing::TestParamInfo<ResendCase>& info) { return std::string(info.param.name); });

} // namespace
