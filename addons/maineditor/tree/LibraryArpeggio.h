#pragma once
// The arpeggio library: the arpeggio type of one of a part's switch buttons
// SF1 to SF5. A choice goes to the instrument at once; OK keeps it (and
// empties the undo histories, which cannot undo it), Cancel puts the part back
// as it was at opening.
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/PartOpeningState.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

class LibraryArpeggio : public LibraryProgram {
    Q_OBJECT

public:
    LibraryArpeggio(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    void setMemAPI(IMemAPI* memory) override;
    int part() const { return m_part; }
    int arpeggioButton() const { return m_sf; }
    bool isChanged() const { return m_changed; }
    // The type key of every entry of a list, by entry index; key 0 is "Off".
    const QList<uint32_t>& categoryEntryKeys() const { return m_categoryEntries; }
    const QList<uint32_t>& bankEntryKeys() const { return m_bankEntries; }
    // False while the switch button has no assign-type parameter.
    bool hasAssignParameter() const { return m_assignValid; }

    // Keys up to this one are preset types of bank 0; above it user types of bank 1.
    static constexpr uint32_t kLastPresetKey = 8191;

public slots:
    void setPartSF(int part, int sf);
    void decideClose() override;
    void cancelClose() override;
    void programChange(int index) override;
    void refreshList() override;
    void updateOnlineState(int state) override;
    void updateSF();

protected:
    void buildCategoryList() override;
    void buildBankList() override;

private:
    struct TypeRow {
        uint32_t key = 0;
        QString number;
        QString bank;
        QString category;
        QString subCategory;
        QString name;
    };
    // The types of the current list with a named bank, in key order, and the
    // type the switch button holds now (-1 when it has none to show).
    QList<TypeRow> readTypes(int64_t& current);
    // Puts the part back as it was at opening; false when the library was freed
    // while it waited for the voice change (the part is put back all the same).
    bool restoreOpeningState();

    // User-interface thread only.
    int m_part = 0;
    int m_sf = 0;
    bool m_changed = false;
    bool m_assignValid = false;
    short m_assignBlock = 0;
    short m_assignParam = 0;
    QMap<unsigned, QString> m_arpeggioList;
    PartOpeningState_tollan m_opening;
    QList<uint32_t> m_categoryEntries;
    QList<uint32_t> m_bankEntries;
    // One binding of the selected switch button, whatever memory came last.
    QObject* m_sfNotifier = nullptr;
};
