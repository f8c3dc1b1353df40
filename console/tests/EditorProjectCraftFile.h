#pragma once
// A document writer whose model records can be replaced by crafted bytes of any
// size, whose entries can be renumbered or added after the declarations: the
// documents of older layouts, of the sibling editor, and broken ones.
#include "console/EditorProjectFile.h"
#include "contents/files/Data.h"
#include "tollan_types.h"

#include <map>
#include <utility>
#include <vector>

class EditorProjectCraftFile : public CEditorProjectFile {
public:
    using CEditorProjectFile::CEditorProjectFile;
    // Written while this class's override is still in force.
    ~EditorProjectCraftFile() override { flush(); }
    // (type, number) -> the record's bytes.
    std::map<std::pair<UINT32, UINT32>, std::vector<UINT8>> crafted;

    void craft(UINT32 type, UINT32 number, std::vector<UINT8> bytes) {
        for (EntryElement& e : chunkMap_[_ContType(type)].entries)
            if (e.contentNumber == number) e.dataSize = UINT32(bytes.size());
        crafted[{type, number}] = std::move(bytes);
    }
    void renumber(UINT32 type, UINT32 from, UINT32 to) {
        for (EntryElement& e : chunkMap_[_ContType(type)].entries)
            if (e.contentNumber == from) e.contentNumber = to;
    }
    // A copy of the type's first entry under another number (and size).
    void addEntry(UINT32 type, UINT32 number) {
        EntryElement e = chunkMap_[_ContType(type)].entries.front();
        e.contentNumber = number;
        chunkMap_[_ContType(type)].entries.push_back(e);
    }
    void addEntry(UINT32 type, UINT32 number, UINT32 size) {
        addEntry(type, number);
        chunkMap_[_ContType(type)].entries.back().dataSize = size;
    }
    _ContSrvResult writeModelDataChunk(_ContType type, EntryElement& entry) override {
        auto it = crafted.find({UINT32(type), entry.contentNumber});
        if (it == crafted.end()) return CEditorProjectFile::writeModelDataChunk(type, entry);
        data_->write(it->second.data(), UINT32(it->second.size()));
        return 1;
    }
};
