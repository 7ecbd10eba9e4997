// What the value-editor window tests share: the view services, a real table opened in a SQL
// dataset, and reading a stored value back past the dataset.
#pragma once

#include "datasets/TDLSQLDataSet.h"
#include "foundation/TServices.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TRecordingMessageDialog.h"
#include "support/TTestDatabase.h"
#include "support/views/TFakeOpenDialog.h"
#include "support/views/TFakeUISettings.h"
#include "support/views/TFakeViewServices.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"
#include "ui/IUISettings.h"

#include <QVariant>

#include <memory>

namespace Tallowin::Test {

/// The services the editors ask for, registered once per process; each test gets fresh ones.
struct TValueEditorServices
{
    static TValueEditorServices &Instance()
    {
        static TValueEditorServices services;
        return services;
    }

    void Reset()
    {
        Messages = std::make_shared<TRecordingMessageDialog>();
        SetMessageDialog(Messages);
        OpenDialog = std::make_shared<TFakeOpenDialog>();
        Settings->SetWordWrap(true);
    }

    std::shared_ptr<TRecordingMessageDialog> Messages;
    std::shared_ptr<TFakeOpenDialog> OpenDialog;
    std::shared_ptr<TFakeUISettings> Settings = std::make_shared<TFakeUISettings>();

private:
    TValueEditorServices()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
        RegisterServiceFactory<TFakeOpenDialog, IOpenDialog>([] { return Instance().OpenDialog; });
        RegisterServiceFactory<TFakeUISettings, IUISettings>([] { return Instance().Settings; });
        Reset();
    }
};

/// A table t(id integer primary key, v <declared>) holding one row with the value of valueSQL,
/// opened in a SQL dataset on the row.
struct TValueTable
{
    TValueTable(const QString &declaredType, const QString &valueSQL, TSQLite3Driver &driver = Driver())
        : File(QStringLiteral("create table t(id integer primary key, v %1); insert into t values (1, %2);")
                   .arg(declaredType, valueSQL))
    {
        if (&driver != &Test::Driver())
            File.Database = OpenDatabase(File.FileName, QString(), driver);
        DataSet = std::make_unique<TDLSQLDataSet>();
        DataSet->SetDatabase(File.Database.get());
        DataSet->SetSQLStr(QStringLiteral("select id, v from t"));
        DataSet->Open();
    }

    TField *Value() const { return DataSet->FieldByName(QStringLiteral("v")); }

    /// The stored value as "<typeof>:<hex>", read past the dataset.
    QString Stored() const
    {
        TDLSQLDataSet reader;
        reader.SetDatabase(File.Database.get());
        reader.SetSQLStr(QStringLiteral("select typeof(v) || ':' || hex(v) as x from t"));
        reader.Open();
        return reader.FieldByName(QStringLiteral("x"))->AsString();
    }

    TTestDatabaseFile File;
    std::unique_ptr<TDLSQLDataSet> DataSet;
};

} // namespace Tallowin::Test
