// The property page: its information record, the object it is handed, the
// editor window it builds inside a host window, show, move and removal, and the
// calls that arrive off the user-interface thread or while the page is busy.
#include "host/shell/CompIPropertyPage.h"

#include "UIServerTestSupport.h"

#include "framework/appserver/ForeignWindowWrapper.h"
#include "host/shell/PageObject.h"
#include "host/shell/ShellFactory.h"
#include "host/shell/SimpleMarshaller.h"
#include "platform/carbon/HostWindows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The message hook is a plain function without an object, so its record lives at namespace scope
// and is cleared before each test.
std::vector<QString> s_pageTestMessages;

void pageTestRecordMessage(const QString& text) {
    s_pageTestMessages.push_back(text);
}

// Counts the changes the page asks to be quiet about.
class PageTestMemory : public uiserver_test::ServerMemory {
public:
    HRESULT MAPI_setIgnoreIntermediateChanges(bool ignore) const override {
        ignoreCalls.push_back(ignore);
        return S_OK;
    }
    // Mutable because the overridden operation is const and still has to record its calls.
    mutable std::vector<bool> ignoreCalls;
};

// The initialisation component as the page sees it; its busy flag is the
// server owner's, as in the real component.
class PageTestObject final : public IUnknown, public IPageObject_tollan {
public:
    explicit PageTestObject(uiserver_test::FakeOwner& owner) : m_owner(owner) {}

    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is kept for inspection and deletes nothing, since the object is a member of the
    // fixture.
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }

    bool pageBusy() const override { return m_owner.busy; }
    // Goes to the owner, so the page and the server read one and the same flag.
    void setPageBusy(bool busy) override { m_owner.uiSetBusy(busy); }
    IMemAPI* pageMemoryInterface() const override { return memory; }
    CUserInterfaceServer_tollan* pageUserInterfaceServer() const override { return server; }
    // Makes the editor on the first call and moves the same one to the new parent later. The
    // guarded pointer turns null when a page window takes the editor down with it, and the next
    // call then builds a new one.
    QWidget* editorWidget(QWidget* parent) override {
        if (!editor)
            editor = new QWidget(parent);
        else
            editor->setParent(parent);
        return editor;
    }
    void buildAddOnMenus(CUserInterfaceServer_tollan* menuServer) override {
        menuServers.push_back(menuServer);
        // Captured during the call, because the flag is off again by the time the test can look.
        busyWhileBuilding = m_owner.busy;
    }
    void notifyAddOns(int value) override { notices.push_back(value); }

    ULONG references = 1;
    IMemAPI* memory = nullptr;
    CUserInterfaceServer_tollan* server = nullptr;
    QPointer<QWidget> editor;
    std::vector<CUserInterfaceServer_tollan*> menuServers;
    bool busyWhileBuilding = false;
    std::vector<int> notices;

private:
    uiserver_test::FakeOwner& m_owner;
};

// Anything but the initialisation component.
class PageTestStranger final : public IUnknown {
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed answers that do not reach zero; the object lives on the test's stack.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

void pageTestDrain() {
    // Drained on both sides of the ordinary event round, so that work posted during that round is
    // taken as well.
    tollan_test::drainEvents();
    QCoreApplication::processEvents();
    tollan_test::drainEvents();
}

QString pageTestText(const unsigned short* text) {
    // Does not free the text, unlike a taking helper; the caller still has to.
    return text != nullptr ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text))
                           : QStringLiteral("<null>");
}

// Blocks this thread without processing events, so it suits calls that post their work and return.
// A call that waited for the interface thread would hang here.
void pageTestOnHostThread(const std::function<void()>& work) {
    std::thread host(work);
    host.join();
}

// Left, top, right, bottom: the size the page reports in its information record, placed at the
// origin.
constexpr MPRect_tollan kPageTestRect{0, 0, 1014, 679};

class PropertyPageTest : public uiserver_test::ServerFixtureBase {
protected:
    void SetUp() override {
        // Records that earlier tests let go of on a host thread go now.
        pageTestDrain();
        // Taken after draining, so TearDown compares with a settled number and not with leftovers
        // of an earlier test.
        recordsBefore = TSimpleMarshaller::liveRecords();
        s_pageTestMessages.clear();
        // The previous hook is kept so that TearDown can put it back.
        m_previousHook = CompIPropertyPage_tollan::setMessageHook(&pageTestRecordMessage);
        owner.memory = &pageMemory;
        owner.list = &list;
        server = std::make_unique<CUserInterfaceServer_tollan>(&owner);
        object.memory = &pageMemory;
        object.server = server.get();

        host = std::make_unique<QWidget>();
        host->resize(1200, 800);
        host->show();
        // Asking for the identifier makes Qt create the native window, which the register needs.
        hostWindow = MPHostWindowRef(host->winId());
        ASSERT_NE(hostWindow, 0);
        // Activate refuses a window that is not registered or lacks the compositing attribute, so
        // both are arranged here.
        HostWindowRegister_tollan(hostWindow, kMPWindowCompositingAttribute | 0x2);

        // Starts with one reference, held as a raw pointer because some tests release it
        // themselves.
        page = new CompIPropertyPage_tollan();
        IUnknown* objects[] = {&object};
        ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    }

    void TearDown() override {
        // A test that has released the page sets the pointer to null, so it is not released twice.
        if (page != nullptr) page->Release();
        page = nullptr;
        pageTestDrain();
        // A posted call that was not run or not disposed would show up as an extra record, and
        // with it a page kept alive.
        EXPECT_EQ(TSimpleMarshaller::liveRecords(), recordsBefore);
        HostWindowUnregister_tollan(hostWindow);
        CompIPropertyPage_tollan::setMessageHook(m_previousHook);
        ServerFixtureBase::TearDown();
        // Destroyed last, since the page's window is a child of the host widget and has to be
        // removed by the page first.
        host.reset();
    }

    CForeignWindowWrapper_tollan* wrapper() const {
        // Null when the page has no window, so tests check the result before using it.
        return qobject_cast<CForeignWindowWrapper_tollan*>(page->pageWindow());
    }

    HRESULT activate() { return page->Activate(hostWindow, &kPageTestRect, false); }

    // The page holds the application server on its own, as in the host, and
    // gives it back when it goes.
    int recordsBefore = 0;
    PageTestMemory pageMemory;
    // The owner is a member of the base class and is therefore built before this object takes its
    // reference.
    PageTestObject object{owner};
    std::unique_ptr<QWidget> host;
    MPHostWindowRef hostWindow = 0;
    CompIPropertyPage_tollan* page = nullptr;

private:
    CompIPropertyPage_tollan::MessageHook m_previousHook = nullptr;
};

TEST_F(PropertyPageTest, PageInfoNamesTheEditorAndItsSize) {
    EXPECT_EQ(page->GetPageInfo(nullptr), E_INVALIDARG);
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(info.cb, 28u);
    EXPECT_EQ(pageTestText(info.pszTitle), QStringLiteral("NEBLA-TOLLAN"));
    EXPECT_EQ(info.width, 1014);
    EXPECT_EQ(info.height, 679);
    // Empty but present: a null pointer would have given the "<null>" marker instead.
    EXPECT_EQ(pageTestText(info.pszDocString), QString());
    EXPECT_EQ(pageTestText(info.pszHelpFile), QString());
    EXPECT_EQ(info.dwHelpContext, 0u);
    // The three texts belong to the caller, who releases them with free.
    std::free(info.pszTitle);
    std::free(info.pszDocString);
    std::free(info.pszHelpFile);
}

TEST_F(PropertyPageTest, AnswersItsInterfacesAndTheSimpleOperations) {
    void* out = nullptr;
    EXPECT_EQ(page->QueryInterface(kIPropertyPageBytes, &out), S_OK);
    EXPECT_EQ(out, static_cast<IPropertyPage_tollan*>(page));
    EXPECT_EQ(page->QueryInterface(kIUnknownBytes, &out), S_OK);
    // One reference from creation and one from each of the two successful queries. The releases
    // below return the queried ones, leaving the fixture's own.
    EXPECT_EQ(page->useCount(), 3);
    page->Release();
    page->Release();
    EXPECT_EQ(page->QueryInterface(kIPersistStreamBytes, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(page->Help(nullptr), S_OK);
    EXPECT_EQ(page->TranslateAccelerator(nullptr), E_NOTIMPL);
}

TEST(PropertyPageFactoryTest, TheFactoryMakesThePage) {
    // The page holds the application server on its own, as in the host.
    const CFUUIDBytes& b = kIPropertyPageBytes;
    // A constant identifier of the system's table, which the caller does not release.
    CFUUIDRef type = CFUUIDGetConstantUUIDWithBytes(
        kCFAllocatorDefault, b.byte0, b.byte1, b.byte2, b.byte3, b.byte4, b.byte5, b.byte6, b.byte7, b.byte8,
        b.byte9, b.byte10, b.byte11, b.byte12, b.byte13, b.byte14, b.byte15);
    auto* made = static_cast<IUnknown*>(MacLoaderFactory(nullptr, type));
    ASSERT_NE(made, nullptr);
    // The factory hands out the bare IUnknown, so the cast checks which class stands behind it.
    auto* page = dynamic_cast<CompIPropertyPage_tollan*>(made);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->useCount(), 1);
    // The factory's caller holds the sole reference, and giving it back disposes of the page.
    EXPECT_EQ(made->Release(), 0u);
}

struct PageObjectCase {
    const char* name;
    UINT32 count;
    bool withArray;
    // Hands over an object of another kind, so a replacement can be told from the object set
    // before.
    bool stranger;
    bool keepsObject;
};

TEST_F(PropertyPageTest, OnlyOneObjectReplacesTheObject) {
    PageTestStranger stranger;
    // A wrong count or a missing array is ignored. With exactly one entry the old object goes,
    // even if the new one is of another kind and leaves the page with none. S_OK is the answer in
    // either case.
    const PageObjectCase cases[] = {
        {"count 2", 2, true, true, true},
        {"count 0", 0, true, true, true},
        {"no array", 1, false, true, true},
        {"count 1, another kind", 1, true, true, false},
    };
    for (const PageObjectCase& c : cases) {
        // Sets the known object again before each case, so that the outcome does not depend on the
        // case before.
        IUnknown* objects[] = {&object};
        ASSERT_EQ(page->SetObjects(1, objects), S_OK);
        // Two entries, so that the case with count 2 is backed by a real array.
        IUnknown* handed[] = {c.stranger ? static_cast<IUnknown*>(&stranger) : &object, &object};
        EXPECT_EQ(page->SetObjects(c.count, c.withArray ? handed : nullptr), S_OK) << c.name;
        EXPECT_EQ(page->pageObject(), c.keepsObject ? &object : nullptr) << c.name;
    }
    // No reference is taken.
    EXPECT_EQ(object.references, 1u);
}

TEST_F(PropertyPageTest, WithoutAnObjectTheWindowOperationsFail) {
    // A count of 1 with a null entry is the way to take the object away.
    IUnknown* none[] = {nullptr};
    page->SetObjects(1, none);
    EXPECT_EQ(activate(), E_FAIL);
    EXPECT_EQ(page->Show(1), E_FAIL);
    EXPECT_EQ(page->Move(&kPageTestRect), E_FAIL);
    // Having nothing to remove is not a failure, unlike the three calls above.
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->pageWindow(), nullptr);
    EXPECT_TRUE(object.notices.empty());
}

TEST_F(PropertyPageTest, ActivateBuildsTheEditorWindowInTheHostWindow) {
    ASSERT_EQ(activate(), S_OK);
    CForeignWindowWrapper_tollan* window = wrapper();
    ASSERT_NE(window, nullptr);
    // The page got only the native identifier and found the Qt widget behind it.
    EXPECT_EQ(window->parentWidget(), host.get());
    EXPECT_TRUE(window->isVisible());
    ASSERT_FALSE(object.editor.isNull());
    EXPECT_EQ(window->centralWidget(), object.editor.data());
    EXPECT_TRUE(object.editor->isVisible());
    EXPECT_EQ(server->mainWidgetPointer(), object.editor.data());
    EXPECT_EQ(server->menuBarWidget(), window->menuBar());
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_EQ(object.menuServers, (std::vector<CUserInterfaceServer_tollan*>{server.get()}));
    // Busy is set while the menus are built and off at the end, so a call arriving in between is
    // posted instead of running in a half-built window.
    EXPECT_TRUE(object.busyWhileBuilding);
    EXPECT_FALSE(owner.busy);
    EXPECT_TRUE(window->autoFillBackground());
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Light, QPalette::Dark})
        EXPECT_EQ(window->palette().color(QPalette::Inactive, role), QColor(181, 181, 181));
    EXPECT_TRUE(s_pageTestMessages.empty());

    // Active already: nothing more.
    EXPECT_EQ(activate(), S_OK);
    EXPECT_EQ(wrapper(), window);
    // The second call did not build the menus again, which would have doubled their entries.
    EXPECT_EQ(object.menuServers.size(), 1u);
}

TEST_F(PropertyPageTest, ActivateWithoutRectangleOrOnAnUnknownWindowMakesNoWindow) {
    // A missing rectangle is accepted without a window being made, while an unregistered window
    // below is an error; neither shows a message.
    EXPECT_EQ(page->Activate(hostWindow, nullptr, false), S_OK);
    EXPECT_EQ(page->pageWindow(), nullptr);
    HostWindowUnregister_tollan(hostWindow);
    EXPECT_EQ(activate(), E_FAIL);
    EXPECT_EQ(page->pageWindow(), nullptr);
    EXPECT_TRUE(s_pageTestMessages.empty());
    EXPECT_FALSE(owner.busy);
}

TEST_F(PropertyPageTest, AHostWindowWithoutCompositingIsRefusedWithOneMessagePerCall) {
    // Registering the same window again replaces its attributes; the compositing one is now
    // absent.
    HostWindowRegister_tollan(hostWindow, 0x2);
    EXPECT_EQ(activate(), E_FAIL);
    ASSERT_EQ(s_pageTestMessages.size(), 1u);
    EXPECT_EQ(s_pageTestMessages[0],
              QStringLiteral("The host does not support this editor. Please update the host application."));
    EXPECT_EQ(page->pageWindow(), nullptr);
    // The refused path has to switch the busy flag off too, or later calls would be put off
    // without end.
    EXPECT_FALSE(owner.busy);

    EXPECT_EQ(activate(), E_FAIL);
    EXPECT_EQ(s_pageTestMessages.size(), 2u);

    // The page stays inactive and may be tried again.
    HostWindowRegister_tollan(hostWindow, kMPWindowCompositingAttribute);
    EXPECT_EQ(activate(), S_OK);
    EXPECT_NE(page->pageWindow(), nullptr);
    EXPECT_EQ(s_pageTestMessages.size(), 2u);
}

TEST_F(PropertyPageTest, ShowHidesShowsAndRefusesOtherCommands) {
    // With an object but no window the answer is E_UNEXPECTED; without an object it is E_FAIL.
    EXPECT_EQ(page->Show(1), E_UNEXPECTED);
    EXPECT_FALSE(owner.busy);
    ASSERT_EQ(activate(), S_OK);
    QWidget* window = page->pageWindow();

    // An unknown command leaves the visibility as it was, which is tried both for the shown and
    // the hidden window.
    EXPECT_EQ(page->Show(3), E_INVALIDARG);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(page->Show(0), S_OK);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(page->Show(3), E_INVALIDARG);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(page->Show(5), S_OK);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(owner.busy);
}

struct PageMoveCase {
    const char* name;
    MPRect_tollan rect;
    QSize expected;
};

TEST_F(PropertyPageTest, MoveResizesThePageWindow) {
    ASSERT_EQ(activate(), S_OK);
    // Width is right minus left and height bottom minus top: 1010 - 10 = 1000 and 736 - 20 = 716.
    // The inverted rectangle gives 50 - 100 = -50, which is raised to 0.
    const PageMoveCase cases[] = {
        {"worked example", {10, 20, 1010, 736}, QSize(1000, 716)},
        {"at the origin", {0, 0, 640, 480}, QSize(640, 480)},
        {"inverted", {100, 100, 50, 40}, QSize(0, 0)},
    };
    for (const PageMoveCase& c : cases) {
        EXPECT_EQ(page->Move(&c.rect), S_OK) << c.name;
        // The window does not shrink below its minimum size, so the expectation is raised to it;
        // this matters for the 0 by 0 case.
        EXPECT_EQ(page->pageWindow()->size(), c.expected.expandedTo(page->pageWindow()->minimumSize()))
            << c.name;
    }
    EXPECT_EQ(page->Move(nullptr), E_INVALIDARG);
    EXPECT_FALSE(owner.busy);
}

TEST_F(PropertyPageTest, MoveWithoutWindowDoesNothing) {
    const MPRect_tollan rect{10, 20, 1010, 736};
    // Without a window Move succeeds quietly, whereas Show reports E_UNEXPECTED.
    EXPECT_EQ(page->Move(&rect), S_OK);
    EXPECT_EQ(page->pageWindow(), nullptr);
    EXPECT_FALSE(owner.busy);
}

TEST_F(PropertyPageTest, DeactivateRemovesTheWindowOnceAndForgetsTheObject) {
    ASSERT_EQ(activate(), S_OK);
    QPointer<QWidget> window = page->pageWindow();
    EXPECT_EQ(page->Deactivate(), S_OK);
    // The guarded pointer is null right after the call, so the window is destroyed within
    // Deactivate and not at a later event.
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(page->pageObject(), nullptr);
    EXPECT_EQ(server->mainWidgetPointer(), nullptr);
    EXPECT_EQ(server->menuBarWidget(), nullptr);
    EXPECT_EQ(object.notices, (std::vector<int>{1}));
    // Intermediate changes are ignored for the length of the removal and heard again afterwards; a
    // missing false would leave the memory quiet.
    EXPECT_EQ(pageMemory.ignoreCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(owner.busy);

    // The repeated call succeeds but sends no second notice to the add-ons.
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(object.notices.size(), 1u);
    EXPECT_EQ(pageMemory.ignoreCalls.size(), 2u);
    // The object was forgotten, so a new SetObjects has to come before the next Activate.
    EXPECT_EQ(activate(), E_FAIL);
}

TEST_F(PropertyPageTest, ShowReopensTheSavedWorkspace) {
    uiserver_test::FakeAddOn addOn("{aaaaaaaa-3535-4000-8000-00000000000a}", {uiserver_test::FakeCommand{}});
    addAddOn(addOn);
    ASSERT_EQ(activate(), S_OK);
    QWidget* editorPage = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &editorPage, nullptr, true), S_OK);
    ASSERT_NE(editorPage, nullptr);
    EXPECT_EQ(server->saveWorkspaceState(), 0);
    ASSERT_TRUE(server->hasWorkspaceBuffer());
    // Closed by hand after saving, so a window found later can only come from the saved state.
    delete editorPage;
    ASSERT_EQ(openWindows(), 0);

    EXPECT_EQ(page->Show(1), S_OK);
    // The saved state is used up by the reopening, so a later Show does not open the same windows
    // again.
    EXPECT_FALSE(server->hasWorkspaceBuffer());
    EXPECT_EQ(openWindows(), 1);
    // One perform for the direct opening and one for the reopening.
    EXPECT_EQ(addOn.performs, 2);
    EXPECT_FALSE(owner.busy);
    // Removed here while the local add-on still exists; TearDown would do it after the add-on is
    // gone.
    page->Deactivate();
}

TEST_F(PropertyPageTest, HostThreadCallsAnswerZeroAndRunAtTheNextEventProcessing) {
    SINT32 answer = -1;
    pageTestOnHostThread([&] { answer = activate(); });
    // The answer says that the call was taken, not that it succeeded: the window appears after
    // draining.
    EXPECT_EQ(answer, S_OK);
    EXPECT_EQ(page->pageWindow(), nullptr);
    pageTestDrain();
    ASSERT_NE(page->pageWindow(), nullptr);

    const MPRect_tollan rect{10, 20, 1010, 736};
    pageTestOnHostThread([&] { answer = page->Move(&rect); });
    EXPECT_EQ(answer, S_OK);
    // Still the old size, which shows that the host thread's call did not touch the widget itself.
    EXPECT_NE(page->pageWindow()->size(), QSize(1000, 716));
    pageTestDrain();
    EXPECT_EQ(page->pageWindow()->size(), QSize(1000, 716));

    pageTestOnHostThread([&] { answer = page->Show(0); });
    EXPECT_EQ(answer, S_OK);
    EXPECT_TRUE(page->pageWindow()->isVisible());
    pageTestDrain();
    EXPECT_FALSE(page->pageWindow()->isVisible());

    // A failure there is not the host's to hear.
    pageTestOnHostThread([&] { answer = page->Show(3); });
    EXPECT_EQ(answer, S_OK);

    QPointer<QWidget> window = page->pageWindow();
    pageTestOnHostThread([&] { answer = page->Deactivate(); });
    EXPECT_EQ(answer, S_OK);
    EXPECT_FALSE(window.isNull());
    pageTestDrain();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(TSimpleMarshaller::liveRecords(), recordsBefore);
    // Every posted call held a reference to the page and has returned it.
    EXPECT_EQ(page->useCount(), 1);
}

TEST_F(PropertyPageTest, ACallWhileBusyIsPostedAndRunsLater) {
    ASSERT_EQ(activate(), S_OK);
    QWidget* window = page->pageWindow();
    // Set by hand to act as an operation in progress. The calls come from the interface thread, so
    // it is the flag alone that postpones them.
    owner.busy = true;
    EXPECT_EQ(page->Show(0), S_OK);
    const MPRect_tollan rect{0, 0, 300, 200};
    EXPECT_EQ(page->Move(&rect), S_OK);
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(page->pageObject(), nullptr);
    // The waiting records keep the page alive until they have run.
    EXPECT_GT(page->useCount(), 1);

    // Switched off before draining, because calls that find the page busy are put off.
    owner.busy = false;
    QPointer<QWidget> guard(window);
    pageTestDrain();
    // Hide, move and removal were posted in that order, and the removal decides the final state.
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(page->pageObject(), nullptr);
    EXPECT_EQ(object.notices, (std::vector<int>{1}));
    EXPECT_EQ(page->useCount(), 1);
}

TEST_F(PropertyPageTest, TheLastReleaseRemovesTheWindow) {
    ASSERT_EQ(activate(), S_OK);
    QPointer<QWidget> window = page->pageWindow();
    EXPECT_EQ(page->Release(), 0u);
    page = nullptr;
    // On the interface thread the removal runs within Release, so there is nothing to drain first.
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(object.notices, (std::vector<int>{1}));
    // Disposed: the application server is given back.
    EXPECT_EQ(ShellAppServer_tollan(), nullptr);
}

TEST_F(PropertyPageTest, TheLastReleaseOnAHostThreadWaitsForTheRemovalThere) {
    ASSERT_EQ(activate(), S_OK);
    QPointer<QWidget> window = page->pageWindow();
    // A count that Release cannot give here, so the 0 below must come from the call.
    ULONG answer = 99;
    pageTestOnHostThread([&] { answer = page->Release(); });
    page = nullptr;
    EXPECT_EQ(answer, 0u);
    // The removal record holds the component until it has run.
    EXPECT_FALSE(window.isNull());
    // The host was told 0, yet the component still holds the application server, because the
    // window can be removed only on the interface thread.
    EXPECT_NE(ShellAppServer_tollan(), nullptr);
    pageTestDrain();
    EXPECT_EQ(ShellAppServer_tollan(), nullptr);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(object.notices, (std::vector<int>{1}));
    EXPECT_EQ(TSimpleMarshaller::liveRecords(), recordsBefore);
}

} // namespace
