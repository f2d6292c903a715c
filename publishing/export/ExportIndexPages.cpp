/*
 * Builds the HTML of the index and overview pages in memory, without writing a file itself.
 * Prepare loads the templates and fills the overview page; headers, tables and previews then go
 * into FIndex at its moving insert position, so they appear in the order of the calls. BeginEntry
 * comes first for an entry, CloseTable before a header or table, and a preview takes OpenCell,
 * AddPreview and CloseCell in turn. The flags for an open table and row are shared by these calls
 * and decide which tags are written.
 */
#include "export/ExportIndexPages.h"

#include "export/ExportNames.h"

namespace {

constexpr int kIndexTemplateLoadText = 153;
constexpr int kIndexMarkerMissingText = 154;
constexpr int kIndexNoHeaderText = 163;

const QString kIndexImageMarker = QStringLiteral("<!--$IMAGE-->");
const QString kIndexCaptionMarker = QStringLiteral("<!--$CAPTION-->");
const QString kOverviewLinkMarker = QStringLiteral("<!--$LINK-->");
const QString kIndexCrLf = QStringLiteral("\r\n");

ZExportProblem TemplateProblem(int text, const QString &field, const QVariantList &args)
{
    ZExportProblem problem;
    problem.Text = text;
    problem.Page = ZExportPage::PreviewHtml;
    problem.Field = field;
    problem.Args = args;
    return problem;
}

// A loop template read and cut; the problem names the edit that holds its path.
ZExportProblem LoadLoopTemplate(const QString &path, const QString &field, ZLoopTemplate &loop)
{
    QString text;
    QString missing;
    // Emptied before the read, so a failed load leaves no page text or insert position of the
    // previous template behind.
    loop = ZLoopTemplate();
    if (!LoadExportTemplate(path.trimmed(), text))
        return TemplateProblem(kIndexTemplateLoadText, field, {path.trimmed()});
    if (!PrepareLoopTemplate(text, loop, missing))
        return TemplateProblem(kIndexMarkerMissingText, field, {missing});
    return {};
}

} // namespace

ZExportIndexPages::ZExportIndexPages(const ZExportOptions &options) : FOptions(options) {}

ZExportProblem ZExportIndexPages::Prepare(const QStringList &headerCaptions)
{
    if (ZExportProblem problem = LoadLoopTemplate(FOptions.HtmlIndexFile, QStringLiteral("Edit_HTMLIndexFile"), FIndex);
        !problem.Ok())
        return problem;
    if (!FOptions.HtmlOverview)
        return {};
    if (headerCaptions.isEmpty()) {
        ZExportProblem problem;
        problem.Text = kIndexNoHeaderText;
        problem.Page = ZExportPage::Pictures;
        problem.Field = QStringLiteral("Files");
        return problem;
    }
    if (ZExportProblem problem =
            LoadLoopTemplate(FOptions.HtmlOverviewFile, QStringLiteral("Edit_HTMLOverviewFile"), FOverview);
        !problem.Ok())
        return problem;
    if (FOverview.Body.contains(kOverviewLinkMarker)) {
        // Page n belongs to the nth header: the first header stays on page 1 and each later one
        // moves on by one. The links and the index files both take their names from PageName, so
        // they agree.
        for (int page = 1; page <= headerCaptions.size(); ++page) {
            QString piece = FOverview.Body;
            piece.replace(piece.indexOf(kOverviewLinkMarker), kOverviewLinkMarker.size(),
                          ExportLinkTag(PageName(page), FOptions.HtmlOverviewFrame, HtmlText(headerCaptions[page - 1])));
            FOverview.Insert(piece);
        }
    }
    return {};
}

// Touches only flags and counters; pieces already inserted stay in FIndex until a template is
// loaded again.
void ZExportIndexPages::Reset()
{
    FPageNumber = 1;
    FHeaderSeen = FTableOpen = FRowOpen = false;
    FColumnCounter = 1;
}

QString ZExportIndexPages::PageName(int page) const
{
    QString name = FOptions.HtmlIndexOutFile.trimmed();
    if (FOptions.HtmlOverview) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The number goes before the last dot: page 2 of "index.html" is "index2.html", and
        // "index" without a dot becomes "index2".
        name = dot < 0 ? name + QString::number(page) : name.left(dot) + QString::number(page) + name.mid(dot);
    }
    return ApplyNameCase(FOptions, CleanPathSegment(name, 200));
}

QString ZExportIndexPages::OverviewName() const
{
    return ApplyNameCase(FOptions, CleanPathSegment(FOptions.HtmlOverviewOutFile.trimmed(), 200));
}

void ZExportIndexPages::BeginEntry()
{
    FIndexFileName = PageName(FPageNumber);
}

bool ZExportIndexPages::LoadIndexTemplate()
{
    // Only success or failure is passed on here, so no edit field is named.
    return LoadLoopTemplate(FOptions.HtmlIndexFile, QString(), FIndex).Ok();
}

// Replaces the text in FIndex, so CurrentPage must be fetched before. FIndexFileName keeps the old
// name until the next BeginEntry.
bool ZExportIndexPages::NextPage()
{
    ++FPageNumber;
    return LoadIndexTemplate();
}

void ZExportIndexPages::CloseTable()
{
    if (!FTableOpen)
        return;
    // A row is still open when its last cells were not filled: five previews in three columns end
    // with a row of two, and no blank cells are added.
    if (FRowOpen) {
        FIndex.Insert(kIndexCrLf + QStringLiteral("</tr>"));
        FRowOpen = false;
    }
    FIndex.Insert(kIndexCrLf + QStringLiteral("</table>") + kIndexCrLf);
    FTableOpen = false;
}

bool ZExportIndexPages::AddHeader(const QString &templateFile, const QString &caption)
{
    QString header;
    if (!LoadExportTemplate(templateFile, header))
        return false;
    const qsizetype at = header.indexOf(kIndexCaptionMarker);
    if (at >= 0)
        header.replace(at, kIndexCaptionMarker.size(), HtmlText(caption));
    FIndex.Insert(header);
    FHeaderSeen = true;
    return true;
}

// Neither closes an earlier table nor clears FRowOpen, so CloseTable has to run first.
void ZExportIndexPages::AddTable(int columns)
{
    FColumnCounter = 1;
    FColumnCount = std::max(1, columns);
    FIndex.Insert(QStringLiteral("<table %1 >").arg(FOptions.PreviewTableOptions.trimmed()) + kIndexCrLf);
    FTableOpen = true;
}

void ZExportIndexPages::OpenCell()
{
    if (!FTableOpen)
        return;
    // The row is opened only when a cell needs it, so a table that ends on a full row gets no
    // empty row after it.
    if (!FRowOpen) {
        FIndex.Insert(QStringLiteral("<tr %1>").arg(FOptions.PreviewTableRowOptions.trimmed()) + kIndexCrLf);
        FRowOpen = true;
    }
    FIndex.Insert(QStringLiteral("<td %1>").arg(FOptions.PreviewTableColOptions.trimmed()) + kIndexCrLf);
}

void ZExportIndexPages::AddPreview(const QString &linkedImage)
{
    // A loop body without the image marker adds nothing, which leaves the cell around it empty.
    if (!FIndex.Body.contains(kIndexImageMarker))
        return;
    QString piece = FIndex.Body;
    piece.replace(piece.indexOf(kIndexImageMarker), kIndexImageMarker.size(), linkedImage);
    FIndex.Insert(piece);
}

void ZExportIndexPages::CloseCell()
{
    if (!FTableOpen)
        return;
    FIndex.Insert(QStringLiteral("</td>") + kIndexCrLf);
    // With two columns the counter goes from 1 to 2 after the first cell and to 3 after the
    // second, which closes the row and starts again at 1.
    if (++FColumnCounter > FColumnCount) {
        FIndex.Insert(QStringLiteral("</tr>") + kIndexCrLf);
        FRowOpen = false;
        FColumnCounter = 1;
    }
}

std::vector<ZExportIndexPages::Page> ZExportIndexPages::FinishedPages()
{
    CloseTable();
    if (!FOptions.HtmlOverview)
        return {{FIndexFileName, FIndex.Page}};
    // The name is worked out afresh because a header as last entry may have called NextPage after
    // BeginEntry stored the name of the page before.
    return {{PageName(FPageNumber), FIndex.Page}, {OverviewName(), FOverview.Page}};
}
