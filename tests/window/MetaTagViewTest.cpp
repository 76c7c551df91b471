// The meta-tag view as a user meets it, in the real window against the fixture server: read
// only, its menu and its table of meta tags, colours that never outlive a click, a selection
// that shows only with the focus, its notices, and a page flooded with tags.
#include "MetaTagView.h"
#include "LabelToolTip.h"
#include "MarkedText.h"
#include "WindowTestSupport.h"

#include <QClipboard>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {

// A shown window whose list holds one row for each path of its server.
struct TViewWindow : TWindowOnFixture
{
    explicit TViewWindow(const QStringList &Paths, const QString &Keywords = {})
        : TWindowOnFixture(Keywords)
    {
        for (const QString &Path : Paths)
            new QTreeWidgetItem(Form.ListView1,
                                {QString::number(Form.ListView1->topLevelItemCount() + 1),
                                 QString::fromStdString(Server.BaseURL()) + Path});
        Form.show();
    }
    void Click(int Row)
    {
        const QRect Place = Form.ListView1->visualItemRect(Form.ListView1->topLevelItem(Row));
        QTest::mouseClick(Form.ListView1->viewport(), Qt::LeftButton, {}, Place.center());
    }
    // Opens the view's menu, as a right click in it does, and runs Act on it.
    void WithViewMenu(QObject *Context, std::function<void(QMenu &)> Act)
    {
        OnNextMenu(Context, std::move(Act));
        QWidget *Viewport = Form.RichEdit1->viewport();
        QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                Viewport->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(Viewport, &Event);
    }
};

// How many pixels of the picture are of Colour, or bluish when Colour is invalid.
int PixelsOf(const QImage &Picture, const QColor &Colour = {})
{
    int Count = 0;
    for (int Y = 0; Y < Picture.height(); ++Y)
        for (int X = 0; X < Picture.width(); ++X) {
            const QColor Pixel = Picture.pixelColor(X, Y);
            if (Colour.isValid()
                    ? Pixel == Colour
                    : Pixel.blue() > Pixel.red() + 60 && Pixel.blue() > Pixel.green() + 60)
                ++Count;
        }
    return Count;
}

QImage Shown(QWidget *Widget)
{
    return Widget->grab().toImage();
}

// A page of Count meta tags, each with its number.
std::string TagsPage(int Count)
{
    std::string Page = "<html><head>\n";
    for (int I = 1; I <= Count; ++I)
        Page += "<meta name=\"n\" content=\"" + std::to_string(I) + "\">\n";
    return Page + "</head></html>\n";
}

} // namespace

class MetaTagViewTest : public QObject
{
    Q_OBJECT

private slots:
    void ViewIsReadOnlyWithCopyAndSelectAll();
    void CopiesTheListedMetaTagsAsATable();
    void FailureAfterAColouredClickIsInTheDefaultColour();
    void SelectionShowsOnlyWithTheFocus();
    void SelectAllKeepsTheColoursWithoutTheFocus();
    void KeywordWithCapitalsThatColoursNothingSaysWhy_data();
    void KeywordWithCapitalsThatColoursNothingSaysWhy();
    void ListsAtMostTheLimitAndSaysHowManyThePageHad_data();
    void ListsAtMostTheLimitAndSaysHowManyThePageHad();
    void FloodedPageIsListedWhileTheWindowAnswersEvents();
    void AnOverlongLineIsShownCutAndCopiedWhole();
    void ALongListingIsDrawnAndHitWhereItsLinesStand();
    void StatusToolTipHoldsATextWiderThanTheLabel();
    void StatusTextWiderThanTheLabelIsDrawnElided();
};

void MetaTagViewTest::ViewIsReadOnlyWithCopyAndSelectAll()
{
    TViewWindow Window({"/site/a.html"});
    TForm1 &Form = Window.Form;
    Window.Click(0);
    const QString Listed = Form.RichEdit1->toPlainText();
    QVERIFY(!Listed.isEmpty());
    Form.activateWindow();
    Form.RichEdit1->setFocus();

    QTest::keyClicks(Form.RichEdit1, QStringLiteral("typed"));
    QTest::keyClick(Form.RichEdit1, Qt::Key_Delete);
    QTest::keyClick(Form.RichEdit1, Qt::Key_Backspace);
    QTest::keyClick(Form.RichEdit1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Form.RichEdit1->toPlainText(), Listed);
    QVERIFY(Form.RichEdit1->isReadOnly());

    // Selection and Copy by keyboard stay.
    QTest::keyClick(Form.RichEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Form.RichEdit1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), Listed);

    QStringList Entries;
    Window.WithViewMenu(this, [&Entries](QMenu &Menu) {
        Entries = EntriesOf(Menu);
        Menu.close();
    });
    QCOMPARE(Entries, QStringList({"Copy", "-", "Select All", "-", "Copy meta tags as table"}));
}

void MetaTagViewTest::CopiesTheListedMetaTagsAsATable()
{
    TViewWindow Window({"/site/a.html"});
    Window.Click(0);
    QApplication::clipboard()->setText(QStringLiteral("before"));

    Window.WithViewMenu(
        this, [](QMenu &Menu) { Choose(Menu, QStringLiteral("Copy meta tags as table")); });

    // The link to metal.htm is listed, but it is no meta tag.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("name\tproperty\thttp-equiv\tcharset\titemprop\tcontent\n"
                            "keywords\t\t\t\t\tmetal, music, fixture\n"
                            "description\t\t\t\t\ta small site about metal music\n"
                            "\t\tcontent-type\t\t\ttext/html; charset=iso-8859-1\n"
                            "author\t\t\t\t\tthe fixture\n"));
}

void MetaTagViewTest::FailureAfterAColouredClickIsInTheDefaultColour()
{
    TViewWindow Window({"/site/a.html", "/status/404"}, QStringLiteral("keywords"));
    TForm1 &Form = Window.Form;
    Window.Click(0);
    QVERIFY(Marked(*Form.RichEdit1).contains(QStringLiteral("[keywords]")));

    Window.Click(1);

    QCOMPARE(Marked(*Form.RichEdit1), FetchFailure);
    QVERIFY(!Form.RichEdit1->currentCharFormat().hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(PixelsOf(Shown(Form.RichEdit1->viewport())), 0);
}

void MetaTagViewTest::SelectionShowsOnlyWithTheFocus()
{
    TViewWindow Window({"/site/a.html"}, QStringLiteral("description"));
    TForm1 &Form = Window.Form;
    Form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    Window.Click(0); // the list has the focus
    QVERIFY(Form.ListView1->hasFocus());
    QCOMPARE(Form.RichEdit1->textCursor().selectedText(), QStringLiteral("description"));
    const QColor Highlight = Form.RichEdit1->palette().color(QPalette::Active, QPalette::Highlight);

    // Without the focus: no selection colour, and the keyword keeps its blue.
    const QImage Unfocused = Shown(Form.RichEdit1->viewport());
    QCOMPARE(PixelsOf(Unfocused, Highlight), 0);
    QVERIFY(PixelsOf(Unfocused) > 0);

    Form.RichEdit1->setFocus();
    QVERIFY(PixelsOf(Shown(Form.RichEdit1->viewport()), Highlight) > 0);
}

void MetaTagViewTest::SelectAllKeepsTheColoursWithoutTheFocus()
{
    TViewWindow Window({"/site/a.html"}, QStringLiteral("metal music"));
    TForm1 &Form = Window.Form;
    Form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    Window.Click(0);
    Form.RichEdit1->setFocus();
    QTest::keyClick(Form.RichEdit1, Qt::Key_A, Qt::ControlModifier);
    // The whole text, as a selection gives it: its line breaks as paragraph separators.
    const QString All = QString(SitePageTags).replace(u'\n', QChar::ParagraphSeparator);
    QCOMPARE(Form.RichEdit1->textCursor().selectedText(), All);
    const QColor Highlight = Form.RichEdit1->palette().color(QPalette::Active, QPalette::Highlight);
    QVERIFY(PixelsOf(Shown(Form.RichEdit1->viewport()), Highlight) > 0);

    // Focus out, the whole text still selected: drawn as if nothing were selected, the
    // keywords blue.
    QTest::keyClick(Form.RichEdit1, Qt::Key_Tab);
    QVERIFY(Form.ListView1->hasFocus());
    QCOMPARE(Form.RichEdit1->textCursor().selectedText(), All);
    const QImage Unfocused = Shown(Form.RichEdit1->viewport());
    QCOMPARE(PixelsOf(Unfocused, Highlight), 0);
    QVERIFY(PixelsOf(Unfocused) > 0);
    QTextCursor Cleared = Form.RichEdit1->textCursor();
    Cleared.clearSelection();
    Form.RichEdit1->setTextCursor(Cleared);
    QCOMPARE(Unfocused, Shown(Form.RichEdit1->viewport()));

    // The focus back: the selection shows in the selection's colours again.
    Form.RichEdit1->setFocus();
    QTest::keyClick(Form.RichEdit1, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(PixelsOf(Shown(Form.RichEdit1->viewport()), Highlight) > 0);
}

void MetaTagViewTest::KeywordWithCapitalsThatColoursNothingSaysWhy_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("Keywords");
    QTest::addColumn<bool>("Notice");
    QTest::newRow("capitals colour nothing") << "/site/a.html"
                                             << "metal Keywords" << true;
    QTest::newRow("typed in lower case") << "/site/a.html"
                                         << "keywords" << false;
    QTest::newRow("no capitals, found nowhere") << "/site/a.html"
                                                << "absent" << false;
    QTest::newRow("capitals found in the failure message") << "/status/404"
                                                           << "Could" << false;
}

void MetaTagViewTest::KeywordWithCapitalsThatColoursNothingSaysWhy()
{
    QFETCH(QString, Path);
    QFETCH(QString, Keywords);
    QFETCH(bool, Notice);
    TViewWindow Window({Path}, Keywords);

    Window.Click(0);

    // The failure message's tooltip says first why the fetch failed; notices follow it.
    const QStringList Lines = Window.Form.RichEdit1->toolTip().split(u'\n');
    const bool Failed = Path == "/status/404";
    QVERIFY(!Failed || Lines.first().contains("404"));
    QCOMPARE(Lines.mid(Failed ? 1 : 0).join(u'\n'), Notice ? LowerCaseNotice() : QString());
    // The next page starts without it.
    Window.Form.Edit2->clear();
    Window.Click(0);
    QCOMPARE(Window.Form.RichEdit1->toolTip(), Failed ? Lines.first() : QString());
}

void MetaTagViewTest::ListsAtMostTheLimitAndSaysHowManyThePageHad_data()
{
    QTest::addColumn<int>("Tags");
    QTest::newRow("as many as the limit") << int(MetaTagListLimit);
    QTest::newRow("one more") << int(MetaTagListLimit) + 1;
}

void MetaTagViewTest::ListsAtMostTheLimitAndSaysHowManyThePageHad()
{
    QFETCH(int, Tags);
    TViewWindow Window({"/tags.html"});
    Window.Server.SetRoute("/tags.html", FixtureAnswer(200, TagsPage(Tags)));

    Window.Click(0);

    const QString Listed = Window.Form.RichEdit1->toPlainText();
    QCOMPARE(int(Listed.count(u'\n')), int(MetaTagListLimit));
    QVERIFY(Listed.endsWith(QStringLiteral("content=\"%1\">\n").arg(MetaTagListLimit)));
    QCOMPARE(Window.Form.PageMetaTagCount(), std::size_t(Tags));
    QCOMPARE(Window.Form.RichEdit1->toolTip(),
             Tags > int(MetaTagListLimit) ? CutOffNotice(std::size_t(Tags)) : QString());
    QVERIFY(CutOffNotice(10001).contains(QStringLiteral("10,001")));
}

void MetaTagViewTest::FloodedPageIsListedWhileTheWindowAnswersEvents()
{
    // The page's 97,831 tags, of which the first 10,000 are listed, lower-cased.
    constexpr std::size_t Bytes = 4'000'000;
    constexpr std::size_t PageTags = 97'831;
    QString ExpectedLines;
    for (int Tag = 1; Tag <= 10'000; ++Tag)
        ExpectedLines += QStringLiteral("<meta name=\"flood\" content=\"tag %1\">\n").arg(Tag);
    TViewWindow Window({QStringLiteral("/flood?bytes=%1").arg(Bytes)}, QStringLiteral("meta"));
    TForm1 &Form = Window.Form;

    // An event posted when the first lines are shown is answered before the last are.
    int LinesWhenAnswered = -1;
    QString StatusWhenAnswered;
    bool Posted = false;
    connect(Form.RichEdit1->document(), &QTextDocument::contentsChanged, this, [&] {
        if (Posted || Form.RichEdit1->document()->isEmpty())
            return;
        Posted = true;
        QTimer::singleShot(0, this, [&] {
            LinesWhenAnswered = Form.RichEdit1->document()->blockCount() - 1;
            StatusWhenAnswered = Form.Label3->text();
        });
    });

    Window.Click(0);

    QCOMPARE(Form.RichEdit1->toPlainText(), ExpectedLines);
    QCOMPARE(Form.RichEdit1->toolTip(), CutOffNotice(PageTags));
    QVERIFY2(LinesWhenAnswered > 0 && LinesWhenAnswered < int(MetaTagListLimit),
             qPrintable(QString::number(LinesWhenAnswered)));
    QVERIFY(StatusWhenAnswered.startsWith(QStringLiteral("Connecting to - ")));
    // The colouring reached the last listed tag.
    QTextCursor LastMeta(Form.RichEdit1->document());
    LastMeta.setPosition(int(ExpectedLines.lastIndexOf(QStringLiteral("meta"))) + 1);
    QCOMPARE(LastMeta.charFormat().foreground().color(), Blue);
    VerifyIdle(Form);
}

void MetaTagViewTest::AnOverlongLineIsShownCutAndCopiedWhole()
{
    // The tag's line has 34 + 10,000 + 2 characters: 4,096 are shown, 5,940 follow.
    TViewWindow Window({"/longtag?bytes=10000"}, QStringLiteral("description x"));
    TForm1 &Form = Window.Form;
    const QString Head = QStringLiteral("<meta name=\"description\" content=\"");
    const QString Whole = Head + QString(10000, u'x') + QStringLiteral("\">\n");

    Window.Click(0);

    QCOMPARE(Marked(*Form.RichEdit1), QStringLiteral("<meta name=\"[description]\" content=\"[") +
                                          QString(4062, u'x') +
                                          QStringLiteral("] \u2026 5,940 more characters\n"));
    QCOMPARE(Form.RichEdit2->toPlainText(),
             QStringLiteral("<meta name=\"###########\" content=\"") + QString(10000, u'#') +
                 QStringLiteral("\">\n"));
    Form.activateWindow();
    Form.RichEdit1->setFocus();
    QTest::keyClick(Form.RichEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Form.RichEdit1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), Whole);
    // A selection that ends in the marker takes the rest of the line.
    QTextCursor FromTheValue(Form.RichEdit1->document());
    FromTheValue.setPosition(int(Head.size()) + 4060);
    FromTheValue.setPosition(int(Head.size()) + 4063, QTextCursor::KeepAnchor);
    Form.RichEdit1->setTextCursor(FromTheValue);
    QTest::keyClick(Form.RichEdit1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString(5940, u'x') + QStringLiteral("\">"));
    Window.WithViewMenu(
        this, [](QMenu &Menu) { Choose(Menu, QStringLiteral("Copy meta tags as table")); });
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("name\tproperty\thttp-equiv\tcharset\titemprop\tcontent\n"
                            "description\t\t\t\t\t") +
                 QString(10000, u'x') + u'\n');
}

void MetaTagViewTest::ALongListingIsDrawnAndHitWhereItsLinesStand()
{
    // 400 tags of one to about eight lines of the view each, the keyword in tag 350 only: the
    // view knows the height of most of them only once it lays them out.
    std::string Page = "<html><head>\n";
    int KeywordAt = -1;
    int Length = 0;
    for (int Tag = 1; Tag <= 400; ++Tag) {
        const std::string Head = "<meta name=\"" + std::string(Tag == 350 ? "zz" : "n");
        if (Tag == 350)
            KeywordAt = Length + 12;
        std::string Line = Head + "\" content=\"";
        for (int Word = 0; Word < Tag * 7 % 120; ++Word)
            Line += "word ";
        Line += "\">";
        Page += Line + "\n";
        Length += int(Line.size()) + 1;
    }
    TViewWindow Window({"/wrapped"}, QStringLiteral("zz"));
    Window.Server.SetRoute("/wrapped", FixtureAnswer(200, Page + "</head></html>\n"));
    TForm1 &Form = Window.Form;
    QTextEdit &View = *Form.RichEdit1;

    Window.Click(0);

    QCOMPARE(View.textCursor().selectionStart(), KeywordAt);
    QCOMPARE(View.textCursor().selectionEnd(), KeywordAt + 2);
    // The keyword, the only blue of the view, is drawn where the view says it stands, and
    // drawing the lines around it does not move it.
    const auto KeywordRect = [&View, KeywordAt] {
        QTextCursor Start(View.document());
        Start.setPosition(KeywordAt);
        QTextCursor End(View.document());
        End.setPosition(KeywordAt + 2);
        return View.cursorRect(Start).united(View.cursorRect(End));
    };
    for (int Drawn = 0; Drawn < 2; ++Drawn) {
        QVERIFY(View.viewport()->rect().contains(KeywordRect()));
        const QImage Picture = Shown(View.viewport());
        const int KeywordPixels = PixelsOf(Picture.copy(KeywordRect()));
        QVERIFY(KeywordPixels > 0);
        QCOMPARE(PixelsOf(Picture), KeywordPixels);
        QCoreApplication::processEvents();
    }

    // A click lands on the character under the mouse.
    const QRect Keyword = KeywordRect();
    const std::pair<QPoint, int> Clicks[] = {
        {QPoint(Keyword.center().x(), Keyword.bottom() - 1), KeywordAt + 1},
        {Keyword.topLeft() + QPoint(1, 1), KeywordAt}};
    for (const auto &[Point, Position] : Clicks) {
        QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, Point);
        QCOMPARE(View.textCursor().position(), Position);
    }

    // The last line can be scrolled to, however far the estimate of the lines above was off.
    for (int Drawn = 0; Drawn < 2; ++Drawn) {
        View.verticalScrollBar()->setValue(View.verticalScrollBar()->maximum());
        Shown(View.viewport());
        QCoreApplication::processEvents();
    }
    QTextCursor Last(View.document());
    Last.movePosition(QTextCursor::End);
    QVERIFY(View.viewport()->rect().contains(View.cursorRect(Last)));
}

void MetaTagViewTest::StatusToolTipHoldsATextWiderThanTheLabel()
{
    TViewWindow Window(QStringList{});
    QLabel *Status = Window.Form.Label3;
    const auto ToolTipFor = [Status](const QString &Text) {
        Status->setText(Text);
        QHelpEvent Event(QEvent::ToolTip, QPoint(5, 5), Status->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Status, &Event);
        return QTextDocumentFragment::fromHtml(Status->toolTip()).toPlainText();
    };
    const QString Wide = QStringLiteral("Searching Google, with <b>many</b>  words & ") +
                         QString(80, u'x') + QStringLiteral(" - page 1");

    QCOMPARE(ToolTipFor(Wide), Wide);
    QCOMPARE(ToolTipFor(QStringLiteral("Idle....")), QString());
}

void MetaTagViewTest::StatusTextWiderThanTheLabelIsDrawnElided()
{
    TViewWindow Window(QStringList{});
    QLabel *Status = Window.Form.Label3;
    const QString Wide = QStringLiteral("Searching Google, with ") + QString(60, u'k') +
                         QStringLiteral(" ") + QString(60, u'w') + QStringLiteral(" - page 1");
    Status->setText(Wide);

    // The text stays as set; it is drawn cut in the middle, with both of its ends.
    QCOMPARE(Status->text(), Wide);
    const QString Shown = ShownText(*Status);
    QVERIFY2(Shown.startsWith(QStringLiteral("Searching Google, with kkk")), qPrintable(Shown));
    QVERIFY2(Shown.endsWith(QStringLiteral("www - page 1")), qPrintable(Shown));
    QVERIFY2(Shown.contains(QChar(0x2026)), qPrintable(Shown)); // the ellipsis
    QVERIFY(Status->fontMetrics().horizontalAdvance(Shown) <= Status->width());
    // What the label draws is that text, as a label holding it would draw it.
    QLabel Plain(Shown, Status->parentWidget());
    Plain.setGeometry(Status->geometry());
    Plain.setTextFormat(Qt::PlainText);
    QCOMPARE(Status->grab().toImage(), Plain.grab().toImage());

    Status->setText(QStringLiteral("Idle...."));
    QCOMPARE(ShownText(*Status), QStringLiteral("Idle...."));
}

QTEST_MAIN(MetaTagViewTest)
#include "MetaTagViewTest.moc"
