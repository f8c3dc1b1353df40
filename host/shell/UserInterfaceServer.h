#pragma once
// The shell's window and menu server: turns the add-ons' commands into editor
// windows, keeps them by command and add-on class, closes, saves and reopens
// them, and keeps the shell's menus by title. It is the client services that
// the parameter memory hands to every page.
#include "IClientServices.h"
#include "IGenericEditorPlugin.h"
#include "framework/utilities/ModalDialogObserver.h"
#include "tollan_types.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <map>
#include <memory>

class IMemAPI;
class IUIServerOwner_tollan;
class QBuffer;
class QMenu;
class TAddOnDescriptor;

// A menu of the shell, by title.
struct ShellMenu {
    ShellMenu(QMenu* m, int i);
    // The menu goes with its record, so a rebuilt menu bar holds no stale menus.
    ~ShellMenu();
    ShellMenu(const ShellMenu&) = delete;
    ShellMenu& operator=(const ShellMenu&) = delete;

    QPointer<QMenu> menu;
    int id = -1;
    // Put into the menu bar or a parent menu already.
    bool inserted = false;
};

// What one add-on menu item stands for.
class TSlotRouter : public QObject {
    Q_OBJECT
public:
    // With a server as parent, the router's signal reaches its editor_helper directly.
    TSlotRouter(UINT32 id, TAddOnDescriptor* desc, QObject* parent);

    UINT32 commandNumber() const { return m_id; }
    TAddOnDescriptor* descriptor() const { return m_descriptor; }

signals:
    void trigger_editor_helper(UINT32 id, TAddOnDescriptor* desc, UINT32 modifierFlags);

public slots:
    void menuActionRouter();

private:
    TAddOnDescriptor* m_descriptor;
    UINT32 m_id;
};

class CUserInterfaceServer_tollan : public QObject, public IClientServices {
    Q_OBJECT
public:
    // The Control modifier: records come from menuEntryEx.
    static constexpr UINT32 kControlModifier = 0x04000000;
    // The title of the boxes the server puts up itself.
    static constexpr const char* kProgramName = "NEBLA-TOLLAN Editor";

    explicit CUserInterfaceServer_tollan(IUIServerOwner_tollan* owner);
    ~CUserInterfaceServer_tollan() override;

    // IClientServices, in its order.
    HRESULT mainWidget(QWidget** out) override;
    HRESULT addOnDirectory(IGenericEditorPluginInterface* addOn, QString* out) override;
    HRESULT addOnByClassId(const QUuid& classId, IGenericEditorPluginInterface** out) override;
    HRESULT editorWindow(const QUuid& classId, int command, QWidget** out) override;
    HRESULT embedEditor(QWidget* editor, QWidget* parent, const QPoint& position, bool show) override;
    HRESULT openEditor(const QUuid& classId, int command, QWidget** out, const QRect* geometry,
                       bool inMainWindow) override;
    HRESULT closeEditor(QWidget* editor) override;
    HRESULT reopenEditors(bool fromSavedState) override;
    HRESULT menu(const QString& title, QMenu** out) override;
    HRESULT menuById(int id, QMenu** out) override;
    HRESULT activeEditor(QWidget** out) override;
    HRESULT refreshMIDIPorts() override;
    HRESULT refreshMIDIPortsThen(QObject* context, std::function<void()> done) override;
    HRESULT closeHostWindow() override;
    HRESULT showHelp(const QString& document) override;
    HRESULT saveWorkspace(QDataStream& stream) override;
    HRESULT loadWorkspace(QDataStream& stream) override;
    IUnknown* initialiser() override;
    int queryAddOns(int argument) override;

    // Own operations, in this order.
    virtual int streamWorkspace(bool load, QDataStream& stream);
    virtual int saveWorkspaceState();
    virtual int restoreWorkspaceState();
    virtual bool reopenSavedEditors(bool force);
    virtual void setMainWidget(QWidget* menuBar, QWidget* main);
    virtual void createWindowsMenu();
    virtual ShellMenu* shellMenu(const QString& title);
    virtual ShellMenu* shellMenu(const QString& title, int id);

    // Performs command (0: every page command) of the add-on; answers the page
    // of the last pass, also put into *out.
    QWidget* performEditorCommand(bool inMainWindow, int command, TAddOnDescriptor* addOn, QWidget** out,
                                  const QRect* geometry, UINT32 modifierFlags, bool keepHidden);
    // Opens the window of an editor key ("<command>;<class id>"); null when none came.
    QWidget* reopenEditor(const QString& key, const QRect* geometry, UINT32 modifierFlags, bool keepHidden);
    void closeEditorWindow(QWidget* editor);
    // A parentless widget for pages kept out of sight, made on request.
    QWidget* hiddenParent(bool create);

    static QString editorKey(int command, const QUuid& classId);

    QWidget* menuBarWidget() const { return m_menuBar; }
    QWidget* mainWidgetPointer() const { return m_mainWidget; }
    TModalDialogObserver* dialogObserver() { return &m_dialogObserver; }
    // The registry, the saved windows and the reopening state, as they stand.
    QMap<QString, QObject*> editors() const { return m_editors; }
    QList<QVariant> savedWindows() const { return m_savedWindows; }
    QRect closedGeometry(const QString& key) const { return m_closedGeometry.value(key); }
    int commandNumberOf(QObject* page) const { return m_commandNumbers.value(page, 0); }
    bool reopening() const { return m_reopening; }
    int closeAllItem() const { return m_closeAllItem; }
    int closeItem() const { return m_closeItem; }
    QWidget* splash() const { return m_splash; }
    // The pages the Windows menu closes, bottom to top: shown pages that go
    // when closed. A page kept on close (the editor's own window) stays: no
    // command would bring it back.
    QList<QWidget*> userPages() const;
    bool hasWorkspaceBuffer() const { return m_workspaceBuffer != nullptr; }

public slots:
    void editor_helper(UINT32 id, TAddOnDescriptor* desc, UINT32 modifierFlags);
    void doCloseWindow();
    void window_close(int);
    void doCloseAllWindows();
    void window_closeAll(int not_used);
    // Windows > Close All: the pages userPages() lists.
    void closeUserPages();
    void layerMenuAboutToShow();
    void createdEditorsDestroyedHandler(QObject* o);
    virtual bool UI_reopenSavedEditorWindows();
    void destroyHiddenWindows();

protected slots:
    void windowsMenuAboutToShow();
    // Close and Close All are enabled while there is a page they close.
    void updateWindowsMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IMemAPI* memory() const;
    QWidget* runOverAddOns(const QUuid& classId, int command, QWidget** out, const QRect* geometry,
                           UINT32 modifierFlags, bool inMainWindow, bool keepHidden);
    bool hasRegisteredPage() const;
    void showSplash();
    void dropSplash();
    void destroyHiddenPages(bool runEvents);
    void writeWorkspace(QDataStream& stream);
    void readWorkspace(QDataStream& stream);
    void setSavedWindows(const QList<QVariant>& values);
    QString keyOf(QObject* page) const;

    // User-interface thread only: the windows, the editor map and the maps below;
    // another thread's request (a sync dialog asked for by the receive side) is
    // posted to that thread first. The saved and pending counts are atomic.
    IUIServerOwner_tollan* m_owner;
    QPointer<QWidget> m_mainWidget;
    QPointer<QWidget> m_menuBar;
    std::unique_ptr<QWidget> m_hiddenParent;
    QList<QVariant> m_savedWindows;
    std::atomic<int> m_savedCount{0};
    std::unique_ptr<QBuffer> m_workspaceBuffer;
    QMap<QString, QObject*> m_editors;
    QMap<QString, QRect> m_closedGeometry;
    QMap<QObject*, int> m_commandNumbers;
    std::map<QString, std::unique_ptr<ShellMenu>> m_menus;
    bool m_reopening = false;
    TModalDialogObserver m_dialogObserver;
    std::atomic<SINT32> m_pendingReopen{0};
    int m_closeAllItem = 0;
    int m_closeItem = 0;
    QPointer<QWidget> m_splash;
    QList<QWidget*> m_pagesBeingDestroyed;
};

// The page interface of a widget, or null when it is no add-on page.
IEditorExtensions_tollan* tollanPageInterface(QObject* widget);
