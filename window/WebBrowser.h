// TWebBrowser: the window's hidden page loader. It stands where the design puts it and loads
// its engine plugin on the first navigation.
#pragma once

#include "PageLoaderEngine.h"

#include <QWidget>

#include <functional>
#include <memory>

class TWebBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit TWebBrowser(QWidget *parent = nullptr);
    ~TWebBrowser() override;

    // Throws std::runtime_error when the engine cannot be loaded or the URL is not valid.
    void Navigate(const QString &URL);

    // See TPageLoaderEngine::RequestBodyOuterHTML; throws when no page was ever loaded.
    void
    RequestBodyOuterHTML(std::function<void(const QVariant &HTML, const QString &Problem)> Done);

signals:
    // A navigation completed; which one is not said, as in the browser control it replaces.
    void NavigateComplete2();
    // A navigation ended in failure: the browser then holds its own error page.
    void NavigateError(const QString &URL);

private:
    void LoadEngine();

    std::unique_ptr<TPageLoaderEngine> FEngine;
};
