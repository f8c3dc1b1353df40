// The captured output of the network browse programs: the input is the whole text
// the host-browsing script or "net share -l" printed. No program runs: the text is
// written to a file and read by the browser's own output readers, as the commands
// hand them their output file.
//
// Checked against a plain model of the reading: each line gives at most one entry
// (a longer line is cut at 255 characters and the rest passed over, never made a
// second entry), the address list has one entry per line, the share list only the
// visible "Disk" shares in order, and a refused login stops the listing there.
#include "FuzzSupport.h"

#include "appservices/station/ResultTextFile.h"
#include "appservices/station/SambaBrowser.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ContSrv_tollan;
using tollan_fuzz::check;

std::string& outputPath() {
    static std::string path;
    return path;
}

void writeOutput(UINT8 const* bytes, size_t size) {
    std::FILE* f = std::fopen(outputPath().c_str(), "wb");
    check(f != nullptr, "the output file cannot be written");
    check(size == 0 || std::fwrite(bytes, 1, size, f) == size, "the output file cannot be written");
    check(std::fclose(f) == 0, "the output file cannot be written");
}

// The lines as the reader offers them: each with its line end, cut to 255
// characters, then at its first zero byte.
std::vector<std::string> modelLines(UINT8 const* bytes, size_t size) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && bytes[end] != '\n') ++end;
        if (end < size) ++end; // the line end belongs to the line
        std::string line(reinterpret_cast<char const*>(bytes + at), end - at);
        if (line.size() > SambaBrowser::LineBufferSize - 1) line.resize(SambaBrowser::LineBufferSize - 1);
        line = std::string(line.c_str());
        lines.push_back(line);
        at = end;
    }
    return lines;
}

std::string withoutEnd(std::string const& line) {
    return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    char const* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/fuzz_browse.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) tollan_fuzz::fail("no output file for the browse target");
    close(fd);
    outputPath() = name.data();
    std::atexit([] { std::remove(outputPath().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* bytes, size_t size) {
    if (size > 1 << 20) return 0;
    writeOutput(bytes, size);
    std::vector<std::string> const lines = modelLines(bytes, size);
    _ContSrvResult const nothing = lines.empty() ? ContSrvResult_NotAvailable : ContSrvResult_Success;

    // Host addresses: one entry per line.
    {
        ResultTextFile output(outputPath());
        check(output.isOpen(), "the output file does not open");
        std::vector<std::string> addresses{"left over"};
        _ContSrvResult const r = SambaBrowser::readIpAddressList(output, addresses);
        check(r == nothing, "the address list's answer is not the model's");
        if (lines.empty()) check(addresses.empty(), "an empty output left entries");
        check(addresses.size() == lines.size(), "an output line made more or fewer than one address");
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            check(addresses[i].size() <= SambaBrowser::LineBufferSize - 1, "an address is longer than a line");
            check(addresses[i] == withoutEnd(lines[i]), "an address is not its line");
        }
        check(output.ftell() == size, "the address list did not read the whole output");

        // The host list made of them keeps every named address, in order.
        SambaBrowser browser("/nonexistent/browse", "/nonexistent/net");
        std::vector<std::string> hosts;
        check(browser.makeHostList(hosts, addresses) == ContSrvResult_Success, "the host list failed");
        std::size_t named = 0;
        for (auto const& a : addresses) named += a.empty() ? 0 : 1;
        check(hosts.size() == named, "the host list lost or gained a host");
    }

    // Shares: the visible "Disk" lines up to a refused login.
    {
        std::vector<std::string> expected;
        _ContSrvResult expectedResult = nothing;
        for (std::string const& line : lines) {
            if (line.find(SambaBrowser::LogonFailureText) != std::string::npos) {
                expectedResult = 63;
                break;
            }
            std::string const text = withoutEnd(line);
            if (text.compare(0, 4, "Disk") != 0) continue;
            std::string::size_type const space = text.find(' ');
            if (space == std::string::npos) continue;
            std::string const name = text.substr(space + 1);
            if (!name.empty() && name.back() != '$') expected.push_back(name);
        }
        ResultTextFile output(outputPath());
        std::vector<std::string> shares{"left over"};
        _ContSrvResult const r = SambaBrowser::readSharedDirectoryList(output, shares);
        check(r == expectedResult, "the share list's answer is not the model's");
        check(shares == expected, "the share list is not the model's");
        for (auto const& s : shares)
            check(!s.empty() && s.size() < SambaBrowser::LineBufferSize - 1 && s.back() != '$' &&
                      s.find('\n') == std::string::npos,
                  "a share name is empty, hidden, too long or holds a line end");
    }
    return 0;
}
