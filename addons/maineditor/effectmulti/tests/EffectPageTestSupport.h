#pragma once
// The effect test program's pages on the shared editor core and window, and a
// small page on the effect page base that records every selection it is given.
#include "addons/maineditor/shell/tests/PageTestSupport.h"

#include "addons/maineditor/effectmulti/EffectConnection.h"
#include "addons/maineditor/effectmulti/EffectSuperClass.h"

#include <QList>

namespace effectmulti_test {

using namespace page_test;

// Selects as every effect page does, without detail panels of its own.
class RecordingEffectPage : public EffectSuperClass {
public:
    explicit RecordingEffectPage(MainEditorIEditorExtensions_tollan* owner)
        : EffectSuperClass(owner)
    {
    }

    void effectSelect(EffectSelect select) override
    {
        selections.append(select);
        CEditorUpdateLock lock(this);
        if (select == currentEffect)
            return;
        currentEffect = select;
        selectChorus->setCurrentImage(select == Chorus ? 1 : 0);
        selectReverb->setCurrentImage(select == Reverb ? 1 : 0);
    }

    using EffectSuperClass::deleteFormWidget;

    QList<EffectSelect> selections;
};

// As a tree makes a page: the window as owner, then the memory.
inline std::unique_ptr<RecordingEffectPage> makeRecordingPage()
{
    auto page = std::make_unique<RecordingEffectPage>(shared().window.get());
    page->setMemAPI(shared().editor->core);
    settle();
    return page;
}

} // namespace effectmulti_test
