#pragma once
// Form Fixture, generated from Fixture.json by tollan_formgen. Do not edit: edit the description.
#include <QFrame>
#include "framework/utilities/Utilities.h"
#include "widgets/BgFrame.h"
#include "widgets/Express.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QMetaObject>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

QT_BEGIN_NAMESPACE

class Ui_Fixture {
public:
    QFrame* panel;
    CExpress* labelTitle;
    CTextSlider_tollan* textValue;
    CPopupDial_tollan* dialLevel1;
    CPopupDial_tollan* dialLevel2;

    void setupUi(CBgFrame_tollan* Fixture) {
        if (Fixture->objectName().isEmpty()) Fixture->setObjectName("Fixture");
        Fixture->resize(QSize(515, 540).expandedTo(Fixture->minimumSizeHint()));
        QFont font1;
        font1.setFamilies({QString::fromUtf8("NEBLA QE font 8")});
        font1.setPointSize(6);
        font1.setWeight(QFont::Normal);
        font1.setItalic(false);
        font1.setUnderline(false);
        font1.setStrikeOut(false);
        Fixture->setFont(font1);
        Fixture->setFocusPolicy(Qt::FocusPolicy(2));
        Fixture->setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(QString::fromUtf8(":/img/sync/nbqe_bak_mode_sync.png")));
        Fixture->setContextMenuPolicy(Qt::ContextMenuPolicy(0));
        panel = new QFrame(Fixture);
        panel->setObjectName("panel");
        panel->setGeometry(QRect(6, 175, 252, 138));
        labelTitle = new CExpress(panel);
        labelTitle->setObjectName("labelTitle");
        labelTitle->setGeometry(QRect(0, 0, 56, 13));
        labelTitle->setForegroundColor(QColor(153, 153, 153));
        labelTitle->setAlignment(Qt::Alignment::fromInt(0x81));
        textValue = new CTextSlider_tollan(panel, nullptr, Qt::WindowFlags());
        textValue->setObjectName("textValue");
        textValue->setObjectName("valueText");
        textValue->setGeometry(QRect(21, 14, 34, 10));
        textValue->setOrientation(Qt::Orientation(1));
        textValue->setEditable(true);
        textValue->setAlignment(Qt::Alignment::fromInt(0x84));
        textValue->setEditType(CTextSlider_tollan::editString);
        dialLevel1 = new CPopupDial_tollan(panel);
        dialLevel1->setObjectName("dialLevel1");
        dialLevel1->setGeometry(QRect(60, 13, 23, 23));
        dialLevel1->setFocusPolicy(Qt::FocusPolicy(2));
        dialLevel1->setCenterImage(NS_Utilities_tollan::sharedPicture(QString::fromUtf8(":/img/common/nbqe_knb_s_left.png")));
        dialLevel1->setProperty("nSubImages", QVariant(121));
        dialLevel1->setProperty("disabledImageIndex", QVariant(-1));
        dialLevel1->setProperty("popupLabelRect", QVariant(QRect(22, 75, 51, 13)));
        dialLevel1->setProperty("popupLabelColor", QVariant::fromValue(QColor(51, 254, 255)));
        dialLevel2 = new CPopupDial_tollan(panel);
        dialLevel2->setObjectName("dialLevel2");
        dialLevel2->setGeometry(QRect(91, 13, 23, 23));
        dialLevel2->setFocusPolicy(Qt::FocusPolicy(2));
        dialLevel2->setCenterImage(NS_Utilities_tollan::sharedPicture(QString::fromUtf8(":/img/common/nbqe_knb_s_left.png")));
        dialLevel2->setProperty("nSubImages", QVariant(121));
        dialLevel2->setProperty("disabledImageIndex", QVariant(-1));
        dialLevel2->setProperty("popupLabelRect", QVariant(QRect(22, 75, 51, 13)));
        dialLevel2->setProperty("popupLabelColor", QVariant::fromValue(QColor(51, 254, 255)));

        retranslateUi(Fixture);
        QObject::connect(dialLevel1, SIGNAL(valueChanged(int)), textValue, SLOT(setValue(int)));

        QMetaObject::connectSlotsByName(Fixture);
    } // setupUi

    void retranslateUi(QWidget* Fixture) {
        Q_UNUSED(Fixture);
        Fixture->setWindowTitle(QCoreApplication::translate("Fixture", "Fixture", nullptr));
        labelTitle->setText(QCoreApplication::translate("Fixture", "Level", nullptr));
        textValue->setTrimLabel(QCoreApplication::translate("Fixture", "\357\254\202", nullptr));
        textValue->setFormatLabel(QCoreApplication::translate("Fixture", "%.0f", nullptr));
        textValue->setUndoNamedAddressList(QCoreApplication::translate("Fixture", "FEkVoiceCommonParam8/kVolume", nullptr));
        textValue->setNamedAddress(QCoreApplication::translate("Fixture", "FEkVoiceCommonParam8/kVolume", nullptr));
        dialLevel1->setNamedAddress(QCoreApplication::translate("Fixture", "FE00kVoiceElementParam8/kElementLevel", nullptr));
        dialLevel2->setNamedAddress(QCoreApplication::translate("Fixture", "FE01kVoiceElementParam8/kElementLevel", nullptr));
    } // retranslateUi
};

namespace Ui {
class Fixture : public Ui_Fixture {};
} // namespace Ui

QT_END_NAMESPACE
