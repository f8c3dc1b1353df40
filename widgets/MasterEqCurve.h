#pragma once
// The multi's five-band master EQ graph: per band a gain, frequency and Q,
// and for the first and last band a shape (shelf or peak). The drawing,
// dragging and binding live in the EQ curve base; this class supplies the
// address layout, the value conversions, the band shapes and the colours.
#include "widgets/EqCurve.h"
#include "widgets/ErasePixmap.h"

#include <array>

// Master EQ Q parameter (0 to 120) -> width index of the peak curves: the
// width whose Q lies nearest to value / 10 on a logarithmic scale.
inline constexpr std::array<UINT8, 121> eqMasterQWidthTable{
    0,  0,  6,  10, 12, 14, 16, 17, 18, 19, 20, 21, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 27, 28,
    28, 28, 29, 29, 29, 30, 30, 30, 30, 31, 31, 31, 31, 32, 32, 32, 32, 32, 33, 33, 33, 33, 33, 34, 34,
    34, 34, 34, 35, 35, 35, 35, 35, 35, 35, 36, 36, 36, 36, 36, 36, 36, 37, 37, 37, 37, 37, 37, 37, 37,
    38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 40, 40, 40, 40, 40,
    40, 40, 40, 40, 40, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 42, 42, 42, 42, 42, 42};

// The bindings of one band; null where the band has no such parameter.
struct EqBandNotifiers {
    CSimpleNotifier_tollan* frequency = nullptr;
    CSimpleNotifier_tollan* gain = nullptr;
    CSimpleNotifier_tollan* q = nullptr;
    CSimpleNotifier_tollan* shape = nullptr;
};

#ifdef Q_MOC_RUN
class CMasterEqCurve : public CEqCurve_tollan {
#else
class CMasterEqCurve_tollan : public CEqCurve_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;

public:
    explicit CMasterEqCurve_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CMasterEqCurve_tollan() override;

    void polish() override;
    QPixmap erasePixmap() const override { return m_erasePixmap; }
    bool erasePixmapDirty() const override { return m_erasePixmapDirty; }
    void setErasePixmapDirty(bool dirty) override { m_erasePixmapDirty = dirty; }
    void flushErasePixmap(bool force);
    void updateErasePixmap() { setErasePixmapDirty(true); }

    bool isSetShaParameter(int band) override;
    bool isSetQParameter(QPoint point) override;
    bool isQCursor() override;
    CSimpleNotifier_tollan* getGainIndex(int band) override;
    CSimpleNotifier_tollan* getFreqIndex(int band) override;
    CSimpleNotifier_tollan* getQIndex(int band) override;
    CSimpleNotifier_tollan* getShaIndex(int band);
    int getShaParameter(int band);
    QList<CSimpleNotifier_tollan*> getSimpleList() override;
    void setGain(unsigned char value, EQBand band) override;
    void setQ(unsigned char value, EQBand band) override;
    void setShape(unsigned char shape, EQBand band);
    void setLinesColor() override;
    void setBandDefaultParameter() override;
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    const QList<EqBandNotifiers>& bandAddressList() const { return m_bands; }

public slots:
    HRESULT setNamedAddress(const QString& name) override;

protected:
    bool event(QEvent* event) override;

private:
    bool endBand(int band) const;

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    QList<EqBandNotifiers> m_bands;
};

using CMasterEqCurve = CMasterEqCurve_tollan;
