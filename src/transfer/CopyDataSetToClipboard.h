// The copy of dataset rows to the clipboard: tab-separated text for other programs and the
// system's own row formats for a lossless paste, all from one walk over the rows.
#pragma once

#include "platform/dataaccess/TDataAccessTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Tallowin {

class TDataSet;

/// Puts the rows of the bookmarks (every record when there are none) on the clipboard, in one
/// change, in this order:
///   "text/plain;charset=utf-16le"  tab-separated (TTSVExporter), UTF-16 LE, no mark
///   "text/plain"                   the same as UTF-8
///   "CSV"                          TCSVExporter, ",", UTF-16 LE with mark, binary values replaced
///   "CSV BINARY"                   as "CSV" with blob literals
///   "CSV BINARY QUOTED"            as "CSV BINARY" with every text value quoted
///   markerFormat                   one zero byte, only when a marker format is named
///   "JSON DATASET"                 TJSONExporter, compact, JsonValues 2, binary values included
/// Each format holds exactly what its exporter writes alone; the rows are walked once and feed
/// all of them. Controls are disabled and the hourglass shown meanwhile; on an error the
/// clipboard keeps its old content and the error propagates. Main thread, QGuiApplication.
void CopyDataSetToClipboard(TDataSet *dataSet, const QList<TBookmark> &bookmarks, const QStringList &fieldNames,
                            const QString &markerFormat = QString());

/// Called after each record the copy wrote, with the number written so far; raising (EAbort for
/// a Stop) ends the copy with the clipboard as it was.
using TClipboardCopyProgress = std::function<void(qint64 written)>;

/// The same for the records of the 1-based record numbers, in this order (every record when
/// there are none), the grid's form: a windowed grid keeps record numbers, not bookmarks.
void CopyDataSetToClipboard(TDataSet *dataSet, const QList<qint32> &recordNumbers, const QStringList &fieldNames,
                            const QString &markerFormat, const TClipboardCopyProgress &onRecord);

} // namespace Tallowin
