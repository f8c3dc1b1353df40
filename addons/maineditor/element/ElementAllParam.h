#pragma once
// One row of the all-elements page: one element's mode, group, wave, velocity
// and note limits, tuning, cutoff, pan and level. The form is written for "the
// page's element"; setMemAPI rewrites every address to name the row's own
// element, so eight rows of one form show eight elements of one part. The row
// writes the wave name and the wave's information text for the window.
// User-interface thread only.
#include "ui_ElementAllParam.h"

#include <QFrame>
#include <QString>

class CSimpleNotifier_tollan;
class IMemAPI;
class MainEditorIEditorExtensions_tollan;

class ElementAllParam : public QFrame, public Ui::ElementAllParam {
    Q_OBJECT

public:
    ElementAllParam(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int element);
    ~ElementAllParam() override;

    // Once, before anything else: makes the wave notifiers and names the element.
    virtual void setMemAPI(IMemAPI* memory);
    // Binds the row to its element of the part; nothing before setMemAPI.
    void setPart(int part);
    void showMarker(bool on);
    // Gives every proxy at or under the object whose address starts "FC" the
    // row's element ("FE" and two digits) instead.
    void rewriteElementAddresses(QObject* object);

    // The information text as last built.
    const QString& waveInfoText() const { return m_waveInfoText; }

    MainEditorIEditorExtensions_tollan* const owner;
    IMemAPI* memAPI = nullptr;
    int partNumber = 0;
    bool partAssigned = false;
    const int elementNumber;
    // Children of the row once it has its memory; null before.
    CSimpleNotifier_tollan* waveSelectNotifier = nullptr;
    CSimpleNotifier_tollan* waveNumberNotifier = nullptr;

public slots:
    void showWaveLibrary();
    // Nothing before setMemAPI.
    void updateWave();

private:
    QString m_waveInfoText;
};
