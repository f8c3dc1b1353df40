#pragma once
// The envelope graph of the element pages: the stages of a pitch, filter or
// amplitude envelope (or a drum key's amplitude envelope) as break points,
// each stage's time horizontal and its level vertical. The amplitude layouts
// follow a model parameter (the half-damper switch): with it set the graph
// gains the sustain-time point and a shaded triangle.
#include "widgets/GraphEditor.h"

#ifdef Q_MOC_RUN
class CEnvelopeEdit : public CGraphEdit_tollan {
#else
class CEnvelopeEdit_tollan : public CGraphEdit_tollan {
#endif
    Q_OBJECT
    Q_PROPERTY(EnvType envelopeType READ envelopeType WRITE setEnvelopeType)
    Q_PROPERTY(int alpha READ alpha WRITE setAlpha)

public:
    enum EnvType : int { kPitch = 0, kAmplitude = 1, kAmplitudeHold = 2, kFilter = 3, kDrumAmplitude = 4 };
    Q_ENUM(EnvType)

    // Stage widths in pixels: the time of a stage is drawn over 0 to this.
    static constexpr int kPitchFilterSpan = 50;
    static constexpr int kAmplitudeSpan = 62;
    // The sustain segment's fixed length.
    static constexpr int kSustainLength = 45;

    explicit CEnvelopeEdit_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CEnvelopeEdit_tollan() override;

    EnvType envelopeType() const {
        return m_envelopeType;
    }
    void setEnvelopeType(EnvType type);
    int alpha() const {
        return m_alpha;
    }
    void setAlpha(int alpha);
    CSimpleNotifier_tollan* kindNotifier() const {
        return m_kindNotifier;
    }

    void readyGraph(EnvType type);
    void polish() override;
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

public slots:
    void setAmplituedKind(int kind);
    HRESULT setNamedAddress(const QString& list) override;
    void UpdatePoints(PointList& list) override;
    void DrawLines(QPainter& painter, PointList& list) override;

private:
    void pitchFilterInitGraph();
    void amplitudeInitGraph();
    void drumAmplitudeInitGraph();
    bool isAmplitudeLayout() const {
        return m_envelopeType == kAmplitude || m_envelopeType == kAmplitudeHold;
    }
    // The notifier at a position of the list; null beyond it.
    CSimpleNotifier_tollan* notifierAt(int index) const {
        return notifiers.value(index, nullptr);
    }

    EnvType m_envelopeType = kFilter;
    SINT32 m_alpha = 0;
    CSimpleNotifier_tollan* m_kindNotifier = nullptr;
};

using CEnvelopeEdit = CEnvelopeEdit_tollan;
