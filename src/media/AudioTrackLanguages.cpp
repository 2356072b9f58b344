#include "media/AudioTrackLanguages.h"

#include "core/AppLogger.h"
#include "core/text/LanguageCodes.h"
#include "media/AudioDecoder.h"
#include "media/LanguageDetection.h"
#include "media/LanguageSampling.h"
#include "media/MatroskaTrackParser.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

using AudioLanguageDetector::DetectionResult;
using MatroskaTrackParser::TrackInfo;

constexpr qint64 subtitleTrackType = 17;
constexpr int sampleCount = 3;
const QString undetermined = u"und"_s;

QStringList normalisedCodes(const QList<std::optional<QString>> &codes)
{
    QStringList result;
    for (const std::optional<QString> &code : codes) {
        if (code)
            result.append(normalizedLanguageCode(*code));
    }
    return result;
}

QCoro::Task<std::optional<DetectionResult>>
detectTrack(QString filePath, TrackInfo track, QList<double> timePoints, AudioLanguageLookup lookup)
{
    if (timePoints.size() >= 2) {
        AppLogger::shared().info(u"Language detection: %1-sample vote via cloud API"_s.arg(
            QString::number(timePoints.size())));
        const AudioLanguageDetector::SampleDetection detect =
            [filePath, track, lookup](double time) -> QCoro::Task<std::optional<DetectionResult>> {
            return AudioLanguageDetector::detectSample(filePath, track, lookup.backendBaseUrl,
                                                       lookup.clientID, time, lookup.services);
        };
        co_return co_await AudioLanguageDetector::voteAcrossSamples(timePoints, detect);
    }
    const std::optional<double> at =
        timePoints.isEmpty() ? std::nullopt : std::optional<double>(timePoints.first());
    co_return co_await AudioLanguageDetector::detectSample(filePath, track, lookup.backendBaseUrl,
                                                           lookup.clientID, at, lookup.services);
}

} // namespace

QCoro::Task<std::optional<AudioTrackLanguages>> audioTrackLanguages(QString filePath,
                                                                    AudioLanguageLookup lookup)
{
    AppLogger &log = AppLogger::shared();
    auto reading = QtConcurrent::run([filePath] {
        try {
            return MatroskaTrackParser::tracks(filePath);
        } catch (...) {
            return std::optional<QList<TrackInfo>>();
        }
    });
    const std::optional<QList<TrackInfo>> tracks = co_await reading;

    if (!tracks) {
        // Not Matroska: the container's own tags, as they are.
        auto listing = QtConcurrent::run([filePath] {
            try {
                return AudioDecoder::streamLanguages(filePath);
            } catch (...) {
                return std::optional<AudioDecoder::StreamLanguages>();
            }
        });
        const std::optional<AudioDecoder::StreamLanguages> streams = co_await listing;
        if (!streams || streams->audio.isEmpty())
            co_return std::nullopt;
        co_return AudioTrackLanguages {normalisedCodes(streams->audio),
                                       normalisedCodes(streams->subtitles), streams->audio.size()};
    }

    QList<TrackInfo> audioTracks;
    AudioTrackLanguages result;
    for (const TrackInfo &track : *tracks) {
        if (track.trackType == MatroskaTrackParser::audioTrackType) {
            audioTracks.append(track);
            result.audioLanguages.append(track.language);
        } else if (track.trackType == subtitleTrackType) {
            result.subtitleLanguages.append(track.language);
        }
    }
    result.audioTrackCount = audioTracks.size();
    if (audioTracks.isEmpty())
        co_return std::nullopt;
    if (!result.audioLanguages.contains(undetermined))
        co_return result;

    const QString fileName = QFileInfo(filePath).fileName();
    log.info(u"Audio track metadata contains 'und' language(s) — attempting audio language "
             "detection for '%1'"_s.arg(fileName));
    QList<qsizetype> pending;
    for (qsizetype i = 0; i < audioTracks.size(); ++i) {
        if (result.audioLanguages.at(i) != undetermined)
            continue;
        const qint64 trackNumber = audioTracks.at(i).trackNumber;
        const std::optional<DetectionResult> cached =
            AudioLanguageDetector::cachedResult(filePath, trackNumber);
        if (!cached) {
            pending.append(i);
            continue;
        }
        result.audioLanguages[i] = cached->language;
        log.info(u"Resolved 'und' audio track %1 → '%2' (detected earlier for this file)"_s.arg(
            QString::number(trackNumber), cached->language));
    }
    if (pending.isEmpty())
        co_return result;

    // One subtitle search serves every pending track.
    QList<double> timePoints;
    if (lookup.dialogue) {
        QString title = lookup.titleHint.value_or(QString());
        std::optional<QString> year = lookup.yearHint;
        if (title.isEmpty())
            std::tie(title, year) = lookup.dialogue->titleAndYear(fileName);
        timePoints = co_await lookup.dialogue->sampleTimes(title, year, sampleCount,
                                                           lookup.backendBaseUrl, lookup.clientID);
    }

    for (const qsizetype i : pending) {
        const TrackInfo &track = audioTracks.at(i);
        const std::optional<DetectionResult> detected =
            co_await detectTrack(filePath, track, timePoints, lookup);
        if (!detected)
            continue;
        result.audioLanguages[i] = detected->language;
        AudioLanguageDetector::storeCachedResult(*detected, filePath, track.trackNumber);
        log.info(u"Resolved 'und' audio track %1 → '%2' (confidence: %3, source: %4)"_s.arg(
            QString::number(track.trackNumber), detected->language,
            QString::number(double(detected->confidence), 'f', 2),
            AudioLanguageDetector::detectionSourceLabel(detected->source)));
    }
    co_return result;
}

} // namespace kivora
