// Imports an XML data packet of 1,000,000 rows (id i8, name string with quotes, apostrophes and
// markup characters, amount r8, qty i4, flag boolean, and a note string left out of every fifth
// row), written in the layout of TXMLExporter, into a new table of a fresh file database:
// LoadFromFile, then Import into a table dataset without fields inside one transaction (the packet
// path creates the fields and the table). In the same run Debian's Python parses the file with
// xml.etree.ElementTree, creates a table from the FIELD names and inserts the rows' attribute
// values with executemany in one transaction, timed from its start to its exit. Checks both tables
// hold the same rows (count and sum of id), prints both times, our peak resident memory above the
// start and Python's, and last the speed ratio (Python time / our time). An argument sets another
// row count.
#include "BenchDatabase.h"
#include "PythonImportReference.h"
#include "datasets/TDLTable.h"
#include "support/ProcessMemory.h"
#include "transfer/TXmlImporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;

namespace {

int RowCount = 1000000;

bool WriteFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
                       "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                       "<FIELD fieldtype=\"i8\" attrname=\"id\"/>"
                       "<FIELD fieldtype=\"string\" attrname=\"name\" WIDTH=\"100\"/>"
                       "<FIELD fieldtype=\"r8\" attrname=\"amount\"/>"
                       "<FIELD fieldtype=\"i4\" attrname=\"qty\"/>"
                       "<FIELD fieldtype=\"boolean\" attrname=\"flag\"/>"
                       "<FIELD fieldtype=\"string\" attrname=\"note\" WIDTH=\"40\"/>"
                       "</FIELDS></METADATA><ROWDATA>";
    for (int n = 1; n <= RowCount; ++n) {
        block += "<ROW id=\"" + QByteArray::number(n) + "\" name=\"name &quot;" + QByteArray::number(n % 1000) +
                 "&quot; it's &lt;b&gt; &amp; " + QByteArray::number(n) + "\" amount=\"" +
                 QByteArray::number(n * 0.37 + 0.01, 'g', 17) + "\" qty=\"" + QByteArray::number(n % 1000) +
                 "\" flag=\"" + (n % 2 == 0 ? "True" : "False") + "\"";
        if (n % 5 != 0)
            block += " note=\"note " + QByteArray::number(n % 97) + "\"";
        block += "/>";
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    block += "</ROWDATA></DATAPACKET>";
    file.write(block);
    return true;
}

const char *PythonImport = R"(import resource, sqlite3, sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
names = [f.get('attrname') for f in root.find('METADATA').find('FIELDS')]
con = sqlite3.connect(sys.argv[2])
con.execute('create table t(%s)' % ', '.join('"%s"' % n for n in names))
with con:
    con.executemany('insert into t values(%s)' % ', '.join('?' * len(names)),
                    ([row.get(n) for n in names] for row in root.find('ROWDATA')))
con.close()
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        RowCount = std::max(1, QByteArray(argv[1]).toInt());
    Bench::TBenchDatabase ours;
    Bench::TBenchDatabase pythonTarget;
    if (!ours.Open() || !pythonTarget.Open())
        return 1;
    const QString xmlFile = ours.Folder.filePath(QStringLiteral("packet.xml"));
    std::printf("writing a %d-row data packet...\n", RowCount);
    std::fflush(stdout);
    if (!WriteFile(xmlFile))
        return 1;
    std::printf("file size: %.1f MB\n", double(QFile(xmlFile).size()) / 1e6);
    const QString pythonDb = Bench::HandOverDatabaseFile(pythonTarget);
    const std::optional<Bench::TPythonRun> python = Bench::RunPython(PythonImport, {xmlFile, pythonDb});
    if (!python)
        return 1;
    const double pythonSeconds = python->Seconds;
    const double pythonPeakMB = python->PeakMB;

    Test::ResetPeakMemory();
    QElapsedTimer timer;
    const qint64 startKB = Test::StatusKilobytes("VmRSS");
    timer.start();
    QElapsedTimer phase;
    phase.start();
    double loadSeconds = 0;
    double importSeconds = 0;
    double commitSeconds = 0;
    {
        TXmlImporter importer;
        importer.LoadFromFile(xmlFile);
        loadSeconds = Bench::Seconds(phase);
        phase.restart();
        TDLSQLiteDatabase &db = *ours.Database;
        db.DisableChangeNotifications();
        db.BeginTransaction();
        TDLTable table;
        table.SetDatabase(&db);
        table.SetTableName(QStringLiteral("t"));
        table.SetKeysetPaging(true);
        importer.Import(table);
        table.Close();
        importSeconds = Bench::Seconds(phase);
        phase.restart();
        db.Commit();
        db.EnableChangeNotifications();
        commitSeconds = Bench::Seconds(phase);
        if (importer.Count() != RowCount) {
            std::fprintf(stderr, "the importer counted %d rows\n", importer.Count());
            return 1;
        }
    }
    const double ourSeconds = Bench::Seconds(timer);
    const qint64 peakKB = Test::StatusKilobytes("VmHWM");

    pythonTarget.Database->SetConnected(true);
    const QString check = QStringLiteral("select count(*) || ' ' || sum(id) from t");
    const QString ourCheck = ours.Database->GetStringValue(check);
    const QString pythonCheck = pythonTarget.Database->GetStringValue(check);
    std::printf("rows, sum of id: ours %s, Python %s\n", qPrintable(ourCheck), qPrintable(pythonCheck));
    if (ourCheck != pythonCheck || !ourCheck.startsWith(QString::number(RowCount) + u' ')) {
        std::fprintf(stderr, "the two tables differ\n");
        return 1;
    }
    std::printf("Python (ElementTree.parse, executemany): %.3f s, peak resident memory %.1f MB\n", pythonSeconds,
                pythonPeakMB);
    std::printf("TXmlImporter: %.3f s (load and analyse %.3f s, import %.3f s, commit %.3f s)\n", ourSeconds,
                loadSeconds, importSeconds, commitSeconds);
    std::printf("peak resident memory above the start: %.1f MB\n", double(peakKB - startKB) / 1024.0);
    std::printf("speed ratio: %.3f\n", ourSeconds > 0 ? pythonSeconds / ourSeconds : 0.0);
    return 0;
}
