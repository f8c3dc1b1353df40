/*
 * Lists the instrument's voices by category or by bank and lets the user choose, rename, copy,
 * paste, drag and mark them. Each view keeps a row table parallel to its list widget, and an
 * entry's index is what links a click, a rename or a drop to a bank and number. Voice changes and
 * writes can run events while they wait, so a busy flag defers later clicks and closing, and
 * guarded pointers show whether the library still exists afterwards. Paste and drop share one
 * routine that checks the whole block before it writes.
 */
#include "addons/maineditor/tree/VoiceLibrary.h"

#include "EditorSettings.h"
#include "IPrefsQuery.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/VoiceClipboard.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/Utilities.h"
#include "widgets/NameEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFont>
#include <QLabel>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QVariant>
#include <QtEndian>

#include <algorithm>

Q_LOGGING_CATEGORY(lcVoiceLibrary, "tollan.maineditor.voicelibrary")

namespace NS_VoiceLibrary_tollan {

namespace {

// The part's voice selection: bank MSB, bank LSB, program.
constexpr short kPartVoiceBlock = 45;
// These three are read and turned into a bank and number by currentVoice, with the part as the
// channel.
constexpr short kPartBankMsb = 1;
constexpr short kPartBankLsb = 2;
constexpr short kPartProgram = 3;
// The instrument's audition switch.
constexpr short kAuditionBlock = 11;
constexpr short kAuditionSwitch = 1;
// The part's voice name.
constexpr short kVoiceCommonBlock = 58;
constexpr short kVoiceName = 1;
constexpr short kEditorStateBlock = 216;
constexpr short kEditorOnline = 3;
constexpr int kAuditionPreference = 541;
constexpr int kFavouritesBulkType = 10;
// Interval at which a waiting voice change, cancel or close looks again whether the running change
// has ended.
constexpr int kRetryMs = 100;
constexpr int kOkFlashMs = 200;
// voiceDragImage's fading is worked out for this many names, so the two belong together.
constexpr int kDragNames = 15;
// The 16-byte header and one 16-byte record head. A block this long has at least a first record's
// head, and the direct reads at offsets 0, 4, 5, 8, 12 and 16 stay inside it.
constexpr int kHeaderAndRecord = 32;

const QString kDash = QStringLiteral("---");

} // namespace

// Decides which banks can be renamed in, pasted to or dropped on. Bank 14 is also a drum bank; the
// other four are not.
bool isWritableBank(unsigned bank)
{
    return bank == 8 || bank == 9 || bank == 10 || bank == 14 || bank == 15;
}

bool isDrumBank(unsigned bank)
{
    return bank >= 12 && bank <= 14;
}

// The last field is the name and up to two numbers stand before it: "35:50:Pad" gives first 35,
// second 50 and name Pad, while "Pad" gives the name alone.
VoiceNameText splitVoiceNameText(const QString& text)
{
    QStringList parts = text.split(QLatin1Char(':'));
    VoiceNameText out;
    // split returns at least one field even for an empty text, so there is a last one to take.
    out.name = parts.takeLast();
    if (!parts.isEmpty()) {
        out.hasFirst = true;
        // toUInt gives 0 for a field that is no number, and the field still counts as present.
        out.first = parts.at(0).toUInt();
    }
    if (parts.size() > 1) {
        out.hasSecond = true;
        out.second = parts.at(1).toUInt();
    }
    return out;
}

// Lists a voice once under its first category and, if it has a usable second one, again under
// that. A category code is main * 16 + sub, so 35 is main 2, sub 3. The kind tells which of the
// voice's two categories, and so which favourite flag, an entry stands for.
std::vector<CategoryEntry> categoryEntries(const VoiceList& list, const FavouriteLookup& favourites)
{
    std::vector<CategoryEntry> entries;
    for (auto bank = list.cbegin(); bank != list.cend(); ++bank)
        for (auto voice = bank.value().cbegin(); voice != bank.value().cend(); ++voice) {
            const VoiceNameText text = splitVoiceNameText(voice.value());
            // A voice text without a category number gets no entry in this view.
            if (!text.hasFirst)
                continue;
            unsigned c1 = text.first;
            unsigned c2 = kNoCategory;
            unsigned kind = 0;
            // With no main category in the first code, the second takes its place. c2 stays
            // kNoCategory, so such a voice gives one entry, of kind 1 if the second code is
            // assigned and 0 if not.
            if (c1 / 16 == kNoAssignMain && text.hasSecond) {
                c1 = text.second;
                kind = c1 / 16 != kNoAssignMain ? 1 : 0;
            } else {
                if (text.hasSecond)
                    c2 = text.second;
                // A second code that equals the first or has no assigned main is dropped, so a
                // voice does not stand twice under the same category.
                if (!(c2 != c1 && c2 / 16 != kNoAssignMain))
                    c2 = kNoCategory;
            }
            bool first = false;
            bool second = false;
            // The lookup may be an empty function; both flags are then false.
            if (favourites)
                favourites(bank.key(), voice.key(), first, second);
            entries.push_back({kind, bank.key(), voice.key(), c1, c2, text.name, kind == 1 ? second : first});
            // The second listing swaps the two codes. A voice with 35 and 50, both assigned, gives
            // an entry of kind 0 under 35 with 50 as the other, and one of kind 1 under 50 with 35
            // as the other.
            if (kind == 0 && c2 / 16 < 17)
                entries.push_back({1, bank.key(), voice.key(), c2, c1, text.name, second});
        }
    // Order is category, bank, number. The main category is the upper part of the code, so sorting
    // by the code also keeps the entries of one main category together, as the folders of the list
    // need.
    std::stable_sort(entries.begin(), entries.end(), [](const CategoryEntry& a, const CategoryEntry& b) {
        if (a.category != b.category)
            return a.category < b.category;
        if (a.bank != b.bank)
            return a.bank < b.bank;
        return a.number < b.number;
    });
    return entries;
}

QFont dragFont()
{
    QFont font(QStringLiteral("NEBLA QE font 7 Reg"));
    font.setPixelSize(7);
    font.setStyleStrategy(QFont::PreferQuality);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// Works in two passes: the first measures the names to size the image, the second draws them. The
// row height, text height plus 3, is used in both and has to stay the same.
QPixmap voiceDragImage(const QStringList& names)
{
    const QStringList shown = names.mid(0, kDragNames);
    const QFont font = dragFont();
    QList<QRect> rects;
    int width = 0;
    int height = 0;
    {
        // Measured with a painter, as the image is drawn.
        QPixmap probe(1, 1);
        // A painter needs a device to measure on; one pixel is enough because nothing is drawn.
        QPainter painter(&probe);
        painter.setFont(font);
        for (const QString& name : shown) {
            const QRect rect = painter.boundingRect(QRect(0, 0, 300, 10), Qt::AlignLeft, name);
            rects << rect;
            width = std::max(width, rect.width());
            height += rect.height() + 3;
        }
    }
    // Without names both sums would give no usable height; the lower bound of 1 still yields a
    // valid pixmap.
    QPixmap image(std::max(1, width + 4), std::max(1, height));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    int top = 0;
    for (int i = 0; i < shown.size(); ++i) {
        // Names fade downwards: row 0 has 2880 / 15 = 192, row 1 has 2688 / 15 = 179 and row 14
        // has 192 / 15 = 12. A sixteenth row would have 0 and be invisible.
        const int alpha = (2880 - 192 * i) / 15;
        const QRect text = rects.at(i);
        QRect fill = text.translated(0, top);
        // The background reaches 4 pixels further right and 3 further down than the text, which is
        // itself drawn 2 pixels in from the left and the top.
        fill.setRight(fill.right() + 4);
        fill.setBottom(fill.bottom() + 3);
        painter.fillRect(fill, QColor(34, 113, 169, alpha));
        painter.setPen(QColor(255, 255, 255, alpha));
        painter.drawText(QRect(2, top + 2, text.width(), text.height()), Qt::AlignLeft, shown.at(i));
        top += text.height() + 3;
    }
    return image;
}

// Returns the bank's new order: position i holds the number of the voice that belongs in slot i.
// With folder 0 to 5, dragged 1 and 2 and target 4, rest is 0, 3, 4, 5 and k is 2, so the order is
// 0, 3, 1, 2, 4, 5 and before is 2.
QList<unsigned> reorderedBank(const QList<unsigned>& folder, const QList<unsigned>& dragged, unsigned target,
                              int* before)
{
    QList<unsigned> rest;
    int k = 0;
    bool targetSeen = false;
    for (unsigned number : folder) {
        // Tested before the dragged check, so a target that is itself dragged still ends the
        // counting. A target not in the folder is never seen, and the dragged voices go to the
        // end.
        if (number == target)
            targetSeen = true;
        if (dragged.contains(number))
            continue;
        // k counts the voices that stay and stand before the target; it becomes the first slot of
        // the dragged ones.
        if (!targetSeen)
            ++k;
        rest << number;
    }
    QList<unsigned> order = rest.mid(0, k);
    order << dragged;
    order << rest.mid(k);
    if (before)
        *before = k;
    return order;
}

} // namespace NS_VoiceLibrary_tollan

using namespace NS_VoiceLibrary_tollan;

namespace {

LibraryVoice_tollan* voiceOwner(CLibraryList_tollan* list)
{
    // The free functions below are handed to the lists as callbacks and find their library through
    // the list's owner. They do nothing, or answer false, when there is none.
    return list ? list->owner<LibraryVoice_tollan>() : nullptr;
}

void voiceStartDrag(CLibraryList_tollan* list)
{
    if (LibraryVoice_tollan* voice = voiceOwner(list))
        voice->startVoiceDrag();
}

bool voiceCanDropOnFolder(CLibraryList_tollan* list, int entry, const QMimeData* data, Qt::DropAction* action)
{
    LibraryVoice_tollan* voice = voiceOwner(list);
    return voice && voice->acceptsFolderDrop(entry, data, action);
}

bool voiceCanDropOnEntry(CLibraryList_tollan* list, int entry, const QMimeData* data, Qt::DropAction* action)
{
    LibraryVoice_tollan* voice = voiceOwner(list);
    return voice && voice->acceptsEntryDrop(entry, data, action);
}

bool voiceDropOnFolder(CLibraryList_tollan* list, int entry, const QMimeData* data, Qt::DropAction* action)
{
    LibraryVoice_tollan* voice = voiceOwner(list);
    // The acceptance test is repeated at the drop itself, so a refused drop returns false before
    // anything flashes or is written.
    if (!voice || !voice->acceptsFolderDrop(entry, data, action))
        return false;
    voice->doFolderDrop(entry, data);
    return true;
}

bool voiceDropOnEntry(CLibraryList_tollan* list, int entry, const QMimeData* data, Qt::DropAction* action)
{
    LibraryVoice_tollan* voice = voiceOwner(list);
    if (!voice || !voice->acceptsEntryDrop(entry, data, action))
        return false;
    voice->doItemDrop(entry, data);
    return true;
}

QString nameAfterColon(const QString& text)
{
    // Section -1 is the last field: "35:50:Pad" gives Pad, and a text without a colon comes back
    // whole.
    return text.section(QLatin1Char(':'), -1);
}

QByteArray clipboardBytes(const QMimeData* data)
{
    // No data or a missing format gives an empty array, which the callers' length checks then turn
    // down.
    const QString format = QString::fromLatin1(NS_MainEditor_tollan::kVoiceClipboardMimeType);
    return data && data->hasFormat(format) ? data->data(format) : QByteArray();
}

// Shows the wait cursor while voices are written.
class WaitCursorScope {
public:
    // Override cursors are stacked, so the constructor's push needs exactly one pop. The
    // destructor makes it on every return path.
    WaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursorScope() { QApplication::restoreOverrideCursor(); }
    // A copy's destructor would pop a second cursor that it never pushed.
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

} // namespace

LibraryVoice_tollan::LibraryVoice_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : LibraryProgram(parent, owner)
{
    label->setBackgroundPixmap(
        NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/library/nbqe_txt_voice_lib.png")));
    m_okFlash = new QLabel(this);
    m_okFlash->setGeometry(closeOK->geometry());
    const QPixmap ok(QStringLiteral(":/img/library/nbqe_nsw_lib_ok.png"));
    const QSize size = closeOK->size();
    // Takes the piece at the foot of the picture, the size of the closeOK button, so that the
    // label covers that button exactly while it shows.
    if (!ok.isNull())
        m_okFlash->setPixmap(ok.copy(0, ok.height() - size.height(), size.width(), size.height()));
    m_okFlash->hide();

    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Both views commit a click at once: it plays the voice.
    auto list = [this](const QString& title, bool multiSelect) {
        auto* made = new CLibraryList_tollan(this, title, 135, Qt::AlignLeft | Qt::AlignVCenter, multiSelect, -1,
                                             true, true);
        // Both lists get the same rectangle and start hidden.
        made->setGeometry(12, 31, 476, 461);
        made->hide();
        return made;
    };
    categoryList = list(QStringLiteral("Category/Name"), false);
    // The columns after the title must follow the order in which categoryColumns returns its
    // texts: sub-category, other category, bank, number.
    categoryList->addColumn(QStringLiteral("Sub"), 90, centred);
    categoryList->addColumn(QStringLiteral("2nd"), 92, centred);
    categoryList->addColumn(QStringLiteral("Bank"), 79, centred);
    categoryList->addColumn(QStringLiteral("No."), 24, right);
    bankList = list(QStringLiteral("Bank/Name"), true);
    // The same holds here for bankColumns, with the number put in front by the code that fills the
    // rows.
    bankList->addColumn(QStringLiteral("No."), 24, right);
    bankList->addColumn(QStringLiteral("Category"), 103, centred);
    bankList->addColumn(QStringLiteral("Sub"), 90, centred);
    bankList->addColumn(QStringLiteral("2nd"), 68, centred);

    // Voices can be dragged out of both lists, but drops are set up for the bank list alone, where
    // an entry stands for one slot.
    for (CLibraryList_tollan* each : {categoryList, bankList})
        each->startDrag = voiceStartDrag;
    bankList->setAcceptDrops(true);
    bankList->canDropOnFolder = voiceCanDropOnFolder;
    bankList->canDropOnEntry = voiceCanDropOnEntry;
    bankList->dropOnFolder = voiceDropOnFolder;
    bankList->dropOnEntry = voiceDropOnEntry;

    for (CLibraryList_tollan* each : {categoryList, bankList}) {
        if (owner) {
            // Connected by name, so a wrong signal or slot name shows up at run time and not when
            // compiling.
            connect(each, SIGNAL(selectChanged()), owner, SLOT(updateMenuEnable()));
            connect(each, SIGNAL(moved()), owner, SLOT(updateMenuEnable()));
        }
        // doRename also exists without an argument; the overload that takes the entry's index has
        // to be picked explicitly.
        connect(each, &CLibraryList_tollan::nameSelected, this, qOverload<int>(&LibraryVoice_tollan::doRename));
    }
    connect(categoryList, &CLibraryList_tollan::toggled, this, &LibraryVoice_tollan::favoriteChange);
}

LibraryVoice_tollan::~LibraryVoice_tollan() = default;

VornIMemAPI_tollan* LibraryVoice_tollan::core() const
{
    // Null without a memory or with one of another type. Callers test the result before they use
    // it.
    return dynamic_cast<VornIMemAPI_tollan*>(m_memAPI);
}

const QList<LibraryVoice_tollan::Row>* LibraryVoice_tollan::shownRows() const
{
    // The row with index i describes entry i of the list on view. In modes other than 1 and 2
    // there is no table, and callers must expect null.
    return listMode == 1 ? &m_categoryRows : listMode == 2 ? &m_bankRows : nullptr;
}

void LibraryVoice_tollan::setMemAPI(IMemAPI* memory)
{
    LibraryProgram::setMemAPI(memory);
    // This method may run again with another memory. Dropping both connections first avoids double
    // ones, and keeps setChecked below from reaching autoAudition through an old connection.
    disconnect(buttonAudition, &QAbstractButton::toggled, this, &LibraryVoice_tollan::autoAudition);
    disconnect(m_storeFollow);
    VornIMemAPI_tollan* memoryCore = core();
    if (!memoryCore)
        return;
    // A voice stored into a bank (a rename, a Store Voice, a store the
    // instrument confirmed late) shows in the rows.
    if (VornQObject_tollan* companion = memoryCore->companion())
        m_storeFollow = connect(companion, &VornQObject_tollan::transferEnded, this,
                                [this](const Transfer::Ending& ending) {
                                    // Only endings that change a voice bank refresh the rows;
                                    // other transfers leave them alone.
                                    if (Transfer::changesVoiceBank(ending))
                                        refreshRows();
                                });
    IPrefsQuery* prefs = memoryCore->MAPI_prefs();
    // Set before the connection, so the start sends nothing.
    buttonAudition->setChecked(prefs && prefs->value(kAuditionPreference).toInt() != 0);
    connect(buttonAudition, &QAbstractButton::toggled, this, &LibraryVoice_tollan::autoAudition);
}

// ---- Lists ----------------------------------------------------------------------------------

bool LibraryVoice_tollan::currentVoice(unsigned& bank, unsigned& number) const
{
    // Reads the part's bank bytes and program and has them turned into the library's bank index.
    // On false the outputs must not be used, although number may already have been written.
    VornIMemAPI_tollan* memory = core();
    if (!memory || m_part < 0 || m_part > 15)
        return false;
    const auto p = short(m_part);
    const int msb = memory->MAPI_getIndParam(kPartVoiceBlock, kPartBankMsb, p, false, nullptr);
    const int lsb = memory->MAPI_getIndParam(kPartVoiceBlock, kPartBankLsb, p, false, nullptr);
    number = unsigned(memory->MAPI_getIndParam(kPartVoiceBlock, kPartProgram, p, false, nullptr));
    return memory->MAPI_getVoiceBankFromMSBLSB(unsigned(msb), unsigned(lsb), &bank) == S_OK;
}

QString LibraryVoice_tollan::categoryName(unsigned main) const
{
    QString name;
    if (VornIMemAPI_tollan* memory = core())
        memory->MAPI_getVoiceCategoryName(main, &name);
    return name;
}

QString LibraryVoice_tollan::subCategoryName(unsigned category) const
{
    QString name;
    if (VornIMemAPI_tollan* memory = core())
        memory->MAPI_getVoiceSubCategoryName(category / 16, category % 16, &name);
    return name;
}

QStringList LibraryVoice_tollan::categoryColumns(const CategoryEntry& entry) const
{
    QString bankName;
    if (VornIMemAPI_tollan* memory = core())
        memory->MAPI_getVoiceBankName(entry.bank, &bankName);
    // A main above kNoAssignMain has no name to ask for and shows as dashes.
    const QString other = entry.otherCategory / 16 > kNoAssignMain ? kDash : categoryName(entry.otherCategory / 16);
    // Numbers are kept from 0 and shown from 1: voice 0 appears as 1.
    return {subCategoryName(entry.category), other, bankName, QString::number(entry.number + 1)};
}

QStringList LibraryVoice_tollan::bankColumns(const QString& text, QString* name) const
{
    const VoiceNameText fields = splitVoiceNameText(text);
    if (name)
        *name = fields.name.isEmpty() ? kDash : fields.name;
    // 256 stands in for a field that is missing. Whether a name or dashes are shown depends on the
    // presence flag that mainOf and subOf receive, not on this value.
    const unsigned c1 = fields.hasFirst ? fields.first : 256;
    const unsigned c2 = fields.hasSecond ? fields.second : 256;
    auto mainOf = [&](bool present, unsigned c) { return present ? categoryName(c / 16) : kDash; };
    auto subOf = [&](bool present, unsigned c) { return present ? subCategoryName(c) : kDash; };
    // As in categoryEntries, the second category moves up when the first has no assigned main, and
    // the "2nd" column then shows dashes.
    if (c1 / 16 == kNoAssignMain)
        return {mainOf(fields.hasSecond, c2), subOf(fields.hasSecond, c2), kDash};
    // A second category that repeats the first, or has no assigned main, shows as dashes.
    const QString second = c2 != c1 && c2 / 16 != kNoAssignMain ? mainOf(fields.hasSecond, c2) : kDash;
    return {mainOf(fields.hasFirst, c1), subOf(fields.hasFirst, c1), second};
}

bool LibraryVoice_tollan::favouriteOf(unsigned bank, unsigned number, bool second) const
{
    bool a = false;
    bool b = false;
    if (VornIMemAPI_tollan* memory = core())
        memory->MAPI_getVoiceFavoritesFlag(bank, number, &a, &b);
    return second ? b : a;
}

void LibraryVoice_tollan::buildCategoryList()
{
    // The current entry and its voice are taken before the refill, which clears the list and the
    // row table.
    const int previous = categoryList->currentEntry();
    Row remembered(0, 0);
    const bool hadPrevious = previous >= 0 && previous < m_categoryRows.size();
    if (hadPrevious)
        remembered = m_categoryRows.at(previous);
    categoryList->beginRefill();
    m_categoryRows.clear();
    m_voiceList.clear();
    VornIMemAPI_tollan* memory = core();
    if (memory)
        memory->MAPI_getVoiceList(m_voiceList);
    // The lookup keeps a copy of the memory pointer and leaves both flags as they are when it is
    // null.
    m_categoryEntries = categoryEntries(m_voiceList, [memory](unsigned bank, unsigned number, bool& a, bool& b) {
        if (memory)
            memory->MAPI_getVoiceFavoritesFlag(bank, number, &a, &b);
    });
    unsigned bank = 0;
    unsigned number = 0;
    const bool hasCurrent = currentVoice(bank, number);
    int found = -1;
    for (int i = 0; i < int(m_categoryEntries.size()); ++i) {
        const CategoryEntry& entry = m_categoryEntries[std::size_t(i)];
        // A voice with two categories has two entries; found keeps the first of them.
        if (found < 0 && hasCurrent && entry.bank == bank && entry.number == number)
            found = i;
        // One list entry and one row are added per category entry, so a single index fits the
        // list, m_categoryRows and m_categoryEntries. programChange, favoriteChange and
        // refreshRows depend on this.
        categoryList->addEntry(categoryName(entry.category / 16), entry.name, categoryColumns(entry), 0, false,
                               entry.favourite, entry.bank != kMixingBank);
        m_categoryRows << Row(entry.bank, entry.number);
    }
    categoryList->endRefill();
    if (found >= 0) {
        // The user stays on the listing chosen before, for instance the second one.
        if (hadPrevious && remembered == m_categoryRows.at(found) && previous < m_categoryRows.size())
            categoryList->setCurrentEntry(previous);
        else
            categoryList->setCurrentEntry(found);
    }
}

void LibraryVoice_tollan::buildBankList()
{
    bankList->beginRefill();
    m_bankRows.clear();
    m_voiceList.clear();
    VornIMemAPI_tollan* memory = core();
    if (memory)
        memory->MAPI_getVoiceList(m_voiceList);
    unsigned currentBank = 0;
    unsigned currentNumber = 0;
    const bool hasCurrent = currentVoice(currentBank, currentNumber);
    int found = -1;
    for (auto bank = m_voiceList.cbegin(); memory && bank != m_voiceList.cend(); ++bank) {
        QString bankName;
        // The voices of a bank without a readable name get neither entry nor row. refreshRows
        // skips banks by the same test, so that its running index still meets the right entries.
        if (memory->MAPI_getVoiceBankName(bank.key(), &bankName) != S_OK)
            continue;
        for (auto voice = bank.value().cbegin(); voice != bank.value().cend(); ++voice) {
            // Taken before the row is appended, so the table's size is the index this voice is
            // about to get.
            if (hasCurrent && bank.key() == currentBank && voice.key() == currentNumber)
                found = int(m_bankRows.size());
            QString name;
            QStringList columns = bankColumns(voice.value(), &name);
            columns.prepend(QString::number(voice.key() + 1));
            bool a = false;
            bool b = false;
            memory->MAPI_getVoiceFavoritesFlag(bank.key(), voice.key(), &a, &b);
            // This view has one entry per voice, so the mark shows when either of the two
            // favourite flags is set.
            bankList->addEntry(bankName, name, columns, isDrumBank(bank.key()) ? 1 : 0, isWritableBank(bank.key()),
                               a || b, false);
            m_bankRows << Row(bank.key(), voice.key());
        }
    }
    bankList->endRefill();
    if (found >= 0)
        bankList->setCurrentEntry(found);
}

// Updates texts and marks in place and does not rebuild the list, so entries keep their index. It
// suits renames and stored voices; a change in which voices exist needs a rebuild through
// updateListView.
void LibraryVoice_tollan::refreshRows()
{
    VornIMemAPI_tollan* memory = core();
    if (!memory)
        return;
    if (listMode == 1) {
        for (int i = 0; i < int(m_categoryEntries.size()); ++i) {
            CategoryEntry& entry = m_categoryEntries[std::size_t(i)];
            QString text;
            memory->MAPI_getVoiceName(entry.bank, entry.number, &text);
            const QString name = nameAfterColon(text);
            const bool favourite = favouriteOf(entry.bank, entry.number, entry.kind == 1);
            QString bankName;
            // Entries whose name and mark are unchanged are left alone. The stored entry is
            // brought up to date along with the list, so that the next comparison starts from what
            // is shown.
            if ((name != entry.name || favourite != entry.favourite) &&
                memory->MAPI_getVoiceBankName(entry.bank, &bankName) == S_OK) {
                entry.name = name;
                entry.favourite = favourite;
                categoryList->setEntry(i, name, categoryColumns(entry), favourite);
            }
        }
        categoryList->update();
    } else if (listMode == 2) {
        memory->MAPI_getVoiceList(m_voiceList);
        // Counts entries as buildBankList added them: the same map order, with the increment in
        // the inner loop, so a skipped bank uses up no index.
        int index = 0;
        for (auto bank = m_voiceList.cbegin(); bank != m_voiceList.cend(); ++bank) {
            QString bankName;
            if (memory->MAPI_getVoiceBankName(bank.key(), &bankName) != S_OK)
                continue;
            for (auto voice = bank.value().cbegin(); voice != bank.value().cend(); ++voice, ++index) {
                QString name;
                QStringList columns = bankColumns(voice.value(), &name);
                columns.prepend(QString::number(voice.key() + 1));
                bankList->setEntry(index, name, columns,
                                   favouriteOf(bank.key(), voice.key(), false) ||
                                       favouriteOf(bank.key(), voice.key(), true));
            }
        }
        bankList->update();
    }
}

void LibraryVoice_tollan::refreshList()
{
    updateListView();
}

// ---- Choosing --------------------------------------------------------------------------------

void LibraryVoice_tollan::programChange(int index)
{
    const QList<Row>* rows = shownRows();
    if (!rows || index < 0 || index >= rows->size())
        return;
    const Row row = rows->at(index);
    // With no change running or waiting, the click takes effect at once. Otherwise it is
    // remembered for voiceChangeRequest.
    if (!m_busy && !m_changePending) {
        voiceChange(int(row.first), int(row.second));
        return;
    }
    // A later click replaces a waiting one. If A is still being sent while B and C are clicked, C
    // follows A and B is dropped.
    m_pendingBank = row.first;
    m_pendingNumber = row.second;
    // One timer is enough; it reads the latest pending voice when it fires.
    if (!m_changePending) {
        m_changePending = true;
        QTimer::singleShot(kRetryMs, this, &LibraryVoice_tollan::voiceChangeRequest);
    }
}

void LibraryVoice_tollan::voiceChangeRequest()
{
    if (!m_changePending)
        return;
    // Looks again every 100 ms until the running change has ended.
    if (m_busy) {
        QTimer::singleShot(kRetryMs, this, &LibraryVoice_tollan::voiceChangeRequest);
        return;
    }
    // Cleared before the call, since events run inside voiceChange and a click that arrives there
    // must be able to set it anew.
    m_changePending = false;
    voiceChange(int(m_pendingBank), int(m_pendingNumber));
}

void LibraryVoice_tollan::voiceChange(int bank, int number)
{
    // Noted before the checks, so the choice is kept even when there is no memory or no valid part
    // to send it to.
    m_bank = bank;
    m_number = number;
    VornIMemAPI_tollan* memory = core();
    if (!memory || m_part < 0 || m_part > 15 || bank < 0 || number < 0)
        return;
    unsigned msb = 0;
    unsigned lsb = 0;
    if (memory->MAPI_getVoiceMSBLSBFromBank(unsigned(bank), &msb, &lsb) != S_OK)
        return;
    // While this is set, programChange queues clicks, and cancelClose and decideClose put
    // themselves off. It is cleared below once the call returns, if the library still exists.
    m_busy = true;
    // The voice change waits for the instrument with events running: whatever
    // frees the library meanwhile leaves nothing to touch here. The sender is a
    // member, so a copy of it runs, which outlives the library.
    QPointer<LibraryVoice_tollan> alive(this);
    if (const auto send = sendVoiceChange)
        send(m_part, msb, lsb, unsigned(number));
    else
        memory->MAPI_voiceChange(m_part, msb, lsb, unsigned(number), true, false);
    if (!alive)
        return;
    m_busy = false;
    // setPart shows the OK flash because of this flag, and cancelClose restores the part's opening
    // state only when it is set.
    m_changed = true;
}

void LibraryVoice_tollan::flashOk()
{
    m_okFlash->raise();
    m_okFlash->show();
    m_okFlash->repaint();
    if (mainEditor)
        NS_Utilities_tollan::flushScreen(mainEditor->hostWindowRef());
    // The label is the timer's context object, so if it is destroyed first the hide is not called.
    QTimer::singleShot(kOkFlashMs, m_okFlash, &QWidget::hide);
}

void LibraryVoice_tollan::setPart(int part)
{
    setPart(part, false);
}

void LibraryVoice_tollan::setPart(int part, bool silent)
{
    // Confirms the choice made for the part that is being left, before the flag is cleared for the
    // new one.
    if (m_changed)
        flashOk();
    m_part = part;
    m_changed = false;
    // The state taken here is what cancelClose puts back, so it must be captured before a voice is
    // chosen for the new part.
    if (VornIMemAPI_tollan* memory = core(); memory && part >= 0 && part <= 15)
        m_opening = PartOpeningState_tollan::capture(*memory, part, PartOpeningState_tollan::Library::Voice);
    // A silent call leaves the list as it is, and the caller has to see to its refresh.
    if (!silent)
        updateListView();
}

// ---- Closing ---------------------------------------------------------------------------------

void LibraryVoice_tollan::cancelClose()
{
    // Closing waits for a running or queued change. Otherwise that change could arrive after the
    // opening state was restored and undo the cancel.
    if (m_busy || m_changePending) {
        QTimer::singleShot(kRetryMs, this, &LibraryVoice_tollan::cancelClose);
        return;
    }
    VornIMemAPI_tollan* memory = core();
    if (memory && m_changed && m_part >= 0 && m_part <= 15) {
        // The voice change waits with events running: this library may be freed meanwhile.
        QPointer<LibraryVoice_tollan> alive(this);
        // memory is a local pointer, so the undo buffers can still be flushed below when the
        // library has gone during the restore.
        PartOpeningState_tollan::restore(m_opening, *memory, mainEditor, m_part,
                                         PartOpeningState_tollan::Library::Voice);
        if (!alive) {
            memory->MAPI_flushUndoBuffers();
            return;
        }
    }
    if (memory)
        memory->MAPI_flushUndoBuffers();
    LibraryProgram::cancelClose();
    // With part -1, currentVoice, voiceChange and the rename refuse to work until setPart names a
    // part again.
    m_part = -1;
}

void LibraryVoice_tollan::cancel()
{
    // While a name is being edited, cancel does not close the library.
    if (m_nameEditor && m_nameEditor->isVisible())
        return;
    cancelClose();
}

void LibraryVoice_tollan::decideClose()
{
    if (m_busy || m_changePending) {
        QTimer::singleShot(kRetryMs, this, &LibraryVoice_tollan::decideClose);
        return;
    }
    // With the name editor open, the request moves the focus to the library and leaves it open;
    // closing takes another request.
    if (m_nameEditor && m_nameEditor->isVisible()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // Unlike cancelClose, this keeps the chosen voice: the undo buffers are flushed and nothing is
    // restored.
    if (VornIMemAPI_tollan* memory = core())
        memory->MAPI_flushUndoBuffers();
    LibraryProgram::decideClose();
    m_part = -1;
}

// ---- Audition and favourites -------------------------------------------------------------------

void LibraryVoice_tollan::setAudition(int value)
{
    if (VornIMemAPI_tollan* memory = core())
        memory->MAPI_setIndParam(kAuditionBlock, kAuditionSwitch, 0, value, memory->MAPI_dirtyAllFlags(nullptr),
                                 IMemAPI::EPostAction_Default);
}

void LibraryVoice_tollan::autoAudition(bool on)
{
    // The instrument's switch follows the button in every case; the preference below is written
    // only when its value really changes, which saves needless writes to the settings.
    setAudition(on ? 1 : 0);
    VornIMemAPI_tollan* memory = core();
    IPrefsQuery* prefs = memory ? memory->MAPI_prefs() : nullptr;
    if (!prefs || (prefs->value(kAuditionPreference).toInt() != 0) == on)
        return;
    prefs->setValue(kAuditionPreference, QVariant(on ? 1 : 0));
    QSettings settings(QSettings::UserScope, QString::fromLatin1(NS_EditorSettings_tollan::kSettingsOrganisation),
                       QString::fromLatin1(NS_EditorSettings_tollan::kSettingsApplication));
    prefs->saveToSettings(settings);
}

void LibraryVoice_tollan::showEvent(QShowEvent* event)
{
    LibraryProgram::showEvent(event);
    // The switch is turned on while the library is open and off in closeEvent. The button and the
    // preference keep their state in between.
    if (buttonAudition->isChecked())
        setAudition(1);
}

void LibraryVoice_tollan::closeEvent(QCloseEvent* event)
{
    LibraryProgram::closeEvent(event);
    buttonFavorite->setChecked(false);
    if (buttonAudition->isChecked())
        setAudition(0);
}

void LibraryVoice_tollan::favoriteChange(int index, bool on)
{
    VornIMemAPI_tollan* memory = core();
    if (!memory || index < 0 || index >= int(m_categoryEntries.size()))
        return;
    CategoryEntry& entry = m_categoryEntries[std::size_t(index)];
    bool first = false;
    bool second = false;
    // Setting takes both flags at once, so the pair is read first and only the one for this
    // entry's kind is replaced. A voice's other category keeps its own mark.
    memory->MAPI_getVoiceFavoritesFlag(entry.bank, entry.number, &first, &second);
    (entry.kind == 1 ? second : first) = on;
    memory->MAPI_setVoiceFavoritesFlag(entry.bank, entry.number, first, second);
    // Kept in step with the list, so that refreshRows sees no difference for this entry.
    entry.favourite = on;
}

void LibraryVoice_tollan::doClearAllFavorites()
{
    VornIMemAPI_tollan* memory = core();
    if (!memory)
        return;
    if (mainEditor)
        mainEditor->waitBulk(true);
    // Sending is held while the flags are cleared. When the editor state reads 2 they then go out
    // together as one bulk.
    memory->MAPI_setStopSendMidi(true);
    memory->MAPI_clearAllVoiceFavoritesFlag();
    memory->MAPI_setStopSendMidi(false);
    // In the other case nothing is sent, so the wait begun above has to be ended here.
    if (memory->MAPI_getIndParam(kEditorStateBlock, kEditorOnline, 0, false, nullptr) == 2)
        NS_MainEditor_tollan::sendBulkUnderWait(mainEditor, memory, kFavouritesBulkType, "the cleared favourites");
    else if (mainEditor)
        mainEditor->waitBulk(false);
    updateListView();
}

// ---- Renaming --------------------------------------------------------------------------------

bool LibraryVoice_tollan::isUserEntryAt(const QPoint& globalPosition) const
{
    CLibraryList_tollan* shown = listMode == 1 ? categoryList : listMode == 2 ? bankList : nullptr;
    const QList<Row>* rows = shownRows();
    if (!shown || !rows)
        return false;
    const QPoint local = shown->mapFromGlobal(globalPosition);
    const int entry = shown->entryAt(local);
    // Stored whatever the answer is, and even though the method is const: doRename without an
    // index works on the entry that was last asked about here.
    m_renameEntry = entry;
    return entry >= 0 && entry < rows->size() && isWritableBank(rows->at(entry).first) &&
           shown->nameRect(entry).contains(local);
}

void LibraryVoice_tollan::doRename()
{
    // -1 keeps the entry that isUserEntryAt remembered; an index of 0 or above replaces it.
    doRename(-1);
}

void LibraryVoice_tollan::doRename(int index)
{
    if (index >= 0)
        m_renameEntry = index;
    CLibraryList_tollan* shown = listMode == 1 ? categoryList : listMode == 2 ? bankList : nullptr;
    const QList<Row>* rows = shownRows();
    VornIMemAPI_tollan* memory = core();
    // A rename does not start during a drag, and a remembered entry may lie outside the table once
    // the list has changed.
    if (!shown || !rows || !memory || m_drag || m_renameEntry < 0 || m_renameEntry >= rows->size())
        return;
    const Row row = rows->at(m_renameEntry);
    if (!isWritableBank(row.first))
        return;
    QString text;
    if (memory->MAPI_getVoiceName(row.first, row.second, &text) != S_OK)
        return;
    // The cover lies over the whole library and takes the clicks while a name is edited. It is
    // raised before the editor, which is raised later and so ends up on top.
    cover->setGeometry(rect());
    cover->raise();
    cover->show();
    shown->setCurrentEntry(m_renameEntry);
    // Built at the first rename and then reused, so its font, colours and connections are set up
    // once.
    if (!m_nameEditor) {
        m_nameEditor = new CNameEditor_tollan(this);
        connect(m_nameEditor, &CNameEditor_tollan::abortEdit, this, &LibraryVoice_tollan::nameEditorAbort);
        connect(m_nameEditor, &CNameEditor_tollan::acceptEdit, this, &LibraryVoice_tollan::nameEditorAccept);
        QFont font(QStringLiteral("NEBLA QE font 7 Reg"));
        font.setPixelSize(7);
        font.setStyleStrategy(QFont::PreferQuality);
        font.setWeight(QFont::Normal);
        font.setItalic(false);
        font.setUnderline(false);
        font.setStrikeOut(false);
        m_nameEditor->setFont(font);
        QPalette palette = m_nameEditor->palette();
        palette.setColor(QPalette::All, QPalette::Base, QColor(204, 255, 255));
        palette.setColor(QPalette::All, QPalette::Text, QColor(10, 14, 21));
        palette.setColor(QPalette::All, QPalette::Highlight, QColor(0, 51, 153));
        palette.setColor(QPalette::All, QPalette::HighlightedText, QColor(0, 255, 255));
        m_nameEditor->setPalette(palette);
        m_nameEditor->setFrame(false);
        m_nameEditor->setMaxLength(kNameEditorMaxLength);
        // The list shows names without the spaces around them; a new name is
        // stored the same way, by the rule every name field keeps.
        m_nameEditor->setTrancateMode(CNameEditor_tollan::TrancateBothSpaces);
    }
    // nameRect is in the list's coordinates, while the editor is a child of the library; adding
    // the list's position converts between them.
    QRect geometry = shown->nameRect(m_renameEntry).translated(shown->pos());
    geometry.setLeft(geometry.left() - 2);
    m_nameEditor->setGeometry(geometry);
    QString shownName = nameAfterColon(text);
    m_nameEditor->setText(shownName);
    m_nameEditor->raise();
    m_nameEditor->show();
    m_nameEditor->activateWindow();
    m_nameEditor->setFocus(Qt::OtherFocusReason);
}

void LibraryVoice_tollan::nameEditorAccept()
{
    const QList<Row>* rows = shownRows();
    VornIMemAPI_tollan* memory = core();
    // Everything is checked again, because the rows or the part may have changed since the editor
    // was opened.
    if (m_nameEditor && rows && memory && m_part >= 0 && m_part <= 15 && m_renameEntry >= 0 &&
        m_renameEntry < rows->size() && isWritableBank(rows->at(m_renameEntry).first)) {
        const Row row = rows->at(m_renameEntry);
        unsigned msb = 0;
        unsigned lsb = 0;
        QString text;
        if (memory->MAPI_getVoiceMSBLSBFromBank(row.first, &msb, &lsb) == S_OK &&
            memory->MAPI_getVoiceName(row.first, row.second, &text) == S_OK) {
            // The voice change and the store wait for the instrument with events
            // running: what they need is taken first, so that the rename is made
            // although the library is freed meanwhile, which is not touched then.
            QPointer<LibraryVoice_tollan> alive(this);
            const int part = m_part;
            const QString name = m_nameEditor->trancated(m_nameEditor->text());
            // Renaming goes through the part: the voice is loaded into it, gets its new name there
            // and is stored back into its own slot. This order matters, as storing earlier would
            // save the old name.
            memory->MAPI_voiceChange(part, msb, lsb, row.second, true, false);
            memory->MAPI_setStringParam(kVoiceCommonBlock, kVoiceName, short(part), name);
            const auto bank = static_cast<VoiceBank::Bank>(row.first);
            // Outside voice mode the store needs the part as well, since it takes the voice from
            // there.
            if (memory->MAPI_isVoiceMode())
                memory->MAPI_storeVoice(bank, int(row.second));
            else
                memory->MAPI_storeMixVoice(part, bank, int(row.second));
            if (!alive)
                return;
            refreshRows();
        }
    }
    // Also reached when the checks above fail, so accepting closes the editor and uncovers the
    // library in that case too.
    if (m_nameEditor)
        m_nameEditor->hide();
    cover->hide();
}

void LibraryVoice_tollan::nameEditorAbort()
{
    if (m_nameEditor)
        m_nameEditor->hide();
    cover->hide();
}

// ---- Copy, paste and drag ------------------------------------------------------------------------

int LibraryVoice_tollan::buildVoiceMimeData(QMimeData** out, QStringList* names) const
{
    // Cleared first, so that callers can test or delete the pointer after every way out. The
    // result is the number of voices in the block; with 0 no mime object is made.
    if (out)
        *out = nullptr;
    const QList<Row>* rows = shownRows();
    VornIMemAPI_tollan* memory = core();
    CLibraryList_tollan* shown = listMode == 1 ? categoryList : listMode == 2 ? bankList : nullptr;
    if (!rows || !memory || !shown)
        return 0;
    NS_MainEditor_tollan::VoiceClipboard clip;
    // Marks the block as coming from this editor. The drop checks and pasteVoiceData compare it to
    // tell a move inside a bank from a copy.
    clip.source = mainEditor ? mainEditor->voiceClipboardSource() : 0;
    // A voice whose data or name cannot be read is left out of the block. The record's name is the
    // full text with its category numbers, not just the part after the colon.
    auto append = [&](const Row& row) {
        QByteArray data;
        QString text;
        if (memory->MAPI_getBankVoiceParam(data, static_cast<VoiceBank::Bank>(row.first), int(row.second)) != S_OK ||
            memory->MAPI_getVoiceName(row.first, row.second, &text) != S_OK)
            return false;
        clip.records.push_back({row.first, row.second, text.toLatin1(), data, false});
        return true;
    };
    const QList<int> selected = shown->selectedEntries();
    // With nothing selected, the bank view copies the current folder as a whole bank. The category
    // view has no such meaning and gives nothing.
    if (selected.isEmpty()) {
        if (listMode != 2)
            return 0;
        const int entry = bankList->currentFolderFirstEntry();
        if (entry < 0 || entry >= m_bankRows.size())
            return 0;
        const unsigned bank = m_bankRows.at(entry).first;
        clip.wholeBank = 1;
        clip.drum = isDrumBank(bank) ? 1 : 0;
        for (const Row& row : m_bankRows)
            if (row.first == bank)
                append(row);
        // A whole bank is dragged under the bank's name instead of a list of its voices.
        if (names) {
            QString bankName;
            memory->MAPI_getVoiceBankName(bank, &bankName);
            *names = QStringList{bankName};
        }
    } else {
        const unsigned firstBank = selected.first() < rows->size() ? rows->at(selected.first()).first : 0;
        for (int entry : selected) {
            if (entry < 0 || entry >= rows->size())
                continue;
            const Row row = rows->at(entry);
            // One voice from another bank marks the block as mixed, which later rules out a
            // reordering drop.
            if (row.first != firstBank)
                clip.mixedBanks = 1;
            // The drum flag follows the first voice that really went into the block.
            if (append(row) && clip.records.size() == 1)
                clip.drum = isDrumBank(row.first) ? 1 : 0;
        }
        if (names) {
            names->clear();
            for (std::size_t i = 0; i < clip.records.size() && i < std::size_t(15); ++i)
                *names << nameAfterColon(QString::fromLatin1(clip.records[i].name));
        }
    }
    if (clip.records.empty())
        return 0;
    // The caller owns the new object until it passes it to the clipboard or a drag.
    if (out) {
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(NS_MainEditor_tollan::kVoiceClipboardMimeType),
                      NS_MainEditor_tollan::encodeVoiceClipboard(clip));
        *out = mime;
    }
    return int(clip.records.size());
}

bool LibraryVoice_tollan::canCopy() const
{
    CLibraryList_tollan* shown = listMode == 1 ? categoryList : listMode == 2 ? bankList : nullptr;
    if (!shown)
        return false;
    // Mirrors the cases buildVoiceMimeData can serve: selected entries in either view, or a
    // current folder in the bank view.
    if (!shown->selectedEntries().isEmpty())
        return true;
    return listMode == 2 && bankList->currentFolderFirstEntry() >= 0;
}

void LibraryVoice_tollan::doCopy()
{
    CLibraryList_tollan* shown = listMode == 1 ? categoryList : listMode == 2 ? bankList : nullptr;
    if (!shown)
        return;
    shown->flashSelection();
    QMimeData* mime = nullptr;
    // The clipboard takes ownership on success. On the other branch the pointer is usually null,
    // for which delete does nothing.
    if (buildVoiceMimeData(&mime, nullptr) >= 1 && mime)
        QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    else
        delete mime;
}

bool LibraryVoice_tollan::storedVoiceLengthFits(unsigned bank, qsizetype length) const
{
    // A stored voice of the same kind, from a preset bank that always has one.
    VornIMemAPI_tollan* memory = core();
    // The length is compared with a real stored voice rather than a constant: voice 0 of bank 13
    // for a drum bank, of bank 0 otherwise. If that sample cannot be read, no length fits.
    QByteArray sample;
    const auto presetBank = static_cast<VoiceBank::Bank>(isDrumBank(bank) ? 13 : 0);
    return memory && memory->MAPI_getBankVoiceParam(sample, presetBank, 0) == S_OK && sample.size() == length;
}

bool LibraryVoice_tollan::acceptsOn(int entry, const QMimeData* data, QByteArray* bytesOut) const
{
    // The common test for paste and both kinds of drop. It reads fixed header fields only; the
    // full decoding follows in pasteVoiceData.
    const QByteArray bytes = clipboardBytes(data);
    if (bytes.size() < kHeaderAndRecord || entry < 0 || entry >= m_bankRows.size())
        return false;
    const unsigned bank = m_bankRows.at(entry).first;
    if (!isWritableBank(bank))
        return false;
    const auto drum = qFromLittleEndian<UINT32>(bytes.constData() + 8);
    const auto count = qFromLittleEndian<UINT32>(bytes.constData() + 12);
    // Drum voices go to drum banks and normal ones to normal banks: a block with drum 1 is refused
    // on bank 8 and accepted on bank 14.
    if ((drum == 1) != isDrumBank(bank))
        return false;
    // While a search word is set, exactly one voice is accepted; otherwise one or more.
    if (searchWord->text().isEmpty() ? count < 1 : count != 1)
        return false;
    if (bytesOut)
        *bytesOut = bytes;
    return true;
}

bool LibraryVoice_tollan::canPaste() const
{
    if (listMode != 2 || !bankList)
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const QByteArray bytes = clipboardBytes(data);
    if (bytes.size() < kHeaderAndRecord)
        return false;
    // A whole-bank block aims at the start of the current folder, other blocks at the current
    // entry.
    const int target = bytes.at(4) != 0 ? bankList->currentFolderFirstEntry() : bankList->currentEntry();
    return acceptsOn(target, data, nullptr);
}

void LibraryVoice_tollan::doPaste()
{
    if (!core() || !bankList || listMode != 2)
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const QByteArray bytes = clipboardBytes(data);
    if (bytes.size() < kHeaderAndRecord)
        return;
    const bool whole = bytes.at(4) != 0;
    const int target = whole ? bankList->currentFolderFirstEntry() : bankList->currentEntry();
    // Checked here as well as in canPaste, since the clipboard or the current entry may have
    // changed since the menu was updated.
    if (!acceptsOn(target, data, nullptr))
        return;
    if (whole) {
        bankList->flashFolderOf(target);
    } else {
        // The flash covers as many entries as there are records, cut off at the end of the folder.
        const auto count = qFromLittleEndian<UINT32>(bytes.constData() + 12);
        bankList->flashEntries(bankList->folderMembersFrom(target).mid(0, int(count)));
    }
    // true marks a paste, which overwrites from the target on and does not reorder the bank as a
    // drag may.
    pasteVoiceData(data, target, true);
}

bool LibraryVoice_tollan::acceptsFolderDrop(int entry, const QMimeData* data, Qt::DropAction* action) const
{
    QByteArray bytes;
    // Folders take whole-bank blocks and entries take the others, so a given block is accepted by
    // one of the two drop checks at most.
    if (!acceptsOn(entry, data, &bytes) || bytes.at(4) == 0)
        return false;
    const auto source = qFromLittleEndian<UINT32>(bytes.constData());
    const auto firstBank = qFromLittleEndian<UINT32>(bytes.constData() + 16);
    // A bank dropped on itself from this same editor would change nothing and is refused. Offset
    // 16 is the first record's bank, right after the header.
    if (mainEditor && source == mainEditor->voiceClipboardSource() && firstBank == m_bankRows.at(entry).first)
        return false;
    if (action)
        *action = Qt::CopyAction;
    return true;
}

bool LibraryVoice_tollan::acceptsEntryDrop(int entry, const QMimeData* data, Qt::DropAction* action) const
{
    QByteArray bytes;
    if (!acceptsOn(entry, data, &bytes) || bytes.at(4) != 0)
        return false;
    if (!action)
        return true;
    const Row target = m_bankRows.at(entry);
    // A move is offered for a block from this editor that is not mixed and stays in its bank, the
    // same case in which pasteVoiceData reorders. Other drops are copies.
    const bool ours = mainEditor && qFromLittleEndian<UINT32>(bytes.constData()) == mainEditor->voiceClipboardSource();
    NS_MainEditor_tollan::VoiceClipboard clip;
    if (ours && NS_MainEditor_tollan::decodeVoiceClipboard(bytes, clip) == NS_MainEditor_tollan::VoiceClipboardError::None) {
        // A drop on one of the dragged voices is refused.
        for (const auto& record : clip.records)
            if (record.bank == target.first && record.number == target.second)
                return false;
    }
    // Read a byte at a time through at(): acceptsOn checked the size where the compiler cannot see it.
    UINT32 firstBank = 0;
    // Starts with the highest of the four bytes, so bytes 08 00 00 00 give 8.
    for (int i = 3; i >= 0; --i)
        firstBank = (firstBank << 8) | UINT8(bytes.at(16 + i));
    *action = ours && bytes.at(5) == 0 && firstBank == target.first ? Qt::MoveAction : Qt::CopyAction;
    return true;
}

void LibraryVoice_tollan::doFolderDrop(int index, const QMimeData* pMimeData)
{
    bankList->flashFolderOf(index);
    // false marks a drop; for whole banks it makes no difference, as they are written before the
    // reordering is considered.
    pasteVoiceData(pMimeData, index, false);
}

void LibraryVoice_tollan::doItemDrop(int index, const QMimeData* pMimeData)
{
    const QByteArray bytes = clipboardBytes(pMimeData);
    // These checks guard the flash alone. pasteVoiceData makes its own before it writes.
    if (index >= 0 && index < bankList->entryCount() && bytes.size() >= kHeaderAndRecord) {
        const auto count = qFromLittleEndian<UINT32>(bytes.constData() + 12);
        bankList->flashEntries(bankList->folderMembersFrom(index).mid(0, int(count)));
    }
    pasteVoiceData(pMimeData, index, false);
}

namespace {

// One voice written into a bank slot; online it is queued for the instrument,
// which may wait for the transfer flag with events running.
struct VoiceWrite {
    // The full name text as it stands in the block, category numbers included.
    QByteArray name;
    QByteArray data;
    unsigned bank = 0;
    unsigned number = 0;
};

void writeVoice(VornIMemAPI_tollan* memory, const VoiceWrite& voice)
{
    // The voice is const here, so the call gets a copy that it can modify.
    QByteArray data = voice.data;
    memory->MAPI_setBankVoiceParam(voice.name.constData(), data, static_cast<VoiceBank::Bank>(voice.bank),
                                   int(voice.number));
}

} // namespace

void LibraryVoice_tollan::pasteVoiceData(const QMimeData* data, int target, bool fromPaste)
{
    // Declared first, so the cursor is restored on each of the returns below.
    WaitCursorScope waitCursor;
    VornIMemAPI_tollan* memory = core();
    const QByteArray bytes = clipboardBytes(data);
    if (!memory || bytes.size() < kHeaderAndRecord || target < 0 || target >= m_bankRows.size()) {
        refreshRows();
        return;
    }
    // The whole block is checked before anything is written: foreign bytes
    // never become a voice.
    NS_MainEditor_tollan::VoiceClipboard clip;
    QString reason;
    if (NS_MainEditor_tollan::readVoiceClipboard(bytes, clip, &reason) != NS_MainEditor_tollan::VoiceClipboardError::None) {
        qCWarning(lcVoiceLibrary) << "voices refused:" << reason;
        refreshRows();
        return;
    }
    const unsigned targetBank = m_bankRows.at(target).first;
    // All records are measured before the first write, so one with the wrong length stops the
    // whole paste and leaves the bank as it was. Holes and records without data are not measured.
    for (const auto& record : clip.records)
        if (!record.hole && !record.data.isEmpty() && !storedVoiceLengthFits(targetBank, record.data.size())) {
            qCWarning(lcVoiceLibrary) << "voices refused: a record of" << record.data.size()
                                      << "bytes is no stored voice of bank" << targetBank;
            refreshRows();
            return;
        }
    // The writes and the send wait for the instrument with events running:
    // what they need is taken first, so that a library freed meanwhile leaves
    // no bank half written, and it is not touched once it is gone.
    QPointer<LibraryVoice_tollan> alive(this);
    // Pairs entries and records by position and stops at the shorter list. A hole uses up its
    // place without a write: records A, hole, B on entries 5, 6, 7 write 5 and 7 and leave 6
    // alone. Bank and number are copied, so the writes no longer need the rows.
    auto writesTo = [&](const QList<int>& entries) {
        std::vector<VoiceWrite> writes;
        const std::size_t pairs = std::min(std::size_t(entries.size()), clip.records.size());
        for (std::size_t i = 0; i < pairs; ++i) {
            const auto& record = clip.records[i];
            const int entry = entries.at(int(i));
            if (record.hole || entry < 0 || entry >= m_bankRows.size())
                continue;
            writes.push_back({record.name, record.data, m_bankRows.at(entry).first, m_bankRows.at(entry).second});
        }
        return writes;
    };
    if (clip.wholeBank) {
        // The list of writes is complete before the first one runs, so the loop goes on without
        // the library if it is freed meanwhile.
        for (const VoiceWrite& voice : writesTo(bankList->folderMembersOf(target)))
            writeVoice(memory, voice);
        if (alive)
            bankList->selectFolderOf(target);
        // Called after the last write, and through the local pointer, as the library may be gone
        // by now.
        memory->MAPI_synchronousBulkSendStart();
        if (alive)
            refreshRows();
        return;
    }
    // A drag inside its own bank moves the voices around the dropped ones first.
    QList<unsigned> order;
    int k = 0;
    const bool ours = mainEditor && clip.source == mainEditor->voiceClipboardSource();
    // Reordering needs a drop, a block from this editor and unmixed voices from the very bank they
    // are dropped on. In other cases order stays empty and the voices overwrite from the target
    // on.
    if (ours && clip.mixedBanks == 0 && clip.records.front().bank == targetBank && !fromPaste) {
        QList<unsigned> dragged;
        for (const auto& record : clip.records)
            dragged << record.number;
        const QList<int> folder = bankList->folderMembersOf(target);
        // The folder's voice numbers in list order, the form in which reorderedBank takes the
        // bank.
        QList<unsigned> numbers;
        for (int entry : folder)
            if (entry >= 0 && entry < m_bankRows.size())
                numbers << m_bankRows.at(entry).second;
        order = reorderedBank(numbers, dragged, m_bankRows.at(target).second, &k);
        // The dragged voices start at slot k, which may lie before the entry they were dropped on.
        // With 1 and 2 dropped on 4 in a bank of six, k is 2, so target moves to the row of voice
        // 2.
        for (int i = 0; i < m_bankRows.size(); ++i)
            if (m_bankRows.at(i).first == targetBank && m_bankRows.at(i).second == unsigned(k)) {
                target = i;
                break;
            }
    }
    // Fills slot i with the voice that order names for it, read from the bank at that moment. It
    // must therefore run before that source slot is overwritten. A voice already in place is
    // skipped.
    auto move = [&](int i) {
        if (order.at(i) == unsigned(i))
            return;
        VoiceWrite voice{{}, {}, targetBank, unsigned(i)};
        QString text;
        if (memory->MAPI_getBankVoiceParam(voice.data, static_cast<VoiceBank::Bank>(targetBank), int(order.at(i))) ==
                S_OK &&
            memory->MAPI_getVoiceName(targetBank, order.at(i), &text) == S_OK) {
            voice.name = text.toLatin1();
            writeVoice(memory, voice);
        }
    };
    const QList<int> from = bankList->folderMembersFrom(target);
    // Collected before the moves, which may run events and free the library and its rows.
    const std::vector<VoiceWrite> writes = writesTo(from);
    if (!order.isEmpty()) {
        // Slots before k take voices from the same or a higher slot, so going upwards reads each
        // source before it is overwritten.
        for (int i = 0; i < k; ++i)
            move(i);
        // Behind the dragged block the sources lie at the same or a lower slot, so this goes
        // downwards. With voice 4 dropped on 1 in a bank of six, the order is 0, 4, 1, 2, 3, 5:
        // slot 4 takes 3, slot 3 takes 2, slot 2 takes 1.
        for (int i = int(order.size()) - 1; i >= k + int(clip.records.size()); --i)
            move(i);
    }
    // The dragged voices come last and from the block's own data, so it does not matter that the
    // moves have overwritten their old slots.
    for (const VoiceWrite& voice : writes)
        writeVoice(memory, voice);
    memory->MAPI_synchronousBulkSendStart();
    if (alive)
        showPasted(from, clip.records.size());
}

void LibraryVoice_tollan::showPasted(const QList<int>& from, std::size_t count)
{
    QPointer<LibraryVoice_tollan> alive(this);
    if (!from.isEmpty() && count > 0) {
        const QList<int> written = from.mid(0, int(count));
        bankList->selectEntries(written);
        const Row first = m_bankRows.at(written.first());
        // Chooses the first pasted voice for the part. The call runs events while it waits, so the
        // guard is tested before the rows are refreshed.
        voiceChange(int(first.first), int(first.second));
        if (!alive)
            return;
    }
    refreshRows();
}

void LibraryVoice_tollan::startVoiceDrag()
{
    // One drag at a time, and none while a name is being edited.
    if (m_drag || (m_nameEditor && m_nameEditor->isVisible()))
        return;
    QMimeData* mime = nullptr;
    QStringList names;
    if (buildVoiceMimeData(&mime, &names) < 1 || !mime) {
        delete mime;
        return;
    }
    // Remembered because the drag runs events until it ends, and the view may be switched
    // meanwhile.
    const int mode = listMode;
    auto* drag = new QDrag(this);
    // Set for as long as the drag runs; doRename and this method refuse to start while it is.
    m_drag = drag;
    // The drag takes ownership of the mime object.
    drag->setMimeData(mime);
    drag->setPixmap(voiceDragImage(names));
    const Qt::DropAction result =
        runDrag ? runDrag(drag) : drag->exec(Qt::CopyAction | Qt::MoveAction);
    if (result == Qt::IgnoreAction) {
        // The press counts as a click.
        if (mode == 1)
            categoryList->commitCurrent();
        else if (mode == 2)
            bankList->commitCurrent();
    }
    // Deletion is left to the event loop, and the pointer is cleared so that the next drag or
    // rename can start.
    if (m_drag)
        m_drag->deleteLater();
    m_drag = nullptr;
}
