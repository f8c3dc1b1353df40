#pragma once
// A checkable picture button bound to one parameter. Its pictures (off, on,
// held, disabled) are cut from one sprite sheet; checking it writes the on
// value, unchecking writes 0.
#include "framework/memapi/MemProxy.h"
#include "widgets/CacheServer.h"
#include "widgets/ErasePixmap.h"

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QPushButton>

#include <memory>

class CSimpleNotifier_tollan;
using CSimpleNotifier = CSimpleNotifier_tollan;
class QPainter;

#ifdef Q_MOC_RUN
class COnOffButton : public QPushButton, public TMemProxy_tollan {
#else
class COnOffButton_tollan : public QPushButton, public TMemProxy_tollan {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(bool invertedLogic READ invertedLogic WRITE setInvertedLogic)
    Q_PROPERTY(int boolClipValue READ boolClipValue WRITE setBoolClipValue)
    Q_PROPERTY(bool hasOffState READ hasOffState WRITE setHasOffState)
    Q_PROPERTY(bool disabledUI READ disabledUI WRITE setDisabledUI)
    Q_PROPERTY(bool disableAutoHide READ disableAutoHide WRITE setDisableAutoHide)
    Q_PROPERTY(bool hasDisableImage READ hasDisableImage WRITE setHasDisableImage)
    Q_PROPERTY(bool useTrackingImage READ useTrackingImage WRITE setUseTrackingImage)
    Q_PROPERTY(TOnOffStateTrigger offStateTrigger READ offStateTrigger WRITE setOffStateTrigger)
    Q_PROPERTY(TOnOffStateTrigger onStateTrigger READ onStateTrigger WRITE setOnStateTrigger)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(bool imagesSwapped READ imagesSwapped WRITE setimagesSwapped)
    Q_PROPERTY(QPoint widgetPicDrawPoint READ widgetPicDrawPoint WRITE setWidgetPicDrawPoint)

public:
    enum TOnOffStateTrigger { buttonRelease = 0, buttonPush = 1 };
    Q_ENUM(TOnOffStateTrigger)

    // The button's pictures and settings; shareable through a cache server.
    struct COnOffButton_PD : TCachedData {
        TOnOffStateTrigger onStateTrigger = buttonRelease;
        TOnOffStateTrigger offStateTrigger = buttonRelease;
        int boolClipValue = 0;
        QPixmap combinedImage;
        QPixmap offImage;
        QPixmap onImage;
        QPixmap trackingImage;
        QPixmap disabledImage;
        bool invertedLogic = false;
        bool disableAutoHide = false;
        bool hasDisableImage = false;
        bool useTrackingImage = true;
        bool imagesSwapped = false;
        bool hasOffState = false;
        UINT8 nSubImages = 0;
        UINT8 nImageCategories = 1;
        QPoint widgetPicDrawPoint{0, 0};
    };

    explicit COnOffButton_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    // Unregisters from its observer, so no notification reaches a dead button.
    ~COnOffButton_tollan() override;

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override { return TMemProxy_tollan::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy_tollan::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy_tollan::numDefaultKind(); }
    bool disabledUI() const override { return TMemProxy_tollan::disabledUI(); }
    bool disableAutoHide() const override { return m_pd->disableAutoHide; }
    virtual TOnOffStateTrigger onStateTrigger() const { return m_pd->onStateTrigger; }
    virtual TOnOffStateTrigger offStateTrigger() const { return m_pd->offStateTrigger; }
    virtual void polish();
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);
    // The picture the button shows now.
    virtual QPixmap staticPixmap() const;
    // A subclass answers true to follow the memory's blink phase.
    virtual bool blinkingMode() const { return false; }

    bool invertedLogic() const { return m_pd->invertedLogic; }
    int boolClipValue() const { return m_pd->boolClipValue; }
    bool hasOffState() const { return m_pd->hasOffState; }
    bool hasDisableImage() const { return m_pd->hasDisableImage; }
    bool useTrackingImage() const { return m_pd->useTrackingImage; }
    const QPixmap& combinedImage() const { return m_pd->combinedImage; }
    int nSubImages() const { return m_pd->nSubImages; }
    int nImageCategories() const { return m_pd->nImageCategories; }
    QColor focusColor() const { return QColor(); }
    bool imagesSwapped() const { return m_pd->imagesSwapped; }
    QPoint widgetPicDrawPoint() const { return m_pd->widgetPicDrawPoint; }
    void setWidgetPicDrawPoint(const QPoint& point) { m_pd->widgetPicDrawPoint = point; }
    int currentImage() const { return m_currentImage; }

    // The value that stands for "on": boolClipValue - 1, or 1 without a clip.
    int onValue() const;
    // Sets or clears the held state; answers the previous one.
    bool setClicked(bool clicked);
    bool isClicked() const { return m_clicked; }
    // Toggling no longer writes to the model.
    void disconnectAutomaticObserver();
    // Rebuilds the cached picture from the current state.
    void updateErasePixmap();
    void flushErasePixmap(bool force);
    // Where a press or release counts.
    QRect getMouseJudgeRect() const;
    bool isUseMacOffset() const;
    // The record in use (shared with other buttons when sharedData()).
    const COnOffButton_PD& privateData() const { return *m_pd; }
    bool sharedData() const { return m_shared; }
    CSimpleNotifier_tollan* selectionObject() const;

signals:
    void valueChanged(int value);

public slots:
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override { return TMemProxy_tollan::setNamedAddress(name); }
    void setUndoEnable(bool enable) override { TMemProxy_tollan::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy_tollan::setNumDefaultKind(kind); }
    virtual void handleStateChanged(bool checked);
    void setInvertedLogic(bool inverted) { m_pd->invertedLogic = inverted; }
    void setBoolClipValue(int value) { m_pd->boolClipValue = value; }
    void setHasOffState(bool has) { m_pd->hasOffState = has; }
    void setDisabledUI(bool disabled) override;
    void updateErasePixmapSlot() { updateErasePixmap(); }
    void setDisableAutoHide(bool disable) { m_pd->disableAutoHide = disable; }
    void setOnStateTrigger(TOnOffStateTrigger trigger) { m_pd->onStateTrigger = trigger; }
    void setOffStateTrigger(TOnOffStateTrigger trigger) { m_pd->offStateTrigger = trigger; }
    void setCombinedImage(const QPixmap& image);
    void setnSubImages(int count);
    void setnImageCategories(int count);
    void setFocusColor(const QColor&) {}
    void setHasDisableImage(bool has);
    void setUseTrackingImage(bool use);
    void setimagesSwapped(bool swapped) { m_pd->imagesSwapped = swapped; }
    // Cuts the pictures of the current column out of the sprite sheet.
    void reloadImage();
    // Shows the button on when value is the on value.
    void setNonBoolValue(int value);
    void setSelectionObject(CSimpleNotifier* notifier);
    void setCurrentImage(int id);

protected slots:
    void clickDelayDone();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QPoint correctedPosition(const QPointF& position) const;
    // The on and off pictures with imagesSwapped applied.
    const QPixmap& onPicture() const;
    const QPixmap& offPicture() const;
    bool pushTriggered() const;
    // The current value of the parameter, or of the selection notifier.
    bool currentValue(int& value) const;

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    std::shared_ptr<COnOffButton_PD> m_pd;
    bool m_shared = false;
    bool m_clicked = false;
    bool m_changed = false;
    SINT16 m_currentImage = 0;
    QPointer<CSimpleNotifier_tollan> m_selection;
};

using COnOffButton = COnOffButton_tollan;
