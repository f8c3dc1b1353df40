#pragma once
// The on-screen piano keyboard: plays notes with the mouse (keyOn/keyOff, the
// owner sends them), shows held and received notes, and in drum mode selects
// drum keys and switches them on and off. It draws only coloured key shapes
// over a transparent overlay; the keyboard picture is its parent's background.
//
// Received notes arrive on the MIDI receive thread: they touch only the
// atomic key state and pending flags and emit signals without arguments, so
// that the repaint runs on the widget's own thread.
#include "framework/memapi/MemProxy.h"
#include "widgets/ErasePixmap.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

class CSimpleNotifier_tollan;
class QPainter;
class QTimer;

#ifdef Q_MOC_RUN
class CKeyboard : public QWidget, public TMemProxy_tollan {
#else
class CKeyboard_tollan : public QWidget, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QString elementNamedAddress READ elementNamedAddress WRITE setElementNamedAddress)
    Q_PROPERTY(int noteNumMin READ noteNumMin WRITE setNoteNumMin)
    Q_PROPERTY(int noteNumMax READ noteNumMax WRITE setNoteNumMax)
    Q_PROPERTY(int velocityMin READ velocityMin WRITE setVelocityMin)
    Q_PROPERTY(int velocityMax READ velocityMax WRITE setVelocityMax)
    Q_PROPERTY(int octaveWidth READ octaveWidth WRITE setOctaveWidth)
    Q_PROPERTY(QSize whiteKeySize READ whiteKeySize WRITE setWhiteKeySize)
    Q_PROPERTY(QSize blackKeySize READ blackKeySize WRITE setBlackKeySize)
    Q_PROPERTY(QColor pushKeyColor READ pushKeyColor WRITE setPushKeyColor)
    Q_PROPERTY(QColor elementSelectKeyColor READ elementSelectKeyColor WRITE setElementSelectKeyColor)
    Q_PROPERTY(QColor elementOnKeyColor READ elementOnKeyColor WRITE setElementOnKeyColor)
    Q_PROPERTY(int elementOnKeyColorAlpha READ elementOnKeyColorAlpha WRITE setElementOnKeyColorAlpha)
    Q_PROPERTY(QColor disableKeyColor READ disableKeyColor WRITE setDisableKeyColor)
    Q_PROPERTY(int disableKeyColorAlpha READ disableKeyColorAlpha WRITE setDisableKeyColorAlpha)
    Q_PROPERTY(int drumKeyMin READ drumKeyMin WRITE setDrumKeyMin)
    Q_PROPERTY(int drumKeyMax READ drumKeyMax WRITE setDrumKeyMax)

public:
    using KEY_CODE = int;
    // Milliseconds from a monotonic clock; replaceable for tests.
    using Clock = std::function<qint64()>;

    static constexpr int noKey = -1;
    // One notifier (and one local on/off value) per drum key.
    static constexpr int kElementCount = 73;
    // Held flags exist for MIDI notes only.
    static constexpr int kNoteStateCount = 128;
    // A pending repaint signal is sent again only after this long.
    static constexpr qint64 kNotePendingMs = 500;
    // A received drum key becomes the selected element this long after it showed.
    static constexpr int kSelectDelayMs = 100;

    explicit CKeyboard_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CKeyboard_tollan() override;

    // ---- Memory proxy ----
    QString namedAddress() const override { return TMemProxy_tollan::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy_tollan::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy_tollan::numDefaultKind(); }
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    virtual void polish();
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    // ---- Properties ----
    QString elementNamedAddress() const { return m_elementNamedAddress; }
    void setElementNamedAddress(const QString& name);
    int noteNumMin() const { return m_noteNumMin; }
    void setNoteNumMin(int note) { m_noteNumMin = note; }
    int noteNumMax() const { return m_noteNumMax; }
    void setNoteNumMax(int note) { m_noteNumMax = note; }
    int velocityMin() const { return m_velocityMin; }
    void setVelocityMin(int velocity) { m_velocityMin = velocity; }
    int velocityMax() const { return m_velocityMax; }
    void setVelocityMax(int velocity) { m_velocityMax = velocity; }
    int octaveWidth() const { return m_octaveWidth; }
    void setOctaveWidth(int width) { m_octaveWidth = width; }
    QSize whiteKeySize() const { return m_whiteKeySize; }
    void setWhiteKeySize(const QSize& size) { m_whiteKeySize = size; }
    QSize blackKeySize() const { return m_blackKeySize; }
    void setBlackKeySize(const QSize& size) { m_blackKeySize = size; }
    QColor pushKeyColor() const { return m_pushKeyColor; }
    void setPushKeyColor(const QColor& color) { m_pushKeyColor = color; }
    QColor elementSelectKeyColor() const { return m_elementSelectKeyColor; }
    void setElementSelectKeyColor(const QColor& color) { m_elementSelectKeyColor = color; }
    // The selected drum key while it is on; set by the owner's form.
    QColor elementSelectOnKeyColor() const { return m_elementSelectOnKeyColor; }
    void setElementSelectOnKeyColor(const QColor& color) { m_elementSelectOnKeyColor = color; }
    QColor elementOnKeyColor() const { return m_elementOnKeyColor; }
    void setElementOnKeyColor(const QColor& color) { m_elementOnKeyColor = color; }
    int elementOnKeyColorAlpha() const { return m_elementOnKeyColorAlpha; }
    void setElementOnKeyColorAlpha(int alpha) { m_elementOnKeyColorAlpha = alpha; }
    QColor disableKeyColor() const { return m_disableKeyColor; }
    void setDisableKeyColor(const QColor& color) { m_disableKeyColor = color; }
    int disableKeyColorAlpha() const { return m_disableKeyColorAlpha; }
    void setDisableKeyColorAlpha(int alpha) { m_disableKeyColorAlpha = alpha; }
    int drumKeyMin() const { return m_drumKeyMin; }
    void setDrumKeyMin(int note) { m_drumKeyMin = note; }
    int drumKeyMax() const { return m_drumKeyMax; }
    void setDrumKeyMax(int note) { m_drumKeyMax = note; }

    // ---- Modes ----
    bool drumMode() const { return m_drumMode; }
    void setDrumMode(bool on);
    // Set by the owner while the editor compares: Shift then does nothing.
    bool compareMode = false;
    void setCompareMode(bool on) { compareMode = on; }
    bool isCompareMode() const { return compareMode; }
    bool shiftMode() const { return m_shiftMode; }

    // Binds drum-key notifier i to element i of the part (editor core only).
    void setPart(int part);

    // ---- Drum keys ----
    void setMouseElement(int note);
    int getSelectElementValue();
    void setSelectElementValue(int note);
    int getElementOnOffStateValue(int note);
    void setElementOnOffStateValue(int note, int value);
    void setElementOnOff(int element, bool on);
    // Bound, connected and with an interface: drum keys live in the model.
    bool isBound() const { return memAPI && connected; }

    // ---- Geometry ----
    bool checkNoteRange(int note) const { return m_noteNumMin <= note && note <= m_noteNumMax; }
    bool checkElementRange(int note) const { return m_drumKeyMin <= note && note <= m_drumKeyMax; }
    int limitElement(int note) const;
    int convertNoteToElement(int note) const { return checkNoteRange(note) ? note - m_drumKeyMin : -1; }
    int getKeyCodeFromNote(int note) const { return checkNoteRange(note) ? note % 12 : -1; }
    static bool isBlackKey(KEY_CODE key);
    static int getWhiteKeyNumber(KEY_CODE key);
    bool getKeyRectangles(int note, QRect& upper, QRect& lower) const;
    int getKeyFromPos(const QPoint& point) const;
    int getKeyFromPosCalcWidthArea(const QPoint& point) const;
    int calculationVelocity(const QPoint& point) const;
    void setMouseNote(int note, const QPoint& point, bool force);
    void interpolation(const QPoint& from, const QPoint& to);
    void drawKey(int note, const QColor& color, QPainter& painter) const;

    // ---- Overlay ----
    void reDraw();
    virtual void updateErasePixmap() { setErasePixmapDirty(true); }
    virtual void flushErasePixmap(bool force);

    // ---- State, for the owner and tests ----
    int mouseNote() const { return m_mouseNote; }
    int firstWhiteKeyIndex() const { return m_firstWhiteKeyIndex; }
    // Whether the note is shown as held; false for a note without a flag.
    bool noteOnState(int note) const;
    // How many notes have held flags (notes 0 .. count - 1); 0 before polish.
    int noteStateCount() const { return m_noteStateCount.load(std::memory_order_acquire); }
    int lastReceivedNote() const { return m_lastReceivedNote.load(std::memory_order_relaxed); }
    bool noteOnPending() const { return m_noteOnPending.load(std::memory_order_relaxed); }
    bool noteOffPending() const { return m_noteOffPending.load(std::memory_order_relaxed); }
    QPoint dragPoint() const { return m_dragPoint; }
    int dragValue() const { return m_dragValue; }
    QPoint lastMousePoint() const { return m_lastMousePoint; }
    const QList<CSimpleNotifier_tollan*>& elementNotifiers() const { return m_elementNotifiers; }
    CSimpleNotifier_tollan* selectNotifier() const { return m_selectNotifier; }
    const QList<bool>& elementStates() const { return m_elementStates; }
    QTimer* selectTimer() const { return m_selectTimer; }
    void setClock(Clock clock);

signals:
    void keyOn(int key, int velocity);
    void keyOff(int key, int velocity);
    void elementOnOffChanged();
    void emitRecieveNoteOn();
    void emitRecieveNoteOff();

public slots:
    HRESULT setNamedAddress(const QString& name) override;
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    // Safe from any thread (channel and velocity are ignored).
    void receiveNoteOn(int ch, int note, int velocity);
    void receiveNoteOff(int ch, int note, int velocity);
    void allNoteOff();
    void valueChange();
    void elementSelectChange();
    void allOnOff(bool on);
    void forceUpdateRecalc();
    void slotRecieveNoteOn();
    void slotRecieveNoteOff();

protected slots:
    void slotSelectElement();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // The modifiers the system reports held now (Qt modifier bits).
    virtual int heldModifiers() const;
    bool shiftDown() const;
    // Held flag of a note with a flag entry; others are ignored.
    void setNoteOnState(int note, bool on);
    qint64 nowMs() const;

    QPoint m_dragPoint{0, 0};
    int m_dragValue = 0;
    QPoint m_lastMousePoint{0, 0};
    QList<bool> m_elementStates;

private:
    void deleteNotifiers();
    // Writes one parameter of a notifier's address with the silence counter raised.
    void writeNotifierValue(CSimpleNotifier_tollan* notifier, int value);

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    int m_noteNumMin = 0;
    int m_noteNumMax = 127;
    int m_velocityMin = 0;
    int m_velocityMax = 127;
    int m_octaveWidth = 0;
    int m_firstWhiteKeyIndex = 0;
    int m_mouseNote = noKey;
    QSize m_whiteKeySize{0, 0};
    QSize m_blackKeySize{0, 0};
    std::array<std::atomic<bool>, kNoteStateCount> m_noteOnStates{};
    std::atomic<int> m_noteStateCount{0};
    QColor m_pushKeyColor{0, 0, 0};
    bool m_drumMode = false;
    QColor m_elementSelectKeyColor{0, 0, 0};
    QColor m_elementSelectOnKeyColor{0, 0, 0};
    QColor m_elementOnKeyColor{0, 0, 0};
    QColor m_disableKeyColor{0, 0, 0};
    QList<CSimpleNotifier_tollan*> m_elementNotifiers;
    QString m_elementNamedAddress;
    CSimpleNotifier_tollan* m_selectNotifier = nullptr;
    bool m_shiftMode = false;
    int m_disableKeyColorAlpha = 255;
    int m_elementOnKeyColorAlpha = 255;
    int m_drumKeyMin = 24;
    int m_drumKeyMax = 96;
    std::atomic<int> m_lastReceivedNote{noKey};
    std::atomic<bool> m_noteOnPending{false};
    std::atomic<bool> m_noteOffPending{false};
    QTimer* m_selectTimer = nullptr;
    // Milliseconds of the clock when the pending signal went out.
    std::atomic<qint64> m_noteOnTime{0};
    std::atomic<qint64> m_noteOffTime{0};
    Clock m_clock;
    // Observer keys this widget registered under.
    QList<UINT32> m_registeredKeys;
};

using CKeyboard = CKeyboard_tollan;

// Only the on/off job: every click toggles the drum key under the mouse and
// plays it; a drag gives every key crossed the value of the first.
#ifdef Q_MOC_RUN
class CDrumKeyboard : public CKeyboard_tollan {
#else
class CDrumKeyboard_tollan : public CKeyboard_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;

public:
    explicit CDrumKeyboard_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CDrumKeyboard_tollan() override;

    void polish() override { CKeyboard_tollan::polish(); }
    QPixmap erasePixmap() const override { return m_drumErasePixmap; }
    bool erasePixmapDirty() const override { return m_drumErasePixmapDirty; }
    void setErasePixmapDirty(bool dirty) override { m_drumErasePixmapDirty = dirty; }
    void repaintScreenPrimitive(QPainter& painter) override;
    void updateErasePixmap() override { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPixmap m_drumErasePixmap;
    bool m_drumErasePixmapDirty = false;
};

using CDrumKeyboard = CDrumKeyboard_tollan;
