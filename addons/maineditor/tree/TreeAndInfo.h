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
class TreeADvNET;
class TreeMultiCommon;
class TreePart;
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

    // The part tree, at (0, 31), shown while the part level is.
    TreePart* partTree() const { return m_partTree; }
    // The audio-input tree, at (0, 31), shown while the audio-input level is.
    TreeADvNET* audioInputTree() const { return m_audioInputTree; }
    // The multi-common tree, at (0, 31), shown while the multi-common level is.
    TreeMultiCommon* multiCommonTree() const { return m_multiCommonTree; }
    // The former page list, kept empty and hidden: every level has its tree.
    QListWidget* pageList() const { return m_pageList; }
    // The names choosePage takes for the shown tree: the names of its entries.
    QStringList pageNames() const;
    // False for a name the shown tree has no page of. The entry is marked and
    // selected as a click would.
    bool choosePage(const QString& name);
    // Marks element tab element (0-7) and, on the element level, shows it.
    void setElement(int element);
    int element() const;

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
    bool choosePartTreePage(const QString& name);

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
    TreePart* m_partTree;
    TreeADvNET* m_audioInputTree;
    TreeMultiCommon* m_multiCommonTree;
};
