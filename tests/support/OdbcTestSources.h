// Real ODBC data sources for the tests: SQLite files through Debian's SQLite ODBC driver, and a
// throw-away PostgreSQL 15 server reached through psqlodbc over a Unix socket only. No system
// configuration file is needed: the drivers are named by path or registered in an odbcinst.ini
// of the test's own.
#pragma once

#include "support/TTestSQLite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

namespace Tallowin::Test {

inline QString SQLiteOdbcDriverPath()
{
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
}

/// A DSN-less connection string of the SQLite ODBC driver over fileName.
inline QString SQLiteOdbcConnectionString(const QString &fileName)
{
    return QStringLiteral("DRIVER=") + SQLiteOdbcDriverPath() + QStringLiteral(";Database=") + fileName;
}

/// A SQLite file built from setupSQL by the test library (not through ODBC), in a folder of
/// its own that goes with the object.
struct TSQLiteOdbcSource
{
    explicit TSQLiteOdbcSource(const QString &setupSQL)
    {
        FileName = Folder.filePath(QStringLiteral("source.db"));
        TTestSQLiteConnection setup(FileName);
        Error = setup.Exec(setupSQL);
    }

    QString ConnectionString() const { return SQLiteOdbcConnectionString(FileName); }
    /// More SQL on the file, through the test library; the engine's message or empty.
    QString Exec(const QString &sql) const { return TTestSQLiteConnection(FileName).Exec(sql); }

    QTemporaryDir Folder;
    QString FileName;
    QString Error;
};

/// An odbcinst.ini of the test's own, made the driver manager's through ODBCSYSINI before the
/// first ODBC call: it registers "SQLite3" and "PostgreSQL Unicode" and keeps file data sources in
/// DsnFolder. ODBCINI points at an empty file beside it, so no user or system DSN is read.
struct TOdbcInstIni
{
    TOdbcInstIni()
    {
        DsnFolder = Folder.filePath(QStringLiteral("dsn"));
        QDir().mkpath(DsnFolder);
        QFile ini(Folder.filePath(QStringLiteral("odbcinst.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[ODBC]\nFileDSNPath=" + DsnFolder.toUtf8() +
                      "\n\n[SQLite3]\n"
                      "Description=SQLite3 ODBC Driver\n"
                      "Driver=" +
                      SQLiteOdbcDriverPath().toUtf8() +
                      "\n\n[PostgreSQL Unicode]\n"
                      "Description=PostgreSQL ODBC driver (Unicode version)\n"
                      "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n");
        QFile odbcIni(Folder.filePath(QStringLiteral("odbc.ini")));
        if (odbcIni.open(QIODevice::WriteOnly))
            odbcIni.write("");
        qputenv("ODBCSYSINI", Folder.path().toLocal8Bit());
        qputenv("ODBCINI", odbcIni.fileName().toLocal8Bit());
    }

    QTemporaryDir Folder;
    QString DsnFolder;
};

/// A PostgreSQL 15 server of the test's own: initdb with trust authentication into a temporary
/// folder and pg_ctl start with a Unix socket in that folder, no TCP and fsync off. initdb refuses
/// root, so as root the folder goes to the "postgres" system user and both run as that user.
/// Stopped (fast) and removed with the object. Error says why it is not running.
class TPostgresServer
{
public:
    TPostgresServer()
    {
        if (!Folder.isValid()) {
            Error = QStringLiteral("no temporary folder");
            return;
        }
        FAsRoot = geteuid() == 0;
        User = FAsRoot ? QStringLiteral("postgres") : qEnvironmentVariable("USER", QStringLiteral("postgres"));
        if (FAsRoot && !Run(QStringLiteral("chown"), {QStringLiteral("-R"), User, Folder.path()}))
            return;
        if (!RunPg(QStringLiteral("initdb"),
                   {QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"), User, QStringLiteral("-E"),
                    QStringLiteral("UTF8"), QStringLiteral("-D"), DataFolder()}))
            return;
        const QString options = QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off").arg(Folder.path());
        FStarted =
            RunPg(QStringLiteral("pg_ctl"),
                  {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-D"), DataFolder(),
                   QStringLiteral("-l"), Folder.filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options});
    }

    ~TPostgresServer()
    {
        if (FStarted)
            RunPg(QStringLiteral("pg_ctl"), {QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast"),
                                             QStringLiteral("-D"), DataFolder()});
    }

    TPostgresServer(const TPostgresServer &) = delete;
    TPostgresServer &operator=(const TPostgresServer &) = delete;

    bool IsRunning() const { return FStarted; }

    /// The psqlodbc connection string of the database "postgres"; extra is appended (";Key=Value").
    QString ConnectionString(const QString &extra = QString()) const
    {
        return QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=%1;Port=5432;Database=postgres;Username=%2")
                   .arg(Folder.path(), User) +
               extra;
    }

    /// Runs SQL through psql (not through ODBC); psql's error output, empty on success.
    QString Exec(const QString &sql)
    {
        QProcess psql;
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-h"), Folder.path(), QStringLiteral("-U"), User, QStringLiteral("-d"),
                    QStringLiteral("postgres"), QStringLiteral("-c"), sql});
        psql.waitForFinished(60000);
        if (psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0)
            return {};
        return QString::fromUtf8(psql.readAllStandardError());
    }

    QTemporaryDir Folder;
    QString User;
    QString Error;

private:
    QString DataFolder() const { return Folder.filePath(QStringLiteral("data")); }

    static QString PgBinary(const QString &name) { return QStringLiteral("/usr/lib/postgresql/15/bin/") + name; }

    bool Run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            Error = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError()) +
                    QString::fromLocal8Bit(process.readAllStandardOutput());
            return false;
        }
        return true;
    }

    bool RunPg(const QString &name, const QStringList &arguments)
    {
        if (!FAsRoot)
            return Run(PgBinary(name), arguments);
        return Run(QStringLiteral("runuser"),
                   QStringList{QStringLiteral("-u"), User, QStringLiteral("--"), PgBinary(name)} + arguments);
    }

    bool FAsRoot = false;
    bool FStarted = false;
};

} // namespace Tallowin::Test
