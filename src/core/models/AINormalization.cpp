#include "core/models/AINormalization.h"

namespace kivora {

namespace {

using json::field;

constexpr auto kResultFields = std::tuple {
    field(u"inputFilename", &AINormalizationResult::inputFilename),
    field(u"category", &AINormalizationResult::category),
    field(u"canonicalTitle", &AINormalizationResult::canonicalTitle),
    field(u"year", &AINormalizationResult::year),
    field(u"season", &AINormalizationResult::season),
    field(u"episodeStart", &AINormalizationResult::episodeStart),
    field(u"episodeEnd", &AINormalizationResult::episodeEnd),
    field(u"episodeTitle", &AINormalizationResult::episodeTitle),
};

constexpr auto kBatchFields = std::tuple {
    field(u"results", &AINormalizationBatchResponse::results),
};

constexpr auto kCleanupFields = std::tuple {
    field(u"title", &AICleanupResult::title),
    field(u"year", &AICleanupResult::year),
    field(u"type", &AICleanupResult::type),
    field(u"season", &AICleanupResult::season),
    field(u"episode", &AICleanupResult::episode),
    field(u"episode_title", &AICleanupResult::episodeTitle),
    field(u"is_special", &AICleanupResult::isSpecial),
    field(u"resolution", &AICleanupResult::resolution),
};

constexpr auto kSuggestionFields = std::tuple {
    field(u"mediaType", &OpenAIRenameSuggestion::mediaType),
    field(u"tmdbId", &OpenAIRenameSuggestion::tmdbId),
    field(u"title", &OpenAIRenameSuggestion::title),
    field(u"year", &OpenAIRenameSuggestion::year),
    field(u"suggestedFilename", &OpenAIRenameSuggestion::suggestedFilename),
    field(u"confidence", &OpenAIRenameSuggestion::confidence),
    field(u"notes", &OpenAIRenameSuggestion::notes),
};

} // namespace

KIVORA_DEFINE_JSON_DECODING(AINormalizationResult, kResultFields)
KIVORA_DEFINE_JSON_DECODING(AINormalizationBatchResponse, kBatchFields)
KIVORA_DEFINE_JSON_CODING(AICleanupResult, kCleanupFields)
KIVORA_DEFINE_JSON_CODING(OpenAIRenameSuggestion, kSuggestionFields)

} // namespace kivora
