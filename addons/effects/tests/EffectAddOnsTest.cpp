// The effect modules as built: each add-on's identity and commands through
// its vorn_factory, and the shell's loader taking all of them into one process.
#include "addons/effects/page/QrtEditor.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZLegend.h"
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZSlider.h"
#include "addons/effects/toolkit/ZTextEdit.h"
#include "addons/effects/toolkit/ZView.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "addons/maineditor/shell/tests/AddOnModuleTestSupport.h"
#include "addons/maineditor/shell/tests/MainEditorTestSupport.h"
#include "console/MeterNotifier.h"
#include "framework/memapi/SimpleNotifier.h"
#include "host/shell/AddOnList.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QTemporaryDir>
#include <QWidget>

#include "framework/utilities/tests/ContrastRatio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <dlfcn.h>

namespace {

// One row per effect add-on; the other effects add theirs.
struct EffectAddOnCase {
    const char* modulePath;
    const char* word; // the add-on's own word in its symbols
    unsigned char classId[16];
    const char* name;
    int commandCount;
    const char* editorClass;
    std::vector<const char*> pageClasses; // per command
    int parameterCount;
    const char* background;
};

const std::vector<EffectAddOnCase>& effectAddOns() {
    static const std::vector<EffectAddOnCase> rows = {
        {TOLLAN_WAHTOUCH_ADDON,
         "WahTouch",
         {0x6F, 0xF6, 0x72, 0xDD, 0x60, 0xB1, 0x4C, 0x8C, 0x90, 0xDB, 0xBB, 0x79, 0xC1, 0xA3, 0x37, 0x38},
         "QRT_Wah_Touch",
         2,
         "QrtWahTouchEditor",
         {"QrtInsertionEditorIEditorExtensionsWithMeter", "QrtAdInsertionEditorIEditorExtensionsWithMeter"},
         10,
         ":/img/qwah_bak_tch.png"},
        {TOLLAN_WAHAUTO_ADDON,
         "WahAuto",
         {0x92, 0xCF, 0xD0, 0xB7, 0x15, 0x5C, 0x45, 0x24, 0x8E, 0xBC, 0x03, 0x84, 0xBC, 0xA4, 0x41, 0xA8},
         "QRT_Wah_Auto",
         2,
         "QrtWahAutoEditor",
         {"QrtInsertionEditorIEditorExtensionsWithMeter", "QrtAdInsertionEditorIEditorExtensionsWithMeter"},
         9,
         ":/img/qwah_bak_ato.png"},
        {TOLLAN_WAHPEDAL_ADDON,
         "WahPedal",
         {0x6F, 0x3D, 0x7A, 0x35, 0x13, 0x4B, 0x40, 0x86, 0x93, 0xBA, 0x5F, 0xB9, 0xE9, 0xC0, 0xB6, 0x58},
         "QRT_Wah_Pedal",
         2,
         "QrtWahPedalEditor",
         {"QrtInsertionEditorIEditorExtensionsWithMeter", "QrtAdInsertionEditorIEditorExtensionsWithMeter"},
         8,
         ":/img/qwah_bak_pdl.png"},
        {TOLLAN_COMP300_ADDON,
         "Comp300",
         {0x57, 0x1A, 0xC4, 0x3B, 0xF1, 0xE4, 0x48, 0x3F, 0xB5, 0x16, 0x3D, 0xBB, 0x61, 0x9A, 0x46, 0x7F},
         "QRT_Comp300",
         3,
         "QrtComp300Editor",
         {"QrtInsertionEditorIEditorExtensionsWithMeter", "QrtAdInsertionEditorIEditorExtensionsWithMeter",
          "QrtMasterEditorIEditorExtensionsWithMeter"},
         7,
         ":/img/comp_bak.png"},
        {TOLLAN_REVERBHALL_ADDON,
         "ReverbHall",
         {0xB0, 0xC4, 0x80, 0x3F, 0xA6, 0xD3, 0x45, 0x03, 0xB7, 0xED, 0x5E, 0xA1, 0x8B, 0x21, 0xEA, 0x4A},
         "QRT_Reverb_Hall",
         1,
         "QrtReverbHallEditor",
         {"QrtReverbEditorIEditorExtensions"},
         10,
         ":/img/qrev_bak.png"},
        {TOLLAN_REVERBROOM_ADDON,
         "ReverbRoom",
         {0xFE, 0x6D, 0xE7, 0x72, 0x98, 0x6C, 0x41, 0x81, 0xAE, 0xC5, 0x97, 0x73, 0xAA, 0x39, 0xEA, 0x08},
         "QRT_Reverb_Room",
         1,
         "QrtReverbRoomEditor",
         {"QrtReverbEditorIEditorExtensions"},
         10,
         ":/img/qrev_bak.png"},
        {TOLLAN_PHASERSTEREO_ADDON,
         "PhaserStereo",
         {0xD5, 0x77, 0x37, 0x7B, 0x30, 0x03, 0x49, 0xBB, 0xB0, 0xEC, 0x5C, 0x01, 0x69, 0x4F, 0xBD, 0xA7},
         "QRT_Phaser_Stereo",
         3,
         "QrtPhaserStereoEditor",
         {"QrtInsertionEditorIEditorExtensions", "QrtChorusEditorIEditorExtensions",
          "QrtAdInsertionEditorIEditorExtensions"},
         8,
         ":/img/phas_bak_st.png"},
        {TOLLAN_PHASERMONO_ADDON,
         "PhaserMono",
         {0x0B, 0x63, 0x64, 0xF7, 0x50, 0x01, 0x44, 0x4B, 0xA9, 0xDD, 0x8C, 0xC0, 0x20, 0xE1, 0x2A, 0x3B},
         "QRT_Phaser_Mono",
         3,
         "QrtPhaserMonoEditor",
         {"QrtInsertionEditorIEditorExtensions", "QrtChorusEditorIEditorExtensions",
          "QrtAdInsertionEditorIEditorExtensions"},
         7,
         ":/img/phas_bak_mo.png"},
        {TOLLAN_EQ500_ADDON,
         "Eq500",
         {0x6C, 0xF6, 0x42, 0x6E, 0x4B, 0x07, 0x45, 0x3C, 0xAF, 0x0D, 0xF3, 0x64, 0x44, 0x04, 0x9E, 0x2F},
         "QRT_EQ500",
         2,
         "QrtEq500Editor",
         {"QrtInsertionEditorIEditorExtensions", "QrtAdInsertionEditorIEditorExtensions"},
         14,
         ":/img/dneq_bak.png"},
        {TOLLAN_FLANGER_ADDON,
         "Flanger",
         {0x06, 0x42, 0xD7, 0x76, 0xAA, 0x2E, 0x4A, 0x3A, 0x95, 0xD3, 0x9F, 0x61, 0x9A, 0x81, 0x18, 0x6E},
         "QRT_Flanger",
         3,
         "QrtFlangerEditor",
         {"QrtInsertionEditorIEditorExtensions", "QrtChorusEditorIEditorExtensions",
          "QrtAdInsertionEditorIEditorExtensions"},
         7,
         ":/img/flng_bak.png"},
    };
    return rows;
}

// The page's class as the module made it: its mangled name names the page
// class and the effect's page widget it is instantiated on.
std::string pageClassName(QWidget* page) {
    return typeid(*page).name();
}

IGenericEditorPluginInterface* makeAddOn(void* handle) {
    auto factory = reinterpret_cast<VornFactoryFunction>(dlsym(handle, kVornFactorySymbol));
    return factory ? factory() : nullptr;
}

TEST(EffectAddOns, FactoryMakesTheAddOnOfTheTable) {
    for (const EffectAddOnCase& row : effectAddOns()) {
        SCOPED_TRACE(row.name);
        module_test::LoadedModule module(row.modulePath);
        ASSERT_NE(module.handle, nullptr) << dlerror();
        IGenericEditorPluginInterface* addOn = makeAddOn(module.handle);
        ASSERT_NE(addOn, nullptr);
        int result = -1;
        EXPECT_EQ(addOn->commandCount(&result), row.commandCount);
        EXPECT_EQ(result, 0);
        for (int index = 1; index <= row.commandCount; ++index) {
            AddOnMenuEntry* entry = addOn->menuEntry(index, &result);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(std::memcmp(&entry->classId, row.classId, 16), 0);
            ASSERT_NE(entry->title, nullptr);
            EXPECT_EQ(*entry->title, QString::fromLatin1(row.name));
            EXPECT_EQ(entry->reservedByte, 0);
            EXPECT_EQ(addOn->freeMenuEntry(entry), S_OK);

            QWidget* page = addOn->performCommand(index, &result);
            ASSERT_NE(page, nullptr) << index;
            EXPECT_EQ(result, 0);
            const std::string className = pageClassName(page);
            const char* expected = row.pageClasses[std::size_t(index - 1)];
            // The mangled name holds the page class by its length and name.
            EXPECT_NE(className.find(std::to_string(std::strlen(expected)) + expected), std::string::npos)
                << className;
            EXPECT_NE(className.find(row.editorClass), std::string::npos) << className;
            EXPECT_TRUE(page->testAttribute(Qt::WA_DeleteOnClose));
            delete page;
        }
        for (int index : {0, row.commandCount + 1}) {
            result = 0;
            EXPECT_EQ(addOn->menuEntry(index, &result), nullptr);
            EXPECT_EQ(result, int(E_FAIL));
            result = 0;
            EXPECT_EQ(addOn->performCommand(index, &result), nullptr);
            EXPECT_EQ(result, int(E_FAIL));
        }
        EXPECT_EQ(addOn->Release(), 0u);
    }
}

// The compressor's command 3, made by its module, is the master effect page:
// "Input" on the master block's first parameter and the master meter.
TEST(EffectAddOns, CompressorCommandThreeBindsTheMasterBlock) {
    module_test::LoadedModule module(TOLLAN_COMP300_ADDON);
    ASSERT_NE(module.handle, nullptr) << dlerror();
    IGenericEditorPluginInterface* addOn = makeAddOn(module.handle);
    ASSERT_NE(addOn, nullptr);
    int result = -1;
    QWidget* page = addOn->performCommand(3, &result);
    ASSERT_NE(page, nullptr);
    IEditorExtensions_tollan* extensions = addOn->editorExtensionsOf(page, &result);
    ASSERT_NE(extensions, nullptr);
    {
        maineditor_test::EditorCore core;
        ASSERT_EQ(extensions->attachMemAPI(core.core), S_OK);
        auto* editor = static_cast<QrtEditor*>(page);
        ASSERT_NE(editor->notifier(0), nullptr);
        EXPECT_EQ(editor->notifier(0)->namedAddress(),
                  QStringLiteral("00kMultiMasterEffectParam16/kParameter1"));
        const SINT32 input = editor->storage()->effectIndexForHost(0);
        char name[kValueTextSize] = {};
        editor->storage()->getName(input, name, kValueTextSize - 1);
        EXPECT_STREQ(name, "Input");
        const auto meters = page->findChildren<CMeterNotifier_tollan*>();
        ASSERT_EQ(meters.size(), 1);
        EXPECT_EQ(meters[0]->namedAddress(), QStringLiteral("00kMultiMasterEffectMeter/kLevelMeter"));
        delete page;
    }
    EXPECT_EQ(addOn->Release(), 0u);
}

// The block a page class binds; insertion pages take their part's block.
QString blockOfPageClass(const std::string& className) {
    const std::pair<const char*, const char*> blocks[] = {
        {"QrtAdInsertionEditorIEditorExtensions", "FDkMultiInsertionBlockParam16"},
        {"QrtInsertionEditorIEditorExtensions", "FCkVoiceInsertionBlockParam16"},
        {"QrtReverbEditorIEditorExtensions", "00kMultiReverbParam16"},
        {"QrtChorusEditorIEditorExtensions", "00kMultiChorusParam16"},
        {"QrtMasterEditorIEditorExtensions", "00kMultiMasterEffectParam16"},
    };
    for (const auto& [pageClass, block] : blocks)
        if (className.find(pageClass) != std::string::npos) return QString::fromLatin1(block);
    return {};
}

// Every command of every module, opened as the main editor opens it (memory
// first, then the part for the insertion pages), binds its page's block; all
// on one editor core.
TEST(EffectAddOns, EveryPageKindBindsItsBlockOnTheRealModel) {
    constexpr int kPart = 2;
    maineditor_test::EditorCore core;
    for (const EffectAddOnCase& row : effectAddOns()) {
        SCOPED_TRACE(row.name);
        module_test::LoadedModule module(row.modulePath);
        ASSERT_NE(module.handle, nullptr) << dlerror();
        IGenericEditorPluginInterface* addOn = makeAddOn(module.handle);
        ASSERT_NE(addOn, nullptr);
        for (int index = 1; index <= row.commandCount; ++index) {
            SCOPED_TRACE(index);
            int result = -1;
            // Gone before its module is, whatever fails.
            std::unique_ptr<QWidget> owned(addOn->performCommand(index, &result));
            QWidget* page = owned.get();
            ASSERT_NE(page, nullptr);
            IEditorExtensions_tollan* extensions = addOn->editorExtensionsOf(page, &result);
            ASSERT_NE(extensions, nullptr);
            ASSERT_EQ(extensions->attachMemAPI(core.core), S_OK);
            const QString block = blockOfPageClass(pageClassName(page));
            ASSERT_FALSE(block.isEmpty()) << pageClassName(page);
            if (block.startsWith(QLatin1String("F"))) {
                ASSERT_EQ(core.core->MAPI_assignServerPart(page, kPart), S_OK);
            }
            auto* editor = static_cast<QrtEditor*>(page);
            // Every bound effect parameter has the block's parameter of its page index.
            SINT32 bound = 0;
            for (SINT32 i = 0; i < editor->storage()->parameterCount(); ++i) {
                const SINT32 k = editor->storage()->hostIndexForEffect(i);
                if (k < 0) continue;
                ++bound;
                ASSERT_NE(editor->notifier(k), nullptr) << i;
                EXPECT_EQ(editor->notifier(k)->namedAddress(),
                          block + QStringLiteral("/kParameter%1").arg(k + 1));
                if (block.startsWith(QLatin1String("FC"))) {
                    EXPECT_EQ(editor->notifier(k)->channel, kPart);
                }
            }
            EXPECT_GT(bound, 0);
        }
        EXPECT_EQ(addOn->Release(), 0u);
    }
}

template <typename Condition> bool eventsUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < test_deadline::kMustComeMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The voice-insertion pages of the phasers, the EQ and the flanger, with their
// effect as the part's insertion type: a model write moves the control of the
// parameter at the next idle pass.
TEST(EffectAddOns, ModelWriteMovesTheControlOfTheInsertionPage) {
    struct Case {
        const char* modulePath;
        int insertionType;
        SINT32 parameter;
    };
    const Case cases[] = {{TOLLAN_FLANGER_ADDON, 17, 1},
                          {TOLLAN_PHASERMONO_ADDON, 21, 2},
                          {TOLLAN_PHASERSTEREO_ADDON, 22, 3},
                          {TOLLAN_EQ500_ADDON, 48, 1}};
    constexpr int kPart = 4;
    maineditor_test::EditorCore core;
    QObject holder;
    CSimpleNotifier_tollan* type = CSimpleNotifier_tollan::Create(
        *core.core, &holder, QStringLiteral("FCkVoiceInsertionBlockParam16/kTypeIndex"), 0, nullptr);
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(core.core->MAPI_assignServerPart(&holder, kPart), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modulePath);
        ASSERT_EQ(core.write(type->block, type->parameter, type->channel, c.insertionType), S_OK);
        ASSERT_EQ(core.read(type->block, type->parameter, type->channel), c.insertionType);
        module_test::LoadedModule module(c.modulePath);
        ASSERT_NE(module.handle, nullptr) << dlerror();
        IGenericEditorPluginInterface* addOn = makeAddOn(module.handle);
        ASSERT_NE(addOn, nullptr);
        {
            int result = -1;
            // Gone before its module is, whatever fails.
            std::unique_ptr<QWidget> page(addOn->performCommand(1, &result));
            ASSERT_NE(page, nullptr);
            ASSERT_EQ(addOn->editorExtensionsOf(page.get(), &result)->attachMemAPI(core.core), S_OK);
            ASSERT_EQ(core.core->MAPI_assignServerPart(page.get(), kPart), S_OK);
            auto* editor = static_cast<QrtEditor*>(page.get());
            CSimpleNotifier_tollan* notifier = editor->notifier(c.parameter);
            ASSERT_NE(notifier, nullptr);
            ZControl* dial = nullptr;
            const auto& controls = editor->panel()->parameterControls();
            for (SINT32 i = 0; i < controls.count(); ++i)
                if (auto* d = dynamic_cast<ZAnimDial*>(controls.atChecked(i));
                    d && d->getTag() == c.parameter)
                    dial = d;
            ASSERT_NE(dial, nullptr);
            const int current = core.read(notifier->block, notifier->parameter, notifier->channel);
            const int wanted = current == 100 ? 20 : 100;
            ASSERT_EQ(core.write(notifier->block, notifier->parameter, notifier->channel, wanted), S_OK);
            ASSERT_TRUE(eventsUntil([&] { return notifier->getValue() == wanted; })) << notifier->getValue();
            const float expected = editor->storage()->toNormalised(c.parameter, float(wanted));
            EXPECT_TRUE(eventsUntil([&] { return dial->getValue() == expected; })) << dial->getValue();
        }
        EXPECT_EQ(addOn->Release(), 0u);
    }
}

TEST(EffectAddOns, FactoryIsTheOnlyExportOfOurs) {
    for (const EffectAddOnCase& row : effectAddOns()) {
        SCOPED_TRACE(row.name);
        module_test::expectFactoryIsTheOnlyExportOfOurs(row.modulePath, row.word);
    }
}

// The shell's loader over a plug-in folder holding every effect module: all
// load into this one process, and each page keeps its own effect's tables
// although they share the family's classes and image paths.
TEST(EffectAddOns, ShellLoadsEveryEffectModuleIntoOneProcess) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const EffectAddOnCase& row : effectAddOns()) {
        const QString source = QString::fromLocal8Bit(row.modulePath);
        ASSERT_TRUE(QFile::copy(source, folder.path() + QLatin1Char('/') + QFileInfo(source).fileName()));
    }
    TAddOnList list;
    ASSERT_EQ(NS_AddOns_tollan::loadAddOns(list, folder.path(), 1), int(effectAddOns().size()));
    int checked = 0;
    for (int i = 0; i < list.count(); ++i) {
        IGenericEditorPluginInterface* addOn = list.at(i)->addOn;
        AddOnMenuEntry* entry = addOn->menuEntry(1, nullptr);
        ASSERT_NE(entry, nullptr);
        const EffectAddOnCase* row = nullptr;
        for (const EffectAddOnCase& candidate : effectAddOns())
            if (std::memcmp(&entry->classId, candidate.classId, 16) == 0) row = &candidate;
        addOn->freeMenuEntry(entry);
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(row->name);
        int result = -1;
        QWidget* page = addOn->performCommand(1, &result);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(pageClassName(page).find(row->editorClass), std::string::npos);
        // The page widget is a QrtEditor of the module's own build.
        auto* editor = static_cast<QrtEditor*>(page);
        ASSERT_NE(editor->storage(), nullptr);
        EXPECT_EQ(editor->storage()->parameterCount(), row->parameterCount);
        EXPECT_STREQ(editor->storage()->imagePath(500), row->background);
        EXPECT_EQ(page->size(), QSize(312, 166));
        // The background is the module's own image, found under its path.
        EXPECT_EQ(QImage(QString::fromLatin1(row->background)).size(), QSize(312, 166));
        delete page;
        ++checked;
    }
    EXPECT_EQ(checked, int(effectAddOns().size()));
}

// Each page as the shell opens it draws its panel: the module's background
// with the knobs' strip frames over it. With TOLLAN_EFFECT_SHOTS naming a
// folder, the pictures are kept there to be looked at.
TEST(EffectAddOns, PagesOpenedThroughTheShellDrawTheirPanels) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const EffectAddOnCase& row : effectAddOns()) {
        const QString source = QString::fromLocal8Bit(row.modulePath);
        ASSERT_TRUE(QFile::copy(source, folder.path() + QLatin1Char('/') + QFileInfo(source).fileName()));
    }
    TAddOnList list;
    ASSERT_EQ(NS_AddOns_tollan::loadAddOns(list, folder.path(), 1), int(effectAddOns().size()));
    const QString shots = qEnvironmentVariable("TOLLAN_EFFECT_SHOTS");
    for (int i = 0; i < list.count(); ++i) {
        int result = -1;
        QWidget* page = list.at(i)->addOn->performCommand(1, &result);
        ASSERT_NE(page, nullptr);
        const QImage picture = page->grab().toImage();
        const QImage background(static_cast<QrtEditor*>(page)->storage()->imagePath(500));
        ASSERT_EQ(picture.size(), QSize(312, 166));
        // The background shows where no control sits; the knob strip where one does.
        EXPECT_EQ(picture.pixel(300, 160), background.pixel(300, 160));
        int differing = 0;
        for (int y = 52; y < 135; ++y)
            for (int x = 35; x < 215; ++x)
                differing += picture.pixel(x, y) != background.pixel(x, y);
        EXPECT_GT(differing, 200) << QFileInfo(list.at(i)->library->fileName()).fileName().toStdString();
        if (!shots.isEmpty()) {
            const QString base =
                shots + QLatin1Char('/') + QFileInfo(list.at(i)->library->fileName()).baseName();
            picture.save(base + QStringLiteral(".png"));
            // The other page kinds too (the flanger's chorus-block page hides its Mix).
            const int count = list.at(i)->addOn->commandCount(nullptr);
            for (int command = 2; command <= count; ++command) {
                std::unique_ptr<QWidget> other(list.at(i)->addOn->performCommand(command, &result));
                if (other) other->grab().save(base + QStringLiteral("_%1.png").arg(command));
            }
        }
        delete page;
    }
}

// ---- Names and values a user reads on every effect panel ----

double contrast(QRgb a, QRgb b) {
    return tollan_test::contrastRatio(QColor(a), QColor(b));
}

struct TextInk {
    int rows = 0;        // rows holding text pixels
    int smoothed = 0;    // pixels between text and background
    double best = 1.0;   // the strongest text pixel's contrast on what is behind it
};

// Text pixels are those that differ from the bare background under them.
TextInk inkIn(const QImage& picture, const QImage& background, const ZRect& box) {
    TextInk ink;
    for (int y = std::max(0, box.top); y < std::min(picture.height(), box.bottom); ++y) {
        bool row = false;
        for (int x = std::max(0, box.left); x < std::min(picture.width(), box.right); ++x) {
            const QRgb p = picture.pixel(x, y);
            const QRgb b = background.pixel(x, y);
            const double c = contrast(p, b);
            if (c < 1.5) continue;
            row = true;
            ink.best = std::max(ink.best, c);
            if (c < ink.best * 0.8) ++ink.smoothed;
        }
        ink.rows += row;
    }
    return ink;
}

// The box of the text pixels in box: those that differ from the background.
QRect inkBox(const QImage& picture, const QImage& background, const ZRect& box) {
    QRect ink;
    for (int y = std::max(0, box.top); y < std::min(picture.height(), box.bottom); ++y)
        for (int x = std::max(0, box.left); x < std::min(picture.width(), box.right); ++x)
            if (contrast(picture.pixel(x, y), background.pixel(x, y)) >= 1.5) ink |= QRect(x, y, 1, 1);
    return ink;
}

// Clear pixel rows between the letters of two texts one above the other, or
// a value reads as part of the caption below it.
constexpr int kStackedClearRows = 3;

ZRect panelRect(const ZPane& pane, ZRect rect) {
    ZPoint origin;
    pane.getGlobalOrigin(origin);
    return ZRect{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
}

bool rectsOverlap(const ZRect& a, const ZRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void visiblePanes(ZView& view, std::vector<ZPane*>& out) {
    for (SINT32 i = 0; i < view.getChildCount(); ++i) {
        ZPane* child = view.childAt(i);
        if (!child || !child->isVisible()) continue;
        if (auto* inner = dynamic_cast<ZView*>(child))
            visiblePanes(*inner, out);
        else
            out.push_back(child);
    }
}

// Every page of every effect module: each knob, slider and switch has its
// parameter's name drawn beside it and its value drawn in readable text, by
// its legend or by a field of the panel; no legend covers another pane or
// leaves the page; slider knobs run on a visible track.
TEST(EffectAddOns, EveryControlOfEveryPageShowsItsNameAndValue) {
    for (const EffectAddOnCase& row : effectAddOns()) {
        SCOPED_TRACE(row.name);
        module_test::LoadedModule module(row.modulePath);
        ASSERT_NE(module.handle, nullptr) << dlerror();
        IGenericEditorPluginInterface* addOn = makeAddOn(module.handle);
        ASSERT_NE(addOn, nullptr);
        for (int command = 1; command <= row.commandCount; ++command) {
            SCOPED_TRACE(command);
            int result = -1;
            std::unique_ptr<QWidget> page(addOn->performCommand(command, &result));
            ASSERT_NE(page, nullptr);
            auto* editor = static_cast<QrtEditor*>(page.get());
            ZGuiEditor* panel = editor->panel();
            ZVornParameterStorage* storage = editor->storage();
            const QImage background =
                QImage(QString::fromLatin1(editor->storage()->imagePath(500))).convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(background.isNull());
            const QImage picture = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const ZRect whole{0, 0, picture.width(), picture.height()};

            std::vector<ZPane*> panes;
            visiblePanes(*panel->getMainView(), panes);
            const std::vector<ZLegend*> legends = ZLegend::legendsOf(*panel);
            int labelled = 0;
            for (ZPane* pane : panes) {
                auto* control = dynamic_cast<ZControl*>(pane);
                if (!control || !ZLegend::isLabelled(*control) || control->getTag() < 0 ||
                    control->getTag() >= storage->parameterCount())
                    continue;
                ++labelled;
                char nameText[kValueTextSize] = {};
                storage->getName(control->getTag(), nameText, kValueTextSize - 1);
                SCOPED_TRACE(nameText);
                auto* legend = dynamic_cast<ZLegend*>(control->getLegend());
                ASSERT_NE(legend, nullptr);
                EXPECT_EQ(legend->name(), std::string(nameText));
                // A value placed apart follows the name's legend.
                auto* valueLegend = dynamic_cast<ZLegend*>(legend->getLegend());
                ZRect own;
                control->getRect(own);
                own = panelRect(*control, own);
                for (ZLegend* piece : {legend, valueLegend}) {
                    if (!piece) continue;
                    SCOPED_TRACE(piece->text());
                    ASSERT_TRUE(piece->isVisible());
                    ZRect box;
                    piece->getRect(box);
                    box = panelRect(*piece, box);
                    EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= whole.right &&
                                box.bottom <= whole.bottom)
                        << box.left << "," << box.top << " " << box.right << "," << box.bottom;
                    const TextInk ink = inkIn(picture, background, box);
                    EXPECT_GE(ink.rows, 7);
                    EXPECT_GE(ink.best, 4.5);
                    EXPECT_GT(ink.smoothed, 0);
                    // What it covers: nothing but its own control's extra
                    // drawing; other controls it keeps clear of ("Comp Ratio"
                    // ran into the knobs beside it), texts as below.
                    for (ZPane* other : panes) {
                        if (other == piece) continue;
                        ZRect drawn;
                        other->getDrawRect(drawn);
                        drawn = panelRect(*other, drawn);
                        if (other == control) drawn = own;
                        if (dynamic_cast<ZPicture*>(other) && drawn.width() >= whole.width()) continue;
                        const bool text = dynamic_cast<ZLegend*>(other) || dynamic_cast<ZTextEdit*>(other);
                        const SINT32 gap = other == control || text ? 0 : ZLegend::kPaneGap;
                        EXPECT_FALSE(rectsOverlap(
                            box, ZRect{drawn.left - gap, drawn.top - gap, drawn.right + gap, drawn.bottom + gap}))
                            << "over or beside " << typeid(*other).name() << " tag " << other->getTag();
                    }
                }
                // The value: in a legend, or in a field of the panel that draws it readably.
                if (valueLegend) {
                    EXPECT_TRUE(valueLegend->showsValue());
                    EXPECT_FALSE(valueLegend->valueText().empty());
                } else if (legend->showsValue()) {
                    EXPECT_FALSE(legend->valueText().empty());
                } else {
                    const ZTextEdit* field = nullptr;
                    for (ZPane* other : panes)
                        if (auto* edit = dynamic_cast<ZTextEdit*>(other); edit && edit->getTag() == control->getTag())
                            field = edit;
                    ASSERT_NE(field, nullptr);
                    ZRect fieldBox;
                    field->getRect(fieldBox);
                    const TextInk fieldInk = inkIn(picture, background, panelRect(*field, fieldBox));
                    EXPECT_GE(fieldInk.rows, 7);
                    // A disabled field may be dimmer; an enabled one reads at 4.5:1.
                    if (field->isEnabled()) {
                        EXPECT_GE(fieldInk.best, 4.5);
                    }
                }
                if (auto* slider = dynamic_cast<ZKnobSlider*>(control)) {
                    ZRect track;
                    slider->trackRect(track);
                    ZRect knob;
                    slider->getKnobRect(knob);
                    // A track pixel beside the knob stands out from the panel.
                    const int x = knob.left - track.left > track.right - knob.right ? track.left : track.right - 1;
                    const ZRect at = panelRect(*slider, ZRect{x, track.top, x + 1, track.bottom});
                    EXPECT_GE(contrast(picture.pixel(at.left, at.top), background.pixel(at.left, at.top)), 3.0);
                }
            }
            EXPECT_GT(labelled, 0);
            // Every name found a place: none was left out for want of room.
            EXPECT_TRUE(panel->unplacedLegends().empty()) << panel->unplacedLegends().front();
            // The legend of a control the page hides (the flanger's Mix on the
            // chorus page) shows nothing.
            for (ZLegend* legend : legends) {
                if (legend->showsText() || !legend->isVisible()) continue;
                SCOPED_TRACE(legend->text());
                ZRect box;
                legend->getRect(box);
                EXPECT_EQ(inkIn(picture, background, panelRect(*legend, box)).rows, 0);
            }
            // Texts keep a clear pixel from one another (legends and value
            // fields), or two of them read as one ("3.36" on "EQ2 F").
            std::vector<ZPane*> texts;
            for (ZPane* pane : panes)
                if (dynamic_cast<ZLegend*>(pane) || dynamic_cast<ZTextEdit*>(pane)) texts.push_back(pane);
            for (std::size_t a = 0; a < texts.size(); ++a)
                for (std::size_t b = a + 1; b < texts.size(); ++b) {
                    ZRect ra;
                    ZRect rb;
                    texts[a]->getRect(ra);
                    texts[b]->getRect(rb);
                    ra = panelRect(*texts[a], ra);
                    rb = panelRect(*texts[b], rb);
                    const SINT32 gap = ZLegend::kTextGap;
                    EXPECT_FALSE(rectsOverlap(ZRect{ra.left - gap, ra.top - gap, ra.right + gap, ra.bottom + gap}, rb))
                        << typeid(*texts[a]).name() << " tag " << texts[a]->getTag() << " / " << typeid(*texts[b]).name()
                        << " tag " << texts[b]->getTag();
                    // Letters of texts one above the other, as drawn.
                    const QRect ia = inkBox(picture, background, ra);
                    const QRect ib = inkBox(picture, background, rb);
                    if (ia.isEmpty() || ib.isEmpty() || ia.right() < ib.left() || ib.right() < ia.left()) continue;
                    const QRect& upper = ia.top() <= ib.top() ? ia : ib;
                    const QRect& lower = ia.top() <= ib.top() ? ib : ia;
                    if (lower.top() <= upper.bottom()) continue; // side by side
                    EXPECT_GE(lower.top() - upper.bottom() - 1, kStackedClearRows)
                        << typeid(*texts[a]).name() << " tag " << texts[a]->getTag() << " / " << typeid(*texts[b]).name()
                        << " tag " << texts[b]->getTag();
                }
        }
        EXPECT_EQ(addOn->Release(), 0u);
    }
}

// A legend that shows a value follows it: a new value redraws the new text.
TEST(EffectAddOns, ValueLegendRedrawsTheNewValue) {
    module_test::LoadedModule module(TOLLAN_REVERBHALL_ADDON);
    ASSERT_NE(module.handle, nullptr) << dlerror();
    IGenericEditorPluginInterface* addOn = makeAddOn(module.handle);
    ASSERT_NE(addOn, nullptr);
    {
        int result = -1;
        std::unique_ptr<QWidget> page(addOn->performCommand(1, &result));
        ASSERT_NE(page, nullptr);
        auto* editor = static_cast<QrtEditor*>(page.get());
        ZLegend* legend = nullptr;
        for (ZLegend* candidate : ZLegend::legendsOf(*editor->panel()))
            if (candidate->getTag() == 0) legend = candidate;
        ASSERT_NE(legend, nullptr);
        ASSERT_TRUE(legend->showsValue());
        const std::string before = legend->text();
        const QImage first = page->grab().toImage();
        const float other = legend->getValue() < 0.5f ? 1.0f : 0.0f;
        // As a value from the instrument arrives: the page's idle pass takes it.
        editor->storage()->setValue(0, other);
        const QImage second = page->grab().toImage();
        const std::string after = legend->text();
        EXPECT_NE(after, before);
        EXPECT_EQ(after.rfind("Reverb Time ", 0), 0u) << after;
        ZRect box;
        legend->getRect(box);
        box = panelRect(*legend, box);
        int changed = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) changed += first.pixel(x, y) != second.pixel(x, y);
        EXPECT_GT(changed, 10);
    }
    EXPECT_EQ(addOn->Release(), 0u);
}

} // namespace
