#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora::platform {
class UserDefaults;
}

namespace kivora::TMDB {

class TMDBClient;

// Which language each TMDB title was first made in, asked of TMDB once per title and kept in the
// user defaults for good, so the original-language correction never asks twice. An empty answer
// records that TMDB named no language. Main thread only.
class TMDBOriginalLanguages : public QObject
{
    Q_OBJECT

public:
    // The user-defaults key of the status polling's instance.
    static constexpr auto defaultKey = "tmdbOriginalLanguages";

    // Reads the answers stored under `key` (all of them, or none when any is not text).
    // `defaults` must outlive the instance.
    TMDBOriginalLanguages(platform::UserDefaults &defaults, QString key, QObject *parent = nullptr);

    // The normalised language code of the series (`isTV`) or film, or nothing when TMDB names
    // none, the id is below 1, there is no client to ask, or TMDB could not be asked (then
    // nothing is remembered and the next call asks again). `client` must live until the answer.
    QCoro::Task<std::optional<QString>> originalLanguage(qint64 tmdbID, bool isTV,
                                                         TMDBClient *client);

private:
    platform::UserDefaults &m_defaults;
    QString m_key;
    QHash<QString, QString> m_answers;
};

} // namespace kivora::TMDB
