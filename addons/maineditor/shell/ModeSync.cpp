#include "addons/maineditor/shell/ModeSync.h"

ModeSync::ModeSync(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : QFrame(parent), m_owner(owner)
{
    resize(183, 15);
}

ModeSync::~ModeSync() = default;

void ModeSync::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
}

void ModeSync::compareMode(bool) {}
