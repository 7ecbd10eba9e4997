// Services for the text dialogs' tests: the layout metrics, placements, a recording message box
// and file dialog, the settings as a name=value store publishing OpenExportedFile, and an opener
// that records instead of starting anything.
#pragma once

#include "foundation/ExceptionHandling.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "support/TRecordingMessageDialog.h"
#include "support/UseTestService.h"
#include "support/views/TFakeOpenDialog.h"
#include "support/views/TFakeViewServices.h"
#include "transfer/views/OpenExportedFile.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"

#include <QFile>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

namespace Tallowin::Test {

/// name=value lines and the one setting the export dialogs read by name.
class TTestSettings : public QObject, public IKeyValueSettings
{
    Q_OBJECT
    Q_PROPERTY(bool OpenExportedFile READ OpenExportedFile WRITE SetOpenExportedFile)
public:
    QString GetValues(const QString &key) const override { return Values.value(key); }
    void SetValues(const QString &key, const QString &value) override
    {
        if (value.isEmpty())
            Values.remove(key);
        else
            Values.insert(key, value);
    }
    bool OpenExportedFile() const { return FOpen; }
    void SetOpenExportedFile(bool value) { FOpen = value; }

    QMap<QString, QString> Values;

private:
    bool FOpen = true;
};

/// The services of one test, installed for its lifetime.
struct TTextDialogServices
{
    TTextDialogServices()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
        SetMessageDialog(Messages);
        UseTestService<IOpenDialog>(Dialog);
        UseTestService<IKeyValueSettings>(Settings);
        SetExportedFileOpener([this](const QString &fileName) { Opened.append(fileName); });
        SetApplicationExceptionHandler(
            [this](std::exception_ptr error) { Errors.append(ExceptionMessage(std::move(error))); });
    }
    ~TTextDialogServices()
    {
        SetApplicationExceptionHandler({});
        SetExportedFileOpener({});
        UseTestService<IKeyValueSettings>(nullptr);
        UseTestService<IOpenDialog>(nullptr);
        SetMessageDialog(nullptr);
        UseUxGuide({});
    }

    std::shared_ptr<TRecordingMessageDialog> Messages = std::make_shared<TRecordingMessageDialog>();
    std::shared_ptr<TFakeOpenDialog> Dialog = std::make_shared<TFakeOpenDialog>();
    std::shared_ptr<TTestSettings> Settings = std::make_shared<TTestSettings>();
    QStringList Opened;
    QStringList Errors;
};

/// Clicks a radio button or switch on its indicator, where a stretched one takes clicks.
inline void ClickIndicator(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

inline QByteArray ReadBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(fileName));
}

} // namespace Tallowin::Test
