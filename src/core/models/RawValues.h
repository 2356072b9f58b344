#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace kivora {

// The raw values of an enumeration that is stored or exchanged as text, in one table.
// Lookup is exact and case-sensitive, as stored values were written by this table.
template<typename Enum, std::size_t N>
class RawValues
{
public:
    constexpr explicit RawValues(std::array<std::pair<Enum, QStringView>, N> rows)
        : m_rows(rows)
    { }

    QString toString(Enum value) const
    {
        for (const auto &[candidate, raw] : m_rows) {
            if (candidate == value)
                return raw.toString();
        }
        return {};
    }

    std::optional<Enum> fromString(QStringView raw) const
    {
        for (const auto &[candidate, text] : m_rows) {
            if (text == raw)
                return candidate;
        }
        return std::nullopt;
    }

private:
    std::array<std::pair<Enum, QStringView>, N> m_rows;
};

} // namespace kivora
