// Runs a fuzz target's entry point once over every file of the folders (or files)
// given, in name order: the deterministic replay the test build runs under its
// sanitizers, without the fuzzing engine. A finding aborts like any test failure;
// a folder that does not exist is skipped (not every target has generated seeds).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* bytes, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::filesystem::path> replayInputsOf(char const* argument) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    std::error_code error;
    fs::path const path(argument);
    if (fs::is_regular_file(path, error)) {
        inputs.push_back(path);
    } else if (fs::is_directory(path, error)) {
        for (auto const& entry : fs::directory_iterator(path, error))
            if (entry.is_regular_file(error)) inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
    }
    return inputs;
}

bool replayOne(std::filesystem::path const& input) {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
        return false;
    }
    // Exactly the file's bytes in a block of their own, as the engine hands them over
    // (never a null pointer, even for an empty file).
    std::vector<char> const read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<std::uint8_t[]> const bytes(new std::uint8_t[read.empty() ? 1 : read.size()]);
    std::copy(read.begin(), read.end(), bytes.get());
    LLVMFuzzerTestOneInput(bytes.get(), read.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    // The engine starts with an empty input; so does the replay.
    static std::uint8_t const empty[1] = {0};
    LLVMFuzzerTestOneInput(empty, 0);
    std::size_t count = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i)
        for (auto const& input : replayInputsOf(argv[i])) {
            ok = replayOne(input) && ok;
            ++count;
        }
    std::printf("replay: %zu inputs\n", count);
    return ok ? 0 : 1;
}
