#pragma once
// Named layers of an editor window that the user shows or folds away, the
// layer menu, and the window's default layering in the settings store.
#include "tollan_types.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class CLayerHandler;
class QMenu;
class QPoint;
class QWidget;

// Implemented by a window that owns layers. The owner's name keys its settings.
class layerBase_tollan {
public:
    explicit layerBase_tollan(const QString& name = QString());
    virtual ~layerBase_tollan();

    // The name of the layer at *index, or null past the last layer.
    virtual const char* getLayerName(int* index) = 0;
    virtual bool isLayerFolded(int index) = 0;
    virtual void setLayerFolded(int index, bool folded) = 0;
    virtual void setLayerMask(unsigned mask) = 0;
    virtual unsigned getLayerMask() = 0;
    virtual CLayerHandler* layerHandler() = 0;

    const QString& layerOwnerName() const { return m_layerOwnerName; }
    void setLayerOwnerName(const QString& name) { m_layerOwnerName = name; }

protected:
    layerBase_tollan(const layerBase_tollan&) = default;
    layerBase_tollan& operator=(const layerBase_tollan&) = default;

private:
    QString m_layerOwnerName;
};

// The layers of one window. The mask has bit i set when layer i is shown.
struct CLayerData {
    static constexpr int kMaskBits = 32;

    QList<QPointer<QWidget>> widgets;  // not owned: the window's children
    QStringList names;
    UINT32 mask = 0;

    void appendUILayer(QWidget* widget, bool shown, const char* name);

    // The mask bit of a layer; indexes past the mask wrap as appendUILayer does,
    // a negative index has no bit.
    static UINT32 layerBit(int index);
    bool isFolded(int index) const;
    void setFolded(int index, bool folded);
};

class CLayerHandler : public QObject {
    Q_OBJECT
public:
    // The most layers the menu lists: one per bit of the mask.
    static constexpr int kMaxLayers = CLayerData::kMaskBits;

    explicit CLayerHandler(QObject* parent);
    ~CLayerHandler() override;

    layerBase_tollan* getCurrentLayerBase();
    static layerBase_tollan* findLayer(QObject* object);
    static void setBitMask(layerBase_tollan* owner, unsigned mask);
    static unsigned getBitMask(layerBase_tollan* owner);

    void applyDefaultLayering(layerBase_tollan* owner);
    bool populateLayerMenu(QMenu* menu, layerBase_tollan* owner);
    bool executeLayerMenu(layerBase_tollan* owner, const QPoint& position);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Settings store of the default layering, and the key of one owner's default.
    static const char* settingsOrganization();
    static const char* settingsApplication();
    static QString defaultLayeringKey(const QString& ownerName);

public slots:
    void changeLayer(int index);
    void showAll();
    void foldAll();
    void setDefault();

private:
    bool runLayerMenu(QWidget* on, layerBase_tollan* owner, const QPoint& position);
};
