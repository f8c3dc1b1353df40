// The audio input part's output form: its four widgets in order, where they
// sit, their addresses and the dry level's whole-number text.
#include "framework/utilities/tests/QtTestEnvironment.h"

#include "addons/maineditor/partcommon/EffectOutput.h"

#include <gtest/gtest.h>

// The form struct holds nothing but its widget pointers, so its size counts them. A fifth member
// stops compilation here, which keeps the four-row table below complete.
static_assert(sizeof(Ui::EffectOutput) == 4 * sizeof(void*));

TEST(EffectOutputForm, FourWidgetsOnTheAudioInputPart) {
    EffectOutput form(nullptr);
    EXPECT_EQ(form.objectName(), QStringLiteral("EffectOutput"));
    EXPECT_EQ(form.size(), QSize(75, 221));
    EXPECT_EQ(form.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(form.backgroundPixmap().size(), QSize(75, 221));
    struct Row {
        QWidget* widget;
        const char* name;
        QRect geometry;
        const char* address;
    };
    // Dial and text field of the dry level share one address, so both show the same parameter. The
    // other two widgets have their own.
    const Row rows[] = {
        {form.outputSelect, "outputSelect", {1, 50, 72, 17}, "kOutputSelect"},
        {form.dialDryLevel, "dialDryLevel", {6, 81, 23, 23}, "kDryLevel"},
        {form.textDryLevel, "textDryLevel", {27, 82, 25, 10}, "kDryLevel"},
        {form.monoStereo, "monoStereo", {1, 123, 72, 17}, "kMode"},
    };
    for (const Row& row : rows) {
        // Names the widget in a failure message, since the same checks run for each row.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.widget->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(row.widget->parentWidget(), &form);
        EXPECT_EQ(row.widget->geometry(), row.geometry);
        // Each address has the same block prefix, so a row states just the parameter after the
        // slash.
        EXPECT_EQ(row.widget->property("namedAddress").toString(),
                  QStringLiteral("FEkMultiAudioInputPartParam8/") + QLatin1String(row.address));
    }
    // "%.0f" prints no decimals: a level of 64 reads "64".
    EXPECT_EQ(form.textDryLevel->formatLabel(), QStringLiteral("%.0f"));
    EXPECT_TRUE(form.textDryLevel->editable());
    EXPECT_EQ(form.outputSelect->property("popupItems").toInt(), 13);
    // The form alone sets the address as a property; the memory pointer stays null until the
    // widget is bound.
    EXPECT_EQ(form.monoStereo->property("popupGeometry").toRect(), QRect(-2, -78, 77, 173));
    // Unbound until the page gives it its part.
    EXPECT_EQ(form.outputSelect->memAPI, nullptr);
}
