/*
 * Edits the three-level sort order in the global BrowserSortOrder, which holds two values per
 * level: the column type, then the direction, with 1 for descending. The constructor builds one
 * group per level and preselects it from that array. Only OK writes the array, so cancelling
 * leaves it as it was. The Delete key empties a combo, which OK stores as type 0.
 */
#include "browser/DlgBrowserSortieren.h"

#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "database/DataBase.h"
#include "entities/Bild.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column types run from 1 to this count inclusive, which leaves 0 free for a level without a key.
// They are stored as uint8_t, so the count must not exceed 255.
constexpr int kColumnTypeCount = 46;

QRadioButton *NewRadio(QWidget *parent, const QString &name, const char *text)
{
    auto *radio = new QRadioButton(QString::fromUtf8(text), parent);
    radio->setObjectName(name);
    return radio;
}

} // namespace

TDlgBrowserSortieren::TDlgBrowserSortieren(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgBrowserSortieren"), parent)
{
    setWindowTitle(QStringLiteral("Sortieren"));
    auto *layout = new QVBoxLayout(this);

    const ZBild probe(DataBase);
    QList<std::pair<QString, int>> titles;
    for (int type = 1; type <= kColumnTypeCount; ++type)
        titles.append({probe.GetColumnValue(ZBild::ColumnTitle, type), type});
    // Titles compare by character code, so one beginning with an umlaut comes after those
    // beginning with Z. Equal titles stay in the order of their types.
    std::stable_sort(titles.begin(), titles.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    // The addresses of the member pointers let one loop build all three groups and still fill the
    // named members. The order of the rows must match the levels in BrowserSortOrder and in Combos
    // and Ascending.
    const struct
    {
        const char *Name;
        const char *Title;
        QGroupBox **Box;
        QComboBox **Combo;
        QRadioButton **Up;
        QRadioButton **Down;
    } keys[] = {
        {"SortFirst", "Sortieren nach", &Gb_SortFirst, &Cb_SortFirst_, &Rb_SortFirst_Ascending, &Rb_SortFirst_Descending},
        {"SortNext", "Anschließend nach", &Gb_SortNext, &Cb_SortNext_, &Rb_SortNext_Ascending, &Rb_SortNext_Descending},
        {"SortLast", "Zuletzt nach", &Gb_SortLast, &Cb_SortLast_, &Rb_SortLast_Ascending, &Rb_SortLast_Descending},
    };
    int key = 0;
    for (const auto &k : keys) {
        const QString name = QLatin1String(k.Name);
        auto *box = new QGroupBox(QString::fromUtf8(k.Title), this);
        box->setObjectName(QStringLiteral("Gb_") + name);
        auto *combo = new QComboBox(box);
        combo->setObjectName(QStringLiteral("Cb_") + name + QLatin1Char('_'));
        for (const auto &[title, type] : titles)
            combo->addItem(title, type);
        combo->installEventFilter(this);
        // Radio buttons exclude each other among the children of one parent, so each pair needs
        // its own group box as parent to be independent of the other levels.
        auto *up = NewRadio(box, QStringLiteral("Rb_") + name + QStringLiteral("_Ascending"), "Aufsteigend");
        auto *down = NewRadio(box, QStringLiteral("Rb_") + name + QStringLiteral("_Descending"), "Absteigend");
        auto *row = new QHBoxLayout(box);
        row->addWidget(combo, 1);
        row->addWidget(up);
        row->addWidget(down);
        layout->addWidget(box);
        *k.Box = box;
        *k.Combo = combo;
        *k.Up = up;
        *k.Down = down;

        // The second level, key 1, reads entries 2 and 3. A type that is not in the list, such as
        // 0, makes findData return -1, which leaves the combo empty; a direction other than 1
        // selects ascending.
        combo->setCurrentIndex(combo->findData(static_cast<int>(BrowserSortOrder[2 * key])));
        (BrowserSortOrder[2 * key + 1] == 1 ? down : up)->setChecked(true);
        ++key;
    }

    Action_Okay = new QAction(QStringLiteral("OK"), this);
    Action_Okay->setObjectName(QStringLiteral("Action_Okay"));
    Action_Cancel = new QAction(QStringLiteral("Abbrechen"), this);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    connect(Action_Okay, &QAction::triggered, this, &TDlgBrowserSortieren::Action_OkayExecute);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    for (QAction *action : {Action_Okay, Action_Cancel}) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

bool TDlgBrowserSortieren::eventFilter(QObject *watched, QEvent *event)
{
    auto *combo = qobject_cast<QComboBox *>(watched);
    if (combo && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Clearing the selection emits the combo's change signals, as a choice would.
        combo->setCurrentIndex(-1);
        // The combo never sees the key press, since a filter that returns true ends the delivery
        // of the event.
        return true;
    }
    return TDlgOrvena::eventFilter(watched, event);
}

void TDlgBrowserSortieren::Action_OkayExecute()
{
    const auto combos = Combos();
    const auto ascending = Ascending();
    for (size_t key = 0; key < 3; ++key) {
        const int index = combos[key]->currentIndex();
        // A cleared level keeps its place and the later ones do not move up. Type 12, descending,
        // on the second level writes 12 to entry 2 and 1 to entry 3.
        BrowserSortOrder[2 * key] = static_cast<uint8_t>(index < 0 ? 0 : combos[key]->itemData(index).toInt());
        BrowserSortOrder[2 * key + 1] = ascending[key]->isChecked() ? 0 : 1;
    }
    accept();
}

bool ExecuteBrowserSort()
{
    QPointer<TDlgBrowserSortieren> dialog = TDlgOrvena::create<TDlgBrowserSortieren>(ActiveOwnerForm());
    // The result is taken before the dialog is deleted; closing it in another way than by OK gives
    // false.
    const bool ok = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    return ok;
}
