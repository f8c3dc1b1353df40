// The common LFO page's generated form on a bare frame: its 109 widgets by
// kind and in creation order, the one value text without entry, the fonts,
// the per-element addresses and the images it names.
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "ui_PartCommonLFO.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

#include <array>
#include <map>
#include <string>

namespace {

// The form is set up on a frame that has no page logic and no model, so the tests see just what
// setupUi() gives the widgets. The frame is both the parent of the widgets and the holder of the
// form's pointers, which lets members() walk them as one array.
class PartCommonLFOFormFrame : public CBgFrame_tollan, public Ui::PartCommonLFO {
public:
    PartCommonLFOFormFrame() : CBgFrame_tollan(nullptr, nullptr) { setupUi(this); }

    // The form's members in creation order.
    QList<QWidget*> members() {
        // The count follows from the size of the form: 872 bytes at 8 bytes a pointer make 109.
        // This holds only while the form declares nothing but widget pointers, and the order is
        // that of their declaration. A layout or action among the members would be read as a
        // widget.
        constexpr std::size_t count = sizeof(Ui_PartCommonLFO) / sizeof(QWidget*);
        auto* first = reinterpret_cast<QWidget**>(static_cast<Ui_PartCommonLFO*>(this));
        return QList<QWidget*>(first, first + count);
    }
};

// The meta-object gives the name the class is registered under, so a CPopupDial_tollan counts as
// CPopupDial in the table of kinds. Because the call is virtual, the real kind comes back although
// the list holds plain QWidget pointers.
std::string kindOf(QWidget* widget) {
    return widget->metaObject()->className();
}

} // namespace

TEST(PartCommonLFOForm, ItHoldsOneHundredAndNineWidgetsOfTheirKinds) {
    PartCommonLFOFormFrame page;
    // members() takes its count from the same size, so a widget added to or dropped from the form
    // shows up here first.
    EXPECT_EQ(sizeof(Ui_PartCommonLFO), 109 * sizeof(QWidget*));
    const QList<QWidget*> members = page.members();
    EXPECT_EQ(members.first(), page.partCommonLFODrum);
    EXPECT_EQ(members.last(), page.textUserLFO16);
    std::map<std::string, int> kinds;
    for (QWidget* member : members)
        ++kinds[kindOf(member)];
    // The counts add up to 109. Comparing whole maps also fails on a kind that is not in the
    // table.
    const std::map<std::string, int> expected = {
        {"QFrame", 5},     {"CPopupDial", 10},    {"CTextSlider", 58},
        {"CVPopup", 9},    {"CRadioButton", 13},  {"COnOffButton", 9},
        {"CCommonLFO", 1}, {"CPluralButtons", 3}, {"CPluralSliders", 1},
    };
    EXPECT_EQ(kinds, expected);
    // Every widget is the page's: the content frame holds them, the wave buttons their group.
    for (QWidget* member : members)
        EXPECT_TRUE(page.isAncestorOf(member)) << member->objectName().toStdString();
    EXPECT_EQ(page.triRadio->parentWidget(), page.radioGroup);
    EXPECT_EQ(page.textLfoBox3DepthRatio8->parentWidget(), page.frameLFO3ElementSwMod);
    // Step texts stand 29 apart from 35, so the sixteenth is at 35 + 435 = 470.
    EXPECT_EQ(page.textUserLFO16->geometry(), QRect(35 + 29 * 15, 510, 27, 10));
    EXPECT_EQ(page.userRadio->geometry(), QRect(132, 22, 41, 19));
    EXPECT_EQ(page.squ34Radio->geometry(), QRect(0, 22, 19, 19));
    EXPECT_EQ(page.frameLFO3ElementSwMod->geometry(), QRect(293, 274, 208, 25));
}

TEST(PartCommonLFOForm, TheOddStepTemplateIsMadeBeforeTheEvenStep) {
    PartCommonLFOFormFrame page;
    const QList<QWidget*> members = page.members();
    EXPECT_LT(members.indexOf(page.templateOddstep), members.indexOf(page.templateEvenstep));
    // Member order tells only how the form declares the buttons. The children list grows as
    // widgets are constructed, so it shows the order setupUi() really used, which in Qt also
    // decides which sibling lies on top.
    const QObjectList children = page.partCommonLFODrum->children();
    EXPECT_LT(children.indexOf(page.templateOddstep), children.indexOf(page.templateEvenstep));
    EXPECT_EQ(page.templateOddstep->geometry(), QRect(433, 343, 32, 17));
    EXPECT_FALSE(page.templateRandom->isCheckable());
    EXPECT_TRUE(page.templateRandom->namedAddress().isEmpty());
}

TEST(PartCommonLFOForm, OnlyTheHoldTextGoesWithoutEntryAndFormat) {
    PartCommonLFOFormFrame page;
    int texts = 0;
    for (QWidget* member : page.members()) {
        auto* text = qobject_cast<CTextSlider_tollan*>(member);
        if (!text) continue;
        ++texts;
        SCOPED_TRACE(text->objectName().toStdString());
        // One text is the exception to both rules, entry and format, so a single flag drives both
        // expectations.
        const bool hold = text == page.textHold;
        EXPECT_EQ(text->editable(), !hold);
        EXPECT_EQ(text->formatLabel(), hold ? QString() : QStringLiteral("%.0f"));
        EXPECT_EQ(text->alignment(), Qt::AlignCenter);
    }
    // Without this count the loop would also pass if the cast matched no widget at all.
    EXPECT_EQ(texts, 58);
    EXPECT_EQ(page.textHold->namedAddress(), QStringLiteral("FEkVoiceCommonParam8/kLfoHoldTime"));
}

TEST(PartCommonLFOForm, OnlyTheTenKnobsTakeTheBoldFont) {
    PartCommonLFOFormFrame page;
    int bold = 0;
    for (QWidget* member : page.members()) {
        SCOPED_TRACE(member->objectName().toStdString());
        const bool knob = qobject_cast<CPopupDial_tollan*>(member) != nullptr;
        // QFont gives back the family that was asked for, not the one the system found, so the
        // check doesn't need the fonts installed.
        EXPECT_EQ(member->font().family(),
                  knob ? QStringLiteral("NEBLA QE font 7 Bold") : QStringLiteral("NEBLA QE font 8"));
        EXPECT_EQ(member->font().pointSize(), knob ? 5 : 6);
        bold += knob ? 1 : 0;
    }
    // Ties the knob branch to a real number of widgets; the loop alone would accept a form without
    // knobs.
    EXPECT_EQ(bold, 10);
}

TEST(PartCommonLFOForm, PerElementAddressesCarryTheElementAsTwoDigits) {
    PartCommonLFOFormFrame page;
    const std::array<CTextSlider_tollan*, 8> offsets = {
        page.textPhaseOffset1, page.textPhaseOffset2, page.textPhaseOffset3, page.textPhaseOffset4,
        page.textPhaseOffset5, page.textPhaseOffset6, page.textPhaseOffset7, page.textPhaseOffset8};
    for (int n = 0; n < 8; ++n) {
        // Widget names count from 1 and addresses from 0: textPhaseOffset1 belongs to FE00 and
        // textPhaseOffset8 to FE07. The 0 before the placeholder is fixed text, which gives two
        // digits for these eight elements.
        EXPECT_EQ(offsets[std::size_t(n)]->namedAddress(),
                  QStringLiteral("FE0%1kVoiceElementParam8/kCommonLfoPhaseOffset").arg(n));
        EXPECT_EQ(offsets[std::size_t(n)]->geometry(), QRect(293 + 26 * n, 170, 27, 10));
    }
    const std::array<CPluralButtons_tollan*, 3> switches = {
        page.lfoBox1SwGroupButtons, page.lfoBox2SwGroupButtons, page.lfoBox3SwGroupButtons};
    for (int set = 1; set <= 3; ++set) {
        QStringList addresses;
        for (int e = 0; e < 8; ++e)
            addresses << QStringLiteral("FE0%1kVoiceElementParam8/kLfoBox%2Sw").arg(e).arg(set);
        // For set 2 the list built above runs from FE00kVoiceElementParam8/kLfoBox2Sw to
        // FE07kVoiceElementParam8/kLfoBox2Sw.
        CPluralButtons_tollan* row = switches[std::size_t(set - 1)];
        // The row keeps the first address; each button's notifier has its own.
        EXPECT_EQ(row->namedAddress(), addresses.first());
        QStringList bound;
        for (CSimpleNotifier_tollan* notifier : row->notifiers())
            bound << notifier->namedAddress();
        // Comparing the lists in order ties button n to element n; a swapped pair would fail.
        EXPECT_EQ(bound, addresses);
        EXPECT_EQ(row->buttonCount(), 8);
        EXPECT_FALSE(row->vertical());
        // Laid out in a row, 26 apart.
        ASSERT_EQ(row->buttonRects().size(), 8);
        // The last button starts at 3 + 182 = 185. The size is asserted first because at(7) needs
        // eight entries.
        EXPECT_EQ(row->buttonRects().at(7).topLeft(), QPoint(3 + 7 * 26, 3));
    }
    EXPECT_EQ(page.textLfoBox2DepthRatio5->namedAddress(),
              QStringLiteral("FE04kVoiceElementParam8/kCommonLfoBox2DepthRatio"));
    // The graph's address is a list parted by semicolons, and only its first entry is compared
    // here.
    EXPECT_EQ(page.lfoGraph->namedAddress().section(QLatin1Char(';'), 0, 0),
              QStringLiteral("FEkVoiceCommonParam8/kLfoDelayTime"));
    EXPECT_EQ(page.lfoGraph->handleCount(), CCommonLFO_tollan::k4Handle);
    EXPECT_EQ(page.userLfo->sliderCount(), 16);
    EXPECT_EQ(page.triPlusRadio->namedAddress(), QStringLiteral("FEkVoiceCommonParam8/kLfoWave"));
}

// An image has to pass twice: its path must be listed in the manifest, and the compiled resource
// must load at the expected size. A manifest that isn't valid JSON leaves the list empty, so every
// image then fails the first check.
TEST(PartCommonLFOForm, EveryWaveAndTemplateImageIsInTheManifestAndCompiledIn) {
    QFile file(QStringLiteral(TOLLAN_MAINEDITOR_MANIFEST));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSet<QString> listed;
    for (const QJsonValue& image : QJsonDocument::fromJson(file.readAll()).object().value("images").toArray())
        listed << image.toObject().value("path").toString();
    struct Image {
        QString path;
        QSize size;
    };
    QList<Image> images;
    for (int n = 1; n <= 14; ++n)
        images.append({QStringLiteral("editor/nbqe_nsw_lfo_wav_%1.png").arg(n), {19, 38}});
    images.append({QStringLiteral("editor/nbqe_nsw_lfo_wav_user.png"), {41, 38}});
    for (int n = 1; n <= 8; ++n)
        images.append({QStringLiteral("editor/nbqe_psw_lfo_tmp_%1.png").arg(n), {32, 34}});
    images.append({QStringLiteral("editor/nbqe_bak_lfo.png"), {515, 540}});
    images.append({QStringLiteral("editor/nbqe_bak_lfo_eq.png"), {515, 540}});
    images.append({QStringLiteral("editor/nbqe_mkr_eq_2.png"), {9, 36}});
    for (const Image& image : images) {
        SCOPED_TRACE(image.path.toStdString());
        EXPECT_TRUE(listed.contains(image.path));
        // A missing resource gives a null pixmap of size 0 by 0, so the size check also proves
        // that the image loads.
        EXPECT_EQ(QPixmap(QStringLiteral(":/img/") + image.path).size(), image.size);
    }
}

TEST(PartCommonLFOForm, TheFormGivesTheStepSlidersTheirSixteenStepsInOrder) {
    PartCommonLFOFormFrame page;
    EXPECT_EQ(page.userLfo->geometry(), QRect(34, 368, 465, 133));
    EXPECT_TRUE(page.userLfo->flipValues());
    EXPECT_EQ(page.userLfo->minValue(), 0);
    EXPECT_EQ(page.userLfo->maxValue(), 127);
    QStringList steps;
    for (CSimpleNotifier_tollan* notifier : page.userLfo->notifiers())
        steps << notifier->namedAddress();
    // Stops the test before first() and last(), which must not be called on an empty list.
    ASSERT_EQ(steps.size(), 16);
    // Step numbers in the addresses start at 1 and have no leading zero, unlike the element
    // digits.
    EXPECT_EQ(steps.first(), QStringLiteral("FEkVoiceCommonParam8/kUserWaveStepValue1"));
    EXPECT_EQ(steps.last(), QStringLiteral("FEkVoiceCommonParam8/kUserWaveStepValue16"));
    EXPECT_EQ(page.textUserLFO7->namedAddress(), QStringLiteral("FEkVoiceCommonParam8/kUserWaveStepValue7"));
}
