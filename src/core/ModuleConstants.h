#pragma once

#include <QChar>
#include <QLatin1StringView>

// Names and starting values that long-lived services of several areas share, kept in one place
// so every area uses the same value. Each owner says what it stores under a key and how a value
// is used; the services themselves live in their own areas.

// Build settings: a packager may override them with -D.
#ifndef KIVORA_CLOUD_CONTAINER_IDENTIFIER
#define KIVORA_CLOUD_CONTAINER_IDENTIFIER "iCloud.app.kivora"
#endif
#ifndef KIVORA_REVERSE_DOMAIN
#define KIVORA_REVERSE_DOMAIN "app.kivora"
#endif

namespace kivora::constants {

// The application's identity and account (user-defaults keys).
namespace ClientIDManager {
inline constexpr QLatin1StringView deviceIDKey {"KivoraClientID"};
inline constexpr QLatin1StringView iCloudIDKey {"KivoraiCloudUserID"};
inline constexpr QLatin1StringView accountIDKey {"KivoraAccountID"};
inline constexpr QLatin1StringView installDateKey {"KivoraInstallDate"};
inline constexpr QLatin1StringView appVersionKey {"KivoraAppVersion"};
// The identifier of the cloud container the identity manager opens.
inline constexpr QLatin1StringView container {KIVORA_CLOUD_CONTAINER_IDENTIFIER};
} // namespace ClientIDManager

// The household's state on this machine (user-defaults keys) and starting values.
namespace HouseholdManager {
inline constexpr QLatin1StringView friendlyNameKey {"KivoHouseholdFriendlyName"};
inline constexpr QLatin1StringView nameChosenHereKey {"KivoHouseholdNameChosenHere"};
inline constexpr QLatin1StringView memberNamesKey {"KivoHouseholdMemberNames"};
inline constexpr QLatin1StringView selectedIconKey {"KivoHouseholdSelectedIcon"};
inline constexpr QLatin1StringView nameConfirmedKey {"KivoHouseholdNameConfirmed"};
inline constexpr QLatin1StringView cloudRoleKey {"KivoHouseholdCloudRole"};
inline constexpr QLatin1StringView cachedMembersKey {"KivoHouseholdCachedMembers"};
inline constexpr QLatin1StringView profileSourcedNamesKey {"KivoHouseholdProfileSourcedNames"};
inline constexpr QLatin1StringView ownerAssignedNamesKey {"KivoHouseholdOwnerAssignedNames"};
inline constexpr QLatin1StringView lastAdoptedOwnerNameKey {"KivoHouseholdLastAdoptedOwnerName"};
inline constexpr QLatin1StringView householdOwnerUserIdKey {"KivoHouseholdOwnerUserId"};
inline constexpr QLatin1StringView removedMemberIdsKey {"KivoHouseholdRemovedMemberIds"};
inline constexpr QLatin1StringView invitesKey {"KivoHouseholdInvites"};
inline constexpr QLatin1StringView redeemedInviteKey {"KivoRedeemedInviteCode"};
inline constexpr QLatin1StringView redeemedInviteDateKey {"KivoRedeemedInviteDate"};
// Where the household manager's `householdMaxAge` starts.
inline constexpr int householdMaxAge = 99;
} // namespace HouseholdManager

// The feedback outbox (user-defaults key).
namespace FeedbackOutbox {
inline constexpr QLatin1StringView recentlySentKey {"KivoraFeedbackRecentlySent"};
} // namespace FeedbackOutbox

// The connectivity monitor's own queue for its callbacks.
namespace NetworkMonitor {
inline constexpr QLatin1StringView queueLabel {KIVORA_REVERSE_DOMAIN ".networkmonitor"};
} // namespace NetworkMonitor

// The AI parsing client: how many jobs it runs at once (the permits of its AsyncSemaphore).
namespace OpenAIClient {
inline constexpr int semaphoreLimit = 8;
} // namespace OpenAIClient

// The renamer engine's caches (LRUCache capacities).
namespace AppRenamerEngine {
inline constexpr qsizetype fileCacheCapacity = 500; // engine results by a string key
inline constexpr qsizetype seasonDetailsCacheCapacity = 100; // TMDB season details by series id
inline constexpr qsizetype episodeIndexCacheCapacity = 100; // flat episode index by series id
inline constexpr qsizetype sonarrEpisodeCacheCapacity = 100; // Sonarr episodes by series id
} // namespace AppRenamerEngine

// The memo of in-flight AI calls of the title search.
namespace EdgeCallMemo {
// Joins the parts of a memo key (U+001F, unit separator: never in a title).
inline constexpr QChar separator {0x1F};
inline constexpr qsizetype tieBreaksCapacity = 200; // AI tie-break tasks by key
inline constexpr qsizetype titlesCapacity = 200; // AI title-correction tasks by key
} // namespace EdgeCallMemo

} // namespace kivora::constants
