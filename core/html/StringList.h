// TStringList: the ordered list of text lines that the parser reads and fills and that the
// handlers use for their temporary lists.
//
// Lines are byte strings. Indexes count from 0; reading or writing outside 0..Count()-1
// throws std::out_of_range, so a caller's off-by-one never reads foreign memory.
// SetText splits a whole text into lines: CR LF, a lone CR and a lone LF each end a line
// (LF CR is two breaks), the break characters are dropped, a break at the very end adds no
// empty line, empty lines in the middle stay, and a NUL byte ends the text.
//
// Clear keeps the room of the lines it removes, and the lines added next take it over: a
// list that is refilled again and again, as the parser's results are, allocates nothing once
// it has held as many lines, each as long, as it is given now.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TStringList
{
public:
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = std::vector<std::string>::iterator;

    TStringList() = default;
    TStringList(std::initializer_list<std::string> Lines) : FLines(Lines), FCount(FLines.size()) {}
    // A copy takes the lines only, and an assignment copies them into the room it has.
    TStringList(const TStringList &Other)
        : FLines(Other.begin(), Other.end()), FCount(FLines.size())
    {}
    TStringList(TStringList &&Other) noexcept
        : FLines(std::move(Other.FLines)), FCount(std::exchange(Other.FCount, 0))
    {
        Other.FLines.clear();
    }
    TStringList &operator=(const TStringList &Other)
    {
        if (this != &Other) {
            Clear();
            for (const std::string &Line : Other)
                Add(std::string_view(Line));
        }
        return *this;
    }
    TStringList &operator=(TStringList &&Other) noexcept
    {
        if (this != &Other) {
            FLines = std::move(Other.FLines);
            FCount = std::exchange(Other.FCount, 0);
            Other.FLines.clear();
        }
        return *this;
    }
    ~TStringList() = default;

    void Add(std::string_view Line)
    {
        if (FCount < FLines.size())
            FLines[FCount].assign(Line);
        else
            FLines.emplace_back(Line);
        ++FCount;
    }
    void Add(const char *Line) { Add(std::string_view(Line)); }
    void Add(std::string &&Line)
    {
        if (FCount < FLines.size())
            FLines[FCount] = std::move(Line);
        else
            FLines.push_back(std::move(Line));
        ++FCount;
    }
    void Clear() { FCount = 0; }
    int Count() const { return static_cast<int>(FCount); }
    bool Empty() const { return FCount == 0; }

    std::string &operator[](int Index);
    const std::string &operator[](int Index) const;

    iterator begin() { return FLines.begin(); }
    iterator end() { return FLines.begin() + static_cast<std::ptrdiff_t>(FCount); }
    const_iterator begin() const { return FLines.begin(); }
    const_iterator end() const { return FLines.begin() + static_cast<std::ptrdiff_t>(FCount); }

    void SetText(std::string_view Text);

    friend bool operator==(const TStringList &A, const TStringList &B)
    {
        return std::equal(A.begin(), A.end(), B.begin(), B.end());
    }

private:
    void CheckIndex(int Index) const;

    std::vector<std::string> FLines; // the lines, then the room of removed ones
    std::size_t FCount = 0;
};
