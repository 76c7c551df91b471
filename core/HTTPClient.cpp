#include "HTTPClient.h"

#include "Text.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <span>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using TSteadyClock = std::chrono::steady_clock;

namespace {

// How often a waiting Get looks at its cancel flag.
constexpr std::chrono::milliseconds PollInterval{50};
// Bytes asked of the socket per read: large reads keep the system calls few on a fast link.
constexpr std::size_t ReadSize = 256 * 1024;

[[noreturn]] void Fail(THTTPFailure Failure, std::string_view What)
{
    const std::string_view URL = Failure.URL;
    std::string Message = "GET ";
    // A control character would cut the message short (NUL) or break it across lines.
    std::transform(URL.begin(), URL.end(), std::back_inserter(Message),
                   [](char C) { return (C >= 0 && C < 0x20) || C == 0x7F ? '?' : C; });
    Message += ": ";
    Message += What;
    throw THTTPError(std::move(Failure), Message);
}

[[noreturn]] void Fail(THTTPErrorKind Kind, std::string_view URL, std::string_view What)
{
    THTTPFailure Failure;
    Failure.Kind = Kind;
    Failure.URL = URL;
    Fail(std::move(Failure), What);
}

TCookieTime CookieNow()
{
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

struct TTarget
{
    std::string Host; // as written, an IPv6 literal with its brackets
    unsigned short Port = 80;
    std::string PathAndQuery;

    std::string_view Path() const
    {
        return std::string_view(PathAndQuery).substr(0, PathAndQuery.find('?'));
    }
    std::string HostHeader() const { return Port == 80 ? Host : Host + ":" + std::to_string(Port); }
};

bool IsSchemeChar(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '+' || C == '-' || C == '.';
}

TTarget ParseURL(std::string_view URL)
{
    std::string Text(URL);
    std::replace(Text.begin(), Text.end(), '\\', '/');
    Text.erase(std::min(Text.find('#'), Text.size()));

    const std::size_t SchemeEnd = Text.find("://");
    const std::string Scheme = LowerCase(Text.substr(0, SchemeEnd));
    if (SchemeEnd == std::string::npos || Scheme.empty() ||
        !(Scheme[0] >= 'a' && Scheme[0] <= 'z') ||
        !std::all_of(Scheme.begin(), Scheme.end(), IsSchemeChar))
        Fail(THTTPErrorKind::BadURL, URL, "the URL has no scheme");
    if (Scheme == "https")
        Fail(THTTPErrorKind::HTTPS, URL, "https is not supported, only plain http");

    const std::size_t AuthorityStart = SchemeEnd + 3;
    const std::size_t AuthorityEnd =
        std::min(Text.find_first_of("/?", AuthorityStart), Text.size());
    std::string_view Authority(Text.data() + AuthorityStart, AuthorityEnd - AuthorityStart);
    // A user name and password are never sent: the client has no authentication.
    if (const std::size_t At = Authority.rfind('@'); At != std::string_view::npos)
        Authority.remove_prefix(At + 1);

    std::string_view Host = Authority;
    std::optional<std::string_view> PortText;
    if (Authority.starts_with('[')) {
        const std::size_t Close = Authority.find(']');
        if (Close == std::string_view::npos)
            Fail(THTTPErrorKind::BadURL, URL, "the host has an unclosed \"[\"");
        Host = Authority.substr(0, Close + 1);
        const std::string_view After = Authority.substr(Close + 1);
        if (!After.empty() && After[0] != ':')
            Fail(THTTPErrorKind::BadURL, URL, "text after the host's \"]\"");
        if (!After.empty())
            PortText = After.substr(1);
    } else if (const std::size_t Colon = Authority.find(':'); Colon != std::string_view::npos) {
        Host = Authority.substr(0, Colon);
        PortText = Authority.substr(Colon + 1);
    }
    if (Host.empty() || Host == "[]")
        Fail(THTTPErrorKind::BadURL, URL, "the URL has no host");
    if (std::any_of(Host.begin(), Host.end(), [](char C) { return C <= ' ' || C == 0x7F; }))
        Fail(THTTPErrorKind::BadURL, URL, "a blank or control character in the host");

    TTarget Target;
    Target.Host = Host;
    if (PortText) {
        unsigned long Port = 0;
        const bool Digits = !PortText->empty() && PortText->size() <= 5 &&
                            std::all_of(PortText->begin(), PortText->end(),
                                        [](char C) { return C >= '0' && C <= '9'; });
        if (Digits)
            Port = std::stoul(std::string(*PortText));
        if (!Digits || Port < 1 || Port > 65535)
            Fail(THTTPErrorKind::BadURL, URL,
                 "the port \"" + Printable(*PortText) + "\" is not a number from 1 to 65535");
        Target.Port = static_cast<unsigned short>(Port);
    } else if (Scheme != "http") {
        Fail(THTTPErrorKind::UnsupportedScheme, URL, "the scheme " + Scheme + " needs a port");
    }

    const std::string_view Rest = std::string_view(Text).substr(AuthorityEnd);
    Target.PathAndQuery = Rest.empty()            ? "/"
                          : Rest.starts_with('?') ? "/" + std::string(Rest)
                                                  : std::string(Rest);
    // Sent unescaped, a line break would end the request line early and smuggle in headers.
    if (Target.PathAndQuery.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        Fail(THTTPErrorKind::BadURL, URL, "a line break or NUL in the path");
    return Target;
}

std::string BuildRequest(const TTarget &Target, std::string_view CookieHeader)
{
    std::string Request = "GET " + Target.PathAndQuery + " HTTP/1.1\r\n";
    Request += "Content-Type: text/html\r\n";
    Request += "Host: " + Target.HostHeader() + "\r\n";
    Request += "Accept: text/html, */*\r\n";
    Request += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    if (!CookieHeader.empty()) {
        Request += "Cookie: ";
        Request += CookieHeader;
        Request += "\r\n";
    }
    Request += "\r\n";
    return Request;
}

std::string_view View(beast::string_view S)
{
    return {S.data(), S.size()};
}

// Judges the answer as it arrives: the caller writes received bytes into Space() and reports
// them with Received(), and calls Ended() when the peer closes. Beast's parser does the
// framing; the status, the limits and the cookies are judged here, as soon as each is known.
class TResponseReader final : private http::basic_parser<false>
{
public:
    TResponseReader(std::string_view URL, TCookieStore &Cookies, const TTarget &Target)
        : URL(URL), Cookies(Cookies), Target(Target)
    {
        eager(true);
        header_limit(static_cast<std::uint32_t>(HTTPHeaderLimit));
        // Enforced by the callbacks instead, after the status is judged.
        body_limit(std::numeric_limits<std::uint64_t>::max());
    }

    // Room for the next read. It starts small and doubles up to ReadSize while reads fill
    // it, so a small answer stays cheap and a large one arrives in large reads.
    std::span<char> Space()
    {
        if (Begin == End)
            Begin = End = 0;
        if (Capacity < Wanted || Capacity - End < Wanted / 2) {
            const std::size_t Pending = End - Begin;
            if (Capacity < Wanted || Pending + Wanted / 2 > Capacity) {
                Capacity = std::max(2 * Capacity, Pending + Wanted);
                // Not zero-filled: only the pages that data reaches are ever touched.
                auto Grown = std::make_unique_for_overwrite<char[]>(Capacity);
                std::copy_n(Buffer.get() + Begin, Pending, Grown.get());
                Buffer = std::move(Grown);
            } else {
                std::memmove(Buffer.get(), Buffer.get() + Begin, Pending);
            }
            Begin = 0;
            End = Pending;
        }
        Offered = Capacity - End;
        return {Buffer.get() + End, Offered};
    }

    void Received(std::size_t Count)
    {
        if (Count == Offered)
            Wanted = std::min(2 * Wanted, ReadSize);
        if (!HeaderEnded)
            CheckHeaderLines(Buffer.get() + End, Buffer.get() + End + Count);
        End += Count;
        Total += Count;
        Parse();
    }

    void Ended()
    {
        if (is_done())
            return;
        if (Total == 0)
            Fail(THTTPErrorKind::CutShort, "the server closed the connection without answering");
        if (!is_header_done())
            Fail(THTTPErrorKind::CutShort,
                 "the connection closed inside the response header, after " +
                     std::to_string(Total) + " bytes");
        beast::error_code Ec;
        put_eof(Ec);
        if (!Ec)
            return;
        if (chunked())
            Fail(THTTPErrorKind::CutShort, "the chunked body was cut short after " +
                                               std::to_string(Body.size()) +
                                               " bytes, before its last chunk");
        Fail(THTTPErrorKind::CutShort,
             "the body was cut short: " + std::to_string(Body.size()) + " of " +
                 std::to_string(Body.size() + content_length_remaining().value_or(0)) +
                 " bytes arrived");
    }

    bool Complete() const { return is_done(); }
    std::size_t BytesSoFar() const { return Total; }
    std::string TakeBody() { return std::move(Body); }

private:
    // The failure carries what the answer said so far.
    [[noreturn]] void Fail(THTTPErrorKind Kind, std::string_view What) const
    {
        THTTPFailure Failure = Answer;
        Failure.Kind = Kind;
        Failure.URL = URL;
        ::Fail(std::move(Failure), What);
    }

    [[noreturn]] void LineTooLong(std::string_view What) const
    {
        Fail(THTTPErrorKind::Malformed,
             std::string(What) + " is longer than " + std::to_string(HTTPLineLimit) + " bytes");
    }

    // Every line of the header must fit the line limit, and the header the header limit.
    void CheckHeaderLines(const char *From, const char *To)
    {
        while (!HeaderEnded && From < To) {
            const auto *NewLine = static_cast<const char *>(std::memchr(From, '\n', To - From));
            const char *LineEnd = NewLine ? NewLine : To;
            if (LineEnd > From) {
                LineLength += LineEnd - From;
                LastByte = LineEnd[-1];
            }
            if (!NewLine)
                break;
            const std::size_t Length = LineLength - (LastByte == '\r' ? 1 : 0);
            if (Length > HTTPLineLimit)
                LineTooLong("a response line");
            HeaderEnded = Length == 0;
            HeaderBytes += LineLength + 1;
            LineLength = 0;
            LastByte = 0;
            From = NewLine + 1;
        }
        if (!HeaderEnded && LineLength > HTTPLineLimit + 1)
            LineTooLong("a response line");
        if (HeaderBytes + LineLength > HTTPHeaderLimit)
            Fail(THTTPErrorKind::Malformed, "the response header is longer than " +
                                                std::to_string(HTTPHeaderLimit) + " bytes");
    }

    void Parse()
    {
        while (Begin < End && !is_done()) {
            beast::error_code Ec;
            const std::size_t Used = put(asio::buffer(Buffer.get() + Begin, End - Begin), Ec);
            Begin += Used;
            if (Ec == http::error::need_more)
                break;
            if (Ec == http::error::bad_status && MendStatusLine())
                continue;
            if (Ec == http::error::bad_status)
                Fail(THTTPErrorKind::Malformed, "the status line has no status number");
            if (Ec == http::error::bad_version)
                Fail(THTTPErrorKind::Malformed,
                     "the answer does not begin with an HTTP/1.0 or HTTP/1.1 status line");
            if (Ec)
                Fail(THTTPErrorKind::Malformed, "malformed response after " +
                                                    std::to_string(Total) +
                                                    " bytes: " + Ec.message());
            if (Used == 0)
                break;
        }
        // Only a chunk-size line or the trailer can hold the parser back once the header is in.
        if (!is_done() && is_header_done() && End - Begin > HTTPLineLimit + 4)
            LineTooLong("a chunk line or the trailer");
    }

    // A status line that ends right after its number ("HTTP/1.1 200") still has a number, but
    // Beast wants the blank before the empty reason: the blank is put in. Beast reads the
    // status line only once the whole header is in, so that line is at Begin. False when the
    // line is of another form.
    bool MendStatusLine()
    {
        constexpr std::size_t Length = std::string_view("HTTP/1.1 200").size();
        const auto Digit = [](char C) { return C >= '0' && C <= '9'; };
        const char *Line = Buffer.get() + Begin;
        if (End - Begin <= Length || std::string_view(Line, 7) != "HTTP/1." || !Digit(Line[7]) ||
            Line[8] != ' ' || !Digit(Line[9]) || !Digit(Line[10]) || !Digit(Line[11]) ||
            (Line[Length] != '\r' && Line[Length] != '\n'))
            return false;
        if (End == Capacity)
            Space(); // keeps the pending bytes, with room after them
        char *const Mended = Buffer.get() + Begin;
        std::memmove(Mended + Length + 1, Mended + Length, End - Begin - Length);
        Mended[Length] = ' ';
        ++End;
        return true;
    }

    void Append(std::string_view Piece)
    {
        if (Piece.size() > HTTPBodyLimit - Body.size())
            TooLarge();
        const std::size_t Needed = Body.size() + Piece.size();
        if (Needed > Body.capacity())
            Reserve(std::min(HTTPBodyLimit, std::max(Needed, 2 * Body.capacity())));
        Body.append(Piece);
    }

    // A large body is written once into fresh memory, so the cost of its first touch matters:
    // huge pages take a page fault per 2 MiB instead of per 4 KiB. The advice must come
    // before the old content is copied over, hence a new string rather than reserve().
    void Reserve(std::size_t Capacity)
    {
        std::string Grown;
        Grown.reserve(Capacity);
        constexpr std::size_t HugeWorthIt = 4 * 1024 * 1024;
        if (Grown.capacity() >= HugeWorthIt) {
            const auto Page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
            const auto Data = reinterpret_cast<std::uintptr_t>(Grown.data());
            const std::uintptr_t Start = Data & ~(Page - 1);
            const std::uintptr_t End = (Data + Grown.capacity() + Page - 1) & ~(Page - 1);
            madvise(reinterpret_cast<void *>(Start), End - Start, MADV_HUGEPAGE); // only a hint
        }
        Grown.append(Body);
        Body.swap(Grown);
    }

    [[noreturn]] void TooLarge() const
    {
        Fail(THTTPErrorKind::TooLarge,
             "the body is larger than " + std::to_string(HTTPBodyLimit) + " bytes");
    }

    void on_request_impl(http::verb, beast::string_view, beast::string_view, int,
                         beast::error_code &) override
    {}

    void on_response_impl(int Code, beast::string_view Text, int, beast::error_code &) override
    {
        Answer.Status = Code;
        Answer.Reason = View(Text);
    }

    void on_field_impl(http::field Name, beast::string_view NameText, beast::string_view Value,
                       beast::error_code &) override
    {
        // Cookies count whatever the outcome, as a browser keeps those of a redirect.
        if (Name == http::field::set_cookie)
            Cookies.Store(View(Value), Target.Host, Target.Path(), CookieNow());
        else if (Name == http::field::location && !HasLocation) {
            HasLocation = true;
            Answer.Location = View(Value);
        } else if (Name == http::field::server)
            Answer.Server = View(Value);
        else if (Name == http::field::retry_after)
            Answer.RetryAfter = View(Value);
        else if (Name == http::field::unknown && EqualsIgnoringCase(View(NameText), "cf-mitigated"))
            Answer.CfMitigated = View(Value);
    }

    void on_header_impl(beast::error_code &) override
    {
        const int Status = Answer.Status;
        const std::string StatusText =
            "status " + std::to_string(Status) + " " + Printable(Answer.Reason);
        if (HasLocation)
            Fail(THTTPErrorKind::Redirect, StatusText + " with Location \"" +
                                               Printable(Answer.Location) +
                                               "\": redirects are not followed");
        if (Status / 100 == 3 && Status != 304)
            Fail(THTTPErrorKind::Redirect, StatusText + ": redirects are not followed");
        if (Status / 100 != 2)
            Fail(THTTPErrorKind::ErrorStatus, StatusText);
    }

    void on_body_init_impl(const boost::optional<std::uint64_t> &Length,
                           beast::error_code &) override
    {
        if (Length && *Length > HTTPBodyLimit)
            TooLarge();
        if (Length)
            Reserve(static_cast<std::size_t>(*Length));
    }

    std::size_t on_body_impl(beast::string_view Piece, beast::error_code &) override
    {
        Append(View(Piece));
        return Piece.size();
    }

    void on_chunk_header_impl(std::uint64_t Size, beast::string_view Extensions,
                              beast::error_code &) override
    {
        if (Extensions.size() > HTTPLineLimit)
            LineTooLong("a chunk line");
        if (Size > HTTPBodyLimit - Body.size())
            TooLarge();
    }

    std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view Piece,
                                   beast::error_code &) override
    {
        Append(View(Piece));
        return Piece.size();
    }

    void on_finish_impl(beast::error_code &) override {}

    std::string_view URL;
    TCookieStore &Cookies;
    const TTarget &Target;

    std::unique_ptr<char[]> Buffer;
    std::size_t Capacity = 0, Offered = 0, Wanted = 16 * 1024;
    std::size_t Begin = 0, End = 0; // the received bytes the parser has not taken yet
    std::size_t Total = 0;

    bool HeaderEnded = false;
    std::size_t LineLength = 0, HeaderBytes = 0;
    char LastByte = 0;

    THTTPFailure Answer; // the status and the headers that explain a failure
    bool HasLocation = false;
    std::string Body;
};

// One connection of a Get. Every wait runs the I/O context in short slices, so that a cancel
// request ends it promptly; a wait that ends early closes the socket, which finishes the
// pending operation before the exception leaves.
class TConnection
{
    // Completes any of the operations below; defined first, as its type is deduced.
    auto Handler()
    {
        return [this](boost::system::error_code Ec, auto &&...) {
            Result = Ec;
            Finished = true;
        };
    }

public:
    TConnection(std::string_view URL, const std::atomic<bool> *Cancel) : URL(URL), Cancel(Cancel) {}

    void Connect(const std::vector<tcp::endpoint> &Endpoints, const std::string &Where)
    {
        asio::async_connect(Socket, Endpoints, Handler());
        Await(HTTPConnectTimeout, "connecting to " + Where);
        if (Result)
            Fail(THTTPErrorKind::Connect, URL,
                 "could not connect to " + Where + ": " + Result.message());
        Socket.non_blocking(true);
    }

    void Send(const std::string &Request)
    {
        asio::async_write(Socket, asio::buffer(Request), Handler());
        Await(HTTPReadTimeout, "sending the request");
        if (Result)
            Fail(THTTPErrorKind::Connect, URL, "sending the request failed: " + Result.message());
    }

    // Reads what has arrived, waiting for it when nothing has; 0 at the end of the stream.
    std::size_t Receive(std::span<char> Into, std::size_t SoFar)
    {
        for (;;) {
            if (Cancelled())
                Fail(THTTPErrorKind::Cancelled, URL,
                     "cancelled after " + std::to_string(SoFar) + " bytes");
            boost::system::error_code Ec;
            const std::size_t Count = Socket.read_some(asio::buffer(Into.data(), Into.size()), Ec);
            if (!Ec)
                return Count;
            if (Ec == asio::error::eof)
                return 0;
            if (Ec != asio::error::would_block && Ec != asio::error::try_again)
                Fail(THTTPErrorKind::Connect, URL,
                     "reading failed after " + std::to_string(SoFar) + " bytes: " + Ec.message());
            Socket.async_wait(tcp::socket::wait_read, Handler());
            Await(HTTPReadTimeout, "waiting for data after " + std::to_string(SoFar) + " bytes");
            if (Result)
                Fail(THTTPErrorKind::Connect, URL,
                     "reading failed after " + std::to_string(SoFar) +
                         " bytes: " + Result.message());
        }
    }

private:
    bool Cancelled() const { return Cancel && Cancel->load(); }

    void Await(std::chrono::milliseconds Limit, const std::string &Doing)
    {
        const auto Deadline = TSteadyClock::now() + Limit;
        Io.restart();
        while (!Finished) {
            if (Cancelled())
                Abort(THTTPErrorKind::Cancelled, "cancelled while " + Doing);
            const auto Now = TSteadyClock::now();
            if (Now >= Deadline)
                Abort(THTTPErrorKind::TimeOut,
                      Doing + " took longer than " + std::to_string(Limit.count()) + " ms");
            Io.run_one_for(std::min<TSteadyClock::duration>(Deadline - Now, PollInterval));
        }
        Finished = false;
    }

    [[noreturn]] void Abort(THTTPErrorKind Kind, const std::string &Why)
    {
        boost::system::error_code Ignored;
        Socket.close(Ignored);
        while (!Finished)
            Io.run_one();
        Fail(Kind, URL, Why);
    }

    std::string_view URL;
    const std::atomic<bool> *Cancel;
    asio::io_context Io{1};
    tcp::socket Socket{Io};
    bool Finished = false;
    boost::system::error_code Result;
};

// The lookup runs on a thread of its own that the caller may leave behind: a cancelled Get
// must not wait for a resolver that can take many seconds. The thread touches only the
// shared state and the C library.
struct TLookup
{
    std::mutex Mutex;
    std::condition_variable Finished;
    bool Done = false;
    int Status = 0;
    std::vector<tcp::endpoint> Endpoints;
};

std::vector<tcp::endpoint> Resolve(const TTarget &Target, std::string_view URL,
                                   const std::atomic<bool> *Cancel)
{
    std::string Name = Target.Host;
    if (Name.starts_with('['))
        Name = Name.substr(1, Name.size() - 2);
    boost::system::error_code NotNumeric;
    const asio::ip::address Address = asio::ip::make_address(Name, NotNumeric);
    if (!NotNumeric)
        return {tcp::endpoint(Address, Target.Port)};

    auto Lookup = std::make_shared<TLookup>();
    std::thread([Lookup, Name] {
        addrinfo Hints{};
        Hints.ai_family = AF_UNSPEC;
        Hints.ai_socktype = SOCK_STREAM;
        Hints.ai_flags = AI_ADDRCONFIG;
        addrinfo *List = nullptr;
        int Status = getaddrinfo(Name.c_str(), nullptr, &Hints, &List);
        std::vector<tcp::endpoint> Endpoints;
        try {
            for (const addrinfo *A = List; Status == 0 && A; A = A->ai_next) {
                if (A->ai_family != AF_INET && A->ai_family != AF_INET6)
                    continue;
                tcp::endpoint Endpoint;
                std::memcpy(Endpoint.data(), A->ai_addr, A->ai_addrlen);
                Endpoint.resize(A->ai_addrlen);
                Endpoints.push_back(Endpoint);
            }
        } catch (const std::exception &) {
            Status = EAI_MEMORY;
        }
        if (List)
            freeaddrinfo(List);
        std::lock_guard Lock(Lookup->Mutex);
        Lookup->Status = Status;
        Lookup->Endpoints = std::move(Endpoints);
        Lookup->Done = true;
        Lookup->Finished.notify_all();
    }).detach();

    std::unique_lock Lock(Lookup->Mutex);
    while (!Lookup->Done) {
        if (Cancel && Cancel->load())
            Fail(THTTPErrorKind::Cancelled, URL, "cancelled during the host-name lookup");
        Lookup->Finished.wait_for(Lock, PollInterval);
    }
    if (Lookup->Status != 0)
        Fail(THTTPErrorKind::Resolve, URL,
             "the host " + Printable(Name) + " was not found: " + gai_strerror(Lookup->Status));
    if (Lookup->Endpoints.empty())
        Fail(THTTPErrorKind::Resolve, URL, "the host " + Printable(Name) + " has no address");
    for (tcp::endpoint &Endpoint : Lookup->Endpoints)
        Endpoint.port(Target.Port);
    return Lookup->Endpoints;
}

} // namespace

std::string HTTPRequest(std::string_view URL, std::string_view CookieHeader)
{
    return BuildRequest(ParseURL(URL), CookieHeader);
}

std::string HTTPResponseBody(std::string_view Raw, std::string_view URL, TCookieStore &Cookies,
                             std::size_t PieceSize)
{
    const TTarget Target = ParseURL(URL);
    TResponseReader Reader(URL, Cookies, Target);
    PieceSize = std::max<std::size_t>(PieceSize, 1);
    while (!Raw.empty() && !Reader.Complete()) {
        const std::span<char> Space = Reader.Space();
        const std::size_t Count = std::min({Raw.size(), PieceSize, Space.size()});
        std::memcpy(Space.data(), Raw.data(), Count);
        Raw.remove_prefix(Count);
        Reader.Received(Count);
    }
    Reader.Ended();
    return Reader.TakeBody();
}

std::string THTTPClient::Get(std::string_view URL, const std::atomic<bool> *Cancel)
{
    const TTarget Target = ParseURL(URL);
    const std::string Request =
        BuildRequest(Target, Cookies.Header(Target.Host, Target.Path(), CookieNow()));
    TConnection Connection(URL, Cancel);
    Connection.Connect(Resolve(Target, URL, Cancel), Target.HostHeader());
    Connection.Send(Request);
    TResponseReader Reader(URL, Cookies, Target);
    while (!Reader.Complete()) {
        const std::size_t Count = Connection.Receive(Reader.Space(), Reader.BytesSoFar());
        if (Count == 0) {
            Reader.Ended();
            break;
        }
        Reader.Received(Count);
    }
    return Reader.TakeBody();
}
