/*
 * Asks for a page's URL and opens a page report on it. The dialog's accept checks the trimmed text
 * with URLProblem and stays open, showing the reason under the field, until that reason is empty.
 * ReportOnAskedURL then makes a report window over the given window, which deletes itself on
 * close, starts its fetch and shows it.
 */
#include "PageURLDialog.h"

#include "ErrorGuard.h"
#include "PageAudit.h"
#include "PageReportWindow.h"
#include "ReportWindowFrame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TPageURLDialog::TPageURLDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PageURLDialog"));
    setWindowTitle(QStringLiteral("Page report for a URL - Sorvane"));
    Address = new QLineEdit(this);
    Address->setPlaceholderText(QStringLiteral("https://example.com/"));
    Address->setMinimumWidth(420);
    Problem = new QLabel(this);
    Problem->setTextFormat(Qt::PlainText);
    Problem->setWordWrap(true);
    Problem->hide();
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Fetch"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &TPageURLDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TPageURLDialog::reject);
    // Only typing fires textEdited, so a reason stays until the user changes the URL it was about.
    connect(Address, &QLineEdit::textEdited, Problem, &QWidget::hide);

    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(QStringLiteral("The http or https URL of a page:"), this));
    Layout->addWidget(Address);
    Layout->addWidget(Problem);
    Layout->addWidget(Buttons);
}

QString TPageURLDialog::URL() const
{
    return Address->text().trimmed();
}

// The Fetch button ends here; the dialog closes only when URLProblem finds nothing to say.
void TPageURLDialog::accept()
{
    const std::string Why = URLProblem(URL().toStdString());
    if (Why.empty()) {
        QDialog::accept();
        return;
    }
    Problem->setText(QString::fromStdString(Why));
    Problem->show();
    // The focus goes back to the field, so the URL can be corrected at once.
    Address->setFocus();
}

void ReportOnAskedURL(QWidget *Window, const std::string &CAFile)
{
    Guarded([&] {
        // exec runs an event loop in which Window may be destroyed; the QPointer then reads as
        // null and no report is made with a parent that is gone.
        const QPointer<QWidget> Owner(Window);
        TPageURLDialog Dialog(Window);
        if (Dialog.exec() != QDialog::Accepted || !Owner)
            return;
        auto *Report = new TPageReportWindow(Window);
        // Closing the report deletes it; no pointer to it is kept here.
        Report->setAttribute(Qt::WA_DeleteOnClose);
        Report->FetchAndShow(Dialog.URL(), CAFile);
        ShowReportWindow(*Report);
    });
}
