#pragma once
// The small dialogs that ask the explorer's searches for their values: a full-text term, a
// range of import days, a radius around a place.
#include "OrvenaBaseDialog.h"

#include <QDate>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;
class TBDBEdit;
class TBDBFloatEdit;
class THistoryComboBox;
class ZCoordField;

// True on OK; the term as typed and both flags.
bool AskFullTextSearch(QString &term, bool &wholeWords, bool &allWords);
// True on OK; both days whole days. Cancel leaves them as they were.
bool AskImportDateRange(QDate &from, QDate &to);
// True on OK with the radius in whole metres; a radius of 0 or less starts from the last one.
bool AskSearchRadius(int &radius, const ZCoordField &latitude, const ZCoordField &longitude);

class TDlgVolltextSuche : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgVolltextSuche(QWidget *parent = nullptr);
    void LoadState();
    void SaveState();

    THistoryComboBox *Cb_Stichwort_ = nullptr;
    QCheckBox *Chk_WholeWords = nullptr;
    QCheckBox *Chk_ContainsAll = nullptr;
    QAction *Action_Search = nullptr;
    QAction *Action_Cancel = nullptr;

private:
    void Cb_Stichwort_Change(const QString &text);
    void Action_SearchExecute();
};

class TDlgSucheImportdatum : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgSucheImportdatum(QWidget *parent = nullptr);
    void SetDates(const QDate &from, const QDate &to);
    // The import days listed, newest first.
    QList<QDate> ListedDays() const;

    QComboBox *Cb_ImportDatumBereich = nullptr;
    QComboBox *Cb_ImportDatums = nullptr;
    QCalendarWidget *Mc_From = nullptr;
    QCalendarWidget *Mc_To = nullptr;
    QLabel *Lbl_From_ = nullptr;
    QLabel *Lbl_To_ = nullptr;
    QAction *Action_Ok = nullptr;
    QAction *Action_Cancel = nullptr;

private:
    void UpdateLabels();
    void Cb_ImportDatumBereichChange(int index);
    void Cb_ImportDatumsChange(int index);
};

class TDlgSucheUmkreis : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgSucheUmkreis(int radius, const ZCoordField &latitude, const ZCoordField &longitude, QWidget *parent = nullptr);
    // The edit's kilometres in whole metres.
    int Radius() const;

    TBDBFloatEdit *Edit_Umkreis = nullptr;
    QLabel *Label_Latitude_ = nullptr;
    QLabel *Label_Longitude_ = nullptr;
    QWidget *FocusPanel = nullptr;
    QAction *Action_Ok = nullptr;
    QAction *Action_Cancel = nullptr;

private:
    void Action_OkExecute();
};
