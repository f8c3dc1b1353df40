/*
 * Keeps normalised values per program and turns them into plain values, steps and text through
 * each parameter's record. Value reads and writes go to the current program, while type, range,
 * step, names and curve are shared by all programs. Plain values pass through toNormalised on the
 * way in and toPlain on the way out, so a record has to be set up before plain values are stored;
 * define keeps that order. Indices are checked at the point of access, so a bad one leaves the
 * state alone and reads give fallback values.
 */
#include "addons/effects/toolkit/ZParameterStorage.h"

#include "addons/effects/toolkit/ZStepConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One byte less than the array, which leaves room for the terminator.
constexpr SINT32 kMaxTextLength = kValueTextSize - 1;

// Zero-fills first because strncpy writes no terminator when the source reaches the limit; the
// last byte is never copied over, so longer text is cut and still ends properly. The fill also
// removes what remained of a longer earlier text.
void storeText(ZText256& target, const char* source) {
    target.fill('\0');
    std::strncpy(target.data(), source, kMaxTextLength);
}

float clampUnit(float v) {
    // Written as a negated comparison because every comparison with NaN is false; a plain v < 0
    // test would let NaN through to the result.
    if (!(v >= 0.0f)) // NaN too
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

} // namespace

ZParameterStorageBase::~ZParameterStorageBase() = default;

bool ZParameterStorageBase::validIndex(SINT32 i) const {
    return i >= 0 && i < static_cast<SINT32>(m_records.size());
}

// The pointer refers to an element of m_records, so it must not be kept across clear, resize or
// define, which can move or destroy the elements.
const ZParameterRecord* ZParameterStorageBase::record(SINT32 i) const {
    return validIndex(i) ? &m_records[static_cast<std::size_t>(i)] : nullptr;
}

ZParameterRecord* ZParameterStorageBase::record(SINT32 i) {
    return validIndex(i) ? &m_records[static_cast<std::size_t>(i)] : nullptr;
}

// With no programs the index is still 0, which fails the size test, so callers get null and must
// check for it.
const ZProgramRecord* ZParameterStorageBase::current() const {
    if (m_currentProgram < 0 || m_currentProgram >= static_cast<SINT32>(m_programs.size())) return nullptr;
    return &m_programs[static_cast<std::size_t>(m_currentProgram)];
}

ZProgramRecord* ZParameterStorageBase::current() {
    if (m_currentProgram < 0 || m_currentProgram >= static_cast<SINT32>(m_programs.size())) return nullptr;
    return &m_programs[static_cast<std::size_t>(m_currentProgram)];
}

// Writes n + 1 bytes in total, since strncpy pads a short source with zeros up to n and the
// terminator follows at text[n]. Callers have already rejected null buffers and n below 1.
void ZParameterStorageBase::copyText(const char* source, char* text, SINT32 n) {
    std::strncpy(text, source, static_cast<std::size_t>(n));
    text[n] = '\0';
}

void ZParameterStorageBase::define(const ZParameterDescriptor* parameters, const ZProgramDescriptor* programs,
                                   SINT32 programCount, SINT32 parameterCount) {
    // Clearing first puts every record back to its defaults; resize alone would keep old elements,
    // and a null name or label in the new table would then leave the old text standing.
    clear();
    resize(programCount, parameterCount);
    // Parameters come before programs because defineProgram converts plain values using the type,
    // range, step and curve set here.
    for (SINT32 i = 0; i < parameterCount; ++i)
        defineParameter(i, parameters[i]);
    for (SINT32 p = 0; p < programCount; ++p) {
        // defineProgram writes to the current program, so each one is selected before it is
        // filled; program 0 is selected again at the end.
        setCurrentProgram(p);
        defineProgram(programs[p]);
    }
    setCurrentProgram(0);
}

// Negative counts are treated as zero. Elements that fit the new size keep their contents, and
// added values and defaults start at 0.0. The current program index is not touched.
void ZParameterStorageBase::resize(SINT32 programCount, SINT32 parameterCount) {
    const std::size_t programsWanted = static_cast<std::size_t>(std::max<SINT32>(programCount, 0));
    const std::size_t parametersWanted = static_cast<std::size_t>(std::max<SINT32>(parameterCount, 0));
    m_programs.resize(programsWanted);
    for (ZProgramRecord& program : m_programs) {
        program.values.resize(parametersWanted, 0.0f);
        program.defaults.resize(parametersWanted, 0.0f);
    }
    m_records.resize(parametersWanted);
}

void ZParameterStorageBase::clear() {
    m_currentProgram = 0;
    m_records.clear();
    m_programs.clear();
}

// Needs one plain value for each defined parameter in descriptor.values. The same number is stored
// as value and as default, so a freshly defined program equals its defaults.
void ZParameterStorageBase::defineProgram(const ZProgramDescriptor& descriptor) {
    setProgramName(descriptor.name);
    const SINT32 count = parameterCount();
    for (SINT32 i = 0; i < count; ++i) {
        setValueFromPlain(i, descriptor.values[i]);
        setDefaultFromPlain(i, descriptor.values[i]);
    }
}

void ZParameterStorageBase::defineParameter(SINT32 i, const ZParameterDescriptor& descriptor) {
    setType(i, descriptor.type);
    setMinimum(i, descriptor.minimum);
    setMaximum(i, descriptor.maximum);
    setStepWidth(i, descriptor.stepWidth);
    setName(i, descriptor.name);
    setLabel(i, descriptor.label);
    if (descriptor.curve) setCurve(i, *descriptor.curve);
    // Has to follow the range and step setters: when names are given, they replace the minimum,
    // maximum and step width taken from the descriptor.
    setValueNames(i, descriptor.valueNames);
    setUserValue(i, descriptor.userValue);
}

void ZParameterStorageBase::copyRecords(std::vector<ZParameterRecord>& out) const {
    out = m_records;
}
void ZParameterStorageBase::copyPrograms(std::vector<ZProgramRecord>& out) const {
    out = m_programs;
}

void ZParameterStorageBase::copyValues(std::vector<float>& out) const {
    const ZProgramRecord* program = current();
    out = program ? program->values : std::vector<float>();
}

void ZParameterStorageBase::copyDefaults(std::vector<float>& out) const {
    const ZProgramRecord* program = current();
    out = program ? program->defaults : std::vector<float>();
}

// Compares length and then each float exactly, with no tolerance. Without a current program only
// an empty list counts as equal.
bool ZParameterStorageBase::valuesEqual(const std::vector<float>& other) const {
    const ZProgramRecord* program = current();
    return program ? program->values == other : other.empty();
}

bool ZParameterStorageBase::defaultsEqual(const std::vector<float>& other) const {
    const ZProgramRecord* program = current();
    return program ? program->defaults == other : other.empty();
}

// Hands out the live list, not a copy. Changing its length here changes parameterCount but not the
// value lists inside the programs, which resize keeps in step.
std::vector<ZParameterRecord>& ZParameterStorageBase::records() {
    return m_records;
}
std::vector<ZProgramRecord>& ZParameterStorageBase::programs() {
    return m_programs;
}

std::vector<float>& ZParameterStorageBase::values() {
    if (ZProgramRecord* program = current()) return program->values;
    // The fallback list is shared with defaults() and can be written by whoever holds the
    // reference, so it is emptied on each call to make sure the answer is empty.
    m_noValues.clear();
    return m_noValues;
}

std::vector<float>& ZParameterStorageBase::defaults() {
    if (ZProgramRecord* program = current()) return program->defaults;
    m_noValues.clear();
    return m_noValues;
}

SINT32 ZParameterStorageBase::programCount() const {
    return static_cast<SINT32>(m_programs.size());
}
SINT32 ZParameterStorageBase::parameterCount() const {
    return static_cast<SINT32>(m_records.size());
}

void ZParameterStorageBase::setCurrentProgram(SINT32 program) {
    // An index out of range is ignored and the earlier selection stays.
    if (program >= 0 && program < programCount()) m_currentProgram = program;
}

SINT32 ZParameterStorageBase::currentProgram() const {
    return m_currentProgram;
}

void ZParameterStorageBase::setType(SINT32 i, SINT32 type) {
    if (ZParameterRecord* r = record(i)) r->type = type;
}

SINT32 ZParameterStorageBase::getType(SINT32 i) const {
    const ZParameterRecord* r = record(i);
    return r ? r->type : kParameterUndefined;
}

// Stores v as given, without clamping to 0..1. The index is checked against the program's own list
// and not the records, because the two are separate vectors whose lengths can differ.
void ZParameterStorageBase::setValue(SINT32 i, float v) {
    ZProgramRecord* program = current();
    if (program && i >= 0 && i < static_cast<SINT32>(program->values.size()))
        program->values[static_cast<std::size_t>(i)] = v;
}

void ZParameterStorageBase::setDefault(SINT32 i, float v) {
    ZProgramRecord* program = current();
    if (program && i >= 0 && i < static_cast<SINT32>(program->defaults.size()))
        program->defaults[static_cast<std::size_t>(i)] = v;
}

float ZParameterStorageBase::getValue(SINT32 i) const {
    const ZProgramRecord* program = current();
    if (program && i >= 0 && i < static_cast<SINT32>(program->values.size()))
        return program->values[static_cast<std::size_t>(i)];
    return 0.0f;
}

float ZParameterStorageBase::getDefault(SINT32 i) const {
    const ZProgramRecord* program = current();
    if (program && i >= 0 && i < static_cast<SINT32>(program->defaults.size()))
        return program->defaults[static_cast<std::size_t>(i)];
    return 0.0f;
}

// The conversion uses the record as it is now. Later changes to type, range or curve do not
// convert stored values again, so the same normalised value may then read back as a different
// plain one.
void ZParameterStorageBase::setValueFromPlain(SINT32 i, float x) {
    setValue(i, toNormalised(i, x));
}
void ZParameterStorageBase::setDefaultFromPlain(SINT32 i, float x) {
    setDefault(i, toNormalised(i, x));
}
float ZParameterStorageBase::getPlainValue(SINT32 i) const {
    return toPlain(i, getValue(i));
}
float ZParameterStorageBase::getPlainDefault(SINT32 i) const {
    return toPlain(i, getDefault(i));
}
void ZParameterStorageBase::setValueFromBool(SINT32 i, bool b) {
    setValue(i, b ? 1.0f : 0.0f);
}
void ZParameterStorageBase::setDefaultFromBool(SINT32 i, bool b) {
    setDefault(i, b ? 1.0f : 0.0f);
}
bool ZParameterStorageBase::getValueAsBool(SINT32 i) const {
    // The same threshold as toPlain uses for switches, so both agree: 0.5 is on, 0.49 is off.
    return getValue(i) >= 0.5f;
}
bool ZParameterStorageBase::getDefaultAsBool(SINT32 i) const {
    return getDefault(i) >= 0.5f;
}

// Goes through getStepWidth and not the raw field, so a record with step width 0.0 is converted
// with the default width, here and when the step is read back.
void ZParameterStorageBase::setValueFromStep(SINT32 i, SINT32 step) {
    setValue(i, normalizedFromStep(step, getStepWidth(i)));
}

void ZParameterStorageBase::setDefaultFromStep(SINT32 i, SINT32 step) {
    setDefault(i, normalizedFromStep(step, getStepWidth(i)));
}

SINT32 ZParameterStorageBase::getValueStep(SINT32 i) const {
    return stepFromNormalized(getValue(i), getStepWidth(i));
}

SINT32 ZParameterStorageBase::getDefaultStep(SINT32 i) const {
    return stepFromNormalized(getDefault(i), getStepWidth(i));
}

void ZParameterStorageBase::setMinimum(SINT32 i, float x) {
    if (ZParameterRecord* r = record(i)) r->minimum = x;
}

void ZParameterStorageBase::setMaximum(SINT32 i, float x) {
    if (ZParameterRecord* r = record(i)) r->maximum = x;
}

float ZParameterStorageBase::getMinimum(SINT32 i) const {
    const ZParameterRecord* r = record(i);
    return r ? r->minimum : 0.0f;
}

float ZParameterStorageBase::getMaximum(SINT32 i) const {
    const ZParameterRecord* r = record(i);
    // Together with the minimum's 0.0, a bad index reads as the range 0 to 1.
    return r ? r->maximum : 1.0f;
}

void ZParameterStorageBase::setStepWidth(SINT32 i, float width) {
    if (ZParameterRecord* r = record(i)) r->stepWidth = width;
}

float ZParameterStorageBase::getStepWidth(SINT32 i) const {
    const ZParameterRecord* r = record(i);
    if (!r) return 0.0f;
    // A stored zero means that no width was chosen. The replacement happens only on reading, so
    // the record itself keeps 0.0.
    return r->stepWidth == 0.0f ? kDefaultStepWidth : r->stepWidth;
}

void ZParameterStorageBase::setUserValue(SINT32 i, SINT32 value) {
    if (ZParameterRecord* r = record(i)) r->userValue = value;
}

SINT32 ZParameterStorageBase::getUserValue(SINT32 i) const {
    const ZParameterRecord* r = record(i);
    return r ? r->userValue : 0;
}

void ZParameterStorageBase::setProgramName(const char* text) {
    ZProgramRecord* program = current();
    // A null text leaves the existing name alone; it does not erase it.
    if (program && text) storeText(program->name, text);
}

void ZParameterStorageBase::setName(SINT32 i, const char* text) {
    ZParameterRecord* r = record(i);
    if (r && text) storeText(r->name, text);
}

void ZParameterStorageBase::setLabel(SINT32 i, const char* text) {
    ZParameterRecord* r = record(i);
    if (r && text) storeText(r->label, text);
}

// When there is no program the buffer is left untouched, without even a terminator, so callers
// should fill it beforehand. The other text getters do the same for a bad index.
void ZParameterStorageBase::getProgramName(char* text, SINT32 n) const {
    const ZProgramRecord* program = current();
    if (program && text && n > 0) copyText(program->name.data(), text, n);
}

void ZParameterStorageBase::getName(SINT32 i, char* text, SINT32 n) const {
    const ZParameterRecord* r = record(i);
    if (r && text && n > 0) copyText(r->name.data(), text, n);
}

void ZParameterStorageBase::getLabel(SINT32 i, char* text, SINT32 n) const {
    const ZParameterRecord* r = record(i);
    if (r && text && n > 0) copyText(r->label.data(), text, n);
}

void ZParameterStorageBase::getValueText(SINT32 i, char* text, SINT32 n) const {
    getParameterText(i, getPlainValue(i), text, n);
}

// Replaces all three functions together, null ones included. A null conversion function makes a
// continuous parameter pass its value through unchanged, and a null formatter produces no text.
void ZParameterStorageBase::setCurve(SINT32 i, const ZValueCurve& curve) {
    setFormatter(i, curve.formatter);
    setToPlain(i, curve.toPlain);
    setToNormalised(i, curve.toNormalised);
}

void ZParameterStorageBase::setFormatter(SINT32 i, ZFormatterFunc formatter) {
    if (ZParameterRecord* r = record(i)) r->formatter = formatter;
}

void ZParameterStorageBase::setToPlain(SINT32 i, ZToPlainFunc function) {
    if (ZParameterRecord* r = record(i)) r->toPlain = function;
}

void ZParameterStorageBase::setToNormalised(SINT32 i, ZToNormalisedFunc function) {
    if (ZParameterRecord* r = record(i)) r->toNormalised = function;
}

void ZParameterStorageBase::getCurve(SINT32 i, ZValueCurve& out) const {
    if (const ZParameterRecord* r = record(i)) out = ZValueCurve{r->formatter, r->toPlain, r->toNormalised};
}

void ZParameterStorageBase::getFormatter(SINT32 i, ZFormatterFunc* out) const {
    const ZParameterRecord* r = record(i);
    if (r && out) *out = r->formatter;
}

void ZParameterStorageBase::getToPlain(SINT32 i, ZToPlainFunc* out) const {
    const ZParameterRecord* r = record(i);
    if (r && out) *out = r->toPlain;
}

void ZParameterStorageBase::getToNormalised(SINT32 i, ZToNormalisedFunc* out) const {
    const ZParameterRecord* r = record(i);
    if (r && out) *out = r->toNormalised;
}

void ZParameterStorageBase::setValueNames(SINT32 i, const char* const* names) {
    ZParameterRecord* r = record(i);
    if (!r || !names) return;
    SINT32 count = 0;
    // Counts up to the terminating null pointer, so an array without one would be read past its
    // end.
    while (names[count])
        ++count;
    // The texts are copied into the record, so the caller's strings need not outlive the call.
    // Names from an earlier list are dropped.
    r->valueNames.assign(static_cast<std::size_t>(count), ZText256{});
    for (SINT32 k = 0; k < count; ++k)
        storeText(r->valueNames[static_cast<std::size_t>(k)], names[k]);
    // A list's range and step always follow its names.
    r->minimum = 0.0f;
    // The plain value of a list is the index of a name: three names give the range 0 to 2.
    r->maximum = static_cast<float>(count - 1);
    // One equal share of 0..1 per name, so three names give a width of 1/3. A later setStepWidth
    // would replace it and break the match between steps and names.
    r->stepWidth = 1.0f / static_cast<float>(count);
}

void ZParameterStorageBase::getValueName(SINT32 i, SINT32 k, char* text, SINT32 n) const {
    const ZParameterRecord* r = record(i);
    if (r && text && n > 0 && k >= 0 && k < static_cast<SINT32>(r->valueNames.size()))
        copyText(r->valueNames[static_cast<std::size_t>(k)].data(), text, n);
}

SINT32 ZParameterStorageBase::valueNameCount(SINT32 i) const {
    const ZParameterRecord* r = record(i);
    return r ? static_cast<SINT32>(r->valueNames.size()) : 0;
}

void ZParameterStorageBase::textForNormalised(SINT32 i, float v, char* text, SINT32 n) const {
    getParameterText(i, toPlain(i, v), text, n);
}

// Takes a plain value, not a normalised one. Lists and switches look up a stored name and never
// reach the formatter; if there is no name at that index, the buffer stays as it was.
void ZParameterStorageBase::getParameterText(SINT32 i, float x, char* text, SINT32 n) const {
    const ZParameterRecord* r = record(i);
    if (!r || !text || n <= 0) return;
    const SINT32 count = static_cast<SINT32>(r->valueNames.size());
    if (r->type == kParameterList) {
        const SINT32 k = integerPart(x);
        if (k >= 0 && k < count) copyText(r->valueNames[static_cast<std::size_t>(k)].data(), text, n);
        return;
    }
    if (r->type == kParameterSwitch) {
        // Name 0 is the text for off and name 1 for on. Any plain value other than exactly 0
        // counts as on, as in toNormalised.
        const SINT32 k = x == 0.0f ? 0 : 1;
        if (k < count) copyText(r->valueNames[static_cast<std::size_t>(k)].data(), text, n);
        return;
    }
    if (!r->formatter) return;
    // The formatter is given no buffer size, so it writes into a full-size work array and only the
    // part that fits n is copied out. The last byte is set to zero afterwards in case the
    // formatter filled the array.
    char work[kValueTextSize] = {};
    r->formatter(x, work);
    work[kValueTextSize - 1] = '\0';
    copyText(work, text, n);
}

// For lists the result is a whole step number and for switches exactly 0 or 1; the curve and the
// range are used only for the other types. With a bad index v comes back unchanged.
float ZParameterStorageBase::toPlain(SINT32 i, float v) const {
    const ZParameterRecord* r = record(i);
    if (!r) return v;
    if (r->type == kParameterList) return static_cast<float>(stepFromNormalized(v, getStepWidth(i)));
    if (r->type == kParameterSwitch) return v >= 0.5f ? 1.0f : 0.0f;
    return r->toPlain ? r->toPlain(v, r->minimum, r->maximum) : v;
}

float ZParameterStorageBase::toNormalised(SINT32 i, float x) const {
    const ZParameterRecord* r = record(i);
    if (!r) return x;
    // The fraction is dropped before the step is converted, so a list value always lands on a
    // step.
    if (r->type == kParameterList) return normalizedFromStep(integerPart(x), getStepWidth(i));
    if (r->type == kParameterSwitch) return x == 0.0f ? 0.0f : 1.0f;
    return r->toNormalised ? r->toNormalised(x, r->minimum, r->maximum) : x;
}

// Only computes the new normalised value; storing it is left to the caller. Lists move by whole
// steps, and a switch ignores v and follows the sign of delta: positive is on, anything else off.
// Other types add delta widths: from 0.5 with width 0.01, a delta of 3 gives about 0.53.
float ZParameterStorageBase::steppedValue(SINT32 i, float v, SINT32 delta) const {
    const ZParameterRecord* r = record(i);
    if (!r) return clampUnit(v);
    const float width = getStepWidth(i);
    float result;
    if (r->type == kParameterList)
        result = normalizedFromStep(stepFromNormalized(v, width) + delta, width);
    else if (r->type == kParameterSwitch)
        result = delta > 0 ? 1.0f : 0.0f;
    else if (width != 0.0f)
        result = v + static_cast<float>(delta) * width;
    else
        result = toNormalised(i, toPlain(i, v) + static_cast<float>(delta));
    // Moves beyond either end stop there: 0.995 plus one width of 0.01 would be 1.005 and becomes
    // 1.0.
    return clampUnit(result);
}
