#include "Unit1.h"

#include "Accessibility.h"
#include "AuditWindow.h"
#include "Desktop.h"
#include "ErrorGuard.h"
#include "LabelToolTip.h"
#include "LastSearch.h"
#include "MetaTagView.h"
#include "PageInspection.h"
#include "PageURLDialog.h"
#include "ResultActions.h"
#include "RowInspection.h"
#include "SearchRun.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMovie>
#include <QScreen>
#include <QShortcut>

static void InitPictures()
{
    Q_INIT_RESOURCE(Unit1);
}

namespace {

// The window's font is Verdana; where it is missing, a font of the same metrics stands in
// through Qt's substitution so that the design keeps naming Verdana.
void SubstituteMissingVerdana()
{
    if (!QFontDatabase::hasFamily(QStringLiteral("Verdana")))
        QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    InitPictures();
    InstallFormAccessible();
    SubstituteMissingVerdana();
    // Font and colours before the controls, which are then made with them instead of each
    // being changed afterwards.
    QFont WindowFont(QStringLiteral("Verdana"));
    WindowFont.setPixelSize(11);
    setFont(WindowFont);
    QPalette ButtonFace = palette();
    ButtonFace.setColor(QPalette::Window, ButtonFace.color(QPalette::Button));
    setPalette(ButtonFace);
    setupUi(this);

    DescribeToAssistiveTechnology(*this);
    setFixedSize(657, 365);
    for (QLabel *Label : {Label1, Label2, Label4})
        Label->adjustSize();
    // The controls below the client area keep their place in the focus order, which setupUi
    // builds only among controls that take the focus, but Tab never enters them.
    RichEdit2->setFocusPolicy(Qt::NoFocus);
    WebBrowser1->setFocusPolicy(Qt::NoFocus);

    ListView1->header()->setSectionsClickable(false);
    ListView1->header()->setStretchLastSection(true);
    ListView1->header()->resizeSection(0, 45);
    ListView1->SetHeaderHeightFromItsFont();
    const double Density = devicePixelRatioF();
    FBusyMovie = new QMovie(StatusPicture(QStringLiteral("busy.gif"), Density), QByteArray(), this);
    Image1->setMovie(FBusyMovie);
    Image2->setPixmap(
        QPixmap::fromImage(ReadPNG(StatusPicture(QStringLiteral("idle.png"), Density))));

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ListView1, &TListView::Click, this, &TForm1::ListView1Click);
    connect(WebBrowser1, &TWebBrowser::NavigateComplete2, this,
            &TForm1::WebBrowser1NavigateComplete2);
    FInspections = new TPageInspections(this, ListView1);
    FLastSearch = new TLastSearch(
        this, ListView1, WebBrowser1,
        [Self = QPointer<TForm1>(this)] { return TFormFlow::IsGone(Self); },
        [this] { Button1->click(); });
    FSearchRun = std::make_unique<TSearchRun>(*this, *FLastSearch);
    FRowInspection = std::make_unique<TRowInspection>(*this, *FInspections);
    connect(WebBrowser1, &TWebBrowser::NavigateError, this,
            [this] { FSearchRun->NavigationFailed(); });
    connect(FLastSearch, &TLastSearch::AuditRequested, this, &TForm1::ShowAudit);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), this),
            &QShortcut::activated, this, &TForm1::ShowAudit);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this), &QShortcut::activated, this,
            &TForm1::ShowPageReportForURL);
    connect(FLastSearch, &TLastSearch::FetchRequested, this, &TForm1::GetMetaTagsOfResult);
    connect(FLastSearch, &TLastSearch::PageReportRequested, this, &TForm1::ShowResultPageReport);

    // Beside the described window: the row menu, Enter to search and Esc to stop (each only
    // while its button is enabled), the read-only meta-tag view, the status text elided with
    // its tooltip.
    connect(ListView1, &TListView::RowMenuRequested, this,
            [this](QTreeWidgetItem *Row, QPoint At) { ShowRowMenu(*this, Row, At); });
    connect(Edit2, &QLineEdit::returnPressed, Button1, &QPushButton::click);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, Button3,
            &QPushButton::click);
    SetUpMetaTagView(*RichEdit1);
    SetUpScratchCopy(*RichEdit2);
    ElideCutOffText(*Label3);

    Edit2->setFocus();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::showEvent(QShowEvent *Event)
{
    if (!FCentred) {
        FCentred = true;
        QRect Frame = frameGeometry();
        Frame.moveCenter(screen()->availableGeometry().center());
        move(Frame.topLeft());
    }
    QWidget::showEvent(Event);
}

void TForm1::closeEvent(QCloseEvent *Event)
{
    // Handlers suspended in a wait see this, cancel what they run and end without touching
    // the window.
    FClosing = true;
    QWidget::closeEvent(Event);
}

void TForm1::FormCreate()
{
    Guarded([this] {
        NavigationDone = false;
        vxCoolGauge1->SetText(QString());
    });
}

void TForm1::WebBrowser1NavigateComplete2()
{
    NavigationDone = true;
}

void TForm1::Button3Click()
{
    Guarded([this] {
        StopRequested = true;
        Button1->setEnabled(true);
        Button3->setEnabled(false);
        Label3->setText(QStringLiteral("Not connected - not doing anything"));
    });
}

void TForm1::ShowBusy()
{
    Image1->show();
    FBusyMovie->start();
    Image2->hide();
}

void TForm1::ShowIdle()
{
    FBusyMovie->stop();
    Image1->hide();
    Image2->show();
}

void TForm1::Button1Click()
{
    Guarded([this] { FSearchRun->Run(); });
}

void TForm1::ShowSearchReport()
{
    FLastSearch->ShowReport();
}

void TForm1::ShowAudit()
{
    std::vector<TAuditTarget> Listed;
    for (int Row = 0; Row < ListView1->topLevelItemCount(); ++Row)
        Listed.push_back({Row + 1, TListView::URLOf(*ListView1->topLevelItem(Row)).toStdString()});
    ::ShowAudit(FAuditWindow, this, AuditTargets(SearchReports(), Listed), Edit2->text(),
                HTTPSCAFile);
}

void TForm1::ShowPageReportForURL()
{
    ReportOnAskedURL(this, HTTPSCAFile);
}

const std::vector<TPageReport> &TForm1::SearchReports() const
{
    return FLastSearch->Reports();
}

void TForm1::ListView1Click()
{
    Guarded([this] { FRowInspection->Inspect(TFetchCommand::MetaTags, PlainFetch(IdHTTP1)); });
}

void TForm1::GetMetaTagsOverHTTPS()
{
    Guarded([this] {
        FRowInspection->Inspect(TFetchCommand::HTTPSMetaTags, FollowingFetch(HTTPSCAFile));
    });
}

void TForm1::ShowPageReport()
{
    FInspections->ShowReport();
}

void TForm1::RenderPage()
{
    if (!FInspections->RenderInReport(false))
        GetMetaTagsOverHTTPS();
}

void TForm1::RenderPageAsPhone()
{
    if (!FInspections->RenderInReport(true))
        GetMetaTagsOverHTTPS();
}

void TForm1::GetMetaTagsOfResult(const QString &URL)
{
    Guarded([this, URL] {
        const QPointer<TForm1> Self(this);
        // A fetch that waits for the view to fill shows its report when it runs.
        const bool Waits = FRowInspection->Filling();
        FRowInspection->Inspect(TFetchCommand::HTTPSMetaTags, FollowingFetch(HTTPSCAFile), URL);
        if (!Waits && !TFormFlow::IsGone(Self))
            FInspections->ShowReportOf(URL);
    });
}

void TForm1::ShowResultPageReport(const QString &URL)
{
    FInspections->ShowReportOf(URL);
}

std::size_t TForm1::PageMetaTagCount() const
{
    return FRowInspection->PageMetaTagCount();
}
