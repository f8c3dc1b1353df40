#pragma once
// What a page that behaves as a modal dialog inside the shell's window takes
// from the other add-on pages while it is shown, and gives back: their key
// events (the page is installed as their event filter), their enabled actions,
// the menu bar and, for the pages that ask for it, the instrument's note-ons.
// Header only: each module compiles its own hidden copy.
#include "IGenericEditorPlugin.h"
#include "console/VornIMemAPI.h"

#include <QAction>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

class PageBlocker_tollan {
public:
    // What a block takes besides keys, actions and the menu bar.
    enum class NoteOn { Keep, Stop };

    PageBlocker_tollan(QWidget* page, NoteOn noteOn) : m_page(page), m_noteOn(noteOn) {}
    PageBlocker_tollan(const PageBlocker_tollan&) = delete;
    PageBlocker_tollan& operator=(const PageBlocker_tollan&) = delete;

    // A page destroyed while blocking gives back everything it took.
    ~PageBlocker_tollan() { release(); }

    // The key events a blocking page eats from the pages it watches.
    static bool swallows(const QEvent* event) {
        return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    }

    // Sets the blocking flag; false (nothing done) when it was already set.
    bool begin() {
        if (m_blocking) return false;
        m_blocking = true;
        return true;
    }

    // Takes from the pages below the main widget what the page blocks.
    void takeFrom(QWidget* main, VornIMemAPI_tollan* memory) {
        m_memory = memory;
        if (m_noteOn == NoteOn::Stop && memory) {
            memory->MAPI_stopRecieveNoteOn(true);
            m_noteOnStopped = true;
        }
        for (QWidget* other : otherPages(main)) {
            other->installEventFilter(m_page);
            m_filtered << QPointer<QWidget>(other);
            for (QAction* action : other->actions()) {
                if (!action->isEnabled()) continue;
                action->setEnabled(false);
                m_disabled << QPointer<QAction>(action);
            }
        }
    }

    // Locks the menu bar; counted by the editor core, so only this page's lock
    // is released later.
    void lockMenuBar() {
        if (!m_memory) return;
        m_memory->MAPI_lockMenuBar(true);
        m_menuBarLocked = true;
    }

    // Clears the blocking flag; false when the page was not blocking.
    bool end() {
        if (!m_blocking) return false;
        m_blocking = false;
        return true;
    }

    // Gives back what takeFrom and lockMenuBar took, in their reverse order of
    // importance to the user: filters, actions, the menu bar, then note-ons.
    void release() {
        for (const QPointer<QWidget>& other : m_filtered) {
            if (other) other->removeEventFilter(m_page);
        }
        m_filtered.clear();
        // An action destroyed meanwhile has left a null entry behind.
        for (const QPointer<QAction>& action : m_disabled) {
            if (action) action->setEnabled(true);
        }
        m_disabled.clear();
        if (m_menuBarLocked && m_memory) m_memory->MAPI_lockMenuBar(false);
        m_menuBarLocked = false;
        if (m_noteOnStopped && m_memory) m_memory->MAPI_stopRecieveNoteOn(false);
        m_noteOnStopped = false;
        m_blocking = false;
    }

    bool isBlocking() const { return m_blocking; }
    int disabledActionCount() const { return int(m_disabled.size()); }

private:
    // The other add-on pages directly below the main widget.
    QList<QWidget*> otherPages(QWidget* main) const {
        QList<QWidget*> pages;
        if (!main) return pages;
        for (QObject* child : main->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && widget != m_page && dynamic_cast<IEditorExtensions_tollan*>(widget)) pages << widget;
        }
        return pages;
    }

    // All on the user-interface thread, owned by the page.
    QWidget* m_page;
    NoteOn m_noteOn;
    bool m_blocking = false;
    VornIMemAPI_tollan* m_memory = nullptr;
    bool m_menuBarLocked = false;
    bool m_noteOnStopped = false;
    QList<QPointer<QWidget>> m_filtered;
    QList<QPointer<QAction>> m_disabled;
};
