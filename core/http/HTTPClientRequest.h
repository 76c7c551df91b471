// The GET's first part, shared by its response reader and its transport: the URL read into
// where the request goes, the request's bytes, and the error that every part throws.
#pragma once

#include "HTTPError.h"

#include <string>
#include <string_view>

struct TGetTarget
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

// Throws THTTPError (BadURL, HTTPS, UnsupportedScheme) for a URL that is not fetched.
TGetTarget ParseGetURL(std::string_view URL);

std::string BuildGetRequest(const TGetTarget &Target, std::string_view CookieHeader);

// Throws the GET's THTTPError: its message is "GET <URL>: " and What, with a control
// character of the URL shown as "?".
[[noreturn]] void FailGet(THTTPFailure Failure, std::string_view What);
[[noreturn]] void FailGet(THTTPErrorKind Kind, std::string_view URL, std::string_view What);
