/*
 * Fills list widgets with the voice slots of the user banks that can be written, and keeps their
 * texts in step with what the core holds. The two concrete lists read the voice list once while
 * being built and add an entry and a (bank, number) pair side by side, so an entry's number is
 * also its index in m_slots. A transfer that changed a voice bank leads to refreshNames, which
 * rewrites texts but neither adds nor removes entries. Drops on the import list are checked by the
 * canDrop hooks, checked again by the drop hooks, and then handed to the Import dialog.
 */
#include "addons/importstore/UserBankList.h"

#include "addons/importstore/CatalogueText.h"
#include "addons/importstore/ImportDialog.h"
#include "addons/importstore/ImportDragData.h"
#include "addons/importstore/ImportList.h"
#include "addons/importstore/ImportStoreEventFilters.h"
#include "addons/librarylist/LibraryList.h"
#include "addons/importstore/ImportStoreAddresses.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/Utilities.h"

#include <QMimeData>

namespace {


const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

// The category texts of a voice as the import list's bank view shows them.
QStringList categoryColumns(VornIMemAPI_tollan& memory, const QString& text) {
    const QString none = QStringLiteral("---");
    // A code holds the category in the bits above the low four and the sub-category in the low
    // four: 0x35 is category 3, sub-category 5. A lookup that fails leaves its column empty, while
    // "---" marks a category that is absent.
    const NS_Catalogue_tollan::Fields fields = NS_Catalogue_tollan::split(text);
    auto name = [&memory](unsigned code) {
        QString out;
        return memory.MAPI_getVoiceCategoryName(code >> 4, &out) == S_OK ? out : QString();
    };
    auto sub = [&memory](unsigned code) {
        QString out;
        return memory.MAPI_getVoiceSubCategoryName(code >> 4, code & 0x0F, &out) == S_OK ? out : QString();
    };
    const QString secondName = fields.hasSecond ? name(fields.secondCode) : none;
    const QString secondSub = fields.hasSecond ? sub(fields.secondCode) : none;
    // Without a main category the second one moves up into the first two columns, and the third
    // shows "---". If there is no second one either, all three read "---".
    if ((fields.mainCode >> 4) == NS_Catalogue_tollan::kNoCategory) return {secondName, secondSub, none};
    // The whole codes are compared, not just the categories. With main 0x21 and second 0x23 the
    // last column names category 2 again, because the sub-categories differ; with 0x21 twice it
    // shows "---".
    const bool secondDiffers =
        fields.hasSecond && fields.secondCode != fields.mainCode && (fields.secondCode >> 4) != NS_Catalogue_tollan::kNoCategory;
    return {name(fields.mainCode), sub(fields.mainCode), secondDiffers ? secondName : none};
}

// Rewrites each slot's entry with the voice the core holds there now;
// `columnsOf` gives an entry's columns from its number and the voice's text.
template <class Columns>
void refreshSlotNames(VornIMemAPI_tollan* memory, CLibraryList_tollan* list, const QList<QPair<int, int>>& bankSlots,
                      Columns columnsOf) {
    QMap<unsigned, QMap<unsigned, QString>> voices;
    // If the list of voices can't be read, the entries keep the texts they have.
    if (!memory || !list || memory->MAPI_getVoiceList(voices) != S_OK) return;
    for (int entry = 0; entry < bankSlots.size(); ++entry) {
        const auto [bank, number] = bankSlots.at(entry);
        // A bank the core doesn't report gives an empty map here, so its entries are passed over
        // below. The local copy also keeps the iterator and the text it points to valid until the
        // entry is written.
        const QMap<unsigned, QString> names = voices.value(unsigned(bank));
        const auto text = names.constFind(unsigned(number));
        // A slot without a voice in the core's answer keeps its old text. It must not be removed,
        // or the later entries would no longer match their index in bankSlots.
        if (text == names.cend()) continue;
        list->setEntry(entry, NS_Catalogue_tollan::displayName(*text), columnsOf(number, *text), false);
    }
    list->update();
}

ImportUserBankList* userBankListOf(CLibraryList_tollan* list) {
    return list ? list->owner<ImportUserBankList>() : nullptr;
}

// The drop hooks are static and get only the list, so this walks from the list to its owner and on
// to the owner's parent. The result is null when that parent is not the Import dialog, and the
// hooks then refuse the drop.
Import_tollan* dialogOf(CLibraryList_tollan* list) {
    ImportUserBankList* owner = userBankListOf(list);
    return owner ? qobject_cast<Import_tollan*>(owner->parentWidget()) : nullptr;
}

QByteArray dragBytes(const QMimeData* data) {
    return data ? data->data(QString::fromLatin1(NS_ImportDrag_tollan::kMimeType)) : QByteArray();
}

} // namespace

// ---- UserBankList ----

UserBankList::UserBankList(QWidget* parent, IMemAPI* memory)
    : QWidget(parent), m_memory(dynamic_cast<VornIMemAPI_tollan*>(memory)) {
    m_list = new CLibraryList_tollan(this, QStringLiteral("Bank/Name"), 135, kLeft, false, -1, false, true);
    // The number is the first text in the column lists given to addEntry and setEntry; columns
    // added by a derived class follow it in the order they are added.
    m_list->addColumn(QStringLiteral("No."), 24, kRight);
    m_list->move(0, 0);
    connect(m_list, &CLibraryList_tollan::selectChanged, this, &UserBankList::selectChanged);
    m_filter = new CUserBankEventFilter(this, parent);
    m_list->installEventFilter(m_filter);
}

CUserBankEventFilter* UserBankList::eventFilterObject() const {
    return m_filter;
}

UserBankList::~UserBankList() {
    // Not at once: whoever tears the parent down may still hold the filter in
    // a list of children to delete; a deletion first cancels this one.
    if (m_filter) m_filter->deleteLater();
}

// Called at the end of the derived constructors, once m_slots is filled. Without a companion
// object the list simply doesn't follow transfers.
void UserBankList::followStores() {
    VornQObject_tollan* companion = m_memory ? m_memory->companion() : nullptr;
    if (!companion) return;
    // Having this widget as the context ends the connection when the widget is destroyed. The call
    // is virtual, so the concrete list decides which columns are rewritten.
    connect(companion, &VornQObject_tollan::transferEnded, this, [this](const Transfer::Ending& ending) {
        if (Transfer::changesVoiceBank(ending)) refreshNames();
    });
}

void UserBankList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_list) m_list->setFocus(Qt::OtherFocusReason);
}

void UserBankList::allOpen() {
    if (m_list) m_list->allOpen();
}

void UserBankList::allClose() {
    if (m_list) m_list->allClose();
}

// Gives -1 once the list is gone; slotOf refuses negative entries, so currentSlot then returns
// false.
int UserBankList::currentEntry() const {
    return m_list ? m_list->currentEntry() : -1;
}

int UserBankList::firstEntryOfCurrentFolder() const {
    return m_list ? m_list->currentFolderFirstEntry() : -1;
}

QList<int> UserBankList::folderEntriesOf(int entry) const {
    return m_list ? m_list->folderMembersOf(entry) : QList<int>{};
}

// ---- the form classes ----

template <class Form>
static void setUpScrolling(Form* form, CLibraryList_tollan* list, QWidget* owner, const QSize& size) {
    // Must come first: setupUi creates the scroll bar and the folder buttons used below. The list
    // itself already exists, made by the UserBankList constructor.
    form->setupUi(owner);
    list->setFixedSize(size);
    // Puts the list beneath the form's own widgets, so they stay visible and clickable where they
    // overlap it.
    list->lower();
    QObject::connect(form->scrollBar, &QAbstractSlider::valueChanged, list, &CLibraryList_tollan::setScrollOffset);
    QObject::connect(form->buttonFolderUp, &QAbstractButton::clicked, list, &CLibraryList_tollan::folderUp);
    QObject::connect(form->buttonFolderDown, &QAbstractButton::clicked, list, &CLibraryList_tollan::folderDown);
    // Focus meant for these controls goes to the list, so the keyboard keeps working on the
    // entries after a click on the bar or a button.
    for (QWidget* widget : {static_cast<QWidget*>(form->scrollBar), static_cast<QWidget*>(form->buttonFolderUp),
                            static_cast<QWidget*>(form->buttonFolderDown)})
        widget->setFocusProxy(list);
    owner->setContextMenuPolicy(Qt::NoContextMenu);
    NS_Utilities_tollan::adjustFont(owner);
}

// Copies the list's scroll state to the bar, the opposite direction to the valueChanged connection
// made in setUpScrolling.
template <class Form>
static void updateScrolling(Form* form, CLibraryList_tollan* list) {
    if (!list) return;
    // Without the blocker, setRange and setValue could emit valueChanged and send a half-updated
    // position back into setScrollOffset.
    const QSignalBlocker blocker(form->scrollBar);
    // The largest value is the first row that still fills the view: 40 rows with 12 visible give 0
    // to 28, and a list shorter than the view gives 0 to 0. The range is set before the value
    // because the bar clamps its value to the range.
    form->scrollBar->setRange(0, qMax(0, list->rowCount() - list->visibleRows()));
    form->scrollBar->setPageStep(list->visibleRows());
    form->scrollBar->setValue(list->firstRow());
}

ImportUserBankList::ImportUserBankList(QWidget* parent, IMemAPI* memory) : UserBankList(parent, memory) {
    setUpScrolling(static_cast<Ui::importUserBankList*>(this), m_list, this, QSize(338, 461));
    connect(m_list, &CLibraryList_tollan::scrollChanged, this, &ImportUserBankList::scrollUpdate);
    m_list->setAcceptDrops(true);
    m_list->canDropOnFolder = &ImportUserBankList::canDropOnFolder;
    m_list->canDropOnEntry = &ImportUserBankList::canDropOnEntry;
    m_list->dropOnFolder = &ImportUserBankList::dropOnFolder;
    m_list->dropOnEntry = &ImportUserBankList::dropOnEntry;

    QMap<unsigned, QMap<unsigned, QString>> voices;
    if (m_memory && m_memory->MAPI_getVoiceList(voices) == S_OK) {
        m_list->beginRefill();
        for (auto bank = voices.cbegin(); bank != voices.cend(); ++bank) {
            QString bankName;
            // Only banks that can be stored to and that have a non-empty name are listed. A
            // skipped bank adds neither entries nor slots.
            if (!m_memory->MAPI_canStoreVoiceBank(VoiceBank::Bank(bank.key())) ||
                m_memory->MAPI_getVoiceBankName(bank.key(), &bankName) != S_OK || bankName.isEmpty())
                continue;
            for (auto voice = bank->cbegin(); voice != bank->cend(); ++voice) {
                // Voice numbers count from 0 and are shown from 1, so number 8 appears as "9". The
                // slot appended next keeps the number as the core counts it; both calls must stay
                // paired.
                m_list->addEntry(bankName, NS_Catalogue_tollan::displayName(voice.value()),
                                 {QString::number(voice.key() + 1)}, 0, false, false, false);
                m_slots.append(qMakePair(int(bank.key()), int(voice.key())));
            }
        }
        m_list->endRefill();
        m_list->allOpen();
    }
    scrollUpdate();
    followStores();
}

// The columns match those given in the constructor: this list shows only the number, so the
// voice's category text is ignored.
void ImportUserBankList::refreshNames() {
    refreshSlotNames(m_memory, m_list, m_slots,
                     [](int number, const QString&) { return QStringList{QString::number(number + 1)}; });
}

void ImportUserBankList::scrollUpdate() {
    updateScrolling(static_cast<Ui::importUserBankList*>(this), m_list);
}

// Changes only the shown texts; the entry's slot stays the same. The next refreshNames replaces
// them with the core's name if the core has a voice there.
void ImportUserBankList::setEntry(int entry, const QString& name, const QStringList& columns) {
    if (m_list) m_list->setEntry(entry, name, columns, false);
}

// The record has to pass the check against this dialog's drag token, and the dialog has to agree
// to the import. The action is written only on acceptance and may be null.
bool ImportUserBankList::canDropOnFolder(CLibraryList_tollan* list, int entry, const QMimeData* data,
                                         Qt::DropAction* action) {
    Import_tollan* dialog = dialogOf(list);
    std::int32_t source = -1;
    if (!dialog || !NS_ImportDrag_tollan::isFolderRecord(dragBytes(data), dialog->dragToken(), &source)) return false;
    if (!dialog->canImport(source, entry)) return false;
    if (action) *action = Qt::CopyAction;
    return true;
}

bool ImportUserBankList::canDropOnEntry(CLibraryList_tollan* list, int entry, const QMimeData* data,
                                        Qt::DropAction* action) {
    Import_tollan* dialog = dialogOf(list);
    QList<std::int32_t> sources;
    if (!dialog || !NS_ImportDrag_tollan::isEntriesRecord(dragBytes(data), dialog->dragToken(), &sources))
        return false;
    // Every number must name a voice of the view the drag came from.
    ImportList* source = dialog->importList();
    for (std::int32_t number : std::as_const(sources))
        if (!source || !source->bankAndProgramOf(number, nullptr, nullptr)) return false;
    if (!dialog->canImport(sources.first(), entry)) return false;
    if (action) *action = Qt::CopyAction;
    return true;
}

bool ImportUserBankList::dropOnFolder(CLibraryList_tollan* list, int entry, const QMimeData* data,
                                      Qt::DropAction* action) {
    // Repeating the check also guarantees a dialog below. The record is decoded a second time
    // because the check doesn't hand out the source it read.
    if (!canDropOnFolder(list, entry, data, action)) return false;
    Import_tollan* dialog = dialogOf(list);
    std::int32_t source = -1;
    NS_ImportDrag_tollan::isFolderRecord(dragBytes(data), dialog->dragToken(), &source);
    list->flashFolderOf(entry);
    dialog->importFolder(source, entry);
    return true;
}

bool ImportUserBankList::dropOnEntry(CLibraryList_tollan* list, int entry, const QMimeData* data,
                                     Qt::DropAction* action) {
    if (!canDropOnEntry(list, entry, data, action)) return false;
    Import_tollan* dialog = dialogOf(list);
    QList<std::int32_t> sources;
    NS_ImportDrag_tollan::isEntriesRecord(dragBytes(data), dialog->dragToken(), &sources);
    // Takes at most one target per dropped voice, and fewer if the folder runs out: three voices
    // with two members left flash two entries. This list is only for the flash; importEntries gets
    // all the sources and the starting entry.
    const QList<int> targets = list->folderMembersFrom(entry).mid(0, sources.size());
    list->flashEntries(targets);
    dialog->importEntries(QList<int>(sources.cbegin(), sources.cend()), entry);
    return true;
}

// ---- the store lists ----

StoreUserBankList::StoreUserBankList(QWidget* parent, IMemAPI* memory) : UserBankList(parent, memory) {
    setUpScrolling(static_cast<Ui::storeUserBankList*>(this), m_list, this, QSize(476, 461));
    connect(m_list, &CLibraryList_tollan::scrollChanged, this, &StoreUserBankList::scrollUpdate);
}

void StoreUserBankList::scrollUpdate() {
    updateScrolling(static_cast<Ui::storeUserBankList*>(this), m_list);
}

StoreVoiceUserBankList::StoreVoiceUserBankList(QWidget* parent, IMemAPI* memory) : StoreUserBankList(parent, memory) {
    // These three columns take the texts of categoryColumns in its order, so a change in one place
    // needs the same change in the other.
    m_list->addColumn(QStringLiteral("Category"), 103, kCentre);
    m_list->addColumn(QStringLiteral("Sub"), 90, kCentre);
    m_list->addColumn(QStringLiteral("2nd"), 68, kCentre);
    QMap<unsigned, QMap<unsigned, QString>> voices;
    if (!m_memory || m_memory->MAPI_getVoiceList(voices) != S_OK) return;
    // The current part selects which part's bank and program are read from the voice select block
    // below.
    const short part = short(m_memory->MAPI_getIndParam(NS_ImportStoreAddress_tollan::kEditorStateBlock, NS_ImportStoreAddress_tollan::kCurrentPart, 0, false, nullptr));
    unsigned currentBank = 0;
    const bool known = m_memory->MAPI_getVoiceBankFromMSBLSB(
                           unsigned(m_memory->MAPI_getIndParam(NS_ImportStoreAddress_tollan::kVoiceSelectBlock, 1, part, false, nullptr)),
                           unsigned(m_memory->MAPI_getIndParam(NS_ImportStoreAddress_tollan::kVoiceSelectBlock, 2, part, false, nullptr)),
                           &currentBank) == S_OK;
    const int currentProgram = m_memory->MAPI_getIndParam(NS_ImportStoreAddress_tollan::kVoiceSelectBlock, 3, part, false, nullptr);
    // Only banks of the same type as the current voice's bank are listed. If that bank can't be
    // determined the type is -1, and banks of any other type are left out.
    const int type = known ? m_memory->MAPI_getVoiceBankType(VoiceBank::Bank(currentBank)) : -1;
    int current = -1;
    m_list->beginRefill();
    for (auto bank = voices.cbegin(); bank != voices.cend(); ++bank) {
        const auto bankId = VoiceBank::Bank(bank.key());
        QString bankName;
        if (!m_memory->MAPI_canStoreVoiceBank(bankId) || m_memory->MAPI_getVoiceBankType(bankId) != type ||
            m_memory->MAPI_getVoiceBankName(bank.key(), &bankName) != S_OK || bankName.isEmpty())
            continue;
        for (auto voice = bank->cbegin(); voice != bank->cend(); ++voice) {
            QStringList columns{QString::number(voice.key() + 1)};
            columns += categoryColumns(*m_memory, voice.value());
            // Taken before the append, so the size is the number of the entry being added: with
            // 128 slots recorded it is 128. The test of known matters because currentBank starts
            // at 0 and could otherwise match a real bank 0.
            if (known && bank.key() == currentBank && int(voice.key()) == currentProgram) current = int(m_slots.size());
            m_list->addEntry(bankName, NS_Catalogue_tollan::displayName(voice.value()), columns, 0, false, false,
                             false);
            m_slots.append(qMakePair(int(bank.key()), int(voice.key())));
        }
    }
    m_list->endRefill();
    m_list->allOpen();
    // When the current voice isn't in one of the listed slots, current is still -1 and no entry is
    // preselected.
    if (current >= 0) {
        m_list->setCurrentEntry(current);
        m_list->selectEntries({current});
    }
    scrollUpdate();
    followStores();
}

void StoreVoiceUserBankList::refreshNames() {
    VornIMemAPI_tollan* memory = m_memory;
    // The lambda may dereference memory because refreshSlotNames returns on a null memory before
    // it asks for columns. The columns are built as in the constructor: the number, then the three
    // category texts.
    refreshSlotNames(m_memory, m_list, m_slots, [memory](int number, const QString& text) {
        return QStringList{QString::number(number + 1)} + categoryColumns(*memory, text);
    });
}
