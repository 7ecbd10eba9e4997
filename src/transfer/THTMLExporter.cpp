/*
 * Turns the records of a dataset into an XHTML document with one table for each page of records.
 * The header, record and footer steps gather their markup in FOut, and Flush sends it as UTF-8 and
 * empties it, so a record reaches the stream only when its row is whole. WriteRecord decides from
 * the record number alone whether the record belongs to the wanted page and whether a new table
 * starts. FTableOpen links the steps: it lets WriteTableEnd be called before the first table and
 * again from the footer without writing a stray closing tag.
 */
#include "transfer/THTMLExporter.h"

#include "datasets/TDLDataSet.h"
#include "foundation/TServices.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportValues_p.h"

namespace Tallowin {

using namespace ExportValues;

namespace {

const QLatin1StringView CRLF("\r\n");
const QLatin1StringView BlobText("(BLOB)");

} // namespace

// The result may be null, and AppendBlobImage then writes the placeholder for every value.
std::shared_ptr<IPictureFormats> RegisteredPictureFormats()
{
    return GetService<IPictureFormats>();
}

QString HtmlEscape(const QString &text)
{
    // Finds the first character that needs an entity, so that text without one is returned as it
    // is and no second string is built.
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c == u'"' || c == u'&' || c == u'<' || c == u'>')
            break;
        ++i;
    }
    if (i == text.size())
        return text;
    // Only the part from the first special character on is copied one by one: for a<b the scan
    // stops at 1, "a" is taken whole and the loop adds "&lt;b".
    QString result = text.left(i);
    result.reserve(text.size() + 16);
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'"':
            result += QLatin1StringView("&quot;");
            break;
        case u'&':
            result += QLatin1StringView("&amp;");
            break;
        case u'<':
            result += QLatin1StringView("&lt;");
            break;
        case u'>':
            result += QLatin1StringView("&gt;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString HtmlLineBreaks(const QString &text)
{
    QString result = text;
    result.replace(u'\n', QLatin1StringView("<br>"));
    result.replace(u'\r', u' ');
    return result;
}

THTMLExporter::THTMLExporter() : FPictureFormats(RegisteredPictureFormats()) {}

void THTMLExporter::Flush(QIODevice &stream)
{
    WriteBytes(stream, FOut.toUtf8());
    FOut.clear();
}

void THTMLExporter::BeginExport(QIODevice &stream)
{
    Q_UNUSED(stream);
    // Clears what an earlier export with the same object may have left, so that the first record
    // does not close a table of another document.
    FTableOpen = false;
    FOut.clear();
}

void THTMLExporter::WriteHeader(QIODevice &stream)
{
    FOut += QLatin1StringView("<!doctype html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
                              "<html>\r\n"
                              "<head xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
                              "<title>");
    FOut += HtmlEscape(FTitle);
    FOut += QLatin1StringView("</title>\r\n"
                              "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r\n"
                              "</head>\r\n"
                              "<body>\r\n");
    Flush(stream);
}

void THTMLExporter::WriteTableStart(QIODevice &stream)
{
    FOut += QLatin1StringView("<div style=\"page-break-after: always\">\r\n");
    if (!FTitle.isEmpty()) {
        FOut += HtmlEscape(FTitle);
        FOut += CRLF;
    }
    FOut += QLatin1StringView("<Table Width=\"100%\" CellSpacing=0 CellPadding=2 Border=1 BgColor=\"White\">\r\n"
                              "<tr>\r\n");
    for (TField *field : ExportFields()) {
        FOut += QLatin1StringView("<th>");
        FOut += HtmlEscape(field->DisplayName());
        FOut += QLatin1StringView("</th>\r\n");
    }
    FOut += QLatin1StringView("</TR>\r\n");
    FTableOpen = true;
    Flush(stream);
}

void THTMLExporter::WriteTableEnd(QIODevice &stream)
{
    if (!FTableOpen)
        return;
    // Reset before anything else is written, so that the footer does not close the same table
    // twice.
    FTableOpen = false;
    FOut += QLatin1StringView("</table>\r\n</div>\r\n");
    Flush(stream);
}

QString THTMLExporter::BinaryText(TField *field, const QByteArray &bytes)
{
    if (JsonbTexts()->TryJsonbAsText(field, bytes, FScratch))
        return FScratch;
    return BlobText;
}

void THTMLExporter::AppendBlobImage(const QByteArray &bytes)
{
    // No bytes means nothing to recognise, so the picture service is not asked.
    if (bytes.isEmpty()) {
        FOut += BlobText;
        return;
    }
    qint64 offset = 0;
    const QString extension = FPictureFormats ? FPictureFormats->PictureExtension(bytes, offset) : QString();
    if (extension.isEmpty()) {
        FOut += BlobText;
        return;
    }
    FOut += QLatin1StringView("<img src=\"data:image/");
    FOut += extension;
    FOut += QLatin1StringView(";base64,");
    // The picture may start after some leading bytes; offset is where the service found it, and
    // what lies before it is left out of the data.
    FOut += Base64WithLineBreaks(bytes.mid(offset));
    FOut += QLatin1StringView("\" alt=\"(BLOB)\" />");
}

void THTMLExporter::AppendCellText(TField *field)
{
    const TFieldType type = field->DataType();
    // The caller has already opened the cell and closes it afterwards, so returning here leaves an
    // empty cell and the columns stay aligned.
    if (!IsCSVSupportedType(type))
        return;
    TDLDataSet *dl = DLDataSet();
    if (dl != nullptr) {
        // Values stored against their column's type are handled before the field's own getters are
        // used. Bytes found here are written as text even when IncludeBlobs is set.
        if (dl->SuspiciousValueAsBytes(field, FBytes)) {
            FOut += HtmlEscape(BinaryText(field, FBytes));
            return;
        }
        if (dl->SuspiciousValueAsText(field, FScratch)) {
            FOut += HtmlEscape(FScratch);
            return;
        }
    }
    if (IsBlobType(type)) {
        // Asked for before the null test and AsBytes, so that both work on the full value.
        if (dl != nullptr)
            dl->RequestFullData(field);
        if (field->IsNull())
            return;
        if (IncludeBlobs())
            AppendBlobImage(field->AsBytes());
        else
            FOut += HtmlLineBreaks(HtmlEscape(BinaryText(field, field->AsBytes())));
    } else if (type == TFieldType::ftMemo || type == TFieldType::ftWideMemo) {
        FOut += HtmlLineBreaks(HtmlEscape(field->AsString()));
    } else {
        FOut += HtmlEscape(field->AsString());
    }
}

void THTMLExporter::WriteRecord(QIODevice &stream, qint64 recordNumber)
{
    // Record numbers start at 0 and pages at 1: with 10 rows per page, record 10 gives 10 / 10 + 1
    // = 2. The test stands before the table handling, so skipped pages open no table.
    if (FRowsPerPage > 0 && FPage > 0 && recordNumber / FRowsPerPage + 1 != FPage)
        return;
    // With 10 rows per page, records 0, 10 and 20 each start a table. WriteTableEnd does nothing
    // for the first one.
    if (recordNumber == 0 || (FRowsPerPage > 0 && recordNumber % FRowsPerPage == 0)) {
        WriteTableEnd(stream);
        WriteTableStart(stream);
    }
    const QLatin1StringView cellStart =
        recordNumber % 2 == 1 ? QLatin1StringView("<td BgColor=#F8F8F8>") : QLatin1StringView("<td>");
    FOut += QLatin1StringView("<tr>\r\n");
    for (TField *field : ExportFields()) {
        FOut += cellStart;
        AppendCellText(field);
        FOut += QLatin1StringView("</td>\r\n");
    }
    FOut += QLatin1StringView("</tr>\r\n");
    Flush(stream);
}

void THTMLExporter::WriteFooter(QIODevice &stream)
{
    // A record that failed half-way leaves its cells unwritten: the closing lines follow the last
    // whole record.
    FOut.clear();
    WriteTableEnd(stream);
    FOut += QLatin1StringView("</body>\r\n</html>\r\n");
    Flush(stream);
}

void ExportDataSetToHTML(TDataSet *dataSet, const QString &fileName)
{
    THTMLExporter exporter;
    exporter.SetDataSet(dataSet);
    exporter.Export(fileName);
}

} // namespace Tallowin
