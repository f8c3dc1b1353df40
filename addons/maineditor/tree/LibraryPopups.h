#pragma once
// The library pop-ups of the main editor window in the form the window and the
// context menus use: their target, their list mode and how they close.
#include <QFrame>
#include <QPoint>

class IMemAPI;
class MainEditorIEditorExtensions_tollan;

class LibrarySuperClass_tollan : public QFrame {
    Q_OBJECT

public:
    LibrarySuperClass_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~LibrarySuperClass_tollan() override;

    virtual void setMemAPI(IMemAPI* memory);
    IMemAPI* memAPI() const { return m_memAPI; }
    MainEditorIEditorExtensions_tollan* owner() const { return m_owner; }
    virtual void aboutToShowMenu(const QPoint& globalPosition);
    // True once the pop-up closed, and whether it closed as on OK.
    bool isClosed() const { return m_closed; }
    bool closedAccepted() const { return m_closedAccepted; }
    bool allFoldersOpen() const { return m_allOpen; }

public slots:
    virtual void cancel();
    virtual void externalClose();
    void allOpen();
    void allClose();

protected:
    // With the window as owner the pop-up slides out of its area; else it closes.
    void closePopup(bool accepted);

private:
    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memAPI = nullptr;
    QFrame* m_cover;
    bool m_closed = false;
    bool m_closedAccepted = false;
    bool m_allOpen = false;
};

// A pop-up with a list view: none (0), category (1) or bank (2).
class LibraryProgram : public LibrarySuperClass_tollan {
    Q_OBJECT

public:
    LibraryProgram(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    void viewMode(int& mode) const { mode = m_viewMode; }
    void setViewMode(int mode);
    virtual void updateListView();

public slots:
    void doCategory() { setViewMode(1); }
    void doBank() { setViewMode(2); }

private:
    int m_viewMode = 0;
};

class LibraryVoice_tollan : public LibraryProgram {
    Q_OBJECT

public:
    LibraryVoice_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    void setPart(int part, bool silent);
    int part() const { return m_part; }
    void voiceChange(int bank, int number);
    int bank() const { return m_bank; }
    int number() const { return m_number; }
    bool canCopy() const;
    bool canPaste() const;
    bool isUserEntryAt(const QPoint& globalPosition) const;

public slots:
    void doCopy();
    void doPaste();
    void doRename();
    void doClearAllFavorites();

private:
    int m_part = 0;
    int m_bank = 0;
    int m_number = 0;
};

class LibraryArpeggio : public LibraryProgram {
    Q_OBJECT

public:
    LibraryArpeggio(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    void setPartSF(int part, int arpeggioButton);
    int part() const { return m_part; }
    int arpeggioButton() const { return m_button; }

private:
    int m_part = 0;
    int m_button = 0;
};

class LibraryWave : public LibraryProgram {
    Q_OBJECT

public:
    LibraryWave(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    void setPartElement(int part, int element);
    int part() const { return m_part; }
    int element() const { return m_element; }

private:
    int m_part = 0;
    int m_element = 0;
};

class LibraryPhrase : public LibrarySuperClass_tollan {
    Q_OBJECT

public:
    LibraryPhrase(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    void setPart(int part);
    int part() const { return m_part; }

private:
    int m_part = 0;
};

class LibraryMulti : public LibraryProgram {
    Q_OBJECT

public:
    LibraryMulti(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

public slots:
    // The multi library closes as on Cancel here.
    void externalClose() override;
};
