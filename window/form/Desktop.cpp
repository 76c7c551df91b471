#include "Desktop.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <fontconfig/fontconfig.h>

static void InitIcon()
{
    Q_INIT_RESOURCE(Desktop);
}

void LoadFontConfiguration()
{
    // Qt's own FcInit finds the configuration loaded and returns at once.
    FcInit();
}

void ConnectToSessionBus()
{
    // The connection is kept by Qt for the whole run and shared by every thread.
    QDBusConnection::sessionBus();
}

std::vector<QImage> ReadIconPictures()
{
    InitIcon();
    std::vector<QImage> Pictures;
    for (const int Size : WindowIconSizes)
        Pictures.emplace_back(QStringLiteral(":/icons/%1.png").arg(Size), "png");
    return Pictures;
}

void SetDesktopIdentity(const std::vector<QImage> &IconPictures)
{
    QGuiApplication::setDesktopFileName(DesktopFileName);
    QIcon Icon;
    for (const QImage &Picture : IconPictures)
        Icon.addPixmap(QPixmap::fromImage(Picture));
    QGuiApplication::setWindowIcon(Icon);
}

QString StatusPicture(const QString &Name, double DevicePixelRatio)
{
    QString Path = QStringLiteral(":/pictures/") + Name;
    if (DevicePixelRatio >= 1.5)
        Path.insert(Path.lastIndexOf(u'.'), QStringLiteral("@2x"));
    return Path;
}
