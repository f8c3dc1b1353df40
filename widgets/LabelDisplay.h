#pragma once
// A text element bound to one parameter: shows the model's display string of
// the value (or any text a page sets), over an image, a pixmap or a colour,
// in one line or several. A page can hold it in an alternative display for a
// while; an editable label opens a number box on a double click and takes
// part in reset, copy and paste of its parameter.
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"
#include "widgets/UndoAddressList.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QString>

#include <optional>

class CSimpleNotifier_tollan;
class QPainter;

namespace NS_Utilities_tollan {
class CNumEdit;
}

#ifdef Q_MOC_RUN
class CLabelDisplay : public QLabel, public TMemProxy_tollan {
#else
class CLabelDisplay_tollan : public QLabel, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setcombinedImage)
    Q_PROPERTY(bool inverseColorOnFocus READ inverseColorOnFocus WRITE setInverseColorOnFocus)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
    Q_PROPERTY(QString editFormat READ editFormat WRITE setEditFormat)
    Q_PROPERTY(bool greyOnDisable READ greyOnDisable WRITE setGreyOnDisable)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor)
    Q_PROPERTY(QPixmap bgPixmap READ bgPixmap WRITE setBgPixmap)
    Q_PROPERTY(int lineSpace READ lineSpace WRITE setLineSpace)
    Q_PROPERTY(bool trim READ trim WRITE setTrim)
    Q_PROPERTY(QString trimLabel READ trimLabel WRITE setTrimLabel)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString undoNamedAddressList READ undoNamedAddressList WRITE setUndoNamedAddressList)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // After the last altDisplayEnd, the normal text returns after this long.
    static constexpr int kAltDisplayHoldMs = 700;
    // Background while disabled when the label fills a colour.
    static inline const QColor kDisabledBackground{52, 54, 63};

    explicit CLabelDisplay_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    // Deletes the linked notifiers; the proxy then hides shown information.
    ~CLabelDisplay_tollan() override;

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override { return TMemProxy_tollan::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy_tollan::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy_tollan::numDefaultKind(); }
    virtual void polish();
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);
    void setFont(const QFont& font);

    QColor focusColor() const { return QColor(); }
    int nSubImages() const { return m_nSubImages; }
    const QPixmap& combinedImage() const { return m_combinedImage; }
    bool inverseColorOnFocus() const { return m_inverseColorOnFocus; }
    bool editable() const { return m_editable; }
    const QString& editFormat() const { return m_editFormat; }
    bool greyOnDisable() const { return m_greyOnDisable; }
    const QColor& backgroundColor() const { return m_backgroundColor; }
    const QColor& foregroundColor() const { return m_foregroundColor; }
    const QPixmap& bgPixmap() const { return m_bgPixmap; }
    int lineSpace() const { return m_lineSpace; }
    void setLineSpace(int space) { m_lineSpace = space; }
    bool trim() const { return m_trim; }
    void setTrim(bool trim) { m_trim = trim; }
    const QString& trimLabel() const { return m_trimLabel; }
    void setTrimLabel(const QString& label) { m_trimLabel = label; }
    int tableId() const { return m_tableId; }
    void setTableId(int id) { m_tableId = id; }
    QString undoNamedAddressList() const { return m_undoList.text(); }
    void setUndoNamedAddressList(const QString& text) { m_undoList.setText(text); }
    const TUndoAddressList& undoAddressList() const { return m_undoList; }
    // Added to the part number when the display string of a value is asked.
    SINT16 indexBase() const { return m_indexBase; }
    void setIndexBase(SINT16 base) { m_indexBase = base; }

    // The text drawn now.
    const QString& displayText() const { return m_displayText; }
    int altDisplayCount() const { return m_altDisplayCount; }
    bool isEditing() const { return m_editing; }
    // Null until the first double click of an editable label.
    NS_Utilities_tollan::CNumEdit* numberBox() const { return m_numberBox; }

    QSize sizeHint() const override { return QSize(50, 13); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

signals:
    void valueChanged(double value);
    void clicked();

public slots:
    void process(const Q_UINT8* operation, int kind, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override { return TMemProxy_tollan::setNamedAddress(name); }
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    void setEditable(bool value) { m_editable = value; }
    void setEditFormat(const QString& in) { m_editFormat = in; }
    void setnSubImages(int count) { m_nSubImages = count; }
    void altDisplayBegin();
    void altDisplayEnd();
    void handle_altDisplayEnd();
    virtual void setText(const QString& text);
    virtual void setTextNoUnit(const QString& text);
    void setFocusColor(const QColor&) { setFocusPolicy(Qt::ClickFocus); }
    void setcombinedImage(const QPixmap& pm) { m_combinedImage = pm; }
    void setInverseColorOnFocus(bool b) { m_inverseColorOnFocus = b; }
    void setGreyOnDisable(bool b) { m_greyOnDisable = b; }
    void acceptNum(double val);
    void abortNum();
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    void setForegroundColor(const QColor& color) { m_foregroundColor = color; }
    void setBgPixmap(const QPixmap& pixmap) { m_bgPixmap = pixmap; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The value written back: kept inside the parameter's range when the
    // model gives one.
    int clampToRange(int value) const;

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    int m_altDisplayCount = 0;
    QString m_normalText;
    QString m_altText;
    bool m_textSetOnce = false;
    QPixmap m_combinedImage;
    int m_nSubImages = 1;
    bool m_inverseColorOnFocus = false;
    bool m_editable = false;
    bool m_editing = false;
    NS_Utilities_tollan::CNumEdit* m_numberBox = nullptr; // child of the label
    QString m_editFormat;
    bool m_greyOnDisable = false;
    QColor m_backgroundColor;
    QColor m_foregroundColor;
    QString m_displayText{QStringLiteral("")};
    QPixmap m_bgPixmap;
    int m_tableId = 0;
    int m_lineSpace = 0;
    bool m_trim = false;
    QString m_trimLabel{QStringLiteral("...")};
    TUndoAddressList m_undoList{this};
    SINT16 m_indexBase = 0;
    // The value this label last wrote back; its own echo is not written again.
    std::optional<int> m_lastWritten;
    bool m_inProcess = false;
};

using CLabelDisplay = CLabelDisplay_tollan;
