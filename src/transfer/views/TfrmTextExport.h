// The dialog that writes the rows of a dataset to a delimited text file.
#pragma once

#include "platform/dataaccess/TDataSet.h"
#include "ui/views/TViewForm.h"

#include <QChar>
#include <QPointer>
#include <QString>

#include <memory>

class QGroupBox;

namespace Tallowin {

class IAsync;
class TDelimiterGroup;
class TEncodingGroup;
class TQeltButton;
class TQeltEdit;
class TQeltMemo;
class TQeltToggleSwitch;

/// "Export To Text File (CSV, TSV)": the opener sets the properties, shows the dialog modally and
/// reads TextDataPath, TextFileName and Delimiter back. Start writes the whole dataset through the
/// CSV or TSV writer with the chosen encoding, reports the row count and the outcome in the log
/// and hands a written file to OpenExportedFile. Not owning the dataset; main thread.
class TfrmTextExport : public TViewForm
{
    Q_OBJECT
public:
    explicit TfrmTextExport(QWidget *parent = nullptr);
    ~TfrmTextExport() override;

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *value);
    const QString &DataSetName() const { return FDataSetName; }
    void SetDataSetName(const QString &value) { FDataSetName = value; }
    const QString &TextDataPath() const { return FTextDataPath; }
    void SetTextDataPath(const QString &value) { FTextDataPath = value; }
    QString TextFileName() const;
    void SetTextFileName(const QString &value);
    QChar Delimiter() const;
    void SetDelimiter(QChar value);
    const QString &Source() const { return FSource; }
    /// Also sets the caption.
    void SetSource(const QString &value);

    /// The check of the 100 ms callback: a file name, an open dataset and a delimiter.
    bool CanStart() const;
    /// "...": the save dialog of text files.
    Q_INVOKABLE void BrowseClick();
    /// Start: writes the file; a failure goes to the log and on to the application's handler.
    Q_INVOKABLE void StartClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void DelimiterChosen();
    void Export();
    void UpdateStart();

    QPointer<TDataSet> FDataSet;
    QString FDataSetName;
    QString FTextDataPath;
    QString FSource;
    TQeltEdit *FFileNameEdit = nullptr;
    TQeltButton *FBrowseButton = nullptr;
    std::unique_ptr<TEncodingGroup> FEncoding;
    TQeltToggleSwitch *FPreambleSwitch = nullptr;
    std::unique_ptr<TDelimiterGroup> FDelimiter;
    TQeltToggleSwitch *FQuoteSwitch = nullptr;
    TQeltMemo *FLog = nullptr;
    TQeltButton *FStartButton = nullptr;
    TQeltButton *FCloseButton = nullptr;
    // The repeating Start check; released with the dialog.
    std::shared_ptr<IAsync> FAsync;
};

} // namespace Tallowin
