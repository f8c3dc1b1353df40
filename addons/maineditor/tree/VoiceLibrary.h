#pragma once
// The voice library: picks a voice for a part from every voice the editor core
// lists, by category or by bank, and moves voices between the writable banks by
// clipboard and by drag and drop.
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/PartOpeningState.h"

#include <QByteArray>
#include <QDrag>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CNameEditor_tollan;
class QDrag;
class QLabel;
class QMimeData;
class VornIMemAPI_tollan;

namespace NS_VoiceLibrary_tollan {

// The category value of "no category at all" (main category 17).
inline constexpr unsigned kNoCategory = 272;
// Main category 16 is "No Assign".
inline constexpr unsigned kNoAssignMain = 16;
inline constexpr unsigned kMixingBank = 15;
inline constexpr int kNameEditorMaxLength = 20;

bool isWritableBank(unsigned bank);
bool isDrumBank(unsigned bank);

// A voice's name text: the last ":" field is the name, the ones before it the
// main and the second category (decimal, main * 16 + sub).
struct VoiceNameText {
    QString name;
    bool hasFirst = false;
    bool hasSecond = false;
    unsigned first = 0;
    unsigned second = 0;
};
VoiceNameText splitVoiceNameText(const QString& text);

// One line of the category view.
struct CategoryEntry {
    unsigned kind = 0; // 0 under the main category, 1 under the second
    unsigned bank = 0;
    unsigned number = 0;
    unsigned category = 0;
    unsigned otherCategory = kNoCategory;
    QString name;
    bool favourite = false;

    bool operator==(const CategoryEntry&) const = default;
};

using VoiceList = QMap<unsigned, QMap<unsigned, QString>>;
using FavouriteLookup = std::function<void(unsigned bank, unsigned number, bool& first, bool& second)>;

// The category view's lines of a voice list, sorted by category, bank, number.
std::vector<CategoryEntry> categoryEntries(const VoiceList& list, const FavouriteLookup& favourites);

// The drag image of the names (at most 15 are drawn).
QPixmap voiceDragImage(const QStringList& names);

// The bank order a drag of `dragged` onto `target` makes in a folder whose
// voice numbers are `folder` (in folder order): the numbers not dragged up to
// the target, the dragged ones, then the rest; `before` gets how many of the
// others come first.
QList<unsigned> reorderedBank(const QList<unsigned>& folder, const QList<unsigned>& dragged, unsigned target,
                              int* before);

} // namespace NS_VoiceLibrary_tollan

class LibraryVoice_tollan : public LibraryProgram {
    Q_OBJECT

public:
    LibraryVoice_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~LibraryVoice_tollan() override;

    void setMemAPI(IMemAPI* memory) override;
    int part() const { return m_part; }
    // The voice asked for last, whether or not it could be selected.
    int bank() const { return m_bank; }
    int number() const { return m_number; }
    bool canCopy() const;
    bool canPaste() const;
    bool isUserEntryAt(const QPoint& globalPosition) const;

    bool hasChanged() const { return m_changed; }
    bool isBusy() const { return m_busy; }
    bool isChangePending() const { return m_changePending; }
    const std::vector<NS_VoiceLibrary_tollan::CategoryEntry>& categoryEntryList() const { return m_categoryEntries; }
    const QList<QPair<unsigned, unsigned>>& categoryRowList() const { return m_categoryRows; }
    const QList<QPair<unsigned, unsigned>>& bankRowList() const { return m_bankRows; }
    int renameEntryIndex() const { return m_renameEntry; }
    CNameEditor_tollan* nameEditorWidget() const { return m_nameEditor; }
    QLabel* okFlashLabel() const { return m_okFlash; }
    QDrag* currentDrag() const { return m_drag; }

    // Packs the selection, or the current bank folder, into a new QMimeData
    // (the caller's); the number of records, 0 when nothing could be packed.
    int buildVoiceMimeData(QMimeData** out, QStringList* names) const;
    bool acceptsFolderDrop(int entry, const QMimeData* data, Qt::DropAction* action) const;
    bool acceptsEntryDrop(int entry, const QMimeData* data, Qt::DropAction* action) const;
    void startVoiceDrag();
    void pasteVoiceData(const QMimeData* data, int target, bool fromPaste);

    // The voice change as it reaches the core; tests put one in that reports or
    // delays. Null: MAPI_voiceChange.
    std::function<HRESULT(int part, unsigned msb, unsigned lsb, unsigned number)> sendVoiceChange;
    // Runs a drag to its end; null: QDrag::exec with copy and move.
    std::function<Qt::DropAction(QDrag* drag)> runDrag;

public slots:
    void setPart(int part, bool silent);
    void setPart(int part);
    void voiceChange(int bank, int number);
    void decideClose() override;
    void cancelClose() override;
    void cancel() override;
    void doCopy();
    void doPaste();
    void doRename(int index);
    void doRename();
    void doClearAllFavorites();
    void doFolderDrop(int index, const QMimeData* pMimeData);
    void doItemDrop(int index, const QMimeData* pMimeData);
    void programChange(int index) override;
    void refreshList() override;
    void favoriteChange(int index, bool on);
    void nameEditorAbort();
    void nameEditorAccept();
    void voiceChangeRequest();
    void autoAudition(bool on);

protected:
    void buildCategoryList() override;
    void buildBankList() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    using Row = QPair<unsigned, unsigned>;

    VornIMemAPI_tollan* core() const;
    const QList<Row>* shownRows() const;
    bool currentVoice(unsigned& bank, unsigned& number) const;
    QStringList categoryColumns(const NS_VoiceLibrary_tollan::CategoryEntry& entry) const;
    QStringList bankColumns(const QString& text, QString* name) const;
    QString categoryName(unsigned main) const;
    QString subCategoryName(unsigned category) const;
    void refreshRows();
    void setAudition(int value);
    void flashOk();
    bool favouriteOf(unsigned bank, unsigned number, bool second) const;
    // The clipboard block of data when it may go onto entry of the bank view.
    bool acceptsOn(int entry, const QMimeData* data, QByteArray* bytes) const;
    bool storedVoiceLengthFits(unsigned bank, qsizetype length) const;
    // After a paste: the voices written from entry `from` on are selected and the
    // first becomes the part's voice.
    void showPasted(const QList<int>& from, std::size_t count);

    // Everything below belongs to the user-interface thread.
    int m_part = -1;
    bool m_changed = false;
    NS_VoiceLibrary_tollan::VoiceList m_voiceList;
    std::vector<NS_VoiceLibrary_tollan::CategoryEntry> m_categoryEntries;
    mutable int m_renameEntry = -1;
    bool m_busy = false;
    bool m_changePending = false;
    unsigned m_pendingBank = 0;
    unsigned m_pendingNumber = 0;
    PartOpeningState_tollan m_opening;
    QList<Row> m_categoryRows;
    QList<Row> m_bankRows;
    QPointer<CNameEditor_tollan> m_nameEditor;
    QPointer<QDrag> m_drag;
    QLabel* m_okFlash = nullptr;
    int m_bank = 0;
    int m_number = 0;
    // The core's store ends, which the rows follow (a voice stored into a bank,
    // its answer late or not).
    QMetaObject::Connection m_storeFollow;
};
