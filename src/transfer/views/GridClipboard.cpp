/*
 * Copies grid records to the clipboard and pastes clipboard data into the grid's dataset. A paste
 * first parses the clipboard into an in-memory dataset, then pairs its fields with the writable
 * ones of the destination and appends record by record under a savepoint. An error or the user's
 * Stop leaves the loop as an exception, and scope objects then restore the dataset's settings and
 * undo the work. Registration hands both operations to the grid class as its clipboard handlers.
 */
#include "transfer/views/GridClipboard.h"

#include "datasets/JsonHelpers.h"
#include "datasets/TDLDateTimeField.h"
#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLSQLDataSet.h"
#include "foundation/BusyCursor.h"
#include "foundation/ECustomException.h"
#include "foundation/TEncodingDetector.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "transfer/ClipboardFormats.h"
#include "transfer/CopyDataSetToClipboard.h"
#include "transfer/ImportFromJSON.h"
#include "transfer/TTextImporter.h"
#include "transfer/TextDetection.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TQeltOperationProgress.h"
#include "values/StoredDateTime.h"

#include <QBuffer>

#include <optional>

namespace Tallowin {

namespace {

// The savepoint, rollback and release statements must all use this same name.
const QString PasteSavepoint = QStringLiteral("tallowin_paste_transaction");

/// One operation of the grid's panel (none: only the hourglass) for the scope. Report updates
/// the panel's text every few records so that reporting after each record stays cheap.
class TGridOperation
{
public:
    // The panel may be null, in which case the other methods do nothing.
    TGridOperation(TQeltDBGrid &grid, QString verb, qint64 total)
        : FProgress(grid.OperationProgress()), FVerb(std::move(verb)), FTotal(total)
    {
        if (FProgress)
            FProgress->BeginOperation();
    }
    // Runs during an exception too, so the panel's operation also ends after an error or Stop.
    ~TGridOperation()
    {
        if (FProgress)
            FProgress->EndOperation();
    }
    // A copy would end the same operation a second time.
    TGridOperation(const TGridOperation &) = delete;
    TGridOperation &operator=(const TGridOperation &) = delete;

    /// After each record; EAbort once the user pressed Stop.
    void Report(qint64 done)
    {
        if (!FProgress)
            return;
        // The text is built on the first call and at multiples of 256, such as "Pasting 256 of
        // 1000 records...". The panel is still called for each record, so Stop is noticed after
        // the current one. A total of 0 or less drops the "of" part.
        if (FText.isEmpty() || done % 256 == 0)
            FText = FTotal > 0 ? QStringLiteral("%1 %2 of %3 records...").arg(FVerb).arg(done).arg(FTotal)
                               : QStringLiteral("%1 %2 records...").arg(FVerb).arg(done);
        FProgress->Report(FText);
        if (FProgress->Cancelled())
            throw EAbort();
    }

private:
    TQeltOperationProgress *FProgress;
    QString FVerb;
    qint64 FTotal;
    QString FText;
};

// The format travels with the bytes because it decides how they are parsed and decoded.
struct TClipboardSource
{
    QString Format;
    QByteArray Bytes;
};

/// The first format the clipboard holds: the system's own, then UTF-16 text, then the platform's
/// text (what other programs offer).
std::optional<TClipboardSource> FindClipboardSource()
{
    static const QStringList order = {
        JsonDataSetClipboardFormat(),
        CsvBinaryQuotedClipboardFormat(),
        CsvBinaryClipboardFormat(),
        CsvClipboardFormat(),
        Utf16TextClipboardFormat(),
        PlainTextClipboardFormat(),
        QStringLiteral("text/plain;charset=utf-8"),
        QStringLiteral("text/plain;charset=UTF-8"),
    };
    // A format that is present but holds no bytes is passed over for the next one.
    for (const QString &format : order) {
        QByteArray bytes;
        if (GetClipboardBytes(format, bytes) && !bytes.isEmpty())
            return TClipboardSource{format, bytes};
    }
    return std::nullopt;
}

/// A format naming its charset is read in it; anything else as detected (a byte-order mark wins).
TEncoding SourceEncoding(const TClipboardSource &source)
{
    // For "text/plain;charset=utf-8" the match is at 11, and 8 more characters skip "charset=",
    // leaving "utf-8".
    const int charset = source.Format.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
    if (charset >= 0) {
        const QByteArray name = source.Format.mid(charset + 8).trimmed().toLatin1();
        TEncoding withMark;
        qsizetype markLength = 0;
        if (TEncoding::FromByteOrderMark(source.Bytes, withMark, markLength))
            return withMark;
        return TEncoding::FromName(name);
    }
    return DetectBytesEncoding(source.Bytes);
}

void ReadSource(const TClipboardSource &source, TDLMemDataSet &rows, TDLSQLiteDatabase *connection)
{
    QBuffer stream;
    stream.setData(source.Bytes);
    stream.open(QIODevice::ReadOnly);
    if (source.Format == JsonDataSetClipboardFormat()) {
        ImportJSONDataSet(rows, stream, [connection](const QString &text) {
            // The conversion needs a SQLite connection; without one it returns empty bytes.
            return connection ? TextToJsonb(connection, text) : QByteArray();
        });
        return;
    }
    const TEncoding encoding = SourceEncoding(source);
    // Both guesses read from the stream's position and move it, hence the seek to the start after
    // each.
    QChar delimiter = DetectDelimiter(stream, encoding);
    // No candidate qualifies for a text of a single record, for example.
    if (delimiter.isNull())
        delimiter = u'\t';
    stream.seek(0);
    // The first row is taken as names and casts no vote.
    const QChar decimalSeparator = DetectDecimalSeparator(stream, encoding, delimiter, true);
    stream.seek(0);
    LoadTextToMemData(rows, stream, encoding, decimalSeparator, delimiter);
}

bool IsDateTimeType(TFieldType type)
{
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime ||
           type == TFieldType::ftTimeStamp;
}

bool IsTextType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftMemo || type == TFieldType::ftWideString ||
           type == TFieldType::ftWideMemo || type == TFieldType::ftFixedChar || type == TFieldType::ftFixedWideChar;
}

// Text going into a date or time field is checked and parsed here by the storage settings; other
// pairs leave the conversion to SetValue. An unreadable date raises, which ends the paste and
// undoes it.
void CopyValue(TField &source, TField &dest)
{
    if (source.IsNull()) {
        dest.Clear();
        return;
    }
    if (IsDateTimeType(dest.DataType()) && IsTextType(source.DataType())) {
        const QString text = source.AsString();
        if (!IsReadableDateTimeText(text))
            throw ECustomException(QStringLiteral("Invalid date/time value: %1").arg(text));
        dest.SetAsDateTime(TextToDateTime(text, StorageSettings().NumTimeType));
        return;
    }
    dest.SetValue(source.Value());
}

} // namespace

void CopyGridRows(TQeltDBGrid &grid, const QList<qint32> &recordNumbers, const QStringList &fieldNames,
                  const QString &markerFormat)
{
    TDataSet *dataSet = grid.DataSet();
    if (!dataSet)
        return;
    // An empty list of record numbers stands for the whole dataset.
    const qint64 total = recordNumbers.isEmpty() ? dataSet->RecordCount() : recordNumbers.size();
    TGridOperation operation(grid, QStringLiteral("Copying"), total);
    CopyDataSetToClipboard(dataSet, recordNumbers, fieldNames, markerFormat,
                           [&operation](qint64 written) { operation.Report(written); });
}

// Both lists end up identical, in the source's order and spelling: source "ID", "Note" against
// destination "id", "Name" leaves "ID" in both. The later lookup in the destination therefore
// relies on names being found regardless of case.
void MatchFieldsByName(QStringList &sourceFields, QStringList &destFields)
{
    QStringList kept;
    for (const QString &name : std::as_const(sourceFields)) {
        if (destFields.contains(name, Qt::CaseInsensitive))
            kept.append(name);
    }
    sourceFields = kept;
    destFields = kept;
}

// The format only decides whether to paste at all; what is read is the first format
// FindClipboardSource finds, which may be another one.
void PasteGridRows(TQeltDBGrid &grid, const QString &format, bool mapFields)
{
    TDataSet *dest = grid.DataSet();
    if (!dest)
        return;
    // 1. and 2.
    if (!format.isEmpty() && !ClipboardHasFormat(format))
        return;
    const std::optional<TClipboardSource> source = FindClipboardSource();
    if (!source)
        return;
    // 3.
    auto *sqlDataSet = qobject_cast<TDLSQLDataSet *>(dest);
    // Stays null for a dataset of another class, and the savepoint statements are then skipped.
    TDLSQLiteDatabase *connection = sqlDataSet ? sqlDataSet->Database() : nullptr;

    const TBusyCursorScope busy;
    // 4.
    TDLMemDataSet rows;
    // Parsing finishes before the destination is touched, so unreadable clipboard data raises with
    // nothing to undo.
    ReadSource(*source, rows, connection);
    // 5. and 6.
    QStringList sourceFields;
    for (const auto &field : rows.Fields())
        sourceFields.append(field->FieldName());
    QStringList destFields;
    for (const auto &field : dest->Fields()) {
        if (!field->ReadOnly())
            destFields.append(field->FieldName());
    }
    // A mapping handler may change both lists, so their sizes are checked afterwards.
    if (mapFields && grid.OnMapFields()) {
        grid.OnMapFields()(&grid, &rows, dest, sourceFields, destFields,
                           QStringLiteral("Please review the field mapping for the Paste operation:"));
    } else {
        MatchFieldsByName(sourceFields, destFields);
    }
    // 7.
    if (sourceFields.isEmpty() || sourceFields.size() != destFields.size())
        return;
    // Fields pair up by position in the two lists and are looked up once, before the loop.
    std::vector<std::pair<TField *, TField *>> pairs;
    for (qsizetype i = 0; i < sourceFields.size(); ++i)
        pairs.emplace_back(rows.FieldByName(sourceFields.at(i)), dest->FieldByName(destFields.at(i)));

    // Must be read before the savepoint: in SQLite a savepoint outside a transaction starts one,
    // and the flag would then be true either way.
    const bool wasInTransaction = connection && connection->GetInTransaction();
    if (connection)
        connection->Execute(QStringLiteral("savepoint ") + PasteSavepoint);
    // 8.
    const bool insertNulls = sqlDataSet && sqlDataSet->InsertNulls();
    const bool refreshAfterPost = sqlDataSet && sqlDataSet->RefreshAfterPost();
    // Nulls are inserted explicitly so that an empty pasted value does not become the column's
    // default. Refreshing after each post is off because one refresh follows at the end.
    if (sqlDataSet) {
        sqlDataSet->SetInsertNulls(true);
        sqlDataSet->SetRefreshAfterPost(false);
    }
    // 12. On an error: undo every pasted record; inside the user's transaction only back to the
    // savepoint, which keeps that transaction and its earlier changes.
    TClosingScope undo([&] {
        // A failure while filling or posting leaves the new record unfinished; it is cancelled
        // before the rollback and refresh.
        if (dest->State() == TDataSetState::dsInsert)
            dest->Cancel();
        // Asked again because SQLite itself rolls back the transaction on some errors, and another
        // rollback would then fail.
        if (connection && connection->GetInTransaction()) {
            if (wasInTransaction)
                connection->Execute(QStringLiteral("rollback to savepoint ") + PasteSavepoint);
            else
                connection->Execute(QStringLiteral("rollback"));
        }
        dest->Refresh();
    });
    {
        // This block ends before the release and the final refresh. On an exception the settings
        // and controls return first, then the panel's operation ends, and only then does the outer
        // undo run, so its refresh happens with the controls enabled.
        TGridOperation operation(grid, QStringLiteral("Pasting"), rows.RecordCount());
        // 10. The controls come back and the dataset's settings return, also after an error.
        const TClosingScope restore([&] {
            dest->EnableControls();
            if (sqlDataSet) {
                sqlDataSet->SetRefreshAfterPost(refreshAfterPost);
                // Later inserts of the grid leave omitted columns to their defaults again.
                sqlDataSet->SetInsertNulls(insertNulls);
            }
        });
        // 9.
        rows.First();
        dest->DisableControls();
        qint64 pasted = 0;
        while (!rows.Eof()) {
            dest->Append();
            for (const auto &[from, to] : pairs) {
                // Checked again because a mapping handler may have chosen a read-only field.
                if (!to->ReadOnly())
                    CopyValue(*from, *to);
            }
            dest->Post();
            rows.Next();
            // Runs after the post, so Stop also undoes the record just added.
            operation.Report(++pasted);
        }
    }
    // 11. One re-read of the grid's dataset for the whole paste.
    if (connection)
        connection->Execute(QStringLiteral("release savepoint ") + PasteSavepoint);
    // Dismissed only after the release, so a failed release is still undone, while an error in the
    // refresh below no longer rolls anything back.
    undo.Dismiss();
    dest->Refresh();
}

void RegisterGridClipboard()
{
    TQeltDBGrid::SetClipboardHandlers({&CopyGridRows, &PasteGridRows});
}

} // namespace Tallowin
