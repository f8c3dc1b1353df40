#pragma once
// The navigation tree of the current part: the common level, one element (or
// drum key) and all elements, each with its page entries. The tree owns the
// twelve pages of a part, each made when its entry is first shown, keeps each
// assigned to its part and element, has the window show the selected one,
// re-lays itself out between normal and drum voices and draws the
// tab-to-entry connector, the edit marks and the library marks.
// User-interface thread only; the notifiers deliver there.
#include "addons/maineditor/tree/PageClipboard.h"
#include "tollan_types.h"
#include "ui_TreePart.h"

#include <QHash>
#include <QPoint>
#include <QPointer>

#include <array>
#include <span>

class CEditEventFilter;
class CEditor;
class CSimpleNotifier_tollan;
class CTreeOtherEventFilter;
class CTreeRadioEventFilter;
class EffectSuperClass;
class IMemAPI;
class MainEditorIEditorExtensions_tollan;
class QAbstractButton;
class QLabel;
class QTimerEvent;

// The part's effect page. Kept behind this one function so that the page
// class can change without touching the tree.
EffectSuperClass* treePartMakeEffectPage(MainEditorIEditorExtensions_tollan* owner);

class TreePart : public CBgFrame_tollan, public Ui::TreePart {
    Q_OBJECT

public:
    // The pages, in the order of the page pointers.
    enum Page : int {
        GeneralPage,
        ArpeggiatorPage,
        ControlSetPage,
        LfoPage,
        EffectPage,
        OscillatorPage,
        FilterTypePage,
        FilterScalePage,
        AmplitudePage,
        AmplitudeScalePage,
        ElementLfoEqPage,
        ElementAllPage,
        PageCount
    };
    static constexpr int kViewStateWords = 7;
    // The connector's colour.
    static constexpr QRgb kLineColour = 0xff0394d0;
    // The drum key's tab while it is chosen: dark enough for its white name
    // to read at 4.5:1.
    static constexpr QRgb kDrumKeyChosenColour = 0xff006296;

    TreePart(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~TreePart() override;

    void setMemAPI(IMemAPI* memory);
    void refreshPages();
    void saveViewState(SINT32* words) const;
    void restoreViewState(const SINT32* words);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Read by the frame, the copy commands and the tests.
    CEditor* page(Page which) const { return m_pages[std::size_t(which)].data(); }
    CEditor* currentPage() const { return m_currentPage.data(); }
    int part() const { return m_part; }
    int element() const { return m_element; }
    int level() const { return m_level; }
    int commonPage() const { return m_commonPage; }
    int elementGroup() const { return m_elementGroup; }
    int filterPage() const { return m_filterPage; }
    int amplitudePage() const { return m_amplitudePage; }
    int copyKind() const { return m_copyKind; }
    int effectSelection() const { return m_effectSelection; }
    bool isShown() const { return m_shown; }
    bool isCompare() const { return m_compare; }
    bool isDrumVoice() const { return m_drumVoice; }
    QPoint connectorFrom() const { return m_connectorFrom; }
    QPoint connectorTo() const { return m_connectorTo; }
    CExpress* connector() const { return m_connector.data(); }
    QLabel* normalSwitchCover() const { return m_normalSwitchCover; }
    QLabel* drumSwitchCover() const { return m_drumSwitchCover; }
    QString entryImage(QObject* entry) const { return m_entryImages.value(entry); }
    // How often an entry's picture was set; unchanged name and flag set nothing.
    int entryImageSets() const { return m_entryImageSets; }
    CTreeRadioEventFilter* radioFilter() const { return m_radioFilter; }
    CTreeOtherEventFilter* treeFilter() const { return m_treeFilter; }
    CEditEventFilter* editFilter() const { return m_editFilter; }
    // The 28 tab and entry buttons the context-menu filter watches.
    QList<QAbstractButton*> radioButtons() const;

    // ---- copy and paste of page settings (the frame calls these while the tree is shown) ----
    bool canCopyPage() const;
    bool canPastePage() const;
    void copyPage();
    void pastePage();
    // The clipboard's type for the focused kind; empty for none.
    QString copyMimeType() const;
    // The pages the focused kind copies, in order; none for kind 5 or a drum
    // voice's all-elements tab.
    QList<Page> copyPages() const;
    // The entry a copy or paste frames, with its rectangle (invalid: the whole widget).
    QWidget* flashTarget(QRect* rectangle) const;
    QLabel* flashLabel() const { return m_flashLabel.data(); }
    int flashTimerId() const { return m_flashTimerId; }
    // Every connected, resolved proxy below object (graph editors skipped) whose
    // address is relative ("F..."), not excluded and not yet recorded.
    static void recordParameters(QObject* object, NS_MainEditor_tollan::PageClipboardRecord& record,
                                 const QStringList& excluded, IMemAPI* memory);
    // Writes the record's values to every connected, resolved proxy below object
    // whose address the record holds and the list does not exclude.
    static void writeParameters(QObject* object, const NS_MainEditor_tollan::PageClipboardRecord& record,
                                const QStringList& excluded, IMemAPI* memory);

    // The picture of the connector between two points of the tree: three
    // segments meeting at the integer middle, or one line at equal heights.
    static QImage connectorImage(const QSize& size, const QPoint& from, const QPoint& to);
    // An entry picture's name in its lit ("_on") or dark ("_off") form; every tree swaps its
    // entries' pictures this way.
    static QString entryImageName(QString name, bool active);
    // Every tree's edit-flag notifiers, in the order all, global, multi and (where a tree
    // has it) the part's voice, bound to receiver's updateEditFlag slot; and the marks they
    // light on the shown page (the multi mark stays dark in voice mode).
    static void bindEditFlags(std::span<CSimpleNotifier_tollan*> flags, IMemAPI& memory, QObject* receiver,
                              int part);
    static void showEditFlags(CEditor* page, std::span<CSimpleNotifier_tollan* const> flags, bool voiceMode);

public slots:
    void setPart(int part);
    void compareMode(bool on);
    void voiceMode(bool on);
    void arpeggioLibraryOpen(bool on);
    void waveLibraryOpen(bool on, int element);
    void waveLibraryOpen(bool on) { waveLibraryOpen(on, -1); }
    void selected(bool on = true);
    void partCommonSelected(bool on = true);
    void partElementSelected(bool on = true);
    void partElementFilterSelected(bool on = true);
    void partElementAmplitudeSelected(bool on = true);
    void partElementAllSelected(bool on = true);
    void partCommonSelectClicked(bool on = true);
    void partCommonEditorClicked(bool on = true);
    void partElementSelectClicked(bool on = true);
    void partElementEditorClicked(bool on = true);
    void partElementFilterClicked(bool on = true);
    void partElementAmplitudeClicked(bool on = true);
    void partElementAllClicked(bool on = true);

protected:
    void timerEvent(QTimerEvent* event) override;

protected slots:
    void assignRelease(QObject* object);
    void clickDrumKey();
    void toggleDrumKey(bool on);
    void updateVoiceChange(bool force = false);
    void updateEditFlag();
    void updateDrumKey();

private:
    CEditor* createPage(Page which);
    // A new page of the kind, owned by the caller.
    CEditor* makePage(Page which) const;
    bool copyHandler(Page which, NS_MainEditor_tollan::PageClipboardRecord& record);
    bool pasteHandler(Page which, const NS_MainEditor_tollan::PageClipboardRecord& record, bool useExclusions);
    // Runs fn on the page, or on a temporary page made for the call; false when
    // there is neither.
    template <typename Fn> bool withPage(Page which, Fn&& fn);
    void flashFrame(QWidget* widget, const QRect& rectangle);
    void flashFocused();
    void warnNoPage();
    // The library-open marks as the last open or close left them, on a page
    // of the arpeggiator, oscillator or all-elements kind; others are left alone.
    void showLibraryMarks(CEditor* page);
    void assignPart(CEditor* page, bool force);
    void assignPartElement(CEditor* page, bool force);
    void reassignCurrentPage();
    int drumKey() const;
    void rememberEffectSelection();
    void entryClicked(bool on, void (TreePart::*select)(bool), int copyKind);
    void finishSelection();
    void reselectLevel();
    void selectCommonPage(int index);
    void selectElementPage(int group);
    void selectFilterPage(int sub);
    void selectAmplitudePage(int sub);
    // A sub-page of an element group that has two (0 or 1; other values show
    // no page); shownSub remembers the group's last.
    void selectGroupPage(int group, int sub, int& shownSub, QWidget* entry, Page first, Page second);
    void selectLevel(int value);
    QAbstractButton* checkedElementTab(int* index) const;
    void drawConnector(QWidget* from, QWidget* to);
    QString swappedName(QObject* widget, bool active) const;
    bool imageUnchanged(QObject* widget, const QString& name, bool flag) const;
    void setEntryImage(CRadioButton_tollan* entry, bool active, bool shown);
    void setLabelImage(CExpress* label, bool active, bool selected);
    void setFrameImage(CBgFrame_tollan* frame, bool active, bool selected);
    void storeImage(QObject* widget, const QString& name, bool flag);
    void updateCompareCovers();
    void lockCurrentPage();
    void setTreeUpdates(bool on);
    void focusButton(QWidget* button);

    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memAPI = nullptr;
    int m_part = 0;
    int m_element = 0;
    int m_effectSelection = 0;
    bool m_shown = false;
    bool m_compare = false;
    bool m_drumVoice = false;
    bool m_settingPart = false;
    bool m_arpeggioLibraryOpen = false;
    bool m_waveLibraryOpen = false;
    int m_waveLibraryElement = -1;
    QPointer<CEditor> m_currentPage;
    QPointer<CEditor> m_lockedPage;
    QAbstractButton* m_currentElementTab = nullptr;
    QLabel* m_normalSwitchCover = nullptr;
    QLabel* m_drumSwitchCover = nullptr;
    CSimpleNotifier_tollan* m_selectElementNotifier = nullptr;
    std::array<CSimpleNotifier_tollan*, 4> m_editFlagNotifiers{};
    CSimpleNotifier_tollan* m_voiceChangeNotifier = nullptr;
    int m_copyKind = 5;
    int m_level = 3;
    int m_commonPage = 5;
    int m_elementGroup = 4;
    int m_filterPage = 2;
    int m_amplitudePage = 2;
    QHash<QObject*, int> m_pageParts;
    QHash<QObject*, int> m_pageElements;
    QPoint m_connectorFrom;
    QPoint m_connectorTo;
    QPointer<CExpress> m_connector;
    QPointer<QLabel> m_flashLabel;
    // The running 500 ms flash timer, 0 when none.
    int m_flashTimerId = 0;
    QHash<QObject*, QString> m_entryImages;
    QHash<QObject*, bool> m_entryImageShown;
    int m_entryImageSets = 0;
    std::array<QPointer<CEditor>, PageCount> m_pages;
    // Raised while a record restored into the hidden tree selects: the
    // selection runs without showing a page or touching the window.
    bool m_quiet = false;
    CEditEventFilter* m_editFilter = nullptr;
    CTreeOtherEventFilter* m_treeFilter = nullptr;
    CTreeRadioEventFilter* m_radioFilter = nullptr;
};
