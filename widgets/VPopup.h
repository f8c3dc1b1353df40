#pragma once
// The value pop-up list: a closed control that shows the text of one
// parameter's value (a label of its own list or the parameter's display
// string) with a small spin part, and that opens on a click a list window of
// the neighbouring values, the current one exactly where the control shows
// it. The list can be grouped into categories, scrolls by hover arrows, the
// wheel and the keys, and is left with a selection or cancelled, which puts
// back the values the control and its linked addresses had at the opening.
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"
#include "widgets/SpinButton.h"
#include "widgets/UndoAddressList.h"

#include <QAbstractSlider>
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QMetaObject>
#include <QWidget>

class CVPopup_tollan;
class CVPopupPrivatePopup_tollan;
class QPainter;

// The spin part of the control; inside the list window while it is open.
class CVPopupPrivateSpin : public CSpinButton_tollan {
public:
    static constexpr int kFocusHoldMs = 100;

    explicit CVPopupPrivateSpin(CVPopup_tollan* owner);
    ~CVPopupPrivateSpin() override;

    void stepBy(int n) override;
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;

    // The spin part's own handling, for the control and the list window.
    void spinKeyPress(QKeyEvent* event) { keyPressEvent(event); }
    void spinKeyRelease(QKeyEvent* event) { keyReleaseEvent(event); }
    void spinWheel(QWheelEvent* event) { wheelEvent(event); }
    void spinMouse(QMouseEvent* event);

    CVPopup_tollan* owner() const { return m_owner.data(); }
    bool focusHold() const { return m_focusHold; }
    // Starts holding the focus for a while when the spin part has it now.
    void holdFocus();
    // What the focus-hold timer does when it fires.
    void focusHoldDone();

protected:
    void valueChange(int value) override;
    void timerEvent(QTimerEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CVPopupPrivatePopup_tollan* listWindow() const;

    QPointer<CVPopup_tollan> m_owner;
    bool m_focusHold = false;
    int m_focusHoldTimer = 0;
};

#ifdef Q_MOC_RUN
class CVPopup : public QAbstractSlider, public TMemProxy_tollan {
#else
class CVPopup_tollan : public QAbstractSlider, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(Qt::Alignment alignment MEMBER m_alignment)
    Q_PROPERTY(Qt::Alignment itemAlignment MEMBER m_itemAlignment)
    Q_PROPERTY(Qt::Alignment categoryAlignment MEMBER m_categoryAlignment)
    Q_PROPERTY(Qt::Alignment trimAlignment MEMBER m_trimAlignment)
    Q_PROPERTY(bool autoRepeat MEMBER m_autoRepeat)
    Q_PROPERTY(bool loop MEMBER m_loop)
    Q_PROPERTY(bool trim MEMBER m_trim)
    Q_PROPERTY(double popupOpacity MEMBER m_popupOpacity)
    Q_PROPERTY(QPixmap spinImage READ spinImage WRITE setSpinImage)
    Q_PROPERTY(QRect selectRect MEMBER m_selectRect)
    Q_PROPERTY(QRect spinRect MEMBER m_spinRect)
    Q_PROPERTY(QPoint textOffset MEMBER m_textOffset)
    Q_PROPERTY(QPoint categoryTextOffset MEMBER m_categoryTextOffset)
    Q_PROPERTY(QRect popupGeometry MEMBER m_popupGeometry)
    Q_PROPERTY(int popupItems MEMBER m_popupItems)
    Q_PROPERTY(int popupItemVSpacer MEMBER m_popupItemVSpacer)
    Q_PROPERTY(int categoryWidth MEMBER m_categoryWidth)
    Q_PROPERTY(int categoryHSpacer MEMBER m_categoryHSpacer)
    Q_PROPERTY(int categorizeWidth MEMBER m_categorizeWidth)
    Q_PROPERTY(QColor foregroundColor MEMBER m_foregroundColor)
    Q_PROPERTY(QColor backgroundColor MEMBER m_backgroundColor)
    Q_PROPERTY(QPixmap popupBackgroundPixmap READ popupBackgroundPixmap WRITE setPopupBackgroundPixmap)
    Q_PROPERTY(QColor popupForegroundColor MEMBER m_popupForegroundColor)
    Q_PROPERTY(QColor popupBackgroundColor MEMBER m_popupBackgroundColor)
    Q_PROPERTY(QColor oddLineColor MEMBER m_oddLineColor)
    Q_PROPERTY(QColor evenLineColor MEMBER m_evenLineColor)
    Q_PROPERTY(QColor selectForegroundColor MEMBER m_selectForegroundColor)
    Q_PROPERTY(QColor selectBackgroundColor MEMBER m_selectBackgroundColor)
    Q_PROPERTY(QColor focusForegroundColor MEMBER m_focusForegroundColor)
    Q_PROPERTY(QColor focusBackgroundColor MEMBER m_focusBackgroundColor)
    Q_PROPERTY(QColor partitionColor MEMBER m_partitionColor)
    Q_PROPERTY(QColor categorizeColor MEMBER m_categorizeColor)
    Q_PROPERTY(QColor categorizeForegroundColor MEMBER m_categorizeForegroundColor)
    Q_PROPERTY(QColor categorizeBackgroundColor MEMBER m_categorizeBackgroundColor)
    Q_PROPERTY(QString labels READ labels WRITE setLabels)
    Q_PROPERTY(QString categorySplit MEMBER m_categorySplit)
    Q_PROPERTY(QString trimLabel MEMBER m_trimLabel)
    Q_PROPERTY(QPixmap itemUpImage READ itemUpImage WRITE setItemUpImage)
    Q_PROPERTY(QPixmap itemDownImage READ itemDownImage WRITE setItemDownImage)
    Q_PROPERTY(QPixmap categoryUpImage READ categoryUpImage WRITE setCategoryUpImage)
    Q_PROPERTY(QPixmap categoryDownImage READ categoryDownImage WRITE setCategoryDownImage)
    Q_PROPERTY(int tableId MEMBER m_tableId)
    Q_PROPERTY(QString undoNamedAddressList READ undoNamedAddressList WRITE setUndoNamedAddressList)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

    friend class CVPopupPrivatePopup_tollan;
    friend class CVPopupPrivateSpin;

public:
    explicit CVPopup_tollan(QWidget* parent = nullptr);
    // Deletes the linked notifiers, the spin part and the list window.
    ~CVPopup_tollan() override;

    virtual void popupOpen(bool openFromSpin, bool containsSelectRect);
    virtual void popupClose();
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

    // The text shown in the select rectangle; shortened first when trimming.
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    const QString& labels() const { return m_labels; }
    void setLabels(const QString& text);
    const QStringList& labelList() const { return m_labelList; }
    // Category and label of an item text; category is left alone when the
    // text has no separator.
    void splitCategory(const QString& text, QString& category, QString& label) const;
    QString undoNamedAddressList() const { return m_linked.text(); }
    void setUndoNamedAddressList(const QString& text) { m_linked.setText(text); }
    const TUndoAddressList& linkedParameters() const { return m_linked; }
    void popupSelected();
    void popupSelected(int index);
    void setUpward();
    void setDownward();
    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);

    const QPixmap& spinImage() const { return m_spinImage; }
    void setSpinImage(const QPixmap& pixmap) { m_spinImage = pixmap; }
    const QPixmap& popupBackgroundPixmap() const { return m_popupBackgroundPixmap; }
    void setPopupBackgroundPixmap(const QPixmap& pixmap) { m_popupBackgroundPixmap = pixmap; }
    const QPixmap& itemUpImage() const { return m_itemUpImage; }
    void setItemUpImage(const QPixmap& pixmap) { m_itemUpImage = pixmap; }
    const QPixmap& itemDownImage() const { return m_itemDownImage; }
    void setItemDownImage(const QPixmap& pixmap) { m_itemDownImage = pixmap; }
    const QPixmap& categoryUpImage() const { return m_categoryUpImage; }
    void setCategoryUpImage(const QPixmap& pixmap) { m_categoryUpImage = pixmap; }
    const QPixmap& categoryDownImage() const { return m_categoryDownImage; }
    void setCategoryDownImage(const QPixmap& pixmap) { m_categoryDownImage = pixmap; }
    bool isOpen() const { return m_open; }
    int labelIndex() const { return m_labelIndex; }
    CVPopupPrivateSpin* spin() const { return m_spin.data(); }
    CVPopupPrivatePopup_tollan* listWindow() const { return m_listWindow.data(); }
    // Whether the control is bound: memory, connected, complete address.
    bool bound() const { return memAPI && connected && memAPIReady(); }
    // How many values were recorded at the last opening.
    int recordedCount() const { return static_cast<int>(m_recorded.size()); }

    QSize sizeHint() const override { return QSize(100, 100); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

signals:
    void valueChanged(const QString& label);
    void categoryChanged(const QString& category);
    void selected(int value);

public slots:
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override { return TMemProxy_tollan::setNamedAddress(name); }
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    void valueChange(int value);
    void selectCancel();

protected slots:
    void openConfirm(bool openFromSpin, bool containsSelectRect);
    void openConfirm(bool openFromSpin) { openConfirm(openFromSpin, false); }
    void openConfirm() { openConfirm(true, false); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // A value recorded at the opening, with the proxy it belongs to.
    struct TRecordedValue {
        QPointer<QObject> object;
        TMemProxy_tollan* proxy;
        int value;
    };
    // The display string of a value; empty when the memory has none.
    QString displayText(int value) const;
    // Copies memory, address and address list of the control into proxy.
    void shareBinding(TMemProxy_tollan& proxy, QObject& object);
    bool spinBound() const;

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    QPointer<CVPopupPrivateSpin> m_spin;
    QPointer<CVPopupPrivatePopup_tollan> m_listWindow;
    QString m_text;
    QPixmap m_spinImage;
    QPixmap m_itemUpImage;
    QPixmap m_itemDownImage;
    QPixmap m_categoryUpImage;
    QPixmap m_categoryDownImage;
    QRect m_selectRect;
    QRect m_spinRect;
    QPoint m_textOffset{0, 0};
    QPoint m_categoryTextOffset{0, 0};
    QRect m_popupGeometry;
    QColor m_foregroundColor;
    QColor m_backgroundColor;
    QPixmap m_popupBackgroundPixmap;
    QColor m_popupForegroundColor;
    QColor m_popupBackgroundColor;
    QColor m_oddLineColor;
    QColor m_evenLineColor;
    QColor m_selectForegroundColor;
    QColor m_selectBackgroundColor;
    QColor m_focusForegroundColor;
    QColor m_focusBackgroundColor;
    QColor m_partitionColor;
    QColor m_categorizeColor;
    QColor m_categorizeForegroundColor;
    QColor m_categorizeBackgroundColor;
    QString m_categorySplit;
    QString m_trimLabel = QStringLiteral("...");
    QString m_labels;
    QStringList m_labelList;
    TUndoAddressList m_linked;
    QList<TRecordedValue> m_recorded;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment m_itemAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment m_categoryAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment m_trimAlignment = Qt::AlignRight;
    bool m_autoRepeat = true;
    bool m_loop = false;
    bool m_trim = false;
    bool m_open = false;
    int m_labelIndex = 0;
    int m_popupItemVSpacer = 1;
    int m_popupItems = 13;
    int m_categoryWidth = 0;
    int m_categoryHSpacer = 0;
    int m_categorizeWidth = 0;
    int m_tableId = 0;
    double m_popupOpacity = 1.0;
};

using CVPopup = CVPopup_tollan;

// The list window of the control: a pop-up window with the item rows, the
// category column, four arrows and the spin part.
class CVPopupPrivatePopup_tollan : public QWidget, public TMemProxy_tollan {
    friend class NS_Widgets_tollan::TErasePicture;
public:
    // Targets of hover, press and the highlighted arrow: a row number of the
    // item column, or one of these; -6 - k is visible category row k.
    enum TTarget {
        kTargetNone = -1,
        kTargetItemUp = -2,
        kTargetItemDown = -3,
        kTargetCategoryUp = -4,
        kTargetCategoryDown = -5,
        kTargetCategoryRow0 = -6,
    };
    enum TDirection { kDirectionNone = 0, kDirectionUp = 1, kDirectionDown = 2 };
    static constexpr int kFirstRepeatMs = 300;
    static constexpr int kRepeatMs = 100;
    static constexpr int kWheelHighlightMs = 100;

    explicit CVPopupPrivatePopup_tollan(CVPopup_tollan* control);
    ~CVPopupPrivatePopup_tollan() override;

    // The window shares the control's address but registers no observer.
    void connectMemAPI() override {}
    void disconnectMemAPI() override { connected = false; }
    // The list shows only while the control has it open: binding the page
    // anew (another part or element) must not show it.
    bool disableAutoHide() const override { return true; }
    // Only a copy is handled: it is the control's.
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    virtual void polish() {}
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    // Lays the window out for items around the current index.
    void layoutList(const QStringList& items, int current, CVPopupPrivateSpin* spin, bool openedFromSpin,
                    bool containsSelectRect);
    // Makes index the current item, keeping the stripes with their items.
    void setCurrentIndex(int index);
    // One tick of the arrow-repeat timer and the end of the wheel highlight.
    void arrowRepeat();
    void wheelHighlightDone();
    // The target under a point in window coordinates.
    int hitTest(const QPoint& point) const;

    int currentIndex() const { return m_current; }
    int itemCount() const { return static_cast<int>(m_itemTexts.size()); }
    const QStringList& itemTexts() const { return m_itemTexts; }
    const QStringList& categoryNames() const { return m_categoryNames; }
    const QList<int>& itemCategories() const { return m_itemCategory; }
    int rows() const { return m_rows; }
    int above() const { return m_above; }
    int below() const { return m_below; }
    // First and last item row drawn; the last is below the first when none is.
    int firstDrawnRow() const;
    int lastDrawnRow() const;
    // The item a drawn row shows; -1 for a row that is not drawn.
    int itemAtRow(int row) const;
    int firstVisibleCategory() const { return m_firstCategory; }
    int visibleCategoryRows() const { return m_visibleCategoryRows; }
    int categoryOffset() const { return m_categoryOffset; }
    int rowHeight() const { return m_rowHeight; }
    int spacer() const { return m_spacer; }
    bool parity() const { return m_parity; }
    int direction() const { return m_direction; }
    void setDirection(int direction) { m_direction = direction; }
    int hoverTarget() const { return m_hover; }
    void setHoverTarget(int target);
    int pressedTarget() const { return m_pressed; }
    int highlightedArrow() const { return m_highlight; }
    bool openedFromSpin() const { return m_openedFromSpin; }
    const QRect& listArea() const { return m_listRect; }
    const QRect& itemUpArea() const { return m_itemUpRect; }
    const QRect& itemDownArea() const { return m_itemDownRect; }
    const QRect& categoryArea() const { return m_categoryRect; }
    const QRect& categoryUpArea() const { return m_categoryUpRect; }
    const QRect& categoryDownArea() const { return m_categoryDownRect; }
    const QRect& spinArea() const { return m_spinRect; }
    bool itemUpShown() const;
    bool itemDownShown() const;
    bool categoryUpShown() const;
    bool categoryDownShown() const;
    // The rectangle of item row r and of visible category row k.
    QRect rowRect(int row) const;
    QRect categoryRowRect(int k) const;
    // The part of the window that shows something: the whole window, less the
    // empty rows above the first item and below the last of a list that does
    // not loop (they keep the margin the full list has). The window shows
    // only this part, so an empty band never covers what lies under it.
    QRect shownArea() const;
    const QTimer& repeatTimer() const { return m_repeatTimer; }
    const QTimer& wheelHighlightTimer() const { return m_wheelTimer; }
    void stopRepeat() { m_repeatTimer.stop(); }
    // The control goes away before its window.
    void detachControl() { m_control = nullptr; }
    void flushErasePixmap(bool force);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int wrapItem(qint64 index) const;
    int categoryOfItem(int item) const;
    bool hasCategories() const { return !m_categoryNames.isEmpty(); }
    bool categoriesBelow() const;
    // Whether an arrow target can move now.
    bool arrowCanMove(int arrow) const;
    void updateHover(const QPoint& point);
    // Keeps the current item's category within the visible category rows.
    void followCurrentCategory();
    void stepItem(bool next);
    void drawArrow(QPainter& painter, const QRect& area, const QPixmap& image, bool highlighted) const;
    void repaintList();

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    QPointer<CVPopup_tollan> m_control;
    QPointer<CVPopupPrivateSpin> m_spin;
    QStringList m_itemTexts;
    QStringList m_categoryNames;
    QList<int> m_itemCategory;
    QRect m_listRect;
    QRect m_itemUpRect;
    QRect m_itemDownRect;
    QRect m_categoryRect;
    QRect m_categoryUpRect;
    QRect m_categoryDownRect;
    QRect m_spinRect;
    QPoint m_textOffset{0, 0};
    QPoint m_categoryTextOffset{0, 0};
    QPixmap m_backgroundPixmap;
    QColor m_foregroundColor;
    QColor m_backgroundColor;
    QColor m_oddLineColor;
    QColor m_evenLineColor;
    QColor m_selectForegroundColor;
    QColor m_selectBackgroundColor;
    QColor m_focusForegroundColor;
    QColor m_focusBackgroundColor;
    QColor m_partitionColor;
    QColor m_categorizeColor;
    QColor m_categorizeForegroundColor;
    QColor m_categorizeBackgroundColor;
    QPixmap m_itemUpImage;
    QPixmap m_itemDownImage;
    QPixmap m_categoryUpImage;
    QPixmap m_categoryDownImage;
    Qt::Alignment m_itemAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment m_categoryAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_laidOut = false;
    bool m_autoRepeat = true;
    bool m_loop = false;
    bool m_firstStep = false;
    bool m_openedFromSpin = false;
    bool m_parity = false;
    int m_categorizeWidth = 0;
    int m_rows = 1;
    int m_visibleCategoryRows = 0;
    int m_above = 0;
    int m_below = 0;
    int m_firstCategory = 0;
    int m_categoryOffset = 0;
    int m_spacer = 1;
    int m_rowHeight = 0;
    int m_current = 0;
    int m_hover = kTargetNone;
    int m_pressed = kTargetNone;
    int m_highlight = kTargetNone;
    QTimer m_wheelTimer;
    QTimer m_repeatTimer;
    int m_repeatInterval = kFirstRepeatMs;
    int m_direction = kDirectionNone;
    QMetaObject::Connection m_editEndConnection;
};
