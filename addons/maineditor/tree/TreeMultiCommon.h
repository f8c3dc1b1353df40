#pragma once
// The navigation tree of what is not one part: the global settings (master
// effect and EQ, controller assignments, micro tuning) and the multi's common
// settings (effect, master effect and EQ, multi name); in voice mode only the
// global group. The tree owns the five pages, each made when its entry is
// first shown, has the window show the selected one, keeps the effect page's
// selection across hiding and in its view state, and shows the pages' edit
// marks. User-interface thread only; the notifiers deliver there.
#include "tollan_types.h"
#include "ui_TreeMultiCommon.h"
#include "widgets/Express.h"

#include <QHash>
#include <QPoint>
#include <QPointer>

#include <array>

class CEditEventFilter;
class CEditor;
class CSimpleNotifier_tollan;
class CTreeOtherEventFilter;
class CTreeRadioEventFilter;
class IMemAPI;
class MainEditorIEditorExtensions_tollan;
class MultiCommonEffect;

class TreeMultiCommon : public CBgFrame_tollan, public Ui::TreeMultiCommon {
    Q_OBJECT

public:
    enum Page : int { EffectPage, MasterPage, ControllerAssignPage, MicroTuningPage, MultiNamePage, PageCount };
    static constexpr int kViewStateWords = 4;

    TreeMultiCommon(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~TreeMultiCommon() override;

    void setMemAPI(IMemAPI* memory);
    void refreshPages();
    void saveViewState(SINT32* words) const;
    void restoreViewState(const SINT32* words);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Read by the frame and the tests.
    CEditor* page(Page which) const { return m_pages[std::size_t(which)].data(); }
    MultiCommonEffect* effectPage() const;
    CEditor* currentPage() const { return m_currentPage.data(); }
    int group() const { return m_group; }
    int globalPage() const { return m_globalPage; }
    int multiPage() const { return m_multiPage; }
    int effectSelection() const { return m_effectSelection; }
    bool isShown() const { return m_shown; }
    bool isCompare() const { return m_compare; }
    bool isVoiceMode() const { return m_voiceMode; }
    QPoint connectorFrom() const { return m_connectorFrom; }
    QPoint connectorTo() const { return m_connectorTo; }
    CExpress* connector() const { return m_connector.data(); }
    QString entryImage(QObject* entry) const { return m_entryImages.value(entry); }
    CTreeRadioEventFilter* radioFilter() const { return m_radioFilter; }
    CTreeOtherEventFilter* treeFilter() const { return m_treeFilter; }
    CEditEventFilter* editFilter() const { return m_editFilter; }
    // The eight tab and entry buttons the context-menu filter watches.
    QList<QAbstractButton*> radioButtons() const;

public slots:
    void compareMode(bool on);
    void voiceMode(bool voice);
    void selected(bool on = true);
    void globalSettingsSelected(bool on = true);
    void multiCommonSelected(bool on = true);
    void globalSettingsClicked(bool on = true);
    void multiCommonClicked(bool on = true);
    void updateEditFlag();

private:
    CEditor* createPage(Page which);
    int currentEffectSelection() const;
    void rememberEffectSelection();
    void setEntryImage(CRadioButton_tollan* entry, bool on);
    void drawConnector(QWidget* from, QWidget* to);
    void showGlobalPage(int index);
    void showMultiCommonPage(int index);
    // One group's entry: its button and the page it shows.
    struct GroupEntry {
        QWidget* entry;
        int page;
    };
    void showGroupPage(int group, int index, QWidget* groupTab, const GroupEntry (&entries)[3]);
    void finishSelection();
    int checkedGlobalEntry() const;
    int checkedMultiEntry() const;

    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memAPI = nullptr;
    bool m_shown = false;
    int m_effectSelection = 2;
    bool m_compare = false;
    bool m_voiceMode = false;
    QPointer<CEditor> m_currentPage;
    std::array<CSimpleNotifier_tollan*, 3> m_editFlagNotifiers{};
    int m_group = 2;
    int m_globalPage = 3;
    int m_multiPage = 3;
    QPoint m_connectorFrom;
    QPoint m_connectorTo;
    QPointer<CExpress> m_connector;
    QHash<QObject*, QString> m_entryImages;
    std::array<QPointer<CEditor>, PageCount> m_pages;
    CEditEventFilter* m_editFilter = nullptr;
    CTreeOtherEventFilter* m_treeFilter = nullptr;
    CTreeRadioEventFilter* m_radioFilter = nullptr;
};
