#pragma once
// The filter panel: what the explorer lets into the browser. Quality levels and the shooting
// date are tested on every picture; the person, object and animal filters run one grouped query
// when switched on and hand the picture keys it found to the explorer.
#include "panels/DockWindow.h"
#include "explorer/ExplorerListing.h"
#include "entities/ExplorerLink.h"

#include <QDate>
#include <QStringList>

class QCalendarWidget;
class QListWidget;
class QTabWidget;
class QToolButton;
class TDlgExplorer;

class TDlgFilter : public TDlgImageDockWindow, public ZPictureFilterSource, public ZFilterPanelLink
{
    Q_OBJECT
public:
    explicit TDlgFilter(QWidget *parent = nullptr);
    ~TDlgFilter() override;

    // The pages and their components are made when the panel is first seen (its tab in front);
    // until then these are null.
    QTabWidget *PageControl = nullptr;
    QWidget *Sheet_Qualitaetsstufen = nullptr;
    QWidget *Sheet_Datumsbereich = nullptr;
    QWidget *Sheet_Personen = nullptr;
    QWidget *Sheet_Objekte = nullptr;
    QWidget *Sheet_Tiere = nullptr;
    QListWidget *Lv_Qualitaeten = nullptr;
    QListWidget *Lv_Personen = nullptr;
    QListWidget *Lv_Objekte = nullptr;
    QListWidget *Lv_Tiere = nullptr;
    QCalendarWidget *Mc_DateFrom = nullptr;
    QCalendarWidget *Mc_DateTo = nullptr;
    QToolButton *TBtn_AlleQualitaetsstufen = nullptr;
    QToolButton *TBtn_KeineQualitaetsstufen = nullptr;
    QToolButton *TBtn_QualitAktualisieren = nullptr;
    QToolButton *TBtn_QualityFilterActive = nullptr;
    QToolButton *TBtn_DateFilterActive = nullptr;
    QToolButton *TBtn_AllePersonen = nullptr;
    QToolButton *TBtn_KeinePersonen = nullptr;
    QToolButton *TBtn_PersonenAktualisieren = nullptr;
    QToolButton *TBtn_PersonenFilterActive = nullptr;
    QToolButton *TBtn_AlleObjekte = nullptr;
    QToolButton *TBtn_KeineObjekte = nullptr;
    QToolButton *TBtn_ObjekteAktualisieren = nullptr;
    QToolButton *TBtn_ObjekteFilterActive = nullptr;
    QToolButton *TBtn_AlleTiere = nullptr;
    QToolButton *TBtn_KeineTiere = nullptr;
    QToolButton *TBtn_TiereAktualisieren = nullptr;
    QToolButton *TBtn_TiereFilterActive = nullptr;

    // The explorer that receives the key lists; by default DlgExplorer.
    void SetExplorer(TDlgExplorer *explorer) { FExplorer = explorer; }
    // The calendars from the settings, as the main window does at start.
    void LoadDates(const QDate &from, const QDate &to);

    void TBtn_QualitAktualisierenClick();
    void TBtn_PersonenAktualisierenClick();
    void TBtn_ObjekteAktualisierenClick();
    void TBtn_TiereAktualisierenClick();
    void TBtn_QualityFilterActiveClick();
    void TBtn_DateFilterActiveClick();
    void TBtn_PersonenFilterActiveClick();
    void TBtn_ObjekteFilterActiveClick();
    void TBtn_TiereFilterActiveClick();
    // When a catalogue closes: every filter off (date, quality, persons, objects, animals), the
    // four lists empty.
    void ResetFilters();
    int ActiveFilterCount() const;

    // ZPictureFilterSource
    bool QualityFilterActive() const override;
    QStringList CheckedQualityKeys() const override;
    bool DateFilterActive() const override;
    QDate DateFrom() const override;
    QDate DateTo() const override;

    // ZFilterPanelLink
    void RemoveFilterItem(const QString &listName, const QString &key) override;

protected:
    void ClearDisplay() override {}
    void ShowPicture(ZBild &) override {}
    void ShowFile(const QString &) override {}
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct ZKeyFilter;
    void MakePages();
    void BuildPages();
    void FillList(QListWidget *list, const char *table, bool withLevel);
    void KeyFilterClick(const ZKeyFilter &filter);
    void UpdateCaption();
    TDlgExplorer *Explorer() const;

    TDlgExplorer *FExplorer = nullptr;
    // The calendars' dates, kept while the pages are not made; a fresh calendar shows today.
    QDate FDateFrom = QDate::currentDate();
    QDate FDateTo = QDate::currentDate();
};

// The filter panel while it exists (made with the main window's panels).
extern TDlgFilter *DlgFilter;
