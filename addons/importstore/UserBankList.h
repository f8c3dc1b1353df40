#pragma once
// The slots of the editor's user banks, the banks the instrument lets the user
// write: the import user bank list (the Import dialog's right half, target of
// imports and drops) and the store-voice user bank list (the banks that can
// take the current part's voice).
#include "ui_importUserBankList.h"
#include "ui_storeUserBankList.h"

#include "addons/librarylist/LibraryList.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

class CUserBankEventFilter;
class IMemAPI;
class VornIMemAPI_tollan;

class UserBankList : public QWidget {
    Q_OBJECT

public:
    UserBankList(QWidget* parent, IMemAPI* memory);
    ~UserBankList() override;

    CLibraryList_tollan* libraryList() const { return m_list; }
    CUserBankEventFilter* eventFilterObject() const;
    int currentEntry() const;
    int firstEntryOfCurrentFolder() const;
    QList<int> folderEntriesOf(int entry) const;

signals:
    void selectChanged();

public slots:
    void allOpen();
    void allClose();

protected:
    void showEvent(QShowEvent* event) override;
    // The list follows the stores the core reports: once a voice is in a user
    // bank (confirmed by the instrument, late or not, or stored off line),
    // refreshNames shows the bank as the core holds it.
    void followStores();
    virtual void refreshNames() {}

    VornIMemAPI_tollan* m_memory;
    QPointer<CLibraryList_tollan> m_list;
    // Owned by this widget's parent (a parentless one by this widget): the
    // parent may delete it first.
    QPointer<CUserBankEventFilter> m_filter;
};

// (bank, number) of each entry, in entry order.
class UserBankSlots_tollan {
public:
    bool slotOf(int entry, int* bank, int* number) const {
        if (entry < 0 || entry >= m_slots.size() || m_slots[entry].second < 0) return false;
        if (bank) *bank = m_slots[entry].first;
        if (number) *number = m_slots[entry].second;
        return true;
    }
    int entryOf(int bank, int number) const { return int(m_slots.indexOf(qMakePair(bank, number))); }

protected:
    QList<QPair<int, int>> m_slots;
};

class ImportUserBankList : public UserBankList, public UserBankSlots_tollan, public Ui::importUserBankList {
    Q_OBJECT

public:
    ImportUserBankList(QWidget* parent, IMemAPI* memory);

    bool currentSlot(int* bank, int* number) const { return slotOf(currentEntry(), bank, number); }
    void setEntry(int entry, const QString& name, const QStringList& columns);

    // The drop hooks of the library list; the Import dialog is this list's parent.
    static bool canDropOnFolder(CLibraryList_tollan* list, int entry, const QMimeData* data, Qt::DropAction* action);
    static bool canDropOnEntry(CLibraryList_tollan* list, int entry, const QMimeData* data, Qt::DropAction* action);
    static bool dropOnFolder(CLibraryList_tollan* list, int entry, const QMimeData* data, Qt::DropAction* action);
    static bool dropOnEntry(CLibraryList_tollan* list, int entry, const QMimeData* data, Qt::DropAction* action);

public slots:
    void scrollUpdate();

protected:
    void refreshNames() override;
};

class StoreUserBankList : public UserBankList, public Ui::storeUserBankList {
    Q_OBJECT

public:
    StoreUserBankList(QWidget* parent, IMemAPI* memory);

public slots:
    void scrollUpdate();
};

class StoreVoiceUserBankList : public StoreUserBankList, public UserBankSlots_tollan {
    Q_OBJECT

public:
    StoreVoiceUserBankList(QWidget* parent, IMemAPI* memory);

    bool currentSlot(int* bank, int* number) const { return slotOf(currentEntry(), bank, number); }

protected:
    void refreshNames() override;
};
