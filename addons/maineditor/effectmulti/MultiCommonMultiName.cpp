#include "addons/maineditor/effectmulti/MultiCommonMultiName.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

namespace {

// Trims the field's text just before the field ends the edit and writes it:
// Return or Enter, or the focus going for good (not to a pop-up such as the
// edit menu), the same moments the field itself finishes on.
class MultiNameTrimmer : public QObject {
public:
    MultiNameTrimmer(CNameEditor_tollan* field, QObject* parent) : QObject(parent), m_field(field) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_field && m_field->isEditing() && endsEdit(event)) {
            const QString typed = m_field->text();
            const QString trimmed = m_field->trancated(typed);
            if (trimmed != typed) m_field->QLineEdit::setText(trimmed);
        }
        return false;
    }

private:
    bool endsEdit(QEvent* event) const {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        if (event->type() == QEvent::FocusOut)
            return QApplication::focusWidget() != m_field && !QApplication::activePopupWidget();
        return false;
    }

    CNameEditor_tollan* m_field;
};

} // namespace

MultiCommonMultiName::MultiCommonMultiName(MainEditorIEditorExtensions_tollan* owner) : CEditor(owner) {
    setKeepOnReplace(true);
    setupUi(this);
    m_nameTrimmer = new MultiNameTrimmer(multiNameEdit, this);
    multiNameEdit->installEventFilter(m_nameTrimmer);
}

void MultiCommonMultiName::setMemAPI(IMemAPI* api) {
    CEditor::setMemAPI(api);
    // Binding puts the memory's own filter on the field, which takes key
    // presses whole; the trimmer goes in front of it again.
    multiNameEdit->installEventFilter(m_nameTrimmer);
}

MultiCommonMultiName::~MultiCommonMultiName() {
    // Off before the field goes: a field losing the focus while it is being
    // destroyed must not reach the trimmer.
    multiNameEdit->removeEventFilter(m_nameTrimmer);
}
