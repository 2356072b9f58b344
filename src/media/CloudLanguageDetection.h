#pragma once

#include "media/LanguageDetection.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivora {
class BearerTokenSource;
class ServerRetry;
} // namespace kivora

namespace kivora::AudioLanguageDetector {

// Who signs and renews the detection upload; null members mean the process-wide ones.
struct CloudServices
{
    BearerTokenSource *tokens = nullptr;
    ServerRetry *retry = nullptr;
};

// Uploads one WAV sample to the backend's spoken-language detection and returns its answer
// (confidence 0.8), or nothing on any failure. A refused token is renewed once. Files over
// 10 MiB are not sent (the backend would refuse them), and a non-Latin-script language whose
// transcript is mostly Latin letters is rejected as a misdetection. The WAV file is left alone.
QCoro::Task<std::optional<DetectionResult>> detectLanguageViaCloud(QString wavFile, QUrl baseUrl,
                                                                   QString clientID,
                                                                   CloudServices services = {});

// Two-letter codes of languages not written in Latin script.
const QSet<QString> &nonLatinScriptLanguages();
// The share of the text's letters that are Latin letters; 0 when it has no letters.
double latinLetterRatio(const QString &text);
// The ASCII letters and the letters of U+00C0 to U+024F, in order.
QString latinLettersOnly(const QString &text);

} // namespace kivora::AudioLanguageDetector
