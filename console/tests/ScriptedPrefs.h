#pragma once
// A preference store that answers what was set in it and nothing else: what the
// tests, fuzz targets and benchmarks give the editor core in place of the shell's.
#include "IPrefsQuery.h"

#include <QMap>
#include <QUuid>
#include <QVariant>

#include <mutex>

class CScriptedPrefs : public IPrefsQuery {
public:
    QVariant value(int key) override {
        std::lock_guard<std::mutex> lock(mutex);
        return values.value(key);
    }
    QUuid portPreference(bool) override { return {}; }
    int setValue(int key, const QVariant& v) override {
        std::lock_guard<std::mutex> lock(mutex);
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

    std::mutex mutex;
    QMap<int, QVariant> values;
};
