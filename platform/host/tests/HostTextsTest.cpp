// Every text the program's main window and its menus draw can be drawn with
// the font it is drawn in: no character falls back to a missing glyph.
#include "HostFreshUser.h"
#include "host/shell/CompIPropertyPage.h"
#include "framework/utilities/MenuStyle.h"
#include "framework/utilities/tests/ContrastRatio.h"
#include "platform/host/HostApplication.h"
#include "HostEventLoop.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/TextSlider.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QImage>
#include <QMetaProperty>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using tollan_host::HostApplication;

// One text as it is drawn, with the font it is drawn in.
struct HostDrawnText {
    QString where;
    QString text;
    QFont font;
};

void hostTextsAdd(std::vector<HostDrawnText>& texts, const QObject* object, const QString& text, const QFont& font) {
    if (!text.isEmpty())
        texts.push_back({QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') + object->objectName(),
                         text, font});
}

// What an element of a window shows: labels and buttons their text, the
// panels' text elements their text in their own or their parent's font, the
// bound displays and value fields the text they show now.
void hostTextsOfObject(QObject* object, std::vector<HostDrawnText>& texts) {
    if (auto* express = qobject_cast<CExpress*>(object)) {
        if (express->isVisible()) hostTextsAdd(texts, object, express->text(), express->font());
        return;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isVisible()) return;
    if (auto* display = dynamic_cast<CLabelDisplay_tollan*>(widget)) {
        hostTextsAdd(texts, object, display->displayText(), widget->font());
        return;
    }
    if (auto* slider = dynamic_cast<CTextSlider_tollan*>(widget)) {
        hostTextsAdd(texts, object, slider->displayText(), widget->font());
        return;
    }
    const QMetaObject* meta = widget->metaObject();
    const int index = meta->indexOfProperty("text");
    if (index >= 0 && meta->property(index).userType() == QMetaType::QString)
        hostTextsAdd(texts, object, meta->property(index).read(widget).toString(), widget->font());
}

// A menu's title and every item: its text and the shortcut drawn beside it,
// then the items of its submenus.
void hostTextsOfMenu(QMenu* menu, const QFont& titleFont, std::vector<HostDrawnText>& texts) {
    const QString name = menu->title();
    texts.push_back({QStringLiteral("menu bar ") + name, name, titleFont});
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() && action->text().isEmpty()) continue;
        const QFont font = action->font().resolveMask() != 0 ? action->font().resolve(menu->font()) : menu->font();
        texts.push_back({name + QStringLiteral(" > ") + action->text(), action->text(), font});
        if (!action->shortcut().isEmpty())
            texts.push_back({name + QStringLiteral(" > shortcut"), action->shortcut().toString(QKeySequence::NativeText),
                             font});
        if (action->menu()) hostTextsOfMenu(action->menu(), font, texts);
    }
}

void hostTextsOfWindow(QWidget* window, std::vector<HostDrawnText>& texts) {
    hostTextsOfObject(window, texts);
    for (QObject* object : window->findChildren<QObject*>()) {
        hostTextsOfObject(object, texts);
        auto* bar = qobject_cast<QMenuBar*>(object);
        if (bar && bar->isVisible()) {
            for (QAction* action : bar->actions())
                if (action->menu()) hostTextsOfMenu(action->menu(), bar->font(), texts);
        }
    }
}

class HostTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.enter());
        if (!QCoreApplication::instance()) ownApplication = std::make_unique<QApplication>(s_argc, s_argv);
    }
    void TearDown() override {
        application.reset();
        ownApplication.reset();
    }

    static inline int s_argc = 1;
    static inline char s_arg0[] = "platform_host_tests";
    static inline char* s_argv[] = {s_arg0, nullptr};

    HostFreshUser user;
    std::unique_ptr<QApplication> ownApplication;
    std::unique_ptr<HostApplication> application;
};

TEST_F(HostTextsTest, EveryCharacterOfTheMainWindowAndItsMenusIsInItsFont) {
    QString error;
    application = HostApplication::create({}, &error);
    ASSERT_TRUE(application) << error.toStdString();
    application->setMessageHook([](const QString&, const QString&) {});
    ASSERT_TRUE(application->showEditor());

    auto* page = dynamic_cast<CompIPropertyPage_tollan*>(application->page());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->pageWindow(), nullptr);
    // The window shows its panels once the events of its showing are through.
    const auto keyboardPanelShown = [page] {
        for (QWidget* widget : page->pageWindow()->findChildren<QWidget*>())
            if (widget->objectName() == QLatin1String("Keyboard") && widget->isVisible()) return true;
        return false;
    };
    EXPECT_TRUE(host_test::runEventsUntil(keyboardPanelShown));
    std::vector<HostDrawnText> texts;
    hostTextsOfWindow(application->window(), texts);
    hostTextsOfWindow(page->pageWindow(), texts);

    // The menu bars show their menus.
    int menuItems = 0;
    int panelTexts = 0;
    for (const HostDrawnText& each : texts) {
        menuItems += each.where.contains(QStringLiteral(" > ")) ? 1 : 0;
        panelTexts += each.where.startsWith(QLatin1String("CExpress")) ? 1 : 0;
    }
    EXPECT_GT(menuItems, 10);
    EXPECT_GT(panelTexts, 5);

    for (const HostDrawnText& each : texts) {
        const QFontMetrics metrics(each.font);
        QString missing;
        for (char32_t character : each.text.toUcs4()) {
            if (character == U'&' || character == U'\t' || character == U'\n') continue;
            if (!metrics.inFontUcs4(character)) missing += QString::fromUcs4(&character, 1);
        }
        EXPECT_TRUE(missing.isEmpty()) << qPrintable(each.where) << ": \"" << qPrintable(each.text) << "\" in "
                                       << qPrintable(QFontInfo(each.font).family()) << " lacks \""
                                       << qPrintable(missing) << "\"";
    }
    application->close();
}

// The editor window's menu bar shows its picture behind the items; an enabled
// item reads on it at 4.5:1, a disabled one stands apart from it at 3:1.
TEST_F(HostTextsTest, TheMenuBarItemsAreReadableOnTheBar) {
    QString error;
    application = HostApplication::create({}, &error);
    ASSERT_TRUE(application) << error.toStdString();
    application->setMessageHook([](const QString&, const QString&) {});
    ASSERT_TRUE(application->showEditor());
    auto* page = dynamic_cast<CompIPropertyPage_tollan*>(application->page());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->pageWindow(), nullptr);
    QMenuBar* bar = nullptr;
    for (QMenuBar* each : page->pageWindow()->findChildren<QMenuBar*>())
        if (each->isVisible() && !each->actions().isEmpty()) bar = each;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->size(), QSize(1014, 24));

    const QImage image = bar->grab().toImage();
    // Right of the last item, half-way down: the bar itself.
    int itemsEnd = 0;
    for (QAction* action : bar->actions()) itemsEnd = std::max(itemsEnd, bar->actionGeometry(action).right());
    ASSERT_LT(itemsEnd + 20, image.width());
    const QColor background = image.pixelColor(itemsEnd + 20, image.height() / 2);
    // The same picture under the items, beside their texts.
    for (QAction* action : bar->actions()) {
        const QRect item = bar->actionGeometry(action);
        EXPECT_EQ(image.pixelColor(item.left() + 1, image.height() / 2), background) << qPrintable(action->text());
    }
    const QPalette& palette = CMenuStyle::menuBarPalette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
        SCOPED_TRACE(group == QPalette::Active ? "enabled" : "disabled");
        EXPECT_GE(tollan_test::contrastRatio(palette.color(group, QPalette::WindowText), background),
                  group == QPalette::Active ? 4.5 : 3.0)
            << "bar " << background.red() << ", " << background.green() << ", " << background.blue();
    }
    application->close();
}

} // namespace
