#pragma once
// The user's program settings: typed values by section and name, kept in the registry store
// or, in ini mode, in an ini file held in memory and written out when the settings object goes
// or ini mode is switched off. Besides named settings it keeps window positions, control
// states and single values of dialogs.
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>

class QObject;
class QRect;
class QWidget;
class ZIniFile;
class ZRegistryStore;

// Colours are kept as the framework's colour code: 0x00BBGGRR, or 0xFF0000nn for system colour nn.
using ZColorCode = int32_t;

class TPrgConfigBase
{
public:
    virtual ~TPrgConfigBase() = default;

    // The stored value, or def when it is missing or cannot be read as that type.
    bool ReadBool(const QString &section, const QString &name, bool def) const;
    int32_t ReadInteger(const QString &section, const QString &name, int32_t def) const;
    QString ReadString(const QString &section, const QString &name, const QString &def) const;
    QDate ReadDate(const QString &section, const QString &name, const QDate &def) const;

    void WriteBool(const QString &section, const QString &name, bool value);
    void WriteInteger(const QString &section, const QString &name, int32_t value);
    void WriteString(const QString &section, const QString &name, const QString &value);
    void WriteDate(const QString &section, const QString &name, const QDate &value);

    // Raw bytes into buffer. A missing value leaves the buffer alone and counts as read; false
    // when the stored value cannot be read (longer than size in the registry, not hexadecimal
    // in the ini file), the buffer then unchanged too. In the ini file at most size bytes are
    // taken and further digits ignored.
    bool ReadBinary(const QString &section, const QString &name, int size, void *buffer) const;
    void WriteBinary(const QString &section, const QString &name, int size, const void *buffer);

    bool ReadRootBool(const QString &name, bool def) const;
    void WriteRootBool(const QString &name, bool value);

    // The registry key ("\Software\Vorhenmark\Orvena\<major>.<minor>\<section>") or, in ini
    // mode, the ini section ("Root" for the root section) of a section.
    QString KeyPath(const QString &section) const;
    bool OpenRegKey(const QString &key, bool canCreate) const;

protected:
    bool ValueExists(const QString &section, const QString &name) const;
    bool UsesIniFile() const { return FIniFile && !ForceRegistry; }

    ZIniFile *FIniFile = nullptr;       // owned by TPrgConfig
    ZRegistryStore *FRegistry = nullptr; // owned by TPrgConfig
    bool ForceRegistry = false;

    friend class TPrgConfig;
};

class TPrgConfigViewer : public TPrgConfigBase
{
public:
    int32_t GetAntiAliasing() const;
    void SetAntiAliasing(int32_t value);
    ZColorCode GetBackColor() const;
    void SetBackColor(ZColorCode value);
    ZColorCode GetFontColor() const;
    void SetFontColor(ZColorCode value);
    ZColorCode GetFrameColor() const;
    void SetFrameColor(ZColorCode value);
    int32_t GetFrameSize() const;
    void SetFrameSize(int32_t value);
    bool GetGammaUse() const;
    void SetGammaUse(bool value);
    int32_t GetGammaValue() const;
    void SetGammaValue(int32_t value);
    bool GetNoExposure() const;
    void SetNoExposure(bool value);
    bool GetNoFrame() const;
    void SetNoFrame(bool value);
    bool GetNoGrayScale() const;
    void SetNoGrayScale(bool value);
    bool GetShowFrame() const;
    void SetShowFrame(bool value);
    bool GetShowStatusPanel() const;
    void SetShowStatusPanel(bool value);
    ZColorCode GetStatusColor() const;
    void SetStatusColor(ZColorCode value);
    int32_t GetViewSize() const;
    void SetViewSize(int32_t value);
    bool GetShowMenuBar() const;
    void SetShowMenuBar(bool value);
    bool GetShadowDesign() const;
    void SetShadowDesign(bool value);
    int32_t GetMonitor() const;
    void SetMonitor(int32_t value);
};

class TPrgConfigSlideShow : public TPrgConfigBase
{
public:
    int32_t GetAntiAliasing() const;
    void SetAntiAliasing(int32_t value);
    bool GetAutoClose() const;
    void SetAutoClose(bool value);
    // A stored 0 reads as 5 and writing 0 stores 5.
    int32_t GetDelay() const;
    void SetDelay(int32_t value);
    bool GetInfinite() const;
    void SetInfinite(bool value);
    int32_t GetFrameSize() const;
    void SetFrameSize(int32_t value);
    bool GetShowFrame() const;
    void SetShowFrame(bool value);
    bool GetShowStatusPanel() const;
    void SetShowStatusPanel(bool value);
    int32_t GetViewSize() const;
    void SetViewSize(int32_t value);
    bool GetShadowDesign() const;
    void SetShadowDesign(bool value);
    int32_t GetRollOverDuration() const;
    void SetRollOverDuration(int32_t value);
    int32_t GetRollOverEffect() const;
    void SetRollOverEffect(int32_t value);
    int32_t GetMonitor() const;
    void SetMonitor(int32_t value);
};

class TPrgConfig : public TPrgConfigBase
{
public:
    // Opens the registry store (registryFile, or the user's default one when empty) and, when
    // the stored root value "SaveToIniFile" or ProgramParameters.UseIniFile says so, the ini
    // file ProgramParameters.IniFileName.
    explicit TPrgConfig(const QString &registryFile = QString());
    // Writes an ini file in use to disk.
    ~TPrgConfig() override;
    TPrgConfig(const TPrgConfig &) = delete;
    TPrgConfig &operator=(const TPrgConfig &) = delete;

    std::unique_ptr<TPrgConfigViewer> Viewer;
    std::unique_ptr<TPrgConfigSlideShow> SlideShow;

    // The store objects, for tests and for callers that need the raw registry.
    ZRegistryStore *Registry() const { return FRegistry; }
    ZIniFile *IniFile() const { return FIniFile; }

    // "Position" under the form's name: left, top, width, height (32-bit each, little-endian)
    // and the window state (0 normal, 1 minimised, 2 maximised): 17 bytes.
    void SaveFormPosition(const QWidget *form);
    // False, with the form left to centre over its owner, when nothing is stored; false and the
    // form unchanged when the stored value cannot be read. Keeps the window on the desktop of
    // the screens in use.
    bool RestoreFormPosition(QWidget *form);
    // The same against a given desktop (all screens) and primary screen.
    bool RestoreFormPosition(QWidget *form, const QRect &desktop, const QRect &primaryScreen);

    // Control states under "Dialogs\" + the form's name: actions, check boxes and radio buttons
    // (checked), panels (plain QFrame or QWidget: width and height), combo boxes (the items),
    // line edits (the trimmed text), TBDBStringEdit and TBDBFloatEdit (their "Value" property)
    // and sliders (the position).
    void SaveControlState(const QObject *form, const QObject *component);
    void LoadControlState(const QObject *form, QObject *component);

    QString ReadDialogString(const QObject *form, const QString &name) const;
    void WriteDialogString(const QObject *form, const QString &name, const QString &text);
    int32_t ReadDialogInteger(const QObject *form, const QString &name, int32_t def) const;
    void WriteDialogInteger(const QObject *form, const QString &name, int32_t value);

    bool GetRememberLastDataBase() const;
    void SetRememberLastDataBase(bool value);
    // True while an ini file is in use, else the registry's root value.
    bool GetSaveToIniFile() const;
    // The choice always goes to the registry; switching on opens the ini file (one already in
    // use stays with its unsaved values), switching off writes it out and returns to the registry.
    void SetSaveToIniFile(bool on);
    bool GetFixedToolbars() const;
    void SetFixedToolbars(bool value);
    // In MiB, at least 20.
    int64_t GetThumbCacheSize() const;
    void SetThumbCacheSize(int64_t value);
    // Editor n, 1 to 3.
    QString GetExtPixProc(int n) const;
    void SetExtPixProc(int n, const QString &value);
    QString GetExtPixProcName(int n) const;
    void SetExtPixProcName(int n, const QString &value);

    QString GetDataBase() const;
    void SetDataBase(const QString &value);

    QString GetRenamePath() const;
    void SetRenamePath(const QString &value);
    QString GetOpenDirectory() const;
    // False until a catalogue was opened from a folder: the default names the program's own.
    bool IsOpenDirectoryRemembered() const;
    void SetOpenDirectory(const QString &value);
    QString GetPixOpenDirectory() const;
    void SetPixOpenDirectory(const QString &value);
    QString GetCopyToDirectory() const;
    void SetCopyToDirectory(const QString &value);
    QString GetExifBrowserDirectory() const;
    void SetExifBrowserDirectory(const QString &value);
    QString GetFirebirdDatabaseDirectory() const;
    void SetFirebirdDatabaseDirectory(const QString &value);
    // The administrator account the program opens, creates and converts local database files
    // with ("sysdba" / "pondwhirl" unless set); the embedded engine checks no password.
    QString GetLocalDbUser() const;
    QString GetLocalDbPassword() const;

    bool GetNoExposure() const;
    void SetNoExposure(bool value);
    bool GetNoGrayScale() const;
    void SetNoGrayScale(bool value);
    bool GetUseImportDate() const;
    void SetUseImportDate(bool value);
    bool GetRemoveAtDragDrop() const;
    void SetRemoveAtDragDrop(bool value);
    int32_t GetBrowserViewStyle() const;
    void SetBrowserViewStyle(int32_t value);
    bool GetGridLines() const;
    void SetGridLines(bool value);
    int32_t GetDesignation() const;
    void SetDesignation(int32_t value);
    int32_t GetMaxPictures() const;
    void SetMaxPictures(int32_t value);

    int32_t GetSystemBrowserViewStyle() const;
    void SetSystemBrowserViewStyle(int32_t value);

    QDate GetFromDate() const;
    void SetFromDate(const QDate &value);
    QDate GetToDate() const;
    void SetToDate(const QDate &value);

    int32_t GetLoadJpgFullscreen() const;
    void SetLoadJpgFullscreen(int32_t value);
    int32_t GetLoadJpgPreview() const;
    void SetLoadJpgPreview(int32_t value);
    int32_t GetLoadJpgThumbNail() const;
    void SetLoadJpgThumbNail(int32_t value);
    int32_t GetLoadRawFullscreen() const;
    void SetLoadRawFullscreen(int32_t value);
    int32_t GetLoadRawPreview() const;
    void SetLoadRawPreview(int32_t value);
    int32_t GetLoadRawThumbNail() const;
    void SetLoadRawThumbNail(int32_t value);

    bool GetShowOriginal() const;
    void SetShowOriginal(bool value);

private:
    void openIniFile();
    void shareStores();

    std::unique_ptr<ZRegistryStore> FRegistryStore;
    std::unique_ptr<ZIniFile> FIniStore;
};

// The settings of the run; the main window creates and frees it, nullptr before and after.
extern TPrgConfig *Config;

// The catalogue a start opens by itself: the command line's start file, else the remembered one
// while remembering is on and its file is there; empty for none.
QString AutoOpenDatabaseFile(const QString &startFile, const TPrgConfig *config);
