// The GET of a large body over loopback, beside what the fixture server can deliver to a
// reader that keeps nothing, and the response handling alone on bytes already in memory.
//
//   bench_http                  the benchmarks, against a fixture server of their own
//   bench_http --get URL        one GET, for timing the whole process beside curl:
//     /usr/bin/time -v bench_http --get URL
//     /usr/bin/time -v curl -s -o /dev/null URL
#include "FixtureServer.h"
#include "HTTPClient.h"

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t BodyBytes = 50 * 1000 * 1000;

TFixtureServer &Server()
{
    static TFixtureServer Instance;
    return Instance;
}

std::string BigURL(std::string_view Transfer)
{
    return Server().BaseURL() + "/big?bytes=" + std::to_string(BodyBytes) +
           "&transfer=" + std::string(Transfer);
}

void BM_Get(benchmark::State &State, std::string_view Transfer)
{
    const std::string URL = BigURL(Transfer);
    THTTPClient Client;
    Client.Get(URL); // the server builds its body on the first request
    for (auto _ : State) {
        std::string Body = Client.Get(URL);
        benchmark::DoNotOptimize(Body.data());
        if (Body.size() != BodyBytes)
            State.SkipWithError("short body");
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * BodyBytes));
}
BENCHMARK_CAPTURE(BM_Get, ContentLength, "length")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Get, Chunked, "chunked")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Get, UntilClose, "close")->Unit(benchmark::kMillisecond)->UseRealTime();

// The server's side of the race: a reader that drops every byte into one small buffer, with
// the connection's close marking the end. If it is not clearly faster than BM_Get, the server
// would be what the GET's figure measures.
void BM_ServerAlone(benchmark::State &State)
{
    namespace asio = boost::asio;
    const std::string Request = "GET /big?bytes=" + std::to_string(BodyBytes) +
                                "&transfer=close HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    asio::io_context Io;
    const asio::ip::tcp::endpoint Where(asio::ip::make_address("127.0.0.1"), Server().Port());
    std::vector<char> Sink(256 * 1024);
    std::size_t Received = 0;
    for (auto _ : State) {
        asio::ip::tcp::socket Socket(Io);
        Socket.connect(Where);
        asio::write(Socket, asio::buffer(Request));
        boost::system::error_code Ec;
        Received = 0;
        while (!Ec)
            Received += Socket.read_some(asio::buffer(Sink), Ec);
    }
    if (Received < BodyBytes)
        State.SkipWithError("short answer");
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * BodyBytes));
}
BENCHMARK(BM_ServerAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The response handling without a socket: framing and the copy into the body.
void BM_ResponseBody(benchmark::State &State)
{
    const std::string Raw = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(BodyBytes) +
                            "\r\n\r\n" + FixtureBigBody(BodyBytes);
    TCookieStore Cookies;
    for (auto _ : State) {
        std::string Body = HTTPResponseBody(Raw, "http://127.0.0.1/big", Cookies, 256 * 1024);
        benchmark::DoNotOptimize(Body.data());
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * BodyBytes));
}
BENCHMARK(BM_ResponseBody)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--get") {
        try {
            THTTPClient Client;
            std::printf("%zu bytes\n", Client.Get(argv[2]).size());
            return 0;
        } catch (const THTTPError &Error) {
            std::fprintf(stderr, "%s\n", Error.what());
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
