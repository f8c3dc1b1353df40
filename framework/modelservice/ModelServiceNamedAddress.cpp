// Named addresses ("00kEditorState/kOnline;08FEkPart/kVolume") and the binding
// of widget proxies to the entry that serves a page's channel.
#include "framework/modelservice/ModelServiceIMemAPI.h"

#include "framework/memapi/MemProxy.h"
#include "framework/memapi/ApiMutexScope.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSignalBlocker>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcNamedAddress, "tollan.modelservice.address")

// A named address names at most this many items.
constexpr int kMaxItems = 16;

// Parameter codes at or below this one also serve every channel no earlier
// entry served.
constexpr int kCatchAllParameter = -1001;

// Returns 0 to 15 for a digit of either case and -1 for any other character, which is how
// readField tells a malformed field from a value.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Two hexadecimal digits at position; values above 127 stand for value - 256.
std::optional<SINT16> readField(const QString& item, qsizetype position) {
    // The length test must come first, since QString::at() requires an index inside the string.
    if (position < 0 || item.size() < position + 2)
        return std::nullopt;
    const int high = hexDigit(item.at(position));
    const int low = hexDigit(item.at(position + 1));
    if (high < 0 || low < 0)
        return std::nullopt;
    // "FE" is 15 * 16 + 14 = 254 and comes back as -2; "7F" stays 127 and "80" becomes -128. This
    // is how an address text can carry the negative channel codes that binding resolves later.
    const int value = high * 16 + low;
    return static_cast<SINT16>(value > 127 ? value - 256 : value);
}

// Raises the proxy's nesting counter for the scope of one binding action.
class NestingScope {
public:
    explicit NestingScope(UINT8& counter) : m_counter(counter) { ++m_counter; }
    ~NestingScope() { --m_counter; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;

private:
    UINT8& m_counter;
};

// Clearing the pointer along with the count makes a second call harmless, and assignServerInit can
// make two in a row. The array must come from new[], as it does in MAPI_parse and
// listNumericAddress.
void releaseList(TMemProxy_tollan* proxy) {
    delete[] proxy->addressList.addresses;
    proxy->addressList.addresses = nullptr;
    proxy->addressList.count = 0;
}

} // namespace

// Looks the block up first, then the parameter among that block's own names, so one parameter name
// may stand for different codes in different blocks. The channel code plays no part.
bool ModelServiceIMemAPI_tollan::searchNamedAddress(QString& blockName, QString& parameterName, SINT16,
                                                    SINT16* block, SINT16* parameter) const {
    ApiMutexScope lock(m_apiMutex.get());
    const auto foundBlock = m_blockNames.constFind(blockName);
    if (foundBlock == m_blockNames.constEnd())
        return false;
    // Written before the parameter is looked up: a false return may still have changed *block.
    if (block)
        *block = *foundBlock;
    const auto names = m_parameterNames.constFind(*foundBlock);
    if (names == m_parameterNames.constEnd())
        return false;
    const auto foundParameter = names->constFind(parameterName);
    if (foundParameter == names->constEnd())
        return false;
    if (parameter)
        *parameter = *foundParameter;
    return true;
}

// Builds one entry per non-empty item and gives each the channel range that follows the ranges
// before it. The entries gather in a local vector, so one bad item rejects the whole name with
// nothing to free.
HRESULT ModelServiceIMemAPI_tollan::MAPI_parse(IMemAPI::TCompleteAddress& out, const QString* name) const {
    // The old array is overwritten, not deleted: the caller has to release a list before passing
    // it in again. Each failure leaves the list empty.
    out.count = 0;
    out.addresses = nullptr;
    if (!name)
        return E_FAIL;

    // Empty parts are kept so that i stays the item's place in the text. After a leading ";" the
    // next item has i = 1 and so needs a channel count.
    const QStringList items = name->split(QLatin1Char(';'), Qt::KeepEmptyParts);
    std::vector<IMemAPI::TSingleAddress> entries;
    SINT32 channelBase = 0;
    const qsizetype examined = std::min<qsizetype>(items.size(), kMaxItems);
    for (qsizetype i = 0; i < examined; ++i) {
        const QString& item = items.at(i);
        if (item.isEmpty())
            continue;
        qsizetype position = 0;
        SINT16 channelCount = 0;
        // Only later items start with a count. In "08FEkPart/kVolume" the count is 8, the channel
        // code is -2 and the names start at position 4; in a first item such as
        // "00kEditorState/kOnline" they start at position 2.
        if (i > 0) {
            const std::optional<SINT16> count = readField(item, 0);
            if (!count) {
                qCWarning(lcNamedAddress) << "MAPI_parse: item" << i << "of" << *name
                                          << "does not start with a two-digit hexadecimal channel count";
                return E_FAIL;
            }
            channelCount = *count;
            position = 2;
        }
        const std::optional<SINT16> code = readField(item, position);
        if (!code) {
            qCWarning(lcNamedAddress) << "MAPI_parse: item" << i << "of" << *name
                                      << "has no two-digit hexadecimal channel code at" << position;
            return E_FAIL;
        }
        const QStringList pieces = item.mid(position + 2).split(QLatin1Char('/'), Qt::KeepEmptyParts);
        if (pieces.size() < 2) {
            qCWarning(lcNamedAddress) << "MAPI_parse: item" << i << "of" << *name << "has no parameter name";
            return E_FAIL;
        }
        QString blockName = pieces.at(0);
        QString parameterName = pieces.at(1);
        SINT16 block = 0;
        SINT16 parameter = 0;
        if (!searchNamedAddress(blockName, parameterName, *code, &block, &parameter)) {
            qCWarning(lcNamedAddress) << "MAPI_parse: item" << i << "of" << *name << "names" << blockName << "/"
                                      << parameterName << ", which is not registered";
            return E_FAIL;
        }
        // The first item's width comes from its block, which is known only after the name lookup.
        if (i == 0)
            channelCount = static_cast<SINT16>(MAPI_getNumChannels(block, nullptr));
        IMemAPI::TSingleAddress entry{};
        entry.block = block;
        entry.channel = *code;
        entry.parameter = parameter;
        entry.channelBase = static_cast<SINT16>(channelBase);
        entry.channelCount = channelCount;
        entries.push_back(entry);
        // If the first block has 4 channels and the second item starts with "08", the second entry
        // gets base 4 and serves channels 4 to 11.
        channelBase += channelCount;
    }
    if (entries.empty())
        return E_FAIL;
    // The array now belongs to out and is to be freed with delete[].
    out.addresses = new IMemAPI::TSingleAddress[entries.size()];
    std::copy(entries.begin(), entries.end(), out.addresses);
    out.count = static_cast<SINT32>(entries.size());
    return S_OK;
}

// Prepares a proxy for binding: drops the old connection, installs the companion as event filter
// once, and parses the named address afresh. MAPI_assignServerChannel calls it with the API mutex
// held.
void ModelServiceIMemAPI_tollan::assignServerInit(TMemProxy_tollan* proxy) const {
    if (!proxy)
        return;
    proxy->memAPI = const_cast<ModelServiceIMemAPI_tollan*>(this);
    const QString name = proxy->namedAddress();
    // A proxy without a named address keeps its list: it cannot be made again.
    const bool reparse = m_assistant && !name.isEmpty();
    if (proxy->connected) {
        proxy->disconnectMemAPI();
        if (reparse)
            releaseList(proxy);
    }
    if (!proxy->eventFilterInstalled) {
        proxy->eventFilterInstalled = true;
        if (auto* widget = dynamic_cast<QWidget*>(proxy)) {
            if (QObject* companion = m_companion.data())
                widget->installEventFilter(companion);
        }
    }
    if (reparse) {
        // A list left from an earlier preparation that never connected.
        releaseList(proxy);
        // The result can be ignored because a failed parse leaves an empty list, for which
        // MAPI_assignServerChannel picks no entry.
        MAPI_parse(proxy->addressList, &name);
    }
}

// Picks the list entry that serves the page's channel, copies it into the proxy and turns its
// negative codes into real ones. S_OK does not mean an entry was found; proxy->connected tells
// that.
HRESULT ModelServiceIMemAPI_tollan::MAPI_assignServerChannel(TMemProxy_tollan* proxy, int channel) const {
    if (!proxy || channel < 0)
        return E_FAIL;
    ApiMutexScope lock(m_apiMutex.get());
    assignServerInit(proxy);

    const IMemAPI::TCompleteAddress& list = proxy->addressList;
    if (list.count > 0 && list.addresses) {
        const IMemAPI::TSingleAddress* chosen = nullptr;
        const IMemAPI::TSingleAddress& first = list.addresses[0];
        // A first entry with a fixed parameter and a channel code of -1 or more serves every page
        // channel, so its range is not consulted.
        if (first.channel >= -1 && first.parameter >= 0) {
            chosen = &first;
        } else {
            // The first match wins, so a catch-all entry hides whatever follows it.
            for (SINT32 i = 0; i < list.count && !chosen; ++i) {
                const IMemAPI::TSingleAddress& entry = list.addresses[i];
                const int from = entry.channelBase;
                const int to = from + entry.channelCount;
                if (entry.parameter <= kCatchAllParameter || (channel >= from && channel < to))
                    chosen = &entry;
            }
        }
        // Copies only the address part of the proxy. It brings the symbolic codes back on each
        // binding, so a proxy resolved for one channel can be bound to another.
        if (chosen)
            static_cast<IMemAPI::TSingleAddress&>(*proxy) = *chosen;

        // Code -2 gives the channel counted from the entry's base, -3 the same plus one. With base
        // 4 and page channel 6 they give 2 and 3.
        const int base = proxy->channelBase;
        if (proxy->channel == -2)
            proxy->channel = static_cast<SINT16>(channel - base);
        else if (proxy->channel == -3)
            proxy->channel = static_cast<SINT16>(channel - base + 1);
        // Here the page channel selects the parameter, without subtracting the base. For channel
        // 2, code -1001 gives 2 and -1003 gives 4, while -1 gives 2 and -5 gives 6.
        const int code = proxy->parameter;
        if (code <= kCatchAllParameter)
            proxy->parameter = static_cast<SINT16>(-code + kCatchAllParameter + channel);
        else if (code < 0)
            proxy->parameter = static_cast<SINT16>(-code - 1 + channel);

        if (chosen)
            proxy->connected = true;
    }
    // Runs even when no entry was chosen.
    proxy->applyConnection(channel);
    return S_OK;
}

// Applies one action to a whole object tree, children before their parent. Objects that are no
// proxies just pass the walk on.
void ModelServiceIMemAPI_tollan::assignServerChannel(EActionMode mode, QObject* root, SINT32 channel) const {
    if (!root || MAPI_closingDown(false) == S_OK)
        return;
    ApiMutexScope lock(m_apiMutex.get());
    // Children may go while the walk runs: each is guarded.
    std::vector<QPointer<QObject>> children;
    for (QObject* child : root->children())
        children.emplace_back(child);
    for (const QPointer<QObject>& child : children) {
        if (child)
            assignServerChannel(mode, child.data(), channel);
    }

    auto* proxy = dynamic_cast<TMemProxy_tollan*>(root);
    if (!proxy)
        return;
    NestingScope nesting(proxy->silenceCounter);
    switch (mode) {
    case EActionMode_BlockSignals:
        root->blockSignals(true);
        break;
    case EActionMode_UnblockAndReload:
        // Unblocked before the reload, so that signals the object emits during it reach their
        // receivers.
        root->blockSignals(false);
        proxy->process(nullptr, 0, 1);
        break;
    case EActionMode_Bind:
        MAPI_assignServerChannel(proxy, channel);
        break;
    case EActionMode_Reload:
        proxy->process(nullptr, 0, 1);
        break;
    }
}

// Gives a proxy addressed by numbers a one-entry list, since binding works from lists only. It
// needs all three codes set, -1 meaning unset, and leaves an existing list alone. Only the object
// itself is handled, not its children.
void ModelServiceIMemAPI_tollan::listNumericAddress(QObject* object) const {
    auto* proxy = dynamic_cast<TMemProxy_tollan*>(object);
    if (!proxy || proxy->block == -1 || proxy->channel == -1 || proxy->parameter == -1 ||
        proxy->addressList.count != 0)
        return;
    delete[] proxy->addressList.addresses;
    proxy->addressList.addresses = new IMemAPI::TSingleAddress[1];
    IMemAPI::TSingleAddress& entry = proxy->addressList.addresses[0];
    entry.block = proxy->block;
    entry.channel = proxy->channel;
    entry.parameter = proxy->parameter;
    // Base 0 makes a channel code of -2 resolve to the page channel itself.
    entry.channelBase = 0;
    entry.channelCount = static_cast<SINT16>(MAPI_getNumChannels(proxy->block, nullptr));
    proxy->addressList.count = 1;
}

// Binds a widget tree in three full passes: block signals, bind, then unblock and reload. Blocking
// the whole tree first keeps a proxy bound early from signalling others that are not bound yet.
HRESULT ModelServiceIMemAPI_tollan::MAPI_assignServer(QObject* object, int channel) const {
    listNumericAddress(object);
    if (MAPI_closingDown(false) == S_OK)
        return S_OK;

    auto* self = const_cast<ModelServiceIMemAPI_tollan*>(this);
    {
        // Held across all three passes, so that no other thread takes the mutex between binding
        // and reload.
        ApiMutexScope lock(m_apiMutex.get());
        {
            // This scope must end before updateRequest below, which does nothing while the
            // companion's signals are blocked.
            std::optional<QSignalBlocker> quiet;
            if (QObject* companion = m_companion.data())
                quiet.emplace(companion);
            assignServerChannel(EActionMode_BlockSignals, object, channel);
            assignServerChannel(EActionMode_Bind, object, channel);
        }
        // A commit asked for while the companion was quiet is asked for now.
        if (!m_pending.isEmpty())
            self->updateRequest();
        assignServerChannel(EActionMode_UnblockAndReload, object, channel);
    }
    return S_OK;
}
