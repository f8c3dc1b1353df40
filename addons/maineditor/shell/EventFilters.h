#pragma once
// Context menus of the main editor, on the add-ons' filter base: a filter
// swallows the right click on the widgets it watches, may first select what was
// clicked, and builds a menu from a static action table. Each filter class
// decides which rows show and which are disabled.
#include "addons/common/EventFilter.h"
#include "tollan_types.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

class CMenuStyle;
class MainEditorIEditorExtensions_tollan;
class QFrame;
class QWidget;

namespace NS_ContextMenu_tollan {

// Rows of the editor table (receiver: the main editor window).
enum EditorRow : int {
    kEditorUndo,
    kEditorRedo,
    kEditorCopy,
    kEditorPaste,
    kEditorSeparator1,
    kEditorInitializeMixing,
    kEditorInitializePartVoice,
    kEditorInitializeVoice,
    kEditorSeparator2,
    kEditorStoreGlobal,
    kEditorStoreMixing,
    kEditorStoreVoice,
    kEditorSeparator3,
    kEditorMixer,
    kEditorEdit,
    kEditorRowCount
};

// Rows of the library table (receiver: the library pop-up).
enum LibraryRow : int {
    kLibraryAllOpen,
    kLibraryAllClose,
    kLibrarySeparator1,
    kLibraryCategory,
    kLibraryBank,
    kLibrarySeparator2,
    kLibraryCopy,
    kLibraryPaste,
    kLibrarySeparator3,
    kLibraryRename,
    kLibrarySeparator4,
    kLibraryClearAllFavorites,
    kLibraryRowCount
};

// Rows of the drum-key table (receiver: the main editor window).
enum DrumKeyRow : int { kDrumKeyInitialize, kDrumKeyInitializeWithWave, kDrumKeyRowCount };

extern const MenuActionEntry kEditorMenuTable[kEditorRowCount];
extern const MenuActionEntry kLibraryMenuTable[kLibraryRowCount];
extern const MenuActionEntry kDrumKeyMenuTable[kDrumKeyRowCount];

// The shortcut text a menu row shows: the Delete key reads "Backspace".
QString shortcutText(const char* shortcut);

} // namespace NS_ContextMenu_tollan

// Filters of the editor table: rows are disabled by the main window's enable
// tests; which rows show is up to each subclass.
class CMainEditorEventFilter : public CEventFilter {
public:
    CMainEditorEventFilter(QWidget* owner, QObject* parent = nullptr);

    bool isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) override;
    void popupMenu(const QPoint& globalPosition) override;
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;

protected:
    MainEditorIEditorExtensions_tollan* window() const;
    static MainEditorIEditorExtensions_tollan* asWindow(QWidget* receiver);
    static int editorRow(const MenuActionEntry* row);
    // What the window shows: edit level (0 common, 1 part or voice, 2 audio
    // input, 3 nothing yet), voice mode and the mixer tab (1 part, 2 audio input).
    static int editLevel(const MainEditorIEditorExtensions_tollan* window);
    static bool voiceMode(const MainEditorIEditorExtensions_tollan* window);
    static int selectedTab(const MainEditorIEditorExtensions_tollan* window);
    static void setScreenChangeBlocked(MainEditorIEditorExtensions_tollan* window, bool blocked);
    // The initialise-voice row that does not fit the window's mode.
    static int misfitVoiceRow(const MainEditorIEditorExtensions_tollan* window);
    // Clicks a watched radio button so it becomes the selected one.
    void clickRadioButton(QObject* watched);
};

// The trees' pages.
class CEditEventFilter : public CMainEditorEventFilter {
public:
    CEditEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;
};

// The arpeggiator page's own copyable widgets: copy and paste stay.
class CEditCopyableEventFilter : public CMainEditorEventFilter {
public:
    CEditCopyableEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;
};

// The window itself (every right click no other filter took) and the
// keyboard panel.
class CMixerOtherEventFilter : public CMainEditorEventFilter {
public:
    CMixerOtherEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;
};

// Tree widgets other than entry buttons.
class CTreeOtherEventFilter : public CMainEditorEventFilter {
public:
    CTreeOtherEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;
};

// The trees' entry buttons: the clicked entry is selected first, with the
// screen change held off until the menu closes.
class CTreeRadioEventFilter : public virtual CMainEditorEventFilter {
public:
    CTreeRadioEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;
};

// Base of the mixer strip filters; the installer sets the strip.
class CBarEventFilter : public virtual CMainEditorEventFilter {
public:
    CBarEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;

    QFrame* strip() const { return m_strip; }
    void setStrip(QFrame* strip) { m_strip = strip; }

protected:
    // Whether the strip is the watched object or one of its ancestors.
    bool stripHolds(QObject* watched) const;

private:
    QPointer<QFrame> m_strip;
};

// The 16 part strips: the strip's part is selected first on the part tab.
class CPartBarEventFilter : public CBarEventFilter {
public:
    CPartBarEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The audio-input strip: selected first on the audio-input tab.
class CADvNetBarEventFilter : public CBarEventFilter {
public:
    CADvNetBarEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The multi-common strip: the common is selected first.
class CMultiBarEventFilter : public CBarEventFilter {
public:
    CMultiBarEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The voice strip of voice mode: the voice is selected first.
class CVoiceBarEventFilter : public CBarEventFilter {
public:
    CVoiceBarEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The select buttons of the mixer strips: selects like a tree entry, shows
// the rows of a strip. Both bases share one editor part (one table, one busy flag).
class CMixerRadioEventFilter : public CTreeRadioEventFilter, public CBarEventFilter {
public:
    CMixerRadioEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;
};

// Filters of the library table; the owner is the library pop-up.
class CLibraryEventFilter : public CEventFilter {
public:
    CLibraryEventFilter(QWidget* owner, QObject* parent = nullptr);

    bool isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) override;
    void popupMenu(const QPoint& globalPosition) override;
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;

protected:
    static int libraryRow(const MenuActionEntry* row);
};

// The wave and arpeggio pop-ups: folders and the two views only.
class CWaveARPLibraryEventFilter : public CLibraryEventFilter {
public:
    CWaveARPLibraryEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) override;
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;
};

// The voice library: every row, each by the pop-up's own tests.
class CVoiceLibraryEventFilter : public CLibraryEventFilter {
public:
    CVoiceLibraryEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) override;
};

// The phrase and multi pop-ups: folders only.
class CSimpleLibraryEventFilter : public CLibraryEventFilter {
public:
    CSimpleLibraryEventFilter(QWidget* owner, QObject* parent = nullptr);
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;
};

// The drum keys of the keyboard panel.
class CKeyboardEventFilter : public CEventFilter {
public:
    CKeyboardEventFilter(QWidget* owner, QObject* parent = nullptr);

    bool isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) override;
    void popupMenu(const QPoint& globalPosition) override;
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;
};
