// The HTML table importer: finds the tables of an HTML page with a small tag scanner of its own,
// turns the chosen table's rows into cell texts and imports them into a dataset.
#pragma once

#include "transfer/TQeltDataImporter.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace Tallowin {

/// One tag found by NextHtmlTag. Positions are 0-based indexes into the scanned text.
struct TQeltHtmlTag
{
    QString Name;       // lower case
    QString Attributes; // between the name and the closing ">", trimmed, without a final "/"
    bool Closing = false;
    bool SelfClosing = false;
    qsizetype Start = 0; // of its "<"
    qsizetype Next = 0;  // where scanning goes on
};

/// The cell texts of one table row.
using TQeltHtmlRow = QStringList;

/// Finds the next tag at or after position and moves position past it; false (position at the
/// end) when none is left. Comments and "<!" declarations are skipped; a "<" not followed by a
/// name (ASCII letters, digits, "-", ".", ":", "_") is text; a ">" inside a quoted run does not end
/// the tag. The content of a script or style element is never scanned: after its opening tag
/// scanning goes on after the ">" of its closing tag (the end of the text when there is none).
bool NextHtmlTag(const QString &text, qsizetype &position, TQeltHtmlTag &tag);
/// The value of the named attribute (ignoring case) in a tag's attribute text, as HtmlToText
/// reads it; empty for an attribute without "=" or a name that is not there.
QString GetHtmlAttribute(const QString &attributes, QStringView name);
/// The text between "&" and ";": numeric references (1 to 1114111, a surrogate pair above
/// 65535), amp, lt, gt, quot and apos ignoring case, nbsp as a blank; anything else comes back as
/// it was written, an empty name as nothing.
QString DecodeHtmlEntity(QStringView name);
/// Appends text: each white-space run as one blank, never at the start; "&" with a ";" within the
/// next 10 characters decoded; everything else as it is.
void AppendHtmlText(QString &builder, QStringView text);
/// The text of an HTML fragment: tags dropped (a blank after br, p and div), comments and
/// declarations dropped, white space folded, references decoded, trimmed.
QString HtmlToText(const QString &html);
/// A table's name: its caption's text, else the id of its table tag, else "Table<number>".
QString HtmlTableName(const QString &tableHtml, int number);

/// Tables are named by HtmlTableName, a repeated name (ignoring case) as "%s (%d)" with its
/// 1-based number in document order; outer tables come before the ones nested in them, and a
/// nested table's rows and cells belong to it alone. The table with the most rows of its own is
/// selected first; with one table Tables is empty. The first heading row (th cells, or rows of a
/// thead) before any data row gives the column names. Main thread.
class THtmlImporter : public TQeltDataImporter
{
public:
    THtmlImporter();
    ~THtmlImporter() override;

    /// The data rows of the selected table.
    qint32 Count() const override;
    /// Reads the selected table (the first when the selection names none) and infers its
    /// columns; "The file contains no tables to import" for a page without a table.
    void Analyze() override;
    /// Resets, reads the file in its encoding (a byte-order mark, else the detected one) and
    /// analyses it.
    void LoadFromFile(const QString &fileName) override;
    /// Resets, reads the whole stream from its start as UTF-8 and analyses it.
    void LoadFromStream(QIODevice &stream) override;
    /// One record per data row into the fields named like the columns (ignoring case): no cell is
    /// NULL, an empty cell '' in text fields and NULL elsewhere, other cells go through
    /// SetFieldFromText; "Row %d: %s" for a row that raises (it is cancelled, the import goes on);
    /// progress after each row, stopping when the handler cancels.
    void Import(TDataSet &dataSet) override;

    /// The headings of the selected table (may be empty).
    const TQeltHtmlRow &Headings() const { return FHeadings; }
    /// The data rows of the selected table.
    const std::vector<TQeltHtmlRow> &Rows() const { return FRows; }

    /// Forgets text, tables, rows, headings, columns, selection and flags.
    void Reset();

private:
    struct TTableRange
    {
        qsizetype Start = 0; // of the table tag's "<"
        qsizetype End = 0;   // after its closing tag
    };
    void LoadText(QString text);
    void FindTables();
    /// Opening "tr" tags of the table outside the tables nested in it.
    int OwnRowCount(const TTableRange &table) const;
    void ReadTable(int index);
    void InferColumns();

    QString FText;
    bool FTablesFound = false;
    std::vector<TTableRange> FTableRanges; // sorted by start
    QStringList FTableNames;               // per range, whether or not Tables offers them
    std::vector<TQeltHtmlRow> FRows;
    TQeltHtmlRow FHeadings;
};

} // namespace Tallowin
