// The repair window: the repair engine into a new file or in place, with its log and progress.
#pragma once

#include "maintenance/views/TfrmRebuild.h"

namespace Tallowin {

/// "Repair database": rebuilds the database through SQL, row ids kept. Main thread; the opener
/// owns it.
class TfrmRepair : public TfrmRebuild
{
    Q_OBJECT

public:
    explicit TfrmRepair(TDLSQLiteDatabase &database, std::shared_ptr<IKeyValueSettings> settings = nullptr,
                        QWidget *parent = nullptr);

    void SetBeforeRepair(TRebuildEvent value) { SetBeforeRebuild(std::move(value)); }
    void SetAfterRepair(TRebuildEvent value) { SetAfterRebuild(std::move(value)); }

protected:
    bool RunEngine(const QString &destFileName, bool inPlace) override;
};

} // namespace Tallowin
