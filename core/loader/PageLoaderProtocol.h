// The messages between the window and its page loader, the helper program that hosts the
// browser. The window writes to the helper's standard input, the helper to its standard output;
// nothing else goes over these pipes.
//
// A message on the wire:
//   4 bytes   length of the rest, unsigned, most significant byte first; at most MaxMessageBytes
//   1 byte    protocol version, PageLoaderProtocolVersion
//   1 byte    kind: the message's index in TPageLoaderMessage below (Hello is 0)
//   fields    in the order the message declares them:
//               text      4-byte length as above, then that many bytes (UTF-8)
//               whole     4 bytes, two's complement, most significant byte first
//               id        4 bytes, unsigned, as a length
//               yes/no    1 byte, 0 or 1
//               maybe     a yes/no; when yes, the value follows
//               choice    1 byte, one of the enumeration's values
// The length covers exactly version, kind and fields. Anything else (another version, an unknown
// kind, a field that runs past the length, bytes left over, a yes/no or a choice out of its
// range, a length over the limit) is malformed, and the side that reads it ends the
// conversation: the helper quits, the window ends the helper and fails what it asked.
// A message of another version is refused as TProtocolVersionError, which names both versions:
// the first message, the helper's Hello, is where a helper of another build shows itself.
//
// The conversation: the helper says Hello once its browser is ready to load (at once when it
// cannot run the browser). Every request carries an id of the window's choosing, and every
// answer names the request it answers:
//   Navigate       answered by a LoadEnd when the load ends, unless a newer Navigate supersedes
//                  it first; failed loads are answered too, with the reason.
//   RequestBody    answered by one Body.
//   RejectConsent  answered by one ConsentAnswer; when the page held something to press, the
//                  navigation that the press starts ends in a LoadEnd with the same id.
//   Render         answered by one Rendered (TPageRenderer, on a profile of its own).
// A load that the page starts by itself ends in a LoadEnd with the id of the request whose load
// it follows; the window drops every answer for a request it no longer waits for.
// ShowPage, HidePage and Quit are not answered. Closing the helper's input is a Quit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

inline constexpr std::uint8_t PageLoaderProtocolVersion = 2;
inline constexpr std::size_t MaxMessageBytes = 64 * 1024 * 1024;

using TRequestId = std::uint32_t;

// Each message lists its fields once, in Fields, for both writing and reading.
struct THello
{
    static auto Fields(auto &) { return std::tie(); }
    bool operator==(const THello &) const = default;
};

struct TNavigate
{
    TRequestId Id = 0;
    std::string URL;
    static auto Fields(auto &M) { return std::tie(M.Id, M.URL); }
    bool operator==(const TNavigate &) const = default;
};

// How a load ended, as the browser saw it.
struct TLoadEnd
{
    TRequestId Id = 0;
    bool Failed = false;
    std::string FinalURL; // the document's address after redirects
    int HTTPStatus = 0;   // of the main document; 0 when the browser does not tell it
    std::string Title;
    std::string FailureReason; // empty when the load succeeded
    static auto Fields(auto &M)
    {
        return std::tie(M.Id, M.Failed, M.FinalURL, M.HTTPStatus, M.Title, M.FailureReason);
    }
    bool operator==(const TLoadEnd &) const = default;
};

struct TRequestBody
{
    TRequestId Id = 0;
    static auto Fields(auto &M) { return std::tie(M.Id); }
    bool operator==(const TRequestBody &) const = default;
};

// The body's outer HTML, or none with the reason (no body, a null value).
struct TBody
{
    TRequestId Id = 0;
    std::optional<std::string> HTML;
    std::string Problem;
    static auto Fields(auto &M) { return std::tie(M.Id, M.HTML, M.Problem); }
    bool operator==(const TBody &) const = default;
};

struct TShowPage
{
    static auto Fields(auto &) { return std::tie(); }
    bool operator==(const TShowPage &) const = default;
};

struct THidePage
{
    static auto Fields(auto &) { return std::tie(); }
    bool operator==(const THidePage &) const = default;
};

// Refuse the cookie consent that the loaded page asks for.
struct TRejectConsent
{
    TRequestId Id = 0;
    static auto Fields(auto &M) { return std::tie(M.Id); }
    bool operator==(const TRejectConsent &) const = default;
};

// Whether the page held a consent form or dialog to answer.
struct TConsentAnswer
{
    TRequestId Id = 0;
    bool Found = false;
    static auto Fields(auto &M) { return std::tie(M.Id, M.Found); }
    bool operator==(const TConsentAnswer &) const = default;
};

struct TQuit
{
    static auto Fields(auto &) { return std::tie(); }
    bool operator==(const TQuit &) const = default;
};

// Render URL as the browser shows it after its scripts ran; as a phone when Phone is set.
struct TRender
{
    TRequestId Id = 0;
    std::string URL;
    bool Phone = false;
    static auto Fields(auto &M) { return std::tie(M.Id, M.URL, M.Phone); }
    bool operator==(const TRender &) const = default;
};

// Why a render gave no document. The last value is the count, for the wire's check.
enum class TRenderFailure : std::uint8_t
{
    None,
    TimedOut,        // nothing had loaded when the time was up
    RendererCrashed, // the page's renderer process ended
    RefusedScheme,   // the page or its navigation used a scheme other than http and https
    LoadFailed,      // the browser could not load the page
    TooLarge,        // the document is larger than a message may be
    HelperNotRunning,
    Count
};

// A render's answer: the document's outer HTML once the network had been quiet, or what it
// held at the time limit (CutShort), or no document and the failure with its reason.
struct TRendered
{
    TRequestId Id = 0;
    std::string FinalURL;
    int HTTPStatus = 0; // of the main document; 0 when the browser does not tell it
    std::optional<std::string> HTML;
    bool CutShort = false;
    TRenderFailure Failure = TRenderFailure::None;
    std::string FailureReason;
    static auto Fields(auto &M)
    {
        return std::tie(M.Id, M.FinalURL, M.HTTPStatus, M.HTML, M.CutShort, M.Failure,
                        M.FailureReason);
    }
    bool operator==(const TRendered &) const = default;
};

// The order is the wire's kind numbering: new messages go at the end, and a change of a
// message's fields raises PageLoaderProtocolVersion.
using TPageLoaderMessage =
    std::variant<THello, TNavigate, TLoadEnd, TRequestBody, TBody, TShowPage, THidePage,
                 TRejectConsent, TConsentAnswer, TQuit, TRender, TRendered>;

class TProtocolError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A message of a version that this side does not speak.
class TProtocolVersionError : public TProtocolError
{
public:
    TProtocolVersionError(std::uint8_t Spoken, std::uint8_t Expected);
    std::uint8_t Spoken;
    std::uint8_t Expected;
};

// The message as it goes on the wire. Throws TProtocolError when it would exceed the limit.
std::string EncodeMessage(const TPageLoaderMessage &Message);

// Collects the bytes of a stream and takes whole messages out of it in order.
class TMessageReader
{
public:
    void Append(std::string_view Bytes);

    // The next whole message, or nothing until more bytes arrive. Throws TProtocolError on a
    // malformed message (TProtocolVersionError for one of another version), and on a length
    // over the limit as soon as the length is read; the stream is then unusable.
    std::optional<TPageLoaderMessage> Next();

private:
    std::string FBuffer;
    std::size_t FStart = 0; // bytes of FBuffer already taken
};
