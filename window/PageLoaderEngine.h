// The interface between the window library and the browser engine that loads the search's
// result pages. The engine lives in a plugin of its own (libsorvane_webengine.so beside the
// executable), loaded when the first search needs it, so that starting the program does not
// pay for loading the browser's libraries.
//
// The interface holds no QObject, so the plugin and the window library share no meta-object
// code: events come back through the std::function members, on the window's thread.
#pragma once

#include <QString>
#include <QVariant>
#include <QtPlugin>

#include <functional>
#include <memory>

class TPageLoaderEngine
{
public:
    enum class TLoadEnd
    {
        Succeeded,
        Failed
    };

    virtual ~TPageLoaderEngine() = default;

    // Starts loading URL; returns at once. The end of every load that was not superseded by a
    // newer one arrives through OnLoadEnd.
    virtual void Navigate(const QString &URL) = 0;

    // Asks for the outer HTML of the loaded document's body. Done receives a QString, or a
    // QVariant without value when the document has no body or the body's outer HTML is null,
    // and the error text of that case in Problem. Done is not called once the engine is gone.
    virtual void RequestBodyOuterHTML(
        std::function<void(const QVariant &HTML, const QString &Problem)> Done) = 0;

    std::function<void(TLoadEnd End, const QString &URL)> OnLoadEnd;
};

class TPageLoaderFactory
{
public:
    virtual ~TPageLoaderFactory() = default;
    virtual std::unique_ptr<TPageLoaderEngine> CreateEngine() = 0;
};

#define TPageLoaderFactory_iid "org.sorvane.PageLoaderFactory/1.0"
Q_DECLARE_INTERFACE(TPageLoaderFactory, TPageLoaderFactory_iid)
