// "Page report for a URL...": a small dialog that takes any http or https URL and, once it is
// accepted, has the page report fetch it with the HTTPS fetch (FetchPage) and show it. A URL
// that cannot be fetched gets a sentence in the dialog that says why, and nothing is fetched.
#pragma once

#include <QDialog>

#include <string>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

class TPageURLDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TPageURLDialog(QWidget *parent = nullptr);

    QString URL() const;

    QLineEdit *Address = nullptr;
    QLabel *Problem = nullptr; // why the typed URL cannot be fetched; hidden while it can
    QDialogButtonBox *Buttons = nullptr;

    void accept() override;
};

// Asks for a URL over Window and shows its page report (made as a window of Window).
// CAFile: see TFetchOptions.
void ReportOnAskedURL(QWidget *Window, const std::string &CAFile);
