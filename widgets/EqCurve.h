#pragma once
// The base of the graphic equaliser editors: the response of all bands drawn
// over a graph area, with one draggable handle per band. Dragging a handle
// changes the band's frequency and gain, with Alt its Q, with Shift only one
// of frequency and gain. Every band parameter lives in the model and is read
// back at every repaint. A concrete curve supplies the band parameters'
// notifiers, the colours and the conversions of gain and Q.
#include "framework/memapi/MemProxy.h"
#include "widgets/EqResponse.h"
#include "widgets/ErasePixmap.h"

#include <QColor>
#include <QCursor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <span>
#include <vector>

class CSimpleNotifier_tollan;
class QPainter;

#ifdef Q_MOC_RUN
class CEqCurve : public QWidget, public TMemProxy_tollan {
#else
class CEqCurve_tollan : public QWidget, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(QPixmap handleImage READ handleImage WRITE setHandleImage)
    Q_PROPERTY(int nHandleImages READ nHandleImages WRITE setnHandleImages)
    Q_PROPERTY(QPixmap crossLrCursorPixmap READ crossLrCursorPixmap WRITE setCrossLrCursorPixmap)
    Q_PROPERTY(QPixmap crossUpDownCursorPixmap READ crossUpDownCursorPixmap WRITE setCrossUpDownCursorPixmap)
    Q_PROPERTY(QPixmap upDownCursorPixmap READ upDownCursorPixmap WRITE setUpDownCursorPixmap)
    Q_PROPERTY(QPixmap crossCursorPixmap READ crossCursorPixmap WRITE setCrossCursorPixmap)
    Q_PROPERTY(int crossLrCursorPixmapCount READ crossLrCursorPixmapCount WRITE setCrossLrCursorPixmapCount)
    Q_PROPERTY(int crossUpDownCursorPixmapCount READ crossUpDownCursorPixmapCount WRITE
                   setCrossUpDownCursorPixmapCount)
    Q_PROPERTY(int upDownCursorPixmapCount READ upDownCursorPixmapCount WRITE setUpDownCursorPixmapCount)
    Q_PROPERTY(int crossCursorPixmapCount READ crossCursorPixmapCount WRITE setCrossCursorPixmapCount)
    Q_PROPERTY(int bandCount READ bandCount WRITE setBandCount)
    Q_PROPERTY(int gainMin READ gainMin WRITE setGainMin)
    Q_PROPERTY(int gainMax READ gainMax WRITE setGainMax)
    Q_PROPERTY(int realgainMin READ realgainMin WRITE setRealgainMin)
    Q_PROPERTY(int realgainMax READ realgainMax WRITE setRealgainMax)
    Q_PROPERTY(QRect graphArea READ graphArea WRITE setGraphArea)
    Q_PROPERTY(double ratioValue READ ratioValue WRITE setRatioValue)

public:
    enum EQBand : int { EQ_BAND_FIRST = 0, EQ_BAND_LAST = kEqMaxBands - 1 };
    enum Drag_State : int { CROSS_LR = 0, CROSS_UPDOWN = 1, UPDOWN = 2, CROSS = 3 };

    // One band's parameters and ranges, in model units.
    struct BAND_DATA {
        SINT32 freq, gain, q, minFreq, maxFreq, minGain, maxGain, minQ, maxQ;
    };

    // One SEqData and the storage its pointers reach: the engine and the
    // concrete curves work on the plain view, the store owns what it points at.
    class EqDataStore {
    public:
        EqDataStore() = default;
        EqDataStore(const EqDataStore&) = delete;
        EqDataStore& operator=(const EqDataStore&) = delete;
        SEqData* view() { return &m_view; }
        // A curve record of count samples (one value at least, all 0) and a
        // cleared band block; what the store held before is freed.
        void reset(UINT32 count, UINT16 freqMin, UINT16 freqMax);

    private:
        std::vector<SINT32> m_values;
        SEqCurve m_curve{};
        SEqBands m_bands{};
        SEqData m_view{nullptr, nullptr};
    };

    // Samples per graph: one per pixel column of the graph area.
    static constexpr int kMaxSamples = 571;
    static constexpr UINT16 kFirstFreqIndex = 0;
    static constexpr UINT16 kLastFreqIndex = 254;

    explicit CEqCurve_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    // Unregisters every key it registered; the notifiers belong to the
    // concrete curve.
    ~CEqCurve_tollan() override;

    void connectMemAPI() override;
    QString namedAddress() const override { return TMemProxy_tollan::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy_tollan::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy_tollan::numDefaultKind(); }
    void disconnectMemAPI() override;
    virtual void polish();
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);

    // ---- What a concrete curve may or must supply -------------------------------
    virtual int getFreqMaxParameter(int band);
    virtual int getFreqMinParameter(int band);
    virtual void drawBoostLine(QPainter&) {}
    virtual bool isDrawEqLine() { return true; }
    virtual bool isDrawHandle(int) { return true; }
    virtual bool isSetTypeParameter() { return false; }
    virtual bool isSetShaParameter(int) { return false; }
    virtual bool isSetQParameter(QPoint point);
    virtual bool isQCursor();
    virtual CSimpleNotifier_tollan* getGainIndex(int band) = 0;
    virtual CSimpleNotifier_tollan* getFreqIndex(int band) = 0;
    virtual CSimpleNotifier_tollan* getQIndex(int band) = 0;
    virtual QList<CSimpleNotifier_tollan*> getSimpleList() = 0;
    virtual void setGain(unsigned char gain, EQBand band) = 0;
    virtual void setQ(unsigned char q, EQBand band) = 0;
    virtual void setLinesColor() = 0;
    virtual void setBandDefaultParameter() = 0;

    // ---- Set-up -----------------------------------------------------------------
    void polishEx();
    // Gives data a fresh curve record (one sample per graph column) and band
    // block (n bands, kept within 0 to 16); what data held before is freed.
    void init(EqDataStore& data, int n);
    // Take ownership of data; the data replaced is freed, a null one ignored.
    void setEqData(std::unique_ptr<EqDataStore> data);
    void setTempEqData(std::unique_ptr<EqDataStore> data);
    // The plain views of the main and the single-band data; null before polish.
    SEqData* eqData() const { return m_mainData ? m_mainData->view() : nullptr; }
    SEqData* tempEqData() const { return m_tempData ? m_tempData->view() : nullptr; }
    void setOnColorList(const QList<QColor>& list) { m_onColors.append(list); }
    void setOffColorList(const QList<QColor>& list) { m_offColors.append(list); }
    void setRectArray(const QList<QRect>& list) { m_hitRects.append(list); }
    const QList<QRect>& rectArray() const { return m_hitRects; }
    void setFreq(unsigned char v, EQBand band);

    // ---- Model access -----------------------------------------------------------
    int getGainParameter(int band);
    int getFreqParameter(int band);
    int getQParameter(int band);
    int getGainDefaultParameter(int band);
    int getGainMaxParameter(int band);
    int getGainMinParameter(int band);
    int getQMaxParameter(int band);
    int getQMinParameter(int band);
    void setGainParameter(int band, int v);
    void setFreqParameter(int band, int v);
    void setQParameter(int band, int v);
    void setDefaultParameter(CSimpleNotifier_tollan* notifier);
    void getBandData(BAND_DATA& data, int band);

    // ---- Mappings -----------------------------------------------------------------
    int GainMemToYPos(int gain, int band);
    int YPosToGainMem(int pos, int band);
    int XPosToFreqMem(int pos) const;
    int FreqMemToXPos(int freqIndex) const;
    void setValueBase(int qBase, int pos);
    int valueFromPoint(QPoint point);
    // trunc(frequency parameter x ratioValue), 0 when that is no number.
    int frequencyIndex(int frequency) const;

    // ---- Painting -----------------------------------------------------------------
    void drawEQLine(SEqData* data, const QColor& colour, QPainter* painter);
    void readyDrawEQLine(const QList<QColor>& colours, QPainter* painter, int band);
    void drawHandles(QPainter* painter, int band, int hpos, int vpos);
    void updateErasePixmap() { setErasePixmapDirty(true); }
    void flushErasePixmap(bool force);
    void setSpotlight(int band);

    // ---- Cursors --------------------------------------------------------------------
    void mouseCursorKind();
    void setMouseStatus(const QPixmap& pixmap, int count, Drag_State state);
    int getCursorPixmapIndex(Drag_State state);
    int getCrossLrCursorPixmapIndex() { return getCursorPixmapIndex(CROSS_LR); }
    int getCrossUpDownCursorPixmapIndex() { return getCursorPixmapIndex(CROSS_UPDOWN); }
    int getUpDownCursorPixmapIndex() { return getCursorPixmapIndex(UPDOWN); }
    int getCrossCursorPixmapIndex() { return getCursorPixmapIndex(CROSS); }

    // ---- Properties and state ------------------------------------------------------------
    const QPixmap& pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap& pixmap) { m_pixmap = pixmap; }
    const QPixmap& handleImage() const { return m_handleImage; }
    void setHandleImage(const QPixmap& image) { m_handleImage = image; }
    int nHandleImages() const { return m_nHandleImages; }
    void setnHandleImages(int count) { m_nHandleImages = count; }
    const QPixmap& crossLrCursorPixmap() const { return m_crossLrCursorPixmap; }
    void setCrossLrCursorPixmap(const QPixmap& p) { m_crossLrCursorPixmap = p; }
    const QPixmap& crossUpDownCursorPixmap() const { return m_crossUpDownCursorPixmap; }
    void setCrossUpDownCursorPixmap(const QPixmap& p) { m_crossUpDownCursorPixmap = p; }
    const QPixmap& upDownCursorPixmap() const { return m_upDownCursorPixmap; }
    void setUpDownCursorPixmap(const QPixmap& p) { m_upDownCursorPixmap = p; }
    const QPixmap& crossCursorPixmap() const { return m_crossCursorPixmap; }
    void setCrossCursorPixmap(const QPixmap& p) { m_crossCursorPixmap = p; }
    int crossLrCursorPixmapCount() const { return m_crossLrCursorPixmapCount; }
    void setCrossLrCursorPixmapCount(int n) { m_crossLrCursorPixmapCount = n; }
    int crossUpDownCursorPixmapCount() const { return m_crossUpDownCursorPixmapCount; }
    void setCrossUpDownCursorPixmapCount(int n) { m_crossUpDownCursorPixmapCount = n; }
    int upDownCursorPixmapCount() const { return m_upDownCursorPixmapCount; }
    void setUpDownCursorPixmapCount(int n) { m_upDownCursorPixmapCount = n; }
    int crossCursorPixmapCount() const { return m_crossCursorPixmapCount; }
    void setCrossCursorPixmapCount(int n) { m_crossCursorPixmapCount = n; }
    int bandCount() const { return m_bandCount; }
    // Kept within 0 to 16, the bands a band block holds.
    void setBandCount(int count);
    int gainMin() const { return m_gainMin; }
    void setGainMin(int gain) { m_gainMin = gain; }
    int gainMax() const { return m_gainMax; }
    void setGainMax(int gain) { m_gainMax = gain; }
    int realgainMin() const { return m_realgainMin; }
    void setRealgainMin(int gain) { m_realgainMin = gain; }
    int realgainMax() const { return m_realgainMax; }
    void setRealgainMax(int gain) { m_realgainMax = gain; }
    const QRect& graphArea() const { return m_graphArea; }
    void setGraphArea(const QRect& area) { m_graphArea = area; }
    double ratioValue() const { return m_ratioValue; }
    void setRatioValue(double ratio) { m_ratioValue = ratio; }

    int currentBand() const { return m_currentBand; }
    int spotlightBand() const { return m_spotlightBand; }
    Drag_State dragState() const { return m_dragState; }
    bool isDragging() const { return m_dragging; }
    const QCursor& currentCursor() const { return m_cursor; }
    const QList<QColor>& onColors() const { return m_onColors; }
    const QList<QColor>& offColors() const { return m_offColors; }
    // The samples of the main data; 0 before polish.
    int sampleCount() const;

    QSize sizeHint() const override;

signals:
    void requestUpdateRecalc();
    void mouseOnHandle(int band);

public slots:
    void process(const Q_UINT8* operation, int kind, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override { return TMemProxy_tollan::setNamedAddress(name); }
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    void memapiChangeEvent(int) {}
    void forceUpdateRecalc();

protected:
    // ---- For the concrete curves ------------------------------------------------
    // A notifier of one band parameter at that address, a child of the curve.
    CSimpleNotifier_tollan* makeBandNotifier(const QString& address);
    // The notifier in field of a band's record of bindings; null for a band past
    // the band count or the records.
    template <class Record>
    CSimpleNotifier_tollan* bandNotifier(const QList<Record>& records, int band,
                                         CSimpleNotifier_tollan* Record::*field) const {
        if (band < 0 || band >= bandCount() || band >= records.size())
            return nullptr;
        return records.at(band).*field;
    }
    // A band's gain from its parameter, one decibel a step around 64.
    void storeGain(unsigned char value, EQBand band);
    // A band's peak width: the row of widths for the Q parameter, its last row
    // for a value past it.
    void storeWidth(unsigned char value, EQBand band, std::span<const UINT8> widths);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The keyboard modifiers held now (not those of an event).
    virtual int heldModifiers() const;

private:
    struct Geometry {
        int left;
        int H;
        int C;
    };
    Geometry geometry() const;
    bool ready() const { return memAPI && memAPIReady(); }
    bool samplesDrawable() const;
    int readParameter(CSimpleNotifier_tollan* notifier) const;
    void writeParameter(CSimpleNotifier_tollan* notifier, int value);
    // The first band whose handle contains pos, or -1.
    int bandAt(const QPoint& pos) const;
    int bandBlockCount() const;
    void drawSamples(const SEqCurve& curve, const QColor& colour, QPainter& painter);

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    std::unique_ptr<EqDataStore> m_mainData;
    std::unique_ptr<EqDataStore> m_tempData;
    QList<QColor> m_onColors;
    QList<QColor> m_offColors;
    QList<QRect> m_hitRects;
    QPoint m_grabOffset{-100, -100};
    QPoint m_pressPos{-1, -1};
    bool m_firstMove = false;
    bool m_shiftHeld = false;
    bool m_altHeld = false;
    Drag_State m_dragState = CROSS;
    int m_qBase = 0;
    int m_qReference = 0;
    QCursor m_cursor{Qt::ArrowCursor};
    QPixmap m_crossLrCursorPixmap, m_crossUpDownCursorPixmap, m_upDownCursorPixmap, m_crossCursorPixmap;
    int m_crossLrCursorPixmapCount = 0;
    int m_crossUpDownCursorPixmapCount = 0;
    int m_upDownCursorPixmapCount = 0;
    int m_crossCursorPixmapCount = 0;
    int m_bandCount = 0;
    bool m_dragging = false;
    SINT16 m_currentBand = -1;
    SINT16 m_spotlightBand = -1;
    int m_gainMin = 0;
    int m_gainMax = 0;
    bool m_updatePending = false;
    QPixmap m_pixmap;
    QPixmap m_handleImage;
    int m_nHandleImages = 1;
    QRect m_graphArea;
    int m_realgainMax = 0;
    int m_realgainMin = 0;
    double m_ratioValue = 1.0;
    QList<QPointer<CSimpleNotifier_tollan>> m_notifiers;
    // The keys registered for the notifiers, unregistered by key later.
    QList<UINT32> m_registeredKeys;
};

using CEqCurve = CEqCurve_tollan;
