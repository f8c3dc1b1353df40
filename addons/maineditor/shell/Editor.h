#pragma once
// The bases of every editor page: a page bound without a part (CEditor), one
// that shows a part (CPartEditor_tollan) and one that shows an element of a
// part (CElementEditor_tollan). They bind the page's parameter widgets, follow
// the editor mode, hold repaints while a re-layout runs, make the edit-flag
// lamps and lay the compare cover.
#include "tollan_types.h"
#include "widgets/BgFrame.h"

#include <QStringList>

class CExpress;
class CSimpleNotifier_tollan;
class IMemAPI;
class MainEditorIEditorExtensions_tollan;
class QLabel;
class QShowEvent;

class CEditor : public CBgFrame_tollan {
    Q_OBJECT

public:
    explicit CEditor(MainEditorIEditorExtensions_tollan* owner);
    ~CEditor() override;
    CEditor(const CEditor&) = delete;
    CEditor& operator=(const CEditor&) = delete;

    // Binds every parameter widget of the page without part or element and
    // starts following the editor mode.
    virtual void setMemAPI(IMemAPI* memory);
    // Pages that keep state of their own bring it up to date here.
    virtual void refresh() {}
    // Lays (on) or lifts (off) the translucent compare cover and blocks or
    // releases the key input of the page's children.
    virtual void showCover(bool on);
    virtual bool canCopy() { return false; }
    virtual bool canPaste() { return false; }
    virtual void copy() {}
    virtual void paste() {}

    // The edit-flag lamps (all, global, multi, voice), made hidden on first request.
    CExpress* indicator1();
    CExpress* indicator2();
    CExpress* indicator3();
    CExpress* indicator4();

    // Nesting repaint suspension: only the outermost unlock repaints.
    void lockUpdates();
    void unlockUpdates();

    MainEditorIEditorExtensions_tollan* owner() const { return m_owner; }
    IMemAPI* memAPI() const { return m_memAPI; }
    QLabel* coverLabel() const { return m_coverLabel; }
    CSimpleNotifier_tollan* modeNotifier() const { return m_modeNotifier; }
    // A page with the flag set is kept when another page replaces it.
    bool keepOnReplace() const { return m_keepOnReplace; }
    bool voiceMode() const { return m_voiceMode; }
    SINT32 updateLockCount() const { return m_updateLockCount; }

public slots:
    virtual void suspendUpdate();
    virtual void restartUpdate();
    // Pages show and hide widgets by mode, voice type or effect type.
    virtual void widgetShowHide() {}
    virtual void updateMode();

protected:
    void showEvent(QShowEvent* event) override;
    // Every page constructor sets this again after the base's.
    void setKeepOnReplace(bool keep) { m_keepOnReplace = keep; }
    // The memory API and the mode notifier, without binding the widgets.
    void attachMemAPI(IMemAPI* memory);

private:
    CExpress* indicator(int index);

    MainEditorIEditorExtensions_tollan* const m_owner;
    IMemAPI* m_memAPI = nullptr;
    QLabel* m_coverLabel = nullptr;
    CExpress* m_indicators[4] = {nullptr, nullptr, nullptr, nullptr};
    bool m_keepOnReplace = true;
    bool m_voiceMode = false;
    SINT32 m_updateLockCount = 0;
    CSimpleNotifier_tollan* m_modeNotifier = nullptr;
};

// moc is shown the name other code looks the class up by.
#ifdef Q_MOC_RUN
class CPartEditor : public CEditor {
#else
class CPartEditor_tollan : public CEditor {
#endif
    Q_OBJECT

public:
    explicit CPartEditor_tollan(MainEditorIEditorExtensions_tollan* owner);
    ~CPartEditor_tollan() override;

    // Binding waits for the part.
    void setMemAPI(IMemAPI* memory) override;
    virtual void setPart(int part);
    // Only the number: nothing is bound again.
    virtual void setPartNumber(int part);
    // Named addresses left out when the page's parameters are copied or pasted.
    virtual QStringList copyExcludeList() { return {}; }
    virtual QStringList pasteExcludeList() { return {}; }

    void setVoiceTypeFlag(bool flag);
    SINT32 part() const { return m_part; }
    bool voiceTypeFlag() const { return m_voiceTypeFlag; }

public slots:
    virtual void updateVoiceType() {}

protected:
    void setPartValue(int part) { m_part = part; }
    // A cover that is up is laid again, for the new size and compare colour.
    void relayCoverIfShown();

private:
    SINT32 m_part = 0;
    bool m_voiceTypeFlag = false;
};

using CPartEditor = CPartEditor_tollan;

class CElementEditor_tollan : public CPartEditor_tollan {
public:
    explicit CElementEditor_tollan(MainEditorIEditorExtensions_tollan* owner);
    ~CElementEditor_tollan() override;

    // The part with the element the page shows already.
    void setPart(int part) override;
    virtual void setPartElement(int part, int element);

    SINT32 element() const { return m_element; }

private:
    SINT32 m_element = 0;
};

// Holds a page's repaints for its lifetime.
class CEditorUpdateLock {
public:
    explicit CEditorUpdateLock(CEditor* page)
        : m_page(page)
    {
        if (m_page)
            m_page->lockUpdates();
    }
    ~CEditorUpdateLock()
    {
        if (m_page)
            m_page->unlockUpdates();
    }
    CEditorUpdateLock(const CEditorUpdateLock&) = delete;
    CEditorUpdateLock& operator=(const CEditorUpdateLock&) = delete;

private:
    CEditor* m_page;
};
