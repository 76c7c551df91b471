// The GET's transport: the host-name lookup, the connection and its waits on Asio, and
// THTTPClient::Get, which runs the request and the response reader over them.
#include "HTTPClient.h"
#include "HTTPClientRequest.h"
#include "HTTPClientResponse.h"
#include "Text.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <thread>
#include <vector>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using TSteadyClock = std::chrono::steady_clock;

namespace {

// How often a waiting Get looks at its cancel flag.
constexpr std::chrono::milliseconds PollInterval{50};

// One connection of a Get. Every wait runs the I/O context in short slices, so that a cancel
// request ends it promptly; a wait that ends early closes the socket, which finishes the
// pending operation before the exception leaves.
class TGetConnection
{
    // Completes any of the operations below; defined first, as its type is deduced.
    auto Handler()
    {
        return [this](boost::system::error_code Ec, auto &&...) {
            FResult = Ec;
            FFinished = true;
        };
    }

public:
    TGetConnection(std::string_view URL, const std::atomic<bool> *Cancel)
        : FURL(URL), FCancel(Cancel)
    {}

    void Connect(const std::vector<tcp::endpoint> &Endpoints, const std::string &Where)
    {
        asio::async_connect(FSocket, Endpoints, Handler());
        Await(HTTPConnectTimeout, "connecting to " + Where);
        if (FResult)
            FailGet(THTTPErrorKind::Connect, FURL,
                    "could not connect to " + Where + ": " + FResult.message());
        FSocket.non_blocking(true);
    }

    void Send(const std::string &Request)
    {
        asio::async_write(FSocket, asio::buffer(Request), Handler());
        Await(HTTPReadTimeout, "sending the request");
        if (FResult)
            FailGet(THTTPErrorKind::Connect, FURL,
                    "sending the request failed: " + FResult.message());
    }

    // Reads what has arrived, waiting for it when nothing has; 0 at the end of the stream.
    std::size_t Receive(asio::mutable_buffer Into, std::size_t SoFar)
    {
        for (;;) {
            if (Cancelled())
                FailGet(THTTPErrorKind::Cancelled, FURL,
                        "cancelled after " + std::to_string(SoFar) + " bytes");
            boost::system::error_code Ec;
            const std::size_t Count = FSocket.read_some(Into, Ec);
            if (!Ec)
                return Count;
            if (Ec == asio::error::eof)
                return 0;
            if (Ec != asio::error::would_block && Ec != asio::error::try_again)
                ReadFailed(SoFar, Ec);
            FSocket.async_wait(tcp::socket::wait_read, Handler());
            Await(HTTPReadTimeout, "waiting for data after " + std::to_string(SoFar) + " bytes");
            if (FResult)
                ReadFailed(SoFar, FResult);
        }
    }

private:
    bool Cancelled() const { return FCancel && FCancel->load(); }

    [[noreturn]] void ReadFailed(std::size_t SoFar, const boost::system::error_code &Ec) const
    {
        FailGet(THTTPErrorKind::Connect, FURL,
                "reading failed after " + std::to_string(SoFar) + " bytes: " + Ec.message());
    }

    void Await(std::chrono::milliseconds Limit, const std::string &Doing)
    {
        const auto Deadline = TSteadyClock::now() + Limit;
        FIo.restart();
        while (!FFinished) {
            if (Cancelled())
                Abort(THTTPErrorKind::Cancelled, "cancelled while " + Doing);
            const auto Now = TSteadyClock::now();
            if (Now >= Deadline)
                Abort(THTTPErrorKind::TimeOut,
                      Doing + " took longer than " + std::to_string(Limit.count()) + " ms");
            FIo.run_one_for(std::min<TSteadyClock::duration>(Deadline - Now, PollInterval));
        }
        FFinished = false;
    }

    [[noreturn]] void Abort(THTTPErrorKind Kind, const std::string &Why)
    {
        boost::system::error_code Ignored;
        FSocket.close(Ignored);
        while (!FFinished)
            FIo.run_one();
        FailGet(Kind, FURL, Why);
    }

    std::string_view FURL;
    const std::atomic<bool> *FCancel;
    asio::io_context FIo{1};
    tcp::socket FSocket{FIo};
    bool FFinished = false;
    boost::system::error_code FResult;
};

// The lookup runs on a thread of its own that the caller may leave behind: a cancelled Get
// must not wait for a resolver that can take many seconds. The thread touches only the
// shared state and the C library.
struct THostLookup
{
    std::mutex Mutex;
    std::condition_variable Finished;
    bool Done = false;
    int Status = 0;
    std::vector<tcp::endpoint> Endpoints;
};

std::vector<tcp::endpoint> Resolve(const TGetTarget &Target, std::string_view URL,
                                   const std::atomic<bool> *Cancel)
{
    std::string Name = Target.Host;
    if (Name.starts_with('['))
        Name = Name.substr(1, Name.size() - 2);
    boost::system::error_code NotNumeric;
    const asio::ip::address Address = asio::ip::make_address(Name, NotNumeric);
    if (!NotNumeric)
        return {tcp::endpoint(Address, Target.Port)};

    auto Lookup = std::make_shared<THostLookup>();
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
            FailGet(THTTPErrorKind::Cancelled, URL, "cancelled during the host-name lookup");
        Lookup->Finished.wait_for(Lock, PollInterval);
    }
    if (Lookup->Status != 0)
        FailGet(THTTPErrorKind::Resolve, URL,
                "the host " + Printable(Name) + " was not found: " + gai_strerror(Lookup->Status));
    if (Lookup->Endpoints.empty())
        FailGet(THTTPErrorKind::Resolve, URL, "the host " + Printable(Name) + " has no address");
    for (tcp::endpoint &Endpoint : Lookup->Endpoints)
        Endpoint.port(Target.Port);
    return Lookup->Endpoints;
}

} // namespace

std::string THTTPClient::Get(std::string_view URL, const std::atomic<bool> *Cancel,
                             THTTPAnswerHeader *Header)
{
    const TGetTarget Target = ParseGetURL(URL);
    const std::string Request =
        BuildGetRequest(Target, FCookies.Header(Target.Host, Target.Path(), CookieNow()));
    TGetConnection Connection(URL, Cancel);
    Connection.Connect(Resolve(Target, URL, Cancel), Target.HostHeader());
    Connection.Send(Request);
    TGetResponseReader Reader(URL, FCookies, Target, Header);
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
