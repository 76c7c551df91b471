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
//               yes/no    1 byte, 0 or 1
//               maybe     a yes/no; when yes, the value follows
// The length covers exactly version, kind and fields. Anything else (another version, an unknown
// kind, a field that runs past the length, bytes left over, a yes/no other than 0 or 1, a
// length over the limit) is malformed, and the side that reads it ends the conversation: the
// helper quits, the window ends the helper and fails the load in progress.
//
// The conversation: the helper says Hello once its browser is ready to load (at once when it
// cannot run the browser). Each Navigate is answered by a LoadEnd when the load ends, unless a
// newer Navigate supersedes it; the failed loads are answered too, with the reason. RequestBody
// is answered by one Body, RejectConsent by one ConsentAnswer, in the order they were asked.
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

inline constexpr std::uint8_t PageLoaderProtocolVersion = 1;
inline constexpr std::size_t MaxMessageBytes = 64 * 1024 * 1024;

// Each message lists its fields once, in Fields, for both writing and reading.
struct THello
{
    static auto Fields(auto &) { return std::tie(); }
    bool operator==(const THello &) const = default;
};

struct TNavigate
{
    std::string URL;
    static auto Fields(auto &M) { return std::tie(M.URL); }
    bool operator==(const TNavigate &) const = default;
};

// How a load ended, as the browser saw it.
struct TLoadEnd
{
    bool Failed = false;
    std::string FinalURL; // the document's address after redirects
    int HTTPStatus = 0;   // of the main document; 0 when the browser does not tell it
    std::string Title;
    std::string FailureReason; // empty when the load succeeded
    static auto Fields(auto &M)
    {
        return std::tie(M.Failed, M.FinalURL, M.HTTPStatus, M.Title, M.FailureReason);
    }
    bool operator==(const TLoadEnd &) const = default;
};

struct TRequestBody
{
    static auto Fields(auto &) { return std::tie(); }
    bool operator==(const TRequestBody &) const = default;
};

// The body's outer HTML, or none with the reason (no body, a null value).
struct TBody
{
    std::optional<std::string> HTML;
    std::string Problem;
    static auto Fields(auto &M) { return std::tie(M.HTML, M.Problem); }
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
    static auto Fields(auto &) { return std::tie(); }
    bool operator==(const TRejectConsent &) const = default;
};

// Whether the page held a consent form or dialog to answer.
struct TConsentAnswer
{
    bool Found = false;
    static auto Fields(auto &M) { return std::tie(M.Found); }
    bool operator==(const TConsentAnswer &) const = default;
};

struct TQuit
{
    static auto Fields(auto &) { return std::tie(); }
    bool operator==(const TQuit &) const = default;
};

// The order is the wire's kind numbering: new messages go at the end, and a change of a
// message's fields raises PageLoaderProtocolVersion.
using TPageLoaderMessage = std::variant<THello, TNavigate, TLoadEnd, TRequestBody, TBody, TShowPage,
                                        THidePage, TRejectConsent, TConsentAnswer, TQuit>;

class TProtocolError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The message as it goes on the wire. Throws TProtocolError when it would exceed the limit.
std::string EncodeMessage(const TPageLoaderMessage &Message);

// Collects the bytes of a stream and takes whole messages out of it in order.
class TMessageReader
{
public:
    void Append(std::string_view Bytes);

    // The next whole message, or nothing until more bytes arrive. Throws TProtocolError on a
    // malformed message, and on a length over the limit as soon as the length is read; the
    // stream is then unusable.
    std::optional<TPageLoaderMessage> Next();

private:
    std::string FBuffer;
    std::size_t FStart = 0; // bytes of FBuffer already taken
};
