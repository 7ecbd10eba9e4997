// What the program asks of its maker's web site: the one configured address, the paths below
// it, and the one opener of web pages.
#pragma once

#include <QString>

#include <functional>

class QUrl;

namespace Tallowin {

/// The site's address as built (the CMake option TALLOWIN_SITE_URL, empty by default) unless
/// a test replaced it. Every user of the site reads it here. Main thread.
QString ProductSiteURL();
/// Replaces the address (tests); null restores the built-in one.
void SetProductSiteURLSource(std::function<QString()> source);

/// The published version ("/v6/version.txt"), the installer and its checksum file, and the
/// extension catalogue ("v6/extensions.json"), each relative to the address.
QString ProductVersionPath();
QString ProductInstallerPath();
QString ProductInstallerChecksumPath();
QString ProductExtensionCatalogPath();
/// The address joined with one of the paths (one "/" between them); empty without an address.
QString ProductSiteFile(const QString &path);

/// "No product web site is configured.", what every command needing the site reports without one.
QString NoProductSiteMessage();

/// The SQLite project's home page and its documentation page.
QString SQLiteHomepageURL();
QString SQLiteOnlineHelpURL();

/// Opens a web page or file in the desktop's default program (QDesktopServices::openUrl unless
/// a test replaced it); the result is returned and not otherwise checked.
bool OpenURL(const QUrl &url);
/// Replaces the opener (tests); null restores the desktop's.
void SetURLOpener(std::function<bool(const QUrl &)> opener);

} // namespace Tallowin
