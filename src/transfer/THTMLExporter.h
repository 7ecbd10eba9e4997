// The data-only web page of a dataset: one XHTML table per page of records, with the pictures
// stored in binary columns embedded in their cells.
#pragma once

#include "transfer/IPictureFormats.h"
#include "transfer/TDataSetExporter.h"

#include <QString>

#include <memory>

namespace Tallowin {

/// The four characters of markup as entities ("&quot;", "&amp;", "&lt;", "&gt;"); everything
/// else, apostrophes and non-ASCII characters included, passes unchanged.
QString HtmlEscape(const QString &text);
/// Every LF becomes "<br>", then every remaining CR a blank (so CR LF gives " <br>"). Applied
/// after HtmlEscape.
QString HtmlLineBreaks(const QString &text);

/// Writes UTF-8 without byte-order mark, every line ending in CR LF: the XHTML 1.0 Transitional
/// header, one table per page (a "<div>" with the title and a header row of display labels), a
/// row per record (odd record numbers with a grey cell background) and the closing lines.
/// Paging: with RowsPerPage > 0 every multiple of it starts a new table; with Page > 0 too, only
/// that page's records are written. Cells: types outside the exportable set are empty; values
/// stored against their column's type are shown as text (JSONB bytes as their JSON, other bytes
/// "(BLOB)"); Blob and Graphic values as embedded pictures (IncludeBlobs) or "(BLOB)"; memos with
/// their line breaks as "<br>". Main thread only.
class THTMLExporter : public TDataSetExporter
{
public:
    THTMLExporter();

    /// The document title, also written above each page's table.
    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &value) { FTitle = value; }
    /// Records per table; 0 or less: one table for all records.
    int RowsPerPage() const { return FRowsPerPage; }
    void SetRowsPerPage(int value) { FRowsPerPage = value; }
    /// With RowsPerPage > 0, the only page (1-based) to write; 0 or less: all pages.
    int Page() const { return FPage; }
    void SetPage(int value) { FPage = value; }
    /// Where pictures are recognised; the registered service unless replaced. Null: none is.
    const std::shared_ptr<IPictureFormats> &PictureFormats() const { return FPictureFormats; }
    void SetPictureFormats(std::shared_ptr<IPictureFormats> value) { FPictureFormats = std::move(value); }

protected:
    void BeginExport(QIODevice &stream) override;
    void WriteHeader(QIODevice &stream) override;
    void WriteRecord(QIODevice &stream, qint64 recordNumber) override;
    void WriteFooter(QIODevice &stream) override;

private:
    void WriteTableStart(QIODevice &stream);
    void WriteTableEnd(QIODevice &stream);
    void AppendCellText(TField *field);
    void AppendBlobImage(const QByteArray &bytes);
    /// The JSON text of JSONB bytes, else "(BLOB)".
    QString BinaryText(TField *field, const QByteArray &bytes);
    void Flush(QIODevice &stream);

    QString FTitle;
    int FRowsPerPage = 0;
    int FPage = 0;
    std::shared_ptr<IPictureFormats> FPictureFormats;
    bool FTableOpen = false;
    QString FOut; // the text of the current record or block, written at once
    QString FScratch;
    QByteArray FBytes;
};

/// Every record and visible data field of the dataset into the file (created or replaced), no
/// title, no paging, pictures embedded.
void ExportDataSetToHTML(TDataSet *dataSet, const QString &fileName);

} // namespace Tallowin
