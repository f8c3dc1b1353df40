#pragma once
// A one-line field for a name stored in the instrument (multi, voice,
// micro-tuning and quick-setup names): only characters a name can hold are
// taken; while the user edits, a letter with a plain form the name holds is
// written in that form where it is typed ("Ä" as "A"), and a character still
// refused is named at once beside the field with the characters a name takes.
// The name is edited locally while the field has the focus and
// written whole when editing ends; Escape, or a change of the name from
// elsewhere while typing, brings the stored name back. The trim mode serves
// every name field alike: it trims what is shown, and a typed name is written
// trimmed the same way. Unbound, it is a plain search field.
#include "framework/memapi/MemProxy.h"
#include "framework/utilities/EditBoxes.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

class ModelServiceIMemAPI_tollan;
class QLabel;
class QRegularExpressionValidator;
class QWidget;

// Set one colour role of a widget's palette for the active, inactive and
// disabled groups alike; the name fields' colour setters are these.
void setPaletteBase(QWidget* widget, const QColor& color);
void setPaletteText(QWidget* widget, const QColor& color);
void setPaletteHighlight(QWidget* widget, const QColor& color);
void setPaletteHighlightedText(QWidget* widget, const QColor& color);

#ifdef Q_MOC_RUN
class CNameEditor : public NS_Utilities::CCustomLineEdit, public TMemProxy_tollan {
#else
class CNameEditor_tollan : public NS_Utilities_tollan::CCustomLineEdit, public TMemProxy_tollan {
#endif
    Q_OBJECT
    Q_PROPERTY(TrancateMode trancateMode READ trancateMode WRITE setTrancateMode)
    Q_PROPERTY(QColor baseColor READ baseColor WRITE setBaseColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor)
    Q_PROPERTY(QColor highlightedTextColor READ highlightedTextColor WRITE setHighlightedTextColor)

public:
    enum TrancateMode {
        TrancateNone = 0,
        TrancateLeftSpaces = 1,
        TrancateRightSpaces = 2,
        TrancateBothSpaces = 3,
    };
    Q_ENUM(TrancateMode)

    // The characters a stored name can hold: printable ASCII except the
    // colon, and white space (",-." in the class is the range comma to full stop).
    static const char* const kNamePattern;

    explicit CNameEditor_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CNameEditor_tollan() override;

    void connectMemAPI() override;
    QString namedAddress() const override {
        return TMemProxy_tollan::namedAddress();
    }
    bool isUndoEnable() const override {
        return TMemProxy_tollan::isUndoEnable();
    }
    int numDefaultKind() const override {
        return TMemProxy_tollan::numDefaultKind();
    }

    TrancateMode trancateMode() const {
        return static_cast<TrancateMode>(m_trancateMode);
    }
    void setTrancateMode(TrancateMode mode) {
        m_trancateMode = mode;
    }
    QColor baseColor() const {
        return paletteColor(QPalette::Base);
    }
    void setBaseColor(const QColor& color) {
        setPaletteBase(this, color);
    }
    QColor textColor() const {
        return paletteColor(QPalette::Text);
    }
    void setTextColor(const QColor& color) {
        setPaletteText(this, color);
    }
    QColor highlightColor() const {
        return paletteColor(QPalette::Highlight);
    }
    void setHighlightColor(const QColor& color) {
        setPaletteHighlight(this, color);
    }
    QColor highlightedTextColor() const {
        return paletteColor(QPalette::HighlightedText);
    }
    void setHighlightedTextColor(const QColor& color) {
        setPaletteHighlightedText(this, color);
    }

    bool isEditing() const {
        return m_editing;
    }
    const QRegularExpressionValidator* nameValidator() const {
        return m_validator;
    }
    // text as shown under the current mode, and as a typed name is stored.
    QString trancated(const QString& text) const;

    // text with each character a name cannot hold but has a plain form of
    // ("é", "Ü", a full-width "Ａ") written in that form; others stay as they are.
    static QString plainLetters(const QString& text);
    // The characters of text a name cannot hold, each once, in order.
    static QStringList refusedCharacters(const QString& text);
    // What the field says when it refuses characters: which, and what a name takes.
    static QString refusalText(const QStringList& refused);
    // Adds refused characters to what the field says under itself until the
    // edit ends; nothing while the user is not editing.
    void sayRefused(const QStringList& refused);
    // The note under the field; null until a first refusal.
    const QLabel* refusalNote() const { return m_refusalNote; }

signals:
    // abortEdit() is the line edit's own signal, emitted by forceAbort().
    void acceptEdit();

public slots:
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override {
        return TMemProxy_tollan::setNamedAddress(name);
    }
    void setUndoEnable(bool enable) override {
        TMemProxy_tollan::setUndoEnable(enable);
    }
    void setNumDefaultKind(int kind) override {
        TMemProxy_tollan::setNumDefaultKind(kind);
    }
    void forceAbort();
    void finishEditing();
    // Writes text to the name parameter when it differs from the stored
    // name (one undo step first), then shows it trimmed by the mode.
    void setText(QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The model service behind the memory when the address is complete;
    // null otherwise (then the field only displays).
    ModelServiceIMemAPI_tollan* nameService() const;
    // Gives the focus back to the parent widget.
    void leaveField();
    // The edit ended: the note goes with it.
    void endRefusal();
    QColor paletteColor(QPalette::ColorRole role) const;

    bool m_editing = false;
    SINT32 m_trancateMode = TrancateNone;
    QRegularExpressionValidator* m_validator = nullptr; // child of the field
    // A tool-tip window, child of the field; the characters it names, this edit.
    QLabel* m_refusalNote = nullptr;
    QStringList m_refused;
};

using CNameEditor = CNameEditor_tollan;
