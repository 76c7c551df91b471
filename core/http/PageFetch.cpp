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
#include <stdexcept>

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
    // How curl refuses a header line of more than 100 KB.
    case CURLE_OUT_OF_MEMORY:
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
    std::size_t HeaderBytes = 0; // of the last response's header
    std::string TooLarge;        // what was larger than the fetch reads; empty while nothing was
};

bool StartsWithScheme(std::string_view URL, std::string_view Scheme)
{
    return URL.size() >= Scheme.size() && EqualsIgnoringCase(URL.substr(0, Scheme.size()), Scheme);
}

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
    const bool StatusLine = Raw.starts_with("HTTP/");
    Transfer.HeaderBytes = (StatusLine ? 0 : Transfer.HeaderBytes) + Raw.size();
    if (Transfer.HeaderBytes > PageFetchHeaderLimit) {
        Transfer.TooLarge =
            "the header is larger than " + std::to_string(PageFetchHeaderLimit) + " bytes";
        return 0; // ends the transfer with a write error
    }
    if (StatusLine) {
        // An interim answer is no response of its own: the final one takes its place.
        if (!Hops.empty() && Hops.back().Status / 100 == 1)
            Hops.pop_back();
        const char *URL = nullptr;
        Curl().easy_getinfo(Transfer.Easy, CURLINFO_EFFECTIVE_URL, &URL);
        long Status = 0;
        Curl().easy_getinfo(Transfer.Easy, CURLINFO_RESPONSE_CODE, &Status);
        const std::string_view HopURL = URL ? URL : "";
        const bool Downgrade = !Hops.empty() && StartsWithScheme(Hops.back().URL, "https://") &&
                               StartsWithScheme(HopURL, "http://");
        Hops.push_back({std::string(HopURL), static_cast<int>(Status), {}, Downgrade});
        Headers.clear();
        Transfer.Page.HeaderFields.clear();
        // "HTTP/1.1 200 OK": the reason follows the second blank, if there is one.
        const std::size_t Code = Line.find(' ');
        const std::size_t Blank = Code == std::string_view::npos ? Code : Line.find(' ', Code + 1);
        Transfer.Reason = Blank == std::string_view::npos ? "" : Trimmed(Line.substr(Blank));
    } else if (!Line.empty() && !Hops.empty()) {
        if ((Raw[0] == ' ' || Raw[0] == '\t') && !Headers.empty()) {
            // A folded line goes on the field before it.
            for (auto *Fields : {&Headers, &Transfer.Page.HeaderFields}) {
                Fields->back().second += ' ';
                Fields->back().second += Line;
            }
        } else if (const std::size_t Colon = Line.find(':'); Colon != std::string_view::npos) {
            Transfer.Page.HeaderFields.emplace_back(Trimmed(Line.substr(0, Colon)),
                                                    Trimmed(Line.substr(Colon + 1)));
            Headers.emplace_back(LowerCase(Transfer.Page.HeaderFields.back().first),
                                 Transfer.Page.HeaderFields.back().second);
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
        Transfer.TooLarge =
            "the body is larger than " + std::to_string(PageFetchBodyLimit) + " bytes";
        return 0; // ends the transfer with a write error
    }
    if (Body.empty()) {
        curl_off_t Announced = -1;
        Curl().easy_getinfo(Transfer.Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Announced);
        if (Announced > 0)
            Body.reserve(std::min<std::size_t>(Announced, PageFetchBodyLimit));
        if (Announced >= HugePageBody)
            AdviseHugePages(Body);
    } else if (Bytes > Body.capacity() - Body.size()) {
        // A body past its announced size (or with none announced) would grow by doubling,
        // the old room and the new one both held while it moves: near the cap that is twice
        // the cap. Room for the whole cap costs only address space until it is written.
        Body.reserve(PageFetchBodyLimit);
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

// One fetch: its curl handles (released in the order that curl asks for) and what its
// callbacks gather, from the check of its URL to its page or its failure.
class TPageTransfer
{
public:
    // Throws THTTPError for a URL that is not fetched.
    TPageTransfer(std::string_view URL, const TFetchOptions &Options)
        : FAsked(URL), FURL(Curl().url(), Curl().url_cleanup),
          FEasy(Curl().easy_init(), Curl().easy_cleanup)
    {
        if (!FURL || !FEasy)
            throw std::bad_alloc();
        // curl would read up to a NUL, and guess a scheme where none is written.
        if (FAsked.find('\0') != std::string::npos ||
            Curl().url_set(FURL.get(), CURLUPART_URL, FAsked.c_str(), 0) != CURLUE_OK)
            Fail(THTTPErrorKind::BadURL, "not a URL that can be fetched");
        char *Scheme = nullptr;
        Curl().url_get(FURL.get(), CURLUPART_SCHEME, &Scheme, 0);
        const std::string SchemeText = Scheme ? Scheme : "";
        Curl().free(Scheme);
        if (!EqualsIgnoringCase(SchemeText, "http") && !EqualsIgnoringCase(SchemeText, "https"))
            Fail(THTTPErrorKind::UnsupportedScheme, "only http and https are fetched");
        FTransfer.Easy = FEasy.get();
        SetOptions(FEasy.get(), Options, FTransfer, FErrorText);
        SetOption(FEasy.get(), CURLOPT_CURLU, FURL.get());
    }
    // The easy handle goes before the URL that it uses.
    ~TPageTransfer() { FEasy.reset(); }
    TPageTransfer(const TPageTransfer &) = delete;
    TPageTransfer &operator=(const TPageTransfer &) = delete;

    CURL *Easy() const { return FEasy.get(); }

    // Fails with Kind, with the facts of the last response that arrived.
    [[noreturn]] void Fail(THTTPErrorKind Kind, std::string_view What) const
    {
        ::Fail(FailureAfter(Kind, FAsked, FTransfer), What);
    }

    // Fails once no byte arrived for StallLimit. curl's low-speed check averages over several
    // seconds, so it would let a stall run seconds past that.
    void WatchForSilence(std::chrono::steady_clock::time_point Now)
    {
        if (const curl_off_t Received = ReceivedBytes(FEasy.get()); Received != FLastReceived) {
            FLastReceived = Received;
            FLastData = Now;
        } else if (Now - FLastData >= StallLimit) {
            Fail(THTTPErrorKind::TimeOut,
                 "no data for " + std::to_string(StallLimit.count()) + " s");
        }
    }

    // The page, once curl ended the transfer with Result; throws what it failed with.
    TFetchedPage Finish(CURLcode Result)
    {
        if (Result != CURLE_OK)
            Fail(!FTransfer.TooLarge.empty() ? THTTPErrorKind::TooLarge : KindOf(Result),
                 !FTransfer.TooLarge.empty() ? FTransfer.TooLarge
                 : FErrorText[0]             ? std::string(FErrorText)
                                             : std::string(Curl().easy_strerror(Result)));
        TFetchedPage &Page = FTransfer.Page;
        const char *Final = nullptr;
        Curl().easy_getinfo(FEasy.get(), CURLINFO_EFFECTIVE_URL, &Final);
        Page.FinalURL = Final ? Final : FAsked;
        Page.Status = Page.Hops.empty() ? 0 : Page.Hops.back().Status;
        curl_off_t Microseconds = 0;
        Curl().easy_getinfo(FEasy.get(), CURLINFO_TOTAL_TIME_T, &Microseconds);
        Page.Milliseconds = Microseconds / 1000;
        if (Page.Status >= 400 || Page.Status / 100 == 3)
            Fail(Page.Status >= 400 ? THTTPErrorKind::ErrorStatus : THTTPErrorKind::Redirect,
                 "status " + std::to_string(Page.Status) + " " + Printable(FTransfer.Reason));
        return std::move(Page);
    }

private:
    std::string FAsked;
    std::unique_ptr<CURLU, decltype(&::curl_url_cleanup)> FURL;
    std::unique_ptr<CURL, decltype(&::curl_easy_cleanup)> FEasy;
    TTransfer FTransfer;
    char FErrorText[CURL_ERROR_SIZE] = "";
    std::chrono::steady_clock::time_point FLastData = std::chrono::steady_clock::now();
    curl_off_t FLastReceived = 0;
};

// A multi handle and the transfers added to it, removed before either goes.
class TCurlMulti
{
public:
    TCurlMulti() : FMulti(Curl().multi_init())
    {
        if (!FMulti)
            throw std::bad_alloc();
    }
    ~TCurlMulti()
    {
        for (CURL *Easy : FAdded)
            Curl().multi_remove_handle(FMulti, Easy);
        Curl().multi_cleanup(FMulti);
    }
    TCurlMulti(const TCurlMulti &) = delete;
    TCurlMulti &operator=(const TCurlMulti &) = delete;

    CURLM *Handle() const { return FMulti; }

    void Add(CURL *Easy)
    {
        if (const CURLMcode Code = Curl().multi_add_handle(FMulti, Easy); Code != CURLM_OK)
            CurlUnavailable(std::string("curl_multi_add_handle: ") + Curl().multi_strerror(Code));
        FAdded.push_back(Easy);
    }
    void Set(CURLMoption Option, long Value)
    {
        if (const CURLMcode Code = Curl().multi_setopt(FMulti, Option, Value); Code != CURLM_OK)
            CurlUnavailable(std::string("curl_multi_setopt: ") + Curl().multi_strerror(Code));
    }
    void Remove(CURL *Easy)
    {
        Curl().multi_remove_handle(FMulti, Easy);
        FAdded.erase(std::find(FAdded.begin(), FAdded.end(), Easy));
    }

    // Runs the transfers until one has something to say or CancelPollMs have passed: curl's
    // own waits can last a second or more, so a cancel is looked at again within that time,
    // while activity on the sockets still wakes the loop at once. Gives how many still run.
    int Perform()
    {
        int Running = 0;
        if (const CURLMcode Code = Curl().multi_perform(FMulti, &Running); Code != CURLM_OK)
            throw std::runtime_error(std::string("curl: ") + Curl().multi_strerror(Code));
        return Running;
    }
    void Wait()
    {
        // A failed poll returns at once: looping on would spin a core until the stall limit.
        if (const CURLMcode Code = Curl().multi_poll(FMulti, nullptr, 0, CancelPollMs, nullptr);
            Code != CURLM_OK)
            throw std::runtime_error(std::string("curl_multi_poll: ") + Curl().multi_strerror(Code));
    }

private:
    CURLM *FMulti;
    std::vector<CURL *> FAdded;
};

} // namespace

std::string_view PageFetchUserAgent()
{
    return UserAgent;
}

TFetchedPage FetchPage(std::string_view URL, const TFetchOptions &Options)
{
    TPageTransfer Transfer(URL, Options);
    TCurlMulti Multi;
    Multi.Add(Transfer.Easy());
    for (;;) {
        if (Options.Cancel && Options.Cancel->load())
            Transfer.Fail(THTTPErrorKind::Cancelled, "cancelled");
        Transfer.WatchForSilence(std::chrono::steady_clock::now());
        try {
            if (Multi.Perform() == 0)
                break;
            Multi.Wait();
        } catch (const std::runtime_error &Error) {
            Transfer.Fail(THTTPErrorKind::Connect, Error.what());
        }
    }
    int Queued = 0;
    const CURLMsg *Done = Curl().multi_info_read(Multi.Handle(), &Queued);
    return Transfer.Finish(Done ? Done->data.result : CURLE_FAILED_INIT);
}

void FetchPages(std::span<const std::string> URLs, const TFetchOptions &Options,
                const std::function<void(std::size_t, TPageOutcome)> &Done)
{
    TCurlMulti Multi;
    Multi.Set(CURLMOPT_MAX_TOTAL_CONNECTIONS, PageFetchesAtOnce);
    Multi.Set(CURLMOPT_MAX_HOST_CONNECTIONS, PageFetchesPerHost);
    // One transfer a connection, so that the limits on connections hold for transfers too.
    Multi.Set(CURLMOPT_PIPELINING, CURLPIPE_NOTHING);
    std::vector<std::unique_ptr<TPageTransfer>> Transfers(URLs.size());
    std::size_t Running = 0;
    for (std::size_t I = 0; I < URLs.size(); ++I) {
        try {
            Transfers[I] = std::make_unique<TPageTransfer>(URLs[I], Options);
            Multi.Add(Transfers[I]->Easy());
            ++Running;
        } catch (const THTTPError &Error) {
            Done(I, {std::nullopt, Error});
        }
    }
    const auto End = [&](std::size_t I, TPageOutcome Outcome) {
        Multi.Remove(Transfers[I]->Easy());
        Transfers[I].reset();
        --Running;
        Done(I, std::move(Outcome));
    };
    while (Running > 0) {
        if (Options.Cancel && Options.Cancel->load())
            return;
        const auto Now = std::chrono::steady_clock::now();
        for (std::size_t I = 0; I < Transfers.size(); ++I)
            if (Transfers[I]) {
                try {
                    Transfers[I]->WatchForSilence(Now);
                } catch (const THTTPError &Error) {
                    End(I, {std::nullopt, Error});
                }
            }
        Multi.Perform();
        int Queued = 0;
        while (const CURLMsg *Message = Curl().multi_info_read(Multi.Handle(), &Queued)) {
            if (Message->msg != CURLMSG_DONE)
                continue;
            const CURLcode Result = Message->data.result;
            const auto Ended = std::find_if(Transfers.begin(), Transfers.end(), [&](const auto &T) {
                return T && T->Easy() == Message->easy_handle;
            });
            TPageOutcome Outcome;
            try {
                Outcome.Page = (*Ended)->Finish(Result);
            } catch (const THTTPError &Error) {
                Outcome.Error = Error;
            }
            End(std::size_t(Ended - Transfers.begin()), std::move(Outcome));
        }
        if (Running > 0)
            Multi.Wait();
    }
}
