/*
 * Shows the voices of a library file in two views, by bank and by category, that share one scroll
 * bar and one pair of folder buttons. openFile reads the catalogue and fill lists it, keeping for
 * each view a record per entry at the same index; that index is the entry number by which a
 * voice's bank, key and names are found later. Only the shown view is connected to the shared
 * controls and asked for its selection. A drag packs the chosen entries with the dialog's token,
 * while voice data is read by key only when asked for.
 */
#include "addons/importstore/ImportList.h"

#include "addons/importstore/CatalogueText.h"
#include "addons/importstore/ImportDragData.h"
#include "addons/importstore/ImportStoreEventFilters.h"
#include "addons/librarylist/LibraryList.h"
#include "addons/importstore/ImportStoreAddresses.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QDrag>
#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr std::uint32_t kFirstMixingKey = 0x3F8000;
constexpr unsigned kMixingBank = 15;
constexpr int kFirstDrumBank = 12;
constexpr int kLastDrumBank = 14;

// The name has to come in by reference: callers fill it in the call that makes the first argument,
// and C++ leaves open which argument is evaluated first, so a copy could be taken too early.
QString nameOr(HRESULT result, const QString& name) {
    return result == S_OK ? name : QString();
}

// The list a hook was called with belongs to the import list above it (the
// views sit in the stacked widget).
ImportList* importListOf(CLibraryList_tollan* view) {
    for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* list = qobject_cast<ImportList*>(up)) return list;
    return nullptr;
}

void startDragHook(CLibraryList_tollan* view) {
    if (ImportList* list = importListOf(view)) list->dragVoice();
}

} // namespace

// memory may be null or of another type; the cast then leaves m_memory null, openFile fails with
// E_FAIL and the views stay empty.
ImportList::ImportList(QWidget* parent, IMemAPI* memory, int view, std::uint32_t token)
    : QWidget(parent), m_memory(dynamic_cast<VornIMemAPI_tollan*>(memory)), m_token(token) {
    setupUi(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    NS_Utilities_tollan::adjustFont(this);
    m_filter = new CImportEventFilter(this, parent);

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    // The column order here is the order of the strings fill passes to addEntry; a column added or
    // moved must be changed in both places.
    auto* bank = new CLibraryList_tollan(stack, QStringLiteral("Bank/Name"), 135, left, true, -1, false, true);
    bank->addColumn(QStringLiteral("No."), 24, right);
    bank->addColumn(QStringLiteral("Category"), 103, centre);
    bank->addColumn(QStringLiteral("Sub"), 90, centre);
    bank->addColumn(QStringLiteral("2nd"), 68, centre);
    auto* category = new CLibraryList_tollan(stack, QStringLiteral("Category/Name"), 135, left, false, 1, false, true);
    category->addColumn(QStringLiteral("Sub"), 90, centre);
    category->addColumn(QStringLiteral("2nd"), 92, centre);
    category->addColumn(QStringLiteral("Bank"), 79, centre);
    category->addColumn(QStringLiteral("No."), 24, right);
    m_views[kBankView] = bank;
    m_views[kCategoryView] = category;
    // setCurrentIndex gets the view number itself, so the lists must join the stack in the order
    // of kBankView and kCategoryView.
    for (CLibraryList_tollan* list : {bank, category}) {
        list->setFixedSize(stack->size());
        list->hide();
        stack->addWidget(list);
        list->startDrag = &startDragHook;
        connect(list, &CLibraryList_tollan::selectChanged, this, &ImportList::selectChanged);
        list->installEventFilter(m_filter);
    }
    m_view = view == kBankView ? kBankView : kCategoryView;
    stack->setCurrentIndex(m_view);
    connectView(currentView(), true);
    scrollUpdate();
}

CImportEventFilter* ImportList::eventFilterObject() const {
    return m_filter;
}

ImportList::~ImportList() {
    // Not at once: whoever tears the parent down may still hold the filter in
    // a list of children to delete; a deletion first cancels this one.
    if (m_filter) m_filter->deleteLater();
}

CLibraryList_tollan* ImportList::currentView() const {
    return m_views[m_view];
}

// Ties the shared controls to one view. Each connect has its matching disconnect: a view left
// connected would still follow the controls while hidden, and on its return a second connection
// would make one button click act twice.
void ImportList::connectView(CLibraryList_tollan* view, bool on) {
    if (!view) return;
    if (on) {
        connect(view, &CLibraryList_tollan::scrollChanged, this, &ImportList::scrollUpdate);
        connect(scrollBar, &QAbstractSlider::valueChanged, view, &CLibraryList_tollan::setScrollOffset);
        connect(buttonFolderUp, &QAbstractButton::clicked, view, &CLibraryList_tollan::folderUp);
        connect(buttonFolderDown, &QAbstractButton::clicked, view, &CLibraryList_tollan::folderDown);
    } else {
        disconnect(view, &CLibraryList_tollan::scrollChanged, this, &ImportList::scrollUpdate);
        disconnect(scrollBar, &QAbstractSlider::valueChanged, view, &CLibraryList_tollan::setScrollOffset);
        disconnect(buttonFolderUp, &QAbstractButton::clicked, view, &CLibraryList_tollan::folderUp);
        disconnect(buttonFolderDown, &QAbstractButton::clicked, view, &CLibraryList_tollan::folderDown);
    }
}

// The old view is disconnected while m_view still names it, as currentView depends on m_view.
// Selection and current entry are dropped because the same entry number may stand for different
// voices in the two views, and the closing selectChanged lets the dialog decide on its Import
// button again.
void ImportList::setView(int view) {
    connectView(currentView(), false);
    m_view = view == kBankView ? kBankView : kCategoryView;
    stack->setCurrentIndex(m_view);
    scrollUpdate();
    CLibraryList_tollan* list = currentView();
    connectView(list, true);
    if (list) {
        list->setCurrentEntry(-1);
        list->selectEntries({});
        list->setScrollOffset(0);
        for (QWidget* widget : {static_cast<QWidget*>(scrollBar), static_cast<QWidget*>(buttonFolderUp),
                                static_cast<QWidget*>(buttonFolderDown)})
            widget->setFocusProxy(list);
    }
    emit selectChanged();
}

void ImportList::scrollUpdate() {
    CLibraryList_tollan* list = currentView();
    if (!list) return;
    // Without the blocker setRange and setValue could emit valueChanged, and the list would be
    // scrolled from within its own update.
    const QSignalBlocker blocker(scrollBar);
    // With 100 rows and 30 visible the bar runs from 0 to 70; a list that fits gives 0, not a
    // negative maximum.
    scrollBar->setRange(0, qMax(0, list->rowCount() - list->visibleRows()));
    scrollBar->setPageStep(list->visibleRows());
    scrollBar->setValue(list->firstRow());
}

void ImportList::search(const QString& text) {
    if (CLibraryList_tollan* list = currentView()) list->search(text);
}

void ImportList::allOpen() {
    if (CLibraryList_tollan* list = currentView()) list->allOpen();
}

void ImportList::allClose() {
    if (CLibraryList_tollan* list = currentView()) list->allClose();
}

// Both views are refilled even on failure, with an empty catalogue, so no voices of the previous
// file stay listed. m_path is set only after a successful read and is empty otherwise, which keeps
// readVoiceData on the file that is listed. result and refused may be null.
bool ImportList::openFile(const QString& path, HRESULT* result, Transfer::Ending* refused) {
    m_path.clear();
    QMap<unsigned, QString> catalogue;
    const HRESULT read = m_memory ? m_memory->MAPI_getVoiceListFromFile(path, catalogue) : E_FAIL;
    if (result) *result = read;
    const bool listed = read >= 0;
    fill(listed ? catalogue : QMap<unsigned, QString>());
    if (!listed) {
        if (refused) {
            Transfer::Ending why = m_memory ? m_memory->lastLibraryFileEnding() : Transfer::Ending{};
            // A failure the core did not word is a file its readers could not take.
            if (why.kind != Transfer::Kind::ImportFile || why.outcome != Transfer::Outcome::Failed)
                why = {Transfer::Kind::ImportFile, Transfer::Outcome::Failed, Transfer::Reason::NotALibraryFile};
            why.target = path;
            *refused = why;
        }
        return false;
    }
    m_path = path;
    if (CLibraryList_tollan* list = currentView()) list->setFocus(Qt::OtherFocusReason);
    return true;
}

// Each addEntry is followed by an append to the same view's records, which keeps the entry number
// equal to the record's index. A voice skipped with continue must therefore be skipped before its
// first addEntry. The category view can hold a voice twice and the bank view holds it once, so
// their numbers drift apart.
void ImportList::fill(const QMap<unsigned, QString>& catalogue) {
    m_bankRecords.clear();
    m_categoryRecords.clear();
    CLibraryList_tollan* bank = m_views[kBankView];
    CLibraryList_tollan* category = m_views[kCategoryView];
    bank->beginRefill();
    category->beginRefill();
    // Every category has its folder, in category order, before any voice.
    if (m_memory) {
        const int first = m_memory->MAPI_getIndParamMin(NS_ImportStoreAddress_tollan::kCategoryBlock, NS_ImportStoreAddress_tollan::kCategoryParameter, 0, nullptr);
        const int last = m_memory->MAPI_getIndParamMax(NS_ImportStoreAddress_tollan::kCategoryBlock, NS_ImportStoreAddress_tollan::kCategoryParameter, 0, nullptr);
        for (int c = first; c <= last; ++c) {
            QString name;
            category->addFolder(nameOr(m_memory->MAPI_getVoiceCategoryName(unsigned(c), &name), name), false);
        }
    }
    const QString none = QStringLiteral("---");
    for (auto it = catalogue.cbegin(); m_memory && it != catalogue.cend(); ++it) {
        const std::uint32_t key = it.key();
        // The key holds MSB, LSB and program from the top down: 0x3F0005 gives 63, 0 and program
        // 5, shown as 6.
        unsigned msb = (key >> 16) & 0xFF;
        unsigned lsb = (key >> 8) & 0xFF;
        // Keys in this range are not looked up by their own bytes: 0x3F8000 holds 63 and 128 but
        // is looked up as 63 and 60.
        if (key >= kFirstMixingKey && key <= kLastImportKey) {
            msb = 63;
            lsb = 60;
        }
        unsigned bankNumber = 0;
        if (m_memory->MAPI_getVoiceBankFromMSBLSB(msb, lsb, &bankNumber) != S_OK) continue;
        const int program = int(bankNumber == kMixingBank ? key & 0x0F : key & 0xFF);
        QString bankName;
        if (m_memory->MAPI_getVoiceBankName(bankNumber, &bankName) != S_OK) continue;

        const QString& text = it.value();
        const NS_Catalogue_tollan::Fields fields = NS_Catalogue_tollan::split(text);
        ImportRecord_tollan record{key, std::int32_t(bankNumber), bankName, program,
                                   fields.name.isEmpty() ? none : fields.name.toString(), text};
        const QString number = QString::number(program + 1);

        auto categoryName = [this](unsigned code) {
            QString name;
            return nameOr(m_memory->MAPI_getVoiceCategoryName(code >> 4, &name), name);
        };
        auto subName = [this](unsigned code) {
            QString name;
            return nameOr(m_memory->MAPI_getVoiceSubCategoryName(code >> 4, code & 0x0F, &name), name);
        };
        const QString mainName = categoryName(fields.mainCode);
        const QString mainSub = subName(fields.mainCode);
        const QString secondName = fields.hasSecond ? categoryName(fields.secondCode) : none;
        const QString secondSub = fields.hasSecond ? subName(fields.secondCode) : none;
        const bool mainNone = (fields.mainCode >> 4) == NS_Catalogue_tollan::kNoCategory;
        const bool secondNone = (fields.secondCode >> 4) == NS_Catalogue_tollan::kNoCategory;
        // A text with one field has no second category to list it under.
        const bool secondDiffers = fields.hasSecond && fields.secondCode != fields.mainCode && !secondNone;
        const int group = int(bankNumber) >= kFirstDrumBank && int(bankNumber) <= kLastDrumBank ? 1 : 0;

        QStringList bankColumns;
        // Without a main category the second one takes its place, and the voice is listed once
        // with "---" under "2nd".
        if (mainNone) {
            category->addEntry(secondName, record.displayName, {secondSub, none, bankName, number}, group, false,
                               false, false);
            m_categoryRecords.append(record);
            bankColumns = {number, secondName, secondSub, none};
        } else {
            const QString secondText = secondDiffers ? secondName : none;
            category->addEntry(mainName, record.displayName, {mainSub, secondText, bankName, number}, group, false,
                               false, false);
            m_categoryRecords.append(record);
            if (secondDiffers) {
                category->addEntry(secondName, record.displayName, {secondSub, mainName, bankName, number}, group,
                                   false, false, false);
                m_categoryRecords.append(record);
            }
            bankColumns = {number, mainName, mainSub, secondText};
        }
        bank->addEntry(bankName, record.displayName, bankColumns, group, false, false, false);
        m_bankRecords.append(record);
    }
    bank->endRefill();
    category->endRefill();
    // A new file starts with every folder closed.
    bank->allClose();
    category->allClose();
    scrollUpdate();
}

QList<int> ImportList::selectedEntries() const {
    CLibraryList_tollan* list = currentView();
    return list ? list->selectedEntries() : QList<int>{};
}

int ImportList::currentEntry() const {
    CLibraryList_tollan* list = currentView();
    return list ? list->currentEntry() : -1;
}

int ImportList::firstEntryOfCurrentFolder() const {
    CLibraryList_tollan* list = currentView();
    return list ? list->currentFolderFirstEntry() : -1;
}

QList<int> ImportList::folderEntriesOf(int entry) const {
    CLibraryList_tollan* list = currentView();
    return list ? list->folderMembersOf(entry) : QList<int>{};
}

// Out-of-range numbers, such as the -1 for no entry, give null. The pointer leads into the list
// that fill clears, so it must not be kept across an openFile.
const ImportRecord_tollan* ImportList::recordOf(int entry) const {
    const QList<ImportRecord_tollan>& list = records(m_view);
    if (entry < 0 || entry >= list.size()) return nullptr;
    return &list[entry];
}

bool ImportList::bankAndProgramOf(int entry, int* bank, int* program) const {
    const ImportRecord_tollan* record = recordOf(entry);
    if (!record || record->program < 0) return false;
    if (bank) *bank = record->bank;
    if (program) *program = record->program;
    return true;
}

// fill does not filter by this range, so a listed voice can still be refused here, and importVoice
// then fails before reading anything.
bool ImportList::keyOf(int entry, std::uint32_t* key) const {
    const ImportRecord_tollan* record = recordOf(entry);
    if (!record || record->key < kFirstImportKey || record->key > kLastImportKey) return false;
    if (key) *key = record->key;
    return true;
}

bool ImportList::namesOf(int entry, QString* catalogueText, QString* displayName) const {
    const ImportRecord_tollan* record = recordOf(entry);
    if (!record) return false;
    if (catalogueText) *catalogueText = record->catalogueText;
    if (displayName) *displayName = record->displayName;
    return true;
}

// The records keep only names, codes and numbers, so the voice itself is fetched by its key. A
// null data gives E_FAIL.
bool ImportList::readVoiceData(std::uint32_t key, QByteArray* data, HRESULT* result) const {
    const HRESULT read = m_memory && data ? m_memory->MAPI_getVoiceDataFromFile(m_path, key, *data) : E_FAIL;
    if (result) *result = read;
    return read >= 0;
}

// Selected voices travel as their entry numbers. With none selected, the bank view sends its
// current folder as one entry: kind bank, the folder's first entry, labelled with the bank's name;
// the category view sends nothing. On a return of 0 *data is null, otherwise the caller owns it.
int ImportList::makeDragData(QMimeData** data, QStringList* labels) const {
    if (data) *data = nullptr;
    CLibraryList_tollan* list = currentView();
    if (!list) return 0;
    const QList<ImportRecord_tollan>& list_records = records(m_view);
    QList<std::int32_t> entries;
    QStringList names;
    std::uint8_t kind = NS_ImportDrag_tollan::kKindEntries;
    const QList<int> selected = list->selectedEntries();
    if (!selected.isEmpty()) {
        for (int entry : selected) {
            if (entry < 0 || entry >= list_records.size()) continue;
            entries.append(entry);
            // The limit cuts the labels only; a valid entry beyond it is still sent.
            if (names.size() < kDragLabelLimit) {
                const QString& text = list_records[entry].catalogueText;
                names.append(text.mid(text.lastIndexOf(QLatin1Char(':')) + 1));
            }
        }
    } else if (m_view == kBankView) {
        const int first = list->currentFolderFirstEntry();
        if (first >= 0 && first < list_records.size()) {
            kind = NS_ImportDrag_tollan::kKindBank;
            entries.append(first);
            names.append(list_records[first].bankName);
        }
    }
    if (entries.isEmpty()) return 0;
    if (data) {
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(NS_ImportDrag_tollan::kMimeType),
                      NS_ImportDrag_tollan::encode(m_token, kind, entries));
        *data = mime;
    }
    if (labels) *labels = names;
    return int(entries.size());
}

// The boxes are measured first because the image's size must be fixed before painting. Each box is
// its text plus 4 wide and 3 high: two labels 9 high make an image 24 high, the second box
// starting at 12.
QImage ImportList::dragImage(const QStringList& labels) {
    QFont font(QStringLiteral("NEBLA QE font 7 Reg"));
    font.setPixelSize(7);
    font.setStyleStrategy(QFont::PreferQuality);
    font.setWeight(QFont::Normal);
    const QFontMetrics metrics(font);
    QList<QRect> boxes;
    int width = 0;
    int height = 0;
    for (const QString& label : labels) {
        const QRect box = metrics.boundingRect(QRect(0, 0, 300, 10), Qt::AlignLeft, label);
        boxes.append(box);
        width = qMax(width, box.width());
        height += box.height() + 3;
    }
    // At least 1 x 1, since an image with an empty size is null and cannot be painted on.
    QImage image(qMax(1, width + 4), qMax(1, height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    int top = 0;
    for (int i = 0; i < boxes.size(); ++i) {
        // Later labels fade: i = 0 gives 192, i = 1 gives 179 and i = 15 gives 0. Beyond that
        // alpha turns negative, which QColor does not accept, so at most 16 labels may come in.
        const int alpha = (2880 - 192 * i) / 15;
        const QRect box = boxes[i].translated(0, top).adjusted(0, 0, 4, 3);
        painter.fillRect(box, QColor(34, 113, 169, alpha));
        painter.setPen(QColor(255, 255, 255, alpha));
        painter.drawText(QRect(2, top + 2, 300, 10), Qt::AlignLeft, labels[i]);
        top += boxes[i].height() + 3;
    }
    return image;
}

void ImportList::dragVoice() {
    QMimeData* data = nullptr;
    QStringList labels;
    if (makeDragData(&data, &labels) == 0) return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data. exec runs events until the drag ends, so nothing
    // of the list is used after it.
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(dragImage(labels)));
    drag->exec(Qt::CopyAction);
}
