#pragma once
// The index and overview pages of an export run: the templates cut at their loops, the page in
// work with its table, row and cell, and the names of the pages. It knows no pictures: the run
// hands it each header, table and linked preview and writes the pages it hands back.
#include "export/ExportHtml.h"
#include "export/ExportOptions.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

// Where a refusal sends the user: the text (with its arguments), the page of the dialog and the
// component to focus.
enum class ZExportPage { None, Pictures, MainOutput, MainHtml, PreviewOutput, PreviewHtml };
struct ZExportProblem
{
    int Text = 0;
    QVariantList Args;
    ZExportPage Page = ZExportPage::None;
    QString Field;
    bool Ok() const { return Text == 0; }
};

class ZExportIndexPages
{
public:
    struct Page
    {
        QString Name; // without folder
        QString Text;
    };

    explicit ZExportIndexPages(const ZExportOptions &options);

    // The index template and, with the overview, the overview page with a link per header
    // caption in list order; refused as the run's checks refuse (texts 153, 154, 163).
    ZExportProblem Prepare(const QStringList &headerCaptions);
    // Back to the first page before a run: no header seen, no table open.
    void Reset();

    // The name of an index page (numbered with the overview), and of the overview page.
    QString PageName(int page) const;
    QString OverviewName() const;
    // The index page the entries go to now; recomputed at the start of every entry.
    void BeginEntry();
    const QString &IndexFileName() const { return FIndexFileName; }

    // A header or table entry closes an open table first.
    void CloseTable();
    // With the overview, every header after the first starts a new index page: the finished one
    // is to be written first, then NextPage reads the template again (false when it cannot).
    bool HeaderStartsPage() const { return FOptions.HtmlOverview && FHeaderSeen; }
    Page CurrentPage() const { return {FIndexFileName, FIndex.Page}; }
    bool NextPage();
    // The header's template with its first caption marker replaced; false when it cannot be read.
    bool AddHeader(const QString &templateFile, const QString &caption);
    void AddTable(int columns);
    // A preview in the index: its cell opened (inside a table), the loop body with its first
    // image marker replaced by the linked preview, the cell closed.
    void OpenCell();
    void AddPreview(const QString &linkedImage);
    void CloseCell();
    // After the last entry: the table closed, and the pages to write in order (the last index
    // page, then the overview page with the overview on).
    std::vector<Page> FinishedPages();

private:
    bool LoadIndexTemplate();

    ZExportOptions FOptions;
    ZLoopTemplate FIndex;
    ZLoopTemplate FOverview;
    int FPageNumber = 1;
    QString FIndexFileName;
    bool FHeaderSeen = false;
    bool FTableOpen = false;
    bool FRowOpen = false;
    int FColumnCount = 0;
    int FColumnCounter = 1;
};
