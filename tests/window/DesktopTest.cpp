// What the desktop sees of the program: the desktop file name, the window icon (the installed
// icon, compiled in), and the status pictures on a screen of twice the usual pixel density,
// which this test's own main sets up.
#include "Desktop.h"
#include "StartUp.h"
#include "Unit1.h"

#include <QImageReader>
#include <QMovie>
#include <QtTest>

class DesktopTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void DesktopFileNameIsTheEntrysName();
    void WindowIconIsTheInstalledIcon_data();
    void WindowIconIsTheInstalledIcon();
    void StatusPictureFollowsTheRatio_data();
    void StatusPictureFollowsTheRatio();
    void DenseScreenShowsThePicturesDrawnAtTwiceTheSize();
};

void DesktopTest::initTestCase()
{
    SetDesktopIdentity();
}

void DesktopTest::DesktopFileNameIsTheEntrysName()
{
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.sorvane.Sorvane"));
}

void DesktopTest::WindowIconIsTheInstalledIcon_data()
{
    QTest::addColumn<int>("Size");
    for (const int Size : WindowIconSizes)
        QTest::addRow("%d", Size) << Size;
}

void DesktopTest::WindowIconIsTheInstalledIcon()
{
    QFETCH(int, Size);
    const QImage Installed(
        QStringLiteral(SORVANE_ICON_DIR "/%1x%1/apps/org.sorvane.Sorvane.png").arg(Size));
    QCOMPARE(Installed.size(), QSize(Size, Size));
    TForm1 Form;
    const QIcon Icon = Form.windowIcon();
    QVERIFY(Icon.availableSizes().contains(QSize(Size, Size)));
    // Compared premultiplied, as a pixmap holds its pixels.
    const QImage Shown = Icon.pixmap(QSize(Size, Size), 1.0).toImage();
    QCOMPARE(Shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             Installed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void DesktopTest::StatusPictureFollowsTheRatio_data()
{
    QTest::addColumn<double>("Ratio");
    QTest::addColumn<QString>("Path");
    QTest::newRow("1") << 1.0 << ":/pictures/busy.gif";
    QTest::newRow("1.25") << 1.25 << ":/pictures/busy.gif";
    QTest::newRow("1.5") << 1.5 << ":/pictures/busy@2x.gif";
    QTest::newRow("3") << 3.0 << ":/pictures/busy@2x.gif";
}

void DesktopTest::StatusPictureFollowsTheRatio()
{
    QFETCH(double, Ratio);
    QFETCH(QString, Path);
    QCOMPARE(StatusPicture(QStringLiteral("busy.gif"), Ratio), Path);
}

void DesktopTest::DenseScreenShowsThePicturesDrawnAtTwiceTheSize()
{
    TForm1 Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QCOMPARE(Form.devicePixelRatioF(), 2.0);

    // Each frame of the busy movie is drawn at 36 by 36 for the 18 by 18 of the design.
    QMovie *Busy = Form.Image1->movie();
    QCOMPARE(Busy->frameCount(), 18);
    QCOMPARE(Busy->loopCount(), -1);
    // The movie shortens a frame's delay by the time it took to read the frame, so the delay is
    // read from the file that the movie plays.
    QImageReader Frames(Busy->fileName());
    for (int Frame = 0; Frame < Busy->frameCount(); ++Frame) {
        QVERIFY(Busy->jumpToFrame(Frame));
        const QPixmap Shown = Busy->currentPixmap();
        QVERIFY2(Shown.size() == QSize(36, 36) && Shown.devicePixelRatio() == 2.0,
                 qPrintable(QStringLiteral("frame %1").arg(Frame)));
        QVERIFY(!Frames.read().isNull());
        QCOMPARE(Frames.nextImageDelay(), 60);
    }

    const QPixmap Idle = Form.Image2->pixmap();
    QCOMPARE(Idle.deviceIndependentSize(), QSizeF(18, 18));
    QCOMPARE(Idle.devicePixelRatio(), 2.0);
    // On screen, every opaque pixel of the dense picture shows as it was drawn.
    const QImage Drawn =
        QImage(QStringLiteral(":/pictures/idle@2x.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage Shown = Form.Image2->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(Shown.devicePixelRatio(), 2.0);
    for (int Y = 0; Y < Drawn.height(); ++Y)
        for (int X = 0; X < Drawn.width(); ++X)
            if (qAlpha(Drawn.pixel(X, Y)) == 255)
                QVERIFY2(Shown.pixel(X, Y) == Drawn.pixel(X, Y),
                         qPrintable(QStringLiteral("pixel %1, %2").arg(X).arg(Y)));
}

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication Application(argc, argv);
    DesktopTest Test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&Test, argc, argv);
}

#include "DesktopTest.moc"
