// The combo box: the library's style names over Qt's editable flag, and whether its list is open.
#pragma once

#include "ui/views/TControlEvents.h"

#include <QComboBox>

namespace Tallowin {

/// What both combo boxes share: OnDropDown, OnChange and IsDroppedDown, which turns true when the
/// list opens and false by a queued call after it closed, so that the handlers of the key that
/// closed it still see it open. Owned by its parent widget; main thread.
class TQeltCustomComboBox : public QComboBox
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(Tallowin::TNotifyEvent OnDropDown READ OnDropDown WRITE SetOnDropDown)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TQeltCustomComboBox(QWidget *parent = nullptr) : QComboBox(parent) {}
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnDropDown)
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnChange)

    bool IsDroppedDown() const { return FDroppedDown; }

    void showPopup() override;
    void hidePopup() override;

private:
    bool FDroppedDown = false;
};

/// A combo box with Style, AutoComplete, DropDownCount, Items, ItemIndex and Text.
class TQeltComboBox : public TQeltCustomComboBox
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TQeltComboBox::TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool AutoComplete READ AutoComplete WRITE SetAutoComplete)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY ItemIndexChanged)
    Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY TextChanged)
public:
    enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
    Q_ENUM(TComboBoxStyle)

    explicit TQeltComboBox(QWidget *parent = nullptr);

    /// Reads drop-down-list for a fixed list and drop-down otherwise.
    TComboBoxStyle Style() const;
    void SetStyle(TComboBoxStyle value);
    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool value);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int value) { setMaxVisibleItems(value); }
    QStringList Items() const;
    void SetItems(const QStringList &value);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int value) { setCurrentIndex(value); }
    QString Text() const { return currentText(); }
    void SetText(const QString &value);

Q_SIGNALS:
    void ItemIndexChanged(int index);
    void TextChanged(const QString &text);

private:
    bool FAutoComplete = true;
};

} // namespace Tallowin
