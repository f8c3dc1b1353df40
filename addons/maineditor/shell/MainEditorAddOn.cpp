#include "addons/maineditor/shell/MainEditorAddOn.h"

#include "IClientServices.h"
#include "IMemAPI.h"
#include "addons/maineditor/shell/FontSubstitution.h"
#include "addons/maineditor/shell/MainEditorConstants.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "framework/utilities/DocumentFramework.h"
#include "framework/utilities/Utilities.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>
#include <QWidget>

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
                         AddOnIdentity_tollan{kMainEditorAddOnClassId, "NEBLA-TOLLAN Editor", kCommandCount})
{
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
        MainEditorIEditorExtensions_tollan* window = NS_MainEditor_tollan::createMainEditorWindow(this, hostServices);
        mainWindow = window;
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
    for (const char* name :
         {"mixer/nbqe_bak_part_mix_op", "mixer/nbqe_bak_part_mix_s", "common/nbqe_sld_level_all",
          "common/nbqe_knb_s_center", "common/nbqe_knb_pop_up", "mixer/nbqe_bak_part_mix_m",
          "mixer/nbqe_bak_voi_mix_op", "mixer/nbqe_bak_voi_mix_s", "mixer/nbqe_bak_voi_mix_m",
          "mixer/nbqe_bak_advnet_mix_op", "mixer/nbqe_bak_advnet_mix_s", "mixer/nbqe_bak_advnet_mix_m",
          "center/nbqe_bak_inf", "center/nbqe_bak_inf_mul_global", "editor/nbqe_bak_general",
          "common/nbqe_knb_l_center", "common/nbqe_knb_l_indicator_off", "center/nbqe_bak_inf_ad_vnet",
          "lower/nbqe_bak_key"})
        paths << QStringLiteral(":/img/%1.png").arg(QLatin1String(name));
    return paths;
}

// The add-on's one export. The shell loads the add-ons before the core starts
// and then waits for the MIDI ports' first lists: the main thread decodes the
// window's largest pictures while it waits.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory()
{
    NS_Utilities_tollan::prefetchPictures(mainEditorAddOn_tollan::startPictures());
    return new mainEditorAddOn_tollan(nullptr, kIUnknownBytes, false);
}
