#include "PageFetch.h"

#include "CurlLibrary.h"
#include "HTTPError.h"
#include "Text.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

namespace {

constexpr long ConnectLimitMs = 5000;
constexpr auto StallLimit = std::chrono::seconds(15);
constexpr long TotalLimitMs = 30000;
// The longest that curl waits for its sockets before the cancel flag is looked at again.
constexpr int CancelPollMs = 50;
// An announced body at least this big gets huge pages (see AdviseHugePages).
constexpr curl_off_t HugePageBody = 8 * 1024 * 1024;
// Bytes that curl reads from a socket at a time; a large buffer moves a big body in fewer calls.
constexpr long ReadBufferSize = 512 * 1024;

constexpr std::string_view UserAgent = "Mozilla/5.0 (compatible; Sorvane/" SORVANE_VERSION ")";

// The cookies of every fetch of the run: one jar in memory behind a curl share handle, which
// curl locks through these functions, one mutex for each kind of data it shares.
class TCookieJar
{
public:
    TCookieJar()
    {
        FShare = Curl().share_init();
        if (!FShare)
            throw std::bad_alloc();
        Share(CURLSHOPT_LOCKFUNC, Lock);
        Share(CURLSHOPT_UNLOCKFUNC, Unlock);
        Share(CURLSHOPT_USERDATA, this);
        Share(CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~TCookieJar() { Curl().share_cleanup(FShare); }
    TCookieJar(const TCookieJar &) = delete;
    TCookieJar &operator=(const TCookieJar &) = delete;

    CURLSH *Handle() const { return FShare; }

private:
    template <typename T> void Share(CURLSHoption Option, T Value)
    {
        if (const CURLSHcode Result = Curl().share_setopt(FShare, Option, Value);
            Result != CURLSHE_OK) {
            Curl().share_cleanup(FShare);
            CurlUnavailable("curl_share_setopt(" + std::to_string(Option) + ") failed");
        }
    }
    static void Lock(CURL *, curl_lock_data Data, curl_lock_access, void *Jar)
    {
        static_cast<TCookieJar *>(Jar)->FLocks[Data].lock();
    }
    static void Unlock(CURL *, curl_lock_data Data, void *Jar)
    {
        static_cast<TCookieJar *>(Jar)->FLocks[Data].unlock();
    }

    std::array<std::mutex, CURL_LOCK_DATA_LAST> FLocks;
    CURLSH *FShare = nullptr;
};

CURLSH *SharedCookies()
{
    static TCookieJar Jar;
    return Jar.Handle();
}

[[noreturn]] void Fail(THTTPFailure Failure, std::string_view What)
{
    const std::string Message = "FetchPage " + Printable(Failure.URL) + ": " + std::string(What);
    throw THTTPError(std::move(Failure), Message);
}

[[noreturn]] void Fail(THTTPErrorKind Kind, std::string_view URL, std::string_view What)
{
    THTTPFailure Failure;
    Failure.Kind = Kind;
    Failure.URL = URL;
    Fail(std::move(Failure), What);
}

THTTPErrorKind KindOf(CURLcode Result)
{
    switch (Result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return THTTPErrorKind::UnsupportedScheme;
    case CURLE_URL_MALFORMAT:
        return THTTPErrorKind::BadURL;
    case CURLE_COULDNT_RESOLVE_HOST:
        return THTTPErrorKind::Resolve;
    case CURLE_OPERATION_TIMEDOUT:
        return THTTPErrorKind::TimeOut;
    case CURLE_TOO_MANY_REDIRECTS:
        return THTTPErrorKind::TooManyRedirects;
    case CURLE_PARTIAL_FILE:
        return THTTPErrorKind::CutShort;
    case CURLE_FILESIZE_EXCEEDED:
        return THTTPErrorKind::TooLarge;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return THTTPErrorKind::Certificate;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return THTTPErrorKind::Malformed;
    default:
        return THTTPErrorKind::Connect;
    }
}

// What the callbacks gather while curl runs the transfer.
struct TTransfer
{
    CURL *Easy = nullptr;
    TFetchedPage Page;
    std::string Reason; // the last response's reason phrase
    bool TooLarge = false;
};

// A status line starts each response, interim ones (1xx) included; the lines after it are
// its header fields, and an empty line ends them.
std::size_t OnHeaderLine(char *Data, std::size_t Size, std::size_t Count, void *Target)
{
    TTransfer &Transfer = *static_cast<TTransfer *>(Target);
    const std::string_view Raw(Data, Size * Count);
    // curl hands each line over with its line break.
    const std::string_view Line = Trimmed(Raw.substr(0, Raw.find_last_not_of("\r\n") + 1));
    std::vector<THop> &Hops = Transfer.Page.Hops;
    auto &Headers = Transfer.Page.Headers;
    if (Raw.starts_with("HTTP/")) {
        // An interim answer is no response of its own: the final one takes its place.
        if (!Hops.empty() && Hops.back().Status / 100 == 1)
            Hops.pop_back();
        const char *URL = nullptr;
        Curl().easy_getinfo(Transfer.Easy, CURLINFO_EFFECTIVE_URL, &URL);
        long Status = 0;
        Curl().easy_getinfo(Transfer.Easy, CURLINFO_RESPONSE_CODE, &Status);
        Hops.push_back({URL ? URL : "", static_cast<int>(Status), {}});
        Headers.clear();
        // "HTTP/1.1 200 OK": the reason follows the second blank, if there is one.
        const std::size_t Code = Line.find(' ');
        const std::size_t Blank = Code == std::string_view::npos ? Code : Line.find(' ', Code + 1);
        Transfer.Reason = Blank == std::string_view::npos ? "" : Trimmed(Line.substr(Blank));
    } else if (!Line.empty() && !Hops.empty()) {
        if ((Raw[0] == ' ' || Raw[0] == '\t') && !Headers.empty()) {
            // A folded line goes on the field before it.
            Headers.back().second += ' ';
            Headers.back().second += Line;
        } else if (const std::size_t Colon = Line.find(':'); Colon != std::string_view::npos) {
            Headers.emplace_back(LowerCase(Trimmed(Line.substr(0, Colon))),
                                 Trimmed(Line.substr(Colon + 1)));
            if (Headers.back().first == "location")
                Hops.back().Location = Headers.back().second;
        }
    }
    return Size * Count;
}

// Filling fresh memory costs a page fault for every 4 KiB, and on a virtual machine each can
// cost microseconds: for a body of 50 MB that is more than reading it from the socket takes.
// Huge pages for the reserved room's aligned interior cut those faults 512-fold.
void AdviseHugePages(std::string &Room)
{
    constexpr std::uintptr_t HugePage = 2 * 1024 * 1024;
    const auto Start = reinterpret_cast<std::uintptr_t>(Room.data());
    const std::uintptr_t First = (Start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t End = (Start + Room.capacity()) & ~(HugePage - 1);
    if (First < End)
        madvise(reinterpret_cast<void *>(First), End - First, MADV_HUGEPAGE);
}

std::size_t OnBody(char *Data, std::size_t Size, std::size_t Count, void *Target)
{
    TTransfer &Transfer = *static_cast<TTransfer *>(Target);
    std::string &Body = Transfer.Page.Body;
    const std::size_t Bytes = Size * Count;
    if (Bytes > PageFetchBodyLimit - Body.size()) {
        Transfer.TooLarge = true;
        return 0; // ends the transfer with a write error
    }
    if (Body.empty()) {
        curl_off_t Announced = -1;
        Curl().easy_getinfo(Transfer.Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Announced);
        if (Announced > 0)
            Body.reserve(std::min<std::size_t>(Announced, PageFetchBodyLimit));
        if (Announced >= HugePageBody)
            AdviseHugePages(Body);
    }
    Body.append(Data, Bytes);
    return Bytes;
}

// A count that moves whenever the transfer receives bytes: the header bytes of all its hops
// and the body bytes of the current one.
curl_off_t ReceivedBytes(CURL *Easy)
{
    long HeaderBytes = 0;
    curl_off_t BodyBytes = 0;
    Curl().easy_getinfo(Easy, CURLINFO_HEADER_SIZE, &HeaderBytes);
    Curl().easy_getinfo(Easy, CURLINFO_SIZE_DOWNLOAD_T, &BodyBytes);
    return HeaderBytes + BodyBytes;
}

// A curl transfer's handles, released in the order that curl asks for.
struct TCurlHandles
{
    TCurlHandles() : URL(Curl().url()), Easy(Curl().easy_init()), Multi(Curl().multi_init())
    {
        if (!URL || !Easy || !Multi)
            throw std::bad_alloc();
    }
    ~TCurlHandles()
    {
        if (Added)
            Curl().multi_remove_handle(Multi, Easy);
        Curl().multi_cleanup(Multi);
        Curl().easy_cleanup(Easy);
        Curl().url_cleanup(URL);
    }
    TCurlHandles(const TCurlHandles &) = delete;
    TCurlHandles &operator=(const TCurlHandles &) = delete;

    CURLU *URL;
    CURL *Easy;
    CURLM *Multi;
    bool Added = false;
};

// Sets one option; curl refuses one that it was built without (a protocol, a TLS feature), and
// fetching without it would not be the fetch asked for.
template <typename T> void SetOption(CURL *Easy, CURLoption Option, T Value)
{
    if (const CURLcode Result = Curl().easy_setopt(Easy, Option, Value); Result != CURLE_OK) {
        const curl_easyoption *Known = Curl().easy_option_by_id(Option);
        const std::string Name = Known ? Known->name : std::to_string(Option);
        CurlUnavailable("curl_easy_setopt(CURLOPT_" + Name + "): " + Curl().easy_strerror(Result));
    }
}

void SetOptions(CURL *Easy, const TFetchOptions &Options, TTransfer &Transfer, char *ErrorText)
{
    SetOption(Easy, CURLOPT_PROTOCOLS_STR, "http,https");
    SetOption(Easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    SetOption(Easy, CURLOPT_FOLLOWLOCATION, 1L);
    SetOption(Easy, CURLOPT_MAXREDIRS, long{PageFetchRedirectLimit});
    SetOption(Easy, CURLOPT_SSL_VERIFYPEER, 1L);
    SetOption(Easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system's certificates stay trusted: curl's directory of them is kept beside this file.
    if (!Options.CAFile.empty())
        SetOption(Easy, CURLOPT_CAINFO, Options.CAFile.c_str());
    SetOption(Easy, CURLOPT_ACCEPT_ENCODING, ""); // every coding curl can decode
    SetOption(Easy, CURLOPT_USERAGENT, UserAgent.data());
    SetOption(Easy, CURLOPT_SHARE, SharedCookies());
    SetOption(Easy, CURLOPT_COOKIEFILE, ""); // the cookie engine on, reading no file
    SetOption(Easy, CURLOPT_CONNECTTIMEOUT_MS, ConnectLimitMs);
    SetOption(Easy, CURLOPT_TIMEOUT_MS, TotalLimitMs);
    SetOption(Easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t{PageFetchBodyLimit});
    SetOption(Easy, CURLOPT_BUFFERSIZE, ReadBufferSize);
    SetOption(Easy, CURLOPT_NOSIGNAL, 1L);
    SetOption(Easy, CURLOPT_ERRORBUFFER, ErrorText);
    SetOption(Easy, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    SetOption(Easy, CURLOPT_HEADERDATA, &Transfer);
    SetOption(Easy, CURLOPT_WRITEFUNCTION, OnBody);
    SetOption(Easy, CURLOPT_WRITEDATA, &Transfer);
}

// The failure of a fetch that got as far as Transfer shows: the last response's facts.
THTTPFailure FailureAfter(THTTPErrorKind Kind, std::string_view URL, const TTransfer &Transfer)
{
    THTTPFailure Failure;
    Failure.Kind = Kind;
    Failure.URL = URL;
    if (Transfer.Page.Hops.empty())
        return Failure;
    Failure.Status = Transfer.Page.Hops.back().Status;
    Failure.Reason = Transfer.Reason;
    Failure.Location = Transfer.Page.Hops.back().Location;
    for (const auto &[Name, Value] : Transfer.Page.Headers) {
        if (Name == "server")
            Failure.Server = Value;
        else if (Name == "retry-after")
            Failure.RetryAfter = Value;
        else if (Name == "cf-mitigated")
            Failure.CfMitigated = Value;
    }
    return Failure;
}

} // namespace

std::string_view PageFetchUserAgent()
{
    return UserAgent;
}

TFetchedPage FetchPage(std::string_view URL, const TFetchOptions &Options)
{
    const std::string Asked(URL);
    TCurlHandles Handles;
    // curl would read up to a NUL, and guess a scheme where none is written.
    if (Asked.find('\0') != std::string::npos ||
        Curl().url_set(Handles.URL, CURLUPART_URL, Asked.c_str(), 0) != CURLUE_OK)
        Fail(THTTPErrorKind::BadURL, Asked, "not a URL that can be fetched");
    char *Scheme = nullptr;
    Curl().url_get(Handles.URL, CURLUPART_SCHEME, &Scheme, 0);
    const std::string SchemeText = Scheme ? Scheme : "";
    Curl().free(Scheme);
    if (!EqualsIgnoringCase(SchemeText, "http") && !EqualsIgnoringCase(SchemeText, "https"))
        Fail(THTTPErrorKind::UnsupportedScheme, Asked, "only http and https are fetched");

    TTransfer Transfer;
    Transfer.Easy = Handles.Easy;
    char ErrorText[CURL_ERROR_SIZE] = "";
    SetOptions(Handles.Easy, Options, Transfer, ErrorText);
    SetOption(Handles.Easy, CURLOPT_CURLU, Handles.URL);
    if (const CURLMcode Code = Curl().multi_add_handle(Handles.Multi, Handles.Easy);
        Code != CURLM_OK)
        CurlUnavailable(std::string("curl_multi_add_handle: ") + Curl().multi_strerror(Code));
    Handles.Added = true;

    // curl's own waits can last a second or more; polling for at most CancelPollMs lets a
    // cancel end the fetch within that time, while activity on the sockets still wakes the
    // loop at once. The loop also watches for silence: curl's low-speed check averages over
    // several seconds, so it would let a stall run seconds past StallLimit.
    auto LastData = std::chrono::steady_clock::now();
    curl_off_t LastReceived = 0;
    for (int Running = 1;;) {
        if (Options.Cancel && Options.Cancel->load())
            Fail(FailureAfter(THTTPErrorKind::Cancelled, Asked, Transfer), "cancelled");
        const auto Now = std::chrono::steady_clock::now();
        if (const curl_off_t Received = ReceivedBytes(Handles.Easy); Received != LastReceived) {
            LastReceived = Received;
            LastData = Now;
        } else if (Now - LastData >= StallLimit) {
            Fail(FailureAfter(THTTPErrorKind::TimeOut, Asked, Transfer),
                 "no data for " + std::to_string(StallLimit.count()) + " s");
        }
        if (const CURLMcode Code = Curl().multi_perform(Handles.Multi, &Running); Code != CURLM_OK)
            Fail(FailureAfter(THTTPErrorKind::Connect, Asked, Transfer),
                 Curl().multi_strerror(Code));
        if (Running == 0)
            break;
        // A failed poll returns at once: looping on would spin a core until the stall limit.
        if (const CURLMcode Code =
                Curl().multi_poll(Handles.Multi, nullptr, 0, CancelPollMs, nullptr);
            Code != CURLM_OK)
            Fail(FailureAfter(THTTPErrorKind::Connect, Asked, Transfer),
                 std::string("curl_multi_poll: ") + Curl().multi_strerror(Code));
    }
    int Queued = 0;
    const CURLMsg *Done = Curl().multi_info_read(Handles.Multi, &Queued);
    const CURLcode Result = Done ? Done->data.result : CURLE_FAILED_INIT;
    if (Result != CURLE_OK) {
        const THTTPErrorKind Kind = Transfer.TooLarge ? THTTPErrorKind::TooLarge : KindOf(Result);
        Fail(FailureAfter(Kind, Asked, Transfer),
             Transfer.TooLarge
                 ? "the body is larger than " + std::to_string(PageFetchBodyLimit) + " bytes"
             : ErrorText[0] ? std::string(ErrorText)
                            : std::string(Curl().easy_strerror(Result)));
    }

    TFetchedPage &Page = Transfer.Page;
    const char *Final = nullptr;
    Curl().easy_getinfo(Handles.Easy, CURLINFO_EFFECTIVE_URL, &Final);
    Page.FinalURL = Final ? Final : Asked;
    Page.Status = Page.Hops.empty() ? 0 : Page.Hops.back().Status;
    if (Page.Status >= 400 || Page.Status / 100 == 3)
        Fail(FailureAfter(Page.Status >= 400 ? THTTPErrorKind::ErrorStatus
                                             : THTTPErrorKind::Redirect,
                          Asked, Transfer),
             "status " + std::to_string(Page.Status) + " " + Printable(Transfer.Reason));
    return std::move(Page);
}
