#pragma once
// The library pop-ups of the main editor window: the frame they share (form,
// list wiring, closing), the layer of the program libraries with a category
// and a bank view, and the libraries themselves.
#include "addons/librarylist/LibraryList.h"
#include "widgets/BgFrame.h"

#include "ui_LibrarySuperClass.h"

#include <QPoint>
#include <QString>

class IMemAPI;
class MainEditorIEditorExtensions_tollan;
class QCloseEvent;
class QShowEvent;

namespace Ui {
class LibrarySuperClass_tollan : public Ui_LibrarySuperClass {};
} // namespace Ui

class LibrarySuperClass_tollan : public CBgFrame_tollan, public Ui::LibrarySuperClass_tollan {
    Q_OBJECT

public:
    LibrarySuperClass_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~LibrarySuperClass_tollan() override;

    virtual void setMemAPI(IMemAPI* memory);
    IMemAPI* memAPI() const { return m_memAPI; }
    MainEditorIEditorExtensions_tollan* owner() const { return mainEditor; }
    // The library event filters call it before their menu opens.
    virtual void aboutToShowMenu(const QPoint& globalPosition);
    // The list wired to the form; null while none is.
    CLibraryList_tollan* libraryList() const { return list; }
    QWidget* coverWidget() const { return cover; }
    // True once a close path ran (until shown again), and whether as on OK.
    bool isClosed() const { return m_closed; }
    bool closedAccepted() const { return m_closedAccepted; }
    bool allFoldersOpen() const { return m_allOpen; }

public slots:
    virtual void decideClose();
    virtual void cancelClose();
    virtual void externalClose();
    virtual void cancel();
    void allOpen();
    void allClose();
    virtual void programChange(int index) = 0;
    // Return and Enter: a folder row opens or closes, an entry row closes as OK.
    void decision();
    void scrollUpdate();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    void connectList();
    void disconnectList();
    // With the window as owner the pop-up slides out of its area; else it closes.
    void closeLibrary(bool accepted);

    MainEditorIEditorExtensions_tollan* mainEditor;
    IMemAPI* m_memAPI = nullptr;
    // Not owned through this field: the lists are children of the pop-up.
    CLibraryList_tollan* list = nullptr;
    // Lies over the form while the pop-up slides out, so no click reaches it.
    QWidget* cover = nullptr;

private:
    void addShortcut(const QString& keys);

    bool m_closed = false;
    bool m_closedAccepted = false;
    bool m_allOpen = false;
};

// A library whose entries show by category (view 1) or by bank (view 2).
class LibraryProgram : public LibrarySuperClass_tollan {
    Q_OBJECT

public:
    LibraryProgram(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    void setMemAPI(IMemAPI* memory) override;
    void viewMode(int& mode) const { mode = listMode; }
    // 1 checks the category view, 2 the bank view; anything else does nothing.
    void setViewMode(int mode);
    bool isOnline() const { return online; }
    CLibraryList_tollan* categoryListView() const { return categoryList; }
    CLibraryList_tollan* bankListView() const { return bankList; }

public slots:
    virtual void updateListView();
    void doCategory();
    void doBank();
    virtual void refreshList() = 0;
    virtual void updateOnlineState(int state);

protected:
    virtual void buildCategoryList() = 0;
    virtual void buildBankList() = 0;
    // A list of one view as the subclasses make both: a hidden child over the list area.
    CLibraryList_tollan* makeList(const QString& title, int nameWidth, bool multiSelect, int sortColumn,
                                  bool commitImmediately = false);

    int listMode = 0;
    bool online = false;
    CLibraryList_tollan* categoryList = nullptr;
    CLibraryList_tollan* bankList = nullptr;

private:
    CLibraryList_tollan* listOfMode(int mode) const;
    // One binding of the online state, whatever memory came last.
    QObject* m_onlineNotifier = nullptr;
};

// The voice library has files of its own.
#include "addons/maineditor/tree/VoiceLibrary.h"
// The smaller libraries live in files of their own; whoever includes the base
// finds them here too.
#include "addons/maineditor/tree/LibraryArpeggio.h"
#include "addons/maineditor/tree/LibraryMulti.h"
#include "addons/maineditor/tree/LibraryPhrase.h"
#include "addons/maineditor/tree/LibraryWave.h"
