#pragma once
// The six mixer views of the main editor window and their strips, in the form
// the window drives them: select buttons, layout width, compare masks, library
// marks and the receive lights.
#include "addons/maineditor/mixer/MixerPartSelect.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <atomic>

class IMemAPI;
class MainEditorIEditorExtensions_tollan;
class QAbstractButton;
class QLabel;
class QPushButton;

// What every view shares: the common row with its select button, the rows'
// select buttons (children of the view, so they exclude each other), the
// stretch state and the mixing-compare mask.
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

    CMixerPartSelect* commonSelectButton() const;
    CMixerPartSelect* selectButton(int index) const;
    int selectButtonCount() const { return int(m_selectButtons.size()); }
    // The checked select button: -1 the common one, -2 none.
    int checkedSelect() const;
    QFrame* commonRow() const { return m_commonRow; }

protected:
    // A row's select button, placed on the row; editFlagType < 0 gives it none.
    CMixerPartSelect* addSelectButton(QWidget* row, const QString& label, const QString& imageName,
                                      int editFlagType);
    void checkSelect(int index);
    void raiseSelectButtons();
    // A row frame at the given row index (0 is the first below the common row).
    QFrame* makeRow(int index);

private:
    MainEditorIEditorExtensions_tollan* m_owner;
    // Set on the user-interface thread, read by the receive thread.
    std::atomic<IMemAPI*> m_memAPI{nullptr};
    QFrame* m_commonRow;
    CMixerPartSelect* m_commonButton;
    QList<CMixerPartSelect*> m_selectButtons;
    QLabel* m_multiMask;
    bool m_stretched = false;
    bool m_multiCompare = false;
};

// A part strip of the multi views.
class MixerPartBarBase_tollan : public QFrame {
    Q_OBJECT

public:
    MixerPartBarBase_tollan(QWidget* parent, int part);
    int part() const { return m_part; }
    bool voiceLibraryMark() const { return m_voiceLibraryMark; }
    void setVoiceLibraryMark(bool on);

private:
    int m_part;
    bool m_voiceLibraryMark = false;
};

class MixerPartSBar : public MixerPartBarBase_tollan {
    Q_OBJECT
public:
    using MixerPartBarBase_tollan::MixerPartBarBase_tollan;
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

    void setPart(int part);
    void voiceCompareMode(bool on);
    bool isVoiceCompareMasked() const { return m_voiceCompare; }
    void multiLibraryOpen(bool on);
    bool multiLibraryMark() const { return m_multiLibraryMark; }
    void voiceLibraryOpen(int part, bool on);
    bool voiceLibraryMark(int part) const;
    // Any thread: handed to the part's select button, which counts under its
    // own lock; only with a memory API.
    void updateNoteOn(int part, bool on);
    void noteStatusClear(int part);
    int noteCount(int part) const;
    void updateVoiceInfo();

    MixerPartBarBase_tollan* bar(int part) const;
    QPushButton* muteAllButton() const { return m_muteAll; }
    QPushButton* tabButton() const { return m_tab; }
    QPushButton* voiceLibraryButton() const { return m_voiceLibrary; }
    QPushButton* multiLibraryButton() const { return m_multiLibrary; }

protected:
    void addBar(MixerPartBarBase_tollan* bar);

private:
    QList<MixerPartBarBase_tollan*> m_bars;
    QPushButton* m_muteAll;
    QPushButton* m_tab;
    QPushButton* m_voiceLibrary;
    QPushButton* m_multiLibrary;
    QWidget* m_voiceMask;
    bool m_voiceCompare = false;
    bool m_multiLibraryMark = false;
};

class MixerPartS : public MixerPartBase_tollan {
    Q_OBJECT
public:
    MixerPartS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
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
    void voiceCompareMode(bool on);
    bool isVoiceCompareMasked() const { return m_voiceCompare; }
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
    QWidget* m_voiceMask;
    bool m_voiceCompare = false;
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
