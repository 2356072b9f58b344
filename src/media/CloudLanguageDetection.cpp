#include "media/CloudLanguageDetection.h"

#include "backend/AuthTokenManager.h"
#include "backend/BackendUrl.h"
#include "backend/BearerTokenSource.h"
#include "backend/ServerRetry.h"
#include "core/AppLogger.h"
#include "core/text/VisibleText.h"
#include "platform/Http.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace kivora::AudioLanguageDetector {

namespace {

constexpr auto detectionPath = u"v1/renamer/audio/detect-language";
// The backend refuses larger uploads with 413.
constexpr qint64 maximumUploadBytes = 10 * 1024 * 1024;
constexpr std::chrono::seconds requestTimeout {60};
constexpr float cloudConfidence = 0.8f;

qsizetype codePointCount(const QString &text)
{
    return text.toUcs4().size();
}

QByteArray multipartBody(const QByteArray &boundary, const QByteArray &wav)
{
    QByteArray body;
    body.reserve(wav.size() + 256);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"audio_sample.wav\"\r\n";
    body += "Content-Type: audio/wav\r\n\r\n";
    body += wav;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

} // namespace

const QSet<QString> &nonLatinScriptLanguages()
{
    static const QSet<QString> codes {u"ja"_s, u"zh"_s, u"ko"_s, u"ar"_s, u"hi"_s, u"th"_s, u"he"_s,
                                      u"ka"_s, u"am"_s, u"my"_s, u"km"_s, u"lo"_s, u"si"_s, u"ta"_s,
                                      u"te"_s, u"kn"_s, u"ml"_s, u"gu"_s, u"pa"_s, u"bn"_s, u"ru"_s,
                                      u"uk"_s, u"bg"_s, u"sr"_s, u"mk"_s};
    return codes;
}

QString latinLettersOnly(const QString &text)
{
    QString latin;
    for (const uint codePoint : text.toUcs4()) {
        if ((codePoint >= u'a' && codePoint <= u'z') || (codePoint >= u'A' && codePoint <= u'Z')
            || (codePoint >= 0xC0 && codePoint <= 0x24F))
            latin += QString::fromUcs4(reinterpret_cast<const char32_t *>(&codePoint), 1);
    }
    return latin;
}

double latinLetterRatio(const QString &text)
{
    const QString letters = text::lettersOnly(text);
    if (letters.isEmpty())
        return 0.0;
    return double(codePointCount(latinLettersOnly(letters))) / double(codePointCount(letters));
}

QCoro::Task<std::optional<DetectionResult>>
detectLanguageViaCloud(QString wavFile, QUrl baseUrl, QString clientID, CloudServices services)
{
    AppLogger &log = AppLogger::shared();
    QFile file(wavFile);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    if (file.size() > maximumUploadBytes) {
        log.warning(u"Language detection API: audio file too large (%1 MB) — skipping upload to "
                    "avoid 413"_s.arg(QString::number(file.size() / (1024 * 1024))));
        co_return std::nullopt;
    }
    const QByteArray wav = file.readAll();
    file.close();

    BearerTokenSource &tokens = services.tokens ? *services.tokens : AuthTokenManager::shared();
    const QPointer<ServerRetry> retry(services.retry ? services.retry : &ServerRetry::shared());

    const QByteArray boundary =
        "Boundary-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
    platform::HttpRequest request;
    request.method = "POST";
    request.url = backendEndpoint(baseUrl, detectionPath);
    request.totalTimeout = requestTimeout;
    request.headers.set("Content-Type", "multipart/form-data; boundary=" + boundary);
    const std::optional<QString> token = co_await tokens.validToken();
    if (token)
        request.headers.set("Authorization", "Bearer " + token->toUtf8());
    request.headers.set("X-Kivo-Client-Id", clientID.toUtf8());
    request.headers.set("X-Kivo-Use-Case", "audio-language-detection");
    request.headers.set("Accept", "application/json");
    request.body = multipartBody(boundary, wav);

    platform::HttpResponse response;
    try {
        response = co_await platform::Http::send(request);
        if (retry && retry->shouldRenewToken(request, response))
            response = co_await retry->retryWithRenewedToken(request, response, QString());
    } catch (const platform::HttpError &error) {
        log.warning(u"Language detection API error: "_s + error.message());
        co_return std::nullopt;
    } catch (const std::exception &error) {
        log.warning(u"Language detection API error: "_s + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    if (!response.isSuccess()) {
        log.warning(u"Language detection API: HTTP "_s + QString::number(response.status));
        co_return std::nullopt;
    }

    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject())
        co_return std::nullopt;
    const QJsonObject answer = document.object();
    const QString language = answer.value(u"language"_s).toString();
    if (language.isEmpty())
        co_return std::nullopt;

    // A transcript in Latin letters for a language written in another script means the backend
    // heard the wrong language.
    const QString preview = answer.value(u"text_preview"_s).toString();
    if (nonLatinScriptLanguages().contains(language) && !preview.isEmpty()) {
        const double ratio = latinLetterRatio(preview);
        if (ratio > 0.6) {
            log.debug(
                u"Language detection (cloud): script mismatch '%1' but %2% Latin — rejecting"_s.arg(
                    language, QString::number(qint64(ratio * 100))));
            co_return std::nullopt;
        }
    }
    co_return DetectionResult {language, cloudConfidence, DetectionSource::transcribeAPI};
}

} // namespace kivora::AudioLanguageDetector
