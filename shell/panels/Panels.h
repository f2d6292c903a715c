#pragma once
// The five information panels that read the focused picture's data from the catalogue each time
// it is handed to them: description, technical data with the thumbnail cache's figures,
// assignments, film and storage properties, and EXIF data. CreateInformationPanels puts them
// and the preview into the main window's dock panels.
#include "panels/DockWindow.h"

#include <QStringList>

class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSlider;
class QStandardItemModel;
class QToolButton;
class TMainForm;
class TOrvenaListView;

class TDlgDescription : public TDlgImageDockWindow
{
    Q_OBJECT
public:
    explicit TDlgDescription(QWidget *parent = nullptr);

    QPlainTextEdit *Memo_Beschreibung = nullptr;

protected:
    void ClearDisplay() override;
    void ShowPicture(ZBild &picture) override;
    void ShowFile(const QString &path) override;
};

class TDlgTechnicalInfo : public TDlgImageDockWindow
{
    Q_OBJECT
public:
    explicit TDlgTechnicalInfo(QWidget *parent = nullptr);

    QLabel *Lbl_Orgnam = nullptr;
    QLabel *Lbl_Imported = nullptr;
    QLabel *Lbl_Breite = nullptr;
    QLabel *Lbl_Hoehe = nullptr;
    QLabel *Lbl_Groesse = nullptr;
    QGroupBox *Grp_Cache = nullptr;
    QLabel *Lbl_BilderImCache = nullptr;
    QLabel *Lbl_CacheSize = nullptr;
    QSlider *Tb_CacheSize = nullptr;
    QToolButton *SBtn_RefreshCache = nullptr;
    QToolButton *SBtn_EmptyCache = nullptr;

    // The cache's entry count, fill and budget.
    void RefreshCacheInfo();
    void SBtn_RefreshCacheClick();
    void SBtn_EmptyCacheClick();
    void Tb_CacheSizeChange(int position);

    // The unshortened text the file-name label stands for.
    const QString &FileNameText() const { return FFileNameText; }

protected:
    void ClearDisplay() override;
    void ShowPicture(ZBild &picture) override;
    void ShowFile(const QString &path) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormResize();
    void SetFileNameText(const QString &text);

    QString FFileNameText;
    // Set while the track bar is moved to the budget, which is no change by the user.
    bool FSettingTrackBar = false;
};

class TDlgAssignment : public TDlgImageDockWindow
{
    Q_OBJECT
public:
    explicit TDlgAssignment(QWidget *parent = nullptr);

    QWidget *Panel = nullptr;
    QLabel *Lbl_Personen = nullptr;
    QLabel *Lbl_Tiere = nullptr;
    QLabel *Lbl_Objekte = nullptr;
    QLabel *Lbl_Hardware = nullptr;
    QListWidget *Lb_Personen = nullptr;
    QListWidget *Lb_Tiere = nullptr;
    QListWidget *Lb_Objekte = nullptr;
    QListWidget *Lb_Hardware = nullptr;

    void PanelResize();

protected:
    void ClearDisplay() override;
    void ShowPicture(ZBild &picture) override;
    void ShowFile(const QString &path) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TDlgImageProperties : public TDlgImageDockWindow
{
    Q_OBJECT
public:
    explicit TDlgImageProperties(QWidget *parent = nullptr);

    QWidget *Panel = nullptr;
    QGroupBox *Grp_Allgemein = nullptr;
    QGroupBox *Grp_Film = nullptr;
    QGroupBox *Grp_Lager = nullptr;
    // The fourteen value labels.
    QLabel *Lbl_Copyright = nullptr;
    QLabel *Lbl_Land = nullptr;
    QLabel *Lbl_Region = nullptr;
    QLabel *Lbl_Stadt = nullptr;
    QLabel *Lbl_Standpunkt = nullptr;
    QLabel *Lbl_Filmtyp = nullptr;
    QLabel *Lbl_FilmHersteller = nullptr;
    QLabel *Lbl_Leitzahl = nullptr;
    QLabel *Lbl_BilderProFilm = nullptr;
    QLabel *Lbl_Diamagazin = nullptr;
    QLabel *Lbl_Steckplatz = nullptr;
    QLabel *Lbl_LagerOrt = nullptr;
    QLabel *Lbl_LagerPlatz = nullptr;
    QLabel *Lbl_Ablage = nullptr;

    QList<QLabel *> ValueLabels() const;
    void PanelResize();

protected:
    void ClearDisplay() override;
    void ShowPicture(ZBild &picture) override;
    void ShowFile(const QString &path) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ZRow
    {
        QLabel *Caption;
        QLabel *Value;
        QGroupBox *Group;
        int Line;
        // 0 left column, 1 from half the group's width, 2 from the width / 1.3.
        int Column;
    };
    QLabel *AddRow(QGroupBox *group, const char *captionName, const char *caption, const char *valueName, int line,
                   int column);
    QList<ZRow> FRows;
};

class TDlgExifDatenAnzeige : public TDlgImageDockWindow
{
    Q_OBJECT
public:
    explicit TDlgExifDatenAnzeige(QWidget *parent = nullptr);

    TOrvenaListView *List = nullptr;
    // Rows: column 0 the caption, column 1 the value.
    QStandardItemModel *ListModel = nullptr;

    // "tag=caption" of every exifimport row with a caption, made once while a database is open.
    void LoadTagCaptions();
    // The next display reads the captions anew (database closed, captions edited).
    static void ClearTagCaptions();
    static bool HasTagCaptions();
    static const QStringList &TagCaptions();
    // The caption of the tag (letter case ignored); the tag itself when it has none.
    static QString TagCaption(const QString &tag);

protected:
    void ClearDisplay() override;
    void ShowPicture(ZBild &picture) override;
    void ShowFile(const QString &path) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormResize();
    void AddRow(const QString &caption, const QString &value);
};

// Creates the preview and the five information panels in the main window's dock panels
// (dxPanelPreview, dxPanelEXIFData, dxPanelProperties, dxPanelDescription, dxPanelAssignment,
// dxPanelTechnicalInfo) and registers each as the dock panel's hand-over target. The forms
// belong to the dock panels' content widgets.
void CreateInformationPanels(TMainForm &form);
