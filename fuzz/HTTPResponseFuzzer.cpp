// The GET's response handling on arbitrary bytes. The first byte sets the size of the pieces
// in which the rest arrives (0: all at once); the outcome (the body, or the failure's kind and
// facts) must not depend on it, a body can never be longer than what arrived, a failure's
// facts never claim more than arrived, and both runs must leave the same cookies behind.
// One freedom: a header that is both garbled and cut short may fail as either, since Beast
// looks at an unfinished header only when it arrives in one read.
#include "HTTPClient.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view URL = "http://www.fuzz.example/dir/page.html";

struct TOutcome
{
    std::optional<std::string> Body; // none: it failed
    THTTPFailure Failure;

    bool operator==(const TOutcome &Other) const
    {
        const THTTPFailure &A = Failure, &B = Other.Failure;
        const auto InHeader = [](const THTTPFailure &F) {
            return F.Status == 0 &&
                   (F.Kind == THTTPErrorKind::Malformed || F.Kind == THTTPErrorKind::CutShort);
        };
        const bool SameKind = A.Kind == B.Kind || (InHeader(A) && InHeader(B));
        return Body == Other.Body && SameKind && A.URL == B.URL && A.Status == B.Status &&
               A.Reason == B.Reason && A.Location == B.Location && A.Server == B.Server &&
               A.RetryAfter == B.RetryAfter && A.CfMitigated == B.CfMitigated &&
               A.BodyBytes == B.BodyBytes && A.ContentLength == B.ContentLength;
    }
};

TOutcome Outcome(std::string_view Raw, std::size_t PieceSize, TCookieStore &Cookies)
{
    try {
        return {HTTPResponseBody(Raw, URL, Cookies, PieceSize), {}};
    } catch (const THTTPError &Error) {
        return {std::nullopt, Error.Failure()};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const std::string_view Raw(reinterpret_cast<const char *>(Data) + 1, Size - 1);
    const std::size_t PieceSize = Data[0] == 0 ? Raw.size() : Data[0];

    TCookieStore AtOnce, InPieces;
    const auto Whole = Outcome(Raw, Raw.size(), AtOnce);
    const auto Pieces = Outcome(Raw, PieceSize, InPieces);
    if (!(Whole == Pieces))
        std::abort();
    if (Whole.Body && Whole.Body->size() > Raw.size())
        std::abort();
    const THTTPFailure &Failure = Whole.Failure;
    if (!Whole.Body && (Failure.URL != URL || Failure.BodyBytes > Raw.size() ||
                        Failure.Reason.size() > Raw.size() || Failure.Location.size() > Raw.size()))
        std::abort();
    // The earliest time: every stored cookie is still alive, whenever its Max-Age was counted.
    const TCookieTime Early = TCookieTime::min() + std::chrono::seconds(1);
    for (const char *Host : {"www.fuzz.example", "fuzz.example", "other.example"})
        for (const char *Path : {"/", "/dir", "/dir/page.html", "/other"})
            if (Whole.Body &&
                AtOnce.Header(Host, Path, Early) != InPieces.Header(Host, Path, Early))
                std::abort();
    return 0;
}
