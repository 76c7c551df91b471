#include "Desktop.h"

QString StatusPicture(const QString &Name, double DevicePixelRatio)
{
    QString Path = QStringLiteral(":/pictures/") + Name;
    if (DevicePixelRatio >= 1.5)
        Path.insert(Path.lastIndexOf(u'.'), QStringLiteral("@2x"));
    return Path;
}
