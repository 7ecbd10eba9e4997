// The copy of dataset rows to the clipboard: tab-separated text for other programs and the
// system's own row formats for a lossless paste, all from one walk over the rows.
#pragma once

#include "platform/dataaccess/TDataAccessTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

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

} // namespace Tallowin
