#include "addons/maineditor/shell/EventFilters.h"

CMixerOtherEventFilter::CMixerOtherEventFilter(MainEditorIEditorExtensions_tollan* owner, QObject* parent)
    : QObject(parent), m_owner(owner)
{
}

CMixerOtherEventFilter::~CMixerOtherEventFilter() = default;

bool CMixerOtherEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    return QObject::eventFilter(watched, event);
}
