#pragma once

#include "media/CloudLanguageDetection.h"
#include "media/MatroskaTrackParser.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivora::AudioLanguageDetector {

// Cuts a stretch of one audio track of a Matroska or WebM file: near `at` seconds when the
// file's duration is known (never past 95 % of the file), else, or when that place holds too
// little audio, at 4 % of the file, about 8 %, then the start. Blocking file I/O.
std::optional<MatroskaTrackParser::AudioSample>
extractSample(const QString &filePath, const MatroskaTrackParser::TrackInfo &track,
              std::optional<double> at);

// One sample of the track, made into a WAV file, sent to the cloud detection and removed again.
// The file reading and decoding run on the thread pool. Nothing on any failure, with a log line.
QCoro::Task<std::optional<DetectionResult>>
detectSample(QString filePath, MatroskaTrackParser::TrackInfo track, QUrl baseUrl, QString clientID,
             std::optional<double> at, CloudServices services = {});

} // namespace kivora::AudioLanguageDetector
