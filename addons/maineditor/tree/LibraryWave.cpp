/*
 * Lets the user choose the wave of one voice element from a list ordered by category or by bank.
 * setPartElement stores the target, takes a snapshot of its parameters and refreshes the view.
 * buildList fills a list and a matching entry table in step, so programChange can turn an entry
 * index into the bank and number it writes. decideClose makes an undo step from the snapshot and
 * cancelClose writes it back, both only after programChange has set m_changed. The memory
 * interface has to be set before setPartElement, or no snapshot is taken.
 */
#include "addons/maineditor/tree/LibraryWave.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/LibraryEntryText.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/Utilities.h"

#include <QBuffer>
#include <QDataStream>
#include <QPixmap>

#include <memory>

namespace {

constexpr short kWaveEditFlagBlock = 215;
constexpr short kWaveEditFlagVoice = 4;
// Element 0 to 7 is added to the base, so the wave select lies in blocks 63 to 70 and, with the
// base 136 below, the wave number in blocks 136 to 143.
constexpr short kWaveSelectBlock = 63; // + element
constexpr short kWaveSelect = 2;
constexpr short kWaveNumberBlock = 136; // + element
constexpr short kWaveNumber = 1;
constexpr int kWaveElementSum = 8;
constexpr int kWavePartSum = 16;

} // namespace

LibraryWave::LibraryWave(QWidget* parent, MainEditorIEditorExtensions_tollan* owner) : LibraryProgram(parent, owner)
{
    label->setBackgroundPixmap(
        NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/library/nbqe_txt_wave_lib.png")));
    // refreshList has an empty body in this class, so the refresh frame of the shared form would
    // offer nothing here.
    frameRefresh->hide();
    frameFavorite->hide();
    frameAudition->hide();
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The last argument turns on commitImmediately for both lists, in line with programChange,
    // which writes each choice straight into the memory.
    categoryList = makeList(QStringLiteral("Category/Name"), 135, false, 1, true);
    categoryList->addColumn(QStringLiteral("Bank"), 73, centre);
    categoryList->addColumn(QStringLiteral("No."), 24, right);
    bankList = makeList(QStringLiteral("Bank/Name"), 135, false, -1, true);
    bankList->addColumn(QStringLiteral("No."), 24, right);
    bankList->addColumn(QStringLiteral("Category"), 83, centre);
}

bool LibraryWave::targetValid() const
{
    return m_part >= 0 && m_part < kWavePartSum && m_element >= 0 && m_element < kWaveElementSum;
}

// The fields are set before the reads because targetValid tests them and not the arguments. Each
// call replaces the snapshot and clears m_changed, so OK and Cancel go back to the latest call.
// For a target out of range the older snapshot stays in the fields, but programChange refuses that
// target, so m_changed stays false and no close path uses it.
void LibraryWave::setPartElement(int part, int element)
{
    m_part = part;
    m_element = element;
    m_changed = false;
    if (m_memAPI && targetValid()) {
        m_savedEditFlag = m_memAPI->MAPI_getIndParam(kWaveEditFlagBlock, kWaveEditFlagVoice, short(part), false, nullptr);
        m_savedWaveSelect =
            m_memAPI->MAPI_getIndParam(short(kWaveSelectBlock + element), kWaveSelect, short(part), false, nullptr);
        m_savedWaveNumber =
            m_memAPI->MAPI_getIndParam(short(kWaveNumberBlock + element), kWaveNumber, short(part), false, nullptr);
        // The whole voice is reached through VornIMemAPI_tollan only. restoreOpeningState makes
        // the same cast, so a memory of another type skips both the saving and the writing back.
        if (auto* memory = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI))
            memory->MAPI_getVoiceParam(m_savedVoice, part);
    }
    updateListView();
}

// Entry n of the table has to describe the n-th entry added to the list, so addEntry and append
// must stay paired, and both containers are emptied together before the refill.
void LibraryWave::buildList(CLibraryList_tollan* target, QList<WaveEntry>& entries, bool byCategory)
{
    target->beginRefill();
    entries.clear();
    m_waveList.clear();
    auto* memory = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI);
    if (memory)
        memory->MAPI_getWaveList(m_waveList);
    // Bank and number keys are unsigned, so -1 held in 64 bits equals none of them and no entry is
    // preselected without a target. In 32 bits it would compare equal to 4294967295.
    int64_t currentBank = -1;
    int64_t currentNumber = -1;
    if (memory && targetValid()) {
        currentBank =
            memory->MAPI_getIndParam(short(kWaveSelectBlock + m_element), kWaveSelect, short(m_part), false, nullptr);
        currentNumber =
            memory->MAPI_getIndParam(short(kWaveNumberBlock + m_element), kWaveNumber, short(m_part), false, nullptr);
    }
    int selected = -1;
    // QMap iterates in ascending key order, so entries are added by bank and then by number. A
    // bank whose name cannot be read is skipped with all its waves, in the list and the table
    // alike.
    for (auto bank = m_waveList.cbegin(); bank != m_waveList.cend(); ++bank) {
        QString bankText;
        if (!memory || memory->MAPI_getWaveBankName(bank.key(), &bankText) != S_OK)
            continue;
        for (auto wave = bank->cbegin(); wave != bank->cend(); ++wave) {
            const QString number = QString::number(wave.key());
            const NS_LibraryText_tollan::CodedName text = NS_LibraryText_tollan::splitCodedName(wave.value());
            // The dashes stay when the name carries no code or the category lookup fails. The
            // category is the code without its low four bits: code 53 gives 53 >> 4 = 3.
            QString category = QStringLiteral("--");
            if (text.hasCode) {
                QString name;
                if (memory->MAPI_getWaveCategoryName(text.code >> 4, &name) == S_OK)
                    category = name;
            }
            // Tested before the append, so the table's size is the index this wave is about to
            // get: with three entries stored, the match becomes entry 3.
            if (currentBank == int64_t(bank.key()) && currentNumber == int64_t(wave.key()))
                selected = int(entries.size());
            if (byCategory)
                target->addEntry(category, text.name, {bankText, number}, 0, false, false, false);
            else
                target->addEntry(bankText, text.name, {number, category}, 0, false, false, false);
            entries.append({bank.key(), wave.key()});
        }
    }
    target->endRefill();
    if (selected >= 0)
        target->setCurrentEntry(selected);
}

void LibraryWave::buildCategoryList()
{
    buildList(categoryList, m_categoryEntries, true);
}

void LibraryWave::buildBankList()
{
    buildList(bankList, m_bankEntries, false);
}

// The index counts entries of the view that listMode names. Any other mode has no table, and the
// call then does nothing, as it does for an index outside the table.
void LibraryWave::programChange(int index)
{
    const QList<WaveEntry>* entries = listMode == 1 ? &m_categoryEntries : listMode == 2 ? &m_bankEntries : nullptr;
    if (!m_memAPI || !entries || index < 0 || index >= entries->size() || !targetValid())
        return;
    // A copy, not a reference: the second write still has the right number even if the first one
    // led to a refill that clears the table.
    const WaveEntry wave = entries->at(index);
    const unsigned flags = m_memAPI->MAPI_dirtyAllFlags(nullptr);
    m_memAPI->MAPI_setIndParam(short(kWaveSelectBlock + m_element), kWaveSelect, short(m_part), int(wave.bank), flags,
                               IMemAPI::EPostAction_Default);
    m_memAPI->MAPI_setIndParam(short(kWaveNumberBlock + m_element), kWaveNumber, short(m_part), int(wave.number),
                               flags, IMemAPI::EPostAction_Default);
    m_changed = true;
}

// Writes the saved select and number, not the present ones, so undoing leads back to the opening
// wave. The caller has to check m_memAPI first. The inner block ends the stream before the buffer
// is closed, and release() gives up ownership, so the buffer must not be touched here afterwards.
void LibraryWave::pushUndo()
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::WriteOnly);
    {
        QDataStream stream(buffer.get());
        const IMemAPI::TSingleBaseAddress select{short(kWaveSelectBlock + m_element), short(m_part), kWaveSelect};
        const IMemAPI::TSingleBaseAddress number{short(kWaveNumberBlock + m_element), short(m_part), kWaveNumber};
        TParamInfoWriter(select, m_savedWaveSelect, &stream, kWaveSelect);
        TParamInfoWriter(number, m_savedWaveNumber, &stream, kWaveNumber);
    }
    buffer->close();
    m_memAPI->MAPI_pushUndoObject(buffer.release());
}

void LibraryWave::decideClose()
{
    // The choice the list shows is written first, so the undo step holds it.
    if (list)
        list->commitShownChoice();
    if (m_memAPI && m_changed)
        pushUndo();
    LibraryProgram::decideClose();
}

void LibraryWave::restoreOpeningState()
{
    auto* memory = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI);
    if (!memory)
        return;
    // Lives to the end of the function and so covers both writes. The edit flag comes second, so
    // it ends at its saved value whatever writing the voice does to it.
    MidiSendSuspender suspended(mainEditor, false);
    memory->MAPI_setVoiceParam(m_savedVoice, m_part);
    memory->MAPI_setIndParam(kWaveEditFlagBlock, kWaveEditFlagVoice, short(m_part), m_savedEditFlag,
                             memory->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
}

void LibraryWave::cancelClose()
{
    if (m_memAPI && m_changed)
        restoreOpeningState();
    LibraryProgram::cancelClose();
}

// The base class leaves this pure virtual, so the class needs a body to be created at all.
void LibraryWave::refreshList() {}

// Replaces the base handling, so a change of the online state has no effect on this library.
void LibraryWave::updateOnlineState(int) {}
