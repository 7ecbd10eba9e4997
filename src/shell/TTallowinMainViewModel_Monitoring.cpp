// The main view model's monitoring tools: the disk space analyzer of the current database and
// the open statements window over every open database, both shown through the maintenance
// windows the composition root installs.
#include "maintenance/IMaintenanceUi.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinMainViewModel.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QCoreApplication>

namespace Tallowin {

void TTallowinMainViewModel::acRunAnalyzerExecute(QObject *)
{
    TDLSQLiteMetadata *metadata = FMetadataList ? FMetadataList->CurrentMetadata() : nullptr;
    if (!metadata || !metadata->Database())
        return;
    const QString fileName = metadata->Database()->FileName();
    if (fileName.compare(QLatin1String(":memory:"), Qt::CaseInsensitive) == 0)
        return;
    if (IMaintenanceUi *ui = MaintenanceUi())
        ui->ShowAnalyzer(QCoreApplication::translate("TTallowinMainViewModel", "Disk Space Utilization Report for") +
                             QLatin1Char(' ') + metadata->AliasName(),
                         fileName);
}

void TTallowinMainViewModel::acShowOpenStatementsExecute(QObject *)
{
    if (IMaintenanceUi *ui = MaintenanceUi())
        ui->ShowOpenStatements(FMetadataList.get());
}

} // namespace Tallowin
