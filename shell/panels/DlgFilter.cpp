// The filter panel's pages, their lists and the five filters.
#include "panels/DlgFilter.h"

#include "explorer/Explorer.h"
#include "GloVar.h"
#include "Language.h"
#include "window/Main.h"
#include "PrgConfig.h"
#include "database/DataBase.h"

#include <QCalendarWidget>
#include <QDockWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The constructor does not set this pointer, so whoever makes the panel assigns it; the destructor
// takes it back.
TDlgFilter *DlgFilter = nullptr;

namespace {

// Numbers of language texts for the dock's title. The second text gets the count of active filters
// as its argument.
constexpr int kNoFilterText = 360;
constexpr int kActiveFiltersText = 361;
constexpr int kActiveImage = 125;
constexpr int kInactiveImage = 126;

// Roles from Qt::UserRole upward are free for the application, so the record's key and level sit
// beside the caption and the check state without touching them.
constexpr int KeyRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;

QToolButton *Button(QWidget *parent, const char *name, const char *caption, bool checkable = false)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromUtf8(caption));
    // A checkable button changes its state before it emits clicked, so the handlers below read the
    // new state from isChecked().
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QListWidget *List(QWidget *parent, const char *name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stops the caption from being edited in place. Ticking still works, because that depends on
    // the item's flags and not on the edit triggers.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

QCalendarWidget *Calendar(QWidget *parent, const char *name)
{
    auto *calendar = new QCalendarWidget(parent);
    calendar->setObjectName(QString::fromLatin1(name));
    // ISO weeks begin on Monday; with another first day a row would not match the week number in
    // front of it.
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    // Today looks like any other day.
    calendar->setDateTextFormat(QDate::currentDate(), QTextCharFormat());
    return calendar;
}

// Changes the ticks only and leaves the filter alone. The buttons that call it are disabled while
// their list's filter is on, so the ticks can't drift away from a running filter.
void SetAllChecked(QListWidget *list, bool checked)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Returns the keys in row order, as FillList stored them; an empty result means nothing is ticked,
// which the filter handlers take as a reason to stay off.
QStringList CheckedKeys(const QListWidget *list)
{
    QStringList keys;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked)
            keys.append(list->item(row)->data(KeyRole).toString());
    return keys;
}

// Tested before the queries here: DataBase itself may be null, and it may exist without a backend.
bool FilterDatabaseOpen()
{
    return DataBase && DataBase->Backend();
}

} // namespace

// One of the three filters by assigned records.
struct TDlgFilter::ZKeyFilter
{
    // Both the request and the answer: its check state says what the user wants, and
    // KeyFilterClick unchecks it again when no filter comes about.
    QToolButton *Active;
    QListWidget *List;
    QList<QToolButton *> Buttons;
    // Table and column are put into the SQL text as they are, so they must be fixed identifiers
    // from the code; only the record keys go in as bound values.
    const char *Table;
    const char *Column;
    std::optional<QStringList> TDlgExplorer::*Keys;
};

// Makes just an empty layout and waits for the dock; the page pointers stay null until MakePages
// runs. The layout has to exist by then, because BuildPages adds the tab widget to it.
TDlgFilter::TDlgFilter(QWidget *parent) : TDlgImageDockWindow(QStringLiteral("DlgFilter"), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The main window moves the docks of the tabs behind out of sight instead of hiding them: the
    // panel gets shown with the window, and its tab coming to the front is what tells.
    if (QDockWidget *dock = DockPanel())
        connect(dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
            if (visible)
                MakePages();
        });
}

// The pages are made when the panel is first seen: behind the preview's tab, which is in front
// at start, they cost the start a third of the main window's making (the two calendars half of
// that), and until then every filter is off and every list empty.
void TDlgFilter::MakePages()
{
    // Both the dock's signal and showEvent lead here, and the signal comes again whenever the tab
    // returns to the front. PageControl doubles as the mark that the pages exist, which the other
    // methods test as well.
    if (PageControl)
        return;
    BuildPages();
    // Made while the panel is shown already: they show with it.
    if (isVisible())
        PageControl->show();
}

// Runs once, through MakePages. First the five pages are made, then the signals connected, then
// the kept dates put into the calendars, and last the texts translated. PageControl is not shown
// before all this is done, so the Show events reach eventFilter only when the sheet and list
// pointers are set.
void TDlgFilter::BuildPages()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout()->addWidget(PageControl);

    // A page with its list, its three list buttons and its active button.
    auto listPage = [this](const char *sheet, const char *caption, const char *listName, QListWidget *&list,
                           std::initializer_list<QToolButton **> buttons, std::initializer_list<const char *> names,
                           QToolButton *&active, const char *activeName) {
        auto *page = new QWidget(PageControl);
        page->setObjectName(QString::fromLatin1(sheet));
        auto *pageLayout = new QVBoxLayout(page);
        auto *bar = new QHBoxLayout;
        // Captions, object names and button pointers run in step, so the three sequences need the
        // same length and order: the first button gets "Alle", the second "Keine", the third
        // "Aktualisieren".
        const char *const captions[] = {"Alle", "Keine", "Aktualisieren"};
        auto name = names.begin();
        int index = 0;
        for (QToolButton **button : buttons) {
            *button = Button(page, *name++, captions[index++]);
            bar->addWidget(*button);
        }
        bar->addStretch();
        active = Button(page, activeName, "Filter aktivieren", true);
        bar->addWidget(active);
        pageLayout->addLayout(bar);
        // The object name is more than a label: RemoveFilterItem finds the list by it.
        list = List(page, listName);
        pageLayout->addWidget(list);
        PageControl->addTab(page, QString::fromUtf8(caption));
        // Lets eventFilter see the page's Show event and fill the list on demand, so a page that
        // is never opened costs no query.
        page->installEventFilter(this);
        return page;
    };

    Sheet_Qualitaetsstufen = listPage("Sheet_Qualitaetsstufen", "Qualitätsstufen", "Lv_Qualitaeten", Lv_Qualitaeten,
                                      {&TBtn_AlleQualitaetsstufen, &TBtn_KeineQualitaetsstufen, &TBtn_QualitAktualisieren},
                                      {"TBtn_AlleQualitaetsstufen", "TBtn_KeineQualitaetsstufen", "TBtn_QualitAktualisieren"},
                                      TBtn_QualityFilterActive, "TBtn_QualityFilterActive");

    // Built by hand, as it has no list: it needs neither the list buttons nor the event filter.
    Sheet_Datumsbereich = new QWidget(PageControl);
    Sheet_Datumsbereich->setObjectName(QStringLiteral("Sheet_Datumsbereich"));
    {
        auto *pageLayout = new QVBoxLayout(Sheet_Datumsbereich);
        auto *bar = new QHBoxLayout;
        bar->addStretch();
        TBtn_DateFilterActive = Button(Sheet_Datumsbereich, "TBtn_DateFilterActive", "Filter aktivieren", true);
        bar->addWidget(TBtn_DateFilterActive);
        pageLayout->addLayout(bar);
        // Two calendars are taller than a docked panel may be: they scroll, so the panel does
        // not push the browser aside.
        auto *scroll = new QScrollArea(Sheet_Datumsbereich);
        scroll->setObjectName(QStringLiteral("Scb_Dates_"));
        // The inner widget follows the width of the scroll area; otherwise it would stay at its
        // own size when the panel is made wider.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *dates = new QWidget(scroll);
        auto *datesLayout = new QVBoxLayout(dates);
        datesLayout->setContentsMargins(0, 0, 0, 0);
        auto *from = new QLabel(QStringLiteral("Von:"), dates);
        from->setObjectName(QStringLiteral("Lbl_DateFrom"));
        datesLayout->addWidget(from);
        Mc_DateFrom = Calendar(dates, "Mc_DateFrom");
        datesLayout->addWidget(Mc_DateFrom);
        auto *to = new QLabel(QStringLiteral("Bis:"), dates);
        to->setObjectName(QStringLiteral("Lbl_DateTo"));
        datesLayout->addWidget(to);
        Mc_DateTo = Calendar(dates, "Mc_DateTo");
        datesLayout->addWidget(Mc_DateTo);
        datesLayout->addStretch();
        // The scroll area takes ownership here. The inner layout is set before, as QScrollArea
        // requires for the content to show.
        scroll->setWidget(dates);
        pageLayout->addWidget(scroll);
    }
    PageControl->addTab(Sheet_Datumsbereich, QStringLiteral("Datumsbereich"));

    Sheet_Personen = listPage("Sheet_Personen", "Personen", "Lv_Personen", Lv_Personen,
                              {&TBtn_AllePersonen, &TBtn_KeinePersonen, &TBtn_PersonenAktualisieren},
                              {"TBtn_AllePersonen", "TBtn_KeinePersonen", "TBtn_PersonenAktualisieren"},
                              TBtn_PersonenFilterActive, "TBtn_PersonenFilterActive");
    Sheet_Objekte = listPage("Sheet_Objekte", "Objekte", "Lv_Objekte", Lv_Objekte,
                             {&TBtn_AlleObjekte, &TBtn_KeineObjekte, &TBtn_ObjekteAktualisieren},
                             {"TBtn_AlleObjekte", "TBtn_KeineObjekte", "TBtn_ObjekteAktualisieren"},
                             TBtn_ObjekteFilterActive, "TBtn_ObjekteFilterActive");
    Sheet_Tiere = listPage("Sheet_Tiere", "Tiere", "Lv_Tiere", Lv_Tiere,
                           {&TBtn_AlleTiere, &TBtn_KeineTiere, &TBtn_TiereAktualisieren},
                           {"TBtn_AlleTiere", "TBtn_KeineTiere", "TBtn_TiereAktualisieren"}, TBtn_TiereFilterActive,
                           "TBtn_TiereFilterActive");

    const std::pair<QToolButton *, QListWidget *> all[] = {
        {TBtn_AlleQualitaetsstufen, Lv_Qualitaeten}, {TBtn_AllePersonen, Lv_Personen},
        {TBtn_AlleObjekte, Lv_Objekte},              {TBtn_AlleTiere, Lv_Tiere}};
    // The init capture copies the list pointer into the lambda. The array of pairs is local and
    // long gone when the click arrives.
    for (const auto &[button, list] : all)
        connect(button, &QToolButton::clicked, this, [list = list] { SetAllChecked(list, true); });
    const std::pair<QToolButton *, QListWidget *> none[] = {
        {TBtn_KeineQualitaetsstufen, Lv_Qualitaeten}, {TBtn_KeinePersonen, Lv_Personen},
        {TBtn_KeineObjekte, Lv_Objekte},              {TBtn_KeineTiere, Lv_Tiere}};
    for (const auto &[button, list] : none)
        connect(button, &QToolButton::clicked, this, [list = list] { SetAllChecked(list, false); });
    connect(TBtn_QualitAktualisieren, &QToolButton::clicked, this, &TDlgFilter::TBtn_QualitAktualisierenClick);
    connect(TBtn_PersonenAktualisieren, &QToolButton::clicked, this, &TDlgFilter::TBtn_PersonenAktualisierenClick);
    connect(TBtn_ObjekteAktualisieren, &QToolButton::clicked, this, &TDlgFilter::TBtn_ObjekteAktualisierenClick);
    connect(TBtn_TiereAktualisieren, &QToolButton::clicked, this, &TDlgFilter::TBtn_TiereAktualisierenClick);
    // A filter the user switches changes what the listed node shows: it is listed again. A
    // closing database resets the filters through the handlers themselves and lists nothing.
    const auto switched = [this](void (TDlgFilter::*handler)()) {
        // The handler runs first, because it may uncheck the button again or change the explorer's
        // key list; the listing afterwards must see the final state. The member pointer is
        // captured by value, since the outer call has returned by then.
        return [this, handler] {
            (this->*handler)();
            if (TDlgExplorer *explorer = Explorer())
                explorer->RelistShownNode();
        };
    };
    connect(TBtn_QualityFilterActive, &QToolButton::clicked, this, switched(&TDlgFilter::TBtn_QualityFilterActiveClick));
    connect(TBtn_DateFilterActive, &QToolButton::clicked, this, switched(&TDlgFilter::TBtn_DateFilterActiveClick));
    connect(TBtn_PersonenFilterActive, &QToolButton::clicked, this, switched(&TDlgFilter::TBtn_PersonenFilterActiveClick));
    connect(TBtn_ObjekteFilterActive, &QToolButton::clicked, this, switched(&TDlgFilter::TBtn_ObjekteFilterActiveClick));
    connect(TBtn_TiereFilterActive, &QToolButton::clicked, this, switched(&TDlgFilter::TBtn_TiereFilterActiveClick));
    // The calendar emits clicked for the user's mouse only, not for setSelectedDate, so dates
    // loaded from the settings are not written straight back to them.
    connect(Mc_DateFrom, &QCalendarWidget::clicked, this, [](QDate date) {
        if (Config)
            Config->SetFromDate(date);
    });
    connect(Mc_DateTo, &QCalendarWidget::clicked, this, [](QDate date) {
        if (Config)
            Config->SetToDate(date);
    });
    // Brings in what LoadDates received before the calendars existed. From here on the calendars
    // hold the valid dates, and DateFrom and DateTo read them there.
    if (FDateFrom.isValid())
        Mc_DateFrom->setSelectedDate(FDateFrom);
    if (FDateTo.isValid())
        Mc_DateTo->setSelectedDate(FDateTo);
    // Comes last, so that the new tabs and buttons are already in the panel when it is handed to
    // TranslateForm.
    if (Translated())
        TranslateForm(this);
}

// Without a dock there is no visibility signal to wait for, so showing the panel is itself the
// sign to make the pages. With a dock whose tab is behind, this does nothing yet and the signal
// connected in the constructor does it later.
void TDlgFilter::showEvent(QShowEvent *event)
{
    if (!DockPanel() || DockVisible())
        MakePages();
    TDlgImageDockWindow::showEvent(event);
}

// The two global pointers are cleared only if they still point to this panel; another one may have
// taken its place, and its registration must survive.
TDlgFilter::~TDlgFilter()
{
    if (FilterPanelLink() == this)
        SetFilterPanelLink(nullptr);
    if (DlgFilter == this)
        DlgFilter = nullptr;
}

// An explorer set through SetExplorer goes before the global one. Both may be null, so callers
// test the result.
TDlgExplorer *TDlgFilter::Explorer() const
{
    return FExplorer ? FExplorer : DlgExplorer;
}

void TDlgFilter::LoadDates(const QDate &from, const QDate &to)
{
    // A calendar keeps its date for an invalid one; so do the dates kept for the calendars.
    if (from.isValid())
        FDateFrom = from;
    if (to.isValid())
        FDateTo = to;
    // Before the pages exist the kept dates are all there is, and BuildPages hands them on later.
    if (!PageControl)
        return;
    Mc_DateFrom->setSelectedDate(from);
    Mc_DateTo->setSelectedDate(to);
}

bool TDlgFilter::eventFilter(QObject *watched, QEvent *event)
{
    // A page shown with its list still empty fills it.
    if (event->type() == QEvent::Show) {
        // An empty list is the only sign for "not loaded yet". That covers the first visit as well
        // as the first one after ResetFilters; a table without records is simply queried again at
        // the next visit.
        if (watched == Sheet_Qualitaetsstufen && Lv_Qualitaeten->count() == 0)
            TBtn_QualitAktualisierenClick();
        else if (watched == Sheet_Personen && Lv_Personen->count() == 0)
            TBtn_PersonenAktualisierenClick();
        else if (watched == Sheet_Objekte && Lv_Objekte->count() == 0)
            TBtn_ObjekteAktualisierenClick();
        else if (watched == Sheet_Tiere && Lv_Tiere->count() == 0)
            TBtn_TiereAktualisierenClick();
    }
    // The event is passed on after the filling, so the page still handles its own Show event.
    return TDlgImageDockWindow::eventFilter(watched, event);
}

// ---- the lists ----

void TDlgFilter::FillList(QListWidget *list, const char *table, bool withLevel)
{
    // Without an open database the list keeps what it has; it is not cleared.
    if (!FilterDatabaseOpen())
        return;
    // Spares a repaint for each added row. It has to be switched on again at the end, so an early
    // return between the two calls would leave the list frozen.
    list->setUpdatesEnabled(false);
    // Clearing drops the ticks too: after a refresh everything is unticked.
    list->clear();
    struct ZRow
    {
        QString Key;
        QString Caption;
        int Level;
    };
    std::vector<ZRow> rows;
    // The third column exists only with a level, so column 2 may be read only in that case.
    const QString select = withLevel ? QStringLiteral("select ukey, caption, stufe from %1")
                                     : QStringLiteral("select ukey, caption from %1");
    // The table names are the registry's own.
    DataBase->RunSelect(QString::fromLatin1(table), {select.arg(QString::fromLatin1(table)), {}}, [&](const ZDataRow &row) {
        // A null column becomes an empty string, and a level that is null or not a number becomes
        // 0. The key is trimmed here, so later comparisons must use the trimmed form.
        rows.push_back({row.ColumnText(0).value_or(QString()).trimmed(), row.ColumnText(1).value_or(QString()),
                        withLevel ? row.ColumnText(2).value_or(QString()).toInt() : 0});
        return true;
    });
    // A stable sort keeps the order of the query among equals: levels 2, 1, 2 come out as the
    // second, the first and the third row.
    if (withLevel)
        std::stable_sort(rows.begin(), rows.end(), [](const ZRow &a, const ZRow &b) { return a.Level < b.Level; });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ZRow &a, const ZRow &b) { return QString::localeAwareCompare(a.Caption, b.Caption) < 0; });
    for (const ZRow &row : rows) {
        // Constructing the item with the list appends it and gives it to the list, which deletes
        // it in clear().
        auto *item = new QListWidgetItem(row.Caption, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Needed even for an unticked item: without a stored check state the view draws no box.
        item->setCheckState(Qt::Unchecked);
        item->setData(KeyRole, row.Key);
        item->setData(LevelRole, row.Level);
    }
    list->setUpdatesEnabled(true);
}

void TDlgFilter::TBtn_QualitAktualisierenClick()
{
    FillList(Lv_Qualitaeten, "qualitaeten", true);
}

void TDlgFilter::TBtn_PersonenAktualisierenClick()
{
    FillList(Lv_Personen, "personen", false);
}

void TDlgFilter::TBtn_ObjekteAktualisierenClick()
{
    FillList(Lv_Objekte, "objekte", false);
}

void TDlgFilter::TBtn_TiereAktualisierenClick()
{
    FillList(Lv_Tiere, "tiere", false);
}

void TDlgFilter::RemoveFilterItem(const QString &listName, const QString &key)
{
    // Without pages there are no lists, and the record will be missing anyway when the list is
    // first read.
    if (!PageControl)
        return;
    for (QListWidget *list : {Lv_Qualitaeten, Lv_Personen, Lv_Objekte, Lv_Tiere}) {
        if (list->objectName() != listName)
            continue;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(KeyRole).toString() == key) {
                // takeItem only removes the item and passes ownership to the caller, hence the
                // delete. The loop ends at once, since the rows behind have moved up by one.
                delete list->takeItem(row);
                return;
            }
    }
}

// ---- the filters ----

void TDlgFilter::TBtn_QualityFilterActiveClick()
{
    const QList<QWidget *> controls{Lv_Qualitaeten, TBtn_AlleQualitaetsstufen, TBtn_KeineQualitaetsstufen,
                                    TBtn_QualitAktualisieren};
    // Everything is enabled first and disabled again only if the filter really stays on, so the
    // other ways through the method need no cleanup.
    for (QWidget *control : controls)
        control->setEnabled(true);
    if (TBtn_QualityFilterActive->isChecked()) {
        if (!CheckedKeys(Lv_Qualitaeten).isEmpty()) {
            // The selection that made the filter stays as it is while the filter is on.
            for (QWidget *control : controls)
                control->setEnabled(false);
        } else {
            // A quality filter without a ticked level is refused. setChecked emits no clicked, so
            // this does not call the handler again.
            TBtn_QualityFilterActive->setChecked(false);
        }
    }
    UpdateCaption();
}

void TDlgFilter::TBtn_DateFilterActiveClick()
{
    // Nothing to prepare: the explorer asks for the state and the two dates through
    // DateFilterActive, DateFrom and DateTo.
    UpdateCaption();
}

// Turns the ticked records into a list of picture keys for the explorer. A picture must carry all
// ticked records, not just one. Switched off, nothing ticked, no database or no matching picture
// all end the same way: button unchecked, key list taken away, controls enabled. Only a result
// with at least one picture locks the controls.
void TDlgFilter::KeyFilterClick(const ZKeyFilter &filter)
{
    filter.List->setEnabled(true);
    for (QToolButton *button : filter.Buttons)
        button->setEnabled(true);
    TDlgExplorer *explorer = Explorer();
    // nullopt stands for "no filter", which is different from an empty list. Through the member
    // pointer the same code serves persons, objects and animals.
    auto setKeys = [&](std::optional<QStringList> keys) {
        if (explorer)
            explorer->*filter.Keys = std::move(keys);
    };
    // This way out comes before any query, so ResetFilters can use it when the database is already
    // gone.
    if (!filter.Active->isChecked()) {
        setKeys(std::nullopt);
        UpdateCaption();
        return;
    }
    const QStringList checked = CheckedKeys(filter.List);
    if (checked.isEmpty() || !FilterDatabaseOpen()) {
        filter.Active->setChecked(false);
        setKeys(std::nullopt);
        UpdateCaption();
        return;
    }
    const QString column = QString::fromLatin1(filter.Column);
    QStringList conditions;
    QVariantList values;
    // One condition and one value per key, in the same order, because the values are bound to the
    // question marks by position. The blank at the end of a condition separates the last one from
    // "group by".
    for (const QString &key : checked) {
        conditions.append(QStringLiteral("(%1 = ?) ").arg(column));
        values.append(key);
    }
    // Counting the different records a picture carries, not its rows: a record assigned twice
    // would otherwise stand in for one that is missing.
    const QString select = QStringLiteral("select bild, count(distinct %1) from %2 where %3group by bild having count(distinct %1) = %4")
                               .arg(column, QString::fromLatin1(filter.Table), conditions.join(QStringLiteral(" or ")))
                               .arg(checked.size());
    // With A and B ticked, the where clause lets rows with A or B through and %4 becomes 2. A
    // picture with rows A and B counts 2 and is kept; one with only A counts 1 and is dropped.
    QStringList keys;
    DataBase->RunSelect(QString::fromLatin1(filter.Table), {select, values}, [&keys](const ZDataRow &row) {
        keys.append(row.ColumnText(0).value_or(QString()).trimmed());
        return true;
    });
    // If no picture carries all ticked records, the filter goes off again instead of leaving the
    // browser empty.
    if (keys.isEmpty()) {
        filter.Active->setChecked(false);
        setKeys(std::nullopt);
        UpdateCaption();
        return;
    }
    // std::unique removes equal neighbours only, so the sort must come first. The query groups by
    // picture, but trimming may still make two keys equal.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    setKeys(std::move(keys));
    // Locked from here on, because the explorer holds a finished result: new ticks would not
    // change it until the filter is switched off and on again.
    filter.List->setEnabled(false);
    for (QToolButton *button : filter.Buttons)
        button->setEnabled(false);
    UpdateCaption();
}

void TDlgFilter::TBtn_PersonenFilterActiveClick()
{
    KeyFilterClick({TBtn_PersonenFilterActive, Lv_Personen,
                    {TBtn_AllePersonen, TBtn_KeinePersonen, TBtn_PersonenAktualisieren}, "bildpersonen", "person",
                    &TDlgExplorer::PersonFilterKeys});
}

void TDlgFilter::TBtn_ObjekteFilterActiveClick()
{
    KeyFilterClick({TBtn_ObjekteFilterActive, Lv_Objekte, {TBtn_AlleObjekte, TBtn_KeineObjekte, TBtn_ObjekteAktualisieren},
                    "bildobjekte", "objekt", &TDlgExplorer::ObjectFilterKeys});
}

void TDlgFilter::TBtn_TiereFilterActiveClick()
{
    KeyFilterClick({TBtn_TiereFilterActive, Lv_Tiere, {TBtn_AlleTiere, TBtn_KeineTiere, TBtn_TiereAktualisieren},
                    "bildtiere", "tier", &TDlgExplorer::AnimalFilterKeys});
}

void TDlgFilter::ResetFilters()
{
    if (!PageControl) {
        // No filter was ever on: what the handlers would do for each is to take the key lists
        // from the explorer and put the caption right.
        if (TDlgExplorer *explorer = Explorer()) {
            explorer->PersonFilterKeys.reset();
            explorer->ObjectFilterKeys.reset();
            explorer->AnimalFilterKeys.reset();
        }
        UpdateCaption();
        return;
    }
    const std::pair<QToolButton *, void (TDlgFilter::*)()> filters[] = {
        {TBtn_DateFilterActive, &TDlgFilter::TBtn_DateFilterActiveClick},
        {TBtn_QualityFilterActive, &TDlgFilter::TBtn_QualityFilterActiveClick},
        {TBtn_PersonenFilterActive, &TDlgFilter::TBtn_PersonenFilterActiveClick},
        {TBtn_ObjekteFilterActive, &TDlgFilter::TBtn_ObjekteFilterActiveClick},
        {TBtn_TiereFilterActive, &TDlgFilter::TBtn_TiereFilterActiveClick},
    };
    for (const auto &[button, click] : filters) {
        // The handlers read the button, so it must be unchecked first. setChecked alone would not
        // run them, as it emits no clicked.
        button->setChecked(false);
        (this->*click)();
    }
    // Only after the handlers, which still work with the lists. Empty lists also make eventFilter
    // load them anew when their page is next shown.
    for (QListWidget *list : {Lv_Qualitaeten, Lv_Personen, Lv_Objekte, Lv_Tiere})
        list->clear();
}

int TDlgFilter::ActiveFilterCount() const
{
    // The button pointers are null until the pages are made, and no filter can be on before that.
    if (!PageControl)
        return 0;
    int count = 0;
    for (const QToolButton *button : {TBtn_QualityFilterActive, TBtn_DateFilterActive, TBtn_PersonenFilterActive,
                                      TBtn_ObjekteFilterActive, TBtn_TiereFilterActive})
        count += button->isChecked() ? 1 : 0;
    return count;
}

void TDlgFilter::UpdateCaption()
{
    // The count is shown on the dock alone; a panel without one has nothing to update.
    QDockWidget *dock = DockPanel();
    if (!dock)
        return;
    const int active = ActiveFilterCount();
    dock->setWindowTitle(active > 0 ? FormatLangText(kActiveFiltersText, {active}) : GetLangText(kNoFilterText));
    // The icons come from the main window, so without it only the title changes.
    if (MainForm)
        dock->setWindowIcon(MainForm->Images.Icon(active > 0 ? kActiveImage : kInactiveImage));
}

// ---- what the explorer reads ----

bool TDlgFilter::QualityFilterActive() const
{
    // The order matters: PageControl is tested first, so the null button is never touched.
    // DateFilterActive does the same.
    return PageControl && TBtn_QualityFilterActive->isChecked();
}

QStringList TDlgFilter::CheckedQualityKeys() const
{
    // Read from the ticks at the moment of asking; no copy is kept. That is why the quality list
    // is locked while its filter is on.
    return PageControl ? CheckedKeys(Lv_Qualitaeten) : QStringList();
}

bool TDlgFilter::DateFilterActive() const
{
    return PageControl && TBtn_DateFilterActive->isChecked();
}

QDate TDlgFilter::DateFrom() const
{
    // A click in the calendar does not update FDateFrom, so once the pages exist only the calendar
    // has the current date. DateTo follows the same rule.
    return PageControl ? Mc_DateFrom->selectedDate() : FDateFrom;
}

QDate TDlgFilter::DateTo() const
{
    return PageControl ? Mc_DateTo->selectedDate() : FDateTo;
}
