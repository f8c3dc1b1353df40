#pragma once
// Builds the factory content and the user templates that the editor core embeds,
// with the instrument's own model, content-data and configuration code: every
// voice and multi is an initialised one with its name, every configuration file
// lists what its folder holds. The build runs this once (through the program
// beside it); the tests run it again to see that the embedded bytes are what it
// makes.
#include "tollan_types.h"

#include <string>
#include <vector>

namespace Vorn_EmbeddedContentGen {

struct GeneratedFile {
    std::string path; // relative to the content root, e.g. "Preset/contents/voice.cfg"
    std::vector<UINT8> bytes;
};

struct GeneratedContent {
    std::vector<GeneratedFile> factory;       // sorted by path in byte order
    std::vector<GeneratedFile> userTemplates; // sorted by path in byte order
};

// False with the reason when the model or the content code did not give a file.
// The same bytes every run.
bool generateEmbeddedContent(GeneratedContent& content, std::string& error);

// A 64-bit FNV-1a digest over both tables (paths and bytes).
UINT64 contentDigest(GeneratedContent const& content);

} // namespace Vorn_EmbeddedContentGen
