/*
 * Keeps the program's settings under a section and a name, in an ini file or in the registry
 * store. The named getters and setters merely fix section, name and default and pass on to the
 * typed primitives of TPrgConfigBase, which choose the store on each call; no value is cached
 * here. TPrgConfig owns both stores and lends them to its Viewer and SlideShow groups, so a change
 * of the ini store must be followed by shareStores. Window positions and control states use the
 * same primitives, with sections derived from the form's object name.
 */
#include "PrgConfig.h"

#include "GloVar.h"
#include "IniFile.h"
#include "RegistryStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

TPrgConfig *Config = nullptr;

namespace {

const QDate kDateBase(1899, 12, 30); // day 0 of the framework's date numbers

const QString kRoot;
const QString kFiles = QStringLiteral("Files");
const QString kDirectories = QStringLiteral("Directories");
const QString kBrowser = QStringLiteral("Browser");
const QString kSystemBrowser = QStringLiteral("SystemBrowser");
const QString kFilter = QStringLiteral("Details\\Filter");
const QString kPictures = QStringLiteral("Pictures");
const QString kPreview = QStringLiteral("Preview");
const QString kViewer = QStringLiteral("Viewer");
const QString kSlideShow = QStringLiteral("SlideShow");

// Four 32-bit numbers (left, top, width, height) and one state byte: 4 * 4 + 1 = 17.
constexpr int kPositionSize = 17;
// Placed in the left field before reading; if it is still there afterwards, no position was
// stored.
constexpr int32_t kNothingStored = -9999;

// The user's short date format with a four-digit year: with two digits a date written to the
// ini file would read back in the wrong century.
QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Matches exactly two y's: "dd.MM.yy" becomes "dd.MM.yyyy", while a format that already has
    // four is left alone.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

// The user's number format, without thousands separators, as a decimal text reads back.
QLocale configNumberLocale()
{
    QLocale locale;
    // With separators 1234.5 could be written as "1.234,5"; without them it is "1234,5" in such a
    // locale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString dialogSection(const QObject *form)
{
    // Two forms with the same object name share a section, and renaming a form leaves its stored
    // values behind under the old name.
    return QStringLiteral("Dialogs\\") + (form ? form->objectName() : QString());
}

// The program's own edits are matched by class name, so this unit needs none of their headers.
bool isClass(const QObject *object, const char *name)
{
    const QByteArrayView wanted(name);
    // Walks up the base classes, so a class derived from the wanted one matches too.
    for (const QMetaObject *m = object->metaObject(); m; m = m->superClass()) {
        const QByteArrayView className(m->className());
        if (className == wanted)
            return true;
        // Accepts the name inside a namespace, as in "Forms::TBDBFloatEdit". The "::" must stand
        // right before it, so "MyTBDBFloatEdit" does not match.
        if (className.endsWith(wanted) && className.size() > wanted.size() + 1
            && className.chopped(wanted.size()).endsWith("::"))
            return true;
    }
    return false;
}

// Compares the exact class instead of casting: a label is also a QFrame and every control is a
// QWidget, and their sizes are not to be stored. A subclass of either therefore does not count as
// a panel.
bool isPanel(const QObject *object)
{
    const QMetaObject *m = object->metaObject();
    return m == &QFrame::staticMetaObject || m == &QWidget::staticMetaObject;
}

// The digit's value from 0 to 15 in either letter case, -1 for any other character.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
int32_t clampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// ---- storage primitives ----

QString TPrgConfigBase::KeyPath(const QString &section) const
{
    // The ini file needs a section name, so an empty section is kept under "Root".
    if (UsesIniFile())
        return section.isEmpty() ? QStringLiteral("Root") : section;
    // The version is part of the path, so each major.minor pair has settings of its own: "Files"
    // in version 2.5 ends in "2.5\Files". The section is filled in last; a percent sign in it is
    // then not taken for a place marker.
    return QStringLiteral("\\Software\\Vorhenmark\\Orvena\\%1.%2\\%3")
        .arg(ProgVersion.Major)
        .arg(ProgVersion.Minor)
        .arg(section);
}

// With canCreate the key is created, otherwise this only tests for it. No key stays open, since
// the primitives pass the full path on each call.
bool TPrgConfigBase::OpenRegKey(const QString &key, bool canCreate) const
{
    if (!FRegistry)
        return false;
    return canCreate ? FRegistry->CreateKey(key) : FRegistry->KeyExists(key);
}

// Lets a caller tell a stored value from a default, which the Read methods do not reveal.
bool TPrgConfigBase::ValueExists(const QString &section, const QString &name) const
{
    if (UsesIniFile())
        return FIniFile->ValueExists(KeyPath(section), name);
    return FRegistry && FRegistry->ValueExists(KeyPath(section), name);
}

// The pattern of the simple reads: the ini file when it is in use, else the registry store, else
// def. A registry read that delivers nothing also ends in def.
bool TPrgConfigBase::ReadBool(const QString &section, const QString &name, bool def) const
{
    if (UsesIniFile())
        return FIniFile->ReadBool(KeyPath(section), name, def);
    if (!FRegistry)
        return def;
    return FRegistry->ReadBool(KeyPath(section), name).value_or(def);
}

int32_t TPrgConfigBase::ReadInteger(const QString &section, const QString &name, int32_t def) const
{
    if (UsesIniFile())
        return FIniFile->ReadInteger(KeyPath(section), name, def);
    if (!FRegistry)
        return def;
    return FRegistry->ReadInteger(KeyPath(section), name).value_or(def);
}

QString TPrgConfigBase::ReadString(const QString &section, const QString &name, const QString &def) const
{
    if (UsesIniFile())
        return FIniFile->ReadString(KeyPath(section), name, def);
    if (!FRegistry)
        return def;
    return FRegistry->ReadString(KeyPath(section), name).value_or(def);
}

// The two stores hold a date differently: the ini file as text in the user's short format, the
// registry as the eight bytes of a double counting days from kDateBase. Whatever cannot be read as
// a date gives def.
QDate TPrgConfigBase::ReadDate(const QString &section, const QString &name, const QDate &def) const
{
    if (UsesIniFile()) {
        const QString text = FIniFile->ReadString(KeyPath(section), name, QString());
        if (text.isEmpty())
            return def;
        // The text depends on the locale, so a date written under another short format may not
        // parse and then falls back to def.
        const QDate date = QDate::fromString(text, shortDateFormat());
        return date.isValid() ? date : def;
    }
    if (!FRegistry)
        return def;
    const std::optional<QByteArray> bytes = FRegistry->ReadBinary(KeyPath(section), name);
    // The size is checked before the copy, as memcpy takes exactly eight bytes.
    if (!bytes || bytes->size() != static_cast<qsizetype>(sizeof(double)))
        return def;
    double days = 0;
    std::memcpy(&days, bytes->constData(), sizeof days);
    // Rejects NaN, infinities and absurd day counts before the cast to an integer, which is
    // undefined for values out of its range. 3.0e6 days are about 8200 years either way. Within
    // the limit, 2.75 is cut to 2 and gives 1 January 1900.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return def;
    // The whole days are the date; a time of day would be the fraction.
    return kDateBase.addDays(static_cast<qint64>(std::trunc(days)));
}

// The pattern of the simple writes: just one store receives the value, and without either store
// the call does nothing.
void TPrgConfigBase::WriteBool(const QString &section, const QString &name, bool value)
{
    if (UsesIniFile())
        FIniFile->WriteBool(KeyPath(section), name, value);
    else if (FRegistry)
        FRegistry->WriteBool(KeyPath(section), name, value);
}

void TPrgConfigBase::WriteInteger(const QString &section, const QString &name, int32_t value)
{
    if (UsesIniFile())
        FIniFile->WriteInteger(KeyPath(section), name, value);
    else if (FRegistry)
        FRegistry->WriteInteger(KeyPath(section), name, value);
}

void TPrgConfigBase::WriteString(const QString &section, const QString &name, const QString &value)
{
    if (UsesIniFile()) {
        // Reading strips a pair of quotes round a value, so a leading quote gets another pair.
        if (value.startsWith(QLatin1Char('"')))
            FIniFile->WriteString(KeyPath(section), name, QLatin1Char('"') + value + QLatin1Char('"'));
        else
            FIniFile->WriteString(KeyPath(section), name, value);
    } else if (FRegistry)
        FRegistry->WriteString(KeyPath(section), name, value);
}

// Must mirror ReadDate in format and base day, or stored dates would shift or be lost. An invalid
// date gives an empty text in the ini file, which ReadDate answers with its default.
void TPrgConfigBase::WriteDate(const QString &section, const QString &name, const QDate &value)
{
    if (UsesIniFile()) {
        FIniFile->WriteString(KeyPath(section), name, value.toString(shortDateFormat()));
        return;
    }
    if (!FRegistry)
        return;
    // Whole days only, so the fraction is zero; 1 January 1900 is written as 2.0.
    const double days = static_cast<double>(kDateBase.daysTo(value));
    QByteArray bytes(sizeof days, '\0');
    std::memcpy(bytes.data(), &days, sizeof days);
    FRegistry->WriteBinary(KeyPath(section), name, bytes);
}

// True does not mean that something was read: when nothing is stored the result is true as well
// and the buffer keeps its content. Callers therefore fill the buffer with defaults or a marker
// first, as RestoreFormPosition does. False means unusable arguments or stored data that does not
// fit.
bool TPrgConfigBase::ReadBinary(const QString &section, const QString &name, int size, void *buffer) const
{
    if (size < 0 || (size > 0 && !buffer))
        return false;
    if (UsesIniFile()) {
        if (!FIniFile->ValueExists(KeyPath(section), name))
            return true;
        const QString text = FIniFile->ReadString(KeyPath(section), name, QString());
        // Two hex digits make a byte. A longer text is cut to the buffer and a shorter one fills
        // only its beginning: "0aFF" with size 4 sets two bytes (10 and 255) and leaves the other
        // two as they were.
        const qsizetype count = std::min<qsizetype>(size, text.size() / 2);
        QByteArray bytes(count, '\0');
        for (qsizetype i = 0; i < count; ++i) {
            const int high = hexDigit(text.at(i * 2));
            const int low = hexDigit(text.at(i * 2 + 1));
            // Decoding goes into a separate array, so a bad digit halfway leaves the caller's
            // buffer untouched.
            if (high < 0 || low < 0)
                return false;
            bytes[i] = static_cast<char>(high * 16 + low);
        }
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(count));
        return true;
    }
    if (!FRegistry)
        return true;
    const QString key = KeyPath(section);
    // Reading has a side effect here: the section's key exists afterwards even if no value does.
    FRegistry->CreateKey(key);
    if (!FRegistry->ValueExists(key, name))
        return true;
    const std::optional<QByteArray> bytes = FRegistry->ReadBinary(key, name);
    // Unlike the ini branch, a value larger than the buffer is refused rather than cut; a smaller
    // one fills the beginning.
    if (!bytes || bytes->size() > size)
        return false;
    std::memcpy(buffer, bytes->constData(), static_cast<size_t>(bytes->size()));
    return true;
}

// In the ini file the bytes become lower-case hex, two digits each, which is the form ReadBinary
// decodes; a window position takes 34 characters there.
void TPrgConfigBase::WriteBinary(const QString &section, const QString &name, int size, const void *buffer)
{
    const QByteArray bytes(static_cast<const char *>(buffer), size);
    if (UsesIniFile())
        FIniFile->WriteString(KeyPath(section), name, QString::fromLatin1(bytes.toHex()));
    else if (FRegistry)
        FRegistry->WriteBinary(KeyPath(section), name, bytes);
}

bool TPrgConfigBase::ReadRootBool(const QString &name, bool def) const
{
    return ReadBool(kRoot, name, def);
}

void TPrgConfigBase::WriteRootBool(const QString &name, bool value)
{
    WriteBool(kRoot, name, value);
}

// ---- life of the settings object ----

TPrgConfig::TPrgConfig(const QString &registryFile)
    : Viewer(std::make_unique<TPrgConfigViewer>()),
      SlideShow(std::make_unique<TPrgConfigSlideShow>()),
      FRegistryStore(std::make_unique<ZRegistryStore>(registryFile))
{
    // The registry store comes first, because the stored switch that decides about the ini file is
    // read from it.
    FRegistry = FRegistryStore.get();
    ForceRegistry = false;
    // Either the stored switch or the program parameter is enough; the parameter opens the ini
    // file without altering the stored switch.
    if (FRegistry->ReadBool(KeyPath(kRoot), QStringLiteral("SaveToIniFile")).value_or(false)
        || ProgramParameters.UseIniFile)
        openIniFile();
    // Runs whether or not an ini file was opened, since the groups need the registry pointer in
    // both cases.
    shareStores();
}

TPrgConfig::~TPrgConfig()
{
    // Done in the destructor body, while the store still exists; the members are destroyed
    // afterwards.
    if (FIniStore)
        FIniStore->UpdateFile();
}

// Sets the pointer of this object only; the groups learn of the new store through shareStores,
// which the callers run next.
void TPrgConfig::openIniFile()
{
    FIniStore = std::make_unique<ZIniFile>(ProgramParameters.IniFileName);
    FIniFile = FIniStore.get();
}

// Takes the ini pointer afresh from its owner, so after a reset it becomes null here and in both
// groups and none keeps the address of a freed store.
void TPrgConfig::shareStores()
{
    FIniFile = FIniStore.get();
    // The casts give the list a single element type, as the two groups are different classes.
    for (TPrgConfigBase *group : {static_cast<TPrgConfigBase *>(Viewer.get()),
                                  static_cast<TPrgConfigBase *>(SlideShow.get())}) {
        group->FRegistry = FRegistry;
        group->FIniFile = FIniFile;
    }
}

bool TPrgConfig::GetSaveToIniFile() const
{
    // An open ini file counts as on even if only the program parameter asked for it; the
    // registry's switch is consulted only without one.
    if (FIniFile)
        return true;
    return FRegistry->ReadBool(KeyPath(kRoot), QStringLiteral("SaveToIniFile")).value_or(false);
}

// Switches the store for all later reads and writes. Settings are not carried over: after the
// change each value is whatever the other store holds, or its default.
void TPrgConfig::SetSaveToIniFile(bool on)
{
    // The switch has to land in the registry even while an ini file is in use, because the
    // constructor looks for it there. The flag is lowered again at once so that other settings
    // keep going to the chosen store.
    ForceRegistry = true;
    WriteRootBool(QStringLiteral("SaveToIniFile"), on);
    ForceRegistry = false;
    if (on) {
        // Switching on twice keeps the open store instead of replacing it.
        if (!FIniStore)
            openIniFile();
    } else if (FIniStore) {
        // UpdateFile has to come before the reset, which destroys the store.
        FIniStore->UpdateFile();
        FIniStore.reset();
    }
    // Between the reset and this call FIniFile still holds the old address, so no setting may be
    // read or written in between.
    shareStores();
}

// ---- window positions ----

void TPrgConfig::SaveFormPosition(const QWidget *form)
{
    if (!form)
        return;
    // x and y include the window frame while width and height do not, which matches what move and
    // resize expect on restoring.
    const int32_t fields[4] = {form->x(), form->y(), form->width(), form->height()};
    unsigned char bytes[kPositionSize];
    // A fixed byte order keeps the stored block independent of the machine: the fields start at
    // bytes 0, 4, 8 and 12.
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<int32_t>(fields[i], bytes + i * 4);
    const Qt::WindowStates state = form->windowState();
    // State byte: 2 maximised, 1 minimised, 0 otherwise. Maximised is tested first and wins if
    // both flags are set.
    bytes[16] = state.testFlag(Qt::WindowMaximized) ? 2 : state.testFlag(Qt::WindowMinimized) ? 1 : 0;
    WriteBinary(form->objectName(), QStringLiteral("Position"), kPositionSize, bytes);
}

// Supplies the real screen areas to the overload below. Without a screen it passes empty
// rectangles, which that overload recognises as invalid.
bool TPrgConfig::RestoreFormPosition(QWidget *form)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return RestoreFormPosition(form, QRect(), QRect());
    return RestoreFormPosition(form, screen->availableVirtualGeometry(), screen->availableGeometry());
}

// True when a stored position was applied, false when there was none or it could not be read. The
// screen areas are parameters, so the placement depends only on the stored block, the form and
// these two rectangles.
bool TPrgConfig::RestoreFormPosition(QWidget *form, const QRect &desktop, const QRect &primaryScreen)
{
    if (!form)
        return false;
    unsigned char bytes[kPositionSize] = {};
    // Relies on ReadBinary leaving the buffer alone when nothing is stored; the marker then
    // survives in the left field.
    qToLittleEndian<int32_t>(kNothingStored, bytes);
    // Stored data that cannot be read leaves the form where it is, without the centring used for a
    // first start.
    if (!ReadBinary(form->objectName(), QStringLiteral("Position"), kPositionSize, bytes))
        return false;
    int32_t left = qFromLittleEndian<int32_t>(bytes);
    int32_t top = qFromLittleEndian<int32_t>(bytes + 4);
    const int32_t width = qFromLittleEndian<int32_t>(bytes + 8);
    const int32_t height = qFromLittleEndian<int32_t>(bytes + 12);
    const uint8_t state = bytes[16];

    if (left == kNothingStored) {
        if (qobject_cast<QDialog *>(form)) {
            // A dialog that was never moved centres itself over its parent when it is shown.
            form->setAttribute(Qt::WA_Moved, false);
        } else {
            // Other windows are centred by hand over the parent's top-level window, or on the
            // primary screen if they have no parent. The result is still false, as no stored
            // position was used.
            const QWidget *owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
            const QRect area = owner ? owner->frameGeometry() : primaryScreen;
            QRect frame = form->frameGeometry();
            frame.moveCenter(area.center());
            form->move(frame.topLeft());
        }
        return false;
    }

    // A maximised window gets only its state back; the stored rectangle is not applied. A
    // minimised one (1) takes the normal path and so reopens at its place instead of as an icon.
    if (state == 2) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        return true;
    }
    if (desktop.isValid() && primaryScreen.isValid()) {
        // A window reaching past the desktop's right edge is moved back to the primary screen's
        // right edge: left 1800 and width 400 on a single 1920-pixel screen end at 2200, so left
        // becomes 1520. The sums are made in 64 bits because stored numbers may be arbitrarily
        // large. The same is done below for the bottom edge.
        if (static_cast<int64_t>(left) + width > static_cast<int64_t>(desktop.x()) + desktop.width())
            left = clampToInt32(static_cast<int64_t>(primaryScreen.x()) + primaryScreen.width() - width);
        if (static_cast<int64_t>(top) + height > static_cast<int64_t>(desktop.y()) + desktop.height())
            top = clampToInt32(static_cast<int64_t>(primaryScreen.y()) + primaryScreen.height() - height);
        // Last, so that a window larger than the screen keeps its title bar and left edge on it.
        left = std::max(left, primaryScreen.x());
        top = std::max(top, primaryScreen.y());
    } else {
        // Without known screens the only correction is to keep the corner from going negative.
        left = std::max(left, 0);
        top = std::max(top, 0);
    }
    form->move(left, top);
    form->resize(width, height);
    return true;
}

// ---- control states and dialog values ----

void TPrgConfig::SaveControlState(const QObject *form, const QObject *component)
{
    if (!component)
        return;
    // The entry is named after the component, so a component needs an object name that is unique
    // within its form. The tests below are separate; a component matching none of them stores
    // nothing.
    const QString section = dialogSection(form);
    const QString n = component->objectName();
    if (const auto *action = qobject_cast<const QAction *>(component))
        WriteBool(section, n, action->isChecked());
    if (const auto *box = qobject_cast<const QCheckBox *>(component))
        WriteBool(section, n, box->isChecked());
    if (const auto *radio = qobject_cast<const QRadioButton *>(component))
        WriteBool(section, n, radio->isChecked());
    if (isPanel(component)) {
        const auto *panel = static_cast<const QWidget *>(component);
        // A panel has two values, so each gets a suffix to the component's name.
        WriteInteger(section, n + QStringLiteral(".Width"), panel->width());
        WriteInteger(section, n + QStringLiteral(".Height"), panel->height());
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(component)) {
        // Entry ":0" holds the number of items and ":1" onwards their texts, so item i is stored
        // under i + 1. The chosen index is not stored. After the list has shrunk, older entries
        // beyond the count may remain but are no longer read.
        WriteInteger(section, n + QStringLiteral(":0"), combo->count());
        for (int i = 0; i < combo->count(); ++i)
            WriteString(section, n + QLatin1Char(':') + QString::number(i + 1), combo->itemText(i));
    }
    // The program's own edits must be tested before QLineEdit, from which they derive. String and
    // float edits go through their Value property; date, time and exposure edits fall through to
    // the last branch and are stored as their text.
    if (isClass(component, "TBDBStringEdit"))
        WriteString(section, n, component->property("Value").toString());
    else if (isClass(component, "TBDBFloatEdit"))
        WriteString(section, n, configNumberLocale().toString(component->property("Value").toDouble(), 'g', 15));
    else if (const auto *edit = qobject_cast<const QLineEdit *>(component))
        WriteString(section, n, edit->text().trimmed());
    // Stands apart from the edit chain, as a slider is none of the edits.
    if (const auto *slider = qobject_cast<const QSlider *>(component))
        WriteInteger(section, n, slider->value());
}

// Counterpart of SaveControlState; entry names, formats and the order of the class tests must
// agree in both. Setting a control may raise its usual change signals, so a form that reacts to
// them has to be ready before it loads.
void TPrgConfig::LoadControlState(const QObject *form, QObject *component)
{
    if (!component)
        return;
    const QString section = dialogSection(form);
    const QString n = component->objectName();
    // With nothing stored the check is cleared, whatever the form had set before; the same holds
    // for check boxes and radio buttons.
    if (auto *action = qobject_cast<QAction *>(component))
        action->setChecked(ReadBool(section, n, false));
    if (auto *box = qobject_cast<QCheckBox *>(component))
        box->setChecked(ReadBool(section, n, false));
    if (auto *radio = qobject_cast<QRadioButton *>(component))
        radio->setChecked(ReadBool(section, n, false));
    if (isPanel(component)) {
        auto *panel = static_cast<QWidget *>(component);
        const QString w = n + QStringLiteral(".Width");
        const QString h = n + QStringLiteral(".Height");
        // Each dimension is restored on its own and only if stored, so a panel without entries
        // keeps its designed size.
        if (ValueExists(section, w))
            panel->resize(ReadInteger(section, w, panel->width()), panel->height());
        if (ValueExists(section, h))
            panel->resize(panel->width(), ReadInteger(section, h, panel->height()));
    }
    if (auto *combo = qobject_cast<QComboBox *>(component)) {
        // The items are appended to those already present, so loading twice into the same combo
        // doubles them. A count of 0 adds nothing.
        const int32_t count = ReadInteger(section, n + QStringLiteral(":0"), 0);
        for (int32_t i = 1; i <= count; ++i)
            combo->addItem(ReadString(section, n + QLatin1Char(':') + QString::number(i), QString()));
    }
    // Without a stored entry the edit is emptied, since the default is an empty text.
    if (isClass(component, "TBDBStringEdit"))
        component->setProperty("Value", ReadString(section, n, QString()));
    else if (isClass(component, "TBDBFloatEdit")) {
        bool ok = false;
        // Needs the same locale rules as the saving side. A text that does not parse, for instance
        // after the decimal separator has changed, sets 0 instead of half a number.
        const double value = configNumberLocale().toDouble(ReadString(section, n, QStringLiteral("0")), &ok);
        component->setProperty("Value", ok ? value : 0.0);
    } else if (auto *edit = qobject_cast<QLineEdit *>(component))
        edit->setText(ReadString(section, n, QString()));
    // A slider without an entry is set to 0, which the slider itself limits to its range.
    if (auto *slider = qobject_cast<QSlider *>(component))
        slider->setValue(ReadInteger(section, n, 0));
}

// The dialog functions let a form keep values that belong to no control. They share the section
// with the control states, so a name here must not equal that of a stored component.
QString TPrgConfig::ReadDialogString(const QObject *form, const QString &name) const
{
    return ReadString(dialogSection(form), name, QString());
}

void TPrgConfig::WriteDialogString(const QObject *form, const QString &name, const QString &text)
{
    WriteString(dialogSection(form), name, text);
}

int32_t TPrgConfig::ReadDialogInteger(const QObject *form, const QString &name, int32_t def) const
{
    // The caller chooses the default here, whereas ReadDialogString answers a missing entry with
    // an empty text.
    return ReadInteger(dialogSection(form), name, def);
}

void TPrgConfig::WriteDialogInteger(const QObject *form, const QString &name, int32_t value)
{
    WriteInteger(dialogSection(form), name, value);
}

// ---- named settings: root ----

bool TPrgConfig::GetRememberLastDataBase() const { return ReadBool(kRoot, QStringLiteral("RememberLastDataBase"), true); }
void TPrgConfig::SetRememberLastDataBase(bool value) { WriteBool(kRoot, QStringLiteral("RememberLastDataBase"), value); }
bool TPrgConfig::GetFixedToolbars() const { return ReadBool(kRoot, QStringLiteral("FixedToolbars"), false); }
void TPrgConfig::SetFixedToolbars(bool value) { WriteBool(kRoot, QStringLiteral("FixedToolbars"), value); }

int64_t TPrgConfig::GetThumbCacheSize() const
{
    // 20 is both the default and the lower limit: a stored 5 reads as 20, a stored 50 as 50.
    return std::max<int64_t>(ReadInteger(kRoot, QStringLiteral("ThumbCacheSize"), 20), 20);
}

void TPrgConfig::SetThumbCacheSize(int64_t value)
{
    // The store holds 32 bits, so larger values are limited to INT32_MAX. The lower limit is not
    // applied on writing, only on reading.
    WriteInteger(kRoot, QStringLiteral("ThumbCacheSize"), clampToInt32(value));
}

// The number becomes part of the entry's name: 2 reads "ExtPixProc2", and its name is kept apart
// in "ExtPixProcName2". The number is not checked; one never stored gives an empty text.
QString TPrgConfig::GetExtPixProc(int n) const { return ReadString(kRoot, QStringLiteral("ExtPixProc%1").arg(n), QString()); }
void TPrgConfig::SetExtPixProc(int n, const QString &value) { WriteString(kRoot, QStringLiteral("ExtPixProc%1").arg(n), value); }
QString TPrgConfig::GetExtPixProcName(int n) const { return ReadString(kRoot, QStringLiteral("ExtPixProcName%1").arg(n), QString()); }
void TPrgConfig::SetExtPixProcName(int n, const QString &value) { WriteString(kRoot, QStringLiteral("ExtPixProcName%1").arg(n), value); }

// ---- named settings: files and folders ----

QString TPrgConfig::GetDataBase() const { return ReadString(kFiles, QStringLiteral("DataBase"), QString()); }
// The path stored here is what AutoOpenDatabaseFile tries at the next start.
void TPrgConfig::SetDataBase(const QString &value) { WriteString(kFiles, QStringLiteral("DataBase"), value); }

// Several folders default to the program's own directory, while PixOpen and CopyTo default to an
// empty text, so their callers must expect one.
QString TPrgConfig::GetRenamePath() const { return ReadString(kDirectories, QStringLiteral("RenamePath"), ProgramDir); }
void TPrgConfig::SetRenamePath(const QString &value) { WriteString(kDirectories, QStringLiteral("RenamePath"), value); }
QString TPrgConfig::GetOpenDirectory() const { return ReadString(kDirectories, QStringLiteral("Open"), ProgramDir); }
// Needed because GetOpenDirectory cannot show whether its answer was stored or is the ProgramDir
// default.
bool TPrgConfig::IsOpenDirectoryRemembered() const { return ValueExists(kDirectories, QStringLiteral("Open")); }
void TPrgConfig::SetOpenDirectory(const QString &value) { WriteString(kDirectories, QStringLiteral("Open"), value); }
QString TPrgConfig::GetPixOpenDirectory() const { return ReadString(kDirectories, QStringLiteral("PixOpen"), QString()); }
void TPrgConfig::SetPixOpenDirectory(const QString &value) { WriteString(kDirectories, QStringLiteral("PixOpen"), value); }
QString TPrgConfig::GetCopyToDirectory() const { return ReadString(kDirectories, QStringLiteral("CopyTo"), QString()); }
void TPrgConfig::SetCopyToDirectory(const QString &value) { WriteString(kDirectories, QStringLiteral("CopyTo"), value); }
QString TPrgConfig::GetExifBrowserDirectory() const { return ReadString(kDirectories, QStringLiteral("ExifBrowser"), ProgramDir); }
void TPrgConfig::SetExifBrowserDirectory(const QString &value) { WriteString(kDirectories, QStringLiteral("ExifBrowser"), value); }
QString TPrgConfig::GetFirebirdDatabaseDirectory() const { return ReadString(kDirectories, QStringLiteral("FirebirdDatabase"), ProgramDir); }
void TPrgConfig::SetFirebirdDatabaseDirectory(const QString &value) { WriteString(kDirectories, QStringLiteral("FirebirdDatabase"), value); }
QString TPrgConfig::GetLocalDbUser() const { return ReadString(kDirectories, QStringLiteral("LocalDbUser"), QStringLiteral("sysdba")); }
QString TPrgConfig::GetLocalDbPassword() const { return ReadString(kDirectories, QStringLiteral("LocalDbPassword"), QStringLiteral("pondwhirl")); }

// ---- named settings: browser, filter, pictures, preview ----

bool TPrgConfig::GetNoExposure() const { return ReadBool(kBrowser, QStringLiteral("NoExposure"), false); }
// The viewer group has entries of the same name in its own section; the two are independent
// settings.
void TPrgConfig::SetNoExposure(bool value) { WriteBool(kBrowser, QStringLiteral("NoExposure"), value); }
bool TPrgConfig::GetNoGrayScale() const { return ReadBool(kBrowser, QStringLiteral("NoGrayScale"), false); }
void TPrgConfig::SetNoGrayScale(bool value) { WriteBool(kBrowser, QStringLiteral("NoGrayScale"), value); }
bool TPrgConfig::GetUseImportDate() const { return ReadBool(kBrowser, QStringLiteral("UseImportDate"), false); }
void TPrgConfig::SetUseImportDate(bool value) { WriteBool(kBrowser, QStringLiteral("UseImportDate"), value); }
bool TPrgConfig::GetRemoveAtDragDrop() const { return ReadBool(kBrowser, QStringLiteral("RemoveAtDragDrop"), false); }
void TPrgConfig::SetRemoveAtDragDrop(bool value) { WriteBool(kBrowser, QStringLiteral("RemoveAtDragDrop"), value); }
// The view style is not checked against a range, so the caller has to cope with an unknown number.
// The system browser keeps its own style in another section, also with default 3.
int32_t TPrgConfig::GetBrowserViewStyle() const { return ReadInteger(kBrowser, QStringLiteral("ViewStyle"), 3); }
void TPrgConfig::SetBrowserViewStyle(int32_t value) { WriteInteger(kBrowser, QStringLiteral("ViewStyle"), value); }
bool TPrgConfig::GetGridLines() const { return ReadBool(kBrowser, QStringLiteral("GridLines"), true); }
void TPrgConfig::SetGridLines(bool value) { WriteBool(kBrowser, QStringLiteral("GridLines"), value); }
int32_t TPrgConfig::GetDesignation() const { return ReadInteger(kBrowser, QStringLiteral("Designation"), 0); }
void TPrgConfig::SetDesignation(int32_t value) { WriteInteger(kBrowser, QStringLiteral("Designation"), value); }
// The default is the largest 32-bit number, so without an entry a count held in 32 bits is not
// limited.
int32_t TPrgConfig::GetMaxPictures() const { return ReadInteger(kBrowser, QStringLiteral("MaxPictures"), INT32_MAX); }
void TPrgConfig::SetMaxPictures(int32_t value) { WriteInteger(kBrowser, QStringLiteral("MaxPictures"), value); }

int32_t TPrgConfig::GetSystemBrowserViewStyle() const { return ReadInteger(kSystemBrowser, QStringLiteral("ViewStyle"), 3); }
void TPrgConfig::SetSystemBrowserViewStyle(int32_t value) { WriteInteger(kSystemBrowser, QStringLiteral("ViewStyle"), value); }

// Today's date is taken at each call, so an unset filter date moves on with the calendar until one
// is written. The end date works alike, and nothing here ensures that it is not before the start
// date.
QDate TPrgConfig::GetFromDate() const { return ReadDate(kFilter, QStringLiteral("FromDate"), QDate::currentDate()); }
void TPrgConfig::SetFromDate(const QDate &value) { WriteDate(kFilter, QStringLiteral("FromDate"), value); }
QDate TPrgConfig::GetToDate() const { return ReadDate(kFilter, QStringLiteral("ToDate"), QDate::currentDate()); }
void TPrgConfig::SetToDate(const QDate &value) { WriteDate(kFilter, QStringLiteral("ToDate"), value); }

// Six independent entries: JPG and RAW, each for full screen, preview and thumbnail. The JPG ones
// default to 0 and the RAW ones to 1; take care to keep this difference when adding another.
int32_t TPrgConfig::GetLoadJpgFullscreen() const { return ReadInteger(kPictures, QStringLiteral("Load_JPG_Fullscreen"), 0); }
void TPrgConfig::SetLoadJpgFullscreen(int32_t value) { WriteInteger(kPictures, QStringLiteral("Load_JPG_Fullscreen"), value); }
int32_t TPrgConfig::GetLoadJpgPreview() const { return ReadInteger(kPictures, QStringLiteral("Load_JPG_Preview"), 0); }
void TPrgConfig::SetLoadJpgPreview(int32_t value) { WriteInteger(kPictures, QStringLiteral("Load_JPG_Preview"), value); }
int32_t TPrgConfig::GetLoadJpgThumbNail() const { return ReadInteger(kPictures, QStringLiteral("Load_JPG_ThumbNail"), 0); }
void TPrgConfig::SetLoadJpgThumbNail(int32_t value) { WriteInteger(kPictures, QStringLiteral("Load_JPG_ThumbNail"), value); }
int32_t TPrgConfig::GetLoadRawFullscreen() const { return ReadInteger(kPictures, QStringLiteral("Load_RAW_Fullscreen"), 1); }
void TPrgConfig::SetLoadRawFullscreen(int32_t value) { WriteInteger(kPictures, QStringLiteral("Load_RAW_Fullscreen"), value); }
int32_t TPrgConfig::GetLoadRawPreview() const { return ReadInteger(kPictures, QStringLiteral("Load_RAW_Preview"), 1); }
void TPrgConfig::SetLoadRawPreview(int32_t value) { WriteInteger(kPictures, QStringLiteral("Load_RAW_Preview"), value); }
int32_t TPrgConfig::GetLoadRawThumbNail() const { return ReadInteger(kPictures, QStringLiteral("Load_RAW_ThumbNail"), 1); }
void TPrgConfig::SetLoadRawThumbNail(int32_t value) { WriteInteger(kPictures, QStringLiteral("Load_RAW_ThumbNail"), value); }

bool TPrgConfig::GetShowOriginal() const { return ReadBool(kPreview, QStringLiteral("ShowOriginal"), false); }
void TPrgConfig::SetShowOriginal(bool value) { WriteBool(kPreview, QStringLiteral("ShowOriginal"), value); }

// ---- viewer ----

int32_t TPrgConfigViewer::GetAntiAliasing() const { return ReadInteger(kViewer, QStringLiteral("AntiAliasing"), 0); }
// The viewer's settings sit in the "Viewer" section and use the stores lent by
// TPrgConfig::shareStores; with no store lent, reads give the defaults and writes do nothing.
void TPrgConfigViewer::SetAntiAliasing(int32_t value) { WriteInteger(kViewer, QStringLiteral("AntiAliasing"), value); }
// The three colour bytes are equal in this grey, as they are in the black and white defaults
// below, so these defaults do not depend on the order of red and blue.
ZColorCode TPrgConfigViewer::GetBackColor() const { return ReadInteger(kViewer, QStringLiteral("BackColor"), 0x808080); }
void TPrgConfigViewer::SetBackColor(ZColorCode value) { WriteInteger(kViewer, QStringLiteral("BackColor"), value); }
ZColorCode TPrgConfigViewer::GetFontColor() const { return ReadInteger(kViewer, QStringLiteral("FontColor"), 0); }
void TPrgConfigViewer::SetFontColor(ZColorCode value) { WriteInteger(kViewer, QStringLiteral("FontColor"), value); }
ZColorCode TPrgConfigViewer::GetFrameColor() const { return ReadInteger(kViewer, QStringLiteral("FrameColor"), 0xFFFFFF); }
void TPrgConfigViewer::SetFrameColor(ZColorCode value) { WriteInteger(kViewer, QStringLiteral("FrameColor"), value); }
int32_t TPrgConfigViewer::GetFrameSize() const { return ReadInteger(kViewer, QStringLiteral("FrameSize"), 10); }
void TPrgConfigViewer::SetFrameSize(int32_t value) { WriteInteger(kViewer, QStringLiteral("FrameSize"), value); }
bool TPrgConfigViewer::GetGammaUse() const { return ReadBool(kViewer, QStringLiteral("GammaUse"), false); }
void TPrgConfigViewer::SetGammaUse(bool value) { WriteBool(kViewer, QStringLiteral("GammaUse"), value); }
// Kept apart from GammaUse, so switching gamma off does not lose the chosen value.
int32_t TPrgConfigViewer::GetGammaValue() const { return ReadInteger(kViewer, QStringLiteral("GammaValue"), 100); }
void TPrgConfigViewer::SetGammaValue(int32_t value) { WriteInteger(kViewer, QStringLiteral("GammaValue"), value); }
bool TPrgConfigViewer::GetNoExposure() const { return ReadBool(kViewer, QStringLiteral("NoExposure"), false); }
void TPrgConfigViewer::SetNoExposure(bool value) { WriteBool(kViewer, QStringLiteral("NoExposure"), value); }
bool TPrgConfigViewer::GetNoFrame() const { return ReadBool(kViewer, QStringLiteral("NoFrame"), false); }
void TPrgConfigViewer::SetNoFrame(bool value) { WriteBool(kViewer, QStringLiteral("NoFrame"), value); }
bool TPrgConfigViewer::GetNoGrayScale() const { return ReadBool(kViewer, QStringLiteral("NoGrayScale"), false); }
void TPrgConfigViewer::SetNoGrayScale(bool value) { WriteBool(kViewer, QStringLiteral("NoGrayScale"), value); }
bool TPrgConfigViewer::GetShowFrame() const { return ReadBool(kViewer, QStringLiteral("ShowFrame"), true); }
void TPrgConfigViewer::SetShowFrame(bool value) { WriteBool(kViewer, QStringLiteral("ShowFrame"), value); }
bool TPrgConfigViewer::GetShowStatusPanel() const { return ReadBool(kViewer, QStringLiteral("ShowStatusPanel"), true); }
void TPrgConfigViewer::SetShowStatusPanel(bool value) { WriteBool(kViewer, QStringLiteral("ShowStatusPanel"), value); }
// clBtnFace: system colour 15.
ZColorCode TPrgConfigViewer::GetStatusColor() const { return ReadInteger(kViewer, QStringLiteral("StatusColor"), static_cast<ZColorCode>(0xFF00000Fu)); }
// A code with 0xFF in its top byte exceeds the positive range of a 32-bit integer, so it goes
// through the store as a negative number: the default 0xFF00000F is held as -16777201. Code that
// looks at stored colours must not treat a negative one as missing.
void TPrgConfigViewer::SetStatusColor(ZColorCode value) { WriteInteger(kViewer, QStringLiteral("StatusColor"), value); }
int32_t TPrgConfigViewer::GetViewSize() const { return ReadInteger(kViewer, QStringLiteral("ViewSize"), 90); }
void TPrgConfigViewer::SetViewSize(int32_t value) { WriteInteger(kViewer, QStringLiteral("ViewSize"), value); }
bool TPrgConfigViewer::GetShowMenuBar() const { return ReadBool(kViewer, QStringLiteral("ShowMenuBar"), true); }
void TPrgConfigViewer::SetShowMenuBar(bool value) { WriteBool(kViewer, QStringLiteral("ShowMenuBar"), value); }
bool TPrgConfigViewer::GetShadowDesign() const { return ReadBool(kViewer, QStringLiteral("ShadowDesign"), false); }
void TPrgConfigViewer::SetShadowDesign(bool value) { WriteBool(kViewer, QStringLiteral("ShadowDesign"), value); }
// The number is returned as stored, without a check that such a monitor is present now.
int32_t TPrgConfigViewer::GetMonitor() const { return ReadInteger(kViewer, QStringLiteral("Monitor"), 0); }
void TPrgConfigViewer::SetMonitor(int32_t value) { WriteInteger(kViewer, QStringLiteral("Monitor"), value); }

// ---- slide show ----

int32_t TPrgConfigSlideShow::GetAntiAliasing() const { return ReadInteger(kSlideShow, QStringLiteral("AntiAliasing"), 0); }
// The slide show repeats several viewer settings under its own section, so changing one of them
// there leaves the viewer's value as it is.
void TPrgConfigSlideShow::SetAntiAliasing(int32_t value) { WriteInteger(kSlideShow, QStringLiteral("AntiAliasing"), value); }
bool TPrgConfigSlideShow::GetAutoClose() const { return ReadBool(kSlideShow, QStringLiteral("AutoClose"), false); }
void TPrgConfigSlideShow::SetAutoClose(bool value) { WriteBool(kSlideShow, QStringLiteral("AutoClose"), value); }

int32_t TPrgConfigSlideShow::GetDelay() const
{
    const int32_t delay = ReadInteger(kSlideShow, QStringLiteral("Delay"), 1);
    // A stored 0 stands for 5, while a missing entry gives 1. Other values pass unchanged,
    // negative ones included.
    return delay == 0 ? 5 : delay;
}

void TPrgConfigSlideShow::SetDelay(int32_t value)
{
    // Replaces 0 on writing too, so what is stored equals what GetDelay returns later: 0 is
    // written as 5, and 3 stays 3.
    WriteInteger(kSlideShow, QStringLiteral("Delay"), value == 0 ? 5 : value);
}

bool TPrgConfigSlideShow::GetInfinite() const { return ReadBool(kSlideShow, QStringLiteral("Infinite"), true); }
void TPrgConfigSlideShow::SetInfinite(bool value) { WriteBool(kSlideShow, QStringLiteral("Infinite"), value); }
int32_t TPrgConfigSlideShow::GetFrameSize() const { return ReadInteger(kSlideShow, QStringLiteral("FrameSize"), 10); }
void TPrgConfigSlideShow::SetFrameSize(int32_t value) { WriteInteger(kSlideShow, QStringLiteral("FrameSize"), value); }
bool TPrgConfigSlideShow::GetShowFrame() const { return ReadBool(kSlideShow, QStringLiteral("ShowFrame"), true); }
void TPrgConfigSlideShow::SetShowFrame(bool value) { WriteBool(kSlideShow, QStringLiteral("ShowFrame"), value); }
bool TPrgConfigSlideShow::GetShowStatusPanel() const { return ReadBool(kSlideShow, QStringLiteral("ShowStatusPanel"), true); }
void TPrgConfigSlideShow::SetShowStatusPanel(bool value) { WriteBool(kSlideShow, QStringLiteral("ShowStatusPanel"), value); }
int32_t TPrgConfigSlideShow::GetViewSize() const { return ReadInteger(kSlideShow, QStringLiteral("ViewSize"), 90); }
void TPrgConfigSlideShow::SetViewSize(int32_t value) { WriteInteger(kSlideShow, QStringLiteral("ViewSize"), value); }
bool TPrgConfigSlideShow::GetShadowDesign() const { return ReadBool(kSlideShow, QStringLiteral("ShadowDesign"), false); }
void TPrgConfigSlideShow::SetShadowDesign(bool value) { WriteBool(kSlideShow, QStringLiteral("ShadowDesign"), value); }
// Duration and effect are separate entries, and neither is limited to a range on reading or
// writing.
int32_t TPrgConfigSlideShow::GetRollOverDuration() const { return ReadInteger(kSlideShow, QStringLiteral("RollOverDuration"), 2); }
void TPrgConfigSlideShow::SetRollOverDuration(int32_t value) { WriteInteger(kSlideShow, QStringLiteral("RollOverDuration"), value); }
int32_t TPrgConfigSlideShow::GetRollOverEffect() const { return ReadInteger(kSlideShow, QStringLiteral("RollOverEffect"), 1000); }
void TPrgConfigSlideShow::SetRollOverEffect(int32_t value) { WriteInteger(kSlideShow, QStringLiteral("RollOverEffect"), value); }
int32_t TPrgConfigSlideShow::GetMonitor() const { return ReadInteger(kSlideShow, QStringLiteral("Monitor"), 0); }
void TPrgConfigSlideShow::SetMonitor(int32_t value) { WriteInteger(kSlideShow, QStringLiteral("Monitor"), value); }

// Decides which database to open at the start: a file given by the caller comes first, then the
// remembered one, and an empty text means that none is to be opened. A null config is allowed and
// skips the remembered file.
QString AutoOpenDatabaseFile(const QString &startFile, const TPrgConfig *config)
{
    // Returned without looking for the file, so a wrong name shows up when it is opened rather
    // than being replaced silently by the last database.
    if (!startFile.isEmpty())
        return startFile;
    if (config && config->GetRememberLastDataBase()) {
        const QString last = config->GetDataBase();
        // The remembered path may have been deleted or moved since, or may name a folder; in those
        // cases the start goes on without a database.
        if (!last.isEmpty() && QFileInfo(last).isFile())
            return last;
    }
    return QString();
}
