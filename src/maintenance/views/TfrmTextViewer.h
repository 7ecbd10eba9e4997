// A read-only text window: the viewer of the maintenance models' texts (a pragma's value, a
// list of options one per line).
#pragma once

#include "ui/views/TViewForm.h"

namespace Tallowin {

class TQeltButton;
class TQeltMemo;

/// A resizable window with the caption, a read-only memo holding the text and a Close button.
/// Owned by whoever created it; main thread.
class TfrmTextViewer : public TViewForm
{
    Q_OBJECT
public:
    TfrmTextViewer(const QString &caption, const QString &text, QWidget *parent = nullptr);

    TQeltMemo *Memo() const { return FMemo; }
    TQeltButton *CloseButton() const { return FCloseButton; }

private:
    // Children of the form.
    TQeltMemo *FMemo = nullptr;
    TQeltButton *FCloseButton = nullptr;
};

} // namespace Tallowin
