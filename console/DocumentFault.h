#pragma once
// What is wrong with an editor document, found before any of it is applied:
// the first fault a check meets, with what it names. The Open words it
// through Transfer's formatter.
#include "tollan_types.h"

namespace Vorn_Document {

struct Fault {
    enum class Kind {
        None,
        Empty,
        TooLarge,     // more than a document holds (present)
        NotADocument, // not this editor's container at all
        CutShort,     // its parts end past the file's end (announced, present)
        TooLong,      // bytes after the end its parts announce (announced, present)
        Damaged,      // a container whose parts do not fit together
        PartMissing,  // a part every document has is not there (type)
        PartMisfit,   // a part of the wrong size or number of entries (type)
        Unreadable,   // the device refused a read (its words go with the document)
        ReadShort,    // a read gave fewer bytes than the device holds (announced, present)
    };

    Kind kind = Kind::None;
    UINT64 announced = 0; // bytes the container's parts announce
    UINT64 present = 0;   // bytes the file holds
    UINT32 type = 0;      // the part's content type

    explicit operator bool() const { return kind != Kind::None; }
    bool operator==(const Fault&) const = default;
};

} // namespace Vorn_Document
