#pragma once
// The tree frame beside the current page, with the information panel and the
// slide-screen button, in the form the main window drives it: the shown tree,
// the selection it was given, the library marks and its 52-byte view state.
#include "tollan_types.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <array>

class CEditor;
class CLabelDisplay_tollan;
class QListWidget;
class COnOffButton_tollan;
class IMemAPI;
class MainEditorIEditorExtensions_tollan;

class TreeAndInfo : public QFrame {
    Q_OBJECT

public:
    static constexpr int kViewStateWords = 13;
    static constexpr int kViewStateBytes = kViewStateWords * 4;
    // No tree shown yet.
    static constexpr int kNoTree = 3;

    TreeAndInfo(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~TreeAndInfo() override;

    void setMemAPI(IMemAPI* memory);
    IMemAPI* memAPI() const { return m_memAPI; }
    void refreshPages();
    // 13 little-endian words: the shown tree, then the trees' own words.
    void saveViewState(UINT8* record) const;
    void restoreViewState(const UINT8* record);

    bool canCopyPage() const;
    bool canPastePage() const;
    void copyPage();
    void pastePage();

    // Until the trees exist: the pages built so far for the shown tree. A
    // choice makes its page once, as the tree will, and shows it through edit.
    QListWidget* pageList() const { return m_pageList; }
    QStringList pageNames() const;
    // False for a name the shown tree has no page of.
    bool choosePage(const QString& name);
    // The element (of a drum voice, the drum key) the element pages show.
    void setElement(int element);
    int element() const { return m_element; }

    CLabelDisplay_tollan* info() const { return m_info; }
    COnOffButton_tollan* slideScreenButton() const { return m_slideScreenButton; }

    int shownTree() const { return m_shownTree; }
    int part() const { return m_part; }
    int audioInputEntry() const { return m_audioInputEntry; }
    bool isVoiceMode() const { return m_voiceMode; }
    bool isCompareMode() const { return m_compareMode; }
    bool arpeggioLibraryMark() const { return m_arpeggioLibraryMark; }
    // The element whose tab carries the wave-library mark, -1 none.
    int waveLibraryElement() const { return m_waveLibraryElement; }

public slots:
    void setMultiCommon();
    void setPart(int part);
    void setADvNET(int entry);
    void compareMode(bool on);
    void voiceMode(bool on);
    void arpeggioLibraryOpen(bool on);
    void waveLibraryOpen(bool on, int element = -1);

private:
    void showTree(int tree);
    void fillPageList();
    bool partIsDrumVoice() const;
    template <typename Page> bool choosePartPage(QPointer<CEditor>& slot);
    template <typename Page> bool chooseElementPage(QPointer<CEditor>& slot);
    bool chooseMultiEffectPage();
    template <typename Page> bool chooseMultiCommonPage(QPointer<CEditor>& slot);
    QList<CEditor*> multiCommonPages() const;
    // The part's and the audio input part's effect pages.
    bool chooseEffectPage();

    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memAPI = nullptr;
    CLabelDisplay_tollan* m_info;
    COnOffButton_tollan* m_slideScreenButton;
    int m_shownTree = kNoTree;
    // Words 1 to 12 of the view state: the three trees' own selections.
    std::array<SINT32, kViewStateWords - 1> m_treeWords{};
    int m_part = 0;
    int m_audioInputEntry = 1;
    bool m_voiceMode = false;
    bool m_compareMode = false;
    bool m_arpeggioLibraryMark = false;
    int m_waveLibraryElement = -1;
    QListWidget* m_pageList;
    // The pages the list made; the window parents the shown one, the list
    // deletes them when it goes.
    QPointer<CEditor> m_generalPage;
    QPointer<CEditor> m_arpeggioPage;
    QPointer<CEditor> m_controlSetPage;
    QPointer<CEditor> m_oscillatorPage;
    QPointer<CEditor> m_filterPage;
    QPointer<CEditor> m_amplitudePage;
    QPointer<CEditor> m_filterScalePage;
    QPointer<CEditor> m_amplitudeScalePage;
    QPointer<CEditor> m_elementAllPage;
    QPointer<CEditor> m_lfoPage;
    QPointer<CEditor> m_elementLfoPage;
    QPointer<CEditor> m_multiEffectPage;
    // The multi-common pages the list made.
    QPointer<CEditor> m_masterPage;
    QPointer<CEditor> m_controllerPage;
    QPointer<CEditor> m_microTuningPage;
    QPointer<CEditor> m_multiNamePage;
    QPointer<CEditor> m_partEffectPage;
    QPointer<CEditor> m_audioInputEffectPage;
    int m_element = 0;
};
