/*
 * A line edit for a name kept in a string parameter. Gaining the focus starts an edit; Enter or a
 * real loss of focus stores the text, and Escape puts the stored name back. While the edit runs, a
 * validator turns typed letters into plain ones and a note under the field lists what was refused.
 * The flag m_editing links these paths: it holds off most outside updates, and it must be cleared
 * before the focus is given up, or the focus-out handler would store the text. Results and updates
 * alike go through setText, which writes only a changed name.
 */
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
#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolTip>

// Inside the long bracket, ",-." is a range from comma to full stop and so takes the hyphen as
// well; reordering these signs changes what is accepted. The colon is the one printable ASCII
// character left out. The closing star also lets an empty name match.
const char* const CNameEditor_tollan::kNamePattern =
    R"(([A-Z]|[a-z]|[0-9]|[\s]|[!#$%&'*+,-./^_`{|}~;<=>?@]|[\"]|[\(]|[\)]|[\[]|[\]]|[\\])*)";

namespace {

// Anchored: the whole text must be a name, so a paste with one refused
// character is refused whole.
const QRegularExpression& nameEditorPattern() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QString::fromLatin1(CNameEditor_tollan::kNamePattern)));
    return pattern;
}

bool nameEditorTakes(const QString& character) {
    return nameEditorPattern().match(character).hasMatch();
}

// The characters of text one by one, a surrogate pair as one.
QStringList nameEditorCharacters(const QString& text) {
    QStringList characters;
    // The index skips the second half of a pair, so "a" followed by an emoji gives two entries. A
    // high surrogate at the very end stands alone.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        characters << text.mid(i, length);
        i += length - 1;
    }
    return characters;
}

// The name pattern; while the user edits, typed letters are put in their
// plain form first, and what is still refused is said beside the field.
class CNameValidator final : public QRegularExpressionValidator {
public:
    explicit CNameValidator(CNameEditor_tollan* field)
        : QRegularExpressionValidator(nameEditorPattern(), field), m_field(field) {}

    // Both arguments are written back to the line edit, so the text is converted in two halves,
    // before and after the cursor. If the "fi" ligature before the cursor becomes two letters, the
    // cursor moves from 1 to 2 and stays behind them.
    State validate(QString& input, int& position) const override {
        // A stored name shown by the program is shown as it is.
        if (!m_field->isEditing())
            return QRegularExpressionValidator::validate(input, position);
        const QString before = CNameEditor_tollan::plainLetters(input.left(position));
        input = before + CNameEditor_tollan::plainLetters(input.mid(position));
        position = int(before.size());
        const State state = QRegularExpressionValidator::validate(input, position);
        // The line edit undoes an invalid change, so the refused characters must be collected from
        // the input here.
        if (state == Invalid)
            m_field->sayRefused(CNameEditor_tollan::refusedCharacters(input));
        return state;
    }

private:
    CNameEditor_tollan* m_field;
};

} // namespace

CNameEditor_tollan::CNameEditor_tollan(QWidget* parent, const char* name)
    : NS_Utilities_tollan::CCustomLineEdit(parent, name) {
    // Tab does not stop at the field, so tabbing through a page starts no edit.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    m_validator = new CNameValidator(this);
    setValidator(m_validator);
    setMouseTracking(true);
}

// The validator holds a pointer to the field, so it is detached and deleted while the field still
// exists. Deleting it also unlinks it from its parent, which then does not delete it again.
CNameEditor_tollan::~CNameEditor_tollan() {
    setValidator(nullptr);
    delete m_validator;
    NS_Widgets_tollan::leaveObserver(*this);
}

// Null when the API is absent, not ready or of another kind; setText then only changes the
// display.
ModelServiceIMemAPI_tollan* CNameEditor_tollan::nameService() const {
    if (!memAPI || !memAPIReady()) return nullptr;
    return dynamic_cast<ModelServiceIMemAPI_tollan*>(memAPI);
}

// clearFocus leads to focusOutEvent, so callers end the edit first with finishEditing or
// forceAbort.
void CNameEditor_tollan::leaveField() {
    clearFocus();
    if (QWidget* parent = parentWidget()) parent->setFocus(Qt::OtherFocusReason);
}

void CNameEditor_tollan::endRefusal() {
    m_refused.clear();
    if (m_refusalNote) m_refusalNote->hide();
}

// An accented "é" splits into "e" and a mark, and only the "e" is kept. A letter with no accepted
// part, such as a Cyrillic one, stays as it was, so that the validator can refuse it and name it.
QString CNameEditor_tollan::plainLetters(const QString& text) {
    QString plain;
    for (const QString& character : nameEditorCharacters(text)) {
        const char32_t code = character.toUcs4().value(0);
        // Only decimal digits count as numbers here. Were "½" decomposed too, it would lose its
        // fraction slash and turn into "12".
        const bool letter = QChar::isLetter(code) || QChar::category(code) == QChar::Number_DecimalDigit;
        QString form;
        if (letter && !nameEditorTakes(character)) {
            // The compatibility decomposition: a base letter and its marks,
            // a full-width letter's plain one; the marks are dropped.
            for (const QString& part : nameEditorCharacters(character.normalized(QString::NormalizationForm_KD)))
                if (QChar::isLetterOrNumber(part.toUcs4().value(0)) && nameEditorTakes(part)) form += part;
        }
        plain += form.isEmpty() ? character : form;
    }
    return plain;
}

QStringList CNameEditor_tollan::refusedCharacters(const QString& text) {
    QStringList refused;
    for (const QString& character : nameEditorCharacters(text))
        if (!nameEditorTakes(character) && !refused.contains(character)) refused << character;
    return refused;
}

// The list of signs is worked out from the pattern itself, so the note follows any change to it.
QString CNameEditor_tollan::refusalText(const QStringList& refused) {
    QStringList quoted;
    for (const QString& character : refused) quoted << QStringLiteral("\u201C%1\u201D").arg(character);
    // The signs the pattern takes, as it takes them.
    QStringList signs;
    for (char c = 0x21; c < 0x7F; ++c) {
        const QString sign(QChar::fromLatin1(c));
        if (!QChar::fromLatin1(c).isLetterOrNumber() && nameEditorTakes(sign)) signs << sign;
    }
    // One arg call fills both markers in a single pass, so a "%" among the inserted signs is not
    // read as a marker.
    return QStringLiteral("Not in a name: %1\nA name takes A-Z, a-z, 0-9, spaces and\n%2")
        .arg(quoted.join(QLatin1Char(' ')), signs.join(QLatin1Char(' ')));
}

// Refused characters add up over the whole edit: after a colon and then a "€", the note names
// both. endRefusal empties the list but keeps the label for reuse.
void CNameEditor_tollan::sayRefused(const QStringList& refused) {
    if (!m_editing || refused.isEmpty()) return;
    for (const QString& character : refused)
        if (!m_refused.contains(character)) m_refused << character;
    if (!m_refusalNote) {
        // A tool-tip window: it lies over whatever is below the field and
        // takes neither the focus nor the mouse.
        m_refusalNote = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        m_refusalNote->setObjectName(QStringLiteral("nameRefusal"));
        m_refusalNote->setPalette(QToolTip::palette());
        m_refusalNote->setFont(QToolTip::font());
        m_refusalNote->setAutoFillBackground(true);
        m_refusalNote->setForegroundRole(QPalette::ToolTipText);
        m_refusalNote->setBackgroundRole(QPalette::ToolTipBase);
        m_refusalNote->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_refusalNote->setMargin(3);
        m_refusalNote->setTextFormat(Qt::PlainText);
        m_refusalNote->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_refusalNote->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    m_refusalNote->setText(refusalText(m_refused));
    m_refusalNote->adjustSize();
    // The label is a window of its own, so it needs screen coordinates; it sits one pixel below
    // the field.
    m_refusalNote->move(mapToGlobal(QPoint(0, height() + 1)));
    m_refusalNote->show();
}

QColor CNameEditor_tollan::paletteColor(QPalette::ColorRole role) const {
    return palette().color(role);
}

namespace {

// All three groups get the colour, so it stays the same when the window loses activation or the
// widget is disabled.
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

// Calls from another thread are posted and end here, before any widget is touched. A notify
// cancels a running edit and shows the stored name; the other operations leave the user's text
// alone.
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
            // The edit is ended before the focus goes, otherwise focusOutEvent would store the
            // half-typed text over the new name.
            forceAbort();
            leaveField();
        }
        setText(stored);
        break;
    case kMemProxyCopy:
        // The stream gets the full stored name, not the trimmed text on display, and gets it
        // during an edit too.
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

// Stores the text in full and shows it trimmed. The comparison uses the full stored name, so
// showing a name just read from the service writes nothing and adds no undo step.
void CNameEditor_tollan::setText(QString& text) {
    if (ModelServiceIMemAPI_tollan* service = nameService()) {
        QString stored;
        service->MAPI_getStringParam(block, parameter, channel, stored);
        if (stored != text) {
            // The undo state is saved before the write, while the old name is still there.
            service->MAPI_save4undo(this);
            service->MAPI_setStringParam(block, parameter, channel, text);
        }
    }
    QLineEdit::setText(trancated(text));
}

// ---- Editing ------------------------------------------------------------------------------

void CNameEditor_tollan::finishEditing() {
    m_editing = false;
    endRefusal();
    const QString typed = text();
    // What the user typed is stored as it is shown, so no name holds spaces
    // the screen hides.
    QString current = trancated(typed);
    if (ModelServiceIMemAPI_tollan* service = nameService()) {
        // A field left as it was shown keeps the stored name, spaces the
        // display trimmed away included.
        QString stored;
        service->MAPI_getStringParam(block, parameter, channel, stored);
        // With right trimming, a stored "Pad  " is shown as "Pad". If it is left untouched, the
        // stored form is taken back and setText writes nothing; a typed "Pad 2 " is stored as "Pad
        // 2".
        if (typed == trancated(stored)) current = stored;
    }
    setText(current);
    emit acceptEdit();
}

// abortEdit goes out before the stored name is put back, so a receiver still finds the typed text
// in the field. Without a service that text stays.
void CNameEditor_tollan::forceAbort() {
    m_editing = false;
    endRefusal();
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

// The key still goes to the base class after the name is stored and the focus has moved.
void CNameEditor_tollan::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_editing) {
        finishEditing();
        leaveField();
    }
    NS_Utilities_tollan::CCustomLineEdit::keyPressEvent(event);
}

// Escape acts on release and discards the text before the focus moves, so the focus-out handler
// finds no edit to store.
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
