#include "Desktop.h"

#include <QImageReader>

QString StatusPicture(const QString &Name, double DevicePixelRatio)
{
    QString Path = QStringLiteral(":/pictures/") + Name;
    if (DevicePixelRatio >= 1.5)
        Path.insert(Path.lastIndexOf(u'.'), QStringLiteral("@2x"));
    return Path;
}

QImage ReadPNG(const QString &Path)
{
    QImageReader Reader(Path, "png");
    // Without detection only a plugin that names PNG itself is asked, and none does.
    Reader.setAutoDetectImageFormat(false);
    return Reader.read();
}
