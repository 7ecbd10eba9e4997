// The two parts of a control's hint (its name and its description), kept on the control so that
// the hint can be composed again when the explain-commands setting changes.
#pragma once

#include <QObject>
#include <QString>

namespace Tallowin {

/// The hint parts of one control: a child of the control named "QeltHintParts". Owned by the
/// control; main thread.
class TQeltHintParts : public QObject
{
    Q_OBJECT
public:
    explicit TQeltHintParts(QObject *parent = nullptr) : QObject(parent) {}

    QString HintName;
    QString Description;
};

/// Stores both parts on control (creating its TQeltHintParts when there is none), then
/// UpdateControlHint. Nothing for a missing control.
void SetHintParts(QObject *control, const QString &hintName, const QString &description);
/// Composes the hint from the control's parts (ComposeToolTip) and sets it when it differs;
/// false for a missing control or one without parts.
bool UpdateControlHint(QObject *control);
/// The hint: the published "Hint" property when the class has one, else the widget's tooltip.
QString GetControlHint(const QObject *control);
void SetControlHint(QObject *control, const QString &text);
/// A published string "Caption" with its accelerator marks removed; empty otherwise.
QString GetCaptionText(const QObject *object);
/// Assigned and not being destroyed.
bool IsComponentAlive(const QObject *component);

} // namespace Tallowin
