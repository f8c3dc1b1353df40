#pragma once
// The editor's preference store as the parameter-memory object and the pages
// reach it (IMemAPI::MAPI_prefs): numbered preferences holding QVariant
// values. Add-ons are built against this header: the order of the operations
// is part of the interface. It declares no destructor; the shell owns the
// store and deletes it as its own type.
#include "IUnknown.h"

class QDataStream;
class QSettings;
class QUuid;
class QVariant;

class IPrefsQuery {
public:
    // The preference's value; an invalid QVariant for one never set and
    // without a default.
    virtual QVariant value(int key) = 0;
    // The port identity the preferences name for output or input; null when
    // none is set.
    virtual QUuid portPreference(bool output) = 0;
    // 0, or the parameter memory's answer for the keys it keeps.
    virtual int setValue(int key, const QVariant& value) = 0;
    // The host's own preference interface, with one reference.
    virtual HRESULT hostPreferences(void** out) = 0;
    // The preferences that travel with a document, into and out of its stream.
    virtual int saveToStream(QDataStream& stream) = 0;
    virtual int loadFromStream(QDataStream& stream) = 0;
    // Every preference from and into the Qt settings store ("/preferences/enum%1").
    virtual int loadFromSettings(QSettings& settings) = 0;
    virtual int saveToSettings(QSettings& settings) = 0;
    // Makes the second (true) or the first (false) value store the active one.
    virtual int selectStore(bool second) = 0;

protected:
    ~IPrefsQuery() = default;
};
