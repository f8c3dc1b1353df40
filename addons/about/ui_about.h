/********************************************************************************
** Form of the About page, kept in the shape uic writes, so the page builds it
** as it would a generated form.
********************************************************************************/

#ifndef UI_ABOUT_H
#define UI_ABOUT_H

#include <QtCore/QRect>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>

#include "widgets/BgFrame.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"

QT_BEGIN_NAMESPACE

class Ui_about {
public:
    // These pointers are not set until setupUi has run. The widgets belong to their Qt parents, so
    // nothing here deletes them.
    CBgFrame_tollan* aboutBackground;
    COnOffButton_tollan* closeButton;
    CExpress* labelVersion;
    CExpress* labelCopyright;
    CExpress* labelPlugInInfo;

    void setupUi(QFrame* about) {
        // A name given earlier is kept; otherwise the page is called "about", the name under which
        // it can be found among the main widget's children.
        if (about->objectName().isEmpty()) about->setObjectName(QString::fromUtf8("about"));
        // The hint can only enlarge the page, never shrink it below 1014 by 655. attachMemAPI
        // later fixes the size that results.
        about->resize(QSize(1014, 655).expandedTo(about->minimumSizeHint()));
        QFont font;
        font.setFamily(QString::fromUtf8("NEBLA QE font 8"));
        // Point sizes are only a starting value: the page constructor has the fonts adjusted to
        // pixel sizes right after this form is built.
        font.setPointSize(6);
        font.setBold(false);
        font.setItalic(false);
        font.setUnderline(false);
        font.setWeight(QFont::Normal);
        font.setStrikeOut(false);
        about->setFont(font);
        about->setContextMenuPolicy(Qt::NoContextMenu);
        aboutBackground = new CBgFrame_tollan(about, "aboutBackground");
        aboutBackground->setObjectName(QString::fromUtf8("aboutBackground"));
        // The background fills the page from its top left corner, so positions inside it are also
        // positions on the page.
        aboutBackground->setGeometry(QRect(0, 0, 1014, 655));
        QFont font1;
        font1.setFamily(QString::fromUtf8("NEBLA QE font 7 Reg"));
        font1.setPointSize(5);
        font1.setBold(false);
        font1.setItalic(false);
        font1.setUnderline(false);
        font1.setWeight(QFont::Normal);
        font1.setStrikeOut(false);
        // The button and the three lines are children of the background and inherit this font
        // unless they set their own.
        aboutBackground->setFont(font1);
        aboutBackground->setBackgroundPixmap(QPixmap(QString::fromUtf8(":/img/nbqe_bak_about.png")));
        closeButton = new COnOffButton_tollan(aboutBackground, "closeButton");
        closeButton->setObjectName(QString::fromUtf8("closeButton"));
        closeButton->setGeometry(QRect(77, 60, 21, 21));
        // The button is a plain push button: it keeps no on state, and a click just closes the
        // page.
        closeButton->setCheckable(false);
        closeButton->setProperty("combinedImage",
                                 QVariant(QPixmap(QString::fromUtf8(":/img/nbqe_nsw_close.png"))));
        // Two pictures share the image of 21 by 42 pixels, so each is 42 / 2 = 21 high, the height
        // of the button.
        closeButton->setProperty("nSubImages", QVariant(2));
        labelVersion = new CExpress(aboutBackground);
        labelVersion->setObjectName(QString::fromUtf8("labelVersion"));
        labelVersion->setGeometry(QRect(150, 341, 714, 11));
        labelVersion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The page constructor replaces this grey, here and on the other two lines, with a lighter
        // ink.
        labelVersion->setForegroundColor(QColor(102, 102, 102));
        labelCopyright = new CExpress(aboutBackground);
        labelCopyright->setObjectName(QString::fromUtf8("labelCopyright"));
        labelCopyright->setGeometry(QRect(150, 353, 714, 11));
        labelCopyright->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labelCopyright->setForegroundColor(QColor(102, 102, 102));
        labelPlugInInfo = new CExpress(aboutBackground);
        labelPlugInInfo->setObjectName(QString::fromUtf8("labelPlugInInfo"));
        // The line is right-aligned in a box from 150 to 720, so longer text grows to the left and
        // the right edge stays put.
        labelPlugInInfo->setGeometry(QRect(150, 543, 570, 11));
        labelPlugInInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labelPlugInInfo->setForegroundColor(QColor(102, 102, 102));

        // The names are matched at run time, so a misspelt signal or slot would compile and only
        // warn. close() comes from QWidget, so any QFrame can be passed in.
        QObject::connect(closeButton, SIGNAL(clicked()), about, SLOT(close()));

        // Looks for slots named after the child objects, so it has to follow the setObjectName
        // calls.
        QMetaObject::connectSlotsByName(about);
    } // setupUi
};

namespace Ui {
// The page class inherits this beside QFrame, which makes the widgets its own members, as in
// page.labelVersion.
class about : public Ui_about {};
} // namespace Ui

QT_END_NAMESPACE

#endif // UI_ABOUT_H
