// Names, lists and display strings: the texts the pages and add-ons show for the
// instrument's data. Fixed names come from the name tables, names of content
// from the content server through the instrument assistant, value texts from
// the model service with the editor's own rules in front of it.
#include "console/VornIMemAPI.h"

#include "console/VornAssistant.h"
#include "console/VornNameTables.h"
#include "framework/modelservice/ModelServiceAssistant.h"
#include "framework/memapi/ApiMutexScope.h"
#include "services/model/ModelPart.h"

#include <QByteArray>

#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace {

using Vorn_Names::NameList;

// Addresses the display rules look at (block, parameter).
constexpr short kNamesSystemParam8 = 1;
constexpr short kNamesSystemParam16 = 2;
constexpr short kNamesMasterTune = 1;
constexpr short kNamesMasterEffect = 44;
constexpr short kNamesMultiPart = 47;
constexpr short kNamesOutputSelect = 24;
constexpr short kNamesArpeggioCommon = 51;
constexpr short kNamesSynchroQuantizeValue = 2;
constexpr short kNamesArpeggioPart = 53;
constexpr short kNamesQuantizeValue = 14;
constexpr short kNamesVoiceCommon = 58;
constexpr short kNamesVoiceName = 1;
constexpr short kNamesVoiceCommonParam8 = 59;
constexpr short kNamesLfoPhase = 54;
constexpr short kNamesVoiceInsertion = 60;
constexpr short kNamesConnectType = 1;
constexpr short kNamesInsertionA = 61;
constexpr short kNamesInsertionB = 62;
// The same index holds the type in blocks 44, 61 and 62, so one lambda in namesConvertsCharacters
// can read it for each of them.
constexpr short kNamesTypeIndex = 3;
constexpr short kNamesFirstElement = 63;
constexpr short kNamesLastElement = 135;
constexpr short kNamesCommonLfoPhaseOffset = 133;

// The value shown as "+0.0". With steps of a tenth, the range 0 to 2047 runs from "-102.4" to
// "+102.3".
constexpr int kNamesMasterTuneCentre = 1024;
constexpr int kNamesMasterTuneTop = 2047;
constexpr UINT32 kNamesPartSum = 16;
// Used as a leaf index to address a node as a whole instead of one of its parameters; the effect
// type names are asked for this way.
constexpr UINT32 kNamesWholeBlock = 0xFFFFFFFFu;

// What one of the editor's own display rules made of a value.
enum class NamesRule { Next, Done, Fail };

// Common path of the fixed-name getters. A null pointer or a number without a name gives E_FAIL,
// and name is written only on success, so a caller may put its own placeholder there after a
// failure.
HRESULT namesFixed(NameList list, unsigned number, QString* name) {
    if (!name) return E_FAIL;
    const char* fixed = Vorn_Names::listName(list, number);
    if (!fixed) return E_FAIL;
    *name = QString::fromLatin1(fixed);
    return S_OK;
}

bool namesIsOneOf(short parameter, std::initializer_list<short> parameters) {
    for (short candidate : parameters)
        if (candidate == parameter) return true;
    return false;
}

// The sign comes from the format and the digits from the magnitude, because integer division drops
// the sign of small offsets: 1019 gives d = -5 and -5 / 10 is 0, yet the text must read "-0.5". In
// the other direction 1147 gives d = 123 and "+12.3".
QString namesMasterTune(int value) {
    const int d = value - kNamesMasterTuneCentre;
    const int magnitude = std::abs(d);
    return QString::asprintf(d < 0 ? "-%d.%d" : "+%d.%d", magnitude / 10, magnitude % 10);
}

// "InsA " or "InsB " and the name of the effect parameter for the type the part's
// insertion block holds now; Next when that type has no names.
NamesRule namesInsertionParameter(const VornIMemAPI_tollan& object, short part, bool insertionB,
                                  UINT32 effectParameter, QString& text) {
    // The type is read anew on each call, since the same parameter number has a different name
    // under another effect type.
    SINT32 result = 0;
    const int type = object.MAPI_getIndParam(insertionB ? kNamesInsertionB : kNamesInsertionA,
                                             kNamesTypeIndex, part, false, &result);
    QString name;
    // The sign of the type is tested before the cast to unsigned. On this way out text has not
    // been touched, and Next hands the value on to the later stages of the display string.
    if (result != S_OK || type < 0 ||
        !Vorn_Names::insertionParameterName(UINT32(type), effectParameter, name))
        return NamesRule::Next;
    text = (insertionB ? QStringLiteral("InsB ") : QStringLiteral("InsA ")) + name;
    return NamesRule::Done;
}

// Display conversion applies to these texts; effect parameters only while their
// block holds the effect type whose texts use the instrument's font.
bool namesConvertsCharacters(const VornIMemAPI_tollan& object, short part, short block, short parameter) {
    // The order of the two tests matters: the call fills result, and && evaluates from left to
    // right, so result is tested only after it has been set.
    auto typeIs = [&](short typeBlock, int type) {
        SINT32 result = 0;
        return object.MAPI_getIndParam(typeBlock, kNamesTypeIndex, part, false, &result) == type &&
               result == S_OK;
    };
    // The two groups belong to different types. In block 61, for example, parameter 6 is converted
    // while the type is 32 and left alone while it is 34; parameter 9 is the other way round.
    const bool pairParameter = parameter == 6 || parameter == 7;
    const bool tripleParameter = namesIsOneOf(parameter, {9, 13, 17});
    switch (block) {
    case kNamesMasterEffect:
        return (pairParameter && typeIs(block, 2)) || (tripleParameter && typeIs(block, 3));
    case kNamesInsertionA:
    case kNamesInsertionB:
        return (pairParameter && typeIs(block, 32)) || (tripleParameter && typeIs(block, 34));
    case kNamesArpeggioCommon:
        return parameter == kNamesSynchroQuantizeValue;
    case kNamesArpeggioPart:
        return parameter == kNamesQuantizeValue;
    case kNamesVoiceCommonParam8:
        return parameter == kNamesLfoPhase;
    case kNamesVoiceInsertion:
        return parameter == kNamesConnectType;
    default:
        // Blocks 63 to 135 share this one rule, so the range stands in for a case per block. The
        // named cases above lie outside it.
        return block >= kNamesFirstElement && block <= kNamesLastElement &&
               parameter == kNamesCommonLfoPhaseOffset;
    }
}

} // namespace

// ---- display strings --------------------------------------------------------------------------

void VornIMemAPI_tollan::convertDisplayCharacters(QString& text) {
    // Characters above 0xFF have no 8-bit code: they stay as they are. A
    // symbol outside the BMP takes two UTF-16 units.
    QString converted;
    // A first estimate only: each symbol that needs a surrogate pair makes the result one unit
    // longer than the source.
    converted.reserve(text.size());
    // The const view keeps the loop from detaching the shared string, which a range-for over a
    // non-const QString would do.
    for (const QChar character : std::as_const(text)) {
        const char32_t shown = Vorn_Names::displayCharacter(character.unicode());
        // A QChar holds 16 bits, so a larger code point has to be split; U+1D15E, for instance,
        // becomes the units D834 and DD5E. A plain cast would cut off its upper bits.
        if (QChar::requiresSurrogates(shown)) {
            converted += QChar(QChar::highSurrogate(shown));
            converted += QChar(QChar::lowSurrogate(shown));
        } else {
            converted += QChar(static_cast<char16_t>(shown));
        }
    }
    text = converted;
}

// Three stages, and the first that claims the value decides: the editor's own texts, then the
// names of effect types, then the model service's text with corrections. The first stage reports
// through rule: Done and Fail end the call, Next lets the value go on.
HRESULT VornIMemAPI_tollan::MAPI_getDisplayStringForValue(short part, int tableId, QString* text,
                                                          QPixmap* pixmap, int value, int extra, short block,
                                                          short parameter) const {
    // The leaf values the rules read; false when the address has no leaf.
    auto leafValue = [this](short leafBlock, short leafParameter, short leafPart, UINT32& current) {
        // The lock covers finding the leaf and reading it as one step and ends with the lambda, so
        // the name lookups of the first stage run without it.
        ApiMutexScope lock(m_apiMutex.get());
        ModelServiceAssistant_tollan* leafAssistant = assistant();
        const TMemLeaf leaf = leafFromAddress(leafBlock, leafParameter, leafPart);
        // On false, current keeps the value the caller gave it; callers must test the return value
        // before using it.
        if (!leafAssistant || leaf.isNull()) return false;
        current = leafAssistant->getCurrent(leaf);
        return true;
    };

    // 1. The editor's own texts.
    NamesRule rule = NamesRule::Next;
    // A value outside 0 to 2047 is not refused here: it goes on to the later stages like an
    // address without a rule.
    if (text && block == kNamesSystemParam16 && parameter == kNamesMasterTune && value >= 0 &&
        value <= kNamesMasterTuneTop) {
        *text = namesMasterTune(value);
        rule = NamesRule::Done;
    } else if (text && block == kNamesVoiceCommonParam8) {
        // A negative value turns into a very large unsigned number, which lies outside the ranges
        // tested below.
        const auto v = static_cast<UINT32>(value);
        if (parameter == 1 || parameter == 3) { // the two main categories
            // These parameters have no second source: a number missing from the table ends the
            // call with E_FAIL instead of trying the model service's text.
            const char* name = Vorn_Names::listName(NameList::VoiceCategory, v);
            if (name) *text = QString::fromLatin1(name);
            rule = name ? NamesRule::Done : NamesRule::Fail;
        } else if (parameter == 2 || parameter == 4) { // their subcategories
            // A subcategory number means something only within its main category, which sits one
            // parameter before it: parameter 2 reads 1, and 4 reads 3. Without that leaf there is
            // no name and the call fails.
            UINT32 main = 0;
            const char* name = leafValue(block, short(parameter - 1), part, main)
                                   ? Vorn_Names::voiceSubCategoryName(main, v)
                                   : nullptr;
            if (name) *text = QString::fromLatin1(name);
            rule = name ? NamesRule::Done : NamesRule::Fail;
        } else if (parameter >= 36 && parameter <= 51 && (parameter - 36) % 3 == 0) { // controller sources
            // Sources stand at every third parameter, 36, 39 and so on up to 51, each directly
            // followed by its destination at 37, 40 up to 52. The modulo tests pick the two series
            // apart.
            const Vorn_Names::ControllerSourceRow* source = Vorn_Names::controllerSource(v);
            UINT32 n = 0;
            // The number shown is the current setting in system block 1, read with part 0 whatever
            // part was asked for. If the source or its leaf is missing, rule stays Next and the
            // model service supplies the text.
            if (source && leafValue(kNamesSystemParam8, source->systemParameter, 0, n)) {
                // A setting of 0 reads as off. Otherwise the number is padded: 7 shows as "(07)",
                // or as "(007)" for source 4.
                if (n == 0)
                    *text = QString::asprintf("%s(off)", source->name);
                else if (v == 4)
                    *text = QString::asprintf("%s(%03u)", source->name, n);
                else
                    *text = QString::asprintf("%s(%02u)", source->name, n);
                rule = NamesRule::Done;
            }
        } else if (parameter >= 37 && parameter <= 52 && (parameter - 37) % 3 == 0) { // and destinations
            // Destinations count from 1: 1 to 16 are parameters 1 to 16 of insertion A, 17 to 32
            // those of insertion B, so 17 asks for B's parameter 1. Zero and anything above 32
            // keep Next.
            if (v >= 1 && v <= 16)
                rule = namesInsertionParameter(*this, part, false, v, *text);
            else if (v >= 17 && v <= 32)
                rule = namesInsertionParameter(*this, part, true, v - 16, *text);
        } else if (parameter == 65 || parameter == 67 || parameter == 69) { // LFO box destinations
            // The same targets counted from 0, hence offsets one higher than above: 0 is A's
            // parameter 1, 16 is B's parameter 1 and 31 its parameter 16.
            if (v <= 15)
                rule = namesInsertionParameter(*this, part, false, v + 1, *text);
            else if (v >= 16 && v <= 31)
                rule = namesInsertionParameter(*this, part, true, v - 15, *text);
        }
    }
    // Both exits leave pixmap as the caller passed it; only the model service's stage receives it.
    if (rule == NamesRule::Done) return S_OK;
    if (rule == NamesRule::Fail) return E_FAIL;

    // 2. Effect types: the model's name of the type.
    {
        // Held from the type test to the name lookup, so the leaf, its limits and its name belong
        // together. The enclosing braces release it before the model service is called.
        ApiMutexScope lock(m_apiMutex.get());
        if (m_leafMaps.typeLeaf(block, parameter, part)) {
            const TMemLeaf leaf = leafFromAddress(block, parameter, part);
            ModelServiceAssistant_tollan* typeAssistant = assistant();
            // Once the address is known to be a type leaf, nothing falls through to the third
            // stage: what is missing here is a failure.
            if (!text || leaf.isNull() || !typeAssistant) return E_FAIL;
            const UINT32 minimum = typeAssistant->getMinimum(leaf);
            const UINT32 maximum = typeAssistant->getMaximum(leaf);
            // The limits are compared as unsigned, so a negative value is turned away before the
            // cast. A leaf without a minimum has no range to check against and fails too.
            if (minimum == ModelServiceAssistant_tollan::kNoValue || value < 0 || UINT32(value) < minimum ||
                UINT32(value) > maximum)
                return E_FAIL;
            QByteArray name;
            // The name is asked of the node as a whole, not of the type's own leaf. A type without
            // a name, or with an empty one, is shown as its number and still counts as success.
            const bool named =
                typeAssistant->getNameFromValue(TMemLeaf{leaf.node, kNamesWholeBlock}, UINT32(value), name);
            *text = named && !name.isEmpty() ? QString::fromLatin1(name) : QString::number(value);
            return S_OK;
        }
    }

    // 3. The model service's text, adjusted.
    const HRESULT result = ModelServiceIMemAPI_tollan::MAPI_getDisplayStringForValue(
        part, tableId, text, pixmap, value, extra, block, parameter);
    // Any other result goes back unchanged, and the two adjustments below are left out.
    if (result != S_OK) return result;
    // Only the model service's text gets this conversion; texts of the first two stages have
    // already returned. Block 47 matches none of the conversion rules, so at most one of the two
    // adjustments applies to a value.
    if (namesConvertsCharacters(*this, part, block, parameter)) convertDisplayCharacters(*text);
    if (block == kNamesMultiPart && parameter == kNamesOutputSelect)
        Vorn_Names::adjustOutputSelectText(value, *text);
    return S_OK;
}

short VornIMemAPI_tollan::MAPI_getCategoryFromType(short block, short parameter, short part,
                                                   short type) const {
    ApiMutexScope lock(m_apiMutex.get());
    // Zero doubles as the answer for "no category": it is returned without an assistant, for an
    // address that is no effect type, and for one without a leaf.
    if (!vornAssistant() || !m_leafMaps.typeLeaf(block, parameter, part)) return 0;
    const TMemLeaf leaf = leafFromAddress(block, parameter, part);
    if (leaf.isNull()) return 0;
    // The type's leaf lives in the effect node's parameter array: the category is
    // the effect node's.
    auto* node = static_cast<ModelSrv_tollan::ModelPart*>(leaf.node);
    UINT16 category = VornAssistant_tollan::getCategoryFromType(node, static_cast<UINT16>(type));
    // The node that holds the leaf may not be the one that knows the category, so a zero is
    // followed by one more try at its parent. If that gives zero as well, zero is the answer.
    if (category == 0 && node->getParentNode())
        category =
            VornAssistant_tollan::getCategoryFromType(node->getParentNode(), static_cast<UINT16>(type));
    return static_cast<short>(category);
}

// ---- voice banks ------------------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_getVoiceBankFromMSBLSB(unsigned msb, unsigned lsb, unsigned* bank) const {
    // The bank is looked up into a local and handed out only on success. checkSelectedBank relies
    // on the failure: a part whose bank select matches no bank is given the default voice.
    UINT32 found = 0;
    if (!bank || !Vorn_Names::voiceBankFromMsbLsb(msb, lsb, found)) return E_FAIL;
    *bank = found;
    return S_OK;
}

// The reverse of MAPI_getVoiceBankFromMSBLSB. Both outputs are required, and neither is written on
// failure.
HRESULT VornIMemAPI_tollan::MAPI_getVoiceMSBLSBFromBank(unsigned bank, unsigned* msb, unsigned* lsb) const {
    const Vorn_Names::VoiceBankRow* row = Vorn_Names::voiceBank(bank);
    if (!row || !msb || !lsb) return E_FAIL;
    *msb = row->msb;
    *lsb = row->lsb;
    return S_OK;
}

int VornIMemAPI_tollan::MAPI_getVoiceBankType(VoiceBank::Bank bank) {
    const Vorn_Names::VoiceBankRow* row = Vorn_Names::voiceBank(static_cast<UINT32>(bank));
    // A bank without a row answers 0 rather than an error.
    return row ? row->type : 0;
}

bool VornIMemAPI_tollan::MAPI_canStoreVoiceBank(VoiceBank::Bank bank) {
    const Vorn_Names::VoiceBankRow* row = Vorn_Names::voiceBank(static_cast<UINT32>(bank));
    // A bank without a row counts as one that cannot be stored to.
    return row && row->storable;
}

HRESULT VornIMemAPI_tollan::MAPI_getVoiceBankName(unsigned bank, QString* name) const {
    const Vorn_Names::VoiceBankRow* row = Vorn_Names::voiceBank(bank);
    if (!row || !name) return E_FAIL;
    *name = QString::fromLatin1(row->name);
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getVoiceBankShortName(unsigned bank, QString* name) const {
    const Vorn_Names::VoiceBankRow* row = Vorn_Names::voiceBank(bank);
    if (!row || !name) return E_FAIL;
    *name = QString::fromLatin1(row->shortName);
    return S_OK;
}

// ---- fixed names ------------------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_getVoiceCategoryName(unsigned category, QString* name) const {
    const HRESULT result = namesFixed(NameList::VoiceCategory, category, name);
    // The failure is still reported, but the caller gets a text it can show. namesFixed leaves
    // name alone on failure, so the placeholder has to be set here.
    if (result != S_OK && name) *name = QString::fromLatin1(Vorn_Names::kNoAssign);
    return result;
}

HRESULT VornIMemAPI_tollan::MAPI_getVoiceSubCategoryName(unsigned category, unsigned subCategory,
                                                         QString* name) const {
    if (!name) return E_FAIL;
    // Same contract as the main category: the placeholder goes into name while the return value
    // says that no subcategory was found.
    const char* fixed = Vorn_Names::voiceSubCategoryName(category, subCategory);
    *name = QString::fromLatin1(fixed ? fixed : Vorn_Names::kNoAssign);
    return fixed ? S_OK : E_FAIL;
}

HRESULT VornIMemAPI_tollan::MAPI_getVoiceCategoryShortName(unsigned category, QString* name) const {
    // Unlike the full name, the short one has no placeholder: on failure name keeps its old text.
    return namesFixed(NameList::VoiceCategoryShort, category, name);
}

HRESULT VornIMemAPI_tollan::MAPI_getArpeggioBankName(unsigned bank, QString* name) const {
    return namesFixed(NameList::ArpeggioBank, bank, name);
}

HRESULT VornIMemAPI_tollan::MAPI_getArpeggioCategoryName(unsigned category, QString* name) const {
    return namesFixed(NameList::ArpeggioCategory, category, name);
}

HRESULT VornIMemAPI_tollan::MAPI_getArpeggioSubCategoryName(unsigned subCategory, QString* name) const {
    return namesFixed(NameList::ArpeggioSubCategory, subCategory, name);
}

HRESULT VornIMemAPI_tollan::MAPI_getWaveBankName(unsigned bank, QString* name) const {
    return namesFixed(NameList::WaveBank, bank, name);
}

HRESULT VornIMemAPI_tollan::MAPI_getWaveCategoryName(unsigned category, QString* name) const {
    return namesFixed(NameList::WaveCategory, category, name);
}

HRESULT VornIMemAPI_tollan::MAPI_getMultiBankName(unsigned bank, QString* name) const {
    return namesFixed(NameList::MultiBank, bank, name);
}

HRESULT VornIMemAPI_tollan::MAPI_getPhraseCategoryName(unsigned category, QString* name) const {
    return namesFixed(NameList::PhraseCategory, category, name);
}

HRESULT VornIMemAPI_tollan::MAPI_getPhraseName(unsigned phrase, QString* name) const {
    QString fixed;
    if (!name || !Vorn_Names::phraseName(phrase, fixed)) return E_FAIL;
    *name = fixed;
    return S_OK;
}

// ---- names of content -------------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_getVoiceName(unsigned part, QString* name) const {
    // A missing text is no success, whatever the display string would say.
    if (part >= kNamesPartSum || !name) return E_FAIL;
    SINT32 result = 0;
    // The current value is read first because the display string works on a value handed to it,
    // not on what the part holds.
    const int value = MAPI_getIndParam(kNamesVoiceCommon, kNamesVoiceName, short(part), false, &result);
    MAPI_getDisplayStringForValue(short(part), 0, name, nullptr, value, 0, kNamesVoiceCommon,
                                  kNamesVoiceName);
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getVoiceName(unsigned bank, unsigned number, QString* name) const {
    VornAssistant_tollan* contentAssistant = vornAssistant();
    unsigned msb = 0;
    unsigned lsb = 0;
    // The content server's voice number packs MSB, LSB and program into one byte each: MSB 63, LSB
    // 0 and program 5 make 4128773, or 0x3F0005. A program number above 255 would run into the
    // LSB's byte. MAPI_getVoiceList takes the same packing apart.
    if (!name || !contentAssistant || MAPI_getVoiceMSBLSBFromBank(bank, &msb, &lsb) != S_OK) return E_FAIL;
    *name = contentAssistant->getVoiceName(msb * 65536u + lsb * 256u + number).trimmed();
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getArpeggioName(unsigned number, QString* name) const {
    VornAssistant_tollan* contentAssistant = vornAssistant();
    if (!name || !contentAssistant) return E_FAIL;
    *name = contentAssistant->getArpeggioName(number).trimmed();
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getWaveName(unsigned bank, unsigned number, QString* name) const {
    VornAssistant_tollan* contentAssistant = vornAssistant();
    // Two wave banks, 0 and 1; any other is refused before the content is asked.
    if (!name || !contentAssistant || bank > 1) return E_FAIL;
    *name = contentAssistant->getWaveName(int(bank), number).trimmed();
    return S_OK;
}

// ---- lists ------------------------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_getVoiceList(QMap<unsigned, QMap<unsigned, QString>>& list) const {
    // Cleared before anything else, so no entries of an earlier call survive. Without an assistant
    // the answer is an empty list and S_OK, which the other content lists below do as well.
    list.clear();
    VornAssistant_tollan* contentAssistant = vornAssistant();
    if (!contentAssistant) return S_OK;
    QMap<UINT32, QString> voices;
    contentAssistant->getVoiceList(voices);
    for (auto it = voices.cbegin(); it != voices.cend(); ++it) {
        const UINT32 number = it.key();
        unsigned bank = 0;
        // The reverse of the packing in MAPI_getVoiceName: 0x3F0005 gives MSB 63, LSB 0 and,
        // further down, program 5. A voice whose bytes name no known bank is left out, and the
        // rest of the list goes on.
        if (MAPI_getVoiceBankFromMSBLSB((number >> 16) & 0xFF, (number >> 8) & 0xFF, &bank) != S_OK) continue;
        // The mixing bank is listed in multi mode alone, so the result depends on the mode at the
        // time of the call and a kept copy is out of date after changeMode.
        if (m_voiceMode && bank == Vorn_Names::kMixingVoiceBank) continue;
        list[bank][number & 0xFF] = it.value().trimmed();
    }
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getArpeggioList(QMap<unsigned, QString>& list) const {
    list.clear();
    VornAssistant_tollan* contentAssistant = vornAssistant();
    if (!contentAssistant) return S_OK;
    QMap<int, QString> arpeggios;
    // The keys are single running numbers and stay so: arpeggios are not divided into banks here,
    // unlike voices, waves and multis.
    contentAssistant->getArpeggioList(arpeggios);
    for (auto it = arpeggios.cbegin(); it != arpeggios.cend(); ++it)
        list[unsigned(it.key())] = it.value().trimmed();
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getWaveList(QMap<unsigned, QMap<unsigned, QString>>& list) const {
    list.clear();
    VornAssistant_tollan* contentAssistant = vornAssistant();
    if (!contentAssistant) return S_OK;
    QMap<int, QString> waves;
    contentAssistant->getWaveList(waves);
    for (auto it = waves.cbegin(); it != waves.cend(); ++it) {
        // The content numbers waves in one row; the split gives the bank and the number within it,
        // which become the outer and inner keys.
        const Vorn_Names::BankNumber wave = Vorn_Names::waveBankNumber(UINT32(it.key()));
        list[wave.bank][wave.number] = it.value().trimmed();
    }
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getMultiList(QMap<unsigned, QMap<unsigned, QString>>& list) const {
    list.clear();
    VornAssistant_tollan* contentAssistant = vornAssistant();
    if (!contentAssistant) return S_OK;
    QMap<int, QString> multis;
    contentAssistant->getMultiList(multis);
    for (auto it = multis.cbegin(); it != multis.cend(); ++it) {
        // As with the waves, one running number is split into the bank and the number within it.
        const Vorn_Names::BankNumber multi = Vorn_Names::multiBankNumber(UINT32(it.key()));
        list[multi.bank][multi.number] = it.value().trimmed();
    }
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getPhraseList(QMap<unsigned, QString>& list) const {
    list.clear();
    // Phrases count from 1 and the last number is included, so 0 is not asked for. The names come
    // from the fixed tables, which is why this list needs no assistant.
    for (UINT32 phrase = 1; phrase <= Vorn_Names::kPhraseSum; ++phrase) {
        QString name;
        // A number without a name leaves a gap in the keys; callers should go by the key, not by
        // the position in the map.
        if (Vorn_Names::phraseName(phrase, name)) list[phrase] = name;
    }
    return S_OK;
}
