#pragma once
// The wave library: the wave of one element of a part's voice. A choice is
// written into the element at once; OK records one undo step back to the wave
// of the opening moment, Cancel puts the whole voice back.
#include "addons/maineditor/tree/LibraryPopups.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

class LibraryWave : public LibraryProgram {
    Q_OBJECT

public:
    struct WaveEntry {
        uint32_t bank = 0;   // written to the element's wave select
        uint32_t number = 0; // written to its wave number
        bool operator==(const WaveEntry&) const = default;
    };

    LibraryWave(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    int part() const { return m_part; }
    int element() const { return m_element; }
    bool isChanged() const { return m_changed; }
    const QList<WaveEntry>& categoryEntryWaves() const { return m_categoryEntries; }
    const QList<WaveEntry>& bankEntryWaves() const { return m_bankEntries; }

public slots:
    void setPartElement(int part, int element);
    void decideClose() override;
    void cancelClose() override;
    void programChange(int index) override;
    void refreshList() override;
    void updateOnlineState(int state) override;

protected:
    void buildCategoryList() override;
    void buildBankList() override;

private:
    // Only elements 0 to 7 of parts 0 to 15 have wave parameters; other
    // numbers would name blocks of another kind.
    bool targetValid() const;
    void buildList(CLibraryList_tollan* target, QList<WaveEntry>& entries, bool byCategory);
    void pushUndo();
    void restoreOpeningState();

    // User-interface thread only.
    int m_part = 0;
    int m_element = 0;
    bool m_changed = false;
    QMap<unsigned, QMap<unsigned, QString>> m_waveList;
    int m_savedEditFlag = 0;
    int m_savedWaveSelect = 0;
    int m_savedWaveNumber = 0;
    QByteArray m_savedVoice;
    QList<WaveEntry> m_categoryEntries;
    QList<WaveEntry> m_bankEntries;
};
