#pragma once
// Freeing a menu record: every add-on frees the records it made, in its own module,
// so the strings and the shortcut go back to the allocator that made them.
#include "IGenericEditorPlugin.h"

#include <QKeySequence>
#include <QString>

inline void deleteAddOnMenuEntry(AddOnMenuEntry* entry) {
    delete entry->title;
    delete entry->shortcut;
    delete entry->menuPath;
    delete entry;
}
