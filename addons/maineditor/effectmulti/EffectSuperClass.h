#pragma once
// What the three effect routing pages share: the form with the element output
// column, the insertion switches, the chorus and reverb blocks, the two select
// bars and the stack of detail panels; the routing diagram fed by the chorus
// and reverb dials; the effect selection; and the select bars moved onto the
// page so that they stay above the compare cover. The subclass decides what a
// selection shows. User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "ui_EffectSuperClass.h"

#include <QList>
#include <QPointer>

class EffectConnection;

class EffectSuperClass : public CPartEditor_tollan, public Ui::EffectSuperClass {
    Q_OBJECT

public:
    enum EffectSelect { InsertionA = 0, InsertionB = 1, Chorus = 2, Reverb = 3, NoEffect = 4 };
    Q_ENUM(EffectSelect)

    ~EffectSuperClass() override;

    void setMemAPI(IMemAPI* memory) override;
    void setPart(int part) override;
    void showCover(bool on) override;

    // Moves a widget of a sub-form onto the page at its place on screen and
    // records it, so that it stays above the cover and keeps its input.
    void adoptWidget(QWidget* widget);

    EffectConnection* connection = nullptr;
    int currentEffect = NoEffect;
    int insertionBlockShown = 0;

    QList<QWidget*> adoptedWidgets() const;

public slots:
    virtual void effectSelect(EffectSelect select) = 0;
    void restartUpdate() override;
    void effectSelectA();
    void effectSelectB();
    void effectSelectChorus();
    void effectSelectReverb();

protected:
    explicit EffectSuperClass(MainEditorIEditorExtensions_tollan* owner);

    // effectSelect of a page with one chorus and one reverb panel: the chosen
    // effect's button lit and its panel on top of the stack.
    void selectChorusOrReverb(EffectSelect select, QWidget* chorusPanel, QWidget* reverbPanel);

    // A form widget the page does not use goes, and its member is cleared so
    // that no later path reaches it.
    template <typename Object> static void deleteFormWidget(Object*& member)
    {
        delete member;
        member = nullptr;
    }

private:
    // Not owned; a widget deleted later drops out by itself.
    QList<QPointer<QWidget>> m_adoptedWidgets;
};
