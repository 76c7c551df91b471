// The program writes no files: a whole search and a click run with the home and XDG folders
// pointed at an empty folder, which is still empty afterwards.
#include "WindowTestSupport.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

namespace {
// Set by main, before the tests run, to the folder that HOME and the XDG variables name; the test
// scans it afterwards.
QTemporaryDir *Home = nullptr;
}

class NoFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void SearchAndClickLeaveTheHomeFolderEmpty();
};

void NoFilesTest::SearchAndClickLeaveTheHomeFolderEmpty()
{
    TFixtureServer Server;
    {
        // The inner scope destroys the window before the scan, so anything written while it closes
        // is caught too.
        TForm1 Form;
        Form.SearchHost = HostOf(Server);
        Form.show();
        Form.Edit2->setText(QStringLiteral("meta"));
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        QVERIFY(Form.ListView1->topLevelItemCount() > 0);
        QTreeWidgetItem *First = Form.ListView1->topLevelItem(0);
        const QRect Row = Form.ListView1->visualItemRect(First);
        QTest::mouseClick(Form.ListView1->viewport(), Qt::LeftButton, {}, Row.center());
        QVERIFY(!Form.RichEdit1->document()->isEmpty());
    }
    QStringList Written;
    // Hidden and system entries and every subfolder are listed, so a dot-file or a nested config
    // folder also counts.
    QDirIterator Entries(Home->path(),
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (Entries.hasNext())
        Written << Entries.next();
    QVERIFY2(Written.isEmpty(), qPrintable(Written.join('\n')));
}

int main(int argc, char **argv)
{
    QTemporaryDir Folder;
    Home = &Folder;
    // The last argument 1 to setenv overwrites values already in the environment; Folder lives
    // until main returns.
    for (const char *Name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        setenv(Name, Folder.path().toLocal8Bit().constData(), 1);
    return WindowTestMain<NoFilesTest>(argc, argv);
}

#include "NoFilesTest.moc"
