#pragma once
// The left column of the main editor: the slide-screen button, the three
// trees (one shown at a time) and the information panel with the button that
// shows or hides it, remembered as preference 519. The window drives it: the
// shown tree, the part it was given, the library marks and its 52-byte view
// state. User-interface thread only.
#include "tollan_types.h"
#include "ui_TreeAndInfo.h"

#include <QStringList>

class CEditor;
class CTreeOtherEventFilter;
class TreeADvNET;
class TreeMultiCommon;
class TreePart;
class IMemAPI;
class MainEditorIEditorExtensions_tollan;

class TreeAndInfo : public CBgFrame_tollan, public Ui::TreeAndInfo {
    Q_OBJECT

public:
    static constexpr int kViewStateWords = 13;
    static constexpr int kViewStateBytes = kViewStateWords * 4;
    // No tree shown yet.
    static constexpr int kNoTree = 3;
    // The information panel is shown (non-zero) or hidden.
    static constexpr int kInfoVisiblePreference = 519;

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
    // The context-menu filter on the frame itself, outside the trees.
    CTreeOtherEventFilter* treeFilter() const { return m_treeFilter; }
    // The names choosePage takes for the shown tree: the names of its entries.
    QStringList pageNames() const;
    // False for a name the shown tree has no page of. The entry is marked and
    // selected as a click would.
    bool choosePage(const QString& name);
    // Marks element tab element (0-7) and, on the element level, shows it.
    void setElement(int element);
    int element() const;

    // The form's panel and button; the members of the same names are the form's.
    CLabelDisplay_tollan* info() const { return Ui::TreeAndInfo::info; }
    COnOffButton_tollan* slideScreenButton() const { return Ui::TreeAndInfo::slideScreenButton; }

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
    // The one-argument form (also as a queued or string-connected slot) passes element -1.
    void waveLibraryOpen(bool on, int element = -1);
    void infoVisible(bool on);

private:
    void showTree(int tree);
    // The wanted tree shown first, then the two others hidden.
    void selectTrees(int tree);
    bool choosePartTreePage(const QString& name);

    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memAPI = nullptr;
    TreeMultiCommon* m_multiCommonTree;
    TreePart* m_partTree;
    TreeADvNET* m_audioInputTree;
    int m_shownTree = kNoTree;
    // A child of the frame.
    CTreeOtherEventFilter* m_treeFilter;
    int m_part = 0;
    int m_audioInputEntry = 1;
    bool m_voiceMode = false;
    bool m_compareMode = false;
    bool m_arpeggioLibraryMark = false;
    int m_waveLibraryElement = -1;
};
