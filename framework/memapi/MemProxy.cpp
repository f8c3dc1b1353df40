/*
 * Ties a proxy to one block, parameter and channel of a memory reached through memAPI, and turns
 * copy, paste and reset requests into calls of the subclass's process(). A name enters through
 * setNamedAddress(), which drops the old registration and has the name parsed into addressList.
 * Later applyConnection() acts on the connected flag: it registers through connectMemAPI() or
 * hides the widget. The observer key is worked out from the current address, so disconnectMemAPI()
 * has to run before that address changes.
 */
#include "framework/memapi/MemProxy.h"

#include <QDataStream>
#include <QLoggingCategory>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcMemProxy, "tollan.memapi.proxy")

} // namespace

TMemProxyBasic_tollan::~TMemProxyBasic_tollan() = default;

// All three address parts start at -1, which keeps memAPIReady() false until an address is set.
TMemProxy_tollan::TMemProxy_tollan() : IMemAPI::TSingleAddress{{-1, -1, -1}, 0, 0} {}

TMemProxy_tollan::~TMemProxy_tollan() {
    // Goes through memAPI, which the proxy does not own, so the interface must outlive a proxy
    // whose information is still shown.
    if (informationShown)
        hideInformation();
    releaseAddressList();
}

// May be called repeatedly: delete[] on null does nothing, and both fields are reset so that the
// list reads as empty.
void TMemProxy_tollan::releaseAddressList() {
    delete[] addressList.addresses;
    addressList.addresses = nullptr;
    addressList.count = 0;
}

bool TMemProxy_tollan::memAPIReady() const {
    return block >= 0 && parameter >= 0 && channel >= 0;
}

bool TMemProxy_tollan::currentObserverKey(UINT32& key) const {
    if (IMemAPI::observerKey(block, parameter, channel, key))
        return true;
    qCWarning(lcMemProxy) << "address" << block << parameter << channel << "has no observer key";
    return false;
}

void TMemProxy_tollan::disconnectMemAPI() {
    UINT32 key = 0;
    // The key is looked up last, so its warning is logged only for a connected proxy with a
    // complete address.
    if (connected && memAPIReady() && memAPI && currentObserverKey(key))
        memAPI->MAPI_unregisterObserver(this, key);
    connected = false;
}

void TMemProxy_tollan::copyParameters(QDataStream& stream, unsigned int extra) {
    // The stream object itself travels as rawData, not its bytes; process() has to cast the
    // pointer back according to the operation code.
    process(reinterpret_cast<const Q_UINT8*>(&stream), kMemProxyCopy, extra);
}

void TMemProxy_tollan::pasteParameters(const QDataStream& stream, unsigned int extra) {
    process(reinterpret_cast<const Q_UINT8*>(&stream), kMemProxyPaste, extra);
}

void TMemProxy_tollan::reset2defaults(unsigned int extra) {
    process(nullptr, kMemProxyReset, extra);
}

void TMemProxy_tollan::reset2AltDefaults(unsigned int extra) {
    process(nullptr, kMemProxyResetAlt, extra);
}

bool TMemProxy_tollan::getInformation(double& value, double& minimum, double& maximum, bool& valid) {
    // On false the four output arguments keep whatever the caller had in them.
    if (!memAPIReady() || !memAPI)
        return false;
    minimum = memAPI->MAPI_getIndParamMin(block, parameter, channel, nullptr);
    maximum = memAPI->MAPI_getIndParamMax(block, parameter, channel, nullptr);
    value = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
    valid = true;
    return true;
}

bool TMemProxy_tollan::setInformation(const double& value) {
    if (!memAPIReady() || !memAPI)
        return false;
    // Converting a value outside int's range is undefined: clamp first.
    if (std::isnan(value)) {
        qCWarning(lcMemProxy) << "setInformation: refused a value that is not a number for" << block << parameter
                              << channel;
        return false;
    }
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // 2.9 becomes 2 and -2.9 becomes -2. With a 32-bit int, 3e9 is written as 2147483647, and
    // infinities end at the limits in the same way.
    const double truncated = std::trunc(value);
    const int written = truncated <= lowest ? std::numeric_limits<int>::min()
                        : truncated >= highest ? std::numeric_limits<int>::max()
                                               : static_cast<int>(truncated);
    memAPI->MAPI_setIndParam(block, parameter, channel, written, memAPI->MAPI_dirtyAllFlags(nullptr),
                             IMemAPI::EPostAction_Default);
    return true;
}

void TMemProxy_tollan::applyConnection(int) {
    // With disableAutoHide() the widget stays null, so showing and hiding are both skipped while
    // the registration below still takes place.
    QWidget* widget = disableAutoHide() ? nullptr : dynamic_cast<QWidget*>(this);
    if (connected) {
        connected = true;
        if (widget)
            widget->setVisible(true);
        connectMemAPI();
    } else if (widget && !namedAddress().isEmpty()) {
        // Nothing on this channel for the name: the widget leaves the page.
        widget->setVisible(false);
    }
}

QString TMemProxy_tollan::namedAddress() const {
    return m_namedAddress;
}

HRESULT TMemProxy_tollan::setNamedAddress(const QString& name) {
    m_namedAddress = name;
    // Unregisters under the old address before the list it came from is freed. Block, parameter
    // and channel themselves are not changed here.
    disconnectMemAPI();
    releaseAddressList();
    if (!memAPI)
        return S_OK;
    return memAPI->MAPI_parse(addressList, &m_namedAddress);
}

bool TMemProxy_tollan::isUndoEnable() const {
    return m_undo;
}

void TMemProxy_tollan::setUndoEnable(bool enable) {
    m_undo = enable;
}

int TMemProxy_tollan::numDefaultKind() const {
    return m_defaultKind;
}

void TMemProxy_tollan::setNumDefaultKind(int kind) {
    m_defaultKind = kind;
}

bool TMemProxy_tollan::disabledUI() const {
    return m_disabledUI;
}

void TMemProxy_tollan::setDisabledUI(bool disabled) {
    m_disabledUI = disabled;
}

QList<IMemAPI::TSingleAddress*> TMemProxy_tollan::getAddressList() {
    QList<IMemAPI::TSingleAddress*> list;
    // The list holds the proxy itself and no copy, so the pointer follows later address changes
    // and is valid only while the proxy lives.
    if (memAPI && connected && memAPIReady())
        list.append(this);
    return list;
}

void TMemProxy_tollan::setMemAPIaddress(short newBlock, short newParameter, short newChannel) {
    // Must come first: once the fields are overwritten, the key of the old registration could no
    // longer be worked out. The proxy stays unconnected afterwards until connected is set again.
    disconnectMemAPI();
    block = newBlock;
    parameter = newParameter;
    if (newChannel != -1)
        channel = newChannel;
}

void TMemProxy_tollan::showInformation() {
    if (!memAPI)
        return;
    memAPI->MAPI_showInformation(this);
    informationShown = true;
}

void TMemProxy_tollan::hideInformation() {
    if (memAPI)
        memAPI->MAPI_hideInformation(this);
    informationShown = false;
}

void TMemProxy_tollan::setWidgetShowState(QWidget* widget) {
    if (!widget || !memAPI)
        return;
    bool visible = true;
    bool enabled = true;
    // Any answer but S_OK leaves the widget as it is.
    if (memAPI->MAPI_getIndParamEditState(block, parameter, channel, visible, enabled) != S_OK)
        return;
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
    // Hidden and wanted visible, or the reverse, means a change is due. isHidden() tells the
    // widget's own state, whereas isVisible() would also be false just because a parent is hidden.
    if (widget->isHidden() == visible)
        widget->setVisible(visible);
}
