#pragma once
// The six mixer views of the main editor window and their strips, in the form
// the window drives them: select buttons, selection highlight, layout width,
// compare masks, library marks, edit flags and the receive lights.
#include "addons/maineditor/mixer/MixerPartSelect.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "ui_MixerADvNETL.h"
#include "ui_MixerADvNETLBar.h"
#include "ui_MixerADvNETS.h"
#include "ui_MixerADvNETSBar.h"
#include "ui_MixerPartL.h"
#include "ui_MixerPartLBar.h"
#include "ui_MixerPartS.h"
#include "ui_MixerPartSBar.h"
#include "ui_MixerVoiceL.h"
#include "ui_MixerVoiceS.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class CLabelDisplay_tollan;
class CMixerRadioEventFilter;
class CPluralButtons_tollan;
class COnOffButton_tollan;
class CADvNetBarEventFilter;
class CMultiBarEventFilter;
class CVoiceBarEventFilter;
class CVPopup_tollan;
class CPartBarEventFilter;
class CSimpleNotifier_tollan;
class IMemAPI;
class MainEditorIEditorExtensions_tollan;
class QAbstractButton;
class QLabel;
class QMimeData;
class QPushButton;
class TMemProxy_tollan;
class VornIMemAPI_tollan;

// The large views' common row: master EQ, effect bypass switches, chorus,
// reverb and master-effect types, master volume; beside a page only the EQ
// and the master effect stay.
struct MixerLargeCommonRow {
    QWidget* masterEffectSide[2];
    std::vector<QWidget*> fullWidthOnly;
    std::vector<CVPopup_tollan*> effectTypeLists;
};

// What every view shares: the common row with its select button, the rows'
// select buttons (children of the view, so they exclude each other), the
// selection highlight of the common row, the two layouts and the two compare
// masks. User-interface thread, except memAPI().
class MixerViewBase_tollan : public QFrame {
    Q_OBJECT

public:
    // Rows lie 27 pixels apart, the first part row at 70; a select button sits
    // 1 right of and 6 below its row's top-left corner.
    static constexpr int kRowLeft = 2;
    static constexpr int kCommonRowTop = 18;
    static constexpr int kFirstRowTop = 70;
    static constexpr int kRowPitch = 27;
    static constexpr int kRowWidth = 801;
    static constexpr int kRowHeight = 27;
    // Mixing compare leaves the tab bar below 507 free; voice compare covers all.
    static constexpr QRect kMixingCompareRect{0, 0, 805, 507};
    static constexpr QRect kVoiceCompareRect{0, 0, 805, 522};
    // The covers hold the input and tint nothing.
    static QColor mixingCompareColour() { return kColorMixingCompareCover; }
    static QColor voiceCompareColour() { return kColorVoiceCompareCover; }

    MixerViewBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~MixerViewBase_tollan() override;

    // Binds the view (bindMemAPI), then fills a large view's effect lists.
    void setMemAPI(IMemAPI* memory);
    // Any thread: the receive thread reads it before handing notes over.
    IMemAPI* memAPI() const { return m_memAPI.load(); }
    MainEditorIEditorExtensions_tollan* owner() const { return m_owner; }

    void setMultiCommon();
    void setFocusSelect();
    // Small views: alone or beside a page; large views: 805 or 493 pixels wide.
    void stretch(bool on);
    bool isStretched() const { return m_stretched; }
    virtual void multiCompareMode(bool on);
    // The mixing-compare mask; the voice views cover their tab bar too.
    virtual QRect mixingCompareRect() const { return kMixingCompareRect; }
    // Whether the select buttons keep their keys during a mixing compare (the
    // mouse reaches them above the mask either way).
    virtual bool selectKeysDuringCompare() const { return true; }
    bool isMultiCompareMasked() const { return m_multiCompare; }
    void voiceCompareMode(bool on);
    bool isVoiceCompareMasked() const { return m_voiceCompare; }
    QLabel* compareCover() const { return m_compareCover; }

    CMixerPartSelect* commonSelectButton() const;
    CMixerPartSelect* selectButton(int index) const;
    int selectButtonCount() const { return int(m_selectButtons.size()); }
    // The checked select button: -1 the common one, -2 none.
    int checkedSelect() const;
    QFrame* commonRow() const { return m_commonRow; }

    // Shows the highlight of the checked row, hides the others.
    virtual void updateSelectHighlight();

    // The name beside the common row's "G" button where the view has one (the
    // voice and audio-input views): the multi's name in multi mode, "Global"
    // in voice mode, where the row edits the global settings.
    CExpress* commonName() const { return m_commonName; }
    static QString globalRowName() { return QStringLiteral("Global"); }

public slots:
    void updateCommonName();

protected:
    // The label that names the common row, and the mode it names it for;
    // setMemAPI follows the multi's name with it.
    void setCommonName(CExpress* label, bool voiceMode);
    void setCommonNameVoiceMode(bool voiceMode);

public:
    // Where Tab stops, in order: the select button that is on (the arrow keys
    // choose another row), the common row's controls, the control before the
    // rows, then row by row the row's switch of the switch column (row set)
    // and the row's controls from left to right; the view's tab last. Stops
    // that are hidden, disabled or take no Tab are passed over.
    struct TabStop {
        QWidget* widget;
        int row; // the switch column at that row; -1 for any other control
    };
    std::vector<TabStop> tabStops() const;

protected:
    // What Tab walks below the common row.
    struct TabLayout {
        std::vector<QWidget*> rows;
        // One switch per row, which the keys act on one row at a time; or none.
        CPluralButtons_tollan* rowSwitches = nullptr;
        QWidget* beforeRows = nullptr;
        QWidget* last = nullptr;
    };
    // After the rows and their select buttons are built: the stops, and the
    // focus chain in their order, so that Tab enters the view at its first
    // stop and leaves it after the last.
    void setTabLayout(TabLayout layout);
    // Tab and Shift+Tab inside the view follow tabStops(), stopping at the
    // switch column once in each row.
    bool focusNextPrevChild(bool next) override;

    // The common row and its "G" button; views call this once, first.
    void setCommonRow(QFrame* row, int editFlagType);
    // The common row's two highlights (full width, side), when the view has them.
    void setCommonHighlights(CExpress* full, CExpress* side);
    // A row's select button, placed on the row; editFlagType < 0 gives it none.
    CMixerPartSelect* addSelectButton(QWidget* row, const QString& label, const QString& imageName,
                                      int editFlagType);
    void checkSelect(int index);
    void raiseSelectButtons();
    // A plain row frame at the given row index (0 is the first below the common row).
    QFrame* makeRow(int index);
    QFrame* makeCommonRow();
    // The view's own binding; setMemAPI stored the memory API first.
    virtual void bindMemAPI(IMemAPI* memory) = 0;
    // The images of the new layout; called by stretch after the flag changed.
    virtual void applyLayout();
    // The background of each layout, which applyLayout shows by turns.
    void setLayoutBackgrounds(CExpress* full, CExpress* side);
    // A large view's common row, whose columns follow the layout.
    void setLargeCommonRow(MixerLargeCommonRow row);
    // The layout a view starts in, before anything is shown.
    void initStretched(bool on) { m_stretched = on; }

private:
    void showCommonHighlight(bool on);

    MainEditorIEditorExtensions_tollan* m_owner;
    // Set on the user-interface thread, read by the receive thread.
    std::atomic<IMemAPI*> m_memAPI{nullptr};
    QFrame* m_commonRow = nullptr;
    CMixerPartSelect* m_commonButton = nullptr;
    CExpress* m_commonFull = nullptr;
    CExpress* m_commonSide = nullptr;
    CExpress* m_backgroundFull = nullptr;
    CExpress* m_backgroundSide = nullptr;
    std::optional<MixerLargeCommonRow> m_largeRow;
    CExpress* m_commonName = nullptr;
    bool m_commonNameVoiceMode = false;
    // A child of the view, made by setMemAPI while the view has a name label.
    CSimpleNotifier_tollan* m_commonNameNotifier = nullptr;
    TabLayout m_tabLayout;
    QList<CMixerPartSelect*> m_selectButtons;
    QLabel* m_compareCover;
    bool m_stretched = false;
    bool m_multiCompare = false;
    bool m_voiceCompare = false;
};

// A part strip of the multi views: solo, the voice texts with the voice-library
// field and its information text, the selection highlight of both layouts and
// the drop target for one voice of the voice library. The strips' forms name
// these widgets alike; bindForm hands them over. User-interface thread.
// A strip's selection highlight: the full-width one while the strip is
// stretched, else the side one. User-interface thread.
struct MixerStripHighlight_tollan {
    CExpress* full = nullptr;
    CExpress* side = nullptr;
    bool selected = false;
    bool stretched = false;
    // Shows or hides it for `on`; true when that changed what is shown.
    bool select(bool on);
    // The shown highlight of a selected strip follows its stretch.
    void stretch(bool on);
};

// What the part and audio-input strips share: the window, the memory API, the
// part the strip shows and its selection highlight. User-interface thread.
class MixerStripBase_tollan : public QFrame {
    Q_OBJECT

public:
    MixerStripBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    virtual void setMemAPI(IMemAPI* memory) { m_memApi = memory; }
    IMemAPI* memAPI() const { return m_memApi; }
    MainEditorIEditorExtensions_tollan* owner() const { return m_owner; }
    int part() const { return m_part; }
    bool isSelected() const { return m_highlight.selected; }
    bool isStretched() const { return m_highlight.stretched; }
    CExpress* fullHighlight() const { return m_highlight.full; }
    CExpress* sideHighlight() const { return m_highlight.side; }

public slots:
    // Binds the strip's controls and notifiers (its children) to that part,
    // with a memory API.
    virtual void setPart(int part);
    void select(bool on = true);
    virtual void stretch(bool on);

protected:
    // After setupUi: hides the highlights and places the strip.
    void bindHighlights(CExpress* full, CExpress* side, int left, int top);
    VornIMemAPI_tollan* core() const;

    int m_part = 0;
    MixerStripHighlight_tollan m_highlight;

private:
    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memApi = nullptr;
};

class MixerPartBarBase_tollan : public MixerStripBase_tollan {
    Q_OBJECT

public:
    // The command key as the information texts name it: Ctrl on Linux.
    static constexpr char kCommandKeyName[] = "Ctrl";

    MixerPartBarBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    void setMemAPI(IMemAPI* memory) override;
    bool voiceLibraryMark() const;
    void setVoiceLibraryMark(bool on);
    virtual void updateVoiceInfo();
    void updateInfoText();
    // The information-panel text of the name field, as last handed over.
    const QString& infoText() const { return m_infoText; }
    const QString& categoryName() const { return m_categoryName; }
    const QString& subCategoryName() const { return m_subCategoryName; }
    const QString& bankName() const { return m_bankName; }
    const QString& programText() const { return m_programText; }
    QLabel* dropCover() const { return m_dropCover; }
    COnOffButton_tollan* soloButton() const { return m_solo; }
    CExpress* voiceLibraryOpenMark() const { return m_openVoiceLibrary; }
    CLabelDisplay_tollan* voiceLibraryField() const { return m_voiceLibraryField; }

    // The voice a drop would select: whether the block passes, and its voice.
    bool acceptsVoiceData(const QByteArray& bytes, int* bank = nullptr, int* number = nullptr) const;

public slots:
    void setPart(int part) override;
    void updateEditFlag();
    void updateCategory();
    void updateBank();
    void updateProgramNumber();
    void updateVoiceName();

signals:
    void editFlagChanged(int part, bool flag);

protected slots:
    void soloChanged(bool on);

protected:
    struct StripForm {
        CExpress* highlightFull;
        CExpress* highlightSide;
        COnOffButton_tollan* solo;
        CExpress* openVoiceLibrary;
        CExpress* labelCategory;
        CExpress* labelVoiceName;
        CLabelDisplay_tollan* voiceLibraryField;
    };
    // After setupUi: hides the highlights, places the strip, makes the drop cover.
    void bindForm(const StripForm& form, int left, int top);
    // What the category label shows when the first category has a short name.
    virtual QString categoryLabel(const QString& firstShort, const QString& secondShort) const;
    // The bank found (or not) for the bank-select pair.
    virtual void showBank(VornIMemAPI_tollan* vorn, bool found, unsigned bank);
    // The program number's display text and whether the lookup gave one.
    virtual void showProgramText(const QString& text, bool found);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The window's voice selection; a seam for tests.
    virtual void dropVoice(int part, int bank, int number);

    QString m_programText;

private:
    bool dropData(const QMimeData* data, int* bank, int* number) const;

    QString m_categoryName;
    QString m_subCategoryName;
    QString m_bankName;
    QString m_infoText;
    QLabel* m_dropCover = nullptr;
    COnOffButton_tollan* m_solo = nullptr;
    CExpress* m_openVoiceLibrary = nullptr;
    CExpress* m_labelCategory = nullptr;
    CExpress* m_labelVoiceName = nullptr;
    CLabelDisplay_tollan* m_voiceLibraryField = nullptr;

public:
    CSimpleNotifier_tollan* editFlagNotifier = nullptr;
    CSimpleNotifier_tollan* category1Notifier = nullptr;
    CSimpleNotifier_tollan* category2Notifier = nullptr;
    CSimpleNotifier_tollan* bankMsbNotifier = nullptr;
    CSimpleNotifier_tollan* bankLsbNotifier = nullptr;
    CSimpleNotifier_tollan* programNotifier = nullptr;
    CSimpleNotifier_tollan* voiceNameNotifier = nullptr;
};

// One part row of the small multi mixer: solo, category and voice name with
// the voice-library field, pan, volume.
class MixerPartSBar : public MixerPartBarBase_tollan, public Ui::MixerPartSBar {
    Q_OBJECT

public:
    MixerPartSBar(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int left, int top);
};

// One part row of the large multi mixer: the small strip's columns plus bank
// and program number, the part EQ, insertion, sends, receive channel, output
// select and arpeggio; the side layout hides the columns right of insertion.
class MixerPartLBar : public MixerPartBarBase_tollan, public Ui::MixerPartLBar {
    Q_OBJECT

public:
    MixerPartLBar(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int left, int top);

    void setMemAPI(IMemAPI* memory) override;
    void updateVoiceInfo() override;
    bool isDrumVoice() const { return m_drumVoice; }
    // How often the output select re-read its parameter for a new voice type.
    int outputSelectReloads() const { return m_outputSelectReloads; }

    CSimpleNotifier_tollan* voiceTypeNotifier = nullptr;

public slots:
    void setPart(int part) override;
    void stretch(bool on) override;
    void updateVoiceType();
    void outputSelectChanged(int value);

protected:
    QString categoryLabel(const QString& firstShort, const QString& secondShort) const override;
    void showBank(VornIMemAPI_tollan* vorn, bool found, unsigned bank) override;
    void showProgramText(const QString& text, bool found) override;

private:
    bool m_drumVoice = false;
    int m_outputSelectReloads = 0;
};

// The audio-input strip: the part of "kMultiAudioInputPartParam8" it shows,
// counted from 1 (the "vNET" input is 1). User-interface thread.
class MixerADvNETBarBase_tollan : public MixerStripBase_tollan {
    Q_OBJECT

public:
    using MixerStripBase_tollan::MixerStripBase_tollan;
    int audioInputNumber() const { return part(); }
};

class MixerADvNETSBar : public MixerADvNETBarBase_tollan, public Ui::MixerADvNETSBar {
    Q_OBJECT
public:
    MixerADvNETSBar(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int left, int top);
};

// The large strip hides its controls beside a page; its sends act only on the
// stereo output.
class MixerADvNETLBar : public MixerADvNETBarBase_tollan, public Ui::MixerADvNETLBar {
    Q_OBJECT
public:
    MixerADvNETLBar(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int left, int top);
    bool isVoiceMode() const { return m_voiceMode; }

public slots:
    void stretch(bool on) override;
    void voiceMode(bool on) { m_voiceMode = on; }
    void outputSelectChanged(int output);

private:
    bool m_voiceMode = false;
};

// Parts 0 to 15 of the multi: the common row with the multi name and its
// library field, 16 strips with select buttons, the mute column with its click
// areas, solo, and the context-menu filters. Both multi views share all of it.
class MixerPartBase_tollan : public MixerViewBase_tollan {
    Q_OBJECT

public:
    static constexpr int kParts = 16;

    MixerPartBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~MixerPartBase_tollan() override;

    void multiLibraryOpen(bool on);
    bool multiLibraryMark() const;
    bool voiceLibraryMark(int part) const;
    int noteCount(int part) const;

    MixerPartBarBase_tollan* bar(int part) const;
    QPushButton* muteAllButton() const { return m_muteAll; }
    QPushButton* tabButton() const { return m_tab; }
    // The information texts last handed over, for the name field and the solo switches.
    const QString& multiInfoText() const { return m_multiInfoText; }
    QString soloInfoText(int part) const;
    // The mute column's click areas above (0) and below (1) part i's switch.
    QPushButton* muteClickArea(int part, int which) const;
    CPartBarEventFilter* partBarEventFilter() const { return partBarFilter; }
    CMultiBarEventFilter* multiBarEventFilter() const { return multiBarFilter; }
    CMixerRadioEventFilter* partRadioEventFilter() const { return partRadioFilter; }
    CMixerRadioEventFilter* multiRadioEventFilter() const { return multiRadioFilter; }

    void updateSelectHighlight() override;

    CSimpleNotifier_tollan* editFlagNotifier = nullptr;
    CSimpleNotifier_tollan* multiNameNotifier = nullptr;

public slots:
    // A part outside 0 to 15 changes nothing.
    void setPart(int part);
    // Parts outside 0 to 15 are ignored by the slots that take one.
    void voiceLibraryOpen(int part, bool on);
    void updateVoiceEditFlag(int part, bool flag);
    // Any thread: handed to the part's select button, which counts under its
    // own lock; only with a memory API.
    void updateNoteOn(int part, bool on);
    void noteStatusClear(int part);
    void updateVoiceInfo();
    // A select button was pressed or clicked: the window selects what it names.
    void partSelect();
    void updateEditFlag();
    void updateMultiName();

protected slots:
    void soloChanged();

protected:
    struct MultiForm {
        QFrame* commonRow;
        CExpress* highlightFull;
        CExpress* highlightSide;
        CExpress* openMultiLibrary;
        CExpress* labelMultiName;
        CLabelDisplay_tollan* multiLibraryField;
        CPluralButtons_tollan* mutes;
        QPushButton* muteAll;
        QPushButton* tab;
    };
    // After setupUi: the select buttons, the strips makeStrip places at
    // (left, top), the mute column's click areas and the filters.
    void buildMultiView(const MultiForm& form,
                        const std::function<MixerPartBarBase_tollan*(int left, int top)>& makeStrip);
    void bindMemAPI(IMemAPI* memory) override;
    void applyLayout() override;

private:
    QList<MixerPartBarBase_tollan*> m_bars;
    MultiForm m_form{};
    QPushButton* m_muteAll = nullptr;
    QPushButton* m_tab = nullptr;
    // The solo pair; soloChanged reads both.
    CSimpleNotifier_tollan* m_soloPartNotifier = nullptr;
    CSimpleNotifier_tollan* m_soloSwitchNotifier = nullptr;
    // Owned by the view, deleted by its destructor.
    CPartBarEventFilter* partBarFilter = nullptr;
    CMultiBarEventFilter* multiBarFilter = nullptr;
    CMixerRadioEventFilter* partRadioFilter = nullptr;
    CMixerRadioEventFilter* multiRadioFilter = nullptr;
    std::array<std::array<QPushButton*, 2>, kParts> m_muteAreas{};
    std::array<QString, kParts> m_soloInfoTexts;
    QString m_multiInfoText;
};

// The small mixer of multi mode.
class MixerPartS : public MixerPartBase_tollan, public Ui::MixerPartS {
    Q_OBJECT

public:
    MixerPartS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    MixerPartSBar* sbar(int part) const;
};

// The large mixer of multi mode: the common row adds the master EQ, the effect
// bypass switches, the chorus, reverb and master-effect types; the side layout
// hides the right-hand columns.
class MixerPartL : public MixerPartBase_tollan, public Ui::MixerPartL {
    Q_OBJECT

public:
    MixerPartL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    MixerPartLBar* lbar(int part) const;
};


// The voice of voice mode (part 0): the common row and the voice row, each
// with its select button; the view keeps the voice texts itself.
class MixerVoiceBase_tollan : public MixerViewBase_tollan {
    Q_OBJECT

public:
    MixerVoiceBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~MixerVoiceBase_tollan() override;

    QRect mixingCompareRect() const override { return kVoiceCompareRect; }
    bool voiceLibraryMark() const;
    int noteCount() const;
    QFrame* voiceRow() const { return m_form.voiceRow; }
    CMixerPartSelect* voiceSelectButton() const { return selectButton(0); }
    QPushButton* tabButton() const { return m_form.tab; }
    const QString& infoText() const { return m_infoText; }
    const QString& categoryName() const { return m_categoryName; }
    const QString& subCategoryName() const { return m_subCategoryName; }
    const QString& bankName() const { return m_bankName; }
    void updateSelectHighlight() override;
    void updateVoiceInfo();
    void updateInfoText();
    CVoiceBarEventFilter* voiceBarEventFilter() const { return voiceBarFilter; }
    CMultiBarEventFilter* multiBarEventFilter() const { return multiBarFilter; }
    CMixerRadioEventFilter* voiceRadioEventFilter() const { return voiceRadioFilter; }
    CMixerRadioEventFilter* multiRadioEventFilter() const { return multiRadioFilter; }

    CSimpleNotifier_tollan* editFlagNotifier = nullptr;
    CSimpleNotifier_tollan* voiceEditFlagNotifier = nullptr;
    CSimpleNotifier_tollan* category1Notifier = nullptr;
    CSimpleNotifier_tollan* category2Notifier = nullptr;
    CSimpleNotifier_tollan* bankMsbNotifier = nullptr;
    CSimpleNotifier_tollan* bankLsbNotifier = nullptr;
    CSimpleNotifier_tollan* programNotifier = nullptr;
    CSimpleNotifier_tollan* voiceNameNotifier = nullptr;

public slots:
    void setVoicePart();
    void partSelect();
    void voiceLibraryOpen(bool on);
    void updateEditFlag();
    void updateVoiceEditFlag();
    // Any thread: handed to the voice select button, which counts under its
    // own lock; only with a memory API.
    void updateNoteOn(bool on);
    void noteStatusClear();
    void updateCategory();
    void updateBank();
    void updateProgramNumber();
    void updateVoiceName();

protected:
    struct VoiceForm {
        QFrame* commonRow;
        CExpress* commonFull;
        CExpress* commonSide;
        QFrame* voiceRow;
        CExpress* voiceFull;
        CExpress* voiceSide;
        CExpress* backgroundFull;
        CExpress* backgroundSide;
        CExpress* openVoiceLibrary;
        CExpress* labelCategory;
        CExpress* labelBank; // large view only
        CExpress* labelProgramNumber; // large view only
        CExpress* labelVoiceName;
        CLabelDisplay_tollan* voiceLibraryField;
        QPushButton* tab;
    };
    // After setupUi: the two select buttons, the filters and the start layout.
    void buildVoiceView(const VoiceForm& form);
    void bindMemAPI(IMemAPI* memory) override;
    void applyLayout() override;
    // The large view joins both category short names.
    bool m_joinCategories = false;

private:
    VoiceForm m_form{};
    QString m_categoryName;
    QString m_subCategoryName;
    QString m_bankName;
    QString m_programText;
    QString m_infoText;
    // Owned by the view, deleted by its destructor.
    CVoiceBarEventFilter* voiceBarFilter = nullptr;
    CMultiBarEventFilter* multiBarFilter = nullptr;
    CMixerRadioEventFilter* voiceRadioFilter = nullptr;
    CMixerRadioEventFilter* multiRadioFilter = nullptr;
};

class MixerVoiceS : public MixerVoiceBase_tollan, public Ui::MixerVoiceS {
    Q_OBJECT
public:
    MixerVoiceS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
};

class MixerVoiceL : public MixerVoiceBase_tollan, public Ui::MixerVoiceL {
    Q_OBJECT
public:
    MixerVoiceL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
};

// The audio-input part (index 0, instance 1 of its block) with the common row.
class MixerADvNETBase_tollan : public MixerViewBase_tollan {
    Q_OBJECT

public:
    // The instance of "kMultiAudioInputPartParam8" the strip shows.
    static constexpr int kAudioInputInstance = 1;

    MixerADvNETBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~MixerADvNETBase_tollan() override;

    bool selectKeysDuringCompare() const override { return false; }
    bool isVoiceMode() const { return m_voiceMode; }
    QPushButton* tabButton() const { return m_tab; }
    MixerADvNETBarBase_tollan* bar() const { return m_bar; }
    void updateSelectHighlight() override;
    CADvNetBarEventFilter* audioInputBarEventFilter() const { return audioInputBarFilter; }
    CMultiBarEventFilter* multiBarEventFilter() const { return multiBarFilter; }

    CSimpleNotifier_tollan* editFlagNotifier = nullptr;

public slots:
    // Only index 0 has a strip.
    void setPart(int index);
    virtual void voiceMode(bool on);
    void partSelect();
    void updateEditFlag();

protected:
    // After setupUi: the select buttons, the strip (placed at 2, 70) and the filters.
    void buildAudioInputView(QFrame* commonRow, CExpress* commonFull, CExpress* commonSide, QPushButton* tab,
                             MixerADvNETBarBase_tollan* bar);
    void bindMemAPI(IMemAPI* memory) override;
    void applyLayout() override;
    // The objects setMemAPI binds for instance 0 (the view, or only the common row).
    virtual void bindCommon(IMemAPI* memory);
    bool m_voiceMode = false;

private:
    QPushButton* m_tab = nullptr;
    MixerADvNETBarBase_tollan* m_bar = nullptr;
    // Owned by the view, deleted by its destructor.
    CADvNetBarEventFilter* audioInputBarFilter = nullptr;
    CMultiBarEventFilter* multiBarFilter = nullptr;
    CMixerRadioEventFilter* audioInputRadioFilter = nullptr;
    CMixerRadioEventFilter* multiRadioFilter = nullptr;
};

class MixerADvNETS : public MixerADvNETBase_tollan, public Ui::MixerADvNETS {
    Q_OBJECT
public:
    MixerADvNETS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    MixerADvNETSBar* sbar() const { return static_cast<MixerADvNETSBar*>(bar()); }

public slots:
    void voiceMode(bool on) override;
};

class MixerADvNETL : public MixerADvNETBase_tollan, public Ui::MixerADvNETL {
    Q_OBJECT
public:
    MixerADvNETL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    MixerADvNETLBar* lbar() const { return static_cast<MixerADvNETLBar*>(bar()); }

public slots:
    void voiceMode(bool on) override;

protected:
    void bindCommon(IMemAPI* memory) override;
};
