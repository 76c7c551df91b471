#include "ReportWindowFrame.h"

#include "Accessibility.h"
#include "TableCopies.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>

#include <algorithm>

namespace {

// Between the main window and a report beside it.
constexpr int Gap = 8;
// Narrower than this, a report reads worse than one that covers part of the main window.
constexpr int ReadableWidth = 480;

const QString FrameName = QStringLiteral("ReportWindowFrame");

// The size of the last shown window of each kind, for the rest of the run.
QHash<QString, QSize> &RememberedSizes()
{
    static QHash<QString, QSize> Sizes;
    return Sizes;
}

// A label's text as it reads: "&&" is an ampersand, any other "&" marks the mnemonic.
QString WithoutMnemonic(const QString &Text)
{
    QString Read;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'&' && I + 1 < Text.size())
            ++I;
        Read += Text[I];
    }
    return Read;
}

class TReportWindowFrame : public QObject
{
public:
    TReportWindowFrame(QWidget &Window, QSize DefaultSize)
        : QObject(&Window), FWindow(Window), FDefaultSize(DefaultSize)
    {
        setObjectName(FrameName);
        Window.installEventFilter(this);
        for (const QKeySequence &Key :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
            connect(new QShortcut(Key, &Window), &QShortcut::activated, &Window, &QWidget::close);
    }

protected:
    bool eventFilter(QObject *Object, QEvent *Event) override
    {
        if (Object != &FWindow)
            return CopyRows(*static_cast<QTableWidget *>(Object), *Event);
        if (Event->type() == QEvent::Show)
            Prepare();
        else if (Event->type() == QEvent::Resize && FWindow.isVisible())
            RememberedSizes()[Kind()] = FWindow.size();
        return false;
    }

private:
    QString Kind() const { return QString::fromLatin1(FWindow.metaObject()->className()); }

    // At every show, for the controls that the contents made since; done again, it changes
    // nothing.
    void Prepare()
    {
        if (!FPlaced) {
            FPlaced = true;
            Place();
        }
        for (QLabel *Label : FWindow.findChildren<QLabel *>())
            if (QWidget *Named = Label->buddy(); Named && Named->accessibleName().isEmpty())
                Named->setAccessibleName(WithoutMnemonic(Label->text()));
        for (QTableWidget *Table : FWindow.findChildren<QTableWidget *>()) {
            Table->installEventFilter(this);
            ReportCurrentCellOnlyWithFocus(*Table);
        }
    }

    void Place()
    {
        const QSize Size = RememberedSizes().value(Kind(), FDefaultSize);
        QWidget *Parent = FWindow.parentWidget();
        QWidget *Main = Parent ? Parent->window() : nullptr;
        if (!Main || !Main->isVisible()) {
            FWindow.resize(Size);
            return;
        }
        // The report's own frame is known only once it is shown; the main window's, from the
        // same window manager, stands in for it.
        const QRect Outer = Main->frameGeometry();
        const QRect Inner = Main->geometry();
        const QMargins Frame(Inner.left() - Outer.left(), Inner.top() - Outer.top(),
                             Outer.right() - Inner.right(), Outer.bottom() - Inner.bottom());
        const QRect Place =
            ReportWindowPlace(Outer, Main->screen()->availableGeometry(), Size.grownBy(Frame));
        FWindow.resize(Place.size().shrunkBy(Frame));
        FWindow.move(Place.topLeft());
    }

    // Ctrl+C copies the whole selected rows, not the one cell that has the focus; without a
    // selection it leaves the clipboard as it is.
    static bool CopyRows(const QTableWidget &Table, const QEvent &Event)
    {
        if (Event.type() != QEvent::KeyPress ||
            !static_cast<const QKeyEvent &>(Event).matches(QKeySequence::Copy))
            return false;
        if (const QString Rows = TabSeparatedSelection(Table); !Rows.isEmpty())
            QApplication::clipboard()->setText(Rows);
        return true;
    }

    QWidget &FWindow;
    QSize FDefaultSize;
    bool FPlaced = false;
};

// A report window is a frame to assistive technology (QAccessible::Window), named by its title,
// where Qt would make it a client area without a role.
QAccessibleInterface *CreateReportWindowAccessible(const QString &, QObject *Object)
{
    if (Object->isWidgetType() && static_cast<QWidget *>(Object)->isWindow() &&
        Object->findChild<QObject *>(FrameName, Qt::FindDirectChildrenOnly))
        return new QAccessibleWidget(static_cast<QWidget *>(Object), QAccessible::Window);
    return nullptr;
}

} // namespace

void SetUpReportWindow(QWidget &Window, const QString &Title, QSize DefaultSize)
{
    static const bool Installed = (QAccessible::installFactory(CreateReportWindowAccessible), true);
    Q_UNUSED(Installed);
    new TReportWindowFrame(Window, DefaultSize);
    Window.setWindowTitle(Title);
}

QPushButton *AddCloseButton(QWidget &Window, QBoxLayout &Buttons)
{
    auto *Close = new QPushButton(QStringLiteral("Close"), &Window);
    QObject::connect(Close, &QPushButton::clicked, &Window, &QWidget::close);
    Buttons.addWidget(Close);
    return Close;
}

void ShowReportWindow(QWidget &Window)
{
    Window.show();
    Window.raise();
    Window.activateWindow();
}

QRect ReportWindowPlace(const QRect &Main, const QRect &Available, QSize Wanted)
{
    QSize Size = Wanted.boundedTo(Available.size());
    const int RightRoom = Available.right() - Main.right() - Gap;
    const int LeftRoom = Main.left() - Gap - Available.left();
    const int RightOfMain = Main.right() + 1 + Gap;
    int Left = 0;
    if (Size.width() <= RightRoom) {
        Left = RightOfMain;
    } else if (Size.width() <= LeftRoom) {
        Left = Main.left() - Gap - Size.width();
    } else {
        const bool OnTheRight = RightRoom >= LeftRoom;
        if (std::max(RightRoom, LeftRoom) >= ReadableWidth) {
            Size.setWidth(std::max(RightRoom, LeftRoom));
            Left = OnTheRight ? RightOfMain : Available.left();
        } else {
            Left = OnTheRight ? Available.right() + 1 - Size.width() : Available.left();
        }
    }
    // A main window moved partly off the screen leaves its side's room off it too.
    Left = std::clamp(Left, Available.left(), Available.right() + 1 - Size.width());
    const int Top = std::clamp(Main.top(), Available.top(), Available.bottom() + 1 - Size.height());
    return {QPoint(Left, Top), Size};
}
