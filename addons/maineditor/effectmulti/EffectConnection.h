#pragma once
// The read-only routing diagram in the middle of the effect pages, drawn like
// the instrument's display: element (or drum key) switches and outputs, the
// insertion wiring and small knobs for the sends, returns and pans. Every
// value is stored; one that belongs to the current display mode is drawn at
// once into the picture, which then becomes the frame's background.
// User-interface thread only.
#include "ui_EffectConnection.h"
#include "widgets/BgFrame.h"

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <array>

class EffectConnection : public CBgFrame_tollan, public Ui::EffectConnection {
    Q_OBJECT

public:
    static constexpr int kElementCount = 8;
    // No mode has been composed yet: nothing is drawn.
    static constexpr int kNoDisplayMode = -1;
    // A small knob's square.
    static constexpr int kKnobSize = 11;

    explicit EffectConnection(QWidget* parent);
    ~EffectConnection() override;

    // 0 multi common, 1 normal voice part, 2 drum voice part, 5 audio input part.
    void setDisplayMode(int mode);
    // Where the small knobs of a mode are drawn.
    static QList<QRect> knobAreas(int mode);
    // Wire 9 (connection 3) is lit while the page shows the first part.
    void setWire9Lit(int partNumber);

    int displayMode() const { return m_displayMode; }
    int wire9PartNumber() const { return m_wire9PartNumber; }
    bool elementSwitch(int element) const;
    int elementOut(int element) const;
    bool insertionOn() const { return m_insertionOn; }
    int effectConnection() const { return m_effectConnection; }
    int sendChorus() const { return m_sendChorus; }
    int chorusPan() const { return m_chorusPan; }
    bool drumKeySwitch() const { return m_drumKeySwitch; }
    const QString& drumKeyName() const { return m_drumKeyName; }
    int drumKeyOut() const { return m_drumKeyOut; }
    int insEfSendChorus() const { return m_insEfSendChorus; }
    const QPixmap& currentPicture() const { return m_currentPicture; }

public slots:
    void setElementSw(int element, bool on);
    void setElementOut1(int value);
    void setElementOut2(int value);
    void setElementOut3(int value);
    void setElementOut4(int value);
    void setElementOut5(int value);
    void setElementOut6(int value);
    void setElementOut7(int value);
    void setElementOut8(int value);
    void setElementOut(int element, int value);
    void setDrumKeySw(bool on);
    void setDrumKeyName(QString name);
    void setDrumKeyOut(int value);
    void setInsertionEffectSw(bool on);
    void setEffectConnection(int value);
    void setDrumKeySendChorus(int value);
    void setDrumKeySendReverb(int value);
    void setInsEfSendChorus(int value);
    void setInsEfSendReverb(int value);
    void setSendChorus(int value);
    void setSendReverb(int value);
    void setChorusToReverb(int value);
    void setChorusPan(int value);
    void setReverbPan(int value);
    void setChorusReturn(int value);
    void setReverbReturn(int value);

private:
    enum class Knob { DrumKeySendChorus, DrumKeySendReverb, InsEfSendChorus, InsEfSendReverb, SendChorus,
                      SendReverb, ChorusToReverb, ChorusPan, ReverbPan, ChorusReturn, ReverbReturn };

    bool composed() const { return m_displayMode != kNoDisplayMode && !m_currentPicture.isNull(); }
    bool insertionWireMode() const { return m_displayMode == 1 || m_displayMode == 2; }
    // Drawing onto the current picture; none repaints by itself.
    void restoreAndDraw(int left, int top, const QPixmap& image, const QRect& source);
    void restoreAndDraw(int left, int top, const QPixmap& image);
    void drawHalf(int left, int top, const QPixmap& image, bool lit);
    void drawKnob(int left, int top, int value, const QPixmap& strip);
    void apply();

    void drawElementRow(int element);
    void drawElementArrow(int element);
    void drawDrumKeyRow();
    void drawDrumKeyArrow();
    void drawDrumKeyName();
    const QPixmap& arrow(bool on, int output) const;
    // Draws the knob if the current mode shows it; answers whether it did.
    bool drawKnobOfMode(Knob knob);
    int& knobValue(Knob knob);
    void setKnob(Knob knob, int value);
    void drawInsertionWire(const char* image);

    int m_wire9PartNumber = 0;
    std::array<bool, kElementCount> m_elementSwitch{};
    std::array<int, kElementCount> m_elementOut{};
    bool m_drumKeySwitch = false;
    QString m_drumKeyName;
    int m_drumKeyOut = 0;
    bool m_insertionOn = false;
    int m_effectConnection = 0;
    int m_drumKeySendChorus = 0;
    int m_drumKeySendReverb = 0;
    int m_insEfSendChorus = 0;
    int m_insEfSendReverb = 0;
    int m_sendChorus = 0;
    int m_sendReverb = 0;
    int m_chorusToReverb = 0;
    int m_chorusPan = 63;
    int m_reverbPan = 63;
    int m_chorusReturn = 0;
    int m_reverbReturn = 0;
    QPixmap m_currentPicture;
    QPixmap m_basePicture;
    QPixmap m_knobLeftImage;
    QPixmap m_knobCenterImage;
    QPixmap m_lcdSwitchImage;
    // [off, on] x [orange thru, green insertion A, blue insertion B]
    std::array<std::array<QPixmap, 3>, 2> m_arrowImages;
    int m_displayMode = kNoDisplayMode;
};
