/*
 * Keeps one current selection, one routing diagram and a list of widgets lifted to the top of the
 * page. A press on a select bar ends in the virtual effectSelect(), which a subclass can hand on
 * to selectChorusOrReverb() with its own panels. The send, pan and return dials feed the diagram
 * directly, without passing through the page. adoptWidget() fills the list that showCover() walks,
 * so a bar has to be adopted before the cover goes up.
 */
#include "addons/maineditor/effectmulti/EffectSuperClass.h"

#include "addons/maineditor/effectmulti/EffectConnection.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"

#include <QLabel>

#include <utility>

namespace {

constexpr int kEffectSuperClassDiagramLeft = 7;
constexpr int kEffectSuperClassDiagramTop = 240;
// The type lists are the same for every part.
constexpr int kEffectSuperClassTypeListPart = 0;

} // namespace

EffectSuperClass::EffectSuperClass(MainEditorIEditorExtensions_tollan* owner)
    : CPartEditor_tollan(owner)
{
    setKeepOnReplace(true);
    setupUi(this);
    adoptWidget(selectChorus);
    adoptWidget(selectReverb);

    connection = new EffectConnection(this);
    connection->move(kEffectSuperClassDiagramLeft, kEffectSuperClassDiagramTop);

    connect(selectChorus, &QAbstractButton::pressed, this, &EffectSuperClass::effectSelectChorus);
    connect(selectReverb, &QAbstractButton::pressed, this, &EffectSuperClass::effectSelectReverb);
    // The diagram is the receiver of these connections, so Qt drops them when either the dial or
    // the diagram is deleted.
    const std::pair<CPopupDial_tollan*, void (EffectConnection::*)(int)> sends[] = {
        {dialChorusSend, &EffectConnection::setSendChorus},
        {dialChorusPan, &EffectConnection::setChorusPan},
        {dialChorusReturn, &EffectConnection::setChorusReturn},
        {dialChorusSendToReverb, &EffectConnection::setChorusToReverb},
        {dialReverbSend, &EffectConnection::setSendReverb},
        {dialReverbPan, &EffectConnection::setReverbPan},
        {dialReverbReturn, &EffectConnection::setReverbReturn},
    };
    for (const auto& [dial, set] : sends)
        connect(dial, &CDial_tollan::memoryAPIValueChange, connection, set);
    // The lists' openConfirm() is a protected slot: reached through its name.
    connect(chorusCategory, SIGNAL(clicked()), chorusType, SLOT(openConfirm()));
    connect(reverbCategory, SIGNAL(clicked()), reverbType, SLOT(openConfirm()));
}

EffectSuperClass::~EffectSuperClass() = default;

// The entry of a deleted widget stays in the list as a null pointer, so callers have to check each
// element.
QList<QWidget*> EffectSuperClass::adoptedWidgets() const
{
    QList<QWidget*> widgets;
    for (const QPointer<QWidget>& widget : m_adoptedWidgets)
        widgets.append(widget.data());
    return widgets;
}

void EffectSuperClass::setMemAPI(IMemAPI* memory)
{
    CPartEditor_tollan::setMemAPI(memory);
    auto* core = dynamic_cast<VornIMemAPI_tollan*>(memory);
    // A null memory also ends here, because dynamic_cast of a null pointer gives null.
    if (!core)
        return;
    // The chorus and reverb blocks belong to no part: their "00" addresses are final.
    if (upperRightBackground)
        core->MAPI_assignServer(upperRightBackground, -1, -1, -1);
    for (CVPopup_tollan* types : {chorusType, reverbType}) {
        if (types)
            MainEditorIEditorExtensions_tollan::effectTypeNameList(types, memory, kEffectSuperClassTypeListPart);
    }
}

void EffectSuperClass::setPart(int part)
{
    CEditorUpdateLock lock(this);
    CPartEditor_tollan::setPart(part);
    // Selecting the current effect again lets a subclass react to the new part; a subclass that
    // goes through selectChorusOrReverb() returns there without work.
    effectSelect(EffectSelect(currentEffect));
    if (connection)
        connection->setWire9Lit(part);
}

void EffectSuperClass::showCover(bool on)
{
    CEditor::showCover(on);
    if (on) {
        for (const QPointer<QWidget>& widget : m_adoptedWidgets) {
            if (widget)
                widget->raise();
        }
    }
    // The adopted select bars keep working under the cover.
    if (MainEditorIEditorExtensions_tollan* window = owner()) {
        // Runs both when the cover goes up and when it goes down, so the bars are released in
        // either case.
        for (const QPointer<QWidget>& widget : m_adoptedWidgets) {
            if (widget)
                window->blockInput(widget, false, QRect());
        }
    }
}

void EffectSuperClass::restartUpdate()
{
    CPartEditor_tollan::restartUpdate();
    if (stackEffectParam)
        stackEffectParam->show();
}

void EffectSuperClass::adoptWidget(QWidget* widget)
{
    if (!widget)
        return;
    if (widget->parentWidget() != this) {
        // Adds up the offsets of the parents in between: a bar at (10, 20) in a frame at (5, 300)
        // lands at (15, 320) on the page. If the walk ends without meeting the page, the widget
        // keeps its parent and is still recorded below.
        QPoint position = widget->pos();
        QWidget* ancestor = widget->parentWidget();
        while (ancestor && ancestor != this) {
            position += ancestor->pos();
            ancestor = ancestor->parentWidget();
        }
        if (ancestor == this) {
            // Visible on the page, whether or not the page is on screen yet:
            // a new parent hides the widget.
            const bool visible = widget->isVisibleTo(this);
            widget->setParent(this);
            widget->move(position);
            if (visible)
                widget->show();
        }
    }
    m_adoptedWidgets.append(widget);
}

void EffectSuperClass::effectSelectA()
{
    effectSelect(InsertionA);
}

void EffectSuperClass::effectSelectB()
{
    effectSelect(InsertionB);
}

void EffectSuperClass::effectSelectChorus()
{
    effectSelect(Chorus);
}

void EffectSuperClass::effectSelectReverb()
{
    effectSelect(Reverb);
}

void EffectSuperClass::selectChorusOrReverb(EffectSelect select, QWidget* chorusPanel, QWidget* reverbPanel)
{
    // Choosing the same effect twice costs nothing, so the panel and the buttons must already
    // match currentEffect whenever a constructor sets it directly.
    if (select == currentEffect)
        return;
    currentEffect = select;
    CEditorUpdateLock lock(this);
    // Nothing in this method shows the stack again; restartUpdate() does that.
    stackEffectParam->hide();
    // An insertion or NoEffect changes currentEffect alone: the lit button and the panel of the
    // last chorus or reverb choice stay.
    if (select == Chorus || select == Reverb) {
        selectChorus->setCurrentImage(select == Chorus ? 1 : 0);
        selectReverb->setCurrentImage(select == Reverb ? 1 : 0);
        stackEffectParam->setCurrentWidget(select == Chorus ? chorusPanel : reverbPanel);
    }
    // With the cover up, the cover and the adopted bars are stacked afresh after the panel change.
    if (!coverLabel()->isHidden())
        showCover(true);
}
