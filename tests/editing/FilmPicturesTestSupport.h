#pragma once
// Pictures on one film of a real catalogue, for the dialogs that edit the word and topic rows
// of several pictures at once.
#include "PropertyDialogTestSupport.h"

#include "DialogTestSupport.h"

#include "entities/Bild.h"

#include <QStringList>

class FilmPicturesTest : public PropertyDialogTest
{
protected:
    // One picture per caption, at positions 1, 2, ... of a new film; their keys in that order.
    QStringList AddPictures(const QStringList &captions)
    {
        const int films = columndata::tFilme;
        const QString film = AddCaptionedRow(*FDb, films, QStringLiteral("Film"), [](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(1);
        });
        std::unique_ptr<ZDataRecord> filmRecord = FDb->GetTable(films)->FindByUkey(film);
        QStringList keys;
        int position = 0;
        for (const QString &caption : captions)
            keys.append(AddCaptionedRow(*FDb, columndata::tBilder, caption, [&](ZDataRecord &r) {
                r.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(filmRecord.get());
                r.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(++position);
            }));
        return keys;
    }

    std::unique_ptr<ZBild> LoadPicture(const QString &key)
    {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(columndata::tBilder)->FindByUkey(key);
        return std::unique_ptr<ZBild>(dynamic_cast<ZBild *>(record.release()));
    }

    // The dialog of type T through its entry routine for the pictures; act works on it once it
    // shows. The edit transaction has ended when the routine returns.
    template <class T>
    void RunPictureDialog(void (*execute)(const QStringList &), const QStringList &pictures,
                          const std::function<void(T &)> &act)
    {
        bool shown = false;
        WhenShown<T>([&](T &dialog) {
            shown = true;
            act(dialog);
        });
        execute(pictures);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(DataBase->InTransaction());
    }

    // The texts of a list's rows, top to bottom.
    static QStringList RowTexts(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(parent); ++row)
            texts.append(model.index(row, 0, parent).data().toString());
        return texts;
    }

    // Ticks the rows of the texts.
    static void Tick(QAbstractItemModel &model, const QStringList &texts)
    {
        for (int row = 0; row < model.rowCount(); ++row)
            if (texts.contains(model.index(row, 0).data().toString()))
                model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }

    // Whether every row of the list carries a check box.
    static bool AllCheckable(const QAbstractItemModel &model)
    {
        for (int row = 0; row < model.rowCount(); ++row)
            if (!(model.flags(model.index(row, 0)) & Qt::ItemIsUserCheckable))
                return false;
        return model.rowCount() > 0;
    }
};
