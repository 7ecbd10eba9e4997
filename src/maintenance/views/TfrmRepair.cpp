/*
 * Supplies the shared rebuild window with the repair texts and the repair engine. Start in the
 * base class calls RunEngine, which wires the engine's callbacks to the base handlers, runs it to
 * its end or to a stop, and reports which of the two it was. There are no options of its own, so
 * the base rules alone govern the controls.
 */
#include "maintenance/views/TfrmRepair.h"

#include "maintenance/TSQLiteRepair.h"

#include <QCoreApplication>

namespace Tallowin {

TfrmRepair::TfrmRepair(TDLSQLiteDatabase &database, std::shared_ptr<IKeyValueSettings> settings, QWidget *parent)
    : TfrmRebuild(database,
                  TRebuildTexts{QCoreApplication::translate("TfrmRepair", "Repair database"),
                                QStringLiteral("_repaired"), QCoreApplication::translate("TfrmRepair", "Stop repair?"),
                                QStringLiteral("Repair"), QStringLiteral("Repair")},
                  std::move(settings), parent)
{
    setObjectName(QStringLiteral("frmRepair"));
}

bool TfrmRepair::RunEngine(const QString &destFileName, bool inPlace)
{
    TSQLiteRepair repair;
    repair.Callback = [this](const QString &text, bool &continueRunning) { EngineLog(text, continueRunning); };
    repair.OnProgress = [this](qint64) { EngineProgress(); };
    repair.OnTotal = [this](qint64 records) { EngineTotal(records); };
    // Fixed here, whereas the recover window leaves row ids to a switch.
    repair.SetPreserveRowID(true);
    repair.BeforeRepair = [this](TSQLiteRepair *) { EngineBefore(); };
    repair.AfterRepair = [this](TSQLiteRepair *) { EngineAfter(); };
    repair.SQLiteRepair(*Source().Driver, Source().FileName, destFileName, Source().EncryptionKey, inPlace);
    return repair.Aborted();
}

} // namespace Tallowin
