// A label whose text may be wider than the label. Such a text is drawn elided in the middle,
// where it says least (the status keeps "Searching Google, with" and "- page 1", a URL its host
// and its last part), and the label's tooltip then holds the whole text, as plain text,
// whatever set it. The label's text itself stays as it was set; only its drawing changes. The
// tooltip is brought up to date when it is asked for.
#pragma once

#include <QString>

class QLabel;

void ElideCutOffText(QLabel &Label);

// The text as the label draws it.
QString ShownText(const QLabel &Label);
