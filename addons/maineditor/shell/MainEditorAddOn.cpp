#include "addons/maineditor/shell/MainEditorAddOn.h"

#include "IClientServices.h"
#include "IMemAPI.h"
#include "addons/maineditor/shell/FontSubstitution.h"
#include "addons/maineditor/shell/MainEditorConstants.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "framework/utilities/DocumentFramework.h"
#include "framework/utilities/Utilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QString>
#include <QThread>
#include <QWidget>

#include <dlfcn.h>

namespace {

struct MainEditorCommandRow {
    const char* menu;     // null: the command has no menu item
    const char* item;
    const char* shortcut;
    UINT16 menuOrder;
    UINT16 itemOrder;
    bool separatorBefore;
};

// Commands 1 to 8; texts are translated in the add-on's own context.
constexpr MainEditorCommandRow kMainEditorCommands[mainEditorAddOn_tollan::kCommandCount] = {
    {nullptr, nullptr, nullptr, 2100, 2100, false},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Undo"), "Ctrl+Z", 200, 100,
     false},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Redo"), "Ctrl+Y", 200, 200,
     false},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Copy"), "Ctrl+C", 200, 300,
     true},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Paste"), "Ctrl+V", 200, 400,
     false},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Mixing Compare"), "Ctrl+M",
     200, 1000, true},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Voice Compare"), "Ctrl+P",
     200, 1100, false},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Help"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Manual"), "F1", 500, 100,
     false},
};

QString mainEditorAddOnTr(const char* text)
{
    return QCoreApplication::translate("mainEditorAddOn", text);
}

} // namespace

mainEditorAddOn_tollan::mainEditorAddOn_tollan(IUnknown* outerObject, CFUUIDBytes factoryId, bool registerInstance)
    : AddOnObject_tollan(outerObject, factoryId, registerInstance,
                         AddOnIdentity_tollan{kMainEditorAddOnClassId, "NEBLA-TOLLAN Editor", kCommandCount}),
      m_ahead(std::make_shared<AheadLink>())
{
    m_ahead->addOn = this;
}

mainEditorAddOn_tollan::~mainEditorAddOn_tollan()
{
    // The queued work is this module's code: it goes now, not with the application.
    NS_Utilities_tollan::dropStartWork(this);
    {
        const std::lock_guard<std::mutex> lock(m_ahead->mutex);
        m_ahead->addOn = nullptr;
    }
    m_ahead.reset();
    // A window goes on its own thread: a release elsewhere hands it over.
    if (MainEditorIEditorExtensions_tollan* window = m_preparedWindow.data()) {
        if (window->thread() == QThread::currentThread())
            delete window;
        else
            window->deleteLater();
    }
}

void mainEditorAddOn_tollan::prepareWindowAhead()
{
    NS_Utilities_tollan::queueStartWork([link = std::weak_ptr<AheadLink>(m_ahead)] {
        const std::shared_ptr<AheadLink> held = link.lock();
        if (!held)
            return;
        const std::lock_guard<std::mutex> lock(held->mutex);
        if (held->addOn)
            held->addOn->prepareWindow();
    }, this);
}

void mainEditorAddOn_tollan::prepareWindow()
{
    if (m_preparedWindow || mainWindow)
        return;
    // As command 1 makes it; the host's services come when it is handed out.
    NS_MainEditor_tollan::installFontSubstitutions();
    m_preparedWindow = NS_MainEditor_tollan::createMainEditorWindow(this, nullptr);
}

MainEditorIEditorExtensions_tollan* mainEditorAddOn_tollan::preparedWindow() const
{
    return m_preparedWindow.data();
}

HRESULT mainEditorAddOn_tollan::attachEditor(IMemAPI* memory, IClientServices* services)
{
    mainWindow = nullptr;
    return AddOnObject_tollan::attachEditor(memory, services);
}

void mainEditorAddOn_tollan::describeCommand(int index, AddOnMenuEntry& entry)
{
    const MainEditorCommandRow& row = kMainEditorCommands[index - 1];
    if (!row.menu) {
        entry.flags |= NS_AddOnFlags_tollan::kPageCommand | NS_AddOnFlags_tollan::kKeepOnClose;
        return;
    }
    entry.shortcut = new QKeySequence(QString::fromLatin1(row.shortcut));
    entry.menuPath = new QString(mainEditorAddOnTr(row.menu) + QStringLiteral("[/]") + mainEditorAddOnTr(row.item));
    entry.menuOrder = row.menuOrder;
    entry.itemOrder = row.itemOrder;
    entry.flags |= NS_AddOnFlags_tollan::kPlainAction;
    if (row.separatorBefore)
        entry.flags |= NS_AddOnFlags_tollan::kSeparatorBefore;
}

QWidget* mainEditorAddOn_tollan::performCommand(int index, int* result)
{
    QObject* companion = memAPI ? memAPI->MAPI_qself() : nullptr;
    const bool editorCore = dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(companion) != nullptr;
    if (!editorCore || !hostServices || !isCommand(index)) {
        answer(result, E_FAIL);
        return nullptr;
    }
    switch (index) {
    case 1: {
        NS_MainEditor_tollan::installFontSubstitutions();
        MainEditorIEditorExtensions_tollan* window = m_preparedWindow.data();
        m_preparedWindow = nullptr;
        if (window)
            window->setHostServices(hostServices);
        else
            window = NS_MainEditor_tollan::createMainEditorWindow(this, hostServices);
        mainWindow = window;
        NS_Utilities_tollan::decodePicturesAhead(window, aheadPictures());
        answer(result, S_OK);
        return window;
    }
    case 2:
    case 3:
        answer(result, memAPI->MAPI_performUndoRedo(index == 2));
        return nullptr;
    case 4:
    case 5:
    case 6:
    case 7:
        // Without a window these do nothing, and that is no failure.
        if (MainEditorIEditorExtensions_tollan* window = mainWindow.data()) {
            if (index == 4)
                window->doCopy();
            else if (index == 5)
                window->doPaste();
            else if (index == 6)
                window->doMultiCompare();
            else
                window->doVoiceCompare();
        }
        answer(result, S_OK);
        return nullptr;
    default:
        answer(result, hostServices->showHelp(kNamePrefix + kProductWord));
        return nullptr;
    }
}

MainEditorIEditorExtensions_tollan* mainEditorAddOn_tollan::currentMainWindow() const
{
    return mainWindow.data();
}

QStringList mainEditorAddOn_tollan::startPictures()
{
    QStringList paths;
    // The largest first, then the others in the order the window asks for them.
    // The build packs the same list decoded (start-pictures.txt).
    for (const char* name : {
#include "StartPictures.inc"
         })
        paths << QStringLiteral(":/img/%1.png").arg(QLatin1String(name));
    return paths;
}

QStringList mainEditorAddOn_tollan::aheadPictures()
{
    QStringList paths;
    // In the order a user is likely to need them: the edit screen's mixer, the
    // part Effect page, a mode switch (the voice mode's pages and mixer), then
    // the multi and voice mixers' other sizes but their 805 x 522 ones. Those
    // and the audio-input mixers wait for their first showing: with the
    // synchronisation dialog's pictures ahead too, that keeps the editor under
    // 100 MiB.
    for (const char* name :
         {"mixer/nbqe_bak_part_mix_s", "editor/nbqe_bak_par_com_efc", "editor/nbqe_bak_insoff_efc_par_com",
          "editor/nbqe_bak_sys_efct_mul", "editor/nbqe_nsw_efc_cho", "editor/nbqe_nsw_efc_rev",
          "editor/nbqe_efc_knb_left", "editor/nbqe_efc_knb_center", "editor/nbqe_nsw_efc_lcd",
          "editor/nbqe_efc_arw_ore_off", "editor/nbqe_efc_arw_ore_on", "editor/nbqe_efc_arw_gre_on",
          "editor/nbqe_efc_arw_blu_on", "editor/nbqe_bak_efc_out_par_com", "editor/nbqe_bak_efc_out_drum",
          "editor/nbqe_bak_ins_efc_par_com", "editor/nbqe_nsw_efc_ins_a", "editor/nbqe_nsw_efc_ins_b",
          "editor/nbqe_efc_bak_lcd_normal", "editor/nbqe_efc_arw_normal", "editor/nbqe_bak_efc_detail_par_com",
          "editor/nbqe_bak_efc_detail_par_knob", "common/nbqe_knb_s_indicator_off", "editor/nbqe_bar_efc_ins_a",
          "editor/nbqe_bak_efc_detail_mul_com", "editor/nbqe_bak_efc_detail_mul_knob", "editor/nbqe_bar_efc_cho",
          "editor/nbqe_bar_efc_rev", "editor/nbqe_efc_lcd_wire_3", "editor/nbqe_efc_lcd_wire_1",
          "editor/nbqe_bak_voi_general", "editor/nbqe_bak_voi_efc", "mixer/nbqe_bak_voi_mix_l",
          "mixer/nbqe_bak_voi_mix_s", "mixer/nbqe_bak_part_mix_m", "mixer/nbqe_bak_voi_mix_m"})
        paths << QStringLiteral(":/img/%1.png").arg(QLatin1String(name));
    return paths;
}

// The add-on's one export. The shell loads the add-ons before the core starts
// and then waits for the MIDI ports' first lists: the main thread decodes the
// pictures the window asks for at start while it waits, then makes the window.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory()
{
    // The start pictures come decoded in the bundle's resources, beside the
    // add-ons' folder; without that pack they are decoded while the shell waits.
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void*>(&vorn_factory), &self) != 0 && self.dli_fname != nullptr) {
        const QString pack = QFileInfo(QFile::decodeName(self.dli_fname)).absolutePath() +
                             QStringLiteral("/../") +
                             QLatin1String(mainEditorAddOn_tollan::kStartPicturePack);
        if (QFileInfo::exists(pack)) NS_Utilities_tollan::usePicturePack(pack);
    }
    NS_Utilities_tollan::prefetchPictures(mainEditorAddOn_tollan::startPictures());
    auto* addOn = new mainEditorAddOn_tollan(nullptr, kIUnknownBytes, false);
    addOn->prepareWindowAhead();
    return addOn;
}
