#pragma once

#include "core/JsonFields.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kivora {

// The AI parsing service's category of one release name. The raw values are the texts the service
// sends and log lines print.
enum class AICategory { MOVIE = 0, SERIES, ANIME_SERIES, ANIME_MOVIE, OVA, SPECIAL, UNKNOWN };

inline constexpr std::array<AICategory, 7> allAICategories {
    AICategory::MOVIE, AICategory::SERIES,  AICategory::ANIME_SERIES, AICategory::ANIME_MOVIE,
    AICategory::OVA,   AICategory::SPECIAL, AICategory::UNKNOWN,
};

inline QString toString(AICategory category)
{
    switch (category) {
    case AICategory::MOVIE:
        return QStringLiteral("MOVIE");
    case AICategory::SERIES:
        return QStringLiteral("SERIES");
    case AICategory::ANIME_SERIES:
        return QStringLiteral("ANIME_SERIES");
    case AICategory::ANIME_MOVIE:
        return QStringLiteral("ANIME_MOVIE");
    case AICategory::OVA:
        return QStringLiteral("OVA");
    case AICategory::SPECIAL:
        return QStringLiteral("SPECIAL");
    case AICategory::UNKNOWN:
        return QStringLiteral("UNKNOWN");
    }
    return {};
}

// Exact and case-sensitive: "anime_series" is no category.
inline std::optional<AICategory> aiCategoryFromString(QStringView raw)
{
    for (const AICategory category : allAICategories) {
        if (raw == toString(category))
            return category;
    }
    return std::nullopt;
}

// The kinds of special episode the service may name.
enum class AISpecialType { OVA = 0, ONA, SP, EXTRA, MOVIE, RECAP };

inline constexpr std::array<AISpecialType, 6> allAISpecialTypes {
    AISpecialType::OVA,   AISpecialType::ONA,   AISpecialType::SP,
    AISpecialType::EXTRA, AISpecialType::MOVIE, AISpecialType::RECAP,
};

inline QString toString(AISpecialType type)
{
    switch (type) {
    case AISpecialType::OVA:
        return QStringLiteral("OVA");
    case AISpecialType::ONA:
        return QStringLiteral("ONA");
    case AISpecialType::SP:
        return QStringLiteral("SP");
    case AISpecialType::EXTRA:
        return QStringLiteral("EXTRA");
    case AISpecialType::MOVIE:
        return QStringLiteral("MOVIE");
    case AISpecialType::RECAP:
        return QStringLiteral("RECAP");
    }
    return {};
}

inline std::optional<AISpecialType> aiSpecialTypeFromString(QStringView raw)
{
    for (const AISpecialType type : allAISpecialTypes) {
        if (raw == toString(type))
            return type;
    }
    return std::nullopt;
}

// The service's reading of one file name. The renamer reads it and never changes it.
struct AINormalizationResult
{
    QString inputFilename; // the name exactly as it was sent
    AICategory category = AICategory::UNKNOWN;
    std::optional<QString> canonicalTitle;
    std::optional<QString> year; // four digits, kept as text
    std::optional<int> season;
    std::optional<int> episodeStart;
    std::optional<int> episodeEnd;
    std::optional<QString> episodeTitle;

    bool operator==(const AINormalizationResult &) const = default;
};

// The answer to one classify-and-normalize job: one result per submitted file.
struct AINormalizationBatchResponse
{
    QList<AINormalizationResult> results;

    bool operator==(const AINormalizationBatchResponse &) const = default;
};

// The answer of a single-name clean-up. Season and episode are text here; two keys are spelled in
// snake_case and the record is read and written without key conversion.
struct AICleanupResult
{
    QString title;
    std::optional<QString> year;
    QString type;
    std::optional<QString> season;
    std::optional<QString> episode;
    std::optional<QString> episodeTitle; // "episode_title"
    bool isSpecial = false; // "is_special"
    std::optional<QString> resolution;

    bool operator==(const AICleanupResult &) const = default;
};

struct OpenAIRenameSuggestion
{
    QString mediaType;
    qint64 tmdbId = 0;
    QString title;
    QString year;
    QString suggestedFilename;
    double confidence = 0;
    std::optional<QString> notes;

    bool operator==(const OpenAIRenameSuggestion &) const = default;
};

// JSON coding. The batch answer is read by the AI client with snake_case key conversion
// ("input_filename" fills inputFilename; "inputFilename" does too). A category outside the seven
// raw values, or a value of the wrong type, fails the whole batch.
constexpr auto jsonRawValues(AICategory)
{
    return std::array {
        json::RawValue {AICategory::MOVIE, u"MOVIE"},
        json::RawValue {AICategory::SERIES, u"SERIES"},
        json::RawValue {AICategory::ANIME_SERIES, u"ANIME_SERIES"},
        json::RawValue {AICategory::ANIME_MOVIE, u"ANIME_MOVIE"},
        json::RawValue {AICategory::OVA, u"OVA"},
        json::RawValue {AICategory::SPECIAL, u"SPECIAL"},
        json::RawValue {AICategory::UNKNOWN, u"UNKNOWN"},
    };
}

constexpr auto jsonRawValues(AISpecialType)
{
    return std::array {
        json::RawValue {AISpecialType::OVA, u"OVA"},
        json::RawValue {AISpecialType::ONA, u"ONA"},
        json::RawValue {AISpecialType::SP, u"SP"},
        json::RawValue {AISpecialType::EXTRA, u"EXTRA"},
        json::RawValue {AISpecialType::MOVIE, u"MOVIE"},
        json::RawValue {AISpecialType::RECAP, u"RECAP"},
    };
}

KIVORA_DECLARE_JSON_DECODING(AINormalizationResult);
KIVORA_DECLARE_JSON_DECODING(AINormalizationBatchResponse);
KIVORA_DECLARE_JSON_CODING(AICleanupResult);
KIVORA_DECLARE_JSON_CODING(OpenAIRenameSuggestion);

} // namespace kivora
