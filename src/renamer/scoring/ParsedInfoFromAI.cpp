#include "renamer/scoring/ParsedInfoFromAI.h"

#include "core/text/StrictParsing.h"

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

bool isAsciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<qint64> asciiNumber(QStringView text)
{
    if (text.isEmpty() || !isAsciiDigits(text))
        return std::nullopt;
    return text::parseInteger(text);
}

// The season text is read as written: a leading blank or "S" means no season. The run is taken
// over every kind of number character, so "²" or an Arabic-Indic digit ends the season as none
// instead of being skipped.
std::optional<qint64> leadingNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QList<uint> codePoints = text->toUcs4();
    const auto end = std::find_if(codePoints.cbegin(), codePoints.cend(),
                                  [](uint u) { return !QChar::isNumber(char32_t(u)); });
    const auto prefix = reinterpret_cast<const char32_t *>(codePoints.constData());
    return asciiNumber(QString::fromUcs4(prefix, end - codePoints.cbegin()));
}

std::optional<int> asInt(std::optional<qint64> value)
{
    if (!value || *value < std::numeric_limits<int>::min()
        || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

} // namespace

std::pair<std::optional<qint64>, std::optional<qint64>>
parseEpisodeRange(const std::optional<QString> &text)
{
    if (!text)
        return {};
    const QString trimmed = text->trimmed();
    QList<qint64> numbers;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= trimmed.size() && numbers.size() < 2; ++i) {
        if (i < trimmed.size() && trimmed.at(i).isDigit())
            continue;
        if (const auto number = asciiNumber(QStringView(trimmed).mid(start, i - start)))
            numbers.append(*number);
        start = i + 1;
    }
    if (numbers.isEmpty())
        return {};
    const qint64 first = numbers.at(0);
    if (numbers.size() == 1)
        return {first, std::nullopt};
    const qint64 second = numbers.at(1);
    if (first < second)
        return {first, second};
    const QString firstDigits = QString::number(first);
    const QString secondDigits = QString::number(second);
    if (first == second || secondDigits.size() >= firstDigits.size())
        return {first, std::nullopt};
    // Same digit count as `first`, so it always fits.
    const qint64 completed =
        text::parseInteger(firstDigits.left(firstDigits.size() - secondDigits.size())
                           + secondDigits)
            .value_or(0);
    if (completed > first)
        return {first, completed};
    return {first, std::nullopt};
}

ParsedInfo parsedInfoFromAI(const AICleanupResult &aiParsed)
{
    ParsedInfo parsed;
    parsed.title = aiParsed.title;
    parsed.year = aiParsed.year;
    parsed.season = asInt(leadingNumber(aiParsed.season));
    const auto [episode, endEpisode] = parseEpisodeRange(aiParsed.episode);
    parsed.episode = asInt(episode);
    parsed.endEpisode = asInt(endEpisode);
    parsed.episodeTitle = aiParsed.episodeTitle;
    parsed.mediaType = aiParsed.type == u"movie"_s ? MediaType::movie : MediaType::series;
    return parsed;
}

} // namespace kivora
