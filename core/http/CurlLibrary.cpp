#include "CurlLibrary.h"

#include "HTTPError.h"

#include <dlfcn.h>

#include <string>

namespace {

// libcurl's soname since 2006: later versions keep its ABI.
constexpr const char *LibraryName = "libcurl.so.4";

[[noreturn]] void Unavailable(const std::string &What)
{
    THTTPFailure Failure;
    Failure.Kind = THTTPErrorKind::Unavailable;
    throw THTTPError(std::move(Failure), "FetchPage: " + What);
}

// The library's functions, or in Problem why libcurl cannot be used.
struct TLoaded
{
    TCurlLibrary Library;
    std::string Problem;
};

TLoaded Load()
{
    TLoaded Loaded;
    // Never closed: curl keeps threads and state for the rest of the run. Bound lazily, as a
    // linked library is: binding the whole of curl and its libraries at once costs milliseconds.
    void *Handle = dlopen(LibraryName, RTLD_LAZY | RTLD_LOCAL);
    if (!Handle) {
        Loaded.Problem = dlerror();
        return Loaded;
    }
#define SORVANE_CURL_RESOLVE(Name)                                                                 \
    Loaded.Library.Name =                                                                          \
        reinterpret_cast<decltype(Loaded.Library.Name)>(dlsym(Handle, "curl_" #Name));             \
    if (!Loaded.Library.Name) {                                                                    \
        Loaded.Problem = std::string(LibraryName) + " lacks curl_" #Name;                          \
        return Loaded;                                                                             \
    }
    SORVANE_CURL_FUNCTIONS(SORVANE_CURL_RESOLVE)
#undef SORVANE_CURL_RESOLVE
    // Once, before any other call and before a second thread can use curl.
    if (const CURLcode Result = Loaded.Library.global_init(CURL_GLOBAL_DEFAULT); Result != CURLE_OK)
        Loaded.Problem =
            std::string("curl_global_init failed: ") + Loaded.Library.easy_strerror(Result);
    return Loaded;
}

} // namespace

const TCurlLibrary &Curl()
{
    static const TLoaded Loaded = Load();
    if (!Loaded.Problem.empty())
        Unavailable(Loaded.Problem);
    return Loaded.Library;
}
