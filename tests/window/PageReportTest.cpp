// Beside the click: the outcome on the row that was fetched, the fetch for today's web ("Get
// meta tags, following redirects (HTTPS where the site uses it)") and the page report, in the
// real window against the fixture servers over http and https.
#include "FixtureCertificates.h"
#include "PageReportWindow.h"
#include "PageURLDialog.h"
#include "SnippetPreview.h"
#include "WindowTestSupport.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

// A page with every fact of the report, in a head written the way pages write it.
constexpr std::string_view FactsPage =
    "<!doctype html><html><head><meta charset=utf-8>\r\n"
    "<title>Caf\xc3\xa9 &amp; Bar</title>\r\n"
    "<META NAME=\"Description\" CONTENT='Fresh caf\xc3\xa9 in town'>\r\n"
    "<meta name=robots content=\"noindex, follow\">\r\n"
    "<meta property=\"og:title\" content=\"Caf\xc3\xa9\">\r\n"
    "<meta itemprop=name content=\"tab\there\">\r\n"
    "<link rel=canonical href=\"https://example.com/cafe\">\r\n"
    "<link rel=alternate hreflang=de href=\"https://example.com/de/cafe\">\r\n"
    "</head><body><h1>One</h1><h1>Two</h1></body></html>";

// The command as the row menu gives it: on the row, once selected.
void FetchOverHTTPS(TForm1 &Form, int Row)
{
    // The command acts on the list's current item, so the row is made current first, as a
    // right-click on it would.
    Form.ListView1->setCurrentItem(Form.ListView1->topLevelItem(Row));
    Form.GetMetaTagsOverHTTPS();
}

// The sentences of the outcomes that the tests meet.
const QString MovedSentence = QStringLiteral(
    "The server moved this page to /site/meta.html; this fetch does not follow redirects. "
    "Right-click: Get meta tags, following redirects (HTTPS where the site uses it).");
const QString ChallengeSentence =
    QStringLiteral("The server refused this client (403, Cloudflare challenge).");

// A row's outcome shows in four places: an icon in column 1 that exists only when there is a
// sentence, the tooltips of both columns, and the text view's tooltip; an empty Sentence checks
// that all of them are cleared.
void VerifyRowOutcome(const TForm1 &Form, int Row, const QString &Sentence)
{
    const QTreeWidgetItem *Item = Form.ListView1->topLevelItem(Row);
    QCOMPARE(Item->icon(1).isNull(), Sentence.isEmpty());
    QCOMPARE(Item->toolTip(0), Sentence);
    QCOMPARE(Item->toolTip(1), Sentence);
    QCOMPARE(Form.RichEdit1->toolTip(), Sentence);
}

TPageReportWindow *OpenReportByKey(TForm1 &Form)
{
    QTest::keyClick(&Form, Qt::Key_I, Qt::ControlModifier);
    return Form.findChild<TPageReportWindow *>(QStringLiteral("PageReport"));
}

// Reads the text of every column of one row, in column order.
QStringList TableRow(const QTableWidget &Table, int Row)
{
    QStringList Cells;
    for (int Column = 0; Column < Table.columnCount(); ++Column)
        Cells << Table.item(Row, Column)->text();
    return Cells;
}

// The rows of the report's form as they read: a heading, a label or a value alone, or a label
// and its value.
QStringList FormRows(const TPageReportWindow &Report)
{
    // The summary is a scroll area whose widget holds a QFormLayout; every item in it is taken to
    // be a QLabel.
    const auto *Form = static_cast<QFormLayout *>(Report.Summary->widget()->layout());
    QStringList Rows;
    for (int Row = 0; Row < Form->rowCount(); ++Row) {
        const auto Text = [&](QFormLayout::ItemRole Role) {
            const QLayoutItem *Item = Form->itemAt(Row, Role);
            return Item ? static_cast<const QLabel *>(Item->widget())->text() : QString();
        };
        const QString Label = Text(QFormLayout::LabelRole), Field = Text(QFormLayout::FieldRole);
        // A heading fills only the spanning role, so both halves are empty and the spanning text
        // is used; a row with one half reads as that half, and a full row as label, space, value,
        // so "Size:" and "443 bytes" become "Size: 443 bytes".
        Rows << (Label.isEmpty() && Field.isEmpty()   ? Text(QFormLayout::SpanningRole)
                 : Label.isEmpty() || Field.isEmpty() ? Label + Field
                                                      : Label + ' ' + Field);
    }
    return Rows;
}

// The form's value named Name.
const QLabel *FormValue(const TPageReportWindow &Report, const QString &Name)
{
    // Values are found by accessible name, not by the text beside them; the result is null when no
    // label carries the name.
    for (const QLabel *Label : Report.Summary->widget()->findChildren<QLabel *>())
        if (Label->accessibleName() == Name)
            return Label;
    return nullptr;
}

// The time of a fetch is the one line that differs from run to run.
QStringList WithoutTime(QStringList Lines)
{
    // 23 is the length of "Time to the last byte: ", so the line keeps that prefix and its
    // measured value becomes "N ms", which the expected lines also use.
    for (QString &Line : Lines)
        if (Line.contains("Time to the last byte: "))
            Line = Line.left(Line.indexOf("Time to the last byte: ") + 23) + "N ms";
    return Lines;
}

} // namespace

class PageReportTest : public QObject
{
    Q_OBJECT

private slots:
    void FailedFetchMarksTheRow_data();
    void FailedFetchMarksTheRow();
    void LaterSuccessClearsTheMark();
    void HTTPSCommandListsTheLowerCasedTags();
    void HTTPSCommandFollowsRedirects();
    void ReportShowsHopsHeadersAndFacts();
    void ReportOfThePlainGetAndOfAFailure();
    void PlainClickReportsTheHeaderItReadAndAPreview();
    void URLDialogRefusesBadInputAndReportsOnAGoodOne();
    void FactsOfALongPageComeFromItsStart();
    void RowMenuRunsTheCommands();
    void MarkupInASentenceStaysText();
    void ClosingTheWindowDuringTheHTTPSFetchEndsTheProgramPromptly();
};

void PageReportTest::FailedFetchMarksTheRow_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<bool>("Following"); // the HTTPS command instead of the click
    QTest::addColumn<QString>("Sentence");
    // Rows with Following true run the HTTPS command, which follows redirects, so the loop is met
    // only there; the other rows use the plain click.
    QTest::newRow("redirect answer") << "/redirect" << false << MovedSentence;
    QTest::newRow("challenge") << "/challenge" << false << ChallengeSentence;
    QTest::newRow("busy") << "/busy" << true
                          << "The server could not give the page (503 Service Unavailable); "
                             "retry after 120 seconds.";
    QTest::newRow("redirect loop")
        << "/loop/a" << true << "The server's redirects go round in a loop or go on too long.";
    QTest::newRow("no tag holds meta")
        << "/site/nometa.html" << false << "The page holds no tag that contains \"meta\".";
}

void PageReportTest::FailedFetchMarksTheRow()
{
    QFETCH(QString, Path);
    QFETCH(bool, Following);
    QFETCH(QString, Sentence);
    TFixtureServer Server;
    TForm1 Form;
    Form.show();
    const std::string URL = Server.BaseURL() + Path.toStdString();
    ListRows(Form, {QString::fromStdString(URL)});

    if (Following)
        FetchOverHTTPS(Form, 0);
    else
        ClickRow(Form, 0);

    // Every failure leaves the same FetchFailure text in the view; only the row's sentence tells
    // the failures apart.
    QCOMPARE(Form.RichEdit1->toPlainText(), FetchFailure);
    VerifyRowOutcome(Form, 0, Sentence);
    VerifyIdle(Form);
}

void PageReportTest::LaterSuccessClearsTheMark()
{
    TFixtureServer Server;
    TForm1 Form;
    Form.show();
    ListRows(Form, {QString::fromStdString(Server.BaseURL() + "/redirect"),
                    QString::fromStdString(Server.BaseURL() + "/site/a.html")});
    ClickRow(Form, 0);
    VerifyRowOutcome(Form, 0, MovedSentence);

    // Another row's fetch leaves the mark; the view's tooltip goes with its message.
    ClickRow(Form, 1);
    // The fetched row 1 carries no icon and no tooltip, and the view's tooltip is cleared along
    // with its message.
    VerifyRowOutcome(Form, 1, {});
    // Row 0 keeps its mark although the view now shows row 1.
    QCOMPARE(Form.ListView1->topLevelItem(0)->toolTip(1), MovedSentence);

    // The following fetch of row 0 reaches the page behind the redirect, and that success clears
    // the row's mark.
    FetchOverHTTPS(Form, 0);
    QCOMPARE(Form.RichEdit1->toPlainText(), SitePageTags);
    VerifyRowOutcome(Form, 0, {});
}

void PageReportTest::HTTPSCommandListsTheLowerCasedTags()
{
    TFixtureCertificates Certificates;
    TFixtureServer Server(Certificates.ServerTLS());
    // The first piece of the answer waits 800 ms, long enough for the poll below to run many times
    // during the fetch.
    TFixtureResponse Slow = FixtureAnswer(200, FixtureSitePage);
    Slow.Pieces.front().Delay = std::chrono::milliseconds(800);
    Server.SetRoute("/pause/site.html", Slow);
    TForm1 Form;
    Form.show();
    const QString URL = QString::fromStdString(Server.BaseURL() + "/pause/site.html");
    ListRows(Form, {URL});
    // With "metal" as the search term, the second view shows the tags with each "metal" replaced
    // by "#####", as checked below.
    Form.Edit2->setText(QStringLiteral("metal"));

    // Without the fixture's authority the certificate is refused.
    FetchOverHTTPS(Form, 0);
    QCOMPARE(Form.RichEdit1->toPlainText(), FetchFailure);
    VerifyRowOutcome(Form, 0,
                     QStringLiteral("The server's certificate could not be verified, so the "
                                    "connection was not trusted."));

    // Pointing the form at the fixture's CA file lets the same fetch verify the server's
    // certificate.
    Form.HTTPSCAFile = Certificates.CAFile();
    QString StatusDuringFetch;
    int TicksDuringFetch = 0; // the window answers its events while the fetch waits
    QTimer Poll;
    // The slot records only a status other than the idle text, so StatusDuringFetch ends as the
    // last busy status seen and TicksDuringFetch counts the polls that ran while the fetch was
    // busy.
    connect(&Poll, &QTimer::timeout, this, [&] {
        if (Form.Label3->text() != QStringLiteral("Idle...."))
            StatusDuringFetch = Form.Label3->text(), ++TicksDuringFetch;
    });
    Poll.start(20);
    FetchOverHTTPS(Form, 0);

    QCOMPARE(StatusDuringFetch, "Connecting to - " + URL);
    // At one poll every 20 ms, ten ticks mean the event loop ran for at least about 200 ms while
    // the 800 ms answer was pending; a fetch that blocked the loop would give almost none.
    QVERIFY2(TicksDuringFetch >= 10, qPrintable(QString::number(TicksDuringFetch)));
    QCOMPARE(Form.RichEdit1->toPlainText(), SitePageTags);
    QCOMPARE(Form.RichEdit2->toPlainText(), QString(SitePageTags).replace("metal", "#####"));
    VerifyRowOutcome(Form, 0, {});
    VerifyIdle(Form);
}

void PageReportTest::HTTPSCommandFollowsRedirects()
{
    TFixtureServer Server;
    TForm1 Form;
    ListRows(Form, {QString::fromStdString(Server.BaseURL() + "/hops/4")});

    FetchOverHTTPS(Form, 0);

    QCOMPARE(Form.RichEdit1->toPlainText(), SitePageTags);
    // Following from /hops/4 makes five requests under /hops/ before the page arrives.
    QCOMPARE(RequestCount(Server, "/hops/"), 5);
    // The click itself still follows nothing.
    Server.ClearRequests();
    ClickRow(Form, 0);
    QCOMPARE(Form.RichEdit1->toPlainText(), FetchFailure);
    QCOMPARE(RequestCount(Server, "/hops/"), 1);
}

void PageReportTest::ReportShowsHopsHeadersAndFacts()
{
    TFixtureServer Server;
    // The final page sends two extra headers, which the report lists after Content-Type and
    // Content-Length.
    Server.SetRoute("/facts/end.html",
                    FixtureAnswer(200, FactsPage, "text/html; charset=utf-8",
                                  "X-Robots-Tag: noarchive\r\nServer: fixture\r\n"));
    // An empty 301 with a relative Location; the report shows it as answer 1 and the resolved end
    // URL as answer 2.
    Server.SetRoute("/facts/start",
                    FixtureAnswer(301, "", "text/html", "Location: /facts/end.html\r\n"));
    TForm1 Form;
    Form.show();
    const std::string Base = Server.BaseURL();
    ListRows(Form, {QString::fromStdString(Base + "/facts/start")});
    FetchOverHTTPS(Form, 0);

    TPageReportWindow *Report = OpenReportByKey(Form);
    QVERIFY(Report && Report->isVisible());
    const QString Start = QString::fromStdString(Base + "/facts/start");
    const QString End = QString::fromStdString(Base + "/facts/end.html");
    // The report in both renditions, in order: "# " starts a heading of the form alone, "= " a
    // line of the text alone; every other line is in the text as written and in the form
    // without its indent.
    const QStringList Both = {
        "# Fetch",
        "Asked: " + Start,
        "Command: Get meta tags, following redirects (HTTPS where the site uses it)",
        "Answers:",
        "  1. 301 " + Start + "  Location: /facts/end.html",
        "  2. 200 " + End,
        "Final URL: " + End,
        "Time to the last byte: N ms",
        "Size: 443 bytes",
        "= Headers:",
        "=   Content-Type: text/html; charset=utf-8",
        "=   Content-Length: 443",
        "=   X-Robots-Tag: noarchive",
        "=   Server: fixture",
        "= Page:",
        "# Page",
        "  Indexable: no: noindex in the meta robots; canonical to https://example.com/cafe",
        "# Title",
        QString::fromUtf8("  Title: Café & Bar"),
        "  Title width: 10 characters, 98 px",
        "# Description",
        QString::fromUtf8("  Meta description (18 characters): Fresh café in town"),
        "  Description width: 18 characters, 114 px",
        "# Canonical",
        "  Canonical: https://example.com/cafe (another page)",
        "  Canonical link: https://example.com/cafe",
        "# Robots",
        "  Meta robots: noindex, follow",
        "  Robots header (X-Robots-Tag): noarchive",
        "# hreflang",
        "  hreflang alternates:",
        "    de https://example.com/de/cafe",
        "# Open Graph and Twitter card",
        QString::fromUtf8("  og:title: Café"),
        "  og:description: (none)",
        "  Open Graph:",
        QString::fromUtf8("    og:title Café"),
        "  Twitter card: (none)",
        "# Headings",
        "  H1 elements: 2 (more than one)",
        "  Headings (H1 to H3, at most 100):",
        "    H1 One",
        "    H1 Two",
        "# Structured data",
        "  Structured data (JSON-LD @type): none",
        "# Other",
        "  Meta keywords: (none)",
        "  Declared charset: utf-8",
        "  Meta tags: 5 (in the table of meta tags)"};
    // Each line of Both feeds the two renditions: "# " lines go to the form without the marker, "=
    // " lines go to the text without it, and the rest go to both, trimmed for the form; so "
    // Title: Café & Bar" reads "Title: Café & Bar" in the form and keeps its two spaces in the
    // text.
    QStringList FormExpected, TextExpected;
    for (const QString &Line : Both) {
        if (!Line.startsWith("= "))
            FormExpected << (Line.startsWith("# ") ? Line.mid(2) : Line.trimmed());
        if (!Line.startsWith("# "))
            TextExpected << (Line.startsWith("= ") ? Line.mid(2) : Line);
    }
    QCOMPARE(WithoutTime(FormRows(*Report)), FormExpected);
    // A marked value is drawn in another colour, with its reason as its tooltip.
    const QLabel *Indexable = FormValue(*Report, "Indexable");
    QVERIFY(Indexable);
    // The tooltip is the reason that follows "no: " in the value.
    QCOMPARE(Indexable->toolTip(),
             "noindex in the meta robots; canonical to https://example.com/cafe");
    QCOMPARE(FormValue(*Report, "H1 elements")->toolTip(), "more than one");
    const QLabel *Title = FormValue(*Report, "Title");
    // An unmarked value has no tooltip, and its colour is the one the marked value must differ
    // from.
    QCOMPARE(Title->toolTip(), QString());
    QVERIFY(Indexable->palette().color(QPalette::WindowText) !=
            Title->palette().color(QPalette::WindowText));
    // Plain text format keeps the "&" and any markup in a page's title from being read as rich
    // text.
    QCOMPARE(Title->textFormat(), Qt::PlainText);

    // One table row per header, name then value, in the order the text rendition lists them.
    QCOMPARE(Report->Headers->rowCount(), 4);
    QCOMPARE(TableRow(*Report->Headers, 0),
             QStringList({"Content-Type", "text/html; charset=utf-8"}));
    QCOMPARE(TableRow(*Report->Headers, 1), QStringList({"Content-Length", "443"}));
    QCOMPARE(TableRow(*Report->Headers, 2), QStringList({"X-Robots-Tag", "noarchive"}));
    QCOMPARE(TableRow(*Report->Headers, 3), QStringList({"Server", "fixture"}));

    // The columns are name, property, http-equiv, charset, itemprop and content, as the copied
    // header line shows; row 0 is the charset tag and row 4 the itemprop one.
    const QTableWidget &Table = *Report->MetaTags;
    QCOMPARE(Table.rowCount(), 5);
    QCOMPARE(TableRow(Table, 0), QStringList({"", "", "", "utf-8", "", ""}));
    QCOMPARE(TableRow(Table, 1),
             QStringList({"Description", "", "", "", "", QString::fromUtf8("Fresh café in town")}));
    // In the table, row 4 keeps the tab inside the value "tab\there".
    QCOMPARE(TableRow(Table, 4), QStringList({"", "", "", "", "name", "tab\there"}));

    // Copy all writes the snippet preview first, then the text rendition, then a blank line and
    // the meta tag table as tab-separated lines ending in an empty line; there the tab inside the
    // itemprop value becomes a space, so it cannot split a column.
    Report->CopyAll->click();
    QCOMPARE(WithoutTime(QApplication::clipboard()->text().split('\n')),
             QStringList({"Preview:", "  Site: 127.0.0.1",
                          QString::fromUtf8("  Breadcrumb: http://127.0.0.1 › facts › end.html"),
                          QString::fromUtf8("  Title: Café & Bar"),
                          QString::fromUtf8("  Description: Fresh café in town")}) +
                 TextExpected +
                 QStringList({"", "name\tproperty\thttp-equiv\tcharset\titemprop\tcontent",
                              "\t\t\tutf-8\t\t",
                              QString::fromUtf8("Description\t\t\t\t\tFresh café in town"),
                              "robots\t\t\t\t\tnoindex, follow",
                              QString::fromUtf8("\tog:title\t\t\t\tCafé"), "\t\t\t\tname\ttab here",
                              ""}));
}

void PageReportTest::ReportOfThePlainGetAndOfAFailure()
{
    TFixtureServer Server;
    TForm1 Form;
    Form.show();
    const std::string Site = Server.BaseURL() + "/site/a.html";
    const std::string Challenge = Server.BaseURL() + "/challenge";
    ListRows(Form, {QString::fromStdString(Site), QString::fromStdString(Challenge)});
    // The click is the plain GET, so the command line names no following and the answers list a
    // single 200.
    ClickRow(Form, 0);
    TPageReportWindow *Report = OpenReportByKey(Form);
    QVERIFY(Report);
    QString Text = Report->AllText();
    QVERIFY2(Text.contains(QString::fromStdString("Command: Get meta tags\n"
                                                  "Answers:\n  1. 200 " +
                                                  Site +
                                                  "\n"
                                                  "Final URL: " +
                                                  Site + "\n")),
             qPrintable(Text));
    QVERIFY(Text.contains("  Title: Fixture Site\n"));
    // The fixture's site page yields four meta tags.
    QCOMPARE(Report->MetaTags->rowCount(), 4);

    // The open report follows the selection's fetch.
    ClickRow(Form, 1);
    QTest::keyClick(&Form, Qt::Key_I, Qt::ControlModifier);
    Text = Report->AllText();
    QVERIFY2(Text.contains(QString::fromStdString("  1. 403 " + Challenge + "\n")),
             qPrintable(Text));
    // The failed answer's headers are listed as received and its outcome sentence follows; with no
    // page there is no title and no meta tag.
    QVERIFY(Text.contains("  Server: cloudflare\n  cf-mitigated: challenge\n"));
    QVERIFY(Text.contains("Outcome: " + ChallengeSentence));
    QVERIFY(!Text.contains("Title:"));
    QCOMPARE(Report->MetaTags->rowCount(), 0);
}

void PageReportTest::PlainClickReportsTheHeaderItReadAndAPreview()
{
    // The long title's width passes the 580 px a result shows, so the report marks it as cut and
    // the preview shortens it.
    const std::string Page =
        "<html><head><title>A title about metal music far too long for the single line that "
        "a result gives it</title><meta name=\"description\" content=\"Short.\"></head>"
        "<body><h1>Metal</h1><h2>Guitars</h2><h3>Strings</h3></body></html>";
    TFixtureServer Server;
    // FixtureRaw sends the bytes as written, so the status reason "Fine" and the mixed-case
    // "content-TYPE" reach the client unchanged, and the report shows both as received.
    Server.SetRoute("/header.html", FixtureRaw("HTTP/1.1 200 Fine\r\ncontent-TYPE: text/html\r\n"
                                               "X-Robots-Tag: noindex\r\nContent-Length: " +
                                               std::to_string(Page.size()) + "\r\n\r\n" + Page));
    TForm1 Form;
    Form.show();
    const std::string URL = Server.BaseURL() + "/header.html";
    ListRows(Form, {QString::fromStdString(URL)});
    ClickRow(Form, 0);

    TPageReportWindow *Report = OpenReportByKey(Form);
    QVERIFY(Report);
    const QString Text = Report->AllText();
    // The page has no robots meta, so the X-Robots-Tag header alone makes it not indexable.
    const QString Expected = QString::fromStdString(
        "Answers:\n  1. 200 " + URL + "\nFinal URL: " + URL +
        "\nStatus line: HTTP/1.1 200 Fine\nSize: " + std::to_string(Page.size()) +
        " bytes\nHeaders:\n  content-TYPE: text/html\n  X-Robots-Tag: noindex\n"
        "  Content-Length: " +
        std::to_string(Page.size()) +
        "\nPage:\n  Indexable: no: noindex in the X-Robots-Tag header\n"
        "  Title: A title about metal music far too long for the single line that a result "
        "gives it\n"
        "  Title width: 81 characters, 656 px (past the 580 px a result shows: cut)\n"
        "  Meta description (6 characters): Short.\n"
        "  Description width: 6 characters, 37 px\n"
        "  Canonical: none\n  Canonical link: (none)\n"
        "  Meta robots: (none)\n  Robots header (X-Robots-Tag): noindex\n");
    QVERIFY2(Text.contains(Expected), qPrintable(Text));
    const QLabel *Width = FormValue(*Report, "Title width");
    QCOMPARE(Width->text(), "81 characters, 656 px (past the 580 px a result shows: cut)");
    QCOMPARE(Width->toolTip(), "past the 580 px a result shows: cut");
    QCOMPARE(FormValue(*Report, "Robots header (X-Robots-Tag)")->text(), "noindex");
    QCOMPARE(FormValue(*Report, "Status line")->text(), "HTTP/1.1 200 Fine");
    QCOMPARE(TableRow(*Report->Headers, 0), QStringList({"content-TYPE", "text/html"}));
    // Each heading level is indented two spaces more than the one above: H1 at four, H2 at six, H3
    // at eight.
    QVERIFY2(Text.contains("  Headings (H1 to H3, at most 100):\n    H1 Metal\n      H2 Guitars\n"
                           "        H3 Strings\n"),
             qPrintable(Text));

    QVERIFY(Report->Preview->isVisible());
    QCOMPARE(Report->Preview->URL(), QString::fromStdString(URL));
    // The preview keeps the title's first 68 characters, up to "a re", and adds an ellipsis.
    QCOMPARE(Report->Preview->ShownTitle(),
             QString::fromUtf8(
                 "A title about metal music far too long for the single line that a re\u2026"));
    QCOMPARE(Report->Preview->ShownDescription(), QStringLiteral("Short."));
}

void PageReportTest::URLDialogRefusesBadInputAndReportsOnAGoodOne()
{
    TFixtureServer Server;
    TForm1 Form;
    Form.show();
    // The dialog that Ctrl+L opens is modal, so the test drives it from a timer that fires while
    // the dialog is up.
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    const QString Good = QString::fromStdString(Server.BaseURL() + "/site/a.html");
    QStringList Sentences;
    QTimer Poll;
    connect(&Poll, &QTimer::timeout, this, [&] {
        auto *Dialog = qobject_cast<TPageURLDialog *>(QApplication::activeModalWidget());
        if (!Dialog || !Dialog->isVisible())
            return;
        // Stopping the poll first makes the steps below run only once.
        Poll.stop();
        for (const QString &Bad :
             {QStringLiteral("example.com"), QStringLiteral("ftp://a.example/"),
              QStringLiteral("http://a b.example/")}) {
            Dialog->Address->setText(Bad);
            // Return tries to accept; with a bad address the dialog stays open and shows its
            // problem, which is read only while visible and is otherwise an empty string.
            QTest::keyClick(Dialog->Address, Qt::Key_Return);
            Sentences << (Dialog->Problem->isVisibleTo(Dialog) ? Dialog->Problem->text()
                                                               : QString());
        }
        QVERIFY(Dialog->isVisible());
        Dialog->Address->setText(Good);
        QTest::mouseClick(Dialog->Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    Poll.start(10);
    QTest::keyClick(&Form, Qt::Key_L, Qt::ControlModifier);

    QCOMPARE(Sentences, QStringList({"The address needs http:// or https:// at its start.",
                                     "Only http:// and https:// addresses can be fetched.",
                                     "This is not an address that can be fetched: check its "
                                     "host and its characters."}));
    auto *Report = Form.findChild<TPageReportWindow *>(QStringLiteral("PageReport"));
    QVERIFY(Report && Report->isVisible());
    // The fetch may still be running after the dialog closes; in that case the test waits up to 10
    // s for the report's Shown signal before it reads the text.
    if (!Report->AllText().contains("  Title: Fixture Site\n")) {
        QSignalSpy Shown(Report, &TPageReportWindow::Shown);
        QVERIFY(Shown.wait(10000));
    }
    const QString Text = Report->AllText();
    QVERIFY2(Text.contains("\nAsked: " + Good +
                           "\nCommand: Get meta tags, following redirects (HTTPS where the "
                           "site uses it)\n"),
             qPrintable(Text));
    QVERIFY(Text.contains("  Title: Fixture Site\n"));
    // The prefix "/" matches every request, so the address was fetched once in all.
    QCOMPARE(RequestCount(Server, "/"), 1);
}

void PageReportTest::FactsOfALongPageComeFromItsStart()
{
    // Nested as deep as a hostile page nests, which the parser reads in time quadratic in the
    // depth; the H1 lies beyond the part that is read.
    std::string Page = "<html><head><title>Deep</title></head><body>";
    // Head is the byte count before the first div, 44 for this head.
    const std::size_t Head = Page.size();
    for (int I = 0; I < 20000; ++I)
        Page += "<div>";
    Page += "<h1>Far</h1></body></html>";
    TFixtureServer Server;
    Server.SetRoute("/deep.html", FixtureAnswer(200, Page));
    TForm1 Form;
    Form.show();
    const std::string URL = Server.BaseURL() + "/deep.html";
    ListRows(Form, {QString::fromStdString(URL)});
    ClickRow(Form, 0);

    TPageReportWindow *Report = OpenReportByKey(Form);
    QVERIFY(Report);
    const QString Text = Report->AllText();
    // Six "<" before the divs, so the part ends before the 4091st div.
    const std::size_t Read = Head + (4096 - 6) * std::strlen("<div>");
    // For this page Read is 44 + 4090 × 5 = 20494 of its 44 + 100000 + 26 = 100070 bytes, so the
    // title is found but the H1 after the divs is not.
    QVERIFY2(Text.contains(QStringLiteral("  The page has %1 bytes; these facts come from its "
                                          "first %2 (at most 4096 tags and 2 MiB).")
                               .arg(Page.size())
                               .arg(Read)),
             qPrintable(Text));
    QVERIFY(Text.contains("  Title: Deep\n"));
    QVERIFY(Text.contains("  H1 elements: 0\n"));
}

void PageReportTest::RowMenuRunsTheCommands()
{
    TFixtureServer Server;
    TForm1 Form;
    Form.show();
    // Activating the window and focusing the list let the Menu key below reach the list.
    Form.activateWindow();
    const std::string URL = Server.BaseURL() + "/redirect";
    ListRows(Form, {QString::fromStdString(URL)});
    Form.ListView1->setFocus();
    Form.ListView1->setCurrentItem(Form.ListView1->topLevelItem(0));
    const QString HTTPS = QStringLiteral("Get meta tags, following redirects (HTTPS where the site uses it)");
    QStringList Entries;
    OnNextMenu(this, [&](QMenu &Menu) {
        Entries = EntriesOf(Menu);
        Choose(Menu, HTTPS);
    });
    QTest::keyClick(Form.ListView1, Qt::Key_Menu);

    // The first four entries are not compared.
    QCOMPARE(Entries.mid(4), QStringList({"-", "Get meta tags", HTTPS, "Page report",
                                          "Render the page", "Render as a phone",
                                          "Search report", "Page report for a URL..."}));
    // QTRY_ retries until the fetch the menu started has filled the view and the status is idle
    // again; the /redirect row yields the site page's tags because this command follows the
    // redirect.
    QTRY_COMPARE(Form.RichEdit1->toPlainText(), SitePageTags);
    QTRY_COMPARE(Form.Label3->text(), QStringLiteral("Idle...."));

    OnNextMenu(this, [](QMenu &Menu) { Choose(Menu, QStringLiteral("Page report")); });
    QTest::keyClick(Form.ListView1, Qt::Key_Menu);
    TPageReportWindow *Report = nullptr;
    // The menu choice creates the report window, so the test waits first for it to exist and then
    // for it to be shown.
    QTRY_VERIFY((Report = Form.findChild<TPageReportWindow *>(QStringLiteral("PageReport"))));
    QTRY_VERIFY(Report->isVisible());
    // The report lists the 302 from /redirect as the first answer, with its Location.
    QVERIFY(Report->AllText().contains(
        QString::fromStdString("  1. 302 " + URL + "  Location: /site/meta.html\n")));
}

void PageReportTest::MarkupInASentenceStaysText()
{
    TFixtureServer Server;
    // The Location holds markup, which reaches the outcome sentence as written.
    Server.SetRoute("/markup", FixtureAnswer(301, "", "text/html", "Location: /<b>bold</b>\r\n"));
    TForm1 Form;
    Form.show();
    const std::string URL = Server.BaseURL() + "/markup";
    ListRows(Form, {QString::fromStdString(URL)});

    ClickRow(Form, 0);

    const QString Sentence = QStringLiteral(
        "The server moved this page to /<b>bold</b>; this fetch does not follow redirects. "
        "Right-click: Get meta tags, following redirects (HTTPS where the site uses it).");
    // Tooltips are read as rich text, so the sentence is HTML-escaped and set in a pre-wrap
    // paragraph; "<b>bold</b>" then shows as its characters, not as bold text.
    const QString Shown = "<p style=\"white-space:pre-wrap\">" + Sentence.toHtmlEscaped() + "</p>";
    QCOMPARE(Form.ListView1->topLevelItem(0)->toolTip(1), Shown);
    QCOMPARE(Form.RichEdit1->toolTip(), Shown);
}

static int CloseDuringHTTPSFetch(const QString &URL, int argc, char **argv)
{
    // The action handed to FetchAndCloseDuringTheWait starts the HTTPS command on row 0.
    return FetchAndCloseDuringTheWait(URL, argc, argv,
                                      [](TForm1 &Form) { FetchOverHTTPS(Form, 0); });
}

void PageReportTest::ClosingTheWindowDuringTheHTTPSFetchEndsTheProgramPromptly()
{
    // This flag is the one that main pairs with CloseDuringHTTPSFetch.
    VerifyStalledFetchEndsPromptlyAfterClose(QStringLiteral("--close-during-https-fetch"));
}

int main(int argc, char **argv)
{
    // The extra table maps a command-line flag to an entry point; here that is the
    // close-during-fetch scenario.
    return WindowTestMain<PageReportTest>(argc, argv,
                                          {{"--close-during-https-fetch", CloseDuringHTTPSFetch}});
}

#include "PageReportTest.moc"
