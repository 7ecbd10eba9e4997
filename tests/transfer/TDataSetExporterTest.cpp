/*
 * Runs whole exports through the exporter base classes and the CSV, TSV and JSON formats, and
 * compares the bytes written, the order of the hooks and the progress reported. A test builds a
 * dataset in memory or on SQLite, keeps ownership of it, hands a pointer to an exporter, may
 * choose fields or records, and then exports to bytes, a device or a file. The exporter calls
 * begin, header, one hook per record and footer, and the footer also runs after a record has
 * failed. Small subclasses log those hooks, push text through the encoder or fail at a chosen
 * record. The dataset is the shared state: an export moves its current record and disables its
 * controls for the duration.
 */
#include "ExportTestSupport.h"
#include "datasets/TCursorPager.h"
#include "datasets/TDLTable.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportFieldValues_p.h"
#include "transfer/TCSVExporter.h"
#include "transfer/TJSONExporter.h"
#include "transfer/TTSVExporter.h"
#include "transfer/TTextExporter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Logs every hook; each record line names the record's ID and the record number passed.
class TRecordingExporter : public TDataSetExporter
{
public:
    // Entries stand in call order, for example begin, header ID,NAME, 1@0, footer.
    QStringList Log;
    QList<qint64> Progress;
    int FailAtRecord = 0; // 1-based call of WriteRecord that raises; 0 for none
    // Turns false at the first record written with the controls enabled and never turns true
    // again, so one look after the export covers all records.
    bool ControlsDisabledInRecords = true;

    TRecordingExporter()
    {
        // The handler captures this, so the exporter must stay where it was constructed. A failing
        // QVERIFY in here leaves only the lambda, but the test is still marked as failed.
        SetOnProgress([this](TBaseDataSetExporter *sender, qint64 count) {
            QVERIFY(sender == this);
            Progress.push_back(count);
        });
    }

protected:
    void BeginExport(QIODevice &) override { Log.push_back(QStringLiteral("begin")); }
    void WriteHeader(QIODevice &stream) override
    {
        // The field list is already resolved at this point: when none was set, the visible fields
        // of the dataset are named here.
        Log.push_back(QStringLiteral("header ") + FieldNames().join(u','));
        // The hooks write to the stream as well as to the log, so a test can tell a hook that was
        // called from bytes that arrived.
        WriteBytes(stream, "H\n");
    }
    void WriteRecord(QIODevice &stream, qint64 recordNumber) override
    {
        // The counter goes up before the comparison, so the first call is 1 and the default of 0
        // never matches. The throw comes before the log and the stream are touched: with 3, the
        // records 1@0 and 2@1 are present and the third leaves no trace.
        if (++FRecordCalls == FailAtRecord)
            throw ECustomException(QStringLiteral("record failed"));
        ControlsDisabledInRecords = ControlsDisabledInRecords && DataSet()->ControlsDisabled();
        // The first field is taken for the ID. The number counts from 0 in export order and is not
        // the position in the dataset, so exporting record 3 first gives 3@0.
        const QString line = QStringLiteral("%1@%2").arg(DataSet()->Fields().front()->AsString()).arg(recordNumber);
        Log.push_back(line);
        WriteBytes(stream, line.toUtf8() + '\n');
    }
    void WriteFooter(QIODevice &stream) override
    {
        Log.push_back(QStringLiteral("footer"));
        WriteBytes(stream, "F\n");
    }

private:
    // Counts over the life of the exporter and is not reset between exports, so FailAtRecord means
    // what it says only for the first export of an object.
    int FRecordCalls = 0;
};

/// Writes the text it is given through the encoding, after the preamble when asked.
class TTextProbe : public TTextExporter
{
public:
    QString Text;

protected:
    // Run on an empty dataset, so no record follows and the output is just the mark and the text.
    // A dataset must still be set, since an export without one calls no hook.
    void WriteHeader(QIODevice &stream) override
    {
        // The setting is only a flag. The header hook has to ask for it and write the mark itself,
        // before any text.
        if (WriteEncodingPreamble())
            WritePreamble(stream);
        WriteText(stream, Text);
    }
};

/// Gathers each of its pieces through BufferText, as the delimited writers do with their lines.
class TBufferProbe : public TTextExporter
{
public:
    QStringList Pieces;

protected:
    void WriteHeader(QIODevice &stream) override
    {
        // The probe never flushes. Text still gathered after the last piece has to be written by
        // the export frame, or the end of the output would be lost.
        for (const QString &piece : std::as_const(Pieces))
            BufferText(stream, piece);
    }
};

/// Accepts the first Limit bytes, then refuses every write; counts the write calls.
class TFullDevice : public QIODevice
{
public:
    // Opens itself because QIODevice refuses writes on a closed device.
    explicit TFullDevice(qint64 limit) : Limit(limit) { open(QIODevice::WriteOnly); }
    qint64 Limit;
    QByteArray Bytes;
    int Writes = 0;

protected:
    // QIODevice requires this override. The device is write-only, so reading just answers with an
    // error.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // Refused calls are counted too, which lets a test see whether a block was offered again
        // after a failure.
        ++Writes;
        const qint64 room = std::max<qint64>(0, Limit - Bytes.size());
        // A full device answers -1, an error, and not 0 bytes taken.
        if (room == 0)
            return -1;
        // The call that crosses the limit is a short write. With a limit of 100,000 and blocks of
        // 65,536 bytes, the first call is taken whole and the second takes 34,464 bytes.
        const qint64 taken = std::min(room, size);
        Bytes.append(data, taken);
        return taken;
    }
};

/// A format whose record recordNumber fails before it writes anything.
template <class TFormat> class TFailingAt : public TFormat
{
public:
    // Record numbers start at 0, so -1 lets every record through.
    qint64 FailAt = -1;

protected:
    void WriteRecord(QIODevice &stream, qint64 recordNumber) override
    {
        // The comparison uses the number from 0: a FailAt of 2 fails the third record after two
        // complete ones.
        if (recordNumber == FailAt)
            throw ECustomException(QStringLiteral("record failed"));
        TFormat::WriteRecord(stream, recordNumber);
    }
};

// Any name other than CSV and TSV gives JSON, so a mistyped format would quietly test JSON. A
// failAt of -1 gives a format that does not fail.
std::unique_ptr<TDataSetExporter> MakeFormat(const QString &format, qint64 failAt)
{
    if (format == u"CSV") {
        auto csv = std::make_unique<TFailingAt<TCSVExporter>>();
        csv->SetDelimiter(u',');
        csv->FailAt = failAt;
        return csv;
    }
    if (format == u"TSV") {
        auto tsv = std::make_unique<TFailingAt<TTSVExporter>>();
        // A two-byte encoding makes the buffered and failing exports cover more than UTF-8 text.
        tsv->SetEncoding(TEncoding::UTF16LE());
        tsv->FailAt = failAt;
        return tsv;
    }
    auto json = std::make_unique<TFailingAt<TJSONExporter>>();
    json->SetIndented(format == u"JSON indented");
    json->FailAt = failAt;
    return json;
}

// Picks the record lines out of the log by their @ sign. This works as long as no field name holds
// one, because the header line lists those names.
QStringList RecordLines(const QStringList &log)
{
    QStringList lines;
    for (const QString &line : log) {
        if (line.contains(u'@'))
            lines.push_back(line);
    }
    return lines;
}

/// A numbered dataset of count rows, in memory or as a SQL dataset on a table of the connection.
struct TSource
{
    // Declared before the dataset on purpose or not, the order matters: members are destroyed in
    // reverse, so the dataset goes before the connection it reads from. It stays null for the
    // in-memory kind.
    std::unique_ptr<TDLSQLiteDatabase> Database;
    std::unique_ptr<TDLDataSet> DataSet;

    TSource(bool sql, int count)
    {
        if (!sql) {
            DataSet = MakeNumberedDataSet(count);
            return;
        }
        // The recursive query always yields its first row, n = 1, even for a count of 0. The final
        // condition removes it then, so an empty table is really empty. The single arg call
        // replaces both places of %1.
        Database = OpenMemoryDatabase(
            QStringLiteral("create table t(ID integer primary key, NAME text);"
                           "insert into t with recursive r(n) as (select 1 union all select n + 1 from r where n < %1)"
                           " select n, 'name' || n from r where %1 > 0;")
                .arg(count));
        // The order by makes the record number equal to the ID, which the expected lines such as
        // 3@0 depend on.
        DataSet = OpenSQLDataSet(*Database, QStringLiteral("select ID, NAME from t order by ID"));
    }
};

} // namespace

class TDataSetExporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Without a dataset even the frame is left out: no begin, no footer and no progress call. An
    // empty dataset, tested next, gets all three.
    void WritesNothingAndCallsNoHookWithoutADataSet()
    {
        TRecordingExporter exporter;
        QVERIFY(exporter.ExportToBytes().isEmpty());
        QVERIFY(exporter.Log.isEmpty());
        QVERIFY(exporter.Progress.isEmpty());
    }

    // Qt Test does not run slots whose names end in _data as tests, so this one can serve as a
    // shared table for others.
    void Sources_data()
    {
        QTest::addColumn<bool>("sql");
        QTest::newRow("in-memory dataset") << false;
        QTest::newRow("SQL dataset") << true;
    }

    void RunsTheFrameOfAnEmptyDataSetAndReportsZero_data() { Sources_data(); }
    void RunsTheFrameOfAnEmptyDataSetAndReportsZero()
    {
        QFETCH(bool, sql);
        TSource source(sql, 0);
        TRecordingExporter exporter;
        exporter.SetDataSet(source.DataSet.get());
        // The header and footer come even without records, and the closing progress call reports 0
        // once.
        QCOMPARE(exporter.ExportToBytes(), QByteArray("H\nF\n"));
        QCOMPARE(exporter.Log, QStringList({"begin", "header ID,NAME", "footer"}));
        QCOMPARE(exporter.Progress, QList<qint64>{0});
    }

    // A report comes at each multiple of 673 and one more with the total at the end. The last one
    // is not merged with a multiple, so 1346, which is 2 times 673, is reported twice, while 672
    // gives only the closing report.
    void ReportsProgressEvery673RecordsAndOnceMoreAtTheEnd_data()
    {
        QTest::addColumn<bool>("sql");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qint64>>("progress");
        for (const bool sql : {false, true}) {
            const char *kind = sql ? "SQL" : "memory";
            QTest::addRow("%s 1346", kind) << sql << 1346 << QList<qint64>{673, 1346, 1346};
            QTest::addRow("%s 672", kind) << sql << 672 << QList<qint64>{672};
            QTest::addRow("%s 674", kind) << sql << 674 << QList<qint64>{673, 674};
        }
    }
    void ReportsProgressEvery673RecordsAndOnceMoreAtTheEnd()
    {
        QFETCH(bool, sql);
        QFETCH(int, count);
        QFETCH(QList<qint64>, progress);
        TSource source(sql, count);
        TRecordingExporter exporter;
        exporter.SetDataSet(source.DataSet.get());
        exporter.ExportToBytes();
        QCOMPARE(exporter.Progress, progress);
        QCOMPARE(RecordLines(exporter.Log).size(), count);
        QVERIFY(exporter.ControlsDisabledInRecords);
        // The controls are disabled during the records, as the line above shows, and must be
        // enabled again after the run, or views on the dataset would stay frozen.
        QVERIFY(!source.DataSet->ControlsDisabled());
    }

    void VisitsTheChosenRecordsInOrder_data()
    {
        QTest::addColumn<bool>("sql");
        QTest::addColumn<QList<qint32>>("numbers");
        QTest::addColumn<QList<int>>("bookmarkRecords");
        QTest::addColumn<QStringList>("records");
        for (const bool sql : {false, true}) {
            const char *kind = sql ? "SQL" : "memory";
            // Numbers are visited in the order given and are not sorted, so record 3 comes first
            // and gets number 0.
            QTest::addRow("%s: numbers 3, 1", kind)
                << sql << QList<qint32>{3, 1} << QList<int>{} << QStringList{"3@0", "1@1"};
            // The step from one record to its neighbour is the case that may use a plain move
            // forward, and it must give the same result as separate jumps.
            QTest::addRow("%s: consecutive numbers step to the next record", kind)
                << sql << QList<qint32>{2, 3, 4} << QList<int>{} << QStringList{"2@0", "3@1", "4@2"};
            // The second 5 needs no move at all, but the record is still written and counted
            // again.
            QTest::addRow("%s: a duplicate number is exported again", kind)
                << sql << QList<qint32>{5, 5} << QList<int>{} << QStringList{"5@0", "5@1"};
            QTest::addRow("%s: bookmarks of records 4 and 2", kind)
                << sql << QList<qint32>{} << QList<int>{4, 2} << QStringList{"4@0", "2@1"};
            // The two selections are not merged: as soon as there are record numbers, the
            // bookmarks are ignored.
            QTest::addRow("%s: numbers win over bookmarks", kind)
                << sql << QList<qint32>{1} << QList<int>{4, 2} << QStringList{"1@0"};
            // With both lists empty the whole dataset is exported from its first record.
            QTest::addRow("%s: all records", kind)
                << sql << QList<qint32>{} << QList<int>{} << QStringList{"1@0", "2@1", "3@2", "4@3", "5@4"};
        }
    }
    void VisitsTheChosenRecordsInOrder()
    {
        QFETCH(bool, sql);
        QFETCH(QList<qint32>, numbers);
        QFETCH(QList<int>, bookmarkRecords);
        QFETCH(QStringList, records);
        TSource source(sql, 5);
        QList<TBookmark> bookmarks;
        for (const int recNo : bookmarkRecords) {
            // A bookmark is taken from the current record, so the dataset has to be moved to each
            // one first.
            source.DataSet->SetRecNo(recNo);
            bookmarks.push_back(source.DataSet->GetBookmark());
        }
        // Leaves the dataset on record 5 so that the export has to find its own starting point.
        // Starting from the current record would lose the first four in the case of all records.
        source.DataSet->Last();
        TRecordingExporter exporter;
        exporter.SetDataSet(source.DataSet.get());
        exporter.SetRecordNumbers(numbers);
        exporter.SetBookmarks(bookmarks);
        exporter.ExportToBytes();
        QCOMPARE(RecordLines(exporter.Log), records);
        // The dataset stays on the last visited record.
        QCOMPARE(source.DataSet->Fields().front()->AsString(), records.back().section(u'@', 0, 0));
    }

    void RaisesForARecordNumberTheDataSetDoesNotHave_data()
    {
        QTest::addColumn<QList<qint32>>("numbers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("records");
        // Records before the missing one are written, and the error names the number that was
        // asked for.
        QTest::newRow("beyond the end") << QList<qint32>{1, 9} << "Record 9 not found" << QStringList{"1@0"};
        // Number 6 follows 5 directly, so this covers running off the end with a single step, as
        // opposed to a far jump.
        QTest::newRow("next after the last") << QList<qint32>{5, 6} << "Record 6 not found" << QStringList{"5@0"};
        // Record numbers start at 1 for the caller, so 0 is not found and no record is written.
        QTest::newRow("zero first") << QList<qint32>{0} << "Record 0 not found" << QStringList{};
    }
    void RaisesForARecordNumberTheDataSetDoesNotHave()
    {
        QFETCH(QList<qint32>, numbers);
        QFETCH(QString, message);
        QFETCH(QStringList, records);
        auto dataSet = MakeNumberedDataSet(5);
        TRecordingExporter exporter;
        exporter.SetDataSet(dataSet.get());
        exporter.SetRecordNumbers(numbers);
        try {
            exporter.ExportToBytes();
            QFAIL("no error");
        } catch (const ECustomException &e) {
            QCOMPARE(e.Message(), message);
        }
        QCOMPARE(RecordLines(exporter.Log), records);
        // The footer is the last hook even though the export ends in an error, and the controls
        // are enabled again.
        QCOMPARE(exporter.Log.back(), QStringLiteral("footer"));
        QVERIFY(!dataSet->ControlsDisabled());
    }

    void WritesTheFooterOnceAfterAFailedRecordAndThenRaises()
    {
        auto dataSet = MakeNumberedDataSet(5);
        TRecordingExporter exporter;
        exporter.SetDataSet(dataSet.get());
        exporter.FailAtRecord = 3;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // Export to a device expects it open already. Opening a file is left to the overload that
        // takes a name.
        buffer.open(QIODevice::WriteOnly);
        QVERIFY_THROWS_EXCEPTION(ECustomException, exporter.Export(buffer));
        QCOMPARE(exporter.Log, QStringList({"begin", "header ID,NAME", "1@0", "2@1", "footer"}));
        QCOMPARE(bytes, QByteArray("H\n1@0\n2@1\nF\n"));
        QVERIFY(!dataSet->ControlsDisabled());
        // Two records are too few for a report at 673, and a failed export leaves out the closing
        // one.
        QVERIFY(exporter.Progress.isEmpty());
    }

    void ChoosesTheFieldsToExport_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("header");
        // SECRET is hidden before the export and drops out of the default choice.
        QTest::newRow("empty list: visible data fields") << QStringList{} << "header ID,NAME";
        // A list given by the caller wins over visibility and also sets the order of the columns.
        QTest::newRow("a hidden field named in the list") << QStringList{"SECRET", "ID"} << "header SECRET,ID";
    }
    void ChoosesTheFieldsToExport()
    {
        QFETCH(QStringList, given);
        QFETCH(QString, header);
        auto dataSet = MakeDataSet({{QStringLiteral("ID"), TFieldType::ftLargeint},
                                    {QStringLiteral("SECRET"), TFieldType::ftWideString, 10},
                                    {QStringLiteral("NAME"), TFieldType::ftWideString, 10}},
                                   {{qint64(1), QStringLiteral("s"), QStringLiteral("n")}});
        dataSet->FieldByName(QStringLiteral("SECRET"))->SetVisible(false);
        TRecordingExporter exporter;
        exporter.SetDataSet(dataSet.get());
        exporter.SetFieldNames(given);
        exporter.ExportToBytes();
        // Entry 0 of the log is begin, so the header is entry 1.
        QCOMPARE(exporter.Log.at(1), header);
    }

    void ExportsToAFileReplacingItAndKeepsAPartlyWrittenOne()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("out.txt"));
        {
            // The inner block closes this file before the export opens the same name.
            QFile old(fileName);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The old content, 100 bytes, is longer than the 12 bytes of the export, so a file
            // that was overwritten but not cut would show leftovers.
            old.write(QByteArray(100, 'x'));
        }
        auto dataSet = MakeNumberedDataSet(2);
        TRecordingExporter exporter;
        exporter.SetDataSet(dataSet.get());
        exporter.Export(fileName);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("H\n1@0\n2@1\nF\n"));
        // Closed so that the later open starts reading from the beginning of the new content.
        file.close();

        TRecordingExporter failing;
        failing.SetDataSet(dataSet.get());
        failing.FailAtRecord = 2;
        QVERIFY_THROWS_EXCEPTION(ECustomException, failing.Export(fileName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The failed export has replaced the complete file: the first record and the footer
        // remain, and the earlier content is not restored.
        QCOMPARE(file.readAll(), QByteArray("H\n1@0\nF\n"));
    }

    void SaysWhenTheFileCannotBeCreated()
    {
        auto dataSet = MakeNumberedDataSet(1);
        TRecordingExporter exporter;
        exporter.SetDataSet(dataSet.get());
        const QString fileName = QStringLiteral("/nonexistent-folder/out.csv");
        try {
            exporter.Export(fileName);
            QFAIL("no error");
        } catch (const ECustomException &e) {
            // Only the beginning is compared, because the rest is not fixed by the test. The path
            // lies in a folder that should not exist, so creation fails.
            QVERIFY2(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(fileName)),
                     qPrintable(e.Message()));
        }
        // The file is opened before the hooks run, so a failure here leaves even begin uncalled.
        QVERIFY(exporter.Log.isEmpty());
    }

    void WritesTextInTheChosenEncoding_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("preamble");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << false << u"a\u00E9"_qs << QByteArray("a\xC3\xA9");
        // The literal is split after the mark, since the letter a directly behind the escape would
        // be read as another hex digit.
        QTest::newRow("UTF-8 with mark") << QByteArray("UTF-8") << true << u"a"_qs
                                         << QByteArray("\xEF\xBB\xBF"
                                                       "a");
        // The length is passed because the bytes contain zeros, and a QByteArray made from a plain
        // literal would end at the first one. Two bytes of mark and two for each of the two
        // characters make 6.
        QTest::newRow("UTF-16LE with mark") << QByteArray("UTF-16LE") << true << u"a\u00E9"_qs
                                            << QByteArray("\xFF\xFE"
                                                          "a\0\xE9\0",
                                                          6);
        QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE") << false << u"a"_qs << QByteArray("\0a", 2);
        QTest::newRow("UTF-16BE with mark")
            << QByteArray("UTF-16BE") << true << u"a"_qs << QByteArray("\xFE\xFF\0a", 4);
        // A mark is asked for, but ASCII has none, so nothing precedes the text. The accented
        // letter does not exist in ASCII and becomes a question mark.
        QTest::newRow("ASCII replaces what it lacks")
            << QByteArray("ASCII") << true << u"a\u00E9b"_qs << QByteArray("a?b");
        // Both characters fit into one byte each, the euro sign as 0x80, and this encoding has no
        // mark either.
        QTest::newRow("Windows-1252") << QByteArray("WINDOWS-1252") << true << u"\u00E9\u20AC"_qs
                                      << QByteArray("\xE9\x80");
        QTest::newRow("empty text writes nothing") << QByteArray("UTF-16LE") << false << QString() << QByteArray();
    }
    void WritesTextInTheChosenEncoding()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(bool, preamble);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        auto dataSet = MakeNumberedDataSet(0);
        TTextProbe probe;
        probe.SetDataSet(dataSet.get());
        // The Unicode encodings come from their own functions and the others are looked up by
        // name.
        probe.SetEncoding(encoding == "UTF-8"      ? TEncoding::UTF8()
                          : encoding == "UTF-16LE" ? TEncoding::UTF16LE()
                          : encoding == "UTF-16BE" ? TEncoding::UTF16BE()
                                                   : TEncoding::FromName(encoding));
        probe.SetWriteEncodingPreamble(preamble);
        probe.Text = text;
        QCOMPARE(probe.ExportToBytes(), bytes);
    }

    void GathersTextIntoTheBytesTheEncoderGives_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QStringList>("pieces");
        // 140,001 characters are more than two blocks of 64 KB even at one byte each. The accented
        // letter in the middle keeps the text from being plain ASCII throughout.
        const QString large = QString(70000, u'a') + u"\u00E9"_qs + QString(70000, u'b');
        // The texts where a shortcut for plain characters could go wrong: accents, a surrogate
        // pair, surrogates without a partner, zero characters, and the last ASCII code next to the
        // first one beyond it.
        const QStringList texts{u"plain ASCII, \"quoted\"\r\n"_qs,
                                u"\u00C4rger"_qs,
                                u"emoji \U0001F600 end"_qs,
                                QString(QChar(0xD800)) + u"lone high surrogate"_qs,
                                u"lone low "_qs + QString(QChar(0xDC00)),
                                QString(3, QChar(0)),
                                u"\u007F\u0080"_qs};
        for (const QByteArray encoding : {"UTF-8", "UTF-16LE", "UTF-16BE", "WINDOWS-1252", "ASCII"}) {
            QTest::addRow("%s: one piece each", encoding.constData()) << encoding << texts;
            // The two halves of one emoji are spread over two pieces. Each piece is encoded by
            // itself, so the expected bytes are those of two lone halves and not of the joined
            // character.
            QTest::addRow("%s: a high surrogate ending a piece", encoding.constData())
                << encoding << QStringList{u"x"_qs + QChar(0xD83D), QString(QChar(0xDE00)) + u"y"_qs};
            QTest::addRow("%s: more than one block", encoding.constData()) << encoding << QStringList{large, large};
        }
    }
    void GathersTextIntoTheBytesTheEncoderGives()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QStringList, pieces);
        const TEncoding chosen = encoding == "UTF-8"      ? TEncoding::UTF8()
                                 : encoding == "UTF-16LE" ? TEncoding::UTF16LE()
                                 : encoding == "UTF-16BE" ? TEncoding::UTF16BE()
                                                          : TEncoding::FromName(encoding);
        QByteArray expected;
        // The reference is each piece encoded separately and then joined. Gathering may change how
        // many writes happen, but not a single byte.
        for (const QString &piece : std::as_const(pieces))
            expected += chosen.Encode(piece);
        auto dataSet = MakeNumberedDataSet(0);
        TBufferProbe probe;
        probe.SetDataSet(dataSet.get());
        probe.SetEncoding(chosen);
        probe.Pieces = pieces;
        const QByteArray bytes = probe.ExportToBytes();
        // The sizes are compared first because a failure there prints both numbers, while the
        // check of the contents only says that they differ.
        QCOMPARE(bytes.size(), expected.size());
        QVERIFY(bytes == expected);
    }

    void KeepsTheRowsBeforeAFailedRecord_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("failAt");
        for (const char *format : {"CSV", "TSV", "JSON", "JSON indented"}) {
            // failAt counts from 0, so 2 is the third record and 9000 lets 9,000 records through
            // before the failure.
            QTest::addRow("%s, third record", format) << QString::fromLatin1(format) << 2;
            // Several blocks of output have gone to the file before the failure.
            QTest::addRow("%s, record 9000", format) << QString::fromLatin1(format) << 9000;
        }
    }
    void KeepsTheRowsBeforeAFailedRecord()
    {
        QFETCH(QString, format);
        QFETCH(int, failAt);
        auto dataSet = MakeNumberedDataSet(10000);
        // What the same format writes for the records before the failure alone.
        QList<qint32> before;
        // Dataset records count from 1 and failAt from 0, so the records 1 to failAt are exactly
        // those that succeed. With a failAt of 2, these are records 1 and 2.
        for (int i = 1; i <= failAt; ++i)
            before.push_back(i);
        const std::unique_ptr<TDataSetExporter> whole = MakeFormat(format, -1);
        whole->SetDataSet(dataSet.get());
        whole->SetRecordNumbers(before);
        // The reference includes the footer. A failed export must therefore close its output just
        // as a complete one does, which for JSON means a document that is still well formed.
        const QByteArray expected = whole->ExportToBytes();

        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("out"));
        const std::unique_ptr<TDataSetExporter> failing = MakeFormat(format, failAt);
        failing->SetDataSet(dataSet.get());
        try {
            failing->Export(fileName);
            QFAIL("no error");
        } catch (const ECustomException &e) {
            QCOMPARE(e.Message(), QStringLiteral("record failed"));
        }
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(written.size(), expected.size());
        // Equality shows that gathered rows were written out before the footer and that nothing of
        // the failed record got in.
        QVERIFY(written == expected);
    }

    void RaisesOnceWhenTheStreamRefusesBytes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("limit");
        // The limit of 0 fails on the first block, and 100,000 fails in the middle of the second
        // one.
        for (const char *format : {"CSV", "TSV", "JSON"}) {
            QTest::addRow("%s, nothing accepted", format) << QString::fromLatin1(format) << qint64(0);
            QTest::addRow("%s, full after 100,000 bytes", format) << QString::fromLatin1(format) << qint64(100000);
        }
    }
    void RaisesOnceWhenTheStreamRefusesBytes()
    {
        QFETCH(QString, format);
        QFETCH(qint64, limit);
        auto dataSet = MakeNumberedDataSet(20000);
        const std::unique_ptr<TDataSetExporter> exporter = MakeFormat(format, -1);
        exporter->SetDataSet(dataSet.get());
        // The same exporter runs twice, first into memory for the reference and then into the
        // limited device, so nothing gathered in the first run may leak into the second.
        const QByteArray full = exporter->ExportToBytes();
        TFullDevice device(limit);
        try {
            exporter->Export(device);
            QFAIL("no error");
        } catch (const ECustomException &e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("Cannot write to the export stream.")),
                     qPrintable(e.Message()));
        }
        // What was taken is the start of the whole export, and the refused block is not offered
        // again by the footer (JSON's footer still tries to close the document).
        QCOMPARE(device.Bytes, full.left(limit));
        // Whole blocks that fit, plus the one that fails: 100,000 / 65,536 is 1, so CSV and TSV
        // make 2 calls and JSON makes 3. With a limit of 0 the counts are 1 and 2. A higher count
        // would mean that the refused block was sent again.
        QCOMPARE(device.Writes, int(limit / (64 * 1024)) + (format == u"JSON" ? 2 : 1));
        QVERIFY(!dataSet->ControlsDisabled());
    }

    void GoesToFarRecordsWithoutReadingThoseOnTheWay_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QList<qint32>>("numbers");
        for (const char *source : {"memory", "SQL", "keyset table"}) {
            // Mixes long jumps both ways with the ends of the data and one pair of neighbours, 700
            // and 701.
            QTest::addRow("%s: far forward and back", source)
                << QString::fromLatin1(source) << QList<qint32>{15000, 3, 19999, 20000, 700, 701};
            // Starts with the longest possible jump and then returns to the first record.
            QTest::addRow("%s: the last record first", source)
                << QString::fromLatin1(source) << QList<qint32>{20000, 1};
            QTest::addRow("%s: near moves", source) << QString::fromLatin1(source) << QList<qint32>{300, 44, 299};
        }
    }
    void GoesToFarRecordsWithoutReadingThoseOnTheWay()
    {
        QFETCH(QString, source);
        QFETCH(QList<qint32>, numbers);
        // The table holds 20,000 rows with IDs from 1 without gaps, so the record number and the
        // ID agree in all three sources.
        TTestDatabaseFile file(QStringLiteral("create table t(ID integer primary key, NAME text);"
                                              "insert into t with recursive r(n) as (select 1 union all"
                                              " select n + 1 from r where n < 20000) select n, 'name' || n from r;"));
        std::unique_ptr<TDataSet> dataSet;
        // Observes the table without owning it, and stays null for the other two sources, which
        // have no pager to measure.
        TDLTable *table = nullptr;
        if (source == u"memory") {
            dataSet = MakeNumberedDataSet(20000);
        } else if (source == u"SQL") {
            dataSet = OpenSQLDataSet(*file.Database, QStringLiteral("select ID, NAME from t order by ID"));
        } else {
            auto keyset = std::make_unique<TDLTable>();
            keyset->SetDatabase(file.Database.get());
            // Paging is chosen before Open, so that the table is read that way from the start.
            keyset->SetKeysetPaging(true);
            keyset->SetTableName(QStringLiteral("t"));
            keyset->Open();
            table = keyset.get();
            // Moving the pointer changes the owner and not the object, so the table pointer taken
            // just before stays valid.
            dataSet = std::move(keyset);
        }
        // Steps spent on opening are subtracted later, so that only the export is measured.
        const qint64 stepsBefore = table && table->Pager() ? table->Pager()->Stats().EngineSteps : 0;
        TRecordingExporter exporter;
        exporter.SetDataSet(dataSet.get());
        exporter.SetRecordNumbers(numbers);
        exporter.ExportToBytes();
        if (table) {
            // A few windows around the records asked for, not the rows between them.
            QVERIFY(table->Pager());
            const qint64 steps = table->Pager()->Stats().EngineSteps - stepsBefore;
            // Reading row by row up to record 15000 or 20000 would need more steps than this bound
            // allows, so a lost seek shows up here even when the exported records are right.
            QVERIFY2(steps < 8000, qPrintable(QString::number(steps)));
        }
        QStringList expected;
        // The expected line joins the record asked for with its place in the list, for example
        // 15000@0 and then 3@1.
        for (qsizetype i = 0; i < numbers.size(); ++i)
            expected.push_back(QStringLiteral("%1@%2").arg(numbers[i]).arg(i));
        QCOMPARE(RecordLines(exporter.Log), expected);
        // The dataset ends on the last record asked for, not the highest one reached.
        QCOMPARE(dataSet->RecNo(), numbers.back());

        // A number beyond the end still raises, also where the dataset could seek.
        TRecordingExporter beyond;
        beyond.SetDataSet(dataSet.get());
        // Record 1 is valid and 50000 is beyond the 20,000 rows, so a seek that lands on the
        // nearest record instead of failing would be caught.
        beyond.SetRecordNumbers({1, 50000});
        try {
            beyond.ExportToBytes();
            QFAIL("no error");
        } catch (const ECustomException &e) {
            QCOMPARE(e.Message(), QStringLiteral("Record 50000 not found"));
        }
    }

    void FieldValuesAnswerAsTheDataSetDoes_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("SQL: values against their column types") << "SQL";
        QTest::newRow("memory: values reported against the field type") << "memory";
    }
    void FieldValuesAnswerAsTheDataSetDoes()
    {
        QFETCH(QString, source);
        std::unique_ptr<TDLSQLiteDatabase> db;
        std::unique_ptr<TDLDataSet> dataSet;
        if (source == u"SQL") {
            // SQLite keeps a value that does not fit its column type, so 'abc' stays text and
            // x'01AB' stays a blob in an integer column. The rows mix such values with nulls,
            // empty text and empty blobs, which must not be confused.
            db = OpenMemoryDatabase(QStringLiteral(
                "create table t(n integer primary key, i integer, r real, s text, b blob, x);"
                "insert into t values(1, 'abc', 'text', 5, x'01', 7), (2, x'01AB', 2.5, 'a\tb', null, 2.5),"
                " (3, null, null, null, x'', x'00'), (4, 9, 1e300, '', 'blob text', 'str'), (5, 2.5, 3, 4.5, 6, "
                "null);"));
            dataSet = OpenSQLDataSet(*db, QStringLiteral("select i, r, s, b, x from t order by n"));
        } else {
            auto memory = MakeDataSet<TTestMemDataSet>(
                {{QStringLiteral("i"), TFieldType::ftLargeint},
                 {QStringLiteral("s"), TFieldType::ftWideString, 20},
                 {QStringLiteral("b"), TFieldType::ftBlob}},
                {{1, u"one"_qs, QByteArray("\x01")}, {QVariant(), QVariant(), QVariant()}});
            // Makes the dataset answer with bytes for a number field and, below, with text for a
            // field that holds null, so these answers do not depend on the stored values.
            memory->DeclareBytes(1, QStringLiteral("i"), QByteArray("\x02\x03"));
            memory->DeclareText(2, QStringLiteral("s"), QStringLiteral("reported"));
            dataSet = std::move(memory);
        }
        TExportFieldValues values;
        // Binds the memo to this dataset before the first record is read.
        values.Reset(dataSet.get());
        int reportedBytes = 0;
        int reportedTexts = 0;
        // Keeps the controls disabled until the end of the scope, also when a failed check leaves
        // the function early.
        const TControlsDisabled disabled(*dataSet);
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            // Has to follow each move of the dataset. The memo would otherwise go on answering
            // with the values of the record before.
            values.NewRecord();
            // Twice: the first answer is read, the second comes from the memo.
            for (int pass = 0; pass < 2; ++pass) {
                for (size_t i = 0; i < dataSet->Fields().size(); ++i) {
                    TField *field = dataSet->Fields()[i].get();
                    const QString where = QStringLiteral("record %1, field %2, pass %3")
                                              .arg(dataSet->RecNo())
                                              .arg(field->FieldName())
                                              .arg(pass);
                    QByteArray bytes;
                    QString text;
                    QVariant variant;
                    // The memo hands out pointers instead of copies. They are read below only
                    // where the call returned true, so a null pointer is never followed.
                    const QByteArray *cachedBytes = nullptr;
                    const QString *cachedText = nullptr;
                    const QVariant *cachedVariant = nullptr;
                    QVERIFY2(values.IsNull(i, field) == field->IsNull(), qPrintable(where));
                    const bool hasBytes = dataSet->SuspiciousValueAsBytes(field, bytes);
                    // In each pair the dataset answers first and serves as the reference. The yes
                    // or no has to agree as well as the value.
                    QVERIFY2(values.SuspiciousBytes(i, field, cachedBytes) == hasBytes, qPrintable(where));
                    if (hasBytes)
                        QVERIFY2(*cachedBytes == bytes, qPrintable(where));
                    // Counted once per pass, so each value counts twice, which is harmless as only
                    // more than zero is asked for.
                    reportedBytes += hasBytes ? 1 : 0;
                    const bool hasText = dataSet->SuspiciousValueAsText(field, text);
                    QVERIFY2(values.SuspiciousText(i, field, cachedText) == hasText, qPrintable(where));
                    if (hasText)
                        QVERIFY2(*cachedText == text, qPrintable(where));
                    // Text is counted only where no bytes were reported, so that the total proves
                    // a case in which text is the only answer.
                    reportedTexts += hasText && !hasBytes ? 1 : 0;
                    const bool hasVariant = dataSet->SuspiciousValueAsVariant(field, variant);
                    QVERIFY2(values.SuspiciousVariant(i, field, cachedVariant) == hasVariant, qPrintable(where));
                    if (hasVariant)
                        QVERIFY2(*cachedVariant == variant, qPrintable(where));
                    QVERIFY2(values.AsString(i, field) == field->AsString(), qPrintable(where));
                    // The numeric reads are compared for number fields only, and these include the
                    // rows where such a column holds text or a blob.
                    if (field->DataType() == TFieldType::ftLargeint || field->DataType() == TFieldType::ftFloat) {
                        QVERIFY2(values.AsLargeInt(i, field) == field->AsLargeInt(), qPrintable(where));
                        // Goes through Bits because a plain comparison would call a NaN different
                        // from itself and 0.0 equal to -0.0.
                        QVERIFY2(Bits(values.AsFloat(i, field)) == Bits(field->AsFloat()), qPrintable(where));
                    }
                    // Null and an empty blob both give empty bytes, so the flag is what tells them
                    // apart.
                    bool fullNull = false;
                    const QByteArray &full = values.FullBytes(i, field, fullNull);
                    QVERIFY2(fullNull == field->IsNull() && full == field->AsBytes(), qPrintable(where));
                }
            }
        }
        // The fixture holds values of both kinds.
        QVERIFY(reportedBytes > 0);
        QVERIFY(reportedTexts > 0);
    }

    // IncludeBlobs is the exception among these settings and starts as true. The delimiter is a
    // null character, so code that uses a text exporter directly has to choose one.
    void StartsWithTheZeroValuesOfItsTextSettings()
    {
        TTextProbe probe;
        QCOMPARE(probe.Delimiter(), QChar());
        QVERIFY(!probe.WriteEncodingPreamble());
        QVERIFY(probe.IncludeBlobs());
        QVERIFY(probe.DataSet() == nullptr);
        QVERIFY(probe.ErrorLog() == nullptr);
    }
};

// Provides a main without a GUI application. Only the test class has Q_OBJECT here, since the
// helper exporters and the device add no signals or slots.
QTEST_GUILESS_MAIN(TDataSetExporterTest)
#include "TDataSetExporterTest.moc"
