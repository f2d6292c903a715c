#pragma once
// What the user reads of a form's named components, keyed as the language file keeps them, and
// the lines a form lacks: a text the design has and the language file has not shows empty.
#include "Language.h"
#include "OrvenaBaseDialog.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QRadioButton>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

struct ZShownText
{
    QString Item;
    QString Text;
};

inline QList<ZShownText> ShownFormTexts(const QWidget &form)
{
    QList<ZShownText> texts{{QStringLiteral("Caption"), form.windowTitle()}};
    for (QObject *component : form.findChildren<QObject *>()) {
        const QString name = component->objectName();
        if (name.isEmpty() || name.endsWith(QLatin1Char('_')) || name.startsWith(QLatin1String("qt_")))
            continue;
        if (auto *action = qobject_cast<QAction *>(component)) {
            if (action->isSeparator())
                continue;
            texts.append({name, action->text()});
            texts.append({name + QStringLiteral("__hint__"), action->toolTip()});
        } else if (auto *view = qobject_cast<QAbstractItemView *>(component)) {
            if (const QAbstractItemModel *model = view->model())
                for (int i = 0; i < model->columnCount(); ++i)
                    if (!(qobject_cast<QTreeView *>(view) && static_cast<QTreeView *>(view)->isHeaderHidden()))
                        texts.append({QStringLiteral("%1__%2__").arg(name).arg(i),
                                      model->headerData(i, Qt::Horizontal).toString()});
        } else if (auto *label = qobject_cast<QLabel *>(component)) {
            texts.append({name, label->text()});
        } else if (auto *box = qobject_cast<QGroupBox *>(component)) {
            texts.append({name, box->title()});
            // A radio group's items are its unnamed radio buttons.
            int item = 0;
            for (QRadioButton *radio : box->findChildren<QRadioButton *>())
                if (radio->objectName().isEmpty())
                    texts.append({QStringLiteral("%1__%2__").arg(name).arg(item++), radio->text()});
        } else if (auto *combo = qobject_cast<QComboBox *>(component)) {
            for (int i = 0; i < combo->count(); ++i)
                texts.append({QStringLiteral("%1__%2__").arg(name).arg(i), combo->itemText(i)});
        } else if (auto *button = qobject_cast<QAbstractButton *>(component)) {
            // Buttons of a tool bar and those that show an action take the action's texts.
            auto *tool = qobject_cast<QToolButton *>(button);
            if (!qobject_cast<QToolBar *>(button->parent()) && !(tool && tool->defaultAction()))
                texts.append({name, button->text()});
        } else if (auto *page = qobject_cast<QWidget *>(component)) {
            auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
            auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
            const int index = tabs ? tabs->indexOf(page) : -1;
            if (index >= 0)
                texts.append({name, tabs->tabText(index)});
        }
    }
    return texts;
}

// The language file lines ("Form,Item,Text") the shown form lacks, compared with its design,
// and the designed texts the translation left standing where the file has a line of its own: a
// component the translation does not reach keeps its design's text, which would pass for
// translated unless compared with the file.
inline QStringList MissingFormLines(const QWidget &design, const QWidget &shown)
{
    const QList<ZShownText> designTexts = ShownFormTexts(design);
    const QList<ZShownText> shownTexts = ShownFormTexts(shown);
    if (designTexts.size() != shownTexts.size())
        return {QStringLiteral("%1: %2 texts designed, %3 shown")
                    .arg(design.objectName())
                    .arg(designTexts.size())
                    .arg(shownTexts.size())};
    // The translation leaves a designed text standing where the file has no line for it, so the
    // shown text alone no longer tells a missing line: the form names the items it kept.
    const QStringList kept = shown.property(kFormTextsKeptProperty).toStringList();
    QStringList missing;
    for (int i = 0; i < designTexts.size(); ++i) {
        const QString &designed = designTexts[i].Text;
        const QString line = GetFormText(design.objectName(), designTexts[i].Item);
        if (!line.isEmpty() && shownTexts[i].Text == designed && line != designed) {
            missing.append(QStringLiteral("%1,%2: designed text \"%3\" kept, not translated")
                               .arg(design.objectName(), designTexts[i].Item, designed));
            continue;
        }
        if (designed.isEmpty() || (!shownTexts[i].Text.isEmpty() && !kept.contains(designTexts[i].Item)))
            continue;
        QString text = designTexts[i].Text;
        text.replace(QLatin1Char('\n'), QStringLiteral("#10"));
        if (text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char(',')))
            text = QLatin1Char('"') + text + QLatin1Char('"');
        missing.append(design.objectName() + QLatin1Char(',') + designTexts[i].Item + QLatin1Char(',') + text);
    }
    return missing;
}

// Makes a form as designed (false) or translated as its entry routine makes it (true); the
// caller owns it.
using ZFormMaker = std::function<QWidget *(bool translated)>;

// The maker of the form T(args...).
template <class T, class... Args> ZFormMaker FormMaker(Args... args)
{
    return [=](bool translated) -> QWidget * {
        T *form = new T(args...);
        if (translated)
            form->translate();
        return form;
    };
}

// The check that every text the form shows comes from the language file: it fails with the
// lines the file lacks. The translated form goes back for the caller's own checks.
inline std::unique_ptr<QWidget> ExpectFormTextsFromLanguageFile(const ZFormMaker &make)
{
    const std::unique_ptr<QWidget> design(make(false));
    std::unique_ptr<QWidget> shown(make(true));
    if (!design || !shown) {
        ADD_FAILURE() << "the form was not made";
        return shown;
    }
    const QStringList missing = MissingFormLines(*design, *shown);
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " lines missing:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
    return shown;
}

// The same for the form T(args...), given back as what it is.
template <class T, class... Args> std::unique_ptr<T> ExpectFormTextsOf(Args... args)
{
    std::unique_ptr<QWidget> shown = ExpectFormTextsFromLanguageFile(FormMaker<T>(args...));
    return std::unique_ptr<T>(static_cast<T *>(shown.release()));
}

// A table of forms, each named in its failure.
struct ZFormTextCase
{
    QString Name;
    ZFormMaker Make;
};

inline void ExpectFormTextsOfEach(const QList<ZFormTextCase> &cases)
{
    for (const ZFormTextCase &c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        ExpectFormTextsFromLanguageFile(c.Make);
    }
}
