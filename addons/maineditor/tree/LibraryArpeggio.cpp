/*
 * Fills a category list and a bank list with arpeggio types and applies a chosen one to a switch
 * button of a part. setPartSF finds the parameter that holds the button's type, captures the
 * part's state and refreshes the view, which calls back into one of the two build methods. Both
 * builds take their rows from readTypes and keep a key list parallel to the entries; programChange
 * uses it to turn an entry index back into a type key. m_changed then decides on closing whether
 * histories are flushed or the captured state is restored.
 */
#include "addons/maineditor/tree/LibraryArpeggio.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/LibraryEntryText.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"

#include <QPixmap>
#include <QPointer>

namespace {

// The notifier made in setMemAPI watches this value and calls updateSF when it changes.
const char* const kSelectedSwitchAddress = "00kArpeggioCommonParam8/kIndex";

// The name comes in by reference, so the text written by the lookup in the first argument is seen
// whichever argument is evaluated first. After a failed lookup the string is ignored, which lets
// readTypes share one string between two lookups.
QString arpeggioNameOr(HRESULT result, const QString& name)
{
    return result == S_OK ? name : QStringLiteral("---");
}

} // namespace

LibraryArpeggio::LibraryArpeggio(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : LibraryProgram(parent, owner)
{
    label->setBackgroundPixmap(
        NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/library/nbqe_txt_arp_lib.png")));
    frameRefresh->hide();
    frameFavorite->hide();
    frameAudition->hide();
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The added columns must keep the order of the extra texts in buildCategoryList: sub category,
    // bank, number.
    categoryList = makeList(QStringLiteral("Category/Name"), 135, false, 1, true);
    categoryList->addColumn(QStringLiteral("Sub"), 73, centre);
    categoryList->addColumn(QStringLiteral("Bank"), 73, centre);
    categoryList->addColumn(QStringLiteral("No."), 24, right);
    // The extra texts come in another order here: number, category, sub category, as buildBankList
    // passes them.
    bankList = makeList(QStringLiteral("Bank/Name"), 135, false, -1, true);
    bankList->addColumn(QStringLiteral("No."), 24, right);
    bankList->addColumn(QStringLiteral("Category"), 83, centre);
    bankList->addColumn(QStringLiteral("Sub"), 73, centre);
}

void LibraryArpeggio::setMemAPI(IMemAPI* memory)
{
    LibraryProgram::setMemAPI(memory);
    // Deleted and nulled before the test below: with a null memory no new notifier is made, and a
    // stale pointer would be deleted again by the next call.
    delete m_sfNotifier;
    m_sfNotifier = nullptr;
    if (memory)
        m_sfNotifier = CSimpleNotifier_tollan::Create(*memory, this, QString::fromLatin1(kSelectedSwitchAddress), 0,
                                                      SLOT(updateSF()));
}

// Has to run at opening, before a choice is made: it clears m_changed and takes the snapshot that
// Cancel restores. The view is refreshed last because readTypes uses the part and the assign
// members set here.
void LibraryArpeggio::setPartSF(int part, int sf)
{
    m_part = part;
    m_sf = sf;
    m_changed = false;
    auto* memory = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI);
    if (memory) {
        // A switch button without an assign-type parameter shows no current
        // type and takes none: its old address would name another parameter.
        short block = 0;
        short parameter = 0;
        // The sign is tested before the cast, so a negative button is not looked up as a huge
        // unsigned number.
        m_assignValid = sf >= 0 && memory->MAPI_getArpeggioAssignTypeParam(unsigned(sf), &block, &parameter) == S_OK;
        m_assignBlock = m_assignValid ? block : 0;
        m_assignParam = m_assignValid ? parameter : 0;
        m_opening = PartOpeningState_tollan::capture(*memory, part, PartOpeningState_tollan::Library::Arpeggio);
    }
    updateListView();
}

// A type whose bank name cannot be read is left out, so a row's position may differ from its
// position in m_arpeggioList. That is why the build methods record keys themselves.
QList<LibraryArpeggio::TypeRow> LibraryArpeggio::readTypes(int64_t& current)
{
    QList<TypeRow> rows;
    // -1 equals no key, because keys are unsigned and are widened to 64 bits for the comparison. 0
    // is a real value here: it stands for Off.
    current = -1;
    auto* memory = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI);
    m_arpeggioList.clear();
    if (!memory)
        return rows;
    memory->MAPI_getArpeggioList(m_arpeggioList);
    if (m_assignValid)
        current = memory->MAPI_getIndParam(m_assignBlock, m_assignParam, short(m_part), false, nullptr);
    for (auto it = m_arpeggioList.cbegin(); it != m_arpeggioList.cend(); ++it) {
        const uint32_t key = it.key();
        const bool user = key > kLastPresetKey;
        TypeRow row;
        row.key = key;
        // User types are numbered from 1 again: key 8191 shows as preset 8191, key 8192 as user 1
        // (8192 - 8191).
        row.number = QString::number(user ? key - kLastPresetKey : key);
        if (memory->MAPI_getArpeggioBankName(user ? 1 : 0, &row.bank) != S_OK)
            continue;
        const NS_LibraryText_tollan::CodedName text = NS_LibraryText_tollan::splitCodedName(it.value());
        row.name = text.name;
        if (!text.hasCode) {
            row.category = QStringLiteral("---");
            row.subCategory = QStringLiteral("---");
        } else {
            QString name;
            // The low four bits of the code are the sub category and the bits above them the
            // category: 81 gives category 5 (81 >> 4) and sub category 1 (81 & 15).
            row.category = arpeggioNameOr(memory->MAPI_getArpeggioCategoryName(text.code >> 4, &name), name);
            row.subCategory = arpeggioNameOr(memory->MAPI_getArpeggioSubCategoryName(text.code & 15, &name), name);
        }
        rows.append(row);
    }
    return rows;
}

// Every addEntry needs its append to m_categoryEntries in the same order, since programChange
// looks the key up by entry index.
void LibraryArpeggio::buildCategoryList()
{
    categoryList->beginRefill();
    m_categoryEntries.clear();
    int64_t current = -1;
    const QList<TypeRow> rows = readTypes(current);
    int selected = -1;
    for (const TypeRow& row : rows) {
        // The size before the append is the index this entry is about to get.
        if (int64_t(row.key) == current)
            selected = int(m_categoryEntries.size());
        categoryList->addEntry(row.category, row.name, {row.subCategory, row.bank, row.number}, 0, false, false,
                               false);
        m_categoryEntries.append(row.key);
    }
    // Off is added after all the types, so its index equals their number: with 300 rows it is
    // entry 300.
    if (current == 0)
        selected = int(m_categoryEntries.size());
    QString presetBank;
    if (auto* memory = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI))
        memory->MAPI_getArpeggioBankName(0, &presetBank);
    categoryList->addEntry(QStringLiteral("---"), QStringLiteral("Off"), {QStringLiteral("---"), presetBank,
                                                                          QStringLiteral("-")},
                           0, false, false, false);
    m_categoryEntries.append(0);
    categoryList->endRefill();
    // Still -1 when the button has no assign parameter or its type is not among the rows; no entry
    // is made current then.
    if (selected >= 0)
        categoryList->setCurrentEntry(selected);
}

void LibraryArpeggio::buildBankList()
{
    bankList->beginRefill();
    m_bankEntries.clear();
    int64_t current = -1;
    const QList<TypeRow> rows = readTypes(current);
    // Off comes first in this list, so it is entry 0 and the types start at entry 1.
    int selected = current == 0 ? 0 : -1;
    QString presetBank;
    if (auto* memory = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI))
        memory->MAPI_getArpeggioBankName(0, &presetBank);
    bankList->addEntry(presetBank, QStringLiteral("Off"), {QStringLiteral("-"), QStringLiteral("---"),
                                                           QStringLiteral("---")},
                       0, false, false, false);
    m_bankEntries.append(0);
    for (const TypeRow& row : rows) {
        if (int64_t(row.key) == current)
            selected = int(m_bankEntries.size());
        bankList->addEntry(row.bank, row.name, {row.number, row.category, row.subCategory}, 0, false, false, false);
        m_bankEntries.append(row.key);
    }
    bankList->endRefill();
    if (selected >= 0)
        bankList->setCurrentEntry(selected);
}

// The index counts in the list of the current view, so listMode picks the key list to read. A bad
// index, a view without a list or a button without an assign parameter changes nothing and leaves
// m_changed as it was.
void LibraryArpeggio::programChange(int index)
{
    auto* memory = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI);
    const QList<uint32_t>* entries = listMode == 1 ? &m_categoryEntries : listMode == 2 ? &m_bankEntries : nullptr;
    if (!memory || !entries || index < 0 || index >= entries->size() || !m_assignValid)
        return;
    memory->MAPI_arpeggioChange(m_part, m_sf, entries->at(index));
    m_changed = true;
}

void LibraryArpeggio::decideClose()
{
    // The choice the list shows is applied first, so the flush covers it.
    if (list)
        list->commitShownChoice();
    // Without an applied type the histories stay, so opening the library and pressing OK costs no
    // undo steps.
    if (m_memAPI && m_changed)
        m_memAPI->MAPI_flushUndoBuffers();
    LibraryProgram::decideClose();
}

void LibraryArpeggio::cancelClose()
{
    // A false result means this object no longer exists: return at once, without touching a member
    // or the base class.
    if (m_memAPI && m_changed && !restoreOpeningState())
        return;
    LibraryProgram::cancelClose();
}

bool LibraryArpeggio::restoreOpeningState()
{
    auto* memory = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI);
    // There is nothing to write to, and true lets the close go on.
    if (!memory)
        return true;
    // The voice change waits with events running: this library may be freed meanwhile.
    QPointer<LibraryArpeggio> alive(this);
    PartOpeningState_tollan::restore(m_opening, *memory, mainEditor, m_part,
                                     PartOpeningState_tollan::Library::Arpeggio);
    return !alive.isNull();
}

void LibraryArpeggio::refreshList() {}

// Takes the place of the base version, so an online state does not bring up buttonRefresh here.
void LibraryArpeggio::updateOnlineState(int) {}

// The library was opened for the button selected before, so a new selection closes it as OK does,
// keeping the choice.
void LibraryArpeggio::updateSF()
{
    // Sliding out after Cancel it is still visible: closing it again as OK
    // would empty the histories of a part already put back.
    if (isVisible() && !isClosed())
        decideClose();
}
