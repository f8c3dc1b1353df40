#pragma once
// A parameter's value as one line of text, changed without a visible slider:
// a vertical drag over the text, the wheel, the slider keys, or a number or
// text typed into a small box that a double click opens over the widget. The
// text comes from a lookup function, a fixed "match" label, the parameter's
// display string or a printf format, and can be rewritten by a regular
// expression.
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"
#include "widgets/UndoAddressList.h"

#include <QAbstractSlider>
#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRegularExpression>
#include <QString>

class QPainter;

namespace NS_Utilities_tollan {
class CNumEdit;
class CStrEdit;
} // namespace NS_Utilities_tollan

#ifdef Q_MOC_RUN
class CTextSlider : public QAbstractSlider, public TMemProxy_tollan {
#else
class CTextSlider_tollan : public QAbstractSlider, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(TEditType editType READ editType WRITE setEditType)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
    Q_PROPERTY(bool useTableId READ useTableId WRITE setUseTableId)
    Q_PROPERTY(bool enableFocusRect READ enableFocusRect WRITE setEnableFocusRect)
    Q_PROPERTY(bool convertK READ convertK WRITE setConvertK)
    Q_PROPERTY(bool trim READ trim WRITE setTrim)
    Q_PROPERTY(QString trimLabel READ trimLabel WRITE setTrimLabel)
    Q_PROPERTY(QString formatLabel READ formatLabel WRITE setFormatLabel)
    Q_PROPERTY(QString matchLabel READ matchLabel WRITE setMatchLabel)
    Q_PROPERTY(int matchValue READ matchValue WRITE setMatchValue)
    Q_PROPERTY(int rangeDiv READ rangeDiv WRITE setRangeDiv)
    Q_PROPERTY(int rangeOffset READ rangeOffset WRITE setRangeOffset)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QPixmap backgroundPixmap READ backgroundPixmap WRITE setBackgroundPixmap)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QString replaceBefore READ replaceBefore WRITE setReplaceBefore)
    Q_PROPERTY(QString replaceAfter READ replaceAfter WRITE setReplaceAfter)
    Q_PROPERTY(QString editStrRule READ editStrRule WRITE setEditStrRule)
    Q_PROPERTY(QString evaluateRemove READ evaluateRemove WRITE setEvaluateRemove)
    Q_PROPERTY(Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString undoNamedAddressList READ undoNamedAddressList WRITE setUndoNamedAddressList)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    enum TEditType { editNumber = 0, editString = 1 };
    Q_ENUM(TEditType)

    // Makes the text of a value; its answer is not used.
    using TLookupFunc = bool (*)(QString& text, int value);

    explicit CTextSlider_tollan(QWidget* parent = nullptr, const char* name = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    // Deletes the linked notifiers; leaves the observer of its address.
    ~CTextSlider_tollan() override;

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
    virtual void polish();
    virtual QPixmap erasePixmap() const {
        return m_erasePixmap;
    }
    virtual bool erasePixmapDirty() const {
        return m_erasePixmapDirty;
    }
    virtual void setErasePixmapDirty(bool dirty) {
        m_erasePixmapDirty = dirty;
    }
    virtual void repaintScreenPrimitive(QPainter& painter);

    void updateErasePixmap() {
        setErasePixmapDirty(true);
    }
    void flushErasePixmap(bool force);

    // ---- Properties (setters only store) --------------------------------------
    TEditType editType() const {
        return m_editType;
    }
    void setEditType(TEditType type) {
        m_editType = type;
    }
    bool editable() const {
        return m_editable;
    }
    void setEditable(bool on) {
        m_editable = on;
    }
    bool useTableId() const {
        return m_useTableId;
    }
    void setUseTableId(bool on) {
        m_useTableId = on;
    }
    bool enableFocusRect() const {
        return m_enableFocusRect;
    }
    void setEnableFocusRect(bool on) {
        m_enableFocusRect = on;
    }
    bool convertK() const {
        return m_convertK;
    }
    void setConvertK(bool on) {
        m_convertK = on;
    }
    bool trim() const {
        return m_trim;
    }
    void setTrim(bool on) {
        m_trim = on;
    }
    const QString& trimLabel() const {
        return m_trimLabel;
    }
    void setTrimLabel(const QString& label) {
        m_trimLabel = label;
    }
    const QString& formatLabel() const {
        return m_formatLabel;
    }
    void setFormatLabel(const QString& format) {
        m_formatLabel = format;
    }
    const QString& valueLabel() const {
        return m_valueLabel;
    }
    void setValueLabel(const QString& label) {
        m_valueLabel = label;
    }
    const QString& matchLabel() const {
        return m_matchLabel;
    }
    void setMatchLabel(const QString& label);
    int matchValue() const {
        return m_matchValue;
    }
    void setMatchValue(int value) {
        m_matchValue = value;
    }
    int rangeDiv() const {
        return m_rangeDiv;
    }
    void setRangeDiv(int divisor) {
        m_rangeDiv = divisor;
    }
    int rangeOffset() const {
        return m_rangeOffset;
    }
    void setRangeOffset(int offset) {
        m_rangeOffset = offset;
    }
    const QColor& foregroundColor() const {
        return m_foregroundColor;
    }
    void setForegroundColor(const QColor& color) {
        m_foregroundColor = color;
    }
    const QColor& backgroundColor() const {
        return m_backgroundColor;
    }
    void setBackgroundColor(const QColor& color) {
        m_backgroundColor = color;
    }
    const QPixmap& backgroundPixmap() const {
        return m_backgroundPixmap;
    }
    void setBackgroundPixmap(const QPixmap& pixmap) {
        m_backgroundPixmap = pixmap;
    }
    Qt::Alignment alignment() const {
        return m_alignment;
    }
    void setAlignment(Qt::Alignment alignment) {
        m_alignment = alignment;
    }
    const QString& replaceBefore() const {
        return m_replaceBefore;
    }
    void setReplaceBefore(const QString& pattern) {
        m_replaceBefore = pattern;
    }
    const QString& replaceAfter() const {
        return m_replaceAfter;
    }
    void setReplaceAfter(const QString& text) {
        m_replaceAfter = text;
    }
    const QString& editStrRule() const {
        return m_editStrRule;
    }
    void setEditStrRule(const QString& pattern) {
        m_editStrRule = pattern;
    }
    const QString& evaluateRemove() const {
        return m_evaluateRemove;
    }
    void setEvaluateRemove(const QString& pattern) {
        m_evaluateRemove = pattern;
    }
    Qt::CaseSensitivity caseSensitivity() const {
        return m_caseSensitivity;
    }
    void setCaseSensitivity(Qt::CaseSensitivity sensitivity) {
        m_caseSensitivity = sensitivity;
    }
    int tableId() const {
        return m_tableId;
    }
    void setTableId(int id) {
        m_tableId = id;
    }
    QString undoNamedAddressList() const {
        return m_linked.text();
    }
    void setUndoNamedAddressList(const QString& text) {
        m_linked.setText(text);
    }
    const TUndoAddressList& linkedParameters() const {
        return m_linked;
    }
    void setLookupFunc(TLookupFunc lookup) {
        m_lookup = lookup;
    }

    // ---- Entry box -----------------------------------------------------------------
    bool isEditing() const {
        return m_editing;
    }
    // Make the open box accept or abort its input; nothing when none is open.
    void acceptEditing();
    void abortEditing();
    // Null until the first entry of their kind.
    NS_Utilities_tollan::CNumEdit* numberBox() const {
        return m_numberBox;
    }
    NS_Utilities_tollan::CStrEdit* stringBox() const {
        return m_stringBox;
    }

    // ---- Texts -------------------------------------------------------------------------
    // The text shown for value.
    QString stringForValue(int value) const;
    // The number the text of value shows.
    double editValue(int value) const;
    // The text painted now.
    const QString& displayText() const {
        return m_displayText;
    }

    bool isDragging() const {
        return m_dragging;
    }
    bool cursorHidden() const {
        return m_cursorHidden;
    }

    QSize sizeHint() const override {
        return QSize(50, 13);
    }
    QSize minimumSizeHint() const override {
        return QSize(0, 0);
    }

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
    void acceptNum(double number);
    void acceptStr(const QString& text);
    void abortEdit();

protected slots:
    void updateValue();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool bound() const {
        return memAPI && connected && memAPIReady();
    }
    // Begins a drag at a point of the widget.
    void beginDrag(const QPoint& point);
    // Puts the pointer at the widget's centre and remembers where it is.
    void parkPointer();
    // Changes the value to value, recording one undo step first when bound
    // and the value the slider would take differs from the current one.
    void applyEntered(qint64 value);
    // Removes the matches of evaluateRemove and upper-cases when the
    // comparison ignores case.
    QString comparable(const QString& text) const;
    // A pattern property compiled once for its text and case sensitivity;
    // an invalid one is logged once and applies nowhere.
    struct CompiledPattern {
        QString text;
        Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
        bool compiled = false;
        QRegularExpression expression;
    };
    const QRegularExpression* compiled(CompiledPattern& cache, const QString& text, const char* role) const;
    void openNumberBox();
    void openStringBox();
    void refresh();

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;

    TEditType m_editType = editNumber;
    bool m_editable = false;
    bool m_editing = false;
    bool m_useTableId = true;
    bool m_enableFocusRect = false;
    bool m_convertK = false;
    bool m_trim = false;
    QString m_trimLabel{QStringLiteral("...")};
    QString m_formatLabel;
    QString m_valueLabel;
    QString m_matchLabel;
    int m_matchValue = 0;
    int m_rangeDiv = 1;
    int m_rangeOffset = 0;
    int m_tableId = 0;
    TUndoAddressList m_linked;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor m_foregroundColor;
    QColor m_backgroundColor;
    QPixmap m_backgroundPixmap;
    TLookupFunc m_lookup = nullptr;
    QString m_replaceBefore;
    QString m_replaceAfter;
    QString m_editStrRule;
    QString m_evaluateRemove;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseSensitive;
    bool m_dragging = false;
    bool m_cursorHidden = false;
    int m_valueAtPress = 0;
    double m_accumulated = 0.0;
    QString m_displayText;
    QPoint m_lastPointer{0, 0};
    QPoint m_pressPosition{0, 0};
    NS_Utilities_tollan::CNumEdit* m_numberBox = nullptr; // child of the slider
    NS_Utilities_tollan::CStrEdit* m_stringBox = nullptr; // child of the slider
    mutable CompiledPattern m_replacePattern;
    mutable CompiledPattern m_removePattern;
    mutable CompiledPattern m_rulePattern;
};

using CTextSlider = CTextSlider_tollan;
