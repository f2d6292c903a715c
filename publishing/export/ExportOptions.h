#pragma once
// Everything a picture export run is told: the options of the export dialog as values, so the
// run, the saved definitions and the tests share one description.
#include <QColor>
#include <QFont>
#include <QString>

// The six output formats by their number.
enum ZExportFormat : int { efJpg = 0, efBmp = 1, efPng = 2, efJp2 = 3, efJ2k = 4, efTif = 5 };
constexpr int kExportFormatCount = 6;

struct ZExportFormatInfo
{
    int Number;
    const char *ListText;
    const char *Ending;
};
// Format 0..5; any other number gives JPG.
const ZExportFormatInfo &ExportFormatInfo(int number);

// Name modes and letter cases of the output names.
enum ZExportNameMode : int { enFilmPosition = 0, enOriginalName = 1, enInternalKey = 2, enMacro = 3 };
enum ZExportNameCase : int { ecUnchanged = 0, ecLower = 1, ecUpper = 2 };

// The size limits of a pass.
enum ZExportResizing : int { erNone = 0, erMaximum = 1, erLongSide = 2, erShortSide = 3 };

// The rendering of one kind of file: the main picture or its preview.
struct ZExportPass
{
    bool Frame = false;
    int FrameSize = 8;
    QColor FrameColor = Qt::white;
    int Resizing = erNone;
    int MaxWidth = 600;
    int MaxHeight = 400;
    int AntiAliasing = 0;
    int Compression = 20;
};

struct ZExportOptions
{
    // names
    int NameMode = enFilmPosition;
    QString FileNameMacro;
    int NameCase = ecUnchanged;
    // the main picture
    bool DoExposure = true;
    bool DoClipping = true;
    bool DoRotation = true;
    bool DoGrayScale = false;
    bool DoWaterMark = false;
    bool CopyOrgs = false;
    int OutputFormat = efJpg;
    QString Folder; // with a trailing separator, or empty
    ZExportPass Main;
    // watermark
    int WaterMarkPositions = 1 << 8; // bit n-1 for position n: only 9
    int WaterMarkStrength = 20;      // percent of the text drawn
    QString WaterMarkText;
    QFont WaterMarkFont = QFont(QStringLiteral("MS Sans Serif"), 8);
    QColor WaterMarkColor = Qt::black;
    bool WaterMarkFitIn = false;
    // the preview
    bool DoPreview = false;
    QString PreviewFolder;
    QString Prefix;
    QString Suffix;
    ZExportPass Preview{false, 3, Qt::white, erNone, 100, 100, 0, 20};
    // HTML
    bool HtmlEmbed = false;
    QString HtmlEmbedFile;
    QString HtmlEmbedFrame;
    bool ImgAlt = false;
    bool ImgSize = false;
    QString ImgOptions;
    QString LinkPrevPicture;
    QString LinkIndex;
    QString LinkNextPicture;
    bool HtmlIndex = false;
    QString HtmlIndexFile;
    QString HtmlIndexOutFile;
    QString HtmlIndexFrame;
    bool PreviewImgAlt = false;
    bool PreviewImgSize = false;
    QString PreviewImgOptions;
    QString PreviewTableOptions;
    QString PreviewTableRowOptions;
    QString PreviewTableColOptions;
    bool HtmlOverview = false;
    QString HtmlOverviewFile;
    QString HtmlOverviewOutFile;
    QString HtmlOverviewFrame;

    // The caption of the definition being edited, for "%exn%".
    QString DefinitionName;
};

// Entry types of the export list.
inline const QString kExportPictureEntry = QStringLiteral("1000");
inline const QString kExportHeaderEntry = QStringLiteral("1006");
inline const QString kExportTableEntry = QStringLiteral("1007");
