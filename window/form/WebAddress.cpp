/*
 * Decides whether a URL may be handed to the desktop's browser, and builds the menu entry that
 * opens it, disabled and with a tooltip for anything that fails the check.
 */
#include "WebAddress.h"

#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

bool IsWebAddress(const QString &URL)
{
    const QUrl Parsed(URL, QUrl::StrictMode);
    const QString Scheme = Parsed.scheme();
    // Strict parsing rejects malformed text, and the host test turns away forms such as "http:foo"
    // that parse with a scheme but name no server.
    return Parsed.isValid() && !Parsed.isRelative() && !Parsed.host().isEmpty() &&
           (Scheme == QLatin1String("http") || Scheme == QLatin1String("https"));
}

void AddOpenInBrowser(QMenu &Menu, const QString &URL, bool Enabled)
{
    const bool Web = IsWebAddress(URL);
    QAction *Entry = Menu.addAction(QStringLiteral("Open in browser"), &Menu, [URL] {
        QDesktopServices::openUrl(QUrl(URL, QUrl::StrictMode));
    });
    Entry->setEnabled(Enabled && Web);
    if (Enabled && !Web)
        Entry->setToolTip(
            QStringLiteral("Only http:// and https:// addresses with a host open in the browser"));
    Menu.setToolTipsVisible(true);
}
