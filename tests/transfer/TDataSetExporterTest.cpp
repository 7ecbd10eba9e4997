#include "ExportTestSupport.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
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
    QStringList Log;
    QList<qint64> Progress;
    int FailAtRecord = 0; // 1-based call of WriteRecord that raises; 0 for none
    bool ControlsDisabledInRecords = true;

    TRecordingExporter()
    {
        SetOnProgress([this](TBaseDataSetExporter *sender, qint64 count) {
            QVERIFY(sender == this);
            Progress.push_back(count);
        });
    }

protected:
    void BeginExport(QIODevice &) override { Log.push_back(QStringLiteral("begin")); }
    void WriteHeader(QIODevice &stream) override
    {
        Log.push_back(QStringLiteral("header ") + FieldNames().join(u','));
        WriteBytes(stream, "H\n");
    }
    void WriteRecord(QIODevice &stream, qint64 recordNumber) override
    {
        if (++FRecordCalls == FailAtRecord)
            throw ECustomException(QStringLiteral("record failed"));
        ControlsDisabledInRecords = ControlsDisabledInRecords && DataSet()->ControlsDisabled();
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
    int FRecordCalls = 0;
};

/// Writes the text it is given through the encoding, after the preamble when asked.
class TTextProbe : public TTextExporter
{
public:
    QString Text;

protected:
    void WriteHeader(QIODevice &stream) override
    {
        if (WriteEncodingPreamble())
            WritePreamble(stream);
        WriteText(stream, Text);
    }
};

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
    std::unique_ptr<TDLSQLiteDatabase> Database;
    std::unique_ptr<TDLDataSet> DataSet;

    TSource(bool sql, int count)
    {
        if (!sql) {
            DataSet = MakeNumberedDataSet(count);
            return;
        }
        Database = OpenMemoryDatabase(
            QStringLiteral("create table t(ID integer primary key, NAME text);"
                           "insert into t with recursive r(n) as (select 1 union all select n + 1 from r where n < %1)"
                           " select n, 'name' || n from r where %1 > 0;")
                .arg(count));
        DataSet = OpenSQLDataSet(*Database, QStringLiteral("select ID, NAME from t order by ID"));
    }
};

} // namespace

class TDataSetExporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void WritesNothingAndCallsNoHookWithoutADataSet()
    {
        TRecordingExporter exporter;
        QVERIFY(exporter.ExportToBytes().isEmpty());
        QVERIFY(exporter.Log.isEmpty());
        QVERIFY(exporter.Progress.isEmpty());
    }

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
        QCOMPARE(exporter.ExportToBytes(), QByteArray("H\nF\n"));
        QCOMPARE(exporter.Log, QStringList({"begin", "header ID,NAME", "footer"}));
        QCOMPARE(exporter.Progress, QList<qint64>{0});
    }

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
            QTest::addRow("%s: numbers 3, 1", kind)
                << sql << QList<qint32>{3, 1} << QList<int>{} << QStringList{"3@0", "1@1"};
            QTest::addRow("%s: consecutive numbers step to the next record", kind)
                << sql << QList<qint32>{2, 3, 4} << QList<int>{} << QStringList{"2@0", "3@1", "4@2"};
            QTest::addRow("%s: a duplicate number is exported again", kind)
                << sql << QList<qint32>{5, 5} << QList<int>{} << QStringList{"5@0", "5@1"};
            QTest::addRow("%s: bookmarks of records 4 and 2", kind)
                << sql << QList<qint32>{} << QList<int>{4, 2} << QStringList{"4@0", "2@1"};
            QTest::addRow("%s: numbers win over bookmarks", kind)
                << sql << QList<qint32>{1} << QList<int>{4, 2} << QStringList{"1@0"};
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
            source.DataSet->SetRecNo(recNo);
            bookmarks.push_back(source.DataSet->GetBookmark());
        }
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
        QTest::newRow("beyond the end") << QList<qint32>{1, 9} << "Record 9 not found" << QStringList{"1@0"};
        QTest::newRow("next after the last") << QList<qint32>{5, 6} << "Record 6 not found" << QStringList{"5@0"};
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
        buffer.open(QIODevice::WriteOnly);
        QVERIFY_THROWS_EXCEPTION(ECustomException, exporter.Export(buffer));
        QCOMPARE(exporter.Log, QStringList({"begin", "header ID,NAME", "1@0", "2@1", "footer"}));
        QCOMPARE(bytes, QByteArray("H\n1@0\n2@1\nF\n"));
        QVERIFY(!dataSet->ControlsDisabled());
        QVERIFY(exporter.Progress.isEmpty());
    }

    void ChoosesTheFieldsToExport_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("header");
        QTest::newRow("empty list: visible data fields") << QStringList{} << "header ID,NAME";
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
        QCOMPARE(exporter.Log.at(1), header);
    }

    void ExportsToAFileReplacingItAndKeepsAPartlyWrittenOne()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("out.txt"));
        {
            QFile old(fileName);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100, 'x'));
        }
        auto dataSet = MakeNumberedDataSet(2);
        TRecordingExporter exporter;
        exporter.SetDataSet(dataSet.get());
        exporter.Export(fileName);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("H\n1@0\n2@1\nF\n"));
        file.close();

        TRecordingExporter failing;
        failing.SetDataSet(dataSet.get());
        failing.FailAtRecord = 2;
        QVERIFY_THROWS_EXCEPTION(ECustomException, failing.Export(fileName));
        QVERIFY(file.open(QIODevice::ReadOnly));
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
            QVERIFY2(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(fileName)),
                     qPrintable(e.Message()));
        }
        QVERIFY(exporter.Log.isEmpty());
    }

    void WritesTextInTheChosenEncoding_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("preamble");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << false << u"a\u00E9"_qs << QByteArray("a\xC3\xA9");
        QTest::newRow("UTF-8 with mark") << QByteArray("UTF-8") << true << u"a"_qs
                                         << QByteArray("\xEF\xBB\xBF"
                                                       "a");
        QTest::newRow("UTF-16LE with mark") << QByteArray("UTF-16LE") << true << u"a\u00E9"_qs
                                            << QByteArray("\xFF\xFE"
                                                          "a\0\xE9\0",
                                                          6);
        QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE") << false << u"a"_qs << QByteArray("\0a", 2);
        QTest::newRow("UTF-16BE with mark")
            << QByteArray("UTF-16BE") << true << u"a"_qs << QByteArray("\xFE\xFF\0a", 4);
        QTest::newRow("ASCII replaces what it lacks")
            << QByteArray("ASCII") << true << u"a\u00E9b"_qs << QByteArray("a?b");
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
        probe.SetEncoding(encoding == "UTF-8"      ? TEncoding::UTF8()
                          : encoding == "UTF-16LE" ? TEncoding::UTF16LE()
                          : encoding == "UTF-16BE" ? TEncoding::UTF16BE()
                                                   : TEncoding::FromName(encoding));
        probe.SetWriteEncodingPreamble(preamble);
        probe.Text = text;
        QCOMPARE(probe.ExportToBytes(), bytes);
    }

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

QTEST_GUILESS_MAIN(TDataSetExporterTest)
#include "TDataSetExporterTest.moc"
