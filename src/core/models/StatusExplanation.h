#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The machine-written forms of a request item's status line, one namespace per kind of wait or
// failure. Writers build the line with the namespace's builder and readers recognise it with the
// same namespace, so a form is defined in one place only. People never see these lines: they see
// the explanation sentence (WatchlistItem::explanation), which the namespaces also give.
namespace kivora {

namespace StallExhaustedWait {
// "Stopped after <n> stalled download attempt(s)"
QString message(qint64 attempts);
std::optional<QString> explanation(const QString &line);
} // namespace StallExhaustedWait

namespace UnimportableExhaustedWait {
// "Stopped after <n> release(s) that could not be imported"
QString message(qint64 releases);
std::optional<QString> explanation(const QString &line);
} // namespace UnimportableExhaustedWait

namespace ArrUnreachableWait {
// "<app> could not be reached"
QString message(const QString &app);
std::optional<QString> explanation(const QString &line);
} // namespace ArrUnreachableWait

namespace DownloadClientWait {
// "<app> cannot reach its download client"
QString message(const QString &app);
std::optional<QString> explanation(const QString &line);
} // namespace DownloadClientWait

namespace DownloadFailure {
// "Release failed after <n> attempt(s)"
QString releaseFailedText(qint64 attempts);
std::optional<QString> explanation(const QString &line);
} // namespace DownloadFailure

namespace ReleaseWait {
// "Not released yet", with ", expected <day>" when `expected` lies after `now`.
QString notReleasedMessage(const std::optional<QDateTime> &expected, const QDateTime &now);
// "Not aired yet", with ", first episode <day>" when `firstAirDate` lies after `now`.
QString notAiredMessage(const std::optional<QDateTime> &firstAirDate, const QDateTime &now);
bool isReleaseWait(const std::optional<QString> &line);
std::optional<QString> explanation(const QString &line, const QLocale &locale);
} // namespace ReleaseWait

namespace RevertCycleWait {
inline const QString message = QStringLiteral("The last releases left no file");
} // namespace RevertCycleWait

// Written by the backend on the waiting requests of a household whose desktop app has not
// reported in for a while.
namespace NoMediaServerWait {
inline const QString message = QStringLiteral("No media server is connected");
} // namespace NoMediaServerWait

namespace SeederWait {
// "<usable> of <found> release(s)[ for <scope>] are usable, but none have at least <minimum>
// seeder(s)"
QString message(qint64 usable, qint64 found, const std::optional<QString> &scope,
                qint64 minimumSeeders);
std::optional<QString> explanation(const QString &line);
} // namespace SeederWait

namespace LanguageWait {
// "<matching> of <found> release(s) are for this title, but none have audio in your preferred
// language"
QString message(qint64 matching, qint64 found);
std::optional<QString> explanation(const QString &line);
} // namespace LanguageWait

namespace AnimePreferenceWait {
// "<usable> of <found> release(s) for <scope> are usable, but none are <preference> — waiting
// for a <preference> release"
QString message(qint64 usable, qint64 found, const QString &scope, const QString &preference);
std::optional<QString> explanation(const QString &line);
} // namespace AnimePreferenceWait

} // namespace kivora
