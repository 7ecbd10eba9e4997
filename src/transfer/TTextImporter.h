// Delimited text into data: field definitions derived from the text, its rows loaded into a
// dataset, or each row turned into one parameterised insert that the owner runs.
#pragma once

#include "foundation/TEncoding.h"
#include "values/TFieldType.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace Tallowin {

class TDataSet;
class TDLMemDataSet;
class TDLSQLiteDatabase;
class TParams;
class TSQLHandle;
class TSQLiteSQLHandle;
class TTextImporter;
class TTextRecord;

/// Progress of an import; setting canceled stops it (and every later operation of the importer).
using TImportProgressEvent = std::function<void(TTextImporter *sender, const QString &msg, bool &canceled)>;
/// One statement with its parameters, for the owner to run.
using TSQLCallbackEvent = std::function<void(const QString &sql, const TParams &params)>;

/// What the field detection learnt of one column.
struct TFieldInfo
{
    QString FieldName;
    /// The types still possible for the column.
    TFieldTypes FieldTypes;
    /// The longest value seen, in characters.
    int MaxLength = 0;
};
using TFieldInfoArray = std::vector<TFieldInfo>;

/// One row of an import on its way to its target: the parser's record, and for each of its
/// values whether it was read as a number (those of Float fields) with that number.
struct TTextImportRow
{
    const TTextRecord &Record;
    const std::vector<char> &IsNumber;
    const std::vector<double> &Numbers;

    /// The values as a target takes them: the record's strings and nulls, the numbers read as
    /// doubles.
    QVariantList ToValues() const;
};

/// Where the rows go: a dataset or insert statements.
class TTextImportTarget
{
public:
    virtual ~TTextImportTarget() = default;
    virtual void WriteRow(const QStringList &fieldNames, const TTextImportRow &row) = 0;
};

/// Created per import, configured, used for detection and one load; main thread. A TAB
/// delimiter reads with the TSV parser, any other with the CSV parser, always from the stream's
/// start. The decimal separator chosen sets the number format ("," thousands for ".", else ".").
class TTextImporter
{
public:
    static constexpr int ProgressInterval = 1024;

    TTextImporter();
    ~TTextImporter();

    const TImportProgressEvent &OnProgress() const { return FOnProgress; }
    void SetOnProgress(TImportProgressEvent value) { FOnProgress = std::move(value); }
    bool IgnoreErrors() const { return FIgnoreErrors; }
    void SetIgnoreErrors(bool value) { FIgnoreErrors = value; }
    /// "Line %d: %s" per row that failed or was malformed, over all operations.
    const QStringList &Errors() const { return FErrors; }
    bool Canceled() const { return FCanceled; }
    const TSQLCallbackEvent &OnSQLCallback() const { return FOnSQLCallback; }
    void SetOnSQLCallback(TSQLCallbackEvent value) { FOnSQLCallback = std::move(value); }

    /// Replaces the dataset's fields with fields derived from the text: names from the first row
    /// (made unique with _1, _2, ...) or Field_1, Field_2, ...; with autoDetect every value narrows
    /// its column's possible types, else every column is a wide memo. Nothing happens once cancelled.
    void DetectFields(TDataSet &dataSet, QIODevice &stream, bool autoDetect, QChar delimiter, QChar decimalSeparator,
                      const TEncoding &encoding, bool hasFieldNames);
    /// The columns DetectFields would create, without touching a dataset.
    TFieldInfoArray DetectFieldInfos(QIODevice &stream, bool autoDetect, QChar delimiter, QChar decimalSeparator,
                                     const TEncoding &encoding, bool hasFieldNames);
    /// Appends the rows to the dataset (opened here; controls disabled meanwhile).
    void LoadDataSet(TDataSet &dataSet, QIODevice &stream, QChar delimiter, QChar decimalSeparator,
                     const TEncoding &encoding, bool skipFirstRow);
    /// One "insert into %s(%s) values(%s)" per row through OnSQLCallback (which must be set); the
    /// names are the dataset's visible fields (or the first row's with skipFirstRow).
    void SQLImport(TDataSet *dataSet, QIODevice &stream, const QString &tableName, QChar delimiter,
                   QChar decimalSeparator, const TEncoding &encoding, bool skipFirstRow);

private:
    void ReadRows(TDataSet *dataSet, TTextImportTarget &target, QIODevice &stream, QChar delimiter,
                  QChar decimalSeparator, const TEncoding &encoding, bool skipFirstRow);
    bool Progress(const QString &msg);

    TImportProgressEvent FOnProgress;
    bool FIgnoreErrors = false;
    QStringList FErrors;
    bool FCanceled = false;
    TSQLCallbackEvent FOnSQLCallback;
};

/// The grid paste: detects the fields (names on the first row, types from the values) of the
/// in-memory dataset, loads the rows and goes to the first record. On an error pending changes
/// are cancelled and the error propagates.
void LoadTextToMemData(TDLMemDataSet &dataSet, QIODevice &stream, const TEncoding &encoding, QChar decimalSeparator,
                       QChar delimiter);

/// Runs the statements of an import on a connection. Every row of an import gives the same text,
/// so the statement of the last text stays prepared and each row's values are bound to it;
/// values never enter the SQL text. Main thread.
class TSQLImportStatements
{
public:
    explicit TSQLImportStatements(TDLSQLiteDatabase &database);
    ~TSQLImportStatements();
    TSQLImportStatements(const TSQLImportStatements &) = delete;
    TSQLImportStatements &operator=(const TSQLImportStatements &) = delete;

    /// The callback Callback gives; the importer knows it, and hands it its rows directly.
    struct TCallback
    {
        TSQLImportStatements *Statements;
        void operator()(const QString &sql, const TParams &params) const { Statements->Execute(sql, params); }
    };

    /// Engine errors raise ESQLiteException with the statement's context.
    void Execute(const QString &sql, const TParams &params);
    /// Runs sql with the row's first count values bound as Execute binds the parameters the
    /// importer makes of them (missing values NULL, numbers as doubles, blob literals as bytes,
    /// texts as text). False, with nothing run, when such a row needs the connection's binding
    /// (a text with a surrogate, fewer values than the statement's markers): the caller then
    /// runs it through Execute.
    bool ExecuteRow(const QString &sql, const TTextImportRow &row, qsizetype count);
    /// A callback for TTextImporter::SetOnSQLCallback (a TCallback); valid while this object lives.
    TSQLCallbackEvent Callback();

private:
    /// The handle prepared for sql, reset; prepares it when sql is not the last text.
    TSQLiteSQLHandle *Prepared(const QString &sql);
    void Step(TSQLiteSQLHandle *handle, const QString &sql);
    /// Binds the positional parameters of the kinds a text import gives (NULL, text, integer,
    /// float, blob) the way the connection's BindParams does, text as UTF-8 bound without a copy;
    /// false, binding nothing, for any other parameter, which the connection then binds.
    bool BindImportParams(const TParams &params);
    /// Binds the statement's markers to valueAt's values, the texts (of textLength characters in
    /// all, only ASCII ones when ascii is set) as UTF-8 bound without a copy.
    template <class TValueAt> void BindValues(qsizetype textLength, bool ascii, TValueAt valueAt);

    TDLSQLiteDatabase &FDatabase;
    QString FSQL;
    int FParameterCount = 0; // of the statement prepared for FSQL
    // The UTF-8 of the texts bound to it, alive until the next row's are bound; the next row's
    // are written into the spare.
    QByteArray FBoundTexts;
    QByteArray FSpareTexts;
    std::unique_ptr<TSQLHandle> FHandle; // prepared for FSQL; goes before the texts it binds
};

} // namespace Tallowin
