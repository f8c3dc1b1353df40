#pragma once
// The network browser over Samba: a host-browsing script lists the addresses, the
// "net" tool a host's shares. Both run as programs with argument vectors; the
// password reaches "net" through its environment (PASSWD), never its command line.
#include "appservices/station/NetBrowser.h"

namespace ContSrv_tollan {

class ResultTextFile;

class SambaBrowser : public NetBrowser {
public:
    static constexpr char DefaultBrowseScript[] = "/usr/bin/velkor/browse_smbhost.sh";
    static constexpr char DefaultNetProgram[] = "/usr/bin/net";
    static constexpr char PasswordVariable[] = "PASSWD";
    static constexpr char LogonFailureText[] = "NT_STATUS_LOGON_FAILURE";
    // A line read from a listing: at most this many characters less one.
    static constexpr UINT32 LineBufferSize = 256;

    // Appends each output line without its line end.
    class MakeIpAddressListFromSambaResult {
    public:
        explicit MakeIpAddressListFromSambaResult(std::vector<std::string>& list) : list_(list) {}
        void operator()(std::string const& line);

    private:
        std::vector<std::string>& list_;
    };

    // Keeps the "Disk" lines' share names that are not hidden (ending in "$").
    class MakeSharedDirectoryListFromSambaResult {
    public:
        explicit MakeSharedDirectoryListFromSambaResult(std::vector<std::string>& list) : list_(list) {}
        // 1 to go on; 63 when the line reports a refused login.
        _ContSrvResult operator()(std::string const& line, UINT32 lineNumber);
        static bool isLogonFailure(std::string const& line);
        static void addSharedDirectoryName(std::vector<std::string>& list, std::string const& line,
                                           UINT32 lineNumber);

    private:
        std::vector<std::string>& list_;
    };

    // Programs given by path (tests run stand-ins); temporaryFolder empty: the
    // station's temporary folder.
    explicit SambaBrowser(std::string browseScript = DefaultBrowseScript,
                          std::string netProgram = DefaultNetProgram, std::string temporaryFolder = {});
    ~SambaBrowser() override;

    _ContSrvResult makeIpAddressList(std::vector<std::string>& addresses) override;
    _ContSrvResult ipAddressToHostName(std::string const& address, std::string& name) override;
    // 63 as well for a host or user that would be read as an option (leading "-").
    _ContSrvResult makeSharedDirectoryList(std::vector<std::string>& list, char const* host, char const* user,
                                           char const* password) override;

    // The captured output of the host-browsing script and of "net share -l" read
    // into their lists; the two commands above run the programs and hand their
    // output here. Success when a line was read, else 2 (nothing to list); 63
    // for a refused login, the list keeping the shares before it.
    static _ContSrvResult readIpAddressList(ResultTextFile& output, std::vector<std::string>& addresses);
    static _ContSrvResult readSharedDirectoryList(ResultTextFile& output, std::vector<std::string>& list);

    // The next line with its line end (text up to the first zero). False at the end
    // of the file, or with the file's result 61 when it is not open.
    static bool getLineFromTextFile(std::string& line, ResultTextFile& file);

private:
    std::string browseScript_;
    std::string netProgram_;
    std::string temporaryFolder_;
};

} // namespace ContSrv_tollan
