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
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QVariant>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Controls no caption table names, since their pictures show their own words
// (the online switch names its state) or a value (a wave's name), and drawn
// elements that show something of their own: what a user reads there and what
// they do. A name ending in "*" stands for every name it begins; rows of the
// same words and deed are one row.
struct ShownControl {
    const char* name;
    const char* caption;
    const char* does;
    const char* holder = nullptr; // a class it or a widget around it is of, where a name serves several
    const char* range = "";       // its values, where it has no parameter of its own
    bool replacesBinding = false; // what it does is not the parameter it is bound to
};
constexpr ShownControl kShownControls[] = {
    // The main window and the keyboard panel.
    {"btnOnline", "OFFLINE / ONLINE", "switch: shows whether the editor is on line; opens Synchronize"},
    {"labelVoiceLibrary", "the voice's bank, number and name", "opens the voice library"},
    {"labelMultiLibrary", "the multi's name", "opens the multi library"},
    {"select", "V", "button: selects the voice; the tree and the keyboard panel show it", "MixerVoiceL"},
    {"select", "V", "button: selects the voice; the tree and the keyboard panel show it", "MixerVoiceS"},
    {"select", "AD", "button: selects the audio input; the tree shows it", "MixerADvNETL"},
    {"select", "AD", "button: selects the audio input; the tree shows it", "MixerADvNETS"},
    {"select", "1-16", "buttons: select the part; the tree and the keyboard panel show it", "CMixerPartSelect"},
    {"commonSelect", "C", "button: selects the common settings; the tree shows their entries"},
    {"selectPart", "VOICE", "button: shows the voice's strip", "MixerVoiceL"},
    {"selectPart", "VOICE", "button: shows the voice's strip", "MixerVoiceS"},
    {"buttonMuteAll", "A", "button: mutes every part, or none", "MixerPartL"},
    {"buttonMuteAll", "A", "button: mutes every part, or none", "MixerPartS"},
    {"selectADvNET", "AUDIO IN", "button: shows the audio input's strip"},
    {"selectPart", "PART", "button: shows the part strips"},
    {"buttonSolo", "Solo", "button: the instrument's solo switch, on for this part (one part at a time)"},
    {"keyboardInstrument", "Keys",
     "keyboard: plays the part's notes with the mouse and shows the notes held and received; for a drum voice a click "
     "chooses the drum key, Shift+click switches it on or off",
     nullptr, "", true},
    {"btnQuickSetup*", "QUICK 1, QUICK 2, QUICK 3",
     "buttons: give the instrument quick setup 1, 2 or 3 (its MIDI settings, named and set in File > Hardware Utility...)"},
    {"btnAudioSetup*", "STAND ALONE, WITH PC, DIRECT MON",
     "buttons: the audio input's monitor setup: the instrument alone, with a computer, with a computer monitored "
     "directly (switch the recording program's monitor off)"},
    {"labelCtrlSet*", "MW, AS1, AS2, AT, ... (six sources)",
     "lamps: the source of each of the voice's six control sets; a lamp lights while its set has a destination",
     nullptr, "shown only"},
    {"midiMonitorSw", "M", "switch: the MIDI monitor: the keys show the notes the instrument receives", nullptr, "on, off"},
    {"labelPhraseLibrary", "the audition phrase (Ap 001 Balld1)",
     "opens the phrase library; the part's audition plays the phrase chosen"},
    {"slideScreenButton", "<> Mix / Edit Mode", "button: slides between the mixer and the edit screen"},
    {"infoButton", "Info", "switch: shows or hides the information panel", nullptr, "on, off"},
    {"info", "the information panel", "shows the parameter under the pointer and its value", "TreeAndInfo", "shown only"},
    // The trees.
    {"selectNormalPartCommon", "C", "button: the part's common settings (the entries beside it)"},
    {"selectDrumPartCommon", "C", "button: the part's common settings (the entries beside it)"},
    {"selectElement*", "1-8", "buttons: choose the element whose pages the entries beside them show", "TreePart"},
    {"selectNormalElementAll", "ALL", "button: shows all eight elements side by side"},
    {"selectPartCommon*", "General, Arpeggiator, Receive/Control Set, LFO, Effect",
     "buttons: show that page of the part's common settings"},
    {"selectElementOscillatorPitch", "Oscillator/Pitch", "button: shows the element's Oscillator and Pitch page"},
    {"selectElementFilter", "Filter", "button: opens the element's filter pages (Type/FEG, Scale)"},
    {"selectElementFilter*", "Type/FEG, Scale", "buttons: show that filter page of the element"},
    {"selectElementAmplitude", "Amplitude", "button: opens the element's amplitude pages (Level/Pan/AEG, Scale)"},
    {"selectElementAmplitude*", "Level/Pan/AEG, Scale", "buttons: show that amplitude page of the element"},
    {"selectElementLFOEQ", "LFO/EQ", "button: shows the element's LFO and EQ page"},
    {"selectDrumKey", "the drum key", "button: the drum key's pages (the entries beside it)"},
    {"selectDrumKey*", "Filter, Amplitude", "buttons: show that page of the drum key"},
    {"selectGlobalSettings", "Global", "button: the instrument's global settings (the entries beside it)"},
    {"selectGlobalSettings*", "Controller Assign, Micro Tuning", "buttons: show that page of the global settings"},
    {"selectMultiCommon", "Multi", "button: the multi's common settings (the entries beside it)"},
    {"selectMultiCommon*", "Effect, Master FX/EQ, Multi Name", "buttons: show that page of the multi's common settings"},
    {"selectADvNETEffect", "Effect", "button: shows the audio input's Effect page"},
    // Pages.
    {"labelWaveLibrary", "the wave's name", "opens the wave library"},
    {"labelArpLibrary", "the arpeggio type's name", "opens the arpeggio library"},
    {"*Radio", "Tri, Tr+, SwU, SwD, S¼, S⅓, Sq, S⅔, S¾, Trp, SH1, SH2, USER", "buttons: one per wave, as the Wave list",
     "PartCommonLFO"},
    {"template*", "0, -64, 63, Saw↑, Saw↓, Even, Odd, Rnd",
     "buttons: set the user wave's steps to 0, to -64, to 63, to a rising or falling saw, the even or odd steps, or at random",
     "PartCommonLFO"},
    {"lfoButton*", "the three wave buttons", "buttons: one per wave, saw, triangle and square", "ElementLFOEQ"},
    {"btnMicrotuningInit", "INIT", "button: sets the tuning chosen back to its initial values"},
    {"selectChorus", "CHORUS", "button: shows the chorus block's parameters below"},
    {"selectReverb", "REVERB", "button: shows the reverb block's parameters below"},
    {"selectInsertionEffectA", "INSERTION A", "button: shows insertion block A's parameters below"},
    {"selectInsertionEffectB", "INSERTION B", "button: shows insertion block B's parameters below"},
    // Library pop-ups and dialogs.
    {"allOpen", "+", "button: opens every folder of the list"},
    {"allClose", "-", "button: closes every folder of the list"},
    {"btnStore", "Store", "button: stores the voice at the chosen place", "StoreSuperClass"},
    {"btnStore", "Store", "button: makes the instrument keep its settings", "Utility_tollan"},
    {"btnClose", "X", "button: closes the dialog", "StoreSuperClass"},
    {"storeUserBankList", "the user banks' places", "list: the user banks and their places; the voice goes to the one chosen"},
    {"btnImport", "Import", "button: imports the chosen voices"},
    {"btnClose", "Close", "button: ends the dialog", "Import_tollan"},
    {"btnFileOpen", "FILE", "button: opens a library file or an editor document to import from"},
    {"importList", "the file's voices", "list: the voices of the file opened, by category or bank"},
    {"importUserBankList", "the user banks' places", "list: the user banks; the voices go from the place chosen on"},
    {"btnClose", "X", "button: closes the dialog without using its settings", "Setup"},
    {"btnOK", "OK", "button: uses the settings and closes the dialog", "Setup"},
    {"btnCancel", "CANCEL", "button: closes the dialog without using its settings", "Setup"},
    {"btn*Toggle", "<>", "buttons: turn the direction of the transfer beside them (instrument > PC, PC > instrument)"},
    {"closeButton", "X", "button: closes the dialog", "aboutIEditorExtensions"},
    {"closeButton", "X", "button: closes the dialog without initializing", "InitMixing"},
    {"btnAll", "ALL", "button: ticks Global, every part and vNET", "InitMixing"},
    {"btnClear", "CLEAR", "button: clears every tick", "InitMixing"},
    {"btnStart", "START", "button: initializes what is ticked", "InitMixing"},
    {"closeButton", "X", "button: closes the dialog without initializing", "InitPart"},
    {"btnAll", "ALL", "button: ticks Common, Wave and every element or drum key", "InitPart"},
    {"btnClear", "CLEAR", "button: clears every tick", "InitPart"},
    {"btnStart", "START", "button: initializes what is ticked", "InitPart"},
    {"btnClose", "X", "button: closes the dialog (hidden while a transfer runs)", "BulkDialog"},
    {"btnAll", "ALL", "button: ticks everything", "BulkDialog"},
    {"btnClear", "CLEAR", "button: clears every tick", "BulkDialog"},
    {"btnStart", "START", "button: starts the transfer (shown on line, once something is ticked)", "BulkDialog"},
    {"btnStop", "STOP", "button: stops the running transfer", "BulkDialog"},
    {"btnClose", "X", "button: closes the dialog; the editor stays off line", "SyncDialog_tollan"},
    {"btnStart", "START", "button: starts the synchronization (shown while a port reaches the instrument)", "SyncDialog_tollan"},
    {"btnStop", "STOP", "button: stops the running synchronization", "SyncDialog_tollan"},
    {"btnClose", "X", "button: closes the dialog", "Utility_tollan"},
    {"lstUSBPort", "USB port", "list: the system's MIDI ports (ALSA or JACK) the instrument is reached through", nullptr,
     "Not Assigned, or a port the system lists"},
    {"lstKBInpPort", "Keyboard input", "list: the system's MIDI port a keyboard plays the part through", nullptr,
     "Not Assigned, or a port the system lists"},
    {"lst*Port*", "the network's ports", "lists: the network's MIDI ports", nullptr, "Not Assigned (no network driver on Linux)"},
    {"lstAsync", "the network's ports", "lists: the network's MIDI ports", nullptr, "Not Assigned (no network driver on Linux)"},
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
bool describeParameters(ModelServiceIMemAPI_tollan* core, QWidget* control, TMemProxy_tollan* proxy, ControlRow& row) {
    QString path;
    QStringList parameters;
    for (const IMemAPI::TSingleBaseAddress& address : severalAddresses(control, proxy)) {
        ControlRow one;
        if (!describeAddress(core, address.block, address.parameter, address.channel, one)) continue;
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

bool describeParameter(QWidget* control, TMemProxy_tollan* proxy, ControlRow& row) {
    auto* core = dynamic_cast<ModelServiceIMemAPI_tollan*>(proxy->memAPI);
    if (core == nullptr || !proxy->memAPIReady()) return false;
    return describeParameters(core, control, proxy, row) ||
           describeAddress(core, proxy->block, proxy->parameter, proxy->channel, row);
}


bool nameMatches(const QString& name, const char* pattern) {
    const QString wanted = QString::fromLatin1(pattern);
    if (wanted.startsWith(u'*')) return name.endsWith(wanted.mid(1));
    if (wanted.endsWith(u'*')) return name.startsWith(wanted.chopped(1)) && name.size() > wanted.size() - 1;
    if (const qsizetype star = wanted.indexOf(u'*'); star > 0)
        return name.startsWith(wanted.left(star)) && name.endsWith(wanted.mid(star + 1)) && name.size() > wanted.size() - 1;
    return name == wanted;
}

// What the screen shows for an object whose picture or drawing shows its own words; null for any other.
const ShownControl* shownControl(QObject* object) {
    QWidget* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        if (auto* element = qobject_cast<CExpress*>(object)) widget = element->parentWidget();
    const ShownControl* found = std::find_if(std::begin(kShownControls), std::end(kShownControls), [&](const ShownControl& control) {
        if (!nameMatches(object->objectName(), control.name)) return false;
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

bool ManualCaptions::read(const QString& build, QString& error) {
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
            m_pages.insert(page.form, page);
        }
    }
    return true;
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
            form->table = {page.form, page.title, page.states.at(state).name, {}};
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
};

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

// The words that tell apart names alike: what is left of each when the
// words all of them begin and end with are taken off ("Velocity Limit Low",
// "Velocity Limit High": "Low", "High"; "LFO Set1 Depth": "1" when only a
// number differs).
QStringList tellingApart(const QStringList& names) {
    QList<QStringList> words;
    for (const QString& name : names) words.append(name.split(u' ', Qt::SkipEmptyParts));
    const auto common = [&](bool fromEnd) {
        int count = 0;
        for (;; ++count) {
            QString word;
            for (const QStringList& each : std::as_const(words)) {
                if (count >= each.size() - 1) return count;
                const QString here = fromEnd ? each.at(each.size() - 1 - count) : each.at(count);
                if (word.isNull()) word = here;
                if (here != word) return count;
            }
        }
    };
    const int front = common(false);
    const int back = common(true);
    QStringList apart;
    for (const QStringList& each : std::as_const(words)) apart.append(each.mid(front, each.size() - front - back).join(u' '));
    // Only a number at the end of the same word differs: the number says it.
    static const QRegularExpression numbered(QStringLiteral("^(\\D*)(\\d+)$"));
    QString stem;
    bool numbersOnly = true;
    for (const QString& each : std::as_const(apart)) {
        const QRegularExpressionMatch match = numbered.match(each);
        numbersOnly = numbersOnly && match.hasMatch() && (stem.isNull() || stem == match.captured(1));
        if (match.hasMatch()) stem = match.captured(1);
    }
    if (numbersOnly)
        for (QString& each : apart) each = numbered.match(each).captured(2);
    return apart;
}

QString lastName(const QString& parameter) {
    return parameter.section(QStringLiteral(" / "), -1);
}

// One row of a table as it is composed: the row and where its caption came from.
struct Composed {
    ControlRow row;
    QStringList words;   // what the screen writes for the control itself
    QString group;       // else a group's caption it took its place in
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
    // Where in a strip or element column a parameter is: that part, element or drum key goes without saying.
    const auto general = [](QString parameter) {
        static const QRegularExpression number(QStringLiteral("\\b(Part|Element)\\d+\\b"));
        static const QRegularExpression key(QStringLiteral("\\bDrum Key [A-G]#?-?\\d+\\b"));
        return parameter.replace(number, QStringLiteral("\\1 n")).replace(key, QStringLiteral("Drum Key n"));
    };
    QList<Listed> listed;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty()) continue;
        if (prefix.isEmpty() ? !widget->isVisibleTo(root) || coveredWithin(root, widget)
                             : !widget->objectName().startsWith(prefix))
            continue;
        if (!inScope(widget)) continue;
        // A curve drawn for comparison with the page's own: its handles are hidden.
        if (const QVariant handles = widget->property("showHideHandle"); handles.isValid() && !handles.toBool()) continue;
        const auto [form, at] = screen.place(widget);
        if (form->page != nullptr && done.contains(form->table.form + u'/' + form->table.state)) continue;
        Listed control{form, at >= 0 ? form->page->rows.at(at).name : QString(), widget, widget, {}, false, nullptr};
        control.row.at = widget->mapTo(root, QPoint(0, 0));
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(widget);
        control.bound = proxy != nullptr && !proxy->namedAddress().isEmpty() && describeParameter(widget, proxy, control.row);
        // A name field: what it holds is typed, not chosen from a range.
        if (control.bound && widget->inherits("QLineEdit")) control.row.range = QStringLiteral("text");
        // A label bound to a name shows it and edits nothing.
        if (control.bound && qobject_cast<QLabel*>(widget) != nullptr && control.row.range == QLatin1String(kNoRange))
            control.row.range = QStringLiteral("text, shown only");
        if (const QString range = dependentRange(widget); !range.isEmpty() && control.bound) control.row.range = range;
        control.row.parameter = general(control.row.parameter);
        for (QString& member : control.row.members) member = general(member);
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
            Listed control{form, QString(), element, holder, {}, false, shown};
            control.row.at = holder->mapTo(root, element->geometry().topLeft());
            listed.append(control);
        }

    // The controls each caption names, by form.
    QHash<std::pair<const ScreenForms::Form*, int>, QList<const Listed*>> namedBy;
    for (const Listed& control : std::as_const(listed))
        for (const CaptionOfControl& caption : control.form->naming.value(control.rowName))
            namedBy[{control.form, caption.caption}].append(&control);
    QHash<std::pair<const ScreenForms::Form*, int>, QList<Slot>> slotsByCaption;
    for (auto it = namedBy.cbegin(); it != namedBy.cend(); ++it) {
        const CaptionPage* page = it.key().first->page;
        const int index = it.key().second;
        slotsByCaption.insert(it.key(), slotsOf(it.value(), page != nullptr && index < page->captions.size() ? &page->captions[index] : nullptr));
    }

    // Each control's row: the words the screen shows for it.
    QHash<const ScreenForms::Form*, QList<Composed>> composedOf;
    for (const Listed& control : std::as_const(listed)) {
        Composed composed;
        composed.row = control.row;
        composed.widget = control.widget;
        const QStringList edited = editedBy(control);
        bool overRows = false;
        // A group's title names a control only where nothing of its own does.
        QStringList titleWords;
        for (const CaptionOfControl& caption : control.form->naming.value(control.rowName)) {
            if (!caption.title && bareNumber(caption.text)) {
                composed.numbers.append(caption.text.toInt());
                continue;
            }
            const QList<Slot>& places = slotsByCaption.value({control.form, caption.caption});
            qsizetype bound = 0;
            for (const Slot& slot : places) bound += slot.parameters.isEmpty() ? 0 : 1;
            // A caption of one parameter, of controls that edit none, or of a
            // run of one parameter's numbers ("Steps 1-16") is the control's own.
            if (bound <= 1 || numberedSlots(places)) {
                QStringList& into = caption.title ? titleWords : composed.words;
                if (!into.contains(caption.text)) into.append(caption.text);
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
            if (!parts.isEmpty()) {
                composed.group = parts.at(place);
            } else if (captionRun(caption.text, stem, first, last) && last - first + 1 == places.size()) {
                composed.group = stem + u' ' + QString::number(first + int(place));
            } else if (caption.title) {
                // A group's title names the control only where nothing else does.
                if (composed.group.isEmpty()) composed.group = caption.text;
            } else {
                // A caption over a column of rows, each with words of its own ("Destination" over "Box 1").
                composed.group = caption.text;
                overRows = true;
            }
            composed.fromCaptions.insert(caption.caption);
            composed.fromGroup = true;
        }
        if (composed.words.isEmpty() && composed.group.isEmpty()) composed.words = titleWords;
        // A group's caption names the row only where nothing of its own does, or before its own words.
        composed.fromGroup = composed.fromGroup && (composed.words.isEmpty() || overRows);
        // A title over rows with words of their own goes before them.
        if (overRows && !composed.words.isEmpty() && !composed.words.contains(composed.group)) {
            composed.words.prepend(composed.group);
            composed.group.clear();
        }
        if (const QString word = words.value(control.object->objectName()); !word.isEmpty()) {
            composed.words = {word};
            composed.group.clear();
            composed.numbers.clear();
        }
        if (control.shown != nullptr) {
            composed.words = {QString::fromUtf8(control.shown->caption)};
            composed.group.clear();
            composed.numbers.clear();
            composed.shown = true;
            const QString does = QString::fromUtf8(control.shown->does);
            if (!control.bound || control.shown->replacesBinding) {
                composed.row.parameter = does;
                composed.row.range = QString::fromUtf8(control.shown->range);
            } else {
                composed.row.parameter += QStringLiteral(" (") + does + u')';
            }
        }
        const bool bound = control.bound || composed.shown;
        if (!bound && composed.words.isEmpty() && composed.group.isEmpty()) continue;
        // An effect editor shows a control only for what its panel has words for.
        if (!prefix.isEmpty() && (!bound || words.value(control.object->objectName()).isEmpty() ||
                                  composed.row.parameter.endsWith(QStringLiteral("---"))))
            continue;
        if (!bound) describeUnbound(control.widget, composed.row);
        composed.row.captioned = !composed.words.isEmpty() || !composed.group.isEmpty();
        composed.mergeKey = composed.row.several || composed.shown || !control.bound ? QString() : composed.row.address;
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
            const auto own = [&](qsizetype i) { return !rows[i].words.isEmpty(); };
            const auto named = [&](qsizetype i) { return own(i) || !rows[i].group.isEmpty(); };
            const bool anyOwn = std::any_of(same.cbegin(), same.cend(), own);
            const bool anyNamed = std::any_of(same.cbegin(), same.cend(), named);
            // Where the row's words came from, those given way included.
            QSet<int> fromCaptions;
            bool fromGroup = false;
            for (qsizetype i : std::as_const(same)) {
                fromCaptions |= rows[i].fromCaptions;
                fromGroup = fromGroup || rows[i].fromGroup;
            }
            for (qsizetype i : std::as_const(same))
                if ((anyOwn && !own(i)) || (anyNamed && !named(i))) gone.insert(i);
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
            rows[same.first()].fromCaptions |= fromCaptions;
            rows[same.first()].fromGroup = rows[same.first()].fromGroup || fromGroup;
            if (same.size() < 2) continue;
            std::sort(same.begin(), same.end(), [&](qsizetype a, qsizetype b) {
                const QPoint pa = rows[a].row.at, pb = rows[b].row.at;
                return pa.y() / 8 != pb.y() / 8 ? pa.y() < pb.y() : pa.x() < pb.x();
            });
            Composed& kept = rows[same.first()];
            QList<QStringList> all;
            QStringList values;
            for (qsizetype i : std::as_const(same)) {
                const QStringList words = rows[i].words.isEmpty() ? QStringList{rows[i].group} : rows[i].words;
                if (!all.contains(words)) all.append(words);
                kept.numbers += rows[i].numbers;
                kept.ys += rows[i].ys;
                kept.fromCaptions |= rows[i].fromCaptions;
                kept.fromGroup = kept.fromGroup || rows[i].fromGroup;
                if (i != same.first()) gone.insert(i);
            }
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
            const QString key = captionOf(each) + u'\n' + pattern + u'\n' + each.row.range;
            const auto found = numberedRows.constFind(key);
            if (found == numberedRows.constEnd()) {
                numberedRows.insert(key, joined.size());
                parameterNumbers[joined.size()].append(number);
                joined.append(each);
                continue;
            }
            parameterNumbers[*found].append(number);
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
        // Rows a caption over several of them names alike are told apart by their parameters.
        QHash<QString, QList<qsizetype>> byCaption;
        for (qsizetype i = 0; i < joined.size(); ++i) byCaption[captionOf(joined[i])].append(i);
        for (auto it = byCaption.cbegin(); it != byCaption.cend(); ++it) {
            const QList<qsizetype>& same = it.value();
            if (same.size() < 2 || joined[same.first()].shown) continue;
            QSet<int> shared = joined[same.first()].fromCaptions;
            for (qsizetype i : same) shared &= joined[i].fromCaptions;
            const bool grouped = std::any_of(same.cbegin(), same.cend(), [&](qsizetype i) { return joined[i].fromGroup; });
            if (shared.isEmpty() && !grouped) continue;
            QStringList names;
            for (qsizetype i : same) names.append(lastName(joined[i].row.parameter));
            QStringList distinct = names;
            distinct.removeDuplicates();
            if (distinct.size() < 2) continue;
            const QStringList apart = tellingApart(distinct);
            for (qsizetype k = 0; k < same.size(); ++k) {
                Composed& each = joined[same[k]];
                const QString word = apart.at(distinct.indexOf(names[k]));
                const QString caption = each.words.isEmpty() ? each.group : each.words.join(QStringLiteral(" / "));
                each.words = {word.isEmpty() ? caption : bareNumber(word) ? caption + u' ' + word : caption + QStringLiteral(": ") + word};
                each.group.clear();
            }
        }
        // A column of strips, elements or quick setups: rows alike but for
        // their numbers are one row with every number.
        QHash<QString, qsizetype> column;
        for (qsizetype i = 0; i < joined.size(); ++i) {
            Composed& each = joined[i];
            const QString caption = each.words.isEmpty() ? each.group : each.words.join(QStringLiteral(" / "));
            const QString key = caption + u'\n' + each.row.parameter + u'\n' + each.row.range;
            const auto found = column.constFind(key);
            if (found == column.constEnd()) {
                column.insert(key, i);
                continue;
            }
            joined[*found].numbers += each.numbers;
            each.taken = true;
        }
        joined.removeIf([](const Composed& each) { return each.taken; });
        ControlTable& table = form->table;
        QSet<QString> seen;
        for (const Composed& each : std::as_const(joined)) {
            ControlRow row = each.row;
            row.caption = captionOf(each);
            // No caption names it: the words the page writes beside it (an
            // effect's parameter names), else that nothing does and what it is.
            if (!row.captioned) {
                row.caption = row.several ? QString() : nameShownBeside(each.widget, lastName(row.parameter));
                row.captioned = !row.caption.isEmpty();
                if (row.caption.isEmpty()) row.caption = QStringLiteral("no caption: ") + kindOf(each.widget).section(u':', 0, 0);
                if (!each.numbers.isEmpty()) row.caption += QStringLiteral(" (") + numbersOf(each.numbers) + u')';
            }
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
