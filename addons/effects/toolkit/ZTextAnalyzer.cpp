/*
 * Turns typed text into plain values: a character check cleans the buffer in place, then a
 * conversion reads the cleaned text. The MIDI variant tries an exact note name first and falls
 * back to the decimal reading in both steps. Callers run isValid before toValue, because the note
 * lookup neither strips spaces nor folds case.
 */
#include "addons/effects/toolkit/ZTextAnalyzer.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace {

constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

void removeSpaces(char* text) {
    char* out = text;
    for (const char* in = text; *in; ++in) {
        if (*in != ' ') {
            *out++ = *in;
        }
    }
    *out = 0;
}

// The leading decimal number of the text, as atof reads it but independent of
// the process locale: leading white space, one sign, digits, point, exponent.
double leadingNumber(const char* text) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // from_chars takes a minus itself and would also read "inf" or "nan", so after the one sign
    // only a digit or a point may follow; "--5" gives 0.
    if (!std::isdigit(static_cast<unsigned char>(*text)) && *text != '.') {
        return 0.0;
    }
    double value = 0.0;
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value, std::chars_format::general);
    // A lone point, or a magnitude beyond the range of double, gives 0.
    if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

} // namespace

ZTextAnalyzer::~ZTextAnalyzer() = default;

ZTextAnalyzerReal::~ZTextAnalyzerReal() = default;

bool ZTextAnalyzerReal::isValid(char* text) {
    if (!text) {
        return false;
    }
    removeSpaces(text);
    const std::size_t length = std::strlen(text);
    if (length == 0) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (std::strchr("+-0123456789.", text[i])) {
            continue;
        }
        // A scale letter counts only as the last character and after at least one other, so "k"
        // alone is refused.
        if (i == length - 1 && length > 1 && std::strchr("nmkM", text[i])) {
            continue;
        }
        return false;
    }
    return true;
}

float ZTextAnalyzerReal::toValue(const char* text) {
    if (!text || !*text) {
        return 0.0f;
    }
    // Parsing stops at the scale letter, so "2.5k" reads as 2.5 here and becomes 2500 below.
    double value = leadingNumber(text);
    switch (text[std::strlen(text) - 1]) {
    case 'k':
        value *= 1000.0;
        break;
    case 'M':
        value *= 1000000.0;
        break;
    case 'm':
        value *= 0.001;
        break;
    case 'n':
        value *= 0.000001;
        break;
    default:
        break;
    }
    return static_cast<float>(value);
}

ZTextAnalyzerMidi::~ZTextAnalyzerMidi() = default;

bool ZTextAnalyzerMidi::noteName(SINT32 note, char* text) {
    if (!text || note < 0 || note > 127) {
        return false;
    }
    // Note 0 gives C-2 and note 127 gives G8 (127 / 12 - 2 = 8, 127 % 12 = 7), so the octave is
    // one digit.
    const SINT32 octave = note / 12 - 2;
    std::strcpy(text, kNoteNames[note % 12]);
    char* digits = text + std::strlen(text);
    if (octave < 0) {
        *digits++ = '-';
    }
    *digits++ = static_cast<char>('0' + (octave < 0 ? -octave : octave));
    *digits = 0;
    return true;
}

SINT32 ZTextAnalyzerMidi::noteIndex(const char* text) {
    if (!text) {
        return -1;
    }
    // The longest names, such as "C#-2", take five bytes with the terminator.
    char name[8];
    for (SINT32 note = 0; note < 128; ++note) {
        noteName(note, name);
        if (std::strcmp(name, text) == 0) {
            return note;
        }
    }
    return -1;
}

bool ZTextAnalyzerMidi::isValid(char* text) {
    if (!text) {
        return false;
    }
    removeSpaces(text);
    for (char* c = text; *c; ++c) {
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    if (noteIndex(text) >= 0) {
        return true;
    }
    return ZTextAnalyzerReal::isValid(text);
}

float ZTextAnalyzerMidi::toValue(const char* text) {
    const SINT32 note = noteIndex(text);
    if (note >= 0) {
        return static_cast<float>(note);
    }
    return ZTextAnalyzerReal::toValue(text);
}
