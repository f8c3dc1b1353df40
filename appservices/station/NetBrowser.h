#pragma once
// Lists the hosts of the local network that share folders, and the folders one host
// shares, and remembers the logins that worked (in memory only, never on disk).
#include "contents/files/ContTypes.h"

#include <map>
#include <string>
#include <vector>

namespace ContSrv_tollan {

class NetBrowser {
public:
    struct LoginEntry {
        std::string user;
        std::string password;
    };

    // The remembered logins stop growing once their host, user and password texts
    // together pass this many characters.
    static constexpr UINT32 LoginEntrysByteCountLimit = 255;

    NetBrowser();
    virtual ~NetBrowser();
    NetBrowser(NetBrowser const&) = delete;
    NetBrowser& operator=(NetBrowser const&) = delete;

    virtual _ContSrvResult makeIpAddressList(std::vector<std::string>& addresses) = 0;
    virtual _ContSrvResult ipAddressToHostName(std::string const& address, std::string& name) = 0;
    virtual _ContSrvResult makeSharedDirectoryList(std::vector<std::string>& list, char const* host,
                                                   char const* user, char const* password) = 0;

    // Always 1; when browsing fails the list keeps what it held. The remembered hosts
    // it lacks are added behind, in host-name order.
    _ContSrvResult getHostList(std::vector<std::string>& list);
    _ContSrvResult makeHostList(std::vector<std::string>& list, std::vector<std::string> const& addresses);
    // Without user or password the host's remembered login is used (63 when there is
    // none) and forgotten when it fails; given ones are remembered when they work.
    _ContSrvResult getSharedDirectoryList(char const* host, char const* user, char const* password,
                                          std::vector<std::string>& list);

    LoginEntry const* getLoginEntry(char const* host) const;
    void addLoginEntry(std::string const& host, std::string const& user, std::string const& password);
    void removeLoginEntry(std::string const& host);
    UINT32 getLoginEntrysByteCount() const;

protected:
    void addLoginedHosts(std::vector<std::string>& list) const;

private:
    std::map<std::string, LoginEntry> logins_;
};

} // namespace ContSrv_tollan
