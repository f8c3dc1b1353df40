#pragma once
// What every dialog page of the add-ons does with its keys and its glow:
// Escape, Return and Enter are actions of the page (its way out and its way
// on), and the glow around Start (OK, Store) walks its 20 steps, one a tick.
// A child of the page, gone with it; header only: each module compiles its
// own hidden copy.
#include "addons/common/EnterGlow.h"
#include "widgets/Express.h"

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimerEvent>
#include <QWidget>

#include <functional>
#include <utility>

class DialogKeys_tollan final : public QObject {
public:
    // The keys run on the page; the glow shows in glowFrame.
    DialogKeys_tollan(QWidget* page, CExpress* glowFrame, int tickMs, std::function<void()> escape,
                      const std::function<void()>& enter)
        : QObject(page), m_frame(glowFrame) {
        addKey(page, "Escape", std::move(escape));
        addKey(page, "Return", enter);
        addKey(page, "Enter", enter);
        m_timer = startTimer(tickMs);
    }

    int step() const { return m_step; }
    const EnterGlow_tollan& glow() const { return m_glow; }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != m_timer) {
            QObject::timerEvent(event);
            return;
        }
        m_step = EnterGlow_tollan::advance(m_step);
        if (m_frame) m_frame->setBackgroundPixmap(m_glow.at(m_step));
    }

private:
    static void addKey(QWidget* page, const char* key, std::function<void()> run) {
        auto* action = new QAction(page);
        action->setShortcut(QKeySequence(QString::fromLatin1(key)));
        page->addAction(action);
        QObject::connect(action, &QAction::triggered, page, [run = std::move(run)] { run(); });
    }

    QPointer<CExpress> m_frame;
    int m_timer = 0;
    int m_step = 0;
    EnterGlow_tollan m_glow;
};
