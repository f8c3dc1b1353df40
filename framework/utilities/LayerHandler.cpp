/*
 * Shows and folds the layers of a window through a bit mask, offers this in a context menu, and
 * keeps a default mask in the user's settings. CLayerData holds the widgets, names and mask, where
 * a set bit means shown. A context-menu event passes through eventFilter and findLayer to
 * runLayerMenu, which has populateLayerMenu fill a menu and then runs it. The chosen command acts
 * on the layer owner that is the handler's parent, so a handler without such a parent changes
 * nothing. setDefault and applyDefaultLayering write and read the mask under a key built from the
 * owner's name.
 */
#include "framework/utilities/LayerHandler.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPoint>
#include <QSettings>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <limits>

namespace {

constexpr UINT32 kAllLayersShown = 0xFFFFFFFFu;

// The store keeps the mask as a signed integer; a value written unsigned is read too.
constexpr qlonglong kLowestStoredMask = std::numeric_limits<SINT32>::min();
// Both the signed and the unsigned spelling of a mask fit the range: -1 and 4294967295 are
// accepted, 4294967296 is not.
constexpr qlonglong kHighestStoredMask = std::numeric_limits<UINT32>::max();

// The user scope is written, since an ordinary user cannot write the system
// scope here; reading it falls back to a default stored in the system scope.
// The ini format is the native one on this platform, named so its paths are
// the ones QSettings::setPath redirects.
constexpr QSettings::Scope kLayeringScope = QSettings::UserScope;

// Deletes a pop-up menu after it ran, unless its parent widget took it along.
class MenuGuard {
public:
    explicit MenuGuard(QMenu* menu) : menu_(menu) {}
    // If the parent widget already destroyed the menu, the QPointer is null and the delete does
    // nothing.
    ~MenuGuard() { delete menu_.data(); }
    // A copy's destructor would delete the menu while the other guard still uses it.
    MenuGuard(MenuGuard const&) = delete;
    MenuGuard& operator=(MenuGuard const&) = delete;
    QMenu* get() const { return menu_.data(); }

private:
    QPointer<QMenu> menu_;
};

}  // namespace

layerBase_tollan::layerBase_tollan(const QString& name) : m_layerOwnerName(name) {}

layerBase_tollan::~layerBase_tollan() = default;

// A negative index gives 0, a bit that matches nothing: isFolded then reports true and setFolded
// leaves the mask alone. Indexes from kMaskBits on wrap round and share bits with lower ones.
UINT32 CLayerData::layerBit(int index) {
    if (index < 0) return 0;
    return UINT32(1) << (index % kMaskBits);
}

// A null widget is skipped entirely, which keeps widgets and names at the same length and index.
// With shown false the layer's bit is left as it was, not cleared.
void CLayerData::appendUILayer(QWidget* widget, bool shown, const char* name) {
    if (!widget) return;
    widgets.append(widget);
    names.append(name ? QString::fromUtf8(name) : widget->objectName());
    if (shown) mask |= UINT32(1) << ((widgets.size() - 1) % kMaskBits);
}

bool CLayerData::isFolded(int index) const {
    return (mask & layerBit(index)) == 0;
}

// Example: with mask 0xFFFFFFFF, folding the layer whose bit is 8 leaves 0xFFFFFFF7; unfolding it
// sets the bit again.
void CLayerData::setFolded(int index, bool folded) {
    UINT32 const bit = layerBit(index);
    if (folded)
        mask &= ~bit;
    else
        mask |= bit;
}

CLayerHandler::CLayerHandler(QObject* parent) : QObject(parent) {}

CLayerHandler::~CLayerHandler() = default;

// Organization and application name together select the settings file, so changing either string
// leaves defaults stored earlier unread.
const char* CLayerHandler::settingsOrganization() {
    return "NeblaTollanEditor";
}

const char* CLayerHandler::settingsApplication() {
    return "Merrow Editor Component";
}

// The slashes form groups in QSettings: an owner named "Main" gets
// "Main/Preferences/LayerDefault".
QString CLayerHandler::defaultLayeringKey(const QString& ownerName) {
    return ownerName + QStringLiteral("/") + QStringLiteral("Preferences") + QStringLiteral("/") +
           QStringLiteral("LayerDefault");
}

// The cast goes sideways from QObject to layerBase_tollan, so it succeeds for a parent that
// derives from both and gives null otherwise.
layerBase_tollan* CLayerHandler::getCurrentLayerBase() {
    return dynamic_cast<layerBase_tollan*>(parent());
}

// The search starts with the object itself and climbs the parents, so the nearest layer owner
// wins.
layerBase_tollan* CLayerHandler::findLayer(QObject* object) {
    for (QObject* candidate = object; candidate; candidate = candidate->parent()) {
        if (auto* owner = dynamic_cast<layerBase_tollan*>(candidate)) return owner;
    }
    return nullptr;
}

void CLayerHandler::setBitMask(layerBase_tollan* owner, unsigned mask) {
    if (owner) owner->setLayerMask(mask);
}

// Without an owner the result is 0, the same value as a mask with all layers folded.
unsigned CLayerHandler::getBitMask(layerBase_tollan* owner) {
    return owner ? owner->getLayerMask() : 0u;
}

void CLayerHandler::changeLayer(int index) {
    layerBase_tollan* owner = getCurrentLayerBase();
    if (!owner) return;
    // getLayerName takes a pointer and could write through it, so it gets a copy and index stays
    // intact for the toggle.
    int query = index;
    if (index < 0 || index >= kMaxLayers || !owner->getLayerName(&query)) {
        qWarning("CLayerHandler::changeLayer: %d is not a layer of \"%s\"", index,
                 qUtf8Printable(owner->layerOwnerName()));
        return;
    }
    owner->setLayerFolded(index, !owner->isLayerFolded(index));
}

void CLayerHandler::showAll() {
    setBitMask(getCurrentLayerBase(), kAllLayersShown);
}

void CLayerHandler::foldAll() {
    setBitMask(getCurrentLayerBase(), 0u);
}

void CLayerHandler::setDefault() {
    layerBase_tollan* owner = getCurrentLayerBase();
    if (!owner) return;
    if (owner->layerOwnerName().isEmpty()) {
        // An empty name would share one key among every unnamed window.
        qWarning("CLayerHandler::setDefault: the layer owner has no name; default layering not stored");
        return;
    }
    QSettings settings(QSettings::IniFormat, kLayeringScope, QString::fromLatin1(settingsOrganization()),
                       QString::fromLatin1(settingsApplication()));
    QString const key = defaultLayeringKey(owner->layerOwnerName());
    // The cast keeps the bit pattern: a mask of 0xFFFFFFFF is stored as -1.
    settings.setValue(key, static_cast<int>(static_cast<SINT32>(getBitMask(owner))));
    // QSettings buffers writes, so a failure to write the file shows in status() only after the
    // sync.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning("CLayerHandler::setDefault: could not store \"%s\" in %s (status %d)", qUtf8Printable(key),
                 qUtf8Printable(settings.fileName()), int(settings.status()));
}

void CLayerHandler::applyDefaultLayering(layerBase_tollan* owner) {
    if (!owner) return;
    if (owner->layerOwnerName().isEmpty()) return;
    QSettings settings(QSettings::IniFormat, kLayeringScope, QString::fromLatin1(settingsOrganization()),
                       QString::fromLatin1(settingsApplication()));
    QString const key = defaultLayeringKey(owner->layerOwnerName());
    // A missing key must differ from a stored 0, which folds the layers; without the key the
    // present layering stays.
    if (!settings.contains(key)) return;
    QVariant const stored = settings.value(key, 0);
    bool ok = false;
    qlonglong const value = stored.toLongLong(&ok);
    if (!ok || value < kLowestStoredMask || value > kHighestStoredMask) {
        qWarning("CLayerHandler::applyDefaultLayering: \"%s\" holds \"%s\", not a 32-bit layer mask; layering kept",
                 qUtf8Printable(key), qUtf8Printable(stored.toString()));
        return;
    }
    // The conversion wraps modulo 2 to the power of 32, so a stored -1 becomes 0xFFFFFFFF again.
    setBitMask(owner, static_cast<UINT32>(value));
}

bool CLayerHandler::populateLayerMenu(QMenu* menu, layerBase_tollan* owner) {
    if (!menu) return false;
    // Clearing comes before the owner check, so a reused menu keeps no commands of an earlier
    // owner even when the result is false.
    menu->clear();
    if (!owner) return false;

    // The commands act on the handler's own window: let the owner's handler fill the menu.
    CLayerHandler* ownersHandler = owner->layerHandler();
    if (ownersHandler && ownersHandler != this) return ownersHandler->populateLayerMenu(menu, owner);

    QAction* showAllAction = menu->addAction(tr("Show All"));
    connect(showAllAction, &QAction::triggered, this, &CLayerHandler::showAll);
    QAction* foldAllAction = menu->addAction(tr("Fold All"));
    connect(foldAllAction, &QAction::triggered, this, &CLayerHandler::foldAll);
    menu->addSeparator();

    int layers = 0;
    for (int index = 0; index < kMaxLayers; ++index) {
        int query = index;
        const char* name = owner->getLayerName(&query);
        // The first missing name ends the list, so an owner must number its layers without gaps
        // from 0.
        if (!name) break;
        QString label = QString::fromUtf8(name);
        // A layer named "left_panel" appears as "Show left-panel"; the owner's own name is not
        // changed.
        label.replace(QLatin1Char('_'), QLatin1Char('-'));
        QAction* action = menu->addAction(tr("Show %1").arg(label));
        // index is captured by value because the loop variable changes and is gone when the action
        // fires.
        connect(action, &QAction::triggered, this, [this, index] { changeLayer(index); });
        action->setCheckable(true);
        action->setChecked(!owner->isLayerFolded(index));
        ++layers;
    }
    if (layers == kMaxLayers) {
        int query = kMaxLayers;
        // One query past the limit tells exactly kMaxLayers layers from a longer list.
        if (owner->getLayerName(&query))
            qWarning("CLayerHandler::populateLayerMenu: \"%s\" has more than %d layers; only %d are listed",
                     qUtf8Printable(owner->layerOwnerName()), kMaxLayers, kMaxLayers);
    }

    if (layers == 0) {
        showAllAction->setEnabled(false);
        foldAllAction->setEnabled(false);
    }
    return layers > 0;
}

// Returns true once the menu has run, even if nothing was chosen, and false without opening it
// when there are no layers to list.
bool CLayerHandler::runLayerMenu(QWidget* on, layerBase_tollan* owner, const QPoint& position) {
    MenuGuard const menu(new QMenu(on));
    if (!populateLayerMenu(menu.get(), owner)) return false;
    QList<QAction*> const actions = menu.get()->actions();
    QAction* first = actions.isEmpty() ? nullptr : actions.first();
    // The menu opens with its first item current, as a keyboard-opened menu does.
    QMenu* const shown = menu.get();
    connect(shown, &QMenu::aboutToShow, shown, [shown, first] { shown->setActiveAction(first); });
    shown->exec(position);
    // The window, and this handler with it, may be gone now.
    return true;
}

// position is in global coordinates, as exec expects. A null owner, or one that is no widget,
// gives false.
bool CLayerHandler::executeLayerMenu(layerBase_tollan* owner, const QPoint& position) {
    auto* widget = dynamic_cast<QWidget*>(owner);
    if (!widget) return false;
    return runLayerMenu(widget, owner, position);
}

bool CLayerHandler::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    layerBase_tollan* owner = findLayer(widget);
    if (!owner) return false;
    // The type check above makes this cast valid. A true result consumes the event; with false it
    // goes on to the widget's own handling.
    return runLayerMenu(widget, owner, static_cast<QContextMenuEvent*>(event)->globalPos());
}
