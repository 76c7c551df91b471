/*
 * Gives TStringList its checked element access and its line splitter, which adds each line in
 * turn.
 */
#include "StringList.h"

#include <stdexcept>

void TStringList::CheckIndex(int Index) const
{
    // Count() covers only the kept lines, so room left by Clear is out of range too.
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
}

std::string &TStringList::operator[](int Index)
{
    CheckIndex(Index);
    return FLines[static_cast<std::size_t>(Index)];
}

const std::string &TStringList::operator[](int Index) const
{
    CheckIndex(Index);
    return FLines[static_cast<std::size_t>(Index)];
}

void TStringList::SetText(std::string_view Text)
{
    Clear();
    const char *P = Text.data();
    const char *const End = P + Text.size();
    while (P != End && *P != '\0') {
        const char *Start = P;
        while (P != End && *P != '\r' && *P != '\n' && *P != '\0')
            ++P;
        Add(std::string_view(Start, static_cast<std::size_t>(P - Start)));
        // Only CR then LF joins into one break: "a\n\rb" gives "a", "", "b".
        if (P != End && *P == '\r')
            ++P;
        if (P != End && *P == '\n')
            ++P;
    }
}
