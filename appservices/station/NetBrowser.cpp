/*
 * Finds hosts and their shared folders through three operations that a derived class supplies, and
 * keeps a map of logins beside them, keyed by host. getHostList chains the address and name
 * lookups, then appends the hosts of that map. getSharedDirectoryList feeds the map: a listing
 * that works with given credentials adds an entry, one that fails with a remembered entry drops
 * it. The map has no lock, so calls that change it must not overlap with others on the same
 * object.
 */
#include "appservices/station/NetBrowser.h"

#include <algorithm>

namespace ContSrv_tollan {

namespace {
constexpr _ContSrvResult Result_NetListingRefused = 63;
}

NetBrowser::NetBrowser() = default;
NetBrowser::~NetBrowser() = default;

_ContSrvResult NetBrowser::getHostList(std::vector<std::string>& list) {
    std::vector<std::string> addresses;
    if (makeIpAddressList(addresses) == ContSrvResult_Success) makeHostList(list, addresses);
    addLoginedHosts(list);
    return ContSrvResult_Success;
}

// The list is cleared first, so a lookup that fails part way leaves just the names found before
// it. An empty name is skipped without an error.
_ContSrvResult NetBrowser::makeHostList(std::vector<std::string>& list, std::vector<std::string> const& addresses) {
    list.clear();
    for (auto const& address : addresses) {
        std::string name;
        _ContSrvResult r = ipAddressToHostName(address, name);
        if (r != ContSrvResult_Success) return r;
        if (!name.empty()) list.push_back(name);
    }
    return ContSrvResult_Success;
}

_ContSrvResult NetBrowser::getSharedDirectoryList(char const* host, char const* user, char const* password,
                                                  std::vector<std::string>& list) {
    if (!host || !*host) return Result_NetListingRefused;
    if (!user || !password) {
        LoginEntry const* remembered = getLoginEntry(host);
        if (!remembered) return Result_NetListingRefused;
        // A copy: the entry may be removed below.
        LoginEntry login = *remembered;
        _ContSrvResult r = makeSharedDirectoryList(list, host, login.user.c_str(), login.password.c_str());
        if (r != ContSrvResult_Success) removeLoginEntry(host);
        return r;
    }
    _ContSrvResult r = makeSharedDirectoryList(list, host, user, password);
    if (r == ContSrvResult_Success) addLoginEntry(host, user, password);
    return r;
}

NetBrowser::LoginEntry const* NetBrowser::getLoginEntry(char const* host) const {
    if (!host) return nullptr;
    auto it = logins_.find(host);
    return it == logins_.end() ? nullptr : &it->second;
}

void NetBrowser::addLoginEntry(std::string const& host, std::string const& user, std::string const& password) {
    // The total is checked before the new texts are counted, so one entry may carry it past the
    // limit: at 250 characters a login of 30 still goes in, making 280, and the next one is
    // refused.
    if (getLoginEntrysByteCount() > LoginEntrysByteCountLimit) return;
    logins_.emplace(host, LoginEntry{user, password}); // an existing entry stays
}

void NetBrowser::removeLoginEntry(std::string const& host) { logins_.erase(host); }

UINT32 NetBrowser::getLoginEntrysByteCount() const {
    UINT64 count = 0;
    for (auto const& [host, login] : logins_) count += host.size() + login.user.size() + login.password.size();
    return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT32>(count);
}

void NetBrowser::addLoginedHosts(std::vector<std::string>& list) const {
    for (auto const& entry : logins_)
        if (std::find(list.begin(), list.end(), entry.first) == list.end()) list.push_back(entry.first);
}

} // namespace ContSrv_tollan
