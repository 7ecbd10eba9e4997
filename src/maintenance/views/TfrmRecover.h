// The recover window: the library's recover extension into a new file or in place, with its
// options, log and progress; a plain refusal where the library has no such extension.
#pragma once

#include "maintenance/views/TfrmRebuild.h"

class QCheckBox;

namespace Tallowin {

/// "Recover database": reads the file page by page through the recover extension. Without the
/// extension the log says so and Start stays disabled. Main thread; the opener owns it.
class TfrmRecover : public TfrmRebuild
{
    Q_OBJECT

public:
    explicit TfrmRecover(TDLSQLiteDatabase &database, std::shared_ptr<IKeyValueSettings> settings = nullptr,
                         QWidget *parent = nullptr);

    void SetBeforeRecover(TRebuildEvent value) { SetBeforeRebuild(std::move(value)); }
    void SetAfterRecover(TRebuildEvent value) { SetAfterRebuild(std::move(value)); }

    /// Whether the library has the recover extension.
    bool Supported() const { return FSupported; }
    QGroupBox *OptionsGroup() const { return gbOptions; }
    QCheckBox *LostAndFoundSwitch() const { return chkLostAndFound; }
    TQeltEdit *LostAndFoundEdit() const { return edLostAndFound; }
    QCheckBox *FreelistSwitch() const { return chkFreelist; }
    QCheckBox *RowIDsSwitch() const { return chkRowIDs; }

    /// The first log line with the extension, and without it.
    static QString ExplanationText();
    static QString UnsupportedText();

protected:
    bool CanRun() const override { return FSupported; }
    void UpdateOwnControls(bool running) override;
    bool RunEngine(const QString &destFileName, bool inPlace) override;

private:
    // Children of the form.
    QGroupBox *gbOptions = nullptr;
    QCheckBox *chkLostAndFound = nullptr;
    TQeltEdit *edLostAndFound = nullptr;
    QCheckBox *chkFreelist = nullptr;
    QCheckBox *chkRowIDs = nullptr;
    bool FSupported = false;
};

} // namespace Tallowin
