// A label whose text may be wider than the label: its tooltip then holds the whole text, as
// plain text, whatever set it. The tooltip is brought up to date when it is asked for.
#pragma once

class QLabel;

void ShowCutOffTextInToolTip(QLabel &Label);
