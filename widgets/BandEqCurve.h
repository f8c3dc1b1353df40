#pragma once
// The three-band EQ of a multi part (low shelf, peak with a Q, high shelf)
// and the two-band EQ of a voice element, whose EQ type switches between two
// shelves, one peak, a fixed boost line and a flat line. Both draw through
// the EQ curve base.
#include "widgets/EqCurve.h"
#include "widgets/ErasePixmap.h"

#include <array>

// Q or resonance parameter (0 to 31) -> width index of the peak curves
// (Q 0.7 for 0 up to Q 10 for 31).
inline constexpr std::array<UINT8, 32> eqPartQWidthTable{17, 18, 18, 19, 20, 21, 22, 23, 23, 24, 24,
                                                         25, 26, 27, 28, 28, 29, 30, 31, 31, 32, 33,
                                                         33, 34, 35, 36, 37, 37, 38, 39, 39, 40};

// One band's bindings: frequency then gain.
struct EqFreqGainNotifiers {
    CSimpleNotifier_tollan* frequency = nullptr;
    CSimpleNotifier_tollan* gain = nullptr;
};

// What the three- and two-band graphs share: the address layout (the Q
// first, then frequency and gain per band), the conversions and the erase
// pixmap of their own.
class CBandEqCurveBase_tollan : public CEqCurve_tollan {
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;

public:
    explicit CBandEqCurveBase_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CBandEqCurveBase_tollan() override;

    QPixmap erasePixmap() const override { return m_erasePixmap; }
    bool erasePixmapDirty() const override { return m_erasePixmapDirty; }
    void setErasePixmapDirty(bool dirty) override { m_erasePixmapDirty = dirty; }
    void flushErasePixmap(bool force);
    void updateErasePixmap() { setErasePixmapDirty(true); }

    CSimpleNotifier_tollan* getGainIndex(int band) override;
    CSimpleNotifier_tollan* getFreqIndex(int band) override;
    QList<CSimpleNotifier_tollan*> getSimpleList() override;
    void setGain(unsigned char value, EQBand band) override;
    void setQ(unsigned char value, EQBand band) override;

    CSimpleNotifier_tollan* qNotifier() const { return m_qNotifier; }
    const QList<EqFreqGainNotifiers>& bandAddressList() const { return m_bands; }

public slots:
    HRESULT setNamedAddress(const QString& name) override;

protected:
    bool event(QEvent* event) override;
    // Bound, connected, a valid address, a band selected and bands to select.
    bool addressListReady() const;

private:
    void destroyNotifiers();

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    CSimpleNotifier_tollan* m_qNotifier = nullptr;
    QList<EqFreqGainNotifiers> m_bands;
};

#ifdef Q_MOC_RUN
class C3BandEqCurve : public CBandEqCurveBase_tollan {
#else
class C3BandEqCurve_tollan : public CBandEqCurveBase_tollan {
#endif
    Q_OBJECT

public:
    explicit C3BandEqCurve_tollan(QWidget* parent = nullptr, const char* name = nullptr);

    void polish() override;
    CSimpleNotifier_tollan* getQIndex(int band) override;
    void setLinesColor() override;
    void setBandDefaultParameter() override;
    QList<IMemAPI::TSingleAddress*> getAddressList() override;
};

#ifdef Q_MOC_RUN
class C2BandEqCurve : public CBandEqCurveBase_tollan {
#else
class C2BandEqCurve_tollan : public CBandEqCurveBase_tollan {
#endif
    Q_OBJECT

public:
    explicit C2BandEqCurve_tollan(QWidget* parent = nullptr, const char* name = nullptr);

    void polish() override;
    CSimpleNotifier_tollan* getQIndex(int band) override;
    int getFreqMaxParameter(int band) override;
    int getFreqMinParameter(int band) override;
    void drawBoostLine(QPainter& painter) override;
    bool isDrawEqLine() override;
    bool isDrawHandle(int band) override;
    bool isSetTypeParameter() override;
    bool isSetQParameter(QPoint point) override;
    bool isQCursor() override;
    void setLinesColor() override;
    void setBandDefaultParameter() override;
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    int getTypeParameter() const { return m_eqType; }
    void setType(unsigned char type);
    void setCustomMinMax(bool on, int minimum, int maximum);
    bool customRange() const { return m_customRange; }

public slots:
    void setTypeParameter(int type);

private:
    int m_eqType = 0;
    bool m_customRange = false;
    int m_customMax = 0;
    int m_customMin = 0;
};

using C3BandEqCurve = C3BandEqCurve_tollan;
using C2BandEqCurve = C2BandEqCurve_tollan;
