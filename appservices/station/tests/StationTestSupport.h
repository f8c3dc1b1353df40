/*
 * Gives a test its own folder on disk, removed when the guard object goes out of scope, and
 * helpers that write, read and list files by plain string paths. Paths built with the folder's
 * slash operator go to the helpers, so the folder object must outlive their use.
 */
#pragma once
// Helpers of the station tests: a temporary folder, small stand-in programs written
// into it, and file contents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace stationtest {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tollan-station-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        // mkdtemp fills in the six X characters in place, so it needs a writable buffer that ends
        // in a null.
        buffer.push_back(0);
        char* made = ::mkdtemp(buffer.data());
        path_ = made ? made : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        // An empty path means no folder was made, so there is nothing to remove.
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;
    std::string const& path() const { return path_; }
    std::string operator/(std::string const& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void writeFile(std::string const& path, std::string const& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A stand-in program: a shell script file the test writes and marks executable.
inline void writeProgram(std::string const& path, std::string const& body) {
    writeFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0700);
}

inline bool exists(std::string const& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

inline std::string readFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives empty text, just as an empty file does; exists tells a
    // missing one apart.
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> lines(std::string const& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // The text "a\n\nb\n" gives "a", "" and "b": blank lines are kept, but the final newline adds
    // no entry.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Entries of a folder, by name.
inline std::vector<std::string> entries(std::string const& folder) {
    std::vector<std::string> out;
    std::error_code ignored;
    // A folder that cannot be opened gives an empty list.
    for (auto const& e : std::filesystem::directory_iterator(folder, ignored)) out.push_back(e.path().filename());
    return out;
}

} // namespace stationtest
