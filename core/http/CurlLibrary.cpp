#include "CurlLibrary.h"

#include "HTTPError.h"

#include <dlfcn.h>

#include <string>
#include <utility>

namespace {

// libcurl's soname since 2006: later versions keep its ABI.
constexpr const char *LibraryName = "libcurl.so.4";

// The library's functions, or in Problem why libcurl cannot be used; Version once it is known.
struct TLoaded
{
    TCurlLibrary Library;
    std::string Version;
    std::string Problem;
};

// The version that the loaded library reports of itself, or why it reports none.
std::optional<std::string> ReadVersion(void *Handle, TLoaded &Loaded)
{
    const auto VersionInfo =
        reinterpret_cast<decltype(&::curl_version_info)>(dlsym(Handle, "curl_version_info"));
    const curl_version_info_data *Info = VersionInfo ? VersionInfo(CURLVERSION_NOW) : nullptr;
    if (!Info || !Info->version)
        return std::string(LibraryName) + " does not tell its version";
    Loaded.Version = Info->version;
    return CurlVersionProblem(Info->version_num);
}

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
    if (std::optional<std::string> Problem = ReadVersion(Handle, Loaded)) {
        Loaded.Problem = std::move(*Problem);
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

const TLoaded &Loaded()
{
    static const TLoaded Library = Load();
    return Library;
}

} // namespace

std::optional<std::string> CurlVersionProblem(unsigned Number)
{
    const unsigned Major = Number >> 16, Minor = (Number >> 8) & 0xff, Patch = Number & 0xff;
    if (Major > CurlOldestMajor || (Major == CurlOldestMajor && Minor >= CurlOldestMinor))
        return std::nullopt;
    return "libcurl " + std::to_string(Major) + "." + std::to_string(Minor) + "." +
           std::to_string(Patch) + " is older than " + std::to_string(CurlOldestMajor) + "." +
           std::to_string(CurlOldestMinor) + ".0, the oldest whose options the fetch uses";
}

void CurlUnavailable(const std::string &What)
{
    THTTPFailure Failure;
    Failure.Kind = THTTPErrorKind::Unavailable;
    Failure.LibraryVersion = Loaded().Version;
    throw THTTPError(std::move(Failure), "FetchPage: " + What);
}

const TCurlLibrary &Curl()
{
    if (!Loaded().Problem.empty())
        CurlUnavailable(Loaded().Problem);
    return Loaded().Library;
}
