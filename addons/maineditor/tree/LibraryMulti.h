#pragma once
// The multi library: one of the instrument's preset multis, loaded into the
// current multi. A click only records the choice; OK loads it (and empties the
// undo histories), Cancel and a close from outside load nothing.
#include "addons/maineditor/tree/LibraryPopups.h"

#include <QList>

#include <cstdint>

class QCloseEvent;

class LibraryMulti : public LibrarySuperClass_tollan {
    Q_OBJECT

public:
    struct MultiEntry {
        uint32_t bank = 0;   // 0 to 2
        uint32_t number = 0; // within the bank, from 0
        bool operator==(const MultiEntry&) const = default;
    };

    LibraryMulti(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    void setMemAPI(IMemAPI* memory) override;
    bool isChosen() const { return m_chosen; }
    int chosenIndex() const { return m_chosenIndex; }
    const QList<MultiEntry>& entries() const { return m_multiEntries; }

public slots:
    void decideClose() override;
    // The multi library closes as on Cancel here.
    void externalClose() override;
    void programChange(int index) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void loadChosen();

    // User-interface thread only.
    bool m_chosen = false;
    int m_chosenIndex = -1;
    QList<MultiEntry> m_multiEntries;
};
