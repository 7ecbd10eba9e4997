/*
 * Exercises the XML export of a dataset: which columns and values appear, how they are spelled,
 * and what is left behind when a record fails. Tests build a dataset in memory, send it through
 * TXMLExporter, mostly by way of ExportXML, and look at the bytes in two ways. ReadPacket parses
 * them as a consumer would, so escapes are undone, while FieldsOf and RowsOf cut out the raw text,
 * so the escapes themselves can be compared. A check of spelling needs the raw view, a check for a
 * well-formed document the parsed one.
 */
#include "transfer/TXMLExporter.h"

#include "ExportTestSupport.h"
#include "platform/dataaccess/TField.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <clocale>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The first three bytes are the UTF-8 byte order mark. No line break follows the declaration, so
// the root element must come directly after it in a byte comparison.
const QByteArray Prolog("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>");

// A new exporter for each call keeps the settings of one export from leaking into the next. The
// exporter gets only a pointer, so the dataset must live until the bytes are returned.
QByteArray ExportXML(TDataSet &dataSet, bool includeBlobs = true)
{
    TXMLExporter exporter;
    exporter.SetDataSet(&dataSet);
    exporter.SetIncludeBlobs(includeBlobs);
    return exporter.ExportToBytes();
}

/// What a reader finds in a packet: the FIELD and ROW elements as their attribute lists.
struct TPacket
{
    // Kept in document order, so index i here is the i-th exported column, not the i-th column of
    // the dataset when some are left out.
    QList<QXmlStreamAttributes> Fields;
    QList<QXmlStreamAttributes> Rows;
    QString Error; // empty for a well-formed document
};

// Collects elements by name alone, wherever they are nested. A syntax error makes atEnd() true and
// ends the loop, so what was read before the error stays in the lists and Error tells the caller
// that they may be incomplete.
TPacket ReadPacket(const QByteArray &document)
{
    TPacket packet;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"FIELD")
            packet.Fields.push_back(reader.attributes());
        else if (reader.name() == u"ROW")
            packet.Rows.push_back(reader.attributes());
    }
    if (reader.hasError())
        packet.Error = reader.errorString();
    return packet;
}

/// The text between the two markers, exclusive; empty when either is missing.
QString Between(const QByteArray &document, const QString &start, const QString &end)
{
    const QString text = QString::fromUtf8(document);
    const qsizetype from = text.indexOf(start);
    // When the start marker is missing, from is -1 and this search has no meaning; the check below
    // discards its result. For "<FIELDS>x</FIELDS>" from is 0 and to is 9, so mid(8, 1) gives "x".
    const qsizetype to = text.indexOf(end, from + start.size());
    if (from < 0 || to < 0)
        return QString();
    return text.mid(from + start.size(), to - from - start.size());
}

// An empty result can mean no columns or no such element, so a test that expects nothing here
// should check something else as well.
QString FieldsOf(const QByteArray &document)
{
    return Between(document, QStringLiteral("<FIELDS>"), QStringLiteral("</FIELDS>"));
}

// Returns the text as written, with character references such as &#9; still in place, which
// ReadPacket would have resolved.
QString RowsOf(const QByteArray &document)
{
    return Between(document, QStringLiteral("<ROWDATA>"), QStringLiteral("</ROWDATA>"));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is no test itself: it fills the
// table for the slot of the same name, which then runs once per row and picks up its values with
// QFETCH.
class TXMLExporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Comparing every byte fixes what a parser would not notice: the order of the attributes, the
    // missing white space and the short form <ROW/> for a record of nulls. The second column shows
    // the renaming: a blank cannot stand in an attribute name, so "Unit Price" becomes Unit_Price
    // and fieldname keeps the original.
    void WritesATwoFieldDocumentByteForByte()
    {
        auto dataSet = MakeDataSet({{QStringLiteral("Name"), TFieldType::ftWideString, 10},
                                    {QStringLiteral("Unit Price"), TFieldType::ftFloat}},
                                   {{u"a&\"<"_qs, 1.5}, {QVariant(), QVariant()}});
        const QByteArray document = ExportXML(*dataSet);
        QCOMPARE(document,
                 Prolog + QByteArray("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                     "<FIELD fieldtype=\"string\" attrname=\"Name\" WIDTH=\"10\"/>"
                                     "<FIELD fieldtype=\"r8\" attrname=\"Unit_Price\" fieldname=\"Unit Price\"/>"
                                     "</FIELDS></METADATA><ROWDATA>"
                                     "<ROW Name=\"a&amp;&quot;&lt;\" Unit_Price=\"1.5\"/><ROW/>"
                                     "</ROWDATA></DATAPACKET>"));
        const TPacket packet = ReadPacket(document);
        QCOMPARE(packet.Error, QString());
        // Parsing must undo the escapes and give back the stored text. value(0) yields an empty
        // list when there is no row, so a missing row fails the comparison instead of reading out
        // of range.
        QCOMPARE(packet.Rows.value(0).value(QStringLiteral("Name")).toString(), QStringLiteral("a&\"<"));
    }

    void MakesAttributeNames_data()
    {
        QTest::addColumn<QStringList>("fieldNames");
        QTest::addColumn<QStringList>("attrNames");
        // Both "Unit Price" and "Unit-Price" become Unit_Price, so the second gets a 1. That takes
        // the name the third column already has, and the third gets its own 1 on top:
        // Unit_Price11.
        QTest::newRow("blank, dash, taken suffix") << QStringList{"Unit Price", "Unit-Price", "Unit_Price1"}
                                                   << QStringList{"Unit_Price", "Unit_Price1", "Unit_Price11"};
        // Names that differ only in case count as taken, although XML itself would tell them
        // apart.
        QTest::newRow("case is ignored") << QStringList{"ab", "AB"} << QStringList{"ab", "AB1"};
        // Each of the two non-ASCII letters becomes one underscore, even though XML would allow
        // them in a name.
        QTest::newRow("non-ASCII letters") << QStringList{"Gr\u00f6\u00dfe"} << QStringList{"Gr__e"};
        // "a-b" becomes a_b, which is taken, as is a_b1, so the counter goes on to 2; "a.b" then
        // finds 2 taken as well and gets 3.
        QTest::newRow("the first free counter")
            << QStringList{"a b", "a_b1", "a-b", "a.b"} << QStringList{"a_b", "a_b1", "a_b2", "a_b3"};
        QTest::newRow("digits stay") << QStringList{"x1", "x 1"} << QStringList{"x1", "x_1"};
    }
    void MakesAttributeNames()
    {
        QFETCH(QStringList, fieldNames);
        QFETCH(QStringList, attrNames);
        QStringList made;
        // The names made so far are passed in as the taken ones, so the result depends on the
        // order of the columns.
        for (const QString &name : fieldNames)
            made.push_back(TXMLExporter::MakeAttrName(name, made));
        QCOMPARE(made, attrNames);
        // A dataset finds its fields by name ignoring case, so "ab" and "AB" cannot be exported
        // apart; every other list goes through a whole export too.
        QStringList lowerNames;
        for (const QString &name : fieldNames)
            lowerNames.push_back(name.toLower());
        if (lowerNames.removeDuplicates() > 0)
            return;
        std::vector<TFieldSpec> fields;
        QVariantList row;
        for (const QString &name : fieldNames) {
            fields.push_back({name, TFieldType::ftInteger});
            row.push_back(1);
        }
        auto dataSet = MakeDataSet(fields, {row});
        const TPacket packet = ReadPacket(ExportXML(*dataSet));
        QCOMPARE(packet.Error, QString());
        QStringList written;
        // Relies on FIELD elements coming in the order of the dataset's fields, so that index i
        // fits both lists.
        for (qsizetype i = 0; i < packet.Fields.size(); ++i) {
            const QXmlStreamAttributes &field = packet.Fields[i];
            written.push_back(field.value(QStringLiteral("attrname")).toString());
            // fieldname only where it differs.
            QCOMPARE(field.hasAttribute(QStringLiteral("fieldname")), fieldNames[i] != written.back());
            if (field.hasAttribute(QStringLiteral("fieldname")))
                QCOMPARE(field.value(QStringLiteral("fieldname")).toString(), fieldNames[i]);
            // A row must use the same made-up name as the FIELD element, or a reader could not
            // match values to columns.
            QCOMPARE(packet.Rows.value(0).value(written.back()).toString(), QStringLiteral("1"));
        }
        // The loop above runs only over the fields it found; this comparison catches a field that
        // was not written at all.
        QCOMPARE(written, attrNames);
    }

    // An empty field text marks a type that the export leaves out; the test then expects neither a
    // FIELD element nor a row attribute for it.
    void DescribesEachFieldType_data()
    {
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("rowValue");
        using FT = TFieldType;
        QTest::newRow("String") << FT::ftString << QVariant(u"ab"_qs)
                                << "<FIELD fieldtype=\"string\" attrname=\"V\" WIDTH=\"20\"/>"
                                << "ab";
        QTest::newRow("WideString") << FT::ftWideString << QVariant(u"ab"_qs)
                                    << "<FIELD fieldtype=\"string\" attrname=\"V\" WIDTH=\"20\"/>"
                                    << "ab";
        QTest::newRow("Integer") << FT::ftInteger << QVariant(-7) << "<FIELD fieldtype=\"i4\" attrname=\"V\"/>"
                                 << "-7";
        // 2^40 does not fit in 32 bits, so a value cut to int on the way would show.
        QTest::newRow("Largeint") << FT::ftLargeint << QVariant(qint64(1) << 40)
                                  << "<FIELD fieldtype=\"i8\" attrname=\"V\"/>"
                                  << "1099511627776";
        // False is a value and not a null, so the attribute must be there, written with a capital
        // letter.
        QTest::newRow("Boolean") << FT::ftBoolean << QVariant(false) << "<FIELD fieldtype=\"boolean\" attrname=\"V\"/>"
                                 << "False";
        QTest::newRow("Float") << FT::ftFloat << QVariant(0.25) << "<FIELD fieldtype=\"r8\" attrname=\"V\"/>"
                               << "0.25";
        QTest::newRow("Currency") << FT::ftCurrency << QVariant(2.5)
                                  << "<FIELD fieldtype=\"r8\" attrname=\"V\" SUBTYPE=\"Money\"/>"
                                  << "2.5";
        QTest::newRow("Date") << FT::ftDate << QVariant(QDate(2024, 2, 29))
                              << "<FIELD fieldtype=\"date\" attrname=\"V\"/>"
                              << "2024-02-29";
        // The value carries a date next to the time of day; only the time may reach the document,
        // with three digits of milliseconds.
        QTest::newRow("Time") << FT::ftTime << QVariant(QDateTime(QDate(1899, 12, 30), QTime(13, 5, 9)))
                              << "<FIELD fieldtype=\"time\" attrname=\"V\"/>"
                              << "13:05:09.000";
        QTest::newRow("DateTime") << FT::ftDateTime << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)))
                                  << "<FIELD fieldtype=\"dateTime\" attrname=\"V\"/>"
                                  << "2024-02-29 13:05:09.000";
        // The declared type is bin.hex, yet the value is written as plain text, not as hex digits.
        QTest::newRow("Memo") << FT::ftMemo << QVariant(u"m"_qs)
                              << "<FIELD fieldtype=\"bin.hex\" attrname=\"V\" SUBTYPE=\"Text\"/>"
                              << "m";
        QTest::newRow("WideMemo") << FT::ftWideMemo << QVariant(u"m"_qs)
                                  << "<FIELD fieldtype=\"bin.hex\" attrname=\"V\" SUBTYPE=\"Text\"/>"
                                  << "m";
        // Three bytes make exactly four base64 characters, so AQID has no padding.
        QTest::newRow("Blob") << FT::ftBlob << QVariant(QByteArray("\x01\x02\x03"))
                              << "<FIELD fieldtype=\"bin.base64\" attrname=\"V\" SUBTYPE=\"TypedBinary\"/>"
                              << "AQID";
        // QByteArray("") is empty but not null. It must give V="", whereas a null value gives no
        // attribute.
        QTest::newRow("empty Blob") << FT::ftBlob << QVariant(QByteArray(""))
                                    << "<FIELD fieldtype=\"bin.base64\" attrname=\"V\" SUBTYPE=\"TypedBinary\"/>"
                                    << "";
        QTest::newRow("Graphic") << FT::ftGraphic << QVariant(QByteArray("\x01\x02\x03"))
                                 << "<FIELD fieldtype=\"bin.base64\" attrname=\"V\" SUBTYPE=\"Graphics\"/>"
                                 << "AQID";
        QTest::newRow("Guid") << FT::ftGuid << QVariant(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"_qs)
                              << "<FIELD fieldtype=\"uuid\" attrname=\"V\"/>"
                              << "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
        // A value cannot be given for these types, so the rows carry an empty QVariant that the
        // test does not store.
        for (const FT type :
             {FT::ftSmallint, FT::ftWord, FT::ftAutoInc, FT::ftFixedChar, FT::ftTimeStamp, FT::ftBytes, FT::ftBCD})
            QTest::addRow("%s: left out", qPrintable(FieldTypeName(type)))
                << type << QVariant() << QString() << QString();
    }
    void DescribesEachFieldType()
    {
        QFETCH(TFieldType, type);
        QFETCH(QVariant, value);
        QFETCH(QString, field);
        QFETCH(QString, rowValue);
        // The column K is there for the left-out types: it shows that the rest of the record is
        // still exported. V has size 20 for all types, but just the string types show it, as
        // WIDTH.
        auto dataSet = MakeDataSet<TTestMemDataSet>(
            {{QStringLiteral("K"), TFieldType::ftInteger}, {QStringLiteral("V"), type, 20}},
            // The store holds no values of the left-out types.
            {field.isEmpty() ? QVariantList{1} : QVariantList{1, value}});
        // Makes sure the dataset kept the requested type; otherwise a left-out type could pass or
        // fail because of a substitute.
        QCOMPARE(dataSet->FieldByName(QStringLiteral("V"))->DataType(), type);
        const QByteArray document = ExportXML(*dataSet);
        QCOMPARE(ReadPacket(document).Error, QString());
        const QString keyField = QStringLiteral("<FIELD fieldtype=\"i4\" attrname=\"K\"/>");
        QCOMPARE(FieldsOf(document), keyField + field);
        if (field.isEmpty())
            QCOMPARE(RowsOf(document), QStringLiteral("<ROW K=\"1\"/>"));
        else
            QCOMPARE(RowsOf(document), QStringLiteral("<ROW K=\"1\" V=\"%1\"/>").arg(rowValue));
    }

    // The integer column stands between two binary ones, so skipping a column must not shift the
    // values of its neighbours. The setting has to remove both the FIELD element and the row
    // attribute.
    void LeavesOutBlobsWithoutIncludeBlobs()
    {
        auto dataSet = MakeDataSet({{QStringLiteral("B"), TFieldType::ftBlob},
                                    {QStringLiteral("K"), TFieldType::ftInteger},
                                    {QStringLiteral("G"), TFieldType::ftGraphic}},
                                   {{QByteArray("\x01"), 5, QByteArray("\x02")}});
        const QByteArray document = ExportXML(*dataSet, false);
        QCOMPARE(FieldsOf(document), QStringLiteral("<FIELD fieldtype=\"i4\" attrname=\"K\"/>"));
        QCOMPARE(RowsOf(document), QStringLiteral("<ROW K=\"5\"/>"));
    }

    // Nulls are expressed by leaving the attribute out. The record itself must still give a ROW
    // element, or the number of rows would no longer match the dataset.
    void WritesAnAllNullRecordAsAnEmptyRow()
    {
        auto dataSet =
            MakeDataSet({{QStringLiteral("S"), TFieldType::ftWideString, 5}, {QStringLiteral("B"), TFieldType::ftBlob}},
                        {{QVariant(), QVariant()}, {u"x"_qs, QVariant()}});
        QCOMPARE(RowsOf(ExportXML(*dataSet)), QStringLiteral("<ROW/><ROW S=\"x\"/>"));
    }

    // XML 1.0 excludes control characters below U+0020 other than TAB, LF and CR, and also U+FFFE
    // and U+FFFF, even as character references. U+FFFD is the last allowed character before them.
    // U+1F600 takes two UTF-16 units in a QString, which are allowed only when judged as a pair.
    void SwitchesAColumnWithCharactersXMLCannotCarryToBase64_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("encoded");
        QTest::newRow("U+0002") << QStringLiteral("x") + QChar(0x0002) + QStringLiteral("y") << true;
        QTest::newRow("U+001F") << QString(QChar(0x001F)) << true;
        QTest::newRow("U+FFFF") << QStringLiteral("x\uFFFFy") << true;
        QTest::newRow("U+FFFE") << QStringLiteral("\uFFFE") << true;
        QTest::newRow("U+FFFD stays") << QStringLiteral("x\uFFFDy") << false;
        QTest::newRow("a pair of surrogates stays") << QStringLiteral("x\U0001F600y") << false;
        QTest::newRow("TAB, CR and LF stay") << QStringLiteral("t\tc\rl\n") << false;
    }
    // One unsuitable value changes its whole column, because the encoding is declared once in the
    // FIELD element. The value under test is in the second record, so the first one shows whether
    // earlier rows follow too.
    void SwitchesAColumnWithCharactersXMLCannotCarryToBase64()
    {
        QFETCH(QString, value);
        QFETCH(bool, encoded);
        auto dataSet = MakeDataSet(
            {{QStringLiteral("A"), TFieldType::ftWideString, 10}, {QStringLiteral("M"), TFieldType::ftWideMemo}},
            {{u"ok"_qs, u"plain"_qs}, {value, u"tab\there"_qs}, {QVariant(), u"z"_qs}});
        const QByteArray document = ExportXML(*dataSet);
        const TPacket packet = ReadPacket(document);
        QCOMPARE(packet.Error, QString());
        QCOMPARE(packet.Rows.size(), 3);
        const QString fields = FieldsOf(document);
        if (encoded) {
            QCOMPARE(fields,
                     QStringLiteral("<FIELD fieldtype=\"string\" attrname=\"A\" WIDTH=\"10\" encoding=\"base64\"/>"
                                    "<FIELD fieldtype=\"bin.hex\" attrname=\"M\" SUBTYPE=\"Text\"/>"));
            // "ok" is the bytes 6F 6B, which give b2s= in base64. It would be legal as plain text,
            // but a reader decodes the whole column.
            QCOMPARE(packet.Rows[0].value(QStringLiteral("A")).toString(), QStringLiteral("b2s="));
            // The base64 text holds the UTF-8 form of the value, not its UTF-16 units.
            QCOMPARE(QByteArray::fromBase64(packet.Rows[1].value(QStringLiteral("A")).toString().toLatin1()),
                     value.toUtf8());
        } else {
            QVERIFY(!fields.contains(QStringLiteral("encoding")));
            QCOMPARE(packet.Rows[0].value(QStringLiteral("A")).toString(), QStringLiteral("ok"));
            QCOMPARE(packet.Rows[1].value(QStringLiteral("A")).toString(), value);
        }
        // The row without the value stays without; the other column stays plain.
        QVERIFY(!packet.Rows[2].hasAttribute(QStringLiteral("A")));
        QCOMPARE(packet.Rows[1].value(QStringLiteral("M")).toString(), QStringLiteral("tab\there"));
        // Looks at the raw bytes, since the parsed value above no longer shows how the tab was
        // written.
        QVERIFY(document.contains("M=\"tab&#9;here\""));
    }

    // A parser turns a literal tab or line break inside an attribute value into a space. Character
    // references are exempt, so they are the way to bring these characters back unchanged.
    void WritesTabsAndLineBreaksAsCharacterReferences()
    {
        auto dataSet = MakeDataSet({{QStringLiteral("A"), TFieldType::ftWideString, 10}}, {{u"t\tc\rl\n"_qs}});
        QCOMPARE(RowsOf(ExportXML(*dataSet)), QStringLiteral("<ROW A=\"t&#9;c&#13;l&#10;\"/>"));
    }

    void WritesBinaryValuesAsBase64InLines()
    {
        const QByteArray bytes(100, '\xAB');
        auto dataSet = MakeDataSet({{QStringLiteral("B"), TFieldType::ftBlob}}, {{bytes}});
        const TPacket packet = ReadPacket(ExportXML(*dataSet));
        const QString text = packet.Rows.value(0).value(QStringLiteral("B")).toString();
        const QString plain = QString::fromLatin1(bytes.toBase64());
        // 100 bytes make 34 groups of four, 136 characters: a line of 76 and one of 60, with no
        // break after the last. That the parsed text still holds CR and LF shows that the break
        // was written as character references.
        QCOMPARE(text, plain.left(76) + QStringLiteral("\r\n") + plain.mid(76));
    }

    // The stored value decides the spelling, not the column type: text in a number column is
    // written as it is, and bytes in a text column become base64.
    void WritesValuesStoredAgainstTheColumnType()
    {
        auto dataSet = MakeDataSet<TTestMemDataSet>(
            {{QStringLiteral("N"), TFieldType::ftLargeint}, {QStringLiteral("T"), TFieldType::ftWideString, 5}},
            {{qint64(1), u"a"_qs}});
        dataSet->DeclareText(1, QStringLiteral("N"), QStringLiteral("12x"));
        dataSet->DeclareBytes(1, QStringLiteral("T"), QByteArray("\x01\x02\x03"));
        QCOMPARE(RowsOf(ExportXML(*dataSet)), QStringLiteral("<ROW N=\"12x\" T=\"AQID\"/>"));
    }

    void WritesFloatsExactlyOnAnyLocale_data()
    {
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The double nearest to this sum is not the one nearest to 0.3, so it takes 17 significant
        // digits to read back the same value.
        QTest::newRow("Float 0.1 + 0.2") << TFieldType::ftFloat << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("Currency 1.5") << TFieldType::ftCurrency << 1.5 << "1.5";
        QTest::newRow("Float 1e300") << TFieldType::ftFloat << 1e300 << "1e+300";
        QTest::newRow("Float -123456.789") << TFieldType::ftFloat << -123456.789 << "-123456.789";
    }
    void WritesFloatsExactlyOnAnyLocale()
    {
        QFETCH(TFieldType, type);
        QFETCH(double, value);
        QFETCH(QString, text);
        const QLocale oldDefault;
        // setlocale may reuse the buffer it returns on a later call, so the name is copied before
        // the locale is changed.
        const QByteArray oldCLocale = std::setlocale(LC_ALL, nullptr);
        // German writes a decimal comma and groups digits with dots. Both Qt's default locale and
        // the C library's are switched, as number formatting can depend on either.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        // QCOMPARE leaves the function when it fails, so the guard is needed to keep the German
        // settings away from the tests that follow.
        const auto restore = qScopeGuard([&] {
            QLocale::setDefault(oldDefault);
            std::setlocale(LC_ALL, oldCLocale.constData());
        });
        // 1234567 is long enough to show group separators if the locale had an effect.
        auto dataSet = MakeDataSet({{QStringLiteral("F"), type}, {QStringLiteral("I"), TFieldType::ftInteger}},
                                   {{value, 1234567}});
        // Integers stay the field's text.
        QCOMPARE(RowsOf(ExportXML(*dataSet)), QStringLiteral("<ROW F=\"%1\" I=\"1234567\"/>").arg(text));
    }

    void LeavesAWellFormedDocumentAfterAFailedRecord()
    {
        auto dataSet = MakeDataSet<TTestMemDataSet>({{QStringLiteral("V"), TFieldType::ftWideString, 10}},
                                                    {{u"a"_qs}, {u"b"_qs}, {u"c"_qs}, {u"d"_qs}});
        dataSet->FailOnRecord(3);
        TXMLExporter exporter;
        exporter.SetDataSet(dataSet.get());
        // The test writes to its own buffer because ExportToBytes could return nothing once an
        // exception is thrown.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY_THROWS_EXCEPTION(ECustomException, exporter.Export(static_cast<QIODevice &>(buffer)));
        const TPacket packet = ReadPacket(bytes);
        QCOMPARE(packet.Error, QString());
        // The third of four records fails, so the two before it stay, and the exporter must still
        // close the open elements while the exception is on its way to the caller.
        QCOMPARE(packet.Rows.size(), 2);
        QCOMPARE(packet.Rows[1].value(QStringLiteral("V")).toString(), QStringLiteral("b"));
    }

    void RaisesRatherThanWritingWhatXMLCannotCarry()
    {
        // A field name is no value: it is not re-encoded, and the writer cannot carry it.
        auto dataSet = MakeDataSet({{QStringLiteral("A") + QChar(0x0001), TFieldType::ftInteger}}, {{1}});
        QVERIFY_THROWS_EXCEPTION(ECustomException, ExportXML(*dataSet));
    }

    void WritesAFileReplacingAnOldOne()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("packet.xml"));
        {
            // The inner block closes the old file before the export opens the same path.
            QFile old(fileName);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // 5000 bytes are meant to outlast the new document: if the file were not truncated,
            // the leftover x characters after the root element would make the parse fail.
            old.write(QByteArray(5000, 'x'));
        }
        auto dataSet = MakeNumberedDataSet(3);
        ExportDataSetToXML(dataSet.get(), fileName, true);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray document = file.readAll();
        QVERIFY(document.startsWith(Prolog));
        const TPacket packet = ReadPacket(document);
        QCOMPARE(packet.Error, QString());
        QCOMPARE(packet.Rows.size(), 3);
        QCOMPARE(packet.Rows[2].value(QStringLiteral("NAME")).toString(), QStringLiteral("name3"));
    }

    // A second parser guards against writer and reader sharing the same mistake. Python compares
    // the number itself, which shows that the text gives back the identical double.
    void IsReadBackByPythonsXMLParser()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("packet.xml"));
        auto dataSet = MakeDataSet(
            {{QStringLiteral("Unit Price"), TFieldType::ftFloat}, {QStringLiteral("T"), TFieldType::ftWideString, 10}},
            {{0.1 + 0.2, u"a\tb<\u00e9"_qs}});
        ExportDataSetToXML(dataSet.get(), fileName, true);
        QProcess python;
        // With -c, sys.argv[0] is "-c" and the file name is argv[1]. ascii() keeps the output free
        // of the console's encoding: the accented letter arrives as the four characters \xe9.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                                     "root = E.parse(sys.argv[1]).getroot()\n"
                                     "row = root.find('ROWDATA/ROW')\n"
                                     "sys.stdout.write(ascii((root.get('Version'), float(row.get('Unit_Price')) "
                                     "== 0.1 + 0.2, row.get('T'))))\n"),
                      fileName});
        // Also false when python3 cannot be started, so the test needs it on the PATH.
        QVERIFY(python.waitForFinished(30000));
        // Compared before the output, so that a Python traceback appears in the failure message.
        QCOMPARE(QString::fromUtf8(python.readAllStandardError()), QString());
        QCOMPARE(QString::fromLatin1(python.readAllStandardOutput()), QStringLiteral("('2.0', True, 'a\\tb<\\xe9')"));
    }
};

// Starts the tests without a GUI application. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TXMLExporterTest)
#include "TXMLExporterTest.moc"
