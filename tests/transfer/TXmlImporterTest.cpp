/*
 * Runs the XML importer over three kinds of document: data packets whose fields are declared,
 * cache documents made of lines and cells, and plain documents with repeated record elements.
 * Input is built as bytes or written into a temporary folder, loaded, and imported into a memory
 * dataset or an SQLite table. The result is then compared as one text per row, with "|" between
 * fields, "-" for NULL and '' for empty text. A packet must come from a file and brings its own
 * fields, while the tests for record documents create or supply the fields and open the dataset
 * before importing. Wrong input is checked by the message it raises. Locale and holding limit are
 * process-wide state, so the tests that change them put them back on every exit.
 */
#include "transfer/TXmlImporter.h"

#include "ExportTestSupport.h"
#include "ImportTestSupport.h"
#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"
#include "support/TTestEnvironment.h"
#include "transfer/TXMLExporter.h"
#include "values/DayCount.h"
#include "values/StoredDateTime.h"
#include "values/TFormatSettings.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <clocale>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Replaces a file of the same name, which the test of a changed file relies on. The QFile is
// closed when the function returns, so the bytes are on disk before the caller opens the path. A
// failed or short write ends the whole run with qFatal, since a QVERIFY in a helper would only
// leave the helper.
QString WriteFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString fileName = folder.filePath(name);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(fileName));
    return fileName;
}

/// The dataset's fields as "name:type:size".
QStringList FieldList(const TDataSet &dataSet)
{
    QStringList list;
    // Hidden fields are skipped, so a comparison of two datasets covers only what both of them
    // show.
    for (const auto &field : dataSet.Fields()) {
        if (field->Visible())
            list << QStringLiteral("%1:%2:%3")
                        .arg(field->FieldName(), FieldTypeName(field->DataType()))
                        .arg(field->Size());
    }
    return list;
}

/// A packet with one FIELD of the given attributes and ROWs with the given attribute texts.
QByteArray Packet(const QByteArray &fields, const QByteArray &rows)
{
    // Both parts are inserted as they are, with nothing escaped. Cases use this to pass broken
    // markup, or to close ROWDATA and open a second one from inside the rows text.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields +
           "</FIELDS></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

/// German number and date notation for the process, the C library and our own reading.
class TGermanLocale
{
public:
    // The old state is taken in the initializer list, before the body changes any of the three
    // settings. FOldDefault is missing from the list because a default-constructed QLocale already
    // is the current default.
    TGermanLocale() : FOldCLocale(std::setlocale(LC_ALL, nullptr)), FOldFormat(UserFormatSettings())
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Where this locale is not installed, setlocale changes nothing and returns null; the Qt
        // default and the user format settings are German all the same.
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        SetUserFormatSettings(TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany)));
    }
    // Runs on an early return too, which matters because a failing QCOMPARE or QVERIFY leaves the
    // test function at once. Otherwise the tests that follow would run with German notation.
    ~TGermanLocale()
    {
        QLocale::setDefault(FOldDefault);
        std::setlocale(LC_ALL, FOldCLocale.constData());
        SetUserFormatSettings(FOldFormat);
    }
    // A copy would restore the settings a second time, possibly in the middle of a test that still
    // needs them.
    TGermanLocale(const TGermanLocale &) = delete;
    TGermanLocale &operator=(const TGermanLocale &) = delete;

private:
    // Default-constructed, and so holds the default locale in force before the constructor body
    // runs.
    QLocale FOldDefault;
    // Must be a copy of the characters: setlocale returns a pointer to its own storage, which the
    // next setlocale call may overwrite.
    QByteArray FOldCLocale;
    TFormatSettings FOldFormat;
};

} // namespace

// Qt Test runs the private slots as test functions. For a slot X it first calls X_data, if there
// is one, and then runs X once per row of that table, with QFETCH reading the columns by name.
class TXmlImporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Separates two refusals. Text that does not parse, or has no root element, is not XML; a
    // document that parses but yields no record gets the message about missing rows.
    void RefusesWhatIsNotXml_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("not well-formed") << QByteArray("<a><b></a>") << "The file does not contain XML";
        QTest::newRow("empty") << QByteArray() << "The file does not contain XML";
        QTest::newRow("only a declaration") << QByteArray("<?xml version=\"1.0\"?>") << "The file does not contain XML";
        QTest::newRow("root without children") << QByteArray("<shop/>") << "The file contains no rows to import";
        // The only child of LINES has another name than LINE, so it does not count as a line.
        QTest::newRow("cache without lines")
            << QByteArray("<CACHE><LINES><OTHER/></LINES></CACHE>") << "The file contains no rows to import";
        // The first LINE gives the column headings. With no second one there is nothing left to
        // import.
        QTest::newRow("cache with only a header")
            << QByteArray("<CACHE><LINES><LINE><CELL>a</CELL></LINE></LINES></CACHE>")
            << "The file contains no rows to import";
    }
    void RefusesWhatIsNotXml()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        TXmlImporter importer;
        // The same bytes go in from memory and from a file, because both ways of loading must give
        // the same message.
        QCOMPARE(RaisedMessage([&] { LoadBytes(importer, text); }), message);
        QTemporaryDir folder;
        const QString fileName = WriteFile(folder, QStringLiteral("bad.xml"), text);
        QCOMPARE(RaisedMessage([&] { importer.LoadFromFile(fileName); }), message);
        // A file that cannot be opened fails before any parsing and has a message of its own. Only
        // its start is compared, so the rest of the wording is left open.
        QVERIFY(RaisedMessage([&] {
                    importer.LoadFromFile(folder.filePath(QStringLiteral("missing.xml")));
                }).startsWith(QStringLiteral("Cannot open file")));
    }

    // The root name decides whether the document is taken as records or as a data packet, so the
    // limit is tried on both.
    void RefusesANestedEntityExpansion_data()
    {
        QTest::addColumn<QByteArray>("root");
        QTest::newRow("records") << QByteArray("r");
        QTest::newRow("data packet") << QByteArray("DATAPACKET");
    }
    void RefusesANestedEntityExpansion()
    {
        QFETCH(QByteArray, root);
        // Ten levels of ten: 10^10 copies when expanded in full; the reader stops at its limit.
        QByteArray text = "<!DOCTYPE " + root + " [<!ENTITY e0 \"lol\">";
        // Each entity refers ten times to the one below it: e1 expands to 10 copies of the text,
        // e2 to 100, and e10 to 10^10. The document itself stays small.
        for (int level = 1; level <= 10; ++level) {
            text += "<!ENTITY e" + QByteArray::number(level) + " \"";
            for (int copy = 0; copy < 10; ++copy)
                text += "&e" + QByteArray::number(level - 1) + ";";
            text += "\">";
        }
        // The last entity stands in an attribute and in element text, the two places where values
        // are read. The markup is well-formed apart from that, so the refusal comes from the
        // expansion alone.
        text += "]><" + root + "><ROWDATA><ROW a=\"&e10;\"/></ROWDATA><i>&e10;</i></" + root + ">";
        TXmlImporter importer;
        QCOMPARE(RaisedMessage([&] { LoadBytes(importer, text); }), QStringLiteral("The file does not contain XML"));
    }

    // The entity points to a file that does exist. If the reader followed it, the marker text
    // would turn up in the imported values instead of plain "a" and "b".
    void NeverReadsAnExternalEntity()
    {
        QTemporaryDir folder;
        const QString marker = WriteFile(folder, QStringLiteral("secret.txt"), "MARKER-7f3a");
        // The encoded form escapes characters such as spaces, so the system identifier stays a
        // valid URL wherever the temporary folder lies.
        const QByteArray url = QUrl::fromLocalFile(marker).toEncoded();
        const QString fileName = WriteFile(folder, QStringLiteral("records.xml"),
                                           "<!DOCTYPE r [<!ENTITY ext SYSTEM \"" + url +
                                               "\">]><r><i><v>a&ext;</v></i><i><v>&ext;b</v></i></r>");
        TXmlImporter importer;
        importer.LoadFromFile(fileName);
        TDLMemDataSet dataSet;
        // A record document declares no fields. They are made here from the columns the importer
        // found, and the dataset has to be open before Import posts rows into it.
        importer.CreateFields(dataSet);
        dataSet.Open();
        importer.Import(dataSet);
        // The reference adds nothing to the text and raises no error: "a&ext;" is read as "a" and
        // "&ext;b" as "b".
        QCOMPARE(ShownRows(dataSet), (QStringList{"a", "b"}));
    }

    // Covers the mapping from declared types to columns. A fieldname wins over the attrname, as in
    // "B b", and a FIELD with both names empty is dropped, so 14 FIELDs give 13 columns.
    void ReadsTheDeclaredColumnsOfAPacket()
    {
        TXmlImporter importer;
        LoadBytes(
            importer,
            Packet(
                R"(<FIELD attrname="a" fieldtype="STRING" WIDTH="20"/><FIELD attrname="b" fieldname="B b" fieldtype="r8"/>
                <FIELD attrname="c" fieldtype="fixed" SUBTYPE="money"/><FIELD fieldname="" attrname=""/>
                <FIELD attrname="d" fieldtype="ui4"/><FIELD attrname="e" fieldtype="dateTime"/>
                <FIELD attrname="f" fieldtype="time"/><FIELD attrname="g" fieldtype="date"/>
                <FIELD attrname="h" fieldtype="boolean"/><FIELD attrname="i" fieldtype="bin.hex" SUBTYPE="Text"/>
                <FIELD attrname="j" fieldtype="bin.base64" SUBTYPE="Graphics"/>
                <FIELD attrname="k" fieldtype="bin.base64" SUBTYPE="TypedBinary"/>
                <FIELD attrname="l" fieldtype="uuid" WIDTH="x"/><FIELD attrname="m" fieldtype="string"/>)",
                "<ROW a='1'/><ROW/><ROW/>"));
        // Rows are counted whether or not they have attributes: one with a value and two empty
        // ones make 3.
        QCOMPARE(importer.Count(), 3);
        QVERIFY(importer.DeclaredColumns());
        QVERIFY(importer.Tables().isEmpty());
        QCOMPARE(ColumnList(importer),
                 (QStringList{"a:text", "B b:float", "c:currency", "d:integer", "e:datetime", "f:time", "g:date",
                              "h:boolean", "i:text", "j:graphic", "k:blob", "l:text", "m:text"}));
        // The dropped FIELD takes up no index, so 3 is "d", 11 is "l" and 12 is "m".
        const TQeltImportColumns &columns = importer.Columns();
        QCOMPARE(columns[0].Size, 20);
        // The width decides the kind of text: "a" has WIDTH 20 and becomes a sized string, while
        // "m" has no width and becomes a memo.
        QCOMPARE(columns[0].DataType, TFieldType::ftWideString);
        QCOMPARE(columns[12].DataType, TFieldType::ftWideMemo);
        // The WIDTH of "l" is "x", which is not a number; it counts as 0 and raises nothing.
        QCOMPARE(columns[11].Size, 0);
        QCOMPARE(columns[3].DataType, TFieldType::ftLargeint);
        for (const TQeltImportColumn &column : columns)
            QVERIFY(column.Declared);
    }

    // Writes a dataset out as a packet, imports it into a table that does not exist yet, and
    // compares fields and rows with the source.
    void RoundTripsAnExportedPacketIntoANewTable()
    {
        // In force for both the export and the import, so a decimal comma or a German date
        // slipping into either side would show as a changed value.
        const TGermanLocale german;
        const std::vector<TFieldSpec> fields = {
            {QStringLiteral("Text"), TFieldType::ftWideString, 30}, {QStringLiteral("Order Date"), TFieldType::ftDate},
            {QStringLiteral("Memo"), TFieldType::ftWideMemo},       {QStringLiteral("Marked"), TFieldType::ftWideMemo},
            {QStringLiteral("Int"), TFieldType::ftInteger},         {QStringLiteral("Big"), TFieldType::ftLargeint},
            {QStringLiteral("Flag"), TFieldType::ftBoolean},        {QStringLiteral("Real"), TFieldType::ftFloat},
            {QStringLiteral("Money"), TFieldType::ftCurrency},      {QStringLiteral("Clock"), TFieldType::ftTime},
            {QStringLiteral("Stamp"), TFieldType::ftDateTime},      {QStringLiteral("Data"), TFieldType::ftBlob},
            {QStringLiteral("Picture"), TFieldType::ftGraphic},     {QStringLiteral("Id"), TFieldType::ftGuid, 38},
        };
        // The values are picked to break a careless conversion. -9007199254740993 is -(2^53 + 1),
        // which no double can hold; 0.1 + 0.2 is not the double 0.3; 5e-324 is the smallest
        // positive double. Raw line breaks and tabs in an attribute would be read back as spaces.
        // The second row is mostly NULL and the third has empty texts, so the two must stay apart.
        const QList<QVariantList> rows = {
            {QString::fromUtf8("it's \"é\" <&> €"), MakeDateTime(2024, 2, 29, 0, 0, 0, 0),
             QStringLiteral("line 1\r\nline 2\ttab"), QString::fromUtf8("ctl \x01 and 漢字"), 2147483647,
             qint64(-9007199254740993), true, 0.1 + 0.2, 1234.5678, MakeDateTime(1899, 12, 30, 23, 59, 58, 7),
             MakeDateTime(1999, 12, 31, 12, 30, 0, 250), QByteArray("\x00\x01\xFF", 3), QByteArray("\x89PNG"),
             QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}")},
            {QVariant(), QVariant(), QVariant(), QStringLiteral("plain"), QVariant(), QVariant(), false, -1e300, 0.0,
             QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {QStringLiteral(""), MakeDateTime(1, 1, 1, 0, 0, 0, 0), QStringLiteral(""), QVariant(), 0, qint64(0),
             QVariant(), 5e-324, -0.5, MakeDateTime(1899, 12, 30, 0, 0, 0, 0),
             MakeDateTime(9999, 12, 31, 23, 59, 59, 999), QVariant(), QByteArray(1000, 'z'), QVariant()},
        };
        // No empty blob here: the table layer stores one as NULL (the packet's empty value reads
        // back as empty bytes, see ReadsPacketValuesByTheTargetType).
        auto source = MakeDataSet(fields, rows);
        QTemporaryDir folder;
        const QString packetFile = folder.filePath(QStringLiteral("packet.xml"));
        ExportDataSetToXML(source.get(), packetFile, true);
        QFile written(packetFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray document = written.readAll();
        // The exporter's choices the round trip must undo.
        QVERIFY(document.contains(R"(attrname="Order_Date" fieldname="Order Date")"));
        // The memo contains the character \x01, which XML 1.0 does not allow even as a character
        // reference, so its text travels as base64. The name "Order Date" has a space, which an
        // attribute name cannot have, hence the underscore and the separate fieldname checked
        // above.
        QVERIFY(document.contains(R"(attrname="Marked" SUBTYPE="Text" encoding="base64")"));

        auto db = OpenDatabase(folder.filePath(QStringLiteral("target.db")));
        TXmlImporter importer;
        importer.LoadFromFile(packetFile);
        QCOMPARE(importer.Count(), 3);
        TDLTable table;
        table.SetDatabase(db.get());
        table.SetTableName(QStringLiteral("imported"));
        // The caller owns the transaction: Import runs inside it and the commit follows after the
        // checks on its outcome.
        db->BeginTransaction();
        // The table is neither created nor opened beforehand. For a packet, Import does both from
        // the declared fields.
        importer.Import(table);
        QVERIFY(importer.Errors().isEmpty());
        // After the import the table stands on its first row, not on the last one posted.
        QCOMPARE(table.RecNo(), 1);
        db->Commit();
        // The fields the packet declared, and the values read back from the table's rows.
        QCOMPARE(FieldList(table), FieldList(*source));
        QCOMPARE(ShownRows(table), ShownRows(*source));
        table.First();
        // Compares bit patterns because QCOMPARE on two doubles allows a small difference and
        // would let a rounded value pass.
        QCOMPARE(Bits(table.FieldByName(QStringLiteral("Real"))->AsFloat()), Bits(0.1 + 0.2));
        // The query below bypasses the dataset and asks SQLite itself. It joins the storage type
        // with two comparisons, so "real10" means: stored as real, equal to 0.1 + 0.2, not equal
        // to 0.3.
        table.Close();
        // Stored as that double, not as a rounded one.
        QCOMPARE(db->GetStringValue(QStringLiteral("select typeof(Real) || (Real = 0.1 + 0.2) || (Real = 0.3) "
                                                   "from imported where rowid = 1")),
                 QStringLiteral("real10"));
    }

    // Loading from memory is enough to analyse and count a packet, but importing it needs a file.
    // The refusal comes before any field is created, so the dataset still has none.
    void RefusesAPacketFromAStreamOnImport()
    {
        TXmlImporter importer;
        LoadBytes(importer, Packet(R"(<FIELD attrname="a" fieldtype="i4"/>)", "<ROW a='1'/><ROW a='2'/>"));
        QCOMPARE(importer.Count(), 2);
        TDLMemDataSet dataSet;
        QCOMPARE(RaisedMessage([&] { importer.Import(dataSet); }),
                 QStringLiteral("A DATAPACKET can only be imported from a file"));
        QCOMPARE(dataSet.FieldCount(), 0);
    }

    // Each text in "values" becomes one ROW with the attribute v, and "shown" lists the expected
    // text of each row in the same order.
    void ReadsPacketValuesByTheTargetType_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QStringList>("values"); // attribute texts; "(none)" leaves it out
        QTest::addColumn<QStringList>("shown");
        // "TRUE", "t", "Yes" and "1" are true, and other text is false, even "2". An empty
        // attribute and a missing one both give NULL.
        QTest::newRow("booleans") << QByteArray(R"(fieldtype="boolean")")
                                  << QStringList{"TRUE", "t", "Yes", "1", "0", "no", "2", "", "(none)"}
                                  << QStringList{"true", "true", "true", "true", "false", "false", "false", "-", "-"};
        // "1.234" must not turn into 1234, although a dot groups thousands in German notation. A
        // comma is accepted as the decimal sign too, so "1,25" gives 1.25.
        QTest::newRow("floats with a dot on a German locale")
            << QByteArray(R"(fieldtype="r8")")
            << QStringList{"1.5", "1.234", "0.30000000000000004", "1,25", "-2e-3", ""}
            << QStringList{"1.5", "1.234", "0.30000000000000004", "1.25", "-0.002", "-"};
        QTest::newRow("money") << QByteArray(R"(fieldtype="r8" SUBTYPE="Money")") << QStringList{"1234.5", "0.0001"}
                               << QStringList{"1234.5", "1e-04"};
        // Julian days start at noon, so 2460369.5 is midnight at the start of 2024-02-29. The
        // eight digits of "20240301" are read as year, month and day, not as a day number.
        QTest::newRow("dates as text and as Julian days")
            << QByteArray(R"(fieldtype="date")") << QStringList{"2024-02-29", "2460369.5", "20240301"}
            << QStringList{"2024-02-29", "2024-02-29", "2024-03-01"};
        // The date and time may be joined by "T" or a space, and seconds that are left out count
        // as zero.
        QTest::newRow("date-times") << QByteArray(R"(fieldtype="dateTime")")
                                    << QStringList{"2024-02-29T13:14:15.016", "2024-02-29 13:14"}
                                    << QStringList{"2024-02-29 13:14:15.016", "2024-02-29 13:14:00.000"};
        // A line break within the base64 text is skipped. An empty attribute gives a value of no
        // bytes here, where a boolean or a number would be NULL.
        QTest::newRow("blobs") << QByteArray(R"(fieldtype="bin.base64" SUBTYPE="TypedBinary")")
                               << QStringList{"AAH/", "AA\r\nH/", ""}
                               << QStringList{"bytes:00 01 ff", "bytes:00 01 ff", "bytes:"};
        // The encoding attribute decides how the text is read, in any case and in spite of the
        // bin.hex type. An empty value is empty text, not NULL.
        QTest::newRow("base64 text") << QByteArray(R"(fieldtype="bin.hex" SUBTYPE="Text" encoding="BASE64")")
                                     << QStringList{"w6kBeA==", ""} << QStringList{QString::fromUtf8("é\x01x"), "''"};
        QTest::newRow("guid") << QByteArray(R"(fieldtype="uuid")")
                              << QStringList{"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"}
                              << QStringList{"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"};
    }
    void ReadsPacketValuesByTheTargetType()
    {
        QFETCH(QByteArray, field);
        QFETCH(QStringList, values);
        QFETCH(QStringList, shown);
        const TGermanLocale german;
        QByteArray rows;
        // Line breaks are written as character references, since an XML parser turns raw ones in
        // an attribute into spaces. Nothing else is escaped, so the table must not use quotes or
        // ampersands that need it.
        for (const QString &value : values) {
            if (value == u"(none)")
                rows += "<ROW/>";
            else
                rows += "<ROW v=\"" + value.toUtf8().replace("\r\n", "&#13;&#10;") + "\"/>";
        }
        QTemporaryDir folder;
        const QString fileName =
            WriteFile(folder, QStringLiteral("p.xml"), Packet("<FIELD attrname=\"v\" " + field + "/>", rows));
        TDLMemDataSet dataSet;
        // The dataset starts without fields; the load creates the one declared here and opens the
        // dataset, so its rows can be shown right away.
        TXmlImporter::LoadDataPacketFile(dataSet, fileName);
        QCOMPARE(ShownRows(dataSet), shown);
    }

    void RefusesAFieldTypeItCannotCreate_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("fixedFMT") << QByteArray(R"(fieldtype="fixedFMT")") << "Unsupported data type fixedFMT";
        QTest::newRow("bin.hex without subtype")
            << QByteArray(R"(fieldtype="bin.hex")") << "Unsupported data type bin.hex";
        // With no fieldtype the message ends in the space after "type", because the type name it
        // quotes is empty.
        QTest::newRow("no type") << QByteArray() << "Unsupported data type ";
    }
    void RefusesAFieldTypeItCannotCreate()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, message);
        QTemporaryDir folder;
        // A field of a valid type comes first, so the import meets the bad one only after a good
        // one.
        const QString fileName = WriteFile(
            folder, QStringLiteral("p.xml"),
            Packet(R"(<FIELD attrname="ok" fieldtype="i4"/><FIELD attrname="v" )" + field + "/>", "<ROW ok='1'/>"));
        TXmlImporter importer;
        // Loading succeeds. The type is refused when Import has to create the field, and the
        // dataset is left closed.
        importer.LoadFromFile(fileName);
        TDLMemDataSet dataSet;
        QCOMPARE(RaisedMessage([&] { importer.Import(dataSet); }), message);
        QVERIFY(!dataSet.Active());
    }

    void ReadsValuesByNameElseByPosition_data()
    {
        QTest::addColumn<QStringList>("targetFields");
        QTest::addColumn<QStringList>("rows");
        // The packet declares b, n and z. Neither c nor d is among them, so c takes the first
        // FIELD and d the second; the second row has no n, which gives "y|-".
        QTest::newRow("no name matches: by position") << QStringList{"c", "d"} << QStringList{"x|1", "y|-"};
        // "B" matches "b" without regard to case. One match is enough to switch to names, so c
        // stays NULL and is not filled by position.
        QTest::newRow("one name matches: by name") << QStringList{"c", "B"} << QStringList{"-|x", "-|y"};
        // The FIELDs beyond the last target field are ignored.
        QTest::newRow("more FIELDs than fields") << QStringList{"c"} << QStringList{"x", "y"};
    }
    void ReadsValuesByNameElseByPosition()
    {
        QFETCH(QStringList, targetFields);
        QFETCH(QStringList, rows);
        QTemporaryDir folder;
        const QString fileName =
            WriteFile(folder, QStringLiteral("p.xml"),
                      Packet(R"(<FIELD attrname="b" fieldtype="string" WIDTH="5"/><FIELD attrname="n" fieldtype="i4"/>
                                <FIELD attrname="z" fieldtype="i4"/>)",
                             R"(<ROW b="x" n="1" z="9"/><ROW b="y"/>)"));
        TDLMemDataSet dataSet;
        // The dataset has its fields but is still closed. The load keeps these fields and adds
        // none from the packet.
        for (const QString &name : targetFields)
            dataSet.AddField(name, TFieldType::ftWideString, 10);
        TXmlImporter::LoadDataPacketFile(dataSet, fileName);
        QCOMPARE(ShownRows(dataSet), rows);
    }

    // Rows are posted in different ways for packets and records, so both have to keep the controls
    // disabled.
    void PostsWithTheControlsDisabled_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("data packet") << Packet(R"(<FIELD attrname="v" fieldtype="i4"/>)", "<ROW v='1'/><ROW v='2'/>");
        QTest::newRow("records") << QByteArray("<r><i v='1'/><i v='2'/></r>");
    }
    void PostsWithTheControlsDisabled()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir folder;
        const QString fileName = WriteFile(folder, QStringLiteral("p.xml"), text);
        TXmlImporter importer;
        importer.LoadFromFile(fileName);
        TDLMemDataSet dataSet;
        // Only the record document comes in here. A packet has declared columns, and its import
        // makes the fields and opens the dataset itself.
        if (importer.Count() == 2 && !importer.DeclaredColumns()) {
            importer.CreateFields(dataSet);
            dataSet.Open();
        }
        QList<bool> disabled;
        // Notes the state at the moment of each post; checking after the import could not show
        // whether the controls were disabled during it.
        dataSet.AfterPost = [&disabled](TDataSet *posted) { disabled << posted->ControlsDisabled(); };
        importer.Import(dataSet);
        QCOMPARE(disabled, (QList<bool>{true, true}));
        // The import must undo its own disabling, or controls bound to the dataset would stay
        // frozen.
        QVERIFY(!dataSet.ControlsDisabled());
        QCOMPARE(ShownRows(dataSet), (QStringList{"1", "2"}));
    }

    // For a case with an error, "shown" lists the rows posted before the bad one; an empty error
    // means the whole packet is read.
    void ImportsTheSameRowsWhetherKeptOrReadAgain_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("error");
        const QByteArray fields =
            R"(<FIELD attrname="a" fieldtype="string" WIDTH="20"/><FIELD attrname="n" fieldtype="i4"/>
                                     <FIELD attrname="f" fieldtype="r8"/>)";
        QTest::newRow("attributes in another order, missing ones, non-ASCII text")
            << Packet(fields, QByteArray(R"(<ROW n="2" f="1.5" a="x"/><ROW f="2"/><ROW a="é€漢𝄞" n="-3"/><ROW/>)"))
            << QStringList{"x|2|1.5", "-|-|2", QString::fromUtf8("é€漢𝄞|-3|-"), "-|-|-"} << QString();
        // An empty attribute gives NULL in the integer and float fields but '' in the text field.
        QTest::newRow("entities, character references and empty values")
            << Packet(fields, "<ROW a=\"&quot;&lt;b&gt; &amp; it&apos;s&#x263A;\" n=\"\" f=\"\"/><ROW a=\"\"/>")
            << QStringList{QString::fromUtf8("\"<b> & it's☺|-|-"), "''|-|-"} << QString();
        // The element name of a row does not matter, only its place directly under ROWDATA. The
        // nested ROW with a="9" therefore yields no row and does not change its parent.
        QTest::newRow("any child of ROWDATA is a row, its own children are not")
            << Packet(fields, R"(<ROW a="1"><ROW a="9"/></ROW><other a="2"/>)") << QStringList{"1|-|-", "2|-|-"}
            << QString();
        // Attributes are matched to the declared names with regard to case: A and N are ignored,
        // so n is NULL although N is 5.
        QTest::newRow("names are compared exactly")
            << Packet(fields, R"(<ROW A="up" a="low" N="5"/>)") << QStringList{"low|-|-"} << QString();
        // The rows text closes ROWDATA and opens another; Packet adds the closing tag of the
        // second.
        QTest::newRow("only the first ROWDATA")
            << Packet(fields, R"(<ROW a="1"/></ROWDATA><ROWDATA><ROW a="2"/>)") << QStringList{"1|-|-"} << QString();
        // The rows stand before the declarations that give them meaning, and must still be read
        // with the right names and types.
        QTest::newRow("rows before the fields")
            << QByteArray(R"(<DATAPACKET><ROWDATA><ROW n="7" a="r"/></ROWDATA><METADATA><FIELDS>)" + fields +
                          "</FIELDS></METADATA></DATAPACKET>")
            << QStringList{"r|7|-"} << QString();
        QByteArray manyFields;
        QByteArray manyRow = "<ROW";
        QString manyShown;
        // Field i is named c0 to c39 in rising order, while the row lists its attributes from c39
        // down to c0. Each value equals the number in its name, so one wrong pairing changes the
        // expected "0|1|...|39".
        for (int i = 0; i < 40; ++i) {
            manyFields += "<FIELD attrname=\"c" + QByteArray::number(i) + "\" fieldtype=\"i4\"/>";
            manyRow += " c" + QByteArray::number(39 - i) + "=\"" + QByteArray::number(39 - i) + "\"";
            manyShown += (i == 0 ? "" : "|") + QString::number(i);
        }
        // The second row has only c39 with a text that is no integer. It raises the error, and
        // just the first row remains.
        QTest::newRow("forty names in reverse order")
            << Packet(manyFields, manyRow + "/><ROW c39=\"x39\"/>") << QStringList{manyShown}
            << QStringLiteral("'x39' is not a valid integer value");
        QTest::newRow("a bad value ends the load after the rows before it")
            << Packet(fields, R"(<ROW n="1"/><ROW n="abc"/><ROW n="3"/>)") << QStringList{"-|1|-"}
            << QStringLiteral("'abc' is not a valid integer value");
    }
    // Imports the same file with rows held in memory and with rows read again from disk, and
    // compares both with LoadDataPacketFile. The three must agree on rows and on error.
    void ImportsTheSameRowsWhetherKeptOrReadAgain()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, shown);
        QFETCH(QString, error);
        QTemporaryDir folder;
        const QString fileName = WriteFile(folder, QStringLiteral("p.xml"), text);
        const qint64 defaultLimit = TXmlImporter::PacketHoldingLimit();
        // The limit is static and shared by all importers, so it is restored even when a failed
        // check returns early.
        const auto restore = qScopeGuard([defaultLimit] { TXmlImporter::SetPacketHoldingLimit(defaultLimit); });
        // Kept whole, over the limit from the first row, and over it after some rows.
        for (const qint64 limit : {defaultLimit, qint64(0), qint64(40)}) {
            // Has to be set before the load, because LoadFromFile is where the rows are kept or
            // given up.
            TXmlImporter::SetPacketHoldingLimit(limit);
            const QString path = QStringLiteral("limit %1").arg(limit);
            TXmlImporter importer;
            importer.LoadFromFile(fileName);
            // 40 bytes hold the first row of the first case and not the second.
            if (limit != 40)
                QCOMPARE(importer.HoldsPacketRows(), limit == defaultLimit);
            TDLMemDataSet imported;
            // The message is caught rather than left to escape, so cases with and without an error
            // share the checks below. An import that raises nothing must give an empty text.
            const QString raised = RaisedMessage([&] { importer.Import(imported); });
            QVERIFY2(raised == error, qPrintable(path + QStringLiteral(": ") + raised));
            TDLMemDataSet loaded;
            QCOMPARE(RaisedMessage([&] { TXmlImporter::LoadDataPacketFile(loaded, fileName); }), error);
            if (error.isEmpty()) {
                QVERIFY2(ShownRows(imported) == shown,
                         qPrintable(path + QStringLiteral(": ") + ShownRows(imported).join(u' ')));
                QCOMPARE(ShownRows(loaded), shown);
            } else {
                // The failing record is cancelled; the ones before it stay.
                imported.Cancel();
                // The failed record is still being edited, so without the cancel it would appear
                // among the shown rows.
                loaded.Cancel();
                QVERIFY2(ShownRows(imported) == shown,
                         qPrintable(path + QStringLiteral(": ") + ShownRows(imported).join(u' ')));
                QCOMPARE(ShownRows(loaded), shown);
            }
        }
    }

    void ReadsTheFileAgainWhenItChangedAfterTheLoad_data()
    {
        QTest::addColumn<QByteArray>("replacement"); // empty: the file is removed
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("other rows") << Packet(R"(<FIELD attrname="v" fieldtype="i4"/>)",
                                              "<ROW v='3'/><ROW v='4'/><ROW v='5'/>")
                                    << QStringList{"3", "4", "5"};
        // The replacement has as many bytes as the first file, so its size alone does not reveal
        // the change; the modification time does.
        QTest::newRow("the same size") << Packet(R"(<FIELD attrname="v" fieldtype="i4"/>)", "<ROW v='7'/><ROW v='8'/>")
                                       << QStringList{"7", "8"};
        QTest::newRow("removed") << QByteArray() << QStringList();
    }
    void ReadsTheFileAgainWhenItChangedAfterTheLoad()
    {
        QFETCH(QByteArray, replacement);
        QFETCH(QStringList, shown);
        QTemporaryDir folder;
        const QString fileName =
            WriteFile(folder, QStringLiteral("p.xml"),
                      Packet(R"(<FIELD attrname="v" fieldtype="i4"/>)", "<ROW v='1'/><ROW v='2'/>"));
        TXmlImporter importer;
        importer.LoadFromFile(fileName);
        // Makes sure the rows are in memory. Otherwise Import would read the file anyway and the
        // test would prove nothing.
        QVERIFY(importer.HoldsPacketRows());
        if (replacement.isEmpty()) {
            QVERIFY(QFile::remove(fileName));
        } else {
            WriteFile(folder, QStringLiteral("p.xml"), replacement);
            QFile file(fileName);
            // The file time can only be set on an open file, and ReadWrite opens it without
            // cutting its content.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Moves the time a minute ahead, since two writes in quick succession may get the same
            // time on a file system with coarse stamps.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        }
        TDLMemDataSet dataSet;
        // The held rows are dropped in favour of the new content. If the file is gone, the import
        // ends quietly without creating a field or opening the dataset, although rows had been
        // held.
        importer.Import(dataSet);
        if (replacement.isEmpty()) {
            QVERIFY(!dataSet.Active());
            QCOMPARE(dataSet.FieldCount(), 0);
        } else {
            QCOMPARE(ShownRows(dataSet), shown);
        }
    }

    // LoadDataPacketFile raises nothing for a missing file, a broken document or one with another
    // root. The dataset stays closed and keeps the one field it had.
    void LeavesTheDataSetAloneForAMissingOrBrokenFile()
    {
        QTemporaryDir folder;
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("v"), TFieldType::ftWideString, 10);
        TXmlImporter::LoadDataPacketFile(dataSet, folder.filePath(QStringLiteral("missing.xml")));
        QVERIFY(!dataSet.Active());
        // A document broken after its first row reads nothing at all, not that row.
        const QString broken = WriteFile(
            folder, QStringLiteral("broken.xml"),
            Packet(R"(<FIELD attrname="v" fieldtype="string" WIDTH="5"/>)", "<ROW v='a'/><ROW v='b'>").chopped(12));
        // The document is broken twice: the second ROW is never closed, and chopping 12 characters
        // leaves only "<" of the final tag. Its first row is complete, so reading row by row
        // without checking the rest first would have imported it.
        TXmlImporter::LoadDataPacketFile(dataSet, broken);
        QVERIFY(!dataSet.Active());
        // This one is well-formed and even has a ROW, but its root is not a DATAPACKET.
        const QString other = WriteFile(folder, QStringLiteral("other.xml"), "<other><ROW v='a'/></other>");
        TXmlImporter::LoadDataPacketFile(dataSet, other);
        QVERIFY(!dataSet.Active());
        QCOMPARE(dataSet.FieldCount(), 1);
    }

    // Checks a document of LINE and CELL elements: it declares no columns, offers no choice of
    // tables, and its column types follow from the cell values.
    void ImportsACacheDocument()
    {
        TXmlImporter importer;
        importer.LoadFromFile(TransferDataFile(QStringLiteral("cache-lines.xml")));
        QVERIFY(!importer.DeclaredColumns());
        QVERIFY(importer.Tables().isEmpty());
        QCOMPARE(importer.Count(), 3);
        QCOMPARE(ColumnList(importer), (QStringList{"Name:text", "Column2:text", "Column3:text", "Qty:integer"}));
        TDLMemDataSet dataSet;
        const QStringList progress = ImportWithProgress(importer, dataSet);
        QVERIFY(importer.Errors().isEmpty());
        // The lower-case line is a record; the short one has NULLs past its cells.
        QCOMPARE(ShownRows(dataSet),
                 (QStringList{"Anvil|heavy|A-1|3", "Bellows|leather & wood|B-2|12", "Chisel|''|-|-"}));
        // Progress is reported once per record, counted from 1 against the total, and the last
        // report reaches the total.
        QCOMPARE(progress, (QStringList{"1/3", "2/3", "3/3"}));
    }

    void ImportsRepeatedRecordElements()
    {
        TXmlImporter importer;
        importer.LoadFromFile(TransferDataFile(QStringLiteral("records.xml")));
        // The document mixes two record elements, so both names are offered. The one with more
        // records is chosen at first: 3 orders against 2 notes.
        QCOMPARE(importer.Tables(), (QStringList{"order", "note"}));
        QCOMPARE(importer.SelectedTable(), QStringLiteral("order"));
        QCOMPARE(importer.Count(), 3);
        // The qty column is text because one of its values is "abc"; id and total hold only
        // numbers and become integer and float.
        QCOMPARE(ColumnList(importer), (QStringList{"id:integer", "customer:text", "total:float", "address:text",
                                                    "qty:text", "remark:text"}));
        TDLMemDataSet dataSet;
        importer.CreateFields(dataSet);
        dataSet.Open();
        importer.Import(dataSet);
        QVERIFY(importer.Errors().isEmpty());
        // The attribute wins over the child of its name; a child with children is its text.
        QCOMPARE(ShownRows(dataSet),
                 (QStringList{"1|Ann|12.5|High Street, Leeds|2|''", "2|Bob|7|-|abc|''", "3|Cy|-0.25|-|''|late"}));

        // The name is matched without regard to case, and SelectedTable then returns the spelling
        // of the document. Count and columns now belong to the new table.
        importer.SelectTable(QStringLiteral("NOTE"));
        QCOMPARE(importer.SelectedTable(), QStringLiteral("note"));
        QCOMPARE(importer.Count(), 2);
        QCOMPARE(ColumnList(importer), QStringList());
        // The notes have no columns, so CreateFields would have nothing to create and the test
        // adds a field itself. Each record still becomes a row, with NULL in it.
        TDLMemDataSet notes;
        notes.AddField(QStringLiteral("note"), TFieldType::ftWideString, 20);
        notes.Open();
        importer.Import(notes);
        QCOMPARE(ShownRows(notes), (QStringList{"-", "-"}));
    }

    // Record names are counted without regard to case and listed in order of first appearance, in
    // the spelling met first.
    void ChoosesTheMostFrequentRecordName_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("count");
        // b and B make 2, and a and A make 2 as well; with equal counts the name that comes first
        // in the document wins.
        QTest::newRow("the earliest of equal counts")
            << QByteArray("<r><b/><a/><B/><A/></r>") << QStringList{"b", "a"} << "b" << 2;
        QTest::newRow("the highest count") << QByteArray("<r><b/><a/><a/></r>") << QStringList{"b", "a"} << "a" << 2;
        // Item and ITEM are one name, so the table list and the selection stay empty while both
        // records are counted.
        QTest::newRow("one name offers no choice")
            << QByteArray("<r><Item x='1'/><ITEM x='2'/></r>") << QStringList() << "" << 2;
    }
    void ChoosesTheMostFrequentRecordName()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, tables);
        QFETCH(QString, selected);
        QFETCH(int, count);
        TXmlImporter importer;
        LoadBytes(importer, text);
        QCOMPARE(importer.Tables(), tables);
        QCOMPARE(importer.SelectedTable(), selected);
        QCOMPARE(importer.Count(), count);
    }

    // A record that cannot be stored is skipped and noted in Errors, and the import goes on. This
    // differs from a packet, where a bad value ends the load.
    void ReportsBadRecordsWhileTheOthersImportIntoATable()
    {
        QTemporaryDir folder;
        // The columns stand in another order than in the document and have no address, so values
        // must find their column by name and the address is left out.
        auto db = OpenDatabase(folder.filePath(QStringLiteral("target.db")),
                               QStringLiteral("create table orders(id integer, customer text, qty integer, "
                                              "remark text, total real)"));
        TXmlImporter importer;
        importer.LoadFromFile(TransferDataFile(QStringLiteral("records.xml")));
        TDLTable table;
        table.SetDatabase(db.get());
        table.SetTableName(QStringLiteral("orders"));
        // Records go into a table that already exists, and it has to be open before the import.
        table.Open();
        db->BeginTransaction();
        importer.Import(table);
        table.Close();
        db->Commit();
        QCOMPARE(importer.Errors().size(), 1);
        // Records are counted from 1. The second order has "abc" as its qty, which the integer
        // column does not take.
        QVERIFY2(importer.Errors().front().startsWith(QStringLiteral("Row 2: ")),
                 qPrintable(importer.Errors().front()));
        QVERIFY2(importer.Errors().front().contains(QStringLiteral("abc")), qPrintable(importer.Errors().front()));
        // The empty qty is NULL in the integer column, the empty remark '' in the text column.
        QCOMPARE(
            db->GetStringValue(QStringLiteral("select group_concat(id || ':' || customer || ':' || "
                                              "coalesce(qty, 'NULL') || ':' || quote(remark) || ':' || total, ' ') "
                                              "from orders")),
            QStringLiteral("1:Ann:2:'':12.5 3:Cy:NULL:'late':-0.25"));
    }

    void StopsWhenTheProgressHandlerCancels()
    {
        TXmlImporter importer;
        LoadBytes(importer, "<r><i v='1'/><i v='2'/><i v='3'/></r>");
        // The handler is called after the row has been posted: cancelling at 2 leaves rows 1 and 2
        // in place and keeps row 3 from being read.
        importer.SetOnProgress([](TQeltDataImporter *, qint32 row, qint32, bool &cancel) { cancel = row == 2; });
        TDLMemDataSet dataSet;
        importer.CreateFields(dataSet);
        dataSet.Open();
        importer.Import(dataSet);
        QVERIFY(importer.Canceled());
        QCOMPARE(ShownRows(dataSet), (QStringList{"1", "2"}));
        // Reset clears the cancelled state along with the document and its columns. Analyze then
        // has nothing to read and fails just as it does for a file without XML.
        importer.Reset();
        QVERIFY(!importer.Canceled());
        QCOMPARE(importer.Count(), 0);
        QVERIFY(importer.Columns().empty());
        QCOMPARE(RaisedMessage([&] { importer.Analyze(); }), QStringLiteral("The file does not contain XML"));
    }
};

// Runs the class with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TXmlImporterTest)
#include "TXmlImporterTest.moc"
