// TStringList: the ordered list of text lines that the parser reads and fills and that the
// handlers use for their temporary lists.
//
// Lines are byte strings. Indexes count from 0; reading or writing outside 0..Count()-1
// throws std::out_of_range, so a caller's off-by-one never reads foreign memory.
// SetText splits a whole text into lines: CR LF, a lone CR and a lone LF each end a line
// (LF CR is two breaks), the break characters are dropped, a break at the very end adds no
// empty line, empty lines in the middle stay, and a NUL byte ends the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TStringList
{
public:
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = std::vector<std::string>::iterator;

    TStringList() = default;
    TStringList(std::initializer_list<std::string> Lines) : FLines(Lines) {}

    void Add(const std::string &Line) { FLines.push_back(Line); }
    void Add(std::string &&Line) { FLines.push_back(std::move(Line)); }
    void Clear() { FLines.clear(); }
    int Count() const { return static_cast<int>(FLines.size()); }
    bool Empty() const { return FLines.empty(); }

    std::string &operator[](int Index);
    const std::string &operator[](int Index) const;

    iterator begin() { return FLines.begin(); }
    iterator end() { return FLines.end(); }
    const_iterator begin() const { return FLines.begin(); }
    const_iterator end() const { return FLines.end(); }

    void SetText(std::string_view Text);

    friend bool operator==(const TStringList &, const TStringList &) = default;

private:
    void CheckIndex(int Index) const;

    std::vector<std::string> FLines;
};
