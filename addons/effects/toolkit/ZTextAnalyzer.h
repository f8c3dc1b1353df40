#pragma once
// Checkers and converters of typed value text. isValid may rewrite the text
// in place (spaces removed, case folded); toValue then reads the cleaned text
// and answers a plain value.
#include "include/tollan_types.h"

class ZTextAnalyzer {
public:
    virtual ~ZTextAnalyzer();
    virtual bool isValid(char* text) = 0;
    virtual float toValue(const char* text) = 0;
};

// Decimal numbers with an optional last-character scale:
// k x1000, M x1000000, m x0.001, n x0.000001.
class ZTextAnalyzerReal : public ZTextAnalyzer {
public:
    ~ZTextAnalyzerReal() override;
    bool isValid(char* text) override;
    float toValue(const char* text) override;
};

// MIDI note names ("C-2" .. "G8", sharps only) or, failing that, numbers.
class ZTextAnalyzerMidi : public ZTextAnalyzerReal {
public:
    ~ZTextAnalyzerMidi() override;
    bool isValid(char* text) override;
    float toValue(const char* text) override;

    // The name of note 0..127 into text (at least 5 bytes); false outside the range.
    static bool noteName(SINT32 note, char* text);
    // The note whose name equals the text, or -1.
    static SINT32 noteIndex(const char* text);
};
