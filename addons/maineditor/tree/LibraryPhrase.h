#pragma once
// The phrase library: the audition phrase of a part. A choice is written into
// the part at once; OK records one undo step back to the phrase of the opening
// moment, Cancel writes that phrase back. Entry i is phrase i + 1.
#include "addons/maineditor/tree/LibraryPopups.h"

class QCloseEvent;

class LibraryPhrase : public LibrarySuperClass_tollan {
    Q_OBJECT

public:
    LibraryPhrase(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    void setMemAPI(IMemAPI* memory) override;
    // A new part first records the step of a phrase applied to the previous one.
    void setPart(int part);
    int part() const { return m_part; }
    bool isChanged() const { return m_changed; }
    int savedPhrase() const { return m_savedPhrase; }

public slots:
    void decideClose() override;
    void cancelClose() override;
    void programChange(int index) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void pushUndo();

    // User-interface thread only. Part -1: not opened since the last close.
    int m_part = -1;
    bool m_changed = false;
    int m_savedPhrase = 0;
};
