/********************************************************************************
** Form of the mode and online panel, kept in the shape uic writes, so the
** panel builds it as it would a generated form.
********************************************************************************/

#ifndef UI_MODESYNC_H
#define UI_MODESYNC_H

#include <QtCore/QRect>
#include <QtCore/QVariant>
#include <QtGui/QFont>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>

#include "widgets/BgFrame.h"
#include "widgets/OnOffButton.h"
#include "widgets/RadioButton.h"

// These macros put the class into Qt's namespace when Qt is built with one, and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE

class Ui_ModeSync
{
public:
    // The pointers are uninitialised until setupUi() assigns them, and this class never deletes
    // them.
    CBgFrame_tollan *bgMode;
    CRadioButton_tollan *btnVoice;
    CRadioButton_tollan *btnMulti;
    CBgFrame_tollan *bgOnline;
    COnOffButton_tollan *btnOnline;

    // Builds the widgets in a strip 183 wide and 15 high: the mode part covers 0 to 103, and after
    // a gap of 3 the online part starts at 107 and ends at 107 + 76 = 183. Call it before anything
    // uses the members.
    void setupUi(QFrame *ModeSync)
    {
        // A name the caller has already set is kept.
        if (ModeSync->objectName().isEmpty())
            ModeSync->setObjectName(QString::fromUtf8("ModeSync"));
        // expandedTo() takes the larger value in each direction, so a minimum hint of 200 by 10
        // would give 200 by 15.
        ModeSync->resize(QSize(183, 15).expandedTo(ModeSync->minimumSizeHint()));
        QFont font;
        font.setFamily(QString::fromUtf8("NEBLA QE font 8"));
        font.setPointSize(6);
        font.setBold(false);
        font.setItalic(false);
        font.setUnderline(false);
        font.setWeight(QFont::Normal);
        font.setStrikeOut(false);
        ModeSync->setFont(font);
        ModeSync->setFocusPolicy(Qt::ClickFocus);
        bgMode = new CBgFrame_tollan(ModeSync, "bgMode");
        bgMode->setObjectName(QString::fromUtf8("bgMode"));
        bgMode->setGeometry(QRect(0, 0, 104, 15));
        bgMode->setBackgroundPixmap(QPixmap(QString::fromUtf8(":/img/sync/nbqe_bak_mode_sync.png")));
        // The parent is bgMode, so the position is relative to it: this button ends at 50, and
        // btnMulti runs from 57 to 102, inside the width of 104.
        btnVoice = new CRadioButton_tollan(bgMode, "btnVoice");
        btnVoice->setObjectName(QString::fromUtf8("btnVoice"));
        btnVoice->setGeometry(QRect(2, 0, 48, 15));
        btnVoice->setProperty("radioDrawWidgetRect", QVariant(QRect(1, 3, 47, 9)));
        // Both radio buttons get the same address in retranslateUi(), so this value tells them
        // apart: 0 here, 5 for btnMulti.
        btnVoice->setProperty("onValue", QVariant(0));
        // setProperty() finds properties by name at run time; a misspelt name still compiles and
        // merely adds a dynamic property.
        btnVoice->setProperty("combinedImage", QVariant(QPixmap(QString::fromUtf8(":/img/common/nbqe_nsw_2_s.png"))));
        btnVoice->setProperty("nSubImages", QVariant(2));
        btnMulti = new CRadioButton_tollan(bgMode, "btnMulti");
        btnMulti->setObjectName(QString::fromUtf8("btnMulti"));
        btnMulti->setGeometry(QRect(57, 0, 45, 15));
        btnMulti->setProperty("radioDrawWidgetRect", QVariant(QRect(1, 3, 44, 9)));
        btnMulti->setProperty("onValue", QVariant(5));
        btnMulti->setProperty("combinedImage", QVariant(QPixmap(QString::fromUtf8(":/img/common/nbqe_nsw_2_s.png"))));
        btnMulti->setProperty("nSubImages", QVariant(2));
        bgOnline = new CBgFrame_tollan(ModeSync, "bgOnline");
        bgOnline->setObjectName(QString::fromUtf8("bgOnline"));
        bgOnline->setGeometry(QRect(107, 0, 76, 15));
        btnOnline = new COnOffButton_tollan(bgOnline, "btnOnline");
        btnOnline->setObjectName(QString::fromUtf8("btnOnline"));
        btnOnline->setGeometry(QRect(0, 0, 76, 15));
        // A null pixmap and zero counts leave this button without a picture from the form.
        btnOnline->setProperty("combinedImage", QVariant(QPixmap()));
        btnOnline->setProperty("nSubImages", QVariant(0));
        btnOnline->setProperty("nImageCategories", QVariant(0));

        // Must follow the creation of both radio buttons, since it dereferences them.
        retranslateUi(ModeSync);

        // Connects slots of ModeSync named on_<object name>_<signal>, so the object names must be
        // set by now, and renaming one breaks its connection without a compile error.
        QMetaObject::connectSlotsByName(ModeSync);
    } // setupUi

    void retranslateUi(QFrame *ModeSync)
    {
        ModeSync->setWindowTitle(QCoreApplication::translate("ModeSync", "ModeSync", nullptr));
        // translate() returns the text unchanged when no loaded translation has an entry for it,
        // and the button then gets this address as written.
        btnVoice->setProperty("namedAddress", QVariant(QCoreApplication::translate("ModeSync", "00kEditorState/kMode", nullptr)));
        btnMulti->setProperty("namedAddress", QVariant(QCoreApplication::translate("ModeSync", "00kEditorState/kMode", nullptr)));
    } // retranslateUi

};

namespace Ui {
    // Adds nothing to the base; the namespace keeps this form apart from the panel class that is
    // also called ModeSync.
    class ModeSync: public Ui_ModeSync {};
} // namespace Ui

QT_END_NAMESPACE

#endif // UI_MODESYNC_H
