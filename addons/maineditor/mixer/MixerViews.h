#pragma once
// The six mixer views of the main editor window and their strips, in the form
// the window drives them: select buttons, selection highlight, layout width,
// compare masks, library marks, edit flags and the receive lights.
#include "addons/maineditor/mixer/MixerPartSelect.h"
#include "ui_MixerPartL.h"
#include "ui_MixerPartLBar.h"
#include "ui_MixerPartS.h"
#include "ui_MixerPartSBar.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <array>
#include <atomic>
#include <functional>

class CLabelDisplay_tollan;
class CMixerRadioEventFilter;
class CPluralButtons_tollan;
class COnOffButton_tollan;
class CMultiBarEventFilter;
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
    static QColor mixingCompareColour() { return QColor(255, 255, 255, 128); }
    static QColor voiceCompareColour() { return QColor(125, 170, 255, 128); }

    MixerViewBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~MixerViewBase_tollan() override;

    virtual void setMemAPI(IMemAPI* memory);
    // Any thread: the receive thread reads it before handing notes over.
    IMemAPI* memAPI() const { return m_memAPI.load(); }
    MainEditorIEditorExtensions_tollan* owner() const { return m_owner; }

    void setMultiCommon();
    void setFocusSelect();
    // Small views: alone or beside a page; large views: 805 or 493 pixels wide.
    void stretch(bool on);
    bool isStretched() const { return m_stretched; }
    virtual void multiCompareMode(bool on);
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

protected:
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
    // The images of the new layout; called by stretch after the flag changed.
    virtual void applyLayout();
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
class MixerPartBarBase_tollan : public QFrame {
    Q_OBJECT

public:
    // The command key as the information texts name it.
    static constexpr char kCommandKeyName[] = "Command";

    MixerPartBarBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    virtual void setMemAPI(IMemAPI* memory);
    IMemAPI* memAPI() const { return m_memApi; }
    MainEditorIEditorExtensions_tollan* owner() const { return m_owner; }
    int part() const { return m_part; }
    bool isSelected() const { return m_selected; }
    bool isStretched() const { return m_stretched; }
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
    CExpress* fullHighlight() const { return m_highlightFull; }
    CExpress* sideHighlight() const { return m_highlightSide; }

    // The voice a drop would select: whether the block passes, and its voice.
    bool acceptsVoiceData(const QByteArray& bytes, int* bank = nullptr, int* number = nullptr) const;

public slots:
    virtual void setPart(int part);
    virtual void select(bool on = true);
    virtual void stretch(bool on);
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
    VornIMemAPI_tollan* core() const;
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

    int m_part = 0;
    bool m_selected = false;
    bool m_stretched = false;
    QString m_programText;

private:
    bool dropData(const QMimeData* data, int* bank, int* number) const;

    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memApi = nullptr;
    QString m_categoryName;
    QString m_subCategoryName;
    QString m_bankName;
    QString m_infoText;
    QLabel* m_dropCover = nullptr;
    CExpress* m_highlightFull = nullptr;
    CExpress* m_highlightSide = nullptr;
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

// The audio-input strip; its number counts from 1.
class MixerADvNETBarBase_tollan : public QFrame {
    Q_OBJECT
public:
    MixerADvNETBarBase_tollan(QWidget* parent, int number);
    int audioInputNumber() const { return m_number; }

private:
    int m_number;
};

class MixerADvNETSBar : public MixerADvNETBarBase_tollan {
    Q_OBJECT
public:
    using MixerADvNETBarBase_tollan::MixerADvNETBarBase_tollan;
};

class MixerADvNETLBar : public MixerADvNETBarBase_tollan {
    Q_OBJECT
public:
    using MixerADvNETBarBase_tollan::MixerADvNETBarBase_tollan;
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

    void setMemAPI(IMemAPI* memory) override;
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

protected:
    void applyLayout() override;
};

// The large mixer of multi mode: the common row adds the master EQ, the effect
// bypass switches, the chorus, reverb and master-effect types; the side layout
// hides the right-hand columns.
class MixerPartL : public MixerPartBase_tollan, public Ui::MixerPartL {
    Q_OBJECT

public:
    MixerPartL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    MixerPartLBar* lbar(int part) const;
    void setMemAPI(IMemAPI* memory) override;

protected:
    void applyLayout() override;
};

// The voice of voice mode.
class MixerVoiceBase_tollan : public MixerViewBase_tollan {
    Q_OBJECT

public:
    MixerVoiceBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    void setVoicePart();
    void voiceLibraryOpen(bool on);
    bool voiceLibraryMark() const { return m_voiceLibraryMark; }
    // Any thread, as the multi views' slots.
    void updateNoteOn(bool on);
    void noteStatusClear();
    int noteCount() const;
    QFrame* voiceRow() const { return m_voiceRow; }
    void updateVoiceInfo();

    QPushButton* tabButton() const { return m_tab; }
    QPushButton* voiceLibraryButton() const { return m_voiceLibrary; }

private:
    QFrame* m_voiceRow;
    QPushButton* m_tab;
    QPushButton* m_voiceLibrary;
    bool m_voiceLibraryMark = false;
};

class MixerVoiceS : public MixerVoiceBase_tollan {
    Q_OBJECT
public:
    using MixerVoiceBase_tollan::MixerVoiceBase_tollan;
};

class MixerVoiceL : public MixerVoiceBase_tollan {
    Q_OBJECT
public:
    using MixerVoiceBase_tollan::MixerVoiceBase_tollan;
};

// The audio-input part (only index 0 has a strip).
class MixerADvNETBase_tollan : public MixerViewBase_tollan {
    Q_OBJECT

public:
    MixerADvNETBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    void setPart(int index);
    void voiceMode(bool on);
    bool isVoiceMode() const { return m_voiceMode; }
    QPushButton* tabButton() const { return m_tab; }

protected:
    // The strip and its "vNET" select button.
    void setBar(MixerADvNETBarBase_tollan* bar);

public:
    MixerADvNETBarBase_tollan* bar() const { return m_bar; }

private:
    QPushButton* m_tab;
    MixerADvNETBarBase_tollan* m_bar = nullptr;
    bool m_voiceMode = false;
};

class MixerADvNETS : public MixerADvNETBase_tollan {
    Q_OBJECT
public:
    MixerADvNETS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
};

class MixerADvNETL : public MixerADvNETBase_tollan {
    Q_OBJECT
public:
    MixerADvNETL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
};
