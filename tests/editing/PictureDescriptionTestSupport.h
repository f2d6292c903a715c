#pragma once
// What the tests of the picture description dialogs share: films and pictures on a real
// catalogue, reading them back, and running a dialog's entry routine with a script that acts
// on the dialog once it is shown.
#include "DialogTestSupport.h"
#include "PropertyDialogTestSupport.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "fields/Fields.h"

#include <QApplication>

using columndata::tBilder;
using columndata::tFilme;

class PictureDescriptionTest : public PropertyDialogTest
{
protected:
    using ZFill = std::function<void(ZDataRecord &)>;

    QString AddFilm(const QString &caption, const ZFill &fill = {})
    {
        return AddCaptionedRow(*FDb, tFilme, caption, [&](ZDataRecord &film) {
            film.FieldByID(ZFilm::FieldNummer)->SetAsInteger(++FFilmNumber);
            if (fill)
                fill(film);
        });
    }

    QString AddPicture(const QString &film, const ZFill &fill = {})
    {
        ++FPosition;
        return AddCaptionedRow(*FDb, tBilder, QStringLiteral("Bild %1").arg(FPosition), [&](ZDataRecord &picture) {
            picture.FieldByID(ZBild::FieldFilm)->SetAsString(film);
            picture.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(FPosition);
            if (fill)
                fill(picture);
        });
    }

    std::unique_ptr<ZBild> Read(const QString &key)
    {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(tBilder)->FindByUkey(key);
        return std::unique_ptr<ZBild>(dynamic_cast<ZBild *>(record.release()));
    }

    // The stored field as text; references as their key ("-" for none).
    QString Text(const QString &picture, uint32_t field) { return Read(picture)->FieldByID(field)->AsString(); }
    // The stored number; the catalogue keeps an emptied number as 0.
    double Number(const QString &picture, uint32_t field) { return Read(picture)->FieldByID(field)->AsFloat(); }

    // Runs the entry routine for the keys; act gets the dialog once it is shown. Whether a
    // dialog of the type came.
    template <class T>
    bool Run(const std::function<void(const QStringList &)> &execute, const QStringList &keys,
             const std::function<void(T &)> &act)
    {
        bool shown = false;
        WhenShown<T>([&](T &dialog) {
            shown = true;
            act(dialog);
        });
        execute(keys);
        // A routine that showed nothing leaves the timer behind: it must not act on the next one.
        QCoreApplication::processEvents();
        return shown;
    }

    int FFilmNumber = 0;
    int FPosition = 0;
};
