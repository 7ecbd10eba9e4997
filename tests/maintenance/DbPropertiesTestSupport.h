// The fixture of the database-properties model tests: a database file built from inline SQL, the
// application's extended connection with its workers, a schema model over it, the view model,
// the recording dialogs, and a record of the handler's errors and of the progress reports.
#pragma once

#include "foundation/ExceptionHandling.h"
#include "foundation/IProgress.h"
#include "maintenance/TRecordingMaintenanceUi.h"
#include "maintenance/TTallowinDbPropertiesViewModel.h"
#include "objecteditor/RecordingObjectEditor.h"
#include "objecteditor/TObjectEditor.h"
#include "schema/TDLSQLiteMetadata.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "support/TTestDatabase.h"

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace Tallowin::Test {

/// Every progress message, in order.
class TRecordingProgress : public IProgress
{
public:
    void DoProgress(const QString &message, int, int) override { Messages.append(message); }
    int Count(const QString &message) const { return int(Messages.count(message)); }
    QStringList Messages;
};

/// Installs the services the model needs, once per test process.
inline void InstallDbPropertiesServices()
{
    RegisterPropertyKinds();
    RegisterDbPropertiesViewModels();
    SetObjectEditorClass(std::make_shared<ObjectEditorFixtures::TRecordingObjectEditor>());
}

/// Lets the delayed reloads run (each may schedule the next).
inline void Settle()
{
    for (int i = 0; i < 6; ++i)
        QTest::qWait(2);
}

struct TDbPropertiesFixture
{
    /// A file "data.db" from setupSQL (a raw connection of the test library), opened through the
    /// extended connection (read-only when asked) and shown by a fresh view model.
    explicit TDbPropertiesFixture(const QString &setupSQL = QString(), bool readOnly = false,
                                  TSQLite3Driver &driver = Driver())
    {
        FileName = Folder.filePath(QStringLiteral("data.db"));
        {
            TTestSQLiteConnection setup(FileName);
            const QString error = setup.Exec(setupSQL.isEmpty() ? QStringLiteral("create table t(a)") : setupSQL);
            if (!error.isEmpty())
                qFatal("setup failed: %s", qPrintable(error));
        }
        Database = std::make_unique<TDLSQLiteDatabaseExt>(nullptr, &driver);
        Database->SetFileName(FileName);
        Database->SetOpenReadOnly(readOnly);
        Database->Open();
        Metadata = std::make_unique<TDLSQLiteMetadata>();
        Metadata->SetDatabase(Database.get());
        Model = std::make_unique<TTallowinDbPropertiesViewModel>();
        Ui = std::make_shared<TRecordingMaintenanceUi>();
        SetMaintenanceUi(Ui);
        Progress = std::make_shared<TRecordingProgress>();
        SetProgress(Progress);
        SetApplicationExceptionHandler(
            [this](std::exception_ptr error) { Errors.append(ExceptionMessage(std::move(error))); });
    }
    ~TDbPropertiesFixture()
    {
        SetApplicationExceptionHandler({});
        SetProgress(nullptr);
        SetMaintenanceUi(nullptr);
        Model.reset();
        Metadata.reset();
        Database.reset();
    }

    /// Shows the database and lets the reloads run.
    void Show()
    {
        Model->SetMetadata(Metadata.get());
        Settle();
    }

    /// A second file of the folder built from sql, for ATTACH.
    QString MakeFile(const QString &name, const QString &sql) const
    {
        const QString fileName = Folder.filePath(name);
        TTestSQLiteConnection setup(fileName);
        const QString error = setup.Exec(sql);
        if (!error.isEmpty())
            qFatal("setup failed: %s", qPrintable(error));
        return fileName;
    }

    QTemporaryDir Folder;
    QString FileName;
    std::unique_ptr<TDLSQLiteDatabaseExt> Database;
    std::unique_ptr<TDLSQLiteMetadata> Metadata;
    std::unique_ptr<TTallowinDbPropertiesViewModel> Model;
    std::shared_ptr<TRecordingMaintenanceUi> Ui;
    std::shared_ptr<TRecordingProgress> Progress;
    QStringList Errors;
};

/// The row of that name; null when the list has none.
template <class TList> auto *RowNamed(const TList &list, const QString &name)
{
    for (auto *row : list)
        if (row->Name() == name)
            return row;
    return static_cast<decltype(list.Items(0))>(nullptr);
}

/// The 1-based record number of the row of that name; 0 when none.
template <class TList> int RecNoOf(const TList &list, const QString &name)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i)->Name() == name)
            return i + 1;
    return 0;
}

} // namespace Tallowin::Test
