/*
 * Builds the notice as a child of the list's viewport: a centred grey label above a row of
 * link-styled buttons, whose clicks are passed on as the notice's own signals. ShowReports fills
 * the label, chooses the visible buttons and shows the notice over the whole viewport. A filter on
 * the viewport keeps it that size on resize, and any row inserted into the list's model hides it.
 */
#include "EmptyListNotice.h"

#include "Greyed.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool AnyIs(const std::vector<TPageReport> &Reports, std::initializer_list<TPageVerdict> Verdicts)
{
    // True when at least one report's verdict is one of Verdicts; an empty Reports gives false.
    return std::any_of(Reports.begin(), Reports.end(), [Verdicts](const TPageReport &Report) {
        return std::find(Verdicts.begin(), Verdicts.end(), Report.Verdict) != Verdicts.end();
    });
}

// A button drawn as a link; with the keyboard's focus it shows its frame, which a flat
// button's style would not.
class TLinkButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void focusInEvent(QFocusEvent *Event) override
    {
        // Unflattened while it has focus, so the style draws its frame; focusOut restores the flat
        // look.
        setFlat(false);
        QPushButton::focusInEvent(Event);
    }
    void focusOutEvent(QFocusEvent *Event) override
    {
        setFlat(true);
        QPushButton::focusOutEvent(Event);
    }
};

} // namespace

QPushButton *LinkButton(const QString &Text, const QString &Name, QWidget *Parent)
{
    auto *Button = new TLinkButton(Text, Parent);
    Button->setObjectName(Name);
    Button->setFlat(true);
    // Not auto-default, so focusing it in a dialog does not make it the button Enter presses.
    Button->setAutoDefault(false);
    Button->setFocusPolicy(Qt::StrongFocus);
    Button->setCursor(Qt::PointingHandCursor);
    QPalette Colours = Button->palette();
    // The text takes the palette's link colour, which, with the underline below, makes it look
    // like a link.
    Colours.setColor(QPalette::ButtonText, Colours.color(QPalette::Link));
    Button->setPalette(Colours);
    QFont Font = Button->font();
    Font.setUnderline(true);
    Button->setFont(Font);
    return Button;
}

// Parented to the viewport, so the notice lies inside the list's scrolled area.
TEmptyListNotice::TEmptyListNotice(QTreeWidget *List) : QWidget(List->viewport())
{
    setObjectName(QStringLiteral("EmptyListNotice"));
    Lines = new QLabel(this);
    Lines->setTextFormat(Qt::PlainText);
    Lines->setAlignment(Qt::AlignCenter);
    Lines->setWordWrap(true);
    // The label takes no mouse events, so clicks on the text pass to the widget beneath it.
    Lines->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette Grey = Lines->palette();
    // Halfway between the list's text and base colours.
    Grey.setColor(QPalette::Text, GreyText(List->palette()));
    Lines->setPalette(Grey);
    // It draws with the role of the list it lies in; named here, so that no theme swaps it.
    Lines->setForegroundRole(QPalette::Text);

    Report = LinkButton(QStringLiteral("Search report"), QStringLiteral("NoticeReport"), this);
    RejectConsent = LinkButton(QStringLiteral("Reject all and search again"),
                               QStringLiteral("NoticeRejectConsent"), this);
    ShowPage = LinkButton(QStringLiteral("Show the page"), QStringLiteral("NoticeShowPage"), this);
    connect(Report, &QPushButton::clicked, this, &TEmptyListNotice::ReportRequested);
    connect(RejectConsent, &QPushButton::clicked, this, &TEmptyListNotice::RejectConsentRequested);
    connect(ShowPage, &QPushButton::clicked, this, &TEmptyListNotice::ShowPageRequested);

    auto *Buttons = new QHBoxLayout;
    Buttons->setSpacing(12);
    // Stretches on both sides centre the buttons; the outer stretches centre the block vertically.
    Buttons->addStretch();
    for (QPushButton *Button : {Report, RejectConsent, ShowPage})
        Buttons->addWidget(Button);
    Buttons->addStretch();
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 2, 6, 2);
    Layout->setSpacing(2);
    Layout->addStretch();
    Layout->addWidget(Lines);
    Layout->addLayout(Buttons);
    Layout->addStretch();

    // Tab goes from the list to the actions, in the order shown.
    QWidget::setTabOrder(List, Report);
    // Chained from the list, so Tab reaches Report, then RejectConsent, then ShowPage.
    QWidget::setTabOrder(Report, RejectConsent);
    QWidget::setTabOrder(RejectConsent, ShowPage);

    // Watches the viewport only to follow its resizes.
    List->viewport()->installEventFilter(this);
    connect(List->model(), &QAbstractItemModel::rowsInserted, this, &QWidget::hide);
    // Starts hidden; only ShowReports shows it.
    hide();
}

void TEmptyListNotice::ShowReports(const std::vector<TPageReport> &Reports)
{
    QStringList Text;
    for (const TPageReport &Page : Reports)
        Text << QStringLiteral("Page %1: ").arg(Page.Page) + QString::fromStdString(Page.Text);
    Lines->setText(Text.join(u'\n'));
    setAccessibleName(Lines->text());
    // With no reports the label is empty and only Report shows; a CAPTCHA shows ShowPage, and a
    // consent wall shows both.
    RejectConsent->setVisible(AnyIs(Reports, {TPageVerdict::ConsentWall}));
    ShowPage->setVisible(AnyIs(Reports, {TPageVerdict::ConsentWall, TPageVerdict::Captcha}));
    // Undoes any SetActionsEnabled(false) left over from an earlier action.
    SetActionsEnabled(true);
    setGeometry(parentWidget()->rect());
    show();
}

void TEmptyListNotice::SetActionsEnabled(bool Enabled)
{
    for (QPushButton *Button : {Report, RejectConsent, ShowPage})
        Button->setEnabled(Enabled);
}

bool TEmptyListNotice::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == parentWidget() && Event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The base result lets the viewport still get every event, the resize included.
    return QWidget::eventFilter(Watched, Event);
}
