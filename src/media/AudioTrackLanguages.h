#pragma once

#include "media/CloudLanguageDetection.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

namespace kivora {

// Where people talk in a title, from its subtitles: the moments at which spoken-language samples
// are taken. The subtitle service provides it.
class DialogueTimeSource
{
public:
    virtual ~DialogueTimeSource() = default;
    // The title and year to search subtitles for, read from a file name.
    virtual std::pair<QString, std::optional<QString>> titleAndYear(const QString &fileName) = 0;
    // Up to `count` time points in seconds; none when nothing is found or anything fails.
    virtual QCoro::Task<QList<double>> sampleTimes(QString title, std::optional<QString> year,
                                                   int count, QUrl baseUrl, QString clientID) = 0;
};

struct AudioTrackLanguages
{
    QStringList audioLanguages; // one per audio track, in file order ("und": undetermined)
    QStringList subtitleLanguages;
    qsizetype audioTrackCount = 0;

    bool operator==(const AudioTrackLanguages &) const = default;
};

struct AudioLanguageLookup
{
    QString clientID;
    // Title and year to search subtitles for; an empty title means "read it from the file name".
    std::optional<QString> titleHint;
    std::optional<QString> yearHint;
    QUrl backendBaseUrl;
    DialogueTimeSource *dialogue = nullptr; // none: samples at the detector's own places
    AudioLanguageDetector::CloudServices services;
};

// The languages of a file's audio and subtitle tracks; nothing when the file has no audio track.
// Matroska and WebM files are read by our own reader, and their audio tracks tagged "und" are
// resolved from earlier detections or by sampling the speech near dialogue and a cloud vote.
// Other containers are listed by FFmpeg, with normalised codes and no resolution. Never throws.
QCoro::Task<std::optional<AudioTrackLanguages>> audioTrackLanguages(QString filePath,
                                                                    AudioLanguageLookup lookup);

} // namespace kivora
