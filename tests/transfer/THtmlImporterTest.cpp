/*
 * Checks how the importer turns an HTML page into table rows, from the single tag up to a filled
 * data set. The free functions are tested first: the tag scanner, attribute and entity reading,
 * text folding and table naming. The later tests load whole pages into an importer, pick a table,
 * and compare its headings, rows and typed columns, or import them into a memory data set. Loading
 * has to come before anything else is asked of the importer. The last test feeds a page written by
 * the HTML exporter back in, so a change to either side can break it.
 */
#include "transfer/THtmlImporter.h"

#include "ExportTestSupport.h"
#include "ImportTestSupport.h"
#include "datasets/TDLMemDataSet.h"
#include "foundation/TEncoding.h"
#include "platform/dataaccess/TField.h"
#include "support/RaisedMessage.h"
#include "support/TTestEnvironment.h"
#include "transfer/THTMLExporter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The page goes in as UTF-8 bytes without a byte-order mark, so these tests also rely on the
// importer reading unmarked bytes as UTF-8.
void Load(THtmlImporter &importer, const QString &html)
{
    LoadBytes(importer, html.toUtf8());
}

/// Every tag of the text, written "name", "/name" for a closing tag, "name/" for a self-closing
/// one, with "(attributes)" when there are any.
QStringList Tags(const QString &text)
{
    // Broken rules of the scanner are reported as extra list entries, so the comparison in
    // ScansTags fails and shows where. After a found tag, position must equal tag.Next; after the
    // final false result it must stand at the end of the text, even when the rest was swallowed by
    // an open comment or script.
    QStringList tags;
    qsizetype position = 0;
    TQeltHtmlTag tag;
    while (NextHtmlTag(text, position, tag)) {
        QString shown = (tag.Closing ? QStringLiteral("/") : QString()) + tag.Name +
                        (tag.SelfClosing ? QStringLiteral("/") : QString());
        if (!tag.Attributes.isEmpty())
            shown += u'(' + tag.Attributes + u')';
        tags << shown;
        if (position != tag.Next)
            tags << QStringLiteral("(position differs from Next)");
    }
    if (position != text.size())
        tags << QStringLiteral("(did not end at the end)");
    return tags;
}

// The number of bars shows how many cells a row really has, since short rows are not padded:
// "Total|15" has two cells. A row with a single empty cell becomes an empty string, which still
// counts as one entry.
QStringList JoinedRows(const std::vector<TQeltHtmlRow> &rows)
{
    QStringList joined;
    for (const TQeltHtmlRow &row : rows)
        joined << row.join(u'|');
    return joined;
}

} // namespace

// QtTest runs each private slot as a test, and runs a slot named like it with "_data" beforehand
// to fill its table. The names and types in QFETCH must match the addColumn calls of that slot, or
// the test stops with an error at run time.
class THtmlImporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Expected names are in lower case, because the scanner lowers them: "<P class=x>" is listed
    // as "p(class=x)". Attribute text is kept as written, apart from blanks and the final slash
    // around it.
    void ScansTags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        // The lone "--" in the middle must not end the comment; only "-->" does, so "<c>" is still
        // inside it and "<i>" is the first tag found.
        QTest::newRow("a comment") << "a<!-- <b> -- <c> -->d<i>" << QStringList{"i"};
        QTest::newRow("an unclosed comment") << "<p><!-- <b>" << QStringList{"p"};
        QTest::newRow("a doctype") << "<!DOCTYPE html><P class=x>" << QStringList{"p(class=x)"};
        // A "<" followed by a blank or "=" starts no tag, so scanning goes on behind it as
        // ordinary text.
        QTest::newRow("a < b as text") << "a < b <= c <br>" << QStringList{"br"};
        QTest::newRow("> inside quotes") << R"(<td title="a>b" alt='c>d'>x)"
                                         << QStringList{R"(td(title="a>b" alt='c>d'))"};
        QTest::newRow("self-closing") << "<br/><img src=x.png />" << QStringList{"br/", "img/(src=x.png)"};
        QTest::newRow("closing tag with blanks") << "</TR ><Td>" << QStringList{"/tr", "td"};
        // No "/script" entry is expected: the scanner passes over the content and the closing tag
        // in one step. Otherwise the "<td>" in the string would be taken for a cell.
        QTest::newRow("a script holding <td>")
            << R"(<script type="x">if (a<b) s = "<td>";</script><td>)" << QStringList{R"(script(type="x"))", "td"};
        QTest::newRow("a style holding tags") << "<style>p > b { }<b></style ><td>" << QStringList{"style", "td"};
        // Without a closing tag the script runs to the end of the text, so the "<td>" after it is
        // not reported.
        QTest::newRow("a script never closed") << "<script><td>" << QStringList{"script"};
        // Text that ends inside a tag still yields that tag, with what was read of its attributes.
        QTest::newRow("an unclosed last tag") << "<p><td class=x" << QStringList{"p", "td(class=x)"};
        QTest::newRow("name characters") << "<my-tag.x:y_z a=1>" << QStringList{"my-tag.x:y_z(a=1)"};
    }
    void ScansTags()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        QCOMPARE(Tags(text), tags);
    }

    void ScansPastTheClosingTagOfAScript()
    {
        const QString text = QStringLiteral("<script>z</script>y");
        qsizetype position = 0;
        TQeltHtmlTag tag;
        QVERIFY(NextHtmlTag(text, position, tag));
        QCOMPARE(tag.Start, 0);
        // Next is 18, the place of the "y", and not 8, where the script's content begins. A caller
        // that copies the text between tags from Next onward therefore never sees the "z".
        QCOMPARE(tag.Next, text.indexOf(u'y'));
        QVERIFY(!NextHtmlTag(text, position, tag));
    }

    void ReadsAttributes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("double quotes") << "id"
                                       << "x y";
        QTest::newRow("apostrophes") << "class"
                                     << "a \"b\"";
        QTest::newRow("unquoted") << "width"
                                  << "100%";
        QTest::newRow("other case") << "WIDTH"
                                    << "100%";
        QTest::newRow("without =") << "hidden"
                                   << "";
        // The value goes through the same steps as page text: entities are decoded, runs of blanks
        // become one, and the ends are trimmed.
        QTest::newRow("an entity and folded blanks") << "title"
                                                     << "a <b> & c";
        QTest::newRow("blanks around =") << "lang"
                                         << "en";
        // A missing attribute and one without a value, such as "hidden", both give an empty
        // string, so a caller can't tell them apart by the result.
        QTest::newRow("missing") << "style"
                                 << "";
    }
    void ReadsAttributes()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        const QString attributes =
            QStringLiteral(R"(id="x y" class='a "b"' width=100% hidden title="  a  &lt;b&gt;   &amp; c " lang = en)");
        QCOMPARE(GetHtmlAttribute(attributes, name), value);
    }

    // The name is passed without its "&" and ";". A name that can't be decoded comes back with
    // both put around it again, so unknown entities stay readable in the text instead of
    // vanishing.
    void DecodesEntities_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal") << "#65"
                                 << "A";
        QTest::newRow("hexadecimal") << "#x41"
                                     << "A";
        // U+1F4A9 lies above U+FFFF and so takes two UTF-16 units, while U+FFFF two rows below is
        // the last that fits in one.
        QTest::newRow("one surrogate pair") << "#X1F4A9" << QString::fromUtf8("\U0001F4A9");
        QTest::newRow("the last code point") << "#1114111" << QString::fromUcs4(U"\U0010FFFF", 1);
        QTest::newRow("the last UTF-16 unit") << "#xffff" << QString(QChar(0xFFFF));
        QTest::newRow("zero") << "#0"
                              << "&#0;";
        // 1114111 is 0x10FFFF, the last Unicode code point, so one more has to be refused.
        QTest::newRow("beyond Unicode") << "#1114112"
                                        << "&#1114112;";
        // Twenty nines exceed even an unsigned 64-bit number. The digits must be refused, not
        // wrapped round to some valid character.
        QTest::newRow("far beyond") << "#99999999999999999999"
                                    << "&#99999999999999999999;";
        QTest::newRow("no digits") << "#x"
                                   << "&#x;";
        QTest::newRow("not hexadecimal") << "#xZZ"
                                         << "&#xZZ;";
        QTest::newRow("letters after #") << "#a1"
                                         << "&#a1;";
        QTest::newRow("unknown name") << "bogus"
                                      << "&bogus;";
        QTest::newRow("AMP") << "AMP"
                             << "&";
        QTest::newRow("Lt") << "Lt"
                            << "<";
        QTest::newRow("gt") << "gt"
                            << ">";
        QTest::newRow("quot") << "quot"
                              << "\"";
        QTest::newRow("apos") << "APOS"
                              << "'";
        QTest::newRow("nbsp") << "nbsp"
                              << " ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void DecodesEntities()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(DecodeHtmlEntity(name), text);
    }

    void AppendsText_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::newRow("runs fold to one blank") << ""
                                                << "a \t\r\n b  c"
                                                << "a b c";
        QTest::newRow("no leading blank") << ""
                                          << "  a"
                                          << "a";
        // The builder is looked at as well as the new text: it already ends in a blank, so the
        // blank before "y" is dropped. This keeps folding right when a text arrives in several
        // pieces.
        QTest::newRow("no second blank") << "x "
                                         << " y"
                                         << "x y";
        QTest::newRow("&amp without ;") << ""
                                        << "&amp and"
                                        << "&amp and";
        // The search for the ";" is limited. "#00000065" has nine characters and is decoded, while
        // the ten of "#000000065" in the next case are too many, so the "&" is kept as plain text.
        QTest::newRow("; just in reach") << ""
                                         << "&#00000065;"
                                         << "A";
        QTest::newRow("; out of reach") << ""
                                        << "&#000000065;"
                                        << "&#000000065;";
        QTest::newRow("a lone &") << ""
                                  << "a & b&"
                                  << "a & b&";
        QTest::newRow("&; gives nothing") << ""
                                          << "a&;b"
                                          << "ab";
        // One pass only: "&amp;" becomes "&", and the "lt;" behind it is not looked at again as
        // part of an entity.
        QTest::newRow("decoded twice? no") << ""
                                           << "&amp;lt;"
                                           << "&lt;";
    }
    void AppendsText()
    {
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(QString, after);
        QString builder = before;
        AppendHtmlText(builder, text);
        QCOMPARE(builder, after);
    }

    // Block tags and br act as a blank between words, inline tags as nothing, so "bo" and "ld"
    // join to "bold". The blank goes through the usual folding, which is why two blanks and a br
    // give just one.
    void TurnsHtmlIntoText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("a, two blanks, br, b") << "a  <br>b"
                                              << "a b";
        QTest::newRow("blocks") << "<p>one</p><div>two</div>three<br/>four"
                                << "one two three four";
        QTest::newRow("other tags add nothing") << "<b>bo</b><i>ld</i>"
                                                << "bold";
        QTest::newRow("trimmed") << "  <p> x </p>  "
                                 << "x";
        QTest::newRow("a comment in the text is dropped") << "a<!-- x -->b"
                                                          << "ab";
        QTest::newRow("a declaration is dropped") << "a<!x>b"
                                                  << "ab";
        QTest::newRow("a script's content and closing tag") << "<script>z</script>y"
                                                            << "y";
        // The first ">" belongs to the style's content and goes with it; the one behind "</style>"
        // is page text and must stay.
        QTest::newRow("a style with a > after it") << "x<style>b>c</style>>y"
                                                   << "x>y";
        QTest::newRow("entities") << "Tom &amp; Jerry&nbsp;&lt;3"
                                  << "Tom & Jerry <3";
    }
    void TurnsHtmlIntoText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(HtmlToText(html), text);
    }

    // Names are made unique ignoring case: "PARTS" would clash with "Parts" and gets the number 3,
    // its place in the list. A table that has no name of its own becomes "Table4" in the same way.
    void FindsAndNamesTheTablesOfAPage()
    {
        THtmlImporter importer;
        importer.LoadFromFile(TransferDataFile(QStringLiteral("nested-tables.html")));
        // Commented, styled and scripted tables are none; the unclosed one is left out.
        QCOMPARE(importer.Tables(), (QStringList{"Parts", "inner", "PARTS (3)", "Table4"}));
        // The nested table has more rows of its own than the outer one.
        QCOMPARE(importer.SelectedTable(), QStringLiteral("inner"));
        QCOMPARE(importer.Headings(), QStringList{"Part"});
        QCOMPARE(JoinedRows(importer.Rows()), (QStringList{"handle", "head", "wedge", "ring", "grip", "band"}));
        QCOMPARE(importer.Count(), 6);

        // Tables are found ignoring case, yet SelectedTable() gives back the name as it was set,
        // not the one in the list.
        importer.SelectTable(QStringLiteral("parts"));
        QCOMPARE(importer.SelectedTable(), QStringLiteral("parts"));
        QCOMPARE(importer.Headings(), (QStringList{"Name", "Qty", "Price", ""}));
        const std::vector<TQeltHtmlRow> rows = importer.Rows();
        // Four data rows against the six of "inner", which is why "inner" was chosen as long as no
        // table had been selected.
        QCOMPARE(rows.size(), size_t(4));
        QCOMPARE(rows[0].join(u'|'), QStringLiteral("Anvil|3|10.50|heavy & big"));
        // The nested table's cells are not the outer table's; its text stays in the outer cell.
        QCOMPARE(rows[1].size(), 4);
        QCOMPARE(rows[1][0], QStringLiteral("Hammer <small>"));
        QVERIFY(rows[1][3].startsWith(QStringLiteral("Part")));
        // A heading row after the data is data; a comment and a script in a cell are dropped.
        QCOMPARE(rows[2].join(u'|'), QStringLiteral("Total|15"));
        QCOMPARE(rows[3].join(u'|'), QStringLiteral("Tongs pair|1"));
        // The fourth heading is empty, so its column is named by position. Types follow from the
        // cells: "Price" holds 10.50 and becomes a float.
        QCOMPARE(ColumnList(importer), (QStringList{"Name:text", "Qty:integer", "Price:float", "Column4:text"}));

        importer.SelectTable(QStringLiteral("Table4"));
        QCOMPARE(JoinedRows(importer.Rows()), QStringList{"only"});
        QCOMPARE(ColumnList(importer), QStringList{"Column1:text"});
        // An unknown name raises no error here; the headings are again those of "Parts", the first
        // table in the list.
        importer.SelectTable(QStringLiteral("no such table"));
        QCOMPARE(importer.Headings(), (QStringList{"Name", "Qty", "Price", ""}));
    }

    // The order tried is caption, id, then "Table" with the given number. A caption holding only
    // blanks counts as none, and a caption inside a nested table is passed over, so the outer
    // table falls back to "Table7".
    void NamesTables_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("name");
        QTest::newRow("caption") << "<table id=t><caption> A &amp; <b>B</b> </caption><tr><td>x"
                                 << "A & B";
        QTest::newRow("empty caption, then the id") << "<table id='t 1'><caption> </caption>"
                                                    << "t 1";
        QTest::newRow("id") << R"(<table class=c id="ids">)"
                            << "ids";
        QTest::newRow("a nested table's caption is not its own")
            << "<table><tr><td><table><caption>inner</caption></table>"
            << "Table7";
        QTest::newRow("number") << "<table><tr><td>x</td></tr></table>"
                                << "Table7";
    }
    void NamesTables()
    {
        QFETCH(QString, html);
        QFETCH(QString, name);
        QCOMPARE(HtmlTableName(html, 7), name);
    }

    // A row becomes the heading only if it stands before any data and is made of th cells or lies
    // in a thead. Only the first such row is taken: the second thead row "h2" moves to the data.
    void ReadsHeadings_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("th row before the data")
            << "<table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td></tr><tr><th>c</th><td>d</td></tr></table>"
            << QStringList{"a", "b"} << QStringList{"1|2", "c|d"};
        QTest::newRow("thead rows")
            << "<table><thead><tr><td>h1</td></tr><tr><td>h2</td></tr></thead><tr><td>x</td></tr></table>"
            << QStringList{"h1"} << QStringList{"h2", "x"};
        QTest::newRow("th after data is data")
            << "<table><tr><td>1</td></tr><tr><th>a</th></tr></table>" << QStringList() << QStringList{"1", "a"};
        // Closing tags may be left out: a new td ends the cell before it, a tr ends the row, and
        // cells before the first tr form a row of their own.
        QTest::newRow("cells without tr")
            << "<table><td>a<td>b<tr><td>c</table>" << QStringList() << QStringList{"a|b", "c"};
        QTest::newRow("a comment and a script in cells are dropped")
            << "<table><tr><td>a<!-- x -->b</td><td><script>z</script>y</td><td><style>s</style>></td></tr></table>"
            << QStringList() << QStringList{"ab|y|>"};
        // Of three rows only the middle one has a cell, so a single entry remains, shown as an
        // empty string.
        QTest::newRow("rows without cells are dropped")
            << "<table><tr></tr><tr><td></td></tr><tr></table>" << QStringList() << QStringList{""};
    }
    void ReadsHeadings()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, headings);
        QFETCH(QStringList, rows);
        THtmlImporter importer;
        Load(importer, html);
        // Tables() is empty for these pages with a single table, though Headings() and Rows()
        // still deliver its content.
        QVERIFY(importer.Tables().isEmpty());
        QCOMPARE(importer.Headings(), headings);
        QCOMPARE(JoinedRows(importer.Rows()), rows);
    }

    void NamesColumnsAndImportsRows()
    {
        THtmlImporter importer;
        Load(importer, QStringLiteral("<table><tr><th>Name</th><th>name</th><th></th><th>N</th></tr>"
                                      "<tr><td>a</td><td>1</td><td>x</td><td>2.5</td><td>extra</td></tr>"
                                      "<tr><td></td><td></td></tr><tr><td>c</td><td>3</td><td>y</td><td>4</td></tr>"
                                      "</table>"));
        // "name" repeats "Name" when case is ignored, and the third heading is empty, so both are
        // named by position. The fifth column exists only because the first row has a cell more
        // than there are headings. Empty cells don't affect the type: column 2 is an integer from
        // 1 and 3.
        QCOMPARE(ColumnList(importer),
                 (QStringList{"Name:text", "Column2:integer", "Column3:text", "N:float", "Column5:text"}));
        // The data set starts without fields, so the import has to create them from the columns
        // above.
        TDLMemDataSet dataSet;
        const QStringList progress = ImportWithProgress(importer, dataSet);
        QVERIFY(importer.Errors().isEmpty());
        // An empty cell is '' in a text field and NULL elsewhere; a short row gives NULLs.
        QCOMPARE(ShownRows(dataSet), (QStringList{"a|1|x|2.5|extra", "''|-|-|-|-", "c|3|y|4|-"}));
        QCOMPARE(progress, (QStringList{"1/3", "2/3", "3/3"}));
    }

    void ReportsBadRowsAndMatchesFieldsIgnoringCase()
    {
        THtmlImporter importer;
        Load(importer, QStringLiteral("<table><tr><th>ID</th><th>Note</th></tr><tr><td>1</td><td>a</td></tr>"
                                      "<tr><td>x</td><td>b</td></tr><tr><td>3</td><td>c</td></tr></table>"));
        TDLMemDataSet dataSet;
        // The fields stand in another order and case than the headings, so values must be matched
        // by name. "other" has no column in the page and stays NULL.
        dataSet.AddField(QStringLiteral("note"), TFieldType::ftWideString, 10);
        dataSet.AddField(QStringLiteral("id"), TFieldType::ftInteger);
        dataSet.AddField(QStringLiteral("other"), TFieldType::ftWideString, 10);
        dataSet.Open();
        importer.Import(dataSet);
        // The heading is not counted: "x" stands in the second data row. That row is left out as a
        // whole while the rows after it are still imported.
        QCOMPARE(importer.Errors(), QStringList{"Row 2: 'x' is not a valid integer value"});
        QCOMPARE(ShownRows(dataSet), (QStringList{"a|1|-", "c|3|-"}));
        importer.SetOnProgress([](TQeltDataImporter *, qint32, qint32, bool &cancel) { cancel = true; });
        importer.Import(dataSet);
        QVERIFY(importer.Canceled());
        // The first import left two records. Canceling in the first progress call still keeps the
        // row just added, which makes three.
        QCOMPARE(dataSet.RecordCount(), 3);
    }

    void RefusesAPageWithoutTables_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("no table") << "<html><body><p>text</p></body></html>";
        QTest::newRow("only a commented table") << "<!-- <table><tr><td>x</td></tr></table> -->";
        QTest::newRow("a table never closed") << "<table><tr><td>x";
        QTest::newRow("empty") << "";
    }
    // A table without its closing tag counts as none, so "<table><tr><td>x" is refused like an
    // empty page. The importer has to stay usable after the error, with a count of 0.
    void RefusesAPageWithoutTables()
    {
        QFETCH(QString, html);
        THtmlImporter importer;
        QCOMPARE(RaisedMessage([&] { Load(importer, html); }), QStringLiteral("The file contains no tables to import"));
        QCOMPARE(importer.Count(), 0);
    }

    void ReadsFilesInTheirEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString html = QString::fromUtf8("<table><tr><td>Jürgen €</td></tr></table>");
        QTest::newRow("UTF-8") << html.toUtf8();
        QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF") + html.toUtf8();
        QTest::newRow("UTF-16 LE with a mark") << TEncoding::UTF16LE().Preamble() + TEncoding::UTF16LE().Encode(html);
        // The mark wins over what the page says of itself.
        QTest::newRow("UTF-8 mark, Latin-1 meta")
            << QByteArray("\xEF\xBB\xBF<meta charset=iso-8859-1>") + html.toUtf8();
    }
    void ReadsFilesInTheirEncoding()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("page.html"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what QFile still holds in its buffer; without it the importer could
        // read an empty or partial page.
        file.close();
        THtmlImporter importer;
        importer.LoadFromFile(fileName);
        QCOMPARE(JoinedRows(importer.Rows()), QStringList{QString::fromUtf8("Jürgen €")});
    }

    void RoundTripsAnExportedPage()
    {
        // Chosen to be hard to carry over: markup characters, both kinds of quotes, line breaks,
        // runs of blanks and NULLs. The text "&amp; stays" must be escaped once on the way out and
        // decoded once on the way in.
        auto source = MakeDataSet(
            {{QStringLiteral("Text"), TFieldType::ftWideString, 40},
             {QStringLiteral("Memo"), TFieldType::ftWideMemo},
             {QStringLiteral("N"), TFieldType::ftLargeint}},
            {{QString::fromUtf8("a  \"b\" <c> & 'd' é"), QStringLiteral("one\r\ntwo\nthree   four"), qint64(1)},
             {QStringLiteral("x\r\ny"), QVariant(), qint64(-2)},
             {QVariant(), QStringLiteral("&amp; stays"), QVariant()}});
        source->Field(0)->SetDisplayLabel(QStringLiteral("Caption of text"));
        source->Field(2)->SetDisplayLabel(QStringLiteral("Number"));
        THTMLExporter exporter;
        exporter.SetDataSet(source.get());
        exporter.SetTitle(QStringLiteral("Page <title>"));
        QBuffer buffer;
        // The data must be set before the buffer is opened, because QBuffer ignores setData()
        // while it is open.
        buffer.setData(exporter.ExportToBytes());
        buffer.open(QIODevice::ReadOnly);
        THtmlImporter importer;
        importer.LoadFromStream(buffer);
        QCOMPARE(importer.Headings(), (QStringList{"Caption of text", "Memo", "Number"}));
        // The trip loses some detail: line breaks and repeated blanks come back as one blank, and
        // a NULL comes back as an empty cell, no longer distinguishable from empty text.
        QCOMPARE(
            JoinedRows(importer.Rows()),
            (QStringList{QString::fromUtf8("a \"b\" <c> & 'd' é|one two three four|1"), "x y||-2", "|&amp; stays|"}));
    }
};

// Runs with a QCoreApplication, so no display is needed. The class with Q_OBJECT is declared in a
// source file, which is why the .moc has to be included after it.
QTEST_GUILESS_MAIN(THtmlImporterTest)
#include "THtmlImporterTest.moc"
