// Remembered encryption keys in the settings file: never in the clear, readable only by the same
// user through the desktop's secret service.
#pragma once

#include <QString>

namespace Tallowin {

/// The marker that opens a protected value. It begins neither like a key literal (x'..') nor
/// like a text in single quotes, so plain values of earlier versions are never taken for it.
extern const char *const ProtectedSettingMarker;

/// The form of a remembered key in the file: the marker, then Base64 of nonce, AES-256-GCM
/// cipher text of the value's UTF-8 bytes and tag, under one random key kept in the secret
/// store ("SettingsKey", made on first use). An empty value stays empty; without a secret
/// service the value is not remembered (empty; the log says so once). Never the value itself.
QString ProtectSettingText(const QString &value);

/// The plain value: a text with the marker is turned back, or becomes empty when it cannot be
/// (another account, another keyring, damaged); any other text is returned as it stands.
QString UnprotectSettingText(const QString &text);

/// Whether the text carries the marker.
bool IsProtectedSettingText(const QString &text);

} // namespace Tallowin
