#include "renamer/confirm/UserFacingErrorMessage.h"

#include "backend/OpenAIError.h"
#include "backend/ServerRetry.h"
#include "core/Json.h"
#include "core/models/TMDBError.h"
#include "platform/Http.h"
#include "renamer/RenamerError.h"
#include "renamer/files/SafeFileMoves.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QString identifyText = u"Could not identify this file. Try Re-Match or Manual Match."_s;
const QString noInternetText = u"No internet connection. Check your network and try again."_s;
const QString cannotConnectText = u"Could not connect to Kivora. Check your internet connection."_s;
const QString stoppedText = u"Stopped before it finished."_s;

QString renamerText(const RenamerError &error)
{
    switch (error.errorCase()) {
    case RenamerError::Case::fileNotProcessable:
        // Reasons that start this way come from the AI's own verdict, which tells the user
        // nothing they can act on.
        return error.reason().startsWith(u"Expected "_s) ? identifyText : error.reason();
    case RenamerError::Case::belowMinimumDuration:
        return u"Skipped: media duration (%1) is below the %2-minute minimum. This is likely a "
               u"trailer or fake release."_s.arg(error.duration(),
                                                 QString::number(error.minimumMinutes()));
    default:
        return error.errorDescription();
    }
}

QString transferText(const platform::HttpError &error)
{
    switch (error.kind()) {
    case platform::HttpError::Kind::cancelled:
        return stoppedText;
    case platform::HttpError::Kind::timedOut:
        return u"Kivora took too long to answer. Try again in a moment."_s;
    case platform::HttpError::Kind::transport:
        break;
    }
    switch (error.networkError()) {
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::RemoteHostClosedError:
        return noInternetText;
    case QNetworkReply::TimeoutError:
        return u"Kivora took too long to answer. Try again in a moment."_s;
    case QNetworkReply::OperationCanceledError:
        return stoppedText;
    default:
        return cannotConnectText;
    }
}

} // namespace

QString describedError(const std::exception &error)
{
    if (const auto *tmdb = dynamic_cast<const TMDB::TMDBError *>(&error))
        return tmdb->errorDescription();
    return QString::fromUtf8(error.what());
}

QString userFacingErrorMessage(const std::exception_ptr &error)
{
    if (!error)
        return identifyText;
    try {
        std::rethrow_exception(error);
    } catch (const RenamerError &renamer) {
        return renamerText(renamer);
    } catch (const OpenAIError &ai) {
        return ai.errorDescription();
    } catch (const ServerRetry::RetryError &retry) {
        return retry.kind() == ServerRetry::RetryError::Kind::networkUnavailable
            ? noInternetText
            : cannotConnectText;
    } catch (const json::DecodingError &) {
        return u"Kivora sent an answer the app could not read. Try Re-Match."_s;
    } catch (const platform::HttpError &transfer) {
        return transferText(transfer);
    } catch (const FileOperationError &file) {
        return file.description();
    } catch (...) {
        return identifyText;
    }
}

} // namespace kivora
