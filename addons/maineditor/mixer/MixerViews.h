#pragma once
// The six mixer views of the main editor window and their strips, in the form
// the window drives them: select buttons, selection highlight, layout width,
// compare masks, library marks, edit flags and the receive lights.
#include "addons/maineditor/mixer/MixerPartSelect.h"
#include "ui_MixerPartS.h"
#include "ui_MixerPartSBar.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <array>
#include <atomic>

class CMixerRadioEventFilter;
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

// A part strip of the multi views.
class MixerPartBarBase_tollan : public QFrame {
    Q_OBJECT

public:
    MixerPartBarBase_tollan(QWidget* parent, int part);
    int part() const { return m_part; }
    bool isSelected() const { return m_selected; }
    bool isStretched() const { return m_stretched; }
    virtual bool voiceLibraryMark() const { return m_voiceLibraryMark; }
    virtual void setVoiceLibraryMark(bool on);
    virtual void setPart(int part) { m_part = part; }
    virtual void select(bool on = true);
    virtual void stretch(bool on) { m_stretched = on; }
    virtual void updateVoiceInfo() { update(); }

protected:
    int m_part;
    bool m_selected = false;
    bool m_stretched = false;

private:
    bool m_voiceLibraryMark = false;
};

// One part row of the small multi mixer: solo, category and voice name with
// the voice-library field, pan, volume; a drop target for one voice of the
// voice library. User-interface thread.
class MixerPartSBar : public MixerPartBarBase_tollan, public Ui::MixerPartSBar {
    Q_OBJECT

public:
    // The command key as the information texts name it.
    static constexpr char kCommandKeyName[] = "Command";

    MixerPartSBar(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int left, int top);

    void setMemAPI(IMemAPI* memory);
    IMemAPI* memAPI() const { return m_memApi; }
    MainEditorIEditorExtensions_tollan* owner() const { return m_owner; }
    bool voiceLibraryMark() const override;
    void setVoiceLibraryMark(bool on) override;
    void updateVoiceInfo() override;
    void updateInfoText();
    // The information-panel text of the name field, as last handed over.
    const QString& infoText() const { return m_infoText; }
    const QString& categoryName() const { return m_categoryName; }
    const QString& subCategoryName() const { return m_subCategoryName; }
    const QString& bankName() const { return m_bankName; }
    const QString& programText() const { return m_programText; }
    QLabel* dropCover() const { return m_dropCover; }

    // The voice a drop would select: whether the block passes, and its voice.
    bool acceptsVoiceData(const QByteArray& bytes, int* bank = nullptr, int* number = nullptr) const;

public slots:
    void setPart(int part) override;
    void select(bool on = true) override;
    void stretch(bool on) override;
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
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The window's voice selection; a seam for tests.
    virtual void dropVoice(int part, int bank, int number);

private:
    VornIMemAPI_tollan* core() const;
    bool dropData(const QMimeData* data, int* bank, int* number) const;

    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memApi = nullptr;
    QString m_categoryName;
    QString m_subCategoryName;
    QString m_bankName;
    QString m_programText;
    QString m_infoText;
    QLabel* m_dropCover;

public:
    CSimpleNotifier_tollan* editFlagNotifier = nullptr;
    CSimpleNotifier_tollan* category1Notifier = nullptr;
    CSimpleNotifier_tollan* category2Notifier = nullptr;
    CSimpleNotifier_tollan* bankMsbNotifier = nullptr;
    CSimpleNotifier_tollan* bankLsbNotifier = nullptr;
    CSimpleNotifier_tollan* programNotifier = nullptr;
    CSimpleNotifier_tollan* voiceNameNotifier = nullptr;
};

class MixerPartLBar : public MixerPartBarBase_tollan {
    Q_OBJECT
public:
    using MixerPartBarBase_tollan::MixerPartBarBase_tollan;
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

// Parts 0 to 15 of the multi.
class MixerPartBase_tollan : public MixerViewBase_tollan {
    Q_OBJECT

public:
    static constexpr int kParts = 16;

    MixerPartBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);

    virtual void multiLibraryOpen(bool on);
    bool multiLibraryMark() const { return m_multiLibraryMark; }
    bool voiceLibraryMark(int part) const;
    int noteCount(int part) const;

    MixerPartBarBase_tollan* bar(int part) const;
    QPushButton* muteAllButton() const { return m_muteAll; }
    QPushButton* tabButton() const { return m_tab; }
    QPushButton* voiceLibraryButton() const { return m_voiceLibrary; }
    QPushButton* multiLibraryButton() const { return m_multiLibrary; }

    void updateSelectHighlight() override;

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

protected:
    // A strip already placed by its view, and its select button.
    void addBar(MixerPartBarBase_tollan* bar);
    // The window connects these; views with a form hand over the form's.
    void setSwitches(QPushButton* muteAll, QPushButton* tab);
    // Switches of a view without a form.
    void makeSwitches();
    void applyLayout() override;

private:
    QList<MixerPartBarBase_tollan*> m_bars;
    QPushButton* m_muteAll = nullptr;
    QPushButton* m_tab = nullptr;
    QPushButton* m_voiceLibrary = nullptr;
    QPushButton* m_multiLibrary = nullptr;
    bool m_multiLibraryMark = false;
};

// The small mixer of multi mode.
class MixerPartS : public MixerPartBase_tollan, public Ui::MixerPartS {
    Q_OBJECT

public:
    MixerPartS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~MixerPartS() override;

    void setMemAPI(IMemAPI* memory) override;
    void multiLibraryOpen(bool on) override;
    MixerPartSBar* sbar(int part) const;
    // The information texts last handed over, for the name field and the solo switches.
    const QString& multiInfoText() const { return m_multiInfoText; }
    QString soloInfoText(int part) const;
    // The mute column's click areas above (0) and below (1) part i's switch.
    QPushButton* muteClickArea(int part, int which) const;
    CPartBarEventFilter* partBarEventFilter() const { return partBarFilter; }
    CMultiBarEventFilter* multiBarEventFilter() const { return multiBarFilter; }
    CMixerRadioEventFilter* partRadioEventFilter() const { return partRadioFilter; }
    CMixerRadioEventFilter* multiRadioEventFilter() const { return multiRadioFilter; }

    CSimpleNotifier_tollan* editFlagNotifier = nullptr;
    CSimpleNotifier_tollan* multiNameNotifier = nullptr;

private:
    // The solo pair; soloChanged reads both.
    CSimpleNotifier_tollan* m_soloPartNotifier = nullptr;
    CSimpleNotifier_tollan* m_soloSwitchNotifier = nullptr;

public slots:
    void updateEditFlag();
    void updateMultiName();

protected slots:
    void soloChanged();

protected:
    void applyLayout() override;

private:
    CPartBarEventFilter* partBarFilter = nullptr;
    CMultiBarEventFilter* multiBarFilter = nullptr;
    CMixerRadioEventFilter* partRadioFilter = nullptr;
    CMixerRadioEventFilter* multiRadioFilter = nullptr;
    std::array<std::array<QPushButton*, 2>, kParts> m_muteAreas{};
    std::array<QString, kParts> m_soloInfoTexts;
    QString m_multiInfoText;
};

class MixerPartL : public MixerPartBase_tollan {
    Q_OBJECT
public:
    MixerPartL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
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
