/*
 * Gives the application its desktop file name and compiled-in window icon, and picks a status
 * picture's resource path by screen density.
 */
#include "Desktop.h"

#include <QGuiApplication>
#include <QIcon>

static void InitIcon()
{
    Q_INIT_RESOURCE(Desktop);
}

void SetDesktopIdentity()
{
    InitIcon();
    QGuiApplication::setDesktopFileName(DesktopFileName);
    QIcon Icon;
    for (const int Size : {16, 32, 48, 64, 128, 256})
        Icon.addFile(QStringLiteral(":/icons/%1.png").arg(Size), QSize(Size, Size));
    QGuiApplication::setWindowIcon(Icon);
}

QString StatusPicture(const QString &Name, double DevicePixelRatio)
{
    QString Path = QStringLiteral(":/pictures/") + Name;
    if (DevicePixelRatio >= 1.5)
        Path.insert(Path.lastIndexOf(u'.'), QStringLiteral("@2x"));
    return Path;
}
