#pragma once
// Fakes for the initialisation component: a host object with a connection
// point for the notification sink (over the MIDI fake host), a memory factory
// that hands out a test's parameter memory, and a parameter memory that
// records the start-up calls in order.
#include "FakeMidiHost.h"

#include "HostInterfaces.h"
#include "IPrefsQuery.h"
#include "framework/modelservice/ModelServiceFactory.h"
#include "framework/utilities/DocumentFramework.h"

#include <QDir>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace init_test {

// The host's object: the MIDI fake host's port list and connections, and a
// connection-point container whose point keeps a reference on each sink, as
// the host does.
class InitTestHost {
public:
    struct Registration {
        UINT32 cookie;
        IUnknown* sink;
    };

    class Point : public tollan_test::CountedFake<IConnectionPoint> {
    public:
        explicit Point(InitTestHost& host) : m_host(host) {}
        HRESULT Reserved1() override { return E_NOTIMPL; }
        HRESULT Advise(IUnknown* sink, UINT32* cookie) override {
            ++m_host.advises;
            void* found = nullptr;
            if (sink == nullptr || sink->QueryInterface(kIMPNotificationSinkPointBytes, &found) != S_OK)
                return E_FAIL;
            *cookie = m_host.nextCookie++;
            m_host.live.push_back({*cookie, static_cast<IUnknown*>(found)});
            if (!m_host.keepSinkReference) static_cast<IUnknown*>(found)->Release();
            return S_OK;
        }
        HRESULT Unadvise(UINT32 cookie) override {
            m_host.withdrawn.push_back(cookie);
            for (auto it = m_host.live.begin(); it != m_host.live.end(); ++it) {
                if (it->cookie == cookie) {
                    IUnknown* sink = it->sink;
                    m_host.live.erase(it);
                    if (m_host.keepSinkReference) sink->Release();
                    return S_OK;
                }
            }
            return E_FAIL;
        }

    private:
        InitTestHost& m_host;
    };

    class Container : public tollan_test::CountedFake<IConnectionPointContainer> {
    public:
        explicit Container(InitTestHost& host) : m_host(host) {}
        HRESULT FindConnectionPoint(CFUUIDBytes sinkInterface, IConnectionPoint** point) override {
            *point = nullptr;
            if (!m_host.offerPoint || std::memcmp(&sinkInterface, &kIMPNotificationSinkPointBytes, 16) != 0)
                return E_NOINTERFACE;
            m_host.point.AddRef();
            *point = &m_host.point;
            return S_OK;
        }

    private:
        InitTestHost& m_host;
    };

    class Object : public tollan_test::CountedFake<IUnknown> {
    public:
        explicit Object(InitTestHost& host) : m_host(host) {}
        HRESULT QueryInterface(CFUUIDBytes id, void** out) override {
            if (m_host.offerContainer && std::memcmp(&id, &kIConnectionPointContainerBytes, 16) == 0) {
                m_host.container.AddRef();
                *out = static_cast<IConnectionPointContainer*>(&m_host.container);
                return S_OK;
            }
            return m_host.midi.object.QueryInterface(id, out);
        }

    private:
        InitTestHost& m_host;
    };

    tollan_test::FakeMidiHost midi;
    bool offerContainer = true;
    // A host that keeps no reference on its sinks lets the editor go while
    // it is still registered.
    bool keepSinkReference = true;
    bool offerPoint = true;
    UINT32 nextCookie = 7;
    int advises = 0;
    std::vector<Registration> live;
    std::vector<UINT32> withdrawn;
    Point point{*this};
    Container container{*this};
    Object object{*this};
};

// Hands out the test's memory for the IMemAPI identifier, or a chosen failure.
class InitTestFactory : public tollan_test::CountedFake<IUnknown> {
public:
    explicit InitTestFactory(IMemAPI* memory) : m_memory(memory) { references = 1; }
    HRESULT QueryInterface(CFUUIDBytes id, void** out) override {
        ++queries;
        if (onQuery) onQuery();
        *out = nullptr;
        if (std::memcmp(&id, &kIMemAPIInterfaceBytes, 16) != 0 || answer != S_OK || m_memory == nullptr)
            return answer != S_OK ? answer : E_NOINTERFACE;
        m_memory->AddRef();
        *out = m_memory;
        return S_OK;
    }
    HRESULT answer = S_OK;
    int queries = 0;
    // Called as the memory is asked for, before the answer.
    std::function<void()> onQuery;

private:
    IMemAPI* m_memory;
};

// The editor's document as far as the dirty flag goes.
class InitTestDocument : public QObject, public NS_Utilities_tollan::TDocuSaveLoad {
public:
    QString DSL_moduleName() const override { return QStringLiteral("test"); }
    HRESULT DSL_newSession() override { return S_OK; }
    HRESULT DSL_saveViaStream(QDataStream&, int) override { return S_OK; }
    HRESULT DSL_loadViaStream(QDataStream&, int) override { return S_OK; }
    void DSL_eraseCurrentDocument(int) override {}
    void DSL_updateDocumentStatus(QString&) override {}
    QString DSL_hostAppName() const override { return QStringLiteral("host"); }
    void markDirty(bool dirty) { setDocumentDirty(dirty); }
};

// Records the calls of the first connection in order; two proxies. Not the
// editor core: the shell runs none of the core's own start-up steps on it.
class InitRecordingMemory : public tollan_test::FakeMemory {
public:
    InitRecordingMemory() {
        initialize();
        document = new InitTestDocument;
        setCompanion(document);
    }
    ~InitRecordingMemory() override { terminate(); }

    int MAPI_proxiesNeeded() const override { return 2; }
    HRESULT MAPI_associate(TMIDIProxyInOut* io, IPrefsQuery* prefs, int index,
                           IClientServices* services) override {
        note("associate:" + std::to_string(index) + (io ? ":io" : ":-") + (prefs ? ":prefs" : ":-") +
             (services ? ":cs" : ":-"));
        if (index >= 0 && index < 2) proxies[index] = io;
        m_prefs = prefs;
        return S_OK;
    }
    TMIDIProxyInOut* MAPI_ioProxy(int index) const override {
        return index >= 0 && index < 2 && !hideProxies ? proxies[index] : nullptr;
    }
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction action) override {
        char text[96];
        std::snprintf(text, sizeof text, "set:%d,%d,%d=%d/%08X/%d", block, parameter, channel, value, flags,
                      int(action));
        note(text);
        return S_OK;
    }
    HRESULT MAPI_setPortsFromPreferences() override {
        note("ports");
        return S_OK;
    }
    ULONG Release() override {
        const ULONG count = FakeMemory::Release();
        releasedOnThread = std::this_thread::get_id();
        releases.fetch_add(1);
        return count;
    }
    // The count as it stands, without recording a release.
    int references() {
        const int count = int(FakeMemory::AddRef()) - 1;
        FakeMemory::Release();
        return count;
    }

    void note(const std::string& text) {
        std::lock_guard<std::mutex> guard(journalLock);
        journal.push_back(text);
    }
    std::vector<std::string> journalCopy() {
        std::lock_guard<std::mutex> guard(journalLock);
        return journal;
    }
    void clearJournal() {
        std::lock_guard<std::mutex> guard(journalLock);
        journal.clear();
    }

    TMIDIProxyInOut* proxies[2] = {nullptr, nullptr};
    // Answers no proxy though it was given them.
    bool hideProxies = false;
    InitTestDocument* document = nullptr;
    int modeSeen = -2;
    std::atomic<std::thread::id> releasedOnThread{};
    std::atomic<int> releases{0};
    std::mutex journalLock;
    std::vector<std::string> journal;
};

// Settings of this test in a folder of its own.
class InitSettingsFolder {
public:
    InitSettingsFolder() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    }
    QTemporaryDir folder;
};

} // namespace init_test
