// The grid's copy and paste of rows: what TQeltDBGrid::CopySelection and PasteData do, with the
// row formats of transfer, installed on the grid by RegisterGridClipboard.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Tallowin {

class TQeltDBGrid;

/// Puts the records (1-based numbers in this order; none: every record) and fields of the grid's
/// dataset on the clipboard in every row format at once, reporting each record to the grid's
/// operation panel. Stop leaves the clipboard as it was and raises EAbort.
void CopyGridRows(TQeltDBGrid &grid, const QList<qint32> &recordNumbers, const QStringList &fieldNames,
                  const QString &markerFormat);

/// Appends the clipboard's rows (the system's own formats first, then text) to the grid's dataset
/// as new records, all or nothing: inside a savepoint of the connection, undone on any error
/// (which propagates; EAbort for a Stop). With mapFields the grid's OnMapFields chooses the pairs,
/// otherwise the fields are matched by name. Nothing happens when format is given and the
/// clipboard lacks it, when the clipboard holds no rows, or when no field is mapped.
void PasteGridRows(TQeltDBGrid &grid, const QString &format, bool mapFields);

/// The source names kept are those found (ignoring case) among the destination names; the
/// destination list becomes a copy of them.
void MatchFieldsByName(QStringList &sourceFields, QStringList &destFields);

/// Installs both on TQeltDBGrid (main, at start-up).
void RegisterGridClipboard();

} // namespace Tallowin
