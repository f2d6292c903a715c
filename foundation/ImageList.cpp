#include "ImageList.h"

#include <QDir>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPaintDevice>
#include <QRegularExpression>

namespace {

// Indices above this are no image list's: a stray number must not allocate a huge list.
constexpr int kMaxIndex = 9999;

const ZImageList *g_programImages = nullptr;

// An icon made from its file the first time it is drawn or asked about. A file icon is decoded
// when it is made, and the list's 65 were decoded before the main window could show, most of
// them for menus not yet opened. Everything goes to the icon the file gives, as at the size and
// scale the caller gave it; the drawing is the one Qt's own file icons do.
class ZFileIconEngine : public QIconEngine
{
public:
    explicit ZFileIconEngine(const QString &fileName) : FFileName(fileName) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * scale, mode, state));
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The size of what would be drawn: asked of the icon itself, the size would be scaled
        // once more on a screen of more than one device pixel to a pixel.
        const QPixmap drawn = pixmap(size, mode, state);
        return drawn.isNull() ? QSize() : drawn.size();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return Loaded().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        // The size is the one in device pixels already.
        return Loaded().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Loaded().availableSizes(mode, state);
    }
    bool isNull() override { return Loaded().isNull(); }
    QString key() const override { return QStringLiteral("ZFileIconEngine"); }
    QIconEngine *clone() const override { return new ZFileIconEngine(*this); }

private:
    QIcon &Loaded()
    {
        if (!FLoaded) {
            // Read once, as the PNG its name says: Qt's icon of a file reads it twice (its size,
            // then its pixels), each time asking every image format plugin about it. A file
            // that is no PNG after all goes the general way.
            QImageReader reader(FFileName, "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            FIcon = image.isNull() ? QIcon(FFileName) : QIcon(QPixmap::fromImage(image));
            FLoaded = true;
        }
        return FIcon;
    }

    QString FFileName;
    QIcon FIcon;
    bool FLoaded = false;
};

} // namespace

void ZImageList::LoadFromFolder(const QString &folder)
{
    FIcons.clear();
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})-.+\\.png$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.PNG")},
                                                     QDir::Files, QDir::Name);
    QList<bool> taken;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const int index = match.captured(1).toInt();
        if (index > kMaxIndex)
            continue;
        if (index >= FIcons.size()) {
            FIcons.resize(index + 1);
            taken.resize(index + 1);
        }
        if (taken[index])
            continue;
        taken[index] = true;
        FIcons[index] = QIcon(new ZFileIconEngine(QDir(folder).filePath(name)));
    }
}

QIcon ZImageList::Icon(int index) const
{
    return index >= 0 && index < FIcons.size() ? FIcons.at(index) : QIcon();
}

const ZImageList *ProgramImageList()
{
    return g_programImages;
}

void SetProgramImageList(const ZImageList *images)
{
    g_programImages = images;
}
