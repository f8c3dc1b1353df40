#pragma once
// The LFO display of the part-common and element LFO pages: two to four
// handles for the stage times (delay, fade-in, hold, fade-out), each bound to
// one time parameter and dragged sideways, and above them a picture of the
// wave: the chosen shape shifted by the phase, repeated at a density that
// follows the speed, faded in and out by the stage times. The wave is a
// picture only; it writes nothing.
#include "widgets/GraphEditor.h"

#include <QList>
#include <QPolygon>

#include <array>

#ifdef Q_MOC_RUN
class CCommonLFO : public CGraphEdit_tollan {
#else
class CCommonLFO_tollan : public CGraphEdit_tollan {
#endif
    Q_OBJECT
    Q_PROPERTY(HANDLEMODE handleCount READ handleCount WRITE setHandleCount)

public:
    enum HANDLEMODE : int { k2Handle = 2, k3Handle = 3, k4Handle = 4 };
    Q_ENUM(HANDLEMODE)

    static constexpr int kTableSize = 256;
    static constexpr int kUserValueCount = 16;
    static constexpr int kFlatWave = 15;
    static constexpr int kUserWave = 12;
    using WaveTable = std::array<SINT32, kTableSize>;

    explicit CCommonLFO_tollan(QWidget* parent = nullptr, const char* name = nullptr);

    HANDLEMODE handleCount() const {
        return m_handleCount;
    }
    void setHandleCount(HANDLEMODE mode) {
        m_handleCount = mode;
    }
    int wave() const {
        return m_wave;
    }
    int phase() const {
        return m_phase;
    }
    int userStepCount() const {
        return m_userSteps;
    }
    int slope() const {
        return m_userSlope;
    }
    int playMode() const {
        return m_playMode;
    }
    float interval() const {
        return m_interval;
    }
    int tempoSpeed() const {
        return m_tempoSpeed;
    }
    const QList<SINT32>& userValueList() const {
        return m_userValues;
    }
    bool updatePending() const {
        return m_updatePending;
    }
    // Deferred redraws served so far.
    int graphUpdateCount() const {
        return m_graphUpdates;
    }
    // Written by the page before it calls changeSpeed; the picture ignores it.
    bool tempoSync = false;

    void InitGraph(HANDLEMODE mode);
    void polish() override;
    void checkHandleValue() override;
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    // ---- Wave construction and the rules of the picture ---------------------------
    // The built-in table of a wave (0 to 14 but 12); zeros for any other.
    static WaveTable builtInTable(int wave);
    // The selected wave (user wave built from the user values), rotated by
    // the phase offset.
    WaveTable selectCreateTable() const;
    WaveTable createUserTable() const;
    // All zeros, or with play mode 1 the rotated table's first value (waves
    // 0, 1 and 9) or its last value (the others).
    WaveTable followUpTable(const WaveTable& table) const;
    // The sampled wave before the stage envelope.
    QPolygon createBasicVirtualGraph() const;
    // The stage envelope applied to a sampled wave: the polyline drawn.
    QPolygon calculationGraphDraw(const QPolygon& wave) const;
    int getHeightCenter() const {
        return graphHeight() / 2;
    }
    static double getGraphYLengthHalf() {
        return 20.0;
    }
    bool isRandomWave() const {
        return m_wave == 10 || m_wave == 11;
    }
    bool isSQUWave() const {
        return m_wave >= 4 && m_wave <= 8;
    }
    bool isFirstLast() const {
        return !(m_wave == 0 || m_wave == 1 || m_wave == 9);
    }
    static int refNextArrayNo(int i) {
        return i + 1 >= kTableSize ? 0 : i + 1;
    }
    bool isEqualSpeedInterval(int n) const {
        return n >= m_interval / 2;
    }
    bool getWaveMaxMin(SINT32& max, SINT32& min) const;
    bool isForUserLfoChecker(int i) const;

    // The colour and width of the wave's pen.
    static constexpr QRgb kWaveColor = 0xFFCC6600;
    static constexpr int kWavePenWidth = 2;

public slots:
    void changeWave(int v);
    void changeInterval(int v);
    void changePhase(int index);
    void changePlaymode(int mode);
    void userValues(QList<int>& values);
    void userSlope(int slope);
    void userStep(int index);
    void graphUpdate();
    void changeSpeed(bool on);
    void changeTempoSpeed(int v);
    void process(const Q_UINT8* data, int kind, Q_UINT32 extra) override;
    void createValueText(const GraphPoint& point, QString& text) override;
    void UpdatePoints(PointList& list) override;
    void DrawLines(QPainter& painter, PointList& list) override;

protected:
    void placeLabel(QRect& rect, const GraphPoint& point) const override;

private:
    void redraw();
    void pointCalculation(QPolygon& line, SINT32 value, int x) const;
    bool isWaveExtreme(SINT32 value) const;

    SINT32 m_wave = kFlatWave;
    SINT32 m_phase = 0;
    SINT32 m_userSteps = 0;
    SINT32 m_userSlope = 0;
    HANDLEMODE m_handleCount = k4Handle;
    float m_interval = 1.0f;
    QList<SINT32> m_userValues = QList<SINT32>(kUserValueCount, 0);
    SINT32 m_playMode = 0;
    SINT32 m_tempoSpeed = 0;
    bool m_updatePending = false;
    int m_graphUpdates = 0;
    // Keeps the hold rule from undoing a rebuild that must outlive one read.
    bool m_holdRuleSuspended = false;
};

using CCommonLFO = CCommonLFO_tollan;
