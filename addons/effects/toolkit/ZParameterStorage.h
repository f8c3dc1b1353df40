#pragma once
// What an effect knows about its parameters: one record per parameter (type,
// range, step, names, value curve) and a set of programs with the current and
// default normalised value of every parameter. Converts between normalised
// values (the currency of the model and the panel) and plain values.
#include "addons/effects/toolkit/ZValueCurve.h"
#include "tollan_types.h"

#include <array>
#include <vector>

using ZText256 = std::array<char, kValueTextSize>;

// Parameter types; every other value is continuous (-1: not defined).
enum ZParameterType : SINT32 {
    kParameterUndefined = -1,
    kParameterContinuous = 0,
    kParameterList = 1,
    kParameterSwitch = 2,
};

struct ZParameterRecord {
    SINT32 type = kParameterUndefined;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float stepWidth = 0.0f; // 0.0 is answered as 0.01
    ZText256 name{};
    ZText256 label{};
    ZFormatterFunc formatter = nullptr;
    ZToPlainFunc toPlain = nullptr;
    ZToNormalisedFunc toNormalised = nullptr;
    std::vector<ZText256> valueNames;
    SINT32 userValue = 0;
};

struct ZProgramRecord {
    ZText256 name{};
    std::vector<float> values;
    std::vector<float> defaults;
};

// One row of an effect's parameter table.
struct ZParameterDescriptor {
    SINT32 type;
    float minimum;
    float maximum;
    float stepWidth;
    const char* name;              // may be null
    const char* label;             // may be null
    const ZValueCurve* curve;      // never null
    const char* const* valueNames; // null-terminated, or null
    SINT32 userValue;
};

// One factory program: a name and one plain value per parameter.
struct ZProgramDescriptor {
    const char* name;
    const float* values;
};

// Text operations take a buffer of n + 1 bytes: at most n characters are copied
// and text[n] is always a terminator. Bad indices make setters do nothing and
// getters answer their defaults.
class ZParameterStorageBase {
public:
    ZParameterStorageBase() = default;
    virtual ~ZParameterStorageBase();

    ZParameterStorageBase(const ZParameterStorageBase&) = delete;
    ZParameterStorageBase& operator=(const ZParameterStorageBase&) = delete;

    virtual void define(const ZParameterDescriptor* parameters, const ZProgramDescriptor* programs,
                        SINT32 programCount, SINT32 parameterCount);
    virtual void resize(SINT32 programCount, SINT32 parameterCount);
    virtual void clear();
    virtual void defineProgram(const ZProgramDescriptor& descriptor);
    virtual void defineParameter(SINT32 i, const ZParameterDescriptor& descriptor);
    virtual void copyRecords(std::vector<ZParameterRecord>& out) const;
    virtual void copyPrograms(std::vector<ZProgramRecord>& out) const;
    virtual void copyValues(std::vector<float>& out) const;
    virtual void copyDefaults(std::vector<float>& out) const;
    virtual bool valuesEqual(const std::vector<float>& other) const;
    virtual bool defaultsEqual(const std::vector<float>& other) const;
    virtual std::vector<ZParameterRecord>& records();
    virtual std::vector<ZProgramRecord>& programs();
    // The current program's lists (an empty list while there is no program).
    virtual std::vector<float>& values();
    virtual std::vector<float>& defaults();
    virtual SINT32 programCount() const;
    virtual SINT32 parameterCount() const;
    virtual void setCurrentProgram(SINT32 program);
    virtual SINT32 currentProgram() const;
    virtual void setType(SINT32 i, SINT32 type);
    virtual SINT32 getType(SINT32 i) const;
    virtual void setValue(SINT32 i, float v);
    virtual void setDefault(SINT32 i, float v);
    virtual float getValue(SINT32 i) const;
    virtual float getDefault(SINT32 i) const;
    virtual void setValueFromPlain(SINT32 i, float x);
    virtual void setDefaultFromPlain(SINT32 i, float x);
    virtual float getPlainValue(SINT32 i) const;
    virtual float getPlainDefault(SINT32 i) const;
    virtual void setValueFromBool(SINT32 i, bool b);
    virtual void setDefaultFromBool(SINT32 i, bool b);
    virtual bool getValueAsBool(SINT32 i) const;
    virtual bool getDefaultAsBool(SINT32 i) const;
    virtual void setValueFromStep(SINT32 i, SINT32 step);
    virtual void setDefaultFromStep(SINT32 i, SINT32 step);
    virtual SINT32 getValueStep(SINT32 i) const;
    virtual SINT32 getDefaultStep(SINT32 i) const;
    virtual void setMinimum(SINT32 i, float x);
    virtual void setMaximum(SINT32 i, float x);
    virtual float getMinimum(SINT32 i) const;
    virtual float getMaximum(SINT32 i) const;
    virtual void setStepWidth(SINT32 i, float width);
    virtual float getStepWidth(SINT32 i) const;
    virtual void setUserValue(SINT32 i, SINT32 value);
    virtual SINT32 getUserValue(SINT32 i) const;
    virtual void setProgramName(const char* text);
    virtual void setName(SINT32 i, const char* text);
    virtual void setLabel(SINT32 i, const char* text);
    virtual void getProgramName(char* text, SINT32 n) const;
    virtual void getName(SINT32 i, char* text, SINT32 n) const;
    virtual void getLabel(SINT32 i, char* text, SINT32 n) const;
    virtual void getValueText(SINT32 i, char* text, SINT32 n) const;
    virtual void setCurve(SINT32 i, const ZValueCurve& curve);
    virtual void setFormatter(SINT32 i, ZFormatterFunc formatter);
    virtual void setToPlain(SINT32 i, ZToPlainFunc toPlain);
    virtual void setToNormalised(SINT32 i, ZToNormalisedFunc toNormalised);
    virtual void getCurve(SINT32 i, ZValueCurve& out) const;
    virtual void getFormatter(SINT32 i, ZFormatterFunc* out) const;
    virtual void getToPlain(SINT32 i, ZToPlainFunc* out) const;
    virtual void getToNormalised(SINT32 i, ZToNormalisedFunc* out) const;
    virtual void setValueNames(SINT32 i, const char* const* names);
    virtual void getValueName(SINT32 i, SINT32 k, char* text, SINT32 n) const;
    virtual SINT32 valueNameCount(SINT32 i) const;
    virtual void textForNormalised(SINT32 i, float v, char* text, SINT32 n) const;
    virtual void getParameterText(SINT32 i, float x, char* text, SINT32 n) const;
    virtual float toPlain(SINT32 i, float v) const;
    virtual float toNormalised(SINT32 i, float x) const;
    virtual float steppedValue(SINT32 i, float v, SINT32 delta) const;

protected:
    bool validIndex(SINT32 i) const;
    const ZParameterRecord* record(SINT32 i) const;
    ZParameterRecord* record(SINT32 i);
    const ZProgramRecord* current() const;
    ZProgramRecord* current();
    // Copies at most n characters of source and terminates at text[n].
    static void copyText(const char* source, char* text, SINT32 n);

private:
    SINT32 m_currentProgram = 0;
    std::vector<ZParameterRecord> m_records;
    std::vector<ZProgramRecord> m_programs;
    // Answered by values() and defaults() while there is no program.
    std::vector<float> m_noValues;
};
