// FetchPage of a 50 MB body over loopback, over http and over https, beside curl's command
// line tool fetching the same URL from the same fixture server in the same run, timed by its
// own report so that starting its process does not count; and how long a cancel takes to end
// a fetch. The goal is at least 90% of curl's throughput. fetch_page makes the same
// comparison as whole processes.
#include "FixtureCertificates.h"
#include "FixtureServer.h"
#include "HTTPError.h"
#include "PageFetch.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

constexpr std::size_t BodyBytes = 50 * 1000 * 1000;

TFixtureCertificates &Certificates()
{
    static TFixtureCertificates Instance;
    return Instance;
}

TFixtureServer &Server(bool TLS)
{
    static TFixtureServer Plain;
    static TFixtureServer Secure(Certificates().ServerTLS());
    return TLS ? Secure : Plain;
}

std::string BigURL(bool TLS)
{
    return Server(TLS).BaseURL() + "/big?bytes=" + std::to_string(BodyBytes);
}

void BM_FetchPage(benchmark::State &State, bool TLS)
{
    const std::string URL = BigURL(TLS);
    const TFetchOptions Options{.CAFile = Certificates().CAFile()};
    FetchPage(URL, Options); // the server builds its body on the first request
    for (auto _ : State) {
        const TFetchedPage Page = FetchPage(URL, Options);
        benchmark::DoNotOptimize(Page.Body.data());
        if (Page.Body.size() != BodyBytes)
            State.SkipWithError("short body");
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * BodyBytes));
}
BENCHMARK_CAPTURE(BM_FetchPage, HTTP, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FetchPage, HTTPS, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// curl's own figure for its transfer (-w %{time_total}), so that starting its process does
// not count against it.
void BM_CurlCommand(benchmark::State &State, bool TLS)
{
    const std::string Command = "curl -s -o /dev/null -w '%{time_total}' --cacert " +
                                Certificates().CAFile() + " '" + BigURL(TLS) + "'";
    for (auto _ : State) {
        const std::unique_ptr<FILE, int (*)(FILE *)> Curl(popen(Command.c_str(), "r"), pclose);
        double Seconds = 0;
        if (!Curl || std::fscanf(Curl.get(), "%lf", &Seconds) != 1)
            State.SkipWithError("curl failed");
        State.SetIterationTime(Seconds);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * BodyBytes));
}
BENCHMARK_CAPTURE(BM_CurlCommand, HTTP, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CurlCommand, HTTPS, true)->UseManualTime()->Unit(benchmark::kMillisecond);

// From the cancel to FetchPage's return, for a fetch that waits for a body that stalled.
void BM_CancelLatency(benchmark::State &State)
{
    const std::string URL = Server(false).BaseURL() + "/stall";
    for (auto _ : State) {
        std::atomic<bool> Cancel = false;
        auto Fetch = std::async(std::launch::async, [&] {
            try {
                FetchPage(URL, {.Cancel = &Cancel});
            } catch (const THTTPError &) {
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // it waits by now
        const auto Start = std::chrono::steady_clock::now();
        Cancel = true;
        Fetch.get();
        State.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
}
BENCHMARK(BM_CancelLatency)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
