#pragma once
// The catalogue picture dialogs of the import layer over a real catalogue: pictures whose files
// lie in the test's folder, the browser link recorded and the prompter scripted.
#include "DialogTestSupport.h"
#include "StoreTestSupport.h"

#include "imaging/Codecs.h"

class ZBrowserProbe : public ZPictureBrowserLink
{
public:
    ZBrowserProbe() { SetPictureBrowserLink(this); }
    ~ZBrowserProbe() override { SetPictureBrowserLink(nullptr); }
    void RefreshPicture(const ZBild &picture) override { Refreshed.append(picture.Ukey()); }
    QStringList Refreshed;
};

class PictureDialogs : public ZFilmStoreTest
{
protected:
    // A picture of width x height whose file lies in the test folder; the film has no volume,
    // so the file column holds the full path.
    // png: a lossless file, so a test can compare pixels.
    std::unique_ptr<ZBild> AddFilePicture(int width, int height, const std::function<void(ZBild &)> &fill = {},
                                          bool png = false)
    {
        const QString file = Store.Path(QStringLiteral("in/p%1.%2").arg(++FCount).arg(png ? "png" : "jpg"));
        if (png)
            SavePngFile(TestBitmap(width, height), file);
        else
            SaveJpegFile(TestBitmap(width, height), file, 95);
        const QString key = Store.AddPicture(Film, FCount, [&](ZBild &p) {
            p.FieldByID(ZBild::FieldFileName)->SetAsString(file);
            p.FieldByID(ZBild::FieldWidth)->SetAsInteger(width);
            p.FieldByID(ZBild::FieldHeight)->SetAsInteger(height);
            if (fill)
                fill(p);
        });
        return Store.Read<ZBild>(key);
    }

    ZScriptedPrompter Prompter;
    ZBrowserProbe Browser;
    int FCount = 0;
};

