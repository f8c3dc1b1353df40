/*
 * Turns content types and numbers into directory names, configuration names, file names and voice
 * numbers. One constant table, reached through rowOf, drives the name look-ups, the building of
 * data file names and the way back from a file name to a number. The voice arithmetic works in
 * pages of 256 numbers, with sample voices from 0 and mixing voices from 0x80. A setCurrent call
 * stores two offsets in the model, and getVoiceContentNumber adds them to fixed alias numbers to
 * reach the page of the selected content.
 */
#include "contents/interface/Interface.h"

#include <cstdio>

namespace ContSrv_tollan {

namespace {

enum class NameKind { None, Decimal, Hex, Fixed };

struct TypeRow {
    _ContType type;
    char const* subdir;
    char const* config;
    char const* extension;
    NameKind kind;
    // A longer number is not cut: with width 3, 7 becomes "007" and 1234 stays "1234".
    int width;         // minimum digits of the number
    char const* stem;  // text between the number and the extension, or the fixed name
};

constexpr TypeRow typeRows[] = {
    {ContType_Multi, SubdirName_Multi, ConfigName_Multi, DataFileExtension_Multi, NameKind::Decimal, 3, "Template"},
    {ContType_Master, SubdirName_Master, ConfigName_Master, DataFileExtension_Master, NameKind::Decimal, 3, "Master"},
    {ContType_Performance, SubdirName_Performance, ConfigName_Performance, DataFileExtension_Performance,
     NameKind::Decimal, 3, "Performance"},
    {ContType_Voice, SubdirName_Voice, ConfigName_Voice, DataFileExtension_Voice, NameKind::Hex, 6, "Voice"},
    {ContType_Waveform, SubdirName_Waveform, ConfigName_Waveform, DataFileExtension_Waveform, NameKind::Decimal, 4,
     "Waveform"},
    {ContType_Arpeggio, SubdirName_Arpeggio, ConfigName_Arpeggio, DataFileExtension_Arpeggio, NameKind::Decimal, 3,
     "Arpeggio"},
    {ContType_Pattern, SubdirName_Pattern, ConfigName_Pattern, DataFileExtension_Pattern, NameKind::Decimal, 3,
     "Pattern"},
    {ContType_Song, SubdirName_Song, ConfigName_Song, DataFileExtension_Song, NameKind::Decimal, 3, "Song"},
    {ContType_PresetWaveform, SubdirName_Waveform, ConfigName_Waveform, DataFileExtension_Waveform, NameKind::None,
     0, ""},
    {ContType_PresetArpeggio, SubdirName_Arpeggio, ConfigName_Arpeggio, DataFileExtension_Arpeggio, NameKind::None,
     0, ""},
    {ContType_PresetSong, SubdirName_Song, ConfigName_Song, DataFileExtension_Song, NameKind::None, 0, ""},
    {ContType_PresetPattern, SubdirName_Pattern, ConfigName_Pattern, DataFileExtension_Pattern, NameKind::None, 0,
     ""},
    {ContType_System, "", "", "", NameKind::Fixed, 0, DataFileName_System},
    {ContType_Favorite, "", "", "", NameKind::Fixed, 0, DataFileName_Favorite},
    {ContType_SongChain, "", "", "", NameKind::Fixed, 0, DataFileName_SongChain},
    {ContType_PatternChain, SubdirName_Pattern, "", DataFileExtension_PatternChain, NameKind::Decimal, 3, "Pattern"},
    {ContType_PatternMulti, SubdirName_Pattern, "", DataFileExtension_PatternMulti, NameKind::Decimal, 3, "Pattern"},
    {ContType_SongMulti, SubdirName_Song, "", DataFileExtension_SongMulti, NameKind::Decimal, 3, "Song"},
    {ContType_WaveImage, "", "", DataFileExtension_WaveImage, NameKind::Decimal, 4, "Waveform"},
    {ContType_PresetSongMulti, SubdirName_Song, "", DataFileExtension_SongMulti, NameKind::None, 0, ""},
    {ContType_PresetMulti, SubdirName_Multi, ConfigName_Multi, DataFileExtension_Multi, NameKind::None, 0, ""},
    {ContType_InitialMulti, SubdirName_InitialMulti, ConfigName_InitialMulti, DataFileExtension_Multi,
     NameKind::None, 0, ""},
};
constexpr UINT32 typeRowCount = sizeof typeRows / sizeof typeRows[0];
static_assert(typeRowCount == 22, "one row for each interface content type 1 to 22");

// rowOf finds a row by position alone, so a row out of place would silently give one type the
// names of another. Checking at compile time turns such a slip into a build error.
constexpr bool rowsInTypeOrder() {
    for (UINT32 i = 0; i < typeRowCount; ++i)
        if (typeRows[i].type != i + 1) return false;
    return true;
}
static_assert(rowsInTypeOrder(), "row i describes type i + 1");

// Type 0 and types above 22 give null, which callers must test. Type 4 gives typeRows[3], the
// voice row.
TypeRow const* rowOf(_ContType type) {
    return type >= 1 && type <= typeRowCount ? &typeRows[type - 1] : nullptr;
}

struct VoiceRange {
    UINT32 first;
    UINT32 last;
    constexpr bool holds(UINT32 n) const { return n >= first && n <= last; }
};

constexpr VoiceRange presetBank1{0x3F0800, 0x3F087F};
constexpr VoiceRange presetBank2{0x3F0900, 0x3F097F};
constexpr VoiceRange presetBank3{0x3F0A00, 0x3F0A7F};
constexpr VoiceRange presetDrum{0x3F2800, 0x3F281F};
constexpr VoiceRange sampleAliases{0x3F3200, 0x3F327F};
constexpr VoiceRange mixingAliases{0x3F3C00, 0x3F3C0F};
constexpr VoiceRange sequencerVoices{0x3F8000, 0x3FFFFF};

// Bases and whole ranges of the paged voice types (n × 256 + x).
struct VoicePages {
    Interface::_VoiceType type;
    UINT32 base;
    UINT32 last;
};
// The song and pattern ranges hold 64 pages each (0x4000 / 256), and the multi range covers both
// of them. A voice number from 0x3F8000 on therefore doesn't tell by itself which type it belongs
// to.
constexpr VoicePages voicePages[] = {
    {Interface::VoiceType_Song, 0x3F8000, 0x3FBFFF},       {Interface::VoiceType_Pattern, 0x3FC000, 0x3FFFFF},
    {Interface::VoiceType_Multi, 0x3F8000, 0x3FFFFF},      {Interface::VoiceType_PresetSong, 0x408000, 0x40FFFF},
    {Interface::VoiceType_PresetMulti, 0x428000, 0x44FFFF}, {Interface::VoiceType_InitialMulti, 0x418000, 0x41FFFF},
};

// The leading decimal number of a name, as the standard text-to-integer conversion reads it.
UINT32 leadingDecimal(char const* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    UINT32 value = 0;
    // Stops at the first character that is no digit, so "012-Song.sng" gives 12 and a name without
    // leading digits gives 0. The unsigned arithmetic wraps on overflow.
    for (; *s >= '0' && *s <= '9'; ++s) value = value * 10 + UINT32(*s - '0');
    return negative ? 0u - value : value;
}

// Positions in contentsSizeTable; they must stay equal to the SizeIndex_User values, because the
// constructors fill the table in that order.
enum UserTable : UINT32 { UserMultis = 0, UserPatterns = 5, UserSongs = 6 };

} // namespace

char const* Interface::getSubDirectoryName(_ContType type) {
    TypeRow const* row = rowOf(type);
    return row ? row->subdir : "";
}

char const* Interface::getConfigurationName(_ContType type) {
    TypeRow const* row = rowOf(type);
    return row ? row->config : "";
}

char const* Interface::getDataFileExtension(_ContType type) {
    TypeRow const* row = rowOf(type);
    return row ? row->extension : "";
}

char const* Interface::getEmptyContnetName(_ContType type, UINT32 number) {
    switch (type) {
    case ContType_Multi: return "Initialized Multi";
    case ContType_Master: return "Initialized Master";
    case ContType_Performance: return "112:InitializedPerform";
    case ContType_Voice:
        // The number matters for voices only. 0x3F2805 lies in the drum range and gets the drum
        // name, 0x3F0A10 lies in bank 3 and gets the voice name, and a number outside all the
        // ranges, such as 0x408000, gets the bare prefix.
        if (presetDrum.holds(number)) return "256:256:Initialized Drum";
        if (presetBank1.holds(number) || presetBank2.holds(number) || presetBank3.holds(number) ||
            sampleAliases.holds(number) || mixingAliases.holds(number) || sequencerVoices.holds(number))
            return "256:256:Initialized Voice";
        return "256:256:";
    case ContType_Waveform: return "0:";
    case ContType_Arpeggio: return "287:";
    default: return "";
    }
}

// Song 7 becomes "007-Song.sng" and voice 0x3F0800 becomes "3F0800-Voice.vce"; fixed names ignore
// the number. When the type has no file name rule, fileName keeps its old value.
_ContSrvResult Interface::createDataFilename(_ContType type, UINT32 number, std::string& fileName) {
    TypeRow const* row = rowOf(type);
    if (!row) return ContSrvResult_OutOfRange;
    char name[64] = {};
    switch (row->kind) {
    case NameKind::Fixed: fileName = row->stem; return ContSrvResult_Success;
    case NameKind::Decimal:
        std::snprintf(name, sizeof name, "%0*u-%s%s", row->width, number, row->stem, row->extension);
        break;
    case NameKind::Hex:
        std::snprintf(name, sizeof name, "%0*X-%s%s", row->width, number, row->stem, row->extension);
        break;
    case NameKind::None: return ContSrvResult_OutOfRange;
    }
    fileName = name;
    return ContSrvResult_Success;
}

// The reverse of createDataFilename for numbered names. Fixed names carry no number and give
// ContentNumber_Void, as do a null name and an unknown type.
UINT32 Interface::getContentNumberFromFilename(_ContType type, char const* fileName) {
    TypeRow const* row = rowOf(type);
    if (!row || !fileName || type > ContType_WaveImage) return ContentNumber_Void;
    if (row->kind == NameKind::Decimal) return leadingDecimal(fileName);
    if (row->kind != NameKind::Hex) return ContentNumber_Void;
    UINT32 value = 0;
    // Reads at most the six digits that "%06X" writes and stops early at the end of a shorter
    // name. The digits must be upper case: 'A' is 65, and 65 - 55 gives 10.
    for (int i = 0; i < 6 && fileName[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(fileName[i]);
        value = value * 16 + (c <= '9' ? UINT32(c - '0') : UINT32(c - 55));
    }
    return value;
}

// Fixed figures per type, independent of the table sizes this interface was built with.
UINT32 Interface::getContentsCapacity(_ContType type) {
    if (type >= ContType_Multi && type <= ContType_Waveform) return 5120;
    if (type >= ContType_Arpeggio && type <= ContType_Song) return 1024;
    return 0;
}

UINT32 Interface::getMixingVoiceCapacity(_ContType type) {
    return type == ContType_Multi || type == ContType_Pattern || type == ContType_Song ? 16 : 256;
}

UINT32 Interface::getSampleVoiceCapacity(_ContType type) {
    return type == ContType_Pattern || type == ContType_Song ? 128 : 1024;
}

UINT32 Interface::getMixingVoiceNumber(_ContType type, UINT32 number, UINT32 part) const {
    // The mask keeps the part within 0 to 15, so part 16 lands on part 0. For song 2, part 3, the
    // sum is 0x200 + 3 + 0x3F8080 = 0x3F8283.
    UINT32 r = number * 256 + (part & 15);
    switch (type) {
    // Multis and songs share one base, so multi 2 and song 2 give the same voice numbers; each is
    // checked against its own table size.
    case ContType_Multi: return number < contentsSizeTable[UserMultis] ? r + 0x3F8080 : ContentNumber_Void;
    case ContType_Song: return number < contentsSizeTable[UserSongs] ? r + 0x3F8080 : ContentNumber_Void;
    case ContType_Pattern: return number < contentsSizeTable[UserPatterns] ? r + 0x3FC080 : ContentNumber_Void;
    default: return ContentNumber_Void;
    }
}

UINT32 Interface::getSampleVoiceNumber(_ContType type, UINT32 number, UINT32 index) const {
    // Sample voices fill the lower half of the page, below the mixing voices at 0x80. Pattern 1,
    // index 5 gives 0x100 + 5 + 0x3FC000 = 0x3FC105.
    UINT32 r = number * 256 + (index & 127);
    switch (type) {
    case ContType_Pattern: return number < contentsSizeTable[UserPatterns] ? r + 0x3FC000 : ContentNumber_Void;
    case ContType_Song: return number < contentsSizeTable[UserSongs] ? r + 0x3F8000 : ContentNumber_Void;
    default: return ContentNumber_Void;
    }
}

void Interface::getVoiceContentNumberLimit(_VoiceType type, UINT32 number, UINT32& lowest, UINT32& highest) {
    if (type == VoiceType_Preset) {
        VoiceRange range{number, number};
        switch (number) {
        // This span runs across the gaps between the banks, so a number inside it is not
        // necessarily a preset voice.
        case ContentNumber_All: range = {presetBank1.first, presetDrum.last}; break;
        case ContentNumber_Bank1: range = presetBank1; break;
        case ContentNumber_Bank2: range = presetBank2; break;
        case ContentNumber_Bank3: range = presetBank3; break;
        case ContentNumber_BankDrum: range = presetDrum; break;
        default: break;
        }
        lowest = range.first;
        highest = range.last;
        return;
    }
    if (type == VoiceType_Sequencer) {
        lowest = sequencerVoices.first;
        highest = sequencerVoices.last;
        return;
    }
    for (auto const& pages : voicePages) {
        if (pages.type != type) continue;
        if (number == ContentNumber_All) {
            lowest = pages.base;
            highest = pages.last;
        } else {
            // One content owns one page: song 2 gives 0x3F8200 to 0x3F82FF.
            lowest = pages.base + number * 256;
            highest = lowest + 0xFF;
        }
        return;
    }
    // Reached for types without pages. The full span ends with the sequencer voices and so leaves
    // out the preset song, preset multi and initial multi pages above them.
    if (number == ContentNumber_All) {
        lowest = presetBank1.first;
        highest = sequencerVoices.last;
    } else {
        lowest = highest = number;
    }
}

// Alias numbers stand for the voices of the selected content. After setCurrentSongNumber(2) the
// mixing offset is 0x200 + 0x4480 = 0x4680, so alias 0x3F3C03 becomes 0x3F8283, the number
// getMixingVoiceNumber gives for song 2, part 3. Other numbers pass unchanged, and so does an
// alias when there is no model or the offset can't be read.
UINT32 Interface::getVoiceContentNumber(UINT32 number) const {
    if (!model) return number;
    UINT32 element;
    if (sampleAliases.holds(number))
        element = 1;
    else if (mixingAliases.holds(number))
        element = 0;
    else
        return number;
    UINT32 offset = 0;
    if (model->voiceOffset.get(offset, element, false) != ModelSrv_tollan::ModelResult_Done) return number;
    return number + offset;
}

// Element 0 serves the mixing aliases and element 1 the sample aliases, as getVoiceContentNumber
// expects. The model holds a single pair, so the latest setCurrent call decides where the aliases
// lead, whatever its type.
_ContSrvResult Interface::setVoiceOffsets(UINT32 p, UINT32 mixingBase, UINT32 sampleBase) {
    if (!model) return ContSrvResult_NoModel;
    model->voiceOffset.set(p + mixingBase, 0, false);
    model->voiceOffset.set(p + sampleBase, 1, false);
    return ContSrvResult_Success;
}

// Each base is the distance from an alias range to its target: 0x3F3C00 + 0x4480 = 0x3F8080 and
// 0x3F3200 + 0x4E00 = 0x3F8000. The other setters follow the same rule.
_ContSrvResult Interface::setCurrentMultiNumber(UINT32 n) { return setVoiceOffsets(n * 256, 0x4480, 0x4E00); }
_ContSrvResult Interface::setCurrentSongNumber(UINT32 n) { return setVoiceOffsets(n * 256, 0x4480, 0x4E00); }
// Patterns start 0x4000 above songs, which leads the sample aliases to 0x3FC000.
_ContSrvResult Interface::setCurrentPatternNumber(UINT32 n) { return setVoiceOffsets(n * 256, 0x8480, 0x8E00); }
_ContSrvResult Interface::setCurrentPresetSongNumber(UINT32 n) {
    return setVoiceOffsets(n * 256, 0x14480, 0x14E00);
}
_ContSrvResult Interface::setCurrentInitialMultiNumber(UINT32 n) {
    return setVoiceOffsets(n * 256, 0x24480, 0x24E00);
}
_ContSrvResult Interface::setCurrentPresetMultiNumber(UINT32 n) {
    // Each group of 128 multis starts on a new block of 256 pages: 127 stays slot 127, 128 becomes
    // slot 256 and 130 becomes slot 258.
    UINT32 slot = 256 * (n / 128) + (n % 128);
    return setVoiceOffsets(slot * 256, 0x34480, 0x34E00);
}

} // namespace ContSrv_tollan
