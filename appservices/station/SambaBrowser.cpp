/*
 * Supplies the browser's lookups by running a program with ShellCommand and parsing its captured
 * output. Each listing takes the same path: run the command, read the output file line by line
 * through getLineFromTextFile, and pass each line to a small function object that appends to the
 * caller's list. The readers are static and take an already open file, so parsing does not depend
 * on how the output was made.
 */
#include "appservices/station/SambaBrowser.h"

#include "appservices/station/ResultTextFile.h"
#include "appservices/station/ShellCommand.h"

namespace ContSrv_tollan {

namespace {

constexpr _ContSrvResult Result_SambaListingRefused = 63;
constexpr char DiskPrefix[] = "Disk";

// A line without its line end; a last line without one keeps all its characters.
std::string withoutLineEnd(std::string const& line) {
    if (!line.empty() && line.back() == '\n') return line.substr(0, line.size() - 1);
    return line;
}

bool startsWithOption(char const* text) { return text[0] == '-'; }

} // namespace

void SambaBrowser::MakeIpAddressListFromSambaResult::operator()(std::string const& line) {
    list_.push_back(withoutLineEnd(line));
}

_ContSrvResult SambaBrowser::MakeSharedDirectoryListFromSambaResult::operator()(std::string const& line,
                                                                                UINT32 lineNumber) {
    if (isLogonFailure(line)) return Result_SambaListingRefused;
    addSharedDirectoryName(list_, line, lineNumber);
    return ContSrvResult_Success;
}

bool SambaBrowser::MakeSharedDirectoryListFromSambaResult::isLogonFailure(std::string const& line) {
    return line.find(LogonFailureText) != std::string::npos;
}

void SambaBrowser::MakeSharedDirectoryListFromSambaResult::addSharedDirectoryName(std::vector<std::string>& list,
                                                                                  std::string const& line,
                                                                                  UINT32 /*lineNumber*/) {
    std::string text = withoutLineEnd(line);
    if (text.compare(0, sizeof DiskPrefix - 1, DiskPrefix) != 0) return;
    std::string::size_type space = text.find(' ');
    if (space == std::string::npos) return;
    // The name is everything behind the first space, so it may hold spaces itself: "Disk My Music"
    // gives "My Music", while "Disk C$" is dropped as hidden.
    std::string name = text.substr(space + 1);
    if (name.empty() || name.back() == '$') return;
    list.push_back(name);
}

SambaBrowser::SambaBrowser(std::string browseScript, std::string netProgram, std::string temporaryFolder)
    : browseScript_(std::move(browseScript)), netProgram_(std::move(netProgram)),
      temporaryFolder_(std::move(temporaryFolder)) {}

SambaBrowser::~SambaBrowser() = default;

_ContSrvResult SambaBrowser::makeIpAddressList(std::vector<std::string>& addresses) {
    ShellCommand command({browseScript_}, temporaryFolder_);
    // The output file belongs to command, whose destructor closes and removes it, so it must be
    // read before this function returns. The script's exit status is not consulted; what counts is
    // whether a line was printed.
    ResultTextFile* output = command.execute(true, false);
    if (!output) return ContSrvResult_NotAvailable;
    return readIpAddressList(*output, addresses);
}

_ContSrvResult SambaBrowser::readIpAddressList(ResultTextFile& output, std::vector<std::string>& addresses) {
    addresses.clear();
    MakeIpAddressListFromSambaResult parse(addresses);
    bool read = false;
    std::string line;
    while (getLineFromTextFile(line, output)) {
        parse(line);
        read = true;
    }
    return read ? ContSrvResult_Success : ContSrvResult_NotAvailable;
}

_ContSrvResult SambaBrowser::ipAddressToHostName(std::string const& address, std::string& name) {
    // The address itself serves as the name, so this step cannot fail and getHostList shows the
    // script's lines as they were printed.
    name = address;
    return ContSrvResult_Success;
}

_ContSrvResult SambaBrowser::makeSharedDirectoryList(std::vector<std::string>& list, char const* host,
                                                     char const* user, char const* password) {
    if (!host || !*host || !user || !password) return Result_SambaListingRefused;
    if (startsWithOption(host) || startsWithOption(user)) return Result_SambaListingRefused;
    ShellCommand command({netProgram_, "share", "-l", "-S", host, "-U", user}, temporaryFolder_);
    // Must come before execute, which builds the program's environment when it starts it.
    command.setEnvironment(PasswordVariable, password);
    ResultTextFile* output = command.execute(true, false);
    list.clear();
    // The status is tested before the file. When no temporary file could be made the status is
    // 127, so that case answers 63 as well; NotAvailable is left for a program that ended with 0
    // but whose output could not be opened.
    if (command.getCommandResult() != 0) return Result_SambaListingRefused;
    if (!output) return ContSrvResult_NotAvailable;
    return readSharedDirectoryList(*output, list);
}

_ContSrvResult SambaBrowser::readSharedDirectoryList(ResultTextFile& output, std::vector<std::string>& list) {
    list.clear();
    MakeSharedDirectoryListFromSambaResult parse(list);
    bool read = false;
    UINT32 lineNumber = 0;
    std::string line;
    while (getLineFromTextFile(line, output)) {
        read = true;
        if (parse(line, lineNumber++) != ContSrvResult_Success) return Result_SambaListingRefused;
    }
    return read ? ContSrvResult_Success : ContSrvResult_NotAvailable;
}

bool SambaBrowser::getLineFromTextFile(std::string& line, ResultTextFile& file) {
    if (!file.isOpen()) {
        file.setResult(ContSrvResult_BadFile);
        return false;
    }
    char buffer[LineBufferSize] = {};
    // A line of more than 255 characters arrives cut and without its line feed, which
    // withoutLineEnd allows for. The count of bytes moved decides the answer, not the text, so a
    // blank line does not end the reading.
    UINT32 moved = file.fgetc(buffer, LineBufferSize);
    line.assign(buffer);
    return moved > 0;
}

} // namespace ContSrv_tollan
