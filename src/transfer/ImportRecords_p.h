// What the record-by-record file importers share: which fields an import writes, how a cell's
// text goes into a field, and the loop that appends one record per source record.
#pragma once

#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace Tallowin {

class TDataSet;
class TField;
class TQeltDataImporter;

/// The first position of name in names ignoring case; -1 when it is not there.
qsizetype IndexOfName(const QStringList &names, QStringView name);

/// Not read-only and of kind data.
bool IsImportedField(const TField &field);

/// No value gives NULL; an empty value '' in the six text types and NULL elsewhere; any other
/// value goes through TQeltDataImporter::SetFieldFromText.
void SetFieldFromCell(TField &field, std::optional<QStringView> value);

/// Appends one record per source record, numbered from 1, filled by fill(index) with index
/// from 0. A record that raises is cancelled and reported in errors as "Row %d: %s"; the loop goes
/// on. After each record the importer's progress gets the number and total; it stops on cancel.
/// The dataset's controls are disabled meanwhile.
void ImportRecords(TQeltDataImporter &importer, TDataSet &dataSet, qint32 total, QStringList &errors,
                   const std::function<void(qint32 index)> &fill);

} // namespace Tallowin
