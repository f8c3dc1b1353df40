#include "widgets/NameEditor.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"

#include <QApplication>
#include <QDataStream>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

const char* const CNameEditor_tollan::kNamePattern =
    R"(([A-Z]|[a-z]|[0-9]|[\s]|[!#$%&'*+,-./^_`{|}~;<=>?@]|[\"]|[\(]|[\)]|[\[]|[\]]|[\\])*)";

CNameEditor_tollan::CNameEditor_tollan(QWidget* parent, const char* name)
    : NS_Utilities_tollan::CCustomLineEdit(parent, name) {
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Anchored: the whole text must be a name, so a paste with one refused
    // character is refused whole.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(QString::fromLatin1(kNamePattern)));
    m_validator = new QRegularExpressionValidator(pattern, this);
    setValidator(m_validator);
    setMouseTracking(true);
}

CNameEditor_tollan::~CNameEditor_tollan() {
    setValidator(nullptr);
    delete m_validator;
    NS_Widgets_tollan::leaveObserver(*this);
}

ModelServiceIMemAPI_tollan* CNameEditor_tollan::nameService() const {
    if (!memAPI || !memAPIReady()) return nullptr;
    return dynamic_cast<ModelServiceIMemAPI_tollan*>(memAPI);
}

void CNameEditor_tollan::leaveField() {
    clearFocus();
    if (QWidget* parent = parentWidget()) parent->setFocus(Qt::OtherFocusReason);
}

QColor CNameEditor_tollan::paletteColor(QPalette::ColorRole role) const {
    return palette().color(role);
}

namespace {

void nameEditorSetRole(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    if (!widget) return;
    QPalette colours = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, role, color);
    widget->setPalette(colours);
}

} // namespace

void setPaletteBase(QWidget* widget, const QColor& color) {
    nameEditorSetRole(widget, QPalette::Base, color);
}

void setPaletteText(QWidget* widget, const QColor& color) {
    nameEditorSetRole(widget, QPalette::Text, color);
}

void setPaletteHighlight(QWidget* widget, const QColor& color) {
    nameEditorSetRole(widget, QPalette::Highlight, color);
}

void setPaletteHighlightedText(QWidget* widget, const QColor& color) {
    nameEditorSetRole(widget, QPalette::HighlightedText, color);
}

// ---- Binding ------------------------------------------------------------------------

void CNameEditor_tollan::connectMemAPI() {
    NS_Widgets_tollan::registerSilenced(*this);
}

void CNameEditor_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    if (!memAPI || !memAPIReady()) return;
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    ModelServiceIMemAPI_tollan* service = nameService();
    if (!service) return;
    QString stored;
    service->MAPI_getStringParam(block, parameter, channel, stored);
    switch (operation) {
    case kMemProxyNotify:
        if (m_editing) {
            forceAbort();
            leaveField();
        }
        setText(stored);
        break;
    case kMemProxyCopy:
        if (QDataStream* stream = NS_Widgets_tollan::processStream(rawData))
            TParamInfoWriter(*this, QVariant(stored), stream, -1);
        if (!m_editing) setText(stored);
        break;
    default:
        if (!m_editing) setText(stored);
        break;
    }
}

// ---- Text -------------------------------------------------------------------------------

QString CNameEditor_tollan::trancated(const QString& text) const {
    static const QRegularExpression visible(QStringLiteral("\\S"));
    switch (m_trancateMode) {
    case TrancateLeftSpaces: {
        const qsizetype first = text.indexOf(visible);
        return first > 0 ? text.mid(first) : text;
    }
    case TrancateRightSpaces: {
        const qsizetype last = text.lastIndexOf(visible);
        return last >= 0 ? text.left(last + 1) : text;
    }
    case TrancateBothSpaces:
        return text.trimmed();
    default:
        return text;
    }
}

void CNameEditor_tollan::setText(QString& text) {
    if (ModelServiceIMemAPI_tollan* service = nameService()) {
        QString stored;
        service->MAPI_getStringParam(block, parameter, channel, stored);
        if (stored != text) {
            service->MAPI_save4undo(this);
            service->MAPI_setStringParam(block, parameter, channel, text);
        }
    }
    QLineEdit::setText(trancated(text));
}

// ---- Editing ------------------------------------------------------------------------------

void CNameEditor_tollan::finishEditing() {
    m_editing = false;
    const QString typed = text();
    // What the user typed is stored as it is shown, so no name holds spaces
    // the screen hides.
    QString current = trancated(typed);
    if (ModelServiceIMemAPI_tollan* service = nameService()) {
        // A field left as it was shown keeps the stored name, spaces the
        // display trimmed away included.
        QString stored;
        service->MAPI_getStringParam(block, parameter, channel, stored);
        if (typed == trancated(stored)) current = stored;
    }
    setText(current);
    emit acceptEdit();
}

void CNameEditor_tollan::forceAbort() {
    m_editing = false;
    emit abortEdit();
    if (ModelServiceIMemAPI_tollan* service = nameService()) {
        QString stored;
        service->MAPI_getStringParam(block, parameter, channel, stored);
        setText(stored);
    }
}

void CNameEditor_tollan::focusInEvent(QFocusEvent* event) {
    m_editing = true;
    NS_Utilities_tollan::CCustomLineEdit::focusInEvent(event);
}

void CNameEditor_tollan::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_editing) {
        finishEditing();
        leaveField();
    }
    NS_Utilities_tollan::CCustomLineEdit::keyPressEvent(event);
}

void CNameEditor_tollan::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_editing) {
        forceAbort();
        leaveField();
    }
    QWidget::keyReleaseEvent(event);
}

void CNameEditor_tollan::focusOutEvent(QFocusEvent* event) {
    if (QApplication::focusWidget() == this) return;
    // A pop-up such as the edit menu takes the focus only for a while.
    if (m_editing && !QApplication::activePopupWidget()) finishEditing();
    NS_Utilities_tollan::CCustomLineEdit::focusOutEvent(event);
}

void CNameEditor_tollan::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    showInformation();
}

void CNameEditor_tollan::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hideInformation();
}
