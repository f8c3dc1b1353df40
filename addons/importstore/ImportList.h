#pragma once
// The left half of the Import dialog: the voices of a library file in two
// views, by bank (0) and by category (1). It reads the file's catalogue
// through the editor core, and starts the drags that carry chosen voices to
// the import user bank list.
#include "ui_importList.h"

#include "addons/librarylist/LibraryList.h"
#include "IUnknown.h"
#include "console/TransferEnding.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class CImportEventFilter;
class IMemAPI;
class QMimeData;
class VornIMemAPI_tollan;

// One row of a view (copied by value).
struct ImportRecord_tollan {
    std::uint32_t key = 0; // MSB << 16 | LSB << 8 | program
    std::int32_t bank = 0;
    QString bankName;
    std::int32_t program = 0;
    QString displayName;
    QString catalogueText;
};

class ImportList : public QWidget, public Ui::importList {
    Q_OBJECT

public:
    static constexpr int kBankView = 0;
    static constexpr int kCategoryView = 1;
    // Keys of the banks a voice may come from: MSB 63 with LSB 8 or higher.
    static constexpr std::uint32_t kFirstImportKey = 0x3F0800;
    static constexpr std::uint32_t kLastImportKey = 0x3FFFFF;
    static constexpr int kDragLabelLimit = 15;

    // The parent is the Import dialog; token marks the drags it accepts.
    ImportList(QWidget* parent, IMemAPI* memory, int view, std::uint32_t token);
    ~ImportList() override;

    // The core's result goes to result when given (E_FAIL without a core); a
    // file refused leaves both views empty, and refused says why (the core's
    // words for the import of that file).
    bool openFile(const QString& path, HRESULT* result = nullptr, Transfer::Ending* refused = nullptr);
    // Fills both views from a catalogue (key -> text) as the core lists it.
    void fill(const QMap<unsigned, QString>& catalogue);
    void setView(int view);
    int view() const { return m_view; }
    const QString& path() const { return m_path; }

    CLibraryList_tollan* currentView() const;
    CLibraryList_tollan* bankView() const { return m_views[kBankView]; }
    CLibraryList_tollan* categoryView() const { return m_views[kCategoryView]; }
    QList<int> selectedEntries() const;
    int currentEntry() const;
    int firstEntryOfCurrentFolder() const;
    QList<int> folderEntriesOf(int entry) const;

    bool bankAndProgramOf(int entry, int* bank, int* program) const;
    bool keyOf(int entry, std::uint32_t* key) const;
    bool namesOf(int entry, QString* catalogueText, QString* displayName) const;
    bool readVoiceData(std::uint32_t key, QByteArray* data, HRESULT* result = nullptr) const;
    const QList<ImportRecord_tollan>& records(int view) const { return view == kBankView ? m_bankRecords : m_categoryRecords; }

    // The drag record of the current selection and its labels; 0 entries:
    // nothing is made.
    int makeDragData(QMimeData** data, QStringList* labels) const;
    // The picture a drag of these labels shows.
    static QImage dragImage(const QStringList& labels);

    CImportEventFilter* eventFilterObject() const;

signals:
    void clickCategory();
    void clickBank();
    void selectChanged();

public slots:
    void scrollUpdate();
    void search(const QString& text);
    void dragVoice();
    void allOpen();
    void allClose();
    void doCategory() { emit clickCategory(); }
    void doBank() { emit clickBank(); }

private:
    const ImportRecord_tollan* recordOf(int entry) const;
    void connectView(CLibraryList_tollan* view, bool on);

    // All on the user-interface thread.
    VornIMemAPI_tollan* m_memory;
    std::uint32_t m_token;
    int m_view = kCategoryView;
    QString m_path;
    QList<ImportRecord_tollan> m_bankRecords;
    QList<ImportRecord_tollan> m_categoryRecords;
    QPointer<CLibraryList_tollan> m_views[2];
    // Owned by this widget's parent (a parentless one by this widget): the
    // parent may delete it first.
    QPointer<CImportEventFilter> m_filter;
};
