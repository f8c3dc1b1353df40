#pragma once
// The shell's store of the editor's preferences: numbered QVariant values in
// two stores (one active) over shared defaults, loaded from and saved to the
// Qt settings store under "/preferences/enum%1" and carried in documents
// without the machine-local keys. Four keys live in the instrument's parameter
// memory instead while there is one.
#include "IPrefsQuery.h"
#include "tollan_types.h"

#include <QMap>
#include <QVariant>

#include <iterator>
#include <shared_mutex>

class IMemAPI;

// What the store needs of its owner (the initialisation component): the
// parameter memory and the host object, as they stand at each call.
class IPrefsOwner_tollan {
public:
    virtual IMemAPI* prefsMemoryInterface() const = 0;
    virtual IUnknown* prefsHostObject() const = 0;

protected:
    ~IPrefsOwner_tollan() = default;
};

namespace NS_EditorPrefs_tollan {

struct TIntegerPref {
    int key;
    bool hasDefault;
    int defaultValue;
};

// Integer preferences in load and save order. A new user's Recall fetches the
// global settings (538, 539) and the current multi or voice (512, 513) from the
// instrument; the voice banks (514) are left to a choice of their own.
inline constexpr TIntegerPref kIntegerPrefs[] = {
    {0, true, 0},     {1, true, 1},     {2, true, 1},     {3, true, 1},     {4, true, 1},     {10, true, 1},
    {5, false, 0},    {6, false, 0},    {7, false, 0},    {13, false, 0},   {14, true, 0},    {15, true, 1},
    {16, true, 1},    {17, true, 0},    {18, true, 0},    {19, true, 0},    {20, true, 0},    {21, true, 0},
    {538, true, 1},   {539, true, 1},   {512, true, 1},   {513, true, 1},   {514, true, 0},   {515, true, 0},
    {516, true, 0},   {560, true, 0},   {561, true, 1},   {562, true, 1},   {563, true, 0},   {564, true, 0},
    {565, true, 1},   {566, true, 1},   {517, true, 0},   {518, true, 0},   {519, true, 1},   {520, true, 1},
    {521, true, 0},   {530, true, 0},   {531, true, 100}, {540, true, 1},   {541, true, 0},   {567, true, 5},
    {568, true, 0},
};
static_assert(std::size(kIntegerPrefs) == 43);

// String preferences whose default is the empty string.
inline constexpr int kEmptyStringPrefs[] = {537, 542, 543, 544, 545, 546, 547, 548, 549,
                                            550, 551, 552, 553, 554, 555, 556, 557};
static_assert(std::size(kEmptyStringPrefs) == 17);

// Further string preferences in load and save order; 8 and 9 default to the
// null identity's text, the others have no default.
inline constexpr int kFurtherStringPrefs[] = {11,  8,   12,  9,   522, 523, 524, 525, 526,
                                              527, 528, 529, 533, 535, 536, 558, 559};
static_assert(std::size(kFurtherStringPrefs) == 17);

// Kept out of documents: they describe this machine.
inline constexpr int kMachineLocalPrefs[] = {517, 518, 519, 520, 530, 531, 537, 540, 541, 567};
static_assert(std::size(kMachineLocalPrefs) == 10);

// Kept in the instrument's parameter memory: block 140, parameter 0, this channel.
struct TMemoryPref {
    int key;
    SINT16 channel;
};
inline constexpr SINT16 kMemoryPrefBlock = 140;
inline constexpr SINT16 kMemoryPrefParameter = 0;
inline constexpr TMemoryPref kMemoryPrefs[] = {{5, 11}, {6, 9}, {7, 10}, {13, 12}};
static_assert(std::size(kMemoryPrefs) == 4);

// Ranges of the integer preferences whose values are indexes or bounded
// numbers; a value read from outside the program that lies beyond them is
// refused and the default used.
struct TPrefRange {
    int key;
    int minimum;
    int maximum;
};
inline constexpr TPrefRange kPrefRanges[] = {
    {0, 0, 15},    // device number
    {517, 0, 2},   // knob mouse control
    {518, 0, 3},   // slider mouse control
    {531, 1, 127}, // fixed velocity
    {540, 0, 3},   // increment/decrement action
};
static_assert(std::size(kPrefRanges) == 5);

// The port preferences.
inline constexpr int kInputPortPref = 8;
inline constexpr int kOutputPortPref = 9;
inline constexpr int kNetworkOutputPortPref = 533;
inline constexpr int kOutputPathPref = 521;
inline constexpr int kNetworkOutputPath = 2;

} // namespace NS_EditorPrefs_tollan

class EditorIPrefsQuery : public IPrefsQuery {
public:
    // Both stores empty, the first active, defaults applied. owner may be null
    // (no parameter memory, no host object); it is not owned.
    explicit EditorIPrefsQuery(const IPrefsOwner_tollan* owner);
    virtual ~EditorIPrefsQuery();

    EditorIPrefsQuery(const EditorIPrefsQuery&) = delete;
    EditorIPrefsQuery& operator=(const EditorIPrefsQuery&) = delete;

    QVariant value(int key) override;
    QUuid portPreference(bool output) override;
    int setValue(int key, const QVariant& value) override;
    HRESULT hostPreferences(void** out) override;
    // 0; E_FAIL when the stream refused the write. Values of kinds that
    // loadFromStream refuses are left out.
    int saveToStream(QDataStream& stream) override;
    // 0; E_FAIL and the store unchanged when the stream is unreadable or holds
    // a value that is not a number, a flag, text or unset.
    int loadFromStream(QDataStream& stream) override;
    int loadFromSettings(QSettings& settings) override;
    int saveToSettings(QSettings& settings) override;
    int selectStore(bool second) override;

    void applyDefaults();

    // The settings key of a preference: "/preferences/enum<key>".
    static QString settingsKey(int key);

private:
    // Under m_mutex (shared for reading).
    QMap<int, QVariant>& active() { return m_stores[m_secondActive ? 1 : 0]; }
    const QMap<int, QVariant>& active() const { return m_stores[m_secondActive ? 1 : 0]; }
    void applyDefaultsLocked();
    IMemAPI* memoryInterface() const;
    // The memory interface when it holds the channel's address at block 140,
    // else null: a memory without it keeps the key as an ordinary preference.
    IMemAPI* memoryHolding(SINT16 channel) const;
    // Validates an integer read from outside: its default (or fallback) when
    // the value is not an integer or lies outside the key's range.
    int acceptInteger(int key, const QVariant& read, int fallback, bool* accepted) const;

    // Read on both receive threads and the heart-beat poll, written by the
    // user-interface thread and the save-and-load add-on: the stores, the choice
    // between them and the defaults are guarded by m_mutex, shared for reading.
    // It is never held while the parameter memory is called (whose API mutex the
    // receive side holds when it reads a preference).
    mutable std::shared_mutex m_mutex;
    QMap<int, QVariant> m_stores[2];
    bool m_secondActive = false;
    QMap<int, QVariant> m_defaults;
    // Set at construction, read only.
    const IPrefsOwner_tollan* m_owner;
};
