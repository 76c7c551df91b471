/*
 * Shows error texts in modal, plain-text message boxes, and runs a body so that any exception
 * escaping it ends in the unhandled-error message.
 */
#include "ErrorGuard.h"

#include <QMessageBox>

#include <stdexcept>

QString WithFullStop(const QString &Text)
{
    // "Disk full" becomes "Disk full."; "Failed!" stays, since '!' sorts before '.'.
    if (Text.isEmpty() || Text.back() <= QLatin1Char('.'))
        return Text;
    return Text + QLatin1Char('.');
}

void ShowUnhandledError(const QString &Text)
{
    QMessageBox Box(QMessageBox::Critical, ApplicationTitle, WithFullStop(Text), QMessageBox::Ok);
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}

void ShowErrorMessage(const QString &Text)
{
    QMessageBox Box(QMessageBox::Critical, QStringLiteral("Error"), Text, QMessageBox::Ok);
    Box.setTextFormat(Qt::PlainText);
    Box.setDefaultButton(QMessageBox::Ok);
    Box.setEscapeButton(QMessageBox::Ok);
    Box.exec();
}

void Guarded(const std::function<void()> &Body)
{
    try {
        Body();
    } catch (const std::exception &Error) {
        // what() is taken as UTF-8.
        ShowUnhandledError(QString::fromUtf8(Error.what()));
    } catch (...) {
        ShowUnhandledError(QStringLiteral("Unknown error"));
    }
}
