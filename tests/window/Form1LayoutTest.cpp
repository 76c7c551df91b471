// The window as it opens: every control where the design puts it, with its settings.
#include "Unit1.h"

#include <QHeaderView>
#include <QImageReader>
#include <QMovie>
#include <QtTest>

// Each slot builds its own TForm1, so no state carries from one check to the next.
class Form1LayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void ControlsStandWhereTheDesignPutsThem_data();
    void ControlsStandWhereTheDesignPutsThem();
    void WindowIsFixedCentredAndCaptioned();
    void StartsIdle();
    void FocusOrder();
    void ListHasTwoColumnsAndInertHeader();
    void HeaderIsAsHighAsQtMeasuresIt();
    void Pictures();
    void BusyPictureIsAnEndlessEighteenFrameMovie();
    void IdlePictureIsATransparentStill();
};

void Form1LayoutTest::ControlsStandWhereTheDesignPutsThem_data()
{
    QTest::addColumn<QString>("Kind");
    QTest::addColumn<QString>("Parent");
    QTest::addColumn<QRect>("Place"); // a width of 0 means the design gives only the position
    QTest::addColumn<QString>("Caption");
    // The row name is both the data tag and the object name the control is looked up by, so a
    // renamed control must be renamed here too.
    const auto Row = [](const char *Name, const char *Kind, const char *Parent, QRect Place,
                        const char *Caption = "") {
        QTest::newRow(Name) << Kind << Parent << Place << Caption;
    };
    Row("Panel1", "QFrame", "Form1", {0, 0, 657, 81});
    Row("Label2", "QLabel", "Panel1", {8, 8, 0, 0}, "Keywords and Keyphrases");
    Row("Edit2", "QLineEdit", "Panel1", {24, 24, 529, 21});
    Row("Button1", "QPushButton", "Panel1", {568, 14, 75, 25}, "Search");
    Row("Button3", "QPushButton", "Panel1", {568, 38, 75, 25}, "Stop");
    Row("Label1", "QLabel", "Panel1", {24, 50, 0, 0},
        "Enter keywords to search google above, the top 20 will be listed below.");
    Row("Label4", "QLabel", "Panel1", {24, 64, 0, 0},
        "Click on the url to get the meta tags, the tags will be colored if any keywords are "
        "found");
    Row("Panel3", "QFrame", "Form1", {0, 88, 657, 33});
    // Image1 and Image2, the busy and the idle picture, fill the same rectangle; StartsIdle checks
    // that at start Image1 is hidden and Image2 shown.
    Row("Image1", "QLabel", "Panel3", {8, 8, 20, 18});
    Row("Image2", "QLabel", "Panel3", {8, 8, 20, 18});
    Row("Bevel2", "QFrame", "Panel3", {32, 8, 473, 18});
    Row("Label3", "QLabel", "Panel3", {40, 10, 0, 0}, "Idle....");
    Row("Bevel1", "QFrame", "Panel3", {512, 8, 137, 18});
    Row("vxCoolGauge1", "TvxCoolGauge", "Panel3", {520, 12, 121, 10});
    Row("Bevel3", "QFrame", "Form1", {0, 128, 657, 233});
    Row("ListView1", "QTreeWidget", "Form1", {8, 134, 641, 109});
    Row("RichEdit1", "QTextEdit", "Form1", {8, 246, 641, 109});
    // RichEdit2 and WebBrowser1 stand below the 365-pixel height that
    // WindowIsFixedCentredAndCaptioned requires of the window; only their places relative to Form1
    // are checked here.
    Row("RichEdit2", "QTextEdit", "Form1", {0, 432, 649, 121});
    Row("WebBrowser1", "TWebBrowser", "Form1", {0, 384, 649, 41});
}

void Form1LayoutTest::ControlsStandWhereTheDesignPutsThem()
{
    QFETCH(QString, Kind);
    QFETCH(QString, Parent);
    QFETCH(QRect, Place);
    QFETCH(QString, Caption);
    TForm1 Form;
    // findChild searches all descendants by object name, so the direct parent is checked
    // separately below, and a missing control fails here before the pointer is used.
    auto *Control = Form.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(Control);
    // inherits accepts subclasses too, and a failure prints the class the control really has.
    QVERIFY2(Control->inherits(Kind.toLatin1()), Control->metaObject()->className());
    QCOMPARE(Control->parentWidget()->objectName(), Parent);
    // Example: Label2's row gives {8, 8, 0, 0}, so only its top left (8, 8) is compared and its
    // size is left to the font and caption.
    if (Place.width() == 0)
        QCOMPARE(Control->pos(), Place.topLeft());
    else
        QCOMPARE(Control->geometry(), Place);
    // Only labels with a caption are checked, which leaves out the picture labels Image1 and
    // Image2; the width test fails when a label is narrower than its text needs in the form's
    // font.
    if (const auto *Label = qobject_cast<QLabel *>(Control); Label && !Caption.isEmpty()) {
        QCOMPARE(Label->text(), Caption);
        QVERIFY2(Label->width() >= Label->sizeHint().width(), "the caption is cut");
    }
    // Every button row carries a caption, so a button's text is always compared.
    if (const auto *Button = qobject_cast<QPushButton *>(Control))
        QCOMPARE(Button->text(), Caption);
}

void Form1LayoutTest::WindowIsFixedCentredAndCaptioned()
{
    TForm1 Form;
    QCOMPARE(Form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(Form.windowTitle(), QStringLiteral("Sorvane "));
    QCOMPARE(Form.size(), QSize(657, 365));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(Form.minimumSize(), Form.maximumSize());
    const Qt::WindowFlags Flags = Form.windowFlags();
    QVERIFY(Flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(Flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(Flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(Form.font().family(), QStringLiteral("Verdana"));
    QCOMPARE(Form.font().pixelSize(), 11);
    // QFontInfo reports the font actually matched, so this catches a system that substitutes a
    // font of another pixel size.
    QVERIFY(QFontInfo(Form.font()).pixelSize() == 11);
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    // The window is placed only once shown and exposed; the 2-pixel tolerance allows for rounding
    // when an odd size is halved to centre it.
    const QPoint ScreenCentre = Form.screen()->availableGeometry().center();
    QVERIFY2((Form.frameGeometry().center() - ScreenCentre).manhattanLength() <= 2,
             "the window is not centred on the screen");
}

void Form1LayoutTest::StartsIdle()
{
    TForm1 Form;
    QVERIFY(Form.Button1->isEnabled());
    QVERIFY(!Form.Button3->isEnabled());
    QCOMPARE(Form.Label3->text(), QStringLiteral("Idle...."));
    // The status shows typed keywords and URLs, which are never read as markup.
    QCOMPARE(Form.Label3->textFormat(), Qt::PlainText);
    QVERIFY(Form.Image1->isHidden());
    QVERIFY(!Form.Image2->isHidden());
    QCOMPARE(Form.vxCoolGauge1->Progress(), 0);
    QCOMPARE(Form.vxCoolGauge1->MinValue(), 0);
    QCOMPARE(Form.vxCoolGauge1->MaxValue(), 21);
    QCOMPARE(Form.vxCoolGauge1->Text(), QString());
    QVERIFY(Form.Edit2->text().isEmpty());
    QCOMPARE(Form.ListView1->topLevelItemCount(), 0);
    QVERIFY(Form.RichEdit1->document()->isEmpty());
    QVERIFY(Form.RichEdit2->document()->isEmpty());
    QVERIFY(!Form.StopRequested);
    QVERIFY(!Form.NavigationDone);
    QCOMPARE(Form.SearchHost, QStringLiteral("www.google.com"));
    QCOMPARE(Form.RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!Form.RichEdit1->acceptRichText());
}

void Form1LayoutTest::FocusOrder()
{
    TForm1 Form;
    const QList<QWidget *> Expected = {Form.WebBrowser1, Form.Button1,   Form.Edit2,
                                       Form.Button3,     Form.RichEdit2, Form.RichEdit1,
                                       Form.ListView1};
    // Each pair of neighbours in Expected is checked in turn: the chain is walked from the first,
    // skipping unlisted widgets, until a listed control appears. If the walk comes back to its
    // start, Next is Expected[I] and the comparison fails.
    for (qsizetype I = 0; I + 1 < Expected.size(); ++I) {
        // The next widget in the chain that is itself one of the listed controls.
        QWidget *Next = Expected[I]->nextInFocusChain();
        while (!Expected.contains(Next) && Next != Expected[I])
            Next = Next->nextInFocusChain();
        QCOMPARE(Next->objectName(), Expected[I + 1]->objectName());
    }
}

void Form1LayoutTest::ListHasTwoColumnsAndInertHeader()
{
    TForm1 Form;
    // Shown so the header lays out its sections against the real viewport width.
    Form.show();
    QTreeWidget *List = Form.ListView1;
    QCOMPARE(List->columnCount(), 2);
    QCOMPARE(List->headerItem()->text(0), QStringLiteral("Rank"));
    QCOMPARE(List->headerItem()->text(1), QStringLiteral("Url of item"));
    QCOMPARE(List->header()->sectionSize(0), 45);
    // The two sections together fill the viewport exactly, so the second column takes whatever
    // width the first 45 pixels leave.
    QCOMPARE(List->header()->sectionSize(0) + List->header()->sectionSize(1),
             List->viewport()->width());
    QVERIFY(!List->header()->sectionsClickable());
    QVERIFY(!List->rootIsDecorated());
    QCOMPARE(List->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(List->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void Form1LayoutTest::HeaderIsAsHighAsQtMeasuresIt()
{
    TForm1 Form;
    // Plain has only the same font and labels, so the form's header must not force a height of its
    // own.
    QTreeWidget Plain;
    Plain.setFont(Form.ListView1->font());
    Plain.setHeaderLabels(
        {Form.ListView1->headerItem()->text(0), Form.ListView1->headerItem()->text(1)});
    QCOMPARE(Form.ListView1->header()->sizeHint().height(), Plain.header()->sizeHint().height());
}

void Form1LayoutTest::Pictures()
{
    TForm1 Form;
    QMovie *Busy = Form.Image1->movie();
    QVERIFY(Busy);
    // The reader opens the movie's own file and reports the stored frame count, size and delay; a
    // loop count of -1 means the movie repeats forever.
    QImageReader Frames(Busy->fileName());
    QCOMPARE(Frames.imageCount(), 18);
    QCOMPARE(Frames.loopCount(), -1);
    for (int Frame = 0; Frame < 18; ++Frame) {
        QCOMPARE(Frames.read().size(), QSize(18, 18));
        QCOMPARE(Frames.nextImageDelay(), 60);
    }
    const QPixmap Idle = Form.Image2->pixmap();
    QCOMPARE(Idle.size(), QSize(18, 18));
    QVERIFY(Idle.hasAlphaChannel());
}

void Form1LayoutTest::BusyPictureIsAnEndlessEighteenFrameMovie()
{
    QMovie Movie(":/pictures/busy.gif");
    QVERIFY(Movie.isValid());
    QCOMPARE(Movie.frameCount(), 18);
    QCOMPARE(Movie.loopCount(), -1);
    // The movie shortens a frame's delay by the time it took to read the frame, so the delay is
    // read from the file.
    QImageReader Frames(":/pictures/busy.gif");
    for (int Frame = 0; Frame < 18; ++Frame) {
        QVERIFY(Movie.jumpToFrame(Frame));
        const QImage Image = Movie.currentImage();
        QCOMPARE(Image.size(), QSize(18, 18));
        QVERIFY(!Frames.read().isNull());
        QCOMPARE(Frames.nextImageDelay(), 60);
        // The top-left pixel of every frame must be fully transparent, so the panel shows through
        // at the corner.
        QVERIFY2(Image.hasAlphaChannel() && qAlpha(Image.pixel(0, 0)) == 0,
                 qPrintable(QString("frame %1 has no transparent corner").arg(Frame)));
    }
}

void Form1LayoutTest::IdlePictureIsATransparentStill()
{
    const QPixmap Picture(":/pictures/idle.png");
    QCOMPARE(Picture.size(), QSize(18, 18));
    QVERIFY(Picture.hasAlpha());
    const QImage Image = Picture.toImage();
    // The corner (0, 0) is fully transparent while the centre (9, 9) of the 18 by 18 picture is
    // fully opaque.
    QCOMPARE(qAlpha(Image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(Image.pixel(9, 9)), 255);
}

// QTEST_MAIN creates the application object the widgets need before running the slots.
QTEST_MAIN(Form1LayoutTest)
#include "Form1LayoutTest.moc"
