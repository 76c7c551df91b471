/*
 * Averages each channel of the text and base colours: black on white gives (0+255)/2 = 127 grey.
 */
#include "Greyed.h"

#include <QPalette>

QColor GreyText(const QPalette &Palette)
{
    const QColor Text = Palette.color(QPalette::Text);
    const QColor Base = Palette.color(QPalette::Base);
    return QColor((Text.red() + Base.red()) / 2, (Text.green() + Base.green()) / 2,
                  (Text.blue() + Base.blue()) / 2);
}
