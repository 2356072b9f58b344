#include "renamer/scoring/EngineScoringSources.h"

#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/episodes/SeasonResolution.h"
#include "tmdb/TMDBClient.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

EngineScoringSources::EngineScoringSources(AppRenamerEngine &engine, AudioLanguageLookup lookup)
    : m_engine(engine)
    , m_lookup(std::move(lookup))
{ }

QCoro::Task<TMDB::TMDBTVDetails> EngineScoringSources::tvDetails(qint64 seriesID)
{
    // The details answer carries the external ids, which the TVDB check reads.
    co_return co_await m_engine.tmdb().tvDetails(seriesID, u"en-US"_s);
}

QCoro::Task<bool> EngineScoringSources::needsSeasonResolution(qint64 seriesID,
                                                              TMDB::TMDBTVDetails details,
                                                              qint64 episode)
{
    co_return co_await kivora::needsSeasonResolution(&m_engine, seriesID, std::move(details),
                                                     episode);
}

QCoro::Task<std::optional<AudioTrackLanguages>>
EngineScoringSources::audioTrackLanguages(QUrl fileURL, QString title, std::optional<QString> year)
{
    AudioLanguageLookup lookup = m_lookup;
    lookup.titleHint = title;
    lookup.yearHint = year;
    co_return co_await kivora::audioTrackLanguages(fileURL.toLocalFile(), lookup);
}

} // namespace kivora
