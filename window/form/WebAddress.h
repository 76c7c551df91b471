// What may leave the window for the desktop's browser. A result page can put any text into a
// link that the search's filter keeps, as long as it holds "http://" somewhere: a javascript:,
// file:, smb: or mailto: URL, or one that starts with "--" and would read as an option to the
// program that opens it. Only an absolute http or https URL with a host, parsed in strict mode,
// is handed over; every menu that opens a URL offers the entry disabled, with the reason as its
// tooltip, for anything else.
#pragma once

#include <QString>

class QMenu;

bool IsWebAddress(const QString &URL);

// Adds "Open in browser" for URL to Menu, enabled when Enabled and URL is a web address. Its
// tooltip tells why it is disabled; the menu shows its entries' tooltips.
void AddOpenInBrowser(QMenu &Menu, const QString &URL, bool Enabled);
