#pragma once
// The property page the host shows the editor in: a main window embedded in
// the host's window, with the editor widget in its centre and the add-on menus
// in its menu bar. Widget work runs on the user-interface thread only: an
// operation called elsewhere, or while another page operation runs there, is
// re-posted as a record and the host is answered at once.
#include "host/shell/ShellComponent.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>

class IPageObject_tollan;

class CompIPropertyPage_tollan
    : public TShellComponent_tollan<IPropertyPage_tollan, CompIPropertyPage_tollan> {
public:
    static constexpr const TComponentTrace_tollan& kTrace = shellComponentTrace("CompIPropertyPage_tollan");
    static constexpr CFUUIDBytes kOwnInterface = kIPropertyPageBytes;

    static constexpr SINT32 kPageWidth = 1014;
    static constexpr SINT32 kPageHeight = 679;
    static constexpr const char* kPageTitle = "NEBLA-TOLLAN";
    static constexpr const char* kUnsupportedHostText =
        "The host does not support this editor. Please update the host application.";

    // Free-standing, count 1 (the host's); obtains the application server.
    CompIPropertyPage_tollan();

    // The last release tears the page down on the user-interface thread; a
    // record still posted keeps the component until it has run.
    ULONG Release() override;

    HRESULT SetPageSite(IUnknown* site) override;
    HRESULT Activate(MPHostWindowRef parent, const MPRect_tollan* rect, bool modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    // The object must be the initialisation component; no reference is taken.
    HRESULT SetObjects(UINT32 count, IUnknown** objects) override;
    HRESULT Show(UINT32 command) override;
    HRESULT Move(const MPRect_tollan* rect) override;
    HRESULT IsPageDirty() override;
    HRESULT Apply() override;
    HRESULT Help(const unsigned short* helpFolder) override;
    HRESULT TranslateAccelerator(void* message) override;

    // Hides and deletes the page window and forgets the object; re-posted
    // when not on the user-interface thread or while the page is busy.
    void removeUI();

    // The editor window inside the host window; null while inactive.
    QWidget* pageWindow() const { return m_pageWindow.data(); }
    IPageObject_tollan* pageObject() const { return m_object.load(); }

    // Shows the refusal of a host window without compositing; modal. Tests
    // put in a hook that records the text. Null puts the message box back;
    // answers the hook it replaces.
    using MessageHook = void (*)(const QString& text);
    static MessageHook setMessageHook(MessageHook hook);

protected:
    ~CompIPropertyPage_tollan() override;

private:
    friend class TShellComponent_tollan<IPropertyPage_tollan, CompIPropertyPage_tollan>;

    void finalRelease();
    void dispose();
    void hideEditorWindow();
    // The common preface: true when the call was posted (the host gets 0);
    // false when it runs here, with busy set.
    template <class Record, class... Args> bool handedOver(IPageObject_tollan& object, const Args&... args);

    QPointer<QWidget> m_pageWindow;
    std::atomic<IPageObject_tollan*> m_object{nullptr};
    bool m_removing = false;
    std::atomic<bool> m_tearDownStarted{false};
};
