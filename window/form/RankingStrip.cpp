/*
 * Puts a grey label and a link-like button in one row, first in the list's viewport. Resizes of
 * the list or of its viewport, and rows added or removed, all run Place again. ShowFor and Remove
 * only set FWanted and call Place. Place moves the strip under the last row when the rows leave it
 * room; otherwise it moves the strip into a bottom margin that it asks the list to keep.
 */
#include "RankingStrip.h"

#include "EmptyListNotice.h"
#include "Greyed.h"
#include "ListView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TRankingStrip::TRankingStrip(TListView *List, QWidget *TabAfter)
    : QWidget(List->viewport()), FList(List), FTabAfter(TabAfter)
{
    setObjectName(QStringLiteral("RankingStrip"));
    Text = new QLabel(this);
    Text->setTextFormat(Qt::PlainText);
    // The label lets mouse events through, so a click on its text reaches what lies beneath.
    Text->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette Grey = Text->palette();
    Grey.setColor(QPalette::Text, GreyText(List->palette()));
    Text->setPalette(Grey);
    // Named, since the role a child takes follows its parent's, which changes (see Place).
    Text->setForegroundRole(QPalette::Text);
    Report =
        LinkButton(QStringLiteral("Search report (Ctrl+R)"), QStringLiteral("StripReport"), this);
    connect(Report, &QPushButton::clicked, this, &TRankingStrip::ReportRequested);

    auto *Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(6, 0, 6, 0);
    Layout->setSpacing(6);
    Layout->addWidget(Text);
    Layout->addWidget(Report);
    Layout->addStretch();

    // Resizes and changes in the row count can move the last row, and with it the strip.
    List->installEventFilter(this);
    List->viewport()->installEventFilter(this);
    connect(List->model(), &QAbstractItemModel::rowsInserted, this, &TRankingStrip::Place);
    connect(List->model(), &QAbstractItemModel::rowsRemoved, this, &TRankingStrip::Place);
    hide();
}

void TRankingStrip::ShowFor(int Organic)
{
    Text->setText(
        QStringLiteral("None of these links is one of Google's %1 results.").arg(Organic));
    setAccessibleName(Text->text());
    FWanted = true;
    Place();
}

void TRankingStrip::Remove()
{
    FWanted = false;
    Place();
}

bool TRankingStrip::eventFilter(QObject *Watched, QEvent *Event)
{
    if ((Watched == FList || Watched == FList->viewport()) && Event->type() == QEvent::Resize)
        Place();
    return QWidget::eventFilter(Watched, Event);
}

void TRankingStrip::Place()
{
    // Setting the margin resizes the viewport, which calls here again.
    if (FPlacing)
        return;
    FPlacing = true;
    QWidget *Viewport = FList->viewport();
    const int Height = sizeHint().height();
    // The margin set before is added back, so that the strip's own room does not count against it.
    const int Room = Viewport->height() + FList->viewportMargins().bottom();
    const int Rows = FList->topLevelItemCount();
    const int RowsEnd =
        Rows == 0 ? 0 : FList->visualItemRect(FList->topLevelItem(Rows - 1)).bottom() + 1;
    // With a room of 300, rows ending at 250 and a strip 20 high, the strip fits below the rows.
    const bool Below = RowsEnd >= 0 && RowsEnd + Height <= Room;
    FList->SetBottomMargin(FWanted && !Below ? Height : 0);
    QWidget *Parent = FWanted && !Below ? static_cast<QWidget *>(FList) : Viewport;
    if (parentWidget() != Parent) {
        setParent(Parent);
        // A widget given a new parent goes to the end of the focus chain.
        QWidget::setTabOrder(FTabAfter, Report);
    }
    if (FWanted) {
        const QRect Place = Below ? QRect(0, RowsEnd, Viewport->width(), Height)
                                  : QRect(Viewport->x(), Viewport->geometry().bottom() + 1,
                                          Viewport->width(), Height);
        setGeometry(Place);
        show();
    } else {
        hide();
    }
    FPlacing = false;
}
