// FetchPage as a command, to time as a whole process against curl's command line tool; it
// links nothing but the core, as curl links nothing but libcurl, so that the comparison is of
// the fetches and not of what else the programs load:
//   sorvane-fixture-server --port 47700 [--tls]   (with --tls it prints its CA file)
//   /usr/bin/time -v fetch_page URL        beside   /usr/bin/time -v curl -s -o /dev/null URL
//   with URL http://127.0.0.1:47700/big?bytes=50000000; over https, the CA file as
//   fetch_page's second argument and curl's --cacert.
// It prints the body's size, or the error.
#include "HTTPError.h"
#include "PageFetch.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s URL [CAFILE]\n", argv[0]);
        return 2;
    }
    try {
        const TFetchedPage Page = FetchPage(argv[1], {.CAFile = argc == 3 ? argv[2] : ""});
        std::printf("%zu bytes\n", Page.Body.size());
        return 0;
    } catch (const THTTPError &Error) {
        std::fprintf(stderr, "%s\n", Error.what());
        return 1;
    }
}
