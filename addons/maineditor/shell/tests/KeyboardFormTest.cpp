// The keyboard panel's generated form on a bare widget, held to what must be
// true of any form, not to its description's values: every bound address
// resolves in the model, every picture is compiled in and cut into the frames
// its widget takes, every bound control is captioned, radio buttons of one
// address stand for different values, and every text a user reads goes
// through the translator.
#include "console/VornIMemAPI.h"
#include "framework/memapi/MemProxy.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "tools/captions/CaptionTable.h"
#include "ui_Keyboard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTranslator>

namespace {

class KeyboardFormWidget : public QWidget, public Ui::Keyboard {
public:
    KeyboardFormWidget() { setupUi(this); }
};

// The form's own rows: the widgets setupUi made, not those they make for themselves.
QList<QWidget*> formRows(QWidget& form)
{
    QList<QWidget*> rows;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (!widget->objectName().isEmpty()
            && (widget->parentWidget() == &form || qobject_cast<QFrame*>(widget->parentWidget())))
            rows << widget;
    }
    return rows;
}

// The form's labels: elements its frames draw, no widgets of their own.
QList<CExpress*> formLabels(QWidget& form)
{
    QList<CExpress*> labels;
    for (CExpress* label : form.findChildren<CExpress*>())
        if (!label->text().isEmpty())
            labels << label;
    return labels;
}

QString addressOf(QObject* object)
{
    auto* proxy = dynamic_cast<TMemProxy_tollan*>(object);
    return proxy ? proxy->namedAddress() : QString();
}

int gap(const QRect& a, const QRect& b)
{
    const int dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const int dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return std::max(dx, dy);
}

class KeyboardFormPrefixTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        return QByteArray(context) == "Keyboard" ? QStringLiteral("T:") + QString::fromUtf8(source) : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(KeyboardForm, EveryBoundAddressResolvesInTheModel) {
    auto* core = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    {
        KeyboardFormWidget form;
        QStringList addresses;
        for (QWidget* row : formRows(form))
            if (!addressOf(row).isEmpty())
                addresses << addressOf(row);
        addresses << form.keyboardInstrument->elementNamedAddress();
        EXPECT_GT(addresses.size(), 1);
        for (QString& address : addresses) {
            IMemAPI::TCompleteAddress list{0, nullptr};
            EXPECT_EQ(core->MAPI_parse(list, &address), S_OK) << address.toStdString();
            EXPECT_GT(list.count, 0) << address.toStdString();
            delete[] list.addresses;
        }
    }
    core->Release();
}

// A picture a widget takes is compiled in, and a sheet of frames divides into
// the frames and columns the widget cuts it into.
TEST(KeyboardForm, EveryPictureIsCompiledInAndCutIntoItsFrames) {
    KeyboardFormWidget form;
    int pictures = 0;
    for (QWidget* row : formRows(form)) {
        SCOPED_TRACE(row->objectName().toStdString());
        for (const char* property : {"combinedImage", "popupImage", "backgroundPixmap"}) {
            const QVariant value = row->property(property);
            if (!value.isValid() || value.value<QPixmap>().isNull())
                continue;
            ++pictures;
            const QPixmap sheet = value.value<QPixmap>();
            const QVariant frames = row->property("nSubImages");
            const QVariant columns = row->property("nImageCategories");
            if (qstrcmp(property, "combinedImage") == 0 && frames.toInt() > 0)
                EXPECT_EQ(sheet.height() % frames.toInt(), 0) << sheet.height() << " in " << frames.toInt() << " frames";
            if (qstrcmp(property, "combinedImage") == 0 && columns.toInt() > 0)
                EXPECT_EQ(sheet.width() % columns.toInt(), 0) << sheet.width() << " in " << columns.toInt() << " columns";
        }
        // A knob takes a picture of its own; one that found none draws nothing.
        if (qobject_cast<CPopupDial_tollan*>(row))
            EXPECT_FALSE(row->property("combinedImage").value<QPixmap>().isNull());
    }
    EXPECT_GT(pictures, 30);
}

// A bound control says what it is: the caption table names it, or its frame
// carries a caption of its own just above it, or it is the value beside a
// captioned control of the same address.
TEST(KeyboardForm, EveryBoundControlIsCaptioned) {
    CaptionPage table;
    QString error;
    ASSERT_TRUE(captionRead(QDir(QStringLiteral(TOLLAN_FORM_LAYOUTS)).filePath(QStringLiteral("Keyboard.layout.json")),
                            QDir(QStringLiteral(TOLLAN_FORM_CAPTIONS)).filePath(QStringLiteral("Keyboard.captions.json")),
                            table, error))
        << error.toStdString();
    QSet<QString> named;
    for (int state = 0; state < table.states.size(); ++state)
        for (const CaptionOfControl& row : captionControls(table, state))
            named.insert(row.control);
    KeyboardFormWidget form;
    const QList<QWidget*> rows = formRows(form);
    const QList<CExpress*> labels = formLabels(form);
    auto labelledAbove = [&](QWidget* control) {
        return std::any_of(labels.begin(), labels.end(), [&](CExpress* label) {
            return label->parentWidget() == control->parentWidget()
                   && label->geometry().bottom() < control->geometry().top()
                   && gap(label->geometry(), control->geometry()) <= 2;
        });
    };
    QList<QWidget*> captioned;
    for (QWidget* row : rows)
        if (!addressOf(row).isEmpty() && (named.contains(row->objectName()) || labelledAbove(row)))
            captioned << row;
    int bound = 0;
    for (QWidget* row : rows) {
        if (addressOf(row).isEmpty())
            continue;
        ++bound;
        // Its own caption, or a captioned control of its address beside it (a knob's value).
        const bool named = std::any_of(captioned.begin(), captioned.end(), [&](QWidget* other) {
            return other == row || (addressOf(other) == addressOf(row) && other->parentWidget() == row->parentWidget()
                                    && gap(other->geometry(), row->geometry()) <= 12);
        });
        EXPECT_TRUE(named) << row->objectName().toStdString() << " (" << addressOf(row).toStdString()
                           << ") has no caption";
    }
    EXPECT_GT(bound, 50);
}

// Radio buttons of one address stand for one value each.
TEST(KeyboardForm, RadioButtonsOfOneAddressStandForDifferentValues) {
    KeyboardFormWidget form;
    QHash<QString, QSet<int>> values;
    int radios = 0;
    for (QWidget* row : formRows(form)) {
        auto* radio = qobject_cast<CRadioButton_tollan*>(row);
        if (!radio)
            continue;
        ++radios;
        EXPECT_FALSE(values[addressOf(radio)].contains(radio->onValue())) << radio->objectName().toStdString();
        values[addressOf(radio)].insert(radio->onValue());
    }
    EXPECT_GT(radios, 1);
}

// retranslateUi gives every text a user reads through the translator.
TEST(KeyboardForm, EveryTextAUserReadsIsTranslated) {
    KeyboardFormWidget form;
    KeyboardFormPrefixTranslator translator;
    QCoreApplication::installTranslator(&translator);
    form.retranslateUi(&form);
    QCoreApplication::removeTranslator(&translator);
    const QList<CExpress*> labels = formLabels(form);
    for (CExpress* label : labels)
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("T:"))) << label->objectName().toStdString();
    EXPECT_GT(labels.size(), 1);
}
