#pragma once
// The navigation tree of the audio-input part: one tab and one entry, the
// part's effect page. The tree owns the page, made when the tree is first
// shown, has the window show it, keeps its effect selection across hiding and
// in the view state, and shows the page's edit marks. User-interface thread
// only; the notifiers deliver there.
#include "tollan_types.h"
#include "ui_TreeADvNET.h"

#include <QPointer>

#include <array>

class ADvNetEffect;
class CEditEventFilter;
class CEditor;
class CSimpleNotifier_tollan;
class CTreeOtherEventFilter;
class CTreeRadioEventFilter;
class IMemAPI;
class MainEditorIEditorExtensions_tollan;

class TreeADvNET : public CBgFrame_tollan, public Ui::TreeADvNET {
    Q_OBJECT

public:
    static constexpr int kViewStateWords = 1;

    TreeADvNET(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~TreeADvNET() override;

    void setMemAPI(IMemAPI* memory);
    void refreshPages();
    void saveViewState(SINT32* words) const;
    void restoreViewState(const SINT32* words);

    // Read by the frame and the tests.
    ADvNetEffect* effectPage() const;
    CEditor* currentPage() const { return m_currentPage.data(); }
    int part() const { return m_part; }
    int effectSelection() const { return m_effectSelection; }
    bool isCompare() const { return m_compare; }
    bool isShown() const { return m_shown; }
    CEditEventFilter* editFilter() const { return m_editFilter; }
    CTreeOtherEventFilter* treeFilter() const { return m_treeFilter; }
    CTreeRadioEventFilter* radioFilter() const { return m_radioFilter; }

public slots:
    void setPart(int part);
    void compareMode(bool on);
    void voiceMode(bool on);
    void selected(bool on = true);
    void updateEditFlag();

private:
    CEditor* createPage();
    int currentEffectSelection() const;

    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memAPI = nullptr;
    int m_part = -1;
    int m_effectSelection = 2;
    bool m_compare = false;
    bool m_shown = false;
    QPointer<CEditor> m_currentPage;
    std::array<CSimpleNotifier_tollan*, 3> m_editFlagNotifiers{};
    QPointer<CEditor> m_effectPage;
    CEditEventFilter* m_editFilter = nullptr;
    CTreeRadioEventFilter* m_radioFilter = nullptr;
    CTreeOtherEventFilter* m_treeFilter = nullptr;
};
