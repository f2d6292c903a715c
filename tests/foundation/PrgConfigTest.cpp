/*
 * Checks how TPrgConfig keeps settings, window positions and control states in its two stores, a
 * registry file and an ini file, both inside a temporary directory. The fixture sets the globals
 * the settings depend on (parameters, version, locale) before open() creates the object, and puts
 * them back afterwards. One table of settings drives the tests for defaults and for storage in
 * either mode; the later tests take the special cases one by one. Registry values can be read from
 * a second store at once, whereas ini values reach the disk when the settings object is destroyed
 * or ini mode is switched off, which is why many tests close a scope before they look at the file.
 */
#include <gtest/gtest.h>

#include "GloVar.h"
#include "IniFile.h"
#include "OrvenaEdit.h"
#include "PrgConfig.h"
#include "RegistryStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QVariant>
#include <QtEndian>

#include <cstring>
#include <functional>

// Stand-ins for the program's own edits, which the settings recognise by class name and
// reach through their "Value" property.
namespace fake {

// Qt's className() includes the namespace and gives "fake::TBDBStringEdit", so recognition has to
// cope with the qualifier. The namespace is needed because OrvenaEdit.h brings the real class of
// the same name into this file.
class TBDBStringEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ GetValue WRITE SetValue)
public:
    using QLineEdit::QLineEdit;
    QString GetValue() const { return FValue; }
    void SetValue(const QString &v) { FValue = v; }

private:
    // Kept apart from the text of the line edit, so a test can give the two different contents and
    // see which one was stored.
    QString FValue;
};

class TBDBFloatEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ GetValue WRITE SetValue)
public:
    using QLineEdit::QLineEdit;
    QVariant GetValue() const { return FValue; }
    void SetValue(const QVariant &v) { FValue = v; }

private:
    QVariant FValue = 0.0;
};

} // namespace fake

namespace {

// Ends in a backslash so that a section name can be appended directly. The 6.1 in it has to agree
// with the version numbers that SetUp() assigns.
const QString kVersionKey = QStringLiteral("\\Software\\Vorhenmark\\Orvena\\6.1\\");

class PrgConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedParameters = ProgramParameters;
        savedVersion = ProgVersion;
        savedLocale = QLocale();
        // Major and minor version are part of the registry path, so fixed numbers keep kVersionKey
        // right when the program's own version moves on.
        ProgVersion.Major = 6;
        ProgVersion.Minor = 1;
        // A fresh value drops whatever an earlier test or the start of the process left in the
        // global parameters.
        ProgramParameters = ZProgramParameters();
        ProgramParameters.IniFileName = iniPath();
        // Dates and decimals are stored as text in the user's format; the expected texts
        // "29.02.2024" and "2,5" hold for a German locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // Parameters, version and default locale belong to the whole process, so without this step the
    // tests that run later would inherit the values set here.
    void TearDown() override
    {
        ProgramParameters = savedParameters;
        ProgVersion = savedVersion;
        QLocale::setDefault(savedLocale);
    }

    QString registryPath() const { return dir.filePath(QStringLiteral("registry.json")); }
    QString iniPath() const { return dir.filePath(QStringLiteral("orvena.ini")); }

    // Sets the mode before the object is constructed, so that it starts with the right store. A
    // second call on the same paths acts like a restart of the program: the new object knows just
    // what the first one left on disk.
    std::unique_ptr<TPrgConfig> open(bool iniMode = false)
    {
        ProgramParameters.UseIniFile = iniMode;
        return std::make_unique<TPrgConfig>(registryPath());
    }

    QByteArray iniBytes() const
    {
        // A missing file also gives an empty array, so an empty result means that nothing has been
        // written yet, whether or not the file exists.
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void writeIni(const QByteArray &bytes) const
    {
        // Opened without text mode, so the bytes land exactly as given. The file is closed when
        // this method returns, which has to come before a settings object reads it.
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The test framework builds a new fixture for each test, so each gets an empty directory. It
    // outlives the local objects of the test body, so a settings object that writes its ini file
    // on destruction still finds the directory there.
    QTemporaryDir dir;
    ZProgramParameters savedParameters;
    ZProgVersion savedVersion;
    QLocale savedLocale;
};

// Builds the stored form of a window position: four 32-bit numbers, low byte first, then one state
// byte, 17 bytes in all. A left edge of 10 becomes 0a 00 00 00 and a width of 300 (0x12C) becomes
// 2c 01 00 00. In the tests below state 0 is normal, 1 minimised and 2 maximised. The explicit
// byte order keeps the result the same on any CPU.
QByteArray positionBlob(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t state)
{
    QByteArray b(17, '\0');
    auto *p = reinterpret_cast<uchar *>(b.data());
    qToLittleEndian<int32_t>(left, p);
    qToLittleEndian<int32_t>(top, p + 4);
    qToLittleEndian<int32_t>(width, p + 8);
    qToLittleEndian<int32_t>(height, p + 12);
    p[16] = state;
    return b;
}

// ---- every named setting ----

struct Setting
{
    // Serves as the label in failure messages, since one loop runs through the whole table.
    const char *Name;
    QString Section; // empty: the root section
    // Kept separately from the accessor name because the two can differ: LoadJpgPreview is stored
    // as Load_JPG_Preview.
    QString ValueName;
    QVariant Default;
    // Has to differ from Default, otherwise a setter that stores nothing would still pass.
    QVariant Other;     // a value that is not the default
    QString IniText;    // how Other stands in the ini file
    // Takes the settings object as an argument, so one table serves several objects, such as the
    // one that writes and the one opened afterwards to read.
    std::function<QVariant(TPrgConfig &)> Get;
    std::function<void(TPrgConfig &, const QVariant &)> Set;
};

// The first argument is plain text put in front of the accessor: "c." reaches the main object,
// while "c.Viewer->" with FrameSize expands to c.Viewer->GetFrameSize(). Type is spelled out so
// that a literal such as "/r/" is held as a QString, the type the getter returns, and not as a
// character pointer.
#define SETTING(target, Name, section, valueName, Type, def, other, ini)                                       \
    Setting{#Name, QStringLiteral(section), QStringLiteral(valueName), QVariant::fromValue<Type>(def),         \
            QVariant::fromValue<Type>(other), QStringLiteral(ini),                                         \
            [](TPrgConfig &c) { return QVariant::fromValue<Type>(target Get##Name()); },                   \
            [](TPrgConfig &c, const QVariant &v) { target Set##Name(v.value<Type>()); }}

// For settings that take a slot number. EDITOR(ExtPixProc, 2) stores under "ExtPixProc2" in the
// root section, uses C:\e2.exe as its value and calls GetExtPixProc(2). The different path per
// number reveals slots that share a place.
#define EDITOR(Name, n)                                                                                    \
    Setting{#Name #n, QString(), QStringLiteral(#Name #n), QString(), QStringLiteral("C:\\e" #n ".exe"),   \
            QStringLiteral("C:\\e" #n ".exe"), [](TPrgConfig &c) { return QVariant(c.Get##Name(n)); },     \
            [](TPrgConfig &c, const QVariant &v) { c.Set##Name(n, v.toString()); }}

// A new accessor pair needs one line here to be covered by the default, registry and ini tests.
// The other values of the two clamped settings stay clear of their special cases: 300 is above the
// minimum of 20, and a delay of 7 is not 0. StatusColor's default has its top bit set, hence the
// cast; as int32_t, 0xFF00000F is -16777201.
std::vector<Setting> allSettings()
{
    // The date filters default to the current day, so this default is worked out at run time.
    const QDate today = QDate::currentDate();
    const QDate leapDay(2024, 2, 29);
    return {
        SETTING(c., RememberLastDataBase, "", "RememberLastDataBase", bool, true, false, "0"),
        SETTING(c., FixedToolbars, "", "FixedToolbars", bool, false, true, "1"),
        SETTING(c., ThumbCacheSize, "", "ThumbCacheSize", int64_t, 20, 300, "300"),
        EDITOR(ExtPixProc, 1),
        EDITOR(ExtPixProc, 2),
        EDITOR(ExtPixProc, 3),
        EDITOR(ExtPixProcName, 1),
        EDITOR(ExtPixProcName, 2),
        EDITOR(ExtPixProcName, 3),
        SETTING(c., DataBase, "Files", "DataBase", QString, QString(), "/data/b.fdb", "/data/b.fdb"),
        SETTING(c., RenamePath, "Directories", "RenamePath", QString, ProgramDir, "/r/", "/r/"),
        SETTING(c., OpenDirectory, "Directories", "Open", QString, ProgramDir, "/o/", "/o/"),
        SETTING(c., PixOpenDirectory, "Directories", "PixOpen", QString, QString(), "/p/", "/p/"),
        SETTING(c., CopyToDirectory, "Directories", "CopyTo", QString, QString(), "/c/", "/c/"),
        SETTING(c., ExifBrowserDirectory, "Directories", "ExifBrowser", QString, ProgramDir, "/e/", "/e/"),
        SETTING(c., FirebirdDatabaseDirectory, "Directories", "FirebirdDatabase", QString, ProgramDir, "/f/", "/f/"),
        SETTING(c., NoExposure, "Browser", "NoExposure", bool, false, true, "1"),
        SETTING(c., NoGrayScale, "Browser", "NoGrayScale", bool, false, true, "1"),
        SETTING(c., UseImportDate, "Browser", "UseImportDate", bool, false, true, "1"),
        SETTING(c., RemoveAtDragDrop, "Browser", "RemoveAtDragDrop", bool, false, true, "1"),
        SETTING(c., BrowserViewStyle, "Browser", "ViewStyle", int32_t, 3, 0, "0"),
        SETTING(c., GridLines, "Browser", "GridLines", bool, true, false, "0"),
        SETTING(c., Designation, "Browser", "Designation", int32_t, 0, 3, "3"),
        SETTING(c., MaxPictures, "Browser", "MaxPictures", int32_t, 2147483647, 500, "500"),
        SETTING(c., SystemBrowserViewStyle, "SystemBrowser", "ViewStyle", int32_t, 3, 1, "1"),
        SETTING(c., FromDate, "Details\\Filter", "FromDate", QDate, today, leapDay, "29.02.2024"),
        SETTING(c., ToDate, "Details\\Filter", "ToDate", QDate, today, leapDay, "29.02.2024"),
        SETTING(c., LoadJpgFullscreen, "Pictures", "Load_JPG_Fullscreen", int32_t, 0, 4, "4"),
        SETTING(c., LoadJpgPreview, "Pictures", "Load_JPG_Preview", int32_t, 0, 2, "2"),
        SETTING(c., LoadJpgThumbNail, "Pictures", "Load_JPG_ThumbNail", int32_t, 0, 3, "3"),
        SETTING(c., LoadRawFullscreen, "Pictures", "Load_RAW_Fullscreen", int32_t, 1, 0, "0"),
        SETTING(c., LoadRawPreview, "Pictures", "Load_RAW_Preview", int32_t, 1, 0, "0"),
        SETTING(c., LoadRawThumbNail, "Pictures", "Load_RAW_ThumbNail", int32_t, 1, 0, "0"),
        SETTING(c., ShowOriginal, "Preview", "ShowOriginal", bool, false, true, "1"),
        SETTING(c.Viewer->, AntiAliasing, "Viewer", "AntiAliasing", int32_t, 0, 2, "2"),
        SETTING(c.Viewer->, BackColor, "Viewer", "BackColor", int32_t, 8421504, 255, "255"),
        SETTING(c.Viewer->, FontColor, "Viewer", "FontColor", int32_t, 0, 65280, "65280"),
        SETTING(c.Viewer->, FrameColor, "Viewer", "FrameColor", int32_t, 16777215, 0, "0"),
        SETTING(c.Viewer->, FrameSize, "Viewer", "FrameSize", int32_t, 10, 25, "25"),
        SETTING(c.Viewer->, GammaUse, "Viewer", "GammaUse", bool, false, true, "1"),
        SETTING(c.Viewer->, GammaValue, "Viewer", "GammaValue", int32_t, 100, 150, "150"),
        SETTING(c.Viewer->, NoExposure, "Viewer", "NoExposure", bool, false, true, "1"),
        SETTING(c.Viewer->, NoFrame, "Viewer", "NoFrame", bool, false, true, "1"),
        SETTING(c.Viewer->, NoGrayScale, "Viewer", "NoGrayScale", bool, false, true, "1"),
        SETTING(c.Viewer->, ShowFrame, "Viewer", "ShowFrame", bool, true, false, "0"),
        SETTING(c.Viewer->, ShowStatusPanel, "Viewer", "ShowStatusPanel", bool, true, false, "0"),
        SETTING(c.Viewer->, StatusColor, "Viewer", "StatusColor", int32_t, static_cast<int32_t>(0xFF00000Fu), 0,
                "0"),
        SETTING(c.Viewer->, ViewSize, "Viewer", "ViewSize", int32_t, 90, 100, "100"),
        SETTING(c.Viewer->, ShowMenuBar, "Viewer", "ShowMenuBar", bool, true, false, "0"),
        SETTING(c.Viewer->, ShadowDesign, "Viewer", "ShadowDesign", bool, false, true, "1"),
        SETTING(c.Viewer->, Monitor, "Viewer", "Monitor", int32_t, 0, 1, "1"),
        SETTING(c.SlideShow->, AntiAliasing, "SlideShow", "AntiAliasing", int32_t, 0, 1, "1"),
        SETTING(c.SlideShow->, AutoClose, "SlideShow", "AutoClose", bool, false, true, "1"),
        SETTING(c.SlideShow->, Delay, "SlideShow", "Delay", int32_t, 1, 7, "7"),
        SETTING(c.SlideShow->, Infinite, "SlideShow", "Infinite", bool, true, false, "0"),
        SETTING(c.SlideShow->, FrameSize, "SlideShow", "FrameSize", int32_t, 10, 0, "0"),
        SETTING(c.SlideShow->, ShowFrame, "SlideShow", "ShowFrame", bool, true, false, "0"),
        SETTING(c.SlideShow->, ShowStatusPanel, "SlideShow", "ShowStatusPanel", bool, true, false, "0"),
        SETTING(c.SlideShow->, ViewSize, "SlideShow", "ViewSize", int32_t, 90, 50, "50"),
        SETTING(c.SlideShow->, ShadowDesign, "SlideShow", "ShadowDesign", bool, false, true, "1"),
        SETTING(c.SlideShow->, RollOverDuration, "SlideShow", "RollOverDuration", int32_t, 2, 4, "4"),
        SETTING(c.SlideShow->, RollOverEffect, "SlideShow", "RollOverEffect", int32_t, 1000, 0, "0"),
        SETTING(c.SlideShow->, Monitor, "SlideShow", "Monitor", int32_t, 0, 2, "2"),
    };
}

#undef SETTING
#undef EDITOR

} // namespace

TEST_F(PrgConfigTest, EveryNamedSettingHasItsDefault)
{
    auto config = open();
    for (const Setting &s : allSettings())
        EXPECT_EQ(s.Get(*config), s.Default) << s.Name;
    // Checked outside the table because this setting goes to the registry in both modes and would
    // not fit the ini test.
    EXPECT_FALSE(config->GetSaveToIniFile());
}

// Each setting must land under its own section and name: two settings sharing a place (the
// two "ViewStyle"s, the two "Monitor"s) would silently overwrite each other.
TEST_F(PrgConfigTest, EveryNamedSettingIsStoredInItsRegistryKey)
{
    auto config = open();
    // The whole table is written before anything is read back. Reading straight after each write
    // would hide two settings that share a place, because the later write would not have happened
    // yet.
    for (const Setting &s : allSettings())
        s.Set(*config, s.Other);
    // A second store on the same file while the settings object is still alive: the setters must
    // have reached the file already.
    ZRegistryStore registry(registryPath());
    for (const Setting &s : allSettings()) {
        EXPECT_EQ(s.Get(*config), s.Other) << s.Name;
        // The getter alone would also be satisfied by a wrong name used for both writing and
        // reading, so the place itself is checked.
        EXPECT_TRUE(registry.ValueExists(kVersionKey + s.Section, s.ValueName)) << s.Name;
    }
    // Booleans are integer values in the registry, dates 8-byte binaries.
    EXPECT_EQ(registry.ReadInteger(kVersionKey, QStringLiteral("RememberLastDataBase")), 0);
    EXPECT_EQ(registry.GetDataType(kVersionKey + QStringLiteral("Details\\Filter"), QStringLiteral("FromDate")),
              ZRegistryValueType::Binary);
}

TEST_F(PrgConfigTest, EveryNamedSettingIsStoredInItsIniSection)
{
    {
        // The inner scope destroys the settings object, which writes the ini file that the rest of
        // the test reads.
        auto config = open(true);
        for (const Setting &s : allSettings())
            s.Set(*config, s.Other);
        for (const Setting &s : allSettings())
            EXPECT_EQ(s.Get(*config), s.Other) << s.Name;
    }
    ZIniFile ini(iniPath());
    for (const Setting &s : allSettings()) {
        // An ini file has no unnamed top level, so settings without a section stand under [Root].
        const QString section = s.Section.isEmpty() ? QStringLiteral("Root") : s.Section;
        // The fallback text equals none of the expected ones, so a missing entry cannot pass for a
        // stored one.
        EXPECT_EQ(ini.ReadString(section, s.ValueName, QStringLiteral("<missing>")), s.IniText) << s.Name;
    }
    // A new settings object reads them back from the file.
    auto again = open(true);
    for (const Setting &s : allSettings())
        EXPECT_EQ(s.Get(*again), s.Other) << s.Name;
    // Ini mode leaves the registry alone.
    EXPECT_TRUE(ZRegistryStore(registryPath()).GetKeyNames(QString()).isEmpty());
}

TEST_F(PrgConfigTest, IniFileLayout)
{
    {
        auto config = open(true);
        config->SetRememberLastDataBase(false);
        // A value that starts with a quote gets a further pair around it, and reading removes one
        // outer pair again. That turns "half with its single leading quote into ""half" in the
        // file, while end" starts with a letter and is stored unchanged.
        config->SetExtPixProcName(1, QStringLiteral("\"Quoted\""));
        config->SetExtPixProcName(2, QStringLiteral("\"half"));
        config->SetExtPixProcName(3, QStringLiteral("end\""));
        config->SetGridLines(true);
        config->SetBrowserViewStyle(0);
        config->SetSystemBrowserViewStyle(4);
        config->Viewer->SetMonitor(1);
        config->SlideShow->SetMonitor(2);
        QWidget form;
        // The object name becomes the section of the stored position, so a form must have its name
        // before its position is saved.
        form.setObjectName(QStringLiteral("DlgTest"));
        form.move(10, 20);
        form.resize(300, 400);
        config->SaveFormPosition(&form);
        EXPECT_TRUE(iniBytes().isEmpty()); // written when the settings object goes
    }
    // The exact bytes matter here: lines end in CR LF, a blank line closes each section, and
    // sections and entries stand in the order in which they were first set, not sorted. The
    // position reads as 10, 20, 300 (2c01) and 400 (9001), followed by state 0.
    EXPECT_EQ(iniBytes(), QByteArray("[Root]\r\n"
                                     "RememberLastDataBase=0\r\n"
                                     "ExtPixProcName1=\"\"Quoted\"\"\r\n"
                                     "ExtPixProcName2=\"\"half\"\r\n"
                                     "ExtPixProcName3=end\"\r\n"
                                     "\r\n"
                                     "[Browser]\r\nGridLines=1\r\nViewStyle=0\r\n\r\n"
                                     "[SystemBrowser]\r\nViewStyle=4\r\n\r\n"
                                     "[Viewer]\r\nMonitor=1\r\n\r\n"
                                     "[SlideShow]\r\nMonitor=2\r\n\r\n"
                                     "[DlgTest]\r\nPosition=0a000000140000002c0100009001000000\r\n\r\n"));
    auto again = open(true);
    EXPECT_EQ(again->GetExtPixProcName(1), QStringLiteral("\"Quoted\""));
    EXPECT_EQ(again->GetExtPixProcName(2), QStringLiteral("\"half"));
    EXPECT_EQ(again->GetExtPixProcName(3), QStringLiteral("end\""));
    EXPECT_EQ(again->GetBrowserViewStyle(), 0);
    EXPECT_EQ(again->GetSystemBrowserViewStyle(), 4);
    EXPECT_EQ(again->Viewer->GetMonitor(), 1);
    EXPECT_EQ(again->SlideShow->GetMonitor(), 2);
}

TEST_F(PrgConfigTest, UnreadableValuesGiveTheDefault)
{
    // Text that is no number, and a day that February does not have. Each must fall back to the
    // setting's own default, not to 0 or an empty date.
    writeIni("[Browser]\nViewStyle=abc\nGridLines=x\n[Details\\Filter]\nFromDate=31.02.2024\n"
             "[Root]\nRememberLastDataBase=7\n");
    {
        auto config = open(true);
        EXPECT_EQ(config->GetBrowserViewStyle(), 3);
        EXPECT_TRUE(config->GetGridLines());
        EXPECT_EQ(config->GetFromDate(), QDate::currentDate());
        EXPECT_TRUE(config->GetRememberLastDataBase()); // any integer but 0 is true
    }
    ZRegistryStore registry(registryPath());
    // The text "0" could be converted to a number, so this tells a type check from a conversion: a
    // conversion would give 0 and false, whereas the defaults are 3 and true.
    registry.WriteString(kVersionKey + QStringLiteral("Browser"), QStringLiteral("ViewStyle"), QStringLiteral("0"));
    registry.WriteString(kVersionKey + QStringLiteral("Browser"), QStringLiteral("GridLines"), QStringLiteral("0"));
    registry.WriteInteger(kVersionKey + QStringLiteral("Files"), QStringLiteral("DataBase"), 5);
    // Four bytes where a date takes eight; the size has to be checked before the bytes are read as
    // a double.
    registry.WriteBinary(kVersionKey + QStringLiteral("Details\\Filter"), QStringLiteral("ToDate"), QByteArray(4, '\1'));
    auto config = open();
    EXPECT_EQ(config->GetBrowserViewStyle(), 3);
    EXPECT_TRUE(config->GetGridLines());
    EXPECT_EQ(config->GetDataBase(), QString());
    EXPECT_EQ(config->GetToDate(), QDate::currentDate());
}

TEST_F(PrgConfigTest, DatesAreDayNumbersInTheRegistry)
{
    auto config = open();
    config->SetFromDate(QDate(2024, 2, 29));
    const auto bytes = ZRegistryStore(registryPath())
                           .ReadBinary(kVersionKey + QStringLiteral("Details\\Filter"), QStringLiteral("FromDate"));
    // Stops the test if the value is missing or has another size, since the copy below reads eight
    // bytes.
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 8);
    double days = 0;
    // Copied instead of cast, because a byte array does not promise the alignment of a double.
    std::memcpy(&days, bytes->constData(), 8);
    // The count starts at 30 December 1899: 1 January 2024 is day 45292, and 29 February comes 59
    // days later, at 45351.
    EXPECT_EQ(days, 45351.0);
    // A stored time of day is dropped.
    const double withTime = 45351.75;
    // Written past the settings object while it is open: the getter below has to look into the
    // store again and not return a remembered value. The fraction .75 stands for 18:00.
    ZRegistryStore(registryPath())
        .WriteBinary(kVersionKey + QStringLiteral("Details\\Filter"), QStringLiteral("ToDate"),
                     QByteArray(reinterpret_cast<const char *>(&withTime), 8));
    EXPECT_EQ(config->GetToDate(), QDate(2024, 2, 29));
}

// ---- the two clamped settings ----

TEST_F(PrgConfigTest, ThumbCacheSizeIsAtLeast20AndCountsIn64Bits)
{
    struct Case
    {
        const char *name;
        int32_t stored;
        int64_t read;
    } cases[] = {{"below", 5, 20}, {"negative", -1, 20}, {"just below", 19, 20},
                 {"minimum", 20, 20}, {"above", 21, 21}, {"large", 4096, 4096}};
    auto config = open();
    for (const Case &c : cases) {
        // Writes past the setter, so the lower limit has to be applied on reading as well; 5, -1
        // and 19 stay in the store as they are.
        config->WriteInteger(QString(), QStringLiteral("ThumbCacheSize"), c.stored);
        EXPECT_EQ(config->GetThumbCacheSize(), c.read) << c.name;
    }
    // 4096 MiB as a byte budget does not fit 32 bits.
    EXPECT_EQ(config->GetThumbCacheSize() * 1048576, int64_t(4294967296));
}

TEST_F(PrgConfigTest, SlideShowDelayZeroMeansFive)
{
    auto config = open();
    // Puts a 0 into the store without the setter, so this checks the getter's own rule. A missing
    // delay is a different case and gives the default of 1.
    config->SlideShow->WriteInteger(QStringLiteral("SlideShow"), QStringLiteral("Delay"), 0);
    EXPECT_EQ(config->SlideShow->GetDelay(), 5);
    config->SlideShow->SetDelay(0);
    // Reads the raw value to show that the setter stores 5 itself and does not leave the 0 for the
    // getter to replace. The fallback of -1 would reveal a missing entry.
    EXPECT_EQ(config->SlideShow->ReadInteger(QStringLiteral("SlideShow"), QStringLiteral("Delay"), -1), 5);
    config->SlideShow->SetDelay(3);
    EXPECT_EQ(config->SlideShow->GetDelay(), 3);
}

// The open dialog starts in the documents until a folder was chosen: the default names the
// program's own folder, which holds no catalogues here.
TEST_F(PrgConfigTest, OpenDirectoryIsRememberedOnlyOnceSet)
{
    for (const bool iniMode : {false, true}) {
        // Both files go before each round, so neither mode starts with a folder that the other one
        // stored.
        QFile::remove(registryPath());
        QFile::remove(iniPath());
        auto config = open(iniMode);
        EXPECT_FALSE(config->IsOpenDirectoryRemembered()) << iniMode;
        EXPECT_EQ(config->GetOpenDirectory(), ProgramDir) << iniMode;
        config->SetOpenDirectory(QStringLiteral("/bilder"));
        EXPECT_TRUE(config->IsOpenDirectoryRemembered()) << iniMode;
    }
}

// ---- ini mode switch ----

TEST_F(PrgConfigTest, SwitchingIniModeOnAndOff)
{
    auto config = open();
    config->SetDataBase(QStringLiteral("/reg.fdb"));
    config->SetSaveToIniFile(true);
    EXPECT_TRUE(config->GetSaveToIniFile());
    // The choice itself always lands in the registry, never in the ini file.
    ZRegistryStore registry(registryPath());
    EXPECT_EQ(registry.ReadInteger(kVersionKey, QStringLiteral("SaveToIniFile")), 1);
    // Switching does not copy values across: the path set a moment ago remains in the registry,
    // and the ini side starts with the default.
    EXPECT_EQ(config->GetDataBase(), QString());

    config->SetDataBase(QStringLiteral("/ini.fdb"));
    config->Viewer->SetFrameSize(33);
    // Switched on again: the open ini file and its unsaved values stay.
    config->SetSaveToIniFile(true);
    EXPECT_EQ(config->GetDataBase(), QStringLiteral("/ini.fdb"));
    EXPECT_EQ(config->Viewer->GetFrameSize(), 33);
    // The values set so far are still held in memory; the file appears when ini mode ends.
    EXPECT_FALSE(QFile::exists(iniPath()));
    EXPECT_FALSE(config->IniFile()->ValueExists(QStringLiteral("Root"), QStringLiteral("SaveToIniFile")));

    // Switching off writes the ini file while the settings object is still alive and makes the
    // registry values visible again.
    config->SetSaveToIniFile(false);
    EXPECT_FALSE(config->GetSaveToIniFile());
    EXPECT_EQ(registry.ReadInteger(kVersionKey, QStringLiteral("SaveToIniFile")), 0);
    EXPECT_EQ(config->GetDataBase(), QStringLiteral("/reg.fdb"));
    // 33 was set in ini mode, so the registry holds no frame size and the default of 10 comes
    // back.
    EXPECT_EQ(config->Viewer->GetFrameSize(), 10);
    ZIniFile written(iniPath());
    EXPECT_EQ(written.ReadString(QStringLiteral("Files"), QStringLiteral("DataBase"), QString()), QStringLiteral("/ini.fdb"));
    EXPECT_EQ(written.ReadInteger(QStringLiteral("Viewer"), QStringLiteral("FrameSize"), 0), 33);
}

TEST_F(PrgConfigTest, StoredIniChoiceOpensTheIniFileAtStart)
{
    // The file exists before the switch, so its contents have to be loaded, and they must still be
    // there after the first settings object has gone.
    writeIni("[Files]\nDataBase=/from/ini.fdb\n");
    {
        auto config = open();
        // In registry mode the entry in the ini file has no effect, even though the file is
        // present.
        EXPECT_EQ(config->GetDataBase(), QString());
        config->SetSaveToIniFile(true);
    }
    // Called without ini mode, so the choice stored in the registry is what opens the file this
    // time.
    auto config = open();
    EXPECT_TRUE(config->GetSaveToIniFile());
    EXPECT_EQ(config->GetDataBase(), QStringLiteral("/from/ini.fdb"));
}

// ---- window positions ----

TEST_F(PrgConfigTest, PositionBlobRoundTrip)
{
    auto config = open();
    QWidget form;
    form.setObjectName(QStringLiteral("DlgRound"));
    // A window may lie partly left of the screen, so the stored number has to keep its sign.
    form.move(-30, 40);
    form.resize(640, 480);
    config->SaveFormPosition(&form);
    EXPECT_EQ(ZRegistryStore(registryPath()).ReadBinary(kVersionKey + QStringLiteral("DlgRound"), QStringLiteral("Position")),
              positionBlob(-30, 40, 640, 480, 0));

    form.setWindowState(Qt::WindowMaximized);
    config->SaveFormPosition(&form);
    EXPECT_EQ(config->ReadString(QString(), QStringLiteral("x"), QString()), QString()); // nothing else written
    QByteArray blob(17, '\0');
    // ReadBinary fills a buffer owned by the caller, which must have room for the 17 bytes asked
    // for.
    ASSERT_TRUE(config->ReadBinary(QStringLiteral("DlgRound"), QStringLiteral("Position"), 17, blob.data()));
    EXPECT_EQ(static_cast<uint8_t>(blob[16]), 2);

    // Replaces the saved position, whose negative left edge and maximised state would both keep
    // the plain bounds from being restored.
    config->WriteBinary(QStringLiteral("DlgRound"), QStringLiteral("Position"), 17,
                        positionBlob(100, 50, 640, 480, 0).constData());
    QWidget restored;
    restored.setObjectName(QStringLiteral("DlgRound"));
    // The screen areas are passed in, the whole desktop first and the primary screen second, so
    // the result does not depend on the display the test runs on.
    EXPECT_TRUE(config->RestoreFormPosition(&restored, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)));
    EXPECT_EQ(restored.pos(), QPoint(100, 50));
    EXPECT_EQ(restored.size(), QSize(640, 480));
    EXPECT_FALSE(restored.isMaximized());
}

TEST_F(PrgConfigTest, RestoreKeepsTheWindowOnTheScreen)
{
    // A window past the desktop's right edge moves to the primary screen's edge: 1900 + 300 = 2200
    // exceeds 2048, so left becomes 1280 - 300 = 980. On the second screen 1500 + 300 = 1800 still
    // fits and nothing moves. The limit at left and top has the last word: a width of 1600 would
    // give 1280 - 1600 = -320, and the window lands at 0 instead. With a panel on top that limit
    // is 30.
    struct Case
    {
        const char *name;
        QRect stored;
        QRect desktop;
        QRect primary;
        QPoint expected;
    } cases[] = {
        {"fits", {100, 50, 640, 480}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {100, 50}},
        {"beyond the desktop's right edge", {1900, 10, 300, 200}, {0, 0, 2048, 1024}, {0, 0, 1280, 1024}, {980, 10}},
        {"on the second screen", {1500, 10, 300, 200}, {0, 0, 2048, 1024}, {0, 0, 1280, 1024}, {1500, 10}},
        {"below the bottom", {10, 900, 300, 200}, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {10, 824}},
        {"negative left and top", {-50, -20, 300, 200}, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {0, 0}},
        {"wider than the screen", {100, 10, 1600, 200}, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {0, 10}},
        {"taller than the screen", {10, 100, 300, 1200}, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {10, 0}},
        {"below a top panel", {10, 5, 300, 200}, {0, 30, 1280, 994}, {0, 30, 1280, 994}, {10, 30}},
    };
    auto config = open();
    for (const Case &c : cases) {
        config->WriteBinary(QStringLiteral("DlgScreen"), QStringLiteral("Position"), 17,
                            positionBlob(c.stored.x(), c.stored.y(), c.stored.width(), c.stored.height(), 0).constData());
        QWidget form;
        form.setObjectName(QStringLiteral("DlgScreen"));
        EXPECT_TRUE(config->RestoreFormPosition(&form, c.desktop, c.primary)) << c.name;
        EXPECT_EQ(form.pos(), c.expected) << c.name;
        // The window is moved but not shrunk, even where it is larger than the screen.
        EXPECT_EQ(form.size(), c.stored.size()) << c.name;
    }
}

TEST_F(PrgConfigTest, MaximisedFormKeepsItsDesignedBounds)
{
    auto config = open();
    config->WriteBinary(QStringLiteral("DlgMax"), QStringLiteral("Position"), 17,
                        positionBlob(5, 6, 700, 500, 2).constData());
    QWidget form;
    form.setObjectName(QStringLiteral("DlgMax"));
    // Differs in every number from the stored bounds, so applying those by mistake would show.
    form.setGeometry(40, 40, 320, 240);
    EXPECT_TRUE(config->RestoreFormPosition(&form, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)));
    // The state is looked up as a flag because a window can carry several states at once.
    EXPECT_TRUE(form.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(form.geometry(), QRect(40, 40, 320, 240));

    // A minimised one comes back normal, with its bounds.
    config->WriteBinary(QStringLiteral("DlgMin"), QStringLiteral("Position"), 17,
                        positionBlob(5, 6, 700, 500, 1).constData());
    QWidget minimised;
    minimised.setObjectName(QStringLiteral("DlgMin"));
    EXPECT_TRUE(config->RestoreFormPosition(&minimised, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)));
    EXPECT_FALSE(minimised.isMinimized());
    EXPECT_EQ(minimised.pos(), QPoint(5, 6));
}

TEST_F(PrgConfigTest, FormWithoutStoredPositionIsCentredOverItsOwner)
{
    auto config = open();
    QWidget owner;
    owner.setGeometry(50, 40, 400, 300);
    owner.show();

    QDialog dialog(&owner);
    dialog.setObjectName(QStringLiteral("DlgNothing"));
    dialog.resize(200, 100);
    // False reports that nothing was stored, although the call may still place the form. Without
    // frames, a 200 by 100 dialog over the 400 by 300 owner at 50, 40 belongs at 150, 140.
    EXPECT_FALSE(config->RestoreFormPosition(&dialog, QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)));
    // A QDialog that has not been moved places itself when it is first shown, so its final
    // position is compared after show().
    dialog.show();
    EXPECT_EQ(dialog.frameGeometry().center(), owner.frameGeometry().center());

    QWidget window(&owner, Qt::Window);
    window.setObjectName(QStringLiteral("WndNothing"));
    window.resize(100, 60);
    EXPECT_FALSE(config->RestoreFormPosition(&window, QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)));
    // A plain window does not centre itself as a dialog does, so here RestoreFormPosition must
    // have moved it; the check comes without show() for that reason.
    EXPECT_EQ(window.frameGeometry().center(), owner.frameGeometry().center());
}

TEST_F(PrgConfigTest, UnreadableStoredPositionLeavesTheFormAlone)
{
    {
        auto config = open();
        // One byte too many: a registry value has to be exactly 17 bytes long to be accepted.
        config->WriteBinary(QStringLiteral("DlgLong"), QStringLiteral("Position"), 18,
                            (positionBlob(1, 2, 300, 200, 0) + '\0').constData());
        QWidget form;
        form.setObjectName(QStringLiteral("DlgLong"));
        form.setGeometry(7, 8, 90, 80);
        EXPECT_FALSE(config->RestoreFormPosition(&form, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)));
        // The form has no owner to be centred over, so a refused position must leave its geometry
        // as it was.
        EXPECT_EQ(form.geometry(), QRect(7, 8, 90, 80));
    }
    // In the ini file: digits read either case, further digits are ignored, other text fails.
    writeIni("[DlgUpper]\nPosition=0A000000140000002C0100009001000000\n"
             "[DlgExtra]\nPosition=0a000000140000002c0100009001000000ffff\n"
             "[DlgBad]\nPosition=0a0000zz140000002c0100009001000000\n");
    auto config = open(true);
    struct Case
    {
        const char *name;
        bool ok;
    } cases[] = {{"DlgUpper", true}, {"DlgExtra", true}, {"DlgBad", false}};
    for (const Case &c : cases) {
        QWidget form;
        form.setObjectName(QString::fromLatin1(c.name));
        form.setGeometry(7, 8, 90, 80);
        EXPECT_EQ(config->RestoreFormPosition(&form, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)), c.ok) << c.name;
        // In the bad entry the broken digits come after valid ones and before the other three
        // numbers. The whole value is refused, so no part of it may reach the form.
        EXPECT_EQ(form.geometry(), c.ok ? QRect(10, 20, 300, 400) : QRect(7, 8, 90, 80)) << c.name;
    }
}

// ---- control states and dialog values ----

namespace {

// Puts one control of each supported kind on a form. The saving and the loading test both use it,
// so the names match on either side; they decide where a state is stored.
struct Controls
{
    explicit Controls(QDialog *form)
        : Check(new QCheckBox(form)), Radio(new QRadioButton(form)), Combo(new QComboBox(form)),
          Edit(new QLineEdit(form)), Slider(new QSlider(form)), Action(new QAction(form)), Panel(new QFrame(form)),
          StringEdit(new fake::TBDBStringEdit(form)), FloatEdit(new fake::TBDBFloatEdit(form))
    {
        // The form's name is part of the path: the states end up under Dialogs\DlgControls.
        form->setObjectName(QStringLiteral("DlgControls"));
        Check->setObjectName(QStringLiteral("Chk_A"));
        Radio->setObjectName(QStringLiteral("Rb_B"));
        Combo->setObjectName(QStringLiteral("Cb_C"));
        Edit->setObjectName(QStringLiteral("Edit_D"));
        Slider->setObjectName(QStringLiteral("Tb_E"));
        Slider->setRange(0, 100);
        Action->setObjectName(QStringLiteral("Action_F"));
        // An action that is not checkable ignores setChecked(), and its state could not be tested.
        Action->setCheckable(true);
        Panel->setObjectName(QStringLiteral("Panel_G"));
        StringEdit->setObjectName(QStringLiteral("Edit_H"));
        FloatEdit->setObjectName(QStringLiteral("Edit_I"));
    }
    // The order matters: states are saved in it, and the round-trip test compares the entries of
    // the ini section in the same order.
    QList<QObject *> all() const { return {Check, Radio, Combo, Edit, Slider, Action, Panel, StringEdit, FloatEdit}; }

    // The form is the parent of these objects and deletes them, so they are valid for as long as
    // the form lives.
    QCheckBox *Check;
    QRadioButton *Radio;
    QComboBox *Combo;
    QLineEdit *Edit;
    QSlider *Slider;
    QAction *Action;
    QFrame *Panel;
    fake::TBDBStringEdit *StringEdit;
    fake::TBDBFloatEdit *FloatEdit;
};

} // namespace

TEST_F(PrgConfigTest, ControlStatesRoundTrip)
{
    {
        auto config = open(true);
        QDialog form;
        Controls c(&form);
        c.Check->setChecked(true);
        c.Radio->setChecked(true);
        c.Combo->addItems({QStringLiteral("eins"), QStringLiteral("zwei")});
        c.Edit->setText(QStringLiteral("  hallo welt  "));
        c.Slider->setValue(42);
        c.Action->setChecked(true);
        c.Panel->resize(120, 80);
        // Text and Value are given different contents; the check on Edit_H below shows that Value
        // is the one stored.
        c.StringEdit->setText(QStringLiteral("shown text"));
        c.StringEdit->SetValue(QStringLiteral("the value"));
        c.FloatEdit->SetValue(2.5);
        for (QObject *o : c.all())
            config->SaveControlState(&form, o);
    }
    ZIniFile ini(iniPath());
    const QString section = QStringLiteral("Dialogs\\DlgControls");
    // A combo box takes several entries: number 0 holds the item count, here 2, and the items
    // follow from 1. A panel stores width and height as two entries of their own.
    EXPECT_EQ(ini.ReadSection(section),
              (QStringList{"Chk_A", "Rb_B", "Cb_C:0", "Cb_C:1", "Cb_C:2", "Edit_D", "Tb_E", "Action_F",
                           "Panel_G.Width", "Panel_G.Height", "Edit_H", "Edit_I"}));
    // The blanks around the text do not survive storage, while the one between the words does.
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("Edit_D"), QString()), QStringLiteral("hallo welt"));
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("Cb_C:0"), QString()), QStringLiteral("2"));
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("Cb_C:2"), QString()), QStringLiteral("zwei"));
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("Edit_H"), QString()), QStringLiteral("the value"));
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("Edit_I"), QString()), QStringLiteral("2,5")); // user's number format

    auto config = open(true);
    QDialog form;
    Controls c(&form);
    // An item that is present before loading shows whether the stored ones replace the list or are
    // added to it.
    c.Combo->addItem(QStringLiteral("vorher"));
    for (QObject *o : c.all())
        config->LoadControlState(&form, o);
    EXPECT_TRUE(c.Check->isChecked());
    EXPECT_TRUE(c.Radio->isChecked());
    EXPECT_EQ(c.Combo->count(), 3); // stored items come after the present ones
    EXPECT_EQ(c.Combo->itemText(0), QStringLiteral("vorher"));
    EXPECT_EQ(c.Combo->itemText(2), QStringLiteral("zwei"));
    EXPECT_EQ(c.Edit->text(), QStringLiteral("hallo welt"));
    EXPECT_EQ(c.Slider->value(), 42);
    EXPECT_TRUE(c.Action->isChecked());
    EXPECT_EQ(c.Panel->size(), QSize(120, 80));
    EXPECT_EQ(c.StringEdit->GetValue(), QStringLiteral("the value"));
    EXPECT_EQ(c.FloatEdit->GetValue().toDouble(), 2.5);
}

TEST_F(PrgConfigTest, ControlsWithoutStoredStateGetTheirDefaults)
{
    auto config = open();
    QDialog form;
    Controls c(&form);
    // The controls first get states other than their defaults, so that a load which does nothing
    // cannot pass.
    c.Check->setChecked(true);
    c.Edit->setText(QStringLiteral("x"));
    c.Slider->setValue(9);
    c.Panel->resize(33, 44);
    c.FloatEdit->SetValue(7.0);
    c.Combo->addItem(QStringLiteral("bleibt"));
    for (QObject *o : c.all())
        config->LoadControlState(&form, o);
    EXPECT_FALSE(c.Check->isChecked());
    EXPECT_EQ(c.Edit->text(), QString());
    EXPECT_EQ(c.Slider->value(), 0);
    EXPECT_EQ(c.Panel->size(), QSize(33, 44)); // a panel changes only with a stored size
    EXPECT_EQ(c.FloatEdit->GetValue().toDouble(), 0.0);
    // With no count stored there is nothing to add, and the existing item stays.
    EXPECT_EQ(c.Combo->count(), 1);

    // Only the stored one of the two panel sizes applies.
    config->WriteInteger(QStringLiteral("Dialogs\\DlgControls"), QStringLiteral("Panel_G.Height"), 70);
    config->LoadControlState(&form, c.Panel);
    EXPECT_EQ(c.Panel->size(), QSize(33, 70));
}

// The program's own edits: the float value goes out in the user's number format; the exposure
// edit is no float edit and keeps the plain edit rule (its text).
TEST_F(PrgConfigTest, ProgramEditsKeepTheirValues)
{
    {
        auto config = open(true);
        QDialog form;
        form.setObjectName(QStringLiteral("DlgEdits"));
        auto *text = new TBDBStringEdit(&form);
        text->setObjectName(QStringLiteral("Edit_Text"));
        text->SetValue(QStringLiteral("  Wert  "));
        auto *number = new TBDBFloatEdit(&form);
        number->setObjectName(QStringLiteral("Edit_Number"));
        number->SetValue(12.25);
        auto *exposure = new TBDBExposureTimeEdit(&form);
        exposure->setObjectName(QStringLiteral("Edit_Exposure"));
        // The edit shows a negative value as a fraction, so -250 appears as 1/250. Stored by the
        // float rule it would come out as a plain number instead.
        exposure->SetValue(-250.0);
        for (QObject *o : {static_cast<QObject *>(text), static_cast<QObject *>(number), static_cast<QObject *>(exposure)})
            config->SaveControlState(&form, o);
        // Asks the settings object's own open ini file, since nothing is on disk until the scope
        // ends.
        EXPECT_EQ(config->IniFile()->ReadString(QStringLiteral("Dialogs\\DlgEdits"), QStringLiteral("Edit_Number"), QString()),
                  QStringLiteral("12,25"));
        EXPECT_EQ(config->IniFile()->ReadString(QStringLiteral("Dialogs\\DlgEdits"), QStringLiteral("Edit_Exposure"), QString()),
                  QStringLiteral("1/250"));
    }
    auto config = open(true);
    QDialog form;
    form.setObjectName(QStringLiteral("DlgEdits"));
    // These edits live on the stack and are declared after the form, so they are destroyed first
    // and detach from it. In the opposite order the form would try to delete them as its children.
    TBDBStringEdit text(&form);
    text.setObjectName(QStringLiteral("Edit_Text"));
    TBDBFloatEdit number(&form);
    number.setObjectName(QStringLiteral("Edit_Number"));
    config->LoadControlState(&form, &text);
    config->LoadControlState(&form, &number);
    EXPECT_EQ(text.GetValue(), QStringLiteral("Wert"));
    // "12,25" has to be read with the same number format it was written in; the decimal comma is
    // not valid in the C locale.
    EXPECT_EQ(number.GetValue().toDouble(), 12.25);
}

TEST_F(PrgConfigTest, DialogValuesLiveUnderTheFormsName)
{
    auto config = open();
    QDialog form;
    form.setObjectName(QStringLiteral("DlgSindSieSicher"));
    EXPECT_EQ(config->ReadDialogString(&form, QStringLiteral("AntiAliasing")), QString());
    // A missing number gives the caller's fallback, while a missing text gives an empty string.
    EXPECT_EQ(config->ReadDialogInteger(&form, QStringLiteral("DELETE"), 5), 5);
    config->WriteDialogString(&form, QStringLiteral("AntiAliasing"), QStringLiteral("2"));
    config->WriteDialogInteger(&form, QStringLiteral("DELETE"), 1);
    EXPECT_EQ(config->ReadDialogString(&form, QStringLiteral("AntiAliasing")), QStringLiteral("2"));
    // Written as DELETE and read as delete: upper and lower case make no difference in value
    // names.
    EXPECT_EQ(config->ReadDialogInteger(&form, QStringLiteral("delete"), 5), 1);
    ZRegistryStore registry(registryPath());
    EXPECT_EQ(registry.ReadInteger(kVersionKey + QStringLiteral("Dialogs\\DlgSindSieSicher"), QStringLiteral("DELETE")), 1);
}

TEST_F(PrgConfigTest, KeyPathsOfBothModes)
{
    auto registry = open();
    EXPECT_EQ(registry->KeyPath(QString()), kVersionKey);
    // The root path keeps its closing backslash, while the path of a section has none.
    EXPECT_EQ(registry->KeyPath(QStringLiteral("Details\\Filter")), kVersionKey + QStringLiteral("Details\\Filter"));
    // The order of the three calls is the test: opening fails while the key is missing, the second
    // call creates it, and then the first one's arguments succeed.
    EXPECT_FALSE(registry->OpenRegKey(kVersionKey + QStringLiteral("Files"), false));
    EXPECT_TRUE(registry->OpenRegKey(kVersionKey + QStringLiteral("Files"), true));
    EXPECT_TRUE(registry->OpenRegKey(kVersionKey + QStringLiteral("Files"), false));
    // The registry object is released before open() changes the global mode, so the two objects do
    // not exist side by side.
    registry.reset();
    auto ini = open(true);
    EXPECT_EQ(ini->KeyPath(QString()), QStringLiteral("Root"));
    EXPECT_EQ(ini->KeyPath(QStringLiteral("Browser")), QStringLiteral("Browser"));
}

#include "PrgConfigTest.moc"
