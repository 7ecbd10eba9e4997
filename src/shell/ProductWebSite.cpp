/*
 * Builds the addresses below the product's site and opens web pages. Two replaceable functions,
 * one for the address and one for the opener, are held in function-local statics; while one is
 * null, the built-in behaviour applies. ProductSiteFile goes through ProductSiteURL, so a replaced
 * source changes the file addresses too.
 */
#include "shell/ProductWebSite.h"

#include <QDesktopServices>
#include <QUrl>

#ifndef TALLOWIN_SITE_URL
// A value given by the build must be a string literal, since QStringLiteral takes it at compile
// time.
#define TALLOWIN_SITE_URL ""
#endif

namespace Tallowin {

namespace {

std::function<QString()> &SiteSource()
{
    static std::function<QString()> source;
    return source;
}

std::function<bool(const QUrl &)> &Opener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

QString ProductSiteURL()
{
    if (const auto &source = SiteSource())
        return source();
    return QStringLiteral(TALLOWIN_SITE_URL);
}

void SetProductSiteURLSource(std::function<QString()> source)
{
    SiteSource() = std::move(source);
}

QString ProductVersionPath()
{
    return QStringLiteral("/v6/version.txt");
}

QString ProductInstallerPath()
{
    return QStringLiteral("/v6/TallowinProSetup32.exe");
}

QString ProductInstallerChecksumPath()
{
    return QStringLiteral("/v6/TallowinProSetup32.md5");
}

QString ProductExtensionCatalogPath()
{
    return QStringLiteral("v6/extensions.json");
}

QString ProductSiteFile(const QString &path)
{
    QString site = ProductSiteURL();
    if (site.isEmpty())
        return QString();
    // Slashes at the join shrink to one: "site//" with "/v6/version.txt" and "site" with
    // "v6/version.txt" both give "site/v6/version.txt". Of the path, a single leading slash is
    // dropped.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + QLatin1Char('/') + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
}

QString NoProductSiteMessage()
{
    return QStringLiteral("No product web site is configured.");
}

QString SQLiteHomepageURL()
{
    return QStringLiteral("https://www.sqlite.org/");
}

QString SQLiteOnlineHelpURL()
{
    return QStringLiteral("https://www.sqlite.org/docs.html");
}

bool OpenURL(const QUrl &url)
{
    if (const auto &opener = Opener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void SetURLOpener(std::function<bool(const QUrl &)> opener)
{
    Opener() = std::move(opener);
}

} // namespace Tallowin
