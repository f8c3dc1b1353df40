#include "tools/manual/ManualControls.h"

#include "framework/memapi/MemProxy.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/utilities/Utilities.h"
#include "tools/common/ToolFiles.h"
#include "tools/drive/Drive.h"
#include "widgets/EqCurve.h"
#include "widgets/Express.h"
#include "widgets/GraphEditor.h"
#include "widgets/VPopup.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QVariant>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Controls that show words of their own (a button's letter, the online
// switch's state, a list's value) or none at all, and what they do; no caption
// table names them, or not alone. Their words are read from what they draw,
// never written here: a control whose words are its caption has no "shows";
// one whose words are a value, or that draws none, says in "shows" what that
// is. A name ending in "*" stands for every name it begins; controls of one
// entry on a form are one row.
struct ShownControl {
    const char* name;
    const char* does;
    const char* holder = nullptr; // a class it or a widget around it is of, where a name serves several
    const char* range = "";       // its values, where it has no parameter of its own
    bool replacesBinding = false; // what it does is not the parameter it is bound to
    const char* shows = nullptr;  // what its words are, where they are a value; what it shows, where it draws none
};
constexpr ShownControl kShownControls[] = {
    // The main window and the keyboard panel.
    {"btnOnline", "switch: shows whether the editor is on line; opens Synchronize", nullptr, "OFFLINE, ONLINE"},
    {"labelVoiceLibrary", "opens the voice library", nullptr, "", false, "the voice's bank, number and name"},
    {"labelMultiLibrary", "opens the multi library", nullptr, "", false, "the multi's name"},
    {"select", "button: selects the voice; the tree and the keyboard panel show it", "MixerVoiceL"},
    {"select", "button: selects the voice; the tree and the keyboard panel show it", "MixerVoiceS"},
    {"select", "button: selects the audio input; the tree shows it", "MixerADvNETL"},
    {"select", "button: selects the audio input; the tree shows it", "MixerADvNETS"},
    {"select", "buttons: select the part; the tree and the keyboard panel show it", "CMixerPartSelect"},
    {"commonSelect", "button: selects the common settings; the tree shows their entries"},
    {"selectPart", "button: shows the voice's strip", "MixerVoiceL"},
    {"selectPart", "button: shows the voice's strip", "MixerVoiceS"},
    {"buttonMuteAll", "button: mutes every part, or none", "MixerPartL"},
    {"buttonMuteAll", "button: mutes every part, or none", "MixerPartS"},
    {"selectADvNET", "button: shows the audio input's strip"},
    // The audio input's strip has it in both modes: PART, or VOICE in voice mode.
    {"selectPart", "button: shows the part strips (in voice mode, the voice's strip)"},
    {"buttonSolo", "button: the instrument's solo switch, on for this part (one part at a time)"},
    {"keyboardInstrument",
     "keyboard: plays the part's notes with the mouse and shows the notes held and received; for a drum voice a click "
     "chooses the drum key, Shift+click switches it on or off",
     nullptr, "", true, "the keys"},
    {"btnQuickSetup*",
     "buttons: give the instrument quick setup 1, 2 or 3 (its MIDI settings, named and set in File > Hardware Utility...)"},
    {"btnAudioSetup*",
     "buttons: the audio input's monitor setup: the instrument alone, with a computer, with a computer monitored "
     "directly (switch the recording program's monitor off)"},
    {"labelCtrlSet*", "lamps: the source of each of the voice's six control sets; a lamp lights while its set has a destination",
     nullptr, "shown only", false, "the sources of the six control sets"},
    {"midiMonitorSw", "switch: the MIDI monitor: the keys show the notes the instrument receives", nullptr, "on, off"},
    {"labelPhraseLibrary", "opens the phrase library; the part's audition plays the phrase chosen", nullptr, "", false,
     "the audition phrase"},
    {"btnAudition", "button: plays the audition phrase on the part, or stops it", nullptr, "on, off"},
    {"slideScreenButton", "button: slides between the mixer and the edit screen"},
    {"infoButton", "switch: shows or hides the information panel", nullptr, "on, off"},
    {"info", "shows the parameter under the pointer and its value", "TreeAndInfo", "shown only", false,
     "the information panel"},
    // The trees.
    {"selectNormalPartCommon", "button: the part's common settings (the entries beside it)"},
    {"selectDrumPartCommon", "button: the part's common settings (the entries beside it)"},
    {"selectNormalElementAll", "button: shows all eight elements side by side"},
    {"selectPartCommon*", "buttons: show that page of the part's common settings"},
    {"selectElementOscillatorPitch", "button: shows the element's or drum key's Oscillator and Pitch page"},
    {"selectElementFilter", "button: opens the element's or drum key's filter pages"},
    {"selectElementFilter*", "buttons: show that filter page of the element"},
    {"selectElementAmplitude", "button: opens the element's or drum key's amplitude pages"},
    {"selectElementAmplitude*", "buttons: show that amplitude page of the element"},
    {"selectElementLFOEQ", "button: shows the element's LFO and EQ page, or the drum key's EQ page"},
    // After the pages' entries: the element numbers.
    {"selectElement*", "buttons: choose the element whose pages the entries beside them show", "TreePart"},
    {"selectDrumKey", "button: the drum key's pages (the entries beside it)", nullptr, "", false, "the drum key"},
    {"selectDrumKey*", "buttons: show that page of the drum key"},
    {"selectGlobalSettings", "button: the instrument's global settings (the entries beside it)"},
    {"selectGlobalSettings*", "buttons: show that page of the global settings"},
    {"selectMultiCommon", "button: the multi's common settings (the entries beside it)"},
    {"selectMultiCommon*", "buttons: show that page of the multi's common settings"},
    {"selectADvNETEffect", "button: shows the audio input's Effect page"},
    // Pages.
    {"labelWaveLibrary", "opens the wave library", nullptr, "", false, "the wave's bank, category, number and name"},
    {"labelArpLibrary", "opens the arpeggio library", nullptr, "", false, "the arpeggio type's bank, categories, number and name"},
    {"*Radio", "buttons: one per wave, as the Wave list", "PartCommonLFO"},
    {"template*",
     "buttons: set the user wave's steps to 0, to -64, to 63, to a rising or falling saw, the even or odd steps, or at random",
     "PartCommonLFO"},
    {"lfoButton*", "buttons: one per wave, saw, triangle and square", "ElementLFOEQ", "", false,
     "pictures of the three waves"},
    {"btnMicrotuningInit", "button: sets the tuning chosen back to its initial values"},
    {"selectChorus", "button: shows the chorus block's parameters below"},
    {"selectReverb", "button: shows the reverb block's parameters below"},
    {"selectInsertionEffectA", "button: shows insertion block A's parameters below"},
    {"selectInsertionEffectB", "button: shows insertion block B's parameters below"},
    // Library pop-ups and dialogs.
    {"closeButton", "button: closes the pop-up, as CANCEL does", "LibrarySuperClass_tollan"},
    {"buttonCategory", "button: lists the entries by category", "LibrarySuperClass_tollan"},
    {"buttonBank", "button: lists the entries by bank", "LibrarySuperClass_tollan"},
    {"buttonRefresh", "button: reads the library again", "LibrarySuperClass_tollan"},
    {"class:CLibraryList_tollan", "list: click an entry to take it; a folder opens or closes", "LibrarySuperClass_tollan", "",
     false, "the library's entries, by folder"},
    {"buttonFolderUp", "button: the folder before", "LibrarySuperClass_tollan"},
    {"buttonFolderDown", "button: the folder after", "LibrarySuperClass_tollan"},
    {"buttonFavorite", "switch: lists only the entries marked as favorites", "LibrarySuperClass_tollan", "on, off"},
    {"buttonAudition", "switch: the part plays its audition phrase with the entry clicked", "LibrarySuperClass_tollan", "on, off"},
    {"closeOK", "button: takes the entry clicked last and closes the pop-up", "LibrarySuperClass_tollan"},
    {"closeCancel", "button: closes the pop-up", "LibrarySuperClass_tollan"},
    {"allOpen", "button: opens every folder of the list", nullptr, "", false, "the upper small button at the list's top left"},
    {"allClose", "button: closes every folder of the list", nullptr, "", false, "the lower small button at the list's top left"},
    {"btnStore", "button: stores the voice at the chosen place", "StoreSuperClass"},
    {"btnStore", "button: makes the instrument keep its settings", "Utility_tollan"},
    {"btnClose", "button: closes the dialog", "StoreSuperClass"},
    {"storeUserBankList", "list: the user banks and their places; the voice goes to the one chosen", nullptr, "", false,
     "the user banks' places"},
    {"btnImport", "button: imports the chosen voices"},
    {"btnClose", "button: ends the dialog", "Import_tollan"},
    {"btnFileOpen", "button: opens a library file or an editor document to import from"},
    {"importList", "list: the voices of the file opened, by category or bank", nullptr, "", false, "the file's voices"},
    {"importUserBankList", "list: the user banks; the voices go from the place chosen on", nullptr, "", false,
     "the user banks' places"},
    {"btnClose", "button: closes the dialog without using its settings", "Setup"},
    {"btnOK", "button: uses the settings and closes the dialog", "Setup"},
    {"btnCancel", "button: closes the dialog without using its settings", "Setup"},
    {"btn*Toggle", "buttons: turn the direction of the transfer beside them"},
    {"closeButton", "button: closes the dialog", "aboutIEditorExtensions"},
    {"closeButton", "button: closes the dialog without initializing", "InitMixing"},
    {"btnAll", "button: ticks Global, every part and vNET", "InitMixing"},
    {"btnClear", "button: clears every tick", "InitMixing"},
    {"btnStart", "button: initializes what is ticked", "InitMixing"},
    {"closeButton", "button: closes the dialog without initializing", "InitPart"},
    {"btnAll", "button: ticks Common, Wave and every element or drum key", "InitPart"},
    {"btnClear", "button: clears every tick", "InitPart"},
    {"btnStart", "button: initializes what is ticked", "InitPart"},
    {"btnClose", "button: closes the dialog (hidden while a transfer runs)", "BulkDialog"},
    {"btnAll", "button: ticks everything", "BulkDialog"},
    {"btnClear", "button: clears every tick", "BulkDialog"},
    {"btnStart", "button: starts the transfer (shown on line, once something is ticked)", "BulkDialog"},
    {"btnStop", "button: stops the running transfer", "BulkDialog"},
    {"btnClose", "button: closes the dialog; the editor stays off line", "SyncDialog_tollan"},
    {"btnStart", "button: starts the synchronization (shown while a port reaches the instrument)", "SyncDialog_tollan"},
    {"btnStop", "button: stops the running synchronization", "SyncDialog_tollan"},
    {"btnClose", "button: closes the dialog", "Utility_tollan"},
    {"lstUSBPort", "list: the system's MIDI ports (ALSA or JACK) the instrument is reached through", nullptr,
     "Not Assigned, or a port the system lists", false, "the port chosen"},
    {"lstKBInpPort", "list: the system's MIDI port a keyboard plays the part through", nullptr,
     "Not Assigned, or a port the system lists", false, "the port chosen"},
    {"lst*Port*", "lists: the network's MIDI ports", nullptr, "Not Assigned (no network driver on Linux)", false,
     "the port chosen"},
    {"lstAsync", "lists: the network's MIDI ports", nullptr, "Not Assigned (no network driver on Linux)", false,
     "the port chosen"},
};
bool bareNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    return number.match(text).hasMatch();
}

// Numbers a control stands beside, as a user reads them: "1-8" for a run.
QString numbersText(const QStringList& numbers) {
    bool run = numbers.size() > 2;
    for (qsizetype i = 1; run && i < numbers.size(); ++i) run = numbers[i].toInt() == numbers[i - 1].toInt() + 1;
    return run ? numbers.first() + u'-' + numbers.last() : numbers.join(u' ');
}

// ---- the state a form shows ----------------------------------------------------------------

bool showsPicture(const QPixmap& shown, const QString& picture) {
    if (picture.isEmpty() || shown.isNull()) return false;
    const QString resource = QStringLiteral(":/img/") + picture;
    // Pages take their pictures from the shared ones: the same picture is the same pixmap.
    if (shown.cacheKey() == NS_Utilities_tollan::sharedPicture(resource).cacheKey()) return true;
    return QImage(resource).convertToFormat(QImage::Format_ARGB32) == shown.toImage().convertToFormat(QImage::Format_ARGB32);
}

QPixmap backgroundOf(const QObject* object) {
    return object->property("backgroundPixmap").value<QPixmap>();
}

// A row of the form as the form shows it: a widget shown under it, or a drawn
// element of a shown widget.
bool rowObjectShown(const QWidget* form, const QObject* object) {
    if (const auto* element = qobject_cast<const CExpress*>(object)) {
        const QWidget* holder = element->parentWidget();
        return !element->isHidden() && holder != nullptr && (holder == form || holder->isVisibleTo(form));
    }
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget != nullptr && widget->isVisibleTo(form);
}

// A widget that another one lies over where a pointer would take it (its
// middle): the screen shows that other one, and a click reaches it instead.
bool coveredWithin(const QWidget* root, const QWidget* widget) {
    const QPoint middle = widget->mapTo(root, widget->rect().center());
    const QWidget* top = root->childAt(middle);
    return top != nullptr && top != widget && !widget->isAncestorOf(top) && !top->isAncestorOf(widget);
}

// The state's background on the form itself or on a row that carries it.
bool showsBackgroundOf(const QWidget* form, const CaptionState& state) {
    if (state.picture.isEmpty()) return true;
    if (showsPicture(backgroundOf(form), state.picture)) return true;
    for (auto it = state.frames.cbegin(); it != state.frames.cend(); ++it) {
        const QObject* row = form->findChild<QObject*>(it.key());
        if (row != nullptr && rowObjectShown(form, row) && showsPicture(backgroundOf(row), state.picture)) return true;
    }
    return false;
}

// ---- a widget's row ------------------------------------------------------------------------

// The page's row a widget under the form stands for: of the rows of its name
// (a strip's copies "part<k>.<name>" among them), the one its place on the
// form overlaps most; the only one of its name when none does; with none of
// its name, the row of its class that covers most of its place and it most of
// the row's (a control the page's code places); -1 for none.
int rowOf(const CaptionPage& page, const QWidget* form, const QWidget* widget) {
    const QString name = widget->objectName();
    const QString copy = u'.' + name;
    const QRect placed(widget->mapTo(form, QPoint(0, 0)), widget->size());
    int best = -1;
    qint64 bestOverlap = 0;
    int named = -1;
    int namedCount = 0;
    for (int row = 0; row < page.rows.size(); ++row) {
        const CaptionRow& r = page.rows.at(row);
        if (r.name != name && !r.name.endsWith(copy)) continue;
        if (r.name == name) {
            named = row;
            ++namedCount;
        }
        const QRect overlap = r.rect.intersected(placed);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > bestOverlap) {
            best = row;
            bestOverlap = area;
        }
    }
    if (best >= 0) return best;
    if (namedCount > 0) return namedCount == 1 ? named : -1;
    // A control the page's code places from elsewhere has a row of the table's
    // own name: the one of its class on the place it covers, most of both.
    // The tables spell a class as the forms do, with the suffix its meta-object may lack.
    const auto bare = [](QString name) { return name.endsWith(QLatin1String("_tollan")) ? name.chopped(7) : name; };
    const QString className = bare(QString::fromLatin1(widget->metaObject()->className()));
    const qint64 placedArea = qint64(placed.width()) * placed.height();
    for (int row = 0; row < page.rows.size(); ++row) {
        const CaptionRow& r = page.rows.at(row);
        if (bare(r.className) != className) continue;
        const QRect overlap = r.rect.intersected(placed);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        const qint64 rowArea = qint64(r.rect.width()) * r.rect.height();
        if (2 * area >= std::max(placedArea, rowArea) && area > bestOverlap) {
            best = row;
            bestOverlap = area;
        }
    }
    return best;
}

// ---- parameters ----------------------------------------------------------------------------

// What a parameter with no range of its own has: its values follow another choice.
constexpr char kNoRange[] = "depends on the choice it belongs to";

QString displayText(ModelServiceIMemAPI_tollan* core, short block, short parameter, short channel, int value) {
    QString text;
    core->MAPI_getDisplayStringForValue(channel, 0, &text, nullptr, value, 0, block, parameter);
    return text.trimmed();
}

// What the information panel says of a parameter: its name (with the path
// when it has one) and its range, or every value text of a short list.
bool describeAddress(ModelServiceIMemAPI_tollan* core, short block, short parameter, short channel, ControlRow& row) {
    QString name, path;
    core->MAPI_getParamName(block, parameter, channel, name, nullptr);
    core->MAPI_getParamPath(block, parameter, channel, path);
    if (name.trimmed().isEmpty()) return false;
    row.parameter = path.trimmed().isEmpty() ? name.trimmed() : path.trimmed() + QStringLiteral(" / ") + name.trimmed();
    row.address = QStringLiteral("%1/%2/%3").arg(block).arg(parameter).arg(channel);
    const int minimum = core->MAPI_getIndParamMin(block, parameter, channel, nullptr);
    const int maximum = core->MAPI_getIndParamMax(block, parameter, channel, nullptr);
    if (maximum < minimum) return true;
    const QString low = displayText(core, block, parameter, channel, minimum);
    const QString high = displayText(core, block, parameter, channel, maximum);
    bool numeric = true;
    low.toDouble(&numeric);
    // What the core shows for one value whatever value is asked (a name), or a
    // list with one entry, tells the current state, not a range.
    if (maximum == minimum) {
        row.range = QString::fromLatin1(kNoRange);
    } else if (!low.isEmpty() && low == high) {
        row.range = QStringLiteral("text");
    } else if (!numeric && maximum - minimum <= 11) {
        // A short list of words: every value text.
        QStringList texts;
        for (int value = minimum; value <= maximum; ++value) texts.append(displayText(core, block, parameter, channel, value));
        row.range = texts.join(QStringLiteral(", "));
    } else {
        row.range = QStringLiteral("%1 ... %2").arg(low.isEmpty() ? QString::number(minimum) : low,
                                                      high.isEmpty() ? QString::number(maximum) : high);
    }
    return true;
}

// The notifiers a curve's points are bound to (an envelope's, an EQ's), in the
// curve's order; none for any other control.
QList<CSimpleNotifier_tollan*> curvePoints(QWidget* control) {
    if (const auto* curve = qobject_cast<const CGraphEdit_tollan*>(control)) return curve->notifierList();
    if (auto* curve = qobject_cast<CEqCurve_tollan*>(control)) return curve->getSimpleList();
    return {};
}

// The addresses a control edits besides the one it is bound to: each of a
// curve's points (an envelope's, an EQ's), a twin slider's two handles; none
// for a control of one parameter.
QList<IMemAPI::TSingleBaseAddress> severalAddresses(QWidget* control, TMemProxy_tollan* proxy) {
    QList<IMemAPI::TSingleBaseAddress> addresses;
    for (const IMemAPI::TSingleAddress* address : proxy->getAddressList())
        addresses.append({address->block, address->channel, address->parameter});
    if (addresses.size() >= 2) return addresses;
    addresses.clear();
    for (const CSimpleNotifier_tollan* notifier : curvePoints(control))
        if (notifier->memAPIReady()) addresses.append({notifier->block, notifier->channel, notifier->parameter});
    return addresses;
}

// The parameters of a control a user drags several points or handles of:
// every one it edits, by name after the path they share; false for any other
// control, or fewer than two.
bool describeParameters(ModelServiceIMemAPI_tollan* core, QWidget* control, TMemProxy_tollan* proxy, ControlRow& row,
                         const QSet<QString>* editable) {
    QString path;
    QStringList parameters;
    for (const IMemAPI::TSingleBaseAddress& address : severalAddresses(control, proxy)) {
        ControlRow one;
        if (!describeAddress(core, address.block, address.parameter, address.channel, one)) continue;
        // What the curve draws from but no control of its page edits (a band's shape it follows) it does not edit either.
        if (editable != nullptr && !editable->contains(one.address)) continue;
        if (parameters.isEmpty() && one.parameter.contains(QStringLiteral(" / ")))
            path = one.parameter.section(QStringLiteral(" / "), 0, -2) + QStringLiteral(" / ");
        const QString name = one.parameter.section(QStringLiteral(" / "), -1);
        // A point a drum key's curve leaves unbound is named by dashes.
        static const QRegularExpression unused(QStringLiteral("^-+$"));
        if (unused.match(name).hasMatch() || parameters.contains(name)) continue;
        parameters.append(name);
        row.members.append(one.parameter);
    }
    if (parameters.size() < 2) {
        row.members.clear();
        return false;
    }
    row.parameter = path + parameters.join(QStringLiteral(", "));
    row.range = QStringLiteral("each as in its own row");
    row.several = true;
    return true;
}

bool describeParameter(QWidget* control, TMemProxy_tollan* proxy, ControlRow& row, const QSet<QString>* editable) {
    auto* core = dynamic_cast<ModelServiceIMemAPI_tollan*>(proxy->memAPI);
    if (core == nullptr || !proxy->memAPIReady()) return false;
    return describeParameters(core, control, proxy, row, editable) ||
           describeAddress(core, proxy->block, proxy->parameter, proxy->channel, row);
}


bool nameMatches(const QObject* object, const char* pattern) {
    const QString name = object->objectName();
    const QString wanted = QString::fromLatin1(pattern);
    // "class:<class>": a widget of that class, named or not.
    if (wanted.startsWith(QLatin1String("class:"))) return object->inherits(qPrintable(wanted.mid(6)));
    if (wanted.startsWith(u'*')) return name.endsWith(wanted.mid(1));
    if (wanted.endsWith(u'*')) return name.startsWith(wanted.chopped(1)) && name.size() > wanted.size() - 1;
    if (const qsizetype star = wanted.indexOf(u'*'); star > 0)
        return name.startsWith(wanted.left(star)) && name.endsWith(wanted.mid(star + 1)) && name.size() > wanted.size() - 1;
    return name == wanted;
}

// What the screen shows for an object whose picture or drawing shows its own words; null for any other.
const ShownControl* shownControl(QObject* object) {
    QWidget* widget = qobject_cast<QWidget*>(object);
    // A frame holding controls is none itself.
    if (widget != nullptr && (QLatin1String(widget->metaObject()->className()) == QLatin1String("QFrame") ||
                              QLatin1String(widget->metaObject()->className()) == QLatin1String("QWidget")))
        return nullptr;
    if (widget == nullptr)
        if (auto* element = qobject_cast<CExpress*>(object)) widget = element->parentWidget();
    const ShownControl* found = std::find_if(std::begin(kShownControls), std::end(kShownControls), [&](const ShownControl& control) {
        if (!nameMatches(object, control.name)) return false;
        if (control.holder == nullptr) return true;
        if (object->inherits(control.holder)) return true;
        for (QWidget* up = widget; up != nullptr; up = up->parentWidget())
            if (up->inherits(control.holder)) return true;
        return false;
    });
    return found == std::end(kShownControls) ? nullptr : found;
}

// What a control is, in a user's words.
QString kindOf(QWidget* widget) {
    if (!curvePoints(widget).isEmpty()) return QStringLiteral("curve: drag its points");
    if (widget->inherits("CTwinSlider")) return QStringLiteral("slider with two handles");
    if (widget->inherits("CPopupDial")) return QStringLiteral("knob");
    if (widget->inherits("CTextSlider")) return QStringLiteral("value field");
    if (widget->inherits("CVPopup")) return QStringLiteral("list");
    if (widget->inherits("QAbstractSlider")) return QStringLiteral("slider");
    if (widget->inherits("CPluralButtons")) return QStringLiteral("switches");
    if (widget->inherits("QRadioButton")) return QStringLiteral("button");
    if (widget->inherits("COnOffButton")) return QStringLiteral("switch");
    if (qobject_cast<QAbstractButton*>(widget)) return QStringLiteral("button");
    if (qobject_cast<QLabel*>(widget)) return QStringLiteral("label");
    if (widget->inherits("QLineEdit")) return QStringLiteral("text field: a word to type");
    if (widget->inherits("CLibraryList_tollan")) return QStringLiteral("list");
    return QStringLiteral("control");
}

// What a control bound to no parameter is and the values it takes.
void describeUnbound(QWidget* widget, ControlRow& row) {
    row.parameter = kindOf(widget);
    if (auto* list = qobject_cast<CVPopup_tollan*>(widget)) {
        const QStringList items = list->labelList();
        if (items.size() > 24) row.range = items.first() + QStringLiteral(" ... ") + items.last();
        else if (!items.isEmpty()) row.range = items.join(QStringLiteral(", "));
    } else if (widget->inherits("CPluralButtons")) {
        row.range = QStringLiteral("on, off, each");
    } else if (widget->inherits("COnOffButton")) {
        row.range = QStringLiteral("on, off");
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
        row.range = QStringLiteral("%1 ... %2").arg(slider->minimum()).arg(slider->maximum());
    } else if (widget->inherits("QLineEdit")) {
        row.range = QStringLiteral("text");
    }
}

// The words a page writes beside a control of no caption, where they are its
// parameter's name (an effect's parameter titles); empty when none does.
QString nameShownBeside(QWidget* control, const QString& name) {
    QWidget* holder = control->parentWidget();
    if (holder == nullptr || name.isEmpty()) return {};
    for (CExpress* element : holder->findChildren<CExpress*>())
        if (!element->isHidden() && element->text().trimmed().compare(name, Qt::CaseInsensitive) == 0) return element->text().trimmed();
    for (QLabel* label : holder->findChildren<QLabel*>())
        if (label->isVisibleTo(holder) && label->text().trimmed().compare(name, Qt::CaseInsensitive) == 0) return label->text().trimmed();
    return {};
}

// Parameters whose values follow another choice: where their values are listed.
struct DependentRange {
    const char* name;
    const char* range;
};
constexpr DependentRange kDependentRanges[] = {
    {"subCategory1", "as Main Category 1 chooses: see the table of sub categories"},
    {"subCategory2", "as Main Category 2 chooses: see the table of sub categories"},
    {"insertionEffectAPreset", "the templates of the Type chosen (the list shows them)"},
    {"insertionEffectBPreset", "the templates of the Type chosen (the list shows them)"},
    {"chorusPreset", "the templates of the Type chosen (the list shows them)"},
    {"reverbPreset", "the templates of the Type chosen (the list shows them)"},
    {"effectPreset", "the templates of the Type chosen (the list shows them)"},
};

QString dependentRange(QWidget* widget) {
    for (const DependentRange& dependent : kDependentRanges)
        if (widget->objectName() == QLatin1String(dependent.name)) return QString::fromUtf8(dependent.range);
    return {};
}

// What names each shown row of a form in its state, by the row's name.
using Naming = QHash<QString, QList<CaptionOfControl>>;

} // namespace

bool ManualCaptions::read(const QString& build, const QString& source, QString& error) {
    const QDir lists(build + QStringLiteral("/captions"));
    const QStringList files = lists.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        error = QStringLiteral("no caption tables listed in %1").arg(lists.path());
        return false;
    }
    for (const QString& name : files) {
        QJsonObject list;
        if (!tollan_tools::readJsonObject(lists.filePath(name), list, error)) return false;
        m_inputs.append(lists.filePath(name));
        const QJsonArray pairs = list.value(QStringLiteral("forms")).toArray();
        for (const QJsonValue pair : pairs) {
            CaptionPage page;
            if (!captionRead(pair[0].toString(), pair[1].toString(), page, error)) return false;
            if (m_pages.contains(page.form)) {
                error = QStringLiteral("%1: a second table of the form %2").arg(page.table, page.form);
                return false;
            }
            m_inputs += page.inputs;
            m_images.insert(page.form, list.value(QStringLiteral("images")).toString());
            m_pages.insert(page.form, page);
        }
    }
    QHash<QString, QString> derived;
    for (const CaptionPage& page : std::as_const(m_pages)) derived.insert(captionDerivedPictures(page));
    return m_pictures.read(source, derived, error);
}

QString ManualCaptions::fileOf(const QString& picture) const {
    const QString path = captionManifestPath(picture);
    QStringList folders = m_images.values();
    folders.removeDuplicates();
    for (const QString& folder : std::as_const(folders))
        if (QFileInfo::exists(folder + u'/' + path)) return folder + u'/' + path;
    return {};
}

const CaptionPage* ManualCaptions::page(const QString& form) const {
    const auto found = m_pages.constFind(form);
    return found == m_pages.constEnd() ? nullptr : &*found;
}

int shownCaptionState(const CaptionPage& page, const QWidget* form, QString& why) {
    int plain = -1;
    for (int state = 0; state < page.states.size() && plain < 0; ++state)
        if (page.states.at(state).frame.isEmpty() && showsBackgroundOf(form, page.states.at(state))) plain = state;
    if (plain < 0) {
        why = QStringLiteral("%1 shows none of the pictures of its caption table").arg(page.form);
        return -1;
    }
    // A frame over the page that shows one of its pictures tells a state of its own.
    for (int state = 0; state < page.states.size(); ++state) {
        const CaptionState& over = page.states.at(state);
        if (over.frame.isEmpty() || over.picture != page.states.at(plain).picture) continue;
        const QObject* frame = form->findChild<QObject*>(over.frame);
        if (frame == nullptr || !rowObjectShown(form, frame)) continue;
        if (showsPicture(backgroundOf(frame), captionStatePicture(over))) return state;
    }
    for (int state = 0; state < page.states.size(); ++state) {
        const CaptionState& over = page.states.at(state);
        const QObject* frame = over.frame.isEmpty() ? nullptr : form->findChild<QObject*>(over.frame);
        if (frame != nullptr && over.picture == page.states.at(plain).picture && rowObjectShown(form, frame)) {
            why = QStringLiteral("%1: %2 shows none of its pictures over %3").arg(page.form, over.frame, over.picture);
            return -1;
        }
    }
    return plain;
}

namespace {

// The forms of a screen, each in the state it shows, and what names their rows there.
class ScreenForms {
public:
    ScreenForms(const ManualCaptions& captions, QWidget* root) : m_captions(captions), m_root(root) {}

    struct Form {
        ControlTable table; // form empty: no form's
        Naming naming;
        const CaptionPage* page = nullptr;
        QWidget* widget = nullptr;
        int state = -1; // of its table, the one it shows
        // What names each row in another state of its table that shows controls this one hides.
        QHash<int, Naming> namingIn;
    };

    // The form a widget belongs to and the row it stands for there (-1: none):
    // the nearest form around it up to root whose table has a row for it, else
    // the nearest whose state shows, else none. A row of a form whose state
    // cannot be told ends the program.
    std::pair<Form*, int> place(QWidget* widget) {
        for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
            const CaptionPage* page = m_captions.page(up->objectName());
            const int row = page != nullptr ? rowOf(*page, up, widget) : -1;
            if (row >= 0) {
                if (Form* form = formOf(up, *page)) return {form, row};
                tollan_drive::fail(m_why.value(up));
            }
            if (up == m_root) break;
        }
        for (QWidget* up = widget; up != nullptr; up = up->parentWidget()) {
            if (const CaptionPage* page = m_captions.page(up->objectName()))
                if (Form* form = formOf(up, *page)) return {form, -1};
            if (up == m_root) break;
        }
        if (!m_forms.contains(nullptr)) m_forms.insert(nullptr, added());
        return {m_forms.value(nullptr), -1};
    }

    // The forms in the order they were met.
    const std::vector<std::unique_ptr<Form>>& forms() const { return m_order; }

private:
    // The form in the state it shows; null when its pictures do not tell one
    // (a diagram that draws its values into its picture).
    Form* formOf(QWidget* widget, const CaptionPage& page) {
        if (m_why.contains(widget)) return nullptr;
        if (!m_forms.contains(widget)) {
            QString why;
            const int state = shownCaptionState(page, widget, why);
            if (state < 0) {
                m_why.insert(widget, why);
                return nullptr;
            }
            Form* form = added();
            form->page = &page;
            form->widget = widget;
            form->state = state;
            form->table = {page.form, page.states.at(state).title, page.states.at(state).name, {}};
            for (const CaptionOfControl& caption : captionControls(page, state)) form->naming[caption.control].append(caption);
            m_forms.insert(widget, form);
        }
        return m_forms.value(widget);
    }

    Form* added() {
        m_order.push_back(std::make_unique<Form>());
        return m_order.back().get();
    }

    const ManualCaptions& m_captions;
    QWidget* m_root;
    std::vector<std::unique_ptr<Form>> m_order;
    QHash<QWidget*, Form*> m_forms;
    QHash<QWidget*, QString> m_why;
};

} // namespace

namespace {

// A control listed for a table, before its caption is composed.
struct Listed {
    ScreenForms::Form* form;
    QString rowName; // empty: no row of its form's table
    QObject* object; // the widget, or a drawn element
    QWidget* widget; // the widget, or the one a drawn element is drawn into
    ControlRow row;
    bool bound = false;
    const ShownControl* shown = nullptr;
    // A state of its form's table the screen does not show, which shows it
    // (-1: the one shown), and that state in a user's words.
    int state = -1;
    QString note;
    QList<ShownText> own; // the words it draws itself

    Listed(ScreenForms::Form* in, QString name, QObject* drawn, QWidget* into, const ShownControl* words)
        : form(in), rowName(std::move(name)), object(drawn), widget(into), shown(words) {}
};

// What names a listed control's row: its form's captions in the state it is listed for.
const QList<CaptionOfControl>& namingOf(const Listed& control) {
    static const QList<CaptionOfControl> none;
    const Naming& naming = control.state < 0 ? control.form->naming : control.form->namingIn[control.state];
    const auto found = naming.constFind(control.rowName);
    return found == naming.constEnd() ? none : *found;
}

// The parameters a listed control edits, by the names its rows give them.
QStringList editedBy(const Listed& control) {
    if (!control.bound || control.shown != nullptr) return {};
    return control.row.several ? control.row.members : QStringList{control.row.parameter};
}

// What a caption over several controls names, in the order of its controls:
// each group of parameters (a control's, and those of the controls that edit
// some of the same, as a twin slider and its value fields) and each control
// bound to none (a wave's name), one slot each.
struct Slot {
    QSet<QString> parameters; // empty for a control bound to none
    const Listed* unbound = nullptr;
};

QList<Slot> slotsOf(QList<const Listed*> named, const CaptionSpec* spec) {
    // A strip's copy stands where the caption names the first copy ("row3.x": "row1.x").
    const auto order = [&](const Listed* control) {
        if (spec == nullptr) return qsizetype(0);
        const QString column = control->rowName.section(u'.', 1);
        for (qsizetype i = 0; i < spec->controls.size(); ++i)
            if (spec->controls[i] == control->rowName || (!column.isEmpty() && spec->controls[i].section(u'.', 1) == column))
                return i;
        return spec->controls.size();
    };
    std::stable_sort(named.begin(), named.end(), [&](const Listed* a, const Listed* b) { return order(a) < order(b); });
    QList<Slot> places;
    for (const Listed* control : std::as_const(named)) {
        const QStringList edited = editedBy(*control);
        if (edited.isEmpty()) {
            // One slot for a column of them (each element's wave name).
            const QString column = control->rowName.section(u'.', 1);
            const bool again = std::any_of(places.cbegin(), places.cend(), [&](const Slot& place) {
                return place.unbound != nullptr && !column.isEmpty() && place.unbound->rowName.section(u'.', 1) == column;
            });
            if (control->shown != nullptr && !again) places.append(Slot{{}, control});
            continue;
        }
        QSet<QString> group(edited.cbegin(), edited.cend());
        qsizetype into = -1;
        for (qsizetype i = 0; i < places.size(); ++i) {
            if (!places[i].parameters.intersects(group)) continue;
            if (into < 0) {
                places[i].parameters |= group;
                into = i;
            } else {
                places[into].parameters |= places[i].parameters;
                places.removeAt(i--);
            }
        }
        if (into < 0) places.append(Slot{group, nullptr});
    }
    return places;
}

// The places' parameters all one name but for a number ("User LFO Step Value1" .. "16").
bool numberedSlots(const QList<Slot>& places);

// "Master EQ 1-5": the words before the run, its first and last number.
bool captionRun(const QString& text, QString& stem, int& first, int& last) {
    static const QRegularExpression run(QStringLiteral("^(.*\\S)\\s+(\\d+)-(\\d+)$"));
    const QRegularExpressionMatch match = run.match(text);
    if (!match.hasMatch()) return false;
    stem = match.captured(1);
    first = match.captured(2).toInt();
    last = match.captured(3).toInt();
    return last > first;
}

QString lastName(const QString& parameter) {
    return parameter.section(QStringLiteral(" / "), -1);
}

// One row of a table as it is composed: the row and where its caption came from.
struct Composed {
    ControlRow row;
    QStringList words;   // what the screen writes for the control itself
    QList<ShownText> drawn; // where those words, and the numbers beside it, are drawn
    QString group;       // else a group's caption it took its place in
    QList<ShownText> groupDrawn;
    QStringList own;     // the words a control that shows words of its own draws
    QList<ShownText> ownDrawn;
    const ShownControl* entry = nullptr;
    QList<std::pair<int, QString>> choices; // a button of each value: the value and the button's words
    QString note;        // said beside the words: the state that shows it, what a control's words are
    QRect place;         // the places of the controls made one with it
    QSet<int> fromCaptions; // the captions its words came from
    QList<int> numbers;  // the bare numbers beside it (element or part numbers)
    QString mergeKey;    // rows of one key are one row: the parameter, or a choice of buttons
    bool shown = false;  // a control whose picture shows its own words
    QWidget* widget = nullptr;
    QList<int> ys;       // where its controls are, from the top
    bool taken = false;  // made one with a row before it
    bool fromGroup = false; // a caption over several parameters named it
};

QString numbersOf(QList<int> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList texts;
    for (int n : std::as_const(numbers)) texts.append(QString::number(n));
    return numbersText(texts);
}

QString captionOf(const Composed& composed) {
    QString caption = !composed.words.isEmpty() ? composed.words.join(QStringLiteral(" / ")) : composed.group;
    if (composed.numbers.isEmpty()) return caption;
    // A group's title and the number of the row ("Source 1"); a column's numbers in turn ("(1-8)").
    const QString numbers = numbersOf(composed.numbers);
    if (composed.words.isEmpty() && bareNumber(numbers)) return caption + u' ' + numbers;
    return caption + QStringLiteral(" (") + numbers + u')';
}

// The words of rows that are one: those all of them begin with, then the others in turn.
QStringList mergedWords(const QList<QStringList>& all) {
    QStringList common = all.value(0);
    for (const QStringList& words : all) {
        qsizetype same = 0;
        while (same < common.size() && same < words.size() && common[same] == words[same]) ++same;
        common = common.first(same);
    }
    QStringList rest;
    for (const QStringList& words : all)
        for (const QString& word : words.mid(common.size()))
            if (!rest.contains(word)) rest.append(word);
    if (common.isEmpty()) return rest;
    if (rest.isEmpty()) return common;
    return {common.join(QStringLiteral(" / ")) + QStringLiteral(": ") + rest.join(QStringLiteral(" / "))};
}

// Parameters alike but for a number ("User LFO Step Value1" .. "Value16"): the
// name with the number taken out, and the number; false for any other.
bool numberedParameter(const QString& parameter, QString& pattern, int& number) {
    static const QRegularExpression trailing(QStringLiteral("^(.*\\D)(\\d+)$"));
    const QRegularExpressionMatch match = trailing.match(parameter);
    if (!match.hasMatch()) return false;
    pattern = match.captured(1);
    number = match.captured(2).toInt();
    return true;
}

bool numberedSlots(const QList<Slot>& places) {
    QString common;
    for (const Slot& slot : places) {
        if (slot.parameters.isEmpty()) return false;
        for (const QString& parameter : slot.parameters) {
            QString pattern;
            int number = 0;
            if (!numberedParameter(parameter, pattern, number)) return false;
            if (common.isNull()) common = pattern;
            if (pattern != common) return false;
        }
    }
    return places.size() > 1;
}

// The words of a caption over several places, one per slot, where it has them:
// its parts between " / " and " · " ("Group · Wave / Note Limit").
QStringList slotWords(const QString& text, qsizetype count) {
    QStringList parts;
    for (const QString& part : text.split(QStringLiteral(" / ")))
        for (const QString& word : part.split(QStringLiteral(" · "))) parts.append(word.trimmed());
    if (parts.size() == count) return parts;
    parts = text.split(QStringLiteral(" / "));
    for (QString& part : parts) part = part.trimmed();
    return parts.size() == count ? parts : QStringList();
}

} // namespace

namespace {

constexpr int kDrawnFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
// How far words may lie from the control they name.
constexpr int kWordsReach = 24;

int gapBetween(const QRect& a, const QRect& b) {
    const int dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const int dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return std::max(dx, dy);
}

// The words of several drawn texts, each once, in the order drawn.
QStringList wordsOf(const QList<ShownText>& texts) {
    QStringList words;
    for (const ShownText& text : texts)
        if (!words.contains(text.text.trimmed())) words.append(text.text.trimmed());
    return words;
}

// Words of controls of one kind in a row: a run of numbers ("1-16"), or each in turn.
QString joinedWords(const QStringList& words) {
    if (!words.isEmpty() && std::all_of(words.cbegin(), words.cend(), bareNumber)) {
        QList<int> numbers;
        for (const QString& word : words) numbers.append(word.toInt());
        std::sort(numbers.begin(), numbers.end());
        QStringList sorted;
        for (int n : std::as_const(numbers)) sorted.append(QString::number(n));
        sorted.removeDuplicates();
        return numbersText(sorted);
    }
    return words.join(QStringLiteral(", "));
}

// The values of a control's parameter a switch's condition names (those given,
// or every one from a value on), or every other one; each with its text.
QList<std::pair<int, QString>> conditionValues(QWidget* control, const CaptionWhen& when, bool others) {
    auto* proxy = dynamic_cast<TMemProxy_tollan*>(control);
    auto* core = proxy != nullptr && proxy->memAPIReady() ? dynamic_cast<ModelServiceIMemAPI_tollan*>(proxy->memAPI) : nullptr;
    if (core == nullptr) return {};
    const int minimum = core->MAPI_getIndParamMin(proxy->block, proxy->parameter, proxy->channel, nullptr);
    const int maximum = core->MAPI_getIndParamMax(proxy->block, proxy->parameter, proxy->channel, nullptr);
    QList<std::pair<int, QString>> chosen;
    for (int value = minimum; value <= maximum; ++value) {
        const bool named = when.from >= 0 ? value >= when.from : when.values.contains(value);
        if (named == others) continue;
        const QString text = displayText(core, proxy->block, proxy->parameter, proxy->channel, value);
        chosen.append({value, text.isEmpty() ? QString::number(value) : text});
    }
    return chosen;
}

// Several values as a user reads them: each, or the first to the last of a long run.
QString valuesSaid(const QStringList& texts) {
    if (texts.size() > 6) return texts.first() + QStringLiteral(" to ") + texts.last();
    return texts.join(QStringLiteral(", "));
}

// A caption as the caption drawer draws it into its picture, at its box.
ShownText captionAsDrawn(const CaptionSpec& spec, const QString& text, const QRect& box, const QString& picture) {
    ShownText drawn;
    drawn.text = text;
    drawn.font = captionFont(spec);
    drawn.inRect = true;
    drawn.rect = box;
    drawn.flags = kDrawnFlags;
    drawn.ink = shownInk(drawn.font, drawn.rect, drawn.flags, drawn.text);
    drawn.kind = QStringLiteral("caption");
    drawn.picture = QStringLiteral(":/img/") + picture;
    return drawn;
}

} // namespace

std::optional<ShownText> captionDrawnIn(const CaptionPage& page, int state, int caption, QWidget* form, QWidget* root) {
    const CaptionSpec& spec = page.captions.at(caption);
    if (spec.labelled) return std::nullopt;
    for (const CaptionSeen& seen : captionSeen(page, state))
        if (seen.caption == caption) return captionAsDrawn(spec, seen.text, seen.box, seen.picture).moved(form->mapTo(root, QPoint(0, 0)));
    return std::nullopt;
}

QList<ControlTable> controlsOf(QWidget* root, const ManualCaptions& captions, QSet<QString>& statesDone,
                               const ControlScope& scope) {
    const QString& prefix = scope.prefix;
    const QHash<QString, QString>& words = scope.words;
    QSet<QString> noStates;
    QSet<QString>& done = prefix.isEmpty() ? statesDone : noStates;
    const auto inside = [](QWidget* widget, QWidget* ancestor) { return ancestor == widget || ancestor->isAncestorOf(widget); };
    const auto inScope = [&](QWidget* widget) {
        if (scope.only != nullptr && !inside(widget, scope.only)) return false;
        return std::none_of(scope.leaveOut.begin(), scope.leaveOut.end(), [&](QWidget* out) { return inside(widget, out); });
    };
    ScreenForms screen(captions, root);
    ShownPictures& pictures = captions.pictures();
    // Every word the screen draws about the controls listed, where: a
    // control's own words lie inside it, a caption or a panel's word within reach.
    QList<ShownText> drawn;
    const auto drawnIn = [&](const QRect& place) {
        QList<ShownText> inside;
        for (const ShownText& text : drawn) {
            const QRect overlap = text.ink.intersected(place);
            if (place.contains(text.ink.center()) &&
                2 * qint64(overlap.width()) * overlap.height() >= qint64(text.ink.width()) * text.ink.height())
                inside.append(text);
        }
        return inside;
    };
    // Words equal to these drawn nearest a place, within reach; else a text
    // that begins with them (a name and the value written after it).
    const auto drawnNear = [&](const QString& wanted, const QRect& place, int reach) -> std::optional<ShownText> {
        std::optional<ShownText> best;
        int bestGap = reach + 1;
        bool bestWhole = false;
        for (const ShownText& text : drawn) {
            const int gap = gapBetween(text.ink, place);
            const bool whole = text.text.trimmed() == wanted.trimmed();
            // One label of several words over several controls ("CATEGORY    BANK").
            const QStringList parts = text.text.simplified().split(u' ');
            if (!whole && !text.text.trimmed().startsWith(wanted.trimmed() + u' ') && !parts.contains(wanted.trimmed())) continue;
            if (gap <= reach && (whole > bestWhole || (whole == bestWhole && gap < bestGap))) {
                best = text;
                bestGap = gap;
                bestWhole = whole;
            }
        }
        return best;
    };
    // Where in a strip or element column a parameter is: that part, element or drum key goes without saying.
    const auto general = [](QString parameter) {
        static const QRegularExpression number(QStringLiteral("\\b(Part|Element)\\d+\\b"));
        static const QRegularExpression key(QStringLiteral("\\bDrum Key [A-G]#?-?\\d+\\b"));
        return parameter.replace(number, QStringLiteral("\\1 n")).replace(key, QStringLiteral("Drum Key n"));
    };
    // The addresses the controls of a form edit, shown or not: what a curve of it edits besides.
    QHash<QWidget*, QSet<QString>> editableOf;
    const auto editable = [&](QWidget* form) -> const QSet<QString>* {
        if (form == nullptr) return nullptr;
        if (!editableOf.contains(form)) {
            QSet<QString>& addresses = editableOf[form];
            for (QWidget* each : form->findChildren<QWidget*>()) {
                auto* proxy = dynamic_cast<TMemProxy_tollan*>(each);
                if (proxy == nullptr || proxy->namedAddress().isEmpty() || !proxy->memAPIReady() || !curvePoints(each).isEmpty())
                    continue;
                for (const IMemAPI::TSingleBaseAddress& address : severalAddresses(each, proxy))
                    addresses.insert(QStringLiteral("%1/%2/%3").arg(address.block).arg(address.parameter).arg(address.channel));
                addresses.insert(QStringLiteral("%1/%2/%3").arg(proxy->block).arg(proxy->parameter).arg(proxy->channel));
            }
        }
        return &editableOf[form];
    };
    // The parameter a control edits, as the information panel names it.
    const auto bind = [&](QWidget* widget, Listed& control) {
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(widget);
        control.bound = proxy != nullptr && !proxy->namedAddress().isEmpty() &&
                        describeParameter(widget, proxy, control.row, editable(control.form->widget));
        // A name field: what it holds is typed, not chosen from a range.
        if (control.bound && widget->inherits("QLineEdit")) control.row.range = QStringLiteral("text");
        // A label bound to a name shows it and edits nothing.
        if (control.bound && qobject_cast<QLabel*>(widget) != nullptr && control.row.range == QLatin1String(kNoRange))
            control.row.range = QStringLiteral("text, shown only");
        if (const QString range = dependentRange(widget); !range.isEmpty() && control.bound) control.row.range = range;
        control.row.parameter = general(control.row.parameter);
        for (QString& member : control.row.members) member = general(member);
    };
    QList<Listed> listed;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() && (!prefix.isEmpty() || shownControl(widget) == nullptr)) continue;
        if (prefix.isEmpty() ? !widget->isVisibleTo(root) || coveredWithin(root, widget)
                             : !widget->objectName().startsWith(prefix))
            continue;
        if (!inScope(widget)) continue;
        // A curve drawn for comparison with the page's own: its handles are hidden.
        if (const QVariant handles = widget->property("showHideHandle"); handles.isValid() && !handles.toBool()) continue;
        const auto [form, at] = screen.place(widget);
        if (form->page != nullptr && done.contains(form->table.form + u'/' + form->table.state)) continue;
        Listed control(form, at >= 0 ? form->page->rows.at(at).name : QString(), widget, widget, nullptr);
        control.row.at = widget->mapTo(root, QPoint(0, 0));
        control.row.place = QRect(control.row.at, widget->size());
        bind(widget, control);
        control.shown = prefix.isEmpty() ? shownControl(widget) : nullptr;
        listed.append(control);
    }
    // Drawn elements that show something of their own (the control sets' lamps).
    if (prefix.isEmpty())
        for (CExpress* element : root->findChildren<CExpress*>()) {
            QWidget* holder = element->parentWidget();
            const ShownControl* shown = shownControl(element);
            if (shown == nullptr || holder == nullptr || element->isHidden() || !holder->isVisibleTo(root) || !inScope(holder))
                continue;
            const auto [form, at] = screen.place(holder);
            (void)at;
            if (form->page != nullptr && done.contains(form->table.form + u'/' + form->table.state)) continue;
            Listed control(form, QString(), element, holder, shown);
            control.row.at = holder->mapTo(root, element->geometry().topLeft());
            control.row.place = QRect(control.row.at, element->geometry().size());
            listed.append(control);
        }
    // What the screen draws where the listed controls are, and round them (an
    // effect editor's panel names its parameters anywhere on it: all of it).
    {
        QRegion around;
        for (const Listed& control : std::as_const(listed))
            around += control.row.place.adjusted(-2 * kWordsReach, -2 * kWordsReach, 2 * kWordsReach, 2 * kWordsReach);
        drawn = shownTexts(root, pictures, prefix.isEmpty() ? around : QRegion());
        for (Listed& control : listed)
            if (control.widget->isVisibleTo(root) || control.widget == root) control.own = drawnIn(control.row.place);
    }

    // The controls a form's table shows in other states of the state shown,
    // each turned by a switch the table says how a user turns: listed with
    // that state, their words read from its picture.
    if (prefix.isEmpty()) {
        QList<ScreenForms::Form*> forms;
        for (const auto& form : screen.forms())
            if (form->page != nullptr && form->widget != nullptr) forms.append(form.get());
        for (ScreenForms::Form* form : std::as_const(forms)) {
            const CaptionPage& page = *form->page;
            const CaptionState& shown = page.states.at(form->state);
            QHash<QString, qsizetype> listedRow; // row -> its place in listed
            for (auto when = page.when.cbegin(); when != page.when.cend(); ++when) {
                if (when.key().section(u'/', 0, 0) != shown.tableState) continue;
                const QString name = when.key().section(u'/', 1);
                const bool turnOn = !shown.on.contains(name);
                // The state of the same switches with this one turned (another option of its kind off).
                int target = -1;
                for (int state = 0; state < page.states.size(); ++state) {
                    const CaptionState& other = page.states.at(state);
                    if (other.tableState != shown.tableState || other.frame != shown.frame) continue;
                    QStringList rest = other.on;
                    if (turnOn) {
                        if (!rest.removeOne(name)) continue;
                        if (!std::all_of(rest.cbegin(), rest.cend(), [&](const QString& on) { return shown.on.contains(on); }))
                            continue;
                        if (target < 0 || other.on.size() > page.states.at(target).on.size()) target = state;
                    } else {
                        QStringList wanted = shown.on;
                        wanted.removeOne(name);
                        if (QSet<QString>(rest.cbegin(), rest.cend()) == QSet<QString>(wanted.cbegin(), wanted.cend()))
                            target = state;
                    }
                }
                if (target < 0) continue;
                // A switch a control of the page turns, where the page does not show that control, stays as it is.
                const CaptionWhen& turning = when.value();
                if (!turning.control.isEmpty() &&
                    (!page.rowByName.contains(turning.control) || !captionRowShown(page, form->state, page.rowByName.value(turning.control))))
                    continue;
                // The switch in a user's words: what a control holds, or the table's text.
                QString note;
                const CaptionWhen& condition = when.value();
                if (!condition.text.isEmpty()) {
                    note = (turnOn ? QStringLiteral("shown while ") : QStringLiteral("hidden while ")) + condition.text;
                } else {
                    auto* control = form->widget->findChild<QWidget*>(condition.control);
                    // Its captions: its own ("Destination" over a column, "Box 1" beside the row) or its group's.
                    QStringList own, titles;
                    for (const CaptionOfControl& each : form->naming.value(condition.control))
                        (each.title ? titles : own).append(each.text);
                    own.removeDuplicates();
                    const QString caption = own.isEmpty() ? titles.value(0)
                                            : own.size() == 1 ? own.first()
                                                              : own.first() + QStringLiteral(" (") + own.mid(1).join(u' ') + u')';
                    const QList<std::pair<int, QString>> values =
                        control != nullptr ? conditionValues(control, condition, !turnOn) : QList<std::pair<int, QString>>();
                    // A value a button of its own stands for is said in the button's words (SHLF, PEAK).
                    auto* proxy = dynamic_cast<TMemProxy_tollan*>(control);
                    QStringList texts;
                    for (const auto& [value, text] : values) {
                        QString said = text;
                        for (QRadioButton* button : form->widget->findChildren<QRadioButton*>()) {
                            auto* other = dynamic_cast<TMemProxy_tollan*>(button);
                            if (other == nullptr || proxy == nullptr || other->namedAddress() != proxy->namedAddress() ||
                                button->property("onValue").toInt() != value)
                                continue;
                            const QStringList own = wordsOf(drawnIn(QRect(button->mapTo(root, QPoint(0, 0)), button->size())));
                            if (own.size() == 1) said = own.first();
                        }
                        texts.append(said);
                    }
                    if (caption.isEmpty() || texts.isEmpty())
                        tollan_drive::fail(QStringLiteral("%1: the switch %2 turns with %3, which shows no caption or value")
                                               .arg(page.table, name, condition.control));
                    note = QStringLiteral("shown with %1: %2").arg(caption, valuesSaid(texts));
                }
                if (!form->namingIn.contains(target))
                    for (const CaptionOfControl& caption : captionControls(page, target))
                        form->namingIn[target][caption.control].append(caption);
                for (int row = 0; row < page.rows.size(); ++row) {
                    const QString rowName = page.rows.at(row).name;
                    if (!captionRowShown(page, target, row) || captionRowShown(page, form->state, row) || rowName.contains(u'.'))
                        continue;
                    if (const auto before = listedRow.constFind(rowName); before != listedRow.constEnd()) {
                        Listed& again = listed[*before];
                        if (!again.note.contains(note)) again.note += QStringLiteral(" or ") + note.section(QStringLiteral(" with "), 1);
                        continue;
                    }
                    auto* widget = form->widget->findChild<QWidget*>(rowName);
                    if (widget == nullptr || !inScope(widget)) continue;
                    Listed control(form, rowName, widget, widget, shownControl(widget));
                    control.state = target;
                    control.note = note;
                    control.row.at = widget->mapTo(root, QPoint(0, 0));
                    control.row.place = QRect(control.row.at, widget->size());
                    bind(widget, control);
                    if (!control.bound && control.shown == nullptr) continue;
                    // Its own words: the labels of its pictures, read from their files.
                    for (const ShownText& text : shownTexts(widget, pictures)) {
                        const QString file = text.picture.isEmpty() ? QString() : captions.fileOf(text.picture);
                        if (!file.isEmpty()) control.own.append(text.inFile(file));
                    }
                    listedRow.insert(rowName, listed.size());
                    listed.append(control);
                }
            }
        }
    }

    // The controls each caption names, by form.
    QHash<std::pair<const ScreenForms::Form*, int>, QList<const Listed*>> namedBy;
    for (const Listed& control : std::as_const(listed))
        for (const CaptionOfControl& caption : namingOf(control))
            namedBy[{control.form, caption.caption}].append(&control);
    QHash<std::pair<const ScreenForms::Form*, int>, QList<Slot>> slotsByCaption;
    for (auto it = namedBy.cbegin(); it != namedBy.cend(); ++it) {
        const CaptionPage* page = it.key().first->page;
        const int index = it.key().second;
        slotsByCaption.insert(it.key(), slotsOf(it.value(), page != nullptr && index < page->captions.size() ? &page->captions[index] : nullptr));
    }

    // Where a caption of a form's table is drawn: in the picture the screen
    // shows (root coordinates), in the file of the state's picture, or, for
    // one the page shows already (its own label), where that is drawn.
    const auto captionDrawn = [&](const Listed& control, const CaptionOfControl& caption) -> QList<ShownText> {
        const CaptionPage& page = *control.form->page;
        const CaptionSpec& spec = page.captions.at(caption.caption);
        if (spec.labelled) {
            if (control.state >= 0) return {};
            QRect area;
            for (const QString& name : spec.controls)
                area |= page.rows.at(page.rowByName.value(name)).rect;
            area.translate(control.form->widget->mapTo(root, QPoint(0, 0)));
            const std::optional<ShownText> found = drawnNear(caption.text, area, kWordsReach);
            return found ? QList<ShownText>{*found} : QList<ShownText>{};
        }
        const ShownText text = captionAsDrawn(spec, caption.text, caption.box, caption.picture);
        if (control.state >= 0) {
            const QString file = captions.fileOf(text.picture);
            return file.isEmpty() ? QList<ShownText>{} : QList<ShownText>{text.moved(-caption.pictureArea.topLeft()).inFile(file)};
        }
        return {text.moved(control.form->widget->mapTo(root, QPoint(0, 0)))};
    };
    // The caption left of a control on its line (a quick setup's name), where a
    // title over a column names several controls of one parameter's name.
    const auto lineCaption = [&](const Listed& control) -> const CaptionOfControl* {
        const CaptionPage* page = control.form->page;
        if (page == nullptr || control.rowName.isEmpty()) return nullptr;
        const QRect rect = page->rows.at(page->rowByName.value(control.rowName)).rect;
        const Naming& naming = control.state < 0 ? control.form->naming : control.form->namingIn[control.state];
        const CaptionOfControl* best = nullptr;
        for (const QList<CaptionOfControl>& each : naming)
            for (const CaptionOfControl& caption : each)
                if (page->captions.at(caption.caption).place == QLatin1String("left") && caption.box.right() < rect.left() &&
                    std::abs(caption.box.center().y() - rect.center().y()) <= rect.height() / 2 + 2 &&
                    (best == nullptr || caption.box.right() > best->box.right()))
                    best = &caption;
        return best;
    };

    // Each control's row: the words the screen shows for it.
    QHash<const ScreenForms::Form*, QList<Composed>> composedOf;
    for (const Listed& control : std::as_const(listed)) {
        Composed composed;
        composed.row = control.row;
        composed.widget = control.widget;
        composed.note = control.note;
        const QStringList edited = editedBy(control);
        bool overRows = false;
        // A group's title names a control only where nothing of its own does.
        QStringList titleWords;
        QList<ShownText> titleDrawn;
        for (const CaptionOfControl& caption : namingOf(control)) {
            if (!caption.title && bareNumber(caption.text)) {
                composed.numbers.append(caption.text.toInt());
                composed.drawn += captionDrawn(control, caption);
                continue;
            }
            const QList<Slot>& places = slotsByCaption.value({control.form, caption.caption});
            qsizetype bound = 0;
            for (const Slot& slot : places) bound += slot.parameters.isEmpty() ? 0 : 1;
            // A caption of one parameter, of controls that edit none, or of a
            // run of one parameter's numbers ("Steps 1-16") is the control's own.
            if (bound <= 1 || numberedSlots(places)) {
                QStringList& into = caption.title ? titleWords : composed.words;
                (caption.title ? titleDrawn : composed.drawn) += captionDrawn(control, caption);
                QString text = caption.text;
                // A title over a column of controls of one name, each a parameter of its own: the line's caption too.
                const QList<const Listed*>& named = namedBy.value({control.form, caption.caption});
                QSet<QString> addresses;
                for (const Listed* other : named) addresses.insert(other->row.address);
                if (caption.title && addresses.size() > 1 && !control.row.address.isEmpty() && !control.row.parameter.contains(QStringLiteral(" n "))) {
                    if (const CaptionOfControl* line = lineCaption(control)) {
                        text += QStringLiteral(" (") + line->text + u')';
                        titleDrawn += captionDrawn(control, *line);
                    }
                }
                if (!into.contains(text)) into.append(text);
                composed.fromCaptions.insert(caption.caption);
                continue;
            }
            // A group's caption over several parameters names the control by its place in the group.
            qsizetype place = -1;
            const QString column = control.rowName.section(u'.', 1);
            for (qsizetype i = 0; i < places.size() && place < 0; ++i)
                if ((!edited.isEmpty() && places[i].parameters.contains(edited.first())) ||
                    (places[i].unbound != nullptr && (places[i].unbound == &control ||
                                                      (!column.isEmpty() && places[i].unbound->rowName.section(u'.', 1) == column))))
                    place = i;
            if (place < 0) continue;
            const QStringList parts = slotWords(caption.text, places.size());
            QString stem;
            int first = 0, last = 0;
            const QList<ShownText> where = captionDrawn(control, caption);
            if (!parts.isEmpty()) {
                composed.group = parts.at(place);
                composed.groupDrawn = where;
            } else if (captionRun(caption.text, stem, first, last) && last - first + 1 == places.size()) {
                composed.group = stem + u' ' + QString::number(first + int(place));
                composed.groupDrawn = where;
            } else if (caption.title) {
                // A group's title names the control only where nothing else does.
                if (composed.group.isEmpty()) {
                    composed.group = caption.text;
                    composed.groupDrawn = where;
                }
            } else {
                // A caption over a column of rows, each with words of its own ("Destination" over "Box 1").
                composed.group = caption.text;
                composed.groupDrawn = where;
                overRows = true;
            }
            composed.fromCaptions.insert(caption.caption);
            composed.fromGroup = true;
        }
        if (composed.words.isEmpty() && composed.group.isEmpty()) {
            composed.words = titleWords;
            composed.drawn += titleDrawn;
        }
        // A group's caption names the row only where nothing of its own does, or before its own words.
        composed.fromGroup = composed.fromGroup && (composed.words.isEmpty() || overRows);
        // A title over rows with words of their own goes before them.
        if (overRows && !composed.words.isEmpty() && !composed.words.contains(composed.group)) {
            composed.words.prepend(composed.group);
            composed.group.clear();
        }
        if (const QString word = words.value(control.object->objectName()); !word.isEmpty()) {
            // An effect editor's own words beside the control.
            composed.words = {word};
            composed.group.clear();
            composed.numbers.clear();
            composed.drawn.clear();
            // The panel names its parameters itself: its word for this one is
            // wherever the panel writes it, and the row stands there.
            if (const std::optional<ShownText> found = drawnNear(word, control.row.place, std::numeric_limits<int>::max() / 2)) {
                composed.drawn = {*found};
                composed.row.place = found->ink;
            }
        }
        if (control.shown != nullptr) {
            composed.shown = true;
            composed.entry = control.shown;
            if (control.shown->shows == nullptr) {
                // Its words are its caption.
                composed.own = wordsOf(control.own);
                composed.ownDrawn = control.own;
            } else if (composed.words.isEmpty() && composed.group.isEmpty()) {
                // Its words are a value (a name, a few words in a row), or it draws
                // none: what that is, beside the value as the picture shows it.
                composed.note = composed.note.isEmpty() ? QString::fromUtf8(control.shown->shows)
                                                        : QString::fromUtf8(control.shown->shows) + QStringLiteral("; ") + composed.note;
                if (!control.own.isEmpty() && control.own.size() <= 6) {
                    QStringList value;
                    for (const ShownText& text : control.own) value.append(text.text.trimmed());
                    composed.own = {value.join(u' ')};
                    composed.ownDrawn = control.own;
                }
            }
            const QString does = QString::fromUtf8(control.shown->does);
            if (!control.bound || control.shown->replacesBinding) {
                composed.row.parameter = does;
                composed.row.range = QString::fromUtf8(control.shown->range);
            } else {
                composed.row.parameter += QStringLiteral(" (") + does + u')';
            }
        }
        // A button of one value of a parameter: its words are that value.
        if (control.bound && control.shown == nullptr && control.widget->inherits("QRadioButton") && control.state < 0) {
            const QStringList own = wordsOf(control.own);
            if (own.size() == 1) composed.choices.append({control.widget->property("onValue").toInt(), own.first()});
        }
        const bool bound = control.bound || composed.shown;
        if (!bound && composed.words.isEmpty() && composed.group.isEmpty()) continue;
        // An effect editor shows a control only for what its panel has words for.
        if (!prefix.isEmpty() && (!bound || words.value(control.object->objectName()).isEmpty() ||
                                  composed.row.parameter.endsWith(QStringLiteral("---"))))
            continue;
        if (!bound) describeUnbound(control.widget, composed.row);
        composed.row.captioned = !composed.words.isEmpty() || !composed.group.isEmpty() || !composed.own.isEmpty();
        composed.mergeKey = composed.row.several || !control.bound ? QString() : composed.row.address + u'\n' + composed.note;
        // The controls of one entry of those that show words of their own are one row.
        if (composed.shown)
            composed.mergeKey = QStringLiteral("shown %1\n%2").arg(quintptr(control.shown)).arg(composed.note);
        composed.ys.append(composed.row.at.y());
        // The buttons of one choice that is no parameter (a dialog's radio buttons) are one row.
        if (!control.bound && !composed.shown && control.widget->inherits("QRadioButton")) {
            composed.mergeKey = QStringLiteral("choice of %1").arg(quintptr(control.widget->parentWidget()));
            composed.row.parameter = QStringLiteral("buttons: one of them is on");
        }
        composedOf[control.form].append(composed);
    }

    QList<ControlTable> result;
    for (const auto& form : screen.forms()) {
        QList<Composed>& rows = composedOf[form.get()];
        if (rows.isEmpty()) continue;
        // Rows of one parameter, or one choice, are one row. A group's caption
        // gives way where a control's own words name the parameter.
        QHash<QString, QList<qsizetype>> byKey;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (!rows[i].mergeKey.isEmpty()) byKey[rows[i].mergeKey].append(i);
        QSet<qsizetype> gone;
        for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
            QList<qsizetype> same = it.value();
            // What the screen writes for the control itself wins over a group's
            // caption, and a caption over none.
            const auto own = [&](qsizetype i) { return !rows[i].words.isEmpty() || !rows[i].own.isEmpty(); };
            const auto named = [&](qsizetype i) { return own(i) || !rows[i].group.isEmpty(); };
            const bool anyOwn = std::any_of(same.cbegin(), same.cend(), own);
            const bool anyNamed = std::any_of(same.cbegin(), same.cend(), named);
            // Where the row's words came from, those given way included.
            QSet<int> fromCaptions;
            bool fromGroup = false;
            QList<std::pair<int, QString>> choices;
            for (qsizetype i : std::as_const(same)) {
                fromCaptions |= rows[i].fromCaptions;
                fromGroup = fromGroup || rows[i].fromGroup;
                choices += rows[i].choices;
            }
            for (qsizetype i : std::as_const(same))
                if (!rows[i].shown && ((anyOwn && !own(i)) || (anyNamed && !named(i)))) gone.insert(i);
            same.removeIf([&](qsizetype i) { return gone.contains(i); });
            // Rows of a numbered column (elements 1 to 8) are one with the
            // controls on the same lines, not with one of the same parameter
            // elsewhere (the current part's switch beside all parts' switches).
            QSet<int> lines;
            for (qsizetype i : std::as_const(same))
                if (!rows[i].numbers.isEmpty())
                    for (int y : rows[i].ys) lines.insert(y / 4);
            if (!lines.isEmpty())
                same.removeIf([&](qsizetype i) {
                    return std::none_of(rows[i].ys.cbegin(), rows[i].ys.cend(), [&](int y) { return lines.contains(y / 4); });
                });
            if (same.isEmpty()) continue;
            std::sort(same.begin(), same.end(), [&](qsizetype a, qsizetype b) {
                const QPoint pa = rows[a].row.at, pb = rows[b].row.at;
                return pa.y() / 8 != pb.y() / 8 ? pa.y() < pb.y() : pa.x() < pb.x();
            });
            rows[same.first()].fromCaptions |= fromCaptions;
            rows[same.first()].fromGroup = rows[same.first()].fromGroup || fromGroup;
            rows[same.first()].choices = choices;
            if (same.size() < 2) continue;
            Composed& kept = rows[same.first()];
            QList<QStringList> all;
            QStringList values;
            for (qsizetype i : std::as_const(same)) {
                const QStringList each = rows[i].words.isEmpty() ? QStringList{rows[i].group} : rows[i].words;
                if (!each.first().isEmpty() && !all.contains(each)) all.append(each);
                kept.numbers += rows[i].numbers;
                kept.ys += rows[i].ys;
                kept.fromCaptions |= rows[i].fromCaptions;
                kept.fromGroup = kept.fromGroup || rows[i].fromGroup;
                if (i != same.first()) {
                    for (const QString& word : std::as_const(rows[i].own))
                        if (!kept.own.contains(word)) kept.own.append(word);
                    kept.ownDrawn += rows[i].ownDrawn;
                    kept.drawn += rows[i].drawn;
                    kept.drawn += rows[i].groupDrawn;
                    kept.place |= rows[i].row.place;
                    gone.insert(i);
                }
            }
            kept.drawn += kept.groupDrawn;
            kept.groupDrawn.clear();
            kept.words = mergedWords(all);
            kept.group.clear();
            // A choice of buttons: the words of each are its values.
            if (kept.mergeKey.startsWith(QStringLiteral("choice of "))) {
                for (const QStringList& each : std::as_const(all)) values.append(each.join(QStringLiteral(" / ")));
                kept.row.range = values.join(QStringLiteral(", "));
            }
        }
        QList<Composed> merged;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (!gone.contains(i)) merged.append(rows[i]);
        // Rows of one caption whose parameters differ by a number alone are one row.
        QHash<QString, qsizetype> numberedRows;
        QList<Composed> joined;
        QHash<qsizetype, QList<int>> parameterNumbers;
        for (const Composed& each : std::as_const(merged)) {
            QString pattern;
            int number = 0;
            if (each.row.several || each.shown || !numberedParameter(each.row.parameter, pattern, number)) {
                joined.append(each);
                continue;
            }
            const QString key = captionOf(each) + u'\n' + pattern + u'\n' + each.row.range + u'\n' + each.note;
            const auto found = numberedRows.constFind(key);
            if (found == numberedRows.constEnd()) {
                numberedRows.insert(key, joined.size());
                parameterNumbers[joined.size()].append(number);
                joined.append(each);
                continue;
            }
            parameterNumbers[*found].append(number);
            joined[*found].drawn += each.drawn;
            joined[*found].drawn += each.groupDrawn;
        }
        for (auto it = parameterNumbers.cbegin(); it != parameterNumbers.cend(); ++it) {
            if (it.value().size() < 2) continue;
            QString pattern;
            int number = 0;
            numberedParameter(joined[it.key()].row.parameter, pattern, number);
            joined[it.key()].row.parameter = pattern + u' ' + numbersOf(it.value());
        }
        // A curve or twin slider of the same caption as the rows of its every
        // parameter says nothing those rows do not.
        joined.removeIf([&](const Composed& each) {
            if (!each.row.several) return false;
            for (const QString& member : each.row.members) {
                const bool told = std::any_of(joined.cbegin(), joined.cend(), [&](const Composed& other) {
                    if (other.row.several || captionOf(other) != captionOf(each)) return false;
                    if (other.row.parameter == member) return true;
                    QString pattern;
                    int number = 0;
                    return numberedParameter(member, pattern, number) && other.row.parameter.startsWith(pattern + u' ');
                });
                if (!told) return false;
            }
            return true;
        });
        // A column of strips, elements or parts: rows alike but for their
        // numbers, each of the column's one parameter, are one row with every number.
        QHash<QString, qsizetype> column;
        for (qsizetype i = 0; i < joined.size(); ++i) {
            Composed& each = joined[i];
            const QString words = each.words.isEmpty() ? each.group : each.words.join(QStringLiteral(" / "));
            const QString key = words + u'\n' + joinedWords(each.own) + u'\n' + each.row.parameter + u'\n' + each.row.range +
                                u'\n' + each.note;
            const auto found = column.constFind(key);
            if (found == column.constEnd()) {
                column.insert(key, i);
                continue;
            }
            Composed& kept = joined[*found];
            // Parameters of one name that are not one (each quick setup's switch) keep rows of their own.
            if (!each.row.address.isEmpty() && each.row.address != kept.row.address &&
                !each.row.parameter.contains(QStringLiteral(" n ")) && !each.row.parameter.endsWith(QStringLiteral(" n")))
                continue;
            kept.numbers += each.numbers;
            kept.drawn += each.drawn;
            kept.drawn += each.groupDrawn;
            each.taken = true;
        }
        joined.removeIf([](const Composed& each) { return each.taken; });
        ControlTable& table = form->table;
        QSet<QString> seen;
        for (const Composed& each : std::as_const(joined)) {
            ControlRow row = each.row;
            QString shown = captionOf(each);
            // A control whose words are its caption that draws none now, and that
            // no caption names, shows nothing yet (a tree's entry under one not chosen).
            if (each.entry != nullptr && each.entry->shows == nullptr && each.own.isEmpty() && shown.isEmpty() && each.note.isEmpty())
                continue;
            QList<ShownText> evidence = each.drawn + each.groupDrawn;
            QString note = each.note;
            // Words the control draws itself: they go first, a caption naming it after them.
            if (!each.own.isEmpty()) {
                const QString own = joinedWords(each.own);
                shown = shown.isEmpty() ? own : own + QStringLiteral(" (") + shown + u')';
                evidence += each.ownDrawn;
            }
            // No caption names it: the words the page writes beside it (an
            // effect's parameter names), else what the control shows: its value.
            if (shown.isEmpty() && !row.several) {
                if (const QString beside = nameShownBeside(each.widget, lastName(row.parameter)); !beside.isEmpty()) {
                    if (const std::optional<ShownText> found = drawnNear(beside, row.place, kWordsReach)) {
                        shown = beside;
                        evidence += *found;
                    }
                }
            }
            bool noCaption = false;
            if (shown.isEmpty() && note.isEmpty()) {
                noCaption = true;
                const QString kind = kindOf(each.widget).section(u':', 0, 0);
                const QList<ShownText> value = drawnIn(row.place);
                if (!value.isEmpty() && !row.several) {
                    shown = value.first().text.trimmed();
                    evidence += value.first();
                    note = QStringLiteral("no caption; the %1 shows its value").arg(kind);
                } else {
                    note = QStringLiteral("no caption: a %1").arg(kind);
                }
            } else if (!curvePoints(each.widget).isEmpty()) {
                // A curve under a title: the title is no caption of the curve's own.
                note = note.isEmpty() ? QStringLiteral("the curve") : QStringLiteral("the curve; ") + note;
            }
            if (!each.numbers.isEmpty() && captionOf(each).isEmpty() && !shown.isEmpty())
                shown += QStringLiteral(" (") + numbersOf(each.numbers) + u')';
            // A button of each value: the values are the buttons' words, as the screen writes them.
            if (each.choices.size() >= 2) {
                QList<std::pair<int, QString>> choices = each.choices;
                std::sort(choices.begin(), choices.end());
                QStringList texts;
                for (const auto& [value, text] : std::as_const(choices)) texts.append(text);
                if (texts.size() == row.range.count(QStringLiteral(", ")) + 1) row.range = texts.join(QStringLiteral(", "));
            }
            row.shown = shown;
            row.note = note;
            row.caption = note.isEmpty() ? shown : shown.isEmpty() ? u'[' + note + u']' : shown + QStringLiteral(" [") + note + u']';
            row.captioned = !shown.isEmpty() && !noCaption;
            row.drawn = evidence;
            row.place = each.place.isNull() ? row.place : each.place | row.place;
            if (row.caption.isEmpty()) continue;
            if (seen.contains(row.caption + u'\n' + row.parameter)) continue;
            seen.insert(row.caption + u'\n' + row.parameter);
            table.rows.append(row);
        }
        if (table.rows.isEmpty()) continue;
        // Parameters of one name that are not one (each quick setup's name): numbered in turn.
        QHash<QString, QStringList> addresses;
        for (const ControlRow& row : std::as_const(table.rows))
            if (!row.address.isEmpty() && !addresses[row.parameter].contains(row.address)) addresses[row.parameter].append(row.address);
        for (ControlRow& row : table.rows) {
            const QStringList& same = addresses.value(row.parameter);
            if (same.size() > 1) row.parameter += QStringLiteral(" (%1)").arg(same.indexOf(row.address) + 1);
        }
        // A value field beside a captioned knob edits the same parameter: the knob's row says it.
        QSet<QString> captionedParameters;
        for (const ControlRow& row : std::as_const(table.rows))
            if (row.captioned) captionedParameters.insert(row.parameter);
        table.rows.removeIf([&](const ControlRow& row) { return !row.captioned && captionedParameters.contains(row.parameter); });
        std::stable_sort(table.rows.begin(), table.rows.end(), [](const ControlRow& a, const ControlRow& b) {
            // The rows of a state the screen does not show follow those it shows.
            if (a.note.startsWith(QStringLiteral("shown ")) != b.note.startsWith(QStringLiteral("shown ")))
                return b.note.startsWith(QStringLiteral("shown "));
            return a.at.y() / 8 != b.at.y() / 8 ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
        });
        result.append(table);
    }
    // A parameter a caption names in one table needs no uncaptioned row in another.
    QSet<QString> captioned;
    for (const ControlTable& table : std::as_const(result))
        for (const ControlRow& row : table.rows)
            if (row.captioned) captioned.insert(row.parameter);
    for (ControlTable& table : result)
        table.rows.removeIf([&](const ControlRow& row) { return !row.captioned && captioned.contains(row.parameter); });
    result.removeIf([](const ControlTable& table) { return table.rows.isEmpty(); });
    for (const ControlTable& table : std::as_const(result))
        if (!table.form.isEmpty()) done.insert(table.form + u'/' + table.state);
    return result;
}

// ---- what the test reads ---------------------------------------------------------------------

QByteArray ManualEvidence::pictureHash(const QImage& picture) {
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB888);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < pixels.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels.constScanLine(y)), qsizetype(pixels.width()) * 3));
    return hash.result().toHex();
}

void ManualEvidence::shot(const QImage& picture, QWidget* root, const QPoint& origin) {
    m_shots.insert(picture.cacheKey(), {root, origin});
}

void ManualEvidence::cut(const QImage& from, const QImage& picture, const QPoint& corner) {
    const auto found = m_shots.constFind(from.cacheKey());
    if (found != m_shots.constEnd()) m_shots.insert(picture.cacheKey(), {found->root, found->origin + corner});
}

void ManualEvidence::pictured(const QImage& picture) {
    const auto found = m_shots.constFind(picture.cacheKey());
    m_current = found == m_shots.constEnd() ? std::nullopt : std::optional<Shot>(*found);
    m_currentHash = pictureHash(picture);
    m_pictures.insert(QString::fromLatin1(m_currentHash), QJsonArray{picture.width(), picture.height()});
}

void ManualEvidence::rows(const QString& heading, const QList<ControlRow>& rows, QWidget* root) {
    // Root's coordinates in the picture's.
    std::optional<QPoint> offset;
    if (m_current && !m_current->root.isNull() && root != nullptr)
        offset = m_current->root->mapFromGlobal(root->mapToGlobal(QPoint(0, 0))) - m_current->origin;
    const auto rect = [](const QRect& r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; };
    for (const ControlRow& row : rows) {
        QJsonObject json{{QStringLiteral("table"), heading},     {QStringLiteral("caption"), row.caption},
                         {QStringLiteral("shown"), row.shown},   {QStringLiteral("note"), row.note},
                         {QStringLiteral("parameter"), row.parameter}, {QStringLiteral("range"), row.range}};
        if (offset) {
            json.insert(QStringLiteral("picture"), QString::fromLatin1(m_currentHash));
            json.insert(QStringLiteral("place"), rect(row.place.translated(*offset)));
        }
        QJsonArray drawn;
        for (const ShownText& text : row.drawn) {
            if (!text.file.isEmpty())
                drawn.append(text.json());
            else if (offset)
                drawn.append(text.moved(*offset).json());
        }
        json.insert(QStringLiteral("drawn"), drawn);
        m_rows.append(json);
    }
}

void ManualEvidence::unpictured(const QString& heading, const QList<QStringList>& rows) {
    for (const QStringList& row : rows)
        m_rows.append(QJsonObject{{QStringLiteral("table"), heading},
                                  {QStringLiteral("caption"), row.value(0)},
                                  {QStringLiteral("parameter"), row.value(1)},
                                  {QStringLiteral("range"), row.value(2)},
                                  {QStringLiteral("unpictured"), true}});
}

bool ManualEvidence::write(const QString& path, QString& error) const {
    const QJsonObject json{{QStringLiteral("pictures"), m_pictures}, {QStringLiteral("rows"), m_rows}};
    return tollan_tools::writeChanged(path, QJsonDocument(json).toJson(QJsonDocument::Indented), error);
}

ManualEvidence& manualEvidence() {
    static ManualEvidence evidence;
    return evidence;
}
