#pragma once
// A preference store that answers what was set in it and nothing else: what the
// tests, fuzz targets and benchmarks give the editor core in place of the shell's.
#include "IPrefsQuery.h"

#include <QMap>
#include <QUuid>
#include <QVariant>

#include <mutex>
#include <shared_mutex>

class CScriptedPrefs : public IPrefsQuery {
public:
    // Tests derive their own and delete through this type.
    virtual ~CScriptedPrefs() = default;
    QVariant value(int key) override {
        std::shared_lock lock(mutex);
        return values.value(key);
    }
    QUuid portPreference(bool) override { return {}; }
    int setValue(int key, const QVariant& v) override {
        std::unique_lock lock(mutex);
        values[key] = v;
        return 0;
    }
    HRESULT hostPreferences(void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    int saveToStream(QDataStream&) override { return 0; }
    int loadFromStream(QDataStream&) override { return 0; }
    int loadFromSettings(QSettings&) override { return 0; }
    int saveToSettings(QSettings&) override { return 0; }
    int selectStore(bool) override { return 0; }

    // The shell's store is read shared and written exclusively: the same here, no more.
    std::shared_mutex mutex;
    QMap<int, QVariant> values;
};
